#pragma once
// The C-string face of a description-plus-data-files vertex cache, as the cache objects drive it: opening for
// reading or writing, channel queries, array reads and writes at cache times, the data-file list, and the
// conversions between a PC2 file and such a cache. Strings handed out are malloc blocks the caller frees.

#include "components/aw/awCache/awcachechannel.h"

class awCacheFileAccessor;

class awCacheFileInterface
{
public:
    enum cacheFileFormat {
        kOneFile = 0,
        kOneFilePerFrame = 1,
    };

    awCacheFileInterface();
    virtual ~awCacheFileInterface();
    awCacheFileInterface(const awCacheFileInterface&) = delete;
    awCacheFileInterface& operator=(const awCacheFileInterface&) = delete;

    bool initFileRead(const char* fileName, const char* directory);
    // False for a time per frame of 0 or less: every frame file name divides by it.
    bool initFileWrite(const char* directory, const char* baseName, cacheFileFormat format, const char* extension,
                       int timePerFrame);

    char* storageLocation() const;
    char* baseFileName() const;
    cacheFileFormat format() const;
    unsigned int numChannels() const;
    bool hasChannelByName(const char* name, unsigned int& index) const;
    bool channelName(unsigned int i, char** name) const;
    bool channelInterpretation(unsigned int i, char** interpretation) const;
    bool channelDataType(unsigned int i, awCacheData::awCacheDataType& type) const;
    bool isChannelSamplingRegular(unsigned int i) const;
    bool channelSamplingRate(unsigned int i, int& rate) const;
    bool getChannelStartTime(unsigned int i, int& time) const;
    bool getChannelEndTime(unsigned int i, int& time) const;
    unsigned int getDataCount(unsigned int channel);
    bool getDataTime(unsigned int channel, unsigned int i, int& time);
    bool getNextTimeWithData(unsigned int channel, int time, int& next);
    bool getNextTimeWithData(int time, int& next);
    int getTicksPerFrame() const;
    // `length` goes in as the capacity of data in elements and comes back as the element count.
    bool getArrayDataAtTime(unsigned int channel, int time, void*& data, unsigned int& length);
    bool getArrayLengthAtTime(unsigned int channel, int time, unsigned int& length);
    bool addChannel(const char* name, const char* interpretation, awCacheData::awCacheDataType type,
                    unsigned int& index);
    bool reOpenForWrite();
    void beginWriteAtTime(int time);
    bool addArrayData(unsigned int channel, int time, void* data, unsigned int length);
    void endWriteAtTime();
    bool endFileWrite();
    void setOptimizeMultiChannelRead(bool on);
    unsigned int getDataFileCount();
    bool getDataFilePath(unsigned int i, char** path);
    bool startMultiThreadRead(bool verbose);
    bool stopMultiThreadRead();
    bool isInMultiThreadReadMode();
    void setMemoryPreLoadQueueSize(unsigned int q);

    static bool copyChannelData(awCacheFileAccessor& from, unsigned int fromChannel, awCacheFileAccessor& to,
                                unsigned int toChannel, int time);
    static bool convertFromPc2(const char* pc2File, const char* directory, const char* baseName, cacheFileFormat format,
                               const char* extension, int timePerFrame);
    // Writes a temporary file beside pc2File and renames it over pc2File only once the whole conversion has
    // succeeded: a refused or failed conversion leaves an existing file as it was.
    static bool convertToPc2(const char* pc2File, const char* directory, const char* baseName, unsigned int channel,
                             int timePerFrame);

    awCacheFileAccessor* accessor() const { return mAccessor; }

private:
    awCacheFileAccessor* mAccessor;
};
