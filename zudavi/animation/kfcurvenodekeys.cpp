// Curve-node key queries over a tree (counts, first, last, previous and next key times, key tests and
// removal), key adding and appending, static values, spans, range copies, deletion and replacement, and the
// continuity corrections of Euler rotations.

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

#include <climits>
#include <cmath>

namespace zudavi {

namespace {

// Entry 0 governs the own curve; child i is visited with the mask shifted by i. No mask selects everything.
bool KeysSelected(const bool* mask, int index)
{
    return !mask || mask[index];
}

// Offsets add up along the path: child 1 of the root reads its own curve's entry at 1, and its
// child 2 reads at 3. The mask must be long enough for the largest such sum, and child 0 shares
// its parent's entry.
const bool* KeysShifted(const bool* mask, int index)
{
    return mask ? mask + index : nullptr;
}

// Moves a fractional key index just off a whole number, so a search that starts on a key finds its
// neighbour and not the key itself.
constexpr double kKeysIndexNudge = 0.000001;
// Lies just above one half, so a difference of exactly half a turn is not rounded up to a full
// one.
constexpr double kKeysTurnThreshold = 0.5000000000000002;

// The key a fractional index stands for at the given tolerance; false when the index is between keys.
bool KeysNearest(double x, double tolerance, int& n)
{
    double rounded = std::round(x);
    // With tolerance 0.1, index 2.95 selects key 3, while 2.8 also sets n to 3 but returns false.
    // At zero tolerance the index must be whole.
    if (tolerance != 0.0) {
        n = int(rounded);
        return std::fabs(rounded - x) < tolerance;
    }
    n = int(x);
    return double(n) == x;
}

} // namespace

// Children are counted without their own layer chains. Layers are reached through this node's
// chain instead, and each of them adds its children in turn.
int KFCurveNode::KeyGetCount(bool includeLayers) const
{
    int count = mFCurve ? mFCurve->KeyGetCount() : 0;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        count += mNodes[i]->KeyGetCount(false);
    if (includeLayers && mLayer)
        count += mLayer->KeyGetCount(true);
    return count;
}

// Sums the keys of the child at one index across this node and its layers; a layer that has no
// child there adds nothing.
int KFCurveNode::KeyGetCountOnChild(int childIndex) const
{
    int count = 0;
    for (const KFCurveNode* node = this; node; node = node->mLayer)
        if (KFCurveNode* child = node->Get(childIndex))
            count += child->KeyGetCount(false);
    return count;
}

// Resets the totals and leaves the walk to KeyGetCountInto, which must not reset them while
// recursing. A tree without curves keeps fewest at INT_MAX and most at INT_MIN, so check curves
// before using them.
void KFCurveNode::KeyGetCount(int& curves, int& keys, int& fewest, int& most) const
{
    curves = 0;
    keys = 0;
    fewest = INT_MAX;
    most = INT_MIN;
    KeyGetCountInto(curves, keys, fewest, most);
}

void KFCurveNode::KeyGetCountInto(int& curves, int& keys, int& fewest, int& most) const
{
    if (mFCurve) {
        int count = mFCurve->KeyGetCount();
        curves += 1;
        keys += count;
        fewest = count < fewest ? count : fewest;
        most = count > most ? count : most;
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->KeyGetCountInto(curves, keys, fewest, most);
}

// One matching curve in the tree is enough. An average period equal to the shortest means even
// spacing: keys at 0, 1 and 2 seconds give 1 and 1, while keys at 0, 1 and 3 give 1.5 and 1. A
// curve needs two keys to have a period at all.
bool KFCurveNode::LookLikeSampledData(ZozTime period) const
{
    if (mFCurve && mFCurve->KeyGetCount() > 1) {
        ZozTime average, shortest, longest;
        mFCurve->KeyGetPeriods(average, shortest, longest);
        if (average <= period && average == shortest && mFCurve->NormalsSeemsToComeFromAPlot())
            return true;
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (mNodes[i]->LookLikeSampledData(period))
            return true;
    return false;
}

// The curve argument carries the best candidate through the recursion, so it must start as null or
// as a curve that has keys. The comparison is strict, so on equal times the curve found first is
// kept.
void KFCurveNode::GetCurveWithFirstKey(KFCurve*& curve, const bool* mask, bool includeLayers) const
{
    if (mFCurve && KeysSelected(mask, 0) && mFCurve->KeyGetCount() > 0) {
        if (!curve || mFCurve->KeyGetTime(0) < curve->KeyGetTime(0))
            curve = mFCurve;
    }
    if (includeLayers && mLayer)
        mLayer->GetCurveWithFirstKey(curve, mask, true);
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (KeysSelected(mask, i))
            mNodes[i]->GetCurveWithFirstKey(curve, KeysShifted(mask, i), includeLayers);
}

// Mirrors the search for the first key, comparing the time of each curve's last key. Curves
// without keys are skipped, because the index of their last key would be -1.
void KFCurveNode::GetCurveWithLastKey(KFCurve*& curve, const bool* mask, bool includeLayers) const
{
    if (mFCurve && KeysSelected(mask, 0) && mFCurve->KeyGetCount() > 0) {
        int last = mFCurve->KeyGetCount() - 1;
        if (!curve || mFCurve->KeyGetTime(last) > curve->KeyGetTime(curve->KeyGetCount() - 1))
            curve = mFCurve;
    }
    if (includeLayers && mLayer)
        mLayer->GetCurveWithLastKey(curve, mask, true);
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (KeysSelected(mask, i))
            mNodes[i]->GetCurveWithLastKey(curve, KeysShifted(mask, i), includeLayers);
}

// A tree without selected keys gives minus infinity here and plus infinity from GetLastKeyTime, so
// an empty result spans all time instead of being inverted.
ZozTime KFCurveNode::GetFirstKeyTime(const bool* mask, bool includeLayers) const
{
    KFCurve* curve = nullptr;
    GetCurveWithFirstKey(curve, mask, includeLayers);
    return curve ? curve->KeyGetTime(0) : ZozTime(ZozTime::sMinusInfinite);
}

ZozTime KFCurveNode::GetLastKeyTime(const bool* mask, bool includeLayers) const
{
    KFCurve* curve = nullptr;
    GetCurveWithLastKey(curve, mask, includeLayers);
    return curve ? curve->KeyGetTime(curve->KeyGetCount() - 1) : ZozTime(ZozTime::sInfinite);
}

// Returns the latest selected key time before the given one, or the given time itself if there is
// none. Layers are not searched.
ZozTime KFCurveNode::GetPrevKeyTime(ZozTime time, const bool* mask) const
{
    bool found = false;
    ZozTime best = time;
    if (mFCurve && KeysSelected(mask, 0)) {
        // On key 3 the index becomes 2.999999 and floors to 2; between keys, 2.4 also gives 2. On
        // key 0 the result is -1, which the range test rejects.
        double k = std::floor(mFCurve->KeyFind(time) - kKeysIndexNudge);
        if (k >= 0.0 && k < mFCurve->KeyGetCount()) {
            ZozTime keyTime = mFCurve->KeyGetTime(int(k));
            if (keyTime < time) {
                best = keyTime;
                found = true;
            }
        }
    }
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        if (!KeysSelected(mask, i))
            continue;
        ZozTime childTime = mNodes[i]->GetPrevKeyTime(time, KeysShifted(mask, i));
        // A child that found nothing returns the time it was given, so the strict comparison drops
        // it.
        if (childTime < time && (!found || childTime > best)) {
            best = childTime;
            found = true;
        }
    }
    return best;
}

// Returns the earliest key time after the given one, or the given time itself if there is none.
ZozTime KFCurveNode::GetNextKeyTime(ZozTime time, const bool* mask, bool includeLayers) const
{
    bool found = false;
    ZozTime best = time;
    // Results equal to the given time mean that a subtree found nothing, and they are dropped here
    // together with later candidates.
    auto consider = [&](ZozTime candidate) {
        if (candidate > time && (!found || candidate < best)) {
            best = candidate;
            found = true;
        }
    };
    if (mFCurve && KeysSelected(mask, 0)) {
        // On key 3 the index becomes 3.000001 and rounds up to 4. On the last key this equals the
        // key count and is rejected.
        double k = std::ceil(mFCurve->KeyFind(time) + kKeysIndexNudge);
        if (k >= 0.0 && k < mFCurve->KeyGetCount())
            consider(mFCurve->KeyGetTime(int(k)));
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (KeysSelected(mask, i))
            consider(mNodes[i]->GetNextKeyTime(time, KeysShifted(mask, i), includeLayers));
    if (includeLayers && mLayer)
        consider(mLayer->GetNextKeyTime(time, mask, true));
    return best;
}

namespace {

struct KeysIsKeyCount
{
    int mExamined = 0;
    int mKeyed = 0;
};

// Counts the selected curves and those with a key at the time whose value lies within minValue and
// maxValue, both ends included. A curve without such a key still counts as examined, which is how
// IsKey tells some from all.
void KeysIsKeyWalk(KFCurveNode* node, ZozTime time, int* hint, const bool* mask, double tolerance, double minValue,
                   double maxValue, KeysIsKeyCount& count)
{
    KFCurve* curve = node->FCurveGet();
    if (curve && KeysSelected(mask, 0)) {
        double x = curve->KeyFind(time, hint);
        count.mExamined += 1;
        int n = 0;
        bool atTime = KeysNearest(x, tolerance, n);
        // The rounded index needs its own range test: with three keys, 2.99 is in range but rounds
        // to 3.
        if (atTime && x >= 0.0 && x < curve->KeyGetCount() && n >= 0 && n < curve->KeyGetCount()) {
            double value = curve->KeyGetValue(n);
            if (value >= minValue && value <= maxValue)
                count.mKeyed += 1;
        }
    }
    for (int i = 0; i < node->GetCount(); ++i)
        if (KeysSelected(mask, i))
            KeysIsKeyWalk(node->Get(i), time, hint, KeysShifted(mask, i), tolerance, minValue, maxValue, count);
}

// Removes the matching key from each selected curve and reports whether any was removed.
bool KeysDeleteWalk(KFCurveNode* node, ZozTime time, const bool* mask, double tolerance)
{
    bool removed = false;
    KFCurve* curve = node->FCurveGet();
    if (curve && KeysSelected(mask, 0)) {
        double x = curve->KeyFind(time);
        int n = 0;
        bool atTime = KeysNearest(x, tolerance, n);
        if (atTime && x >= 0.0 && x < curve->KeyGetCount() && n >= 0 && n < curve->KeyGetCount())
            removed = curve->KeyRemove(n) || removed;
    }
    for (int i = 0; i < node->GetCount(); ++i)
        if (KeysSelected(mask, i))
            removed = KeysDeleteWalk(node->Get(i), time, KeysShifted(mask, i), tolerance) || removed;
    return removed;
}

} // namespace

// Returns 2 if each examined curve has a key, 1 if some do and 0 if none does. Equality is tested
// first, so a selection without curves also returns 2.
int KFCurveNode::IsKey(ZozTime& time, int* hint, const bool* mask, double tolerance, double minValue, double maxValue)
{
    KeysIsKeyCount count;
    KeysIsKeyWalk(this, time, hint, mask, tolerance, minValue, maxValue, count);
    if (count.mKeyed == count.mExamined)
        return 2;
    return count.mKeyed == 0 ? 0 : 1;
}

bool KFCurveNode::DeleteKey(ZozTime& time, const bool* mask, double tolerance)
{
    if (!KeysDeleteWalk(this, time, mask, tolerance))
        return false;
    // The parent's stored candidate values can include this channel, so clearing starts at the
    // parent, or at the object layer it points to. If no key was removed, the stored values stay.
    KFCurveNode* owner = mParent ? mParent : this;
    (owner->mObjectLayer ? owner->mObjectLayer : owner)->CandidateClear(0, true);
    return true;
}

// Sets a key at one time on the own curve and those below, taking values in the order GetValue
// writes them, and returns the first unused one.
double* KFCurveNode::KeyAdd(ZozTime time, double* values)
{
    if (mFCurve) {
        KFCurveKey key(time, float(*values++));
        mFCurve->KeyAdd(time, key);
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        values = mNodes[i]->KeyAdd(time, values);
    return values;
}

// Appends one key per curve and, if continuous is set, first brings a rotation close to the
// preceding one. This applies to the called node alone, since the children are passed false.
double* KFCurveNode::KeyAppend(ZozTime time, double* values, bool continuous)
{
    if (mFCurve)
        mFCurve->KeyAppendFast(time, float(*values++));
    // Continuity needs three children that are plain curves, because the three angles must be
    // adjusted together.
    bool rotation = continuous && !mFCurve && mNodes.GetCount() == 3;
    for (int i = 0; rotation && i < 3; ++i)
        rotation = mNodes[i]->mFCurve && mNodes[i]->mNodes.GetCount() == 0;
    if (rotation) {
        ZozVector4 result;
        // All three angles are settled before the first append; a key already added to one channel
        // would change the pose that the others are compared with.
        GetContinuousRotation(result, ZozVector4(values[0], values[1], values[2]), time);
        for (int i = 0; i < 3; ++i) {
            double value = result[i];
            mNodes[i]->KeyAppend(time, &value, false);
        }
        return values + 3;
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        values = mNodes[i]->KeyAppend(time, values, false);
    return values;
}

double* KFCurveNode::GetValue(double* values) const
{
    if (mFCurve)
        *values++ = mFCurve->GetValue();
    for (int i = 0; i < mNodes.GetCount(); ++i)
        values = mNodes[i]->GetValue(values);
    return values;
}

// Reads the static values in the order GetValue writes them, so the pair can save and restore a
// tree, apart from narrowing each double to float.
double* KFCurveNode::SetValue(double* values)
{
    if (mFCurve)
        mFCurve->SetValue(float(*values++));
    for (int i = 0; i < mNodes.GetCount(); ++i)
        values = mNodes[i]->SetValue(values);
    return values;
}

// Widens the given span and never narrows it, so callers start from plus infinity and minus
// infinity to get the exact span. Children and layers are both visited.
void KFCurveNode::SpanInto(ZozTime& start, ZozTime& stop) const
{
    if (mFCurve && mFCurve->KeyGetCount() > 0) {
        ZozTime first = mFCurve->KeyGetTime(0);
        ZozTime last = mFCurve->KeyGetTime(mFCurve->KeyGetCount() - 1);
        start = first < start ? first : start;
        stop = last > stop ? last : stop;
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->SpanInto(start, stop);
    if (mLayer)
        mLayer->SpanInto(start, stop);
}

// Widens the caller's interval, which must therefore be initialised: keys from 2 to 5 seconds turn
// 3 to 4 into 2 to 5, but leave 0 to 10 unchanged.
bool KFCurveNode::GetAnimationInterval(ZozTime& start, ZozTime& stop) const
{
    ZozTime first(ZozTime::sInfinite), last(ZozTime::sMinusInfinite);
    SpanInto(first, last);
    // The span is still inverted only when no key was found; the caller's values are then left
    // alone.
    if (first > last)
        return false;
    start = first < start ? first : start;
    stop = last > stop ? last : stop;
    return true;
}

// Overwrites both arguments. Without keys, start stays at plus infinity and stop at minus
// infinity, and there is no return value to tell.
void KFCurveNode::GetTimeSpan(ZozTime& start, ZozTime& stop) const
{
    start = ZozTime(ZozTime::sInfinite);
    stop = ZozTime(ZozTime::sMinusInfinite);
    SpanInto(start, stop);
}

// Creates the first layer on the copy and gives it the source layer's flags before the layer
// contents are copied over.
void KFCurveNode::CopyLayersInto(KFCurveNode* copy)
{
    if (!mLayer)
        return;
    if (KFCurveNode* layer = copy->LayerCreate(mLayer->mLayerID, true))
        layer->mFlags = mLayer->mFlags;
    copy->LayerCopyFromRecursive(this, false);
}

// Copies this node without its own layers, but children bring theirs along. The owning holder
// keeps the unfinished copy until release hands it to the caller, who then owns it.
KFCurveNode* KFCurveNode::SingleLayerCopy(ZozTime start, ZozTime stop)
{
    ZozOwnedNode copy(NewNode(GetName(), GetTimeWarpName(), GetDataType(), mLayerType, mLayerID));
    copy->mCandidateSpecificMethod = mCandidateSpecificMethod;
    copy->mCandidateTotalMethod = mCandidateTotalMethod;
    copy->SetCandidateTotalValue(mCandidateTotalValue);
    copy->mCandidateTotalTime = mCandidateTotalTime;
    if (mFCurve)
        copy->mFCurve = mFCurve->Copy(start, stop);
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        ZozOwnedNode child(mNodes[i]->SingleLayerCopy(start, stop));
        mNodes[i]->CopyLayersInto(child.get());
        // Release passes the child's ownership to the parent copy; keeping it in the holder as
        // well would leave two owners.
        copy->Add(child.release());
    }
    return copy.release();
}

KFCurveNode* KFCurveNode::Copy(ZozTime start, ZozTime stop)
{
    ZozOwnedNode copy(SingleLayerCopy(start, stop));
    CopyLayersInto(copy.get());
    return copy.release();
}

// Deletes in the own curve and those below; layers keep their keys.
void KFCurveNode::Delete(ZozTime start, ZozTime stop)
{
    if (mFCurve)
        mFCurve->Delete(start, stop, false);
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->Delete(start, stop);
}

// Finds the shift that brings one Euler triple next to another and returns whether the flipped
// form is used. Without a flip, from 10 to 350 gives 340 / 360 = 0.944, rounded to one turn, so
// the offset is 360 and 10 becomes 370.
bool KFCurveNode::GetContinuousOffset(ZozVector4& offset, ZozVector4 from, ZozVector4 to) const
{
    ZozVector4 closest;
    bool flip = ZozRotationOrder(mRotationOrder).V2VRef(closest, from, to);
    ZozVector4 c = from;
    // The triple (x + 180, 180 - y, z + 180) describes the same rotation. Since y is negated in
    // it, callers must use offset minus y when the result is true, and a plain sum for x and z.
    if (flip)
        c = ZozVector4(from[0] + 180.0, 180.0 - from[1], from[2] + 180.0);
    for (int a = 0; a < 3; ++a) {
        // Truncation plus the threshold rounds to the nearest whole turn; exactly 0.5 stays at
        // zero turns.
        double q = (to[a] - c[a]) / 360.0;
        double n = std::trunc(q);
        double fraction = q - n;
        if (fraction > kKeysTurnThreshold)
            n += 1.0;
        else if (fraction < -kKeysTurnThreshold)
            n -= 1.0;
        offset[a] = n * 360.0 + (flip ? 180.0 : 0.0);
    }
    return flip;
}

// Expresses the angles relative to the pose at the previous key. Nodes with an own curve or
// without exactly three children get their values back unchanged.
void KFCurveNode::GetContinuousRotation(ZozVector4& result, ZozVector4 values, ZozTime time)
{
    if (mFCurve || mNodes.GetCount() != 3) {
        result = values;
        return;
    }
    ZozTime previous = GetPrevKeyTime(time, nullptr);
    ZozVector4 reference;
    if (previous != ZozTime(ZozTime::sMinusInfinite))
        reference = RotationEulerAt(previous, 0);
    ZozVector4 closest;
    ZozRotationOrder(mRotationOrder).V2VRef(closest, values, reference);
    result = closest;
}

// Replaces a span with keys from the source, moved in time by offset. Euler and quaternion nodes
// treat their channels together to keep the joins continuous; other nodes are replaced curve by
// curve.
void KFCurveNode::Replace(KFCurveNode* source, ZozTime start, ZozTime stop, bool exactSpan, bool holdWhenEmpty,
                          ZozTime offset)
{
    if (!source)
        return;
    if (mLayerType == KFCL_EULER_XYZ) {
        KFCurve* own[3];
        KFCurve* from[3];
        // All six curves are checked before anything is changed, so a missing channel leaves the
        // whole rotation as it was.
        for (int i = 0; i < 3; ++i) {
            own[i] = Get(i) ? Get(i)->mFCurve : nullptr;
            from[i] = source->Get(i) ? source->Get(i)->mFCurve : nullptr;
            if (!own[i] || !from[i])
                return;
        }
        ZozTime a = start + offset, b = stop + offset;
        // Takes the largest fractional key index at the start of the span. Above zero, at least
        // one channel has animation before the join, and the source has to be fitted to it.
        double g = -1.0;
        for (KFCurve* curve : own) {
            double index = curve->KeyFind(a);
            g = index > g ? index : g;
        }
        // The poses at both ends are sampled before the first curve is replaced, since replacing
        // would change them.
        ZozVector4 nA = RotationEulerAt(a, 0), nB = RotationEulerAt(b, 0);
        ZozVector4 sA = source->RotationEulerAt(start, 0), sB = source->RotationEulerAt(stop, 0);
        ZozVector4 o1;
        bool flip1 = false;
        if (g > 0.0) {
            flip1 = GetContinuousOffset(o1, sA, nA);
            // The end pose gets the same shift as the start so that the second join is measured
            // from the moved source. If flipped, with an offset of 180, a y of 30 becomes 150.
            sB = ZozVector4(sB[0] + o1[0], flip1 ? o1[1] - sB[1] : sB[1] + o1[1], sB[2] + o1[2]);
        }
        ZozVector4 o2;
        // This join runs the other way, from the destination's pose to the end of the shifted
        // source.
        bool flip2 = GetContinuousOffset(o2, nB, sB);
        own[0]->ReplaceForEulerXYZ(from[0], start, stop, float(o1[0]), float(o2[0]), false, false, exactSpan,
                                   holdWhenEmpty, offset);
        // The flips go to the Y curve alone, because it is the one angle that the equivalent
        // triple negates.
        own[1]->ReplaceForEulerXYZ(from[1], start, stop, float(o1[1]), float(o2[1]), flip1, flip2, exactSpan,
                                   holdWhenEmpty, offset);
        own[2]->ReplaceForEulerXYZ(from[2], start, stop, float(o1[2]), float(o2[2]), false, false, exactSpan,
                                   holdWhenEmpty, offset);
        return;
    }
    if (mLayerType == KFCL_QUAT) {
        double scale[2] = {0.0, 0.0};
        ZozTime times[2] = {start + offset, stop + offset};
        for (int s = 0; s < 2; ++s) {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i) {
                KFCurveNode* channel = Get(i);
                double value = channel && channel->mFCurve ? channel->mFCurve->Evaluate(times[s]) : 0.0;
                sum += value * value;
            }
            // Takes the length of the destination quaternion at each end of the span, with a
            // missing channel counted as 0; components 0, 0, 0, 2 give 2. It is measured before
            // any channel is replaced.
            scale[s] = std::sqrt(sum);
        }
        if (mNodes.GetCount() == source->mNodes.GetCount())
            ReplaceForQuaternion(source, start, stop, scale[0], scale[1], exactSpan, holdWhenEmpty, offset);
        return;
    }
    if (mFCurve && source->mFCurve)
        mFCurve->Replace(source->mFCurve, start, stop, exactSpan, holdWhenEmpty, offset);
    // Children are paired by index, so differing counts leave them untouched, although the own
    // curve has been replaced by then.
    if (mNodes.GetCount() == source->mNodes.GetCount())
        for (int i = 0; i < mNodes.GetCount(); ++i)
            mNodes[i]->Replace(source->mNodes[i], start, stop, exactSpan, holdWhenEmpty, offset);
}

// A channel that lacks a curve on either side is skipped by itself, and a null source changes
// nothing.
void KFCurveNode::ReplaceForQuaternion(KFCurveNode* source, ZozTime start, ZozTime stop, double startScale,
                                       double stopScale, bool exactSpan, bool holdWhenEmpty, ZozTime offset)
{
    for (int i = 0; i < 4; ++i) {
        KFCurveNode* own = Get(i);
        KFCurveNode* from = source ? source->Get(i) : nullptr;
        if (own && from && own->mFCurve && from->mFCurve)
            own->mFCurve->ReplaceForQuaternion(from->mFCurve, start, stop, float(startScale), float(stopScale),
                                               exactSpan, holdWhenEmpty, offset);
    }
}

// Clears allSame and sets hasKeys but never does the opposite, so callers start with true and
// false. A tree without keys leaves both as they were, which is why hasKeys is needed.
void IsAllSameInterpolationRecursive(KFCurveNode* node, unsigned interpolation, bool includeLayers, bool& allSame,
                                     bool& hasKeys)
{
    if (!node)
        return;
    if (includeLayers && node->LayerGet())
        IsAllSameInterpolationRecursive(node->LayerGet(), interpolation, true, allSame, hasKeys);
    for (int i = 0; i < node->GetCount(); ++i)
        IsAllSameInterpolationRecursive(node->Get(i), interpolation, includeLayers, allSame, hasKeys);
    if (KFCurve* curve = node->FCurveGet()) {
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            hasKeys = true;
            // The interpolation argument works as a mask: a key passes if it shares at least one
            // bit, so combining two modes accepts either.
            if ((unsigned(curve->KeyGetFlags(k)) & KFCURVE_INTERPOLATION_ALL & interpolation) == 0)
                allSame = false;
        }
    }
}

} // namespace zudavi
