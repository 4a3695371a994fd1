// Stereo rigs through a ZOZ 7 file: the rig's values, its eyes and their camera records, and the precomputed
// file that the host's embed setting puts in the file and the reader's extraction setting takes out again.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::RecordOutline;

namespace {

// Builds a small scene, writes it with the ZOZ 7 writer into memory, reads the bytes back through
// an importer and compares the two. Write drives the writer directly and takes only the settings
// and the status from the exporter; Read uses a manager of its own, so the objects it returns
// cannot be the source ones. Both work on the fixture's current scene, importer and temporary
// folder. Where the values read back are not enough, an outline of the binary records is cut into
// attribute blocks and the record names in them are counted.
const char kEmbed[] = "Export|AdvOptGrp|Zoz|EMBEDDED";
const char kExtract[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";
const char kExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

class Zoz7StereoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
        mReadManager = ZozManager::Create();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string; it holds the real folder name afterwards.
        std::string pattern = "/tmp/zoz7stereoXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override
    {
        // A test that never calls Read, or fails before it, has no importer. One that exists goes
        // before the manager that it was created with.
        if (mImporter)
            mImporter->Destroy();
        mExporter->Destroy();
        mManager->Destroy();
        mReadManager->Destroy();
        std::filesystem::remove_all(mFolder);
    }

    ZozCamera* Eye(const char* name, ZozNode* parent)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        parent->AddChild(node);
        // The camera is named after its node plus "Attr": "LeftEye" gives "LeftEyeAttr", so a test
        // can tell the attribute from the node.
        ZozCamera* camera = ZozCamera::Create(mScene, (std::string(name) + "Attr").c_str());
        node->SetNodeAttribute(camera);
        return camera;
    }

    // A converged rig on a node, its two eyes on child nodes.
    ZozCameraStereo* Rig(const std::string& precomp = "", const std::string& relative = "")
    {
        // ReadRig finds the rig again by this node name.
        ZozNode* node = ZozNode::Create(mScene, "Rig");
        mScene->GetRootNode()->AddChild(node);
        ZozCameraStereo* rig = ZozCameraStereo::Create(mScene, "RigAttr");
        node->SetNodeAttribute(rig);
        rig->Stereo.Set(ZozCameraStereo::eConverged);
        rig->InteraxialSeparation.Set(6.5);
        rig->ZeroParallax.Set(100.0);
        rig->ToeInAdjust.Set(0.25);
        rig->FilmOffsetLeftCam.Set(0.01);
        rig->FilmOffsetRightCam.Set(-0.01);
        rig->PrecompFileName.Set(ZozString(precomp.c_str()));
        rig->RelativePrecompFileName.Set(ZozString(relative.c_str()));
        ZozCamera* left = Eye("LeftEye", node);
        // Minus half the separation of 6.5. The right eye keeps its default position, so the two
        // eyes differ in more than their names.
        left->Position.Set(ZozDouble3(-3.25, 0, 0));
        rig->SetLeftCamera(left);
        rig->SetRightCamera(Eye("RightEye", node));
        return rig;
    }

    std::string Write(ZozWriterZoz7::EExportMode mode, bool embed)
    {
        mExporter->GetIOSettings()->SetBoolProp(kEmbed, embed);
        // Messages of an earlier write must not show up in the failure text of this one.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        // EXPECT rather than ASSERT: gtest's fatal assertions return without a value, which a
        // function returning a string cannot do.
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(mScene)) << mExporter->GetStatus().GetErrorString();
        // The bytes are copied after the close, so whatever closing still writes is among them.
        writer.FileClose();
        return stream.mBytes;
    }

    // Returns null when the importer cannot be initialized or the import fails, so callers assert
    // on the result before using it. A second call destroys the importer of the first.
    ZozScene* Read(const std::string& bytes, bool extract = true)
    {
        if (mImporter)
            mImporter->Destroy();
        // The previous importer was given a pointer to the old stream, so it is destroyed before
        // this assignment frees that stream.
        mReadStream = std::make_unique<MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mReadManager, "");
        if (!mImporter->Initialize(mReadStream.get(), nullptr, 0))
            return nullptr;
        mImporter->GetIOSettings()->SetBoolProp(kExtract, extract);
        // Nothing in the fixture creates this "media" folder; files found in it come from
        // extraction.
        mImporter->GetIOSettings()->SetStringProp(kExtractFolder, ZozString((mFolder + "/media").c_str()));
        ZozScene* scene = ZozScene::Create(mReadManager, "Read");
        if (!mImporter->Import(scene)) {
            ADD_FAILURE() << mImporter->GetStatus().GetErrorString();
            return nullptr;
        }
        return scene;
    }

    // Takes the first node named "Rig" in the given scene. Null means that there is no such node
    // or that it gives no stereo camera.
    static ZozCameraStereo* ReadRig(ZozScene& scene)
    {
        for (int i = 0; i < scene.GetMemberCount<ZozNode>(); ++i) {
            ZozNode* node = scene.GetMember<ZozNode>(i);
            if (std::string(node->GetName()) == "Rig")
                return node->GetCameraStereo();
        }
        return nullptr;
    }

    std::string File(const char* name, const std::string& content)
    {
        const std::string path = mFolder + "/" + name;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The record names in each "NodeAttribute" block of the main section, one string per block.
    static std::vector<std::string> AttributeBlocks(const std::string& bytes, ZozIO::BinaryType type)
    {
        std::istringstream lines(RecordOutline(bytes, type));
        std::vector<std::string> blocks;
        bool inside = false;
        for (std::string line; std::getline(lines, line);) {
            // Indentation tells the depth: two spaces for a block's own line, four for its direct
            // records, five or more for anything deeper.
            if (line.rfind("  NodeAttribute", 0) == 0) {
                blocks.emplace_back();
                inside = true;
            } else if (line.rfind("    ", 0) != 0 || line.rfind("     ", 0) == 0) {
                // Deeper lines leave the state as it is; any shallower line ends the block, so
                // later four-space lines are not added to it.
                inside = inside && line.rfind("     ", 0) == 0;
            } else if (inside) {
                // Takes the text from column 4 up to the next space and adds a comma, so a
                // TypeFlags record appends "TypeFlags,". Without a space the rest of the line is
                // taken.
                blocks.back() += line.substr(4, line.find(' ', 4) - 4) + ",";
            }
        }
        return blocks;
    }
    static int Count(const std::string& block, const std::string& record)
    {
        int count = 0;
        // The search also hits the tail of longer names, so a match counts only at the start or
        // after a comma. In "Version,GeometryVersion,GeometryVersion," the count of "Version" is
        // 1, not 3.
        for (size_t at = block.find(record + ","); at != std::string::npos; at = block.find(record + ",", at + 1))
            if (at == 0 || block[at - 1] == ',')
                ++count;
        return count;
    }
    // The block of the rig: the one that carries three type flags, its own and its eyes'.
    static std::string RigBlock(const std::string& bytes, ZozIO::BinaryType type = ZozIO::eBinary64)
    {
        // The first block with three flags wins; without one the result is empty, and every count
        // in it is 0.
        for (const std::string& block : AttributeBlocks(bytes, type))
            if (Count(block, "TypeFlags") == 3)
                return block;
        return std::string();
    }
    static std::string Content(const std::string& path)
    {
        // Reads raw bytes, whitespace included. A file that cannot be opened gives an empty
        // string, which then fails the comparison with the expected content.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Serves only to initialize the exporter; each Write has a stream of its own.
    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    ZozManager* mReadManager = nullptr;
    ZozImporter* mImporter = nullptr;
    // Kept as a member because the importer works on it after Read has returned.
    std::unique_ptr<MemoryStream> mReadStream;
    std::string mFolder;
};

} // namespace

TEST_F(Zoz7StereoTest, RigAndEyesComeBackInBothForms)
{
    Rig();
    ZozCameraStereo::Create(mScene, "Loose"); // no node: no records of its own
    for (ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII}) {
        SCOPED_TRACE(int(mode));
        const std::string bytes = Write(mode, false);
        if (mode == ZozWriterZoz7::eBINARY) {
            const std::string block = RigBlock(bytes);
            EXPECT_EQ(Count(block, "Version"), 1) << block;
            EXPECT_EQ(Count(block, "GeometryVersion"), 2) << block; // the eyes' camera records
            EXPECT_EQ(Count(block, "PrecompFileContent"), 0) << block;
            // Counts the attribute blocks without type flags. Exactly one is expected, the loose
            // rig's; the attached rig and both eyes have theirs.
            int bare = 0;
            for (const std::string& other : AttributeBlocks(bytes, ZozIO::eBinary64))
                bare += Count(other, "TypeFlags") == 0;
            EXPECT_EQ(bare, 1);
        }
        ZozScene* read = Read(bytes);
        ASSERT_NE(read, nullptr);
        ZozCameraStereo* rig = ReadRig(*read);
        ASSERT_NE(rig, nullptr);
        EXPECT_EQ(rig->Stereo.Get(), ZozCameraStereo::eConverged);
        EXPECT_EQ(rig->InteraxialSeparation.Get(), 6.5);
        EXPECT_EQ(rig->ZeroParallax.Get(), 100.0);
        EXPECT_EQ(rig->ToeInAdjust.Get(), 0.25);
        // The comparison is exact, so the text form has to print 0.01 with enough digits to give
        // the same double again.
        EXPECT_EQ(rig->FilmOffsetLeftCam.Get(), 0.01);
        EXPECT_EQ(rig->FilmOffsetRightCam.Get(), -0.01);
        ASSERT_NE(rig->GetLeftCamera(), nullptr);
        ASSERT_NE(rig->GetRightCamera(), nullptr);
        EXPECT_STREQ(rig->GetLeftCamera()->GetName(), "LeftEyeAttr");
        EXPECT_STREQ(rig->GetRightCamera()->GetName(), "RightEyeAttr");
        EXPECT_EQ(rig->GetLeftCamera()->Position.Get()[0], -3.25);
    }
}

TEST_F(Zoz7StereoTest, PrecomputedFileFollowsTheSettings)
{
    // Needed twice: as the folder row's target, and because "sub/../x.bin" resolves only while
    // "sub" exists.
    std::filesystem::create_directory(mFolder + "/sub");
    const std::string original = File("x.bin", "stereo-bytes");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo((mFolder + "/pipe").c_str(), 0600), 0);
    struct Row
    {
        const char* what;
        std::string name;
        bool embed;
        bool extract;
        // Whether the written file is expected to hold the content. With embedding on it is still
        // false for a missing file, a FIFO and a folder.
        bool content;
    };
    const Row rows[] = {
        {"embedded and extracted", mFolder + "/sub/../x.bin", true, true, true},
        {"embed off", original, false, true, false},
        {"extraction off", original, true, false, true},
        {"missing file", mFolder + "/missing.bin", true, true, false},
        {"a FIFO does not block the export", mFolder + "/pipe", true, true, false},
        {"a folder has no content", mFolder + "/sub", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new scene for each row, so that the rig of the row before is not written along and
        // found first.
        mScene = ZozScene::Create(mManager, row.what);
        Rig(row.name, "../x.bin");
        // The text form carries the content too; a binary outline is enough for the other rows.
        const bool text = row.content && row.extract;
        const std::string bytes = Write(text ? ZozWriterZoz7::eASCII : ZozWriterZoz7::eBINARY, row.embed);
        EXPECT_EQ(Count(RigBlock(bytes), "PrecompFileContent"), row.content ? 1 : 0);
        ZozScene* read = Read(bytes, row.extract);
        ASSERT_NE(read, nullptr);
        ZozCameraStereo* rig = ReadRig(*read);
        ASSERT_NE(rig, nullptr);
        const std::string name = rig->PrecompFileName.Get().Buffer();
        if (row.content && row.extract) {
            // One name component inside the media folder, whatever the stored name climbed through.
            EXPECT_EQ(name.rfind(mFolder + "/media/", 0), 0u) << name;
            EXPECT_EQ(std::filesystem::path(name).filename(), "x.bin");
            EXPECT_EQ(Content(name), "stereo-bytes");
        } else {
            // Without extraction both stored names come back unchanged, even when the path leads
            // to no file.
            EXPECT_EQ(name, row.name);
            EXPECT_EQ(std::string(rig->RelativePrecompFileName.Get().Buffer()), "../x.bin");
        }
        // Embedding and extraction must leave the source file intact; later rows use it again.
        EXPECT_EQ(Content(original), "stereo-bytes");
        // Extracted files must not carry over into the next row. remove_all accepts a folder that
        // was never made.
        std::filesystem::remove_all(mFolder + "/media");
    }
}

// A group read from a file counts the levels the file holds on first use.
TEST_F(Zoz7StereoTest, LodLevelsOfAFile)
{
    ZozNode* node = ZozNode::Create(mScene, "Lod");
    mScene->GetRootNode()->AddChild(node);
    ZozLODGroup* group = ZozLODGroup::Create(mScene, "LodAttr");
    node->SetNodeAttribute(group);
    // Three different distances, so that a lost or reordered level shows.
    for (float d : {10.0f, 20.0f, 30.0f})
        group->AddThreshold(ZozDistance(d, ZozSystemUnit::cm));
    ZozScene* read = Read(Write(ZozWriterZoz7::eBINARY, false));
    ASSERT_NE(read, nullptr);
    ZozLODGroup* back = nullptr;
    for (int i = 0; i < read->GetMemberCount<ZozNode>(); ++i)
        if (std::string(read->GetMember<ZozNode>(i)->GetName()) == "Lod")
            back = read->GetMember<ZozNode>(i)->GetLodGroup();
    ASSERT_NE(back, nullptr);
    // Asked before any threshold is fetched, so this call is the group's first use after the
    // import.
    EXPECT_EQ(back->GetNumThresholds(), 3);
    ZozDistance third;
    // Indices start at 0, so 2 is the last of the three levels, 30 cm.
    EXPECT_TRUE(back->GetThreshold(2, third));
    EXPECT_EQ(third, ZozDistance(30.0f, ZozSystemUnit::cm));
}
