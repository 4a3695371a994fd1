#pragma once
// An object that stands for a scene environment and may declare that it provides lighting.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozEnvironment : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozEnvironment, ZozObject)

protected:
    ZozEnvironment(ZozManager& manager, const char* name);
    ~ZozEnvironment() override;
};

} // namespace zudavi
