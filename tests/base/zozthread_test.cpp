#include "zudavi/base/zozthread.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <unistd.h>

#include "tests/support/alloc_hooks.h"

using zudavi::ZozThread;

namespace {

struct Probe
{
    std::atomic<bool> released{false}; // set by the test just before Resume
    std::atomic<int> runs{0};
    std::atomic<bool> sawReleased{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    sem_t block; // never posted unless a test says so
    Probe() { sem_init(&block, 0, 0); }
    ~Probe() { sem_destroy(&block); }
};

void Record(void* data)
{
    Probe* probe = static_cast<Probe*>(data);
    probe->sawReleased = probe->released.load();
    ++probe->runs;
}

// Passes many cancellation points, then reports that it finished.
void BusyWithCancellationPoints(void* data)
{
    Probe* probe = static_cast<Probe*>(data);
    probe->entered = true;
    for (int i = 0; i < 200; ++i)
        zudavi::ZozSleep(0);
    probe->finished = true;
}

// Blocks at a cancellation point that nothing releases.
void BlockForever(void* data)
{
    Probe* probe = static_cast<Probe*>(data);
    probe->entered = true;
    while (sem_wait(&probe->block) != 0) {
    }
    probe->finished = true;
}

// Bounded, so a thread that never starts fails the test instead of hanging it.
void WaitUntilEntered(const Probe& probe)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!probe.entered.load()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "thread never started";
        zudavi::ZozSleep(0);
    }
}

} // namespace

TEST(ZozThread, RunsItsCallbackAndJoinsOnce)
{
    Probe probe;
    ZozThread thread(&Record, &probe, false);
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(probe.runs.load(), 1);
    // A joined thread has no handle left to wait for or cancel.
    EXPECT_FALSE(thread.Join());
    EXPECT_FALSE(thread.Kill());
    EXPECT_FALSE(thread.Suspend());
    EXPECT_EQ(thread.GetState(), 0);
    EXPECT_EQ(thread.GetPriority(), ZozThread::EPriority(0));
}

TEST(ZozThread, SuspendedThreadWaitsForResume)
{
    Probe probe;
    ZozThread thread(&Record, &probe, true);
    zudavi::ZozSleep(0);
    EXPECT_EQ(probe.runs.load(), 0);
    probe.released = true;
    EXPECT_TRUE(thread.Resume());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_TRUE(probe.sawReleased.load());
}

TEST(ZozThread, DestroyingAnUnjoinedThreadWaitsWithoutCancelling)
{
    Probe probe;
    {
        ZozThread thread(&BusyWithCancellationPoints, &probe, false);
        WaitUntilEntered(probe);
    }
    EXPECT_TRUE(probe.finished.load());
}

TEST(ZozThread, DestroyingAJoinedThreadDoesNotTouchIt)
{
    zudavi_test::ScopedCountingAllocator hooks;
    Probe probe;
    {
        ZozThread thread(&Record, &probe, false);
        EXPECT_TRUE(thread.Join());
    }
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_EQ(hooks.Live(), 0); // the record is freed through the hooks
}

TEST(ZozThread, SuspendedThreadDestroyedUnresumedNeverRuns)
{
    Probe probe;
    {
        ZozThread thread(&Record, &probe, true);
    }
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(ZozThread, KillCancelsABlockedThread)
{
    Probe probe;
    ZozThread thread(&BlockForever, &probe, false);
    WaitUntilEntered(probe);
    EXPECT_TRUE(thread.Kill());
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(probe.finished.load());
}

TEST(ZozThread, KillCancelsASuspendedThread)
{
    Probe probe;
    ZozThread thread(&Record, &probe, true);
    EXPECT_TRUE(thread.Kill());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(probe.runs.load(), 0);
    // The start gate was left usable.
    EXPECT_TRUE(thread.Resume());
}

TEST(ZozThread, EveryPriorityStillRunsTheThread)
{
    for (int priority = 0; priority <= 8; ++priority) {
        Probe probe;
        ZozThread thread(&Record, &probe, ZozThread::EPriority(priority), false);
        EXPECT_TRUE(thread.Join()) << priority;
        EXPECT_EQ(probe.runs.load(), 1) << priority;
    }
}

TEST(ZozThread, SetPriorityRefusesValuesOutsideThePlatformRange)
{
    Probe probe;
    ZozThread thread(&Record, &probe, true);
    // Round-robin priorities 0, 110, 199 and 240 lie outside the platform's 1 to 99.
    EXPECT_FALSE(thread.SetPriority(ZozThread::eLowest));
    EXPECT_FALSE(thread.SetPriority(ZozThread::eAboveNormal));
    EXPECT_FALSE(thread.SetPriority(ZozThread::eHigh));
    EXPECT_FALSE(thread.SetPriority(ZozThread::eRealTime));
    thread.SetPriority(ZozThread::eNormal); // accepted or not: no effect on a created thread
    probe.released = true;
    EXPECT_TRUE(thread.Resume());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST(ZozThread, SleepAndCounters)
{
    zudavi::ZozSleep(0);
    zudavi::ZozSleep(1);
    EXPECT_EQ(zudavi::ZozGetHighResCounter(), 0);
    EXPECT_EQ(zudavi::ZozGetHighResFrequency(), 0);
}

TEST(ZozThread, ProcessorCountIsTheOnlineCount)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int expected = online < 1 ? 1 : online > 4096 ? 4096 : int(online);
    // Asked again within the second, the kept answer is the same.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(zudavi::ZozGetProcessorCount(), expected);
}
