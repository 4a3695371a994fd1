// The legacy curve filters.

#include "zudavi/animation/kfcurvefilters.h"

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace zudavi {

namespace {

// Curves are released through Destroy() rather than delete, so an owning pointer to one needs this
// deleter.
struct FilterCurveDestroyer
{
    void operator()(KFCurve* curve) const { curve->Destroy(); }
};
using FilterOwnedCurve = std::unique_ptr<KFCurve, FilterCurveDestroyer>;

const ZozTime kFilterOneTick = ZozTime(1);
// Gimbal killer: no key is inserted closer than this to the previous one, in seconds.
constexpr double kGimbleMinStep = 1.0 / 1200.0;
// Gimbal killer: a squared Euler step (degrees squared) at or above this gets intermediate keys.
constexpr double kGimbleMaxSquareStep = 75.0;
constexpr int kGimbleCapacityStep = 250;
// Flags given to each key the gimbal killer writes after the start key, including those taken from
// the source curves, so the source keys' own interpolation is not carried over.
constexpr int kGimbleKeyFlags = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT;

bool FilterNameIs(const char* name, const char* shortName, const char* longName)
{
    return name && (std::strcmp(name, shortName) == 0 || std::strcmp(name, longName) == 0);
}

// A channel is matched through its parent as well: a node "X" under "R" or "Lcl Rotation" counts
// as rotation, although its own name says nothing of the kind.
bool FilterNodeOrParentNamed(KFCurveNode& node, const char* shortName, const char* longName)
{
    KFCurveNode* parent = node.GetParent();
    return FilterNameIs(node.GetName(), shortName, longName) ||
           (parent && FilterNameIs(parent->GetName(), shortName, longName));
}

ZozVector4 FilterValuesAt(KFCurve* x, KFCurve* y, KFCurve* z, int i)
{
    return ZozVector4(x->KeyGetValue(i), y->KeyGetValue(i), z->KeyGetValue(i));
}

bool FilterIsFinite(const ZozVector4& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double FilterSeconds(ZozTime time)
{
    return time.GetSecondDouble();
}

// The temporary rotation node the curve-array forms filter: "R" with "X", "Y", "Z" over the caller's curves,
// which it lends and takes back.
class FilterLentRotationNode
{
public:
    // The node is created as an Euler rotation because the filters it is handed to refuse other
    // layer types. The children are added in X, Y, Z order, so curves[0] to curves[2] must be in
    // that order and non-null.
    FilterLentRotationNode(KFCurve** curves, ZozEuler::EOrder order)
        : mNode(KFCurveNodeCreate("R", "R", "R", KFCL_EULER_XYZ))
    {
        mNode->SetRotationOrder(order);
        static const char* const kNames[3] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            ZozOwnedNode child(KFCurveNodeCreate(kNames[i], KDataTypeNumber::DataType));
            child->FCurveSet(curves[i]);
            mNode->Add(child.release());
        }
    }
    // The curves belong to the caller, so they are detached from the children before mNode is
    // destroyed.
    ~FilterLentRotationNode()
    {
        for (int i = 0; i < mNode->GetCount(); ++i)
            mNode->Get(i)->FCurveSet(nullptr);
    }
    KFCurveNode& Get() { return *mNode; }

private:
    ZozOwnedNode mNode;
};

} // namespace

// ---- base

KFCurveFilter::KFCurveFilter(const char* name) : mName(name) {}

// Returns false so that a refusal can be written as one return statement. A later successful Apply
// does not clear the status; Reset does.
bool KFCurveFilter::Fail(const char* message)
{
    mStatus.SetCode(ZozStatus::eFailure, "%s", message);
    return false;
}

// KeyFind gives a fractional index between keys and the cast drops the fraction. A start time
// between keys 2 and 3 therefore yields key 2, which lies before the start time.
int KFCurveFilter::GetStartKey(KFCurve& curve) const
{
    const int n = curve.KeyGetCount();
    if (n == 0)
        return -1;
    // Raising the time to the first key keeps an infinite or early start from searching ahead of
    // the curve.
    ZozTime at = std::max(mStart, curve.KeyGetTime(0));
    int key = int(curve.KeyFind(at));
    return key < 0 ? 0 : key;
}

// The fraction is dropped here too, so a stop time between keys 6 and 7 yields key 6 and the
// result does not lie past the stop. A negative search result is passed on, where GetStartKey
// raises it to 0.
int KFCurveFilter::GetStopKey(KFCurve& curve) const
{
    const int n = curve.KeyGetCount();
    if (n == 0)
        return -1;
    ZozTime at = std::min(mStop, curve.KeyGetTime(n - 1));
    int key = int(curve.KeyFind(at));
    return std::min(key, n - 1);
}

// The answer is true whatever the nested calls return; they run only for what an override does in
// them.
bool KFCurveFilter::NeedApply(KFCurveNode& node, bool recursive)
{
    if (recursive)
        for (int i = 0; i < node.GetCount(); ++i)
            NeedApply(*node.Get(i), true);
    if (KFCurve* curve = node.FCurveGet())
        NeedApply(&curve, 1);
    return true;
}

bool KFCurveFilter::NeedApply(KFCurve** curves, int count)
{
    for (int i = 0; i < count; ++i)
        if (curves[i])
            NeedApply(*curves[i]);
    return true;
}

bool KFCurveFilter::NeedApply(KFCurve&)
{
    return true;
}

// Results of the nested calls are dropped, so a refusal by one child or curve does not stop the
// others and shows only in the status. The calls are virtual, which lets an override treat each
// child by its own settings.
bool KFCurveFilter::Apply(KFCurveNode& node, bool recursive)
{
    if (recursive)
        for (int i = 0; i < node.GetCount(); ++i)
            Apply(*node.Get(i), true);
    if (KFCurve* curve = node.FCurveGet())
        Apply(*curve);
    return true;
}

bool KFCurveFilter::Apply(KFCurve** curves, int count)
{
    for (int i = 0; i < count; ++i)
        if (curves[i])
            Apply(*curves[i]);
    return true;
}

// The members start with an empty range at time 0, so the filter constructors call Reset to open
// it to all time. An override has to call this one first to keep that.
void KFCurveFilter::Reset()
{
    mStart = ZozTime(ZozTime::sMinusInfinite);
    mStop = ZozTime(ZozTime::sInfinite);
    mStatus.Clear();
}

// ---- constant key reducer

KFCurveFilterConstantKeyReducer::KFCurveFilterConstantKeyReducer() : KFCurveFilter("Constant Key Reducer")
{
    Reset();
}

void KFCurveFilterConstantKeyReducer::Reset()
{
    KFCurveFilter::Reset();
    mDerivativeTolerance = 0.009;
    mValueTolerance = 0.009;
    mTranslationThreshold = 0.00009;
    mRotationThreshold = 0.009;
    mScalingThreshold = 0.004;
    mDefaultThreshold = 0.009;
    mKeepFirstAndLastKeys = false;
    mKeepOneKey = false;
    mKeepNotPureAutoKeys = true;
}

bool KFCurveFilterConstantKeyReducer::Apply(KFCurveNode& node, bool recursive)
{
    // Euler thresholds are applied per channel, so a node in quaternion mode is left alone.
    if (node.GetUseQuaternion() != KFCURVENODE_QUAT_OFF)
        return false;
    if (KFCURVE_IsAllSameInterpolation(&node, KFCURVE_INTERPOLATION_CONSTANT, false))
        return false;
    // The tests run in the order rotation, scaling, translation, and the first match wins. A curve
    // node "Y" under "Lcl Scaling" gets mScalingThreshold; a node matching none keeps
    // mDefaultThreshold.
    double threshold = mDefaultThreshold;
    if (FilterNodeOrParentNamed(node, "R", "Lcl Rotation"))
        threshold = mRotationThreshold;
    else if (FilterNodeOrParentNamed(node, "S", "Lcl Scaling"))
        threshold = mScalingThreshold;
    else if (FilterNodeOrParentNamed(node, "T", "Lcl Translation"))
        threshold = mTranslationThreshold;
    // The curve form reads its tolerance from the members, so the threshold is swapped in for the
    // call and the caller's values are put back afterwards. Recursion nests this: each child
    // restores its parent's threshold before the parent's own curve is filtered.
    const double derivative = mDerivativeTolerance;
    const double value = mValueTolerance;
    mDerivativeTolerance = threshold;
    mValueTolerance = threshold;
    bool result = KFCurveFilter::Apply(node, recursive);
    mDerivativeTolerance = derivative;
    mValueTolerance = value;
    return result;
}

// Walks from the last key in range towards the first, so deleting a run leaves the indices still
// to be visited unchanged. With linear keys 0 to 9 valued 1, 5, 5 and so on, the run from key 9
// reaches down to key 3, as key 2 has key 0 within two places. Keys 3 to 9 go and keys 0, 1 and 2
// stay.
bool KFCurveFilterConstantKeyReducer::Apply(KFCurve& curve)
{
    if (curve.KeyGetCount() == 0)
        return Fail("No key to be filtered");
    const int s = GetStartKey(curve);
    int e = GetStopKey(curve);
    int lo = s;
    int i = e;
    // The two end keys are left out of the candidates, but s and e still bound the neighbour test,
    // so their values count when the keys beside them are judged.
    if (mKeepFirstAndLastKeys) {
        if (e <= 0)
            return true;
        lo = s + 1;
        i = e - 1;
    }
    curve.KeyModifyBegin();
    while (i >= lo) {
        // The band is fixed by the head of the run and not moved while the run grows, so a slow
        // ramp cannot drift away step by step and be removed as flat.
        const double v = curve.KeyGetValue(i);
        const float low = float(v - mValueTolerance);
        const float high = float(v + mValueTolerance);
        if (!IsKeyConstant(curve, i, s, e, low, high, mKeepNotPureAutoKeys)) {
            --i;
            continue;
        }
        int n = 1;
        int j = i;
        while (j > lo && IsKeyConstant(curve, j - 1, s, e, low, high, mKeepNotPureAutoKeys)) {
            --j;
            ++n;
        }
        const bool stoppedAtFailure = j > lo;
        // The run covers the whole curve, so plain deletion would lose its value. Either the first
        // key is kept, or the value is read before KeyClear and set as the value of the keyless
        // curve.
        if (n == curve.KeyGetCount()) {
            if (mKeepOneKey) {
                if (s + 1 <= e)
                    curve.Delete(s + 1, e);
            } else {
                const float first = curve.KeyGetValue(0);
                curve.KeyClear();
                curve.SetValue(first);
            }
        } else {
            curve.Delete(j, i);
        }
        // The last key in range has moved down by the number of keys removed. After the whole
        // curve has been handled this no longer matters, as the run then ended at lo and the loop
        // stops.
        e -= n;
        if (!stoppedAtFailure)
            break;
        // The key that failed is not tried as the head of a run.
        i = j - 2;
    }
    curve.KeyModifyEnd();
    return true;
}

// Neighbours outside the range are skipped rather than failed, so a flat stretch touching the end
// of the range can lose its end key.
bool IsKeyConstant(KFCurve& curve, int i, int start, int stop, float low, float high, bool keepNotPureAuto)
{
    for (int k = i + 2; k >= i - 2; --k) {
        if (k < start || k > stop)
            continue;
        // Tangents matter for cubic keys alone: equal values with sloped tangents still make the
        // curve bulge between keys. Other keys are judged by value.
        if (curve.KeyGetFlags(k) & KFCURVE_INTERPOLATION_CUBIC) {
            if (keepNotPureAuto) {
                if (!curve.IsKeyInterpolationPureCubicAuto(k))
                    return false;
            } else if (curve.KeyGetLeftAuto(k, false) != 0.0f || curve.KeyGetRightAuto(k, false) != 0.0f) {
                return false;
            }
        }
        // Written as a negated test so that a NaN value counts as outside the band and its key is
        // kept.
        const float value = curve.KeyGetValue(k);
        if (!(low <= value && value <= high))
            return false;
    }
    return true;
}

// ---- key synchroniser

KFCurveFilterKeySync::KFCurveFilterKeySync() : KFCurveFilter("FCurve Key Synchronizer")
{
    Reset();
}

// The limit is tested against the number of children, curveless ones included, before anything is
// stored, because the callers pass arrays of exactly sMaxCurves entries. The message spells out
// the limit and must change with the constant.
bool KFCurveFilterKeySync::ChildCurves(KFCurveNode& node, KFCurve** curves, int& count)
{
    count = 0;
    if (node.GetCount() > sMaxCurves)
        return Fail("Curve count is too high. No support above 20 curves");
    // A child without a curve has nothing to synchronise.
    for (int i = 0; i < node.GetCount(); ++i)
        if (KFCurve* curve = node.Get(i)->FCurveGet())
            curves[count++] = curve;
    return true;
}

bool KFCurveFilterKeySync::NeedApply(KFCurveNode& node, bool)
{
    KFCurve* curves[sMaxCurves];
    int count = 0;
    if (!ChildCurves(node, curves, count))
        return false;
    return NeedApply(curves, count);
}

// Compares the curves over their whole length, not just the range, and demands exactly equal
// times. A difference outside the range is therefore enough for true. Entries must be non-null.
bool KFCurveFilterKeySync::NeedApply(KFCurve** curves, int count)
{
    if (count < 2)
        return false;
    const int n = curves[0]->KeyGetCount();
    for (int c = 1; c < count; ++c)
        if (curves[c]->KeyGetCount() != n)
            return true;
    for (int i = 0; i < n; ++i) {
        const ZozTime t = curves[0]->KeyGetTime(i);
        for (int c = 1; c < count; ++c)
            if (curves[c]->KeyGetTime(i) != t)
                return true;
    }
    return false;
}

bool KFCurveFilterKeySync::NeedApply(KFCurve&)
{
    return false;
}

bool KFCurveFilterKeySync::Apply(KFCurveNode& node, bool)
{
    KFCurve* curves[sMaxCurves];
    int count = 0;
    if (!ChildCurves(node, curves, count))
        return false;
    return Apply(curves, count);
}

// Repeatedly finds the earliest key time after t in any curve and puts a key there in each of
// them. With keys at ticks 0 and 10 in one curve and 5 in the other, the passes handle 0, 5 and
// 10, and both curves end with three keys. Entries must be non-null.
bool KFCurveFilterKeySync::Apply(KFCurve** curves, int count)
{
    if (count < 2)
        return Fail("No key were changed by filter");
    if (count > sMaxCurves)
        return Fail("Curve count is too high. No support above 20 curves");
    // The merged curves need at least as many keys as the fullest one, so the buffers start at
    // that size.
    int most = 0;
    for (int c = 0; c < count; ++c)
        most = std::max(most, curves[c]->KeyGetCount());
    // Values are taken from these untouched copies. Evaluating the live curve would include the
    // effect of keys inserted in earlier passes, which can change its shape.
    FilterOwnedCurve copies[sMaxCurves];
    // Search hints are kept per curve and per operation, since the same time sits at different
    // indices in different curves.
    int findHints[sMaxCurves];
    int insertHints[sMaxCurves];
    for (int c = 0; c < count; ++c) {
        curves[c]->ResizeKeyBuffer(most, false);
        curves[c]->KeyModifyBegin();
        copies[c].reset(curves[c]->Copy(ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite)));
        findHints[c] = -1;
        insertHints[c] = -1;
    }
    const ZozTime minusInfinite(ZozTime::sMinusInfinite);
    // The search below looks for times strictly after t, so stepping back one tick lets a key
    // exactly at the start time take part. The infinite start is left as it is, being a marker
    // rather than a time to count from.
    ZozTime t = mStart == minusInfinite ? minusInfinite : mStart - kFilterOneTick;
    const ZozTime stop = mStop;
    while (t < stop) {
        bool found = false;
        ZozTime next(ZozTime::sInfinite);
        for (int c = 0; c < count; ++c) {
            KFCurve* curve = curves[c];
            const int n = curve->KeyGetCount();
            if (n == 0)
                continue;
            // Rounding up gives the first key at or after t. Past the last key the clamp yields
            // the last key, whose time then fails the test against t, so the curve offers no
            // candidate. The key count is read afresh because each pass may have added a key.
            int key = t == minusInfinite ? 0 : int(std::ceil(curve->KeyFind(t, &findHints[c])));
            key = std::clamp(key, 0, n - 1);
            const ZozTime time = curve->KeyGetTime(key);
            if (time > t && (!found || time < next)) {
                next = time;
                found = true;
            }
        }
        // A key exactly at the stop time is still handled; later ones are left untouched.
        if (!found || next > stop)
            break;
        t = next;
        for (int c = 0; c < count; ++c) {
            const int index = curves[c]->KeyInsert(t, &insertHints[c]);
            if (index < 0)
                continue;
            // This also runs for a curve that already had a key at t, which gets the value its
            // copy has there.
            curves[c]->KeySetValueInPlace(index, copies[c]->Evaluate(t));
            curves[c]->CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, index);
        }
        if (t == ZozTime(ZozTime::sInfinite))
            break;
        t = t + kFilterOneTick;
    }
    for (int c = 0; c < count; ++c)
        curves[c]->KeyModifyEnd();
    return true;
}

bool KFCurveFilterKeySync::Apply(KFCurve&)
{
    return Fail("No keys were changed by filter");
}

// ---- gimbal killer

KFCurveFilterGimbleKiller::KFCurveFilterGimbleKiller() : KFCurveFilter("Gimble Killer")
{
    Reset();
}

void KFCurveFilterGimbleKiller::Reset()
{
    KFCurveFilter::Reset();
    mApplyKeySync = true;
}

bool KFCurveFilterGimbleKiller::Apply(KFCurve&)
{
    return Fail("Need 3 KFCurve to apply a gimble killer filter");
}

// The temporary node has a fixed XYZ order; rotations in another order have to come in through the
// node form, which reads the order from the node.
bool KFCurveFilterGimbleKiller::Apply(KFCurve** curves, int count)
{
    if (count != 3 || !curves || !curves[0] || !curves[1] || !curves[2])
        return Fail("Need 3 KFCurve to apply a gimble killer filter");
    FilterLentRotationNode node(curves, ZozEuler::eOrderXYZ);
    return Apply(node.Get(), true);
}

// Rebuilds the three curves from the start key on in separate buffers and swaps them in at the
// end. Each source key is first rewritten as the equivalent Euler triple near the last one
// written, and if the step is still large, keys along the actual rotation are put in between.
bool KFCurveFilterGimbleKiller::Apply(KFCurveNode& node, bool)
{
    if (node.GetCount() != 3)
        return Fail("CurveNode does not have 3 childs");
    if (node.GetLayerType() != KFCL_EULER_XYZ)
        return Fail("Not a Rotation node");
    KFCurveNode* channels[3] = {node.FindRecursive("X"), node.FindRecursive("Y"), node.FindRecursive("Z")};
    KFCurve* curves[3] = {};
    for (int c = 0; c < 3; ++c) {
        if (!channels[c] || !channels[c]->FCurveGet())
            return Fail("No keys");
        curves[c] = channels[c]->FCurveGet();
    }
    if (curves[0]->KeyGetCount() == 0)
        return Fail("No keys");
    // Synchronising works on the node's own curves, not on copies. It is needed because the loop
    // below treats key i of X, Y and Z as one rotation.
    if (mApplyKeySync) {
        KFCurveFilterKeySync sync;
        sync.SetStartTime(mStart);
        sync.SetStopTime(mStop);
        if (sync.NeedApply(curves, 3))
            sync.Apply(curves, 3);
    }
    KFCurve* x = curves[0];
    KFCurve* y = curves[1];
    KFCurve* z = curves[2];
    // Only keys all three curves hold are read.
    const int count = std::min({x->KeyGetCount(), y->KeyGetCount(), z->KeyGetCount()});
    if (count == 0)
        return Fail("No keys");
    const int s = std::min(GetStartKey(*x), count - 1);
    const ZozRotationOrder order(node.GetRotationOrder());

    // CopyFrom is asked not to bring the keys; they are filled in by index. Keys 0 to s are copied
    // unchanged, and key s serves as the first reference, so out starts right behind it.
    FilterOwnedCurve written[3];
    int capacity = x->KeyGetCount();
    for (int c = 0; c < 3; ++c) {
        written[c].reset(KFCurveCreate());
        written[c]->CopyFrom(*curves[c], false);
        written[c]->ResizeKeyBuffer(std::max(capacity, s + 1), false);
        written[c]->KeyModifyBegin();
        // The keys before the start stay where they were; they lie outside the range taken back.
        for (int k = 0; k <= s; ++k)
            written[c]->KeySet(k, curves[c], k);
    }
    capacity = std::max(capacity, s + 1);
    int out = s + 1;
    // One capacity serves the three buffers, which are filled in step. It must be called before a
    // key is stored at index out.
    auto grow = [&]() {
        if (out < capacity)
            return;
        capacity += kGimbleCapacityStep;
        for (FilterOwnedCurve& curve : written)
            curve->ResizeKeyBuffer(capacity, false);
    };
    auto write = [&](const ZozTime times[3], const ZozVector4& v) {
        // A key that would not come after the one before it (rounding, or curves whose times disagree) is
        // left out in all three, so the curves stay in time order and aligned.
        for (int c = 0; c < 3; ++c)
            if (!(written[c]->KeyGetTime(out - 1) < times[c]))
                return;
        grow();
        for (int c = 0; c < 3; ++c) {
            KFCurveKey key(times[c], float(v[c]), kGimbleKeyFlags);
            written[c]->KeySet(out, key);
        }
        ++out;
    };

    ZozVector4 prev = FilterValuesAt(x, y, z, s);
    double tPrev = FilterSeconds(x->KeyGetTime(s));
    int inserted = 0;
    for (int i = s + 1; i < count; ++i) {
        ZozVector4 cur = FilterValuesAt(x, y, z, i);
        const double t = FilterSeconds(x->KeyGetTime(i));
        // The matrix is built once per source key: V2VRef below changes the Euler numbers of cur
        // but not the rotation they stand for, so it stays valid while prev moves forward.
        ZozAMatrix mCur;
        order.V2M(mCur, cur);
        for (;;) {
            order.V2VRef(cur, cur, prev);
            // The limit of 75 is about 8.7 degrees of Euler distance. With prev at Z 170 and a key
            // at Z -170, cur becomes 190 and d is 400, so intermediate keys are needed.
            const double d = (cur - prev).SquareLength();
            if (t - tPrev < kGimbleMinStep || d < kGimbleMaxSquareStep)
                break;
            // A non-finite angle has no rotation to blend along.
            if (!FilterIsFinite(cur) || !FilterIsFinite(prev) || inserted >= sMaxInsertedKeys)
                break;
            ZozAMatrix mPrev;
            order.V2M(mPrev, prev);
            // The rotation that leads from prev to cur, expressed relative to prev; this is why
            // the blended part is multiplied onto mPrev from the right.
            const ZozQuaternion q = (mPrev.Inverse() * mCur).GetQ();
            double h = 0.5;
            ZozVector4 v;
            double th;
            // Halves h until the step from prev is small enough. From Z 170 to 190 over one
            // second, h 0.5 gives a squared step of 100, and h 0.25 gives about 25, so a key near
            // 175 is written at 0.25 seconds. Near gimbal lock the angles may stay far apart, but
            // the time gap halves as well and ends the loop.
            for (;;) {
                // A linear blend of the identity quaternion (0, 0, 0, 1) and q: h 0 would stay at
                // prev and h 1 would reach cur.
                ZozQuaternion qh(h * q[0], h * q[1], h * q[2], h * q[3] + (1.0 - h));
                ZozAMatrix mh;
                mh.SetQ(qh);
                order.M2V(v, mPrev * mh);
                order.V2VRef(v, v, prev);
                th = h * t + (1.0 - h) * tPrev;
                if (th - tPrev < kGimbleMinStep || (v - prev).SquareLength() < kGimbleMaxSquareStep)
                    break;
                h /= 2.0;
            }
            ZozTime time;
            time.SetSecondDouble(th);
            const ZozTime times[3] = {time, time, time};
            write(times, v);
            ++inserted;
            // The new key becomes the reference, and the rest of the way to the same source key is
            // examined again.
            prev = v;
            tPrev = th;
        }
        // Source keys keep the time each curve holds for them, while inserted keys share one time.
        const ZozTime times[3] = {x->KeyGetTime(i), y->KeyGetTime(i), z->KeyGetTime(i)};
        write(times, cur);
        prev = cur;
        tPrev = t;
    }

    ZozOwnedNode copy(node.CloneTemplate(false, false, false, -1));
    // Written curve c goes to child c, so the node's children have to be in X, Y, Z order.
    // KeyModifyEnd comes before release, which empties the owning pointer.
    for (int c = 0; c < 3; ++c) {
        written[c]->KeyModifyEnd();
        copy->Get(c)->FCurveSet(written[c].release());
    }
    node.Replace(copy.get(), mStart, mStop, false, true, ZozTime(0));
    return true;
}

// ---- unroll

KFCurveFilterUnroll::KFCurveFilterUnroll() : KFCurveFilter("Unroll Filter")
{
    Reset();
}

void KFCurveFilterUnroll::Reset()
{
    KFCurveFilter::Reset();
    mQualityTolerance = KFCURVE_GetRotationFilterUnrollQuality();
    mTestForPath = KFCURVE_GetRotationFilterUnrollTestForPath();
    mRotationOrder = ZozEuler::eOrderXYZ;
}

bool KFCurveFilterUnroll::Apply(KFCurve&)
{
    return Fail("Works only on rotation CurveNodes");
}

bool KFCurveFilterUnroll::Apply(KFCurve** curves, int count)
{
    if (count != 3 || !curves || !curves[0] || !curves[1] || !curves[2])
        return Fail("Works only on rotation CurveNodes");
    // Uses the order left by the last node-form call, or XYZ after Reset.
    FilterLentRotationNode node(curves, mRotationOrder);
    return Apply(node.Get(), true);
}

bool KFCurveFilterUnroll::Apply(KFCurveNode& node, bool)
{
    if (node.GetLayerType() != KFCL_EULER_XYZ)
        return Fail("Works only on rotation CurveNodes");
    for (const char* name : {"X", "Y", "Z"}) {
        KFCurveNode* channel = node.FindRecursive(name);
        if (channel && !channel->FCurveGet())
            return Fail("Works only on rotation CurveNodes");
    }
    mRotationOrder = node.GetRotationOrder();
    return DoUnroll(&node);
}

// Works on a clone, so a refusal leaves the node as it was. Called directly, it uses
// mRotationOrder as it stands; the node form of Apply sets that from the node first.
bool KFCurveFilterUnroll::DoUnroll(KFCurveNode* node)
{
    if (!node || node->GetCount() != 3 || node->GetLayerType() != KFCL_EULER_XYZ)
        return Fail("Works only on rotation CurveNodes");
    for (int c = 0; c < 3; ++c)
        if (!node->Get(c)->FCurveGet())
            return Fail("Works only on rotation CurveNodes");
    if (node->KeyGetCount(false) == 0)
        return Fail("No key to be filtered");
    // Until a curve with keys is met, first and last hold nothing usable; the flag makes that
    // curve set them instead of comparing against them.
    bool any = false;
    ZozTime first, last;
    for (int c = 0; c < 3; ++c) {
        KFCurve* curve = node->Get(c)->FCurveGet();
        const int n = curve->KeyGetCount();
        if (n == 0)
            continue;
        first = any ? std::min(first, curve->KeyGetTime(0)) : curve->KeyGetTime(0);
        last = any ? std::max(last, curve->KeyGetTime(n - 1)) : curve->KeyGetTime(n - 1);
        any = true;
    }
    if (!any)
        return Fail("No key to be filtered");
    const ZozTime from = std::max(mStart, first);
    const ZozTime to = std::min(mStop, last);

    ZozOwnedNode clone(node->Clone(false));
    KFCurve* curves[3] = {clone->Get(0)->FCurveGet(), clone->Get(1)->FCurveGet(), clone->Get(2)->FCurveGet()};
    KFCurveFilterKeySync sync;
    sync.SetStartTime(mStart);
    sync.SetStopTime(mStop);
    if (sync.NeedApply(curves, 3))
        sync.Apply(curves, 3);
    int hint = -1;
    const int a = int(curves[0]->KeyFind(from, &hint));
    int b = int(curves[0]->KeyFind(to, &hint));
    if (a == -1)
        return Fail("No key to be filtered");
    // Keys outside the synchronised range need not exist in every curve.
    const int count = std::min({curves[0]->KeyGetCount(), curves[1]->KeyGetCount(), curves[2]->KeyGetCount()});
    b = std::min(b, count - 1);
    const ZozRotationOrder order(mRotationOrder);
    ZozVector4 ref;
    // With a start key past the first, that key is its own reference and anchors the ones after
    // it.
    if (a > 0 && a < count)
        ref = FilterValuesAt(curves[0], curves[1], curves[2], a);
    for (int i = a; i <= b; ++i) {
        ZozVector4 cur = FilterValuesAt(curves[0], curves[1], curves[2], i);
        ZozVector4 out;
        // Each key is replaced by the equivalent triple closest to the reference. Without the path
        // test, Z keys 170, -170 and -150 with X and Y at 0 become 170, 190 and 210.
        order.V2VRef(out, cur, ref);
        for (int c = 0; c < 3; ++c) {
            curves[c]->KeySetValueInPlace(i, float(out[c]));
            curves[c]->CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, i);
        }
        // With the path test on, a key whose Euler step is much longer than its rotation is still
        // written but does not become the reference, so the next key is fitted to the last good
        // one.
        if (!mTestForPath || InterpolationQualityFactor(ref, out) >= mQualityTolerance)
            ref = out;
    }
    // A single key in range has no neighbour to be continuous with, so the node is left unchanged
    // and the call still succeeds.
    if (a != b)
        node->Replace(clone.get(), mStart, mStop, false, true, ZozTime(0));
    return true;
}

double KFCurveFilterUnroll::InterpolationQualityFactor(ZozVector4& a, ZozVector4& b)
{
    const double d = (a - b).SquareLength();
    ZozAMatrix ma, mb;
    ma.SetR(a);
    mb.SetR(b);
    const ZozQuaternion q = (ma.Inverse() * mb).GetQ();
    // Rounding can put w a hair past 1, where acos has no value.
    const double angle = 2.0 * std::acos(std::clamp(q[3], -1.0, 1.0)) * kZozRadToDeg;
    // From (0, 0, 0) to (0, 0, 20) the angle is 20 and d is 400, giving 1. A factor of 0.25 means
    // the rotation is half as long as the Euler step. The epsilon test avoids dividing by zero for
    // equal triples.
    return d > kZozEpsilon ? angle * angle / d : 100.0;
}

} // namespace zudavi
