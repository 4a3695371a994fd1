/*
 * Checks that ZozMutex nests for the thread holding it, shuts other threads out, can start out
 * locked and takes one block from the allocation hooks. A holder's own attempt would succeed, so
 * exclusion is probed from a second thread, through TryFromOtherThread or a holder that two
 * promises keep in step with the test.
 */
#include "zudavi/base/zozmutex.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "tests/support/alloc_hooks.h"

using zudavi::ZozMutex;

namespace {
// Answers TryAcquire from another thread, releasing again when it succeeded.
bool TryFromOtherThread(ZozMutex& mutex, int retries)
{
    // A plain bool is enough: join() orders the thread's write before the read in the return.
    bool locked = false;
    std::thread other([&] {
        locked = mutex.TryAcquire(retries);
        if (locked)
            mutex.Release();
    });
    other.join();
    return locked;
}
} // namespace

TEST(ZozMutex, IsRecursiveForTheHolder)
{
    ZozMutex mutex;
    mutex.Acquire();
    mutex.Acquire();
    EXPECT_TRUE(mutex.TryAcquire(0));
    mutex.Release();
    mutex.Release();
    // Still held once.
    EXPECT_FALSE(TryFromOtherThread(mutex, 0));
    mutex.Release();
    EXPECT_TRUE(TryFromOtherThread(mutex, 0));
}

TEST(ZozMutex, TryAcquireFailsWhileAnotherThreadHoldsIt)
{
    ZozMutex mutex;
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        mutex.Acquire();
        held.set_value();
        release.get_future().wait();
        mutex.Release();
    });
    // Without this wait the attempts below could run before the holder has the lock and succeed.
    held.get_future().wait();
    EXPECT_FALSE(mutex.TryAcquire(0));
    EXPECT_FALSE(mutex.TryAcquire(3));
    EXPECT_FALSE(mutex.TryAcquire(-5)); // tries once
    release.set_value();
    holder.join();
    EXPECT_TRUE(mutex.TryAcquire(0));
    mutex.Release();
}

TEST(ZozMutex, CreatedLockedIsHeldByItsCreator)
{
    ZozMutex mutex(true);
    EXPECT_FALSE(TryFromOtherThread(mutex, 2));
    mutex.Release();
    EXPECT_TRUE(TryFromOtherThread(mutex, 0));
}

TEST(ZozMutex, SerialisesAPlainCounter)
{
    const int kThreads = 4;
    const int kRounds = 5000;
    ZozMutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                mutex.Acquire();
                mutex.Acquire();
                ++counter;
                mutex.Release();
                mutex.Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // The total is 4 * 5,000 = 20,000; increments that overlapped could lose updates and leave
    // less.
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(ZozMutex, NativeMutexComesFromTheHooks)
{
    zudavi_test::ScopedCountingAllocator hooks;
    {
        // The inner scope ends the mutex before the live blocks are counted.
        ZozMutex mutex;
        EXPECT_EQ(hooks.Mallocs(), 1);
    }
    EXPECT_EQ(hooks.Live(), 0);
}
