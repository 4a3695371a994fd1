#include "zudavi/animation/zozanimservicesfill.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

namespace {

// The legacy roll encoding on the animation of a character property, in every stack and layer of its scene.
void CharacterInvertAnimation(ZozProperty& property, bool isBool)
{
    ZozObject* owner = property.GetZozObject();
    ZozScene* scene = owner ? owner->GetScene() : nullptr;
    if (!scene)
        return;
    const int stackCount = scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>();
    for (int s = 0; s < stackCount; ++s) {
        ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(s);
        const int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
        for (int l = 0; l < layerCount; ++l) {
            ZozAnimCurveNode* curveNode = property.GetCurveNode(stack->GetMember<ZozAnimLayer>(l), false);
            if (!curveNode)
                continue;
            // An invalid channel counts as zero or false and is not written.
            ZozProperty channel = curveNode->GetChannel(0u);
            if (channel.IsValid()) {
                if (isBool)
                    channel.Set(!channel.Get<bool>());
                else
                    channel.Set(100.0 - channel.Get<double>());
            }
            const int curveCount = curveNode->GetCurveCount(0);
            for (int c = 0; c < curveCount; ++c) {
                ZozAnimCurve* curve = curveNode->GetCurve(0, static_cast<unsigned int>(c));
                if (!curve)
                    continue;
                curve->KeyModifyBegin();
                for (int k = 0; k < curve->KeyGetCount(); ++k) {
                    const float value = curve->KeyGetValue(k);
                    curve->KeySetValue(k, isBool ? (value == 0.0f ? 1.0f : 0.0f) : 100.0f - value);
                }
                curve->KeyModifyEnd();
            }
        }
    }
}

} // namespace

void ZozFillPropertyAnimationServices(ZozPropertyServices& table)
{
    table.mGetPropertyValue = [](ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                 bool reevaluate) -> ZozPropertyValue& {
        return evaluator.GetPropertyValue(property, time, reevaluate);
    };
    table.mGetPropertyEvalStateValue = [](ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                          bool reevaluate) -> const ZozPropertyValue* {
        ZozPropertyEvalState* state = evaluator.GetPropertyEvalState(property, time, reevaluate);
        return state ? state->mValue : nullptr;
    };
    table.mGetPropertyCurveNode = [](ZozAnimEvaluator& evaluator, ZozProperty& property, ZozAnimLayer& layer) {
        return evaluator.GetPropertyCurveNode(property, &layer);
    };
    table.mCreateCurveNode = [](ZozAnimLayer& layer, ZozProperty& property) { return layer.CreateCurveNode(property); };
    table.mAsAnimLayer = [](ZozObject& owner) -> ZozAnimLayer* {
        return owner.GetRuntimeClassId().Is(ZozAnimLayer::ClassId) ? static_cast<ZozAnimLayer*>(&owner) : nullptr;
    };
    table.mGetFirstAnimationStack = [](const ZozObject& owner) -> ZozAnimStack* {
        ZozScene* scene = owner.GetScene();
        return scene ? scene->mRootProperty.GetSrcObject<ZozAnimStack>(0) : nullptr;
    };
    table.mGetBaseLayer = [](ZozAnimStack& stack) { return stack.GetMember<ZozAnimLayer>(0); };
    table.mGetChannelIndex = [](ZozAnimCurveNode& node, const char* channel) { return node.GetChannelIndex(channel); };
    table.mGetCurve = [](ZozAnimCurveNode& node, unsigned int channel, unsigned int index, const char* nodeName) {
        return node.GetCurve(channel, index, nodeName);
    };
    table.mCreateCurve = [](ZozAnimCurveNode& node, const char* nodeName, const char* channel) {
        return node.CreateCurve(nodeName, channel);
    };
    table.mIsAnimated = [](ZozAnimCurveNode& node, bool recursive) { return node.IsAnimated(recursive); };
}

void ZozFillManagerAnimationServices(ZozManagerServices& table)
{
    // The curve-engine pools ride on the first and last manager.
    table.mAllocateCurveGlobals = &KFCurve::AllocateGlobals;
    table.mFreeCurveGlobals = &KFCurve::FreeGlobals;
    table.mResetEvaluator = [](ZozAnimEvaluator* evaluator) { evaluator->Reset(); };
}

void ZozFillSceneAnimationServices(ZozSceneServices& table)
{
    table.mResetAnimStack = [](ZozAnimStack& stack, const ZozTakeInfo& take) { stack.Reset(&take); };
}

void ZozFillNodeServices(ZozNodeServices& table)
{
    table.mFlushFromSceneEvaluator = [](ZozNode& node) {
        // A node without destinations is in no scene, so no evaluator holds it: a node being read has none until
        // its record is done, and asking it for its scene would make it a filtered view on every property read.
        if (node.mRootProperty.GetDstCount() == 0)
            return;
        ZozScene* scene = node.GetScene();
        if (ZozAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr)
            evaluator->Flush(&node);
    };
    table.mPushQuaternionInterpolation = [](ZozNode& node, EZozQuatInterpMode mode) {
        ZozScene* scene = node.GetScene();
        const int stackCount = scene ? scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>() : 0;
        for (int s = 0; s < stackCount; ++s) {
            ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(s);
            if (ZozAnimCurveNode* curveNode = stack ? node.LclRotation.GetCurveNode(stack, false) : nullptr)
                curveNode->SetQuaternionInterpolation((unsigned short)mode);
        }
    };
    table.mEvaluateNodeMatrix = [](ZozAnimEvaluator& evaluator, ZozNode& node, const ZozTime& time, int set,
                                   bool applyTarget, bool forceEval, int which) {
        const ZozNode::EPivotSet pivotSet = static_cast<ZozNode::EPivotSet>(set);
        return which == 0 ? &evaluator.GetNodeGlobalTransform(&node, time, pivotSet, applyTarget, forceEval)
                          : &evaluator.GetNodeLocalTransform(&node, time, pivotSet, applyTarget, forceEval);
    };
    table.mEvaluateNodeVector = [](ZozAnimEvaluator& evaluator, ZozNode& node, const ZozTime& time, int set,
                                   bool applyTarget, bool forceEval, int which) {
        const ZozNode::EPivotSet pivotSet = static_cast<ZozNode::EPivotSet>(set);
        if (which == 0)
            return &evaluator.GetNodeLocalTranslation(&node, time, pivotSet, applyTarget, forceEval);
        if (which == 1)
            return &evaluator.GetNodeLocalRotation(&node, time, pivotSet, applyTarget, forceEval);
        return &evaluator.GetNodeLocalScaling(&node, time, pivotSet, applyTarget, forceEval);
    };
}

void ZozFillCharacterServices(ZozCharacterServices& table)
{
    table.mInvertAnimation = &CharacterInvertAnimation;
}

} // namespace zudavi
