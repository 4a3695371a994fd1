#pragma once
// A file opened by path with one buffer in front of it, so that the record reader and writer can issue many small
// reads, writes and seeks without a system call each. Requests of at least the buffer size bypass the buffer.
// A file is either reading (opened read-only) or writing (created); it never does both.

#include "zudavi/base/zozfile.h"

namespace zudavi {

class ZozCachedFile : public ZozFile
{
public:
    static constexpr size_t kDefaultBufferSize = 8192;
    static constexpr size_t kMaxBufferSize = 33554432;

    ZozCachedFile();
    ~ZozCachedFile() override;

    // Takes effect at the next open; 0 stands for the default and the size is capped at kMaxBufferSize.
    void SetBufferSize(size_t size) { mBufferSize = size; }
    size_t GetBufferSize() const { return mBufferSize; }

    // Read-only (read-write is taken as read-only; the file must exist) or create: write-only or read-write.
    // The file is always opened binary.
    bool Open(const char* path, EMode mode, bool binary = true) override;
    bool Open(ZozStream* stream, void* streamData, const char* format) override;
    // A new file created exclusively in folder (see ZozFile::OpenTemporary), buffered for writing.
    bool OpenTemporary(const char* folder, const char* prefix);
    bool Close() override;
    void Seek(long long offset, ESeekPos seekPos = eBegin) override;
    long long Tell() const override;
    size_t Read(void* buffer, size_t size) override;
    // A line keeps its ending: "\n", "\r\n" or a lone "\r".
    char* ReadString(char* buffer, size_t maxSize, bool stopAtFirstWhiteSpace = false) override;
    size_t Write(const void* data, size_t size) override;
    bool WriteFormat(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool Truncate(long long size) override;
    bool EndOfFile() const override;
    long long GetSize() override;
    void GetMemoryFileInfo(void** memPtr, size_t& memSize) override;

private:
    bool IsWriting() const { return mMode == eCreateWriteOnly || mMode == eCreateReadWrite; }
    // Writes the buffered bytes at the buffer's file position; the buffer empties.
    void FlushBuffer();
    void DropBuffer();
    // After the file opened: the buffer of the set size; the file closes again when it cannot be had.
    bool StartBuffer();
    // Reading: one file read of the buffer size; false when it brings no byte.
    bool FillBuffer();

    size_t mBufferSize = kDefaultBufferSize;
    unsigned char* mBuffer = nullptr;
    bool mBufferValid = false;
    long long mBufferPosition = 0;
    // Reading: bytes in the buffer. Writing: the highest buffer position written.
    long long mBufferCount = 0;
    // Reading: the file position just past the buffer's bytes. Writing: the file position of its first byte.
    long long mFilePosition = 0;
    // Reading: the last seek asked for a position the file did not reach; reads answer nothing until the next.
    bool mPositionLost = false;
    // Reading: the bytes of the last fill, from file position mKeptStart, which stay in the buffer until the next
    // fill even when a seek leaves them.
    long long mKeptStart = 0;
    long long mKeptCount = 0;
};

} // namespace zudavi
