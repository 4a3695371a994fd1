/*
 * Checks that blocks from the Zoz allocation functions go back to the hooks on each tested way out
 * of a scope, and that ZozRollback runs its action unless dismissed. A ScopedCountingAllocator set
 * up first counts the blocks taken and still live, while the two helper types supply a constructor
 * that fails on request and an object that deletes itself.
 */
#include "zudavi/base/zozowned.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

namespace {

struct Throwing
{
    explicit Throwing(bool fail)
    {
        if (fail)
            throw std::runtime_error("constructor");
    }
};

struct SelfDestroying
{
    // Static, because the count is read after the object has deleted itself.
    static inline int sDestroyed = 0;
    void Destroy()
    {
        ++sDestroyed;
        ZozDelete(this);
    }
};

} // namespace

TEST(ZozOwned, ThrowingConstructorGivesTheBlockBack)
{
    ScopedCountingAllocator hooks;
    EXPECT_THROW(ZozNew<Throwing>(true), std::runtime_error);
    EXPECT_THROW(ZozMakeOwned<Throwing>(true), std::runtime_error);
    EXPECT_THROW(
        {
            ZozBlockGuard block(sizeof(Throwing));
            new (block.Get()) Throwing(true);
            block.Release();
        },
        std::runtime_error);
    // Three attempts took a block each before the constructor threw, so zero live blocks shows
    // they were returned.
    EXPECT_EQ(hooks.Mallocs(), 3);
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozOwned, OwnersReleaseThroughTheHooksOnEveryExit)
{
    ScopedCountingAllocator hooks;
    SelfDestroying::sDestroyed = 0;
    EXPECT_THROW(
        {
            ZozOwned<Throwing> object = ZozMakeOwned<Throwing>(false);
            ZozOwnedBlock<char> text(ZozStrDup("text"));
            ZozOwnedDestroyable<SelfDestroying> self(ZozNew<SelfDestroying>());
            throw std::runtime_error("step");
        },
        std::runtime_error);
    EXPECT_EQ(SelfDestroying::sDestroyed, 1);
    EXPECT_EQ(hooks.Mallocs(), 3);
    EXPECT_EQ(hooks.Live(), 0);

    // Released ownership is the caller's: nothing is freed behind its back.
    ZozOwned<Throwing> kept = ZozMakeOwned<Throwing>(false);
    // After release() the owner frees nothing, so the block stays live until ZozDelete.
    Throwing* raw = kept.release();
    EXPECT_EQ(hooks.Live(), 1);
    ZozDelete(raw);
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozRollback, UndoesOnlyWhatWasLeftHalfDone)
{
    int undone = 0;
    EXPECT_THROW(
        {
            ZozRollback undo([&undone] { ++undone; });
            throw std::runtime_error("step");
        },
        std::runtime_error);
    EXPECT_EQ(undone, 1);
    {
        ZozRollback undo([&undone] { ++undone; });
        undo.Dismiss();
    }
    EXPECT_EQ(undone, 1);
}
