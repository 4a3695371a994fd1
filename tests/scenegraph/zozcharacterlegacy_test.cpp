// The legacy roll encoding of a character in a scene, on values and on real curves.

#include <gtest/gtest.h>

#include "anim_node_fixture.h"
#include "zudavi/scenegraph/zozcharacter.h"

using namespace zudavi;

namespace {

// Gives each test a character whose LeftLegRoll has a value, a curve node channel and keys, the
// three places a legacy conversion has to reach. Fatal assertions in SetUp keep the test body from
// running with null pointers.
class ZozCharacterLegacyTest : public zudavi_test::AnimNodeTest
{
protected:
    void SetUp() override
    {
        AnimNodeTest::SetUp();
        mCharacter = mScene->GetCharacter(mScene->CreateCharacter("c"));
        ASSERT_NE(mCharacter, nullptr);
        // 60 and the keys 30 and 70 avoid 50, which inverting would leave unchanged.
        mCharacter->LeftLegRoll.Set(60.0);
        mCurveNode = mCharacter->LeftLegRoll.GetCurveNode(mBase, true);
        ASSERT_NE(mCurveNode, nullptr);
        mCurve = Keyed(mCurveNode, 0, {{ZozTime(0), 30.0f}, {ZozTime(100), 70.0f}});
        mCurveNode->GetChannel(0u).Set(60.0);
    }
    ZozCharacter* mCharacter = nullptr;
    ZozAnimCurveNode* mCurveNode = nullptr;
    ZozAnimCurve* mCurve = nullptr;
};

} // namespace

TEST_F(ZozCharacterLegacyTest, Version459InvertsValueChannelAndKeys)
{
    // Below 460 a roll is stored as its complement to 100, so 60 becomes 40 and the keys 30 and 70
    // trade values. The version then moves on to 201650.
    mCharacter->mVersion = 459;
    mCharacter->SetValuesFromLegacyLoad();
    EXPECT_EQ(mCharacter->LeftLegRoll.Get(), 40.0);
    EXPECT_EQ(mCurveNode->GetChannel(0u).Get<double>(), 40.0);
    ASSERT_EQ(mCurve->KeyGetCount(), 2);
    EXPECT_EQ(mCurve->KeyGetValue(0), 70.0f);
    EXPECT_EQ(mCurve->KeyGetValue(1), 30.0f);
    EXPECT_EQ(mCharacter->mVersion, 201650);
}

TEST_F(ZozCharacterLegacyTest, Version460ChangesNothing)
{
    // 460 is the first version that needs no inversion, yet the version number is still raised.
    mCharacter->mVersion = 460;
    mCharacter->SetValuesFromLegacyLoad();
    EXPECT_EQ(mCharacter->LeftLegRoll.Get(), 60.0);
    EXPECT_EQ(mCurveNode->GetChannel(0u).Get<double>(), 60.0);
    EXPECT_EQ(mCurve->KeyGetValue(0), 30.0f);
    EXPECT_EQ(mCurve->KeyGetValue(1), 70.0f);
    EXPECT_EQ(mCharacter->mVersion, 201650);
}

TEST_F(ZozCharacterLegacyTest, BoolKeysFlipBetweenZeroAndOne)
{
    // Bools are not animatable by declaration; files may still carry curves on them.
    mCharacter->FingerSolving.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    ZozAnimCurveNode* node = mCharacter->FingerSolving.GetCurveNode(mBase, true);
    ASSERT_NE(node, nullptr);
    ZozAnimCurve* curve = Keyed(node, 0, {{ZozTime(0), 0.0f}, {ZozTime(10), 1.0f}, {ZozTime(20), 0.5f}});
    // The key at 0.5 tells the bool rule from plain subtraction: 1 - 0.5 would stay 0.5, but a
    // non-zero key counts as true and becomes 0.
    EXPECT_TRUE(mCharacter->InverseProperty(mCharacter->FingerSolving));
    EXPECT_FALSE(mCharacter->FingerSolving.Get());
    EXPECT_EQ(curve->KeyGetValue(0), 1.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 0.0f);
    EXPECT_EQ(curve->KeyGetValue(2), 0.0f);
}
