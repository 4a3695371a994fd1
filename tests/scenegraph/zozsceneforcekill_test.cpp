/*
 * Runs ForceKill on scenes that share objects with another scene or hold scenes of their own, and
 * checks what the manager still lists afterwards. The killed scene's own members are expected to
 * go, while survivors must have lost their links to them. Because the objects may be freed, the
 * tests keep plain addresses from before the kill and search the manager for them. The last two
 * tests also call the marking functions directly, to pin down the order in which objects are
 * reached.
 */
#include <gtest/gtest.h>

#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;

namespace {

// Adds a second scene, mOther, that stays alive while mScene is killed, so links between the two
// can be checked from the surviving side.
class ForceKillTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since creating the second scene uses the manager held by
        // the base fixture.
        zudavi_test::SceneTest::SetUp();
        mOther = ZozScene::Create(mManager, "Other");
    }

    // By address only: the object may be freed.
    bool IsRegistered(const void* object) const
    {
        // The address is compared and never dereferenced. Objects created between the kill and
        // this search could reuse a freed address and give a false match.
        for (int i = 0; i < mManager->GetObjectCount(); ++i)
            if (mManager->GetObject(i) == object)
                return true;
        for (int i = 0; i < mManager->GetDocumentCount(); ++i)
            if (mManager->GetDocument(i) == object)
                return true;
        return false;
    }

    void Kill()
    {
        mScene->ForceKill();
        // The pointer dangles once ForceKill returns, so it is cleared before anything can use it.
        mScene = nullptr;
        // Wipe mode is asked of the class, not of a scene, so a mode left on would outlast the
        // killed scene.
        EXPECT_FALSE(ZozObject::GetWipeMode());
    }

    ZozScene* mOther = nullptr;
};

TEST_F(ForceKillTest, MembersUsedByNothingElseGo)
{
    // Counted before the second scene exists, so whatever comes and goes with it cancels out.
    const int objects = mManager->GetObjectCount();
    const int documents = mManager->GetDocumentCount();
    ZozScene* scene = ZozScene::Create(mManager, "Second");
    ZozObject* node = ZozNode::Create(scene, "node");
    ZozObject* material = Member("ZozSurfacePhong", "material");
    ZozObject* texture = New("ZozFileTexture", "texture");
    ZozObject* mesh = New("ZozMesh", "mesh", scene);
    node->mRootProperty.ConnectSrcObject(material);
    node->mRootProperty.ConnectSrcObject(mesh);
    material->mRootProperty.ConnectSrcObject(texture);
    // The node is also a source of the first scene, yet it is expected to go: a link from another
    // scene does not save a member.
    mScene->mRootProperty.ConnectSrcObject(node);
    const void* nodeAddress = node;
    const void* meshAddress = mesh;
    scene->ForceKill();
    // The material and the texture, which followed it into its scene, are members of the first scene.
    EXPECT_EQ(mManager->GetObjectCount(), objects + 2);
    EXPECT_EQ(mManager->GetDocumentCount(), documents);
    EXPECT_TRUE(IsRegistered(material));
    EXPECT_TRUE(IsRegistered(texture));
    // The one destination left is the first scene; the link from the killed node is gone.
    EXPECT_EQ(material->mRootProperty.GetDstObjectCount(), 1);
    EXPECT_FALSE(IsRegistered(nodeAddress));
    EXPECT_FALSE(IsRegistered(meshAddress));
}

TEST_F(ForceKillTest, FixedObjectsGoWithAnEmptyScene)
{
    const void* root = mScene->GetRootNode();
    const void* settings = mScene->GetGlobalSettings();
    const void* evaluator = mScene->GetAnimationEvaluator();
    const void* scene = mScene;
    Kill();
    EXPECT_FALSE(IsRegistered(root));
    EXPECT_FALSE(IsRegistered(settings));
    EXPECT_FALSE(IsRegistered(evaluator));
    EXPECT_FALSE(IsRegistered(scene));
    // The destroying-scene counter is balanced: a later destroy unregisters at once.
    const int objects = mManager->GetObjectCount();
    ZozObject* late = ZozObject::Create(mManager, "late");
    EXPECT_EQ(mManager->GetObjectCount(), objects + 1);
    late->Destroy();
    EXPECT_EQ(mManager->GetObjectCount(), objects);
}

TEST_F(ForceKillTest, BoundaryCases)
{
    // A member material shown by a node of another scene: cut from it and destroyed.
    ZozObject* material = Member("ZozSurfacePhong", "material");
    ZozNode* outsideNode = ZozNode::Create(mOther, "outside");
    outsideNode->mRootProperty.ConnectSrcObject(material);
    // A texture used by a material of each scene survives with the other link only.
    ZozObject* ownMaterial = Member("ZozSurfacePhong", "own");
    ZozObject* otherMaterial = New("ZozSurfacePhong", "otherMaterial", mOther);
    ZozObject* shared = New("ZozFileTexture", "shared");
    ownMaterial->mRootProperty.ConnectSrcObject(shared);
    otherMaterial->mRootProperty.ConnectSrcObject(shared);
    // An object follows its first user into that one's scene: not a member here.
    mScene->RemoveMember(shared);
    ASSERT_FALSE(mScene->IsMember(shared));
    // A texture reached only through a material of the scene goes with it.
    ZozObject* only = New("ZozFileTexture", "only");
    ownMaterial->mRootProperty.ConnectSrcObject(only);
    mScene->RemoveMember(only);
    const void* materialAddress = material;
    const void* ownAddress = ownMaterial;
    const void* onlyAddress = only;
    // Counted and not assumed, because the node may have other sources; the kill has to take away
    // exactly one, the material.
    const int before = outsideNode->mRootProperty.GetSrcObjectCount();
    Kill();
    EXPECT_FALSE(IsRegistered(materialAddress));
    EXPECT_EQ(outsideNode->mRootProperty.GetSrcObjectCount(), before - 1);
    EXPECT_TRUE(IsRegistered(shared));
    ASSERT_EQ(shared->mRootProperty.GetDstObjectCount(), 1);
    EXPECT_EQ(shared->mRootProperty.GetDstObject(0), otherMaterial);
    EXPECT_FALSE(IsRegistered(onlyAddress));
    EXPECT_FALSE(IsRegistered(ownAddress));
}

TEST_F(ForceKillTest, CharacterPoseSceneGoesAfterwards)
{
    const int index = mScene->CreateCharacterPose("pose");
    ASSERT_GE(index, 0);
    const void* poseScene = mScene->GetCharacterPose(index)->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    // Counted with the pose scene in place, so two documents are expected to go: mScene and the
    // pose scene.
    const int documents = mManager->GetDocumentCount();
    Kill();
    EXPECT_FALSE(IsRegistered(poseScene));
    EXPECT_EQ(mManager->GetDocumentCount(), documents - 2);
}

TEST_F(ForceKillTest, NestedSceneIsForceKilled)
{
    // Counted before the inner scene exists. The kill also takes mScene's own fixed objects, so
    // the check at the end allows a lower number and rules out growth.
    const int objects = mManager->GetObjectCount();
    ZozScene* inner = ZozScene::Create(mScene, "inner");
    ASSERT_NE(inner, nullptr);
    ZozNode* node = ZozNode::Create(inner, "node");
    inner->GetRootNode()->AddChild(node);
    // The character pose brings a scene of its own, so the nesting is two levels deep below
    // mScene.
    inner->CreateCharacterPose("pose");
    const void* innerAddress = inner;
    Kill();
    EXPECT_FALSE(IsRegistered(innerAddress));
    EXPECT_LE(mManager->GetObjectCount(), objects);
}

TEST_F(ForceKillTest, SurvivorsForgetCharactersNodesAndPoseEntries)
{
    // A character of the scene naming a node of the other scene.
    ZozCharacter* character = mScene->GetCharacter(mScene->CreateCharacter("character"));
    ZozNode* outsideNode = ZozNode::Create(mOther, "outside");
    mOther->GetRootNode()->AddChild(outsideNode);
    ZozCharacterLink link;
    link.mNode = outsideNode;
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ASSERT_EQ(outsideNode->GetCharacterLinkCount(), 1);
    // A character of the other scene naming a node of this one.
    ZozCharacter* outsideCharacter = mOther->GetCharacter(mOther->CreateCharacter("outsideCharacter"));
    ZozNode* insideNode = ZozNode::Create(mScene, "inside");
    mScene->GetRootNode()->AddChild(insideNode);
    link.mNode = insideNode;
    ASSERT_TRUE(outsideCharacter->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    // A pose of the other scene listing a node of this one.
    ZozPose* pose = ZozPose::Create(mOther, "pose");
    ASSERT_GE(pose->Add(outsideNode, ZozMatrix()), 0);
    // The pose now lists one node of each scene; the kill has to drop this entry and keep the
    // first.
    ASSERT_GE(pose->Add(insideNode, ZozMatrix()), 0);
    // A thumbnail shared with the other scene's info.
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "thumbnail");
    ASSERT_TRUE(mScene->GetDocumentInfo()->SetSceneThumbnail(thumbnail));
    ASSERT_TRUE(mOther->GetDocumentInfo()->SetSceneThumbnail(thumbnail));
    Kill();
    // The node lives on, but the character that named it is gone, so its link count falls from 1
    // to 0.
    EXPECT_EQ(outsideNode->GetCharacterLinkCount(), 0);
    ZozCharacterLink after;
    // Two outcomes pass: no link is reported, or a link whose node is null. The node is read only
    // when the call returned true.
    EXPECT_FALSE(outsideCharacter->GetCharacterLink(ZozCharacter::eCharacterHips, &after) && after.mNode);
    ASSERT_EQ(pose->GetCount(), 1);
    EXPECT_EQ(pose->GetNode(0), outsideNode);
    EXPECT_TRUE(IsRegistered(thumbnail));
    // Two infos held the thumbnail; the link from mOther's info is the one that remains.
    EXPECT_EQ(thumbnail->mRootProperty.GetDstCount(), 1);
    EXPECT_EQ(mOther->GetDocumentInfo()->GetSceneThumbnail(), thumbnail);
    // The survivors destroy normally afterwards.
    mOther->Destroy();
}

TEST_F(ForceKillTest, LongChainNeedsNoStack)
{
    const int objects = mManager->GetObjectCount();
    ZozObject* last = ZozObject::Create(mScene, "chain");
    // Adds 99,999 objects to the first, making a chain of 100,000. Walking it with one nested call
    // per link could exhaust the stack.
    for (int i = 1; i < 100000; ++i) {
        ZozObject* next = ZozObject::Create(mManager, "chain");
        last->mRootProperty.ConnectSrcObject(next);
        last = next;
    }
    ZozArray<ZozObject*> order;
    ZozMap<ZozObject*, int> counts;
    ZozSet<ZozObject*> marked;
    ZozMarkObject(mScene, counts, marked, order);
    EXPECT_EQ(order[0], mScene);
    EXPECT_EQ(order.GetLast(), last);
    // The chain and the scene itself make 100,001; the scene's fixed objects are reached as well,
    // so the total may be higher.
    EXPECT_GE(order.GetCount(), 100001);
    Kill();
    // The baseline leaves out the chain but includes mScene's fixed objects, so a full kill ends
    // below it.
    EXPECT_LT(mManager->GetObjectCount(), objects);
}

TEST_F(ForceKillTest, MarkingIsDepthFirstFromTheScene)
{
    ZozObject* a = ZozObject::Create(mScene, "a");
    ZozObject* b = ZozObject::Create(mManager, "b");
    ZozObject* c = ZozObject::Create(mManager, "c");
    ZozObject* d = ZozObject::Create(mScene, "d");
    a->mRootProperty.ConnectSrcObject(b);
    b->mRootProperty.ConnectSrcObject(c);
    // Reached from a and from d: marked only once d is.
    d->mRootProperty.ConnectSrcObject(c);
    // Without this, b and c could also be reached straight from the scene, and the order would not
    // show the paths through a and d.
    mScene->RemoveMember(b);
    mScene->RemoveMember(c);
    ZozArray<ZozObject*> order;
    ZozCleanUpConnectionsAtDestructionBoundary(mScene, order);
    ASSERT_GE(order.GetCount(), 5);
    EXPECT_EQ(order[0], mScene);
    const int ia = order.Find(a), ib = order.Find(b), ic = order.Find(c), id = order.Find(d);
    // a is the one user of b, so b follows it directly.
    EXPECT_EQ(ib, ia + 1);
    // The visit through b finds that d, the other user of c, is not marked yet and passes c over;
    // the visit from d completes it, so c comes right after d.
    EXPECT_EQ(ic, id + 1);
}

} // namespace
