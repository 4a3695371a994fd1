/*
 * Checks awCacheChannel, which keeps the sample times of one cached channel and the data held in
 * memory for them. Times are stored as a regular grid of start, end and rate for as long as they
 * fit, and as a sorted list once they do not. The tests follow that switch, query neighbours in
 * both forms and push the grid to the edges of int. The last test covers ownership, lookup and
 * eviction of the in-memory data.
 */
#include "components/aw/awCache/awcachechannel.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

using awString::IString;

namespace {

// Sets the grid fields directly, bypassing addDataTime, so grids can be built that adding times
// one by one would not reach. The caller owns the returned channel.
awCacheChannel* regular(int s, int e, int r, awCacheData::awCacheDataType type = awCacheData::kFloatArray)
{
    auto* c = new awCacheChannel(IString(L"c"), IString(L"position"), type);
    c->startTime = s;
    c->endTime = e;
    c->samplingRate = r;
    return c;
}

std::vector<int> times(const awCacheChannel& c)
{
    return std::vector<int>(c.timeList.begin(), c.timeList.end());
}

} // namespace

// The floating-point types interpolate linearly; Int32Array and UnknownData hold the previous
// sample.
TEST(AwCacheChannel, InterpolationFromType)
{
    const struct
    {
        awCacheData::awCacheDataType type;
        awCacheChannel::awCacheInterpolation expected;
    } cases[] = {
        {awCacheData::kDouble, awCacheChannel::kLinear},
        {awCacheData::kDoubleArray, awCacheChannel::kLinear},
        {awCacheData::kDoubleVectorArray, awCacheChannel::kLinear},
        {awCacheData::kInt32Array, awCacheChannel::kPreviousSample},
        {awCacheData::kFloatArray, awCacheChannel::kLinear},
        {awCacheData::kFloatVectorArray, awCacheChannel::kLinear},
        {awCacheData::kUnknownData, awCacheChannel::kPreviousSample},
    };
    for (const auto& c : cases)
        EXPECT_EQ(awCacheChannel(IString(L"n"), IString(L"i"), c.type).interpolation, c.expected) << c.type;
}

TEST(AwCacheChannel, AddDataTimeTransitions)
{
    awCacheChannel c(IString(L"c"), IString(L"p"), awCacheData::kFloatArray);
    // The first two times set the rate, 20 - 10 = 10, and 30 is the next step, so the grid just
    // grows.
    for (int t : {10, 20, 30})
        c.addDataTime(t);
    EXPECT_EQ(c.samplingType, awCacheChannel::kRegular);
    EXPECT_EQ(c.startTime, 10);
    EXPECT_EQ(c.endTime, 30);
    EXPECT_EQ(c.samplingRate, 10);
    c.addDataTime(20); // on the grid: no change
    EXPECT_EQ(c.samplingType, awCacheChannel::kRegular);
    // 35 is not the next step after 30, so the grid is written out as 10, 20, 30 and the new time
    // joins the list.
    c.addDataTime(35);
    EXPECT_EQ(c.samplingType, awCacheChannel::kIrregular);
    EXPECT_EQ(times(c), (std::vector<int>{10, 20, 30, 35}));
    c.addDataTime(20); // a repeat keeps one entry
    c.addDataTime(-5);
    EXPECT_EQ(times(c), (std::vector<int>{-5, 10, 20, 30, 35}));
    EXPECT_EQ(c.startTime, -5);
    EXPECT_EQ(c.endTime, 35);

    std::unique_ptr<awCacheChannel> g(regular(10, 30, 10));
    // One step before the start or after the end extends the grid without leaving the regular
    // form.
    g->addDataTime(0);
    EXPECT_EQ(g->samplingType, awCacheChannel::kRegular);
    EXPECT_EQ(g->startTime, 0);
    g->addDataTime(40);
    EXPECT_EQ(g->endTime, 40);
    g.reset(regular(10, 30, 10));
    // An off-grid time inside the range also forces the list and lands in its sorted place.
    g->addDataTime(25);
    EXPECT_EQ(times(*g), (std::vector<int>{10, 20, 25, 30}));

    // One sample, then a time before it.
    awCacheChannel one(IString(L"o"), IString(L"p"), awCacheData::kDouble);
    one.addDataTime(50);
    one.addDataTime(50); // the one sample again: no change
    EXPECT_EQ(one.samplingRate, 0);
    EXPECT_EQ(one.getDataCount(), 1u);
    // The earlier time becomes the start, the old sample becomes the end, and their distance, 50 -
    // 20 = 30, becomes the rate.
    one.addDataTime(20);
    EXPECT_EQ(one.startTime, 20);
    EXPECT_EQ(one.endTime, 50);
    EXPECT_EQ(one.samplingRate, 30);
}

TEST(AwCacheChannel, GridArithmeticStaysIn64Bits)
{
    // A spacing beyond int32 goes to the list instead of wrapping the rate.
    awCacheChannel c(IString(L"c"), IString(L"p"), awCacheData::kFloatArray);
    // The two times lie 4294967294 apart, more than an int rate can hold.
    c.addDataTime(INT_MIN + 1);
    c.addDataTime(INT_MAX);
    EXPECT_EQ(c.samplingType, awCacheChannel::kIrregular);
    EXPECT_EQ(times(c), (std::vector<int>{INT_MIN + 1, INT_MAX}));
    // A huge grid is not expanded into the list: the off-grid time is refused.
    std::unique_ptr<awCacheChannel> big(regular(0, 2000000000, 1));
    // The step before 0 would be -1, so -7 cannot extend the grid, and a list would need more than
    // two billion entries. The channel stays as it was.
    big->addDataTime(-7);
    EXPECT_EQ(big->samplingType, awCacheChannel::kRegular);
    EXPECT_TRUE(big->timeList.empty());
    EXPECT_EQ(big->startTime, 0);
    EXPECT_EQ(big->getDataCount(), 2000000001u);
    int t = 0;
    EXPECT_TRUE(big->getDataTime(2000000000u, t));
    EXPECT_EQ(t, 2000000000);
    // The span of 4000000000 exceeds int although start, end and rate fit: 4000000000 / 1000000000
    // + 1 = 5 samples. The queries below also measure distances from an end that go past the int
    // range.
    std::unique_ptr<awCacheChannel> wide(regular(-2000000000, 2000000000, 1000000000));
    EXPECT_EQ(wide->getDataCount(), 5u);
    EXPECT_TRUE(wide->getNextTime(1500000000, t));
    EXPECT_EQ(t, 2000000000);
    EXPECT_TRUE(wide->getPreviousTime(-1500000000, t));
    EXPECT_EQ(t, -2000000000);
    EXPECT_TRUE(wide->hasTime(0));
}

TEST(AwCacheChannel, NeighbourQueries)
{
    std::unique_ptr<awCacheChannel> c(regular(10, 30, 10));
    // The queried time need not be a sample: 25 lies between 20 and 30, 40 beyond the end has 30
    // before it, and 5 ahead of the start has 10 after it. A neighbour is strictly earlier or
    // later, so 10 has no previous one and 30 no next one.
    const struct
    {
        int t;
        bool prevOk;
        int prev;
        bool nextOk;
        int next;
    } cases[] = {
        {20, true, 10, true, 30}, {25, true, 20, true, 30}, {10, false, 0, true, 20},
        {40, true, 30, false, 0}, {5, false, 0, true, 10},  {30, true, 20, false, 0},
    };
    for (const auto& k : cases) {
        int p = -99, q = -99;
        EXPECT_EQ(c->getPreviousTime(k.t, p), k.prevOk) << k.t;
        if (k.prevOk) {
            EXPECT_EQ(p, k.prev) << k.t;
        }
        EXPECT_EQ(c->getNextTime(k.t, q), k.nextOk) << k.t;
        if (k.nextOk) {
            EXPECT_EQ(q, k.next) << k.t;
        }
    }
    EXPECT_FALSE(c->hasTime(15));
    EXPECT_EQ(c->getDataCount(), 3u);
    int t = 0;
    // Indices count from 0, so 2 is the last of three samples and 3 is refused.
    EXPECT_TRUE(c->getDataTime(2, t));
    EXPECT_EQ(t, 30);
    EXPECT_FALSE(c->getDataTime(3, t));

    // The queries go by start and end first, even on a channel without samples.
    awCacheChannel empty(IString(L"e"), IString(L"p"), awCacheData::kFloatArray);
    // The 0 and -1 returned here are the start and end of a channel without samples, not stored
    // times. A caller has to ask isEmpty or getDataCount to tell the difference.
    EXPECT_TRUE(empty.getNextTime(-5, t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(empty.getPreviousTime(5, t));
    EXPECT_EQ(t, -1);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getDataCount(), 0u);

    // Irregular neighbours by bisection.
    awCacheChannel irr(IString(L"i"), IString(L"p"), awCacheData::kFloatArray);
    // Choosing the irregular form first sends the times straight to the list; they are added out
    // of order and come back sorted.
    irr.setSamplingType(awCacheChannel::kIrregular);
    for (int v : {3, 9, 4, 20})
        irr.addDataTime(v);
    EXPECT_TRUE(irr.getPreviousTime(9, t));
    EXPECT_EQ(t, 4);
    EXPECT_TRUE(irr.getNextTime(9, t));
    EXPECT_EQ(t, 20);
    EXPECT_TRUE(irr.hasTime(4));
    EXPECT_FALSE(irr.hasTime(5));
    std::vector<int> out;
    EXPECT_TRUE(irr.copyCacheTimes(out));
    EXPECT_EQ(out, (std::vector<int>{3, 4, 9, 20}));
}

TEST(AwCacheChannel, ZeroRateGrid)
{
    // A rate of 0 gives no steps to count between 10 and 30, so the grid reports no samples. That
    // differs from the single-sample channel above, which also has rate 0 but counts 1.
    std::unique_ptr<awCacheChannel> c(regular(10, 30, 0));
    EXPECT_EQ(c->getDataCount(), 0u);
    int t = 0;
    EXPECT_FALSE(c->getDataTime(0, t));
    EXPECT_FALSE(c->hasTime(10));
    c->addDataTime(50);
    EXPECT_EQ(c->samplingType, awCacheChannel::kIrregular);
    EXPECT_TRUE(c->timeList.empty());
}

TEST(AwCacheChannel, MemoryData)
{
    awCacheChannel c(IString(L"c"), IString(L"p"), awCacheData::kFloatArray);
    float first[3] = {1, 2, 3};
    float second[3] = {4, 5, 6};
    EXPECT_TRUE(c.addArrayData(first, 3, true, 250, true));
    EXPECT_TRUE(c.addArrayData(second, 3, true, 250, true)); // replaces, freeing the old copy
    EXPECT_EQ(c.getDataInMemoryCount(), 1u);
    float target[3] = {};
    // A wrong length is refused before anything is copied, which the untouched zero in target
    // shows.
    EXPECT_FALSE(c.copyArrayDataForTime(target, 2, 250)); // only for the stored length
    EXPECT_EQ(target[0], 0.0f);
    EXPECT_TRUE(c.copyArrayDataForTime(target, 3, 250));
    EXPECT_EQ(target[2], 6.0f);
    void* data = nullptr;
    unsigned length = 0;
    EXPECT_TRUE(c.arrayDataForTime(data, length, 250));
    EXPECT_EQ(length, 3u);
    // The channel hands out its own copy, not the array passed in, so the caller's array may go
    // away.
    EXPECT_NE(data, static_cast<void*>(second));
    // v starts at 1 to show that 0.0 is written. Array data also answers a numeric query with
    // true, so the return value does not prove that a number was stored.
    double v = 1;
    EXPECT_TRUE(c.numericDataForTime(250, v));
    EXPECT_EQ(v, 0.0);
    c.addArrayData(first, 3, true, 0, true);
    c.addArrayData(first, 3, true, 500, true);
    unsigned long pos = 9;
    EXPECT_TRUE(c.hasDataInMemoryAtTime(500, pos, true));
    EXPECT_EQ(pos, 2u);
    // The list names the times that must stay. 0 is the one stored time missing from it, so it is
    // dropped and the count falls from 3 to 2.
    std::vector<int> keep = {250, 500};
    c.makeRoomInMemoryCache(keep);
    EXPECT_FALSE(c.hasDataInMemoryAtTime(0, pos, false));
    EXPECT_EQ(c.getDataInMemoryCount(), 2u);
    c.makeRoomInMemoryCache(keep); // every time is kept: nothing goes
    EXPECT_EQ(c.getDataInMemoryCount(), 2u);
    // With an empty list no time is protected, and the entry at 250 goes.
    std::vector<int> none;
    c.makeRoomInMemoryCache(none);
    EXPECT_FALSE(c.hasDataInMemoryAtTime(250, pos, false));

    awCacheChannel n(IString(L"n"), IString(L"p"), awCacheData::kDouble);
    // Adding data records its time in the channel as well; there is no separate addDataTime call
    // before hasTime finds it.
    n.addData(2.5, 10);
    EXPECT_TRUE(n.numericDataForTime(10, v));
    EXPECT_EQ(v, 2.5);
    EXPECT_TRUE(n.hasTime(10));
}
