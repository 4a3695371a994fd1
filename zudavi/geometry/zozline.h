#pragma once
// A line: points joined by segments between end points.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozLine : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozLine, ZozGeometry)

public:
    EType GetAttributeType() const override { return eLine; }

protected:
    ZozLine(ZozManager& manager, const char* name);
    ~ZozLine() override;
};

} // namespace zudavi
