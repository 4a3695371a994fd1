// Animation curves over the keyed-curve engine: the key record's setters, the curve's key setters on shared
// attributes, indices from outside the curve, extrapolation sync and the curve without engine.

#include "tests/animation/kfcurve_fixture.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvenoderecycler.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace zudavi;
using zudavi_test::EventRecorder;
using zudavi_test::Sec;

namespace {

// Checks the curve class against the engine beneath it: a test edits through the curve or a key
// record, then reads flag words, stored weights, shared attributes or recorded events from the
// engine. The fixture creates one curve under its own manager for each test, and the manager's
// destruction ends it. Tests of key records and of engines placed in caller memory need no curve
// and use no fixture. Several later tests run two ways of doing the same work side by side and
// demand equal results, down to the bits where it matters.
class AnimCurveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        // The cast is unchecked: it relies on Create returning the engine-backed class, and the
        // assertion below only catches null.
        mCurve = static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, "c"));
        ASSERT_NE(mCurve, nullptr);
    }
    void TearDown() override { mManager->Destroy(); }

    // Dereferences without a check, so it must not be used once SetKFCurve(nullptr) has run. Each
    // call also goes through GetKFCurve, which pushes the extrapolation to the engine and can
    // thereby send events.
    KFCurve& Engine() { return *mCurve->GetKFCurve(); }

    ZozManager* mManager = nullptr;
    ZozAnimCurveKFCurve* mCurve = nullptr;
    // Records only what the engine sends after Listen, so tests finish their setup first and then
    // start listening.
    EventRecorder mRecorder;
};

int RecordFlags(ZozAnimCurveKFCurveKey& key)
{
    return key.GetKFCurveKey().mFlags;
}

struct KeySetterCase
{
    const char* mName;
    int mBefore;
    // std::function fixes the parameter type, which lets the table below hold lambdas with auto&.
    std::function<void(ZozAnimCurveKFCurveKey&)> mSet;
    int mAfter;
};

// Compares the whole flag word, so a setter that disturbs bits it should keep fails as surely as
// one that misses its own. In the table 0x2, 0x4 and 0x8 are constant, linear and cubic; 0x100,
// 0x200 and 0x400 are the auto, TCB and user tangents. The break case, for example, adds 0x800 to
// 0x408 and gives 0xC08.
TEST(ZozAnimCurveKFCurveKey, SettersChangeTheFlagWordAsStated)
{
    // The masked setters touch only bits inside their mask. For the weight mode the mask covers
    // both weighted bits, so 0x01000000 is replaced by 0x02000000; for the velocity mode value and
    // mask share no bit, and the word stays 0x8.
    const KeySetterCase cases[] = {
        // Velocity bits survive Set; weighted, visibility and tangent bits go.
        {"Set keeps velocity bits", 0x3F3FFFF9, [](auto& k) { k.Set(Sec(1), 2.0f); }, 0x3C0FA1F9},
        {"Set on a non-cubic key resets them", 0x3F3FFFFF, [](auto& k) { k.Set(Sec(1), 2.0f); }, 0x0C0FA1F9},
        {"Set on linear", 0x4, [](auto& k) { k.Set(Sec(1), 2.0f); }, 0x2108},
        {"SetTCB keeps weighted bits", 0x03000408, [](auto& k) { k.SetTCB(Sec(1), 1.0f, 0.1f, 0.2f, 0.3f); },
         0x03000208},
        {"SetTCB on constant clears weighted", 0x03000002, [](auto& k) { k.SetTCB(Sec(1), 1.0f, 0.0f, 0.0f, 0.0f); },
         0x208},
        {"to cubic resets weight bits", 0x33000004,
         [](auto& k) { k.SetInterpolation(ZozAnimCurveDef::eInterpolationCubic); }, 0x8},
        {"cubic to linear keeps them", 0x33000008,
         [](auto& k) { k.SetInterpolation(ZozAnimCurveDef::eInterpolationLinear); }, 0x33000004},
        {"auto without time-independence", 0x2408, [](auto& k) { k.SetTangentMode(ZozAnimCurveDef::eTangentAuto); },
         0x108},
        {"weight mode under mask", 0x01000008,
         [](auto& k) { k.SetTangentWeightMode(ZozAnimCurveDef::eWeightedNextLeft, ZozAnimCurveDef::eWeightedAll); },
         0x02000008},
        {"velocity mode masked out", 0x8,
         [](auto& k) { k.SetTangentVelocityMode(ZozAnimCurveDef::eVelocityRight, ZozAnimCurveDef::eVelocityNextLeft); },
         0x8},
        {"constant next", 0x2, [](auto& k) { k.SetConstantMode(ZozAnimCurveDef::eConstantNext); }, 0x102},
        {"visibility", 0x8, [](auto& k) { k.SetTangentVisibility(ZozAnimCurveDef::eTangentShowBoth); }, 0x300008},
        {"break", 0x408, [](auto& k) { k.SetBreak(true); }, 0xC08},
    };
    for (const KeySetterCase& c : cases) {
        ZozAnimCurveKFCurveKey key;
        // Overwrites the default flags of a new record, so each case starts from exactly its own
        // word.
        key.GetKFCurveKey().mFlags = c.mBefore;
        c.mSet(key);
        EXPECT_EQ(RecordFlags(key), c.mAfter) << c.mName;
    }
}

TEST(ZozAnimCurveKFCurveKey, DefaultKeyAndWeightStorage)
{
    ZozAnimCurveKFCurveKey key;
    // 0x2108 is cubic (0x8) with an auto tangent (0x100) and the time-independence bit (0x2000).
    EXPECT_EQ(RecordFlags(key), 0x2108);
    EXPECT_EQ(key.GetKFCurveKey().GetWeight(0), 3333);
    EXPECT_EQ(key.GetKFCurveKey().GetWeight(1), 3333);
    EXPECT_FLOAT_EQ(key.GetDataFloat(ZozAnimCurveDef::eNextLeftWeight), 3333 / 9999.0f);

    const struct
    {
        float mWeight;
        // Weights are kept as shorts in units of 1/9999, cut and not rounded: 0.5 * 9999 = 4999.5
        // is stored as 4999. They are held between 0.99, stored as 9899, and a smallest stored
        // value of 1, so zero and negative weights never reach 0.
        short mStored;
    } weights[] = {{1.0f, 9899}, {0.99f, 9899 - 0}, {0.5f, 4999}, {0.0f, 1}, {1.0e-4f, 1}, {-3.0f, 1}};
    for (const auto& w : weights) {
        key.SetDataFloat(ZozAnimCurveDef::eRightWeight, w.mWeight);
        EXPECT_EQ(key.GetKFCurveKey().GetWeight(0), w.mStored) << w.mWeight;
    }
    key.SetDataFloat(ZozAnimCurveDef::eRightVelocity, -0.5f);
    // Velocities use the same 9999 scale but keep their sign, and the cut goes towards zero:
    // -4999.5 becomes -4999.
    EXPECT_EQ(key.GetKFCurveKey().GetVelocity(0), -4999);

    // A TCB key keeps its bias as a float in the weights' word.
    key.SetTCB(Sec(0), 0.0f, 0.0f, 0.0f, 0.0f);
    key.SetDataFloat(ZozAnimCurveDef::eTCBBias, 0.5f);
    EXPECT_FLOAT_EQ(key.GetDataFloat(ZozAnimCurveDef::eTCBBias), 0.5f);
    // Slots that do not exist read 0 and are not written.
    key.SetDataFloat(ZozAnimCurveDef::EDataIndex(9), 1.0f);
    EXPECT_EQ(key.GetDataFloat(ZozAnimCurveDef::EDataIndex(9)), 0.0f);
}

TEST_F(AnimCurveTest, KeyObjectsCopyTheirRecordThroughTheHooks)
{
    ZozAnimCurveKey key(Sec(2), 4.0f);
    key.SetInterpolation(ZozAnimCurveDef::eInterpolationLinear);
    ZozAnimCurveKey copy(key);
    ZozAnimCurveKey assigned;
    assigned = key;
    for (const ZozAnimCurveKey* k : {&copy, &assigned}) {
        EXPECT_EQ(k->GetTime(), Sec(2));
        EXPECT_EQ(k->GetValue(), 4.0f);
        EXPECT_EQ(k->GetInterpolation(), ZozAnimCurveDef::eInterpolationLinear);
        // Each key object must own a record of its own; with a shared one, a later change to the
        // copy would reach the original.
        EXPECT_NE(k->GetImpl(), key.GetImpl());
    }
    EXPECT_EQ(mCurve->KeyAdd(Sec(2), key), 0);
    EXPECT_EQ(mCurve->KeyGetValue(0), 4.0f);
    EXPECT_EQ(mCurve->KeyGetInterpolation(0), ZozAnimCurveDef::eInterpolationLinear);
    ZozAnimCurveKey back = mCurve->KeyGet(0);
    EXPECT_EQ(back.GetTime(), Sec(2));
    EXPECT_EQ(back.GetValue(), 4.0f);
}

TEST_F(AnimCurveTest, NewCurveAndDefaultKey)
{
    EXPECT_EQ(mCurve->Evaluate(Sec(3)), 0.0f);
    EXPECT_EQ(mCurve->KeyAdd(Sec(1)), 0);
    // A key added without settings gets the same flag word as a default key record.
    EXPECT_EQ(Engine().KeyGetFlags(0), 0x2108);
    EXPECT_EQ(mCurve->KeyGetValue(0), 0.0f);
    EXPECT_FLOAT_EQ(mCurve->KeyGetRightTangentWeight(0), 3333 / 9999.0f);
}

TEST_F(AnimCurveTest, TangentModeAddsTimeIndependenceOnCubicKeysOnly)
{
    mCurve->KeyAdd(Sec(0));
    mCurve->KeyAdd(Sec(1));
    mCurve->KeySetInterpolation(1, ZozAnimCurveDef::eInterpolationLinear);
    // The new key is already auto. Going through a user tangent first makes the next call a real
    // change, so the check cannot pass on the initial flags.
    mCurve->KeySetTangentMode(0, ZozAnimCurveDef::eTangentUser);
    mCurve->KeySetTangentMode(0, ZozAnimCurveDef::eTangentAuto);
    mCurve->KeySetTangentMode(1, ZozAnimCurveDef::eTangentAuto);
    // The curve's setter adds 0x2000 to the auto bit on a cubic key, which the setter of the key
    // record does not do. Passing false, as in the last check, hides that extra bit.
    EXPECT_EQ(mCurve->KeyGetTangentMode(0, true), 0x2100);
    // The linear key ends with plain auto, although it was created with the extra bit set.
    EXPECT_EQ(mCurve->KeyGetTangentMode(1, true), 0x100);
    EXPECT_EQ(mCurve->KeyGetTangentMode(0, false), 0x100);
}

// Every change to one of two keys that share one attribute leaves the other key as it was.
TEST_F(AnimCurveTest, EditsOfOneKeyLeaveAKeySharingItsAttribute)
{
    const struct
    {
        const char* mName;
        std::function<void(ZozAnimCurveKFCurve&)> mEdit;
    } edits[] = {
        {"interpolation", [](auto& c) { c.KeySetInterpolation(0, ZozAnimCurveDef::eInterpolationConstant); }},
        {"constant mode", [](auto& c) { c.KeySetConstantMode(0, ZozAnimCurveDef::eConstantNext); }},
        {"tangent mode", [](auto& c) { c.KeySetTangentMode(0, ZozAnimCurveDef::eTangentBreak); }},
        {"break", [](auto& c) { c.KeySetBreak(0, true); }},
        {"slopes", [](auto& c) { c.KeyMultTangent(0, 2.0f); }},
    };
    for (const auto& e : edits) {
        mCurve->KeyClear();
        // Reserves room for three keys, because KeySet appends at index == count only while the
        // buffer has space.
        mCurve->ResizeKeyBuffer(3);
        for (int i = 0; i < 3; ++i)
            mCurve->KeySet(i, Sec(i), float(i), ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser,
                           1.0f, 1.0f);
        // KeySet gives each key an attribute of its own; merge them back into one.
        Engine().KeyAttrShrink(0, 2);
        // A precondition of the test: unless both keys point at one attribute, the edit below
        // could not show any leak from one to the other.
        ASSERT_EQ(Engine().KeyGetAttr(0), Engine().KeyGetAttr(1)) << e.mName;
        // Copied by value, since a pointer into the shared attribute would change along with a
        // faulty edit and hide it.
        KPriFCurveKeyAttr before = *Engine().KeyGetAttr(1);
        e.mEdit(*mCurve);
        // The edited key has to move to an attribute of its own before the write; its neighbour
        // keeps the old content.
        EXPECT_NE(Engine().KeyGetAttr(0), Engine().KeyGetAttr(1)) << e.mName;
        EXPECT_TRUE(Engine().KeyGetAttr(1)->IsEqual(before)) << e.mName;
        EXPECT_FALSE(Engine().KeyGetAttr(0)->IsEqual(before)) << e.mName;
    }
}

TEST_F(AnimCurveTest, TwelveArgumentKeySetBuildsTheFlagWord)
{
    mCurve->ResizeKeyBuffer(4);
    // Index == count with room in the buffer appends: readers fill reserved keys so.
    mCurve->KeySet(0, Sec(0), 1.0f, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f,
                   ZozAnimCurveDef::eWeightedAll, 1.0f, 0.0f, 0.25f, -0.25f);
    ASSERT_EQ(mCurve->KeyGetCount(), 1);
    // Both weighted bits (0x03000000) on top of the default 0x2108, with time independence added
    // for the auto tangent.
    EXPECT_EQ(Engine().KeyGetFlags(0), 0x03002108);
    KFCurveKey key = Engine().KeyGet(0);
    // The limits and the cut are those of the key record: weight 1 becomes 9899, weight 0 becomes
    // 1, and velocity 0.25 * 9999 = 2499.75 becomes 2499.
    EXPECT_EQ(key.GetWeight(0), 9899);
    EXPECT_EQ(key.GetWeight(1), 1);
    EXPECT_EQ(key.GetVelocity(0), 2499);
    EXPECT_EQ(key.GetVelocity(1), -2499);
    // Linear to cubic drops the weighted and velocity bits of the old flags; other bits stay.
    Engine().KeyGetAttrToEdit(0)->mFlags = 0x33080004;
    mCurve->KeySet(0, Sec(0), 1.0f, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser);
    // From 0x33080004 the linear bit and 0x33000000 go, 0x00080000 stays, and cubic plus user
    // tangent add 0x408.
    EXPECT_EQ(Engine().KeyGetFlags(0), 0x00080408);
    // Index 1 equals the count and the buffer holds four, so the TCB setter appends as KeySet
    // does.
    mCurve->KeySetTCB(1, Sec(1), 2.0f, 0.5f, 0.25f, 0.125f);
    ASSERT_EQ(mCurve->KeyGetCount(), 2);
    EXPECT_EQ(Engine().KeyGetFlags(1), 0x208);
    EXPECT_FLOAT_EQ(Engine().KeyGet(1).mData[2], 0.125f);
}

TEST_F(AnimCurveTest, IndicesOutsideTheCurveChangeNothing)
{
    mCurve->KeyAdd(Sec(0));
    mCurve->KeyAdd(Sec(1));
    // Listening starts after the two keys exist, so the event list at the end can be expected to
    // be empty.
    mRecorder.Listen(Engine());
    // One below the first index, exactly the count, and far beyond. The getters answer with the
    // values of a default key and an infinite time.
    for (int index : {-1, 2, 1000}) {
        EXPECT_EQ(mCurve->KeyGetValue(index), 0.0f);
        EXPECT_EQ(mCurve->KeyGetTime(index), ZozTime(ZozTime::sInfinite));
        EXPECT_EQ(mCurve->KeyGetInterpolation(index), ZozAnimCurveDef::eInterpolationCubic);
        EXPECT_EQ(mCurve->KeyGetTangentMode(index), ZozAnimCurveDef::eTangentAuto);
        EXPECT_FALSE(mCurve->KeyGetBreak(index));
        EXPECT_EQ(mCurve->KeyGetLeftDerivativeInfo(index).mWeight, ZozAnimCurveDef::sDEFAULT_WEIGHT);
        mCurve->KeySetValue(index, 5.0f);
        mCurve->KeySetTime(index, Sec(9));
        mCurve->KeySetInterpolation(index, ZozAnimCurveDef::eInterpolationLinear);
        mCurve->KeySetBreak(index, true);
        mCurve->KeySetRightDerivative(index, 3.0f);
        mCurve->KeySetLeftTangentWeight(index, 0.5f);
        mCurve->KeyMultTangent(index, 2.0f);
        ZozAnimCurveKey key(Sec(9), 1.0f);
        EXPECT_FALSE(mCurve->KeySet(index, key));
        // For index -1 the range is -1 to 0. Its end is a valid key, yet the whole range is
        // refused and key 0 stays.
        EXPECT_FALSE(mCurve->KeyRemove(index, index + 1));
    }
    // No room past the end: nothing is appended.
    mCurve->KeySet(1000, Sec(5), 1.0f);
    mCurve->KeySetTCB(-1, Sec(5), 1.0f);
    EXPECT_EQ(mCurve->KeyGetCount(), 2);
    EXPECT_TRUE(mRecorder.mEvents.empty());
}

TEST_F(AnimCurveTest, ValueTimeAndTangentEvents)
{
    mCurve->KeyAdd(Sec(0));
    mCurve->KeyAdd(Sec(1));
    mRecorder.Listen(Engine());
    mCurve->KeySetValue(1, 2.0f);
    mCurve->KeyIncValue(1, 1.0f);
    mCurve->KeyMultValue(1, 2.0f);
    mCurve->KeySetTime(1, Sec(2));
    // Multiplying the slopes by 1 sends no event here: of the five calls only the three value
    // changes and the time change are recorded.
    mCurve->KeyMultTangent(0, 1.0f);
    ASSERT_EQ(mRecorder.mEvents.size(), 4u);
    // Value changes are reported as 0x2010 and the time change as 0x4010.
    EXPECT_EQ(mRecorder.mEvents[0].mEventType, 0x2010);
    EXPECT_EQ(mRecorder.mEvents[3].mEventType, 0x4010);
    EXPECT_EQ(mRecorder.mEvents[3].mKeyIndexStart, 1);
    // The value steps build on each other: set to 2, plus 1, times 2 gives 6.
    EXPECT_EQ(mCurve->KeyGetValue(1), 6.0f);
    EXPECT_EQ(mCurve->KeyGetTime(1), Sec(2));
}

TEST_F(AnimCurveTest, ExtrapolationIsPushedInOrderAndCountsAreCut)
{
    // GetKFCurve syncs too: take the engine before listening.
    KFCurve* engine = mCurve->GetKFCurve();
    mRecorder.Listen(*engine);
    mCurve->SetPostExtrapolation(ZozAnimCurveBase::eMirrorRepetition);
    mCurve->SetPostExtrapolationCount((1ul << 32) + 5);
    mCurve->SetPreExtrapolation(ZozAnimCurveBase::eKeepSlope);
    EXPECT_EQ(engine->GetPostExtrapolation(), 3);
    // The engine's count keeps only the low 32 bits, so 2^32 + 5 arrives as 5, while the curve
    // itself still returns the full number.
    EXPECT_EQ(engine->GetPostExtrapolationCount(), 5);
    EXPECT_EQ(engine->GetPreExtrapolation(), 4);
    EXPECT_EQ(mCurve->GetPostExtrapolationCount(), (1ul << 32) + 5);
    // Four attribute events per sync.
    EXPECT_EQ(mRecorder.mEvents.size(), 12u);
    for (const KFCurveEvent& e : mRecorder.mEvents)
        EXPECT_EQ(e.mEventType, 0x8010);
}

TEST_F(AnimCurveTest, TimeIntervalNeedsTwoKeys)
{
    // Filled with times that no key has, so it shows whether the failing call left the span alone.
    ZozTimeSpan span(Sec(7), Sec(8));
    mCurve->KeyAdd(Sec(1));
    EXPECT_FALSE(mCurve->GetTimeInterval(span));
    EXPECT_EQ(span, ZozTimeSpan(Sec(7), Sec(8)));
    mCurve->KeyAdd(Sec(3));
    EXPECT_TRUE(mCurve->GetTimeInterval(span));
    EXPECT_EQ(span, ZozTimeSpan(Sec(1), Sec(3)));
}

TEST_F(AnimCurveTest, CopyTakesExtrapolationDefaultAndKeys)
{
    mCurve->KeyAdd(Sec(1));
    mCurve->SetPreExtrapolation(ZozAnimCurveBase::eRepetition);
    Engine().SetValue(3.0f);
    auto* other = static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, "d"));
    // With false as the second argument CopyFrom takes the extrapolation and the default value but
    // no keys; Copy further down brings the key as well.
    other->CopyFrom(*mCurve, false);
    EXPECT_EQ(other->GetPreExtrapolation(), ZozAnimCurveBase::eRepetition);
    EXPECT_EQ(other->KeyGetCount(), 0);
    EXPECT_EQ(other->GetValue(), 3.0f);
    other->Copy(*mCurve);
    EXPECT_EQ(other->KeyGetCount(), 1);
}

TEST_F(AnimCurveTest, WithoutEngineEverythingIsNeutral)
{
    mCurve->SetKFCurve(nullptr);
    // The returned 0 is also the index of a first key, so the result alone does not tell that
    // nothing was added; the count below does.
    EXPECT_EQ(mCurve->KeyAdd(Sec(1)), 0);
    EXPECT_EQ(mCurve->KeyGetCount(), 0);
    EXPECT_EQ(mCurve->KeyFind(Sec(1)), -1.0);
    EXPECT_EQ(mCurve->Evaluate(Sec(1)), 0.0f);
    EXPECT_EQ(mCurve->GetColor(), nullptr);
    EXPECT_FALSE(mCurve->Store(nullptr, true));
    EXPECT_FALSE(mCurve->Retrieve(nullptr));
    EXPECT_EQ(mCurve->GetKFCurve(), nullptr);
    // There is no engine to push to, and the setter must cope with that.
    mCurve->SetPreExtrapolation(ZozAnimCurveBase::eRepetition);
    // Without an engine KeyGet hands out a default key, at time 0 with the auto tangent bits
    // 0x2100.
    ZozAnimCurveKey key = mCurve->KeyGet(0);
    EXPECT_EQ(key.GetTime(), ZozTime(0));
    EXPECT_EQ(key.GetTangentMode(true), 0x2100);
    // A new engine is adopted and owned.
    mCurve->SetKFCurve(KFCurveCreate());
    EXPECT_EQ(mCurve->KeyAdd(Sec(1)), 0);
}

// Setting every key at its own time in one pass leaves what KeySet key by key in one bracket leaves: values,
// flag words (bits outside the set masks kept), attribute data and which neighbours share an attribute.
TEST_F(AnimCurveTest, KeySetAtKeyTimesMatchesKeySetKeyByKey)
{
    // The first curve is set key by key and serves as the reference; the second gets the single
    // call.
    ZozAnimCurveKFCurve* curves[2] = {mCurve, static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, "d"))};
    const int count = 40;
    std::vector<int64_t> times;
    std::vector<float> values;
    for (ZozAnimCurveKFCurve* curve : curves) {
        curve->KeyModifyBegin();
        for (int k = 0; k < count; ++k) {
            const int index = curve->KeyAdd(Sec(k));
            // The kinds change every three keys, so there are runs of neighbours with equal
            // settings whose attributes can be shared, as well as borders between the runs.
            const int kind = (k / 3) % 4;
            curve->KeySet(index, Sec(k), float(k),
                          kind == 0 ? ZozAnimCurveDef::eInterpolationLinear : ZozAnimCurveDef::eInterpolationCubic,
                          kind == 1 ? ZozAnimCurveDef::eTangentUser : ZozAnimCurveDef::eTangentAuto, 0.5f * kind);
        }
        curve->KeyModifyEnd();
        // Selection bits survive the set; a few keys get them on an attribute of their own.
        for (int k = 5; k < count; k += 11)
            curve->GetKFCurve()->KeyGetAttrToEdit(k)->mFlags |= KFCURVE_SELECT_POINT;
    }
    for (int k = 0; k < count; ++k) {
        times.push_back(Sec(k).Get());
        // Apart from key 0 the new values differ from the old ones (k becomes -2k), so values that
        // were not written would be noticed.
        values.push_back(float(k) * -2.0f);
    }
    KFCurve& a = *curves[0]->GetKFCurve();
    KFCurve& b = *curves[1]->GetKFCurve();
    // The key-by-key edits run inside one modify bracket on the engine, the condition under which
    // both ways are expected to agree on sharing.
    a.KeyModifyBegin();
    for (int k = 0; k < count; ++k)
        curves[0]->KeySet(k, ZozTime(times[size_t(k)]), values[size_t(k)], ZozAnimCurveDef::eInterpolationLinear,
                          ZozAnimCurveDef::eTangentAuto);
    a.KeyModifyEnd();
    ASSERT_TRUE(curves[1]->KeySetAtKeyTimes(times.data(), values.data(), count, ZozAnimCurveDef::eInterpolationLinear,
                                            ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f, ZozAnimCurveDef::eWeightedNone,
                                            ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                                            ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY));
    ASSERT_EQ(a.KeyGetCount(), b.KeyGetCount());
    EXPECT_EQ(a.KeyAttrRunCount(), b.KeyAttrRunCount());
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(a.KeyGetValue(k), b.KeyGetValue(k)) << k;
        EXPECT_EQ(a.KeyGetFlags(k), b.KeyGetFlags(k)) << k;
        EXPECT_EQ(0, std::memcmp(a.KeyGetAttr(k)->mData, b.KeyGetAttr(k)->mData, sizeof a.KeyGetAttr(k)->mData)) << k;
        if (k > 0) {
            // Attribute addresses differ between the two curves, so only the pattern is compared:
            // whether key k shares with key k - 1 in both or in neither.
            EXPECT_EQ(a.KeyGetAttr(k) == a.KeyGetAttr(k - 1), b.KeyGetAttr(k) == b.KeyGetAttr(k - 1)) << k;
        }
    }
    // Key 5 was given the selection bit before. Comparing the curves would not notice if both ways
    // lost it, so it is checked on its own.
    EXPECT_NE(b.KeyGetFlags(5) & KFCURVE_SELECT_POINT, 0);

    // Keys at other times: nothing is set.
    times[3] += 1;
    // Key 3 is now one tick off, which refuses the whole call.
    EXPECT_FALSE(curves[1]->KeySetAtKeyTimes(times.data(), values.data(), count, ZozAnimCurveDef::eInterpolationCubic,
                                             ZozAnimCurveDef::eTangentUser, 0.0f, 0.0f, ZozAnimCurveDef::eWeightedNone,
                                             ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                                             ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY));
    // Key 0 comes before the mismatch and is still linear, so no key is written before all times
    // have been checked.
    EXPECT_EQ(b.KeyGetFlags(0) & KFCURVE_INTERPOLATION_ALL, KFCURVE_INTERPOLATION_LINEAR);
}

// Evaluating at many times gives, bit for bit, what Evaluate gives time by time: at key times (read off the
// keys), between and outside the keys, for every interpolation, weighted tangents, times out of order, one key
// and none.
TEST_F(AnimCurveTest, EvaluateTimesMatchesEvaluateTimeByTime)
{
    struct Case
    {
        const char* mName;
        int mKeys;
    };
    const Case cases[] = {{"no key", 0}, {"one key", 1}, {"two keys", 2}, {"mixed keys", 24}};
    for (const Case& c : cases) {
        ZozAnimCurveKFCurve* curve = static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, c.mName));
        for (int k = 0; k < c.mKeys; ++k) {
            // Key times grow as k * k / 2: 0, 0.5, 2, 4.5 and so on. The gaps between keys are
            // uneven, but all key times are multiples of 0.25 s.
            const ZozTime time = Sec(0.5 * k * k);
            const int index = curve->KeyAdd(time);
            const float value = float((k * 37) % 11) - 4.5f;
            // Remainders 4 and 5 both take the default, so each round of six has two cubic keys
            // with the settings KeySet chooses by itself.
            switch (k % 6) {
            case 0:
                curve->KeySet(index, time, value, ZozAnimCurveDef::eInterpolationLinear);
                break;
            case 1:
                curve->KeySet(index, time, value, ZozAnimCurveDef::eInterpolationConstant,
                              ZozAnimCurveDef::ETangentMode(KFCURVE_CONSTANT_NEXT));
                break;
            case 2:
                curve->KeySet(index, time, value, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser,
                              2.0f, -1.0f, ZozAnimCurveDef::eWeightedAll, 0.2f, 0.6f);
                break;
            case 3:
                curve->KeySetTCB(index, time, value, 0.3f, -0.2f, 0.1f);
                break;
            default:
                curve->KeySet(index, time, value, ZozAnimCurveDef::eInterpolationCubic);
                break;
            }
        }
        curve->SetPostExtrapolation(ZozAnimCurveBase::eRepetition);
        std::vector<int64_t> times;
        // Steps of 0.25 s hit every key time exactly and start 0.5 s before the first key. For two
        // keys they end at 2.75 s, well past the last key at 0.5 s, so the repetition is used too;
        // with no keys six times remain.
        for (int k = -2; k < 2 * c.mKeys * c.mKeys + 4; ++k)
            times.push_back(Sec(0.25 * k).Get());
        // Some again out of order, key times among them.
        for (int k = c.mKeys - 1; k >= 0; k -= 3)
            times.push_back(Sec(0.5 * k * k).Get());
        std::vector<float> values(times.size());
        // One call takes all the times, including the unsorted ones at the end, so it must not
        // rely on times that only grow.
        curve->EvaluateTimes(times.data(), values.data(), int(times.size()));
        for (size_t i = 0; i < times.size(); ++i) {
            const float expected = curve->Evaluate(ZozTime(times[i]));
            // Comparing bytes is stricter than ==, which would take 0 and -0 as equal.
            EXPECT_EQ(0, std::memcmp(&values[i], &expected, sizeof expected))
                << c.mName << " at " << times[i] << ": " << values[i] << " vs " << expected;
        }
    }
}

// The engine a curve is made with lives in the curve's own block; one adopted later comes from the allocation
// hooks. Both answer alike through every step of a curve's life, and each goes its own way at the end: the
// sanitizers see any free of the room or any leak of an adopted engine.
TEST_F(AnimCurveTest, EngineInTheObjectActsAsAnAdoptedOne)
{
    auto* adopted = static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, "d"));
    ASSERT_NE(adopted, nullptr);
    // Confirms the starting point: a new curve holds its engine in place, while the one set on the
    // other curve below does not.
    ASSERT_TRUE(Engine().IsInPlace());
    adopted->SetKFCurve(KFCurveCreate());
    ASSERT_FALSE(adopted->GetKFCurve()->IsInPlace());
    std::vector<ZozAnimCurveKFCurve*> copies;
    for (ZozAnimCurveKFCurve* curve : {mCurve, adopted}) {
        curve->KeyModifyBegin();
        for (int k = 0; k < 50; ++k)
            curve->KeySetValue(curve->KeyAdd(Sec(k)), float(k * k % 7));
        curve->KeyModifyEnd();
        curve->SetPostExtrapolation(ZozAnimCurveBase::eMirrorRepetition);
        // The clone gets an in-place engine even when its source runs on an adopted one, so the
        // kind of engine is not copied along with the keys.
        auto* clone = static_cast<ZozAnimCurveKFCurve*>(curve->Clone(ZozObject::eDeepClone));
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->GetKFCurve()->IsInPlace());
        copies.push_back(clone);
    }
    for (ZozAnimCurveKFCurve* clone : copies)
        for (ZozAnimCurveKFCurve* curve : {mCurve, adopted, clone})
            for (double t = -3.0; t < 120.0; t += 0.75) {
                // Checked again for every time, which shows that evaluating does not alter the
                // keys.
                ASSERT_EQ(curve->KeyGetCount(), 50);
                EXPECT_EQ(curve->Evaluate(Sec(t)), copies[0]->Evaluate(Sec(t))) << t;
            }
    // An engine made in the object, replaced, leaves the room to the object; the new one is owned and freed.
    copies[0]->SetKFCurve(KFCurveCreate());
    // The replacement starts empty: the 50 keys went with the old engine and are not carried over.
    EXPECT_EQ(copies[0]->KeyGetCount(), 0);
    // The other clone loses its in-place engine without getting a new one, so the loop below
    // destroys one clone with an adopted engine and one with none.
    copies[1]->SetKFCurve(nullptr);
    for (ZozAnimCurveKFCurve* clone : copies)
        clone->Destroy();
    adopted->Destroy();
}

// A recycler keeps the blocks of curves made in blocks of their own only: the room of one made in place belongs
// to its owner.
TEST(KFCurveInPlace, DestroyLeavesTheRoomAndNoRecyclerKeepsIt)
{
    // CreateIn builds the engine directly in this memory, so the array needs both the size and the
    // alignment of the class.
    alignas(KFCurve) unsigned char room[sizeof(KFCurve)];
    KFCurve* inPlace = KFCurve::CreateIn(room);
    ASSERT_EQ(static_cast<void*>(inPlace), static_cast<void*>(room));
    EXPECT_TRUE(inPlace->IsInPlace());
    inPlace->KeyAdd(Sec(1));
    // Ends the engine but leaves the array alone; it is a local variable and is used again for the
    // second engine below.
    inPlace->Destroy();

    KFCurveNodeRecycler recycler;
    KFCurveNode* node = recycler.Make("n");
    recycler.TakeCurve(KFCurveCreate());
    // The engine from KFCurveCreate has a block of its own, and the recycler keeps it.
    EXPECT_EQ(recycler.GetCurveBlockCount(), 1);
    recycler.TakeCurve(KFCurve::CreateIn(room));
    // Still 1: the in-place engine is taken too, but its memory is the local array and must not
    // enter the recycler's stock.
    EXPECT_EQ(recycler.GetCurveBlockCount(), 1);
    // The node came from the recycler and is destroyed explicitly, while the recycler still
    // exists.
    node->Destroy();
}

} // namespace
