#pragma once
// The base of surface materials: a named set of shading properties.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSurfaceMaterial : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSurfaceMaterial, ZozObject)

protected:
    ZozSurfaceMaterial(ZozManager& manager, const char* name);
    ~ZozSurfaceMaterial() override;
};

} // namespace zudavi
