#pragma once
// The scene's settings: axis system, units, ambient colour, default camera, time mode and span.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozGlobalSettings : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozGlobalSettings, ZozObject)

protected:
    ZozGlobalSettings(ZozManager& manager, const char* name);
    ~ZozGlobalSettings() override;
};

} // namespace zudavi
