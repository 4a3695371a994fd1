/*
 * Rewrites three Euler curves so that neighbouring keys no longer jump between equivalent angles.
 * The node form checks the node, records its layer type and rotation order, gathers the three
 * curves and passes them to the array form. That form first tries ApplyInPlace, which writes
 * straight into the curves; when this declines, it synchronises working copies, unrolls them key
 * by key against a running reference triple and then puts the span back. The layer type left by
 * the last node check decides how it is put back.
 */
#include "zudavi/animation/zozanimcurvefilterunroll.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterkeysync.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

#include <cmath>
#include <cstdint>

namespace zudavi {

namespace {

constexpr const char* kUnrollNotThree = "Number of animation curves is not 3";
constexpr double kUnrollEpsilon = kZozEpsilon;
constexpr double kUnrollDegreesPerRadian = kZozRadToDeg;

ZozVector4 UnrollValuesAt(ZozAnimCurve* const curves[3], int key)
{
    return ZozVector4(curves[0]->KeyGetValue(key), curves[1]->KeyGetValue(key), curves[2]->KeyGetValue(key), 1.0);
}

// Flat automatic tangents for a key whose user tangents no longer fit its flipped angles.
void UnrollForceAuto(ZozAnimCurve& curve, int key)
{
    if (curve.KeyGetInterpolation(key) != ZozAnimCurveDef::eInterpolationCubic)
        return;
    // Setting the break bit before comparing lets a key through whether or not that bit was on;
    // any other tangent mode is left as it is.
    if ((curve.KeyGetTangentMode(key) | ZozAnimCurveDef::eTangentGenericBreak) != ZozAnimCurveDef::eTangentBreak)
        return;
    curve.KeySetTangentMode(key, ZozAnimCurveDef::ETangentMode(0x6100));
    curve.KeySetLeftDerivative(key, 0.0f);
    curve.KeySetLeftTangentWeight(key, 1.0f / 3.0f, true);
    curve.KeySetRightDerivative(key, 0.0f);
    curve.KeySetRightTangentWeight(key, 1.0f / 3.0f, true);
}

} // namespace

ZozAnimCurveFilterUnroll::ZozAnimCurveFilterUnroll()
{
    Reset();
}

const char* ZozAnimCurveFilterUnroll::GetName() const
{
    return "Unroll Filter";
}

void ZozAnimCurveFilterUnroll::Reset()
{
    ZozAnimCurveFilter::Reset();
    mQualityTolerance = KFCURVE_GetRotationFilterUnrollQuality();
    mTestForPath = KFCURVE_GetRotationFilterUnrollTestForPath();
    mForceAutoTangents = false;
    mRotationOrder = ZozEuler::eOrderXYZ;
    // With this flag down, the next node given to Apply supplies the rotation order.
    mRotationOrderSet = false;
    mNodeLayerType = 0;
}

bool ZozAnimCurveFilterUnroll::NeedApply(ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterUnroll::NeedApply(ZozObject*, ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterUnroll::NeedApply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterUnroll::Apply(ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterUnroll::Apply(ZozObject*, ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterUnroll::Apply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterUnroll::NeedApply(ZozAnimCurve**, int count, ZozStatus* status)
{
    // The pointers are not looked at here, only the count; on refusal status gets a failure code
    // without a text.
    if (count == 3)
        return true;
    if (status) {
        status->Clear();
        status->SetCode(ZozStatus::eFailure);
    }
    return false;
}

bool ZozAnimCurveFilterUnroll::CheckNode(ZozAnimCurveNode& node, ZozStatus* status, bool takeOrder)
{
    if (status)
        status->Clear();
    if (!node.IsAnimated(false)) {
        ZozAnimCurveFilterFail(status, "At least one of the 3 channels should have one or more animation keys");
        return false;
    }
    KFCurveNode* legacy = node.GetKFCurveNode(false);
    if (!legacy)
        return false;
    mNodeLayerType = legacy->GetLayerType();
    // An order set by the caller wins over the node's. Taking the node's order does not raise
    // mRotationOrderSet, so a later node can bring its own.
    if (mNodeLayerType == KFCL_EULER_XYZ && takeOrder && !mRotationOrderSet)
        mRotationOrder = legacy->GetRotationOrder();
    // The layer type and the order are copied out before the release, and legacy is not used after
    // it.
    node.ReleaseKFCurveNode();
    if (mNodeLayerType != KFCL_EULER_XYZ) {
        ZozAnimCurveFilterFail(status, "Not an Euler rotation node");
        return false;
    }
    return true;
}

bool ZozAnimCurveFilterUnroll::NeedApply(ZozAnimCurveNode& node, ZozStatus* status)
{
    // The query passes false so that asking leaves mRotationOrder as it was.
    if (!CheckNode(node, status, false))
        return false;
    int curves = 0;
    const unsigned int channels = node.GetChannelsCount();
    for (unsigned int c = 0; c < channels; ++c)
        if (node.GetCurve(c, 0u))
            ++curves;
    if (curves == 3)
        return true;
    ZozAnimCurveFilterFail(status, kUnrollNotThree);
    return false;
}

bool ZozAnimCurveFilterUnroll::Apply(ZozAnimCurveNode& node, ZozStatus* status)
{
    if (!CheckNode(node, status, true))
        return false;
    ZozAnimCurve* curves[3] = {};
    int found = 0;
    const unsigned int channels = node.GetChannelsCount();
    for (unsigned int c = 0; c < channels; ++c)
        if (ZozAnimCurve* curve = node.GetCurve(c, 0u)) {
            // Counting goes on past three while storing stops, so a node with four curves ends
            // with found at 4 and is refused without writing beyond the array.
            if (found < 3)
                curves[found] = curve;
            ++found;
        }
    if (found == 3)
        return Apply(curves, 3, nullptr);
    ZozAnimCurveFilterFail(status, kUnrollNotThree);
    return false;
}

bool ZozAnimCurveFilterUnroll::Apply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (count != 3 || !curves) {
        ZozAnimCurveFilterFail(status, kUnrollNotThree);
        return false;
    }
    if (!curves[0] || !curves[1] || !curves[2]) {
        ZozAnimCurveFilterFail(status, "Not enough animation curves found");
        return false;
    }
    // A false return here means that nothing was written, so the general way below starts from the
    // untouched curves.
    if (ApplyInPlace(curves))
        return true;
    // The infinities are starting values that an ordinary key time beats; if earliest still holds
    // its own afterwards, no curve had a usable key.
    ZozTime earliest(sPlusInfinity);
    ZozTime latest(sMinusInfinity);
    for (int c = 0; c < 3; ++c) {
        const int keys = curves[c]->KeyGetCount();
        if (keys <= 0)
            continue;
        if (curves[c]->KeyGetTime(0) < earliest)
            earliest = curves[c]->KeyGetTime(0);
        if (curves[c]->KeyGetTime(keys - 1) > latest)
            latest = curves[c]->KeyGetTime(keys - 1);
    }
    if (earliest == ZozTime(sPlusInfinity)) {
        ZozAnimCurveFilterFail(status, "No keys");
        return false;
    }
    const ZozTime s = mStart > earliest ? mStart : earliest;
    const ZozTime e = mStop < latest ? mStop : latest;

    // The unrolling works on copies, so a return before the replacement below leaves the caller's
    // curves as they were; the owners destroy the copies on each way out.
    ZozOwnedDestroyable<ZozAnimCurve> owned[3];
    ZozAnimCurve* copies[3] = {};
    for (int c = 0; c < 3; ++c) {
        static const char* const kNames[3] = {"tmp0", "tmp1", "tmp2"};
        owned[c].reset(ZozAnimCurveFilterCreateCurve(*curves[0], kNames[c]));
        if (!owned[c])
            return false;
        owned[c]->CopyFrom(*curves[c], true);
        copies[c] = owned[c].get();
    }

    ZozAnimCurveFilterKeySync sync;
    sync.SetStartTime(mStart);
    sync.SetStopTime(mStop);
    // The loop below reads key i of all three copies as one triple, which needs the copies to be
    // keyed at the same times.
    if (sync.NeedApply(copies, 3, nullptr))
        sync.Apply(copies, 3, nullptr);

    // KeyFind gives a fractional index and int() drops the fraction, so 3.4 counts as key 3.
    const int first = int(copies[0]->KeyFind(s));
    const int last = int(copies[0]->KeyFind(e));
    if (first == -1) {
        ZozAnimCurveFilterFail(status, "No key to be filtered");
        return false;
    }

    const ZozRotationOrder order(mRotationOrder);
    ZozVector4 reference;
    // A span that starts later in the curve takes its first key as its own reference, so that key
    // has nothing nearer to move to. From key 0 the default-constructed triple is the reference.
    if (first > 0)
        reference = UnrollValuesAt(copies, first);
    for (int i = first; i <= last; ++i) {
        ZozVector4 current = UnrollValuesAt(copies, i);
        ZozVector4 out;
        // With the other two angles at 0, a reference of 170 and a current angle of -170 give 190:
        // the same rotation, 20 degrees away instead of 340.
        const bool flipped = order.V2VRef(out, current, reference);
        for (int c = 0; c < 3; ++c)
            copies[c]->KeySetValue(i, float(out[c]));
        if (mForceAutoTangents && flipped)
            for (int c = 0; c < 3; ++c)
                UnrollForceAuto(*copies[c], i);
        // With the path test on, a triple that falls below the tolerance is still written to the
        // key but does not become the reference; the next key is measured against the older one.
        if (!mTestForPath || InterpolationQualityFactor(reference, out) >= mQualityTolerance)
            reference = out;
    }
    if (first == last)
        return true;

    KFCurve* inputs[3];
    KFCurve* rebuilt[3];
    for (int c = 0; c < 3; ++c) {
        inputs[c] = ZozAnimCurveFilterEngineOf(curves[c]);
        rebuilt[c] = ZozAnimCurveFilterEngineOf(copies[c]);
        if (!inputs[c] || !rebuilt[c])
            return true;
    }
    if (mNodeLayerType == KFCL_EULER_XYZ) {
        ZozRotationOrder continuity(mRotationOrder);
        ZozAnimCurveFilterReplaceEuler(continuity, inputs, rebuilt, mStart, mStop);
    } else {
        for (int c = 0; c < 3; ++c)
            inputs[c]->Replace(rebuilt[c], mStart, mStop, false, true, ZozTime(0));
    }
    return true;
}

bool ZozAnimCurveFilterUnroll::ApplyInPlace(ZozAnimCurve* const curves[3])
{
    // The common case of a whole time line over curves keyed at the same times: no synchronisation is needed, the
    // working copies would only ever differ from the curves in their key values, and the replacement puts every
    // key back where it was. Only a user-tangent last key could be touched by the offset after the span (and
    // forced tangents change more than values): those take the general way.
    if (mForceAutoTangents || mStart != ZozTime(sMinusInfinity) || mStop != ZozTime(sPlusInfinity))
        return false;
    KFCurve* engines[3];
    for (int c = 0; c < 3; ++c) {
        engines[c] = ZozAnimCurveFilterEngineOf(curves[c]);
        if (!engines[c])
            return false;
    }
    const int count = engines[0]->KeyGetCount();
    if (count < 2 || engines[1]->KeyGetCount() != count || engines[2]->KeyGetCount() != count)
        return false;
    if (engines[0]->KeyGetTime(0) <= ZozTime(sMinusInfinity) ||
        engines[0]->KeyGetTime(count - 1) >= ZozTime(sPlusInfinity))
        return false;
    // The keys go through in runs of a fixed size (no working copy of the curves): times checked, then values.
    constexpr int kRun = 256;
    // previous outlives the runs, so the order check also covers the step from the last key of one
    // run to the first of the next. 600 keys go through as 256, 256 and 88.
    int64_t previous = 0;
    for (int start = 0; start < count; start += kRun) {
        const int n = count - start < kRun ? count - start : kRun;
        int64_t times[3][kRun];
        for (int c = 0; c < 3; ++c)
            engines[c]->KeyGetTimes(times[c], start, n);
        for (int r = 0; r < n; ++r) {
            if (times[1][r] != times[0][r] || times[2][r] != times[0][r])
                return false;
            if (start + r > 0 && !(previous < times[0][r]))
                return false;
            previous = times[0][r];
        }
    }
    for (KFCurve* engine : engines)
        if ((engine->KeyGetFlags(count - 1) & 0x700) == KFCURVE_TANGEANT_USER)
            return false;

    // Key i of every curve is read before it is overwritten, as on the copies: each run of values is taken out,
    // made continuous and put back.
    float formerFirst[3];
    // Kept aside because the loop overwrites key 0, while the final call on each engine needs the
    // value it had before.
    for (int c = 0; c < 3; ++c)
        formerFirst[c] = engines[c]->KeyGetValue(0);
    const ZozRotationOrder order(mRotationOrder);
    ZozVector4 reference;
    for (int start = 0; start < count; start += kRun) {
        const int n = count - start < kRun ? count - start : kRun;
        float rows[3][kRun];
        for (int c = 0; c < 3; ++c)
            engines[c]->KeyGetValues(rows[c], start, n);
        for (int r = 0; r < n; ++r) {
            const ZozVector4 current(rows[0][r], rows[1][r], rows[2][r], 1.0);
            ZozVector4 out;
            order.V2VRef(out, current, reference);
            for (int c = 0; c < 3; ++c)
                rows[c][r] = float(out[c]);
            // The same reference rule as on the working copies; reference lives outside the run
            // loop, so continuity carries over from run to run.
            if (!mTestForPath || InterpolationQualityFactor(reference, out) >= mQualityTolerance)
                reference = out;
        }
        for (int c = 0; c < 3; ++c)
            engines[c]->KeySetValuesInPlace(rows[c], start, n);
    }
    for (int c = 0; c < 3; ++c)
        engines[c]->ReplaceKeyValuesInPlace(formerFirst[c]);
    return true;
}

double ZozAnimCurveFilterUnroll::InterpolationQualityFactor(ZozVector4& a, ZozVector4& b)
{
    const double d2 = (a - b).SquareLength();
    ZozAMatrix ma, mb;
    ma.SetR(a);
    mb.SetR(b);
    const ZozQuaternion q = (ma.Inverse() * mb).GetQ();
    // Rounding can put w a hair above 1; the angle is then 0, not undefined.
    const double w = q[3] > 1.0 ? 1.0 : (q[3] < -1.0 ? -1.0 : q[3]);
    const double angle = 2.0 * std::acos(w) * kUnrollDegreesPerRadian;
    // A turn from 0 to 20 degrees about one axis gives 20 * 20 / 400 = 1, a direct path. Two
    // triples 360 degrees apart on one axis are the same rotation, so the angle and the factor are
    // near 0. The guard on d2 keeps equal triples from dividing by zero.
    return d2 > kUnrollEpsilon ? angle * angle / d2 : 100.0;
}

} // namespace zudavi
