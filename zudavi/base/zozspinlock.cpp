/*
 * Takes the lock by atomic test-and-set on one flag and frees it by storing zero.
 */
#include "zudavi/base/zozspinlock.h"

#include "zudavi/base/zozatomop.h"
#include "zudavi/base/zozthread.h"

namespace zudavi {

void ZozSpinLock::Acquire()
{
    while (ZozAtomOp::TestAndSet(&mFlag) != 0)
        ZozSleep(0);
}

void ZozSpinLock::Release()
{
    // Release order keeps writes made under the lock from sinking below this store.
    __atomic_store_n(&mFlag, int64_t(0), __ATOMIC_RELEASE);
}

} // namespace zudavi
