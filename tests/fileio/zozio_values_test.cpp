/*
 * Exercises ZozIO's typed value reads and writes, from whole files down to single property bytes.
 * Most tests build a file in memory through a writer callback, then open those bytes again and
 * read the records by name, by field index or value by value from a cursor. Others compare exact
 * byte layouts, or feed hand-made bytes and text tokens straight to a field instance. The
 * recurring rules are that reading outside the stored values yields a default, that very small
 * doubles become 0, and that reading several values at once matches reading them singly. Positions
 * and sizes are asserted before the data that depends on them is used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/fileio/io_fixture.h"
#include "tests/fileio/record_bytes.h"
#include "tests/support/time_state.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"

using zudavi::ZozIO;
using zudavi::ZozStatus;
using zudavi::ZozTime;
using zudavi_test::LittleEndian;
using zudavi_test::ReadBack;
using zudavi_test::WriteFile;

namespace {

// Parameterised by the binary form, so a test body derives its word size and version from
// GetParam() instead of fixing them.
class ZozIOValues : public ::testing::TestWithParam<ZozIO::BinaryType>
{
};

// Writes one record per scalar type and reads each back by name. The values sit where a wrong
// width or sign would show: 250 does not fit a signed byte, 60000 a signed short, 4000000000 a
// signed int, and -(1LL << 40) needs more than 32 bits.
TEST_P(ZozIOValues, EveryScalarRoundTrips)
{
    ZozIO::BinaryType type = GetParam();
    const float f3[3] = {1.5f, -2.25f, 3.0f};
    const double d4[4] = {0.5, -1e300, 1e-300, 4.0};
    const unsigned char raw[5] = {0, 1, 2, 254, 255};
    std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
        io.FieldWriteCH("CH", 'q');
        io.FieldWriteByte("Byte", -5);
        io.FieldWriteUByte("UByte", 250);
        io.FieldWriteShort("Short", -30000);
        io.FieldWriteUShort("UShort", 60000);
        io.FieldWriteI("I", -7);
        io.FieldWriteUI("UI", 4000000000u);
        io.FieldWriteB("B", true);
        io.FieldWriteLL("LL", -(1LL << 40));
        io.FieldWriteULL("ULL", ~0ULL);
        io.FieldWriteF("F", 1.25f);
        io.FieldWriteD("D", -2.5);
        io.FieldWrite3F("F3", f3);
        io.FieldWrite4D("D4", d4);
        io.FieldWriteC("C", "text");
        io.FieldWriteS("Object", "Model::Cube");
        io.FieldWriteR("R", raw, 5);
        io.FieldWriteT("T", ZozTime(141120000LL * 3));
        // The stop lies before the start, so the span has to come back as given rather than
        // reordered or clamped.
        io.FieldWriteTS("TS", zudavi::ZozTimeSpan(ZozTime(0), ZozTime(-141120000LL)));
        // A count of 0 still produces a record, only one without values; f3 just supplies a valid
        // pointer.
        io.FieldWriteFn("None", f3, 0);
        // Two records share one name on purpose: the reads at the end need a second instance to
        // step to.
        io.FieldWriteI("Version", 1);
        io.FieldWriteI("Version", 2);
    });
    ReadBack file(bytes, type);
    ASSERT_TRUE(file.mOpened) << file.mStatus.GetErrorString();
    ZozIO& io = file.IO();
    EXPECT_EQ(io.FieldReadCH("CH"), 'q');
    EXPECT_EQ(io.FieldReadByte("Byte"), -5);
    EXPECT_EQ(io.FieldReadUByte("UByte"), 250);
    EXPECT_EQ(io.FieldReadShort("Short"), -30000);
    EXPECT_EQ(io.FieldReadUShort("UShort"), 60000);
    EXPECT_EQ(io.FieldReadI("I"), -7);
    EXPECT_EQ(io.FieldReadUI("UI"), 4000000000u);
    EXPECT_TRUE(io.FieldReadB("B"));
    EXPECT_EQ(io.FieldReadLL("LL"), -(1LL << 40));
    EXPECT_EQ(io.FieldReadULL("ULL"), ~0ULL);
    EXPECT_EQ(io.FieldReadF("F"), 1.25f);
    EXPECT_EQ(io.FieldReadD("D"), -2.5);
    float f[3] = {};
    io.FieldRead3F("F3", f);
    EXPECT_EQ(f[1], -2.25f);
    double d[4] = {};
    // Opening the record explicitly is what makes its value count and the remaining count
    // available; the unnamed reads that follow take values from its cursor.
    ASSERT_TRUE(io.FieldReadBegin("D4"));
    EXPECT_EQ(io.FieldReadGetCount(), 4);
    io.FieldRead4D(d);
    // Both magnitudes, 1e300 and 1e-300, lie outside the range of a float, so passing through
    // single precision would lose them.
    EXPECT_EQ(d[1], -1e300);
    EXPECT_EQ(d[2], 1e-300);
    EXPECT_EQ(io.FieldReadGetRemain(), 0);
    EXPECT_EQ(io.FieldReadD(), 0.0); // past the last value
    io.FieldReadEnd();
    EXPECT_STREQ(io.FieldReadC("C"), "text");
    EXPECT_STREQ(io.FieldReadC("Object"), "Model::Cube");
    int size = 0;
    const void* r = io.FieldReadR("R", &size);
    // The size is asserted fatally because the comparison below reads five bytes through the
    // returned pointer.
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(r, raw, 5), 0);
    EXPECT_EQ(io.FieldReadT("T").Get(), 141120000LL * 3);
    zudavi::ZozTimeSpan span = io.FieldReadTS("TS");
    EXPECT_EQ(span.GetStop().Get(), -141120000LL);
    ASSERT_TRUE(io.FieldReadBegin("None"));
    EXPECT_EQ(io.FieldReadGetCount(), 0);
    // With no value there is no type code to report, and 'S' is the answer in that case.
    EXPECT_EQ(io.FieldReadGetType(), 'S');
    io.FieldReadEnd();
    // Named reads walk the instances, then give the default.
    EXPECT_EQ(io.FieldReadI("Version", 100), 1);
    EXPECT_EQ(io.FieldReadI("Version", 100), 2);
    // The third read finds no further instance of "Version" and returns the caller's 100, the same
    // result as for a name that was never written.
    EXPECT_EQ(io.FieldReadI("Version", 100), 100);
    EXPECT_EQ(io.FieldReadI("Missing", 100), 100);
    double defaults[3] = {7, 8, 9}, out[3] = {};
    io.FieldRead3D("Missing", out, defaults);
    EXPECT_EQ(out[2], 9.0);
    // Running past the values or asking for a missing name is not an error: the status must still
    // be clean after such reads.
    EXPECT_FALSE(file.mStatus.Error());
}

// Pins the byte layout of a record, and of strings holding "::", for both word sizes. A record is
// three words (absolute end offset, value count, byte length of the values), a name length byte,
// the name, then the values, each led by a type code.
TEST_P(ZozIOValues, GoldenRecordAndObjectNames)
{
    ZozIO::BinaryType type = GetParam();
    int w = zudavi_test::WordSize(type);
    // A zero-length name at 27 and one of 60 - 3W - 1 bytes put "A" at 100.
    std::string filler(size_t(60 - 3 * w - 1), 'n');
    std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
        // A record with an empty name and no values is just its header, 3 * w + 1 bytes: 13 with
        // four-byte words, 25 with eight.
        io.FieldWriteBegin("");
        io.FieldWriteEnd();
        // The name length absorbs the difference in word size. For w = 4 it is 47, so 27 + 13 +
        // (13 + 47) = 100; for w = 8 it is 23, so 27 + 25 + (25 + 23) = 100.
        io.FieldWriteBegin(std::string(size_t(73 - 3 * w - 1 - (3 * w + 1)), 'n').c_str());
        io.FieldWriteEnd();
        io.FieldWriteBegin("A");
        io.FieldWriteI(7);
        io.FieldWriteEnd();
        io.FieldWriteS("S", "Model::Cube");
        io.FieldWriteS("Lead", "::Cube");
        io.FieldWriteS("Twice", "a::b::c");
    });
    // Counted as if the records began right after the file header: the section header records come first.
    const size_t h = zudavi_test::RecordBytes::SectionHeaderSize(w);
    // The end offset adds the three words, 2 bytes for the name length and "A", and 5 bytes for
    // the value, a code and a four-byte int. With w = 4 that is 100 + 12 + 2 + 5 = 119 before h is
    // added.
    EXPECT_EQ(bytes.substr(100 + h, size_t(3 * w)),
              LittleEndian(100 + h + 3 * w + 2 + 5, w) + LittleEndian(1, w) + LittleEndian(5, w));
    // The literal is split after \x01 because "A" is a hex digit and would be taken into the
    // escape. The explicit length 7 keeps the zero bytes, at which a plain C string would stop.
    EXPECT_EQ(bytes.substr(100 + h + size_t(3 * w), 7), std::string("\x01"
                                                                    "A"
                                                                    "\x49\x07\x00\x00\x00",
                                                                    7));
    // The same offsets as plain numbers, so that a slip in the formula above cannot hide in both
    // sides of a comparison.
    if (w == 4) {
        EXPECT_EQ(bytes.substr(100 + h, 4), LittleEndian(119 + h, 4));
    } else {
        EXPECT_EQ(bytes.substr(100 + h, 8), LittleEndian(131 + h, 8));
    }
    // "Model::Cube" is stored with its parts exchanged: "Cube", the bytes 0 and 1, then "Model".
    // That makes 4 + 2 + 5 = 11 bytes, the 0x0B in the length word; reading puts the "::" form
    // together again.
    EXPECT_NE(bytes.find(std::string("S\x0B\0\0\0"
                                     "Cube\0\x01"
                                     "Model",
                                     16)),
              std::string::npos);
    // An empty part before "::" keeps the two separator bytes, so the length is 4 + 2 = 6. Without
    // them "::Cube" could not be told from "Cube" on reading.
    EXPECT_NE(bytes.find(std::string("S\x06\0\0\0"
                                     "Cube\0\x01",
                                     11)),
              std::string::npos);
    // The split is at the first "::" and later ones stay in the text: "a::b::c" becomes "b::c",
    // the separator, then "a".
    EXPECT_NE(bytes.find(std::string("b::c\0\x01"
                                     "a",
                                     7)),
              std::string::npos);
    ReadBack file(bytes, type);
    ASSERT_TRUE(file.mOpened);
    EXPECT_EQ(file.IO().FieldReadI("A"), 7);
    EXPECT_STREQ(file.IO().FieldReadC("S"), "Model::Cube");
    EXPECT_STREQ(file.IO().FieldReadC("Lead"), "::Cube");
    EXPECT_STREQ(file.IO().FieldReadC("Twice"), "a::b::c");
}

// Runs each TEST_P above once for the 32-bit form and once for the 64-bit form.
INSTANTIATE_TEST_SUITE_P(Both, ZozIOValues, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));

class ZozIOTimes : public zudavi_test::TimeStateTest
{
};

// Writes the same time, 141120000 ticks, under different settings and checks which type code and
// number reach the file, then that a read under the same settings restores the ticks.
TEST_F(ZozIOTimes, TicksOrSecondsByDefinitionVersionAndSection)
{
    struct Case
    {
        int definition;
        int version;
        bool inSection;
        std::string value;
    };
    // Only the first row, definition 127 together with version 7700, stores a different tick
    // number; changing either one, as rows two and three do, stores 141120000 unchanged. The last
    // row writes inside the file header, where the time becomes the double 1.0.
    const Case cases[] = {
        {127, 7700, true, std::string("L\xB0\xD7\xE8\xC0\x0A\x00\x00\x00", 9)},
        {0, 7700, true, "L" + LittleEndian(141120000, 8)},
        {127, 7600, true, "L" + LittleEndian(141120000, 8)},
        {127, 7700, false, "D" + std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8)},
    };
    for (const Case& c : cases) {
        // The definition is set by a free function, not on the ZozIO object, so it carries over
        // from case to case. Setting it first in the loop covers both the write and the read back.
        zudavi::ZozTCSetDefinition(c.definition);
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        {
            ZozIO io(ZozIO::eBinary64, status);
            ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, c.version));
            io.ProjectWrite_BeginFileHeader();
            // The position of the write decides the form: between the begin and end of the file
            // header the record lies outside a section, after the end it is inside one.
            if (!c.inSection)
                io.FieldWriteT("T", ZozTime(141120000));
            io.ProjectWrite_EndFileHeader();
            if (c.inSection)
                io.FieldWriteT("T", ZozTime(141120000));
            io.ProjectClose();
        }
        // Finds the record by its name length byte and name, which is independent of what precedes
        // it. The value starts two bytes further on and takes 9 bytes: the code and eight bytes of
        // payload.
        size_t at = stream.mBytes.find("\x01T");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(stream.mBytes.substr(at + 2, 9), c.value) << c.definition << " " << c.version;

        // Reading mirrors it: legacy ticks come back as ticks, seconds as seconds.
        ReadBack file(stream.mBytes, ZozIO::eBinary64);
        ASSERT_TRUE(file.mOpened);
        if (c.inSection) {
            EXPECT_EQ(file.IO().FieldReadT("T").Get(), 141120000) << c.definition << " " << c.version;
        } else {
            // Records before the main section belong to no section that is read.
            ASSERT_TRUE(file.IO().ProjectGetCurrentSection() == 0);
        }
    }
}

// Checks the error code, the message and how many bytes still reach the stream for misused writes,
// then the raw chunk limits of the text and binary modes.
TEST(ZozIOValueErrors, RefusalsAndTheirMessages)
{
    struct Case
    {
        const char* what;
        void (*write)(ZozIO&);
        int code;
        // Null means that the wording is not checked for this case, only the code and the byte
        // count.
        const char* message;
        size_t written; // bytes added to the file
    };
    // Static, so the lambdas below can use it without a capture; a lambda with a capture would not
    // convert to the plain function pointer in Case.
    static const unsigned char raw[4] = {};
    // The 26 bytes are an opened 64-bit record header, 3 * 8 + 1 and a one-letter name, with
    // nothing added by the refused value. An int without a record reports its error yet still puts
    // out its 5 bytes, code and number, while raw data without a record puts out none.
    const Case cases[] = {
        {"value with no record", [](ZozIO& io) { io.FieldWriteI(1); }, 3, "Write field error : Field not opened", 5},
        {"null string",
         [](ZozIO& io) {
             io.FieldWriteBegin("S");
             io.FieldWriteC(nullptr);
         },
         3, "Write field error : NULL value", 26},
        {"null raw",
         [](ZozIO& io) {
             io.FieldWriteBegin("R");
             io.FieldWriteR(nullptr, 4);
         },
         3, "Write field error : NULL value", 26},
        {"negative raw size",
         [](ZozIO& io) {
             io.FieldWriteBegin("R");
             io.FieldWriteR(raw, -1);
         },
         3, nullptr, 26},
        {"raw with no record", [](ZozIO& io) { io.FieldWriteR(raw, 4); }, 3, "Write field error : Field not opened", 0},
    };
    for (const Case& c : cases) {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700));
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        // Taken after the file header is complete, so the difference below counts only what the
        // case itself wrote.
        size_t before = stream.mBytes.size();
        c.write(io);
        EXPECT_EQ(int(status.GetCode()), c.code) << c.what;
        if (c.message) {
            EXPECT_STREQ(status.GetErrorString(), c.message) << c.what;
        }
        EXPECT_EQ(stream.mBytes.size() - before, c.written) << c.what;
        io.ProjectClose();
    }

    // The text chunk limits.
    for (bool zoz7 : {false, true}) {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(zoz7);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700, false));
        EXPECT_EQ(io.GetFieldRMaxChunkSize(), zoz7 ? 2688 : 762);
        // One byte more than the limit, so the same buffer serves both sides of it: size - 1 is
        // the largest accepted chunk, the full size the smallest refused one.
        std::string big(size_t(io.GetFieldRMaxChunkSize()) + 1, 'x');
        io.FieldWriteBegin("R");
        io.FieldWriteR(big.data(), int(big.size()) - 1);
        // Checked between the two writes, because the second one sets the status and would hide a
        // wrong refusal of the first.
        EXPECT_FALSE(status.Error());
        io.FieldWriteR(big.data(), int(big.size()));
        EXPECT_STREQ(status.GetErrorString(), "Raw data size too large for current file mode");
        io.ProjectClose();
    }
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    ZozIO binary(ZozIO::eBinary64, status);
    ASSERT_TRUE(binary.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700));
    EXPECT_EQ(binary.GetFieldRMaxChunkSize(), 2147483647);
}

// An object record holds its name as its one value and the type as a "Type" record in a block
// beneath it, which is why the block is opened before that read. A reference is a plain string
// record.
TEST(ZozIOValueErrors, ObjectRecords)
{
    std::string bytes = WriteFile(ZozIO::eBinary64, 7700, [](ZozIO& io) {
        io.FieldWriteObjectBegin("Model", "Model::Cube", "Mesh");
        io.FieldWriteObjectEnd();
        io.FieldWriteObjectReference("Link", "Model::Cube");
    });
    ReadBack file(bytes, ZozIO::eBinary64);
    ASSERT_TRUE(file.mOpened);
    ZozIO& io = file.IO();
    ASSERT_TRUE(io.FieldReadBegin("Model"));
    EXPECT_EQ(io.FieldReadGetCount(), 1);
    EXPECT_STREQ(io.FieldReadC(), "Model::Cube");
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_STREQ(io.FieldReadC("Type"), "Mesh");
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    EXPECT_STREQ(io.FieldReadC("Link"), "Model::Cube");
}

// Getters on hand-made property bytes: conversions, flushing, and nothing read past the bytes.
TEST(ZozIOFieldInstanceGetters, ConversionsAndBounds)
{
    float f = 1.5f;
    double tiny = 1e-310, small = 1e-300;
    std::string values = "F" + std::string(reinterpret_cast<char*>(&f), 4) + "D" +
                         std::string(reinterpret_cast<char*>(&tiny), 8) + "D" +
                         std::string(reinterpret_cast<char*>(&small), 8) + zudavi_test::ValueI(-7) + "C" + "x";
    zudavi::ZozIOFieldInstance instance;
    ASSERT_TRUE(instance.SetBufferValues(5, int(values.size()), values.data(), false, false));
    EXPECT_EQ(instance.GetValueD(0, false), 1.5);
    EXPECT_EQ(instance.GetValueF(0, false), 1.5f);
    // 1e-310 is subnormal as a double and is flushed to 0, while the normal 1e-300 after it comes
    // back exactly.
    EXPECT_EQ(instance.GetValueD(1, false), 0.0);
    EXPECT_EQ(instance.GetValueD(2, false), 1e-300);
    EXPECT_EQ(instance.GetValueF(2, false), 0.0f); // narrowed below the float range
    EXPECT_EQ(instance.GetValueD(3, false), 0.0);  // an "I" value is no double
    EXPECT_EQ(instance.GetValueI(3, false), -7);
    EXPECT_EQ(instance.GetValueCH(4, false), 'x');
    EXPECT_EQ(instance.GetValueCH(3, false), 0);
    // The last value has a single byte behind its code, so an int read there would need three
    // bytes beyond the buffer.
    EXPECT_EQ(instance.GetValueI(4, false), 0); // four bytes would pass the end
    EXPECT_EQ(instance.GetValueLL(-1, false), 0);
    EXPECT_EQ(instance.GetValueType(9), 'S');
    EXPECT_STREQ(instance.GetValueC(0, false), "");
    // Starts at -1 so that the 0 seen afterwards proves the getter wrote the size even when it
    // returned null.
    int size = -1;
    EXPECT_EQ(instance.GetValueR(4, false, &size), nullptr);
    EXPECT_EQ(size, 0);

    // Swapped numbers.
    std::string swapped = "I" + std::string("\xFF\xFF\xFF\xF9", 4);
    zudavi::ZozIOFieldInstance other;
    ASSERT_TRUE(other.SetBufferValues(1, 5, swapped.data(), true, false));
    // The bytes FF FF FF F9 are -7 with the high byte first. The swap flag goes to both the buffer
    // setup and the getter.
    EXPECT_EQ(other.GetValueI(0, true), -7);

    // Text tokens.
    zudavi::ZozIOFieldInstance text;
    for (const char* token : {"-7", "18446744073709551615", "1.5", "*3", "QUJD"})
        text.AddValue(const_cast<char*>(token));
    EXPECT_EQ(text.GetValueI(0, false), -7);
    // The token is the largest unsigned 64-bit number; read as signed it stops at the maximum
    // instead of wrapping to -1.
    EXPECT_EQ(text.GetValueLL(1, false), 0x7FFFFFFFFFFFFFFFLL);
    EXPECT_EQ(text.GetValueD(2, false), 1.5);
    // A leading '*' marks the token as an array count and gives 'a'; a plain number such as "1.5"
    // has no type of its own in text and reports 'S'.
    EXPECT_EQ(text.GetValueType(3), 'a');
    EXPECT_EQ(text.GetValueType(2), 'S');
    // Raw data in text is base64, so the four characters "QUJD" give three bytes, "ABC".
    const void* decoded = text.GetValueR(4, false, &size);
    ASSERT_EQ(size, 3);
    EXPECT_EQ(std::memcmp(decoded, "ABC", 3), 0);
}

} // namespace

namespace {

// Several values of a record read at once against the same values read one by one, and records reached by the
// index of their field, on a stream over the file.
void CheckSeveralValuesAtOnce(ZozIO& io)
{
    const char* one[5] = {};
    const char* several[5] = {};
    ASSERT_TRUE(io.FieldReadBegin("T", 0));
    // Copies rather than pointers, so the first pass can still be compared after the record is
    // begun again.
    std::string read[5];
    for (int i = 0; i < 5; ++i)
        read[i] = io.FieldReadS(); // past the last value too
    ASSERT_TRUE(io.FieldReadBegin("T", 0));
    io.FieldReadSn(several, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read[i], several[i]) << i;
    EXPECT_EQ(read[0], "ab");
    EXPECT_EQ(read[1], "Model::Cube");
    EXPECT_EQ(read[2], "");
    // From the cursor on, the texts read before staying valid.
    ASSERT_TRUE(io.FieldReadBegin("T", 0));
    one[0] = io.FieldReadS();
    // One string was taken singly, so this call continues with the second and third values, not
    // from the start of the record.
    io.FieldReadSn(several, 2);
    EXPECT_STREQ(one[0], "ab");
    EXPECT_STREQ(several[0], "Model::Cube");
    EXPECT_STREQ(several[1], "");
    // A null destination is accepted and must not be written through.
    io.FieldReadSn(nullptr, 2);

    double d1[4], d2[4];
    float f1[4], f2[4];
    ASSERT_TRUE(io.FieldReadBegin("N", 0));
    for (int i = 0; i < 4; ++i)
        d1[i] = io.FieldReadD();
    ASSERT_TRUE(io.FieldReadBegin("N", 0));
    io.FieldReadDn(d2, 4);
    ASSERT_TRUE(io.FieldReadBegin("N", 0));
    for (int i = 0; i < 4; ++i)
        f1[i] = io.FieldReadF();
    ASSERT_TRUE(io.FieldReadBegin("N", 0));
    io.FieldReadFn(f2, 4);
    // Comparing bytes also catches a difference in the sign of zero, which == would let pass. The
    // fourth element lies past the stored values in both passes.
    EXPECT_EQ(std::memcmp(d1, d2, sizeof(d1)), 0);
    EXPECT_EQ(std::memcmp(f1, f2, sizeof(f1)), 0);
    EXPECT_EQ(d2[1], -2.0);
    EXPECT_EQ(d2[3], 0.0);

    // Lookup ignores case: "p" finds the field, whose name still reads back as "P". The index
    // stands for the field as a whole, and the instance is chosen separately.
    const int p = io.FieldGetIndex("p");
    ASSERT_GE(p, 0);
    EXPECT_STREQ(io.FieldGetName(p), "P");
    EXPECT_EQ(io.FieldGetInstanceCount(p), 3);
    EXPECT_EQ(io.FieldGetInstanceCount("P"), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(io.FieldReadBegin(p, i));
        EXPECT_EQ(io.FieldReadI(), i + 1);
    }
    EXPECT_FALSE(io.FieldReadBegin(p, 3));
    EXPECT_EQ(io.FieldGetIndex("Missing"), -1);
    // A longer name that merely begins with an existing one is no match.
    EXPECT_EQ(io.FieldGetIndex("PP"), -1);
    EXPECT_EQ(io.FieldGetInstanceCount(-1), 0);
    // The field count is the first index out of range; like -1 it gives 0 instances.
    EXPECT_EQ(io.FieldGetInstanceCount(io.FieldGetCount()), 0);
}

} // namespace

// Runs the shared checks on both binary forms and on a text file that spells out the same three
// kinds of record, so the results must not depend on how the file is stored.
TEST(ZozIOSeveralValues, ReadAsOneByOneInEveryForm)
{
    for (ZozIO::BinaryType type : {ZozIO::eBinary32, ZozIO::eBinary64}) {
        std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [](ZozIO& io) {
            io.FieldWriteBegin("T");
            io.FieldWriteS("ab");
            io.FieldWriteS("Model::Cube");
            io.FieldWriteS("");
            io.FieldWriteEnd();
            io.FieldWriteBegin("N");
            io.FieldWriteD(1.5);
            io.FieldWriteD(-2.0);
            io.FieldWriteD(1e-310);
            io.FieldWriteEnd();
            for (int i = 1; i <= 3; ++i)
                io.FieldWriteI("P", i);
        });
        ReadBack file(bytes, type);
        ASSERT_TRUE(file.mOpened) << file.mStatus.GetErrorString();
        CheckSeveralValuesAtOnce(file.IO());
        EXPECT_FALSE(file.mStatus.Error());
    }
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    std::string text = "; ZOZ 7.7.0 project file\nT: \"ab\",\"Model::Cube\",\"\"\nN: 1.5,-2,1e-310\nP: 1\nP: 2\nP: 3\n";
    ASSERT_TRUE(io.ProjectOpen(text.data(), unsigned(text.size()), nullptr));
    CheckSeveralValuesAtOnce(io);
}

// A value as a record stores it, and what a double read of it gives: a double flushed to 0 below the second binade
// of the normal range, a float widened (and flushed the same way), anything else 0.
struct StoredDouble
{
    char mCode;
    // Little-endian bytes that follow the type code, excluding the code itself.
    std::string mPayload;
    double mRead;
    // The payload's leading four-byte words, which a file of the other byte order holds reversed one by one; 0:
    // the payload is one word.
    int mWords = 0;
};

template <typename T> std::string PayloadOf(T value)
{
    uint64_t bits = 0;
    // Fills the lowest bytes of bits, which are the first ones in memory on a little-endian host;
    // a float thus ends up in the low four bytes that LittleEndian then writes out.
    std::memcpy(&bits, &value, sizeof value);
    return LittleEndian(bits, int(sizeof value));
}

// Compares as bits so that NaN equals itself and -0.0 differs from 0.0, neither of which == on
// doubles would give.
uint64_t BitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

// The flush bound is 2^-1021, twice the smallest normal double. A flushed negative such as
// -0x1p-1022 is expected as +0.0, whereas a stored -0.0 keeps its sign. The closing -3.25 follows
// values of varying length, so it is read correctly only if those were stepped over by their exact
// sizes.
const StoredDouble kStoredDoubles[] = {
    {'D', PayloadOf(1.5), 1.5},
    {'D', PayloadOf(-2.0), -2.0},
    {'D', PayloadOf(1e-310), 0.0},          // subnormal
    {'D', PayloadOf(0x1p-1021), 0x1p-1021}, // the bound itself stays
    {'D', PayloadOf(-0x1p-1021), -0x1p-1021},
    {'D', PayloadOf(0x1.fffffp-1022), 0.0}, // just below it
    {'D', PayloadOf(-0x1p-1022), 0.0},      // the smallest normal
    {'D', PayloadOf(-0.0), -0.0},           // zero keeps its sign
    {'D', PayloadOf(double(INFINITY)), INFINITY},
    {'D', PayloadOf(-1.7976931348623157e308), -1.7976931348623157e308},
    {'D', PayloadOf(std::numeric_limits<double>::quiet_NaN()), std::numeric_limits<double>::quiet_NaN()},
    {'F', PayloadOf(1.25f), 1.25},
    {'F', PayloadOf(1e-40f), double(1e-40f)}, // a float's subnormal is a normal double
    {'I', PayloadOf(int32_t(7)), 0.0},
    {'L', PayloadOf(int64_t(5)), 0.0},
    {'S', PayloadOf(int32_t(8)) + "abcdefgh", 0.0, 1}, // eight bytes behind the code, not a double
    {'d', PayloadOf(int32_t(1)) + PayloadOf(int32_t(0)) + PayloadOf(int32_t(8)) + PayloadOf(2.5), 0.0, 3},
    {'D', PayloadOf(-3.25), -3.25},
};

// The double reads, one by one and several at once from every cursor and for every count, past the values too,
// against what each stored value gives: on a record of many values (offsets kept on the heap) and on one of a few
// (kept inline), in a file of each byte order.
TEST(ZozIOSeveralValues, DoublesReadAsStoredFromEveryCursor)
{
    const std::vector<StoredDouble> many(std::begin(kStoredDoubles), std::end(kStoredDoubles));
    // A short mix: a flushed double, a float, negative zero, an int that reads as 0, and the bound
    // itself.
    const std::vector<StoredDouble> few = {kStoredDoubles[5], kStoredDoubles[11], kStoredDoubles[7], kStoredDoubles[13],
                                           kStoredDoubles[3]};
    for (bool swap : {false, true}) {
        // Reverses the bytes of one whole word, whatever its length, and leaves them alone when
        // the file is not swapped.
        auto word = [swap](std::string bytes) { return swap ? std::string(bytes.rbegin(), bytes.rend()) : bytes; };
        std::string bytes = zudavi_test::FileHeader(7400, swap);
        for (const auto& [name, stored] : {std::pair{"N", &many}, std::pair{"M", &few}}) {
            std::string values;
            for (const StoredDouble& value : *stored) {
                values += value.mCode;
                if (value.mWords == 0) {
                    values += word(value.mPayload);
                    continue;
                }
                // Only the leading four-byte words are reversed; the bytes behind them are
                // appended as they are, since those of 'S' and 'd' do not change with the file's
                // byte order.
                for (size_t at = 0; at < size_t(value.mWords) * 4; at += 4)
                    values += word(value.mPayload.substr(at, 4));
                values += value.mPayload.substr(size_t(value.mWords) * 4);
            }
            // The end offset counts from the start of the file. The 14 is the record header, three
            // four-byte words, the name length byte and one letter of name, so a longer name would
            // need a different number.
            bytes += word(LittleEndian(bytes.size() + 14 + values.size(), 4)) + word(LittleEndian(stored->size(), 4)) +
                     word(LittleEndian(values.size(), 4)) + "\x01" + name + values;
        }
        // A record header of zeros, 3 * 4 + 1 bytes, closes the list of records.
        bytes += std::string(13, '\0');
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr)) << status.GetErrorString();
        for (const auto& [name, stored] : {std::pair{"N", &many}, std::pair{"M", &few}}) {
            SCOPED_TRACE(std::string(name) + (swap ? " swapped" : ""));
            const int count = int(stored->size());
            // Two past the last value read 0.
            std::vector<uint64_t> expected;
            for (const StoredDouble& value : *stored)
                expected.push_back(BitsOf(value.mRead));
            expected.insert(expected.end(), 2, BitsOf(0.0));
            ASSERT_TRUE(io.FieldReadBegin(name, 0));
            ASSERT_EQ(io.FieldReadGetCount(), count);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(BitsOf(io.FieldReadD()), expected[i]) << i;
            io.FieldReadEnd();
            // Covers each start and count up to two past the end. The cursor also advances over
            // values that do not exist, so with 5 values, first = 5 and n = 2 the remaining count
            // is -2.
            for (int first = 0; first <= count + 2; ++first) {
                for (int n = 0; first + n <= count + 2; ++n) {
                    ASSERT_TRUE(io.FieldReadBegin(name, 0));
                    for (int i = 0; i < first; ++i)
                        io.FieldReadD();
                    // One element more than is read, preset to 9.0: it must survive, which shows
                    // that the call writes exactly n values. It also keeps the pointer valid when
                    // n is 0.
                    std::vector<double> several(size_t(n) + 1, 9.0);
                    io.FieldReadDn(several.data(), unsigned(n));
                    for (int i = 0; i < n; ++i)
                        EXPECT_EQ(BitsOf(several[size_t(i)]), expected[size_t(first + i)]) << first << " " << i;
                    EXPECT_EQ(several[size_t(n)], 9.0);
                    // The cursor moved past what was read.
                    EXPECT_EQ(io.FieldReadGetRemain(), count - first - n);
                    io.FieldReadEnd();
                }
            }
        }
        // With no record begun: zeros, the cursor of none moved.
        double none[2] = {9.0, 9.0};
        io.FieldReadDn(none, 2);
        EXPECT_EQ(BitsOf(none[0]), BitsOf(0.0));
        EXPECT_EQ(BitsOf(none[1]), BitsOf(0.0));
        EXPECT_EQ(BitsOf(io.FieldReadD()), BitsOf(0.0));
    }
}

// One array element from text tokens (the array table's conversions) and from binary values (raw bytes, never
// byte-reversed, whatever the file's swap flag).
TEST(ZozIOFieldInstanceGetters, ArrayElementConverters)
{
    using zudavi::get_array_value;
    zudavi::ZozIOFieldInstance text;
    for (const char* token : {"-5", "-1", "70000", "300", "2", "1e-40", "1e-310", "nan", "0"})
        text.AddValue(const_cast<char*>(token));
    int i = 9;
    EXPECT_EQ(get_array_value(text, 0, &i), -5);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(get_array_value(text, 1, static_cast<unsigned int*>(nullptr)), 4294967295u);
    EXPECT_EQ(get_array_value(text, 0, static_cast<long long*>(nullptr)), -5);
    EXPECT_EQ(get_array_value(text, 1, static_cast<unsigned long long*>(nullptr)), 18446744073709551615ull);
    // Integers narrow by dropping high bits: 70000 - 65536 = 4464 for a short, and 300 - 256 = 44
    // for a char further down.
    EXPECT_EQ(get_array_value(text, 2, static_cast<short*>(nullptr)), 4464);
    EXPECT_EQ(get_array_value(text, 2, static_cast<unsigned short*>(nullptr)), 4464);
    EXPECT_EQ(get_array_value(text, 3, static_cast<signed char*>(nullptr)), 44);
    EXPECT_EQ(get_array_value(text, 3, static_cast<unsigned char*>(nullptr)), 44);
    EXPECT_TRUE(get_array_value(text, 4, static_cast<bool*>(nullptr)));
    EXPECT_FALSE(get_array_value(text, 8, static_cast<bool*>(nullptr)));
    // Subnormals are flushed by the target type: 1e-40 is too small for a normal float, 1e-310 for
    // a normal double.
    EXPECT_EQ(get_array_value(text, 5, static_cast<float*>(nullptr)), 0.0f);
    EXPECT_EQ(get_array_value(text, 6, static_cast<double*>(nullptr)), 0.0);
    EXPECT_TRUE(std::isnan(get_array_value(text, 7, static_cast<double*>(nullptr))));
    // Set back to 9 so that the missing tenth token visibly overwrites it with 0.
    i = 9;
    EXPECT_EQ(get_array_value(text, 9, &i), 0);
    EXPECT_EQ(i, 0);

    const int raw = 0x01020304;
    const double d = 2.5;
    std::string values = "I" + std::string(reinterpret_cast<const char*>(&raw), 4) + "D" +
                         std::string(reinterpret_cast<const char*>(&d), 8) + "C" + "\x07";
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        zudavi::ZozIOFieldInstance binary;
        ASSERT_TRUE(binary.SetBufferValues(3, int(values.size()), values.data(), swap, false));
        EXPECT_EQ(get_array_value(binary, 0, static_cast<int*>(nullptr)), raw);
        // The element is copied from the first bytes of the payload, so a short takes the low half
        // of the int on a little-endian host, and it does so with the swap flag set too.
        EXPECT_EQ(get_array_value(binary, 0, static_cast<short*>(nullptr)), 0x0304);
        EXPECT_EQ(get_array_value(binary, 1, static_cast<double*>(nullptr)), 2.5);
        EXPECT_EQ(get_array_value(binary, 2, static_cast<unsigned char*>(nullptr)), 7);
        EXPECT_TRUE(get_array_value(binary, 2, static_cast<bool*>(nullptr)));
        // Wider than what is left of the bytes, or no such value.
        EXPECT_EQ(get_array_value(binary, 2, static_cast<int*>(nullptr)), 0);
        EXPECT_EQ(get_array_value(binary, 3, static_cast<long long*>(nullptr)), 0);
        EXPECT_EQ(get_array_value(binary, -1, static_cast<float*>(nullptr)), 0.0f);
    }
}

TEST(ZozIOFieldInstanceGetters, StoredItemsBecomeZeroOrOneInANewScratch)
{
    zudavi::ZozIOFieldInstance instance;
    // The bytes 2 and 255 are not valid bool values, so the results are inspected as unsigned char
    // rather than read as bool.
    unsigned char stored[] = {0, 1, 2, 255, 0};
    bool* first = instance.ConvertStoredItemArray(reinterpret_cast<bool*>(stored), 5, false);
    ASSERT_NE(first, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 5), std::string("\0\1\1\1\0", 5));
    // Chained on its own result: the source is the scratch, freed only after the conversion.
    bool* second = instance.ConvertStoredItemArray(first, 5, false);
    ASSERT_NE(second, nullptr);
    bytes = reinterpret_cast<const unsigned char*>(second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 5), std::string("\0\1\1\1\0", 5));
    // A count of zero or less gives null instead of an empty array.
    EXPECT_EQ(instance.ConvertStoredItemArray(second, 0, false), nullptr);
    EXPECT_EQ(instance.ConvertStoredItemArray(second, -3, false), nullptr);
}
