/*
 * Tests the scene check as a whole: which mode bits switch on which checks, how a finding affects
 * the return value, the status and the detail list, and what a repairing run empties or destroys.
 * Most tests build a small flawed scene through the fixture, call Validate with the bits of
 * interest and compare Details() in exact order. Findings pile up over successive runs while the
 * status keeps the latest one, so tests call ClearFindings or Restart between cases, or expect the
 * texts of both runs. Tables drive the cases for layer elements, object names, item counts and
 * animation curves.
 */
#include "tests/utilities/scene_check_fixture.h"

#include <functional>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozselectionnode.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

typedef std::vector<std::string> Texts;

// What a repairing run appends to an element's own finding after clearing its arrays. The leading
// blank belongs to the text.
const char* const kEmptied = " LayerElement has been emptied because of unexpected bad data.";

// ---- Modes and scenes that check nothing ----------------------------------------------------------------------

TEST_F(SceneCheckTest, ModesOutsideTheMasksCheckNothing)
{
    // A mesh that every geometry check would report.
    AddMesh("node", "mesh", 2, {{0, 1, 5}});
    // None of these values selects a check, so corner 5 on a mesh of 2 points goes unseen and the
    // status stays at success.
    for (int mode : {0, 0x80000, 0x100000, 0x7ff00000}) {
        EXPECT_TRUE(Validate(mode, false)) << std::hex << mode;
        EXPECT_TRUE(Details().empty()) << std::hex << mode;
    }
    EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSuccess);

    // A missing scene passes under any of these modes, even with a repair asked for, and leaves
    // the status alone. A missing geometry is treated the other way: the overload for a single
    // geometry returns false for null.
    ZozSceneCheckUtility nullScene(nullptr, &mStatus, &mDetails);
    for (int mode : {0x1, 0xfffff, 0xf0000})
        EXPECT_TRUE(nullScene.Validate(Check::ECheckMode(mode), true)) << std::hex << mode;
    EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSuccess);
}

// ---- Cycles ---------------------------------------------------------------------------------------------------

TEST_F(SceneCheckTest, CycleReachesTheStatusOnly)
{
    // A plain chain a > b > c, checked once before the loop is closed, so that the later failure
    // can come from the added link alone.
    ZozNode* a = AddNode("a");
    ZozNode* b = AddNode("b", a);
    ZozNode* c = AddNode("c", b);
    EXPECT_TRUE(Validate(Check::eCheckNodeCycles, false));
    // a is its own grandchild; AddChild refuses that, a file's connections do not.
    ASSERT_TRUE(c->mRootProperty.ConnectSrcObject(a));
    EXPECT_FALSE(Validate(Check::eCheckNodeCycles, false));
    EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSceneCheckFail);
    EXPECT_STREQ(mStatus.GetErrorString(), "Cycle(s) detected in the scene graph");
    EXPECT_TRUE(Details().empty());
    // The data checks run even after a cycle was found, and the result stays false.
    EXPECT_FALSE(Validate(Check::eCheckNodeCycles | Check::eCheckSkins, false));
    // Opens the loop again, so that no cyclic graph is left behind for the tear-down.
    c->mRootProperty.DisconnectSrcObject(a);
}

// The walk meets the shared node twice, once through a and once through b, but no path leads back
// to a node already on it. A check that took any second visit for a cycle would fail here.
TEST_F(SceneCheckTest, NodeSharedByTwoParentsIsNoCycle)
{
    ZozNode* a = AddNode("a");
    ZozNode* b = AddNode("b");
    ZozNode* shared = AddNode("shared", a);
    ASSERT_TRUE(b->mRootProperty.ConnectSrcObject(shared));
    // Gives the second visit something to descend into, so the whole branch is met twice and not
    // just its top.
    AddNode("below", shared);
    EXPECT_TRUE(Validate(Check::eCheckNodeCycles, false));
    EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSuccess);
}

TEST_F(SceneCheckTest, NodeOutsideTheSceneIsWalkedToo)
{
    ZozNode* inside = AddNode("inside");
    // Reachable from the root, yet no member of the scene.
    ZozNode* outside = ZozNode::Create(mManager, "outside");
    // The first link makes a plain chain out of the scene and must pass. The link back from
    // outside to inside, added below, closes the loop through a node that a search limited to
    // scene members would miss.
    ASSERT_TRUE(inside->mRootProperty.ConnectSrcObject(outside));
    EXPECT_TRUE(Validate(Check::eCheckNodeCycles, false));
    ASSERT_TRUE(outside->mRootProperty.ConnectSrcObject(inside));
    EXPECT_FALSE(Validate(Check::eCheckNodeCycles, false));
    outside->mRootProperty.DisconnectSrcObject(inside);
}

TEST_F(SceneCheckTest, DeepChainNeedsNoDeepStack)
{
    // Linked from the child's side, as a reader links what it reads, and kept out of the scene's members: a
    // chain of scene members would spend its time in membership bookkeeping, not in the walk.
    constexpr int kDepth = 100000;
    ZozNode* first = nullptr;
    ZozNode* last = mScene->GetRootNode();
    // Each new node is connected as a child of the previous one, starting at the root, and first
    // keeps the top of the chain for the link that closes the loop.
    for (int i = 0; i < kDepth; ++i) {
        ZozNode* node = ZozNode::Create(mManager, "n");
        ASSERT_TRUE(node->mRootProperty.ConnectDstObject(last));
        first = first ? first : node;
        last = node;
    }
    // A walk that recursed once per node would need 100000 nested calls here.
    EXPECT_TRUE(Validate(Check::eCheckNodeCycles, false));
    // Makes the top node a child of the bottom one, so the cycle is as long as the chain itself.
    ASSERT_TRUE(first->mRootProperty.ConnectDstObject(last));
    EXPECT_FALSE(Validate(Check::eCheckNodeCycles, false));
    first->mRootProperty.DisconnectDstObject(last);
}

// ---- Layer elements -------------------------------------------------------------------------------------------

enum ElementKind { eNormals, eUVs, eSmoothing, eMaterials, ePolygonGroups };

// One layer element to build and what the check says about it. The same table serves a run without
// repair and a run with it.
struct ElementCase
{
    const char* mName;
    ElementKind mKind;
    // Plain integers, so that values outside the enums, such as mapping 9 or reference 7, can be
    // written down. In the table mapping 0 is none, 1 by control point, 2 by polygon vertex and 3
    // by polygon; reference 0 is direct and 2 is index to direct.
    int mMapping;
    int mReference;
    int mDirectCount;
    // Indices are held against the number of direct values: with 4 values, index 4 is the first
    // bad one. With no direct values the upper bound falls away, so 1000 passes. Polygon groups
    // are bounded by the polygon count instead, so 2 is bad on a mesh of 2 polygons.
    std::vector<int> mIndices;
    // After "Mesh(mesh) "; the last one is the element's own finding when it counts.
    Texts mTexts;
    // Whether the finding makes the check fail and lets a repair empty the element. An unknown
    // reference mode reaches the details and the status but does not count.
    bool mCounts;
};

// On a mesh of 8 control points, 2 polygons and 8 polygon vertices.
const ElementCase kElementCases[] = {
    {"short direct normals",
     eNormals,
     1,
     0,
     3,
     {},
     {"[LayerElementNormal(0)]: Reference mode is eDirect but normals number of elements in the DirectArray (3) is "
      "less than expected (8)."},
     true},
    {"empty direct array accepted", eNormals, 1, 0, 0, {}, {}, false},
    {"full direct array", eNormals, 1, 0, 8, {}, {}, false},
    {"-1 allowed by polygon vertex", eUVs, 2, 2, 4, {0, 1, 2, 3, -1, 0, 1, 2}, {}, false},
    {"index past the direct values",
     eUVs,
     2,
     2,
     4,
     {0, 1, 2, 3, 4, 0, 1, 2},
     {"[LayerElementUV(0)]: Bad value in index array"},
     true},
    {"-1 refused by control point",
     eNormals,
     1,
     2,
     8,
     {0, -1},
     {"[LayerElementNormal(0)]: Bad value in index array"},
     true},
    {"no mapping is not checked", eNormals, 0, 7, 1, {-9}, {}, false},
    {"smoothing must be direct",
     eSmoothing,
     3,
     2,
     2,
     {0, 1},
     {"[LayerElementSmoothing(0)]: Reference mode is not eDirect."},
     true},
    {"materials must be index to direct",
     eMaterials,
     3,
     0,
     0,
     {},
     {"[LayerElementMaterial(0)]: Reference mode is not eIndexToDirect."},
     true},
    {"unknown reference mode is reported only",
     eNormals,
     1,
     7,
     0,
     {99},
     {"[LayerElementNormal(0)]: Invalid reference mode(7)"},
     false},
    {"unknown mapping mode is reported and checking goes on",
     eNormals,
     9,
     2,
     1,
     {5},
     {"[LayerElementNormal(0)]: Invalid mapping mode(9)", "[LayerElementNormal(0)]: Bad value in index array"},
     true},
    {"polygon groups bound by the polygon count",
     ePolygonGroups,
     3,
     1,
     0,
     {0, 2},
     {"[LayerElementPolygonGroup(0)]: Bad value in index array"},
     true},
    {"nothing to point at leaves the lower bound", eNormals, 1, 2, 0, {1000}, {}, false},
};

// Supplies a mesh on which an element needs 8 items by control point, 8 by polygon vertex and 2 by
// polygon.
class SceneCheckElementTest : public SceneCheckTest
{
protected:
    void SetUp() override
    {
        SceneCheckTest::SetUp();
        // mMesh is assigned nowhere else, so a case that follows Restart relies on this running
        // again. The expected texts name element 0, which takes a mesh without elements from the
        // case before.
        mMesh = AddMesh("node", "mesh", 8, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    }

    // Default values are enough for the direct array, since the check is about counts and indices
    // and not about what the values hold.
    template <typename T> void Fill(ZozLayerElementTemplate<T>* element, const ElementCase& c)
    {
        element->SetMappingMode(ZozLayerElement::EMappingMode(c.mMapping));
        element->SetReferenceMode(ZozLayerElement::EReferenceMode(c.mReference));
        for (int i = 0; i < c.mDirectCount; ++i)
            element->GetDirectArray().Add(T());
        for (int index : c.mIndices)
            element->GetIndexArray().Add(index);
        // Hides the element's value type from the tests. The lambda keeps a bare pointer to the
        // element, so it may be called only while that mesh exists, which means before the next
        // Restart.
        mCounts = [element] {
            return std::make_pair(element->GetDirectArray().GetCount(), element->GetIndexArray().GetCount());
        };
    }

    void Make(const ElementCase& c)
    {
        // The Create calls return elements of different value types, so the choice has to be made
        // here, where each call picks its own instance of Fill.
        switch (c.mKind) {
        case eNormals:
            return Fill(mMesh->CreateElementNormal(), c);
        case eUVs:
            return Fill(mMesh->CreateElementUV("uv"), c);
        case eSmoothing:
            return Fill(mMesh->CreateElementSmoothing(), c);
        case eMaterials:
            return Fill(mMesh->CreateElementMaterial(), c);
        case ePolygonGroups:
            return Fill(mMesh->CreateElementPolygonGroup(), c);
        }
    }

    ZozMesh* mMesh = nullptr;
    // Empty until Fill has run; calling it before Make would throw std::bad_function_call.
    std::function<std::pair<int, int>()> mCounts;
};

TEST_F(SceneCheckElementTest, FindingsWithResetOff)
{
    for (const ElementCase& c : kElementCases) {
        Restart();
        Make(c);
        Texts expected;
        for (const std::string& text : c.mTexts)
            expected.push_back("Mesh(mesh) " + text);
        // Taken before the check, to show that a run without repair leaves both arrays as they
        // were, even when it finds something.
        std::pair<int, int> before = mCounts();
        EXPECT_EQ(Validate(Check::eCheckLayerElements, false), !c.mCounts) << c.mName;
        EXPECT_EQ(Details(), expected) << c.mName;
        EXPECT_EQ(mCounts(), before) << c.mName;
        // Cases without findings have no last text to compare, and back() on an empty list is
        // undefined. For the others the status holds the last text, including the finding that
        // does not count.
        if (!expected.empty()) {
            EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSceneCheckFail) << c.mName;
            EXPECT_EQ(mStatus.GetErrorString(), expected.back()) << c.mName;
        }
    }
}

TEST_F(SceneCheckElementTest, ResetEmptiesWhatCounts)
{
    for (const ElementCase& c : kElementCases) {
        Restart();
        Make(c);
        Texts expected;
        for (const std::string& text : c.mTexts)
            expected.push_back("Mesh(mesh) " + text);
        // Only the last text belongs to the element's own finding. With mapping 9 the mapping text
        // stays as it is, and the bad index text after it gets the suffix.
        if (c.mCounts)
            expected.back() += kEmptied;
        std::pair<int, int> before = mCounts();
        // A repaired element no longer counts.
        EXPECT_TRUE(Validate(Check::eCheckLayerElements, true)) << c.mName;
        EXPECT_EQ(Details(), expected) << c.mName;
        // A repair clears the direct and the index array together, even if just one of them was at
        // fault. The element itself stays on the mesh, and elements whose finding does not count
        // keep their contents.
        EXPECT_EQ(mCounts(), c.mCounts ? std::make_pair(0, 0) : before) << c.mName;
    }
}

// Reaches the direct array that an element read from a file may lack.
struct DirectArrayOf : ZozLayerElementTemplate<ZozVector4>
{
    // Naming the protected member through the derived struct grants access to it, while the
    // resulting pointer to member still belongs to the base class. It can therefore be applied to
    // an ordinary element that is no DirectArrayOf.
    static auto Member() { return &DirectArrayOf::mDirectArray; }
};

TEST_F(SceneCheckElementTest, MissingDirectArrayHoldsNoValues)
{
    ZozLayerElementNormal* normals = mMesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->GetIndexArray().Add(-3);
    // The reset() that follows leaves the element with no direct array at all, which is a
    // different state from an empty one. The index -3 stays in place for the second half of the
    // test.
    auto member = DirectArrayOf::Member();
    (normals->*member).reset();

    // In direct mode a missing array is accepted like an empty one, and the negative index is not
    // looked at because the mode does not use it.
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    EXPECT_TRUE(Validate(Check::eCheckLayerElements, true));
    EXPECT_TRUE(Details().empty());

    // Nothing to point into: only the lower bound applies, and the reset empties what there is.
    normals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    EXPECT_TRUE(Validate(Check::eCheckLayerElements, true));
    // The first text comes from the run without repair, the second from the repairing run, as
    // nothing clears the list in between.
    EXPECT_EQ(Details(),
              (Texts{"Mesh(mesh) [LayerElementNormal(0)]: Bad value in index array",
                     std::string("Mesh(mesh) [LayerElementNormal(0)]: Bad value in index array") + kEmptied}));
    EXPECT_EQ(normals->GetIndexArray().GetCount(), 0);
}

TEST_F(SceneCheckElementTest, EveryElementIsCheckedInKindOrder)
{
    // Layer 0 and layer 1 each get a bad normal; a bad hole element comes after them whatever its layer.
    ZozLayerElementHole* holes = mMesh->CreateElementHole();
    // The hole element is created first and reported last, so the order of the findings does not
    // follow the order of creation.
    holes->SetMappingMode(ZozLayerElement::eByPolygon);
    holes->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    for (int layer = 0; layer < 2; ++layer) {
        ZozLayerElementNormal* normals = mMesh->CreateElementNormal();
        // The reference mode is left at its default, which the expected texts show to be direct.
        // One value against 8 control points makes the element short.
        normals->SetMappingMode(ZozLayerElement::eByControlPoint);
        normals->GetDirectArray().Add(ZozVector4());
    }
    ASSERT_EQ(mMesh->GetElementNormalCount(), 2);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    const std::string shortNormals =
        "]: Reference mode is eDirect but normals number of elements in the DirectArray (1) is less than expected (8).";
    EXPECT_EQ(Details(), (Texts{"Mesh(mesh) [LayerElementNormal(0)" + shortNormals,
                                "Mesh(mesh) [LayerElementNormal(1)" + shortNormals,
                                "Mesh(mesh) [LayerElementHole(0)]: Reference mode is not eDirect."}));
}

TEST_F(SceneCheckTest, ObjectNameOfAGeometry)
{
    struct Case
    {
        const char* mGeometryName;
        int mNodes;
        const char* mPrefix;
    };
    // A geometry without a name borrows that of its first node and, from two nodes on, adds the
    // number of nodes. A name of its own wins, however many nodes share the geometry.
    const Case cases[] = {
        {"", 1, "Mesh(first) "},
        {"", 2, "Mesh(first (2) references) "},
        {"", 3, "Mesh(first (3) references) "},
        {"own", 2, "Mesh(own) "},
    };
    for (const Case& c : cases) {
        Restart();
        ZozMesh* mesh = AddMesh("first", c.mGeometryName, 2, {{0, 1, 5}});
        // Starts at 1 because AddMesh has already made the first node.
        for (int n = 1; n < c.mNodes; ++n)
            AddNode("other")->SetNodeAttribute(mesh);
        EXPECT_FALSE(Validate(Check::eCheckPolygonVertices, false));
        EXPECT_EQ(Details(), Texts{std::string(c.mPrefix) + "[PolygonVertices]: Bad value in index array"})
            << c.mPrefix;
    }
}

// Needs no scene, as ExpectedNbItems is called on the class. The test therefore has its own
// manager and destroys it at the end.
TEST(SceneCheckExpectedItems, ByMappingAndGeometry)
{
    ZozManager* manager = ZozManager::Create();
    ZozMesh* mesh = ZozMesh::Create(manager, "mesh");
    // With 5 control points, 3 polygon vertices and 1 polygon, the counts for mappings 1, 2 and 3
    // all differ, so a mix-up between them would show.
    mesh->InitControlPoints(5);
    mesh->BeginPolygon();
    for (int corner : {0, 1, 2})
        mesh->AddPolygon(corner);
    mesh->EndPolygon();
    ZozPatch* patch = ZozPatch::Create(manager, "patch");
    patch->InitControlPoints(7);
    struct Case
    {
        const ZozGeometryBase* mGeometry;
        int mMapping;
        int mExpected;
    };
    // Mapping 4 gives 0 on the mesh but 1 on the patch, and mapping 3 gives 1 on the patch, which
    // has no polygons to count. Values outside the enum, 6 and -1, and a null geometry give 0.
    const Case cases[] = {
        {mesh, 0, 1}, {mesh, 1, 5},  {mesh, 2, 3},  {mesh, 3, 1},  {mesh, 4, 0},  {mesh, 5, 1},
        {mesh, 6, 0}, {mesh, -1, 0}, {patch, 1, 7}, {patch, 3, 1}, {patch, 4, 1}, {nullptr, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZozSceneCheckUtility::ExpectedNbItems(c.mGeometry, ZozLayerElement::EMappingMode(c.mMapping)),
                  c.mExpected)
            << c.mMapping;
    manager->Destroy();
}

TEST_F(SceneCheckTest, ModeCheckTexts)
{
    // The small checks are called directly, with the caller's label put in front of each text as
    // it stands. The refused values 5, 3 and 6 sit just past the last accepted surface mode,
    // surface type and mapping mode.
    ZozSceneCheckUtility check(mScene, &mStatus, &mDetails);
    EXPECT_TRUE(check.CheckSurfaceMode(4, "L "));
    EXPECT_FALSE(check.CheckSurfaceMode(5, "L "));
    EXPECT_TRUE(check.CheckSurfaceType(2, "L ", "U"));
    EXPECT_FALSE(check.CheckSurfaceType(3, "L ", "U"));
    // A curve passes no kind name: two blanks.
    EXPECT_FALSE(check.CheckSurfaceType(-1, "L ", ""));
    EXPECT_FALSE(check.CheckMappingMode(ZozLayerElement::EMappingMode(6), "L "));
    EXPECT_EQ(Details(), (Texts{"L Invalid surface mode(5)", "L Invalid NURBS U type (3)", "L Invalid NURBS  type (-1)",
                                "L Invalid mapping mode(6)"}));
}

// ---- Meshes, skins and clusters -------------------------------------------------------------------------------

TEST_F(SceneCheckTest, PolygonVerticesOnlyUnderTheirBit)
{
    // With 4 control points the corner 4 is the first one out of range.
    ZozMesh* mesh = AddMesh("node", "mesh", 4, {{0, 1, 2, 4}});
    EXPECT_TRUE(Validate(Check::eCheckLayerElements | Check::eCheckSkins, false));
    EXPECT_FALSE(Validate(Check::eCheckPolygonVertices, false));
    EXPECT_EQ(Details(), Texts{"Mesh(mesh) [PolygonVertices]: Bad value in index array"});
    // One geometry alone, by its own name.
    ZozSceneCheckUtility check(nullptr, nullptr, nullptr);
    // The utility has no scene, status or detail list here, so the return value is all that tells
    // of the finding.
    EXPECT_FALSE(check.Validate(mesh, Check::eCheckPolygonVertices));
    // Cycles and animation layers are matters of a whole scene; for a lone geometry these bits
    // select nothing, and the bad corner passes.
    EXPECT_TRUE(check.Validate(mesh, Check::eCheckNodeCycles | Check::eCheckEmptyAnimLayers));
    EXPECT_FALSE(check.Validate(nullptr, Check::eCheckPolygonVertices));
}

TEST_F(SceneCheckTest, BadSkinGoesAloneOnReset)
{
    ZozMesh* mesh = AddMesh("node", "mesh", 4, {{0, 1, 2}});
    ZozSkin* bad = AddSkin(mesh, "bad");
    // A skin type outside the enum is the finding; the second skin is left as it was made.
    bad->SetSkinningType(ZozSkin::EType(7));
    AddSkin(mesh, "good");
    // The text ends with a colon and a blank, with nothing after them.
    const Texts expected{"Mesh(mesh) [Skin(0) Unknown Type (7)]: "};
    EXPECT_FALSE(Validate(Check::eCheckSkins, false));
    EXPECT_EQ(Details(), expected);
    // Without a repair both skins stay, the bad one included.
    EXPECT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 2);

    // Empties the list, so that the second run is compared on its own. Unlike a repaired layer
    // element, a destroyed skin does not turn the result back to true.
    ClearFindings();
    // The result stays false; only the skin with a finding of its own is destroyed.
    EXPECT_FALSE(Validate(Check::eCheckSkins, true));
    EXPECT_EQ(Details(), expected);
    // The assertion stops the test before GetDeformer is asked for a skin that might not be there.
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 1);
    EXPECT_STREQ(mesh->GetDeformer(0, ZozDeformer::eSkin)->GetName(), "good");
}

TEST_F(SceneCheckTest, ValidSkinsOutliveOtherFindings)
{
    ZozMesh* mesh = AddMesh("node", "mesh", 4, {{0, 1, 2}});
    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    // One normal for 4 control points makes a finding that counts. It comes up in the same
    // repairing run that may destroy skins, so skins judged by their geometry's findings rather
    // than their own would be lost here.
    normals->GetDirectArray().Add(ZozVector4());
    AddSkin(mesh, "first");
    AddSkin(mesh, "second");
    // The layer finding is repaired, so the geometry passes, and no valid skin is lost to it.
    EXPECT_TRUE(Validate(Check::eCheckLayerElements | Check::eCheckSkins | Check::eCheckClusters, true));
    EXPECT_EQ(Details().size(), 1u);
    EXPECT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 2);
}

TEST_F(SceneCheckTest, ClusterFindings)
{
    ZozMesh* mesh = AddMesh("node", "mesh", 4, {{0, 1, 2}});
    ZozNode* bone = AddNode("bone");
    ZozNode* model = AddNode("model");
    ZozSkin* skin = AddSkin(mesh, "skin");
    // The numbers in the expected labels follow the order of these calls: normalize is cluster 0,
    // additive 1, indices 2, negative 3 and mode 4. Clusters 1 and 2 must give nothing.
    ZozCluster* normalize = AddCluster(skin, "normalize", bone);
    normalize->SetLinkMode(ZozCluster::eNormalize);
    // An associated model is a finding in link mode 0, whereas the additive cluster below carries
    // the same model and passes.
    normalize->SetAssociateModel(model);
    ZozCluster* additive = AddCluster(skin, "additive", bone);
    additive->SetAssociateModel(model);
    // Indices past the control points are left to the deformer; a negative one is not.
    ZozCluster* indices = AddCluster(skin, "indices", bone);
    indices->AddControlPointIndex(9, 1.0);
    ZozCluster* negative = AddCluster(skin, "negative", bone);
    // Sizes the arrays first, so that the indices can be written straight into them. The two
    // negative values, -1 and -2, still make one text.
    negative->SetControlPointIWCount(3);
    negative->GetControlPointIndices()[0] = 0;
    negative->GetControlPointIndices()[1] = -1;
    negative->GetControlPointIndices()[2] = -2;
    // This cluster has no link at all, and only its mode is reported: a missing link is not a
    // finding, an invalid one is.
    ZozCluster* mode = AddCluster(skin, "mode", nullptr);
    mode->SetLinkMode(ZozCluster::ELinkMode(5));

    // Without the cluster bit the clusters are not looked at.
    EXPECT_TRUE(Validate(Check::eCheckSkins, false));
    EXPECT_FALSE(Validate(Check::eCheckSkins | Check::eCheckClusters, false));
    EXPECT_EQ(Details(), (Texts{
                             "Mesh(mesh) [Skin(0) Cluster(0)]: AssociatedModel not expected for the current "
                             "LinkMode (0)",
                             "Mesh(mesh) [Skin(0) Cluster(3)]: Bad value in index array",
                             "Mesh(mesh) [Skin(0) Cluster(4)]: Invalid LinkMode (5)",
                         }));
    EXPECT_EQ(mStatus.GetErrorString(), Details().back());
}

// The clusters and their links are those of GetCluster and GetLink, judged by runtime class: an object of
// another class among a skin's sources takes no label index, a cluster taken for another class is no cluster,
// and the first node among a cluster's sources is its link.
TEST_F(SceneCheckTest, ClustersAndLinksGoByRuntimeClass)
{
    ZozMesh* mesh = AddMesh("node", "mesh", 4, {{0, 1, 2}});
    ZozNode* bone = AddNode("bone");
    ZozSkin* skin = AddSkin(mesh, "skin");
    // Registered now: a node by its runtime class that is no node object.
    const ZozClassId fakeNode =
        mManager->Internal_RegisterZozClass("ZozTestFakeNode", ZozNode::ClassId, ZozNull::Allocate);
    // ZozNull::Allocate makes the object, while its registered class descends from the node class.
    // A test by runtime class therefore takes it for a node although it cannot serve as one.
    ZozObject* fake = mManager->CreateNewObjectFromClassId(fakeNode, "fake", mScene);
    ZozCluster* faked = AddCluster(skin, "faked", nullptr);
    // The fake is the first node among this cluster's sources, so it is taken as the link and
    // found invalid. Together with link mode 6 that makes two findings for cluster 0.
    faked->mRootProperty.ConnectSrcObject(fake);
    faked->SetLinkMode(ZozCluster::ELinkMode(6));
    // Sits between two clusters among the skin's sources. If it took a number, the labels of the
    // later clusters would shift.
    skin->mRootProperty.ConnectSrcObject(ZozNull::Create(mScene, "between"));
    ZozCluster* hidden = AddCluster(skin, "hidden", nullptr);
    hidden->SetLinkMode(ZozCluster::ELinkMode(4));
    // With its runtime class changed, the object no longer counts as a cluster: its link mode 4
    // goes unreported and the next cluster gets number 1.
    hidden->SetRuntimeClassId(ZozNull::ClassId);
    ZozCluster* later = AddCluster(skin, "later", nullptr);
    // The sources are a null, the fake and the real bone, in that order. The null is passed over
    // as no node, and the fake then wins over the bone because it comes first.
    later->mRootProperty.ConnectSrcObject(ZozNull::Create(mScene, "first"));
    later->mRootProperty.ConnectSrcObject(fake);
    later->mRootProperty.ConnectSrcObject(bone);
    ZozCluster* sound = AddCluster(skin, "sound", nullptr);
    // Again a null comes first, but the first node after it is the real bone, so the link is valid
    // and only link mode 3 is reported.
    sound->mRootProperty.ConnectSrcObject(ZozNull::Create(mScene, "first"));
    sound->mRootProperty.ConnectSrcObject(bone);
    sound->SetLinkMode(ZozCluster::ELinkMode(3));

    EXPECT_FALSE(Validate(Check::eCheckSkins | Check::eCheckClusters, false));
    EXPECT_EQ(Details(), (Texts{
                             "Mesh(mesh) [Skin(0) Cluster(0)]: Invalid LinkMode (6)",
                             "Mesh(mesh) [Skin(0) Cluster(0)]: Invalid Link object",
                             "Mesh(mesh) [Skin(0) Cluster(1)]: Invalid Link object",
                             "Mesh(mesh) [Skin(0) Cluster(2)]: Invalid LinkMode (3)",
                         }));
    // The long way agrees.
    ASSERT_EQ(skin->GetClusterCount(), 3);
    EXPECT_EQ(skin->GetCluster(1), later);
    EXPECT_EQ(later->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozNode::ClassId), 0), fake);
    EXPECT_EQ(sound->GetLink(), bone);
}

// Each finding of a cluster carries its full label, in a later skin too; a sound cluster beside it adds nothing.
TEST_F(SceneCheckTest, ClusterLabelsOnEveryFinding)
{
    ZozMesh* mesh = AddMesh("node", "mesh", 4, {{0, 1, 2}});
    ZozNode* bone = AddNode("bone");
    ZozNode* model = AddNode("model");
    // A sound cluster in the first skin and another at the start of the second put the faulty one
    // at Skin(1) Cluster(1), so a label with a fixed or stale number would not match.
    AddCluster(AddSkin(mesh, "first"), "sound", bone);
    ZozSkin* second = AddSkin(mesh, "second");
    AddCluster(second, "sound", bone);
    ZozCluster* twice = AddCluster(second, "twice", bone);
    twice->SetLinkMode(ZozCluster::ELinkMode(7));
    twice->SetAssociateModel(model);
    // The entry is made with a valid index and then overwritten with -3 in the array itself.
    twice->AddControlPointIndex(0, 1.0);
    twice->GetControlPointIndices()[0] = -3;

    EXPECT_FALSE(Validate(Check::eCheckSkins | Check::eCheckClusters, false));
    EXPECT_EQ(Details(), (Texts{
                             "Mesh(mesh) [Skin(1) Cluster(1)]: Invalid LinkMode (7)",
                             "Mesh(mesh) [Skin(1) Cluster(1)]: AssociatedModel not expected for the current "
                             "LinkMode (7)",
                             "Mesh(mesh) [Skin(1) Cluster(1)]: Bad value in index array",
                         }));

    // Called on its own, the check puts the caller's label, empty or long, before each text.
    const std::string longLabel(300, 'L');
    // The label of 300 characters has to come through uncut, and the empty one must leave the text
    // without any prefix.
    for (const std::string& label : {std::string(), longLabel}) {
        ClearFindings();
        ZozSceneCheckUtility check(mScene, &mStatus, &mDetails);
        // True means that something is wrong here, the opposite sense to Validate. The last
        // argument matches the mesh's 4 control points.
        EXPECT_TRUE(check.ClusterHaveInvalidData(twice, ZozString(label.c_str()), 4));
        EXPECT_EQ(Details(), (Texts{label + "Invalid LinkMode (7)",
                                    label + "AssociatedModel not expected for the current LinkMode (7)",
                                    label + "Bad value in index array"}));
        // A sound cluster and a null one both return false and add no text, so the list still
        // holds the three findings from the call before.
        EXPECT_FALSE(check.ClusterHaveInvalidData(second->GetCluster(0), ZozString(label.c_str()), 4));
        EXPECT_FALSE(check.ClusterHaveInvalidData(nullptr, ZozString(label.c_str()), 4));
        EXPECT_EQ(Details().size(), 3u);
    }
}

// ---- Curved geometry ------------------------------------------------------------------------------------------

TEST_F(SceneCheckTest, CurvedGeometryGetsTheCommonChecks)
{
    // A NURBS whose own data is sound: only the common checks find anything.
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "nurbs");
    // Order 2 with 2 points takes 4 knots in each direction, filled below with 0,0,1,1, so the
    // NURBS passes its own data rule.
    nurbs->SetOrder(2, 2);
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::eOpen);
    const double knots[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        nurbs->GetUKnotVector()[i] = nurbs->GetVKnotVector()[i] = knots[i];
    AddNode("n")->SetNodeAttribute(nurbs);
    ZozLine* line = ZozLine::Create(mScene, "line");
    line->InitControlPoints(4);
    AddNode("l")->SetNodeAttribute(line);
    // The casts give both entries one type, without which the braced list would not compile.
    for (ZozGeometry* geometry : {static_cast<ZozGeometry*>(nurbs), static_cast<ZozGeometry*>(line)}) {
        ZozSkin* skin = AddSkin(geometry, "skin");
        skin->SetSkinningType(ZozSkin::EType(4));
    }
    // Passing under the layer bit shows that the data of both objects is sound and that the skins
    // are left alone without their own bit.
    EXPECT_TRUE(Validate(Check::eCheckLayerElements, false));
    EXPECT_FALSE(Validate(Check::eCheckSkins, false));
    // A NURBS adds its general line about the data once a common check has failed, even though its
    // own data is fine. A line adds nothing of the kind.
    EXPECT_EQ(Details(),
              (Texts{"Nurbs(nurbs) [Skin(0) Unknown Type (4)]: ", "Nurbs(nurbs)  contains unexpected data values",
                     "Line(line) [Skin(0) Unknown Type (4)]: "}));
}

// ---- Shapes and selection nodes -------------------------------------------------------------------------------

TEST_F(SceneCheckTest, ShapeIndicesWithoutBaseGeometry)
{
    // Created in the scene without a base geometry and without control points of its own, so the
    // indices 0, 1 and 2 have nothing to name.
    ZozShape* shape = ZozShape::Create(mScene, "shape");
    for (int index : {0, 1, 2})
        shape->AddControlPointIndex(index);
    EXPECT_TRUE(Validate(Check::eCheckSkins, false));
    EXPECT_FALSE(Validate(Check::eCheckShapes, false));
    EXPECT_EQ(Details(), Texts{"Shape(shape) [EndPointIndex]: Bad value in index array"});

    // Its layers are checked whatever the layer bits say, with no materials.
    ClearFindings();
    // Drops the indices from the first half, whose finding would otherwise show up again beside
    // the one from the layer.
    shape->Reset();
    ZozLayerElementNormal* normals = shape->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    // -1 marks an item the shape leaves as its base has it; 2 names no value of the two stored.
    normals->GetDirectArray().Add(ZozVector4(0.0, 0.0, 1.0, 0.0));
    normals->GetDirectArray().Add(ZozVector4(0.0, 1.0, 0.0, 0.0));
    normals->GetIndexArray().Add(-1);
    normals->GetIndexArray().Add(2);
    EXPECT_FALSE(Validate(Check::eCheckShapes, false));
    EXPECT_EQ(Details(), Texts{"Shape(shape) [LayerElementNormal(0)]: Bad value in index array"});
}

// A sparse shape's elements name items of a base geometry: their counts are taken as read and -1 is allowed
// whatever the mapping, so a repairing check keeps them whole.
TEST_F(SceneCheckTest, SparseShapeElementsAreKeptWhole)
{
    // The mesh is not connected to the shape. It serves the last part of the test, where the same
    // kind of element is judged on an ordinary geometry.
    ZozMesh* base = AddMesh("basenode", "base", 4, {{0, 1, 2}, {2, 1, 3}});
    ZozShape* shape = ZozShape::Create(mScene, "sparse");
    // The marker of a shape that changes no point.
    shape->SetControlPointIndicesCount(1);
    shape->GetControlPointIndices()[0] = -1;
    ZozLayerElementNormal* normals = shape->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    normals->GetDirectArray().Add(ZozVector4(0.0, 0.0, 1.0, 0.0));
    // Four entries, as many as the mesh has points, though the shape has none of its own yet.
    // Three of them are -1, which is accepted here despite the mapping by control point.
    for (int index : {-1, -1, -1, 0})
        normals->GetIndexArray().Add(index);
    // Direct values fewer than the shape's own points: not counted against the shape.
    shape->InitControlPoints(3);
    ZozLayerElementTangent* tangents = shape->CreateElementTangent();
    tangents->SetMappingMode(ZozLayerElement::eByControlPoint);
    tangents->SetReferenceMode(ZozLayerElement::eDirect);
    tangents->GetDirectArray().Add(ZozVector4(1.0, 0.0, 0.0, 0.0));
    // Run with repair on, because an element wrongly found short or badly indexed would be
    // emptied; the counts below would then drop to 0.
    EXPECT_TRUE(Validate(Check::eCheckShapes, true));
    EXPECT_EQ(Details(), Texts{});
    EXPECT_EQ(normals->GetIndexArray().GetCount(), 4);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(tangents->GetDirectArray().GetCount(), 1);

    // A geometry's by-point element still refuses -1.
    ZozLayerElementNormal* meshNormals = base->CreateElementNormal();
    meshNormals->SetMappingMode(ZozLayerElement::eByControlPoint);
    meshNormals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    meshNormals->GetDirectArray().Add(ZozVector4(0.0, 0.0, 1.0, 0.0));
    // The same mapping and a -1 like the shape's, now on a mesh: here the -1 is a finding.
    for (int index : {-1, 0, 0, 0})
        meshNormals->GetIndexArray().Add(index);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    EXPECT_EQ(Details(), Texts{"Mesh(base) [LayerElementNormal(0)]: Bad value in index array"});
}

TEST_F(SceneCheckTest, SelectionNodes)
{
    // 4 control points and 2 polygons set the bounds: vertex 3 and polygon 1 are the last valid
    // indices, vertex 4 and polygon 2 the first bad ones.
    ZozMesh* mesh = AddMesh("meshnode", "mesh", 4, {{0, 1, 2}, {2, 1, 3}});
    ZozNode* meshNode = mesh->GetNode(0);
    ZozNode* cameraNode = AddNode("cameranode");
    cameraNode->SetNodeAttribute(ZozCamera::Create(mScene, "camera"));

    ZozSelectionNode* onCamera = ZozSelectionNode::Create(mScene, "oncamera");
    onCamera->SetSelectionObject(cameraNode);
    // Index 99 goes unreported, since the selected node carries a camera and so has no points to
    // compare with.
    onCamera->mVertexIndexArray.Add(99);
    ZozSelectionNode* onNode = ZozSelectionNode::Create(mScene, "onnode");
    // Selecting the node leads the check to the mesh it carries, so the indices are held against
    // the same bounds as when the mesh is selected itself.
    onNode->SetSelectionObject(meshNode);
    onNode->mPolygonIndexArray.Add(1);
    onNode->mPolygonIndexArray.Add(2);
    onNode->mVertexIndexArray.Add(3);
    ZozSelectionNode* onMesh = ZozSelectionNode::Create(mScene, "onmesh");
    onMesh->SetSelectionObject(mesh);
    onMesh->mVertexIndexArray.Add(-1);
    onMesh->mVertexIndexArray.Add(4);
    // Edges are bounded by an edge list that this mesh has not built.
    onMesh->mEdgeIndexArray.Add(0);

    // The selection bit on its own reports nothing here; the wider mode 0xf0000 brings out the
    // findings. The bad indices -1 and 4 on the mesh again share one text.
    EXPECT_TRUE(Validate(Check::eCheckSelectionNodes, false));
    EXPECT_FALSE(Validate(0xf0000, false));
    EXPECT_EQ(Details(), (Texts{"SelectionNode(onnode) [PolygoIndex]: Bad value in index array",
                                "SelectionNode(onmesh) [VertexIndex]: Bad value in index array",
                                "SelectionNode(onmesh) [EdgesIndex]: Bad value in index array"}));
}

// ---- Animation and global settings ----------------------------------------------------------------------------

TEST_F(SceneCheckTest, EmptyLayersReachTheDetailsOnly)
{
    // Its one layer is empty as well, yet gives no finding: an empty layer is reported only on the
    // second stack, which has two. The stack still counts in the numbering, which makes the next
    // one AnimStack(1).
    ZozAnimStack* single = ZozAnimStack::Create(mScene, "single");
    ZozAnimLayer::Create(single, "alone");
    ZozAnimStack* take = ZozAnimStack::Create(mScene, "take");
    ZozAnimLayer::Create(take, "empty");
    ZozAnimLayer* filled = ZozAnimLayer::Create(take, "filled");
    // One member is enough for the layer to count as filled.
    filled->AddMember(ZozAnimCurveNode::Create(mScene, "curves"));

    EXPECT_FALSE(Validate(Check::eCheckEmptyAnimLayers, false));
    EXPECT_EQ(Details(), Texts{"Empty AnimLayer 0 on AnimStack(1) [take]"});
    // Unlike the findings of the other checks, this one leaves the status at success while the
    // check itself returns false.
    EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSuccess);
    // Without a detail list the finding still fails the check.
    ZozSceneCheckUtility quiet(mScene, &mStatus, nullptr);
    EXPECT_FALSE(quiet.Validate(Check::eCheckEmptyAnimLayers, false));
}

// One key as the table gives it. An interpolation or tangent mode of 0 stands for none being set;
// a linear key may leave the tangent at 0, a cubic one may not.
struct CurveKey
{
    int64_t mTime;
    int mInterpolation;
    int mTangent;
};

struct CurveCase
{
    const char* mName;
    // One inner list per curve; its position is the number in the expected text. An empty list
    // still makes a curve and takes a number, which is why the third curve is reported as 2.
    std::vector<std::vector<CurveKey>> mCurves;
    Texts mTexts;
};

constexpr int kCubic = ZozAnimCurveDef::eInterpolationCubic;
constexpr int kLinear = ZozAnimCurveDef::eInterpolationLinear;
constexpr int kAuto = ZozAnimCurveDef::eTangentAuto;

// Equal times are not reported as out of order: two keys at 7 give a duration of 7 - 7 = 0, which
// is a finding of its own. A curve with a single key or with none passes.
const CurveCase kCurveCases[] = {
    {"well formed", {{{0, kLinear, 0}, {10, kCubic, kAuto}}, {}, {{5, kCubic, kAuto}}}, {}},
    {"key before its predecessor",
     {{{0, kLinear, 0}, {10, kLinear, 0}}, {}, {{10, kLinear, 0}, {5, kLinear, 0}}},
     {"[Animation Curve (2)]: Time value of key is not incremental"}},
    {"no interpolation", {{{0, 0, 0}}}, {"[Animation Curve (0)]: Unknown Interpolation flag"}},
    {"cubic without tangent mode",
     {{{0, kLinear, 0}, {3, kCubic, 0}}},
     {"[Animation Curve (0)]: Unknown TangentMode flag"}},
    {"zero duration",
     {{{0, kLinear, 0}, {10, kLinear, 0}}, {{7, kLinear, 0}, {7, kLinear, 0}}},
     {"[Animation Curve (1)]: Duration is zero"}},
    // After a finding, zero durations go unreported.
    {"zero duration after a finding",
     {{{0, 0, 0}}, {{7, kLinear, 0}, {7, kLinear, 0}}},
     {"[Animation Curve (0)]: Unknown Interpolation flag"}},
    // A finding ends its curve: the bad time of key 2 goes unreported.
    {"first finding ends the curve",
     {{{0, 0, 0}, {5, kLinear, 0}, {1, kLinear, 0}}},
     {"[Animation Curve (0)]: Unknown Interpolation flag"}},
};

TEST_F(SceneCheckTest, CurveFindings)
{
    for (const CurveCase& c : kCurveCases) {
        Restart();
        for (const std::vector<CurveKey>& keys : c.mCurves) {
            ZozAnimCurve* curve = ZozAnimCurve::Create(mScene, "");
            // The buffer is sized first and the keys are then written by position, so that times
            // out of order, such as 10 followed by 5, stay as the table gives them.
            curve->ResizeKeyBuffer(int(keys.size()));
            for (int k = 0; k < int(keys.size()); ++k) {
                curve->KeySet(k, ZozTime(keys[size_t(k)].mTime), 0.0f);
                curve->KeySetInterpolation(k, ZozAnimCurveDef::EInterpolationType(keys[size_t(k)].mInterpolation));
                curve->KeySetTangentMode(k, ZozAnimCurveDef::ETangentMode(keys[size_t(k)].mTangent));
            }
            // Makes sure that the keys were stored before the check is judged; a curve left empty
            // would pass and blur the result.
            ASSERT_EQ(curve->KeyGetCount(), int(keys.size())) << c.mName;
        }
        // A case without texts is one that must pass, so the table needs no separate flag for the
        // result.
        EXPECT_EQ(Validate(Check::eCheckAnimCurveKeys, false), c.mTexts.empty()) << c.mName;
        EXPECT_EQ(Details(), c.mTexts) << c.mName;
    }
}

TEST_F(SceneCheckTest, GlobalSettingsFindings)
{
    ZozGlobalSettings* settings = mScene->GetGlobalSettings();
    // The settings of a new scene pass, which ties the later findings to the three values set
    // below.
    EXPECT_TRUE(Validate(Check::eCheckEmptyAnimLayers, false));
    settings->SetTimeMode(ZozTime::EMode(19));
    settings->SetTimeProtocol(ZozTime::EProtocol(3));
    settings->SetSnapOnFrameMode(ZozGlobalSettings::ESnapOnFrameMode(-1));
    // Either animation bit runs it.
    EXPECT_FALSE(Validate(Check::eCheckEmptyAnimLayers, false));
    EXPECT_FALSE(Validate(Check::eCheckAnimCurveKeys, false));
    const Texts once{"[GlobalSettings]: Invalid TimeMode value(19)", "[GlobalSettings]: Invalid TimeProtocol value(3)",
                     "[GlobalSettings]: Invalid SnapOnFrameMode value(-1)"};
    // Both runs add the same three texts, as nothing clears the list between them.
    Texts twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Details(), twice);
    // The status holds the last of them.
    EXPECT_EQ(mStatus.GetCode(), ZozStatus::eSceneCheckFail);
    EXPECT_EQ(mStatus.GetErrorString(), once.back());
}

// The mesh name is made of printf directives. Used as a format string, it would read arguments
// that were never passed, and %n would write through one of them, so the name has to reach the
// status unchanged.
TEST_F(SceneCheckTest, StatusTextIsTakenLiterally)
{
    AddMesh("node", "%s%n%d", 2, {{0, 1, 5}});
    EXPECT_FALSE(Validate(Check::eCheckPolygonVertices, false));
    EXPECT_STREQ(mStatus.GetErrorString(), "Mesh(%s%n%d) [PolygonVertices]: Bad value in index array");
}

} // namespace
} // namespace zudavi_test
