/*
 * Reads a boolean import setting, or gives the caller's default when mSettings is null.
 */
#include "zudavi/fileio/zoziorecordcontext.h"

#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

bool ZozIOReadContext::GetImportBool(const char* path, bool defaultValue) const
{
    return mSettings ? mSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

} // namespace zudavi
