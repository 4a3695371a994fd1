#pragma once
// A NURBS curve.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozNurbsCurve : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozNurbsCurve, ZozGeometry)

public:
    EType GetAttributeType() const override { return eNurbsCurve; }

protected:
    ZozNurbsCurve(ZozManager& manager, const char* name);
    ~ZozNurbsCurve() override;
};

} // namespace zudavi
