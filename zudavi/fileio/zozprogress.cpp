#include "zudavi/fileio/zozprogress.h"

namespace zudavi {

namespace {

// Takes the lock only while the progress has no callback, as every locking operation does.
class ProgressGuard
{
public:
    explicit ProgressGuard(ZozProgress& progress) : mProgress(progress) { mProgress.Acquire(); }
    ~ProgressGuard() { mProgress.Release(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    ZozProgress& mProgress;
};

} // namespace

void ZozProgress::SetProgressCallback(ZozProgressCallback callback, void* userData)
{
    mCallback = callback;
    mUserData = userData;
}

void ZozProgress::SetTotal(float total)
{
    ProgressGuard guard(*this);
    mTotal = total > 0.0f ? total : 0.0f;
}

void ZozProgress::SetThreshold(float percent)
{
    ProgressGuard guard(*this);
    if (percent < 0.0f)
        percent = 0.0f;
    else if (percent > 100.0f)
        percent = 100.0f;
    mThreshold = percent / 100.0f;
}

void ZozProgress::Update(float delta, const char* status)
{
    if (mCanceled)
        return;
    bool locked = mCallback == nullptr;
    if (locked)
        mLock.Acquire();
    float current = mCurrent + delta;
    if (current > mTotal)
        current = mTotal;
    if (current < 0.0f)
        current = 0.0f;
    mCurrent = current;
    mStatus = status ? status : "";
    if (locked)
        mLock.Release();
    if (!mCallback)
        return;
    if (mCurrent - mLastReported > mThreshold * mTotal) {
        mLastReported = mCurrent;
        if (!mCallback(mUserData, GetPercent(), mStatus.Buffer()))
            mCanceled = true;
    }
}

void ZozProgress::Complete(const char* status)
{
    {
        ProgressGuard guard(*this);
        mCurrent = mTotal;
        mLastReported = mTotal;
        mStatus = status ? status : "";
    }
    if (mCallback)
        mCallback(mUserData, GetPercent(), mStatus.Buffer());
}

void ZozProgress::Reset()
{
    ProgressGuard guard(*this);
    mCurrent = 0.0f;
    mLastReported = 0.0f;
    mStatus = "";
    mCanceled = false;
}

float ZozProgress::GetProgress(ZozString* status)
{
    ProgressGuard guard(*this);
    if (status)
        *status = mStatus;
    return GetPercent();
}

float ZozProgress::GetPercent() const
{
    // 0 / 0: nothing to do is all done.
    if (mTotal <= 0.0f)
        return 100.0f;
    float percent = mCurrent / mTotal * 100.0f;
    if (percent < 0.0f)
        return 0.0f;
    return percent > 100.0f ? 100.0f : percent;
}

bool ZozProgress::ExecuteCallback()
{
    if (!mCallback)
        return true;
    return mCallback(mUserData, GetPercent(), mStatus.Buffer());
}

void ZozProgress::Acquire()
{
    if (!mCallback)
        mLock.Acquire();
}

void ZozProgress::Release()
{
    if (!mCallback)
        mLock.Release();
}

} // namespace zudavi
