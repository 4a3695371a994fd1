#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "zudavi/fileio/zoziofieldzlib.h"

using zudavi::ZozFieldZlibBufferConsumer;
using zudavi::ZozIOFieldZlib;
using zudavi::ZozIOFieldZlibConsumer;

namespace {

class StringConsumer : public ZozIOFieldZlibConsumer
{
public:
    int Write(const void* data, int size) override
    {
        mBytes.append(static_cast<const char*>(data), size_t(size));
        return size;
    }
    std::string mBytes;
};

TEST(ZozIOFieldZlib, RecommendationAndLevels)
{
    ZozIOFieldZlib zlib;
    EXPECT_TRUE(zlib.IsCompressionRecommended(nullptr, 256, 4, 0, 1));
    EXPECT_FALSE(zlib.IsCompressionRecommended(nullptr, 255, 4, 0, 1));
    EXPECT_EQ(zlib.GetCompressionLevel(), 3);
    zlib.CompressionLevel(12);
    EXPECT_EQ(zlib.GetCompressionLevel(), 3);
    zlib.CompressionLevel(0);
    EXPECT_EQ(zlib.GetCompressionLevel(), 0);
}

TEST(ZozIOFieldZlib, StridedAndPackedGiveOneStream)
{
    double strided[10][3];
    double packed[10];
    for (int i = 0; i < 10; ++i)
        strided[i][0] = packed[i] = i * 1.5;
    // Large elements go in one by one, small ones in batches; both give the packed stream.
    std::vector<unsigned char> big(3 * 2048), bigPacked(2 * 2048);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (unsigned char)(i * 7);
    for (int e = 0; e < 2; ++e)
        std::copy(big.begin() + e * 3072, big.begin() + e * 3072 + 2048, bigPacked.begin() + e * 2048);
    StringConsumer a, b, c, d;
    ZozIOFieldZlib z1, z2, z3, z4;
    EXPECT_GT(z1.CompressBuffer(a, strided, 10, 8, 24, 1), 0);
    EXPECT_GT(z2.CompressBuffer(b, packed, 10, 8, 0, 1), 0);
    EXPECT_EQ(a.mBytes, b.mBytes);
    EXPECT_GT(z3.CompressBuffer(c, big.data(), 2, 1, 3072, 2048), 0);
    EXPECT_GT(z4.CompressBuffer(d, bigPacked.data(), 2, 2048, 0, 1), 0);
    EXPECT_EQ(c.mBytes, d.mBytes);

    double back[10] = {};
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
        std::string trailing = stream.mBytes + "extra";
        ZozFieldZlibBufferConsumer consumer(out.data(), 20000);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(consumer, trailing.data(), int(trailing.size())), int(stream.mBytes.size()));
    }
    {
        ZozFieldZlibBufferConsumer consumer(out.data(), 20000);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(consumer, stream.mBytes.data(), int(stream.mBytes.size()) - 10), -1);
        EXPECT_EQ(zlib.StartDecompressBuffer(), nullptr); // the failed stream is still running
    }
    {
        ZozFieldZlibBufferConsumer small(out.data(), 100);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBuffer(small, stream.mBytes.data(), int(stream.mBytes.size())), -1);
    }
    ZozIOFieldZlib zlib;
    StringConsumer sink;
    EXPECT_EQ(zlib.DecompressBuffer(sink, nullptr, 4), 0);
    EXPECT_EQ(zlib.CompressBuffer(sink, values.data(), 0, 4, 0, 1), 0);
    ZozIOFieldZlib::ZozCookie* cookie = zlib.StartCompressBuffer();
    ASSERT_NE(cookie, nullptr);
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
        std::vector<unsigned char> out(items * layout.mStride + guard, 0xee);
        ZozIOFieldZlib zlib;
        EXPECT_EQ(zlib.DecompressBufferInto(out.data(), total, layout.mItemBytes, layout.mStride, stream.mBytes.data(),
                                            int(stream.mBytes.size())),
                  int(stream.mBytes.size()))
            << layout.mItemBytes << "/" << layout.mStride;
        bool same = true;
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
    EXPECT_EQ(zlib.DecompressBufferInto(&one, 8, 8, 4, stream.mBytes.data(), int(stream.mBytes.size())), -1);
    EXPECT_EQ(zlib.DecompressBufferInto(&one, 8, 8, 8, nullptr, 4), -1);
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
        EXPECT_THROW(shared.CompressBuffer(throwing, values.data(), int(values.size()), 4, 0, 1), std::bad_alloc);
        StringConsumer after;
        EXPECT_GT(shared.CompressBuffer(after, values.data(), int(values.size()), 4, 0, 1), 0);
    }
    EXPECT_EQ(counting.Live(), 0);
}

} // namespace
