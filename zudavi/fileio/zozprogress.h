#pragma once
// The progress record an importer or exporter owns and lends to its reader or writer. While no callback is
// installed every change and read takes the spin lock, so another thread may poll GetProgress during a
// threaded import or export; with a callback nothing locks and the callback runs on the working thread.

#include <cstddef>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozspinlock.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

// True goes on; false cancels the work.
typedef bool (*ZozProgressCallback)(void* userData, float percentage, const char* status);

class ZozProgress
{
public:
    ZozProgress() = default;
    ZozProgress(const ZozProgress&) = delete;
    ZozProgress& operator=(const ZozProgress&) = delete;

    // Null removes the callback. Install it before the work starts.
    void SetProgressCallback(ZozProgressCallback callback, void* userData);
    // Values that are not above 0 are stored as 0.
    void SetTotal(float total);
    // Percent of the total, clamped to [0, 100].
    void SetThreshold(float percent);
    void Update(float delta, const char* status = nullptr);
    // The callback, when there is one, runs once with the final percentage whatever the threshold.
    void Complete(const char* status = nullptr);
    // Current values, status text and the canceled flag; total and threshold stay.
    void Reset();
    float GetProgress(ZozString* status = nullptr);
    // Without locking.
    float GetPercent() const;
    bool ExecuteCallback();
    void Cancel() { mCanceled = true; }
    bool IsCanceled() const { return mCanceled; }
    // The lock, only while no callback is installed.
    void Acquire();
    void Release();

    float GetTotal() const { return mTotal; }
    float GetThreshold() const { return mThreshold; }

private:
    // A null status is the empty text.
    void SetStatus(const char* status);
    const char* GetStatus() const { return mStatus ? mStatus.get() : ""; }

    ZozSpinLock mLock;
    float mCurrent = 0.0f;
    float mLastReported = 0.0f;
    float mTotal = 100.0f;
    // A fraction of the total.
    float mThreshold = 0.01f;
    // The status text in a block that keeps its room from text to text: a read or write sets one per object, and
    // a block is taken only when a text outgrows the room. mStatusRoom counts the terminator.
    ZozOwnedBlock<char> mStatus;
    size_t mStatusRoom = 0;
    ZozProgressCallback mCallback = nullptr;
    void* mUserData = nullptr;
    bool mCanceled = false;
};

} // namespace zudavi
