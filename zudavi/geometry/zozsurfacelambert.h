#pragma once
// A Lambert surface material.

#include "zudavi/geometry/zozsurfacematerial.h"

namespace zudavi {

class ZozSurfaceLambert : public ZozSurfaceMaterial
{
    ZOZOBJECT_DECLARE(ZozSurfaceLambert, ZozSurfaceMaterial)

protected:
    ZozSurfaceLambert(ZozManager& manager, const char* name);
    ~ZozSurfaceLambert() override;
};

} // namespace zudavi
