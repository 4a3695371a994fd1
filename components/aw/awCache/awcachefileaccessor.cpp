/*
 * Stores and reads sampled array channels kept in one data file or in one file per sample time,
 * with an XML description beside them, and blends neighbouring samples for times in between. A
 * read tries the stored sample first, from the channels' own arrays, the memory window or the
 * file, and falls back to interpolation. The memory window is filled in whole-time passes, either
 * by the calling thread or by a detached worker with its own reader; the two share the channels,
 * the last requested time, a mode flag and two semaphores. Times of irregular channels are found
 * by scanning the files when first needed. Writing runs as beginWriteAtTime, addArrayData for the
 * channels, endWriteAtTime, and endFileWrite at the end for the description.
 */
#include "components/aw/awCache/awcachefileaccessor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "components/aw/awCache/awcachedescriptionio.h"
#include "components/aw/awCache/awcachefileiffio.h"
#include "components/aw/awOS/file.h"
#include "components/aw/awOS/filename.h"

namespace {

// Values per element: three for the vector types.
unsigned awAccValuesPerElement(awCacheData::awCacheDataType type)
{
    return type == awCacheData::kDoubleVectorArray || type == awCacheData::kFloatVectorArray ? 3u : 1u;
}

// A block the channel may own: made with the element type's new[], as the channel frees it.
void* awAccNewArray(awCacheData::awCacheDataType type, unsigned n)
{
    // The count is widened before the multiplication: with a 64-bit size_t, 2,000,000,000 vectors
    // give 6,000,000,000 values instead of wrapping in 32 bits.
    std::size_t values = std::size_t(n) * awAccValuesPerElement(type);
    switch (type) {
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray:
        // An empty array still gets a one-value block, so null from this function means a failed
        // allocation or a type without arrays, not a count of zero.
        return new (std::nothrow) double[values ? values : 1];
    case awCacheData::kInt32Array:
        return new (std::nothrow) std::int32_t[values ? values : 1];
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray:
        return new (std::nothrow) float[values ? values : 1];
    default:
        return nullptr;
    }
}

// Counterpart of awAccNewArray. The type must be the one the block was made with, because delete[]
// has to use the same element type as new[]. A null block is accepted, which the failure path of
// readAllAtTime and emptied spares rely on.
void awAccDeleteArray(awCacheData::awCacheDataType type, void* block)
{
    switch (type) {
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray:
        delete[] static_cast<double*>(block);
        break;
    case awCacheData::kInt32Array:
        delete[] static_cast<std::int32_t*>(block);
        break;
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray:
        delete[] static_cast<float*>(block);
        break;
    default:
        break;
    }
}

// Frees blocks that allocateDataForChannel got from malloc. The arrays kept by channels and spares
// come from new[] and must go through awAccDeleteArray instead.
struct awAccFree
{
    void operator()(void* p) const { std::free(p); }
};
using awAccBlock = std::unique_ptr<void, awAccFree>;

// Like atol: leading blanks, a sign, then decimal digits; 0 when there are none. Saturates far outside int32
// so that the caller can refuse the value instead of wrapping it.
std::int64_t awAccAtol(const std::wstring& text, std::size_t from, std::size_t to)
{
    std::size_t k = from;
    while (k < to && std::iswspace(wint_t(text[k])))
        ++k;
    bool negative = false;
    if (k < to && (text[k] == L'+' || text[k] == L'-'))
        negative = text[k++] == L'-';
    std::int64_t value = 0;
    // The cap of 2^40 is applied after each digit, so the running value stays below about 2^44
    // however long the digit string is, yet lies far enough beyond int32 for the caller's range
    // test to see it. Text such as "12ab" gives 12, as the loop ends at the first other character.
    for (; k < to && text[k] >= L'0' && text[k] <= L'9'; ++k)
        value = std::min<std::int64_t>(value * 10 + (text[k] - L'0'), std::int64_t(1) << 40);
    return negative ? -value : value;
}

// stat follows symbolic links, so a link to a regular file counts as one. A missing file and a
// path without a UTF-8 form both give false.
bool awAccIsRegularFile(const awString::IString& path)
{
    struct stat st;
    const char* name = path.asUTF8();
    return name && ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// Blends in double for float arrays too, and narrows the result just once. A weight of 0 gives a
// and a weight of 1 gives b; with a = 10, b = 20 and w = 0.25 the result is 12.5.
template <class T> void awAccLinear(T* out, const T* a, const T* b, std::size_t count, double w)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = T(double(b[k]) * w + double(a[k]) * (1.0 - w));
}

// The result is cut toward zero, not rounded: 1 and 2 at w = 0.75 blend to 1.75 and store 1, while
// -1 and -2 store -1.
void awAccLinearInt(std::int32_t* out, const std::int32_t* a, const std::int32_t* b, std::size_t count, double w)
{
    // Between two int32 values the blend stays inside int32, so the truncation is defined.
    for (std::size_t k = 0; k < count; ++k)
        out[k] = std::int32_t(double(b[k]) * w + double(a[k]) * (1.0 - w));
}

// The first test is written as a negated "greater than" so that NaN falls into it as well; NaN
// then becomes 0 and values at or below the lower bound become INT_MIN.
std::int32_t awAccTruncToInt(float v)
{
    // A spline overshoots its samples; the truncation is clamped to int32 rather than left undefined.
    if (!(v > -2147483648.0f))
        return v != v ? 0 : INT_MIN;
    // The bound is 2^31 because INT_MAX itself has no exact float; the nearest float is already
    // one too large to convert.
    if (v >= 2147483648.0f)
        return INT_MAX;
    return std::int32_t(v);
}

} // namespace

// The signal is counted, so one that arrives before the other side waits is not lost.
void awCacheFileAccessor::Semaphore::signal()
{
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCount;
    mCondition.notify_one();
}

// One call takes one signal. Signals pile up, so a wait may return at once for an event that was
// already dealt with; callers therefore wait in a loop and test their own condition again.
void awCacheFileAccessor::Semaphore::wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mCondition.wait(lock, [this] { return mCount > 0; });
    --mCount;
}

awCacheFileAccessor* awCacheFileAccessor::createAwCacheFileAccessor()
{
    return new awCacheFileAccessor();
}

awCacheFileAccessor::~awCacheFileAccessor()
{
    // The channels go first, then the readers; a file still open in the main reader is closed
    // before its reader is deleted.
    for (awCacheChannel* c : channels)
        delete c;
    if (fileAccessor && fileAccessor->isValid())
        fileAccessor->close();
    delete fileAccessor;
    delete threadFileAccessor;
    // A spare remembers the type its array was made with, which is what picks the matching
    // delete[]. A spare already handed out has a null block and costs nothing here.
    for (Spare& spare : mSpares)
        awAccDeleteArray(spare.type, spare.block);
}

void awCacheFileAccessor::ref()
{
    std::lock_guard<std::mutex> lock(refMutex);
    ++refCount;
}

// The object goes when the count is already zero on entry, so the count stands for the holders
// besides the last one. With a count of 1, the first call brings it to 0 and the second deletes.
void awCacheFileAccessor::unref()
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(refMutex);
        if (refCount == 0)
            last = true;
        else
            --refCount;
    }
    // Deletion waits until the lock is released, since refMutex is a member and would otherwise be
    // destroyed while held.
    if (last)
        delete this;
}

// ---- Description, names and channels ----

bool awCacheFileAccessor::readDescriptionFile(awString::IString baseName, awString::IString location)
{
    // Location and base name are taken over before the file is read, so they stay changed when the
    // read fails. The layout, format and channels are touched after a successful read.
    storageLocation = location;
    baseFileName = baseName;
    awCacheDescriptionIO description(constructDescriptionFileFullPath(location, baseName));
    if (!description.readFile())
        return false;
    // From here on reads go to the data files instead of expecting the arrays in the channels.
    inMemory = false;
    distribution = description.cacheType();
    cacheFormat = description.cacheFormat();
    timePerFrame = description.timePerFrame;
    // The texts are appended to those already held, so reading a second description into the same
    // object adds to the first.
    for (unsigned k = 0; k < description.headerInfoCount(); ++k) {
        awString::IString text;
        description.headerInfo(k, text);
        descriptionInfo.push_back(text);
    }
    for (unsigned k = 0; k < description.numChannels(); ++k) {
        awString::IString name, interpretation;
        awCacheData::awCacheDataType type = awCacheData::kUnknownData;
        description.channelName(k, name);
        description.channelInterpretation(k, interpretation);
        description.channelType(k, type);
        unsigned index = 0;
        // A name that is already present is refused, so the first record of a name wins and a
        // later one is passed over together with its sampling and range.
        if (!addChannel(name, interpretation, type, index))
            continue;
        awCacheChannel* c = channels[index];
        // This sets the type on the channel itself rather than through setChannelSamplingType,
        // which would scan the data files at once. The scan is left to the first call that needs
        // the times.
        c->setSamplingType(description.samplingType(k));
        c->samplingRate = description.samplingRate(k);
        c->startTime = description.channelStartTime(k);
        c->endTime = description.channelEndTime(k);
    }
    return true;
}

// The parts are joined without a separator, so a location other than the empty one must end with
// its own: "cache/" and "sim" give "cache/sim.xml".
awString::IString awCacheFileAccessor::constructDescriptionFileFullPath(awString::IString location,
                                                                        awString::IString base)
{
    awString::IString path(location);
    path.append(base);
    path.append(L".xml");
    return path;
}

namespace {
// The data files' extension: the reader's own, or the one its format would give before it exists. Only "mc" or
// "mcx": no text from a description becomes part of a path.
awString::IString awAccExtension(awCacheFileIO* io, const awString::IString& format)
{
    if (io)
        return io->extension();
    return awString::IString(format.str() == L"mcx" ? L"mcx" : L"mc");
}
} // namespace

awString::IString awCacheFileAccessor::constructDataFilePathForOneFile()
{
    awString::IString path(storageLocation);
    path.append(baseFileName);
    path.append(L'.');
    path.append(awAccExtension(fileAccessor, cacheFormat));
    return path;
}

// Gives the file name for a time, the inverse of the parsing in searchDirectoryForDataTimes. With
// 250 ticks per frame and base name "sim", time 500 gives "simFrame2.mc" and time 510 gives
// "simFrame2Tick10.mc"; a whole frame carries no tick part.
awString::IString awCacheFileAccessor::constructDataFilePathForOneFilePerFrame(int time)
{
    // Without a positive number of ticks per frame there is no frame to compute; the empty path
    // also avoids a division by zero.
    if (timePerFrame <= 0)
        return awString::IString();
    int frame = time / timePerFrame;
    int tick = time % timePerFrame;
    wchar_t numbers[64];
    if (tick > 0)
        std::swprintf(numbers, 64, L"Frame%dTick%d.", frame, tick);
    else
        std::swprintf(numbers, 64, L"Frame%d.", frame);
    awString::IString path(storageLocation);
    path.append(baseFileName);
    path.append(numbers);
    path.append(awAccExtension(fileAccessor, cacheFormat));
    return path;
}

bool awCacheFileAccessor::addChannel(awString::IString name, awString::IString interpretation,
                                     awCacheData::awCacheDataType type, unsigned& index)
{
    // Set before the duplicate test, so after a refusal the index equals the channel count and
    // points at no channel. Use hasChannelByName to find the one that already has the name.
    index = numChannels();
    unsigned existing = 0;
    if (hasChannelByName(name, existing))
        return false;
    channels.push_back(new awCacheChannel(name, interpretation, type));
    return true;
}

// Copies the definition of a channel, its range, sampling and known times, but none of its arrays.
bool awCacheFileAccessor::addChannel(const awCacheChannel& source, unsigned& index)
{
    if (!addChannel(source.name, source.interpretation, source.dataType(), index))
        return false;
    awCacheChannel* c = channels[index];
    c->startTime = source.startTime;
    c->endTime = source.endTime;
    c->samplingRate = source.samplingRate;
    c->samplingType = source.samplingType;
    // Just an irregular channel depends on a list of times; for a regular one the range and rate
    // copied above describe the samples.
    if (c->samplingType == awCacheChannel::kIrregular && source.samplingType == awCacheChannel::kIrregular)
        c->timeList = source.timeList;
    return true;
}

// A linear search in channel order. The index is left as it was when the name is not found.
bool awCacheFileAccessor::hasChannelByName(awString::IString name, unsigned& index) const
{
    for (unsigned k = 0; k < channels.size(); ++k)
        if (channels[k]->hasName(name)) {
            index = k;
            return true;
        }
    return false;
}

void awCacheFileAccessor::getDescriptionInfo(unsigned i, awString::IString& text) const
{
    if (i < descriptionInfo.size())
        text = descriptionInfo[i];
}

// This and the similar getters and setters below answer false for an index without a channel and
// then leave the output untouched, so a caller can preset a default.
bool awCacheFileAccessor::channelName(unsigned i, awString::IString& name) const
{
    awCacheChannel* c = channel(i);
    if (c)
        name = c->name;
    return c != nullptr;
}

bool awCacheFileAccessor::channelInterpretation(unsigned i, awString::IString& interpretation) const
{
    awCacheChannel* c = channel(i);
    if (c)
        interpretation = c->interpretation;
    return c != nullptr;
}

bool awCacheFileAccessor::channelDataType(unsigned i, awCacheData::awCacheDataType& type) const
{
    awCacheChannel* c = channel(i);
    if (c)
        type = c->dataType();
    return c != nullptr;
}

bool awCacheFileAccessor::isArrayData(unsigned i) const
{
    awCacheChannel* c = channel(i);
    return c && awCacheData::isArrayType(c->dataType());
}

bool awCacheFileAccessor::isChannelSamplingRegular(unsigned i) const
{
    awCacheChannel* c = channel(i);
    return c && c->samplingType == awCacheChannel::kRegular;
}

// Unlike its neighbours this fails for an existing channel too: one that is not regular has no
// rate, so the rate is set to 0 and the answer is false.
bool awCacheFileAccessor::channelSamplingRate(unsigned i, int& rate) const
{
    awCacheChannel* c = channel(i);
    if (!c)
        return false;
    if (c->samplingType != awCacheChannel::kRegular) {
        rate = 0;
        return false;
    }
    rate = c->samplingRate;
    return true;
}

bool awCacheFileAccessor::setChannelSamplingRate(unsigned i, int rate)
{
    awCacheChannel* c = channel(i);
    if (c)
        c->samplingRate = rate;
    return c != nullptr;
}

bool awCacheFileAccessor::getChannelStartTime(unsigned i, int& time) const
{
    awCacheChannel* c = channel(i);
    if (c)
        time = c->startTime;
    return c != nullptr;
}

bool awCacheFileAccessor::setChannelStartTime(unsigned i, int time)
{
    awCacheChannel* c = channel(i);
    if (c)
        c->startTime = time;
    return c != nullptr;
}

bool awCacheFileAccessor::getChannelEndTime(unsigned i, int& time) const
{
    awCacheChannel* c = channel(i);
    if (c)
        time = c->endTime;
    return c != nullptr;
}

bool awCacheFileAccessor::setChannelEndTime(unsigned i, int time)
{
    awCacheChannel* c = channel(i);
    if (c)
        c->endTime = time;
    return c != nullptr;
}

bool awCacheFileAccessor::channelSamplingType(unsigned i, awCacheChannel::awCacheSamplingType& type) const
{
    awCacheChannel* c = channel(i);
    if (c)
        type = c->samplingType;
    return c != nullptr;
}

bool awCacheFileAccessor::setChannelSamplingType(unsigned i, awCacheChannel::awCacheSamplingType type)
{
    awCacheChannel* c = channel(i);
    if (!c)
        return false;
    c->setSamplingType(type);
    // An irregular channel is useful only with its list of times, so the files are scanned right
    // away. The result tells that the channel exists, not that the scan found samples.
    if (type == awCacheChannel::kIrregular)
        scanForData(i);
    return true;
}

bool awCacheFileAccessor::channelInterpolation(unsigned i, awCacheChannel::awCacheInterpolation& interpolation) const
{
    awCacheChannel* c = channel(i);
    if (c)
        interpolation = c->interpolation;
    return c != nullptr;
}

bool awCacheFileAccessor::setChannelInterpolation(unsigned i, awCacheChannel::awCacheInterpolation interpolation)
{
    awCacheChannel* c = channel(i);
    if (c)
        c->interpolation = interpolation;
    return c != nullptr;
}

// Returns an uninitialised block for n elements that the caller must release with free, or null
// for a missing channel, a type without arrays or a failed allocation. A count of 0 still gives a
// block, so null keeps that meaning.
void* awCacheFileAccessor::allocateDataForChannel(unsigned i, unsigned n)
{
    awCacheChannel* c = channel(i);
    if (!c || !awCacheData::isArrayType(c->dataType()))
        return nullptr;
    std::size_t bytes = std::size_t(n) * awCacheData::elementSize(c->dataType());
    return std::malloc(bytes ? bytes : 1);
}

// ---- Sample times ----

bool awCacheFileAccessor::scanChannel(unsigned i, std::vector<int>& times, bool& listed)
{
    // The index is not checked here; scanForData tests it first and scanForAllData stays inside
    // the list.
    awCacheChannel* c = channels[i];
    // Makes repeated calls cheap: regular channels need no scan, and an irregular one that has
    // times is not scanned again. One for which nothing was found stays empty and is scanned anew
    // on the next call.
    if (c->samplingType != awCacheChannel::kIrregular || !c->isEmpty())
        return true;
    if (distribution == kOneFile)
        return searchFileForData(i);
    if (distribution != kOneFilePerFrame)
        return true;
    // The folder listing is shared through the caller's vector and flag, so scanForAllData reads
    // the folder once however many channels need it.
    if (!listed) {
        if (!searchDirectoryForDataTimes(times))
            return false;
        // The listing comes in no order; sorted, every time joins the channel's list at its end.
        std::sort(times.begin(), times.end());
        // Two files can stand for one time, as "simFrame2.mc" and "simFrame02.mc" both parse to
        // frame 2; the sorted order puts such repeats side by side for unique.
        times.erase(std::unique(times.begin(), times.end()), times.end());
        listed = true;
    }
    if (!fileAccessor)
        return false;
    // A file for a time does not prove that this channel was written at that time, so the files
    // are opened one by one and the time is added only where the channel's name is found. A file
    // that does not open is passed over without failing the scan.
    for (int t : times) {
        if (fileAccessor->open(constructDataFilePathForOneFilePerFrame(t))) {
            if (fileAccessor->beginReadChunk() && fileAccessor->findChannelName(c->name))
                c->addDataTime(t);
        }
        fileAccessor->close();
    }
    return true;
}

bool awCacheFileAccessor::scanForData(unsigned i)
{
    if (!channel(i))
        return false;
    std::vector<int> times;
    bool listed = false;
    return scanChannel(i, times, listed);
}

// Stops at the first channel whose scan fails; the channels after it are then not scanned by this
// call.
bool awCacheFileAccessor::scanForAllData()
{
    std::vector<int> times;
    bool listed = false;
    for (unsigned i = 0; i < channels.size(); ++i)
        if (!scanChannel(i, times, listed))
            return false;
    return true;
}

// Walks the single data file from its start, block by block, and notes the times of the blocks
// that hold the channel. It uses the shared reader, so the reader's earlier position is lost and
// later reads have to search for their time again.
bool awCacheFileAccessor::searchFileForData(unsigned i)
{
    awCacheChannel* c = channel(i);
    if (!c || distribution != kOneFile || !fileAccessor || !fileAccessor->isValid())
        return false;
    fileAccessor->rewind();
    for (;;) {
        if (!fileAccessor->beginReadChunk())
            break;
        int t = 0;
        if (!fileAccessor->readNextTime(t))
            break;
        if (fileAccessor->findChannelName(c->name))
            c->addDataTime(t);
        // Leaves the block whether or not the name was found, so that the next beginReadChunk
        // meets the following block rather than the inside of this one.
        fileAccessor->endReadChunk();
    }
    return true;
}

bool awCacheFileAccessor::searchDirectoryForDataTimes(std::vector<int>& times)
{
    times.clear();
    // An empty location names the work folder, as the file names themselves then do.
    awString::IString folder = storageLocation.length() ? storageLocation : awString::IString(L".");
    std::unique_ptr<awOS::File> dir(awOS::FileFactory::getFileFactory()->getFile(folder));
    if (!dir || !dir->isDirectory())
        return false;
    std::vector<awString::IString> entries;
    if (dir->readDir(entries, false).code() != 0)
        return false;
    // The accepted range runs from the earliest start to the latest end over the channels, so
    // files of the same base name outside the described range are ignored.
    std::int64_t low = 0, high = 0;
    for (unsigned k = 0; k < channels.size(); ++k) {
        low = k == 0 ? channels[k]->startTime : std::min<std::int64_t>(low, channels[k]->startTime);
        high = k == 0 ? channels[k]->endTime : std::max<std::int64_t>(high, channels[k]->endTime);
    }
    std::wstring prefix = baseFileName.str() + L"Frame";
    for (const awString::IString& entry : entries) {
        const std::wstring& name = entry.str();
        if (name == L"." || name == L".." || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::wstring trunk = awOS::Filename(entry).baseTrunk().str();
        // The offsets below index into the trunk, not the full entry, so the prefix has to hold
        // for the trunk as well.
        if (trunk.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Splits the trunk into frame and tick numbers: with base name "sim" and 250 ticks per
        // frame, "simFrame2Tick10" gives 2 * 250 + 10 = 510. The 4 added further down steps over
        // the word "Tick"; without that word the tick is 0.
        std::size_t tick = trunk.find(L"Tick", prefix.size());
        std::int64_t frameNumber = awAccAtol(trunk, prefix.size(), tick == std::wstring::npos ? trunk.size() : tick);
        std::int64_t tickNumber = tick == std::wstring::npos ? 0 : awAccAtol(trunk, tick + 4, trunk.size());
        std::int64_t t = frameNumber * std::int64_t(timePerFrame) + tickNumber;
        // The sum is kept in 64 bits up to this test, so with 250 ticks per frame an oversized
        // number in a file name is refused instead of wrapping to a time that looks valid.
        if (t < INT_MIN || t > INT_MAX || t < low || t > high)
            continue;
        // Only regular files hold data; a folder or a device of that name is passed over.
        awString::IString path(storageLocation);
        path.append(entry);
        if (!awAccIsRegularFile(path))
            continue;
        times.push_back(int(t));
    }
    return true;
}

unsigned awCacheFileAccessor::getDataCount(unsigned i)
{
    if (!channel(i))
        return 0;
    // The list of an irregular channel may not have been built yet, so the scan comes before the
    // question; the two methods below follow the same order.
    scanForData(i);
    return channels[i]->getDataCount();
}

bool awCacheFileAccessor::getDataTime(unsigned i, unsigned k, int& time)
{
    if (!channel(i))
        return false;
    scanForData(i);
    return channels[i]->getDataTime(k, time);
}

bool awCacheFileAccessor::getNextTimeWithData(unsigned i, int t, int& next)
{
    if (!channel(i))
        return false;
    scanForData(i);
    return channels[i]->getNextTime(t, next);
}

// Takes the smallest of the channels' next times: if one channel continues at 300 and another at
// 275, the answer is 275. It does not scan, so irregular channels must have been scanned before;
// the output is meaningful only when true is returned.
bool awCacheFileAccessor::nextTimeOverChannels(int t, int& next) const
{
    bool found = false;
    for (awCacheChannel* c : channels) {
        int q = 0;
        if (c->getNextTime(t, q) && (!found || q < next)) {
            next = q;
            found = true;
        }
    }
    return found;
}

// The mirror of nextTimeOverChannels: the latest of the channels' earlier times, again without a
// scan of its own.
bool awCacheFileAccessor::previousTimeOverChannels(int t, int& prev) const
{
    bool found = false;
    for (awCacheChannel* c : channels) {
        int p = 0;
        if (c->getPreviousTime(t, p) && (!found || p > prev)) {
            prev = p;
            found = true;
        }
    }
    return found;
}

bool awCacheFileAccessor::getNextTimeWithData(int t, int& next)
{
    scanForAllData();
    return nextTimeOverChannels(t, next);
}

bool awCacheFileAccessor::getPreviousTimeWithData(int t, int& prev)
{
    scanForAllData();
    return previousTimeOverChannels(t, prev);
}

// Gives the range that covers the channels' ranges together. Without channels it answers false and
// leaves both values alone, which writeDescriptionFile uses to fall back on 0 and 0.
bool awCacheFileAccessor::getStartEndTime(int& start, int& end) const
{
    if (channels.empty())
        return false;
    start = channels[0]->startTime;
    end = channels[0]->endTime;
    for (awCacheChannel* c : channels) {
        start = std::min(start, int(c->startTime));
        end = std::max(end, int(c->endTime));
    }
    return true;
}

// Trims ranges and does not widen them: a channel running from 0 to 1000, given 250 and 2000, ends
// up with 250 to 1000. The arguments themselves are not changed.
bool awCacheFileAccessor::setStartEndTime(int& start, int& end)
{
    for (awCacheChannel* c : channels) {
        if (c->startTime < start)
            c->startTime = start;
        if (c->endTime > end)
            c->endTime = end;
    }
    return true;
}

// ---- Reading ----

bool awCacheFileAccessor::getArrayDataAtTime(unsigned i, int t, unsigned n, void*& data, unsigned& length)
{
    if (storedRead(i, t, n, data, length, true))
        return true;
    // Interpolation makes reads of its own that reset the length, so the count reported by the
    // stored sample is saved here first.
    unsigned stored = length;
    if (getInterpolatedArrayDataAtTime(i, t, n, data, length))
        return true;
    // A stored array of another count tells the caller what to ask for.
    if (stored && stored != n)
        length = stored;
    return false;
}

bool awCacheFileAccessor::getStoredArrayDataAtTime(unsigned i, int t, unsigned n, void*& data, unsigned& length)
{
    return storedRead(i, t, n, data, length, false);
}

// Common entry for stored samples. A false result with a nonzero length means that the sample
// exists with that count instead of n. The whole flag is true for a direct request and false for
// the reads made by interpolation; only the memory route looks at it.
bool awCacheFileAccessor::storedRead(unsigned i, int t, unsigned n, void*& data, unsigned& length, bool whole)
{
    length = 0;
    awCacheChannel* c = channel(i);
    if (!c || t < c->startTime || t > c->endTime)
        return false;
    if (inMemory) {
        void* stored = nullptr;
        unsigned count = 0;
        if (!c->arrayDataForTime(stored, count, t))
            return false;
        // The caller's pointer is redirected to the channel's array and the count is not compared
        // with n here. Callers must check the length themselves and must not free the pointer they
        // get back.
        data = stored;
        length = count;
        return true;
    }
    if (optimizeMultiChannelRead || multiThreadReadMode)
        return memoryRouteRead(i, t, n, data, length, whole);
    if (distribution == kOneFilePerFrame) {
        if (!fileAccessor || !fileAccessor->open(constructDataFilePathForOneFilePerFrame(t))) {
            // The reader is closed after a failed open too, so the next call finds it in the same
            // state as after a successful read.
            if (fileAccessor)
                fileAccessor->close();
            return false;
        }
        bool ok = readArrayDataFromFile(i, t, n, data, length);
        fileAccessor->close();
        return ok;
    }
    if (distribution == kOneFile)
        return readArrayDataFromFile(i, t, n, data, length);
    return false;
}

// Here n counts elements, not single values: the vector readers get the same n, and the buffer
// must hold three values for each of them.
bool awCacheFileAccessor::readTyped(awCacheFileIO* io, awCacheData::awCacheDataType type, void* data, unsigned n)
{
    switch (type) {
    case awCacheData::kDoubleArray:
        return io->readDoubleArray(static_cast<double*>(data), n);
    case awCacheData::kDoubleVectorArray:
        return io->readDoubleVectorArray(static_cast<double*>(data), n);
    case awCacheData::kInt32Array:
        return io->readInt32Array(static_cast<int*>(data), n);
    case awCacheData::kFloatArray:
        return io->readFloatArray(static_cast<float*>(data), n);
    case awCacheData::kFloatVectorArray:
        return io->readFloatVectorArray(static_cast<float*>(data), n);
    default:
        return false;
    }
}

bool awCacheFileAccessor::positionForRead(awCacheFileIO* io, int t, bool& opened)
{
    opened = false;
    if (!io)
        return false;
    if (distribution == kOneFilePerFrame) {
        // Set before the attempt to open, so the caller closes the reader after a failed open as
        // well. In the one-file layout it stays false, because that file remains open between
        // reads.
        opened = true;
        if (!io->open(constructDataFilePathForOneFilePerFrame(t)))
            return false;
        return io->beginReadChunk();
    }
    if (distribution != kOneFile || !io->isValid())
        return false;
    int found = 0;
    return io->findTime(t, found);
}

// Expects the reader to be open already; in the one-file layout the block is found by its time.
// Reading takes name, count and array in that order, which is the order in which
// writeArrayDataToFile produces them.
bool awCacheFileAccessor::readArrayDataFromFile(unsigned i, int t, unsigned n, void*& data, unsigned& length)
{
    if (!fileAccessor || !fileAccessor->isValid())
        return false;
    if (distribution == kOneFilePerFrame) {
        if (!fileAccessor->beginReadChunk())
            return false;
    } else if (distribution == kOneFile) {
        int found = 0;
        if (!fileAccessor->findTime(t, found))
            return false;
    } else
        return false;
    awCacheChannel* c = channel(i);
    bool ok = false;
    if (c && fileAccessor->findChannelName(c->name)) {
        unsigned count = fileAccessor->readArraySize();
        unsigned element = awCacheData::elementSize(c->dataType());
        // The count is checked against the array chunk it announces before anything trusts it.
        if (element && fileAccessor->checkArrayChunk(count, element)) {
            length = count;
            // The buffer holds exactly n elements, so an array of another size is skipped; its
            // count has already gone into the length for the caller to ask again with.
            if (count == n)
                ok = readTyped(fileAccessor, c->dataType(), data, n);
            else
                fileAccessor->skipArrayChunk();
        }
    }
    // Runs after a missing name or a failed read too, so that the next search starts from outside
    // this block.
    fileAccessor->endReadChunk();
    return ok;
}

// Positions the reader like readArrayDataFromFile but stops once the name is found, which makes it
// a test for presence without reading an array.
bool awCacheFileAccessor::findChannelDataFromFile(unsigned i, int t)
{
    if (!fileAccessor || !fileAccessor->isValid())
        return false;
    if (distribution == kOneFilePerFrame) {
        if (!fileAccessor->beginReadChunk())
            return false;
    } else if (distribution == kOneFile) {
        int found = 0;
        if (!fileAccessor->findTime(t, found))
            return false;
    } else
        return false;
    awCacheChannel* c = channel(i);
    bool ok = fileAccessor->findChannelName(c ? c->name : awString::IString());
    // Leaving the block keeps the next forward search from starting inside it.
    fileAccessor->endReadChunk();
    return ok;
}

// Reports the count without a buffer, so that a caller can allocate before it reads. A count that
// does not fit its array chunk gives false and leaves the length alone.
bool awCacheFileAccessor::readArrayLengthAtTimeFromFile(unsigned i, int t, unsigned& length)
{
    if (!fileAccessor || !fileAccessor->isValid())
        return false;
    if (distribution == kOneFilePerFrame) {
        if (!fileAccessor->beginReadChunk())
            return false;
    } else if (distribution == kOneFile) {
        int found = 0;
        if (!fileAccessor->findTime(t, found))
            return false;
    } else
        return false;
    awCacheChannel* c = channel(i);
    bool ok = false;
    if (c && fileAccessor->findChannelName(c->name)) {
        unsigned count = fileAccessor->readArraySize();
        unsigned element = awCacheData::elementSize(c->dataType());
        if (element && fileAccessor->checkArrayChunk(count, element)) {
            length = count;
            ok = true;
        }
    }
    fileAccessor->endReadChunk();
    return ok;
}

// Finds the count a caller should allocate for, also for times between samples. The in-memory mode
// answers for the exact time alone; the file routes move to a nearby sample first.
bool awCacheFileAccessor::getArrayLengthAtTime(unsigned i, int t, unsigned& length)
{
    awCacheChannel* c = channel(i);
    if (!c)
        return false;
    if (inMemory) {
        void* stored = nullptr;
        unsigned count = 0;
        if (!c->arrayDataForTime(stored, count, t))
            return false;
        length = count;
        return true;
    }
    scanForData(i);
    int asked = t;
    // With samples at 0, 250 and 500, a request for 300 uses the count stored at 250. A time
    // before the first sample uses the channel's start time.
    if (!c->hasTime(t) && !c->getPreviousTime(t, asked))
        asked = c->startTime;
    // On the memory route the length comes with the block's one pass, which the read that follows then finds in
    // memory instead of searching the file again.
    if (optimizeMultiChannelRead && !multiThreadReadMode && c->hasTime(asked)) {
        unsigned long position = 0;
        if (!c->hasDataInMemoryAtTime(asked, position, true)) {
            // The list names the times that should stay in memory, so that making room for this
            // block does not throw out its neighbours in the window.
            std::vector<int> keep;
            getDataTimesToBeCached(asked, keep);
            readAllDataAtTimeAndStoreInMemory(asked, keep, fileAccessor);
        }
        void* stored = nullptr;
        unsigned count = 0;
        if (c->arrayDataForTime(stored, count, asked)) {
            length = count;
            return true;
        }
    }
    if (distribution == kOneFilePerFrame) {
        if (!fileAccessor)
            return false;
        bool ok = fileAccessor->open(constructDataFilePathForOneFilePerFrame(asked)) &&
                  readArrayLengthAtTimeFromFile(i, asked, length);
        fileAccessor->close();
        return ok;
    }
    if (distribution == kOneFile)
        return readArrayLengthAtTimeFromFile(i, asked, length);
    return false;
}

// In worker mode the query holds threadWorkingMutex, which the worker holds during a load, so the
// two do not run at once. The mode is copied under refMutex and that lock is dropped first, so the
// two locks are not nested here.
bool awCacheFileAccessor::readArrayLengthAtTime(unsigned i, int t, unsigned& length)
{
    bool worker = false;
    {
        std::lock_guard<std::mutex> lock(refMutex);
        worker = multiThreadReadMode;
    }
    if (!worker)
        return getArrayLengthAtTime(i, t, length);
    std::lock_guard<std::mutex> lock(threadWorkingMutex);
    return getArrayLengthAtTime(i, t, length);
}

// Tests for a sample at exactly this time, without regard to interpolation. With one file per time
// this opens and closes a file on each call.
bool awCacheFileAccessor::hasDataAtTime(unsigned i, int t)
{
    awCacheChannel* c = channel(i);
    if (!c)
        return false;
    if (inMemory) {
        unsigned long position = 0;
        return c->hasDataInMemoryAtTime(t, position, true);
    }
    if (distribution == kOneFilePerFrame) {
        if (!fileAccessor)
            return false;
        bool ok = fileAccessor->open(constructDataFilePathForOneFilePerFrame(t)) && findChannelDataFromFile(i, t);
        fileAccessor->close();
        return ok;
    }
    if (distribution == kOneFile)
        return findChannelDataFromFile(i, t);
    return false;
}

// Single numbers are served from memory only; for a cache read from files the answer is false.
bool awCacheFileAccessor::getDataAtTime(unsigned i, int t, double& value)
{
    awCacheChannel* c = channel(i);
    return inMemory && c && c->numericDataForTime(t, value);
}

// The reader must already stand at the array, after its name and count, since nothing is searched
// for here.
bool awCacheFileAccessor::readChannelDataFromFile(unsigned i, void*& data, unsigned n, awCacheFileIO* io)
{
    awCacheChannel* c = channel(i);
    return c && io && readTyped(io, c->dataType(), data, n);
}

// ---- Interpolation ----

bool awCacheFileAccessor::getInterpolatedArrayDataAtTime(unsigned i, int t, unsigned n, void*& data, unsigned& length)
{
    // A regular channel whose grid misses a stored sample turns irregular and starts once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        awCacheChannel* c = channel(i);
        // Scanning may open many files, so a channel without interpolation is turned away first.
        if (!c || c->interpolation == awCacheChannel::kNoInterpolation)
            return false;
        scanForData(i);
        if (c->isEmpty())
            return false;
        // Times at or beyond the ends take the end sample; nothing is extrapolated. What follows
        // can rely on t lying strictly between start and end.
        if (t <= c->startTime)
            return getStoredArrayDataAtTime(i, c->startTime, n, data, length);
        if (t >= c->endTime)
            return getStoredArrayDataAtTime(i, c->endTime, n, data, length);
        int before = 0, after = 0;
        if (!c->getPreviousTime(t, before) || !c->getNextTime(t, after))
            return false;
        // Remembered before the blend, because a failed blend may change the channel's sampling
        // type, and the test after the switch needs to know about that change.
        bool regular = c->samplingType == awCacheChannel::kRegular;
        switch (c->interpolation) {
        case awCacheChannel::kPreviousSample:
            return getStoredArrayDataAtTime(i, before, n, data, length);
        case awCacheChannel::kNextSample:
            return getStoredArrayDataAtTime(i, after, n, data, length);
        case awCacheChannel::kLinear:
            if (getLinearInterpolatedDataAtTime(i, t, before, after, n, data, length))
                return true;
            break;
        case awCacheChannel::kCatmullRom:
            if (getSplineInterpolatedDataAtTime(i, t, before, after, n, data, length))
                return true;
            break;
        default:
            return false;
        }
        // Another attempt makes sense only if this one turned a regular channel irregular. Take a
        // rate of 250, a range of 0 to 750 and no file for 500: a request for 600 first tries 500
        // and 750 and fails, the scan then finds 0, 250 and 750, and the second attempt blends 250
        // and 750 with weight 350 / 500 = 0.7.
        if (!regular || c->samplingType == awCacheChannel::kRegular || !data || !n)
            return false;
    }
    return false;
}

namespace {
// A stored array read into its own block; the in-memory mode may hand out the channel's array instead.
struct awAccSample
{
    awAccBlock block;
    void* values = nullptr;
    bool ok = false;
};
} // namespace

// Reads both neighbours into scratch blocks and writes to the caller's buffer only after both have
// arrived, so a failure leaves that buffer as it was. With neighbours at 250 and 500, a request
// for 300 has weight 50 / 250 = 0.2.
bool awCacheFileAccessor::getLinearInterpolatedDataAtTime(unsigned i, int t, int before, int after, unsigned n,
                                                          void*& data, unsigned& length)
{
    awCacheChannel* c = channel(i);
    if (!c || n == 0 || !data)
        return false;
    awAccSample a, b;
    a.block.reset(allocateDataForChannel(i, n));
    b.block.reset(allocateDataForChannel(i, n));
    if (!a.block || !b.block)
        return false;
    unsigned la = 0, lb = 0;
    a.values = a.block.get();
    b.values = b.block.get();
    // The values pointer may come back pointing into the channel, while the block still owns its
    // own memory; blending goes through the pointer and freeing through the block. The length test
    // is needed because the in-memory route does not compare counts.
    a.ok = getStoredArrayDataAtTime(i, before, n, a.values, la) && la == n;
    b.ok = getStoredArrayDataAtTime(i, after, n, b.values, lb) && lb == n;
    if (!a.ok || !b.ok) {
        // The grid promised samples the files do not hold: find the times that really exist.
        if (c->samplingType == awCacheChannel::kRegular)
            c->setSamplingType(awCacheChannel::kIrregular);
        return false;
    }
    // In double: the times of a stored cache may lie a whole int range apart.
    double w = (double(t) - double(before)) / (double(after) - double(before));
    // The blend loops run over single values, so 10 vectors mean 30 of them.
    std::size_t count = std::size_t(n) * awAccValuesPerElement(c->dataType());
    switch (c->dataType()) {
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray:
        awAccLinear(static_cast<double*>(data), static_cast<const double*>(a.values),
                    static_cast<const double*>(b.values), count, w);
        break;
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray:
        awAccLinear(static_cast<float*>(data), static_cast<const float*>(a.values), static_cast<const float*>(b.values),
                    count, w);
        break;
    case awCacheData::kInt32Array:
        awAccLinearInt(static_cast<std::int32_t*>(data), static_cast<const std::int32_t*>(a.values),
                       static_cast<const std::int32_t*>(b.values), count, w);
        break;
    default:
        return false;
    }
    length = n;
    return true;
}

// Like the linear blend, but with one more sample on either side to shape the curve. The two inner
// samples are required; the outer ones may be missing.
bool awCacheFileAccessor::getSplineInterpolatedDataAtTime(unsigned i, int t, int before, int after, unsigned n,
                                                          void*& data, unsigned& length)
{
    awCacheChannel* c = channel(i);
    if (!c || n == 0 || !data)
        return false;
    awAccSample s[4];
    for (awAccSample& x : s) {
        x.block.reset(allocateDataForChannel(i, n));
        if (!x.block)
            return false;
        x.values = x.block.get();
    }
    unsigned l = 0;
    s[1].ok = getStoredArrayDataAtTime(i, before, n, s[1].values, l) && l == n;
    l = 0;
    s[2].ok = getStoredArrayDataAtTime(i, after, n, s[2].values, l) && l == n;
    if (!s[1].ok || !s[2].ok) {
        if (c->samplingType == awCacheChannel::kRegular)
            c->setSamplingType(awCacheChannel::kIrregular);
        return false;
    }
    // Failure to get an outer sample is no error: next to the first or last sample there is none,
    // and one with another count cannot be used. The nearest inner sample then stands in for it.
    int p0 = 0, p3 = 0;
    l = 0;
    s[0].ok = c->getPreviousTime(before, p0) && getStoredArrayDataAtTime(i, p0, n, s[0].values, l) && l == n;
    l = 0;
    s[3].ok = c->getNextTime(after, p3) && getStoredArrayDataAtTime(i, p3, n, s[3].values, l) && l == n;
    const void* v0 = s[0].ok ? s[0].values : s[1].values;
    const void* v3 = s[3].ok ? s[3].values : s[2].values;
    // In double: the times of a stored cache may lie a whole int range apart.
    double w = (double(t) - double(before)) / (double(after) - double(before));
    std::size_t count = std::size_t(n) * awAccValuesPerElement(c->dataType());
    switch (c->dataType()) {
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray: {
        const double *a = static_cast<const double*>(v0), *b = static_cast<const double*>(s[1].values),
                     *d = static_cast<const double*>(s[2].values), *e = static_cast<const double*>(v3);
        double* out = static_cast<double*>(data);
        for (std::size_t k = 0; k < count; ++k)
            out[k] = catmullRom(a[k], b[k], d[k], e[k], w);
        break;
    }
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray: {
        const float *a = static_cast<const float*>(v0), *b = static_cast<const float*>(s[1].values),
                    *d = static_cast<const float*>(s[2].values), *e = static_cast<const float*>(v3);
        float* out = static_cast<float*>(data);
        // The weight is narrowed first because four floats with a double weight would fit neither
        // catmullRom overload better than the other, and the call would not compile.
        const float wf = float(w);
        for (std::size_t k = 0; k < count; ++k)
            out[k] = catmullRom(a[k], b[k], d[k], e[k], wf);
        break;
    }
    case awCacheData::kInt32Array: {
        const std::int32_t *a = static_cast<const std::int32_t*>(v0),
                           *b = static_cast<const std::int32_t*>(s[1].values),
                           *d = static_cast<const std::int32_t*>(s[2].values),
                           *e = static_cast<const std::int32_t*>(v3);
        std::int32_t* out = static_cast<std::int32_t*>(data);
        const float wf = float(w);
        for (std::size_t k = 0; k < count; ++k) {
            float fa = float(a[k]), fb = float(b[k]), fd = float(d[k]), fe = float(e[k]);
            // Example of an overshoot: the samples 0, 10, 10, 0 at weight 0.5 give 11.25, above
            // both inner values, and 11 is stored.
            out[k] = awAccTruncToInt(catmullRom(fa, fb, fd, fe, wf));
        }
        break;
    }
    default:
        return false;
    }
    length = n;
    return true;
}

// A weight of 0 gives p1 and a weight of 1 gives p2, so the curve passes through the inner
// samples. The spacing of the outer times plays no part; the samples are treated as evenly spaced.
double awCacheFileAccessor::catmullRom(const double& p0, const double& p1, const double& p2, const double& p3,
                                       const double& w)
{
    return 0.5 * (2.0 * p1 + (p2 - p0) * w + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * w * w +
                  (3.0 * p1 - p0 - 3.0 * p2 + p3) * w * w * w);
}

// The same polynomial evaluated in float, used for the float and int32 channels.
float awCacheFileAccessor::catmullRom(const float& p0, const float& p1, const float& p2, const float& p3,
                                      const float& w)
{
    return 0.5f * (2.0f * p1 + (p2 - p0) * w + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * w * w +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * w * w * w);
}

// ---- The in-memory window ----

void awCacheFileAccessor::getDataTimesToBeCached(int r, std::vector<int>& times)
{
    std::uint32_t q = memoryPreLoadQueueSize;
    // With fewer than three places there is no room for the requested time, one after it and one
    // before. The list then stays empty, which makeRoom takes as leave to drop the oldest entry in
    // its list.
    if (q < 3)
        return;
    scanForAllData();
    // The order is also the worker's loading order: the requested time, then those that follow,
    // then the one before. With a queue size of 5, samples every 250 and a request for 500, the
    // list is 500, 750, 1000, 1250, 250.
    times.push_back(r);
    int current = r;
    for (std::uint32_t k = 0; k + 2 < q; ++k) {
        int next = 0;
        // A next time that does not move forward ends the list, so a time is not repeated.
        if (!nextTimeOverChannels(current, next) || next <= current)
            break;
        times.push_back(next);
        current = next;
    }
    int previous = 0;
    if (previousTimeOverChannels(r, previous))
        times.push_back(previous);
}

bool awCacheFileAccessor::readAllDataAtTimeAndStoreInMemory(int t, std::vector<int>& keep, awCacheFileIO* io)
{
    return readAllAtTime(t, keep, io, nullptr);
}

// Reads one time's block in a single pass and gives the arrays to the channels, so that channels
// asked for one after another cost one search in the file. With a direct target, the matching
// array goes straight to the caller's buffer and is not kept. False means the time was not reached
// or an array could not be allocated or read.
bool awCacheFileAccessor::readAllAtTime(int t, std::vector<int>& keep, awCacheFileIO* io, DirectRead* direct)
{
    // Room is made before reading, at most one array per channel. Since the test is for more than
    // the queue size, a channel may hold one array above it; the array dropped here becomes the
    // spare that takeSpare can reuse a few lines below.
    for (unsigned i = 0; i < channels.size(); ++i)
        if (channels[i]->getDataInMemoryCount() > memoryPreLoadQueueSize)
            makeRoom(i, keep);
    bool opened = false;
    bool positioned = positionForRead(io, t, opened);
    if (!positioned) {
        if (opened && io)
            io->close();
        return false;
    }
    bool ok = true;
    for (;;) {
        awString::IString name;
        if (!io->readChannelName(name))
            break;
        unsigned count = io->readArraySize();
        unsigned index = 0;
        awCacheChannel* c = hasChannelByName(name, index) ? channels[index] : nullptr;
        unsigned element = c ? awCacheData::elementSize(c->dataType()) : 0;
        // An entry whose count does not match its array chunk is unreadable; it and entries of unknown
        // channels are passed over without reading their arrays.
        if (!c || !element || !io->checkArrayChunk(count, element)) {
            io->skipArrayChunk();
            continue;
        }
        // The direct target is used once and only when the count fits the caller's buffer.
        // Otherwise the array is stored as usual, from where the caller can learn its real count.
        if (direct && !direct->done && index == direct->channel && count == direct->count) {
            if (!readTyped(io, c->dataType(), direct->target, count)) {
                ok = false;
                break;
            }
            direct->done = true;
            continue;
        }
        // Samples of one channel often have equal counts, so a dropped array can serve again
        // without a new allocation.
        void* block = takeSpare(index, c->dataType(), count);
        if (!block)
            block = awAccNewArray(c->dataType(), count);
        if (!block || !readTyped(io, c->dataType(), block, count)) {
            // The block has not been given to a channel yet, so it has to be freed here.
            awAccDeleteArray(c->dataType(), block);
            ok = false;
            break;
        }
        // The block read is the one the channel keeps: no second copy.
        std::lock_guard<std::mutex> lock(c->dataMutex);
        c->addData(new awPtrCacheData(block, count, t));
        // Tells the channel that its arrays came from new[] and are its own to free; makeRoom
        // tests the same flag before it keeps an array as a spare.
        c->ownsArrays = true;
    }
    // The block is left and a file opened for this call is closed after a failed array as well, so
    // the reader is ready for the next time.
    io->endReadChunk();
    if (opened)
        io->close();
    return ok;
}

// The channel's own makeRoomInMemoryCache, except that an owned array is kept as the spare instead of freed.
void awCacheFileAccessor::makeRoom(unsigned i, const std::vector<int>& keep)
{
    awCacheChannel* c = channels[i];
    awCacheData* item = nullptr;
    bool owned = false;
    {
        std::lock_guard<std::mutex> lock(c->dataMutex);
        std::vector<awCacheData*>& items = c->memoryData;
        // An empty keep list allows the first entry to go. Otherwise the first entry whose time is
        // not in the list is chosen, and if the list covers them all, nothing is dropped and the
        // channel grows.
        auto victim = items.end();
        if (keep.empty())
            victim = items.begin();
        else
            for (auto at = items.begin(); at != items.end(); ++at)
                if (std::find(keep.begin(), keep.end(), (*at)->time) == keep.end()) {
                    victim = at;
                    break;
                }
        if (victim == items.end())
            return;
        item = *victim;
        items.erase(victim);
        // Decided while the channel is still locked, together with the removal. An array the
        // channel does not own must not become a spare, because a spare is later freed with
        // delete[].
        owned = c->ownsArrays && item->cacheData() && awCacheData::isArrayType(c->dataType());
    }
    if (owned) {
        std::lock_guard<std::mutex> lock(mSpareMutex);
        if (mSpares.size() < channels.size())
            mSpares.resize(channels.size());
        Spare& spare = mSpares[i];
        // There is one spare per channel, so an unused older one is freed before it is replaced.
        awAccDeleteArray(spare.type, spare.block);
        // The array passes from the entry to the spare, which either frees it later or hands it on
        // through takeSpare.
        spare.block = item->cacheData();
        spare.length = item->cacheLength();
        spare.type = c->dataType();
    }
    delete item;
}

// Hands out the spare only on an exact match of type and length, since the block was sized for
// just that. A spare that does not match stays where it is.
void* awCacheFileAccessor::takeSpare(unsigned i, awCacheData::awCacheDataType type, unsigned length)
{
    std::lock_guard<std::mutex> lock(mSpareMutex);
    if (i >= mSpares.size() || !mSpares[i].block || mSpares[i].type != type || mSpares[i].length != length)
        return nullptr;
    void* block = mSpares[i].block;
    // The caller owns the block from now on; clearing the pointer keeps makeRoom and the
    // destructor from freeing it.
    mSpares[i].block = nullptr;
    return block;
}

void awCacheFileAccessor::setLastRequestedTime(int t)
{
    std::lock_guard<std::mutex> lock(lastRequestedTimeMutex);
    // The signal comes before the new time is stored, but the lock is still held: a worker that
    // wakes early blocks in getLastRequestedTime until the time is in place.
    workerEvent.signal();
    lastRequestedTimeSet = true;
    lastRequestedTime = t;
}

// Before the first request it answers false and leaves t alone, so callers preset t with their own
// fallback.
bool awCacheFileAccessor::getLastRequestedTime(int& t)
{
    std::lock_guard<std::mutex> lock(lastRequestedTimeMutex);
    if (lastRequestedTimeSet)
        t = lastRequestedTime;
    return lastRequestedTimeSet;
}

bool awCacheFileAccessor::memoryRouteRead(unsigned i, int t, unsigned n, void*& data, unsigned& length, bool whole)
{
    awCacheChannel* c = channels[i];
    // Needed for the waiting loop below too: the worker neither loads nor marks as failed a time
    // the channel does not have, so a reader would wait for it without end.
    if (!c->hasTime(t))
        return false;
    bool copied = c->copyArrayDataForTime(data, n, t);
    // The request is noted on a hit as well, so that the worker moves its window on while the
    // reader is still served from memory.
    setLastRequestedTime(t);
    // A stored array of another count reports its count.
    auto finish = [&](bool ok) {
        if (ok) {
            length = n;
            return true;
        }
        void* stored = nullptr;
        unsigned count = 0;
        if (c->arrayDataForTime(stored, count, t))
            length = count;
        return false;
    };
    if (copied)
        return finish(true);
    bool worker = false;
    {
        std::lock_guard<std::mutex> lock(refMutex);
        worker = multiThreadReadMode;
    }
    if (!worker) {
        int requested = t;
        getLastRequestedTime(requested);
        std::vector<int> keep;
        getDataTimesToBeCached(requested, keep);
        unsigned long position = 0;
        // True when the last direct read was for this same channel and time. That array was not
        // kept, so a repeated request now takes the storing route, and further repeats are then
        // answered from memory.
        const bool again = mDirectSet && mDirectChannel == i && mDirectTime == t;
        // Interpolation passes whole as false, so its samples are stored in memory; neighbouring
        // requests are likely to need the same samples again.
        if (whole && data && n && !again && !c->hasDataInMemoryAtTime(t, position, true)) {
            // The other channels of the time are kept as always; only the one asked skips the copy.
            DirectRead direct{i, data, n, false};
            readAllAtTime(t, keep, fileAccessor, &direct);
            if (direct.done) {
                mDirectSet = true;
                mDirectChannel = i;
                mDirectTime = t;
                length = n;
                return true;
            }
            // Reached when the direct target was not filled, for instance because the stored count
            // differs from n. The array may then be in memory, where finish can look up its count.
            return finish(c->copyArrayDataForTime(data, n, t));
        }
        if (again)
            mDirectSet = false;
        readAllDataAtTimeAndStoreInMemory(t, keep, fileAccessor);
        return finish(c->copyArrayDataForTime(data, n, t));
    }
    for (;;) {
        unsigned long position = 0;
        // A wake-up may belong to another time, so both the memory and the failure marks are
        // checked again on each round. The failure test is what ends the wait for a sample that
        // could not be loaded.
        if (c->hasDataInMemoryAtTime(t, position, true))
            break;
        if (preLoadFailed(i, t))
            return false;
        dataLoadedEvent.wait();
    }
    return finish(c->copyArrayDataForTime(data, n, t));
}

// ---- The pre-load worker ----

bool awCacheFileAccessor::startMultiThreadRead(bool verbose)
{
    {
        std::lock_guard<std::mutex> lock(refMutex);
        if (multiThreadReadMode)
            return false;
    }
    verbosePreLoad = verbose;
    // The times are collected before the worker starts, so that the scans made inside its window
    // computation find the lists already filled wherever samples exist.
    scanForAllData();
    {
        std::lock_guard<std::mutex> lock(refMutex);
        // Must be set before the thread starts, as the worker leaves its loop as soon as it sees
        // the flag down.
        multiThreadReadMode = true;
    }
    // This reference belongs to the worker, which gives it back as its last act. The thread is
    // detached, so this is what keeps the object alive if the caller lets go first.
    ref();
    std::thread(workerThreadFunc, this).detach();
    return true;
}

// Only asks the worker to stop. It may still be finishing a load when this returns, as nobody
// waits for it.
bool awCacheFileAccessor::stopMultiThreadRead()
{
    std::lock_guard<std::mutex> lock(refMutex);
    if (!multiThreadReadMode)
        return false;
    multiThreadReadMode = false;
    // Wakes a worker that sleeps for lack of work; otherwise it would not look at the flag.
    workerEvent.signal();
    return true;
}

bool awCacheFileAccessor::isInMultiThreadReadMode()
{
    std::lock_guard<std::mutex> lock(refMutex);
    return multiThreadReadMode;
}

void awCacheFileAccessor::setMemoryPreLoadQueueSize(unsigned q)
{
    if (q < 3)
        return;
    // The worker holds this lock while it chooses and loads a time, so the size does not change in
    // the middle of a load. The worker's own reduction takes the same lock.
    std::lock_guard<std::mutex> lock(threadWorkingMutex);
    memoryPreLoadQueueSize = q;
}

void awCacheFileAccessor::reduceMemoryPreLoadQueueSize()
{
    std::lock_guard<std::mutex> lock(threadWorkingMutex);
    std::uint32_t q = memoryPreLoadQueueSize;
    // Shrinks by a tenth but by at least one, and not below three: 40 becomes 36, 5 becomes 4, and
    // 3 stays.
    std::uint32_t step = std::max<std::uint32_t>(1, std::uint32_t(double(q) * 0.1));
    if (q >= step && q - step >= 3)
        memoryPreLoadQueueSize = q - step;
}

void* awCacheFileAccessor::workerThreadFunc(void* accessor)
{
    awCacheFileAccessor* self = static_cast<awCacheFileAccessor*>(accessor);
    // The worker reads through its own reader, so its position in the file does not disturb the
    // one used by the calling threads.
    self->threadFileAccessor = new awCacheFileIffIO(awCacheFileIO::kRead, awString::IString());
    // The single file is opened once here and stays open; with one file per time, positionForRead
    // opens the file for each load.
    if (self->distribution == kOneFile)
        self->threadFileAccessor->open(self->constructDataFilePathForOneFile());
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(self->refMutex);
            if (!self->multiThreadReadMode)
                break;
        }
        self->threadWorkingMutex.lock();
        int t = 0;
        if (self->preLoadWorkAvailable(t)) {
            bool loaded = self->threadLoadNextDataItem(t);
            // Whatever the load left missing is given up, so that no reader waits for it.
            self->markPreLoadFailures(t);
            // The lock has to be released before the size is reduced, since
            // reduceMemoryPreLoadQueueSize takes the same non-recursive mutex. A failed load is
            // answered with a smaller window.
            self->threadWorkingMutex.unlock();
            self->dataLoadedEvent.signal();
            if (!loaded)
                self->reduceMemoryPreLoadQueueSize();
        } else {
            // Released before sleeping, so that length queries and changes of the queue size can
            // go on while there is nothing to load.
            self->threadWorkingMutex.unlock();
            self->workerEvent.wait();
        }
    }
    // The reader goes first, because unref may delete the object and nothing in it may be touched
    // afterwards.
    self->removeThreadFileAccessor();
    self->unref();
    return nullptr;
}

// Picks the first time of the window that a channel has but does not hold in memory. Pairs marked
// as failed are passed over, otherwise the worker would try the same broken sample again and
// again.
bool awCacheFileAccessor::preLoadWorkAvailable(int& t)
{
    int requested = 0;
    if (!getLastRequestedTime(requested))
        return false;
    std::vector<int> keep;
    getDataTimesToBeCached(requested, keep);
    for (std::size_t k = 0; k < keep.size(); ++k) {
        int u = keep[k];
        for (unsigned i = 0; i < channels.size(); ++i) {
            awCacheChannel* c = channels[i];
            unsigned long position = 0;
            if (!c->hasTime(u) || c->hasDataInMemoryAtTime(u, position, true) || preLoadFailed(i, u))
                continue;
            t = u;
            // The share is the position in the window: stopping at the second of four times prints
            // 25.
            if (verbosePreLoad)
                std::printf("cacheBuffer %d%% full\n", int(float(k) / float(keep.size()) * 100.0f));
            return true;
        }
    }
    return false;
}

bool awCacheFileAccessor::threadLoadNextDataItem(int t)
{
    // The request may have moved on since the time was picked, so the list of times to keep is
    // built from the newest request; t serves only when there has been none.
    int requested = t;
    getLastRequestedTime(requested);
    std::vector<int> keep;
    getDataTimesToBeCached(requested, keep);
    return readAllDataAtTimeAndStoreInMemory(t, keep, threadFileAccessor);
}

// Runs after each load, successful or not. A channel that should have the time but still lacks it
// gets a mark, which ends the wait in memoryRouteRead and keeps the worker from choosing the pair
// again.
void awCacheFileAccessor::markPreLoadFailures(int t)
{
    std::lock_guard<std::mutex> lock(mPreLoadFailedMutex);
    for (unsigned i = 0; i < channels.size(); ++i) {
        unsigned long position = 0;
        if (channels[i]->hasTime(t) && !channels[i]->hasDataInMemoryAtTime(t, position, true))
            mPreLoadFailed.insert({i, t});
    }
}

bool awCacheFileAccessor::preLoadFailed(unsigned i, int t)
{
    std::lock_guard<std::mutex> lock(mPreLoadFailedMutex);
    return mPreLoadFailed.count({i, t}) != 0;
}

void awCacheFileAccessor::removeThreadFileAccessor()
{
    if (threadFileAccessor && threadFileAccessor->isValid())
        threadFileAccessor->close();
    delete threadFileAccessor;
    // The destructor deletes this reader too, so the pointer must not keep the old address.
    threadFileAccessor = nullptr;
}

// ---- Writing ----

void awCacheFileAccessor::beginWriteAtTime(int t)
{
    if (!fileAccessor)
        return;
    // With one file per time, the header carries the time as both start and end of the file.
    if (distribution == kOneFilePerFrame && fileAccessor->open(constructDataFilePathForOneFilePerFrame(t)))
        fileAccessor->writeHeader(awString::IString(L"0.1"), t, t);
    if (fileAccessor->isValid()) {
        fileAccessor->beginWriteChunk();
        // The single file holds many blocks and needs the time in each to find them again; in the
        // other layout the header and the file name already give it.
        if (distribution == kOneFile)
            fileAccessor->writeTime(t);
    }
}

// Call it between beginWriteAtTime and endWriteAtTime when data goes to a file, as the array is
// written into the block opened there. The channel keeps the array in the in-memory mode and just
// the time otherwise; with an unknown distribution no file is written.
bool awCacheFileAccessor::addArrayData(unsigned i, int t, void* data, unsigned n)
{
    awCacheChannel* c = channel(i);
    if (!c)
        return false;
    if (inMemory)
        c->addArrayData(data, n, true, t, true);
    else
        c->addDataTime(t);
    return distribution != kUnknownDistribution ? writeArrayDataToFile(i, t, data, n) : true;
}

bool awCacheFileAccessor::addData(unsigned i, int t, double value)
{
    awCacheChannel* c = channel(i);
    if (!c || !inMemory)
        return false;
    c->addData(value, t);
    return true;
}

// Closes the block, and also the file where each time has its own. The single file stays open for
// the next time.
void awCacheFileAccessor::endWriteAtTime()
{
    if (!fileAccessor || !fileAccessor->isValid())
        return;
    fileAccessor->endWriteChunk();
    if (distribution == kOneFilePerFrame)
        fileAccessor->close();
}

bool awCacheFileAccessor::writeArrayDataToFile(unsigned i, int, void* data, unsigned n)
{
    awCacheChannel* c = channel(i);
    if (!c || !fileAccessor || !fileAccessor->isValid())
        return false;
    fileAccessor->writeChannelName(c->name);
    switch (c->dataType()) {
    case awCacheData::kDoubleArray:
        return fileAccessor->writeDoubleArray(static_cast<const double*>(data), n);
    case awCacheData::kDoubleVectorArray:
        return fileAccessor->writeDoubleVectorArray(static_cast<const double*>(data), n);
    case awCacheData::kInt32Array:
        return fileAccessor->writeInt32Array(static_cast<const int*>(data), n);
    case awCacheData::kFloatArray:
        return fileAccessor->writeFloatArray(static_cast<const float*>(data), n);
    case awCacheData::kFloatVectorArray:
        return fileAccessor->writeFloatVectorArray(static_cast<const float*>(data), n);
    default:
        return false;
    }
}

// Replaces the reader by io and takes ownership of it. On false, which is the answer for the other
// layouts, io still belongs to the caller.
bool awCacheFileAccessor::reOpenForWrite(awCacheFileIO* io)
{
    if (distribution != kOneFilePerFrame)
        return false;
    delete fileAccessor;
    fileAccessor = io;
    // Collects the times already on disk through the new io, so that they are known before more
    // are added.
    scanForAllData();
    return true;
}

bool awCacheFileAccessor::writeDescriptionFile(awString::IString path)
{
    // The data is taken to be in files once a description is written, so later reads go there.
    inMemory = false;
    awCacheDescriptionIO description(path);
    description.setCacheType(distribution);
    description.setCacheFormat(cacheFormat);
    int start = 0, end = 0;
    getStartEndTime(start, end);
    description.setStartEnd(start, end);
    description.timePerFrame = timePerFrame;
    description.setCacheFileVersion(awString::IString(L"2.0"));
    for (const awString::IString& text : descriptionInfo)
        description.addHeaderInfo(text);
    for (awCacheChannel* c : channels)
        description.addChannel(c->name, c->dataType(), c->interpretation, c->samplingType, c->samplingRate,
                               c->startTime, c->endTime);
    return description.writeFile();
}

// The last step of writing, because the description takes its ranges from the channels as they
// stand at this moment.
bool awCacheFileAccessor::endFileWrite()
{
    return writeDescriptionFile(constructDescriptionFileFullPath(storageLocation, baseFileName));
}

// ---- Copying ----

bool awCacheFileAccessor::copyChannels(awCacheFileAccessor& target)
{
    for (unsigned i = 0; i < channels.size(); ++i) {
        // An irregular channel's list must be complete before it is copied, since the target takes
        // over the list as it is.
        scanForData(i);
        unsigned index = 0;
        // A name already in the target stops the copy; channels added before it stay there, and
        // the texts are not copied.
        if (!target.addChannel(*channels[i], index))
            return false;
    }
    for (const awString::IString& text : descriptionInfo)
        target.descriptionInfo.push_back(text);
    return true;
}

// Copies one sample from source to target. The count comes from the sample at t or, if there is
// none and usePreviousLength allows it, from the time before t; the values are then interpolated.
// The target must be between beginWriteAtTime and endWriteAtTime if it writes to a file.
bool awCacheFileAccessor::copyChannelData(awCacheFileAccessor& source, unsigned si, awCacheFileAccessor& target,
                                          unsigned ti, int t, bool usePreviousLength)
{
    unsigned n = 0;
    if (!usePreviousLength || source.hasDataAtTime(si, t)) {
        if (!source.hasDataAtTime(si, t))
            return false;
        if (source.isArrayData(si) && !source.getArrayLengthAtTime(si, t, n))
            return false;
    } else {
        source.scanForAllData();
        if (source.channels.empty())
            return false;
        int p = 0;
        if (!source.previousTimeOverChannels(t, p))
            return false;
        if (source.isArrayData(si) && !source.getArrayLengthAtTime(si, p, n))
            return false;
    }
    awCacheChannel* from = source.channel(si);
    awCacheChannel* to = target.channel(ti);
    if (!from || !to || from->dataType() != to->dataType() || !awCacheData::isArrayType(from->dataType()))
        return false;
    awAccBlock block(source.allocateDataForChannel(si, n));
    if (!block || n == 0)
        return false;
    void* data = block.get();
    unsigned length = 0;
    if (!source.getStoredArrayDataAtTime(si, t, n, data, length)) {
        // The first attempt may have changed the pointer, so it is set back to the block before
        // interpolation writes through it.
        data = block.get();
        length = 0;
        if (!source.getInterpolatedArrayDataAtTime(si, t, n, data, length))
            return false;
    }
    // An in-memory source can return an array of another size without failing, and writing n
    // elements from it would run past its end or cut it short.
    if (length != n)
        return false;
    if (target.inMemory)
        to->addArrayData(data, n, true, t, true);
    else
        to->addDataTime(t);
    if (target.distribution != kUnknownDistribution && !target.writeArrayDataToFile(ti, t, data, n))
        return false;
    return true;
}

bool awCacheFileAccessor::copyChannelData(awCacheFileAccessor& source, awString::IString sourceName,
                                          awCacheFileAccessor& target, awString::IString targetName, int t,
                                          bool usePreviousLength)
{
    unsigned ti = 0, si = 0;
    if (!target.hasChannelByName(targetName, ti) || !source.hasChannelByName(sourceName, si))
        return false;
    return copyChannelData(source, si, target, ti, t, usePreviousLength);
}

// ---- The file list ----

unsigned awCacheFileAccessor::getDataFileCount()
{
    // The description and the one data file.
    if (distribution == kOneFile)
        return 2;
    if (distribution != kOneFilePerFrame)
        return 0;
    scanForAllData();
    bool any = false;
    int current = 0;
    for (awCacheChannel* c : channels)
        if (!c->isEmpty()) {
            any = true;
            break;
        }
    if (!any)
        return 0;
    current = channels[0]->startTime;
    for (awCacheChannel* c : channels)
        current = std::min(current, int(c->startTime));
    // Starts with the description and the file of the earliest start time, then adds one for each
    // later time found in some channel. Samples at 0, 250 and 500 give 2 + 2 = 4.
    unsigned count = 2;
    int next = 0;
    while (nextTimeOverChannels(current, next) && next > current) {
        ++count;
        current = next;
    }
    return count;
}

// Uses the numbering behind getDataFileCount: 0 is the description and 1 the file of the earliest
// start time. A number past the last file gives false and leaves the path alone.
bool awCacheFileAccessor::getDataFilePath(unsigned k, awString::IString& path)
{
    if (distribution == kOneFile) {
        if (k == 0)
            path = constructDescriptionFileFullPath(storageLocation, baseFileName);
        else if (k == 1)
            path = constructDataFilePathForOneFile();
        else
            return false;
        return true;
    }
    if (distribution != kOneFilePerFrame)
        return false;
    if (k == 0) {
        path = constructDescriptionFileFullPath(storageLocation, baseFileName);
        return true;
    }
    scanForAllData();
    bool any = false;
    for (awCacheChannel* c : channels)
        any = any || !c->isEmpty();
    if (!any)
        return false;
    int current = channels[0]->startTime;
    for (awCacheChannel* c : channels)
        current = std::min(current, int(c->startTime));
    // Walks forward from the start on each call. With samples at 0, 250 and 500 and 250 ticks per
    // frame, number 3 takes two steps and names the file of frame 2.
    for (unsigned step = 1; step < k; ++step) {
        int next = 0;
        if (!nextTimeOverChannels(current, next) || next <= current)
            return false;
        current = next;
    }
    path = constructDataFilePathForOneFilePerFrame(current);
    return true;
}
