// Pivot animation conversion: a node with a rotation pivot and rotation keys keeps its global motion when its
// animation moves to the other pivot set, and when every pivot is baked into the animation; the rotation-offset
// difference lands in the translation; a frame rate that gives no period does nothing.

#include "zudavi/scenegraph/zoznode.h"

#include <cmath>
#include <limits>

#include "tests/sceneops/curve_scene_fixture.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/base/zozamatrix.h"

using namespace zudavi;

namespace {

class PivotConversionTest : public zudavi_test::CurveSceneTest
{
protected:
    static ZozTime Seconds(double s)
    {
        ZozTime t;
        t.SetSecondDouble(s);
        return t;
    }
    // Rotation about Z from 0 to 90 degrees over a second, a little about X, around a rotation pivot.
    void Rig()
    {
        // The pivot goes into the source set with its state active, and the update call then
        // carries the pivot data over to the node's properties.
        mNode->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
        mNode->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(1.0, 2.0, 0.0, 1.0));
        mNode->UpdatePropertiesFromPivotsAndLimits();
        // The translation is a plain value without a curve, so a curve found on it later must come
        // from the conversion.
        mNode->LclTranslation.Set(ZozDouble3(3.0, 0.0, 0.0));
        ZozAnimCurveNode* rotation = mNode->LclRotation.GetCurveNode(mBase, true);
        // Channels 0 and 2 are X and Z; Y stays unkeyed. Two axes turning together make the
        // conversion deal with a real combined rotation.
        Keyed(rotation, 0, {{Seconds(0.0), 0.0f}, {Seconds(1.0), 20.0f}});
        Keyed(rotation, 2, {{Seconds(0.0), 0.0f}, {Seconds(1.0), 90.0f}});
    }
    // The evaluator is reset first because the tests ask for the same times before and after a
    // conversion.
    ZozAMatrix Global(double seconds, ZozNode::EPivotSet set)
    {
        mScene->GetAnimationEvaluator()->Reset();
        return mNode->EvaluateGlobalTransform(Seconds(seconds), set);
    }
    // The tolerance is loose because the converted motion is stored in sampled curves with float
    // values.
    static void ExpectNear(const ZozAMatrix& a, const ZozAMatrix& b, double seconds)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(a.Get(r, c), b.Get(r, c), 1e-4) << seconds << " " << r << "," << c;
    }
};

TEST_F(PivotConversionTest, DestinationSetKeepsTheGlobalMotion)
{
    Rig();
    // At 30 frames a second, 0.25 falls on frame 7.5, so it also tests the motion between two
    // sampled frames; the other times fall on whole frames.
    const double times[] = {0.0, 0.25, 0.5, 0.8, 1.0};
    ZozAMatrix before[5];
    // These have to be taken before the conversion, which rewrites the curves they are computed
    // from.
    for (int i = 0; i < 5; ++i)
        before[i] = Global(times[i], ZozNode::eSourcePivotSet);
    mNode->ConvertPivotAnimationRecursive(mStack, ZozNode::eDestinationPivotSet, 30.0, false);
    for (int i = 0; i < 5; ++i)
        ExpectNear(Global(times[i], ZozNode::eDestinationPivotSet), before[i], times[i]);
    // The translation now carries the pivot's motion.
    ZozAnimCurveNode* translation = mNode->LclTranslation.GetCurveNode(mBase, false);
    ASSERT_NE(translation, nullptr);
    ASSERT_NE(translation->GetCurve(0u), nullptr);
    // Turning about a pivot away from the origin moves the origin along an arc, which two keys
    // could not follow.
    EXPECT_GT(translation->GetCurve(0u)->KeyGetCount(), 2);
}

TEST_F(PivotConversionTest, BakingEveryPivotKeepsTheGlobalMotion)
{
    Rig();
    const double times[] = {0.0, 0.3, 0.6, 1.0};
    ZozAMatrix before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = Global(times[i], ZozNode::eSourcePivotSet);
    mNode->ResetPivotSetAndConvertAnimation(30.0, false, true, false);
    EXPECT_NEAR(mNode->GetRotationPivot(ZozNode::eSourcePivotSet)[0], 0.0, 1e-12);
    // The comparison stays within the source set: its pivot is now zero, so the curves alone must
    // give the old motion.
    for (int i = 0; i < 4; ++i)
        ExpectNear(Global(times[i], ZozNode::eSourcePivotSet), before[i], times[i]);
}

TEST_F(PivotConversionTest, RotationOffsetMovesIntoTheTranslation)
{
    mNode->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
    mNode->SetRotationOffset(ZozNode::eSourcePivotSet, ZozVector4(1.0, 2.0, 3.0, 0.0));
    mNode->UpdatePropertiesFromPivotsAndLimits();
    ZozAnimCurveNode* translation = mNode->LclTranslation.GetCurveNode(mBase, true);
    Keyed(translation, 0, {{Seconds(0.0), 0.0f}, {Seconds(1.0), 5.0f}});
    mNode->ConvertPivotAnimationRecursive(mStack, ZozNode::eDestinationPivotSet, 30.0, false);
    // A constant offset shifts the existing keys, 0 to 1 and 5 to 6, without resampling, so there
    // are still two.
    EXPECT_EQ(ValuesOf(translation->GetCurve(0u)), (std::vector<float>{1.0f, 6.0f}));
    // Y has no curve, so its share of the offset goes into the channel's own value.
    EXPECT_NEAR(translation->GetChannel(1u).Get<double>(), 2.0, 1e-6);
    const ZozDouble3 t = mNode->LclTranslation.Get();
    EXPECT_NEAR(t[0], 1.0, 1e-12);
    EXPECT_NEAR(t[2], 3.0, 1e-12);
}

TEST_F(PivotConversionTest, FrameRatesWithoutAPeriodDoNothing)
{
    Rig();
    ZozAnimCurve* z = mNode->LclRotation.GetCurveNode(mBase, false)->GetCurve(2u);
    // The rates share one rig, which works because none of them may change anything. Zero and
    // infinity give no usable period, and a NaN fails ordinary comparisons.
    for (double rate : {0.0, -30.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        mNode->ConvertPivotAnimationRecursive(mStack, ZozNode::eDestinationPivotSet, rate, false);
        EXPECT_EQ(z->KeyGetCount(), 2) << rate;
        EXPECT_EQ(mNode->LclTranslation.Get()[0], 3.0);
        // Passing false looks the node up without creating it, so null proves the translation was
        // left unanimated.
        EXPECT_EQ(mNode->LclTranslation.GetCurveNode(mBase, false), nullptr);
    }
}

} // namespace
