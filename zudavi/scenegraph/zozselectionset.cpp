#include "zudavi/scenegraph/zozselectionset.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSelectionSet)

ZozSelectionSet::ZozSelectionSet(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozSelectionSet::~ZozSelectionSet() = default;

} // namespace zudavi
