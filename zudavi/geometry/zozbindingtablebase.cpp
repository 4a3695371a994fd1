#include "zudavi/geometry/zozbindingtablebase.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozBindingTableBase)

ZozBindingTableBase::ZozBindingTableBase(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozBindingTableBase::~ZozBindingTableBase() = default;

} // namespace zudavi
