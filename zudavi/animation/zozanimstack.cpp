#include "zudavi/animation/zozanimstack.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimStack)

ZozAnimStack::ZozAnimStack(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozAnimStack::~ZozAnimStack() = default;

} // namespace zudavi
