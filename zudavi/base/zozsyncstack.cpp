/*
 * Keeps a linked stack of the caller's items, with Push and Pop each changing the top between Lock
 * and Unlock.
 */
#include "zudavi/base/zozsyncstack.h"

#include "zudavi/base/zozatomop.h"
#include "zudavi/base/zozthread.h"

namespace zudavi {

void ZozSyncStack::Lock()
{
    while (ZozAtomOp::TestAndSet(&mFlag) != 0)
        ZozSleep(0);
}

void ZozSyncStack::Unlock()
{
    // Release order makes the new top visible before the flag reads as free.
    __atomic_store_n(&mFlag, int64_t(0), __ATOMIC_RELEASE);
}

void ZozSyncStack::Push(Item* item)
{
    Lock();
    item->mNext = __atomic_load_n(&mTop, __ATOMIC_RELAXED);
    __atomic_store_n(&mTop, item, __ATOMIC_RELEASE);
    Unlock();
}

ZozSyncStack::Item* ZozSyncStack::Pop()
{
    // Empty test without the flag; the top is read again under it.
    if (!__atomic_load_n(&mTop, __ATOMIC_ACQUIRE))
        return nullptr;
    Lock();
    Item* item = __atomic_load_n(&mTop, __ATOMIC_RELAXED);
    // Another thread may have taken the last item since the unlocked test.
    if (item)
        __atomic_store_n(&mTop, item->mNext, __ATOMIC_RELAXED);
    Unlock();
    return item;
}

} // namespace zudavi
