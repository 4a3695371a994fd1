#pragma once
// The classic evaluator: a node's local translation, rotation and scaling blended over the layers of the scene's
// current stack, limited and turned into local and global matrices through the node's transform model, and a
// property's value blended over the same layers.

#include <optional>

#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozAnimStack;

// Scales the angle of the rotation q (x, y, z, w) by w.
void QWeight(double* q, double w);
// Spherical interpolation of the rotations a and b (x, y, z, w each) at t into result.
void QSlerp(double* result, double* a, double* b, double t);

class ZozAnimEvalClassic : public ZozAnimEvaluator
{
    ZOZOBJECT_DECLARE(ZozAnimEvalClassic, ZozAnimEvaluator)

public:
    enum EBlendType : int { eBlendSimple = 0, eBlendRotation = 1, eBlendScaling = 2 };

    // Each blends min(count, layerCount) components of the layer's values into values with the layer weight w.
    static void BlendSimple(double* values, int count, double* layerValues, int layerCount, double w,
                            ZozAnimLayer::EBlendMode mode);
    static void BlendRotation(double* values, int count, double* layerValues, int layerCount, double w,
                              ZozAnimLayer::EBlendMode mode, ZozAnimLayer::ERotationAccumulationMode accumulation,
                              int rotationOrder);
    static void BlendScaling(double* values, int count, double* layerValues, int layerCount, double w,
                             ZozAnimLayer::EBlendMode mode, ZozAnimLayer::EScaleAccumulationMode accumulation);
    static bool HasAnimationCurveNode(ZozProperty& property, ZozAnimLayer* layer);

    void BlendPropertyEvalWithLayer(double* values, int count, ZozProperty& property, ZozNodeEvalState* state,
                                    const ZozTime& time, ZozAnimLayer* layer, EBlendType type);
    void ComputeTRSLocal(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time, ZozAnimStack* stack);
    void ComputeTRSAnimationLayer(ZozNodeEvalState* state, ZozNode* node, ZozVector4& T, ZozVector4& R, ZozVector4& S,
                                  const ZozTime& time, ZozAnimLayer* layer, bool blend);
    void ComputeGlobalTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time, ZozAnimStack* stack,
                                ZozNode::EPivotSet pivotSet, bool applyTarget);
    void ComputeLocalTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time, ZozAnimStack* stack,
                               ZozNode::EPivotSet pivotSet, bool applyTarget);

    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozAnimEvalClassic(ZozManager& manager, const char* name);
    ~ZozAnimEvalClassic() override;

    void EvaluateNodeTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                               bool applyTarget) override;
    void EvaluatePropertyValue(ZozPropertyEvalState* state, ZozProperty& property, const ZozTime& time) override;

private:
    class NodeInputs;
    struct ActiveLayer
    {
        ZozAnimLayer* mLayer = nullptr;
        double mWeight = 0.0;
        ZozAnimLayer::EBlendMode mMode = ZozAnimLayer::eBlendAdditive;
        ZozAnimLayer::ERotationAccumulationMode mRotationAccumulation = ZozAnimLayer::eRotationByLayer;
        ZozAnimLayer::EScaleAccumulationMode mScaleAccumulation = ZozAnimLayer::eScaleMultiply;
        // The blend-mode bypass, asked once per storage type.
        EZozType mBypassTypes[3] = {eZozUndefined, eZozUndefined, eZozUndefined};
        bool mBypass[3] = {false, false, false};
        int mBypassCount = 0;
    };
    struct PendingNode
    {
        ZozNode* mNode;
        ZozNodeEvalState* mState;
    };

    // The layer's weight at the time as a fraction; an animated "Weight" is read in the layer itself.
    double LayerWeight(ZozAnimLayer* layer, const ZozTime& time);
    // The current stack and its active layers with their settings, read once per generation of the cache.
    void PrepareLayers(const ZozTime& time);
    ZozAnimLayer::EBlendMode LayerMode(ActiveLayer& layer, EZozType type);
    // The node's remembered parent, curve nodes and channel curves, read again when any connection or property
    // tree moved, a property was flushed, the node was flushed or forced, or the active layers changed.
    NodeInputs* PrepareNodeInputs(ZozNodeEvalState* state, ZozNode* node);
    void EvaluateNodeNow(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time, ZozNode::EPivotSet pivotSet,
                         bool applyTarget);
    void ComputeTRSLocalRemembered(ZozNodeEvalState* state, ZozNode* node, NodeInputs& inputs, const ZozTime& time);
    // The values of the remembered curve node of one of T, R, S in one active layer into the layer scratch
    // array; the channel count, 0 when the layer has no curve node for it.
    int EvaluateRememberedCurveNode(NodeInputs& inputs, int layer, int which, const ZozTime& time);
    // active: the node's "TranslationActive", "RotationActive", "ScalingActive".
    void ApplyTRSLimits(ZozNodeEvalState* state, ZozNode* node, ZozVector4& T, ZozVector4& R, ZozVector4& S,
                        const bool* active);
    void ComputeGlobalWithParent(ZozNodeEvalState* state, ZozNode* node, ZozNodeEvalState* parentState,
                                 const ZozTime& time, ZozNode::EPivotSet pivotSet, bool applyTarget);
    void ComputeLocalWithParent(ZozNodeEvalState* state, ZozNodeEvalState* parentState);
    // What the children take from the parent's global matrix, remembered in its inputs (in local without).
    static NodeInputs& ParentBasis(ZozNodeEvalState* parentState, std::optional<NodeInputs>& local);

    // Both only grow, so evaluating does not allocate once the largest size has been seen.
    ZozArray<double> mPropertyValues;
    ZozArray<double> mLayerValues;

    // The cache the layers were prepared for; the base owns it.
    ZozAnimEvalState* mCache = nullptr;
    bool mLayersReady = false;
    unsigned mLayersGeneration = 0;
    uint64_t mLayersStamp = 0;
    // Moves on whenever the list of active layers differs from the one before.
    unsigned mLayerListId = 0;
    ZozAnimStack* mLayersStack = nullptr;
    // A stack with layers and a time other than plus infinity.
    bool mLayersAnimate = false;
    ZozArray<ActiveLayer> mActiveLayers;
    // Ancestors waiting to be evaluated, parents first; nested evaluations (targets) stack above.
    ZozArray<PendingNode> mPending;
};

} // namespace zudavi
