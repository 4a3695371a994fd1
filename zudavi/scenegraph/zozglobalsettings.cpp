#include "zudavi/scenegraph/zozglobalsettings.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGlobalSettings)

ZozGlobalSettings::ZozGlobalSettings(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozGlobalSettings::~ZozGlobalSettings() = default;

} // namespace zudavi
