/*
 * Checks a file object that works either on a disk file or on a stream supplied by the caller.
 * Disk files follow the C open modes, including buffering, so a write error may surface only at a
 * later flush or at Close. With a stream, calls are passed on, the counts it returns are limited
 * to the request, and operations without a stream counterpart fail. Closing resets the mode and
 * path, and a closed object answers with zero, null or false, except that closing it again
 * succeeds.
 */
#include "zudavi/base/zozfile.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozstream.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

class ZozFileTest : public zudavi_test::TempFolderTest
{
};

TEST_F(ZozFileTest, OpenRefusesMissingFoldersAndBadModes)
{
    ZozFile file;
    EXPECT_FALSE(file.Open(At("missing").c_str(), ZozFile::eReadOnly, true));
    EXPECT_FALSE(file.Open(At("missing").c_str(), ZozFile::eReadWrite, false)); // "r+t" needs the file
    // On Linux a C read mode can open a folder and only the reads then fail, so Open has to refuse
    // folders by itself in all five modes.
    for (int mode = 1; mode <= 5; ++mode)
        EXPECT_FALSE(file.Open(mRoot.c_str(), ZozFile::EMode(mode), true)) << "mode " << mode;
    EXPECT_FALSE(file.Open(At("x").c_str(), ZozFile::EMode(6), true));
    EXPECT_FALSE(file.Open(At("x").c_str(), ZozFile::EMode(0), true));
    EXPECT_FALSE(file.Open(static_cast<const char*>(nullptr), ZozFile::eCreateWriteOnly, true));
    EXPECT_FALSE(file.IsOpen());
    // The refused modes must not have created the file on the way.
    EXPECT_EQ(access(At("x").c_str(), F_OK), -1);
}

TEST_F(ZozFileTest, ModesWriteAsTheirCModes)
{
    struct Case
    {
        ZozFile::EMode mode;
        bool binary;
        size_t written;
        const char* after;
    };
    // Read-only writes nothing; read-write overwrites from the start and keeps the tail; the two
    // create modes empty the file first; append adds at the end.
    const Case kCases[] = {
        {ZozFile::eReadOnly, true, 0, "abcd"},       {ZozFile::eReadWrite, false, 2, "XYcd"},
        {ZozFile::eCreateWriteOnly, true, 2, "XY"},  {ZozFile::eCreateReadWrite, false, 2, "XY"},
        {ZozFile::eCreateAppend, true, 2, "abcdXY"},
    };
    for (const Case& c : kCases) {
        std::string path = At("m" + std::to_string(int(c.mode)));
        WriteFile(path, "abcd");
        ZozFile file;
        ASSERT_TRUE(file.Open(path.c_str(), c.mode, c.binary));
        EXPECT_EQ(file.GetFileMode(), c.mode);
        EXPECT_STREQ(file.GetFilePathName(), path.c_str());
        EXPECT_EQ(file.Write("XY", 2), c.written);
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(ReadFile(path), c.after) << "mode " << int(c.mode);
        EXPECT_EQ(file.GetFileMode(), ZozFile::EMode(0));
        EXPECT_STREQ(file.GetFilePathName(), "");
    }
    ZozFile created;
    ASSERT_TRUE(created.Open(At("new").c_str(), ZozFile::eCreateWriteOnly, true));
    // The object must be closed before it can be opened again; the first file stays open.
    EXPECT_FALSE(created.Open(At("other").c_str(), ZozFile::eCreateWriteOnly, true)); // already open
}

TEST_F(ZozFileTest, ReadSeekSizeAndTruncate)
{
    WriteFile(At("f"), "0123456789");
    ZozFile file;
    ASSERT_TRUE(file.Open(At("f").c_str(), ZozFile::eReadWrite, true));
    file.Seek(3);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.Tell(), 3); // restored
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_STREQ(buffer, "3456");
    file.Seek(-2, ZozFile::eEnd);
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    // Reading exactly up to the end does not set the end-of-file state; the read after it, which
    // finds nothing, does.
    EXPECT_FALSE(file.EndOfFile());
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_TRUE(file.EndOfFile());

    // In an update mode, C requires a reposition between reading and writing on the same file. The
    // write then turns the content into "ab23456789".
    file.Seek(0);
    EXPECT_EQ(file.Write("ab", 2), 2u);
    EXPECT_TRUE(file.Truncate(4)); // the buffered bytes land before the cut
    EXPECT_FALSE(file.Truncate(-1));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(At("f")), "ab23");
}

TEST_F(ZozFileTest, ReadStringWordsAndLines)
{
    WriteFile(At("w"), "  hello world\nline two\r\nend");
    ZozFile file;
    ASSERT_TRUE(file.Open(At("w").c_str(), ZozFile::eReadOnly, false));
    char buffer[32];
    // A size of 4 leaves 3 characters plus the terminator, so the word is split and the next call
    // continues with "lo".
    EXPECT_STREQ(file.ReadString(buffer, 4, true), "hel"); // width from the buffer size
    EXPECT_STREQ(file.ReadString(buffer, sizeof buffer, true), "lo");
    EXPECT_STREQ(file.ReadString(buffer, sizeof buffer, true), "world");
    // One byte has room for the terminator only, so the call is refused without consuming input.
    EXPECT_EQ(file.ReadString(buffer, 1, true), nullptr);
    // The word read stopped before the line break, so the next line read returns just that. Line
    // reads keep their ending, "\r\n" included.
    EXPECT_STREQ(file.ReadString(buffer, sizeof buffer, false), "\n");
    EXPECT_STREQ(file.ReadString(buffer, sizeof buffer, false), "line two\r\n");
    EXPECT_STREQ(file.ReadString(buffer, sizeof buffer, true), "end");
    EXPECT_EQ(file.ReadString(buffer, sizeof buffer, true), nullptr);
}

TEST_F(ZozFileTest, WriteFormatKeepsLongTextAndReportsFailedWrites)
{
    std::string longText(20000, 'z');
    ZozFile file;
    ASSERT_TRUE(file.Open(At("fmt").c_str(), ZozFile::eCreateWriteOnly, false));
    EXPECT_TRUE(file.WriteFormat("%d:%s|", 42, longText.c_str()));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(At("fmt")), "42:" + longText + "|"); // not cut at 16,383

    // A formatted zero byte is written with the rest, not taken for the end of the text.
    ASSERT_TRUE(file.Open(At("nul").c_str(), ZozFile::eCreateWriteOnly, false));
    EXPECT_TRUE(file.WriteFormat("a%cb", 0));
    EXPECT_TRUE(file.Close());
    // The explicit length is needed because a string built from the literal alone would end at the
    // zero.
    EXPECT_EQ(ReadFile(At("nul")), std::string("a\0b", 3));

    ZozFile full;
    // Linux accepts opening this device but fails each write that reaches it for lack of space.
    ASSERT_TRUE(full.Open("/dev/full", ZozFile::eCreateWriteOnly, true));
    // The text is larger than the usual stdio buffer, so the failure shows during the call instead
    // of at the close.
    EXPECT_FALSE(full.WriteFormat("%s", longText.c_str()));
    EXPECT_NE(full.GetLastError(), 0);
    full.ClearError();
    EXPECT_EQ(full.GetLastError(), 0);
    EXPECT_TRUE(full.WriteFormat("%s", "short")); // only buffered so far
    EXPECT_FALSE(full.Close());                   // the flush at the close fails
}

TEST_F(ZozFileTest, OpenTemporaryCreatesAPrivateFile)
{
    ZozFile file;
    ASSERT_TRUE(file.OpenTemporary(mRoot.c_str(), "tolp", true));
    EXPECT_EQ(file.GetFileMode(), ZozFile::eCreateReadWrite);
    std::string name = file.GetFilePathName();
    // Searching backwards from position 0 can match only at the start, so this tests the folder
    // and prefix.
    EXPECT_EQ(name.rfind(mRoot + "/tolp", 0), 0u) << name;
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    // The mask drops the file type bits; only the owner may read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(file.Write("data", 4), 4u);
    file.Seek(0);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_STREQ(buffer, "data");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.OpenTemporary(At("missing").c_str(), "tolp", true));
}

TEST(ZozFileClosed, AnswersNothing)
{
    ZozFile file;
    char buffer[4] = "abc";
    // A recognisable value, to show that the call leaves the size alone when nothing is open.
    size_t memSize = 7;
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Read(buffer, 3), 0u);
    EXPECT_EQ(file.Write(buffer, 3), 0u);
    EXPECT_EQ(file.ReadString(buffer, 4, false), nullptr);
    EXPECT_FALSE(file.WriteFormat("%s", "x"));
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_FALSE(file.EndOfFile());
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.GetLastError(), 0);
    file.GetMemoryFileInfo(nullptr, memSize);
    EXPECT_EQ(memSize, 7u);
    EXPECT_FALSE(file.IsOpen() || file.IsStream());
}

TEST(ZozFileStream, PassesThroughTheStream)
{
    MemoryStream stream("0123456789");
    int data = 0;
    ZozFile file;
    // The cast selects the stream overload, which a bare null would leave ambiguous.
    EXPECT_FALSE(file.Open(static_cast<ZozStream*>(nullptr), nullptr, nullptr));
    ASSERT_TRUE(file.Open(&stream, &data, "ignored"));
    EXPECT_EQ(stream.mOpenData, &data);
    EXPECT_TRUE(file.IsStream());

    file.Seek(4);
    EXPECT_EQ(file.GetSize(), 10);
    // Finding the size must not lose the position, as with a disk file.
    EXPECT_EQ(file.Tell(), 4);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "456");
    // The end of the data ends the line even without a line break.
    EXPECT_STREQ(file.ReadString(buffer, sizeof buffer, false), "789");
    file.Seek(0, ZozFile::eEnd);
    EXPECT_EQ(file.Write("ab", 2), 2u);
    EXPECT_EQ(stream.mBytes, "0123456789ab");

    // Formatted writing, truncation and the end-of-file state are not available on a stream and
    // report false even though the object is open.
    EXPECT_FALSE(file.WriteFormat("%s", "x"));
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_FALSE(file.EndOfFile());
    stream.mError = 5;
    EXPECT_EQ(file.GetLastError(), 5);
    file.ClearError();
    EXPECT_EQ(stream.mError, 0);

    EXPECT_TRUE(file.Close());
    EXPECT_EQ(stream.mCloseCalls, 1);
    EXPECT_TRUE(file.IsStream()); // kept after closing
    EXPECT_TRUE(file.Close());
    // The second Close succeeds but must not reach the stream again.
    EXPECT_EQ(stream.mCloseCalls, 1);

    stream.mOpenResult = false;
    // A stream that refuses to open leaves the file closed.
    EXPECT_FALSE(file.Open(&stream, nullptr, nullptr));
    EXPECT_FALSE(file.IsOpen());
}

TEST(ZozFileStream, DestructorClosesButKeepsTheStream)
{
    MemoryStream stream("x");
    {
        ZozFile file;
        ASSERT_TRUE(file.Open(&stream, nullptr, nullptr));
    }
    // The stream outlives the file object, which closes it once but does not delete it.
    EXPECT_EQ(stream.mCloseCalls, 1);
}

// A stream whose byte counts cannot be trusted.
class LyingStream : public MemoryStream
{
public:
    int Read(void*, int size) const override
    {
        mLastSize = size;
        return mAnswer;
    }
    int Write(const void*, int size) override
    {
        mLastSize = size;
        return mAnswer;
    }
    int mAnswer = 0;
    // Mutable because Read is const yet has to record the size it was asked for.
    mutable int mLastSize = 0;
};

TEST(ZozFileStream, CountsStayWithinTheRequest)
{
    LyingStream stream;
    ZozFile file;
    ASSERT_TRUE(file.Open(&stream, nullptr, nullptr));
    char buffer[4];
    struct Case
    {
        int answer;
        size_t expected;
    };
    // For a 4-byte request, 1000 is cut to 4. Negative answers become 0; converted directly to
    // size_t they would turn into huge counts.
    const Case kCases[] = {{2, 2}, {4, 4}, {1000, 4}, {-1, 0}, {INT_MIN, 0}};
    for (const Case& c : kCases) {
        stream.mAnswer = c.answer;
        EXPECT_EQ(file.Read(buffer, sizeof buffer), c.expected) << c.answer;
        EXPECT_EQ(file.Write(buffer, sizeof buffer), c.expected) << c.answer;
    }
    // Sizes beyond int reach the stream as INT_MAX, not as a wrapped negative.
    stream.mAnswer = 0;
    EXPECT_EQ(file.Read(buffer, size_t(1) << 32), 0u);
    EXPECT_EQ(stream.mLastSize, INT_MAX);
    // Cut to 32 bits this size would be 5, a plausible but wrong request. The sizes exceed the
    // real buffer, which works only because this stream never touches it.
    EXPECT_EQ(file.Write(buffer, (size_t(1) << 32) + 5), 0u);
    EXPECT_EQ(stream.mLastSize, INT_MAX);
}

} // namespace
