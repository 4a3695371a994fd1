/*
 * Checks that loading compressed double arrays is held to a limit on the total bytes inflated, and
 * that a refusal comes before memory is set aside. Records are built by hand from deflated zeros,
 * so a small file can claim huge arrays, and are read back through ZozIO. Replaced allocation
 * handlers and a counting target show what room the reader asked for. The other tests write and
 * reread ordinary arrays, one of them nested, and exercise the budget's arithmetic without a file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

#include "tests/fileio/io_fixture.h"
#include "tests/fileio/record_bytes.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozio.h"

using zudavi::ZozIO;
using zudavi::ZozIOInflateBudget;
using zudavi::ZozStatus;
using zudavi_test::LittleEndian;
using zudavi_test::ReadBack;

namespace {

// A zlib stream of size zero bytes, deflated from a small buffer.
std::string DeflatedZeros(size_t size)
{
    // Value initialisation nulls the allocator fields, which deflateInit reads; null selects
    // zlib's own allocator.
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    const std::string zeros(1 << 16, '\0');
    std::string out;
    char window[1 << 16];
    size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        // Z_FINISH goes with the last piece, so a size of 0 still makes one pass and yields a
        // complete empty stream.
        const size_t take = left < zeros.size() ? left : zeros.size();
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = uInt(take);
        // Space left in the window means deflate has taken all its input and, under Z_FINISH, has
        // ended the stream; a full window may hide more output.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(window);
            stream.avail_out = sizeof window;
            deflate(&stream, flush);
            out.append(window, sizeof window - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// The element count precedes the stream, so the inflated size, count * 8, is known before
// inflating. Nothing here compares the two: the caller must pass a stream of that many bytes.
std::string CompressedDoubles(uint32_t count, const std::string& stream)
{
    return "d" + LittleEndian(count, 4) + LittleEndian(1, 4) + LittleEndian(stream.size(), 4) + stream;
}

// The largest block asked of the allocation hooks while installed.
struct LargestAllocation
{
    // Static because the handlers are plain function pointers and carry no object.
    static inline size_t sLargest = 0;
    static void* Malloc(size_t size)
    {
        sLargest = size > sLargest ? size : sLargest;
        return std::malloc(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        sLargest = count * size > sLargest ? count * size : sLargest;
        return std::calloc(count, size);
    }
};

// Swaps in the recording handlers for one scope and puts the earlier ones back on leaving, also
// when a failed ASSERT returns early. Scopes must not nest, since an inner one resets the shared
// maximum.
class ScopedLargestAllocation
{
public:
    ScopedLargestAllocation() : mMalloc(zudavi::ZozGetMallocHandler()), mCalloc(zudavi::ZozGetCallocHandler())
    {
        LargestAllocation::sLargest = 0;
        zudavi::ZozSetMallocHandler(&LargestAllocation::Malloc);
        zudavi::ZozSetCallocHandler(&LargestAllocation::Calloc);
    }
    ~ScopedLargestAllocation()
    {
        zudavi::ZozSetMallocHandler(mMalloc);
        zudavi::ZozSetCallocHandler(mCalloc);
    }
    size_t Largest() const { return LargestAllocation::sLargest; }

private:
    zudavi::ZozMallocProc mMalloc;
    zudavi::ZozCallocProc mCalloc;
};

// Counts the requests for room, so that zero proves a refusal came before the reader asked. The
// storage belongs to the target, and its pointer holds until the next Reserve.
class CountingTarget : public zudavi::ZozIOArrayTarget
{
public:
    void* Reserve(int count) override
    {
        ++mReserved;
        mStorage.assign(size_t(count), 0.0);
        return mStorage.data();
    }
    int mReserved = 0;
    std::vector<double> mStorage;
};

TEST(ZozIOInflateBound, ArraysPastTheBoundAreRefusedBeforeAnyRoomIsMade)
{
    // 128 MiB of zeros in about 128 KB, and twice 40 MiB in 40 KB each: a file of some 210 KB, whose loads may
    // inflate 64 MiB, the floor, in all.
    const uint32_t kBig = 1u << 24;
    const uint32_t kHalf = 5u << 20;
    const std::string big = DeflatedZeros(size_t(kBig) * 8);
    const std::string half = DeflatedZeros(size_t(kHalf) * 8);
    zudavi_test::RecordBytes b(8, zudavi_test::FileHeader(7700));
    b.End(b.Begin("Before", 1, zudavi_test::ValueI(5)));
    b.End(b.Begin("Big", 1, CompressedDoubles(kBig, big)));
    b.End(b.Begin("First", 1, CompressedDoubles(kHalf, half)));
    b.End(b.Begin("Second", 1, CompressedDoubles(kHalf, half)));
    b.End(b.Begin("After", 1, zudavi_test::ValueI(6)));
    b.Null();
    // Keeps the file small enough for the floor to decide: about 210,000 bytes * 256 is
    // 53,760,000, under 67,108,864.
    ASSERT_LT(b.Size() * ZozIOInflateBudget::kRatio, size_t(ZozIOInflateBudget::kFloor));
    ReadBack file(b.Bytes(), ZozIO::eBinary64);
    ASSERT_TRUE(file.mOpened);
    ZozIO& io = file.IO();
    EXPECT_EQ(io.FieldReadI("Before", 0), 5);

    const char* const kBigRefused =
        "Compressed array in record Big refused: the load would inflate past 67108864 bytes";
    {
        // The inner block restores the handlers before the 40 MiB arrays are read, which would
        // raise the maximum.
        ScopedLargestAllocation largest;
        ASSERT_TRUE(io.FieldReadBegin("Big"));
        // Starts at -1 so that the 0 below must have been written by the reader.
        int count = -1;
        // A refused array still gives a non-null pointer; the count of 0 is what tells the caller
        // there is nothing to read.
        EXPECT_NE(io.FieldReadArrayD(count), nullptr);
        EXPECT_EQ(count, 0);
        CountingTarget target;
        EXPECT_EQ(io.FieldReadArrayInto(target, static_cast<const double*>(nullptr)), 0);
        EXPECT_EQ(target.mReserved, 0);
        io.FieldReadEnd();
        // Leaves room for small incidental allocations, while a block for the 128 MiB array would
        // fail.
        EXPECT_LT(largest.Largest(), size_t(1) << 20);
    }
    EXPECT_EQ(file.mStatus.GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_STREQ(file.mStatus.GetErrorString(), kBigRefused);
    // Refused arrays are not charged, so the next record still has the whole 64 MiB.
    EXPECT_EQ(io.GetInflateBudget().GetInflated(), 0);

    // The bound is on the load's total: the first 40 MiB fit, the second would pass 64 MiB.
    file.mStatus.Clear();
    ASSERT_TRUE(io.FieldReadBegin("First"));
    CountingTarget first;
    EXPECT_EQ(io.FieldReadArrayInto(first, static_cast<const double*>(nullptr)), int(kHalf));
    io.FieldReadEnd();
    EXPECT_FALSE(file.mStatus.Error());
    ASSERT_TRUE(io.FieldReadBegin("Second"));
    int count = -1;
    io.FieldReadArrayD(count);
    io.FieldReadEnd();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file.mStatus.GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_NE(std::string(file.mStatus.GetErrorString()).find("record Second"), std::string::npos);
    // 5,242,880 * 8 = 41,943,040 bytes, from the first array alone; adding the second would have
    // made 83,886,080.
    EXPECT_EQ(io.GetInflateBudget().GetInflated(), (long long)kHalf * 8);
    // What follows still reads.
    EXPECT_EQ(io.FieldReadI("After", 0), 6);

    // A new load of the file starts a new count.
    io.ProjectClose();
    file.mStatus.Clear();
    ASSERT_TRUE(io.ProjectOpen(file.mBytes.data(), unsigned(file.mBytes.size()), nullptr));
    // The array refused above now fits, as its 40 MiB are the first of this load. The count still
    // holds 0 from that refusal, so the value expected below is freshly read.
    ASSERT_TRUE(io.FieldReadBegin("Second"));
    io.FieldReadArrayD(count);
    EXPECT_EQ(count, int(kHalf));
    EXPECT_FALSE(file.mStatus.Error());
}

TEST(ZozIOInflateBound, OrdinaryCompressedFilesLoad)
{
    // A 3 MB array of slowly varying doubles: a few times smaller deflated, far from the bound.
    std::vector<double> values(400000);
    // The integer division gives runs of seven equal values; the last is 399999 / 7 = 57142, times
    // 0.25, or 14285.5.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i / 7) * 0.25;
    std::string bytes = zudavi_test::WriteFile(ZozIO::eBinary64, 7700, [&](ZozIO& io) {
        io.CompressArrays(true);
        io.CompressLevel(1);
        io.FieldWriteBegin("A");
        io.FieldWriteArrayD(int(values.size()), values.data());
        io.FieldWriteEnd();
        // The second in a nested block: its level finds the load's count through the outer one.
        io.FieldWriteBegin("Outer");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("B");
        io.FieldWriteArrayD(int(values.size()), values.data());
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ReadBack file(bytes, ZozIO::eBinary64);
    ASSERT_TRUE(file.mOpened);
    ZozIO& io = file.IO();
    for (const char* name : {"A", "Outer"}) {
        ASSERT_TRUE(io.FieldReadBegin(name));
        // Returns false for the plain array, which can still be read afterwards; for the outer
        // field it opens the block holding the second array.
        const bool nested = io.FieldReadBlockBegin();
        ASSERT_EQ(nested, name[0] == 'O');
        if (nested)
            ASSERT_TRUE(io.FieldReadBegin("B"));
        int count = 0;
        const double* read = io.FieldReadArrayD(count);
        ASSERT_EQ(count, int(values.size())) << name;
        EXPECT_EQ(read[values.size() - 1], values.back()) << name;
        // Closes the field holding the array; a nested one then needs its block and the outer
        // field closed, in that order.
        io.FieldReadEnd();
        if (nested) {
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
    }
    EXPECT_FALSE(file.mStatus.Error()) << file.mStatus.GetErrorString();
    // Both arrays count at their inflated size, 2 * 400000 * 8 = 6,400,000 bytes, the nested one
    // included.
    EXPECT_EQ(io.GetInflateBudget().GetInflated(), 2 * (long long)values.size() * 8);
}

TEST(ZozIOInflateBound, TheBoundGrowsWithTheFile)
{
    EXPECT_EQ(ZozIOInflateBudget::Limit(0), 64LL << 20);
    // Floor and ratio meet here: 262144 * 256 is exactly 64 MiB, and one byte more lets the ratio
    // decide.
    EXPECT_EQ(ZozIOInflateBudget::Limit(262144), 64LL << 20);
    EXPECT_EQ(ZozIOInflateBudget::Limit(262145), 262145LL * 256);
    // Multiplying 2^62 by 256 would overflow 64 bits; the limit is then the file's own length.
    EXPECT_EQ(ZozIOInflateBudget::Limit(1LL << 62), 1LL << 62);
    ZozIOInflateBudget budget;
    // Filling the limit exactly is allowed; one byte more is refused until a longer file, 300000 *
    // 256 = 76,800,000, raises the limit.
    EXPECT_TRUE(budget.Take(64LL << 20, 1000, "A"));
    EXPECT_FALSE(budget.Take(1, 1000, "B"));
    EXPECT_TRUE(budget.Take(1, 300000, "C"));
    // The refused byte is missing from the total, which holds just the two granted requests.
    EXPECT_EQ(budget.GetInflated(), (64LL << 20) + 1);
}

} // namespace
