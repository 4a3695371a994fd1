/*
 * Pins down what a ZozNull offers: its type name and flags, default values, enumeration texts,
 * property types and page order, and then how Reset and Copy change it. One object goes through
 * all the steps, so later expectations depend on the values earlier steps left behind.
 */
#include "zudavi/scenegraph/zoznull.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace {

class ZozNullTest : public zudavi_test::NodeTest
{
};

} // namespace

TEST_F(ZozNullTest, NullProperties)
{
    ZozNull* null = New<ZozNull>("null");
    EXPECT_EQ(null->GetAttributeType(), ZozNodeAttribute::eNull);
    EXPECT_STREQ(null->GetTypeName(), "Null");
    ZozStringList flags = null->GetTypeFlags();
    // Stops the test unless there is a flag, since flags[0] is read next.
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "Null");
    EXPECT_EQ(null->Size.Get(), 100.0);
    EXPECT_EQ(null->GetSizeDefaultValue(), 100.0);
    EXPECT_EQ(null->Look.Get(), ZozNull::eCross);
    ASSERT_EQ(null->Look.GetEnumCount(), 2);
    EXPECT_STREQ(null->Look.GetEnumValue(0), "None");
    EXPECT_STREQ(null->Look.GetEnumValue(1), "Cross");
    EXPECT_EQ(null->Size.GetPropertyDataType(), ZozDoubleDT);
    EXPECT_EQ(null->Look.GetPropertyDataType(), ZozEnumDT);
    // Page order: Color, Size, Look.
    ZozPropertyHandle child = null->mRootProperty.GetPropertyHandle().GetChild();
    const char* kOrder[] = {"Color", "Size", "Look"};
    for (const char* name : kOrder) {
        ASSERT_TRUE(child.Valid());
        EXPECT_STREQ(child.GetName(), name);
        child = child.GetSibling();
    }
    EXPECT_FALSE(child.Valid());

    null->Size.Set(5.0);
    null->Look.Set(ZozNull::eNone);
    null->Color.Set(ZozDouble3(0.1, 0.2, 0.3));
    null->Reset();
    EXPECT_EQ(null->Size.Get(), 100.0);
    EXPECT_EQ(null->Look.Get(), ZozNull::eCross);
    // Reset leaves Color alone: the 0.3 set above survives, while Size and Look are back at their
    // defaults.
    EXPECT_EQ(null->Color.Get()[2], 0.3);

    ZozNull* other = New<ZozNull>("other");
    other->Size.Set(7.0);
    null->Copy(*other);
    EXPECT_EQ(null->Size.Get(), 7.0);
    // Copy does bring Color over: the 0.1 set above gives way to the 0.8 of other, whose colour
    // was never changed.
    EXPECT_EQ(null->Color.Get()[0], 0.8);
}
