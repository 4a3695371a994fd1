/*
 * Exercises the utility that hangs a "Zoz_Root" helper under a scene's root to carry an axis and
 * unit conversion, and that later dissolves such helpers into their children. The fixture starts
 * from a Y-up scene in centimetres, because the results depend on the scene's own system as well
 * as on the requested one. Tests build nodes through the fixture, call the utility, then read back
 * the child order at the root, the global settings and the children's transforms. The last test
 * works out its expected values by putting a twin node through the explicit axis and unit
 * conversions.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/utilities/zozrootnodeutility.h"

#include <gtest/gtest.h>

#include <string>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;
typedef ZozRootNodeUtility Util;

// The tolerance is absolute, 1e-9 per component, since a turn by 90 degrees can leave rounding
// residue where a zero is expected.
void ExpectXYZ(const ZozDouble3& actual, const ZozDouble3& expected, const std::string& label)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << label << " component " << i;
}

// Compares x, y and z; the fourth component of either vector plays no part.
void ExpectXYZ(const ZozVector4& actual, const ZozVector4& expected, const std::string& label)
{
    ExpectXYZ(ZozDouble3(actual[0], actual[1], actual[2]), ZozDouble3(expected[0], expected[1], expected[2]), label);
}

class RootNodeUtilityTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Settings()->SetAxisSystem(AS::VomadiYUp);
        Settings()->SetSystemUnit(ZozSystemUnit::cm);
    }
    ZozGlobalSettings* Settings() { return mScene->GetGlobalSettings(); }
    // Without a parent the node goes under the scene root. Siblings stand in the order of the
    // calls, which the tests on child order rely on. A refused AddChild is reported, but the node
    // is returned all the same.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        EXPECT_TRUE((parent ? parent : mScene->GetRootNode())->AddChild(node));
        return node;
    }
    ZozNode* Root() { return mScene->GetRootNode(); }
};

TEST_F(RootNodeUtilityTest, HelperNamesHoldThePrefixAnywhere)
{
    EXPECT_FALSE(Util::IsZozRootNode(nullptr));
    // The prefix counts in the middle of a name too, and the match is case-sensitive: "Zoz_root"
    // is no helper.
    EXPECT_TRUE(Util::IsZozRootNode(Node("MyZoz_RootNode")));
    EXPECT_TRUE(Util::IsZozRootNode(Node("Zoz_Root")));
    EXPECT_FALSE(Util::IsZozRootNode(Node("Zoz_root")));
    EXPECT_STREQ(Util::sZozRootNodePrefix, "Zoz_Root");
}

TEST_F(RootNodeUtilityTest, NullSceneFails)
{
    EXPECT_FALSE(Util::RemoveAllZozRoots(nullptr));
    EXPECT_FALSE(
        Util::InsertZozRoot(nullptr, AS::VomadiZUp, ZozSystemUnit::m, ZozSystemUnit::DefaultConversionOptions));
    EXPECT_TRUE(Util::RemoveAllZozRoots(mScene)); // no helper: still true
}

TEST_F(RootNodeUtilityTest, TheScenesOwnSystemInsertsNothingButDissolvesOldHelpers)
{
    ZozNode* old = Node("Zoz_Root");
    ZozNode* a = Node("a", old);
    ZozNode* b = Node("b");
    EXPECT_TRUE(Util::InsertZozRoot(mScene, AS::VomadiYUp, ZozSystemUnit::cm, ZozSystemUnit::DefaultConversionOptions));
    // Two children mean that the old helper is gone and no new one was made. b was already at the
    // root when the helper gave up its child, so a is appended behind it.
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(Root()->GetChild(0), b);
    EXPECT_EQ(Root()->GetChild(1), a);
    EXPECT_TRUE(Settings()->GetAxisSystem() == AS::VomadiYUp);
}

TEST_F(RootNodeUtilityTest, InsertThenRemoveBakesTheConversionInReverseOrder)
{
    ZozNode* a = Node("a");
    a->LclTranslation.Set(ZozDouble3(1, 2, 3));
    ZozNode* b = Node("b");
    ZozNode* c = Node("c");

    ASSERT_TRUE(Util::InsertZozRoot(mScene, AS::VomadiZUp, ZozSystemUnit::m, ZozSystemUnit::DefaultConversionOptions));
    ASSERT_EQ(Root()->GetChildCount(), 1);
    ZozNode* helper = Root()->GetChild(0);
    EXPECT_STREQ(helper->GetName(), "Zoz_Root");
    ASSERT_EQ(helper->GetChildCount(), 3);
    EXPECT_EQ(helper->GetChild(0), a);
    EXPECT_EQ(helper->GetChild(2), c);
    EXPECT_TRUE(Settings()->GetAxisSystem() == AS::VomadiZUp);
    EXPECT_TRUE(Settings()->GetSystemUnit() == ZozSystemUnit::m);
    // The children keep their own transforms; the helper carries the whole conversion.
    ExpectXYZ(a->LclTranslation.Get(), ZozDouble3(1, 2, 3), "a under the helper");

    // Counted while the helper still exists, so that the later comparison can tell a destroyed
    // helper from one merely detached.
    const int objectsBefore = mScene->GetNodeCount();
    // For a, the turn takes (1, 2, 3) to (1, -3, 2), and the factor 0.01 then gives (0.01, -0.03,
    // 0.02).
    ASSERT_TRUE(Util::RemoveAllZozRoots(mScene));
    // The children leave the helper from the last to the first, so a, b, c come back as c, b, a.
    ASSERT_EQ(Root()->GetChildCount(), 3);
    EXPECT_EQ(Root()->GetChild(0), c);
    EXPECT_EQ(Root()->GetChild(1), b);
    EXPECT_EQ(Root()->GetChild(2), a);
    EXPECT_LT(mScene->GetNodeCount(), objectsBefore); // the helper is gone
    // The turn (Y-up to Z-up) and the scale (centimetres to metres) are baked into the child.
    ExpectXYZ(a->LclTranslation.Get(), ZozDouble3(0.01, -0.03, 0.02), "a back at the root");
}

// Each helper turn and scale is dissolved exactly as an explicit conversion of its children from the system
// the turn names.
TEST_F(RootNodeUtilityTest, RemovalMatchesExplicitConversionPerTurnAndScale)
{
    struct Row
    {
        double mRotation;
        double mScale;
        bool mZUp; // else Y-up (the scene's own system is Y-up, so 0 also gives Y-up)
        // The factor for the explicit unit conversion. It equals mScale except in the last row,
        // where a helper scale of 0 is treated as 1.
        double mUnitScale;
    };
    // Of these turns only -90 names Z-up; 90 and 45 both count as Y-up, which is the scene's own
    // system in those rows.
    const Row rows[] = {
        {-90, 1, true, 1}, {90, 1, false, 1}, {45, 1, false, 1}, {0, 2, false, 2}, {90, 0, false, 1},
    };
    for (const Row& row : rows) {
        const std::string label = "rotation " + std::to_string(row.mRotation) + " scale " + std::to_string(row.mScale);
        // The scene's own system is Z-up for a turn of 0, so that it is told apart from the Y-up fallback. A zero
        // scale is paired with a turn: the turn read from a degenerate transform is not meaningful.
        Settings()->SetAxisSystem(row.mRotation == 0 ? AS::VomadiZUp : AS::VomadiYUp);
        const AS sceneAxis = Settings()->GetAxisSystem();
        ZozNode* helper = Node("Zoz_Root");
        helper->LclRotation.Set(ZozDouble3(row.mRotation, 0, 0));
        helper->LclScaling.Set(ZozDouble3(row.mScale, row.mScale, row.mScale));
        ZozNode* child = Node("child", helper);
        child->LclTranslation.Set(ZozDouble3(1, 2, 3));
        // This name lacks the helper prefix, so the removal leaves the node and its twin alone.
        ZozNode* reference = Node("reference");
        ZozNode* twin = Node("twin", reference);
        twin->LclTranslation.Set(ZozDouble3(1, 2, 3));

        const AS source = row.mRotation == 0 ? sceneAxis : (row.mZUp ? AS::VomadiZUp : AS::VomadiYUp);
        // The receiver is the target system and the argument the source. The axis conversion runs
        // first, then the unit conversion.
        sceneAxis.ConvertChildren(reference, source);
        ZozSystemUnit::cm.ConvertChildren(reference, ZozSystemUnit(row.mUnitScale, 1.0),
                                          ZozSystemUnit::DefaultConversionOptions);

        ASSERT_TRUE(Util::RemoveAllZozRoots(mScene)) << label;
        EXPECT_EQ(child->GetParent(), Root()) << label;
        ExpectXYZ(child->LclTranslation.Get(), twin->LclTranslation.Get(), label + " translation");
        // The turn can land in the pre-rotation as well as in the translation, so both are
        // compared.
        ExpectXYZ(child->GetPreRotation(ZozNode::eSourcePivotSet), twin->GetPreRotation(ZozNode::eSourcePivotSet),
                  label + " pre-rotation");
        // Empties the root for the next row; the helper itself went with the removal.
        Root()->RemoveChild(child);
        Root()->RemoveChild(reference);
    }
}

} // namespace
