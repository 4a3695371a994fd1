#pragma once
// A uniform patch surface.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozPatch : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozPatch, ZozGeometry)

protected:
    ZozPatch(ZozManager& manager, const char* name);
    ~ZozPatch() override;
};

} // namespace zudavi
