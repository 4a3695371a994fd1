#pragma once
// The classic evaluator: a node's local translation, rotation and scaling blended over the layers of the scene's
// current stack, limited and turned into local and global matrices through the node's transform model, and a
// property's value blended over the same layers.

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
    // The layer's weight at the time as a fraction; an animated "Weight" is read in the layer itself.
    double LayerWeight(ZozAnimLayer* layer, const ZozTime& time);

    // Both only grow, so evaluating does not allocate once the largest size has been seen.
    ZozArray<double> mPropertyValues;
    ZozArray<double> mLayerValues;
};

} // namespace zudavi
