// Takes, cameras and the camera switcher written by the fifth-generation writer and read back by its reader.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

ZozTime Seconds(double seconds)
{
    ZozTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Each test builds mSource with Add, Stack and Keys, turns it into bytes with Write, loads those
// bytes into the base fixture's mScene and looks up the result there. Both scenes live in the same
// manager, so a check has to name the right one: mScene shows what survived the file, mSource what
// the writer was given.
class Zoz5WriteTakesTest : public Zoz5ReadTest
{
protected:
    void SetUp() override
    {
        // The base runs first because it supplies mManager, from which the source scene and the
        // exporter are created.
        Zoz5ReadTest::SetUp();
        mSource = ZozScene::Create(mManager, "Source");
        mExporter = ZozExporter::Create(mManager, "");
        mExporter->SetOrCreateIOSettings(nullptr, false);
    }
    void TearDown() override
    {
        // The exporter goes while the base fixture, whose manager created it, is still set up.
        mExporter->Destroy();
        Zoz5ReadTest::TearDown();
    }
    ZozNode* Add(const char* name)
    {
        ZozNode* node = ZozNode::Create(mSource, name);
        mSource->GetRootNode()->AddChild(node);
        return node;
    }
    // Returns the layer rather than the stack, since curves are looked up by layer. Ignoring the
    // result leaves a stack with one layer and no keys, as the tests do for "Idle" and "Default".
    ZozAnimLayer* Stack(const char* name)
    {
        ZozAnimStack* stack = ZozAnimStack::Create(mSource, name);
        ZozAnimLayer* layer = ZozAnimLayer::Create(mSource, "Base Layer");
        stack->AddMember(layer);
        return layer;
    }
    // Keys only the X channel, with values counting up from 1: {1.0, 3.0} gives value 1 at 1 s and
    // value 2 at 3 s. A failed ASSERT leaves this helper only, so the calling test carries on.
    static void Keys(ZozNode& node, ZozAnimLayer& layer, std::initializer_list<double> seconds)
    {
        ZozAnimCurve* curve = node.LclTranslation.GetCurve(&layer, "Lcl Translation", "X", true);
        ASSERT_NE(curve, nullptr);
        curve->KeyModifyBegin();
        float value = 1.0f;
        for (double s : seconds)
            curve->KeySet(curve->KeyAdd(Seconds(s)), Seconds(s), value++);
        curve->KeyModifyEnd();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the caller gets whatever bytes reached the stream. The bytes are taken only after
    // FileClose, so that the file is complete.
    std::string Write(ZozWriterZoz5::EExportMode mode)
    {
        MemoryStream stream;
        ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
        writer.SetExportMode(mode);
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(mSource)) << mExporter->GetStatus().GetErrorString();
        EXPECT_TRUE(writer.FileClose());
        return stream.mBytes;
    }
    // The X keys of the node's translation in the read scene's stack, in seconds.
    std::vector<double> ReadKeys(const char* stackName, const char* node)
    {
        std::vector<double> times;
        // Every lookup from here on passes null along instead of failing, so a missing stack,
        // layer, node or curve gives an empty list, just as a stack without keys does. A test
        // expecting no keys must prove separately that the stack was read.
        ZozAnimStack* stack = mScene->mRootProperty.FindSrcObject<ZozAnimStack>(stackName);
        ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
        ZozNode* n = Node(node);
        // The false keeps the lookup from creating a curve node, which would change the scene
        // under test.
        ZozAnimCurveNode* curveNode = layer && n ? n->LclTranslation.GetCurveNode(layer, false) : nullptr;
        ZozAnimCurve* curve = curveNode ? curveNode->GetCurve(0u, 0u) : nullptr;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            times.push_back(curve->KeyGetTime(i).GetSecondDouble());
        return times;
    }

    ZozScene* mSource = nullptr;
    ZozExporter* mExporter = nullptr;
};

// The five stacks each take a different way through the writer: keys without a take info, keys
// with a given span, no keys, the name "Default", and a take that is not selected. The first three
// must come back and the last two must be left out, in binary and in text alike.
TEST_F(Zoz5WriteTakesTest, TakesCamerasAndTheSwitcherRoundTrip)
{
    ZozNode* keyed = Add("Keyed");
    Add("Still");
    // The space and the tab both become underscores in the take's file name, while the take name
    // itself must return with its tab.
    ZozAnimLayer* walk = Stack("Walk fast\tnow");
    ZozAnimLayer* run = Stack("Run");
    Stack("Idle");
    Stack("Default");
    ZozAnimLayer* hidden = Stack("Hidden");
    Keys(*keyed, *walk, {1.0, 3.0});
    Keys(*keyed, *run, {2.0});
    Keys(*keyed, *hidden, {5.0});
    ZozTakeInfo runTake;
    runTake.mName = "Run";
    // The only key of "Run" is at 2 s, so a stop of 4 s after reading can come only from this span
    // and not from the keys.
    runTake.mLocalTimeSpan.Set(ZozTime(0), Seconds(4.0));
    runTake.mDescription = "quick";
    mSource->SetTakeInfo(runTake);
    ZozTakeInfo hiddenTake;
    hiddenTake.mName = "Hidden";
    // The stack has a key at 5 s, so it is this flag and not a lack of animation that keeps it out
    // of the file.
    hiddenTake.mSelect = false;
    mSource->SetTakeInfo(hiddenTake);
    mSource->ActiveAnimStackName.Set(ZozString("Run"));

    ZozNode* view = Add("View");
    ZozCamera* camera = ZozCamera::Create(mSource, "");
    view->SetNodeAttribute(camera);
    camera->SetFormat(ZozCamera::e128x128);
    camera->SetApertureFormat(ZozCamera::eIMAX);
    camera->BackPlateFitImage.Set(true);
    camera->BackPlateCenter.Set(false);
    camera->BackPlateKeepRatio.Set(false);
    camera->BackPlateCrop.Set(true);
    ZozNode* side = Add("Side");
    side->SetNodeAttribute(ZozCamera::Create(mSource, ""));

    // The same source scene is written twice, so the second pass also shows that the first write
    // left it fit to be written again.
    for (ZozWriterZoz5::EExportMode mode : {ZozWriterZoz5::eBINARY, ZozWriterZoz5::eASCII}) {
        const std::string bytes = Write(mode);
        // The searches match the text form of the fields, so they apply to the ASCII file only.
        if (mode == ZozWriterZoz5::eASCII) {
            EXPECT_NE(bytes.find("FileName: \"Walk_fast_now.tak\""), std::string::npos);
            EXPECT_EQ(bytes.find("Take: \"Default\""), std::string::npos);
            EXPECT_EQ(bytes.find("Take: \"Hidden\""), std::string::npos);
            // The search must keep this spelling, as it is the one the written file holds.
            EXPECT_NE(bytes.find("BackgroundTreshold"), std::string::npos);
            // No switcher object was made in this scene; having cameras is enough for the section
            // to be written.
            EXPECT_NE(bytes.find("Switcher: "), std::string::npos);
        }
        ASSERT_TRUE(Read(bytes)) << Message();
        EXPECT_EQ(ReadKeys("Walk fast\tnow", "Keyed"), (std::vector<double>{1.0, 3.0})) << mode;
        EXPECT_EQ(ReadKeys("Run", "Keyed"), (std::vector<double>{2.0})) << mode;
        EXPECT_TRUE(ReadKeys("Idle", "Keyed").empty()) << mode;
        EXPECT_EQ(mScene->mRootProperty.FindSrcObject<ZozAnimStack>("Hidden"), nullptr);
        EXPECT_EQ(mScene->mRootProperty.FindSrcObject<ZozAnimStack>("Default"), nullptr);
        EXPECT_EQ(mScene->ActiveAnimStackName.Get(), "Run");

        // Spans: the keyed interval for (0, 0), (0, 4 s) as given, (0, 1 s) without keys.
        const ZozTakeInfo* walkInfo = mScene->GetTakeInfo("Walk fast\tnow");
        const ZozTakeInfo* runInfo = mScene->GetTakeInfo("Run");
        const ZozTakeInfo* idleInfo = mScene->GetTakeInfo("Idle");
        // This also proves that "Idle" was read, which the empty key list above cannot show by
        // itself.
        ASSERT_TRUE(walkInfo && runInfo && idleInfo);
        EXPECT_NEAR(walkInfo->mLocalTimeSpan.GetStart().GetSecondDouble(), 1.0, 1e-9);
        EXPECT_NEAR(walkInfo->mLocalTimeSpan.GetStop().GetSecondDouble(), 3.0, 1e-9);
        EXPECT_NEAR(runInfo->mLocalTimeSpan.GetStop().GetSecondDouble(), 4.0, 1e-9);
        EXPECT_EQ(runInfo->mDescription, "quick");
        EXPECT_NEAR(idleInfo->mLocalTimeSpan.GetStop().GetSecondDouble(), 1.0, 1e-9);

        ZozCamera* read = Node("View") ? Node("View")->GetCamera() : nullptr;
        ASSERT_NE(read, nullptr);
        // The formats are compared as integers, so the test depends on the enumerators' numeric
        // values as well as their names.
        EXPECT_EQ(int(read->GetFormat()), 9);
        EXPECT_EQ(int(read->GetApertureFormat()), 11);
        EXPECT_TRUE(read->BackPlateFitImage.Get());
        EXPECT_FALSE(read->BackPlateCenter.Get());
        EXPECT_FALSE(read->BackPlateKeepRatio.Get());
        EXPECT_TRUE(read->BackPlateCrop.Get());
        // Written as the flag and read as its inverse, as files of this generation are.
        EXPECT_TRUE(read->UseRealTimeDOFAndAA.Get());
    }
    // The take infos of spans (0, 0) keep the computed interval.
    EXPECT_NEAR(mSource->GetTakeInfo("Walk fast\tnow")->mLocalTimeSpan.GetStop().GetSecondDouble(), 3.0, 1e-9);
}

// Here the writer gets an already open ZozIO and puts its fields inside the caller's "PoseScene"
// block. The test itself therefore opens and closes the project, writes the header and sets the
// version flag, and the reading half repeats the same steps on its side.
TEST_F(Zoz5WriteTakesTest, ABorrowedStreamBeforeVersion6KeepsItsKeys)
{
    ZozNode* keyed = Add("Keyed");
    Keys(*keyed, *Stack("Walk"), {1.0, 2.0});
    MemoryStream stream;
    ZozStatus status;
    {
        // The scope ends the writing ZozIO before the stream's bytes are copied and opened again.
        ZozIO io(ZozIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7300));
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        io.SetIsBeforeVersion6(true);
        io.FieldWriteBegin("PoseScene");
        io.FieldWriteBlockBegin();
        ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
        EXPECT_TRUE(writer.Write(mSource, &io)) << mExporter->GetStatus().GetErrorString();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        ASSERT_TRUE(io.ProjectClose());
    }
    // ProjectOpen is handed a pointer into this string, so it has to outlive the reading below.
    std::string bytes = stream.mBytes;
    ZozIO io(ZozIO::eBinary32, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr));
    // Set again by hand to match the writing side, before any field is read.
    io.SetIsBeforeVersion6(true);
    ASSERT_TRUE(io.FieldReadBegin("PoseScene"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    ZozReaderZoz5 reader(*mManager, *mImporter, 0, Status());
    reader.GetReadOptions(&io, true);
    ASSERT_TRUE(reader.Read(*mScene, &io)) << Message();
    EXPECT_EQ(ReadKeys("Walk", "Keyed"), (std::vector<double>{1.0, 2.0}));
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

// The scene has a switcher but no camera node: the switcher's own fields must be written, the
// "Switcher" section must not, and the keys of another node must still read back.
TEST_F(Zoz5WriteTakesTest, SwitcherFieldsWithoutASwitcherSection)
{
    ZozAnimLayer* layer = Stack("T");
    ZozNode* keyed = Add("Keyed");
    Keys(*keyed, *layer, {1.0});
    ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(mSource, "");
    ZozNode* holder = Add("Camera Switcher");
    holder->SetNodeAttribute(switcher);
    mSource->GetCameraSettings().SetCameraSwitcher(switcher);
    switcher->SetDefaultCameraIndex(2);
    const std::string bytes = Write(ZozWriterZoz5::eASCII);
    EXPECT_NE(bytes.find("CameraName: 100"), std::string::npos);
    EXPECT_NE(bytes.find("AnimationMode: \"Global\""), std::string::npos);
    EXPECT_NE(bytes.find("Version: 1.1"), std::string::npos);
    // No camera, no "Switcher" section.
    EXPECT_EQ(bytes.find("Switcher: "), std::string::npos);
    ASSERT_TRUE(Read(bytes)) << Message();
    EXPECT_EQ(ReadKeys("T", "Keyed"), (std::vector<double>{1.0}));
}

// Calls the writer's helpers directly, without creating a file.
TEST_F(Zoz5WriteTakesTest, ChannelFlagsAndForcedCurveNodes)
{
    ZozAnimLayer* layer = Stack("T");
    ZozFileTexture* texture = ZozFileTexture::Create(mSource, "tex");
    mSource->AddTexture(texture);
    // Only Y of the translation is animated, so one animated component must be enough to set the
    // translation flag while rotation and scaling stay clear.
    ZozAnimCurve* curve = texture->Translation.GetCurve(layer, "Translation", "Y", true);
    ASSERT_NE(curve, nullptr);
    curve->KeySet(curve->KeyAdd(Seconds(1.0)), Seconds(1.0), 2.0f);
    ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
    writer.FindAnimatedChannels(*mSource);
    // The map holds plain integers, with the texture's address as the key and the address of its
    // flags as the value, hence the casts both ways. The flags are checked before
    // ClearAnimatedChannels empties the map.
    auto* flags =
        reinterpret_cast<Zoz5TextureChannelFlags*>(uintptr_t(writer.mTextureFlags.Get(uint64_t(uintptr_t(texture)))));
    ASSERT_NE(flags, nullptr);
    EXPECT_TRUE(flags->mTranslation);
    EXPECT_FALSE(flags->mRotation);
    EXPECT_FALSE(flags->mScaling);
    writer.ClearAnimatedChannels();
    EXPECT_EQ(writer.mTextureFlags.GetCount(), 0);

    ZozNode* parent = Add("Parent");
    ZozNode* child = ZozNode::Create(mSource, "Child");
    parent->AddChild(child);
    // Only the parent is passed, so finding curve nodes on the child shows that the call goes down
    // the hierarchy. Neither node has keys, and the lookups below pass false, so the curve nodes
    // can come only from this call.
    writer.ForceKFCurveNodesOnTRS(parent);
    for (ZozNode* node : {parent, child}) {
        EXPECT_NE(node->LclTranslation.GetCurveNode(layer, false), nullptr) << node->GetName();
        EXPECT_NE(node->LclRotation.GetCurveNode(layer, false), nullptr) << node->GetName();
        EXPECT_NE(node->LclScaling.GetCurveNode(layer, false), nullptr) << node->GetName();
    }
    // A null node must be accepted; the check is simply that the call returns.
    writer.ForceKFCurveNodesOnTRS(nullptr);
}

} // namespace
} // namespace zudavi_test
