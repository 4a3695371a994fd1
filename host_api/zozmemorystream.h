#pragma once
// A read-only stream over a private copy of an ZOZ file held in memory, through which the importer reads a
// host's byte buffer. The constructor copies the host's bytes, so the host may release them at once; every
// Open starts the cursor over at position 0 of that one copy, which every read then reads in place. A stream
// made with eReadInPlace reads the caller's bytes themselves instead, for a caller whose bytes outlive it.

#include "zudavi/base/zozstream.h"

namespace zudavi {
class ZozManager;
}

// A cursor over bytes it reads in place: they stay the caller's and must outlive it.
class ByteStream
{
public:
    // None for a size of 0 or less.
    ByteStream(const char* data, long size);
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    long GetPosition() const { return _position; }
    long Size() const { return _size; }
    // Any value: past the end reads nothing, and so does a negative position.
    void SetPosition(long position) { _position = position; }
    // Copies up to count bytes from the position and advances by the number copied.
    int Read(void* buffer, int count);
    // The bytes from the position to the end, none when the position lies outside them.
    const char* Rest(long& size) const;
    void Skip(long count) { _position += count; }

private:
    long _position = 0;
    const char* _data = nullptr;
    long _size = 0;
};

class ZozMemoryStream : public zudavi::ZozStream
{
public:
    enum EReadInPlace { eReadInPlace };
    // The reader id is the registry's for "ZOZ (*.zoz)", -1 without one.
    ZozMemoryStream(zudavi::ZozManager* manager, const char* bytes, int length);
    // No copy: the bytes stay the caller's, unchanged, until the stream is destroyed. A load of a large file
    // then neither copies it nor makes the fresh pages of a copy, and its levels read the caller's bytes.
    ZozMemoryStream(zudavi::ZozManager* manager, const char* bytes, int length, EReadInPlace);
    ~ZozMemoryStream() override;
    ZozMemoryStream(const ZozMemoryStream&) = delete;
    ZozMemoryStream& operator=(const ZozMemoryStream&) = delete;

    // Open from construction on: the bytes exist from then.
    EState GetState() override;
    bool Open(void* streamData) override;
    bool Close() override;
    bool Flush() override { return true; }
    int Write(const void* data, int size) override;
    int Read(void* buffer, int size) const override;
    // As the stream's own, a line found with one scan of the bytes instead of a read per byte.
    char* ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace = false) override;
    // The private copy, while open: the record stream reads its levels there instead of copying them out.
    const char* GetReadView(long long& size) const override;
    int GetReaderID() const override { return _readerId; }
    int GetWriterID() const override { return _writerId; }
    // Positions are not limited to the bytes; sums that leave the 64-bit range stop at its ends.
    void Seek(const long long& offset, const zudavi::ZozFile::ESeekPos& origin) override;
    long GetPosition() const override;
    void SetPosition(long position) override;
    // 0 while open, 1 while closed.
    int GetError() const override { return _open ? 0 : 1; }
    void ClearError() override {}

private:
    int _length = 0;
    const char* _data = nullptr;
    // Null when the stream reads the caller's bytes.
    char* _copy = nullptr;
    // Over _data; reads only while open.
    mutable ByteStream _cursor;
    bool _open = false;
    int _readerId = -1;
    int _writerId = -1;
};
