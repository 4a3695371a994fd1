/*
 * Adds writing to the read-only memory file by keeping a writable pointer and a capacity beside
 * the inherited data pointer, size and position. mBuffer and mData must name the same block, so
 * both change after every reallocation. A write or GetMemoryFileInfo may move the block, which
 * leaves addresses taken earlier stale.
 */
#include "zudavi/fileio/zozmemoryfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

ZozMemoryFile::ZozMemoryFile() = default;

ZozMemoryFile::ZozMemoryFile(void* address, size_t size)
{
    ZozMemoryFile::Open(address, size);
}

bool ZozMemoryFile::Open(void* address, size_t size)
{
    if (!ZozReadOnlyMemoryFile::Open(static_cast<const void*>(address), size))
        return false;
    mBuffer = static_cast<unsigned char*>(address);
    mCapacity = size;
    mMode = eCreateReadWrite;
    return true;
}

bool ZozMemoryFile::Open(const void*, size_t)
{
    return false;
}

bool ZozMemoryFile::Close()
{
    mBuffer = nullptr;
    mCapacity = 0;
    return ZozReadOnlyMemoryFile::Close();
}

size_t ZozMemoryFile::Write(const void* data, size_t size)
{
    if (!data || !mIsOpen)
        return 0;
    // Subtracting avoids an overflowing sum but relies on the position never passing the size. A
    // write that fits inside leaves the size alone.
    if (size > mSize - mPosition) {
        if (size > ~size_t(0) - mPosition)
            return 0;
        size_t end = mPosition + size;
        if (end > mCapacity) {
            // Room for half as much again, so that the small writes after a large one do not move the block.
            size_t grown = mCapacity > ~size_t(0) / 2 ? end : mCapacity * 2;
            // The bound keeps end + end / 2 from wrapping. With 4096 bytes full, writing 10000
            // gives end 14096; doubling offers only 8192, so 21144 is allocated.
            if (end <= ~size_t(0) / 3 * 2 && grown < end + end / 2)
                grown = end + end / 2;
            if (grown < end)
                grown = end;
            if (grown < 4096)
                grown = 4096;
            void* block = ZozReallocOrNull(mBuffer, grown);
            // Nothing has been changed yet, so the old block, size and position stay valid after a
            // failure.
            if (!block)
                return 0;
            mBuffer = static_cast<unsigned char*>(block);
            mData = mBuffer;
            mCapacity = grown;
        }
        mSize = end;
    }
    if (size)
        std::memcpy(mBuffer + mPosition, data, size);
    mPosition += size;
    return size;
}

bool ZozMemoryFile::WriteFormat(const char* format, ...)
{
    if (!mIsOpen || !format)
        return false;
    va_list args;
    va_start(args, format);
    bool written =
        ZozWriteFormattedV([](void* file, const char* text,
                              size_t size) { return static_cast<ZozMemoryFile*>(file)->Write(text, size) == size; },
                           this, format, args);
    va_end(args);
    return written;
}

void ZozMemoryFile::GetMemoryFileInfo(void** memPtr, size_t& memSize)
{
    if (!memPtr)
        return;
    // An empty file keeps its whole block, which avoids a reallocation to zero bytes.
    if (mCapacity > mSize && mSize > 0) {
        // On failure the larger block serves as well.
        if (void* block = ZozReallocOrNull(mBuffer, mSize)) {
            mBuffer = static_cast<unsigned char*>(block);
            mData = mBuffer;
            mCapacity = mSize;
        }
    }
    *memPtr = mBuffer;
    memSize = mSize;
}

} // namespace zudavi
