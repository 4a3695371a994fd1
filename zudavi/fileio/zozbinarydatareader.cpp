/*
 * Hands out a blob's or a file's bytes in runs of at most the caller's limit, keeping the position
 * between calls. A null data pointer rewinds; passing back the last pointer continues. Blob runs
 * point into the blob itself, while file runs point into one reused buffer and hold only until the
 * next refill.
 */
#include "zudavi/fileio/zozbinarydatareader.h"

#include <climits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfile.h"

namespace zudavi {

bool ZozBinaryBlobReader::GetNextChunk(const char*& data, int& length, int maxChunk)
{
    if (!data)
        mPosition = 0;
    const int remaining = mBlob.Size() - mPosition;
    if (remaining <= 0 || maxChunk <= 0) {
        length = 0;
        return false;
    }
    data = static_cast<const char*>(mBlob.Access()) + mPosition;
    length = remaining < maxChunk ? remaining : maxChunk;
    mPosition += length;
    return true;
}

ZozBinaryFileReader::ZozBinaryFileReader(ZozFile& file) : mFile(file)
{
    const long long size = file.GetSize();
    // Sizes are 32-bit in the record stream; a larger file is not offered.
    mSize = size > 0 && size <= INT_MAX ? int(size) : 0;
}

ZozBinaryFileReader::~ZozBinaryFileReader()
{
    ZozFree(mBuffer);
}

bool ZozBinaryFileReader::Refill(int maxChunk)
{
    // A fill is a whole number of chunks, so a steady maxChunk never gets a run cut at the
    // buffer's end: 1000 gives 524000 of the 524288 bytes.
    int capacity = kBufferSize;
    if (maxChunk <= kBufferSize)
        capacity = (kBufferSize / maxChunk) * maxChunk;
    mBufferOffset = mPosition;
    mFile.Seek(mPosition, ZozFile::eBegin);
    long long wanted = mSize - mPosition;
    if (wanted > capacity)
        wanted = capacity;
    const size_t got = wanted > 0 ? mFile.Read(mBuffer, size_t(wanted)) : 0;
    mBufferLength = int(got);
    return mBufferLength > 0;
}

bool ZozBinaryFileReader::GetNextChunk(const char*& data, int& length, int maxChunk)
{
    if (maxChunk <= 0) {
        length = 0;
        return false;
    }
    // The first call must pass null, since only this branch allocates the buffer that Refill reads
    // into.
    if (!data) {
        mPosition = 0;
        mBufferOffset = 0;
        mBufferLength = 0;
        if (!mBuffer)
            mBuffer = static_cast<char*>(ZozMalloc(kBufferSize));
    }
    if (mPosition >= mSize) {
        length = 0;
        return false;
    }
    // Reads only once the position has left the buffered range.
    if (mPosition < mBufferOffset || mPosition >= mBufferOffset + mBufferLength) {
        if (!Refill(maxChunk)) {
            length = 0;
            return false;
        }
    }
    const long long inBuffer = mBufferOffset + mBufferLength - mPosition;
    length = int(inBuffer < maxChunk ? inBuffer : maxChunk);
    data = mBuffer + (mPosition - mBufferOffset);
    mPosition += length;
    return true;
}

} // namespace zudavi
