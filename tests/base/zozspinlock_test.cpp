/*
 * Checks that the spin lock keeps threads out of each other's critical section and that a released
 * lock can be taken again by another thread.
 */
#include "zudavi/base/zozspinlock.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using zudavi::ZozSpinLock;

TEST(ZozSpinLock, SerialisesAPlainCounter)
{
    const int kThreads = 4;
    const int kRounds = 5000;
    ZozSpinLock lock;
    long counter = 0; // deliberately not atomic: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                lock.Acquire();
                // Reading and writing in two steps leaves room for a lost update: without the
                // lock, two threads could both read 7 and both store 8.
                long seen = counter;
                counter = seen + 1;
                lock.Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // All 4 * 5000 = 20000 increments must survive; the joins above make this unlocked read valid.
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(ZozSpinLock, ReleasedLockCanBeTakenAgain)
{
    ZozSpinLock lock;
    lock.Acquire();
    lock.Release();
    bool taken = false;
    std::thread other([&] {
        lock.Acquire();
        taken = true;
        lock.Release();
    });
    other.join();
    EXPECT_TRUE(taken);
}
