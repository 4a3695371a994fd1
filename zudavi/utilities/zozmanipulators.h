#pragma once
// Drives one camera of a scene with orbit, dolly and pan gestures and framing requests.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCameraManipulator : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCameraManipulator, ZozObject)

protected:
    ZozCameraManipulator(ZozManager& manager, const char* name);
    ~ZozCameraManipulator() override;
};

} // namespace zudavi
