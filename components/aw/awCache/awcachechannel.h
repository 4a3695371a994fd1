#pragma once
// One channel of a vertex cache: its name, interpretation, data type, sampling (regular: start, end and rate;
// irregular: an explicit sorted list of times) and the data items kept in memory, one per time.

#include <cstdint>
#include <mutex>
#include <vector>

#include "components/aw/awString/istring.h"

class awCacheData
{
public:
    enum awCacheDataType : std::int32_t {
        kUnknownData = 0,
        kDouble = 1,
        kDoubleArray = 2,
        kDoubleVectorArray = 3,
        kInt32Array = 4,
        kFloatArray = 5,
        kFloatVectorArray = 6,
    };

    explicit awCacheData(int t) : time(t) {}
    virtual ~awCacheData() = default;
    virtual void* cacheData() const = 0;
    virtual double cacheValue() const = 0;
    virtual unsigned cacheLength() const { return 0; }

    // True for the types 2 to 6, whose items hold arrays.
    static bool isArrayType(awCacheDataType type);
    // Bytes per array element; 0 for the types without arrays.
    static unsigned elementSize(awCacheDataType type);

    int time;
};

class awNumericCacheData : public awCacheData
{
public:
    awNumericCacheData(double value, int t) : awCacheData(t), mValue(value) {}
    void* cacheData() const override { return nullptr; }
    double cacheValue() const override { return mValue; }
    unsigned cacheLength() const override { return 0; }

private:
    double mValue;
};

// Does not own its array: the channel frees it when the channel's ownsArrays is set.
class awPtrCacheData : public awCacheData
{
public:
    awPtrCacheData(void* data, unsigned length, int t) : awCacheData(t), mData(data), mLength(length) {}
    void* cacheData() const override { return mData; }
    double cacheValue() const override { return 0.0; }
    unsigned cacheLength() const override { return mLength; }

private:
    void* mData;
    unsigned mLength;
};

class awCacheChannel
{
public:
    enum awCacheSamplingType : std::int32_t {
        kRegular = 0,
        kIrregular = 1,
    };

    enum awCacheInterpolation : std::int32_t {
        kNoInterpolation = 0,
        kPreviousSample = 1,
        kNextSample = 2,
        kLinear = 3,
        kCatmullRom = 4,
    };

    // An irregular grid grows into the time list only up to this many times; beyond, an off-grid time is
    // refused and the channel stays as it was.
    static constexpr std::int64_t kMaxExpandedGrid = std::int64_t(1) << 24;

    awCacheChannel();
    awCacheChannel(awString::IString name, awString::IString interpretation, awCacheData::awCacheDataType type);
    ~awCacheChannel();
    awCacheChannel(const awCacheChannel&) = delete;
    awCacheChannel& operator=(const awCacheChannel&) = delete;

    bool hasName(awString::IString n) const { return awString::equal(name, n); }
    bool hasInterpretation(awString::IString i) const { return awString::equal(interpretation, i); }
    awCacheData::awCacheDataType dataType() const { return cacheDataType; }

    void addDataTime(int t);
    void populateTimeList(int t);
    void setSamplingType(awCacheSamplingType s);
    bool hasTime(int t) const;
    bool isEmpty() const;
    unsigned getDataCount() const;
    bool getDataTime(unsigned k, int& t) const;
    bool getPreviousTime(int t, int& p) const;
    bool getNextTime(int t, int& q) const;
    bool copyCacheTimes(awCacheChannel* other);
    bool copyCacheTimes(std::vector<int>& out) const;

    bool addArrayData(void* data, unsigned length, bool copy, int time, bool recordTime);
    void addData(double value, int time);
    // The caller holds dataMutex. The channel takes the item.
    void addData(awCacheData* item);
    bool arrayDataForTime(void*& data, unsigned& length, int time);
    bool copyArrayDataForTime(void* target, unsigned length, int time);
    bool numericDataForTime(int time, double& value);
    bool hasDataInMemoryAtTime(int time, unsigned long& position, bool lock);
    unsigned getDataInMemoryCount();
    void makeRoomInMemoryCache(std::vector<int>& keep);
    void clearMemoryCache();
    // Frees the item's array when the channel owns arrays; the item stays. No lock.
    void freeData(awCacheData* item);

    awString::IString name;
    awString::IString interpretation;
    bool ownsArrays = false;
    // Read through dataType().
    awCacheData::awCacheDataType cacheDataType = awCacheData::kUnknownData;
    awCacheInterpolation interpolation = kPreviousSample;
    awCacheSamplingType samplingType = kRegular;
    std::int32_t samplingRate = 0;
    std::int32_t startTime = 0;
    std::int32_t endTime = -1;
    std::mutex dataMutex;
    // Sorted by time, at most one item per time; owned.
    std::vector<awCacheData*> memoryData;
    // Sorted ascending without repeats; one contiguous array searched by bisection.
    std::vector<std::int32_t> timeList;

private:
    void addIrregularTime(int t);
    void turnIrregular(int t);
    // Index of the item at `time` in memoryData, or -1.
    long findItem(int time) const;
};
