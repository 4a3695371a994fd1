// Blend shapes, their channels and target shapes.
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

// A channel with targets of full weights 30, 60 and 100.
class ZozBlendShapeTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        mChannel = ZozBlendShapeChannel::Create(mManager, "channel");
        const double weights[3] = {30, 60, 100};
        for (int i = 0; i < 3; ++i) {
            mShapes[i] = ZozShape::Create(mManager, "shape");
            mShapes[i]->InitControlPoints(i + 1);
            mShapes[i]->AddControlPointIndex(i);
            EXPECT_TRUE(mChannel->AddTargetShape(mShapes[i], weights[i]));
        }
    }

    std::vector<double> Weights(ZozBlendShapeChannel* channel)
    {
        const double* weights = channel->GetTargetShapeFullWeights();
        return std::vector<double>(weights, weights + channel->GetFullWeightsCount());
    }

    ZozBlendShapeChannel* mChannel = nullptr;
    ZozShape* mShapes[3] = {};
};

TEST_F(ZozBlendShapeTest, TargetsKeepOneFullWeightEach)
{
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 3);
    EXPECT_EQ(Weights(mChannel), (std::vector<double>{30, 60, 100}));
    EXPECT_EQ(mChannel->RemoveTargetShape(mShapes[1]), mShapes[1]);
    EXPECT_EQ(Weights(mChannel), (std::vector<double>{30, 100}));
    EXPECT_EQ(mChannel->GetTargetShapeIndex(mShapes[2]), 1);
    EXPECT_EQ(mChannel->RemoveTargetShape(mShapes[1]), nullptr);
    EXPECT_FALSE(mChannel->AddTargetShape(nullptr, 5));
    EXPECT_EQ(mChannel->GetFullWeightsCount(), 2);
    EXPECT_EQ(mChannel->GetTargetShape(2), nullptr);
    EXPECT_EQ(mChannel->GetTargetShape(-1), nullptr);
}

TEST_F(ZozBlendShapeTest, WeightsStayOnePerConnectedTarget)
{
    // The connection layer records a second connection of the same shape; it gets its own weight.
    EXPECT_TRUE(mChannel->AddTargetShape(mShapes[0], 5));
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 4);
    EXPECT_EQ(Weights(mChannel), (std::vector<double>{30, 60, 100, 5}));
}

TEST_F(ZozBlendShapeTest, NewAndResetChannels)
{
    ZozBlendShapeChannel* fresh = ZozBlendShapeChannel::Create(mManager, "fresh");
    EXPECT_EQ(fresh->DeformPercent.Get(), 0.0);
    EXPECT_TRUE(fresh->DeformPercent.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_EQ(fresh->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(fresh->GetBlendShapeDeformer(), nullptr);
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

TEST_F(ZozBlendShapeTest, CopyAndCloneOfAChannel)
{
    mChannel->RemoveTargetShape(mShapes[0]);
    mChannel->DeformPercent.Set(20.0);
    ZozBlendShapeChannel* copy = ZozBlendShapeChannel::Create(mManager, "copy");
    copy->Copy(*mChannel);
    EXPECT_EQ(copy->GetTargetShapeCount(), 2);
    EXPECT_EQ(Weights(copy), (std::vector<double>{60, 100}));
    EXPECT_EQ(copy->DeformPercent.Get(), 20.0);
    EXPECT_NE(copy->GetTargetShape(0), mShapes[1]);
    EXPECT_EQ(copy->GetTargetShape(0)->GetBlendShapeChannel(), copy);
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 2);

    ZozObject* clone = mChannel->Clone(ZozObject::eDeepClone);
    ASSERT_NE(clone, nullptr);
    ZozBlendShapeChannel* cloned = static_cast<ZozBlendShapeChannel*>(clone);
    EXPECT_EQ(cloned->GetTargetShapeCount(), 2);
    EXPECT_EQ(Weights(cloned), (std::vector<double>{60, 100}));
    EXPECT_EQ(cloned->DeformPercent.Get(), 20.0);
    EXPECT_EQ(cloned->GetTargetShape(1)->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 2);
}

TEST_F(ZozBlendShapeTest, BlendShapeCopyAndClone)
{
    ZozBlendShape* blendShape = ZozBlendShape::Create(mManager, "blend");
    blendShape->AddBlendShapeChannel(mChannel);
    ZozBlendShape* copy = ZozBlendShape::Create(mManager, "copy");
    copy->Copy(*blendShape);
    ASSERT_EQ(copy->GetBlendShapeChannelCount(), 1);
    EXPECT_NE(copy->GetBlendShapeChannel(0), mChannel);
    EXPECT_EQ(copy->GetBlendShapeChannel(0)->GetTargetShapeCount(), 3);
    ZozBlendShape* cloned = static_cast<ZozBlendShape*>(blendShape->Clone(ZozObject::eDeepClone));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetBlendShapeChannel(0)->GetTargetShapeCount(), 3);
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 1);
}

TEST_F(ZozBlendShapeTest, ShapeModesAndItsBaseGeometry)
{
    ZozShape* shape = ZozShape::Create(mManager, "shape");
    EXPECT_TRUE(shape->IsLegacyStyle());
    EXPECT_FALSE(shape->IsAbsoluteMode());
    shape->SetAbsoluteMode(true);
    EXPECT_FALSE(shape->IsAbsoluteMode());
    shape->SetLegacyStyle(false);
    EXPECT_TRUE(shape->IsAbsoluteMode());
    shape->AddControlPointIndex(-3);
    EXPECT_EQ(shape->GetControlPointIndices(), nullptr);
    shape->SetControlPointIndicesCount(2);
    EXPECT_EQ(shape->GetControlPointIndices()[1], 0);

    EXPECT_EQ(mShapes[0]->GetBaseGeometry(), nullptr);
    ZozBlendShape* blendShape = ZozBlendShape::Create(mManager, "blend");
    EXPECT_TRUE(mChannel->SetBlendShapeDeformer(blendShape));
    EXPECT_TRUE(blendShape->SetGeometry(mMesh));
    EXPECT_EQ(mShapes[0]->GetBaseGeometry(), mMesh);
    EXPECT_EQ(mMesh->GetShapeCount(), 3);
    EXPECT_TRUE(mShapes[0]->SetBlendShapeChannel(mChannel));
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 3);

    mShapes[0]->Reset();
    EXPECT_EQ(mShapes[0]->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(mShapes[0]->GetBlendShapeChannel(), mChannel);
}

TEST_F(ZozBlendShapeTest, ShapeCopyJoinsTheSourcesChannelUnlessCloning)
{
    ZozShape* copy = ZozShape::Create(mManager, "copy");
    copy->Copy(*mShapes[2]);
    EXPECT_EQ(copy->GetBlendShapeChannel(), mChannel);
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    EXPECT_EQ(copy->GetControlPointIndicesCount(), 1);
    // Joined from the shape's side: no full weight was added for it.
    EXPECT_EQ(mChannel->GetFullWeightsCount(), 3);
    mChannel->RemoveTargetShape(copy);

    ZozShape* cloned = static_cast<ZozShape*>(mShapes[2]->Clone(ZozObject::eDeepClone));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetBlendShapeChannel(), nullptr);
    EXPECT_EQ(cloned->GetControlPointsCount(), 3);
    EXPECT_EQ(cloned->GetControlPointIndices()[0], 2);
}

} // namespace
