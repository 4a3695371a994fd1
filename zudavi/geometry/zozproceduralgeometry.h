#pragma once
// Geometry filed under the plain geometry type; it adds nothing to its base.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozProceduralGeometry : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozProceduralGeometry, ZozGeometry)

protected:
    ZozProceduralGeometry(ZozManager& manager, const char* name);
    ~ZozProceduralGeometry() override;
};

} // namespace zudavi
