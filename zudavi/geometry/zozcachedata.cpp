// The cache object's sample reads and writes, the float view of a channel at a time and the conversions between
// PC2 files and description-plus-data-files caches.
#include <cstdlib>
#include <cstring>

#include "components/aw/awCache/awcachefileinterface.h"
#include "components/aw/awCache/awpointcache2io.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/alembicinterface.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcachefile.h"

namespace zudavi {

namespace {

// Values in one element of the channel. Callers work in elements and multiply by this to get
// values, so 10 points of a vector channel are 30 values. Types that are not vectors, even
// unhandled ones, count as 1, so the type must be checked before this is used.
unsigned ZozCacheValuesPer(awCacheData::awCacheDataType type)
{
    return type == awCacheData::kDoubleVectorArray || type == awCacheData::kFloatVectorArray ? 3u : 1u;
}

// This and the float test below never both hold, and an int32 channel satisfies neither.
// ZozCacheWrite takes them as function pointers, so their signatures must stay alike.
bool ZozCacheIsDoubleType(awCacheData::awCacheDataType type)
{
    return type == awCacheData::kDoubleArray || type == awCacheData::kDoubleVectorArray;
}

bool ZozCacheIsFloatType(awCacheData::awCacheDataType type)
{
    return type == awCacheData::kFloatArray || type == awCacheData::kFloatVectorArray;
}

// Makes a block in the channel's own value type for a read or write that needs conversion. The
// count is widened to 64 bits before multiplying so that a large point count does not wrap, and an
// empty sample still asks for one value rather than a block of no size.
template <class T> ZozOwnedBlock<T> ZozCacheTemporary(unsigned pointCount, awCacheData::awCacheDataType type)
{
    uint64_t values = uint64_t(pointCount) * ZozCacheValuesPer(type);
    return ZozOwnedBlock<T>(static_cast<T*>(ZozMalloc(ZozAllocSize(values ? values : 1, sizeof(T)))));
}

// A plain cast per value, so doubles lose precision on the way to float. The count is in values,
// not elements.
template <class From, class To> void ZozCacheConvert(To* out, const From* in, uint64_t count)
{
    for (uint64_t k = 0; k < count; ++k)
        out[k] = To(in[k]);
}

// Size and element count per type: the values behind Read(float**, ...).
unsigned GetTypeSize(awCacheData::awCacheDataType type)
{
    switch (type) {
    case awCacheData::kDoubleArray:
    case awCacheData::kDoubleVectorArray:
        return 8;
    case awCacheData::kInt32Array:
    case awCacheData::kFloatArray:
    case awCacheData::kFloatVectorArray:
        return 4;
    default:
        // Zero marks a type that the float view cannot serve; ReadVomadiCache gives up on it
        // before sizing a buffer.
        return 0;
    }
}

// Differs from ZozCacheValuesPer in the default case: an unlisted type yields 0 here, which
// ShapeReadBuffer refuses, instead of 1.
unsigned GetTypeLength(awCacheData::awCacheDataType type)
{
    switch (type) {
    case awCacheData::kDoubleArray:
    case awCacheData::kInt32Array:
    case awCacheData::kFloatArray:
        return 1;
    case awCacheData::kDoubleVectorArray:
    case awCacheData::kFloatVectorArray:
        return 3;
    default:
        return 0;
    }
}

bool GetTypeIsFloat(awCacheData::awCacheDataType type)
{
    return ZozCacheIsFloatType(type);
}

// The checks every type-2 data operation starts with: the type, the open cache and, for writes, the mode.
awCacheFileInterface* ZozCacheDataTarget(const ZozCache& cache, const ZozCache_internal& in, bool writing,
                                         ZozStatus* status)
{
    // The order decides the message: a cache of another format reports the format even when it is
    // also closed.
    if (cache.CacheFileType.Get() != ZozCache::eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return nullptr;
    }
    if (!in.mCacheFileInterface) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return nullptr;
    }
    // Only writes look at the open mode here; a read passes with any mode as long as the interface
    // exists.
    if (writing && in.mOpenMode != ZozCache::eWRITE) {
        ZozCacheFail(status, kZozCacheBadOpenFlag);
        return nullptr;
    }
    // The pointer is borrowed from the cache's state and is valid only until that state is
    // released.
    return in.mCacheFileInterface.get();
}

// Reads pointCount elements of the channel at t straight into buffer.
bool ZozCacheReadInto(awCacheFileInterface& cache, int channel, int t, void* buffer, unsigned pointCount)
{
    // The call may change both the pointer and the length, so it gets copies that can be compared
    // with what was asked for.
    void* data = buffer;
    unsigned length = pointCount;
    // A sample with another element count is a failure, not a partial read: asking for 100
    // elements where 120 come back returns false.
    if (!cache.getArrayDataAtTime(unsigned(channel), t, data, length) || length != pointCount)
        return false;
    // An in-memory cache hands out its own array instead of filling the buffer.
    if (data != buffer && pointCount)
        return false;
    return true;
}

} // namespace

bool ZozCache::Read(int channelIndex, ZozTime& time, int* buffer, unsigned int pointCount, ZozStatus* status)
{
    ZozCacheClear(status);
    awCacheFileInterface* cache = ZozCacheDataTarget(*this, *mInternal, false, status);
    awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    if (!cache || !cache->channelDataType(unsigned(channelIndex), type))
        return false;
    if (!buffer) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    // Integers come only from int32 channels; unlike the double and float reads, nothing is
    // converted here.
    if (type != awCacheData::kInt32Array) {
        ZozCacheCode(status, ZozStatus::eFailure);
        return false;
    }
    return ZozCacheReadInto(*cache, channelIndex, ZozCacheTimeOf(time), buffer, pointCount);
}

bool ZozCache::Read(int channelIndex, ZozTime& time, double* buffer, unsigned int pointCount, ZozStatus* status)
{
    ZozCacheClear(status);
    awCacheFileInterface* cache = ZozCacheDataTarget(*this, *mInternal, false, status);
    awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    if (!cache || !cache->channelDataType(unsigned(channelIndex), type))
        return false;
    if (!buffer) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    const int t = ZozCacheTimeOf(time);
    // A matching channel fills the caller's buffer directly, with no temporary block.
    if (ZozCacheIsDoubleType(type))
        return ZozCacheReadInto(*cache, channelIndex, t, buffer, pointCount);
    if (!ZozCacheIsFloatType(type)) {
        ZozCacheCode(status, ZozStatus::eFailure);
        return false;
    }
    // The interface delivers values in the channel's type, so float data needs a block of its own
    // before it is widened. For 100 vector points that is 300 floats, yet the read below still
    // asks for 100 elements.
    ZozOwnedBlock<float> floats = ZozCacheTemporary<float>(pointCount, type);
    if (!ZozCacheReadInto(*cache, channelIndex, t, floats.get(), pointCount))
        return false;
    // Converting only after a complete read leaves the caller's buffer untouched when the read
    // fails.
    ZozCacheConvert(buffer, floats.get(), uint64_t(pointCount) * ZozCacheValuesPer(type));
    return true;
}

bool ZozCache::Read(int channelIndex, ZozTime& time, float* buffer, unsigned int pointCount, ZozStatus* status)
{
    ZozCacheClear(status);
    // Alembic has its own interface and must branch off here, because ZozCacheDataTarget refuses
    // every format but the description-plus-data-files one.
    if (CacheFileType.Get() == eAlembicFormat) {
        if (!mInternal->mAlembic) {
            ZozCacheFail(status, kZozCacheNotOpened);
            return false;
        }
        return mInternal->mAlembic->GetChannelBuffer(unsigned(channelIndex), buffer, pointCount, time);
    }
    awCacheFileInterface* cache = ZozCacheDataTarget(*this, *mInternal, false, status);
    awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    if (!cache || !cache->channelDataType(unsigned(channelIndex), type))
        return false;
    if (!buffer) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    const int t = ZozCacheTimeOf(time);
    if (ZozCacheIsFloatType(type))
        return ZozCacheReadInto(*cache, channelIndex, t, buffer, pointCount);
    if (!ZozCacheIsDoubleType(type)) {
        ZozCacheCode(status, ZozStatus::eFailure);
        return false;
    }
    // The mirror of the double read: double channels pass through a temporary block and are
    // narrowed to float.
    ZozOwnedBlock<double> doubles = ZozCacheTemporary<double>(pointCount, type);
    if (!ZozCacheReadInto(*cache, channelIndex, t, doubles.get(), pointCount))
        return false;
    ZozCacheConvert(buffer, doubles.get(), uint64_t(pointCount) * ZozCacheValuesPer(type));
    return true;
}

bool ZozCache::BeginWriteAt(ZozTime& time, ZozStatus* status)
{
    ZozCacheClear(status);
    awCacheFileInterface* cache = ZozCacheDataTarget(*this, *mInternal, true, status);
    if (!cache)
        return false;
    // Tells ZozCacheWrite that the time is already open, so the writes that follow add their
    // channel without beginning and ending the time themselves. The order is BeginWriteAt, the
    // channel writes, then EndWriteAt.
    mInternal->mWriteInProgress = true;
    cache->beginWriteAtTime(ZozCacheTimeOf(time));
    return true;
}

bool ZozCache::EndWriteAt(ZozStatus* status)
{
    awCacheFileInterface* cache = ZozCacheDataTarget(*this, *mInternal, true, status);
    if (!cache)
        return false;
    ZozCacheClear(status);
    cache->endWriteAtTime();
    // From here a write to a single-channel cache brackets itself again, and one to a cache with
    // several channels is refused until the next BeginWriteAt.
    mInternal->mWriteInProgress = false;
    return true;
}

namespace {

// A write at a time: a lone channel brackets itself; several need BeginWriteAt first.
template <class T>
bool ZozCacheWrite(ZozCache& self, ZozCache_internal& in, int channel, ZozTime& time, T* buffer, unsigned pointCount,
                   ZozStatus* status, bool (*direct)(awCacheData::awCacheDataType),
                   bool (*converted)(awCacheData::awCacheDataType))
{
    ZozCacheClear(status);
    if (!buffer) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    awCacheFileInterface* cache = ZozCacheDataTarget(self, in, true, status);
    awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    if (!cache || !cache->channelDataType(unsigned(channel), type))
        return false;
    // Without an open time this write has to begin and end one itself. That works for one channel;
    // with two or more, ending the time after the first would shut out the others, so the caller
    // must open it with BeginWriteAt.
    const bool bracket = !in.mWriteInProgress;
    if (bracket && cache->numChannels() >= 2) {
        ZozCacheFail(status, "BeginWriteAt not called");
        return false;
    }
    // Two tests choose the path: direct accepts channel types that match the buffer, converted
    // those reachable by a cast. A null converted means that no conversion is allowed.
    const bool asIs = direct(type);
    if (!asIs && !(converted && converted(type))) {
        ZozCacheCode(status, ZozStatus::eFailure);
        return false;
    }
    const int t = ZozCacheTimeOf(time);
    const uint64_t values = uint64_t(pointCount) * ZozCacheValuesPer(type);
    // Declared outside the branches because data points into it until addArrayData has returned;
    // each branch hands its typed block over to it.
    ZozOwnedBlock<void> temporary;
    void* data = buffer;
    if (!asIs) {
        // The type has already passed the converted test, so a channel that is not float is a
        // double one here. Writing 100 points of doubles to a float vector channel converts 300
        // values into a float block.
        if (ZozCacheIsFloatType(type)) {
            ZozOwnedBlock<float> floats = ZozCacheTemporary<float>(pointCount, type);
            ZozCacheConvert(floats.get(), buffer, values);
            temporary.reset(floats.release());
        } else {
            ZozOwnedBlock<double> doubles = ZozCacheTemporary<double>(pointCount, type);
            ZozCacheConvert(doubles.get(), buffer, values);
            temporary.reset(doubles.release());
        }
        data = temporary.get();
    }
    if (bracket)
        cache->beginWriteAtTime(t);
    // The count passed on is in elements, so a vector channel gets 100 here for its 300 values.
    bool ok = cache->addArrayData(unsigned(channel), t, data, pointCount);
    // The time is ended even when adding the data failed, so that a failed write does not leave it
    // open; the result is returned afterwards.
    if (bracket)
        cache->endWriteAtTime();
    return ok;
}

// The direct test for integer writes, given the same signature as the float and double tests so
// that it can be passed to ZozCacheWrite.
bool ZozCacheIsInt32Type(awCacheData::awCacheDataType type)
{
    return type == awCacheData::kInt32Array;
}

} // namespace

bool ZozCache::Write(int channelIndex, ZozTime& time, int* buffer, unsigned int pointCount, ZozStatus* status)
{
    // With no conversion test, integers go only to int32 channels and any other type fails.
    return ZozCacheWrite(*this, *mInternal, channelIndex, time, buffer, pointCount, status, ZozCacheIsInt32Type,
                         nullptr);
}

bool ZozCache::Write(int channelIndex, ZozTime& time, double* buffer, unsigned int pointCount, ZozStatus* status)
{
    // Double channels take the buffer as it is and float channels a narrowed copy; the float
    // overload below swaps the two tests.
    return ZozCacheWrite(*this, *mInternal, channelIndex, time, buffer, pointCount, status, ZozCacheIsDoubleType,
                         ZozCacheIsFloatType);
}

bool ZozCache::Write(int channelIndex, ZozTime& time, float* buffer, unsigned int pointCount, ZozStatus* status)
{
    return ZozCacheWrite(*this, *mInternal, channelIndex, time, buffer, pointCount, status, ZozCacheIsFloatType,
                         ZozCacheIsDoubleType);
}

namespace {
// The PC2 sample buffer, grown to at least n floats.
float* ZozCacheScratch(ZozCache_internal& in, uint64_t n)
{
    // The buffer only grows, so reading sample after sample of one file allocates once. The null
    // test covers a first request for no floats, which the length comparison alone would let
    // through with a null pointer.
    if (in.mScratchLength < n || !in.mScratch) {
        float* grown = static_cast<float*>(ZozRealloc(in.mScratch, ZozAllocSize(n ? n : 1, sizeof(float))));
        in.mScratch = grown;
        in.mScratchLength = n;
    }
    return in.mScratch;
}
} // namespace

bool ZozCache::Read(unsigned int frameIndex, double* buffer, unsigned int pointCount, ZozStatus* status)
{
    ZozCache_internal& in = *mInternal;
    if (CacheFileType.Get() != ePC2Format) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    if (!in.mPointCache2) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    // The sample read works only on a file opened for reading, a check the channel reads do not
    // make.
    if (in.mOpenMode == eWRITE) {
        ZozCacheFail(status, kZozCacheBadOpenFlag);
        return false;
    }
    // A count unlike the file's is refused before it sizes the sample buffer.
    unsigned count = pointCount;
    if (!buffer || count != unsigned(in.mPointCache2->pointCount())) {
        ZozCacheFail(status, "Error reading sample data");
        return false;
    }
    // Each point is three floats, so 100 points need 300; the product is formed in 64 bits to keep
    // large counts from wrapping.
    float* samples = ZozCacheScratch(in, 3 * uint64_t(count));
    if (!in.mPointCache2->readSample(frameIndex, samples, count)) {
        ZozCacheFail(status, "Error reading sample data");
        return false;
    }
    // Samples arrive as floats and are widened into the caller's doubles only once the read has
    // succeeded.
    ZozCacheConvert(buffer, samples, 3 * uint64_t(pointCount));
    ZozCacheClear(status);
    return true;
}

bool ZozCache::Write(unsigned int frameIndex, double* buffer, ZozStatus* status)
{
    ZozCache_internal& in = *mInternal;
    if (!buffer) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    if (CacheFileType.Get() != ePC2Format) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    if (!in.mPointCache2) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    if (in.mOpenMode == eREAD) {
        ZozCacheFail(status, kZozCacheBadOpenFlag);
        return false;
    }
    // No count is passed in, so the size comes from the open file: the caller's buffer must hold
    // three doubles for each of its points.
    const uint64_t n = 3 * uint64_t(unsigned(in.mPointCache2->pointCount()));
    float* samples = ZozCacheScratch(in, n);
    // The writer takes floats, so the doubles are narrowed into the shared sample buffer and the
    // caller's data stays unchanged.
    ZozCacheConvert(samples, buffer, n);
    if (!in.mPointCache2->writeSample(int(frameIndex), samples)) {
        ZozCacheFail(status, "Error writing sample data");
        return false;
    }
    ZozCacheClear(status);
    return true;
}

namespace {
// The stored absolute name, or, when it does not exist, the relative name resolved by the work folder with the
// kind's extension; false (with the message) when neither exists.
bool ZozCacheConversionSource(const ZozCache& cache, const char* ext, ZozString& abs, ZozString& folder,
                              ZozStatus* status)
{
    ZozString rel = ZozCacheNormalized(cache.CacheFile.Get());
    abs = ZozCacheNormalized(cache.CacheFileAbsolute.Get());
    folder = ZozCacheFolder(abs);
    if (ZozFileUtils::Exist(abs.Buffer()))
        return true;
    // Kept for the failure message, which names both places that were tried, since abs is about to
    // be replaced.
    ZozString stored = abs;
    abs = ZozCacheNormalized(ZozPathUtils::Resolve(rel.Buffer()));
    // The folder must follow the newly resolved name, because the conversions use it as well as
    // the name.
    folder = ZozCacheFolder(abs);
    ZozString candidate = folder + ZozCacheBase(abs) + ext;
    if (ZozFileUtils::Exist(candidate.Buffer()))
        return true;
    ZozString both = stored + ", " + candidate;
    if (status)
        status->SetCode(ZozStatus::eFailure, "Cache file not found: %s", both.Buffer());
    return false;
}
} // namespace

bool ZozCache::ConvertFromPC2ToMC(EMCFileCount fileCount, double samplingFrameRate, EMCBinaryFormat binaryFormat,
                                  ZozStatus* status)
{
    // Refuses zero, negative and vanishingly small rates before a time per frame is derived from
    // them.
    if (samplingFrameRate < kZozEpsilon) {
        ZozCacheFail(status, "Invalid sampling rate");
        return false;
    }
    if (CacheFileType.Get() != ePC2Format)
        return false;
    ZozString abs, folder;
    if (!ZozCacheConversionSource(*this, ".pc2", abs, folder, status))
        return false;
    // The conversion works from file to file: the cache's own names, format and open state stay as
    // they were, so using the result requires setting them separately.
    if (!awCacheFileInterface::convertFromPc2(
            abs.Buffer(), folder.Buffer(), ZozCacheBase(abs).Buffer(),
            fileCount == eMCOneFilePerFrame ? awCacheFileInterface::kOneFilePerFrame : awCacheFileInterface::kOneFile,
            binaryFormat == eMCC ? "mcc" : "mcx", ZozCacheTimePerFrameOf(samplingFrameRate))) {
        ZozCacheFail(status, "Conversion from PC2 to MC failed");
        return false;
    }
    ZozCacheClear(status);
    return true;
}

bool ZozCache::ConvertFromMCToPC2(double samplingFrameRate, unsigned int channelIndex, ZozStatus* status)
{
    if (samplingFrameRate < kZozEpsilon) {
        ZozCacheFail(status, "Invalid sampling rate");
        return false;
    }
    if (CacheFileType.Get() != eMCFormat)
        return false;
    ZozString abs, folder;
    if (!ZozCacheConversionSource(*this, ".xml", abs, folder, status))
        return false;
    const int length = abs.GetLen();
    // Swaps the last three characters and keeps the dot: "/c/walk.xml" has 11 characters, the
    // first 8 are "/c/walk.", and the result is "/c/walk.pc2". A name shorter than three
    // characters gives an empty string, which the next test turns into a failure.
    ZozString pc2 = length >= 3 ? abs.Left(size_t(length - 3)) + "pc2" : ZozString();
    if (pc2.IsEmpty() || !awCacheFileInterface::convertToPc2(pc2.Buffer(), folder.Buffer(), ZozCacheBase(pc2).Buffer(),
                                                             channelIndex, ZozCacheTimePerFrameOf(samplingFrameRate))) {
        ZozCacheFail(status, "Conversion from MC to PC2 failed");
        return false;
    }
    ZozCacheClear(status);
    return true;
}

// Picks the reader by the stored format. The channel is not used for PC2, which has a single set
// of points, and an unknown format fails.
bool ZozCache::Read(float** buffer, unsigned int& bufferLength, const ZozTime& time, unsigned int channel)
{
    bool ok = false;
    switch (CacheFileType.Get()) {
    case eAlembicFormat:
        ok = ReadAlembicCache(buffer, bufferLength, time, channel);
        break;
    case eMCFormat:
        ok = ReadVomadiCache(buffer, bufferLength, time, channel);
        break;
    case ePC2Format:
        ok = ReadPC2Cache(buffer, bufferLength, time);
        break;
    default:
        break;
    }
    // On failure both outputs are cleared, so a caller cannot go on using a pointer or length from
    // an earlier call. The readers can therefore return false at any step without tidying up.
    if (!ok) {
        if (buffer)
            *buffer = nullptr;
        bufferLength = 0;
    }
    return ok;
}

bool ZozCache::ShapeReadBuffer(unsigned int s, unsigned int l, unsigned int n, bool convert)
{
    // A zero in any factor means that there is nothing to hold, and the buffers keep their
    // previous shape.
    if (!s || !l || !n)
        return false;
    const uint64_t values = uint64_t(n) * l;
    // The same shape as last time reuses everything. For 100 double vectors s is 8, l is 3 and n
    // is 100, giving 300 values and 2400 bytes.
    if (!mReadBuffer || mReadElementSize != s || mReadElementLength != l || mReadArrayLength != n) {
        const uint64_t bytes = ZozAllocSize(values, s);
        // Capacity is tracked apart from shape. After those 2400 bytes, 500 int32 values need
        // 2000, so the block stays and only the recorded shape changes. When it does grow it may
        // move, which makes pointers handed out earlier stale.
        if (!mReadBuffer || bytes > mReadBufferCapacity) {
            mReadBuffer = ZozRealloc(mReadBuffer, bytes);
            mReadBufferCapacity = bytes;
        }
        mReadElementSize = s;
        mReadElementLength = l;
        mReadArrayLength = n;
        // Counted in values, not bytes or elements; the channel readers use it as the conversion
        // count and the reported length.
        mReadBufferSize = values;
    }
    // The conversion buffer follows its own size: a shape met before without conversion may need it now.
    if (convert && (!mFloatBuffer || mFloatBufferCapacity < values)) {
        mFloatBuffer = static_cast<float*>(ZozRealloc(mFloatBuffer, ZozAllocSize(values, sizeof(float))));
        mFloatBufferCapacity = values;
    }
    return true;
}

bool ZozCache::AllocateReadBuffer(unsigned int typeSize, unsigned int typeLength, unsigned int length,
                                  bool allocateConversionBuffer)
{
    // Once a conversion buffer exists it is kept large enough for each new shape, even when the
    // caller does not ask for one.
    return ShapeReadBuffer(typeSize, typeLength, length, allocateConversionBuffer || mFloatBuffer);
}

bool ZozCache::ReadVomadiCache(float** buffer, unsigned int& bufferLength, const ZozTime& time, unsigned int channel)
{
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    awCacheData::awCacheDataType type = awCacheData::kUnknownData;
    if (!cache || !cache->channelDataType(channel, type))
        return false;
    const int t = ZozCacheTimeOf(time);
    unsigned n = 0;
    // The length is asked for at this time because the buffers are sized for the sample about to
    // be read.
    if (!cache->getArrayLengthAtTime(channel, t, n))
        return false;
    const unsigned s = GetTypeSize(type), l = GetTypeLength(type);
    const bool isFloat = GetTypeIsFloat(type);
    // Float channels can be handed out as read, so only the other types ask for the conversion
    // buffer.
    if (!s || !n || !ShapeReadBuffer(s, l, n, !isFloat))
        return false;
    // Without a buffer argument no sample data is read, though the read buffers have already been
    // shaped for it.
    if (buffer) {
        if (!ZozCacheReadInto(*cache, int(channel), t, mReadBuffer, n))
            return false;
        const uint64_t values = mReadBufferSize;
        // Doubles and integers are converted into the float buffer. Float data matches neither
        // test and is returned straight from the read buffer, so the pointer given out depends on
        // the channel type.
        if (ZozCacheIsDoubleType(type))
            ZozCacheConvert(mFloatBuffer, static_cast<const double*>(mReadBuffer), values);
        else if (type == awCacheData::kInt32Array)
            ZozCacheConvert(mFloatBuffer, static_cast<const int32_t*>(mReadBuffer), values);
        *buffer = isFloat ? static_cast<float*>(mReadBuffer) : mFloatBuffer;
    }
    // The length is in floats: 100 vector points report 300, not 100.
    bufferLength = unsigned(mReadBufferSize);
    return true;
}

bool ZozCache::ReadPC2Cache(float** buffer, unsigned int& bufferLength, const ZozTime& time)
{
    awPointCache2IO* pc2 = mInternal->mPointCache2.get();
    // The mode test keeps the float view away from a PC2 file that is still being written.
    if (!pc2 || mInternal->mOpenMode != eREAD)
        return false;
    const unsigned n = unsigned(pc2->pointCount());
    // PC2 samples are always three 4-byte floats per point, so no conversion buffer is requested.
    if (!n || !ShapeReadBuffer(4, 3, n, false))
        return false;
    if (buffer) {
        // The frame number serves directly as the sample index, so a time on frame 24 reads sample
        // 24.
        const int64_t frame = time.GetFrameCount(ZozTime::eDefaultMode);
        unsigned count = n;
        // The range is checked before the cast, as a negative frame would otherwise turn into a
        // huge unsigned index.
        if (frame < 0 || frame > INT32_MAX ||
            !pc2->readSample(unsigned(frame), static_cast<float*>(mReadBuffer), count))
            return false;
        *buffer = static_cast<float*>(mReadBuffer);
    }
    bufferLength = 3 * n;
    return true;
}

bool ZozCache::ReadAlembicCache(float** buffer, unsigned int& bufferLength, const ZozTime& time, unsigned int channel)
{
    AlembicInterface* alembic = mInternal->mAlembic.get();
    if (!alembic)
        return false;
    const unsigned l = alembic->GetChannelDataLength(channel);
    // The type size is divided by the values per element to get bytes per value: 12 bytes over 3
    // values gives 4. A length of 0 skips the division and is refused below.
    const unsigned s = l ? alembic->GetChannelTypeSize(channel) / l : 0;
    const unsigned n = alembic->GetChannelBufferLength(channel);
    if (!l || !s || !n || !ShapeReadBuffer(s, l, n, !alembic->GetChannelTypeIsFloat(channel)))
        return false;
    if (buffer) {
        if (!alembic->GetChannelBuffer(channel, static_cast<float*>(mReadBuffer), n, time))
            return false;
        *buffer = static_cast<float*>(mReadBuffer);
    }
    bufferLength = unsigned(mReadBufferSize);
    return true;
}

} // namespace zudavi
