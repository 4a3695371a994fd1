#pragma once
// PC2 point cache files: a 32-byte little-endian header ("POINTCACHE2", version 1, point count, start frame,
// sample rate, sample count) and one block of point count x 3 floats per sample.

#include <cstdint>
#include <cstdio>

class awPointCache2IO
{
public:
    enum openMode : std::int32_t {
        kRead = 0,
        kWrite = 1,
    };

    awPointCache2IO() = default;
    virtual ~awPointCache2IO();
    awPointCache2IO(const awPointCache2IO&) = delete;
    awPointCache2IO& operator=(const awPointCache2IO&) = delete;

    bool initialize(const char* path, openMode mode);
    bool readSample(unsigned int index, float* buffer, unsigned int& pointCount);
    bool beginWriteData(int pointCount, int sampleCount, float startFrame, float sampleRate);
    bool writeSample(int index, float* buffer);
    bool endWriteData();
    static int headerSize() { return 32; }

    int version() const { return mVersion; }
    int pointCount() const { return mPointCount; }
    float startFrame() const { return mStartFrame; }
    float sampleRate() const { return mSampleRate; }
    int sampleCount() const { return mSampleCount; }

private:
    FILE* mFile = nullptr;
    int mVersion = 0;
    int mPointCount = 0;
    float mStartFrame = 0.0f;
    float mSampleRate = 0.0f;
    int mSampleCount = 0;
    int mWritten = 0;
};
