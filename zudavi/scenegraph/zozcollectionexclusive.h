#pragma once
// A collection with one rule more: an object belongs to at most one collection of a given class.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozCollectionExclusive : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozCollectionExclusive, ZozCollection)

public:
    // Refuses, changing nothing, an object that a collection of this one's runtime class (or a derived class)
    // already holds, this one included.
    bool AddMember(ZozObject* member) override;

protected:
    ZozCollectionExclusive(ZozManager& manager, const char* name);
    ~ZozCollectionExclusive() override;
};

} // namespace zudavi
