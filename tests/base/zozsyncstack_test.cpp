/*
 * Checks a stack of caller-owned items linked through their own mNext field, first on one thread
 * for order, then on four threads for lost or duplicated items. Items must outlive their time on
 * the stack, so the tests declare them where they stay in place.
 */
#include "zudavi/base/zozsyncstack.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using zudavi::ZozSyncStack;

TEST(ZozSyncStack, PopsInReverseOrderAndNullWhenEmpty)
{
    ZozSyncStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    ZozSyncStack::Item a;
    ZozSyncStack::Item b;
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(b.mNext, &a); // linked through the item's own field
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(ZozSyncStack, ConcurrentPushAndPopKeepEveryItemOnce)
{
    const int kThreads = 4;
    const int kItems = 500;
    const int kRounds = 20;
    std::vector<ZozSyncStack::Item> items(kThreads * kItems);
    ZozSyncStack stack;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread pushes its own items, then pops as many (any thread's).
            std::vector<ZozSyncStack::Item*> held;
            for (int i = 0; i < kItems; ++i)
                held.push_back(&items[t * kItems + i]);
            for (int round = 0; round < kRounds; ++round) {
                for (ZozSyncStack::Item* item : held)
                    stack.Push(item);
                // Once pushed, an item may already be held by another thread, so the old pointers
                // are dropped.
                held.clear();
                // Pop may briefly find nothing, so the loop retries. It can finish: the other
                // three threads hold at most 1500 of the 2000 items.
                while (int(held.size()) < kItems) {
                    if (ZozSyncStack::Item* item = stack.Pop())
                        held.push_back(item);
                }
            }
            for (ZozSyncStack::Item* item : held)
                stack.Push(item);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Counts pops by array position after all threads have joined: 0 would mean a lost item, 2 a
    // duplicated one.
    std::vector<int> popped(items.size(), 0);
    while (ZozSyncStack::Item* item = stack.Pop())
        ++popped[item - items.data()];
    for (size_t i = 0; i < popped.size(); ++i)
        ASSERT_EQ(popped[i], 1) << i;
}
