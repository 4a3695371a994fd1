/*
 * Checks how a curve's keys are handled in bulk: copied, loaded from raw blocks, deleted and
 * replaced by range. Keys point to attribute records that several keys or curves can share, so the
 * tests compare pointers and reference counts as well as values. Inputs of 50, 120 and 200 keys
 * are there to span more than one storage block. The range tests pin down what must survive an
 * edit, such as the slopes just outside the range.
 */
#include "kfcurve_fixture.h"

#include <algorithm>
#include <cstring>

using namespace zudavi;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::Sec;

namespace {

const ZozTime kMinus = ZozTime(ZozTime::sMinusInfinite);
const ZozTime kPlus = ZozTime(ZozTime::sInfinite);

// The key record layout of the raw blocks a bulk load takes.
struct RawKey
{
    ZozTime mTime;
    const KPriFCurveKeyAttr* mAttr;
    float mValue;
};
// The load takes plain memory blocks, so the record size has to match exactly. After the 4-byte
// float come 4 bytes of padding where pointers take 8 bytes, which makes 24.
static_assert(sizeof(RawKey) == 24, "a key record");

} // namespace

TEST_F(KFCurveTest, CopyOfTheWholeTimeLineSharesAttributes)
{
    KFCurve* curve = Build({{0, 1, kCubicUser, 2, 3}, {1, 4, kLinear}, {2, 5}});
    curve->SetValue(7.0f);
    curve->SetPreExtrapolation(KFCurve::eExtrapolationRepetition);
    curve->SetPostExtrapolationCount(3);
    curve->SetWasData(2);
    KFCurve* copy = curve->Copy();
    mCurves.push_back(copy);
    ASSERT_EQ(copy->KeyGetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->KeyGetTime(i), curve->KeyGetTime(i));
        EXPECT_EQ(copy->KeyGetValue(i), curve->KeyGetValue(i));
        EXPECT_EQ(copy->KeyGetAttr(i), curve->KeyGetAttr(i));
    }
    // One attribute record now serves both curves, hence a count of 2; writing to it in place
    // would change the two together.
    EXPECT_EQ(curve->KeyGetAttr(0)->mRefCount, 2);
    EXPECT_EQ(copy->GetValue(), 7.0f);
    EXPECT_EQ(copy->GetPreExtrapolation(), KFCurve::eExtrapolationRepetition);
    EXPECT_EQ(copy->GetPostExtrapolationCount(), 3);
    EXPECT_EQ(copy->GetWasData(), 2);

    KFCurve* part = curve->Copy(Sec(0), Sec(1));
    mCurves.push_back(part);
    // A bounded copy takes the curve's value but none of its keys, even though those at 0 and 1 s
    // lie in the range.
    EXPECT_EQ(part->KeyGetCount(), 0);
    EXPECT_EQ(part->GetValue(), 7.0f);
}

TEST_F(KFCurveTest, CopyIntoALockedCurveStillSizesItsStorage)
{
    KFCurve* source = NewCurve();
    for (int i = 0; i < 200; ++i)
        source->KeyAppendFast(Sec(i), float(i));
    KFCurve* locked = Build({{0, 0}});
    // The lock must not keep the copy from growing the storage: this curve starts with one key and
    // has to hold 200.
    locked->SetLockedByLayer(true);
    locked->CopyFrom(*source, true);
    ASSERT_EQ(locked->KeyGetCount(), 200);
    EXPECT_GE(locked->KeyGetCapacity(), 200);
    EXPECT_TRUE(locked->CheckCurve());
    EXPECT_EQ(locked->KeyGetValue(199), 199.0f);
}

TEST_F(KFCurveTest, BulkLoadPoolsForeignAttributes)
{
    KPriFCurveKeyAttr a{};
    a.mFlags = kCubicUser;
    a.mData[0] = 2.0f;
    // a and b have equal content at different addresses, so pooling must compare content to bring
    // their 20 + 20 keys to one record counted 40 times. c equals the default record, and its keys
    // must end up on that very record.
    KPriFCurveKeyAttr b = a;
    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    KPriFCurveKeyAttr c = *fallback;
    // Two blocks: 50 keys.
    static RawKey block0[42], block1[42];
    std::fill(std::begin(block0), std::end(block0), RawKey{});
    std::fill(std::begin(block1), std::end(block1), RawKey{});
    for (int i = 0; i < 50; ++i) {
        RawKey& key = i < 42 ? block0[i] : block1[i - 42];
        key.mTime = Sec(i);
        key.mValue = float(i);
        key.mAttr = i < 20 ? &a : i < 40 ? &b : &c;
    }
    void* blocks[2] = {block0, block1};
    for (bool locked : {false, true}) {
        KFCurve* curve = Build({{0, 0}});
        curve->SetLockedByProperty(locked);
        curve->CopyExternalPriKeyAndAttr(blocks, 50);
        ASSERT_EQ(curve->KeyGetCount(), 50);
        EXPECT_TRUE(curve->CheckCurve());
        const KPriFCurveKeyAttr* pooled = curve->KeyGetAttr(0);
        EXPECT_NE(pooled, &a);
        EXPECT_EQ(curve->KeyGetAttr(39), pooled);
        EXPECT_EQ(pooled->mRefCount, 40);
        EXPECT_EQ(curve->KeyGetAttr(45), fallback);
        EXPECT_EQ(curve->KeyGetValue(49), 49.0f);
        EXPECT_EQ(curve->KeyGet(10).mData[0], 2.0f);
    }
}

TEST_F(KFCurveTest, DeleteByTimeKeepsOrRemovesTheEnds)
{
    KFCurve* curve = Build({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    EXPECT_TRUE(curve->Delete(Sec(1), Sec(3), false));
    ASSERT_EQ(curve->KeyGetCount(), 4);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(1));
    EXPECT_EQ(curve->KeyGetTime(2), Sec(3));
    // The flag decides about keys exactly on the limits. With false, the keys at 1 and 3 s stayed
    // and the one at 2 s went; with true both go, leaving 0 and 4.
    EXPECT_TRUE(curve->Delete(Sec(1), Sec(3), true));
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(4));
    EXPECT_TRUE(curve->Delete(Sec(10), Sec(20), true));
    EXPECT_EQ(curve->KeyGetCount(), 2);

    EXPECT_TRUE(curve->Delete(0, 1));
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_EQ(curve->GetValue(), 0.0f);
    EXPECT_FALSE(curve->Delete(0, 1));
    KFCurve* pair = Build({{0, 6}, {1, 8}});
    // When the last keys go, the curve keeps the first key's value as its own: 6 here, not the
    // later 8.
    pair->Delete(Sec(-1), Sec(5), true);
    EXPECT_EQ(pair->KeyGetCount(), 0);
    EXPECT_EQ(pair->GetValue(), 6.0f);
}

TEST_F(KFCurveTest, DeletingAMiddleRangeAcrossBlocksKeepsTheNextLeftTangent)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i < 120; ++i) {
        KFCurveKey key(Sec(i), float(i % 7), kCubicUser | KFCURVE_GENERIC_BREAK, float(i), float(-i));
        curve->KeyAdd(key.mTime, key);
    }
    // The slope leading into key 100 is stored with key 99, which the deletion takes away. It has
    // to be handed to key 4, or the curve would reach the surviving key at a different angle.
    float left = curve->KeyGetLeftDerivative(100);
    KFCurveKey next = curve->KeyGet(100);
    ASSERT_TRUE(curve->Delete(5, 99));
    ASSERT_EQ(curve->KeyGetCount(), 25);
    EXPECT_EQ(curve->KeyGetTime(5), next.mTime);
    EXPECT_EQ(curve->KeyGet(5).mData[0], next.mData[0]);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(5), left);
    EXPECT_TRUE(curve->CheckCurve());
    // Growing from 25 keys back to 200 crosses block limits again after the deletion, and times
    // from 1025 s on keep the keys in order.
    for (int i = 25; i < 200; ++i)
        curve->KeyAppendFast(Sec(1000 + i), 0.0f);
    EXPECT_TRUE(curve->CheckCurve());
}

TEST_F(KFCurveTest, ReplaceWithAnEmptySourceHoldsItsValueFlat)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i <= 30; i += 2) {
        KFCurveKey key(Sec(i), float(i), kCubicUser, 1.0f, 1.0f);
        curve->KeyAdd(key.mTime, key);
    }
    KFCurve* source = NewCurve();
    source->SetValue(-3.0f);
    // Sampled one tick outside the range, before the edit: the flat -3 must not bend the
    // neighbouring segments.
    float before = curve->Evaluate(Sec(10) - ZozTime(1));
    float after = curve->Evaluate(Sec(20) + ZozTime(1));
    curve->Replace(source, Sec(10), Sec(20), false, true, ZozTime(0));
    EXPECT_NEAR(curve->Evaluate(Sec(10) - ZozTime(1)), before, 1e-4f);
    EXPECT_NEAR(curve->Evaluate(Sec(20) + ZozTime(1)), after, 1e-4f);
    for (double s : {10.0, 12.5, 15.0, 19.0, 20.0})
        EXPECT_NEAR(curve->Evaluate(Sec(s)), -3.0f, 1e-5f) << s;
    EXPECT_FLOAT_EQ(curve->Evaluate(Sec(4)), 4.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(Sec(26)), 26.0f);
}

TEST_F(KFCurveTest, ReplaceCopiesTheSourceKeysShifted)
{
    KFCurve* curve = Build({{0, 0}, {5, 5}, {6, 6}, {7, 7}, {20, 20}});
    KFCurve* source = Build({{1, 100}, {2, 200}, {3, 300}});
    // Infinite limits shrink to the source's own extent, here 1 to 3 s, which the offset of 4 s
    // moves to 5 to 7 s. The keys at 0 and 20 s therefore survive.
    curve->Replace(source, kMinus, kPlus, false, false, Sec(4));
    ASSERT_EQ(curve->KeyGetCount(), 5);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(5));
    EXPECT_EQ(curve->KeyGetValue(1), 100.0f);
    EXPECT_EQ(curve->KeyGetTime(3), Sec(7));
    EXPECT_EQ(curve->KeyGetValue(3), 300.0f);
    EXPECT_EQ(curve->KeyGetValue(4), 20.0f);
}

TEST_F(KFCurveTest, EulerAndQuaternionReplacementsChangeTheCopiedValues)
{
    KFCurve* source = Build({{1, 10}, {2, 20}, {3, 30}});
    KFCurve* euler = Build({{0, 0}, {10, 5}, {11, 6}});
    // The first amount is added to the copied keys (10 becomes 370), the second to the keys after
    // them (5 becomes 365).
    euler->ReplaceForEulerXYZ(source, kMinus, kPlus, 360.0f, 360.0f, false, false, false, false, ZozTime(0));
    ASSERT_EQ(euler->KeyGetCount(), 6);
    EXPECT_EQ(euler->KeyGetValue(0), 0.0f);
    EXPECT_EQ(euler->KeyGetValue(1), 370.0f);
    EXPECT_EQ(euler->KeyGetValue(3), 390.0f);
    EXPECT_EQ(euler->KeyGetValue(4), 365.0f);
    EXPECT_EQ(euler->KeyGetValue(5), 366.0f);

    KFCurve* mirrored = Build({{0, 0}});
    // The first flag subtracts the copied values from the amount instead: 100 - 10 = 90.
    mirrored->ReplaceForEulerXYZ(source, kMinus, kPlus, 100.0f, 0.0f, true, false, false, false, ZozTime(0));
    EXPECT_EQ(mirrored->KeyGetValue(1), 90.0f);
    EXPECT_EQ(mirrored->KeyGetValue(3), 70.0f);

    KFCurve* quaternion = Build({{0, 1}, {10, 1}});
    // The factor runs linearly from 1 to -1 over the copied range: 10 * 1 = 10, 20 * 0 = 0, 30 *
    // -1 = -30.
    quaternion->ReplaceForQuaternion(source, kMinus, kPlus, 1.0f, -1.0f, false, false, ZozTime(0));
    ASSERT_EQ(quaternion->KeyGetCount(), 5);
    EXPECT_FLOAT_EQ(quaternion->KeyGetValue(1), 10.0f);
    EXPECT_FLOAT_EQ(quaternion->KeyGetValue(2), 0.0f);
    EXPECT_FLOAT_EQ(quaternion->KeyGetValue(3), -30.0f);
}

TEST_F(KFCurveTest, ReplaceKeepsTheSlopesAtTheRangeEnds)
{
    KFCurve* curve = NewCurve();
    for (int i = 0; i <= 10; ++i) {
        KFCurveKey key(Sec(i), float(i * i) * 0.1f, kCubicUser, 0.2f * float(i), 0.2f * float(i));
        curve->KeyAdd(key.mTime, key);
    }
    KFCurve* source = Build({{3, 5, kCubicUser, 0, 0}, {4, 6, kCubicUser, 0, 0}, {5, 5, kCubicUser, 0, 0}});
    // Both slopes belong to the segments outside the range, about 0.6 and 1, and must be read
    // before the edit. The source's flat tangents may apply only between 3 and 5 s.
    float slopeStart = curve->EvaluateLeftDerivative(Sec(3));
    float slopeStop = curve->EvaluateRightDerivative(Sec(5));
    curve->Replace(source, Sec(3), Sec(5), false, false, ZozTime(0));
    ASSERT_EQ(curve->KeyGetCount(), 11);
    EXPECT_EQ(curve->KeyGetValue(4), 6.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftDerivative(3), slopeStart);
    EXPECT_FLOAT_EQ(curve->KeyGetRightDerivative(5), slopeStop);
}

TEST_F(KFCurveTest, MirroredEulerReplacementNegatesUserSlopes)
{
    const int broken = kCubicUser | KFCURVE_GENERIC_BREAK;
    KFCurve* source = Build({{1, 10, broken, 1, 2}, {2, 20, broken, 3, 4}});
    KFCurve* curve = Build({{0, 0, broken, 5, 6}, {5, 50, broken, 7, 8}, {6, 60, broken, 9, 1}});
    // Copied keys give 180 - 10 = 170, later ones 360 - 50 = 310. Values that are negated need
    // their slopes negated too, without writing through an attribute record the source still uses.
    curve->ReplaceForEulerXYZ(source, kMinus, kPlus, 180.0f, 360.0f, true, true, false, false, ZozTime(0));
    ASSERT_EQ(curve->KeyGetCount(), 5);
    EXPECT_EQ(curve->KeyGetValue(1), 170.0f);
    EXPECT_EQ(curve->KeyGetValue(2), 160.0f);
    EXPECT_EQ(curve->KeyGetValue(3), 310.0f);
    EXPECT_EQ(curve->KeyGetValue(4), 300.0f);
    // The key before the copy turns its slope into the mirrored range; the source stays as it was.
    EXPECT_EQ(curve->KeyGet(0).mData[1], -6.0f);
    EXPECT_EQ(curve->KeyGet(1).mData[0], -1.0f);
    EXPECT_EQ(curve->KeyGet(4).mData[0], -9.0f);
    EXPECT_EQ(source->KeyGet(0).mData[0], 1.0f);
    EXPECT_EQ(source->KeyGetValue(0), 10.0f);
}
