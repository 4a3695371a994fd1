#pragma once
// An ordered list of entries, each binding a source name to a destination name.

#include "zudavi/geometry/zozbindingtablebase.h"

namespace zudavi {

class ZozBindingTable : public ZozBindingTableBase
{
    ZOZOBJECT_DECLARE(ZozBindingTable, ZozBindingTableBase)

protected:
    ZozBindingTable(ZozManager& manager, const char* name);
    ~ZozBindingTable() override;
};

} // namespace zudavi
