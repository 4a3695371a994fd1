/*
 * Runs the scene load, save and convert helpers on files in a temporary folder and checks their
 * results together with the text they print. The fixture builds a manager and a scene before each
 * test and destroys them afterwards, capturing standard output around both steps. Tests that need
 * a valid scene file write one through a second, short-lived manager, so what is loaded back
 * shares no objects with the writing side. Only one capture can be open at a time, so each is
 * closed before a helper that captures, or the teardown, runs.
 */
#include "host_api/loadsave.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

const char kImportPassword[] = "Import|AdvOptGrp|FileFormat|Zoz|Password";
const char kImportPasswordEnable[] = "Import|AdvOptGrp|FileFormat|Zoz|Password_Enable";

// Counts matches that do not overlap, because the search resumes after the whole match: "aa" in
// "aaaa" gives 2. The part must not be empty, or the position would never advance and the loop
// would not end.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class LoadSaveHelpers : public zudavi_test::TempFolderTest
{
protected:
    // The startup output is kept in mStartLines because the capture takes it off the console, and
    // one test compares it later.
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        testing::internal::CaptureStdout();
        InitializeSdkObjects(mManager, mScene);
        mStartLines = testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        // This check runs after every test, so a test must leave mManager alive and close its own
        // capture before it returns.
        testing::internal::CaptureStdout();
        DestroySdkObjects(mManager, true);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZUD Avi objects successfully destroyed!\n");
        zudavi_test::TempFolderTest::TearDown();
    }

    // The round trips need the ZOZ 7 reader and writer, which the engine registers once they exist.
    static bool HaveZoz7()
    {
        // Both halves are required, since the round trips write a file and then read it back.
        const ZozIOPluginRegistryServices& services = ZozServices<ZozIOPluginRegistryServices>::Get();
        return services.mCreateReaderZoz7 && services.mCreateWriterZoz7;
    }

    // Writes root -> Hips -> Spine, root -> Prop and one stack, as binary ZOZ 7, protected when asked.
    std::string WriteScene(const std::string& name, const char* password = nullptr)
    {
        // A separate manager keeps the export password out of the fixture's settings.
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        testing::internal::CaptureStdout();
        InitializeSdkObjects(manager, scene);
        ZozNode* hips = ZozNode::Create(scene, "Hips");
        ZozNode* spine = ZozNode::Create(scene, "Spine");
        ZozNode* prop = ZozNode::Create(scene, "Prop");
        // The root ends up with two direct children, Hips and Prop. Spine sits one level lower, so
        // the later count of 2 does not include it.
        scene->GetRootNode()->AddChild(hips);
        hips->AddChild(spine);
        scene->GetRootNode()->AddChild(prop);
        ZozAnimStack* stack = ZozAnimStack::Create(scene, "Walk");
        stack->AddMember(ZozAnimLayer::Create(scene, "Base Layer"));
        // The options must be in place before SaveScene runs, and the text goes together with its
        // enable flag.
        if (password) {
            manager->GetIOSettings()->SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString(password));
            manager->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true);
        }
        std::string path = At(name);
        // Index 0 is a registered writer, so the save keeps it and does not fall back to the ASCII
        // one.
        bool saved = SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
        DestroySdkObjects(manager, false);
        std::string printed = testing::internal::GetCapturedStdout();
        // An ASSERT cannot be used in a function that returns a value, so after a failed save the
        // path is still returned and the caller's load reports the follow-up failure.
        EXPECT_TRUE(saved) << printed;
        return path;
    }

    // Counts direct children only. A missing scene gives -1, which cannot be confused with an
    // empty root's 0.
    static int RootChildCount(ExposeScene* scene)
    {
        return scene->GetScene() ? scene->GetScene()->GetRootNode()->GetChildCount(false) : -1;
    }

    // Set in SetUp and released in TearDown through the manager alone; mScene is never destroyed
    // on its own.
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    std::string mStartLines;
};

TEST_F(LoadSaveHelpers, ManagerComesWithItsVersionLineSettingsAndScene)
{
    EXPECT_EQ(mStartLines, std::string("Vevozodi ZUD AVI version ") + ZozManager::GetVersion(true) + "\n");
    ASSERT_NE(mManager->GetIOSettings(), nullptr);
    EXPECT_STREQ(mManager->GetIOSettings()->GetName(), "IOSRoot");
    EXPECT_STREQ(mScene->GetName(), "My Scene");
    // The options the loads and saves set exist in the tree, or setting them would do nothing.
    for (const char* path :
         {"Import|AdvOptGrp|FileFormat|Zoz|Material", "Import|AdvOptGrp|FileFormat|Zoz|Global_Settings",
          kImportPassword, "Export|AdvOptGrp|Zoz|EMBEDDED", "Export|AdvOptGrp|Zoz|Gobo"})
        EXPECT_TRUE(mManager->GetIOSettings()->GetProperty(path).IsValid()) << path;
    // A null manager is accepted. Two calls but one expected line show that the message depends on
    // the flag and not on there being something to destroy.
    testing::internal::CaptureStdout();
    DestroySdkObjects(nullptr, true);
    DestroySdkObjects(nullptr, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZUD Avi objects successfully destroyed!\n");
}

TEST_F(LoadSaveHelpers, NonZozFileFailsAtInitialisation)
{
    WriteFile(At("text.zoz"), "plain text, no scene\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadScene(mManager, mScene, At("text.zoz").c_str()));
    std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The error text after the prefix is left open.
    EXPECT_EQ(printed.rfind("Call to ZozImporter::Initialize() failed.\nError returned: ", 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.size() - 2), "\n\n");
}

TEST_F(LoadSaveHelpers, WriterOutsideTheRegistryFallsBackToTheZozAsciiWriter)
{
    ZozIOPluginRegistry* registry = mManager->GetIOPluginRegistry();
    int ascii = -1;
    // Stops at the first ZOZ writer whose description mentions ascii. The index found must be 1,
    // because the expected messages below have that number written in.
    for (int i = 0; i < registry->GetWriterFormatCount() && ascii < 0; ++i) {
        if (registry->WriterIsZOZ(i) &&
            std::string(registry->GetWriterFormatDescription(i)).find("ascii") != std::string::npos)
            ascii = i;
    }
    ASSERT_EQ(ascii, 1);
    struct Case
    {
        int mIndex;
        bool mChanged;
    };
    // Below zero, far too large and exactly the count are all outside the registry and get
    // replaced. The count itself covers the boundary, as the last valid index is one less. Index 0
    // is valid and must stay, although it is not the ASCII writer.
    const Case kCases[] = {{-1, true}, {99, true}, {registry->GetWriterFormatCount(), true}, {0, false}, {1, false}};
    for (const Case& c : kCases) {
        testing::internal::CaptureStdout();
        // The result is ignored on purpose: the choice of format is printed either way, so the
        // test also works when no writer can complete the save.
        SaveScene(mManager, mScene, At("out.zoz").c_str(), nullptr, c.mIndex, false);
        std::string printed = testing::internal::GetCapturedStdout();
        std::string line = "[Common.SaveScene] Auto changed fileFormat from " + std::to_string(c.mIndex) + " to 1\n";
        EXPECT_EQ(printed.find(line) != std::string::npos, c.mChanged) << c.mIndex << printed;
        // Looks for the shorter text too, so a message with unexpected numbers is caught in the
        // cases where nothing should change.
        EXPECT_EQ(printed.find("Auto changed") != std::string::npos, c.mChanged) << c.mIndex;
        EXPECT_EQ(printed.rfind("[Common.SaveScene] Vevozodi ZUD AVI version ", 0), 0u) << c.mIndex;
        EXPECT_EQ(printed.find("SetFileExportVersion"), std::string::npos) << c.mIndex; // no version given
    }
}

TEST_F(LoadSaveHelpers, ConvertingAMissingFileFailsAndCleansUp)
{
    // The conversion writes ascii.zoz to the current folder, so the test moves into the temporary
    // one first.
    EnterRoot();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ConvertFileToASCII(At("missing.zoz").c_str()));
    std::string printed = testing::internal::GetCapturedStdout();
    // Matching both lines as one string also proves their order: the load error comes first and
    // the objects are destroyed directly after it.
    EXPECT_NE(printed.find("ExposeScene: An error occurred while loading the scene...\n"
                           "ZUD Avi objects successfully destroyed!\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(access("ascii.zoz", F_OK), 0);
}

TEST_F(LoadSaveHelpers, HumanoidTemplateMissingGivesNoMesh)
{
    // The temporary folder holds no template, so the load behind GetHumanoidMesh has to fail.
    EnterRoot();
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetHumanoidMesh(), nullptr);
    ClearHumanoidManager();
    // The second call covers clearing when the first has already done the work.
    ClearHumanoidManager();
    std::string printed = testing::internal::GetCapturedStdout();
    // The progress text has no line break of its own, so the importer's error follows it on the
    // same line.
    EXPECT_EQ(printed.rfind("Getting mesh!!Call to ZozImporter::Initialize() failed.\nError returned: ", 0), 0u)
        << printed;
}

TEST_F(LoadSaveHelpers, PathAndBytesLoadTheSameScene)
{
    if (!HaveZoz7())
        GTEST_SKIP() << "the engine has no ZOZ 7 reader and writer registered yet";
    std::string path = WriteScene("walk.zoz");
    testing::internal::CaptureStdout();
    ExposeScene* byPath = ExposeScene_LoadZozFromFile(path.c_str(), false);
    std::string pathLines = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ExposeScene_IsSceneValid(byPath)) << pathLines;
    EXPECT_NE(pathLines.find("ZOZ file format version for file '" + path + "' is 7."), std::string::npos);
    EXPECT_NE(pathLines.find("Animation Stack Information\n    Number of Animation Stacks: 1\n"), std::string::npos)
        << pathLines;
    EXPECT_NE(pathLines.find("    Animation Stack 0\n         Name: \"Walk\"\n"), std::string::npos) << pathLines;

    std::string content = ReadFile(path);
    std::vector<char> bytes(content.begin(), content.end());
    testing::internal::CaptureStdout();
    // The length is passed explicitly because binary content can hold zero bytes.
    ExposeScene* byBytes = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    std::fill(bytes.begin(), bytes.end(), '\0'); // the host's buffer changes afterwards: nothing follows it
    std::string byteLines = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ExposeScene_IsSceneValid(byBytes)) << byteLines;
    EXPECT_NE(byteLines.find("ZOZ file format version for file is 7."), std::string::npos) << byteLines;
    // A load from memory has no path to report, so the version line must come without a quoted
    // name.
    EXPECT_EQ(byteLines.find("for file '"), std::string::npos);

    EXPECT_EQ(RootChildCount(byPath), 2);
    // Comparing the two loads with each other, after fixing one at 2, shows that both routes build
    // the same top level.
    EXPECT_EQ(RootChildCount(byBytes), RootChildCount(byPath));
    EXPECT_EQ(ExposeScene_GetNumberOfAnimationStacks(byBytes), 1);
    char hips[] = "Hips";
    EXPECT_NE(ExposeScene_FindNodeWithName(byBytes, hips), nullptr);
    testing::internal::CaptureStdout();
    ExposeScene_Destroy(byPath);
    ExposeScene_Destroy(byBytes);
    testing::internal::GetCapturedStdout();
}

TEST_F(LoadSaveHelpers, ConvertingWritesAsciiZozInTheCurrentFolder)
{
    if (!HaveZoz7())
        GTEST_SKIP() << "the engine has no ZOZ 7 reader and writer registered yet";
    // The source is written before the capture below opens, since WriteScene captures output
    // itself.
    std::string path = WriteScene("walk.zoz");
    EnterRoot();
    testing::internal::CaptureStdout();
    bool converted = ConvertFileToASCII(path.c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(converted) << printed;
    // The conversion asks for format -1, which takes the same fallback as an index outside the
    // registry.
    EXPECT_NE(printed.find("[Common.SaveScene] Auto changed fileFormat from -1 to 1\n"), std::string::npos);
    EXPECT_NE(printed.find("[Common.SaveScene] SetFileExportVersion (pFileVersion=ZOZ202000)\n"), std::string::npos);
    EXPECT_NE(ReadFile(At("ascii.zoz")).find("ZOZ"), std::string::npos);
}

// The password prompt reads standard input: each case runs in a child whose input is a terminal holding the
// typed text and whose output goes to a file.
TEST_F(LoadSaveHelpers, ProtectedFileAsksOnceAndRetriesOnce)
{
    if (!HaveZoz7())
        GTEST_SKIP() << "the engine has no ZOZ 7 reader and writer registered yet";
    std::string path = WriteScene("locked.zoz", "opensesame");
    struct Case
    {
        const char* mTyped;
        bool mLoads;
    };
    // The right password loads, a wrong one fails after the single retry, and an empty entry
    // stands for end of input. The prompt must appear exactly once in all three cases.
    const Case kCases[] = {{"opensesame\n", true}, {"wrongword\n", false}, {"", false}};
    for (const Case& c : kCases) {
        std::string outputPath = At("prompt.txt");
        // Text still buffered at the fork would exist in both processes, and the child would flush
        // its copy into the output file that is searched below.
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            // Typed at a terminal, the one input the prompt reads; nothing typed is the end-of-input key.
            int master = -1, slave = -1;
            // On a terminal this character at the start of a line makes the read report end of
            // input, which an empty write could not do.
            std::string keys = *c.mTyped ? c.mTyped : "\x04";
            // The keys are written before anything reads; the terminal holds them until the prompt
            // asks. Exit code 90 keeps a setup failure apart from the load results. The master end
            // stays open until the child exits, because closing it would hang up the terminal.
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || write(master, keys.data(), keys.size()) < 0)
                _exit(90);
            dup2(slave, STDIN_FILENO);
            int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            ZozManager* manager = nullptr;
            ZozScene* scene = nullptr;
            InitializeSdkObjects(manager, scene);
            bool loaded = LoadScene(manager, scene, path.c_str());
            // The typed text leaves the settings after the retry.
            bool cleared = manager->GetIOSettings()->GetStringProp(kImportPassword, ZozString("unset")).IsEmpty() &&
                           !manager->GetIOSettings()->GetBoolProp(kImportPasswordEnable, true);
            // _exit does not flush the C streams, so the output would be lost without this. It
            // also ends the child here, before it can go on to run the remaining tests.
            std::fflush(stdout);
            _exit(!cleared ? 3 : loaded ? 0 : 1);
        }
        int status = 0;
        // Waiting first guarantees that the child has finished writing before its output file is
        // read.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        std::string printed = ReadFile(outputPath);
        EXPECT_EQ(WEXITSTATUS(status), c.mLoads ? 0 : 1) << c.mTyped << printed;
        EXPECT_EQ(Occurrences(printed, "Please enter password: "), 1u) << c.mTyped;
        EXPECT_EQ(Occurrences(printed, "\nPassword is wrong, import aborted.\n"), c.mLoads ? 0u : 1u) << c.mTyped;
        EXPECT_EQ(printed.find("opensesame"), std::string::npos) << c.mTyped; // never printed
        EXPECT_EQ(printed.find("wrongword"), std::string::npos) << c.mTyped;
    }
}

} // namespace
