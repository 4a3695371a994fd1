// Per-key tangents: derivatives, auto values, TCB, weights, velocities, Bezier handles and tangent modes.
//
// The left side of key #i lives in the attribute of key #i-1 (data 1, second weight, second velocity), so a
// key's left derivative depends on its own mode and on its predecessor's.

#include "zudavi/animation/kfcurve.h"

#include "zudavi/animation/kfcurvesettings.h"

#include <cmath>

namespace zudavi {

namespace {

// eBreak is the user mode with the break flag added, and eOther stands for the remaining bit
// patterns, which the derivative getters answer with 0.
enum Mode { eAuto, eTCB, eUser, eBreak, eOther };

Mode ModeOf(int flags)
{
    // The three mode bits must match one mode exactly, so a combination of two modes falls to
    // eOther. The break flag is looked at for user keys alone: an auto key with a break flag still
    // counts as eAuto, and callers that care test the flag themselves.
    switch (flags & 0x700) {
    case KFCURVE_TANGEANT_AUTO:
        return eAuto;
    case KFCURVE_TANGEANT_TCB:
        return eTCB;
    case KFCURVE_TANGEANT_USER:
        return (flags & KFCURVE_GENERIC_BREAK) ? eBreak : eUser;
    default:
        return eOther;
    }
}

bool IsCubic(int flags)
{
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC;
}

bool IsLinear(int flags)
{
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_LINEAR;
}

bool IsConstant(int flags)
{
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CONSTANT;
}

bool IsUserOrBreak(int flags)
{
    Mode mode = ModeOf(flags);
    return mode == eUser || mode == eBreak;
}

// Stored weight: weight x 9999 truncated, within 1 .. 9899; a NaN stores the smallest weight.
short WeightToStored(float weight)
{
    if (weight > 0.99f)
        return kKFCurveMaxWeight;
    // Written as a negated comparison because a NaN fails both this test and the one above; a
    // plain "less than" would let it through to the conversion. Ordinary weights truncate: 0.5
    // gives 4999.5 and is stored as 4999.
    if (!(weight >= 0.00010001f))
        return kKFCurveMinWeight;
    return short(double(weight) * kKFCurveWeightDivisor);
}

// Stored velocity: velocity x 9999 truncated, saturated to 16 bits so that no conversion overflows.
short VelocityToStored(float velocity)
{
    double scaled = double(velocity) * kKFCurveWeightDivisor;
    // A NaN is the one value that differs from itself. It has to be caught before the range tests,
    // which it would pass on its way to the cast.
    if (!(scaled == scaled))
        return 0;
    // A velocity of 4 scales to 39996, is stored as 32767 and reads back as about 3.277.
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return short(scaled);
}

// Serves weights and velocities alike. The way back is not exact, since storing truncates: 0.5 is
// kept as 4999 and returns as about 0.49995.
float StoredToFloat(short stored)
{
    return stored / float(kKFCurveWeightDivisor);
}

} // namespace

// ---- helpers

bool KFCurve::IsCubicAuto(int index) const
{
    int flags = Flags(index);
    return IsCubic(flags) && (flags & 0x700) == KFCURVE_TANGEANT_AUTO;
}

// The left-side auto rule; flags are those of the key that owns the clamp and time-independent bits.
float KFCurve::AutoRuleLeft(int index, float autoValue, int flags)
{
    // The progressive clamp may take several bits, so the whole mask is compared. Both sides are
    // computed together and autoValue plays no part in this case.
    if ((flags & KFCURVE_GENERIC_CLAMP_PROGRESSIVE) == KFCURVE_GENERIC_CLAMP_PROGRESSIVE) {
        double left = 0.0, right = 0.0;
        KFCURVE_ComputeProgressiveClampedTangents(left, right, this, index);
        return float(left);
    }
    // An auto value near zero on a time-independent key means the tangent follows the chord
    // between the two neighbours. The last key has no next key, so its chord ends at itself. The
    // rule reads key #index-1 and therefore needs an index of at least 1.
    if ((flags & KFCURVE_GENERIC_TIME_INDEPENDENT) && std::fabs(autoValue) < 0.01f) {
        int next = index == mKeyCount - 1 ? index : index + 1;
        return Chord(index - 1, next);
    }
    // In the remaining case the auto value is converted to a derivative, in the frame of this key.
    double bezier = 0.0, value = autoValue;
    KFCURVE_ComputeLeftBezierFromAutoForKey(bezier, value, this, index);
    return float(bezier);
}

// The incoming Kochanek-Bartels tangent of key #index with the T, C and B of key #tcbKey.
float KFCurve::TCBIncoming(int index, int tcbKey)
{
    // A missing attribute acts as T, C and B of 0. tcbKey can differ from index because a broken
    // key after a TCB key takes its predecessor's parameters.
    const KPriFCurveKeyAttr* attr = Attr(tcbKey);
    float t = attr ? attr->mData[0] : 0.0f;
    float c = attr ? attr->mData[1] : 0.0f;
    float b = attr ? attr->GetBias() : 0.0f;
    float in = Key(index).mValue - Key(index - 1).mValue;
    // The last key has the incoming slope alone, so nothing is averaged and the factor 0.5 is
    // absent. With T, C and B at 0, a rise of 4 over one second gives 4 here; an inner key that
    // then rises 2 over the next second gives (2 + 4) * 0.5 = 3.
    if (index == mKeyCount - 1)
        return float(double(in) * (1 + b) * (1 - c) / SecondsBetween(Key(index - 1).mTime, Key(index).mTime) * (1 - t));
    float out = Key(index + 1).mValue - Key(index).mValue;
    return float((double(out) * (1 - b) * (1 + c) / SecondsBetween(Key(index).mTime, Key(index + 1).mTime) +
                  double(in) * (1 + b) * (1 - c) / SecondsBetween(Key(index - 1).mTime, Key(index).mTime)) *
                 (1 - t) * 0.5);
}

// ---- derivatives

float KFCurve::KeyGetRightDerivative(int index)
{
    int n = mKeyCount;
    // The last key has no segment on its right and borrows its left derivative. A single key must
    // return 0 here, because KeyGetLeftDerivative borrows from the right side for key 0 and the
    // two would otherwise call each other without end.
    if (index == n - 1)
        return n < 2 ? 0.0f : KeyGetLeftDerivative(index);
    int flags = Flags(index);
    if (IsLinear(flags))
        return Chord(index, index + 1);
    if (!IsCubic(flags))
        return 0.0f;
    const KPriFCurveKeyAttr* attr = Attr(index);
    switch (ModeOf(flags)) {
    case eAuto: {
        // A clamped side is flat whatever auto value is stored, so this test comes before the
        // value is used.
        bool left = false, right = false;
        IsClamped(index, left, right);
        if (right)
            return 0.0f;
        float a = attr->mData[0];
        if ((flags & KFCURVE_GENERIC_CLAMP_PROGRESSIVE) == KFCURVE_GENERIC_CLAMP_PROGRESSIVE) {
            double l = 0.0, r = 0.0;
            KFCURVE_ComputeProgressiveClampedTangents(l, r, this, index);
            return float(r);
        }
        // The right-hand twin of the time-independent rule in AutoRuleLeft. The first key has no
        // predecessor, so its chord starts at itself.
        if ((flags & KFCURVE_GENERIC_TIME_INDEPENDENT) && std::fabs(a) < 0.01f)
            return Chord(index > 0 ? index - 1 : index, index + 1);
        double bezier = 0.0, value = a;
        KFCURVE_ComputeRightBezierFromAutoForKey(bezier, value, this, index);
        return float(bezier);
    }
    case eTCB: {
        float t = attr->mData[0];
        float c = attr->mData[1];
        float b = attr->GetBias();
        float out = Key(index + 1).mValue - Key(index).mValue;
        // The continuity signs are the reverse of those in TCBIncoming, so both sides of an inner
        // key agree when C is 0 and part as C moves away from it. The first key uses its outgoing
        // slope alone, without the averaging factor.
        double outSlope = double(out) * (1 - b) * (1 - c) / SecondsBetween(Key(index).mTime, Key(index + 1).mTime);
        if (index == 0)
            return float(outSlope * (1 - t));
        float in = Key(index).mValue - Key(index - 1).mValue;
        double inSlope = double(in) * (1 + b) * (1 + c) / SecondsBetween(Key(index - 1).mTime, Key(index).mTime);
        return float((outSlope + inSlope) * (1 - t) * 0.5);
    }
    case eUser:
    case eBreak:
        // In the user modes the slot holds the derivative itself; in auto mode the same slot holds
        // an auto value and in TCB mode the tension. Its meaning thus changes with the mode.
        return attr->mData[0];
    default:
        return 0.0f;
    }
}

float KFCurve::KeyGetLeftDerivative(int index)
{
    int n = mKeyCount;
    // Key 0 has no segment on its left and mirrors its right derivative.
    if (index == 0)
        return n < 2 ? 0.0f : KeyGetRightDerivative(0);
    int p = index - 1;
    // The segment to the left belongs to the predecessor, so its interpolation is settled first: a
    // linear segment has the slope of its chord and a constant one has slope 0, whatever this
    // key's own mode is.
    int pFlags = Flags(p);
    if (IsLinear(pFlags))
        return Chord(p, index);
    if (!IsCubic(pFlags))
        return 0.0f;
    const KPriFCurveKeyAttr* pAttr = Attr(p);
    Mode pMode = ModeOf(pFlags);
    int flags = Flags(index);
    bool last = index == n - 1;
    // This key is not cubic itself but ends a cubic segment, so its own tangent mode is ignored
    // and the predecessor's mode tells how to read the stored left slope.
    if (IsConstant(flags) || IsLinear(flags)) {
        if (pMode == eAuto)
            return AutoRuleLeft(index, pAttr->mData[1], pFlags);
        if (pMode == eUser || pMode == eBreak)
            return pAttr->mData[1];
        // A TCB predecessor keeps its continuity in that slot, so there is no left slope to read.
        // A linear key continues the line of its next segment backwards; a constant key, or the
        // last key, arrives flat.
        if (pMode == eTCB && IsLinear(flags))
            return last ? 0.0f : KeyGetRightDerivative(index);
        return 0.0f;
    }
    if (!IsCubic(flags))
        return 0.0f;
    const KPriFCurveKeyAttr* attr = Attr(index);
    switch (ModeOf(flags)) {
    case eAuto: {
        bool left = false, right = false;
        IsClamped(index, left, right);
        if (n < 2 || left)
            return 0.0f;
        float a;
        // After a TCB predecessor, data 1 is a continuity and not an auto value, so a substitute
        // is derived from this key: 100 when it is broken, 0 for the last key, otherwise the
        // negative of its right auto value. A right value of 30 thus gives -30.
        if (pMode == eTCB)
            a = (flags & KFCURVE_GENERIC_BREAK) ? 100.0f : (last ? 0.0f : -attr->mData[0]);
        else
            a = pAttr->mData[1];
        return AutoRuleLeft(index, a, flags);
    }
    case eTCB:
        // The last key has no right side to borrow: it keeps the incoming tangent, never asking itself again.
        if (gsKFCurveTCB4051EvalMode && !last)
            return KeyGetRightDerivative(index);
        return TCBIncoming(index, index);
    case eUser:
        // An unbroken user key has one slope for both sides, so its own right slope can stand in
        // when the predecessor's slot is taken by TCB data.
        if (pMode == eTCB)
            return last ? 0.0f : attr->mData[0];
        return pAttr->mData[1];
    case eBreak:
        if (pMode != eTCB)
            return pAttr->mData[1];
        // A broken key's right slope says nothing about its left side, so the tangent is computed
        // from the neighbouring values with the predecessor's T, C and B.
        return TCBIncoming(index, p);
    default:
        return 0.0f;
    }
}

void KFCurve::IsClamped(int index, bool& leftClamped, bool& rightClamped) const
{
    // Finds the sides of a key that must be flat because the neighbour on that side has nearly the
    // same value. Both outputs are set on every path, so callers need not reset them between
    // calls.
    leftClamped = rightClamped = false;
    int flags = Flags(index);
    // Both masked bits must be set; with one of them missing neither side is clamped.
    if ((flags & 0x1100) != 0x1100)
        return;
    float v = Key(index).mValue;
    // The left side can be clamped only when a cubic segment arrives there. The index test comes
    // first and keeps the reads of key #index-1 within the curve.
    bool previousCubic = index >= 1 && IsCubic(Flags(index - 1));
    bool broken = (flags & KFCURVE_GENERIC_BREAK) != 0;
    // Values count as equal within 0.0001, so 2.0 and 2.00005 clamp. An unbroken key has one
    // tangent through both sides, which makes one flat side flatten the other; a broken key goes
    // on to test its right side separately.
    if (previousCubic && std::fabs(v - Key(index - 1).mValue) <= 1e-4f) {
        leftClamped = true;
        if (!broken) {
            rightClamped = true;
            return;
        }
    }
    if (index == mKeyCount - 1)
        return;
    if (std::fabs(v - Key(index + 1).mValue) <= 1e-4f) {
        rightClamped = true;
        if (!broken && previousCubic)
            leftClamped = true;
    }
}

// ---- auto values

float KFCurve::KeyGetRightAuto(int index, bool applyClamp)
{
    // Gives the right slope as an auto value. A cubic auto key returns what it stores, unless
    // clamping is asked for and applies; then the flat derivative is converted below. Passing
    // false for applyClamp yields the raw stored value.
    if (IsCubicAuto(index)) {
        bool left = false, right = false;
        if (applyClamp)
            IsClamped(index, left, right);
        if (!right)
            return Attr(index)->mData[0];
    }
    if (index == mKeyCount - 1)
        return 0.0f;
    // Keys in other modes hold no auto value, so their effective derivative is converted to one.
    double bezier = KeyGetRightDerivative(index), value = 0.0;
    KFCURVE_ComputeRightAutoFromBezierForKey(value, bezier, this, index);
    return float(value);
}

float KFCurve::KeyGetLeftAuto(int index, bool applyClamp)
{
    // Key 0 has no predecessor to hold a left value, so an auto key answers with its right one.
    if (index == 0)
        return IsCubicAuto(0) ? Attr(0)->mData[0] : 0.0f;
    // The segment's interpolation goes before the key's own mode, as in KeyGetLeftDerivative: a
    // constant segment answers 0 and a linear one 100, without reading any stored value.
    int pFlags = Flags(index - 1);
    if (IsConstant(pFlags))
        return 0.0f;
    if (IsLinear(pFlags))
        return 100.0f;
    bool left = false, right = false;
    if (applyClamp)
        IsClamped(index, left, right);
    // Either the key stores no auto value or the clamp overrides it, so the effective derivative
    // is converted.
    if (!IsCubicAuto(index) || left) {
        double bezier = KeyGetLeftDerivative(index), value = 0.0;
        KFCURVE_ComputeLeftAutoFromBezierForKey(value, bezier, this, index);
        return float(value);
    }
    if (!(IsCubic(pFlags) && ModeOf(pFlags) == eTCB))
        return Attr(index - 1)->mData[1];
    // The predecessor's slot holds a TCB continuity here, so the answer comes from this key: 100
    // when broken, otherwise its right auto value negated.
    return (Flags(index) & KFCURVE_GENERIC_BREAK) ? 100.0f : -Attr(index)->mData[0];
}

// ---- setting derivatives

void KFCurve::KeySetRightDerivative(int index, float derivative)
{
    int flags = Flags(index);
    // The right slope shapes the segment that starts at this key, so the call has no effect on the
    // last key or on a key that is not cubic.
    if (index >= mKeyCount - 1 || !IsCubic(flags))
        return;
    CandidateClear();
    Mode mode = ModeOf(flags);
    // Auto keys store an auto value, so the derivative is converted before it is written; user
    // keys store it as given. A TCB key matches neither branch and keeps its data, since this slot
    // is its tension.
    if (mode == eAuto || (flags & 0xF00) == 0x900) {
        double bezier = derivative, value = 0.0;
        KFCURVE_ComputeRightAutoFromBezierForKey(value, bezier, this, index);
        KeySetDataDouble(index, eRightSlope, float(value));
    } else if (mode == eUser || mode == eBreak) {
        KeySetDataDouble(index, eRightSlope, derivative);
    }
}

void KFCurve::KeySetLeftDerivative(int index, float derivative)
{
    // An index equal to the key count is allowed: the left slope is stored with the predecessor,
    // so it can be set before the key itself exists.
    if (index < 1 || index > mKeyCount)
        return;
    KeyModifyBegin();
    int p = index - 1;
    int pFlags = Flags(p);
    // For a key that does not exist yet the flags are taken as 0, and the conversions below, which
    // need the key, are not used.
    bool exists = index < mKeyCount;
    int flags = exists ? Flags(index) : 0;
    auto toAuto = [this, index](float d) {
        double bezier = d, value = 0.0;
        KFCURVE_ComputeLeftAutoFromBezierForKey(value, bezier, this, index);
        return float(value);
    };
    if (IsConstant(pFlags) || IsLinear(pFlags)) {
        // The value is kept although the getters ignore it while the segment is constant or
        // linear.
        KeySetDataDouble(p, eNextLeftSlope, derivative);
    } else if (IsCubic(pFlags)) {
        // A TCB predecessor matches neither branch below: writing a slope to that slot would
        // overwrite its continuity.
        Mode pMode = ModeOf(pFlags);
        if (pMode == eAuto) {
            bool direct = !exists || (flags & 0x40E) == 0x408;
            KeySetDataDouble(p, eNextLeftSlope, direct ? derivative : toAuto(derivative));
        } else if (pMode == eUser || pMode == eBreak) {
            // The slot belongs to the predecessor but is read by the rules of this key. A cubic
            // key outside the user modes gets an auto value there; a user key, a non-cubic key or
            // one that does not exist yet gets the plain derivative.
            bool convert = exists && IsCubic(flags) && !(flags & KFCURVE_TANGEANT_USER);
            KeySetDataDouble(p, eNextLeftSlope, convert ? toAuto(derivative) : derivative);
        }
    }
    // Keys whose flags match this pattern get the same derivative on their right side, which keeps
    // the two sides equal. Other keys change on the left alone.
    if (exists && (flags & 0xF0E) == 0x408)
        KeySetRightDerivative(index, derivative);
    KeyModifyEnd();
}

void KFCurve::KeySetRightAuto(int index, float value)
{
    KeyModifyBegin();
    int flags = Flags(index);
    if (index < mKeyCount - 1 && IsCubic(flags)) {
        // The reverse of KeySetRightDerivative: here the auto key stores the value as given and
        // the user key needs it converted to a derivative. TCB keys are left as they are.
        Mode mode = ModeOf(flags);
        if (mode == eAuto) {
            KeySetDataDouble(index, eRightSlope, value);
        } else if (mode == eUser || mode == eBreak) {
            double bezier = 0.0, autoValue = value;
            KFCURVE_ComputeRightBezierFromAutoForKey(bezier, autoValue, this, index);
            KeySetDataDouble(index, eRightSlope, float(bezier));
        }
    } else if (index == mKeyCount - 1 && IsCubicAuto(index)) {
        // The last key has no right segment, yet its auto value is still kept, because
        // KeyGetRightAuto and KeyGetRightDerivativeInfo return it.
        KeySetDataDouble(index, eRightSlope, value);
    }
    KeyModifyEnd();
}

void KFCurve::KeySetLeftAuto(int index, float value)
{
    // The same index range as KeySetLeftDerivative, with one past the last key allowed.
    if (index < 1 || index > mKeyCount)
        return;
    KeyModifyBegin();
    int p = index - 1;
    int pFlags = Flags(p);
    bool exists = index < mKeyCount;
    int flags = exists ? Flags(index) : 0;
    auto toBezier = [this, index](float a) {
        double bezier = 0.0, autoValue = a;
        KFCURVE_ComputeLeftBezierFromAutoForKey(bezier, autoValue, this, index);
        return float(bezier);
    };
    if (IsConstant(pFlags) || IsLinear(pFlags)) {
        KeySetDataDouble(p, eNextLeftSlope, value);
    } else if (IsCubic(pFlags)) {
        // The slot must end up in the form in which it will be read: an auto value, or a
        // derivative converted by toBezier. The predecessor's mode picks the rule and this key's
        // flags pick the form. A TCB predecessor is not written at all.
        Mode pMode = ModeOf(pFlags);
        if (pMode == eAuto) {
            bool convert = exists && (flags & 0x10E) == 0x8;
            KeySetDataDouble(p, eNextLeftSlope, convert ? toBezier(value) : value);
        } else if (pMode == eUser || pMode == eBreak) {
            bool direct = !exists || (flags & 0x10E) == 0x108;
            KeySetDataDouble(p, eNextLeftSlope, direct ? value : toBezier(value));
        }
    }
    if (exists && (flags & 0xF0E) == 0x408)
        KeySetRightAuto(index, value);
    KeyModifyEnd();
}

void KFCurve::KeyIncRightDerivative(int index, float increment)
{
    CandidateClear();
    int flags = Flags(index);
    // Adding to the slot makes sense only where it holds a derivative, so auto and TCB keys are
    // left unchanged.
    if (index < mKeyCount - 1 && IsCubic(flags) && IsUserOrBreak(flags))
        KeySetDataDouble(index, eRightSlope, Attr(index)->mData[0] + increment);
}

void KFCurve::KeyIncLeftDerivative(int index, float increment)
{
    CandidateClear();
    if (index < 1)
        return;
    // The predecessor's mode alone decides here; this key's own mode is not consulted.
    int pFlags = Flags(index - 1);
    if (IsCubic(pFlags) && IsUserOrBreak(pFlags))
        KeySetDataDouble(index - 1, eNextLeftSlope, Attr(index - 1)->mData[1] + increment);
}

void KFCurve::KeyMultDerivative(int index, float factor)
{
    if (!(Flags(index) & (KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK)))
        return;
    KeyModifyBegin();
    // Both sides are read before either is written. A user key after a TCB key borrows its right
    // slope as its left one, so with a factor of 2 and a slope of 3, a left side read after the
    // first write would already be 6 and would be scaled again to 12.
    float right = KeyGetRightDerivative(index);
    float left = KeyGetLeftDerivative(index);
    KeySetRightDerivative(index, factor * right);
    KeySetLeftDerivative(index, factor * left);
    KeyModifyEnd();
}

// ---- derivative information

KFCurveTangeantInfo KFCurve::KeyGetLeftDerivativeInfo(int index)
{
    KFCurveTangeantInfo info;
    info.mDerivative = KeyGetLeftDerivative(index);
    // Key 0 has no predecessor, so its weight and velocity fields keep the defaults of the
    // structure. For other keys an unset flag gives a weight of one third and a velocity of 0,
    // whatever the words hold.
    if (index >= 1) {
        int pFlags = Flags(index - 1);
        const KPriFCurveKeyAttr* pAttr = Attr(index - 1);
        info.mWeighted = (pFlags & KFCURVE_WEIGHTED_NEXT_LEFT) != 0;
        info.mWeight = info.mWeighted ? StoredToFloat(pAttr->GetWeight(1)) : kKFCurveOneThird;
        info.mHasVelocity = (pFlags & KFCURVE_VELOCITY_NEXT_LEFT) != 0;
        info.mVelocity = info.mHasVelocity ? StoredToFloat(pAttr->GetVelocity(1)) : 0.0f;
    }
    // The auto value is taken without clamping, so the caller gets the stored value even where the
    // derivative above is flattened.
    info.mAuto = KeyGetLeftAuto(index, false);
    return info;
}

KFCurveTangeantInfo KFCurve::KeyGetRightDerivativeInfo(int index)
{
    KFCurveTangeantInfo info;
    info.mDerivative = KeyGetRightDerivative(index);
    bool last = index == mKeyCount - 1;
    int flags = Flags(index);
    // The last key has no right segment and keeps the structure's default weight and velocity.
    if (!last) {
        info.mWeight = KeyGetRightTangeantWeight(index);
        info.mWeighted = KeyIsRightTangeantWeighted(index);
        info.mVelocity = KeyGetRightTangeantVelocity(index);
        info.mHasVelocity = KeyIsRightTangeantVelocity(index);
    }
    // A cubic auto key reports its stored value, which may differ from the derivative above when
    // the key is clamped. Other keys have the derivative converted.
    if (IsCubicAuto(index)) {
        info.mAuto = Attr(index)->mData[0];
    } else if (!last) {
        double bezier = info.mDerivative, value = 0.0;
        KFCURVE_ComputeRightAutoFromBezierForKey(value, bezier, this, index);
        info.mAuto = float(value);
    }
    (void)flags;
    return info;
}

void KFCurve::KeySetLeftDerivativeInfo(int index, KFCurveTangeantInfo info, bool forceDerivative)
{
    if (index <= 0 || index >= mKeyCount || ModeOf(Flags(index)) == eTCB)
        return;
    // Taken before the edits below, so the choice between auto value and derivative rests on the
    // key as it was on entry.
    int entryFlags = Flags(index);
    KeyModifyBegin();
    int p = index - 1;
    int pFlags = Flags(p);
    bool pCubic = IsCubic(pFlags);
    bool pTCB = ModeOf(pFlags) == eTCB;
    // The flag is switched on, the weight is written, and the flag is then set to what info asks
    // for. The weight is thus stored even when the tangent ends up unweighted. A TCB predecessor
    // has its flag set but its weight left alone.
    if (pCubic && !pTCB) {
        KeySetTangeantWeightMode(p, KFCURVE_WEIGHTED_NEXT_LEFT, KFCURVE_WEIGHTED_NEXT_LEFT);
        KeyModifyBegin();
        KeySetDataDouble(p, eNextLeftWeight, info.mWeight);
        KeyModifyEnd();
    }
    if (pCubic)
        KeySetTangeantWeightMode(p, info.mWeighted ? KFCURVE_WEIGHTED_NEXT_LEFT : 0, KFCURVE_WEIGHTED_NEXT_LEFT);
    // Velocities follow the same order as weights: flag on, value, then the final flag.
    if (pCubic && !pTCB) {
        KeySetTangeantVelocityMode(p, KFCURVE_VELOCITY_NEXT_LEFT, KFCURVE_VELOCITY_NEXT_LEFT);
        KeyModifyBegin();
        KeySetDataDouble(p, eNextLeftVelocity, info.mVelocity);
        KeyModifyEnd();
    }
    if (pCubic)
        KeySetTangeantVelocityMode(p, info.mHasVelocity ? KFCURVE_VELOCITY_NEXT_LEFT : 0, KFCURVE_VELOCITY_NEXT_LEFT);
    // The auto value is used where the left side is evaluated from one: a cubic auto key, or a
    // non-cubic key that ends a cubic auto segment, as in KeyGetLeftDerivative.
    bool useAuto = ((entryFlags & KFCURVE_TANGEANT_AUTO) && IsCubic(Flags(index))) ||
                   (!IsCubic(Flags(index)) && pCubic && ModeOf(pFlags) == eAuto);
    if (!forceDerivative && useAuto)
        KeySetLeftAuto(index, info.mAuto);
    else
        KeySetLeftDerivative(index, info.mDerivative);
    KeyModifyEnd();
}

void KFCurve::KeySetRightDerivativeInfo(int index, KFCurveTangeantInfo info, bool forceDerivative)
{
    int entryFlags = Flags(index);
    if (ModeOf(entryFlags) == eTCB)
        return;
    CandidateClear();
    KeyModifyBegin();
    if (index < mKeyCount - 1 && IsCubic(entryFlags)) {
        // The same order as on the left side: the flag is raised, the value stored, and the flag
        // then set to the state that info asks for.
        KeySetTangeantWeightMode(index, KFCURVE_WEIGHTED_RIGHT, KFCURVE_WEIGHTED_RIGHT);
        KeyModifyBegin();
        KeySetDataDouble(index, eRightWeight, info.mWeight);
        KeyModifyEnd();
        KeySetTangeantWeightMode(index, info.mWeighted ? KFCURVE_WEIGHTED_RIGHT : 0, KFCURVE_WEIGHTED_RIGHT);
        KeySetTangeantVelocityMode(index, KFCURVE_VELOCITY_RIGHT, KFCURVE_VELOCITY_RIGHT);
        KeyModifyBegin();
        KeySetDataDouble(index, eRightVelocity, info.mVelocity);
        KeyModifyEnd();
        KeySetTangeantVelocityMode(index, info.mHasVelocity ? KFCURVE_VELOCITY_RIGHT : 0, KFCURVE_VELOCITY_RIGHT);
        if (!forceDerivative && (entryFlags & KFCURVE_TANGEANT_AUTO))
            KeySetRightAuto(index, info.mAuto);
        else
            KeySetRightDerivative(index, info.mDerivative);
    } else if (index == mKeyCount - 1 && (entryFlags & KFCURVE_TANGEANT_AUTO) && IsCubic(entryFlags)) {
        // With no segment to the right, the auto value is all that is kept for the last key;
        // weight, velocity and forceDerivative are not considered.
        KeySetDataDouble(index, eRightSlope, info.mAuto);
    }
    KeyModifyEnd();
}

// ---- raw data

void KFCurve::KeySetDataDouble(int index, EKFCurveDataIndex dataIndex, float value)
{
    // Keys without an attribute are skipped, so the writers above need not test for one.
    if (!Attr(index))
        return;
    const KPriFCurveKeyAttr* attr = Attr(index);
    switch (dataIndex) {
    case eRightSlope:
    case eNextLeftSlope:
        // An unchanged value returns early: the attribute stays shared and no event is raised.
        if (attr->mData[dataIndex] == value)
            return;
        // Other keys may share this attribute, so it is separated before the write. The attribute
        // is then fetched again, because the pointer read earlier may still be the shared one.
        KeyAttrSeparate(index);
        Attr(index)->mData[dataIndex] = value;
        break;
    case eRightWeight:
    case eNextLeftWeight: {
        // Side 0 is the key's own right tangent and side 1 the left tangent of the next key.
        int side = dataIndex - eRightWeight;
        // The comparison is made on the decoded value. Since storing truncates, writing 0.5 twice
        // counts as a change both times: the stored 4999 reads back as about 0.49995.
        if (StoredToFloat(attr->GetWeight(side)) == value)
            return;
        KeyAttrSeparate(index);
        Attr(index)->SetWeight(side, WeightToStored(value));
        break;
    }
    case eRightVelocity:
    case eNextLeftVelocity: {
        int side = dataIndex - eRightVelocity;
        if (StoredToFloat(attr->GetVelocity(side)) == value)
            return;
        KeyAttrSeparate(index);
        Attr(index)->SetVelocity(side, VelocityToStored(value));
        break;
    }
    default:
        return;
    }
    CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, index);
}

void KFCurve::KeySetDataFloat(int index, EKFCurveDataIndex dataIndex, float value)
{
    // Writes one of the first three data words as it is, with no packing. Word 2 carries the two
    // packed weights, so a value for it must already have that form.
    if (!Attr(index) || dataIndex < 0 || dataIndex > 2)
        return;
    if (Attr(index)->mData[dataIndex] == value)
        return;
    KeyAttrSeparate(index);
    Attr(index)->mData[dataIndex] = value;
    CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, index);
}

// ---- weights and velocities

void TangentWeightAndAdjustTangent(EKFCurveDataIndex index, float weight, float* data)
{
    if (index != eRightWeight && index != eNextLeftWeight)
        return;
    // A NaN leaves slope and weight untouched, while KeySetDataDouble would store the smallest
    // weight.
    if (weight != weight)
        return;
    double clamped = weight < 0.99f ? double(weight) : 0.99;
    double scaled = 9999.0 * clamped;
    int stored = scaled < 1.0 ? 1 : int(scaled);
    int side = index - eRightWeight;
    // For small weights the truncation is a large part of the value, so the slope is scaled to
    // keep slope times weight the same. A weight of 0.00015 scales to 1.49985 and is stored as 1;
    // a slope of 2 then becomes 2.9997.
    if (clamped < 0.010001)
        data[side] = float(data[side] * (scaled / stored));
    // Both weights share data word 2. Passing it through a temporary attribute lets SetWeight
    // replace one side and keep the other.
    KPriFCurveKeyAttr words{};
    words.mData[2] = data[2];
    words.SetWeight(side, short(stored));
    data[2] = words.mData[2];
}

void KFCurve::SetWeightAdjust(int index, int dataIndex, float weight)
{
    // Changed in place, but never in an attribute that other keys share.
    KeyAttrSeparate(index);
    TangentWeightAndAdjustTangent(EKFCurveDataIndex(dataIndex), weight, Attr(index)->mData);
}

void KFCurve::KeySetRightTangeantWeight(int index, float weight, bool adjustTangent)
{
    if (index >= mKeyCount - 1 || !IsCubic(Flags(index)))
        return;
    KeyModifyBegin();
    // The flag is needed along with the weight: without it KeyGetRightTangeantWeight goes on
    // answering one third.
    KeySetTangeantWeightMode(index, KFCURVE_WEIGHTED_RIGHT, KFCURVE_WEIGHTED_RIGHT);
    if (adjustTangent)
        SetWeightAdjust(index, eRightWeight, weight);
    else
        KeySetDataDouble(index, eRightWeight, weight);
    KeyModifyEnd();
}

void KFCurve::KeySetLeftTangeantWeight(int index, float weight, bool adjustTangent)
{
    if (index < 1)
        return;
    // The predecessor holds the left weight, so its interpolation and mode decide whether one can
    // be set; a TCB predecessor takes none.
    int pFlags = Flags(index - 1);
    if (!IsCubic(pFlags) || ModeOf(pFlags) == eTCB)
        return;
    KeyModifyBegin();
    KeySetTangeantWeightMode(index - 1, KFCURVE_WEIGHTED_NEXT_LEFT, KFCURVE_WEIGHTED_NEXT_LEFT);
    if (adjustTangent)
        SetWeightAdjust(index - 1, eNextLeftWeight, weight);
    else
        KeySetDataDouble(index - 1, eNextLeftWeight, weight);
    KeyModifyEnd();
}

void KFCurve::KeySetRightTangeantWeightedMode(int index, bool weighted)
{
    // Changes the flag alone. The stored weight stays in place and counts again once the flag is
    // switched back on.
    if (index < mKeyCount - 1 && IsCubic(Flags(index)))
        KeySetTangeantWeightMode(index, weighted ? KFCURVE_WEIGHTED_RIGHT : 0, KFCURVE_WEIGHTED_RIGHT);
}

void KFCurve::KeySetLeftTangeantWeightedMode(int index, bool weighted)
{
    if (index >= 1 && IsCubic(Flags(index - 1)))
        KeySetTangeantWeightMode(index - 1, weighted ? KFCURVE_WEIGHTED_NEXT_LEFT : 0, KFCURVE_WEIGHTED_NEXT_LEFT);
}

void KFCurve::KeySetRightTangeantVelocity(int index, float velocity)
{
    if (index >= mKeyCount - 1 || !IsCubic(Flags(index)))
        return;
    KeyModifyBegin();
    // As with weights, the flag has to be set for the getter to return the stored velocity and not
    // 0.
    KeySetTangeantVelocityMode(index, KFCURVE_VELOCITY_RIGHT, KFCURVE_VELOCITY_RIGHT);
    KeySetDataDouble(index, eRightVelocity, velocity);
    KeyModifyEnd();
}

void KFCurve::KeySetLeftTangeantVelocity(int index, float velocity)
{
    if (index < 1)
        return;
    int pFlags = Flags(index - 1);
    if (!IsCubic(pFlags) || ModeOf(pFlags) == eTCB)
        return;
    KeyModifyBegin();
    KeySetTangeantVelocityMode(index - 1, KFCURVE_VELOCITY_NEXT_LEFT, KFCURVE_VELOCITY_NEXT_LEFT);
    KeySetDataDouble(index - 1, eNextLeftVelocity, velocity);
    KeyModifyEnd();
}

void KFCurve::KeySetRightTangeantVelocityMode(int index, bool velocity)
{
    if (index < mKeyCount - 1 && IsCubic(Flags(index)))
        KeySetTangeantVelocityMode(index, velocity ? KFCURVE_VELOCITY_RIGHT : 0, KFCURVE_VELOCITY_RIGHT);
}

void KFCurve::KeySetLeftTangeantVelocityMode(int index, bool velocity)
{
    if (index >= 1 && IsCubic(Flags(index - 1)))
        KeySetTangeantVelocityMode(index - 1, velocity ? KFCURVE_VELOCITY_NEXT_LEFT : 0, KFCURVE_VELOCITY_NEXT_LEFT);
}

void KFCurve::SetFlagsMasked(int index, unsigned mode, unsigned mask, int event)
{
    KPriFCurveKeyAttr* attr = Attr(index);
    if (!attr)
        return;
    // Bits outside the mask are kept and those inside come from mode: flags 1010 with mode 0100
    // and mask 0110 give 1100 in binary.
    int flags = int((unsigned(attr->mFlags) & ~mask) | (mode & mask));
    if (flags == attr->mFlags)
        return;
    // As in KeySetDataDouble, the attribute is separated first and then fetched again, so that
    // other keys sharing it keep their flags.
    KeyAttrSeparate(index);
    Attr(index)->mFlags = flags;
    CallbackAddEvent(event, index);
}

void KFCurve::KeySetTangeantWeightMode(int index, unsigned mode, unsigned mask)
{
    // The mask is cut down to the weight bits, so a caller cannot change the tangent mode or
    // interpolation through this method.
    SetFlagsMasked(index, mode, mask & KFCURVE_WEIGHTED_ALL, KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY);
}

void KFCurve::KeySetTangeantVelocityMode(int index, unsigned mode, unsigned mask)
{
    SetFlagsMasked(index, mode, mask & KFCURVE_VELOCITY_ALL, KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY);
}

float KFCurve::KeyGetLeftTangeantWeight(int index) const
{
    // The left side depends on the predecessor's flag alone; its interpolation is not tested,
    // unlike on the right side.
    if (index <= 0 || !(Flags(index - 1) & KFCURVE_WEIGHTED_NEXT_LEFT))
        return kKFCurveOneThird;
    return StoredToFloat(Attr(index - 1)->GetWeight(1));
}

bool KFCurve::KeyIsLeftTangeantWeighted(int index) const
{
    return index > 0 && (Flags(index - 1) & KFCURVE_WEIGHTED_NEXT_LEFT) != 0;
}

float KFCurve::KeyGetLeftTangeantVelocity(int index) const
{
    if (index <= 0 || !(Flags(index - 1) & KFCURVE_VELOCITY_NEXT_LEFT))
        return 0.0f;
    return StoredToFloat(Attr(index - 1)->GetVelocity(1));
}

bool KFCurve::KeyIsLeftTangeantVelocity(int index) const
{
    return index > 0 && (Flags(index - 1) & KFCURVE_VELOCITY_NEXT_LEFT) != 0;
}

bool KFCurve::KeyIsRightTangeantWeighted(int index) const
{
    int flags = Flags(index);
    // A right weight counts only on a cubic key that is not the last and has at least one of the
    // masked mode bits. KeyGetRightTangeantWeight relies on this test and answers one third when
    // it fails.
    return index < mKeyCount - 1 && IsCubic(flags) && (flags & KFCURVE_WEIGHTED_RIGHT) && (flags & 0xD00);
}

float KFCurve::KeyGetRightTangeantWeight(int index) const
{
    return KeyIsRightTangeantWeighted(index) ? StoredToFloat(Attr(index)->GetWeight(0)) : kKFCurveOneThird;
}

bool KFCurve::KeyIsRightTangeantVelocity(int index) const
{
    int flags = Flags(index);
    return index < mKeyCount - 1 && IsCubic(flags) && (flags & KFCURVE_VELOCITY_RIGHT) && (flags & 0xD00);
}

float KFCurve::KeyGetRightTangeantVelocity(int index) const
{
    return KeyIsRightTangeantVelocity(index) ? StoredToFloat(Attr(index)->GetVelocity(0)) : 0.0f;
}

// ---- modes and display

void KFCurve::KeySetTangeantMode(int index, unsigned mode, bool noTimeIndependent)
{
    KPriFCurveKeyAttr* attr = Attr(index);
    if (!attr)
        return;
    unsigned bits = mode & KFCURVE_TANGEANT_ALL;
    // Auto mode on a cubic key also asks for the time-independent rule, under which an auto value
    // near 0 follows the chord between the neighbours. noTimeIndependent suppresses that.
    if ((bits & KFCURVE_TANGEANT_AUTO) && IsCubic(attr->mFlags) && !noTimeIndependent)
        bits |= KFCURVE_GENERIC_TIME_INDEPENDENT;
    SetFlagsMasked(index, bits, KFCURVE_TANGEANT_ALL, KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY);
}

void KFCurve::KeySetTangeantVisibility(int index, unsigned visibility)
{
    // Visibility does not alter the curve's shape, so a display event is raised in place of the
    // key events.
    SetFlagsMasked(index, visibility, KFCURVE_TANGEANT_SHOW_BOTH, KFCURVEEVENT_DISPLAY);
}

// ---- Bezier handles

float KFCurve::KeyGetRightBezierTangeant(int index)
{
    int n = mKeyCount;
    if (n == 0)
        return 0.0f;
    if (n == 1 || index == n - 1)
        return Key(index).mValue;
    int flags = Flags(index);
    // The handle lies a third of the way along the segment; the stored weight is not used. Value
    // 10, derivative 6 and a Dt of 0.5 give 10 + 6 * 0.5 / 3 = 11. A constant segment, or the last
    // key, has its handle at the key's value.
    if (IsCubic(flags) || IsLinear(flags))
        return Key(index).mValue + KeyGetRightDerivative(index) * Dt(index, index + 1) / 3.0f;
    if (IsConstant(flags))
        return Key(index).mValue;
    return 0.0f;
}

float KFCurve::KeyGetLeftBezierTangeant(int index)
{
    int n = mKeyCount;
    if (n == 0)
        return 0.0f;
    if (index == 0 || n == 1)
        return Key(0).mValue;
    int pFlags = Flags(index - 1);
    // The left handle goes back in time, so the step is subtracted: the same numbers give 10 - 1 =
    // 9.
    if (IsCubic(pFlags) || IsLinear(pFlags))
        return Key(index).mValue - KeyGetLeftDerivative(index) * Dt(index - 1, index) / 3.0f;
    if (IsConstant(pFlags))
        return Key(index).mValue;
    return 0.0f;
}

void KFCurve::KeySetRightBezierTangeant(int index, float value)
{
    // Inverts KeyGetRightBezierTangeant: a handle at 11 over a Dt of 0.5 gives (11 - 10) / 0.5 * 3
    // = 6. The mode rules of KeySetRightDerivative then decide how, and whether, it is stored.
    if (index < mKeyCount - 1)
        KeySetRightDerivative(index, (value - Key(index).mValue) / Dt(index, index + 1) * 3.0f);
}

void KFCurve::KeySetLeftBezierTangeant(int index, float value)
{
    // The factor is negative because the handle lies before the key: a handle at 9 gives (9 - 10)
    // / 0.5 * -3 = 6. Unlike KeySetLeftDerivative, the key must exist, since its value is read.
    if (index >= 1 && index < mKeyCount)
        KeySetLeftDerivative(index, (value - Key(index).mValue) / Dt(index - 1, index) * -3.0f);
}

} // namespace zudavi
