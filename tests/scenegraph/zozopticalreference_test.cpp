/*
 * Checks the fixed description of a ZozOpticalReference: its attribute type, type name, type flags
 * and the properties on its page.
 */
#include "zudavi/scenegraph/zozopticalreference.h"

#include <gtest/gtest.h>

#include "node_fixture.h"

using namespace zudavi;

namespace {

class ZozOpticalReferenceTest : public zudavi_test::NodeTest
{
};

} // namespace

TEST_F(ZozOpticalReferenceTest, TypeNameFlagsAndColour)
{
    ZozOpticalReference* reference = New<ZozOpticalReference>("reference");
    EXPECT_EQ(reference->GetAttributeType(), ZozNodeAttribute::eOpticalReference);
    EXPECT_STREQ(reference->GetTypeName(), "Optical");
    ZozStringList flags = reference->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    // The flag text is not the type name: the type is called Optical, but its one flag is Marker.
    EXPECT_STREQ(flags[0].Buffer(), "Marker");
    // The attribute's colour is its one property.
    ZozPropertyHandle child = reference->mRootProperty.GetPropertyHandle().GetChild();
    ASSERT_TRUE(child.Valid());
    EXPECT_STREQ(child.GetName(), "Color");
    EXPECT_FALSE(child.GetSibling().Valid());
}
