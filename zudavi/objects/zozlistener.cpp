/*
 * Binding puts one handler into two lists, this listener's and the emitter's; deleting the handler
 * unlinks it from both, so destruction and Unbind need no emitter.
 */
#include "zudavi/objects/zozlistener.h"

namespace zudavi {

ZozListener::~ZozListener()
{
    auto* head = mHandlers.GetHead();
    while (head->IsLinked())
        delete head->mNext->mItem;
}

void ZozListener::Bind(ZozEmitter& emitter, ZozEventHandler* handler)
{
    if (!handler)
        return;
    mHandlers.PushBack(handler);
    emitter.AddListener(handler);
}

void ZozListener::Unbind(ZozEventHandler* handler)
{
    if (!handler)
        return;
    auto* head = mHandlers.GetHead();
    for (auto* node = head->mNext; node != head; node = node->mNext) {
        if (node->mItem == handler) {
            // The node is freed with the handler, so the walk ends here.
            delete handler;
            return;
        }
    }
}

} // namespace zudavi
