/*
 * Recognises the template marker by exact, case-sensitive match, so "a:b:~zozexport~" passes and
 * "~zozexport~2" fails.
 */
#include "zudavi/fileio/zozexporttemplatename.h"

#include <cstring>

namespace zudavi {

bool ZozIsExportTemplateName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, "~zozexport~") == 0;
}

} // namespace zudavi
