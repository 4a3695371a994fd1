#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// Capture moves descriptors 1 and 2 of the whole process, so each case runs in a forked child inside a folder
// of its own; the child reports the first broken expectation on its exit status.
class ExposeSceneCapture : public zudavi_test::TempFolderTest
{
protected:
    // Runs body in a child in the folder; the child's status: 0 when body answered 0.
    template <typename Body> int InChild(Body body)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(mRoot.c_str()) != 0)
                _exit(100);
            int failed = body();
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(failed);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    }

    // A handle around an empty scene of its own, capturing as asked.
    static ExposeScene* MakeHandle(bool capture)
    {
        zudavi::ZozManager* manager = zudavi::ZozManager::Create();
        zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Captured");
        return new ExposeScene(scene, capture, manager);
    }

    static std::string Copy(ExposeScene* scene, int size)
    {
        std::string out(size_t(size), '\0');
        ExposeScene_CopyOutputFileToBuffer(scene, out.data(), size);
        return out;
    }
};

TEST_F(ExposeSceneCapture, SizeThenCopyDeliversThePrintedBytesAndEmptiesTheFile)
{
    int status = InChild([] {
        ExposeScene* scene = MakeHandle(true);
        std::printf("first line\n");
        std::printf("second");
        int size = ExposeScene_GetOutputFileBufferSize(scene);
        if (size != 17)
            return 1;
        if (Copy(scene, size) != "first line\nsecond")
            return 2;
        if (ExposeScene_GetOutputFileBufferSize(scene) != 0)
            return 3;
        // Output still in the stdio buffer at the copy is flushed into it, not lost with the emptied file.
        std::printf("pending");
        if (Copy(scene, 7) != "pending")
            return 4;
        std::printf("abcdef");
        ExposeScene_GetOutputFileBufferSize(scene);
        // A smaller buffer receives only its size, and nothing is written after it.
        std::string guarded = "xxxxxxxx";
        ExposeScene_CopyOutputFileToBuffer(scene, guarded.data(), 3);
        if (guarded != "abcxxxxx")
            return 5;
        std::fprintf(stderr, "to the error file");
        if (ExposeScene_GetErrorOutputFileBufferSize(scene) != 17)
            return 6;
        std::string error(17, '\0');
        ExposeScene_CopyErrorOutputFileToBuffer(scene, error.data(), 17);
        if (error != "to the error file" || ExposeScene_GetOutputFileBufferSize(scene) != 0)
            return 7;
        std::printf("last words\n");
        ExposeScene_Destroy(scene);
        std::printf("back on the console\n");
        return 0;
    });
    EXPECT_EQ(status, 0);
    // The destroy line and the last output stay in the file; later output went to the original descriptor.
    std::string left = ReadFile(At("tolvane_stdout_redirection.txt"));
    EXPECT_EQ(left, "last words\nZUD Avi objects successfully destroyed!\n");
    EXPECT_EQ(ReadFile(At("tolvane_stderr_redirection.txt")), "");
}

TEST_F(ExposeSceneCapture, WithTheFlagOffNothingIsCapturedOrCopied)
{
    int status = InChild([] {
        ExposeScene* scene = MakeHandle(false);
        if (ExposeScene_GetOutputFileBufferSize(scene) != 0 || ExposeScene_GetErrorOutputFileBufferSize(scene) != 0)
            return 1;
        std::string buffer = "untouched";
        ExposeScene_CopyOutputFileToBuffer(scene, buffer.data(), 9);
        ExposeScene_CopyErrorOutputFileToBuffer(scene, buffer.data(), 9);
        if (buffer != "untouched")
            return 2;
        // Turned on later: no capture runs yet, so the size is -1 until a copy's clear step starts it.
        scene->SetRedirectStdHandles(true);
        if (ExposeScene_GetOutputFileBufferSize(scene) != -1)
            return 3;
        ExposeScene_CopyOutputFileToBuffer(scene, buffer.data(), 9);
        if (buffer != "untouched")
            return 4;
        std::printf("now captured");
        if (ExposeScene_GetOutputFileBufferSize(scene) != 12)
            return 5;
        // Turned off while running: the destructor still gives the descriptors back.
        scene->SetRedirectStdHandles(false);
        ExposeScene_Destroy(scene);
        std::printf("after");
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(At("tolvane_stdout_redirection.txt")), "now capturedZUD Avi objects successfully destroyed!\n");
}

// Two capturing handles share the capture: the descriptors come back when the last one goes, whichever it is.
TEST_F(ExposeSceneCapture, DescriptorsReturnWhenTheLastHandleGoesInAnyOrder)
{
    for (bool firstGoesFirst : {true, false}) {
        int status = InChild([firstGoesFirst] {
            ExposeScene* first = MakeHandle(true);
            std::printf("from the first");
            ExposeScene* second = MakeHandle(true); // empties the shared file as it starts
            std::printf("shared");
            if (ExposeScene_GetOutputFileBufferSize(first) != 6 || ExposeScene_GetOutputFileBufferSize(second) != 6)
                return 1;
            ExposeScene_Destroy(firstGoesFirst ? first : second);
            std::printf("|still captured");
            ExposeScene_Destroy(firstGoesFirst ? second : first);
            std::printf("console again");
            return 0;
        });
        EXPECT_EQ(status, 0) << firstGoesFirst;
        std::string left = ReadFile(At("tolvane_stdout_redirection.txt"));
        EXPECT_EQ(left, "shared"
                        "ZUD Avi objects successfully destroyed!\n|still captured"
                        "ZUD Avi objects successfully destroyed!\n")
            << firstGoesFirst;
    }
}

TEST_F(ExposeSceneCapture, AFolderWithoutWritePermissionCapturesNothing)
{
    int status = InChild([] {
        if (chdir("/proc") != 0)
            return 1;
        ExposeScene* scene = MakeHandle(true);
        int size = ExposeScene_GetOutputFileBufferSize(scene);
        ExposeScene_Destroy(scene);
        return size == -1 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

// What others may plant where the standard-output capture file goes: the capture of that stream fails with its
// line and the handle goes on (the load of a missing file prints its lines on the console), and what was there
// is left as it was.
TEST_F(ExposeSceneCapture, APlantedLinkOrFifoIsNeitherFollowedNorEmptied)
{
    struct Case
    {
        const char* mWhat;
        const char* mLine;
    };
    const Case kCases[] = {
        {"link", "ERROR: ExposeScene capture file tolvane_stdout_redirection.txt not opened: Too many levels of "
                 "symbolic links\n"},
        {"dangling link", "ERROR: ExposeScene capture file tolvane_stdout_redirection.txt not opened: Too many "
                          "levels of symbolic links\n"},
        {"fifo", "ERROR: ExposeScene capture file tolvane_stdout_redirection.txt is not a regular file\n"},
    };
    for (const Case& c : kCases) {
        std::string what = c.mWhat;
        WriteFile(At("victim.txt"), "keep me");
        unlink(At("tolvane_stdout_redirection.txt").c_str());
        unlink(At("printed.txt").c_str());
        if (what == "link")
            ASSERT_EQ(symlink(At("victim.txt").c_str(), At("tolvane_stdout_redirection.txt").c_str()), 0);
        else if (what == "dangling link")
            ASSERT_EQ(symlink(At("created.txt").c_str(), At("tolvane_stdout_redirection.txt").c_str()), 0);
        else
            ASSERT_EQ(mkfifo(At("tolvane_stdout_redirection.txt").c_str(), 0600), 0);
        int status = InChild([] {
            alarm(30);
            int out = open("printed.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
                return 1;
            ExposeScene* scene = ExposeScene_LoadZozFromFile("missing.zoz", true);
            int size = ExposeScene_GetOutputFileBufferSize(scene);
            bool valid = ExposeScene_IsSceneValid(scene);
            ExposeScene_Destroy(scene);
            return scene && !valid && size == -1 ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << c.mWhat;
        std::string printed = ReadFile(At("printed.txt"));
        EXPECT_EQ(printed.rfind(c.mLine, 0), 0u) << c.mWhat << printed;
        EXPECT_NE(printed.find("ExposeScene: An error occurred while loading the scene...\n"), std::string::npos)
            << c.mWhat << printed;
        EXPECT_EQ(ReadFile(At("victim.txt")), "keep me") << c.mWhat;
        EXPECT_NE(access(At("created.txt").c_str(), F_OK), 0) << c.mWhat;
        struct stat planted;
        ASSERT_EQ(lstat(At("tolvane_stdout_redirection.txt").c_str(), &planted), 0) << c.mWhat;
        EXPECT_EQ(S_ISFIFO(planted.st_mode), what == "fifo") << c.mWhat;
        EXPECT_EQ(S_ISLNK(planted.st_mode), what != "fifo") << c.mWhat;
    }
}

} // namespace
