// The property converters over real curve nodes and keyed curves: a node's "Lcl Translation" and "Lcl Rotation"
// animated on a stack's base layer, converted between axis systems.

#include "tests/sceneops/curve_scene_fixture.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/objects/zozpropertyflags.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;
typedef ZozConversionMatrix::Vector V;

// The slopes belong to the segment that starts at this key. With {0, 5, 2.0f, 0.5f} the curve
// leaves time 0 at slope 2 and reaches the next key at slope 0.5, so a left slope read back at
// index 1 is the number written in key 0.
struct CurveKey
{
    int64_t mTime;
    float mValue;
    // Right slope and the slope into the next key, as user tangents.
    float mRight;
    float mNextLeft;
};

// The tests build channels with CurveNodeOf and CubicCurve or Keyed, run one converter on a
// property of mNode, then compare three things separately: the property's own value, the curve
// node's channel defaults, and the curves with their keys. The converters can change one of these
// and leave another alone.
class ZozConversionMatrixCurvesOnNodes : public zudavi_test::CurveSceneTest
{
protected:
    // A curve on the channel of the node with cubic keys and user tangents.
    ZozAnimCurve* CubicCurve(ZozAnimCurveNode* node, unsigned channel, std::initializer_list<CurveKey> keys)
    {
        ZozAnimCurve* curve = node->CreateCurve(node->GetName(), channel);
        EXPECT_NE(curve, nullptr);
        curve->KeyModifyBegin();
        for (const CurveKey& key : keys) {
            // KeySet needs the index that KeyAdd returns for the time. The lists in this document
            // are in ascending time, so adding a later key does not shift the ones before it.
            const int index = curve->KeyAdd(ZozTime(key.mTime));
            curve->KeySet(index, ZozTime(key.mTime), key.mValue, ZozAnimCurveDef::eInterpolationCubic,
                          ZozAnimCurveDef::eTangentUser, key.mRight, key.mNextLeft);
        }
        curve->KeyModifyEnd();
        return curve;
    }
    // The value is set before the node is requested, and the tests count on the channel defaults
    // starting out equal to it. A node that a conversion leaves alone therefore still reads the
    // numbers passed in here.
    ZozAnimCurveNode* CurveNodeOf(ZozProperty& property, V value)
    {
        property.Set(ZozDouble3(value[0], value[1], value[2]));
        ZozAnimCurveNode* node = property.GetCurveNode(mBase, true);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Reads what the channels hold themselves, apart from curves and from the property's value.
    // Compare with ValueOf, which asks the property: after a conversion the two may differ on
    // purpose, as when a node without curves is resampled.
    static V DefaultsOf(ZozAnimCurveNode* node)
    {
        V v(0, 0, 0);
        for (unsigned j = 0; j < 3; ++j)
            v[int(j)] = node->GetChannel(j).Get<double>();
        return v;
    }
    static V ValueOf(const ZozProperty& p)
    {
        const ZozDouble3 v = p.Get<ZozDouble3>();
        return V(v[0], v[1], v[2]);
    }
    // Compares component by component, so a failure names the axis that is off. The default
    // tolerance suits doubles; key values are floats and are checked elsewhere with wider limits.
    static void ExpectNear(const V& actual, const V& expected, const char* label, double tolerance = 1e-9)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << label << " [" << i << "]";
    }
    // The keys of a curve as they were before a conversion, with its values between keys.
    struct Snapshot
    {
        std::vector<int64_t> mTimes;
        // The first three run parallel to mTimes, one entry per key. mBetween has one entry per
        // gap, so n keys give n - 1 values and entry i lies between keys i and i + 1.
        std::vector<float> mValues, mRight, mLeft, mBetween;
        std::vector<ZozAnimCurveDef::EInterpolationType> mInterpolations;
        std::vector<ZozAnimCurveDef::ETangentMode> mModes;
    };
    // Copies everything out by value. That matters because a conversion edits the same curve
    // objects in place, so nothing read through the pointer afterwards would show the earlier
    // state.
    static Snapshot Snap(ZozAnimCurve* curve)
    {
        Snapshot s;
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            s.mTimes.push_back(curve->KeyGetTime(i).Get());
            s.mValues.push_back(curve->KeyGetValue(i));
            s.mRight.push_back(curve->KeyGetRightDerivative(i));
            s.mLeft.push_back(curve->KeyGetLeftDerivative(i));
            s.mInterpolations.push_back(curve->KeyGetInterpolation(i));
            s.mModes.push_back(curve->KeyGetTangentMode(i));
            // Samples halfway between this key and the previous one, in integer time: keys at 0
            // and 20 are sampled at 10, keys at 0 and 5 at 2. The first key has no predecessor and
            // adds no sample.
            if (i > 0)
                s.mBetween.push_back(curve->Evaluate(ZozTime((s.mTimes[size_t(i) - 1] + s.mTimes[size_t(i)]) / 2)));
        }
        return s;
    }
    // The curve holds the snapshot's keys, multiplied by the sign, at the same times and with the same modes.
    static void ExpectKeys(ZozAnimCurve* curve, const Snapshot& before, float sign, const char* label)
    {
        ASSERT_NE(curve, nullptr) << label;
        const Snapshot after = Snap(curve);
        EXPECT_EQ(after.mTimes, before.mTimes) << label;
        EXPECT_EQ(after.mInterpolations, before.mInterpolations) << label;
        EXPECT_EQ(after.mModes, before.mModes) << label;
        // The loops below index both snapshots by the size of the earlier one, so a differing key
        // count has to end the check here.
        ASSERT_EQ(after.mValues.size(), before.mValues.size()) << label;
        for (size_t i = 0; i < before.mValues.size(); ++i) {
            // Flipping the sign of a float loses nothing, so values must match exactly. Slopes get
            // the few units of rounding that EXPECT_FLOAT_EQ allows; a zero slope that turns into
            // -0 still compares equal.
            EXPECT_EQ(after.mValues[i], sign * before.mValues[i]) << label << " value " << i;
            EXPECT_FLOAT_EQ(after.mRight[i], sign * before.mRight[i]) << label << " right " << i;
            EXPECT_FLOAT_EQ(after.mLeft[i], sign * before.mLeft[i]) << label << " left " << i;
        }
        // Values between keys depend on the tangents as well as on the keys. Negating the key
        // values but not the slopes would bend the segments differently and show up here.
        for (size_t i = 0; i < before.mBetween.size(); ++i)
            EXPECT_NEAR(after.mBetween[i], sign * before.mBetween[i], 1e-4) << label << " between " << i;
    }
};

} // namespace

// Going from Y up to Z up turns (x, y, z) into (x, -z, y), so the value (1, 2, 3) becomes (1, -3,
// 2). The defaults must follow the same rule, and the curves must change channel to match.
TEST_F(ZozConversionMatrixCurvesOnNodes, TranslationCurvesMoveAndTheFlippedOneIsNegated)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclTranslation, V(1, 2, 3));
    ASSERT_EQ(node->GetChannelsCount(), 3u);
    ZozAnimCurve* x = CubicCurve(node, 0, {{0, 1, 0.5f, 0.25f}, {10, 2, 0.0f, 0.0f}});
    ZozAnimCurve* y = CubicCurve(node, 1, {{0, 3, 1.0f, -1.0f}, {10, 4, 0.0f, 0.0f}});
    ZozAnimCurve* z = CubicCurve(node, 2, {{0, 5, 2.0f, 0.5f}, {20, 6, -0.5f, 0.0f}, {30, -1, 0.0f, 0.0f}});
    // Taken before the conversion, and named after the source channel. After it, sz still
    // describes the curve z points to, although that curve then sits on channel 1.
    const Snapshot sx = Snap(x), sy = Snap(y), sz = Snap(z);
    // The tangents really are there to be negated.
    ASSERT_EQ(sz.mRight, std::vector<float>({2.0f, -0.5f, 0.0f}));
    // This is the incoming slope given with key 0, read at key 1. It differs from the outgoing
    // slope of -0.5 there, so a mix-up of the two sides would be noticed.
    ASSERT_EQ(sz.mLeft[1], 0.5f);

    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertTranslationProperty(mNode->LclTranslation);

    ExpectNear(ValueOf(mNode->LclTranslation), V(1, -3, 2), "value");
    ExpectNear(DefaultsOf(node), V(1, -3, 2), "defaults");
    // Y goes to Z unchanged, Z arrives on Y negated, X stays; each channel holds exactly one curve.
    for (unsigned j = 0; j < 3; ++j)
        EXPECT_EQ(node->GetCurveCount(j), 1) << j;
    // Comparing pointers shows that the curve objects themselves change channel. Code holding a
    // curve pointer across the conversion still has a live curve, but perhaps on another channel.
    EXPECT_EQ(node->GetCurve(0), x);
    EXPECT_EQ(node->GetCurve(1), z);
    EXPECT_EQ(node->GetCurve(2), y);
    ExpectKeys(x, sx, 1.0f, "x");
    ExpectKeys(y, sy, 1.0f, "y");
    // The keys 5, 6 and -1 end as -5, -6 and 1, and the slope 2 leaving the first key ends as -2.
    ExpectKeys(z, sz, -1.0f, "z");
}

// When no axis changes place, the converted angles are the source angles with some signs flipped.
// The existing keys can then be kept with their times, cubic interpolation and tangents, and no
// resampling is needed.
TEST_F(ZozConversionMatrixCurvesOnNodes, RotationBetweenSystemsDifferingOnlyInSignsMovesNoKey)
{
    // Mirroring X keeps rotations about X and negates those about Y and Z.
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(10, 20, 30));
    ZozAnimCurve* x = CubicCurve(node, 0, {{0, 10, 1.0f, 2.0f}, {10, 40, 0.0f, 0.0f}});
    ZozAnimCurve* y = CubicCurve(node, 1, {{0, 20, -3.0f, 1.5f}, {5, 25, 0.0f, 0.0f}});
    ZozAnimCurve* z = CubicCurve(node, 2, {{0, 30, 0.5f, 0.5f}, {20, -30, 0.0f, 0.0f}});
    const Snapshot sx = Snap(x), sy = Snap(y), sz = Snap(z);
    ASSERT_EQ(sy.mRight[0], -3.0f);
    const ZozConversionMatrix m(AS::OpenGL, AS::DirectX);
    // Guards the premise of the test: if the matrix exchanged axes, the conversion would resample,
    // and the checks for untouched key times and modes below would not apply.
    ASSERT_TRUE(m.KeepsAxes());

    m.ConvertRotationProperty(mNode->LclRotation);

    ExpectNear(ValueOf(mNode->LclRotation), V(10, -20, -30), "value", 1e-9);
    ExpectNear(DefaultsOf(node), V(10, -20, -30), "defaults", 1e-9);
    EXPECT_EQ(node->GetCurve(0), x);
    EXPECT_EQ(node->GetCurve(1), y);
    EXPECT_EQ(node->GetCurve(2), z);
    ExpectKeys(x, sx, 1.0f, "x");
    // The Y keys 20 and 25 become -20 and -25, and the first outgoing slope goes from -3 to 3. The
    // curve stays on channel 1, unlike in the translation test.
    ExpectKeys(y, sy, -1.0f, "y");
    ExpectKeys(z, sz, -1.0f, "z");
}

// When axes change place, an Euler angle on the target may depend on all three source angles at
// once. Keys cannot be converted curve by curve, so the three channels are sampled together at
// each time where some source curve has a key.
TEST_F(ZozConversionMatrixCurvesOnNodes, XYZRotationIsResampledAtTheUnionOfKeyTimes)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(0, 30, 0));
    ZozAnimCurve* x = Keyed(node, 0, {{ZozTime(0), 0.0f}, {ZozTime(10), 60.0f}});
    // A single key: the curve holds 30 everywhere until the conversion keys it at other times.
    ZozAnimCurve* y = Keyed(node, 1, {{ZozTime(5), 30.0f}});
    ASSERT_EQ(node->GetCurve(2), nullptr);
    const ZozConversionMatrix m(AS::VomadiYUp, AS::VomadiZUp);
    // The opposite premise to the mirrored case: with axes exchanged, the rotation has to take the
    // resampling path.
    ASSERT_FALSE(m.KeepsAxes());

    m.ConvertRotationProperty(mNode->LclRotation);

    ExpectNear(ValueOf(mNode->LclRotation), V(0, 0, 30), "value", 1e-9);
    ExpectNear(DefaultsOf(node), V(0, 0, 30), "defaults", 1e-9);
    EXPECT_EQ(node->GetCurve(0), x);
    EXPECT_EQ(node->GetCurve(1), y);
    ZozAnimCurve* z = node->GetCurve(2);
    ASSERT_NE(z, nullptr); // the channel without a curve got one of its own
    EXPECT_EQ(node->GetCurveCount(2), 1);

    // Every time converts the source curves as they were: the keys written at earlier times (30 on the new Z
    // curve from 0, converted values on Y and Z from 5) are not read back as source values.
    const V at0 = m.ConvertEulerRotationXYZ(V(0, 30, 0));
    // The source angles at time 5: X is halfway from 0 to 60, so 30; Y holds 30 from its single
    // key; Z has no curve and counts as 0, its channel default.
    const V at5 = m.ConvertEulerRotationXYZ(V(30, 30, 0));
    const V at10 = m.ConvertEulerRotationXYZ(V(60, 30, 0));
    const V expected[3] = {at0, at5, at10};
    // Indexed by target axis, while expected is indexed by time first. That is why the check below
    // reads expected[i][j] against curves[j].
    ZozAnimCurve* curves[3] = {x, y, z};
    for (int j = 0; j < 3; ++j) {
        ASSERT_EQ(curves[j]->KeyGetCount(), 3) << j;
        for (int i = 0; i < 3; ++i) {
            // The union of X's times 0 and 10 with Y's time 5 is 0, 5, 10. All three curves get
            // all three times, including the new Z curve, which had no keys of its own.
            EXPECT_EQ(curves[j]->KeyGetTime(i).Get(), int64_t(5 * i)) << j << " " << i;
            EXPECT_NEAR(curves[j]->KeyGetValue(i), expected[i][j], 1e-3) << j << " " << i;
            // Written keys are linear with automatic, unweighted tangents, whatever the source
            // keys were. Between sampled times the result is a straight line, not a converted copy
            // of the source curve's shape.
            EXPECT_EQ(curves[j]->KeyGetInterpolation(i), ZozAnimCurveDef::eInterpolationLinear) << j << " " << i;
            EXPECT_EQ(curves[j]->KeyGetTangentMode(i), ZozAnimCurveDef::eTangentAuto) << j << " " << i;
            EXPECT_FALSE(curves[j]->KeyIsRightTangentWeighted(i)) << j << " " << i;
        }
    }
}

// With a single moving axis the result can be worked out by hand. It catches a converter that
// leaves the motion on the source channel or spreads it over several axes.
TEST_F(ZozConversionMatrixCurvesOnNodes, ResamplingASingleAxisKeepsItOnItsTargetAxis)
{
    // A rotation about source Y is one about target Z: the Y curve is keyed zero and the new Z curve carries it.
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(0, 0, 0));
    ZozAnimCurve* y = Keyed(node, 1, {{ZozTime(0), 0.0f}, {ZozTime(10), 40.0f}});
    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertRotationProperty(mNode->LclRotation);

    ZozAnimCurve* curves[3] = {node->GetCurve(0), node->GetCurve(1), node->GetCurve(2)};
    EXPECT_EQ(curves[1], y);
    // Rows are target axes, columns the times 0 and 10. X and Y are keyed at zero and Z carries
    // the 40 degrees, so all three channels end up with a curve even where nothing moves.
    const float expected[3][2] = {{0, 0}, {0, 0}, {0, 40}};
    for (int j = 0; j < 3; ++j) {
        ASSERT_NE(curves[j], nullptr) << j;
        ASSERT_EQ(curves[j]->KeyGetCount(), 2) << j;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(curves[j]->KeyGetTime(i).Get(), int64_t(10 * i)) << j << " " << i;
            EXPECT_NEAR(curves[j]->KeyGetValue(i), expected[j][i], 1e-4) << j << " " << i;
        }
        // Each curve starts at 0 and is linear, so its value at time 5 is half of its last key: 20
        // on Z and 0 on the others.
        EXPECT_NEAR(curves[j]->Evaluate(ZozTime(5)), expected[j][1] / 2, 1e-4) << j;
    }
}

// Without curves there are no key times to sample, so no curves are created and the channel
// defaults stay at (0, 30, 0). The property's own value is still converted, which leaves value and
// defaults in different axis systems.
TEST_F(ZozConversionMatrixCurvesOnNodes, ResamplingWithoutCurvesLeavesTheNodeAlone)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(0, 30, 0));
    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertRotationProperty(mNode->LclRotation);
    ExpectNear(ValueOf(mNode->LclRotation), V(0, 0, 30), "value", 1e-9);
    ExpectNear(DefaultsOf(node), V(0, 30, 0), "defaults");
    for (unsigned j = 0; j < 3; ++j)
        EXPECT_EQ(node->GetCurve(j), nullptr) << j;
}

// Here the key times of the three curves do not overlap at all, so each written time needs at
// least two source curves evaluated where they have no key.
TEST_F(ZozConversionMatrixCurvesOnNodes, ResampledKeysHoldTheSourceCurvesConvertedAtEveryTime)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(0, 0, 0));
    ZozAnimCurve* curves[3] = {
        Keyed(node, 0, {{ZozTime(0), 10.0f}, {ZozTime(30), 40.0f}, {ZozTime(60), 20.0f}}),
        Keyed(node, 1, {{ZozTime(10), 5.0f}, {ZozTime(40), 35.0f}}),
        Keyed(node, 2, {{ZozTime(20), -15.0f}, {ZozTime(50), 25.0f}, {ZozTime(70), 0.0f}}),
    };
    // The merged times of X (0, 30, 60), Y (10, 40) and Z (20, 50, 70), in ascending order and
    // without repeats.
    const int64_t times[] = {0, 10, 20, 30, 40, 50, 60, 70};
    // Sampled before converting, since the same curve objects are overwritten afterwards.
    // Evaluating them later would compare converted keys with themselves converted again.
    std::vector<V> source;
    for (int64_t t : times)
        source.push_back(
            V(curves[0]->Evaluate(ZozTime(t)), curves[1]->Evaluate(ZozTime(t)), curves[2]->Evaluate(ZozTime(t))));
    const ZozConversionMatrix m(AS::VomadiYUp, AS::VomadiZUp);

    m.ConvertRotationProperty(mNode->LclRotation);

    for (int j = 0; j < 3; ++j) {
        ASSERT_EQ(node->GetCurve(unsigned(j)), curves[j]) << j;
        ASSERT_EQ(curves[j]->KeyGetCount(), 8) << j;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(curves[j]->KeyGetTime(i).Get(), times[i]) << j << " " << i;
            // The matrix converts in double and the keys hold floats, so the expected number is
            // narrowed first and a small tolerance is left for the difference.
            EXPECT_NEAR(curves[j]->KeyGetValue(i), float(m.ConvertEulerRotationXYZ(source[size_t(i)])[j]), 1e-4)
                << j << " @" << times[i];
        }
    }
}

// Curves keyed at exactly the resampled times take their keys by index; each curve must end as the keys set one by
// one leave it, whatever flags and data its keys had before (only part of the flags is replaced).
TEST_F(ZozConversionMatrixCurvesOnNodes, KeysSetTogetherMatchKeysSetOneByOne)
{
    // One starting curve and one list of times to write. The cases differ in how the two overlap:
    // identical, times added between and outside the keys, no keys at all, and a key at 10 that no
    // written time touches.
    struct Case
    {
        const char* label;
        std::vector<int64_t> keyed; // the curve's keys before
        std::vector<int64_t> times; // the resampled times
    };
    const Case kCases[] = {
        {"in place", {0, 10, 20, 30}, {0, 10, 20, 30}},
        {"new keys between and around", {10, 20}, {0, 5, 10, 15, 20, 30}},
        {"empty curve", {}, {0, 10, 20}},
        {"fewer times than keys", {0, 10, 20}, {0, 20}},
    };
    // Called twice per case, so that both curves start with identical keys, flags and tangent
    // data. Any difference at the end then comes from the way the linear keys were written.
    auto make = [&](ZozAnimCurveNode* node, const Case& c) {
        ZozAnimCurve* curve = node->CreateCurve(node->GetName(), 0u);
        curve->KeyModifyBegin();
        for (size_t i = 0; i < c.keyed.size(); ++i) {
            const ZozTime time(c.keyed[i]);
            const int index = curve->KeyAdd(time);
            // A mix of key kinds: user tangents with weights, TCB, constant, break, auto with velocity.
            switch (i % 5) {
            case 0:
                curve->KeySet(index, time, float(i), ZozAnimCurveDef::eInterpolationCubic,
                              ZozAnimCurveDef::eTangentUser, 0.5f, -0.25f, ZozAnimCurveDef::eWeightedAll, 0.2f, 0.6f);
                break;
            case 1:
                curve->KeySetTCB(index, time, float(i), 0.3f, -0.2f, 0.1f);
                break;
            case 2:
                curve->KeySet(index, time, float(i), ZozAnimCurveDef::eInterpolationConstant);
                // Set after KeySet, which gives the key its constant interpolation. The variant is
                // one of the flag bits the later linear write has to treat alike on both paths.
                curve->KeySetConstantMode(index, ZozAnimCurveDef::eConstantNext);
                break;
            case 3:
                curve->KeySet(index, time, float(i), ZozAnimCurveDef::eInterpolationCubic,
                              ZozAnimCurveDef::eTangentBreak, 1.0f, 2.0f);
                curve->KeySetBreak(index, true);
                break;
            default:
                curve->KeySet(index, time, float(i), ZozAnimCurveDef::eInterpolationCubic,
                              ZozAnimCurveDef::eTangentAuto);
                ZozAnimCurveFilterEngineOf(curve)->KeySetTangeantVelocityMode(index, KFCURVE_VELOCITY_ALL);
                ZozAnimCurveFilterEngineOf(curve)->KeySetRightTangeantVelocity(index, 0.4f);
                break;
            }
        }
        curve->KeyModifyEnd();
        return curve;
    };
    for (const Case& c : kCases) {
        ZozAnimCurve* together = make(CurveNodeOf(mNode->LclTranslation, V(0, 0, 0)), c);
        // The second curve lives on another property, so the two writers never share a curve node
        // or channel.
        ZozAnimCurve* single = make(CurveNodeOf(mNode->LclScaling, V(0, 0, 0)), c);
        // The values run -2, -0.5, 1, 2.5 and so on. Neighbours differ, so a value written to the
        // wrong index shows up in the comparison.
        std::vector<float> values;
        for (size_t i = 0; i < c.times.size(); ++i)
            values.push_back(float(i) * 1.5f - 2.0f);

        ZozConversionMatrix::SetLinearKeys(*together, c.times.data(), values.data(), int(c.times.size()));
        // The one-by-one writer is the reference: it finds the place of each time on its own,
        // while the call above receives all times and values at once.
        for (size_t i = 0; i < c.times.size(); ++i)
            ZozConversionMatrix::SetLinearKey(*single, ZozTime(c.times[i]), values[i]);

        // The comparison goes to the underlying KFCurve, where the complete flag word and the
        // attribute block of a key can be read.
        KFCurve* a = ZozAnimCurveFilterEngineOf(together);
        KFCurve* b = ZozAnimCurveFilterEngineOf(single);
        ASSERT_TRUE(a && b) << c.label;
        ASSERT_EQ(a->KeyGetCount(), b->KeyGetCount()) << c.label;
        for (int i = 0; i < a->KeyGetCount(); ++i) {
            EXPECT_EQ(a->KeyGetTime(i).Get(), b->KeyGetTime(i).Get()) << c.label << " " << i;
            EXPECT_EQ(a->KeyGetValue(i), b->KeyGetValue(i)) << c.label << " " << i;
            EXPECT_EQ(a->KeyGetFlags(i), b->KeyGetFlags(i)) << c.label << " " << i;
            const KPriFCurveKeyAttr* attrA = a->KeyGetAttr(i);
            const KPriFCurveKeyAttr* attrB = b->KeyGetAttr(i);
            ASSERT_TRUE(attrA && attrB) << c.label << " " << i;
            // Compares the attribute data byte for byte, so even leftovers of earlier weights or
            // TCB numbers have to agree. This is stricter than comparing floats, where 0 and -0
            // count as equal.
            EXPECT_EQ(std::memcmp(attrA->mData, attrB->mData, sizeof(attrA->mData)), 0) << c.label << " " << i;
        }
        // All cases use the same two properties. Destroying the curves keeps the keys of one case
        // out of the next.
        together->Destroy();
        single->Destroy();
    }
}

// The cases once run over a stand-in for the animation layer, on real curve nodes and keyed curves.
TEST_F(ZozConversionMatrixCurvesOnNodes, TranslationMovesCurvesAndNegatesTheFlippedOne)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclTranslation, V(1, 2, 3));
    ZozAnimCurve* x = CubicCurve(node, 0, {{0, 1, 0.5f, 0.5f}, {10, 2, 0.5f, 0.5f}});
    ZozAnimCurve* y = CubicCurve(node, 1, {{0, 3, 0.5f, 0.5f}, {10, 4, 0.5f, 0.5f}});
    ZozAnimCurve* z = CubicCurve(node, 2, {{0, 5, 0.5f, 0.5f}, {5, 6, 0.5f, 0.5f}});

    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertTranslationProperty(mNode->LclTranslation);

    ExpectNear(ValueOf(mNode->LclTranslation), V(1, -3, 2), "value");
    ExpectNear(DefaultsOf(node), V(1, -3, 2), "defaults");
    EXPECT_EQ(node->GetCurve(0), x);
    EXPECT_EQ(node->GetCurve(1), z);
    EXPECT_EQ(node->GetCurve(2), y);
    EXPECT_EQ(ValuesOf(x), std::vector<float>({1, 2}));
    EXPECT_EQ(ValuesOf(y), std::vector<float>({3, 4}));
    EXPECT_EQ(ValuesOf(z), std::vector<float>({-5, -6}));
    // Only the curve that lands on the flipped axis has its slopes negated; Y moves to channel 2
    // with its slope as it was.
    EXPECT_EQ(z->KeyGetRightDerivative(0), -0.5f);
    EXPECT_EQ(y->KeyGetRightDerivative(0), 0.5f);
    EXPECT_EQ(TimesOf(z), std::vector<int64_t>({0, 5}));
}

// A scale factor along an axis is the same in either direction, so the minus sign that a
// translation gets on Y must not appear: (1, 2, 3) becomes (1, 3, 2).
TEST_F(ZozConversionMatrixCurvesOnNodes, ScalingExchangesChannelsWithoutSigns)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclScaling, V(1, 2, 3));
    ZozAnimCurve* y = Keyed(node, 1, {{ZozTime(0), 2.0f}});
    ZozAnimCurve* z = Keyed(node, 2, {{ZozTime(0), 3.0f}});

    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertScaleProperty(mNode->LclScaling);

    ExpectNear(ValueOf(mNode->LclScaling), V(1, 3, 2), "value");
    ExpectNear(DefaultsOf(node), V(1, 3, 2), "defaults");
    // X had no curve and stays in place, so the channel remains empty; exchanging channels does
    // not create curves.
    EXPECT_EQ(node->GetCurve(0), nullptr);
    EXPECT_EQ(node->GetCurve(1), z);
    EXPECT_EQ(node->GetCurve(2), y);
    EXPECT_EQ(ValuesOf(y), std::vector<float>({2}));
    EXPECT_EQ(ValuesOf(z), std::vector<float>({3}));
}

TEST_F(ZozConversionMatrixCurvesOnNodes, NotAnimatableConvertsOnlyTheValue)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclTranslation, V(1, 2, 3));
    ZozAnimCurve* y = Keyed(node, 1, {{ZozTime(0), 2.0f}});
    // The flag is cleared after the node and its curve exist. The conversion thus has something it
    // could change, and the unchanged defaults and curve show that it held back.
    mNode->LclTranslation.ModifyFlag(ZozPropertyFlags::eAnimatable, false);

    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertTranslationProperty(mNode->LclTranslation);

    ExpectNear(ValueOf(mNode->LclTranslation), V(1, -3, 2), "value");
    ExpectNear(DefaultsOf(node), V(1, 2, 3), "defaults");
    EXPECT_EQ(node->GetCurve(1), y);
}

// Differs from the earlier union test in that the Y default, 10, disagrees with the Y curve, which
// holds 0. This separates what the defaults contribute from what the curves contribute.
TEST_F(ZozConversionMatrixCurvesOnNodes, XYZRotationResamplesAtTheUnionOfKeyTimes)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(0, 10, 0));
    ZozAnimCurve* x = Keyed(node, 0, {{ZozTime(0), 0.0f}, {ZozTime(10), 90.0f}});
    ZozAnimCurve* y = Keyed(node, 1, {{ZozTime(5), 0.0f}});
    const ZozConversionMatrix m(AS::VomadiYUp, AS::VomadiZUp);

    m.ConvertRotationProperty(mNode->LclRotation);

    ZozAnimCurve* curves[3] = {node->GetCurve(0), node->GetCurve(1), node->GetCurve(2)};
    EXPECT_EQ(curves[0], x);
    EXPECT_EQ(curves[1], y);
    ASSERT_NE(curves[2], nullptr); // the missing channel got a curve of its own
    for (unsigned j = 0; j < 3; ++j)
        EXPECT_EQ(node->GetCurveCount(j), 1) << j;
    // The default of 10 about source Y moves to target Z. With curves present the defaults are
    // converted too, unlike on a node without any.
    ExpectNear(DefaultsOf(node), V(0, 0, 10), "defaults", 1e-9);
    for (int j = 0; j < 3; ++j) {
        ASSERT_EQ(TimesOf(curves[j]), std::vector<int64_t>({0, 5, 10})) << j;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(curves[j]->KeyGetInterpolation(i), ZozAnimCurveDef::eInterpolationLinear) << j << " " << i;
    }
    // X about X stays on X: the keys hold the source X curve sampled at every time.
    const float xs[] = {0, 45, 90};
    // X is 0, 45 and 90 at times 0, 5 and 10. Y enters as 0 from its curve rather than as its
    // default 10, since a curve takes precedence over the channel default.
    for (int i = 0; i < 3; ++i) {
        const V converted = m.ConvertEulerRotationXYZ(V(xs[i], 0, 0));
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(curves[j]->KeyGetValue(i), converted[j], 1e-4) << i << " " << j;
    }
}

// One animated channel out of three is enough here: the channels without curves stay without,
// whereas resampling would have filled them in.
TEST_F(ZozConversionMatrixCurvesOnNodes, RotationWithSignChangesOnlyMovesCurves)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(1, 2, 3));
    ZozAnimCurve* x = CubicCurve(node, 0, {{0, 1, 0.5f, 0.5f}, {10, 2, 0.5f, 0.5f}});

    ZozConversionMatrix(AS::OpenGL, AS::DirectX).ConvertRotationProperty(mNode->LclRotation);

    EXPECT_EQ(node->GetCurve(0), x);
    EXPECT_EQ(node->GetCurve(1), nullptr);
    EXPECT_EQ(node->GetCurve(2), nullptr);
    EXPECT_EQ(TimesOf(x), std::vector<int64_t>({0, 10}));
    // Not resampled: the keys keep their own interpolation.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(x->KeyGetInterpolation(i), ZozAnimCurveDef::eInterpolationCubic) << i;
}

TEST_F(ZozConversionMatrixCurvesOnNodes, ResamplingWithoutCurvesChangesNothing)
{
    ZozAnimCurveNode* node = CurveNodeOf(mNode->LclRotation, V(0, 10, 0));
    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertRotationProperty(mNode->LclRotation);
    ExpectNear(DefaultsOf(node), V(0, 10, 0), "defaults");
    for (unsigned j = 0; j < 3; ++j)
        EXPECT_EQ(node->GetCurve(j), nullptr) << j;

    // The channel move still converts the defaults of a node without curves.
    ZozAnimCurveNode* moved = CurveNodeOf(mNode->LclTranslation, V(1, 2, 3));
    ZozConversionMatrix(AS::VomadiYUp, AS::VomadiZUp).ConvertTranslationProperty(mNode->LclTranslation);
    // Moving channels does not depend on key times, so (1, 2, 3) becomes (1, -3, 2) here even
    // though no channel has a curve.
    ExpectNear(DefaultsOf(moved), V(1, -3, 2), "moved defaults");
}

// The result behaves as a sorted set of pointers. A second call for the same property adds
// nothing, and a connected object that is not a curve node is passed over.
TEST_F(ZozConversionMatrixCurvesOnNodes, CurveNodesAreGatheredOncePerNode)
{
    ZozAnimCurveNode* a = ZozAnimCurveNode::Create(mScene, "a");
    ZozAnimCurveNode* b = ZozAnimCurveNode::Create(mScene, "b");
    ASSERT_TRUE(mNode->LclTranslation.ConnectSrcObject(b));
    ASSERT_TRUE(mNode->LclTranslation.ConnectSrcObject(a));
    ASSERT_TRUE(mNode->LclTranslation.ConnectSrcObject(ZozNode::Create(mScene, "not a curve node")));
    ZozArray<ZozAnimCurveNode*> set;
    ZozConversionMatrix::GetCurveNodesFromProperty(mNode->LclTranslation, set);
    ZozConversionMatrix::GetCurveNodesFromProperty(mNode->LclTranslation, set);
    ASSERT_EQ(set.GetCount(), 2);
    // The order goes by address, not by connection, which is why b is connected before a.
    // std::less is used because the built-in comparison of unrelated pointers has no specified
    // order.
    EXPECT_TRUE(std::less<ZozAnimCurveNode*>()(set[0], set[1]));
}
