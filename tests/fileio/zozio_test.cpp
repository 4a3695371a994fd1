/*
 * Checks the binary reader and writer of ZozIO against files built by hand. Most tests either
 * write records through WriteFile and compare or reread the bytes, or assemble a file with
 * RecordBytes, damage it, and look at what the open and the status report. Reading goes down in
 * steps: open the project, open a section, begin a field, enter its block, then leave in the
 * reverse order. WriteTree and BuildTree describe one small tree in two independent ways, so an
 * error shared by the writer and the reader still shows up as a difference in bytes. Tests that
 * depend on the word size run for both the 32-bit and the 64-bit form.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/fileio/io_fixture.h"
#include "tests/fileio/record_bytes.h"
#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozmanager.h"

using zudavi::ZozIO;
using zudavi::ZozStatus;
using zudavi_test::FileHeader;
using zudavi_test::RecordBytes;
using zudavi_test::VersionFor;
using zudavi_test::WordSize;
using zudavi_test::WriteFile;

namespace {

// Top { Mid { Leaf } Mid { } } Other
void WriteTree(ZozIO& io)
{
    // Calls nest strictly: a field is begun, its block is opened inside it, and the block is
    // closed before the field. The second Mid opens and closes a block with nothing in it, which
    // still has to come back as a block and not as a plain field.
    io.FieldWriteBegin("Top");
    io.FieldWriteBlockBegin();
    io.FieldWriteBegin("Mid");
    io.FieldWriteBlockBegin();
    io.FieldWriteBegin("Leaf");
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Mid");
    io.FieldWriteBlockBegin();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("Other");
    io.FieldWriteEnd();
}

// Top-level records of the tree: the three section header records, "Top" and "Other".
constexpr int kTreeTopCount = 5;

// The same tree built by hand; at answers the record starts for damaging.
std::string BuildTree(int wordSize, uint32_t version, size_t* top = nullptr, size_t* mid = nullptr)
{
    // Begin answers the offset of the record it starts, and End takes that offset to fill in where
    // the record ends, so End has to come after everything the record contains. A Null closes each
    // list of nested records. Leaf and Other have no block and so get no Null of their own, while
    // the second Mid gets one although its list is empty.
    RecordBytes b(wordSize, FileHeader(version));
    b.SectionHeader();
    size_t a = b.Begin("Top");
    size_t m = b.Begin("Mid");
    size_t l = b.Begin("Leaf");
    b.End(l);
    b.Null();
    b.End(m);
    size_t m2 = b.Begin("Mid");
    b.Null();
    b.End(m2);
    b.Null();
    b.End(a);
    size_t o = b.Begin("Other");
    b.End(o);
    // This null record closes the top-level list, and the footer follows it. The 0 is the offset
    // at which the section starts, as in the tests with an extension section, where the second
    // footer gets that section's start.
    b.Null();
    b.Footer(0, version);
    if (top)
        *top = a;
    if (mid)
        *mid = m;
    return b.Bytes();
}

// Opens bytes from memory with ZOZ 7 support on.
bool Open(ZozIO& io, std::string& bytes, bool mainSection = true)
{
    // Support has to be on before the open, because the version is judged there: without it a 7100
    // file is refused, as WidthAndSupportRules shows. The tests declare bytes ahead of the ZozIO,
    // so the memory is still there for as long as the object lives.
    io.Zoz7Support(true);
    return io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, mainSection);
}

// The parameter is the word size of the records. The three words at the head of a record are 4
// bytes each in one form and 8 in the other, so offsets in these tests are computed from WordSize
// and not written as constants.
class ZozIOWidths : public ::testing::TestWithParam<ZozIO::BinaryType>
{
};

TEST_P(ZozIOWidths, WritesTheTreeByteForByte)
{
    ZozIO::BinaryType type = GetParam();
    std::string written = WriteFile(type, VersionFor(type), WriteTree);
    // Comparing whole files covers the end offsets, the null records, the section header records
    // and the footer at once. A change to any byte the writer makes must be matched in
    // RecordBytes, or this fails for both widths.
    EXPECT_EQ(written, BuildTree(WordSize(type), uint32_t(VersionFor(type))));
}

TEST_P(ZozIOWidths, ReadsTheTreeBack)
{
    ZozIO::BinaryType type = GetParam();
    std::string bytes = BuildTree(WordSize(type), uint32_t(VersionFor(type)));
    ZozStatus status;
    ZozIO io(type, status);
    ASSERT_TRUE(Open(io, bytes)) << status.GetErrorString();
    EXPECT_TRUE(io.IsBinary());
    EXPECT_EQ(io.GetFileVersionNumber(), VersionFor(type));
    EXPECT_EQ(io.ProjectGetCurrentSection(), 0);
    // Fields are counted by name, and the five top-level names are all different. The list is
    // alphabetical and not in file order: Top is written before Other but comes after it here.
    ASSERT_EQ(io.FieldGetCount(), kTreeTopCount);
    EXPECT_STREQ(io.FieldGetName(0), "CreationTime");
    EXPECT_STREQ(io.FieldGetName(1), "Creator");
    EXPECT_STREQ(io.FieldGetName(2), "FileId");
    EXPECT_STREQ(io.FieldGetName(3), "Other");
    EXPECT_STREQ(io.FieldGetName(4), "Top");
    // Other is begun and never ended before top is begun. A reader may go from one record to the
    // next of the same level this way.
    EXPECT_TRUE(io.FieldReadBegin("Other"));
    EXPECT_FALSE(io.FieldReadIsBlock());
    ASSERT_TRUE(io.FieldReadBegin("top")); // names compare without case
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_EQ(io.FieldGetInstanceCount("Mid"), 2);
    // Without an instance number, each begin of a name takes its next record. The first call gets
    // the Mid that holds Leaf, the second the empty one, and the third further down finds none
    // left and answers false.
    ASSERT_TRUE(io.FieldReadBegin("Mid"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_EQ(io.FieldGetCount(), 1);
    EXPECT_STREQ(io.FieldGetName(0), "Leaf");
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    ASSERT_TRUE(io.FieldReadBegin("Mid"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_EQ(io.FieldGetCount(), 0); // a block of the null record alone
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    EXPECT_FALSE(io.FieldReadBegin("Mid"));
    io.FieldReadBlockEnd();
    // Leaving the block of Top brings back the field list of the level above, so the count is that
    // of the top level again.
    EXPECT_EQ(io.FieldGetCount(), kTreeTopCount);
    EXPECT_FALSE(status.Error());

    // Reopening the main section starts again from the first record.
    EXPECT_FALSE(io.ProjectOpenSection(0)); // a section is open: no status
    EXPECT_FALSE(status.Error());
    io.ProjectCloseSection();
    ASSERT_TRUE(io.ProjectOpenMainSection());
    // Mid exists only inside Top, so missing it here shows that the reopened section stands at the
    // top level and not in the block visited earlier.
    EXPECT_TRUE(io.FieldReadBegin("Mid") == false && io.FieldReadBegin("Top"));
}

TEST_P(ZozIOWidths, NamesFromBuffersPrefixesAndNoName)
{
    ZozIO::BinaryType type = GetParam();
    std::string bytes = BuildTree(WordSize(type), uint32_t(VersionFor(type)));
    ZozStatus status;
    ZozIO io(type, status);
    ASSERT_TRUE(Open(io, bytes)) << status.GetErrorString();
    // A name in a buffer larger than the name, and names that share a start with a record's, are measured by
    // their end, not by what holds them.
    char buffer[32] = "Other";
    EXPECT_TRUE(io.FieldReadBegin(buffer));
    // Each of these is close to Other in a different way: a prefix, a longer name, nothing, a
    // single letter, and a name of the same length with other letters. Both the call that takes a
    // terminated string and the one that takes a length must reject them.
    const char* near[] = {"Othe", "OtherX", "", "O", "Otter"};
    for (const char* name : near) {
        std::strcpy(buffer, name);
        EXPECT_FALSE(io.FieldReadBegin(buffer)) << name;
        EXPECT_FALSE(io.FieldReadBeginNamed(name, std::strlen(name))) << name;
        EXPECT_STREQ(io.FieldGetName(io.FieldGetIndex("Other")), "Other");
    }
    // A miss and no name leave the record begun last current.
    EXPECT_FALSE(io.FieldReadBegin(nullptr));
    EXPECT_FALSE(io.FieldReadIsBlock());
    // Other is a plain field and Top is a block, so FieldReadIsBlock tells which of the two is
    // current. After the misses that follow, it still has to answer for Top.
    ASSERT_TRUE(io.FieldReadBeginNamed("TOP", 3));
    EXPECT_FALSE(io.FieldReadBegin("Missing"));
    EXPECT_FALSE(io.FieldReadBegin(nullptr));
    EXPECT_TRUE(io.FieldReadIsBlock());
    std::strcpy(buffer, "other");
    ASSERT_TRUE(io.FieldReadBegin(buffer));
    EXPECT_FALSE(io.FieldReadIsBlock());
    EXPECT_FALSE(status.Error());
}

TEST_P(ZozIOWidths, AValuelessRecordAndTheNullRecord)
{
    ZozIO::BinaryType type = GetParam();
    int w = WordSize(type);
    std::string bytes = WriteFile(type, VersionFor(type), [](ZozIO& io) {
        io.FieldWriteBegin("A");
        io.FieldWriteEnd();
        io.FieldWriteBegin("\"Quoted\"");
        io.FieldWriteEnd();
    });
    // "A" begins after the 27-byte header and the section header records and is 3W + 2 bytes long; NextField
    // points past it.
    const size_t a = 27 + RecordBytes::SectionHeaderSize(w);
    // The first word of a record is the offset just past it. With 4-byte words A takes 12 + 1 + 1
    // = 14 bytes, with 8-byte words 24 + 1 + 1 = 26, and that sum is added to its start.
    EXPECT_EQ(bytes.substr(a, size_t(w)), zudavi_test::LittleEndian(uint64_t(a + 3 * w + 2), w));
    EXPECT_EQ(bytes[a + size_t(3 * w)], '\x01');
    size_t quoted = a + size_t(3 * w + 2);
    // The length byte follows the three words. It holds 6 and not 8, because the writer drops the
    // quotation marks around the name. The whole record is then 3W + 7 bytes, 19 or 31, which
    // places the null record.
    EXPECT_EQ(bytes[quoted + size_t(3 * w)], '\x06');
    EXPECT_EQ(bytes.substr(quoted + size_t(3 * w) + 1, 6), "Quoted");
    size_t null = quoted + size_t(3 * w) + 7;
    EXPECT_EQ(bytes.substr(null, size_t(3 * w + 1)), std::string(size_t(3 * w + 1), '\0'));
}

// Sibling blocks read one after another: each lists its own fields, whatever the blocks before it held. Blocks
// mostly repeat the fields of the one before; here they also drop, add, reorder and respell them.
TEST_P(ZozIOWidths, SiblingBlocksListTheirOwnFields)
{
    // Neighbouring rows are chosen to differ in one respect or another: equal to the row before,
    // one name replaced, one added, all names new, shorter, longer, other letter case, a repeated
    // name, another order, and empty. Moving rows changes which transitions are tested, as each
    // block is read right after the one above it.
    const std::vector<std::vector<std::string>> blocks = {
        {"Version", "Properties70", "Culling"},
        {"Version", "Properties70", "Culling"},
        {"Version", "Shading", "Culling"},
        {"Version", "Properties70", "Culling", "Extra"},
        {"A1", "B2", "C3", "D4", "E5"},
        {"Z", "B2", "C3"},
        {"Z", "B2", "C3", "D4"},
        {"version", "Culling"},
        {"Version", "P", "P", "VERSION"},
        {"Culling"},
        {"Culling", "Version", "Properties70"},
        {},
        {"Version", "Properties70", "Culling"},
    };
    ZozIO::BinaryType type = GetParam();
    std::string bytes = WriteFile(type, VersionFor(type), [&](ZozIO& io) {
        io.FieldWriteBegin("Top");
        io.FieldWriteBlockBegin();
        for (const auto& names : blocks) {
            io.FieldWriteBegin("Item");
            io.FieldWriteBlockBegin();
            for (size_t k = 0; k < names.size(); ++k) {
                io.FieldWriteBegin(names[k].c_str());
                // The value is the position of the record within its block, so a read by name and
                // instance proves which record was found and not merely that one was.
                io.FieldWriteI(int(k));
                io.FieldWriteEnd();
            }
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ZozStatus status;
    ZozIO io(type, status);
    ASSERT_TRUE(Open(io, bytes)) << status.GetErrorString();
    ASSERT_TRUE(io.FieldReadBegin("Top"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    ASSERT_EQ(io.FieldGetInstanceCount("Item"), int(blocks.size()));
    for (size_t b = 0; b < blocks.size(); ++b) {
        // The fields a block has: one per name without regard to case, spelt as first met, in alphabetical order.
        std::vector<std::string> expected;
        // For Version, P, P, VERSION this keeps Version and P, since the last two match an earlier
        // name without regard to case. Sorting then gives P, Version, and the block must report
        // two fields for its four records.
        for (const std::string& name : blocks[b])
            if (std::none_of(expected.begin(), expected.end(),
                             [&](const std::string& e) { return strcasecmp(e.c_str(), name.c_str()) == 0; }))
                expected.push_back(name);
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& x, const std::string& y) { return strcasecmp(x.c_str(), y.c_str()) < 0; });
        ASSERT_TRUE(io.FieldReadBegin("Item", int(b)));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        ASSERT_EQ(io.FieldGetCount(), int(expected.size())) << "block " << b;
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_STREQ(io.FieldGetName(int(k)), expected[k].c_str()) << "block " << b << " field " << k;
        // Every record is found by its name, the instances of one name in record order.
        std::vector<int> seen(blocks[b].size(), 0);
        // The instance of a record is the number of earlier records with the same name, ignoring
        // case. In Version, P, P, VERSION the records are instances 0, 0, 1 and 1, so asking for
        // VERSION with instance 1 must yield the value 3.
        for (size_t k = 0; k < blocks[b].size(); ++k) {
            int instance = 0;
            for (size_t j = 0; j < k; ++j)
                instance += strcasecmp(blocks[b][j].c_str(), blocks[b][k].c_str()) == 0;
            ASSERT_TRUE(io.FieldReadBegin(blocks[b][k].c_str(), instance)) << "block " << b << " record " << k;
            EXPECT_EQ(io.FieldReadI(), int(k)) << "block " << b << " record " << k;
            io.FieldReadEnd();
        }
        EXPECT_FALSE(io.FieldReadBegin("Missing"));
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
}

TEST_P(ZozIOWidths, ALookAtRecordsAheadLeavesTheReadAsItWas)
{
    ZozIO::BinaryType type = GetParam();
    constexpr int kRecords = 6;
    std::string bytes = WriteFile(type, VersionFor(type), [](ZozIO& io) {
        io.FieldWriteBegin("List");
        io.FieldWriteBlockBegin();
        for (int i = 0; i < kRecords; ++i) {
            io.FieldWriteBegin("C");
            // Each record holds a string and two numbers, so value 0 is the text and values 1 and
            // 2 are what the peeks below read. The numbers depend on i, so a peek that lands on
            // the wrong record is noticed.
            io.FieldWriteS(i % 2 ? "OO" : "PO");
            io.FieldWriteLL(100 + i);
            io.FieldWriteLL(-7LL * i);
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ZozStatus status;
    ZozIO io(type, status);
    ASSERT_TRUE(Open(io, bytes)) << status.GetErrorString();
    ASSERT_TRUE(io.FieldReadBegin("List"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    const int records = io.FieldGetIndex("C");
    ASSERT_GE(records, 0);
    // A value read straight from a record instance needs to be told whether the file is
    // byte-swapped, whereas the FieldRead calls on io take no such argument.
    const bool swap = io.IsSwap();
    // Out-of-range requests answer null: an instance below zero, one equal to the number of
    // records, and a field index past the only name in this block.
    EXPECT_EQ(io.FieldPeekInstance(records, -1), nullptr);
    EXPECT_EQ(io.FieldPeekInstance(records, kRecords), nullptr);
    EXPECT_EQ(io.FieldPeekInstance(records + 1, 0), nullptr);
    for (int i = 0; i < kRecords; ++i) {
        // Between records, and inside one after its first value: every record ahead shows its values.
        for (int step = 0; step < 2; ++step) {
            // Starting at i includes the record about to be read or already half read. In step 1
            // its string has been consumed, yet a peek must still show values 1 and 2 by their
            // position in the record.
            for (int j = i; j < kRecords; ++j) {
                const zudavi::ZozIOFieldInstance* ahead = io.FieldPeekInstance(records, j);
                ASSERT_NE(ahead, nullptr) << i << " " << j;
                EXPECT_EQ(ahead->GetValueType(1), 'L');
                EXPECT_EQ(ahead->GetValueLL(1, swap), 100 + j) << i << " " << j;
                EXPECT_EQ(ahead->GetValueLL(2, swap), -7LL * j) << i << " " << j;
            }
            if (step == 0) {
                ASSERT_TRUE(io.FieldReadBegin(records, i));
                EXPECT_STREQ(io.FieldReadS(), i % 2 ? "OO" : "PO");
            }
        }
        // These reads come after all the peeks of both steps. They get the second and third values
        // of record i only if peeking left the read position where the string read had put it.
        EXPECT_EQ(io.FieldReadLL(), 100 + i);
        EXPECT_EQ(io.FieldReadLL(), -7LL * i);
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
}

INSTANTIATE_TEST_SUITE_P(Both, ZozIOWidths, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));

TEST(ZozIORecordWriting, ValuelessRecordAt100EndsAt114)
{
    // Seven empty records of 13 + 1 bytes after the header put the eighth at 27 + 7 x 14 = 125; a name of
    // 0 bytes at 27 then one of 59 bytes at 40 puts the third at 100.
    std::string bytes = WriteFile(ZozIO::eBinary32, 7400, [](ZozIO& io) {
        // An empty name gives a record of 13 bytes, from 27 to 40. It is as long as a null record,
        // but its end offset is not zero, which keeps the two apart.
        io.FieldWriteBegin("");
        io.FieldWriteEnd();
        // The record starts at 40 and takes 13 bytes plus the 47 of its name, so the next one
        // starts at 40 + 13 + 47 = 100. A then takes 14 and ends at 114. The expectations add the
        // size of the section header records to each of these positions.
        io.FieldWriteBegin(std::string(47, 'n').c_str());
        io.FieldWriteEnd();
        io.FieldWriteBegin("A");
        io.FieldWriteEnd();
        io.FieldWriteBegin("B");
        io.FieldWriteEnd();
    });
    // Counted as if the records began right after the file header: the section header records come first.
    const size_t h = RecordBytes::SectionHeaderSize(4);
    EXPECT_EQ(bytes.substr(27 + h, 4), zudavi_test::LittleEndian(40 + h, 4));
    EXPECT_EQ(bytes.substr(40 + h, 4), zudavi_test::LittleEndian(100 + h, 4));
    EXPECT_EQ(bytes.substr(100 + h, 4), zudavi_test::LittleEndian(114 + h, 4));
}

TEST(ZozIORecordWriting, ErrorsAndRefusals)
{
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        std::string bytes = WriteFile(ZozIO::eBinary32, 7400, [&](ZozIO& io2) {
            io2.FieldWriteBegin("A");
            // A is still open, so this begin is refused. The status is cleared after each expected
            // error so that the next check sees an error of its own.
            io2.FieldWriteBegin("B");
            EXPECT_EQ(io2.GetStatus().GetCode(), ZozStatus::eFailure);
            EXPECT_STREQ(io2.GetStatus().GetErrorString(), "Begin Field error: last field not closed");
            io2.GetStatus().Clear();
            // The refused B left A as the open field, so this end closes A. With no field open any
            // more, the block begin that follows has nothing to belong to and is refused with a
            // different code.
            io2.FieldWriteEnd();
            io2.FieldWriteBlockBegin();
            EXPECT_EQ(io2.GetStatus().GetCode(), ZozStatus::eInvalidParameter);
            EXPECT_STREQ(io2.GetStatus().GetErrorString(), "Write field error : Field not opened");
            io2.GetStatus().Clear();
            io2.FieldWriteBlockEnd();
        });
        (void)bytes;
    }
    // Depth 199 refuses a block begin, depth 0 a block end; neither writes a byte.
    WriteFile(ZozIO::eBinary64, 7700, [](ZozIO& io) {
        for (int depth = 0; depth < 199; ++depth) {
            io.FieldWriteBegin("N");
            io.FieldWriteBlockBegin();
        }
        ASSERT_FALSE(io.GetStatus().Error());
        // With 199 blocks open the field itself can still be begun; what is refused is the block
        // inside it. The memory file has to keep its size across that call, as a partial write
        // would leave the file unreadable.
        io.FieldWriteBegin("N");
        void* data;
        size_t before = 0, after = 0;
        io.GetMemoryFileInfo(&data, before);
        io.FieldWriteBlockBegin();
        io.GetMemoryFileInfo(&data, after);
        EXPECT_EQ(after, before);
        EXPECT_EQ(io.GetStatus().GetCode(), ZozStatus::eInvalidParameter);
        io.GetStatus().Clear();
        io.FieldWriteEnd();
        // Unwinds every level, block before field, to reach depth 0. Each pass closes one block
        // and the field N that owns it.
        for (int depth = 0; depth < 199; ++depth) {
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.GetMemoryFileInfo(&data, before);
        io.FieldWriteBlockEnd();
        io.GetMemoryFileInfo(&data, after);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(io.GetStatus().Error());
        io.GetStatus().Clear();
    });
    // A name the length byte cannot hold stops the stream.
    WriteFile(ZozIO::eBinary32, 7400, [](ZozIO& io) {
        // One byte holds at most 255, so a name of 256 characters is the shortest that fails. The
        // following begin has an ordinary name and yet must add no bytes, which shows that the
        // refusal lasts beyond the one call.
        io.FieldWriteBegin(std::string(256, 'x').c_str());
        EXPECT_EQ(io.GetStatus().GetCode(), ZozStatus::eFailure);
        void* data;
        size_t before = 0, after = 0;
        io.GetMemoryFileInfo(&data, before);
        io.FieldWriteBegin("Next");
        io.GetMemoryFileInfo(&data, after);
        EXPECT_EQ(after, before);
        io.GetStatus().Clear();
    });
}

TEST(ZozIORecordWriting, PositionsBeyondThirtyTwoBitsStopTheStream)
{
    // A 4 GiB file is out of reach of a test; the check every position passes through is not.
    for (ZozIO::BinaryType type : {ZozIO::eBinary32, ZozIO::eBinary64}) {
        ZozStatus status;
        ZozIO io(type, status);
        // The first value is the largest that fits four bytes and the second is one more. Both
        // pass at eight bytes. At four bytes the second is refused and also leaves an error in the
        // status, which is why the status check compares with the narrow type.
        EXPECT_TRUE(io.GetImpl()->FitsWord(0xFFFFFFFFLL));
        EXPECT_EQ(io.GetImpl()->FitsWord(0x100000000LL), type == ZozIO::eBinary64);
        EXPECT_EQ(status.Error(), type == ZozIO::eBinary32);
    }
}

TEST(ZozIOHeader, RecognisesBothMagicsAndSwappedFiles)
{
    struct Case
    {
        std::string header;
        bool opens;
        int version;
    };
    std::string swapped = FileHeader(7500, true);
    // The strings given here are all 20 characters long, so a rejected header differs from a good
    // one in its text alone and not in where the swap byte and the version lie.
    const Case cases[] = {
        {FileHeader(7500), true, 7500},
        {FileHeader(7500, false, "Vevozodi ZOZ Binary "), true, 7500},
        {swapped, true, 7500},
        {FileHeader(7500, false, "Vizezir ZOZ Binary x"), false, 0},
        {FileHeader(7500, false, "Vizezir ZOZ Binar   "), false, 0},
    };
    // 7500 is 0x1D4C, so a swapped header stores it at offset 23 as 00 00 1D 4C. The length is
    // passed to the string because the bytes begin with zeros, which would otherwise end it at
    // once.
    EXPECT_EQ(swapped.substr(23), std::string("\x00\x00\x1D\x4C", 4));
    for (const Case& c : cases) {
        bool swap = c.header[22] != 0;
        std::string bytes = c.header + (swap ? std::string(25, '\0') : std::string(25, '\0'));
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        EXPECT_EQ(Open(io, bytes), c.opens) << c.header;
        if (c.opens) {
            EXPECT_EQ(io.GetFileVersionNumber(), c.version);
            EXPECT_EQ(io.IsSwap(), swap);
            // What follows the header is 25 zero bytes, one null record at 64-bit width, so the
            // file opens with an empty field list.
            EXPECT_EQ(io.FieldGetCount(), 0);
        } else {
            EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
            EXPECT_STREQ(status.GetErrorString(), "File is corrupted ");
        }
    }
}

TEST(ZozIOHeader, SwappedRecordsReadBack)
{
    // Every number of a swapped file is byte-reversed at its own width.
    auto be = [](uint64_t v, int w) {
        std::string s = zudavi_test::LittleEndian(v, w);
        return std::string(s.rbegin(), s.rend());
    };
    std::string bytes = FileHeader(7400, true);
    size_t start = bytes.size();
    std::string value = "I" + be(7, 4);
    // The end offset is 13 bytes of record head, 1 of name and 5 of value past the start: 27 + 19
    // = 46. Then come a value count of 1 and a value length of 5. The name's length byte and the A
    // are separate literals because a hex escape takes in every hex digit after it, and A is one.
    bytes += be(start + 13 + 1 + 5, 4) + be(1, 4) + be(5, 4) +
             "\x01"
             "A" +
             value;
    bytes += std::string(13, '\0');
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    ASSERT_TRUE(Open(io, bytes)) << status.GetErrorString();
    ASSERT_TRUE(io.FieldReadBegin("A"));
    EXPECT_EQ(io.FieldReadGetCount(), 1);
}

TEST(ZozIOVersions, WidthAndSupportRules)
{
    struct Case
    {
        uint32_t version;
        ZozIO::BinaryType type;
        bool zoz7;
        bool opens;
        int code;
        const char* message;
    };
    // The message splits the number as thousands, hundreds and the remaining two digits, so 8000
    // reads 8.0.0 and 7100 reads 7.1.0. The last row, 0x80000000, is 2147483648 and must read
    // 2147483.6.48, which holds only if the version is treated as unsigned.
    const char* v8 = "ZOZ file version 8.0.0 is not supported in this product";
    // The width is checked before the version is judged. 8000 read as 32-bit fails with code 0,
    // like 7500, because the width alone rules it out, and the unsupported version is reported
    // only at 64-bit width. 7450 opens at either width, and 6100 opens even with ZOZ 7 support
    // off.
    const Case cases[] = {
        {7450, ZozIO::eBinary32, true, true, 0, ""},
        {7450, ZozIO::eBinary64, true, true, 0, ""},
        {7500, ZozIO::eBinary32, true, false, 0, ""}, // the caller retries with the other width
        {7400, ZozIO::eBinary64, true, false, 0, ""},
        {8000, ZozIO::eBinary64, true, false, 6, v8},
        {8000, ZozIO::eBinary32, true, false, 0, ""},
        {7100, ZozIO::eBinary32, false, false, 6, "ZOZ file version 7.1.0 is not supported in this product"},
        {6100, ZozIO::eBinary32, false, true, 0, ""},
        {0x80000000u, ZozIO::eBinary64, true, false, 6,
         "ZOZ file version 2147483.6.48 is not supported in this product"},
    };
    for (const Case& c : cases) {
        // The header and a null record alone: a section with no header records and nothing after it.
        std::string bytes = FileHeader(c.version) + std::string(c.type == ZozIO::eBinary32 ? 13 : 25, '\0');
        ZozStatus status;
        ZozIO io(c.type, status);
        io.Zoz7Support(c.zoz7);
        // The open is called directly and not through the Open helper, which would switch ZOZ 7
        // support on and hide the rows that need it off.
        EXPECT_EQ(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr), c.opens) << c.version;
        EXPECT_EQ(int(status.GetCode()), c.code) << c.version;
        if (c.code) {
            EXPECT_STREQ(status.GetErrorString(), c.message);
        }
    }
}

TEST(ZozIOVersions, NamesNumbersAndSettling)
{
    // Parsing is strict about the prefix, including its letter case, and answers -1 for a name it
    // does not know, an empty one or null. The number is not always the digits as written:
    // ZOZ60_MB60 gives 6000 and ZOZ200508_MB70 gives 2005.
    const struct
    {
        const char* name;
        int value;
    } names[] = {
        {"ZOZ202000", 202000},    {"ZOZ200602_ZD75", 200602}, {"ZOZ60_MB60", 6000},
        {"ZOZ200508_MB70", 2005}, {"zoz202000", -1},          {"", -1},
        {"ZOZ7700", -1},
    };
    for (const auto& n : names)
        EXPECT_EQ(zudavi::ZozFileVersionStrToInt(n.name), n.value) << n.name;
    EXPECT_EQ(zudavi::ZozFileVersionStrToInt(nullptr), -1);

    int major, minor, revision;
    // The return value drops the revision, 7512 becoming 7500, while the three parts keep it: 7, 5
    // and 12 combine to 70000 + 500 + 12 = 70512.
    EXPECT_EQ(ZozIO::ProjectConvertVersionNumber(7512, major, minor, revision), 7500);
    EXPECT_EQ(major * 10000 + minor * 100 + revision, 70512);
    zudavi::ZozManager::GetFileFormatVersion(major, minor, revision);
    EXPECT_EQ(major * 10000 + minor * 100 + revision, 70700);

    // Each pair is the version asked for and the one the writer settles on. 7000 and 7099 move up
    // to 7100, 7550 to 7700, and 0 and 6000 fall to 7700, while 7600 stays as it is.
    const int settle[][2] = {{5800, 5800}, {6100, 6100}, {7100, 7100}, {7550, 7700}, {7000, 7100},
                             {7099, 7100}, {6000, 7700}, {0, 7700},    {7600, 7600}};
    for (const auto& s : settle) {
        // The width follows the settled version, not the requested one: 6000 settles at 7700 and
        // so has to be written as 64-bit. The empty callback leaves just what the writer adds by
        // itself.
        std::string bytes = WriteFile(s[1] >= 7500 ? ZozIO::eBinary64 : ZozIO::eBinary32, s[0], [](ZozIO&) {});
        uint32_t stored;
        std::memcpy(&stored, bytes.data() + 23, 4);
        // Versions below 6000 share one stored number, so 5800 is found in the header as 3000. The
        // bytes are copied as they stand, which gives the number on a little-endian machine.
        EXPECT_EQ(int(stored), s[1] < 6000 ? 3000 : s[1]) << s[0];
    }
}

TEST(ZozIOOptions, Defaults)
{
    // The status starts out as a failure to show that constructing a ZozIO on it clears it.
    ZozStatus status(ZozStatus::eFailure);
    ZozIO io(ZozIO::eBinary64, status);
    EXPECT_FALSE(status.Error());
    EXPECT_EQ(io.CacheSize(), 8u);
    EXPECT_FALSE(io.Zoz7Support());
    EXPECT_EQ(io.CompressMinimumSize(), 1024);
    EXPECT_EQ(io.CompressLevel(), 3);
    // The request for compressed arrays is remembered but has no effect while ZOZ 7 support is
    // off. Turning support on below makes the getter answer true without setting the option again.
    io.CompressArrays(true);
    EXPECT_FALSE(io.CompressArrays());
    io.Zoz7Support(true);
    EXPECT_TRUE(io.CompressArrays());
    EXPECT_EQ(io.GetFileVersionNumber(), 7700);
    // Nothing has been opened or created, so section and field queries answer 0 or -1 and reads
    // are refused. The stray block end must do no harm, and afterwards the status holds a failure.
    EXPECT_EQ(io.ProjectGetExtensionSectionCount(), 0);
    EXPECT_EQ(io.ProjectGetCurrentSection(), -1);
    EXPECT_EQ(io.FieldGetCount(), 0);
    EXPECT_FALSE(io.FieldReadBegin("x"));
    EXPECT_FALSE(io.FieldReadBlockBegin());
    io.FieldReadBlockEnd();
    EXPECT_FALSE(io.ProjectOpenSection(0));
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
}

// The parameter is the number of stray bytes put after the last footer. The reader still has to
// find the final footer, and through it the sections, when the file does not end exactly there.
class ZozIOFooters : public ::testing::TestWithParam<int>
{
};

TEST_P(ZozIOFooters, FindsSectionsInFileOrder)
{
    // A main section and one extension section, as the writer makes them.
    std::string bytes = WriteFile(ZozIO::eBinary64, 7700, [](ZozIO& io) {
        io.FieldWriteBegin("Main");
        io.FieldWriteEnd();
        // The main section has to be closed before the extension section is created. Sections
        // count from 0 with the main one first, so the extension becomes section 1.
        io.ProjectCloseSection();
        ASSERT_TRUE(io.ProjectCreateExtensionSection());
        EXPECT_EQ(io.ProjectGetCurrentSection(), 1);
        io.FieldWriteBegin("Ext");
        io.FieldWriteEnd();
    });
    EXPECT_EQ(bytes.size() % 16, 0u);
    RecordBytes b(8, FileHeader(7700));
    b.SectionHeader();
    b.End(b.Begin("Main"));
    b.Null();
    b.Footer(0, 7700);
    // The extension starts where the first footer ends. Its own footer gets this offset, so that
    // the section can be found from the end of the file.
    size_t extension = b.Size();
    b.SectionHeader();
    b.End(b.Begin("Ext"));
    b.Null();
    b.Footer(extension, 7700);
    EXPECT_EQ(bytes, b.Bytes());

    bytes.append(size_t(GetParam()), '\x55'); // stray bytes after the last code
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    // The false leaves the main section unopened. A section can only be opened while none is, so
    // the extension could not be opened next otherwise.
    ASSERT_TRUE(Open(io, bytes, false)) << status.GetErrorString();
    EXPECT_EQ(io.ProjectGetExtensionSectionCount(), 1);
    EXPECT_EQ(io.ProjectGetSectionVersion(1), 7700);
    ASSERT_TRUE(io.ProjectOpenExtensionSection(0));
    EXPECT_EQ(io.ProjectGetCurrentSection(), 1);
    // Ext sorts before FileId, so its index is 2 whether or not the section has a record of that
    // name. Main sorts after FileId and lands at 3.
    EXPECT_STREQ(io.FieldGetName(2), "Ext"); // after "CreationTime" and "Creator"
    io.ProjectCloseSection();
    ASSERT_TRUE(io.ProjectOpenMainSection());
    EXPECT_STREQ(io.FieldGetName(3), "Main"); // after "CreationTime", "Creator" and "FileId"
    io.ProjectCloseSection();
    // The file has sections 0 and 1, so 2 is the first number out of range.
    EXPECT_FALSE(io.ProjectOpenSection(2));
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
}

INSTANTIATE_TEST_SUITE_P(TrailingBytes, ZozIOFooters, ::testing::Values(0, 15));

TEST(ZozIOFootersDamaged, BadFootersEndTheScan)
{
    RecordBytes b(8, FileHeader(7700));
    b.End(b.Begin("Main"));
    b.Null();
    b.Footer(0, 0); // version 0 keeps the header's version
    size_t extension = b.Size();
    b.End(b.Begin("Ext"));
    b.Null();
    b.Footer(extension, 0);
    std::string good = b.Bytes();
    struct Case
    {
        const char* what;
        uint32_t distance;
        int sections;
    };
    // The last 144 bytes of the file begin with the distance back to the start of the section they
    // close. Only those four bytes differ between the cases.
    size_t block = good.size() - 144;
    // The reader subtracts the distance from the block's own position. block - extension leads
    // back to the extension, block - 10 leads to offset 10, inside the file header, and 0xFFFFFFF0
    // leads before the file. The last two end the search, and the file still opens with its main
    // section alone.
    const Case cases[] = {
        {"as written", uint32_t(block - extension), 2},
        {"start before section 0", uint32_t(block - 10), 1},
        {"start far before the file", 0xFFFFFFF0u, 1},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(block, 4, zudavi_test::LittleEndian(c.distance, 4));
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        ASSERT_TRUE(Open(io, bytes, false)) << c.what;
        EXPECT_EQ(io.ProjectGetExtensionSectionCount() + 1, c.sections) << c.what;
        EXPECT_EQ(io.ProjectGetSectionVersion(0), 7700) << c.what;
        if (c.sections == 2) {
            // Both footers carry version 0. The main section then answers with the 7700 of the
            // file header, while the extension answers 4000.
            EXPECT_EQ(io.ProjectGetSectionVersion(1), 4000) << c.what;
        }
    }
}

TEST(ZozIODamaged, DamagedLevelsFailWithAStatus)
{
    size_t top = 0, mid = 0;
    const std::string good = BuildTree(4, 7400, &top, &mid);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool opens; // the damage lies in a nested block, found only on entering it
    };
    uint32_t topEnd;
    std::memcpy(&topEnd, good.data() + top, 4);
    // Overwrites one word of a fresh copy of the good file. A record's first word is its end
    // offset, so patching at a record start changes where that record claims to end and nothing
    // else.
    auto patch = [&](size_t at, uint64_t word) {
        std::string bytes = good;
        bytes.replace(at, 4, zudavi_test::LittleEndian(word, 4));
        return bytes;
    };
    std::string unknownCode = FileHeader(7400);
    {
        RecordBytes b(4, FileHeader(7400));
        // The value is given a type code the reader does not know, so it cannot tell how long the
        // value is, although the length of the list is correct.
        b.End(b.Begin("A", 1, "Q\x01"));
        b.Null();
        unknownCode = b.Bytes();
    }
    std::string countBeyond;
    {
        RecordBytes b(4, FileHeader(7400));
        // The record claims two values but holds the five bytes of one, so reading the second
        // would run past the value list. The next file does the same with the largest signed
        // 32-bit count, which must be refused without room being made for that many.
        b.End(b.Begin("A", 2, zudavi_test::ValueI(5)));
        b.Null();
        countBeyond = b.Bytes();
    }
    std::string hugeCount;
    {
        RecordBytes b(4, FileHeader(7400));
        b.End(b.Begin("A", 0x7FFFFFFF, zudavi_test::ValueI(5)));
        b.Null();
        hugeCount = b.Bytes();
    }
    std::string lengthBeyond;
    {
        RecordBytes b(4, FileHeader(7400));
        size_t a = b.Begin("A", 1, zudavi_test::ValueI(5));
        b.End(a);
        // The third word, at offset 8 with 4-byte words, is the length of the value list. It is
        // set after the record is finished, so the end offset still fits the real 5 bytes while
        // the length claims 500.
        b.SetWord(a + 8, 500);
        b.Null();
        lengthBeyond = b.Bytes();
    }
    std::string valuePastEnd;
    {
        RecordBytes b(4, FileHeader(7400));
        // The string claims 0x7FFFFFFF bytes and has three. The literal is split because the
        // letters abc are hex digits and would be taken into the escape before them.
        b.End(b.Begin("A", 1,
                      "S\xFF\xFF\xFF\x7F"
                      "abc"));
        b.Null();
        valuePastEnd = b.Bytes();
    }
    // The cases that do not open have damage in the top-level list, which is read as part of
    // opening. Offset 20 lies before the first record, inside the 27-byte header, and the
    // shortened file stops right after the name of Top. The nested cases damage the first Mid, so
    // the failure comes only with FieldReadBlockBegin on Top.
    const Case cases[] = {
        {"end offset backwards", patch(top, 20), false},
        {"end offset at itself", patch(top, top), false},
        {"end offset past the end", patch(top, good.size() + 100), false},
        {"unknown code", unknownCode, false},
        {"count beyond the record", countBeyond, false},
        {"huge count", hugeCount, false},
        {"length beyond the end offset", lengthBeyond, false},
        {"string past the record", valuePastEnd, false},
        {"no null record", good.substr(0, top + 13 + 3), false},
        {"nested end offset backwards", patch(mid, 5), true},
        {"nested end offset past the end", patch(mid, good.size() + 7), true},
        // Mid ends where Top ends, so Top's block would take in Top's sibling.
        {"nested record reaching past its block", patch(mid, topEnd), true},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        bool opened = Open(io, bytes);
        EXPECT_EQ(opened, c.opens) << c.what;
        if (opened) {
            ASSERT_TRUE(io.FieldReadBegin("Top")) << c.what;
            EXPECT_FALSE(io.FieldReadBlockBegin()) << c.what;
            EXPECT_EQ(io.FieldGetCount(), kTreeTopCount) << c.what; // back at the parent
        }
        // A failed open and a failed block begin report the same code and message, so this check
        // serves both kinds of case.
        EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile) << c.what;
        EXPECT_STREQ(status.GetErrorString(), "File is corrupted ") << c.what;
    }
}

TEST(ZozIODamaged, EveryTruncationFailsOrReadsTheWholeList)
{
    const std::string good = BuildTree(8, 7700);
    size_t listEnd = good.size() - 16 - 144; // the footer, with no padding after a null record ending at 16k - 16
    // Covers every length from an empty file to one byte short of the whole, so cuts fall inside
    // the header, the words, the names, the null records and the footer.
    for (size_t length = 0; length < good.size(); ++length) {
        std::string bytes = good.substr(0, length);
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        bool opened = Open(io, bytes);
        if (!opened) {
            EXPECT_TRUE(status.Error()) << length;
            EXPECT_NE(status.GetErrorString()[0], 0) << length;
        } else {
            // An open may succeed only if the cut lies beyond the top-level list. The bound leaves
            // 16 bytes below listEnd for padding in the footer, and a list that opens must be
            // complete and not merely its first records.
            EXPECT_GE(length, listEnd - 16) << length;
            EXPECT_EQ(io.FieldGetCount(), kTreeTopCount) << length;
        }
    }
}

TEST(ZozIODamaged, BlocksNestedBeyondTheWriterLimitAreRefused)
{
    // 205 nested levels built by hand: a reader enters 199 and refuses the 200th.
    RecordBytes b(8, FileHeader(7700));
    std::vector<size_t> starts;
    for (int depth = 0; depth < 205; ++depth)
        starts.push_back(b.Begin("N"));
    // Records are finished from the innermost outwards, since the end offset of each one must lie
    // past all that it contains. The Null before each End closes that record's list, so the
    // innermost N is a block too, with an empty list.
    for (int depth = 204; depth >= 0; --depth) {
        b.Null();
        b.End(starts[size_t(depth)]);
    }
    b.Null();
    std::string bytes = b.Bytes();
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    ASSERT_TRUE(Open(io, bytes));
    int entered = 0;
    // The begin still succeeds for the 200th N, as that record sits in a valid list. It is
    // entering its block that fails and ends the loop, with the file reported as invalid.
    while (io.FieldReadBegin("N") && io.FieldReadBlockBegin())
        ++entered;
    EXPECT_EQ(entered, ZozIO::kMaxDepth - 1);
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile);
}

class ZozIOFiles : public zudavi_test::TempFolderTest
{
};

TEST_F(ZozIOFiles, CreateNamesAndCleansUp)
{
    struct Case
    {
        const char* given;
        const char* created;
    };
    // The extension .zoz is added unless the name already ends in it, in any letter case, or in
    // .tmp. Other extensions are kept and added to, so a.obj becomes a.obj.zoz.
    const Case cases[] = {{"a.obj", "a.obj.zoz"}, {"b.tmp", "b.tmp"}, {"c.ZOZ", "c.ZOZ"}, {"d", "d.zoz"}};
    for (const Case& c : cases) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        ASSERT_TRUE(io.ProjectCreate(At(c.given).c_str(), nullptr)) << status.GetErrorString();
        EXPECT_STREQ(io.GetFilename(), c.created);
        io.ProjectClose();
        struct stat info;
        EXPECT_EQ(stat(At(c.created).c_str(), &info), 0) << c.created;
    }

    // The folder of an older save goes, named by the final ".zoz" only; a file of that name stays.
    ASSERT_EQ(mkdir(At("p.fbd").c_str(), 0777), 0);
    WriteFile(At("p.fbd/inside"), "x");
    ASSERT_EQ(mkdir(At("q.zoz.fbd").c_str(), 0777), 0);
    WriteFile(At("r.fbd"), "keep");
    for (const char* name : {"p.zoz", "q.zoz.zoz", "r.zoz"}) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        ASSERT_TRUE(io.ProjectCreate(At(name).c_str(), nullptr));
    }
    struct stat info;
    EXPECT_NE(stat(At("p.fbd").c_str(), &info), 0);
    EXPECT_NE(stat(At("q.zoz.fbd").c_str(), &info), 0);
    EXPECT_EQ(ReadFile(At("r.fbd")), "keep");
}

TEST_F(ZozIOFiles, WritesAndReadsAFileByPath)
{
    std::string path = At("tree.zoz");
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.CacheSize(1); // a small buffer, so record patches cross it
        zudavi::ZozIOFileHeaderInfo info;
        // Version 7400 goes with the 32-bit type. Left unset, the default would be 7700, which
        // belongs to the 64-bit form.
        info.mFileVersion = 7400;
        ASSERT_TRUE(io.ProjectCreate(path.c_str(), nullptr, true, false, &info));
        // Two hundred copies of the tree make the file far larger than one tree, so end offsets
        // are filled in for records whose first bytes may have left the buffer already. Reading
        // instance 199 below checks the last copy.
        for (int i = 0; i < 200; ++i)
            WriteTree(io);
        EXPECT_TRUE(io.ProjectClose());
        EXPECT_FALSE(status.Error());
    }
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(path.c_str(), nullptr)) << status.GetErrorString();
    EXPECT_STREQ(io.GetFilename(), "tree.zoz");
    EXPECT_EQ(io.FieldGetInstanceCount("Top"), 200);
    ASSERT_TRUE(io.FieldReadBegin("Top", 199));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_EQ(io.FieldGetInstanceCount("Mid"), 2);
    io.FieldReadBlockEnd();

    ZozStatus missingStatus;
    ZozIO missing(ZozIO::eBinary32, missingStatus);
    EXPECT_FALSE(missing.ProjectOpen(At("none.zoz").c_str(), nullptr));
    EXPECT_EQ(std::string(missingStatus.GetErrorString()), "Unable to open file " + At("none.zoz"));

    // A caller's file open for reading and writing is refused.
    zudavi::ZozFile file;
    ASSERT_TRUE(file.Open(path.c_str(), zudavi::ZozFile::eReadWrite));
    ZozStatus rwStatus;
    ZozIO rw(ZozIO::eBinary32, rwStatus);
    EXPECT_FALSE(rw.ProjectOpen(&file, nullptr));
    EXPECT_EQ(rwStatus.GetCode(), ZozStatus::eFailure);
    // The file has to be closed before it can be opened again in the other mode. The same rw
    // object is used for the second try, so a refused open must leave it usable.
    file.Close();
    ASSERT_TRUE(file.Open(path.c_str(), zudavi::ZozFile::eReadOnly));
    rw.Zoz7Support(true);
    EXPECT_TRUE(rw.ProjectOpen(&file, nullptr)) << rwStatus.GetErrorString();
    rw.ProjectClose();
    // Closing the project closes the caller's file but leaves the object to the caller.
    EXPECT_TRUE(file.Open(path.c_str(), zudavi::ZozFile::eReadOnly));
}

TEST_F(ZozIOFiles, PathQueriesAndTheTemporarySwap)
{
    std::string path = At("scene.zoz");
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    ASSERT_TRUE(io.ProjectCreate(path.c_str(), nullptr));
    // The temporary name is the same whether or not the project name carries .zoz. The queries
    // after it work from the folder of the open project, in both directions between relative and
    // full paths.
    EXPECT_STREQ(io.GetTmpProjectName(At("scene").c_str()), At("scene.tmp").c_str());
    EXPECT_STREQ(io.GetTmpProjectName(path.c_str()), At("scene.tmp").c_str());
    EXPECT_EQ(std::string(io.GetFullFilePath("media/a.png")), At("media/a.png"));
    EXPECT_STREQ(io.GetRelativePath(At("media/a.png").c_str()), "media/a.png");
    // With false the call only looks, and answers an empty path while the folder is absent. With
    // true it creates the folder, after which the plain query finds it.
    EXPECT_TRUE(io.GetDataDirectory(false).IsEmpty());
    EXPECT_EQ(std::string(io.GetDataDirectory(true)), At("scene.fbd/"));
    EXPECT_EQ(std::string(io.GetDataDirectory(false)), At("scene.fbd/"));
    io.ProjectClose();

    // The temporary file replaces the saved one, and the older save's folder goes.
    WriteFile(At("scene.tmp"), "new");
    char message[300] = {};
    EXPECT_TRUE(io.SwapFromTmpProject(path.c_str(), message, int(sizeof message)));
    EXPECT_EQ(ReadFile(path), "new");
    struct stat info;
    EXPECT_NE(stat(At("scene.fbd").c_str(), &info), 0);
    EXPECT_NE(stat(At("scene.tmp").c_str(), &info), 0);
    // Nothing to swap in: the message names both files.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(io.SwapFromTmpProject(path.c_str(), message, int(sizeof message)));
    EXPECT_EQ(std::string(message), "Failed at renaming the new saved " + At("scene.tmp") + " file to " + path +
                                        "   Current saved file will be named " + At("scene.tmp"));
}

TEST(ZozIOStreams, OpenFailureNamesThePointers)
{
    zudavi_test::MemoryStream stream;
    stream.mOpenResult = false;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    // Only the address of data matters: it is handed over as the stream's data pointer and has to
    // appear in the message. Both pointers are printed with the same format here, so the text does
    // not depend on how the platform writes them.
    int data = 0;
    EXPECT_FALSE(io.ProjectOpen(&stream, &data, nullptr));
    char expected[128];
    std::snprintf(expected, sizeof expected, "Unable to open stream %p with data %p", static_cast<void*>(&stream),
                  static_cast<void*>(&data));
    EXPECT_STREQ(status.GetErrorString(), expected);
}

TEST(ZozIOStreams, WritesAndReadsThroughAStream)
{
    zudavi_test::MemoryStream stream;
    stream.mBytes = WriteFile(ZozIO::eBinary64, 7700, WriteTree);
    EXPECT_EQ(stream.mBytes, BuildTree(8, 7700));
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(&stream, nullptr, nullptr)) << status.GetErrorString();
    EXPECT_EQ(io.FieldGetCount(), kTreeTopCount);
    io.ProjectClose();

    // Created through the stream with the header extension, read back the same way.
    zudavi_test::MemoryStream written;
    {
        // The writer is closed and destroyed at the end of this block, before io opens the same
        // stream for reading.
        ZozStatus writeStatus;
        ZozIO writer(ZozIO::eBinary64, writeStatus);
        ASSERT_TRUE(writer.ProjectCreate(&written, nullptr, nullptr));
        WriteTree(writer);
        writer.ProjectClose();
        EXPECT_FALSE(writeStatus.Error());
    }
    ASSERT_TRUE(io.ProjectOpen(&written, nullptr, nullptr)) << status.GetErrorString();
    EXPECT_EQ(io.FieldGetCount(), kTreeTopCount);
    io.ProjectClose(); // before the stream goes
}

} // namespace

namespace {

TEST(ZozIOSectionHeader, HeaderRecordsAndTheSourceCheckDecideTheOpen)
{
    using zudavi_test::FixtureIdentifier;
    using zudavi_test::ValueR;
    using zudavi_test::ValueS;
    // The middle two leave the header records incomplete, each with one of the records that belong
    // together. The check has to treat them differently from a file with no header records at all.
    enum Header {
        eNone,
        eFull,
        eIdentifierOnly,
        eTimeOnly,
    };
    // One section "Main" with the given header records, then the footer (or none); an extension section with
    // its full header can follow.
    auto build = [](Header header, bool footer, bool extension) {
        RecordBytes b(8, FileHeader(7700));
        if (header == eFull)
            b.SectionHeader();
        if (header == eIdentifierOnly)
            b.End(b.Begin("FileId", 1, ValueR(FixtureIdentifier())));
        if (header == eTimeOnly)
            b.End(b.Begin("CreationTime", 1, ValueS(zudavi_test::kFixtureCreationTime)));
        b.End(b.Begin("Main"));
        b.Null();
        if (footer)
            b.Footer(0, 7700, header != eNone);
        if (extension) {
            size_t start = b.Size();
            b.SectionHeader();
            b.End(b.Begin("Ext"));
            b.Null();
            b.Footer(start, 7700);
        }
        return b.Bytes();
    };
    struct Case
    {
        const char* what;
        Header header;
        bool footer;
        bool extension;
        bool opens;
    };
    // Without header records a section opens if nothing or another section follows, but not if a
    // footer ends the file. With the full header the check after the list is required. With only
    // one of FileId and CreationTime the open fails even though a footer is there.
    const Case cases[] = {
        {"full header and check", eFull, true, false, true},
        {"no header records, end of file after the list", eNone, false, false, true},
        {"no header records, a footer after the last section", eNone, true, false, false},
        {"no header records, another section follows", eNone, true, true, true},
        {"FileId without CreationTime", eIdentifierOnly, true, false, false},
        {"CreationTime without FileId", eTimeOnly, true, false, false},
        {"full header, no check after the list", eFull, false, false, false},
    };
    for (const Case& c : cases) {
        std::string bytes = build(c.header, c.footer, c.extension);
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        bool opened = Open(io, bytes);
        EXPECT_EQ(opened, c.opens) << c.what;
        if (opened) {
            EXPECT_TRUE(io.FieldReadBegin("Main")) << c.what;
        } else {
            EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile) << c.what;
        }
        if (opened && c.extension) {
            // The open left the main section current, and it has to be closed before the extension
            // can be opened. Reading Ext then shows that the extension is intact even when the
            // main section has no header records.
            io.ProjectCloseSection();
            EXPECT_TRUE(io.ProjectOpenExtensionSection(0)) << c.what;
            EXPECT_TRUE(io.FieldReadBegin("Ext")) << c.what;
        }
        io.ProjectClose();
    }
}

} // namespace
