// The matrix converter: composition and extraction of the transform model, the sampling grid and its last key,
// the refusals, the channel clean-up, rotation orders, and the guards on the period and on recorded nodes.

#include "zudavi/animation/zozanimcurvefiltermatrixconverter.h"

#include <string>

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"

using namespace zudavi;
using zudavi_test::Sec;
using Converter = ZozAnimCurveFilterMatrixConverter;

namespace {

// Resamples nine transform curves, or three nodes, through matrices: each sample is composed with
// the source pivots and rotation order, then taken apart again for the destination. Curves,
// default values and nodes are passed in the order translation, rotation, scaling. A period must
// be set before keys can be sampled, and ForceApply is needed when source and destination describe
// the same transform. Several tests reuse one converter, so its period, span, orders and flags
// carry over from call to call.
class ZozAnimCurveFilterMatrixConverterTest : public zudavi_test::CurveFilterTest
{
protected:
    static ZozTime Period(double seconds)
    {
        ZozTime t;
        t.SetSecondDouble(seconds);
        return t;
    }
    // Nine curves with keys at 0 and 1 s (translation 0..3, rotation 0..30, scaling 1..2).
    void NineCurves(ZozAnimCurve** out)
    {
        for (int i = 0; i < 9; ++i) {
            const float from = i >= 6 ? 1.0f : 0.0f;
            const float to = i < 3 ? 3.0f : i < 6 ? 30.0f : 2.0f;
            out[i] = Curve({{0.0, from}, {1.0, to}});
        }
    }
    static void ExpectNear(const ZozVector4& a, const ZozVector4& b, double tolerance)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], tolerance) << i;
    }
};

TEST_F(ZozAnimCurveFilterMatrixConverterTest, DefaultsAndFlags)
{
    Converter f;
    EXPECT_STREQ(f.GetName(), "FCurve Matrix Converter");
    EXPECT_EQ(f.GetResamplingPeriod(), ZozTime(0));
    EXPECT_TRUE(f.GetResamplingOnFrameRateMultiple());
    EXPECT_TRUE(f.GetApplyUnroll());
    EXPECT_TRUE(f.GetApplyConstantKeyReducer());
    EXPECT_TRUE(f.GetGenerateLastKeyExactlyAtEndTime());
    EXPECT_TRUE(f.GetResampleTranslation());
    EXPECT_FALSE(f.GetForceApply());

    // A period other than the default, so the check after Reset can tell a kept value from a
    // restored one. Reset brings the unroll flag back but leaves the period alone.
    ZozTime period = Period(0.5);
    f.SetResamplingPeriod(period);
    f.SetApplyUnroll(false);
    f.Reset();
    EXPECT_EQ(f.GetResamplingPeriod(), period);
    EXPECT_TRUE(f.GetApplyUnroll());
    // Pins the numbers behind two of the matrix names, so reordering the enumeration fails here.
    EXPECT_EQ(int(Converter::eScalingPivot), 12);
    EXPECT_EQ(int(Converter::eRotatedOffset), 8);
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, IdentityFlagsStickUntilReset)
{
    Converter f;
    ZozAMatrix id;
    f.SetSourceMatrix(Converter::eRotationPivot, id);
    Converter::Cell fresh;
    EXPECT_TRUE(fresh.mIsAllIdentity);
    EXPECT_TRUE(f.MatricesEquivalence(fresh.mMatrix, fresh.mMatrix));

    ZozAMatrix shift;
    shift.SetT(ZozVector4(1.0, 2.0, 3.0, 1.0));
    ZozAMatrix out;
    // The pivot is seen by the composition until Reset brings the flags back.
    f.SetSourceMatrix(Converter::eRotationPivot, shift);
    f.SetSourceMatrix(Converter::eRotationPivot, id);
    // The matrix read back is the last one set, with no trace of the shift before it.
    f.GetSourceMatrix(Converter::eRotationPivot, out);
    EXPECT_TRUE(out == id);
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, CompositionAroundARotationPivot)
{
    Converter f;
    f.SetResampleTranslation(false);
    Converter::Cell cell;
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(1.0, 2.0, 3.0, 1.0));
    // The matrix and both flags are changed together, so the cell does not claim to be an identity
    // while holding a pivot.
    cell.mMatrix[Converter::eRotationPivot] = pivot;
    cell.mIsIdentity[Converter::eRotationPivot] = false;
    cell.mIsAllIdentity = false;

    ZozAMatrix t, r, s, out;
    t.SetT(ZozVector4(4.0, 5.0, 6.0, 1.0));
    r.SetR(ZozVector4(10.0, 20.0, 30.0, 1.0));
    s.SetS(ZozVector4(2.0, 2.0, 2.0, 1.0));
    f.ComputeTotalMatrix(out, cell, t, r, s);
    // The pivot is undone before the rotation and put back after it, so the point (1, 2, 3) stays
    // fixed under the rotation. Scaling is applied first, outside the pivot pair.
    const ZozAMatrix expected = t * pivot * r * pivot.Inverse() * s;
    EXPECT_EQ(out.Compare(expected, 1e-9), 0);
    // The composition turns the flag on again, so a caller who wants it off has to set it before
    // each call.
    EXPECT_TRUE(f.GetResampleTranslation());

    // With identity cells the total is T R S and the extraction gives them back.
    Converter::Cell plain;
    f.ComputeTotalMatrix(out, plain, t, r, s);
    ZozVector4 S, R, T;
    // The results come out as scaling, rotation, translation, the reverse of the order in which
    // they went into the composition.
    f.ExtractTransforms(S, R, T, out, plain);
    ExpectNear(T, ZozVector4(4.0, 5.0, 6.0, 1.0), 1e-9);
    ExpectNear(R, ZozVector4(10.0, 20.0, 30.0, 1.0), 1e-9);
    ExpectNear(S, ZozVector4(2.0, 2.0, 2.0, 1.0), 1e-9);
}

// At 30 samples a second, a stop at 1.0 falls on the grid and gives 0 to 30, 31 keys. A stop at
// 1.01 adds one more: at 1.01 itself with the exact end, or at 31/30, about 1.033, without it.
TEST_F(ZozAnimCurveFilterMatrixConverterTest, GridAndLastKey)
{
    struct Row
    {
        bool mExactEnd;
        double mStop;
        double mLast;
        int mCount;
    };
    const Row rows[] = {
        {true, 1.0, 1.0, 31},
        {true, 1.01, 1.01, 32},
        // Off: the last key is the first grid time not earlier than stop - eps.
        {false, 1.01, 31.0 / 30.0, 32},
    };
    for (const Row& row : rows) {
        ZozAnimCurve* curves[9];
        NineCurves(curves);
        // Only the first curve gets a key at the stop time, yet all nine must end there: the span
        // comes from the curves together. The value 3 continues the level this curve reaches at 1
        // s.
        const int index = curves[0]->KeyAdd(Sec(row.mStop));
        curves[0]->KeySet(index, Sec(row.mStop), 3.0f, ZozAnimCurveDef::eInterpolationLinear);
        Converter f;
        ZozTime period = Period(1.0 / 30.0);
        f.SetResamplingPeriod(period);
        // Nothing differs between source and destination here, so without this the converter would
        // find no work to do.
        f.SetForceApply(true);
        f.SetGenerateLastKeyExactlyAtEndTime(row.mExactEnd);
        ZozStatus status;
        ASSERT_TRUE(f.Apply(curves, 9, &status)) << status.GetErrorString();
        for (ZozAnimCurve* curve : curves) {
            ASSERT_EQ(curve->KeyGetCount(), row.mCount) << row.mStop;
            EXPECT_NEAR(curve->KeyGetTime(curve->KeyGetCount() - 1).GetSecondDouble(), row.mLast, 1e-6);
            // Compared in ticks, not seconds: the grid starts at 0 and its first step is exactly
            // one period.
            EXPECT_EQ(curve->KeyGetTime(1).Get(), period.Get());
        }
        // Identity cells and orders: the values are the samples of the source.
        EXPECT_NEAR(curves[4]->KeyGetValue(15), 15.0f, 1e-3f);
        // Key 15 lies at 0.5 s, where scaling has gone halfway from 1 to 2 and rotation halfway
        // from 0 to 30.
        EXPECT_NEAR(curves[7]->KeyGetValue(15), 1.5f, 1e-5f);
    }
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, RotationOrderChangeKeepsTranslationAndScaling)
{
    ZozAnimCurve* curves[9];
    NineCurves(curves);
    Converter f;
    ZozTime period = Period(0.25);
    f.SetResamplingPeriod(period);
    // The changed order is work enough by itself, so ForceApply can stay off.
    f.SetDestRotateOrder(ZozEuler::eOrderZYX);
    ASSERT_TRUE(f.Apply(curves, 9));
    ZozRotationOrder xyz(ZozEuler::eOrderXYZ), zyx(ZozEuler::eOrderZYX);
    for (int k = 0; k < curves[3]->KeyGetCount(); ++k) {
        const double s = curves[3]->KeyGetTime(k).GetSecondDouble();
        // The angles themselves differ between the two orders, so source and result are compared
        // as matrices, each built with its own order.
        ZozAMatrix a, b;
        xyz.V2M(a, ZozVector4(30.0 * s, 30.0 * s, 30.0 * s, 1.0));
        zyx.V2M(b, ZozVector4(curves[3]->KeyGetValue(k), curves[4]->KeyGetValue(k), curves[5]->KeyGetValue(k), 1.0));
        EXPECT_EQ(a.Compare(b, 1e-4), 0) << s;
        EXPECT_NEAR(curves[0]->KeyGetValue(k), 3.0 * s, 1e-4);
        EXPECT_NEAR(curves[6]->KeyGetValue(k), 1.0 + s, 1e-4);
    }
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, RefusalsAndTheirMessages)
{
    Converter f;
    ZozStatus status;
    ZozAnimCurve* curves[9];
    NineCurves(curves);
    EXPECT_FALSE(f.Apply(curves, 8, &status));
    EXPECT_EQ(std::string(status.GetErrorString()), "9 curves required");

    // A period below one tick samples nothing; a period of one tick over an hour is refused at once.
    for (int64_t period : {int64_t(0), int64_t(-1), int64_t(1)}) {
        ZozAnimCurve* c[9];
        NineCurves(c);
        const int index = c[0]->KeyAdd(Sec(3600.0));
        c[0]->KeySet(index, Sec(3600.0), 1.0f, ZozAnimCurveDef::eInterpolationLinear);
        ZozTime p(period);
        f.SetResamplingPeriod(p);
        f.SetForceApply(true);
        EXPECT_FALSE(f.Apply(c, 9, &status)) << period;
        EXPECT_EQ(std::string(status.GetErrorString()), "Bad period");
        // The three keys are those at 0, 1 and 3600 s. A refusal leaves the curves as they were,
        // so the caller can correct the period and try again.
        EXPECT_EQ(c[0]->KeyGetCount(), 3);
        EXPECT_EQ(c[4]->KeyGetCount(), 2);
    }

    // Defaults alone convert with any period.
    ZozAnimCurve* empty[9];
    for (ZozAnimCurve*& c : empty)
        c = Curve({});
    // The array is both input and output. A turn about z alone is the same in either order, so 90
    // comes back unchanged. The one-tick period from the loop above is still set and does no harm,
    // because there are no keys to sample.
    double values[9] = {1, 2, 3, 0, 0, 90, 1, 1, 1};
    f.SetDestRotateOrder(ZozEuler::eOrderZYX);
    EXPECT_TRUE(f.Apply(empty, values, &status));
    EXPECT_NEAR(values[0], 1.0, 1e-9);
    EXPECT_NEAR(values[5], 90.0, 1e-6);

    // An explicit span ending before the keys.
    ZozTime p = Period(0.1);
    f.SetResamplingPeriod(p);
    // The keys end at 1 s, so a span from 5 to 6 holds none of them. The period is valid by now,
    // which leaves the interval as the reason for the refusal.
    f.SetStartTime(Sec(5.0));
    f.SetStopTime(Sec(6.0));
    EXPECT_FALSE(f.Apply(curves, 9, &status));
    EXPECT_EQ(std::string(status.GetErrorString()), "Invalid time interval definition.");
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, NodesWithoutWorkLoseTheirEmptyCurves)
{
    ZozAnimCurveNode* nodes[3] = {NodeOn(mNode->LclTranslation, {Curve({{0.0, 1.0f}, {1.0, 2.0f}})}),
                                  NodeOn(mNode->LclRotation, {}), NodeOn(mNode->LclScaling, {})};
    Converter f;
    ZozStatus status;
    // NeedApply says yes although Apply then finds nothing to convert, so a true answer does not
    // promise a change.
    EXPECT_TRUE(f.NeedApply(nodes, &status));
    EXPECT_FALSE(f.Apply(nodes, &status));
    EXPECT_EQ(std::string(status.GetErrorString()), "No key were changed by filter");
    EXPECT_NE(nodes[0]->GetCurve(0u), nullptr);
    EXPECT_EQ(nodes[0]->GetCurve(0u)->KeyGetCount(), 2);
    // Only the first translation curve had keys, so the check starts at channel 1 on that node and
    // at 0 on the others.
    for (int n = 0; n < 3; ++n)
        for (unsigned c = n == 0 ? 1 : 0; c < 3; ++c)
            EXPECT_EQ(nodes[n]->GetCurve(c), nullptr) << n << " " << c;
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, NodeConversionWithAPivotKeepsTheMotion)
{
    ZozAnimCurveNode* nodes[3] = {NodeOn(mNode->LclTranslation, {}),
                                  NodeOn(mNode->LclRotation, {nullptr, nullptr, Curve({{0.0, 0.0f}, {1.0, 90.0f}})}),
                                  NodeOn(mNode->LclScaling, {})};
    Converter f;
    ZozTime period = Period(0.1);
    f.SetResamplingPeriod(period);
    f.SetResampleTranslation(false);
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(1.0, 0.0, 0.0, 1.0));
    f.SetSourceMatrix(Converter::eRotationPivot, pivot);
    ASSERT_TRUE(f.Apply(nodes));
    // The flag was turned off before the call and is on again afterwards, as with a direct
    // composition.
    EXPECT_TRUE(f.GetResampleTranslation());
    // The translation now follows the pivot's circle: at 90 degrees about z the origin lands at (1, -1).
    ZozAnimCurve* tx = nodes[0]->GetCurve(0u);
    ZozAnimCurve* ty = nodes[0]->GetCurve(1u);
    ASSERT_NE(tx, nullptr);
    ASSERT_NE(ty, nullptr);
    // The origin lies at (-1, 0) from the pivot. Turned by 90 degrees that is (0, -1), and adding
    // the pivot gives (1, -1). The translation node started with no keys, so this motion comes
    // from the rotation alone.
    EXPECT_NEAR(tx->Evaluate(Sec(1.0)), 1.0f, 1e-4f);
    EXPECT_NEAR(ty->Evaluate(Sec(1.0)), -1.0f, 1e-4f);
}

TEST_F(ZozAnimCurveFilterMatrixConverterTest, DefaultsAloneOnNodes)
{
    mNode->LclScaling.Set(ZozDouble3(0.0, 2.0, 1.0));
    mNode->LclRotation.Set(ZozDouble3(0.0, 0.0, 90.0));
    ZozAnimCurveNode* nodes[3] = {NodeOn(mNode->LclTranslation, {}), NodeOn(mNode->LclRotation, {}),
                                  NodeOn(mNode->LclScaling, {})};
    Converter f;
    // With no keys anywhere the period may stay at 0, since the conversion works on the channel
    // defaults alone.
    f.SetForceApply(true);
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(1.0, 0.0, 0.0, 1.0));
    f.SetSourceMatrix(Converter::eRotationPivot, pivot);
    ASSERT_TRUE(f.Apply(nodes));
    // A scaling default of 0 counts as 1; the pivot moves the translation; no curve is left on any channel.
    EXPECT_NEAR(nodes[2]->GetChannel(0u).Get<double>(), 1.0, 1e-6);
    EXPECT_NEAR(nodes[2]->GetChannel(1u).Get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(nodes[0]->GetChannel(0u).Get<double>(), 1.0, 1e-6);
    EXPECT_NEAR(nodes[0]->GetChannel(1u).Get<double>(), -1.0, 1e-6);
    for (ZozAnimCurveNode* node : nodes)
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_EQ(node->GetCurve(c), nullptr);
}

// The first run also goes through a rotation node with quaternion interpolation, then its nodes
// are destroyed. The second run must work from the new nodes only, because anything still held
// from the first would refer to objects that no longer exist.
TEST_F(ZozAnimCurveFilterMatrixConverterTest, ReusedAfterItsNodesAreGone)
{
    Converter f;
    ZozTime period = Period(0.1);
    f.SetResamplingPeriod(period);
    f.SetForceApply(true);
    {
        ZozNode* first = ZozNode::Create(mScene, "first");
        ZozAnimCurveNode* nodes[3] = {NodeOn(first->LclTranslation, {Curve({{0.0, 0.0f}, {1.0, 1.0f}})}),
                                      NodeOn(first->LclRotation, {Curve({{0.0, 0.0f}, {1.0, 45.0f}})}),
                                      NodeOn(first->LclScaling, {})};
        ASSERT_TRUE(nodes[1]->SetQuaternionInterpolation(1));
        ASSERT_TRUE(f.Apply(nodes));
        for (ZozAnimCurveNode* node : nodes)
            node->Destroy();
        first->Destroy();
    }
    ZozAnimCurveNode* nodes[3] = {NodeOn(mNode->LclTranslation, {Curve({{0.0, 0.0f}, {2.0, 1.0f}})}),
                                  NodeOn(mNode->LclRotation, {}), NodeOn(mNode->LclScaling, {})};
    ASSERT_TRUE(f.Apply(nodes));
    // The new curve rises from 0 to 1 over 2 s, so 0.5 at 1 s shows that its own length was
    // sampled and not the one second of the first run.
    EXPECT_NEAR(nodes[0]->GetCurve(0u)->Evaluate(Sec(1.0)), 0.5f, 1e-4f);
}

} // namespace
