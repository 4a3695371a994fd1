/*
 * Writes and reads point cache files and compares them byte for byte with headers built here by
 * hand. A writer goes through initialize, beginWriteData, one writeSample per index in rising
 * order, and endWriteData; a reader can fetch samples by index once initialize has accepted the
 * header. The malformed cases check that the announced counts are held against the real file size
 * at opening.
 */
#include "components/aw/awCache/awpointcache2io.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Shifting out one byte at a time fixes the order whatever the host uses: 0x01020304 becomes 04 03
// 02 01.
std::string le32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

std::string lef(float f)
{
    std::uint32_t v;
    // Copies the bit pattern; a cast would convert the value, turning 1.0f into the integer 1.
    std::memcpy(&v, &f, 4);
    return le32(v);
}

std::string pc2Header(int version, int points, float start, float rate, int samples, char twelfth = '\0')
{
    // Eleven signature characters, one separate twelfth byte and five 4-byte fields make 32 bytes.
    // The twelfth is added explicitly because a std::string built from a literal leaves out its
    // terminating zero.
    return std::string("POINTCACHE2") + twelfth + le32(std::uint32_t(version)) + le32(std::uint32_t(points)) +
           lef(start) + lef(rate) + le32(std::uint32_t(samples));
}

class Pc2Test : public zudavi_test::TempFolderTest
{
};

} // namespace

TEST_F(Pc2Test, GoldenFileAndReads)
{
    std::vector<float> sample(300);
    {
        awPointCache2IO w;
        ASSERT_TRUE(w.initialize(At("p").c_str(), awPointCache2IO::kWrite));
        ASSERT_TRUE(w.beginWriteData(100, 10, 1.0f, 1.0f));
        // Samples must arrive in order from 0, so starting at 1 is refused, as is repeating 9
        // further down. Neither refusal spoils the file.
        EXPECT_FALSE(w.writeSample(1, sample.data()));
        for (int i = 0; i < 10; ++i) {
            sample[0] = float(i);
            ASSERT_TRUE(w.writeSample(i, sample.data()));
        }
        EXPECT_FALSE(w.writeSample(9, sample.data()));
        EXPECT_TRUE(w.endWriteData());
    }
    std::string bytes = ReadFile(At("p"));
    // Each sample takes 100 points * 3 floats * 4 bytes = 1200 bytes.
    ASSERT_EQ(bytes.size(), 32u + 10 * 1200);
    EXPECT_EQ(bytes.substr(0, 32), pc2Header(1, 100, 1.0f, 1.0f, 10));
    EXPECT_EQ(bytes.substr(32 + 3 * 1200, 4), lef(3.0f));

    awPointCache2IO r;
    ASSERT_TRUE(r.initialize(At("p").c_str(), awPointCache2IO::kRead));
    unsigned n = 7;
    // n goes in as the caller's room in points and comes back as the number needed: 7 is too few,
    // so the read fails but sets n to 100 for the retry.
    EXPECT_FALSE(r.readSample(2, sample.data(), n));
    EXPECT_EQ(n, 100u);
    ASSERT_TRUE(r.readSample(7, sample.data(), n));
    EXPECT_EQ(sample[0], 7.0f);
    EXPECT_FALSE(r.readSample(10, sample.data(), n));
}

TEST_F(Pc2Test, WritingOverALongerFileLeavesNoTail)
{
    // An empty file is written as it is; a longer one is cut first.
    for (std::size_t before : {std::size_t(0), std::size_t(5000)}) {
        WriteFile(At("o"), std::string(before, 'x'));
        std::vector<float> sample(3, 2.0f);
        awPointCache2IO w;
        ASSERT_TRUE(w.initialize(At("o").c_str(), awPointCache2IO::kWrite)) << before;
        ASSERT_TRUE(w.beginWriteData(1, 1, 0.0f, 1.0f));
        ASSERT_TRUE(w.writeSample(0, sample.data()));
        EXPECT_TRUE(w.endWriteData());
        EXPECT_EQ(ReadFile(At("o")), pc2Header(1, 1, 0.0f, 1.0f, 1) + lef(2.0f) + lef(2.0f) + lef(2.0f)) << before;
    }
}

TEST_F(Pc2Test, MalformedHeadersRefuseTheOpen)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
    };
    const std::string body(12 * 2, '\0');
    // The body holds 24 bytes, enough for two samples of one point. Three samples would need 36,
    // so that row fails. In the last row, 0x40000000 points at 12 bytes each would wrap to 0 in 32
    // bits and slip past a size check made in that width.
    const Case cases[] = {
        {"space as twelfth byte", pc2Header(1, 1, 0, 1, 2, ' ') + body, true},
        {"version 2", pc2Header(2, 1, 0, 1, 2) + body, false},
        {"no points", pc2Header(1, 0, 0, 1, 2) + body, false},
        {"rate 0", pc2Header(1, 1, 0, 0, 2) + body, false},
        {"no samples", pc2Header(1, 1, 0, 1, 0) + body, false},
        {"wrong signature", std::string("POINTCACHE3") + pc2Header(1, 1, 0, 1, 2).substr(11) + body, false},
        {"cut header", pc2Header(1, 1, 0, 1, 2).substr(0, 20), false},
        {"body shorter than announced", pc2Header(1, 1, 0, 1, 3) + body, false},
        {"2^31 - 1 points in 32 bytes", pc2Header(1, 0x7FFFFFFF, 0, 1, 1), false},
        {"counts whose product overflows", pc2Header(1, 0x40000000, 0, 1, 0x7FFFFFFF) + body, false},
    };
    for (const Case& c : cases) {
        WriteFile(At("m"), c.bytes);
        awPointCache2IO r;
        EXPECT_EQ(r.initialize(At("m").c_str(), awPointCache2IO::kRead), c.ok) << c.what;
    }
    ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
    awPointCache2IO f;
    // Opening a FIFO can block until another process opens its other end, so the refusal also has
    // to come without waiting.
    EXPECT_FALSE(f.initialize(At("fifo").c_str(), awPointCache2IO::kRead));
    EXPECT_FALSE(f.initialize(At("fifo").c_str(), awPointCache2IO::kWrite));
    awPointCache2IO w;
    // Without a successful initialize there is no file to write to, so the call fails.
    EXPECT_FALSE(w.beginWriteData(1, 1, 0, 1));
}
