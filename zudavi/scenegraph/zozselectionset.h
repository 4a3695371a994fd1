#pragma once
// A named set of selected objects and components.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozSelectionSet : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozSelectionSet, ZozCollection)

protected:
    ZozSelectionSet(ZozManager& manager, const char* name);
    ~ZozSelectionSet() override;
};

} // namespace zudavi
