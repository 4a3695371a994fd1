// Rotation nodes through quaternions: the Euler values at the keys around a time become orientations that are
// interpolated (classic Bezier, slerp, spherical cubic, tangent dependent) and turned back into angles. A
// rotation node writes exactly three values, whatever the path.

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

#include <cmath>

namespace zudavi {

namespace {

// Compared with 1 - |cos|, not with an angle. Below it sin(theta) is too close to zero to divide
// by, so the slerp uses linear weights instead.
constexpr double kRotationSlerpEpsilon = kZozEpsilon;

double RotationSeconds(ZozTime from, ZozTime to)
{
    return KFCurve::SecondsBetween(from, to);
}

void RotationWrite(double* values, const ZozVector4& angles)
{
    values[0] = angles[0];
    values[1] = angles[1];
    values[2] = angles[2];
}

// Index may come from the floor or ceil of a search result, so it is range-checked here, and a
// null curve simply has no key. The time must match exactly: a Y or Z key counts as a partner of
// an X key only when both stand at the same time.
bool RotationHasKeyAt(KFCurve* curve, int index, ZozTime time)
{
    return curve && index >= 0 && index < curve->KeyGetCount() && curve->KeyGetTime(index) == time;
}

// Tension, continuity and bias of a TCB key.
void RotationTCB(KFCurve* curve, int index, double& tension, double& continuity, double& bias)
{
    // A key without attributes gets zero for all three, which makes the TCB formulas below give
    // the plain average of the two neighbouring rates.
    const KPriFCurveKeyAttr* attr = curve->KeyGetAttr(index);
    tension = attr ? attr->mData[eTCBTension] : 0.0;
    continuity = attr ? attr->mData[eTCBContinuity] : 0.0;
    bias = attr ? attr->GetBias() : 0.0;
}

// The mask keeps the other tangent bits and the break bit, so comparing the result with
// KFCURVE_TANGEANT_TCB succeeds only when none of them is set beside it. Any other combination
// falls through to the auto or user branch.
int RotationTangentBits(int flags)
{
    return flags & (KFCURVE_TANGEANT_AUTO | KFCURVE_TANGEANT_TCB | KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK);
}

} // namespace

// Interpolates along the shorter arc. The angle comes from |cos|, and the weight of q changes sign
// when the dot product is negative, since q and -q are the same rotation. With cos = -0.5 and t =
// 0.5, theta is 60 degrees and the weights are about 0.577 and -0.577. At t = 1 the result may
// therefore be -q.
void KFCurveNodeSlerp(ZozQuaternion& result, const ZozQuaternion& p, const ZozQuaternion& q, double t)
{
    double cosTheta = p.DotProduct(q);
    double wp, wq;
    if (1.0 - std::fabs(cosTheta) > kRotationSlerpEpsilon) {
        double theta = std::acos(std::fabs(cosTheta));
        double sinTheta = std::sin(theta);
        wp = std::sin((1.0 - t) * theta) / sinTheta;
        wq = std::sin(t * theta) / sinTheta;
    } else {
        wp = 1.0 - t;
        wq = t;
    }
    if (cosTheta < 0.0)
        wq = -wq;
    result = p * wp + q * wq;
}

// Mirrors a through b on the unit sphere: with a at 0 degrees and b at 30 on one great circle, the
// result is at 60. This holds only for a b of unit length.
void doubleImpl(ZozQuaternion& result, ZozQuaternion& a, ZozQuaternion& b)
{
    result = b * (2.0 * a.DotProduct(b)) - a;
}

// Builds the spherical Bezier control point next to q1. The mirror image of q0 is averaged with q2
// to get the direction of travel, and the point lies a third of the way towards it. With q0, q1,
// q2 at 0, 30 and 90 degrees on one great circle, the mean is 75, so the point after q1 is at 45.
// For the point before q1 the mean is mirrored to -15, which gives 15.
void BezierPt(ZozQuaternion& result, ZozQuaternion& q0, ZozQuaternion& q1, ZozQuaternion& q2, bool after)
{
    ZozQuaternion reflected;
    doubleImpl(reflected, q0, q1);
    ZozQuaternion t = reflected + q2;
    // The sum of two unit quaternions is not of unit length, while both the mirroring and the
    // slerp below count on it.
    t.Normalize();
    if (!after) {
        ZozQuaternion mirrored;
        doubleImpl(mirrored, t, q1);
        t = mirrored;
    }
    KFCurveNodeSlerp(result, q1, t, 1.0 / 3.0);
}

// Evaluates the three channels independently, as plain angles. A missing channel yields 0, so
// three values are written in any case.
void KFCurveNode::RotationPlainEvaluate(double* values, ZozTime time, int* hint, bool candidate)
{
    for (int i = 0; i < 3; ++i) {
        values[i] = 0.0;
        if (KFCurveNode* channel = Get(i))
            EvaluateChannel(channel, &values[i], time, hint, candidate);
    }
}

// Records the blended angles as the candidates of the three channels. They come from all channels
// together, so what a single curve holds as its candidate is cleared first. Only a node of layer 0
// gets the total value and its time.
void KFCurveNode::RotationCandidateStore(ZozTime time, const double* values, bool candidate)
{
    if (!candidate)
        return;
    for (int i = 0; i < 3; ++i) {
        KFCurveNode* channel = Get(i);
        if (!channel)
            continue;
        if (channel->mFCurve)
            channel->mFCurve->CandidateClear();
        if (mLayerID == 0) {
            channel->mCandidateTotalMethod = eCandidateTotal;
            channel->mCandidateTotalTime = time;
            channel->mCandidateTotalValue[0] = values[i];
        }
    }
}

// The X curve decides which key interval is used, and Y and Z are only located relative to it.
// KeyFindAll gives a fractional index: 2.25 means keys 2 and 3 with a blend of 0.25. The returned
// pointer is just past the three values.
double* KFCurveNode::RotationNodeEvaluate(double* values, ZozTime time, int* hint, bool candidate, bool)
{
    KFCurveNode* x = Get(0);
    KFCurveNode* y = Get(1);
    KFCurveNode* z = Get(2);
    KFCurve* cx = x ? x->mFCurve : nullptr;
    // Y and Z are read key by key below: without their curves the channels go one by one.
    if (!x || !y || !z || mUseQuaternion == KFCURVENODE_QUAT_OFF || !cx || cx->KeyGetCount() <= 1 || !y->mFCurve ||
        !z->mFCurve) {
        RotationPlainEvaluate(values, time, hint, candidate);
        return values + 3;
    }
    double fX = cx->KeyFindAll(time, hint);
    double fY = y->mFCurve->KeyFindAll(time, hint);
    double fZ = z->mFCurve->KeyFindAll(time, hint);
    int b = int(std::floor(fX));
    int c = int(std::ceil(fX));
    int m = x->KeyGetCount(false);
    // Equal b and c mean there is no interval to blend over, so the channels are evaluated
    // directly. The node's key count and the curve's are asked separately, and c must be below
    // both because key times are read from the curve.
    if (b == c || b < 0 || c < 0 || b >= m || c >= m || c >= cx->KeyGetCount()) {
        RotationPlainEvaluate(values, time, hint, candidate);
        return values + 3;
    }
    ZozTime tb = cx->KeyGetTime(b);
    ZozTime tc = cx->KeyGetTime(c);
    ZozTime delta = tc - tb;
    // Where a neighbour key is missing, its time is placed one interval length away. With keys
    // only at 10 and 14, tPrev is 6 and tNext is 18.
    ZozTime tPrev = b >= 1 ? cx->KeyGetTime(b - 1) : tb - delta;
    ZozTime tNext = c + 1 < m ? cx->KeyGetTime(c + 1) : tc + delta;
    bool hasNext = c + 1 < m;
    bool hasPrevious = b > 0;
    int bY = int(std::floor(fY)), cY = int(std::ceil(fY));
    int bZ = int(std::floor(fZ)), cZ = int(std::ceil(fZ));
    switch (mUseQuaternion) {
    case KFCURVENODE_QUAT_CLASSIC:
        QuatEvaluateClassic(values, time, hint, candidate, fX, b, c, fY, bY, cY, fZ, bZ, cZ, hasNext, hasPrevious, x, y,
                            z);
        break;
    case KFCURVENODE_QUAT_SLERP:
        QuatEvaluateSlerp(values, fX, b, c, tPrev, tb, tc, tNext, false, false);
        break;
    case KFCURVENODE_QUAT_CUBIC:
        QuatEvaluateCubic(values, fX, b, c, tPrev, tb, tc, tNext, false, false);
        break;
    case KFCURVENODE_QUAT_TANGENT_DEPENDENT:
        QuatEvaluateTangentDependent(values, time, hint, candidate, fX, b, c, fY, bY, cY, fZ, bZ, cZ, hasNext,
                                     hasPrevious, x, y, z);
        break;
    default:
        return values + 3;
    }
    RotationCandidateStore(time, values, candidate);
    return values + 3;
}

// Samples the curves at a time, so Y and Z need no key there. Each channel starts from its own
// copy of the hint, as Evaluate takes it by pointer and could move it for the next channel.
ZozVector4 KFCurveNode::RotationEulerAt(ZozTime time, int hint)
{
    ZozVector4 angles;
    for (int i = 0; i < 3; ++i) {
        KFCurveNode* channel = Get(i);
        int channelHint = hint;
        if (channel && channel->mFCurve)
            angles[i] = channel->mFCurve->Evaluate(time, &channelHint);
    }
    return angles;
}

// Gives the orientations at the four times relative to the one at tb, which is returned as
// reference. Callers must multiply their result by it again, as RotationWriteRelative does.
void KFCurveNode::Make4Quaternions(int b, int c, ZozTime tPrev, ZozTime tb, ZozTime tc, ZozTime tNext,
                                   ZozQuaternion& q0, ZozQuaternion& q1, ZozQuaternion& q2, ZozQuaternion& q3,
                                   ZozAMatrix& reference)
{
    ZozRotationOrder order(mRotationOrder);
    ZozAMatrix m[4];
    order.V2M(m[0], RotationEulerAt(tPrev, b - 1));
    order.V2M(m[1], RotationEulerAt(tb, b));
    order.V2M(m[2], RotationEulerAt(tc, c));
    order.V2M(m[3], RotationEulerAt(tNext, c + 1));
    reference = m[1];
    ZozAMatrix inverse = reference.Inverse();
    for (ZozAMatrix& matrix : m)
        matrix = inverse * matrix;
    q0 = m[0].GetQ();
    q1 = m[1].GetQ();
    q2 = m[2].GetQ();
    q3 = m[3].GetQ();
    // Adjacent quaternions are brought into the same hemisphere so that blending takes the short
    // way. The order matters: q1 is settled against q0, then q2 against the final q1, then q3
    // against the final q2.
    if (q0.DotProduct(q1) < 0.0)
        q1 = -q1;
    if (q1.DotProduct(q2) < 0.0)
        q2 = -q2;
    if (q3.DotProduct(q2) < 0.0)
        q3 = -q3;
}

// Undoes the change of frame made when the quaternions were built: reference goes on the left
// because its inverse was applied on the left.
void KFCurveNode::RotationWriteRelative(double* values, const ZozAMatrix& reference, const ZozQuaternion& q)
{
    ZozAMatrix matrix;
    matrix.SetQ(q);
    ZozVector4 angles;
    ZozRotationOrder(mRotationOrder).M2V(angles, reference * matrix);
    RotationWrite(values, angles);
}

void KFCurveNode::QuatEvaluateSlerp(double* values, double index, int b, int c, ZozTime tPrev, ZozTime tb, ZozTime tc,
                                    ZozTime tNext, bool, bool)
{
    ZozQuaternion q0, q1, q2, q3;
    ZozAMatrix reference;
    Make4Quaternions(b, c, tPrev, tb, tc, tNext, q0, q1, q2, q3, reference);
    ZozQuaternion q;
    KFCurveNodeSlerp(q, q1, q2, index - b);
    RotationWriteRelative(values, reference, q);
}

// Runs De Casteljau's scheme with slerps in place of linear steps, over the control points q1, a,
// d, q2. Three slerps reduce to two and then to one, all with the same u, so the curve starts at
// q1 and ends at q2.
void KFCurveNode::QuatEvaluateCubic(double* values, double index, int b, int c, ZozTime tPrev, ZozTime tb, ZozTime tc,
                                    ZozTime tNext, bool, bool)
{
    ZozQuaternion q0, q1, q2, q3;
    ZozAMatrix reference;
    Make4Quaternions(b, c, tPrev, tb, tc, tNext, q0, q1, q2, q3, reference);
    ZozQuaternion a, d;
    BezierPt(a, q0, q1, q2, true);
    BezierPt(d, q1, q2, q3, false);
    double u = index - b;
    ZozQuaternion s1, s2, s3, s12, s23, q;
    KFCurveNodeSlerp(s1, q1, a, u);
    KFCurveNodeSlerp(s2, a, d, u);
    KFCurveNodeSlerp(s3, d, q2, u);
    KFCurveNodeSlerp(s12, s1, s2, u);
    KFCurveNodeSlerp(s23, s2, s3, u);
    KFCurveNodeSlerp(q, s12, s23, u);
    RotationWriteRelative(values, reference, q);
}

// Only the flags of the X key at the start of the interval select the path; Y and Z flags are not
// looked at.
void KFCurveNode::QuatEvaluateTangentDependent(double* values, ZozTime, int*, bool, double indexX, int bX, int cX,
                                               double, int, int, double, int, int, bool hasNext, bool hasPrevious,
                                               KFCurveNode* x, KFCurveNode*, KFCurveNode*)
{
    KFCurve* cx = x->mFCurve;
    ZozTime tb = cx->KeyGetTime(bX);
    ZozTime tc = cx->KeyGetTime(cX);
    ZozTime delta = tc - tb;
    ZozTime tPrev = hasPrevious ? cx->KeyGetTime(bX - 1) : tb - delta;
    ZozTime tNext = hasNext ? cx->KeyGetTime(cX + 1) : tc + delta;
    int flags = cx->KeyGetFlags(bX);
    if ((flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CONSTANT) {
        ZozQuaternion q0, q1, q2, q3;
        ZozAMatrix reference;
        Make4Quaternions(bX, cX, tPrev, tb, tc, tNext, q0, q1, q2, q3, reference);
        // A constant interval holds one orientation for its whole length: that of the key at its
        // end with KFCURVE_CONSTANT_NEXT, otherwise that of the key at its start.
        RotationWriteRelative(values, reference, (flags & KFCURVE_CONSTANT_NEXT) ? q2 : q1);
        return;
    }
    QuatEvaluateCubic(values, indexX, bX, cX, tPrev, tb, tc, tNext, false, false);
}

// Fills p with the Bezier points between X keys b and c, in the frame of reference. All three
// channels must have curves, and b and c must be valid X keys, as none of this is checked here.
// The Y and Z indices may miss their key; each use tests for that.
bool KFCurveNode::ClassicControlPoints(int b, int c, int bY, int cY, int bZ, int cZ, bool hasNext, bool hasPrevious,
                                       bool clampAuto, ZozQuaternion p[4], ZozAMatrix& reference)
{
    KFCurve* cx = Get(0)->mFCurve;
    KFCurve* cy = Get(1)->mFCurve;
    KFCurve* cz = Get(2)->mFCurve;
    ZozTime tb = cx->KeyGetTime(b);
    ZozTime tc = cx->KeyGetTime(c);
    ZozTime delta = tc - tb;
    ZozTime tPrev = hasPrevious ? cx->KeyGetTime(b - 1) : tb - delta;
    ZozTime tNext = hasNext ? cx->KeyGetTime(c + 1) : tc + delta;
    ZozTime third = ZozTime(delta.Get() / 3);

    ZozRotationOrder order(mRotationOrder);
    ZozAMatrix m[4];
    order.V2M(m[0], RotationEulerAt(tPrev, b - 1));
    order.V2M(m[1], RotationEulerAt(tb, b));
    order.V2M(m[2], RotationEulerAt(tc, c));
    order.V2M(m[3], RotationEulerAt(tNext, c + 1));
    reference = m[1];
    ZozAMatrix inverse = reference.Inverse();
    for (ZozAMatrix& matrix : m)
        matrix = inverse * matrix;
    // Without neighbours the motion is mirrored before and continued at the same rate after.
    if (!hasPrevious)
        m[0] = m[2].Inverse();
    // m[2] is the rotation from b to c, so applying it twice continues the motion: a 30 degree
    // step puts the missing key at 60. The signs are aligned only after these replacements.
    if (!hasNext)
        m[3] = m[2] * m[2];
    ZozQuaternion q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = m[i].GetQ();
    if (q[0].DotProduct(q[1]) < 0.0)
        q[1] = -q[1];
    if (q[1].DotProduct(q[2]) < 0.0)
        q[2] = -q[2];
    if (q[3].DotProduct(q[2]) < 0.0)
        q[3] = -q[3];

    double d01 = RotationSeconds(tPrev, tb);
    double d12 = RotationSeconds(tb, tc);
    double d23 = RotationSeconds(tc, tNext);
    // Change per second, component by component, over the three intervals. An interval without
    // length keeps its plain difference instead of being divided by zero.
    ZozQuaternion rateD = q[1] - q[0], rateE = q[2] - q[1], rateF = q[3] - q[2];
    if (d01 > 0.0)
        rateD = rateD / d01;
    if (d12 > 0.0)
        rateE = rateE / d12;
    if (d23 > 0.0)
        rateF = rateF / d23;

    // Makes a control point straight from Euler angles. X uses the Bezier tangent of its own key.
    // Y and Z use theirs only if they have a key at that same time, otherwise their curve's value
    // at offsetTime, a third into the interval.
    auto pointFrom = [&](bool right, ZozTime keyTime, int keyY, int keyZ, ZozTime offsetTime) {
        ZozVector4 angles;
        angles[0] = right ? cx->KeyGetRightBezierTangeant(right ? b : c) : cx->KeyGetLeftBezierTangeant(c);
        angles[1] = RotationHasKeyAt(cy, keyY, keyTime)
                        ? (right ? cy->KeyGetRightBezierTangeant(keyY) : cy->KeyGetLeftBezierTangeant(keyY))
                        : cy->Evaluate(offsetTime);
        angles[2] = RotationHasKeyAt(cz, keyZ, keyTime)
                        ? (right ? cz->KeyGetRightBezierTangeant(keyZ) : cz->KeyGetLeftBezierTangeant(keyZ))
                        : cz->Evaluate(offsetTime);
        ZozAMatrix matrix;
        order.V2M(matrix, angles);
        return (inverse * matrix).GetQ();
    };

    // Outgoing tangent at key b.
    int flagsB = cx->KeyGetFlags(b);
    ZozQuaternion h;
    // The tangent comes in two forms: a rate per second, still to be scaled and added to the key,
    // or a finished control point. This flag tells the assembly at the end which one it holds.
    bool hPoint = false;
    if (RotationTangentBits(flagsB) == KFCURVE_TANGEANT_TCB) {
        double t, cont, bias;
        RotationTCB(cx, b, t, cont, bias);
        // With all three parameters at 0 the outcome is (rateD + rateE) / 2. Tension 1 makes it
        // zero, which puts the control point on the key, and bias 1 with continuity 0 leaves rateD
        // alone.
        ZozQuaternion j = rateE * ((1.0 - cont) * (1.0 - bias));
        ZozQuaternion i = rateD * ((1.0 + cont) * (1.0 + bias));
        // With the previous key less than one time unit away there is no usable incoming rate, so
        // the outgoing one takes both places.
        if (tb.Get() - tPrev.Get() < 1)
            i = j;
        h = (i + j) * ((1.0 - t) / 2.0);
    } else if (flagsB & KFCURVE_TANGEANT_AUTO) {
        double ax = cx->KeyGetRightAuto(b, clampAuto);
        double ay = bY > 0 && RotationHasKeyAt(cy, bY, tb) ? cy->KeyGetRightAuto(bY, clampAuto) : 0.0;
        double az = bZ > 0 && RotationHasKeyAt(cz, bZ, tb) ? cz->KeyGetRightAuto(bZ, clampAuto) : 0.0;
        // The auto setting exists per angle, while a quaternion has four components: the fourth
        // takes the mean of the three.
        double autos[4] = {ax, ay, az, (ax + ay + az) / 3.0};
        for (int k = 0; k < 4; ++k) {
            double bezier = 0.0, toLeft = rateD[k], toRight = rateE[k];
            KFCURVE_ComputeRightBezierFromAuto(bezier, autos[k], toLeft, toRight);
            h[k] = bezier;
        }
    } else {
        h = pointFrom(true, tb, bY, bZ, tb + third);
        hPoint = true;
    }

    // Incoming tangent at key c.
    int flagsC = cx->KeyGetFlags(c);
    ZozQuaternion g;
    bool gPoint = false;
    if (RotationTangentBits(flagsC) == KFCURVE_TANGEANT_TCB) {
        double t, cont, bias;
        RotationTCB(cx, c, t, cont, bias);
        // Mirror of the outgoing case at key b: continuity acts with the opposite sign on the two
        // rates, so a value other than 0 gives the two sides of a key different tangents.
        ZozQuaternion i = rateE * ((1.0 + bias) * (1.0 - cont));
        ZozQuaternion j = rateF * ((1.0 - bias) * (1.0 + cont));
        if (tNext.Get() - tc.Get() < 1)
            j = i;
        g = (i + j) * ((1.0 - t) / 2.0);
    } else if (flagsC & KFCURVE_TANGEANT_AUTO) {
        double ax = cx->KeyGetLeftAuto(c, clampAuto);
        double ay = cY < cy->KeyGetCount() - 1 && RotationHasKeyAt(cy, cY, tc) ? cy->KeyGetLeftAuto(cY, clampAuto) : ax;
        double az = cZ < cz->KeyGetCount() - 1 && RotationHasKeyAt(cz, cZ, tc) ? cz->KeyGetLeftAuto(cZ, clampAuto) : ax;
        double autos[4] = {ax, ay, az, (ax + ay + az) / 3.0};
        for (int k = 0; k < 4; ++k) {
            double bezier = 0.0, toLeft = rateE[k], toRight = rateF[k];
            KFCURVE_ComputeLeftBezierFromAuto(bezier, autos[k], toLeft, toRight);
            g[k] = bezier;
        }
    } else {
        g = pointFrom(false, tc, cY, cZ, tc - third);
        gPoint = true;
    }

    // A Bezier control point lies a third of the interval along the tangent. Over 2 seconds, a
    // rate of 0.3 moves a component by 0.2.
    double span = d12 / 3.0;
    p[0] = q[1];
    p[3] = q[2];
    p[1] = hPoint ? h : q[1] + h * span;
    p[2] = gPoint ? g : q[2] - g * span;
    // Points converted from Euler angles arrive with an arbitrary sign, so the chain is aligned
    // once more from p[0] onwards. Otherwise a component-wise blend could pass near zero.
    if (p[1].DotProduct(p[0]) < 0.0)
        p[1] = -p[1];
    if (p[2].DotProduct(p[1]) < 0.0)
        p[2] = -p[2];
    if (p[3].DotProduct(p[2]) < 0.0)
        p[3] = -p[3];
    return true;
}

// The X key at the start of the interval chooses the path: linear blends two quaternions, cubic
// uses the Bezier points, and everything else evaluates the channels one by one.
void KFCurveNode::QuatEvaluateClassic(double* values, ZozTime time, int* hint, bool candidate, double indexX, int bX,
                                      int cX, double, int bY, int cY, double, int bZ, int cZ, bool hasNext,
                                      bool hasPrevious, KFCurveNode* x, KFCurveNode*, KFCurveNode*)
{
    KFCurve* cx = x->mFCurve;
    int interpolation = cx->KeyGetFlags(bX) & KFCURVE_INTERPOLATION_ALL;
    double u = indexX - bX;
    if (interpolation == KFCURVE_INTERPOLATION_LINEAR) {
        ZozQuaternion q0, q1, q2, q3;
        ZozAMatrix reference;
        ZozTime tb = cx->KeyGetTime(bX);
        ZozTime tc = cx->KeyGetTime(cX);
        ZozTime delta = tc - tb;
        ZozTime tPrev = hasPrevious ? cx->KeyGetTime(bX - 1) : tb - delta;
        ZozTime tNext = hasNext ? cx->KeyGetTime(cX + 1) : tc + delta;
        Make4Quaternions(bX, cX, tPrev, tb, tc, tNext, q0, q1, q2, q3, reference);
        RotationWriteRelative(values, reference, q1 * (1.0 - u) + q2 * u);
        return;
    }
    if (interpolation != KFCURVE_INTERPOLATION_CUBIC) {
        RotationPlainEvaluate(values, time, hint, candidate);
        return;
    }
    ZozQuaternion p[4];
    ZozAMatrix reference;
    ClassicControlPoints(bX, cX, bY, cY, bZ, cZ, hasNext, hasPrevious, true, p, reference);
    // De Casteljau with component-wise steps.
    ZozQuaternion a = p[0] * (1.0 - u) + p[1] * u;
    ZozQuaternion b = p[1] * (1.0 - u) + p[2] * u;
    ZozQuaternion c = p[2] * (1.0 - u) + p[3] * u;
    ZozQuaternion ab = a * (1.0 - u) + b * u;
    ZozQuaternion bc = b * (1.0 - u) + c * u;
    RotationWriteRelative(values, reference, ab * (1.0 - u) + bc * u);
}

// Leaves the four outputs untouched when there is no usable interval or quaternions are off. A
// time exactly on a key is accepted: the interval then has no length, so tangents given as rates
// leave the control points on the key.
void KFCurveNode::GetQuaternionInterpolationBezierPoints(ZozTime time, ZozQuaternion& start, ZozQuaternion& control1,
                                                         ZozQuaternion& control2, ZozQuaternion& end)
{
    KFCurveNode* x = Get(0);
    KFCurveNode* y = Get(1);
    KFCurveNode* z = Get(2);
    if (mUseQuaternion == KFCURVENODE_QUAT_OFF || !x || !y || !z || !x->mFCurve || !y->mFCurve || !z->mFCurve)
        return;
    KFCurve* cx = x->mFCurve;
    double fX = cx->KeyFindAll(time);
    int b = int(std::floor(fX));
    int c = int(std::ceil(fX));
    int m = cx->KeyGetCount();
    if (b < 0 || c < 0 || b >= m || c >= m)
        return;
    double fY = y->mFCurve->KeyFindAll(time);
    double fZ = z->mFCurve->KeyFindAll(time);
    ZozQuaternion p[4];
    ZozAMatrix reference;
    ClassicControlPoints(b, c, int(std::floor(fY)), int(std::ceil(fY)), int(std::floor(fZ)), int(std::ceil(fZ)),
                         c + 1 < m, b > 0, false, p, reference);
    // The points are relative to key b; multiplying by its orientation on the left makes them
    // absolute.
    ZozQuaternion orientation = reference.GetQ();
    start = orientation.Product(p[0]);
    control1 = orientation.Product(p[1]);
    control2 = orientation.Product(p[2]);
    end = orientation.Product(p[3]);
}

} // namespace zudavi
