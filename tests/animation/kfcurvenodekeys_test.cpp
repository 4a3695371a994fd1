// Curve-node key queries and time ranges: first, last, previous and next key times with masks, key tests and
// removal, adding and appending with continuity, spans, range copies and replacements.

#include "tests/animation/kfcurvenode_fixture.h"

#include "zudavi/base/zozvector4.h"

using namespace zudavi;
using namespace zudavi_test;

namespace {

// Builds nodes with known key times and checks what the node reports and changes across its
// channels. Queries combine the channels, optionally through a mask or including layers, into one
// time, count or key state. Adding, appending and replacing keys pass values to the children in
// channel order, and for rotations they can shift values by whole turns so that the curve does not
// jump. Copying and deleting take a time range, and the tests pin down how the base curves and the
// layers each react to it.
struct ChildKeys
{
    std::vector<double> mSeconds;
};

} // namespace

// Lets a test state key times as plain lists, one per child in X, Y, Z order. Children without a
// list stay unkeyed; more than three lists would run past the three channels.
class KFCurveNodeKeysTest : public KFCurveNodeTest
{
protected:
    // A translation node whose X, Y, Z children carry keys at the listed seconds (values = seconds).
    KFCurveNode* Channels(std::initializer_list<ChildKeys> children)
    {
        KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
        int i = 0;
        for (const ChildKeys& child : children) {
            for (double s : child.mSeconds)
                Keys(node->Get(i), {{s, float(s)}});
            ++i;
        }
        return node;
    }
};

TEST_F(KFCurveNodeKeysTest, FirstAndLastKeyTimes)
{
    KFCurveNode* node = Channels({{{10, 20}}, {{5, 30}}, {{5, 6}}});
    KFCurve* curve = nullptr;
    // Y and Z both start at 5, and the tie goes to the earlier child.
    node->GetCurveWithFirstKey(curve);
    EXPECT_EQ(curve, node->Get(1)->FCurveGet());
    EXPECT_EQ(node->GetFirstKeyTime(), Sec(5));
    EXPECT_EQ(node->GetLastKeyTime(), Sec(30));
    const bool firstOnly[3] = {true, false, false};
    EXPECT_EQ(node->GetFirstKeyTime(firstOnly), Sec(10));

    KFCurveNode* spans = Channels({{{0, 100}}, {{50, 60}}});
    // The last time is the largest over the children, not that of the last keyed child: X's 100
    // beats Y's 60.
    EXPECT_EQ(spans->GetLastKeyTime(), Sec(100));
    Keys(spans->Get(2), {{20, 1.0f}, {120, 2.0f}});
    EXPECT_EQ(spans->GetLastKeyTime(), Sec(120));

    KFCurveNode* empty = Channels({});
    EXPECT_EQ(empty->GetFirstKeyTime(), ZozTime(ZozTime::sMinusInfinite));
    EXPECT_EQ(empty->GetLastKeyTime(), ZozTime(ZozTime::sInfinite));
    ZozTime start, stop;
    empty->GetTimeSpan(start, stop);
    // An empty span comes back inverted, with start after stop, the opposite of what the two
    // single queries above return for a node without keys.
    EXPECT_EQ(start, ZozTime(ZozTime::sInfinite));
    EXPECT_EQ(stop, ZozTime(ZozTime::sMinusInfinite));
    start = Sec(3);
    stop = Sec(4);
    EXPECT_FALSE(empty->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Sec(3));

    // Keys in a layer only still count for the interval.
    empty->CreateLayerAt(1);
    Keys(empty->LayerGet(1)->Get(0), {{7, 1.0f}, {9, 2.0f}});
    // The interval passed in is widened, not replaced: min(3, 7) = 3 and max(4, 9) = 9. Without
    // any keys it was left untouched above.
    EXPECT_TRUE(empty->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Sec(3));
    EXPECT_EQ(stop, Sec(9));
    // The base has no keys, so 7 is found only with the flag that includes layers.
    // KeyGetCountOnChild counts the layer's keys without being asked.
    EXPECT_EQ(empty->GetFirstKeyTime(nullptr, true), Sec(7));
    EXPECT_EQ(empty->KeyGetCount(true), 2);
    EXPECT_EQ(empty->KeyGetCount(false), 0);
    EXPECT_EQ(empty->KeyGetCountOnChild(0), 2);
}

TEST_F(KFCurveNodeKeysTest, PreviousAndNextKeyTimes)
{
    KFCurveNode* node = Channels({{{1, 3}}, {{2, 4}}});
    struct Case
    {
        double mAt;
        double mPrev;
        double mNext;
    };
    // The channels are searched together: at 3, X's own key is skipped, so the neighbours are Y's
    // 2 and 4.
    const Case cases[] = {
        {3, 2, 4},     // a key exactly at the time is neither
        {2.5, 2, 3},   // between keys
        {0.5, 0.5, 1}, // nothing before: the time itself
        {5, 4, 5},     // nothing after
    };
    for (const Case& c : cases) {
        EXPECT_EQ(node->GetPrevKeyTime(Sec(c.mAt)), Sec(c.mPrev)) << c.mAt;
        EXPECT_EQ(node->GetNextKeyTime(Sec(c.mAt)), Sec(c.mNext)) << c.mAt;
    }
    const bool secondOnly[3] = {false, true, false};
    EXPECT_EQ(node->GetPrevKeyTime(Sec(3.5), secondOnly), Sec(2));
}

TEST_F(KFCurveNodeKeysTest, IsKeyAndDeleteKey)
{
    KFCurveNode* bare = Keep(KFCurveNodeCreate("N", "N", nullptr));
    ZozTime time = Sec(1);
    // 2 means that no curve lacks a key at the time, 1 that some have one and 0 that none has. A
    // node without curves therefore gives 2 as well.
    EXPECT_EQ(bare->IsKey(time), 2);

    KFCurveNode* node = Channels({{{0, 1, 2}}, {{0, 2}}, {{1}}});
    struct Case
    {
        double mAt;
        double mTolerance;
        // Bounds on the key's value, not its time. Channels makes both equal, so X's key at 1 has
        // value 1 and falls outside 5 to 9.
        double mMin;
        double mMax;
        int mExpected;
    };
    const Case cases[] = {
        {1, 0, -1e9, 1e9, 1},     // X and Z keyed, Y not
        {0, 0, -1e9, 1e9, 1},     // Z's only key is later
        {2, 0, -1e9, 1e9, 1},     // X and Y keyed; Z after its keys
        {1.2, 0, -1e9, 1e9, 0},   // between keys
        {1.2, 0.5, -1e9, 1e9, 1}, // near X's key 1 and Z's key
        {1.2, 0.5, 5, 9, 0},      // near, but the values lie outside the range
    };
    for (const Case& c : cases) {
        ZozTime at = Sec(c.mAt);
        EXPECT_EQ(node->IsKey(at, nullptr, nullptr, c.mTolerance, c.mMin, c.mMax), c.mExpected) << c.mAt;
    }
    KFCurveNode* all = Channels({{{1}}, {{1}}, {{1}}});
    ZozTime one = Sec(1);
    EXPECT_EQ(all->IsKey(one), 2);

    ZozTime between = Sec(1.5);
    EXPECT_FALSE(node->DeleteKey(between));
    // A candidate is set first to show that deleting a key drops it. The temporary vector lives
    // until the end of this statement, long enough for the call.
    node->CandidateSet(Sec(1), std::vector<double>{1, 2, 3}.data());
    ZozTime at = Sec(1);
    // True although Y has no key at 1; X keeps its keys at 0 and 2.
    EXPECT_TRUE(node->DeleteKey(at));
    EXPECT_EQ(node->Get(0)->FCurveGet()->KeyGetCount(), 2);
    EXPECT_EQ(node->Get(2)->FCurveGet()->KeyGetCount(), 0);
    EXPECT_FALSE(node->IsCandidate());
}

TEST_F(KFCurveNodeKeysTest, AddAppendAndStaticValues)
{
    KFCurveNode* node = Channels({});
    double values[3] = {1, 2, 3};
    EXPECT_EQ(node->KeyAdd(Sec(1), values), values + 3);
    EXPECT_EQ(node->Get(2)->FCurveGet()->KeyGetValue(0), 3.0f);
    EXPECT_EQ(node->Get(2)->FCurveGet()->KeyGetFlags(0),
              KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT);
    double statics[3] = {7, 8, 9};
    EXPECT_EQ(node->SetValue(statics), statics + 3);
    double read[3];
    EXPECT_EQ(node->GetValue(read), read + 3);
    // Static values are kept apart from keys: Y reads 8 while its key holds 2.
    EXPECT_EQ(read[1], 8);

    KFCurveNode* rotation = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    double first[3] = {170, 0, 0};
    rotation->KeyAppend(Sec(1), first, true);
    double second[3] = {-170, 0, 0};
    EXPECT_EQ(rotation->KeyAppend(Sec(2), second, true), second + 3);
    // From 170 to -170 is a step of -340; adding one turn gives 190, only 20 away. Without the
    // flag the third key keeps -170.
    EXPECT_FLOAT_EQ(rotation->Get(0)->FCurveGet()->KeyGetValue(1), 190.0f);
    double plain[3] = {-170, 0, 0};
    rotation->KeyAppend(Sec(3), plain, false);
    EXPECT_FLOAT_EQ(rotation->Get(0)->FCurveGet()->KeyGetValue(2), -170.0f);

    int curves, keys, fewest, most;
    node->KeyGetCount(curves, keys, fewest, most);
    EXPECT_EQ(curves, 3);
    EXPECT_EQ(keys, 3);
    EXPECT_EQ(fewest, 1);
    EXPECT_EQ(most, 1);

    // hasKeys starts false, so true afterwards means that a key was found. allSame starts true and
    // has to fall once cubic keys are tested for linear.
    bool allSame = true, hasKeys = false;
    IsAllSameInterpolationRecursive(node, KFCURVE_INTERPOLATION_CUBIC, true, allSame, hasKeys);
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(hasKeys);
    IsAllSameInterpolationRecursive(node, KFCURVE_INTERPOLATION_LINEAR, true, allSame, hasKeys);
    EXPECT_FALSE(allSame);
}

TEST_F(KFCurveNodeKeysTest, ContinuousOffsets)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    struct Case
    {
        double mFrom;
        double mTo;
        // The whole turns to take out of the step. From 10 to 194 is 184, more than 180, so the
        // offset is 360, and 194 - 360 = -166 is the nearer way round.
        double mOffset;
    };
    const Case cases[] = {
        {10, 370, 360}, // one turn
        {10, 190, 0},   // exactly half a turn stays
        {10, 194, 360}, // past half a turn
        {10, -350, -360}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        ZozVector4 offset;
        bool flip = node->GetContinuousOffset(offset, ZozVector4(c.mFrom, 0, 0), ZozVector4(c.mTo, 0, 0));
        EXPECT_FALSE(flip) << c.mFrom << " " << c.mTo;
        EXPECT_EQ(offset[0], c.mOffset) << c.mFrom << " " << c.mTo;
    }
}

TEST_F(KFCurveNodeKeysTest, RangeCopyDeleteAndReplace)
{
    KFCurveNode* node = Channels({{{0, 1, 2, 3}}, {{0, 3}}});
    node->CreateLayerAt(1);
    Keys(node->LayerGet(1)->Get(0), {{0, 1.0f}, {3, 2.0f}});
    // The curve copies take keys over the whole time line only; the layers come whole.
    KFCurveNode* copy = Keep(node->Copy(Sec(1), Sec(2)));
    EXPECT_EQ(copy->Get(0)->FCurveGet()->KeyGetCount(), 0);
    ASSERT_NE(copy->LayerGet(1), nullptr);
    EXPECT_EQ(copy->LayerGet(1)->Get(0)->FCurveGet()->KeyGetCount(), 2);
    KFCurveNode* single = Keep(node->SingleLayerCopy(ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite)));
    EXPECT_EQ(single->LayerGet(), nullptr);
    EXPECT_EQ(single->KeyGetCount(false), 6);
    EXPECT_STREQ(single->Get(1)->GetName(), "Y");

    node->Delete(Sec(0.5), Sec(2.5));
    // The keys at 1 and 2 are removed while 0 and 3 stay. The layer's keys sit at 0 and 3, outside
    // the range.
    EXPECT_EQ(node->Get(0)->FCurveGet()->KeyGetCount(), 2);
    EXPECT_EQ(node->LayerGet(1)->Get(0)->FCurveGet()->KeyGetCount(), 2);

    // A rotation range whose source starts at 10 degrees, replaced where the destination has reached 370.
    KFCurveNode* destination = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    Keys(destination->Get(0), {{0, 0.0f, kLinear}, {1, 370.0f, kLinear}, {4, 370.0f, kLinear}});
    Keys(destination->Get(1), {{0, 0.0f}, {4, 0.0f}});
    Keys(destination->Get(2), {{0, 0.0f}, {4, 0.0f}});
    KFCurveNode* source = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    Keys(source->Get(0), {{1, 10.0f, kLinear}, {2, 20.0f, kLinear}});
    Keys(source->Get(1), {{1, 0.0f}, {2, 0.0f}});
    Keys(source->Get(2), {{1, 0.0f}, {2, 0.0f}});
    destination->Replace(source, Sec(1), Sec(2), true, false, ZozTime(0));
    double values[3];
    destination->Evaluate(values, Sec(1.5));
    // The source gives 15 at 1.5 s. Joining at 370 instead of 10 lifts it by one turn: 15 + 360 =
    // 375.
    EXPECT_NEAR(values[0], 375.0, 1e-3);
}
