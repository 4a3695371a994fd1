/*
 * Tests array values in record files from both ends: what ZozIO writes, raw or compressed with
 * zlib, and what it accepts when reading. WriteFile runs a lambda on an open ZozIO and returns the
 * file's bytes; a test inspects or damages these, or builds its own with RecordBytes, and ReadBack
 * opens them again. An array is stored as a type letter, then count, encoding and byte length of
 * four bytes each, then the payload. Values are read in the order written, so an integer behind an
 * array shows whether the cursor ended up in the right place. The ZozIOArrays suite runs with
 * 32-bit and 64-bit words.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "tests/fileio/io_fixture.h"
#include "tests/fileio/record_bytes.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioimpl.h"

using zudavi::ZozIO;
using zudavi::ZozStatus;
using zudavi_test::LittleEndian;
using zudavi_test::ReadBack;
using zudavi_test::WriteFile;

namespace {

class ZozIOArrays : public ::testing::TestWithParam<ZozIO::BinaryType>
{
};

// The ramp starts below zero and wraps in narrow types: as unsigned char it begins 249, 252, 255,
// 2. Sign or width mistakes therefore change the bytes.
template <typename T> std::vector<T> Ramp(int count)
{
    std::vector<T> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = T(i * 3 - 7);
    return values;
}

TEST_P(ZozIOArrays, EveryElementTypeRoundTripsRawAndCompressed)
{
    ZozIO::BinaryType type = GetParam();
    for (bool compress : {false, true}) {
        auto sbytes = Ramp<signed char>(2000);
        auto ubytes = Ramp<unsigned char>(2000);
        auto shorts = Ramp<short>(1000);
        auto ushorts = Ramp<unsigned short>(1000);
        auto ints = Ramp<int>(600);
        auto uints = Ramp<unsigned int>(600);
        auto lls = Ramp<long long>(300);
        auto ulls = Ramp<unsigned long long>(300);
        auto floats = Ramp<float>(600);
        auto doubles = Ramp<double>(300);
        // A plain array is used because std::vector<bool> packs its bits and has no bool pointer
        // to hand out.
        bool bools[1500];
        for (int i = 0; i < 1500; ++i)
            bools[i] = i % 3 == 0;
        std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            io.CompressArrays(compress);
            io.FieldWriteBegin("A");
            io.FieldWriteArraySBytes(2000, sbytes.data());
            io.FieldWriteArrayBytes(2000, ubytes.data());
            io.FieldWriteArrayShort(1000, shorts.data());
            io.FieldWriteArrayUShort(1000, ushorts.data());
            io.FieldWriteArrayI(600, ints.data());
            io.FieldWriteArrayUI(600, uints.data());
            io.FieldWriteArrayLL(300, lls.data());
            io.FieldWriteArrayULL(300, ulls.data());
            io.FieldWriteArrayF(600, floats.data());
            io.FieldWriteArrayD(300, doubles.data());
            io.FieldWriteArrayB(1500, bools);
            io.FieldWriteI(42);
            io.FieldWriteEnd();
        });
        ReadBack file(bytes, type);
        ASSERT_TRUE(file.mOpened) << file.mStatus.GetErrorString();
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("A"));
        // Eleven arrays and the closing integer.
        ASSERT_EQ(io.FieldReadGetCount(), 12);
        int count = 0;
        // Each read moves on to the next value, so the calls must follow the order of the writes.
        // The sizes compared are count times element size, such as 600 * 4 = 2400.
        EXPECT_EQ(std::memcmp(io.FieldReadArraySBytes(count), sbytes.data(), 2000), 0);
        EXPECT_EQ(count, 2000);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayBytes(count), ubytes.data(), 2000), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayShort(count), shorts.data(), 2000), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayUShort(count), ushorts.data(), 2000), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayI(count), ints.data(), 2400), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayUI(count), uints.data(), 2400), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayLL(count), lls.data(), 2400), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayULL(count), ulls.data(), 2400), 0);
        EXPECT_EQ(std::memcmp(io.FieldReadArrayF(count), floats.data(), 2400), 0);
        // The null pointer is never read; its type alone picks the double overload.
        EXPECT_EQ(std::memcmp(io.FieldReadArray(count, static_cast<const double*>(nullptr)), doubles.data(), 2400), 0);
        const bool* readBools = io.FieldReadArrayB(count);
        ASSERT_EQ(count, 1500);
        EXPECT_EQ(std::memcmp(readBools, bools, 1500), 0);
        EXPECT_EQ(io.FieldReadI(), 42); // the value after the arrays is where it belongs
        EXPECT_FALSE(file.mStatus.Error());
    }
}

TEST_P(ZozIOArrays, StridesAndGoldenBytes)
{
    ZozIO::BinaryType type = GetParam();
    double quads[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    const int small[3] = {1, 2, 3};
    std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
        io.FieldWriteBegin("Strided");
        // Two items of three doubles, 32 bytes apart: 0, 1, 2 and 4, 5, 6 go to the file, while 3
        // and 7 are skipped.
        io.FieldWriteArrayD(2, &quads[0][0], 3, 32);
        io.FieldWriteEnd();
        io.FieldWriteBegin("Small");
        io.FieldWriteArrayI(3, small);
        io.FieldWriteEnd();
        io.FieldWriteBegin("Empty");
        // Null data is accepted here because the count is 0; with a positive count it is an error.
        io.FieldWriteArrayD(0, nullptr);
        io.FieldWriteEnd();
    });
    // The letter, count 3, encoding 0 for raw, 12 payload bytes, and then the three integers.
    std::string golden = "i" + LittleEndian(3, 4) + LittleEndian(0, 4) + LittleEndian(12, 4) + LittleEndian(1, 4) +
                         LittleEndian(2, 4) + LittleEndian(3, 4);
    size_t at = bytes.find(golden);
    ASSERT_NE(at, std::string::npos);
    int w = zudavi_test::WordSize(type);
    // Steps back from the value to the start of its record: three words, one byte for the name
    // length and the five letters of "Small". That is 18 bytes with 32-bit words and 30 with
    // 64-bit ones.
    size_t header = at - size_t(3 * w + 1 + 5);
    // The second word is the number of values, 1. The third is their size in bytes: 1 for the
    // letter, 12 for the three numbers and 12 for the payload make 25.
    EXPECT_EQ(bytes.substr(header + size_t(w), size_t(2 * w)), LittleEndian(1, w) + LittleEndian(25, w));
    // An empty array still has its full head, with count, encoding and length all 0.
    EXPECT_NE(bytes.find("d" + LittleEndian(0, 4) + LittleEndian(0, 4) + LittleEndian(0, 4)), std::string::npos);

    ReadBack file(bytes, type);
    ASSERT_TRUE(file.mOpened);
    ZozIO& io = file.IO();
    ASSERT_TRUE(io.FieldReadBegin("Strided"));
    int count = 0;
    const double* values = io.FieldReadArrayD(count);
    ASSERT_EQ(count, 6);
    const double expected[6] = {0, 1, 2, 4, 5, 6};
    EXPECT_EQ(std::memcmp(values, expected, sizeof expected), 0);
    io.FieldReadEnd();
    ASSERT_TRUE(io.FieldReadBegin("Empty"));
    const double* none = io.FieldReadArrayD(count);
    EXPECT_EQ(count, 0);
    // Even an empty array gives a pointer that is not null, so the count is what tells whether
    // there is data.
    EXPECT_NE(none, nullptr);
    io.FieldReadEnd();
    // A wrong code gives count 0 and leaves the cursor for the right read.
    ASSERT_TRUE(io.FieldReadBegin("Small"));
    EXPECT_NE(io.FieldReadArrayD(count), nullptr);
    EXPECT_EQ(count, 0);
    // The mismatched read used up nothing: the one value is still waiting.
    EXPECT_EQ(io.FieldReadGetRemain(), 1);
    io.FieldReadArrayI(count);
    EXPECT_EQ(count, 3);
}

// A caller's storage of four doubles per item, three from the file: the fourth stays as it was.
class ZozIOArrayQuads : public zudavi::ZozIOArrayTarget
{
public:
    ZozIOArrayQuads()
    {
        // The width counts values per item and the stride is in bytes: 32 is four doubles, of
        // which three are filled.
        mWidth = 3;
        mStride = 32;
    }
    void* Reserve(int count) override
    {
        mReserved = count;
        // The count is in values, not items: 3001 / 3 gives 1000 items, hence 4000 doubles.
        // Filling with -1 marks the slots that the reader must not touch.
        mQuads.assign(size_t(count / 3) * 4, -1.0);
        // Null tells the reader that the target refuses; mReserved is set by then, so a test can
        // see that it was asked.
        return mRefuse ? nullptr : mQuads.data();
    }
    std::vector<double> mQuads;
    // Stays -1 as long as Reserve has not been called.
    int mReserved = -1;
    bool mRefuse = false;
};

TEST_P(ZozIOArrays, ArraysIntoCallerStorage)
{
    ZozIO::BinaryType type = GetParam();
    // 3001 values: a thousand items and one value left over.
    auto values = Ramp<double>(3001);
    std::string bytes;
    for (bool compress : {true, false}) {
        bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            io.CompressArrays(compress);
            io.FieldWriteBegin("A");
            io.FieldWriteArrayD(3001, values.data());
            // Written twice because the first read consumes one copy and the refusing target needs
            // another.
            io.FieldWriteArrayD(3001, values.data());
            io.FieldWriteI(42);
            io.FieldWriteEnd();
        });
        ReadBack file(bytes, type);
        ASSERT_TRUE(file.mOpened);
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("A"));
        ZozIOArrayQuads quads;
        // The result is the full count in the file, including the left-over value that fills no
        // item.
        EXPECT_EQ(io.FieldReadArrayInto(quads, static_cast<const double*>(nullptr)), 3001) << compress;
        EXPECT_EQ(quads.mReserved, 3001);
        ASSERT_EQ(quads.mQuads.size(), 4000u);
        for (int i = 0; i < 1000; ++i) {
            EXPECT_EQ(quads.mQuads[size_t(4 * i + 2)], values[size_t(3 * i + 2)]) << i;
            EXPECT_EQ(quads.mQuads[size_t(4 * i + 3)], -1.0) << i;
        }
        // A refusing target reads nothing; an int array is not there.
        ZozIOArrayQuads refused;
        refused.mRefuse = true;
        EXPECT_EQ(io.FieldReadArrayInto(refused, static_cast<const int*>(nullptr)), 0);
        // The type mismatch is found before Reserve is called. The double request below does get
        // as far as asking, with all 3001 values.
        EXPECT_EQ(refused.mReserved, -1);
        EXPECT_EQ(io.FieldReadArrayInto(refused, static_cast<const double*>(nullptr)), 0);
        EXPECT_EQ(refused.mReserved, 3001);
    }
    // A damaged compressed stream fills nothing that is reported as read.
    bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
        io.CompressArrays(true);
        io.FieldWriteBegin("A");
        io.FieldWriteArrayD(3001, values.data());
        io.FieldWriteEnd();
    });
    // Matches the head of a compressed array: letter, count 3001 and encoding 1.
    const size_t code = bytes.find("d" + LittleEndian(3001, 4) + LittleEndian(1, 4));
    ASSERT_NE(code, std::string::npos);
    // The head takes 13 bytes, one for the letter and three times four. The changed byte lies 40
    // bytes into the compressed payload, so the head itself stays valid.
    bytes[code + 13 + 40] = char(bytes[code + 13 + 40] ^ 0x5a);
    ReadBack damaged(bytes, type);
    ASSERT_TRUE(damaged.mOpened);
    ASSERT_TRUE(damaged.IO().FieldReadBegin("A"));
    ZozIOArrayQuads quads;
    EXPECT_EQ(damaged.IO().FieldReadArrayInto(quads, static_cast<const double*>(nullptr)), 0);
}

// Packed storage of two doubles per item, room for whole items and then two guard values.
class ZozIOArrayPairs : public zudavi::ZozIOArrayTarget
{
public:
    ZozIOArrayPairs()
    {
        // Two doubles take exactly the 16 bytes of the stride, so items lie without gaps. A copy
        // of the whole payload in one piece would fit this layout except for a short tail.
        mWidth = 2;
        mStride = 16;
    }
    void* Reserve(int count) override
    {
        // 3001 / 2 gives 1500 pairs, so 3000 values and the two guards make 3002.
        mStorage.assign(size_t(count / 2) * 2 + 2, -1.0);
        return mStorage.data();
    }
    std::vector<double> mStorage;
};

TEST_P(ZozIOArrays, PackedItemsPassOverAShortTail)
{
    ZozIO::BinaryType type = GetParam();
    // 3001 values: 1500 pairs and one value that makes none, which must not land past the pairs.
    auto values = Ramp<double>(3001);
    for (bool compress : {true, false}) {
        std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            io.CompressArrays(compress);
            io.FieldWriteBegin("A");
            io.FieldWriteArrayD(3001, values.data());
            io.FieldWriteEnd();
        });
        ReadBack file(bytes, type);
        ASSERT_TRUE(file.mOpened);
        ASSERT_TRUE(file.IO().FieldReadBegin("A"));
        ZozIOArrayPairs pairs;
        // As with the wider stride, the result counts the value that was passed over, though just
        // 3000 are stored.
        EXPECT_EQ(file.IO().FieldReadArrayInto(pairs, static_cast<const double*>(nullptr)), 3001) << compress;
        ASSERT_EQ(pairs.mStorage.size(), 3002u);
        EXPECT_TRUE(std::equal(values.begin(), values.begin() + 3000, pairs.mStorage.begin())) << compress;
        EXPECT_EQ(pairs.mStorage[3000], -1.0) << compress;
        EXPECT_EQ(pairs.mStorage[3001], -1.0) << compress;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ZozIOArrays, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));

// The encoding word and byte length of the first array in the file.
void Encoding(const std::string& bytes, char code, uint32_t& encoding, uint32_t& length)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and "A" is
    // one. The text sought is the name length 1, the name "A" and the type letter.
    size_t at = bytes.find(std::string("\x01"
                                       "A") +
                           code);
    // A failed ASSERT leaves this helper alone and not the calling test, which then goes on with
    // the values it had set.
    ASSERT_NE(at, std::string::npos);
    // Three bytes skip the name length, the name and the letter. The count follows, then the
    // encoding at 4 and the length at 8.
    std::memcpy(&encoding, bytes.data() + at + 3 + 4, 4);
    std::memcpy(&length, bytes.data() + at + 3 + 8, 4);
}

TEST(ZozIOArrayCompression, ThresholdsAndPatchedLength)
{
    struct Case
    {
        int doubles;
        int minimum;
        bool compressed;
    };
    // The minimum is compared with the size in bytes: 128 doubles are 1024 and just reach it, 127
    // are 1016 and do not. 125 doubles, 1000 bytes, stay raw even with a minimum of 0, so a lower
    // bound applies whatever is set. 250 doubles are 2000 bytes, under 4096, and 600 are 4800,
    // above it.
    const Case cases[] = {
        {128, 1024, true}, {127, 1024, false}, {125, 0, false}, {250, 4096, false}, {600, 4096, true}};
    for (const Case& c : cases) {
        std::vector<double> values(size_t(c.doubles), 1.0);
        std::string bytes = WriteFile(ZozIO::eBinary64, 7700, [&](ZozIO& io) {
            io.CompressArrays(true);
            io.CompressMinimumSize(c.minimum);
            io.FieldWriteBegin("A");
            io.FieldWriteArrayD(c.doubles, values.data());
            io.FieldWriteI(5);
            io.FieldWriteEnd();
        });
        // The start value 9 is neither encoding, so a failed lookup cannot pass for a match.
        uint32_t encoding = 9, length = 0;
        Encoding(bytes, 'd', encoding, length);
        EXPECT_EQ(encoding, c.compressed ? 1u : 0u) << c.doubles << " " << c.minimum;
        if (c.compressed) {
            // Equal values shrink well, so a length that still gave the decoded size would be
            // caught here.
            EXPECT_LT(length, uint32_t(c.doubles * 8));
        } else {
            EXPECT_EQ(length, uint32_t(c.doubles * 8));
        }
        ReadBack file(bytes, ZozIO::eBinary64);
        ASSERT_TRUE(file.mOpened);
        ASSERT_TRUE(file.IO().FieldReadBegin("A"));
        int count = 0;
        file.IO().FieldReadArrayD(count);
        EXPECT_EQ(count, c.doubles);
        // Reaching this value depends on the stored length, which for a compressed array must be
        // that of the stream.
        EXPECT_EQ(file.IO().FieldReadI(), 5);
    }
}

TEST(ZozIOArrayCompression, LevelsMatchZlib)
{
    std::vector<double> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i % 17);
    for (int level : {1, 3, 9}) {
        std::string bytes = WriteFile(ZozIO::eBinary64, 7700, [&](ZozIO& io) {
            io.CompressArrays(true);
            io.CompressLevel(level);
            io.FieldWriteBegin("A");
            io.FieldWriteArrayD(1000, values.data());
            io.FieldWriteEnd();
        });
        uLongf size = compressBound(8000);
        std::vector<Bytef> expected(size);
        // Compressing the same 8000 bytes in one zlib call gives the reference. The payload in the
        // file has to match it in length and, below, byte for byte, so the level must really reach
        // the compressor.
        ASSERT_EQ(compress2(expected.data(), &size, reinterpret_cast<const Bytef*>(values.data()), 8000, level), Z_OK);
        uint32_t encoding = 0, length = 0;
        Encoding(bytes, 'd', encoding, length);
        EXPECT_EQ(length, uint32_t(size)) << level;
        EXPECT_NE(bytes.find(std::string(reinterpret_cast<char*>(expected.data()), size)), std::string::npos);
    }
}

TEST(ZozIOArrayValidation, ChecksInOrder)
{
    struct Case
    {
        const char* what;
        bool open;
        int n;
        bool data;
        bool zoz7;
        int s;
        const char* message;
    };
    // Each row clears the checks of the rows before it and still breaks later ones, so its message
    // proves the order. The first row has no record, a negative count, null data, no ZOZ 7 support
    // and size 0, and reports the missing record. In the last row 1 << 29 items are fewer than the
    // count refused above, but three values each make 1610612736, so the limit applies to the
    // product.
    const Case cases[] = {
        {"no record", false, -1, false, false, 0, "Write field error : Field not opened"},
        {"negative count", true, -1, false, false, 0, "Write Array Count : negative count"},
        {"null data", true, 3, false, false, 0, "Write Field Error : NULL pointer received"},
        {"no ZOZ 7", true, 3, true, false, 0,
         "Write field error : Arrays are not supported in ZOZ files versions prior to 7.0"},
        {"size zero", true, 3, true, true, 0, "Write Array Error : Size must be at least one"},
        {"too many", true, (1 << 30) + 1, true, true, 1,
         "Write Array Error : Attempt to write too many entries in the array"},
        {"too many items of two", true, 1 << 29, true, true, 3,
         "Write Array Error : Attempt to write too many entries in the array"},
    };
    for (const Case& c : cases) {
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        // A new stream, status and ZozIO for each row keep an earlier error from showing up in a
        // later one.
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(c.zoz7);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700));
        io.ProjectWrite_BeginFileHeader();
        io.ProjectWrite_EndFileHeader();
        if (c.open)
            io.FieldWriteBegin("A");
        size_t before = stream.mBytes.size();
        // Four integers are enough even for the huge counts, because the write is refused before
        // the data is read.
        static const int data[4] = {};
        io.FieldWriteArrayI(c.n, c.data ? data : nullptr, c.s);
        EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter) << c.what;
        EXPECT_STREQ(status.GetErrorString(), c.message) << c.what;
        // A refused write must leave no partial head behind, so the stream may not have grown.
        EXPECT_EQ(stream.mBytes.size(), before) << c.what;
        io.ProjectClose();
    }
}

// Arrays built by hand: each must read as count 0 with a placeholder, never as data.
TEST(ZozIOArrayReading, CraftedArraysAreRefused)
{
    // Three doubles of value 0, which is 24 bytes.
    std::string three = LittleEndian(0, 8) + LittleEndian(0, 8) + LittleEndian(0, 8);
    uLongf size = compressBound(24);
    std::vector<Bytef> stream(size);
    ASSERT_EQ(compress2(stream.data(), &size, reinterpret_cast<const Bytef*>(three.data()), 24, 3), Z_OK);
    std::string deflated(reinterpret_cast<char*>(stream.data()), size);
    // Count and encoding are free to lie, but the byte length is always that of the payload, so
    // the reader can find the end of the value.
    auto array = [](uint32_t count, uint32_t encoding, const std::string& payload) {
        return "d" + LittleEndian(count, 4) + LittleEndian(encoding, 4) + LittleEndian(payload.size(), 4) + payload;
    };
    struct Case
    {
        const char* what;
        std::string value;
        int count;
    };
    // Three doubles need 24 bytes, so a raw payload of 16 is refused, and count 4 wants 32 where
    // the stream decodes to 24. 268435456 * 8 is 2147483648, one more than an int can hold.
    // 200000000 * 8 still fits, so that row depends on noticing how small the stream is. The word
    // 0x100 has 0 as its first byte and therefore counts as raw.
    const Case cases[] = {
        {"raw, as written", array(3, 0, three), 3},
        {"compressed, as written", array(3, 1, deflated), 3},
        {"encoding 2", array(3, 2, three), 0},
        {"encoding word 0x100 reads its first byte", array(3, 0x100, three), 3},
        {"raw length not count x size", array(3, 0, three.substr(0, 16)), 0},
        {"raw count 0", array(0, 0, ""), 0},
        {"negative count", array(0x80000000u, 0, three), 0},
        {"count above the largest", array(268435456u, 1, deflated), 0},
        {"huge count over a tiny stream", array(200000000u, 1, deflated), 0},
        {"stream short of count x size", array(4, 1, deflated), 0},
        {"stream longer than count x size", array(2, 1, deflated), 0},
        {"stream cut short", array(3, 1, deflated.substr(0, deflated.size() - 3)), 0},
        {"trailing bytes after the stream", array(3, 1, deflated + "xyz"), 0},
        {"not a stream", array(3, 1, std::string(20, '\x55')), 0},
    };
    for (const Case& c : cases) {
        zudavi_test::RecordBytes b(8, zudavi_test::FileHeader(7700));
        // The record declares two values, the crafted array and the integer 9 behind it.
        b.End(b.Begin("A", 2, c.value + zudavi_test::ValueI(9)));
        b.Null();
        ReadBack file(b.Bytes(), ZozIO::eBinary64);
        ASSERT_TRUE(file.mOpened) << c.what;
        ASSERT_TRUE(file.IO().FieldReadBegin("A"));
        int count = -1;
        const double* values = file.IO().FieldReadArrayD(count);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_NE(values, nullptr) << c.what;
        // A refused array is passed over whole, unlike one asked for with the wrong type, which
        // stays under the cursor.
        EXPECT_EQ(file.IO().FieldReadI(), 9) << c.what;
    }
}

// Counts allocations of at least the decoded size: the decoded bytes are the one full copy.
struct LargeAllocations
{
    // The members are static because the handlers are plain function pointers and cannot carry an
    // object.
    static inline size_t sThreshold = 0;
    static inline int sLarge = 0;
    static inline int sAll = 0;
    static void* Malloc(size_t size)
    {
        ++sAll;
        if (size >= sThreshold)
            ++sLarge;
        // Goes straight to the standard function; calling the library's own allocator here would
        // come back to this handler.
        return std::malloc(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        ++sAll;
        if (count * size >= sThreshold)
            ++sLarge;
        return std::calloc(count, size);
    }
};

TEST(ZozIOArrayReading, ACompressedReadMakesOneFullCopy)
{
    std::vector<double> values(100000, 2.0);
    std::string bytes = WriteFile(ZozIO::eBinary64, 7700, [&](ZozIO& io) {
        io.CompressArrays(true);
        io.FieldWriteBegin("A");
        io.FieldWriteArrayD(100000, values.data());
        io.FieldWriteEnd();
    });
    ReadBack file(bytes, ZozIO::eBinary64);
    ASSERT_TRUE(file.mOpened);
    ASSERT_TRUE(file.IO().FieldReadBegin("A"));
    // The current handlers are kept so that they can be put back right after the one read under
    // test.
    zudavi::ZozMallocProc malloc = zudavi::ZozGetMallocHandler();
    zudavi::ZozCallocProc calloc = zudavi::ZozGetCallocHandler();
    // 100000 doubles of 8 bytes. A block of this size or more can hold the whole decoded array.
    LargeAllocations::sThreshold = 800000;
    LargeAllocations::sLarge = LargeAllocations::sAll = 0;
    // Installed after the record is open, so the allocations made for opening the file are not
    // counted.
    zudavi::ZozSetMallocHandler(&LargeAllocations::Malloc);
    zudavi::ZozSetCallocHandler(&LargeAllocations::Calloc);
    int count = 0;
    const double* read = file.IO().FieldReadArrayD(count);
    zudavi::ZozSetMallocHandler(malloc);
    zudavi::ZozSetCallocHandler(calloc);
    ASSERT_EQ(count, 100000);
    EXPECT_EQ(read[99999], 2.0);
    EXPECT_EQ(LargeAllocations::sLarge, 1);
    // The decoded bytes, the engine, the stream record with its window, and zlib's state and window.
    EXPECT_LE(LargeAllocations::sAll, 5);
}

TEST(ZozIOArrayCompression, AFailingCompressorStopsTheStream)
{
    std::vector<double> values(1000, 1.0);
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    io.CompressArrays(true);
    ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700));
    io.ProjectWrite_BeginFileHeader();
    io.ProjectWrite_EndFileHeader();
    io.FieldWriteBegin("A");
    {
        // The scope confines the failing allocations to this one write; the checks and the close
        // below run with normal memory.
        zudavi_test::ScopedFailingAllocator failing(1);
        io.FieldWriteArrayD(1000, values.data());
    }
    // Checked before ProjectClose, so the error is shown to come from the write itself.
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "Error writing compressed array data");
    io.ProjectClose();
}

TEST(ZozIORawValues, SizeFirstThenTheBytes)
{
    const char content[] = "embedded bytes";
    std::string bytes = WriteFile(ZozIO::eBinary32, 7400, [&](ZozIO& io) {
        io.FieldWriteBegin("Media");
        // The size is announced first, 15 bytes with the terminator, and exactly that many must
        // follow before the record is ended, as the reader relies on the number.
        ASSERT_TRUE(io.BinaryWriteRawSize(int(sizeof content)));
        // The content goes straight to the file chain after the size step.
        io.GetImpl()->mTopFile->Write(content, sizeof content);
        io.FieldWriteEnd();
        // A second record shows that bytes written past ZozIO leave the positions of later records
        // right.
        io.FieldWriteI("After", 3);
    });
    ReadBack file(bytes, ZozIO::eBinary32);
    ASSERT_TRUE(file.mOpened) << file.mStatus.GetErrorString();
    int size = 0;
    const void* read = file.IO().FieldReadR("Media", &size);
    ASSERT_EQ(size, int(sizeof content));
    // Comparing as a string works because the terminator was stored along with the text.
    EXPECT_STREQ(static_cast<const char*>(read), content);
    EXPECT_EQ(file.IO().FieldReadI("After"), 3);
}

} // namespace
