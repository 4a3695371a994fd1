#pragma once
// The reader and writer of one cache data file, as the cache accessor drives it: a header with a version
// and a time range, then one block per sample time holding named channel arrays.

#include <cstdint>

#include "components/aw/awString/istring.h"

class awCacheFileAccessor;

class awCacheFileIO
{
public:
    enum awCacheFileAccess : std::int32_t {
        kRead = 0,
        kWrite = 1,
        kReadWrite = 2,
    };

    explicit awCacheFileIO(awCacheFileAccess access) : mAccess(access) {}
    virtual ~awCacheFileIO() = default;
    awCacheFileIO(const awCacheFileIO&) = delete;
    awCacheFileIO& operator=(const awCacheFileIO&) = delete;

    virtual bool open(const awString::IString& path) = 0;
    virtual void close() = 0;
    virtual bool isValid() = 0;
    virtual bool readHeader() = 0;
    virtual bool writeHeader(const awString::IString& version, int start, int end) = 0;
    virtual bool beginWriteChunk() = 0;
    virtual bool endWriteChunk() = 0;
    virtual bool beginReadChunk() = 0;
    virtual bool endReadChunk() = 0;
    virtual bool writeTime(int time) = 0;
    virtual bool readTime(int& time) = 0;
    virtual bool findTime(int time, int& found) = 0;
    virtual bool readNextTime(int& time) = 0;
    virtual unsigned readArraySize() = 0;
    virtual bool writeDoubleArray(const double* values, unsigned n) = 0;
    virtual bool readDoubleArray(double* values, unsigned n) = 0;
    virtual bool writeFloatArray(const float* values, unsigned n) = 0;
    virtual bool readInt32Array(int* values, unsigned n) = 0;
    virtual bool writeInt32Array(const int* values, unsigned n) = 0;
    virtual bool readFloatArray(float* values, unsigned n) = 0;
    virtual bool writeDoubleVectorArray(const double* values, unsigned n) = 0;
    virtual bool readDoubleVectorArray(double* values, unsigned n) = 0;
    virtual bool writeFloatVectorArray(const float* values, unsigned n) = 0;
    virtual bool readFloatVectorArray(float* values, unsigned n) = 0;
    virtual bool writeChannelName(const awString::IString& name) = 0;
    virtual bool findChannelName(const awString::IString& name) = 0;
    virtual bool readChannelName(awString::IString& name) = 0;
    virtual bool rewind() = 0;
    virtual awString::IString extension() = 0;
    virtual bool handlesDescription() { return false; }
    virtual bool readDescription(awCacheFileAccessor*) { return false; }
    virtual bool writeDescription(awCacheFileAccessor*) { return false; }
    // Whether the array chunk under the cursor holds exactly n elements of the given size, looked at without
    // moving past it; a count read from a file is checked this way before it sizes anything.
    virtual bool checkArrayChunk(unsigned n, unsigned elementBytes)
    {
        (void)n;
        (void)elementBytes;
        return true;
    }
    // Moves past the chunk under the cursor without reading its data.
    virtual bool skipArrayChunk() { return false; }

    int startTime() const { return mStartTime; }
    int endTime() const { return mEndTime; }
    const awString::IString& version() const { return mVersion; }
    awCacheFileAccess access() const { return mAccess; }

protected:
    int mStartTime = 0;
    int mEndTime = 0;
    awString::IString mVersion;
    awCacheFileAccess mAccess;
};
