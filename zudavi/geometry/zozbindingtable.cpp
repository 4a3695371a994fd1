#include "zudavi/geometry/zozbindingtable.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBindingTable)

ZozBindingTable::ZozBindingTable(ZozManager& manager, const char* name) : ZozBindingTableBase(manager, name) {}

ZozBindingTable::~ZozBindingTable() = default;

} // namespace zudavi
