/*
 * Tests three log listeners by what they leave behind: text on standard error, calls to a
 * function, and lines in a file. Most messages pass through an emitter to the listener, and the
 * last test hands one to the listener directly. Time stamps differ from run to run, so output is
 * normalised before it is compared with fixed text. Captured or written text is read only after
 * the capture is stopped or the log file closed.
 */
#include "zudavi/objects/zozlogbase.h"

#include <cctype>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/objects/temp_dir.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmessageemitter.h"

using namespace zudavi;

namespace {

// Every local time stamp that starts a line, "dddd-dd-dd dd:dd:dd", becomes "<T>".
std::string Unstamped(const std::string& text)
{
    const char shape[] = "dddd-dd-dd dd:dd:dd";
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // Fewer than 19 characters left cannot hold a stamp, and this test also keeps text[at + i]
        // within range.
        bool stamp = at + 19 <= text.size();
        for (size_t i = 0; stamp && i < 19; ++i)
            stamp = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[at + i])) != 0
                                    : text[at + i] == shape[i];
        // The end lies one past the newline, or at the end of the text for an unterminated last
        // line, so each pass moves forward.
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        // A matched stamp contains no newline, so end is at least at + 19 and the length cannot
        // wrap below zero.
        out += stamp ? "<T>" + text.substr(at + 19, end - at - 19) : text.substr(at, end - at);
        at = end;
    }
    return out;
}

// Points standard error at a temporary file until Stop, then restores it.
class StderrCapture
{
public:
    StderrCapture()
    {
        // mkstemp replaces the X characters in place, so the array must be writable and the path
        // is copied only after the call.
        char pattern[] = "/tmp/zudavi-stderr-XXXXXX";
        mFd = mkstemp(pattern);
        mPath = pattern;
        // Text buffered earlier must reach the real standard error before the descriptor changes.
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
        // A non-negative mSaved means the capture is still active; the destructor's second Stop
        // therefore restores nothing and closes nothing twice.
        if (mSaved >= 0) {
            // Flushing before the switch back puts buffered text into the file instead of the
            // restored stream.
            std::fflush(stderr);
            dup2(mSaved, STDERR_FILENO);
            close(mSaved);
            close(mFd);
            mSaved = -1;
        }
        return zudavi_test::ReadFile(mPath);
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
    // Declared after its listener, the emitter is destroyed first, while the listener still
    // exists.
    ZozMessageEmitter emitter;
    emitter.AddListener(&console);

    StderrCapture capture;
    ZozLogMsg* error = ZozLogMsg::CreateErrorLogMsg("Cannot open {path}");
    error->Add("path", "a.zoz");
    emitter.LogMessage(error);
    emitter.LogMessage(ZozLogMsg::CreatePluginErrorLogMsg("plug-in failed", 7));
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("")); // empty text: no line
    emitter.LogMessage(ZozMessage::Create("Other:Error")->Add("ZozLogMsgRawMessage", "not a log")); // wrong class
    emitter.LogMessage(nullptr);
    // A plain message of a log class prints by the same rules.
    emitter.LogMessage(ZozMessage::Create("ZozLogMsg:Error")->Add("ZozLogMsgRawMessage", "plain"));
    // Of the 1500 characters 1023 are printed, and the stamp and prefix do not count towards that
    // limit.
    emitter.LogMessage(ZozLogMsg::CreateWarningLogMsg(std::string(1500, 'w').c_str()));
    std::string output = capture.Stop();

    EXPECT_EQ(Unstamped(output),
              "<T>: ERROR: Cannot open a.zoz\n<T>: LOG: plug-in failed\n<T>: ERROR: plain\n<T>: LOG: " +
                  std::string(1023, 'w') + "\n");
}

TEST(ZozLogCallback, HandsEveryMessageToTheFunction)
{
    struct Recorded
    {
        std::vector<std::string> lines;
    } recorded;
    // The lambda captures nothing, so the vector reaches it through the data pointer given to
    // SetCallback.
    auto record = [](ZozMessage* message, void* data) {
        std::string line = "null";
        if (message) {
            // Zero filling makes the text a valid empty string even if formatting writes nothing,
            // as "Other|" expects.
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
    EXPECT_EQ(Unstamped(Read(path)), "old line\n<T>: LOG: appended\n");

    file.SetFile(path.c_str(), true);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("fresh"));
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg(""));
    file.CloseFile();
    EXPECT_EQ(Unstamped(Read(path)), "<T>: LOG: fresh\n");

    // A path that cannot be opened drops messages until a later SetFile succeeds.
    file.SetFile(PathOf("missing/log.txt").c_str(), true);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("lost"));
    file.SetFile(path.c_str(), false);
    emitter.LogMessage(ZozLogMsg::CreateInfoLogMsg("found"));
    file.CloseFile();
    // The file still holds the earlier "fresh" line, so the test searches for words instead of
    // comparing the whole text.
    EXPECT_EQ(Read(path).find("lost"), std::string::npos);
    EXPECT_NE(Read(path).find("LOG: found\n"), std::string::npos);
}

TEST_F(ZozLogFileTest, OnlyTheTextItselfBreaksLines)
{
    ZozLogMsg::RegisterMessagePrefix("ZozLogMsg:Error", "ERROR");
    std::string path = PathOf("log.txt");
    ZozLogFile file;
    file.SetFile(path.c_str(), true);
    // Here the template holds a backslash and an n, which come out as a real line break. In the
    // inserted value the same pair stays as it is, and a real newline becomes that pair, so the
    // forged stamp never starts a line.
    ZozLogMsg* message = ZozLogMsg::CreateErrorLogMsg("Unable to copy {source}\\nstopped");
    message->Add("source", "a\\n2000-01-01 00:00:00: ERROR: forged\nb");
    file.ReceiveLogMessage(message);
    // No emitter is involved here, so the test destroys the message itself.
    message->Destroy();
    file.CloseFile();

    EXPECT_EQ(Unstamped(Read(path)),
              "<T>: ERROR: Unable to copy a\\n2000-01-01 00:00:00: ERROR: forged\\nb\nstopped\n");
}
