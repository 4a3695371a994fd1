/*
 * Checks the skeleton attribute: its defaults, what its type decides, how it tells that it is a
 * skeleton root, and what a copy carries over. Type and limb colour each have an "is set" state
 * besides their value, so a skeleton can report eRoot although no type was set. The type also
 * decides whether Color is savable, and a limb colour is accepted only while it is. Reset and Copy
 * have to bring the values, the set states and the savable flag along together.
 */
#include "zudavi/scenegraph/zozskeleton.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/scenegraph/zoznull.h"

using namespace zudavi;

namespace {

class ZozSkeletonTest : public zudavi_test::NodeTest
{
protected:
    // Joins the flags with commas in list order, so one string comparison checks both content and
    // order. An empty list gives an empty string.
    static std::string Flags(const ZozSkeleton& skeleton)
    {
        ZozStringList flags = skeleton.GetTypeFlags();
        std::string text;
        for (int i = 0; i < flags.GetCount(); ++i)
            text += std::string(i ? "," : "") + flags[i].Buffer();
        return text;
    }
};

} // namespace

TEST_F(ZozSkeletonTest, NewSkeletonIsARoot)
{
    // The second skeleton reads its values from the template the first one filled.
    New<ZozSkeleton>("first");
    ZozSkeleton* skeleton = New<ZozSkeleton>("bone");
    EXPECT_EQ(skeleton->GetAttributeType(), ZozNodeAttribute::eSkeleton);
    EXPECT_EQ(skeleton->GetSkeletonType(), ZozSkeleton::eRoot);
    // The eRoot reported above is only the default value; this shows that nothing has been set
    // yet.
    EXPECT_FALSE(skeleton->GetSkeletonTypeIsSet());
    EXPECT_FALSE(skeleton->GetLimbNodeColorIsSet());
    EXPECT_EQ(skeleton->Size.Get(), 100.0);
    EXPECT_EQ(skeleton->LimbLength.Get(), 1.0);
    EXPECT_TRUE(skeleton->LimbLength.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_TRUE(skeleton->Color.GetFlag(ZozPropertyFlags::eNotSavable));
    EXPECT_EQ(skeleton->GetLimbNodeColor(), ZozColor(0.8, 0.8, 0.8, 1.0));
    EXPECT_STREQ(skeleton->GetTypeName(), "Root");
    EXPECT_EQ(Flags(*skeleton), "Null,Skeleton,Root");
    // Page order: Color, Size, LimbLength.
    ZozPropertyHandle child = skeleton->mRootProperty.GetPropertyHandle().GetChild();
    for (const char* name : {"Color", "Size", "LimbLength"}) {
        // Ends the test before GetName is called on a handle that ran out early.
        ASSERT_TRUE(child.Valid());
        EXPECT_STREQ(child.GetName(), name);
        child = child.GetSibling();
    }
    // The sibling chain must end here, so a fourth property on the page would fail the test.
    EXPECT_FALSE(child.Valid());
}

TEST_F(ZozSkeletonTest, TypesNamesFlagsAndColour)
{
    struct Case
    {
        // A plain int, cast where it is used, so that the table can hold a code such as 7, which
        // has an empty name and no flags.
        int type;
        const char* name;
        const char* flags;
        // One column drives four checks: the savable flag, the result of SetLimbNodeColor, whether
        // the colour counts as set, and which colour reads back.
        bool colourSavable;
    };
    const Case kCases[] = {
        {0, "Root", "Null,Skeleton,Root", false},
        {1, "Limb", "Skeleton", true},
        {2, "LimbNode", "Skeleton", true},
        {3, "Root", "Null,Skeleton,Root", false},
        {7, "", "", false},
    };
    ZozSkeleton* skeleton = New<ZozSkeleton>("bone");
    for (const Case& c : kCases) {
        skeleton->SetSkeletonType(ZozSkeleton::EType(c.type));
        // The code is kept as given: 3 shares its name and flags with 0 but reads back as 3, and 7
        // reads back as 7.
        EXPECT_EQ(skeleton->GetSkeletonType(), c.type);
        EXPECT_TRUE(skeleton->GetSkeletonTypeIsSet());
        EXPECT_STREQ(skeleton->GetTypeName(), c.name) << c.type;
        EXPECT_EQ(Flags(*skeleton), c.flags) << c.type;
        EXPECT_EQ(skeleton->Color.GetFlag(ZozPropertyFlags::eNotSavable), !c.colourSavable) << c.type;
        // For codes 0, 3 and 7 the call is refused and the default grey of 0.8 remains; for 1 and
        // 2 the new colour is stored.
        const bool set = skeleton->SetLimbNodeColor(ZozColor(0.1, 0.2, 0.3, 0.5));
        EXPECT_EQ(set, c.colourSavable) << c.type;
        EXPECT_EQ(skeleton->GetLimbNodeColorIsSet(), c.colourSavable) << c.type;
        // Alpha is dropped and reads back as 1.
        EXPECT_EQ(skeleton->GetLimbNodeColor(),
                  c.colourSavable ? ZozColor(0.1, 0.2, 0.3, 1.0) : ZozColor(0.8, 0.8, 0.8, 1.0));
        // One skeleton serves all the rows, so type and colour must be back at their defaults
        // before the next row starts.
        skeleton->Reset();
        EXPECT_FALSE(skeleton->GetSkeletonTypeIsSet());
        EXPECT_EQ(skeleton->GetSkeletonType(), ZozSkeleton::eRoot);
        EXPECT_TRUE(skeleton->Color.GetFlag(ZozPropertyFlags::eNotSavable));
    }
}

TEST_F(ZozSkeletonTest, SkeletonRootFollowsTheParentsAttribute)
{
    ZozSkeleton* loose = New<ZozSkeleton>("loose");
    // An attribute that no node holds is not a skeleton root.
    EXPECT_FALSE(loose->IsSkeletonRoot());

    ZozNode* top = NewNode("top");
    ZozNode* middle = NewNode("middle");
    ZozNode* bottom = NewNode("bottom");
    top->AddChild(middle);
    middle->AddChild(bottom);
    ZozSkeleton* topBone = New<ZozSkeleton>("topBone");
    ZozSkeleton* middleBone = New<ZozSkeleton>("middleBone");
    ZozSkeleton* bottomBone = New<ZozSkeleton>("bottomBone");
    // The parent of middle carries a null and not a skeleton, so middleBone starts a skeleton. The
    // parent of bottom carries middleBone, so bottomBone does not.
    top->SetNodeAttribute(New<ZozNull>("null"));
    middle->SetNodeAttribute(middleBone);
    bottom->SetNodeAttribute(bottomBone);
    EXPECT_TRUE(middleBone->IsSkeletonRoot());
    EXPECT_FALSE(bottomBone->IsSkeletonRoot());
    // topBone goes on a separate node that was added under no skeleton node, which makes it a
    // root.
    NewNode("orphan")->SetNodeAttribute(topBone);
    EXPECT_TRUE(topBone->IsSkeletonRoot());
}

TEST_F(ZozSkeletonTest, CopyTakesTypeColourAndLength)
{
    ZozSkeleton* limbNode = New<ZozSkeleton>("limbNode");
    limbNode->SetSkeletonType(ZozSkeleton::eLimbNode);
    ASSERT_TRUE(limbNode->SetLimbNodeColor(ZozColor(0.2, 0.4, 0.6, 1.0)));
    limbNode->Size.Set(7.0);
    ZozSkeleton* copy = New<ZozSkeleton>("copy");
    copy->Copy(*limbNode);
    EXPECT_EQ(copy->GetSkeletonType(), ZozSkeleton::eLimbNode);
    EXPECT_TRUE(copy->GetSkeletonTypeIsSet());
    EXPECT_TRUE(copy->GetLimbNodeColorIsSet());
    EXPECT_EQ(copy->GetLimbNodeColor(), ZozColor(0.2, 0.4, 0.6, 1.0));
    EXPECT_FALSE(copy->Color.GetFlag(ZozPropertyFlags::eNotSavable));
    EXPECT_EQ(copy->Size.Get(), 7.0);

    ZozSkeleton* limb = New<ZozSkeleton>("limb");
    limb->SetSkeletonType(ZozSkeleton::eLimb);
    limb->LimbLength.Set(3.5);
    // The target still has a set colour from the first copy. The source never had one, so copying
    // must clear the set state and not merely skip it.
    copy->Copy(*limb);
    EXPECT_EQ(copy->LimbLength.Get(), 3.5);
    EXPECT_FALSE(copy->GetLimbNodeColorIsSet());

    ZozSkeleton* root = New<ZozSkeleton>("root");
    // Copying an untouched skeleton takes the target back to the root state, with Color not
    // savable again.
    copy->Copy(*root);
    EXPECT_EQ(copy->GetSkeletonType(), ZozSkeleton::eRoot);
    EXPECT_TRUE(copy->Color.GetFlag(ZozPropertyFlags::eNotSavable));

    // Another class copies nothing.
    copy->SetSkeletonType(ZozSkeleton::eLimb);
    // The target was made eLimb first because that differs from the default: a copy that reset it
    // would show eRoot.
    copy->Copy(*New<ZozNull>("null"));
    EXPECT_EQ(copy->GetSkeletonType(), ZozSkeleton::eLimb);
}
