// Curve-node candidates: the total a tool proposes for a layered node, solved into one layer, set as that
// layer's curve candidates and keyed there; and the snapshot that saves and restores all candidate state.
//
// A quaternion node's total holds its output values, the three Euler angles, like every other node's; its
// layers are solved and set as quaternion components.

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

namespace {

// A null mask selects every channel; otherwise the mask needs an entry for each index asked about.
bool CandidatesSelected(const bool* mask, int index)
{
    return !mask || mask[index];
}

// Reads three angles from the array, so a caller passes a pointer with three values left. The
// matrix is the route from Euler angles to a quaternion.
ZozQuaternion CandidatesQuaternionFromEuler(const double* angles)
{
    ZozAMatrix matrix;
    matrix.SetR(ZozVector4(angles[0], angles[1], angles[2]));
    return matrix.GetQ();
}

// Takes its argument by value because Conjugate works in place: the caller's quaternion stays as
// it was. For a unit quaternion the conjugate is the inverse, which is how the layer solver uses
// it.
ZozQuaternion CandidatesConjugate(ZozQuaternion q)
{
    q.Conjugate();
    return q;
}

} // namespace

// ---- State snapshot ----

KFCurveNodeCandidateState::~KFCurveNodeCandidateState()
{
    Reset();
}

// Frees the linked states but leaves the node's own saved values alone. The state can be filled
// again afterwards, as GetCandidateState does with the one it is given.
void KFCurveNodeCandidateState::Reset()
{
    for (KFCurveNodeCandidateState*& state : mSubStates) {
        // Deleting a child state runs its destructor and so this method again: recursion follows
        // the depth of the channel tree, while the layer chain is handled by the loop below.
        if (state)
            ZozDelete(state);
        state = nullptr;
    }
    // The layer states form a chain: freed one by one, not by recursion down the chain.
    KFCurveNodeCandidateState* layer = mLayerState;
    mLayerState = nullptr;
    while (layer) {
        KFCurveNodeCandidateState* next = layer->mLayerState;
        // The link is cut before the delete, or the destructor would free the rest of the chain
        // that this loop still walks. For layers 1, 2, 3 each is deleted with an empty
        // mLayerState, in that order.
        layer->mLayerState = nullptr;
        ZozDelete(layer);
        layer = next;
    }
}

// Copies four values whatever the node's channel count, so the source array must have room for all
// four.
void KFCurveNode::SetCandidateTotalValue(const double* values)
{
    for (int i = 0; i < sMaxLayerChannels; ++i)
        mCandidateTotalValue[i] = values[i];
}

// ---- Evaluation and clearing ----

double* KFCurveNode::CandidateEvaluate(double* values, ZozTime time, int* hint)
{
    return GeneralEvaluate(values, time, hint, true);
}

double* KFCurveNode::CandidateEvaluateSpecificLayer(double* values, ZozTime time, int layerId, int* hint)
{
    return SpecificLayer(values, time, layerId, hint, true);
}

// Drops the candidates of one layer and of the channels below it, with withLayersAfter also those
// of the layers behind it. A missing layer counts as already clear, hence true on every path.
bool KFCurveNode::CandidateClear(int layerId, bool withLayersAfter)
{
    KFCurveNode* found = GetLayerNode(layerId);
    if (!found)
        return true;
    if (found->mFCurve)
        found->mFCurve->CandidateClear();
    // Infinite time marks "no candidate time"; CandidateKey tests for this very value when it
    // decides which time to key at.
    found->mCandidateTotalTime = ZozTime(ZozTime::sInfinite);
    found->mCandidateSpecificMethod = eCandidateNone;
    found->mCandidateTotalMethod = eCandidateNone;
    // The children are asked with the id of the layer that was found, not with the number the
    // caller gave.
    for (int i = 0; i < found->mNodes.GetCount(); ++i)
        found->mNodes[i]->CandidateClear(found->mLayerID, withLayersAfter);
    if (withLayersAfter)
        found->CandidateClearSubLayers();
    return true;
}

// Walks to the end of the chain first and clears on the way back. Each layer is cleared with
// false, since the recursion already covers the layers behind it and true would clear them again.
void KFCurveNode::CandidateClearSubLayers()
{
    if (!mLayer)
        return;
    mLayer->CandidateClearSubLayers();
    mLayer->CandidateClear(mLayer->mLayerID, false);
}

// ---- Setting ----

double* KFCurveNode::CandidateSetSpecificLayer(ZozTime time, double* values, int layerId)
{
    // A node that is not multi-layer turns any requested id into 0, so its candidates land in the
    // base.
    int id = GetCorrectLayerID(layerId);
    // The warp's value at the given time is read as seconds and replaces the time: a warp value of
    // 2.0 sets the candidate at two seconds.
    if (mTimeWarp && mTimeWarp->GetValueCount() > 0)
        time.SetSecondDouble(mTimeWarp->FirstValue(time, true));
    // Each node passed on the way to the target layer loses its total state. A caller that wants
    // the total to stay in force sets the methods again afterwards, as
    // FromTotalCandidateToSpecificCandidate does.
    mCandidateSpecificMethod = eCandidateNone;
    mCandidateTotalMethod = eCandidateNone;
    if (mLayerID == id) {
        if (mFCurve) {
            double value = *values++;
            mFCurve->CandidateSet(time, value);
            // A curve without keys has just its constant value, so the proposal is written there
            // too, rounded to float, while the candidate itself keeps the double.
            if (mFCurve->KeyGetCount() == 0)
                mFCurve->SetValue(float(value));
        }
        // Each child takes its values from the front and returns the place after them. Three
        // children of one curve each, below a node without a curve, return values + 3.
        for (int i = 0; i < mNodes.GetCount(); ++i)
            values = mNodes[i]->CandidateSetSpecificLayer(time, values, id);
        return values;
    }
    KFCurveNode* next = mLayer;
    if (!next) {
        if (!LayerCreate(id, true))
            return values;
        // The chain ended before the wanted id, so the new layer became its last one; the object
        // layer's listeners are told that the layers changed.
        RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
    } else if (next->mLayerID > id) {
        // The chain is kept in ascending id order. To put 2 between 1 and 3, layer 2 is created
        // behind 1 without destroying 3, which is then hung behind 2; without that relinking layer
        // 3 would drop out of the chain.
        KFCurveNode* created = LayerCreate(id, false);
        if (!created)
            return values;
        created->mLayer = next;
        RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
    }
    return mLayer->CandidateSetSpecificLayer(time, values, id);
}

// Solves the value one layer must have for the whole stack to give totalValues, by taking the
// other layers' share out of the total in the way the layer type composes. Writes only
// layerValues, which needs four places, and returns its start rather than the place after the last
// value.
double* KFCurveNode::ComputeCandidateForLayer(double* layerValues, double* totalValues, ZozTime time, int layerId,
                                              int* hint)
{
    int id = GetCorrectLayerID(layerId);
    int children = mNodes.GetCount();
    // The larger of the child count and one for an own curve, at most four: a lone curve gives 1,
    // a node with three children 3.
    int count = children > (mFCurve ? 1 : 0) ? children : (mFCurve ? 1 : 0);
    count = count < sMaxLayerChannels ? count : sMaxLayerChannels;
    switch (mLayerType) {
    case KFCL_NOLAYER:
    case KFCL_ADD: {
        double others[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        GetZeroValues(others);
        EvaluateCurvesExceptLayerRecursiveAdd(others, time, id, hint);
        // With a total of 10 and 4 from the other layers, this layer gets 6.
        for (int i = 0; i < count; ++i)
            layerValues[i] = totalValues[i] - others[i];
        break;
    }
    case KFCL_MULT: {
        // Starts from 1, the neutral factor. With a total of 6 and other layers multiplying to 2,
        // this layer gets 3.
        double others[sMaxLayerChannels] = {1.0, 1.0, 1.0, 1.0};
        EvaluateCurvesExceptLayerRecursiveMult(others, time, id, hint);
        for (int i = 0; i < count; ++i)
            layerValues[i] = totalValues[i] / others[i];
        break;
    }
    // Angles of stacked rotations cannot be subtracted, so the layer is isolated with matrices.
    // The total is after * layer * before; the inverses on the left and right leave the layer,
    // which is turned back into angles in the node's rotation order.
    case KFCL_EULER_XYZ: {
        ZozRotationOrder order(mRotationOrder);
        ZozAMatrix total, after, before;
        order.V2M(total, ZozVector4(totalValues[0], totalValues[1], totalValues[2]));
        EvaluateCurvesAfterLayerRecursiveEulerXYZ(after, time, id, hint);
        EvaluateCurvesBeforeLayerRecursiveEulerXYZ(before, time, id, hint);
        // Row-vector B^-1 x R x A^-1 in the engine's product, which applies its right operand first.
        ZozVector4 angles;
        order.M2V(angles, after.Inverse() * total * before.Inverse());
        for (int i = 0; i < 3; ++i)
            layerValues[i] = angles[i];
        break;
    }
    case KFCL_QUAT: {
        ZozQuaternion q = CandidatesQuaternionFromEuler(totalValues);
        ZozQuaternion base(0.0, 0.0, 0.0, 0.0);
        for (int i = 0; i < 4; ++i) {
            KFCurveNode* channel = Get(i);
            // A channel that is missing or has no curve takes its part of the identity quaternion
            // (0, 0, 0, 1).
            base[i] = channel && channel->mFCurve ? channel->mFCurve->Evaluate(time) : (i == 3 ? 1.0 : 0.0);
        }
        // q and -q are the same rotation. The sign on the base's side is taken so that the
        // components do not jump: a base of (0, 0, 0, 1) turns (0, 0, 0, -1) into (0, 0, 0, 1).
        if (q.DotProduct(base) < 0.0)
            q = -q;
        ZozQuaternion before, after;
        EvaluateCurvesBeforeLayerRecursiveQuat(before, time, id, hint);
        EvaluateCurvesAfterLayerRecursiveQuat(after, time, id, hint);
        // Solves q = before x layer x after for the layer, with conjugates as inverses, which
        // holds for unit quaternions. Four components are written although the total came in as
        // three angles.
        ZozQuaternion layer = CandidatesConjugate(before).Product(q).Product(CandidatesConjugate(after));
        for (int i = 0; i < 4; ++i)
            layerValues[i] = layer[i];
        break;
    }
    default:
        // A layer type without a rule of its own takes the total unchanged as the layer's value.
        for (int i = 0; i < count; ++i)
            layerValues[i] = totalValues[i];
        break;
    }
    return layerValues;
}

double* KFCurveNode::CandidateSet(ZozTime time, double* values, int layerId, int)
{
    // Totals belong to the base node. A layer node takes nothing and returns the pointer where it
    // was.
    if (mLayerID != 0)
        return values;
    if (mTimeWarp && mTimeWarp->GetValueCount() > 0)
        time.SetSecondDouble(mTimeWarp->FirstValue(time, true));
    int children = mNodes.GetCount() < sMaxLayerChannels ? mNodes.GetCount() : sMaxLayerChannels;
    // A node with a parent leaves its own curve out here, because the parent handles it as one of
    // its unkeyed children below.
    bool ownUnkeyed = !mParent && mFCurve && KeyGetCount(true) == 0;
    bool childUnkeyed[sMaxLayerChannels] = {false, false, false, false};
    bool anyUnkeyed = ownUnkeyed;
    for (int i = 0; i < children; ++i) {
        childUnkeyed[i] = KeyGetCountOnChild(i) == 0;
        anyUnkeyed = anyUnkeyed || childUnkeyed[i];
    }
    // Totals are out of the design for nodes wider than four places.
    if (anyUnkeyed && HoldsTotal()) {
        int id = GetCorrectLayerID(layerId);
        double solved[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        // Channels without keys do not wait for CandidateKey: the proposal is solved into the
        // chosen layer and becomes the curve's constant value at once. The solve comes before the
        // layer is created if it is missing.
        ComputeCandidateForLayer(solved, values, time, id, nullptr);
        KFCurveNode* layer = LayerGet(id);
        if (!layer) {
            CreateLayerAt(id);
            layer = LayerGet(id);
        }
        if (layer) {
            if (ownUnkeyed && layer->mFCurve) {
                layer->mFCurve->SetValue(float(solved[0]));
                layer->mFCurve->CandidateClear();
            }
            for (int i = 0; i < children; ++i) {
                KFCurveNode* channel = layer->Get(i);
                if (childUnkeyed[i] && channel && channel->mFCurve) {
                    channel->mFCurve->SetValue(float(solved[i]));
                    // The value now stands in the curve itself, so a candidate left there from
                    // earlier is dropped.
                    channel->mFCurve->CandidateClear();
                }
            }
        }
    }
    mCandidateSpecificMethod = eCandidateTotal;
    mCandidateTotalMethod = eCandidateTotal;
    mCandidateTotalTime = time;
    int place = 0;
    if (mFCurve)
        mCandidateTotalValue[place++] = *values++;
    if (mLayerType == KFCL_QUAT) {
        ZozQuaternion q = CandidatesQuaternionFromEuler(values);
        for (int i = 0; i < 3 && place < sMaxLayerChannels; ++i)
            mCandidateTotalValue[place++] = values[i];
        // The total keeps the three angles, but the children hold quaternion components, so each
        // gets its part of q: angles 0, 0, 0 give the children 0, 0, 0 and 1. Four children are
        // set, yet three input values are used up, hence values + 3.
        for (int i = 0; i < mNodes.GetCount() && i < 4; ++i) {
            double component = q[i];
            mNodes[i]->CandidateSet(time, &component, 0);
        }
        return values + 3;
    }
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        // The node records the first value of each child while places last, whereas the child
        // takes as many values as it needs. Children past the fourth place still receive their
        // candidates.
        if (place < sMaxLayerChannels)
            mCandidateTotalValue[place++] = *values;
        values = mNodes[i]->CandidateSet(time, values, 0);
    }
    return values;
}

// Turns a pending total into candidates on one layer's curves. It acts only while both methods are
// total; the split state set at its end makes a second call do nothing.
void KFCurveNode::FromTotalCandidateToSpecificCandidate(int layerId)
{
    if (mCandidateSpecificMethod != eCandidateTotal || mCandidateTotalMethod != eCandidateTotal)
        return;
    double total[sMaxLayerChannels];
    SetCandidateTotalValueCopy(total);
    double solved[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
    ComputeCandidateForLayer(solved, total, mCandidateTotalTime, layerId, nullptr);
    ZozTime time = mCandidateTotalTime;
    CandidateSetSpecificLayer(time, solved, layerId);
    // Set last because CandidateSetSpecificLayer has just reset both methods. Split means that the
    // total still holds and its layer candidates exist.
    mCandidateSpecificMethod = eCandidateSplit;
    mCandidateTotalMethod = eCandidateTotal;
}

void KFCurveNode::SetCandidateTotalValueCopy(double* values) const
{
    for (int i = 0; i < sMaxLayerChannels; ++i)
        values[i] = mCandidateTotalValue[i];
}

// ---- Reading ----

double* KFCurveNode::CandidateGetSpecificLayer(double* values, ZozTime& time, int layerId)
{
    KFCurveNode* node = this;
    while (node) {
        int id = node->GetCorrectLayerID(layerId);
        // A total that is not yet split has no matching values in the layer's curves, so it is
        // solved before anything is read from them.
        if (node->mCandidateSpecificMethod == eCandidateTotal) {
            if (node->mLayerID == id) {
                node->FromTotalCandidateToSpecificCandidate(id);
            } else if (!node->mLayer) {
                // The wanted layer does not exist behind this last node. Its value is solved
                // straight into the output, so that reading creates no layer.
                time = node->mCandidateTotalTime;
                double total[sMaxLayerChannels];
                node->SetCandidateTotalValueCopy(total);
                node->ComputeCandidateForLayer(values, total, time, id, nullptr);
                return values;
            }
        }
        if (node->mLayerID == id) {
            node->CandidateGetWithTime(values, time);
            return values;
        }
        // Ids ascend along the chain, so a next layer with a higher id proves the wanted one
        // absent: asking for 2 with layers 1 and 3 stops at 1. The caller gets zero values and
        // null, and time is left alone.
        if (!node->mLayer || id < node->mLayer->mLayerID) {
            node->GetZeroValues(values);
            return nullptr;
        }
        node = node->mLayer;
    }
    return nullptr;
}

void KFCurveNode::CandidateGetTotalCandidate(double* values, ZozTime& time) const
{
    SetCandidateTotalValueCopy(values);
    time = mCandidateTotalTime;
}

// Packs the own curve's candidate first, then the children's in order. Each curve visited
// overwrites time, so the last one decides it; a tree without curves leaves it unchanged.
double* KFCurveNode::CandidateGetWithTime(double* values, ZozTime& time) const
{
    if (mFCurve) {
        *values++ = mFCurve->CandidateGet();
        time = mFCurve->CandidateGetTime();
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        values = mNodes[i]->CandidateGetWithTime(values, time);
    return values;
}

double* KFCurveNode::CandidateGetImpl(double* values) const
{
    // Without a usable total nothing is written and the pointer comes back unmoved, which lets a
    // caller tell the two outcomes apart.
    if (mCandidateTotalMethod != eCandidateTotal || !HoldsTotal())
        return values;
    int count = GetValueCount();
    for (int i = 0; i < count; ++i)
        *values++ = mCandidateTotalValue[i];
    return values;
}

double* KFCurveNode::CandidateGet(double* values, int) const
{
    return CandidateGetImpl(values);
}

// ---- Keying ----

bool KFCurveNode::CandidateKeySpecificLayer(int* hint, int layerId, const bool* mask, int interpolation,
                                            int tangentMode, int continuity, bool override, ZozTime time,
                                            double tolerance)
{
    KFCurveNode* found = GetLayerNode(layerId);
    if (!found)
        return true;
    if (found->mFCurve && CandidatesSelected(mask, 0))
        found->mFCurve->CandidateKey(hint, unsigned(interpolation), unsigned(tangentMode), unsigned(continuity),
                                     override, time, tolerance);
    for (int i = 0; i < found->mNodes.GetCount(); ++i) {
        if (!CandidatesSelected(mask, i))
            continue;
        // The mask is moved so that the child finds its own entry at index 0. With {false, true,
        // false}, child 1 gets a mask that starts at true. The node's own curve and child 0 share
        // entry 0.
        found->mNodes[i]->CandidateKeySpecificLayer(hint, found->mLayerID, mask ? mask + i : nullptr, interpolation,
                                                    tangentMode, continuity, override, time, tolerance);
    }
    return true;
}

bool KFCurveNode::CandidateKey(int* hint, int layerId, const bool* mask, bool keyNeutral, int interpolation,
                               int tangentMode, int continuity, bool override, ZozTime time, double tolerance)
{
    // In a node that belongs to an object layer, keying happens here but the candidates are
    // cleared from the object layer down.
    KFCurveNode* objectLayer = mObjectLayer ? mObjectLayer : this;
    // The totals and solved values live in buffers of four places.
    if (!HoldsTotal()) {
        objectLayer->CandidateClear(0, true);
        return true;
    }
    double total[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
    ZozTime totalTime(ZozTime::sInfinite);
    bool evaluateAgain = false;
    if (mCandidateTotalMethod == eCandidateTotal) {
        totalTime = mCandidateTotalTime;
        int place = 0;
        // With no specific method the curves carry the newer candidates and are read instead of
        // the stored total. A quaternion node is excepted: its curves hold components, its total
        // holds angles.
        bool own = mCandidateSpecificMethod == eCandidateNone && mLayerType != KFCL_QUAT;
        if (mFCurve) {
            total[place] = own ? mFCurve->CandidateGet() : mCandidateTotalValue[place];
            ++place;
        }
        int channels = mLayerType == KFCL_QUAT ? 3 : mNodes.GetCount();
        for (int i = 0; i < channels && place < sMaxLayerChannels; ++i, ++place) {
            KFCurveNode* channel = Get(i);
            total[place] =
                own && channel && channel->mFCurve ? channel->mFCurve->CandidateGet() : mCandidateTotalValue[place];
        }
    } else {
        CandidateEvaluate(total, time, nullptr);
    }
    // Infinite means that no time was given. The total's time then serves; if the total has none,
    // the requested time is used and the total is evaluated again for it. With both infinite
    // nothing gets keyed.
    if (time == ZozTime(ZozTime::sInfinite)) {
        time = totalTime;
    } else if (totalTime == ZozTime(ZozTime::sInfinite)) {
        totalTime = time;
        evaluateAgain = true;
    }
    if (objectLayer->mTimeWarp && objectLayer->mTimeWarp->GetValueCount() > 0 && time != ZozTime(ZozTime::sInfinite))
        time.SetSecondDouble(objectLayer->mTimeWarp->FirstValue(time, true));
    if (evaluateAgain)
        GeneralEvaluate(total, totalTime, hint, true);
    int id = GetCorrectLayerID(layerId);
    KFCurveNode* layer = LayerGet(id);

    // Several angle triples describe one rotation. The one nearest the layer's present angles is
    // chosen so that the keyed curves do not jump: 350 rather than -10 beside a current 340.
    // Without the layer, or with one wider than the buffer, solved stays as it is.
    auto continuousWithLayer = [&](double* solved) {
        if (mLayerType != KFCL_EULER_XYZ || !layer || layer->SpecificValueCount() > sMaxLayerChannels)
            return;
        double current[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        EvaluateSpecificLayer(current, time, id, hint);
        ZozVector4 closest;
        ZozRotationOrder(mRotationOrder)
            .V2VRef(closest, ZozVector4(solved[0], solved[1], solved[2]),
                    ZozVector4(current[0], current[1], current[2]));
        for (int i = 0; i < 3; ++i)
            solved[i] = closest[i];
    };

    double solved[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
    bool keyIt = false;
    if (!keyNeutral) {
        if (totalTime != ZozTime(ZozTime::sInfinite)) {
            ComputeCandidateForLayer(solved, total, time, id, hint);
            if (mCandidateSpecificMethod == eCandidateNone) {
                // No specific method is set, so the layer's own candidates replace the solved
                // values. If the layer is missing or too wide, the solved values stand.
                if (layer && layer->SpecificValueCount() <= sMaxLayerChannels)
                    CandidateEvaluateSpecificLayer(solved, time, id, hint);
            } else if (mLayerType == KFCL_EULER_XYZ) {
                continuousWithLayer(solved);
            }
            keyIt = true;
        }
    } else if (time != ZozTime(ZozTime::sInfinite)) {
        // Neutral keying ignores the total and keys the layer's zero values, the ones that add
        // nothing to the stack.
        GetZeroValues(solved);
        if (mCandidateSpecificMethod != eCandidateNone)
            continuousWithLayer(solved);
        keyIt = true;
    }
    if (keyIt) {
        // The order matters: this call creates the layer when it is missing and puts the values on
        // its curves as candidates, and the next turns those candidates into keys. Keying first
        // would find no layer and do nothing.
        CandidateSetSpecificLayer(time, solved, id);
        CandidateKeySpecificLayer(hint, id, mask, interpolation, tangentMode, continuity, override, time, tolerance);
    }
    // The proposal ends here whether or not a key was made, on the base and on every layer behind
    // it.
    objectLayer->CandidateClear(0, true);
    return true;
}

// ---- Snapshot ----

void KFCurveNode::GetCandidateState(KFCurveNodeCandidateState& state) const
{
    const KFCurveNode* node = this;
    KFCurveNodeCandidateState* current = &state;
    current->Reset();
    for (;;) {
        current->mLayerID = node->mLayerID;
        current->mCandidateSpecificMethod = node->mCandidateSpecificMethod;
        current->mCandidateTotalMethod = node->mCandidateTotalMethod;
        node->SetCandidateTotalValueCopy(current->mCandidateTotalValue);
        current->mCandidateTotalTime = node->mCandidateTotalTime;
        if (node->mFCurve) {
            current->mFCurveCandidateValue = node->mFCurve->CandidateGet();
            current->mFCurveCandidateTime = node->mFCurve->CandidateGetTime();
            current->mFCurveValue = node->mFCurve->GetValue();
        }
        for (int i = 0; i < node->mNodes.GetCount() && i < sMaxLayerChannels; ++i) {
            current->mSubStates[i] = ZozNew<KFCurveNodeCandidateState>();
            node->mNodes[i]->GetCandidateState(*current->mSubStates[i]);
        }
        node = node->mLayer;
        if (!node)
            break;
        current->mLayerState = ZozNew<KFCurveNodeCandidateState>();
        current = current->mLayerState;
    }
}

void KFCurveNode::SetCandidateState(const KFCurveNodeCandidateState& state, bool pruneLayers)
{
    // Removes layers made since the snapshot, from the base node only. Both chains ascend by id
    // and are walked together: layers 1, 2, 3 against saved 1, 3 lose layer 2. After a removal
    // previous stays put, so that the layer that moved up is tested next.
    if (pruneLayers && mLayerID == 0) {
        KFCurveNode* previous = this;
        const KFCurveNodeCandidateState* saved = state.mLayerState;
        while (KFCurveNode* layer = previous->mLayer) {
            while (saved && saved->mLayerID < layer->mLayerID)
                saved = saved->mLayerState;
            if (saved && saved->mLayerID == layer->mLayerID) {
                previous = layer;
                continue;
            }
            previous->mLayer = layer->mLayer;
            // Cut before Destroy, because the layers behind this one now hang on previous and must
            // outlive it.
            layer->mLayer = nullptr;
            layer->Destroy();
            RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
        }
    }
    KFCurveNode* node = this;
    const KFCurveNodeCandidateState* saved = &state;
    while (node && saved) {
        node->mCandidateSpecificMethod = saved->mCandidateSpecificMethod;
        node->mCandidateTotalMethod = saved->mCandidateTotalMethod;
        node->SetCandidateTotalValue(saved->mCandidateTotalValue);
        node->mCandidateTotalTime = saved->mCandidateTotalTime;
        if (node->mFCurve) {
            node->mFCurve->CandidateSet(saved->mFCurveCandidateTime, saved->mFCurveCandidateValue);
            node->mFCurve->SetValue(float(saved->mFCurveValue));
        }
        // A null sub-state means that the saved node had no child at that place, so the present
        // child keeps its state.
        for (int i = 0; i < node->mNodes.GetCount() && i < sMaxLayerChannels; ++i)
            if (saved->mSubStates[i])
                node->mNodes[i]->SetCandidateState(*saved->mSubStates[i], false);
        node = node->mLayer;
        saved = saved->mLayerState;
    }
}

} // namespace zudavi
