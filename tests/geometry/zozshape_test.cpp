/*
 * Checks shapes: their index array, their modes, and how they reach a mesh through a blend shape
 * channel. A shape has no direct link to its base geometry; the way leads from the shape to its
 * channel, to the blend shape and then to the mesh. The fixture supplies the mesh, a channel and
 * three shapes on it, and the tests close the missing links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/blendshape_fixture.h"
#include "zudavi/geometry/zozblendshape.h"

using namespace zudavi;
using zudavi_test::BlendShapeTest;

namespace {

typedef BlendShapeTest ZozShapeTest;

TEST_F(ZozShapeTest, ShapeModesAndItsBaseGeometry)
{
    ZozShape* shape = ZozShape::Create(mManager, "shape");
    // While legacy style is on, absolute mode answers false even after it was set to true. Turning
    // legacy style off makes it answer true.
    EXPECT_TRUE(shape->IsLegacyStyle());
    EXPECT_FALSE(shape->IsAbsoluteMode());
    shape->SetAbsoluteMode(true);
    EXPECT_FALSE(shape->IsAbsoluteMode());
    shape->SetLegacyStyle(false);
    EXPECT_TRUE(shape->IsAbsoluteMode());
    // A negative index is ignored and does not create the array, while setting a count creates it
    // filled with zeros.
    shape->AddControlPointIndex(-3);
    EXPECT_EQ(shape->GetControlPointIndices(), nullptr);
    shape->SetControlPointIndicesCount(2);
    EXPECT_EQ(shape->GetControlPointIndices()[1], 0);

    EXPECT_EQ(mShapes[0]->GetBaseGeometry(), nullptr);
    ZozBlendShape* blendShape = ZozBlendShape::Create(mManager, "blend");
    // Both links are needed, the channel to the blend shape and the blend shape to the mesh,
    // before the shape finds a base geometry.
    EXPECT_TRUE(mChannel->SetBlendShapeDeformer(blendShape));
    EXPECT_TRUE(blendShape->SetGeometry(mMesh));
    EXPECT_EQ(mShapes[0]->GetBaseGeometry(), mMesh);
    EXPECT_EQ(mMesh->GetShapeCount(), 3);
    // The shape already belongs to this channel, so joining again succeeds without raising the
    // count above three.
    EXPECT_TRUE(mShapes[0]->SetBlendShapeChannel(mChannel));
    EXPECT_EQ(mChannel->GetTargetShapeCount(), 3);

    // Reset clears the shape's own data but leaves its connection to the channel.
    mShapes[0]->Reset();
    EXPECT_EQ(mShapes[0]->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(mShapes[0]->GetBlendShapeChannel(), mChannel);
}

// Copying and cloning differ on purpose in this test: a copied shape becomes another target of the
// source's channel, a cloned one stays unconnected.
TEST_F(ZozShapeTest, ShapeCopyJoinsTheSourcesChannelUnlessCloning)
{
    ZozShape* copy = ZozShape::Create(mManager, "copy");
    copy->Copy(*mShapes[2]);
    EXPECT_EQ(copy->GetBlendShapeChannel(), mChannel);
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    EXPECT_EQ(copy->GetControlPointIndicesCount(), 1);
    // Joined from the shape's side: no full weight was added for it.
    EXPECT_EQ(mChannel->GetFullWeightsCount(), 3);
    // Takes the joined copy out again, so the channel is back to the fixture's three shapes before
    // the clone is made.
    mChannel->RemoveTargetShape(copy);

    ZozShape* cloned = static_cast<ZozShape*>(mShapes[2]->Clone(ZozObject::eDeepClone));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetBlendShapeChannel(), nullptr);
    EXPECT_EQ(cloned->GetControlPointsCount(), 3);
    EXPECT_EQ(cloned->GetControlPointIndices()[0], 2);
}

} // namespace
