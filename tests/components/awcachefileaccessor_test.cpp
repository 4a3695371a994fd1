/*
 * Checks that point and array caches come back from disk as they were stored, and that times
 * between or outside the samples get the right answer. Most tests write a small cache into a
 * temporary folder, through the interface or as hand-made bytes, then open it with a second
 * interface object and read by channel index and time. The fixture's own accessor serves the tests
 * of names, folder listing and queue sizes, which need no open cache. Writers follow one order:
 * initFileWrite, addChannel, then begin, add and end for each time, and last endFileWrite.
 */
#include "components/aw/awCache/awcachefileaccessor.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "components/aw/awCache/awcachefileinterface.h"
#include "components/aw/awCache/awpointcache2io.h"
#include "tests/support/cache_bytes.h"
#include "tests/support/temp_folder.h"

using awString::IString;
using namespace zudavi_test;

namespace {

// Holds one reference to a fresh accessor per test. The accessor is counted, so TearDown gives the
// reference back with unref instead of deleting it, and does so before the base fixture is torn
// down.
class CacheAccessorTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mAccessor = awCacheFileAccessor::createAwCacheFileAccessor();
    }
    void TearDown() override
    {
        mAccessor->unref();
        TempFolderTest::TearDown();
    }
    // The slash at the end is needed because the accessor joins folder and file name as they
    // stand, without a separator.
    std::string Folder() const { return mRoot + "/"; }

    // A one-file cache of one DoubleArray channel "d" with the given times and values, written through the
    // interface; opened again for reading on `reader`.
    void WriteOneFile(const std::vector<int>& times, const std::vector<double>& values, const char* type = "d")
    {
        awCacheFileInterface w;
        // A failed ASSERT leaves this helper and not the calling test, and it compiles here
        // because the helper returns void.
        ASSERT_TRUE(w.initFileWrite(Folder().c_str(), "c", awCacheFileInterface::kOneFile, "mcc", 250));
        unsigned index = 0;
        // The type string doubles as the channel name: "i" makes an int32 channel called "i", any
        // other string a double channel of that name.
        bool ints = std::string(type) == "i";
        ASSERT_TRUE(w.addChannel(type, "x", ints ? awCacheData::kInt32Array : awCacheData::kDoubleArray, index));
        for (std::size_t k = 0; k < times.size(); ++k) {
            // The second element is the negated first, so 3.0 is stored as {3, -3} and a reader
            // that mixed up the elements or filled just one would be noticed.
            double v[2] = {values[k], -values[k]};
            int iv[2] = {int(values[k]), -int(values[k])};
            w.beginWriteAtTime(times[k]);
            // The data goes in as an untyped pointer, so the buffer handed over must match the
            // element type the channel was added with.
            ASSERT_TRUE(w.addArrayData(index, times[k], ints ? static_cast<void*>(iv) : static_cast<void*>(v), 2));
            w.endWriteAtTime();
        }
        ASSERT_TRUE(w.endFileWrite());
    }

    awCacheFileAccessor* mAccessor = nullptr;
};

} // namespace

TEST_F(CacheAccessorTest, FrameFileNamesAndTheirListing)
{
    struct Case
    {
        int time;
        const wchar_t* name;
    };
    // The names follow from 250 ticks a frame: 510 is 2 x 250 + 10 and gets a Tick part, 500
    // divides evenly and gets none. Negative times round toward zero, so -250 is frame -1, while
    // -10 falls into frame 0 and its remainder does not show in the name.
    const Case kCases[] = {
        {510, L"/d/baseFrame2Tick10.mc"},
        {500, L"/d/baseFrame2.mc"},
        {-250, L"/d/baseFrame-1.mc"},
        {-10, L"/d/baseFrame0.mc"},
    };
    mAccessor->setStorageLocation(IString(L"/d/"));
    mAccessor->setBaseFileName(IString(L"base"));
    for (const Case& c : kCases)
        EXPECT_EQ(mAccessor->constructDataFilePathForOneFilePerFrame(c.time).str(), c.name) << c.time;
    mAccessor->setStorageLocation(IString(L"/d"));
    // No separator is added.
    EXPECT_EQ(mAccessor->constructDataFilePathForOneFile().str(), L"/dbase.mc");
    EXPECT_EQ(awCacheFileAccessor::constructDescriptionFileFullPath(IString(L"/d/"), IString(L"b")).str(), L"/d/b.xml");

    // Both extensions count as data files: the first name gives 2 x 250 + 10 = 510 and the .mcx
    // one 3 x 250 = 750. Frame 5000 would be time 1250000, far past the window set below. The last
    // two names lack the base name or the frame part.
    for (const char* name : {"baseFrame2Tick10.mc", "baseFrame3.mcx", "baseFrameX.mc", "baseFrame99999999999.mc",
                             "baseFrame5000.mc", "otherFrame1.mc", "base.xml"})
        WriteFile(At(name), "x");
    // As a file this name would read as time 250, inside the window, so being a folder is all that
    // keeps it out.
    ASSERT_EQ(mkdir(At("baseFrame1.mc").c_str(), 0700), 0);
    mAccessor->setStorageLocation(IString(Folder().c_str()));
    unsigned index = 0;
    // The window of accepted times comes from the channel's start and end, so a channel has to
    // exist before the search.
    ASSERT_TRUE(mAccessor->addChannel(IString(L"a"), IString(L"x"), awCacheData::kDoubleArray, index));
    mAccessor->setChannelStartTime(0, 0);
    mAccessor->setChannelEndTime(0, 1000);
    std::vector<int> times;
    ASSERT_TRUE(mAccessor->searchDirectoryForDataTimes(times));
    // A folder is listed in no fixed order, so the times are sorted before they are compared.
    std::sort(times.begin(), times.end());
    // "X" reads as frame 0; the folder, the name past int32 and the time past the window are passed over.
    EXPECT_EQ(times, (std::vector<int>{0, 510, 750}));
    // The path runs through a regular file and cannot be listed as a folder, which has to be
    // reported as a failure and not as an empty result.
    mAccessor->setStorageLocation(IString((Folder() + "base.xml/").c_str()));
    EXPECT_FALSE(mAccessor->searchDirectoryForDataTimes(times));
    // A repeated name keeps the first channel and reports the count as the index.
    EXPECT_FALSE(mAccessor->addChannel(IString(L"a"), IString(L"y"), awCacheData::kFloatArray, index));
    EXPECT_EQ(index, 1u);
}

TEST_F(CacheAccessorTest, QueueSizeAndSplineWeights)
{
    // With points 0, 1, 3, 7 the square term cancels out, leaving half of 2 x 1 + 3 x 0.25 + 1 x
    // 0.015625, which is 2.765625 / 2 = 1.3828125.
    EXPECT_DOUBLE_EQ(awCacheFileAccessor::catmullRom(0.0, 1.0, 3.0, 7.0, 0.25), 1.3828125);
    EXPECT_FLOAT_EQ(awCacheFileAccessor::catmullRom(0.0f, 1.0f, 3.0f, 7.0f, 0.25f), 1.3828125f);
    // Three is the smallest queue: a request for 2 is raised to it, and reducing from there
    // changes nothing.
    mAccessor->setMemoryPreLoadQueueSize(2);
    EXPECT_EQ(mAccessor->memoryPreLoadQueueSize, 3u);
    mAccessor->reduceMemoryPreLoadQueueSize();
    EXPECT_EQ(mAccessor->memoryPreLoadQueueSize, 3u);
    struct Case
    {
        unsigned from, to;
    };
    // A reduction takes 3 off a queue of 30, but still takes 1 off the small queues of 5 and 4.
    for (Case c : {Case{30, 27}, Case{5, 4}, Case{4, 3}}) {
        mAccessor->setMemoryPreLoadQueueSize(c.from);
        mAccessor->reduceMemoryPreLoadQueueSize();
        EXPECT_EQ(mAccessor->memoryPreLoadQueueSize, c.to) << c.from;
    }
    // With no worker started there is nothing to stop, and the call says so by returning false.
    EXPECT_FALSE(mAccessor->stopMultiThreadRead());

    // The window kept around a time: itself, the next Q - 2 times, the one before.
    unsigned index = 0;
    ASSERT_TRUE(mAccessor->addChannel(IString(L"a"), IString(L"x"), awCacheData::kDoubleArray, index));
    // The times are put straight into the channel, so the window can be tested without a file.
    for (int t : {0, 250, 500, 750, 1000})
        mAccessor->channels[0]->addDataTime(t);
    std::vector<int> keep;
    mAccessor->setMemoryPreLoadQueueSize(3);
    mAccessor->getDataTimesToBeCached(500, keep);
    EXPECT_EQ(keep, (std::vector<int>{500, 750, 250}));
    // Emptied so that the next comparison holds whether the call appends to the list or replaces
    // it.
    keep.clear();
    // A queue of 5 has room for three later times, but just 750 and 1000 exist. The free place is
    // not filled with an earlier time, so four entries come back and 0 is left out.
    mAccessor->setMemoryPreLoadQueueSize(5);
    mAccessor->getDataTimesToBeCached(500, keep);
    EXPECT_EQ(keep, (std::vector<int>{500, 750, 1000, 250}));
}

TEST_F(CacheAccessorTest, ReadsStoredBlendedAndClamped)
{
    // The two spans rise by 3 and by 6, so a blend taken from the wrong pair of samples gives a
    // wrong value.
    WriteOneFile({0, 300, 600}, {0.0, 3.0, 9.0});
    awCacheFileInterface r;
    ASSERT_TRUE(r.initFileRead("c", Folder().c_str()));
    EXPECT_EQ(r.format(), awCacheFileInterface::kOneFile);
    // The description file counts as well: one .xml and one data file.
    EXPECT_EQ(r.getDataFileCount(), 2u);
    // Every read is repeated with the multi-channel option off and on, because the option may
    // change how data is fetched but not what is returned.
    for (bool memory : {false, true}) {
        r.setOptimizeMultiChannelRead(memory);
        struct Case
        {
            int time;
            double value;
        };
        // Stored, a third of the way, clamped before and after.
        for (Case c : {Case{300, 3.0}, Case{100, 1.0}, Case{450, 6.0}, Case{-100, 0.0}, Case{1000, 9.0}}) {
            // Starting at -1 keeps an untouched buffer from passing for the expected 0 at time
            // -100.
            double v[2] = {-1, -1};
            void* data = v;
            // The length works both ways: it brings in the room in the buffer and takes back the
            // stored count, so it is set anew before each read.
            unsigned length = 2;
            ASSERT_TRUE(r.getArrayDataAtTime(0, c.time, data, length)) << c.time << memory;
            EXPECT_EQ(length, 2u);
            EXPECT_DOUBLE_EQ(v[0], c.value) << c.time << memory;
            EXPECT_DOUBLE_EQ(v[1], -c.value) << c.time << memory;
        }
        // Asking for fewer elements than stored fails, reports the stored count and leaves the buffer.
        double one[1] = {42.0};
        void* data = one;
        unsigned length = 1;
        EXPECT_FALSE(r.getArrayDataAtTime(0, 300, data, length)) << memory;
        EXPECT_EQ(length, 2u) << memory;
        EXPECT_EQ(one[0], 42.0);
        unsigned stored = 0;
        EXPECT_TRUE(r.getArrayLengthAtTime(0, 300, stored));
        EXPECT_EQ(stored, 2u);
    }
}

TEST_F(CacheAccessorTest, BlendsSamplesAWholeIntRangeApart)
{
    // The weight of a time between samples at the two ends of the int range is taken in double.
    WriteOneFile({INT32_MIN, INT32_MAX}, {0.0, 8.0});
    awCacheFileInterface r;
    ASSERT_TRUE(r.initFileRead("c", Folder().c_str()));
    for (awCacheChannel::awCacheInterpolation kind : {awCacheChannel::kLinear, awCacheChannel::kCatmullRom}) {
        r.accessor()->setChannelInterpolation(0, kind);
        double v[2] = {-1, -1};
        void* data = v;
        unsigned length = 2;
        ASSERT_TRUE(r.getArrayDataAtTime(0, 0, data, length)) << kind;
        // Time 0 lies half a tick past the exact middle, so the result is a hair above 4 and is
        // compared with a tolerance. With two samples Catmull-Rom has no outer neighbours to use,
        // yet must agree with the linear answer.
        EXPECT_NEAR(v[0], 4.0, 1e-6) << kind;
        EXPECT_NEAR(v[1], -4.0, 1e-6) << kind;
    }
}

TEST_F(CacheAccessorTest, IntegerChannelsHoldOrTruncate)
{
    WriteOneFile({0, 100}, {0.0, 19.0}, "i");
    awCacheFileInterface r;
    ASSERT_TRUE(r.initFileRead("c", Folder().c_str()));
    int v[2] = {};
    void* data = v;
    unsigned length = 2;
    ASSERT_TRUE(r.getArrayDataAtTime(0, 50, data, length));
    // Integer channels hold the earlier sample unless told otherwise; a blend at 50 would have
    // given 9.
    EXPECT_EQ(v[0], 0);
    r.accessor()->setChannelInterpolation(0, awCacheChannel::kLinear);
    ASSERT_TRUE(r.getArrayDataAtTime(0, 10, data, length));
    // The blend at 10 is 19 x 0.1 = 1.9. Both signs are cut toward zero, giving 1 and -1, where
    // rounding down would have given -2.
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], -1);
}

TEST_F(CacheAccessorTest, DataFilesThatLieOrAreMissing)
{
    // "SIZE" says five doubles, the chunk holds four: neither the length nor the data can be read.
    WriteFile(At("c.xml"), CacheDescription("OneFile", CacheChannelElement("d", "DoubleArray", "Regular", 250, 0, 0)));
    WriteFile(At("c.mc"), CacheHeader(false, 0, 1) +
                              CacheStep(false, 0, CacheEntry(false, "d", 5, "DBLA", CacheBEDoubles({1, 2, 3, 4}))));
    for (bool memory : {false, true}) {
        awCacheFileInterface r;
        ASSERT_TRUE(r.initFileRead("c", Folder().c_str()));
        r.setOptimizeMultiChannelRead(memory);
        unsigned length = 0;
        EXPECT_FALSE(r.getArrayLengthAtTime(0, 0, length)) << memory;
        double v[5] = {};
        void* data = v;
        length = 5;
        EXPECT_FALSE(r.getArrayDataAtTime(0, 0, data, length)) << memory;
        // Even a request for the four doubles that are really there fails, since the stored count
        // disagrees with the chunk.
        length = 4;
        EXPECT_FALSE(r.getArrayDataAtTime(0, 0, data, length)) << memory;
    }

    // A frame file of the regular grid is missing: the blend next to it finds the times that exist.
    WriteFile(At("f.xml"),
              CacheDescription("OneFilePerFrame", CacheChannelElement("d", "DoubleArray", "Regular", 250, 0, 500)));
    // The description promises 0, 250 and 500, but no file is made for 250. The samples hold 0.0
    // and 5.0, so time 125 is a quarter of the way from 0 to 500 and gives 1.25.
    for (int t : {0, 500}) {
        std::string entry = CacheEntry(false, "d", 1, "DBLA", CacheBEDoubles({t / 100.0}));
        WriteFile(At(t ? "fFrame2.mc" : "fFrame0.mc"), CacheHeader(false, t, t) + CacheGroup(false, "MYCH", entry));
    }
    awCacheFileInterface r;
    ASSERT_TRUE(r.initFileRead("f", Folder().c_str()));
    double v = -1;
    void* data = &v;
    unsigned length = 1;
    ASSERT_TRUE(r.getArrayDataAtTime(0, 125, data, length));
    EXPECT_DOUBLE_EQ(v, 1.25);
    // Checked after the read, since finding the gap is what turns the channel irregular with two
    // known times.
    EXPECT_FALSE(r.isChannelSamplingRegular(0));
    EXPECT_EQ(r.getDataCount(0), 2u);
}

TEST_F(CacheAccessorTest, PreLoadWorkerGivesUpOnAnUnreadableTime)
{
    WriteFile(At("f.xml"),
              CacheDescription("OneFilePerFrame", CacheChannelElement("d", "DoubleArray", "Regular", 250, 0, 500)));
    for (int t : {0, 250, 500}) {
        std::string entry = CacheEntry(false, "d", 1, "DBLA", CacheBEDoubles({double(t)}));
        std::string bytes = CacheHeader(false, t, t) + CacheGroup(false, "MYCH", entry);
        // The middle frame is cut short.
        WriteFile(At("fFrame" + std::to_string(t / 250) + ".mc"), t == 250 ? bytes.substr(0, 40) : bytes);
    }
    const auto start = std::chrono::steady_clock::now();
    awCacheFileInterface r;
    ASSERT_TRUE(r.initFileRead("f", Folder().c_str()));
    awCacheFileAccessor* acc = r.accessor();
    // This reference keeps the accessor valid until the wait below has seen all the others go.
    acc->ref();
    ASSERT_TRUE(r.startMultiThreadRead(false));
    // A second start is refused while the first worker is in place.
    EXPECT_FALSE(r.startMultiThreadRead(false));
    double v = -1;
    void* data = &v;
    unsigned length = 1;
    // This asks for the stored sample alone, so no blend can cover up a time that failed to load.
    EXPECT_TRUE(acc->getStoredArrayDataAtTime(0, 0, 1, data, length));
    EXPECT_EQ(v, 0.0);
    // The waiting reader learns that the time cannot be loaded; the blend of its neighbours answers instead.
    EXPECT_FALSE(acc->getStoredArrayDataAtTime(0, 250, 1, data, length));
    length = 1;
    // Halfway between 0.0 at time 0 and 500.0 at time 500 lies 250.0.
    ASSERT_TRUE(r.getArrayDataAtTime(0, 250, data, length));
    EXPECT_DOUBLE_EQ(v, 250.0);
    EXPECT_TRUE(r.stopMultiThreadRead());
    // The worker lets go of the accessor as it leaves.
    for (;;) {
        {
            // The worker changes the count from its own thread, so it is read under the accessor's
            // mutex. The inner block releases the lock before the sleep, otherwise the worker
            // could hardly get in to drop its reference.
            std::lock_guard<std::mutex> lock(acc->refMutex);
            if (acc->refCount == 1)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A count of 1 means this test holds the last reference, so the accessor must not be touched
    // after this call.
    acc->unref();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(CacheAccessorTest, WrittenTimesDecideTheSampling)
{
    struct Case
    {
        std::vector<int> times;
        const char* channel;
        unsigned files;
    };
    const char* base[] = {"p0", "p1"};
    // Steps of 250 and 250 make a regular channel, steps of 250 and 350 an irregular one. Either
    // way there are four files, the description and one for each time.
    const Case kCases[] = {
        {{0, 250, 500},
         "<channel0 ChannelName=\"d\" ChannelType=\"DoubleArray\" ChannelInterpretation=\"x\" SamplingType=\"Regular\" "
         "SamplingRate=\"250\" StartTime=\"0\" EndTime=\"500\"/>",
         4},
        {{0, 250, 600},
         "<channel0 ChannelName=\"d\" ChannelType=\"DoubleArray\" ChannelInterpretation=\"x\" "
         "SamplingType=\"Irregular\" "
         "SamplingRate=\"250\" StartTime=\"0\" EndTime=\"600\"/>",
         4},
    };
    for (const Case& c : kCases) {
        // The index comes from the element's address, which works because c is a reference into
        // the array; a copy would break it.
        const std::string name = base[&c - kCases];
        {
            awCacheFileInterface w;
            ASSERT_TRUE(
                w.initFileWrite(Folder().c_str(), name.c_str(), awCacheFileInterface::kOneFilePerFrame, "mcx", 250));
            unsigned index = 0;
            ASSERT_TRUE(w.addChannel("d", "x", awCacheData::kDoubleArray, index));
            for (int t : c.times) {
                double v = t;
                w.beginWriteAtTime(t);
                ASSERT_TRUE(w.addArrayData(index, t, &v, 1));
                w.endWriteAtTime();
            }
            ASSERT_TRUE(w.endFileWrite());
        }
        const std::string xml = ReadFile(At(name + ".xml"));
        EXPECT_NE(xml.find(c.channel), std::string::npos) << xml;
        awCacheFileInterface r;
        ASSERT_TRUE(r.initFileRead(name.c_str(), Folder().c_str()));
        EXPECT_EQ(r.format(), awCacheFileInterface::kOneFilePerFrame);
        EXPECT_EQ(r.getDataFileCount(), c.files);
        char* path = nullptr;
        // Index 3 is the file of the third time: 500 gives frame 2, and 600 gives frame 2 with 100
        // ticks over. Index 4 is past the end.
        ASSERT_TRUE(r.getDataFilePath(3, &path));
        EXPECT_EQ(std::string(path), Folder() + name + (c.times[2] == 500 ? "Frame2.mcx" : "Frame2Tick100.mcx"));
        // The path is handed over to the caller, who releases it with free.
        std::free(path);
        EXPECT_FALSE(r.getDataFilePath(4, &path));
    }
    // A time per frame of 0 or less would divide every frame name by zero.
    awCacheFileInterface w;
    EXPECT_FALSE(w.initFileWrite(Folder().c_str(), "z", awCacheFileInterface::kOneFilePerFrame, "mcc", 0));
    // A one-file cache cannot take frames later.
    awCacheFileInterface one;
    ASSERT_TRUE(one.initFileWrite(Folder().c_str(), "o", awCacheFileInterface::kOneFile, "mcc", 250));
    EXPECT_FALSE(one.reOpenForWrite());
}

TEST_F(CacheAccessorTest, ConversionsToAndFromPointCaches)
{
    {
        awPointCache2IO pc2;
        ASSERT_TRUE(pc2.initialize(At("anim.pc2").c_str(), awPointCache2IO::kWrite));
        // One point in four samples, starting at frame 10 and half a frame apart. The inner block
        // closes the file before it is converted.
        ASSERT_TRUE(pc2.beginWriteData(1, 4, 10.0f, 0.5f));
        for (int i = 0; i < 4; ++i) {
            float p[3] = {float(i), 1, 2};
            ASSERT_TRUE(pc2.writeSample(i, p));
        }
        pc2.endWriteData();
    }
    ASSERT_TRUE(awCacheFileInterface::convertFromPc2(At("anim.pc2").c_str(), Folder().c_str(), "m",
                                                     awCacheFileInterface::kOneFile, "mcc", 250));
    awCacheFileInterface r;
    ASSERT_TRUE(r.initFileRead("m", Folder().c_str()));
    char* name = nullptr;
    ASSERT_TRUE(r.channelName(0, &name));
    // The channel is named after the point cache file, without its extension.
    EXPECT_STREQ(name, "anim");
    std::free(name);
    // Sample 3 at (3 x 0.5 + 10) x 250.
    int time = 0;
    ASSERT_TRUE(r.getDataTime(0, 3, time));
    EXPECT_EQ(time, 2875);

    // A channel a sample cannot be made of is refused, and an existing file stays as it was.
    WriteOneFile({0, 250}, {1.0, 2.0});
    const std::string before = ReadFile(At("anim.pc2"));
    EXPECT_FALSE(awCacheFileInterface::convertToPc2(At("anim.pc2").c_str(), Folder().c_str(), "c", 0, 250));
    EXPECT_FALSE(awCacheFileInterface::convertToPc2(At("anim.pc2").c_str(), Folder().c_str(), "m", 1, 250));
    EXPECT_EQ(ReadFile(At("anim.pc2")), before);
    ASSERT_TRUE(awCacheFileInterface::convertToPc2(At("back.pc2").c_str(), Folder().c_str(), "m", 0, 250));
    awPointCache2IO back;
    ASSERT_TRUE(back.initialize(At("back.pc2").c_str(), awPointCache2IO::kRead));
    // The way back recovers the frames from the times: 2500 / 250 = 10 for the start and 125 / 250
    // = 0.5 for the spacing.
    EXPECT_EQ(back.sampleCount(), 4);
    EXPECT_FLOAT_EQ(back.startFrame(), 10.0f);
    EXPECT_FLOAT_EQ(back.sampleRate(), 0.5f);
}
