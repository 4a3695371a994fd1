/*
 * Exercises the zlib field compressor from outside: arrays go through CompressBuffer into a
 * consumer that gathers the stream, and streams come back through DecompressBuffer or
 * DecompressBufferInto, whose answers and output are compared with the source. The two
 * decompressing calls have different contracts. DecompressBuffer reports the bytes it consumed and
 * tolerates input left over, while DecompressBufferInto wants the whole input used up and exactly
 * the promised number of bytes, and otherwise gives -1. Memory checks open a counting allocator
 * ahead of the objects they watch and expect nothing live at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <zlib.h>

#include "tests/support/alloc_hooks.h"
#include "zudavi/fileio/zoziofieldzlib.h"

using zudavi::ZozFieldZlibBufferConsumer;
using zudavi::ZozIOFieldZlib;
using zudavi::ZozIOFieldZlibConsumer;

namespace {

// Grows with whatever it is given, so it suits compressed streams, whose length is not known
// beforehand, and it never causes a failure for lack of room.
class StringConsumer : public ZozIOFieldZlibConsumer
{
public:
    int Write(const void* data, int size) override
    {
        mBytes.append(static_cast<const char*>(data), size_t(size));
        // The full size says that everything was taken. A smaller count is how a consumer reports
        // that it is full, and decompression then fails.
        return size;
    }
    std::string mBytes;
};

TEST(ZozIOFieldZlib, RecommendationAndLevels)
{
    ZozIOFieldZlib zlib;
    // The two calls differ only in the count, which pins the boundary: 256 is accepted and 255
    // refused. The null pointer shows that the answer does not depend on the data here.
    EXPECT_TRUE(zlib.IsCompressionRecommended(nullptr, 256, 4, 0, 1));
    EXPECT_FALSE(zlib.IsCompressionRecommended(nullptr, 255, 4, 0, 1));
    EXPECT_EQ(zlib.GetCompressionLevel(), 3);
    // A level out of range is ignored rather than clamped: 12 leaves the 3 that was there. Zero is
    // a valid level, not a request for the default.
    zlib.CompressionLevel(12);
    EXPECT_EQ(zlib.GetCompressionLevel(), 3);
    zlib.CompressionLevel(0);
    EXPECT_EQ(zlib.GetCompressionLevel(), 0);
}

TEST(ZozIOFieldZlib, StridedAndPackedGiveOneStream)
{
    // Only the first double of each 24-byte row is set. The other two stay uninitialised, so the
    // compressor must step by the stride and never take in the gap.
    double strided[10][3];
    double packed[10];
    for (int i = 0; i < 10; ++i)
        strided[i][0] = packed[i] = i * 1.5;
    // Large elements go in one by one, small ones in batches; both give the packed stream.
    std::vector<unsigned char> big(3 * 2048), bigPacked(2 * 2048);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (unsigned char)(i * 7);
    // Element e starts at e * 3072 in the strided array and at e * 2048 in the packed one, so the
    // second covers bytes 3072 to 5119 of the 6144 and lands at 2048.
    for (int e = 0; e < 2; ++e)
        std::copy(big.begin() + e * 3072, big.begin() + e * 3072 + 2048, bigPacked.begin() + e * 2048);
    StringConsumer a, b, c, d;
    ZozIOFieldZlib z1, z2, z3, z4;
    // After the consumer and the data come the count, the element size, the stride and a repeat
    // factor: 10 elements of 8 bytes, 24 apart. A stride of 0 means packed.
    EXPECT_GT(z1.CompressBuffer(a, strided, 10, 8, 24, 1), 0);
    EXPECT_GT(z2.CompressBuffer(b, packed, 10, 8, 0, 1), 0);
    EXPECT_EQ(a.mBytes, b.mBytes);
    // One element can be described as 2048 components of 1 byte or as a single component of 2048
    // bytes. Both descriptions must give the same stream.
    EXPECT_GT(z3.CompressBuffer(c, big.data(), 2, 1, 3072, 2048), 0);
    EXPECT_GT(z4.CompressBuffer(d, bigPacked.data(), 2, 2048, 0, 1), 0);
    EXPECT_EQ(c.mBytes, d.mBytes);

    double back[10] = {};
    // The room is exactly the 80 bytes expected, so this also checks that a buffer filled to its
    // last byte counts as success.
    ZozFieldZlibBufferConsumer out(back, sizeof back);
    ZozIOFieldZlib inflater;
    EXPECT_EQ(inflater.DecompressBuffer(out, a.mBytes.data(), int(a.mBytes.size())), int(a.mBytes.size()));
    EXPECT_EQ(back[9], 13.5);
}

TEST(ZozIOFieldZlib, DecompressionResults)
{
    std::vector<int> values(5000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int(i);
    StringConsumer stream;
    ZozIOFieldZlib deflater;
    ASSERT_GT(deflater.CompressBuffer(stream, values.data(), 5000, 4, 0, 1), 0);
    std::vector<int> out(5000);
    {
        // The answer is the length of the stream itself, not of the input, so a caller can tell
        // where the stream ended when more bytes follow it.
        std::string trailing = stream.mBytes + "extra";
        ZozFieldZlibBufferConsumer consumer(out.data(), 20000);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(consumer, trailing.data(), int(trailing.size())), int(stream.mBytes.size()));
    }
    {
        ZozFieldZlibBufferConsumer consumer(out.data(), 20000);
        ZozIOFieldZlib zlib;
        // Input that runs out before the end of the stream is an error, even though most of the
        // values could already have been inflated.
        EXPECT_EQ(zlib.DecompressBuffer(consumer, stream.mBytes.data(), int(stream.mBytes.size()) - 10), -1);
        EXPECT_EQ(zlib.StartDecompressBuffer(), nullptr); // the failed stream is still running
    }
    {
        // 100 bytes of room for 20,000: the consumer cannot take everything, and that gives -1
        // just as a damaged stream does.
        ZozFieldZlibBufferConsumer small(out.data(), 100);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(small, stream.mBytes.data(), int(stream.mBytes.size())), -1);
    }
    ZozIOFieldZlib zlib;
    StringConsumer sink;
    // Null input and an empty array both answer 0, which means nothing was done, as opposed to the
    // -1 of a stream that failed.
    EXPECT_EQ(zlib.DecompressBuffer(sink, nullptr, 4), 0);
    EXPECT_EQ(zlib.CompressBuffer(sink, values.data(), 0, 4, 0, 1), 0);
    ZozIOFieldZlib::ZozCookie* cookie = zlib.StartCompressBuffer();
    ASSERT_NE(cookie, nullptr);
    // One object runs one compression at a time. A second start is refused with null until the
    // first cookie has been ended.
    EXPECT_EQ(zlib.StartCompressBuffer(), nullptr);
    zlib.EndCompressBuffer(cookie);
    EXPECT_NE(zlib.StartCompressBuffer(), nullptr); // freed by the destructor
}

TEST(ZozIOFieldZlib, InflatedIntoPackedAndStridedItems)
{
    // 40000 doubles: the strided cases take several rounds of staging, items of 12 bytes straddle them.
    std::vector<double> values(40000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i) * 0.5;
    const size_t total = values.size() * sizeof(double);
    StringConsumer stream;
    ZozIOFieldZlib deflater;
    ASSERT_GT(deflater.CompressBuffer(stream, values.data(), int(values.size()), 8, 0, 1), 0);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(values.data());
    // 8/8 and 24/24 are packed, the rest leave gaps. The 320,000 bytes do not divide by 24 or 12:
    // 13,333 items of 24 take 319,992 and leave a tail of 8, which must not be written anywhere.
    const struct
    {
        size_t mItemBytes;
        size_t mStride;
    } kLayouts[] = {{8, 8}, {24, 32}, {8, 32}, {12, 20}, {24, 24}};
    zudavi_test::ScopedCountingAllocator counting;
    for (const auto& layout : kLayouts) {
        const size_t items = total / layout.mItemBytes;
        // Guard bytes past the last item: zlib is not instrumented, so only they show a write beyond it.
        const size_t guard = 16;
        // Filling with 0xee first lets the checks below tell an untouched byte from one that was
        // written, in the gaps as well as in the guard. A stray 8-byte tail would fit inside the
        // 16 guard bytes and show there.
        std::vector<unsigned char> out(items * layout.mStride + guard, 0xee);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBufferInto(out.data(), total, layout.mItemBytes, layout.mStride, stream.mBytes.data(),
                                            int(stream.mBytes.size())),
                  int(stream.mBytes.size()))
            << layout.mItemBytes << "/" << layout.mStride;
        bool same = true;
        // Item i is read from i * mItemBytes and expected at i * mStride: for 24/32, item 2 comes
        // from byte 48 and belongs at byte 64. The loops stop at the first difference, so a bad
        // layout is reported once.
        for (size_t i = 0; i < items && same; ++i) {
            same = std::equal(in + i * layout.mItemBytes, in + (i + 1) * layout.mItemBytes,
                              out.begin() + long(i * layout.mStride));
            // The gaps between items are left alone.
            for (size_t g = layout.mItemBytes; g < layout.mStride && same; ++g)
                same = out[i * layout.mStride + g] == 0xee;
        }
        EXPECT_TRUE(same) << layout.mItemBytes << "/" << layout.mStride;
        // A tail shorter than an item is passed over, in packed storage too.
        EXPECT_TRUE(std::all_of(out.end() - long(guard), out.end(), [](unsigned char b) { return b == 0xee; }))
            << layout.mItemBytes << "/" << layout.mStride;
    }

    // Streams that are not whole, or give another number of bytes, fail in both layouts.
    const std::string trailing = stream.mBytes + "x";
    const std::string cut = stream.mBytes.substr(0, stream.mBytes.size() - 10);
    const struct
    {
        const std::string* mStream;
        size_t mTotal;
    } kBad[] = {{&trailing, total}, {&cut, total}, {&stream.mBytes, total - 8}, {&stream.mBytes, total + 8}};
    // A stride of 8 is packed and 16 leaves gaps. The output is sized from the promised total, so
    // even the total that is 8 bytes too large has storage behind it.
    for (const auto& bad : kBad)
        for (size_t stride : {size_t(8), size_t(16)}) {
            std::vector<unsigned char> out((bad.mTotal / 8) * stride);
            ZozIOFieldZlib zlib;
            EXPECT_EQ(zlib.DecompressBufferInto(out.data(), bad.mTotal, 8, stride, bad.mStream->data(),
                                                int(bad.mStream->size())),
                      -1)
                << bad.mStream->size() << " " << bad.mTotal << " " << stride;
        }
    ZozIOFieldZlib zlib;
    double one = 0.0;
    // A stride smaller than the item would make neighbours overlap, so 8-byte items 4 bytes apart
    // are refused.
    EXPECT_EQ(zlib.DecompressBufferInto(&one, 8, 8, 4, stream.mBytes.data(), int(stream.mBytes.size())), -1);
    // Null input is an error here, unlike in DecompressBuffer, because the promised 8 bytes cannot
    // be delivered.
    EXPECT_EQ(zlib.DecompressBufferInto(&one, 8, 8, 8, nullptr, 4), -1);
    // The last object is still in scope, so its refused calls must not have left any memory held.
    EXPECT_EQ(counting.Live(), 0);
}

TEST(ZozIOFieldZlib, StridedItemsWhoseGapsMayBeZeroedInflateInTheirOwnStorage)
{
    std::vector<double> values(30000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i) * 0.25 - 7.0;
    const size_t total = values.size() * sizeof(double);
    StringConsumer stream;
    ZozIOFieldZlib deflater;
    ASSERT_GT(deflater.CompressBuffer(stream, values.data(), int(values.size()), 8, 0, 1), 0);
    const int size = int(stream.mBytes.size());
    const unsigned char* in = reinterpret_cast<const unsigned char*>(values.data());
    // Items of a vector's three doubles in four, two in three, one in four, and 12 bytes in 20.
    const struct
    {
        size_t mItemBytes;
        size_t mStride;
    } kLayouts[] = {{24, 32}, {16, 24}, {8, 32}, {12, 20}};
    zudavi_test::ScopedCountingAllocator counting;
    for (const auto& layout : kLayouts) {
        const std::string where = std::to_string(layout.mItemBytes) + "/" + std::to_string(layout.mStride);
        const size_t items = total / layout.mItemBytes;
        const size_t guard = 16;
        std::vector<unsigned char> spread(items * layout.mStride + guard, 0xee);
        std::vector<unsigned char> scattered(spread);
        // Taken after both vectors exist and just before the first call, so the difference covers
        // only what that call allocates.
        const int before = counting.Mallocs();
        ZozIOFieldZlib inPlace;
        // The final true allows the gaps to be overwritten with zeros. The stream can then be
        // inflated into the output storage itself and the items moved to their places afterwards.
        EXPECT_EQ(inPlace.DecompressBufferInto(spread.data(), total, layout.mItemBytes, layout.mStride,
                                               stream.mBytes.data(), size, true),
                  size)
            << where;
        // Must be read before the second object runs, since the counter keeps rising and both
        // differences are taken from it.
        const int spreadMallocs = counting.Mallocs() - before;
        ZozIOFieldZlib throughScratch;
        EXPECT_EQ(throughScratch.DecompressBufferInto(scattered.data(), total, layout.mItemBytes, layout.mStride,
                                                      stream.mBytes.data(), size),
                  size)
            << where;
        // No scratch: one allocation fewer than the scattering road, whose decompressor it shares.
        EXPECT_EQ(spreadMallocs, counting.Mallocs() - before - spreadMallocs - 1) << where;
        bool same = true;
        for (size_t i = 0; i < items && same; ++i) {
            same = std::equal(in + i * layout.mItemBytes, in + (i + 1) * layout.mItemBytes,
                              spread.begin() + long(i * layout.mStride));
            // With permission given the gaps end up zero, neither 0xee nor leftovers of the packed
            // bytes that passed through them.
            for (size_t g = layout.mItemBytes; g < layout.mStride && same; ++g)
                same = spread[i * layout.mStride + g] == 0;
        }
        EXPECT_TRUE(same) << where;
        EXPECT_TRUE(std::all_of(spread.end() - long(guard), spread.end(), [](unsigned char b) { return b == 0xee; }))
            << where;
        // Damaged streams fail in place as through the scratch.
        std::string damaged = stream.mBytes;
        // XOR with a non-zero mask is certain to change the byte. The two roads are compared with
        // each other, so they must agree on the answer whatever the damage leads to.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x33);
        ZozIOFieldZlib bad;
        EXPECT_EQ(bad.DecompressBufferInto(spread.data(), total, layout.mItemBytes, layout.mStride, damaged.data(),
                                           int(damaged.size()), true),
                  throughScratch.DecompressBufferInto(scattered.data(), total, layout.mItemBytes, layout.mStride,
                                                      damaged.data(), int(damaged.size())))
            << where;
    }
    // A tail shorter than an item keeps to the scratch, which passes over it: the gaps stay as they were.
    ASSERT_NE(total % 7, 0u);
    std::vector<unsigned char> out((total / 7) * 9, 0xee);
    ZozIOFieldZlib tail;
    EXPECT_EQ(tail.DecompressBufferInto(out.data(), total, 7, 9, stream.mBytes.data(), size, true), size);
    EXPECT_TRUE(std::equal(in, in + 7, out.begin()));
    EXPECT_EQ(out[7], 0xee);
    // The last decompressor is still in scope, so a successful call has to give back its memory
    // before it returns, not in the destructor.
    EXPECT_EQ(counting.Live(), 0);
}

TEST(ZozIOFieldZlib, DamagedStreamsAreFreed)
{
    // A stream that fails with an invalid distance is ended and freed like any other.
    const unsigned char bad[] = {0x78, 0x9c, 0x63, 0x00, 0x02, 0x46, 0x20, 0x2c, 0x00, 0x00, 0x00, 0x00};
    zudavi_test::ScopedCountingAllocator counting;
    {
        unsigned char out[64];
        ZozFieldZlibBufferConsumer consumer(out, sizeof out);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(consumer, bad, int(sizeof bad)), -1);
    }
    EXPECT_EQ(counting.Live(), 0);
}

TEST(ZozIOFieldZlib, OneDeflaterForManyArraysMatchesFreshOnes)
{
    std::vector<int> values(4000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int(i * i % 977);
    // The order matters: the same level twice, then changes to 9 and to 0, then back to 1. State
    // left over from an earlier array or level would show as a difference from the fresh
    // compressor.
    const int kLevels[] = {1, 1, 9, 0, 1};
    zudavi_test::ScopedCountingAllocator counting;
    {
        ZozIOFieldZlib shared;
        for (int level : kLevels) {
            StringConsumer reused, fresh;
            shared.CompressionLevel(level);
            EXPECT_GT(shared.CompressBuffer(reused, values.data(), int(values.size()), 4, 0, 1), 0) << level;
            ZozIOFieldZlib single;
            single.CompressionLevel(level);
            EXPECT_GT(single.CompressBuffer(fresh, values.data(), int(values.size()), 4, 0, 1), 0) << level;
            EXPECT_EQ(reused.mBytes, fresh.mBytes) << level;
        }
        // A consumer that throws leaves no stream open: the next array still compresses.
        class Throwing : public ZozIOFieldZlibConsumer
        {
        public:
            int Write(const void*, int) override { throw std::bad_alloc(); }
        } throwing;
        // The exception must pass through CompressBuffer to the caller. Were the stream left open,
        // the next start would be refused and the compression below could not give a positive
        // answer.
        EXPECT_THROW(shared.CompressBuffer(throwing, values.data(), int(values.size()), 4, 0, 1), std::bad_alloc);
        StringConsumer after;
        EXPECT_GT(shared.CompressBuffer(after, values.data(), int(values.size()), 4, 0, 1), 0);
    }
    EXPECT_EQ(counting.Live(), 0);
}

} // namespace

namespace {

// The buffer consumer's rules without being one: DecompressBuffer inflates for it through zlib's window.
class BoundedConsumer : public ZozIOFieldZlibConsumer
{
public:
    // The buffer is borrowed, not owned, and must hold capacity bytes for as long as the consumer
    // is written to.
    BoundedConsumer(unsigned char* buffer, int capacity) : mBuffer(buffer), mCapacity(capacity) {}
    int Write(const void* data, int size) override
    {
        // Takes only what still fits: with a capacity of 100 and 90 written, a block of 32 has 10
        // bytes copied and returns 10. Once full it returns 0 and leaves the buffer alone.
        const int count = std::min(size, mCapacity - mWritten);
        if (count > 0)
            std::memcpy(mBuffer + mWritten, data, size_t(count));
        mWritten += std::max(count, 0);
        return count;
    }
    unsigned char* mBuffer;
    int mCapacity;
    int mWritten = 0;
};

// Calls zlib directly, so the decoders are tested on streams that do not depend on the compressor
// under test.
std::string Deflated(const std::string& bytes, int level, int windowBits = 15)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // With room for deflateBound bytes, a single deflate call with Z_FINISH is able to complete
    // the stream, so no output loop is needed. The string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Bytes that repeat every period bytes, so that matches reach period bytes back.
std::string Periodic(size_t size, size_t period)
{
    std::string bytes(size, '\0');
    // Only i % period enters the product, so with a period of 5000 byte 5003 equals byte 3. The
    // multiplication and shift keep neighbouring bytes from simply counting up: position 0 gives 0
    // and position 1 gives 187.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(((i % period) * 2654435761u) >> 13);
    return bytes;
}

TEST(ZozIOFieldZlib, BothDecodersAnswerAlike)
{
    // 200,000 bytes: zlib's path fills three of its windows, and matches cross their edges.
    const std::string data = Periodic(200000, 5000);
    const std::string level1 = Deflated(data, 1);
    std::string corrupt = level1;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5a);
    // The last byte belongs to the checksum that closes a zlib stream, so the data inflates
    // correctly and only the final comparison can fail.
    std::string badChecksum = level1;
    badChecksum.back() = char(badChecksum.back() ^ 1);
    // A header declaring a 16 KB window over matches that reach 20,000 bytes back: zlib keeps the 32 KB window it
    // was made with whatever the header says, and libdeflate looks at no window size below it either.
    const std::string far = Periodic(200000, 20000);
    std::string smallWindow = Deflated(far, 6);
    smallWindow[0] = 0x68;
    // The first two header bytes, read as a big-endian number, must be a multiple of 31. The top
    // three flag bits are kept and the low five recomputed: with flag bits 0x80, 0x6880 leaves 30,
    // so 1 is added and 0x6881 is 31 * 863. A remainder of 0 adds 31, which also fits.
    smallWindow[1] = char((smallWindow[1] & 0xE0) | (31 - (0x68 * 256 + (smallWindow[1] & 0xE0)) % 31));
    const int n = int(data.size());
    // An answer of -2 stands for the whole stream, for rows whose stream is built in place and has
    // no length to name. The written count is compared only when the answer is positive, so
    // failing rows just hold 0.
    struct Case
    {
        const char* what;
        std::string stream;
        int room;
        int answer; // the bytes consumed, or -1
        int written;
    };
    const Case kCases[] = {
        {"level 0", Deflated(data, 0), n, -2, n},
        {"level 1", level1, n, int(level1.size()), n},
        {"level 6", Deflated(data, 6), n, -2, n},
        {"level 9", Deflated(data, 9), n, -2, n},
        {"room to spare", level1, n + 100, int(level1.size()), n},
        {"truncated", level1.substr(0, level1.size() / 2), n, -1, 0},
        {"checksum cut", level1.substr(0, level1.size() - 2), n, -1, 0},
        {"one byte", level1.substr(0, 1), n, -1, 0},
        {"extra byte", level1 + '\0', n, int(level1.size()), n},
        {"too long for the room", level1, n - 8, -1, 0},
        {"corrupt", corrupt, n, -1, 0},
        {"bad checksum", badChecksum, n, -1, 0},
        {"declared window passed", smallWindow, int(far.size()), -2, int(far.size())},
    };
    zudavi_test::ScopedCountingAllocator counting;
    for (const Case& c : kCases) {
        const int size = int(c.stream.size());
        const int answer = c.answer == -2 ? size : c.answer;
        // One byte more than the room. In whole it keeps its 0xee unless the decoder writes past
        // the capacity it was given.
        std::vector<unsigned char> viaZlib(size_t(c.room) + 1), whole(size_t(c.room) + 1, 0xee);
        BoundedConsumer bounded(viaZlib.data(), c.room);
        ZozFieldZlibBufferConsumer buffer(whole.data(), c.room);
        ZozIOFieldZlib a, b;
        EXPECT_EQ(a.DecompressBuffer(bounded, c.stream.data(), size), answer) << c.what;
        EXPECT_EQ(b.DecompressBuffer(buffer, c.stream.data(), size), answer) << c.what;
        // A failed stream stays running on both paths.
        EXPECT_EQ(b.StartDecompressBuffer() == nullptr, answer < 0) << c.what;
        EXPECT_EQ(whole[size_t(c.room)], 0xee) << c.what;
        if (answer > 0) {
            EXPECT_EQ(bounded.mWritten, c.written) << c.what;
            EXPECT_EQ(buffer.GetWritten(), c.written) << c.what;
            EXPECT_EQ(0, std::memcmp(whole.data(), viaZlib.data(), size_t(c.written))) << c.what;
        }
        // Packed storage: the whole stream, its input used up, exactly the room.
        const bool exact = answer == size && c.written == c.room;
        ZozIOFieldZlib into;
        std::vector<unsigned char> packed(size_t(c.room));
        EXPECT_EQ(into.DecompressBufferInto(packed.data(), packed.size(), 1, 1, c.stream.data(), size),
                  exact ? size : -1)
            << c.what;
    }
    // Without this, the zero below would also hold if the hooks were never reached.
    EXPECT_GT(counting.Mallocs(), 0);
    // libdeflate's memory, like zlib's, comes from the allocation hooks and goes back to them.
    EXPECT_EQ(counting.Live(), 0);
}

TEST(ZozIOFieldZlib, LibdeflateMemoryGoesThroughTheHooks)
{
    const std::string data = Periodic(100000, 300);
    const std::string stream = Deflated(data, 1);
    std::vector<unsigned char> out(data.size());
    zudavi_test::ScopedCountingAllocator counting;
    {
        ZozFieldZlibBufferConsumer buffer(out.data(), int(out.size()));
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(buffer, stream.data(), int(stream.size())), int(stream.size()));
    }
    // The decompressor alone: neither the zlib stream record nor its state.
    EXPECT_EQ(counting.Mallocs(), 1);
    EXPECT_EQ(counting.Live(), 0);
    // Out of memory, it answers as a stream that cannot be started.
    counting.FailAll(true);
    ZozFieldZlibBufferConsumer buffer(out.data(), int(out.size()));
    ZozIOFieldZlib zlib;
    EXPECT_EQ(zlib.DecompressBuffer(buffer, stream.data(), int(stream.size())), 0);
    EXPECT_EQ(zlib.DecompressBufferInto(out.data(), out.size(), 1, 1, stream.data(), int(stream.size())), -1);
    counting.FailAll(false);
    EXPECT_EQ(counting.Live(), 0);
}

} // namespace
