#pragma once
// The abstract byte stream through which a host supplies or receives file bytes without a file.

#include "zudavi/base/zozfile.h"

namespace zudavi {

class ZozStream
{
public:
    enum EState {
        eClosed = 0,
        eOpen = 1,
        // The content was flushed away.
        eEmpty = 2
    };

    virtual EState GetState() = 0;
    virtual bool Open(void* streamData) = 0;
    virtual bool Close() = 0;
    virtual bool Flush() = 0;
    // Both answer the bytes moved; Read answers 0 at the end.
    virtual int Write(const void* data, int size) = 0;
    virtual int Read(void* data, int size) const = 0;
    // Reads one byte at a time through Read. Word mode stops at white space, which is not stored; line mode
    // stores and stops at a line feed or carriage return. Null, with the buffer untouched, when nothing was read.
    virtual char* ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace = false);
    // The whole content as one block that readers may read in place, position 0 at its start, into size: it stays
    // valid and unchanged for the stream's life. Null, with size 0, for a stream that holds no such block.
    virtual const char* GetReadView(long long& size) const
    {
        size = 0;
        return nullptr;
    }
    // The IO plug-in registry's reader and writer ids for the content; -1 for none.
    virtual int GetReaderID() const = 0;
    virtual int GetWriterID() const = 0;
    virtual void Seek(const long long& offset, const ZozFile::ESeekPos& seekPos) = 0;
    virtual long GetPosition() const = 0;
    virtual void SetPosition(long position) = 0;
    virtual int GetError() const = 0;
    virtual void ClearError() = 0;
    virtual ~ZozStream() = default;
};

} // namespace zudavi
