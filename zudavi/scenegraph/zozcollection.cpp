#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCollection)

ZozCollection::ZozCollection(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCollection::~ZozCollection() = default;

} // namespace zudavi
