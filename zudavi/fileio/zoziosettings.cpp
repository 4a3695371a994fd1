#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozIOSettings)

ZozIOSettings::ZozIOSettings(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozIOSettings::~ZozIOSettings() = default;

} // namespace zudavi
