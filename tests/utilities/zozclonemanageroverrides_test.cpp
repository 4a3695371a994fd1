/*
 * Tests deep cloning through the clone manager and through the Clone overrides of scenes,
 * characters, poses and libraries. A clone set maps each original to an element with its
 * connection policies and, once made, its clone. Tests either let the static Clone fill the set
 * from one object or insert the members themselves, then use CloneOf to find which clone belongs
 * to which original. Most of them check both sides: the clones must refer to each other, and the
 * originals must still refer to the originals.
 */
#include "tests/utilities/scene_check_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/utilities/zozclonemanager.h"

#include <gtest/gtest.h>

using namespace zudavi;

namespace {

typedef ZozCloneManager CM;

class CloneTest : public zudavi_test::SceneCheckTest
{
protected:
    // The clone the set records for the object.
    static ZozObject* CloneOf(const CM::CloneSet& set, ZozObject* object)
    {
        // Null means either that the object is not in the set or that its entry has no clone yet.
        const CM::CloneSetEntry* entry = set.Find(object);
        return entry ? entry->GetValue().mClone : nullptr;
    }
    // Counts the objects of the class connected directly to the scene, which shows both missing
    // and doubled members.
    static int MembersOf(ZozScene* scene, const ZozClassId& classId)
    {
        return scene->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(classId));
    }
    // A material in the first layer of the mesh, which connects it to the mesh's node.
    ZozSurfaceMaterial* Material(ZozMesh* mesh, const char* name)
    {
        ZozSurfaceMaterial* material = ZozSurfaceLambert::Create(mScene, name);
        if (mesh->GetLayerCount() == 0)
            mesh->CreateLayer();
        // The mesh has to hang on a node already, as one from AddMesh does, for the material to
        // reach that node.
        ZozLayerElementMaterial* element = ZozLayerElementMaterial::Create(mesh, "");
        element->GetDirectArray().Add(material);
        mesh->GetLayer(0)->SetMaterials(element);
        return material;
    }
};

TEST_F(CloneTest, NullObjectGivesNull)
{
    CM::CloneSet set;
    EXPECT_EQ(CM::Clone(nullptr), nullptr);
    EXPECT_EQ(CM::Clone(nullptr, &set, mScene), nullptr);
    // A null object must not leave an entry behind in the caller's set.
    EXPECT_TRUE(set.Empty());
    CM manager;
    // Having nothing to clone counts as success, not as failure.
    EXPECT_TRUE(manager.Clone(set, mScene)); // an empty set
}

// The skin and its cluster leave the set before cloning, the geometry's own clone brings them, and the caller's
// set ends up holding them with their clones; the cluster's link follows the bone's clone.
TEST_F(CloneTest, SkinnedMeshHasOneSkinOnTheClone)
{
    // The chain under test runs from the node to its mesh, the skin, the cluster and the bone the
    // cluster links to. Cloning starts at the node alone, so everything else has to be found as a
    // dependent.
    ZozMesh* mesh = AddMesh("body", "mesh", 3, {{0, 1, 2}});
    ZozNode* bone = AddNode("bone");
    ZozSkin* skin = AddSkin(mesh, "skin");
    ZozCluster* cluster = AddCluster(skin, "cluster", bone);
    ZozNode* body = mesh->GetNode(0);
    CM::CloneSet set;
    ZozNode* clone = ZozObjectAs<ZozNode>(CM::Clone(body, &set, mScene));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, body);
    ZozMesh* cloneMesh = clone->GetMesh();
    ASSERT_NE(cloneMesh, nullptr);
    EXPECT_NE(cloneMesh, mesh);
    // The skin could arrive twice, once as a dependent in the set and once with the clone of the
    // mesh. A count of one shows that it came by a single route, and the source's count shows that
    // its own skin was not moved.
    ASSERT_EQ(cloneMesh->GetDeformerCount(), 1);
    EXPECT_EQ(mesh->GetDeformerCount(), 1);
    ZozSkin* cloneSkin = ZozObjectAs<ZozSkin>(cloneMesh->GetDeformer(0));
    ASSERT_NE(cloneSkin, nullptr);
    EXPECT_EQ(CloneOf(set, skin), ZozObjectOf(cloneSkin));
    ASSERT_EQ(cloneSkin->GetClusterCount(), 1);
    EXPECT_EQ(CloneOf(set, cluster), ZozObjectOf(cloneSkin->GetCluster(0)));
    // The bone is a sibling of the body, not a child, and comes into the set through the cluster's
    // link.
    ZozNode* cloneBone = ZozObjectAs<ZozNode>(CloneOf(set, bone));
    ASSERT_NE(cloneBone, nullptr);
    EXPECT_EQ(cloneSkin->GetCluster(0)->GetLink(), cloneBone);
    EXPECT_EQ(cluster->GetLink(), bone);
    // The root node of a scene the member belongs to is not taken over.
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_EQ(body->GetParent(), mScene->GetRootNode());
}

// Destinations outside the set are kept: the clone hangs under the same parent.
TEST_F(CloneTest, CloneKeepsItsParentOutsideTheSet)
{
    ZozNode* group = AddNode("group");
    ZozNode* child = AddNode("child", group);
    ZozNode* clone = ZozObjectAs<ZozNode>(CM::Clone(child, mScene));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParent(), group);
    // The original child and its clone now sit side by side under the group.
    EXPECT_EQ(group->GetChildCount(), 2);
}

TEST_F(CloneTest, PoliciesZeroMakeNoConnection)
{
    ZozObject* object = ZozObject::Create(mManager, "object");
    ZozObject* source = ZozObject::Create(mManager, "source");
    object->mRootProperty.ConnectSrcObject(source);
    CM::CloneSet set;
    // The first argument is the policy for sources and the second the one for destinations. With
    // both at zero the object is still cloned, but the clone gets no source and the entry's
    // connections are not marked as done.
    set.Insert(object, CM::CloneSetElement(0, 0, ZozObject::eDeepClone));
    CM manager;
    EXPECT_TRUE(manager.Clone(set, nullptr));
    ZozObject* clone = CloneOf(set, object);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mRootProperty.GetSrcObjectCount(), 0);
    EXPECT_FALSE(set.Find(object)->GetValue().mConnectionsDone);
    // Bit 1 alone connects the member's own source.
    CM::CloneSet original;
    // A new set is needed, since the first one already records a clone for this object. The source
    // is not a member here, so the new clone shares the original source instead of getting a
    // cloned one.
    original.Insert(object, CM::CloneSetElement(CM::sConnectToOriginal, 0, ZozObject::eDeepClone));
    EXPECT_TRUE(manager.Clone(original, nullptr));
    EXPECT_EQ(CloneOf(original, object)->mRootProperty.GetSrcObject(0), source);
}

TEST_F(CloneTest, SourcePropertyFollowsTheOwnersClone)
{
    ZozNode* a = AddNode("a");
    ZozNode* b = AddNode("b");
    // The two nodes are tied by their translation properties alone, so the second node can enter
    // the set only as the owner of a source property.
    ASSERT_TRUE(a->LclTranslation.ConnectSrcProperty(b->LclTranslation));
    CM::CloneSet set;
    ZozNode* clone = ZozObjectAs<ZozNode>(CM::Clone(a, &set, mScene));
    ASSERT_NE(clone, nullptr);
    ZozNode* cloneB = ZozObjectAs<ZozNode>(CloneOf(set, b));
    ASSERT_NE(cloneB, nullptr);
    // One source, not two: the clone's property is fed by the cloned node and not by the original
    // node as well.
    ASSERT_EQ(clone->LclTranslation.GetSrcPropertyCount(), 1);
    EXPECT_EQ(clone->LclTranslation.GetSrcProperty(0).GetZozObject(), ZozObjectOf(cloneB));
    EXPECT_EQ(a->LclTranslation.GetSrcProperty(0).GetZozObject(), ZozObjectOf(b));
}

TEST_F(CloneTest, CharacterOfANodeIsPulledIn)
{
    ZozNode* hips = AddNode("hips");
    // CreateCharacter answers an index, which GetCharacter turns into the object.
    ZozCharacter* character = mScene->GetCharacter(mScene->CreateCharacter("character"));
    ZozCharacterLink link;
    link.mNode = hips;
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    // The set starts empty and cloning starts at the node, so the character is found from the node
    // it is linked to.
    CM::CloneSet set;
    ZozNode* clone = ZozObjectAs<ZozNode>(CM::Clone(hips, &set, mScene));
    ASSERT_NE(clone, nullptr);
    ZozCharacter* cloneCharacter = ZozObjectAs<ZozCharacter>(CloneOf(set, character));
    ASSERT_NE(cloneCharacter, nullptr);
    ASSERT_NE(cloneCharacter, character);
    ZozCharacterLink cloned;
    ASSERT_TRUE(cloneCharacter->GetCharacterLink(ZozCharacter::eCharacterHips, &cloned));
    EXPECT_EQ(cloned.mNode, clone);
    // The same variable is read again from the original character, which must still name the
    // original node.
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterHips, &cloned));
    EXPECT_EQ(cloned.mNode, hips);
}

// A second clone through the same set answers the first; the control set names the nodes' clones, and a node
// outside the set maps to null.
TEST_F(CloneTest, CharacterTwiceWithOneSet)
{
    ZozNode* inside = AddNode("inside");
    ZozNode* outside = AddNode("outside");
    ZozCharacter* character = mScene->GetCharacter(mScene->CreateCharacter("character"));
    // The control set refers to nodes in three ways: a link at index 3 and an auxiliary effector
    // at index 2, both naming the inside node, and an effector at index 1 naming the outside one.
    // Each has to be mapped through the set.
    ZozControlSet* controls = character->GetControlSet();
    ZozControlSetLink control;
    control.mNode = inside;
    controls->SetControlSetLink(3, control);
    ZozEffector effector;
    effector.mNode = outside;
    controls->SetEffector(1, effector);
    controls->SetEffectorAux(2, inside, 14);
    CM::CloneSet set;
    // Both members go in without a clone. The outside node is left out on purpose, to show what
    // becomes of a reference the set cannot map.
    set.Insert(character, CM::CloneSetElement());
    set.Insert(inside, CM::CloneSetElement());
    ZozObject* first = character->Clone(ZozObject::eDeepClone, mScene, &set);
    ZozCharacter* clone = ZozObjectAs<ZozCharacter>(first);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(character->Clone(ZozObject::eDeepClone, mScene, &set), first);
    EXPECT_EQ(CloneOf(set, character), first);
    // The call was made on the character, yet the set now holds a clone of the inside node too,
    // which is what the cloned control set can point to.
    ZozNode* insideClone = ZozObjectAs<ZozNode>(CloneOf(set, inside));
    ASSERT_NE(insideClone, nullptr);
    ZozControlSetLink got;
    ASSERT_TRUE(clone->GetControlSet()->GetControlSetLink(3, &got));
    EXPECT_EQ(got.mNode, insideClone);
    EXPECT_FALSE(clone->GetControlSet()->GetEffector(1, nullptr)); // outside the set: no node
    ZozNode* aux = nullptr;
    ASSERT_TRUE(clone->GetControlSet()->GetEffectorAux(2, &aux, 14));
    EXPECT_EQ(aux, insideClone);
}

TEST_F(CloneTest, SceneCloneHasItsOwnRootAndSettingsAndRepointsMaterials)
{
    ZozMesh* mesh = AddMesh("body", "mesh", 3, {{0, 1, 2}});
    ZozSurfaceMaterial* material = Material(mesh, "red");
    // The scene now has three nodes: the root, the body under it and this child under the body.
    // The counts below rest on that shape.
    AddNode("child", mesh->GetNode(0));
    mScene->GetGlobalSettings()->SetDefaultCamera("Producer Top");
    ZozObject* made = mScene->Clone(ZozObject::eDeepClone);
    ZozScene* clone = ZozObjectAs<ZozScene>(made);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetRootNode(), nullptr);
    EXPECT_NE(clone->GetRootNode(), mScene->GetRootNode());
    EXPECT_STREQ(clone->GetRootNode()->GetName(), "RootNode");
    EXPECT_EQ(clone->GetRootNode()->GetScene(), clone);
    // Exactly one settings object, so the clone neither shares the source's settings nor ends up
    // with a second set beside its own. The camera name shows that the values came across.
    EXPECT_EQ(MembersOf(clone, ZozGlobalSettings::ClassId), 1);
    EXPECT_NE(clone->GetGlobalSettings(), mScene->GetGlobalSettings());
    EXPECT_EQ(clone->GetGlobalSettings()->GetDefaultCamera(), ZozString("Producer Top"));
    EXPECT_EQ(clone->GetNodeCount(), mScene->GetNodeCount());
    EXPECT_EQ(MembersOf(clone, ZozNode::ClassId), 3);
    // One child under the root and one under the body mean the hierarchy was rebuilt and not
    // flattened.
    ASSERT_EQ(clone->GetRootNode()->GetChildCount(), 1);
    ZozNode* body = clone->GetRootNode()->GetChild(0);
    EXPECT_EQ(body->GetChildCount(), 1);
    ZozMesh* cloneMesh = body->GetMesh();
    ASSERT_NE(cloneMesh, nullptr);
    ASSERT_NE(cloneMesh, mesh);
    ASSERT_EQ(clone->GetMaterialCount(), 1);
    ZozSurfaceMaterial* cloneMaterial = clone->GetMaterial(0);
    EXPECT_NE(cloneMaterial, material);
    const ZozLayerElementMaterial* element = cloneMesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(mesh->GetNode(0)->GetMaterialCount(), 1);
    ASSERT_EQ(element->GetDirectArray().GetCount(), 1);
    // The layer element stores a plain pointer to the material, so copying the array would leave
    // the cloned mesh pointing into the source scene. It must name the cloned material, the same
    // one that the cloned node and the cloned scene list.
    EXPECT_EQ(element->GetDirectArray().GetAt(0), cloneMaterial);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetDirectArray().GetAt(0), material);
    ASSERT_EQ(body->GetMaterialCount(), 1);
    EXPECT_EQ(body->GetMaterial(0), cloneMaterial);
    // The source scene keeps its own.
    EXPECT_EQ(mScene->GetRootNode()->GetChild(0), mesh->GetNode(0));
    clone->Destroy(true);
}

TEST_F(CloneTest, SceneCloneGoesIntoTheContainer)
{
    AddNode("a");
    Tolvane* library = Tolvane::Create(mManager, "library");
    ZozScene* clone = ZozObjectAs<ZozScene>(mScene->Clone(ZozObject::eDeepClone, library));
    ASSERT_NE(clone, nullptr);
    // The second argument of Clone is the container, and the new scene becomes one of its source
    // objects.
    EXPECT_TRUE(library->mRootProperty.IsConnectedSrcObject(clone));
}

// A member whose clone is no layer container fails the layer step: the static clone answers null rather than the
// source, and the scene's clone leaves nothing of itself behind, nor a set entry naming what it destroyed.
TEST_F(CloneTest, FailureGivesNull)
{
    ZozMesh* mesh = AddMesh("body", "mesh", 3, {{0, 1, 2}});
    ZozNode* body = mesh->GetNode(0);
    // A plain object has no layers. Recording it in advance as the clone of the mesh makes the
    // layer step fail after other clones have already been made.
    ZozObject* wrong = ZozObject::Create(mManager, "not a mesh");
    CM::CloneSetElement element(CM::sConnectToClone, 0, ZozObject::eDeepClone);
    element.mClone = wrong;
    CM::CloneSet set;
    set.Insert(mesh, element);
    EXPECT_EQ(CM::Clone(body, &set, mScene), nullptr);
    EXPECT_NE(CloneOf(set, body), nullptr); // made clones stay
    EXPECT_EQ(CloneOf(set, mesh), wrong);

    // Scenes count as documents of the manager, so an unchanged count shows that the half-made
    // scene was destroyed.
    const int scenes = mManager->GetDocumentCount();
    CM::CloneSet sceneSet;
    sceneSet.Insert(mesh, element);
    EXPECT_EQ(mScene->Clone(ZozObject::eDeepClone, nullptr, &sceneSet), nullptr);
    EXPECT_EQ(mManager->GetDocumentCount(), scenes);
    // The set still lists the scene's members after the failure, so the loop below has entries to
    // check.
    EXPECT_GT(sceneSet.GetSize(), 3);
    // Entries stay but their clones are reset to null, because those clones went with the failed
    // scene. The mesh keeps its entry, as that object was supplied by the test and not made by the
    // call.
    for (CM::CloneSet::Iterator it = sceneSet.Begin(); it != sceneSet.End(); ++it)
        EXPECT_EQ(it->mSecond.mClone, it->mFirst == ZozObjectOf(mesh) ? wrong : nullptr) << it->mFirst->GetName();
}

TEST_F(CloneTest, PoseCloneHoldsItsOwnSceneAndAnswersTheSetsClone)
{
    ZozCharacterPose* pose = mScene->GetCharacterPose(mScene->CreateCharacterPose("pose"));
    ASSERT_NE(pose, nullptr);
    // The node is created in the pose's own scene, not in mScene, so it can reach the clone only
    // if that inner scene is cloned too.
    ZozNode* hips = ZozNode::Create(pose->GetPoseScene(), "hips");
    pose->GetRootNode()->AddChild(hips);
    CM::CloneSet set;
    set.Insert(pose, CM::CloneSetElement());
    ZozCharacterPose* clone = ZozObjectAs<ZozCharacterPose>(pose->Clone(ZozObject::eDeepClone, mScene, &set));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(pose->Clone(ZozObject::eDeepClone, mScene, &set), ZozObjectOf(clone));
    ZozScene* scene = clone->GetPoseScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene, pose->GetPoseScene());
    // The inner scene of the clone belongs to no document, although the pose itself was cloned
    // into mScene.
    EXPECT_EQ(scene->GetDocument(), nullptr);
    ASSERT_NE(clone->GetCharacter(), nullptr);
    EXPECT_STREQ(clone->GetCharacter()->GetName(), ZozCharacterPose::sPoseCharacterName);
    ASSERT_EQ(clone->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(clone->GetRootNode()->GetChild(0)->GetName(), "hips");
    EXPECT_NE(clone->GetRootNode()->GetChild(0), hips);

    // The scene form: the pose's own scene as the source is cloned before the old one goes.
    clone->Clone(clone->GetPoseScene(), ZozObject::eDeepClone, nullptr, nullptr);
    ASSERT_NE(clone->GetPoseScene(), nullptr);
    EXPECT_STREQ(clone->GetRootNode()->GetChild(0)->GetName(), "hips");
    // A null source drops the scene the pose held and leaves it without one.
    clone->Clone(nullptr, ZozObject::eDeepClone, nullptr, nullptr);
    EXPECT_EQ(clone->GetPoseScene(), nullptr);
}

TEST_F(CloneTest, CloneAssetMakesReferenceClonesWiredToEachOther)
{
    Tolvane* library = Tolvane::Create(mManager, "library");
    Tolvane* target = Tolvane::Create(mManager, "target");
    // Both assets are created with the library as container and then tied to each other, so the
    // clones have one connection to reproduce and one to leave out.
    ZozSurfaceMaterial* material = ZozSurfaceLambert::Create(library, "asset");
    ZozTexture* texture = ZozTexture::Create(library, "texture");
    ASSERT_TRUE(material->mRootProperty.ConnectSrcObject(texture));
    EXPECT_EQ(library->CloneAsset(nullptr, target), nullptr);
    ZozObject* clone = library->CloneAsset(material, target);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetReferenceTo(), ZozObjectOf(material));
    EXPECT_TRUE(target->mRootProperty.IsConnectedSrcObject(clone));
    // The cloned texture is looked up through the cloned material, which proves that the
    // connection between the two was rebuilt among the clones. Each clone also names its own
    // original as its reference.
    ZozObject* textureClone = clone->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozTexture::ClassId));
    ASSERT_NE(textureClone, nullptr);
    EXPECT_NE(textureClone, ZozObjectOf(texture));
    EXPECT_EQ(textureClone->GetReferenceTo(), ZozObjectOf(texture));
    // Destinations are not kept: the clones live in the target only.
    EXPECT_FALSE(library->mRootProperty.IsConnectedSrcObject(clone));
}

} // namespace
