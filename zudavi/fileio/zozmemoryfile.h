#pragma once
// A writable file over a block from the allocation hooks; writing past the end grows the block by reallocation.
// The block stays the caller's: Close forgets it, and GetMemoryFileInfo hands back the possibly moved block, of
// exactly the size written.

#include "zudavi/fileio/zozreadonlymemoryfile.h"

namespace zudavi {

class ZozMemoryFile : public ZozReadOnlyMemoryFile
{
public:
    ZozMemoryFile();
    ZozMemoryFile(void* address, size_t size);

    virtual bool Open(void* address, size_t size);
    // The constant form cannot be written, so it is refused.
    bool Open(const void* data, size_t size) override;
    using ZozReadOnlyMemoryFile::Open;
    bool Close() override;
    size_t Write(const void* data, size_t size) override;
    bool WriteFormat(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void GetMemoryFileInfo(void** memPtr, size_t& memSize) override;

private:
    unsigned char* mBuffer = nullptr;
    // Bytes allocated behind mBuffer: growth is geometric, so that many small writes cost linear time, and the
    // block is cut back to the size when it is handed out.
    size_t mCapacity = 0;
};

} // namespace zudavi
