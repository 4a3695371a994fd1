#pragma once
// A set of member objects: the sources connected to its root property.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCollection : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCollection, ZozObject)

protected:
    ZozCollection(ZozManager& manager, const char* name);
    ~ZozCollection() override;
};

} // namespace zudavi
