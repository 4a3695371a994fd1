#include "zudavi/base/zozsemaphore.h"

#include <cerrno>
#include <semaphore.h>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {
sem_t* NativeSemaphore(void* handle)
{
    return static_cast<sem_t*>(handle);
}
} // namespace

// An unnamed semaphore: nothing is registered with the system, so no other
// process can open it and nothing outlives the object.
ZozSemaphore::ZozSemaphore() : mHandle(ZozMalloc(sizeof(sem_t)))
{
    if (sem_init(NativeSemaphore(mHandle), 0, 0) == 0)
        return;
    ZozFree(mHandle);
    mHandle = nullptr;
}

ZozSemaphore::~ZozSemaphore()
{
    if (!mHandle)
        return;
    sem_destroy(NativeSemaphore(mHandle));
    ZozFree(mHandle);
}

bool ZozSemaphore::Wait(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!mHandle)
            return false;
        int result;
        // A signal handler interrupting the wait is not a failure of the semaphore.
        do {
            result = sem_wait(NativeSemaphore(mHandle));
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            return false;
    }
    return true;
}

bool ZozSemaphore::Signal(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!mHandle || sem_post(NativeSemaphore(mHandle)) != 0)
            return false;
    }
    return true;
}

} // namespace zudavi
