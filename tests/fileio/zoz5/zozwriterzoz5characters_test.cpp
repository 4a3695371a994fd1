// The writer's characters with their links, solver rows and control sets, the "Constraints" record and the gobo
// section, each written and read back through the reader of this generation.
#include "tests/fileio/zoz5/zoz5_write_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozlight.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// Tests that loop over this array repeat the whole write and read for each mode, so a difference
// between the two encodings fails under its own mode value.
const ZozWriterZoz5::EExportMode kModes[] = {ZozWriterZoz5::eBINARY, ZozWriterZoz5::eASCII};

// Resumes the search one character after the last match, not after its end, so overlapping matches
// count: "aa" is found twice in "aaa". A part that starts with two spaces also matches rows
// indented more deeply.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The first solver row whose value property is a plain double of the character.
const char* DoubleSolverProperty(ZozCharacter& character)
{
    // The row table is static, but whether a row's value property exists and is a double can be
    // judged only on a character, so each row name is looked up under this one's root property.
    for (int row = 0; row < ZozCharacter::GetPropertyInfoCount(); ++row) {
        const char *value = nullptr, *mode = nullptr, *solver = nullptr, *second = nullptr;
        ZozCharacter::EPropertyUnit unit = ZozCharacter::ePropertyUnit0;
        int component = 0;
        ZozCharacter::GetPropertyInfo(value, mode, unit, component, solver, second, row);
        // A row without a value name yields an empty handle; the property built from it is then
        // invalid and the row is passed over instead of looking up a null name.
        ZozProperty property(value ? character.mRootProperty.GetPropertyHandle().Find(value, true)
                                   : ZozPropertyHandle());
        if (property.IsValid() && property.GetPropertyDataType().GetType() == eZozDouble)
            return value;
    }
    // Callers must allow for null: building then leaves out the solver value, and the first test
    // leaves out its check.
    return nullptr;
}

// Builds in mSource and checks in mScene, the scene that was read. The extra scene in mOther
// exists so that links can point at a node which does not belong to the scene being written.
class Zoz5WriteCharacterTest : public Zoz5WriteFixture
{
protected:
    // Two characters: "Hero" takes "Villain", written after it, as input; "Villain" runs from a control set.
    void BuildCharacters()
    {
        ZozNode* hips = Add("Hips");
        Add("Ref");
        ZozNode* ctrl = Add("Ctrl");
        ZozNode* wrist = Add("Wrist");
        ZozScene* other = ZozScene::Create(mManager, "Other");
        // This node is used twice below, once as a character link and once as an effector, to
        // cover both places where a foreign node can turn up.
        ZozNode* stranger = ZozNode::Create(other, "Stranger");
        other->GetRootNode()->AddChild(stranger);

        // CreateCharacter gives an index, which GetCharacter turns into the object. Hero is
        // created first, and the tests rely on that when they take character 0 of the source.
        ZozCharacter* hero = mSource->GetCharacter(mSource->CreateCharacter("Hero"));
        ZozCharacter* villain = mSource->GetCharacter(mSource->CreateCharacter("Villain"));
        ZozCharacterLink link;
        link.mNode = hips;
        // The components differ within the translation, rotation and parent rotation, so a swapped
        // axis shows up: the first test expects 3 at index 2 of the translation and 20 at index 1
        // of the rotation.
        link.mOffsetT = ZozVector4(1.0, 2.0, 3.0, 1.0);
        link.mOffsetR = ZozVector4(10.0, 20.0, 30.0, 1.0);
        link.mOffsetS = ZozVector4(2.0, 2.0, 2.0, 1.0);
        link.mParentROffset = ZozVector4(4.0, 5.0, 6.0, 1.0);
        link.mHasRotationSpace = true;
        link.mPreRotation = ZozVector4(1.0, 0.0, 0.0, 1.0);
        link.mRotationOrder = 2;
        // Just the X minimum is active, yet limits are set on three axes. The test later expects
        // -20 for the inactive Y minimum, so the values must be kept apart from their active
        // flags.
        link.mRotationLimits.SetMinActive(true, false, false);
        link.mRotationLimits.SetMin(ZozDouble3(-10.0, -20.0, -30.0));
        link.mRotationLimits.SetMax(ZozDouble3(10.0, 20.0, 30.0));
        ASSERT_TRUE(hero->SetCharacterLink(ZozCharacter::eCharacterHips, link, true));
        ZozCharacterLink reference;
        reference.mNode = mSource->GetRootNode()->FindChild("Ref", true, false);
        hero->SetCharacterLink(ZozCharacter::eCharacterReference, reference, true);
        ZozCharacterLink named;
        // This link has a template name and no node, so the slot has to survive on the name alone.
        named.mTemplateName = "HandTemplate";
        hero->SetCharacterLink(ZozCharacter::eCharacterLeftHand, named, true);
        ZozCharacterLink foreign;
        foreign.mNode = stranger;
        hero->SetCharacterLink(ZozCharacter::eCharacterNeck, foreign, true);
        hero->SetInput(ZozCharacter::eInputCharacter, villain);
        // 0.375 is 3/8, which a double holds exactly, so the value can come back unchanged from
        // the text form as well as from the binary one.
        if (const char* solver = DoubleSolverProperty(*hero))
            ZozProperty(hero->mRootProperty.GetPropertyHandle().Find(solver, true)).Set(0.375);

        ZozControlSet* controlSet = villain->GetControlSet();
        ASSERT_NE(controlSet, nullptr);
        controlSet->SetType(ZozControlSet::eFkIk);
        controlSet->SetLockTransform(true);
        ZozControlSetLink ctrlLink;
        ctrlLink.mNode = ctrl;
        controlSet->SetControlSetLink(ZozCharacter::eCharacterHips, ctrlLink);
        ZozEffector effector;
        effector.mNode = wrist;
        // Show is turned off and translation turned on so that the two flags have opposite values;
        // reading one into the other's place would fail.
        effector.mShow = false;
        effector.mTActive = true;
        controlSet->SetEffector(ZozEffector::eLeftWrist, effector);
        ZozEffector strangerEffector;
        strangerEffector.mNode = stranger;
        controlSet->SetEffector(ZozEffector::eRightWrist, strangerEffector);
        // The same node already serves as the control set's hips link. The auxiliary slot must
        // bring back its own reference to it.
        controlSet->SetEffectorAux(ZozEffector::eHips, ctrl, ZozEffector::eAux1);
        // The plug is called "Rig" in the source, while the tests expect "Villain_Ctrl" after
        // reading: the name that comes back is formed from the character's name, not taken from
        // this plug.
        const int plug = mSource->CreateControlSetPlug("Rig");
        villain->SetInput(ZozCharacter::eInputControlSetPlug, mSource->GetControlSetPlug(plug));
        mOther = other;
    }
    void TearDown() override
    {
        // Stays null in tests that do not call BuildCharacters. The extra scene is destroyed here,
        // ahead of the base class's own teardown.
        if (mOther)
            mOther->Destroy();
        Zoz5WriteFixture::TearDown();
    }
    ZozCharacter* Character(const char* name)
    {
        // Searches the scene that was read, not the source, and returns the first character of
        // that name or null.
        for (int i = 0; i < mScene->GetCharacterCount(); ++i)
            if (std::string(mScene->GetCharacter(i)->GetName()) == name)
                return mScene->GetCharacter(i);
        return nullptr;
    }
    // The next read goes into an empty scene.
    void FreshScene()
    {
        // Pointers taken from the old scene, such as characters and link nodes, must not be used
        // after this. The tests call it as the last step of a loop pass for that reason.
        mScene->Destroy();
        mScene = ZozScene::Create(mManager, "My Scene");
    }
    ZozScene* mOther = nullptr;
};

// The source is built once and written in both modes; each pass then checks Hero's links, its
// input and solver value, and after that Villain's control set.
TEST_F(Zoz5WriteCharacterTest, TwoCharactersWithLinksInputControlSetAndEffectors)
{
    BuildCharacters();
    // Repeats the search made while building, on the same character, so it names the property that
    // received 0.375.
    const char* solver = DoubleSolverProperty(*mSource->GetCharacter(0));
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = Write(mode);
        ASSERT_TRUE(Read(bytes)) << Message();
        ASSERT_EQ(mScene->GetCharacterCount(), 2);
        ZozCharacter* hero = Character("Hero");
        ZozCharacter* villain = Character("Villain");
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(villain, nullptr);

        ZozCharacterLink link;
        ASSERT_TRUE(hero->GetCharacterLink(ZozCharacter::eCharacterHips, &link));
        // Expected nodes are looked up by name, because the pointers held while building belong to
        // the source scene.
        EXPECT_EQ(link.mNode, Node("Hips"));
        EXPECT_DOUBLE_EQ(link.mOffsetT.mData[2], 3.0);
        EXPECT_DOUBLE_EQ(link.mOffsetR.mData[1], 20.0);
        EXPECT_DOUBLE_EQ(link.mOffsetS.mData[0], 2.0);
        EXPECT_DOUBLE_EQ(link.mParentROffset.mData[2], 6.0);
        EXPECT_TRUE(link.mHasRotationSpace);
        EXPECT_EQ(link.mRotationOrder, 2);
        EXPECT_DOUBLE_EQ(link.mPreRotation.mData[0], 1.0);
        EXPECT_TRUE(link.mRotationLimits.GetMinXActive());
        EXPECT_FALSE(link.mRotationLimits.GetMinYActive());
        EXPECT_DOUBLE_EQ(link.mRotationLimits.GetMin()[1], -20.0);
        EXPECT_DOUBLE_EQ(link.mRotationLimits.GetMax()[2], 30.0);
        ASSERT_TRUE(hero->GetCharacterLink(ZozCharacter::eCharacterReference, &link));
        EXPECT_EQ(link.mNode, Node("Ref"));
        ASSERT_TRUE(hero->GetCharacterLink(ZozCharacter::eCharacterLeftHand, &link));
        EXPECT_EQ(link.mTemplateName, ZozString("HandTemplate"));
        // A node of another scene is not named: the slot comes back empty.
        EXPECT_FALSE(hero->GetCharacterLink(ZozCharacter::eCharacterNeck, &link) && link.mNode);
        // The input further down the file.
        EXPECT_EQ(hero->GetInputType(), ZozCharacter::eInputCharacter);
        // Compares the pointer with the character found by name, so the input must be the Villain
        // of the read scene and not merely one with an equal name.
        EXPECT_EQ(hero->GetInputObject(), villain);
        if (solver)
            EXPECT_DOUBLE_EQ(ZozProperty(hero->mRootProperty.GetPropertyHandle().Find(solver, true)).Get<double>(),
                             0.375)
                << solver;

        ZozControlSet* controlSet = villain->GetControlSet();
        EXPECT_EQ(controlSet->GetType(), ZozControlSet::eFkIk);
        EXPECT_TRUE(controlSet->GetLockTransform());
        // Never set in the source. Expecting false here, next to a transform lock that is true,
        // shows that the two locks are not mixed up.
        EXPECT_FALSE(controlSet->GetLock3DPick());
        ZozControlSetLink ctrlLink;
        ASSERT_TRUE(controlSet->GetControlSetLink(ZozCharacter::eCharacterHips, &ctrlLink));
        EXPECT_EQ(ctrlLink.mNode, Node("Ctrl"));
        ZozEffector effector;
        ASSERT_TRUE(controlSet->GetEffector(ZozEffector::eLeftWrist, &effector));
        EXPECT_EQ(effector.mNode, Node("Wrist"));
        EXPECT_FALSE(effector.mShow);
        EXPECT_TRUE(effector.mTActive);
        // Passes whether the reader reports no effector or reports one without a node; what
        // matters is that the foreign node leaves no reference.
        EXPECT_FALSE(controlSet->GetEffector(ZozEffector::eRightWrist, &effector) && effector.mNode);
        ZozNode* aux = nullptr;
        EXPECT_TRUE(controlSet->GetEffectorAux(ZozEffector::eHips, &aux, ZozEffector::eAux1));
        EXPECT_EQ(aux, Node("Ctrl"));
        // A control set of a type other than none gives the character a plug of its own as input.
        EXPECT_EQ(villain->GetInputType(), ZozCharacter::eInputControlSetPlug);
        ASSERT_NE(villain->GetInputObject(), nullptr);
        EXPECT_STREQ(villain->GetInputObject()->GetName(), "Villain_Ctrl");
        FreshScene();
    }
}

// A character driven by another one keeps that input when it also has a control set: the plug made from the
// control set is the input only of a character whose input is a plug.
TEST_F(Zoz5WriteCharacterTest, InputCharacterStaysBesideAControlSet)
{
    BuildCharacters();
    ZozCharacter* source = mSource->GetCharacter(0);
    ASSERT_STREQ(source->GetName(), "Hero");
    // Hero now has both an input character and an active control set, the combination in which the
    // control set's plug could displace Villain as input.
    source->GetControlSet()->SetType(ZozControlSet::eFkIk);
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Read(Write(mode))) << Message();
        ZozCharacter* hero = Character("Hero");
        ZozCharacter* villain = Character("Villain");
        ASSERT_TRUE(hero && villain);
        EXPECT_EQ(hero->GetControlSet()->GetType(), ZozControlSet::eFkIk);
        EXPECT_EQ(hero->GetInputType(), ZozCharacter::eInputCharacter);
        EXPECT_EQ(hero->GetInputObject(), villain);
        // The counterpart in the same file: Villain's input was a plug, so it does receive the one
        // made from its control set.
        EXPECT_EQ(villain->GetInputType(), ZozCharacter::eInputControlSetPlug);
        ASSERT_NE(villain->GetInputObject(), nullptr);
        EXPECT_STREQ(villain->GetInputObject()->GetName(), "Villain_Ctrl");
        FreshScene();
    }
}

// Checks the written structure without reading it back. In the outline, indentation shows the
// nesting and a block's children follow directly below its name, which is what the multi-line
// matches depend on.
TEST_F(Zoz5WriteCharacterTest, OldElementsAlwaysWrittenNewerOnlyWhenSet)
{
    mSource->CreateCharacter("Empty");
    const std::string outline = Outline(Write(ZozWriterZoz5::eBINARY));
    // The match stops after the opening quote, so the test does not depend on the name written
    // there.
    EXPECT_TRUE(Zoz5Has(outline, "  CONSTRAINT \"")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "  ACTORINDEX -1\n")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "  CHARACTERINDEX -1\n")) << outline;
    // "LeftToeBase" is of the oldest version, "LeftFingerBase" newer: only the first is written while empty.
    EXPECT_TRUE(Zoz5Has(outline, "    LINK \"LeftToeBase\"\n      ROFFSETX 0\n")) << outline;
    // Searched without leading spaces, so the element is ruled out at every depth.
    EXPECT_FALSE(Zoz5Has(outline, "LINK \"LeftFingerBase\"")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "    LINK \"GameModeParentLeftHipRoll\"\n")) << outline;
    // The empty control set still lists its oldest elements, with empty blocks.
    EXPECT_TRUE(Zoz5Has(outline, "  MB_CONTROLSET\n")) << outline;
    // The second name follows directly on the first, which proves that the first block is empty: a
    // child would stand between them.
    EXPECT_TRUE(Zoz5Has(outline, "    EFFECTOR\n    EFFECTOR_AUX1\n")) << outline;
    EXPECT_EQ(Count(outline, "  FILTERSET\n"), 1u);
    // Expects one entry for each solver row, set or not. Taking the number from the table keeps
    // the test valid when rows are added.
    EXPECT_EQ(Count(outline, "    PARAM\n"), size_t(ZozCharacter::GetPropertyInfoCount())) << outline;
}

TEST_F(Zoz5WriteCharacterTest, CharacterPoseScenesCarryTheirCharacter)
{
    Add("Outer"); // a file without nodes reads as malformed
    ZozCharacterPose* pose = mSource->GetCharacterPose(mSource->CreateCharacterPose("Stance"));
    // The node is created in the pose's own nested scene, so the link stays within that scene and
    // is not a foreign one.
    ZozNode* hip = ZozNode::Create(pose->GetPoseScene(), "Hip");
    pose->GetPoseScene()->GetRootNode()->AddChild(hip);
    ZozCharacterLink link;
    link.mNode = hip;
    link.mOffsetT = ZozVector4(0.0, 7.0, 0.0, 1.0);
    ASSERT_NE(pose->GetCharacter(), nullptr);
    pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
    ASSERT_TRUE(Read(Write(ZozWriterZoz5::eBINARY))) << Message();
    // The pose's character must stay in the nested scene and not appear among the characters of
    // the outer one.
    EXPECT_EQ(mScene->GetCharacterCount(), 0);
    ASSERT_EQ(mScene->GetCharacterPoseCount(), 1);
    ZozCharacterPose* read = mScene->GetCharacterPose(0);
    EXPECT_EQ(read->GetPoseScene()->GetCharacterCount(), pose->GetPoseScene()->GetCharacterCount());
    ZozCharacter* character = read->GetCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_STREQ(character->GetName(), pose->GetCharacter()->GetName());
    ZozCharacterLink readLink;
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterHips, &readLink));
    EXPECT_EQ(readLink.mNode, read->GetRootNode()->FindChild("Hip", true, false));
    // Needed beside the comparison above, which would also hold if both the link's node and the
    // search result were null.
    EXPECT_NE(readLink.mNode, nullptr);
    EXPECT_DOUBLE_EQ(readLink.mOffsetT.mData[1], 7.0);
}

// A pose of a character alone: the nested scene holds no node record, and is still a scene to read.
TEST_F(Zoz5WriteCharacterTest, CharacterPoseWithoutNodesKeepsItsCharacter)
{
    Add("Outer");
    ZozCharacterPose* pose = mSource->GetCharacterPose(mSource->CreateCharacterPose("Blank"));
    ZozCharacterLink named;
    // With a template name the link carries something to check even though the pose has no node to
    // point at.
    named.mTemplateName = "LeftHandTemplate";
    ASSERT_TRUE(pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterLeftHand, named, true));
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        ASSERT_TRUE(Read(Write(mode))) << Message();
        // The scene is not renewed between the modes here, so the count of one has to hold again
        // after the second read.
        ASSERT_EQ(mScene->GetCharacterPoseCount(), 1) << mode;
        ZozCharacterPose* read = mScene->GetCharacterPose(0);
        EXPECT_EQ(read->GetRootNode()->GetChildCount(), 0) << mode;
        ZozCharacterLink link;
        ASSERT_TRUE(read->GetCharacter() &&
                    read->GetCharacter()->GetCharacterLink(ZozCharacter::eCharacterLeftHand, &link))
            << mode;
        EXPECT_STREQ(link.mTemplateName.Buffer(), "LeftHandTemplate") << mode;
    }
}

TEST_F(Zoz5WriteCharacterTest, ConstraintsListTheCharacters)
{
    // Written before a character exists; the same source gains two characters afterwards, so the
    // record's appearance is due to them.
    EXPECT_FALSE(Zoz5Has(Outline(Write(ZozWriterZoz5::eBINARY)), "Constraints")) << "no character, no record";
    mSource->CreateCharacter("Hero");
    mSource->CreateCharacter("Villain");
    const std::string outline = Outline(Write(ZozWriterZoz5::eBINARY));
    // One record holds both characters: the record name occurs once, while the entries and their
    // types below occur twice.
    EXPECT_EQ(Count(outline, "Constraints\n"), 1u) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "Constraints\n  Group \"Constraint Group\"\n    Constraint \"")) << outline;
    EXPECT_EQ(Count(outline, "    Constraint \""), 2u) << outline;
    EXPECT_EQ(Count(outline, "      Type \"Character\"\n"), 2u) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "  Version 4\n")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "      Flags \"Active\"\n")) << outline;
    ExportSettings().SetBoolProp("Export|AdvOptGrp|Zoz|Character", false);
    const std::string off = Outline(Write(ZozWriterZoz5::eBINARY));
    EXPECT_FALSE(Zoz5Has(off, "Constraints")) << off;
    // The capitals matter: this matches the character records and not the "Character" type text of
    // the constraint entries. Switching the option off must remove both kinds of record.
    EXPECT_FALSE(Zoz5Has(off, "CHARACTER")) << off;
}

TEST_F(Zoz5WriteCharacterTest, LightsShareGobosOfTheSameImage)
{
    struct Light
    {
        const char* mName;
        const char* mPath;
        bool mGround;
    };
    // The second unlike the others, the third like the first, the fourth without image.
    const Light lights[] = {
        {"L0", "/img/a.png", true}, {"L1", "/img/b.png", false}, {"L2", "/img/a.png", true}, {"L3", "", false}};
    for (const Light& l : lights) {
        // The light itself has no name; the node that carries it is named, and the rows checked
        // below identify the light by that node name.
        ZozLight* light = ZozLight::Create(mManager, "");
        light->FileName.Set(ZozString(l.mPath));
        light->DrawGroundProjection.Set(l.mGround);
        light->DrawVolumetricLight.Set(true);
        Add(l.mName)->SetNodeAttribute(light);
    }
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = Write(mode);
        if (mode == ZozWriterZoz5::eBINARY) {
            const std::string outline = Outline(bytes);
            // Collected 0, 1, 3 and written the last first.
            const size_t three = outline.find("GoboName \"gobo-3\"");
            const size_t one = outline.find("GoboName \"gobo-1\"");
            const size_t zero = outline.find("GoboName \"gobo-0\"");
            // Checking this one position is enough. A failed search returns npos, the largest
            // size_t, so the two ordered comparisons below also fail if gobo-1 or gobo-3 is
            // missing.
            ASSERT_NE(zero, std::string::npos) << outline;
            EXPECT_LT(three, one) << outline;
            EXPECT_LT(one, zero) << outline;
            // The number is the position of the light that first needed the gobo, not a running
            // count, so sharing leaves a gap at 2 and L3 uses 3.
            EXPECT_FALSE(Zoz5Has(outline, "gobo-2\"\n")) << outline;
            EXPECT_EQ(Count(outline, "  Gobo\n"), 3u) << outline;
            // Fits gobo-0: ground projection and volumetric light are on for L0, and the
            // front-facing option was left off.
            EXPECT_TRUE(Zoz5Has(outline, "    DrawComponent 1 1 0\n")) << outline;
            EXPECT_TRUE(Zoz5Has(outline, "::L2\" \"gobo-0\"\n")) << outline;
            EXPECT_TRUE(Zoz5Has(outline, "::L3\" \"gobo-3\"\n")) << outline;
        }
        ASSERT_TRUE(Read(bytes)) << Message();
        for (const Light& l : lights) {
            ZozNode* node = Node(l.mName);
            ASSERT_NE(node, nullptr) << l.mName;
            ZozLight* light = node->GetLight();
            ASSERT_NE(light, nullptr) << l.mName;
            // L2 must get its path back through the gobo it shares with L0, and L3 must come back
            // with an empty path.
            EXPECT_EQ(light->FileName.Get(), ZozString(l.mPath)) << l.mName;
            EXPECT_EQ(light->DrawGroundProjection.Get(), l.mGround) << l.mName;
            EXPECT_TRUE(light->DrawVolumetricLight.Get()) << l.mName;
            EXPECT_FALSE(light->DrawFrontFacingVolumetricLight.Get()) << l.mName;
        }
        FreshScene();
    }
}

} // namespace
} // namespace zudavi_test
