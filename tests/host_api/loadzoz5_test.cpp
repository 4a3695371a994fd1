// A host loads a fifth-generation file through the C interface, by path and from its bytes, and gets the node
// tree below the root with names and local translations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"

namespace {

// Hip names Knee as its child before Knee is defined, so the loader has to resolve a forward
// reference. The defaults 1.5, -2 and 4 under channel T are the translation that ExpectTree looks
// for.
const char kZoz5File[] = "; ZOZ 5.0.0 project file\n; ----------------------------------------\n\n"
                         "Model: \"Model::Hip\" {\n\tVersion: 232\n\tChildren: \"Model::Knee\"\n"
                         "\tChannel: \"Transform\" {\n\t\tChannel: \"T\" {\n"
                         "\t\t\tChannel: \"X\" {\n\t\t\t\tDefault: 1.5\n\t\t\t}\n"
                         "\t\t\tChannel: \"Y\" {\n\t\t\t\tDefault: -2\n\t\t\t}\n"
                         "\t\t\tChannel: \"Z\" {\n\t\t\t\tDefault: 4\n\t\t\t}\n\t\t}\n\t}\n}\n"
                         "Model: \"Model::Knee\" {\n\tVersion: 232\n}\n";

// The reported length leaves out the terminator, hence the extra byte. Even an empty name
// therefore gets a buffer of one byte.
std::string NameOf(ExposeNode* node)
{
    std::vector<char> buffer(size_t(ExposeNode_GetLengthOfName(node)) + 1);
    ExposeNode_CopyNameToBuffer(node, buffer.data(), int(buffer.size()));
    return buffer.data();
}

// Takes over the scene and destroys it at the end, so the caller must not use it afterwards.
void ExpectTree(ExposeScene* scene)
{
    ASSERT_NE(scene, nullptr);
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    ASSERT_EQ(ExposeNode_GetChildCount(root), 1);
    ExposeNode* hip = ExposeNode_GetChildAtIndex(root, 0);
    EXPECT_EQ(NameOf(hip), "Hip");
    // The buffer has four elements although only x, y and z are checked.
    double t[4] = {0, 0, 0, 0};
    ExposeNode_GetLocalTranslation(hip, t);
    EXPECT_DOUBLE_EQ(t[0], 1.5);
    EXPECT_DOUBLE_EQ(t[1], -2.0);
    EXPECT_DOUBLE_EQ(t[2], 4.0);
    ASSERT_EQ(ExposeNode_GetChildCount(hip), 1);
    EXPECT_EQ(NameOf(ExposeNode_GetChildAtIndex(hip, 0)), "Knee");
    ExposeScene_Destroy(scene);
}

class LoadZoz5 : public zudavi_test::TempFolderTest
{
};

TEST_F(LoadZoz5, ByPathAndFromBytes)
{
    std::string bytes = kZoz5File;
    // The size of the string does not count its closing zero, so the loader sees exactly the bytes
    // that the file below will hold.
    ExpectTree(ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false));
    const std::string path = At("legs.zoz");
    WriteFile(path, kZoz5File);
    ExpectTree(ExposeScene_LoadZozFromFile(path.c_str(), false));
}

} // namespace
