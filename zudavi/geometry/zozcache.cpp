#include "zudavi/geometry/zozcache.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCache)

ZozCache::ZozCache(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCache::~ZozCache() = default;

} // namespace zudavi
