#pragma once
// A few worker threads that inflate compressed arrays straight into their storage while the reading thread goes
// on parsing. The reading thread makes and frees everything here: the threads, one decompressor per worker (with
// the allocation hooks), every job and every scratch; a worker touches only its decompressor, the job's stored
// bytes, its destination and scratch, and the job's state word. Nothing here sets a status or reports progress.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozgate.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozspinlock.h"
#include "zudavi/base/zozthread.h"
#include "zudavi/fileio/zoziofieldzlib.h"

namespace zudavi {

struct ZozIOInflateJob;

// The range a job's int values must keep to once inflated.
struct ZozIOInflateCheck
{
    int mLowest;
    long long mBound;
};

class ZozIOInflatePool
{
public:
    static constexpr int kMaxWorkers = 8;
    // Below this many compressed bytes a read keeps to its own thread: starting threads would cost more.
    static constexpr long long kMinCompressed = 1LL << 20;
    // An internal knob for tests: from 0 on, every read whose arrays may go to workers gets that many, whatever
    // its size and the machine; -1 follows the rules.
    static inline int sForcedWorkers = -1;
    // Jobs queued by every pool of the process, for tests that must know the workers had some.
    static inline long long sQueuedJobs = 0;
    // And those of them that failed.
    static inline long long sFailedJobs = 0;

    // The workers a read whose compressed arrays came to compressedBytes so far gets: the processors less the
    // reading thread's, at most kMaxWorkers; none on one processor or below kMinCompressed.
    static int WorkersFor(long long compressedBytes);

    explicit ZozIOInflatePool(int workers);
    // Stops the workers and waits for them; every job must have been joined before.
    ~ZozIOInflatePool();
    ZozIOInflatePool(const ZozIOInflatePool&) = delete;
    ZozIOInflatePool& operator=(const ZozIOInflatePool&) = delete;

    // Every worker's decompressor was made.
    bool IsReady() const { return mReady; }
    int GetWorkerCount() const { return mWorkers; }

    // Queues ZozIOInflater::Inflate of the stored stream into out; null when the job cannot be had (no memory,
    // or as many strided jobs in flight as there are workers, each holding a scratch): the caller inflates it.
    // With a check, the inflated ints must lie in [lowest, bound), or the job fails as a damaged stream would.
    // With gapsZeroed, strided whole items inflate in their storage itself (ZozIOInflater::SpreadsInPlace) and
    // need no scratch; such a job writes all its storage's bytes, so a later job into the same storage must wait
    // for it: given as after (a job not yet joined), the new job writes its storage only once that one has ended.
    ZozIOInflateJob* Submit(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
                            const ZozIOInflateCheck* check = nullptr, bool gapsZeroed = false,
                            ZozIOInflateJob* after = nullptr);
    // Whether the job, not yet joined, inflates in place into storage that meets [begin, begin + bytes).
    static bool WritesInPlace(const ZozIOInflateJob* job, const void* begin, size_t bytes);
    // Waits for the job and frees it; whether the stream inflated whole (and kept to its check), as
    // ZozIOFieldZlib::DecompressBufferInto would answer. While a worker has the job, the reading thread inflates
    // the jobs still queued rather than sleep; a job no worker has taken yet it inflates itself.
    bool Join(ZozIOInflateJob* job);

private:
    struct Slot
    {
        ZozIOInflatePool* mPool;
        int mIndex;
    };
    static void WorkerMain(void* slot);
    void Work(int index);
    // Runs the job and sets its end state, or parks it while the job it writes after runs.
    void RunAndEnd(ZozIOInflateJob& job, ZozIOInflater& inflater);
    bool Follows(const ZozIOInflateJob& job);
    static int InflateIntoScratch(ZozIOInflateJob& job, ZozIOInflater& inflater);
    // Sets the end state and finishes the jobs parked behind the job.
    void End(ZozIOInflateJob& job, bool whole, ZozIOInflater& inflater);
    // Inflates the job (or scatters what its scratch got, inflated, when not kNotInflated) and checks it;
    // whether it came out whole.
    static bool Finish(ZozIOInflateJob& job, ZozIOInflater& inflater, int inflated);
    static constexpr int kNotInflated = -2;
    // Takes the job out of the queue; the caller holds mMutex and the job is queued.
    void Unlink(ZozIOInflateJob* job);
    // Frees the scratch of every job that has ended; the reading thread's.
    void FreeEndedScratch();
    void DropScratch(ZozIOInflateJob* job);

    int mWorkers = 0;
    bool mReady = false;
    // Guards the queue and mStopping; the gates are opened and closed only under it. A spin lock: every hold is a
    // few pointer moves, and the recursive mutex's priority inheritance takes the kernel on every contended lock.
    ZozSpinLock mMutex;
    // Open while jobs wait or the pool stops.
    ZozGate mWork;
    // Opened each time a job ends.
    ZozGate mDone;
    ZozIOInflateJob* mHead = nullptr;
    ZozIOInflateJob* mTail = nullptr;
    bool mStopping = false;
    // Threads started, at most mWorkers.
    int mStarted = 0;
    // Strided jobs queued or running; each holds a scratch of its output's size. The reading thread's own.
    int mScratchJobs = 0;
    // Those jobs, so that a scratch whose job has ended is freed before a new job is refused one.
    ZozIOInflateJob* mScratchHolders[kMaxWorkers] = {};
    Slot mSlots[kMaxWorkers];
    ZozOwned<ZozIOInflater> mInflaters[kMaxWorkers];
    ZozOwned<ZozThread> mThreads[kMaxWorkers];
    // The reading thread's, for jobs it takes back from the queue.
    ZozOwned<ZozIOInflater> mOwnInflater;
};

} // namespace zudavi
