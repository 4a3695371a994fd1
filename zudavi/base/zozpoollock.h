#pragma once
// The lock of the block pools' lists (slabs, object pages), taken once per block made or freed for a few loads and
// stores: a mutex costs more than the section, and so would ZozSpinLock's calls. Inline: one atomic exchange to
// take, a plain store to let go; a waiter yields. Use it with std::lock_guard.

#include <atomic>
#include <thread>

namespace zudavi {

class ZozPoolLock
{
public:
    void lock()
    {
        while (mHeld.exchange(true, std::memory_order_acquire)) {
            while (mHeld.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    // Takes the lock if it is free, without waiting: a fast path that falls back to its slow one when not.
    bool try_lock() { return !mHeld.exchange(true, std::memory_order_acquire); }
    void unlock() { mHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> mHeld{false};
};

} // namespace zudavi
