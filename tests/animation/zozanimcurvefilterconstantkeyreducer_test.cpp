// The constant key reducer: runs of keys inside the value band, the keep switches, cubic keys, the thresholds of
// transform nodes and the IO settings that supply them.

#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"

#include <string>

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoziosettings.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Runs the reducer on whole curves, on animation nodes and against a settings tree. Short curves
// are checked against hand-written rows, and a curve of 30000 keys against a plain vector walk
// that reads its band from the filter under test. Node tests show that the threshold comes from
// the node's transform kind while the caller's own tolerance survives. The last test switches one
// filter from export to import mode, so its second half depends on the settings of the first.
class ZozAnimCurveFilterConstantKeyReducerTest : public zudavi_test::CurveFilterTest
{
};

// Value i of a row sits at second i. The expected list holds the values that are left, so an empty
// list means the curve lost all its keys.
struct ReduceRow
{
    std::vector<float> mValues;
    bool mKeepOne;
    bool mKeepEnds;
    std::vector<float> mExpected;
};

// In the third row, the keys at 2 and 3 go because their neighbours from k - 1 to k + 2 are all 1.
// The key at 1 sees the leading 0, and those at 4 and 5 see the trailing 0, so three 1s remain.
// The row 0, 1, 2, 3 loses nothing, yet Apply still has to return true.
TEST_F(ZozAnimCurveFilterConstantKeyReducerTest, RunsInsideTheBandGo)
{
    const ReduceRow rows[] = {
        {{1, 1, 1, 1, 1}, false, false, {}},
        {{1, 1, 1, 1, 1}, true, false, {1}},
        {{0, 1, 1, 1, 1, 1, 0}, false, false, {0, 1, 1, 1, 0}},
        {{1, 1, 1, 1, 1}, false, true, {1, 1}},
        {{0, 1, 2, 3}, false, false, {0, 1, 2, 3}},
        // The key that fails the band is passed over, so the 5 beside the 2s stays.
        {{2, 2, 2, 5, 5, 5, 5, 5}, false, false, {2, 2, 5}},
        {{1, 1.005f, 0.995f, 1, 1}, false, false, {}},
    };
    for (const ReduceRow& row : rows) {
        ZozAnimCurve* c = Curve({});
        for (size_t i = 0; i < row.mValues.size(); ++i) {
            const int index = c->KeyAdd(Sec(double(i)));
            c->KeySet(index, Sec(double(i)), row.mValues[i], ZozAnimCurveDef::eInterpolationLinear);
        }
        ZozAnimCurveFilterConstantKeyReducer f;
        f.SetKeepOneKey(row.mKeepOne);
        f.SetKeepFirstAndLastKeys(row.mKeepEnds);
        ZozStatus status;
        EXPECT_TRUE(f.Apply(*c, &status));
        EXPECT_FALSE(status.Error());
        EXPECT_EQ(Values(c), row.mExpected) << row.mValues.size() << " keys";
    }
}

// The walk over plain values, removing run by run from a vector: the reference for long curves, which the filter
// walks with its far keys set aside.
std::vector<float> ReferenceReduction(std::vector<float> v, double tolerance)
{
    // Key k counts as constant when the keys from k - 1 to k + 2 lie in the band, limits included.
    // Indices before 0 or after last are skipped, so the ends of the curve need fewer neighbours.
    auto constant = [&](int k, int last, double low, double high) {
        for (int i = k + 2; i >= k - 1; --i)
            if (i >= 0 && i <= last && !(low <= v[size_t(i)] && v[size_t(i)] <= high))
                return false;
        return true;
    };
    int stop = int(v.size()) - 1;
    int i = stop;
    // Walks from the last key to the first. For 2, 2, 2, 5, 5, 5, 5, 5 the run at indices 4 to 7
    // goes first and the walk resumes at 2. Keys 2 and 1 still see the 5 at index 3, key 0 does
    // not, and 2, 2, 5 is left.
    while (i >= 0) {
        // The band is centred on the key that starts the run and is not moved as the run grows, so
        // a slow drift cannot carry it along.
        const double low = v[size_t(i)] - tolerance, high = v[size_t(i)] + tolerance;
        if (!constant(i, stop, low, high)) {
            --i;
            continue;
        }
        // The run grows downwards from i: j is its lowest key, n its length and next the key where
        // the walk goes on.
        int j = i, n = 0, next;
        for (;;) {
            ++n;
            if (j <= 0) {
                next = j - 1;
                break;
            }
            if (!constant(j - 1, stop, low, high)) {
                // Key j - 1 has just failed the band, so it stays and is not tried as the start of
                // a new run.
                next = j - 2;
                break;
            }
            --j;
        }
        if (n == int(v.size()))
            v.clear();
        else
            v.erase(v.begin() + j, v.begin() + j + n);
        // Keeps stop on the last index of the shortened vector. Later windows then look across the
        // gap at the keys that moved down.
        stop -= n;
        i = next;
    }
    return v;
}

TEST_F(ZozAnimCurveFilterConstantKeyReducerTest, LongCurvesGiveTheRunByRunResult)
{
    const int count = 30000;
    std::vector<float> values;
    // Every third block of seven keys is flat at 2. The blocks between follow i % 5 in even
    // stretches of 300 keys and are flat at 0 in odd ones, so long runs, short runs and
    // irreducible parts alternate. Keys 301 to 314, for example, are 0, and 315 to 321 are 2.
    for (int i = 0; i < count; ++i)
        values.push_back((i / 7) % 3 == 0 ? 2.0f : float(i % 5) * ((i / 300) % 2 == 0 ? 1.0f : 0.0f));
    ZozAnimCurve* c = Curve({});
    c->ResizeKeyBuffer(count);
    for (int i = 0; i < count; ++i) {
        const int index = c->KeyAdd(Sec(i));
        c->KeySet(index, Sec(i), values[size_t(i)], ZozAnimCurveDef::eInterpolationLinear);
    }
    ZozAnimCurveFilterConstantKeyReducer f;
    EXPECT_TRUE(f.Apply(*c));
    const std::vector<float> expected = ReferenceReduction(values, f.GetValueTolerance());
    // Without this check the comparison could pass on a curve where nothing was reducible.
    ASSERT_LT(expected.size(), size_t(count));
    EXPECT_EQ(Values(c), expected);
    // Values alone cannot show a misplaced key, since many are equal; strictly rising times can.
    for (int k = 1; k < c->KeyGetCount(); ++k)
        ASSERT_LT(c->KeyGetTime(k - 1), c->KeyGetTime(k)) << k;
}

TEST_F(ZozAnimCurveFilterConstantKeyReducerTest, UserTangentsAndTheSpanKeepKeys)
{
    ZozAnimCurve* c = Steps({1, 1, 1, 1, 1});
    // The value stays at 1, inside the band, so it is the user tangent alone that makes this key
    // fail.
    c->KeySet(2, Sec(2), 1, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser);
    ZozAnimCurveFilterConstantKeyReducer f;
    EXPECT_TRUE(f.Apply(*c));
    // Every key whose window k - 1 .. k + 2 holds the user key stays: only the last one goes.
    EXPECT_EQ(c->KeyGetCount(), 4);
    EXPECT_EQ(c->KeyGetTangentMode(2), ZozAnimCurveDef::eTangentUser);

    ZozAnimCurve* d = Steps({1, 1, 1, 1, 1, 1, 1});
    // Both limits belong to the span: the keys at 2, 3 and 4 go, although all seven have the same
    // value.
    f.SetStartTime(Sec(2));
    f.SetStopTime(Sec(4));
    EXPECT_TRUE(f.Apply(*d));
    EXPECT_EQ(Times(d), (std::vector<double>{0, 1, 5, 6}));

    f.Reset();
    EXPECT_EQ(f.GetStartTime().Get(), ZozTime::sMinusInfinite);
    // Reset brings back float constants widened to double. 0.009f becomes 0.008999999612569809, so
    // an exact comparison with the double 0.009 would fail.
    EXPECT_EQ(f.GetValueTolerance(), double(0.009f));
    EXPECT_EQ(f.GetDerivativeTolerance(), 0.008999999612569809);
    EXPECT_EQ(f.GetTranslationThreshold(), 9.000000136438757e-05);
    EXPECT_EQ(f.GetScalingThreshold(), 0.004000000189989805);
}

TEST_F(ZozAnimCurveFilterConstantKeyReducerTest, NodesUseTheThresholdOfTheirKind)
{
    // Builds a new curve on each call, so no two channels share keys that the filter could remove.
    auto wobble = [&] { return Steps({1, 1.0001f, 1, 1.0001f, 1}); };
    ZozAnimCurveNode* t = NodeOn(mNode->LclTranslation, {wobble(), wobble(), wobble()});
    ZozAnimCurveNode* r = NodeOn(mNode->LclRotation, {wobble(), wobble(), wobble()});
    ZozAnimCurveFilterConstantKeyReducer f;
    // Far wider than the wobble: if the nodes used this tolerance, the translation curves would be
    // emptied too.
    f.SetValueTolerance(0.5);
    EXPECT_TRUE(f.Apply(*t));
    EXPECT_TRUE(f.Apply(*r));
    EXPECT_EQ(t->GetCurve(0u)->KeyGetCount(), 5) << "0.0001 is not constant under 0.00009";
    EXPECT_EQ(r->GetCurve(2u)->KeyGetCount(), 0) << "but it is under 0.009";
    EXPECT_EQ(f.GetValueTolerance(), 0.5);

    ZozAnimCurveNode* stepped = NodeOn(mNode->LclScaling, {Curve({{0, 1, ZozAnimCurveDef::eInterpolationConstant},
                                                                  {1, 1, ZozAnimCurveDef::eInterpolationConstant},
                                                                  {2, 1, ZozAnimCurveDef::eInterpolationConstant}})});
    // False here means refusal, not merely that no key went: the translation node above also kept
    // its keys and returned true.
    EXPECT_FALSE(f.Apply(*stepped));
    EXPECT_EQ(stepped->GetCurve(0u)->KeyGetCount(), 3);

    // The wobble of 0.0001 is well under the scaling threshold of 0.004, so it is the quaternion
    // interpolation that keeps these five keys.
    ZozAnimCurveNode* quaternion = NodeOn(mNode->LclScaling, {wobble()});
    ASSERT_TRUE(quaternion->SetQuaternionInterpolation(2));
    EXPECT_FALSE(f.Apply(*quaternion));
    EXPECT_EQ(quaternion->GetCurve(0u)->KeyGetCount(), 5);
}

TEST_F(ZozAnimCurveFilterConstantKeyReducerTest, SetModesReadsTheSettingsTree)
{
    ZozIOSettings* settings = ZozIOSettings::Create(mManager, "settings");
    ASSERT_NE(settings, nullptr);
    const char* group = "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|";
    // Four different values, so a threshold read from a neighbouring setting would show.
    settings->SetDoubleProp((std::string(group) + "CurveFilterCstKeyRedTPrec").c_str(), 0.5);
    settings->SetDoubleProp((std::string(group) + "CurveFilterCstKeyRedRPrec").c_str(), 0.25);
    settings->SetDoubleProp((std::string(group) + "CurveFilterCstKeyRedSPrec").c_str(), 0.125);
    settings->SetDoubleProp((std::string(group) + "CurveFilterCstKeyRedOPrec").c_str(), 2.0);

    ZozAnimCurveFilterConstantKeyReducer f;
    f.SetModes(true, *settings);
    EXPECT_EQ(f.GetTranslationThreshold(), 0.5);
    EXPECT_EQ(f.GetRotationThreshold(), 0.25);
    EXPECT_EQ(f.GetScalingThreshold(), 0.125);
    EXPECT_EQ(f.GetDefaultThreshold(), 2.0);
    EXPECT_FALSE(f.GetKeepOneKey());

    // The import side has no such settings: the exact double defaults, and one key kept.
    f.SetModes(false, *settings);
    // The tree still holds 0.5 for translation, so this also shows that import mode does not read
    // the export group. These are plain double literals, unlike the widened floats after Reset.
    EXPECT_EQ(f.GetTranslationThreshold(), 0.00009);
    EXPECT_EQ(f.GetRotationThreshold(), 0.009);
    EXPECT_EQ(f.GetScalingThreshold(), 0.004);
    EXPECT_EQ(f.GetDefaultThreshold(), 0.009);
    EXPECT_TRUE(f.GetKeepOneKey());
}

} // namespace
