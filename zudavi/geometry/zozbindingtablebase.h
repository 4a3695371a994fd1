#pragma once
// The common base of binding tables and binding operators.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozBindingTableBase : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozBindingTableBase, ZozObject)

protected:
    ZozBindingTableBase(ZozManager& manager, const char* name);
    ~ZozBindingTableBase() override;
};

} // namespace zudavi
