// Candidate values and keying them: a new or changed key whose neighbours keep their tangents, and in the insert
// continuity a split of the segment that keeps its shape.

#include "zudavi/animation/kfcurve.h"

#include <cmath>

namespace zudavi {

namespace {

// Old flags kept by an overriding key: all but interpolation, tangent mode, tangent visibility and weights.
constexpr unsigned kCandidateOverrideKeep = 0xFCCF80F1u;

bool CandidateIsCubic(int flags)
{
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC;
}

// Tests that both bits are set and ignores the rest, so an auto key with the break bit also
// passes.
bool CandidateIsCubicAuto(int flags)
{
    return (flags & (KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO)) ==
           (KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO);
}

bool CandidateIsCubicTCB(int flags)
{
    return (flags & (KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB)) ==
           (KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB);
}

// Slots 2 and 3 pack two values each: the default weight for both sides, then zeros.
KPriFCurveKeyAttr CandidatePlainAttr(int flags, float data0, float data1)
{
    KPriFCurveKeyAttr attr{};
    attr.mFlags = flags;
    attr.mData[0] = data0;
    attr.mData[1] = data1;
    attr.mData[2] = KFCurvePackHalves(kKFCurveDefaultWeight, kKFCurveDefaultWeight);
    attr.mData[3] = KFCurvePackHalves(0, 0);
    return attr;
}

// Here slots 0 and 1 mean tension and continuity, not tangent data; the value initialisation
// leaves the other slots zero.
KPriFCurveKeyAttr CandidateTCBAttr(float tension, float continuity)
{
    KPriFCurveKeyAttr attr{};
    attr.mFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB;
    attr.mData[0] = tension;
    attr.mData[1] = continuity;
    return attr;
}

// The attribute of a keyed candidate from interpolation, tangent mode and continuity.
KPriFCurveKeyAttr CandidateNewKeyAttr(unsigned interpolation, unsigned mode, unsigned continuity, bool added)
{
    int i = int(interpolation) & KFCURVE_INTERPOLATION_ALL;
    int m = int(mode) & KFCURVE_TANGEANT_ALL;
    bool flatOrBreak = continuity == KFCurve::eContinuityFlat || continuity == KFCurve::eContinuityBreak;
    // Continuity has no effect on a non-cubic key, though its tangent mode bits are still stored.
    if (i != KFCURVE_INTERPOLATION_CUBIC)
        return CandidatePlainAttr(i | m, 0.0f, 0.0f);
    // Applies only to newly added keys. An overridden auto key falls through to the general case,
    // and CandidateKey sets its break bit and flat tangents afterwards.
    if ((m & KFCURVE_TANGEANT_AUTO) && flatOrBreak && added)
        return CandidatePlainAttr((m & 0x7700) | KFCURVE_GENERIC_TIME_INDEPENDENT | KFCURVE_GENERIC_BREAK |
                                      KFCURVE_INTERPOLATION_CUBIC,
                                  100.0f, 0.0f);
    // Break is expressed as continuity -1 and flat as tension 1, the same numbers CandidateKey
    // writes again through KeySetDataFloat.
    if (m & KFCURVE_TANGEANT_TCB) {
        if (continuity == KFCurve::eContinuityBreak)
            return CandidateTCBAttr(0.0f, -1.0f);
        if (continuity == KFCurve::eContinuityFlat)
            return CandidateTCBAttr(1.0f, 0.0f);
        return CandidateTCBAttr(0.0f, 0.0f);
    }
    int flags = m | KFCURVE_INTERPOLATION_CUBIC;
    if (m & KFCURVE_TANGEANT_AUTO)
        flags |= KFCURVE_GENERIC_TIME_INDEPENDENT;
    return CandidatePlainAttr(flags, 0.0f, 0.0f);
}

// Only the derivative is set; the weight and auto fields keep the defaults of KFCurveTangeantInfo.
KFCurveTangeantInfo CandidateSlopeInfo(float derivative)
{
    KFCurveTangeantInfo info;
    info.mDerivative = derivative;
    return info;
}

} // namespace

// Stores a pending time and value without touching any key; CandidateKey turns them into one. The
// value is narrowed to float.
bool KFCurve::CandidateSet(ZozTime time, double value)
{
    mCandidateTime = time;
    mCandidateValue = float(value);
    return true;
}

// At exactly the candidate time the pending value wins over the curve. At any other time the curve
// is evaluated and the result replaces the pending candidate, so a query here can discard a value
// set earlier.
double KFCurve::CandidateEvaluate(ZozTime time, int* hint)
{
    if (time == mCandidateTime)
        return mCandidateValue;
    float value = Evaluate(time, hint);
    mCandidateTime = time;
    mCandidateValue = value;
    return value;
}

// Returns the index of the key at the given time, adding one if needed. Past the last key, or on
// an empty curve, the key is appended directly; otherwise the work goes through the candidate.
int KFCurve::KeyInsert(ZozTime time, int* hint)
{
    int n = mKeyCount;
    if (n == 0 || Key(n - 1).mTime < time) {
        KFCurveKey key(time, Evaluate(time, hint));
        return KeyAdd(time, key, hint);
    }
    double f = KeyFind(time, hint);
    // Rounding up gives the key after the time, which is also the index the new key takes: a
    // position of 2.4 gives 3, and the old key 3 moves to 4.
    int k = int(std::ceil(f));
    if (k > n - 1)
        k = n - 1;
    if (k < 0)
        k = 0;
    if (Key(k).mTime == time)
        return k;
    // The new key inherits interpolation and tangent mode from the key before it, or from key 0
    // when there is none.
    int flags = Flags(k > 0 ? k - 1 : 0);
    // A candidate already set for this very time keeps its value; otherwise the curve's own value
    // is used, so the key lands on the curve.
    if (mCandidateTime != time) {
        float value = Evaluate(time, hint);
        CandidateSet(time, value);
    }
    // The infinite time tells CandidateKey to use the candidate time, and tolerance 0 accepts only
    // an exact hit on an existing key.
    CandidateKey(hint, unsigned(flags & KFCURVE_INTERPOLATION_ALL), unsigned(flags & 0xF00), eContinuityContinuous,
                 true, ZozTime(ZozTime::sInfinite), 0.0);
    return k;
}

// Keys the candidate value in four steps: find whether the time falls on a key, record the
// tangents around it, add or change the key, then write the tangents back. Returns false when
// neither the argument nor the candidate gives a finite time, or when insert continuity meets an
// existing key. A finite time argument replaces the candidate time but not its value.
bool KFCurve::CandidateKey(int* hint, unsigned interpolation, unsigned tangentMode, unsigned continuity, bool override,
                           ZozTime time, double tolerance)
{
    if (time == ZozTime(ZozTime::sInfinite)) {
        time = mCandidateTime;
        if (time == ZozTime(ZozTime::sInfinite))
            return false;
    } else {
        mCandidateTime = time;
    }
    // Most steps below clear the candidate: keep it here.
    float value = mCandidateValue;
    bool insert = continuity == eContinuityInsert;
    bool flatOrBreak = continuity == eContinuityFlat || continuity == eContinuityBreak;
    bool cubic = (int(interpolation) & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC;
    // Each return below this point has to pass KeyModifyEnd first, to keep the pair balanced.
    KeyModifyBegin();

    // A first key has no neighbours whose tangents need keeping, so it is added and the rest is
    // skipped.
    if (mKeyCount == 0) {
        KFCurveKey key(time, value);
        key.SetAttr(CandidateNewKeyAttr(interpolation, tangentMode, continuity, true));
        KeyAdd(time, key, hint);
        KeyModifyEnd();
        return true;
    }

    int n = mKeyCount;
    // g is a fractional key index, and the two roundings meet when a whole number lies within
    // tolerance of it. With tolerance 0.1, g=2.95 gives 3 and 3, so key 3 is meant; g=2.5 gives 2
    // and 3, the neighbours of a new key.
    double g = KeyFind(time);
    double hiF = std::floor(g + tolerance);
    double loF = std::ceil(g - tolerance);
    bool onKey = hiF >= loF;
    int k = -1, prev, next;
    if (onKey) {
        // A tolerance of half an interval or more can reach two keys: the nearer one is meant.
        double nearest = hiF == loF ? hiF : std::round(g);
        k = nearest < 0.0 ? 0 : nearest > n - 1 ? n - 1 : int(nearest);
        // Insert splits a segment, which needs a new key, so an existing one is left unchanged.
        if (insert) {
            KeyModifyEnd();
            return false;
        }
        prev = k - 1;
        next = k + 1;
    } else {
        prev = int(hiF);
        next = int(loF);
    }

    // The neighbours' tangents before any change.
    KFCurveTangeantInfo prevLeft, prevFacing, nextInfo;
    float prevLeftAuto = 0.0f;
    if (prev >= 0 && prev < n) {
        prevLeft = KeyGetLeftDerivativeInfo(prev);
        prevLeftAuto = prevLeft.mAuto;
        // The last key has no segment on its right, so its left tangent stands in for the side
        // that will face the new key.
        prevFacing = prev == n - 1 ? prevLeft : KeyGetRightDerivativeInfo(prev);
    }
    // With no previous key, next is the first key and has only a right segment to read from.
    if (next >= 0 && next < n)
        nextInfo = prev < 0 ? KeyGetRightDerivativeInfo(next) : KeyGetLeftDerivativeInfo(next);

    KFCurveTangeantInfo newLeft, newRight;
    if (!onKey) {
        // The slope must be read before KeyAdd, because afterwards the curve already bends through
        // the new key. Both sides receive it, which makes the new key smooth.
        float slope = EvaluateLeftDerivative(time);
        KFCurveKey key(time, value);
        key.SetAttr(CandidateNewKeyAttr(interpolation, tangentMode, continuity, true));
        k = KeyAdd(time, key, hint);
        // KeyAdd pushes the following key up by one, while prev keeps its index.
        next = k + 1;
        newLeft = CandidateSlopeInfo(slope);
        newRight = CandidateSlopeInfo(slope);
    } else {
        // Read before the key changes, so that the derivatives can be written back after its time,
        // value or mode has moved.
        newLeft = KeyGetLeftDerivativeInfo(k);
        newRight = KeyGetRightDerivativeInfo(k);
        if (override) {
            KPriFCurveKeyAttr attr = CandidateNewKeyAttr(interpolation, tangentMode, continuity, false);
            int old = Flags(k);
            bool tcb = cubic && (tangentMode & KFCURVE_TANGEANT_TCB);
            if (!tcb) {
                // A key turning from non-cubic to cubic drops its old weight and velocity bits,
                // since the fresh attribute holds default data. Other kept flags are merged in; a
                // TCB key skips the merge and takes its new flags outright.
                if (cubic && !CandidateIsCubic(old))
                    old &= ~(KFCURVE_WEIGHTED_ALL | KFCURVE_VELOCITY_ALL);
                attr.mFlags = int(unsigned(attr.mFlags) | (unsigned(old) & kCandidateOverrideKeep));
            }
            Key(k).mTime = time;
            Key(k).mValue = value;
            KeyAttrSet(k, attr);
        } else {
            // Without override the attribute stays as it is. The fields are written directly, so
            // the value and time events are raised by hand, each after its own change.
            Key(k).mValue = value;
            CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, k);
            Key(k).mTime = time;
            CallbackAddEvent(KFCURVEEVENT_KEYTIME | KFCURVEEVENT_KEY, k);
        }
    }

    if (flatOrBreak) {
        // The modes are tested in order, so a tangentMode with both the auto and user bits is
        // handled as auto.
        if (cubic && (tangentMode & KFCURVE_TANGEANT_AUTO)) {
            KeySetTangeantMode(k, (tangentMode & KFCURVE_TANGEANT_ALL) | KFCURVE_GENERIC_BREAK);
        } else if (cubic && (tangentMode & KFCURVE_TANGEANT_USER)) {
            KeySetTangeantMode(k, KFCURVE_TANGEANT_USER);
        } else if (cubic && (tangentMode & KFCURVE_TANGEANT_TCB)) {
            KeySetTangeantMode(k, KFCURVE_TANGEANT_TCB);
            bool flat = continuity == eContinuityFlat;
            KeySetDataFloat(k, eTCBBias, 0.0f);
            KeySetDataFloat(k, eTCBTension, flat ? 1.0f : 0.0f);
            KeySetDataFloat(k, eTCBContinuity, flat ? 0.0f : -1.0f);
        }
        // Flat and break both end with zero slope on either side; this must precede the two writes
        // below, which would otherwise restore the old slopes.
        newLeft.mDerivative = newRight.mDerivative = 0.0f;
        newLeft.mAuto = newRight.mAuto = 100.0f;
    }

    KeySetLeftDerivativeInfo(k, newLeft, false);
    KeySetRightDerivativeInfo(k, newRight, false);

    n = mKeyCount;
    // next equals n when the new key was appended: three keys become four, k is 3 and next is 4.
    bool hasNext = next < n;
    // A new neighbour changes what auto tangents compute to, so the recorded tangents are written
    // back to the keys beside it.
    if (!onKey && n >= 2) {
        if (hasNext)
            KeySetLeftDerivativeInfo(next, nextInfo, false);
        // The previous key used to be last and has just gained a right segment, so it takes the
        // tangent it had on its left. The write is forced for user tangents, and for auto ones
        // whose left auto value was not zero.
        if (k == n - 1 && prev >= 0) {
            int pf = Flags(prev);
            bool force = (prevLeftAuto != 0.0f && (pf & KFCURVE_TANGEANT_AUTO)) || (pf & KFCURVE_TANGEANT_USER);
            KeySetRightDerivativeInfo(prev, prevFacing, force);
            if ((pf & 0x900) == 0x900)
                KeySetRightAuto(prev, 100.0f);
            // An unbroken key needs both sides to agree, so a forced tangent is repeated on the
            // left.
            if (!(pf & KFCURVE_GENERIC_BREAK) && force)
                KeySetLeftDerivativeInfo(prev, prevFacing, true);
        }
        // Mirror case: next used to be first and has just gained a left segment, so it takes its
        // former right tangent.
        if (k == 0 && hasNext) {
            int nf = Flags(next);
            // Plain auto keys hold the value in slot 0, others have it computed from the right
            // derivative. If next is the last key and not plain auto it has no right segment, and
            // the value stays 0.
            float autoValue = 0.0f;
            if (CandidateIsCubic(nf) && (nf & 0x700) == KFCURVE_TANGEANT_AUTO) {
                autoValue = Attr(next)->mData[0];
            } else if (next != n - 1) {
                double bezier = KeyGetRightDerivative(next), computed = 0.0;
                KFCURVE_ComputeRightAutoFromBezierForKey(computed, bezier, this, next);
                autoValue = float(computed);
            }
            bool force = (autoValue != 0.0f && (nf & KFCURVE_TANGEANT_AUTO)) || (nf & KFCURVE_TANGEANT_USER);
            KeySetLeftDerivativeInfo(next, nextInfo, force);
            if ((nf & 0x900) == 0x900)
                KeySetLeftAuto(next, 100.0f);
            if (!(nf & KFCURVE_GENERIC_BREAK) && force)
                KeySetRightDerivativeInfo(next, nextInfo, true);
        }
    }

    if (insert && !onKey) {
        int p = prev;
        int q = hasNext ? next : -1;
        bool split = false;
        float pRight = 0.0f, kLeft = 0.0f, kRight = 0.0f, qLeft = 0.0f;
        // The weights are split only when both p and the new key are cubic without TCB and at
        // least one of them is weighted. An unweighted cubic needs no such step, because the value
        // and slope at both ends already fix its shape.
        if (cubic && p >= 0 && q >= 0 && !(tangentMode & KFCURVE_TANGEANT_TCB) && CandidateIsCubic(Flags(p)) &&
            !(Flags(p) & KFCURVE_TANGEANT_TCB) && ((Flags(p) | Flags(k)) & KFCURVE_WEIGHTED_ALL)) {
            split = true;
            // All four sides are made weighted first, since the split generally gives each its own
            // weight.
            KeySetTangeantWeightMode(p, KFCURVE_WEIGHTED_ALL, KFCURVE_WEIGHTED_ALL);
            KeySetTangeantWeightMode(k, KFCURVE_WEIGHTED_ALL, KFCURVE_WEIGHTED_ALL);
            double wR = prevFacing.mWeight;
            double wL = nextInfo.mWeight;
            // Fraction of the old segment before the new key. A whole g counts as onKey for any
            // tolerance of zero or more, so u lies strictly between 0 and 1 and the divisions
            // below rely on that.
            double u = g - p;
            // sigma is the Bezier parameter at which the segment's time reaches u; with unequal
            // weights it generally differs from u.
            double sigma = KFCurveSolveWeightedWarp(float(u), float(wR), float(wL));
            // De Casteljau subdivision on the time axis, with control points 0, wR, 1-wL and 1. a,
            // d and s belong to the left half, s, e and c to the right.
            double a = sigma * wR;
            double b = wR + sigma * (1.0 - wL - wR);
            double c = 1.0 - (1.0 - sigma) * wL;
            double d = a + sigma * (b - a);
            double e = b + sigma * (c - b);
            double s = d + sigma * (e - d);
            // Each weight is a handle length divided by the length of its new half. For
            // wR=wL=u=0.5, sigma is 0.5 and a, d, s, e, c are 0.25, 0.375, 0.5, 0.625, 0.75,
            // giving outer weights of 0.5 and inner weights of 0.25.
            pRight = float(a / u);
            kLeft = float((s - d) / u);
            kRight = float((e - s) / (1.0 - u));
            qLeft = float((1.0 - c) / (1.0 - u));
        }
        auto weighted = [](KFCurveTangeantInfo info, float weight) {
            info.mWeight = weight;
            info.mWeighted = true;
            return info;
        };
        // Writes both sides of a key from its derivatives, the auto values recomputed from them.
        auto writeAuto = [&](int key, KFCurveTangeantInfo left, KFCurveTangeantInfo right) {
            double leftAuto = 0.0, rightAuto = 0.0, leftBezier = left.mDerivative, rightBezier = right.mDerivative;
            KFCURVE_ComputeAutoFromBezierForKey(leftAuto, rightAuto, leftBezier, rightBezier, this, key);
            left.mAuto = float(leftAuto);
            right.mAuto = float(rightAuto);
            KeySetLeftDerivativeInfo(key, left, false);
            KeySetRightDerivativeInfo(key, right, false);
        };
        // Auto values depend on where the neighbouring keys are, so they are recomputed now that
        // the new key is in place.
        if (CandidateIsCubicAuto(Flags(k)))
            writeAuto(k, split ? weighted(newLeft, kLeft) : newLeft, split ? weighted(newRight, kRight) : newRight);
        if (p >= 0) {
            if ((Flags(p) & 0x108) == 0x108)
                writeAuto(p, prevLeft, split ? weighted(prevFacing, pRight) : prevFacing);
            else if (split)
                KeySetRightDerivativeInfo(p, weighted(prevFacing, pRight), false);
        }
        if (q >= 0) {
            // The right side of q is read as it stands, because the split touches only the segment
            // on its left.
            if ((Flags(q) & 0x108) == 0x108)
                writeAuto(q, split ? weighted(nextInfo, qLeft) : nextInfo, KeyGetRightDerivativeInfo(q));
            else if (split)
                KeySetLeftDerivativeInfo(q, weighted(nextInfo, qLeft), false);
        }
        // Keys without auto were passed over by writeAuto above and still need their split
        // weights.
        if (split && !CandidateIsCubicAuto(Flags(k))) {
            KeySetLeftDerivativeInfo(k, weighted(newLeft, kLeft), false);
            KeySetRightDerivativeInfo(k, weighted(newRight, kRight), false);
        }
        // TCB keys store tension, continuity and bias instead of slopes, so these are solved back
        // from the current derivatives. This runs last, once all derivative writes are done.
        for (int key : {p, q, k}) {
            if (key < 0 || !CandidateIsCubicTCB(Flags(key)))
                continue;
            // The stored tension is the starting value for the solve, while continuity and bias
            // start at zero.
            double tension = Attr(key)->mData[0], continuityValue = 0.0, bias = 0.0;
            KFCURVE_ComputeTCBFromBezierForKey(tension, continuityValue, bias, KeyGetLeftDerivative(key),
                                               KeyGetRightDerivative(key), this, key);
            KeySetDataFloat(key, eTCBTension, float(tension));
            KeySetDataFloat(key, eTCBContinuity, float(continuityValue));
            KeySetDataFloat(key, eTCBBias, float(bias));
        }
    }
    KeyModifyEnd();
    return true;
}

} // namespace zudavi
