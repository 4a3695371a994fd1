// Curve-node evaluation: the plain and the general evaluation with time warps and layer composition, one
// layer on its own, the compositions of all layers but one, and the transform curves of a tree.

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

namespace {

// The Euler angles of the rotation below followed by the layer's, in row-vector terms M(below) x M(layer);
// the engine's product applies its right operand first.
void EvaluateComposeEuler(double* target, const double* layer, ZozEuler::EOrder order)
{
    // Target is both input and output, so both triples become matrices before any element is
    // overwritten. Adding the angles axis by axis would give another rotation as soon as more than
    // one axis turns.
    ZozRotationOrder rotationOrder(order);
    ZozAMatrix below, above;
    rotationOrder.V2M(below, ZozVector4(target[0], target[1], target[2]));
    rotationOrder.V2M(above, ZozVector4(layer[0], layer[1], layer[2]));
    ZozVector4 angles;
    rotationOrder.M2V(angles, above * below);
    target[0] = angles[0];
    target[1] = angles[1];
    target[2] = angles[2];
}

// Multiplies the layer's quaternion onto the one in target and writes the product back. The
// operands stand as below.Product(above), the reverse of the matrix product in
// EvaluateComposeEuler; rotations do not commute, so swapping them changes the result.
void EvaluateComposeQuat(double* target, const double* layer)
{
    ZozQuaternion below(target[0], target[1], target[2], target[3]);
    ZozQuaternion above(layer[0], layer[1], layer[2], layer[3]);
    ZozQuaternion product = below.Product(above);
    for (int i = 0; i < 4; ++i)
        target[i] = product[i];
}

} // namespace

// Tells how many doubles GeneralEvaluate writes, so buffers can be sized by it. A quaternion node
// on layer 0 counts 3 because its four channels are turned into Euler angles there; on a higher
// layer it falls through to the sum over its children, 4 for four single-curve channels.
int KFCurveNode::GetValueCount() const
{
    int count = mFCurve ? 1 : 0;
    if (mLayerType == KFCL_EULER_XYZ || (mLayerType == KFCL_QUAT && mLayerID == 0))
        return count + 3;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        count += mNodes[i]->GetValueCount();
    return count;
}

// Writes the own curve's value, then the children's depth first, and returns the place after the
// last value. Neither time warps nor layers take part. A layer 0 quaternion node gives its raw
// channels here, so four single-curve children write 4 values although GetValueCount reports 3.
double* KFCurveNode::Evaluate(double* values, ZozTime time, int* hint)
{
    if (mFCurve)
        *values++ = mFCurve->Evaluate(time, hint);
    for (int i = 0; i < mNodes.GetCount(); ++i)
        values = mNodes[i]->Evaluate(values, time, hint);
    return values;
}

// Reduces a node to one number, as needed for time warps and for channels that hold more than one
// value. Up to sMaxLayerChannels values go through GeneralEvaluate and its layers; a wider node is
// read from its own curve or by descending into its first child, and one without either gives 0.0.
double KFCurveNode::FirstValue(ZozTime time, bool candidate)
{
    int count = GetValueCount();
    if (count <= sMaxLayerChannels) {
        double values[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        GeneralEvaluate(values, time, nullptr, candidate);
        return values[0];
    }
    // Wider warps give their first channel only.
    if (mFCurve)
        return candidate ? mFCurve->CandidateEvaluate(time) : double(mFCurve->Evaluate(time));
    return mNodes.GetCount() > 0 ? mNodes[0]->FirstValue(time, candidate) : 0.0;
}

// Fills exactly one place for a child. An empty channel leaves the place as it was, so the caller
// must preset it with the default it wants, such as 1.0 for the fourth quaternion component.
void KFCurveNode::EvaluateChannel(KFCurveNode* channel, double* place, ZozTime time, int* hint, bool candidate)
{
    // Euler and quaternion nodes are exempt from this early exit because GetValueCount can report
    // 3 for them even without children.
    if (!channel->mFCurve && channel->mNodes.GetCount() == 0 && channel->mLayerType != KFCL_EULER_XYZ &&
        channel->mLayerType != KFCL_QUAT)
        return;
    int count = channel->GetValueCount();
    if (count == 1) {
        channel->GeneralEvaluate(place, time, hint, candidate);
    } else if (count > 1) {
        // A wider channel gives its first value; the rest has no place here.
        double values[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        if (count <= sMaxLayerChannels)
            channel->GeneralEvaluate(values, time, hint, candidate);
        else
            values[0] = channel->FirstValue(time, candidate);
        *place = values[0];
    }
}

// Combines the layer above into target, which must already hold this node's values.
// EvaluateLayerValues calls back here for the next layer, so the stack is folded from the top:
// with base b and layers v1 and v2, an additive node yields b + (v1 + v2). This node's layer type
// decides the operation, not the layer's.
void KFCurveNode::ComposeLayers(double* target, ZozTime time, bool candidate)
{
    KFCurveNode* layer = mLayer;
    if (!layer)
        return;
    double values[sMaxLayerChannels];
    // EvaluateChannel skips empty channels, so the buffer needs the layer's zero values before it
    // is filled.
    layer->GetZeroValues(values);
    layer->EvaluateLayerValues(values, time, candidate);
    if (mFCurve) {
        if (mLayerType == KFCL_NOLAYER || mLayerType == KFCL_ADD)
            target[0] += values[0];
        else if (mLayerType == KFCL_MULT)
            target[0] *= values[0];
        return;
    }
    int count = layer->mNodes.GetCount() < sMaxLayerChannels ? layer->mNodes.GetCount() : sMaxLayerChannels;
    switch (mLayerType) {
    case KFCL_NOLAYER:
    case KFCL_ADD:
        for (int i = 0; i < count; ++i)
            target[i] += values[i];
        break;
    case KFCL_MULT:
        for (int i = 0; i < count; ++i)
            target[i] *= values[i];
        break;
    // A layer with fewer than three children leaves the rotation untouched. Both triples are read
    // in this node's rotation order.
    case KFCL_EULER_XYZ:
        if (count >= 3)
            EvaluateComposeEuler(target, values, mRotationOrder);
        break;
    case KFCL_QUAT:
        if (count >= 4)
            EvaluateComposeQuat(target, values);
        break;
    default:
        break;
    }
}

// Evaluates one layer into a buffer of sMaxLayerChannels places, then composes the layers above
// it. Each child takes one place whatever its width, unlike GeneralEvaluate, which packs all
// values of a child one after another.
void KFCurveNode::EvaluateLayerValues(double* values, ZozTime time, bool candidate)
{
    // The warp's value is a time in seconds and replaces the local time before anything else is
    // read. The layers above are evaluated with this warped time too, so their own warps are
    // looked up at it.
    if (mTimeWarp && mTimeWarp->GetValueCount() > 0)
        time.SetSecondDouble(mTimeWarp->FirstValue(time, candidate));
    int place = 0;
    if (mFCurve)
        values[place++] = candidate ? mFCurve->CandidateEvaluate(time) : double(mFCurve->Evaluate(time));
    if (mLayerType == KFCL_EULER_XYZ) {
        if (place == 0)
            RotationNodeEvaluate(values, time, nullptr, candidate);
        else {
            // With the own curve in place 0, the angles go through a local triple so that the
            // bound on place guards the caller's buffer.
            double angles[3] = {0.0, 0.0, 0.0};
            RotationNodeEvaluate(angles, time, nullptr, candidate);
            for (int i = 0; i < 3 && place < sMaxLayerChannels; ++i)
                values[place++] = angles[i];
        }
    } else {
        for (int i = 0; i < mNodes.GetCount() && place < sMaxLayerChannels; ++i)
            EvaluateChannel(mNodes[i], &values[place++], time, nullptr, candidate);
    }
    ComposeLayers(values, time, candidate);
}

// Decides whether the composed result may be kept in mCandidateTotalValue. An own curve with three
// single-value children passes, since 4 equals 1 + 3; a one-value child beside a three-value child
// fails, since 4 differs from 2.
bool KFCurveNode::HoldsTotal() const
{
    if (mLayerID != 0)
        return false;
    int count = GetValueCount();
    if (count > sMaxLayerChannels)
        return false;
    // Only nodes whose places are one per channel: a total of wider children could not be split again.
    if (mLayerType == KFCL_EULER_XYZ || mLayerType == KFCL_QUAT)
        return true;
    return count == (mFCurve ? 1 : 0) + mNodes.GetCount();
}

// Writes the node's values with warp and layers applied and returns the place after the last one.
// Values are produced first, layers are then composed onto them in place, and a layer 0 quaternion
// is converted to angles at the end.
double* KFCurveNode::GeneralEvaluate(double* values, ZozTime time, int* hint, bool candidate)
{
    if (mTimeWarp && mTimeWarp->GetValueCount() > 0)
        time.SetSecondDouble(mTimeWarp->FirstValue(time, candidate));
    // The stored total is keyed by the time after warping, both here and where it is saved below,
    // so this test has to follow the warp.
    if (candidate && mCandidateTotalMethod == eCandidateTotal && mCandidateTotalTime == time && mLayerID == 0 &&
        HoldsTotal())
        return CandidateGetImpl(values);

    double* place = values;
    if (mFCurve) {
        *place++ = candidate ? mFCurve->CandidateEvaluate(time, hint) : double(mFCurve->Evaluate(time, hint));
    }
    // The identity quaternion stands in for channels that are absent or empty.
    double quaternion[4] = {0.0, 0.0, 0.0, 1.0};
    double* target = values;
    double* result;
    bool quaternionBase = mLayerType == KFCL_QUAT && mLayerID == 0;
    if (mLayerType == KFCL_EULER_XYZ) {
        RotationNodeEvaluate(place, time, hint, candidate, false);
        result = place + 3;
    } else if (quaternionBase) {
        // The four components stay in a local buffer because layers must be multiplied as
        // quaternions, and because the caller's buffer may have room for three angles only.
        for (int i = 0; i < mNodes.GetCount() && i < 4; ++i)
            EvaluateChannel(mNodes[i], &quaternion[i], time, hint, candidate);
        target = quaternion;
        result = place;
    } else {
        for (int i = 0; i < mNodes.GetCount(); ++i)
            place = mNodes[i]->GeneralEvaluate(place, time, hint, candidate);
        result = place;
    }

    // The layer buffers hold four channels: further channels of a wider node are left out of the layers.
    if (mLayer)
        ComposeLayers(target, time, candidate);

    if (quaternionBase) {
        ZozAMatrix matrix;
        matrix.SetQ(ZozQuaternion(quaternion[0], quaternion[1], quaternion[2], quaternion[3]));
        ZozVector4 angles = matrix.GetR();
        result[0] = angles[0];
        result[1] = angles[1];
        result[2] = angles[2];
        result += 3;
    }

    // Saving waits until layers and conversion are done, so a later candidate call at the same
    // time gets the finished values. HoldsTotal bounds the count to the size of the store.
    if (candidate && mLayerID == 0 && HoldsTotal()) {
        mCandidateTotalMethod = eCandidateTotal;
        mCandidateTotalTime = time;
        int count = int(result - values);
        for (int i = 0; i < count && i < sMaxLayerChannels; ++i)
            mCandidateTotalValue[i] = values[i];
    }
    return result;
}

// Follows the layer chain to the requested layer and writes its values without composing others or
// applying its time warp. If no layer matches, nothing is written and the unchanged pointer is
// returned, so presets in the buffer survive.
double* KFCurveNode::SpecificLayer(double* values, ZozTime time, int layerId, int* hint, bool candidate)
{
    KFCurveNode* found = this;
    while (found && found->mLayerID != found->GetCorrectLayerID(layerId))
        found = found->mLayer;
    if (!found)
        return values;
    if (found->mFCurve)
        *values++ =
            candidate ? found->mFCurve->CandidateEvaluate(time, hint) : double(found->mFCurve->Evaluate(time, hint));
    if (found->mLayerType == KFCL_EULER_XYZ) {
        found->RotationNodeEvaluate(values, time, hint, candidate, false);
        return values + 3;
    }
    // Children are asked for the same layer ID and search their own chains. A quaternion node
    // therefore yields its raw components here, not angles.
    for (int i = 0; i < found->mNodes.GetCount(); ++i)
        values = found->mNodes[i]->SpecificLayer(values, time, layerId, hint, candidate);
    return values;
}

// Matches the output of SpecificLayer rather than GeneralEvaluate: a quaternion node with four
// single-curve children counts 4 on layer 0 as well.
int KFCurveNode::SpecificValueCount() const
{
    int count = mFCurve ? 1 : 0;
    if (mLayerType == KFCL_EULER_XYZ)
        return count + 3;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        count += mNodes[i]->SpecificValueCount();
    return count;
}

// Reads this node's own layer into a buffer of sMaxLayerChannels places, starting from its zero
// values so that unwritten places stay neutral for the compositions below.
void KFCurveNode::OwnLayerValues(double* values, ZozTime time, int* hint)
{
    GetZeroValues(values);
    if (SpecificValueCount() <= sMaxLayerChannels) {
        SpecificLayer(values, time, mLayerID, hint, false);
        return;
    }
    // A wider node gives its first four one-value channels; the composition buffers hold no more.
    int place = 0;
    if (mFCurve)
        values[place++] = mFCurve->Evaluate(time, hint);
    // A child with more or less than one value still uses up its place, which keeps its zero
    // value; otherwise the later channels would shift.
    for (int i = 0; i < mNodes.GetCount() && place < sMaxLayerChannels; ++i, ++place)
        if (mNodes[i]->SpecificValueCount() == 1)
            mNodes[i]->SpecificLayer(&values[place], time, mLayerID, hint, false);
}

double* KFCurveNode::EvaluateSpecificLayer(double* values, ZozTime time, int layerId, int* hint)
{
    return SpecificLayer(values, time, layerId, hint, false);
}

// Adds to what values already holds, so the caller must set the start, and returns the same
// pointer without advancing it.
double* KFCurveNode::EvaluateCurvesExceptLayerRecursiveAdd(double* values, ZozTime time, int layerId, int* hint)
{
    for (KFCurveNode* node = this; node; node = node->mLayer) {
        if (node->mLayerID == layerId)
            continue;
        double layer[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        node->OwnLayerValues(layer, time, hint);
        if (node->mFCurve)
            values[0] += layer[0];
        for (int j = 0; j < node->mNodes.GetCount() && j < sMaxLayerChannels; ++j)
            values[j] += layer[j];
    }
    return values;
}

// Multiplies into the caller's values, which therefore need a nonzero start such as 1.0; a zero
// there would stay zero.
double* KFCurveNode::EvaluateCurvesExceptLayerRecursiveMult(double* values, ZozTime time, int layerId, int* hint)
{
    for (KFCurveNode* node = this; node; node = node->mLayer) {
        if (node->mLayerID == layerId)
            continue;
        double layer[sMaxLayerChannels] = {1.0, 1.0, 1.0, 1.0};
        node->OwnLayerValues(layer, time, hint);
        for (int j = 0; j < node->mNodes.GetCount() && j < sMaxLayerChannels; ++j)
            values[j] *= layer[j];
    }
    return values;
}

// Multiplies the layers above layerId onto the matrix, each in its own rotation order. With layers
// 0, 1 and 2 and layerId 0, the result is R2 * R1 * matrix, so layer 1 acts before layer 2.
void KFCurveNode::EvaluateCurvesAfterLayerRecursiveEulerXYZ(ZozAMatrix& matrix, ZozTime time, int layerId, int* hint)
{
    for (KFCurveNode* node = this; node; node = node->mLayer) {
        if (node->mLayerID <= layerId)
            continue;
        double layer[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        node->OwnLayerValues(layer, time, hint);
        ZozAMatrix rotation;
        ZozRotationOrder(node->mRotationOrder).V2M(rotation, ZozVector4(layer[0], layer[1], layer[2]));
        // Row-vector product matrix x rotation.
        matrix = rotation * matrix;
    }
}

// Stops at the first layer whose ID is not below layerId, so it relies on ascending IDs along the
// chain. With layers 0, 1 and 2 and layerId 2, the result is R1 * R0 * matrix.
void KFCurveNode::EvaluateCurvesBeforeLayerRecursiveEulerXYZ(ZozAMatrix& matrix, ZozTime time, int layerId, int* hint)
{
    for (KFCurveNode* node = this; node && node->mLayerID < layerId; node = node->mLayer) {
        double layer[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
        node->OwnLayerValues(layer, time, hint);
        ZozAMatrix rotation;
        ZozRotationOrder(node->mRotationOrder).V2M(rotation, ZozVector4(layer[0], layer[1], layer[2]));
        matrix = rotation * matrix;
    }
}

// Quaternion counterpart of the walk above, with the same reliance on ascending IDs. Each layer
// goes in as the right operand, matching EvaluateComposeQuat.
void KFCurveNode::EvaluateCurvesBeforeLayerRecursiveQuat(ZozQuaternion& q, ZozTime time, int layerId, int* hint)
{
    for (KFCurveNode* node = this; node && node->mLayerID < layerId; node = node->mLayer) {
        double layer[sMaxLayerChannels] = {0.0, 0.0, 0.0, 1.0};
        node->OwnLayerValues(layer, time, hint);
        q = q.Product(ZozQuaternion(layer[0], layer[1], layer[2], layer[3]));
    }
}

// Passes over layers up to and including layerId instead of stopping, since the wanted ones come
// later in the chain.
void KFCurveNode::EvaluateCurvesAfterLayerRecursiveQuat(ZozQuaternion& q, ZozTime time, int layerId, int* hint)
{
    for (KFCurveNode* node = this; node; node = node->mLayer) {
        if (node->mLayerID <= layerId)
            continue;
        double layer[sMaxLayerChannels] = {0.0, 0.0, 0.0, 1.0};
        node->OwnLayerValues(layer, time, hint);
        q = q.Product(ZozQuaternion(layer[0], layer[1], layer[2], layer[3]));
    }
}

// Fills three arrays of three entries with pointers to the nodes' own curves, not copies. A
// missing node or curve returns false at once, and entries written before that stay: without a
// scaling node, translation and rotation are already filled.
bool KFCurveNode::GetTransformCurves(KFCurve** translation, KFCurve** rotation, KFCurve** scaling)
{
    struct Part
    {
        const char* mName;
        KDataType* mType;
        KFCurve** mCurves;
    };
    const Part parts[3] = {{"T", KDataTypeLclTranslation::DataType, translation},
                           {"R", KDataTypeLclRotation::DataType, rotation},
                           {"S", KDataTypeLclScaling::DataType, scaling}};
    static const char* const sChannels[3] = {"X", "Y", "Z"};
    for (const Part& part : parts) {
        // The name is tried first and the data type serves as the fallback.
        KFCurveNode* node = FindRecursive(part.mName);
        if (!node)
            node = FindRecursive(part.mType);
        if (!node)
            return false;
        for (int i = 0; i < 3; ++i) {
            KFCurveNode* channel = node->FindRecursive(sChannels[i]);
            if (!channel || !channel->mFCurve)
                return false;
            part.mCurves[i] = channel->mFCurve;
        }
    }
    return true;
}

} // namespace zudavi
