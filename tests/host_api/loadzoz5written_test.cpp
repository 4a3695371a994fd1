// A host loads, through the C interface, a fifth-generation file that this library's writer wrote, by path and
// from its bytes, binary and text, and gets its node tree with names and local translations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/tolvane.h"
#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// Builds a small scene, writes it in the given mode and returns the bytes. Its manager is
// destroyed before the return, so the later load can rely on nothing but those bytes.
std::string WrittenFile(ZozWriterZoz5::EExportMode mode)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "My Scene");
    ZozNode* hip = ZozNode::Create(scene, "Hip");
    scene->GetRootNode()->AddChild(hip);
    // ExpectTree looks for exactly these three values and for the names Hip and Knee, so both
    // places must change together.
    hip->LclTranslation.Set(ZozDouble3(1.5, -2.0, 4.0));
    hip->AddChild(ZozNode::Create(scene, "Knee"));
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    exporter->SetOrCreateIOSettings(nullptr, false);
    // Declared outside the inner block so that the written bytes outlive the writer.
    zudavi_test::MemoryStream stream;
    {
        // The writer is built from the manager, the exporter and its status, so the block ends its
        // life before those are destroyed.
        ZozWriterZoz5 writer(*manager, *exporter, 0, exporter->GetStatus());
        writer.SetExportMode(mode);
        // The order is fixed: open the stream, write the scene, then close. The bytes are taken
        // only after the close has succeeded.
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(scene));
        EXPECT_TRUE(writer.FileClose());
    }
    exporter->Destroy();
    manager->Destroy();
    return stream.mBytes;
}

// The buffer is one byte longer than the reported length, to hold the terminator.
std::string NameOf(ExposeNode* node)
{
    std::vector<char> buffer(size_t(ExposeNode_GetLengthOfName(node)) + 1);
    ExposeNode_CopyNameToBuffer(node, buffer.data(), int(buffer.size()));
    return buffer.data();
}

// Destroys the scene it is given, so each load is passed straight in and not kept.
void ExpectTree(ExposeScene* scene)
{
    ASSERT_NE(scene, nullptr);
    ExposeNode* root = ExposeScene_GetRootNode(scene);
    ASSERT_EQ(ExposeNode_GetChildCount(root), 1);
    ExposeNode* hip = ExposeNode_GetChildAtIndex(root, 0);
    EXPECT_EQ(NameOf(hip), "Hip");
    double t[4] = {0, 0, 0, 0};
    ExposeNode_GetLocalTranslation(hip, t);
    EXPECT_DOUBLE_EQ(t[0], 1.5);
    EXPECT_DOUBLE_EQ(t[1], -2.0);
    EXPECT_DOUBLE_EQ(t[2], 4.0);
    ASSERT_EQ(ExposeNode_GetChildCount(hip), 1);
    EXPECT_EQ(NameOf(ExposeNode_GetChildAtIndex(hip, 0)), "Knee");
    ExposeScene_Destroy(scene);
}

class LoadZoz5Written : public zudavi_test::TempFolderTest
{
};

TEST_F(LoadZoz5Written, ByPathAndFromBytes)
{
    for (ZozWriterZoz5::EExportMode mode : {ZozWriterZoz5::eBINARY, ZozWriterZoz5::eASCII}) {
        // Both modes run through the same checks, so the trace adds the mode's number to a failure
        // message to tell them apart.
        SCOPED_TRACE(int(mode));
        std::string bytes = WrittenFile(mode);
        // The size is passed along because the binary form can contain zero bytes, where a length
        // taken from the text would stop short.
        ExpectTree(ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false));
        const std::string path = At("written.zoz");
        WriteFile(path, bytes);
        ExpectTree(ExposeScene_LoadZozFromFile(path.c_str(), false));
    }
}

} // namespace
