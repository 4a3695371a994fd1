#pragma once
// A NURBS surface trimmed by boundaries.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozTrimNurbsSurface : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozTrimNurbsSurface, ZozGeometry)

public:
    EType GetAttributeType() const override { return eTrimNurbsSurface; }

protected:
    ZozTrimNurbsSurface(ZozManager& manager, const char* name);
    ~ZozTrimNurbsSurface() override;
};

} // namespace zudavi
