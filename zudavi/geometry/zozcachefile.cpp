// The cache object's file side: opening and closing its files, and the queries on channels, timing and data
// files, by the cache's file type.
#include <cstdlib>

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

const char kZozCacheNotOpen[] = "Cache file not open!";
const char kZozCacheBadRate[] = "Invalid sampling rate";

// The one-second tick count of ZozTime.
constexpr int64_t kZozCacheOneSecond = 141120000;

// Builds the path OpenFile looks for by swapping the extension for that of the file type:
// "C:/fx/smoke.mc" as eMCFormat gives "C:/fx/smoke.xml". Types other than PC2 and MC fall to
// ".abc", so OpenFile turns eUnknownFormat away before it calls this.
ZozString ZozCacheCandidate(const ZozString& name, ZozCache::EFileFormat type)
{
    const char* ext = type == ZozCache::ePC2Format ? ".pc2" : type == ZozCache::eMCFormat ? ".xml" : ".abc";
    return ZozCacheFolder(name) + ZozCacheBase(name) + ext;
}

// Strings the cache-file interface hands out are malloc blocks.
bool ZozCacheTakeText(char* text, ZozString& out)
{
    // A null block gives false and leaves out as it was. Otherwise the text goes into the
    // ZozString before the block is freed, and the caller must not use the pointer again.
    if (!text)
        return false;
    out = ZozString(text);
    std::free(text);
    return true;
}

} // namespace

// Turns frames per second into cache ticks per frame, at 6000 ticks a second, and drops the
// fraction: 24 gives 250, and 29.97 gives 200 from about 200.2.
int ZozCacheTimePerFrameOf(double samplingFrameRate)
{
    double t = 6000.0 / samplingFrameRate;
    // The range is tested before the cast because converting a double that int can't hold is
    // undefined. A rate of 0 divides to infinity and fails the upper bound, and NaN fails both
    // comparisons, so these give 0.
    return t >= 0.0 && t < 2147483648.0 ? int(t) : 0;
}

// The path properties and the paths from the cache interface pass through here, so the code that
// splits and joins them meets a single separator.
ZozString ZozCacheNormalized(const ZozString& name)
{
    ZozString out(name);
    while (out.Find('\\') >= 0)
        out.ReplaceAll('\\', '/');
    return out;
}

// The added slash lets callers append a file name directly, as ZozCacheCandidate does.
ZozString ZozCacheFolder(const ZozString& name)
{
    return ZozPathUtils::GetFolderName(name.Buffer()) + "/";
}

// The false drops the extension, so that a new one can be appended or the bare name handed to the
// cache interface.
ZozString ZozCacheBase(const ZozString& name)
{
    return ZozPathUtils::GetFileName(name.Buffer(), false);
}

bool ZozCache::OpenFileForRead(ZozStatus* status)
{
    // A read makes no use of the write settings, but the rate still has to be at least
    // kZozEpsilon, since OpenFile checks it in both modes. Hence the 1.0.
    return OpenFile(eREAD, eMCOneFile, 1.0, nullptr, nullptr, 0, 0, 0.0, status, eDoubleVectorArray, eMCX);
}

bool ZozCache::OpenFileForWrite(EMCFileCount fileCount, double samplingFrameRate, const char* channelName,
                                EMCBinaryFormat binaryFormat, EMCDataType dataType, const char* interpretation,
                                ZozStatus* status)
{
    // The zeros are the sample count, point count and start offset, which only the PC2 branch of
    // OpenFile reads.
    return OpenFile(eWRITE, fileCount, samplingFrameRate, channelName, interpretation, 0, 0, 0.0, status, dataType,
                    binaryFormat);
}

bool ZozCache::OpenFileForWrite(double frameStartOffset, double samplingFrameRate, unsigned int sampleCount,
                                unsigned int pointCount, ZozStatus* status)
{
    // Carries the counts a PC2 file needs at the start. With eMCFormat, the null channel name and
    // interpretation make OpenFile name the channel after the file and use "Points".
    return OpenFile(eWRITE, eMCOneFile, samplingFrameRate, nullptr, nullptr, sampleCount, pointCount, frameStartOffset,
                    status, eDoubleVectorArray, eMCX);
}

// CacheFileType selects the branch. Each branch builds its reader or writer in a local owner and
// moves it into mInternal only once opening has succeeded, so a failed open leaves the cache
// closed and mOpenMode unchanged. The type must stay the same until CloseFile, which reads the
// same property to decide what to release.
bool ZozCache::OpenFile(EOpenFlag flag, EMCFileCount fileCount, double samplingFrameRate, const char* channelName,
                        const char* interpretation, unsigned int sampleCount, unsigned int pointCount,
                        double frameStartOffset, ZozStatus* status, EMCDataType dataType, EMCBinaryFormat binaryFormat)
{
    ZozCache_internal& in = *mInternal;
    const EFileFormat type = CacheFileType.Get();
    ZozCacheClear(status);
    // An open file isn't opened again: the result only tells whether its mode is the one asked
    // for. Going from reading to writing takes a CloseFile first, otherwise this gives false with
    // a cleared status.
    if ((type == ePC2Format && in.mPointCache2) || (type == eMCFormat && in.mCacheFileInterface) ||
        (type == eAlembicFormat && in.mAlembic))
        return in.mOpenMode == flag;
    if (type == eUnknownFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    // Stops a zero or negative rate before it becomes a divisor in ZozCacheTimePerFrameOf.
    if (samplingFrameRate < kZozEpsilon) {
        ZozCacheFail(status, kZozCacheBadRate);
        return false;
    }
    ZozString rel = ZozCacheNormalized(CacheFile.Get());
    ZozString abs = ZozCacheNormalized(CacheFileAbsolute.Get());
    ZozString folder = ZozCacheFolder(abs);
    ZozString candidate = ZozCacheCandidate(abs, type);
    // Only a read needs the file to exist. The absolute name is tried first, then the relative
    // one. In the second case abs and folder are replaced together, so that the branches below
    // work on one location.
    if (flag == eREAD && !ZozFileUtils::Exist(candidate.Buffer())) {
        // The stored name is relative to the work folder.
        abs = ZozCacheNormalized(ZozPathUtils::Resolve(rel.Buffer()));
        folder = ZozCacheFolder(abs);
        ZozString second = ZozCacheCandidate(abs, type);
        if (!ZozFileUtils::Exist(second.Buffer())) {
            // candidate still holds the first path here, so the message can name both places
            // tried.
            if (status)
                status->SetCode(ZozStatus::eFailure, "Cache file not found: %s, %s", candidate.Buffer(),
                                second.Buffer());
            return false;
        }
    }
    // Taken after the lookup, because the fallback may have replaced abs.
    const ZozString base = ZozCacheBase(abs);

    if (type == eAlembicFormat) {
        if (flag == eWRITE) {
            ZozCacheFail(status, "Alembic Cache file write is not supported");
            return false;
        }
        ZozOwned<AlembicInterface> alembic = ZozMakeOwned<AlembicInterface>(true);
        if (!alembic->Open(abs.Buffer(), 1))
            return false;
        in.mAlembic = std::move(alembic);
        in.mOpenMode = flag;
        return true;
    }
    if (type == eMCFormat) {
        ZozOwned<awCacheFileInterface> cache = ZozMakeOwned<awCacheFileInterface>();
        if (flag == eWRITE) {
            unsigned index = 0;
            // A file count other than eMCOneFilePerFrame means one file, and a format other than
            // eMCC means "mcx". The rate is handed over as ticks per frame, 250 for 24 frames a
            // second.
            bool ok =
                cache->initFileWrite(folder.Buffer(), base.Buffer(),
                                     fileCount == eMCOneFilePerFrame ? awCacheFileInterface::kOneFilePerFrame
                                                                     : awCacheFileInterface::kOneFile,
                                     binaryFormat == eMCC ? "mcc" : "mcx", ZozCacheTimePerFrameOf(samplingFrameRate));
            // The first channel is added as part of opening, but only if initFileWrite worked, as
            // the && skips the call otherwise. Further channels come from AddChannel. The call
            // needs index as an output, but its value isn't kept.
            ok = ok && cache->addChannel(channelName ? channelName : base.Buffer(),
                                         interpretation ? interpretation : "Points",
                                         awCacheData::awCacheDataType(dataType), index);
            if (!ok) {
                if (status)
                    status->SetCode(ZozStatus::eFailure, "Cache file could not be created: %s%s", folder.Buffer(),
                                    base.Buffer());
                return false;
            }
        } else {
            // Here the base name comes before the folder, the reverse of initFileWrite.
            if (!cache->initFileRead(base.Buffer(), folder.Buffer()))
                return false;
            // EnableMultiChannelFetching can change this while the file is open.
            cache->setOptimizeMultiChannelRead(true);
        }
        in.mCacheFileInterface = std::move(cache);
        in.mOpenMode = flag;
        return true;
    }
    if (type == ePC2Format) {
        ZozOwned<awPointCache2IO> pc2 = ZozMakeOwned<awPointCache2IO>();
        if (flag == eWRITE) {
            // The point and sample counts go in before any sample is written, so the caller has to
            // know them when it opens the file.
            if (!pc2->initialize(abs.Buffer(), awPointCache2IO::kWrite) ||
                !pc2->beginWriteData(int(pointCount), int(sampleCount), float(frameStartOffset), 1.0f)) {
                if (status)
                    status->SetCode(ZozStatus::eFailure, "Cache file could not be created: %s%s", folder.Buffer(),
                                    base.Buffer());
                return false;
            }
        } else if (!pc2->initialize(abs.Buffer(), awPointCache2IO::kRead))
            return false;
        // The buffer of an earlier open is released only now that this open has succeeded. Pointer
        // and length are reset together so that they agree even when no new buffer follows, as in
        // a read, which passes 0 points.
        ZozFree(in.mScratch);
        in.mScratch = nullptr;
        in.mScratchLength = 0;
        if (pointCount) {
            // Three floats per point, so 100 points take 300. The product is formed in 64 bits
            // because a 32-bit one would wrap above 1431655765 points.
            in.mScratch = static_cast<float*>(ZozMalloc(ZozAllocSize(3 * uint64_t(pointCount), sizeof(float))));
            in.mScratchLength = 3 * uint64_t(pointCount);
        }
        in.mPointCache2 = std::move(pc2);
        in.mOpenMode = flag;
        return true;
    }
    // Reached by a type value that none of the branches handles.
    return false;
}

bool ZozCache::AddChannel(const char* name, EMCDataType dataType, const char* interpretation,
                          unsigned int& channelIndex, ZozStatus* status)
{
    // Only the eMCFormat branch of OpenFile sets this pointer, so testing it for null covers both
    // a closed file and a cache opened as another type.
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!name || !interpretation || !cache) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    ZozCacheClear(status);
    return cache->addChannel(name, interpretation, awCacheData::awCacheDataType(dataType), channelIndex);
}

// Looks only at the handle that belongs to the current CacheFileType, so an open file is found
// only while the type it was opened with is still set.
bool ZozCache::IsOpen(ZozStatus* status) const
{
    ZozCacheClear(status);
    const ZozCache_internal& in = *mInternal;
    switch (CacheFileType.Get()) {
    case ePC2Format:
        if (in.mPointCache2)
            return true;
        break;
    case eMCFormat:
        if (in.mCacheFileInterface)
            return true;
        break;
    case eAlembicFormat:
        if (in.mAlembic)
            return true;
        break;
    default:
        break;
    }
    ZozCacheFail(status, kZozCacheBadFormat);
    return false;
}

// Returns true in every case, also with nothing open, so a second call does no more than clear the
// status. Only the handle for the current CacheFileType is released.
bool ZozCache::CloseFile(ZozStatus* status)
{
    ZozCache_internal& in = *mInternal;
    switch (CacheFileType.Get()) {
    case eAlembicFormat:
        in.mWriteInProgress = false;
        in.mAlembic.reset();
        break;
    case eMCFormat:
        in.mWriteInProgress = false;
        // Writing has to be ended before the reset destroys the writer. The mode is checked
        // because a reader has no write to end.
        if (in.mCacheFileInterface && in.mOpenMode == eWRITE)
            in.mCacheFileInterface->endFileWrite();
        in.mCacheFileInterface.reset();
        break;
    case ePC2Format:
        // The same order holds for PC2: end the write, then release the object.
        if (in.mPointCache2 && in.mOpenMode == eWRITE)
            in.mPointCache2->endWriteData();
        in.mPointCache2.reset();
        break;
    default:
        break;
    }
    ZozCacheClear(status);
    return true;
}

// PC2 reports its stored rate, and only when open for reading. For eMCFormat the rate is derived
// from ticks per frame, which can lose precision: 29.97 is written as 200 ticks and reads back as
// 30. Alembic gives 0.0 with a cleared status, so 0.0 alone doesn't mean failure.
double ZozCache::GetSamplingFrameRate(ZozStatus* status)
{
    ZozCacheClear(status);
    const ZozCache_internal& in = *mInternal;
    switch (CacheFileType.Get()) {
    case ePC2Format:
        if (!in.mPointCache2)
            ZozCacheFail(status, kZozCacheNotOpened);
        else if (in.mOpenMode == eWRITE)
            ZozCacheFail(status, kZozCacheBadOpenFlag);
        else
            return in.mPointCache2->sampleRate();
        return 0.0;
    case eMCFormat: {
        if (!in.mCacheFileInterface) {
            ZozCacheFail(status, kZozCacheNotOpened);
            return 0.0;
        }
        int t = in.mCacheFileInterface->getTicksPerFrame();
        // Zero ticks, which ZozCacheTimePerFrameOf gives for rates it can't express, is kept out
        // of the division.
        return t == 0 ? 0.0 : 6000.0 / t;
    }
    case eAlembicFormat:
        return 0.0;
    default:
        ZozCacheFail(status, kZozCacheBadFormat);
        return 0.0;
    }
}

// Cases that yield no rate, such as a closed file, a PC2 file being written or an Alembic cache,
// leave rate at 0 and give a zero time. The status is cleared for these too, so callers have to
// test the time itself.
ZozTime ZozCache::GetCacheTimePerFrame(ZozStatus* status)
{
    const ZozCache_internal& in = *mInternal;
    double rate = 0.0;
    if (CacheFileType.Get() == ePC2Format && in.mPointCache2 && in.mOpenMode == eREAD)
        rate = in.mPointCache2->sampleRate();
    else if (CacheFileType.Get() == eMCFormat && in.mCacheFileInterface) {
        int t = in.mCacheFileInterface->getTicksPerFrame();
        if (t != 0)
            rate = 6000.0 / t;
    }
    ZozCacheClear(status);
    // The rate counts whole frames only: 29.97 gives a second divided by 29.
    if (!(rate >= 1.0) || rate >= double(kZozCacheOneSecond) + 1.0)
        return ZozTime(0);
    // 24 frames a second gives 141120000 / 24 = 5880000. The test above keeps the divisor between
    // 1 and kZozCacheOneSecond, so the result is at least one tick.
    return ZozTime(kZozCacheOneSecond / int64_t(rate));
}

// A PC2 file counts as a single channel. A type the switch doesn't handle gives -1 with a cleared
// status, while a closed file gives -1 with a failure set.
int ZozCache::GetChannelCount(ZozStatus* status)
{
    ZozCacheClear(status);
    const ZozCache_internal& in = *mInternal;
    switch (CacheFileType.Get()) {
    case ePC2Format:
        if (in.mPointCache2)
            return 1;
        break;
    case eMCFormat:
        if (in.mCacheFileInterface)
            return int(in.mCacheFileInterface->numChannels());
        break;
    case eAlembicFormat:
        if (in.mAlembic)
            return in.mAlembic->GetNumChannels();
        break;
    default:
        return -1;
    }
    ZozCacheFail(status, kZozCacheNotOpened);
    return -1;
}

bool ZozCache::GetChannelName(int channelIndex, ZozString& channelName, ZozStatus* status)
{
    ZozCacheClear(status);
    // Only negative indexes are refused here, since the unsigned casts below would turn -1 into
    // 4294967295. The upper end is left to the interface's own result.
    if (channelIndex < 0) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    const ZozCache_internal& in = *mInternal;
    switch (CacheFileType.Get()) {
    case ePC2Format:
        // The single PC2 channel goes by an empty name, given without looking at the open file.
        channelName = ZozString();
        return true;
    case eMCFormat: {
        if (!in.mCacheFileInterface) {
            ZozCacheFail(status, kZozCacheNotOpened);
            return false;
        }
        char* text = nullptr;
        // The text is taken only after the call reports success, so a failure leaves the caller's
        // string as it was.
        return in.mCacheFileInterface->channelName(unsigned(channelIndex), &text) &&
               ZozCacheTakeText(text, channelName);
    }
    case eAlembicFormat:
        if (!in.mAlembic) {
            ZozCacheFail(status, kZozCacheNotOpened);
            return false;
        }
        return in.mAlembic->GetChannelName(unsigned(channelIndex), channelName);
    default:
        return false;
    }
}

bool ZozCache::GetChannelDataType(int channelIndex, EMCDataType& channelType, ZozStatus* status)
{
    ZozCacheClear(status);
    if (channelIndex < 0) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    const EFileFormat type = CacheFileType.Get();
    if (type == ePC2Format || type == eAlembicFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    if (type != eMCFormat)
        return false;
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    // A local receives the type so that channelType is written only on success. The cast here and
    // the opposite one in OpenFile and AddChannel need the two enums to keep matching values.
    awCacheData::awCacheDataType t = awCacheData::kUnknownData;
    if (!cache->channelDataType(unsigned(channelIndex), t))
        return false;
    channelType = EMCDataType(t);
    return true;
}

// A null or empty name stands for index 0, and an open PC2 file answers 0 whatever the name. With
// a file open, an unknown name gives -1 and a cleared status, whereas a closed file gives -1 and a
// failure, so the status tells the two apart.
int ZozCache::GetChannelIndex(const char* channelName, ZozStatus* status)
{
    const ZozCache_internal& in = *mInternal;
    const bool unnamed = !channelName || !*channelName;
    switch (CacheFileType.Get()) {
    // This case leaves the status as the caller passed it in.
    case eUnknownFormat:
        return -1;
    case ePC2Format:
        if (!in.mPointCache2)
            break;
        ZozCacheClear(status);
        return 0;
    case eMCFormat: {
        if (!in.mCacheFileInterface)
            break;
        ZozCacheClear(status);
        if (unnamed)
            return 0;
        unsigned index = 0;
        return in.mCacheFileInterface->hasChannelByName(channelName, index) ? int(index) : -1;
    }
    case eAlembicFormat: {
        if (!in.mAlembic)
            break;
        ZozCacheClear(status);
        if (unnamed)
            return 0;
        unsigned index = 0;
        return in.mAlembic->GetChannelIdFromName(channelName, index) ? int(index) : -1;
    }
    default:
        ZozCacheClear(status);
        return unnamed ? 0 : -1;
    }
    // Reached only through the breaks above, when the handle for the type is null.
    ZozCacheFail(status, kZozCacheNotOpen);
    return -1;
}

namespace {
// The checks the type-2 queries share: the cache is open and the index names one of its channels.
awCacheFileInterface* ZozCacheChannelOf(const ZozCache_internal& in, int channelIndex, ZozStatus* status)
{
    awCacheFileInterface* cache = in.mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return nullptr;
    }
    // The sign is tested first because -1 as unsigned would be a huge index. With 3 channels, 0 to
    // 2 pass and 3 is out of range.
    if (channelIndex < 0 || unsigned(channelIndex) >= cache->numChannels()) {
        ZozCacheCode(status, ZozStatus::eIndexOutOfRange);
        return nullptr;
    }
    // Success leaves the status alone; the callers clear it themselves before they return true.
    return cache;
}
} // namespace

bool ZozCache::GetChannelInterpretation(int channelIndex, ZozString& interpretation, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = ZozCacheChannelOf(*mInternal, channelIndex, status);
    if (!cache)
        return false;
    char* text = nullptr;
    // A failed call and a null text end in the same error, and interpretation is written only if
    // both steps work.
    if (!cache->channelInterpretation(unsigned(channelIndex), &text) || !ZozCacheTakeText(text, interpretation)) {
        ZozCacheFail(status, "Error retrieving channel interpretation data");
        return false;
    }
    ZozCacheClear(status);
    return true;
}

bool ZozCache::GetChannelSamplingType(int channelIndex, EMCSamplingType& samplingType, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = ZozCacheChannelOf(*mInternal, channelIndex, status);
    if (!cache)
        return false;
    ZozCacheClear(status);
    samplingType = cache->isChannelSamplingRegular(unsigned(channelIndex)) ? eSamplingRegular : eSamplingIrregular;
    return true;
}

bool ZozCache::GetChannelSamplingRate(int channelIndex, ZozTime& samplingRate, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = ZozCacheChannelOf(*mInternal, channelIndex, status);
    if (!cache)
        return false;
    // An irregular channel has no single rate to give, so it is refused before the rate is asked
    // for.
    if (!cache->isChannelSamplingRegular(unsigned(channelIndex))) {
        ZozCacheFail(status, "Sampling type for this channel is irregular");
        return false;
    }
    int rate = 0;
    if (!cache->channelSamplingRate(unsigned(channelIndex), rate)) {
        ZozCacheFail(status, "Error retrieving channel sampling rate");
        return false;
    }
    ZozCacheClear(status);
    // The interface's rate is converted as a time, so the result is a span between samples and not
    // a frequency.
    samplingRate = ZozCacheTimeToZozTime(rate);
    return true;
}

bool ZozCache::GetChannelSampleCount(int channelIndex, unsigned int& sampleCount, ZozStatus* status)
{
    const ZozCache_internal& in = *mInternal;
    if (CacheFileType.Get() == eAlembicFormat) {
        if (!in.mAlembic) {
            ZozCacheFail(status, kZozCacheNotOpened);
            return false;
        }
        // Alembic checks the index here because ZozCacheChannelOf knows only the eMCFormat
        // interface.
        if (channelIndex < 0 || channelIndex >= in.mAlembic->GetNumChannels()) {
            ZozCacheCode(status, ZozStatus::eIndexOutOfRange);
            return false;
        }
        ZozCacheClear(status);
        sampleCount = in.mAlembic->GetChannelNumSamples(unsigned(channelIndex));
        return true;
    }
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = ZozCacheChannelOf(in, channelIndex, status);
    if (!cache)
        return false;
    ZozCacheClear(status);
    // This is the same count GetDataCount returns, but a channel without samples is a success
    // here, with sampleCount 0.
    sampleCount = cache->getDataCount(unsigned(channelIndex));
    return true;
}

bool ZozCache::GetChannelPointCount(int channelIndex, ZozTime time, unsigned int& pointCount, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = ZozCacheChannelOf(*mInternal, channelIndex, status);
    if (!cache)
        return false;
    ZozTime start, end;
    if (!GetAnimationRange(channelIndex, start, end, nullptr))
        return false;
    // Both ends count as inside: for a channel that runs from 10 to 20, the times 10 and 20 pass
    // and 21 fails.
    if (time < start || time > end) {
        ZozCacheFail(status, "Specified time is out of range");
        return false;
    }
    // The length goes into a local first, so pointCount changes only on success.
    unsigned length = 0;
    if (!cache->getArrayLengthAtTime(unsigned(channelIndex), ZozCacheTimeOf(time), length)) {
        ZozCacheFail(status, "Error retrieving channel point count");
        return false;
    }
    ZozCacheClear(status);
    pointCount = length;
    return true;
}

// GetChannelPointCount calls this with a null status, so the status helpers have to accept one.
bool ZozCache::GetAnimationRange(int channelIndex, ZozTime& start, ZozTime& end, ZozStatus* status)
{
    const ZozCache_internal& in = *mInternal;
    const EFileFormat type = CacheFileType.Get();
    if (type != eMCFormat && type != eAlembicFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    if ((type == eMCFormat && !in.mCacheFileInterface) || (type == eAlembicFormat && !in.mAlembic)) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    if (channelIndex < 0) {
        ZozCacheCode(status, ZozStatus::eInvalidParameter);
        return false;
    }
    ZozCacheClear(status);
    if (type == eAlembicFormat) {
        in.mAlembic->GetChannelStartEnd(unsigned(channelIndex), start, end);
        return true;
    }
    // A channel past the last has no times to give.
    int s = 0, e = 0;
    // Both times are fetched into locals before either output is written, so a failed lookup
    // changes neither start nor end.
    if (!in.mCacheFileInterface->getChannelStartTime(unsigned(channelIndex), s) ||
        !in.mCacheFileInterface->getChannelEndTime(unsigned(channelIndex), e))
        return false;
    start = ZozCacheTimeToZozTime(s);
    end = ZozCacheTimeToZozTime(e);
    return true;
}

bool ZozCache::GetCacheType(EMCFileCount& fileCount, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    ZozCacheClear(status);
    // A layout other than kOneFile is reported as one file per frame.
    fileCount = cache->format() == awCacheFileInterface::kOneFile ? eMCOneFile : eMCOneFilePerFrame;
    return true;
}

namespace {
// The PC2 header queries answer only for a PC2 file open for reading.
awPointCache2IO* ZozCacheReadablePC2(const ZozCache& cache, const ZozCache_internal& in, ZozStatus* status)
{
    if (cache.CacheFileType.Get() != ZozCache::ePC2Format) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return nullptr;
    }
    if (!in.mPointCache2) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return nullptr;
    }
    if (in.mOpenMode == ZozCache::eWRITE) {
        ZozCacheFail(status, kZozCacheBadOpenFlag);
        return nullptr;
    }
    ZozCacheClear(status);
    return in.mPointCache2.get();
}
} // namespace

// Returns 0 on failure too, so the status is what tells an error from a file without samples. The
// same holds for GetPointCount and GetFrameStartOffset.
unsigned int ZozCache::GetSampleCount(ZozStatus* status)
{
    awPointCache2IO* pc2 = ZozCacheReadablePC2(*this, *mInternal, status);
    return pc2 ? unsigned(pc2->sampleCount()) : 0;
}

// The result is three for each stored point, the number of coordinates in a sample: 8 points give
// 24. The pointCount given to OpenFileForWrite is the plain number of points.
unsigned int ZozCache::GetPointCount(ZozStatus* status)
{
    awPointCache2IO* pc2 = ZozCacheReadablePC2(*this, *mInternal, status);
    return pc2 ? 3 * unsigned(pc2->pointCount()) : 0;
}

double ZozCache::GetFrameStartOffset(ZozStatus* status)
{
    awPointCache2IO* pc2 = ZozCacheReadablePC2(*this, *mInternal, status);
    return pc2 ? double(pc2->startFrame()) : 0.0;
}

// The setting goes straight to the open interface object, so it ends with CloseFile, and the next
// open for reading turns it on again.
bool ZozCache::EnableMultiChannelFetching(bool multiChannelFetching, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    ZozCacheClear(status);
    cache->setOptimizeMultiChannelRead(multiChannelFetching);
    return true;
}

bool ZozCache::GetNextTimeWithData(ZozTime currentTime, ZozTime& nextTime, int channelIndex, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    int t = ZozCacheTimeOf(currentTime), next = 0;
    // An index of -1 asks across the whole cache and is picked out before the cast; another index
    // asks about that channel alone. If nothing is found, nextTime keeps its value.
    bool found = channelIndex == -1 ? cache->getNextTimeWithData(t, next)
                                    : cache->getNextTimeWithData(unsigned(channelIndex), t, next);
    if (found)
        nextTime = ZozCacheTimeToZozTime(next);
    // Clearing comes before the failure code is set, as the reverse order would wipe it.
    ZozCacheClear(status);
    if (!found)
        ZozCacheCode(status, ZozStatus::eFailure);
    return found;
}

unsigned int ZozCache::GetDataCount(int channelIndex, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return 0;
    }
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return 0;
    }
    // A count of 0 also sets a failure below, so 0 comes back only together with a failed status.
    unsigned n = cache->getDataCount(unsigned(channelIndex));
    ZozCacheClear(status);
    if (n == 0)
        ZozCacheCode(status, ZozStatus::eFailure);
    return n;
}

bool ZozCache::GetDataTime(int channelIndex, unsigned int dataIndex, ZozTime& time, ZozStatus* status)
{
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, kZozCacheNotOpened);
        return false;
    }
    int found = 0;
    bool ok = cache->getDataTime(unsigned(channelIndex), dataIndex, found);
    // time is written only when the interface has an entry for this index.
    if (ok)
        time = ZozCacheTimeToZozTime(found);
    ZozCacheClear(status);
    if (!ok)
        ZozCacheCode(status, ZozStatus::eFailure);
    return ok;
}

bool ZozCache::GetCacheDataFileName(int index, ZozString& relativeName, ZozString& absoluteName, ZozStatus* status)
{
    ZozCacheClear(status);
    if (CacheFileType.Get() != eMCFormat) {
        ZozCacheFail(status, kZozCacheBadFormat);
        return false;
    }
    awCacheFileInterface* cache = mInternal->mCacheFileInterface.get();
    if (!cache) {
        ZozCacheFail(status, "The cache file can not be opened");
        return false;
    }
    unsigned files = cache->getDataFileCount();
    // Entry 0 of the interface's list is passed over: with 4 files, indexes 0 to 2 are valid and
    // stand for entries 1 to 3. The zero case is split off because files is unsigned and 0 - 1
    // would wrap.
    int count = files > 0 ? int(files - 1) : 0;
    if (index < 0 || index >= count) {
        ZozCacheFail(status, "The file index is invalid");
        return false;
    }
    char* path = nullptr;
    // The path is held in a local, so a failed lookup leaves both output names as they were.
    ZozString found;
    if (!cache->getDataFilePath(unsigned(index) + 1, &path) || !ZozCacheTakeText(path, found)) {
        ZozCacheFail(status, "Failed to get the cache file's name");
        return false;
    }
    absoluteName = ZozCacheNormalized(found);
    // Joins the folder of CacheFile to the file name of the path found. With CacheFile
    // "fx/smoke.xml" and the path "D:/out/smokeFrame1.mcx", the result is "fx/smokeFrame1.mcx".
    relativeName = ZozPathUtils::GetFolderName(CacheFile.Get().Buffer()) + "/" +
                   ZozPathUtils::GetFileName(absoluteName.Buffer(), true);
    return true;
}

} // namespace zudavi
