#pragma once
// A NURBS surface with a multiplicity vector per direction.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozNurbs : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozNurbs, ZozGeometry)

public:
    EType GetAttributeType() const override { return eNurbs; }

protected:
    ZozNurbs(ZozManager& manager, const char* name);
    ~ZozNurbs() override;
};

} // namespace zudavi
