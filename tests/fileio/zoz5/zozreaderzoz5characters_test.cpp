// Characters with their links, solver rows, inputs and control sets; gobos; parent-constraint offsets.
#include "tests/fileio/zoz5/zoz5_fixture.h"
#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozlight.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// Three empty model blocks that the character records point at by name. "Model::Nobody" in the
// tests below is in none of them, which is how a link to an unknown node is made.
const char kModels[] = "Model: \"Model::Hips\" {\n}\nModel: \"Model::Spine\" {\n}\nModel: \"Model::Ctrl\" {\n}\n";

// The body is pasted between the braces as it is, so it has to bring its own tabs and end with a
// line break, or the closing brace would land on its last line. An empty body gives a record
// without fields.
std::string Character(const std::string& body)
{
    return "CHARACTER: {\n" + body + "}\n";
}

// The tests feed text records through a whole import and look at the characters in the scene. A
// test with one character goes through ReadOnly; one that needs several characters, or other
// records, builds its file itself.
class Zoz5CharacterTest : public Zoz5ReadTest
{
protected:
    // Puts the three models ahead of the single character record, so that its links have nodes to
    // find. The checks are EXPECT and not ASSERT because an ASSERT can't be used in a function
    // that returns a value. Without a character the result is null, so callers test it before use.
    ZozCharacter* ReadOnly(const std::string& body)
    {
        EXPECT_TRUE(Read(Zoz5Ascii(std::string(kModels) + Character(body)))) << Message();
        EXPECT_EQ(mScene->GetCharacterCount(), 1);
        return mScene->GetCharacterCount() > 0 ? mScene->GetCharacter(0) : nullptr;
    }
};

// Checks two things that depend on the whole file: the names given to characters that have none,
// and the links from one character to another by its position in the file.
TEST_F(Zoz5CharacterTest, UnnamedCharactersAndInputsAfterAllRecords)
{
    // The first record asks for index 2 while the third is still unread, so inputs can be joined
    // only once all the characters exist.
    const std::string file = Zoz5Ascii(std::string(kModels) + Character("\tINPUTOUTPUTTYPE: 1\n\tCHARACTERINDEX: 2\n") +
                                       Character("") + Character("\tCONSTRAINT: \"Character::Named\"\n") +
                                       Character("\tINPUTOUTPUTTYPE: 1\n\tCHARACTERINDEX: 2000000000\n") +
                                       Character("\tINPUTOUTPUTTYPE: 1\n\tCHARACTERINDEX: -5\n") +
                                       Character("\tINPUTOUTPUTTYPE: 1\n\tCHARACTERINDEX: 5\n"));
    ASSERT_TRUE(Read(file)) << Message();
    ASSERT_EQ(mScene->GetCharacterCount(), 6);
    // Characters without a name are numbered among themselves: the third, which has its own name,
    // uses up no number, so the fourth becomes "Character2" and not "Character3".
    const char* names[] = {"Character", "Character1", "Named", "Character2", "Character3", "Character4"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(mScene->GetCharacter(i)->GetName(), names[i]);
    // The first names one further down the file; out-of-range indices and a character naming itself connect
    // nothing.
    EXPECT_EQ(mScene->GetCharacter(0)->GetInputObject(), mScene->GetCharacter(2));
    // Characters 3, 4 and 5 ask for 2000000000, -5 and 5. The last of these is a valid index, but
    // it is the character's own.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(mScene->GetCharacter(i)->GetInputObject(), nullptr) << i;
}

// Links under BASE are matched to a slot by their name, whereas those under SPINE have no name and
// are matched by their place in the block: the first fills Spine1, the second Spine2.
TEST_F(Zoz5CharacterTest, NamedAndPositionalLinks)
{
    // The Hips link repeats TOFFSETX, has a MIN without a MAX and gives an ORDER of 99.
    // "NoSuchElement" names a known model but no slot, and must not make the read fail. LeftUpLeg
    // has the opposite problem: a good slot and a model that isn't in the file.
    ZozCharacter* character = ReadOnly("\tBASE: {\n"
                                       "\t\tLINK: \"Hips\" {\n\t\t\tMODEL: \"Model::Hips\"\n\t\t\tTOFFSETX: 1\n"
                                       "\t\t\tTOFFSETX: 9\n\t\t\tSOFFSETY: 2\n"
                                       "\t\t\tROTATIONSPACE: {\n\t\t\t\tMIN: -10,-20,-30\n\t\t\t\tORDER: 99\n"
                                       "\t\t\t\tXMINENABLE: 1\n\t\t\t}\n\t\t}\n"
                                       "\t\tLINK: \"NoSuchElement\" {\n\t\t\tMODEL: \"Model::Spine\"\n\t\t}\n"
                                       "\t\tLINK: \"LeftUpLeg\" {\n\t\t\tMODEL: \"Model::Nobody\"\n"
                                       "\t\t\tNAME: \"Template\"\n\t\t}\n"
                                       "\t}\n"
                                       "\tSPINE: {\n\t\tLINK: {\n\t\t\tMODEL: \"Model::Spine\"\n\t\t}\n"
                                       "\t\tLINK: {\n\t\t\tMODEL: \"Model::Hips\"\n\t\t}\n\t}\n");
    ASSERT_NE(character, nullptr);
    ZozCharacterLink link;
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterHips, &link));
    ASSERT_NE(link.mNode, nullptr);
    EXPECT_STREQ(link.mNode->GetName(), "Hips");
    EXPECT_EQ(link.mOffsetT[0], 1.0); // the first of a name wins
    // The record has SOFFSETY alone, so X keeps the neutral scale of 1 and doesn't become 0.
    EXPECT_EQ(link.mOffsetS[0], 1.0);
    EXPECT_EQ(link.mOffsetS[1], 2.0);
    EXPECT_TRUE(link.mHasRotationSpace);
    // The ORDER of 99 isn't kept; the link reports 0, while the rest of the rotation space is
    // still taken.
    EXPECT_EQ(link.mRotationOrder, 0);
    EXPECT_EQ(link.mRotationLimits.GetMax()[1], -20.0); // the maximum defaults to the minimum
    EXPECT_EQ(link.mRotationLimits.GetMin()[2], -30.0);
    // An unknown node leaves the link without one; its template name still sets the slot.
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterLeftUpLeg, &link));
    EXPECT_EQ(link.mNode, nullptr);
    EXPECT_STREQ(link.mTemplateName.Buffer(), "Template");
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterSpine1, &link));
    EXPECT_STREQ(link.mNode->GetName(), "Spine");
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterSpine2, &link));
    // The Hips node already fills the Hips slot; the same node may stand in a second slot.
    EXPECT_STREQ(link.mNode->GetName(), "Hips");
}

// Each PARAM names a row, and the row decides where its fields go: into a property with its mode
// and limits, into a switch, or into one component of a vector. A row of an unknown name is passed
// over and the read still succeeds.
TEST_F(Zoz5CharacterTest, SolverRows)
{
    ZozCharacter* character = ReadOnly("\tFILTERSET: {\n"
                                       "\t\tPARAM: {\n\t\t\tNAME: \"ScaleCompensation\"\n\t\t\tMODE: 2\n"
                                       "\t\t\tVALUE: 5\n\t\t\tMIN: -1\n\t\t\tMAX: 7\n\t\t}\n"
                                       "\t\tPARAM: {\n\t\t\tNAME: \"ForceActorSpace\"\n\t\t\tMODE: 1\n\t\t}\n"
                                       "\t\tPARAM: {\n\t\t\tNAME: \"PullIterationCount\"\n\t\t\tVALUE0: 1e300\n"
                                       "\t\t\tVALUE: 3\n\t\t}\n"
                                       "\t\tPARAM: {\n\t\t\tNAME: \"HipsTOffsetY\"\n\t\t\tVALUE0: 4\n\t\t}\n"
                                       "\t\tPARAM: {\n\t\t\tNAME: \"NoSuchRow\"\n\t\t\tVALUE0: 4\n\t\t}\n"
                                       "\t}\n");
    ASSERT_NE(character, nullptr);
    // This row has no VALUE0, so the value comes from VALUE.
    EXPECT_EQ(character->ScaleCompensation.Get(), 5.0);
    EXPECT_EQ(int(character->ScaleCompensationMode.Get()), 2);
    EXPECT_EQ(character->ScaleCompensation.GetMinLimit(), -1.0);
    EXPECT_EQ(character->ScaleCompensation.GetMaxLimit(), 7.0);
    // The row holds a MODE and no value: for this switch it is the mode that turns it on.
    EXPECT_TRUE(character->ForceActorSpace.Get());
    // The row has both VALUE0 (1e300) and VALUE (3). The result shows that VALUE0 is the one used,
    // as VALUE would have given 3.
    EXPECT_EQ(character->PullIterationCount.Get(), INT_MAX); // a value beyond the range truncates to its end
    // The Y at the end of "HipsTOffsetY" picks component 1 of the vector; X stays 0.
    EXPECT_EQ(character->HipsTOffset.Get()[1], 4.0);
    EXPECT_EQ(character->HipsTOffset.Get()[0], 0.0);
}

// Follows a control set from its record to the plug made for it. The character has both kinds of
// control set block, with different types, and the effector block mixes a good link, an unknown
// effector name and an unknown model.
TEST_F(Zoz5CharacterTest, ControlSetAndPlug)
{
    ZozCharacter* character =
        ReadOnly("\tINPUTOUTPUTTYPE: 2\n"
                 "\tMB_CONTROLSET: {\n\t\tTYPE: 1\n\t}\n"
                 "\tCONTROLSET: {\n\t\tTYPE: 2\n\t\tLOCK_XFORM: 1\n"
                 "\t\tREFERENCE: {\n\t\t\tMODEL: \"Model::Ctrl\"\n\t\t}\n"
                 "\t\tBASE: {\n\t\t\tLINK: \"Hips\" {\n\t\t\t\tNAME: \"HipsCtrl\"\n\t\t\t}\n\t\t}\n"
                 "\t\tEFFECTOR: {\n"
                 "\t\t\tLINK: {\n\t\t\t\tNAME: \"HipsEffector\"\n\t\t\t\tMODEL: \"Model::Ctrl\"\n"
                 "\t\t\t\tTACTIVE: 1\n\t\t\t}\n"
                 "\t\t\tLINK: {\n\t\t\t\tNAME: \"Unknown\"\n\t\t\t\tMODEL: \"Model::Ctrl\"\n\t\t\t}\n"
                 "\t\t\tLINK: {\n\t\t\t\tNAME: \"HeadEffector\"\n\t\t\t\tMODEL: \"Model::Nobody\"\n\t\t\t}\n"
                 "\t\t}\n"
                 "\t\tEFFECTOR_AUX1: {\n\t\t\tLINK: {\n\t\t\t\tNAME: \"LeftAnkleEffector\"\n"
                 "\t\t\t\tMODEL: \"Model::Spine\"\n\t\t\t}\n\t\t}\n"
                 "\t}\n");
    ASSERT_NE(character, nullptr);
    ZozControlSet* set = character->GetControlSet();
    // TYPE 1 stands first in the file, in MB_CONTROLSET; the 2 of the later block is what counts.
    EXPECT_EQ(set->GetType(), ZozControlSet::eIkOnly); // "CONTROLSET" wins
    EXPECT_TRUE(set->GetLockTransform());
    ZozControlSetLink link;
    ASSERT_TRUE(set->GetControlSetLink(ZozCharacter::eCharacterReference, &link));
    EXPECT_STREQ(link.mNode->GetName(), "Ctrl");
    // This link has a name and no model, and that is enough to set the slot.
    ASSERT_TRUE(set->GetControlSetLink(ZozCharacter::eCharacterHips, &link));
    EXPECT_STREQ(link.mName.Buffer(), "HipsCtrl");
    ZozEffector effector;
    ASSERT_TRUE(set->GetEffector(ZozEffector::eHips, &effector));
    EXPECT_TRUE(effector.mShow); // a fresh effector is shown
    EXPECT_TRUE(effector.mTActive);
    // The effector name is known but its model isn't in the file, so the slot stays unset.
    EXPECT_FALSE(set->GetEffector(ZozEffector::eHead, &effector));
    ZozNode* aux = nullptr;
    // The block name EFFECTOR_AUX1 selects the auxiliary slot, and the NAME within the link
    // selects the effector it belongs to.
    ASSERT_TRUE(set->GetEffectorAux(ZozEffector::eLeftAnkle, &aux, ZozEffector::eAux1));
    EXPECT_STREQ(aux->GetName(), "Spine");
    // A control set of a type gives a plug named after the character, which becomes its input.
    ASSERT_EQ(mScene->GetControlSetPlugCount(), 1);
    // The record gives no name, so the character is "Character" and the plug's name is built from
    // that.
    EXPECT_STREQ(mScene->GetControlSetPlug(0)->GetName(), "Character_Ctrl");
    EXPECT_EQ(character->GetInputObject(), mScene->GetControlSetPlug(0));
}

// A type of 99 is treated as no type: the control set stays at eNone, and so no plug is created
// for it.
TEST_F(Zoz5CharacterTest, ControlSetTypeOutsideTheEnumeration)
{
    ZozCharacter* character = ReadOnly("\tMB_CONTROLSET: {\n\t\tTYPE: 99\n\t}\n");
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->GetControlSet()->GetType(), ZozControlSet::eNone);
    EXPECT_EQ(mScene->GetControlSetPlugCount(), 0);
}

// Uses a large number of empty links to show that the position in the block is checked against the
// size of the group. Without that check, the sixth link would already go past the last props slot.
TEST_F(Zoz5CharacterTest, HundredThousandLinksBeyondTheGroup)
{
    std::string links;
    for (int i = 0; i < 100000; ++i)
        links += "\t\tLINK: {\n\t\t}\n";
    ZozCharacter* character = ReadOnly("\tPROPS: {\n" + links + "\t}\n");
    ASSERT_NE(character, nullptr);
    // Positional links beyond the group's five elements are skipped; the five set nothing without a node.
    EXPECT_FALSE(character->GetCharacterLink(ZozCharacter::eCharacterProps0, nullptr));
}

// A Gobo record describes a projection, and a LightGobo record ties a model to one by name. The
// good pairs are mixed with an unknown gobo, a model that is no light, an unknown model and a
// record without a gobo name, none of which may make the read fail.
TEST_F(Zoz5CharacterTest, GobosSetTheirLights)
{
    const std::string light = "\tType: \"Light\"\n";
    // The gobos are listed as "gobo-1" and then "gobo-0", so matching them by position would give
    // L1 and L2 each other's image.
    const std::string file =
        Zoz5Ascii(Zoz5Model("L1", light) + Zoz5Model("L2", light) + Zoz5Model("L3", light) + Zoz5Model("Plain") +
                  "GoboManager: {\n"
                  "\tGobo: {\n\t\tVersion: 250\n\t\tGoboName: \"gobo-1\"\n"
                  "\t\tGoboPath: \"/images/b.png\"\n\t\tDrawComponent: 1,0,1\n\t}\n"
                  "\tGobo: {\n\t\tGoboName: \"gobo-0\"\n\t\tGoboPath: \"/images/a.png\"\n"
                  "\t\tDrawComponent: 1\n\t}\n"
                  "\tLightGobo: \"Model::L1\", \"gobo-0\"\n"
                  "\tLightGobo: \"Model::L2\", \"gobo-1\"\n"
                  "\tLightGobo: \"Model::L3\", \"gobo-9\"\n"
                  "\tLightGobo: \"Model::Plain\", \"gobo-0\"\n"
                  "\tLightGobo: \"Model::Nobody\", \"gobo-0\"\n"
                  "\tLightGobo: \"Model::L3\"\n"
                  "}\n");
    ASSERT_TRUE(Read(file)) << Message();
    ZozLight* l1 = Node("L1")->GetLight();
    ZozLight* l2 = Node("L2")->GetLight();
    ZozLight* l3 = Node("L3")->GetLight();
    ASSERT_TRUE(l1 && l2 && l3);
    EXPECT_STREQ(l1->FileName.Get().Buffer(), "/images/a.png");
    EXPECT_TRUE(l1->DrawGroundProjection.Get());
    EXPECT_FALSE(l1->DrawVolumetricLight.Get()); // a short record leaves the rest off
    EXPECT_STREQ(l2->FileName.Get().Buffer(), "/images/b.png");
    // DrawComponent holds three flags in the order ground projection, volumetric light, front
    // facing volumetric light. With 1,0,1 the first and third are on.
    EXPECT_TRUE(l2->DrawFrontFacingVolumetricLight.Get());
    EXPECT_FALSE(l2->DrawVolumetricLight.Get());
    EXPECT_STREQ(l3->FileName.Get().Buffer(), ""); // an unknown gobo changes nothing
}

// The six values are two triples, rotation first: 1,2,3 go to the property for "Offset R" and
// 4,5,6 to the one for "Offset T".
TEST_F(Zoz5CharacterTest, ParentOffsetsGoToTheFirstMatchingProperty)
{
    ZozConstraintParent* constraint = ZozConstraintParent::Create(mManager, "P");
    // The text after "Offset R" keeps this name from ending in it. The translation's name does end
    // in its word, and the strict search below still returns false.
    ZozProperty rotation = ZozProperty::Create(constraint, ZozDouble3DT, "Hips.Offset R (extra)");
    ZozProperty translation = ZozProperty::Create(constraint, ZozDouble3DT, "Hips.Offset T");
    const double values[6] = {1, 2, 3, 4, 5, 6};
    // Ending in the word finds nothing here; holding it finds the property.
    EXPECT_FALSE(ZozSetParentConstraintOffsets(*constraint, values, false));
    EXPECT_TRUE(ZozSetParentConstraintOffsets(*constraint, values, true));
    EXPECT_EQ(rotation.Get<ZozDouble3>()[2], 3.0);
    EXPECT_EQ(translation.Get<ZozDouble3>()[0], 4.0);
    constraint->Destroy();
}

// Calls the constraint reader directly on a block, once for each combination of version and offset
// field, and then with the import of constraints turned off.
TEST_F(Zoz5CharacterTest, ParentOffsetsOfVersion101Only)
{
    // The two numbers are the third and the fourth of the six offsets, that is, the end of the
    // rotation and the start of the translation.
    struct Case
    {
        const char* mBlock;
        double mRotationZ;
        double mTranslationX;
    };
    const Case cases[] = {
        {"\tVersion: 101\n\tOffset: 1,2,3,4,5,6\n", 3.0, 4.0},
        {"\tVersion: 101\n\tOffset: 1,2\n", 0.0, 0.0}, // short: the rest reads as 0
        {"\tVersion: 101\n", 0.0, 0.0},                // absent: zero offsets
        {"\tVersion: 100\n\tOffset: 1,2,3,4,5,6\n", 9.0, 9.0},
    };
    for (const Case& c : cases) {
        // ReadConstraint expects the stream to stand inside the constraint's block, so the steps
        // below open the main section, the field and its block in that order.
        ASSERT_TRUE(Open(Zoz5Ascii(std::string("Constraint: {\n") + c.mBlock + "}\n")));
        mReader->GetReadOptions(true);
        ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
        ZozConstraintParent* constraint = ZozConstraintParent::Create(mManager, "P");
        ZozProperty rotation = ZozProperty::Create(constraint, ZozDouble3DT, "Hips.Offset R");
        ZozProperty translation = ZozProperty::Create(constraint, ZozDouble3DT, "Hips.Offset T");
        // The 9s tell "left alone" from "set to zero": version 100 must keep them, while version
        // 101 without an offset must replace them with 0.
        rotation.Set(ZozDouble3(9.0, 9.0, 9.0));
        translation.Set(ZozDouble3(9.0, 9.0, 9.0));
        ASSERT_TRUE(mReader->mIO->FieldReadBegin("Constraint"));
        ASSERT_TRUE(mReader->mIO->FieldReadBlockBegin());
        // The call succeeds for version 100 too, although it changes neither property there.
        EXPECT_TRUE(mReader->ReadConstraint(*constraint));
        EXPECT_EQ(rotation.Get<ZozDouble3>()[2], c.mRotationZ) << c.mBlock;
        EXPECT_EQ(translation.Get<ZozDouble3>()[0], c.mTranslationX) << c.mBlock;
        constraint->Destroy();
    }
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Constraint", false);
    ZozConstraintParent* constraint = ZozConstraintParent::Create(mManager, "P");
    // The setting takes effect without reading the options again: the reader is still the one from
    // the last pass of the loop.
    EXPECT_FALSE(mReader->ReadConstraint(*constraint));
    constraint->Destroy();
}

} // namespace
} // namespace zudavi_test
