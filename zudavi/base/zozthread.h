#pragma once
// A thread object that runs one callback, and the thread-level free functions.

#include "zudavi/base/zozowned.h"

#include <cstdint>

namespace zudavi {

// Suspends the calling thread for n x 100 microseconds; 0 gives up the processor.
void ZozSleep(unsigned int n);

// No high-resolution counter is offered: both answer 0.
int64_t ZozGetHighResCounter();
int64_t ZozGetHighResFrequency();
// The processors online, at least 1.
int ZozGetProcessorCount();

typedef void (*ZozThreadProc)(void* userData);

class ZozThreadImpl;

class ZozThread
{
public:
    // Scheduling requests; see SetPriority. 0 and 4 ask for the same.
    enum EPriority {
        eDefault = 0,
        eLowest = 1,
        eLow = 2,
        eBelowNormal = 3,
        eNormal = 4,
        eAboveNormal = 5,
        eHigh = 6,
        eRealTime = 7
    };

    // A thread created suspended waits at its start until Resume.
    ZozThread(ZozThreadProc callback, void* userData, bool createSuspended);
    ZozThread(ZozThreadProc callback, void* userData, EPriority priority, bool createSuspended);
    // Waits for a thread that was not joined; a thread still suspended at its
    // start ends without running its callback. Never cancels.
    virtual ~ZozThread();

    ZozThread(const ZozThread&) = delete;
    ZozThread& operator=(const ZozThread&) = delete;

    bool Resume();
    // Waits for the thread to end; false when it was not created, was already
    // joined, or waiting fails.
    bool Join();
    // Requests cancellation; false when the thread was not created or was joined.
    bool Kill();
    bool Suspend();
    int GetState();
    EPriority GetPriority();
    // Affects only a thread not yet created; whether the scheduling parameters
    // were accepted (platforms may refuse the priority values).
    bool SetPriority(EPriority priority);

private:
    ZozOwned<ZozThreadImpl> mImpl;
};

} // namespace zudavi
