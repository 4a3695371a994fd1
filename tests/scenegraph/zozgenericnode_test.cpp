/*
 * Checks that a generic node carries its own type name and a single type flag, has no child
 * properties, and is no node attribute.
 */
#include "zudavi/scenegraph/zozgenericnode.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

using namespace zudavi;

namespace {

class ZozGenericNodeTest : public zudavi_test::NodeTest
{
};

} // namespace

TEST_F(ZozGenericNodeTest, GenericNodeIsAPlainObject)
{
    ZozGenericNode* generic = New<ZozGenericNode>("generic");
    EXPECT_STREQ(generic->GetTypeName(), "GenericNode");
    ZozStringList flags = generic->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "GenericNode");
    EXPECT_FALSE(generic->mRootProperty.GetPropertyHandle().GetChild().Valid());
    EXPECT_FALSE(generic->GetClassId().Is(ZozNodeAttribute::ClassId));
    ZozNode* node = NewNode();
    // Connecting it to a node is allowed, but the node's attribute count must stay 0 because of
    // its class.
    node->mRootProperty.ConnectSrcObject(generic);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
}
