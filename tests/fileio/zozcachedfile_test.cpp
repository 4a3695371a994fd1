#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zozcachedfile.h"

using zudavi::ZozCachedFile;
using zudavi::ZozFile;

namespace {

class ZozCachedFileTest : public zudavi_test::TempFolderTest
{
protected:
    // Reads every line through a buffered file of the given buffer size and line buffer size.
    std::vector<std::string> Lines(const std::string& content, size_t bufferSize, size_t lineSize)
    {
        std::string path = At("lines.txt");
        WriteFile(path, content);
        ZozCachedFile file;
        file.SetBufferSize(bufferSize);
        EXPECT_TRUE(file.Open(path.c_str(), ZozFile::eReadOnly));
        std::vector<std::string> lines;
        std::vector<char> line(lineSize);
        while (file.ReadString(line.data(), lineSize))
            lines.emplace_back(line.data());
        return lines;
    }
};

struct LineCase
{
    const char* content;
    size_t bufferSize;
    size_t lineSize;
    std::vector<std::string> expected;
};

TEST_F(ZozCachedFileTest, LinesKeepTheirEndingsAcrossBufferBoundaries)
{
    const LineCase cases[] = {
        {"a\nb\n", 8192, 64, {"a\n", "b\n"}},
        {"a\r\nb", 8192, 64, {"a\r\n", "b"}},
        {"a\rb\r", 8192, 64, {"a\r", "b\r"}},
        {"a\r\nb", 2, 64, {"a\r\n", "b"}},           // "\r\n" split by a refill
        {"ab\r\ncd", 3, 64, {"ab\r\n", "cd"}},       // the "\n" begins the next buffer
        {"ab\rcd", 3, 64, {"ab\r", "cd"}},           // the byte after a lone "\r" is left for the next line
        {"abcdefgh\n", 4, 64, {"abcdefgh\n"}},       // file an exact multiple of the buffer
        {"abcd", 4, 64, {"abcd"}},                   // last line without ending, exact multiple
        {"abcdef\n", 8192, 4, {"abc", "def", "\n"}}, // line longer than the line buffer
        {"ab\r\n", 8192, 4, {"ab\r", "\n"}},         // no room for "\n", terminator and one more
        {"a\r\n", 8192, 4, {"a\r", "\n"}},
        {"a\r\n", 8192, 5, {"a\r\n"}},
        {"", 8192, 64, {}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Lines(c.content, c.bufferSize, c.lineSize), c.expected)
            << "'" << c.content << "' buffer " << c.bufferSize << " line " << c.lineSize;
}

TEST_F(ZozCachedFileTest, OpenRules)
{
    ZozCachedFile missing;
    EXPECT_FALSE(missing.Open(At("missing").c_str(), ZozFile::eReadOnly));
    EXPECT_FALSE(zudavi_test::TempFolderTest::ReadFile(At("missing")).size());
    ZozCachedFile append;
    EXPECT_FALSE(append.Open(At("append").c_str(), ZozFile::eCreateAppend));

    WriteFile(At("x"), "xyz");
    ZozCachedFile readWrite;
    ASSERT_TRUE(readWrite.Open(At("x").c_str(), ZozFile::eReadWrite));
    EXPECT_EQ(readWrite.GetFileMode(), ZozFile::eReadOnly);
    EXPECT_EQ(readWrite.GetSize(), 0);
    EXPECT_FALSE(readWrite.Truncate(0));

    ZozCachedFile capped;
    capped.SetBufferSize(size_t(1) << 30);
    ASSERT_TRUE(capped.Open(At("x").c_str(), ZozFile::eReadOnly));
    EXPECT_EQ(capped.GetBufferSize(), ZozCachedFile::kMaxBufferSize);
}

TEST_F(ZozCachedFileTest, WritesPatchesAndReadsBack)
{
    std::string path = At("w.bin");
    std::string expected;
    {
        ZozCachedFile file;
        file.SetBufferSize(16);
        ASSERT_TRUE(file.Open(path.c_str(), ZozFile::eCreateReadWrite));
        // Small writes, a patch inside the buffer, a patch behind it, and a write larger than the buffer.
        for (int i = 0; i < 40; ++i) {
            char c = char('a' + i % 26);
            EXPECT_EQ(file.Write(&c, 1), 1u);
            expected += c;
        }
        file.Seek(38);
        EXPECT_EQ(file.Write("XY", 2), 2u);
        expected.replace(38, 2, "XY");
        file.Seek(2);
        EXPECT_EQ(file.Write("PQ", 2), 2u);
        expected.replace(2, 2, "PQ");
        file.Seek(0, ZozFile::eEnd);
        EXPECT_EQ(file.Tell(), 40);
        std::string big(50, 'z');
        EXPECT_EQ(file.Write(big.data(), big.size()), big.size());
        expected += big;
        EXPECT_EQ(file.Tell(), 90);
    }
    EXPECT_EQ(ReadFile(path), expected);

    ZozCachedFile reader;
    reader.SetBufferSize(16);
    ASSERT_TRUE(reader.Open(path.c_str(), ZozFile::eReadOnly));
    char bytes[100] = {};
    EXPECT_EQ(reader.Read(bytes, 10), 10u);
    reader.Seek(3);
    EXPECT_EQ(reader.Tell(), 3);
    EXPECT_EQ(reader.Read(bytes, 40), 40u);
    EXPECT_EQ(std::string(bytes, 40), expected.substr(3, 40));
    EXPECT_EQ(reader.Read(bytes, 100), 47u);
    EXPECT_EQ(reader.Read(bytes, 1), 0u);
    EXPECT_TRUE(reader.EndOfFile());
}

TEST_F(ZozCachedFileTest, SeekingBackInsideTheBufferReadsNoFile)
{
    std::string path = At("seek.bin");
    WriteFile(path, "0123456789");
    ZozCachedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), ZozFile::eReadOnly));
    char bytes[8] = {};
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    // The file changes on disk; bytes served again from the buffer are the ones read before.
    WriteFile(path, "abcdefghij");
    file.Seek(2);
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "2345");
    file.Seek(-5, ZozFile::eBegin); // before the start: nothing moves
    EXPECT_EQ(file.Tell(), 6);
}

TEST_F(ZozCachedFileTest, SeekingBackAfterTheEndReadsTheBufferAgain)
{
    std::string path = At("kept.bin");
    WriteFile(path, "0123456789");
    ZozCachedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), ZozFile::eReadOnly));
    char bytes[8] = {};
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    // A look at the size, then back: the bytes come from the buffer (the file's new bytes are not read), and the
    // reads after them go on from the file where the buffer ends.
    file.Seek(0, ZozFile::eEnd);
    EXPECT_EQ(file.Tell(), 10);
    WriteFile(path, "abcdefghijKLMN");
    file.Seek(6);
    EXPECT_EQ(file.Tell(), 6);
    ASSERT_EQ(file.Read(bytes, 6), 6u);
    EXPECT_EQ(std::string(bytes, 6), "6789KL");
    EXPECT_EQ(file.Tell(), 12);
}

TEST_F(ZozCachedFileTest, APositionPastWhatTheFileReachesReadsNothing)
{
    std::string path = At("far.bin");
    WriteFile(path, std::string(20000, 'z'));
    ZozCachedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), ZozFile::eReadOnly));
    char bytes[16] = {};
    // The end word of a hostile record: the file cannot seek there, and no read may bring the bytes of where the
    // file stayed, nor add the buffer to that position.
    file.Seek(0x7fffffffffffffffLL);
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
    char line[16];
    EXPECT_EQ(file.ReadString(line, sizeof line), nullptr);
    // A sum past the range moves nothing.
    file.Seek(10);
    file.Seek(0x7fffffffffffffffLL, ZozFile::eCurrent);
    EXPECT_EQ(file.Tell(), 10);
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "zzzz");
}

} // namespace
