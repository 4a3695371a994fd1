/*
 * Carries a filter call from a stack, object or node down to single curves, and holds the
 * key-range and Euler helpers that concrete filters share. Each wider overload collects curve
 * pointers into a temporary array and makes a virtual call to the array overload, so a filter may
 * step in at any level and inherit the rest. The time span in mStart and mStop has no effect
 * during this descent; it counts where a filter asks GetStartKey and GetStopKey for its key range.
 */
#include "zudavi/animation/zozanimcurvefilter.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

#include <cmath>

namespace zudavi {

namespace {

// The curves in an array with the count the array level takes: null and 0 when nothing was gathered.
struct CurveFilterGathered
{
    ZozArray<ZozAnimCurve*> mCurves;
    ZozAnimCurve** Data() { return mCurves.GetCount() > 0 ? mCurves.GetArray() : nullptr; }
    int Count() const { return mCurves.GetCount(); }
};

// Appends channel by channel and, inside a channel, by curve index, without descending into child
// nodes. Null curves are kept; the array level skips them.
void CurveFilterGatherNode(ZozAnimCurveNode& node, CurveFilterGathered& out)
{
    const unsigned int channels = node.GetChannelsCount();
    for (unsigned int c = 0; c < channels; ++c) {
        const int count = node.GetCurveCount(c);
        for (int i = 0; i < count; ++i)
            out.mCurves.Add(node.GetCurve(c, unsigned(i)));
    }
}

// Whole turns of d / 360 rounded to the nearest, an exact half going toward zero.
double CurveFilterWholeTurns(double d)
{
    const double q = d / 360.0;
    // Truncate first, then step once more away from zero if more than half a turn is left. For 540
    // the quotient is 1.5 and the result 360; for 541 it is about 1.503 and the result 720; for
    // -200 it is about -0.556 and the result -360. The limits sit just above one half so that a
    // tiny rounding error in the division doesn't tip an exact half turn.
    double n = std::trunc(q);
    const double fraction = q - n;
    if (fraction > 0.5000000000000002)
        n += 1.0;
    else if (fraction < -0.5000000000000002)
        n -= 1.0;
    return n * 360.0;
}

} // namespace

ZozAnimCurveFilter::~ZozAnimCurveFilter() = default;

const char* ZozAnimCurveFilter::GetName() const
{
    return nullptr;
}

bool ZozAnimCurveFilter::NeedApply(ZozAnimStack* stack, ZozStatus* status)
{
    if (!stack)
        return false;
    CurveFilterGathered gathered;
    GetAllAnimCurves(stack, gathered.mCurves);
    // A stack without curves still gets here, with null and 0, and the base array overload answers
    // true for it.
    return NeedApply(gathered.Data(), gathered.Count(), status);
}

bool ZozAnimCurveFilter::NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status)
{
    if (!object || !stack)
        return false;
    CurveFilterGathered gathered;
    GetAllAnimCurves(object, stack, gathered.mCurves);
    return NeedApply(gathered.Data(), gathered.Count(), status);
}

bool ZozAnimCurveFilter::NeedApply(ZozAnimCurveNode& node, ZozStatus* status)
{
    // A node that is not animated answers false before anything is gathered, unlike an empty
    // stack, which is passed on to the array level.
    if (!node.IsAnimated(false))
        return false;
    CurveFilterGathered gathered;
    CurveFilterGatherNode(node, gathered);
    return NeedApply(gathered.Data(), gathered.Count(), status);
}

bool ZozAnimCurveFilter::NeedApply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    // The null test sits in the loop condition, so a null array is treated as empty even with a
    // positive count.
    for (int i = 0; curves && i < count; ++i)
        if (curves[i])
            NeedApply(*curves[i], status);
    return true;
}

// By default a curve is taken to need the filter; a filter that can tell cheaply overrides this.
bool ZozAnimCurveFilter::NeedApply(ZozAnimCurve&, ZozStatus*)
{
    return true;
}

bool ZozAnimCurveFilter::Apply(ZozAnimStack* stack, ZozStatus* status)
{
    if (!stack)
        return false;
    CurveFilterGathered gathered;
    GetAllAnimCurves(stack, gathered.mCurves);
    return Apply(gathered.Data(), gathered.Count(), status);
}

bool ZozAnimCurveFilter::Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status)
{
    if (!object || !stack)
        return false;
    CurveFilterGathered gathered;
    GetAllAnimCurves(object, stack, gathered.mCurves);
    return Apply(gathered.Data(), gathered.Count(), status);
}

bool ZozAnimCurveFilter::Apply(ZozAnimCurveNode& node, ZozStatus* status)
{
    if (!node.IsAnimated(false))
        return false;
    CurveFilterGathered gathered;
    CurveFilterGatherNode(node, gathered);
    // The call is virtual, so a derived filter that calls this base version by its qualified name
    // still ends in its own single-curve Apply.
    return Apply(gathered.Data(), gathered.Count(), status);
}

bool ZozAnimCurveFilter::Apply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    // A channel may hold a null entry; it is passed over like a missing curve.
    for (int i = 0; curves && i < count; ++i)
        if (curves[i])
            Apply(*curves[i], status);
    return true;
}

void ZozAnimCurveFilter::Reset()
{
    // Restores just the span; a filter with settings of its own overrides Reset and calls this
    // version as well.
    mStart = ZozTime(sMinusInfinity);
    mStop = ZozTime(sPlusInfinity);
}

void ZozAnimCurveFilter::UpdateProgressInformation(ZozTime, ZozTime) {}

int ZozAnimCurveFilter::GetStartKey(ZozAnimCurve& curve) const
{
    if (curve.KeyGetCount() <= 0)
        return -1;
    const ZozTime first = curve.KeyGetTime(0);
    const ZozTime t = mStart > first ? mStart : first;
    // KeyFind gives a fractional index between two keys. A start between keys 2 and 3, say 2.4,
    // becomes 2, so the key that shapes the curve at the start of the span is included. Moving the
    // time up to the first key beforehand keeps the open start, minus infinity, out of the search.
    const int index = int(std::floor(curve.KeyFind(t)));
    return index < 0 ? 0 : index;
}

int ZozAnimCurveFilter::GetStopKey(ZozAnimCurve& curve) const
{
    const int count = curve.KeyGetCount();
    if (count <= 0)
        return -1;
    const ZozTime last = curve.KeyGetTime(count - 1);
    const ZozTime t = mStop < last ? mStop : last;
    // The counterpart rounds up: 2.4 becomes 3, the key that closes the segment in which the span
    // ends. The result is held to the last key.
    const int index = int(std::ceil(curve.KeyFind(t)));
    return index > count - 1 ? count - 1 : index;
}

// The out array needs room for count entries. A non-null curve without an engine still takes a
// place, as a null entry, so callers have to check what they receive. With a null array outCount
// is left unchanged, so set it before the call.
void ZozAnimCurveFilter::GetKFCurvesFromAnimCurve(ZozAnimCurve** curves, int count, KFCurve** out, int& outCount) const
{
    if (!curves || !out)
        return;
    outCount = 0;
    for (int i = 0; i < count; ++i)
        if (curves[i])
            out[outCount++] = ZozAnimCurveFilterEngineOf(curves[i]);
}

bool ZozAnimCurveFilter::GetContinuousOffset(ZozRotationOrder& order, ZozVector4& offset, ZozVector4& a, ZozVector4& b)
{
    ZozVector4 scratch;
    // Just the returned flag matters here; the vector written to scratch is dropped.
    const bool flipped = order.V2VRef(scratch, a, b);
    ZozVector4 reference = a;
    if (flipped) {
        // The triple (x + 180, 180 - y, z + 180) is the same rotation as (x, y, z). Measuring from
        // it leaves whole turns to be found. With a = (0, 10, 0), b = (180, 170, 180) and a flip,
        // the differences are 0 and the offset is 180 on each axis; y then comes out as 180 - 10 =
        // 170, which meets b.
        reference[0] = a[0] + 180.0;
        reference[1] = 180.0 - a[1];
        reference[2] = a[2] + 180.0;
    }
    for (int c = 0; c < 3; ++c) {
        offset[c] = CurveFilterWholeTurns(b[c] - reference[c]);
        if (flipped)
            offset[c] += 180.0;
    }
    return flipped;
}

ZozAnimCurveTangentInfo ZozToNewTangentData(const KFCurveTangeantInfo& info)
{
    // Copied member by member, so the conversion doesn't depend on the two structs sharing a
    // memory layout. A member added to them has to be added here and in ZozToOldTangentData.
    ZozAnimCurveTangentInfo out;
    out.mDerivative = info.mDerivative;
    out.mWeight = info.mWeight;
    out.mVelocity = info.mVelocity;
    out.mAuto = info.mAuto;
    out.mWeighted = info.mWeighted;
    out.mHasVelocity = info.mHasVelocity;
    return out;
}

KFCurveTangeantInfo ZozToOldTangentData(const ZozAnimCurveTangentInfo& info)
{
    KFCurveTangeantInfo out;
    out.mDerivative = info.mDerivative;
    out.mWeight = info.mWeight;
    out.mVelocity = info.mVelocity;
    out.mAuto = info.mAuto;
    out.mWeighted = info.mWeighted;
    out.mHasVelocity = info.mHasVelocity;
    return out;
}

KFCurve* ZozAnimCurveFilterEngineOf(ZozAnimCurve* curve)
{
    // dynamic_cast turns a null pointer into null, so null curves and curves of another kind both
    // end in the null answer.
    auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(curve);
    return keyed ? keyed->GetKFCurve() : nullptr;
}

void ZozAnimCurveFilterReplaceEuler(ZozRotationOrder& order, KFCurve* const inputs[3], KFCurve* const rebuilt[3],
                                    ZozTime start, ZozTime stop)
{
    ZozVector4 s0, e0, s1, e1;
    bool before = false;
    // All samples are taken before the first replacement, since ReplaceForEulerXYZ changes the
    // inputs. None of the six engines may be null.
    for (int c = 0; c < 3; ++c) {
        s0[c] = inputs[c]->Evaluate(start);
        e0[c] = inputs[c]->Evaluate(stop);
        s1[c] = rebuilt[c]->Evaluate(start);
        e1[c] = rebuilt[c]->Evaluate(stop);
        before = before || inputs[c]->KeyFind(start) > 0.0;
    }
    ZozVector4 off1, off2;
    bool flip1 = false;
    if (before) {
        flip1 = ZozAnimCurveFilter::GetContinuousOffset(order, off1, s1, s0);
        // The rebuilt end point gets the same turn as the rebuilt start, because the second offset
        // has to be measured against the values as they will be put in. On a flip y is mirrored:
        // offset 180 and value 30 give 150.
        e1[0] += off1[0];
        e1[1] = flip1 ? off1[1] - e1[1] : e1[1] + off1[1];
        e1[2] += off1[2];
    }
    // The roles are swapped compared with the start: here the old curve's end is moved to meet the
    // rebuilt one, so that the keys after stop follow on without a jump.
    const bool flip2 = ZozAnimCurveFilter::GetContinuousOffset(order, off2, e0, e1);
    for (int c = 0; c < 3; ++c) {
        // The middle axis alone is mirrored in the alternate Euler form; the outer two are just
        // shifted.
        const bool mirror = c == 1;
        inputs[c]->ReplaceForEulerXYZ(rebuilt[c], start, stop, float(off1[c]), float(off2[c]), mirror && flip1,
                                      mirror && flip2, false, true, ZozTime(0));
    }
}

ZozAnimCurve* ZozAnimCurveFilterCreateCurve(ZozAnimCurve& like, const char* name)
{
    return ZozAnimCurve::Create(like.GetScene(), name);
}

void ZozAnimCurveFilterFail(ZozStatus* status, const char* message)
{
    if (!status)
        return;
    status->Clear();
    // The message goes in as an argument of "%s", so a percent sign in it is not read as a format
    // directive.
    status->SetCode(ZozStatus::eFailure, "%s", message);
}

} // namespace zudavi
