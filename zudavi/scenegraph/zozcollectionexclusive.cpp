/*
 * Checks the candidate's own destination connections before letting the base class connect it.
 */
#include "zudavi/scenegraph/zozcollectionexclusive.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCollectionExclusive)

ZozCollectionExclusive::ZozCollectionExclusive(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozCollectionExclusive::~ZozCollectionExclusive() = default;

bool ZozCollectionExclusive::AddMember(ZozObject* member)
{
    // The runtime class id makes the test follow the derived class; a null member bypasses it.
    if (member && member->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(GetRuntimeClassId())) > 0)
        return false;
    return ZozCollection::AddMember(member);
}

} // namespace zudavi
