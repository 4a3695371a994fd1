// The Bezier-fit key reducer: fewer keys within the precision, the merge back into the curve, broken tangents
// where the source breaks, key sync over arrays, and long curves refined without deep recursion.

#include "zudavi/animation/zozanimcurvefilterkeyreducer.h"

#include <cmath>

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

class ZozAnimCurveFilterKeyReducerTest : public zudavi_test::CurveFilterTest
{
};

// Counts the progress reports.
class ReportingReducer : public ZozAnimCurveFilterKeyReducer
{
public:
    void UpdateProgressInformation(ZozTime, ZozTime) override { ++mReports; }
    int mReports = 0;
};

TEST_F(ZozAnimCurveFilterKeyReducerTest, AStraightLineKeepsItsEnds)
{
    ZozAnimCurve* c = Steps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ZozAnimCurveFilterKeyReducer f;
    ZozStatus status;
    EXPECT_TRUE(f.Apply(*c, &status));
    EXPECT_FALSE(status.Error());
    EXPECT_EQ(Times(c), (std::vector<double>{0, 10}));
    EXPECT_EQ(Values(c), (std::vector<float>{0, 10}));
    EXPECT_EQ(c->KeyGetInterpolation(0), ZozAnimCurveDef::eInterpolationCubic);
    EXPECT_EQ(c->KeyGetTangentMode(0), ZozAnimCurveDef::eTangentUser);
    EXPECT_NEAR(c->Evaluate(Sec(5)), 5.0f, 1e-4);
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurve>(), 1) << "both temporary curves are gone";
}

TEST_F(ZozAnimCurveFilterKeyReducerTest, KeysOutsideTheSpanStay)
{
    ZozAnimCurve* c = Steps({5, 0, 1, 2, 3, 4, 5, 6, -3});
    ZozAnimCurveFilterKeyReducer f;
    f.SetStartTime(Sec(1));
    f.SetStopTime(Sec(7));
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 7, 8}));
    EXPECT_EQ(Values(c), (std::vector<float>{5, 0, 6, -3}));
}

TEST_F(ZozAnimCurveFilterKeyReducerTest, PrecisionZeroRefinesDownToAdjacentKeys)
{
    ZozAnimCurve* c = Curve({});
    for (int i = 0; i <= 64; ++i) {
        const int index = c->KeyAdd(Sec(i));
        c->KeySet(index, Sec(i), float(std::sin(i * 0.7) * 10.0), ZozAnimCurveDef::eInterpolationLinear);
    }
    const std::vector<float> before = Values(c);
    ReportingReducer f;
    f.SetPrecision(0.0);
    EXPECT_TRUE(f.Apply(*c));
    // Every source key is a key of the fit again, at its value.
    ASSERT_EQ(c->KeyGetCount(), 65);
    EXPECT_EQ(Values(c), before);
    EXPECT_GT(f.mReports, 0);
}

TEST_F(ZozAnimCurveFilterKeyReducerTest, LongCurvesNeedNoDeepRecursion)
{
    // The largest error always sits at the late end, so each split leaves one long segment: a recursive
    // refinement would nest once per key.
    ZozAnimCurve* c = Curve({});
    const int count = 4000;
    c->ResizeKeyBuffer(count);
    for (int i = 0; i < count; ++i) {
        const int index = c->KeyAdd(Sec(i));
        c->KeySet(index, Sec(i), i == count - 1 ? 1.0f : float(i % 2) * 1e-3f, ZozAnimCurveDef::eInterpolationLinear);
    }
    ZozAnimCurveFilterKeyReducer f;
    f.SetPrecision(0.0);
    EXPECT_TRUE(f.Apply(*c));
    EXPECT_EQ(c->KeyGetCount(), count);
}

TEST_F(ZozAnimCurveFilterKeyReducerTest, ABreakInTheSourceBreaksTheFittedKey)
{
    ZozAnimCurve* c = Steps({0, 1, 2, 3, 4, 5, 0, -5, -10, -15});
    ZozAnimCurveFilterKeyReducer f;
    EXPECT_TRUE(f.Apply(*c));
    ASSERT_EQ(Times(c), (std::vector<double>{0, 5, 9}));
    EXPECT_EQ(c->KeyGetTangentMode(1), ZozAnimCurveDef::eTangentBreak);
    EXPECT_EQ(c->KeyGetRightDerivative(1), -5.0f);
    EXPECT_EQ(c->KeyGetLeftDerivative(1), 1.0f);
}

TEST_F(ZozAnimCurveFilterKeyReducerTest, KeySyncOverArraysKeepsTheSetting)
{
    ZozAnimCurve* x = Steps({0, 1, 2, 3, 4, 5, 0, -5, -10});
    ZozAnimCurve* y = Steps({0, 2, 4, 6, 8, 10, 12, 14, 16});
    ZozAnimCurve* curves[2] = {x, y};
    ZozAnimCurveFilterKeyReducer f;
    f.SetKeySync(true);
    ZozStatus status;
    EXPECT_TRUE(f.Apply(curves, 2, &status));
    EXPECT_TRUE(f.GetKeySync());
    EXPECT_EQ(Times(x), Times(y));
    EXPECT_EQ(Times(y), (std::vector<double>{0, 5, 8}));
    EXPECT_TRUE(f.Apply(curves, 1, &status));
    EXPECT_TRUE(f.GetKeySync());
    EXPECT_FALSE(f.Apply(curves, 0, &status));
}

} // namespace
