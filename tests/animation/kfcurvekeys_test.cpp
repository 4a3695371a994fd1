/*
 * Checks how a keyframe curve stores its keys: searching by time, adding, appending, overwriting,
 * removing, clearing, inserting another curve's keys and visiting a range. Curves come from the
 * fixture's NewCurve and Build; the tests edit them and read times, values, flags and attributes
 * back by index. Where events are counted, the recorder is attached after the curve is built, so
 * the counts cover the edits and not the setup. Keys stay in time order, but KeyAdd takes an equal
 * time as a replacement while the append calls accept it as a further key.
 */
#include "kfcurve_fixture.h"

#include <climits>

using namespace zudavi;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

TEST_F(KFCurveTest, KeyFindGivesFractionalIndices)
{
    KFCurve* empty = NewCurve();
    // With no keys the answer is -1, distinct from the -0.5 that a time before the first key gives
    // below.
    EXPECT_EQ(empty->KeyFind(Sec(0)), -1.0);

    KFCurve* curve = Build({{0, 0}, {1, 1}});
    struct Case
    {
        double mSeconds;
        double mIndex;
    };
    // Between two keys the answer is the lower index plus the fraction of the gap, so 0.25 s gives
    // 0.25. Outside the keys it is half a step past the end: -1 s gives -0.5, and 2 s gives last
    // index 1 plus 0.5.
    const Case cases[] = {{0.5, 0.5}, {1.0, 1.0}, {-1.0, -0.5}, {2.0, 1.5}, {0.0, 0.0}, {0.25, 0.25}};
    for (const Case& c : cases) {
        // The hint is only a place to start searching. Values outside the two keys, -7 and 99,
        // must be tolerated and lead to the same answer.
        for (int start : {0, 1, -7, 99}) {
            int hint = start;
            EXPECT_DOUBLE_EQ(curve->KeyFind(Sec(c.mSeconds), &hint), c.mIndex) << c.mSeconds << " from " << start;
        }
        EXPECT_DOUBLE_EQ(curve->KeyFind(Sec(c.mSeconds)), c.mIndex) << c.mSeconds;
    }
}

TEST_F(KFCurveTest, KeyFindWritesItsAnswerToTheHint)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 100; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    int hint = 0;
    curve->KeyFind(Sec(50.5), &hint);
    // The hint depends on the direction of the search: coming up from 0 it stops on the key above
    // 50.5, but coming down from 51 it stops on the key below 10.5.
    EXPECT_EQ(hint, 51);
    curve->KeyFind(Sec(10.5), &hint);
    EXPECT_EQ(hint, 10);
    curve->KeyFind(Sec(500), &hint);
    // Past the last key the hint equals the key count, so it is not always a valid key index.
    EXPECT_EQ(hint, 100);
    curve->KeyFind(Sec(-5), &hint);
    EXPECT_EQ(hint, 0);
}

TEST_F(KFCurveTest, AddKeepsTimeOrderAcrossBlocks)
{
    KFCurve* curve = NewCurve();
    // Each add goes to the front, shifting every record across block boundaries.
    for (int i = 199; i >= 0; --i) {
        KFCurveKey key(Sec(i), float(i) * 2.0f, kCubicUser, float(i), 0.0f);
        ASSERT_EQ(curve->KeyAdd(key.mTime, key), 0);
    }
    ASSERT_EQ(curve->KeyGetCount(), 200);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(curve->KeyGetTime(i), Sec(i)) << i;
        ASSERT_EQ(curve->KeyGetValue(i), float(i) * 2.0f) << i;
        // The attribute has to move with its key; checking only time and value would miss an
        // attribute left in its old slot.
        ASSERT_EQ(curve->KeyGet(i).mData[0], float(i)) << i;
    }
    // Removing from the front shifts them all down again.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(curve->KeyRemove(0));
    // After 150 removals at index 0, old key 150 sits at index 0 with value 300.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(curve->KeyGetValue(i), float(i + 150) * 2.0f) << i;
}

TEST_F(KFCurveTest, AddAtAnExistingTimeReplacesTheKey)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}});
    zudavi_test::EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    KFCurveKey key(Sec(1), 5.0f, kCubicUser, 3.0f, 4.0f);
    // The return value is the index of the key written, here the replaced one, so the count stays
    // at 3.
    EXPECT_EQ(curve->KeyAdd(key.mTime, key), 1);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetValue(1), 5.0f);
    EXPECT_EQ(curve->KeyGetFlags(1), kCubicUser);
    EXPECT_EQ(curve->KeyGet(1).mData[1], 4.0f);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0xE010);
}

TEST_F(KFCurveTest, AddWithoutDataTakesTheCurveValue)
{
    KFCurve* curve = Build({{0, 0, kLinear}, {2, 4, kLinear}});
    EXPECT_EQ(curve->KeyAdd(Sec(1)), 1);
    // The new key lies on the line it splits: halfway from 0 to 4 is 2, so the value at that time
    // does not change.
    EXPECT_EQ(curve->KeyGetValue(1), 2.0f);
    EXPECT_EQ(curve->KeyGetFlags(1), 0x2108);
}

TEST_F(KFCurveTest, AddFromAnotherCurveSharesTheAttribute)
{
    KFCurve* source = Build({{0, 7, kCubicUser, 1.5f}});
    KFCurve* curve = Build({{1, 0}, {3, 0}});
    EXPECT_EQ(curve->KeyAdd(Sec(2), source, 0), 1);
    EXPECT_EQ(curve->KeyGetAttr(1), source->KeyGetAttr(0));
    // The attribute is held by pointer and counted: one hold by the source key and one by the new
    // key. The replacement below adds a third.
    EXPECT_EQ(source->KeyGetAttr(0)->mRefCount, 2);
    EXPECT_EQ(curve->KeyGetValue(1), 7.0f);
    // Replacing shares too and releases the old attribute.
    EXPECT_EQ(curve->KeyAdd(Sec(3), source, 0), 2);
    EXPECT_EQ(source->KeyGetAttr(0)->mRefCount, 3);
}

TEST_F(KFCurveTest, AppendsAcceptTheLastTime)
{
    KFCurve* source = Build({{0, 3}});
    KFCurve* curve = Build({{0, 0}, {1, 1}});
    zudavi_test::EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    EXPECT_EQ(curve->KeyAppend(Sec(1), source, 0), 2);
    // A time before the last key is refused with -1 and raises no event, which is why one event is
    // recorded for the two calls.
    EXPECT_EQ(curve->KeyAppend(Sec(0.5), source, 0), -1);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0x0810);
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStart, 2);

    unsigned before = curve->GetUpdateId();
    EXPECT_EQ(curve->KeyAppendFast(Sec(1), 4.0f), 3);
    EXPECT_EQ(curve->KeyAppendFast(Sec(0), 4.0f), -1);
    // KeyAppendFast moves the update id but raises no event. The refused call does not count, so
    // two calls add just 1.
    EXPECT_EQ(curve->GetUpdateId(), before + 1);
    EXPECT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(curve->KeyGetAttr(3), KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr());
}

TEST_F(KFCurveTest, KeySetRefusesToBreakTheOrder)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}});
    struct Case
    {
        int mIndex;
        double mSeconds;
        bool mWritten;
    };
    // The cases run in order on one curve and build on each other. A new time must lie strictly
    // between the neighbours, so equal times are refused. After key 1 moves to 0.5, key 0 cannot
    // go to 1.5, and key 2, by then at 10, cannot go to 0.5.
    const Case cases[] = {{1, 0.5, true},  {1, 0.0, false}, {1, 2.0, false}, {0, -5, true},
                          {0, 1.5, false}, {2, 10, true},   {2, 0.5, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        KFCurveKey key(Sec(c.mSeconds), 9.0f);
        ZozTime before = c.mIndex >= 0 ? curve->KeyGetTime(c.mIndex) : ZozTime();
        EXPECT_EQ(curve->KeySet(c.mIndex, key), c.mWritten) << c.mIndex << " @" << c.mSeconds;
        if (c.mWritten) {
            EXPECT_EQ(curve->KeyGetTime(c.mIndex), Sec(c.mSeconds));
        } else if (c.mIndex >= 0) {
            EXPECT_EQ(curve->KeyGetTime(c.mIndex), before);
        }
    }
    // Far beyond the storage: refused rather than written into a missing block.
    KFCurveKey far(Sec(100), 1.0f);
    EXPECT_FALSE(curve->KeySet(5000, far));
    KFCurve* source = Build({{50, 1}});
    // The key copied from the other curve keeps its own time of 50 s. That is past key 2 at 10 s,
    // so index 1 refuses it, while index 2 has no later neighbour and takes it.
    EXPECT_TRUE(curve->KeySet(1, source, 0) == false);
    EXPECT_TRUE(curve->KeySet(2, source, 0));
    EXPECT_EQ(curve->KeyGetAttr(2), source->KeyGetAttr(0));
}

TEST_F(KFCurveTest, RemoveKeepsTheNextKeysLeftTangent)
{
    KFCurve* curve = Build({{0, 0, kCubicUser, 1.0f, 2.0f}, {1, 1, kCubicUser, 3.0f, 4.0f}, {2, 0, kCubicUser}});
    float before = curve->KeyGetLeftDerivative(2);
    // The left tangent of key 2 is stored in key 1, as its second data value. Removing key 1 must
    // therefore move the 4 into key 0, replacing its 2, or the slope arriving at the last key
    // would change.
    EXPECT_EQ(before, 4.0f);
    zudavi_test::EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    EXPECT_TRUE(curve->KeyRemove(1));
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetLeftDerivative(1), before);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(2));
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType & 0x1010, 0x1010);
    EXPECT_FALSE(curve->KeyRemove(2));
    EXPECT_FALSE(curve->KeyRemove(-1));
}

TEST_F(KFCurveTest, RemovingTheOnlyKeyKeepsItsValue)
{
    KFCurve* curve = Build({{3, 6.5f}});
    EXPECT_TRUE(curve->KeyRemove(0));
    EXPECT_EQ(curve->KeyGetCount(), 0);
    // The last value moves into the curve's own value, which Evaluate returns when there are no
    // keys.
    EXPECT_EQ(curve->GetValue(), 6.5f);
    EXPECT_EQ(curve->Evaluate(Sec(100)), 6.5f);
}

TEST_F(KFCurveTest, ClearRaisesKeyRemovedAndFreesStorage)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}});
    zudavi_test::EventRecorder& recorder = mRecorder;
    recorder.Listen(*curve);
    curve->KeyClear();
    ASSERT_EQ(recorder.mEvents.size(), 1u);
    EXPECT_EQ(recorder.mEvents[0].mEventType, 0x1010);
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStart, 0);
    // The stop index is one past the last removed key: keys 0 and 1 give 0 to 2.
    EXPECT_EQ(recorder.mEvents[0].mKeyIndexStop, 2);
    EXPECT_EQ(recorder.mEvents[0].mEventCount, 2);
    EXPECT_EQ(curve->KeyGetCapacity(), 0);
    curve->KeyClear();
    // Clearing a curve that is already empty still raises an event.
    EXPECT_EQ(recorder.mEvents.size(), 2u);
}

TEST_F(KFCurveTest, InsertShiftsAnotherCurvesKeys)
{
    KFCurve* source = Build({{0, 1, kCubicUser, 0.5f, 0.5f}, {1, 2, kCubicUser, 0.5f, 0.5f}});
    KFCurve* after = Build({{0, 0}, {1, 0}});
    after->Insert(source, Sec(5), 0.25f, false, 1.0f / 3.0f);
    ASSERT_EQ(after->KeyGetCount(), 4);
    EXPECT_EQ(after->KeyGetTime(2), Sec(5));
    // The given time is where the first source key lands, and the others keep their distance from
    // it: 0 and 1 become 5 and 6.
    EXPECT_EQ(after->KeyGetTime(3), Sec(6));
    EXPECT_EQ(after->KeyGetValue(3), 2.0f);

    KFCurve* between = Build({{0, 0, kCubicUser}, {10, 0, kCubicUser}});
    KFCurveTangeantInfo left;
    left.mDerivative = 0.75f;
    between->Insert(source, Sec(4), left);
    ASSERT_EQ(between->KeyGetCount(), 4);
    EXPECT_EQ(between->KeyGetTime(1), Sec(4));
    EXPECT_EQ(between->KeyGetTime(2), Sec(5));
    EXPECT_EQ(between->KeyGetValue(2), 2.0f);
    EXPECT_FLOAT_EQ(between->KeyGetLeftDerivative(1), 0.75f);
    // The insertion must not leave a candidate pending on the curve, so the candidate time reads
    // infinite.
    EXPECT_EQ(between->CandidateGetTime(), ZozTime(ZozTime::sInfinite));
}

TEST_F(KFCurveTest, EqualAndUnorderedTimesStayDefined)
{
    KFCurve* curve = NewCurve();
    // Appends accept equal times; reading can leave unordered ones.
    for (int i = 0; i < 4; ++i)
        curve->KeyAppendFast(Sec(1), float(i));
    KFCurveKey late(Sec(-3), 1.0f, kLinear);
    curve->InitBuffers(6, false);
    curve->KeyAttrSet(4, late.GetAttr());
    // The extreme tick counts are there for overflow: LLONG_MIN has no positive counterpart, and
    // differences from either end can exceed 64 bits.
    const ZozTime times[] = {ZozTime(LLONG_MIN), ZozTime(-LLONG_MAX), Sec(-3), Sec(0), Sec(1), Sec(2),
                             ZozTime(LLONG_MAX)};
    for (int type = 1; type <= 5; ++type) {
        for (int count : {0, 1, 2, -1}) {
            curve->SetPreExtrapolation(type);
            curve->SetPostExtrapolation(type);
            curve->SetPreExtrapolationCount(count);
            curve->SetPostExtrapolationCount(count);
            for (ZozTime t : times) {
                int hint = 2;
                // The results are not compared, since the point is that each call returns for each
                // mix of extrapolation type, repeat count and time.
                curve->Evaluate(t, &hint);
                curve->KeyFind(t);
                curve->EvaluateLeftDerivative(t);
                curve->EvaluateRightDerivative(t);
            }
        }
    }
    // Comparing the call with itself fails if the answer is not a number or changes between calls.
    EXPECT_EQ(curve->KeyFind(Sec(1), nullptr), curve->KeyFind(Sec(1), nullptr));
}

TEST_F(KFCurveTest, KeyVisitWalksTheAskedKeysAcrossBlocks)
{
    // Runs of keys sharing an attribute, then keys of their own, over several blocks.
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 150; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    for (int i = 150; i < 300; ++i) {
        KFCurveKey key(Sec(i), float(i) * 0.5f, i % 2 ? kCubicUser : kLinear, float(i), 0.0f);
        curve->KeyAdd(key.mTime, key);
    }
    ASSERT_EQ(curve->KeyGetCount(), 300);
    struct Case
    {
        int mStart;
        int mCount;
        int mFirst;
        int mVisited;
    };
    // A range is cut to the keys there are: from 250, asking for 1000 visits 50. A negative start
    // becomes 0 without shortening the count, so -3 with 10 visits keys 0 to 9.
    const Case cases[] = {{0, 300, 0, 300}, {5, 290, 5, 290}, {41, 43, 41, 43}, {250, 1000, 250, 50}, {-3, 10, 0, 10}};
    for (const Case& c : cases) {
        int next = c.mFirst;
        curve->KeyVisit(c.mStart, c.mCount, [&](int i, int64_t ticks, float value, int flags) {
            // This assertion leaves only the lambda, so the walk goes on. The expected index then
            // stays behind and the count check after the walk fails too.
            ASSERT_EQ(i, next);
            EXPECT_EQ(ticks, curve->KeyGetTime(i).Get()) << i;
            EXPECT_EQ(value, curve->KeyGetValue(i)) << i;
            EXPECT_EQ(flags, curve->KeyGetFlags(i)) << i;
            ++next;
        });
        EXPECT_EQ(next - c.mFirst, c.mVisited) << c.mStart << " + " << c.mCount;
    }
}
