#pragma once
// The sending side of events: an ordered list of the handlers bound to it.

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozevent.h"

namespace zudavi {

class ZozEmitter
{
public:
    ZozEmitter() = default;
    ZozEmitter(const ZozEmitter&) = delete;
    ZozEmitter& operator=(const ZozEmitter&) = delete;
    // Destroys and frees every handler still bound here, which leaves their listeners without them.
    ~ZozEmitter();

    // Appends the handler at the tail; the list head is allocated on the first binding.
    void AddListener(ZozEventHandler* handler);
    // Destroys and frees the handler when it is bound here; otherwise nothing.
    void RemoveListener(ZozEventHandler* handler);

    // Calls, in binding order, every handler whose type id is the event's. Handlers must not be unbound,
    // removed or destroyed while their emitter emits.
    void EmitEvent(const ZozEventBase& event) const;
    // Whether any handler is bound, so that an emit could call one.
    bool HasListeners() const { return mHead && mHead->IsLinked(); }

private:
    // Null while nothing was ever bound.
    ZozOwned<ZozIntrusiveListNode<ZozEventHandler>> mHead;
};

} // namespace zudavi
