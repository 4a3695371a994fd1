// A host loads, through the C interface, a sixth-generation file that this library's writer wrote, binary and
// text, by path and from its bytes, and gets its mesh, material, texture, skin, bind pose, character and
// animation stack.
#include <gtest/gtest.h>

#include <string>

#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// Builds a small rigged scene, writes it to memory and loads it back twice, comparing what the
// host gets with what was put in. The writing side has a manager of its own and destroys it before
// returning, so nothing but the bytes passes to the checking side. There the objects are looked up
// afresh, by name or by index, in the scene inside the handle, and the handle is destroyed when
// the checks are done. The test does this for the binary and for the text writer.
std::string WrittenZoz6(const char* format)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "My Scene");
    ZozNode* bone = ZozNode::Create(scene, "Bone");
    scene->GetRootNode()->AddChild(bone);
    ZozNode* body = ZozNode::Create(scene, "Body");
    scene->GetRootNode()->AddChild(body);
    ZozMesh* mesh = ZozMesh::Create(scene, "BodyShape");
    mesh->InitControlPoints(3);
    // The points are (0,1,0), (1,1,0) and (2,1,0), and the polygon below uses them in that order.
    for (int i = 0; i < 3; ++i)
        mesh->SetControlPointAt(ZozVector4(i, 1, 0), i);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    body->SetNodeAttribute(mesh);
    ZozSurfacePhong* material = ZozSurfacePhong::Create(scene, "Skin");
    body->AddMaterial(material);
    ZozFileTexture* texture = ZozFileTexture::Create(scene, "Wood");
    texture->SetFileName("/nowhere/wood.png");
    material->Diffuse.ConnectSrcObject(texture);
    ZozSkin* skin = ZozSkin::Create(scene, "BodySkin");
    ZozCluster* cluster = ZozCluster::Create(scene, "BoneCluster");
    cluster->SetLink(bone);
    cluster->AddControlPointIndex(1, 1.0);
    skin->AddCluster(cluster);
    mesh->AddDeformer(skin);
    ZozPose* pose = ZozPose::Create(scene, "BindPose");
    pose->SetIsBindPose(true);
    pose->Add(bone, ZozMatrix());
    scene->AddPose(pose);
    // The result is an index, not a pointer. A negative one is passed over here and comes to light
    // in ExpectScene, where the character count must be 1.
    const int character = scene->CreateCharacter("Hero");
    if (character >= 0)
        scene->GetCharacter(character)->LockPick.Set(true);
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Walk");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    ZozAnimCurve* curve = bone->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
    curve->KeyModifyBegin();
    curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), 2.0f);
    curve->KeyModifyEnd();
    scene->ActiveAnimStackName.Set("Walk");

    // Declared apart from the exporter and the manager, so the bytes written through it remain
    // after both are destroyed.
    zudavi_test::MemoryStream stream;
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    const int id = manager->GetIOPluginRegistry()->FindWriterIDByDescription(format);
    // Expectations and not assertions: a failed assertion returns without a value, which does not
    // compile in a function that returns a string.
    EXPECT_TRUE(exporter->Initialize(&stream, nullptr, id)) << format;
    EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetErrorString();
    // The exporter was created from the manager, so it goes first.
    exporter->Destroy();
    manager->Destroy();
    return stream.mBytes;
}

void ExpectScene(ExposeScene* exposed)
{
    ASSERT_NE(exposed, nullptr);
    ZozScene* scene = exposed->GetScene();
    ASSERT_NE(scene, nullptr);
    ZozNode* body = scene->GetRootNode()->FindChild("Body", true, false);
    ZozNode* bone = scene->GetRootNode()->FindChild("Bone", true, false);
    ASSERT_TRUE(body && bone);
    ZozMesh* mesh = body->GetMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetPolygonCount(), 1);
    ASSERT_EQ(body->GetMaterialCount(), 1);
    EXPECT_TRUE(body->GetMaterial(0)->GetClassId().Is(ZozSurfacePhong::ClassId));
    EXPECT_EQ(scene->GetTextureCount(), 1);
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 1);
    // The cast rests on the deformer having been asked for by type eSkin; the class is not tested
    // at run time.
    auto* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    // Pointer equality shows that the link leads to the bone of this very scene, found by name
    // above, and not merely to a node like it.
    EXPECT_EQ(skin->GetCluster(0)->GetLink(), bone);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    EXPECT_EQ(scene->GetPose(0)->GetNode(0), bone);
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    EXPECT_TRUE(scene->GetCharacter(0)->LockPick.Get());
    ZozAnimStack* stack = scene->mRootProperty.FindSrcObject<ZozAnimStack>("Walk");
    ASSERT_TRUE(stack);
    ZozAnimCurve* curve =
        bone->LclTranslation.GetCurve(stack->GetMember<ZozAnimLayer>(0), "Lcl Translation", "X", false);
    ASSERT_TRUE(curve);
    // The writing side adds one key to the X curve, so exactly one must come back.
    EXPECT_EQ(curve->KeyGetCount(), 1);
    ExposeScene_Destroy(exposed);
}

class LoadZoz6Written : public zudavi_test::TempFolderTest
{
};

TEST_F(LoadZoz6Written, ShadingSkinsPosesCharactersAndStacksByPathAndBytes)
{
    for (const char* format : {"ZOZ 6.0 binary (*.zoz)", "ZOZ 6.0 ascii (*.zoz)"}) {
        // The same bytes serve both routes: first loaded from memory, then written to disk and
        // loaded by path.
        std::string bytes = WrittenZoz6(format);
        ExpectScene(ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false));
        const std::string path = At("rig.zoz");
        WriteFile(path, bytes);
        ExpectScene(ExposeScene_LoadZozFromFile(path.c_str(), false));
    }
}

} // namespace
