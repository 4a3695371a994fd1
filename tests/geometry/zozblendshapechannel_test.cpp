/*
 * Checks that a blend shape channel keeps its list of full weights in step with its connected
 * target shapes through adding, removing, resetting, copying and cloning. The fixture provides a
 * channel with three shapes at weights 30, 60 and 100, and the tests change it from there. Both
 * lists share one index, so a removal has to shift them together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/blendshape_fixture.h"
#include "zudavi/geometry/zozblendshape.h"

using namespace zudavi;
using zudavi_test::BlendShapeTest;

namespace {

typedef BlendShapeTest ZozBlendShapeChannelTest;

TEST_F(ZozBlendShapeChannelTest, TargetsKeepOneFullWeightEach)
{
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 3);
    EXPECT_EQ(Weights(mChannel), (std::vector<double>{30, 60, 100}));
    // Removal returns the shape and takes its weight from the same position. Dropping the middle
    // one turns 30, 60, 100 into 30, 100 and moves the last shape from index 2 to 1.
    EXPECT_EQ(mChannel->RemoveTargetShape(mShapes[1]), mShapes[1]);
    EXPECT_EQ(Weights(mChannel), (std::vector<double>{30, 100}));
    EXPECT_EQ(mChannel->GetTargetShapeIndex(mShapes[2]), 1);
    EXPECT_EQ(mChannel->RemoveTargetShape(mShapes[1]), nullptr);
    // A refused null target must not leave a weight behind, so the count stays at two.
    EXPECT_FALSE(mChannel->AddTargetShape(nullptr, 5));
    EXPECT_EQ(mChannel->GetFullWeightsCount(), 2);
    EXPECT_EQ(mChannel->GetTargetShape(2), nullptr);
    EXPECT_EQ(mChannel->GetTargetShape(-1), nullptr);
}

TEST_F(ZozBlendShapeChannelTest, WeightsStayOnePerConnectedTarget)
{
    // The connection layer records a second connection of the same shape; it gets its own weight.
    EXPECT_TRUE(mChannel->AddTargetShape(mShapes[0], 5));
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 4);
    EXPECT_EQ(Weights(mChannel), (std::vector<double>{30, 60, 100, 5}));
}

TEST_F(ZozBlendShapeChannelTest, NewAndResetChannels)
{
    ZozBlendShapeChannel* fresh = ZozBlendShapeChannel::Create(mManager, "fresh");
    EXPECT_EQ(fresh->DeformPercent.Get(), 0.0);
    EXPECT_TRUE(fresh->DeformPercent.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_EQ(fresh->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(fresh->GetBlendShapeDeformer(), nullptr);
    // The weight count can be set without any target. New weights start at zero, and a negative
    // count is ignored, keeping the two already there.
    fresh->SetFullWeightsCount(2);
    EXPECT_EQ(Weights(fresh), (std::vector<double>{0, 0}));
    fresh->SetFullWeightsCount(-2);
    EXPECT_EQ(fresh->GetFullWeightsCount(), 2);

    mChannel->DeformPercent.Set(75.0);
    mChannel->Reset();
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 0);
    EXPECT_EQ(mChannel->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(mChannel->DeformPercent.Get(), 0.0);

    ZozBlendShape* blendShape = ZozBlendShape::Create(mManager, "blend");
    for (int i = 0; i < 4; ++i)
        blendShape->AddBlendShapeChannel(ZozBlendShapeChannel::Create(mManager, "c"));
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 4);
    EXPECT_EQ(blendShape->GetDeformerType(), ZozDeformer::eBlendShape);
    blendShape->Reset();
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 0);
}

TEST_F(ZozBlendShapeChannelTest, CopyAndCloneOfAChannel)
{
    // With the first target gone, target 0 of the copy corresponds to mShapes[1] and has weight
    // 60.
    mChannel->RemoveTargetShape(mShapes[0]);
    mChannel->DeformPercent.Set(20.0);
    ZozBlendShapeChannel* copy = ZozBlendShapeChannel::Create(mManager, "copy");
    copy->Copy(*mChannel);
    EXPECT_EQ(copy->GetTargetShapeCount(), 2);
    EXPECT_EQ(Weights(copy), (std::vector<double>{60, 100}));
    EXPECT_EQ(copy->DeformPercent.Get(), 20.0);
    // The copy gets shapes of its own, and each must point back to the new channel; the source
    // keeps its two.
    EXPECT_NE(copy->GetTargetShape(0), mShapes[1]);
    EXPECT_EQ(copy->GetTargetShape(0)->GetBlendShapeChannel(), copy);
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 2);

    ZozObject* clone = mChannel->Clone(ZozObject::eDeepClone);
    ASSERT_NE(clone, nullptr);
    ZozBlendShapeChannel* cloned = static_cast<ZozBlendShapeChannel*>(clone);
    EXPECT_EQ(cloned->GetTargetShapeCount(), 2);
    EXPECT_EQ(Weights(cloned), (std::vector<double>{60, 100}));
    EXPECT_EQ(cloned->DeformPercent.Get(), 20.0);
    // The clone reaches into the shape data as well: the control point index of the target comes
    // along.
    EXPECT_EQ(cloned->GetTargetShape(1)->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 2);
}

} // namespace
