#pragma once
// A Phong surface material.

#include "zudavi/geometry/zozsurfacelambert.h"

namespace zudavi {

class ZozSurfacePhong : public ZozSurfaceLambert
{
    ZOZOBJECT_DECLARE(ZozSurfacePhong, ZozSurfaceLambert)

protected:
    ZozSurfacePhong(ZozManager& manager, const char* name);
    ~ZozSurfacePhong() override;
};

} // namespace zudavi
