// The value scale and the time shift and scale filters: factors, refusals, mirrored tangents, channel values,
// and shifting before scaling whatever the span.

#include "zudavi/animation/zozanimcurvefilterscale.h"
#include "zudavi/animation/zozanimcurvefiltertss.h"

#include <string>

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Covers two filters that change keys in place, one multiplying values and one moving times.
// Curves come mostly from the inherited Steps helper, with one key per second from 0, and are read
// back with Values or Times after Apply. The value filter works only on keys inside its span,
// while the time filter ignores the span. Both return false with a message in the status when
// their settings would change nothing.
class ZozAnimCurveFilterScaleTest : public zudavi_test::CurveFilterTest
{
};

TEST_F(ZozAnimCurveFilterScaleTest, MultipliesTheSpan)
{
    ZozAnimCurveFilterScale f;
    EXPECT_STREQ(f.GetName(), "Filter Scale");
    f.SetScale(2.0);
    ZozAnimCurve* c = Steps({1, 2, 3});
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(Values(c), (std::vector<float>{2, 4, 6}));

    ZozAnimCurve* d = Steps({1, 2, 3, 4});
    f.SetStartTime(Sec(1.0));
    f.SetStopTime(Sec(2.0));
    EXPECT_TRUE(f.Apply(*d));
    // Both span ends count: the keys at 1 and 2 s are doubled, those at 0 and 3 s stay.
    EXPECT_EQ(Values(d), (std::vector<float>{1, 4, 6, 4}));

    ZozAnimCurve* empty = Curve({});
    // An empty curve is a success here, unlike in the time filter, which refuses it.
    EXPECT_TRUE(f.Apply(*empty));
}

TEST_F(ZozAnimCurveFilterScaleTest, ZeroOrOneIsRefused)
{
    // A factor of 1 would change nothing. A factor of 0 is refused in the same way, so a curve
    // cannot be flattened through this filter.
    for (double scale : {0.0, 1.0}) {
        ZozAnimCurveFilterScale f;
        f.SetScale(scale);
        ZozAnimCurve* c = Steps({1, 2});
        ZozStatus status;
        EXPECT_FALSE(f.Apply(*c, &status));
        EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
        EXPECT_EQ(std::string(status.GetErrorString()), "FilterScale, No key were changed by filter");
        EXPECT_EQ(Values(c), (std::vector<float>{1, 2}));
    }
}

TEST_F(ZozAnimCurveFilterScaleTest, NegativeMirrorsUserTangents)
{
    ZozAnimCurve* c = Curve({});
    // Built exactly like c and never filtered, so its negated evaluation gives the expected shape
    // between the keys.
    ZozAnimCurve* reference = Curve({});
    for (ZozAnimCurve* curve : {c, reference}) {
        const float values[3] = {0.0f, 3.0f, 1.0f};
        // One slope per key, on both sides: the keys have no break.
        const float slopes[3] = {2.0f, -1.0f, 0.5f};
        for (int i = 0; i < 3; ++i) {
            const int index = curve->KeyAdd(Sec(double(i)));
            // KeySet takes the right slope of this key and the left slope of the next one. Passing
            // slopes[i + 1] as the latter gives that key equal slopes on both sides; the last key
            // has no next one and repeats its own.
            curve->KeySet(index, Sec(double(i)), values[i], ZozAnimCurveDef::eInterpolationCubic,
                          ZozAnimCurveDef::eTangentUser, slopes[i], slopes[i < 2 ? i + 1 : i]);
        }
    }
    ZozAnimCurveFilterScale f;
    f.SetScale(-1.0);
    ASSERT_TRUE(f.Apply(*c));
    EXPECT_EQ(Values(c), (std::vector<float>{-0.0f, -3.0f, -1.0f}));
    // Sampling every 0.125 s looks between the keys, where values negated without their tangents
    // would show.
    for (double t = 0.0; t <= 2.0; t += 0.125)
        EXPECT_NEAR(c->Evaluate(Sec(t)), -reference->Evaluate(Sec(t)), 1e-4f) << t;

    // Automatic keys: every value of the span, the last key included, is negated.
    ZozAnimCurve* automatic =
        Curve({{0.0, 1.0f, ZozAnimCurveDef::eInterpolationCubic}, {1.0, 3.0f, ZozAnimCurveDef::eInterpolationCubic}});
    ASSERT_TRUE(f.Apply(*automatic));
    EXPECT_EQ(Values(automatic), (std::vector<float>{-1.0f, -3.0f}));
}

TEST_F(ZozAnimCurveFilterScaleTest, NodeScalesEveryChannel)
{
    mNode->LclTranslation.Set(ZozDouble3(5.0, 1.0, 2.0));
    // Only the second channel has a curve. The other two hold just the values set above, and they
    // must be scaled as well: 5 to 15 and 2 to 6.
    ZozAnimCurveNode* node = NodeOn(mNode->LclTranslation, {nullptr, Steps({1, 2}), nullptr});
    ZozAnimCurveFilterScale f;
    f.SetScale(3.0);
    EXPECT_TRUE(f.Apply(*node));
    EXPECT_EQ(node->GetChannel(0u).Get<float>(), 15.0f);
    EXPECT_EQ(node->GetChannel(1u).Get<float>(), 3.0f);
    EXPECT_EQ(node->GetChannel(2u).Get<float>(), 6.0f);
    EXPECT_EQ(Values(node->GetCurve(1u)), (std::vector<float>{3, 6}));
}

TEST_F(ZozAnimCurveFilterScaleTest, TimeShiftThenScale)
{
    ZozAnimCurveFilterTSS f;
    EXPECT_STREQ(f.GetName(), "TimeShiftAndScaleFilter");
    struct Row
    {
        double mShift;
        double mScale;
        std::vector<double> mTimes;
    };
    // The new time is (time + shift) * scale. With shift 1 and scale 2 the keys at 0 and 1 s go to
    // 2 and 4 s; scaling first would give 1 and 3 s.
    const Row rows[] = {
        {1.0, 2.0, {2.0, 4.0}},  {1.0, 0.0, {1.0, 2.0}}, // a scale not above 0 only shifts
        {1.0, -2.0, {1.0, 2.0}}, {0.0, 0.5, {0.0, 0.5}}, {-1.0, 1.0, {-1.0, 0.0}},
    };
    for (const Row& row : rows) {
        ZozAnimCurve* c = Steps({1, 2});
        ZozTime shift = Sec(row.mShift);
        f.SetShift(shift);
        f.SetScale(row.mScale);
        // The span does not limit the keys moved.
        f.SetStartTime(Sec(0.5));
        f.SetStopTime(Sec(0.75));
        ASSERT_TRUE(f.Apply(*c)) << row.mShift << " " << row.mScale;
        const std::vector<double> times = Times(c);
        ASSERT_EQ(times.size(), row.mTimes.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], row.mTimes[i], 1e-9) << row.mShift << " " << row.mScale;
    }
}

TEST_F(ZozAnimCurveFilterScaleTest, TimeShiftRefusals)
{
    ZozAnimCurveFilterTSS f;
    ZozStatus status;
    // The shift is still 0, so a scale of 1 changes nothing, and scales of 0 and below are not
    // applied; each case ends in the same refusal.
    for (double scale : {1.0, 0.0, -1.0}) {
        f.SetScale(scale);
        ZozAnimCurve* c = Steps({1});
        EXPECT_FALSE(f.Apply(*c, &status));
        EXPECT_EQ(std::string(status.GetErrorString()), "No key were changed by filter");
    }
    ZozTime shift = Sec(1.0);
    // With a shift set the filter has work to do, so the refusal that follows is about the empty
    // curve and carries another message.
    f.SetShift(shift);
    EXPECT_FALSE(f.Apply(*Curve({}), &status));
    EXPECT_EQ(std::string(status.GetErrorString()), "No key to be filtered");

    // Reset brings shift and scale back and keeps the span; the upper levels report nothing.
    f.SetStartTime(Sec(3.0));
    f.Reset();
    EXPECT_EQ(f.GetShift(), ZozTime(0));
    EXPECT_EQ(f.GetScale(), 1.0);
    EXPECT_EQ(f.GetStartTime(), Sec(3.0));
    ZozAnimCurve* pair[2] = {Curve({}), Curve({})};
    ZozStatus untouched;
    // After Reset the settings are neutral and both curves are empty. Either would be an error for
    // a single curve, but the status given to the array call stays clear.
    f.Apply(pair, 2, &untouched);
    EXPECT_FALSE(untouched.Error());
}

} // namespace
