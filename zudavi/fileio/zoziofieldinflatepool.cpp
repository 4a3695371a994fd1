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
    ZozIOInflateJob* mNext;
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

void ZozIOInflatePool::Run(ZozIOInflateJob& job, ZozIOInflater& inflater)
{
    const int result =
        inflater.Inflate(job.mOut, job.mTotal, job.mItemBytes, job.mStride, job.mData, job.mSize, job.mScratch);
    ZozAtomOp::FetchAndSwap(&job.mState, result == job.mSize ? eInflated : eFailed);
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
            Run(*job, inflater);
            mMutex.Acquire();
            mDone.Open();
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
                                          int size)
{
    if (!mReady || mWorkers == 0)
        return nullptr;
    const bool scratch = ZozIOInflater::NeedsScratch(total, itemBytes, stride);
    // At most one scratch per worker beyond the arrays themselves.
    if (scratch && mScratchJobs >= mWorkers)
        return nullptr;
    ZozIOInflateJob* job = static_cast<ZozIOInflateJob*>(ZozMallocOrNull(sizeof(ZozIOInflateJob)));
    if (!job)
        return nullptr;
    *job = ZozIOInflateJob{out, total, itemBytes, stride, data, size, nullptr, nullptr, eQueued};
    if (scratch) {
        job->mScratch = static_cast<unsigned char*>(ZozMallocOrNull(total > 0 ? total : 1));
        if (!job->mScratch) {
            ZozFree(job);
            return nullptr;
        }
        ++mScratchJobs;
    }
    mMutex.Acquire();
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

bool ZozIOInflatePool::Join(ZozIOInflateJob* job)
{
    if (!job)
        return false;
    while (InflateJobState(*job) < eInflated) {
        mMutex.Acquire();
        if (InflateJobState(*job) == eQueued) {
            // No worker took it: out of the queue, and inflated here rather than waited for.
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
            mMutex.Release();
            Run(*job, *mOwnInflater);
            break;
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
    if (job->mScratch) {
        ZozFree(job->mScratch);
        --mScratchJobs;
    }
    ZozFree(job);
    return inflated;
}

} // namespace zudavi
