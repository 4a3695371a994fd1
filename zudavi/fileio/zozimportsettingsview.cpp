/*
 * Forwards each lookup to the settings tree that the view borrows, and answers with the caller's
 * default while mIOSettings is null, so readers need no check of their own. The string lookup
 * takes no default and falls back to an empty string.
 */
#include "zudavi/fileio/zozimportsettingsview.h"

#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

bool ZozImportSettingsView::GetImportBool(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

bool ZozImportSettingsView::GetImportBoolKept(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolPropKept(path, defaultValue) : defaultValue;
}

int ZozImportSettingsView::GetImportInt(const char* path, int defaultValue) const
{
    return mIOSettings ? mIOSettings->GetIntProp(path, defaultValue) : defaultValue;
}

ZozString ZozImportSettingsView::GetImportString(const char* path) const
{
    return mIOSettings ? mIOSettings->GetStringProp(path, ZozString()) : ZozString();
}

} // namespace zudavi
