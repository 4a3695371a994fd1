/*
 * Pins the cache reader and writer to exact bytes, messages and status codes, using files in a
 * temporary folder. In a typical round trip a cache is made from the fixture's manager, opened for
 * writing, given samples and closed; the files on disk are compared, and the same object is then
 * reopened for reading. Expected point cache bytes are built from the little-endian helpers
 * defined here, and those of the XML-described format from the shared cache byte helpers. A cache
 * is open either for reading or for writing, so the order of open, write, close and read matters
 * throughout.
 */
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/cache_bytes.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;
using namespace zudavi_test;

namespace {

// GoogleTest builds a fresh fixture for each test, so the manager and the caches made from it are
// not shared between tests. File names go through At() both when a cache is set up and when its
// files are read for comparison, so both sides name the same path.
class CacheFileTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // The folder comes first, then the manager; TearDown undoes them in the opposite order.
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
    }
    void TearDown() override
    {
        // Tests mostly leave their caches to the manager. A cache destroyed while open for writing
        // still finishes its files, as OpeningRules shows, so the manager has to go before the
        // base class tears down the folder.
        mManager->Destroy();
        TempFolderTest::TearDown();
    }
    // Format and names are set before the caller opens the cache, because the open depends on
    // both. The relative name stays empty unless a test looks at how it is resolved or reported.
    // Callers do not own the result; one test destroys its cache by hand, and there the
    // destruction itself is being tested.
    ZozCache* Make(ZozCache::EFileFormat type, const std::string& name, const char* relative = "")
    {
        ZozCache* cache = ZozCache::Create(mManager, "c");
        cache->SetCacheFileFormat(type);
        cache->SetCacheFileName(relative, At(name).c_str());
        return cache;
    }
    // Converts the cache's own time unit to engine ticks. A second is 141120000 ticks and a cache
    // unit 23520, so there are 6000 units in a second and 250 in a frame at 24 per second:
    // Ticks(250) is 5880000. Widening before the multiplication keeps the product in 64 bits.
    static ZozTime Ticks(int cacheTime) { return ZozTime(int64_t(cacheTime) * 23520); }

    ZozManager* mManager = nullptr;
};

// Shifts pick the bytes from the lowest up, so the result does not depend on the byte order of the
// machine running the test: 0x01020304 gives 04 03 02 01.
std::string LE32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

std::string LEFloat(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return LE32(bits);
}

} // namespace

// Writes two channels of different types at two times into one data file, compares that file and
// the XML description, then reads everything back through the same object.
TEST_F(CacheFileTest, OneFileOfTwoChannelsByteForByte)
{
    ZozCache* cache = Make(ZozCache::eMCFormat, "anim.xml");
    ZozStatus status;
    ASSERT_TRUE(cache->OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "a", ZozCache::eMCC, ZozCache::eDoubleVectorArray,
                                        "position", &status))
        << status.GetErrorString();
    unsigned index = 0;
    ASSERT_TRUE(cache->AddChannel("b", ZozCache::eFloatArray, "normal", index, &status));
    EXPECT_EQ(index, 1u);
    double points[6] = {1, 2, 3, 4, 5, 6};
    float weights[2] = {0.5f, 0.25f};
    ZozTime t0 = Ticks(0), t1 = Ticks(250);
    // With two channels a write needs a time bracket around it; the lone channel of
    // FramePerFileOfALoneChannel does without one. The refused write must leave nothing behind,
    // since the whole file is compared below.
    EXPECT_FALSE(cache->Write(0, t0, points, 2, &status));
    EXPECT_STREQ(status.GetErrorString(), "BeginWriteAt not called");
    int ints[2] = {1, 2};
    for (ZozTime* t : {&t0, &t1}) {
        // Each time is one bracket: begin, a write for each channel, end. The refused int write
        // inside it must add no bytes and must not spoil the bracket for EndWriteAt.
        ASSERT_TRUE(cache->BeginWriteAt(*t, &status));
        ASSERT_TRUE(cache->Write(0, *t, points, 2, &status));
        ASSERT_TRUE(cache->Write(1, *t, weights, 2, &status));
        // An int buffer fits only an Int32Array channel.
        EXPECT_FALSE(cache->Write(1, *t, ints, 2, &status));
        EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
        ASSERT_TRUE(cache->EndWriteAt(&status));
    }
    ASSERT_TRUE(cache->CloseFile(&status));

    // A step holds both channels in index order. The count given is in points, so channel a has 2
    // with six doubles behind it, three to a point.
    auto step = [&](int t) {
        return CacheStep(false, t,
                         CacheEntry(false, "a", 2, "DVCA", CacheBEDoubles({1, 2, 3, 4, 5, 6})) +
                             CacheEntry(false, "b", 2, "FBCA", CacheBEFloats({0.5f, 0.25f})));
    };
    // The header keeps the times it was opened with.
    EXPECT_EQ(ReadFile(At("anim.mc")), CacheHeader(false, 0, 1) + step(0) + step(250));
    // The XML is searched for parts instead of being compared whole, so the rest of its text is
    // not pinned here. Two samples 250 units apart count as regular, with that distance as the
    // rate.
    const std::string xml = ReadFile(At("anim.xml"));
    for (const char* part :
         {"<cacheType Type=\"OneFile\" Format=\"mcc\"/>", "<time Range=\"0-250\"/>",
          "<cacheTimePerFrame TimePerFrame=\"250\"/>",
          "<channel0 ChannelName=\"a\" ChannelType=\"DoubleVectorArray\" ChannelInterpretation="
          "\"position\" SamplingType=\"Regular\" SamplingRate=\"250\" StartTime=\"0\" EndTime=\"250\"/>",
          "<channel1 ChannelName=\"b\" ChannelType=\"FloatArray\""})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;

    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    EXPECT_EQ(cache->GetChannelCount(), 2);
    EXPECT_EQ(cache->GetChannelIndex("b"), 1);
    EXPECT_EQ(cache->GetChannelIndex(""), 0);
    EXPECT_EQ(cache->GetChannelIndex("zz"), -1);
    EXPECT_EQ(cache->GetCacheDataFileCount(), 1);
    // One frame at 24 per second: 141120000 / 24 = 5880000 ticks, the same as Ticks(250).
    EXPECT_EQ(cache->GetCacheTimePerFrame().Get(), 141120000 / 24);
    ZozString interpretation;
    ASSERT_TRUE(cache->GetChannelInterpretation(1, interpretation));
    EXPECT_EQ(interpretation, "normal");
    EXPECT_FALSE(cache->GetChannelInterpretation(2, interpretation, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    // The buffer type need not match the channel when reading: channel 1 holds floats and is read
    // into doubles here, and channel 0 holds doubles and is read as floats further down. 0.25 is
    // exact in both types, so plain equality works.
    double back[6] = {};
    ASSERT_TRUE(cache->Read(0, t1, back, 2, &status)) << status.GetErrorString();
    EXPECT_EQ(back[5], 6.0);
    ASSERT_TRUE(cache->Read(1, t1, back, 2, &status));
    EXPECT_EQ(back[1], 0.25);
    // Between samples: the blend.
    ZozTime half = Ticks(125);
    // Both stored samples hold the same points, so a blend whose weights add up to one gives 1.0
    // again. OneFileReadsInAnyOrderGiveTheStoredArrays checks a blend of samples that differ.
    ASSERT_TRUE(cache->Read(0, half, back, 2, &status));
    EXPECT_EQ(back[0], 1.0);
    // This overload hands out a pointer to floats instead of filling the caller's buffer, and
    // length counts values: two points of three coordinates make 6.
    float* view = nullptr;
    unsigned length = 0;
    ASSERT_TRUE(cache->Read(&view, length, t1, 0));
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(view[4], 5.0f);
    // A read at another time returns the same address, so a caller must copy what it needs from
    // one view before asking for the next.
    float* again = nullptr;
    ASSERT_TRUE(cache->Read(&again, length, t0, 0));
    EXPECT_EQ(again, view);
    ZozTime start, end;
    ASSERT_TRUE(cache->GetAnimationRange(0, start, end));
    EXPECT_EQ(end, t1);
    unsigned count = 0;
    ASSERT_TRUE(cache->GetChannelPointCount(0, t1, count, &status));
    EXPECT_EQ(count, 2u);
    // The last sample is at 250, so 500 lies past the end and is refused, not answered from the
    // last sample.
    EXPECT_FALSE(cache->GetChannelPointCount(0, Ticks(500), count, &status));
    EXPECT_STREQ(status.GetErrorString(), "Specified time is out of range");
    // Open for reading: another open for reading answers true, one for writing false.
    EXPECT_TRUE(cache->OpenFileForRead(&status));
    EXPECT_FALSE(cache->OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "a", ZozCache::eMCC));
    // The cache is open but in the wrong direction, hence a different message from the one a
    // closed cache gives.
    EXPECT_FALSE(cache->BeginWriteAt(t0, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid open flag");
    cache->CloseFile();
}

// Writes a separate data file for each time. Null for the channel name and the interpretation
// makes the writer fall back on the file's base name, anim, and on Points; both show in the
// expected output.
TEST_F(CacheFileTest, FramePerFileOfALoneChannel)
{
    ZozCache* cache = Make(ZozCache::eMCFormat, "anim.xml", "rel/anim.xml");
    ZozStatus status;
    ASSERT_TRUE(cache->OpenFileForWrite(ZozCache::eMCOneFilePerFrame, 24.0, nullptr, ZozCache::eMCX,
                                        ZozCache::eDoubleArray, nullptr, &status));
    // 250 units make a frame, so 510 is frame 2 with 10 units left over, which gives the name
    // animFrame2Tick10; 0 falls on a frame and gets no tick part. The steps are 250 and then 260,
    // hence irregular.
    for (int t : {0, 250, 510}) {
        double v[1] = {double(t)};
        ZozTime time = Ticks(t);
        // A lone channel's write brackets itself; the uneven last step makes the channel irregular.
        ASSERT_TRUE(cache->Write(0, time, v, 1, &status)) << status.GetErrorString();
    }
    cache->CloseFile();
    // Each data file covers a single time, so its header starts and ends at t.
    auto frame = [&](int t) {
        return CacheHeader(true, t, t) +
               CacheGroup(true, "MYCH", CacheEntry(true, "anim", 1, "DBLA", CacheBEDoubles({double(t)})));
    };
    EXPECT_EQ(ReadFile(At("animFrame0.mcx")), frame(0));
    EXPECT_EQ(ReadFile(At("animFrame2Tick10.mcx")), frame(510));
    EXPECT_NE(ReadFile(At("anim.xml")).find("ChannelInterpretation=\"Points\""), std::string::npos);

    ASSERT_TRUE(cache->OpenFileForRead(&status));
    // Starts with the other value, so the check passes only if the call really writes its result;
    // sampling below is set up the same way.
    ZozCache::EMCFileCount files = ZozCache::eMCOneFile;
    ASSERT_TRUE(cache->GetCacheType(files));
    EXPECT_EQ(files, ZozCache::eMCOneFilePerFrame);
    EXPECT_EQ(cache->GetCacheDataFileCount(), 3);
    ZozString relative, absolute;
    // Index 2 is the third file in time order. The relative result takes its folder from the
    // relative name given to Make, the absolute one from the full path.
    ASSERT_TRUE(cache->GetCacheDataFileName(2, relative, absolute, &status)) << status.GetErrorString();
    EXPECT_EQ(absolute, At("animFrame2Tick10.mcx").c_str());
    EXPECT_EQ(relative, "rel/animFrame2Tick10.mcx");
    EXPECT_FALSE(cache->GetCacheDataFileName(3, relative, absolute, &status));
    EXPECT_STREQ(status.GetErrorString(), "The file index is invalid");
    ZozCache::EMCSamplingType sampling = ZozCache::eSamplingRegular;
    ASSERT_TRUE(cache->GetChannelSamplingType(0, sampling));
    EXPECT_EQ(sampling, ZozCache::eSamplingIrregular);
    // An irregular channel has no single step, so asking for its rate fails even though the
    // channel is valid.
    ZozTime rate;
    EXPECT_FALSE(cache->GetChannelSamplingRate(0, rate, &status));
    EXPECT_STREQ(status.GetErrorString(), "Sampling type for this channel is irregular");
    ZozTime next;
    // The answer lies strictly after the time asked about: there is a sample at 250 itself, yet
    // 510 comes back.
    ASSERT_TRUE(cache->GetNextTimeWithData(Ticks(250), next));
    EXPECT_EQ(next, Ticks(510));
    EXPECT_EQ(cache->GetDataCount(0), 3u);
    cache->CloseFile();
}

// Takes three samples through PC2, MC and back to PC2. Byte equality at the end means that neither
// the points nor the header fields were lost on the way.
TEST_F(CacheFileTest, PointCacheBytesAndTheRoundTripThroughMC)
{
    ZozCache* pc2 = Make(ZozCache::ePC2Format, "anim.pc2");
    ZozStatus status;
    // The header's rate is always 1; the rate given only has to be valid.
    ASSERT_TRUE(pc2->OpenFileForWrite(0.0, 30.0, 3, 2, &status)) << status.GetErrorString();
    for (unsigned i = 0; i < 3; ++i) {
        double p[6] = {double(i), 1.5, -2, 3, 4, 5};
        ASSERT_TRUE(pc2->Write(i, p, &status));
    }
    // Counts are served to readers only. The zero result alone could be taken for an empty cache,
    // so the message is checked too.
    EXPECT_FALSE(pc2->GetSampleCount(&status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid open flag");
    pc2->CloseFile();
    // Length 12 keeps the terminating zero as the last byte of the tag. Among the fields after it
    // are the point count 2, the start 0.0, the rate 1.0 and the sample count 3. The header takes
    // 32 bytes, and 3 samples of 6 floats add 72.
    std::string expected = std::string("POINTCACHE2", 12) + LE32(1) + LE32(2) + LEFloat(0.0f) + LEFloat(1.0f) + LE32(3);
    for (int i = 0; i < 3; ++i)
        for (float f : {float(i), 1.5f, -2.0f, 3.0f, 4.0f, 5.0f})
            expected += LEFloat(f);
    const std::string original = ReadFile(At("anim.pc2"));
    ASSERT_EQ(original, expected);

    ASSERT_TRUE(pc2->OpenFileForRead(&status));
    // The header says 2 points, but the query answers in coordinates: 2 x 3 = 6.
    EXPECT_EQ(pc2->GetPointCount(), 6u);
    EXPECT_EQ(pc2->GetSampleCount(), 3u);
    EXPECT_EQ(pc2->GetChannelIndex("anything"), 0);
    // Follows from the header's rate of 1: a whole second per frame, although 30 was given at the
    // open.
    EXPECT_EQ(pc2->GetCacheTimePerFrame().Get(), 141120000);
    double sample[6] = {};
    // Point cache samples are addressed by index, not by channel and time. The file has 2 points
    // in each sample, so the request for 3 further down fails.
    ASSERT_TRUE(pc2->Read(2u, sample, 2, &status));
    EXPECT_EQ(sample[0], 2.0);
    EXPECT_FALSE(pc2->Read(2u, sample, 3, &status));
    EXPECT_STREQ(status.GetErrorString(), "Error reading sample data");
    ZozString interpretation;
    EXPECT_FALSE(pc2->GetChannelInterpretation(0, interpretation, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid/unspecified cache format");
    // The conversion runs on the cache while it is open for reading and writes under the same base
    // name, which the second cache below picks up as anim.xml.
    ASSERT_TRUE(pc2->ConvertFromPC2ToMC(ZozCache::eMCOneFile, 24.0, ZozCache::eMCC, &status))
        << status.GetErrorString();
    pc2->CloseFile();

    // Back from the cache beside it, over the same file name: the same bytes.
    ZozCache* mc = Make(ZozCache::eMCFormat, "anim.xml");
    // No open call comes first: the conversion needs only the names set on the cache.
    ASSERT_TRUE(mc->ConvertFromMCToPC2(24.0, 0, &status)) << status.GetErrorString();
    EXPECT_EQ(ReadFile(At("anim.pc2")), original);
    // A channel that cannot make samples is refused and the file stays.
    EXPECT_FALSE(mc->ConvertFromMCToPC2(24.0, 3, &status));
    EXPECT_STREQ(status.GetErrorString(), "Conversion from MC to PC2 failed");
    EXPECT_EQ(ReadFile(At("anim.pc2")), original);
}

// The start 2.0 goes into the header as given, while the rate of 24 is again written as 1.0.
TEST_F(CacheFileTest, PointCacheBytesOfLargeRoundedFrames)
{
    // Frames of 21003 values, more than any piece a writer might convert at once.
    constexpr unsigned kPoints = 7001;
    ZozCache* pc2 = Make(ZozCache::ePC2Format, "long.pc2");
    ZozStatus status;
    ASSERT_TRUE(pc2->OpenFileForWrite(2.0, 24.0, 2, kPoints, &status)) << status.GetErrorString();
    std::string expected =
        std::string("POINTCACHE2", 12) + LE32(1) + LE32(kPoints) + LEFloat(2.0f) + LEFloat(1.0f) + LE32(2);
    std::vector<double> frame(3 * kPoints);
    for (unsigned i = 0; i < 2; ++i) {
        // Values a float cannot hold exactly pin the rounding of each one.
        for (std::size_t k = 0; k < frame.size(); ++k) {
            // The second frame is shifted far from zero, where neighbouring floats are a whole
            // unit apart: for k = 1, 0.1 - 10000000 = -9999999.9 is stored as -10000000. A writer
            // that rounds differently, or loses a value between two pieces, changes the bytes.
            frame[k] = double(k) * 0.1 - double(i) * 1e7;
            expected += LEFloat(float(frame[k]));
        }
        ASSERT_TRUE(pc2->Write(i, frame.data(), &status)) << status.GetErrorString();
    }
    // Two samples were declared at the open, so 2 is one past the last index. The comparison below
    // also shows that the refused write left no bytes.
    EXPECT_FALSE(pc2->Write(2u, frame.data(), &status));
    EXPECT_STREQ(status.GetErrorString(), "Error writing sample data");
    pc2->CloseFile();
    ASSERT_EQ(ReadFile(At("long.pc2")), expected);
}

// A read must give the right array whatever was read before it, so one open file is read in a
// jumping order instead of from start to end.
TEST_F(CacheFileTest, OneFileReadsInAnyOrderGiveTheStoredArrays)
{
    ZozCache* cache = Make(ZozCache::eMCFormat, "order.xml");
    ZozStatus status;
    ASSERT_TRUE(cache->OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "a", ZozCache::eMCC, ZozCache::eFloatVectorArray,
                                        "position", &status))
        << status.GetErrorString();
    unsigned index = 0;
    ASSERT_TRUE(cache->AddChannel("b", ZozCache::eFloatVectorArray, "normal", index, &status));
    // Each stored number tells where it came from: value(1, 2, 5) is 1025, channel 1, frame 2,
    // entry 5. A mix-up of channels or times can be read from the failing number. The values are
    // small integers, which a float holds exactly.
    auto value = [](int channel, int frame, int k) { return float(channel * 1000 + frame * 10 + k); };
    for (int f = 0; f < 4; ++f) {
        ZozTime t = Ticks(250 * f);
        ASSERT_TRUE(cache->BeginWriteAt(t, &status));
        for (int c = 0; c < 2; ++c) {
            float p[6];
            for (int k = 0; k < 6; ++k)
                p[k] = value(c, f, k);
            ASSERT_TRUE(cache->Write(c, t, p, 2, &status));
        }
        ASSERT_TRUE(cache->EndWriteAt(&status));
    }
    ASSERT_TRUE(cache->CloseFile(&status));
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    // Repeats, the other channel of a time just read, going back, and a blend between two times.
    const int order[][2] = {{0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {0, 0}, {1, 3}, {1, 3}, {0, 3}, {0, 1}};
    for (const auto& [c, f] : order) {
        ZozTime t = Ticks(250 * f);
        float back[6] = {};
        ASSERT_TRUE(cache->Read(c, t, back, 2, &status)) << c << " " << f;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(back[k], value(c, f, k)) << c << " " << f << " " << k;
    }
    // 625 is halfway between 500 and 750, the times of frames 2 and 3, so the first entry is (1020
    // + 1030) / 2 = 1025.
    ZozTime half = Ticks(625);
    float blend[6] = {};
    ASSERT_TRUE(cache->Read(1, half, blend, 2, &status));
    EXPECT_EQ(blend[0], (value(1, 2, 0) + value(1, 3, 0)) / 2);
    // One point is requested where two are stored, which is refused. The correct read of the same
    // time afterwards shows that the refusal left the reader working.
    float wrong[3] = {};
    ZozTime t2 = Ticks(500);
    EXPECT_FALSE(cache->Read(0, t2, wrong, 1, &status));
    float back[6] = {};
    ASSERT_TRUE(cache->Read(0, t2, back, 2, &status));
    EXPECT_EQ(back[5], value(0, 2, 5));
    cache->CloseFile();
}

// Runs one set of calls against a cache of each format that has not been opened, and pins the
// message for each pair of call and format.
TEST_F(CacheFileTest, QueriesOfClosedCachesByType)
{
    // One row of the table. op labels a failure and also marks the OpenFile row for its own check;
    // call wraps one query so that the rows share a signature.
    struct Case
    {
        const char* op;
        std::function<void(ZozCache&, ZozStatus&)> call;
        // Messages for types 0 to 3; null: the status is cleared (or, for type 0 of GetChannelIndex, untouched).
        const char* messages[4];
    };
    const char* bad = "Invalid/unspecified cache format";
    const char* closed = "Cache file not opened";
    // Targets for the output parameters. The lambdas capture them by reference, and their contents
    // are not checked.
    ZozString text;
    ZozTime time;
    ZozCache::EMCFileCount files;
    unsigned count = 0;
    // In the OpenFile row the null entries do not mean success: for types above 0 the loop expects
    // a message with the not found prefix. The row stands last, so the queries before it see a
    // cache on which no open has been tried.
    const Case kCases[] = {
        {"GetSamplingFrameRate",
         [](ZozCache& c, ZozStatus& s) { c.GetSamplingFrameRate(&s); },
         {bad, closed, closed, nullptr}},
        {"GetChannelCount",
         [](ZozCache& c, ZozStatus& s) { c.GetChannelCount(&s); },
         {nullptr, closed, closed, closed}},
        {"GetChannelIndex",
         [](ZozCache& c, ZozStatus& s) { EXPECT_EQ(c.GetChannelIndex("x", &s), -1); },
         {"keep", "Cache file not open!", "Cache file not open!", "Cache file not open!"}},
        {"GetChannelInterpretation",
         [&](ZozCache& c, ZozStatus& s) { c.GetChannelInterpretation(0, text, &s); },
         {bad, bad, closed, bad}},
        {"GetCacheType", [&](ZozCache& c, ZozStatus& s) { c.GetCacheType(files, &s); }, {bad, bad, closed, bad}},
        {"GetSampleCount", [](ZozCache& c, ZozStatus& s) { c.GetSampleCount(&s); }, {bad, closed, bad, bad}},
        {"GetChannelSampleCount",
         [&](ZozCache& c, ZozStatus& s) { c.GetChannelSampleCount(0, count, &s); },
         {bad, bad, closed, closed}},
        {"GetAnimationRange",
         [&](ZozCache& c, ZozStatus& s) { c.GetAnimationRange(0, time, time, &s); },
         {bad, bad, closed, closed}},
        {"IsOpen", [](ZozCache& c, ZozStatus& s) { EXPECT_FALSE(c.IsOpen(&s)); }, {bad, bad, bad, bad}},
        {"BeginWriteAt", [&](ZozCache& c, ZozStatus& s) { c.BeginWriteAt(time, &s); }, {bad, bad, closed, bad}},
        {"GetDataCount", [](ZozCache& c, ZozStatus& s) { c.GetDataCount(0, &s); }, {bad, bad, closed, bad}},
        {"GetCacheDataFileName",
         [&](ZozCache& c, ZozStatus& s) { c.GetCacheDataFileName(0, text, text, &s); },
         {bad, bad, "The cache file can not be opened", bad}},
        {"OpenFile", [](ZozCache& c, ZozStatus& s) { c.OpenFileForRead(&s); }, {bad, nullptr, nullptr, nullptr}},
    };
    for (int type = 0; type < 4; ++type) {
        // Names of files that are not there: the opens fail on the names, the queries on the closed state.
        ZozCache* cache = Make(ZozCache::EFileFormat(type), "none.xml");
        for (const Case& c : kCases) {
            ZozStatus status;
            // A failure put in beforehand keeps three outcomes apart: a new message, a cleared
            // status, and an untouched one that still reads keep.
            status.SetCode(ZozStatus::eFailure, "keep");
            c.call(*cache, status);
            const char* want = c.messages[type];
            // rfind from position 0 can match only at the very start, so this is a prefix test;
            // the paths after the prefix vary with the temporary folder.
            if (std::string(c.op) == "OpenFile" && type > 0)
                EXPECT_EQ(std::string(status.GetErrorString()).rfind("Cache file not found: ", 0), 0u) << type;
            else if (want)
                EXPECT_STREQ(status.GetErrorString(), want) << c.op << " type " << type;
            else
                EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess) << c.op << " type " << type;
        }
        // Closing a cache that is not open counts as success for each of the four types.
        EXPECT_TRUE(cache->CloseFile());
    }
}

TEST_F(CacheFileTest, OpeningRules)
{
    ZozStatus status;
    ZozCache* cache = Make(ZozCache::eMCFormat, "anim.xml");
    EXPECT_FALSE(cache->OpenFileForWrite(ZozCache::eMCOneFile, 1e-17, "a", ZozCache::eMCC, ZozCache::eDoubleVectorArray,
                                         nullptr, &status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid sampling rate");
    // A rate above 6000 gives no tick per frame.
    EXPECT_FALSE(cache->OpenFileForWrite(ZozCache::eMCOneFile, 7000.0, "a", ZozCache::eMCC,
                                         ZozCache::eDoubleVectorArray, nullptr, &status));
    // This rate passes the validity check and fails only when the file is to be created, hence the
    // other message. 6000 / 7000 is less than one unit per frame. The path in the message has no
    // extension.
    EXPECT_EQ(std::string(status.GetErrorString()), "Cache file could not be created: " + mRoot + "/anim");

    // Backslashes are separators; the message names both candidates.
    cache->SetCacheFileName("sub\\x.xml", "C:\\cache\\anim.xml");
    // Just the refusal is checked here. After EnterRoot the whole message can be compared, because
    // the relative candidate then resolves under mRoot; the absolute name is listed first.
    EXPECT_FALSE(cache->OpenFileForRead(&status));
    EnterRoot();
    EXPECT_FALSE(cache->OpenFileForRead(&status));
    EXPECT_EQ(std::string(status.GetErrorString()), "Cache file not found: C:/cache/anim.xml, " + mRoot + "/sub/x.xml");

    // The relative name resolves by the work folder.
    ZozCache* written = Make(ZozCache::eMCFormat, "anim.xml");
    double v[3] = {1, 2, 3};
    ZozTime t0;
    ASSERT_TRUE(written->OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "a"));
    ASSERT_TRUE(written->Write(0, t0, v, 1));
    // Dropped while open for writing: finished as a close would finish it.
    written->Destroy();
    // The absolute name leads nowhere, so the open has to fall back on the relative one. That the
    // file opens also proves that Destroy finished it.
    cache->SetCacheFileName("anim.xml", "/nowhere/anim.xml");
    ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetErrorString();
    EXPECT_EQ(cache->GetChannelCount(), 1);
    cache->CloseFile();

    // Alembic: writing is refused, reading fails without a message.
    ZozCache* abc = Make(ZozCache::eAlembicFormat, "a.abc");
    // The file has to exist, or the read could fail because nothing was found and not because of
    // its format.
    WriteFile(At("a.abc"), "x");
    EXPECT_FALSE(abc->OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "a", ZozCache::eMCC, ZozCache::eDoubleVectorArray,
                                       nullptr, &status));
    EXPECT_STREQ(status.GetErrorString(), "Alembic Cache file write is not supported");
    // The return value is the only sign of failure: the status ends as success, so a caller cannot
    // go by the status alone.
    EXPECT_FALSE(abc->OpenFileForRead(&status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    EXPECT_EQ(abc->GetInternal()->mAlembic, nullptr);

    // The refusal comes from the format, since a.abc is there by now.
    ZozCache* none = Make(ZozCache::eUnknownFormat, "a.abc");
    EXPECT_FALSE(none->OpenFileForRead(&status));
    EXPECT_STREQ(status.GetErrorString(), "Invalid/unspecified cache format");
}
