/*
 * Pins the numbering of the character node tables to a hand-written list, so that a moved, renamed
 * or renumbered node makes a test fail. Each list row is looked up by group and index, by node id
 * and by name, and all the answers must agree with that row. Further tests cover the one id that
 * has a name but no group, the search that stops at a given group, and lookups with arguments
 * outside the tables. The tests share only the constant list and call static functions, so they
 * can run in any order. Adding a node or a group means changing the list, the counts and the
 * boundary cases together.
 */
#include "zudavi/scenegraph/zozcharacter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace zudavi;

namespace {

using Group = ZozCharacter::EGroupId;
using Id = ZozCharacter::ENodeId;

// One expected row. Id and group are plain integers that the tests cast to the enums, so the rows
// fix the numeric values and not just the enumerator names. Each row carries its own index, so the
// checks don't depend on where a row stands in the array.
struct GoldenElement
{
    // Unique across all groups, and not ordered by group: id 4 is the first element of group 1,
    // between ids 3 and 5 of group 0.
    int id;
    int group;
    const char* name;
    // Position inside the group, starting again from 0 in each one. It can't be derived from the
    // id: in group 3, id 93 has index 12 and id 92 has index 13.
    int index;
    // Compared for equality only. It belongs to the element and not to the group: group 1 holds
    // both 4000 and 4500.
    int version;
};

// Every group element in group and index order, checked once against the tables' definition.
const GoldenElement kGolden[] = {
    {0, 0, "Hips", 0, 4000},
    {1, 0, "LeftUpLeg", 1, 4000},
    {2, 0, "LeftLeg", 2, 4000},
    {3, 0, "LeftFoot", 3, 4000},
    {5, 0, "RightUpLeg", 4, 4000},
    {6, 0, "RightLeg", 5, 4000},
    {7, 0, "RightFoot", 6, 4000},
    {9, 0, "Spine", 7, 4000},
    {12, 0, "LeftArm", 8, 4000},
    {13, 0, "LeftForeArm", 9, 4000},
    {14, 0, "LeftHand", 10, 4000},
    {16, 0, "RightArm", 11, 4000},
    {17, 0, "RightForeArm", 12, 4000},
    {18, 0, "RightHand", 13, 4000},
    {20, 0, "Head", 14, 4000},
    {4, 1, "LeftToeBase", 0, 4000},
    {8, 1, "RightToeBase", 1, 4000},
    {11, 1, "LeftShoulder", 2, 4000},
    {15, 1, "RightShoulder", 3, 4000},
    {19, 1, "Neck", 4, 4000},
    {98, 1, "LeftFingerBase", 5, 4500},
    {99, 1, "RightFingerBase", 6, 4500},
    {199, 1, "LeftShoulderExtra", 7, 4500},
    {200, 1, "RightShoulderExtra", 8, 4500},
    {10, 2, "Spine1", 0, 4000},
    {29, 2, "Spine2", 1, 4000},
    {30, 2, "Spine3", 2, 4000},
    {31, 2, "Spine4", 3, 4000},
    {32, 2, "Spine5", 4, 4000},
    {33, 2, "Spine6", 5, 4000},
    {34, 2, "Spine7", 6, 4000},
    {35, 2, "Spine8", 7, 4000},
    {36, 2, "Spine9", 8, 4000},
    {21, 3, "LeftUpLegRoll", 0, 4000},
    {22, 3, "LeftLegRoll", 1, 4000},
    {23, 3, "RightUpLegRoll", 2, 4000},
    {24, 3, "RightLegRoll", 3, 4000},
    {25, 3, "LeftArmRoll", 4, 4000},
    {26, 3, "LeftForeArmRoll", 5, 4000},
    {27, 3, "RightArmRoll", 6, 4000},
    {28, 3, "RightForeArmRoll", 7, 4000},
    {88, 3, "LeftUpLegRollEx", 8, 4600},
    {89, 3, "LeftLegRollEx", 9, 4600},
    {90, 3, "RightUpLegRollEx", 10, 4600},
    {91, 3, "RightLegRollEx", 11, 4600},
    {93, 3, "LeftForeArmRollEx", 12, 4600},
    {92, 3, "LeftArmRollEx", 13, 4600},
    {95, 3, "RightForeArmRollEx", 14, 4600},
    {94, 3, "RightArmRollEx", 15, 4600},
    {201, 3, "LeafLeftUpLegRoll1", 16, 2016500},
    {202, 3, "LeafLeftLegRoll1", 17, 2016500},
    {203, 3, "LeafRightUpLegRoll1", 18, 2016500},
    {204, 3, "LeafRightLegRoll1", 19, 2016500},
    {205, 3, "LeafLeftArmRoll1", 20, 2016500},
    {206, 3, "LeafLeftForeArmRoll1", 21, 2016500},
    {207, 3, "LeafRightArmRoll1", 22, 2016500},
    {208, 3, "LeafRightForeArmRoll1", 23, 2016500},
    {209, 3, "LeafLeftUpLegRoll2", 24, 2016500},
    {210, 3, "LeafLeftLegRoll2", 25, 2016500},
    {211, 3, "LeafRightUpLegRoll2", 26, 2016500},
    {212, 3, "LeafRightLegRoll2", 27, 2016500},
    {213, 3, "LeafLeftArmRoll2", 28, 2016500},
    {214, 3, "LeafLeftForeArmRoll2", 29, 2016500},
    {215, 3, "LeafRightArmRoll2", 30, 2016500},
    {216, 3, "LeafRightForeArmRoll2", 31, 2016500},
    {217, 3, "LeafLeftUpLegRoll3", 32, 2016500},
    {218, 3, "LeafLeftLegRoll3", 33, 2016500},
    {219, 3, "LeafRightUpLegRoll3", 34, 2016500},
    {220, 3, "LeafRightLegRoll3", 35, 2016500},
    {221, 3, "LeafLeftArmRoll3", 36, 2016500},
    {222, 3, "LeafLeftForeArmRoll3", 37, 2016500},
    {223, 3, "LeafRightArmRoll3", 38, 2016500},
    {224, 3, "LeafRightForeArmRoll3", 39, 2016500},
    {225, 3, "LeafLeftUpLegRoll4", 40, 2016500},
    {226, 3, "LeafLeftLegRoll4", 41, 2016500},
    {227, 3, "LeafRightUpLegRoll4", 42, 2016500},
    {228, 3, "LeafRightLegRoll4", 43, 2016500},
    {229, 3, "LeafLeftArmRoll4", 44, 2016500},
    {230, 3, "LeafLeftForeArmRoll4", 45, 2016500},
    {231, 3, "LeafRightArmRoll4", 46, 2016500},
    {232, 3, "LeafRightForeArmRoll4", 47, 2016500},
    {233, 3, "LeafLeftUpLegRoll5", 48, 2016500},
    {234, 3, "LeafLeftLegRoll5", 49, 2016500},
    {235, 3, "LeafRightUpLegRoll5", 50, 2016500},
    {236, 3, "LeafRightLegRoll5", 51, 2016500},
    {237, 3, "LeafLeftArmRoll5", 52, 2016500},
    {238, 3, "LeafLeftForeArmRoll5", 53, 2016500},
    {239, 3, "LeafRightArmRoll5", 54, 2016500},
    {240, 3, "LeafRightForeArmRoll5", 55, 2016500},
    {70, 4, "HipsTranslation", 0, 4000},
    {37, 5, "LeftHandThumb1", 0, 4000},
    {38, 5, "LeftHandThumb2", 1, 4000},
    {39, 5, "LeftHandThumb3", 2, 4000},
    {40, 5, "LeftHandIndex1", 3, 4000},
    {41, 5, "LeftHandIndex2", 4, 4000},
    {42, 5, "LeftHandIndex3", 5, 4000},
    {43, 5, "LeftHandMiddle1", 6, 4000},
    {44, 5, "LeftHandMiddle2", 7, 4000},
    {45, 5, "LeftHandMiddle3", 8, 4000},
    {46, 5, "LeftHandRing1", 9, 4000},
    {47, 5, "LeftHandRing2", 10, 4000},
    {48, 5, "LeftHandRing3", 11, 4000},
    {49, 5, "LeftHandPinky1", 12, 4000},
    {50, 5, "LeftHandPinky2", 13, 4000},
    {51, 5, "LeftHandPinky3", 14, 4000},
    {109, 5, "LeftInHandThumb", 15, 4500},
    {110, 5, "LeftHandThumb4", 16, 4500},
    {111, 5, "LeftInHandIndex", 17, 4500},
    {112, 5, "LeftHandIndex4", 18, 4500},
    {113, 5, "LeftInHandMiddle", 19, 4500},
    {114, 5, "LeftHandMiddle4", 20, 4500},
    {115, 5, "LeftInHandRing", 21, 4500},
    {116, 5, "LeftHandRing4", 22, 4500},
    {117, 5, "LeftInHandPinky", 23, 4500},
    {118, 5, "LeftHandPinky4", 24, 4500},
    {119, 5, "LeftInHandExtraFinger", 25, 4500},
    {120, 5, "LeftHandExtraFinger1", 26, 4500},
    {121, 5, "LeftHandExtraFinger2", 27, 4500},
    {122, 5, "LeftHandExtraFinger3", 28, 4500},
    {123, 5, "LeftHandExtraFinger4", 29, 4500},
    {52, 6, "RightHandThumb1", 0, 4000},
    {53, 6, "RightHandThumb2", 1, 4000},
    {54, 6, "RightHandThumb3", 2, 4000},
    {55, 6, "RightHandIndex1", 3, 4000},
    {56, 6, "RightHandIndex2", 4, 4000},
    {57, 6, "RightHandIndex3", 5, 4000},
    {58, 6, "RightHandMiddle1", 6, 4000},
    {59, 6, "RightHandMiddle2", 7, 4000},
    {60, 6, "RightHandMiddle3", 8, 4000},
    {61, 6, "RightHandRing1", 9, 4000},
    {62, 6, "RightHandRing2", 10, 4000},
    {63, 6, "RightHandRing3", 11, 4000},
    {64, 6, "RightHandPinky1", 12, 4000},
    {65, 6, "RightHandPinky2", 13, 4000},
    {66, 6, "RightHandPinky3", 14, 4000},
    {124, 6, "RightInHandThumb", 15, 4500},
    {125, 6, "RightHandThumb4", 16, 4500},
    {126, 6, "RightInHandIndex", 17, 4500},
    {127, 6, "RightHandIndex4", 18, 4500},
    {128, 6, "RightInHandMiddle", 19, 4500},
    {129, 6, "RightHandMiddle4", 20, 4500},
    {130, 6, "RightInHandRing", 21, 4500},
    {131, 6, "RightHandRing4", 22, 4500},
    {132, 6, "RightInHandPinky", 23, 4500},
    {133, 6, "RightHandPinky4", 24, 4500},
    {134, 6, "RightInHandExtraFinger", 25, 4500},
    {135, 6, "RightHandExtraFinger1", 26, 4500},
    {136, 6, "RightHandExtraFinger2", 27, 4500},
    {137, 6, "RightHandExtraFinger3", 28, 4500},
    {138, 6, "RightHandExtraFinger4", 29, 4500},
    {71, 7, "Props0", 0, 4000},
    {72, 7, "Props1", 1, 4000},
    {73, 7, "Props2", 2, 4000},
    {74, 7, "Props3", 3, 4000},
    {75, 7, "Props4", 4, 4000},
    {76, 8, "GameModeParentLeftHipRoll", 0, 4000},
    {77, 8, "GameModeParentLeftKnee", 1, 4000},
    {78, 8, "GameModeParentLeftKneeRoll", 2, 4000},
    {79, 8, "GameModeParentRightHipRoll", 3, 4000},
    {80, 8, "GameModeParentRightKnee", 4, 4000},
    {81, 8, "GameModeParentRightKneeRoll", 5, 4000},
    {82, 8, "GameModeParentLeftShoulderRoll", 6, 4000},
    {83, 8, "GameModeParentLeftElbow", 7, 4000},
    {84, 8, "GameModeParentLeftElbowRoll", 8, 4000},
    {85, 8, "GameModeParentRightShoulderRoll", 9, 4000},
    {86, 8, "GameModeParentRightElbow", 10, 4000},
    {87, 8, "GameModeParentRightElbowRoll", 11, 4000},
    {100, 9, "Neck1", 0, 4500},
    {101, 9, "Neck2", 1, 4500},
    {102, 9, "Neck3", 2, 4500},
    {103, 9, "Neck4", 3, 4500},
    {104, 9, "Neck5", 4, 4500},
    {105, 9, "Neck6", 5, 4500},
    {106, 9, "Neck7", 6, 4500},
    {107, 9, "Neck8", 7, 4500},
    {108, 9, "Neck9", 8, 4500},
    {139, 10, "LeftInFootThumb", 0, 4500},
    {140, 10, "LeftFootThumb1", 1, 4500},
    {141, 10, "LeftFootThumb2", 2, 4500},
    {142, 10, "LeftFootThumb3", 3, 4500},
    {143, 10, "LeftFootThumb4", 4, 4500},
    {144, 10, "LeftInFootIndex", 5, 4500},
    {145, 10, "LeftFootIndex1", 6, 4500},
    {146, 10, "LeftFootIndex2", 7, 4500},
    {147, 10, "LeftFootIndex3", 8, 4500},
    {148, 10, "LeftFootIndex4", 9, 4500},
    {149, 10, "LeftInFootMiddle", 10, 4500},
    {150, 10, "LeftFootMiddle1", 11, 4500},
    {151, 10, "LeftFootMiddle2", 12, 4500},
    {152, 10, "LeftFootMiddle3", 13, 4500},
    {153, 10, "LeftFootMiddle4", 14, 4500},
    {154, 10, "LeftInFootRing", 15, 4500},
    {155, 10, "LeftFootRing1", 16, 4500},
    {156, 10, "LeftFootRing2", 17, 4500},
    {157, 10, "LeftFootRing3", 18, 4500},
    {158, 10, "LeftFootRing4", 19, 4500},
    {159, 10, "LeftInFootPinky", 20, 4500},
    {160, 10, "LeftFootPinky1", 21, 4500},
    {161, 10, "LeftFootPinky2", 22, 4500},
    {162, 10, "LeftFootPinky3", 23, 4500},
    {163, 10, "LeftFootPinky4", 24, 4500},
    {164, 10, "LeftInFootExtraFinger", 25, 4500},
    {165, 10, "LeftFootExtraFinger1", 26, 4500},
    {166, 10, "LeftFootExtraFinger2", 27, 4500},
    {167, 10, "LeftFootExtraFinger3", 28, 4500},
    {168, 10, "LeftFootExtraFinger4", 29, 4500},
    {169, 11, "RightInFootThumb", 0, 4500},
    {170, 11, "RightFootThumb1", 1, 4500},
    {171, 11, "RightFootThumb2", 2, 4500},
    {172, 11, "RightFootThumb3", 3, 4500},
    {173, 11, "RightFootThumb4", 4, 4500},
    {174, 11, "RightInFootIndex", 5, 4500},
    {175, 11, "RightFootIndex1", 6, 4500},
    {176, 11, "RightFootIndex2", 7, 4500},
    {177, 11, "RightFootIndex3", 8, 4500},
    {178, 11, "RightFootIndex4", 9, 4500},
    {179, 11, "RightInFootMiddle", 10, 4500},
    {180, 11, "RightFootMiddle1", 11, 4500},
    {181, 11, "RightFootMiddle2", 12, 4500},
    {182, 11, "RightFootMiddle3", 13, 4500},
    {183, 11, "RightFootMiddle4", 14, 4500},
    {184, 11, "RightInFootRing", 15, 4500},
    {185, 11, "RightFootRing1", 16, 4500},
    {186, 11, "RightFootRing2", 17, 4500},
    {187, 11, "RightFootRing3", 18, 4500},
    {188, 11, "RightFootRing4", 19, 4500},
    {189, 11, "RightInFootPinky", 20, 4500},
    {190, 11, "RightFootPinky1", 21, 4500},
    {191, 11, "RightFootPinky2", 22, 4500},
    {192, 11, "RightFootPinky3", 23, 4500},
    {193, 11, "RightFootPinky4", 24, 4500},
    {194, 11, "RightInFootExtraFinger", 25, 4500},
    {195, 11, "RightFootExtraFinger1", 26, 4500},
    {196, 11, "RightFootExtraFinger2", 27, 4500},
    {197, 11, "RightFootExtraFinger3", 28, 4500},
    {198, 11, "RightFootExtraFinger4", 29, 4500},
    {68, 12, "LeftFloorContact", 0, 4000},
    {69, 12, "RightFloorContact", 1, 4000},
    {96, 12, "LeftHandFloorContact", 2, 4000},
    {97, 12, "RightHandFloorContact", 3, 4000},
};

} // namespace

// Catches an element added to a group at the end, which the row-by-row test would miss because it
// only asks for indices that the list already has.
TEST(ZozCharacterGroups, GroupCounts)
{
    // The position in this array is the group number, so the fourth entry says that group 3 has 56
    // elements, with indices 0 to 55.
    const int kCounts[] = {15, 9, 9, 56, 1, 30, 30, 5, 12, 9, 30, 30, 4};
    for (int g = 0; g < 13; ++g)
        EXPECT_EQ(ZozCharacter::GetCharacterGroupCount(static_cast<Group>(g)), kCounts[g]) << g;
    // The thirteen counts add up to 240, so the list must have one row for each element that the
    // groups report. A row forgotten here would otherwise just go unchecked.
    EXPECT_EQ(sizeof(kGolden) / sizeof(kGolden[0]), 240u);
}

// Takes each row through the lookups in both directions: from position to id, name and version,
// then from id and from name back to the position. ASSERT is used where a lookup fills an output
// argument, since comparing that argument after a failure would tell nothing; the first such
// failure ends the whole loop, while EXPECT failures let it go on.
TEST(ZozCharacterGroups, EveryElementRoundTrips)
{
    // Collects the ids so that repeats show up after the loop, because a set keeps only one copy
    // of each.
    std::set<int> ids;
    for (const GoldenElement& e : kGolden) {
        const Group group = static_cast<Group>(e.group);
        const Id id = static_cast<Id>(e.id);
        EXPECT_EQ(ZozCharacter::GetCharacterGroupElementByIndex(group, e.index), id) << e.name;
        // Compares the characters and not the pointers, so the tables may hold their own copy of
        // the text. A null result counts as a mismatch.
        EXPECT_STREQ(ZozCharacter::GetCharacterGroupNameByIndex(group, e.index), e.name);
        EXPECT_EQ(ZozCharacter::GetCharacterGroupVersionByIndex(group, e.index), e.version) << e.name;

        const char* name = nullptr;
        ASSERT_TRUE(ZozCharacter::GetCharacterNodeNameFromNodeId(id, name)) << e.id;
        EXPECT_STREQ(name, e.name);
        // No row has the id -5, so a lookup that returned true without writing its result would be
        // noticed.
        Id back = static_cast<Id>(-5);
        ASSERT_TRUE(ZozCharacter::GetCharacterNodeIdFromNodeName(e.name, back)) << e.name;
        EXPECT_EQ(back, id);
        Group g = ZozCharacter::eGroupBase;
        // Indices start at 0, so -1 can't pass for a found position.
        int index = -1;
        ASSERT_TRUE(ZozCharacter::GetCharacterGroupIndexByElement(id, g, index)) << e.name;
        EXPECT_EQ(g, group) << e.name;
        EXPECT_EQ(index, e.index) << e.name;
        int version = 0;
        ASSERT_TRUE(ZozCharacter::GetCharacterGroupVersionByElement(id, version));
        EXPECT_EQ(version, e.version) << e.name;
        // g holds the right group from the lookup above, so it is given another value before the
        // search by name has to fill it. With false as the second argument the incoming group is
        // no limit.
        g = ZozCharacter::eGroupFloorContact;
        ASSERT_TRUE(ZozCharacter::FindCharacterGroupIndexByName(e.name, false, g, index));
        EXPECT_EQ(g, group);
        EXPECT_EQ(index, e.index);
        ids.insert(e.id);
    }
    // 240 rows and 240 distinct ids mean that no id is used twice, within a group or across
    // groups.
    EXPECT_EQ(ids.size(), 240u);
    // The listed ids run from 0 to 240, which is 241 values for 240 rows. The gap is 67, the id of
    // the Reference node, which belongs to no group.
    EXPECT_EQ(ids.count(67), 0u);
}

// Covers the two places where the numbering is irregular: the node outside the groups, and the
// roll group, where ids and indices don't rise together.
TEST(ZozCharacterGroups, ReferenceAndRollOrder)
{
    // Starts from Hips, which is id 0, so the 67 expected below must come from the lookup.
    Id id = ZozCharacter::eCharacterHips;
    ASSERT_TRUE(ZozCharacter::GetCharacterNodeIdFromNodeName("Reference", id));
    EXPECT_EQ(id, 67);
    EXPECT_EQ(ZozCharacter::eCharacterReference, 67);
    const char* name = nullptr;
    ASSERT_TRUE(ZozCharacter::GetCharacterNodeNameFromNodeId(ZozCharacter::eCharacterReference, name));
    EXPECT_STREQ(name, "Reference");
    int version = 0;
    // A version can be read by id even though the node has no group position, so this lookup can't
    // rely on finding a group first.
    ASSERT_TRUE(ZozCharacter::GetCharacterGroupVersionByElement(ZozCharacter::eCharacterReference, version));
    EXPECT_EQ(version, 4000);
    // Both start values are recognisable, so the checks after the two failed lookups show that a
    // failure leaves the output arguments as they were.
    Group group = ZozCharacter::eGroupNeck;
    int index = 77;
    EXPECT_FALSE(ZozCharacter::GetCharacterGroupIndexByElement(ZozCharacter::eCharacterReference, group, index));
    EXPECT_FALSE(ZozCharacter::FindCharacterGroupIndexByName("Reference", false, group, index));
    EXPECT_EQ(group, ZozCharacter::eGroupNeck);
    EXPECT_EQ(index, 77);

    // Indices 12 to 15 hold the ids 93, 92, 95, 94: each pair is swapped against id order. Sorting
    // this part of the table by id would change the index that callers see for these nodes.
    EXPECT_EQ(ZozCharacter::GetCharacterGroupElementByIndex(ZozCharacter::eGroupRoll, 12), 93);
    EXPECT_EQ(ZozCharacter::GetCharacterGroupElementByIndex(ZozCharacter::eGroupRoll, 13), 92);
    EXPECT_EQ(ZozCharacter::GetCharacterGroupElementByIndex(ZozCharacter::eGroupRoll, 14), 95);
    EXPECT_EQ(ZozCharacter::GetCharacterGroupElementByIndex(ZozCharacter::eGroupRoll, 15), 94);
    // Indices 16 to 55 are five rounds of eight leaf rolls with ids rising in step from 201. The
    // last one is index 16 + 39 = 55 and id 201 + 39 = 240, which is also the highest id.
    EXPECT_STREQ(ZozCharacter::GetCharacterGroupNameByIndex(ZozCharacter::eGroupRoll, 55), "LeafRightForeArmRoll5");
    EXPECT_EQ(ZozCharacter::eCharacterLeafRightForeArmRoll5, 240);
}

// With true as the second argument, the group passed in is both input and output: it names the
// last group to search, and on success it is overwritten with the group where the name was found.
// It therefore has to be set again before each limited search.
TEST(ZozCharacterGroups, LimitedSearchStopsAtTheGroup)
{
    Group group = ZozCharacter::eGroupBase;
    int index = -1;
    // Neck is in group 1, beyond the limit of group 0, so it isn't found and index keeps its -1.
    EXPECT_FALSE(ZozCharacter::FindCharacterGroupIndexByName("Neck", true, group, index));
    EXPECT_EQ(index, -1);
    // The limit is inclusive: raising it to the group that holds Neck is enough to find it.
    group = ZozCharacter::eGroupAuxiliary;
    ASSERT_TRUE(ZozCharacter::FindCharacterGroupIndexByName("Neck", true, group, index));
    EXPECT_EQ(group, ZozCharacter::eGroupAuxiliary);
    EXPECT_EQ(index, 4);
    // A name of an earlier group is found in its own group.
    group = ZozCharacter::eGroupFloorContact;
    ASSERT_TRUE(ZozCharacter::FindCharacterGroupIndexByName("Hips", true, group, index));
    EXPECT_EQ(group, ZozCharacter::eGroupBase);
    EXPECT_EQ(index, 0);
    // A limit below the first group leaves nothing to search, so even Hips in group 0 isn't found.
    group = static_cast<Group>(-1);
    EXPECT_FALSE(ZozCharacter::FindCharacterGroupIndexByName("Hips", true, group, index));
    // A limit beyond the last group isn't an error. All groups are searched, and the name from
    // group 12 is found with the 40 replaced by its real group.
    group = static_cast<Group>(40);
    EXPECT_TRUE(ZozCharacter::FindCharacterGroupIndexByName("RightHandFloorContact", true, group, index));
    EXPECT_EQ(group, ZozCharacter::eGroupFloorContact);
    // A null name is reported as not found, even when the search has no limit.
    EXPECT_FALSE(ZozCharacter::FindCharacterGroupIndexByName(nullptr, false, group, index));
}

// Fixes what callers get for bad input: lookups that return a value give a fixed failure value,
// and those that fill an argument return false and leave it untouched.
TEST(ZozCharacterGroups, OutOfRangeLookupsFailQuietly)
{
    struct Case
    {
        int group;
        int index;
    };
    // Each pair breaks one bound, mostly by a single step: group 13 follows the last group 12, and
    // index 15 follows the last index 14 of group 0. Pairs 4/1 and 12/4 show that the index limit
    // is the group's own count, as index 1 would be valid in group 0. The largest int checks a
    // group far outside the range.
    const Case kBad[] = {{-1, 0}, {13, 0}, {0, 15}, {0, -1}, {4, 1}, {12, 4}, {0x7FFFFFFF, 0}};
    for (const Case& c : kBad) {
        const Group group = static_cast<Group>(c.group);
        // The failure value is -1 because 0 is a real id, that of Hips. For the version below, 0
        // can mean failure since no listed element has it.
        EXPECT_EQ(ZozCharacter::GetCharacterGroupElementByIndex(group, c.index), -1) << c.group << "/" << c.index;
        EXPECT_EQ(ZozCharacter::GetCharacterGroupNameByIndex(group, c.index), nullptr);
        EXPECT_EQ(ZozCharacter::GetCharacterGroupVersionByIndex(group, c.index), 0);
    }
    EXPECT_EQ(ZozCharacter::GetCharacterGroupCount(static_cast<Group>(13)), 0);
    EXPECT_EQ(ZozCharacter::GetCharacterGroupCount(static_cast<Group>(-1)), 0);

    // 241 is one past the highest id. The smallest int is written as a subtraction because
    // 2147483648 doesn't fit in an int, so negating it wouldn't give an int constant.
    const int kBadIds[] = {-1, 241, 1000, -2147483647 - 1};
    for (int bad : kBadIds) {
        const Id id = static_cast<Id>(bad);
        // A non-null start value shows that a failed lookup doesn't clear the caller's pointer
        // either.
        const char* name = "kept";
        EXPECT_FALSE(ZozCharacter::GetCharacterNodeNameFromNodeId(id, name));
        EXPECT_STREQ(name, "kept");
        int version = 3;
        EXPECT_FALSE(ZozCharacter::GetCharacterGroupVersionByElement(id, version));
        EXPECT_EQ(version, 3);
        Group group = ZozCharacter::eGroupProps;
        int index = 2;
        EXPECT_FALSE(ZozCharacter::GetCharacterGroupIndexByElement(id, group, index));
        EXPECT_EQ(group, ZozCharacter::eGroupProps);
    }
    // Head is none of the names tried, and one check after the three calls is enough to show that
    // none of them wrote to id. The first call also shows that names are case-sensitive, as "Hips"
    // would be found.
    Id id = ZozCharacter::eCharacterHead;
    EXPECT_FALSE(ZozCharacter::GetCharacterNodeIdFromNodeName("hips", id));
    EXPECT_FALSE(ZozCharacter::GetCharacterNodeIdFromNodeName(nullptr, id));
    EXPECT_FALSE(ZozCharacter::GetCharacterNodeIdFromNodeName("", id));
    EXPECT_EQ(id, ZozCharacter::eCharacterHead);
}
