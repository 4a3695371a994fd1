/*
 * Builds a small animated scene whose evaluator does no real evaluation but logs each node request
 * and answers with recognizable values. SetUp connects the parts: the node hangs below the scene's
 * root, the layer belongs to the stack, and the scene gets both the evaluator and the current
 * stack. A test then evaluates through the node or scene and reads mCalls to see which times and
 * options arrived.
 */
#pragma once
// A scene with a node, one stack and its base layer, and an evaluator set on the scene that records every node
// evaluation, so the node's evaluation entries and animation spans can be watched.

#include <gtest/gtest.h>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace zudavi_test {

class RecordingEvaluator : public zudavi::ZozAnimEvaluator
{
    ZOZOBJECT_DECLARE(RecordingEvaluator, zudavi::ZozAnimEvaluator)

public:
    struct Call
    {
        zudavi::ZozNode* node;
        zudavi::ZozTime time;
        zudavi::ZozNode::EPivotSet set;
        bool applyTarget;
    };
    std::vector<Call> mCalls;

protected:
    RecordingEvaluator(zudavi::ZozManager& manager, const char* name) : ZozAnimEvaluator(manager, name) {}
    ~RecordingEvaluator() override = default;

    void EvaluateNodeTransform(zudavi::ZozNodeEvalState* state, zudavi::ZozNode* node, const zudavi::ZozTime& time,
                               zudavi::ZozNode::EPivotSet set, bool applyTarget) override
    {
        // Recorded before the size is read, so the first evaluation yields translation 1, not 0. A
        // result that repeats an earlier number was not evaluated anew.
        mCalls.push_back({node, time, set, applyTarget});
        // The call number as translation tells evaluations apart.
        state->mLT = zudavi::ZozVector4(double(mCalls.size()), 0.0, 0.0);
        // No rotation and unit scale keep the translation the only telling part.
        state->mLR = zudavi::ZozVector4(0.0, 0.0, 0.0);
        state->mLS = zudavi::ZozVector4(1.0, 1.0, 1.0);
        state->mEvaluated = true;
    }
    // Property evaluations are marked as done but not logged, so mCalls counts node evaluations
    // alone, and the value in the state is left as it was.
    void EvaluatePropertyValue(zudavi::ZozPropertyEvalState* state, zudavi::ZozProperty&,
                               const zudavi::ZozTime&) override
    {
        state->mEvaluated = true;
    }
};

class AnimNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        // ClassId has to be set before RecordingEvaluator::Create below. The check avoids
        // registering the name twice with one manager.
        if (!mManager->FindClass("RecordingEvaluator").IsValid())
            RecordingEvaluator::ClassId = mManager->Internal_RegisterZozClass(
                "RecordingEvaluator", zudavi::ZozAnimEvaluator::ClassId, RecordingEvaluator::Allocate);
        mScene = zudavi::ZozScene::Create(mManager, "scene");
        mNode = zudavi::ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(mNode);
        mStack = zudavi::ZozAnimStack::Create(mScene, "take");
        mBase = zudavi::ZozAnimLayer::Create(mStack, "base");
        mEvaluator = RecordingEvaluator::Create(mScene, "recording");
        mScene->SetAnimationEvaluator(mEvaluator);
        mScene->SetCurrentAnimationStack(mStack);
    }
    void TearDown() override { mManager->Destroy(); }

    // A curve on the channel of the node, with linear keys (time, value).
    zudavi::ZozAnimCurve* Keyed(zudavi::ZozAnimCurveNode* node, unsigned channel,
                                std::initializer_list<std::pair<zudavi::ZozTime, float>> keys)
    {
        zudavi::ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
        for (const auto& key : keys) {
            // The setters address a key by the index KeyAdd returns, not by its time.
            int index = curve->KeyAdd(key.first);
            curve->KeySetValue(index, key.second);
            // Linear keys make values between them easy to predict: halfway between keys of value
            // 0 and 10 the curve gives 5.
            curve->KeySetInterpolation(index, zudavi::ZozAnimCurveDef::eInterpolationLinear);
        }
        return curve;
    }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozNode* mNode = nullptr;
    zudavi::ZozAnimStack* mStack = nullptr;
    zudavi::ZozAnimLayer* mBase = nullptr;
    RecordingEvaluator* mEvaluator = nullptr;
};

} // namespace zudavi_test
