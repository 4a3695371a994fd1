/*
 * Checks that copying or deep-cloning a blend shape duplicates its channels together with their
 * target shapes and leaves the source with its own channel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/geometry/blendshape_fixture.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"

using namespace zudavi;
using zudavi_test::BlendShapeTest;

namespace {

typedef BlendShapeTest ZozBlendShapeTest;

TEST_F(ZozBlendShapeTest, BlendShapeCopyAndClone)
{
    ZozBlendShape* blendShape = ZozBlendShape::Create(mManager, "blend");
    blendShape->AddBlendShapeChannel(mChannel);
    ZozBlendShape* copy = ZozBlendShape::Create(mManager, "copy");
    copy->Copy(*blendShape);
    ASSERT_EQ(copy->GetBlendShapeChannelCount(), 1);
    // A different pointer shows that the copy has its own channel, so editing one blend shape's
    // channel does not edit the other's. The three targets come from the fixture's channel.
    EXPECT_NE(copy->GetBlendShapeChannel(0), mChannel);
    EXPECT_EQ(copy->GetBlendShapeChannel(0)->GetTargetShapeCount(), 3);
    ZozBlendShape* cloned = static_cast<ZozBlendShape*>(blendShape->Clone(ZozObject::eDeepClone));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetBlendShapeChannel(0)->GetTargetShapeCount(), 3);
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 1);
}

} // namespace
