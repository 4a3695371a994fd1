// Whole-curve queries: key spacing, the sampled-data guesses, segment extrema, value ranges, the plain-auto test
// and the storage check.

#include "zudavi/animation/kfcurve.h"

#include <climits>
#include <cmath>
#include <utility>

namespace zudavi {

namespace {

// Exact match under the interpolation mask, so a flag word carrying further interpolation bits
// does not count as cubic.
bool AnalysisIsCubic(int flags)
{
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC;
}

} // namespace

// Walks neighbouring keys and returns the mean, smallest and largest interval. Keys at ticks 0, 10
// and 40 give minimum 10, maximum 30 and average 20. The mean uses integer division, so any
// fraction of a tick is dropped.
void KFCurve::KeyGetPeriods(ZozTime& average, ZozTime& minimum, ZozTime& maximum) const
{
    // These starting values are also the answer for fewer than two keys, where no interval exists:
    // infinite minimum, zero maximum, infinite average.
    minimum = ZozTime(ZozTime::sInfinite);
    maximum = ZozTime(0);
    if (mKeyCount < 2) {
        average = ZozTime(ZozTime::sInfinite);
        return;
    }
    // The difference of two 64-bit times can need 65 bits, so differences and their sum are kept
    // in 128 bits and clipped only on conversion back to ZozTime.
    __int128 sum = 0;
    for (int i = 1; i < mKeyCount; ++i) {
        __int128 d = __int128(Key(i).mTime.Get()) - __int128(Key(i - 1).mTime.Get());
        // An interval beyond the tick range (extreme times) is reported at the range's end.
        int64_t clipped = d > INT64_MAX ? INT64_MAX : d < INT64_MIN ? INT64_MIN : int64_t(d);
        if (ZozTime(clipped) < minimum)
            minimum = ZozTime(clipped);
        if (ZozTime(clipped) > maximum)
            maximum = ZozTime(clipped);
        sum += d;
    }
    __int128 mean = sum / (mKeyCount - 1);
    average = ZozTime(mean > INT64_MAX ? INT64_MAX : mean < INT64_MIN ? INT64_MIN : int64_t(mean));
}

// One matching key is enough. Key 0 is skipped, and a curve with fewer than two keys gives false.
bool KFCurve::NormalsSeemsToComeFromAPlot() const
{
    if (mKeyCount < 2)
        return false;
    for (int i = 1; i < mKeyCount; ++i) {
        const KPriFCurveKeyAttr* attr = Attr(i);
        // The masked flags must equal 0x108 exactly: 0x2108 passes because 0x2000 lies outside the
        // mask, while 0x908 fails.
        if (attr && (attr->mFlags & 0xF0E) == 0x108 && attr->mData[0] == 0.0f && attr->mData[1] == 0.0f)
            return true;
    }
    return false;
}

// Returns 0 when neighbouring keys differ in interpolation or a later cubic key is not plain auto,
// 1 when spacing is uneven or there are fewer than two keys, and 2 when spacing is even. Both
// pointers may be null; they can be filled even when the result is 0, and an empty curve leaves
// them untouched.
int KFCurve::GuessWasData(ZozTime* start, ZozTime* period) const
{
    int n = mKeyCount;
    if (n == 0)
        return 1;
    int result = n >= 2 ? 2 : 1;
    __int128 first = 0;
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            if (start)
                *start = Key(0).mTime;
            continue;
        }
        __int128 d = __int128(Key(i).mTime.Get()) - __int128(Key(i - 1).mTime.Get());
        if (i == 1) {
            // The first interval is the reference, with one tick of slack either way: times 0, 10,
            // 21, 31 still give 2, but 0, 10, 22 give 1.
            first = d;
            if (period)
                *period = Key(1).mTime - Key(0).mTime;
        } else if (d < first - 1 || d > first + 1) {
            // The scan continues, because a later key can still turn the answer into 0.
            result = 1;
        }
        int flags = Flags(i);
        int before = Flags(i - 1);
        if ((flags & KFCURVE_INTERPOLATION_ALL) != (before & KFCURVE_INTERPOLATION_ALL))
            return 0;
        if (AnalysisIsCubic(flags) && (flags & 0x700) != KFCURVE_TANGEANT_AUTO)
            return 0;
    }
    return result;
}

// Treats the segment as a cubic Bezier in value, with handles a third of the span along each end
// slope, and solves where its derivative a*u*u + b*u + c is zero. End values 0 with slopes 3 and 3
// over one second give a=18, b=-18, c=3 and peaks near u=0.21 and 0.79. The return value says how
// many outputs are valid; the others may hold a time outside the segment.
int KFCurve::FindPeakTimes(int key, ZozTime& first, ZozTime& second)
{
    if (key < 0 || key + 1 >= mKeyCount)
        return 0;
    ZozTime t0 = Key(key).mTime;
    ZozTime t1 = Key(key + 1).mTime;
    float span = float(SecondsBetween(t0, t1));
    float v0 = Key(key).mValue;
    float v3 = Key(key + 1).mValue;
    float right = KeyGetRightDerivative(key);
    float left = KeyGetLeftDerivative(key + 1);
    float p0 = v0;
    float p1 = float(double(v0) + double(right * span) / 3.0);
    float p2 = float(double(v3) - double(left * span) / 3.0);
    float p3 = v3;
    float a = 3 * p3 - 9 * p2 + 9 * p1 - 3 * p0;
    float b = 6 * p0 - 12 * p1 + 6 * p2;
    float c = 3 * (p1 - p0);
    // A parameter becomes a time only when it is finite; the time is inside when strictly between the keys.
    auto toTime = [&](double u, ZozTime& time) {
        if (!std::isfinite(u))
            return false;
        ZozTime delta;
        delta.SetSecondDouble(u * span);
        time = t0 + delta;
        // The time is tested as well as u, because conversion to ticks can round an inner u onto a
        // key.
        return u > 0.0 && u < 1.0 && time > t0 && time < t1;
    };
    double u1, u2;
    int roots;
    if (a == 0.0f) {
        // Symmetric handles: the derivative is linear.
        if (b == 0.0f)
            return 0;
        // With end values 0 and slopes 3 and -3 over one second, b is -6 and c is 3, so the peak
        // is at u=0.5.
        u1 = u2 = -double(c) / double(b);
        roots = 1;
    } else {
        float d = b * b - 4 * a * c;
        if (d < 0.0f)
            return 0;
        if (d == 0.0f) {
            u1 = u2 = -double(b) / (2.0 * double(a));
            roots = 1;
        } else {
            float root = std::sqrt(d);
            u1 = (-double(b) - double(root)) / (2.0 * double(a));
            u2 = (-double(b) + double(root)) / (2.0 * double(a));
            // A negative a reverses the two roots; swapping keeps the earlier peak first.
            if (u1 > u2)
                std::swap(u1, u2);
            roots = 2;
        }
    }
    bool firstInside = toTime(u1, first);
    if (roots == 1)
        return firstInside ? 1 : 0;
    bool secondInside = toTime(u2, second);
    if (firstInside)
        return secondInside ? 2 : 1;
    if (secondInside) {
        // Valid results fill from the front, so a lone second root moves into first.
        first = second;
        return 1;
    }
    return 0;
}

int KFCurve::FindPeaks(int key, ZozTime& first, ZozTime& second)
{
    return FindPeakTimes(key, first, second);
}

int KFCurve::FindPeaks(int key, float& firstValue, float& secondValue)
{
    ZozTime first, second;
    return FindPeaks(key, first, firstValue, second, secondValue);
}

// Values are evaluated only for peaks that were found, so the remaining value arguments keep what
// the caller put there.
int KFCurve::FindPeaks(int key, ZozTime& first, float& firstValue, ZozTime& second, float& secondValue)
{
    int count = FindPeakTimes(key, first, second);
    if (count >= 1)
        firstValue = Evaluate(first);
    if (count == 2)
        secondValue = Evaluate(second);
    return count;
}

// Appends to indices without clearing it. Both the index range and the value range are inclusive,
// and an empty curve clamps last to -1, so the loop does not run.
void KFCurve::ExtractKeysIndex(ZozArray<int>& indices, int first, int last, double minimum, double maximum) const
{
    if (first < 0)
        first = 0;
    if (last > mKeyCount - 1)
        last = mKeyCount - 1;
    for (int i = first; i <= last; ++i) {
        double value = Key(i).mValue;
        if (minimum <= value && value <= maximum)
            indices.Add(i);
    }
}

bool KFCurve::IsKeyInterpolationPureCubicAuto(int key)
{
    int flags = Flags(key);
    if ((flags & 0x108) != 0x108 || KeyGetLeftAuto(key) != 0.0f)
        return false;
    // Plain auto keys store the right auto value in slot 0; for other modes it is worked out below
    // from the right derivative.
    if ((flags & 0x700) == KFCURVE_TANGEANT_AUTO)
        return Attr(key)->mData[0] == 0.0f;
    // The last key has no segment to its right, so the left test above decides.
    if (key == mKeyCount - 1)
        return true;
    double value = 0.0, bezier = KeyGetRightDerivative(key);
    KFCURVE_ComputeRightAutoFromBezierForKey(value, bezier, this, key);
    return float(value) == 0.0f;
}

bool KFCurve::CheckCurve() const
{
    // Without a block table the curve must be entirely empty.
    if (!mBlocks)
        return mLastBlockIndex == -1 && mKeyCount == 0;
    if (mLastBlockIndex == -1)
        return false;
    if (mKeyCapacity >= sKeysPerBlock) {
        int lastKeyBlock = mKeyCount > 0 ? (mKeyCount - 1) / sKeysPerBlock : -1;
        // The curve's own table holds two slots of its step; the others are empty.
        const int present = TableIsInline() ? 2 : mKeyCapacity / sKeysPerBlock;
        for (int b = 0; b < mKeyCapacity / sKeysPerBlock; ++b) {
            // A block must exist if it holds a key or lies at or below mLastBlockIndex. A missing
            // needed block and a surplus one both fail, and the test against present keeps the
            // read inside the inline table.
            bool needed = b <= lastKeyBlock || b <= mLastBlockIndex;
            if (needed != (b < present && mBlocks[b] != nullptr))
                return false;
        }
    }
    for (int i = 0; i < mKeyCount; ++i)
        if (!Key(i).mAttr)
            return false;
    return true;
}

} // namespace zudavi
