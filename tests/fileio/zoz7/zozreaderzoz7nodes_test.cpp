// Node, generic-node and node-attribute records: scenes written by the ZOZ 7 writer and read back through the
// importer, binary and text, and hand-written records of older files.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fileio/record_bytes.h"
#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozcachedeffect.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

// Scans the objects connected to the document's root property and returns the first whose name
// matches exactly, case included. With duplicate names the earlier connection wins, so a test that
// looks up both a node and its attribute must name them differently, as "Group" and "GroupNull"
// do. Gives null when nothing matches.
ZozObject* NodesNamed(ZozDocument& document, const char* name)
{
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        // An entry may be null, so it is tested before its name is compared.
        ZozObject* object = document.mRootProperty.GetSrcObject(i);
        if (object && std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// Casts after checking the class id, and lets null through, so the result of NodesNamed can be
// passed in directly. An absent object and one of another class both come back as null, and one
// check in the caller covers both.
template <typename T> T* NodesAs(ZozObject* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

// Compares component by component with gtest's tolerance of a few units in the last place. The
// failures are reported from these shared lines, so what tells the caller's values apart. They are
// not fatal, and one wrong vector reports up to three components.
void NodesExpect3(const ZozDouble3& value, double x, double y, double z, const char* what)
{
    EXPECT_DOUBLE_EQ(value[0], x) << what;
    EXPECT_DOUBLE_EQ(value[1], y) << what;
    EXPECT_DOUBLE_EQ(value[2], z) << what;
}

// A scene of the source manager written with the ZOZ 7 writer, then imported into the fixture's scene.
class ZozNodesRoundTrip : public zudavi_test::Zoz7ReadTest
{
protected:
    // The base set-up has to run first, because the source scene and the exporter are both created
    // from the inherited mManager.
    void SetUp() override
    {
        Zoz7ReadTest::SetUp();
        mSource = ZozScene::Create(mManager, "Source");
        mExporter = ZozExporter::Create(mManager, "");
        // The exporter is initialised on the otherwise empty mInit stream; Write hands its own
        // stream to its own writer and takes the status and the settings from this exporter. A
        // failure here is fatal, so gtest does not run the test body.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    // Runs in the reverse order of SetUp: the exporter came from mManager, so it is destroyed
    // before the base class tears down.
    void TearDown() override
    {
        mExporter->Destroy();
        Zoz7ReadTest::TearDown();
    }

    // Drives a ZozWriterZoz7 directly, without an export call on mExporter, so that the test picks
    // the mode and the version. Returns the whole file as bytes held in memory. Failures are
    // recorded as non-fatal expectations, and whatever was written still comes back to the caller.
    std::string Write(ZozDocument* document, ZozWriterZoz7::EExportMode mode, const char* version = "")
    {
        // Cleared so that the error text printed below belongs to this write and not to an earlier
        // one in the same test.
        mExporter->GetStatus().Clear();
        zudavi_test::MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        // An empty version is passed on too; it is the default for the tests that do not ask for
        // an older layout.
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        // The creation time comes from a fixture constant and not from the clock, so it does not
        // change the output from run to run. The record stream is asked for after FileCreate and
        // stamped before Write puts out the document.
        writer.GetRecordStream()->SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        EXPECT_TRUE(writer.Write(document)) << mExporter->GetStatus().GetErrorString();
        // The bytes are copied after the close, so anything the writer still puts out while
        // closing is part of the result.
        writer.FileClose();
        return stream.mBytes;
    }

    // Makes a node in the source scene under parent, or under the scene's root when parent is
    // null, and hangs the attribute on it. A null attribute leaves the node without one, which the
    // "Bare" node and the shading test rely on.
    ZozNode* Node(const char* name, ZozNodeAttribute* attribute, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mSource, name);
        (parent ? parent : mSource->GetRootNode())->AddChild(node);
        if (attribute)
            node->SetNodeAttribute(attribute);
        return node;
    }

    // The node read back under name, with its attribute of class T.
    template <typename T> T* Read(const char* name)
    {
        // Looks in mScene, where the import lands, and not in mSource. The checks are EXPECT
        // because gtest's ASSERT cannot be used in a function that returns a value; a failed
        // lookup is reported here and null returned, so callers test the pointer before using it.
        ZozNode* node = NodesAs<ZozNode>(NodesNamed(*mScene, name));
        EXPECT_TRUE(node) << name;
        T* attribute = node ? NodesAs<T>(node->GetNodeAttribute()) : nullptr;
        EXPECT_TRUE(attribute) << name;
        return attribute;
    }

    // One node of every attribute kind whose records this format carries, with values off their defaults.
    void BuildEveryKind()
    {
        // Each attribute gets a name other than its node's. ExpectEveryKind finds the node by name
        // and goes on to its attribute, while the text tests find the record by the attribute's
        // own name, such as "NodeAttribute::GroupNull".
        ZozNull* null = ZozNull::Create(mSource, "GroupNull");
        null->Size.Set(42.0);
        null->Look.Set(ZozNull::eNone);
        ZozNode* group = Node("Group", null);
        // Set on the node and not on the null, so that the node's own record is checked along with
        // the attribute's.
        group->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));

        // The three bones form a chain, Hips above Spine above Arm, with one skeleton type each.
        // The parent link of Spine is checked after reading, and each type has a subtype word of
        // its own in the file.
        ZozSkeleton* hips = ZozSkeleton::Create(mSource, "HipsBone");
        hips->SetSkeletonType(ZozSkeleton::eRoot);
        hips->Size.Set(7.0);
        ZozNode* hipsNode = Node("Hips", hips);
        ZozSkeleton* spine = ZozSkeleton::Create(mSource, "SpineBone");
        spine->SetSkeletonType(ZozSkeleton::eLimbNode);
        spine->Size.Set(3.0);
        // The components are sums of powers of two, exact both in binary and as short decimals.
        // That lets the read-back colour be compared with == even after the text form.
        spine->SetLimbNodeColor(ZozColor(0.25, 0.5, 0.75, 1.0));
        ZozNode* spineNode = Node("Spine", spine, hipsNode);
        ZozSkeleton* arm = ZozSkeleton::Create(mSource, "ArmBone");
        arm->SetSkeletonType(ZozSkeleton::eLimb);
        // A limb is given a length where the limb node above has a size; the two are separate
        // properties and are checked separately.
        arm->LimbLength.Set(5.0);
        arm->SetLimbNodeColor(ZozColor(0.5, 0.25, 0.125, 1.0));
        Node("Arm", arm, spineNode);

        // The type is left unset here, and the reader has to come back with eStandard. The second
        // marker sets its type and the pull values of an effector.
        ZozMarker* dot = ZozMarker::Create(mSource, "DotMarker");
        dot->Color.Set(ZozDouble3(0.0, 0.0, 1.0));
        dot->Size.Set(12.0);
        dot->Look.Set(ZozMarker::eSphere);
        Node("Dot", dot);
        ZozMarker* reach = ZozMarker::Create(mSource, "ReachEffector");
        reach->SetType(ZozMarker::eEffectorIK);
        reach->SetDefaultIKPull(0.25);
        reach->SetDefaultIKPullHips(0.75);
        Node("Reach", reach);

        // Every value set here from ShowInfoOnMoving on differs from what the reader fills in for
        // an absent record: true, false, the colour 0, 1, 0 and a zoom of 1, as
        // OlderAttributeRecordsAreRead shows. A record lost on the way would therefore show up as
        // a wrong value.
        ZozCamera* camera = ZozCamera::Create(mSource, "CamLens");
        camera->Position.Set(ZozDouble3(1.0, 2.0, 3.0));
        camera->UpVector.Set(ZozDouble3(0.0, 0.0, 1.0));
        camera->InterestPosition.Set(ZozDouble3(4.0, 5.0, 6.0));
        camera->ShowInfoOnMoving.Set(false);
        camera->ShowAudio.Set(true);
        camera->AudioColor.Set(ZozDouble3(0.125, 0.25, 0.5));
        camera->OrthoZoom.Set(2.5);
        Node("Cam", camera);

        ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(mSource, "Switch");
        for (const char* name : {"CamA", "CamB", "CamC"})
            switcher->AddCameraName(name);
        // The index is stored apart from the name list, so both are checked after the read.
        switcher->SetDefaultCameraIndex(2);
        Node("Switcher", switcher);

        ZozLight* light = ZozLight::Create(mSource, "LampLight");
        light->Intensity.Set(50.0);
        Node("Lamp", light);
        // The LOD group, the optical reference and the mesh carry no values of their own here; for
        // them the test is that an attribute of the right class comes back under the right node.
        Node("Levels", ZozLODGroup::Create(mSource, "LevelsGroup"));
        Node("Optic", ZozOpticalReference::Create(mSource, "OpticReference"));
        Node("Box", ZozMesh::Create(mSource, "BoxMesh"));
        // A node without an attribute must come back without one.
        Node("Bare", nullptr);
        // Belongs to the scene without being placed under any node here, and is looked up straight
        // among the scene's objects.
        ZozGenericNode::Create(mSource, "Loose");
    }

    // Counterpart of BuildEveryKind: the values here must change together with the ones there.
    // Each kind is checked inside an if on Read, so a kind that did not come back is reported once
    // and the others are still checked.
    void ExpectEveryKind(const char* form)
    {
        // Adds the name of the file form to every failure below, since the same lines run once for
        // each form.
        SCOPED_TRACE(form);
        if (ZozNull* null = Read<ZozNull>("Group")) {
            EXPECT_STREQ(null->GetName(), "GroupNull");
            EXPECT_DOUBLE_EQ(null->Size.Get(), 42.0);
            EXPECT_EQ(null->Look.Get(), ZozNull::eNone);
            // Goes from the attribute back to its node, which checks that link in the other
            // direction as well.
            NodesExpect3(null->GetNode()->LclTranslation.Get(), 1.0, 2.0, 3.0, "Lcl Translation");
        }
        if (ZozSkeleton* hips = Read<ZozSkeleton>("Hips")) {
            EXPECT_EQ(hips->GetSkeletonType(), ZozSkeleton::eRoot);
            EXPECT_DOUBLE_EQ(hips->Size.Get(), 7.0);
        }
        if (ZozSkeleton* spine = Read<ZozSkeleton>("Spine")) {
            EXPECT_EQ(spine->GetSkeletonType(), ZozSkeleton::eLimbNode);
            EXPECT_DOUBLE_EQ(spine->Size.Get(), 3.0);
            EXPECT_TRUE(spine->GetLimbNodeColor() == ZozColor(0.25, 0.5, 0.75, 1.0));
            EXPECT_STREQ(spine->GetNode()->GetParent()->GetName(), "Hips");
        }
        if (ZozSkeleton* arm = Read<ZozSkeleton>("Arm")) {
            EXPECT_EQ(arm->GetSkeletonType(), ZozSkeleton::eLimb);
            EXPECT_DOUBLE_EQ(arm->LimbLength.Get(), 5.0);
            EXPECT_TRUE(arm->GetLimbNodeColor() == ZozColor(0.5, 0.25, 0.125, 1.0));
        }
        if (ZozMarker* dot = Read<ZozMarker>("Dot")) {
            EXPECT_EQ(dot->GetType(), ZozMarker::eStandard);
            NodesExpect3(dot->Color.Get(), 0.0, 0.0, 1.0, "marker colour");
            EXPECT_DOUBLE_EQ(dot->Size.Get(), 12.0);
            EXPECT_EQ(dot->Look.Get(), ZozMarker::eSphere);
        }
        if (ZozMarker* reach = Read<ZozMarker>("Reach")) {
            EXPECT_EQ(reach->GetType(), ZozMarker::eEffectorIK);
            EXPECT_DOUBLE_EQ(reach->GetDefaultIKPull(), 0.25);
            EXPECT_DOUBLE_EQ(reach->GetDefaultIKPullHips(), 0.75);
            // The flag is not something BuildEveryKind sets; the reader has to leave the
            // effector's property animatable by itself.
            EXPECT_TRUE(reach->GetIKPullHips().GetFlag(ZozPropertyFlags::eAnimatable));
        }
        if (ZozCamera* camera = Read<ZozCamera>("Cam")) {
            EXPECT_STREQ(camera->GetName(), "CamLens");
            NodesExpect3(camera->Position.Get(), 1.0, 2.0, 3.0, "Position");
            NodesExpect3(camera->UpVector.Get(), 0.0, 0.0, 1.0, "UpVector");
            NodesExpect3(camera->InterestPosition.Get(), 4.0, 5.0, 6.0, "InterestPosition");
            EXPECT_FALSE(camera->ShowInfoOnMoving.Get());
            EXPECT_TRUE(camera->ShowAudio.Get());
            NodesExpect3(camera->AudioColor.Get(), 0.125, 0.25, 0.5, "AudioColor");
            EXPECT_DOUBLE_EQ(camera->OrthoZoom.Get(), 2.5);
        }
        if (ZozCameraSwitcher* switcher = Read<ZozCameraSwitcher>("Switcher")) {
            // Fatal because the names are indexed right after. It leaves this function only, so
            // the kinds below go unchecked for this form while the caller moves on to the next
            // one.
            ASSERT_EQ(switcher->GetCameraNameCount(), 3);
            EXPECT_STREQ(switcher->GetCameraName(0), "CamA");
            EXPECT_STREQ(switcher->GetCameraName(2), "CamC");
            EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
        }
        if (ZozLight* light = Read<ZozLight>("Lamp"))
            EXPECT_DOUBLE_EQ(light->Intensity.Get(), 50.0);
        // The result is not needed: Read itself reports a node that did not come back or an
        // attribute of another class.
        Read<ZozLODGroup>("Levels");
        Read<ZozOpticalReference>("Optic");
        if (ZozMesh* mesh = Read<ZozMesh>("Box"))
            EXPECT_STREQ(mesh->GetName(), "BoxMesh");
        ZozNode* bare = NodesAs<ZozNode>(NodesNamed(*mScene, "Bare"));
        ASSERT_TRUE(bare);
        EXPECT_FALSE(bare->GetNodeAttribute());
        EXPECT_TRUE(NodesAs<ZozGenericNode>(NodesNamed(*mScene, "Loose")));
    }

    // A member and not a local of SetUp, so that the stream the exporter was initialised on lives
    // until after TearDown has destroyed the exporter.
    zudavi_test::MemoryStream mInit;
    // The scene that is written. The inherited mScene is the one imported into, so a check on
    // mScene cannot be met by objects that were never read.
    ZozScene* mSource = nullptr;
    ZozExporter* mExporter = nullptr;
};

bool NodesContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The text of one attribute's record up to the next record of the section.
std::string NodesRecordText(const std::string& text, const std::string& header)
{
    // The first occurrence counts, so a header has to be specific enough to hit the record's own
    // line; most callers include the quoted name, which the section counts and type definitions do
    // not contain.
    const size_t start = text.find(header);
    // An empty result means that the header was not found. Callers assert on that before checking
    // that some text is absent, as such a check would pass on an empty string.
    if (start == std::string::npos)
        return std::string();
    // A record that stands directly in a section closes with a brace behind one tab. A nested
    // block closes behind two or more, as in "\n\t\t}\n", and does not match, so the properties
    // stay inside the result. The closing brace is left out; if none follows, the text runs to its
    // end.
    const size_t end = text.find("\n\t}\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

// ---- Round trips

TEST_F(ZozNodesRoundTrip, EveryAttributeKindSurvivesBinaryAndText)
{
    BuildEveryKind();
    struct Form
    {
        const char* mName;
        ZozWriterZoz7::EExportMode mMode;
        const char* mVersion;
    };
    // The same source goes out in each form and must read back to the same values. The version
    // string is empty for the writer's own choice, and set in the one row that asks for the older
    // layout with 32-bit records.
    const Form kForms[] = {
        {"binary", ZozWriterZoz7::eBINARY, ""},
        {"text", ZozWriterZoz7::eASCII, ""},
        {"32-bit binary", ZozWriterZoz7::eBINARY, "ZOZ201400"},
        {"enciphered", ZozWriterZoz7::eENCRYPTED, ""},
    };
    for (const Form& form : kForms) {
        // The source is written afresh for each form. A failed import ends the test, because
        // ExpectEveryKind would otherwise look at a scene that was not filled.
        ASSERT_TRUE(Import(Write(mSource, form.mMode, form.mVersion))) << form.mName << ": " << Message();
        ExpectEveryKind(form.mName);
    }
}

TEST_F(ZozNodesRoundTrip, ShadingAndCullingWordsRoundTrip)
{
    // Mode 0 writes no "Shading"; a culling type outside the three words is written as off.
    struct Case
    {
        int mShading;
        int mCulling;
        // The culling type expected after reading. It differs from mCulling where the value has no
        // word of its own: 7 and -1 are both written as "CullingOff" and come back as 0.
        int mCullingRead;
        // Null when the node's record must not contain a shading entry at all.
        const char* mShadingRecord;
        const char* mCullingWord;
    };
    const Case kCases[] = {
        {0, 0, 0, nullptr, "CullingOff"},       {1, 1, 1, "Shading: W", "CullingOnCCW"},
        {2, 2, 2, "Shading: F", "CullingOnCW"}, {3, 0, 0, "Shading: Y", "CullingOff"},
        {4, 7, 0, "Shading: T", "CullingOff"},  {5, -1, 0, "Shading: U", "CullingOff"},
    };
    for (const Case& c : kCases) {
        // The shading mode is different in every row, so it also serves as the unique part of the
        // node's name, "Shaded0" to "Shaded5".
        ZozNode* node = Node(("Shaded" + std::to_string(c.mShading)).c_str(), nullptr);
        node->SetShadingMode(ZozNode::EShadingMode(c.mShading));
        node->SetCullingMode(ZozNode::ECullingType(c.mCulling));
    }
    const std::string text = Write(mSource, ZozWriterZoz7::eASCII);
    for (const Case& c : kCases) {
        const std::string name = "Shaded" + std::to_string(c.mShading);
        // These nodes have no attribute, and their records carry the subtype "Null"; the header
        // searched for has to include it.
        const std::string own = NodesRecordText(text, "\"Model::" + name + "\", \"Null\" {");
        ASSERT_FALSE(own.empty()) << name;
        // 232 is the version from which a node's inherit type is taken as it stands. The check on
        // mInheritTypeNeedsFix below depends on the writer putting it into each node's record.
        EXPECT_TRUE(NodesContains(own, "Version: 232")) << name;
        // Compares two truth values, so the row without a shading record fails if one is written,
        // and the others fail if theirs is absent.
        EXPECT_EQ(NodesContains(own, "Shading:"), c.mShadingRecord != nullptr) << name;
        if (c.mShadingRecord)
            EXPECT_TRUE(NodesContains(own, c.mShadingRecord)) << name;
        EXPECT_TRUE(NodesContains(own, std::string("Culling: \"") + c.mCullingWord + "\"")) << name;
    }
    for (const char* form : {"text", "binary"}) {
        const bool binary = std::strcmp(form, "binary") == 0;
        // The text checked above is the very one imported, so what was seen in the records is also
        // what gets read. The binary form is written anew from the same source.
        ASSERT_TRUE(Import(binary ? Write(mSource, ZozWriterZoz7::eBINARY) : text)) << Message();
        for (const Case& c : kCases) {
            const std::string name = "Shaded" + std::to_string(c.mShading);
            ZozNode* node = NodesAs<ZozNode>(NodesNamed(*mScene, name.c_str()));
            ASSERT_TRUE(node) << form << " " << name;
            EXPECT_EQ(int(node->GetShadingMode()), c.mShading) << form << " " << name;
            // For mode 0 this also shows that an absent shading record reads as 0, since none was
            // written.
            EXPECT_EQ(int(node->GetCullingMode()), c.mCullingRead) << form << " " << name;
            EXPECT_FALSE(node->mInheritTypeNeedsFix) << form << " " << name;
        }
    }
}

TEST_F(ZozNodesRoundTrip, AttributeRecordsCarryTheirLegacyValues)
{
    BuildEveryKind();
    const std::string text = Write(mSource, ZozWriterZoz7::eASCII);
    struct Case
    {
        const char* mHeader;
        const char* mPart;
    };
    // Each row names a record by its header and one piece of text it must contain; a header
    // appears in several rows when several values matter. The flags do not simply repeat the
    // subtype: a root bone is written with three flags, a limb node with "Skeleton" alone. The
    // last two rows search by record type and so check the name and subtype that follow it.
    const Case kCases[] = {
        {"\"NodeAttribute::GroupNull\", \"Null\" {", "TypeFlags: \"Null\""},
        {"\"NodeAttribute::HipsBone\", \"Root\" {", "TypeFlags: \"Null\", \"Skeleton\", \"Root\""},
        {"\"NodeAttribute::SpineBone\", \"LimbNode\" {", "TypeFlags: \"Skeleton\""},
        {"\"NodeAttribute::DotMarker\", \"Marker\" {", "TypeFlags: \"Marker\""},
        {"\"NodeAttribute::ReachEffector\", \"IKEffector\" {", "TypeFlags: \"Marker\""},
        {"\"NodeAttribute::CamLens\", \"Camera\" {", "GeometryVersion: 124"},
        {"\"NodeAttribute::CamLens\", \"Camera\" {", "CameraOrthoZoom: 2.5"},
        {"\"NodeAttribute::Switch\", \"CameraSwitcher\" {", "Version: 101"},
        {"\"NodeAttribute::Switch\", \"CameraSwitcher\" {", "Name: \"Model::Camera Switcher\""},
        {"\"NodeAttribute::Switch\", \"CameraSwitcher\" {", "CameraName: 100"},
        {"\"NodeAttribute::Switch\", \"CameraSwitcher\" {", "CameraIndexName: \"CamA\", \"CamB\", \"CamC\""},
        {"\"NodeAttribute::LampLight\", \"Light\" {", "TypeFlags: \"Light\""},
        {"\"NodeAttribute::LampLight\", \"Light\" {", "GeometryVersion: 124"},
        {"Geometry: ", "\"Geometry::BoxMesh\", \"Mesh\" {"},
        {"GenericNode: ", "\"Loose\", \"GenericNode\" {"},
    };
    for (const Case& c : kCases) {
        // The record is cut out first, so a value that stands in some other attribute's record
        // cannot satisfy the row.
        const std::string record = NodesRecordText(text, c.mHeader);
        ASSERT_FALSE(record.empty()) << c.mHeader;
        EXPECT_TRUE(NodesContains(record, c.mPart)) << c.mHeader << " lacks " << c.mPart << "\n" << record;
    }
    // The records after the property block: nothing for a LOD group or an optical reference.
    EXPECT_FALSE(NodesContains(NodesRecordText(text, "\"NodeAttribute::LevelsGroup\""), "TypeFlags"));
    EXPECT_FALSE(NodesContains(NodesRecordText(text, "\"NodeAttribute::OpticReference\""), "TypeFlags"));
}

TEST_F(ZozNodesRoundTrip, WithoutTheModelSettingSomeKindsAreWrittenAsNulls)
{
    // In a document that is not a scene the attributes are written whatever the setting; the setting turns
    // meshes and switchers into nulls, while cameras keep their records.
    ZozDocument* document = ZozDocument::Create(mManager, "Library");
    // The mesh and the switcher belong to the document without hanging on a node, while the camera
    // sits on one. All three must get a record either way.
    ZozMesh* mesh = ZozMesh::Create(document, "LibraryMesh");
    ZozCamera* camera = ZozCamera::Create(document, "LibraryCamera");
    ZozNode* holder = ZozNode::Create(document, "Holder");
    holder->SetNodeAttribute(camera);
    ZozCameraSwitcher::Create(document, "LibrarySwitch");
    (void)mesh;
    for (bool model : {true, false}) {
        // The setting stays in the exporter's settings between writes, so each pass sets it
        // explicitly.
        mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Model", model);
        const std::string text = Write(document, ZozWriterZoz7::eASCII);
        const std::string meshRecord = NodesRecordText(text, "\"Geometry::LibraryMesh\"");
        const std::string cameraRecord = NodesRecordText(text, "\"NodeAttribute::LibraryCamera\"");
        const std::string switchRecord = NodesRecordText(text, "\"NodeAttribute::LibrarySwitch\"");
        // The setting changes what a record contains and not whether it exists. Without this check
        // an absent mesh record would look like one without the null flag and pass when model is
        // true.
        ASSERT_FALSE(meshRecord.empty() || cameraRecord.empty() || switchRecord.empty()) << model;
        // Expected to be true exactly when the setting is off: with model true the mesh keeps its
        // own flags, with false it is flagged as a null.
        EXPECT_EQ(NodesContains(meshRecord, "TypeFlags: \"Null\""), !model) << model;
        EXPECT_TRUE(NodesContains(cameraRecord, "TypeFlags: \"Camera\"")) << model;
        EXPECT_TRUE(NodesContains(cameraRecord, "CameraOrthoZoom: ")) << model;
        EXPECT_EQ(NodesContains(switchRecord, "TypeFlags: \"Null\""), !model) << model;
        // The reverse of the line above it: the switcher's own records are there only while it is
        // not written as a null.
        EXPECT_EQ(NodesContains(switchRecord, "CameraName: 100"), model) << model;
    }
}

TEST_F(ZozNodesRoundTrip, ARuntimeAttributeClassIsWrittenUnderItsClassName)
{
    // "Gadget" is no built-in subtype, so the reader has to make a class for it. "Knob" is a
    // property that the attribute class does not declare, and its value 9 is followed through both
    // reads.
    const std::string file = zudavi_test::Zoz7Ascii(zudavi_test::Zoz7AsciiPreamble("NodeAttribute") +
                                                    "Objects:  {\n\tNodeAttribute: 5, \"NodeAttribute::Odd\", "
                                                    "\"Gadget\" {\n\t\tProperties70:  {\n\t\t\tP: \"Knob\", "
                                                    "\"int\", \"Integer\", \"U\",9\n\t\t}\n\t}\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    ZozObject* odd = NodesNamed(*mScene, "Odd");
    ASSERT_TRUE(odd);
    // The new class is named by putting "NodeAttribute_" before the subtype. The object still
    // counts as a ZozNodeAttribute and reports an unknown attribute type.
    EXPECT_STREQ(odd->GetRuntimeClassId().GetName(), "NodeAttribute_Gadget");
    ASSERT_TRUE(odd->GetClassId().Is(ZozNodeAttribute::ClassId));
    EXPECT_EQ(static_cast<ZozNodeAttribute*>(odd)->GetAttributeType(), ZozNodeAttribute::eUnknown);

    // Writes mScene, the scene just imported, and not mSource.
    const std::string text = Write(mScene, ZozWriterZoz7::eASCII);
    const std::string record = NodesRecordText(text, "\"NodeAttribute::Odd\"");
    EXPECT_TRUE(NodesContains(text, "NodeAttribute: ")) << text;
    // The subtype is now the full class name, no longer "Gadget". The reader must recognise it as
    // it stands, for with the prefix added a second time it would make a second class,
    // "NodeAttribute_NodeAttribute_Gadget".
    EXPECT_TRUE(NodesContains(record, "\"NodeAttribute::Odd\", \"NodeAttribute_Gadget\" {")) << record;
    EXPECT_FALSE(NodesContains(record, "TypeFlags")) << record;

    // Read again, the class name finds the same class.
    ZozScene* again = ZozScene::Create(mManager, "Again");
    // Import fills whatever mScene points at. Swapping in a second scene keeps the first one, and
    // with it odd, alive for the comparison of the class ids below.
    std::swap(mScene, again);
    ASSERT_TRUE(Import(text)) << Message();
    ZozObject* back = NodesNamed(*mScene, "Odd");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->GetRuntimeClassId() == odd->GetRuntimeClassId());
    // Looked up by name through the property handle, since no C++ member exists for a property
    // that came from the file.
    ZozProperty knob(back->mRootProperty.GetPropertyHandle().Find("Knob", "|", true));
    ASSERT_TRUE(knob.IsValid());
    EXPECT_EQ(knob.Get<int>(), 9);
    // Puts the fixture's own scene back before the tear-down.
    std::swap(mScene, again);
}

// ---- Hand-written records

namespace {

// Wraps the records in an "Objects" section behind a preamble that names both record types used
// here. Several tests append a "Connections" section to the result, so the text must end with the
// closing brace of "Objects" and leave room for more sections.
std::string NodesAttributeFile(const std::string& records)
{
    return zudavi_test::Zoz7Ascii(zudavi_test::Zoz7AsciiPreamble("NodeAttribute,Model") + "Objects:  {\n" + records +
                                  "}\n");
}

} // namespace

TEST_F(ZozNodesRoundTrip, SubtypeWordsPickTheAttributeClass)
{
    struct Case
    {
        const char* mSubtype;
        // The class the object must belong to. For the made-up classes in the last rows this is
        // the plain attribute class, and mRuntimeName gives the name of the class made for the
        // word.
        const ZozClassId* mClass;
        int mType; // marker or skeleton type, -1 for neither
        // Null when the object's runtime class must be mClass itself.
        const char* mRuntimeName;
    };
    const Case kCases[] = {
        {"CachedEffect", &ZozCachedEffect::ClassId, -1, nullptr},
        {"LodGroup", &ZozLODGroup::ClassId, -1, nullptr},
        {"Null", &ZozNull::ClassId, -1, nullptr},
        {"Light", &ZozLight::ClassId, -1, nullptr},
        {"Camera", &ZozCamera::ClassId, -1, nullptr},
        {"CameraStereo", &ZozCameraStereo::ClassId, -1, nullptr},
        {"CameraSwitcher", &ZozCameraSwitcher::ClassId, -1, nullptr},
        {"Optical", &ZozOpticalReference::ClassId, -1, nullptr},
        {"Marker", &ZozMarker::ClassId, ZozMarker::eStandard, nullptr},
        {"OpticalMarker", &ZozMarker::ClassId, ZozMarker::eOptical, nullptr},
        {"IKEffector", &ZozMarker::ClassId, ZozMarker::eEffectorIK, nullptr},
        {"FKEffector", &ZozMarker::ClassId, ZozMarker::eEffectorFK, nullptr},
        {"Root", &ZozSkeleton::ClassId, ZozSkeleton::eRoot, nullptr},
        {"Effector", &ZozSkeleton::ClassId, ZozSkeleton::eEffector, nullptr},
        {"Limb", &ZozSkeleton::ClassId, ZozSkeleton::eLimb, nullptr},
        {"LimbNode", &ZozSkeleton::ClassId, ZozSkeleton::eLimbNode, nullptr},
        // The words are exact: another case is an unknown word and makes a class of its own.
        {"limb", &ZozNodeAttribute::ClassId, -1, "NodeAttribute_limb"},
        {"Mesh", &ZozNodeAttribute::ClassId, -1, "NodeAttribute_Mesh"},
    };
    std::string records;
    // Row i gets the id i + 1 and the name "A" plus i, so row 2 becomes id 3, "A2", with the
    // subtype "Null". The ids start at 1 because 0 stands for the root node, which the "Zero"
    // record tries out.
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i)
        records += "\tNodeAttribute: " + std::to_string(i + 1) + ", \"NodeAttribute::A" + std::to_string(i) + "\", \"" +
                   kCases[i].mSubtype + "\" {\n\t}\n";
    records += "\tNodeAttribute: 0, \"NodeAttribute::Zero\", \"Null\" {\n\t}\n";
    ASSERT_TRUE(Import(NodesAttributeFile(records))) << Message();
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const Case& c = kCases[i];
        ZozObject* object = NodesNamed(*mScene, ("A" + std::to_string(i)).c_str());
        ASSERT_TRUE(object) << c.mSubtype;
        EXPECT_TRUE(object->GetClassId().Is(*c.mClass)) << c.mSubtype;
        if (c.mRuntimeName)
            EXPECT_STREQ(object->GetRuntimeClassId().GetName(), c.mRuntimeName) << c.mSubtype;
        else
            EXPECT_TRUE(object->GetRuntimeClassId() == *c.mClass) << c.mSubtype;
        // Both enums share the one mType column, so the class in the row decides which getter the
        // value is compared with, and to which type the object is cast.
        if (c.mType >= 0 && *c.mClass == ZozMarker::ClassId)
            EXPECT_EQ(int(static_cast<ZozMarker*>(object)->GetType()), c.mType) << c.mSubtype;
        if (c.mType >= 0 && *c.mClass == ZozSkeleton::ClassId)
            EXPECT_EQ(int(static_cast<ZozSkeleton*>(object)->GetSkeletonType()), c.mType) << c.mSubtype;
    }
    // Id 0 is the root node's: no attribute under it.
    EXPECT_FALSE(NodesNamed(*mScene, "Zero"));
}

TEST_F(ZozNodesRoundTrip, ALightDefinitionClassMakesTheLights)
{
    // A class registered under the definition name makes every light; when its objects are no lights, the
    // records make nothing.
    struct Case
    {
        const ZozClassId* mParent;
        // Whether objects made from the registered class are lights, and so whether the record
        // yields an object.
        bool mLight;
    };
    for (const Case& c : {Case{&ZozLight::ClassId, true}, Case{&ZozGenericNode::ClassId, false}}) {
        // Each case needs a set-up of its own: both register the same class name with a different
        // parent, and the first registration must not be in force for the second. gtest's own
        // SetUp is undone on the first pass, and its TearDown ends the last one.
        TearDown();
        SetUp();
        // With the parent's allocator the new class makes ordinary lights or generic nodes; what
        // marks them is the runtime class id, which is compared below.
        const ZozClassId definition = mManager->Internal_RegisterZozClass("DOROLightDefinition", *c.mParent,
                                                                          c.mParent->GetClassIdInfo()->mAllocator);
        ASSERT_TRUE(definition.IsValid());
        ASSERT_TRUE(Import(NodesAttributeFile("\tNodeAttribute: 1, \"NodeAttribute::Lamp\", \"Light\" {\n\t}\n")))
            << Message();
        ZozObject* lamp = NodesNamed(*mScene, "Lamp");
        // The import succeeds in both cases. With the generic node as parent the record is passed
        // over without an error and no object named "Lamp" exists.
        EXPECT_EQ(lamp != nullptr, c.mLight) << c.mLight;
        if (lamp)
            EXPECT_TRUE(lamp->GetRuntimeClassId() == definition);
    }
}

TEST_F(ZozNodesRoundTrip, OlderAttributeRecordsAreRead)
{
    // These records keep their values in places other than the property block: directly in the
    // record, in a "Properties" block, or in nested channels. "Later" and "Over" combine two of
    // these places and so fix which one is used.
    const std::string records = "\tNodeAttribute: 1, \"NodeAttribute::Bone\", \"LimbNode\" {\n\t\tSize: 0.5\n\t}\n"
                                "\tNodeAttribute: 2, \"NodeAttribute::Arm\", \"Limb\" {\n\t\tLimbLength: 5\n"
                                "\t\tProperties:  {\n\t\t\tSize: 4\n\t\t\tColor: 0.25,0.5,0.75\n\t\t}\n\t}\n"
                                "\tNodeAttribute: 3, \"NodeAttribute::Old\", \"Marker\" {\n"
                                "\t\tChannel: \"Visibility\" {\n\t\t\tDefault: 0\n\t\t}\n"
                                "\t\tChannel: \"Color\" {\n"
                                "\t\t\tChannel: \"X\" {\n\t\t\t\tDefault: 0\n\t\t\t}\n"
                                "\t\t\tChannel: \"W\" {\n\t\t\t\tDefault: 0.5\n\t\t\t}\n"
                                "\t\t\tChannel: \"Y\" {\n\t\t\t\tDefault: 1\n\t\t\t}\n"
                                "\t\t\tChannel: \"Z\" {\n\t\t\t\tDefault: 0.5\n\t\t\t}\n"
                                "\t\t}\n\t}\n"
                                "\tNodeAttribute: 4, \"NodeAttribute::Reach\", \"IKEffector\" {\n"
                                "\t\tIKPullHips: 0.5\n\t\tIKPull: 0.25\n\t\tIKReachRotation: 30\n\t}\n"
                                "\tNodeAttribute: 5, \"NodeAttribute::Switch\", \"CameraSwitcher\" {\n"
                                "\t\tCameraId: 1\n\t\tCameraIndexName: \"Model::A\", \"B\", \"Model::C\"\n\t}\n"
                                "\tNodeAttribute: 6, \"NodeAttribute::Lens\", \"Camera\" {\n"
                                "\t\tPosition: 1,2,3\n\t\tLookAt: 4,5,6\n\t}\n"
                                "\tNodeAttribute: 7, \"NodeAttribute::Group\", \"Null\" {\n"
                                "\t\tProperties:  {\n\t\t\tSize: 33\n\t\t}\n\t}\n"
                                "\tNodeAttribute: 8, \"NodeAttribute::Later\", \"LimbNode\" {\n\t\tSize: 0.5\n"
                                "\t\tProperties:  {\n\t\t\tColor: 0.25,0.5,0.75\n\t\t}\n\t}\n"
                                "\tNodeAttribute: 9, \"NodeAttribute::Over\", \"Null\" {\n"
                                "\t\tProperties:  {\n\t\t\tSize: 33\n\t\t}\n\t\tProperties70:  {\n"
                                "\t\t\tP: \"Size\", \"double\", \"Number\", \"\",44\n\t\t}\n\t}\n";
    ASSERT_TRUE(Import(NodesAttributeFile(records))) << Message();

    ZozSkeleton* bone = NodesAs<ZozSkeleton>(NodesNamed(*mScene, "Bone"));
    ASSERT_TRUE(bone);
    // A size directly in a limb node's record is multiplied by 100, so 0.5 becomes 50. Sizes
    // inside a "Properties" block are taken as they are: 4 for "Arm", 33 for "Group".
    EXPECT_DOUBLE_EQ(bone->Size.Get(), 50.0);
    ZozSkeleton* arm = NodesAs<ZozSkeleton>(NodesNamed(*mScene, "Arm"));
    ASSERT_TRUE(arm);
    EXPECT_DOUBLE_EQ(arm->LimbLength.Get(), 5.0);
    EXPECT_DOUBLE_EQ(arm->Size.Get(), 4.0);
    // The file gives three components; the alpha is filled in as 1.
    EXPECT_TRUE(arm->GetLimbNodeColor() == ZozColor(0.25, 0.5, 0.75, 1.0));
    // With a "Properties" record the top-level size of a limb node is not read.
    ZozSkeleton* later = NodesAs<ZozSkeleton>(NodesNamed(*mScene, "Later"));
    ASSERT_TRUE(later);
    EXPECT_DOUBLE_EQ(later->Size.Get(), later->GetLimbNodeSizeDefaultValue());
    EXPECT_TRUE(later->GetLimbNodeColor() == ZozColor(0.25, 0.5, 0.75, 1.0));

    ZozMarker* old = NodesAs<ZozMarker>(NodesNamed(*mScene, "Old"));
    ASSERT_TRUE(old);
    // Channels are matched by their letter and not by their position. The file lists X, W, Y, Z
    // with 0, 0.5, 1, 0.5; taking the first three in order would give 0, 0.5, 1. W and the
    // "Visibility" channel do not affect the colour.
    NodesExpect3(old->Color.Get(), 0.0, 1.0, 0.5, "channel colour");
    ZozMarker* reach = NodesAs<ZozMarker>(NodesNamed(*mScene, "Reach"));
    ASSERT_TRUE(reach);
    // The hips value stands before the plain pull value in the file, and each must land in its own
    // property. The translation has no record and reads as 0.
    EXPECT_DOUBLE_EQ(reach->GetDefaultIKPullHips(), 0.5);
    EXPECT_DOUBLE_EQ(reach->GetDefaultIKPull(), 0.25);
    EXPECT_DOUBLE_EQ(reach->GetDefaultIKReachRotation(), 30.0);
    EXPECT_DOUBLE_EQ(reach->GetDefaultIKReachTranslation(), 0.0);
    // All four properties must exist and be animatable, including the reach translation that the
    // record does not mention.
    for (ZozProperty property :
         {reach->GetIKReachTranslation(), reach->GetIKReachRotation(), reach->GetIKPull(), reach->GetIKPullHips()}) {
        ASSERT_TRUE(property.IsValid());
        EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::eAnimatable)) << property.GetName();
    }

    ZozCameraSwitcher* switcher = NodesAs<ZozCameraSwitcher>(NodesNamed(*mScene, "Switch"));
    ASSERT_TRUE(switcher);
    // "CameraId" supplies the default camera index and is taken over unchanged.
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 1);
    ASSERT_EQ(switcher->GetCameraNameCount(), 3);
    // A leading "Model::" is removed from the names and a bare name such as "B" is kept, so both
    // spellings give plain names.
    EXPECT_STREQ(switcher->GetCameraName(0), "A");
    EXPECT_STREQ(switcher->GetCameraName(1), "B");
    EXPECT_STREQ(switcher->GetCameraName(2), "C");

    // Absent camera records take their defaults; the ones present are read.
    ZozCamera* lens = NodesAs<ZozCamera>(NodesNamed(*mScene, "Lens"));
    ASSERT_TRUE(lens);
    NodesExpect3(lens->Position.Get(), 1.0, 2.0, 3.0, "Position");
    // "LookAt" in the older record fills InterestPosition.
    NodesExpect3(lens->InterestPosition.Get(), 4.0, 5.0, 6.0, "LookAt");
    EXPECT_TRUE(lens->ShowInfoOnMoving.Get());
    EXPECT_FALSE(lens->ShowAudio.Get());
    NodesExpect3(lens->AudioColor.Get(), 0.0, 1.0, 0.0, "AudioColor");
    EXPECT_DOUBLE_EQ(lens->OrthoZoom.Get(), 1.0);

    ZozNull* group = NodesAs<ZozNull>(NodesNamed(*mScene, "Group"));
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->Size.Get(), 33.0);
    // The property block is read last and wins.
    ZozNull* over = NodesAs<ZozNull>(NodesNamed(*mScene, "Over"));
    ASSERT_TRUE(over);
    EXPECT_DOUBLE_EQ(over->Size.Get(), 44.0);
}

TEST_F(ZozNodesRoundTrip, OlderNodeRecordsAreRead)
{
    struct Case
    {
        const char* mRecords;
        int mShading;
        int mCulling;
        double mPostY;
        double mUpZ;
        // Expected value of mInheritTypeNeedsFix. It is true for version 231 and for a record
        // without a version, false for 232 and 300.
        bool mLegacy;
    };
    // Unknown words fall back without an error: the shading letter Q gives 0 and "Sometimes" gives
    // culling off. Culling words match in any case, as "cullingonccw" still reads as 1, unlike the
    // attribute subtypes, where "limb" is not "Limb".
    const Case kCases[] = {
        // Nothing: shading 0, culling off, zero targets; a missing version counts as old.
        {"", 0, 0, 0.0, 0.0, true},
        {"\t\tVersion: 232\n\t\tShading: F\n\t\tCulling: \"CullingOnCW\"\n", 2, 2, 0.0, 0.0, false},
        {"\t\tVersion: 231\n\t\tShading: Q\n\t\tCulling: \"cullingonccw\"\n", 0, 1, 0.0, 0.0, true},
        {"\t\tVersion: 300\n\t\tHidden: \"True\"\n\t\tCulling: \"Sometimes\"\n"
         "\t\tPostTargetRotation: 0,90,0\n\t\tUpTargetRotation: 0,0,1\n",
         0, 0, 90.0, 1.0, false},
    };
    std::string records;
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i)
        records += "\tModel: " + std::to_string(i + 1) + ", \"Model::N" + std::to_string(i) + "\", \"Null\" {\n" +
                   kCases[i].mRecords + "\t}\n";
    ASSERT_TRUE(Import(NodesAttributeFile(records))) << Message();
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const Case& c = kCases[i];
        ZozNode* node = NodesAs<ZozNode>(NodesNamed(*mScene, ("N" + std::to_string(i)).c_str()));
        ASSERT_TRUE(node) << i;
        EXPECT_EQ(int(node->GetShadingMode()), c.mShading) << i;
        EXPECT_EQ(int(node->GetCullingMode()), c.mCulling) << i;
        // One component of each vector is compared, the one that the last row sets: 90 about Y for
        // the rotation and 1 along Z for the up vector. In the other rows both must be zero.
        EXPECT_DOUBLE_EQ(node->GetPostTargetRotation()[1], c.mPostY) << i;
        EXPECT_DOUBLE_EQ(node->GetTargetUpVector()[2], c.mUpZ) << i;
        EXPECT_EQ(node->mInheritTypeNeedsFix, c.mLegacy) << i;
    }
}

TEST_F(ZozNodesRoundTrip, OldNodesFixTheInheritTypeOfTheirBones)
{
    // A bone under a node without a skeleton: a file before node version 232 meant RSrs by Rrs.
    for (int version : {231, 232}) {
        const std::string v = std::to_string(version);
        // Both files store 2 as the bone's inherit type and differ in the version alone. The
        // records come in the order attribute, holder, bone; what hangs on what is decided by the
        // connections added below.
        const std::string records = "\tNodeAttribute: 3, \"NodeAttribute::BoneAttr\", \"LimbNode\" {\n\t}\n"
                                    "\tModel: 1, \"Model::Holder\", \"Null\" {\n\t\tVersion: " +
                                    v + "\n\t}\n\tModel: 2, \"Model::Bone\", \"LimbNode\" {\n\t\tVersion: " + v +
                                    "\n\t\tProperties70:  {\n\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",2\n"
                                    "\t\t\tP: \"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",0\n\t\t}\n\t}\n";
        // Node 1 goes under the root, which is id 0, the bone 2 under node 1, and attribute 3 on
        // the bone. The holder gets no attribute, which makes it a parent without a skeleton.
        const std::string file =
            NodesAttributeFile(records) + "Connections:  {\n\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,2\n}\n";
        ASSERT_TRUE(Import(file)) << Message();
        ZozNode* bone = NodesAs<ZozNode>(NodesNamed(*mScene, "Bone"));
        // The case under test needs the skeleton to be in place; without it the inherit type below
        // would say nothing about bones.
        ASSERT_TRUE(bone && bone->GetSkeleton()) << version;
        ZozTransform::EInheritType type;
        bone->GetTransformationInheritType(type);
        // The stored 2 means eInheritRrs and stays that way at version 232. At 231 the importer
        // turns it into eInheritRSrs.
        EXPECT_EQ(type, version == 231 ? ZozTransform::eInheritRSrs : ZozTransform::eInheritRrs) << version;
    }
}

TEST_F(ZozNodesRoundTrip, TheMainSectionSwitcherFillsTheScenesSwitcher)
{
    // The switcher and its node are created from the manager and not in mScene, so they are not
    // among the scene's own objects when the import runs.
    ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(mManager, "SceneSwitch");
    ZozNode* holder = ZozNode::Create(mManager, "Camera Switcher");
    holder->SetNodeAttribute(switcher);
    // Must be gone after the import. The count of 2 below shows that the names of the file replace
    // the list and are not added to it.
    switcher->AddCameraName("Stale");
    mScene->GetCameraSettings().SetCameraSwitcher(switcher);
    // The "Switcher" section stands beside "Objects" and not in it, and "Objects" is empty, so all
    // the values below come from that section.
    const std::string file = zudavi_test::Zoz7Ascii(
        zudavi_test::Zoz7AsciiPreamble("Model") +
        "Switcher:  {\n\tCameraId: 2\n\tCameraIndexName: \"Model::Front\", \"Side\"\n}\nObjects:  {\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    // The scene must still hold the same object: the import fills the switcher it finds and does
    // not put another in its place.
    ASSERT_EQ(mScene->GetCameraSettings().GetCameraSwitcher(), switcher);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(0), "Front");
    EXPECT_STREQ(switcher->GetCameraName(1), "Side");
    // The scene lets go of the switcher before the tear-down, since it was handed an object that
    // the manager made outside it.
    mScene->GetCameraSettings().SetCameraSwitcher(nullptr);
}

TEST_F(ZozNodesRoundTrip, ASwitcherNodeAtTheTopBecomesTheScenesSwitcherOnEveryRead)
{
    // Reading again clears the scene, the switcher read before with it; the new one takes its place.
    const std::string file =
        NodesAttributeFile("\tNodeAttribute: 5, \"NodeAttribute::Switch\", \"CameraSwitcher\" {\n"
                           "\t\tCameraIndexName: \"Model::Cam\"\n\t}\n"
                           "\tModel: 6, \"Model::Camera Switcher\", \"CameraSwitcher\" {\n\t\tProperties70:  {\n"
                           "\t\t\tP: \"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",0\n\t\t}\n\t}\n") +
        "Connections:  {\n\tC: \"OO\",5,6\n}\n";
    // On the first read the scene has no switcher from this file yet; the second and third reads
    // each have to replace the one from the read before.
    for (int read = 0; read < 3; ++read) {
        ASSERT_TRUE(Import(file)) << read << ": " << Message();
        ZozCameraSwitcher* switcher = mScene->GetCameraSettings().GetCameraSwitcher();
        ASSERT_TRUE(switcher) << read;
        // Compared with the object found in the freshly read scene, so a pointer left from the
        // previous read would not pass.
        EXPECT_EQ(switcher, NodesNamed(*mScene, "Switch")) << read;
        ASSERT_EQ(switcher->GetCameraNameCount(), 1) << read;
        EXPECT_STREQ(switcher->GetCameraName(0), "Cam") << read;
    }
}

TEST_F(ZozNodesRoundTrip, OfTwoSwitcherNodesAtTheTopTheLastByNameIsTheScenesSwitcher)
{
    // The switcher taken first goes with its node when the second replaces it; the read must not reach that node
    // again afterwards.
    const std::string file =
        NodesAttributeFile("\tNodeAttribute: 5, \"NodeAttribute::SwitchA\", \"CameraSwitcher\" {\n\t}\n"
                           "\tNodeAttribute: 7, \"NodeAttribute::SwitchB\", \"CameraSwitcher\" {\n\t}\n"
                           "\tModel: 6, \"Model::B Switcher\", \"CameraSwitcher\" {\n\t\tProperties70:  {\n\t\t\tP: "
                           "\"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",0\n\t\t}\n\t}\n"
                           "\tModel: 8, \"Model::A Switcher\", \"CameraSwitcher\" {\n\t\tProperties70:  {\n\t\t\tP: "
                           "\"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",0\n\t\t}\n\t}\n") +
        "Connections:  {\n\tC: \"OO\",5,6\n\tC: \"OO\",7,8\n}\n";
    ASSERT_TRUE(Import(file)) << Message();
    ZozCameraSwitcher* switcher = mScene->GetCameraSettings().GetCameraSwitcher();
    ASSERT_TRUE(switcher);
    // The names separate the possible rules. SwitchA sits on the node "B Switcher", which stands
    // first in the file but comes last by node name. Going by the order in the file, or by the
    // name of the attribute, would give SwitchB.
    EXPECT_EQ(switcher, NodesNamed(*mScene, "SwitchA"));
    // The switcher that lost is gone from the scene as well, not merely unused.
    EXPECT_FALSE(NodesNamed(*mScene, "SwitchB"));
}

// ---- Malformed records

TEST_F(ZozNodesRoundTrip, MalformedNodeRecordsReadWithoutHarm)
{
    // Values of the wrong kind or count, blocks where values belong and the reverse: each file reads, and the
    // object still comes out of its record.
    struct Case
    {
        // The name of the object in mRecord without its "Model::" or "NodeAttribute::" prefix,
        // which is what NodesNamed has to find after the read.
        const char* mName;
        const char* mRecord;
    };
    // The rows aim at the readers of the older records: a word where an index belongs, numbers for
    // names, a value where a block is expected, an empty block for a vector, a single number for a
    // colour, and a version that is not a number.
    const Case kCases[] = {
        {"Switch", "\tNodeAttribute: 1, \"NodeAttribute::Switch\", \"CameraSwitcher\" {\n"
                   "\t\tCameraId: \"two\"\n\t\tCameraIndexName: 1, 2\n\t\tCameraIndexName:  {\n\t\t}\n\t}\n"},
        {"Group", "\tNodeAttribute: 1, \"NodeAttribute::Group\", \"Null\" {\n\t\tProperties: 5\n\t}\n"},
        {"Old", "\tNodeAttribute: 1, \"NodeAttribute::Old\", \"Marker\" {\n\t\tChannel:  {\n\t\t}\n"
                "\t\tChannel: \"Color\"\n\t\tChannel: \"Color\" {\n\t\t\tChannel: \"X\"\n"
                "\t\t\tChannel: 7 {\n\t\t\t}\n\t\t}\n\t}\n"},
        {"Lens", "\tNodeAttribute: 1, \"NodeAttribute::Lens\", \"Camera\" {\n\t\tPosition: 1\n"
                 "\t\tUp:  {\n\t\t}\n\t\tLookAt: \"far\", \"away\", \"now\"\n\t\tAudioColor: \n\t}\n"},
        {"Bone", "\tNodeAttribute: 1, \"NodeAttribute::Bone\", \"Limb\" {\n\t\tProperties:  {\n"
                 "\t\t\tColor: 2\n\t\t\tSize:  {\n\t\t\t}\n\t\t}\n\t}\n"},
        {"N", "\tModel: 1, \"Model::N\", \"Null\" {\n\t\tShading: 77\n\t\tShading: \"\"\n\t\tCulling: 3\n"
              "\t\tPostTargetRotation: \"x\"\n\t\tVersion: \"new\"\n\t}\n"},
    };
    for (const Case& c : kCases) {
        // Each record goes into a file of its own, so a failure points at one row and no record
        // depends on how the one before it was read.
        ASSERT_TRUE(Import(NodesAttributeFile(c.mRecord))) << c.mName << ": " << Message();
        EXPECT_TRUE(NodesNamed(*mScene, c.mName)) << c.mName;
    }
}

TEST_F(ZozNodesRoundTrip, TruncatedFilesFailCleanly)
{
    BuildEveryKind();
    const std::string bytes = Write(mSource, ZozWriterZoz7::eBINARY);
    // The cuts fall at several depths of one binary file that holds every attribute kind. A file
    // of 1000 bytes would be read with its first 200, 400, 600, 800 and 950 bytes.
    for (double fraction : {0.2, 0.4, 0.6, 0.8, 0.95}) {
        const std::string cut = bytes.substr(0, size_t(double(bytes.size()) * fraction));
        // Import must run before mOpened is looked at, which the order of the && ensures. A failed
        // import with mOpened set has to leave an error in the status. A cut that still imports,
        // or one that leaves mOpened false, is accepted without a further check, beyond having
        // returned at all.
        if (!Import(cut) && mOpened)
            EXPECT_TRUE(Status().Error()) << fraction;
    }
}
