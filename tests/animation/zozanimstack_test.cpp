// Stacks and layers: defaults and resets, the blend bypass, take resets, and baking two layers into one.

#include "tests/animation/anim_scene_fixture.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

class AnimStackTest : public zudavi_test::AnimSceneTest
{
};

// Each setting is moved off its default before Reset, so the second round of checks shows what
// Reset restores: the red channel, for example, goes from 1 back to 0.8.
TEST_F(AnimStackTest, LayerDefaultsResetAndBypass)
{
    EXPECT_EQ(mBase->Weight.Get(), 100.0);
    EXPECT_EQ(mBase->BlendMode.Get(), ZozAnimLayer::eBlendAdditive);
    EXPECT_EQ(mBase->Color.Get()[1], 0.8);
    EXPECT_TRUE(mBase->Weight.GetFlag(ZozPropertyFlags::eAnimatable));
    mBase->Weight.Set(50.0);
    mBase->Mute.Set(true);
    mBase->Color.Set(ZozDouble3(1, 0, 0));
    mBase->BlendMode.Set(ZozAnimLayer::eBlendOverride);
    mBase->Reset();
    EXPECT_EQ(mBase->Weight.Get(), 100.0);
    EXPECT_FALSE(mBase->Mute.Get());
    EXPECT_EQ(mBase->Color.Get()[0], 0.8);
    EXPECT_EQ(mBase->BlendMode.Get(), ZozAnimLayer::eBlendAdditive);

    // Bypass is kept as a bit mask, and eZozDouble3 owns bit 14. The value 24 stands for the whole
    // mask: switching it on sets bits 0 to 23 (0xFFFFFF), switching it off clears them. It has no
    // bit of its own, so asking for it answers false even when the mask is full. Clearing 0 or 25
    // leaves the mask alone.
    mBase->SetBlendModeBypass(eZozDouble3, true);
    EXPECT_TRUE(mBase->GetBlendModeBypass(eZozDouble3));
    EXPECT_EQ(mBase->BlendModeBypass.Get(), 1ull << 14);
    mBase->SetBlendModeBypass(EZozType(24), true);
    EXPECT_EQ(mBase->BlendModeBypass.Get(), 0xFFFFFFull);
    EXPECT_FALSE(mBase->GetBlendModeBypass(EZozType(24)));
    mBase->SetBlendModeBypass(EZozType(0), false);
    mBase->SetBlendModeBypass(EZozType(25), false);
    EXPECT_EQ(mBase->BlendModeBypass.Get(), 0xFFFFFFull);
    mBase->SetBlendModeBypass(EZozType(24), false);
    EXPECT_EQ(mBase->BlendModeBypass.Get(), 0ull);
}

// A take overwrites the description and both time spans. A null take clears them instead: empty
// text and a span from 0 to 0.
TEST_F(AnimStackTest, ResetFromTake)
{
    ZozTakeInfo take;
    take.mDescription = "walk";
    take.mLocalTimeSpan = ZozTimeSpan(Sec(1), Sec(2));
    take.mReferenceTimeSpan = ZozTimeSpan(Sec(0), Sec(3));
    mStack->Reset(&take);
    EXPECT_STREQ(mStack->Description.Get().Buffer(), "walk");
    EXPECT_EQ(mStack->GetLocalTimeSpan(), ZozTimeSpan(Sec(1), Sec(2)));
    EXPECT_EQ(mStack->GetReferenceTimeSpan(), ZozTimeSpan(Sec(0), Sec(3)));
    mStack->Reset(nullptr);
    EXPECT_STREQ(mStack->Description.Get().Buffer(), "");
    EXPECT_EQ(mStack->GetReferenceTimeSpan(), ZozTimeSpan(ZozTime(0), ZozTime(0)));
    // Destroying the current stack leaves the scene without one.
    mStack->Destroy();
    EXPECT_EQ(mScene->PeekCurrentAnimationStack(), nullptr);
}

// Both layers animate translation X: the base runs from 0 to 3 within a second and the upper one
// adds a constant 1. Scaling is animated in the base layer alone, which lets the tests tell folded
// properties from untouched ones.
class AnimBakeTest : public zudavi_test::AnimSceneTest
{
protected:
    void SetUp() override
    {
        // Has to come first, since the lines below build on the stack, base layer and node of the
        // parent fixture.
        AnimSceneTest::SetUp();
        mLayer = ZozAnimLayer::Create(mStack, "upper");
        ZozAnimCurveNode* base = mBase->CreateCurveNode(mNode->LclTranslation);
        Keyed(base, 0, {{0.0, 0.0f}, {1.0, 3.0f}});
        ZozAnimCurveNode* upper = mLayer->CreateCurveNode(mNode->LclTranslation);
        Keyed(upper, 0, {{0.0, 1.0f}});
        mScaling = mBase->CreateCurveNode(mNode->LclScaling);
        Keyed(mScaling, 1, {{0.0, 2.0f}, {1.0, 4.0f}});
    }

    ZozAnimLayer* mLayer = nullptr;
    ZozAnimCurveNode* mScaling = nullptr;
};

TEST_F(AnimBakeTest, TwoLayersFoldIntoTheBaseLayer)
{
    // Samples fall at 0, 1/3, 2/3 and 1 second. The base gives 0, 1, 2, 3 there and the upper
    // layer adds 1, hence the expected 1, 2, 3, 4.
    ZozTime third(ZozTime::sTicksPerSecond / 3);
    ASSERT_TRUE(mStack->BakeLayers(mEvaluator, Sec(0), Sec(1), third));
    ASSERT_EQ(mStack->GetMemberCount<ZozAnimLayer>(), 1);
    EXPECT_EQ(mStack->GetMember<ZozAnimLayer>(0), mBase);
    // The scaling lived only in the base layer: its node stays as it was.
    EXPECT_TRUE(mBase->IsMember(mScaling));
    ASSERT_EQ(mBase->GetMemberCount<ZozAnimCurveNode>(), 2);
    ZozAnimCurveNode* baked = mNode->LclTranslation.GetCurveNode(mBase);
    ASSERT_NE(baked, nullptr);
    EXPECT_NE(baked, mScaling);
    // One curve node remains where SetUp had connected two, one for each layer.
    EXPECT_EQ(mNode->LclTranslation.GetSrcObjectCount<ZozAnimCurveNode>(), 1);
    ZozAnimCurve* x = baked->GetCurve(0);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 4);
    const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(x->KeyGetTime(k), ZozTime(third.Get() * k));
        EXPECT_NEAR(x->KeyGetValue(k), expected[k], 1e-5);
        EXPECT_EQ(x->KeyGetTangentMode(k, true), 0x2100);
    }
    // Channel 1 had no keys in either layer, yet it is sampled at the same four times as X.
    EXPECT_EQ(baked->GetCurve(1)->KeyGetCount(), 4);
    // The local span was (0, 0): it becomes the base layer's animation interval.
    EXPECT_EQ(mStack->GetLocalTimeSpan(), ZozTimeSpan(Sec(0), Sec(1)));
    EXPECT_EQ(mScene->GetCurrentAnimationStack(), mStack);
}

TEST_F(AnimBakeTest, StopBetweenSamplesTakesTheNextOne)
{
    // The stop lies one tick past the second sample, so sampling goes on to two thirds of a
    // second: three keys, at 0, 1/3 and 2/3.
    ZozTime third(ZozTime::sTicksPerSecond / 3);
    ASSERT_TRUE(mStack->BakeLayers(mEvaluator, Sec(0), ZozTime(third.Get() + 1), third));
    EXPECT_EQ(mNode->LclTranslation.GetCurveNode(mBase)->GetCurve(0)->KeyGetCount(), 3);
}

TEST_F(AnimBakeTest, RefusedBakesChangeNothing)
{
    const struct
    {
        const char* mName;
        ZozTime mStop;
        ZozTime mPeriod;
    } rows[] = {
        {"zero period", Sec(1), ZozTime(0)},
        {"negative period", Sec(1), ZozTime(-5)},
        {"more samples than an int", ZozTime(ZozTime::sInfinite), ZozTime(1)},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(mStack->BakeLayers(mEvaluator, Sec(0), row.mStop, row.mPeriod)) << row.mName;
    EXPECT_FALSE(mStack->BakeLayers(nullptr, Sec(0), Sec(1), Sec(1)));
    // Both layers and both translation nodes are still there, so a refused bake gives up before it
    // alters the stack.
    EXPECT_EQ(mStack->GetMemberCount<ZozAnimLayer>(), 2);
    EXPECT_EQ(mNode->LclTranslation.GetSrcObjectCount<ZozAnimCurveNode>(), 2);
    // With a single layer left there is nothing to fold, and even valid arguments are refused.
    mLayer->Destroy();
    EXPECT_FALSE(mStack->BakeLayers(mEvaluator, Sec(0), Sec(1), Sec(1)));
}

} // namespace
