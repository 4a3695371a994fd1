/*
 * Checks how a LOD group stores thresholds and display levels as numbered children, Level0, Level1
 * and so on, under the Thresholds and DisplayLevels properties. Adding appends at the current
 * count, and setting accepts an existing index or, for thresholds, the count itself.
 * ThresholdsUsedAsPercentage decides whether the distance or the double overloads succeed. The
 * last two tests cover the count the group keeps, which must also be right when the children were
 * made by name or arrived through Copy.
 */
#include "zudavi/scenegraph/zozlodgroup.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"

using namespace zudavi;

namespace {

class ZozLODGroupTest : public zudavi_test::NodeTest
{
};

// Keeps every distance in centimetres, so values can be compared without a unit conversion.
ZozDistance Cm(float value)
{
    return ZozDistance(value, ZozSystemUnit::cm);
}

// Looks up the compound first and then the level inside it, past the group's own accessors. The
// result may be invalid, so callers check IsValid.
ZozProperty Child(ZozObject* object, const char* compound, const char* name)
{
    ZozPropertyHandle parent = object->mRootProperty.GetPropertyHandle().Find(compound, true);
    return ZozProperty(parent.Find(name, true));
}

} // namespace

TEST_F(ZozLODGroupTest, NewGroup)
{
    ZozLODGroup* group = New<ZozLODGroup>("lod");
    EXPECT_EQ(group->GetAttributeType(), 18);
    ZozStringList flags = group->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "LodGroup");
    EXPECT_EQ(group->GetNumThresholds(), 0);
    EXPECT_EQ(group->GetNumDisplayLevels(), 0);
    EXPECT_FALSE(group->ThresholdsUsedAsPercentage.Get());
    EXPECT_FALSE(group->MinMaxDistance.Get());
    EXPECT_FALSE(group->WorldSpace.Get());
    EXPECT_EQ(group->MinDistance.Get(), -100.0);
    EXPECT_EQ(group->MaxDistance.Get(), 100.0);
    const char* const kOrder[] = {"ThresholdsUsedAsPercentage",
                                  "MinMaxDistance",
                                  "MinDistance",
                                  "MaxDistance",
                                  "WorldSpace",
                                  "Thresholds",
                                  "DisplayLevels"};
    // Starts at the group's first own property rather than at the root's first child, so whatever
    // precedes it on the page does not matter.
    ZozPropertyHandle child = group->ThresholdsUsedAsPercentage.GetPropertyHandle();
    for (const char* name : kOrder) {
        ASSERT_TRUE(child.Valid()) << name;
        EXPECT_STREQ(child.GetName(), name);
        child = child.GetSibling();
    }
}

TEST_F(ZozLODGroupTest, ThresholdEdgeCases)
{
    ZozLODGroup* group = New<ZozLODGroup>("lod");
    EXPECT_TRUE(group->AddThreshold(Cm(10)));
    EXPECT_TRUE(group->AddThreshold(Cm(20)));
    EXPECT_EQ(group->GetNumThresholds(), 2);
    // Numbering starts at 0, so the second threshold is Level1.
    EXPECT_TRUE(Child(group, "Thresholds", "Level1").IsValid());
    EXPECT_EQ(Child(group, "Thresholds", "Level1").GetPropertyDataType(), ZozDistanceDT);
    // With two thresholds, index 5 would leave 2, 3 and 4 empty.
    EXPECT_FALSE(group->SetThreshold(5, Cm(1))); // no holes
    EXPECT_FALSE(group->SetThreshold(-1, Cm(1)));
    EXPECT_TRUE(group->SetThreshold(1, Cm(25)));
    EXPECT_TRUE(group->SetThreshold(2, Cm(30))); // appends at the count
    EXPECT_EQ(group->GetNumThresholds(), 3);

    struct Row
    {
        int level;
        bool result;
        float value; // what the distance holds afterwards
    };
    // Level 1 reads 25 because the earlier set replaced 20. For 3 and -1 the distance keeps its
    // starting -1, so an index out of range leaves the argument alone.
    const Row rows[] = {{0, true, 10}, {1, true, 25}, {2, true, 30}, {3, false, -1}, {-1, false, -1}};
    for (const Row& row : rows) {
        // Made anew for each row, so a value left by the previous row cannot pass for a result.
        ZozDistance out(-1, ZozSystemUnit::cm);
        EXPECT_EQ(group->GetThreshold(row.level, out), row.result) << row.level;
        EXPECT_EQ(out.value(), row.value) << row.level;
    }
    // Distances refuse percentages and the other way round.
    EXPECT_FALSE(group->AddThreshold(50.0));
    // The refused percentage must not leave a level behind.
    EXPECT_EQ(group->GetNumThresholds(), 3);
    double percent = -1;
    EXPECT_FALSE(group->GetThreshold(0, percent));
    EXPECT_EQ(percent, 10.0); // written anyway

    ZozLODGroup* percentages = New<ZozLODGroup>("percent");
    // Has to be set before the first threshold is added, since the flag decides which overload is
    // accepted.
    percentages->ThresholdsUsedAsPercentage.Set(true);
    EXPECT_FALSE(percentages->AddThreshold(Cm(10)));
    EXPECT_TRUE(percentages->AddThreshold(50.0));
    percent = -1;
    EXPECT_TRUE(percentages->GetThreshold(0, percent));
    EXPECT_EQ(percent, 50.0);
    ZozDistance stored;
    EXPECT_FALSE(percentages->GetThreshold(0, stored));
    // The refused read still fills the distance, with the stored 50 taken as centimetres.
    EXPECT_EQ(stored, Cm(50));
}

TEST_F(ZozLODGroupTest, DisplayLevels)
{
    ZozLODGroup* group = New<ZozLODGroup>("lod");
    EXPECT_TRUE(group->AddDisplayLevel(ZozLODGroup::eShow));
    EXPECT_TRUE(group->AddDisplayLevel(ZozLODGroup::eHide));
    EXPECT_TRUE(Child(group, "DisplayLevels", "Level1").IsValid());
    // Starts as a value that is never stored here, so eHide below can only come from the read.
    ZozLODGroup::EDisplayLevel value = ZozLODGroup::eUseLOD;
    EXPECT_TRUE(group->GetDisplayLevel(1, value));
    EXPECT_EQ(value, ZozLODGroup::eHide);
    EXPECT_FALSE(group->GetDisplayLevel(2, value));
    EXPECT_FALSE(group->GetDisplayLevel(-1, value));
    // Two levels exist, so index 3 would leave a gap at 2 and is refused.
    EXPECT_FALSE(group->SetDisplayLevel(3, ZozLODGroup::eShow));
    EXPECT_TRUE(group->SetDisplayLevel(0, ZozLODGroup::eHide));
    EXPECT_TRUE(group->GetDisplayLevel(0, value));
    EXPECT_EQ(value, ZozLODGroup::eHide);
}

TEST_F(ZozLODGroupTest, LevelsAFileHoldsAreCountedOnFirstUse)
{
    ZozLODGroup* group = New<ZozLODGroup>("lod");
    ZozProperty thresholds(group->mRootProperty.GetPropertyHandle().Find("Thresholds", true));
    // As a reader leaves them: children made by name, the last one under a name of its own.
    for (const char* name : {"Level0", "Level1", "Level2"})
        ZozProperty::Create(thresholds, ZozDistanceDT, name).Set(Cm(5));
    // Nothing has asked for the count before this call, so it has to find the three children
    // itself. An earlier call would change what is being tested.
    EXPECT_EQ(group->GetNumThresholds(), 3);
    EXPECT_TRUE(group->AddThreshold(Cm(7)));
    // The new level takes the next free number; a count still at 0 would have aimed at Level0.
    EXPECT_TRUE(Child(group, "Thresholds", "Level3").IsValid());
    EXPECT_EQ(group->GetNumThresholds(), 4);
}

TEST_F(ZozLODGroupTest, CopyOntoAUsedGroupCountsAgain)
{
    ZozLODGroup* source = New<ZozLODGroup>("source");
    for (float d : {1.0f, 2.0f, 3.0f})
        source->AddThreshold(Cm(d));
    ZozLODGroup* used = New<ZozLODGroup>("used");
    used->AddThreshold(Cm(9));
    // Makes sure the group has already settled on a count of 1 before the copy replaces its
    // levels.
    ASSERT_EQ(used->GetNumThresholds(), 1);
    used->Copy(*source);
    // The old count of 1 would hide the source's levels 1 and 2.
    EXPECT_EQ(used->GetNumThresholds(), 3);
    ZozDistance out;
    EXPECT_TRUE(used->GetThreshold(2, out));
    EXPECT_EQ(out, Cm(3));
    EXPECT_TRUE(used->AddThreshold(Cm(4)));
    EXPECT_EQ(used->GetNumThresholds(), 4);
}
