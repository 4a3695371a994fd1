/*
 * Checks how a curve's keys are written to and read from a flat list of times, numbers and
 * letters. KeyListWrite fills a ListWriter, whose values can be compared by shape or handed to a
 * ListReader in binary or text form. KeyListRead collects the keys it can't understand, and the
 * helper here removes them right after the read, so the tests see the curve as retrieval would
 * leave it. The version passed to both directions decides which letters and fields a key has. The
 * last tests cover attribute sharing during a read and the separate conversion step for lists
 * older than version 4000.
 */
#include "kfcurve_fixture.h"
#include "kfcurve_values.h"

using namespace zudavi;
using zudavi_test::kConstant;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicTCB;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::L;
using zudavi_test::ListReader;
using zudavi_test::ListValue;
using zudavi_test::ListWriter;
using zudavi_test::N;
using zudavi_test::Sec;
using zudavi_test::T;

namespace {

const int kTI = KFCURVE_GENERIC_TIME_INDEPENDENT;

// Reads a key list into a fresh curve; the bad keys are removed as retrieval removes them.
int ReadList(KFCurve* curve, std::vector<ListValue> values, int count, int version, bool binary)
{
    // The values come in by copy and are moved on, so a caller can read the same written list
    // again.
    ListReader reader(std::move(values), binary);
    ZozArray<int> bad;
    // The count is only what the list claims and may exceed the keys really there. Bad keys are
    // noted during the read and stay in the curve until the next call.
    curve->KeyListRead(reader, count, version, bad);
    curve->RemoveBadKeys(bad);
    // Returns how many keys were bad, not how many remain.
    return bad.GetCount();
}

} // namespace

TEST_F(KFCurveTest, KeyListValuesByKind)
{
    struct Case
    {
        const char* mName;
        int mVersion;
        int mFlags;
        float mData0;
        float mData1;
        const char* mShape;
    };
    // In a shape, t is a time, # a number and a letter stands for itself. At 4005 a user key is U,
    // s, two slopes, then a weight letter: n with no numbers, r with one, a with two. Auto keys
    // switch from a to p, or q when broken, as soon as one auto value is not zero. Version 4004
    // has no clamp letter and writes such a key as s. The time-independent flag leaves no trace at
    // 4005.
    const Case cases[] = {
        {"auto, both zero", 4005, kCubicAuto | kTI, 0, 0, "t # U a n t # U a n"},
        {"auto, clamped", 4005, kCubicAuto | KFCURVE_GENERIC_CLAMP, 0, 0, "t # U a c t # U a c"},
        {"auto with values", 4005, kCubicAuto, 0.5f, 0.25f, "t # U p # # n n t # U p # # n n"},
        {"auto-break with values", 4005, kCubicAuto | KFCURVE_GENERIC_BREAK, 0.5f, 0,
         "t # U q # # n n t # U q # # n n"},
        {"user weighted", 4005, kCubicUser | KFCURVE_WEIGHTED_ALL, 1, 2, "t # U s # # a # # t # U s # # a # #"},
        {"break right weighted", 4005, kCubicUser | KFCURVE_GENERIC_BREAK | KFCURVE_WEIGHTED_RIGHT, 1, 2,
         "t # U b # # r # t # U b # # r #"},
        {"tcb", 4005, kCubicTCB, 0.1f, 0.2f, "t # U t # # # t # U t # # #"},
        {"constant next", 4005, kConstant | KFCURVE_CONSTANT_NEXT, 0, 0, "t # C n t # C n"},
        {"constant standard", 4005, kConstant, 0, 0, "t # C s t # C s"},
        {"linear", 4005, kLinear, 0, 0, "t # L t # L"},
        {"no interpolation", 4005, 0, 0, 0, "t # t #"},
        {"auto in 4004", 4004, kCubicAuto, 0, 0, "t # U a t # U a"},
        {"auto with values in 4004", 4004, kCubicAuto, 0.5f, 0, "t # U s # # n t # U s # # n"},
    };
    for (const Case& c : cases) {
        // Two equal keys, so the shape must appear twice and a value too many or too few after the
        // first key would show.
        KFCurve* curve = Build({{0, 0, c.mFlags, c.mData0, c.mData1}, {1, 1, c.mFlags, c.mData0, c.mData1}});
        ListWriter writer;
        curve->KeyListWrite(writer, c.mVersion);
        EXPECT_EQ(writer.Shape(), c.mShape) << c.mName;
    }

    // A user key's slopes and weights in order.
    KFCurve* curve = Build({{0, 3, kCubicUser | KFCURVE_WEIGHTED_ALL, 1.5f, -2}});
    ListWriter writer;
    curve->KeyListWrite(writer, 4005);
    // Time, value, U, s, two slopes, a, two weights make nine. The checks below skip the letters
    // at 2, 3 and 6, and the ASSERT guards their indexing.
    ASSERT_EQ(writer.mValues.size(), 9u);
    EXPECT_EQ(writer.mValues[0].mTicks, 0);
    EXPECT_EQ(writer.mValues[1].mNumber, 3.0);
    EXPECT_EQ(writer.mValues[4].mNumber, 1.5);
    EXPECT_EQ(writer.mValues[5].mNumber, -2.0);
    // Weights are stored as whole numbers out of 9999 and written as fractions, so the default
    // 3333 comes out as about 0.3333.
    EXPECT_DOUBLE_EQ(writer.mValues[7].mNumber, 3333 / 9999.0);
    EXPECT_DOUBLE_EQ(writer.mValues[8].mNumber, 3333 / 9999.0);
}

TEST_F(KFCurveTest, KeyListWritesAutoKeysAsSlopesIn4004)
{
    // An auto key with a right auto value: its right derivative and the next key's left derivative.
    KFCurve* curve = Build({{0, 0, kCubicAuto, 0.5f, 0}, {1, 2, kCubicUser, 3, 0}, {2, 0, kCubicUser}});
    ListWriter writer;
    curve->KeyListWrite(writer, 4004);
    ASSERT_GE(writer.mValues.size(), 7u);
    EXPECT_EQ(writer.mValues[3].mLetter, 's');
    // The list holds doubles while the curve computes in float, so the written number is narrowed
    // before comparing.
    EXPECT_FLOAT_EQ(float(writer.mValues[4].mNumber), curve->KeyGetRightDerivative(0));
    EXPECT_FLOAT_EQ(float(writer.mValues[5].mNumber), curve->KeyGetLeftDerivative(1));
    EXPECT_EQ(writer.mValues[6].mLetter, 'n');
}

TEST_F(KFCurveTest, KeyListRoundTripsInBothForms)
{
    const int broken = kCubicUser | KFCURVE_GENERIC_BREAK;
    struct Case
    {
        const char* mName;
        std::initializer_list<zudavi_test::KeyRow> mRows;
    };
    const Case cases[] = {
        // The key list has no time-independent bit before version 4006: plain auto keys.
        {"auto", {{0, 0, kCubicAuto}, {1, 2, kCubicAuto}, {3, -1, kCubicAuto}, {4, 0, kCubicAuto}}},
        {"mixed",
         {{0, 0, kConstant | KFCURVE_CONSTANT_NEXT},
          {1, 2, kLinear},
          {2, 1, kCubicUser, 1, 1},
          {3, 0, broken, -1, 2},
          {4, 4, kCubicTCB, 0.2f, -0.1f},
          {5, 0, kCubicUser}}},
        {"weighted",
         {{0, 0, kCubicUser | KFCURVE_WEIGHTED_ALL, 2, -1},
          {2, 1, kCubicUser | KFCURVE_WEIGHTED_RIGHT, -1, 0},
          {3, 0, kCubicUser}}},
        // A continuous auto tangent has opposite left and right auto values.
        {"auto values", {{0, 0, kCubicAuto | KFCURVE_GENERIC_BREAK, 0.3f, -0.1f}, {1, 1, kCubicAuto, 0.1f, 0}}},
    };
    for (int version : {4004, 4005}) {
        for (bool binary : {true, false}) {
            for (const Case& c : cases) {
                KFCurve* curve = Build(c.mRows);
                ListWriter writer;
                curve->KeyListWrite(writer, version);
                KFCurve* back = NewCurve();
                // The written list goes back in unchanged, with the true key count and the same
                // version, so no key may be reported bad.
                EXPECT_EQ(ReadList(back, writer.mValues, curve->KeyGetCount(), version, binary), 0) << c.mName;
                ASSERT_EQ(back->KeyGetCount(), curve->KeyGetCount()) << c.mName;
                for (int i = 0; i < curve->KeyGetCount(); ++i) {
                    EXPECT_EQ(back->KeyGetTime(i), curve->KeyGetTime(i)) << c.mName;
                    // Flags and data match exactly only at 4005. At 4004 an auto key with values
                    // comes back as a user key, so there only times and the evaluated shape are
                    // compared.
                    if (version == 4005) {
                        KFCurveKey a = curve->KeyGet(i), b = back->KeyGet(i);
                        EXPECT_EQ(b.mFlags, a.mFlags) << c.mName << " key " << i;
                        EXPECT_EQ(b.mData[0], a.mData[0]) << c.mName << " key " << i;
                        EXPECT_EQ(b.mData[1], a.mData[1]) << c.mName << " key " << i;
                    }
                }
                // Runs from before the first key to past the last one, at 5 in the longest case,
                // so the ends are compared as well as the segments.
                for (double s = -0.5; s <= 6.0; s += 0.125)
                    EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f)
                        << c.mName << " " << version << (binary ? " binary" : " text") << " at " << s;
            }
        }
    }
}

TEST_F(KFCurveTest, KeyListReaderLettersAndTables)
{
    struct Case
    {
        const char* mName;
        int mVersion;
        std::vector<ListValue> mValues;
        int mFlags;
        float mData0;
        // Zero means the weights are not checked, as for the TCB key below. The clamp keeps real
        // weights at 1 or more, so zero is free for this.
        short mWeight0;
        short mWeight1;
    };
    // A weight is the fraction times 9999, cut to a whole number: 0.5 gives 4999. It is held
    // within 1 and 9899, so 0.995 (9949) becomes 9899 and 0.00005 (0) becomes 1. A side with no
    // weight in the list keeps 3333. Letters depend on their place: b after U, s's position, means
    // broken tangents, but after a it means clamp and time-independent together.
    const Case cases[] = {
        {"constant letters", 4005, {T(0), N(1), L('Z'), L('n')}, kConstant | KFCURVE_CONSTANT_NEXT, 0, 3333, 3333},
        {"weights clamp at both ends",
         4005,
         {T(0), N(1), L('U'), L('s'), N(2), N(0), L('a'), N(0.995), N(0.00005)},
         kCubicUser | KFCURVE_WEIGHTED_ALL,
         2,
         9899,
         1},
        {"next-left weight only",
         4005,
         {T(0), N(1), L('U'), L('b'), N(2), N(0), L('l'), N(0.5)},
         kCubicUser | KFCURVE_GENERIC_BREAK | KFCURVE_WEIGHTED_NEXT_LEFT,
         2,
         3333,
         4999},
        {"clamp letter", 4005, {T(0), N(1), L('U'), L('a'), L('c')}, kCubicAuto | KFCURVE_GENERIC_CLAMP, 0, 3333, 3333},
        {"clamp and time-independent",
         4006,
         {T(0), N(1), L('U'), L('a'), L('b')},
         kCubicAuto | KFCURVE_GENERIC_CLAMP | kTI,
         0,
         3333,
         3333},
        {"auto-break",
         4005,
         {T(0), N(1), L('U'), L('q'), N(5), N(0), L('n'), L('n')},
         kCubicAuto | KFCURVE_GENERIC_BREAK,
         5,
         3333,
         3333},
        {"old tcb letter", 4005, {T(0), N(1), L('T'), N(0.5), N(0), N(0)}, kCubicTCB, 0.5f, 0, 0},
        {"old user letter", 4005, {T(0), N(1), L('R'), L('x'), N(4)}, kCubicUser, 4, 3333, 3333},
    };
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        EXPECT_EQ(ReadList(curve, c.mValues, 1, c.mVersion, false), 0) << c.mName;
        ASSERT_EQ(curve->KeyGetCount(), 1) << c.mName;
        // Looks at the stored attribute itself, since the weights are packed in it next to the
        // flags and slopes.
        const KPriFCurveKeyAttr* attr = curve->KeyGetAttr(0);
        EXPECT_EQ(attr->mFlags, c.mFlags) << c.mName;
        EXPECT_EQ(attr->mData[0], c.mData0) << c.mName;
        if (c.mWeight0 != 0) {
            EXPECT_EQ(attr->GetWeight(0), c.mWeight0) << c.mName;
            EXPECT_EQ(attr->GetWeight(1), c.mWeight1) << c.mName;
        }
        EXPECT_EQ(curve->KeyGetValue(0), 1.0f) << c.mName;
    }
}

TEST_F(KFCurveTest, KeyListReaderDropsOnlyTheBadKeys)
{
    struct Case
    {
        const char* mName;
        bool mBinary;
        std::vector<ListValue> mValues;
        int mCount;
        int mBad;
        int mKept;
    };
    // After a bad key the reader goes on at the next time value. In the first case X spoils the
    // key at 10, so one is bad and those at 0 and 20 stay. Stray values before a time are skipped
    // without counting as a bad key. Running out of values ends the read early and is not an error
    // either. INT64_MIN as a time makes its key bad even though the rest of it is valid.
    const Case cases[] = {
        {"unknown interpolation letter",
         false,
         {T(0), N(1), L('L'), T(10), N(2), L('X'), T(20), N(3), L('L')},
         3,
         1,
         2},
        {"unknown tangent letter", false, {T(0), N(1), L('U'), L('?'), T(20), N(3), L('L')}, 2, 1, 1},
        {"unknown clamp letter", false, {T(0), N(1), L('U'), L('a'), L('x'), T(20), N(3), L('L')}, 2, 1, 1},
        {"missing letter, binary", true, {T(0), N(1), L('L'), T(10), N(2), T(20), N(3), L('C'), L('s')}, 3, 1, 2},
        {"value not a number, binary", true, {T(0), L('q'), L('L'), T(20), N(3), L('L')}, 2, 1, 1},
        {"stray values before a key, binary", true, {T(0), N(1), L('L'), N(7), L('z'), T(20), N(3), L('L')}, 2, 0, 2},
        {"count beyond the values", false, {T(0), N(1), L('L'), T(20), N(3), L('L')}, 1000000, 0, 2},
        {"count beyond the values, binary", true, {T(0), N(1), L('L'), T(20), N(3), L('L')}, 1000000, 0, 2},
        {"smallest time, text", false, {T(INT64_MIN), N(1), L('L'), T(20), N(3), L('L')}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        KFCurve* curve = NewCurve();
        EXPECT_EQ(ReadList(curve, c.mValues, c.mCount, 4005, c.mBinary), c.mBad) << c.mName;
        EXPECT_EQ(curve->KeyGetCount(), c.mKept) << c.mName;
        // Storage follows the keys read, not the count of the file.
        EXPECT_LE(curve->KeyGetCapacity(), KFCurve::sKeysPerTableStep) << c.mName;
        // Removing keys must leave the remaining ones and their blocks consistent.
        EXPECT_TRUE(curve->CheckCurve()) << c.mName;
        if (c.mKept > 0) {
            // Each case ends with a good key at time 20, so finding it last proves that the reader
            // got back in step.
            EXPECT_EQ(curve->KeyGetTime(c.mKept - 1), ZozTime(20)) << c.mName;
        }
    }
}

TEST_F(KFCurveTest, KeyListLettersNeverChangeSharedAttributesInPlace)
{
    // Two keys equal to the pool's default attribute share it; a 'B' key after them writes the previous key's
    // next-left slope, which must not reach the default attribute of every curve.
    KFCurve* other = NewCurve();
    // Takes its reference to the default attribute before the read, so a change made in place
    // would show up in this curve.
    other->KeyAppendFast(Sec(0), 0.0f);
    // The third key's 7 is the next-left slope, stored in data 1 of the key at 10. The 2 is its
    // own right slope, in data 0. Version 4006 is needed for the i letter, without which the first
    // two keys would not equal the default.
    std::vector<ListValue> values = {T(0),   N(0),   L('U'), L('a'), L('i'), T(10),  N(0), L('U'),
                                     L('a'), L('i'), T(20),  N(1),   L('B'), L('b'), N(7), N(2)};
    KFCurve* curve = NewCurve();
    ASSERT_EQ(ReadList(curve, values, 3, 4006, false), 0);
    const KPriFCurveKeyAttr* fallback = KFCurve::smGlobalKeyAttrMemoryPool->GetDefaultKeyAttr();
    EXPECT_EQ(curve->KeyGetAttr(0), fallback);
    // Key 1 had to leave the shared attribute before 7 was written to it, while key 0, which
    // nothing wrote to, still shares it.
    EXPECT_NE(curve->KeyGetAttr(1), fallback);
    EXPECT_EQ(fallback->mData[1], 0.0f);
    EXPECT_EQ(fallback->mFlags, 0x2108);
    EXPECT_EQ(curve->KeyGet(1).mData[1], 7.0f);
    EXPECT_EQ(curve->KeyGet(2).mData[0], 2.0f);
    EXPECT_EQ(other->KeyGet(0).mData[1], 0.0f);
}

TEST_F(KFCurveTest, ConversionOfTheOldestTangentConventions)
{
    // Before version 4000: a constant key followed by auto keys, the last of them becomes cubic auto.
    std::vector<ListValue> values = {T(0), N(0),   L('C'), T(141120000),     N(1), L('U'), L('a'), T(2 * 141120000),
                                     N(3), L('U'), L('a'), T(3 * 141120000), N(2), L('L')};
    KFCurve* curve = NewCurve();
    ASSERT_EQ(ReadList(curve, values, 4, 3000, false), 0);
    // Conversion is a step of its own after the read, and it looks at neighbouring keys, so it
    // needs the complete list with bad keys already gone.
    curve->ConvertPre4000();
    ASSERT_EQ(curve->KeyGetCount(), 4);
    // The mask limits the comparison to the bits under test, so other flags may differ. This key
    // was read as linear, so its new type comes from the conversion.
    EXPECT_EQ(curve->KeyGetFlags(3) & 0xF0E, 0x108);
    // The auto key after the constant one becomes a user key whose next-left slope leads to the following key.
    EXPECT_EQ(curve->KeyGetFlags(1) & 0xF0E, 0x408);
    EXPECT_EQ(curve->KeyGet(1).mData[0], 0.0f);
    EXPECT_TRUE(curve->CheckCurve());
    // Quarter steps hit the keys and the inside of each segment, where a bad slope from the
    // conversion would give an infinite value or NaN.
    for (double s = 0; s <= 3; s += 0.25)
        EXPECT_TRUE(std::isfinite(curve->Evaluate(Sec(s)))) << s;
}
