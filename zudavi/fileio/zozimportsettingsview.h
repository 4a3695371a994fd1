#pragma once
// The import settings a reader reads by path, with the default for an absent path or when it has no settings.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozIOSettings;

class ZozImportSettingsView
{
public:
    bool GetImportBool(const char* path, bool defaultValue) const;
    // GetImportBool for a path asked again for every record from the same address (see
    // ZozIOSettings::GetBoolPropKept).
    bool GetImportBoolKept(const char* path, bool defaultValue) const;
    int GetImportInt(const char* path, int defaultValue) const;
    ZozString GetImportString(const char* path) const;

    // The settings tree of the import, borrowed; null when there is none.
    ZozIOSettings* mIOSettings = nullptr;
};

} // namespace zudavi
