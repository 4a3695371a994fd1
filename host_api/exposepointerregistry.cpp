/*
 * Keeps two records for a scene handle: a doubly linked list threaded through the wrappers' own
 * pointers, and a map from opaque pointers to kind and owner. Link and Unlink maintain the list,
 * Hand fills the map, and Forget clears entries from both. Knows answers repeated questions from a
 * one-entry copy, which Hand and Forget drop when it could be out of date.
 */
#include "host_api/exposepointerregistry.h"

ExposeHeldBase::~ExposeHeldBase()
{
    Unlink();
}

void ExposeHeldBase::Unlink() noexcept
{
    if (!mRegistry)
        return;
    // Without a previous neighbour this link is the head, so the registry's first pointer moves on
    // instead.
    if (mPrevious)
        mPrevious->mNext = mNext;
    else
        mRegistry->mFirstHeld = mNext;
    if (mNext)
        mNext->mPrevious = mPrevious;
    mRegistry = nullptr;
    mPrevious = nullptr;
    mNext = nullptr;
}

ExposePointerRegistry::~ExposePointerRegistry()
{
    // Each Unlink advances mFirstHeld, which ends the loop. The wrappers keep their engine
    // pointers; only the links go.
    while (mFirstHeld)
        mFirstHeld->Unlink();
}

void ExposePointerRegistry::Link(ExposeHeldBase* held) noexcept
{
    held->mRegistry = this;
    held->mPrevious = nullptr;
    held->mNext = mFirstHeld;
    if (mFirstHeld)
        mFirstHeld->mPrevious = held;
    mFirstHeld = held;
}

void ExposePointerRegistry::Hand(const void* pointer, EKind kind, const void* owner)
{
    if (!pointer)
        return;
    // A recorded address seen again as another kind was freed and reused without a Forget: the new record wins.
    mHanded[pointer] = Handed{kind, owner};
    if (pointer == mLastKnown)
        mLastKnown = nullptr;
}

bool ExposePointerRegistry::Knows(const void* pointer, EKind kind, const void** owner) const
{
    if (!pointer)
        return false;
    if (pointer != mLastKnown) {
        auto found = mHanded.find(pointer);
        if (found == mHanded.end())
            return false;
        mLastKnown = pointer;
        mLastHanded = found->second;
    }
    if (mLastHanded.mKind != kind)
        return false;
    if (owner)
        *owner = mLastHanded.mOwner;
    return true;
}

void ExposePointerRegistry::Forget(const DestroyedSet& destroyed)
{
    if (destroyed.empty())
        return;
    mLastKnown = nullptr;
    ExposeHeldBase* held = mFirstHeld;
    while (held) {
        // Read before Unlink, which nulls mNext and would end the walk early.
        ExposeHeldBase* next = held->mNext;
        if (destroyed.count(held->mPointer) || destroyed.count(held->mOwner)) {
            held->mPointer = nullptr;
            held->mOwner = nullptr;
            held->Unlink();
        }
        held = next;
    }
    for (auto it = mHanded.begin(); it != mHanded.end();) {
        if (destroyed.count(it->first) || destroyed.count(it->second.mOwner))
            it = mHanded.erase(it);
        else
            ++it;
    }
}

int ExposePointerRegistry::GetHeldCount() const
{
    int count = 0;
    for (const ExposeHeldBase* held = mFirstHeld; held; held = held->mNext)
        ++count;
    return count;
}
