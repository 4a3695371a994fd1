// The unroll filter: each key turned to the triple nearest the previous one, the reference at the span start,
// forced automatic tangents on flipped keys, the path quality, and the whole turns carried past the span.

#include "zudavi/animation/zozanimcurvefilterunroll.h"

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

#include <cstring>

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

// Curves keyed at the same times over the whole time line are unrolled in place; forced automatic tangents take
// the general way through working copies and the range replacement, and without flipped keys they change
// nothing more. Both must leave the curves alike in every respect the engine keeps.
TEST_F(ZozAnimCurveFilterUnrollTest, InPlaceUnrollLeavesWhatTheReplacementLeaves)
{
    struct Case
    {
        const char* mName;
        int mKeys;
        int mBuffer; // a key buffer reserved beyond the keys first, 0 for none
    };
    // The in-place way reads and writes the keys in runs of a few hundred, across blocks of a few dozen.
    const Case cases[] = {{"few keys", 5, 0},
                          {"keys sharing attributes", 60, 0},
                          {"oversized buffer", 60, 5000},
                          {"several runs", 601, 0}};
    for (const Case& c : cases) {
        ZozAnimCurveNode* nodes[2];
        for (int n = 0; n < 2; ++n) {
            ZozNode* node = ZozNode::Create(mScene, n == 0 ? "in place" : "general");
            ZozAnimCurve* curves[3];
            for (int channel = 0; channel < 3; ++channel) {
                ZozAnimCurve* curve = ZozAnimCurve::Create(mScene, "");
                if (c.mBuffer)
                    curve->ResizeKeyBuffer(c.mBuffer);
                for (int k = 0; k < c.mKeys; ++k) {
                    const int index = curve->KeyAdd(Sec(k));
                    // Whole-turn jumps on X and Z, Y kept far from the alternate solution; runs of equal user
                    // tangents, linear and constant keys; the last key linear.
                    const float value =
                        channel == 1 ? float((k * 7) % 50 - 25) : float((k * 97 + channel * 40) % 700 - 350);
                    const int kind = k + 1 == c.mKeys ? 0 : (k / 4) % 3;
                    if (kind == 1)
                        curve->KeySet(index, Sec(k), value, ZozAnimCurveDef::eInterpolationCubic,
                                      ZozAnimCurveDef::eTangentUser, 1.5f, -0.5f);
                    else
                        curve->KeySet(index, Sec(k), value,
                                      kind == 2 ? ZozAnimCurveDef::eInterpolationConstant
                                                : ZozAnimCurveDef::eInterpolationLinear);
                }
                curves[channel] = curve;
            }
            nodes[n] = NodeOn(node->LclRotation, {curves[0], curves[1], curves[2]});
        }
        ZozAnimCurveFilterUnroll inPlace, general;
        general.SetForceAutoTangents(true);
        ASSERT_TRUE(inPlace.Apply(*nodes[0])) << c.mName;
        ASSERT_TRUE(general.Apply(*nodes[1])) << c.mName;
        for (unsigned channel = 0; channel < 3; ++channel) {
            KFCurve* a = dynamic_cast<ZozAnimCurveKFCurve*>(nodes[0]->GetCurve(channel))->GetKFCurve();
            KFCurve* b = dynamic_cast<ZozAnimCurveKFCurve*>(nodes[1]->GetCurve(channel))->GetKFCurve();
            ASSERT_EQ(a->KeyGetCount(), b->KeyGetCount()) << c.mName;
            EXPECT_EQ(a->KeyGetCapacity(), b->KeyGetCapacity()) << c.mName;
            EXPECT_EQ(a->GetLastBlockIndex(), b->GetLastBlockIndex()) << c.mName;
            EXPECT_EQ(a->GetValue(), b->GetValue()) << c.mName << " default value";
            EXPECT_EQ(a->KeyAttrRunCount(), b->KeyAttrRunCount()) << c.mName;
            for (int k = 0; k < a->KeyGetCount(); ++k) {
                EXPECT_EQ(a->KeyGetTime(k), b->KeyGetTime(k)) << c.mName << " " << channel << " " << k;
                EXPECT_EQ(a->KeyGetValue(k), b->KeyGetValue(k)) << c.mName << " " << channel << " " << k;
                const KPriFCurveKeyAttr* x = a->KeyGetAttr(k);
                const KPriFCurveKeyAttr* y = b->KeyGetAttr(k);
                ASSERT_TRUE(x && y);
                EXPECT_EQ(x->mFlags, y->mFlags) << c.mName << " " << channel << " " << k;
                EXPECT_EQ(0, std::memcmp(x->mData, y->mData, sizeof x->mData)) << c.mName << " " << channel << " " << k;
                if (k > 0) {
                    EXPECT_EQ(x == a->KeyGetAttr(k - 1), y == b->KeyGetAttr(k - 1))
                        << c.mName << " " << channel << " " << k << " sharing";
                }
            }
        }
        EXPECT_NE(nodes[0]->GetCurve(0u)->KeyGetValue(1), float((97 + 0) % 700 - 350)) << c.mName << " unrolled";
    }
}

} // namespace
