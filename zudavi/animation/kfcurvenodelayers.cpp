// Curve-node layers: the layer type with its W channel, the layer chain and its copies, zero values, the
// time-warp link, rotation settings and the extrapolation setters.

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"

namespace zudavi {

// Keeps the channels in step with the type: three channels gain a W on turning to quaternion, and
// a fourth is dropped only when going from quaternion to Euler XYZ. Any other combination changes
// just the type.
void KFCurveNode::SetLayerType(int type, KFCurveNode* wObjectLayer)
{
    if (type == mLayerType)
        return;
    int count = mNodes.GetCount();
    if (type == KFCL_QUAT && count == 3) {
        ZozOwnedNode guard(NewNode("W", "W", KDataTypeNumber::DataType, KFCL_NOLAYER, mLayerID));
        KFCurveNode* w = guard.get();
        w->mFCurve = KFCurveCreate();
        if (wObjectLayer)
            w->mObjectLayer = wObjectLayer;
        Add(guard.release());
    } else if (type == KFCL_EULER_XYZ && count == 4 && mLayerType == KFCL_QUAT) {
        Delete(3);
    }
    mLayerType = type;
}

void KFCurveNode::SetMultiLayer(bool multiLayer)
{
    SetFlagBits(eMultiLayer, multiLayer);
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->SetMultiLayer(multiLayer);
}

// Replaces the link to the next layer. With destroyOld false the old next layer is merely
// unlinked, and the caller has to hook it back in or own it.
void KFCurveNode::LayerSet(KFCurveNode* layer, bool destroyOld)
{
    if (layer == mLayer)
        return;
    KFCurveNode* old = mLayer;
    mLayer = layer;
    if (old && destroyOld)
        old->Destroy();
    RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
}

KFCurveNode* KFCurveNode::LayerGet(int layerId)
{
    for (KFCurveNode* node = this; node; node = node->mLayer)
        if (node->mLayerID == layerId)
            return node;
    return nullptr;
}

KFCurveNode* KFCurveNode::GetLayerNode(int layerId)
{
    return LayerGet(GetCorrectLayerID(layerId));
}

KFCurveNode* KFCurveNode::GetCorrectLayer(int layerId, bool create)
{
    if (KFCurveNode* found = LayerGet(GetCorrectLayerID(layerId)))
        return found;
    if (!create)
        return nullptr;
    CreateLayerAt(layerId);
    return LayerGet(layerId);
}

// Relies on the chain being sorted by ascending id. With layers 0, 2 and 5, asking for 5 or for
// the absent 3 gives layer 2, and 9 gives layer 5; only id 0 gives null.
KFCurveNode* KFCurveNode::GetPreviousLayer(int layerId)
{
    if (layerId == 0)
        return nullptr;
    KFCurveNode* node = this;
    while (node->mLayer && node->mLayer->mLayerID < layerId)
        node = node->mLayer;
    return node;
}

// A childless node with a curve counts as one channel. The cap lets callers use fixed buffers of
// sMaxLayerChannels values.
int KFCurveNode::LayerChannelCount() const
{
    if (mLayerType == KFCL_QUAT)
        return sMaxLayerChannels;
    int count = mNodes.GetCount() > 0 ? mNodes.GetCount() : (mFCurve ? 1 : 0);
    return count < sMaxLayerChannels ? count : sMaxLayerChannels;
}

// Neutral values are ones for a multiplying layer and zeros otherwise, except that the fourth
// value of a quaternion is 1, as in the identity rotation. The buffer needs room for
// sMaxLayerChannels values.
int KFCurveNode::GetZeroValues(double* values) const
{
    int count = LayerChannelCount();
    double zero = mLayerType == KFCL_MULT ? 1.0 : 0.0;
    for (int i = 0; i < count; ++i)
        values[i] = zero;
    if (mLayerType == KFCL_QUAT)
        values[3] = 1.0;
    return count;
}

// Links a neutral-valued layer directly after this node without comparing ids: the caller picks
// the node that keeps the chain sorted. With destroyOld false the caller must also relink the
// former next layer behind the result.
KFCurveNode* KFCurveNode::LayerCreate(int layerId, bool destroyOld)
{
    if (!IsMultiLayer())
        return nullptr;
    ZozOwnedNode layer(CloneTemplate(false, false, true, layerId));
    KFCurveNode* created = layer.get();
    double zero[sMaxLayerChannels];
    int zeroCount = GetZeroValues(zero);
    if (mFCurve && created->mFCurve) {
        created->mFCurve->SetValue(float(zeroCount > 0 ? zero[0] : 0.0));
        created->mFCurve->SetColor(mFCurve->GetColor());
    }
    for (int i = 0; i < created->mNodes.GetCount() && i < mNodes.GetCount(); ++i) {
        KFCurve* source = mNodes[i]->mFCurve;
        KFCurve* target = created->mNodes[i]->mFCurve;
        if (!source || !target)
            continue;
        // Channels past the buffers' room start at the neutral value of their type.
        double value = i < zeroCount ? zero[i] : (mLayerType == KFCL_MULT ? 1.0 : 0.0);
        target->SetValue(float(value));
        target->SetColor(source->GetColor());
    }
    LayerSet(layer.release(), destroyOld);
    return created;
}

// Finds the sorted place for layerId and does nothing if that layer exists already. Between layers
// 1 and 4, id 3 stops at layer 1, is created there without destroying 4, and then gets 4 as its
// next layer.
void KFCurveNode::CreateLayerAt(int layerId)
{
    if (!IsMultiLayer() || layerId == mLayerID)
        return;
    if (!mLayer) {
        if (layerId == 0)
            return;
        LayerCreate(layerId, true);
        RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
        return;
    }
    KFCurveNode* previous = this;
    while (previous->mLayer && previous->mLayer->mLayerID < layerId)
        previous = previous->mLayer;
    KFCurveNode* next = previous->mLayer;
    if (next && next->mLayerID == layerId)
        return;
    if (!next) {
        if (previous->LayerCreate(layerId, true))
            RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
        return;
    }
    if (KFCurveNode* created = previous->LayerCreate(layerId, false)) {
        // LayerCreate has just overwritten the chain's link to next, so it must be restored here
        // or the layers behind would be lost.
        created->mLayer = next;
        RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
    }
}

// Null comes back both when the layer was destroyed and when it was not found. A returned layer is
// off the chain and left to the caller.
KFCurveNode* KFCurveNode::RemoveLayer(int layerId, bool destroy)
{
    if (layerId == 0)
        return nullptr;
    KFCurveNode* previous = this;
    while (previous->mLayer && previous->mLayer->mLayerID < layerId)
        previous = previous->mLayer;
    KFCurveNode* removed = previous->mLayer;
    if (!removed || removed->mLayerID != layerId)
        return nullptr;
    previous->mLayer = removed->mLayer;
    removed->mLayer = nullptr;
    removed->mObjectLayer = this;
    if (destroy) {
        removed->Destroy();
        return nullptr;
    }
    return removed;
}

KFCurveNode* KFCurveNode::InsertOrCopyLayer(int layerId, KFCurveNode* source)
{
    KFCurveNode* node = LayerGet(layerId);
    if (!node) {
        CreateLayerAt(layerId);
        node = LayerGet(layerId);
    }
    if (node && source)
        node->SingleLayerCopyFrom(source, false);
    return node;
}

// Leaves this node's own layer chain and id alone, but copies child channels together with their
// layer chains. A source without a curve leaves the present curve in place.
void KFCurveNode::SingleLayerCopyFrom(KFCurveNode* source, bool steal)
{
    if (!source || source == this)
        return;
    mCandidateSpecificMethod = source->mCandidateSpecificMethod;
    mCandidateTotalMethod = source->mCandidateTotalMethod;
    SetCandidateTotalValue(source->mCandidateTotalValue);
    mCandidateTotalTime = source->mCandidateTotalTime;
    if (KFCurve* curve = source->mFCurve) {
        if (steal) {
            source->FCurveSet(nullptr, false);
            FCurveSet(curve, true);
        } else if (mFCurve) {
            mFCurve->CopyFrom(*curve, true);
        } else {
            FCurveSet(curve->Copy(ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite)), false);
        }
    }
    // The type goes first, because it can add or remove W and so decides how many channels the
    // loop pairs up. Channels beyond the shorter list are left as they are.
    SetLayerType(source->mLayerType, nullptr);
    for (int i = 0; i < mNodes.GetCount() && i < source->mNodes.GetCount(); ++i) {
        mNodes[i]->SingleLayerCopyFrom(source->mNodes[i], steal);
        mNodes[i]->LayerCopyFromRecursive(source->mNodes[i], steal);
    }
}

// Makes the later layers match the source's by walking both sorted chains together: missing ids
// are created, surplus ones destroyed, shared ones overwritten. With 1, 3 here and 2, 3 in the
// source, 1 is dropped, 2 is created before 3, and 3 is reused.
void KFCurveNode::LayerCopyFromRecursive(KFCurveNode* source, bool steal)
{
    if (!source || source == this)
        return;
    KFCurveNode* previous = this;
    for (KFCurveNode* from = source->mLayer; from; from = from->mLayer) {
        int id = from->mLayerID;
        for (;;) {
            KFCurveNode* next = previous->mLayer;
            if (next && next->mLayerID == id)
                break;
            KFCurveNode* created = nullptr;
            if (!next) {
                created = previous->LayerCreate(id, true);
                RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
            } else if (id < next->mLayerID) {
                created = previous->LayerCreate(id, false);
                if (created)
                    created->mLayer = next;
                RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
            } else {
                KFCurveNode* after = next->mLayer;
                // Detached first, so that destroying next cannot reach the layers after it, which
                // stay in use.
                next->mLayer = nullptr;
                previous->LayerSet(after, true);
                RaiseOnObjectLayer(KFCURVENODEEVENT_LAYERS);
                continue;
            }
            // A node that cannot hold layers copies nothing further.
            if (!created)
                return;
        }
        previous = previous->mLayer;
        previous->SingleLayerCopyFrom(from, steal);
    }
    // What is left has ids beyond the source's last layer; a source without layers therefore
    // clears the whole chain.
    if (previous->mLayer)
        previous->LayerSet(nullptr, true);
}

void KFCurveNode::CopyFrom(KFCurveNode* source, bool steal)
{
    SingleLayerCopyFrom(source, steal);
    LayerCopyFromRecursive(source, steal);
}

// Follows children, later layers and time warps, and counts the node itself, so TimeWarpSet also
// refuses a node as its own warp.
bool KFCurveNode::Reaches(const KFCurveNode* target, int depth) const
{
    // Past this depth the link is refused as if it closed a loop: trees are far shallower.
    if (this == target || depth > 256)
        return true;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (mNodes[i]->Reaches(target, depth + 1))
            return true;
    if (mLayer && mLayer->Reaches(target, depth + 1))
        return true;
    return mTimeWarp && mTimeWarp->Reaches(target, depth + 1);
}

// A refused warp leaves the old one in place. An accepted one is held by a counted reference, and
// the reference to the old one is given up.
bool KFCurveNode::TimeWarpSet(KFCurveNode* timeWarp)
{
    if (timeWarp == mTimeWarp)
        return true;
    // Evaluating the warp must never come back to this node, or the evaluation would not end.
    if (timeWarp && timeWarp->Reaches(this, 0))
        return false;
    ReleaseLinked(mTimeWarp);
    mTimeWarp = timeWarp;
    if (timeWarp)
        timeWarp->mReferenceCount += 1;
    RaiseEvent(KFCURVENODEEVENT_TIMEWARP);
    return true;
}

void KFCurveNode::SetRotationOrder(ZozEuler::EOrder order)
{
    for (KFCurveNode* node = this; node; node = node->mLayer)
        node->mRotationOrder = order;
}

void KFCurveNode::SetUseQuaternion(unsigned short mode)
{
    for (KFCurveNode* node = this; node; node = node->mLayer) {
        node->mUseQuaternion = mode;
        // A node without an object layer stands for itself. Layers that share one clear its
        // candidates and notify it once each.
        KFCurveNode* objectLayer = node->mObjectLayer ? node->mObjectLayer : node;
        objectLayer->CandidateClear(0, true);
        objectLayer->RaiseEvent(KFCURVENODEEVENT_LAYERS);
    }
}

namespace {

bool KFCurveNodeExtrapolationAllowed(const KFCurveNode& node, bool respectUserLock)
{
    return node.FCurveGet() && !(respectUserLock && node.IsUserLocked());
}

} // namespace

// False means nothing was changed and no event added; the three setters below keep the same order
// of check, change, event.
bool KFCurveNode::SetPreExtrapolation(unsigned type, bool respectUserLock)
{
    if (!KFCurveNodeExtrapolationAllowed(*this, respectUserLock))
        return false;
    mFCurve->SetPreExtrapolation(int(type));
    mFCurve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
    return true;
}

bool KFCurveNode::SetPreExtrapolationCount(unsigned count, bool respectUserLock)
{
    if (!KFCurveNodeExtrapolationAllowed(*this, respectUserLock))
        return false;
    mFCurve->SetPreExtrapolationCount(int(count));
    mFCurve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
    return true;
}

bool KFCurveNode::SetPostExtrapolation(unsigned type, bool respectUserLock)
{
    if (!KFCurveNodeExtrapolationAllowed(*this, respectUserLock))
        return false;
    mFCurve->SetPostExtrapolation(int(type));
    mFCurve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
    return true;
}

bool KFCurveNode::SetPostExtrapolationCount(unsigned count, bool respectUserLock)
{
    if (!KFCurveNodeExtrapolationAllowed(*this, respectUserLock))
        return false;
    mFCurve->SetPostExtrapolationCount(int(count));
    mFCurve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
    return true;
}

} // namespace zudavi
