/*
 * Caches what an evaluator computes for nodes and properties at one time, and answers every query
 * from that cache. A query goes through NodeStateAt or PropertyStateAt: GetEvalState first moves
 * the cache to the asked time, the state is then found or made, and the derived class's virtual
 * evaluation runs only if the state is not marked evaluated or the caller forces it. Results are
 * handed out as references into the states, so they change with a later evaluation and die with a
 * reset. Beside the states lie the curve nodes found per property and layer, which survive a
 * change of time and go only on a property flush, a reset or a change of owner. The generation and
 * lookup epoch counters only move on, so that values derived from the cache elsewhere can be
 * checked against them.
 */
#include "zudavi/animation/zozanimevaluator.h"

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/objects/zoztypecopy.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

// ---- states

ZozNodeEvalState::ZozNodeEvalState(ZozNode* node)
    : mNodeId(node ? node->GetUniqueID() : 0), mTransform(node ? &node->GetTransform() : nullptr)
{
}

ZozNodeEvalState::~ZozNodeEvalState()
{
    ForgetInputs();
}

void ZozNodeEvalState::ForgetInputs()
{
    // An evaluation under way still uses them (a flush from inside it): they go when it has finished.
    if (mEvaluating) {
        // The inputs stay allocated here, because code further up the call stack still holds
        // references into them.
        mInputsStale = true;
        return;
    }
    mInputsStale = false;
    mInputs.reset();
}

ZozPropertyEvalState::ZozPropertyEvalState(const ZozProperty& property)
    : mOwnerId(ZozAnimEvalState::OwnerIdentity(property))
{
    // An invalid property, or a type for which no storage is allocated, leaves mValue null;
    // GetPropertyValue then answers with its shared undefined value.
    if (!property.IsValid())
        return;
    EZozType type = property.GetPropertyDataType().GetType();
    void* zero = ZozTypeAllocate(type);
    if (!zero)
        return;
    mValue = ZozPropertyValue::Create(zero, type);
    ZozTypeDeallocate(type, zero);
}

ZozPropertyEvalState::~ZozPropertyEvalState()
{
    if (mValue)
        mValue->Destroy();
}

ZozAnimEvalState::~ZozAnimEvalState()
{
    Reset();
}

uint64_t ZozAnimEvalState::OwnerIdentity(const ZozProperty& property)
{
    const ZozObject* owner = property.IsValid() ? property.GetZozObject() : nullptr;
    // The added one keeps 0 free for properties without an owner: an object with id 0 gives 1, one
    // with id 41 gives 42.
    return owner ? owner->GetUniqueID() + 1 : 0;
}

// Only the flags are cleared, so pointers to states stay good across a change of time, as do the
// inputs the nodes remember and the curve-node lookups. The cost grows with the number of states,
// evaluated or not.
void ZozAnimEvalState::Begin(const ZozTime& time)
{
    mTime = time;
    ++mGeneration;
    for (auto it = mNodeStates.Begin(); it != mNodeStates.End(); ++it)
        it->mSecond->mEvaluated = false;
    for (auto it = mPropertyStates.Begin(); it != mPropertyStates.End(); ++it)
        it->mSecond->mEvaluated = false;
}

// Frees every state, so references and state pointers handed out earlier dangle afterwards. The
// counters move on instead of going back to 0; otherwise a number remembered before the reset
// could match again later.
void ZozAnimEvalState::Reset()
{
    mTime = ZozTime(ZozTime::sInfinite);
    ++mGeneration;
    ++mLookupEpoch;
    for (auto it = mNodeStates.Begin(); it != mNodeStates.End(); ++it)
        ZozDelete(it->mSecond);
    mNodeStates.Clear();
    for (auto it = mPropertyStates.Begin(); it != mPropertyStates.End(); ++it)
        ZozDelete(it->mSecond);
    mPropertyStates.Clear();
    for (auto it = mCurveNodes.Begin(); it != mCurveNodes.End(); ++it)
        ZozDelete(it->mSecond);
    mCurveNodes.Clear();
}

// Touches this node's state alone. Other nodes, its children included, keep their evaluated mark,
// so a child already evaluated at the current time still returns its old global matrix until it is
// flushed or forced or the time changes.
void ZozAnimEvalState::Flush(ZozNode* node)
{
    ++mGeneration;
    if (auto* record = mNodeStates.Find(node)) {
        record->GetValue()->mEvaluated = false;
        record->GetValue()->ForgetInputs();
    }
}

void ZozAnimEvalState::Flush(ZozProperty& property)
{
    ++mGeneration;
    ++mLookupEpoch;
    if (auto* record = mPropertyStates.Find(property))
        record->GetValue()->mEvaluated = false;
    // The lookup is freed as a whole, for all layers, so the next request searches the property's
    // connections again. The property's state itself is kept, and with it the value that callers
    // may hold a reference to.
    if (auto* record = mCurveNodes.Find(property)) {
        ZozDelete(record->GetValue());
        mCurveNodes.Remove(property);
    }
}

ZozNodeEvalState* ZozAnimEvalState::GetNodeEvalState(ZozNode* node)
{
    auto* record = mNodeStates.Find(node);
    // A null node has no id to compare, so its record is accepted as found.
    if (record && (!node || record->GetValue()->mNodeId == node->GetUniqueID()))
        return record->GetValue();
    // Missing, or left by a destroyed node at this address: the node gets a state of its own.
    ZozOwned<ZozNodeEvalState> state = ZozMakeOwned<ZozNodeEvalState>(node);
    if (record) {
        ZozDelete(record->GetValue());
        // The new state replaces the old one in the same record. The owner lets go of it only in
        // the return, after the map holds the pointer.
        record->GetValue() = state.get();
    } else {
        mNodeStates.Insert(node, state.get());
    }
    return state.release();
}

ZozPropertyEvalState* ZozAnimEvalState::GetPropertyEvalState(ZozProperty& property)
{
    auto* record = mPropertyStates.Find(property);
    // Properties without an owner all have identity 0, so for them the key alone decides.
    if (record && record->GetValue()->mOwnerId == OwnerIdentity(property))
        return record->GetValue();
    // The value is made for the data type of the property now under the key, not of one destroyed with its
    // object.
    ZozOwned<ZozPropertyEvalState> state = ZozMakeOwned<ZozPropertyEvalState>(property);
    if (record) {
        ZozDelete(record->GetValue());
        record->GetValue() = state.get();
    } else {
        mPropertyStates.Insert(property, state.get());
    }
    return state.release();
}

ZozAnimCurveNode* ZozAnimEvalState::GetPropertyCurveNode(ZozProperty& property, ZozAnimLayer* layer)
{
    auto* lookups = mCurveNodes.Find(property);
    const uint64_t owner = OwnerIdentity(property);
    if (lookups && lookups->GetValue()->mOwnerId != owner) {
        // Found for a property of a destroyed object whose page lay here: they lead to its curve nodes.
        ZozDelete(lookups->GetValue());
        mCurveNodes.Remove(property);
        // The record this pointed to has just been removed; null makes the code below build a new
        // one.
        lookups = nullptr;
    }
    if (lookups) {
        if (auto* found = lookups->GetValue()->mNodes.Find(layer))
            return found->GetValue();
    }
    if (!layer)
        return nullptr;
    // A miss is not remembered: the search runs again on each call until a member is found, so a
    // curve node connected later is seen without a flush. With curve nodes A and B connected and
    // only B in the layer, A is passed over and B is stored for that layer.
    int count = property.GetSrcObjectCount<ZozAnimCurveNode>();
    for (int i = 0; i < count; ++i) {
        ZozAnimCurveNode* node = property.GetSrcObject<ZozAnimCurveNode>(i);
        if (!node || !layer->IsMember(node))
            continue;
        // The map is made only once there is something to store, so properties without curve nodes
        // take no entry.
        if (!lookups) {
            ZozOwned<LayerCurveNodes> map = ZozMakeOwned<LayerCurveNodes>();
            map->mOwnerId = owner;
            lookups = mCurveNodes.Insert(property, map.get()).mFirst;
            map.release();
        }
        lookups->GetValue()->mNodes.Insert(layer, node);
        return node;
    }
    return nullptr;
}

// ---- evaluator

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozAnimEvaluator)

ZozAnimEvaluator::ZozAnimEvaluator(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozAnimEvaluator::~ZozAnimEvaluator() = default;

void ZozAnimEvaluator::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    // A cache that already exists is kept, with its states.
    if (!mEvalState)
        mEvalState = ZozMakeOwned<ZozAnimEvalState>();
}

void ZozAnimEvaluator::Destruct(bool recursive)
{
    // The scene lets go of this evaluator before the cache is freed, since every query
    // dereferences mEvalState without a check.
    if (ZozScene* scene = GetScene()) {
        if (scene->GetAnimationEvaluator() == this)
            scene->SetAnimationEvaluator(nullptr);
    }
    mEvalState.reset();
    ZozObject::Destruct(recursive);
}

// The cache holds one time only. Asking at 1 s, then 2 s, then 1 s again evaluates a node three
// times, so callers should group their queries by time.
ZozAnimEvalState* ZozAnimEvaluator::GetEvalState(const ZozTime& time)
{
    if (mEvalState->GetTime() != time)
        mEvalState->Begin(time);
    return mEvalState.get();
}

// States are found by node and time alone. The pivot set and target flag matter only when an
// evaluation runs; a state already evaluated is returned whatever they are, unless forceEval is
// set.
ZozNodeEvalState* ZozAnimEvaluator::NodeStateAt(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                bool applyTarget, bool forceEval)
{
    ZozAnimEvalState* cache = GetEvalState(time);
    ZozNodeEvalState* state = cache->GetNodeEvalState(node);
    if (forceEval) {
        // A forced evaluation reads everything again, connections included.
        cache->NextGeneration();
        state->ForgetInputs();
    }
    if (!state->mEvaluated || forceEval)
        EvaluateNodeTransform(state, node, time, pivotSet, applyTarget);
    return state;
}

ZozPropertyEvalState* ZozAnimEvaluator::PropertyStateAt(ZozProperty& property, const ZozTime& time, bool forceEval)
{
    ZozPropertyEvalState* state = GetEvalState(time)->GetPropertyEvalState(property);
    if (!state->mEvaluated || forceEval)
        EvaluatePropertyValue(state, property, time);
    return state;
}

ZozAMatrix& ZozAnimEvaluator::GetNodeGlobalTransform(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                     bool applyTarget, bool forceEval)
{
    return NodeStateAt(node, time, pivotSet, applyTarget, forceEval)->mGX;
}

ZozAMatrix& ZozAnimEvaluator::GetNodeLocalTransform(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                    bool applyTarget, bool forceEval)
{
    return NodeStateAt(node, time, pivotSet, applyTarget, forceEval)->mLX;
}

ZozVector4& ZozAnimEvaluator::GetNodeLocalTranslation(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                      bool applyTarget, bool forceEval)
{
    return NodeStateAt(node, time, pivotSet, applyTarget, forceEval)->mLT;
}

ZozVector4& ZozAnimEvaluator::GetNodeLocalRotation(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                   bool applyTarget, bool forceEval)
{
    return NodeStateAt(node, time, pivotSet, applyTarget, forceEval)->mLR;
}

ZozVector4& ZozAnimEvaluator::GetNodeLocalScaling(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                  bool applyTarget, bool forceEval)
{
    return NodeStateAt(node, time, pivotSet, applyTarget, forceEval)->mLS;
}

ZozNodeEvalState* ZozAnimEvaluator::GetNodeEvalState(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                     bool applyTarget, bool forceEval)
{
    return NodeStateAt(node, time, pivotSet, applyTarget, forceEval);
}

ZozPropertyValue& ZozAnimEvaluator::GetPropertyValue(ZozProperty& property, const ZozTime& time, bool forceEval)
{
    ZozPropertyEvalState* state = PropertyStateAt(property, time, forceEval);
    if (state->mValue)
        return *state->mValue;
    // An invalid property has no value of its own: hand out one undefined value instead of a null reference.
    static ZozPropertyValue* sUndefined = ZozPropertyValue::Create(nullptr, eZozUndefined);
    return *sUndefined;
}

ZozPropertyEvalState* ZozAnimEvaluator::GetPropertyEvalState(ZozProperty& property, const ZozTime& time, bool forceEval)
{
    return PropertyStateAt(property, time, forceEval);
}

// Goes to the cache without a time, so the lookup never invalidates evaluated states.
ZozAnimCurveNode* ZozAnimEvaluator::GetPropertyCurveNode(ZozProperty& property, ZozAnimLayer* layer)
{
    return mEvalState->GetPropertyCurveNode(property, layer);
}

void ZozAnimEvaluator::Reset()
{
    mEvalState->Reset();
    ZozManager* manager = GetZozManager();
    ZozAnimEvaluator* other = manager ? manager->PeekDefaultAnimationEvaluator() : nullptr;
    // The other evaluator's cache is reset directly, not through its own Reset, so the call cannot
    // go round in a circle.
    if (other && other != this)
        other->mEvalState->Reset();
}

void ZozAnimEvaluator::Flush(ZozNode* node)
{
    mEvalState->Flush(node);
}

void ZozAnimEvaluator::Flush(ZozProperty& property)
{
    mEvalState->Flush(property);
}

// With a span from 1 s to 5 s, 0 s gives 1 s, 7 s gives 5 s and 3 s stays as it is.
ZozTime ZozAnimEvaluator::ValidateTime(const ZozTime& time)
{
    ZozScene* scene = GetScene();
    ZozAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    if (!stack)
        return ZozTime(0);
    ZozTimeSpan span = stack->GetLocalTimeSpan();
    if (time < span.GetStart())
        return span.GetStart();
    if (time > span.GetStop())
        return span.GetStop();
    return time;
}

// Takes the parent's part out of the global matrix, then lets the node's transform model turn the
// rest into its own translation, rotation and scaling values. A null node leaves T, R and S
// untouched.
void ZozAnimEvaluator::ComputeLocalTRSFromGlobal(ZozVector4& T, ZozVector4& R, ZozVector4& S, ZozNode* node,
                                                 ZozAMatrix& global, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                                                 bool applyTarget, bool forceEval)
{
    if (!node)
        return;
    ZozNodeEvalState* state = NodeStateAt(node, time, pivotSet, applyTarget, forceEval);
    ZozAMatrix local = global;
    if (ZozNode* parent = node->GetParent()) {
        // Force applies to the node only; the parent's state is used as it stands if already
        // evaluated at this time.
        ZozNodeEvalState* parentState = NodeStateAt(parent, time, pivotSet, applyTarget, false);
        // Global is parent times local, so the inverse goes on the left. With an unrotated,
        // unscaled parent at x = 10 and a global x of 15, the local x is 5.
        local = parentState->mGX.Inverse() * global;
    }
    ZozAMatrix rotation;
    rotation.SetR(local.GetR());
    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    transform.LRM2DoF(R, rotation, false);
    S = local.GetS();
    ZozAMatrix scaling;
    scaling.SetS(S);
    // Translation comes last because its conversion needs the rotation and scaling matrices built
    // above.
    transform.LT2DoF(T, local.GetT(), rotation, scaling);
}

} // namespace zudavi
