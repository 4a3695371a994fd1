#pragma once
// A subdivision surface.

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozSubDiv : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozSubDiv, ZozGeometry)

public:
    EType GetAttributeType() const override { return eSubDiv; }

protected:
    ZozSubDiv(ZozManager& manager, const char* name);
    ~ZozSubDiv() override;
};

} // namespace zudavi
