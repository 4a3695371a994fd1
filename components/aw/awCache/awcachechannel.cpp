/*
 * Tracks the times at which a cache channel has samples and holds the samples loaded in memory. A
 * regular channel describes its times by start, end and rate alone; a time that does not fit this
 * grid turns it into an irregular one with a sorted list. Samples sit in memoryData sorted by time
 * and are found by bisection. dataMutex guards the samples: the public data methods take it, while
 * findItem(), freeData() and the addData() that takes an item rely on their caller. The time
 * methods take no lock themselves.
 */
#include "components/aw/awCache/awcachechannel.h"

#include <algorithm>
#include <climits>
#include <cstring>

using awString::IString;

namespace {

// Time arithmetic is done in 64 bits and checked here before it is narrowed to the 32-bit fields.
inline bool fitsInt32(std::int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

void deleteArray(void* data, awCacheData::awCacheDataType type)
{
    // delete[] needs the element type the block was made with, so these cases must stay in step
    // with newArray().
    switch (type) {
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray:
        delete[] static_cast<double*>(data);
        break;
    case awCacheData::kInt32Array:
        delete[] static_cast<std::int32_t*>(data);
        break;
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray:
        delete[] static_cast<float*>(data);
        break;
    default:
        break;
    }
}

// A block of `length` elements, made with the element type's new[] so that deleteArray matches it.
void* newArray(awCacheData::awCacheDataType type, unsigned length)
{
    switch (type) {
    case awCacheData::kDoubleArray:
        return new double[length];
    case awCacheData::kDoubleVectorArray:
        // The length counts vectors, each of three numbers: 10 vectors take 30 doubles.
        return new double[size_t(length) * 3];
    case awCacheData::kInt32Array:
        return new std::int32_t[length];
    case awCacheData::kFloatArray:
        return new float[length];
    case awCacheData::kFloatVectorArray:
        return new float[size_t(length) * 3];
    default:
        return nullptr;
    }
}

// Floating-point types, single or array, blend between samples; integer arrays and unknown data
// hold the previous sample.
awCacheChannel::awCacheInterpolation interpolationFor(awCacheData::awCacheDataType type)
{
    switch (type) {
    case awCacheData::kDouble:
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray:
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray:
        return awCacheChannel::kLinear;
    default:
        return awCacheChannel::kPreviousSample;
    }
}

} // namespace

bool awCacheData::isArrayType(awCacheDataType type)
{
    // Relies on the array types being numbered without a gap, so a new one has to fall inside this
    // range.
    return type >= kDoubleArray && type <= kFloatVectorArray;
}

unsigned awCacheData::elementSize(awCacheDataType type)
{
    switch (type) {
    case kDoubleArray:
        return 8;
    case kDoubleVectorArray:
        return 24;
    case kInt32Array:
        return 4;
    case kFloatArray:
        return 4;
    case kFloatVectorArray:
        return 12;
    default:
        return 0;
    }
}

awCacheChannel::awCacheChannel() = default;

awCacheChannel::awCacheChannel(IString n, IString i, awCacheData::awCacheDataType type)
    : name(std::move(n)), interpretation(std::move(i)), cacheDataType(type), interpolation(interpolationFor(type))
{
}

awCacheChannel::~awCacheChannel()
{
    clearMemoryCache();
}

// ---- times ----

void awCacheChannel::addIrregularTime(int t)
{
    // With no time listed, startTime and endTime carry nothing to compare with, so both are taken
    // from `t`.
    if (timeList.empty()) {
        startTime = t;
        endTime = t;
        timeList.push_back(t);
        return;
    }
    if (t < startTime)
        startTime = t;
    if (t > endTime)
        endTime = t;
    // Times mostly arrive in order: appending needs no search.
    if (t > timeList.back()) {
        timeList.push_back(t);
        return;
    }
    // A time already listed is not added again, which keeps the list strictly ascending for the
    // binary searches.
    auto at = std::lower_bound(timeList.begin(), timeList.end(), t);
    if (at == timeList.end() || *at != t)
        timeList.insert(at, t);
}

void awCacheChannel::turnIrregular(int t)
{
    const std::int64_t S = startTime;
    const std::int64_t E = endTime;
    const std::int64_t R = samplingRate;
    if (R <= 0) {
        // No grid to expand: the channel turns irregular and keeps no time.
        samplingType = kIrregular;
        return;
    }
    // Start 0, end 10 and rate 5 give 10 / 5 + 1 = 3 times: 0, 5 and 10.
    const std::int64_t count = (E - S) / R + 1;
    if (count > kMaxExpandedGrid)
        return; // refused: the channel stays as it was
    samplingType = kIrregular;
    std::vector<std::int32_t> grid;
    grid.reserve(size_t(count) + 1);
    for (std::int64_t k = 0; k < count; ++k)
        grid.push_back(std::int32_t(S + k * R));
    timeList.swap(grid);
    timeList.erase(std::unique(timeList.begin(), timeList.end()), timeList.end());
    // The end moves back to the last grid time if it was off the grid: 0 to 11 at rate 5 ends at
    // 10. addIrregularTime() then widens the bounds for `t` if needed.
    startTime = timeList.front();
    endTime = timeList.back();
    addIrregularTime(t);
}

void awCacheChannel::addDataTime(int t)
{
    // For a new regular channel, 10 sets start and end, 20 sets the rate to 10, and 30 moves the
    // end. Adding 35 then breaks the grid, and the channel becomes irregular with 10, 20, 30 and
    // 35.
    if (samplingType == kIrregular) {
        addIrregularTime(t);
        return;
    }
    const std::int64_t S = startTime;
    const std::int64_t E = endTime;
    const std::int64_t R = samplingRate;
    const std::int64_t T = t;
    // An end before the start marks the empty regular channel. The rate stays 0 until a second,
    // different time fixes the spacing.
    if (E < S) {
        startTime = t;
        endTime = t;
        samplingRate = 0;
        return;
    }
    if (E == S) {
        if (T == S)
            return;
        std::int64_t rate = T > S ? T - S : E - T;
        // For example, -2000000000 and 2000000000 are 4000000000 apart, more than 32 signed bits
        // hold.
        if (!fitsInt32(rate)) {
            // The spacing does not fit the rate: both times go to the list instead.
            samplingType = kIrregular;
            timeList.clear();
            addIrregularTime(startTime);
            addIrregularTime(t);
            return;
        }
        if (T > S)
            endTime = t;
        else
            startTime = t;
        samplingRate = std::int32_t(rate);
        return;
    }
    // The grid grows by exactly one step at either end, and a time already on it changes nothing.
    // Anything else, such as a skipped step, goes to turnIrregular().
    if (R > 0) {
        if (T < S && S - T == R) {
            startTime = t;
            return;
        }
        if (T >= S && T <= E && (T - S) % R == 0)
            return;
        if (T > E && T - E == R) {
            endTime = t;
            return;
        }
    }
    turnIrregular(t);
}

void awCacheChannel::populateTimeList(int t)
{
    if (samplingType != kIrregular || samplingRate <= 0)
        return;
    // The bounds are copied before the loop because the first addIrregularTime() on an empty list
    // sets both startTime and endTime to that one time.
    const std::int64_t S = startTime;
    const std::int64_t E = endTime;
    const std::int64_t R = samplingRate;
    const std::int64_t count = E < S ? 0 : (E - S) / R + 1;
    if (count > kMaxExpandedGrid)
        return;
    // Grid times merge with those already listed, since addIrregularTime() skips repeats.
    for (std::int64_t k = 0; k < count; ++k)
        addIrregularTime(std::int32_t(S + k * R));
    addIrregularTime(t);
}

void awCacheChannel::setSamplingType(awCacheSamplingType s)
{
    // Start, end and rate keep their values here; a channel made regular is described by them from
    // now on.
    samplingType = s;
    if (s == kRegular)
        timeList.clear();
}

bool awCacheChannel::hasTime(int t) const
{
    if (samplingType == kIrregular)
        return std::binary_search(timeList.begin(), timeList.end(), t);
    const std::int64_t S = startTime;
    const std::int64_t E = endTime;
    const std::int64_t R = samplingRate;
    // A single time has rate 0 and would be turned away by the rate check below, so it is matched
    // first.
    if (S == t && t == E)
        return true;
    if (E < S || R <= 0 || t < S || t > E)
        return false;
    return (std::int64_t(t) - S) % R == 0;
}

bool awCacheChannel::isEmpty() const
{
    return samplingType == kIrregular ? timeList.empty() : endTime < startTime;
}

unsigned awCacheChannel::getDataCount() const
{
    if (samplingType == kIrregular)
        return unsigned(timeList.size());
    const std::int64_t S = startTime;
    const std::int64_t E = endTime;
    const std::int64_t R = samplingRate;
    if (E < S)
        return 0;
    if (E == S)
        return 1;
    if (R <= 0)
        return 0;
    std::int64_t count = (E - S) / R + 1;
    return count > std::int64_t(UINT32_MAX) ? UINT32_MAX : unsigned(count);
}

bool awCacheChannel::getDataTime(unsigned k, int& t) const
{
    unsigned count = getDataCount();
    if (k >= count)
        return false;
    if (count == 1) {
        t = startTime;
        return true;
    }
    if (samplingType == kIrregular) {
        t = timeList[k];
        return true;
    }
    // Start 10 and rate 5 give 20 for k = 2. The product is formed in 64 bits because a large k
    // could overflow an int.
    std::int64_t v = std::int64_t(startTime) + std::int64_t(k) * samplingRate;
    if (!fitsInt32(v))
        return false;
    t = std::int32_t(v);
    return true;
}

bool awCacheChannel::getPreviousTime(int t, int& p) const
{
    if (t <= startTime)
        return false;
    if (t > endTime) {
        p = endTime;
        return true;
    }
    if (samplingType == kIrregular) {
        auto at = std::lower_bound(timeList.begin(), timeList.end(), t);
        if (at == timeList.begin())
            return false;
        p = *(at - 1);
        return true;
    }
    const std::int64_t S = startTime;
    const std::int64_t R = samplingRate;
    if (R <= 0)
        return false;
    // The -1 makes the result strictly earlier than `t`. With start 0 and rate 5, t = 10 gives (9
    // / 5) * 5 = 5, and t = 7 also gives 5.
    p = std::int32_t(S + ((std::int64_t(t) - S - 1) / R) * R);
    return true;
}

bool awCacheChannel::getNextTime(int t, int& q) const
{
    if (t < startTime) {
        q = startTime;
        return true;
    }
    if (t >= endTime)
        return false;
    if (samplingType == kIrregular) {
        auto at = std::upper_bound(timeList.begin(), timeList.end(), t);
        if (at == timeList.end())
            return false;
        q = *at;
        return true;
    }
    const std::int64_t S = startTime;
    const std::int64_t R = samplingRate;
    if (R <= 0)
        return false;
    // Steps to the next grid time strictly after `t`. With start 0 and rate 5, t = 7 gives 7 + 5 -
    // 2 = 10, and t = 10 gives 15.
    std::int64_t v = std::int64_t(t) + R - ((std::int64_t(t) - S) % R);
    if (!fitsInt32(v))
        return false;
    q = std::int32_t(v);
    return true;
}

bool awCacheChannel::copyCacheTimes(awCacheChannel* other)
{
    if (!other || samplingType != kIrregular || other->samplingType == kRegular)
        return false;
    if (other != this)
        timeList = other->timeList;
    return true;
}

bool awCacheChannel::copyCacheTimes(std::vector<int>& out) const
{
    if (samplingType != kIrregular)
        return false;
    out.assign(timeList.begin(), timeList.end());
    return true;
}

// ---- memory data ----

long awCacheChannel::findItem(int time) const
{
    // The caller holds dataMutex. The index stays valid only until an item is inserted or removed.
    auto at = std::lower_bound(memoryData.begin(), memoryData.end(), time,
                               [](const awCacheData* item, int t) { return item->time < t; });
    if (at == memoryData.end() || (*at)->time != time)
        return -1;
    return long(at - memoryData.begin());
}

void awCacheChannel::freeData(awCacheData* item)
{
    // Ownership is one flag for the whole channel, not a mark on each item, so borrowed arrays are
    // left to their owner.
    if (!item || !ownsArrays || !awCacheData::isArrayType(cacheDataType))
        return;
    if (void* data = item->cacheData())
        deleteArray(data, cacheDataType);
}

void awCacheChannel::addData(awCacheData* item)
{
    if (!item)
        return;
    auto at = std::lower_bound(memoryData.begin(), memoryData.end(), item->time,
                               [](const awCacheData* i, int t) { return i->time < t; });
    if (at != memoryData.end() && (*at)->time == item->time) {
        // The array goes before the item, because the item holds the only pointer to it here.
        freeData(*at);
        delete *at;
        *at = item;
        return;
    }
    memoryData.insert(at, item);
}

bool awCacheChannel::addArrayData(void* data, unsigned length, bool copy, int time, bool recordTime)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    void* stored = data;
    // With `copy` set, the caller keeps its buffer and the channel stores a block of its own. For
    // types without arrays the pointer is stored as given, and freeData() never frees it.
    if (copy && awCacheData::isArrayType(cacheDataType)) {
        stored = newArray(cacheDataType, length);
        if (data && length)
            std::memcpy(stored, data, size_t(length) * awCacheData::elementSize(cacheDataType));
    }
    addData(new awPtrCacheData(stored, length, time));
    if (recordTime)
        addDataTime(time);
    // Set only after addData(), so that an item replaced at the same time is freed under the flag
    // that was in force before this call.
    ownsArrays = copy;
    return true;
}

void awCacheChannel::addData(double value, int time)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    ownsArrays = false;
    // This is the overload that takes no lock; std::mutex is not recursive, so a locking one could
    // not be called here.
    addData(new awNumericCacheData(value, time));
    addDataTime(time);
}

bool awCacheChannel::arrayDataForTime(void*& data, unsigned& length, int time)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    long i = findItem(time);
    if (i < 0)
        return false;
    // The caller gets the stored pointer, not a copy. It is usable only while the item stays in
    // the channel, and the lock is released on return.
    data = memoryData[size_t(i)]->cacheData();
    length = memoryData[size_t(i)]->cacheLength();
    return true;
}

bool awCacheChannel::copyArrayDataForTime(void* target, unsigned length, int time)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    long i = findItem(time);
    if (i < 0 || !target || !awCacheData::isArrayType(cacheDataType))
        return false;
    const awCacheData* item = memoryData[size_t(i)];
    // The length must match exactly. The target needs room for length times the element size: 4
    // float vectors take 48 bytes.
    if (item->cacheLength() != length || !item->cacheData())
        return false;
    std::memcpy(target, item->cacheData(), size_t(length) * awCacheData::elementSize(cacheDataType));
    return true;
}

bool awCacheChannel::numericDataForTime(int time, double& value)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    long i = findItem(time);
    if (i < 0)
        return false;
    // An item that holds a pointer answers 0.0 here, and the call still returns true.
    value = memoryData[size_t(i)]->cacheValue();
    return true;
}

bool awCacheChannel::hasDataInMemoryAtTime(int time, unsigned long& position, bool lock)
{
    // Passing false for `lock` is for a caller that already holds dataMutex, since locking it
    // twice on one thread is undefined.
    std::unique_lock<std::mutex> guard(dataMutex, std::defer_lock);
    if (lock)
        guard.lock();
    long i = findItem(time);
    if (i < 0)
        return false;
    position = static_cast<unsigned long>(i);
    return true;
}

unsigned awCacheChannel::getDataInMemoryCount()
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return unsigned(memoryData.size());
}

void awCacheChannel::makeRoomInMemoryCache(std::vector<int>& keep)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    // Removes at most one item, the earliest whose time is not in `keep`. If all times are kept,
    // nothing is removed.
    for (auto it = memoryData.begin(); it != memoryData.end(); ++it) {
        if (!keep.empty() && std::find(keep.begin(), keep.end(), (*it)->time) != keep.end())
            continue;
        freeData(*it);
        delete *it;
        memoryData.erase(it);
        // Returning at once matters: erase() has invalidated the iterator.
        return;
    }
}

void awCacheChannel::clearMemoryCache()
{
    std::lock_guard<std::mutex> lock(dataMutex);
    // Only the loaded samples go. The sampling times stay, so hasTime() still answers for data
    // that is no longer in memory.
    for (awCacheData* item : memoryData) {
        freeData(item);
        delete item;
    }
    memoryData.clear();
}
