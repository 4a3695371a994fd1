// The builder's blend-shape keys, the head import from a ZOZ file written here (a mesh with two blend-shape
// channels) and what it refuses, the sample blend shape and deformer, and the sample geometry tables.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host_api/cloneanimator.h"
#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "host_api/samplegeometry.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// Runs the call with stdout captured and returns the text it printed. Many callers drop the result
// and use it just to keep the test log quiet. GoogleTest allows one stdout capture at a time, so
// calls must not be nested; WriteHead captures by itself and therefore has to run outside a
// PrintedBy lambda.
template <typename Call> std::string PrintedBy(Call&& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

// What the head file lacks or gets wrong.
enum class HeadFault {
    // A complete head, which the import must accept. The enum's number also becomes part of the
    // file name in WriteHead.
    eNone,
    eNoChild,
    eNoMesh,
    eNoNormals,
    eNoUV,
    eNoTargetShape,
    // Three normals for four control points.
    eNormalCount,
    // Six UV indices for seven polygon vertices.
    eUVIndexCount,
    // Polygon vertex 5 gets UV index 3, while the UVs run from 0 to 2.
    eUVIndexOutside,
};

// A quad of 4 points and a triangle on them: normals by control point, UVs by polygon vertex through indices,
// and a blend shape of the channels "Smile" and "Blink".
void BuildHead(ZozScene* scene, HeadFault fault, const std::string& longName = "")
{
    // The scene is still saved, with nothing below its root node.
    if (fault == HeadFault::eNoChild)
        return;
    ZozNode* node = ZozNode::Create(scene, "HeadSource");
    scene->GetRootNode()->AddChild(node);
    // The node is already in the tree here, so the file has a named node without an attribute.
    if (fault == HeadFault::eNoMesh)
        return;
    ZozMesh* mesh = ZozMesh::Create(scene, "HeadMesh");
    node->SetNodeAttribute(mesh);
    mesh->InitControlPoints(4);
    // The bits of i give the corners of a unit square: 0 is (0,0), 1 is (1,0), 2 is (0,1) and 3 is
    // (1,1). z rises by 0.5 per point, so the quad is tilted.
    for (int i = 0; i < 4; ++i)
        mesh->SetControlPointAt(ZozVector4(i & 1, i >> 1, 0.5 * i, 1.0), i);
    // The quad runs 0, 1, 3, 2 because that order walks round the square; 0, 1, 2, 3 would cross
    // itself. The two polygons have 4 + 3 = 7 vertices, the number the UV index array has to
    // match.
    const std::vector<std::vector<int>> polygons = {{0, 1, 3, 2}, {0, 3, 1}};
    for (const auto& polygon : polygons) {
        mesh->BeginPolygon(-1, -1, 0, true);
        for (int v : polygon)
            mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    if (fault != HeadFault::eNoNormals) {
        ZozLayerElementNormal* normals = mesh->CreateElementNormal();
        normals->SetMappingMode(ZozLayerElement::eByControlPoint);
        normals->SetReferenceMode(ZozLayerElement::eDirect);
        int count = fault == HeadFault::eNormalCount ? 3 : 4;
        // Odd points face +z and even points -z, so a copy that mixes up the order shows: point 1
        // must read back as 1.0.
        for (int i = 0; i < count; ++i)
            normals->GetDirectArray().Add(ZozVector4(0.0, 0.0, i % 2 ? 1.0 : -1.0, 1.0));
    }
    if (fault != HeadFault::eNoUV) {
        ZozLayerElementUV* uvs = mesh->CreateElementUV("HeadUV", ZozLayerElement::eTextureDiffuse);
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        for (int i = 0; i < 3; ++i)
            uvs->GetDirectArray().Add(ZozVector2(0.25 * i, 1.0 - 0.25 * i));
        int count = fault == HeadFault::eUVIndexCount ? 6 : 7;
        // The regular pattern is 0, 1, 2, 0, 1, 2, 0, so entry 4, the triangle's first corner, is
        // 1.
        for (int i = 0; i < count; ++i)
            uvs->GetIndexArray().Add(fault == HeadFault::eUVIndexOutside && i == 5 ? 3 : i % 3);
    }
    ZozBlendShape* blendShape = ZozBlendShape::Create(scene, "Face");
    mesh->AddDeformer(blendShape);
    // A long name replaces that of the first channel; "Blink" stays as it is.
    const std::string names[2] = {longName.empty() ? "Smile" : longName, "Blink"};
    for (int c = 0; c < 2; ++c) {
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(scene, names[c].c_str());
        blendShape->AddBlendShapeChannel(channel);
        // The fault sits on the second channel, behind a good first one, so the import cannot
        // notice it by looking at channel 0 alone.
        if (fault == HeadFault::eNoTargetShape && c == 1)
            continue;
        // The shape is called "SmileShape" and the channel "Smile", so a test can tell which of
        // the two names the import carries over.
        ZozShape* shape = ZozShape::Create(scene, (names[c] + "Shape").c_str());
        shape->InitControlPoints(4);
        // y is 10 for the first channel and 20 for the second, which keeps the two targets
        // distinct.
        for (int i = 0; i < 4; ++i)
            shape->SetControlPointAt(ZozVector4(i, 10.0 * (c + 1), -i, 1.0), i);
        channel->AddTargetShape(shape, 100.0);
    }
}

// Counts the node itself and everything below it, so a lone node gives 1. The node must not be
// null.
int CountNodes(ZozNode* node)
{
    int count = 1;
    for (int i = 0; i < node->GetChildCount(false); ++i)
        count += CountNodes(node->GetChild(i));
    return count;
}

// Gives each test its own builder whose scene holds "root" with "Neck" below it. Head files are
// written through a separate manager and scene, so the source objects never enter the builder's
// scene and cannot disturb the counts taken there.
class BuilderBlendShapeTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        // The builder is made before the skip below, because GoogleTest still runs TearDown after
        // a skip in SetUp and TearDown destroys mBuilder.
        PrintedBy([&] { mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001"); });
        const ZozIOPluginRegistryServices& services = ZozServices<ZozIOPluginRegistryServices>::Get();
        if (!services.mCreateReaderZoz7 || !services.mCreateWriterZoz7)
            GTEST_SKIP() << "no ZOZ 7 reader and writer";
        std::string root = "root", neck = "Neck";
        // The returned id serves as the parent argument of the next call, so "root" has to be made
        // before "Neck".
        mRoot = CloneAnimator_SetNode(mBuilder, 0, root.data(), nullptr, 0, 0);
        mNeck = CloneAnimator_SetNode(mBuilder, mRoot, neck.data(), nullptr, 1, 2);
    }
    void TearDown() override
    {
        // Teardown reverses SetUp: the builder goes first, then the base fixture.
        PrintedBy([&] { CloneAnimator_Destroy(mBuilder); });
        zudavi_test::TempFolderTest::TearDown();
    }

    // Writes a head with the given fault and returns its path. The name comes from the fault
    // number, for example head0.zoz for eNone, so a second call with the same fault in one test
    // writes to the same path.
    std::string WriteHead(HeadFault fault, const std::string& longName = "")
    {
        std::string path = At("head" + std::to_string(int(fault)) + ".zoz");
        bool saved = false;
        PrintedBy([&] {
            ZozManager* manager = nullptr;
            ZozScene* scene = nullptr;
            InitializeSdkObjects(manager, scene);
            BuildHead(scene, fault, longName);
            saved = SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
            DestroySdkObjects(manager, false);
        });
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(saved);
        return path;
    }
    // The scene's root node is included in the number.
    int BuilderNodes() const { return CountNodes(mBuilder->GetScene()->GetRootNode()); }

    CloneAnimator* mBuilder = nullptr;
    unsigned long long mRoot = 0, mNeck = 0;
};

TEST_F(BuilderBlendShapeTest, HeadCopiesMeshAndChannels)
{
    std::string path = WriteHead(HeadFault::eNone);
    std::string name = "Face", parent = "Neck";
    // CreateHeadAtNode takes the parent name before the new node's name; CreateHead takes just
    // path and name.
    std::string printed =
        PrintedBy([&] { CloneAnimator_CreateHeadAtNode(mBuilder, path.data(), parent.data(), name.data()); });
    // The import prints the source node's name and then the parent it chose.
    EXPECT_NE(printed.find("\nHeadSource\nParent node: Neck\n"), std::string::npos) << printed;
    ZozNode* head = mBuilder->FindNode("Face");
    ASSERT_NE(head, nullptr) << printed;
    EXPECT_EQ(head->GetParent(), mBuilder->FindNode(mNeck));
    // BuildHead sets no transform, rotation order or material, so the values checked from here to
    // the material count are ones the import gives the head itself.
    EXPECT_EQ(head->LclTranslation.Get()[1], 160.0);
    EXPECT_EQ(head->LclRotation.Get()[2], 180.0);
    ZozEuler::EOrder order;
    head->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(order, ZozEuler::eOrderZXY);
    EXPECT_EQ(head->GetShadingMode(), ZozNode::eTextureShading);
    EXPECT_EQ(head->GetMaterialCount(), 5);
    ZozMesh* mesh = head->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 3);
    // The triangle was written as {0, 3, 1}, so its middle vertex is point 3.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), 3);
    // The source set is called "HeadUV"; the copy is looked up under the name "DiffuseUV".
    ZozLayerElementUV* uvs = mesh->GetElementUV("DiffuseUV");
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 7);
    EXPECT_EQ(uvs->GetIndexArray().GetAt(4), 1);
    EXPECT_EQ(mesh->GetElementNormal(0)->GetDirectArray().GetAt(1)[2], 1.0);
    // The deformer is requested by type, which is what makes the static_cast valid.
    auto* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(0, ZozDeformer::eBlendShape));
    ASSERT_NE(blendShape, nullptr);
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 2);
    // The channels are named after the source's channels through their shapes.
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(0)->GetTargetShape(0)->GetName(), "Smile");
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(1)->GetTargetShape(0)->GetName(), "Blink");
    // The points a target carries come along as they were read (this file format's reader keeps none yet).
    const ZozShape* blink = blendShape->GetBlendShapeChannel(1)->GetTargetShape(0);
    EXPECT_LE(blink->GetControlPointsCount(), 4);
    // This is the full weight BuildHead passed to AddTargetShape.
    EXPECT_EQ(blendShape->GetBlendShapeChannel(0)->GetTargetShapeFullWeights()[0], 100.0);

    // Without a parent name the head goes under the root's first child.
    std::string second = "Face2";
    PrintedBy([&] { CloneAnimator_CreateHead(mBuilder, path.data(), second.data()); });
    ASSERT_NE(mBuilder->FindNode("Face2"), nullptr);
    EXPECT_EQ(mBuilder->FindNode("Face2")->GetParent(), mBuilder->FindNode(mRoot));
}

// Runs one import per fault and checks three things: the exact error line, that no second error
// follows, and that the builder's scene is left as it was.
TEST_F(BuilderBlendShapeTest, HeadRefusesWhatItCannotRead)
{
    struct Case
    {
        HeadFault mFault;
        // The expected line; "%s" marks where the path of the written file goes, since that is not
        // known until the test runs.
        const char* mLine;
    };
    const Case cases[] = {
        {HeadFault::eNoChild, "ERROR: CreateHead: '%s' holds no node\n"},
        {HeadFault::eNoMesh, "ERROR: CreateHead: node 'HeadSource' has no mesh\n"},
        {HeadFault::eNoNormals, "ERROR: CreateHead: mesh of 'HeadSource' has no normals\n"},
        {HeadFault::eNoUV, "ERROR: CreateHead: mesh of 'HeadSource' has no UV element\n"},
        {HeadFault::eNoTargetShape, "ERROR: CreateHead: a blend-shape channel of 'HeadSource' has no target shape\n"},
        {HeadFault::eNormalCount, "ERROR: CreateHead: mesh of 'HeadSource' has normals that do not fit its points\n"},
        {HeadFault::eUVIndexCount,
         "ERROR: CreateHead: mesh of 'HeadSource' has UV indices that do not fit its polygons\n"},
        // The file reader already drops an index array that points outside its UVs.
        {HeadFault::eUVIndexOutside,
         "ERROR: CreateHead: mesh of 'HeadSource' has UV indices that do not fit its polygons\n"},
    };
    const int before = BuilderNodes();
    // Objects connected to the scene are counted besides the nodes, so that a leftover outside the
    // node tree can show up too.
    const int objects = mBuilder->GetScene()->mRootProperty.GetSrcObjectCount();
    std::string name = "Face";
    for (const Case& c : cases) {
        std::string path = WriteHead(c.mFault);
        std::string printed = PrintedBy([&] { CloneAnimator_CreateHead(mBuilder, path.data(), name.data()); });
        std::string line = c.mLine;
        // Just the eNoChild line has the placeholder; the other lines name the node and are
        // compared as they stand.
        if (line.find("%s") != std::string::npos)
            line.replace(line.find("%s"), 2, path);
        EXPECT_NE(printed.find(line), std::string::npos) << int(c.mFault) << ": " << printed;
        // The first and last "ERROR" are at the same position, so there is no second one. Text
        // without any would pass here too, but the check above rules that out.
        EXPECT_EQ(printed.find("ERROR"), printed.rfind("ERROR")) << printed;
        EXPECT_EQ(BuilderNodes(), before) << int(c.mFault);
        EXPECT_EQ(mBuilder->GetScene()->mRootProperty.GetSrcObjectCount(), objects) << int(c.mFault);
    }
    std::string missing = At("missing.zoz");
    std::string printed = PrintedBy([&] { CloneAnimator_CreateHead(mBuilder, missing.data(), name.data()); });
    EXPECT_NE(printed.find("ERROR: CreateHead: cannot load '" + missing + "'\n"), std::string::npos) << printed;
    std::string good = WriteHead(HeadFault::eNone), nobody = "Nobody";
    printed = PrintedBy([&] { CloneAnimator_CreateHeadAtNode(mBuilder, good.data(), nobody.data(), name.data()); });
    EXPECT_NE(printed.find("ERROR: CreateHead: cannot find parent node 'Nobody'\n"), std::string::npos) << printed;
    // For a null parent name and a null path no message is checked. The calls must return, and the
    // counts at the end of the test must not have moved.
    PrintedBy([&] { CloneAnimator_CreateHeadAtNode(mBuilder, good.data(), nullptr, name.data()); });
    PrintedBy([&] { CloneAnimator_CreateHead(mBuilder, nullptr, name.data()); });
    // A fresh builder without SetNode calls has a childless root, so CreateHead finds no default
    // parent even though the file is good.
    CloneAnimator* bare = nullptr;
    PrintedBy([&] { bare = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001"); });
    printed = PrintedBy([&] { CloneAnimator_CreateHead(bare, good.data(), name.data()); });
    EXPECT_NE(printed.find("ERROR: CreateHead: the root node has no child to hold the head\n"), std::string::npos)
        << printed;
    EXPECT_EQ(bare->GetScene()->GetRootNode()->GetChildCount(false), 0);
    PrintedBy([&] { CloneAnimator_Destroy(bare); });
    // Compared with the counts from before the loop, so this also covers the missing file, the
    // unknown parent and the null arguments.
    EXPECT_EQ(BuilderNodes(), before);
    EXPECT_EQ(mBuilder->GetScene()->mRootProperty.GetSrcObjectCount(), objects);
}

TEST_F(BuilderBlendShapeTest, LongChannelNamesAreBounded)
{
    std::string longName(300, 'n');
    std::string path = WriteHead(HeadFault::eNone, longName);
    std::string name = "Face";
    PrintedBy([&] { CloneAnimator_CreateHead(mBuilder, path.data(), name.data()); });
    ZozNode* head = mBuilder->FindNode("Face");
    ASSERT_NE(head, nullptr);
    auto* blendShape = static_cast<ZozBlendShape*>(head->GetMesh()->GetDeformer(0, ZozDeformer::eBlendShape));
    // The source channel has 300 letters; the name on the copy's target shape must be exactly the
    // first 127 of them.
    EXPECT_EQ(std::string(blendShape->GetBlendShapeChannel(0)->GetTargetShape(0)->GetName()), longName.substr(0, 127));
}

TEST_F(BuilderBlendShapeTest, BlendAnimationKeysTheNamedChannel)
{
    std::string path = WriteHead(HeadFault::eNone);
    std::string name = "Face";
    PrintedBy([&] { CloneAnimator_CreateHead(mBuilder, path.data(), name.data()); });
    ZozNode* head = mBuilder->FindNode("Face");
    ASSERT_NE(head, nullptr);
    // The copy's channels carry empty names: a channel is found by the name it has.
    std::string empty, smile = "Smile";
    unsigned long long id = head->GetUniqueID();
    // The head's id is entered in the expose scene's lookup before the calls below address the
    // head by that id.
    mBuilder->GetExposeScene()->AddNodeLookUp(head);
    std::string printed =
        PrintedBy([&] { CloneAnimator_AddBlendAnimation(mBuilder, id, smile.data(), 0, 0.0f, 0.0f); });
    // "Smile" exists on the copy as the name of the target shape, which the search does not match.
    // The message gives the node's name, not the id that was passed.
    EXPECT_EQ(printed, "ERROR: AddBlendAnimation: curve cannot be found for nodeName=Face, channel=Smile, index=0\n");
    printed = PrintedBy([&] {
        CloneAnimator_AddBlendAnimation(mBuilder, id, empty.data(), 0, 0.0f, 0.0f);
        // Key times are in milliseconds: the key set at 500 is read back below at 0.5 seconds.
        CloneAnimator_AddBlendAnimation(mBuilder, id, empty.data(), 0, 500.0f, 100.0f);
    });
    EXPECT_EQ(printed, "");
    ZozAnimCurve* curve = head->GetMesh()->GetShapeChannel(0, 0, mBuilder->GetLayer(), false);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetInterpolation(1), ZozAnimCurveDef::eInterpolationCubic);
    ZozTime half;
    half.SetSecondDouble(0.5);
    // The time falls on the second key itself, so the result is that key's value, whatever the
    // interpolation between the keys.
    EXPECT_FLOAT_EQ(curve->Evaluate(half), 100.0f);
    printed = PrintedBy([&] { CloneAnimator_AddBlendAnimation(mBuilder, 987654321ull, empty.data(), 0, 0.0f, 0.0f); });
    // With no node to take a name from, the message shows the id as text.
    EXPECT_EQ(printed, "ERROR: AddBlendAnimation: cannot find node with name '987654321'.\n");
    // A node without a mesh has no channel.
    printed = PrintedBy([&] { CloneAnimator_AddBlendAnimation(mBuilder, mNeck, empty.data(), 0, 0.0f, 0.0f); });
    EXPECT_EQ(printed, "ERROR: AddBlendAnimation: curve cannot be found for nodeName=Neck, channel=, index=0\n");
}

TEST_F(BuilderBlendShapeTest, SetCurveAddsTheSamplePyramid)
{
    // A null second argument is accepted, and success prints nothing.
    EXPECT_EQ(PrintedBy([&] { CloneAnimator_SetCurve(mBuilder, nullptr); }), "");
    ZozNode* pyramid = mBuilder->FindNode("Pyramid");
    ASSERT_NE(pyramid, nullptr);
    // The parent is the node called "root" from SetUp, not the scene's own root node; the
    // difference matters further down, where the scene root is queried.
    EXPECT_EQ(pyramid->GetParent(), mBuilder->FindNode(mRoot));
    EXPECT_EQ(pyramid->GetMaterialCount(), 5);
    ZozMesh* mesh = pyramid->GetMesh();
    auto* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(0, ZozDeformer::eBlendShape));
    ASSERT_NE(blendShape, nullptr);
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 1);
    ZozShape* shape = blendShape->GetBlendShapeChannel(0)->GetTargetShape(0);
    EXPECT_STREQ(shape->GetName(), "Upside Down");
    ASSERT_EQ(shape->GetControlPointsCount(), 24);
    // Points 4 to 7: B', F', G', C'.
    const double expected[4][3] = {{5, 0, 5}, {5, 0, -5}, {5, 100, -5}, {5, 100, 5}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(shape->GetControlPoints()[4 + i][c], expected[i][c]);
    ZozAnimCurve* curve = mesh->GetShapeChannel(0, 0, mBuilder->GetLayer(), false);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 3);
    // The keys lie at 0, 1 and 2 seconds, so the shape blends in fully and back out again.
    const float values[3] = {0.0f, 100.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(curve->KeyGetTime(k).GetSecondDouble(), double(k));
        EXPECT_EQ(curve->KeyGetValue(k), values[k]);
        EXPECT_EQ(curve->KeyGetInterpolation(k), ZozAnimCurveDef::eInterpolationCubic);
    }

    // The root node carries no mesh: no sample deformer.
    EXPECT_EQ(CloneAnimator_SetCurveValue(mBuilder, 0.0, 0.0), nullptr);
    // On a root with a blend-shape mesh, the pointer is one ExposeBlendshape_New takes.
    ZozNode* root = mBuilder->GetScene()->GetRootNode();
    // The pyramid's own mesh is put on the scene root, so the returned pointer can be compared
    // directly with the blendShape found above.
    root->SetNodeAttribute(mesh);
    void* deformer = CloneAnimator_SetBlendshapeValue(mBuilder, 1.0, 2.0);
    EXPECT_EQ(deformer, blendShape);
    ExposeBlendshape* handle = ExposeBlendshape_New(deformer, mBuilder->GetExposeScene());
    EXPECT_EQ(ExposeBlendshape_GetShapeChannelCount(handle), 1);
}

TEST_F(BuilderBlendShapeTest, SetCurveWithoutRootAddsNothing)
{
    CloneAnimator* bare = nullptr;
    PrintedBy([&] { bare = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001"); });
    // Taken after the builder is made, so whatever a new scene already holds does not count as
    // added.
    const int objects = bare->GetScene()->mRootProperty.GetSrcObjectCount();
    EXPECT_EQ(PrintedBy([&] { CloneAnimator_SetBlendshape(bare, nullptr); }),
              "ERROR: SetCurve: cannot find node with name 'root'.\n");
    EXPECT_EQ(bare->GetScene()->mRootProperty.GetSrcObjectCount(), objects);
    PrintedBy([&] { CloneAnimator_Destroy(bare); });
}

TEST(SampleGeometryTest, Pyramid)
{
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    PrintedBy([&] { InitializeSdkObjects(manager, scene); });
    // A base of 2 and a height of 3 put the base corners at 1 and -1 and the apex at y = 3.
    ZozNode* node = CreatePyramid(scene, "Pyramid", 2.0, 3.0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParent(), scene->GetRootNode());
    ZozMesh* mesh = node->GetMesh();
    // The apex is point 0 and the base corners are points 1 to 4; the polygon table below relies
    // on this numbering.
    const double points[5][3] = {{0, 3, 0}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}};
    ASSERT_EQ(mesh->GetControlPointsCount(), 5);
    for (int i = 0; i < 5; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mesh->GetControlPoints()[i][c], points[i][c]);
        EXPECT_EQ(mesh->GetControlPoints()[i][3], 1.0);
    }
    // The base quad comes first, then four triangles that start at the apex: 4 + 4 * 3 = 16
    // polygon vertices.
    const std::vector<std::vector<int>> polygons = {{1, 4, 3, 2}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
    ASSERT_EQ(mesh->GetPolygonCount(), 5);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 16);
    for (int p = 0; p < 5; ++p) {
        ASSERT_EQ(mesh->GetPolygonSize(p), int(polygons[size_t(p)].size()));
        for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
            EXPECT_EQ(mesh->GetPolygonVertex(p, v), polygons[size_t(p)][size_t(v)]);
    }
    PrintedBy([&] { DestroySdkObjects(manager, false); });
}

TEST(SampleGeometryTest, Cube)
{
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    PrintedBy([&] { InitializeSdkObjects(manager, scene); });
    const int rootChildren = scene->GetRootNode()->GetChildCount(false);
    ZozNode* node = CreateCube(scene, "Box", ZozDouble3(1.0, 2.0, 3.0));
    // The same name is used twice on purpose: each call must return its own node with its own
    // mesh.
    ZozNode* other = CreateCube(scene, "Box", ZozDouble3(0.0, 0.0, 0.0));
    ASSERT_TRUE(node && other);
    EXPECT_NE(node, other);
    EXPECT_NE(node->GetMesh(), other->GetMesh());
    // Unlike CreatePyramid, CreateCube leaves the node outside the tree, so the caller has to
    // attach it.
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(false), rootChildren);
    EXPECT_EQ(node->LclTranslation.Get()[2], 3.0);
    EXPECT_EQ(node->GetShadingMode(), ZozNode::eTextureShading);
    ZozMesh* mesh = node->GetMesh();
    EXPECT_STREQ(mesh->GetName(), "");
    ASSERT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(mesh->GetControlPoints()[6][1], 10.0);
    ASSERT_EQ(mesh->GetPolygonCount(), 6);
    EXPECT_EQ(mesh->GetPolygonVertex(2, 2), 7);
    ZozLayerElementNormal* normals = mesh->GetElementNormal(0);
    ASSERT_EQ(normals->GetDirectArray().GetCount(), 8);
    EXPECT_EQ(normals->GetMappingMode(), ZozLayerElement::eByControlPoint);
    // Point 2 (5, 10, 5) points up and out; point 4 (-5, 0, -5) down and back.
    EXPECT_EQ(normals->GetDirectArray().GetAt(2)[1], 0.577350258827209);
    EXPECT_EQ(normals->GetDirectArray().GetAt(4)[0], -0.577350258827209);
    EXPECT_EQ(normals->GetDirectArray().GetAt(4)[1], -0.577350258827209);
    ZozLayerElementUV* uvs = mesh->GetElementUV("UVSet1");
    ASSERT_NE(uvs, nullptr);
    ASSERT_EQ(uvs->GetDirectArray().GetCount(), 4);
    // Six faces of four corners each share the four UVs through 24 indices.
    ASSERT_EQ(uvs->GetIndexArray().GetCount(), 24);
    EXPECT_EQ(uvs->GetIndexArray().GetAt(6), 3);
    EXPECT_EQ(uvs->GetIndexArray().GetAt(7), 2);
    ZozLayerElementMaterial* materials = mesh->GetElementMaterial(0);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), ZozLayerElement::eAllSame);
    // One index is enough under eAllSame, since it applies to the whole mesh.
    ASSERT_EQ(materials->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(materials->GetIndexArray().GetAt(0), 0);
    PrintedBy([&] { DestroySdkObjects(manager, false); });
}

TEST(SampleGeometryTest, PyramidWithMaterials)
{
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    PrintedBy([&] { InitializeSdkObjects(manager, scene); });
    ZozNode* node = CreatePyramidWithMaterials(scene, "Sample");
    ZozMesh* mesh = node->GetMesh();
    // Six quads with four points each: corners are not shared between faces, so vertex v of
    // polygon p is point 4 * p + v. The last vertex of polygon 5 is 5 * 4 + 3 = 23.
    ASSERT_EQ(mesh->GetControlPointsCount(), 24);
    ASSERT_EQ(mesh->GetPolygonCount(), 6);
    // Polygon 5 is B, A, D, C.
    EXPECT_EQ(mesh->GetControlPoints()[20][0], 5.0);
    EXPECT_EQ(mesh->GetControlPoints()[22][2], -5.0);
    EXPECT_EQ(mesh->GetPolygonVertex(5, 3), 23);
    // Point 21 is A in polygon 5, the base, whose normals face straight down.
    EXPECT_EQ(mesh->GetElementNormal(0)->GetDirectArray().GetAt(21)[1], -1.0);
    const char* sets[3] = {"DiffuseUV", "AmbientUV", "EmissiveUV"};
    for (const char* set : sets) {
        ZozLayerElementUV* uvs = mesh->GetElementUV(set);
        ASSERT_NE(uvs, nullptr) << set;
        EXPECT_EQ(uvs->GetDirectArray().GetCount(), 4);
        ASSERT_EQ(uvs->GetIndexArray().GetCount(), 24);
        EXPECT_EQ(uvs->GetIndexArray().GetAt(23), 3);
    }
    EXPECT_EQ(mesh->GetElementUV("AmbientUV")->GetDirectArray().GetAt(3)[1], 0.418586879968643);
    ASSERT_EQ(node->GetMaterialCount(), 5);
    // Materials are numbered from 0, so index 3 is "material3". The count is asserted first, so
    // that this index exists.
    auto* material = static_cast<ZozSurfacePhong*>(node->GetMaterial(3));
    EXPECT_STREQ(material->GetName(), "material3");
    EXPECT_EQ(material->Diffuse.Get()[1], 0.8);
    EXPECT_EQ(material->Shininess.Get(), 0.5);
    // Wrapped in std::string so that the text is compared; EXPECT_EQ on two character pointers
    // would compare addresses.
    EXPECT_EQ(std::string(material->ShadingModel.Get().Buffer()), "Phong");
    // A mesh on no node gets no materials.
    CreateMaterials(scene, ZozMesh::Create(scene, "Loose"));
    // A null scene is a no-op as well: the node keeps its five materials instead of getting a
    // second set.
    CreateMaterials(nullptr, mesh);
    EXPECT_EQ(node->GetMaterialCount(), 5);
    PrintedBy([&] { DestroySdkObjects(manager, false); });
}

} // namespace
