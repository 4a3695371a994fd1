#pragma once
// A trim boundary made of NURBS curves.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozBoundary : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozBoundary, ZozGeometry)

public:
    EType GetAttributeType() const override { return eBoundary; }

protected:
    ZozBoundary(ZozManager& manager, const char* name);
    ~ZozBoundary() override;
};

} // namespace zudavi
