// A material, a texture, a skin with its bind pose and a keyed take written by the exporter as ZOZ 6 files
// (every writer and version) and read back through the importer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Write looks these descriptions up in the writer registry, so each string must match a registered
// writer exactly. The looping tests pair each of the three with each of the four versions below,
// which makes twelve round trips per test.
const char* const kZoz6ShadingWriters[] = {"ZOZ 6.0 binary (*.zoz)", "ZOZ 6.0 ascii (*.zoz)",
                                           "ZOZ 6.0 encrypted (*.zoz)"};
const char* const kZoz6ShadingVersions[] = {"ZOZ201000", "ZOZ200900", "ZOZ200611", "ZOZ200900v7"};

// Write turns mScene into bytes in memory and Read parses such bytes into a second scene under the
// same manager. Source and result therefore exist side by side, and the tests compare the result
// with the literals set in Build, finding objects by name.
class Zoz6ShadingRoundTrip : public ::testing::Test
{
protected:
    // GoogleTest constructs a new fixture for each test, so a test may change mScene without
    // affecting the others. An ASSERT that fails inside Build returns from Build alone, but as a
    // fatal failure in SetUp it also keeps the test body from running.
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Source");
        Build();
    }
    void TearDown() override { mManager->Destroy(); }

    // Names and numbers here are repeated as literals in the tests, so a change on one side needs
    // the same change on the other.
    void Build()
    {
        ZozNode* bone = ZozNode::Create(mScene, "Bone");
        mScene->GetRootNode()->AddChild(bone);
        ZozNode* body = ZozNode::Create(mScene, "Body");
        mScene->GetRootNode()->AddChild(body);
        ZozMesh* mesh = ZozMesh::Create(mScene, "BodyShape");
        mesh->InitControlPoints(3);
        // The points are (0,0,0), (1,1,0) and (2,4,0). Squaring i for Y keeps them off a common
        // line, so the polygon has a real area.
        for (int i = 0; i < 3; ++i)
            mesh->SetControlPointAt(ZozVector4(i, i * i, 0), i);
        mesh->BeginPolygon();
        for (int i = 0; i < 3; ++i)
            mesh->AddPolygon(i);
        mesh->EndPolygon();
        body->SetNodeAttribute(mesh);

        ZozSurfacePhong* material = ZozSurfacePhong::Create(mScene, "Skin");
        material->Diffuse.Set(ZozDouble3(1, 0.5, 0));
        material->Shininess.Set(12.0);
        body->AddMaterial(material);
        ZozFileTexture* texture = ZozFileTexture::Create(mScene, "Wood");
        texture->SetFileName("/nowhere/wood.png");
        // Four different values let the checks notice two sides being swapped: left 1, top 2,
        // right 3, bottom 4.
        texture->SetCropping(1, 2, 3, 4);
        texture->SetAlphaSource(ZozTexture::eBlack);
        // The texture hangs on the Diffuse property and not on the node.
        material->Diffuse.ConnectSrcObject(texture);

        ZozSkin* skin = ZozSkin::Create(mScene, "BodySkin");
        skin->SetDeformAccuracy(25);
        ZozCluster* cluster = ZozCluster::Create(mScene, "BoneCluster");
        cluster->SetLink(bone);
        cluster->SetLinkMode(ZozCluster::eAdditive);
        // Control point 1 gets no weight on purpose: the indices are 0 and 2 at positions 0 and 1.
        // A reader that numbered the entries by position would give 1 where the test expects 2.
        cluster->AddControlPointIndex(0, 0.5);
        cluster->AddControlPointIndex(2, 1.0);
        ZozAMatrix link;
        // A pure translation of 5 along Y. It lands in row 3, column 1 of the matrix, which is the
        // cell the test reads back.
        link.SetT(ZozVector4(0, 5, 0, 1));
        cluster->SetTransformLinkMatrix(link);
        skin->AddCluster(cluster);
        mesh->AddDeformer(skin);

        ZozPose* pose = ZozPose::Create(mScene, "BindPose");
        pose->SetIsBindPose(true);
        ZozMatrix matrix;
        // Row 3 holds the translation, so this is the same placement of the bone as the cluster's
        // link matrix above.
        matrix.SetRow(3, ZozVector4(0, 5, 0, 1));
        pose->Add(bone, matrix);
        mScene->AddPose(pose);

        ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Walk");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
        // The final true asks for the curve to be created when the property has none. The tests
        // pass false in the same place, so a curve lost on the way shows up as null and is not
        // quietly made anew.
        ZozAnimCurve* curve = bone->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
        ASSERT_NE(curve, nullptr);
        curve->KeyModifyBegin();
        // KeyAdd returns the index of the key at that time, and KeySet then fills that index. The
        // curve ends up with value 1 at 0 seconds and value 4 at 1 second.
        curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), 1.0f);
        ZozTime second;
        second.SetSecondDouble(1.0);
        curve->KeySet(curve->KeyAdd(second), second, 4.0f);
        curve->KeyModifyEnd();
        // The active stack is chosen by name, so this must stay the same string as the stack
        // created above.
        mScene->ActiveAnimStackName.Set("Walk");

        // A character pose: its scene goes through the nested older-generation write and read.
        ASSERT_NE(ZozCharacterPose::Create(mScene, "Stance"), nullptr);
    }

    // Uses EXPECT throughout because a GoogleTest ASSERT can only stand in a function returning
    // void. A failed step is recorded and the function goes on, so the caller may receive empty or
    // partial bytes.
    std::string Write(const char* writer, const char* version)
    {
        // A negative id means no writer has this description.
        const int id = mManager->GetIOPluginRegistry()->FindWriterIDByDescription(writer);
        EXPECT_GE(id, 0) << writer;
        MemoryStream stream;
        ZozExporter* exporter = ZozExporter::Create(mManager, "");
        EXPECT_TRUE(exporter->Initialize(&stream, nullptr, id)) << writer;
        EXPECT_TRUE(exporter->SetFileExportVersion(ZozString(version)));
        EXPECT_TRUE(exporter->Export(mScene)) << exporter->GetStatus().GetErrorString();
        // The exporter was given the address of the local stream, so it is destroyed while the
        // stream still exists, and the bytes are copied out afterwards.
        exporter->Destroy();
        return stream.mBytes;
    }

    // Returns the new scene, which the caller must destroy, or null when opening or importing
    // failed. In both cases mMessage holds the importer's status text.
    ZozScene* Read(const std::string& bytes)
    {
        ZozScene* back = ZozScene::Create(mManager, "Back");
        MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        bool read = importer->Initialize(&stream, nullptr, 0);
        // The nested pose read turns these off for its own scene and must give them back.
        static const char* const kOptions[] = {
            "Import|AdvOptGrp|FileFormat|Zoz|Model", "Import|AdvOptGrp|FileFormat|Zoz|Material",
            "Import|AdvOptGrp|FileFormat|Zoz|Animation", "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings"};
        ZozIOSettings* settings = importer->GetIOSettings();
        // Setting each option to true gives the check after the import a known starting value.
        for (const char* option : kOptions)
            settings->SetBoolProp(option, true);
        // The short circuit skips the import when Initialize failed, while the option check and
        // the cleanup below still run.
        read = read && importer->Import(back);
        // The default of false makes an option that has vanished fail the check just like one left
        // switched off.
        for (const char* option : kOptions)
            EXPECT_TRUE(settings->GetBoolProp(option, false)) << option;
        // The text is copied into the fixture before the importer that holds the status is
        // destroyed.
        mMessage = importer->GetStatus().GetErrorString();
        importer->Destroy();
        // A scene that was read in part is destroyed here, so callers see either a fully imported
        // scene or null.
        if (!read) {
            back->Destroy();
            return nullptr;
        }
        return back;
    }

    // Searches the objects of type T connected to the scene's root property and returns the first
    // with this name, or null. The type narrows the search, so the same name on an object of
    // another type does no harm.
    template <class T> static T* Named(ZozScene& scene, const char* name)
    {
        for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<T>(); i < count; ++i)
            if (std::strcmp(scene.mRootProperty.GetSrcObject<T>(i)->GetName(), name) == 0)
                return scene.mRootProperty.GetSrcObject<T>(i);
        return nullptr;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    // Overwritten by each Read, so it describes the latest one.
    std::string mMessage;
};

TEST_F(Zoz6ShadingRoundTrip, MaterialTextureSkinBindPoseAndKeyedTakeReadBackEqual)
{
    for (const char* writer : kZoz6ShadingWriters) {
        for (const char* version : kZoz6ShadingVersions) {
            // Added to the checks below so that a failure names the writer and version at fault. A
            // failing ASSERT ends the whole test, leaving later combinations untried, whereas a
            // failing EXPECT lets them run.
            const std::string where = std::string(writer) + " " + version;
            const std::string bytes = Write(writer, version);
            ZozScene* back = Read(bytes);
            ASSERT_TRUE(back) << where << ": " << mMessage;
            ZozNode* body = Named<ZozNode>(*back, "Body");
            ZozNode* bone = Named<ZozNode>(*back, "Bone");
            ASSERT_TRUE(body && bone) << where;

            auto* material = Named<ZozSurfacePhong>(*back, "Skin");
            ASSERT_TRUE(material) << where;
            EXPECT_DOUBLE_EQ(material->Diffuse.Get()[1], 0.5) << where;
            EXPECT_DOUBLE_EQ(material->Shininess.Get(), 12.0) << where;
            EXPECT_EQ(body->GetMaterialCount(), 1) << where;
            ZozFileTexture* texture = Named<ZozFileTexture>(*back, "Wood");
            ASSERT_TRUE(texture) << where;
            EXPECT_STREQ(texture->GetFileName(), "/nowhere/wood.png") << where;
            EXPECT_EQ(texture->GetAlphaSource(), ZozTexture::eBlack) << where;
            EXPECT_EQ(texture->GetCroppingLeft(), 1) << where;
            EXPECT_EQ(texture->GetCroppingTop(), 2) << where;
            EXPECT_EQ(texture->GetCroppingRight(), 3) << where;
            EXPECT_EQ(texture->GetCroppingBottom(), 4) << where;

            ZozMesh* mesh = body->GetMesh();
            ASSERT_TRUE(mesh) << where;
            ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 1) << where;
            auto* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0, ZozDeformer::eSkin));
            EXPECT_DOUBLE_EQ(skin->GetDeformAccuracy(), 25.0) << where;
            ASSERT_EQ(skin->GetClusterCount(), 1) << where;
            ZozCluster* cluster = skin->GetCluster(0);
            // Compares pointers: the link has to resolve to the very node found in the scene that
            // was read, not to a copy with the same name.
            EXPECT_EQ(cluster->GetLink(), bone) << where;
            EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive) << where;
            ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2) << where;
            EXPECT_EQ(cluster->GetControlPointIndices()[1], 2) << where;
            EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[0], 0.5) << where;
            ZozAMatrix linkBack;
            cluster->GetTransformLinkMatrix(linkBack);
            EXPECT_DOUBLE_EQ(linkBack.Get(3, 1), 5.0) << where;

            ASSERT_EQ(back->GetPoseCount(), 1) << where;
            ZozPose* pose = back->GetPose(0);
            EXPECT_TRUE(pose->IsBindPose()) << where;
            ASSERT_EQ(pose->GetCount(), 1) << where;
            // As with the cluster link, the pose entry must point at the scene's own bone.
            EXPECT_EQ(pose->GetNode(0), bone) << where;
            EXPECT_DOUBLE_EQ(pose->GetMatrix(0).Get(3, 1), 5.0) << where;

            ZozAnimStack* stack = Named<ZozAnimStack>(*back, "Walk");
            ASSERT_TRUE(stack) << where;
            // The layer is taken by position, so its name is not part of the check.
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(0);
            ASSERT_TRUE(layer) << where;
            ZozAnimCurve* curve = bone->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false);
            ASSERT_TRUE(curve) << where;
            ASSERT_EQ(curve->KeyGetCount(), 2) << where;
            // Index 1 is the second key, written as value 4 at 1 second. Both halves are checked,
            // since value and time could go wrong separately.
            EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 4.0f) << where;
            EXPECT_DOUBLE_EQ(curve->KeyGetTime(1).GetSecondDouble(), 1.0) << where;
            // The pose's scene holds its character alone; the nested older-generation read keeps it.
            EXPECT_EQ(back->GetCharacterPoseCount(), 1) << where;
            // Dropping the result here keeps the twelve scenes from piling up in the manager.
            back->Destroy();
        }
    }
}

// Offsets are applied while reading, so one writer and version are enough. The test drives the
// reader directly because the take descriptions must be edited between reading the options and
// reading the scene.
TEST_F(Zoz6ShadingRoundTrip, TakesMakeOneStackAndMoveByTheImportOffset)
{
    // Written once and shared by the three cases, each of which opens its own stream on the bytes.
    const std::string bytes = Write("ZOZ 6.0 binary (*.zoz)", "ZOZ201000");
    struct Case
    {
        ZozTakeInfo::EImportOffsetType mType;
        double mOffset;
        // Expected time of the first key in seconds. The source keys lie at 0 and 1, so an
        // absolute offset of 10 gives 10 and 11, and a relative one of 2 gives 2 and 3.
        double mFirstKey;
    };
    // Absolute: the take starts at the offset; relative: every key moves by it (0 moves nothing).
    const Case cases[] = {
        {ZozTakeInfo::eAbsolute, 10.0, 10.0}, {ZozTakeInfo::eRelative, 0.0, 0.0}, {ZozTakeInfo::eRelative, 2.0, 2.0}};
    for (const Case& c : cases) {
        ZozScene* back = ZozScene::Create(mManager, "Back");
        // The reader's own take descriptions decide the offsets.
        MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        // Initialize is not called on this importer, so its settings are put in place by hand
        // before the reader is built on it.
        importer->SetOrCreateIOSettings(nullptr, false);
        {
            // The reader receives references to the importer and its status, so the inner block
            // ends its life before the importer is destroyed.
            ZozReaderZoz6 reader(*mManager, *importer, 0, importer->GetStatus());
            ASSERT_TRUE(reader.FileOpen(&stream, nullptr));
            // Has to come before the take edits, since the test takes the descriptions from the
            // reader after this call, and Read then uses the changed values.
            ASSERT_TRUE(reader.GetReadOptions(true));
            ASSERT_TRUE(reader.GetTakeInfo() && reader.GetTakeInfo()->GetCount() == 1);
            ZozTakeInfo* take = (*reader.GetTakeInfo())[0];
            take->mImportOffsetType = c.mType;
            take->mImportOffset.SetSecondDouble(c.mOffset);
            ASSERT_TRUE(reader.Read(back)) << importer->GetStatus().GetErrorString();
            reader.FileClose();
        }
        importer->Destroy();
        // One stack of the take's name, its first layer holding the keys.
        ASSERT_EQ(back->mRootProperty.GetSrcObjectCount<ZozAnimStack>(), 1);
        ZozAnimStack* stack = back->mRootProperty.GetSrcObject<ZozAnimStack>(0);
        EXPECT_STREQ(stack->GetName(), "Walk");
        ZozAnimLayer* mine = stack->GetMember<ZozAnimLayer>(0);
        ASSERT_TRUE(mine);
        ZozNode* bone = Named<ZozNode>(*back, "Bone");
        ASSERT_TRUE(bone);
        ZozAnimCurve* curve = bone->LclTranslation.GetCurve(mine, "Lcl Translation", "X", false);
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->KeyGetCount(), 2);
        EXPECT_DOUBLE_EQ(curve->KeyGetTime(0).GetSecondDouble(), c.mFirstKey) << c.mOffset;
        // The gap of one second must survive, which shows that the take was moved as a whole and
        // not stretched.
        EXPECT_DOUBLE_EQ(curve->KeyGetTime(1).GetSecondDouble(), c.mFirstKey + 1.0) << c.mOffset;
        back->Destroy();
    }
}

// Both poses are set up once in mScene before the loop, and each round writes that same scene
// again.
TEST_F(Zoz6ShadingRoundTrip, CharacterPosesKeepTheirSceneThroughEveryWriter)
{
    // "Stance" gets a posed skeleton mapped by its character; "Blank" keeps only its fresh character, so its
    // nested scene holds no node record at all.
    ZozCharacterPose* stance = mScene->GetCharacterPose(0);
    ASSERT_TRUE(stance && stance->GetCharacter());
    ZozScene* poseScene = stance->GetPoseScene();
    // The skeleton is created in the pose's own scene, not in mScene, so it travels with the
    // nested scene.
    ZozNode* hips = ZozNode::Create(poseScene, "Hips");
    poseScene->GetRootNode()->AddChild(hips);
    ZozNode* spine = ZozNode::Create(poseScene, "Spine");
    hips->AddChild(spine);
    hips->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    spine->LclRotation.Set(ZozDouble3(10.0, 0.0, -5.0));
    spine->LclScaling.Set(ZozDouble3(2.0, 2.0, 2.0));
    ZozCharacterLink link;
    link.mNode = hips;
    // The offset of 7 lies along Y alone, away from the Z value used in the global position check
    // further down.
    link.mOffsetT = ZozVector4(0.0, 7.0, 0.0, 1.0);
    ASSERT_TRUE(stance->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
    ZozCharacterPose* blank = ZozCharacterPose::Create(mScene, "Blank");
    ASSERT_TRUE(blank && blank->GetCharacter());
    ZozCharacterLink named;
    // This link carries a template name and no node, so it tests that a link survives without a
    // skeleton to point at.
    named.mTemplateName = "LeftHandTemplate";
    ASSERT_TRUE(blank->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterLeftHand, named, true));

    // Does for character poses what Named does for other objects, but walks the scene's pose list.
    // The return type is spelled out because the two returns, a pose pointer and nullptr, would
    // otherwise deduce different types.
    auto poseNamed = [](ZozScene& scene, const char* name) -> ZozCharacterPose* {
        for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
            if (std::strcmp(scene.GetCharacterPose(i)->GetName(), name) == 0)
                return scene.GetCharacterPose(i);
        return nullptr;
    };
    for (const char* writer : kZoz6ShadingWriters) {
        for (const char* version : kZoz6ShadingVersions) {
            const std::string where = std::string(writer) + " " + version;
            ZozScene* back = Read(Write(writer, version));
            ASSERT_TRUE(back) << where << ": " << mMessage;
            // The pose from Build plus "Blank" makes two.
            ASSERT_EQ(back->GetCharacterPoseCount(), 2) << where;
            ZozCharacterPose* read = poseNamed(*back, "Stance");
            ASSERT_TRUE(read) << where;
            ZozNode* readHips = read->GetRootNode()->FindChild("Hips", false, false);
            ASSERT_TRUE(readHips) << where;
            ZozNode* readSpine = readHips->FindChild("Spine", false, false);
            ASSERT_TRUE(readSpine) << where;
            EXPECT_EQ(readHips->LclTranslation.Get()[1], 2.0) << where;
            EXPECT_EQ(readSpine->LclRotation.Get()[2], -5.0) << where;
            EXPECT_EQ(readSpine->LclScaling.Get()[0], 2.0) << where;
            ZozAMatrix global;
            ASSERT_TRUE(read->GetGlobalPosition(ZozCharacter::eCharacterHips, global)) << where;
            // Hips sits directly under the root, so its global translation equals its local one,
            // (1, 2, 3), and Z is 3.
            EXPECT_DOUBLE_EQ(global.GetT()[2], 3.0) << where;
            ZozCharacterLink readLink;
            ASSERT_TRUE(read->GetCharacter() &&
                        read->GetCharacter()->GetCharacterLink(ZozCharacter::eCharacterHips, &readLink))
                << where;
            // The link must name the node inside the pose scene that was read, which shows that
            // the mapping was reconnected there and does not point back at the source skeleton.
            EXPECT_EQ(readLink.mNode, readHips) << where;
            EXPECT_DOUBLE_EQ(readLink.mOffsetT.mData[1], 7.0) << where;

            ZozCharacterPose* readBlank = poseNamed(*back, "Blank");
            ASSERT_TRUE(readBlank && readBlank->GetCharacter()) << where;
            // No children under the root means that reading did not invent nodes for a pose that
            // had none.
            EXPECT_EQ(readBlank->GetRootNode()->GetChildCount(), 0) << where;
            ZozCharacterLink readNamed;
            ASSERT_TRUE(readBlank->GetCharacter()->GetCharacterLink(ZozCharacter::eCharacterLeftHand, &readNamed))
                << where;
            EXPECT_STREQ(readNamed.mTemplateName.Buffer(), "LeftHandTemplate") << where;
            back->Destroy();
        }
    }
}

} // namespace
