#pragma once
// The base of geometry that carries deformers: meshes, NURBS, patches, lines and the rest.

#include "zudavi/geometry/zozgeometrybase.h"

namespace zudavi {

class ZozGeometry : public ZozGeometryBase
{
    ZOZOBJECT_DECLARE(ZozGeometry, ZozGeometryBase)

protected:
    ZozGeometry(ZozManager& manager, const char* name);
    ~ZozGeometry() override;
};

} // namespace zudavi
