/*
 * Checks the reading and writing of IFF group files with 4-byte and 8-byte sizes, through the
 * awIffFile classes and the FL calls below them. Writers are compared byte for byte with files put
 * together by hand from hdr4 and hdr8, and readers are fed such bytes, sound or malformed, often
 * by way of walk, which turns a whole file into one result code. Groups and chunks are begun and
 * ended in nested order, and a writer's scope is closed before its output is read. The buffering
 * mode and its buffers are shared by the whole class, so tests that switch them on also put them
 * back.
 */
#include "components/iff/awifffile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "components/iff/flchunk.h"
#include "components/iff/flsupport.h"
#include "tests/support/temp_folder.h"

namespace {

// Highest byte first: the shifts run 24, 16, 8, 0.
std::string be32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (24 - 8 * i));
    return s;
}

std::string be64(std::uint64_t v)
{
    return be32(std::uint32_t(v >> 32)) + be32(std::uint32_t(v));
}

// An 8-byte header; the tag must have at least four characters, since exactly four are copied.
std::string hdr4(const char* tag, std::uint32_t size)
{
    return std::string(tag, 4) + be32(size);
}

// A 16-byte header: the tag, four zero bytes, then the size in eight.
std::string hdr8(const char* tag, std::uint64_t size)
{
    return std::string(tag, 4) + std::string(4, '\0') + be64(size);
}

class IffTest : public zudavi_test::TempFolderTest
{
};

// Walks every element of a file, entering groups; answers the first FL error code, or 0 at a clean end.
template <class File> int walk(File& f)
{
    int depth = 0;
    // The limit on steps makes a reader that stops advancing end with -1 instead of hanging the
    // test.
    for (int steps = 0; steps < 1000000; ++steps) {
        awIffTag tag;
        unsigned size = 0;
        int r = f.beginGet(tag, size);
        if (r == 0) {
            // The data is never read here, so ending the chunk has to skip it along with its
            // filling bytes.
            if ((r = f.endGet()) != 0)
                return r;
            continue;
        }
        // Code 31 says that the next element is a group. It has not been entered yet, so
        // beginReadGroup reads the same header again.
        if (r == 31) {
            awIffTag t, type;
            if ((r = f.beginReadGroup(t, type)) != 0)
                return r;
            ++depth;
            continue;
        }
        if (r != 1)
            return r;
        // Code 1 means that nothing is left at this level: the end of the file at depth 0,
        // otherwise the end of the current group, which is then left.
        if (depth == 0)
            return 0;
        if ((r = f.endReadGroup()) != 0)
            return r;
        --depth;
    }
    return -1;
}

// The group tag comes from the file object, so the same calls serve both widths. The lengths 1, 4
// and 5 need 3, 0 and 3 filling bytes with 4-byte alignment and 7, 4 and 3 with 8-byte alignment.
void writeChunks(awIffFile& f)
{
    ASSERT_EQ(f.beginWriteGroup(f.getTag(awIffFile::kVomadiForm), awIffTag("TEST")), 0);
    EXPECT_EQ(f.putChunk(awIffTag("ONE1"), 1, "a"), 0);
    EXPECT_EQ(f.putChunk(awIffTag("FOUR"), 4, "bcde"), 0);
    EXPECT_EQ(f.putChunk(awIffTag("FIVE"), 5, "fghij"), 0);
    EXPECT_EQ(f.endWriteGroup(), 0);
}

} // namespace

TEST(AwIffTag, ValuesAndNamedTags)
{
    EXPECT_EQ(awIffTag("FOR4").value(), 0x464F5234u);
    EXPECT_EQ(awIffTag('F', 'O', 'R', '8').value(), awIffTag::kFOR8.value());
    // The mask drops a tag's fourth character: "FOR4" and "FOR8" both become kFORx, 0x464F5200.
    EXPECT_EQ(awIffTag::kGMSK.value(), 0xFFFFFF00u);
    EXPECT_EQ(awIffTag::kFORx.value(), 0x464F5200u);
    EXPECT_EQ(awIffTag::kCAT.value(), awIffTag("CAT ").value());
    EXPECT_EQ(awIffTag::kCPRT.value(), awIffTag("(c) ").value());
    EXPECT_EQ(awIffTag::kZERO.value(), 0u);
    awIffTag t("ABCD");
    EXPECT_EQ(t.swapBytes(), 0x44434241u);
    awIffFile8 f8;
    awIffFile4 f4;
    EXPECT_EQ(f8.getTag(awIffFile::kVomadiList), awIffTag::kLIS8);
    // A value outside the enumeration falls back to the group tag for forms.
    EXPECT_EQ(f8.getTag(awIffFile::VomadiIffTag(7)), awIffTag::kFOR8);
    EXPECT_EQ(f4.getTag(awIffFile::kVomadiCatalogue), awIffTag::kCAT4);
}

TEST_F(IffTest, GoldenChunksByWidth)
{
    {
        awIffFile4 f(At("a4").c_str(), "w", 0, 0);
        writeChunks(f);
        EXPECT_EQ(f.close(), 0);
        // A second close is refused with -1 and does no harm.
        EXPECT_EQ(f.close(), -1);
    }
    // The group's size leaves out its own header but counts the type and each member with header
    // and filling: 4 + 12 + 12 + 16 = 44.
    std::string want4 = hdr4("FOR4", 44) + "TEST" + hdr4("ONE1", 1) + "a" + std::string(3, '\0') + hdr4("FOUR", 4) +
                        "bcde" + hdr4("FIVE", 5) + "fghij" + std::string(3, '\0');
    EXPECT_EQ(ReadFile(At("a4")), want4);
    {
        // There is no explicit close here: the end of the scope must finish the file before it is
        // read below.
        awIffFile8 f(At("a8").c_str(), "w", 0, 0);
        writeChunks(f);
    }
    // With 16-byte headers and 8-byte alignment each chunk takes 24 bytes, hence 4 + 3 * 24 = 76.
    std::string want8 = hdr8("FOR8", 76) + "TEST" + hdr8("ONE1", 1) + "a" + std::string(7, '\0') + hdr8("FOUR", 4) +
                        "bcde" + std::string(4, '\0') + hdr8("FIVE", 5) + "fghij" + std::string(3, '\0');
    EXPECT_EQ(ReadFile(At("a8")), want8);

    // Reading back: an unread 5-byte chunk is left by 8 bytes; the text read stops before the limit.
    awIffFile4 r(At("a4").c_str(), "r", 0, 0);
    awIffTag tag, type;
    ASSERT_EQ(r.beginReadGroup(tag, type), 0);
    EXPECT_EQ(type, awIffTag("TEST"));
    unsigned size = 0;
    ASSERT_NE(r.getChunk(tag, size), nullptr);
    ASSERT_EQ(r.beginGet(tag, size), 0);
    char text[8];
    ASSERT_NE(r.getString(text, 3), nullptr);
    EXPECT_STREQ(text, "bc");
    // Only part of "bcde" was taken, so ending the chunk must skip the rest for the next header to
    // be found.
    EXPECT_EQ(r.endGet(), 0);
    ASSERT_EQ(r.beginGet(tag, size), 0);
    EXPECT_EQ(size, 5u);
    std::int64_t before = r.tell();
    EXPECT_EQ(r.endGet(), 0);
    EXPECT_EQ(r.tell() - before, 8);
    EXPECT_EQ(r.beginGet(tag, size), 1);
    EXPECT_EQ(r.endReadGroup(), 0);
    EXPECT_EQ(walk(r), 0);
}

TEST_F(IffTest, NestedGroupsAndStringLimit)
{
    {
        awIffFile4 f(At("n").c_str(), "w", 0, 0);
        ASSERT_EQ(f.beginWriteGroup(awIffTag::kFOR4, awIffTag("OUTR")), 0);
        ASSERT_EQ(f.beginWriteGroup(awIffTag::kFOR4, awIffTag("INNR")), 0);
        EXPECT_EQ(f.putChunk(awIffTag("DATA"), 7, "abcdefg"), 0);
        EXPECT_EQ(f.endWriteGroup(), 0);
        EXPECT_EQ(f.endWriteGroup(), 0);
        // A group type with its top bit set is refused before anything is written.
        EXPECT_EQ(f.beginWriteGroup(awIffTag::kFOR4, awIffTag(0x80414141u)), 3);
    }
    std::string want =
        hdr4("FOR4", 32) + "OUTR" + hdr4("FOR4", 20) + "INNR" + hdr4("DATA", 7) + "abcdefg" + std::string(1, '\0');
    // The inner group holds 4 + 8 + 8 = 20 bytes, one of them filling after the 7 data bytes, and
    // the outer one 4 + 8 + 20 = 32.
    EXPECT_EQ(ReadFile(At("n")), want);
    awIffFile4 r(At("n").c_str(), "r", 0, 0);
    awIffTag tag, type;
    ASSERT_EQ(r.beginReadGroup(tag, type), 0);
    ASSERT_EQ(r.beginReadGroup(tag, type), 0);
    EXPECT_EQ(type, awIffTag("INNR"));
    unsigned size = 0;
    ASSERT_EQ(r.beginGet(tag, size), 0);
    char text[8];
    // The limit counts the terminator, so 5 gives four characters.
    ASSERT_NE(r.getString(text, 5), nullptr);
    EXPECT_STREQ(text, "abcd");
    // Leaving the outer group from inside skips everything unread.
    EXPECT_EQ(r.endReadGroup(), 0);
    EXPECT_EQ(r.endReadGroup(), 0);
    EXPECT_EQ(r.tell(), std::int64_t(want.size()));
}

TEST_F(IffTest, PipeWriterEndsGroupWithGend)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Opening the pipe by this path gives the writer a descriptor of its own. The output is only
    // 44 bytes, so it fits into the pipe before anyone reads.
    std::string name = "/proc/self/fd/" + std::to_string(fds[1]);
    {
        awIffFile4 f(name.c_str(), "w", 0, 0);
        ASSERT_TRUE(f.isActive());
        ASSERT_EQ(f.beginWriteGroup(awIffTag::kFOR4, awIffTag("CACH")), 0);
        EXPECT_EQ(f.putChunk(awIffTag("VRSN"), 4, "0.1"), 0);
        EXPECT_EQ(f.putChunk(awIffTag("STIM"), 4, "\0\0\0\1"), 0);
        EXPECT_EQ(f.endWriteGroup(), 0);
    }
    // The reading loop ends only when no write end is open, so the test's own one must be closed
    // too.
    close(fds[1]);
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, std::size_t(n));
    close(fds[0]);
    // A pipe cannot go back to fill in the group's size, so the header keeps 0x80000002 for an
    // unknown size and an empty "GEND" chunk marks the end.
    std::string want = hdr4("FOR4", 0x80000002u) + "CACH" + hdr4("VRSN", 4) + std::string("0.1\0", 4) +
                       hdr4("STIM", 4) + std::string("\0\0\0\1", 4) + hdr4("GEND", 0);
    EXPECT_EQ(got, want);
    WriteFile(At("g"), got);
    awIffFile4 r(At("g").c_str(), "r", 0, 0);
    EXPECT_EQ(walk(r), 0);
}

TEST_F(IffTest, UnknownSizesAndRepair)
{
    // A header size of 0 is an unknown size ending at "GEND".
    WriteFile(At("z"), hdr4("FOR4", 0) + "TEST" + hdr4("DATA", 2) + std::string("ab\0\0", 4) + hdr4("GEND", 0) +
                           hdr4("FOR4", 4) + "NEXT");
    awIffFile4 r(At("z").c_str(), "r", 0, 0);
    awIffTag tag, type;
    ASSERT_EQ(r.beginReadGroup(tag, type), 0);
    // Leaving the group must skip the unread chunk and take the "GEND" as well, or the next group
    // would not be found.
    EXPECT_EQ(r.endReadGroup(), 0);
    ASSERT_EQ(r.beginReadGroup(tag, type), 0);
    EXPECT_EQ(type, awIffTag("NEXT"));

    // "FRAM" does not trust its size: it runs to the next such tag at an even offset.
    WriteFile(At("f"), hdr4("FOR4", 0) + "TEST" + hdr4("FRAM", 0x7FFFFFFF) + "abcd" + hdr4("FRAM", 2) +
                           std::string("ef\0\0", 4));
    awIffFile4 fr(At("f").c_str(), "r", 0, 0);
    ASSERT_EQ(fr.beginReadGroup(tag, type), 0);
    unsigned size = 0;
    ASSERT_NE(fr.getChunk(tag, size), nullptr);
    // The claimed 0x7FFFFFFF gives way to the 4 bytes that really lie before the next "FRAM".
    EXPECT_EQ(size, 4u);
}

TEST_F(IffTest, MalformedFilesGiveCodes)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool wide;
        int code;
    };
    const std::string g = "TEST";
    // A hundred groups of unknown size, each opened inside the one before and none of them ended.
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += hdr4("FOR4", 0) + "NEST";
    // Sizes are checked against the room left. With a group size of 12, the type and one chunk
    // header use everything, so a chunk of 100 gives 16; with 7, only 3 bytes follow the type, too
    // few for a header, which gives 5. The last two rows are accepted: a header cut off by the end
    // of the file counts as the end, and an unknown fourth letter makes an ordinary chunk.
    const Case cases[] = {
        {"FOR5", hdr4("FOR5", 4) + g, false, 34},
        {"top-level data chunk", hdr4("DATA", 4) + "abcd", false, 12},
        {"bad top-bit size at the top", hdr4("FOR4", 0x80000010u) + g, false, 12},
        {"bad top-bit size inside", hdr4("FOR4", 16) + g + hdr4("DATA", 0x90000000u), false, 16},
        {"PROP in FORM", hdr4("FORM", 16) + g + hdr4("PROP", 4) + g, false, 14},
        {"chunk past its room", hdr4("FOR4", 12) + g + hdr4("DATA", 100), false, 16},
        {"1-7 bytes left", hdr4("FOR4", 7) + g + "abc", false, 5},
        {"PATH", hdr4("FOR4", 12) + g + hdr4("PATH", 0), false, 10},
        {"chunk size past the file", hdr4("FOR4", 0x7FFFFF00) + g + hdr4("DATA", 0x7FFFF000), false, 16},
        {"FOR8 chunk past the file", hdr8("FOR8", 1000) + g + hdr8("DATA", 0x100000000ull), true, 16},
        {"100 nested groups", deep, false, 16},
        {"short header", hdr4("FOR4", 40) + g + "DA", false, 0},
        {"FORX inside is a chunk", hdr4("FOR4", 16) + g + hdr4("FORX", 4) + "abcd", false, 0},
    };
    for (const Case& c : cases) {
        WriteFile(At("m"), c.bytes);
        int code;
        if (c.wide) {
            awIffFile8 f(At("m").c_str(), "r", 0, 0);
            ASSERT_TRUE(f.isActive()) << c.what;
            code = walk(f);
        } else {
            awIffFile4 f(At("m").c_str(), "r", 0, 0);
            // Opening looks at too little to notice these faults, so each must open and fail only
            // during the walk.
            ASSERT_TRUE(f.isActive()) << c.what;
            code = walk(f);
        }
        EXPECT_EQ(code, c.code) << c.what;
    }

    // A FOR8 group size over 32 bits is refused at the 32-bit interface, not cut.
    WriteFile(At("w"), hdr8("FOR8", 0x100000020ull) + g + hdr8("DATA", 2) + "ab" + std::string(6, '\0'));
    awIffFile8 w(At("w").c_str(), "r", 0, 0);
    awIffTag tag;
    unsigned size = 0;
    // Cut to 32 bits the size would read as 0x20, a believable value that would hide the error.
    EXPECT_EQ(w.beginGet(tag, size), 16);
}

// A top-level group may claim up to the whole offset range: one that starts later than the first would end past
// the last offset a file can have, and is refused instead of computing that end.
TEST_F(IffTest, LaterTopLevelGroupEndingPastTheLastOffset)
{
    WriteFile(At("o"), hdr8("FOR8", 4) + "TEST" + hdr8("FOR8", 0x7FFFFFFFFFFFFFE0ull) + "TEST");
    awIffFile8 f(At("o").c_str(), "r", 0, 0);
    ASSERT_TRUE(f.isActive());
    awIffTag tag, type;
    ASSERT_EQ(f.beginReadGroup(tag, type), 0);
    ASSERT_EQ(f.endReadGroup(), 0);
    // The second group starts at offset 20 and its content at 36. Adding its size of 2^63 - 32
    // gives 2^63 + 4, above the largest signed 64-bit offset; at the start of a file the same size
    // would still fit.
    EXPECT_EQ(f.beginReadGroup(tag, type), 16);
}

TEST_F(IffTest, DeepUnknownSizeNesting)
{
    std::string bytes;
    bytes.reserve(200000 * 12);
    for (int i = 0; i < 200000; ++i)
        bytes += hdr4("FOR4", 0) + "NEST";
    WriteFile(At("d"), bytes);
    awIffFile4 f(At("d").c_str(), "r", 0, 0);
    // The nesting limit stops the walk long before the 200000 levels, so the depth of a file does
    // not decide how much the reader keeps.
    EXPECT_EQ(walk(f), 16);
    // The results do not matter here; leaving groups and closing after the failure just has to
    // return in an orderly way.
    for (int i = 0; i < 70; ++i)
        f.endReadGroup();
    EXPECT_GE(f.close(), -1);
}

TEST_F(IffTest, OpensRefused)
{
    WriteFile(At("empty"), "");
    WriteFile(At("z"), std::string("\x1f\x9d\x90", 3));
    mkdir(At("dir").c_str(), 0700);
    EXPECT_EQ(FLopen(At("missing").c_str(), "r"), nullptr);
    // The code is that of the latest failure, so it is read straight after the call it belongs to.
    EXPECT_EQ(FLerror(), 40);
    EXPECT_EQ(FLopen(At("empty").c_str(), "r"), nullptr);
    // An empty file is told apart by the system error code, not by the FL code.
    EXPECT_EQ(FLoserror(), 32);
    EXPECT_EQ(FLopen(At("z").c_str(), "r"), nullptr);
    EXPECT_EQ(FLopen(At("dir").c_str(), "r"), nullptr);
    EXPECT_EQ(FLopen("|echo hi", "w"), nullptr);
    EXPECT_EQ(FLopen(At("x").c_str(), "a"), nullptr);
    EXPECT_EQ(FLerror(), 24);
    EXPECT_EQ(FLopen(At("a.Z").c_str(), "w"), nullptr);
    EXPECT_EQ(FLfindfile("", "r"), nullptr);
    EXPECT_EQ(FLerror(), 21);
}

TEST_F(IffTest, SeeksAndBufferedRewrite)
{
    WriteFile(At("h"), std::string(100, 'x'));
    _FLfile* f = FLopen(At("h").c_str(), "r");
    ASSERT_NE(f, nullptr);
    // From the end the offset counts backwards, unlike with lseek: 100 - 10 = 90.
    EXPECT_EQ(FLseek(f, 10, 2), 0);
    EXPECT_EQ(FLtell(f), 90);
    EXPECT_EQ(FLclose(f), 0);

    _FLfile* w = FLopen(At("o").c_str(), "w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FLwrite(w, "abcdefgh", 8), 8u);
    // Steps back from 8 to 4 among bytes already written, so the next four replace "efgh" and the
    // file stays 8 bytes long.
    EXPECT_EQ(FLbufferedSeek(w, -4, 1), 0);
    EXPECT_EQ(FLwrite(w, "WXYZ", 4), 4u);
    EXPECT_EQ(FLclose(w), 0);
    EXPECT_EQ(ReadFile(At("o")), "abcdWXYZ");
}

TEST(FlSupport, CheckExtension)
{
    struct Case
    {
        const char* name;
        int has;
    };
    // The extension may be followed by a version or by a further dot, but not by more letters, so
    // "a.Zip" has no "Z". Names that stand for a command have no extension at all.
    const Case cases[] = {{"a.Z", 1}, {"a.Z,1", 1}, {"a.Z.b", 1}, {"a.Zip", 0}, {"|a.Z", 0}, {"pipe:a.Z", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FLcheckext(c.name, "Z"), c.has) << c.name;
}

TEST(FlSupport, ListScanCanFreeEveryNode)
{
    _FLlist list;
    FLinitlist(&list);
    for (int i = 0; i < 3; ++i)
        FLheadnode(&list, FLnewnode("n", std::uint32_t(i), sizeof(_FLnode)));
    // Each node goes in at the head, so the last one added, with word 2, comes first.
    EXPECT_EQ(list.first->word, 2u);
    auto freeAll = [](_FLnode* n, void*) { return FLfreenode(n); };
    // The callback frees the node it is given, so the scan must fetch the following node before
    // calling it. That the result is null shows that all three were visited.
    EXPECT_EQ(FLscanlist(&list, freeAll, nullptr), nullptr);
    // An empty list does not hold null in first: it points at the list's own end mark.
    EXPECT_EQ(list.first, reinterpret_cast<_FLnode*>(&list.null));
    FLclearlist(&list);
}

TEST(AwIffParser, MethodSelection)
{
    awIffParserCallback cb;
    // Values outside the accepted range are refused with -1, shown here on either side of the
    // valid 2.
    EXPECT_EQ(cb.setMethodsToUse(0), -1);
    EXPECT_EQ(cb.setMethodsToUse(5), -1);
    EXPECT_EQ(cb.setMethodsToUse(2), 0);
    EXPECT_EQ(cb.iffLeafMethod(nullptr, awIffTag::kGEND, 0), 0);
}

TEST_F(IffTest, BufferedModeWritesKnownSizes)
{
    // The mode belongs to the class, not to one file, and must be on before the group is begun.
    awIffFile::setBufferingMode(true);
    {
        awIffFile4 f(At("b").c_str(), "w", 0, 0);
        writeChunks(f);
        // The mode switches itself off once the group is written; a second group goes directly.
        EXPECT_FALSE(awIffFile::fsNeedToBufferData);
    }
    awIffFile::freeBuffers();
    std::string want4 = hdr4("FOR4", 44) + "TEST" + hdr4("ONE1", 1) + "a" + std::string(3, '\0') + hdr4("FOUR", 4) +
                        "bcde" + hdr4("FIVE", 5) + "fghij" + std::string(3, '\0');
    // Buffering changes how the sizes get into the headers, not the bytes: the result equals that
    // of the direct writer.
    EXPECT_EQ(ReadFile(At("b")), want4);

    // Ending a group that was never begun is refused, not fatal.
    awIffFile::setBufferingMode(true);
    awIffFile4 g(At("c").c_str(), "w", 0, 0);
    EXPECT_EQ(g.endWriteGroup(), -1);
    // No group was completed, so the mode did not switch itself off and is cleared by hand for
    // later tests.
    awIffFile::setBufferingMode(false);
    awIffFile::freeBuffers();
}

TEST_F(IffTest, BoundedReadStopsAtTheChunk)
{
    WriteFile(At("s"), hdr4("FOR4", 20) + "TEST" + hdr4("DATA", 6) + "abcdef" + std::string(2, '\0'));
    awIffFile4 f(At("s").c_str(), "r", 0, 0);
    awIffTag tag, type;
    ASSERT_EQ(f.beginReadGroup(tag, type), 0);
    unsigned size = 0;
    ASSERT_EQ(f.beginGet(tag, size), 0);
    char buf[10];
    // Ten bytes are asked for but the chunk holds 6. The read stops there, does not hand out the
    // two filling bytes, and sets a code to tell of the short read.
    EXPECT_EQ(f.get(buf, 10), 6u);
    EXPECT_EQ(FLerror(), 13);
}

namespace {

// The product alone repeats every 256 bytes, so a block moved by 64 KiB would look right. The
// second term shifts each such run by one: byte 0 is 0 and byte 65536 is 1.
unsigned char patternByte(std::size_t i)
{
    return (unsigned char)(i * 7 + (i >> 16));
}

// The writer asks for the chunk in pieces, where from is the offset within the chunk, not within
// the file. The pattern therefore depends on from + i and not on how the chunk is divided.
void fillPattern(unsigned char* destination, const void*, std::size_t from, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = patternByte(from + i);
}

// A filled chunk longer than a buffered run leaves the buffer several times part-way, after a chunk that left
// the buffer unaligned; the group's size is still patched and every byte comes back in place.
class IffLargeTest : public IffTest
{
protected:
    template <class File> void largeFilledChunk(const std::string& path, int header);
};

template <class File> void IffLargeTest::largeFilledChunk(const std::string& path, int header)
{
    // This is 1572868 bytes, a multiple of 4 but not of 8, so only the 8-byte kind needs filling
    // after it.
    constexpr unsigned kBytes = (3u << 19) + 4;
    {
        File f(path.c_str(), "w", 0, 0);
        ASSERT_EQ(f.beginWriteGroup(f.getTag(awIffFile::kVomadiForm), awIffTag("BIGG")), 0);
        EXPECT_EQ(f.putChunk(awIffTag("HEAD"), 3, "abc"), 0);
        EXPECT_EQ(f.putChunkFilled(awIffTag("BULK"), kBytes, fillPattern, nullptr), 0);
        EXPECT_EQ(f.putChunk(awIffTag("TAIL"), 1, "z"), 0);
        EXPECT_EQ(f.endWriteGroup(), 0);
    }
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), std::size_t(kBytes));
    std::uint64_t stored = 0;
    // The size fills the second half of the header, bytes 4 to 7 or 8 to 15. The cast keeps bytes
    // from 0x80 up from being extended with sign bits.
    for (int i = header / 2; i < header; ++i)
        stored = stored << 8 | (unsigned char)bytes[i];
    // The stored size covers everything after the group's own header, so it must equal the file
    // length less that header.
    EXPECT_EQ(stored, bytes.size() - header);

    File r(path.c_str(), "r", 0, 0);
    awIffTag tag, type;
    ASSERT_EQ(r.beginReadGroup(tag, type), 0);
    unsigned size = 0;
    ASSERT_NE(r.getChunk(tag, size), nullptr);
    EXPECT_EQ(tag, awIffTag("HEAD"));
    const unsigned char* bulk = static_cast<const unsigned char*>(r.getChunk(tag, size));
    ASSERT_NE(bulk, nullptr);
    EXPECT_EQ(tag, awIffTag("BULK"));
    ASSERT_EQ(size, kBytes);
    // Mismatches are counted and checked once, so a fault gives one failure and not over a
    // million.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kBytes; ++i)
        wrong += bulk[i] != patternByte(i);
    EXPECT_EQ(wrong, 0u);
    const char* tail = static_cast<const char*>(r.getChunk(tag, size));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tag, awIffTag("TAIL"));
    EXPECT_EQ(std::string(tail, size), "z");
}

} // namespace

TEST_F(IffLargeTest, FilledChunkCrossesBufferedRuns)
{
    largeFilledChunk<awIffFile4>(At("big4"), 8);
    largeFilledChunk<awIffFile8>(At("big8"), 16);
}

TEST_F(IffLargeTest, FilledChunkThroughPipe)
{
    constexpr unsigned kBytes = (3u << 19) + 4;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    // The chunk is far larger than a pipe's buffer, so without a reader running alongside, the
    // writer would block for ever. Only this thread touches got until it is joined.
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            got.append(buf, std::size_t(n));
    });
    std::string name = "/proc/self/fd/" + std::to_string(fds[1]);
    {
        awIffFile4 f(name.c_str(), "w", 0, 0);
        // The checks up to the join do not leave the test on failure: returning with the thread
        // still joinable would end the whole process.
        EXPECT_TRUE(f.isActive());
        EXPECT_EQ(f.beginWriteGroup(awIffTag::kFOR4, awIffTag("BIGG")), 0);
        EXPECT_EQ(f.putChunkFilled(awIffTag("BULK"), kBytes, fillPattern, nullptr), 0);
        EXPECT_EQ(f.endWriteGroup(), 0);
    }
    // Closing the last write end lets the reader's loop finish, so it has to come before the join.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    // Group header and type, chunk header, data and the closing "GEND" header; the data is a
    // multiple of 4, so there is no filling.
    ASSERT_EQ(got.size(), 12 + 8 + kBytes + 8u);
    EXPECT_EQ(got.substr(0, 12), hdr4("FOR4", 0x80000002u) + "BIGG");
    // The length of a filled chunk is known beforehand, so its header carries the true size even
    // in a pipe, while the group's size stays unknown.
    EXPECT_EQ(got.substr(12, 8), hdr4("BULK", kBytes));
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kBytes; ++i)
        wrong += (unsigned char)got[20 + i] != patternByte(i);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(got.substr(20 + kBytes), hdr4("GEND", 0));
}
