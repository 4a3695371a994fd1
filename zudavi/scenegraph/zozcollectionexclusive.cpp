#include "zudavi/scenegraph/zozcollectionexclusive.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCollectionExclusive)

ZozCollectionExclusive::ZozCollectionExclusive(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozCollectionExclusive::~ZozCollectionExclusive() = default;

} // namespace zudavi
