#include "zudavi/objects/zozlogbase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/objects/temp_dir.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmessageemitter.h"

using namespace zudavi;

namespace {

const char kStamp[] = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";

// Points standard error at a temporary file until Stop, then restores it.
class StderrCapture
{
public:
    StderrCapture()
    {
        char pattern[] = "/tmp/zudavi-stderr-XXXXXX";
        mFd = mkstemp(pattern);
        mPath = pattern;
        std::fflush(stderr);
        mSaved = dup(STDERR_FILENO);
        dup2(mFd, STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Stop();
        unlink(mPath.c_str());
    }
    std::string Stop()
    {
        if (mSaved >= 0) {
            std::fflush(stderr);
            dup2(mSaved, STDERR_FILENO);
            close(mSaved);
            close(mFd);
            mSaved = -1;
        }
        return zudavi_test::TempDir::Read(mPath);
    }

private:
    int mFd = -1;
    int mSaved = -1;
    std::string mPath;
};

class ZozLogFileTest : public zudavi_test::TempDir
{
};

} // namespace

TEST(ZozLogConsole, WritesOneLineToStandardError)
{
    ZozLogMsg::RegisterMessagePrefix("ZozLogMsg:Error", "ERROR");
    ZozLogConsole console("unused");
    ZozMessageEmitter emitter;
    emitter.AddListener(&console);

    StderrCapture capture;
    ZozLogMsg* error = ZozLogMsg::CreateErrorLogMsg("Cannot open {path}");
    error->Add("path", "a.zoz");
    emitter.LogMessage(error);
    emitter.LogMessage(ZozLogMsg::CreatePluginErrorLogMsg("plug-in failed", 7));
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg(""));              // empty text: no line
    emitter.LogMessage(ZozMessage::Create("Other:Error")->Add("ZozLogMsgRawMessage", "not a log")); // wrong class
    emitter.LogMessage(nullptr);
    emitter.LogMessage(ZozLogMsg::CreateWarningLogMsg(std::string(1500, 'w').c_str()));
    std::string output = capture.Stop();

    std::regex expected(std::string("^") + kStamp + ": ERROR: Cannot open a\\.zoz\n" + kStamp +
                        ": LOG: plug-in failed\n" + kStamp + ": LOG: w{1023}\n$");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST(ZozLogCallback, HandsEveryMessageToTheFunction)
{
    struct Recorded {
        std::vector<std::string> lines;
    } recorded;
    auto record = [](ZozMessage* message, void* data) {
        std::string line = "null";
        if (message) {
            char text[ZozLogBase::kTextBufferSize] = {};
            ZozLogMsg::FormatMessage(*message, text, sizeof text, nullptr);
            ZozString klass;
            message->Get(ZozMessage::sClassName, klass);
            line = std::string(klass.Buffer()) + "|" + text;
        }
        static_cast<Recorded*>(data)->lines.push_back(line);
    };

    ZozLogCallback callback("unused");
    ZozMessageEmitter emitter;
    emitter.AddListener(&callback);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("dropped")); // no function yet
    callback.SetCallback(record, &recorded);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("hello {who}")->Add("who", "world"));
    emitter.LogMessage(ZozMessage::Create("Other")); // no class test
    emitter.LogMessage(nullptr);
    EXPECT_EQ(recorded.lines, (std::vector<std::string>{"ZozLogMsg:Info|hello world", "Other|", "null"}));
}

TEST_F(ZozLogFileTest, AppendsOrOverwritesLines)
{
    std::string path = Write("log.txt", "old line\n");
    ZozLogFile file("unused");
    ZozMessageEmitter emitter;
    emitter.AddListener(&file);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("before any file")); // dropped

    file.SetFile(path.c_str(), false);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("appended"));
    file.CloseFile();
    EXPECT_TRUE(std::regex_match(Read(path), std::regex(std::string("^old line\n") + kStamp + ": LOG: appended\n$")))
        << Read(path);

    file.SetFile(path.c_str(), true);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("fresh"));
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg(""));
    file.CloseFile();
    EXPECT_TRUE(std::regex_match(Read(path), std::regex(std::string("^") + kStamp + ": LOG: fresh\n$")))
        << Read(path);

    // A path that cannot be opened drops messages until a later SetFile succeeds.
    file.SetFile(PathOf("missing/log.txt").c_str(), true);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("lost"));
    file.SetFile(path.c_str(), false);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("found"));
    file.CloseFile();
    EXPECT_EQ(Read(path).find("lost"), std::string::npos);
    EXPECT_NE(Read(path).find("LOG: found\n"), std::string::npos);
}

TEST_F(ZozLogFileTest, OnlyTheTextItselfBreaksLines)
{
    ZozLogMsg::RegisterMessagePrefix("ZozLogMsg:Error", "ERROR");
    std::string path = PathOf("log.txt");
    ZozLogFile file;
    file.SetFile(path.c_str(), true);
    ZozLogMsg* message = ZozLogMsg::CreateErrorLogMsg("Unable to copy {source}\\nstopped");
    message->Add("source", "a\\n2000-01-01 00:00:00: ERROR: forged\nb");
    file.ReceiveLogMessage(message);
    message->Destroy();
    file.CloseFile();

    std::regex expected(std::string("^") + kStamp +
                        ": ERROR: Unable to copy a\\\\n2000-01-01 00:00:00: ERROR: forged\\\\nb\nstopped\n$");
    EXPECT_TRUE(std::regex_match(Read(path), expected)) << Read(path);
}
