/*
 * Exercises a counting semaphore whose Signal and Wait take a count and report success. The checks
 * go from bookkeeping on one thread, through a handshake between two threads, to what the objects
 * take from the heap and the system. Each wait is covered by signals given before it or by the
 * other thread, so a lost count shows up as a hang rather than as a failed comparison.
 */
#include "zudavi/base/zozsemaphore.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "tests/support/alloc_hooks.h"

using zudavi::ZozSemaphore;

TEST(ZozSemaphore, ZeroCountsAnswerAtOnce)
{
    ZozSemaphore semaphore;
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Signal(0));
}

TEST(ZozSemaphore, SignalledCountsAreConsumedByWaits)
{
    ZozSemaphore semaphore;
    EXPECT_TRUE(semaphore.Signal(2));
    EXPECT_TRUE(semaphore.Wait(2));
    EXPECT_TRUE(semaphore.Signal(3));
    EXPECT_TRUE(semaphore.Wait(1));
    EXPECT_TRUE(semaphore.Wait(2));
}

TEST(ZozSemaphore, WaiterPassesAfterEnoughSignals)
{
    const int kRounds = 200;
    ZozSemaphore items;
    ZozSemaphore acks;
    int passed = 0;
    std::thread consumer([&] {
        for (int i = 0; i < kRounds; ++i) {
            // One wait for two is met by two separate signals of one, so counts must add up across
            // calls.
            if (!items.Wait(2))
                return;
            ++passed;
            acks.Signal(1);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(items.Signal(1));
        ASSERT_TRUE(items.Signal(1));
        ASSERT_TRUE(acks.Wait(1));
        // The plain int can be read here because the consumer raises it before signalling acks,
        // and its next round needs two more items.
        EXPECT_EQ(passed, i + 1);
    }
    consumer.join();
}

namespace {
int CountNamedSemaphores()
{
    int count = 0;
    DIR* folder = opendir("/dev/shm");
    if (!folder)
        return 0;
    while (dirent* entry = readdir(folder))
        if (std::string(entry->d_name).rfind("sem.", 0) == 0)
            ++count;
    closedir(folder);
    return count;
}
} // namespace

TEST(ZozSemaphore, LeavesNothingRegisteredWithTheSystem)
{
    zudavi_test::ScopedCountingAllocator hooks;
    int before = CountNamedSemaphores();
    {
        ZozSemaphore first;
        ZozSemaphore second;
        EXPECT_TRUE(first.Signal(1));
        EXPECT_TRUE(first.Wait(1));
        // Two objects never share one native semaphore.
        EXPECT_TRUE(second.Signal(1));
        EXPECT_TRUE(first.Signal(1));
        EXPECT_TRUE(second.Wait(1));
        EXPECT_TRUE(first.Wait(1));
        EXPECT_EQ(hooks.Mallocs(), 2);
    }
    // Checked after the inner scope, once both destructors have run.
    EXPECT_EQ(hooks.Live(), 0);
    EXPECT_EQ(CountNamedSemaphores(), before);
}
