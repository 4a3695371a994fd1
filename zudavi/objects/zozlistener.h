#pragma once
// The receiving side of events: owns the handlers it binds to emitters.

#include "zudavi/objects/zozemitter.h"
#include "zudavi/objects/zozevent.h"

namespace zudavi {

class ZozListener
{
public:
    ZozListener() = default;
    ZozListener(const ZozListener&) = delete;
    ZozListener& operator=(const ZozListener&) = delete;
    // Destroys and frees every handler of this listener; afterwards no emitter refers to them.
    ~ZozListener();

    // Takes a handler made with new: appends it to this listener's list and binds it to the emitter.
    void Bind(ZozEmitter& emitter, ZozEventHandler* handler);
    // Destroys and frees the handler when it is this listener's; otherwise nothing.
    void Unbind(ZozEventHandler* handler);

private:
    ZozIntrusiveList<ZozEventHandler, ZozEventHandler::eListenerNode> mHandlers;
};

} // namespace zudavi
