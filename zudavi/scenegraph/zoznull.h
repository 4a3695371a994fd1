#pragma once
// A node attribute for transform-only nodes such as groups and locators.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozNull : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozNull, ZozNodeAttribute)

protected:
    ZozNull(ZozManager& manager, const char* name);
    ~ZozNull() override;
};

} // namespace zudavi
