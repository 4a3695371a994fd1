// The key synchronizer: common key times without a change of shape, the span, and when synchronisation is needed.

#include "zudavi/animation/zozanimcurvefilterkeysync.h"

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Gives curves the union of their key times and checks that each keeps its own shape. A new key
// takes the value its curve already had at that time, so values do not move from one curve to
// another. Start and stop times limit which times are copied, and NeedApply compares times only.
// With a single curve there is nothing to align, and Apply succeeds without a change.
class ZozAnimCurveFilterKeySyncTest : public zudavi_test::CurveFilterTest
{
};

constexpr double kFrame = 1.0 / 30.0;

TEST_F(ZozAnimCurveFilterKeySyncTest, EveryCurveGetsEveryKeyTimeWithItsOwnValues)
{
    // x gains a key at frame 5, where its line from 0 to 10 passes through 5. y has one key, so it
    // holds 3 on both sides and gains two keys of that value.
    ZozAnimCurve* x = Curve({{0, 0}, {10 * kFrame, 10}});
    ZozAnimCurve* y = Curve({{5 * kFrame, 3, ZozAnimCurveDef::eInterpolationCubic}});
    ZozAnimCurve* curves[2] = {x, y};
    ZozAnimCurveFilterKeySync sync;
    ASSERT_TRUE(sync.NeedApply(curves, 2));
    ZozStatus status;
    EXPECT_TRUE(sync.Apply(curves, 2, &status));
    EXPECT_FALSE(status.Error());
    const std::vector<double> times = {0, 5 * kFrame, 10 * kFrame};
    for (ZozAnimCurve* c : curves) {
        ASSERT_EQ(c->KeyGetCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c->KeyGetTime(i), Sec(times[size_t(i)])) << i;
    }
    EXPECT_EQ(Values(x), (std::vector<float>{0, 5, 10}));
    EXPECT_EQ(Values(y), (std::vector<float>{3, 3, 3}));
    // A second pass finds equal times, so applying the filter once is enough.
    EXPECT_FALSE(sync.NeedApply(curves, 2));
}

TEST_F(ZozAnimCurveFilterKeySyncTest, TheSpanLimitsTheCopiedTimesInclusively)
{
    // Of x's four times only frames 5 and 10 lie in the span, so y grows from two keys to four.
    // Its own keys at frames 0 and 20 lie outside and do not reach x.
    ZozAnimCurve* x = Curve({{2 * kFrame, 2}, {5 * kFrame, 5}, {10 * kFrame, 10}, {12 * kFrame, 12}});
    ZozAnimCurve* y = Curve({{0, 1}, {20 * kFrame, 1}});
    ZozAnimCurve* curves[2] = {x, y};
    ZozAnimCurveFilterKeySync sync;
    sync.SetStartTime(Sec(5 * kFrame));
    sync.SetStopTime(Sec(10 * kFrame));
    EXPECT_TRUE(sync.Apply(curves, 2));
    EXPECT_EQ(Times(y).size(), 4u);
    EXPECT_EQ(y->KeyGetTime(1), Sec(5 * kFrame));
    EXPECT_EQ(y->KeyGetTime(2), Sec(10 * kFrame));
    EXPECT_EQ(x->KeyGetCount(), 4) << "keys of y outside the span are not copied";
}

TEST_F(ZozAnimCurveFilterKeySyncTest, AKeyOneTickAfterTheLastOneIsStillReached)
{
    ZozAnimCurve* x = Curve({{0, 0}, {1, 1}});
    // One tick is the smallest distance between two times. A walk that took both keys for one
    // would leave y with two keys instead of three.
    const int index = x->KeyAdd(ZozTime(Sec(1).Get() + 1));
    x->KeySet(index, ZozTime(Sec(1).Get() + 1), 2, ZozAnimCurveDef::eInterpolationLinear);
    ZozAnimCurve* y = Curve({{0, 5}});
    ZozAnimCurve* curves[2] = {x, y};
    EXPECT_TRUE(ZozAnimCurveFilterKeySync().Apply(curves, 2));
    EXPECT_EQ(y->KeyGetCount(), 3);
}

TEST_F(ZozAnimCurveFilterKeySyncTest, SameTimesNeedNothingAndOneCurveIsLeftAlone)
{
    ZozAnimCurve* x = Steps({0, 1, 2});
    // The values differ from x at every key while the times match, and that alone must not ask for
    // a sync.
    ZozAnimCurve* y = Steps({5, -1, 7});
    ZozAnimCurve* curves[2] = {x, y};
    ZozAnimCurveFilterKeySync sync;
    ZozStatus status;
    EXPECT_FALSE(sync.NeedApply(curves, 2, &status));
    EXPECT_FALSE(status.Error());
    EXPECT_FALSE(sync.NeedApply(curves, 1, &status));
    EXPECT_FALSE(sync.NeedApply(*x, &status));
    EXPECT_TRUE(sync.Apply(*x, &status));
    EXPECT_EQ(Values(x), (std::vector<float>{0, 1, 2}));
}

} // namespace
