#include "zudavi/scenegraph/tolvane.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(Tolvane)

Tolvane::Tolvane(ZozManager& manager, const char* name) : ZozDocument(manager, name) {}

Tolvane::~Tolvane() = default;

} // namespace zudavi
