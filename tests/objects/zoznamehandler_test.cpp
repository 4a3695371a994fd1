#include "zudavi/objects/zoznamehandler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zudavi;

TEST(ZozNameHandler, CopyAndAssignment)
{
    ZozNameHandler source("Cube");
    source.SetCurrentName("Box");
    source.SetNameSpace("ns");
    source.SetParentName("Root");

    ZozNameHandler copied(source);
    EXPECT_STREQ(copied.GetInitialName(), "Cube");
    EXPECT_STREQ(copied.GetCurrentName(), "Box");
    EXPECT_STREQ(copied.GetNameSpace(), "");
    EXPECT_STREQ(copied.GetParentName(), "");

    ZozNameHandler assigned("other");
    assigned = source;
    EXPECT_STREQ(assigned.GetNameSpace(), "ns");
    EXPECT_STREQ(assigned.GetParentName(), "Root");
    EXPECT_TRUE(assigned.IsRenamed());
}

TEST(ZozNameHandler, InitialNameResetsCurrentName)
{
    ZozNameHandler handler("a");
    handler.SetCurrentName("b");
    EXPECT_TRUE(handler.IsRenamed());
    handler.SetInitialName("c");
    EXPECT_STREQ(handler.GetCurrentName(), "c");
    EXPECT_FALSE(handler.IsRenamed());
}

// The current name follows the initial one until it is set, and each name can be set from the other's text.
TEST(ZozNameHandler, CurrentNameFollowsInitialUntilSet)
{
    ZozNameHandler handler("Bone");
    ZozNameHandler kept(handler);
    ZozNameHandler assigned("x");
    assigned.SetCurrentName("y");
    assigned = handler;
    for (const ZozNameHandler* h : {&handler, &kept, &assigned}) {
        EXPECT_STREQ(h->GetCurrentName(), "Bone");
        EXPECT_FALSE(h->IsRenamed());
    }

    handler.SetInitialName("Joint");
    EXPECT_STREQ(handler.GetCurrentName(), "Joint");
    EXPECT_STREQ(kept.GetCurrentName(), "Bone");

    handler.SetCurrentName(handler.GetCurrentName());
    handler.SetInitialName("Other");
    EXPECT_STREQ(handler.GetCurrentName(), "Other");
    handler.SetCurrentName("Renamed");
    handler.SetInitialName(handler.GetCurrentName());
    EXPECT_STREQ(handler.GetInitialName(), "Renamed");
    EXPECT_STREQ(handler.GetCurrentName(), "Renamed");
    EXPECT_FALSE(handler.IsRenamed());

    handler.SetCurrentName("Renamed");
    EXPECT_FALSE(handler.IsRenamed());
    handler.SetCurrentName("");
    EXPECT_TRUE(handler.IsRenamed());
    EXPECT_STREQ(handler.GetInitialName(), "Renamed");
}

TEST(ZozNameHandler, NameSpaceArrayLastSegmentFirst)
{
    struct Case
    {
        const char* nameSpace;
        std::vector<std::string> parts;
    };
    const Case kCases[] = {
        {"a:b:c", {"c", "b", "a"}}, {"a::b", {"b", "", "a"}}, {"single", {"single"}}, {"", {}}, {"a:", {"", "a"}},
    };
    for (const Case& c : kCases) {
        ZozNameHandler handler("n");
        handler.SetNameSpace(c.nameSpace);
        ZozArray<ZozString*> parts = handler.GetNameSpaceArray(':');
        std::vector<std::string> got;
        for (int i = 0; i < parts.GetCount(); ++i)
            got.push_back(parts[i]->Buffer());
        EXPECT_EQ(got, c.parts) << c.nameSpace;
        ZozArrayDelete(parts);
    }
}
