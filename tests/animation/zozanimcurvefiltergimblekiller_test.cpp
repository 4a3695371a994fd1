// The gimbal killer: intermediate keys along the shortest rotation between far-apart keys, the time and
// distance limits, the alternate Euler form, key sync first, and the quaternion write-back.

#include "zudavi/animation/zozanimcurvefiltergimblekiller.h"

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Feeds the filter three Euler curves, or four quaternion curves, and checks which keys it adds
// and how it rewrites values. The curves are first brought to common key times, which is what lets
// one key index address all three of them. Wide steps are then split until they are small in angle
// or very short in time. The filter also keeps state between calls: once it has seen a quaternion
// node it accepts arrays of four curves, until Reset.
class ZozAnimCurveFilterGimbleKillerTest : public zudavi_test::CurveFilterTest
{
protected:
    void Rotation(std::initializer_list<zudavi_test::FilterKey> x, std::initializer_list<zudavi_test::FilterKey> y,
                  std::initializer_list<zudavi_test::FilterKey> z)
    {
        mCurves[0] = Curve(x);
        mCurves[1] = Curve(y);
        mCurves[2] = Curve(z);
    }
    // Reads the same index from all three curves, so it gives a rotation only when their key times
    // agree.
    ZozVector4 At(int key) const
    {
        return ZozVector4(mCurves[0]->KeyGetValue(key), mCurves[1]->KeyGetValue(key), mCurves[2]->KeyGetValue(key));
    }
    ZozAnimCurve* mCurves[3] = {};
};

TEST_F(ZozAnimCurveFilterGimbleKillerTest, FarKeysGetSmallSteps)
{
    // A step must be below 75 in squared degrees, about 8.66 degrees. The 90 degree turn therefore
    // needs at least eleven steps, unless some are closer than 1/1200 s.
    Rotation({{0, 0}, {1, 90}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}});
    ZozAnimCurveFilterGimbleKiller f;
    ZozStatus status;
    EXPECT_TRUE(f.NeedApply(mCurves, 3));
    EXPECT_TRUE(f.Apply(mCurves, 3, &status));
    EXPECT_FALSE(status.Error());
    const int count = mCurves[0]->KeyGetCount();
    ASSERT_GT(count, 2);
    EXPECT_EQ(mCurves[1]->KeyGetCount(), count);
    for (int k = 1; k < count; ++k) {
        const double gap = (mCurves[0]->KeyGetTime(k) - mCurves[0]->KeyGetTime(k - 1)).GetSecondDouble();
        EXPECT_GT(gap, 0.0) << k;
        EXPECT_TRUE((At(k) - At(k - 1)).SquareLength() < 75.0 || gap < 1.0 / 1200.0) << k;
    }
    EXPECT_NEAR(mCurves[0]->KeyGetValue(count - 1), 90.0f, 1e-4);
    EXPECT_EQ(mCurves[0]->KeyGetTime(count - 1), Sec(1));
    EXPECT_EQ(int(mCurves[0]->KeyGetTangentMode(1, true)), 0x2100);
}

TEST_F(ZozAnimCurveFilterGimbleKillerTest, CloseOrNearKeysGetNoIntermediateKey)
{
    // Half of the 1/1200 s limit, so even a jump of 90 degrees is left as it is.
    const double close = 1.0 / 2400.0;
    Rotation({{0, 0}, {close, 90}}, {{0, 0}, {close, 0}}, {{0, 0}, {close, 0}});
    ZozAnimCurveFilterGimbleKiller f;
    EXPECT_TRUE(f.Apply(mCurves, 3));
    EXPECT_EQ(mCurves[0]->KeyGetCount(), 2);

    // 8 squared is 64, under the limit of 75; a turn of 9 degrees would give 81 and exceed it.
    Rotation({{0, 0}, {1, 8}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}});
    EXPECT_TRUE(f.Apply(mCurves, 3));
    EXPECT_EQ(Values(mCurves[0]), (std::vector<float>{0, 8}));
}

TEST_F(ZozAnimCurveFilterGimbleKillerTest, TheAlternateFormIsWrittenInThePreviousForm)
{
    // The second key is (10 + 180, 180 - 20, 30 + 180), another Euler form of the same rotation as
    // (10, 20, 30). Rewritten in the first key's form, the step shrinks to nothing and needs no
    // intermediate key.
    Rotation({{0, 10}, {1, 190}}, {{0, 20}, {1, 160}}, {{0, 30}, {1, 210}});
    ZozAnimCurveFilterGimbleKiller f;
    EXPECT_TRUE(f.Apply(mCurves, 3));
    ASSERT_EQ(mCurves[0]->KeyGetCount(), 2);
    const ZozVector4 v = At(1);
    EXPECT_NEAR(v[0], 10, 1e-3);
    EXPECT_NEAR(v[1], 20, 1e-3);
    EXPECT_NEAR(v[2], 30, 1e-3);
}

TEST_F(ZozAnimCurveFilterGimbleKillerTest, KeysAreSynchronisedFirst)
{
    // The steps after synchronisation are 2.5 degrees, 6.25 squared, so the key at 0.5 comes from
    // the sync alone.
    Rotation({{0, 0}, {1, 5}}, {{0.5, 2}}, {{0, 0}, {1, 0}});
    ZozAnimCurveFilterGimbleKiller f;
    EXPECT_TRUE(f.Apply(mCurves, 3));
    EXPECT_EQ(Times(mCurves[0]), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(Times(mCurves[1]), Times(mCurves[0]));
    EXPECT_EQ(Times(mCurves[2]), Times(mCurves[0]));
    EXPECT_NEAR(mCurves[0]->KeyGetValue(1), 2.5f, 1e-4);
    EXPECT_EQ(Values(mCurves[1]), (std::vector<float>{2, 2, 2}));
}

TEST_F(ZozAnimCurveFilterGimbleKillerTest, QuaternionNodesTakeFourCurves)
{
    ZozProperty q = ZozProperty::Create(mNode, ZozLocalQuaternionDT, "Q");
    // Both keys hold the identity quaternion (0, 0, 0, 1). With no rotation between them, the
    // write-back must return the same two keys.
    ZozAnimCurveNode* node =
        NodeOn(q, {Curve({{0, 0}, {1, 0}}), Curve({{0, 0}, {1, 0}}), Curve({{0, 0}, {1, 0}}), Curve({{0, 1}, {1, 1}})});
    ZozAnimCurve* curves[4];
    for (unsigned c = 0; c < 4; ++c)
        curves[c] = node->GetCurve(c);
    ZozStatus status;
    ZozAnimCurveFilterGimbleKiller fresh;
    EXPECT_FALSE(fresh.Apply(curves, 4, &status)) << "three curves until a quaternion node was seen";
    ZozAnimCurveFilterGimbleKiller f;
    ASSERT_TRUE(f.NeedApply(*node, &status));
    EXPECT_TRUE(f.Apply(*node, &status));
    EXPECT_EQ(Values(curves[3]), (std::vector<float>{1, 1}));
    EXPECT_EQ(Values(curves[0]), (std::vector<float>{0, 0}));
    EXPECT_TRUE(f.Apply(curves, 4, &status)) << "the array level remembers the node's kind";
    // Forgets the node's kind, so the same four curves are refused again.
    f.Reset();
    EXPECT_FALSE(f.Apply(curves, 4, &status));
}

} // namespace
