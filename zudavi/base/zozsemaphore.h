#pragma once
// A counting semaphore private to the process, starting at 0.

namespace zudavi {

class ZozSemaphore
{
public:
    ZozSemaphore();
    virtual ~ZozSemaphore();

    ZozSemaphore(const ZozSemaphore&) = delete;
    ZozSemaphore& operator=(const ZozSemaphore&) = delete;

    // Decrements count times, blocking while the count is 0; true when all
    // succeed, false on the first failure. 0 answers true at once.
    bool Wait(int count);
    // Increments count times; true when all succeed. 0 answers true.
    bool Signal(int count);

private:
    void* mHandle; // heap cell with the native semaphore; null when creation failed
};

} // namespace zudavi
