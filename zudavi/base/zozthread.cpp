#include "zudavi/base/zozthread.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozrollback.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace zudavi {

void ZozSleep(unsigned int n)
{
    // usleep takes less than one second per call.
    uint64_t micros = uint64_t(n) * 100;
    do {
        uint64_t chunk = micros < 999999 ? micros : 999999;
        usleep(static_cast<useconds_t>(chunk));
        micros -= chunk;
    } while (micros > 0);
}

int64_t ZozGetHighResCounter()
{
    return 0;
}

int64_t ZozGetHighResFrequency()
{
    return 0;
}

int ZozGetProcessorCount()
{
    // Asked once per array batch of a read, and sysconf reads a file of /sys each time: about 11 us, more than
    // a small batch costs. The answer is kept for the rest of the second, so processors that come online later
    // are still seen.
    static std::atomic<int> sCount{0};
    static std::atomic<int64_t> sSecond{-1};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const int64_t second = int64_t(now.tv_sec);
    const int kept = sCount.load(std::memory_order_relaxed);
    if (kept > 0 && sSecond.load(std::memory_order_relaxed) == second)
        return kept;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int count = online < 1 ? 1 : online > 4096 ? 4096 : int(online);
    sCount.store(count, std::memory_order_relaxed);
    sSecond.store(second, std::memory_order_relaxed);
    return count;
}

namespace {

const size_t kThreadStackSize = 1048576;

// Holds a new thread at its start until it is released; a thread abandoned
// before release ends without running its callback.
struct StartGate
{
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    bool mReleased;
    bool mAbandoned;
};

// Cancellation unwinds frames without running their epilogues, which leaves the
// address sanitizer's redzone marks on the dead stack; clear them before the
// thread's exit code reuses that stack.
void ClearStackMarks()
{
#if defined(__SANITIZE_ADDRESS__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &base, &size) == 0)
        __asan_unpoison_memory_region(base, size);
    pthread_attr_destroy(&attributes);
#endif
}

// Asks for the scheduling of a priority on the attributes; true when the
// scheduling parameters were accepted.
bool ApplyPriority(pthread_attr_t* attributes, int priority)
{
    int scope = PTHREAD_SCOPE_PROCESS;
    int policy = SCHED_RR;
    int value = 40;
    switch (priority) {
    case 1:
        value = 0;
        break;
    case 2:
        value = 1;
        break;
    case 3:
        value = 20;
        break;
    case 5:
        value = 110;
        break;
    case 6:
        scope = PTHREAD_SCOPE_SYSTEM;
        value = 199;
        break;
    case 7:
        scope = PTHREAD_SCOPE_SYSTEM;
        policy = SCHED_FIFO;
        value = 240;
        break;
    default:
        break;
    }
    // A refused scope leaves the platform's own; only the parameters decide the result.
    if (pthread_attr_setscope(attributes, scope) == EPERM && scope == PTHREAD_SCOPE_SYSTEM)
        pthread_attr_setscope(attributes, PTHREAD_SCOPE_PROCESS);
    if (pthread_attr_setschedpolicy(attributes, policy) != 0)
        return false;
    sched_param parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.sched_priority = value;
    return pthread_attr_setschedparam(attributes, &parameters) == 0;
}

} // namespace

class ZozThreadImpl
{
public:
    ZozThreadImpl(ZozThreadProc callback, void* userData, int priority, bool hasPriority, bool createSuspended);
    ~ZozThreadImpl();

    bool Resume();
    bool Join();
    bool Kill();
    bool Suspend() { return false; }
    int GetState() { return 0; }
    int GetPriority() { return 0; }
    bool SetPriority(int priority) { return ApplyPriority(&mAttributes, priority); }

private:
    static void* Startup(void* record);
    void Run();
    bool IsRunnable() const { return mCreateError == 0 && !mJoined; }

    pthread_t mHandle;
    pthread_attr_t mAttributes;
    StartGate mStartGate;
    int mCreateError;
    ZozThreadProc mCallback;
    void* mUserData;
    bool mJoined;
};

ZozThreadImpl::ZozThreadImpl(ZozThreadProc callback, void* userData, int priority, bool hasPriority,
                             bool createSuspended)
    : mCreateError(0), mCallback(callback), mUserData(userData), mJoined(false)
{
    std::memset(&mHandle, 0, sizeof(mHandle));
    pthread_mutex_init(&mStartGate.mMutex, nullptr);
    pthread_cond_init(&mStartGate.mCondition, nullptr);
    mStartGate.mReleased = !createSuspended;
    mStartGate.mAbandoned = false;
    pthread_attr_init(&mAttributes);
    pthread_attr_setstacksize(&mAttributes, kThreadStackSize);
    if (hasPriority)
        ApplyPriority(&mAttributes, priority);
    mCreateError = pthread_create(&mHandle, &mAttributes, &ZozThreadImpl::Startup, this);
}

ZozThreadImpl::~ZozThreadImpl()
{
    if (IsRunnable()) {
        pthread_mutex_lock(&mStartGate.mMutex);
        if (!mStartGate.mReleased) {
            mStartGate.mAbandoned = true;
            pthread_cond_broadcast(&mStartGate.mCondition);
        }
        pthread_mutex_unlock(&mStartGate.mMutex);
        // A thread destroying its own object cannot wait for itself: it no
        // longer touches the record after its callback, so let it go.
        if (pthread_join(mHandle, nullptr) == EDEADLK)
            pthread_detach(mHandle);
    }
    pthread_attr_destroy(&mAttributes);
    pthread_cond_destroy(&mStartGate.mCondition);
    pthread_mutex_destroy(&mStartGate.mMutex);
}

void* ZozThreadImpl::Startup(void* record)
{
    ZozRollback clear(ClearStackMarks);
    static_cast<ZozThreadImpl*>(record)->Run();
    clear.Dismiss();
    return nullptr;
}

// Nothing here touches the record after the callback has been called.
void ZozThreadImpl::Run()
{
    pthread_mutex_lock(&mStartGate.mMutex);
    {
        // Cancelled while waiting: the wait gave the mutex back to this thread.
        ZozRollback unlock([this] { pthread_mutex_unlock(&mStartGate.mMutex); });
        while (!mStartGate.mReleased && !mStartGate.mAbandoned)
            pthread_cond_wait(&mStartGate.mCondition, &mStartGate.mMutex);
        unlock.Dismiss();
    }
    bool run = mStartGate.mReleased;
    ZozThreadProc callback = mCallback;
    void* userData = mUserData;
    pthread_mutex_unlock(&mStartGate.mMutex);
    if (run && callback)
        callback(userData);
}

bool ZozThreadImpl::Resume()
{
    if (mCreateError != 0)
        return false;
    if (pthread_mutex_lock(&mStartGate.mMutex) != 0)
        return false;
    mStartGate.mReleased = true;
    pthread_cond_broadcast(&mStartGate.mCondition);
    pthread_mutex_unlock(&mStartGate.mMutex);
    return true;
}

bool ZozThreadImpl::Join()
{
    if (!IsRunnable())
        return false;
    if (pthread_join(mHandle, nullptr) != 0)
        return false;
    mJoined = true;
    return true;
}

bool ZozThreadImpl::Kill()
{
    if (!IsRunnable())
        return false;
    return pthread_cancel(mHandle) == 0;
}

ZozThread::ZozThread(ZozThreadProc callback, void* userData, bool createSuspended)
    : mImpl(ZozNew<ZozThreadImpl>(callback, userData, 0, false, createSuspended))
{
}

ZozThread::ZozThread(ZozThreadProc callback, void* userData, EPriority priority, bool createSuspended)
    : mImpl(ZozNew<ZozThreadImpl>(callback, userData, int(priority), true, createSuspended))
{
}

// Out of line: the impl is complete only here.
ZozThread::~ZozThread() = default;

bool ZozThread::Resume()
{
    return mImpl->Resume();
}

bool ZozThread::Join()
{
    return mImpl->Join();
}

bool ZozThread::Kill()
{
    return mImpl->Kill();
}

bool ZozThread::Suspend()
{
    return mImpl->Suspend();
}

int ZozThread::GetState()
{
    return mImpl->GetState();
}

ZozThread::EPriority ZozThread::GetPriority()
{
    return EPriority(mImpl->GetPriority());
}

bool ZozThread::SetPriority(EPriority priority)
{
    return mImpl->SetPriority(int(priority));
}

} // namespace zudavi
