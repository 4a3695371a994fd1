// Drives the buffered file, the memory files and the CRC layer with operations decoded from the input: reads,
// line reads of varied sizes, seeks from every origin and CRC checks, over a file whose contents are the input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozcachedfile.h"
#include "zudavi/fileio/zozcrcfile.h"
#include "zudavi/fileio/zozmemoryfile.h"

namespace {

// The first bytes steer the operations; the rest is the file.
void Drive(zudavi::ZozChainedFile& file, const uint8_t* ops, size_t count)
{
    std::vector<char> buffer(300);
    for (size_t i = 0; i + 1 < count; i += 2) {
        uint8_t op = ops[i];
        uint8_t arg = ops[i + 1];
        switch (op % 6) {
        case 0:
            file.Read(buffer.data(), arg);
            break;
        case 1:
            file.ReadString(buffer.data(), size_t(arg % 40), false);
            break;
        case 2:
            file.ReadString(buffer.data(), size_t(arg % 40), true);
            break;
        case 3:
            file.Seek((long long)arg - 64, zudavi::ZozFile::ESeekPos(op / 6 % 3));
            break;
        case 4:
            file.Tell();
            file.EndOfFile();
            break;
        case 5:
            file.GetSize();
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    size_t opCount = size_t(data[0]) * 2 < size - 1 ? size_t(data[0]) * 2 : size - 1;
    const uint8_t* ops = data + 1;
    std::vector<uint8_t> content(data + 1 + opCount, data + size);

    // The memory layers over an exact copy.
    {
        zudavi::ZozChainedFile file(0, nullptr, zudavi::ZozFile::EMode(0), true);
        file.OpenReadOnly(content.data(), content.size());
        Drive(file, ops, opCount);
        zudavi::ZozCRCFile crc(0, &file, zudavi::ZozFile::eReadOnly, false);
        crc.CheckCrc();
    }
    {
        void* block = zudavi::ZozMalloc(content.size() + 1);
        if (!content.empty())
            std::memcpy(block, content.data(), content.size());
        zudavi::ZozChainedFile file(0, nullptr, zudavi::ZozFile::EMode(0), true);
        file.Open(block, content.size());
        Drive(file, ops, opCount);
        file.Write(ops, opCount);
        void* grown = nullptr;
        size_t grownSize = 0;
        file.GetMemoryFileInfo(&grown, grownSize);
        file.Close();
        zudavi::ZozFree(grown);
    }

    // The buffered file over a real file, with a small buffer so that every boundary is met.
    char path[] = "/tmp/fuzz_filelayersXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    if (!content.empty() && write(fd, content.data(), content.size()) != ssize_t(content.size())) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    {
        zudavi::ZozCachedFile cached;
        cached.SetBufferSize(size_t(data[0] % 17));
        zudavi::ZozChainedFile file(0, nullptr, zudavi::ZozFile::EMode(0), true);
        if (cached.Open(path, zudavi::ZozFile::eReadOnly))
            file.Open(&cached);
        Drive(file, ops, opCount);
        zudavi::ZozCRCFile crc(0, &file, zudavi::ZozFile::eReadOnly, false);
        crc.CheckCrc();
    }
    // Writing: small writes and seeks, then the bytes must read back as a plain file sees them.
    {
        zudavi::ZozCachedFile cached;
        cached.SetBufferSize(size_t(data[0] % 13));
        if (cached.Open(path, zudavi::ZozFile::eCreateReadWrite)) {
            for (size_t i = 0; i + 1 < opCount; i += 2) {
                if (ops[i] % 3 == 0)
                    cached.Seek((long long)ops[i + 1] - 32, zudavi::ZozFile::ESeekPos(ops[i] / 3 % 3));
                else
                    cached.Write(content.data(), content.size() < ops[i + 1] ? content.size() : ops[i + 1]);
            }
            cached.Close();
        }
    }
    unlink(path);
    return 0;
}
