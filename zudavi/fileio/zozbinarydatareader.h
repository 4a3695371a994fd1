#pragma once
// Sources of large byte values for a write: each hands its bytes out in runs no larger than the record
// stream's chunk limit, so a blob property or an embedded file never has to be copied whole.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozblob.h"

namespace zudavi {

class ZozFile;

class ZozBinaryDataReader
{
public:
    ZozBinaryDataReader() = default;
    ZozBinaryDataReader(const ZozBinaryDataReader&) = delete;
    ZozBinaryDataReader& operator=(const ZozBinaryDataReader&) = delete;
    virtual ~ZozBinaryDataReader() = default;

    virtual int GetSize() = 0;
    // A null data pointer starts from the beginning; each call gives the next run of at most maxChunk bytes,
    // false when nothing is left.
    virtual bool GetNextChunk(const char*& data, int& length, int maxChunk) = 0;
};

class ZozBinaryBlobReader : public ZozBinaryDataReader
{
public:
    explicit ZozBinaryBlobReader(const ZozBlob& blob) : mBlob(blob) {}

    int GetSize() override { return mBlob.Size(); }
    // The runs point straight into the blob.
    bool GetNextChunk(const char*& data, int& length, int maxChunk) override;

private:
    ZozBlob mBlob;
    int mPosition = 0;
};

class ZozBinaryFileReader : public ZozBinaryDataReader
{
public:
    static constexpr int kBufferSize = 0x80000;

    // The file stays the caller's and must stay open while chunks are taken.
    explicit ZozBinaryFileReader(ZozFile& file);
    ~ZozBinaryFileReader() override;

    int GetSize() override { return mSize; }
    bool GetNextChunk(const char*& data, int& length, int maxChunk) override;

private:
    bool Refill(int maxChunk);

    ZozFile& mFile;
    int mSize = 0;
    long long mPosition = 0;
    char* mBuffer = nullptr;
    int mBufferLength = 0;
    long long mBufferOffset = 0;
};

} // namespace zudavi
