// Curve evaluation: extrapolation outside the keys, constant, linear and cubic segments (plain or weighted), and
// the curve's derivatives.
//
// Time arithmetic on periods runs in 128 bits, so repetition counts up to 2^32 and times at either end of the
// tick range never overflow; a curve whose period is not positive extrapolates as constant.

#include "zudavi/animation/kfcurve.h"

#include <cmath>
#include <cstdint>

namespace zudavi {

namespace {

// Turns a time into a curve value or slope. Evaluate answers times between the keys directly when
// the segment is a plain cubic; other times go through KeyFindAll, which folds repeated and
// mirrored times back onto the keys, and EvaluateIndex, which reads the whole part of an index as
// the key and the fraction as the place in its segment. Kept slopes and the offset of relative
// repetition are added outside that mapping. Weighted segments first solve for the curve parameter
// that matches the time. Searches without a caller's hint use mLastKeyIndex, which calls on one
// curve therefore share.
typedef __int128 Wide;

constexpr int kSolveSteps = 15;
constexpr double kSolveTolerance = 1e-6;

// One de Casteljau step: the interpolation in double from float operands, rounded to float.
float Lerp(float a, float b, double u)
{
    return float(double(a) + (double(b) - double(a)) * u);
}

// Three rounds of interpolation shrink four points to one. For 0, 0, 10, 10 at u = 0.5 the rounds
// give 0, 5, 10, then 2.5, 7.5, then 5.
float Bezier(float p0, float p1, float p2, float p3, double u)
{
    float a = Lerp(p0, p1, u);
    float b = Lerp(p1, p2, u);
    float c = Lerp(p2, p3, u);
    return Lerp(Lerp(a, b, u), Lerp(b, c, u), u);
}

// The time warp of a weighted segment minus the target, as a function of the forward parameter.
float Warp(float sigma, float u, float wR, float wL)
{
    return Bezier(0.0f, wR, 1.0f - wL, 1.0f, sigma) - u;
}

double Seconds(Wide ticks)
{
    return double(ticks) / double(ZozTime::sTicksPerSecond);
}

// Limits a wide tick count to the 64-bit range, where a plain conversion would wrap to an
// unrelated time.
int64_t Saturate(Wide ticks)
{
    if (ticks > Wide(INT64_MAX))
        return INT64_MAX;
    if (ticks < Wide(INT64_MIN))
        return INT64_MIN;
    return int64_t(ticks);
}

} // namespace

// The same warp with its control points in reverse order, so s here corresponds to 1 - s in Warp:
// at s = 0 it returns 1 - u.
float CubicWarp(float s, float u, float rightWeight, float leftWeight)
{
    return Bezier(1.0f, 1.0f - leftWeight, rightWeight, 0.0f, s) - u;
}

// Starting from 1 keeps the secant's first pair, and so its tie at u = 0.5, as the forward solve had it.
float KFCurveSolveWeightedWarp(float u, float rightWeight, float leftWeight)
{
    return rtsec(&Warp, 1.0f, 0.0f, u, rightWeight, leftWeight);
}

// Secant search for a zero of f, keeping the two latest points. The values at x1 and x2 must
// differ, since the first step divides by their difference; for Warp they are 1 - u and -u, always
// 1 apart.
float rtsec(float (*f)(float, float, float, float), float x1, float x2, float a, float b, float c)
{
    float fl = f(x1, a, b, c);
    float fh = f(x2, a, b, c);
    float current, other, fCurrent, fOther;
    // The search starts from the guess nearer to zero, and a tie goes to x2. With u = 0.25 and
    // even weights the values are 0.75 at 1 and -0.25 at 0, so it starts at 0 and the first step
    // lands on 0.25.
    if (std::fabs(fl) < std::fabs(fh)) {
        current = x1, other = x2, fCurrent = fl, fOther = fh;
    } else {
        current = x2, other = x1, fCurrent = fh, fOther = fl;
    }
    for (int i = 0; i < kSolveSteps; ++i) {
        float step = (other - current) * fCurrent / (fCurrent - fOther);
        other = current;
        fOther = fCurrent;
        current += step;
        if (std::fabs(double(step)) < kSolveTolerance)
            break;
        float value = f(current, a, b, c);
        // An unchanged value would make the next step divide by zero, so it ends the search just
        // as an exact hit does.
        if (value == 0.0f || value == fCurrent)
            break;
        fCurrent = value;
    }
    return current;
}

// The right derivative of key #b and the left one of key #b+1, for a cubic key #b. The common tangents (auto keys
// without clamping, user and break keys) are read here with the same formulas as the key accessors; any other
// case asks them.
inline float KFCurve::ChordOf(const KPriFCurveKey& from, const KPriFCurveKey& to)
{
    float dv = to.mValue - from.mValue;
    int64_t ticks;
    // Two times at opposite ends of the tick range can differ by more than 64 bits hold; only then
    // is the slower wide division used.
    if (__builtin_sub_overflow(to.mTime.Get(), from.mTime.Get(), &ticks))
        return float(double(dv) / WideSecondsBetween(from.mTime, to.mTime));
    return float(double(dv) * double(ZozTime::sTicksPerSecond) / double(ticks));
}

inline void KFCurve::SegmentSlopes(int b, float& right, float& left)
{
    const KPriFCurveKey* keys[4];
    SegmentSlopes(b, right, left, keys);
}

// Key #b must be a cubic key with attributes and must not be the last key, because its attributes
// and the key after it are read without a test. The attributes of the following key may be null
// and then count as flags of 0.
inline void KFCurve::SegmentSlopes(int b, float& right, float& left, const KPriFCurveKey* keys[4])
{
    // The four keys around the segment, found from key #b's place in its block.
    int n = mKeyCount;
    int c = b + 1;
    int block = b / sKeysPerBlock;
    int slot = b - block * sKeysPerBlock;
    const KPriFCurveKey* keyB = mBlocks[block] + slot;
    // Keys lie in blocks, so the neighbour of a key in the last slot is the first key of the next
    // block, not the next address.
    const KPriFCurveKey* keyC = slot + 1 < sKeysPerBlock ? keyB + 1 : mBlocks[block + 1];
    // At the ends of the curve the missing neighbour is replaced by the segment's own key, so the
    // chords below shrink to the slope of the segment itself.
    const KPriFCurveKey* keyA = b == 0 ? keyB : (slot > 0 ? keyB - 1 : mBlocks[block - 1] + sKeysPerBlock - 1);
    const KPriFCurveKey* keyD = keyC;
    if (c < n - 1) {
        int slotC = slot + 1 < sKeysPerBlock ? slot + 1 : 0;
        int blockC = slotC ? block : block + 1;
        keyD = slotC + 1 < sKeysPerBlock ? keyC + 1 : mBlocks[blockC + 1];
    }
    keys[0] = keyA;
    keys[1] = keyB;
    keys[2] = keyC;
    keys[3] = keyD;
    const KPriFCurveKeyAttr* attrB = keyB->mAttr;
    const KPriFCurveKeyAttr* attrC = keyC->mAttr;
    int flagsB = attrB->mFlags;
    int flagsC = attrC ? attrC->mFlags : 0;
    const int autoMask = 0x700 | KFCURVE_GENERIC_CLAMP | KFCURVE_GENERIC_CLAMP_PROGRESSIVE;
    const int autoTimeIndependent = KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT;
    // The slope of such an auto key is the chord between its two neighbours, whatever its own
    // value. With 0 at 0 s before it and 6 at 2 s after it, the slope is 3.
    if ((flagsB & autoMask) == autoTimeIndependent && std::fabs(attrB->mData[0]) < 0.01f)
        right = ChordOf(*keyA, *keyC);
    else if ((flagsB & 0x700) == KFCURVE_TANGEANT_USER)
        right = attrB->mData[0];
    else
        right = KeyGetRightDerivative(b);

    // The slope arriving at the next key is stored in this key's mData[1], but its meaning depends
    // on both keys. After a TCB key, or before a key that is not cubic, the accessor decides.
    bool previousTCB = (flagsB & 0x700) == KFCURVE_TANGEANT_TCB;
    bool cubicC = (flagsC & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC;
    if (cubicC && !previousTCB && (flagsC & autoMask) == autoTimeIndependent && std::fabs(attrB->mData[1]) < 0.01f)
        left = ChordOf(*keyB, *keyD);
    else if (cubicC && !previousTCB && (flagsC & 0x700) == KFCURVE_TANGEANT_USER)
        left = attrB->mData[1];
    else
        left = KeyGetLeftDerivative(c);
}

float KFCurve::Evaluate(ZozTime time, int* hint)
{
    int n = mKeyCount;
    // Inside the keys no extrapolation applies: the segment comes straight from the search, so its keys load
    // while the fraction is still being divided out.
    if (n < 2 || time < Key(0).mTime || time > Key(n - 1).mTime)
        return EvaluateOutside(time, hint);
    int b;
    double index = KeyFindSegment(time, hint ? hint : &mLastKeyIndex, b);
    // Keys out of order can leave the search outside the keys: the general path sorts that out.
    if (b < 0 || b >= n || double(b) == index || index == b + 1.0)
        return EvaluateIndex(index);
    const KPriFCurveKey& keyB = Key(b);
    int flags = keyB.mAttr ? keyB.mAttr->mFlags : 0;
    // Only unweighted cubic segments are finished here; constant, linear and weighted ones go
    // through EvaluateIndex.
    if ((flags & (KFCURVE_INTERPOLATION_ALL | KFCURVE_WEIGHTED_ALL)) != KFCURVE_INTERPOLATION_CUBIC)
        return EvaluateIndex(index);
    float right, left;
    const KPriFCurveKey* keys[4];
    SegmentSlopes(b, right, left, keys);
    float span = float(SecondsBetween(keys[1]->mTime, keys[2]->mTime));
    float vb = keys[1]->mValue, vc = keys[2]->mValue;
    // The inner control points lie a third of the span along each slope. With values 0 and 1, a
    // span of 1 s, right 3 and left 0 they are 1 and 1, and halfway the result is 0.875.
    return Bezier(vb, vb + right * span / 3.0f, vc - left * span / 3.0f, vc, index - b);
}

void KFCurve::EvaluateTimes(const int64_t* times, float* values, int count)
{
    if (!times || !values)
        return;
    // At a key's own time the search lands on the key exactly (a ratio of 0 below it, of 1 above it) and the
    // evaluation of a whole index is the key's value, whatever its interpolation. That needs two keys at least
    // in strictly ascending order; other times are evaluated. The keys are walked block by block.
    const int n = mKeyCount;
    bool ordered = n >= 2;
    for (int b = 0; ordered && b * sKeysPerBlock < n; ++b) {
        const KPriFCurveKey* block = mBlocks[b];
        const int records = n - b * sKeysPerBlock < sKeysPerBlock ? n - b * sKeysPerBlock : sKeysPerBlock;
        // The last key of one block and the first of the next are compared here, as the loop below
        // only sees pairs within a block.
        if (b > 0 && !(mBlocks[b - 1][sKeysPerBlock - 1].mTime < block[0].mTime))
            ordered = false;
        for (int r = 1; ordered && r < records; ++r)
            ordered = block[r - 1].mTime < block[r].mTime;
    }
    // The cursor only moves forwards, so ascending times walk the keys once. A time earlier than
    // the cursor's key matches nothing and is simply evaluated, so unsorted input costs speed but
    // not correctness.
    int key = 0, slot = 0, block = 0;
    const KPriFCurveKey* record = ordered ? mBlocks[0] : nullptr;
    for (int i = 0; i < count; ++i) {
        const ZozTime time(times[i]);
        if (ordered) {
            while (key < n && record->mTime < time) {
                ++key;
                if (++slot == sKeysPerBlock) {
                    slot = 0;
                    ++block;
                    // Past the last key there may be no further block, so record becomes null and
                    // the key < n tests keep it from being read.
                    record = key < n ? mBlocks[block] : nullptr;
                } else {
                    ++record;
                }
            }
            if (key < n && record->mTime == time) {
                values[i] = record->mValue;
                continue;
            }
        }
        values[i] = Evaluate(time);
    }
}

float KFCurve::EvaluateOutside(ZozTime time, int* hint)
{
    int n = mKeyCount;
    // A kept slope is a straight line beyond the end key, so it is computed here without mapping
    // the time back onto the keys.
    if (n >= 2 && (mPreExtrapolation == eExtrapolationKeepSlope || mPostExtrapolation == eExtrapolationKeepSlope)) {
        Wide t0 = Key(0).mTime.Get();
        Wide tN = Key(n - 1).mTime.Get();
        Wide period = tN - t0;
        Wide at = time.Get();
        if (at < t0 && mPreExtrapolation == eExtrapolationKeepSlope) {
            Wide span = period * uint32_t(mPreExtrapolationCount);
            // A count of -1 means no limit. Otherwise the line stops after that many periods: with
            // keys from 0 to 2 s, a count of 1 and a slope of 3, any time before -2 s gives the
            // first value minus 6.
            Wide dt = (mPreExtrapolationCount == -1 || at >= t0 - span) ? at - t0 : -span;
            float slope = KeyGetRightDerivative(0);
            return Key(0).mValue + float(double(slope) * Seconds(dt));
        }
        if (at > tN && mPostExtrapolation == eExtrapolationKeepSlope) {
            Wide span = period * uint32_t(mPostExtrapolationCount);
            Wide dt = (mPostExtrapolationCount == -1 || at <= tN + span) ? at - tN : span;
            float slope = KeyGetLeftDerivative(n - 1);
            return Key(n - 1).mValue + float(double(slope) * Seconds(dt));
        }
    }
    float value = EvaluateIndex(KeyFindAll(time, hint));
    if (n >= 2 && (mPreExtrapolation == eExtrapolationRelativeRepetition ||
                   mPostExtrapolation == eExtrapolationRelativeRepetition)) {
        Wide t0 = Key(0).mTime.Get();
        Wide tN = Key(n - 1).mTime.Get();
        Wide period = tN - t0;
        Wide at = time.Get();
        // Relative repetition stacks the copies: each one starts where the previous one ended, so
        // the rise from first to last key is added once per copy.
        float jump = Key(n - 1).mValue - Key(0).mValue;
        if (at < t0 && mPreExtrapolation == eExtrapolationRelativeRepetition) {
            uint32_t k = period < 1 ? 1u : uint32_t((t0 - at) / period + 1);
            uint32_t m = k < uint32_t(mPreExtrapolationCount) ? k : uint32_t(mPreExtrapolationCount);
            value = value - jump * float(m);
        } else if (at > tN && mPostExtrapolation == eExtrapolationRelativeRepetition) {
            // The copy next to the keys counts as 1. With a period of 10, 3 ticks past the end
            // gives 1 and 10 ticks gives 2; there the time maps to the first key, and two rises on
            // top of it equal one rise above the last key.
            uint32_t k = period < 1 ? 1u : uint32_t((at - tN) / period + 1);
            // Beyond the last permitted copy KeyFindAll stays on the last key, and capping the
            // number of rises keeps the value level from there on.
            uint32_t m = k < uint32_t(mPostExtrapolationCount) ? k : uint32_t(mPostExtrapolationCount);
            value = value + jump * float(m);
        }
    }
    return value;
}

// Returns a fractional key index for any time, or -1 for an empty curve. Times outside the keys
// are folded back by whole periods according to the extrapolation on that side, and the end key's
// index is returned once the permitted repetitions are used up.
double KFCurve::KeyFindAll(ZozTime time, int* hint)
{
    int n = mKeyCount;
    if (n == 0)
        return -1.0;
    int* where = hint ? hint : &mLastKeyIndex;
    if (time >= Key(0).mTime && time <= Key(n - 1).mTime)
        return KeyFind(time, where);
    Wide t0 = Key(0).mTime.Get();
    Wide tN = Key(n - 1).mTime.Get();
    Wide period = tN - t0;
    Wide at = time.Get();
    if (at < t0) {
        int type = mPreExtrapolation;
        // A period of zero or less cannot be divided by, so it is treated as constant before any
        // of the divisions below.
        if (type == eExtrapolationConstant || period <= 0) {
            *where = 0;
            return 0.0;
        }
        Wide bound = t0 - period * uint32_t(mPreExtrapolationCount);
        // A limit below the tick range is replaced by one inside it that still lies a whole number
        // of periods from the first key.
        if (bound < Wide(INT64_MIN))
            bound = t0 + period * ((Wide(INT64_MIN) - t0) / period + 1);
        if (at <= bound) {
            *where = 0;
            return 0.0;
        }
        Wide x = at - t0;
        // Division truncates towards zero. With keys from 0 to 10, time -13 gives j = -1 and r =
        // -3, which repetition reads at 7.
        Wide j = x / period;
        Wide r = x - j * period; // in (-period, 0]
        // The copy next to the keys runs backwards and every second one after it does too. With
        // keys from 0 to 10, time -3 reads 3, while -13 lies in the second copy and reads 7.
        bool mirrored = type == eExtrapolationMirrorRepetition && (-j) % 2 == 0;
        if (type == eExtrapolationRepetition || type == eExtrapolationRelativeRepetition ||
            (type == eExtrapolationMirrorRepetition && !mirrored))
            return KeyFind(ZozTime(Saturate(tN + r)), where);
        if (mirrored)
            return KeyFind(ZozTime(Saturate(t0 - r)), where);
        return KeyFind(time, where);
    }
    if (at > tN) {
        int type = mPostExtrapolation;
        if (type == eExtrapolationConstant || period <= 0) {
            *where = n - 1;
            return n - 1;
        }
        Wide bound = tN + period * uint32_t(mPostExtrapolationCount);
        if (bound > Wide(INT64_MAX))
            bound = INT64_MAX;
        if (bound <= at) {
            *where = n - 1;
            return n - 1.0;
        }
        Wide x = at - tN;
        // With keys from 0 to 10, time 13 gives k = 0 and r = 3: repetition reads 3 and mirroring
        // reads 7. Time 23 gives k = 1, where the mirrored copy runs forwards again and reads 3.
        Wide k = x / period;
        Wide r = x - k * period; // in [0, period)
        bool mirrored = type == eExtrapolationMirrorRepetition && k % 2 == 0;
        if (type == eExtrapolationRepetition || type == eExtrapolationRelativeRepetition ||
            (type == eExtrapolationMirrorRepetition && !mirrored))
            return KeyFind(ZozTime(Saturate(t0 + r)), where);
        if (mirrored)
            return KeyFind(ZozTime(Saturate(tN - r)), where);
        return KeyFind(time, where);
    }
    return KeyFind(time, where);
}

// An empty curve gives its own value and a single key its value, whatever the index. A whole index
// returns the key's value before the interpolation is looked at, so neighbouring segments meet
// there.
float KFCurve::EvaluateIndex(double index)
{
    int n = mKeyCount;
    if (n == 0)
        return mValue;
    if (n == 1)
        return Key(0).mValue;
    // Outside the keys (or NaN) before any conversion to an index.
    if (!(index >= 0.0 && index <= double(n - 1)))
        return 0.0f;
    // index >= 0: truncation is the floor.
    int b = int(index);
    if (double(b) == index)
        return Key(b).mValue;
    int c = b + 1;
    const KPriFCurveKey& keyB = Key(b);
    const KPriFCurveKey& keyC = Key(c);
    float vb = keyB.mValue;
    float vc = keyC.mValue;
    int flags = keyB.mAttr ? keyB.mAttr->mFlags : 0;
    double u = index - b;
    switch (flags & KFCURVE_INTERPOLATION_ALL) {
    case KFCURVE_INTERPOLATION_CONSTANT:
        // A constant segment holds the value of its first key, or with KFCURVE_CONSTANT_NEXT that
        // of the key it leads to.
        return (flags & KFCURVE_CONSTANT_NEXT) ? vc : vb;
    case KFCURVE_INTERPOLATION_LINEAR:
        return float(vb + u * double(vc - vb));
    case KFCURVE_INTERPOLATION_CUBIC:
        break;
    default:
        return 0.0f;
    }
    float span = float(SecondsBetween(keyB.mTime, keyC.mTime));
    float right, left;
    SegmentSlopes(b, right, left);
    if ((flags & KFCURVE_WEIGHTED_ALL) == 0)
        return Bezier(vb, vb + right * span / 3.0f, vc - left * span / 3.0f, vc, u);
    return EvaluateWeighted(b, u, span, right, left);
}

// Weights move the control points in time as well as in value, so the time fraction u is no longer
// the curve parameter. A side without a stored weight uses one third.
float KFCurve::EvaluateWeighted(int b, double u, float span, float right, float left)
{
    int flags = Flags(b);
    float vb = Key(b).mValue;
    float vc = Key(b + 1).mValue;
    float wR = kKFCurveOneThird;
    if (b < mKeyCount - 1 && (flags & 0x100000E) == 0x1000008 && (flags & 0xD00))
        wR = Attr(b)->GetWeight(0) / float(kKFCurveWeightDivisor);
    float wL =
        (flags & KFCURVE_WEIGHTED_NEXT_LEFT) ? Attr(b)->GetWeight(1) / float(kKFCurveWeightDivisor) : kKFCurveOneThird;
    // The time curve is solved for sigma first, and the value curve is then read at that same
    // parameter. With both weights at one third sigma equals u and the result is that of the plain
    // cubic, up to rounding.
    float sigma = KFCurveSolveWeightedWarp(float(u), wR, wL);
    return Bezier(vb, vb + wR * (right * span), vc - wL * (left * span), vc, sigma);
}

// The time is not extrapolated: a position before the first key gives 0. Exactly on a key the
// slope arriving from the left is returned, between keys the slope of the segment.
float KFCurve::EvaluateLeftDerivative(ZozTime time, int* hint)
{
    int n = mKeyCount;
    if (n < 2)
        return 0.0f;
    double x = KeyFind(time, hint);
    if (x < 0.0)
        return 0.0f;
    int b = int(std::floor(x));
    int c = int(std::ceil(x));
    if (b == c)
        return KeyGetLeftDerivative(b);
    if (c >= n)
        return 0.0f;
    int flags = Flags(b);
    float vb = Key(b).mValue;
    float vc = Key(c).mValue;
    float span = float(SecondsBetween(Key(b).mTime, Key(c).mTime));
    double u = x - b;
    if ((flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_LINEAR)
        return float(double(vc - vb) / double(span));
    if ((flags & KFCURVE_INTERPOLATION_ALL) != KFCURVE_INTERPOLATION_CUBIC)
        return 0.0f;
    float left = KeyGetLeftDerivative(c);
    if ((flags & KFCURVE_WEIGHTED_ALL) == 0) {
        float right = KeyGetRightDerivative(b);
        float p1 = float(vb + double(right * span) / 3.0);
        float p2 = float(vc - double(left * span) / 3.0);
        // The derivative of a cubic Bezier is three times the quadratic through the differences of
        // its control points. For points 0, 1, 1, 1 over 1 s these are 1, 0, 0, and halfway the
        // slope is 3 x 0.25 = 0.75.
        float d0 = p1 - vb;
        float d1 = p2 - p1;
        float d2 = vc - p2;
        float q = Lerp(Lerp(d0, d1, u), Lerp(d1, d2, u), u);
        return float(3.0 * double(q) / double(span));
    }
    KFCurveTangeantInfo info = KeyGetRightDerivativeInfo(b);
    float wR = info.mWeight;
    float right = info.mDerivative;
    float wL =
        (flags & KFCURVE_WEIGHTED_NEXT_LEFT) ? Attr(b)->GetWeight(1) / float(kKFCurveWeightDivisor) : kKFCurveOneThird;
    float sigma = KFCurveSolveWeightedWarp(float(u), wR, wL);
    float p1 = vb + right * wR * span;
    float p2 = vc - left * wL * span;
    // Value and time are both functions of sigma here, so the slope is the ratio of their
    // derivatives. The last two points of each reduction differ by a third of the derivative, and
    // that factor cancels.
    float a01 = Lerp(vb, p1, sigma), a12 = Lerp(p1, p2, sigma), a23 = Lerp(p2, vc, sigma);
    float b0 = Lerp(a01, a12, sigma), b1 = Lerp(a12, a23, sigma);
    float t01 = Lerp(0.0f, wR, sigma), t12 = Lerp(wR, 1.0f - wL, sigma), t23 = Lerp(1.0f - wL, 1.0f, sigma);
    float tb0 = Lerp(t01, t12, sigma), tb1 = Lerp(t12, t23, sigma);
    return (b1 - b0) / ((tb1 - tb0) * span);
}

// Differs from the left derivative only on a key, where the outgoing slope is returned. Between
// keys both sides agree, so the left version does the work.
float KFCurve::EvaluateRightDerivative(ZozTime time, int* hint)
{
    int n = mKeyCount;
    if (n < 2)
        return 0.0f;
    double x = KeyFind(time, hint);
    int c = int(std::ceil(x));
    if (c >= n)
        return 0.0f;
    int b = int(std::floor(x));
    if (b == c)
        return KeyGetRightDerivative(b);
    if (b < 0)
        return 0.0f;
    return EvaluateLeftDerivative(time, hint);
}

// Each repetition shares a border key with its neighbour and so adds n - 1 keys. Four keys
// repeated once before and twice after give 4 + 3 x 3 = 13.
int KFCurve::KeyGetCountAll() const
{
    uint32_t n = uint32_t(mKeyCount);
    uint32_t repeats = uint32_t(mPreExtrapolationCount) + uint32_t(mPostExtrapolationCount);
    return int(n + (n - 1u) * repeats);
}

// Maps an index in the repeated sequence to a real key. region tells where it fell: 0 before
// everything, 1 in the copies before the keys, 2 on the keys, 3 in the copies after them, 4
// beyond. With four keys and two copies before, 0 to 5 are region 1 and 6 to 9 are the keys.
int KFCurve::MapIndexAll(int index, int& region) const
{
    int n = mKeyCount;
    if (n <= 1) {
        region = index < 0 ? 0 : (index < n ? 2 : 4);
        return 0;
    }
    int m = n - 1;
    // Counts near the 32-bit limit wrap as the 32-bit arithmetic does, without overflowing.
    int a = int(uint32_t(m) * uint32_t(mPreExtrapolationCount));
    int bCount = int(uint32_t(m) * uint32_t(mPostExtrapolationCount));
    int64_t at = index;
    if (at < 0) {
        region = 0;
        return 0;
    }
    if (at < a) {
        region = 1;
        switch (mPreExtrapolation) {
        case eExtrapolationConstant:
            return 0;
        case eExtrapolationRepetition:
        case eExtrapolationRelativeRepetition:
            return index % m;
        case eExtrapolationMirrorRepetition: {
            // Copies counted outwards from the keys; the one next to them runs backwards.
            int copy = (a - 1 - index) / m;
            int position = index % m;
            return copy % 2 == 0 ? m - position : position;
        }
        default:
            return index;
        }
    }
    // The sum is taken in 64 bits because a + n can exceed the range of int.
    if (at < int64_t(a) + n) {
        region = 2;
        return index - a;
    }
    if (at < int64_t(a) + n + bCount) {
        region = 3;
        int after = int(at - a - n);
        switch (mPostExtrapolation) {
        case eExtrapolationConstant:
            return m;
        case eExtrapolationRepetition:
        case eExtrapolationRelativeRepetition:
            // The first key of each copy coincides with the last key before it, so the first index
            // after the keys maps to key 1. With a = 6 and four keys, index 10 gives (10 - 6 + 3)
            // % 3 = 1.
            return int((at - a + m) % m);
        case eExtrapolationMirrorRepetition: {
            int copy = after / m;
            int position = after % m;
            // The copy next to the keys runs backwards and starts one key before the last, which
            // it shares. With four keys, after = 0 gives key 2, and after = 3 opens the next copy
            // at key 1.
            return copy % 2 == 0 ? m - 1 - position : position + 1;
        }
        default:
            return index;
        }
    }
    region = 4;
    return m;
}

} // namespace zudavi
