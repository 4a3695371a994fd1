#pragma once
// A NURBS surface trimmed by boundaries.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozTrimNurbsSurface : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozTrimNurbsSurface, ZozGeometry)

protected:
    ZozTrimNurbsSurface(ZozManager& manager, const char* name);
    ~ZozTrimNurbsSurface() override;
};

} // namespace zudavi
