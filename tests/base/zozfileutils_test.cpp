/*
 * Checks reading lines from in-memory streams and copying, dating, renaming and deleting real
 * files. ReadLines calls FGets until it answers null and hands back the pieces, which are compared
 * with a table of texts and buffer sizes. The file tests share a fixture whose At turns a name
 * into a path; they write files, call ZozFileUtils and then look at what is on disk, after refused
 * copies as well as after successful ones.
 */
#include "zudavi/base/zozfileutils.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_folder.h"

using namespace zudavi;

namespace {

// Every line FGets answers for a non-empty text until it answers null (one call for size 1).
std::vector<std::string> ReadLines(const std::string& text, int size)
{
    std::vector<std::string> lines;
    std::string copy = text;
    FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (!file)
        return lines;
    // Filled with a non-zero byte, so that a line ends only where FGets itself wrote a terminator.
    std::vector<char> buffer(size_t(size > 0 ? size : 1), 'x');
    for (int guard = 0; guard < 32; ++guard) {
        char* line = ZozFileUtils::FGets(buffer.data(), size, file);
        if (!line)
            break;
        lines.push_back(line);
        // A buffer of one byte has room for the terminator alone, so a call can hand out no text
        // and repeating it would get no further.
        if (size == 1)
            break;
    }
    std::fclose(file);
    return lines;
}

TEST(ZozFileUtilsFGets, EndsLinesAtLineFeedsAndLoneCarriageReturns)
{
    struct Case
    {
        const char* text;
        int size;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {"ab\r\ncd", 10, {"ab\r\n", "cd"}},
        {"ab\r\ncd", 4, {"ab\r", "\n", "cd"}}, // no room for the pair's line feed
        {"a\rb\n", 10, {"a\r", "b\n"}},
        {"abcdef", 4, {"abc", "def"}},
        {"x\r", 10, {"x\r"}},
        {"\n\n", 10, {"\n", "\n"}},
        {"abc", 1, {""}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ReadLines(c.text, c.size), c.lines) << c.text << " size " << c.size;
}

TEST(ZozFileUtilsFGets, EndAndInvalidArguments)
{
    std::string empty = " ";
    FILE* file = fmemopen(empty.data(), 0, "r");
    ASSERT_NE(file, nullptr);
    // Reaching the end overwrites the buffer with an empty string, while a size of 0 or -1 leaves
    // it alone; the known text tells the two apart.
    char buffer[8] = "kept";
    EXPECT_EQ(ZozFileUtils::FGets(buffer, sizeof buffer, file), nullptr);
    EXPECT_STREQ(buffer, ""); // the empty text at the end
    std::strcpy(buffer, "kept");
    EXPECT_EQ(ZozFileUtils::FGets(buffer, 0, file), nullptr);
    EXPECT_EQ(ZozFileUtils::FGets(buffer, -1, file), nullptr);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(ZozFileUtils::FGets(buffer, 8, nullptr), nullptr);
    std::fclose(file);
}

class ZozFileUtilsTest : public zudavi_test::TempFolderTest
{
};

TEST_F(ZozFileUtilsTest, CopiesInBlocks)
{
    // Two mebibytes and 123 bytes, so a copy made in blocks of one mebibyte has a partial block at
    // its end.
    std::string big(2 * 1048576 + 123, '\0');
    // i * 131 alone would repeat every 256 bytes; adding i / 7 stretches the period to 1792, which
    // does not divide 1048576, so swapped or repeated blocks would show.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 131 + i / 7);
    WriteFile(At("big"), big);
    EXPECT_TRUE(ZozFileUtils::Copy(At("copy").c_str(), At("big").c_str()));
    EXPECT_EQ(ReadFile(At("copy")), big);

    WriteFile(At("empty"), "");
    WriteFile(At("old"), "previous");
    EXPECT_TRUE(ZozFileUtils::Copy(At("old").c_str(), At("empty").c_str()));
    EXPECT_TRUE(ZozFileUtils::Exist(At("old").c_str()));
    EXPECT_EQ(ReadFile(At("old")), "");

    // A source that cannot be opened must not leave an empty destination behind.
    EXPECT_FALSE(ZozFileUtils::Copy(At("never").c_str(), At("missing").c_str()));
    EXPECT_FALSE(ZozFileUtils::Exist(At("never").c_str()));
    EXPECT_FALSE(ZozFileUtils::Copy(At("no/such/folder").c_str(), At("big").c_str()));
}

TEST_F(ZozFileUtilsTest, CopyRefusesALinkAsDestination)
{
    WriteFile(At("source"), "new");
    WriteFile(At("target"), "precious");
    ASSERT_EQ(symlink(At("target").c_str(), At("link").c_str()), 0);
    EXPECT_FALSE(ZozFileUtils::Copy(At("link").c_str(), At("source").c_str()));
    EXPECT_EQ(ReadFile(At("target")), "precious");

    // A dangling link is not created through either.
    ASSERT_EQ(symlink(At("elsewhere").c_str(), At("dangling").c_str()), 0);
    EXPECT_FALSE(ZozFileUtils::Copy(At("dangling").c_str(), At("source").c_str()));
    EXPECT_FALSE(ZozFileUtils::Exist(At("elsewhere").c_str()));
}

TEST_F(ZozFileUtilsTest, CopyOntoItselfKeepsTheFile)
{
    WriteFile(At("same"), "keep me");
    EXPECT_FALSE(ZozFileUtils::Copy(At("same").c_str(), At("same").c_str()));
    // The same file under another spelling: comparing the two path strings would not notice it,
    // and opening the destination for writing would empty the source.
    EXPECT_FALSE(ZozFileUtils::Copy((At("") + "./same").c_str(), At("same").c_str()));
    EXPECT_EQ(ReadFile(At("same")), "keep me");
}

// /dev/full can be opened but fails writes for lack of space, so a copy has to check both its
// writes and the close that flushes the last buffered bytes.
TEST_F(ZozFileUtilsTest, CopyReportsFailedWrites)
{
    WriteFile(At("small"), "ten bytes!");
    EXPECT_FALSE(ZozFileUtils::Copy("/dev/full", At("small").c_str())); // fails only at the close
    WriteFile(At("large"), std::string(1048576 + 1, 'l'));
    EXPECT_FALSE(ZozFileUtils::Copy("/dev/full", At("large").c_str())); // a short block write
}

TEST_F(ZozFileUtilsTest, StatQueriesAndDates)
{
    EXPECT_EQ(ZozFileUtils::Size(At("missing").c_str()), 0);
    EXPECT_FALSE(ZozFileUtils::IsReadOnly(At("missing").c_str()));
    EXPECT_EQ(ZozFileUtils::GetLastDate(At("missing").c_str()), 0u);
    EXPECT_FALSE(ZozFileUtils::SetLastDate(At("missing").c_str(), 1000));

    WriteFile(At("f"), "12345");
    EXPECT_EQ(ZozFileUtils::Size(At("f").c_str()), 5);
    EXPECT_TRUE(ZozFileUtils::Exist(mRoot.c_str()));
    EXPECT_FALSE(ZozFileUtils::IsReadOnly(At("f").c_str()));
    ASSERT_EQ(chmod(At("f").c_str(), 0444), 0);
    EXPECT_TRUE(ZozFileUtils::IsReadOnly(At("f").c_str()));

    EnterRoot();
    // No x is made here, so the system could not walk through ./x/.. and the call succeeds only if
    // the path is first shortened as text.
    EXPECT_TRUE(ZozFileUtils::SetLastDate("./x/../f", 1234567890u)); // resolved against the work folder
    EXPECT_EQ(ZozFileUtils::GetLastDate(At("f").c_str()), 1234567890u);
    struct stat info;
    ASSERT_TRUE(GetFileStat(info, "f"));
    EXPECT_EQ(info.st_atime, 1234567890);

    EXPECT_TRUE(ZozFileUtils::Rename("f", "g"));
    EXPECT_FALSE(ZozFileUtils::Exist("f"));
    EXPECT_TRUE(ZozFileUtils::Delete("g"));
    EXPECT_FALSE(ZozFileUtils::Delete("g"));
    EXPECT_FALSE(GetFileStat(info, nullptr));
    EXPECT_EQ(OpenFileW(nullptr, "r"), nullptr);
}

} // namespace
