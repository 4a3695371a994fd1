#include "zudavi/base/zoztime.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

#include "tests/support/time_state.h"

using namespace zudavi;
using zudavi_test::TimeStateTest;

namespace {

constexpr int64_t kInf = ZozTime::sInfinite;
constexpr int64_t kMinusInf = ZozTime::sMinusInfinite;

using TimeTest = TimeStateTest;

ZozTime::EMode Mode(int mode)
{
    return static_cast<ZozTime::EMode>(mode);
}

} // namespace

TEST_F(TimeTest, FreshProcessState)
{
    EXPECT_EQ(ZozTime::gsTimeObject, nullptr);
    EXPECT_EQ(ZozTime::gsGlobalTimeMode, 6);
    EXPECT_EQ(ZozGetGlobalTimeMode(), ZozTime::eRate30);
    EXPECT_EQ(ZozTime::gsTimeObject, &gTimeModeList.mList[6]);
    EXPECT_EQ(ZozGetGlobalTimeFormat(), ZozTime::eFrameCount);
    EXPECT_EQ(ZozTCGetDefinition(), 127);
    EXPECT_EQ(gTimeModeList.mList[14].mRate, 12.5);
    EXPECT_STREQ(gTimeModeList.mList[14].mName, "");
    EXPECT_EQ(gTimeModeList.mList[14].mName, gTimeModeList.mCustomName);
}

TEST_F(TimeTest, FrameRateTable)
{
    struct Row
    {
        double rate;
        const char* name;
        int mode;
        int oldMode;
        const char* label;
        int flags;
    };
    // clang-format off
    const Row kRows[ZozTime::eModeCount] = {
        {0, nullptr, 0, 0, nullptr, 0},
        {120, "120", 1, 8, "120 fps", 3},
        {100, "100", 2, 7, "100 fps", 3},
        {60, "60", 3, 6, "60 fps", 3},
        {50, "50", 4, 5, "50 fps", 3},
        {48, "48", 5, 0, "48 fps", 3},
        {30, "30", 6, 3, "30 fps", 3},
        {0, nullptr, 0, 0, nullptr, 0},
        {29.97002997002997, "29.97 drop", 8, 4, "NTSC Drop", 3},
        {29.97002997002997, "29.97 full", 9, 9, "NTSC Full", 3},
        {25, "25", 10, 2, "PAL", 3},
        {24, "24", 11, 1, "24 fps", 3},
        {1000, "1000", 12, 11, "1000 fps", 0},
        {23.976023976023978, "23.976", 13, 0, "23.976 fps", 3},
        {12.5, "", 14, 0, "Custom", 3},
        {96, "96", 15, 0, "96 fps", 3},
        {72, "72", 16, 0, "72 fps", 3},
        {59.94005994005994, "59.94", 17, 0, "59.94 fps", 3},
        {119.88011988011988, "119.88", 18, 0, "119.88 fps", 3},
    };
    // clang-format on
    for (int i = 0; i < ZozTime::eModeCount; ++i) {
        const ZozTimeModeObject& row = gTimeModeList.mList[i];
        const Row& want = kRows[i];
        EXPECT_EQ(row.mRate, want.rate) << i;
        EXPECT_EQ(row.mMode, want.mode) << i;
        EXPECT_EQ(row.mOldMode, want.oldMode) << i;
        EXPECT_EQ(row.mShowFlags, want.flags) << i;
        if (want.name)
            EXPECT_STREQ(row.mName, want.name) << i;
        else
            EXPECT_EQ(row.mName, nullptr) << i;
        if (want.label)
            EXPECT_STREQ(row.mLabel, want.label) << i;
        else
            EXPECT_EQ(row.mLabel, nullptr) << i;
        EXPECT_EQ(ZozGetFrameRate(Mode(i)), want.rate) << i;
        EXPECT_EQ(ZozGetGlobalFrameRateString(Mode(i)), row.mName) << i;
        EXPECT_EQ(ZozGetGlobalTimeModeString(Mode(i)), row.mLabel) << i;
        EXPECT_EQ(ZozGetTimeModeName(Mode(i)), row.mLabel) << i;
        EXPECT_EQ(ZozGetOldTimeModeCorrespondance(Mode(i)), want.oldMode) << i;
    }
    // Modes outside the table read as the empty row 0 instead of past the array.
    for (int mode : {-1, 19, 1000}) {
        EXPECT_EQ(ZozGetFrameRate(Mode(mode)), 0.0);
        EXPECT_EQ(ZozGetGlobalFrameRateString(Mode(mode)), nullptr);
        EXPECT_EQ(ZozGetTimeModeName(Mode(mode)), nullptr);
        EXPECT_EQ(ZozGetOldTimeModeCorrespondance(Mode(mode)), 0);
    }
    // Row initialisation stores the six fields in order.
    ZozTimeModeObject row;
    row.Init(7.5, "n", ZozTime::eCustom, ZozTime::eOld24, "l", 2);
    EXPECT_EQ(row.mRate, 7.5);
    EXPECT_STREQ(row.mName, "n");
    EXPECT_EQ(row.mMode, ZozTime::eCustom);
    EXPECT_EQ(row.mOldMode, ZozTime::eOld24);
    EXPECT_STREQ(row.mLabel, "l");
    EXPECT_EQ(row.mShowFlags, 2);
}

TEST_F(TimeTest, FrameLengths)
{
    struct Case
    {
        int mode;
        int64_t frame;
        int64_t fields;
    };
    // fields: the field count of one second (frame length halved, for every mode)
    // clang-format off
    const Case kCases[] = {
        {1, 1176000, 240},   {2, 1411200, 200},   {3, 2352000, 120},   {4, 2822400, 100},
        {5, 2940000, 96},    {6, 4704000, 60},    {7, 0, 0},           {8, 4708704, 59},
        {9, 4708704, 59},    {10, 5644800, 50},   {11, 5880000, 48},   {12, 141120, 2000},
        {13, 5885880, 47},   {14, 11289600, 25},  {15, 1470000, 192},  {16, 1960000, 144},
        {17, 2354352, 119},  {18, 1177176, 239},  {19, 0, 0},          {-3, 0, 0},
    };
    // clang-format on
    const ZozTime second(ZozTime::sTicksPerSecond);
    for (const Case& c : kCases) {
        EXPECT_EQ(ZozTime::GetOneFrameValue(Mode(c.mode)), c.frame) << c.mode;
        EXPECT_EQ(second.GetFieldCount(Mode(c.mode)), c.fields) << c.mode;
        EXPECT_EQ(ZozTime(3 * c.frame).GetFrameCount(Mode(c.mode)), c.frame ? 3 : 0) << c.mode;
        EXPECT_EQ(ZozTime(3 * c.frame / 2).GetFrameCountPrecise(Mode(c.mode)), c.frame ? 1.5 : 0.0) << c.mode;
        ZozTime precise(99);
        precise.SetFramePrecise(2.5, Mode(c.mode));
        EXPECT_EQ(precise.Get(), c.frame * 5 / 2) << c.mode;
    }
    EXPECT_EQ(ZozTime::GetOneFrameValue(), 4704000);
    EXPECT_EQ(ZozTime(-4704001).GetFrameCount(), -1); // toward zero
    EXPECT_TRUE(ZozTime::IsDropFrame(ZozTime::eNTSCDrop));
    EXPECT_FALSE(ZozTime::IsDropFrame(ZozTime::eNTSCFull));
    EXPECT_EQ(ZozTime().GetFrameSeparator(ZozTime::eNTSCDrop), ';');
    EXPECT_EQ(ZozTime().GetFrameSeparator(ZozTime::eRate30), ':');
    ZozSetGlobalTimeMode(ZozTime::eNTSCDrop);
    EXPECT_TRUE(ZozTime::IsDropFrame());
    EXPECT_EQ(ZozTime().GetFrameSeparator(), ';');
}

TEST_F(TimeTest, ArithmeticWrapsAndDivisionIsDefined)
{
    const ZozTime a(7), b(-2);
    EXPECT_EQ((a + b).Get(), 5);
    EXPECT_EQ((a - b).Get(), 9);
    EXPECT_EQ((a * 3).Get(), 21);
    EXPECT_EQ((a * b).Get(), -14);
    EXPECT_EQ((a / b).Get(), -3); // toward zero
    ZozTime sum(kInf);
    sum += ZozTime(1);
    EXPECT_EQ(sum.Get(), INT64_MIN);
    EXPECT_EQ((ZozTime(INT64_MIN) - ZozTime(1)).Get(), kInf);
    EXPECT_EQ((ZozTime(kInf) * 2).Get(), -2);
    EXPECT_EQ((ZozTime(INT64_MIN) * ZozTime(-1)).Get(), INT64_MIN);
    // Left open by the arithmetic: a zero divisor gives 0, the one overflowing quotient wraps.
    EXPECT_EQ((a / ZozTime(0)).Get(), 0);
    EXPECT_EQ((ZozTime(INT64_MIN) / ZozTime(-1)).Get(), INT64_MIN);
    EXPECT_EQ((ZozTime(kMinusInf) / ZozTime(-1)).Get(), kInf);
    EXPECT_LT(ZozTime(kMinusInf), ZozTime(0));
    EXPECT_NE(ZozTime(1), ZozTime(2));

    const ZozTime t(-(2 * 508032000000LL + 1));
    EXPECT_EQ(t.GetHourCount(), -2);
    EXPECT_EQ(t.GetMinuteCount(), -120);
    EXPECT_EQ(t.GetSecondCount(), -7200);
    EXPECT_EQ(t.GetMilliSeconds(), -7200000);
    EXPECT_EQ(ZozTCHours(t.Get()), -2);
    EXPECT_EQ(ZozTCMinutes(t.Get()), -120);
    EXPECT_EQ(ZozTCSeconds(t.Get()), -7200);
    EXPECT_EQ(ZozTime(141119).GetMilliSeconds(), 0);
    EXPECT_EQ(ZozTime(70560000).GetSecondDouble(), 0.5);
    EXPECT_EQ(ZozTime(kInf).GetSecondCount(), kInf / 141120000);
}

TEST_F(TimeTest, SetSecondDouble)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double seconds;
        int64_t ticks;
    };
    // clang-format off
    const Case kCases[] = {
        {1.0, 141120000},
        {-0.5, -70560000},
        {1e-5, 1411},      // truncation with the small allowance, not rounding
        {-1e-5, -1411},
        {0.0, 0},
        // Left open: NaN gives 0, beyond the range saturates at the infinities.
        {nan, 0},
        {1e300, kInf},
        {inf, kInf},
        {-1e300, kMinusInf},
        {-inf, kMinusInf},
        {-7e10, kMinusInf},
        {7e10, kInf},
    };
    // clang-format on
    for (const Case& c : kCases) {
        ZozTime t(123);
        t.SetSecondDouble(c.seconds);
        EXPECT_EQ(t.Get(), c.ticks) << c.seconds;
    }
    ZozTime t(5);
    t.SetFramePrecise(nan, ZozTime::eRate30);
    EXPECT_EQ(t.Get(), 0);
    t.SetFramePrecise(1e300, ZozTime::eRate30);
    EXPECT_EQ(t.Get(), kInf);
}

struct ComposeCase
{
    int mode, hours, minutes, seconds, frame, field;
    int64_t ticks;
};

// Normalised fields, so decomposing the ticks gives them back with residual 0.
// clang-format off
const ComposeCase kComposeCases[] = {
    {1, 1, 2, 3, 4, 0, 525394464000},
    {2, 0, 1, 0, 99, 0, 8606908800},
    {3, 0, 0, 3, 59, 0, 562128000},
    {4, 0, 0, 0, 49, 0, 138297600},
    {5, 0, 0, 1, 47, 0, 279300000},
    {6, 0, 0, 1, 10, 1, 190512000},
    {6, -1, 59, 59, 29, 0, -4704000},        // one frame before zero
    {6, -1, 59, 59, 29, 1, -2352000},
    {8, 0, 1, 0, 2, 0, 8475667200},          // first kept label of minute 1
    {8, 0, 1, 1, 0, 0, 8607510912},
    {8, 0, 9, 59, 29, 0, 84667206624},       // last frame of a block
    {8, 0, 10, 0, 0, 0, 17982LL * 4708704},  // ten minutes keep frames 0 and 1
    {8, 0, 11, 0, 2, 0, 93147582528},
    {8, 1, 0, 0, 0, 1, 508031491968 + 2354352},
    {8, -1, 59, 59, 29, 0, -4708704},
    {9, 0, 0, 1, 5, 1, 167158992},
    {9, -1, 59, 59, 29, 1, -2354352},
    {10, 0, 2, 0, 1, 1, 16942867200},
    {11, 0, 0, 2, 3, 0, 299880000},
    {12, 0, 0, 0, 999, 0, 140978880},
    {13, 0, 0, 1, 23, 1, 279579300},
    {14, 0, 0, 0, 12, 0, 135475200},         // custom 12.5 fps
    {15, 0, 0, 1, 95, 0, 280770000},
    {16, 0, 1, 0, 71, 0, 8606360000},
    {17, 1, 0, 0, 59, 1, 508680115944},
    {18, 0, 0, 1, 119, 1, 281933652},
};
// clang-format on

TEST_F(TimeTest, ComposeAndDecomposeByMode)
{
    for (const ComposeCase& c : kComposeCases) {
        ZozTime t(77);
        t.SetTime(c.hours, c.minutes, c.seconds, c.frame, c.field, Mode(c.mode));
        EXPECT_EQ(t.Get(), c.ticks) << "mode " << c.mode;
        int h, m, s, f, d, r;
        ASSERT_TRUE(t.GetTime(h, m, s, f, d, r, Mode(c.mode))) << c.mode;
        EXPECT_EQ(h, c.hours) << c.mode;
        EXPECT_EQ(m, c.minutes) << c.mode;
        EXPECT_EQ(s, c.seconds) << c.mode;
        EXPECT_EQ(f, c.frame) << c.mode;
        EXPECT_EQ(d, c.field) << c.mode;
        EXPECT_EQ(r, 50 * c.field) << c.mode;
    }
    // Families without fields ignore the field argument.
    ZozTime t;
    t.SetTime(0, 0, 0, 1, 1, ZozTime::eRate24);
    EXPECT_EQ(t.Get(), 5880000);
    // Modes without a frame length leave the time and fail to decompose.
    for (int mode : {7, 19, -1}) {
        ZozTime u(4704000);
        u.SetTime(1, 2, 3, 4, 0, Mode(mode));
        u.SetFrame(5, Mode(mode));
        EXPECT_EQ(u.Get(), 4704000) << mode;
        int h = 9, m = 9, s = 9, f = 9, d = 9, r = 9;
        EXPECT_FALSE(u.GetTime(h, m, s, f, d, r, Mode(mode)));
        EXPECT_EQ(h | m | s | f | d | r, 0);
    }
    // Mode 0 is the global mode.
    ZozSetGlobalTimeMode(ZozTime::ePAL);
    t.SetFrame(2);
    EXPECT_EQ(t.Get(), 2 * 5644800);
}

TEST_F(TimeTest, TimecodeFamilies)
{
    int h, m, s, f, d;
    EXPECT_EQ(ZozTCSetRate(0, 0, 1, 2, 1000), 141122000);
    EXPECT_EQ(ZozTCGetRate(141122007, h, m, s, f, 1000), 7);
    EXPECT_EQ(s * 1000 + f, 1002);
    // A frame length of 0 cannot divide: frame 0, ticks below one second left.
    EXPECT_EQ(ZozTCGetRate(141122007, h, m, s, f, 0), 2007);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(ZozTCSetFILM(0, 0, 0, 1), 5880000);
    EXPECT_EQ(ZozTCGetFILM(5880003, h, m, s, f), 3);
    EXPECT_EQ(ZozTCGetNTSC(-1, h, m, s, f, d), 2351999);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(m * 10000 + s * 100 + f, 595929);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(ZozTCGetMNTSC(8475667200 + 2354353, h, m, s, f, d), 1);
    EXPECT_EQ(m * 100 + f * 10 + d, 121);
    EXPECT_EQ(ZozTCGetPAL(ZozTCSetPAL(0, 0, 0, 3, 1) + 5, h, m, s, f, d), 5);
    EXPECT_EQ(ZozTCGetFILMND(ZozTCSetFILMND(0, 0, 0, 3, 1), h, m, s, f, d), 0);
    EXPECT_EQ(ZozTCSetMNTSCnd(0, 1, 0, 0, 0), 8475667200);
    EXPECT_EQ(ZozTCSetMNTSC_2Xnd(0, 0, 1, 0, 0), 141261120);
    EXPECT_EQ(ZozTCSetMNTSC_4Xnd(0, 0, 0, 1, 1), 1177176 + 588588);
    EXPECT_EQ(ZozTCGetMNTSC_2Xnd(2354352 + 1177177, h, m, s, f, d), 1);
    EXPECT_EQ(ZozTCGetMNTSC_4Xnd(588589, h, m, s, f, d), 1);
    EXPECT_EQ(ZozTCGetMNTSCnd(2354353, h, m, s, f, d), 1);
    // Composition wraps instead of overflowing.
    EXPECT_EQ(ZozTCSetNTSC(INT32_MAX, INT32_MAX, 0, INT64_MAX, INT32_MIN),
              static_cast<int64_t>(2147483647ULL * 508032000000ULL + 2147483647ULL * 8467200000ULL +
                                   0x7FFFFFFFFFFFFFFFULL * 4704000ULL - 2147483648ULL * 2352000ULL));
}

TEST_F(TimeTest, DropFrameLabels)
{
    // Minute 1, second 0: labels 0 and 1 are dropped and land on label 2.
    EXPECT_EQ(ZozTCSetMNTSC(0, 1, 0, 0, 0), 1800LL * 4708704);
    EXPECT_EQ(ZozTCSetMNTSC(0, 1, 0, 1, 0), 1800LL * 4708704);
    EXPECT_EQ(ZozTCSetMNTSC(0, 1, 0, 2, 0), 1800LL * 4708704);
    EXPECT_EQ(ZozTCSetMNTSC(0, 10, 0, 0, 0), 17982LL * 4708704);
    EXPECT_EQ(ZozTCSetMNTSC(1, 0, 0, 0, 0), 107892LL * 4708704);
    // Every frame of two hours and one before zero decomposes to a kept label and composes back.
    for (int64_t n = -107892; n < 2 * 107892; ++n) {
        int h, m, s, f, d;
        const int64_t ticks = n * 4708704;
        ASSERT_EQ(ZozTCGetMNTSC(ticks, h, m, s, f, d), 0) << n;
        ASSERT_EQ(d, 0) << n;
        ASSERT_FALSE(s == 0 && f < 2 && m % 10 != 0) << n;
        ASSERT_EQ(ZozTCSetMNTSC(h, m, s, f, 0), ticks) << n;
    }
}

TEST_F(TimeTest, ResidualHundredths)
{
    struct Case
    {
        int mode;
        int64_t ticks;
        int frame, field, residual;
    };
    // clang-format off
    const Case kCases[] = {
        {6, 49392000, 10, 1, 50},  // ten and a half frames
        {6, 4703999, 0, 1, 99},    // one tick below one frame
        {6, 1176000, 0, 0, 25},
        {11, 2940000, 0, 0, 50},   // no field: residual from the frame alone
        {8, 2354352 + 47087, 0, 1, 50},
        {8, 2354352 + 47088, 0, 1, 51},
        {6, -1176000, 29, 1, 75},  // floored: a quarter frame before zero
    };
    // clang-format on
    for (const Case& c : kCases) {
        int h, m, s, f, d, r;
        ASSERT_TRUE(ZozTime(c.ticks).GetTime(h, m, s, f, d, r, Mode(c.mode)));
        EXPECT_EQ(f, c.frame) << c.ticks;
        EXPECT_EQ(d, c.field) << c.ticks;
        EXPECT_EQ(r, c.residual) << c.ticks;
        EXPECT_EQ(ZozTime(c.ticks).GetResidual(Mode(c.mode)), c.residual) << c.ticks;
    }
    // Composing with a residual adds its share of a frame rounded up to whole ticks.
    struct SetCase
    {
        int mode;
        int frame, residual;
        int64_t ticks;
    };
    // clang-format off
    const SetCase kSetCases[] = {
        {6, 10, 50, 49392000},
        {6, 0, 25, 1176000},
        {9, 0, 1, 47088},          // 47,087.04 ticks rounded up
        {9, 1, -1, 4708704 - 47086},
        {6, 3, 0, 3 * 4704000},
        {7, 3, 50, 555},           // no frame length: unchanged
    };
    // clang-format on
    for (const SetCase& c : kSetCases) {
        ZozTime t(555);
        t.SetTime(0, 0, 0, c.frame, 0, c.residual, Mode(c.mode));
        EXPECT_EQ(t.Get(), c.ticks) << c.mode << " " << c.residual;
    }
}

TEST_F(TimeTest, FramedTime)
{
    struct Case
    {
        int64_t ticks;
        int64_t snapped;
        int64_t low;
    };
    // clang-format off
    const Case kCases[] = {
        {2352000, 4704000, 0},  // half a frame goes to the later frame
        {2351999, 0, 0},
        {-2352001, 0, 0},
        {4704000 * 7 + 2352001, 4704000 * 8, 4704000 * 7},
        {-4704000 * 2 - 5, -4704000 * 2, -4704000 * 2},
    };
    // clang-format on
    for (const Case& c : kCases) {
        EXPECT_EQ(ZozTime(c.ticks).GetFramedTime(true).Get(), c.snapped) << c.ticks;
        EXPECT_EQ(ZozTime(c.ticks).GetFramedTime(false).Get(), c.low) << c.ticks;
    }
    // Near the infinities the snap wraps quietly instead of overflowing.
    EXPECT_EQ(ZozTime(kInf).GetFramedTime(false).Get(), kInf / 4704000 * 4704000);
    ZozTime(kInf).GetFramedTime(true);
    ZozTime(INT64_MIN).GetFramedTime(true);
}

TEST_F(TimeTest, GlobalModeSetters)
{
    ZozSetGlobalTimeMode(ZozTime::eCustom, 29.97); // not a whole frame length: rate kept
    EXPECT_EQ(ZozGetGlobalTimeMode(), ZozTime::eCustom);
    EXPECT_EQ(ZozTime::GetFrameRate(ZozTime::eDefaultMode), 12.5);
    ZozSetGlobalTimeMode(ZozTime::eCustom, 24.5); // already 14: the new rate still applies
    EXPECT_EQ(ZozGetFrameRate(ZozTime::eCustom), 24.5);
    EXPECT_STREQ(ZozGetGlobalFrameRateString(ZozTime::eCustom), "24.5");
    EXPECT_EQ(ZozTime::GetOneFrameValue(), 5760000);
    ZozTime::SetGlobalTimeMode(ZozTime::eCustom, 50.0); // member form ignores the rate when already 14
    EXPECT_EQ(ZozGetFrameRate(ZozTime::eCustom), 24.5);
    ZozSetGlobalTimeMode(ZozTime::eDefaultMode, 60.0);
    EXPECT_EQ(ZozGetGlobalTimeMode(), ZozTime::eCustom);

    ZozTime::SetGlobalTimeMode(ZozTime::ePAL);
    EXPECT_EQ(ZozTime::gsGlobalTimeMode, 10);
    EXPECT_EQ(ZozTime::GetGlobalTimeMode(), ZozTime::ePAL);
    ZozTime::SetGlobalTimeMode(ZozTime::eCustom, 64.0);
    EXPECT_EQ(ZozGetFrameRate(ZozTime::eCustom), 64.0);
    EXPECT_STREQ(gTimeModeList.mCustomName, "64");
    // Modes without a row are refused instead of pointing past the table.
    ZozSetGlobalTimeMode(Mode(19));
    ZozTime::SetGlobalTimeMode(Mode(-4));
    EXPECT_EQ(ZozTime::gsGlobalTimeMode, 14);
    EXPECT_EQ(ZozTime::gsTimeObject, &gTimeModeList.mList[14]);
    // The empty row 7 has mode field 0: operations then see no frame length.
    ZozSetGlobalTimeMode(ZozTime::eUnused7);
    EXPECT_EQ(ZozTime::gsGlobalTimeMode, 7);
    EXPECT_EQ(ZozGetGlobalTimeMode(), ZozTime::eDefaultMode);
    EXPECT_EQ(ZozTime::GetOneFrameValue(), 0);

    ZozSetGlobalTimeFormat(ZozTime::eSMPTE);
    EXPECT_EQ(ZozTime::GetGlobalTimeProtocol(), ZozTime::eSMPTE);
    ZozTime::SetGlobalTimeProtocol(ZozTime::eDefaultProtocol); // stored unchecked
    EXPECT_EQ(ZozGetGlobalTimeFormat(), ZozTime::eDefaultProtocol);
}

TEST_F(TimeTest, CustomRates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double rate;
        bool valid;
    };
    // clang-format off
    const Case kValid[] = {
        {24.5, true}, {64, true}, {1, true}, {141120000, true}, {12.5, true},
        {29.97, false}, {0.5, false}, {141120001, false}, {-24, false}, {inf, false}, {nan, false},
    };
    // clang-format on
    for (const Case& c : kValid)
        EXPECT_EQ(ZozIsValidCustomFrameRate(c.rate), c.valid) << c.rate;

    struct NearCase
    {
        double rate;
        bool found;
        double nearest;
    };
    // clang-format off
    const NearCase kNear[] = {
        {29.97, true, 30}, {11, true, 12}, {7, true, 7}, {0.25, true, 1}, {-3.5, true, 1},
        {5999.5, false, 0}, {6000, false, 0}, {inf, false, 0},
        // Would never end walking up one by one; the walk starts at 1 instead.
        {-1e300, true, 1}, {-inf, true, 1},
        {nan, false, 0},
    };
    // clang-format on
    for (const NearCase& c : kNear) {
        double nearest = -7;
        EXPECT_EQ(ZozGetNearestCustomFrameRate(c.rate, nearest), c.found) << c.rate;
        EXPECT_EQ(nearest, c.found ? c.nearest : -7) << c.rate;
    }
}

TEST_F(TimeTest, LookupsByRateAndOldMode)
{
    struct OldCase
    {
        int oldMode;
        int mode;
    };
    const OldCase kOld[] = {{3, 6}, {10, 6}, {0, 0}, {1, 11}, {4, 8}, {9, 9}, {11, 12}, {-1, 6}};
    for (const OldCase& c : kOld)
        EXPECT_EQ(ZozGetTimeModeFromOldValue(static_cast<ZozTime::EOldMode>(c.oldMode)), c.mode) << c.oldMode;

    struct RateCase
    {
        double rate;
        double precision;
        int mode;
    };
    // clang-format off
    const RateCase kRates[] = {
        {29.97002997, 1e-8, 8}, {12.5, 1e-8, 14}, {15.0, 1e-8, 0}, {0.0, 1e-8, 7},
        {24.0, 0.0, 11}, {23.976, 0.001, 13}, {59.94, 0.01, 17},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 0},
    };
    // clang-format on
    for (const RateCase& c : kRates)
        EXPECT_EQ(ZozTime::ConvertFrameRateToTimeMode(c.rate, c.precision), c.mode) << c.rate;

    // The empty text meets row 14's still empty name.
    EXPECT_EQ(ZozGetTimeModeFromFrameRate(""), ZozTime::eCustom);
    struct TextCase
    {
        const char* text;
        int mode;
        double customRate;
        const char* customName;
    };
    // clang-format off
    const TextCase kTexts[] = {
        {"25", 10, 12.5, ""},
        {"PAL", 10, 12.5, ""},
        {"29.97 drop", 8, 12.5, ""},
        {"NTSC Full", 9, 12.5, ""},
        {"29.97", 14, 12.5, ""},   // no whole frame length: custom rate kept
        {"64", 14, 64, "64"},
        {"64", 14, 64, "64"},      // now the custom row's name
        {"Custom", 14, 64, "64"},
        {"abc", 14, 64, "64"},
        {nullptr, 14, 64, "64"},
    };
    // clang-format on
    for (const TextCase& c : kTexts) {
        EXPECT_EQ(ZozGetTimeModeFromFrameRate(c.text), c.mode) << (c.text ? c.text : "null");
        EXPECT_EQ(gTimeModeList.mList[14].mRate, c.customRate);
        EXPECT_STREQ(gTimeModeList.mCustomName, c.customName);
    }
}

TEST_F(TimeTest, NumeratorAndDenominator)
{
    struct Case
    {
        int mode;
        uint32_t num, den;
    };
    // clang-format off
    const Case kCases[] = {
        {0, 0, 1},
        {6, 30, 1},
        {8, 2997002997u, 100000000},
        {9, 2997002997u, 100000000},
        {12, 1000, 1},
        {13, 2397602397u, 100000000},
        {14, 1250000000, 100000000},
        {17, 2997002997u, 50000000},
        {18, 2997002997u, 25000000},
    };
    // clang-format on
    for (const Case& c : kCases) {
        uint32_t num = 7, den = 7;
        gTimeModeList.mList[c.mode].GetNumDen(num, den);
        EXPECT_EQ(num, c.num) << c.mode;
        EXPECT_EQ(den, c.den) << c.mode;
    }
    // A fractional rate keeps the low 32 bits of rate x 10^8.
    ZozSetGlobalTimeMode(ZozTime::eCustom, 24.5);
    uint32_t num, den;
    gTimeModeList.mList[14].GetNumDen(num, den);
    EXPECT_EQ(num, static_cast<uint32_t>(2450000000ULL));
    EXPECT_EQ(den, 100000000u);
    ZozSetGlobalTimeMode(ZozTime::eCustom, 62.5);
    gTimeModeList.mList[14].GetNumDen(num, den);
    EXPECT_EQ(num, static_cast<uint32_t>(6250000000ULL));
}

TEST_F(TimeTest, LegacyTicks)
{
    struct Case
    {
        int64_t legacy;
        int64_t ticks;
    };
    // Pairs that convert exactly in both directions.
    // clang-format off
    const Case kBoth[] = {
        {46186158000, 141120000},
        {-46186158000, -141120000},
        {327, 1},
        {-327, -1},
        {0, 0},
        {kInf, kInf},
        {kMinusInf, kMinusInf},
        {46186158000LL * 3600, 141120000LL * 3600},
    };
    // clang-format on
    for (const Case& c : kBoth) {
        EXPECT_EQ(ZozTCFromLegacy(c.legacy), c.ticks) << c.legacy;
        EXPECT_EQ(ZozTCToLegacy(c.ticks), c.legacy) << c.ticks;
    }
    // clang-format off
    const Case kFrom[] = {
        {163, 0},                    // below half a tick
        {164, 1},
        {-164, 0},                   // floored seconds, remainder rounded with the same offset
        {-165, -1},
        {INT64_MIN, -28181652646685744},
        {INT64_MAX - 1, 28181652646685744},
    };
    // clang-format on
    for (const Case& c : kFrom)
        EXPECT_EQ(ZozTCFromLegacy(c.legacy), c.ticks) << c.legacy;
    // Beyond the legacy range the product wraps, also for the lowest value.
    ZozTCToLegacy(INT64_MIN);
    ZozTCToLegacy(INT64_MAX - 1);
    EXPECT_EQ(ZozTCToLegacy(141120000LL * 199700084), static_cast<int64_t>(199700084ULL * 46186158000ULL));
}

// The conversion takes a single product up to the ticks whose product with the legacy rate still fits 64 bits,
// and a sum of whole seconds and a remainder beyond: both agree with the per-second sum on either side of the
// switch, for both signs and for remainders at the ends of a second.
TEST_F(TimeTest, LegacyTicksAcrossTheDirectRange)
{
    auto perSecond = [](int64_t ticks) {
        const uint64_t magnitude = ticks < 0 ? 0 - uint64_t(ticks) : uint64_t(ticks);
        const uint64_t legacy = magnitude / 141120000 * 46186158000ULL + magnitude % 141120000 * 46186158ULL / 141120;
        return int64_t(ticks < 0 ? 0 - legacy : legacy);
    };
    const int64_t edge = int64_t(UINT64_MAX / 46186158ULL);
    const int64_t second = 141120000;
    const int64_t samples[] = {1,        second - 1, second + 1, 4704000LL * 999,   edge / second * second,
                               edge - 1, edge,       edge + 1,   edge + second - 1, 141120000LL * 5000 + 7};
    for (int64_t ticks : samples) {
        EXPECT_EQ(ZozTCToLegacy(ticks), perSecond(ticks)) << ticks;
        EXPECT_EQ(ZozTCToLegacy(-ticks), perSecond(-ticks)) << -ticks;
    }
}

TEST_F(TimeTest, TimecodeDefinitionFlag)
{
    EXPECT_EQ(ZozTCSetDefinition(0), 0);
    EXPECT_EQ(ZozTCGetDefinition(), 0);
    EXPECT_EQ(ZozTCSetDefinition(-5), 127);
    EXPECT_EQ(ZozTCGetDefinition(), 127);
    EXPECT_EQ(ZozTCSetDefinition(1), 127);
}

TEST_F(TimeTest, Spans)
{
    const ZozTimeSpan forward(0, 10);
    EXPECT_TRUE(forward.IsInside(0));
    EXPECT_TRUE(forward.IsInside(9));
    EXPECT_FALSE(forward.IsInside(10));
    EXPECT_FALSE(forward.IsInside(-1));
    const ZozTimeSpan reversed(10, 0);
    EXPECT_TRUE(reversed.IsInside(0));
    EXPECT_FALSE(reversed.IsInside(10));
    EXPECT_FALSE(ZozTimeSpan(5, 5).IsInside(5));

    struct Case
    {
        ZozTimeSpan a, b, result;
    };
    // clang-format off
    const Case kIntersect[] = {
        {{0, 10}, {10, 20}, {10, 10}},
        {{0, 10}, {5, 20}, {5, 10}},
        {{0, 10}, {11, 20}, {0, 0}},
        {{0, 10}, {20, 5}, {0, 0}},      // one reversed
        {{10, 0}, {20, 5}, {10, 5}},
        {{10, 0}, {30, 20}, {0, 0}},
    };
    // clang-format on
    for (const Case& c : kIntersect)
        EXPECT_EQ(c.a.Intersect(c.b), c.result) << c.a.GetStart().Get() << " " << c.b.GetStart().Get();

    ZozTimeSpan empty(kInf, kMinusInf); // the empty span that a union replaces
    empty.UnionAssignment({3, 8}, 1);
    EXPECT_EQ(empty, ZozTimeSpan(3, 8));
    empty.UnionAssignment({-2, 5}, 1);
    EXPECT_EQ(empty, ZozTimeSpan(-2, 8));
    ZozTimeSpan back(10, 0);
    back.UnionAssignment({20, 5}, 0);
    EXPECT_EQ(back, ZozTimeSpan(20, 0));
    EXPECT_NE(back, ZozTimeSpan(20, 1));
    EXPECT_EQ(ZozTimeSpan(), ZozTimeSpan(0, 0));
}

TEST_F(TimeTest, CurrentLocalTime)
{
    ZozLocalTime record;
    EXPECT_EQ(record.mYear | record.mMonth | record.mDay | record.mHour | record.mMinute | record.mSecond |
                  record.mMillisecond,
              0);
    const std::time_t now = std::time(nullptr);
    std::tm local;
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    record.mMillisecond = 9;
    ZozGetCurrentLocalTime(record);
    EXPECT_EQ(record.mYear, local.tm_year + 1900);
    EXPECT_EQ(record.mMonth, local.tm_mon + 1);
    EXPECT_GE(record.mYear, 2025);
    EXPECT_GE(record.mMonth, 1);
    EXPECT_LE(record.mMonth, 12);
    EXPECT_EQ(record.mMillisecond, 0);
}
