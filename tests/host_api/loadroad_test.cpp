// The load and save road with a reader and a writer double in place of the ZOZ 7 ones: the double reads one
// "Lock" record (a password it wants to see in the import settings, empty for none) and adds a node "Hips" and
// a node "Prop" under the root; the writer double writes that record. So the lines, the options, the memory
// road and the password retry are checked whatever state the real ZOZ 7 reader and writer are in.

#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/scoped_services.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace {

using namespace zudavi;

// One ZozIO serves the reader for its whole life, and mOpen tells the other methods whether a file
// is behind it. Read touches the document only after the password has matched, so a refused try
// adds no nodes and the same open reader can be asked again.
class LockReader : public ZozReader
{
public:
    LockReader(ZozManager& manager, int pluginId, ZozStatus& status) : ZozReader(manager, pluginId, status)
    {
        // The take is made here, before any file is opened, so GetTakeInfo gives it whatever the
        // file holds. Its three texts are the ones the load prints in the animation stack block.
        ZozTakeInfo* take = ZozNew<ZozTakeInfo>();
        take->mName = "Walk";
        take->mImportName = "Walk";
        take->mDescription = "one step";
        mTakes.Add(take);
    }
    ~LockReader() override
    {
        // The body of the destructor runs while mIO still exists; members are destroyed after it.
        // An earlier FileClose makes this one do nothing.
        FileClose();
        // The array holds bare pointers made with ZozNew, so each take is deleted here by hand.
        for (int i = 0; i < mTakes.GetCount(); ++i)
            ZozDelete(mTakes[i]);
    }
    bool FileOpen(char* fileName) override
    {
        // Both ways of opening set this before ProjectOpen, as the writer does before
        // ProjectCreate.
        mIO->Zoz7Support(true);
        return Opened(mIO->ProjectOpen(fileName, this));
    }
    bool FileOpen(ZozStream* stream, void* data) override
    {
        mIO->Zoz7Support(true);
        return Opened(mIO->ProjectOpen(stream, data, this));
    }
    using ZozReader::FileOpen;
    // Can be called again at any time: once mOpen is false, ProjectClose is skipped and the answer
    // is still true.
    bool FileClose() override
    {
        if (mOpen)
            mIO->ProjectClose();
        mOpen = false;
        return true;
    }
    bool IsFileOpen() override { return mOpen; }
    void GetVersion(int& major, int& minor, int& revision) override
    {
        // Without an open file the number converted is 0, so the IO is not asked for a version it
        // has not read. A file from LockWriter carries 7500, which comes out as 7, 5, 0.
        ZozIO::ProjectConvertVersionNumber(mOpen ? mIO->GetFileVersionNumber() : 0, major, minor, revision);
    }
    bool GetReadOptions(bool) override { return mOpen; }
    ZozArray<ZozTakeInfo*>* GetTakeInfo() override { return &mTakes; }
    bool SupportsStreams() const override { return true; }
    // Fails when no file is open, when the record is not found, or when the password differs. Only
    // the last case sets a status here, and ePasswordError is what sets it apart from the other
    // two.
    bool Read(ZozDocument* document) override
    {
        if (!mOpen)
            return false;
        // A retry reads the file again from its first record.
        mIO->FieldReadResetPosition();
        if (!mIO->FieldReadBegin("Lock"))
            return false;
        // The text is copied into a string before the field is ended, so the comparison below does
        // not depend on the IO keeping its buffer.
        std::string lock = mIO->FieldReadC();
        mIO->FieldReadEnd();
        ZozString given = GetIOSettings()->GetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString(""));
        // An empty record opens with whatever the settings hold. A record of "opensesame" is
        // refused while the setting is missing, since the default "" differs. Password_Enable is
        // not looked at, only the password itself.
        if (!lock.empty() && lock != given.Buffer()) {
            mStatus.SetCode(ZozStatus::ePasswordError, "Wrong password");
            return false;
        }
        // A retry works on the same status object, so the password error of the first try must go,
        // or a load that succeeded would still carry it.
        mStatus.Clear();
        // The cast is not checked: the document handed in must be a scene.
        ZozScene* scene = static_cast<ZozScene*>(document);
        // These two nodes are the children that RootChildren counts as 2 after a load.
        for (const char* name : {"Hips", "Prop"})
            scene->GetRootNode()->AddChild(ZozNode::Create(scene, name));
        return true;
    }

private:
    // Both FileOpen overloads end here, so mOpen follows the result of the latest open, a failed
    // one included.
    bool Opened(bool opened)
    {
        mOpen = opened;
        return opened;
    }

    ZozOwned<ZozIO> mIO = ZozMakeOwned<ZozIO>(ZozIO::eBinary64, mStatus);
    bool mOpen = false;
    ZozArray<ZozTakeInfo*> mTakes;
};

// Writes the "Lock" record with the export password (empty unless enabled).
class LockWriter : public ZozWriter
{
public:
    LockWriter(ZozManager& manager, int pluginId, ZozStatus& status) : ZozWriter(manager, pluginId, status) {}
    bool FileCreate(char* fileName) override
    {
        ZozIOFileHeaderInfo info;
        // The version is fixed, whichever export version the save asked for. It is what the load
        // later prints as 7.5.0.
        info.mFileVersion = 7500;
        mIO->Zoz7Support(true);
        mOpen = mIO->ProjectCreate(fileName, this, true, false, &info);
        return mOpen;
    }
    using ZozWriter::FileCreate;
    bool FileClose() override
    {
        if (mOpen)
            mIO->ProjectClose();
        mOpen = false;
        return true;
    }
    bool IsFileOpen() override { return mOpen; }
    void GetWriteOptions() override {}
    // The document is not used: the file's content depends on the export settings alone. The
    // method closes the file itself, so the later FileClose finds mOpen false and does nothing.
    bool Write(ZozDocument*) override
    {
        ZozIOSettings* settings = GetIOSettings();
        // A password without the enable flag is ignored, and the record is written empty, which
        // makes a file that opens without one.
        bool locked = settings->GetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", false);
        mIO->FieldWriteBegin("Lock");
        // A temporary string made in this call lives until the call ends, so the pointer from
        // Buffer() is good for as long as FieldWriteC runs.
        mIO->FieldWriteC(locked ? settings->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString("")).Buffer()
                                : "");
        mIO->FieldWriteEnd();
        return FileClose();
    }
    bool PreprocessScene(ZozScene&) override { return true; }
    bool PostprocessScene(ZozScene&) override { return true; }

private:
    ZozOwned<ZozIO> mIO = ZozMakeOwned<ZozIO>(ZozIO::eBinary64, mStatus);
    bool mOpen = false;
};

// The signature has to match the function pointer in the registry services, which is why the
// importer is taken though not used. The reader is made with ZozNew and handed to the caller.
ZozReader* MakeLockReader(ZozManager& manager, ZozImporter&, int pluginId, ZozStatus& status)
{
    return ZozNew<LockReader>(manager, pluginId, status);
}

ZozWriter* MakeLockWriter(ZozManager& manager, ZozExporter&, int, int pluginId, ZozStatus& status)
{
    return ZozNew<LockWriter>(manager, pluginId, status);
}

// Counts without overlap, because the search goes on behind each hit: "aa" is found once in "aaa".
// The part must not be empty, or the search would stay at the same place for ever.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The next search starts at the hit plus the length of the part.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Every test here runs with the two doubles installed and a temporary folder of its own. Write
// makes the input files through the real save road, so each load test relies on saving as well.
class LoadRoadWithDoubles : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A first manager installs the engine's own services; the doubles go over them.
        ZozManager::Create()->Destroy();
        // The services are held in an optional so that they can be made here, after the first
        // manager, and dropped in TearDown instead of with the fixture.
        mServices.emplace();
        (*mServices)->mCreateReaderZoz7 = &MakeLockReader;
        (*mServices)->mCreateWriterZoz7 = &MakeLockWriter;
        // Installed only after both function pointers are set, so the doubles go in together.
        mServices->Install();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the doubles go first, then the folder.
        mServices.reset();
        TempFolderTest::TearDown();
    }

    // Saves a scene with nothing added to it and returns the path. A null password leaves the
    // export settings alone, while an empty one would still switch the enable flag on.
    std::string Write(const std::string& name, const char* password = nullptr, int writer = 0)
    {
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        // The capture spans the whole life of the manager, and no return lies between its start
        // and its end, because only one capture of standard output can run at a time.
        testing::internal::CaptureStdout();
        InitializeSdkObjects(manager, scene);
        if (password) {
            manager->GetIOSettings()->SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString(password));
            manager->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true);
        }
        std::string path = At(name);
        bool saved = SaveScene(manager, scene, path.c_str(), "ZOZ201600", writer, false);
        DestroySdkObjects(manager, false);
        mSaveLines = testing::internal::GetCapturedStdout();
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a method returning
        // a string does not allow.
        EXPECT_TRUE(saved) << mSaveLines;
        return path;
    }

    // Without a scene the answer is -1, so a failed load cannot be mistaken for a root without
    // children, which gives 0.
    static int RootChildren(ExposeScene* scene)
    {
        return scene->GetScene() ? scene->GetScene()->GetRootNode()->GetChildCount(false) : -1;
    }

    std::optional<zudavi_test::ZozScopedServices<ZozIOPluginRegistryServices>> mServices;
    std::string mSaveLines;
};

TEST_F(LoadRoadWithDoubles, SaveLinesNameTheVersionAndTheWriter)
{
    std::string path = Write("out.zoz");
    // The lines are searched as one text, so the check covers their order and that nothing is
    // printed between them. It stops before the last version number, which is left unchecked.
    std::string expected = std::string("[Common.SaveScene] Vevozodi ZUD AVI version ") + ZozManager::GetVersion(true) +
                           "\n[Common.SaveScene] SetFileExportVersion (pFileVersion=ZOZ201600)\n"
                           "[Common.SaveScene] Initialized exporter with (pFilename=" +
                           path + ", pFileFormat=0)\n[Common.SaveScene] ZOZ file format version ";
    EXPECT_NE(mSaveLines.find(expected), std::string::npos) << mSaveLines;
    // The writer index was given as 0, so no format had to be chosen and the line about a changed
    // format must be missing.
    EXPECT_EQ(mSaveLines.find("Auto changed"), std::string::npos);
}

TEST_F(LoadRoadWithDoubles, PathAndBytesLoadAlikeWithTheirLinesInOrder)
{
    std::string path = Write("walk.zoz");
    testing::internal::CaptureStdout();
    ExposeScene* byPath = ExposeScene_LoadZozFromFile(path.c_str(), false);
    std::string pathLines = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ExposeScene_IsSceneValid(byPath)) << pathLines;
    int major = 0, minor = 0, revision = 0;
    ZozManager::GetFileFormatVersion(major, minor, revision);
    std::string sdk = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
    std::string stackBlock = "Animation Stack Information\n"
                             "    Number of Animation Stacks: 1\n"
                             "    Current Animation Stack: \"\"\n"
                             "\n"
                             "    Animation Stack 0\n"
                             "         Name: \"Walk\"\n"
                             "         Description: \"one step\"\n"
                             "         Import Name: \"Walk\"\n"
                             "         Import State: true\n"
                             "\n";
    // The path load is compared as a whole, so one extra or missing line fails the test. The byte
    // load below is only searched for its version line and the block.
    std::string expectedPath = std::string("Vevozodi ZUD AVI version ") + ZozManager::GetVersion(true) + "\n" +
                               "ZOZ file format version for this ZUD AVI is " + sdk + "\n" +
                               "ZOZ file format version for file '" + path + "' is 7.5.0\n\n" + stackBlock;
    EXPECT_EQ(pathLines, expectedPath);

    std::string content = ReadFile(path);
    std::vector<char> bytes(content.begin(), content.end());
    testing::internal::CaptureStdout();
    ExposeScene* byBytes = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    // The host's buffer is wiped before the scene is looked at, so a scene that still read from it
    // would show up in the checks below.
    std::fill(bytes.begin(), bytes.end(), '\0');
    std::string byteLines = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ExposeScene_IsSceneValid(byBytes)) << byteLines;
    EXPECT_NE(byteLines.find("ZOZ file format version for file is 7.5.0\n\n" + stackBlock), std::string::npos)
        << byteLines;
    EXPECT_EQ(RootChildren(byPath), 2);
    EXPECT_EQ(RootChildren(byBytes), RootChildren(byPath));

    // The import options were set on the handle's settings.
    ZozIOSettings* settings = byBytes->GetSDKManager()->GetIOSettings();
    // The default is false, so an option that was never set fails here just like one set to false.
    for (const char* option : {"Material", "Texture", "Link", "Shape", "Gobo", "Animation", "Global_Settings"})
        EXPECT_TRUE(settings->GetBoolProp((std::string("Import|AdvOptGrp|FileFormat|Zoz|") + option).c_str(), false))
            << option;
    testing::internal::CaptureStdout();
    ExposeScene_Destroy(byPath);
    ExposeScene_Destroy(byBytes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZUD Avi objects successfully destroyed!\nZUD Avi objects successfully destroyed!\n");
}

TEST_F(LoadRoadWithDoubles, ConvertingWritesAsciiZozThroughTheAsciiWriter)
{
    std::string path = Write("walk.zoz");
    // The converter writes to the bare name "ascii.zoz", so the working folder has to be the
    // test's own; the file is looked for there at the end.
    EnterRoot();
    testing::internal::CaptureStdout();
    bool converted = ConvertFileToASCII(path.c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(converted) << printed;
    EXPECT_NE(printed.find("[Common.SaveScene] Auto changed fileFormat from -1 to 1\n"), std::string::npos);
    EXPECT_NE(printed.find("[Common.SaveScene] SetFileExportVersion (pFileVersion=ZOZ202000)\n"
                           "[Common.SaveScene] Initialized exporter with (pFilename=ascii.zoz, pFileFormat=1)\n"),
              std::string::npos)
        << printed;
    // The line is 40 characters long with its newline, so this checks that it is the very last
    // thing printed.
    EXPECT_EQ(printed.substr(printed.size() - 40), "ZUD Avi objects successfully destroyed!\n");
    EXPECT_EQ(access(At("ascii.zoz").c_str(), F_OK), 0);
}

// The prompt reads standard input: each case runs in a child whose input is a terminal holding the typed text
// and whose output goes to a file.
TEST_F(LoadRoadWithDoubles, ProtectedFileAsksOnceRetriesOnceAndForgetsThePassword)
{
    std::string path = Write("locked.zoz", "opensesame");
    struct Case
    {
        const char* mTyped;
        bool mLoads;
    };
    // The second case shows how the typed text is cut: leading blanks are skipped and the password
    // ends at the next blank, so "  opensesame and more" gives "opensesame".
    const Case kCases[] = {
        {"opensesame\n", true}, {"  opensesame and more\n", true}, {"wrongword\n", false}, {"", false}};
    for (const Case& c : kCases) {
        std::string outputPath = At("prompt.txt");
        // Text still in the buffer at the fork would be copied into the child and printed twice.
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            // Typed at a terminal, the one input the prompt reads; nothing typed is the end-of-input key.
            int master = -1, slave = -1;
            std::string keys = *c.mTyped ? c.mTyped : "\x04";
            // The keys are in the terminal before the load starts, so the child needs no timing.
            // Exit code 90 marks a failed setup and matches neither of the codes the parent
            // expects.
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || write(master, keys.data(), keys.size()) < 0)
                _exit(90);
            dup2(slave, STDIN_FILENO);
            int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            ZozManager* manager = nullptr;
            ZozScene* scene = nullptr;
            InitializeSdkObjects(manager, scene);
            bool loaded = LoadScene(manager, scene, path.c_str());
            ZozIOSettings* settings = manager->GetIOSettings();
            // The defaults are the opposite of what is wanted, "unset" and true, so a setting that
            // is missing does not pass as cleared.
            bool cleared =
                settings->GetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("unset")).IsEmpty() &&
                !settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Password_Enable", true);
            std::fflush(stdout);
            // _exit keeps the child from running the test program's own shutdown, and it does not
            // flush, hence the fflush before it. Code 3 takes precedence over the load's result,
            // so a password left behind fails every case.
            _exit(!cleared ? 3 : loaded ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        std::string printed = ReadFile(outputPath);
        EXPECT_EQ(WEXITSTATUS(status), c.mLoads ? 0 : 1) << c.mTyped << printed;
        // Exactly one prompt, also for the wrong password: the retry must not ask again.
        EXPECT_EQ(Occurrences(printed, "Please enter password: "), 1u) << c.mTyped;
        EXPECT_EQ(Occurrences(printed, "\nPassword is wrong, import aborted.\n"), c.mLoads ? 0u : 1u) << c.mTyped;
        EXPECT_EQ(printed.find("opensesame"), std::string::npos) << c.mTyped; // never printed
        EXPECT_EQ(printed.find("wrongword"), std::string::npos) << c.mTyped;
    }
}

// Without a terminal nobody can type: the load fails at once with the wrong-password line, even while the pipe
// on standard input stays open (the child's alarm ends a load that waits on it); a password given in the import
// settings still opens the file.
TEST_F(LoadRoadWithDoubles, WithoutATerminalThePromptReadsNothing)
{
    std::string path = Write("locked.zoz", "opensesame");
    struct Case
    {
        const char* mWhat;
        const char* mPreset; // the "Password" import setting, or null
        bool mLoads;
    };
    const Case kCases[] = {
        {"open pipe", nullptr, false},
        {"open pipe, password in the settings", "opensesame", true},
        {"open pipe, wrong password in the settings", "wrongword", false},
    };
    for (const Case& c : kCases) {
        std::string outputPath = At("prompt.txt");
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            alarm(30);
            int typed[2];
            // The pipe holds the right password, so a load that did read it would succeed and fail
            // the first case.
            if (pipe(typed) != 0 || write(typed[1], "opensesame\n", 11) < 0)
                _exit(90);
            dup2(typed[0], STDIN_FILENO); // the write end stays open: a read would wait for ever
            int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            ZozManager* manager = nullptr;
            ZozScene* scene = nullptr;
            InitializeSdkObjects(manager, scene);
            // The settings are filled before the load, as a host would do it, so the first try
            // already has a password to compare.
            if (c.mPreset) {
                manager->GetIOSettings()->SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password",
                                                        ZozString(c.mPreset));
                manager->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Password_Enable", true);
            }
            bool loaded = LoadScene(manager, scene, path.c_str());
            std::fflush(stdout);
            _exit(loaded ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::string printed = ReadFile(outputPath);
        ASSERT_TRUE(WIFEXITED(status)) << c.mWhat << printed; // not ended by the alarm
        EXPECT_EQ(WEXITSTATUS(status), c.mLoads ? 0 : 1) << c.mWhat << printed;
        EXPECT_EQ(Occurrences(printed, "Please enter password: "), 0u) << c.mWhat;
        // A wrong password from the settings ends with the same line as no password at all, and
        // neither case shows a prompt.
        EXPECT_EQ(Occurrences(printed, "\nPassword is wrong, import aborted.\n"), c.mLoads ? 0u : 1u) << c.mWhat;
    }
}

// Typed at a terminal, the password is not echoed: the child's standard input is a pseudo-terminal, and the
// text is typed once the prompt shows; whatever the terminal echoes comes back on its master side.
TEST_F(LoadRoadWithDoubles, PasswordTypedAtATerminalIsNotEchoed)
{
    std::string path = Write("locked.zoz", "opensesame");
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::string outputPath = At("prompt.txt");
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(master);
        dup2(slave, STDIN_FILENO);
        int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        InitializeSdkObjects(manager, scene);
        bool loaded = LoadScene(manager, scene, path.c_str());
        // Echo is back on afterwards.
        termios after{};
        // Checked after the load and reported as code 4, so a terminal left without echo fails the
        // test even when the file opened.
        bool echoBack = tcgetattr(STDIN_FILENO, &after) == 0 && (after.c_lflag & ECHO) != 0;
        std::fflush(stdout);
        _exit(!echoBack ? 4 : loaded ? 0 : 1);
    }
    // The parent keeps only the master side; from here on the terminal's other end belongs to the
    // child.
    close(slave);
    // Wait for the prompt, then type.
    for (int tries = 0; tries < 1000 && ReadFile(outputPath).find("Please enter password: ") == std::string::npos;
         ++tries)
        usleep(10000);
    // Typing before the prompt could be echoed before echo is switched off. The wait above ends
    // after 1000 rounds of 10 ms, about 10 seconds, and the text is then typed anyway.
    ASSERT_EQ(write(master, "opensesame\n", 11), 11);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(outputPath);
    std::string echoed;
    // The child has ended by now, so what was echoed is already waiting. The zero timeout makes
    // poll report it without blocking once nothing is left.
    pollfd ready{master, POLLIN, 0};
    char chunk[256];
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        ssize_t got = read(master, chunk, sizeof(chunk));
        if (got <= 0)
            break;
        echoed.append(chunk, size_t(got));
    }
    close(master);
    // Only the password is searched for, so other output of the terminal, such as an echoed
    // newline, does not matter.
    EXPECT_EQ(echoed.find("opensesame"), std::string::npos) << echoed;
}

} // namespace
