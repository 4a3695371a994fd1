#pragma once
// A point cache: the files and the format behind a vertex cache deformer or a cached effect. This is the object
// side; the file side (opening, channels, reads and writes, conversions) works on the state the cache owns here.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozobject.h"

// The open reader or writer of each file kind, defined by the cache components.
class awCacheFileInterface;
class awPointCache2IO;
class AlembicInterface;

namespace zudavi {

class ZozStatus;

// The cache's file-access state; every member is zero or null while the cache is closed.
struct ZozCache_internal
{
    ZozCache_internal();
    // Destroys the open handles; defined where their classes are complete.
    ~ZozCache_internal();
    ZozCache_internal(const ZozCache_internal&) = delete;
    ZozCache_internal& operator=(const ZozCache_internal&) = delete;

    int mOpenMode = 0;
    // PC2 samples pass through here on their way to or from doubles; mScratchLength floats.
    float* mScratch = nullptr;
    uint64_t mScratchLength = 0;
    bool mWriteInProgress = false;
    // One per file kind; null when that kind is not open.
    ZozOwned<awCacheFileInterface> mCacheFileInterface;
    ZozOwned<awPointCache2IO> mPointCache2;
    ZozOwned<AlembicInterface> mAlembic;
};

class ZozCache : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCache, ZozObject)

public:
    enum EFileFormat : int32_t { eUnknownFormat = 0, ePC2Format = 1, eMCFormat = 2, eAlembicFormat = 3 };

    ZozPropertyT<ZozString> CacheFile;
    ZozPropertyT<ZozString> CacheFileAbsolute;
    ZozPropertyT<EFileFormat> CacheFileType;

    enum EOpenFlag : int32_t { eREAD = 0, eWRITE = 1 };
    enum EMCFileCount : int32_t { eMCOneFile = 0, eMCOneFilePerFrame = 1 };
    enum EMCBinaryFormat : int32_t { eMCC = 0, eMCX = 1 };
    // The numbers of the cache channels' data types, passed across unchanged.
    enum EMCDataType : int32_t {
        eUnknownData = 0,
        eDouble = 1,
        eDoubleArray = 2,
        eDoubleVectorArray = 3,
        eInt32Array = 4,
        eFloatArray = 5,
        eFloatVectorArray = 6
    };
    enum EMCSamplingType : int32_t { eSamplingRegular = 0, eSamplingIrregular = 1 };

    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

    // The names as the file stores them (relative) and absolute; both are stored as given. The status, which
    // may be null, is cleared.
    void SetCacheFileName(const char* relativeFileName, const char* absoluteFileName, ZozStatus* status = nullptr);
    void GetCacheFileName(ZozString& relativeFileName, ZozString& absoluteFileName) const;
    void SetCacheFileFormat(EFileFormat format, ZozStatus* status = nullptr);
    EFileFormat GetCacheFileFormat() const { return CacheFileType.Get(); }
    // The data files besides the description file; 0 while no cache-file interface is open.
    int GetCacheDataFileCount(ZozStatus* status = nullptr) const;

    // Opening, closing and queries. Every status is optional; failures set code 1 with a message, or code 3 or 4.
    bool OpenFileForRead(ZozStatus* status = nullptr);
    // A description-plus-data-files cache with one channel.
    bool OpenFileForWrite(EMCFileCount fileCount, double samplingFrameRate, const char* channelName,
                          EMCBinaryFormat binaryFormat = eMCX, EMCDataType dataType = eDoubleVectorArray,
                          const char* interpretation = nullptr, ZozStatus* status = nullptr);
    // A PC2 file.
    bool OpenFileForWrite(double frameStartOffset, double samplingFrameRate, unsigned int sampleCount,
                          unsigned int pointCount, ZozStatus* status = nullptr);
    bool OpenFile(EOpenFlag flag, EMCFileCount fileCount, double samplingFrameRate, const char* channelName,
                  const char* interpretation, unsigned int sampleCount, unsigned int pointCount,
                  double frameStartOffset, ZozStatus* status = nullptr, EMCDataType dataType = eDoubleVectorArray,
                  EMCBinaryFormat binaryFormat = eMCX);
    bool AddChannel(const char* name, EMCDataType dataType, const char* interpretation, unsigned int& channelIndex,
                    ZozStatus* status = nullptr);
    bool IsOpen(ZozStatus* status = nullptr) const;
    bool CloseFile(ZozStatus* status = nullptr);
    double GetSamplingFrameRate(ZozStatus* status = nullptr);
    ZozTime GetCacheTimePerFrame(ZozStatus* status = nullptr);
    int GetChannelCount(ZozStatus* status = nullptr);
    bool GetChannelName(int channelIndex, ZozString& channelName, ZozStatus* status = nullptr);
    bool GetChannelDataType(int channelIndex, EMCDataType& channelType, ZozStatus* status = nullptr);
    int GetChannelIndex(const char* channelName, ZozStatus* status = nullptr);
    bool GetChannelInterpretation(int channelIndex, ZozString& interpretation, ZozStatus* status = nullptr);
    bool GetChannelSamplingType(int channelIndex, EMCSamplingType& samplingType, ZozStatus* status = nullptr);
    bool GetChannelSamplingRate(int channelIndex, ZozTime& samplingRate, ZozStatus* status = nullptr);
    bool GetChannelSampleCount(int channelIndex, unsigned int& sampleCount, ZozStatus* status = nullptr);
    bool GetChannelPointCount(int channelIndex, ZozTime time, unsigned int& pointCount, ZozStatus* status = nullptr);
    bool GetAnimationRange(int channelIndex, ZozTime& start, ZozTime& end, ZozStatus* status = nullptr);
    bool GetCacheType(EMCFileCount& fileCount, ZozStatus* status = nullptr);
    unsigned int GetSampleCount(ZozStatus* status = nullptr);
    unsigned int GetPointCount(ZozStatus* status = nullptr);
    double GetFrameStartOffset(ZozStatus* status = nullptr);
    bool EnableMultiChannelFetching(bool multiChannelFetching, ZozStatus* status = nullptr);
    bool GetNextTimeWithData(ZozTime currentTime, ZozTime& nextTime, int channelIndex = -1,
                             ZozStatus* status = nullptr);
    unsigned int GetDataCount(int channelIndex, ZozStatus* status = nullptr);
    bool GetDataTime(int channelIndex, unsigned int dataIndex, ZozTime& time, ZozStatus* status = nullptr);
    bool GetCacheDataFileName(int index, ZozString& relativeName, ZozString& absoluteName, ZozStatus* status = nullptr);

    // Channel samples at a time (description-plus-data-files caches; floats also from Alembic). pointCount is
    // the element count and the buffer's capacity in elements; a vector element is three values.
    bool Read(int channelIndex, ZozTime& time, int* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool Read(int channelIndex, ZozTime& time, double* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool Read(int channelIndex, ZozTime& time, float* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool BeginWriteAt(ZozTime& time, ZozStatus* status = nullptr);
    bool Write(int channelIndex, ZozTime& time, int* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool Write(int channelIndex, ZozTime& time, double* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool Write(int channelIndex, ZozTime& time, float* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool EndWriteAt(ZozStatus* status = nullptr);
    // Whole PC2 samples, 3 x pointCount doubles each.
    bool Read(unsigned int frameIndex, double* buffer, unsigned int pointCount, ZozStatus* status = nullptr);
    bool Write(unsigned int frameIndex, double* buffer, ZozStatus* status = nullptr);
    bool ConvertFromPC2ToMC(EMCFileCount fileCount, double samplingFrameRate, EMCBinaryFormat binaryFormat = eMCX,
                            ZozStatus* status = nullptr);
    bool ConvertFromMCToPC2(double samplingFrameRate, unsigned int channelIndex, ZozStatus* status = nullptr);

    // The channel at a time as floats, in a buffer the cache keeps until the next call or its destruction. A null
    // buffer asks for the length only.
    bool Read(float** buffer, unsigned int& bufferLength, const ZozTime& time, unsigned int channel = 0);
    bool ReadVomadiCache(float** buffer, unsigned int& bufferLength, const ZozTime& time, unsigned int channel);
    // The PC2 half: the sample of the time's frame in the default time mode.
    bool ReadPC2Cache(float** buffer, unsigned int& bufferLength, const ZozTime& time);
    bool ReadAlembicCache(float** buffer, unsigned int& bufferLength, const ZozTime& time, unsigned int channel);
    bool AllocateReadBuffer(unsigned int typeSize, unsigned int typeLength, unsigned int length,
                            bool allocateConversionBuffer);

    // The file-access state, for the file side; null only before Construct and after Destruct.
    ZozCache_internal* GetInternal() const { return mInternal.get(); }

protected:
    ZozCache(ZozManager& manager, const char* name);
    ~ZozCache() override;

    // Finishes an open write (the description or the PC2 file is complete), then releases the read buffers and
    // the file-access state.
    void ReleaseFileState();
    // The shape check of the float view: reuses or grows the read buffers for n x l values of s bytes.
    bool ShapeReadBuffer(unsigned int s, unsigned int l, unsigned int n, bool convert);

    ZozOwned<ZozCache_internal> mInternal;
    // The read buffer, with the sizes it was made for.
    void* mReadBuffer = nullptr;
    uint64_t mReadBufferCapacity = 0;
    uint64_t mReadElementSize = 0;
    uint64_t mReadElementLength = 0;
    uint64_t mReadArrayLength = 0;
    uint64_t mReadBufferSize = 0;
    float* mFloatBuffer = nullptr;
    // Floats the conversion buffer holds.
    uint64_t mFloatBufferCapacity = 0;
};

} // namespace zudavi
