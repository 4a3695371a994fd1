// The resample and scale compensation filters: the grid, keys on frame, the span's keys outside, the refusals,
// and the division by the parent's scale at the sampling rate of the settings.

#include "zudavi/animation/zozanimcurvefilterresample.h"
#include "zudavi/animation/zozanimcurvefilterscalecompensate.h"

#include <cmath>
#include <string>

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoziosettings.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Runs the two filters on short curves made by the inherited Curve helper, then reads the result
// back through the key getters or Times. The resample tests set a period, and where needed a span,
// before Apply rewrites the one curve. The scale compensation tests pass a child and a parent
// curve together with a settings object that supplies the sampling rate, and the outcome lands in
// the child. Their fixture derives from this one and adds those settings. Times are mostly
// compared as integer ticks, values mostly with a tolerance.
class ZozAnimCurveFilterResampleTest : public zudavi_test::CurveFilterTest
{
protected:
    // Rounding from seconds to ticks happens once, here. Tests then multiply the tick count from
    // Get(), so a grid time such as 7 * period.Get() can be compared exactly.
    static ZozTime Period(double seconds)
    {
        ZozTime t;
        t.SetSecondDouble(seconds);
        return t;
    }
};

TEST_F(ZozAnimCurveFilterResampleTest, DefaultsAndName)
{
    ZozAnimCurveFilterResample f;
    EXPECT_STREQ(f.GetName(), "FCurve Resample");
    EXPECT_FALSE(f.GetKeysOnFrame());
    EXPECT_FALSE(f.GetIntelligentMode());
    ZozTime frame;
    // One frame of the default time mode, so the expected default period follows that mode instead
    // of a fixed tick count.
    frame.SetTime(0, 0, 0, 1, 0, ZozTime::eDefaultMode);
    EXPECT_EQ(f.GetPeriodTime(), frame);
}

TEST_F(ZozAnimCurveFilterResampleTest, OneSecondAtThirtiethsGivesThirtyOneKeys)
{
    ZozAnimCurve* c = Curve({{0.0, 0.0f}, {1.0, 30.0f}});
    ZozAnimCurveFilterResample f;
    ZozTime period = Period(1.0 / 30.0);
    f.SetPeriodTime(period);
    ZozStatus status;
    ASSERT_TRUE(f.Apply(*c, &status));
    // Both ends get a key: 30 periods of 1/30 s over one second make 31 keys, at 0 to 30 periods.
    ASSERT_EQ(c->KeyGetCount(), 31);
    for (int i = 0; i < 31; ++i) {
        // Exact in ticks: key i has to sit at i whole periods, so a grid that gathered rounding
        // errors from step to step would fail here.
        EXPECT_EQ(c->KeyGetTime(i).Get(), i * period.Get()) << i;
        EXPECT_NEAR(c->KeyGetValue(i), float(i), 1e-3f) << i;
        // Without intelligent mode the new keys are cubic, even though the source keys from Curve
        // are linear.
        EXPECT_EQ(c->KeyGetInterpolation(i), ZozAnimCurveDef::eInterpolationCubic);
    }
}

struct ResampleRow
{
    double mStart; // in periods
    double mStop;  // in periods
    bool mOnFrame;
    double mFirst; // first resampled key, in periods
    double mLast;  // last resampled key, in periods
};

TEST_F(ZozAnimCurveFilterResampleTest, SpanEndsAndKeysOnFrame)
{
    // With 0.1 s per period the spans below run from 0.05 s at the earliest to 0.5 s at the
    // latest, so they lie strictly between the source keys at 0 and 1 s.
    const ZozTime period = Period(0.1);
    const ResampleRow rows[] = {
        {1.5, 5.0, true, 2.0, 5.0},    // moved up to the next whole period
        {0.5, 5.0, true, 0.5, 5.0},    // s - r is 0: not moved
        {1.5, 5.0, false, 1.5, 5.0},   // not asked
        {2.0, 4.25, false, 2.0, 4.25}, // last key exactly at the stop, off the grid
    };
    for (const ResampleRow& row : rows) {
        ZozAnimCurve* c = Curve({{-1.0, 1.0f}, {0.0, 0.0f}, {1.0, 10.0f}, {2.0, 5.0f}});
        ZozAnimCurveFilterResample f;
        ZozTime p = period;
        f.SetPeriodTime(p);
        f.SetKeysOnFrame(row.mOnFrame);
        // The cast cuts to whole ticks. The expectations below use the same expression, so both
        // sides are cut alike and can be compared exactly.
        f.SetStartTime(ZozTime(int64_t(row.mStart * double(period.Get()))));
        f.SetStopTime(ZozTime(int64_t(row.mStop * double(period.Get()))));
        ASSERT_TRUE(f.Apply(*c));
        const std::vector<double> times = Times(c);
        // The keys outside the span survive.
        EXPECT_DOUBLE_EQ(times.front(), -1.0);
        EXPECT_DOUBLE_EQ(times.back(), 2.0);
        // The key at 0 is before every span here, so the resampled keys start at index 2.
        EXPECT_EQ(c->KeyGetTime(2).Get(), int64_t(row.mFirst * double(period.Get()))) << row.mStart;
        // The source keys at 1 and 2 s lie after every span and take the last two indices, which
        // makes count - 3 the last resampled key.
        EXPECT_EQ(c->KeyGetTime(c->KeyGetCount() - 3).Get(), int64_t(row.mStop * double(period.Get()))) << row.mStop;
    }
}

TEST_F(ZozAnimCurveFilterResampleTest, RefusalsLeaveTheCurve)
{
    struct Row
    {
        int64_t mPeriod;
        int64_t mStart;
        int64_t mStop;
        // False builds an empty curve. That row has a good period and the same infinite span as
        // the rows before it, and is still refused with "Bad interval".
        bool mKeys;
        const char* mMessage;
    };
    const int64_t second = Sec(1.0).Get();
    // An interval needs a stop after its start: equal ends are refused like reversed ones. In the
    // last row, + 1 and - 1 make the ends differ from the infinite values, so the span is a finite
    // but huge one.
    const Row rows[] = {
        {0, ZozAnimCurveFilter::sMinusInfinity, ZozAnimCurveFilter::sPlusInfinity, true, "Bad period"},
        {-5, ZozAnimCurveFilter::sMinusInfinity, ZozAnimCurveFilter::sPlusInfinity, true, "Bad period"},
        {second, ZozAnimCurveFilter::sMinusInfinity, ZozAnimCurveFilter::sPlusInfinity, false, "Bad interval"},
        {second, 2 * second, second, true, "Bad interval"},
        {second, second, second, true, "Bad interval"},
        // One tick over an hour: far more samples than a resampling makes.
        {1, 0, 3600 * second, true, "Bad period"},
        // A span of the whole time line at one frame.
        {second / 30, ZozAnimCurveFilter::sMinusInfinity + 1, ZozAnimCurveFilter::sPlusInfinity - 1, true,
         "Bad period"},
    };
    for (const Row& row : rows) {
        ZozAnimCurve* c = row.mKeys ? Curve({{0.0, 1.0f}, {3.0, 2.0f}}) : Curve({});
        ZozAnimCurveFilterResample f;
        ZozTime p(row.mPeriod);
        f.SetPeriodTime(p);
        f.SetStartTime(ZozTime(row.mStart));
        f.SetStopTime(ZozTime(row.mStop));
        ZozStatus status;
        EXPECT_FALSE(f.Apply(*c, &status));
        EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
        EXPECT_EQ(std::string(status.GetErrorString()), row.mMessage) << row.mPeriod;
        // A refusal must come before any key is touched: the count is still 2, or 0 for the empty
        // curve.
        EXPECT_EQ(c->KeyGetCount(), row.mKeys ? 2 : 0);
    }
}

TEST_F(ZozAnimCurveFilterResampleTest, IntelligentModeKeepsTheSourceKind)
{
    ZozAnimCurve* c = Curve({{0.0, 1.0f}, {1.0, 5.0f}});
    ZozAnimCurveFilterResample f;
    ZozTime p = Period(0.25);
    f.SetPeriodTime(p);
    f.SetIntelligentMode(true);
    ASSERT_TRUE(f.Apply(*c));
    ASSERT_EQ(c->KeyGetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c->KeyGetInterpolation(i), ZozAnimCurveDef::eInterpolationLinear);
        // The line rises by 4 over one second, so a step of 0.25 s adds 1: the values are 1, 2, 3,
        // 4, 5.
        EXPECT_EQ(c->KeyGetValue(i), 1.0f + float(i));
    }
}

class ZozAnimCurveFilterScaleCompensateTest : public ZozAnimCurveFilterResampleTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the settings are created with the mManager inherited from
        // it.
        ZozAnimCurveFilterResampleTest::SetUp();
        mSettings = ZozIOSettings::Create(mManager, "settings");
    }
    ZozIOSettings* mSettings = nullptr;
};

TEST_F(ZozAnimCurveFilterScaleCompensateTest, DividesByTheParent)
{
    struct Row
    {
        float mParent;
        float mFactor;
    };
    // The factor is 1 / parent, except that a parent of 0 or -0 gives 1e6, as if divided by a
    // positive 1e-6. Negative parents keep their sign: -4 gives -0.25.
    const Row rows[] = {{2.0f, 0.5f}, {1.0f, 1.0f}, {0.0f, 1e6f}, {-0.0f, 1e6f}, {-4.0f, -0.25f}};
    for (const Row& row : rows) {
        ZozAnimCurve* child = Curve({{0.0, 1.0f}, {1.0, 2.0f}});
        ZozAnimCurve* parent = Curve({{0.0, row.mParent}, {1.0, row.mParent}});
        // The order matters: the child to be rewritten comes first, the parent that divides it
        // second.
        ZozAnimCurve* pair[2] = {child, parent};
        ZozAnimCurveFilterScaleCompensate f;
        ASSERT_TRUE(f.Apply(pair, 2, *mSettings));
        // The default rate of 30 per second over [0, 1], without an extra key at the end.
        ASSERT_EQ(child->KeyGetCount(), 31) << row.mParent;
        for (int i = 0; i < 31; i += 10) {
            const float expected = (1.0f + float(i) / 30.0f) * row.mFactor;
            // The tolerance is relative, since the expected values reach 2e6 for a zero parent but
            // stay near 1 for the others.
            EXPECT_NEAR(child->KeyGetValue(i), expected, std::fabs(expected) * 1e-3f) << row.mParent << " " << i;
        }
    }
}

TEST_F(ZozAnimCurveFilterScaleCompensateTest, SpanOfBothCurvesTruncatedToTheGrid)
{
    ZozAnimCurve* child = Curve({{0.55, 1.0f}, {1.0, 1.0f}});
    ZozAnimCurve* parent = Curve({{0.26, 1.0f}, {2.03, 1.0f}});
    ZozAnimCurve* pair[2] = {child, parent};
    mSettings->SetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 10.0);
    ZozAnimCurveFilterScaleCompensate f;
    ASSERT_TRUE(f.Apply(pair, 2, *mSettings));
    const std::vector<double> times = Times(child);
    // The span joins both curves, 0.26 to 2.03 s, and each end is cut down to the 0.1 s grid: 0.2
    // to 2.0 s is 18 steps, so 19 keys. The child alone would span only 0.55 to 1.0 s.
    ASSERT_EQ(times.size(), 19u);
    EXPECT_NEAR(times.front(), 0.2, 1e-9);
    EXPECT_NEAR(times.back(), 2.0, 1e-9);
}

TEST_F(ZozAnimCurveFilterScaleCompensateTest, BadRatesCountAsThirty)
{
    // Zero, negative, far too large and not-a-number rates all fall back to 30; the 24 set
    // afterwards shows that a usable rate passes through unchanged.
    for (double rate : {0.0, -3.0, 1e9, std::nan("")}) {
        mSettings->SetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", rate);
        EXPECT_EQ(ZozAnimCurveFilterScaleCompensate::GetSamplingRate(*mSettings), 30.0) << rate;
    }
    mSettings->SetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 24.0);
    EXPECT_EQ(ZozAnimCurveFilterScaleCompensate::GetSamplingRate(*mSettings), 24.0);
}

TEST_F(ZozAnimCurveFilterScaleCompensateTest, RefusesAnythingButTwoCurves)
{
    ZozAnimCurveFilterScaleCompensate f;
    EXPECT_STREQ(f.GetName(), "ScaleCompensate");
    ZozAnimCurve* child = Curve({{0.0, 1.0f}, {1.0, 2.0f}});
    ZozAnimCurve* pair[2] = {child, nullptr};
    ZozStatus status;
    EXPECT_FALSE(f.Apply(pair, 1, *mSettings, &status));
    EXPECT_EQ(std::string(status.GetErrorString()), "This filter only works on 2 curves");
    EXPECT_FALSE(f.Apply(*child, &status));
    EXPECT_EQ(std::string(status.GetErrorString()), "This filter only works on 2 curves");
    ZozAnimCurve* none[2] = {nullptr, child};
    EXPECT_FALSE(f.Apply(none, 2, *mSettings, &status));
    // The status still holds the error of the call before, so a null first curve has to clear it
    // while Apply returns false.
    EXPECT_FALSE(status.Error());
    EXPECT_EQ(child->KeyGetCount(), 2);
}

} // namespace
