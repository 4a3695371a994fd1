// The filter base: the span's key range, gathering at the upper levels, the engines of curves, the continuity
// offset and the tangent records; and the code-1 messages of every filter, as one table.

#include "zudavi/animation/zozanimcurvefilter.h"

#include <functional>
#include <string>

#include "tests/animation/curvefilter_fixture.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"
#include "zudavi/animation/zozanimcurvefiltergimblekiller.h"
#include "zudavi/animation/zozanimcurvefilterkeyreducer.h"
#include "zudavi/animation/zozanimcurvefilterkeysync.h"
#include "zudavi/animation/zozanimcurvefilterunroll.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Records what reaches the array and single-curve levels.
class RecordingFilter : public ZozAnimCurveFilter
{
public:
    using ZozAnimCurveFilter::Apply;
    // Notes the call, then hands on to the base, which feeds the non-null curves to the
    // single-curve override below. Without that last step mCurves would stay empty.
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status) override
    {
        mArrays.push_back(count);
        mNullArray = curves == nullptr;
        return ZozAnimCurveFilter::Apply(curves, count, status);
    }
    // Returns false on purpose: the upper levels still report true, which shows that they do not
    // pass on single-curve results.
    bool Apply(ZozAnimCurve& curve, ZozStatus*) override
    {
        mCurves.push_back(&curve);
        return false;
    }
    std::vector<int> mArrays;
    std::vector<ZozAnimCurve*> mCurves;
    bool mNullArray = false;
};

class ZozAnimCurveFilterTest : public zudavi_test::CurveFilterTest
{
};

TEST_F(ZozAnimCurveFilterTest, SpanKeysFloorTheStartAndCeilTheStop)
{
    RecordingFilter f;
    EXPECT_EQ(f.GetName(), nullptr);
    EXPECT_EQ(f.GetStartTime().Get(), -9223372036854775807LL);
    EXPECT_EQ(f.GetStopTime().Get(), 9223372036854775807LL);
    ZozAnimCurve* empty = Curve({});
    EXPECT_EQ(f.GetStartKey(*empty), -1);
    EXPECT_EQ(f.GetStopKey(*empty), -1);
    ZozAnimCurve* c = Steps({0, 1, 2, 3, 4});
    EXPECT_EQ(f.GetStartKey(*c), 0);
    EXPECT_EQ(f.GetStopKey(*c), 4);
    struct Row
    {
        double mStart, mStop;
        int mFirst, mLast;
    };
    // A start of 1.5 falls back to key 1 and a stop of 2.5 moves up to key 3, while times exactly
    // on a key stay there. Times beyond the curve clamp to keys 0 and 4. The span 3.2 to 3.7 holds
    // no key, yet yields the pair around it, 3 and 4.
    const Row rows[] = {{1.5, 2.5, 1, 3}, {1.0, 3.0, 1, 3}, {-5.0, 9.0, 0, 4}, {3.2, 3.7, 3, 4}};
    for (const Row& r : rows) {
        f.SetStartTime(Sec(r.mStart));
        f.SetStopTime(Sec(r.mStop));
        EXPECT_EQ(f.GetStartKey(*c), r.mFirst) << r.mStart;
        EXPECT_EQ(f.GetStopKey(*c), r.mLast) << r.mStop;
    }
    // The last row left the stop at 3.7, so the infinite value below can come from the reset
    // alone.
    f.Reset();
    EXPECT_EQ(f.GetStopTime().Get(), ZozTime::sInfinite);
}

TEST_F(ZozAnimCurveFilterTest, UpperLevelsGatherForTheArrayLevel)
{
    RecordingFilter f;
    EXPECT_TRUE(f.Apply(static_cast<ZozAnimCurve**>(nullptr), 0, nullptr));
    EXPECT_FALSE(f.Apply(static_cast<ZozAnimStack*>(nullptr), nullptr));
    EXPECT_FALSE(f.Apply(mNode, nullptr, nullptr));

    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "base");
    // The null array call above has already recorded a count of 0, so the list must be emptied
    // before the same count can prove anything about the stack. A stack without curves still
    // reaches the array level and succeeds.
    f.mArrays.clear();
    EXPECT_TRUE(f.Apply(stack, nullptr));
    ASSERT_EQ(f.mArrays, std::vector<int>{0});
    EXPECT_TRUE(f.mNullArray);

    // The middle channel has no curve. Gathering closes that gap, so the array level sees a count
    // of 2, not 3 with a null entry.
    ZozAnimCurve* x = Steps({1, 2});
    ZozAnimCurve* z = Steps({3});
    ZozAnimCurveNode* node = NodeOn(mNode->LclTranslation, {x, nullptr, z});
    f.mArrays.clear();
    EXPECT_TRUE(f.Apply(*node, nullptr));
    EXPECT_EQ(f.mArrays, std::vector<int>{2});
    EXPECT_EQ(f.mCurves, (std::vector<ZozAnimCurve*>{x, z})) << "channel order; the single results are ignored";

    // The overload taking a node and a stack starts from mNode, so the curve node is connected to
    // its property and made a member of the stack's layer before the call.
    layer->AddMember(node);
    mNode->LclTranslation.ConnectSrcObject(node);
    f.mCurves.clear();
    EXPECT_TRUE(f.Apply(mNode, stack, nullptr));
    EXPECT_EQ(f.mCurves, (std::vector<ZozAnimCurve*>{x, z}));

    // The curve exists but has no keys. Unlike the empty stack above, this fails before the array
    // level is reached.
    ZozAnimCurveNode* still = NodeOn(mNode->LclScaling, {Curve({})});
    f.mArrays.clear();
    EXPECT_FALSE(f.Apply(*still, nullptr)) << "a node without keys is not animated";
    EXPECT_TRUE(f.mArrays.empty());
}

TEST_F(ZozAnimCurveFilterTest, EnginesOfCurvesSkipNullEntries)
{
    RecordingFilter f;
    ZozAnimCurve* a = Steps({1});
    ZozAnimCurve* b = Steps({2});
    ZozAnimCurve* curves[3] = {a, nullptr, b};
    KFCurve* out[3] = {};
    // A marker value: with no output array the call returns early and must leave the count alone.
    int count = 7;
    f.GetKFCurvesFromAnimCurve(curves, 3, nullptr, count);
    EXPECT_EQ(count, 7);
    // The output is packed: b is third in the input but lands in out[1], and the count gives the
    // entries written, not those read.
    f.GetKFCurvesFromAnimCurve(curves, 3, out, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(out[0], static_cast<ZozAnimCurveKFCurve*>(a)->GetKFCurve());
    EXPECT_EQ(out[1], static_cast<ZozAnimCurveKFCurve*>(b)->GetKFCurve());
}

TEST(ZozAnimCurveFilterOffset, WholeTurnsRoundHalvesTowardZero)
{
    ZozRotationOrder order(ZozEuler::eOrderXYZ);
    // Each axis gets the whole turns nearest to b - a: 370 gives one turn, 360; -350 gives -360;
    // 10 gives 0. The fourth component starts at 7 to show that it is left untouched. The false
    // result means that b is matched directly, not through the alternate form.
    ZozVector4 a(0, 0, 0), b(370, -350, 10), offset(0, 0, 0, 7);
    EXPECT_FALSE(ZozAnimCurveFilter::GetContinuousOffset(order, offset, a, b));
    EXPECT_EQ(offset, ZozVector4(360, -360, 0, 7));

    // 180 is half a turn and rounds to 0; 540 is one and a half and rounds to one turn, 360.
    ZozVector4 half(180, 0, 0), turnAndHalf(540, 0, 0);
    ZozAnimCurveFilter::GetContinuousOffset(order, offset, a, half);
    EXPECT_EQ(offset[0], 0) << "an exact half turn goes toward zero";
    ZozAnimCurveFilter::GetContinuousOffset(order, offset, a, turnAndHalf);
    EXPECT_EQ(offset[0], 360);

    // b is a's alternate form one turn further on X: the caller's rule lands on b exactly.
    ZozVector4 p(10, 20, 30), alternate(190 + 360, 160, 210);
    // A true result changes how the offset is applied: X and Z are added to it, but Y is
    // subtracted from it. With p = (10, 20, 30) that takes offsets of 540, 180 and 180: 10 + 540 =
    // 550, 180 - 20 = 160 and 30 + 180 = 210.
    ASSERT_TRUE(ZozAnimCurveFilter::GetContinuousOffset(order, offset, p, alternate));
    EXPECT_DOUBLE_EQ(p[0] + offset[0], alternate[0]);
    EXPECT_DOUBLE_EQ(offset[1] - p[1], alternate[1]);
    EXPECT_DOUBLE_EQ(p[2] + offset[2], alternate[2]);
}

TEST(ZozAnimCurveFilterTangents, RecordsConvertMemberByMember)
{
    KFCurveTangeantInfo old;
    // The four numbers differ from each other, so a swapped pair would show, and floats hold them
    // exactly, so plain equality works in both directions.
    old.mDerivative = 1.5f;
    old.mWeight = 0.25f;
    old.mVelocity = 0.125f;
    old.mAuto = -2.0f;
    old.mWeighted = true;
    old.mHasVelocity = true;
    const ZozAnimCurveTangentInfo now = ZozToNewTangentData(old);
    EXPECT_EQ(now.mDerivative, 1.5f);
    EXPECT_EQ(now.mWeight, 0.25f);
    EXPECT_EQ(now.mVelocity, 0.125f);
    EXPECT_EQ(now.mAuto, -2.0f);
    EXPECT_TRUE(now.mWeighted && now.mHasVelocity);
    const KFCurveTangeantInfo back = ZozToOldTangentData(now);
    EXPECT_EQ(back.mDerivative, 1.5f);
    EXPECT_EQ(back.mWeight, 0.25f);
    EXPECT_EQ(back.mVelocity, 0.125f);
    EXPECT_EQ(back.mAuto, -2.0f);
    EXPECT_TRUE(back.mWeighted && back.mHasVelocity);
}

TEST(ZozAnimCurveFilterNames, EveryKindNamesItself)
{
    EXPECT_STREQ(ZozAnimCurveFilterKeySync().GetName(), "FCurve Key Synchronizer");
    EXPECT_STREQ(ZozAnimCurveFilterConstantKeyReducer().GetName(), "Constant Key Reducer");
    EXPECT_STREQ(ZozAnimCurveFilterKeyReducer().GetName(), "Bezier Fit/Key Reducer");
    EXPECT_STREQ(ZozAnimCurveFilterUnroll().GetName(), "Unroll Filter");
    EXPECT_STREQ(ZozAnimCurveFilterGimbleKiller().GetName(), "Gimble Killer");
}

// One failing (or reporting) call per row: the result and the status it leaves.
struct MessageRow
{
    const char* mWhat;
    // Kept as a callable so that the filter runs inside the loop, after the status has been filled
    // with stale content. The lambdas capture the test's locals by reference and must not outlive
    // it.
    std::function<bool(ZozStatus&)> mCall;
    bool mResult;
    const char* mMessage;
};

TEST_F(ZozAnimCurveFilterTest, CodeOneMessagesByteForByte)
{
    ZozAnimCurve* a = Steps({0, 1});
    ZozAnimCurve* b = Steps({0, 1, 2});
    ZozAnimCurve* shifted = Curve({{0.5, 0}, {1.5, 1}});
    ZozAnimCurve* empty = Curve({});
    ZozAnimCurve* one = Steps({4});
    ZozAnimCurve* empties[3] = {Curve({}), Curve({}), Curve({})};
    // Serves two checks: passed with a count of 2 it fails on the count, and with 3 it fails on
    // the null entry.
    ZozAnimCurve* twoOfThree[3] = {a, nullptr, b};
    ZozAnimCurve* lateStart[3] = {Curve({}), Steps({1, 2}), Steps({3, 4})};
    ZozAnimCurve* firstEmpty[3] = {Curve({}), Steps({1, 2}), Steps({3, 4})};
    // All three channels have keys, so the property's type is the one thing left for the rotation
    // filters to reject.
    ZozAnimCurveNode* translation = NodeOn(mNode->LclTranslation, {Steps({1, 2}), Steps({1, 2}), Steps({1, 2})});
    ZozAnimCurveNode* bare = NodeOn(mNode->LclRotation, {Curve({}), Curve({}), Curve({})});
    // Wrong in two ways, a scaling property with just two curves. The gimbal row expects the type
    // message, so the type must be tested before the channels.
    ZozAnimCurveNode* partial = NodeOn(mNode->LclScaling, {Steps({1, 2}), Steps({1, 2})});
    // A second rotation property, so that this node does not share LclRotation with the keyless
    // one.
    ZozProperty rotation = ZozProperty::Create(mNode, ZozLocalRotationDT, "Other Rotation");
    ZozAnimCurveNode* twoChannels = NodeOn(rotation, {Steps({1, 2}), nullptr, Steps({1, 2})});

    const MessageRow rows[] = {
        {"sync counts",
         [&](ZozStatus& s) {
             // For NeedApply, true means there is work to do. The status then carries the reason
             // with the failure code, although nothing failed.
             ZozAnimCurve* c[2] = {a, b};
             return ZozAnimCurveFilterKeySync().NeedApply(c, 2, &s);
         },
         true, "Key count is different in the Curves to be filtered"},
        {"sync times",
         [&](ZozStatus& s) {
             ZozAnimCurve* c[2] = {a, shifted};
             return ZozAnimCurveFilterKeySync().NeedApply(c, 2, &s);
         },
         true, "Keys are not synchronized"},
        {"sync one curve", [&](ZozStatus& s) { return ZozAnimCurveFilterKeySync().Apply(&a, 1, &s); }, false,
         "No key were changed by filter"},
        {"constant no key", [&](ZozStatus& s) { return ZozAnimCurveFilterConstantKeyReducer().Apply(*empty, &s); },
         false, "No key to be filtered"},
        {"fit one key", [&](ZozStatus& s) { return ZozAnimCurveFilterKeyReducer().Apply(*one, &s); }, false,
         "No key were changed by filter"},
        {"fit empty span",
         [&](ZozStatus& s) {
             ZozAnimCurveFilterKeyReducer f;
             // Start and stop are equal and lie between the keys at 0 and 1, which leaves a span
             // of no length.
             f.SetStartTime(Sec(0.5));
             f.SetStopTime(Sec(0.5));
             return f.Apply(*a, &s);
         },
         false, "Invalid Time Span. No key were changed by filter"},
        {"unroll two curves", [&](ZozStatus& s) { return ZozAnimCurveFilterUnroll().Apply(twoOfThree, 2, &s); }, false,
         "Number of animation curves is not 3"},
        {"unroll null curve", [&](ZozStatus& s) { return ZozAnimCurveFilterUnroll().Apply(twoOfThree, 3, &s); }, false,
         "Not enough animation curves found"},
        {"unroll no keys", [&](ZozStatus& s) { return ZozAnimCurveFilterUnroll().Apply(empties, 3, &s); }, false,
         "No keys"},
        {"unroll nothing in span",
         [&](ZozStatus& s) {
             // The keys end at 4 and the span starts at 5. Keys exist but none is in reach, which
             // gives a different message from three curves without keys.
             ZozAnimCurveFilterUnroll f;
             f.SetStartTime(Sec(5));
             return f.Apply(lateStart, 3, &s);
         },
         false, "No key to be filtered"},
        {"unroll not animated", [&](ZozStatus& s) { return ZozAnimCurveFilterUnroll().NeedApply(*bare, &s); }, false,
         "At least one of the 3 channels should have one or more animation keys"},
        {"unroll translation", [&](ZozStatus& s) { return ZozAnimCurveFilterUnroll().Apply(*translation, &s); }, false,
         "Not an Euler rotation node"},
        {"unroll two channels", [&](ZozStatus& s) { return ZozAnimCurveFilterUnroll().NeedApply(*twoChannels, &s); },
         false, "Number of animation curves is not 3"},
        {"gimbal not animated", [&](ZozStatus& s) { return ZozAnimCurveFilterGimbleKiller().Apply(*bare, &s); }, false,
         "Not all channels are animated"},
        {"gimbal translation",
         [&](ZozStatus& s) { return ZozAnimCurveFilterGimbleKiller().NeedApply(*translation, &s); }, false,
         "Not a Rotation node"},
        {"gimbal scaling", [&](ZozStatus& s) { return ZozAnimCurveFilterGimbleKiller().Apply(*partial, &s); }, false,
         "Not a Rotation node"},
        {"gimbal two channels",
         [&](ZozStatus& s) { return ZozAnimCurveFilterGimbleKiller().NeedApply(*twoChannels, &s); }, false,
         "Not enough animation curves"},
        {"gimbal two curves", [&](ZozStatus& s) { return ZozAnimCurveFilterGimbleKiller().Apply(twoOfThree, 2, &s); },
         false, "Not enough animation curves"},
        {"gimbal no keys", [&](ZozStatus& s) { return ZozAnimCurveFilterGimbleKiller().Apply(firstEmpty, 3, &s); },
         false, "No keys"},
    };
    for (const MessageRow& row : rows) {
        ZozStatus status;
        // The status starts with another code and text, so a filter that returned without writing
        // both would fail the checks below.
        status.SetCode(ZozStatus::eInvalidParameter, "stale");
        EXPECT_EQ(row.mCall(status), row.mResult) << row.mWhat;
        EXPECT_EQ(status.GetCode(), ZozStatus::eFailure) << row.mWhat;
        EXPECT_EQ(std::string(status.GetErrorString()), row.mMessage) << row.mWhat;
    }
}

} // namespace
