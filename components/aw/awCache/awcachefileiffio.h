/*
 * Gives the cache's per-file reader/writer interface its IFF form, so that code holding an
 * awCacheFileIO can use these files without knowing the container. One object serves one path at a
 * time in the access mode fixed at construction. The overrides work on whole times, names and
 * arrays, and the public tag-level methods below them do the steps they are built from.
 */
#pragma once
// The IFF cache data file: a "CACH" header group, then one "MYCH" group per sample time holding channel name,
// element count and array chunks, all big-endian, in a FOR4 ("mcc") or FOR8 ("mcx") container.

#include "components/aw/awCache/awcachefileio.h"
#include "components/iff/awifftag.h"

class awIffFile;

class awCacheFileIffIO : public awCacheFileIO
{
public:
    awCacheFileIffIO(awCacheFileAccess access, const awString::IString& format);
    ~awCacheFileIffIO() override;

    bool open(const awString::IString& path) override;
    void close() override;
    bool isValid() override;
    bool readHeader() override;
    bool writeHeader(const awString::IString& version, int start, int end) override;
    bool beginWriteChunk() override;
    bool endWriteChunk() override;
    bool beginReadChunk() override;
    bool endReadChunk() override;
    bool writeTime(int time) override;
    bool readTime(int& time) override;
    bool findTime(int time, int& found) override;
    bool readNextTime(int& time) override;
    // Leaves the array chunk begun, so the matching array read or skipArrayChunk should come next.
    unsigned readArraySize() override;
    bool writeDoubleArray(const double* values, unsigned n) override;
    bool readDoubleArray(double* values, unsigned n) override;
    bool writeFloatArray(const float* values, unsigned n) override;
    bool readInt32Array(int* values, unsigned n) override;
    bool writeInt32Array(const int* values, unsigned n) override;
    bool readFloatArray(float* values, unsigned n) override;
    bool writeDoubleVectorArray(const double* values, unsigned n) override;
    bool readDoubleVectorArray(double* values, unsigned n) override;
    bool writeFloatVectorArray(const float* values, unsigned n) override;
    bool readFloatVectorArray(float* values, unsigned n) override;
    bool writeChannelName(const awString::IString& name) override;
    bool findChannelName(const awString::IString& name) override;
    bool readChannelName(awString::IString& name) override;
    bool rewind() override;
    awString::IString extension() override;
    // Tests the coming chunk's size without using it up; the array can still be read or skipped
    // afterwards.
    bool checkArrayChunk(unsigned n, unsigned elementBytes) override;
    bool skipArrayChunk() override;

    bool writeTag(const awIffTag& tag);
    bool nextTag();
    bool findTag(const awIffTag& tag);
    bool readIstring(const awIffTag& tag, awString::IString& text);
    bool writeIstring(const awIffTag& tag, const awString::IString& text);
    bool writeInt32(int value);
    int readInt32();
    bool writeInt32WithTag(const awIffTag& tag, int value);
    bool readInt32WithTag(const awIffTag& tag, int& value);
    bool writebool(bool value);
    bool readbool(bool& value);

    // True when the container is the 64-bit one (for tests and tools).
    bool is64() const { return mIs64; }

private:
    // n counts elements, so a vector is one element of three words.
    bool writeArray(const awIffTag& tag, const void* values, unsigned n, unsigned elementBytes, unsigned wordBytes);
    bool readArray(const awIffTag& tag, void* values, unsigned n, unsigned elementBytes, unsigned wordBytes);
    bool makeFile(bool wide);

    // Owned and deleted by this object. It may be null before open, which is why isValid tests the
    // pointer first.
    awIffFile* mIff = nullptr;
    bool mIs64 = false;
    // Path of the latest open, kept for rewind.
    awString::IString mFileName;
    awString::IString mFormat;
};
