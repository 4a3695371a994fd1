#pragma once
// A polygon mesh.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozMesh : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozMesh, ZozGeometry)

public:
    EType GetAttributeType() const override { return eMesh; }

protected:
    ZozMesh(ZozManager& manager, const char* name);
    ~ZozMesh() override;
};

} // namespace zudavi
