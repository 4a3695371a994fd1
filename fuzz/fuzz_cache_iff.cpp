// Reads any bytes as a cache data file: the header, then every step with its time, channel names, sizes and
// arrays of every type, so malformed data files can only fail a read.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/aw/awCache/awcachefileiffio.h"

namespace {

// One private file for the whole run, rewritten for each input and removed at exit.
struct FuzzFile_cache_iff
{
    std::string path;
    FuzzFile_cache_iff()
    {
        char pattern[] = "/tmp/fuzz_cache_iffXXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
    }
    ~FuzzFile_cache_iff() { unlink(path.c_str()); }
};

const std::string& cacheIffFuzzPath()
{
    static FuzzFile_cache_iff file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(cacheIffFuzzPath().c_str(), "wb");
    if (!f)
        return 0;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok)
        return 0;
    awCacheFileIffIO io(awCacheFileIO::kRead, awString::IString());
    if (!io.open(awString::IString(cacheIffFuzzPath().c_str())))
        return 0;
    std::vector<double> values;
    for (int step = 0; step < 64 && io.beginReadChunk(); ++step) {
        int t = 0;
        io.readTime(t);
        for (int channel = 0; channel < 64; ++channel) {
            awString::IString name;
            if (!io.readChannelName(name))
                break;
            unsigned n = io.readArraySize();
            if (n > (1u << 20))
                break;
            values.resize(std::size_t(n) * 3 + 1);
            switch (channel % 5) {
            case 0:
                io.readDoubleArray(values.data(), n);
                break;
            case 1:
                io.readDoubleVectorArray(values.data(), n);
                break;
            case 2:
                io.readInt32Array(reinterpret_cast<int*>(values.data()), n);
                break;
            case 3:
                io.readFloatArray(reinterpret_cast<float*>(values.data()), n);
                break;
            default:
                io.readFloatVectorArray(reinterpret_cast<float*>(values.data()), n);
                break;
            }
        }
        io.endReadChunk();
    }
    int found = 0;
    io.findTime(250, found);
    io.findChannelName(awString::IString(L"x"));
    return 0;
}
