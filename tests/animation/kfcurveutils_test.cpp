// Merging an overlay curve into a base curve: the covered stretch, the two seams, and the copies.

#include "zudavi/animation/kfcurveutils.h"

#include "tests/animation/kfcurve_fixture.h"
#include "tests/animation/kfcurvenode_fixture.h"
#include "zudavi/base/zozstatus.h"

using namespace zudavi;
using zudavi_test::KeyRow;
using zudavi_test::Sec;

namespace {

class KFCurveUtilsMerge : public zudavi_test::KFCurveTest
{
protected:
    static std::vector<double> Seconds(KFCurve* c)
    {
        std::vector<double> out;
        for (int i = 0; i < c->KeyGetCount(); ++i)
            out.push_back(c->KeyGetTime(i).GetSecondDouble());
        return out;
    }
};

constexpr int kUser = zudavi_test::kCubicUser;

TEST_F(KFCurveUtilsMerge, OverlayReplacesItsStretch)
{
    // The overlay spans 1.5 to 2.5, so the base key at 2 is the one dropped. Keys 0 and 1 stay in
    // front, which puts the first overlay key, value 10, at index 2.
    KFCurve* base = Build({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    KFCurve* overlay = Build({{1.5, 10}, {2.5, 20}});
    KFCurve* result = NewCurve();
    KFCurveUtils::Merge(*base, *overlay, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 1, 1.5, 2.5, 3, 4}));
    EXPECT_EQ(result->KeyGetValue(2), 10.0f);

    // Here the overlay's ends fall exactly on base keys. The covered stretch includes both ends,
    // so four keys come out instead of six and index 1 holds the overlay's 7, not the base's 1.
    // The six keys of the first merge must also be gone from the result.
    KFCurve* exact = Build({{1, 7}, {3, 9}});
    KFCurveUtils::Merge(*base, *exact, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 1, 3, 4}));
    EXPECT_EQ(result->KeyGetValue(1), 7.0f);
}

TEST_F(KFCurveUtilsMerge, CoveringOrEmptyCurvesGiveCopies)
{
    KFCurve* base = Build({{1, 1}, {2, 2}});
    KFCurve* cover = Build({{0, 5}, {3, 6}});
    KFCurve* empty = NewCurve();
    // Starts with a key at 9 that no input has, so a merge that added to its target instead of
    // replacing it would show.
    KFCurve* result = Build({{9, 9}});
    KFCurveUtils::Merge(*base, *cover, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 3}));
    KFCurveUtils::Merge(*base, *empty, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{1, 2}));
    KFCurveUtils::Merge(*empty, *cover, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 3}));
    // Two empty inputs are the exception to the copying: the target keeps its own key at 9 instead
    // of becoming empty.
    KFCurve* untouched = Build({{9, 9}});
    KFCurveUtils::Merge(*empty, *empty, *untouched);
    EXPECT_EQ(Seconds(untouched), (std::vector<double>{9}));
}

TEST_F(KFCurveUtilsMerge, UserSeamsFollowTheBase)
{
    // The overlay covers base key 1 and cuts two base segments, 0 to 1 at 0.5 and 1 to 2 at 1.5.
    // Slopes stored for the old segment ends no longer fit there, so both seams need new tangents.
    KFCurve* base = Build({{0, 0, kUser, 1, 1}, {1, 1, kUser, 1, 1}, {2, 2, kUser, 1, 1}, {3, 3, kUser, 1, 4}});
    KFCurve* overlay = Build({{0.5, 0.5}, {1.5, 1.5}});
    KFCurve* result = NewCurve();
    KFCurveUtils::Merge(*base, *overlay, *result);
    ASSERT_EQ(Seconds(result), (std::vector<double>{0, 0.5, 1.5, 2, 3}));
    // Key 0's next-left slope: the base's slope at the first overlay time.
    EXPECT_EQ(result->KeyGet(0).mData[1], base->EvaluateRightDerivative(Sec(0.5)));
    // The last overlay key: user with break, right slope from the base, next-left slope of base key 1.
    EXPECT_EQ(result->KeyGetFlags(2) & KFCURVE_TANGEANT_ALL, KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK);
    EXPECT_EQ(result->KeyGet(2).mData[0], base->EvaluateLeftDerivative(Sec(1.5)));
    // A key stores the left slope of the key after it. The slope arriving at the base key at 2 was
    // held by the dropped base key 1, so it has to move to this key or be lost.
    EXPECT_EQ(result->KeyGet(2).mData[1], 1.0f);
    EXPECT_EQ(overlay->KeyGetFlags(1) & KFCURVE_TANGEANT_ALL, KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT)
        << "the overlay's shared attribute is separated, not changed";
}

} // namespace

namespace {

using zudavi_test::kCubicAuto;
using zudavi_test::kLinear;

class KFCurveUtilsTest : public zudavi_test::KFCurveTest
{
protected:
    static std::vector<double> Times(KFCurve* c)
    {
        std::vector<double> out;
        for (int i = 0; i < c->KeyGetCount(); ++i)
            out.push_back(c->KeyGetTime(i).GetSecondDouble());
        return out;
    }
};

TEST_F(KFCurveUtilsTest, CompareCurveWithinDoubleEpsilon)
{
    KFCurve* a = Build({{0, 0}, {1, 2}, {2, 1}});
    KFCurve* copy = NewCurve();
    copy->CopyFrom(*a, true);
    EXPECT_TRUE(KFCurveUtils::CompareCurve(a, copy));
    // The first value is off by 1e-12, tiny but thousands of times the double epsilon of about
    // 2.2e-16, so the curves count as different.
    KFCurve* off = Build({{0, 1e-12f}, {1, 2}, {2, 1}});
    EXPECT_FALSE(KFCurveUtils::CompareCurve(a, off));
    KFCurve* linear = Build({{0, 0, kLinear}, {1, 2}, {2, 1}});
    EXPECT_FALSE(KFCurveUtils::CompareCurve(a, linear));
    EXPECT_TRUE(KFCurveUtils::CompareCurve(NewCurve(), NewCurve()));
}

TEST_F(KFCurveUtilsTest, GlobalQueriesAndTheLastError)
{
    unsigned result = 99;
    ZozStatus status;
    EXPECT_FALSE(KFCurveUtils::GetGlobalInterpolation(result, *NewCurve(), &status));
    EXPECT_EQ(result, 0u);
    EXPECT_STREQ(status.GetErrorString(), "No keys");
    // The last error is read without naming a curve and outlives the call that set it, so the
    // order of this test matters: the empty curve leaves 0, the next query 1.
    EXPECT_EQ(KFCurveUtils::GetLastErrorID(), 0);

    KFCurve* mixed = Build({{0, 0, kLinear}, {1, 1}, {2, 2}});
    EXPECT_TRUE(KFCurveUtils::GetGlobalInterpolation(result, *mixed, nullptr));
    EXPECT_EQ(result, 12u);
    EXPECT_EQ(KFCurveUtils::GetLastErrorID(), 1);
    KFCurve* autos = Build({{0, 0}, {1, 1}});
    EXPECT_TRUE(KFCurveUtils::GetGlobalTangeant(result, *autos, nullptr));
    EXPECT_EQ(result, 0x100u);
    // Nothing but a curve without keys resets the error.
    EXPECT_EQ(KFCurveUtils::GetLastErrorID(), 1);
}

TEST_F(KFCurveUtilsTest, CountsInTheirOrder)
{
    constexpr int kCubic = KFCURVE_INTERPOLATION_CUBIC;
    // Tangent bits are matched as a whole: 0x900 contains 0x100 and 0xC00 contains 0x400, yet each
    // has its own counter. Just 0x400 occurs twice, so one counter alone reaches 2.
    KFCurve* curve = Build({{0, 0, zudavi_test::kConstant},
                            {1, 0, kLinear},
                            {2, 0, kCubic | 0x100},
                            {3, 0, kCubic | 0x900},
                            {4, 0, kCubic | 0x400},
                            {5, 0, kCubic | 0x400},
                            {6, 0, kCubic | 0xC00},
                            {7, 0, kCubic | 0x200}});
    // Prefilled with 9 so that counters added to, instead of started from zero, would fail.
    int counts[7] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(KFCurveUtils::GetInterpolationAndTangeantCount(*curve, counts));
    const int kExpected[7] = {1, 1, 1, 1, 2, 1, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(counts[i], kExpected[i]) << i;
}

TEST_F(KFCurveUtilsTest, ConvertCurveKeepsOrSamples)
{
    KFCurve* source = Build({{0, 0}, {1, 3}, {2, 1}, {3, 2}});
    KFCurve* user = NewCurve();
    // A cubic source turns into user tangents without sampling: four keys remain, where a 0.25
    // second grid from 0 to 3 would give 13.
    KFCurveUtils::ConvertCurve(*source, *user, KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_USER, Sec(0.25));
    EXPECT_EQ(user->KeyGetCount(), 4);
    for (double t = 0; t <= 3.0; t += 0.1)
        EXPECT_NEAR(user->Evaluate(Sec(t)), source->Evaluate(Sec(t)), 1e-4) << t;

    KFCurve* linear = NewCurve();
    KFCurveUtils::ConvertCurve(*source, *linear, KFCURVE_INTERPOLATION_LINEAR, 0, Sec(0.5));
    EXPECT_EQ(Times(linear), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3}));
    EXPECT_EQ(linear->KeyGetFlags(1) & KFCURVE_INTERPOLATION_ALL, KFCURVE_INTERPOLATION_LINEAR);
    EXPECT_FLOAT_EQ(linear->KeyGetValue(1), source->Evaluate(Sec(0.5)));
}

TEST_F(KFCurveUtilsTest, ResampleGrids)
{
    KFCurve* source = Build({{0, 0, kLinear}, {10, 10, kLinear}});
    ZozTime start = Sec(0), stop = Sec(10), period = Sec(3);
    for (bool keyStop : {true, false}) {
        KFCurve* target = NewCurve();
        KFCurveUtils::Resample(*source, *target, start, stop, period, KFCURVE_INTERPOLATION_CUBIC,
                               KFCURVE_TANGEANT_AUTO, keyStop);
        // The grid counts from the start, and 12 would pass the stop. As 10 is off the grid,
        // keyStop decides whether it gets a key.
        std::vector<double> expected = {0, 3, 6, 9};
        if (keyStop)
            expected.push_back(10);
        EXPECT_EQ(Times(target), expected) << keyStop;
        EXPECT_FLOAT_EQ(target->KeyGetValue(1), 3.0f);
        EXPECT_EQ(target->KeyGetFlags(0), 0x2108);
        KFCurve* kinds = NewCurve();
        // This overload is given no kind, so the keys take the source's, here linear, while the
        // call above forces cubic.
        KFCurveUtils::Resample(*source, *kinds, start, stop, period, keyStop);
        EXPECT_EQ(Times(kinds), expected);
        EXPECT_EQ(kinds->KeyGetFlags(1) & KFCURVE_INTERPOLATION_ALL, KFCURVE_INTERPOLATION_LINEAR);
    }
    // No period, no range: nothing.
    KFCurve* untouched = Build({{0, 5}});
    ZozTime zero = Sec(0);
    KFCurveUtils::Resample(*source, *untouched, start, stop, zero, true);
    KFCurveUtils::Resample(*source, *untouched, stop, start, period, true);
    EXPECT_EQ(untouched->KeyGetCount(), 1);
}

TEST_F(KFCurveUtilsTest, ResampleInPlaceSnapsToTheGrid)
{
    struct Case
    {
        double mStart;
        bool mSnap;
        std::vector<double> mTimes;
    };
    // The samples replace [start, 3], the old key at 3 included. Snapping moves the first sample up to the next
    // grid time, unless the grid time below start is not past 0.
    const Case kCases[] = {{1.5, false, {0, 1.5, 2.5}}, {1.5, true, {0, 2, 3}}, {0.5, true, {0, 0.5, 1.5, 2.5}}};
    // The period is 1. From 1.5 the samples are 1.5 and 2.5, as 3.5 is past the end. Snapped, 1.5
    // rises to 2 and gives 2 and 3. A start of 0.5 has grid time 0 below it, so it stays put. The
    // key at 0 lies before each start and survives.
    for (const Case& c : kCases) {
        KFCurve* curve = Build({{0, 0, kLinear}, {3, 3, kLinear}});
        KFCurveUtils::Resample(*curve, Sec(1), Sec(c.mStart), Sec(3), c.mSnap);
        EXPECT_EQ(Times(curve), c.mTimes) << c.mSnap;
    }
}

TEST_F(KFCurveUtilsTest, TimeOffsetsOutsideTheKeys)
{
    // The offset is what must be added to reach the nearest end key: -1 + 2 = 1 and 6 - 2 = 4.
    // Times between the keys give 0.
    KFCurve* curve = Build({{1, 0}, {4, 1}});
    ZozTime before = Sec(-1), inside = Sec(2), after = Sec(6);
    EXPECT_EQ(KFCurveUtils::FindTimeOffsetBefore(*curve, before), Sec(2));
    EXPECT_EQ(KFCurveUtils::FindTimeOffsetBefore(*curve, inside), ZozTime(0));
    EXPECT_EQ(KFCurveUtils::FindTimeOffsetAfter(*curve, after), Sec(-2));
    EXPECT_EQ(KFCurveUtils::FindTimeOffsetAfter(*curve, inside), ZozTime(0));
    // The curve is read in place: its keys are still there.
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(KFCurveUtils::FindTimeOffsetAfter(*NewCurve(), after), ZozTime(0));
}

} // namespace

namespace {

class KFCurveUtilsConvertTree : public zudavi_test::KFCurveNodeTest
{
};

TEST_F(KFCurveUtilsConvertTree, EveryCurveOfTheTreeTakesTheKind)
{
    // The keyed curves sit one level below the root, so the conversion has to descend to reach
    // them.
    KFCurveNode* root = Keep(KFCurveNodeCreate("Root", nullptr, nullptr));
    KFCurveNode* t = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "T");
    t->CreateFCurve();
    root->Add(t);
    Keys(t->Get(0), {{0, 0, zudavi_test::kLinear}, {1, 1, zudavi_test::kConstant}});
    Keys(t->Get(2), {{0, 0, zudavi_test::kCubicUser, 1, 1}});
    KFCurveUtils::ConvertCurveInterpolationRecursive(KFCURVE_INTERPOLATION_CUBIC, KFCURVE_TANGEANT_AUTO, *root);
    // Linear, constant and user cubic keys must all end with the same masked flags. Bits outside
    // 0x7F0E are not compared.
    for (int c : {0, 2}) {
        KFCurve* curve = t->Get(c)->FCurveGet();
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            EXPECT_EQ(curve->KeyGetFlags(i) & 0x7F0E, 0x2108) << c << " " << i;
    }
    EXPECT_EQ(t->Get(0)->FCurveGet()->KeyGet(0).GetWeight(0), 3333);
}

} // namespace
