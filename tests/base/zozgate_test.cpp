/*
 * Tests a gate that holds threads in Wait until another thread calls Open, and that can be closed
 * and used again. The opener stores a new stage just before Open, and each released thread copies
 * the stage it finds, so a thread let through early could record an older number.
 */
#include "zudavi/base/zozgate.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using zudavi::ZozGate;

TEST(ZozGate, StartsClosedAndReportsItsState)
{
    ZozGate gate;
    EXPECT_FALSE(gate.IsOpen());
    gate.Open();
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_TRUE(gate.Wait()); // an open gate does not block
    gate.Close();
    EXPECT_FALSE(gate.IsOpen());
}

// Waiters record the stage the opener wrote just before opening: a waiter that
// did not block would see an earlier stage.
TEST(ZozGate, WaitersPassOnlyAfterOpen)
{
    const int kWaiters = 3;
    ZozGate gate;
    std::atomic<int> stage{0};
    std::atomic<int> ready{0};
    // Each thread writes only its own element, and the main thread reads them after join, so no
    // lock is needed.
    std::vector<int> seen(kWaiters, -1);
    std::vector<std::thread> waiters;
    for (int w = 0; w < kWaiters; ++w)
        waiters.emplace_back([&, w] {
            ++ready;
            if (gate.Wait())
                seen[w] = stage.load();
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ready.load() < kWaiters) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waiters never started";
        std::this_thread::yield();
    }
    stage = 1;
    gate.Open(); // wakes every waiter
    for (std::thread& waiter : waiters)
        waiter.join();
    for (int w = 0; w < kWaiters; ++w)
        EXPECT_EQ(seen[w], 1) << w;

    // Closed again after use, the gate has to hold a new waiter until the second Open, by which
    // time stage is 2.
    gate.Close();
    int later = -1;
    std::promise<void> waiting;
    std::thread second([&] {
        waiting.set_value();
        if (gate.Wait())
            later = stage.load();
    });
    waiting.get_future().wait();
    stage = 2;
    gate.Open();
    second.join();
    EXPECT_EQ(later, 2);
}
