/*
 * Checks the functions that flatten vectors, UVs, keys and matrices into plain arrays supplied by
 * the caller. Each destination starts out filled with a guard pattern and is longer than the
 * expected output, so a test compares the written part and then confirms that the rest still holds
 * the pattern. The expected values also fix the element order and the unit conversion a host
 * relies on.
 */
#include "host_api/hostbuffers.h"

#include <cstring>
#include <vector>

#include "zudavi/base/zozamatrix.h"

namespace {

constexpr unsigned char kGuard = 0xA5;

// used counts elements, while the scan goes byte by byte. For 6 doubles in a buffer of 10 it
// starts at byte 48 and checks the last 32 bytes.
template <typename T> bool GuardsKept(const std::vector<T>& buffer, size_t used)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (size_t i = used * sizeof(T); i < buffer.size() * sizeof(T); ++i) {
        if (bytes[i] != kGuard)
            return false;
    }
    return true;
}

// The four spare elements exist even for a count of 0, so data() still points at real storage and
// a stray write shows up.
template <typename T> std::vector<T> Guarded(size_t count)
{
    std::vector<T> buffer(count + 4);
    std::memset(buffer.data(), kGuard, buffer.size() * sizeof(T));
    return buffer;
}

TEST(HostCopyLayouts, VectorsAndUVsAreTheirDoublesInOrderAndNothingAfter)
{
    const zudavi::ZozVector4 vectors[2] = {{1.0, 2.0, 3.0, 4.0}, {-5.0, 6.5, 7.0, 1.0}};
    std::vector<double> out = Guarded<double>(8);
    HostCopyVectors(out.data(), vectors, 2);
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 8),
              (std::vector<double>{1.0, 2.0, 3.0, 4.0, -5.0, 6.5, 7.0, 1.0}));
    EXPECT_TRUE(GuardsKept(out, 8));

    const zudavi::ZozVector2 uvs[3] = {{0.0, 1.0}, {0.25, 0.5}, {1.0, 0.0}};
    std::vector<double> uvOut = Guarded<double>(6);
    HostCopyUVs(uvOut.data(), uvs, 3);
    EXPECT_EQ(std::vector<double>(uvOut.begin(), uvOut.begin() + 6),
              (std::vector<double>{0.0, 1.0, 0.25, 0.5, 1.0, 0.0}));
    EXPECT_TRUE(GuardsKept(uvOut, 6));

    // A count of zero or below must write nothing, so the guard check starts at the very first
    // byte.
    std::vector<double> untouched = Guarded<double>(0);
    HostCopyVectors(untouched.data(), vectors, 0);
    HostCopyUVs(untouched.data(), uvs, -1);
    EXPECT_TRUE(GuardsKept(untouched, 0));
}

TEST(HostCopyLayouts, KeysGoAsMillisecondsTruncatedTowardZeroFloatsAndBytes)
{
    // 141,120 ticks per millisecond.
    const HostKey keys[] = {
        {0, 1.5f, 4},                  // start
        {141120 * 1000, -2.0f, 8},     // one second
        {141119, 0.0f, 2},             // just below one millisecond: 0
        {-141119, 3.0f, 4},            // just above minus one millisecond: 0, not -1
        {-141120 * 3 - 1, 4.0f, 8},    // -3, not -4
        {0x7FFFFFFFFFFFFFFF, 5.0f, 2}, // plus infinity stays large and positive
    };
    const int count = int(sizeof(keys) / sizeof(keys[0]));
    std::vector<long long> times = Guarded<long long>(count);
    std::vector<float> values = Guarded<float>(count);
    std::vector<signed char> interpolations = Guarded<signed char>(count);
    HostCopyKeys(times.data(), values.data(), interpolations.data(), keys, count);
    // Integer division in C++ drops the fraction toward zero, as the conversion must: -423361 /
    // 141120 gives -3.
    const long long kTimes[] = {0, 1000, 0, 0, -3, 0x7FFFFFFFFFFFFFFF / 141120};
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(times[size_t(i)], kTimes[i]) << i;
        EXPECT_EQ(values[size_t(i)], keys[i].mValue) << i;
        EXPECT_EQ(interpolations[size_t(i)], keys[i].mInterpolation) << i;
    }
    EXPECT_TRUE(GuardsKept(times, size_t(count)));
    EXPECT_TRUE(GuardsKept(values, size_t(count)));
    EXPECT_TRUE(GuardsKept(interpolations, size_t(count)));
}

TEST(HostCopyLayouts, TriplesDropWAndMatricesGoRowByRow)
{
    const zudavi::ZozVector4 vectors[2] = {{1.0, 2.0, 3.0, 4.0}, {-5.0, 6.5, 7.0, 1.0}};
    std::vector<double> out = Guarded<double>(6);
    HostCopyXYZ(out.data(), vectors, 2);
    // The second triple starts at index 3, directly after the first; no gap is left for the
    // dropped W.
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 6), (std::vector<double>{1.0, 2.0, 3.0, -5.0, 6.5, 7.0}));
    EXPECT_TRUE(GuardsKept(out, 6));
    std::vector<double> untouched = Guarded<double>(0);
    HostCopyXYZ(untouched.data(), vectors, 0);
    // A null destination must be accepted even when the count is positive.
    HostCopyXYZ(nullptr, vectors, 2);
    EXPECT_TRUE(GuardsKept(untouched, 0));

    // Rotation 90 degrees about Z: row 0 is (0, 1, 0), the translation row 3.
    const zudavi::ZozAMatrix matrix({1.0, 2.0, 3.0}, {0.0, 0.0, 90.0}, {1.0, 1.0, 1.0});
    std::vector<double> cells = Guarded<double>(16);
    HostCopyMatrix(cells.data(), matrix);
    // Cell i is row i / 4, column i % 4, so cell 7 must equal Get(1, 3).
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cells[size_t(i)], matrix.Get(i / 4, i % 4)) << i;
    // The sine of 90 degrees passes through floating point, so this cell gets a tolerance; the
    // translation row is compared exactly.
    EXPECT_NEAR(cells[1], 1.0, 1e-12);
    EXPECT_EQ(std::vector<double>(cells.begin() + 12, cells.begin() + 16), (std::vector<double>{1.0, 2.0, 3.0, 1.0}));
    EXPECT_TRUE(GuardsKept(cells, 16));
}

} // namespace
