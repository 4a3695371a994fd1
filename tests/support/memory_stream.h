/*
 * Keeps a file's bytes in a string and serves reads, writes and seeks from one shared position.
 * The members are public, so a test can preset the bytes, the result of Open or an error, and look
 * at them afterwards.
 */
#pragma once
// An in-memory ZozStream over a byte string, with counters for the calls a file makes on it.

#include <algorithm>
#include <string>

#include "zudavi/base/zozstream.h"

namespace zudavi_test {

class MemoryStream : public zudavi::ZozStream
{
public:
    explicit MemoryStream(std::string bytes = std::string()) : mBytes(std::move(bytes)) {}

    EState GetState() override { return mOpen ? eOpen : eClosed; }
    // Setting mOpenResult to false beforehand makes the open fail. The position is left alone, so
    // a reopened stream goes on where it stood.
    bool Open(void* streamData) override
    {
        mOpenData = streamData;
        mOpen = mOpenResult;
        return mOpen;
    }
    bool Close() override
    {
        ++mCloseCalls;
        mOpen = false;
        return true;
    }
    bool Flush() override { return true; }
    int Write(const void* data, int size) override
    {
        if (size <= 0)
            return 0;
        // After a seek past the end the gap is filled with zero bytes; replace would throw for a
        // start beyond the string.
        if (mPosition > mBytes.size())
            mBytes.resize(mPosition);
        // Overwrites what is there and grows at the end: "xy" written at position 3 of "abcd"
        // gives "abcxy".
        mBytes.replace(mPosition, size_t(size), static_cast<const char*>(data), size_t(size));
        mPosition += size_t(size);
        return size;
    }
    // A read near the end returns the shorter count, and one at the end returns 0. The position is
    // mutable because this method is const.
    int Read(void* data, int size) const override
    {
        if (size <= 0 || mPosition >= mBytes.size())
            return 0;
        size_t count = std::min(size_t(size), mBytes.size() - mPosition);
        mBytes.copy(static_cast<char*>(data), count, mPosition);
        mPosition += count;
        return int(count);
    }
    int GetReaderID() const override { return -1; }
    int GetWriterID() const override { return -1; }
    void Seek(const long long& offset, const zudavi::ZozFile::ESeekPos& seekPos) override
    {
        long long base = seekPos == zudavi::ZozFile::eBegin     ? 0
                         : seekPos == zudavi::ZozFile::eCurrent ? (long long)mPosition
                                                                : (long long)mBytes.size();
        // A target before the start is ignored and the position stays; one past the end is
        // accepted.
        if (base + offset >= 0)
            mPosition = size_t(base + offset);
    }
    long GetPosition() const override { return long(mPosition); }
    void SetPosition(long position) override { mPosition = size_t(position); }
    int GetError() const override { return mError; }
    void ClearError() override { mError = 0; }

    std::string mBytes;
    mutable size_t mPosition = 0;
    bool mOpen = false;
    bool mOpenResult = true;
    void* mOpenData = nullptr;
    int mCloseCalls = 0;
    int mError = 0;
};

} // namespace zudavi_test
