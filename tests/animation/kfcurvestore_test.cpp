/*
 * Checks the array form of a curve's keys directly, with no record stream between. One direction
 * turns a curve into runs, where neighbouring keys that share an attribute give one flags entry,
 * four data words and a count, and into the comment texts made from them. The other direction
 * passes such arrays to KeyArraysSet, which rebuilds keys and shares equal attributes again.
 * Reference counts and the global pool's allocation count are compared throughout, so an attribute
 * that is leaked or miscounted shows up even if the curve evaluates correctly.
 */
#include "kfcurve_fixture.h"

#include <string>

using namespace zudavi;
using zudavi_test::kCubicAuto;
using zudavi_test::kCubicUser;
using zudavi_test::KFCurveTest;
using zudavi_test::Sec;

namespace {

const int kTI = KFCURVE_GENERIC_TIME_INDEPENDENT;

// Collects the pieces of a comment in the order they are delivered, so that a test can look at the
// split as well as the joined text.
struct Pieces
{
    std::vector<std::string> mTexts;
    // The context pointer must be a Pieces object. The text is copied into a string, so it need
    // not outlive the call.
    static void Sink(void* context, const char* text) { static_cast<Pieces*>(context)->mTexts.push_back(text); }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& t : mTexts)
            all += t;
        return all;
    }
};

struct Runs
{
    std::vector<uint32_t> mFlags, mWords, mCounts;
    // The run count has to be asked first, because KeyAttrRunsGet fills buffers that the caller
    // has sized: one flag, one count and four words per run. A curve without runs skips the call
    // and leaves the vectors empty.
    explicit Runs(const KFCurve& curve)
    {
        int runs = curve.KeyAttrRunCount();
        mFlags.resize(size_t(runs));
        mWords.resize(size_t(runs) * 4);
        mCounts.resize(size_t(runs));
        if (runs > 0)
            curve.KeyAttrRunsGet(mFlags.data(), mWords.data(), mCounts.data());
    }
};

} // namespace

class KFCurveStoreTest : public KFCurveTest
{
protected:
    // Five cubic keys: three on the default attribute, two on one user attribute.
    KFCurve* FiveKeys()
    {
        KFCurve* curve = Build({{0, 0, kCubicAuto | kTI},
                                {1, 1, kCubicAuto | kTI},
                                {2, 2, kCubicAuto | kTI},
                                {3, 1, kCubicUser, 0.5f, 0.5f},
                                {4, 0, kCubicUser, 0.5f, 0.5f}});
        // Turns separately built attributes into shared ones; the runs of 3 and 2 depend on it.
        curve->KeyShrink();
        return curve;
    }
};

TEST_F(KFCurveStoreTest, RunsOfSharedAttributes)
{
    KFCurve* curve = FiveKeys();
    Runs runs(*curve);
    ASSERT_EQ(runs.mFlags.size(), 2u);
    EXPECT_EQ(runs.mFlags[0], 0x2108u);
    EXPECT_EQ(runs.mFlags[1], 0x0408u);
    EXPECT_EQ(runs.mWords.size(), 8u);
    EXPECT_EQ(runs.mCounts[0], 3u);
    EXPECT_EQ(runs.mCounts[1], 2u);
    // One third on both sides, as one integer word.
    EXPECT_EQ(runs.mWords[2], 218434821u);
    EXPECT_EQ(runs.mWords[6], 218434821u);
}

TEST_F(KFCurveStoreTest, CommentsNameTheFlagsAndData)
{
    KFCurve* curve = FiveKeys();
    Runs runs(*curve);
    Pieces flags, data;
    KFCurve::KeyAttrFlagsComment(runs.mFlags.data(), 2, &Pieces::Sink, &flags);
    KFCurve::KeyAttrDataComment(runs.mFlags.data(), runs.mWords.data(), 2, &Pieces::Sink, &data);
    ASSERT_EQ(flags.mTexts.size(), 1u);
    EXPECT_EQ(flags.mTexts[0], "KeyAttrFlags: Cubic|TangeantAuto|GenericTimeIndependent, Cubic|TangeantUser");
    ASSERT_EQ(data.mTexts.size(), 1u);
    // The flags decide which data is named: the auto run lists only its two auto values, the user
    // run its slopes, weights and velocities. The weight prints as 3333 / 9999 = 0.333333.
    EXPECT_EQ(data.mTexts[0], "KeyAttrDataFloat: RightAuto:0, NextLeftAuto:0; RightSlope:0.5, NextLeftSlope:0.5, "
                              "RightWeight:0.333333, NextLeftWeight:0.333333, RightVelocity:0, NextLeftVelocity:0");

    const uint32_t words[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t more[] = {KFCURVE_INTERPOLATION_CONSTANT | KFCURVE_CONSTANT_NEXT, KFCURVE_INTERPOLATION_LINEAR,
                             0x6008 | KFCURVE_WEIGHTED_RIGHT | KFCURVE_SELECT_LEFT | KFCURVE_MARKED_FOR_MANIP,
                             KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB};
    Pieces other;
    KFCurve::KeyAttrFlagsComment(more, 4, &Pieces::Sink, &other);
    EXPECT_EQ(other.Joined(), "KeyAttrFlags: Constant|ConstantNext, Linear, "
                              "Cubic|GenericTimeIndependent|GenericClampProgressive|WeightedRight|"
                              "SelectLeft|Marked4Manipulation, Cubic|TangeantTCB");
    Pieces tcb;
    // Starts at the fourth flag, the TCB one, so the all-zero words are read as tension,
    // continuity and bias.
    KFCurve::KeyAttrDataComment(more + 3, words, 1, &Pieces::Sink, &tcb);
    EXPECT_EQ(tcb.Joined(), "KeyAttrDataFloat: TCBTension:0, TCBContinuity:0, TCBBias:0");
}

TEST_F(KFCurveStoreTest, LongCommentsGoOutInPieces)
{
    std::vector<uint32_t> flags(500, 0x2108u);
    Pieces pieces;
    KFCurve::KeyAttrFlagsComment(flags.data(), 500, &Pieces::Sink, &pieces);
    ASSERT_GT(pieces.mTexts.size(), 2u);
    // The last piece holds whatever is left and may be short, so it is not measured. The others
    // are sent once they pass the threshold, overshooting by less than 40 characters. The whole
    // text here is 14 + 500 * 41 + 499 * 2 = 21512 characters.
    for (size_t i = 0; i + 1 < pieces.mTexts.size(); ++i) {
        EXPECT_GE(pieces.mTexts[i].size(), 2049u);
        EXPECT_LT(pieces.mTexts[i].size(), 2049u + 40u);
    }
    std::string expected = "KeyAttrFlags: ";
    for (int i = 0; i < 500; ++i)
        expected += i ? ", Cubic|TangeantAuto|GenericTimeIndependent" : "Cubic|TangeantAuto|GenericTimeIndependent";
    EXPECT_EQ(pieces.Joined(), expected);
}

TEST_F(KFCurveStoreTest, ExtrapolationLetters)
{
    // Indexed by type. Types 0 to 5 survive the trip through their letter, while 6 is out of
    // range, gets '0' and comes back as 0.
    const char letters[] = {'0', 'C', 'R', 'M', 'K', 'A', '0'};
    for (int type = 0; type <= 6; ++type) {
        EXPECT_EQ(KFCurve::ExtrapolationLetter(type, 4009), letters[type]) << type;
        EXPECT_EQ(KFCurve::ExtrapolationFromLetter(letters[type]), type <= 5 ? type : 0) << type;
    }
    // Relative repetition has no letter of its own at 4007 and 4008, so C stands in and the type
    // is lost on reading.
    EXPECT_EQ(KFCurve::ExtrapolationLetter(5, 4007), 'C');
    EXPECT_EQ(KFCurve::ExtrapolationLetter(5, 4008), 'C');
    EXPECT_EQ(KFCurve::ExtrapolationFromLetter('x'), 0);
}

TEST_F(KFCurveStoreTest, ArraysRebuildTheCurve)
{
    KFCurve* curve = FiveKeys();
    Runs runs(*curve);
    std::vector<int64_t> times;
    std::vector<float> values;
    for (int i = 0; i < 5; ++i) {
        times.push_back(curve->KeyGetTime(i).Get());
        values.push_back(curve->KeyGetValue(i));
    }
    KFCurve* back = NewCurve();
    EXPECT_TRUE(back->KeyArraysSet(times.data(), 5, false, values.data(), nullptr, 5, runs.mFlags.data(), 2,
                                   runs.mWords.data(), 8, runs.mCounts.data(), 2));
    ASSERT_EQ(back->KeyGetCount(), 5);
    // Pointer equality shows that the keys of a run share one attribute object instead of holding
    // equal copies.
    EXPECT_EQ(back->KeyGetAttr(0), back->KeyGetAttr(2));
    EXPECT_EQ(back->KeyGetAttr(0)->mRefCount, 3);
    EXPECT_EQ(back->KeyGetAttr(3)->mRefCount, 2);
    for (double s = -1; s <= 5; s += 0.25)
        EXPECT_EQ(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s))) << s;

    // Doubles in place of floats, legacy times.
    std::vector<double> doubles(values.begin(), values.end());
    std::vector<int64_t> legacy;
    for (int64_t t : times)
        legacy.push_back(ZozTCToLegacy(t));
    KFCurve* old = NewCurve();
    // Values come as floats or as doubles, with null for the one not given; the true flag says
    // that the times are in legacy units.
    EXPECT_TRUE(old->KeyArraysSet(legacy.data(), 5, true, nullptr, doubles.data(), 5, runs.mFlags.data(), 2,
                                  runs.mWords.data(), 8, runs.mCounts.data(), 2));
    EXPECT_EQ(old->KeyGetTime(4), curve->KeyGetTime(4));
    EXPECT_EQ(old->KeyGetValue(2), 2.0f);
}

TEST_F(KFCurveStoreTest, ArraysThatDisagreeAreCorruptedButKeepWhatFits)
{
    const int64_t times[] = {0, 10, 20, 30};
    const float values[] = {1, 2, 3, 4};
    const uint32_t flags[] = {0x2108, 0x404, 0x402};
    const uint32_t words[12] = {};
    // mKeys is how many keys exist afterwards and mAssigned how many of them got an attribute;
    // mValue0 is 0 where the values were rejected.
    struct Case
    {
        const char* mName;
        int mTimeCount;
        int mValueCount;
        int mFlagCount;
        int mWordCount;
        std::vector<uint32_t> mCounts;
        int mKeys;
        int mAssigned;
        float mValue0;
    };
    // Counts are used up in order and cut at the key count: {2, 2, 1000000} fills four keys before
    // the third run, and 0xFFFFFFFF on the first run takes all four. {1, 1, 1} leaves one key
    // bare. A fourth count has no flags to go with it, so it assigns nothing either. Three runs
    // need 12 words, and with 8 the keys still get their attributes.
    const Case cases[] = {
        {"negative key count", -3, 4, 3, 12, {1, 1, 2}, 0, 0, 0},
        {"values of another length", 4, 3, 3, 12, {1, 1, 2}, 4, 4, 0},
        {"data of another length", 4, 4, 3, 8, {1, 1, 2}, 4, 4, 1},
        {"no runs", 4, 4, 0, 0, {}, 4, 0, 1},
        {"counts summing past the keys", 4, 4, 3, 12, {2, 2, 1000000}, 4, 4, 1},
        {"counts summing short", 4, 4, 3, 12, {1, 1, 1}, 4, 3, 1},
        {"one count too many", 4, 4, 3, 12, {1, 1, 1, 1}, 4, 3, 1},
        {"huge count on the first run", 4, 4, 3, 12, {0xFFFFFFFFu, 1, 1}, 4, 4, 1},
    };
    KFCurveKeyAttrManager* pool = KFCurve::smGlobalKeyAttrMemoryPool;
    for (const Case& c : cases) {
        // The pool is shared by the whole process, so only the difference from this count says
        // anything about the case.
        int before = pool->GetAllocationCount();
        KFCurve* curve = NewCurve();
        EXPECT_FALSE(curve->KeyArraysSet(times, c.mTimeCount, false, values, nullptr, c.mValueCount, flags,
                                         c.mFlagCount, words, c.mWordCount, c.mCounts.data(), int(c.mCounts.size())))
            << c.mName;
        ASSERT_EQ(curve->KeyGetCount(), c.mKeys) << c.mName;
        ZozArray<int> bad;
        // Gathers the keys left without an attribute. The list is used again by RemoveBadKeys
        // below, which has to run before CheckCurve.
        curve->KeyGetUnassigned(bad);
        EXPECT_EQ(c.mKeys - bad.GetCount(), c.mAssigned) << c.mName;
        if (c.mKeys > 0) {
            EXPECT_EQ(curve->KeyGetValue(0), c.mValue0) << c.mName;
        }
        // Every attribute handed out is held by as many keys as it counts.
        int held = 0;
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            const KPriFCurveKeyAttr* attr = curve->KeyGetAttr(i);
            // Keys of a run are adjacent, so an attribute is counted only where it differs from
            // the previous key's. Keys without one are passed over.
            if (attr && (i == 0 || attr != curve->KeyGetAttr(i - 1))) {
                ++held;
                int sharing = 0;
                for (int j = 0; j < curve->KeyGetCount(); ++j)
                    sharing += curve->KeyGetAttr(j) == attr;
                EXPECT_EQ(attr->mRefCount, sharing) << c.mName;
            }
        }
        // Runs that reached no key must not keep an allocation: {2, 2, 1000000} brings three runs
        // but may hold only two.
        EXPECT_EQ(pool->GetAllocationCount() - before, held) << c.mName;
        curve->RemoveBadKeys(bad);
        EXPECT_TRUE(curve->CheckCurve()) << c.mName;
    }
}

TEST_F(KFCurveStoreTest, ArraysIntoALockedCurveStillGetRoom)
{
    std::vector<int64_t> times;
    for (int i = 0; i < 3000; ++i)
        times.push_back(int64_t(i) * 10);
    const uint32_t flags[] = {0x2108};
    const uint32_t words[4] = {0, 0, 218434821u, 0};
    const uint32_t counts[] = {3000};
    KFCurve* curve = NewCurve();
    // Locked before the arrays go in, so that the growth to 3000 keys happens under the lock.
    curve->SetLockedByLayer(true);
    EXPECT_TRUE(curve->KeyArraysSet(times.data(), 3000, false, nullptr, nullptr, 0, flags, 1, words, 4, counts, 1));
    EXPECT_EQ(curve->KeyGetCount(), 3000);
    EXPECT_GE(curve->KeyGetCapacity(), 3000);
    EXPECT_TRUE(curve->CheckCurve());
}

TEST_F(KFCurveStoreTest, EqualRunsShareOneAttributeAfterReading)
{
    const int64_t times[] = {0, 10, 20, 30, 40};
    const uint32_t weights = 218434821u;
    // Runs: user, the same user again, the default content, the default content again, the default content
    // first of all in a second file.
    const uint32_t flags[] = {0x408, 0x408, 0x2108, 0x2108};
    // Every run carries the same weight word, as attributes count as equal only when flags and
    // data both match.
    const uint32_t words[16] = {0, 0, weights, 0, 0, 0, weights, 0, 0, 0, weights, 0, 0, 0, weights, 0};
    const uint32_t counts[] = {1, 1, 2, 1};
    KFCurveKeyAttrManager* pool = KFCurve::smGlobalKeyAttrMemoryPool;
    int before = pool->GetAllocationCount();
    KFCurve* curve = NewCurve();
    ASSERT_TRUE(curve->KeyArraysSet(times, 5, false, nullptr, nullptr, 0, flags, 4, words, 16, counts, 4));
    EXPECT_EQ(curve->KeyGetAttr(0), curve->KeyGetAttr(1));
    EXPECT_EQ(curve->KeyGetAttr(0)->mRefCount, 2);
    EXPECT_EQ(curve->KeyGetAttr(2), pool->GetDefaultKeyAttr());
    EXPECT_EQ(curve->KeyGetAttr(4), pool->GetDefaultKeyAttr());
    // Four runs come down to one allocation: the two user runs share it, and keys 2 to 4 use the
    // pool's default attribute.
    EXPECT_EQ(pool->GetAllocationCount() - before, 1);

    // The first run keeps an attribute of its own, as the merge never replaces the first key's.
    const uint32_t first[] = {0x2108};
    const uint32_t one[] = {5};
    KFCurve* plain = NewCurve();
    // The offset of 8 selects the words of the third run above, which together with 0x2108 make up
    // the default content.
    ASSERT_TRUE(plain->KeyArraysSet(times, 5, false, nullptr, nullptr, 0, first, 1, words + 8, 4, one, 1));
    EXPECT_NE(plain->KeyGetAttr(0), pool->GetDefaultKeyAttr());
    EXPECT_EQ(plain->KeyGetAttr(0)->mRefCount, 5);
}
