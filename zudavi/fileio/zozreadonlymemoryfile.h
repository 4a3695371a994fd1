#pragma once
// A file over a block of bytes that belongs to someone else: reading and seeking only.

#include <cstddef>

#include "zudavi/base/zozfile.h"

namespace zudavi {

class ZozReadOnlyMemoryFile : public ZozFile
{
public:
    ZozReadOnlyMemoryFile();
    ZozReadOnlyMemoryFile(const void* data, size_t size);
    ~ZozReadOnlyMemoryFile() override;

    // A memory file has no path and no stream.
    bool Open(const char* path, EMode mode, bool binary = true) override;
    bool Open(ZozStream* stream, void* streamData, const char* format) override;
    // A null block leaves the file closed.
    virtual bool Open(const void* data, size_t size);
    // Forgets the block; it is never freed here.
    bool Close() override;
    // The position is kept within [0, size].
    void Seek(long long offset, ESeekPos seekPos = eBegin) override;
    long long Tell() const override;
    size_t Read(void* buffer, size_t size) override;
    // Lines end after a stored "\n"; "\r" is an ordinary byte. With the flag a blank also ends the text and is
    // left unread.
    char* ReadString(char* buffer, size_t maxSize, bool stopAtFirstWhiteSpace = false) override;
    size_t Write(const void* data, size_t size) override;
    bool WriteFormat(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool Truncate(long long size) override;
    bool EndOfFile() const override;
    long long GetSize() override;

protected:
    const unsigned char* mData = nullptr;
    size_t mSize = 0;
    size_t mPosition = 0;
};

} // namespace zudavi
