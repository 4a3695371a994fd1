/*
 * A gate that threads wait at until another thread opens it, built from a condition variable, a
 * mutex and a flag. It starts closed and, once opened, lets every waiter through until Close is
 * called, as Wait does not reset it.
 */
#include "zudavi/base/zozgate.h"

#include <new>
#include <pthread.h>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {
struct GateRecord
{
    pthread_cond_t mCondition;
    pthread_mutex_t mMutex;
    bool mOpen;
};

GateRecord* Record(void* record)
{
    return static_cast<GateRecord*>(record);
}

void SetState(GateRecord* gate, bool open)
{
    pthread_mutex_lock(&gate->mMutex);
    // Stored atomically as well: IsOpen reads it without the mutex.
    __atomic_store_n(&gate->mOpen, open, __ATOMIC_SEQ_CST);
    // Changing the flag under the mutex keeps a waiter from missing this signal between its test
    // and its sleep.
    pthread_cond_broadcast(&gate->mCondition);
    pthread_mutex_unlock(&gate->mMutex);
}
} // namespace

ZozGate::ZozGate() : mRecord(ZozMalloc(sizeof(GateRecord)))
{
    GateRecord* gate = new (mRecord) GateRecord;
    pthread_cond_init(&gate->mCondition, nullptr);
    pthread_mutex_init(&gate->mMutex, nullptr);
    gate->mOpen = false;
}

ZozGate::~ZozGate()
{
    // No thread may still be in Wait here, since destroying a condition variable or mutex in use
    // is undefined.
    GateRecord* gate = Record(mRecord);
    pthread_cond_destroy(&gate->mCondition);
    pthread_mutex_destroy(&gate->mMutex);
    ZozFree(mRecord);
}

void ZozGate::Open()
{
    SetState(Record(mRecord), true);
}

void ZozGate::Close()
{
    SetState(Record(mRecord), false);
}

bool ZozGate::IsOpen() const
{
    return __atomic_load_n(&Record(mRecord)->mOpen, __ATOMIC_SEQ_CST);
}

bool ZozGate::Wait()
{
    GateRecord* gate = Record(mRecord);
    if (pthread_mutex_lock(&gate->mMutex) != 0)
        return false;
    // The loop covers spurious wakeups and the broadcast sent by Close. A gate opened and closed
    // again quickly can leave a waiter asleep, because it tests the flag anew after waking.
    while (!__atomic_load_n(&gate->mOpen, __ATOMIC_SEQ_CST))
        pthread_cond_wait(&gate->mCondition, &gate->mMutex);
    pthread_mutex_unlock(&gate->mMutex);
    return true;
}

} // namespace zudavi
