// Whole-curve and time-range editing: copies, bulk loading from raw key blocks, deletion, range replacement.

#include "zudavi/animation/kfcurve.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace zudavi {

namespace {

// Must equal the size of one key record, since key blocks are copied and cleared here as raw
// bytes.
constexpr size_t kRangeRecord = 24;
constexpr unsigned kRangeBlockBytes = 1024;

// One tick earlier or later, saturating at the infinities.
ZozTime RangeNudge(ZozTime time, int direction)
{
    // The comparison comes before the arithmetic, so an infinite bound stays infinite instead of
    // overflowing or turning into an ordinary time.
    int64_t t = time.Get();
    if (direction > 0)
        return ZozTime(t >= ZozTime::sInfinite ? t : t + 1);
    return ZozTime(t <= ZozTime::sMinusInfinite ? t : t - 1);
}

bool RangeIsUserMode(int flags)
{
    // Compares the whole masked field, so a key that has other bits of 0x700 set beside the user
    // bit does not count. ReplaceRange also has looser tests that accept the auto bit or the user
    // bit.
    return (flags & 0x700) == KFCURVE_TANGEANT_USER;
}

} // namespace

// Tells ReplaceRange how to alter values while copying. mKind decides which fields are read:
// eEulerXYZ uses the offsets and mirror flags, eQuaternion the two scales, ePlain none of them. A
// mirrored value becomes offset - value, so 30 with an offset of 180 becomes 150 and its slopes
// change sign.
struct KFCurve::ReplaceValues
{
    enum EKind { ePlain, eEulerXYZ, eQuaternion } mKind = ePlain;
    float mRangeOffset = 0.0f;
    float mAfterOffset = 0.0f;
    bool mMirrorRange = false;
    bool mMirrorAfter = false;
    float mStartScale = 1.0f;
    float mStopScale = 1.0f;
};

void KFCurve::EnsureStorage(int count)
{
    // Also on a locked curve: keeping its size would leave the keys about to be written without blocks.
    if (count > mKeyCapacity || (count > 0 && (count - 1) / sKeysPerBlock > mLastBlockIndex) ||
        (mSmallBlock && count > sSmallBlockRecords))
        InitBuffers(count, false);
}

// ---- copies

void KFCurve::CopyFrom(KFCurve& source, bool withKeys)
{
    // The old keys go even when withKeys is false, so such a call leaves an empty curve with the
    // source's value and settings. Copying a curve onto itself keeps its keys.
    KeyModifyBegin();
    bool other = &source != this;
    if (other)
        KeyClear();
    mValue = source.mValue;
    if (source.mKeyCount == 0 || !withKeys)
        CallbackAddEvent(KFCURVEEVENT_VALUE, -1);
    if (withKeys && other && source.mKeyCount > 0) {
        int count = source.mKeyCount;
        if (!IsLocked())
            InitBuffers(count, false);
        EnsureStorage(count);
        CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, 0);
        for (int b = 0; b * sKeysPerBlock < count; ++b) {
            // The last block is usually partial: with sKeysPerBlock + 5 keys, the first pass
            // copies a full block and the second copies 5 records.
            int records = count - b * sKeysPerBlock < sKeysPerBlock ? count - b * sKeysPerBlock : sKeysPerBlock;
            std::memcpy(static_cast<void*>(mBlocks[b]), source.mBlocks[b], size_t(records) * kRangeRecord);
        }
        mKeyCount = count;
        // The raw copy duplicated the attribute pointers, so both curves now share the attributes.
        // Each copied key has to add its own reference, or the counts would fall short once either
        // curve releases its keys.
        for (int i = 0; i < count; ++i)
            if (Key(i).mAttr)
                ++Key(i).mAttr->mRefCount;
        CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, 0);
        CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, count - 1);
    }
    std::memcpy(mColor, source.mColor, sizeof(mColor));
    mWasData = source.mWasData;
    mCandidateTime = source.mCandidateTime;
    mCandidateValue = source.mCandidateValue;
    mPreExtrapolation = source.mPreExtrapolation;
    mPreExtrapolationCount = source.mPreExtrapolationCount;
    mPostExtrapolation = source.mPostExtrapolation;
    mPostExtrapolationCount = source.mPostExtrapolationCount;
    CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
    KeyModifyEnd();
}

KFCurve* KFCurve::Copy(ZozTime start, ZozTime stop)
{
    KFCurve* curve = KFCurveCreate();
    if (start == ZozTime(ZozTime::sMinusInfinite) && stop == ZozTime(ZozTime::sInfinite)) {
        curve->CopyFrom(*this, true);
        return curve;
    }
    // Keys are copied only for the whole time line.
    curve->mValue = mValue;
    // A limited range yields a curve without keys, and colours and extrapolation settings are not
    // carried over here, unlike in CopyFrom.
    curve->mWasData = mWasData;
    curve->mCandidateTime = mCandidateTime;
    curve->mCandidateValue = mCandidateValue;
    curve->mUpdateId = mUpdateId;
    return curve;
}

// Loads keys whose attributes belong to someone else. The records are copied raw first, then each
// foreign attribute pointer is swapped for one from this curve's pool; the foreign attributes and
// their counts are not modified. Existing keys are cleared even when count is 0 or blocks is null,
// so such a call empties the curve.
void KFCurve::CopyExternalPriKeyAndAttr(void** blocks, int count)
{
    if (mKeyCount > 0)
        KeyClear();
    if (count <= 0 || !blocks)
        return;
    KeyModifyBegin();
    if (!IsLocked())
        InitBuffers(count, false);
    EnsureStorage(count);
    for (int b = 0; b * sKeysPerBlock < count; ++b) {
        int records = count - b * sKeysPerBlock < sKeysPerBlock ? count - b * sKeysPerBlock : sKeysPerBlock;
        std::memcpy(static_cast<void*>(mBlocks[b]), blocks[b], size_t(records) * kRangeRecord);
    }
    mKeyCount = count;
    // Without a global attribute pool there is no default to compare with, and each run of equal
    // attributes gets an entry of its own.
    KPriFCurveKeyAttr* fallback = smGlobalKeyAttrMemoryPool ? DefaultAttr() : nullptr;
    const KPriFCurveKeyAttr* previousForeign = nullptr;
    KPriFCurveKeyAttr* previousPooled = nullptr;
    for (int i = 0; i < count; ++i) {
        const KPriFCurveKeyAttr* foreign = Key(i).mAttr;
        if (!foreign)
            continue;
        KPriFCurveKeyAttr* pooled;
        // Compares with the last non-null attribute alone, which shares runs cheaply but does not
        // find earlier matches. For attributes A, A, B, A, none equal to the default, three pooled
        // entries are made.
        if (previousForeign && (foreign == previousForeign || foreign->IsEqual(*previousForeign))) {
            pooled = previousPooled;
        } else if (fallback && foreign->IsEqual(*fallback)) {
            pooled = fallback;
        } else {
            pooled = NewAttr();
            pooled->mFlags = foreign->mFlags;
            std::memcpy(pooled->mData, foreign->mData, sizeof(pooled->mData));
            // Starts at zero because the shared increment below counts the current key for new,
            // reused and default attributes alike.
            pooled->mRefCount = 0;
        }
        previousForeign = foreign;
        previousPooled = pooled;
        ++pooled->mRefCount;
        Key(i).mAttr = pooled;
    }
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, 0);
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, count - 1);
    KeyModifyEnd();
}

// ---- deletion

bool KFCurve::Delete(int first, int last)
{
    int n = mKeyCount;
    if (n == 0)
        return false;
    assert(first > last || (first >= 0 && last < n));
    if (first < 0)
        first = 0;
    if (last > n - 1)
        last = n - 1;
    CandidateClear();
    // Saved before anything is removed, because a curve that loses its last key takes the value of
    // its former first key.
    float firstValue = Key(0).mValue;
    KeyModifyBegin();
    if (first == last) {
        KeyRemove(first);
    } else if (first == 0 && last == n - 1) {
        KeyClear();
    } else if (first < last) {
        bool follows = last + 1 < n;
        KFCurveTangeantInfo info;
        // The left slope of the key after the gap is stored on the key before it, which is about
        // to go. It is read here and written back once that key has its new predecessor.
        if (follows)
            info = KeyGetLeftDerivativeInfo(last + 1);
        for (int i = first; i <= last; ++i) {
            ReleaseAttr(Key(i).mAttr);
            Key(i).mAttr = nullptr;
        }
        int span = last - first + 1;
        // With n = 10 and keys 3 to 5 deleted, span is 3: keys 6 to 9 move to 3 to 6, slots 7 to 9
        // are cleared and the count becomes 7.
        for (int i = first; i + span < n; ++i)
            Key(i) = Key(i + span);
        // The tail is zeroed without releasing attributes, since the shifted keys now hold those
        // references.
        for (int i = n - span; i < n; ++i)
            std::memset(static_cast<void*>(&Key(i)), 0, kRangeRecord);
        mKeyCount = n - span;
        // At least one key remains in this branch, so block 0 is kept. mKeyCapacity does not
        // shrink with the freed blocks, so capacity alone no longer proves that a block exists;
        // EnsureStorage therefore has to look at mLastBlockIndex too.
        int lastNeeded = (mKeyCount - 1) / sKeysPerBlock;
        for (int b = lastNeeded + 1; b <= mLastBlockIndex; ++b) {
            if (mBlocks[b])
                WatchFree(mBlocks[b], kRangeBlockBytes);
            mBlocks[b] = nullptr;
        }
        if (mLastBlockIndex > lastNeeded)
            mLastBlockIndex = lastNeeded;
        // The key that stood at last + 1 now has index first.
        if (follows)
            KeySetLeftDerivativeInfo(first, info, false);
        CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, first);
        CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, last);
    }
    if (mKeyCount == 0)
        SetValue(firstValue);
    KeyModifyEnd();
    return true;
}

bool KFCurve::Delete(ZozTime start, ZozTime stop, bool inclusive)
{
    if (mKeyCount == 0)
        return false;
    // KeyFind gives a fractional index, whole when a key lies exactly on the time. For 2.4 and 5.0
    // the keys 3 to 5 are deleted; with inclusive false, the key exactly on the stop bound stays
    // and just 3 and 4 go.
    double x1 = KeyFind(start);
    int hint = mKeyCount - 1;
    double x2 = KeyFind(stop, &hint);
    int first = int(std::ceil(x1));
    int last = int(std::floor(x2));
    if (!inclusive) {
        if (x1 == std::floor(x1))
            ++first;
        if (x2 == std::floor(x2))
            --last;
    }
    if (first > last) {
        // Nothing in the range: the same result and batch as a deletion that removes nothing.
        KeyModifyBegin();
        CandidateClear();
        KeyModifyEnd();
        return true;
    }
    return Delete(first, last);
}

// ---- range replacement

void KFCurve::Replace(KFCurve* source, ZozTime start, ZozTime stop, bool exactSpan, bool holdWhenEmpty, ZozTime offset)
{
    ReplaceRange(source, start, stop, exactSpan, holdWhenEmpty, offset, ReplaceValues());
}

void KFCurve::ReplaceForEulerXYZ(KFCurve* source, ZozTime start, ZozTime stop, float rangeOffset, float afterOffset,
                                 bool mirrorRange, bool mirrorAfter, bool exactSpan, bool holdWhenEmpty, ZozTime offset)
{
    // An offset of magnitude 1e-6 or less leaves its part of the curve as it is, even with the
    // mirror flag set. The offsets and the mirror can express the identity that Euler XYZ angles
    // (x, y, z) and (x + 180, 180 - y, z + 180) give the same rotation.
    ReplaceValues values;
    values.mKind = ReplaceValues::eEulerXYZ;
    values.mRangeOffset = rangeOffset;
    values.mAfterOffset = afterOffset;
    values.mMirrorRange = mirrorRange;
    values.mMirrorAfter = mirrorAfter;
    ReplaceRange(source, start, stop, exactSpan, holdWhenEmpty, offset, values);
}

void KFCurve::ReplaceForQuaternion(KFCurve* source, ZozTime start, ZozTime stop, float startScale, float stopScale,
                                   bool exactSpan, bool holdWhenEmpty, ZozTime offset)
{
    // The factor runs linearly over the span from startScale to stopScale. Using -1 for both
    // negates the copied component; a quaternion negated in all four components is still the same
    // rotation.
    ReplaceValues values;
    values.mKind = ReplaceValues::eQuaternion;
    values.mStartScale = startScale;
    values.mStopScale = stopScale;
    ReplaceRange(source, start, stop, exactSpan, holdWhenEmpty, offset, values);
}

// Alters no key value: the new values must already be in the keys. It brings the storage, the
// candidate and the reported events in line with a clear followed by adding the keys again. An
// empty curve is left alone and reports nothing.
void KFCurve::ReplaceKeyValuesInPlace(float formerFirstValue)
{
    const int count = mKeyCount;
    if (count <= 0)
        return;
    // The replacement clears the keys (dropping the storage) and adds them back one by one: the storage ends
    // fitted to the keys. Curves built key by key already are; others get their records moved.
    CandidateClear();
    KeyModifyBegin();
    // Rounds the count up to a multiple of sKeysPerTableStep, so one key more than a full step
    // takes two steps. The sum is done in 64 bits so that a large count cannot overflow.
    const int fittedCapacity = int((int64_t(count) + sKeysPerTableStep - 1) / sKeysPerTableStep * sKeysPerTableStep);
    const int fittedLastBlock = (count - 1) / sKeysPerBlock;
    if (mKeyCapacity != fittedCapacity || mLastBlockIndex != fittedLastBlock) {
        // FreeStorage drops the blocks, so the records, attribute pointers included, wait here
        // until the new blocks exist.
        std::vector<KPriFCurveKey> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            records[size_t(i)] = Key(i);
        FreeStorage();
        InitBuffers(count, false);
        for (int i = 0; i < count; ++i)
            Key(i) = records[size_t(i)];
    }
    CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, 0);
    CallbackAddEvent(KFCURVEEVENT_KEYREMOVE | KFCURVEEVENT_KEY, count);
    SetValue(formerFirstValue);
    CandidateClear();
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, 0);
    CallbackAddEvent(KFCURVEEVENT_KEYADD | KFCURVEEVENT_KEY, count - 1);
    KeyModifyEnd();
}

// Works in three stages: settle the span in source time, measure this curve at its borders, then
// delete the range and fill it from the source. The measurements must come before the deletion,
// because they describe the curve that is being cut. An empty source leaves a gap or, with
// holdWhenEmpty, a flat stretch at its value.
void KFCurve::ReplaceRange(KFCurve* source, ZozTime start, ZozTime stop, bool exactSpan, bool holdWhenEmpty,
                           ZozTime offset, const ReplaceValues& values)
{
    if (!source || source == this)
        return;
    int sourceCount = source->mKeyCount;
    if (mKeyCount == 0 && sourceCount == 0)
        return;
    KeyModifyBegin();
    // Remembered now because start and stop may be overwritten with source key times. An open
    // bound shrinks to the source's first or last key, so keys of this curve outside that span
    // survive.
    bool startOpen = start == ZozTime(ZozTime::sMinusInfinite);
    bool stopOpen = stop == ZozTime(ZozTime::sInfinite);
    bool quaternion = values.mKind == ReplaceValues::eQuaternion;
    int i0 = -1;
    if (sourceCount > 0) {
        if (startOpen)
            start = source->Key(0).mTime;
        if (stopOpen)
            stop = source->Key(sourceCount - 1).mTime;
        if (quaternion) {
            int hint = 0;
            // A start that would be i0 = -1 means no source key can be copied; the range is still
            // deleted.
            int a = int(std::ceil(source->KeyFind(RangeNudge(start, -1), &hint)));
            i0 = a >= 0 && a < sourceCount ? a : -1;
            hint = 0;
            // Here the stop rounds up to the next source key, whereas the other kinds round down.
            // With source keys at 2, 7 and 12 s and a range of 0 to 10 s without exactSpan, this
            // branch covers 2 to 12 s and the other 2 to 7 s.
            int b = int(std::ceil(source->KeyFind(stop, &hint)));
            if (b < 0 || b >= sourceCount)
                b = sourceCount - 1;
            if (!exactSpan) {
                if (i0 >= 0)
                    start = source->Key(i0).mTime;
                stop = source->Key(b).mTime;
            }
        } else {
            int a = int(std::ceil(source->KeyFind(start)));
            i0 = a >= 0 && a < sourceCount ? a : -1;
            if (!exactSpan) {
                if (i0 >= 0)
                    start = source->Key(i0).mTime;
                int b = int(std::floor(source->KeyFind(stop)));
                if (b > sourceCount - 1)
                    b = sourceCount - 1;
                if (b != -1)
                    stop = source->Key(b).mTime;
            }
        }
    }
    // From here on, start and stop are source times and dstStart and dstStop are times on this
    // curve. With an empty source the offset is not applied.
    ZozTime dstStart = sourceCount > 0 ? start + offset : start;
    ZozTime dstStop = sourceCount > 0 ? stop + offset : stop;

    // This curve before any change.
    int firstAfterStart = -1;
    float slopeStart = 0.0f, slopeStop = 0.0f, holdBefore = 0.0f, holdAfter = 0.0f;
    if (mKeyCount > 0) {
        // Keys before this index survive the deletion, so it normally becomes the index of the
        // first copied key. With keys at 0, 1, 2 and 3 s and a start of 1.5 s, it is 2.
        firstAfterStart = int(std::ceil(KeyFind(dstStart)));
        slopeStart = EvaluateLeftDerivative(dstStart);
        slopeStop = EvaluateRightDerivative(dstStop);
    }
    bool hold = sourceCount == 0 && holdWhenEmpty;
    if (hold) {
        // Taken before the deletion, so that the held keys carry the curve as it was outside the range.
        if (!startOpen)
            holdBefore = Evaluate(RangeNudge(dstStart, -1));
        if (!stopOpen)
            holdAfter = Evaluate(RangeNudge(dstStop, +1));
    }

    if (mKeyCount > 0)
        Delete(RangeNudge(dstStart, -1), RangeNudge(dstStop, +1), false);

    if (sourceCount > 0) {
        CandidateClear();
        int hint = 0;
        int firstCopied = -1, lastCopied = -1;
        float spanSeconds = float(SecondsBetween(start, stop));
        for (int j = i0; j >= 0 && j < sourceCount && source->Key(j).mTime <= stop; ++j) {
            ZozTime t = source->Key(j).mTime;
            int k = KeyAdd(t + offset, source, j, &hint);
            hint = k;
            if (firstCopied < 0)
                firstCopied = k;
            lastCopied = k;
            if (values.mKind == ReplaceValues::eEulerXYZ && std::fabs(values.mRangeOffset) > 1e-6f) {
                float v = Key(k).mValue;
                if (values.mMirrorRange) {
                    // Reflecting a value reverses the direction of the curve, so user slopes must
                    // be negated with it. Other modes keep their stored data.
                    Key(k).mValue = values.mRangeOffset - v;
                    if (RangeIsUserMode(Flags(k))) {
                        KeySetDataDouble(k, eRightSlope, -Attr(k)->mData[0]);
                        KeySetDataDouble(k, eNextLeftSlope, -Attr(k)->mData[1]);
                    }
                } else {
                    Key(k).mValue = v + values.mRangeOffset;
                }
                CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, k);
            } else if (quaternion) {
                // A span of zero length keeps the start scale and avoids a division by zero.
                // Otherwise, with scales 1 and -1, a key a quarter of the way in gets 0.75 * 1 +
                // 0.25 * -1 = 0.5.
                float factor = values.mStartScale;
                if (spanSeconds != 0.0f) {
                    float v = float(SecondsBetween(start, t)) / spanSeconds;
                    factor = (1.0f - v) * values.mStartScale + v * values.mStopScale;
                }
                Key(k).mValue *= factor;
                CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, k);
            }
        }
        // The left slope of the first copied key lives on the key before it, which the loop did
        // not touch, so it is negated here.
        if (values.mKind == ReplaceValues::eEulerXYZ && values.mMirrorRange && std::fabs(values.mRangeOffset) > 1e-6f &&
            firstCopied > 0 && RangeIsUserMode(Flags(firstCopied - 1)))
            KeySetDataDouble(firstCopied - 1, eNextLeftSlope, -Attr(firstCopied - 1)->mData[1]);
        // Gives the key at the start border the slope with which the old curve arrived there, so
        // the segment before the range keeps its arrival direction. The time test makes sure the
        // key lies within the range.
        if (!startOpen && firstAfterStart >= 0 && firstAfterStart < mKeyCount &&
            Key(firstAfterStart).mTime <= dstStop) {
            int a = firstAfterStart;
            if (Key(a).mTime < dstStart && a + 1 < mKeyCount)
                ++a;
            if (quaternion || (Flags(a) & (KFCURVE_TANGEANT_AUTO | KFCURVE_TANGEANT_USER)))
                KeySetLeftDerivative(a, slopeStart);
        }
        // The counterpart at the other end: the last copied key leaves with the old curve's slope
        // at the stop.
        if (!stopOpen && lastCopied >= 0 && (Flags(lastCopied) & (KFCURVE_TANGEANT_AUTO | KFCURVE_TANGEANT_USER)))
            KeySetRightDerivative(lastCopied, slopeStop);
        if (values.mKind == ReplaceValues::eEulerXYZ && lastCopied >= 0 && std::fabs(values.mAfterOffset) > 1e-6f) {
            // This slope belongs to the first key after the range, which is about to be mirrored,
            // although it is stored on the last copied key.
            if (values.mMirrorAfter && RangeIsUserMode(Flags(lastCopied)))
                KeySetDataDouble(lastCopied, eNextLeftSlope, -Attr(lastCopied)->mData[1]);
            for (int k = lastCopied + 1; k < mKeyCount; ++k) {
                float v = Key(k).mValue;
                if (values.mMirrorAfter) {
                    Key(k).mValue = values.mAfterOffset - v;
                    if (RangeIsUserMode(Flags(k))) {
                        KeySetDataDouble(k, eRightSlope, -Attr(k)->mData[0]);
                        KeySetDataDouble(k, eNextLeftSlope, -Attr(k)->mData[1]);
                    }
                } else {
                    Key(k).mValue = v + values.mAfterOffset;
                }
                CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, k);
            }
        }
    } else if (hold) {
        auto keyAt = [this](ZozTime t, float value) {
            // CandidateKey turns the pending candidate into a key, so time and value must be set
            // first.
            CandidateSet(t, value);
            CandidateKey(nullptr, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER, eContinuityContinuous, true,
                         ZozTime(ZozTime::sInfinite), 0.0);
        };
        // With a range of ticks 100 to 200, the old values are keyed at 99 and 201 and the
        // source's value at 100 and 200. The jumps thus take one tick each and the outside keeps
        // its values.
        if (!startOpen)
            keyAt(RangeNudge(dstStart, -1), holdBefore);
        if (!stopOpen)
            keyAt(RangeNudge(dstStop, +1), holdAfter);
        keyAt(dstStart, source->mValue);
        keyAt(dstStop, source->mValue);
        // Flat inside the range: no slope out of either end key, none into it.
        auto flatten = [this](ZozTime t) {
            double f = KeyFind(t);
            if (f < 0.0 || f != std::floor(f))
                return;
            int k = int(f);
            KeySetDataDouble(k, eRightSlope, 0.0f);
            // The incoming slope of key k is held by key k - 1; the first key has none to write.
            if (k > 0)
                KeySetDataDouble(k - 1, eNextLeftSlope, 0.0f);
        };
        if (!startOpen)
            flatten(dstStart);
        if (!stopOpen)
            flatten(dstStop);
    }
    KeyModifyEnd();
}

} // namespace zudavi
