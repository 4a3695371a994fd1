#pragma once
// A file over either a C library FILE or a caller's ZozStream. Every operation on a closed file answers 0,
// false, null or nothing.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "zudavi/base/zozstring.h"

namespace zudavi {

// The body of every file layer's WriteFormat: formats the text at its full length, however long, and hands it to
// write in one piece. False when formatting fails or write takes less than the whole text.
typedef bool (*ZozFormattedWrite)(void* context, const char* text, size_t size);
bool ZozWriteFormattedV(ZozFormattedWrite write, void* context, const char* format, va_list args);

class ZozStream;

// a + b into sum; false, with sum untouched, when the sum leaves the range of file positions. Offsets and lengths
// read from a file are added through it, so a hostile value is a refused record, not an overflow.
inline bool ZozOffsetSum(long long a, long long b, long long& sum)
{
    long long result;
    if (__builtin_add_overflow(a, b, &result))
        return false;
    sum = result;
    return true;
}

class ZozFile
{
public:
    enum EMode { eReadOnly = 1, eReadWrite = 2, eCreateWriteOnly = 3, eCreateReadWrite = 4, eCreateAppend = 5 };

    // The C library's whence values.
    enum ESeekPos { eBegin = 0, eCurrent = 1, eEnd = 2 };

    ZozFile();
    virtual ~ZozFile();
    ZozFile(const ZozFile&) = delete;
    ZozFile& operator=(const ZozFile&) = delete;

    // For a closed file object: an open one refuses.
    virtual bool Open(const char* path, EMode mode, bool binary = true);
    // The stream stays the caller's and must outlive this object; the format is not used.
    virtual bool Open(ZozStream* stream, void* streamData, const char* format);
    virtual bool Close();
    virtual void Seek(long long offset, ESeekPos seekPos = eBegin);
    virtual long long Tell() const;
    virtual size_t Read(void* buffer, size_t size);
    virtual char* ReadString(char* buffer, size_t maxSize, bool stopAtFirstWhiteSpace = false);
    virtual size_t Write(const void* data, size_t size);
    // C file only; true when the whole text was handed to the C library.
    virtual bool WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool Truncate(long long size);
    virtual bool EndOfFile() const;
    // Through the virtual operations, so derived files answer for themselves; the position is kept.
    virtual long long GetSize();
    virtual void GetMemoryFileInfo(void** memPtr, size_t& memSize);

    // Creates and opens a new file of mode 0600 with a unique name in folder (the temporary folder when null),
    // in one step, for reading and writing.
    bool OpenTemporary(const char* folder, const char* prefix, bool binary = true);

    bool IsOpen() const { return mIsOpen; }
    bool IsStream() const { return mIsStream; }
    const char* GetFilePathName() const { return mFilePathName.Buffer(); }
    EMode GetFileMode() const { return mMode; }
    int GetLastError() const;
    void ClearError();

protected:
    FILE* mFilePtr = nullptr;
    ZozStream* mStream = nullptr;
    bool mIsOpen = false;
    bool mIsStream = false;
    EMode mMode = EMode(0);
    ZozString mFilePathName;
};

} // namespace zudavi
