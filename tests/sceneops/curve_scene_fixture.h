/*
 * Builds keyed curves and reads them back as plain vectors, so that a test can compare a whole
 * curve in one check. SetUp works from the outside in, since the scene is needed to create the
 * node and the stack, and the stack to create its layer. Tests animate channels through Keyed,
 * then look at ValuesOf and TimesOf, where the same index means the same key.
 */
#pragma once
// A scene with a node, one stack and its base layer, current in the scene, for the operations that convert a
// node's curve nodes and curves.

#include <gtest/gtest.h>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace zudavi_test {

class CurveSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "scene");
        mNode = zudavi::ZozNode::Create(mScene, "node");
        // Puts the node into the hierarchy, so that operations walking down from the root reach
        // it.
        mScene->GetRootNode()->AddChild(mNode);
        mStack = zudavi::ZozAnimStack::Create(mScene, "take");
        mBase = zudavi::ZozAnimLayer::Create(mStack, "base");
        mScene->SetCurrentAnimationStack(mStack);
    }
    void TearDown() override { mManager->Destroy(); }

    // A curve on the channel of the node, with linear keys (time, value).
    zudavi::ZozAnimCurve* Keyed(zudavi::ZozAnimCurveNode* node, unsigned channel,
                                std::initializer_list<std::pair<zudavi::ZozTime, float>> keys)
    {
        zudavi::ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
        for (const auto& key : keys) {
            // The setters use the index that KeyAdd returns and not a loop counter, so they reach
            // the key just added wherever it lands on the curve.
            int index = curve->KeyAdd(key.first);
            curve->KeySetValue(index, key.second);
            curve->KeySetInterpolation(index, zudavi::ZozAnimCurveDef::eInterpolationLinear);
        }
        return curve;
    }
    static std::vector<float> ValuesOf(zudavi::ZozAnimCurve* curve)
    {
        std::vector<float> values;
        // The null test sits in the loop condition, so a channel without a curve gives an empty
        // vector.
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            values.push_back(curve->KeyGetValue(i));
        return values;
    }
    // Gives the raw 64-bit tick values, so times compare exactly, with no rounding.
    static std::vector<int64_t> TimesOf(zudavi::ZozAnimCurve* curve)
    {
        std::vector<int64_t> times;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            times.push_back(curve->KeyGetTime(i).Get());
        return times;
    }

    // Plain pointers to objects that go away with the manager in TearDown; tests must not delete
    // them.
    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozNode* mNode = nullptr;
    zudavi::ZozAnimStack* mStack = nullptr;
    zudavi::ZozAnimLayer* mBase = nullptr;
};

} // namespace zudavi_test
