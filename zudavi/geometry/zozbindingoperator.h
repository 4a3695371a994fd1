#pragma once
// A binding table that computes a value from named inputs through a built-in function.

#include "zudavi/geometry/zozbindingtablebase.h"

namespace zudavi {

class ZozBindingOperator : public ZozBindingTableBase
{
    ZOZOBJECT_DECLARE(ZozBindingOperator, ZozBindingTableBase)

protected:
    ZozBindingOperator(ZozManager& manager, const char* name);
    ~ZozBindingOperator() override;
};

} // namespace zudavi
