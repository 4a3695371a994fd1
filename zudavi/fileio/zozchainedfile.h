#pragma once
// One layer of the chain under the record stream. Each layer forwards to the layer below it, and the last layer
// holds the leaf file: a buffered file or plain file opened by path, a file over a host stream, a memory file,
// or a file the caller opened. Layers that transform bytes derive from this class and sit above the root.

#include <cstddef>

#include "zudavi/base/zozfile.h"

namespace zudavi {

class ZozChainedFile
{
public:
    // What the layer's mode word holds.
    enum { eModeClosed = 0, eModeReading = 1, eModeStream = 2, eModeWriting = 3 };

    ZozChainedFile(long long startOffset, ZozChainedFile* next, ZozFile::EMode mode, bool ownsNext);
    virtual ~ZozChainedFile();
    ZozChainedFile(const ZozChainedFile&) = delete;
    ZozChainedFile& operator=(const ZozChainedFile&) = delete;

    // Cache size in KB: 0 puts a plain file under the layer, any other a buffered file of that many KB.
    virtual bool Open(const char* path, ZozFile::EMode mode, bool binary, size_t cacheSize);
    virtual bool Open(ZozStream* stream, void* streamData, const char* format);
    // A new file created exclusively in folder with a unique name after prefix, opened for writing (see Open by
    // path for the cache size); GetFilePathName tells the name.
    bool OpenTemporary(const char* folder, const char* prefix, bool binary, size_t cacheSize);
    virtual bool Close();
    virtual void Seek(long long offset, ZozFile::ESeekPos seekPos = ZozFile::eBegin);
    virtual long long Tell();
    virtual size_t Read(void* buffer, size_t size);
    virtual char* ReadString(char* buffer, size_t bufferSize, bool stopAtFirstWhiteSpace = false);
    virtual size_t Write(const void* data, size_t size);
    // At most 16,383 characters of text; true when every byte was written.
    virtual bool WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool Truncate(long long size);
    virtual bool EndOfFile();
    virtual long long GetSize();
    virtual void GetMemoryFileInfo(void** data, size_t& size);
    // The bytes the leaf holds, however it was opened: the size it tells, else its end found by seeking there and
    // back (a buffered file by path tells none). The leaf's position is kept; 0 when it cannot be told.
    long long GetLength();

    bool IsOpen() const;
    const char* GetFilePathName() const;
    ZozFile::EMode GetFileMode() const;
    int GetLastError() const;
    void ClearError();
    // A writable memory block from the allocation hooks; it stays the caller's.
    bool Open(void* address, size_t size);
    // A read-only memory block that stays the caller's.
    bool OpenReadOnly(const void* address, size_t size);
    // The caller's file, not owned. A read-write file is taken but leaves the layer's mode at 0.
    bool Open(ZozFile* file);

    int GetMode() const { return mMode; }
    long long GetStartOffset() const { return mStartOffset; }
    // The bytes under a plain root layer that reads a caller's read-only block or a stream that shows its whole
    // content, position 0 at their start, into size; they stay valid while the layer keeps that leaf. Null, with
    // size 0, for every other layer and leaf: their bytes are read through Read.
    const unsigned char* GetReadView(long long& size) const;
    ZozChainedFile* GetNext() const { return mNext; }

protected:
    // The layer that holds the leaf.
    const ZozChainedFile* Last() const;
    ZozChainedFile* Last();
    void ReplaceLeaf(ZozFile* leaf, bool owns);

    long long mStartOffset;
    ZozChainedFile* mNext;
    int mMode = eModeClosed;
    ZozFile* mLeaf = nullptr;
    bool mOwnsNext;
    bool mOwnsLeaf = true;
    // What GetReadView shows of the leaf, set when the leaf is opened and dropped with it.
    ZozStream* mViewStream = nullptr;
    const void* mViewData = nullptr;
    size_t mViewSize = 0;
};

} // namespace zudavi
