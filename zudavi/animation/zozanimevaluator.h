#pragma once
// The base of the evaluators that compute node transforms and property values at a time, with the cache of
// their results for one time: a state per node and per property, and per property the curve node found in each
// layer. Nothing watches keys or values: a query at another time invalidates every state, and changes are seen
// after Flush or Reset.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

class ZozAnimCurveNode;
class ZozAnimLayer;
class ZozPropertyValue;
class ZozTransform;

// What an evaluator remembers of a node between evaluations besides the results (where its connections led);
// owned by the node's state and dropped whenever the state is flushed, forced or reset.
class ZozNodeEvalInputs
{
public:
    ZozNodeEvalInputs() = default;
    ZozNodeEvalInputs(const ZozNodeEvalInputs&) = delete;
    ZozNodeEvalInputs& operator=(const ZozNodeEvalInputs&) = delete;
    virtual ~ZozNodeEvalInputs() = default;
};

class ZozNodeEvalState
{
public:
    explicit ZozNodeEvalState(ZozNode* node);
    ZozNodeEvalState(const ZozNodeEvalState&) = delete;
    ZozNodeEvalState& operator=(const ZozNodeEvalState&) = delete;
    virtual ~ZozNodeEvalState();

    // Drops the remembered inputs, or marks them stale while the node is being evaluated.
    void ForgetInputs();

    bool mEvaluated = false;
    // The node's unique id: a node made where a destroyed one lay has the same address, and must not be
    // answered with that one's state.
    uint64_t mNodeId = 0;
    ZozVector4 mLT = ZozZeroVector4;
    ZozVector4 mLR = ZozZeroVector4;
    ZozVector4 mLS = ZozZeroVector4;
    ZozAMatrix mLX;
    ZozAMatrix mGX;
    // The node's own transform model; not owned.
    ZozTransform* mTransform = nullptr;
    // Owned; null until an evaluator remembers something.
    ZozOwned<ZozNodeEvalInputs> mInputs;
    // True while the node is being evaluated, so a chain that leads back to it uses the state as it stands
    // instead of evaluating it again without end.
    bool mEvaluating = false;
    // Set when the inputs were dropped while the node was being evaluated.
    bool mInputsStale = false;
};

class ZozPropertyEvalState
{
public:
    // A value of the property's storage type when the property is valid.
    explicit ZozPropertyEvalState(const ZozProperty& property);
    ZozPropertyEvalState(const ZozPropertyEvalState&) = delete;
    ZozPropertyEvalState& operator=(const ZozPropertyEvalState&) = delete;
    virtual ~ZozPropertyEvalState();

    bool mEvaluated = false;
    ZozPropertyValue* mValue = nullptr;
    // Who owned the property (ZozAnimEvalState::OwnerIdentity): a page made where a destroyed object's lay
    // gives its properties the same keys.
    uint64_t mOwnerId = 0;
};

class ZozAnimEvalState
{
public:
    ZozAnimEvalState() = default;
    ZozAnimEvalState(const ZozAnimEvalState&) = delete;
    ZozAnimEvalState& operator=(const ZozAnimEvalState&) = delete;
    virtual ~ZozAnimEvalState();

    ZozTime GetTime() const { return mTime; }
    // Stamps the time and marks every state not evaluated; nothing is freed.
    void Begin(const ZozTime& time);
    // Plus infinity again and every state and lookup freed.
    void Reset();
    void Flush(ZozNode* node);
    // Also forgets the property's curve nodes.
    void Flush(ZozProperty& property);
    // Created, not evaluated, when missing.
    ZozNodeEvalState* GetNodeEvalState(ZozNode* node);
    ZozPropertyEvalState* GetPropertyEvalState(ZozProperty& property);
    // The property's first curve node that is a member of the layer, remembered once found; null when none.
    ZozAnimCurveNode* GetPropertyCurveNode(ZozProperty& property, ZozAnimLayer* layer);

    int GetNodeStateCount() const { return mNodeStates.GetSize(); }
    int GetPropertyStateCount() const { return mPropertyStates.GetSize(); }

    // Moves on with every Begin, Flush and Reset and every forced evaluation: what an evaluator derives from
    // the cache's whole inputs (the layers of the stack at the time) holds while it stays.
    unsigned GetGeneration() const { return mGeneration; }
    // Moves on with every Flush of a property and every Reset: curve-node lookups remembered elsewhere hold
    // while it stays.
    unsigned GetLookupEpoch() const { return mLookupEpoch; }
    void NextGeneration() { ++mGeneration; }

    // The unique id of the object that owns the property's page, plus one; 0 for a property without owner.
    // The cache keys by address, which a destroyed object hands on to the next one made there: its pages
    // die without telling anyone (their connections go at the connection points only), so the states and
    // lookups kept for it are told from the newcomer's by this identity.
    static uint64_t OwnerIdentity(const ZozProperty& property);

private:
    struct LayerCurveNodes
    {
        uint64_t mOwnerId = 0;
        ZozMap<ZozAnimLayer*, ZozAnimCurveNode*> mNodes;
    };

    ZozTime mTime = ZozTime(ZozTime::sInfinite);
    ZozMap<ZozNode*, ZozNodeEvalState*> mNodeStates;
    ZozMap<ZozProperty, ZozPropertyEvalState*> mPropertyStates;
    ZozMap<ZozProperty, LayerCurveNodes*> mCurveNodes;
    unsigned mGeneration = 0;
    unsigned mLookupEpoch = 0;
};

class ZozAnimEvaluator : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozAnimEvaluator, ZozObject)

public:
    // Node queries: the state at the time, evaluated when it is not or when forced; the references point into
    // the cache and hold until it is reset.
    ZozAMatrix& GetNodeGlobalTransform(ZozNode* node, const ZozTime& time = ZozTime(0),
                                       ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet, bool applyTarget = false,
                                       bool forceEval = false);
    ZozAMatrix& GetNodeLocalTransform(ZozNode* node, const ZozTime& time = ZozTime(0),
                                      ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet, bool applyTarget = false,
                                      bool forceEval = false);
    ZozVector4& GetNodeLocalTranslation(ZozNode* node, const ZozTime& time = ZozTime(0),
                                        ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet,
                                        bool applyTarget = false, bool forceEval = false);
    ZozVector4& GetNodeLocalRotation(ZozNode* node, const ZozTime& time = ZozTime(0),
                                     ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet, bool applyTarget = false,
                                     bool forceEval = false);
    ZozVector4& GetNodeLocalScaling(ZozNode* node, const ZozTime& time = ZozTime(0),
                                    ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet, bool applyTarget = false,
                                    bool forceEval = false);
    ZozNodeEvalState* GetNodeEvalState(ZozNode* node, const ZozTime& time = ZozTime(0),
                                       ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet, bool applyTarget = false,
                                       bool forceEval = false);

    ZozPropertyValue& GetPropertyValue(ZozProperty& property, const ZozTime& time, bool forceEval = false);
    ZozPropertyEvalState* GetPropertyEvalState(ZozProperty& property, const ZozTime& time, bool forceEval = false);
    ZozAnimCurveNode* GetPropertyCurveNode(ZozProperty& property, ZozAnimLayer* layer);

    // Also resets the manager's default evaluator when that is another object.
    void Reset();
    void Flush(ZozNode* node);
    void Flush(ZozProperty& property);
    // Clamped into the local span of the scene's current stack; 0 outside a scene or without a current stack.
    ZozTime ValidateTime(const ZozTime& time);
    // The local translation, rotation and scaling that give the node the global matrix.
    void ComputeLocalTRSFromGlobal(ZozVector4& T, ZozVector4& R, ZozVector4& S, ZozNode* node, ZozAMatrix& global,
                                   const ZozTime& time = ZozTime(0),
                                   ZozNode::EPivotSet pivotSet = ZozNode::eSourcePivotSet, bool applyTarget = false,
                                   bool forceEval = false);
    ZozAnimEvalState* GetEvalState(const ZozTime& time);

    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozAnimEvaluator(ZozManager& manager, const char* name);
    ~ZozAnimEvaluator() override;

    virtual void EvaluateNodeTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                       ZozNode::EPivotSet pivotSet, bool applyTarget) = 0;
    virtual void EvaluatePropertyValue(ZozPropertyEvalState* state, ZozProperty& property, const ZozTime& time) = 0;

private:
    ZozNodeEvalState* NodeStateAt(ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet, bool applyTarget,
                                  bool forceEval);
    ZozPropertyEvalState* PropertyStateAt(ZozProperty& property, const ZozTime& time, bool forceEval);

    ZozOwned<ZozAnimEvalState> mEvalState;
};

} // namespace zudavi
