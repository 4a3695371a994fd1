#pragma once
// A level-of-detail group: switching thresholds and per-level display choices.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozLODGroup : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLODGroup, ZozNodeAttribute)

public:
    EType GetAttributeType() const override { return eLODGroup; }

protected:
    ZozLODGroup(ZozManager& manager, const char* name);
    ~ZozLODGroup() override;
};

} // namespace zudavi
