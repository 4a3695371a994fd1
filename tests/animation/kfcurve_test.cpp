/*
 * Checks a curve's events, shared key attributes, key storage and clearing through its public
 * calls. The event tests attach a recorder and compare the event types, key ranges and counts that
 * reach it, live and inside batches. The storage tests rest on a few sizes: 42 keys to a block,
 * 1024 bytes a block, and a table that grows by 32 slots. Several of them run a curve beside a
 * twin that takes the plain or full-sized path and demand the same answers from both. Pools and
 * the block queue are global, so memory checks use either a known start or a difference.
 */
#include "kfcurve_fixture.h"
#include "tests/support/alloc_hooks.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

using namespace zudavi;
using zudavi_test::EventRecorder;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::Sec;

static_assert(!std::is_copy_constructible_v<KFCurve> && !std::is_copy_assignable_v<KFCurve>,
              "a member-wise copy would free blocks and attributes twice");

namespace {

// Makes attributes the way a key does, with the two floats as its data words. The result is a
// copy, since the key ends with the call.
KPriFCurveKeyAttr UserAttr(float data0, float data1)
{
    KFCurveKey key(ZozTime(0), 0.0f, kCubicUser, data0, data1);
    return key.GetAttr();
}

} // namespace

TEST_F(KFCurveTest, NewCurveState)
{
    KFCurve* curve = NewCurve();
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_EQ(curve->GetColor()[0], 1.0f);
    EXPECT_EQ(curve->GetColor()[1], 1.0f);
    EXPECT_EQ(curve->GetColor()[2], 1.0f);
    EXPECT_EQ(curve->GetUpdateId(), 0u);
    EXPECT_EQ(curve->GetValuesUpdateId(), 0u);
    EXPECT_EQ(curve->GetPreExtrapolation(), 1);
    EXPECT_EQ(curve->GetPostExtrapolation(), 1);
    EXPECT_EQ(curve->GetPreExtrapolationCount(), 0);
    EXPECT_EQ(curve->GetPostExtrapolationCount(), 0);
    EXPECT_EQ(curve->GetCurveFlags(), 0x3);
    EXPECT_EQ(curve->KeyGetOptimizeThreshold(), 16);
    // The infinite time stands for no candidate.
    EXPECT_EQ(curve->CandidateGetTime(), ZozTime(ZozTime::sInfinite));
    EXPECT_EQ(gsTimeEpsilon, ZozTime(1411));

    // A null color is ignored and the white stays.
    curve->SetColor(nullptr);
    EXPECT_EQ(curve->GetColor()[0], 1.0f);
    const float red[3] = {1.0f, 0.0f, 0.0f};
    curve->SetColor(red);
    EXPECT_EQ(curve->GetColor()[1], 0.0f);
    // The threshold has a floor of 2, so 0 is raised to it.
    curve->KeySetOptimizeThreshold(0);
    EXPECT_EQ(curve->KeyGetOptimizeThreshold(), 2);
}

// Outside a batch a value change is dispatched at once. The key range is -1 to -1 because the
// event concerns the curve's own value and no key.
TEST_F(KFCurveTest, SetValueCallsBackOnce)
{
    KFCurve* curve = NewCurve();
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->SetValue(2.0f);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0x0001);
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStart, -1);
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStop, -1);
    EXPECT_EQ(recorder.mEvents[0].mEventCount, 1);
    EXPECT_EQ(curve->GetUpdateId(), 1u);
    EXPECT_EQ(curve->GetValue(), 2.0f);
}

// Inside a batch events merge into one pending record, which KeyModifyEnd dispatches and resets.
// The times 1, 0, 2 are out of order on purpose: the keys go in at index 0, 0 and 2, so the merged
// range is 0 to 2 and the count is 3.
TEST_F(KFCurveTest, BatchDispatchesOneAccumulatedEvent)
{
    KFCurve* curve = NewCurve();
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->KeyModifyBegin();
    curve->KeyAdd(Sec(1));
    curve->KeyAdd(Sec(0));
    curve->KeyAdd(Sec(2));
    EXPECT_TRUE(recorder.mEvents.empty());
    curve->KeyModifyEnd();
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0x0810);
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStart, 0);
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStop, 2);
    EXPECT_EQ(recorder.mEvents[0].mEventCount, 3);
    EXPECT_EQ(curve->GetEvent().mEventCount, 0);
}

// Batches nest by depth: the inner end only steps out one level, and the event waits for the outer
// one.
TEST_F(KFCurveTest, NestedBatchesDispatchAtTheOutermostEnd)
{
    KFCurve* curve = NewCurve();
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->KeyModifyBegin();
    curve->KeyModifyBegin();
    curve->SetValue(1.0f);
    curve->KeyModifyEnd();
    EXPECT_TRUE(recorder.mEvents.empty());
    curve->KeyModifyEnd();
    EXPECT_EQ(recorder.mEvents.size(), 1u);
}

// The update id holds two counters. A change of display adds 0x10000, one step of the upper 16
// bits, and leaves the lower 16, which GetValuesUpdateId returns, as they were. Whoever watches
// only the values therefore sees no change.
TEST_F(KFCurveTest, DisplayChangesCountInTheUpperHalf)
{
    KFCurve* curve = NewCurve();
    curve->KeyAppendFast(Sec(0), 0.0f);
    unsigned before = curve->GetUpdateId();
    curve->KeySetTangeantVisibility(0, KFCURVE_TANGEANT_SHOW_BOTH);
    EXPECT_EQ(curve->GetUpdateId(), before + 0x10000u);
    EXPECT_EQ(curve->GetValuesUpdateId(), before & 0xFFFF);
    EXPECT_EQ(curve->KeyGetFlags(0) & KFCURVE_TANGEANT_SHOW_BOTH, KFCURVE_TANGEANT_SHOW_BOTH);
}

// The end of the outermost batch turns callbacks on whatever their state was before it. Here they
// were switched off with one event held, so an empty batch is enough to deliver that event and to
// let the next SetValue through at once.
TEST_F(KFCurveTest, LastModifyEndLeavesCallbacksLive)
{
    KFCurve* curve = NewCurve();
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->CallbackEnable(false);
    curve->SetValue(1.0f);
    EXPECT_TRUE(recorder.mEvents.empty());
    curve->KeyModifyBegin();
    curve->KeyModifyEnd();
    EXPECT_EQ(curve->GetCurveFlags() & KFCurve::eCallbacksLive, KFCurve::eCallbacksLive);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    curve->SetValue(2.0f);
    EXPECT_EQ(recorder.mEvents.size(), 2u);
}

// Events raised while callbacks are off merge as in a batch: two values give one event with count
// 2 when they come back on.
TEST_F(KFCurveTest, CallbackEnableDispatchesPendingEvents)
{
    KFCurve* curve = NewCurve();
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->CallbackEnable(false);
    curve->SetValue(1.0f);
    curve->SetValue(2.0f);
    curve->CallbackEnable(true);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventCount, 2);

    curve->CallbackEnable(false);
    curve->SetValue(3.0f);
    // Drops the pending event, so that turning callbacks on again has nothing to deliver and the
    // recorder stays at one.
    curve->CallbackClear();
    curve->CallbackEnable(true);
    EXPECT_EQ(recorder.mEvents.size(), 1u);
}

// One call removes one registration and not all equal ones. With a, b, a registered, the first
// removal leaves one a and one b, and each hears the value once. The next removes the last a, and
// the one after that finds no match and changes nothing.
TEST_F(KFCurveTest, UnregisterRemovesTheLatestMatchingPair)
{
    KFCurve* curve = NewCurve();
    EventRecorder& a = mRecorder;
    EventRecorder& b = mOther;
    curve->CallbackRegister(&EventRecorder::Callback, &a);
    curve->CallbackRegister(&EventRecorder::Callback, &b);
    curve->CallbackRegister(&EventRecorder::Callback, &a);
    curve->CallbackUnregister(&EventRecorder::Callback, &a);
    curve->SetValue(1.0f);
    EXPECT_EQ(a.mEvents.size(), 1u);
    EXPECT_EQ(b.mEvents.size(), 1u);
    curve->CallbackUnregister(&EventRecorder::Callback, &a);
    curve->CallbackUnregister(&EventRecorder::Callback, &a);
    curve->SetValue(2.0f);
    EXPECT_EQ(a.mEvents.size(), 1u);
    EXPECT_EQ(b.mEvents.size(), 2u);
}

TEST_F(KFCurveTest, DestructionAnnouncesItselfOnce)
{
    // Made without NewCurve because the test destroys the curve itself; TearDown destroys whatever
    // NewCurve has listed.
    KFCurve* curve = KFCurveCreate();
    curve->KeyAppendFast(Sec(0), 1.0f);
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    // Destroy has to reach its listeners even with callbacks off: both events below must still
    // arrive.
    curve->CallbackEnable(false);
    curve->Destroy();
    // The key-removed batch, then the destroy event.
    ASSERT_EQ(recorder.mEvents.size(), 2u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0x1010);
    EXPECT_EQ(recorder.mEvents[1].mEventType, 0x0200);
    EXPECT_EQ(recorder.mEvents[1].mKeyIndexStart, -1);
}

// Data words compare by float value and not by bits. So +0 equals -0, and an attribute holding a
// NaN is not even equal to itself. The reference count is left out of the comparison, the flags
// are part of it.
TEST_F(KFCurveTest, AttributeEqualityComparesWordsAsFloats)
{
    KPriFCurveKeyAttr a = UserAttr(0.0f, 1.0f);
    KPriFCurveKeyAttr b = UserAttr(-0.0f, 1.0f);
    EXPECT_TRUE(a.IsEqual(b));
    a.mRefCount = 5;
    EXPECT_TRUE(a.IsEqual(b));
    KPriFCurveKeyAttr nan = UserAttr(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FALSE(nan.IsEqual(nan));
    b.mFlags |= KFCURVE_SELECT_POINT;
    EXPECT_FALSE(a.IsEqual(b));
}

TEST_F(KFCurveTest, AttrSetChangesOnlyOnDifferentContent)
{
    KFCurve* curve = NewCurve();
    curve->KeyAppendFast(Sec(0), 0.0f);
    curve->KeyAppendFast(Sec(1), 0.0f);
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();

    // The key already has this content through the shared default, so writing it again raises no
    // event.
    curve->KeyAttrSet(0, *fallback);
    EXPECT_TRUE(recorder.mEvents.empty());
    curve->KeyAttrSet(0, UserAttr(2.0f, 0.0f));
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0xE010);
    // The shared default attribute was left alone; the key got its own.
    EXPECT_EQ(fallback->mFlags, 0x2108);
    // The default starts with one reference of its own and gets one from each key that uses it: 1
    // + 2 keys makes 3, and 2 once key 0 has moved to its own attribute.
    EXPECT_EQ(fallback->mRefCount, 2);
    EXPECT_EQ(curve->KeyGetAttr(0)->mRefCount, 1);
    EXPECT_EQ(curve->KeyGetFlags(0), kCubicUser);
    // +0 over -0 is no change.
    curve->KeyAttrSet(0, UserAttr(2.0f, -0.0f));
    EXPECT_EQ(recorder.mEvents.size(), 1u);
}

// Writing at index 4 of a curve with one key makes it five keys long. The gap keys 1 to 3 share
// the default attribute.
TEST_F(KFCurveTest, AttrSetPastTheCountGrowsWithDefaultGapKeys)
{
    KFCurve* curve = NewCurve();
    curve->KeyAppendFast(Sec(0), 0.0f);
    // Makes room for ten keys first, so that index 4 already lies inside the storage.
    curve->InitBuffers(10, false);
    EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->KeyAttrSet(4, UserAttr(1.0f, 0.0f));
    EXPECT_EQ(curve->KeyGetCount(), 5);
    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(curve->KeyGetAttr(i), fallback) << i;
    // One reference of its own, and one for each of keys 0 to 3.
    EXPECT_EQ(fallback->mRefCount, 1 + 4);
    ASSERT_EQ(recorder.mEvents.size(), 2u);
    // The gap keys are announced first, from index 1, and the written key gets an event of its own
    // at index 4.
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStart, 1);
    EXPECT_EQ(recorder.mEvents[1].mKeyIndexStart, 4);
    EXPECT_EQ(recorder.mEvents[1].mEventType, 0x0810);
}

// KeyAttrShrink lets neighbouring keys with equal attributes share one, and hands keys with
// default content the pool's default. The range -5 to 100 is cut to the keys there are.
TEST_F(KFCurveTest, AttrShrinkMergesEqualNeighbours)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 3; ++i) {
        KFCurveKey key(Sec(i), 0.0f, kCubicUser, 2.0f, 1.0f);
        curve->KeyAdd(key.mTime, key);
    }
    KFCurveKey plain(Sec(3), 0.0f);
    curve->KeyAdd(plain.mTime, plain);
    KFCurveKeyAttrManager* pool = KFCurve::smGlobalKeyAttrMemoryPool;
    // Each KeyAdd with a key made an attribute of its own, the plain one included. After the
    // shrink one is left, shared by keys 0 to 2: the default that key 3 now uses is not part of
    // this count.
    EXPECT_EQ(pool->GetAllocationCount(), 4);
    curve->KeyAttrShrink(-5, 100);
    EXPECT_EQ(curve->KeyGetAttr(1), curve->KeyGetAttr(0));
    EXPECT_EQ(curve->KeyGetAttr(2), curve->KeyGetAttr(0));
    EXPECT_EQ(curve->KeyGetAttr(0)->mRefCount, 3);
    EXPECT_EQ(curve->KeyGetAttr(3), pool->GetDefaultKeyAttr());
    EXPECT_EQ(pool->GetAllocationCount(), 1);
}

// The end of a batch also merges equal attributes, but only with optimizing enabled and enough
// keys. Five keys pass a threshold of 2 and stay below 16, so only the first case ends with a
// shared attribute.
TEST_F(KFCurveTest, BatchMergesAttributesAboveTheThreshold)
{
    struct Case
    {
        bool mEnabled;
        int mThreshold;
        bool mMerged;
    };
    const Case cases[] = {{true, 2, true}, {true, 16, false}, {false, 2, false}};
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        curve->KeySetOptimizeEnable(c.mEnabled);
        curve->KeySetOptimizeThreshold(c.mThreshold);
        curve->KeyModifyBegin();
        for (int i = 0; i < 5; ++i) {
            KFCurveKey key(Sec(i), float(i), kCubicUser, 2.0f, 1.0f);
            curve->KeyAdd(key.mTime, key);
        }
        curve->KeyModifyEnd();
        EXPECT_EQ(curve->KeyGetAttr(4) == curve->KeyGetAttr(0), c.mMerged) << c.mThreshold << c.mEnabled;
    }
}

// Gives a key an attribute of its own with the same content, so that it can be changed without
// touching the other keys. A key that is already the sole user keeps the one it has.
TEST_F(KFCurveTest, SeparateCopiesASharedAttribute)
{
    KFCurve* curve = NewCurve();
    curve->KeyAppendFast(Sec(0), 0.0f);
    curve->KeyAppendFast(Sec(1), 0.0f);
    const KPriFCurveKeyAttr* fallback = curve->KeyGetAttr(0);
    curve->KeyAttrSeparate(0);
    EXPECT_NE(curve->KeyGetAttr(0), fallback);
    EXPECT_TRUE(curve->KeyGetAttr(0)->IsEqual(*fallback));
    EXPECT_EQ(curve->KeyGetAttr(0)->mRefCount, 1);
    const KPriFCurveKeyAttr* own = curve->KeyGetAttr(0);
    curve->KeyAttrSeparate(0);
    EXPECT_EQ(curve->KeyGetAttr(0), own);
}

// Turning a linear attribute cubic drops the weighted and velocity flags and sets the weights back
// to 3333 and the velocities to 0. The copy that turns constant keeps its weight, so the reset
// belongs to the step to cubic and not to any change of interpolation.
TEST_F(KFCurveTest, BecomingCubicResetsWeightsAndVelocities)
{
    KFCurveKey key(ZozTime(0), 0.0f, KFCURVE_INTERPOLATION_LINEAR | KFCURVE_WEIGHTED_ALL | KFCURVE_VELOCITY_ALL);
    KPriFCurveKeyAttr attr = key.GetAttr();
    attr.SetWeight(0, 100);
    attr.SetWeight(1, 200);
    attr.SetVelocity(0, 5);
    attr.SetVelocity(1, 6);
    KPriFCurveKeyAttr stays = attr;
    stays.SetInterpolation(KFCURVE_INTERPOLATION_CONSTANT);
    EXPECT_EQ(stays.GetWeight(0), 100);
    attr.SetInterpolation(KFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(attr.mFlags, KFCURVE_INTERPOLATION_CUBIC);
    EXPECT_EQ(attr.GetWeight(0), 3333);
    EXPECT_EQ(attr.GetWeight(1), 3333);
    EXPECT_EQ(attr.GetVelocity(0), 0);
    EXPECT_EQ(attr.GetVelocity(1), 0);
}

TEST_F(KFCurveTest, ShrinkReleasesUnusedBlocksAndTable)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 3000; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    // 3000 keys need 72 blocks of 42. The table grows by 32 slots at a time, so it has 96, and 96
    // * 42 = 4032.
    EXPECT_EQ(curve->KeyGetCapacity(), 4032);
    // Removing from the end leaves keys 0 to 9 where they are. The removals do not give the
    // storage back by themselves; KeyShrink does.
    for (int i = 2999; i >= 10; --i)
        ASSERT_TRUE(curve->KeyRemove(i));
    int before = GetRecordingMemory();
    curve->KeyShrink();
    EXPECT_EQ(curve->GetLastBlockIndex(), 0);
    EXPECT_EQ(curve->KeyGetCapacity(), 1344);
    EXPECT_LT(GetRecordingMemory(), before);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(curve->KeyGetValue(i), float(i));
    curve->KeyClear();
    curve->KeyShrink();
    // What remains is one free block of 1024 bytes held by the queue; the curve itself holds
    // nothing.
    EXPECT_EQ(GetRecordingMemory(), 1024);
}

// Whatever shapes the key storage went through, clearing returns every block and table it held: the blocks
// from slot 0 up to the last block index, past ranges removed and storage grown again.
TEST_F(KFCurveTest, ClearReturnsEveryBlockAfterItsStorageChanged)
{
    struct Case
    {
        int keys;
        int deleteFirst; // -1: nothing deleted
        int deleteLast;
        int regrow; // keys appended after the delete
    };
    // The sizes sit on the edges of the storage: 42 keys fill a block and 43 need a second, while
    // 1500 keys take 36 blocks and so more than the 32 slots of the first table step.
    const Case kCases[] = {
        {2, -1, -1, 0},         // one block
        {42, -1, -1, 0},        // one block, full
        {43, -1, -1, 0},        // two blocks
        {1500, -1, -1, 0},      // a second table step
        {1500, 10, 1499, 0},    // the tail leaves: blocks past the last index go
        {1500, 0, 1400, 0},     // the head leaves
        {1500, 100, 1499, 300}, // the storage grows again after the tail left
        {300, 0, 299, 0},       // every key leaves
    };
    for (const Case& c : kCases) {
        KFCurve* curve = NewCurve();
        for (int i = 0; i < c.keys; ++i)
            curve->KeyAppendFast(Sec(i), float(i));
        if (c.deleteFirst >= 0)
            ASSERT_TRUE(curve->Delete(c.deleteFirst, c.deleteLast)) << c.keys;
        const int kept = curve->KeyGetCount();
        for (int i = 0; i < c.regrow; ++i)
            curve->KeyAppendFast(Sec(c.keys + i), float(i));
        ASSERT_EQ(curve->KeyGetCount(), kept + c.regrow);
        EXPECT_TRUE(curve->CheckCurve()) << c.keys << " " << c.deleteFirst;
        curve->KeyClear();
        // The one block still counted is the free one in the queue. If the curve lost track of a
        // block, the total would stay above 1024 or the queue would still list a block in use.
        EXPECT_EQ(GetRecordingMemory(), 1024) << c.keys << " " << c.deleteFirst << " " << c.regrow;
        EXPECT_TRUE(KFCurve::smGlobalKeyBufferQueue->IsInUseEmpty()) << c.keys << " " << c.deleteFirst;
    }
}

// GetFlag wants every bit of the mask: 0x6 lacks the lowest bit of 0x7, so that answer is false.
// Clearing 0x2 leaves the other bit, 0x4.
TEST_F(KFCurveTest, FlagHelpers)
{
    int flags = 0;
    KFCurve::SetFlag(flags, 0x6, true);
    EXPECT_EQ(flags, 0x6);
    EXPECT_TRUE(KFCurve::GetFlag(flags, 0x6));
    EXPECT_FALSE(KFCurve::GetFlag(flags, 0x7));
    KFCurve::SetFlag(flags, 0x2, false);
    EXPECT_EQ(flags, 0x4);
}

// The owner's extrapolation sync against its plain form, four writes each followed by its event: with and without
// a listener, live and inside a batch, the same fields, update id, pending record and events, and a listener sees
// each field written before its event.
TEST_F(KFCurveTest, ExtrapolationsWithEventsMatchFourWritesAndEvents)
{
    // Records each event with the fields as they stand during the callback, which shows whether a
    // field was written before its event went out.
    struct Seen
    {
        std::vector<KFCurveEvent> mEvents;
        std::vector<int> mFields;
        static void Callback(KFCurve* curve, KFCurveEvent* event, void* object)
        {
            auto* seen = static_cast<Seen*>(object);
            seen->mEvents.push_back(*event);
            // Packs the four fields as decimal digits. A live listener sees 2010, 2310, 2340 and
            // 2345 for the writes 2, 3, 4, 5, starting from the defaults 1, 0, 1, 0.
            seen->mFields.push_back(curve->GetPreExtrapolation() * 1000 + curve->GetPreExtrapolationCount() * 100 +
                                    curve->GetPostExtrapolation() * 10 + curve->GetPostExtrapolationCount());
        }
    };
    struct Case
    {
        bool listen;
        bool batch;
    };
    const Case kCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : kCases) {
        KFCurve* fast = NewCurve();
        KFCurve* plain = NewCurve();
        Seen fastSeen, plainSeen;
        for (KFCurve* curve : {fast, plain}) {
            // Done before the listener is attached, so this event is not recorded and the update
            // id does not start at 0.
            curve->SetValue(1.0f);
            if (c.listen)
                curve->CallbackRegister(&Seen::Callback, curve == fast ? &fastSeen : &plainSeen);
            if (c.batch) {
                curve->KeyModifyBegin();
                // Leaves a value event pending, so that the extrapolation events have to merge
                // with one of another kind.
                curve->SetValue(2.0f);
            }
        }
        // Four different numbers, so that swapped arguments would show.
        fast->SetExtrapolationsWithEvents(2, 3, 4, 5);
        plain->SetPreExtrapolation(2);
        plain->CallbackAddEvent(0x8010, -1);
        plain->SetPreExtrapolationCount(3);
        plain->CallbackAddEvent(0x8010, -1);
        plain->SetPostExtrapolation(4);
        plain->CallbackAddEvent(0x8010, -1);
        plain->SetPostExtrapolationCount(5);
        plain->CallbackAddEvent(0x8010, -1);
        const char* name = c.listen ? (c.batch ? "listener, batch" : "listener") : (c.batch ? "batch" : "alone");
        for (KFCurve* curve : {fast, plain}) {
            EXPECT_EQ(curve->GetPreExtrapolation(), 2) << name;
            EXPECT_EQ(curve->GetPreExtrapolationCount(), 3) << name;
            EXPECT_EQ(curve->GetPostExtrapolation(), 4) << name;
            EXPECT_EQ(curve->GetPostExtrapolationCount(), 5) << name;
        }
        EXPECT_EQ(fast->GetUpdateId(), plain->GetUpdateId()) << name;
        EXPECT_EQ(fast->GetEvent().mEventType, plain->GetEvent().mEventType) << name;
        EXPECT_EQ(fast->GetEvent().mEventCount, plain->GetEvent().mEventCount) << name;
        EXPECT_EQ(fast->GetEvent().mKeyIndexStart, plain->GetEvent().mKeyIndexStart) << name;
        EXPECT_EQ(fast->GetEvent().mKeyIndexStop, plain->GetEvent().mKeyIndexStop) << name;
        ASSERT_EQ(fastSeen.mEvents.size(), plainSeen.mEvents.size()) << name;
        EXPECT_EQ(fastSeen.mFields, plainSeen.mFields) << name;
        for (size_t i = 0; i < fastSeen.mEvents.size(); ++i) {
            EXPECT_EQ(fastSeen.mEvents[i].mEventType, plainSeen.mEvents[i].mEventType) << name;
            EXPECT_EQ(fastSeen.mEvents[i].mEventCount, plainSeen.mEvents[i].mEventCount) << name;
            EXPECT_EQ(fastSeen.mEvents[i].mKeyIndexStart, plainSeen.mEvents[i].mKeyIndexStart) << name;
        }
        if (c.batch) {
            fast->KeyModifyEnd();
            plain->KeyModifyEnd();
            EXPECT_EQ(fastSeen.mEvents.size(), plainSeen.mEvents.size()) << name;
            EXPECT_EQ(fast->GetUpdateId(), plain->GetUpdateId()) << name;
        }
        // A fixed number for the plain curve; without it, two curves that both sent nothing would
        // pass as equal.
        if (!c.batch)
            EXPECT_EQ(plainSeen.mEvents.size(), c.listen ? 4u : 0u) << name;
        // The listeners go with this step; the curves stay to the fixture's end.
        fast->CallbackUnregister(&Seen::Callback, &fastSeen);
        plain->CallbackUnregister(&Seen::Callback, &plainSeen);
    }
}

// A curve of one block keeps its first table step in itself: the key memory counter, the capacity, the blocks and
// the keys go as with a table of its own through growing past one block and past one step, shrinking and clearing.
TEST_F(KFCurveTest, OneBlockCurvesCountTheirTableAsAHeapTable)
{
    // Key memory held by curves: the counter without the queue's free blocks.
    auto held = [] { return GetRecordingMemory() - 1024 * KFCurve::smGlobalKeyBufferQueue->GetFreeCount(); };
    const int base = held();
    KFCurve* curve = NewCurve();
    curve->KeyAppendFast(Sec(0), 0.0f);
    // A table of 32 slots and one block.
    EXPECT_EQ(held() - base, 256 + 1024);
    EXPECT_EQ(curve->KeyGetCapacity(), 1344);
    EXPECT_EQ(curve->GetLastBlockIndex(), 0);
    EXPECT_TRUE(curve->CheckCurve());
    struct Step
    {
        int keys; // appended up to this count
        int capacity;
        int lastBlock;
        int table; // bytes
    };
    // 43 keys add a block but no table step. Key 1345 is the first past 32 * 42 = 1344, so it
    // needs block 33 and a table of 64 slots, 512 bytes at 8 each. 3000 keys take 72 blocks and 96
    // slots.
    const Step kSteps[] = {{42, 1344, 0, 256}, {43, 1344, 1, 256}, {1345, 2688, 32, 512}, {3000, 4032, 71, 768}};
    for (const Step& s : kSteps) {
        for (int i = curve->KeyGetCount(); i < s.keys; ++i)
            curve->KeyAppendFast(Sec(i), float(i));
        EXPECT_EQ(curve->KeyGetCapacity(), s.capacity) << s.keys;
        EXPECT_EQ(curve->GetLastBlockIndex(), s.lastBlock) << s.keys;
        EXPECT_EQ(held() - base, s.table + 1024 * (s.lastBlock + 1)) << s.keys;
        EXPECT_TRUE(curve->CheckCurve()) << s.keys;
        for (int i = 1; i < s.keys; ++i)
            ASSERT_EQ(curve->KeyGetValue(i), float(i)) << s.keys;
    }
    curve->KeyClear();
    // The table's bytes have to go along with the blocks, even when the table was part of the
    // curve.
    EXPECT_EQ(held(), base);
    EXPECT_TRUE(KFCurve::smGlobalKeyBufferQueue->IsInUseEmpty());
    // Back to one block, then two more asked for at once, as a read of 100 keys does.
    curve->KeyAppendFast(Sec(0), 5.0f);
    // Room for 100 keys takes three blocks, last index 2, while the count stays at one key. That
    // is why KeyShrink can go back to a single block.
    curve->ResizeKeyBuffer(100, false);
    EXPECT_EQ(curve->GetLastBlockIndex(), 2);
    EXPECT_EQ(held() - base, 256 + 3 * 1024);
    EXPECT_EQ(curve->KeyGetValue(0), 5.0f);
    EXPECT_TRUE(curve->CheckCurve());
    curve->KeyShrink();
    EXPECT_EQ(curve->GetLastBlockIndex(), 0);
    EXPECT_EQ(held() - base, 256 + 1024);
    curve->Destroy();
    // The curve is the last one in the list and is already destroyed, so it leaves the list before
    // TearDown would destroy it again.
    mCurves.pop_back();
    EXPECT_EQ(held(), base);
}

// A failed allocation while a one-block curve grows (its table moved out, a larger table, new blocks) leaves its
// keys as they were and a sound storage.
TEST_F(KFCurveTest, FailedGrowthOfAOneBlockCurveLosesNothing)
{
    // Room for 100 keys fits the first table and asks only for more blocks; 2000 keys need 48
    // blocks and so a larger table as well.
    for (int target : {100, 2000}) {
        for (int n = 1; n < 6; ++n) {
            KFCurve* curve = NewCurve();
            for (int i = 0; i < 30; ++i)
                curve->KeyAppendFast(Sec(i), float(i));
            {
                zudavi_test::ScopedFailingAllocator fail(n);
                try {
                    curve->ResizeKeyBuffer(target, false);
                } catch (const std::bad_alloc&) {
                }
                // Allocation has to work again before the checks and the append below, which may
                // allocate themselves.
                zudavi_test::ScopedFailingAllocator::Disarm();
            }
            ASSERT_EQ(curve->KeyGetCount(), 30) << target << " " << n;
            for (int i = 0; i < 30; ++i)
                ASSERT_EQ(curve->KeyGetValue(i), float(i)) << target << " " << n;
            EXPECT_TRUE(curve->CheckCurve()) << target << " " << n;
            // Shows that the storage is still fit for use and not merely readable.
            curve->KeyAppendFast(Sec(30), 30.0f);
            EXPECT_EQ(curve->KeyGetValue(30), 30.0f) << target << " " << n;
            curve->KeyClear();
            EXPECT_TRUE(KFCurve::smGlobalKeyBufferQueue->IsInUseEmpty()) << target << " " << n;
        }
    }
}

// Clearing a curve nobody listens to against the same clear heard by a listener that does nothing (the full
// batch): live, with callbacks held and an event pending, and inside an outer batch, the same update id, pending
// record, curve flags and candidate, then and after the outer batch ends.
TEST_F(KFCurveTest, ClearWithoutListenersMatchesTheHeardClear)
{
    struct Case
    {
        const char* name;
        bool hold; // callbacks held, a value event pending
        bool outer;
        int keys;
    };
    const Case kCases[] = {
        {"live", false, false, 3},       {"live, empty", false, false, 0}, {"held", true, false, 2},
        {"outer batch", false, true, 5}, {"held in outer", true, true, 0},
    };
    // Captures nothing and so converts to the plain function pointer that registering takes.
    auto ignore = [](KFCurve*, KFCurveEvent*, void*) {};
    for (const Case& c : kCases) {
        KFCurve* alone = NewCurve();
        KFCurve* heard = NewCurve();
        heard->CallbackRegister(ignore, nullptr);
        for (KFCurve* curve : {alone, heard}) {
            for (int i = 0; i < c.keys; ++i)
                curve->KeyAppendFast(Sec(i), float(i));
            // Gives the clear a candidate to deal with; its time is compared below.
            curve->CandidateSet(Sec(9), 1.0);
            if (c.outer)
                curve->KeyModifyBegin();
            // Comes after the outer batch has begun, so that callbacks are held inside it as well.
            if (c.hold) {
                curve->CallbackEnable(false);
                curve->SetValue(3.0f);
            }
            curve->KeyClear();
        }
        // Compares the two curves and also demands no keys and no capacity, so two clears that
        // both left something would not pass. The text in when tells the two moments apart in a
        // failure.
        auto same = [&](const char* when) {
            EXPECT_EQ(alone->GetUpdateId(), heard->GetUpdateId()) << c.name << when;
            EXPECT_EQ(alone->GetEvent().mEventType, heard->GetEvent().mEventType) << c.name << when;
            EXPECT_EQ(alone->GetEvent().mEventCount, heard->GetEvent().mEventCount) << c.name << when;
            EXPECT_EQ(alone->GetEvent().mKeyIndexStart, heard->GetEvent().mKeyIndexStart) << c.name << when;
            EXPECT_EQ(alone->GetEvent().mKeyIndexStop, heard->GetEvent().mKeyIndexStop) << c.name << when;
            EXPECT_EQ(alone->GetCurveFlags(), heard->GetCurveFlags()) << c.name << when;
            EXPECT_EQ(alone->CandidateGetTime(), heard->CandidateGetTime()) << c.name << when;
            EXPECT_EQ(alone->KeyGetCount(), 0) << c.name << when;
            EXPECT_EQ(alone->KeyGetCapacity(), 0) << c.name << when;
        };
        same(" after the clear");
        if (c.outer) {
            // Ending the batch works on the pending record, so a difference the clear left there
            // can still come out at this point.
            alone->KeyModifyEnd();
            heard->KeyModifyEnd();
            same(" after the outer batch");
        }
        heard->CallbackUnregister(ignore, nullptr);
    }
}

namespace {

// What a curve answers after each step of a script: keys (also past the count, up to one block), room, and the
// key memory and free blocks, as changes from the start.
std::vector<std::string> CurveTrace(KFCurve& curve, const std::vector<std::function<void(KFCurve&)>>& steps,
                                    int reserve)
{
    auto state = [&curve](int memory0, int free0) {
        std::string text = std::to_string(curve.KeyGetCount()) + "/" + std::to_string(curve.KeyGetCapacity()) + "/" +
                           std::to_string(curve.GetLastBlockIndex()) + " mem " +
                           std::to_string(GetRecordingMemory() - memory0) + " free " +
                           std::to_string(KFCurve::smGlobalKeyBufferQueue->GetFreeCount() - free0) + " room";
        // Asks for indices 0 to 49, eight past the 42 of a block, to cover both sides of its edge.
        for (int i = 0; i < 50; ++i)
            text += curve.KeyHasRoomFor(i) ? "1" : "0";
        // Reads all 42 records of the first block, used or not, so a small block has to answer for
        // the slots it does not have as a full one would.
        for (int i = 0; curve.GetLastBlockIndex() >= 0 && i < 42; ++i) {
            KFCurveKey key = curve.KeyGet(i);
            text += " " + std::to_string(key.mTime.Get()) + ":" + std::to_string(key.mValue) + ":" +
                    std::to_string(key.mFlags);
        }
        return text + (curve.CheckCurve() ? " sound" : " unsound");
    };
    // Taken before the reserve, so the reserved block counts as growth. The traces can match only
    // if a small first block is accounted for as a full one.
    const int memory0 = GetRecordingMemory();
    const int free0 = KFCurve::smGlobalKeyBufferQueue->GetFreeCount();
    if (reserve > 0)
        curve.ResizeKeyBuffer(reserve, false);
    std::vector<std::string> trace;
    for (const auto& step : steps) {
        step(curve);
        trace.push_back(state(memory0, free0));
    }
    return trace;
}

} // namespace

// A curve of a few keys starts on a small first block when the block queue has no free block to give. Against a
// curve given a full first block up front (room for 20 keys), the same scripts give the same keys, room, key
// memory and free blocks at every step, through growing past the small block by adds, a read's resize, writes
// past the count and appends.
TEST_F(KFCurveTest, SmallFirstBlocksAnswerAsFullOnes)
{
    KFCurveKey user(ZozTime(0), 0.0f, kCubicUser, 1.0f, 2.0f);
    const std::vector<std::vector<std::function<void(KFCurve&)>>> kScripts = {
        {[](KFCurve& c) { c.KeyAppendFast(Sec(1), 1.0f); }, [](KFCurve& c) { c.KeyAppendFast(Sec(2), 2.0f); },
         [](KFCurve& c) { c.KeyClear(); }},
        {[&](KFCurve& c) { c.KeyAdd(Sec(3), user); }, [&](KFCurve& c) { c.KeyAdd(Sec(1), user); },
         [](KFCurve& c) {
             // Ten more keys on top of the two above, enough to go on past a first block kept
             // small.
             for (int i = 0; i < 10; ++i)
                 c.KeyAdd(Sec(10 + i), nullptr);
         },
         [](KFCurve& c) { c.KeyRemove(0); }, [](KFCurve& c) { c.KeyShrink(); }, [](KFCurve& c) { c.KeyClear(); }},
        {[](KFCurve& c) { c.KeyAppendFast(Sec(1), 1.0f); },
         [&](KFCurve& c) {
             KFCurveKey key(Sec(2), 5.0f);
             // Index 1 is one past the only key, so this write adds a key.
             c.KeySet(1, key);
         },
         [&](KFCurve& c) { c.KeyAttrSet(20, user.GetAttr()); }, [](KFCurve& c) { c.KeyRemove(5); }},
        {[](KFCurve& c) { c.KeyAppendFast(Sec(1), 1.0f); }, [](KFCurve& c) { c.ResizeKeyBuffer(30, false); },
         [](KFCurve& c) { c.ResizeKeyBuffer(2000, true); }, [](KFCurve& c) { c.KeyAppendFast(Sec(4), 4.0f); }},
        {[](KFCurve& c) {
             for (int i = 0; i < 8; ++i)
                 c.KeyAppendFast(Sec(i), float(i));
         },
         [](KFCurve& c) { c.KeySetValueInPlace(8, 9.0f); }, [](KFCurve& c) { c.KeyAppendFast(Sec(9), 9.0f); },
         [](KFCurve& c) { c.Delete(0, 8); }},
    };
    for (size_t s = 0; s < kScripts.size(); ++s) {
        std::vector<std::string> traces[2];
        // With 0 the curve picks its own first block; with 20 it gets a full one before the first
        // step.
        for (int reserve : {0, 20}) {
            // No free block waits, for either curve.
            KFCURVE_SetFCurveRecordMemoryBlockCount(0);
            KFCURVE_SetFCurveRecordMemoryBlockCount(1);
            // The holder keeps its storage for the whole trace. The assert makes sure that no free
            // block is left which the traced curve could take instead of a small one.
            KFCurve* holder = NewCurve();
            holder->KeyAppendFast(Sec(0), 0.0f);
            ASSERT_EQ(KFCurve::smGlobalKeyBufferQueue->GetFreeCount(), 0);
            traces[reserve ? 1 : 0] = CurveTrace(*NewCurve(), kScripts[s], reserve);
            holder->KeyClear();
        }
        ASSERT_EQ(traces[0].size(), traces[1].size());
        for (size_t i = 0; i < traces[0].size(); ++i)
            EXPECT_EQ(traces[0][i], traces[1][i]) << "script " << s << " step " << i;
    }
}

// Curves of a few keys keep them in their own small first block. Several such curves edited in turn, through
// growing past the small block, removals and clears that make them take it again, answer at every step as twins
// given full first blocks: same keys (also the unused records up to the capacity), room and soundness, and the
// key memory comes back to where it was.
TEST_F(KFCurveTest, CurvesOwnSmallBlocksAnswerAsFullOnes)
{
    // No free block ever waits, so every small curve without storage takes its own small block.
    KFCURVE_SetFCurveRecordMemoryBlockCount(0);
    const int memory0 = GetRecordingMemory();
    constexpr int kPairs = 4;
    KFCurve* small[kPairs];
    KFCurve* full[kPairs];
    for (int p = 0; p < kPairs; ++p) {
        small[p] = NewCurve();
        full[p] = NewCurve();
    }
    // Leaves key memory out, since the pairs share one counter; that is compared once everything
    // is cleared.
    auto state = [](KFCurve& curve) {
        std::string text = std::to_string(curve.KeyGetCount()) + "/" + std::to_string(curve.KeyGetCapacity()) + "/" +
                           std::to_string(curve.GetLastBlockIndex());
        for (int i = 0; curve.GetLastBlockIndex() >= 0 && i < 42 && i < curve.KeyGetCapacity(); ++i) {
            KFCurveKey key = curve.KeyGet(i);
            text += " " + std::to_string(key.mTime.Get()) + ":" + std::to_string(key.mValue) + ":" +
                    std::to_string(key.mFlags);
        }
        return text + (curve.CheckCurve() ? " sound" : " unsound");
    };
    // A fixed seed gives the same edits in each run, so a failing step can be repeated. The
    // arithmetic wraps at 32 bits, and the shift drops the low bits, which repeat after short
    // periods in such a generator.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // All draws come before the loop over the pair, so both curves get the same operation and
    // arguments.
    for (int step = 0; step < 600; ++step) {
        const int p = int(next(kPairs));
        const uint32_t op = next(10);
        const int count = small[p]->KeyGetCount();
        const int at = count > 0 ? int(next(uint32_t(count))) : 0;
        const int64_t second = int64_t(next(40));
        const float value = float(next(100));
        // True for just those operations that will add a key below, which is when the twin may
        // need its block first.
        const bool adds = (op < 4 || op == 7) && count < 12;
        for (KFCurve* curve : {small[p], full[p]}) {
            // The twin takes a full first block before every first key.
            if (adds && curve == full[p] && curve->GetLastBlockIndex() < 0)
                curve->ResizeKeyBuffer(20, false);
            // Curves stay at twelve keys or fewer. At twelve, an operation from 0 to 3 fails this
            // test and falls to the next branch, which removes a key. Operation 9 does nothing,
            // nor do removals and value writes on an empty curve.
            if (op < 4 && count < 12)
                curve->KeyAdd(Sec(second), nullptr);
            else if (op < 6 && count > 0)
                curve->KeyRemove(at);
            else if (op == 6 && count > 0)
                curve->KeySetValueInPlace(at, value);
            else if (op == 7 && count < 12)
                curve->KeyAppendFast(Sec(100 + step), value);
            else if (op == 8)
                curve->KeyClear();
        }
        ASSERT_EQ(state(*small[p]), state(*full[p])) << "step " << step;
    }
    for (int p = 0; p < kPairs; ++p) {
        small[p]->KeyClear();
        full[p]->KeyClear();
    }
    // With all eight curves cleared, the counter must be back at its start; a small block counted
    // in but not out would show here.
    EXPECT_EQ(GetRecordingMemory(), memory0);
    EXPECT_TRUE(KFCurve::smGlobalKeyBufferQueue->IsInUseEmpty());
    KFCURVE_SetFCurveRecordMemoryBlockCount(1);
}

// A failed allocation while a small first block grows leaves the curve's keys as they were.
TEST_F(KFCurveTest, FailedGrowthOfASmallFirstBlockLosesNothing)
{
    for (int n = 1; n < 5; ++n) {
        // Set in each round, because the round ends by putting the count back to 1.
        KFCURVE_SetFCurveRecordMemoryBlockCount(0);
        KFCurve* curve = NewCurve();
        for (int i = 0; i < 8; ++i)
            curve->KeyAppendFast(Sec(i), float(i));
        {
            zudavi_test::ScopedFailingAllocator fail(n);
            try {
                curve->KeyAppendFast(Sec(8), 8.0f);
            } catch (const std::bad_alloc&) {
            }
            zudavi_test::ScopedFailingAllocator::Disarm();
        }
        // Eight keys if the append threw, nine if it went through. The ninth has value 8, so the
        // loop below fits both outcomes.
        ASSERT_GE(curve->KeyGetCount(), 8) << n;
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            ASSERT_EQ(curve->KeyGetValue(i), float(i)) << n;
        EXPECT_TRUE(curve->CheckCurve()) << n;
        curve->KeyAppendFast(Sec(20), 20.0f);
        // The last index comes from the count, which is 9 or 10 depending on whether the ninth key
        // got in.
        EXPECT_EQ(curve->KeyGetValue(curve->KeyGetCount() - 1), 20.0f) << n;
        curve->KeyClear();
        EXPECT_TRUE(KFCurve::smGlobalKeyBufferQueue->IsInUseEmpty()) << n;
        KFCURVE_SetFCurveRecordMemoryBlockCount(1);
    }
}
