#pragma once
// The import and export settings tree.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozIOSettings : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozIOSettings, ZozObject)

protected:
    ZozIOSettings(ZozManager& manager, const char* name);
    ~ZozIOSettings() override;
};

} // namespace zudavi
