#include "zudavi/fileio/zoziofieldinflatepool.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozatomop.h"

namespace zudavi {

namespace {

enum EInflateJobState : int64_t { eQueued = 0, eTaken = 1, eInflated = 2, eFailed = 3 };

} // namespace

struct ZozIOInflateJob
{
    void* mOut;
    size_t mTotal;
    size_t mItemBytes;
    size_t mStride;
    const void* mData;
    int mSize;
    unsigned char* mScratch;
    bool mCheck;
    ZozIOInflateCheck mRange;
    bool mInPlace;
    ZozIOInflateJob* mNext;
    // Under the pool's mutex: the job whose storage this one writes after (null once that one has ended), and
    // the jobs that write after this one, linked through mNextFollower.
    ZozIOInflateJob* mAfter;
    ZozIOInflateJob* mFollowers;
    ZozIOInflateJob* mNextFollower;
    // Under the mutex: taken and set aside until the job it writes after ends; what its scratch got, if any.
    bool mParked;
    int mScratchSize;
    // EInflateJobState; written with the atomic operations once the job is queued.
    volatile int64_t mState;
};

namespace {

int64_t InflateJobState(const ZozIOInflateJob& job)
{
    return ZozAtomOp::FetchAndAdd(const_cast<volatile int64_t*>(&job.mState), 0);
}

} // namespace

int ZozIOInflatePool::WorkersFor(long long compressedBytes)
{
    if (sForcedWorkers >= 0)
        return sForcedWorkers < kMaxWorkers ? sForcedWorkers : kMaxWorkers;
    if (compressedBytes < kMinCompressed)
        return 0;
    const int others = ZozGetProcessorCount() - 1;
    return others < 1 ? 0 : others < kMaxWorkers ? others : kMaxWorkers;
}

ZozIOInflatePool::ZozIOInflatePool(int workers)
{
    workers = workers < 0 ? 0 : workers > kMaxWorkers ? kMaxWorkers : workers;
    mOwnInflater = ZozMakeOwned<ZozIOInflater>();
    bool ready = mOwnInflater->IsReady();
    for (int i = 0; i < workers && ready; ++i) {
        mInflaters[i] = ZozMakeOwned<ZozIOInflater>();
        mSlots[i] = Slot{this, i};
        ready = mInflaters[i]->IsReady();
    }
    // A pool without every decompressor starts no thread: the read keeps to its own. The threads start at once:
    // a thread started as its first job comes would delay that job by its own start.
    mWorkers = ready ? workers : 0;
    mReady = ready;
    for (int i = 0; i < mWorkers; ++i)
        mThreads[mStarted++] = ZozMakeOwned<ZozThread>(&ZozIOInflatePool::WorkerMain, &mSlots[i], false);
}

ZozIOInflatePool::~ZozIOInflatePool()
{
    // Jobs nobody joined are taken from the workers first and freed unrun: their storage may be gone.
    mMutex.Acquire();
    ZozIOInflateJob* unjoined = mHead;
    mHead = mTail = nullptr;
    mStopping = true;
    mWork.Open();
    mMutex.Release();
    for (int i = 0; i < mStarted; ++i)
        mThreads[i]->Join();
    mHead = unjoined;
    while (ZozIOInflateJob* job = mHead) {
        mHead = job->mNext;
        ZozFree(job->mScratch);
        ZozFree(job);
    }
}

void ZozIOInflatePool::WorkerMain(void* slot)
{
    Slot* s = static_cast<Slot*>(slot);
    s->mPool->Work(s->mIndex);
}

bool ZozIOInflatePool::WritesInPlace(const ZozIOInflateJob* job, const void* begin, size_t bytes)
{
    if (!job || !job->mInPlace)
        return false;
    const unsigned char* first = static_cast<const unsigned char*>(job->mOut);
    const unsigned char* end = first + job->mTotal / job->mItemBytes * job->mStride;
    const unsigned char* other = static_cast<const unsigned char*>(begin);
    return other < end && first < other + bytes;
}

void ZozIOInflatePool::RunAndEnd(ZozIOInflateJob& job, ZozIOInflater& inflater)
{
    // A job writing after another that has not ended is parked: the other one's thread finishes it. A scratch
    // job inflates into its scratch first and parks only its scatter. No thread ever waits for another here.
    const bool scratchFirst = job.mScratch && !job.mInPlace;
    int inflated = kNotInflated;
    if (scratchFirst && Follows(job))
        inflated = job.mScratchSize = InflateIntoScratch(job, inflater);
    mMutex.Acquire();
    if (job.mAfter) {
        job.mParked = true;
        mMutex.Release();
        return;
    }
    mMutex.Release();
    End(job, Finish(job, inflater, inflated), inflater);
}

bool ZozIOInflatePool::Follows(const ZozIOInflateJob& job)
{
    mMutex.Acquire();
    const bool follows = job.mAfter != nullptr;
    mMutex.Release();
    return follows;
}

int ZozIOInflatePool::InflateIntoScratch(ZozIOInflateJob& job, ZozIOInflater& inflater)
{
    return inflater.Inflate(job.mScratch, job.mTotal, 1, 1, job.mData, job.mSize, nullptr);
}

void ZozIOInflatePool::End(ZozIOInflateJob& job, bool whole, ZozIOInflater& inflater)
{
    mMutex.Acquire();
    // The jobs writing after this one may go on; the parked ones are finished here, after the state is set
    // (once it is, the reading thread may free this job).
    ZozIOInflateJob* parked = nullptr;
    for (ZozIOInflateJob* follower = job.mFollowers; follower;) {
        ZozIOInflateJob* next = follower->mNextFollower;
        follower->mAfter = nullptr;
        if (follower->mParked) {
            follower->mParked = false;
            follower->mNextFollower = parked;
            parked = follower;
        }
        follower = next;
    }
    job.mFollowers = nullptr;
    ZozAtomOp::FetchAndSwap(&job.mState, whole ? eInflated : eFailed);
    mDone.Open();
    mMutex.Release();
    while (parked) {
        ZozIOInflateJob* next = parked->mNextFollower;
        End(*parked, Finish(*parked, inflater, parked->mScratchSize), inflater);
        parked = next;
    }
}

bool ZozIOInflatePool::Finish(ZozIOInflateJob& job, ZozIOInflater& inflater, int inflated)
{
    int result;
    if (inflated != kNotInflated) {
        // Inflated into the scratch already: only the scatter is left.
        result = inflated;
        if (result == job.mSize)
            ZozIOInflater::Scatter(static_cast<unsigned char*>(job.mOut), job.mStride, job.mScratch,
                                   job.mTotal / job.mItemBytes, job.mItemBytes);
    } else {
        result = inflater.Inflate(job.mOut, job.mTotal, job.mItemBytes, job.mStride, job.mData, job.mSize, job.mScratch,
                                  job.mInPlace);
    }
    bool whole = result == job.mSize;
    if (whole && job.mCheck) {
        // Only whole packed ints are checked (Submit refuses others); one pass without branches.
        const int* values = static_cast<const int*>(job.mOut);
        const size_t count = job.mTotal / sizeof(int);
        const int lowest = job.mRange.mLowest;
        const long long bound = job.mRange.mBound;
        bool outside = false;
        for (size_t i = 0; i < count; ++i)
            outside |= values[i] < lowest || (long long)values[i] >= bound;
        whole = !outside;
    }
    return whole;
}

void ZozIOInflatePool::Work(int index)
{
    ZozIOInflater& inflater = *mInflaters[index];
    mMutex.Acquire();
    for (;;) {
        if (ZozIOInflateJob* job = mHead) {
            mHead = job->mNext;
            if (!mHead)
                mTail = nullptr;
            ZozAtomOp::FetchAndSwap(&job->mState, eTaken);
            mMutex.Release();
            // The job's memory stays the reading thread's: it frees it only after seeing the end state.
            RunAndEnd(*job, inflater);
            mMutex.Acquire();
            continue;
        }
        if (mStopping) {
            mMutex.Release();
            return;
        }
        mWork.Close();
        mMutex.Release();
        mWork.Wait();
        mMutex.Acquire();
    }
}

ZozIOInflateJob* ZozIOInflatePool::Submit(void* out, size_t total, size_t itemBytes, size_t stride, const void* data,
                                          int size, const ZozIOInflateCheck* check, bool gapsZeroed,
                                          ZozIOInflateJob* after)
{
    if (!mReady || mWorkers == 0)
        return nullptr;
    if (check && (itemBytes != sizeof(int) || stride != sizeof(int) || total % sizeof(int) != 0))
        return nullptr;
    const bool inPlace = ZozIOInflater::SpreadsInPlace(total, itemBytes, stride, gapsZeroed);
    const bool scratch = ZozIOInflater::NeedsScratch(total, itemBytes, stride) && !inPlace;
    // At most one scratch per worker beyond the arrays themselves.
    if (scratch && mScratchJobs >= mWorkers)
        FreeEndedScratch();
    if (scratch && mScratchJobs >= mWorkers)
        return nullptr;
    ZozIOInflateJob* job = static_cast<ZozIOInflateJob*>(ZozMallocOrNull(sizeof(ZozIOInflateJob)));
    if (!job)
        return nullptr;
    *job = ZozIOInflateJob{out,
                           total,
                           itemBytes,
                           stride,
                           data,
                           size,
                           nullptr,
                           check != nullptr,
                           check ? *check : ZozIOInflateCheck{0, 0},
                           inPlace,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           false,
                           kNotInflated,
                           eQueued};
    if (scratch) {
        job->mScratch = static_cast<unsigned char*>(ZozMallocOrNull(total > 0 ? total : 1));
        if (!job->mScratch) {
            ZozFree(job);
            return nullptr;
        }
        for (ZozIOInflateJob*& holder : mScratchHolders)
            if (!holder) {
                holder = job;
                break;
            }
        ++mScratchJobs;
    }
    mMutex.Acquire();
    if (after && InflateJobState(*after) < eInflated) {
        // Queued as any job; it writes its storage only once the other one has ended.
        job->mAfter = after;
        job->mNextFollower = after->mFollowers;
        after->mFollowers = job;
    }
    if (mTail)
        mTail->mNext = job;
    else
        mHead = job;
    mTail = job;
    mWork.Open();
    mMutex.Release();
    ++sQueuedJobs;
    return job;
}

void ZozIOInflatePool::Unlink(ZozIOInflateJob* job)
{
    ZozIOInflateJob** link = &mHead;
    ZozIOInflateJob* previous = nullptr;
    while (*link != job) {
        previous = *link;
        link = &(*link)->mNext;
    }
    *link = job->mNext;
    if (mTail == job)
        mTail = previous;
    ZozAtomOp::FetchAndSwap(&job->mState, eTaken);
}

bool ZozIOInflatePool::Join(ZozIOInflateJob* job)
{
    if (!job)
        return false;
    while (InflateJobState(*job) < eInflated) {
        mMutex.Acquire();
        if (InflateJobState(*job) == eQueued) {
            // No worker took it: out of the queue, and inflated here rather than waited for.
            Unlink(job);
            mMutex.Release();
            RunAndEnd(*job, *mOwnInflater);
            continue;
        }
        if (ZozIOInflateJob* other = mHead) {
            // A worker has this one: the reading thread takes the next queued job rather than sleep. Its storage
            // is the read's as much as this one's; it is joined later and finds it done.
            Unlink(other);
            mMutex.Release();
            RunAndEnd(*other, *mOwnInflater);
            continue;
        }
        // Closed under the mutex, so a worker's end after this opens it again and the wait below passes.
        mDone.Close();
        mMutex.Release();
        if (InflateJobState(*job) >= eInflated)
            break;
        mDone.Wait();
    }
    const bool inflated = InflateJobState(*job) == eInflated;
    if (!inflated)
        ++sFailedJobs;
    DropScratch(job);
    ZozFree(job);
    return inflated;
}

void ZozIOInflatePool::DropScratch(ZozIOInflateJob* job)
{
    if (!job->mScratch)
        return;
    ZozFree(job->mScratch);
    job->mScratch = nullptr;
    --mScratchJobs;
    for (ZozIOInflateJob*& holder : mScratchHolders)
        if (holder == job)
            holder = nullptr;
}

void ZozIOInflatePool::FreeEndedScratch()
{
    for (ZozIOInflateJob* holder : mScratchHolders)
        if (holder && InflateJobState(*holder) >= eInflated)
            DropScratch(holder);
}

} // namespace zudavi
