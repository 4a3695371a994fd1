// A host loading a fifth-generation file from its bytes gets the characters with their links, inputs and control
// sets, and the lights' gobo settings.
#include <gtest/gtest.h>

#include <string>

#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// The first character takes its input from CHARACTERINDEX 1, which counts from zero and so means
// the second character, defined later in the file. LightGobo joins the lamp and the gobo by their
// names. Only the second character has a control set, with one effector that points at the Hips
// model.
const char kZoz5Rig[] = "; ZOZ 5.0.0 project file\n; ----------------------------------------\n\n"
                        "Model: \"Model::Hips\" {\n\tVersion: 232\n}\n"
                        "Model: \"Model::Lamp\" {\n\tVersion: 232\n\tType: \"Light\"\n}\n"
                        "GoboManager: {\n\tGobo: {\n\t\tGoboName: \"gobo-0\"\n\t\tGoboPath: \"/images/a.png\"\n"
                        "\t\tDrawComponent: 0,1,0\n\t}\n\tLightGobo: \"Model::Lamp\", \"gobo-0\"\n}\n"
                        "CHARACTER: {\n\tINPUTOUTPUTTYPE: 1\n\tCHARACTERINDEX: 1\n"
                        "\tBASE: {\n\t\tLINK: \"Hips\" {\n\t\t\tMODEL: \"Model::Hips\"\n\t\t}\n\t}\n}\n"
                        "CHARACTER: {\n\tMB_CONTROLSET: {\n\t\tTYPE: 1\n"
                        "\t\tEFFECTOR: {\n\t\t\tLINK: {\n\t\t\t\tNAME: \"HipsEffector\"\n"
                        "\t\t\t\tMODEL: \"Model::Hips\"\n\t\t\t}\n\t\t}\n\t}\n}\n";

TEST(LoadZoz5Shading, CharactersAndGobosFromBytes)
{
    std::string bytes = kZoz5Rig;
    ExposeScene* exposed = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    ASSERT_NE(exposed, nullptr);
    zudavi::ZozScene* scene = exposed->GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetCharacterCount(), 2);
    zudavi::ZozCharacter* first = scene->GetCharacter(0);
    zudavi::ZozCharacter* second = scene->GetCharacter(1);
    zudavi::ZozCharacterLink link;
    ASSERT_TRUE(first->GetCharacterLink(zudavi::ZozCharacter::eCharacterHips, &link));
    ASSERT_NE(link.mNode, nullptr);
    EXPECT_STREQ(link.mNode->GetName(), "Hips");
    // This can only hold if inputs are resolved once both characters exist, because the first
    // refers forward to the second.
    EXPECT_EQ(first->GetInputObject(), second);
    // TYPE 1 in the control set block comes back as eFkIk.
    EXPECT_EQ(second->GetControlSet()->GetType(), zudavi::ZozControlSet::eFkIk);
    zudavi::ZozEffector effector;
    EXPECT_TRUE(second->GetControlSet()->GetEffector(zudavi::ZozEffector::eHips, &effector));
    // The one control set in the file yields one plug in the scene, even though no character uses
    // it as its input.
    ASSERT_EQ(scene->GetControlSetPlugCount(), 1);
    EXPECT_EQ(second->GetInputObject(), nullptr); // no input type asked for the plug
    zudavi::ZozNode* lamp = scene->GetRootNode()->FindChild("Lamp", true, false);
    ASSERT_TRUE(lamp && lamp->GetLight());
    // The path is written in the gobo block, not in the lamp's, so finding it here proves that the
    // pairing by name worked.
    EXPECT_STREQ(lamp->GetLight()->FileName.Get().Buffer(), "/images/a.png");
    // The single 1 in DrawComponent is what switches this on.
    EXPECT_TRUE(lamp->GetLight()->DrawVolumetricLight.Get());
    ExposeScene_Destroy(exposed);
}

} // namespace
