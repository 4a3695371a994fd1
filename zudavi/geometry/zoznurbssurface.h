#pragma once
// A NURBS surface.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozNurbsSurface : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozNurbsSurface, ZozGeometry)

public:
    EType GetAttributeType() const override { return eNurbsSurface; }

protected:
    ZozNurbsSurface(ZozManager& manager, const char* name);
    ~ZozNurbsSurface() override;
};

} // namespace zudavi
