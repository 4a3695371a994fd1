#pragma once
// A recursive, priority-inheriting mutex: the holding thread may lock it again
// and must release it as often.

namespace zudavi {

class ZozMutex
{
public:
    // When initiallyLocked is set the creating thread holds it once.
    explicit ZozMutex(bool initiallyLocked = false);
    virtual ~ZozMutex();

    ZozMutex(const ZozMutex&) = delete;
    ZozMutex& operator=(const ZozMutex&) = delete;

    void Acquire();
    // Tries retryCount + 1 times in all (at least once) without blocking or
    // pausing; true when locked.
    bool TryAcquire(int retryCount);
    void Release();

private:
    void* mHandle; // the native mutex, allocated with the hooks
};

} // namespace zudavi
