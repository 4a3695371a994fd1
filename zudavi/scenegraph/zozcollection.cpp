/*
 * Forwards membership changes and queries to the source connections of the root property, so there
 * is no separate member list to keep in step. Adding, removing, clearing and selecting all work on
 * those same connections.
 */
#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCollection)

ZozCollection::ZozCollection(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCollection::~ZozCollection() = default;

void ZozCollection::Clear()
{
    mRootProperty.DisconnectAllSrcObject();
}

bool ZozCollection::AddMember(ZozObject* member)
{
    return mRootProperty.ConnectSrcObject(member);
}

bool ZozCollection::RemoveMember(ZozObject* member)
{
    return mRootProperty.DisconnectSrcObject(member);
}

bool ZozCollection::IsMember(const ZozObject* member) const
{
    return mRootProperty.IsConnectedSrcObject(member);
}

// A null entry is skipped and the loop goes on to the next member.
void ZozCollection::SetSelectedAll(bool selection)
{
    // The count is read each round: a member's reaction may change the list.
    for (int i = 0; i < mRootProperty.GetSrcObjectCount(); ++i)
        if (ZozObject* member = mRootProperty.GetSrcObject(i))
            member->SetSelected(selection);
}

} // namespace zudavi
