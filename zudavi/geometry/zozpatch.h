#pragma once
// A uniform patch surface.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozPatch : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozPatch, ZozGeometry)

public:
    EType GetAttributeType() const override { return ePatch; }

protected:
    ZozPatch(ZozManager& manager, const char* name);
    ~ZozPatch() override;
};

} // namespace zudavi
