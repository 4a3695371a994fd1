// Characters with their characterization, every kind of constraint and control-set plugs written and read
// back, the characterization of character poses, and hand-written character and constraint records.

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozconstraintaim.h"
#include "zudavi/scenegraph/zozconstraintcustom.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozconstraintrotation.h"
#include "zudavi/scenegraph/zozconstraintscale.h"
#include "zudavi/scenegraph/zozconstraintsinglechainik.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

using CharacterFile = zudavi_test::Zoz7File;

// Checks characters, constraints, control-set plugs and character poses from two sides. The
// round-trip tests fill a scene once, then write and read it in the forms listed here, looking
// objects up again by name or index in the scene read. The hand-written tests feed text records
// straight to the importer, to reach input such as unnamed links, missing values and older offset
// layouts. Link offsets are derived from a seed, so a value that lands in the wrong slot or
// channel shows up as a wrong number. Export settings are changed on the shared exporter and stay
// in force for later writes within a test.
const CharacterFile kCharacterFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"}, {ZozWriterZoz7::eASCII, "ZOZ202000"},  {ZozWriterZoz7::eBINARY, "ZOZ201800"},
    {ZozWriterZoz7::eASCII, "ZOZ201800"},  {ZozWriterZoz7::eBINARY, "ZOZ201100"}, {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

// Gives the label for failure messages, such as "ZOZ202000 text" for a text file and "ZOZ202000"
// for a binary one.
std::string Where(const CharacterFile& file)
{
    return file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
}

template <typename T> int CountOf(ZozDocument* document)
{
    return document->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(T::ClassId));
}

// Returns the first object of class T with the name among the document's root sources, or null.
// Later objects of the same name are not reached, so the tests give distinct names within a class.
template <typename T> T* Named(ZozDocument* document, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(T::ClassId);
    for (int i = 0; i < document->mRootProperty.GetSrcObjectCount(criteria); ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(criteria, i);
        if (std::string(object->GetName()) == name)
            return static_cast<T*>(object);
    }
    return nullptr;
}

class Zoz7CharacterRoundTrip : public zudavi_test::Zoz7RoundTripTest
{
};

// Fills a link with numbers that tell slots and channels apart. A seed of 10 gives translation 10,
// 11, 12, rotation 13, 14, 15 and a parent rotation offset of -10, 0.5, 0.25. The scale is 2, 3, 4
// for every seed. The template name and rotation space are left for the caller to set.
ZozCharacterLink Link(ZozNode* node, double seed)
{
    ZozCharacterLink link;
    link.mNode = node;
    link.mOffsetT = ZozVector4(seed, seed + 1, seed + 2, 1.0);
    link.mOffsetR = ZozVector4(seed + 3, seed + 4, seed + 5, 1.0);
    link.mOffsetS = ZozVector4(2.0, 3.0, 4.0, 1.0);
    link.mParentROffset = ZozVector4(-seed, 0.5, 0.25, 1.0);
    return link;
}

} // namespace

TEST_F(Zoz7CharacterRoundTrip, CharactersKeepSlotsGroupsAndRotationSpaces)
{
    ZozNode* hips = Node("HipsNode");
    ZozNode* spine = Node("SpineNode");
    ZozNode* reference = Node("ReferenceNode");
    ZozNode* prop = Node("PropNode");
    // The result is an index, and a negative one means that no character was made; index 0 is used
    // right after.
    ASSERT_GE(mScene->CreateCharacter("Hero"), 0);
    ZozCharacter* hero = mScene->GetCharacter(0);
    // Set to true on purpose: the files are expected to hold 0 for it and the character read to
    // have it off, so the value written does not follow the property.
    hero->LockXForm.Set(true);
    hero->SetCharacterLink(ZozCharacter::eCharacterHips, Link(hips, 1.0), true);
    ZozCharacterLink spineLink = Link(spine, 10.0);
    spineLink.mTemplateName = "Torso";
    // The spine is the only link here with a rotation space, so the other links can show that the
    // flag stays off when nothing was set.
    spineLink.mHasRotationSpace = true;
    spineLink.mPreRotation = ZozVector4(1.0, 2.0, 3.0, 1.0);
    spineLink.mPostRotation = ZozVector4(-1.0, -2.0, -3.0, 1.0);
    spineLink.mAxisLength = 7.5;
    spineLink.mRotationOrder = 3;
    // The minimum is active on X and Z, the maximum on Y alone. With opposite patterns, swapped
    // minimum and maximum flags would be noticed.
    spineLink.mRotationLimits.SetMinActive(true, false, true);
    spineLink.mRotationLimits.SetMaxActive(false, true, false);
    spineLink.mRotationLimits.SetMin(ZozDouble3(-10.0, -20.0, -30.0));
    spineLink.mRotationLimits.SetMax(ZozDouble3(10.0, 20.0, 30.0));
    hero->SetCharacterLink(ZozCharacter::eCharacterSpine, spineLink, true);
    hero->SetCharacterLink(ZozCharacter::eCharacterReference, Link(reference, 20.0), true);
    // A member far into its group, with the members before it empty: read back by name.
    hero->SetCharacterLink(ZozCharacter::eCharacterProps4, Link(prop, 30.0), true);
    // Only a template name: written though it has no node.
    ZozCharacterLink named;
    named.mTemplateName = "Ghost";
    // The slot is later expected to count as set, with "Ghost" as its only content, so a template
    // name alone is enough to keep a link.
    hero->SetCharacterLink(ZozCharacter::eCharacterLeftFloorContact, named, true);
    for (const CharacterFile& file : kCharacterFiles) {
        const std::string where = Where(file);
        const std::string bytes = Write(file);
        if (file.mMode == ZozWriterZoz7::eASCII) {
            EXPECT_NE(bytes.find("Constraint: "), std::string::npos) << where;
            EXPECT_NE(bytes.find("LOCK_XFORM: 0"), std::string::npos) << where;
            // The slot's name must stand in the record, because the members before it are empty
            // and a position alone would not identify it.
            EXPECT_NE(bytes.find("LINK: \"Props4\""), std::string::npos) << where;
        }
        ZozScene* back = Read(bytes, where);
        ASSERT_EQ(back->GetCharacterCount(), 1) << where;
        ZozCharacter* read = back->GetCharacter(0);
        EXPECT_STREQ(read->GetName(), "Hero") << where;
        // Compared with the source character and not with a fixed number, so the test holds for
        // whatever version a new character carries.
        EXPECT_EQ(read->mVersion, hero->mVersion) << where;
        EXPECT_FALSE(read->LockXForm.Get()) << where;
        struct Expect
        {
            ZozCharacter::ENodeId mSlot;
            const char* mNode;
            double mSeed;
        };
        // One component of each vector is checked per slot. For the spine, with seed 10, these are
        // translation Z 12, rotation X 13, scale Y 3 and parent rotation X -10.
        for (const Expect& expect : {Expect{ZozCharacter::eCharacterHips, "HipsNode", 1.0},
                                     Expect{ZozCharacter::eCharacterSpine, "SpineNode", 10.0},
                                     Expect{ZozCharacter::eCharacterReference, "ReferenceNode", 20.0},
                                     Expect{ZozCharacter::eCharacterProps4, "PropNode", 30.0}}) {
            ZozCharacterLink link;
            ASSERT_TRUE(read->GetCharacterLink(expect.mSlot, &link)) << where << " " << expect.mNode;
            // A link can be set without a node, as the "Ghost" slot shows, so the node is checked
            // before its name is read.
            ASSERT_TRUE(link.mNode) << where << " " << expect.mNode;
            EXPECT_STREQ(link.mNode->GetName(), expect.mNode) << where;
            EXPECT_EQ(link.mOffsetT.mData[2], expect.mSeed + 2) << where << " " << expect.mNode;
            EXPECT_EQ(link.mOffsetR.mData[0], expect.mSeed + 3) << where << " " << expect.mNode;
            EXPECT_EQ(link.mOffsetS.mData[1], 3.0) << where << " " << expect.mNode;
            EXPECT_EQ(link.mParentROffset.mData[0], -expect.mSeed) << where << " " << expect.mNode;
        }
        ZozCharacterLink link;
        // Beyond the offsets in the loop, the spine alone carries the template name, rotation
        // space and limits, so these are checked separately.
        ASSERT_TRUE(read->GetCharacterLink(ZozCharacter::eCharacterSpine, &link)) << where;
        EXPECT_EQ(std::string(link.mTemplateName.Buffer()), "Torso") << where;
        EXPECT_TRUE(link.mHasRotationSpace) << where;
        EXPECT_EQ(link.mPreRotation.mData[2], 3.0) << where;
        EXPECT_EQ(link.mPostRotation.mData[1], -2.0) << where;
        EXPECT_EQ(link.mAxisLength, 7.5) << where;
        EXPECT_EQ(link.mRotationOrder, 3) << where;
        EXPECT_TRUE(link.mRotationLimits.GetMinXActive() && !link.mRotationLimits.GetMinYActive() &&
                    link.mRotationLimits.GetMinZActive() && link.mRotationLimits.GetMaxYActive() &&
                    !link.mRotationLimits.GetMaxXActive())
            << where;
        EXPECT_EQ(link.mRotationLimits.GetMin()[1], -20.0) << where;
        EXPECT_EQ(link.mRotationLimits.GetMax()[2], 30.0) << where;
        // The variable still holds the spine's link with the flag set to true, so a false below
        // proves that reading the hips replaced it.
        ASSERT_TRUE(read->GetCharacterLink(ZozCharacter::eCharacterHips, &link)) << where;
        EXPECT_FALSE(link.mHasRotationSpace) << where;
        ASSERT_TRUE(read->GetCharacterLink(ZozCharacter::eCharacterLeftFloorContact, &link)) << where;
        EXPECT_EQ(std::string(link.mTemplateName.Buffer()), "Ghost") << where;
        // A slot that was never filled has to be reported as unset. No link is passed, since only
        // the answer matters.
        EXPECT_FALSE(read->GetCharacterLink(ZozCharacter::eCharacterLeftUpLeg, nullptr)) << where;
        back->Destroy();
    }
}

TEST_F(Zoz7CharacterRoundTrip, EveryConstraintKindAndControlSetPlugsComeBack)
{
    ZozNode* target = Node("Target");
    ZozNode* source = Node("Source");
    // Most kinds are created bare, as only their class and name are compared afterwards. The
    // parent constraint also carries a source, a weight and an offset.
    ZozConstraintPosition::Create(mScene, "Position")->SetConstrainedObject(target);
    ZozConstraintRotation::Create(mScene, "Rotation");
    ZozConstraintScale::Create(mScene, "Scale");
    ZozConstraintParent* parent = ZozConstraintParent::Create(mScene, "Parent");
    parent->SetConstrainedObject(target);
    parent->AddConstraintSource(source, 40.0);
    // The offset belongs to a source and not to the constraint as a whole, so the source must have
    // been added first.
    parent->SetTranslationOffset(source, ZozVector4(1.0, 2.0, 3.0, 1.0));
    ZozConstraintSingleChainIK::Create(mScene, "Chain");
    ZozConstraintAim::Create(mScene, "Aim");
    ZozConstraintCustom::Create(mScene, "Custom");
    ASSERT_GE(mScene->CreateCharacter("Hero"), 0);
    ASSERT_GE(mScene->CreateControlSetPlug("Plug"), 0);
    // Switched on so that a plug property can be followed through the file, besides the plug's
    // name.
    mScene->GetControlSetPlug(0)->UseAxis.Set(true);
    for (const CharacterFile& file : kCharacterFiles) {
        const std::string where = Where(file);
        const std::string bytes = Write(file);
        if (file.mMode == ZozWriterZoz7::eASCII) {
            EXPECT_NE(bytes.find("ControlSetPlug: "), std::string::npos) << where;
            // The parent constraint is known in the file by this type text, which the hand-written
            // records further down use as well.
            EXPECT_NE(bytes.find("Type: \"Parent-Child\""), std::string::npos) << where;
            EXPECT_NE(bytes.find("MultiLayer: 0"), std::string::npos) << where;
        }
        ZozScene* back = Read(bytes, where);
        EXPECT_TRUE(Named<ZozConstraintPosition>(back, "Position")) << where;
        EXPECT_TRUE(Named<ZozConstraintRotation>(back, "Rotation")) << where;
        EXPECT_TRUE(Named<ZozConstraintScale>(back, "Scale")) << where;
        EXPECT_TRUE(Named<ZozConstraintSingleChainIK>(back, "Chain")) << where;
        EXPECT_TRUE(Named<ZozConstraintAim>(back, "Aim")) << where;
        EXPECT_TRUE(Named<ZozConstraintCustom>(back, "Custom")) << where;
        ZozConstraintParent* readParent = Named<ZozConstraintParent>(back, "Parent");
        ASSERT_TRUE(readParent) << where;
        ASSERT_EQ(readParent->GetConstraintSourceCount(), 1) << where;
        // Offsets and weights are looked up by source object, so the source has to come from the
        // scene read; the node of the original scene would not match.
        ZozObject* readSource = readParent->GetConstraintSource(0);
        EXPECT_EQ(readParent->GetTranslationOffset(readSource).mData[1], 2.0) << where;
        EXPECT_EQ(readParent->GetSourceWeight(readSource), 40.0) << where;
        EXPECT_EQ(back->GetCharacterCount(), 1) << where;
        ASSERT_EQ(back->GetControlSetPlugCount(), 1) << where;
        EXPECT_STREQ(back->GetControlSetPlug(0)->GetName(), "Plug") << where;
        EXPECT_TRUE(back->GetControlSetPlug(0)->UseAxis.Get()) << where;
        back->Destroy();
    }

    // Without characters, the other constraints are still written; without constraints, characters are.
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Character", false);
    ZozScene* back = Read(Write(kCharacterFiles[0]), "no characters");
    EXPECT_EQ(back->GetCharacterCount(), 0);
    EXPECT_EQ(back->GetControlSetPlugCount(), 0);
    EXPECT_TRUE(Named<ZozConstraintAim>(back, "Aim"));
    back->Destroy();
    // The setting lasts on the exporter, so characters must be switched on again before
    // constraints go off. Otherwise the next file would lack both.
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Character", true);
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Constraint", false);
    back = Read(Write(kCharacterFiles[0]), "no constraints");
    EXPECT_EQ(back->GetCharacterCount(), 1);
    // The character survives although it is stored under a "Constraint" record too, so the setting
    // is applied by kind and not by record name.
    EXPECT_FALSE(Named<ZozConstraintAim>(back, "Aim"));
    back->Destroy();
}

TEST_F(Zoz7CharacterRoundTrip, CharacterPosesKeepTheirCharacterization)
{
    const int index = mScene->CreateCharacterPose("Stance");
    ASSERT_GE(index, 0);
    ZozCharacterPose* pose = mScene->GetCharacterPose(index);
    // A pose keeps its nodes in a scene of its own. The hips are created there and hung below that
    // scene's root, so they belong to the pose and not to the tested scene.
    ZozScene* poseScene = pose->GetPoseScene();
    ZozNode* hips = ZozNode::Create(poseScene, "Hips");
    poseScene->GetRootNode()->AddChild(hips);
    ZozCharacterLink link = Link(hips, 5.0);
    // The name makes it possible to recognize the link in the pose read back, where only the
    // template name and offsets are compared.
    link.mTemplateName = "PoseHips";
    pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
    // A node of another scene without a template name does not count for the pose: an empty slot block.
    pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterReference, Link(Node("Outside"), 9.0), true);
    for (const CharacterFile& file : kCharacterFiles) {
        // Poses are compared in the two newer versions only, which leaves four of the six forms.
        if (std::string(file.mVersion) == "ZOZ201100")
            continue;
        const std::string where = Where(file);
        ZozScene* back = Read(Write(file), where);
        ASSERT_EQ(back->GetCharacterPoseCount(), 1) << where;
        ZozCharacter* read = back->GetCharacterPose(0)->GetCharacter();
        // The character belongs to the pose and is reached through it; the links can be asked for
        // only when it exists.
        ASSERT_TRUE(read) << where;
        ZozCharacterLink readLink;
        ASSERT_TRUE(read->GetCharacterLink(ZozCharacter::eCharacterHips, &readLink)) << where;
        EXPECT_EQ(std::string(readLink.mTemplateName.Buffer()), "PoseHips") << where;
        EXPECT_EQ(readLink.mOffsetT.mData[0], 5.0) << where;
        EXPECT_EQ(readLink.mOffsetS.mData[2], 4.0) << where;
        // The outside node was dropped on writing, so the slot reads as unset even though the
        // source pose had a link there.
        EXPECT_FALSE(read->GetCharacterLink(ZozCharacter::eCharacterReference, nullptr)) << where;
        back->Destroy();
    }
}

// ---- Hand-written records

namespace {

// Imports hand-written text records, so a test can leave out or misplace values that a written
// file would contain.
class Zoz7CharacterRead : public Zoz7ReadTest
{
protected:
    // Wraps the records into a complete text file: the preamble with the object types, then the
    // objects and the connections. Records must end with a line break, as the closing brace
    // follows directly. Without connections the section is still present but empty.
    bool ImportObjects(const std::string& objects, const std::string& connections = "")
    {
        return Import(Zoz7Ascii(Zoz7AsciiPreamble("Model,Constraint") + "Objects:  {\n" + objects + "}\n" +
                                "Connections:  {\n" + connections + "}\n"));
    }
};

} // namespace

TEST_F(Zoz7CharacterRead, UnnamedLinksFillByPositionAndDefaultsHold)
{
    // One legacy character covers the rules for links: an empty or missing name fills the next
    // position of its group, while a name must belong to the group it stands in. The first
    // position of the "SPINE" group is Spine1 and the second Spine2, as the checks below show.
    const std::string objects =
        "Constraint: 5, \"Constraint::Old\", \"Character\" {\nType: \"Character\"\nLOCK_XFORM: 1\n"
        // No "Version": a legacy character.
        "SPINE:  {\n"
        "LINK: \"\" {\nTOFFSETX: 4\n}\n"
        "LINK:  {\nNAME: \"Second\"\nROTATIONSPACE:  {\nPRE: 1\nMIN: 5,6,7\n}\n}\n"
        "}\n"
        // Unnamed records beyond the group's size are skipped.
        "PROPS:  {\n" +
        [] {
            std::string links;
            // Each record stores its own index as the Y translation, so the value in a slot tells
            // which record filled it. Forty records are more than the group holds, and the surplus
            // must not spill into other slots or fail the import.
            for (int i = 0; i < 40; ++i)
                links += "LINK: \"\" {\nTOFFSETY: " + std::to_string(i) + "\n}\n";
            return links;
        }() +
        "}\n"
        // A name of no group, a name of a later group and a link without block: skipped.
        "BASE:  {\nLINK: \"Nobody\" {\nTOFFSETX: 1\n}\nLINK: \"Props0\" {\nTOFFSETX: 1\n}\nLINK: \"Hips\"\n}\n"
        "}\n";
    ASSERT_TRUE(ImportObjects(objects)) << Message();
    ASSERT_EQ(mScene->GetCharacterCount(), 1);
    ZozCharacter* character = mScene->GetCharacter(0);
    // The record has no "Version", and the character must report 0 instead of the version of a
    // newly created one.
    EXPECT_EQ(character->mVersion, 0);
    // The reader follows the stored value, so a 1 in the file does switch the lock on.
    EXPECT_TRUE(character->LockXForm.Get());
    ZozCharacterLink* first = character->GetCharacterLinkPtr(ZozCharacter::eCharacterSpine1);
    EXPECT_EQ(first->mOffsetT.mData[0], 4.0);
    // The link gives only an X translation; the scale falls back to 1, not to 0, which would
    // collapse the node.
    EXPECT_EQ(first->mOffsetS.mData[2], 1.0);
    // A link without a "ROTATIONSPACE" block leaves the flag off; the second link has the block
    // and turns it on.
    EXPECT_FALSE(first->mHasRotationSpace);
    ZozCharacterLink* second = character->GetCharacterLinkPtr(ZozCharacter::eCharacterSpine2);
    EXPECT_EQ(std::string(second->mTemplateName.Buffer()), "Second");
    ASSERT_TRUE(second->mHasRotationSpace);
    EXPECT_EQ(second->mPreRotation.mData[0], 1.0);
    // "PRE" holds a single value, so X becomes 1 and the components left out stay at 0.
    EXPECT_EQ(second->mPreRotation.mData[1], 0.0);
    EXPECT_EQ(second->mAxisLength, 0.0);
    // An absent "MAX" repeats the minimum.
    EXPECT_EQ(second->mRotationLimits.GetMax()[2], 7.0);
    // Props4 is the fifth position of its group and so takes the record with index 4.
    EXPECT_EQ(character->GetCharacterLinkPtr(ZozCharacter::eCharacterProps4)->mOffsetT.mData[1], 4.0);
    // The "Props0" link inside "BASE" would have put 1 here. Because it stands in the wrong group,
    // the slot keeps only what the first unnamed record gave it.
    EXPECT_EQ(character->GetCharacterLinkPtr(ZozCharacter::eCharacterProps0)->mOffsetT.mData[0], 0.0);
    // The "Hips" link has the right name and group but no block, so there is nothing to read and
    // the offset stays at its default.
    EXPECT_EQ(character->GetCharacterLinkPtr(ZozCharacter::eCharacterHips)->mOffsetT.mData[0], 0.0);
}

TEST_F(Zoz7CharacterRead, ParentOffsetsOfOlderFilesAndTheImportSetting)
{
    // Version 101 with six values: rotation then translation offsets of the first source.
    const char* parent = "Constraint: 7, \"Constraint::P\", \"Parent-Child\" {\nType: \"Parent-Child\"\n"
                         "Version: 101\nProperties70:  {\n"
                         "P: \"Src.Offset T\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
                         "P: \"Src.Offset R\", \"Vector3D\", \"Vector\", \"\",0,0,0\n"
                         "}\nOffset: 10,20,30,1,2,3\n}\n";
    ASSERT_TRUE(ImportObjects(parent)) << Message();
    auto* constraint = Named<ZozConstraintParent>(mScene, "P");
    ASSERT_TRUE(constraint);
    // No source is connected in this file, so the offsets are looked up by their full property
    // names and not through a source object. The zeros in the property block make sure that other
    // values can only come from the "Offset" line.
    ZozPropertyHandle root = constraint->mRootProperty.GetPropertyHandle();
    ZozProperty rotation(root.Find("Src.Offset R", true));
    ZozProperty translation(root.Find("Src.Offset T", true));
    ASSERT_TRUE(rotation.IsValid() && translation.IsValid());
    // Of 10,20,30,1,2,3 the first three values are the rotation and the last three the
    // translation. Rotation Y is therefore 20 and translation Z is 3.
    EXPECT_EQ(rotation.Get<ZozDouble3>()[1], 20.0);
    EXPECT_EQ(translation.Get<ZozDouble3>()[2], 3.0);
    // Empties the scene so that the next search cannot find the constraint of the first import,
    // which has the same name. The pointers and properties taken from it must not be used after
    // this.
    mScene->Clear();

    // Five values are no offsets; the record is left alone.
    std::string five = parent;
    // The 14 is the length of the six-value text, so the whole list is replaced and one value is
    // dropped.
    five.replace(five.find("10,20,30,1,2,3"), 14, "10,20,30,1,2");
    ASSERT_TRUE(ImportObjects(five)) << Message();
    constraint = Named<ZozConstraintParent>(mScene, "P");
    ASSERT_TRUE(constraint);
    // A short list is ignored as a whole: X stays at the 0 from the property block, although the
    // line starts with 10.
    EXPECT_EQ(
        ZozProperty(constraint->mRootProperty.GetPropertyHandle().Find("Src.Offset R", true)).Get<ZozDouble3>()[0],
        0.0);
    mScene->Clear();

    // Constraints not imported: destroyed, while characters still come in.
    ASSERT_TRUE(Import(
        Zoz7Ascii(Zoz7AsciiPreamble("Constraint") + "Objects:  {\n" + parent +
                  "Constraint: 8, \"Constraint::C\", \"Character\" {\n}\n}\n"),
        [](ZozIOSettings& settings) { settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Constraint", false); }))
        << Message();
    // Both records share the name "Constraint", yet only the parent constraint is gone. The
    // character record has an empty block and still produces a character.
    EXPECT_FALSE(Named<ZozConstraintParent>(mScene, "P"));
    EXPECT_EQ(mScene->GetCharacterCount(), 1);
}
