#include "zudavi/fileio/zozcachedfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"

namespace zudavi {

ZozCachedFile::ZozCachedFile() = default;

ZozCachedFile::~ZozCachedFile()
{
    if (IsWriting())
        FlushBuffer();
    ZozFree(mBuffer);
    mBuffer = nullptr;
}

bool ZozCachedFile::Open(const char* path, EMode mode, bool)
{
    if (IsOpen() || !path)
        return false;
    if (mode == eReadWrite)
        mode = eReadOnly;
    if (mode == eReadOnly) {
        if (!ZozFileUtils::Exist(path))
            return false;
    } else if (mode != eCreateWriteOnly && mode != eCreateReadWrite) {
        return false;
    }
    if (!ZozFile::Open(path, mode, true))
        return false;
    return StartBuffer();
}

bool ZozCachedFile::OpenTemporary(const char* folder, const char* prefix)
{
    if (IsOpen() || !ZozFile::OpenTemporary(folder, prefix, true))
        return false;
    ZozString created = GetFilePathName();
    if (StartBuffer())
        return true;
    // Nobody else knows the name yet, so nothing else removes it.
    ZozFileUtils::Delete(created);
    return false;
}

bool ZozCachedFile::StartBuffer()
{
    if (mBufferSize == 0)
        mBufferSize = kDefaultBufferSize;
    if (mBufferSize > kMaxBufferSize)
        mBufferSize = kMaxBufferSize;
    ZozFree(mBuffer);
    mBuffer = nullptr;
    mBuffer = static_cast<unsigned char*>(ZozCallocOrNull(1, mBufferSize));
    if (!mBuffer) {
        ZozFile::Close();
        return false;
    }
    mBufferPosition = mBufferCount = mFilePosition = 0;
    mBufferValid = IsWriting();
    mPositionLost = false;
    mKeptStart = mKeptCount = 0;
    return true;
}

bool ZozCachedFile::Open(ZozStream*, void*, const char*)
{
    return false;
}

bool ZozCachedFile::Close()
{
    if (IsWriting())
        FlushBuffer();
    ZozFree(mBuffer);
    mBuffer = nullptr;
    mBufferValid = false;
    mBufferPosition = mBufferCount = mFilePosition = 0;
    mKeptStart = mKeptCount = 0;
    // The file is closed with the buffer, so nothing can read through a freed buffer afterwards.
    return ZozFile::Close();
}

void ZozCachedFile::FlushBuffer()
{
    if (!IsOpen() || !mBuffer)
        return;
    if (mBufferCount > 0) {
        size_t written = ZozFile::Write(mBuffer, size_t(mBufferCount));
        mFilePosition += (long long)written;
    }
    mBufferCount = 0;
    mBufferPosition = 0;
}

void ZozCachedFile::DropBuffer()
{
    mBufferValid = false;
    mBufferCount = 0;
    mBufferPosition = 0;
}

bool ZozCachedFile::FillBuffer()
{
    // A position the file could not seek to reads nothing: the bytes there would be another position's.
    if (mPositionLost)
        return false;
    long long end;
    size_t count = ZozFile::Read(mBuffer, mBufferSize);
    if (count == 0 || !ZozOffsetSum(mFilePosition, (long long)count, end))
        return false;
    mKeptStart = mFilePosition;
    mKeptCount = (long long)count;
    mFilePosition = end;
    mBufferCount = (long long)count;
    mBufferPosition = 0;
    mBufferValid = true;
    return true;
}

size_t ZozCachedFile::Read(void* buffer, size_t size)
{
    if (!buffer || !IsOpen() || !mBuffer)
        return 0;
    if (IsWriting()) {
        // A created file is read only through the file itself, at the logical position.
        long long position = Tell();
        FlushBuffer();
        ZozFile::Seek(position, eBegin);
        mFilePosition = position;
        size_t count = ZozFile::Read(buffer, size);
        mFilePosition += (long long)count;
        return count;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    if (mBufferValid && mBufferPosition < mBufferCount) {
        size_t available = size_t(mBufferCount - mBufferPosition);
        if (available >= size) {
            std::memcpy(out, mBuffer + mBufferPosition, size);
            mBufferPosition += (long long)size;
            return size;
        }
        std::memcpy(out, mBuffer + mBufferPosition, available);
        mBufferPosition += (long long)available;
        done = available;
        mBufferValid = false;
    }
    if (ZozFile::EndOfFile() || mPositionLost)
        return done;
    size_t rest = size - done;
    if (rest >= mBufferSize) {
        long long end;
        size_t count = ZozFile::Read(out + done, rest);
        if (!ZozOffsetSum(mFilePosition, (long long)count, end))
            return done;
        mFilePosition = end;
        return done + count;
    }
    if (!FillBuffer())
        return done;
    size_t count = rest < size_t(mBufferCount) ? rest : size_t(mBufferCount);
    std::memcpy(out + done, mBuffer, count);
    mBufferPosition = (long long)count;
    return done + count;
}

char* ZozCachedFile::ReadString(char* buffer, size_t maxSize, bool stopAtFirstWhiteSpace)
{
    if (!buffer || !IsOpen() || !mBuffer || maxSize == 0 || IsWriting())
        return nullptr;
    if (stopAtFirstWhiteSpace) {
        long long position = Tell();
        DropBuffer();
        ZozFile::Seek(position, eBegin);
        char* result = ZozFile::ReadString(buffer, maxSize, true);
        mFilePosition = ZozFile::Tell();
        return result;
    }
    // The buffer's next byte, refilled when used up. -1: the end of the data; -2: a read failed before the end.
    auto refill = [this]() -> int {
        if (!mBufferValid || mBufferPosition >= mBufferCount) {
            mBufferValid = false;
            if (!FillBuffer())
                return ZozFile::EndOfFile() ? -1 : -2;
        }
        return 0;
    };
    size_t stored = 0;
    while (stored + 1 < maxSize) {
        const int state = refill();
        if (state == -2)
            return nullptr;
        if (state < 0)
            break;
        // The run up to the line's end or the room's, found in the buffer in one scan.
        const unsigned char* from = mBuffer + mBufferPosition;
        size_t run = size_t(mBufferCount - mBufferPosition);
        if (run > maxSize - 1 - stored)
            run = maxSize - 1 - stored;
        const unsigned char* feed = static_cast<const unsigned char*>(std::memchr(from, '\n', run));
        const size_t beforeFeed = feed ? size_t(feed - from) : run;
        const unsigned char* ret = static_cast<const unsigned char*>(std::memchr(from, '\r', beforeFeed));
        const size_t taken = ret ? size_t(ret - from) + 1 : feed ? beforeFeed + 1 : run;
        std::memcpy(buffer + stored, from, taken);
        stored += taken;
        mBufferPosition += (long long)taken;
        if (!ret && feed)
            break;
        if (ret) {
            // The "\n" of a "\r\n" joins the line only with room for it, the terminator and one byte more.
            if (stored + 3 <= maxSize) {
                const int next = refill();
                if (next == -2)
                    return nullptr;
                if (next == 0 && mBuffer[mBufferPosition] == '\n') {
                    ++mBufferPosition;
                    buffer[stored++] = '\n';
                }
            }
            break;
        }
    }
    buffer[stored] = 0;
    return stored ? buffer : nullptr;
}

size_t ZozCachedFile::Write(const void* data, size_t size)
{
    if (!data || !IsOpen() || !mBuffer || !IsWriting())
        return 0;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    size_t done = 0;
    if (size < mBufferSize || mBufferCount > 0) {
        size_t room = mBufferSize - size_t(mBufferPosition);
        size_t count = size < room ? size : room;
        std::memcpy(mBuffer + mBufferPosition, in, count);
        mBufferPosition += (long long)count;
        if (mBufferPosition > mBufferCount)
            mBufferCount = mBufferPosition;
        if (count == size)
            return size;
        done = count;
    }
    size_t rest = size - done;
    if (size_t(mBufferCount) == mBufferSize)
        FlushBuffer();
    if (rest < mBufferSize) {
        std::memcpy(mBuffer, in + done, rest);
        mBufferPosition = mBufferCount = (long long)rest;
    } else {
        mFilePosition += (long long)ZozFile::Write(in + done, rest);
    }
    return size;
}

bool ZozCachedFile::WriteFormat(const char* format, ...)
{
    if (!IsOpen() || !format)
        return false;
    va_list args;
    va_start(args, format);
    bool written =
        ZozWriteFormattedV([](void* file, const char* text,
                              size_t size) { return static_cast<ZozCachedFile*>(file)->Write(text, size) == size; },
                           this, format, args);
    va_end(args);
    return written;
}

long long ZozCachedFile::Tell() const
{
    if (!IsOpen())
        return 0;
    if (IsWriting())
        return mFilePosition + mBufferPosition;
    return mBufferValid ? mFilePosition - mBufferCount + mBufferPosition : mFilePosition;
}

void ZozCachedFile::Seek(long long offset, ESeekPos seekPos)
{
    if (!IsOpen() || !mBuffer)
        return;
    if (seekPos == eEnd) {
        if (IsWriting())
            FlushBuffer();
        DropBuffer();
        mBufferValid = IsWriting();
        ZozFile::Seek(offset, eEnd);
        mFilePosition = ZozFile::Tell();
        mPositionLost = false;
        return;
    }
    // A sum past the positions a file can have moves nothing, as a position before the start does.
    if (seekPos == eCurrent && !ZozOffsetSum(offset, Tell(), offset))
        return;
    // The file itself refuses a position before its start, so the buffer's bookkeeping must too.
    if (offset < 0)
        return;
    if (IsWriting()) {
        if (offset >= mFilePosition && offset - mFilePosition <= mBufferCount) {
            mBufferPosition = offset - mFilePosition;
            return;
        }
        FlushBuffer();
        ZozFile::Seek(offset, eBegin);
        mFilePosition = offset;
        return;
    }
    if (mBufferValid && mFilePosition - mBufferCount <= offset && offset < mFilePosition) {
        mBufferPosition = offset - (mFilePosition - mBufferCount);
        return;
    }
    // Back into the bytes of the last fill after a seek elsewhere (the end, to learn the size): they are read
    // again from the buffer, with the file put back just past them.
    if (mKeptCount > 0 && offset >= mKeptStart && offset - mKeptStart < mKeptCount) {
        const long long end = mKeptStart + mKeptCount;
        if (mFilePosition != end || mPositionLost) {
            ZozFile::Seek(end, eBegin);
            mPositionLost = ZozFile::Tell() != end;
        }
        if (!mPositionLost) {
            mFilePosition = end;
            mBufferCount = mKeptCount;
            mBufferPosition = offset - mKeptStart;
            mBufferValid = true;
            return;
        }
    }
    DropBuffer();
    ZozFile::Seek(offset, eBegin);
    mFilePosition = offset;
    // A position the file itself did not reach (past what its offsets can address) must not read the bytes
    // of the position it stayed at.
    mPositionLost = ZozFile::Tell() != offset;
}

bool ZozCachedFile::Truncate(long long)
{
    return false;
}

bool ZozCachedFile::EndOfFile() const
{
    if (!IsWriting() && mBufferValid && mBufferPosition < mBufferCount)
        return false;
    return ZozFile::EndOfFile();
}

long long ZozCachedFile::GetSize()
{
    return 0;
}

void ZozCachedFile::GetMemoryFileInfo(void**, size_t&) {}

} // namespace zudavi
