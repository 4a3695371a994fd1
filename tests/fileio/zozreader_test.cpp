/*
 * Checks what the reader and writer base classes do by themselves, through subclasses that
 * implement just enough to be created. The fixture sets up a temporary folder, the reader
 * services, a manager and a scene for each test, and takes them down in the opposite order.
 * Opening a file object or opening with flags ends in the reader's open by path, where PathReader
 * notes the path and content. The duplicate name check gets its search function from the reader
 * services, so a test can run it with and without one.
 */
#include "zudavi/fileio/zozreader.h"
#include "zudavi/fileio/zozwriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_services.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozreaderservices.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Opens by path only and remembers what it was asked to open, and the bytes the file held then.
class PathReader : public ZozReader
{
public:
    using ZozReader::ZozReader;
    bool FileOpen(char* fileName) override
    {
        mOpened = fileName;
        // The content is read during the open because a copy made by the reader no longer exists
        // once the reader is destroyed.
        std::ifstream in(fileName, std::ios::binary);
        mContent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    using ZozReader::FileOpen;
    bool FileClose() override { return true; }
    // Stays true after FileClose, which does not clear the path.
    bool IsFileOpen() override { return !mOpened.empty(); }
    bool GetReadOptions(bool) override { return true; }
    bool Read(ZozDocument*) override { return true; }

    std::string mOpened;
    std::string mContent;
};

class NullWriter : public ZozWriter
{
public:
    using ZozWriter::FileCreate;
    using ZozWriter::ZozWriter;
    // Creation is refused, so tests with this writer exercise only what the base class does
    // without an output file.
    bool FileCreate(char*) override { return false; }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    void GetWriteOptions() override {}
    bool Write(ZozDocument*) override { return false; }
    bool PreprocessScene(ZozScene&) override { return true; }
    bool PostprocessScene(ZozScene&) override { return true; }
};

// The duplicate finder as the scene utilities run it: depth first, node names only.
void FindDuplicates(ZozNode* root, ZozArray<ZozNode*>& duplicates)
{
    // Holds the nodes already seen; each new node is compared with all of them, so the first
    // bearer of a name is not reported.
    std::vector<ZozNode*> visited;
    std::vector<ZozNode*> pending{root};
    while (!pending.empty()) {
        ZozNode* node = pending.back();
        pending.pop_back();
        for (ZozNode* earlier : visited)
            if (std::string(earlier->GetName()) == node->GetName()) {
                // Leaving the loop after the first match adds a node once, even when several
                // earlier nodes share its name.
                duplicates.Add(node);
                break;
            }
        visited.push_back(node);
        // Children are pushed last to first so that the first child is popped first and nodes are
        // visited in tree order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
}

class ZozReaderWriterBase : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The services are in place before the manager is created and, in TearDown, outlive it.
        mServices.emplace();
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        ASSERT_NE(mScene, nullptr);
    }
    void TearDown() override
    {
        // Tests do not destroy their scenes or nodes one by one, so the manager must go last among
        // the objects and before the services.
        mManager->Destroy();
        mServices.reset();
        TempFolderTest::TearDown();
    }

    ZozNode* Add(ZozNode* parent, const char* name)
    {
        ZozNode* node = ZozNode::Create(mManager, name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    // Optional so that the services start in SetUp and end in TearDown, rather than with the
    // fixture object itself.
    std::optional<zudavi_test::ZozScopedServices<ZozReaderServices>> mServices;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozStatus mStatus;
};

} // namespace

TEST_F(ZozReaderWriterBase, ReaderBaseAnswers)
{
    PathReader reader(*mManager, 0, mStatus);
    // Nonzero start values show that GetVersion writes all three numbers.
    int major = 9, minor = 9, revision = 9;
    reader.GetVersion(major, minor, revision);
    EXPECT_EQ(major + minor + revision, 0);
    EXPECT_FALSE(reader.FileOpen(static_cast<ZozStream*>(nullptr), nullptr));
    EXPECT_FALSE(reader.GetAxisInfo(nullptr, nullptr));
    EXPECT_FALSE(reader.GetStatistics(nullptr));
    ZozTime::EMode mode = ZozTime::eRate30;
    EXPECT_FALSE(reader.GetFrameRate(mode));
    // The call fails but still sets the mode, so a caller cannot count on its earlier value being
    // kept.
    EXPECT_EQ(mode, ZozTime::eDefaultMode);
    EXPECT_EQ(reader.GetSceneInfo(), nullptr);
    EXPECT_EQ(reader.GetTakeInfo(), nullptr);
    EXPECT_FALSE(reader.SupportsStreams());
    EXPECT_TRUE(reader.IsGenuine());
    EXPECT_EQ(&reader.GetStatus(), &mStatus);

    // The first resolution found wins.
    ZozString camera, resolution;
    double width = 0, height = 0;
    EXPECT_FALSE(reader.GetDefaultRenderResolution(camera, resolution, width, height));
    reader.SetDefaultRenderResolution("Producer Perspective", "Fixed", 640, 480);
    reader.SetDefaultRenderResolution("Other", "Custom", 1, 1);
    ASSERT_TRUE(reader.GetDefaultRenderResolution(camera, resolution, width, height));
    EXPECT_STREQ(camera.Buffer(), "Producer Perspective");
    EXPECT_STREQ(resolution.Buffer(), "Fixed");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // The flags of the special open are ignored.
    char path[] = "/some/file.zoz";
    EXPECT_TRUE(reader.FileOpen(path, ZozReader::eParseForStatistics));
    EXPECT_EQ(reader.mOpened, path);
    // The format number decides this answer: 0 is genuine above, 99 is not.
    PathReader unknown(*mManager, 99, mStatus);
    EXPECT_FALSE(unknown.IsGenuine());
}

TEST_F(ZozReaderWriterBase, FileObjectWithoutPathIsCopiedAndRemoved)
{
    // Longer than 65536 bytes, with its own first and last byte, so a copy that is cut short or
    // shifted does not compare equal.
    std::string bytes(70000, 'x');
    bytes[0] = 'A';
    bytes.back() = 'Z';
    ZozFile file;
    ASSERT_TRUE(file.OpenTemporary(mRoot.c_str(), "source"));
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
    std::string copy;
    {
        PathReader reader(*mManager, 0, mStatus);
        EXPECT_FALSE(reader.FileOpen(static_cast<ZozFile*>(nullptr)));
        // A temporary file has a path; remove it so the reader must copy.
        std::string original = file.GetFilePathName();
        // On POSIX systems the bytes stay readable through the open file object after its name is
        // removed.
        if (!original.empty())
            std::remove(original.c_str());
        // Writing left the file position at the end, yet the copy must hold the content from the
        // first byte.
        ASSERT_TRUE(reader.FileOpen(&file));
        // Kept outside the block, since the path is needed again after the reader is gone.
        copy = reader.mOpened;
        EXPECT_NE(copy, original);
        EXPECT_NE(copy.find("kzozreader"), std::string::npos);
        EXPECT_EQ(reader.mContent, bytes);
        struct stat info;
        ASSERT_EQ(stat(copy.c_str(), &info), 0);
        // The mask keeps the permission bits only: the owner may read and write the copy, and
        // nobody else has access.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The reader's destruction at the end of the block removes the copy.
    EXPECT_FALSE(ZozFileUtils::Exist(copy.c_str()));

    // A file object whose path exists is opened by that path.
    std::string named = At("named.zoz");
    WriteFile(named, "named");
    ZozFile byPath;
    ASSERT_TRUE(byPath.Open(named.c_str(), ZozFile::eReadOnly));
    PathReader reader(*mManager, 0, mStatus);
    ASSERT_TRUE(reader.FileOpen(&byPath));
    // The same path shows that no copy was made.
    EXPECT_EQ(reader.mOpened, named);
}

TEST_F(ZozReaderWriterBase, DuplicateNodeNames)
{
    ZozNode* root = mScene->GetRootNode();
    ASSERT_NE(root, nullptr);
    // The tree becomes A with a child A, then B, then another A, so the finder reports two nodes.
    ZozNode* a = Add(root, "A");
    Add(root, "B");
    Add(a, "A");
    Add(root, "A");
    PathReader reader(*mManager, 0, mStatus);
    ZozString names("start");
    // Without the finder nothing is found.
    ZozServices<ZozReaderServices>::Set(ZozReaderServices{});
    // True means that no duplicates were found, here although the tree holds some.
    EXPECT_TRUE(reader.CheckDuplicateNodeNames(root, names));

    ZozReaderServices services;
    services.mFindDuplicateNodeNames = &FindDuplicates;
    ZozServices<ZozReaderServices>::Set(services);
    EXPECT_FALSE(reader.CheckDuplicateNodeNames(root, names));
    // The text is appended to what the caller passed, and the two reported nodes give a single
    // line because they share one name.
    EXPECT_STREQ(names.Buffer(), "start\n    A");

    ZozScene* clean = ZozScene::Create(mManager, "Clean");
    for (const char* name : {"A", "B", "C"})
        Add(clean->GetRootNode(), name);
    ZozString none;
    EXPECT_TRUE(reader.CheckDuplicateNodeNames(clean->GetRootNode(), none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(ZozReaderWriterBase, WriterFindsSelectedChainRoot)
{
    NullWriter writer(*mManager, 1, mStatus);
    EXPECT_EQ(writer.FindRootNode(*mScene), nullptr);
    ZozNode* x = Add(mScene->GetRootNode(), "X");
    ZozNode* y = Add(x, "Y");
    // A node alone is not enough; with nothing selected there is no root to give.
    EXPECT_EQ(writer.FindRootNode(*mScene), nullptr);
    y->SetSelected(true);
    // X is not selected, so the search goes on down the chain to Y.
    EXPECT_EQ(writer.FindRootNode(*mScene), y);
    x->SetSelected(true);
    // When both are selected, the one nearer the scene root wins.
    EXPECT_EQ(writer.FindRootNode(*mScene), x);
    Add(mScene->GetRootNode(), "Second");
    // X is still selected, but a second child under the scene root means there is no longer a
    // single chain to follow.
    EXPECT_EQ(writer.FindRootNode(*mScene), nullptr);

    EXPECT_FALSE(writer.FileCreate(static_cast<ZozStream*>(nullptr), nullptr));
    EXPECT_FALSE(writer.SupportsStreams());
    EXPECT_TRUE(writer.SetFileExportVersion(ZozString("ZOZ201400")));
    EXPECT_STREQ(writer.GetFileExportVersion().Buffer(), "ZOZ201400");
    EXPECT_EQ(writer.GetResamplingRate(), 0.0);
    EXPECT_TRUE(writer.IsGenuine());
}

TEST_F(ZozReaderWriterBase, WriterChecksEveryNodeNameForBlanks)
{
    NullWriter writer(*mManager, 0, mStatus);
    ZozNode* root = mScene->GetRootNode();
    ZozNode* arm = Add(root, "left arm");
    // A tab counts as a blank just as a space does.
    Add(arm, "hand\tL");
    Add(arm, "thumb");
    Add(root, "spine");
    ZozString names;
    EXPECT_FALSE(writer.CheckSpaceInNodeNameRecursive(arm, names));
    // The node itself is checked before its children, and names are listed unchanged, tab
    // included; "thumb" has no blank and is left out.
    EXPECT_STREQ(names.Buffer(), "\n    left arm\n    hand\tL");
    ZozString clean;
    // Child 1 is "spine"; the blanks in the other branch do not affect its answer.
    EXPECT_TRUE(writer.CheckSpaceInNodeNameRecursive(root->GetChild(1), clean));
    EXPECT_TRUE(clean.IsEmpty());
}

TEST_F(ZozReaderWriterBase, MissingPluginIsReported)
{
    PathReader reader(*mManager, 0, mStatus);
    // Without a notification nothing happens.
    reader.PluginsRead("Ext", "1.0");
    // The reader is not handed the notification; the two share only the manager.
    ZozUserNotification* notification = ZozUserNotification::Create(mManager, ZozString(), ZozString());
    ASSERT_NE(notification, nullptr);
    notification->ResetAccumulator();
    reader.PluginsRead("Ext", "1.0");
    ZozAccumulatorEntry* entry = notification->GetEntry(7);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetClass(), ZozAccumulatorEntry::eWarning);
    EXPECT_STREQ(entry->GetName().Buffer(), "Missing ZOZ Plug-in Extension");
    EXPECT_STREQ(entry->GetDescription().Buffer(),
                 "An ZOZ extension plug-in used during the import process is missing.");
    // A single detail shows that the call made before the notification existed was not kept for
    // later.
    ASSERT_EQ(entry->GetDetailsCount(), 1);
    EXPECT_STREQ(entry->GetDetail(0)->Buffer(),
                 "The ZOZ plug-in cannot locate ZOZ plug-in extension Ext version 1.0 that is associated with this "
                 "file. The import process will continue without it, which may cause unexpected results.");
    // The plug-in loops run over the empty list.
    reader.PluginsReadBegin(*mScene);
    reader.PluginsReadEnd(*mScene);
}
