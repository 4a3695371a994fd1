#pragma once
// A target shape of a blend shape channel.

#include "zudavi/geometry/zozgeometrybase.h"

namespace zudavi {

class ZozShape : public ZozGeometryBase
{
    ZOZOBJECT_DECLARE(ZozShape, ZozGeometryBase)

public:
    EType GetAttributeType() const override { return eShape; }

protected:
    ZozShape(ZozManager& manager, const char* name);
    ~ZozShape() override;
};

} // namespace zudavi
