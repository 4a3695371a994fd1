/*
 * Checks the text that ZozIO writes for fields, blocks, arrays, strings and comments. WriteText
 * runs a callback of write calls between the file header and the close, over a stream in memory,
 * and Body checks and strips the fixed header so that a test can compare just what its callback
 * produced. The table test holds exact text for short cases, while the two wrapping tests work out
 * where long lines must break. The last test drives ZozIO directly, because it needs a binary file
 * and states with no file open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

using zudavi::ZozIO;
using zudavi::ZozStatus;
using zudavi_test::MemoryStream;

namespace {

constexpr char kHeader[] = "; ZOZ 7.7.0 project file\n; ----------------------------------------------------\n\n";

// Writes a text file over a memory stream and answers its text after the three header lines.
std::string WriteText(const std::function<void(ZozIO&)>& body, bool zoz7 = true, int version = 7700)
{
    // The stream and status are declared outside the inner scope so that both can still be read
    // once the ZozIO is destroyed; an error raised as late as its destructor would show in the
    // check below.
    MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(version >= 7500 ? ZozIO::eBinary64 : ZozIO::eBinary32, status);
        io.Zoz7Support(zoz7);
        EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, version, false));
        EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
        EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
        body(io);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

std::string Body(const std::string& file)
{
    size_t header = std::strlen(kHeader);
    // For a file shorter than the header, substr clamps and the comparison fails without throwing.
    // The size check on the return is needed because substr throws when its start lies past the
    // end.
    EXPECT_EQ(file.substr(0, header), kHeader);
    return file.size() >= header ? file.substr(header) : std::string();
}

struct GoldenCase
{
    const char* what;
    std::function<void(ZozIO&)> write;
    const char* text;
};

TEST(ZozIOAsciiWrite, GoldenRecords)
{
    const int ints[3] = {1, 2, 3};
    // Expected texts are exact, down to the space after an array's closing brace. The single float
    // 1e-7 is expected as 0, while the same value as a double, or inside a float array, is
    // expected as 1e-07.
    const GoldenCase cases[] = {
        {"int array at depth 0",
         [&](ZozIO& io) {
             io.FieldWriteBegin("KeyTime");
             io.FieldWriteArrayI(3, ints);
             io.FieldWriteEnd();
         },
         "KeyTime: *3 {\n\ta: 1,2,3\n} \n"},
        {"float 1.5", [](ZozIO& io) { io.FieldWriteF("F", 1.5f); }, "F: 1.5\n"},
        {"float 2.0", [](ZozIO& io) { io.FieldWriteF("F", 2.0f); }, "F: 2\n"},
        {"float 0.0", [](ZozIO& io) { io.FieldWriteF("F", 0.0f); }, "F: 0\n"},
        {"float 1e-7", [](ZozIO& io) { io.FieldWriteF("F", 1e-7f); }, "F: 0\n"},
        {"float -0.25", [](ZozIO& io) { io.FieldWriteF("F", -0.25f); }, "F: -0.25\n"},
        {"float 100", [](ZozIO& io) { io.FieldWriteF("F", 100.0f); }, "F: 100\n"},
        {"double 0.1", [](ZozIO& io) { io.FieldWriteD("D", 0.1); }, "D: 0.1\n"},
        {"double 1e-7", [](ZozIO& io) { io.FieldWriteD("D", 1e-7); }, "D: 1e-07\n"},
        {"double 100", [](ZozIO& io) { io.FieldWriteD("D", 100.0); }, "D: 100\n"},
        {"integers",
         [](ZozIO& io) {
             // The values sit at or past type limits: 4000000000 does not fit a signed 32-bit
             // integer and -9000000000 needs 64 bits. Bytes must come out as numbers, not
             // characters, and true as 1.
             io.FieldWriteBegin("N");
             io.FieldWriteI(-7);
             io.FieldWriteUI(4000000000u);
             io.FieldWriteLL(-9000000000LL);
             io.FieldWriteShort(-3);
             io.FieldWriteUShort(65535);
             io.FieldWriteByte(-1);
             io.FieldWriteUByte(255);
             io.FieldWriteB(true);
             io.FieldWriteEnd();
         },
         "N: -7,4000000000,-9000000000,-3,65535,-1,255,1\n"},
        {"quote as second character",
         [](ZozIO& io) {
             io.FieldWriteBegin("C");
             io.FieldWriteCH('x');
             io.FieldWriteCH('"');
             io.FieldWriteEnd();
         },
         "C: x,&quot;\n"},
        {"string escapes", [](ZozIO& io) { io.FieldWriteC("S", "a\"b\nc\rd%s\\"); }, "S: \"a&quot;b&lf;c&cr;d%s\\\"\n"},
        {"two strings",
         [](ZozIO& io) {
             // Strings are separated by a comma and a space, unlike the bare comma between
             // numbers, and an empty string keeps its pair of quotes.
             io.FieldWriteBegin("P");
             io.FieldWriteS("Model::Cube");
             io.FieldWriteS("");
             io.FieldWriteEnd();
         },
         "P: \"Model::Cube\", \"\"\n"},
        {"quoted names",
         [](ZozIO& io) {
             // A space or a colon forces quotes around a name. Quotes already there are kept and a
             // missing one is completed, so neither "Already" nor the two halves end up doubly
             // quoted.
             io.FieldWriteI("My Field", 1);
             io.FieldWriteI("a:b", 2);
             io.FieldWriteI("Plain9", 3);
             io.FieldWriteI("\"Already\"", 4);
             io.FieldWriteI("\"Half", 5);
             io.FieldWriteI("Half\"", 6);
         },
         "\"My Field\": 1\n\"a:b\": 2\nPlain9: 3\n\"Already\": 4\n\"Half\": 5\n\"Half\": 6\n"},
        {"block with value and without",
         [](ZozIO& io) {
             io.FieldWriteObjectBegin("Model", "Model::Cube", "Mesh");
             // With no value before the brace, the expected text has two spaces between the colon
             // and the brace.
             io.FieldWriteBegin("Inner");
             io.FieldWriteBlockBegin();
             io.FieldWriteI("Deep", 1);
             io.FieldWriteBlockEnd();
             io.FieldWriteEnd();
             io.FieldWriteObjectEnd();
         },
         "Model: \"Model::Cube\" {\n\tType: \"Mesh\"\n\tInner:  {\n\t\tDeep: 1\n\t}\n}\n"},
        {"empty array",
         [](ZozIO& io) {
             io.FieldWriteBegin("E");
             io.FieldWriteArrayD(0, nullptr);
             io.FieldWriteEnd();
         },
         "E: *0 {\n\ta: \n} \n"},
        {"item array and floats",
         [](ZozIO& io) {
             const float f[4] = {0.5f, 1.0f / 3.0f, -2.0f, 1e-7f};
             io.FieldWriteBegin("V");
             io.FieldWriteI(1);
             // The count is in items and the last argument is the values per item, so 2 items of 2
             // give the *4 in the text.
             io.FieldWriteArrayF(2, f, 2);
             io.FieldWriteEnd();
         },
         "V: 1,*4 {\n\ta: 0.5,0.3333333,-2,1e-07\n} \n"},
        {"raw chunks",
         [](ZozIO& io) {
             // Each chunk is base64 encoded by itself, so padding can appear in the middle of the
             // field: "ab" gives YWI= before "xyz" gives eHl6.
             io.FieldWriteBegin("R");
             io.FieldWriteR("ab", 2);
             io.FieldWriteR("", 0);
             io.FieldWriteR("xyz", 3);
             io.FieldWriteEnd();
         },
         "R: \"YWI=\",\n \"\",\n \"eHl6\"\n"},
        {"comment",
         [](ZozIO& io) {
             // The %d must survive as it stands, so comment text is not treated as a format
             // string. An empty comment gives a bare line end with no semicolon.
             io.WriteComments(" 100%d done");
             io.WriteComments("");
         },
         "; 100%d done\n\n"},
    };
    for (const GoldenCase& c : cases)
        EXPECT_EQ(Body(WriteText(c.write)), c.text) << c.what;
}

TEST(ZozIOAsciiWrite, HeaderForEveryVersion)
{
    EXPECT_EQ(WriteText([](ZozIO&) {}, false, 6100).substr(0, 25), "; ZOZ 6.1.0 project file\n");
    EXPECT_EQ(WriteText([](ZozIO&) {}), kHeader);
}

TEST(ZozIOAsciiWrite, ValuesWrapPastTheLineWidth)
{
    struct Case
    {
        int depth;
        bool zoz7;
        int width;
    };
    for (Case c : {Case{0, false, 120}, Case{2, false, 120}, Case{3, true, 256}}) {
        std::string body = Body(WriteText(
            [&](ZozIO& io) {
                for (int d = 0; d < c.depth; ++d) {
                    io.FieldWriteBegin("B");
                    io.FieldWriteBlockBegin();
                }
                io.FieldWriteBegin("Values");
                // Every value from 1000000 to 1000099 has seven digits, which lets the test
                // predict the break by arithmetic.
                for (int i = 0; i < 100; ++i)
                    io.FieldWriteI(1000000 + i);
                io.FieldWriteEnd();
                for (int d = 0; d < c.depth; ++d) {
                    io.FieldWriteBlockEnd();
                    io.FieldWriteEnd();
                }
            },
            c.zoz7));
        size_t start = body.find("Values: ");
        ASSERT_NE(start, std::string::npos);
        size_t lineEnd = body.find('\n', start);
        // Gives 4, 8 and 13 for depths 0, 2 and 3. It serves both as the starting column and as
        // the number of spaces that open the continuation line.
        int indent = c.depth * c.depth + 4;
        // The first line ends after the value that took the column past the width.
        int column = indent;
        int values = 0;
        // The first value takes 7 columns and later ones 8 with their comma. At depth 0 the column
        // goes 4, 11, 19 and so on to 123, the first past 120, after 15 values; the line is then 8
        // + 7 + 14 * 8 = 127 characters from the field name.
        while (column <= c.width) {
            column += values ? 8 : 7;
            ++values;
        }
        EXPECT_EQ(lineEnd - start, std::string("Values: ").size() + 7 + size_t(values - 1) * 8) << c.depth;
        // The separating comma opens the continuation line, after the indent, and does not end the
        // line before it.
        EXPECT_EQ(body.substr(lineEnd + 1, size_t(indent) + 1), std::string(size_t(indent), ' ') + ",") << c.depth;
    }
}

TEST(ZozIOAsciiWrite, LongArraysBreakOnlyBetweenItems)
{
    std::vector<int> values(3 * 2000);
    // The remainders vary from one to five digits, so line breaks cannot fall at a regular
    // spacing.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int(i * 7919 % 100000);
    std::string body = Body(WriteText([&](ZozIO& io) {
        io.FieldWriteBegin("A");
        io.FieldWriteArrayI(2000, values.data(), 3);
        io.FieldWriteEnd();
    }));
    size_t open = body.find("\ta: ");
    ASSERT_NE(open, std::string::npos);
    size_t close = body.rfind("} ");
    std::string data = body.substr(open + 4, close - open - 4);
    size_t lines = 0;
    size_t index = 0;
    for (size_t start = 0; start < data.size();) {
        size_t end = data.find('\n', start);
        std::string line = data.substr(start, end - start);
        ++lines;
        EXPECT_LT(line.size(), 2049u + 40u);
        // Every line holds whole items of three.
        size_t commas = size_t(std::count(line.begin(), line.end(), ','));
        // A line ending in a comma holds as many values as commas; the last line has no trailing
        // comma and holds one more. So "1,2,3," and "1,2,3" both count as 3.
        index += commas + (line.back() == ',' ? 0 : 1);
        if (line.back() == ',') {
            EXPECT_EQ(index % 3, 0u) << lines;
        }
        start = end + 1;
    }
    EXPECT_EQ(index, values.size());
    // Guards against the loop passing on output that was hardly broken at all.
    EXPECT_GT(lines, 5u);
}

TEST(ZozIOAsciiWrite, CommentsOnBinaryOrClosedFiles)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    // Before any project is created, a comment is ignored without an error, unlike the call after
    // ProjectReset at the end, which must set a failure.
    io.WriteComments("nothing open");
    EXPECT_FALSE(status.Error());
    MemoryStream stream;
    ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, true));
    size_t size = stream.mBytes.size();
    io.WriteComments("binary gets none");
    EXPECT_FALSE(status.Error());
    io.ProjectClose();
    EXPECT_GE(stream.mBytes.size(), size);
    EXPECT_EQ(stream.mBytes.find("binary gets none"), std::string::npos);
    // A stream with its file layers but no file open.
    io.ProjectReset();
    io.WriteComments("closed");
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
}

} // namespace
