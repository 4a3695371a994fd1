// An export by path writes a new file beside its target and replaces the target only when the whole write
// succeeded: a failed, cancelled or refused export leaves the previous file byte for byte and no leftovers.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// State handed to the progress callbacks through their void pointer: the call to stop at, counted
// from 1, and the calls made so far.
struct CancelAt
{
    int mStep;
    int mCalls = 0;
};

// Returns false on one call only, the one numbered mStep, and true again after it. The count goes
// up before the comparison, so with mStep 1 the very first call cancels.
bool CancelAtStep(void* user, float, const char*)
{
    CancelAt& cancel = *static_cast<CancelAt*>(user);
    return ++cancel.mCalls != cancel.mStep;
}

// Lets the export run to its end and measures how many callbacks it makes, so that a test can pick
// steps inside that range. mStep is not read here.
bool CountSteps(void* user, float, const char*)
{
    ++static_cast<CancelAt*>(user)->mCalls;
    return true;
}

class ZozExporterReplaceTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Scene");
        // The read-back in the first test counts these 20 children of the root, so the two numbers
        // must change together.
        for (int i = 0; i < 20; ++i) {
            ZozNode* node = ZozNode::Create(mScene, ("Node" + std::to_string(i)).c_str());
            node->SetNodeAttribute(ZozNull::Create(mScene, ""));
            mScene->GetRootNode()->AddChild(node);
        }
        mExporter = ZozExporter::Create(mManager, "");
    }
    void TearDown() override
    {
        // Goes in reverse of SetUp: the exporter before the manager it was created with, and the
        // base fixture's part last.
        mExporter->Destroy();
        mManager->Destroy();
        TempFolderTest::TearDown();
    }

    // Every entry of the folder but "." and "..", sorted.
    std::vector<std::string> Listing(const std::string& folder) const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        // A folder that cannot be opened gives an empty list, the same as a folder without
        // entries.
        if (!dir)
            return names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        // readdir returns entries in no set order; sorting lets the tests compare with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Initializes the shared exporter anew on each call, so one test can export several times,
    // also after a failure. The result of Export is left for the caller to judge.
    bool ExportTo(const std::string& path, ZozDocument* document, int format = 1)
    {
        // EXPECT and not ASSERT: the ASSERT macros of gtest return without a value, which does not
        // compile in a function returning bool.
        EXPECT_TRUE(mExporter->Initialize(path.c_str(), format));
        return mExporter->Export(document);
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
};

TEST_F(ZozExporterReplaceTest, SuccessfulExportReplacesTheTargetAndRecordsItsName)
{
    const std::string target = At("scene.zoz");
    WriteFile(target, "previous content");
    ASSERT_TRUE(ExportTo(target, mScene)) << mExporter->GetStatus().GetErrorString();
    // A temporary left beside the target would show up here as a second entry.
    EXPECT_EQ(Listing(mRoot), std::vector<std::string>{"scene.zoz"});
    const std::string written = ReadFile(target);
    // rfind from position 0 can only match at the start, so this is a test for a prefix.
    EXPECT_EQ(written.rfind("; ZOZ", 0), 0u);
    // The file speaks of the target, never of the temporary it was written as.
    EXPECT_NE(written.find("scene.zoz"), std::string::npos);
    EXPECT_EQ(written.find(".scene.zoz."), std::string::npos);
    EXPECT_STREQ(mScene->GetDocumentInfo()->DocumentUrl.Get().Buffer(), target.c_str());

    // Reading into a second, empty scene makes the child count come from the file and not from the
    // scene that was exported.
    ZozScene* read = ZozScene::Create(mManager, "Read");
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(importer->Initialize(target.c_str()));
    ASSERT_TRUE(importer->Import(read)) << importer->GetStatus().GetErrorString();
    EXPECT_EQ(read->GetRootNode()->GetChildCount(), 20);
    importer->Destroy();
}

TEST_F(ZozExporterReplaceTest, NewFileTakesTheTargetsPermissionsOrTheUsualOnes)
{
    const std::string target = At("kept.zoz");
    WriteFile(target, "previous");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so a replacement that
    // ignored the old mode would be noticed there.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(ExportTo(target, mScene));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // The umask belongs to the whole process. Under 022 a file created with 0666 ends as 0644, the
    // value expected below.
    const mode_t mask = umask(022);
    ASSERT_TRUE(ExportTo(At("fresh.zoz"), mScene));
    umask(mask);
    ASSERT_EQ(stat(At("fresh.zoz").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Initialize accepts the path both times; it is Export that refuses the null. The first half shows
// that no file appears, the second that an existing one keeps its content.
TEST_F(ZozExporterReplaceTest, NullDocumentIsRefusedBeforeAnyFileExists)
{
    const std::string target = At("scene.zoz");
    EXPECT_FALSE(ExportTo(target, nullptr));
    EXPECT_EQ(mExporter->GetStatus().GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "Invalid document handle");
    EXPECT_TRUE(Listing(mRoot).empty());

    WriteFile(target, "previous");
    EXPECT_FALSE(ExportTo(target, nullptr));
    EXPECT_EQ(ReadFile(target), "previous");
}

TEST_F(ZozExporterReplaceTest, CancelledExportLeavesThePreviousFile)
{
    const std::string target = At("scene.zoz");
    CancelAt count{0};
    mExporter->SetProgressCallback(&CountSteps, &count);
    ASSERT_TRUE(ExportTo(target, mScene));
    const std::string previous = ReadFile(target);
    // More than three calls keep the steps below distinct: 4 calls give 1, 2 and 3, while 3 calls
    // would give 1, 1 and 2.
    ASSERT_GT(count.mCalls, 3);

    // Cancels at the first, the middle and the last but one call, for example 1, 5 and 9 of 10.
    // The complete file of the counting run must survive all three.
    for (int step : {1, count.mCalls / 2, count.mCalls - 1}) {
        SCOPED_TRACE(step);
        CancelAt cancel{step};
        mExporter->SetProgressCallback(&CancelAtStep, &cancel);
        EXPECT_FALSE(ExportTo(target, mScene));
        EXPECT_EQ(ReadFile(target), previous);
        EXPECT_EQ(Listing(mRoot), std::vector<std::string>{"scene.zoz"});
    }
}

TEST_F(ZozExporterReplaceTest, TargetThatCannotBeReplacedKeepsItsContent)
{
    // A folder holding a file stands where the file should go.
    const std::string target = At("busy.zoz");
    // A regular file cannot take the place of a folder that has entries, and this holds for root
    // too, whom permission bits would not stop.
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    WriteFile(target + "/inside.txt", "kept");
    EXPECT_FALSE(ExportTo(target, mScene));
    EXPECT_EQ(mExporter->GetStatus().GetCode(), ZozStatus::eFailure);
    EXPECT_EQ(std::string(mExporter->GetStatus().GetErrorString()),
              "Can't overwrite " + target + ". File is read-only.");
    EXPECT_EQ(ReadFile(target + "/inside.txt"), "kept");
    EXPECT_EQ(Listing(mRoot), std::vector<std::string>{"busy.zoz"});
}

// The ZOZ 7 writer and the ZOZ 6 one: every writer's file by path goes through the same swap.
TEST_F(ZozExporterReplaceTest, SymbolicLinkTargetIsReplacedAsALink)
{
    for (const char* writer : {"ZOZ binary (*.zoz)", "ZOZ 6.0 binary (*.zoz)"}) {
        SCOPED_TRACE(writer);
        // The id is looked up by description, and a negative one means that no such writer is
        // registered.
        const int format = mManager->GetIOPluginRegistry()->FindWriterIDByDescription(writer);
        ASSERT_GE(format, 0);
        const std::string destination = At("elsewhere.txt");
        WriteFile(destination, "destination content");
        const std::string target = At("link.zoz");
        // symlink fails when the path exists, and the first turn leaves a regular file there for
        // the second. On the first turn there is nothing to remove, so the result is ignored.
        std::remove(target.c_str());
        ASSERT_EQ(symlink(destination.c_str(), target.c_str()), 0);
        ASSERT_TRUE(ExportTo(target, mScene, format)) << mExporter->GetStatus().GetErrorString();
        struct stat info;
        // lstat looks at the entry itself. stat would follow a surviving link to elsewhere.txt and
        // report a regular file in that case too.
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(ReadFile(destination), "destination content");
        EXPECT_EQ(Listing(mRoot), (std::vector<std::string>{"elsewhere.txt", "link.zoz"}));
    }
}

// The folder old.fbd shares its base name with the target old.zoz. A cancelled export must leave
// it alone, and a complete one removes it together with its content.
TEST_F(ZozExporterReplaceTest, OlderSaveFolderGoesOnlyWithASuccessfulExport)
{
    const std::string target = At("old.zoz");
    ASSERT_EQ(mkdir(At("old.fbd").c_str(), 0755), 0);
    WriteFile(At("old.fbd/Project.txt"), "older save");
    CancelAt cancel{1};
    mExporter->SetProgressCallback(&CancelAtStep, &cancel);
    EXPECT_FALSE(ExportTo(target, mScene));
    EXPECT_EQ(ReadFile(At("old.fbd/Project.txt")), "older save");
    // Clears the cancelling callback so that the second export can run to its end.
    mExporter->SetProgressCallback(nullptr);
    ASSERT_TRUE(ExportTo(target, mScene));
    EXPECT_EQ(Listing(mRoot), std::vector<std::string>{"old.zoz"});
}

} // namespace
