/*
 * Checks the conversion of tick counts to SMPTE timecode or frame-count text and back, together
 * with the frame-rate label list and the lookup of a mode's position in it. Most tests loop over a
 * table of inputs and exact expected results, so the tables define the accepted formats. Writing
 * is tested through a fixed-size buffer and through a returned string, reading through
 * SetTimeString, and the last test feeds written text back into the reader. The global mode and
 * format are shared state: a test that relies on them sets them just before the call, and the
 * fixture brackets each test.
 */
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/time_state.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

using namespace zudavi;

namespace {

constexpr int64_t kInf = ZozTime::sInfinite;
constexpr int64_t kMinusInf = ZozTime::sMinusInfinite;
// The tables take one second as 141120000 ticks, and 141120000 / 30 = 4704000. The value divides
// evenly by 2, 4 and 100, so half frames, quarter frames and whole percentages of a frame are
// exact tick counts.
constexpr int64_t kFrame = 4704000; // 30 fps

// Lets the tables hold plain mode numbers, including ones such as 25 that match no row of the
// label list.
ZozTime::EMode Mode(int mode)
{
    return static_cast<ZozTime::EMode>(mode);
}

// Saves the time state and pins the "C" numeric locale while text is produced and read.
class TimeTextTest : public zudavi_test::TimeStateTest
{
protected:
    void SetUp() override
    {
        TimeStateTest::SetUp();
        // A null locale only queries the current setting. The result is copied into a string
        // because a later setlocale call may overwrite the storage it points to.
        mLocale = std::setlocale(LC_NUMERIC, nullptr);
        // Inputs such as "10.5" need '.' as the decimal separator, which another numeric locale
        // could replace with a comma.
        std::setlocale(LC_NUMERIC, "C");
    }

    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, mLocale.c_str());
        TimeStateTest::TearDown();
    }

    // Produces text through the buffer overload. The 'x' fill means an expected "" is met only if
    // the call itself wrote a terminator at the start.
    static std::string Text(int64_t ticks, int detail, int mode, int protocol)
    {
        char buffer[64];
        std::memset(buffer, 'x', sizeof(buffer));
        ZozTime(ticks).GetTimeString(buffer, sizeof(buffer), detail, Mode(mode),
                                     static_cast<ZozTime::EProtocol>(protocol));
        return buffer;
    }

private:
    std::string mLocale;
};

// The order matters as much as the wording: ZozGetFrameRateStringListIndex returns positions in
// this '~'-separated list. Mode 6, for example, gives 5, and "30 fps" is entry 5 counting from 0.
const char kLabelList[] = "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~"
                          "23.976 fps~Custom~96 fps~72 fps~59.94 fps~119.88 fps";

} // namespace

TEST_F(TimeTextTest, ControlStringList)
{
    // The buffer sizes below depend on this length: 127 characters plus the terminator just fill
    // 128 bytes, while 127 bytes are one too few.
    ASSERT_EQ(std::strlen(kLabelList), 127u);
    for (int protocol : {0, 1}) {
        char buffer[128];
        EXPECT_TRUE(ZozGetControlStringList(buffer, sizeof(buffer), static_cast<ZozTime::EProtocol>(protocol)));
        EXPECT_STREQ(buffer, kLabelList);
    }
    // The initial text proves that the default protocol, which has no labels, still writes an
    // empty string and reports success.
    char buffer[32] = "junk";
    EXPECT_TRUE(ZozGetControlStringList(buffer, sizeof(buffer), ZozTime::eDefaultProtocol));
    EXPECT_STREQ(buffer, "");

    // A short buffer gets the cut list, terminated, and nothing beyond the size given.
    char small[16];
    // The '#' fill exposes writes past the stated size. With 10 bytes, nine characters and the
    // terminator fit, which cuts the list after "120 fps~1".
    std::memset(small, '#', sizeof(small));
    EXPECT_FALSE(ZozGetControlStringList(small, 10, ZozTime::eSMPTE));
    EXPECT_STREQ(small, "120 fps~1");
    for (size_t i = 10; i < sizeof(small); ++i)
        EXPECT_EQ(small[i], '#') << i;
    std::memset(small, '#', sizeof(small));
    // Size 0 leaves no room even for a terminator, so the buffer must stay untouched.
    EXPECT_FALSE(ZozGetControlStringList(small, 0, ZozTime::eSMPTE));
    EXPECT_EQ(small[0], '#');
    EXPECT_FALSE(ZozGetControlStringList(nullptr, 64, ZozTime::eSMPTE));
    char exact[127];
    EXPECT_FALSE(ZozGetControlStringList(exact, sizeof(exact), ZozTime::eFrameCount)); // one short
    EXPECT_EQ(std::strlen(exact), 126u);
}

TEST_F(TimeTextTest, FrameRateStringListIndex)
{
    // Mode numbers and list positions drift apart because some modes have no label: mode 6 is at
    // 5, but mode 8 is at 6 since 7 is not listed. A result of 0 is ambiguous, as it stands for
    // mode 1 and also for modes without a row, while -1 marks rows kept out of the list.
    struct Case
    {
        int mode;
        int index;
    };
    // clang-format off
    const Case kCases[] = {
        {1, 0}, {6, 5}, {8, 6}, {10, 8}, {11, 9}, {13, 10}, {14, 11}, {18, 15},
        {12, -1}, {0, -1},  // rows outside the list
        {7, 0}, {25, 0},    // no row has the mode
    };
    // clang-format on
    for (int protocol : {0, 1, 2}) {
        // The lookup must give the same position whichever global format is active.
        ZozSetGlobalTimeFormat(static_cast<ZozTime::EProtocol>(protocol));
        for (const Case& c : kCases)
            EXPECT_EQ(ZozGetFrameRateStringListIndex(Mode(c.mode)), c.index) << c.mode << " / " << protocol;
    }
}

TEST_F(TimeTextTest, SmpteText)
{
    // 1 hour, 2 minutes, 3 seconds and 4 frames, so each field of the text has a different value.
    const int64_t hms = 508032000000 + 2 * 8467200000 + 3 * 141120000 + 4 * kFrame;
    // Details 1 to 4 add hours, minutes, seconds and frames in turn; 5 adds '*' when part of a
    // frame is left over, and 6 shows that part as a percentage. Negative times are floored, so
    // only the hours carry the sign: one frame before zero is -1 hour plus 59:59:29. In mode 8 a
    // frame lasts 4708704 ticks, so 8475667200 is frame 1800, labelled 01:00;02 because drop-frame
    // counting skips labels ;00 and ;01 there.
    struct Case
    {
        int64_t ticks;
        int detail;
        int mode;
        const char* text;
    };
    // clang-format off
    const Case kCases[] = {
        {hms, 1, 6, "001"},
        {hms, 2, 6, "001:02"},
        {hms, 3, 6, "001:02:03"},
        {hms, 4, 6, "001:02:03:04"},
        {hms, 5, 6, "001:02:03:04"},
        {hms, 6, 6, "001:02:03:04 (00)"},
        {hms, 0, 6, ""},
        {hms, 7, 6, ""},
        {hms, 4, 7, ""},                       // no frame length
        {21 * kFrame / 2, 5, 6, "000:00:00:10*"},
        {21 * kFrame / 2, 6, 6, "000:00:00:10 (50)"},
        {8475667200, 4, 8, "000:01:00;02"},    // drop frame separator
        {-kFrame, 4, 6, "-01:59:59:29"},       // floored fields, leading '-'
        {-kFrame, 2, 6, "-01:59"},
        {kInf, 5, 6, "---:--:--:--"},
        {kInf, 5, 8, "---:--:--;--"},
        {kInf, 6, 6, "---:--:--:-- (--)"},
        {kMinusInf, 5, 6, "- ---:--:--:--"},
        {INT64_MIN, 5, 8, "- ---:--:--;--"},
        {kMinusInf, 6, 6, "- ---:--:--:-- (--)"},
    };
    // clang-format on
    for (const Case& c : kCases)
        EXPECT_EQ(Text(c.ticks, c.detail, c.mode, 0), c.text) << c.ticks << " detail " << c.detail;
    // Mode 0 and protocol 2 resolve to the global settings.
    ZozSetGlobalTimeMode(ZozTime::eNTSCDrop);
    ZozSetGlobalTimeFormat(ZozTime::eSMPTE);
    // The ';' can only come from the global drop-frame mode, and the field layout from the global
    // SMPTE format, so this one text checks both fallbacks.
    EXPECT_EQ(Text(kInf, 5, 0, 2), "---:--:--;--");
}

TEST_F(TimeTextTest, FrameCountText)
{
    // 10.5 frames: the whole count is 10 and the residual is 50 percent.
    const int64_t tenAndHalf = 21 * kFrame / 2;
    // Unlike the SMPTE fields, negative counts are cut toward zero with the sign written apart, so
    // -10.5 frames give "- 10" and a single tick below zero gives "- 0". For infinite times,
    // details 5 and 6 reserve two leading characters for the sign, while the rows with details 1
    // and 3 print a bare "---".
    struct Case
    {
        int64_t ticks;
        int detail;
        int mode;
        const char* text;
    };
    // clang-format off
    const Case kCases[] = {
        {tenAndHalf, 1, 6, "10"},
        {tenAndHalf, 4, 6, "10"},
        {tenAndHalf, 5, 6, "10*"},
        {tenAndHalf, 6, 6, "10 (50)"},
        {10 * kFrame, 5, 6, "10"},
        {10 * kFrame, 6, 6, "10 (00)"},
        {-tenAndHalf, 1, 6, "- 10"},
        {-tenAndHalf, 5, 6, "- 10*"},
        {-tenAndHalf, 6, 6, "- 10 (50)"},
        {-1, 1, 6, "- 0"},
        {tenAndHalf, 1, 7, "0"},               // no frame length: 0 frames
        {tenAndHalf, 9, 6, ""},
        {kInf, 1, 6, "---"},
        {kInf, 5, 6, "  ---"},
        {kInf, 6, 6, "  --- (--)"},
        {kMinusInf, 3, 6, "---"},
        {kMinusInf, 5, 6, "- ---"},
        {INT64_MIN, 6, 6, "- --- (--)"},
        {50 * 5644800, 1, 10, "50"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        EXPECT_EQ(Text(c.ticks, c.detail, c.mode, 1), c.text) << c.ticks << " detail " << c.detail;
        EXPECT_EQ(Text(c.ticks, c.detail, c.mode, 5), c.text) << "any protocol but 0 counts frames";
    }
    ZozSetGlobalTimeFormat(ZozTime::eFrameCount);
    EXPECT_EQ(Text(tenAndHalf, 6, 0, 2), "10 (50)");
}

TEST_F(TimeTextTest, TextStaysWithinSize)
{
    const int64_t hms = 508032000000 + 2 * 8467200000 + 3 * 141120000 + 4 * kFrame;
    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    // Four bytes hold three characters and the terminator. The call returns the buffer it was
    // given even when the text is cut.
    EXPECT_EQ(ZozTime(hms).GetTimeString(buffer, 4, 6, ZozTime::eRate30, ZozTime::eSMPTE), buffer);
    EXPECT_STREQ(buffer, "001");
    EXPECT_EQ(buffer[4], '#');
    std::memset(buffer, '#', sizeof(buffer));
    ZozTime(-kFrame).GetTimeString(buffer, 2, 4, ZozTime::eRate30, ZozTime::eSMPTE);
    EXPECT_STREQ(buffer, "-");
    std::memset(buffer, '#', sizeof(buffer));
    // The full text would be "  --- (--)"; five bytes keep its first four characters, including
    // the two blanks of the sign column.
    ZozTime(kInf).GetTimeString(buffer, 5, 6, ZozTime::eRate30, ZozTime::eFrameCount);
    EXPECT_STREQ(buffer, "  --");
    EXPECT_EQ(buffer[5], '#');
    std::memset(buffer, '#', sizeof(buffer));
    ZozTime(hms).GetTimeString(buffer, 0, 4, ZozTime::eRate30, ZozTime::eSMPTE);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(ZozTime(hms).GetTimeString(nullptr, 16, 4), nullptr);
}

TEST_F(TimeTextTest, ElementText)
{
    const int64_t tenAndHalf = 21 * kFrame / 2;
    using E = ZozTime::EElement;
    // Start and end choose a range of elements: 0 hours, 1 minutes, 2 seconds, 3 frames, 4 the '*'
    // mark, 5 the percentage. The sign survives when hours are left out, as in "-59:59:29". With
    // protocol 1 the range 0 to 5 gives only the count and '*', and a negative count has no blank
    // after its sign, unlike the buffer version.
    struct Case
    {
        int64_t ticks;
        int start, end, mode, protocol;
        const char* text;
    };
    // clang-format off
    const Case kCases[] = {
        {tenAndHalf, 0, 5, 6, 0, "000:00:00:10* (50)"},
        {tenAndHalf, 1, 3, 6, 0, "00:00:10"},
        {tenAndHalf, 3, 0, 6, 0, "10"},              // end raised to start
        {tenAndHalf, 4, 4, 6, 0, "*"},
        {tenAndHalf, 5, 5, 6, 0, "(50)"},
        {10 * kFrame, 3, 5, 6, 0, "10 (00)"},       // no '*' without a residual
        {tenAndHalf, 9, 9, 6, 0, "000:00:00:10* (50)"}, // unknown start begins at hours
        {-kFrame, 1, 3, 6, 0, "-59:59:29"},
        {8475667200, 1, 3, 8, 0, "01:00;02"},
        {tenAndHalf, 0, 5, 7, 0, ""},              // no frame length
        {tenAndHalf, 0, 5, 6, 1, "10*"},
        {-10 * kFrame, 0, 5, 6, 1, "-10"},
        {0, 0, 5, 6, 1, "0"},
        {tenAndHalf, 0, 5, 6, 3, ""},              // neither protocol
    };
    // clang-format on
    for (const Case& c : kCases) {
        const ZozString text = ZozTime(c.ticks).GetTimeString(
            static_cast<E>(c.start), static_cast<E>(c.end), Mode(c.mode), static_cast<ZozTime::EProtocol>(c.protocol));
        EXPECT_STREQ(text.Buffer(), c.text) << c.ticks << " " << c.start << "-" << c.end;
    }
    // Counts longer than 15 digits are printed whole (one tick per frame at the largest custom rate).
    ZozSetGlobalTimeMode(ZozTime::eCustom, 141120000.0);
    // With one tick per frame the frame count equals the tick count, which the next expectation
    // relies on.
    ASSERT_EQ(ZozTime::GetOneFrameValue(ZozTime::eCustom), 1);
    // The expected digits end in 768 rather than 789 because they are the double nearest to the
    // count; doubles of this size are 256 apart.
    EXPECT_STREQ(ZozTime(1234567890123456789)
                     .GetTimeString(ZozTime::eHours, ZozTime::eResidual, ZozTime::eCustom, ZozTime::eFrameCount)
                     .Buffer(),
                 "1234567890123456768");
}

TEST_F(TimeTextTest, ReadSmpteText)
{
    // Fields fill from the hours down, so "2" means two hours. A leading '-' applies to the hours
    // alone, which makes "-1:59:59:29" one frame before zero, matching the written form. In mode
    // 8, "0:1:0:0" names a skipped label and lands on frame 1800, the tick that is written as
    // 01:00;02. Text of 18 characters is accepted and 19 is refused.
    struct Case
    {
        const char* text;
        int mode;
        bool ok;
        int64_t ticks;
    };
    // A nonzero start value shows that refused text leaves the time alone instead of clearing it.
    const int64_t kUnchanged = 777;
    // clang-format off
    const Case kCases[] = {
        {"1:00:00:00", 6, true, 508032000000},
        {"0:0:1:10.5", 6, true, 141120000 + 10 * kFrame + kFrame / 2},
        {"0:0:0:0.25", 6, true, kFrame / 4},
        {"00:00:00;02", 6, true, 2 * kFrame},
        {"0:0:0:1(25)", 6, true, kFrame + kFrame / 4},
        {"000:00:00:10 (50)", 6, true, 21 * kFrame / 2},
        {"-1:59:59:29", 6, true, -kFrame},
        {"2", 6, true, 2 * 508032000000},
        {"0:1:0:0", 8, true, 8475667200},
        {"0:0:1:0", 7, true, kUnchanged},         // no frame length: composition does nothing
        {"1a", 6, false, kUnchanged},
        {"1:00:00:00 + 5", 6, false, kUnchanged},
        {"000000000000001:02", 6, true, 508032000000 + 2 * 8467200000}, // 18 characters
        {"0000000000000001:02", 6, false, kUnchanged},
        {"", 6, false, kUnchanged},
        {"   ", 6, false, kUnchanged},
        {":", 6, false, kUnchanged},
    };
    // clang-format on
    for (const Case& c : kCases) {
        ZozTime t(kUnchanged);
        EXPECT_EQ(t.SetTimeString(c.text, Mode(c.mode), ZozTime::eSMPTE), c.ok) << c.text;
        EXPECT_EQ(t.Get(), c.ticks) << c.text;
    }
    ZozTime t(kUnchanged);
    EXPECT_FALSE(t.SetTimeString(nullptr));
    EXPECT_EQ(t.Get(), kUnchanged);
    // A field beyond the int range saturates instead of overflowing the int it is read into.
    ZozTime widest, beyond;
    EXPECT_TRUE(widest.SetTimeString("0:0:0:2147483647", ZozTime::eRate30, ZozTime::eSMPTE));
    EXPECT_TRUE(beyond.SetTimeString("0:0:0:99999999999", ZozTime::eRate30, ZozTime::eSMPTE));
    EXPECT_EQ(beyond.Get(), widest.Get());
}

TEST_F(TimeTextTest, ReadFrameCountText)
{
    // A plain number may carry a fraction, and parentheses hold a percentage of a frame. Behind a
    // minus sign a parenthesised residual is shifted by 100: 25 becomes -75, and -25 becomes 75.
    // Negative residuals end one tick nearer zero than the exact fraction: 75 percent of 4704000
    // is 3528000, but the row expects -3527999. Blank text is read as frame 0 here, whereas the
    // SMPTE reader refuses it.
    struct Case
    {
        const char* text;
        bool ok;
        int64_t ticks;
    };
    const int64_t kUnchanged = 777;
    // clang-format off
    const Case kCases[] = {
        {"10.5", true, 10 * kFrame + 2352000},
        {"(25)", true, kFrame / 4},
        {"10 (25)", true, 10 * kFrame + kFrame / 4},
        {"-3", true, -3 * kFrame},
        {"-10.5", true, -10 * kFrame - 2351999},          // residual -50 stays -50
        {"-10 (25)", true, -10 * kFrame - 3527999},       // residual -25 becomes -75
        {"-(25)", true, -3527999},                        // 25 - 100
        {"-(-25)", true, 3528000},                        // -25 + 100
        {"   ", true, 0},                                 // blanks read as frame 0
        {"abc", false, kUnchanged},
        {"(x)", false, kUnchanged},
        {"nan", true, 0},                                 // no frame count in NaN
        {"000000000000000010", true, 10 * kFrame},
        {"0000000000000000010", false, kUnchanged},
    };
    // clang-format on
    for (const Case& c : kCases) {
        ZozTime t(kUnchanged);
        EXPECT_EQ(t.SetTimeString(c.text, ZozTime::eRate30, ZozTime::eFrameCount), c.ok) << c.text;
        EXPECT_EQ(t.Get(), c.ticks) << c.text;
    }
    // A count beyond the tick range saturates before the composition wraps: defined, no trap.
    ZozTime t;
    // Only acceptance is checked for these extremes, not the resulting ticks. The -2147483648
    // inputs matter because negating the smallest int does not fit in an int.
    EXPECT_TRUE(t.SetTimeString("1e300", ZozTime::eRate30, ZozTime::eFrameCount));
    EXPECT_TRUE(t.SetTimeString("-inf", ZozTime::eRate30, ZozTime::eFrameCount));
    EXPECT_TRUE(t.SetTimeString("-(-2147483648)", ZozTime::eRate30, ZozTime::eFrameCount));
    EXPECT_TRUE(t.SetTimeString("0 (-2147483648)", ZozTime::eRate30, ZozTime::eFrameCount));
    ZozTime widest, beyond;
    EXPECT_TRUE(widest.SetTimeString("0 (2147483647)", ZozTime::eRate30, ZozTime::eFrameCount));
    EXPECT_TRUE(beyond.SetTimeString("0 (99999999999)", ZozTime::eRate30, ZozTime::eFrameCount));
    EXPECT_EQ(beyond.Get(), widest.Get());
    // Protocol 2 reads with the global protocol, mode 0 in the global mode.
    ZozSetGlobalTimeFormat(ZozTime::eFrameCount);
    ZozSetGlobalTimeMode(ZozTime::ePAL);
    // Both globals are needed for the expected value: as SMPTE, "2" would mean two hours, and at
    // 30 fps two frames would be 9408000 ticks instead of 11289600.
    EXPECT_TRUE(t.SetTimeString("2"));
    EXPECT_EQ(t.Get(), 2 * 5644800);
}

TEST_F(TimeTextTest, TextRoundTrip)
{
    // The text stores the residual in whole percent, so only ticks on such a step can come back
    // unchanged; these rows use whole and half frames. For mode 8 they include both sides of label
    // skipping: 84667206624 is frame 17981, the last before the ten-minute mark, and 8475667200 is
    // the first frame of minute one.
    struct Case
    {
        int64_t ticks;
        int mode;
    };
    // clang-format off
    const Case kCases[] = {
        {21 * kFrame / 2, 6}, {508032000000 + 7 * kFrame, 6}, {84667206624, 8}, {8475667200, 8},
        {5644800 * 3 + 2822400, 10}, {141261120 + 4708704 * 12, 9}, {5880000 * 23, 11},
    };
    // clang-format on
    for (const Case& c : kCases) {
        char text[32];
        // Detail 6 is needed to keep the half frames. Its 17 characters for these times also stay
        // within the 18 the reader accepts.
        ZozTime(c.ticks).GetTimeString(text, sizeof(text), 6, Mode(c.mode), ZozTime::eSMPTE);
        ZozTime back;
        ASSERT_TRUE(back.SetTimeString(text, Mode(c.mode), ZozTime::eSMPTE)) << text;
        EXPECT_EQ(back.Get(), c.ticks) << text;
    }
}
