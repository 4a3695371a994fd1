#pragma once
// A collection with one rule more: an object belongs to at most one collection of a given class.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozCollectionExclusive : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozCollectionExclusive, ZozCollection)

protected:
    ZozCollectionExclusive(ZozManager& manager, const char* name);
    ~ZozCollectionExclusive() override;
};

} // namespace zudavi
