/*
 * Serves reads and seeks from a block of memory that the caller owns. Opening keeps only the
 * pointer and the length, so the block must stay alive while the file is in use. Reads and seeks
 * share one position, held at or below the size, which is what lets the bytes left be found by
 * plain subtraction. The path, stream and writing calls only report failure.
 */
#include "zudavi/fileio/zozreadonlymemoryfile.h"

#include <cstring>

namespace zudavi {

ZozReadOnlyMemoryFile::ZozReadOnlyMemoryFile() = default;

ZozReadOnlyMemoryFile::ZozReadOnlyMemoryFile(const void* data, size_t size)
{
    ZozReadOnlyMemoryFile::Open(data, size);
}

ZozReadOnlyMemoryFile::~ZozReadOnlyMemoryFile()
{
    // The base would close a C file; a memory file has none.
    mIsOpen = false;
}

bool ZozReadOnlyMemoryFile::Open(const char*, EMode, bool)
{
    return false;
}

bool ZozReadOnlyMemoryFile::Open(ZozStream*, void*, const char*)
{
    return false;
}

bool ZozReadOnlyMemoryFile::Open(const void* data, size_t size)
{
    if (!data)
        return false;
    mData = static_cast<const unsigned char*>(data);
    mSize = size;
    mPosition = 0;
    mIsOpen = true;
    mMode = eReadOnly;
    return true;
}

bool ZozReadOnlyMemoryFile::Close()
{
    mData = nullptr;
    mSize = 0;
    mPosition = 0;
    mIsOpen = false;
    mMode = EMode(0);
    return true;
}

void ZozReadOnlyMemoryFile::Seek(long long offset, ESeekPos seekPos)
{
    if (!mIsOpen)
        return;
    // Unsigned arithmetic: a negative result wraps above the size and is held at the size.
    unsigned long long position = (unsigned long long)offset;
    // With 10 bytes and the position at 3, an offset of -5 from the current place wraps to a huge
    // value and lands at 10, not at 0.
    if (seekPos == eCurrent)
        position += mPosition;
    else if (seekPos == eEnd)
        position += mSize;
    mPosition = position > mSize ? mSize : size_t(position);
}

long long ZozReadOnlyMemoryFile::Tell() const
{
    return mIsOpen ? (long long)mPosition : 0;
}

size_t ZozReadOnlyMemoryFile::Read(void* buffer, size_t size)
{
    if (!buffer || !mIsOpen)
        return 0;
    size_t left = mSize - mPosition;
    size_t count = size < left ? size : left;
    if (count)
        std::memcpy(buffer, mData + mPosition, count);
    mPosition += count;
    return count;
}

char* ZozReadOnlyMemoryFile::ReadString(char* buffer, size_t maxSize, bool stopAtFirstWhiteSpace)
{
    if (!buffer || !mIsOpen || maxSize < 2 || mPosition >= mSize)
        return nullptr;
    // Up to a blank (word mode, not taken), after a line feed, or up to the room, found with one scan each.
    const unsigned char* from = mData + mPosition;
    size_t run = mSize - mPosition < maxSize - 1 ? mSize - mPosition : maxSize - 1;
    if (stopAtFirstWhiteSpace)
        if (const void* blank = std::memchr(from, ' ', run))
            run = size_t(static_cast<const unsigned char*>(blank) - from);
    // The run is already cut at a blank, so only a feed before that blank is found. For a room of
    // 4 and the text ab, feed, cd, the run starts as 3, the feed at index 2 keeps it at 3, and the
    // next call begins at cd.
    if (const void* feed = std::memchr(from, '\n', run))
        run = size_t(static_cast<const unsigned char*>(feed) - from) + 1;
    std::memcpy(buffer, from, run);
    buffer[run] = 0;
    mPosition += run;
    return buffer;
}

size_t ZozReadOnlyMemoryFile::Write(const void*, size_t)
{
    return 0;
}

bool ZozReadOnlyMemoryFile::WriteFormat(const char*, ...)
{
    return false;
}

bool ZozReadOnlyMemoryFile::Truncate(long long)
{
    return false;
}

// True as soon as the last byte is taken, without a read having to come up short first. A closed
// file, with both values 0, is at its end too.
bool ZozReadOnlyMemoryFile::EndOfFile() const
{
    return mPosition >= mSize;
}

long long ZozReadOnlyMemoryFile::GetSize()
{
    return (long long)mSize;
}

} // namespace zudavi
