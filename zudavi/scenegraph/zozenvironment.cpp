#include "zudavi/scenegraph/zozenvironment.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozEnvironment)

ZozEnvironment::ZozEnvironment(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozEnvironment::~ZozEnvironment() = default;

} // namespace zudavi
