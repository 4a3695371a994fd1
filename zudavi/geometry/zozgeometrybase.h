#pragma once
// Control points with their layers; the base of shapes and geometry.

#include "zudavi/geometry/zozlayercontainer.h"

namespace zudavi {

class ZozGeometryBase : public ZozLayerContainer
{
    ZOZOBJECT_DECLARE(ZozGeometryBase, ZozLayerContainer)

protected:
    ZozGeometryBase(ZozManager& manager, const char* name);
    ~ZozGeometryBase() override;
};

} // namespace zudavi
