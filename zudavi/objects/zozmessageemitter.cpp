#include "zudavi/objects/zozmessageemitter.h"

#include <ctime>

#include "zudavi/objects/zozmessage.h"

namespace zudavi {

ZozMessageListener::~ZozMessageListener() {}

char* ZozMessageListener::GetTimeStamp(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    time_t now = std::time(nullptr);
    struct tm local;
    // strftime leaves the buffer unspecified when the text does not fit.
    if (!localtime_r(&now, &local) || std::strftime(buffer, size, "%Y-%m-%d %H:%M:%S", &local) == 0)
        buffer[0] = 0;
    return buffer;
}

ZozMessageEmitter::ZozMessageEmitter() {}

ZozMessageEmitter::~ZozMessageEmitter() {}

void ZozMessageEmitter::AddListener(ZozMessageListener* listener)
{
    mListeners.Add(listener);
}

void ZozMessageEmitter::RemoveListener(ZozMessageListener* listener)
{
    mListeners.RemoveIt(listener);
}

int ZozMessageEmitter::GetListenerCount() const
{
    return mListeners.GetCount();
}

ZozMessageListener* ZozMessageEmitter::GetListener(int index) const
{
    return mListeners[index];
}

void ZozMessageEmitter::LogMessage(ZozMessage* message)
{
    DispatchLogMessage(message);
    if (message)
        message->Destroy();
}

void ZozMessageEmitter::DispatchLogMessage(ZozMessage* message)
{
    // The count is read afresh before each call: a listener may change the list.
    for (int i = 0; i < mListeners.GetCount(); ++i)
        mListeners[i]->ReceiveLogMessage(message);
}

} // namespace zudavi
