// The object dispatch, "Model" and "NodeAttribute" records, "Connect" tags and the fix-ups after a read.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fileio/zoz6/zoz6_fixture.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;
using zudavi_test::Zoz6File;

namespace {

// Checks which objects, attributes and connections the reader makes from hand-written object
// records. Most tests put together record text with Model and string literals, wrap it with
// Zoz6File, import it and look the results up by name. Node finds nodes, Member finds scene
// members of any class, and Property finds a property on an object. The later tests cover the
// steps that run after the records are read, such as taking producer cameras into the scene's
// settings and correcting old inherit types. Several of these repeat the read with other objects
// alive beside the scene, because the result must not depend on them.
class Zoz6Objects : public zudavi_test::Zoz6ReadTest
{
protected:
    // The scene member named so, of any class.
    ZozObject* Member(const char* name)
    {
        // Names are compared without the class prefix, so "Geometry::G1" is found as "G1". When
        // several members share a name the first in the scene's order is returned, and null when
        // there is none.
        for (int i = 0, count = mScene->mRootProperty.GetSrcObjectCount(); i < count; ++i)
            if (std::strcmp(mScene->mRootProperty.GetSrcObject(i)->GetName(), name) == 0)
                return mScene->mRootProperty.GetSrcObject(i);
        return nullptr;
    }
};

// Gives one record for the Objects section. The fields must bring their own two tabs and line
// ends, and an empty string makes a record with an empty block.
std::string Model(const char* name, const char* subtype, const std::string& fields)
{
    return std::string("\tModel: \"Model::") + name + "\", \"" + subtype + "\" {\n" + fields + "\t}\n";
}

TEST_F(Zoz6Objects, EmptyModelSubtypesAndGenericRecords)
{
    // The two Geometry records share a subtype to show that they share one class, while Gadget is
    // a family the reader has no class for.
    std::string objects = Model("Camera Switcher", "", "\t\tCameraId: 2\n") + Model("Plain", "", "") +
                          "\tGeometry: \"Geometry::G1\", \"Blob\" {\n\t}\n"
                          "\tGeometry: \"Geometry::G2\", \"Blob\" {\n\t}\n"
                          "\tGadget: \"Gadget::W\", \"Thing\" {\n\t\tProperties60:  {\n"
                          "\t\t\tProperty: \"Level\", \"int\", \"U\",3\n\t\t}\n\t}\n"
                          "\tMaterial: \"Material::M\", \"Phong\" {\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Model,Geometry,Gadget,Material", objects))) << Message();
    ZozNode* switcherNode = Node("Camera Switcher");
    ASSERT_TRUE(switcherNode);
    // The scene took the file's switcher node as its own.
    EXPECT_EQ(mScene->GetCameraSettings().GetCameraSwitcher()->GetDefaultCameraIndex(), 2);
    // A mesh node without geometry records holds an empty mesh.
    ASSERT_TRUE(Node("Plain"));
    ASSERT_TRUE(Node("Plain")->GetNodeAttribute());
    EXPECT_EQ(Node("Plain")->GetNodeAttribute()->GetAttributeType(), ZozNodeAttribute::eMesh);
    ZozObject* g1 = Member("G1");
    ZozObject* g2 = Member("G2");
    ASSERT_TRUE(g1 && g2);
    // The class name is the record's family, an underscore and the subtype: "Geometry" and "Blob"
    // give "Geometry_Blob". The second record finds the class made for the first instead of making
    // another.
    EXPECT_STREQ(g1->GetRuntimeClassId().GetName(), "Geometry_Blob");
    EXPECT_EQ(g1->GetRuntimeClassId(), g2->GetRuntimeClassId());
    EXPECT_TRUE(g1->GetRuntimeClassId().Is(ZozGeometry::ClassId));
    ZozObject* gadget = Member("W");
    ASSERT_TRUE(gadget);
    EXPECT_STREQ(gadget->GetRuntimeClassId().GetName(), "Gadget_Thing");
    // The property is not part of a known class; it comes from the row in the record's
    // Properties60 block, with its type and value.
    EXPECT_EQ(Property(gadget, "Level").Get<int>(), 3);
    // The subtype names the shading model.
    ASSERT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozSurfaceMaterial>(), 1);
    EXPECT_TRUE(mScene->mRootProperty.GetSrcObject<ZozSurfaceMaterial>(0)->GetClassId().Is(ZozSurfacePhong::ClassId));
}

TEST_F(Zoz6Objects, ClassesNamedByWordsMustBeFileClassesOfTheFamily)
{
    // "ZozScene" is a class, but no "Gadget"; "ZozIOSettings" is no file class at all.
    std::string objects = "\tGadget: \"Gadget::A\", \"ZozMesh\" {\n\t}\n"
                          "\tGadget: \"Gadget::B\", \"ZozIOSettings\" {\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Gadget", objects))) << Message();
    ASSERT_TRUE(Member("A") && Member("B"));
    // A subtype that names a file class is used as the class itself, while one that does not is
    // joined to the family name, as for an unknown word.
    EXPECT_STREQ(Member("A")->GetRuntimeClassId().GetName(), "ZozMesh");
    EXPECT_STREQ(Member("B")->GetRuntimeClassId().GetName(), "Gadget_ZozIOSettings");
}

TEST_F(Zoz6Objects, PosesAndDeformersOutsideASceneMakeNothing)
{
    // A scene takes both poses; another document neither, nor any object for them.
    std::string objects = "\tPose: \"Pose::Bind\", \"BindPose\" {\n\t\tType: \"BindPose\"\n\t}\n"
                          "\tPose: \"Pose::Odd\", \"Elsewhere\" {\n\t}\n"
                          "\tDeformer: \"Deformer::D\", \"Gadget\" {\n\t}\n";
    // Plain document instead of the fixture's scene; it is handed to Import as the target of the
    // read.
    ZozDocument* document = ZozDocument::Create(mManager, "Doc");
    ASSERT_TRUE(Import(Zoz6File("Pose,Deformer", objects), {}, document)) << Message();
    for (int i = 0; i < document->mRootProperty.GetSrcObjectCount(); ++i)
        ADD_FAILURE() << "made " << document->mRootProperty.GetSrcObject(i)->GetName();
    // Searching the whole manager also finds a pose that was created but never connected to the
    // document, which the loop above would not see.
    for (int i = 0; i < mManager->GetObjectCount(); ++i)
        EXPECT_FALSE(mManager->GetObject(i)->GetClassId().Is(ZozPose::ClassId)) << mManager->GetObject(i)->GetName();
}

TEST_F(Zoz6Objects, SameNamedRecordsBothMakeObjectsAndTheFirstKeepsTheName)
{
    // Two records with the same full name, followed by a child whose connection can only say
    // "Model::Twin".
    std::string objects = Model("Twin", "Null", "\t\tVersion: 232\n") + Model("Twin", "Null", "\t\tVersion: 232\n") +
                          Model("Child", "Null", "");
    std::string connections = "Connections:  {\n\tConnect: \"OO\", \"Model::Child\", \"Model::Twin\"\n}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", objects, connections))) << Message();
    int twins = 0;
    ZozNode* first = nullptr;
    for (int i = 0, count = mScene->mRootProperty.GetSrcObjectCount<ZozNode>(); i < count; ++i) {
        ZozNode* node = mScene->mRootProperty.GetSrcObject<ZozNode>(i);
        // The count goes up only when the name matches, so first is set at the first twin in the
        // scene's order and not again at the second.
        if (std::strcmp(node->GetName(), "Twin") == 0 && ++twins == 1)
            first = node;
    }
    EXPECT_EQ(twins, 2);
    ASSERT_TRUE(Node("Child"));
    // The name in the connection means the object that was entered first, so the second twin gets
    // no child.
    EXPECT_EQ(Node("Child")->GetParent(), first);
}

// ---- "Model" fields

struct NodeCase
{
    // Text of the fields inside the record; the members after it are the values expected on the
    // node.
    const char* mFields;
    bool mInheritFix;
    // The shading and culling modes are held as the numeric values of their enums, which the test
    // casts to int.
    int mShading;
    int mCulling;
};

// The inherit type needs its fix when the version is below 232 or not given: 231 and the third row
// say true, 232 and 300 say false. The shading letters T, Z and W give 4, 0 and 1. Culling
// clockwise gives 2 and counter-clockwise 1, while an unknown word such as "Sideways" or no field
// at all gives 0.
const NodeCase kNodeCases[] = {
    {"\t\tVersion: 231\n\t\tShading: T\n\t\tCulling: \"CullingOnCW\"\n", true, 4, 2},
    {"\t\tVersion: 232\n\t\tShading: Z\n", false, 0, 0},
    {"\t\tShading: W\n\t\tCulling: \"CullingOnCCW\"\n", true, 1, 1},
    {"\t\tVersion: 300\n\t\tCulling: \"Sideways\"\n", false, 0, 0},
};

TEST_F(Zoz6Objects, NodeDisplayFields)
{
    for (const NodeCase& c : kNodeCases) {
        ASSERT_TRUE(Import(Zoz6File("Model", Model("N", "Null", c.mFields)))) << c.mFields;
        ZozNode* node = Node("N");
        ASSERT_TRUE(node) << c.mFields;
        EXPECT_EQ(node->mInheritTypeNeedsFix, c.mInheritFix) << c.mFields;
        EXPECT_EQ(int(node->GetShadingMode()), c.mShading) << c.mFields;
        EXPECT_EQ(int(node->GetCullingMode()), c.mCulling) << c.mFields;
    }
}

TEST_F(Zoz6Objects, AttributeKinds)
{
    // The records for New, Cam and Cam2 leave out most fields, so the checks below also pin down
    // the values taken when a field is absent.
    std::string objects =
        Model("Limb", "LimbNode", "\t\tSize: 0.5\n\t\tNodeAttributeName: \"NodeAttribute::Limb_Att\"\n") +
        Model("Old", "Light", "\t\tLightTypeVersion: 201\n\t\tIntensity: 5\n\t\tCastLight: 0\n") +
        Model("New", "Light", "\t\tLightTypeVersion: 202\n\t\tLightType: 2\n") +
        Model("Cam", "Camera", "\t\tPosition: 1,2,3\n\t\tNodeAttributeName: \"NodeAttribute::Shared\"\n") +
        Model("Cam2", "Camera", "\t\tPosition: 9,9,9\n\t\tNodeAttributeName: \"NodeAttribute::Shared\"\n");
    ASSERT_TRUE(Import(Zoz6File("Model", objects))) << Message();
    ZozSkeleton* limb = Node("Limb") ? Node("Limb")->GetSkeleton() : nullptr;
    ASSERT_TRUE(limb);
    EXPECT_EQ(limb->GetSkeletonType(), ZozSkeleton::eLimbNode);
    // The top-level size of a limb node is stored divided by 100, so 0.5 in the file is 50 on the
    // skeleton.
    EXPECT_DOUBLE_EQ(limb->Size.Get(), 50.0);
    ZozLight* old = Node("Old")->GetLight();
    ZozLight* made = Node("New")->GetLight();
    ASSERT_TRUE(old && made);
    // LightTypeVersion decides the intensity: the record of version 201 ends at 100 although it
    // says 5, and the one of version 202, which gives no intensity, ends at 0.
    EXPECT_DOUBLE_EQ(old->Intensity.Get(), 100.0);
    EXPECT_FALSE(old->CastLight.Get());
    EXPECT_DOUBLE_EQ(made->Intensity.Get(), 0.0);
    EXPECT_EQ(int(made->LightType.Get()), 2);
    EXPECT_TRUE(made->CastLight.Get());
    ZozCamera* camera = Node("Cam")->GetCamera();
    ASSERT_TRUE(camera);
    EXPECT_DOUBLE_EQ(camera->Position.Get()[2], 3.0);
    // The camera record gives only a position, so this and the next three values are what the
    // reader leaves for fields that are absent.
    EXPECT_TRUE(camera->ShowInfoOnMoving.Get());
    EXPECT_FALSE(camera->ShowAudio.Get());
    EXPECT_DOUBLE_EQ(camera->AudioColor.Get()[1], 1.0);
    EXPECT_DOUBLE_EQ(camera->OrthoZoom.Get(), 1.0);
    // The second node takes the attribute read for the first; its own fields are not read.
    EXPECT_EQ(Node("Cam2")->GetCamera(), camera);
    // Still the 1 of the first record; reading the second record's fields into the shared camera
    // would have made it 9.
    EXPECT_DOUBLE_EQ(camera->Position.Get()[0], 1.0);
}

// A limb's "Properties" block holds its size and colour; the block is read once, whatever else the record holds.
// The binary file is written by the record stream, the text one by hand.
TEST_F(Zoz6Objects, LimbPropertiesBlockGivesSizeAndColour)
{
    // Writes the same fields in the same order as the text below, so that one set of checks serves
    // both forms of the file.
    auto limb = [](ZozIO& io, const char* name, const char* subtype) {
        io.FieldWriteBegin("Model");
        io.FieldWriteS((std::string("Model::") + name).c_str());
        io.FieldWriteS(subtype);
        io.FieldWriteBlockBegin();
        io.FieldWriteD("LimbLength", 2.0);
        io.FieldWriteD("Size", 0.5);
        io.FieldWriteBegin("Properties");
        io.FieldWriteBlockBegin();
        // Expected back as 3, without the factor of 100 that applies to a limb node's top-level
        // size. The 0.5 above it would give 50, so the result tells which of the two was used.
        io.FieldWriteD("Size", 3.0);
        const double red[3] = {1.0, 0.0, 0.0};
        io.FieldWriteDn("Color", red, 3);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    };
    const std::string binary = zudavi_test::Zoz6Binary([&](ZozIO& io) {
        io.FieldWriteBegin("Definitions");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("ObjectType");
        io.FieldWriteS("Model");
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        limb(io, "Limb", "Limb");
        limb(io, "Node", "LimbNode");
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    const std::string fields = "\t\tLimbLength: 2\n\t\tSize: 0.5\n\t\tProperties:  {\n\t\t\tSize: 3\n"
                               "\t\t\tColor: 1,0,0\n\t\t}\n";
    const std::string text = Zoz6File("Model", Model("Limb", "Limb", fields) + Model("Node", "LimbNode", fields));
    // Both containers must give the same skeletons. The records have no connections, and the nodes
    // are still found by name.
    for (const std::string& bytes : {binary, text}) {
        ASSERT_TRUE(Import(bytes)) << Message();
        for (const char* name : {"Limb", "Node"}) {
            ZozSkeleton* skeleton = Node(name) ? Node(name)->GetSkeleton() : nullptr;
            ASSERT_TRUE(skeleton) << name;
            // The block's size wins over a limb node's top-level one.
            EXPECT_DOUBLE_EQ(skeleton->Size.Get(), 3.0) << name;
            const ZozColor colour = skeleton->GetLimbNodeColor();
            EXPECT_DOUBLE_EQ(colour.mRed, 1.0) << name;
            EXPECT_DOUBLE_EQ(colour.mGreen, 0.0) << name;
            EXPECT_DOUBLE_EQ(colour.mBlue, 0.0) << name;
        }
        // Checked for the Limb subtype only.
        EXPECT_DOUBLE_EQ(Node("Limb")->GetSkeleton()->LimbLength.Get(), 2.0);
    }
}

// ---- Connections

TEST_F(Zoz6Objects, ConnectTags)
{
    std::string objects = Model("Cam", "Camera", "\t\tNodeAttributeName: \"NodeAttribute::CamAtt\"\n") +
                          Model("Plain", "Null", "") + Model("Vis", "Null", "") +
                          "\tTexture: \"Texture::T1\", \"\" {\n\t}\n\tTexture: \"Texture::T2\", \"\" {\n\t}\n"
                          "\tTexture: \"Texture::T3\", \"\" {\n\t}\n";
    // Each record gives a tag, then the source, then the destination; "OP" and "EP" end with a
    // property name. The first link is repeated on purpose. The last three records have an unknown
    // source, an unknown tag and an object that does not exist, and none of them may fail the
    // read.
    std::string connections = "Connections:  {\n"
                              "\tConnect: \"OO\", \"Texture::T1\", \"Model::Cam\"\n"
                              "\tConnect: \"OO\", \"Texture::T1\", \"Model::Cam\"\n"
                              "\tConnect: \"OO\", \"Texture::T2\", \"Model::Plain\"\n"
                              "\tConnect: \"OP\", \"Texture::T3\", \"Model::Cam\", \"Background Texture\"\n"
                              "\tConnect: \"EP\", \"Whatever\", \"Model::Vis\", \"Visibility\"\n"
                              "\tConnect: \"OOO\", \"Model::Plain\", \"Model::Vis\"\n"
                              "\tConnect: \"PO\", \"Model::Missing\", \"Visibility\", \"Model::Vis\"\n"
                              "}\n";
    ASSERT_TRUE(Import(Zoz6File("Model,Texture", objects, connections))) << Message();
    ZozCamera* camera = Node("Cam")->GetCamera();
    ASSERT_TRUE(camera);
    ZozObject* t1 = Member("T1");
    ZozObject* t2 = Member("T2");
    ZozObject* t3 = Member("T3");
    ASSERT_TRUE(t1 && t2 && t3);
    EXPECT_TRUE(camera->mRootProperty.IsConnectedSrcObject(t1));
    // The repeated record must not connect the texture twice. T3 is connected to a property of the
    // camera and not to the camera itself, so it does not count here either.
    EXPECT_EQ(camera->mRootProperty.GetSrcObjectCount<ZozTexture>(), 1);
    // A texture connected to a camera's node goes to the camera attribute instead of the node,
    // whereas T2 on a node without a camera stays on the node.
    EXPECT_FALSE(Node("Cam")->mRootProperty.IsConnectedSrcObject(t1));
    EXPECT_TRUE(Node("Plain")->mRootProperty.IsConnectedSrcObject(t2));
    // The record names the node, but the property is found on the node's camera.
    EXPECT_TRUE(Property(camera, "Background Texture").IsConnectedSrcObject(t3));
    // The source "Whatever" names no object, and for an "EP" record the scene itself is connected
    // in its place.
    EXPECT_TRUE(Property(Node("Vis"), "Visibility").IsConnectedSrcObject(mScene));
    // The tag "OOO" is not known, so the record makes no link and Plain gets no parent.
    EXPECT_EQ(Node("Plain")->GetParent(), nullptr);
}

// ---- Fix-ups

TEST_F(Zoz6Objects, ProducerCamerasAndLegacyLightAngles)
{
    // The light has its angles only in property rows with the old names "HotSpot" and "Cone
    // angle".
    std::string objects =
        Model("Producer Top", "Camera", "\t\tPosition: 0,500,0\n\t\tNodeAttributeName: \"NodeAttribute::Top\"\n") +
        "\tModel: \"Model::Spot\", \"Light\" {\n\t\tProperties60:  {\n"
        "\t\t\tProperty: \"HotSpot\", \"Number\", \"AUN\",20\n"
        "\t\t\tProperty: \"Cone angle\", \"Number\", \"AUN\",45\n\t\t}\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", objects))) << Message();
    // The node is gone after the read: the scene's camera settings hold the producer camera, with
    // the position from the record.
    EXPECT_EQ(Node("Producer Top"), nullptr);
    ZozCamera* top = mScene->GetCameraSettings().GetCameraProducerTop();
    ASSERT_TRUE(top);
    EXPECT_DOUBLE_EQ(top->Position.Get()[1], 500.0);
    ZozLight* light = Node("Spot")->GetLight();
    ASSERT_TRUE(light);
    // "HotSpot" becomes the inner angle, 20, and "Cone angle" the outer one, 45.
    EXPECT_DOUBLE_EQ(light->InnerAngle.Get(), 20.0);
    EXPECT_DOUBLE_EQ(light->OuterAngle.Get(), 45.0);
}

// Whether the walk over the nodes' attributes can be left out is told by the cameras that live, in this manager
// and in others: producer records are taken, and other camera nodes kept, whichever cameras live beside them.
TEST_F(Zoz6Objects, ProducerCamerasTakenWhateverCamerasLive)
{
    // Each value stands for what lives beside the scene during the read: nothing, a scene in
    // another manager, or a camera or a switcher that belongs to no scene.
    enum EBeside { eNothing, eOtherScene, eLooseCamera, eLooseSwitcher };
    for (EBeside beside : {eNothing, eOtherScene, eLooseCamera, eLooseSwitcher}) {
        SCOPED_TRACE(int(beside));
        ZozManager* other = beside == eOtherScene ? ZozManager::Create() : nullptr;
        ZozScene* otherScene = other ? ZozScene::Create(other, "Other") : nullptr;
        // The cast gives the branches a common type, since pointers to two different classes
        // cannot meet in one conditional expression.
        ZozObject* loose = beside == eLooseCamera     ? static_cast<ZozObject*>(ZozCamera::Create(mManager, "Loose"))
                           : beside == eLooseSwitcher ? ZozCameraSwitcher::Create(mManager, "Loose")
                                                      : nullptr;
        for (bool withProducer : {false, true}) {
            // The camera node must be kept in both passes, and the plain node stands before it in
            // the file, so the walk over the nodes has to go past one without a camera.
            std::string objects = Model("B Plain", "", "") + Model("A Camera", "Camera", "\t\tPosition: 1,2,3\n");
            if (withProducer)
                objects += Model("Producer Top", "Camera", "\t\tPosition: 0,500,0\n");
            ASSERT_TRUE(Import(Zoz6File("Model", objects))) << Message();
            ASSERT_TRUE(Node("B Plain"));
            ASSERT_TRUE(Node("A Camera"));
            EXPECT_TRUE(Node("A Camera")->GetCamera());
            EXPECT_EQ(Node("Producer Top"), nullptr);
            ZozCamera* top = mScene->GetCameraSettings().GetCameraProducerTop();
            // The settings have a top camera whether or not the file has a record for it; only its
            // position depends on the record.
            ASSERT_TRUE(top);
            if (withProducer)
                EXPECT_DOUBLE_EQ(top->Position.Get()[1], 500.0);
        }
        // Removed before the next pass, which would otherwise run with this object still alive and
        // not test the case it names. The other scene goes before the manager that made it.
        if (loose)
            loose->Destroy();
        if (otherScene)
            otherScene->Destroy();
        if (other)
            other->Destroy();
    }
}

// Without a geometry anywhere the texture pass after a read is only its first step; with one it walks every node.
// Materials of nodes without geometry stay as they were connected either way.
TEST_F(Zoz6Objects, MaterialsOfNodesWithoutGeometryStayWhateverGeometryLives)
{
    for (bool looseMesh : {false, true}) {
        SCOPED_TRACE(looseMesh);
        // This mesh lives in the manager but in no scene, and the file itself has no geometry. It
        // is therefore the only thing that differs between the two passes.
        ZozMesh* loose = looseMesh ? ZozMesh::Create(mManager, "Loose") : nullptr;
        const std::string objects = Model("N", "Null", "") + "\tMaterial: \"Material::M\", \"Phong\" {\n\t}\n" +
                                    "\tMaterial: \"Material::Unused\", \"Phong\" {\n\t}\n";
        // Material M is connected to the node, while Unused has no connection at all and must
        // still be a member of the scene afterwards.
        const std::string file = Zoz6File("Model,Material", objects,
                                          "Connections:  {\n\tConnect: \"OO\", \"Model::N\", \"Model::Scene\"\n"
                                          "\tConnect: \"OO\", \"Material::M\", \"Model::N\"\n}\n");
        ASSERT_TRUE(Import(file)) << Message();
        ZozNode* node = Node("N");
        ASSERT_TRUE(node);
        ASSERT_EQ(node->GetMaterialCount(), 1);
        EXPECT_STREQ(node->GetMaterial(0)->GetName(), "M");
        EXPECT_TRUE(Member("Unused"));
        if (loose)
            loose->Destroy();
    }
}

// Bones of old node records under a parent that is no bone take the inherit type their records meant; bones of
// newer records, and files without an old record, keep what the rows say.
TEST_F(Zoz6Objects, OldBoneRecordsUnderOtherNodesTakeTheirInheritType)
{
    // The two passes differ only in the version of the record "Old"; the pass with 232 is the file
    // without any old record.
    for (bool oldRecord : {false, true}) {
        SCOPED_TRACE(oldRecord);
        // Both bones get the same inherit type from the file, 2, which reads back as eInheritRrs
        // when nothing corrects it.
        const std::string row = "\t\tProperties60:  {\n\t\t\tProperty: \"InheritType\", \"enum\", \"\",2\n\t\t}\n";
        const std::string objects =
            Model("Parent", "Null", "\t\tVersion: 232\n") +
            Model("Old", "Limb", std::string("\t\tVersion: ") + (oldRecord ? "231" : "232") + "\n" + row) +
            Model("New", "Limb", "\t\tVersion: 232\n" + row);
        const std::string file = Zoz6File("Model", objects,
                                          "Connections:  {\n\tConnect: \"OO\", \"Model::Parent\", \"Model::Scene\"\n"
                                          "\tConnect: \"OO\", \"Model::Old\", \"Model::Parent\"\n"
                                          "\tConnect: \"OO\", \"Model::New\", \"Model::Parent\"\n}\n");
        ASSERT_TRUE(Import(file)) << Message();
        ASSERT_TRUE(Node("Old") && Node("New"));
        ASSERT_TRUE(Node("Old")->GetSkeleton());
        // Starts from a value that neither pass expects, so a call that leaves it untouched fails
        // the check.
        ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
        Node("Old")->GetTransformationInheritType(type);
        // Version 231 is below 232, so the type from the row is replaced by eInheritRSrs because
        // the parent is a null node. At version 232 the row's value stays.
        EXPECT_EQ(type, oldRecord ? ZozTransform::eInheritRSrs : ZozTransform::eInheritRrs);
        // The bone of version 232 keeps its row in both passes, even beside an old record under
        // the same parent.
        Node("New")->GetTransformationInheritType(type);
        EXPECT_EQ(type, ZozTransform::eInheritRrs);
    }
}

} // namespace
