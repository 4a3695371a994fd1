#pragma once
// Listeners receive messages; an emitter hands each message to its listeners in
// registration order and then destroys it.

#include <cstddef>

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozMessage;

class ZozMessageListener
{
public:
    virtual ~ZozMessageListener();
    // The message stays with the emitter: a listener must not keep the pointer.
    virtual void ReceiveLogMessage(ZozMessage* message) = 0;

    // The current local time as "%Y-%m-%d %H:%M:%S", at most size bytes with the terminator (20 hold it
    // exactly); an empty text when it does not fit. Returns buffer.
    static char* GetTimeStamp(char* buffer, size_t size);
};

class ZozMessageEmitter
{
public:
    ZozMessageEmitter();
    ZozMessageEmitter(const ZozMessageEmitter&) = delete;
    ZozMessageEmitter& operator=(const ZozMessageEmitter&) = delete;
    // Listeners are not owned and are not destroyed.
    virtual ~ZozMessageEmitter();

    // The same listener added twice is called twice.
    virtual void AddListener(ZozMessageListener* listener);
    // Removes the first occurrence only.
    virtual void RemoveListener(ZozMessageListener* listener);
    virtual int GetListenerCount() const;
    // Unchecked: the index must lie in [0, count).
    virtual ZozMessageListener* GetListener(int index) const;
    // Dispatches, then destroys the message: every message handed here belongs to the emitter.
    virtual void LogMessage(ZozMessage* message);
    // Every listener in order; the message stays with the caller.
    virtual void DispatchLogMessage(ZozMessage* message);

private:
    ZozArray<ZozMessageListener*> mListeners;
};

} // namespace zudavi
