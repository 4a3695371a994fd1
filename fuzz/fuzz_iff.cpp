// Walks any bytes as a FOR4 and as a FOR8 container: every group is entered and every chunk read, so a bad
// size, a deep nest or a cut file can only end in an FL code, never in a crash, a hang or a large allocation.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "components/iff/awifffile.h"

namespace {

// One private file for the whole run, rewritten for each input and removed at exit.
struct FuzzFile_iff
{
    std::string path;
    FuzzFile_iff()
    {
        char pattern[] = "/tmp/fuzz_iffXXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
    }
    ~FuzzFile_iff() { unlink(path.c_str()); }
};

const std::string& iffFuzzPath()
{
    static FuzzFile_iff file;
    return file.path;
}

bool iffFuzzStore(const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(iffFuzzPath().c_str(), "wb");
    if (!f)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void iffFuzzWalk(awIffFile& f)
{
    if (!f.isActive())
        return;
    int depth = 0;
    for (int steps = 0; steps < 100000; ++steps) {
        awIffTag tag;
        unsigned size = 0;
        int r = f.beginGet(tag, size);
        if (r == 0) {
            awIffTag t;
            unsigned n = 0;
            if (!f.getChunk(t, n) && f.endGet() != 0)
                break;
            continue;
        }
        if (r == 31) {
            awIffTag t, type;
            if (f.beginReadGroup(t, type) != 0)
                break;
            ++depth;
            continue;
        }
        if (r != 1 || depth == 0)
            break;
        if (f.endReadGroup() != 0)
            break;
        --depth;
    }
    f.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!iffFuzzStore(data, size))
        return 0;
    awIffFile4 f4(iffFuzzPath().c_str(), "r", 0, 0);
    iffFuzzWalk(f4);
    awIffFile8 f8(iffFuzzPath().c_str(), "r", 0, 0);
    iffFuzzWalk(f8);
    return 0;
}
