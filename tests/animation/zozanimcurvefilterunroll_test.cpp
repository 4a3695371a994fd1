// The unroll filter: each key turned to the triple nearest the previous one, the reference at the span start,
// forced automatic tangents on flipped keys, the path quality, and the whole turns carried past the span.

#include "zudavi/animation/zozanimcurvefilterunroll.h"

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

class ZozAnimCurveFilterUnrollTest : public zudavi_test::CurveFilterTest
{
protected:
    // Three curves of linear keys at 0, 1, 2 ... seconds.
    void Rotation(std::initializer_list<float> x, std::initializer_list<float> y, std::initializer_list<float> z)
    {
        mCurves[0] = Steps(x);
        mCurves[1] = Steps(y);
        mCurves[2] = Steps(z);
    }
    ZozAnimCurve* mCurves[3] = {};
};

TEST_F(ZozAnimCurveFilterUnrollTest, JumpsOfAWholeTurnGo)
{
    Rotation({170, -170}, {0, 0}, {0, 0});
    ZozAnimCurveFilterUnroll f;
    ZozStatus status;
    ASSERT_TRUE(f.NeedApply(mCurves, 3, &status));
    EXPECT_TRUE(f.Apply(mCurves, 3, &status));
    EXPECT_FALSE(status.Error());
    EXPECT_EQ(Values(mCurves[0]), (std::vector<float>{170, 190}));
    EXPECT_EQ(Values(mCurves[1]), (std::vector<float>{0, 0}));
    EXPECT_EQ(Values(mCurves[2]), (std::vector<float>{0, 0}));
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozAnimCurve>(), 3) << "the copies are gone";
    EXPECT_FALSE(f.NeedApply(mCurves, 2, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_FALSE(f.Apply(*mCurves[0]));
    EXPECT_FALSE(f.NeedApply(*mCurves[0]));
}

TEST_F(ZozAnimCurveFilterUnrollTest, TheReferenceStartsAtZeroOrAtTheSpanStart)
{
    Rotation({350, 355, 365}, {0, 0, 0}, {0, 0, 0});
    ZozAnimCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(mCurves, 3));
    EXPECT_EQ(Values(mCurves[0]), (std::vector<float>{-10, -5, 5}));

    Rotation({350, 355, 365}, {0, 0, 0}, {0, 0, 0});
    f.SetStartTime(Sec(1));
    EXPECT_TRUE(f.Apply(mCurves, 3));
    EXPECT_EQ(Values(mCurves[0]), (std::vector<float>{350, 355, 365}));
}

TEST_F(ZozAnimCurveFilterUnrollTest, TheAlternateSolutionTakesTheNeighboursForm)
{
    Rotation({10, 190, 12}, {20, 160, 20}, {30, 210, 30});
    ZozAnimCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(mCurves, 3));
    for (int c = 0; c < 3; ++c) {
        const float expected[3][3] = {{10, 10, 12}, {20, 20, 20}, {30, 30, 30}};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(mCurves[c]->KeyGetValue(k), expected[c][k], 1e-4) << c << " " << k;
    }
}

TEST_F(ZozAnimCurveFilterUnrollTest, ForcedAutoTangentsOnlyOnFlippedUserKeys)
{
    Rotation({10, 190}, {20, 160}, {30, 210});
    for (ZozAnimCurve* c : mCurves)
        for (int k = 0; k < 2; ++k)
            c->KeySet(k, Sec(k), c->KeyGetValue(k), ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser,
                      2.0f, 3.0f);
    ZozAnimCurveFilterUnroll f;
    f.SetForceAutoTangents(true);
    EXPECT_TRUE(f.Apply(mCurves, 3));
    for (ZozAnimCurve* c : mCurves) {
        EXPECT_EQ(c->KeyGetTangentMode(0, true), ZozAnimCurveDef::eTangentUser);
        EXPECT_EQ(c->KeyGetRightDerivative(0), 2.0f);
        EXPECT_EQ(int(c->KeyGetTangentMode(1, true)), 0x6100);
        EXPECT_EQ(c->KeyGetLeftDerivative(1), 0.0f);
    }
}

TEST_F(ZozAnimCurveFilterUnrollTest, ThroughANodeTheKeysAfterTheSpanFollow)
{
    ZozAnimCurveNode* node =
        NodeOn(mNode->LclRotation, {Steps({0, 170, -170, -160}), Steps({0, 0, 0, 0}), Steps({0, 0, 0, 0})});
    ZozAnimCurveFilterUnroll f;
    f.SetStopTime(Sec(2));
    ZozStatus status;
    ASSERT_TRUE(f.NeedApply(*node, &status));
    EXPECT_TRUE(f.Apply(*node, &status));
    EXPECT_EQ(Values(node->GetCurve(0u)), (std::vector<float>{0, 170, 190, 200}));
    EXPECT_EQ(Values(node->GetCurve(1u)), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(ZozAnimCurveFilterUnrollTest, PathQualityAndTheProcessWideDefaults)
{
    ZozAnimCurveFilterUnroll f;
    EXPECT_EQ(f.GetQualityTolerance(), 0.25);
    EXPECT_FALSE(f.GetTestForPath());
    ZozVector4 a(0, 0, 0), b(90, 0, 0), turn(360, 0, 0);
    EXPECT_EQ(f.InterpolationQualityFactor(a, a), 100.0);
    EXPECT_NEAR(f.InterpolationQualityFactor(a, b), 1.0, 1e-9);
    EXPECT_NEAR(f.InterpolationQualityFactor(a, turn), 0.0, 1e-9);

    KFCURVE_SetRotationFilterUnrollQuality(0.9);
    KFCURVE_SetRotationFilterUnrollTestForPath(true);
    ZozAnimCurveFilterUnroll g;
    KFCURVE_SetRotationFilterUnrollQuality(0.25);
    KFCURVE_SetRotationFilterUnrollTestForPath(false);
    EXPECT_EQ(g.GetQualityTolerance(), 0.9);
    EXPECT_TRUE(g.GetTestForPath());
    g.Reset();
    EXPECT_EQ(g.GetQualityTolerance(), 0.25);

    // A key reached by a whole turn is a poor path: with the test on, the reference stays behind it.
    Rotation({0, 360, 370}, {0, 0, 0}, {0, 0, 0});
    f.SetTestForPath(true);
    EXPECT_TRUE(f.Apply(mCurves, 3));
    EXPECT_EQ(Values(mCurves[0]), (std::vector<float>{0, 0, 10}));
}

} // namespace
