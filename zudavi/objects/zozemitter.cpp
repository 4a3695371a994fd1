/*
 * Keeps handlers in a circular list and passes an event to those whose type id matches exactly.
 * Removing a handler means deleting it, since its destructor unlinks it from this list and from
 * its listener's.
 */
#include "zudavi/objects/zozemitter.h"

namespace zudavi {

ZozEmitter::~ZozEmitter()
{
    if (!mHead)
        return;
    // Each handler's destructor unlinks it.
    while (mHead->IsLinked())
        delete mHead->mNext->mItem;
}

void ZozEmitter::AddListener(ZozEventHandler* handler)
{
    if (!handler)
        return;
    if (!mHead)
        mHead = ZozMakeOwned<ZozIntrusiveListNode<ZozEventHandler>>();
    handler->mNodes[ZozEventHandler::eEmitterNode].InsertBefore(mHead.get());
}

void ZozEmitter::RemoveListener(ZozEventHandler* handler)
{
    if (!mHead || !handler)
        return;
    for (auto* node = mHead->mNext; node != mHead.get(); node = node->mNext) {
        if (node->mItem == handler) {
            // The node lies inside the handler, so the loop must not step on after the delete.
            delete handler;
            return;
        }
    }
}

void ZozEmitter::EmitEvent(const ZozEventBase& event) const
{
    if (!mHead)
        return;
    int typeId = event.GetTypeId();
    for (auto* node = mHead->mNext; node != mHead.get(); node = node->mNext)
        if (node->mItem->GetHandledEventTypeId() == typeId)
            node->mItem->HandleEvent(event);
}

} // namespace zudavi
