#pragma once
// One posture of a character, held in a small private scene of its own.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCharacterPose : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCharacterPose, ZozObject)

protected:
    ZozCharacterPose(ZozManager& manager, const char* name);
    ~ZozCharacterPose() override;
};

} // namespace zudavi
