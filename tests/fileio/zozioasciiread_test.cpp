/*
 * Checks how the text form of ZOZ files is parsed, recognised by its header line and read back.
 * The lowest tests parse a string directly through TextLevel, which lays a field list over an
 * in-memory file and shows a record as one joined string. The others go through ZozIO, on text
 * spelled out by hand or written into a MemoryStream first. WriteLevel and CheckLevel must change
 * together, as one expects the names and values the other wrote. A block is passed over while its
 * level is parsed and entered later from the position noted for it, so some tests compare or forge
 * such positions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"

using zudavi::ZozChainedFile;
using zudavi::ZozFile;
using zudavi::ZozIO;
using zudavi::ZozIOField;
using zudavi::ZozIOFieldList;
using zudavi::ZozStatus;
using zudavi_test::MemoryStream;

namespace {

// Runs the body between creating and closing a text project (the last argument of ProjectCreate
// picks text) and returns the bytes the stream gathered.
std::string WriteText(const std::function<void(ZozIO&)>& body)
{
    MemoryStream stream;
    ZozStatus status;
    {
        // The inner scope ends the writer before the status and the bytes are looked at. The
        // status is declared outside it because the writer reports into it and the check comes
        // after the writer is gone.
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        EXPECT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, false));
        body(io);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

// One text level parsed straight from memory.
class TextLevel
{
public:
    // The position is the offset in the text where parsing starts: 0 for the top level, or a value
    // from Block() to parse the inside of a block as a level of its own. The file is opened on
    // mText, the member copy, so a temporary string may be passed in.
    explicit TextLevel(const std::string& text, long long position = 0)
        : mText(text), mFile(0, nullptr, ZozFile::EMode(0), true)
    {
        mFile.OpenReadOnly(mText.data(), mText.size());
        mList = std::make_unique<ZozIOFieldList>(&mFile, position, false, false, ZozIO::eBinary64);
        EXPECT_TRUE(mList->Parse());
    }
    // The values of one instance, joined by "|".
    std::string Values(const char* name, int instance = 0)
    {
        ZozIOField* field = mList->FindField(name);
        if (!field || instance >= field->GetInstanceCount())
            return "<none>";
        std::string joined;
        auto* record = field->GetInstance(instance);
        for (int k = 0; k < record->GetValueCount(); ++k)
            joined += (k ? "|" : "") + std::string(record->GetValueC(k, false));
        return joined;
    }
    // Gives the offset just inside the braces of the name's first instance, ready to be passed to
    // another TextLevel, or -1 when the level has no such name.
    long long Block(const char* name)
    {
        ZozIOField* field = mList->FindField(name);
        return field ? field->GetInstance(0)->GetExtensionPosition() : -1;
    }

    // The order of these three members matters: the file reads from the text and the list reads
    // from the file, so they are built in this order and destroyed in the reverse one.
    std::string mText;
    ZozChainedFile mFile;
    std::unique_ptr<ZozIOFieldList> mList;
};

// One text with the number of fields its level must have, and the joined values expected for one
// of those names.
struct ParseCase
{
    const char* text;
    int fields;
    const char* name;
    const char* values;
};

TEST(ZozIOAsciiParse, LineShapes)
{
    // The rows fix some rules that are easy to break. Indentation does not nest, so the tabbed B
    // is a second field beside A. Values before any name go to a field with an empty name. A
    // closing brace at the top ends the level, and B after it is not seen. An unclosed quote runs
    // to the end of the text, newline included. Of the entities shown, quot, lf and cr are decoded
    // while amp stays as written.
    const ParseCase cases[] = {
        {"A: 232\n\tB: 5\n", 2, "B", "5"},
        {"A: 232\n\tB: 5\n", 2, "A", "232"},
        {"My Field: 1\n", 1, "My Field", "1"},
        {"\"Quoted name\": 1\n", 1, "Quoted name", "1"},
        {"P: \"Lcl\", \"Lcl\", \"\", \"A\",1,2,3\n", 1, "P", "Lcl|Lcl||A|1|2|3"},
        {"S: \"a{b}\" , 1\n", 1, "S", "a{b}|1"},
        {"E: \"&quot;x&quot;&lf;&cr;&amp;\"\n", 1, "E", "\"x\"\n\r&amp;"},
        {"; a comment\n\n; more\nA: 1\nB: 2\n", 2, "B", "2"},
        {"A: 1,2", 1, "A", "1|2"},
        {"A: 1\n}\nB: 2\n", 1, "A", "1"},
        {"1,2\nA: 3\n", 2, "", "1|2"},
        {"R: \"YWI=\",\n \"eHl6\"\n", 1, "R", "YWI=|eHl6"},
        {"A: ,,\"\",,\n", 1, "A", ""},
        {"A: x\xff y\n", 1, "A", "x|y"},
        {"A: \"open\n", 1, "A", "open\n"},
    };
    for (const ParseCase& c : cases) {
        TextLevel level(c.text);
        EXPECT_EQ(level.mList->GetFieldCount(), c.fields) << c.text;
        EXPECT_EQ(level.Values(c.name), c.values) << c.text;
    }
}

TEST(ZozIOAsciiParse, BlocksBecomeMarkers)
{
    // The brace inside D's quoted value is there to show that a quoted brace neither opens nor
    // closes a block.
    std::string text = "; head\nO: 1,\"x\",\"y\" {\n\tC: 2\n\tD: \"}\" {\n\t\tE: 1\n\t}\n}\nN: 3\n";
    TextLevel level(text);
    EXPECT_EQ(level.Values("O"), "1|x|y");
    // The noted position is one past the opening brace. Here the comment line takes 7 characters
    // and the brace is the 14th of the next line, at offset 20, so the block of O is at 21.
    EXPECT_EQ(level.Block("O"), (long long)text.find('{') + 1);
    EXPECT_EQ(level.Values("N"), "3");
    EXPECT_EQ(level.Values("C"), "<none>");
    // The block read from its marker ends at its own closing brace.
    TextLevel inner(text, level.Block("O"));
    EXPECT_EQ(inner.mList->GetFieldCount(), 2);
    EXPECT_EQ(inner.Values("C"), "2");
    EXPECT_EQ(inner.Values("D"), "}");
    // Positions count from the start of the whole text and not from the block being parsed, so the
    // block nested in O must lie further on than O's own.
    EXPECT_GT(inner.Block("D"), level.Block("O"));
    EXPECT_EQ(inner.Values("N"), "<none>");
}

TEST(ZozIOAsciiParse, FirstLineOpeningABlockKeepsItsDepth)
{
    // No blank line first: the nested lines come in a later fill and stay out of the level.
    TextLevel level("O: 1 {\n\tC: 2\n}\nN: 3\n");
    EXPECT_EQ(level.Values("O"), "1");
    EXPECT_EQ(level.Values("C"), "<none>");
    EXPECT_EQ(level.Values("N"), "3");
}

TEST(ZozIOAsciiParse, LongLinesStayWhole)
{
    // One value of 20000 characters has to come back as a single token, with the 7 after it still
    // a value of the same record.
    std::string value(20000, 'q');
    TextLevel level("\nL: \"" + value + "\",7\n");
    EXPECT_EQ(level.Values("L"), value + "|7");
    // Tokens larger than the level's token blocks, between small ones, and records of more than eight values.
    std::string huge(150000, 'h');
    // Small records stand before, between and after the two huge ones, so a token that overwrote
    // or lost its neighbour's storage would show in A, C or E. C has ten values to pass the limit
    // of eight.
    TextLevel mixed("\nA: 1,2\nB: \"" + huge + "\",3\nC: 4,5,6,7,8,9,10,11,12,13\nD: \"" + huge + "\"\nE: 14\n");
    EXPECT_EQ(mixed.Values("A"), "1|2");
    EXPECT_EQ(mixed.Values("B"), huge + "|3");
    EXPECT_EQ(mixed.Values("C"), "4|5|6|7|8|9|10|11|12|13");
    EXPECT_EQ(mixed.Values("D"), huge);
    EXPECT_EQ(mixed.Values("E"), "14");
}

TEST(ZozIOAsciiParse, ForgedMarkersAreCheckedOnEntry)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    // A number followed by @ is the marker form of a block, written here by hand as if the parser
    // had left it. The number is a position, so -5 is recognised as a block but cannot be entered,
    // while 0 does not count as a block at all.
    std::string text = "; ZOZ 7.7.0 project file\nA: -5@\nB: 99999999999999999999999@\nC: *5 9@\nD: 0@\n";
    ASSERT_TRUE(io.ProjectOpen(text.data(), unsigned(text.size()), nullptr));
    // Blocks only lie after their level's start, so no walk comes back to where it was.
    ASSERT_TRUE(io.FieldReadBegin("A"));
    EXPECT_TRUE(io.FieldReadIsBlock());
    EXPECT_FALSE(io.FieldReadBlockBegin());
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile);
    // The error from A would otherwise stay in the status while the next markers are tried.
    status.Clear();
    // A marker number past any file saturates and names an empty block.
    ASSERT_TRUE(io.FieldReadBegin("B"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_EQ(io.FieldGetCount(), 0);
    // Leaves the empty block again, so that D and C are looked up in the top level and not inside
    // B.
    io.FieldReadBlockEnd();
    ASSERT_TRUE(io.FieldReadBegin("D"));
    EXPECT_FALSE(io.FieldReadIsBlock());
    ASSERT_TRUE(io.FieldReadBegin("C"));
    // The count starts at -1 so that the 0 expected below can only come from the call. A refused
    // array still gives a pointer that is not null, and callers have to go by the count.
    int count = -1;
    EXPECT_NE(io.FieldReadArrayI(count), nullptr);
    EXPECT_EQ(count, 0);
}

// A header line, the binary type the reader is made with, and the outcome. The version is compared
// only when the file opens, so the refused rows simply carry 0 there.
struct HeaderCase
{
    const char* line;
    ZozIO::BinaryType type;
    bool opens;
    int version;
    ZozStatus::EStatusCode code;
};

TEST(ZozIOAsciiHeader, Recognition)
{
    // Two kinds of refusal are told apart: a line that is not a header gives eFailure, and a
    // proper header with an unacceptable number gives eInvalidFileVersion. Versions count a
    // thousand for each major, as 7.5.0 gives 7500, so the major 4294965 goes past what a 32-bit
    // int holds and must be refused, not wrapped round to a small number.
    const HeaderCase cases[] = {
        {"; ZOZ 7.5.0 project file", ZozIO::eBinary64, true, 7500, ZozStatus::eSuccess},
        {"; ZOZ 6.1.0 PROJECT FILE", ZozIO::eBinary32, true, 6100, ZozStatus::eSuccess},
        {"; Vudured 4.5 project file", ZozIO::eBinary32, true, 4050, ZozStatus::eSuccess},
        {"; Vudured 1.5 project file", ZozIO::eBinary32, true, 1000, ZozStatus::eSuccess},
        {"; Vudured 4.2 project file", ZozIO::eBinary32, true, 4200, ZozStatus::eSuccess},
        {"; ZOZ 4.5 project file", ZozIO::eBinary32, true, 4500, ZozStatus::eSuccess},
        {"; ZOZ 7.7.0 project", ZozIO::eBinary64, false, 0, ZozStatus::eFailure},
        {"; ZOZ 7,7,0 project file", ZozIO::eBinary64, false, 0, ZozStatus::eFailure},
        {"# ZOZ 7.7.0 project file", ZozIO::eBinary64, false, 0, ZozStatus::eFailure},
        {"; ZOZ -7.7.0 project file", ZozIO::eBinary64, false, 0, ZozStatus::eFailure},
        {"; ZOZ 8.0.0 project file", ZozIO::eBinary64, false, 0, ZozStatus::eInvalidFileVersion},
        {"; ZOZ 99999999999999999999999.0.0 project file", ZozIO::eBinary64, false, 0, ZozStatus::eInvalidFileVersion},
        {"; ZOZ 4294965.9.99 project file", ZozIO::eBinary64, false, 0, ZozStatus::eInvalidFileVersion},
        {"", ZozIO::eBinary64, false, 0, ZozStatus::eFailure},
    };
    for (const HeaderCase& c : cases) {
        ZozStatus status;
        ZozIO io(c.type, status);
        io.Zoz7Support(true);
        // One record follows each header, so a file that opens also proves that reading goes on
        // correctly after the header line.
        std::string text = std::string(c.line) + "\nA: 1\n";
        bool opened = io.ProjectOpen(text.data(), unsigned(text.size()), nullptr);
        EXPECT_EQ(opened, c.opens) << c.line;
        EXPECT_EQ(status.GetCode(), c.code) << c.line;
        if (opened) {
            EXPECT_FALSE(io.IsBinary());
            EXPECT_EQ(io.GetFileVersionNumber(), c.version) << c.line;
            EXPECT_EQ(io.FieldReadI("A", 0), 1) << c.line;
        } else {
            EXPECT_NE(std::string(status.GetErrorString()), "") << c.line;
        }
    }
}

// Every value type, then a block holding the same at the next depth, down to depth 3.
void WriteLevel(ZozIO& io, int depth)
{
    // Both ends of the int range are included. The lowest is written as a subtraction because
    // 2147483648 does not fit an int before the minus sign is applied.
    const int ints[6] = {1, -2, 3, 2147483647, -2147483647 - 1, 0};
    const double doubles[3] = {0.1, -1e300, 1e-7};
    const float floats[3] = {1.5f, -0.125f, 3e10f};
    const long long longs[2] = {-9000000000LL, 9000000000LL};
    const bool bools[3] = {true, false, true};
    const unsigned char bytes[3] = {0, 128, 255};
    // The one value that changes with the depth: -7, -8, -9 and -10 for depths 0 to 3. A reader
    // that stayed in the wrong level would find every other record equal and fail here.
    io.FieldWriteI("I", -7 - depth);
    io.FieldWriteUI("UI", 4000000000u);
    io.FieldWriteLL("LL", -9000000000LL);
    io.FieldWriteULL("ULL", 9000000000000000000ULL);
    io.FieldWriteShort("Sh", -300);
    io.FieldWriteB("B", true);
    io.FieldWriteF("F", 0.5f);
    io.FieldWriteD("D", 1.0 / 3.0);
    io.FieldWriteCH("CH", '"');
    // Quotes, braces and a line break all mean something in the text form itself, so this value
    // comes back whole only if they are escaped or quoted properly.
    io.FieldWriteC("C", "text with \"quotes\", {braces}\nand a line");
    io.FieldWriteR("R", "\x01\x02\x03", 3);
    // A text record holds one block, so one array per record.
    io.FieldWriteBegin("ArrI");
    // Two groups of three ints, which the reader gets back as one flat count of 6.
    io.FieldWriteArrayI(2, ints, 3);
    io.FieldWriteEnd();
    io.FieldWriteBegin("ArrD");
    io.FieldWriteArrayD(3, doubles);
    io.FieldWriteEnd();
    io.FieldWriteBegin("ArrF");
    io.FieldWriteArrayF(3, floats);
    io.FieldWriteEnd();
    io.FieldWriteBegin("ArrL");
    io.FieldWriteArrayLL(2, longs);
    io.FieldWriteEnd();
    io.FieldWriteBegin("ArrB");
    io.FieldWriteArrayB(3, bools);
    io.FieldWriteEnd();
    io.FieldWriteBegin("ArrC");
    io.FieldWriteArrayBytes(3, bytes);
    io.FieldWriteEnd();
    // Stops the recursion after depth 3, so a start at 0 writes four nested levels and a start at
    // 2 writes two. CheckLevel carries the same limit.
    if (depth < 3) {
        io.FieldWriteObjectBegin("Child", "Model::Child");
        WriteLevel(io, depth + 1);
        io.FieldWriteObjectEnd();
    }
}

// Reads one level by name and goes down into Child as WriteLevel did. An ASSERT that fails returns
// from this call alone, so the levels above still run their closing calls and the rest of the test
// goes on.
void CheckLevel(ZozIO& io, int depth)
{
    EXPECT_EQ(io.FieldReadI("I"), -7 - depth);
    EXPECT_EQ(io.FieldReadUI("UI"), 4000000000u);
    EXPECT_EQ(io.FieldReadLL("LL"), -9000000000LL);
    EXPECT_EQ(io.FieldReadULL("ULL"), 9000000000000000000ULL);
    EXPECT_EQ(io.FieldReadShort("Sh"), -300);
    EXPECT_TRUE(io.FieldReadB("B"));
    EXPECT_EQ(io.FieldReadF("F"), 0.5f);
    // The scalar double gets a tolerance of 1e-15, while the array elements further down are
    // compared exactly.
    EXPECT_NEAR(io.FieldReadD("D"), 1.0 / 3.0, 1e-15);
    EXPECT_EQ(io.FieldReadCH("CH"), '"');
    EXPECT_STREQ(io.FieldReadC("C"), "text with \"quotes\", {braces}\nand a line");
    int size = 0;
    const void* raw = io.FieldReadR("R", &size);
    // Stops here on a wrong size, because the comparison below reads three bytes from the pointer.
    ASSERT_EQ(size, 3);
    EXPECT_EQ(std::memcmp(raw, "\x01\x02\x03", 3), 0);
    int count = 0;
    ASSERT_TRUE(io.FieldReadBegin("ArrI"));
    const int* ints = io.FieldReadArrayI(count);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(ints[3], 2147483647);
    EXPECT_EQ(ints[4], -2147483647 - 1);
    ASSERT_TRUE(io.FieldReadBegin("ArrD"));
    const double* doubles = io.FieldReadArrayD(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(doubles[0], 0.1);
    EXPECT_EQ(doubles[1], -1e300);
    ASSERT_TRUE(io.FieldReadBegin("ArrF"));
    const float* floats = io.FieldReadArrayF(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(floats[1], -0.125f);
    EXPECT_EQ(floats[2], 3e10f);
    ASSERT_TRUE(io.FieldReadBegin("ArrL"));
    const long long* longs = io.FieldReadArrayLL(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(longs[1], 9000000000LL);
    ASSERT_TRUE(io.FieldReadBegin("ArrB"));
    const bool* bools = io.FieldReadArrayB(count);
    ASSERT_EQ(count, 3);
    EXPECT_TRUE(bools[0] && !bools[1] && bools[2]);
    ASSERT_TRUE(io.FieldReadBegin("ArrC"));
    const unsigned char* bytes = io.FieldReadArrayBytes(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(bytes[1], 128);
    if (depth < 3) {
        ASSERT_TRUE(io.FieldReadBegin("Child"));
        // The class name is the record's own value and is read before its block is entered. The
        // closing calls then run in the reverse order: block first, record second.
        EXPECT_STREQ(io.FieldReadC(), "Model::Child");
        ASSERT_TRUE(io.FieldReadBlockBegin());
        CheckLevel(io, depth + 1);
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
}

TEST(ZozIOAsciiRoundTrip, TreeOfEveryValueType)
{
    std::string text = WriteText([](ZozIO& io) { WriteLevel(io, 0); });
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(text.data(), unsigned(text.size()), nullptr)) << status.GetErrorString();
    // WriteText names no version, so this is the one a new project gets by default.
    EXPECT_EQ(io.GetFileVersionNumber(), 7700);
    CheckLevel(io, 0);
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
}

TEST(ZozIOAsciiRoundTrip, ArrayBlocksOfTheWrongShape)
{
    // The number after the star is the count an array declares, and the block holds its elements.
    // Too many, too few, a second field, a nested block, a negative or enormous count and no block
    // at all must each read as an empty array, not as a partly filled one.
    const char* bodies[] = {
        "A: *3 {\n\ta: 1,2,3,4\n} \n",
        "A: *3 {\n\ta: 1,2\n} \n",
        "A: *0 {\n\ta: \n} \n",
        "A: *3 {\n\ta: 1\n\tb: 2,3\n} \n",
        "A: *3 {\n\ta: 1,2 {\n\t}\n\t3\n} \n",
        "A: *-3 {\n\ta: 1,2,3\n} \n",
        "A: *2147483647 {\n\ta: 1\n} \n",
        "A: *3\n",
    };
    for (const char* body : bodies) {
        std::string text = std::string("; ZOZ 7.7.0 project file\n\n") + body;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(text.data(), unsigned(text.size()), nullptr));
        ASSERT_TRUE(io.FieldReadBegin("A"));
        int count = -1;
        EXPECT_NE(io.FieldReadArrayI(count), nullptr);
        EXPECT_EQ(count, 0) << body;
    }
}

TEST(ZozIOAsciiRoundTrip, ArrayTokensReadAsTheCFunctionsReadThem)
{
    // One array block with what it must give when read as doubles and when read as ints. The two
    // can differ for the same token.
    struct Case
    {
        const char* block;
        double d[3];
        int i[3];
    };
    // Ints stop at the first character that does not fit: 0x10 is 16 as a double but 0 as an int,
    // and -2.5e1 is -25 but -2. 4294967297 is one more than 2 to the 32nd, so its low 32 bits
    // leave 1 as an int. 1e-310 lies below the normal range of a double and is expected as 0. The
    // sign of -0 is not checked, as -0.0 equals 0.0.
    const Case cases[] = {
        {"\ta: +1, 0x10,3\n", {1, 16, 3}, {1, 0, 3}},
        {"\ta: 1e-310,-2.5e1,\n-7\n", {0, -25, -7}, {1, -2, -7}},
        {"\n; a comment\n\ta: 4294967297,\"5\",  6 \n", {4294967297.0, 5, 6}, {1, 5, 6}},
        {"\ta: -0,007,9x\n", {-0.0, 7, 9}, {0, 7, 9}},
    };
    for (const Case& c : cases) {
        std::string text = std::string("; ZOZ 7.7.0 project file\n\nA: *3 {") + c.block + "} \n";
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(text.data(), unsigned(text.size()), nullptr));
        int count = 0;
        ASSERT_TRUE(io.FieldReadBegin("A"));
        const double* read = io.FieldReadArrayD(count);
        ASSERT_EQ(count, 3) << c.block;
        // The next array read on the instance frees this one.
        const double d[3] = {read[0], read[1], read[2]};
        ASSERT_TRUE(io.FieldReadBegin("A"));
        const int* i = io.FieldReadArrayI(count);
        ASSERT_EQ(count, 3) << c.block;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(d[k], c.d[k]) << c.block << " " << k;
            EXPECT_EQ(i[k], c.i[k]) << c.block << " " << k;
        }
    }
}

// A level left is kept for the next block: the next one, small, sees nothing of a large one before it, in
// either form, and a text level gives back a buffer grown large.
TEST(ZozIOAsciiRoundTrip, SiblingBlocksAfterALargeOne)
{
    // With 3000 such records a Big block holds over 300000 characters of text, against a single
    // number in Small.
    const std::string text(100, 't');
    for (bool binary : {false, true}) {
        MemoryStream stream;
        ZozStatus written;
        {
            ZozIO io(ZozIO::eBinary64, written);
            io.Zoz7Support(true);
            ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, binary));
            // Small stands between two large blocks, so a level is reused both after growing and
            // before it has to grow again.
            for (const char* block : {"Big", "Small", "Big"}) {
                io.FieldWriteBegin(block);
                io.FieldWriteBlockBegin();
                if (block[0] == 'B') {
                    for (int i = 0; i < 3000; ++i) {
                        io.FieldWriteBegin("V");
                        io.FieldWriteS((text + std::to_string(i)).c_str());
                        io.FieldWriteEnd();
                    }
                } else {
                    io.FieldWriteI("I", 7);
                }
                io.FieldWriteBlockEnd();
                io.FieldWriteEnd();
            }
            ASSERT_TRUE(io.ProjectClose());
        }
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr)) << binary;
        for (const char* block : {"Big", "Small", "Big"}) {
            ASSERT_TRUE(io.FieldReadBegin(block)) << block << binary;
            ASSERT_TRUE(io.FieldReadBlockBegin()) << block << binary;
            if (block[0] == 'B') {
                // Each V was written under its own begin and end, so they are 3000 instances of
                // one field, the last at index 2999.
                ASSERT_EQ(io.FieldGetInstanceCount("V"), 3000) << binary;
                ASSERT_TRUE(io.FieldReadBegin("V", 2999));
                EXPECT_EQ(std::string(io.FieldReadS()), text + "2999") << binary;
                EXPECT_EQ(io.FieldGetInstanceCount("I"), 0) << binary;
            } else {
                // Records left from the block before would raise this count or turn up under V.
                EXPECT_EQ(io.FieldGetCount(), 1) << binary;
                EXPECT_EQ(io.FieldGetInstanceCount("V"), 0) << binary;
                EXPECT_EQ(io.FieldReadI("I"), 7) << binary;
            }
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
    }
}

TEST(ZozIOAsciiRoundTrip, EveryTruncationFailsQuietly)
{
    std::string text = WriteText([](ZozIO& io) { WriteLevel(io, 2); });
    // Steps of 7 characters make the cuts fall at varied places: inside names, numbers, quotes and
    // braces, and at 0 for an empty file. A refused file must leave a message; in one that opens,
    // the reads below just have to return, whatever they find.
    for (size_t cut = 0; cut < text.size(); cut += 7) {
        std::string part = text.substr(0, cut);
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(part.data(), unsigned(part.size()), nullptr)) {
            EXPECT_NE(std::string(status.GetErrorString()), "") << cut;
            continue;
        }
        int count = 0;
        if (io.FieldReadBegin("ArrI"))
            io.FieldReadArrayI(count);
        // The block is left only if it was really entered, which keeps begin and end calls in
        // pairs.
        if (io.FieldReadBegin("Child") && io.FieldReadBlockBegin()) {
            io.FieldReadI("I");
            io.FieldReadBlockEnd();
        }
    }
}

} // namespace
