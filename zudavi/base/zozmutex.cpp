/*
 * Wraps a pthread mutex held in a block of its own. The constructor makes it recursive and asks
 * for priority inheritance first; after that, each Acquire or successful TryAcquire needs one
 * Release from the same thread.
 */
#include "zudavi/base/zozmutex.h"

#include <cstdint>
#include <pthread.h>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {
pthread_mutex_t* NativeMutex(void* handle)
{
    return static_cast<pthread_mutex_t*>(handle);
}
} // namespace

ZozMutex::ZozMutex(bool initiallyLocked) : mHandle(ZozMalloc(sizeof(pthread_mutex_t)))
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    // Priority inheritance is a request; a platform without it keeps a plain recursive mutex.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init(NativeMutex(mHandle), &attributes) != 0) {
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init(NativeMutex(mHandle), &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
    if (initiallyLocked)
        Acquire();
}

ZozMutex::~ZozMutex()
{
    // No thread may hold the mutex at this point: POSIX leaves destroying a locked one undefined.
    pthread_mutex_destroy(NativeMutex(mHandle));
    ZozFree(mHandle);
}

void ZozMutex::Acquire()
{
    pthread_mutex_lock(NativeMutex(mHandle));
}

bool ZozMutex::TryAcquire(int retryCount)
{
    // Counted in 64 bits because INT_MAX + 1 does not fit an int. A retryCount of 2 gives 3 tries;
    // 0 or less gives one.
    int64_t tries = retryCount > 0 ? int64_t(retryCount) + 1 : 1;
    for (int64_t i = 0; i < tries; ++i) {
        if (pthread_mutex_trylock(NativeMutex(mHandle)) == 0)
            return true;
    }
    return false;
}

void ZozMutex::Release()
{
    pthread_mutex_unlock(NativeMutex(mHandle));
}

} // namespace zudavi
