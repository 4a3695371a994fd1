// A host loads a sixth-generation file through the C interface, by path and from its bytes, and gets the node
// tree below the root with names and local translations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"

namespace {

// Takes one hand-written text document through both load functions and checks the result of each
// with the same helper, so the byte route and the path route must give the same tree. Hip hangs
// below the root because its connection names Model::Scene as the parent, and Knee hangs below Hip
// in the same way. The helper destroys the scene it is given, so each load has to make one of its
// own.
const char kZoz6File[] = "; ZOZ 6.1.0 project file\n; ----------------------------------------\n\n"
                         "Definitions:  {\n\tVersion: 100\n\tObjectType: \"Model\" {\n\t\tCount: 2\n\t}\n}\n"
                         "Objects:  {\n"
                         "\tModel: \"Model::Hip\", \"Null\" {\n\t\tVersion: 232\n\t\tProperties60:  {\n"
                         "\t\t\tProperty: \"Lcl Translation\", \"Lcl Translation\", \"A\",1.5,-2,4\n\t\t}\n\t}\n"
                         "\tModel: \"Model::Knee\", \"Null\" {\n\t\tVersion: 232\n\t}\n}\n"
                         "Connections:  {\n\tConnect: \"OO\", \"Model::Hip\", \"Model::Scene\"\n"
                         "\tConnect: \"OO\", \"Model::Knee\", \"Model::Hip\"\n}\n";

std::string NameOf(ExposeNode* node)
{
    // One element more than the length leaves room for the terminator: Hip has length 3 and gets 4
    // bytes, which the vector zero-fills.
    std::vector<char> buffer(size_t(ExposeNode_GetLengthOfName(node)) + 1);
    ExposeNode_CopyNameToBuffer(node, buffer.data(), int(buffer.size()));
    return buffer.data();
}

void ExpectTree(ExposeScene* scene)
{
    ASSERT_NE(scene, nullptr);
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    ASSERT_EQ(ExposeNode_GetChildCount(root), 1);
    ExposeNode* hip = ExposeNode_GetChildAtIndex(root, 0);
    EXPECT_EQ(NameOf(hip), "Hip");
    // Zeros differ from the three expected values, so a buffer left unwritten fails the checks
    // below.
    double t[4] = {0, 0, 0, 0};
    ExposeNode_GetLocalTranslation(hip, t);
    EXPECT_DOUBLE_EQ(t[0], 1.5);
    EXPECT_DOUBLE_EQ(t[1], -2.0);
    EXPECT_DOUBLE_EQ(t[2], 4.0);
    ASSERT_EQ(ExposeNode_GetChildCount(hip), 1);
    EXPECT_EQ(NameOf(ExposeNode_GetChildAtIndex(hip, 0)), "Knee");
    ExposeScene_Destroy(scene);
}

class LoadZoz6 : public zudavi_test::TempFolderTest
{
};

TEST_F(LoadZoz6, ByPathAndFromBytes)
{
    std::string bytes = kZoz6File;
    ExpectTree(ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false));
    const std::string path = At("legs.zoz");
    WriteFile(path, kZoz6File);
    ExpectTree(ExposeScene_LoadZozFromFile(path.c_str(), false));
}

} // namespace
