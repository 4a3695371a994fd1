// The node members that talk to its scene's evaluator and stacks: evaluation, the flush on a set and the
// quaternion interpolation its rotation curve nodes take.

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// What the evaluation entries hand back when no evaluator can answer: identity and zero, fresh on every call.
ZozAMatrix& NodeEvaluationFallbackMatrix()
{
    static ZozAMatrix sFallback;
    sFallback = ZozAMatrix();
    return sFallback;
}

ZozVector4& NodeEvaluationFallbackVector()
{
    static ZozVector4 sFallback;
    sFallback = ZozVector4();
    return sFallback;
}

} // namespace

bool ZozNode::PropertyNotify(EPropertyNotifyType type, ZozProperty& property)
{
    // A node without destinations is in no scene, so no evaluator holds it: a node being read has none until its
    // record is done, and asking it for its scene would make it a filtered view on every property read.
    if (type == eSet && mRootProperty.GetDstCount() != 0) {
        ZozScene* scene = GetScene();
        if (ZozAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr)
            evaluator->Flush(this);
    }
    return ZozObject::PropertyNotify(type, property);
}

void ZozNode::PushQuaternionInterpolationToAnimation(EZozQuatInterpMode mode)
{
    ZozScene* scene = GetScene();
    const int stackCount = scene ? scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>() : 0;
    for (int s = 0; s < stackCount; ++s) {
        ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(s);
        if (ZozAnimCurveNode* curveNode = stack ? LclRotation.GetCurveNode(stack, false) : nullptr)
            curveNode->SetQuaternionInterpolation((unsigned short)mode);
    }
}

ZozAMatrix& ZozNode::EvaluateGlobalTransform(const ZozTime& time, EPivotSet set, bool applyTarget, bool forceEval)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator ? evaluator->GetNodeGlobalTransform(this, time, set, applyTarget, forceEval)
                     : NodeEvaluationFallbackMatrix();
}

ZozAMatrix& ZozNode::EvaluateLocalTransform(const ZozTime& time, EPivotSet set, bool applyTarget, bool forceEval)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator ? evaluator->GetNodeLocalTransform(this, time, set, applyTarget, forceEval)
                     : NodeEvaluationFallbackMatrix();
}

ZozVector4& ZozNode::EvaluateLocalTranslation(const ZozTime& time, EPivotSet set, bool applyTarget, bool forceEval)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator ? evaluator->GetNodeLocalTranslation(this, time, set, applyTarget, forceEval)
                     : NodeEvaluationFallbackVector();
}

ZozVector4& ZozNode::EvaluateLocalRotation(const ZozTime& time, EPivotSet set, bool applyTarget, bool forceEval)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator ? evaluator->GetNodeLocalRotation(this, time, set, applyTarget, forceEval)
                     : NodeEvaluationFallbackVector();
}

ZozVector4& ZozNode::EvaluateLocalScaling(const ZozTime& time, EPivotSet set, bool applyTarget, bool forceEval)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator ? evaluator->GetNodeLocalScaling(this, time, set, applyTarget, forceEval)
                     : NodeEvaluationFallbackVector();
}

} // namespace zudavi
