// The writer's shell and driver, node records, summary, scene information, poses and global settings, each
// written and then read back through the reader of this generation.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/utilities/zozlimitsutilities.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Adds the writing half to the reading fixture. A test builds a scene in mSource, Write or
// WriteBorrowed turns it into bytes, and the inherited Read or Open takes those bytes back, with
// the result in mScene and the read options in Settings(). Source and result are separate scenes,
// so an expectation on mScene shows what really passed through the file. Everything on the writing
// side reports into the exporter's one status object.
class Zoz5WriteTest : public Zoz5ReadTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because mManager, which it supplies, is needed by each
        // Create call below.
        Zoz5ReadTest::SetUp();
        mSource = ZozScene::Create(mManager, "Source");
        mExporter = ZozExporter::Create(mManager, "");
        // ExportSettings() dereferences the settings pointer unchecked, so the exporter must have
        // a settings object before the first test line runs.
        mExporter->SetOrCreateIOSettings(nullptr, false);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the exporter goes while the manager it was created with is still
        // there.
        mExporter->Destroy();
        Zoz5ReadTest::TearDown();
    }

    ZozIOSettings& ExportSettings() { return *mExporter->GetIOSettings(); }

    // Creates the node in the given scene, or in mSource, and hangs it under the parent or,
    // without one, under that scene's root. For a node of a pose scene the scene has to be passed
    // even when a parent is given, or the node is created in mSource and attached to a node of
    // another scene.
    ZozNode* Add(const char* name, ZozNode* parent = nullptr, ZozScene* scene = nullptr)
    {
        ZozScene* owner = scene ? scene : mSource;
        ZozNode* node = ZozNode::Create(owner, name);
        (parent ? parent : owner->GetRootNode())->AddChild(node);
        return node;
    }

    // The source scene as a file of its own.
    std::string Write(ZozWriterZoz5::EExportMode mode = ZozWriterZoz5::eBINARY)
    {
        // The status outlives each call, and an error left in it makes the writer's Write fail, as
        // AnyFailedStepReadsAsAFullDisk shows. Without the clearing, one failed test step would
        // spoil the next write.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
        writer.SetExportMode(mode);
        // EXPECT rather than ASSERT in these helpers: a fatal assertion returns without a value
        // and does not compile in a function that returns a string.
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr)) << mExporter->GetStatus().GetErrorString();
        mWritten = writer.Write(mSource);
        EXPECT_TRUE(mWritten) << mExporter->GetStatus().GetErrorString();
        EXPECT_TRUE(writer.FileClose());
        // Taken after FileClose, so that the bytes include whatever closing still adds to the
        // stream.
        return stream.mBytes;
    }

    // The source scene written into a "PoseScene" block of a stream of the version, flagged before 6, with a
    // record after the block.
    std::string WriteBorrowed(int version, bool beforeVersion6 = true)
    {
        // The stream and status stand outside the inner block, so the ZozIO is gone before the
        // bytes are copied and the status is judged.
        MemoryStream stream;
        ZozStatus status;
        {
            ZozIO io(ZozIO::eBinary32, status);
            EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, version));
            EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
            EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
            // The flag is set by hand and is independent of the version number: a 7300 stream can
            // be flagged either way. PropertiesBlockOnlyOnStreamsOfVersionSixOn uses this to vary
            // the flag alone.
            io.SetIsBeforeVersion6(beforeVersion6);
            io.FieldWriteBegin("PoseScene");
            io.FieldWriteBlockBegin();
            // Remembered to prove that the writer neither opens nor closes a section on a stream
            // that belongs to someone else.
            const int section = io.ProjectGetCurrentSection();
            ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
            EXPECT_TRUE(writer.Write(mSource, &io)) << mExporter->GetStatus().GetErrorString();
            EXPECT_EQ(io.ProjectGetCurrentSection(), section);
            // The writer was lent the stream for one call and must not count it as a file of its
            // own afterwards.
            EXPECT_FALSE(writer.IsFileOpen());
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            // Reading this record back as 7 proves that the writer left the block nesting
            // balanced: with a block left open or closed once too often, "After" would not stand
            // beside "PoseScene".
            io.FieldWriteI("After", 7);
            EXPECT_TRUE(io.ProjectClose());
        }
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
        return stream.mBytes;
    }

    // The summary's values, "" without one.
    static std::string Summary(const std::string& bytes)
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        // Switched on before the open because WriteBorrowed also hands over streams of version
        // 7300.
        io.Zoz7Support(true);
        // ProjectOpen wants a writable buffer and the parameter is const. The copy lives until the
        // function returns, so it outlasts the reading.
        std::string copy = bytes;
        // A stream that cannot be opened answers "no file", which a caller can tell from the "" of
        // a stream that opens but has no extension section.
        if (!io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr))
            return "no file";
        // Closes the section that is current after the open, so that the loop below can open and
        // close the extension sections in pairs.
        io.ProjectCloseSection();
        std::string out;
        for (int i = 0; i < io.ProjectGetExtensionSectionCount(); ++i)
            if (io.ProjectOpenExtensionSection(i)) {
                // Appends to the same string for each section, so a stream with several extension
                // sections gives their records one after the other.
                WalkRecords(io, out, 0, true);
                io.ProjectCloseSection();
            }
        io.ProjectClose();
        return out;
    }

    // BuildRichScene and ExpectRichScene belong together: the second holds the first one's values
    // as literals, so a change to one needs the same change in the other. Several tests share the
    // pair.
    void BuildRichScene();
    void ExpectRichScene(ZozScene& scene);

    ZozScene* mSource = nullptr;
    ZozExporter* mExporter = nullptr;
    bool mWritten = false;
};

// The scene of the round trips: three levels with hidden, shaded and culled nodes, limits, a user property,
// each small attribute, two characters, document information with a thumbnail, poses of every kind, fog, two
// shadow planes and three time markers.
void Zoz5WriteTest::BuildRichScene()
{
    ZozScene* scene = mSource;
    // The tree is A with B and D, C under B, and E, F and G beside A under the root. It reads back
    // as "A,E,F,G", "B,D" and "C".
    ZozNode* a = Add("A");
    ZozNode* b = Add("B", a);
    ZozNode* c = Add("C", b);
    ZozNode* d = Add("D", a);
    ZozNode* e = Add("E");
    ZozNode* f = Add("F");
    ZozNode* g = Add("G");
    a->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    b->SetVisibility(false);
    c->SetShadingMode(ZozNode::eFlatShading);
    d->SetCullingMode(ZozNode::eCullingOnCW);
    // Translation and scaling get limits of their own while rotation stays automatic, so the read
    // side can check both answers of GetAuto. The component to look for is y = 2 in translation
    // and z = 3 in scaling.
    ZozLimitsUtilities limits(a);
    limits.SetAuto(ZozLimitsUtilities::eTranslation, false);
    limits.SetDefault(ZozLimitsUtilities::eTranslation, ZozVector4(0.0, 2.0, 0.0, 0.0));
    limits.SetDefault(ZozLimitsUtilities::eScaling, ZozVector4(1.0, 1.0, 3.0, 0.0));
    limits.SetAuto(ZozLimitsUtilities::eScaling, false);
    // The name ends in one of the type identifiers that RemoveTypeIdentifierFromName cuts off. The
    // read side looks the property up by the full name, so the identifier has to be there again
    // after the trip.
    ZozProperty speed = ZozProperty::Create(a, ZozDoubleDT, "Speed (Number)", "Speed label");
    speed.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
    speed.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    speed.SetLimits(0.0, 10.0);

    ZozNull* null = ZozNull::Create(mManager, "");
    // Differs on purpose from the Size of 100 that a node without any attribute is written with,
    // so a lost value cannot pass for a kept one.
    null->Size.Set(42.0);
    a->SetNodeAttribute(null);
    ZozSkeleton* limb = ZozSkeleton::Create(mManager, "");
    limb->SetSkeletonType(ZozSkeleton::eLimb);
    limb->LimbLength.Set(3.5);
    limb->SetLimbNodeColor(ZozColor(0.25, 0.5, 0.75, 1.0));
    b->SetNodeAttribute(limb);
    ZozSkeleton* effector = ZozSkeleton::Create(mManager, "");
    // The effector type does not come back: the read side expects a root skeleton on C.
    effector->SetSkeletonType(ZozSkeleton::eEffector);
    c->SetNodeAttribute(effector);
    ZozLight* light = ZozLight::Create(mManager, "");
    light->LightType.Set(ZozLight::eSpot);
    light->Intensity.Set(50.0);
    light->CastLight.Set(false);
    d->SetNodeAttribute(light);
    ZozMarker* marker = ZozMarker::Create(mManager, "");
    marker->SetType(ZozMarker::eEffectorIK);
    marker->Size.Set(7.0);
    marker->SetDefaultIKReachTranslation(30.0);
    e->SetNodeAttribute(marker);
    // Left as created; the read side checks just that F has an optical reference again. G gets no
    // attribute at all.
    f->SetNodeAttribute(ZozOpticalReference::Create(mManager, ""));
    (void)g;

    scene->CreateCharacter("Hero");
    scene->CreateCharacter("Villain");

    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "");
    info->mTitle = "Title";
    info->mAuthor = "Author";
    info->mComment = "Comment";
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "");
    // The size comes first because the byte count that bounds the loop below follows from it.
    thumbnail->SetSize(ZozThumbnail::e64x64);
    // Byte i holds i * 7 cut to eight bits: byte 5 is 35, and byte 100 is 700 - 2 * 256 = 188. The
    // second one shows that values above 127 survive without a sign error.
    for (unsigned long i = 0; i < thumbnail->GetSizeInBytes(); ++i)
        thumbnail->GetThumbnailImage()[i] = (unsigned char)(i * 7);
    info->SetSceneThumbnail(thumbnail);
    scene->SetDocumentInfo(info);

    ZozMatrix moved;
    // One entry off the diagonal, at (3, 0). A matrix that comes back transposed would hold the 5
    // at (0, 3) and fail the check.
    moved.Set(3, 0, 5.0);
    ZozPose* bind = ZozPose::Create(mManager, "Bind");
    bind->SetIsBindPose(true);
    // Added as a local matrix although the pose is a bind pose. Bind poses do not keep that mark,
    // so the read side expects IsLocalMatrix(0) to be false.
    bind->Add(a, moved, true);
    bind->Add(c, ZozMatrix());
    scene->AddPose(bind);
    ZozPose* rest = ZozPose::Create(mManager, "Rest");
    rest->SetIsBindPose(false);
    // The same matrix in a rest pose, where the local mark is kept. The next entry is not local,
    // so both values pass through the file.
    rest->Add(b, moved, true);
    rest->Add(d, ZozMatrix(), false);
    scene->AddPose(rest);
    const int pose = scene->CreateCharacterPose("Stance");
    ZozScene* poseScene = scene->GetCharacterPose(pose)->GetPoseScene();
    // The pose scene is passed as owner, so Hip belongs to the pose's own scene and must not turn
    // up among the nodes of mSource.
    Add("Hip", nullptr, poseScene)->LclTranslation.Set(ZozDouble3(0.0, 9.0, 0.0));

    ZozGlobalLightSettings& lights = scene->GetLightSettings();
    lights.SetFogEnable(true);
    lights.SetFogDensity(0.5);
    // The alpha of 0.5 is there to be lost: the read side expects 1.0.
    lights.SetFogColor(ZozColor(0.2, 0.3, 0.4, 0.5));
    ZozGlobalLightSettings::ShadowPlane plane;
    plane.mOrigin = ZozVector4(1.0, 2.0, 3.0, 0.0);
    plane.mNormal = ZozVector4(0.0, 1.0, 0.0, 0.0);
    plane.mEnable = true;
    lights.AddShadowPlane(plane);
    // The same structure is reused for the second plane. It keeps the normal and differs in origin
    // and enable mark, so mixed-up planes show.
    plane.mOrigin = ZozVector4(-1.0, 0.0, 0.0, 0.0);
    plane.mEnable = false;
    lights.AddShadowPlane(plane);
    // Shadows stay enabled through a file just because planes exist: without planes the writer
    // leaves out UseShadow together with the ShadowPlanes block, as
    // GlobalSettingsWrittenWithoutPlanesAndProducersHidden checks.
    lights.SetShadowEnable(true);
    lights.SetShadowIntensity(0.75);
    ZozGlobalSettings* settings = scene->GetGlobalSettings();
    // Gives Mark0, Mark1 and Mark2 at 1, 2 and 3 seconds. The middle one alone loops, so a loop
    // mark that slips to a neighbour is noticed.
    for (int i = 0; i < 3; ++i) {
        ZozGlobalSettings::TimeMarker time;
        time.mName = ZozString("Mark") + i;
        time.mTime.SetSecondDouble(i + 1.0);
        time.mLoop = i == 1;
        settings->AddTimeMarker(time);
    }
    // Set after the loop, when index 2 names an existing marker.
    settings->SetCurrentTimeMarker(2);
}

// The ASSERT lines leave this function alone, not the calling test, which carries on after a
// failure here. They stand before each pointer or index whose absence would crash the lines that
// follow.
void Zoz5WriteTest::ExpectRichScene(ZozScene& scene)
{
    ZozNode* a = scene.GetRootNode()->FindChild("A", true, false);
    ZozNode* b = scene.GetRootNode()->FindChild("B", true, false);
    ZozNode* c = scene.GetRootNode()->FindChild("C", true, false);
    ZozNode* d = scene.GetRootNode()->FindChild("D", true, false);
    ZozNode* e = scene.GetRootNode()->FindChild("E", true, false);
    ZozNode* f = scene.GetRootNode()->FindChild("F", true, false);
    ASSERT_TRUE(a && b && c && d && e && f);
    // Models are written as a flat list without a record for the root, so these four have to end
    // up under the root, in file order, because no Children record claims them.
    EXPECT_EQ(Children(scene.GetRootNode()), "A,E,F,G");
    EXPECT_EQ(Children(a), "B,D");
    EXPECT_EQ(Children(b), "C");
    EXPECT_DOUBLE_EQ(a->LclTranslation.Get()[1], 2.0);
    // A is the control for B, C and D: its visibility and shading were left alone and must not
    // pick up their changes.
    EXPECT_TRUE(a->GetVisibility());
    EXPECT_FALSE(b->GetVisibility());
    EXPECT_EQ(c->GetShadingMode(), ZozNode::eFlatShading);
    EXPECT_EQ(a->GetShadingMode(), ZozNode::eLightShading);
    EXPECT_EQ(d->GetCullingMode(), ZozNode::eCullingOnCW);

    ZozLimitsUtilities limits(a);
    EXPECT_FALSE(limits.GetAuto(ZozLimitsUtilities::eTranslation));
    EXPECT_TRUE(limits.GetAuto(ZozLimitsUtilities::eRotation));
    EXPECT_DOUBLE_EQ(limits.GetDefault(ZozLimitsUtilities::eTranslation)[1], 2.0);
    EXPECT_DOUBLE_EQ(limits.GetDefault(ZozLimitsUtilities::eScaling)[2], 3.0);
    ZozProperty speed = ZozFindProperty(*a, "Speed (Number)");
    ASSERT_TRUE(speed.IsValid());
    EXPECT_TRUE(speed.GetFlag(ZozPropertyFlags::eUserDefined));
    EXPECT_DOUBLE_EQ(speed.GetMaxLimit(), 10.0);
    // Name and label are separate values; the label has to come back too, not be replaced by the
    // name.
    EXPECT_EQ(std::string(speed.GetLabel().Buffer()), "Speed label");

    ASSERT_NE(a->GetNull(), nullptr);
    EXPECT_DOUBLE_EQ(a->GetNull()->Size.Get(), 42.0);
    ASSERT_NE(b->GetSkeleton(), nullptr);
    EXPECT_EQ(b->GetSkeleton()->GetSkeletonType(), ZozSkeleton::eLimb);
    EXPECT_DOUBLE_EQ(b->GetSkeleton()->LimbLength.Get(), 3.5);
    EXPECT_DOUBLE_EQ(b->GetSkeleton()->GetLimbNodeColor().mGreen, 0.5);
    ASSERT_NE(c->GetSkeleton(), nullptr);
    // C was written with an effector. The effector type is not restored, and a root is the
    // expected answer.
    EXPECT_EQ(c->GetSkeleton()->GetSkeletonType(), ZozSkeleton::eRoot);
    ASSERT_NE(d->GetLight(), nullptr);
    EXPECT_EQ(d->GetLight()->LightType.Get(), ZozLight::eSpot);
    EXPECT_DOUBLE_EQ(d->GetLight()->Intensity.Get(), 50.0);
    EXPECT_FALSE(d->GetLight()->CastLight.Get());
    ASSERT_NE(e->GetMarker(), nullptr);
    EXPECT_EQ(e->GetMarker()->GetType(), ZozMarker::eEffectorIK);
    EXPECT_DOUBLE_EQ(e->GetMarker()->Size.Get(), 7.0);
    EXPECT_DOUBLE_EQ(e->GetMarker()->GetDefaultIKReachTranslation(), 30.0);
    EXPECT_NE(f->GetOpticalReference(), nullptr);

    ZozDocumentInfo* info = scene.GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->mTitle.Buffer()), "Title");
    EXPECT_EQ(std::string(info->mComment.Buffer()), "Comment");
    ZozThumbnail* thumbnail = info->GetSceneThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_EQ(thumbnail->GetSize(), ZozThumbnail::e64x64);
    EXPECT_EQ(thumbnail->GetThumbnailImage()[5], 35);
    EXPECT_EQ(thumbnail->GetThumbnailImage()[100], (unsigned char)700);

    ASSERT_EQ(scene.GetPoseCount(), 2);
    ZozPose* bind = scene.GetPose(0);
    ZozPose* rest = scene.GetPose(1);
    EXPECT_TRUE(bind->IsBindPose());
    ASSERT_EQ(bind->GetCount(), 2);
    // Compares pointers: the entry must refer to the node that was just read into this scene, not
    // to a copy with the same name.
    EXPECT_EQ(bind->GetNode(0), a);
    EXPECT_FALSE(bind->IsLocalMatrix(0));
    EXPECT_DOUBLE_EQ(bind->GetMatrix(0).Get(3, 0), 5.0);
    EXPECT_TRUE(rest->IsRestPose());
    ASSERT_EQ(rest->GetCount(), 2);
    EXPECT_TRUE(rest->IsLocalMatrix(0));
    EXPECT_FALSE(rest->IsLocalMatrix(1));
    ASSERT_EQ(scene.GetCharacterPoseCount(), 1);
    ZozScene* poseScene = scene.GetCharacterPose(0)->GetPoseScene();
    ZozNode* hip = poseScene->GetRootNode()->FindChild("Hip", true, false);
    ASSERT_NE(hip, nullptr);
    EXPECT_DOUBLE_EQ(hip->LclTranslation.Get()[1], 9.0);

    ZozGlobalLightSettings& lights = scene.GetLightSettings();
    EXPECT_TRUE(lights.GetFogEnable());
    EXPECT_DOUBLE_EQ(lights.GetFogDensity(), 0.5);
    // In the ASCII mode this 0.4, which has no exact binary form, passes through decimal text.
    // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, so the text has
    // to carry nearly full precision.
    EXPECT_DOUBLE_EQ(lights.GetFogColor().mBlue, 0.4);
    // Written as 0.5. The fog's alpha is not carried over, and the reader gives 1.0.
    EXPECT_DOUBLE_EQ(lights.GetFogColor().mAlpha, 1.0);
    ASSERT_EQ(lights.GetShadowPlaneCount(), 2);
    EXPECT_DOUBLE_EQ(lights.GetShadowPlane(0)->mOrigin[2], 3.0);
    EXPECT_FALSE(lights.GetShadowPlane(1)->mEnable);
    EXPECT_TRUE(lights.GetShadowEnable());
    EXPECT_DOUBLE_EQ(lights.GetShadowIntensity(), 0.75);
    ZozGlobalSettings* settings = scene.GetGlobalSettings();
    ASSERT_EQ(settings->GetTimeMarkerCount(), 3);
    EXPECT_EQ(std::string(settings->GetTimeMarker(1).mName.Buffer()), "Mark1");
    EXPECT_TRUE(settings->GetTimeMarker(1).mLoop);
    EXPECT_EQ(settings->GetCurrentTimeMarker(), 2);
}

TEST_F(Zoz5WriteTest, OwnFilesRoundTripInEveryMode)
{
    // Built once and written three times. A write that damaged the source would therefore show in
    // the next mode, and each read has to replace what the one before left in mScene, or the child
    // lists and pose counts would not match.
    BuildRichScene();
    for (ZozWriterZoz5::EExportMode mode : {ZozWriterZoz5::eBINARY, ZozWriterZoz5::eASCII, ZozWriterZoz5::eENCRYPTED}) {
        SCOPED_TRACE(int(mode));
        const std::string bytes = Write(mode);
        ASSERT_TRUE(Read(bytes)) << Message();
        // The number of the export mode must equal the number of the import mode that the reader
        // detects from the file.
        EXPECT_EQ(mReader->GetImportMode(), int(mode));
        // In a file of its own the flag is set without help from the test, unlike on a borrowed
        // stream, where the caller sets it.
        EXPECT_TRUE(mReader->mIO->IsBeforeVersion6());
        ExpectRichScene(*mScene);
    }
}

// A user property keeps exactly the limits it has: none, one side, or both.
TEST_F(Zoz5WriteTest, UserPropertyLimitsOnlyWhereTheyAre)
{
    ZozNode* node = Add("A");
    struct Case
    {
        const char* mName;
        bool mMin, mMax;
        double mLow, mHigh; // as read back
    };
    // A side without a limit is expected to read as infinity, so a file that stored a made-up
    // bound for it would fail.
    const double inf = std::numeric_limits<double>::infinity();
    const Case kCases[] = {
        {"Free (Number)", false, false, -inf, inf},
        {"Floor (Number)", true, false, 2.0, inf},
        {"Ceiling (Number)", false, true, -inf, 8.0},
        {"Both (Number)", true, true, 2.0, 8.0},
    };
    for (const Case& c : kCases) {
        ZozProperty property = ZozProperty::Create(node, ZozDoubleDT, c.mName, "");
        property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
        // The two sides are set by separate calls because SetLimits sets both at once and could
        // not produce the one-sided cases.
        if (c.mMin)
            property.SetMinLimit(2.0);
        if (c.mMax)
            property.SetMaxLimit(8.0);
    }
    for (ZozWriterZoz5::EExportMode mode : {ZozWriterZoz5::eBINARY, ZozWriterZoz5::eASCII}) {
        ASSERT_TRUE(Read(Write(mode))) << Message();
        ZozNode* back = Node("A");
        ASSERT_TRUE(back);
        for (const Case& c : kCases) {
            ZozProperty property = ZozFindProperty(*back, c.mName);
            ASSERT_TRUE(property.IsValid()) << c.mName;
            // Exact comparison is fine here: 2 and 8 have exact binary forms, and infinities
            // compare equal to themselves.
            EXPECT_EQ(property.GetMinLimit(), c.mLow) << c.mName << " " << int(mode);
            EXPECT_EQ(property.GetMaxLimit(), c.mHigh) << c.mName << " " << int(mode);
        }
    }
}

TEST_F(Zoz5WriteTest, BorrowedStreamsGainOnlyRecords)
{
    BuildRichScene();
    // One version before and one after 6000, both flagged as before 6 by WriteBorrowed. The
    // records must be the same readable set in either.
    for (int version : {5800, 7300}) {
        SCOPED_TRACE(version);
        std::string bytes = WriteBorrowed(version);
        // The counterpart of SummaryFields: a summary describes a whole file, so a borrowed stream
        // must not gain a section for it.
        EXPECT_EQ(Summary(bytes), "");
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr));
        EXPECT_EQ(io.ProjectGetExtensionSectionCount(), 0);
        // The test opens the stream with a ZozIO of its own and sets the flag by hand, as the
        // writing side did. This has to come before the reader runs.
        io.SetIsBeforeVersion6(true);
        ASSERT_TRUE(io.FieldReadBegin("PoseScene"));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        // A reader made for this call, since the stream is already open and positioned inside the
        // "PoseScene" block.
        ZozReaderZoz5 reader(*mManager, *mImporter, 0, Status());
        ASSERT_TRUE(reader.Read(*mScene, &io)) << Message();
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        EXPECT_EQ(io.FieldReadI("After", 0), 7);
        io.ProjectClose();
        // mScene is not cleared between the two versions, so the second read also shows that
        // reading replaces the earlier content.
        ExpectRichScene(*mScene);
    }
}

// The front end's embedded entries, as the later generations store a character pose's scene: the exporter writes
// the scene into the open "PoseScene" block and the importer reads it back from there, options first or not.
TEST_F(Zoz5WriteTest, FrontEndEmbedsScenesOnALentStream)
{
    BuildRichScene();
    for (int version : {5800, 7300}) {
        // Four runs: two versions, each with and without asking for the options before the import.
        for (bool optionsFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (optionsFirst ? " options first" : ""));
            MemoryStream stream;
            ZozStatus status;
            {
                ZozIO io(ZozIO::eBinary32, status);
                ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, version));
                ASSERT_TRUE(io.ProjectWrite_BeginFileHeader());
                ASSERT_TRUE(io.ProjectWrite_EndFileHeader());
                io.SetIsBeforeVersion6(true);
                io.FieldWriteBegin("PoseScene");
                io.FieldWriteBlockBegin();
                // Goes through the exporter instead of a writer made by hand, so the front end has
                // to choose the writer of this generation for the lent stream by itself.
                EXPECT_TRUE(mExporter->Export(mSource, &io)) << mExporter->GetStatus().GetErrorString();
                io.FieldWriteBlockEnd();
                io.FieldWriteEnd();
                io.FieldWriteI("After", 7);
                ASSERT_TRUE(io.ProjectClose());
            }
            ZozIO io(ZozIO::eBinary32, status);
            io.Zoz7Support(true);
            ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr));
            io.SetIsBeforeVersion6(true);
            ASSERT_TRUE(io.FieldReadBegin("PoseScene"));
            ASSERT_TRUE(io.FieldReadBlockBegin());
            // Scanning for options reads through the open block. The import that follows must
            // still find every record, so the scan has to leave the stream where it found it.
            if (optionsFirst)
                EXPECT_TRUE(mImporter->GetImportOptions(&io)) << Message();
            ASSERT_TRUE(mImporter->Import(mScene, &io)) << Message();
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
            // If the import left the block at the wrong nesting, the record behind it would not be
            // found and the default 0 would come back.
            EXPECT_EQ(io.FieldReadI("After", 0), 7);
            io.ProjectClose();
            ExpectRichScene(*mScene);
        }
    }
    // No stream: a failure, not a crash.
    EXPECT_FALSE(mImporter->Import(mScene, nullptr));
    EXPECT_FALSE(mExporter->Export(mSource, nullptr));
}

// Both streams have version 7300 and differ in the flag alone, so the flag and not the version
// decides whether the fixed property is written. The search in the raw bytes works because the
// name stands there as plain text.
TEST_F(Zoz5WriteTest, PropertiesBlockOnlyOnStreamsOfVersionSixOn)
{
    ZozNode* a = Add("A");
    ZozProperty fixed = ZozProperty::Create(a, ZozDoubleDT, "FixedOnly", "");
    fixed.ModifyFlag(ZozPropertyFlags::eAnimatable, false);
    fixed.Set(2.5);
    // The animatable counterpart: even where the properties are written, this one is left out of
    // them.
    ZozProperty moving = ZozProperty::Create(a, ZozDoubleDT, "MovingOnly", "");
    moving.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    EXPECT_FALSE(Contains(WriteBorrowed(7300, true), "FixedOnly"));
    const std::string bytes = WriteBorrowed(7300, false);
    EXPECT_TRUE(Contains(bytes, "FixedOnly"));
    EXPECT_FALSE(Contains(bytes, "MovingOnly"));
}

TEST_F(Zoz5WriteTest, ModelRecordsStandInPreOrderAtOneLevel)
{
    ZozNode* a = Add("A");
    // The inner Add runs first and gives the parent, so B goes under A and C under B.
    Add("C", Add("B", a));
    Add("D", a);
    Add("E");
    const std::string text = Write(ZozWriterZoz5::eASCII);
    size_t last = 0;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        // The pattern begins with a line break directly before "Model:", so it matches an
        // unindented record and not a mention of the name in a Children list. Rising positions
        // then prove the order A, B, C, D, E: each node before its children, the children before
        // the next sibling.
        const size_t at = text.find(std::string("\nModel: \"Model::") + name + "\" {\n");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Every record at the section's level, none for the root.
    EXPECT_FALSE(Contains(text, "\tModel: "));
    EXPECT_FALSE(Contains(text, "Model::Scene"));
    EXPECT_FALSE(Contains(text, "Model::RootNode"));
    // Lists the direct children of A alone; C belongs to the record of B.
    EXPECT_TRUE(Contains(text, "\tChildren: \"Model::B\", \"Model::D\"\n"));
    // One unbroken run, so the order of the fields and the absence of others between them are
    // checked too. The nodes have no attribute and are still written with the type "Null" and a
    // Null's properties.
    EXPECT_TRUE(Contains(text,
                         "\tVersion: 194\n\tMultiLayer: 0\n\tMultiTake: 0\n\tShading: Y\n\tCulling: \"CullingOff\"\n"
                         "\tLimits:  {\n\t\tTAuto: 1\n\t\tRAuto: 1\n\t\tSAuto: 1\n\t}\n"
                         "\tAnimatedProperty: \"mTranslationProperty\", \"mRotationProperty\", \"mScalingProperty\"\n"
                         "\tAnimated: \"Lcl Translation\", \"Lcl Rotation\", \"Lcl Scaling\"\n"
                         "\tType: \"Null\"\n\tTypeFlags: \"Null\"\n\tProperties:  {\n\t\tVersion: 100\n\t\tSize: 100\n"
                         "\t}\n\tChannel: \"Transform\" {\n"))
        << text;
}

TEST_F(Zoz5WriteTest, NodeFieldsByTheirTables)
{
    ZozNode* node = Add("N");
    // Shading 0 writes no Shading field at all, while each row has a Culling field. The culling
    // value 7 gives the same text as 0: a value the table does not know falls back to
    // "CullingOff".
    const struct
    {
        int mShading;
        int mCulling;
        const char* mExpected;
    } cases[] = {
        {0, 0, "\tCulling: \"CullingOff\""},
        {1, 1, "\tShading: W\n\tCulling: \"CullingOnCCW\""},
        {5, 2, "\tShading: U\n\tCulling: \"CullingOnCW\""},
        {3, 7, "\tShading: Y\n\tCulling: \"CullingOff\""},
    };
    for (const auto& c : cases) {
        node->SetShadingMode(ZozNode::EShadingMode(c.mShading));
        node->SetCullingMode(ZozNode::ECullingType(c.mCulling));
        const std::string text = Write(ZozWriterZoz5::eASCII);
        // The expected text must follow MultiTake directly. That is how the first row proves that
        // no Shading line was written, and how each row proves that a visible node gets no Hidden
        // line.
        EXPECT_TRUE(Contains(text, std::string("\tMultiTake: 0\n") + c.mExpected + "\n")) << c.mShading;
    }
    node->SetVisibility(false);
    EXPECT_TRUE(Contains(Write(ZozWriterZoz5::eASCII), "\tMultiTake: 0\n\tHidden: \"True\"\n"));
    // Rotation limits by their exact comparisons: a NaN differs from 0 and is written, 1 and 0 defaults are not.
    ZozLimitsUtilities limits(node);
    limits.SetAuto(ZozLimitsUtilities::eRotation, false);
    limits.SetRotationAxis(ZozVector4(0.0, std::nan(""), 0.0, 0.0));
    // Just z differs from 0. The expected text has RZDefault directly after REnable, which shows
    // that the x and y defaults were left out.
    limits.SetDefault(ZozLimitsUtilities::eRotation, ZozVector4(0.0, 0.0, 45.0, 0.0));
    const std::string text = Write(ZozWriterZoz5::eASCII);
    EXPECT_TRUE(Contains(text, "\t\tSAuto: 1\n\t\tREnable: 0\n\t\tRZDefault: 45\n")) << text;
    // Checks the field name alone and leaves open how a NaN is spelled as text.
    EXPECT_TRUE(Contains(text, "\t\tRYAxis: "));
    EXPECT_FALSE(Contains(text, "RXAxis"));
    EXPECT_FALSE(Contains(text, "RType"));
    EXPECT_FALSE(Contains(text, "AxisLen"));
    // Translation is still automatic, so none of its detail fields appear, TEnable included.
    EXPECT_FALSE(Contains(text, "TEnable"));
}

// An identifier is cut from the end, together with the space before it, and just once: "A (Number)
// (Bool)" keeps its "(Number)". "(Number)" alone stays, since nothing would be left, and "(Time)"
// is not among the words that are cut.
TEST(Zoz5WriteNames, TypeIdentifiersCut)
{
    const struct
    {
        const char* mName;
        const char* mExpected;
    } cases[] = {
        {"Speed (Number)", "Speed"},
        {"On (Bool)", "On"},
        {"Tint (Color)", "Tint"},
        {"N (Integer)", "N"},
        {"Dir (Vector)", "Dir"},
        {"Plain", "Plain"},
        {"A (Number) (Bool)", "A (Number)"},
        {"(Number)", "(Number)"},
        {"X (Time)", "X (Time)"},
    };
    for (const auto& c : cases) {
        ZozString name(c.mName);
        RemoveTypeIdentifierFromName(name);
        EXPECT_STREQ(name.Buffer(), c.mExpected) << c.mName;
    }
}

TEST_F(Zoz5WriteTest, SummaryFields)
{
    // Gives three models, A, "~zozexport~" below it and B, which is the expected count: the root
    // is not counted. The special name is what sets Template to 1, although the node is not at the
    // top level.
    Add("~zozexport~", Add("A"));
    Add("B");
    // Two characters give Character 2 and also Constraint 2, though the test adds no other
    // constraint.
    mSource->CreateCharacter("One");
    mSource->CreateCharacter("Two");
    for (const char* take : {"Default", "Walk", "Run"}) {
        ZozAnimStack::Create(mSource, take);
        ZozTakeInfo info;
        info.mName = take;
        // True for "Default" and "Walk", false for "Run". The summary then lists Walk alone: Run
        // because it is not selected, and Default although it is.
        info.mSelect = std::strcmp(take, "Run") != 0;
        mSource->SetTakeInfo(info);
    }
    ExportSettings().SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true);
    ExportSettings().SetStringProp("Export|AdvOptGrp|Zoz|Password", "secret");
    const std::string bytes = Write();
    const std::string summary = Summary(bytes);
    // The indent in each line is the depth of the record, two spaces a level, as the record walker
    // prints it.
    for (const char* line :
         {"Summary\n", "  Version 101\n", "  Template 1\n", "  PasswordProtection 1\n", "    Version \"100\"\n",
          "    Model 3\n", "    Device 0\n", "    Character 2\n", "    Actor 0\n", "    Constraint 2\n",
          "    Media 0\n", "  Takes\n", "    Version 101\n", "    Take \"Walk\"\n"})
        EXPECT_TRUE(Contains(summary, line)) << line << summary;
    EXPECT_FALSE(Contains(summary, "Run"));
    EXPECT_FALSE(Contains(summary, "Default"));
    ASSERT_TRUE(Open(bytes));
    // Carries the summary into the import settings without reading the scene, so the checks below
    // see what a caller knows before the import.
    ASSERT_TRUE(mReader->GetReadOptions(true));
    // The fallback is false here and -1 for the counts, so a setting that was never filled in
    // cannot pass.
    EXPECT_TRUE(Settings().GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", false));
    EXPECT_TRUE(Settings().GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Password_Enable", false));
    EXPECT_EQ(Settings().GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", -1), 3);
    EXPECT_EQ(Settings().GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Character_Count", -1), 2);
    EXPECT_EQ(Settings().GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Constraint_Count", -1), 2);
    // The password reaches no record in the clear, and the write clears its copies, not the setting.
    EXPECT_FALSE(Contains(bytes, "secret"));
    EXPECT_STREQ(ExportSettings().GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString()).Buffer(), "secret");
    // The file was written with a password, so the reader gets the same one before the read.
    Settings().SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", "secret");
    EXPECT_TRUE(mReader->Read(mScene)) << Message();
    EXPECT_FALSE(Contains(Message(), "secret"));
}

TEST_F(Zoz5WriteTest, GenericSectionAloneGivesTheDocumentInformation)
{
    BuildRichScene();
    ASSERT_TRUE(Open(Write()));
    // ReadOptionsInGenericSection works on a section that is already open, so the test opens the
    // main section itself.
    ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
    ASSERT_TRUE(mReader->ReadOptionsInGenericSection());
    ZozDocumentInfo* info = mReader->GetSceneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->mTitle.Buffer()), "Title");
    // No scene has been read yet. The document information belongs to the reader at this point and
    // is not the scene's.
    EXPECT_EQ(mScene->GetDocumentInfo() == info, false);
    // Without the character option the poses stay unread.
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Character", false);
    ASSERT_TRUE(Open(Write()));
    ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
    // ReadPoses expects to stand inside the generic persistence block, so record and block are
    // opened by hand and closed in reverse order at the end.
    ASSERT_TRUE(mReader->mIO->FieldReadBegin("SceneGenericPersistence"));
    ASSERT_TRUE(mReader->mIO->FieldReadBlockBegin());
    EXPECT_TRUE(mReader->ReadPoses(*mScene));
    EXPECT_EQ(mScene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(mScene->GetPoseCount(), 0);
    // With it they come, and the bind and rest poses met on the way make the answer false.
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Character", true);
    // The second call runs in the same open block and still finds the records the first one passed
    // over. A false answer does not mean that nothing was read: the character pose and both other
    // poses are in the scene afterwards.
    EXPECT_FALSE(mReader->ReadPoses(*mScene));
    EXPECT_EQ(mScene->GetCharacterPoseCount(), 1);
    EXPECT_EQ(mScene->GetPoseCount(), 2);
    mReader->mIO->FieldReadBlockEnd();
    mReader->mIO->FieldReadEnd();
}

TEST_F(Zoz5WriteTest, AsciiFilesHoldNoSummaryAndEmptyPasswordWritesNone)
{
    Add("A");
    ExportSettings().SetStringProp("Export|AdvOptGrp|Zoz|Password", "");
    const std::string text = Write(ZozWriterZoz5::eASCII);
    EXPECT_FALSE(Contains(text, "Summary"));
    EXPECT_FALSE(Contains(text, "Password"));
    // The control for the two searches above: the text does hold the scene, so the missing words
    // are not just the result of an empty file.
    EXPECT_TRUE(Contains(text, "Model: \"Model::A\""));
}

TEST_F(Zoz5WriteTest, SummaryOfTheLastExtensionSection)
{
    MemoryStream stream;
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800));
        ASSERT_TRUE(io.ProjectWrite_BeginFileHeader());
        ASSERT_TRUE(io.ProjectWrite_EndFileHeader());
        Zoz5WriteModel(io, "A");
        // The main section has to be closed before the extension sections can be created behind
        // it.
        io.ProjectCloseSection();
        // Two sections that differ in the model count alone, so the value that arrives tells which
        // one was read: 9, from the section with index 1.
        for (int models : {4, 9}) {
            ASSERT_TRUE(io.ProjectCreateExtensionSection(false)) << status.GetErrorString();
            io.FieldWriteBegin("Summary");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 100);
            io.FieldWriteBegin("ContentCount");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Model", models);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.ProjectCloseSection();
        }
        ASSERT_TRUE(io.ProjectClose());
    }
    ASSERT_TRUE(Open(stream.mBytes));
    // Starts at a value that is no valid index, so the 1 must have been set by the call.
    int section = -1;
    ASSERT_TRUE(mReader->ReadOptionsInExtensionSection(section));
    EXPECT_EQ(section, 1);
    EXPECT_EQ(Settings().GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", -1), 9);
    // The record holds no Device count. It arrives as 0 and not as the fallback -1, so a missing
    // count is still stored in the settings.
    EXPECT_EQ(Settings().GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Device_Count", -1), 0);
}

// The special name counts as a whole name or after a "prefix:", whether it comes first or last.
// The last row holds near misses: a character too many, and missing tildes with and without a
// prefix.
TEST_F(Zoz5WriteTest, OptionScanFindsATemplateModelAnywhere)
{
    const struct
    {
        const char* mModels[4];
        bool mTemplate;
    } cases[] = {{{"A", "B", "C", "Rig:~zozexport~"}, true},
                 {{"~zozexport~", "B", "C", "D"}, true},
                 {{"A", "~zozexport~x", "zozexport", "D:~zozexport"}, false}};
    for (const auto& c : cases) {
        std::string records;
        for (const char* model : c.mModels)
            records += Zoz5Model(model);
        ASSERT_TRUE(Open(Zoz5Ascii(records)));
        // Reset for each row, because the settings live on and the true of an earlier row would
        // otherwise be read again.
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", false);
        ASSERT_TRUE(mReader->GetReadOptions(true));
        EXPECT_EQ(Settings().GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", false), c.mTemplate)
            << c.mModels[0];
        // Four in each row, also where the first model already settles the question: finding the
        // template must not end the count.
        EXPECT_EQ(Settings().GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", -1), 4);
    }
}

TEST_F(Zoz5WriteTest, OptionScanWithoutSummaryCountsEachWord)
{
    // Each kind is counted by its own rule. Constraints are counted inside their groups, 2 in G1
    // and 1 in G2, which makes 3, and the groups themselves do not count. Of the three videos the
    // two of type "Clip" count and the "Live" one does not.
    const std::string file = Zoz5Ascii(
        Zoz5Model("A") + Zoz5Model("Rig:~zozexport~") +
        "Device: \"D\" {\n}\nCHARACTER: \"C1\" {\n}\n"
        "CHARACTER: \"C2\" {\n}\nACTOR: \"X\" {\n}\nConstraints: {\n\tGroup: \"G1\" {\n\t\tConstraint: \"a\" {\n\t\t}\n"
        "\t\tConstraint: \"b\" {\n\t\t}\n\t}\n\tGroup: \"G2\" {\n\t\tConstraint: \"c\" {\n\t\t}\n\t}\n}\n"
        "Media: {\n\tVideo: {\n\t\tVideo: \"v1\" {\n\t\t\tType: \"Clip\"\n\t\t}\n\t\tVideo: \"v2\" {\n\t\t\tType: "
        "\"Live\"\n"
        "\t\t}\n\t\tVideo: \"v3\" {\n\t\t\tType: \"Clip\"\n\t\t}\n\t}\n}\n"
        "SceneGenericPersistence: {\n\tSceneInfo: \"SceneInfo::GlobalInfo\" {\n\t\tType: \"userdata\"\n"
        "\t\tMetaData: {\n\t\t\tTitle: \"Scanned\"\n\t\t}\n\t}\n}\n");
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(mReader->GetReadOptions(true));
    const struct
    {
        const char* mSetting;
        int mExpected;
    } counts[] = {{"Model_Count", 2}, {"Device_Count", 1},     {"Character_Count", 2},
                  {"Actor_Count", 1}, {"Constraint_Count", 3}, {"Media_Count", 2}};
    for (const auto& c : counts)
        EXPECT_EQ(Settings().GetIntProp((std::string("Import|AdvOptGrp|FileFormat|Zoz|") + c.mSetting).c_str(), -1),
                  c.mExpected)
            << c.mSetting;
    // Set by "Rig:~zozexport~", found in the same scan that counts the records.
    EXPECT_TRUE(Settings().GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", false));
    // The scan also picks up the document information. Its type is spelled "userdata" here and
    // "UserData" in the thumbnail tests, and both are accepted.
    ASSERT_NE(mReader->GetSceneInfo(), nullptr);
    EXPECT_STREQ(mReader->GetSceneInfo()->mTitle.Buffer(), "Scanned");
}

// A thumbnail record of the generic persistence section by hand.
std::string ThumbnailFile(const std::string& thumbnail, const char* type = "UserData")
{
    // The author stands behind the thumbnail, so a test can tell a rejected thumbnail from a
    // rejected scene information, and sees that reading goes on after the thumbnail.
    return Zoz5Ascii(Zoz5Model("A") +
                     "SceneGenericPersistence: {\n\tSceneInfo: \"SceneInfo::GlobalInfo\" {\n\t\tType: \"" + type +
                     "\"\n" + thumbnail + "\t\tMetaData: {\n\t\t\tAuthor: \"Me\"\n\t\t}\n\t}\n}\n");
}

TEST_F(Zoz5WriteTest, ThumbnailEncodingsAndSizes)
{
    // Size 0 stands for no thumbnail, and first byte -1 for no check of the bytes. Encoding 1 and
    // the sizes 0 and 77 drop the thumbnail, while a size of 128 without any image data keeps it,
    // filled with zeros.
    const struct
    {
        const char* mRecord;
        int mSize;
        int mFirstByte;
    } cases[] = {
        {"\t\tThumbnail: {\n\t\t\tSize: 64\n\t\t\tImageData: 9,8,7\n\t\t}\n", 64, 9},
        {"\t\tThumbnail: {\n\t\t\tSize: 64\n\t\t\tImageEncoding: 1\n\t\t\tImageData: 9\n\t\t}\n", 0, -1},
        {"\t\tThumbnail: {\n\t\t\tSize: 0\n\t\t\tImageData: 9\n\t\t}\n", 0, -1},
        {"\t\tThumbnail: {\n\t\t\tSize: 77\n\t\t\tImageData: 9\n\t\t}\n", 0, -1},
        {"\t\tThumbnail: {\n\t\t\tSize: 128\n\t\t\tFormat: 1\n\t\t}\n", 128, 0},
        {"", 0, -1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read(ThumbnailFile(c.mRecord))) << c.mRecord << Message();
        ZozDocumentInfo* info = mScene->GetDocumentInfo();
        ASSERT_NE(info, nullptr) << c.mRecord;
        EXPECT_STREQ(info->mAuthor.Buffer(), "Me");
        ZozThumbnail* thumbnail = info->GetSceneThumbnail();
        EXPECT_EQ(thumbnail ? int(thumbnail->GetSize()) : 0, c.mSize) << c.mRecord;
        if (thumbnail && c.mFirstByte >= 0) {
            EXPECT_EQ(thumbnail->GetThumbnailImage()[0], c.mFirstByte);
            // The longest data has three bytes, 9, 8 and 7, so byte 3 is the first one the file
            // does not supply. It must be zero and not leftover memory.
            EXPECT_EQ(thumbnail->GetThumbnailImage()[3], 0);
        }
    }
    // With a type other than user data the whole scene information is passed over, the author
    // included.
    ASSERT_TRUE(Read(ThumbnailFile("", "Other")));
    EXPECT_EQ(mScene->GetDocumentInfo(), nullptr);
    // A thumbnail of size 0 is not written.
    ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "");
    // A thumbnail straight from Create has had no size set, which makes it the one the writer has
    // to leave out.
    info->SetSceneThumbnail(ZozThumbnail::Create(mManager, ""));
    mSource->SetDocumentInfo(info);
    Add("A");
    EXPECT_FALSE(Contains(Write(ZozWriterZoz5::eASCII), "Thumbnail"));
}

// A generic persistence section holding the pose records.
std::string PoseFile(const std::string& poses)
{
    return Zoz5Ascii(Zoz5Model("A") + Zoz5Model("B") + "SceneGenericPersistence: {\n" + poses + "}\n");
}

TEST_F(Zoz5WriteTest, PoseRecords)
{
    const std::string identity = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1";
    // mPoses counts the poses of the scene, mEntries the entries of the first pose. The entry
    // count follows the records, not NbPoseNodes: a stated 3 with two records gives 2, and a
    // stated 2000000000 with one record gives 1, so the number must not be used to reserve memory.
    const struct
    {
        const char* mLabel;
        std::string mRecords;
        int mPoses;
        int mEntries;
        bool mFirstLocal;
    } cases[] = {
        {"rest with local",
         "\tPose: \"Pose::R\" {\n\t\tType: \"RestPose\"\n\t\tNbPoseNodes: 2\n\t\tPoseNode: {\n"
         "\t\t\tNode: \"Model::A\"\n\t\t\tLocal: 1\n\t\t}\n\t\tPoseNode: {\n\t\t\tNode: \"B\"\n\t\t}\n\t}\n",
         1, 2, true},
        {"bind ignores local",
         "\tPose: \"Pose::P\" {\n\t\tType: \"BindPose\"\n\t\tNbPoseNodes: 1\n\t\tPoseNode: {\n"
         "\t\t\tNode: \"Model::A\"\n\t\t\tLocal: 1\n\t\t}\n\t}\n",
         1, 1, false},
        {"count above entries",
         "\tPose: \"Pose::P\" {\n\t\tType: \"BindPose\"\n\t\tNbPoseNodes: 3\n\t\tPoseNode: {\n"
         "\t\t\tNode: \"Model::A\"\n\t\t}\n\t\tPoseNode: {\n\t\t\tNode: \"Model::B\"\n\t\t}\n\t}\n",
         1, 2, false},
        {"huge count, one entry",
         "\tPose: \"Pose::P\" {\n\t\tType: \"BindPose\"\n\t\tNbPoseNodes: 2000000000\n"
         "\t\tPoseNode: {\n\t\t\tNode: \"Model::A\"\n\t\t\tMatrix: " +
             identity + "\n\t\t}\n\t}\n",
         1, 1, false},
        {"unknown node and type",
         "\tPose: \"Pose::P\" {\n\t\tType: \"BindPose\"\n\t\tNbPoseNodes: 1\n\t\tPoseNode: {\n"
         "\t\t\tNode: \"Model::Z\"\n\t\t}\n\t}\n\tPose: \"Pose::Q\" {\n\t\tType: \"Other\"\n\t}\n",
         1, 0, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read(PoseFile(c.mRecords))) << c.mLabel << " " << Message();
        ASSERT_EQ(mScene->GetPoseCount(), c.mPoses) << c.mLabel;
        ZozPose* pose = mScene->GetPose(0);
        ASSERT_EQ(pose->GetCount(), c.mEntries) << c.mLabel;
        if (c.mEntries > 0) {
            EXPECT_EQ(pose->GetNode(0), Node("A")) << c.mLabel;
            EXPECT_EQ(pose->IsLocalMatrix(0), c.mFirstLocal) << c.mLabel;
            // Four of the rows give no matrix at all, and their entries must then hold the
            // identity.
            EXPECT_DOUBLE_EQ(pose->GetMatrix(0).Get(2, 2), 1.0) << c.mLabel;
        }
    }
    // With the character option off, character poses are passed over and the others read.
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Character", false);
    // The bind pose follows the character pose, so it is found just when the skipped pose is
    // skipped as a whole, its scene block included.
    ASSERT_TRUE(Read(PoseFile("\tPose: \"Pose::C\" {\n\t\tType: \"CharacterPose\"\n\t\tPoseScene: {\n"
                              "\t\t}\n\t}\n" +
                              std::string(cases[1].mRecords))));
    EXPECT_EQ(mScene->GetCharacterPoseCount(), 0);
    EXPECT_EQ(mScene->GetPoseCount(), 1);
}

TEST_F(Zoz5WriteTest, NestedPoseScenesStopAtTheNinthLevel)
{
    // Twelve character poses, each holding the next in its scene.
    std::string inner = Zoz5Model("Leaf");
    // The text grows from the inside out, so the pose of level 11 ends up outermost and the leaf
    // innermost.
    for (int level = 0; level < 12; ++level)
        inner = Zoz5Model("L" + std::to_string(level)) + "SceneGenericPersistence: {\nPose: \"Pose::P" +
                std::to_string(level) + "\" {\nType: \"CharacterPose\"\nPoseScene: {\n" + inner + "}\n}\n}\n";
    ASSERT_TRUE(Read(Zoz5Ascii(inner))) << Message();
    int depth = 0;
    // Each step enters one pose scene and adds 1. The result 7, together with the file's own
    // scene, makes eight levels; the pose that would open the ninth is missing, while the read as
    // a whole still succeeds.
    for (ZozScene* scene = mScene; scene && scene->GetCharacterPoseCount() == 1; ++depth)
        scene = scene->GetCharacterPose(0)->GetPoseScene();
    EXPECT_EQ(depth, 7);
}

TEST_F(Zoz5WriteTest, EmbeddedPoseScenesMayHoldNoNode)
{
    struct Case
    {
        const char* mLabel;
        // The records placed inside the "PoseScene" block, as text; not to be confused with the
        // fixture's mScene, the scene they are read into.
        std::string mScene;
        int mPoses;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"unknown records only", "NbPoseNodes: 3\nPoseNode: {\nNode: \"A\"\n}\n", 1},
        // The graph checks still hold inside: a node under itself is no scene, and the pose goes.
        {"self-child", Zoz5Model("Loop", "Children: \"Loop\"\n"), 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            Read(PoseFile("Pose: \"Pose::C\" {\nType: \"CharacterPose\"\nPoseScene: {\n" + c.mScene + "}\n}\n")))
            << c.mLabel << " " << Message();
        // An empty pose scene is accepted, but one with a broken graph costs the pose alone: the
        // read still answers true.
        ASSERT_EQ(mScene->GetCharacterPoseCount(), c.mPoses) << c.mLabel;
        if (c.mPoses)
            EXPECT_EQ(mScene->GetCharacterPose(0)->GetRootNode()->GetChildCount(), 0) << c.mLabel;
        // The file around the pose keeps its nodes.
        EXPECT_EQ(mScene->GetRootNode()->GetChildCount(), 2) << c.mLabel;
    }
    // A file of its own without any node is still malformed.
    EXPECT_FALSE(Read(Zoz5Ascii("")));
    EXPECT_STREQ(Status().GetErrorString(), "Malformed scene graph");
}

TEST_F(Zoz5WriteTest, CharacterPoseWriteKeepsTheSettings)
{
    Add("A");
    mSource->CreateCharacterPose("Stance");
    Add("Hip", nullptr, mSource->GetCharacterPose(0)->GetPoseScene());
    // Both switches are set to true beforehand, so a write that changed them for the nested scene
    // and did not put them back would be seen below.
    ExportSettings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    ExportSettings().SetBoolProp("Export|AdvOptGrp|Zoz|Model", true);
    const std::string outline = RecordOutline(Write(), ZozIO::eBinary32, true);
    EXPECT_TRUE(ExportSettings().GetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", false));
    EXPECT_TRUE(ExportSettings().GetBoolProp("Export|AdvOptGrp|Zoz|Model", false));
    // The nested document holds no global settings: the switch was off while it was written.
    for (const char* line : {"SceneGenericPersistence\n  Pose \"Pose::Stance\"\n", "    Type \"CharacterPose\"\n",
                             "    PoseScene\n", "      Model \"Model::Hip\"\n"})
        EXPECT_TRUE(Contains(outline, line)) << line << outline;
    // Six spaces are the depth of a record inside the pose's scene. The outer document's own
    // records of these names stand further left and do not match.
    EXPECT_FALSE(Contains(outline, "      GoboManager"));
    EXPECT_FALSE(Contains(outline, "      AmbientRenderSettings"));
}

// One text of global records with the state expected after reading it. mCurrent is compared just
// for a case that has markers, so its -1 elsewhere is a filler.
struct GlobalCase
{
    const char* mLabel;
    const char* mRecords;
    int mPlanes;
    bool mShadow;
    int mMarkers;
    int mCurrent;
};

TEST_F(Zoz5WriteTest, GlobalSettingsEdgeCases)
{
    // The enabled shadow needs planes: with a count of 0, UseShadow 1 is not taken over. A stated
    // count of 3 with two Plane records gives two planes, so the records decide, not the number.
    const GlobalCase cases[] = {
        {"no planes", "", 0, false, 0, -1},
        {"count 0", "ShadowPlanes: {\n\tCount: 0\n\tUseShadow: 1\n}\n", 0, false, 0, -1},
        {"count 3 two planes",
         "ShadowPlanes: {\n\tCount: 3\n\tPlane: 0,0,0,0,1,0,1\n\tPlane: 1,1,1,0,1,0,0\n"
         "\tUseShadow: 1\n}\n",
         2, true, 0, -1},
        {"markers",
         "Settings: {\n\tTimeMarker: \"M0\" {\n\t\tLoop: 1\n\t}\n\tTimeMarker: \"M1\" {\n\t}\n"
         "\tTimeMarker: \"M2\" {\n\t}\n\tReferenceTimeIndex: 2\n}\n",
         0, false, 3, 2},
    };
    for (const GlobalCase& c : cases) {
        // A plane left from before never survives a read.
        ZozGlobalLightSettings::ShadowPlane plane;
        mScene->GetLightSettings().AddShadowPlane(plane);
        ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model("A") + c.mRecords))) << c.mLabel << Message();
        EXPECT_EQ(mScene->GetLightSettings().GetShadowPlaneCount(), c.mPlanes) << c.mLabel;
        EXPECT_EQ(mScene->GetLightSettings().GetShadowEnable(), c.mShadow) << c.mLabel;
        EXPECT_EQ(mScene->GetGlobalSettings()->GetTimeMarkerCount(), c.mMarkers) << c.mLabel;
        if (c.mMarkers) {
            EXPECT_EQ(mScene->GetGlobalSettings()->GetCurrentTimeMarker(), c.mCurrent) << c.mLabel;
        }
    }
    // The frame rate text decides the time mode when it holds a usable rate. With "0.0" the old
    // TimeMode number takes over and is converted, here 3; a null mFrameRate marks that row.
    const struct
    {
        const char* mRecords;
        const char* mFrameRate;
    } rates[] = {{"Settings: {\n\tFrameRate: \"25\"\n}\n", "25"},
                 {"Settings: {\n\tFrameRate: \"0.0\"\n\tTimeMode: 3\n}\n", nullptr}};
    for (const auto& r : rates) {
        ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model("A") + r.mRecords)));
        if (r.mFrameRate)
            EXPECT_STREQ(ZozGetGlobalFrameRateString(mScene->GetGlobalSettings()->GetTimeMode()), r.mFrameRate);
        else
            EXPECT_EQ(mScene->GetGlobalSettings()->GetTimeMode(), ZozGetTimeModeFromOldValue(ZozTime::EOldMode(3)));
    }
    // The default camera is stored with the "Model::" prefix and comes back without it.
    // "FlogEnable" is the word as the format spells it, and the writer's output below uses the
    // same one.
    ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model("A") + "RendererSetting: {\n\tDefaultCamera: \"Model::Producer Top\"\n}\n"
                                                "FogOptions: {\n\tFlogEnable: 1\n\tFogColor: 0.2,0.3,0.4,0.5\n}\n")));
    EXPECT_STREQ(mScene->GetCameraSettings().GetDefaultCamera(), "Producer Top");
    EXPECT_TRUE(mScene->GetLightSettings().GetFogEnable());
    EXPECT_DOUBLE_EQ(mScene->GetLightSettings().GetFogColor().mAlpha, 1.0);
    EXPECT_DOUBLE_EQ(mScene->GetLightSettings().GetFogColor().mRed, 0.2);
}

TEST_F(Zoz5WriteTest, GlobalSettingsWrittenWithoutPlanesAndProducersHidden)
{
    Add("A");
    std::string outline = RecordOutline(Write(), ZozIO::eBinary32, true);
    // Without planes the whole block is left out, and the shadow switch goes with it.
    EXPECT_FALSE(Contains(outline, "ShadowPlanes"));
    EXPECT_FALSE(Contains(outline, "UseShadow"));
    EXPECT_TRUE(Contains(outline, "FogOptions\n  FlogEnable 0\n"));
    EXPECT_TRUE(Contains(outline, "AmbientRenderSettings\n  AmbientLightColor 0 0 0 1\n  Version 101\n"));
    // The producer cameras in their order, each node hidden and a wire frame afterwards.
    const char* const order[] = {"Perspective", "Top", "Front", "Right", "Left", "Back", "Bottom"};
    // Each camera has to stand further on in the outline than the one before, which checks the
    // order without fixing what lies between them.
    size_t last = 0;
    for (const char* name : order) {
        const size_t at = outline.find(std::string("Camera \"Producer ") + name + "\"");
        ASSERT_NE(at, std::string::npos) << name << "\n" << outline;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Looks at the source scene, not at a scene read back: the hidden and wire frame state is what
    // the write leaves on the camera's node.
    ZozCamera* top = mSource->GetCameraSettings().GetCameraProducerTop();
    ASSERT_TRUE(top && top->GetNode());
    EXPECT_FALSE(top->GetNode()->GetVisibility());
    EXPECT_EQ(top->GetNode()->GetShadingMode(), ZozNode::eWireFrame);
}

TEST_F(Zoz5WriteTest, FailuresOfTheShell)
{
    // No FileCreate on this writer, so the last case, a proper scene, can fail for just one
    // reason: the missing file. The null and the unsupported document are reported before that.
    ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
    const struct
    {
        ZozDocument* mDocument;
        const char* mMessage;
    } cases[] = {{nullptr, "Invalid document handle"},
                 {ZozDocument::Create(mManager, "Doc"), "Document not supported"},
                 {mSource, "File not created"}};
    for (const auto& c : cases) {
        // Cleared for each case, so the message compared is the one from this call.
        mExporter->GetStatus().Clear();
        EXPECT_FALSE(writer.Write(c.mDocument));
        EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), c.mMessage);
    }
    EXPECT_FALSE(writer.FileClose());
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not opened");
    // Only the oldest version string prepares the scene, and both answers of the preparation are false.
    EXPECT_FALSE(writer.PreprocessScene(*mSource));
    EXPECT_FALSE(writer.PostprocessScene(*mSource));
    // Must be set before PreprocessScene, which looks at the version string.
    writer.SetFileExportVersion(ZozString("ZOZ53_MB55"));
    ZozNode* node = Add("A");
    // Starts from the inactive state, so the active state found at the end is the work of the two
    // calls. The check comes after both and does not tell which of them did it.
    node->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateInactive);
    EXPECT_FALSE(writer.PreprocessScene(*mSource));
    // For this version the second call answers true, unlike above, where no version string was
    // set.
    EXPECT_TRUE(writer.PostprocessScene(*mSource));
    // Preset to the value that would fail, so the check passes just when GetPivotState fills it
    // in.
    ZozNode::EPivotState state = ZozNode::ePivotStateInactive;
    node->GetPivotState(ZozNode::eSourcePivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateActive);
}

TEST_F(Zoz5WriteTest, AnyFailedStepReadsAsAFullDisk)
{
    Add("A");
    MemoryStream stream;
    ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
    ASSERT_TRUE(writer.FileCreate(&stream, nullptr));
    // An error that has nothing to do with writing, put into the shared status between FileCreate
    // and Write. The writer takes any error it finds there as a failed step and replaces code and
    // text with its own.
    mExporter->GetStatus().SetCode(ZozStatus::eInvalidParameter, "left by someone");
    EXPECT_FALSE(writer.Write(mSource));
    EXPECT_EQ(mExporter->GetStatus().GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "Out of disk space");
    writer.FileClose();
    // The main section was still closed: the file opens.
    EXPECT_NE(Summary(stream.mBytes), "no file");
}

} // namespace
} // namespace zudavi_test
