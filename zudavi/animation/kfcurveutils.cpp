/*
 * Compares, queries, converts, resamples and merges keyed curves through the curve's own key and
 * evaluation calls. The decisions rest on the packed flags of a key: 0xE selects the interpolation
 * and 0xF00 the tangent mode, which matters only on a cubic key. Conversion, resampling into a
 * target and merging read their source curves while the target fills, so source and target must be
 * different objects. In-place resampling goes through a temporary curve for the same reason. The
 * two global queries share one worker that leaves a code in smErrorCode, read back by
 * GetLastErrorID.
 */
#include "zudavi/animation/kfcurveutils.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozstatus.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace zudavi {

namespace {

// Also true for user with break, since just the user bit is tested after the cubic check. Merge
// asks this to find keys whose stored slopes must change at a seam.
bool CurveUtilsIsCubicUser(const KFCurve& curve, int index)
{
    const int flags = curve.KeyGetFlags(index);
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC && (flags & KFCURVE_TANGEANT_USER);
}

constexpr int kUtilsInterpolationMask = 0xE;
// The 0x7000 bits lie outside this mask, so code that wants to keep them has to add them
// separately, as Resample does.
constexpr int kUtilsTangentMask = 0xF00;

// Lets a unique_ptr end a curve with Destroy() instead of delete, on each path out of the owning
// function.
struct UtilsCurveDestroyer
{
    void operator()(KFCurve* curve) const { curve->Destroy(); }
};
using UtilsOwnedCurve = std::unique_ptr<KFCurve, UtilsCurveDestroyer>;

// The tolerance is absolute and does not grow with the values. A NaN on either side makes the test
// false, so such a value is unequal even to itself.
bool UtilsNear(double a, double b)
{
    return std::fabs(a - b) <= kZozEpsilon;
}

// The flags of a new key of the interpolation and tangent mode: auto cubic keys are time-independent.
int UtilsNewFlags(unsigned interpolation, unsigned tangentMode)
{
    // Bits outside the two masks are dropped here, so callers may pass unfiltered values.
    int flags = int(interpolation & kUtilsInterpolationMask) | int(tangentMode & KFCURVE_TANGEANT_ALL);
    if ((tangentMode & KFCURVE_TANGEANT_AUTO) && (interpolation & KFCURVE_INTERPOLATION_CUBIC))
        flags |= KFCURVE_GENERIC_TIME_INDEPENDENT;
    return flags;
}

// Keys at x = from, from + period, ... while x < to (at least from) with the source's values.
void UtilsSampleSegment(KFCurve& source, KFCurve& target, ZozTime from, ZozTime to, ZozTime period, int flags)
{
    // One hint serves the whole segment, because x only moves forward from sample to sample.
    int hint = -1;
    ZozTime x = from;
    // The body runs before the test, so the start is sampled even when from equals to, which is
    // what ConvertCurve passes for the last key. With from 0, to 10 and period 4 the keys land on
    // 0, 4 and 8.
    do {
        KFCurveKey key(x, source.Evaluate(x, &hint), flags);
        target.KeyAdd(x, key);
        // A period that does not move on samples the segment's start only.
        if (period <= ZozTime(0) || x > ZozTime(ZozTime::sInfinite) - period)
            break;
        // The test above has shown that x + period stays within sInfinite, so this sum cannot
        // overflow.
        x = x + period;
    } while (x < to);
}

bool UtilsGlobalBits(unsigned& result, KFCurve& curve, ZozStatus* status, int mask)
{
    // Set before the key count is tested, so a caller that ignores a false return still reads 0.
    result = 0;
    const int n = curve.KeyGetCount();
    if (n == 0) {
        if (status)
            status->SetCode(ZozStatus::eFailure, "No keys");
        KFCurveUtils::smErrorCode = 0;
        return false;
    }
    // Starts the union with the first key; a second key of 0x8 after a first of 0x2 makes the
    // result 0xA.
    result = unsigned(curve.KeyGetFlags(0) & mask);
    for (int i = 1; i < n; ++i) {
        const unsigned bits = unsigned(curve.KeyGetFlags(i) & mask);
        result |= bits;
        if (result != bits)
            KFCurveUtils::smErrorCode = 1;
    }
    return true;
}

} // namespace

namespace KFCurveUtils {

int smErrorCode = 0;

bool CompareCurve(KFCurve* a, KFCurve* b)
{
    // Two null curves are equal; a null and a real curve are not.
    if (!a || !b)
        return a == b;
    // Equal key counts also make each index of the loop below valid in both curves.
    if (!UtilsNear(a->GetValue(), b->GetValue()) || a->KeyGetCount() != b->KeyGetCount())
        return false;
    for (int i = 0, n = a->KeyGetCount(); i < n; ++i) {
        const KFCurveKey ka = a->KeyGet(i);
        const KFCurveKey kb = b->KeyGet(i);
        // Times are compared as seconds in double, so keys a few time units apart can still count
        // as equal.
        if (!UtilsNear(ka.mTime.GetSecondDouble(), kb.mTime.GetSecondDouble()) || !UtilsNear(ka.mValue, kb.mValue))
            return false;
        const int interpolation = ka.mFlags & kUtilsInterpolationMask;
        if (interpolation != (kb.mFlags & kUtilsInterpolationMask))
            return false;
        // Tangent bits and slopes of constant or linear keys are ignored: two linear keys with
        // different leftover slopes are equal.
        if (interpolation != KFCURVE_INTERPOLATION_CUBIC)
            continue;
        const int tangent = ka.mFlags & kUtilsTangentMask;
        if (tangent != (kb.mFlags & kUtilsTangentMask))
            return false;
        const bool tcb = tangent & KFCURVE_TANGEANT_TCB;
        // TCB keys use three data values, so the bias is checked here and the first two together
        // with the user case below.
        if (tcb && !UtilsNear(ka.mData[eTCBBias], kb.mData[eTCBBias]))
            return false;
        // Auto tangents fall through without a data check; for them the same mode is enough.
        if ((tcb || (tangent & KFCURVE_TANGEANT_USER)) &&
            (!UtilsNear(ka.mData[0], kb.mData[0]) || !UtilsNear(ka.mData[1], kb.mData[1])))
            return false;
    }
    return true;
}

bool GetGlobalInterpolation(unsigned& result, KFCurve& curve, ZozStatus* status)
{
    return UtilsGlobalBits(result, curve, status, kUtilsInterpolationMask);
}

bool GetGlobalTangeant(unsigned& result, KFCurve& curve, ZozStatus* status)
{
    return UtilsGlobalBits(result, curve, status, kUtilsTangentMask);
}

// The caller must provide room for seven ints; they are cleared first, so earlier counts do not
// add up.
bool GetInterpolationAndTangeantCount(KFCurve& curve, int* counts)
{
    for (int c = 0; c < 7; ++c)
        counts[c] = 0;
    for (int i = 0, n = curve.KeyGetCount(); i < n; ++i) {
        const int flags = curve.KeyGetFlags(i);
        switch (flags & kUtilsInterpolationMask) {
        case KFCURVE_INTERPOLATION_CONSTANT:
            ++counts[0];
            break;
        case KFCURVE_INTERPOLATION_LINEAR:
            ++counts[1];
            break;
        case KFCURVE_INTERPOLATION_CUBIC:
            // The break bit is 0x800, so 0x100 becomes 0x900 for auto with break and 0x400 becomes
            // 0xC00 for user with break.
            switch (flags & kUtilsTangentMask) {
            case 0x100:
                ++counts[2];
                break;
            case 0x900:
                ++counts[3];
                break;
            case 0x400:
                ++counts[4];
                break;
            case 0xC00:
                ++counts[5];
                break;
            case 0x200:
                ++counts[6];
                break;
            // Other bit combinations are not counted, so the seven counters can add up to less
            // than the number of keys.
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

void ConvertCurveInterpolationRecursive(unsigned interpolation, unsigned tangentMode, KFCurveNode& node)
{
    for (int i = 0; i < node.GetCount(); ++i)
        ConvertCurveInterpolationRecursive(interpolation, tangentMode, *node.Get(i));
    // A node may have no curve or an empty one. Leaving before KeyModifyBegin keeps the begin and
    // end calls paired.
    KFCurve* curve = node.FCurveGet();
    if (!curve || curve->KeyGetCount() == 0)
        return;
    const int target = int(interpolation & kUtilsInterpolationMask);
    curve->KeyModifyBegin();
    for (int i = 0, n = curve->KeyGetCount(); i < n; ++i) {
        // Without an attribute there are no flags to convert, so the key is passed over.
        if (!curve->KeyGetAttr(i))
            continue;
        if ((curve->KeyGetFlags(i) & kUtilsInterpolationMask) != target) {
            // Becoming cubic resets the weights and velocities with their bits.
            curve->KeyGetAttrToEdit(i)->SetInterpolation(target);
            curve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, i);
        }
        // Read again, because SetInterpolation above may just have changed the flags, and the
        // cubic test below needs the new kind.
        const int flags = curve->KeyGetFlags(i);
        // Replaces the old tangent bits as a whole and keeps the others, including the
        // interpolation set above.
        int wanted = (flags & ~KFCURVE_TANGEANT_ALL) | int(tangentMode & KFCURVE_TANGEANT_ALL);
        if ((tangentMode & KFCURVE_TANGEANT_AUTO) && (flags & KFCURVE_INTERPOLATION_CUBIC))
            wanted |= KFCURVE_GENERIC_TIME_INDEPENDENT;
        // A key that already has the wanted flags gets no write and no event.
        if (wanted != flags) {
            curve->KeyGetAttrToEdit(i)->mFlags = wanted;
            curve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, i);
        }
    }
    curve->KeyModifyEnd();
}

// Each source key takes one of three ways: copied as it is, rebuilt with explicit slopes, or
// replaced by samples up to the next key. The loop reads the source throughout and writes to the
// target.
void ConvertCurve(KFCurve& source, KFCurve& target, unsigned interpolation, unsigned tangentMode, ZozTime period)
{
    if (&source == &target)
        return;
    target.CopyFrom(source, true);
    const int flags = UtilsNewFlags(interpolation, tangentMode);
    const int wantedInterpolation = int(interpolation & kUtilsInterpolationMask);
    const int wantedTangent = int(tangentMode & kUtilsTangentMask);
    const int n = source.KeyGetCount();
    target.KeyModifyBegin();
    for (int i = 0; i < n; ++i) {
        const ZozTime t = source.KeyGetTime(i);
        // The last key has no segment after it; next equal to t makes the sampler write a single
        // key there.
        const ZozTime next = i + 1 < n ? source.KeyGetTime(i + 1) : t;
        const int f = source.KeyGetFlags(i);
        if ((f & kUtilsInterpolationMask) != wantedInterpolation) {
            UtilsSampleSegment(source, target, t, next, period, flags);
            continue;
        }
        // Tangent modes mean nothing on constant or linear keys, so a matching interpolation is
        // enough for them. The key is added from the source by index.
        if (wantedInterpolation != KFCURVE_INTERPOLATION_CUBIC || (f & kUtilsTangentMask) == wantedTangent) {
            target.KeyAdd(t, &source, i);
            continue;
        }
        const int from = f & kUtilsTangentMask;
        // User modes take explicit slopes, so the slopes of an auto key can be written into them.
        // User with break (0xC00) also accepts a plain user key. Other changes, such as user to
        // auto or 0xC00 to 0x400, are sampled.
        const bool keepsShape = (wantedTangent == 0xC00 && (from == 0x100 || from == 0x400 || from == 0x900)) ||
                                (wantedTangent == 0x400 && (from == 0x100 || from == 0x900));
        if (!keepsShape) {
            UtilsSampleSegment(source, target, t, next, period, flags);
            continue;
        }
        // A key stores the slopes at both ends of the segment it starts: its own right slope and
        // the left slope of the next key. The last key starts no segment and gets zeros.
        const float right = i + 1 < n ? source.KeyGetRightDerivative(i) : 0.0f;
        const float nextLeft = i + 1 < n ? source.KeyGetLeftDerivative(i + 1) : 0.0f;
        KFCurveKey key(t, source.KeyGetValue(i), flags, right, nextLeft);
        target.KeyAdd(t, key);
    }
    target.KeyModifyEnd();
}

void Resample(KFCurve& source, KFCurve& target, ZozTime& start, ZozTime& stop, ZozTime& period, unsigned interpolation,
              unsigned tangentMode, bool keyStop)
{
    // These returns leave the target as it was; the keys are cleared only after the size check
    // below.
    if (start >= stop || period <= ZozTime(0) || &source == &target)
        return;
    const ZozTime span = stop - start;
    // With start 0, stop 10 and period 4, n is 2 and r is 2: samples at 0, 4 and 8, and one more
    // at 10 with keyStop, four keys in all.
    const int64_t n = span.Get() / period.Get();
    const int64_t r = span.Get() % period.Get();
    // A grid finer than a key buffer can count leaves the target as it is.
    if (n > int64_t(INT32_MAX) - 2)
        return;
    const int flags = UtilsNewFlags(interpolation, tangentMode);
    target.KeyClear();
    // KeySet below writes by index, so the buffer needs its final size first. The limit on n keeps
    // n + 2 within an int.
    target.ResizeKeyBuffer(int(n + 1 + (r > 0 && keyStop ? 1 : 0)), false);
    target.KeyModifyBegin();
    int hint = -1;
    int index = 0;
    for (int64_t i = 0; i <= n; ++i) {
        // The product never exceeds the span, so it cannot overflow.
        const ZozTime x = start + ZozTime(i * period.Get());
        KFCurveKey key(x, source.Evaluate(x, &hint), flags);
        target.KeySet(index++, key);
    }
    // With no remainder the last grid sample already sits on stop, and another key would duplicate
    // its time.
    if (r > 0 && keyStop) {
        KFCurveKey key(stop, source.Evaluate(stop, &hint), flags);
        target.KeySet(index, key);
    }
    target.KeyModifyEnd();
}

// Follows the same grid as the form above, but takes the flags of each sample from the source key
// that governs that time.
void Resample(KFCurve& source, KFCurve& target, ZozTime& start, ZozTime& stop, ZozTime& period, bool keyStop)
{
    if (start >= stop || period <= ZozTime(0) || &source == &target)
        return;
    const ZozTime span = stop - start;
    const int64_t n = span.Get() / period.Get();
    const int64_t r = span.Get() % period.Get();
    if (n > int64_t(INT32_MAX) - 2)
        return;
    const int count = source.KeyGetCount();
    target.KeyClear();
    target.ResizeKeyBuffer(int(n + 1 + (r > 0 && keyStop ? 1 : 0)), false);
    target.KeyModifyBegin();
    int hint = -1;
    int findHint = -1;
    int index = 0;
    auto sample = [&](ZozTime x) {
        const float value = source.Evaluate(x, &hint);
        // Auto cubic is the fallback for samples outside the source's key range and for a source
        // without keys.
        int flags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT;
        bool user = false;
        if (count > 0 && x >= source.KeyGetTime(0) && x <= source.KeyGetTime(count - 1)) {
            // KeyFind gives a fractional position, and its floor is the key at or before x. The
            // clamp keeps the index within the keys.
            const int at = std::clamp(int(std::floor(source.KeyFind(x, &findHint))), 0, count - 1);
            const int f = source.KeyGetFlags(at);
            if ((f & kUtilsInterpolationMask) == KFCURVE_INTERPOLATION_CUBIC) {
                int tangent = f & kUtilsTangentMask;
                if (tangent & KFCURVE_TANGEANT_USER) {
                    user = true;
                    flags = KFCURVE_INTERPOLATION_CUBIC | (f & KFCURVE_TANGEANT_ALL);
                } else {
                    // The three TCB values are not carried to the samples, so the mode changes to
                    // auto: 0x200 becomes 0x100.
                    if (tangent & KFCURVE_TANGEANT_TCB)
                        tangent = (tangent & ~KFCURVE_TANGEANT_TCB) | KFCURVE_TANGEANT_AUTO;
                    flags = KFCURVE_INTERPOLATION_CUBIC | tangent | (f & 0x7000);
                    if (tangent & KFCURVE_TANGEANT_AUTO)
                        flags |= KFCURVE_GENERIC_TIME_INDEPENDENT;
                }
            } else {
                flags = (f & kUtilsInterpolationMask) | (f & KFCURVE_TANGEANT_ALL);
            }
        }
        KFCurveKey key(x, value, flags);
        const int i = index++;
        target.KeySet(i, key);
        // User tangents need explicit slopes, measured on the source at x. The key must already be
        // in place at i, so this follows KeySet.
        if (user) {
            target.KeySetRightDerivative(i, source.EvaluateRightDerivative(x));
            target.KeySetLeftDerivative(i, source.EvaluateLeftDerivative(x));
        }
    };
    for (int64_t i = 0; i <= n; ++i)
        sample(start + ZozTime(i * period.Get()));
    if (r > 0 && keyStop)
        sample(stop);
    target.KeyModifyEnd();
}

void Resample(KFCurve& curve, ZozTime period, ZozTime start, ZozTime stop, bool snap)
{
    if (period <= ZozTime(0) || start >= stop)
        return;
    const int n = curve.KeyGetCount();
    // Infinite ends stand for the key range. Without keys an infinite stop becomes start, and the
    // range check below ends the call.
    if (start == ZozTime(ZozTime::sMinusInfinite))
        start = n > 0 ? curve.KeyGetTime(0) : ZozTime(0);
    if (stop == ZozTime(ZozTime::sInfinite))
        stop = n > 0 ? curve.KeyGetTime(n - 1) : start;
    ZozTime first = start;
    // Moves the first sample up to the next multiple of the period: start 10 and period 4 give r
    // 2, then 8 + 4 = 12.
    const int64_t r = start.Get() % period.Get();
    if (snap && r != 0 && start.Get() - r >= 1)
        first = ZozTime(start.Get() - r) + period;
    // Snapping can push the first sample to or past stop, which leaves nothing to resample.
    if (!(first < stop))
        return;
    // Samples collect in a separate curve, so each Evaluate still sees the original keys; the
    // curve changes only in Replace.
    UtilsOwnedCurve temp(KFCurveCreate());
    int hint = -1;
    for (ZozTime x = first; x <= stop; x = x + period) {
        temp->KeyAppendFast(x, curve.Evaluate(x, &hint));
        // Ends the loop before its step would pass the largest time.
        if (x > ZozTime(ZozTime::sInfinite) - period)
            break;
    }
    curve.Replace(temp.get(), start, stop, true, true, ZozTime(0));
}

void Merge(KFCurve& base, KFCurve& overlay, KFCurve& result)
{
    // The result is cleared before base and overlay have been read out, so sharing an object would
    // lose keys.
    assert(&result != &base && &result != &overlay);
    const int baseCount = base.KeyGetCount();
    const int overlayCount = overlay.KeyGetCount();
    // With both curves empty the result is left untouched.
    if (baseCount == 0) {
        if (overlayCount > 0)
            result.CopyFrom(overlay, true);
        return;
    }
    if (overlayCount == 0) {
        result.CopyFrom(base, true);
        return;
    }
    const ZozTime first = overlay.KeyGetTime(0);
    const ZozTime last = overlay.KeyGetTime(overlayCount - 1);
    if (first <= base.KeyGetTime(0) && last >= base.KeyGetTime(baseCount - 1)) {
        result.CopyFrom(overlay, true);
        return;
    }

    // Base keys 0 to s - 1 stay before the overlay and keys from e + 1 after it. With base keys at
    // 0, 10, 20, 30 and overlay keys at 10 and 20, s is 1 and e is 2, so the base keys at 10 and
    // 20 give way.
    const int s = int(std::ceil(base.KeyFind(first)));
    const int e = int(std::floor(base.KeyFind(last)));
    result.KeyClear();
    // The sum of s, overlayCount and baseCount - e - 1; in the example above 1 + 2 + 1 = 4 keys.
    result.ResizeKeyBuffer(baseCount + overlayCount + s - e - 1, false);
    result.KeyModifyBegin();
    int to = 0;
    for (int i = 0; i < s; ++i)
        result.KeySet(to++, &base, i);
    for (int i = 0; i < overlayCount; ++i)
        result.KeySet(to++, &overlay, i);
    for (int i = e + 1; i < baseCount; ++i)
        result.KeySet(to++, &base, i);

    // This key's segment used to end at a base key and now ends at the overlay's first key, so its
    // stored end slope is replaced by base's slope at that time.
    if (s > 0 && s < baseCount && CurveUtilsIsCubicUser(base, s - 1)) {
        if (KPriFCurveKeyAttr* attr = result.KeyGetAttrToEdit(s - 1)) {
            attr->mData[eNextLeftSlope] = base.EvaluateRightDerivative(first);
            result.CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, s - 1);
        }
    }
    // Index of the overlay's last key in the result.
    const int seam = s + overlayCount - 1;
    // The segment after the overlay was driven by base key e, which is gone from that place. The
    // overlay's last key takes over as a cubic user key with e's end slope.
    if (e >= 0 && e < baseCount - 1 && CurveUtilsIsCubicUser(base, e)) {
        const float nextLeft = base.KeyGet(e).mData[eNextLeftSlope];
        if (KPriFCurveKeyAttr* attr = result.KeyGetAttrToEdit(seam)) {
            attr->SetInterpolation(KFCURVE_INTERPOLATION_CUBIC);
            attr->mFlags = (attr->mFlags & ~KFCURVE_TANGEANT_ALL) | KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK;
            attr->mData[eRightSlope] = base.EvaluateLeftDerivative(last);
            attr->mData[eNextLeftSlope] = nextLeft;
            result.CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, seam);
        }
    }
    result.KeyModifyEnd();
}

ZozTime FindTimeOffsetBefore(const KFCurve& curve, ZozTime& time)
{
    if (curve.KeyGetCount() == 0)
        return ZozTime(0);
    const ZozTime first = curve.KeyGetTime(0);
    // Added to time, the result lands on the first key: first 10 and time 4 give 6.
    return time < first ? first - time : ZozTime(0);
}

ZozTime FindTimeOffsetAfter(const KFCurve& curve, ZozTime& time)
{
    const int n = curve.KeyGetCount();
    if (n == 0)
        return ZozTime(0);
    const ZozTime last = curve.KeyGetTime(n - 1);
    // Last 30 and time 35 give -5; a time exactly on the last key gives 0.
    return time > last ? last - time : ZozTime(0);
}

int GetLastErrorID()
{
    return smErrorCode;
}

} // namespace KFCurveUtils

} // namespace zudavi
