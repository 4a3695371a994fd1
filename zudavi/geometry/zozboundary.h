#pragma once
// A trim boundary made of NURBS curves.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozBoundary : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozBoundary, ZozGeometry)

protected:
    ZozBoundary(ZozManager& manager, const char* name);
    ~ZozBoundary() override;
};

} // namespace zudavi
