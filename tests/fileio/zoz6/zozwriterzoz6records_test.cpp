/*
 * Writes small in-memory scenes with the ZOZ 6 writer and checks the records that come out. A test
 * builds objects in the fixture's scene, calls Outline() to write them as binary and turn the
 * bytes into indented text, then cuts out one record with Body() or one property line with Row().
 * Checks on field order and on text-only behaviour search the ASCII bytes directly. Other tests
 * look at what a write leaves behind: the user's properties, the export settings, the notification
 * details. The embedding tests use real files in a temporary folder and read the media bytes back
 * through ZozIO.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scoped_services.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::RecordOutline;

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The lines of one object record's block below its header line, property blocks left out, indented from 0.
std::string Body(const std::string& outline, const std::string& header)
{
    // Records sit at indent 2 in the outline, so the newline and the two spaces tie the match to a
    // whole header line at that depth. The same text nested deeper is not taken for a record.
    const size_t at = outline.find("\n  " + header + "\n");
    // The returned text names the header, so a failed EXPECT_EQ shows which record was absent
    // instead of comparing with an empty string.
    if (at == std::string::npos)
        return "no record " + header;
    std::string out;
    // Steps over the leading newline, the two spaces, the header and its closing newline: 1 + 2 +
    // size + 1, hence the 4. The position is then the first character of the block.
    size_t line = at + header.size() + 4;
    // Indent of the "Properties60" line whose children are being left out; npos means nothing is
    // being skipped.
    size_t skipDepth = std::string::npos;
    while (line < outline.size()) {
        const size_t end = outline.find('\n', line);
        const std::string text = outline.substr(line, end - line);
        const size_t indent = text.find_first_not_of(' ');
        // The record's own fields start at indent 4, so a line at 2 or less is the next record or
        // the end of the section.
        if (indent <= 2)
            break;
        if (skipDepth != std::string::npos && indent > skipDepth) {
            line = end + 1;
            continue;
        }
        // Reached only by a line that is not below a skipped block, so the state is worked out
        // afresh: another "Properties60" line starts a new skip, and any other line ends the old
        // one. The 12 is the length of that word.
        skipDepth = text.compare(indent, 12, "Properties60") == 0 ? indent : std::string::npos;
        // Removing four columns puts the record's direct fields at column 0 and keeps the deeper
        // nesting relative to them, which is the form the expected strings use.
        if (skipDepth == std::string::npos)
            out += text.substr(4) + "\n";
        line = end + 1;
    }
    return out;
}

// The first "Property" line of that name after the record's header, without its indent.
std::string Row(const std::string& outline, const std::string& header, const std::string& name)
{
    const size_t at = outline.find("\n  " + header + "\n");
    // When the header is missing, npos is passed on, so a missing record and a missing row both
    // come back as an empty string.
    const size_t row = at == std::string::npos ? at : outline.find("Property \"" + name + "\"", at);
    if (row == std::string::npos)
        return "";
    return outline.substr(row, outline.find('\n', row) - row);
}

// Looks the property up by name at run time, for properties that have no C++ member, such as one a
// test adds or one the writer makes for the time of a write. The result may be invalid, so callers
// check IsValid() before reading a value.
ZozProperty Find(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

// Gives each test its own manager, scene and initialized exporter, so settings and objects do not
// carry over from one test to the next. The write helpers can be called repeatedly in one test,
// which lets a test change the scene or a setting and compare the results.
class ZozWriterZoz6RecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    // Runs even when the ASSERT in SetUp() fails; all three objects have been created by then. The
    // exporter goes first because it was created from the manager.
    void TearDown() override
    {
        mExporter->Destroy();
        mManager->Destroy();
    }

    ZozIOSettings& Settings() { return *mExporter->GetIOSettings(); }

    // Makes a new stream and a new writer for each call and returns the complete file as bytes.
    // The stream is declared before the writer, so it is still there when the writer is destroyed.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // 3 is the plugin id.
    std::string Write(ZozWriterZoz6::EExportMode mode = ZozWriterZoz6::eBINARY)
    {
        // The exporter's status is shared by all writes of a test, so an error from an earlier
        // write must not reach this one.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozOwned<ZozWriter> writer(ZozCreateWriterZoz6(*mManager, *mExporter, int(mode), 3, mExporter->GetStatus()));
        EXPECT_TRUE(writer->FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer->Write(mScene));
        // The bytes are taken only after the close, when the file is finished.
        writer->FileClose();
        return stream.mBytes;
    }
    // RecordOutline is told the format, and eBinary32 matches the default mode of Write(). ASCII
    // bytes are therefore searched as they are and not passed through here.
    std::string Outline() { return RecordOutline(Write(), ZozIO::eBinary32, true); }

    ZozNode* Node(const char* name)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        return node;
    }

    // Serves only the exporter's Initialize(); Write() brings its own stream. As a member it
    // outlives the exporter, which TearDown() destroys.
    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
};

// Covers both kinds of pose and the selection records. The third argument of Add() shows up as
// "Local 1" or "Local 0" in the rest pose, while the bind pose has no "Local" line at all.
TEST_F(ZozWriterZoz6RecordsTest, PosesAndSelections)
{
    ZozNode* hips = Node("Hips");
    ZozNode* head = Node("Head");
    ZozMatrix shifted;
    // Row 3 holds the translation, so the sixteen numbers, written row by row, end in 1 2 3 1.
    shifted.SetRow(3, ZozVector4(1, 2, 3, 1));
    ZozPose* bind = ZozPose::Create(mScene, "Bind");
    bind->SetIsBindPose(true);
    bind->Add(hips, shifted);
    ZozPose* rest = ZozPose::Create(mScene, "Rest");
    rest->SetIsBindPose(false);
    rest->Add(hips, ZozMatrix(), true);
    rest->Add(head, ZozMatrix(), false);

    ZozSelectionNode* picked = ZozSelectionNode::Create(mScene, "Picked");
    picked->SetSelectionObject(hips);
    picked->mIsTheNodeInSet = true;
    picked->mVertexIndexArray.Add(4);
    picked->mVertexIndexArray.Add(7);
    ZozSelectionNode* bare = ZozSelectionNode::Create(mScene, "Bare");
    ZozSelectionSet* set = ZozSelectionSet::Create(mScene, "Set");
    // The members are added as head, picked, bare, but the record is expected to list the two
    // selection nodes before the model. Selection nodes keep their own order among themselves.
    set->AddMember(head);
    set->AddMember(picked);
    set->AddMember(bare);

    const std::string outline = Outline();
    EXPECT_EQ(Body(outline, "Pose \"Pose::Bind\" \"BindPose\""),
              "NbPoseNodes 1\nPoseNode\n  Matrix 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1\n  Node \"Model::Hips\"\n"
              "Type \"BindPose\"\nVersion 100\n");
    EXPECT_EQ(Body(outline, "Pose \"Pose::Rest\" \"RestPose\""),
              "NbPoseNodes 2\nPoseNode\n  Local 1\n  Matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n  Node \"Model::Hips\"\n"
              "PoseNode\n  Local 0\n  Matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n  Node \"Model::Head\"\n"
              "Type \"RestPose\"\nVersion 100\n");
    EXPECT_EQ(Body(outline, "SelectionNode \"SelectionNode::Picked\" \"\""),
              "IsTheNodeInSet 1\nNode \"Model::Hips\"\nSelectionNode 100\nVertexIndexArray 4 7\n");
    // No source: the node's own name; empty lists write nothing.
    EXPECT_EQ(Body(outline, "SelectionNode \"SelectionNode::Bare\" \"\""),
              "IsTheNodeInSet 0\nNode \"Model::Bare\"\nSelectionNode 100\n");
    EXPECT_EQ(Body(outline, "Collection \"SelectionSet::Set\" \"SelectionSet\""),
              "Member \"SelectionNode::Picked\"\nMember \"SelectionNode::Bare\"\nMember \"Model::Head\"\nNbMembers 3\n"
              "Version 100\n");
}

// Checks which character slots are written, what a link holds, and the order of the groups. The
// binary outline serves for content and the ASCII bytes for order.
TEST_F(ZozWriterZoz6RecordsTest, CharacterSlotsAndGroups)
{
    ZozNode* hips = Node("Hips");
    ZozNode* roll = Node("Roll");
    ZozScene* other = ZozScene::Create(mManager, "Other");
    ZozNode* stranger = ZozNode::Create(other, "Stranger");
    ZozCharacter* character = ZozCharacter::Create(mScene, "Hero");
    ZozCharacterLink link;
    link.mNode = hips;
    link.mOffsetT = ZozVector4(1, 2, 3, 1);
    // Turns on the nested "ROTATIONSPACE" block, where the axis length 4 and the pre-rotation 5 6
    // 7 are expected. The fourth component of the vectors is not written.
    link.mHasRotationSpace = true;
    link.mRotationOrder = 2;
    link.mAxisLength = 4;
    link.mPreRotation = ZozVector4(5, 6, 7, 1);
    character->SetCharacterLink(ZozCharacter::eCharacterHips, link, false);
    // Too new for the format: never written.
    ZozCharacterLink tooNew;
    tooNew.mNode = roll;
    character->SetCharacterLink(ZozCharacter::eCharacterLeafLeftUpLegRoll1, tooNew, false);
    // Another scene's node and no template: nothing; with a template: the name and the offsets.
    ZozCharacterLink foreign;
    // The node belongs to a scene other than the one being written, so its name must not appear as
    // a link here.
    foreign.mNode = stranger;
    character->SetCharacterLink(ZozCharacter::eCharacterLeftUpLeg, foreign, false);
    ZozCharacterLink templated;
    templated.mTemplateName = "Knee";
    character->SetCharacterLink(ZozCharacter::eCharacterLeftLeg, templated, false);

    const std::string text = [&] {
        const std::string bytes = Write(ZozWriterZoz6::eASCII);
        return bytes;
    }();
    const std::string outline = Outline();
    const std::string body = Body(outline, "Constraint \"Constraint::Hero\" \"Character\"");
    // This check and the next one belong together: the Hips link has no template name, so "NAME"
    // is absent and "PARENTROFFSETX" is the first line of the link in the outline.
    EXPECT_TRUE(Contains(body, "BASE\n  LINK \"Hips\"\n    NAME") == false) << body;
    EXPECT_TRUE(Contains(body, "BASE\n  LINK \"Hips\"\n    PARENTROFFSETX 0\n")) << body;
    EXPECT_TRUE(Contains(body, "    ROTATIONSPACE\n      AXISLEN 4\n")) << body;
    EXPECT_TRUE(Contains(body, "      PRE 5 6 7\n")) << body;
    EXPECT_TRUE(Contains(body, "    TOFFSETX 1\n    TOFFSETY 2\n    TOFFSETZ 3\n")) << body;
    EXPECT_TRUE(Contains(body, "  LINK \"LeftLeg\"\n    NAME \"Knee\"\n")) << body;
    EXPECT_FALSE(Contains(body, "LINK \"LeftUpLeg\"")) << body;
    // "SPECIAL" right after "ROLL" shows that the group is written but empty, although a roll node
    // was set on the character.
    EXPECT_TRUE(Contains(body, "ROLL\nSPECIAL\n")) << body;
    EXPECT_TRUE(Contains(body, "CHARACTERIZE ")) << body;
    EXPECT_TRUE(Contains(body, "MultiLayer 0\n")) << body;
    // The order inside the record, as a text file keeps it.
    const char* const order[] = {
        "CHARACTERIZE",    "LOCK_XFORM", "LOCK_PICK", "REFERENCE", "LEFT_FLOOR", "RIGHT_FLOOR", "LEFT_HANDFLOOR",
        "RIGHT_HANDFLOOR", "BASE",       "AUXILIARY", "SPINE",     "NECK",       "ROLL",        "SPECIAL",
        "LEFTHAND",        "RIGHTHAND",  "LEFTFOOT",  "RIGHTFOOT", "PROPS"};
    // Starts at the character's record so that the same words elsewhere in the file cannot match.
    // Each search begins where the previous word was found, so a word that comes too early is not
    // found. After one miss, last is npos and the remaining words fail as well; the first message
    // names the real culprit.
    size_t last = text.find("Constraint: \"Constraint::Hero\"");
    ASSERT_NE(last, std::string::npos) << text;
    for (const char* word : order) {
        const size_t at = text.find(std::string(word) + ": ", last);
        EXPECT_NE(at, std::string::npos) << word;
        last = at;
    }
    // The text has "PRE" and "POST" ahead of "AXISLEN", while the outline shows "AXISLEN" first,
    // so this order can be seen only in the text. The colon and space keep "MIN: " from matching
    // inside "XMINENABLE: ".
    const char* const space[] = {
        "PRE: ",        "POST: ",       "AXISLEN: ",    "ORDER: ",      "XMINENABLE: ", "YMINENABLE: ",
        "ZMINENABLE: ", "XMAXENABLE: ", "YMAXENABLE: ", "ZMAXENABLE: ", "MIN: ",        "MAX: "};
    last = text.find("ROTATIONSPACE: ");
    for (const char* word : space) {
        const size_t at = text.find(word, last);
        EXPECT_NE(at, std::string::npos) << word;
        last = at;
    }
}

// Compares a cluster in normalize mode, which gets no "Mode" line, with an additive one, which
// does. Neither cluster has a link node or an associate model.
TEST_F(ZozWriterZoz6RecordsTest, SkinAndClusters)
{
    ZozSkin* skin = ZozSkin::Create(mScene, "Skin");
    skin->SetDeformAccuracy(25);
    // Clearing the flag does not keep the skin out of the file: its record is still expected
    // below.
    skin->SetObjectFlags(ZozObject::eSavable, false);
    ZozAMatrix link;
    link.SetT(ZozVector4(0, 5, 0, 1));
    ZozCluster* normalize = ZozCluster::Create(mScene, "Normalize");
    normalize->SetLinkMode(ZozCluster::eNormalize);
    // Both matrices carry the translation 0 5 0. "Transform" is expected relative to the link, so
    // its translation becomes 0 0 0, while "TransformLink" keeps 0 5 0.
    normalize->SetTransformMatrix(link);
    normalize->SetTransformLinkMatrix(link);
    normalize->AddControlPointIndex(3, 0.5);
    ZozCluster* additive = ZozCluster::Create(mScene, "Additive");
    additive->SetLinkMode(ZozCluster::eAdditive);
    additive->SetUserData("id", "data");
    skin->AddCluster(normalize);
    skin->AddCluster(additive);

    const std::string outline = Outline();
    EXPECT_EQ(Body(outline, "Deformer \"Deformer::Skin\" \"Skin\""), "Link_DeformAcuracy 25\nVersion 100\n");
    // T = L writes the identity.
    const std::string normalized = Body(outline, "Deformer \"SubDeformer::Normalize\" \"Cluster\"");
    EXPECT_TRUE(Contains(normalized, "Indexes 3\nTransform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\nTransformLink 1 0 0 0 "))
        << normalized;
    EXPECT_TRUE(Contains(normalized, " 0 5 0 1\nUserData \"\" \"\"\nVersion 100\nWeights 0.5\n")) << normalized;
    EXPECT_FALSE(Contains(normalized, "Mode")) << normalized;
    const std::string body = Body(outline, "Deformer \"SubDeformer::Additive\" \"Cluster\"");
    EXPECT_TRUE(Contains(body, "Mode \"Additive\"\n")) << body;
    EXPECT_TRUE(Contains(body, "UserData \"id\" \"data\"\n")) << body;
    EXPECT_FALSE(Contains(body, "AssociateModel")) << body;
}

// The writer adds older-style rows such as "Diffuse" and "Opacity" to a material for the time of
// the write. Here the user already owns a property with one of those names, so the test checks
// both the row in the file and the property afterwards.
TEST_F(ZozWriterZoz6RecordsTest, MaterialLegacyRowsKeepUserProperty)
{
    ZozSurfacePhong* phong = ZozSurfacePhong::Create(mScene, "Shiny");
    phong->Diffuse.Set(ZozDouble3(1, 0.5, 0));
    phong->DiffuseFactor.Set(0.5);
    phong->TransparentColor.Set(ZozDouble3(0.3, 0.3, 0.3));
    phong->TransparencyFactor.Set(0.5);
    phong->Reflection.Set(ZozDouble3(0.6, 0.6, 0.6));
    phong->ReflectionFactor.Set(0.5);
    // Shares its name with a row the writer makes. The value 9 9 9 differs from every colour of
    // the material, so it is clear whose value was written and whose was kept.
    ZozProperty user = ZozProperty::Create(phong, ZozDouble3DT, "Diffuse");
    user.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
    user.Set(ZozDouble3(9, 9, 9));

    const std::string outline = Outline();
    const std::string header = "Material \"Material::Shiny\" \"\"";
    EXPECT_EQ(Body(outline, header), "MultiLayer 0\nShadingModel \"phong\"\nVersion 102\n");
    // Colour times factor: 1 0.5 0 times 0.5 gives 0.5 0.25 0, not the user's 9 9 9.
    EXPECT_EQ(Row(outline, header, "Diffuse"), "Property \"Diffuse\" \"Vector3D\" \"\" 0.5 0.25 0");
    // One minus the scaled transparency: 0.3 times 0.5 is 0.15, which leaves 0.85.
    EXPECT_EQ(Row(outline, header, "Opacity"), "Property \"Opacity\" \"double\" \"\" 0.85");
    EXPECT_EQ(Row(outline, header, "Reflectivity"), "Property \"Reflectivity\" \"double\" \"\" 0.15");
    EXPECT_NE(Row(outline, header, "Shininess"), "");
    // The user's property is back with its value and flags; the made ones are gone.
    ZozProperty after = Find(*phong, "Diffuse");
    ASSERT_TRUE(after.IsValid());
    EXPECT_EQ(after.Get<ZozDouble3>()[0], 9.0);
    EXPECT_TRUE(after.GetFlag(ZozPropertyFlags::eUserDefined));
    // A flag left behind on the user's property would keep it out of later files, so the flag is
    // checked as well as the value.
    EXPECT_FALSE(after.GetFlag(ZozPropertyFlags::eNotSavable));
    EXPECT_FALSE(Find(*phong, "Opacity").IsValid());
}

// Pairs an alpha source with the word expected in "Texture_Alpha_Source". The last row of the
// table casts a bare number to the enum, to check that a value without a word of its own is
// written as "None".
struct AlphaCase
{
    ZozTexture::EAlphaSource mSource;
    const char* mWord;
};
const AlphaCase kAlphaCases[] = {
    {ZozTexture::eNone, "None"},
    {ZozTexture::eRGBIntensity, "RGB_Intensity"},
    {ZozTexture::eBlack, "Alpha_Black"},
    {ZozTexture::EAlphaSource(7), "None"},
};

// Checks a texture's fields, then a reference clone of it, then each alpha source. The clone is
// checked before the loop changes the original, so the comparison is made on a texture still equal
// to its target.
TEST_F(ZozWriterZoz6RecordsTest, TexturesAndEqualReference)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mScene, "Wood");
    texture->SetFileName("wood.png");
    texture->SetMediaName("Other::clip");
    // The two middle values change places in the file: 1 2 3 4 is written as 1 3 2 4. The media
    // name "Other::clip" likewise loses its prefix and is written as "Video::clip".
    texture->SetCropping(1, 2, 3, 4);
    ZozObject* instance = texture->Clone(ZozObject::eReferenceClone, mScene);
    ASSERT_NE(instance, nullptr);
    const std::string outline = Outline();
    const std::string body = Body(outline, "Texture \"Texture::Wood\" \"\"");
    EXPECT_TRUE(Contains(body, "Cropping 1 3 2 4\nFileName \"wood.png\"\nMedia \"Video::clip\"\n")) << body;
    EXPECT_TRUE(Contains(body, "ModelUVScaling 1 1\nModelUVTranslation 0 0\nRelativeFilename ")) << body;
    EXPECT_TRUE(Contains(body, "Texture_Alpha_Source \"None\"\nTextureName \"Texture::Wood\"\n")) << body;
    EXPECT_TRUE(Contains(body, "Type \"TextureVideoClip\"\nVersion 202\n")) << body;
    // The instance leaves out what equals its target.
    const std::string header = std::string("Texture \"") + instance->GetNameWithNameSpacePrefix().Buffer() +
                               "\" \"\" \"ReferenceTo\" \"Reference_1\"";
    const std::string same = Body(outline, header);
    for (const char* left :
         {"Type ", "FileName ", "Media ", "ModelUVScaling ", "ModelUVTranslation ", "Texture_Alpha_Source "})
        EXPECT_FALSE(Contains(same, std::string("\n") + left) || same.rfind(left, 0) == 0) << left << same;
    EXPECT_TRUE(Contains(same, "Version 202\n")) << same;

    for (const AlphaCase& c : kAlphaCases) {
        texture->SetAlphaSource(c.mSource);
        EXPECT_TRUE(Contains(Body(Outline(), "Texture \"Texture::Wood\" \"\""),
                             std::string("Texture_Alpha_Source \"") + c.mWord + "\"\n"))
            << c.mWord;
    }
}

// Without a source there is no "Offset" line. With one, the line holds the rotation 10 20 30, then
// the translation 1 2 3, then three zeros; the fourth component of each vector is dropped.
TEST_F(ZozWriterZoz6RecordsTest, ParentConstraintOffset)
{
    ZozNode* target = Node("Target");
    ZozNode* source = Node("Source");
    ZozConstraintParent* parent = ZozConstraintParent::Create(mScene, "Follow");
    parent->SetConstrainedObject(target);
    const std::string bare = Body(Outline(), "Constraint \"Constraint::Follow\" \"Parent-Child\"");
    EXPECT_FALSE(Contains(bare, "Offset")) << bare;
    parent->AddConstraintSource(source);
    // Offsets are kept per source, so they are set with the source as key after it has been added
    // to the constraint.
    parent->SetRotationOffset(source, ZozVector4(10, 20, 30, 0));
    parent->SetTranslationOffset(source, ZozVector4(1, 2, 3, 0));
    EXPECT_EQ(Body(Outline(), "Constraint \"Constraint::Follow\" \"Parent-Child\""),
              "MultiLayer 0\nOffset 10 20 30 1 2 3 0 0 0\nType \"Parent-Child\"\nVersion 101\n");
}

// The flag of SetEntryType() picks the side: true sets the type of the source, false that of the
// destination. The operator's entry is a copy of the table's, so both records must hold the same
// row.
TEST_F(ZozWriterZoz6RecordsTest, BindingEntriesAndDescriptionName)
{
    ZozBindingTable* table = ZozBindingTable::Create(mScene, "Table");
    ZozBindingTableEntry* entry = table->AddNewEntry();
    entry->SetSource("diffuse");
    entry->SetEntryType("ZozPropertyEntry", true);
    entry->SetDestination("color");
    entry->SetEntryType("ZozSemanticEntry", false);
    table->DescAbsoluteURL.Set(ZozString("/shaders/plastic.xml"));
    ZozBindingOperator* op = ZozBindingOperator::Create(mScene, "Op");
    *op->AddNewEntry() = *entry;
    // Source, source type, destination, destination type.
    const char* const row = "Entry \"diffuse\" \"ZozPropertyEntry\" \"color\" \"ZozSemanticEntry\"\n";
    const std::string outline = Outline();
    EXPECT_EQ(Body(outline, "BindingTable \"BindingTable::Table\" \"\""), std::string(row) + "Version 100\n");
    EXPECT_EQ(Body(outline, "BindingOperator \"BindingOperator::Op\" \"\""), std::string(row) + "Version 100\n");
    // The relative name is filled in from the absolute one, in a text file as well.
    table->DescRelativeURL.Set(ZozString());
    Write(ZozWriterZoz6::eASCII);
    EXPECT_FALSE(table->DescRelativeURL.Get().IsEmpty());
}

// Compares the whole outline, so an object added by the first write, or a changed order among the
// three materials and textures, makes the second one differ.
TEST_F(ZozWriterZoz6RecordsTest, SecondWriteGivesTheSameRecords)
{
    for (int i = 0; i < 3; ++i) {
        ZozSurfacePhong::Create(mScene, ("Mat" + std::to_string(i)).c_str());
        ZozFileTexture* texture = ZozFileTexture::Create(mScene, ("Tex" + std::to_string(i)).c_str());
        texture->SetFileName(("tex" + std::to_string(i) + ".png").c_str());
        texture->SetMediaName(("Clip" + std::to_string(i)).c_str());
    }
    // The videos the write makes for the textures exist from the first write on.
    mScene->ConnectVideos();
    const std::string first = Outline();
    EXPECT_EQ(Outline(), first);
}

// What a nested pose write saw, and a write that leaves two blocks open and fails.
struct NestedSeen
{
    bool mCalled = false;
    bool mBefore6 = false;
    bool mMaterial = true;
    bool mEmbedded = true;
};
// Global because NestedWrite() is installed as a plain function pointer and has no other way to
// hand its findings to the test. It is reset before use.
NestedSeen gNestedSeen;

// Takes the place of the ZOZ 5 writer's create function but returns a ZOZ 6 writer in mode 1. The
// content comes from NestedWrite(), so only a valid writer object is needed.
ZozWriter* NestedCreate(ZozManager& manager, ZozExporter& exporter, int pluginId, ZozStatus& status)
{
    return ZozCreateWriterZoz6(manager, exporter, 1, pluginId, status);
}

// Records the state the outer writer set up for the nested write, then opens "Left" and "Open" and
// returns without ending either. The outer writer has to close both blocks and cope with the false
// result.
bool NestedWrite(ZozWriter& writer, ZozDocument*, ZozIO* io)
{
    gNestedSeen.mCalled = true;
    gNestedSeen.mBefore6 = io->IsBeforeVersion6();
    // The default is true, so a setting that could not be found would read as true and fail the
    // test; false has to come from the settings.
    gNestedSeen.mMaterial = writer.GetIOSettings()->GetBoolProp("Export|AdvOptGrp|Zoz|Material", true);
    gNestedSeen.mEmbedded = writer.GetIOSettings()->GetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    io->FieldWriteBegin("Left");
    io->FieldWriteBlockBegin();
    io->FieldWriteBegin("Open");
    io->FieldWriteBlockBegin();
    io->FieldWriteI("Inner", 1);
    return false;
}

// Checks that a nested write which fails halfway harms neither the rest of the file nor the
// exporter's settings.
TEST_F(ZozWriterZoz6RecordsTest, NestedPoseWriteIsFencedIn)
{
    std::string outline;
    {
        zudavi_test::ZozScopedServices<ZozIOPluginRegistryServices> nested;
        nested->mCreateWriterZoz5 = &NestedCreate;
        nested->mZoz5Write = &NestedWrite;
        nested.Install();
        ZozCharacterPose::Create(mScene, "Stance");
        // Both settings are on beforehand. The false seen inside the nested write then proves that
        // they were switched off for it, and the true afterwards proves that they were put back.
        Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Material", true);
        Settings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
        gNestedSeen = NestedSeen();
        outline = Outline();
    }
    ASSERT_TRUE(gNestedSeen.mCalled);
    EXPECT_TRUE(gNestedSeen.mBefore6);
    EXPECT_FALSE(gNestedSeen.mMaterial);
    EXPECT_FALSE(gNestedSeen.mEmbedded);
    // What the nested write left open is closed inside "PoseScene"; the records after it are whole.
    EXPECT_EQ(Body(outline, "Pose \"Pose::Stance\" \"CharacterPose\""), "PoseScene\n  Left\n    Open\n      Inner 1\n")
        << outline;
    // "Version5" stands at column 0. With a block still open after the pose it would be nested
    // deeper and this match would fail.
    EXPECT_TRUE(Contains(outline, "\nVersion5\n")) << outline;
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|Material", false));
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", false));
}

// Adds a temporary folder for media files and a reader for the embedded bytes. The base class
// still supplies the scene and the exporter.
class ZozWriterZoz6EmbedTest : public ZozWriterZoz6RecordsTest
{
protected:
    void SetUp() override
    {
        ZozWriterZoz6RecordsTest::SetUp();
        // mkdtemp() replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/zoz6embedXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
    }
    void TearDown() override
    {
        ZozPathUtils::Delete(mFolder.c_str());
        ZozWriterZoz6RecordsTest::TearDown();
    }
    ZozVideo* Video(const std::string& path)
    {
        ZozVideo* video = ZozVideo::Create(mScene, "Clip");
        video->SetFileName(path.c_str());
        return video;
    }
    // The "Content" bytes of the video record, or "none".
    std::string Content(const std::string& bytes)
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        // ProjectOpen() takes a writable pointer, so it gets a copy and the caller's bytes stay as
        // they are.
        std::string copy = bytes;
        if (!io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr))
            return "no file";
        std::string out = "none";
        if (io.FieldReadBegin("Objects") && io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("Video") && io.FieldReadBlockBegin()) {
                if (io.FieldReadBegin("Content")) {
                    int size = 0;
                    const void* data = io.FieldReadR(&size);
                    // Copied with its explicit size, so zero bytes in the media do not cut it
                    // short, and before the file is closed.
                    out = data ? std::string(static_cast<const char*>(data), size_t(size)) : "empty";
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.ProjectClose();
        return out;
    }
    std::string mFolder;
};

// Writes the same scene three times, and only the binary write with the setting on may contain the
// file's bytes.
TEST_F(ZozWriterZoz6EmbedTest, ContentOnlyWhenAskedBinaryAndRegular)
{
    const std::string path = mFolder + "/clip.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the writer reads it.
    std::ofstream(path) << "PNG bytes";
    Video(path);
    EXPECT_EQ(Content(Write()), "none"); // not asked for
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    EXPECT_EQ(Content(Write()), "PNG bytes");
    EXPECT_FALSE(Contains(Write(ZozWriterZoz6::eASCII), "Content")); // text files never embed
}

// A medium that cannot be embedded must not fail the write: the record stays complete without its
// content, and a detail goes to the user notification. The notification is created first so that
// it is there to receive it.
TEST_F(ZozWriterZoz6EmbedTest, MissingFileAndFifoAddTheDetail)
{
    ZozUserNotification* notification = ZozUserNotification::Create(mManager, ZozString(), ZozString());
    ASSERT_NE(notification, nullptr);
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    ZozVideo* video = Video(mFolder + "/missing.png");
    const std::string missing = Write();
    EXPECT_EQ(Content(missing), "none");
    EXPECT_TRUE(Contains(RecordOutline(missing, ZozIO::eBinary32, true), "OriginalFilename")) << "record complete";
    // A probe detail reveals how many came before it. Counting from 0, a result of at least 1
    // means that the write had already added one.
    const int before = notification->AddDetail(ZozUserNotification::eEmbedMediaMissing, ZozString("probe"));
    EXPECT_GE(before, 1);
    // A FIFO would block an open for reading: it is refused before anything opens it.
    const std::string fifo = mFolder + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    video->SetFileName(fifo.c_str());
    EXPECT_EQ(Content(Write()), "none");
    // Without a new detail from the second write, this probe would get before + 1. If the first
    // probe was 1 and the FIFO added detail 2, this one is 3.
    EXPECT_GT(notification->AddDetail(ZozUserNotification::eEmbedMediaMissing, ZozString("probe")), before + 1);
}

// The counterpart of the fenced-in test without replaced functions, so the registered ZOZ 5 writer
// fills the block itself.
TEST_F(ZozWriterZoz6RecordsTest, CharacterPoseBlockClosedAndSettingsKept)
{
    Node("Hips");
    ZozCharacterPose* pose = ZozCharacterPose::Create(mScene, "Stance");
    ASSERT_NE(pose, nullptr);
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Material", true);
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    // Off while the other two are on, so putting all settings back to one fixed value would be
    // noticed.
    Settings().SetBoolProp("Export|AdvOptGrp|Zoz|Model", false);
    const std::string outline = Outline();
    // The block holds the nested ZOZ 5 write of the pose's scene: its character's record.
    const std::string body = Body(outline, "Pose \"Pose::Stance\" \"CharacterPose\"");
    EXPECT_EQ(body.rfind("PoseScene\n", 0), 0u) << outline;
    EXPECT_TRUE(Contains(body, "CHARACTER")) << outline;
    EXPECT_TRUE(Contains(outline, "\nVersion5\n")) << "the file goes on after the pose";
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|Material", false));
    EXPECT_TRUE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", false));
    EXPECT_FALSE(Settings().GetBoolProp("Export|AdvOptGrp|Zoz|Model", false));
}

} // namespace
