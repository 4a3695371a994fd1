/*
 * Checks how a ZozScene builds, clears, copies and destroys the objects it holds, and how it
 * answers lookups by index, name and class. The tests run on the fixture's mScene and mManager,
 * and some make further scenes of their own. Many cases follow one pattern: fill a scene, record
 * pointers, IDs or counts, run Clear, Copy or Destroy, then compare what is left. A test that
 * destroys mScene itself sets the pointer to null afterwards. Allocation hooks count or fail
 * allocations where memory is the subject, and a recorder notes which evaluators were reset.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "tests/support/alloc_hooks.h"

#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace {

// The helpers return plain ZozObject pointers, so classes used here by name alone can be compared
// with what the scene returns.
class ZozSceneTest : public zudavi_test::SceneTest
{
protected:
    ZozObject* Stack(const char* name) { return Member("ZozAnimStack", name); }
    ZozObject* CurrentStack() { return ZozObjectOf(mScene->GetCurrentAnimationStack()); }
    // Counts just the sources that are nodes; other objects connected to the node do not add to
    // the result.
    int ChildCount(ZozNode* node) { return node->mRootProperty.GetSrcObjectCount<ZozNode>(); }
};

} // namespace

TEST_F(ZozSceneTest, NewSceneHoldsItsFixedObjects)
{
    ZozNode* root = mScene->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "RootNode");
    // The root node counts as a node of the scene, so an otherwise empty scene answers 1, not 0.
    EXPECT_EQ(mScene->GetNodeCount(), 1);
    EXPECT_EQ(mScene->GetNode(0), root);
    // Valid indices run from 0 to GetNodeCount() - 1; one past the end and a negative one both
    // give null.
    EXPECT_EQ(mScene->GetNode(1), nullptr);
    EXPECT_EQ(mScene->GetNode(-1), nullptr);
    EXPECT_EQ(mScene->FindNodeByName("RootNode"), root);
    // Name lookup is case-sensitive.
    EXPECT_EQ(mScene->FindNodeByName("rootnode"), nullptr);
    EXPECT_EQ(mScene->GetPoseCount(), 0);
    EXPECT_EQ(mScene->GetCurrentAnimationStack(), nullptr);
    ASSERT_NE(mScene->GetGlobalSettings(), nullptr);
    EXPECT_STREQ(mScene->GetGlobalSettings()->GetName(), "GlobalSettings");
    ZozObject* evaluator = ZozObjectOf(mScene->GetAnimationEvaluator());
    ASSERT_NE(evaluator, nullptr);
    EXPECT_STREQ(evaluator->GetName(), "ZudAviSceneEvaluator");
    EXPECT_EQ(evaluator->GetClassId(), mManager->FindClass("ZozAnimEvalClassic"));
    // Exactly these three members, in the order they were made; the settings objects are no members.
    ASSERT_EQ(mScene->GetMemberCount(), 3);
    EXPECT_EQ(mScene->GetMember(0), root);
    EXPECT_EQ(mScene->GetMember(1), mScene->GetGlobalSettings());
    EXPECT_EQ(mScene->GetMember(2), evaluator);
    EXPECT_EQ(mScene->GetLightSettings().GetFogEnd(), 1000.0);
    EXPECT_STREQ(mScene->GetCameraSettings().GetDefaultCamera(), "Producer Perspective");
    EXPECT_NE(mScene->GetDocumentInfo(), nullptr);
}

TEST_F(ZozSceneTest, ClearKeepsRootNodeAndEvaluatorThatMembersHoldAsSources)
{
    // A file can connect the root node or the evaluator as a source of a member, which a recursive destroy of
    // the members would take along.
    ZozNode* root = mScene->GetRootNode();
    ZozObject* evaluator = ZozObjectOf(mScene->GetAnimationEvaluator());
    ZozNode* member = ZozNode::Create(mScene, "member");
    member->mRootProperty.ConnectSrcObject(root);
    member->mRootProperty.ConnectSrcObject(evaluator);
    mScene->Clear();
    // Compared with the pointer taken before the clear: the root has to be kept, not rebuilt.
    EXPECT_EQ(mScene->GetRootNode(), root);
    EXPECT_EQ(ZozObjectOf(mScene->GetAnimationEvaluator()), evaluator);
    // Surviving is not enough: both objects must still be connected to the scene once the member
    // that held them is gone.
    EXPECT_TRUE(mScene->mRootProperty.IsConnectedSrcObject(root));
    EXPECT_TRUE(mScene->mRootProperty.IsConnectedSrcObject(evaluator));
    // A second clear has to cope with the state the first one left.
    mScene->Clear();
}

TEST_F(ZozSceneTest, ClearKeepsTheSceneThatAMemberHoldsAsASource)
{
    // A file can make the scene a source of one of its members (and of a member's member): the members' recursive
    // destruction must not take the scene along.
    ZozNode* member = ZozNode::Create(mScene, "member");
    ZozNode* child = ZozNode::Create(mScene, "child");
    ASSERT_TRUE(member->AddChild(child));
    member->mRootProperty.ConnectSrcObject(mScene);
    child->mRootProperty.ConnectSrcObject(mScene);
    // Taken while the scene is alive; if the members' destruction took the scene along, the count
    // after Clear would be one lower.
    const int documents = mManager->GetDocumentCount();
    mScene->Clear();
    EXPECT_EQ(mManager->GetDocumentCount(), documents);
    EXPECT_EQ(mScene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozNode>(), 1); // the root node alone
    // Still whole: it clears and is destroyed as any scene.
    mScene->Clear();
    ZozNode* again = ZozNode::Create(mScene, "again");
    again->mRootProperty.ConnectSrcObject(mScene);
    // The scene is again a source of its own member, so the recursive destroy can come back to it
    // through that link. The document count still has to fall by exactly one.
    mScene->Destroy(true);
    mScene = nullptr;
    EXPECT_EQ(mManager->GetDocumentCount(), documents - 1);
}

TEST_F(ZozSceneTest, CurrentStackFollowsTheActiveNameOnlyWithTwoStacks)
{
    struct Case
    {
        std::vector<const char*> stacks;
        const char* active;
        // Index into stacks, or -1 when no stack is to be current.
        int expected;
    };
    // With two stacks, B picks index 1, while an empty or unmatched name falls back to the first.
    // A single stack is current even when the name is "other", and without stacks a name gives
    // null.
    const Case kCases[] = {
        {{"A", "B"}, "B", 1}, {{"A", "B"}, "", 0}, {{"A", "B"}, "C", 0}, {{"A"}, "other", 0}, {{}, "A", -1},
    };
    for (const Case& c : kCases) {
        ZozScene* scene = ZozScene::Create(mManager, "scene");
        std::vector<ZozObject*> stacks;
        for (const char* name : c.stacks)
            stacks.push_back(New("ZozAnimStack", name, scene));
        // Set before the first query, because that query fixes the answer for the rest of the row.
        scene->ActiveAnimStackName.Set(ZozString(c.active));
        ZozObject* expected = c.expected < 0 ? nullptr : stacks[size_t(c.expected)];
        EXPECT_EQ(ZozObjectOf(scene->GetCurrentAnimationStack()), expected) << c.active;
        // The answer is cached.
        scene->ActiveAnimStackName.Set(ZozString("A"));
        // The first row is the one that proves the caching: its answer was index 1, while a fresh
        // lookup for A would give index 0. In the other rows both lookups agree.
        EXPECT_EQ(ZozObjectOf(scene->GetCurrentAnimationStack()), expected) << c.active;
        scene->Destroy(true);
    }
}

TEST_F(ZozSceneTest, SettingTheCurrentStackResetsTheEvaluatorOnce)
{
    zudavi_test::RecordingResets resets;
    ZozObject* a = Stack("A");
    Stack("B");
    mScene->ActiveAnimStackName.Set(ZozString("B"));
    // The active name says B, yet the explicit call wins and makes A current.
    mScene->SetCurrentAnimationStack(ZozObjectAs<ZozAnimStack>(a));
    EXPECT_EQ(CurrentStack(), a);
    // Setting the stack that is already current is no change, so the recorder still holds a single
    // reset.
    mScene->SetCurrentAnimationStack(ZozObjectAs<ZozAnimStack>(a));
    ASSERT_EQ(resets.sEvaluators.size(), 1u);
    EXPECT_EQ(resets.sEvaluators[0], ZozObjectOf(mScene->GetAnimationEvaluator()));

    // Without an evaluator a new stack resets nothing.
    mScene->SetAnimationEvaluator(nullptr);
    // This is a real change, from A to no stack, so the count stays at 1 because the evaluator is
    // absent, not because the value repeats.
    mScene->SetCurrentAnimationStack(nullptr);
    EXPECT_EQ(resets.sEvaluators.size(), 1u);
}

TEST_F(ZozSceneTest, MemberListsByClass)
{
    ZozNode* node = ZozNode::Create(mManager, "node");
    EXPECT_TRUE(mScene->AddNode(node));
    EXPECT_EQ(mScene->GetNodeCount(), 2);
    EXPECT_EQ(mScene->FindNodeByName("node"), node);
    // Removing disconnects the node without destroying it, which is why its name can still be read
    // below.
    EXPECT_TRUE(mScene->RemoveNode(node));
    EXPECT_EQ(mScene->GetNodeCount(), 1);
    EXPECT_STREQ(node->GetName(), "node");

    ZozPose* first = ZozPose::Create(mManager, "bind");
    ZozPose* second = ZozPose::Create(mManager, "rest");
    EXPECT_TRUE(mScene->AddPose(first));
    EXPECT_TRUE(mScene->AddPose(second));
    ZozArray<ZozPose*> poses;
    mScene->FillPoseArray(poses);
    ASSERT_EQ(poses.GetCount(), 2);
    EXPECT_EQ(poses[1], second);
    // Two poses give the valid indices 0 and 1, so 2 and -1 are refused with false and nothing is
    // removed.
    EXPECT_FALSE(mScene->RemovePose(2));
    EXPECT_FALSE(mScene->RemovePose(-1));
    EXPECT_TRUE(mScene->RemovePose(0));
    // The later pose moves down to index 0, so an index kept across a removal goes stale.
    EXPECT_EQ(mScene->GetPose(0), second);

    // The result is the index of the new pose. Names need not be unique: the second call with the
    // same name adds another pose at index 1.
    EXPECT_EQ(mScene->CreateCharacterPose("pose"), 0);
    EXPECT_EQ(mScene->CreateCharacterPose("pose"), 1);
    EXPECT_EQ(mScene->GetCharacterPoseCount(), 2);
    // Index 5 is out of range and is ignored; the count drops from 2 to 1 through the next call
    // alone.
    mScene->DestroyCharacterPose(5);
    mScene->DestroyCharacterPose(0);
    EXPECT_EQ(mScene->GetCharacterPoseCount(), 1);
    EXPECT_EQ(mScene->CreateCharacter("hero"), 0);
    EXPECT_STREQ(mScene->GetCharacter(0)->GetName(), "hero");
    mScene->DestroyCharacter(0);
    EXPECT_EQ(mScene->GetCharacterCount(), 0);
    EXPECT_EQ(mScene->CreateControlSetPlug("plug"), 0);
    EXPECT_EQ(mScene->GetControlSetPlugCount(), 1);
    mScene->DestroyControlSetPlug(0);
    // With its one plug destroyed, the scene has nothing at index 0 and gives null.
    EXPECT_EQ(mScene->GetControlSetPlug(0), nullptr);

    ZozGenericNode* generic = ZozGenericNode::Create(mScene, "generic");
    // The getter takes a name or an index, and an unknown name gives null.
    EXPECT_EQ(mScene->GetGenericNode("generic"), generic);
    EXPECT_EQ(mScene->GetGenericNode(0), generic);
    EXPECT_EQ(mScene->GetGenericNode("other"), nullptr);
    ZozVideo* video = ZozVideo::Create(mManager, "video");
    EXPECT_TRUE(mScene->AddVideo(video));
    EXPECT_EQ(mScene->GetVideo(0), video);

    // Classes of higher layers, by name: a mesh is a geometry, a Phong material a material.
    ZozObject* mesh = Member("ZozMesh", "mesh");
    ZozObject* phong = Member("ZozSurfacePhong", "phong");
    ZozObject* texture = Member("ZozFileTexture", "texture");
    EXPECT_EQ(mScene->GetGeometryCount(), 1);
    EXPECT_EQ(ZozObjectOf(mScene->GetGeometry(0)), mesh);
    EXPECT_EQ(ZozObjectOf(mScene->GetMaterial("phong")), phong);
    EXPECT_EQ(ZozObjectOf(mScene->GetTexture(0)), texture);
    EXPECT_EQ(ZozObjectOf(mScene->GetTexture("texture")), texture);
    ZozArray<ZozSurfaceMaterial*> materials;
    mScene->FillMaterialArray(materials);
    ASSERT_EQ(materials.GetCount(), 1);
    EXPECT_TRUE(mScene->RemoveMaterial(materials[0]));
    EXPECT_EQ(mScene->GetMaterialCount(), 0);
}

TEST_F(ZozSceneTest, AttributeTypesMapToClasses)
{
    // The position in the table is the attribute type number: 4 gives ZozMesh and 21 gives
    // ZozLine. ZozMarker stands at both 2 and 12, so the mapping cannot be reversed.
    const char* const kClasses[] = {
        "ZozNodeAttribute",  "ZozNull",         "ZozMarker",
        "ZozSkeleton",       "ZozMesh",         "ZozNurbs",
        "ZozPatch",          "ZozCamera",       "ZozCameraStereo",
        "ZozCameraSwitcher", "ZozLight",        "ZozOpticalReference",
        "ZozMarker",         "ZozNurbsCurve",   "ZozTrimNurbsSurface",
        "ZozBoundary",       "ZozNurbsSurface", "ZozShape",
        "ZozLODGroup",       "ZozSubDiv",       "ZozCachedEffect",
        "ZozLine",
    };
    for (int type = 0; type < 22; ++type)
        EXPECT_EQ(mScene->ConvertAttributeTypeToClassID(type), mManager->FindClass(kClasses[type])) << type;
    // Values on either side of the range 0 to 21 fall back to the base class, the same answer as
    // type 0.
    for (int type : {-1, 22, 1000})
        EXPECT_EQ(mScene->ConvertAttributeTypeToClassID(type), mManager->FindClass("ZozNodeAttribute")) << type;
}

TEST_F(ZozSceneTest, ClearKeepsRootAndEvaluatorAndMakesNewSettings)
{
    zudavi_test::RecordingResets resets;
    ZozAnimEvaluator* defaultEvaluator = mManager->GetDefaultAnimationEvaluator();
    ZozNode* root = mScene->GetRootNode();
    ZozObject* evaluator = ZozObjectOf(mScene->GetAnimationEvaluator());
    // The settings are compared by ID, since a new object may be given the address of the one just
    // freed.
    uint64_t oldSettings = mScene->GetGlobalSettings()->GetUniqueID();
    ZozNode* child = ZozNode::Create(root, "child");
    ZozNode::Create(child, "grandchild");
    // Made under a node of the scene, it joined the scene.
    EXPECT_TRUE(mScene->IsMember(child));
    ASSERT_TRUE(mScene->CreateAnimStack("Take"));
    ZozTakeInfo take;
    take.mName = "Take";
    EXPECT_TRUE(mScene->SetTakeInfo(take));
    // Fills the cached current stack before the clear; a cache left in place would point at a
    // destroyed stack afterwards.
    mScene->GetCurrentAnimationStack();
    mScene->ActiveAnimStackName.Set(ZozString("Take"));
    mScene->AddTakeTimeWarpSet("Take")->Add(1, 2);
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "thumb");
    thumbnail->SetSize(ZozThumbnail::e64x64);
    mScene->GetDocumentInfo()->SetSceneThumbnail(thumbnail);
    mScene->GetLightSettings().SetFogEnable(true);
    mScene->GetCameraSettings().SetDefaultCamera("Producer Top");
    // Drops the resets recorded during the preparation above, so the list holds those of Clear
    // alone.
    resets.sEvaluators.clear();

    mScene->Clear();
    EXPECT_EQ(mScene->GetRootNode(), root);
    EXPECT_EQ(ChildCount(root), 0);
    EXPECT_EQ(ZozObjectOf(mScene->GetAnimationEvaluator()), evaluator);
    ASSERT_NE(mScene->GetGlobalSettings(), nullptr);
    EXPECT_NE(mScene->GetGlobalSettings()->GetUniqueID(), oldSettings);
    // Unlike the global settings, the document info is not made again, so callers must expect null
    // after a clear.
    EXPECT_EQ(mScene->GetDocumentInfo(), nullptr);
    EXPECT_EQ(mScene->GetTakeInfo("Take"), nullptr);
    EXPECT_EQ(mScene->GetCurrentAnimationStack(), nullptr);
    EXPECT_STREQ(mScene->ActiveAnimStackName.Get(), "");
    EXPECT_FALSE(mScene->GetLightSettings().GetFogEnable());
    EXPECT_STREQ(mScene->GetCameraSettings().GetDefaultCamera(), "Producer Perspective");
    ASSERT_EQ(mScene->GetMemberCount(), 3);
    EXPECT_EQ(mScene->GetNodeCount(), 1);
    // The scene's evaluator, then the manager's default one.
    ASSERT_EQ(resets.sEvaluators.size(), 2u);
    EXPECT_EQ(resets.sEvaluators[0], evaluator);
    EXPECT_EQ(resets.sEvaluators[1], ZozObjectOf(defaultEvaluator));
    // Time warps are not part of Clear; they go with the scene.
    EXPECT_NE(mScene->GetTakeTimeWarpSet("Take"), nullptr);
}

TEST_F(ZozSceneTest, ClearWithoutEvaluatorMakesOne)
{
    ZozObjectOf(mScene->GetAnimationEvaluator())->Destroy();
    // The evaluator of a higher layer would clear the pointer itself; here the scene is told.
    mScene->SetAnimationEvaluator(nullptr);
    // With the evaluator pointer null there is nothing to keep, so Clear has to make a new one and
    // connect it as a member.
    mScene->Clear();
    ZozObject* evaluator = ZozObjectOf(mScene->GetAnimationEvaluator());
    ASSERT_NE(evaluator, nullptr);
    EXPECT_STREQ(evaluator->GetName(), "ZudAviSceneEvaluator");
    EXPECT_TRUE(mScene->IsMember(evaluator));
}

TEST_F(ZozSceneTest, ClearingAgainAndAgainHoldsNoMoreMemory)
{
    // Every clear reverts the producer cameras' values and sets their defaults again: the pages' records of
    // one clear serve the next (the first clears may still grow a list once).
    zudavi_test::ScopedCountingAllocator hooks;
    for (int i = 0; i < 10; ++i)
        mScene->Clear();
    const int live = hooks.Live();
    // Fifty rounds magnify a small loss: one block leaked in every clear would show as a
    // difference of 50.
    for (int i = 0; i < 50; ++i)
        mScene->Clear();
    EXPECT_EQ(hooks.Live(), live);
}

TEST_F(ZozSceneTest, CopySharesTimeWarpRecords)
{
    ZozMultiMap* warps = mScene->AddTakeTimeWarpSet("T");
    ASSERT_NE(warps, nullptr);
    warps->Add(1, 10);
    EXPECT_EQ(mScene->GetTakeTimeWarpSet("T"), warps);
    EXPECT_EQ(mScene->GetTakeTimeWarpSet("U"), nullptr);
    mScene->GetLightSettings().SetShadowIntensity(42);
    mScene->GetCameraSettings().SetDefaultViewingMode(ZozGlobalCameraSettings::EViewingMode(2));
    ASSERT_TRUE(mScene->CreateAnimStack("T"));
    ZozTakeInfo take;
    take.mName = "T";
    EXPECT_TRUE(mScene->SetTakeInfo(take));

    ZozScene* copy = ZozScene::Create(mManager, "copy");
    // The copy's own records are released first.
    copy->AddTakeTimeWarpSet("Own")->Add(3, 4);
    copy->Copy(*mScene);
    // The pointer is the same, not just an equal map, so a later Add through one scene is seen by
    // the other.
    EXPECT_EQ(copy->GetTakeTimeWarpSet("T"), warps);
    EXPECT_EQ(copy->GetTakeTimeWarpSet("Own"), nullptr);
    EXPECT_EQ(copy->GetLightSettings().GetShadowIntensity(), 42.0);
    EXPECT_EQ(copy->GetCameraSettings().GetDefaultViewingMode(), 2);
    // The take info came over although no stack was created in the copy.
    EXPECT_NE(copy->GetTakeInfo("T"), nullptr);
    // Members are not copied: the copy keeps its own fixed objects.
    EXPECT_EQ(copy->GetMemberCount(), 3);
    EXPECT_NE(copy->GetRootNode(), mScene->GetRootNode());

    // Each scene holds one reference; the record goes with the last of them (the leak checker and the address
    // sanitizer watch both ends).
    mScene->Destroy(true);
    mScene = nullptr;
    // The count of 1 is the pair (1, 10) added through the first scene, which is gone by now; the
    // copy's reference keeps the record alive.
    EXPECT_EQ(copy->GetTakeTimeWarpSet("T")->GetCount(), 1);
    copy->Destroy(true);
}

TEST_F(ZozSceneTest, ATakeNameMayHoldSeveralTimeWarpRecords)
{
    ZozMultiMap* first = mScene->AddTakeTimeWarpSet("T");
    // A second call with the same name adds another record instead of returning the first.
    ZozMultiMap* second = mScene->AddTakeTimeWarpSet("T");
    EXPECT_NE(first, second);
    ZozMultiMap* found = mScene->GetTakeTimeWarpSet("T");
    // Which of the two records comes back is left open, so callers must not count on the first or
    // the latest.
    EXPECT_TRUE(found == first || found == second);
    EXPECT_EQ(mScene->AddTakeTimeWarpSet(nullptr), nullptr);
}

TEST_F(ZozSceneTest, TemplateSceneGivesItsSettingsAndThumbnail)
{
    mScene->GetLightSettings().SetAmbientColor(ZozColor(0.1, 0.2, 0.3, 1.0));
    mScene->GetCameraSettings().SetDefaultCamera("Producer Left");
    mScene->GetDocumentInfo()->mTitle = "From template";
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "thumb");
    mScene->GetDocumentInfo()->SetSceneThumbnail(thumbnail);

    ZozScene* scene =
        static_cast<ZozScene*>(mManager->CreateNewObjectFromClassId(ZozScene::ClassId, "made", nullptr, mScene));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLightSettings().GetAmbientColor(), ZozColor(0.1, 0.2, 0.3, 1.0));
    EXPECT_STREQ(scene->GetCameraSettings().GetDefaultCamera(), "Producer Left");
    EXPECT_STREQ(scene->GetDocumentInfo()->mTitle, "From template");
    // The thumbnail is shared, not duplicated: both infos point at the same object.
    EXPECT_EQ(scene->GetDocumentInfo()->GetSceneThumbnail(), thumbnail);
}

TEST_F(ZozSceneTest, DestroyTakesAThumbnailOnlyNothingElseHolds)
{
    struct Case
    {
        bool heldElsewhere;
        bool survives;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        ZozScene* scene = ZozScene::Create(mManager, "scene");
        ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "thumb");
        thumbnail->SetSize(ZozThumbnail::e128x128);
        scene->GetDocumentInfo()->SetSceneThumbnail(thumbnail);
        // The holder is made in both rows, so the rows differ only in whether it is connected to
        // the thumbnail.
        ZozObject* holder = ZozObject::Create(mManager, "holder");
        if (c.heldElsewhere)
            holder->mRootProperty.ConnectSrcObject(thumbnail);
        ASSERT_TRUE(scene->CreateAnimStack("Take"));
        ZozTakeInfo take;
        take.mName = "Take";
        scene->SetTakeInfo(take);
        scene->AddTakeTimeWarpSet("Take");
        // Both counts are taken once everything is in place. The expected drop is members + 14,
        // and 1 more when the thumbnail has no other holder; the holder itself stays.
        int objects = mManager->GetObjectCount();
        int members = scene->GetMemberCount();
        scene->Destroy(true);
        // The seven producer cameras and their nodes go with the scene too.
        EXPECT_EQ(mManager->GetObjectCount(), objects - members - 14 - (c.survives ? 0 : 1)) << c.heldElsewhere;
        EXPECT_EQ(holder->mRootProperty.GetSrcObjectCount(), c.survives ? 1 : 0);
    }
}

TEST_F(ZozSceneTest, GlobalSettingsMayBeGone)
{
    // Destroyed directly and not through the scene, whose getter then has to give null and not a
    // stale pointer.
    mScene->GetGlobalSettings()->Destroy();
    EXPECT_EQ(mScene->GetGlobalSettings(), nullptr);
    const ZozScene* scene = mScene;
    EXPECT_EQ(scene->GetGlobalSettings(), nullptr);
    // Copying from or into such a scene copies no settings object.
    ZozScene* copy = ZozScene::Create(mManager, "copy");
    // The copies run both ways: first the source lacks a settings object, then the target does.
    copy->Copy(*mScene);
    mScene->Copy(*copy);
    EXPECT_NE(copy->GetGlobalSettings(), nullptr);
}

// A scene whose construction runs out of memory at any step leaves nothing behind: the objects it had made and its
// settings go, the manager stays usable, and the leak checker finds nothing.
TEST_F(ZozSceneTest, FailedConstructionReleasesWhatItMade)
{
    int objects = mManager->GetObjectCount();
    int documents = mManager->GetDocumentCount();
    int failures = 0;
    // n is the number of the allocation made to fail, counted from 1. The failure moves one
    // allocation further each round, until a scene is built without it firing.
    for (int n = 1;; ++n) {
        zudavi_test::ScopedFailingAllocator failing(n);
        ZozScene* scene = nullptr;
        try {
            scene = ZozScene::Create(mManager, "scene");
        } catch (const std::bad_alloc&) {
            // Turned off before the checks, so that allocations made by the checks themselves
            // cannot be failed.
            failing.Disarm();
            ++failures;
            EXPECT_EQ(mManager->GetObjectCount(), objects) << "failing allocation " << n;
            EXPECT_EQ(mManager->GetDocumentCount(), documents) << "failing allocation " << n;
            continue;
        }
        // A failure the construction absorbs (a cache it does without) leaves later allocations to fail in turn.
        const bool fired = failing.Fired();
        // Turned off after Fired() has been read and before the scene is destroyed, so the
        // destruction runs with normal allocation.
        failing.Disarm();
        ASSERT_NE(scene, nullptr);
        scene->Destroy(true);
        // Nothing fired, so n lies beyond the last allocation of the construction and the earlier
        // ones have been tried.
        if (!fired)
            break;
    }
    // Guards against an empty run: if the hook never failed anything, the loop would end at n = 1
    // with no failures and the checks in the handler would not have run.
    EXPECT_GT(failures, 10);
    EXPECT_NE(ZozScene::Create(mManager, "after"), nullptr);
}
