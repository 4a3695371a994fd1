/*
 * Gives curve filter tests short ways to build input and read back the outcome. Curve and Steps
 * make free curves in the scene, NodeOn attaches them to a property, and Values and Times list a
 * curve's keys for comparison with whole vectors. Objects are created under the manager or its
 * scene, and the tests hold plain pointers that must not be used after TearDown.
 */
#pragma once
// A scene per test with curves built from (seconds, value, interpolation) tuples and curve nodes on a node's
// transform properties, for the curve filters.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/animation/kfcurve_fixture.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

// Interpolation may be left out: {1.0, 5.0f} is a linear key of value 5 at one second.
struct FilterKey
{
    double mSeconds;
    float mValue;
    zudavi::ZozAnimCurveDef::EInterpolationType mInterpolation = zudavi::ZozAnimCurveDef::eInterpolationLinear;
};

class CurveFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "scene");
        mNode = zudavi::ZozNode::Create(mScene, "node");
    }
    void TearDown() override { mManager->Destroy(); }

    zudavi::ZozAnimCurve* Curve(std::initializer_list<FilterKey> keys)
    {
        zudavi::ZozAnimCurve* curve = zudavi::ZozAnimCurve::Create(mScene, "");
        for (const FilterKey& key : keys) {
            // KeyAdd yields the key's index, which KeySet then needs to give it a value and
            // interpolation.
            const int index = curve->KeyAdd(Sec(key.mSeconds));
            curve->KeySet(index, Sec(key.mSeconds), key.mValue, key.mInterpolation);
        }
        return curve;
    }
    // A curve of linear keys at 0, 1, 2 ... seconds.
    zudavi::ZozAnimCurve* Steps(std::initializer_list<float> values)
    {
        zudavi::ZozAnimCurve* curve = zudavi::ZozAnimCurve::Create(mScene, "");
        double t = 0.0;
        // Steps({4, 7}) has value 4 at 0 seconds and 7 at 1 second.
        for (float v : values) {
            const int index = curve->KeyAdd(Sec(t));
            curve->KeySet(index, Sec(t), v, zudavi::ZozAnimCurveDef::eInterpolationLinear);
            t += 1.0;
        }
        return curve;
    }
    // A typed curve node on the property with the curves on its channels in order (null leaves a channel bare).
    zudavi::ZozAnimCurveNode* NodeOn(zudavi::ZozProperty& property, std::initializer_list<zudavi::ZozAnimCurve*> curves)
    {
        zudavi::ZozAnimCurveNode* node = zudavi::ZozAnimCurveNode::CreateTypedCurveNode(property, mScene);
        unsigned channel = 0;
        for (zudavi::ZozAnimCurve* curve : curves) {
            if (curve)
                node->ConnectToChannel(curve, channel);
            // Counts null entries too: {a, nullptr, c} puts a on channel 0 and c on channel 2.
            ++channel;
        }
        return node;
    }

    static std::vector<float> Values(zudavi::ZozAnimCurve* curve)
    {
        std::vector<float> out;
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            out.push_back(curve->KeyGetValue(i));
        return out;
    }
    // Seconds in key order, so entry i belongs to entry i of Values.
    static std::vector<double> Times(zudavi::ZozAnimCurve* curve)
    {
        std::vector<double> out;
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            out.push_back(curve->KeyGetTime(i).GetSecondDouble());
        return out;
    }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozNode* mNode = nullptr;
};

} // namespace zudavi_test
