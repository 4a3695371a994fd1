// The animation utilities: curve comparison, the three resampling forms, the animated questions, and the legacy
// node handles with their storage round trip and lifetimes.

#include "zudavi/animation/zozanimutilities.h"

#include <string>

#include "tests/animation/curvefilter_fixture.h"
#include "tests/fileio/io_fixture.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurveutils.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

using namespace zudavi;
using zudavi_test::Sec;
using Utilities = ZozAnimUtilities;

namespace {

class ZozAnimUtilitiesTest : public zudavi_test::CurveFilterTest
{
protected:
    // Gives a separate curve with the same content, so a test can alter the copy and still compare
    // it with the unchanged original.
    ZozAnimCurve* Copy(ZozAnimCurve* curve)
    {
        ZozAnimCurve* copy = Curve({});
        copy->CopyFrom(*curve, true);
        return copy;
    }
};

// Two empty curves count as equal, while a null on either side makes the answer false. The rows
// then show that a difference in one single property is enough.
TEST_F(ZozAnimUtilitiesTest, CompareCurves)
{
    ZozAnimCurve* base = Curve({{0.0, 1.0f}, {1.0, 2.0f, ZozAnimCurveDef::eInterpolationCubic}});
    EXPECT_TRUE(Utilities::CompareCurves(base, Copy(base)));
    EXPECT_TRUE(Utilities::CompareCurves(Curve({}), Curve({})));
    EXPECT_FALSE(Utilities::CompareCurves(base, nullptr));
    EXPECT_FALSE(Utilities::CompareCurves(nullptr, base));

    struct Row
    {
        const char* mWhat;
        void (*mChange)(ZozAnimCurve*);
        bool mEqual;
    };
    // Values are compared exactly: the first row moves 1.0 to the next float above it, and that
    // already counts as a difference. The default value counts too, although no key holds it.
    const Row rows[] = {
        {"value one float step off", [](ZozAnimCurve* c) { c->KeySetValue(0, std::nextafter(1.0f, 2.0f)); }, false},
        {"time moved", [](ZozAnimCurve* c) { c->KeySetTime(1, Sec(1.5)); }, false},
        {"interpolation", [](ZozAnimCurve* c) { c->KeySetInterpolation(0, ZozAnimCurveDef::eInterpolationConstant); },
         false},
        {"default value", [](ZozAnimCurve* c) { c->SetValue(5.0f); }, false},
        {"tangent mode", [](ZozAnimCurve* c) { c->KeySetTangentMode(1, ZozAnimCurveDef::eTangentUser); }, false},
        {"one key more", [](ZozAnimCurve* c) { c->KeyAdd(Sec(3.0)); }, false},
    };
    for (const Row& row : rows) {
        ZozAnimCurve* changed = Copy(base);
        row.mChange(changed);
        EXPECT_EQ(Utilities::CompareCurves(base, changed), row.mEqual) << row.mWhat;
    }

    // Tangent data counts only where the mode has it: TCB 0-2, user 0-1.
    auto tcb = [this](float bias) {
        // Only the bias varies between the curves built here. The pair with equal bias must
        // compare equal, which shows that the later mismatch comes from the bias and not from the
        // TCB mode as such.
        ZozAnimCurve* c = Curve({});
        const int i = c->KeyAdd(Sec(0.0));
        c->KeySetTCB(i, Sec(0.0), 1.0f, 0.0f, 0.0f, bias);
        c->KeyAdd(Sec(1.0));
        return c;
    };
    EXPECT_TRUE(Utilities::CompareCurves(tcb(0.5f), tcb(0.5f)));
    EXPECT_FALSE(Utilities::CompareCurves(tcb(0.5f), tcb(0.25f)));
    auto user = [this](float slope) {
        ZozAnimCurve* c = Curve({});
        // Both keys get the same value, and the slope is passed for both tangent sides, so two of
        // these curves differ in nothing but their slopes.
        for (double t : {0.0, 1.0}) {
            const int i = c->KeyAdd(Sec(t));
            c->KeySet(i, Sec(t), 1.0f, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser, slope,
                      slope);
        }
        return c;
    };
    EXPECT_FALSE(Utilities::CompareCurves(user(1.0f), user(2.0f)));
}

// One grid request and the key times it must leave in the destination. An empty mTimes means the
// call has to leave the destination as it was.
struct ResampleRow
{
    double mStart, mStop, mPeriod;
    bool mAddStop;
    std::vector<double> mTimes;
};

// From 0 to 10 with period 3 the grid gives 0, 3, 6, 9, and mAddStop appends 10. With a stop of 9
// the grid already ends there, so asking for the stop adds no second key at 9.
TEST_F(ZozAnimUtilitiesTest, ResampleGrids)
{
    const ResampleRow rows[] = {
        {0, 10, 3, true, {0, 3, 6, 9, 10}},
        {0, 10, 3, false, {0, 3, 6, 9}},
        {0, 9, 3, true, {0, 3, 6, 9}},
        {10, 0, 3, true, {}}, // stop before start: nothing
        {0, 10, 0, true, {}}, // no period: nothing
    };
    for (const ResampleRow& row : rows) {
        // Runs each row through both two-curve overloads. When kinds is true the call names no
        // interpolation, and the keys come out linear here; otherwise the requested cubic must be
        // found on each key.
        for (bool kinds : {false, true}) {
            ZozAnimCurve* source = Curve({{0.0, 0.0f}, {10.0, 10.0f}});
            // The key at 20 lies outside the grids. It must survive a refused call and be gone
            // after a successful one, because resampling replaces the old keys instead of adding
            // to them.
            ZozAnimCurve* destination = Curve({{20.0, 1.0f}});
            const ZozTime start = Sec(row.mStart), stop = Sec(row.mStop), period = Sec(row.mPeriod);
            if (kinds)
                Utilities::Resample(*source, *destination, start, stop, period, row.mAddStop);
            else
                Utilities::Resample(*source, *destination, start, stop, period, ZozAnimCurveDef::eInterpolationCubic,
                                    ZozAnimCurveDef::eTangentAuto, row.mAddStop);
            if (row.mTimes.empty()) {
                EXPECT_EQ(Times(destination), std::vector<double>{20.0});
                continue;
            }
            EXPECT_EQ(Times(destination), row.mTimes) << row.mStop << " " << row.mAddStop;
            for (int i = 0; i < destination->KeyGetCount(); ++i) {
                // The source rises from 0 to 10 in ten seconds, so the value at a time equals the
                // time in seconds and mTimes serves as the expected values too.
                EXPECT_NEAR(destination->KeyGetValue(i), float(row.mTimes[size_t(i)]), 1e-4f);
                EXPECT_EQ(destination->KeyGetInterpolation(i),
                          kinds ? ZozAnimCurveDef::eInterpolationLinear : ZozAnimCurveDef::eInterpolationCubic);
            }
        }
    }
}

// This overload rewrites the curve it reads. The curve's value equals its time in seconds, so a
// wrongly placed first key would also show a wrong value. The first key being at mFirst also
// proves that the old key at 0 was removed.
TEST_F(ZozAnimUtilitiesTest, ResampleInPlace)
{
    struct Row
    {
        double mStart;
        bool mSnap;
        double mFirst;
    };
    // Period 4: a start of 10 snaps to 12; a start of 2 has no multiple above 0 below it and stays.
    const Row rows[] = {{10, true, 12}, {2, true, 2}, {10, false, 10}};
    for (const Row& row : rows) {
        ZozAnimCurve* c = Curve({{0.0, 0.0f}, {40.0, 40.0f}});
        Utilities::Resample(*c, Sec(4.0), Sec(row.mStart), Sec(30.0), row.mSnap);
        ASSERT_GT(c->KeyGetCount(), 0);
        EXPECT_NEAR(c->KeyGetTime(0).GetSecondDouble(), row.mFirst, 1e-9) << row.mStart;
        EXPECT_NEAR(c->KeyGetValue(0), float(row.mFirst), 1e-4f);
        const double last = c->KeyGetTime(c->KeyGetCount() - 1).GetSecondDouble();
        // The last key may not pass the stop and must lie less than one period of 4 before it.
        // From 12 the keys end at 28; from 2 or 10 they end exactly at 30.
        EXPECT_LE(last, 30.0);
        EXPECT_GT(last, 26.0);
    }
    // Open ends: the curve's own keys.
    ZozAnimCurve* c = Curve({{0.0, 0.0f}, {1.0, 1.0f}});
    // Infinite ends are cut to the curve's key range, 0 to 1 second, so a period of 0.25 gives
    // five keys and not an endless grid.
    Utilities::Resample(*c, Sec(0.25), ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite), false);
    EXPECT_EQ(Times(c), (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
}

// Covers a zero period, a negative one and a period of a single tick over an hour. Each of the
// three overloads must give up before it touches a curve, so the destination keeps its one key and
// the source its two.
TEST_F(ZozAnimUtilitiesTest, HugeGridsReturnAtOnce)
{
    for (int64_t period : {int64_t(0), int64_t(-3), int64_t(1)}) {
        ZozAnimCurve* source = Curve({{0.0, 0.0f}, {3600.0, 1.0f}});
        ZozAnimCurve* destination = Curve({{1.0, 1.0f}});
        Utilities::Resample(*source, *destination, Sec(0.0), Sec(3600.0), ZozTime(period), true);
        Utilities::Resample(*source, *destination, Sec(0.0), Sec(3600.0), ZozTime(period),
                            ZozAnimCurveDef::eInterpolationLinear, ZozAnimCurveDef::eTangentAuto, true);
        Utilities::Resample(*source, ZozTime(period), Sec(0.0), Sec(3600.0), false);
        EXPECT_EQ(destination->KeyGetCount(), 1) << period;
        EXPECT_EQ(source->KeyGetCount(), 2) << period;
    }
}

TEST_F(ZozAnimUtilitiesTest, AnimatedQuestions)
{
    EXPECT_FALSE(Utilities::IsAnimated(nullptr));
    EXPECT_FALSE(Utilities::IsAnimated(mNode));
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "base");
    // A connected curve without keys does not make the node animated; the two-key curve connected
    // to the rotation below does.
    mNode->LclTranslation.GetCurveNode(layer, true)->ConnectToChannel(Curve({}), 1);
    EXPECT_FALSE(Utilities::IsAnimated(mNode));
    mNode->LclRotation.GetCurveNode(layer, true)->ConnectToChannel(Steps({1, 2}), 1);
    EXPECT_TRUE(Utilities::IsAnimated(mNode));
    // The rotation curve sits on channel 1, which is the one named Y, so X and the null name,
    // channel 0, both answer false. Property names are matched with their case: "lcl rotation"
    // finds nothing.
    EXPECT_TRUE(Utilities::IsChannelAnimated(mNode, "Lcl Rotation", "Y"));
    EXPECT_FALSE(Utilities::IsChannelAnimated(mNode, "Lcl Rotation", "X"));
    // A null channel name is channel 0.
    EXPECT_FALSE(Utilities::IsChannelAnimated(mNode, "Lcl Rotation", nullptr));
    EXPECT_FALSE(Utilities::IsChannelAnimated(mNode, "lcl rotation", "Y"));
    EXPECT_FALSE(Utilities::IsChannelAnimated(mNode, nullptr, "Y"));
    EXPECT_FALSE(Utilities::IsChannelAnimated(nullptr, "Lcl Rotation", "Y"));
}

// Handles without anything behind them must answer queries with fixed neutral values and ignore
// changes, so callers may use a lookup result before testing it. The static helpers accept such
// handles and a null stream as well.
TEST_F(ZozAnimUtilitiesTest, NullHandlesAnswerNeutrally)
{
    Utilities::CurveNodeIntfce node;
    EXPECT_EQ(node.GetCount(), 0);
    EXPECT_EQ(node.GetTimeWarpName(), nullptr);
    EXPECT_EQ(node.GetHandle(0u), nullptr);
    EXPECT_EQ(node.GetCurveHandle(-1), nullptr);
    EXPECT_EQ(node.FindRecursive("x").GetHandle(), nullptr);
    node.SetCurveHandle(nullptr, -1);
    // The cast selects the constructor for raw curves; a bare nullptr would fit the object curve
    // pointer equally well. The neutral extrapolation answer is 1, whereas counts and the value
    // are 0.
    Utilities::CurveIntfce curve(static_cast<void*>(nullptr));
    EXPECT_EQ(curve.GetPreExtrapolation(), 1);
    EXPECT_EQ(curve.GetPostExtrapolation(), 1);
    EXPECT_EQ(curve.GetPreExtrapolationCount(), 0);
    EXPECT_EQ(curve.GetPostExtrapolationCount(), 0);
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 0.0f);
    Utilities::DestroyCurveNode(node);
    Utilities::DestroyCurve(curve);
    Utilities::StoreCurveNode(node, nullptr);
    Utilities::RestrieveCurveNode(node, nullptr);
    EXPECT_EQ(Utilities::GrabCurveNode(nullptr).GetHandle(), nullptr);
    EXPECT_EQ(Utilities::CreateTimeWarpNode(nullptr, "w").GetHandle(), nullptr);
}

// A handle can wrap a scene curve object or a bare KFCurve. For an object it hands out the engine
// curve inside it, so code written for raw curves works on either kind.
TEST_F(ZozAnimUtilitiesTest, HandlesOnObjectAndRawCurves)
{
    ZozAnimCurve* object = Steps({1, 2, 3});
    Utilities::CurveIntfce wrapped(object);
    EXPECT_TRUE(wrapped.IsObjectCurve());
    EXPECT_EQ(wrapped.KeyGetCount(), 3);
    EXPECT_EQ(wrapped.GetCurveHandle(), static_cast<ZozAnimCurveKFCurve*>(object)->GetKFCurve());

    KFCurve* raw = KFCurveCreate();
    raw->KeyAppendFast(Sec(0.0), 4.0f);
    Utilities::CurveIntfce plain(static_cast<void*>(raw));
    EXPECT_FALSE(plain.IsObjectCurve());
    EXPECT_EQ(plain.KeyGetCount(), 1);
    // SetValue changes the curve's own value and not its key. The copy made below therefore still
    // holds the key value 4, not 7.
    plain.SetValue(7.0f);
    EXPECT_EQ(plain.GetValue(), 7.0f);

    ZozAnimCurve* target = Curve({});
    Utilities::CopyFrom(target, plain);
    EXPECT_EQ(Values(target), std::vector<float>{4.0f});
    // The raw curve was made by KFCurveCreate and belongs to no scene, so the test has to destroy
    // it itself.
    Utilities::DestroyCurve(plain);
}

TEST_F(ZozAnimUtilitiesTest, LegacyNodeLifetimes)
{
    // A leaf's curve is detached before the node goes.
    ZozAnimCurve* curve = Steps({1, 2});
    KFCurve* engine = static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve();
    Utilities::CurveNodeIntfce leaf = Utilities::CreateCurveNode("leaf");
    ASSERT_NE(leaf.GetHandle(), nullptr);
    // Index -1 addresses the curve held by the leaf itself. The engine curve still belongs to the
    // scene object, which is why destroying the leaf must leave that object with its two keys and
    // the same engine.
    leaf.SetCurveHandle(engine, -1);
    EXPECT_EQ(leaf.GetCurveHandle(-1), engine);
    Utilities::DestroyCurveNode(leaf);
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve(), engine);

    // A time-warp node named after the curve, or after the given name for an unnamed curve.
    ZozAnimCurve* named = ZozAnimCurve::Create(mScene, "warp");
    // The curve has a name, so "other" is ignored. It is used further down, where the curve has
    // none.
    Utilities::CurveNodeIntfce warp = Utilities::CreateTimeWarpNode(named, "other");
    auto* node = static_cast<KFCurveNode*>(warp.GetHandle());
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "TimeWarp");
    EXPECT_STREQ(warp.GetTimeWarpName(), "warp");
    // The handle adds no reference of its own: the new node starts with a count of one.
    EXPECT_EQ(node->GetReferenceCount(), 1);
    Utilities::DestroyCurveNode(warp);
    Utilities::CurveNodeIntfce unnamed = Utilities::CreateTimeWarpNode(Curve({}), "other");
    EXPECT_STREQ(unnamed.GetTimeWarpName(), "other");
    Utilities::DestroyCurveNode(unnamed);
}

// Writes a leaf node into a memory stream, reads it back through the overload of CreateCurveNode
// that takes an IO object, and compares the two engine curves. The keys mix interpolation kinds
// and uneven spacing, so a loss of either would show.
TEST_F(ZozAnimUtilitiesTest, StoredNodeReadsBackTheSameKeys)
{
    ZozAnimCurve* curve = Curve({{0.0, 1.0f}, {0.5, 3.0f, ZozAnimCurveDef::eInterpolationCubic}, {2.0, -1.0f}});
    Utilities::CurveNodeIntfce node = Utilities::CreateCurveNode("Channel A");
    node.SetCurveHandle(static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve(), -1);

    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700, true));
        io.SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        ASSERT_TRUE(io.ProjectWrite_BeginFileHeader());
        ASSERT_TRUE(io.ProjectWrite_EndFileHeader());
        // The node goes in after the file header is complete and before the project is closed; the
        // closed stream is what gets read below.
        Utilities::StoreCurveNode(node, &io);
        ASSERT_TRUE(io.ProjectClose());
    }
    ASSERT_FALSE(status.Error()) << status.GetErrorString();
    zudavi_test::ReadBack back(stream.mBytes, ZozIO::eBinary64);
    ASSERT_TRUE(back.mOpened);
    Utilities::CurveNodeIntfce read = Utilities::CreateCurveNode(&back.IO());
    ASSERT_NE(read.GetHandle(), nullptr);
    auto* readCurve = static_cast<KFCurve*>(read.GetCurveHandle(-1));
    ASSERT_NE(readCurve, nullptr);
    EXPECT_TRUE(KFCurveUtils::CompareCurve(readCurve, static_cast<ZozAnimCurveKFCurve*>(curve)->GetKFCurve()));
    // DestroyCurveNode detaches a leaf's curve before the node goes. That suits the written node,
    // whose curve the scene object owns, but would leave the curve just read without a holder. The
    // read node is therefore destroyed directly.
    Utilities::CurveNodeIntfce whole(read.GetHandle());
    static_cast<KFCurveNode*>(whole.GetHandle())->Destroy();
    Utilities::DestroyCurveNode(node);
}

} // namespace

namespace {

// Adds a stack with one layer to the curve fixture, because sharing, splitting and merging all
// reach their curves through a layer.
class ZozAnimUtilitiesStackTest : public zudavi_test::CurveFilterTest
{
protected:
    void SetUp() override
    {
        CurveFilterTest::SetUp();
        mStack = ZozAnimStack::Create(mScene, "take");
        mLayer = ZozAnimLayer::Create(mStack, "base");
    }
    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mLayer = nullptr;
};

// Without a scene nothing is shared, and no curve node appears on the target. With one, the target
// property gets a node in the same layer that refers to the very same curve, so a later key edit
// affects both properties.
TEST_F(ZozAnimUtilitiesStackTest, ShareConnectsTheSameCurves)
{
    ZozAnimCurve* x = Steps({1, 2});
    mNode->LclTranslation.GetCurveNode(mLayer, true)->ConnectToChannel(x, 0u);
    ZozNode* other = ZozNode::Create(mScene, "other");
    Utilities::ShareAnimCurves(other->LclTranslation, mNode->LclTranslation, nullptr);
    EXPECT_EQ(other->LclTranslation.GetCurveNode(mLayer, false), nullptr);
    Utilities::ShareAnimCurves(other->LclTranslation, mNode->LclTranslation, mScene);
    ZozAnimCurveNode* shared = other->LclTranslation.GetCurveNode(mLayer, false);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetCurve(0u), x);
}

TEST_F(ZozAnimUtilitiesStackTest, SplitKeepsTheKeysOfEachSpan)
{
    mNode->LclTranslation.GetCurveNode(mLayer, true)->ConnectToChannel(Steps({0, 1, 2, 3, 4}), 0u);
    Utilities::ZozAnimSplitDef first{ZozString("first"), Sec(0.0), Sec(1.0)};
    Utilities::ZozAnimSplitDef second{ZozString("second"), Sec(2.0), Sec(3.5)};
    // Holds pointers to the two local definitions, which therefore have to outlive the split
    // calls.
    ZozArray<Utilities::ZozAnimSplitDef*> splits;
    ZozArray<ZozAnimStack*> created;
    // Zero means success and 1 a refusal, here for an empty split list. After the refusals the
    // created list must hold just the two stacks of the successful call.
    EXPECT_EQ(Utilities::SplitAnimationIntoMultipleStacks(mScene, splits, mStack, created), 1);
    EXPECT_EQ(Utilities::SplitAnimationIntoMultipleStacks(nullptr, splits, mStack, created), 1);
    splits.Add(&first);
    splits.Add(&second);
    EXPECT_EQ(Utilities::SplitAnimationIntoMultipleStacks(mScene, splits, nullptr, created), 1);
    ASSERT_EQ(Utilities::SplitAnimationIntoMultipleStacks(mScene, splits, mStack, created), 0);
    ASSERT_EQ(created.GetCount(), 2);
    // Keys lie at whole seconds 0 to 4 and both ends of a span are inclusive. The span from 2 to
    // 3.5 keeps 2 and 3, and no key is made up at 3.5.
    const std::vector<std::vector<double>> expected = {{0.0, 1.0}, {2.0, 3.0}};
    for (int s = 0; s < 2; ++s) {
        ZozAnimStack* stack = created[s];
        EXPECT_EQ(stack->LocalStart.Get(), splits[s]->mStart);
        EXPECT_EQ(stack->ReferenceStop.Get(), splits[s]->mStop);
        ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(0);
        ASSERT_NE(layer, nullptr);
        // The source property is now connected to one curve node for each new layer, so the layer
        // selects which part of the split is read.
        ZozAnimCurveNode* node = mNode->LclTranslation.GetCurveNode(layer, false);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetCurve(0u), nullptr);
        EXPECT_EQ(Times(node->GetCurve(0u)), expected[size_t(s)]);
    }
}

// Null arguments and a layer without legacy data are all no-ops, so the three keys stay as they
// were. Connecting time warps from an empty map likewise leaves the legacy node without one.
TEST_F(ZozAnimUtilitiesStackTest, MergeAndConnectWithoutLegacyLayersChangeNothing)
{
    ZozAnimCurveNode* node = mNode->LclTranslation.GetCurveNode(mLayer, true);
    node->ConnectToChannel(Steps({1, 2, 3}), 0u);
    Utilities::MergeLayerAndTimeWarp(nullptr, mLayer);
    Utilities::MergeLayerAndTimeWarp(mNode, nullptr);
    Utilities::MergeLayerAndTimeWarp(mNode, mLayer);
    EXPECT_EQ(Values(node->GetCurve(0u)), (std::vector<float>{1, 2, 3}));
    ZozMultiMap warps(4);
    Utilities::CurveNodeIntfce none;
    Utilities::ConnectTimeWarp(node, none, warps);
    Utilities::CurveNodeIntfce legacy = Utilities::GrabCurveNode(node);
    ASSERT_NE(legacy.GetHandle(), nullptr);
    Utilities::ConnectTimeWarp(node, legacy, warps);
    EXPECT_EQ(legacy.GetTimeWarp().GetHandle(), nullptr);
    // Pairs with GrabCurveNode above and takes the scene's curve node, not the legacy handle.
    Utilities::ReleaseCurveNode(node);
}

} // namespace
