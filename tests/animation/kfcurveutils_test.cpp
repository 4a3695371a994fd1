// Merging an overlay curve into a base curve: the covered stretch, the two seams, and the copies.

#include "zudavi/animation/kfcurveutils.h"

#include "tests/animation/kfcurve_fixture.h"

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
    KFCurve* base = Build({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    KFCurve* overlay = Build({{1.5, 10}, {2.5, 20}});
    KFCurve* result = NewCurve();
    KFCurveUtils::Merge(*base, *overlay, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 1, 1.5, 2.5, 3, 4}));
    EXPECT_EQ(result->KeyGetValue(2), 10.0f);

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
    KFCurve* result = Build({{9, 9}});
    KFCurveUtils::Merge(*base, *cover, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 3}));
    KFCurveUtils::Merge(*base, *empty, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{1, 2}));
    KFCurveUtils::Merge(*empty, *cover, *result);
    EXPECT_EQ(Seconds(result), (std::vector<double>{0, 3}));
    KFCurve* untouched = Build({{9, 9}});
    KFCurveUtils::Merge(*empty, *empty, *untouched);
    EXPECT_EQ(Seconds(untouched), (std::vector<double>{9}));
}

TEST_F(KFCurveUtilsMerge, UserSeamsFollowTheBase)
{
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
    EXPECT_EQ(result->KeyGet(2).mData[1], 1.0f);
    EXPECT_EQ(overlay->KeyGetFlags(1) & KFCURVE_TANGEANT_ALL, KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT)
        << "the overlay's shared attribute is separated, not changed";
}

} // namespace
