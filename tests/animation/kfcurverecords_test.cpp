/*
 * Writes curves to an in-memory record stream and reads them back, checking record names, types
 * and numbers on the way and the curve at the end. A test builds a curve through the fixture and
 * hands it to ZozStore with a version, which picks the array form or the older key list. It then
 * inspects or damages the records, and calls Rewind before ZozRetrieve or KFCurveCreate reads
 * them. Damage is reported through the stream's mCorrupted, apart from the return value, so a read
 * can succeed and still be marked corrupted.
 */
#include "kfcurve_fixture.h"
#include "kfcurve_records.h"

using namespace zudavi;
using zudavi_test::kConstant;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicTCB;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::kLinear;
using zudavi_test::MemoryRecords;
using zudavi_test::Record;
using zudavi_test::Sec;

namespace {

const int kTI = KFCURVE_GENERIC_TIME_INDEPENDENT;

} // namespace

class KFCurveRecordsTest : public KFCurveTest
{
protected:
    KFCurve* FiveKeys()
    {
        KFCurve* curve = Build({{0, 0, kCubicAuto | kTI},
                                {1, 1, kCubicAuto | kTI},
                                {2, 2, kCubicAuto | kTI},
                                {3, 1, kCubicUser, 0.5f, 0.5f},
                                {4, 0, kCubicUser, 0.5f, 0.5f}});
        // Merges equal neighbouring attributes. Without it the expected runs of 3 and 2 keys would
        // not hold, since every key is built with its own flags and data.
        curve->KeyShrink();
        return curve;
    }
};

TEST_F(KFCurveRecordsTest, ArrayFormRecordsInOrder)
{
    KFCurve* curve = FiveKeys();
    // The curve's own value, which goes into the Default record; 2.5 matches none of the key
    // values, so the two cannot be confused.
    curve->SetValue(2.5f);
    MemoryRecords binary;
    ASSERT_TRUE(curve->ZozStore(binary, false, false, 4009));
    const std::vector<std::string> names = {"Default",      "KeyVer",           "KeyTime",        "KeyValueFloat",
                                            "KeyAttrFlags", "KeyAttrDataFloat", "KeyAttrRefCount"};
    EXPECT_EQ(binary.Names(), names);
    EXPECT_EQ(binary.Find("Default")->mNumbers[0], 2.5);
    EXPECT_EQ(binary.Find("KeyVer")->mIntegers[0], 4009);
    const Record* flags = binary.Find("KeyAttrFlags");
    EXPECT_EQ(flags->mArrayType, 'u');
    // One entry per run of keys, not per key: 0x2108 is cubic, auto and time independent, 0x0408
    // is cubic and user.
    EXPECT_EQ(flags->mArrayIntegers, (std::vector<int64_t>{0x2108, 0x0408}));
    const Record* data = binary.Find("KeyAttrDataFloat");
    EXPECT_EQ(data->mArrayType, 'f');
    // Four data words for each of the two runs.
    EXPECT_EQ(data->mArrayFloats.size(), 8u);
    EXPECT_EQ(binary.Find("KeyAttrRefCount")->mArrayIntegers, (std::vector<int64_t>{3, 2}));
    EXPECT_EQ(binary.Find("KeyTime")->mArrayIntegers[4], Sec(4).Get());
    EXPECT_TRUE(binary.mComments.empty());

    // Text files: the data as integers with the weights' bit patterns, and the two comments.
    MemoryRecords text(false);
    ASSERT_TRUE(curve->ZozStore(text, false, true, 4009));
    const Record* words = text.Find("KeyAttrDataFloat");
    EXPECT_EQ(words->mArrayType, 'i');
    ASSERT_EQ(words->mArrayIntegers.size(), 8u);
    // The third word of a run packs two 16-bit weights. One third is stored as 3333, and 3333 *
    // 65536 + 3333 = 218434821. Integers keep this bit pattern exactly in a text file.
    EXPECT_EQ(words->mArrayIntegers[2], 218434821);
    ASSERT_EQ(text.mComments.size(), 2u);
    EXPECT_EQ(text.mComments[0], "KeyAttrFlags: Cubic|TangeantAuto|GenericTimeIndependent, Cubic|TangeantUser");
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test;
    // the numbers after it are left open.
    EXPECT_EQ(text.mComments[1].rfind("KeyAttrDataFloat: RightAuto:0, NextLeftAuto:0; RightSlope:", 0), 0u);
    // The third argument of ZozStore asks for the colour, which follows the key arrays.
    EXPECT_EQ(text.Names().back(), "Color");
    EXPECT_EQ(text.Find("Color")->mNumbers.size(), 3u);

    // Version 4007 keeps floats in text files too, with the flags comment only.
    MemoryRecords legacy(false);
    curve->ZozStore(legacy, false, false, 4007);
    EXPECT_EQ(legacy.Find("KeyAttrDataFloat")->mArrayType, 'f');
    EXPECT_EQ(legacy.mComments.size(), 1u);
}

TEST_F(KFCurveRecordsTest, KeyListFormRecords)
{
    KFCurve* curve = Build({{0, 0, kConstant | KFCURVE_CONSTANT_NEXT}, {1, 1, kLinear}});
    MemoryRecords records;
    curve->ZozStore(records, false, false, 4005);
    EXPECT_EQ(records.Names(), (std::vector<std::string>{"Default", "KeyVer", "KeyCount", "Key"}));
    EXPECT_EQ(records.Find("KeyCount")->mIntegers[0], 2);
    // Fields vary in number by interpolation: the constant key takes L, D and two letters, the
    // second being its constant mode, while the linear key takes L, D and a single letter.
    EXPECT_EQ(records.Find("Key")->mTypes, (std::vector<char>{'L', 'D', 'C', 'C', 'L', 'D', 'C'}));
}

TEST_F(KFCurveRecordsTest, CurvesWithoutKeysStoreTheDefaultOnly)
{
    KFCurve* curve = NewCurve();
    curve->SetValue(-4.0f);
    // Set to show that an extrapolation is not written either when the curve has no keys.
    curve->SetPostExtrapolation(KFCurve::eExtrapolationRepetition);
    for (int version : {4005, 4009}) {
        MemoryRecords records;
        curve->ZozStore(records, false, false, version);
        EXPECT_EQ(records.Names(), std::vector<std::string>{"Default"});
        records.Rewind();
        // Starts with a key, so the count of 0 below proves that reading a stream without keys
        // removes the old ones.
        KFCurve* back = Build({{0, 1}});
        ASSERT_TRUE(back->ZozRetrieve(records, false, false));
        EXPECT_EQ(back->KeyGetCount(), 0);
        EXPECT_EQ(back->GetValue(), -4.0f);
        EXPECT_FALSE(records.mCorrupted);
    }
    // Only defaults: the keys stay out.
    KFCurve* keyed = Build({{0, 1}, {1, 2}});
    MemoryRecords records;
    // The second argument limits the output to defaults, yet the colour asked for by the third is
    // still written.
    keyed->ZozStore(records, true, true, 4009);
    EXPECT_EQ(records.Names(), (std::vector<std::string>{"Default", "Color"}));
}

TEST_F(KFCurveRecordsTest, ExtrapolationBlocks)
{
    struct Case
    {
        int mType;
        int mCount;
        int mVersion;
        char mLetter;
    };
    // A letter of 0 means that no block is expected. Constant extrapolation is left out with a
    // count of 0 but written with a count of 3. Relative repetition has its letter A at 4009 and
    // falls back to C at 4007. The unknown type 9 is written as '0', while type 0 writes nothing
    // even with a count of 4.
    const Case cases[] = {{KFCurve::eExtrapolationRelativeRepetition, 2, 4009, 'A'},
                          {KFCurve::eExtrapolationRelativeRepetition, 2, 4007, 'C'},
                          {KFCurve::eExtrapolationMirrorRepetition, -1, 4009, 'M'},
                          {KFCurve::eExtrapolationConstant, 3, 4005, 'C'},
                          {KFCurve::eExtrapolationConstant, 0, 4009, 0},
                          {0, 4, 4009, 0},
                          {9, 4, 4009, '0'}};
    for (const Case& c : cases) {
        KFCurve* curve = Build({{0, 0}, {1, 1}});
        curve->SetPreExtrapolation(c.mType);
        curve->SetPreExtrapolationCount(c.mCount);
        MemoryRecords records;
        curve->ZozStore(records, false, false, c.mVersion);
        Record* block = records.Find("Pre-Extrapolation");
        // Only the pre side was set, so a block here would mean the two sides were mixed up.
        EXPECT_FALSE(records.Find("Post-Extrapolation"));
        if (c.mLetter == 0) {
            EXPECT_FALSE(block) << c.mType << " " << c.mCount;
            continue;
        }
        // Asserted rather than expected, because the lines below dereference the block.
        ASSERT_TRUE(block && block->mHasBlock) << c.mType;
        // The second argument makes Find look inside the nested block instead of among the
        // top-level records.
        EXPECT_EQ(char(records.Find("Type", &block->mBlock)->mIntegers[0]), c.mLetter);
        EXPECT_EQ(records.Find("Repetition", &block->mBlock)->mIntegers[0], c.mCount);
        records.Rewind();
        KFCurve* back = NewCurve();
        ASSERT_TRUE(back->ZozRetrieve(records, false, false));
        // Compared with the decoded letter, not with mType, because writing can lose the type:
        // relative repetition at 4007 comes back as constant. The count survives unchanged, -1
        // included.
        EXPECT_EQ(back->GetPreExtrapolation(), KFCurve::ExtrapolationFromLetter(c.mLetter)) << c.mType;
        EXPECT_EQ(back->GetPreExtrapolationCount(), c.mCount) << c.mType;
    }
}

// Runs three curves through four versions, binary and text, current and legacy times: 48 round
// trips. The where string names the combination that failed.
TEST_F(KFCurveRecordsTest, WriteThenReadAtEveryVersion)
{
    const int broken = kCubicUser | KFCURVE_GENERIC_BREAK;
    struct Case
    {
        const char* mName;
        std::initializer_list<zudavi_test::KeyRow> mRows;
    };
    // Plain auto keys: the key lists have no time-independent bit.
    const Case cases[] = {
        {"auto", {{0, 0, kCubicAuto}, {1, 2, kCubicAuto}, {3, -1, kCubicAuto}}},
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
    };
    for (int version : {4004, 4005, 4007, 4009}) {
        for (bool binary : {true, false}) {
            for (bool legacy : {false, true}) {
                for (const Case& c : cases) {
                    KFCurve* curve = Build(c.mRows);
                    curve->SetValue(1.5f);
                    curve->SetPostExtrapolation(KFCurve::eExtrapolationKeepSlope);
                    curve->SetPostExtrapolationCount(1);
                    float color[3] = {0.25f, 0.5f, 0.75f};
                    curve->SetColor(color);
                    MemoryRecords records(binary, legacy);
                    ASSERT_TRUE(curve->ZozStore(records, false, true, version));
                    records.Rewind();
                    KFCurve* back = KFCurveCreate(records, nullptr, false, true);
                    ASSERT_TRUE(back);
                    // No target was passed, so this is a new curve, and it is entered in the
                    // fixture's list instead of being deleted here.
                    mCurves.push_back(back);
                    std::string where = std::string(c.mName) + " " + std::to_string(version) +
                                        (binary ? " binary" : " text") + (legacy ? " legacy" : "");
                    EXPECT_FALSE(records.mCorrupted) << where;
                    // Must stop the test on a mismatch, as the loop below indexes both curves by
                    // the same key number.
                    ASSERT_EQ(back->KeyGetCount(), curve->KeyGetCount()) << where;
                    EXPECT_EQ(back->GetValue(), 1.5f) << where;
                    EXPECT_EQ(back->GetPostExtrapolation(), KFCurve::eExtrapolationKeepSlope) << where;
                    EXPECT_EQ(back->GetColor()[2], 0.75f) << where;
                    for (int i = 0; i < curve->KeyGetCount(); ++i)
                        EXPECT_EQ(back->KeyGetTime(i), curve->KeyGetTime(i)) << where;
                    // Samples lie before the first key and after the last, so extrapolation is
                    // compared too. The step of 0.125 is exact in binary, so s reaches 6.0 without
                    // drift.
                    for (double s = -0.5; s <= 6.0; s += 0.125)
                        EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << where << " at " << s;
                    EXPECT_TRUE(back->CheckCurve()) << where;
                }
            }
        }
    }
}

TEST_F(KFCurveRecordsTest, CreateNeedsTheDefaultRecord)
{
    MemoryRecords empty;
    EXPECT_EQ(KFCurveCreate(empty, nullptr, false, false), nullptr);
    KFCurve* curve = Build({{0, 0}});
    // A failed read must leave the curve as it was, which the surviving key confirms.
    EXPECT_FALSE(curve->ZozRetrieve(empty, false, false));
    EXPECT_EQ(curve->KeyGetCount(), 1);

    MemoryRecords records;
    Build({{0, 3}, {1, 4}})->ZozStore(records, false, false, 4009);
    records.Rewind();
    // Three keys against two in the stream: a count of 2 afterwards shows that the old keys are
    // replaced, not merged with the new.
    KFCurve* target = Build({{5, 5}, {6, 6}, {7, 7}});
    EXPECT_EQ(KFCurveCreate(records, target, false, false), target);
    ASSERT_EQ(target->KeyGetCount(), 2);
    EXPECT_EQ(target->KeyGetValue(1), 4.0f);

    // Without a record stream behind a ZozIO nothing is written or read.
    EXPECT_FALSE(target->ZozStore(static_cast<ZozIO*>(nullptr), false, false, 4009));
    EXPECT_EQ(KFCurveCreate(static_cast<ZozIO*>(nullptr), false, false), nullptr);
}

// For each kind of damage, the read must return true, set mCorrupted and leave a curve that passes
// CheckCurve.
TEST_F(KFCurveRecordsTest, CraftedRecordsAreCorruptedButRead)
{
    KFCurve* source = FiveKeys();
    struct Case
    {
        const char* mName;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*mDamage)(MemoryRecords& records);
        int mKeys;
    };
    // With counts {3, 9} the second run is cut to the two keys that remain, so all five stay. With
    // {1, 1} only two keys get an attribute and the other three are dropped. Bad values or data
    // cost no keys, but without flags none can stay.
    const Case cases[] = {
        {"counts beyond the keys",
         [](MemoryRecords& r) {
             r.Find("KeyAttrRefCount")->mArrayIntegers = {3, 9};
         },
         5},
        {"counts short of the keys",
         [](MemoryRecords& r) {
             r.Find("KeyAttrRefCount")->mArrayIntegers = {1, 1};
         },
         2},
        {"values of another length", [](MemoryRecords& r) { r.Find("KeyValueFloat")->mArrayFloats.pop_back(); }, 5},
        {"data of another type", [](MemoryRecords& r) { r.Find("KeyAttrDataFloat")->mArrayType = 'd'; }, 5},
        {"no flags", [](MemoryRecords& r) { r.Find("KeyAttrFlags")->mName = "Other"; }, 0},
    };
    for (const Case& c : cases) {
        MemoryRecords records;
        // Stored afresh for each case, since the damage changes the records themselves.
        source->ZozStore(records, false, false, 4009);
        c.mDamage(records);
        records.Rewind();
        KFCurve* curve = NewCurve();
        ASSERT_TRUE(curve->ZozRetrieve(records, false, false)) << c.mName;
        EXPECT_TRUE(records.mCorrupted) << c.mName;
        EXPECT_EQ(curve->KeyGetCount(), c.mKeys) << c.mName;
        EXPECT_TRUE(curve->CheckCurve()) << c.mName;
    }

    // A key list whose count is far beyond its values, with one unreadable key.
    MemoryRecords list;
    Build({{0, 0, kLinear}, {1, 1, kLinear}, {2, 2, kLinear}})->ZozStore(list, false, false, 4005);
    // The count claims over a billion keys while the list holds three. The capacity check below
    // makes sure that room is not reserved on the word of this number.
    list.Find("KeyCount")->mIntegers[0] = 1 << 30;
    Record* key = list.Find("Key");
    // Slots are numbered across the fields of the list, three per linear key, so slot 5 is the
    // interpolation letter of the second key. That key is skipped, and the one at 2 s moves up to
    // index 1.
    key->mIntegers[5] = 'X';
    list.Rewind();
    KFCurve* curve = NewCurve();
    ASSERT_TRUE(curve->ZozRetrieve(list, false, false));
    EXPECT_TRUE(list.mCorrupted);
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_LE(curve->KeyGetCapacity(), KFCurve::sKeysPerTableStep);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(2));

    // A key list with a negative count, or under a version of no known form: the curve keeps no key, and the
    // records say they were damaged.
    const struct
    {
        const char* mName;
        int mCount;
        int mVersion;
    } kDropped[] = {{"negative count", -3, 4005}, {"version past every form", 3, 0x7FFFFFFF}};
    for (const auto& d : kDropped) {
        MemoryRecords dropped;
        Build({{0, 0, kLinear}, {1, 1, kLinear}, {2, 2, kLinear}})->ZozStore(dropped, false, false, 4005);
        dropped.Find("KeyCount")->mIntegers[0] = d.mCount;
        // Both records are overwritten for each row, but only one value is bad at a time: the
        // first row keeps version 4005, the second keeps the true count of 3.
        dropped.Find("KeyVer")->mIntegers[0] = d.mVersion;
        dropped.Rewind();
        KFCurve* empty = NewCurve();
        ASSERT_TRUE(empty->ZozRetrieve(dropped, false, false)) << d.mName;
        EXPECT_TRUE(dropped.mCorrupted) << d.mName;
        EXPECT_EQ(empty->KeyGetCount(), 0) << d.mName;
    }
}
