#pragma once
// One multi-channel vertex cache on disk: its description, its channels and the data files (one for all times,
// or one per sample time), read and written through a per-file reader/writer. Reads between stored samples are
// interpolated; stored reads may go through a small in-memory window of times, optionally filled ahead by a
// pre-load worker thread.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "components/aw/awCache/awcachechannel.h"
#include "components/aw/awCache/awcachefileio.h"
#include "components/aw/awString/istring.h"

class awCacheFileAccessor
{
public:
    enum awCacheFileDistribution : std::int32_t {
        kUnknownDistribution = 0,
        kOneFile = 1,
        kOneFilePerFrame = 2,
    };

    // A counting event: signal adds one and wakes a waiter; wait takes one, sleeping while there is none.
    class Semaphore
    {
    public:
        void signal();
        void wait();

    private:
        std::mutex mMutex;
        std::condition_variable mCondition;
        std::int32_t mCount = 0;
    };

    static awCacheFileAccessor* createAwCacheFileAccessor();

    void setFileAccessor(awCacheFileIO* io) { fileAccessor = io; }
    void setStorageLocation(awString::IString location) { storageLocation = location; }
    void setBaseFileName(awString::IString base) { baseFileName = base; }
    void ref();
    // Deletes the accessor once its creator and every other holder have let go.
    void unref();

    // Description and channels.
    bool readDescriptionFile(awString::IString baseName, awString::IString location);
    static awString::IString constructDescriptionFileFullPath(awString::IString location, awString::IString base);
    awString::IString constructDataFilePathForOneFile();
    awString::IString constructDataFilePathForOneFilePerFrame(int time);
    bool addChannel(awString::IString name, awString::IString interpretation, awCacheData::awCacheDataType type,
                    unsigned& index);
    bool addChannel(const awCacheChannel& source, unsigned& index);
    bool hasChannelByName(awString::IString name, unsigned& index) const;
    void addDescriptionInfo(awString::IString text) { descriptionInfo.push_back(text); }
    unsigned descriptionInfoCount() const { return unsigned(descriptionInfo.size()); }
    void getDescriptionInfo(unsigned i, awString::IString& text) const;

    unsigned numChannels() const { return unsigned(channels.size()); }
    bool channelName(unsigned i, awString::IString& name) const;
    bool channelInterpretation(unsigned i, awString::IString& interpretation) const;
    bool channelDataType(unsigned i, awCacheData::awCacheDataType& type) const;
    bool isArrayData(unsigned i) const;
    bool isChannelSamplingRegular(unsigned i) const;
    bool channelSamplingRate(unsigned i, int& rate) const;
    bool setChannelSamplingRate(unsigned i, int rate);
    bool getChannelStartTime(unsigned i, int& time) const;
    bool setChannelStartTime(unsigned i, int time);
    bool getChannelEndTime(unsigned i, int& time) const;
    bool setChannelEndTime(unsigned i, int time);
    bool channelSamplingType(unsigned i, awCacheChannel::awCacheSamplingType& type) const;
    bool setChannelSamplingType(unsigned i, awCacheChannel::awCacheSamplingType type);
    bool channelInterpolation(unsigned i, awCacheChannel::awCacheInterpolation& interpolation) const;
    bool setChannelInterpolation(unsigned i, awCacheChannel::awCacheInterpolation interpolation);
    // A malloc block for n elements of the channel's type; null for a type without arrays or a bad index.
    void* allocateDataForChannel(unsigned i, unsigned n);

    // Sample times.
    bool scanForData(unsigned i);
    bool scanForAllData();
    bool searchFileForData(unsigned i);
    bool searchDirectoryForDataTimes(std::vector<int>& times);
    unsigned getDataCount(unsigned i);
    bool getDataTime(unsigned i, unsigned k, int& time);
    bool getNextTimeWithData(unsigned i, int t, int& next);
    bool getNextTimeWithData(int t, int& next);
    bool getPreviousTimeWithData(int t, int& prev);
    bool getPrevTimeWithData(int t, int& prev) { return getPreviousTimeWithData(t, prev); }
    bool getStartEndTime(int& start, int& end) const;
    bool setStartEndTime(int& start, int& end);

    // Reading data. `data` points at a caller buffer of n elements; `length` receives the count delivered or,
    // when a stored array has another count, that count.
    bool getArrayDataAtTime(unsigned i, int t, unsigned n, void*& data, unsigned& length);
    bool getStoredArrayDataAtTime(unsigned i, int t, unsigned n, void*& data, unsigned& length);
    bool readArrayDataFromFile(unsigned i, int t, unsigned n, void*& data, unsigned& length);
    bool findChannelDataFromFile(unsigned i, int t);
    bool readArrayLengthAtTimeFromFile(unsigned i, int t, unsigned& length);
    bool getArrayLengthAtTime(unsigned i, int t, unsigned& length);
    bool readArrayLengthAtTime(unsigned i, int t, unsigned& length);
    bool hasDataAtTime(unsigned i, int t);
    bool getDataAtTime(unsigned i, int t, double& value);
    bool readChannelDataFromFile(unsigned i, void*& data, unsigned n, awCacheFileIO* io);

    // Interpolation and the in-memory window.
    bool getInterpolatedArrayDataAtTime(unsigned i, int t, unsigned n, void*& data, unsigned& length);
    bool getLinearInterpolatedDataAtTime(unsigned i, int t, int before, int after, unsigned n, void*& data,
                                         unsigned& length);
    bool getSplineInterpolatedDataAtTime(unsigned i, int t, int before, int after, unsigned n, void*& data,
                                         unsigned& length);
    static double catmullRom(const double& p0, const double& p1, const double& p2, const double& p3, const double& w);
    static float catmullRom(const float& p0, const float& p1, const float& p2, const float& p3, const float& w);
    void getDataTimesToBeCached(int r, std::vector<int>& times);
    bool readAllDataAtTimeAndStoreInMemory(int t, std::vector<int>& keep, awCacheFileIO* io);
    void setLastRequestedTime(int t);
    bool getLastRequestedTime(int& t);

    // The pre-load worker.
    bool startMultiThreadRead(bool verbose);
    bool stopMultiThreadRead();
    bool isInMultiThreadReadMode();
    void setMemoryPreLoadQueueSize(unsigned q);
    void reduceMemoryPreLoadQueueSize();
    static void* workerThreadFunc(void* accessor);
    bool preLoadWorkAvailable(int& t);
    bool threadLoadNextDataItem(int t);
    void sleep() { workerEvent.wait(); }
    void signalWorkerThreadEvent() { dataLoadedEvent.signal(); }
    std::mutex& getThreadWorkingMutex() { return threadWorkingMutex; }
    void setThreadFileAccessor(awCacheFileIO* io) { threadFileAccessor = io; }
    void removeThreadFileAccessor();

    // Writing and copying.
    void beginWriteAtTime(int t);
    bool addArrayData(unsigned i, int t, void* data, unsigned n);
    bool addData(unsigned i, int t, double value);
    void endWriteAtTime();
    bool writeArrayDataToFile(unsigned i, int t, void* data, unsigned n);
    bool reOpenForWrite(awCacheFileIO* io);
    bool writeDescriptionFile(awString::IString path);
    bool endFileWrite();
    bool copyChannels(awCacheFileAccessor& target);
    static bool copyChannelData(awCacheFileAccessor& source, unsigned sourceIndex, awCacheFileAccessor& target,
                                unsigned targetIndex, int t, bool usePreviousLength);
    static bool copyChannelData(awCacheFileAccessor& source, awString::IString sourceName, awCacheFileAccessor& target,
                                awString::IString targetName, int t, bool usePreviousLength);

    // The data files, the description counting as file 0.
    unsigned getDataFileCount();
    bool getDataFilePath(unsigned k, awString::IString& path);

    awCacheFileIO* fileAccessor = nullptr;
    awCacheFileIO* threadFileAccessor = nullptr;
    awCacheFileDistribution distribution = kUnknownDistribution;
    bool inMemory = false;
    awString::IString storageLocation;
    awString::IString baseFileName;
    awString::IString cacheFormat = awString::IString("mcc");
    std::int32_t timePerFrame = 250;
    bool optimizeMultiChannelRead = false;
    std::vector<awString::IString> descriptionInfo;
    std::vector<awCacheChannel*> channels;
    std::int64_t refCount = 0;
    bool multiThreadReadMode = false;
    Semaphore workerEvent;
    Semaphore dataLoadedEvent;
    std::uint32_t memoryPreLoadQueueSize = 3;
    std::int32_t lastRequestedTime = 0;
    bool lastRequestedTimeSet = false;
    std::mutex refMutex;
    std::mutex lastRequestedTimeMutex;
    std::mutex threadWorkingMutex;
    bool verbosePreLoad = false;

private:
    awCacheFileAccessor() = default;
    ~awCacheFileAccessor();
    awCacheFileAccessor(const awCacheFileAccessor&) = delete;
    awCacheFileAccessor& operator=(const awCacheFileAccessor&) = delete;

    awCacheChannel* channel(unsigned i) const { return i < channels.size() ? channels[i] : nullptr; }
    bool scanChannel(unsigned i, std::vector<int>& times, bool& listed);
    bool positionForRead(awCacheFileIO* io, int t, bool& opened);
    bool readTyped(awCacheFileIO* io, awCacheData::awCacheDataType type, void* data, unsigned n);
    // A caller asking for exactly one stored array of channel i at a stored time (`whole`) may have it read from
    // the file straight into its buffer on the memory route, instead of into the channel's memory and copied out.
    bool storedRead(unsigned i, int t, unsigned n, void*& data, unsigned& length, bool whole);
    bool memoryRouteRead(unsigned i, int t, unsigned n, void*& data, unsigned& length, bool whole);
    // The entry of one channel, when its count is the one asked, read into the caller's buffer and not kept.
    struct DirectRead
    {
        unsigned channel = 0;
        void* target = nullptr;
        unsigned count = 0;
        bool done = false;
    };
    bool readAllAtTime(int t, std::vector<int>& keep, awCacheFileIO* io, DirectRead* direct);
    // The last array read straight to a caller: asked again, it goes through memory, so a time read over and
    // over costs one search of the file, not one per read.
    bool mDirectSet = false;
    unsigned mDirectChannel = 0;
    int mDirectTime = 0;
    bool nextTimeOverChannels(int t, int& next) const;
    bool previousTimeOverChannels(int t, int& prev) const;
    // The worker gives up on a channel's time for good once a load of that time left the channel without it:
    // a reader waiting for it then fails instead of waiting for ever.
    void markPreLoadFailures(int t);
    bool preLoadFailed(unsigned i, int t);

    std::mutex mPreLoadFailedMutex;
    std::set<std::pair<unsigned, int>> mPreLoadFailed;

    // The array of the time last dropped from a channel's memory, kept to take the next time of the same
    // length: a fresh block per time would fault its pages in on every read.
    struct Spare
    {
        void* block = nullptr;
        unsigned length = 0;
        awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    };
    void makeRoom(unsigned i, const std::vector<int>& keep);
    void* takeSpare(unsigned i, awCacheData::awCacheDataType type, unsigned length);
    std::mutex mSpareMutex;
    std::vector<Spare> mSpares;
};
