/*
 * Checks the chunked binary format of cache files against bytes put together by hand, in a narrow
 * layout with 32-bit sizes and a wide one with 64-bit sizes. The helpers build chunks, groups and
 * headers without the code under test, so writer output can be compared byte for byte and broken
 * files can be fed to the reader. A file is a header group followed by one group per time step.
 * Reading goes from time to channel name to array size to array, each call carrying on from where
 * the one before it stopped.
 */
#include "components/aw/awCache/awcachefileiffio.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_folder.h"

using awString::IString;

namespace {

// Big-endian, highest byte first: the shifts are 24, 16, 8 and 0, so 250 becomes 00 00 00 FA.
// Negative values are cast to unsigned by the caller, and -7 becomes FF FF FF F9.
std::string be32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (24 - 8 * i));
    return s;
}

// One chunk of either width, padded as its group pads.
std::string chunk(bool wide, const char* tag, const std::string& data)
{
    std::string s(tag, 4);
    // The wide form has four zero bytes after the tag and then a 64-bit size whose upper half is
    // 0, which makes 16 bytes before the data instead of 8.
    if (wide)
        s += std::string(4, '\0') + be32(0) + be32(std::uint32_t(data.size()));
    else
        s += be32(std::uint32_t(data.size()));
    s += data;
    // The size field counts the data without its padding. Twelve bytes in the wide form get (8 -
    // 4) % 8 = 4 zeros; the outer remainder keeps data that already fits, such as 16 bytes, from
    // getting 8 more.
    std::size_t a = wide ? 8 : 4;
    s += std::string((a - data.size() % a) % a, '\0');
    return s;
}

std::string group(bool wide, const char* type, const std::string& members)
{
    // The group's size covers its type tag and the padded members. A narrow file header therefore
    // has 4 + 3 x 12 = 40 bytes of body and is 48 bytes long.
    std::string body = std::string(type, 4) + members;
    std::string h = wide ? std::string("FOR8") + std::string(4, '\0') + be32(0) + be32(std::uint32_t(body.size()))
                         : std::string("FOR4") + be32(std::uint32_t(body.size()));
    return h + body;
}

std::string header(bool wide, int start, int end)
{
    // The version is built with an explicit length of 4 because its closing zero byte is part of
    // the data.
    return group(wide, "CACH",
                 chunk(wide, "VRSN", std::string("0.1\0", 4)) + chunk(wide, "STIM", be32(std::uint32_t(start))) +
                     chunk(wide, "ETIM", be32(std::uint32_t(end))));
}

class CacheIffTest : public zudavi_test::TempFolderTest
{
protected:
    IString path(const char* name) const { return IString(At(name).c_str(), awString::kUTF8); }
};

} // namespace

TEST_F(CacheIffTest, GoldenHeaderAndStepByWidth)
{
    for (bool wide : {false, true}) {
        {
            // The format string picks the width for writing: mcx is wide, mcc narrow.
            awCacheFileIffIO w(awCacheFileIO::kWrite, IString(wide ? L"mcx" : L"mcc"));
            ASSERT_TRUE(w.open(path("c")));
            EXPECT_TRUE(w.writeHeader(IString(L"0.1"), 250, 500));
            EXPECT_TRUE(w.beginWriteChunk());
            EXPECT_TRUE(w.writeTime(250));
            const double d[2] = {1.5, -2.0};
            const int i[1] = {-7};
            const float f[3] = {1.0f, 2.0f, 3.0f};
            EXPECT_TRUE(w.writeChannelName(IString(L"a")));
            EXPECT_TRUE(w.writeDoubleArray(d, 2));
            EXPECT_TRUE(w.writeChannelName(IString(L"b")));
            // An empty array is still written, as a count of 0 and a chunk without data, so the
            // name before it keeps its partner.
            EXPECT_TRUE(w.writeDoubleVectorArray(d, 0));
            EXPECT_TRUE(w.writeChannelName(IString(L"c")));
            EXPECT_TRUE(w.writeInt32Array(i, 1));
            EXPECT_TRUE(w.writeChannelName(IString(L"d")));
            EXPECT_TRUE(w.writeFloatArray(f, 3));
            EXPECT_TRUE(w.writeChannelName(IString(L"e")));
            // The count is in vectors, so 1 takes all three floats.
            EXPECT_TRUE(w.writeFloatVectorArray(f, 1));
            EXPECT_TRUE(w.endWriteChunk());
        }
        // Lengths are given explicitly because the bytes contain zeros, which would end a plain
        // literal early. These are 1.5 and -2.0 as big-endian doubles.
        std::string d2 = std::string("\x3f\xf8\0\0\0\0\0\0", 8) + std::string("\xc0\0\0\0\0\0\0\0", 8);
        std::string f3 = std::string("\x3f\x80\0\0\x40\0\0\0\x40\x40\0\0", 12);
        // The name's closing zero is stored and counted, so "a" is two bytes of data before
        // padding.
        auto name = [&](const char* n) { return chunk(wide, "CHNM", std::string(n) + std::string(1, '\0')); };
        auto size = [&](std::uint32_t n) { return chunk(wide, "SIZE", be32(n)); };
        // The SIZE chunk counts elements, not bytes: the same twelve bytes are 3 as a float array
        // and 1 as a vector array.
        std::string step =
            group(wide, "MYCH",
                  chunk(wide, "TIME", be32(250)) + name("a") + size(2) + chunk(wide, "DBLA", d2) + name("b") + size(0) +
                      chunk(wide, "DVCA", "") + name("c") + size(1) + chunk(wide, "INTA", be32(std::uint32_t(-7))) +
                      name("d") + size(3) + chunk(wide, "FBCA", f3) + name("e") + size(1) + chunk(wide, "FVCA", f3));
        EXPECT_EQ(ReadFile(At("c")), header(wide, 250, 500) + step) << wide;

        // An empty format takes the width from the file.
        awCacheFileIffIO r(awCacheFileIO::kRead, IString());
        ASSERT_TRUE(r.open(path("c")));
        EXPECT_EQ(r.is64(), wide);
        EXPECT_EQ(r.startTime(), 250);
        EXPECT_EQ(r.endTime(), 500);
        EXPECT_TRUE(awString::equal(r.version(), IString(L"0.1")));
        int t = 0;
        ASSERT_TRUE(r.findTime(250, t));
        // Looking for "d" has to step over three other channels, one of them with an empty array.
        ASSERT_TRUE(r.findChannelName(IString(L"d")));
        ASSERT_EQ(r.readArraySize(), 3u);
        float back[3] = {};
        ASSERT_TRUE(r.readFloatArray(back, 3));
        EXPECT_EQ(back[2], 3.0f);
        IString next;
        // Once an array is read the position is at the next entry, so the following name can be
        // read without a search.
        ASSERT_TRUE(r.readChannelName(next));
        EXPECT_TRUE(awString::equal(next, IString(L"e")));
        EXPECT_EQ(r.readArraySize(), 1u);
        // One vector is stored, so a request for two is refused.
        EXPECT_FALSE(r.readFloatVectorArray(back, 2));
    }
}

TEST_F(CacheIffTest, FindTimeWrapsOnceAndStopsAtALaterTime)
{
    {
        awCacheFileIffIO w(awCacheFileIO::kWrite, IString(L"mcc"));
        ASSERT_TRUE(w.open(path("t")));
        ASSERT_TRUE(w.writeHeader(IString(L"0.1"), 40, 50));
        for (int time : {40, 50}) {
            ASSERT_TRUE(w.beginWriteChunk());
            ASSERT_TRUE(w.writeTime(time));
            const double v[3] = {double(time), 0, 0};
            ASSERT_TRUE(w.writeChannelName(IString(L"x")));
            ASSERT_TRUE(w.writeDoubleArray(v, 3));
            ASSERT_TRUE(w.endWriteChunk());
        }
    }
    awCacheFileIffIO r(awCacheFileIO::kRead, IString(L"mcc"));
    ASSERT_TRUE(r.open(path("t")));
    int found = 0;
    // Going to the last step first means that the search for 40 has to start over from the
    // beginning of the file.
    ASSERT_TRUE(r.findTime(50, found));
    EXPECT_TRUE(r.endReadChunk());
    ASSERT_TRUE(r.findTime(40, found));
    EXPECT_EQ(found, 40);
    ASSERT_TRUE(r.findChannelName(IString(L"x")));
    EXPECT_EQ(r.readArraySize(), 3u);
    double v[10];
    // Three doubles are stored; a request for ten fails even though the buffer has room for them.
    EXPECT_FALSE(r.readDoubleArray(v, 10));
    EXPECT_TRUE(r.endReadChunk());
    // The step after 40 is 50, already past 45. Neither neighbour is given out in place of the
    // exact time.
    EXPECT_FALSE(r.findTime(45, found));
}

TEST_F(CacheIffTest, MalformedAndRefusedFiles)
{
    // A "STIM" of 8 bytes fails the header.
    WriteFile(At("s"), group(false, "CACH",
                             chunk(false, "VRSN", std::string("0.1\0", 4)) + chunk(false, "STIM", be32(0) + be32(0)) +
                                 chunk(false, "ETIM", be32(1))));
    awCacheFileIffIO r(awCacheFileIO::kRead, IString(L"mcc"));
    EXPECT_FALSE(r.open(path("s")));

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The cut at 30 bytes falls inside the size field of the second chunk, which starts at 24. In
    // the last case the chunk's size fits in the size its group claims, so it takes a comparison
    // with the real file length to find it out.
    const Case cases[] = {
        {"truncated header", header(false, 0, 1).substr(0, 30)},
        {"wrong group type", group(false, "CACX", "")},
        {"bad magic", "JUNKJUNKJUNK"},
        {"count larger than the file",
         std::string("FOR4") + be32(0x7FFFFF00) + "CACH" + chunk(false, "VRSN", "").substr(0, 4) + be32(0x7FFFF000)},
    };
    for (const Case& c : cases) {
        WriteFile(At("m"), c.bytes);
        // The empty format makes the reader work out the width from the first bytes, which the bad
        // magic does not allow.
        awCacheFileIffIO m(awCacheFileIO::kRead, IString());
        EXPECT_FALSE(m.open(path("m"))) << c.what;
    }

    awCacheFileIffIO e(awCacheFileIO::kRead, IString(L"mcc"));
    EXPECT_FALSE(e.open(IString()));
    // Opening a pipe normally blocks until the other end is opened as well, so these calls have to
    // refuse it without waiting, or the test would hang.
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(e.open(path("fifo")));
    awCacheFileIffIO w(awCacheFileIO::kWrite, IString(L"mcc"));
    EXPECT_FALSE(w.open(path("fifo")));
    EXPECT_FALSE(w.open(path("data.Z")));
}

// The count before an array is given out only when the array chunk after it can hold that many elements: a
// lying count of a file of four points, a negative one, one without array, all read as 0, which matches no
// array chunk, so the entry is passed over.
TEST_F(CacheIffTest, ArraySizeIsBoundByItsArrayChunk)
{
    // Four points of three 4-byte floats, 48 bytes in all.
    const std::string points(48, '\1');
    auto name = [](const char* n) { return chunk(false, "CHNM", std::string(n) + std::string(1, '\0')); };
    auto size = [](std::uint32_t n) { return chunk(false, "SIZE", be32(n)); };
    struct Case
    {
        const char* what;
        std::string entry;
        unsigned expected;
    };
    // The limit is set by the smallest element: 48 bytes hold at most twelve 4-byte values, so a
    // count of 13, needing 52, is turned down. The count 0xFFFFFFFF is -1 as a signed number.
    const Case cases[] = {
        {"true count", size(4) + chunk(false, "FVCA", points), 4u},
        {"count far past the chunk", size(134217728u) + chunk(false, "FVCA", points), 0u},
        {"count one past what 4-byte elements fill", size(13) + chunk(false, "FVCA", points), 0u},
        {"negative count", size(0xFFFFFFFFu) + chunk(false, "FVCA", points), 0u},
        {"count without array", size(4), 0u},
    };
    for (const Case& c : cases) {
        WriteFile(At("a"),
                  header(false, 0, 0) + group(false, "MYCH", chunk(false, "TIME", be32(0)) + name("p") + c.entry));
        awCacheFileIffIO r(awCacheFileIO::kRead, IString(L"mcc"));
        ASSERT_TRUE(r.open(path("a"))) << c.what;
        int t = -1;
        ASSERT_TRUE(r.findTime(0, t)) << c.what;
        ASSERT_TRUE(r.findChannelName(IString(L"p"))) << c.what;
        EXPECT_EQ(r.readArraySize(), c.expected) << c.what;
        // Room for the four vectors of the one entry whose count is accepted; the others report 0
        // and are not read.
        float back[12] = {};
        if (c.expected) {
            EXPECT_TRUE(r.readFloatVectorArray(back, c.expected)) << c.what;
        }
    }
}

TEST(CacheIffExtension, ByFormat)
{
    // The extension depends on the format given at construction, so no file has to be opened. An
    // empty format falls back to the narrow one's extension.
    EXPECT_TRUE(awString::equal(awCacheFileIffIO(awCacheFileIO::kRead, IString(L"mcc")).extension(), IString(L"mc")));
    EXPECT_TRUE(awString::equal(awCacheFileIffIO(awCacheFileIO::kRead, IString(L"mcx")).extension(), IString(L"mcx")));
    EXPECT_TRUE(awString::equal(awCacheFileIffIO(awCacheFileIO::kRead, IString()).extension(), IString(L"mc")));
}

TEST_F(CacheIffTest, UpdateAppendsAStep)
{
    for (bool wide : {false, true}) {
        const double v[1] = {4.0};
        {
            awCacheFileIffIO w(awCacheFileIO::kWrite, IString(wide ? L"mcx" : L"mcc"));
            ASSERT_TRUE(w.open(path("u")));
            ASSERT_TRUE(w.writeHeader(IString(L"0.1"), 10, 20));
            // The first step has a time and no channels, which is enough for the later search to
            // recognise it and move on.
            ASSERT_TRUE(w.beginWriteChunk());
            ASSERT_TRUE(w.writeTime(10));
            ASSERT_TRUE(w.endWriteChunk());
        }
        {
            // Opened for update with no format, the object has to take the width from the file, or
            // the new step would be written in a layout that does not match the rest.
            awCacheFileIffIO u(awCacheFileIO::kReadWrite, IString());
            ASSERT_TRUE(u.open(path("u")));
            EXPECT_EQ(u.is64(), wide);
            // No header is written this time: the new step goes behind the existing one, and the
            // old header already covers times 10 to 20.
            ASSERT_TRUE(u.beginWriteChunk());
            ASSERT_TRUE(u.writeTime(20));
            ASSERT_TRUE(u.writeChannelName(IString(L"x")));
            ASSERT_TRUE(u.writeDoubleArray(v, 1));
            ASSERT_TRUE(u.endWriteChunk());
        }
        awCacheFileIffIO r(awCacheFileIO::kRead, IString());
        ASSERT_TRUE(r.open(path("u")));
        int found = 0;
        ASSERT_TRUE(r.findTime(20, found)) << wide;
        ASSERT_TRUE(r.findChannelName(IString(L"x")));
        ASSERT_EQ(r.readArraySize(), 1u);
        double back = 0;
        ASSERT_TRUE(r.readDoubleArray(&back, 1));
        EXPECT_EQ(back, 4.0);
    }
}

TEST_F(CacheIffTest, ReadChunkLeavesOtherGroups)
{
    // The foreign group has a TIME chunk just like a real step, so its type is the one thing that
    // tells it apart.
    WriteFile(At("o"), header(false, 0, 1) + group(false, "OTHR", chunk(false, "TIME", be32(99))) +
                           group(false, "MYCH", chunk(false, "TIME", be32(7))));
    awCacheFileIffIO r(awCacheFileIO::kRead, IString(L"mcc"));
    ASSERT_TRUE(r.open(path("o")));
    ASSERT_TRUE(r.beginReadChunk());
    int t = 0;
    ASSERT_TRUE(r.readTime(t));
    // Getting 7 and not 99 shows that the foreign group was passed over whole.
    EXPECT_EQ(t, 7);
    EXPECT_TRUE(r.endReadChunk());
    // No step is left after this one, so beginning another fails.
    EXPECT_FALSE(r.beginReadChunk());
}

TEST_F(CacheIffTest, LargeArraysRoundTripByWidth)
{
    // Larger than the pieces large arrays are swapped in, and spanning several write-behind buffers.
    std::vector<float> v(3 * 200001);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = float(i) * 0.5f;
    for (bool wide : {false, true}) {
        {
            awCacheFileIffIO w(awCacheFileIO::kWrite, IString(wide ? L"mcx" : L"mcc"));
            ASSERT_TRUE(w.open(path("l")));
            ASSERT_TRUE(w.writeHeader(IString(L"0.1"), 0, 8));
            for (int step = 0; step < 4; ++step) {
                ASSERT_TRUE(w.beginWriteChunk());
                ASSERT_TRUE(w.writeTime(step));
                ASSERT_TRUE(w.writeChannelName(IString(L"p")));
                ASSERT_TRUE(w.writeFloatVectorArray(v.data(), 200001));
                ASSERT_TRUE(w.writeChannelName(IString(L"q")));
                // A short array behind the large one shows whether the position is still right: if
                // the size or padding of "p" were off, "q" would not be found.
                ASSERT_TRUE(w.writeFloatArray(v.data(), 3));
                ASSERT_TRUE(w.endWriteChunk());
            }
        }
        awCacheFileIffIO r(awCacheFileIO::kRead, IString());
        ASSERT_TRUE(r.open(path("l")));
        std::vector<float> back(v.size());
        for (int step = 0; step < 4; ++step) {
            int found = 0;
            ASSERT_TRUE(r.findTime(step, found)) << step;
            ASSERT_TRUE(r.findChannelName(IString(L"p")));
            ASSERT_EQ(r.readArraySize(), 200001u);
            ASSERT_TRUE(r.readFloatVectorArray(back.data(), 200001));
            EXPECT_EQ(back, v);
            ASSERT_TRUE(r.findChannelName(IString(L"q")));
            EXPECT_EQ(r.readArraySize(), 3u);
            // Leaving the step puts the reader behind its group, ready for the search for the next
            // time.
            ASSERT_TRUE(r.endReadChunk());
        }
    }
}
