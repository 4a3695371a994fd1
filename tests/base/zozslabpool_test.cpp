// Slab blocks against a plain model of what is live: random takes and gives of many sizes, with the pool on and
// off in turn, never overlap, keep their bytes, and leave no slab behind.

#include "zudavi/base/zozslabpool.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "tests/support/slab_switch.h"

using namespace zudavi;
using zudavi_test::SlabSwitch;

namespace {

struct Live
{
    size_t mSize;
    unsigned char mFill;
};

bool Holds(const unsigned char* at, size_t size, unsigned char fill)
{
    for (size_t i = 0; i < size; ++i)
        if (at[i] != fill)
            return false;
    return true;
}

// Random takes and gives against the model; every block is filled when taken and checked when given.
void RunModel(unsigned seed, int steps, std::map<uintptr_t, Live>& live)
{
    std::mt19937 random(seed);
    for (int step = 0; step < steps; ++step) {
        const unsigned pick = random() % 16;
        if (pick == 0)
            ZozSlabPoolSetEnabled(!ZozSlabPoolEnabled());
        if (pick < 9 || live.empty()) {
            // Mostly the engine's sizes, some across every class and past the largest.
            static const size_t kSizes[] = {24, 40, 56, 72, 88, 104, 144, 176, 192, 208, 216, 224, 536, 760, 2000};
            const size_t size = random() % 4 ? kSizes[random() % std::size(kSizes)] : random() % (kZozSlabLargest + 64);
            unsigned char* block = static_cast<unsigned char*>(ZozSlabTake(size));
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
            const uintptr_t at = reinterpret_cast<uintptr_t>(block);
            auto next = live.lower_bound(at);
            if (next != live.end()) {
                ASSERT_LE(at + size, next->first) << "overlaps the next live block";
            }
            if (next != live.begin()) {
                auto before = std::prev(next);
                ASSERT_LE(before->first + before->second.mSize, at) << "overlaps the live block before";
            }
            const unsigned char fill = static_cast<unsigned char>(random());
            std::memset(block, fill, size);
            live[at] = {size, fill};
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(Holds(reinterpret_cast<unsigned char*>(it->first), it->second.mSize, it->second.mFill))
                << "a live block was written by another";
            ZozSlabGive(reinterpret_cast<void*>(it->first));
            live.erase(it);
        }
    }
}

void GiveAll(std::map<uintptr_t, Live>& live)
{
    for (auto& [at, block] : live) {
        EXPECT_TRUE(Holds(reinterpret_cast<unsigned char*>(at), block.mSize, block.mFill));
        ZozSlabGive(reinterpret_cast<void*>(at));
    }
    live.clear();
}

} // namespace

TEST(ZozSlabPool, RandomTakesAndGivesMatchTheModel)
{
    SlabSwitch restore(true);
    const int before = ZozSlabPoolSlabCount();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::map<uintptr_t, Live> live;
        RunModel(seed, 6000, live);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(ZozSlabPoolSlabCount(), before) << seed;
        GiveAll(live);
        EXPECT_EQ(ZozSlabPoolSlabCount(), before) << "a slab outlived its last block, seed " << seed;
    }
}

// A slot given back is taken again before a new slab is made, and a slab goes with its last slot.
TEST(ZozSlabPool, FreedSlotsAreTakenBeforeANewSlab)
{
    SlabSwitch use(true);
    const int before = ZozSlabPoolSlabCount();
    std::vector<void*> taken;
    for (int i = 0; i < 400; ++i)
        taken.push_back(ZozSlabTake(216));
    const int during = ZozSlabPoolSlabCount();
    EXPECT_GT(during, before);
    for (size_t i = 0; i < taken.size(); i += 2)
        ZozSlabGive(taken[i]);
    for (size_t i = 0; i < taken.size(); i += 2)
        taken[i] = ZozSlabTake(216);
    EXPECT_EQ(ZozSlabPoolSlabCount(), during);
    for (size_t i = taken.size(); i-- > 0;)
        ZozSlabGive(taken[i]);
    EXPECT_EQ(ZozSlabPoolSlabCount(), before);
}

// A slab that cannot be had fails the block as the heap would: null, or std::bad_alloc from the throwing form.
TEST(ZozSlabPool, AFailedSlabFailsTheBlock)
{
    for (bool enabled : {true, false}) {
        SlabSwitch use(enabled);
        const int before = ZozSlabPoolSlabCount();
        {
            zudavi_test::ScopedFailingAllocator failing(1);
            // A size no other block of this test has, so the take needs a new slab or block.
            EXPECT_EQ(ZozSlabTakeOrNull(kZozSlabLargest - 8), nullptr) << enabled;
            EXPECT_TRUE(failing.Fired());
        }
        {
            zudavi_test::ScopedFailingAllocator failing(1);
            EXPECT_THROW(ZozSlabTake(kZozSlabLargest - 8), std::bad_alloc) << enabled;
        }
        EXPECT_EQ(ZozSlabPoolSlabCount(), before) << enabled;
    }
}

// Two threads taking and giving the same sizes at once keep every block whole.
TEST(ZozSlabPool, ThreadsShareTheClasses)
{
    SlabSwitch use(true);
    const int before = ZozSlabPoolSlabCount();
    auto work = [](unsigned seed, bool* ok) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, unsigned char>> held;
        *ok = true;
        for (int step = 0; step < 20000; ++step) {
            if (held.size() < 64 && (random() % 3 || held.empty())) {
                unsigned char* block = static_cast<unsigned char*>(ZozSlabTake(192 + 24 * (random() % 2)));
                const unsigned char fill = static_cast<unsigned char>(random());
                std::memset(block, fill, 192);
                held.emplace_back(block, fill);
            } else {
                const size_t i = random() % held.size();
                *ok = *ok && Holds(held[i].first, 192, held[i].second);
                ZozSlabGive(held[i].first);
                held[i] = held.back();
                held.pop_back();
            }
        }
        for (auto& [block, fill] : held) {
            *ok = *ok && Holds(block, 192, fill);
            ZozSlabGive(block);
        }
    };
    bool firstOk = false;
    bool secondOk = false;
    std::thread first(work, 11u, &firstOk);
    std::thread second(work, 12u, &secondOk);
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(ZozSlabPoolSlabCount(), before);
}

// A take from a listed slab calls nothing and falls back to the locked take for the rest; both forms must choose
// slots as that one does: a new slab from its front slot by slot, a full slab left, a slot given back taken first.
TEST(ZozSlabPool, TakesFollowTheSlotOrderInBothForms)
{
    SlabSwitch use(true);
    const int before = ZozSlabPoolSlabCount();
    // The largest class: no other block of the suite is left alive in it.
    const size_t size = kZozSlabLargest - 4;
    std::vector<unsigned char*> taken;
    auto take = [&](size_t i) {
        return static_cast<unsigned char*>(i % 2 ? ZozSlabTakeOrNull(size) : ZozSlabTake(size));
    };
    taken.push_back(take(0));
    ASSERT_EQ(ZozSlabPoolSlabCount(), before + 1);
    // Slot after slot of the new slab, at one stride, until a take needs a second slab.
    size_t slots = 1;
    ptrdiff_t stride = 0;
    for (;; ++slots) {
        unsigned char* block = take(slots);
        ASSERT_NE(block, nullptr);
        taken.push_back(block);
        if (ZozSlabPoolSlabCount() == before + 2)
            break;
        ASSERT_LT(slots, 4096u) << "a full slab was taken from";
        const ptrdiff_t step = block - taken[slots - 1];
        if (slots == 1)
            stride = step;
        ASSERT_EQ(step, stride) << "slot " << slots;
        ASSERT_GE(size_t(stride), size);
    }
    EXPECT_GE(slots, 16u);
    // In the second slab, part used, a slot given back comes before its untouched front.
    taken.push_back(take(1));
    taken.push_back(take(0));
    EXPECT_EQ(taken[slots + 2] - taken[slots + 1], stride);
    ZozSlabGive(taken[slots + 1]);
    EXPECT_EQ(take(1), taken[slots + 1]);
    // Slots given back come again, last given first, in either form, and no slab is made for them.
    for (size_t pick : {size_t(3), slots / 2, size_t(0)}) {
        ZozSlabGive(taken[pick]);
        EXPECT_EQ(take(pick), taken[pick]) << pick;
        ZozSlabGive(taken[pick]);
        EXPECT_EQ(take(pick + 1), taken[pick]) << pick;
    }
    ZozSlabGive(taken[1]);
    ZozSlabGive(taken[2]);
    EXPECT_EQ(take(0), taken[2]);
    EXPECT_EQ(take(1), taken[1]);
    EXPECT_EQ(ZozSlabPoolSlabCount(), before + 2);
    for (unsigned char* block : taken)
        ZozSlabGive(block);
    EXPECT_EQ(ZozSlabPoolSlabCount(), before);
}
