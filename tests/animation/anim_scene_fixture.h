/*
 * Sets up a small animated scene for each test and gives it an evaluator whose results are easy to
 * predict. SetUp registers the evaluator's class before creating it, then makes it and the stack
 * current in the scene. Tests key curves through Keyed and read the evaluator's counters to tell a
 * fresh evaluation from a stored result. The evaluator finds the layers through the node's scene
 * and its current stack, so switching stacks changes what it sums.
 */
#pragma once
// A scene with a node, a stack and its layers per test, and an evaluator that counts its evaluations and sums
// the curve nodes of the current stack's layers for a node's translation, so caching and baking show.

#include <gtest/gtest.h>

#include "tests/animation/kfcurve_fixture.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

class CountingEvaluator : public zudavi::ZozAnimEvaluator
{
    ZOZOBJECT_DECLARE(CountingEvaluator, zudavi::ZozAnimEvaluator)

public:
    int mNodeEvaluations = 0;
    int mPropertyEvaluations = 0;

protected:
    CountingEvaluator(zudavi::ZozManager& manager, const char* name) : ZozAnimEvaluator(manager, name) {}
    ~CountingEvaluator() override = default;

    // Starts from the node's own transform and replaces only the translation, and only when some
    // layer has a curve node for it. Layers add up unweighted: x values of 1 and 2 on two layers
    // give 3, whatever the node's own x is.
    void EvaluateNodeTransform(zudavi::ZozNodeEvalState* state, zudavi::ZozNode* node, const zudavi::ZozTime& time,
                               zudavi::ZozNode::EPivotSet, bool) override
    {
        ++mNodeEvaluations;
        state->mLT = zudavi::ZozVector4(node->LclTranslation.Get());
        state->mLR = zudavi::ZozVector4(node->LclRotation.Get());
        state->mLS = zudavi::ZozVector4(node->LclScaling.Get());
        zudavi::ZozScene* scene = node->GetScene();
        zudavi::ZozAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
        int layers = stack ? stack->GetMemberCount<zudavi::ZozAnimLayer>() : 0;
        zudavi::ZozVector4 sum;
        // Tells no curve node from curves that add up to zero, which must still replace the node's
        // own translation.
        bool any = false;
        for (int l = 0; l < layers; ++l) {
            zudavi::ZozAnimCurveNode* curveNode =
                GetPropertyCurveNode(node->LclTranslation, stack->GetMember<zudavi::ZozAnimLayer>(l));
            if (!curveNode)
                continue;
            double values[3] = {};
            curveNode->Evaluate(values, time);
            sum += zudavi::ZozVector4(values[0], values[1], values[2]);
            any = true;
        }
        if (any)
            state->mLT = sum;
        state->mEvaluated = true;
    }
    // Counts the call and marks the state evaluated without writing a value, so only the count is
    // meaningful here.
    void EvaluatePropertyValue(zudavi::ZozPropertyEvalState* state, zudavi::ZozProperty&,
                               const zudavi::ZozTime&) override
    {
        ++mPropertyEvaluations;
        state->mEvaluated = true;
    }
};

class AnimSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        // The new manager itself is asked: ClassId is static and keeps its value from the test
        // before, so it cannot tell whether this manager knows the class.
        if (!mManager->FindClass("CountingEvaluator").IsValid())
            CountingEvaluator::ClassId = mManager->Internal_RegisterZozClass(
                "CountingEvaluator", zudavi::ZozAnimEvaluator::ClassId, CountingEvaluator::Allocate);
        mScene = zudavi::ZozScene::Create(mManager, "scene");
        mNode = zudavi::ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(mNode);
        mStack = zudavi::ZozAnimStack::Create(mScene, "take");
        mBase = zudavi::ZozAnimLayer::Create(mStack, "base");
        mEvaluator = CountingEvaluator::Create(mScene, "counting");
        mScene->SetAnimationEvaluator(mEvaluator);
        mScene->SetCurrentAnimationStack(mStack);
    }
    void TearDown() override { mManager->Destroy(); }

    // A curve on channel of the node, with linear keys (seconds, value).
    zudavi::ZozAnimCurve* Keyed(zudavi::ZozAnimCurveNode* node, unsigned channel,
                                std::initializer_list<std::pair<double, float>> keys)
    {
        zudavi::ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
        for (const auto& key : keys) {
            // Value and interpolation go to the index KeyAdd returns, so a key's place in the
            // curve need not match its place in the list.
            int index = curve->KeyAdd(Sec(key.first));
            curve->KeySetValue(index, key.second);
            curve->KeySetInterpolation(index, zudavi::ZozAnimCurveDef::eInterpolationLinear);
        }
        return curve;
    }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozNode* mNode = nullptr;
    zudavi::ZozAnimStack* mStack = nullptr;
    zudavi::ZozAnimLayer* mBase = nullptr;
    CountingEvaluator* mEvaluator = nullptr;
};

} // namespace zudavi_test
