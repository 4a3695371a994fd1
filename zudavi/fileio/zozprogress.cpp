#include "zudavi/fileio/zozprogress.h"

#include <cstring>

namespace zudavi {

namespace {

// Status texts this long or longer are taken as empty, as a string refuses them.
constexpr size_t kRefusedStatusLength = 0x7FFFFFFF;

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
    SetStatus(status);
    if (locked)
        mLock.Release();
    if (!mCallback)
        return;
    if (mCurrent - mLastReported > mThreshold * mTotal) {
        mLastReported = mCurrent;
        if (!mCallback(mUserData, GetPercent(), GetStatus()))
            mCanceled = true;
    }
}

void ZozProgress::Complete(const char* status)
{
    {
        ProgressGuard guard(*this);
        mCurrent = mTotal;
        mLastReported = mTotal;
        SetStatus(status);
    }
    if (mCallback)
        mCallback(mUserData, GetPercent(), GetStatus());
}

void ZozProgress::Reset()
{
    ProgressGuard guard(*this);
    mCurrent = 0.0f;
    mLastReported = 0.0f;
    SetStatus(nullptr);
    mCanceled = false;
}

float ZozProgress::GetProgress(ZozString* status)
{
    ProgressGuard guard(*this);
    if (status)
        *status = GetStatus();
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
    return mCallback(mUserData, GetPercent(), GetStatus());
}

void ZozProgress::SetStatus(const char* status)
{
    const size_t length = status ? std::strlen(status) : 0;
    if (length == 0 || length >= kRefusedStatusLength) {
        if (mStatus)
            mStatus.get()[0] = 0;
        return;
    }
    if (length >= mStatusRoom) {
        // A text longer than the room lies outside the block, which may go at once.
        mStatus.reset(static_cast<char*>(ZozMalloc(length + 1)));
        mStatusRoom = length + 1;
    }
    // The text may be the status itself, as a callback is handed it.
    std::memmove(mStatus.get(), status, length + 1);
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
