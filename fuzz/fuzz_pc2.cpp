// Opens any bytes as a PC2 point cache and reads every sample it announces; a header that promises more than
// the file holds must refuse the open.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/aw/awCache/awpointcache2io.h"

namespace {

// One private file for the whole run, rewritten for each input and removed at exit.
struct FuzzFile_pc2
{
    std::string path;
    FuzzFile_pc2()
    {
        char pattern[] = "/tmp/fuzz_pc2XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
    }
    ~FuzzFile_pc2() { unlink(path.c_str()); }
};

const std::string& pc2FuzzPath()
{
    static FuzzFile_pc2 file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(pc2FuzzPath().c_str(), "wb");
    if (!f)
        return 0;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok)
        return 0;
    awPointCache2IO io;
    if (!io.initialize(pc2FuzzPath().c_str(), awPointCache2IO::kRead))
        return 0;
    unsigned n = 0;
    std::vector<float> buffer;
    io.readSample(0, nullptr, n);
    buffer.resize(std::size_t(n) * 3);
    for (int i = 0; i < io.sampleCount(); ++i)
        if (!io.readSample(unsigned(i), buffer.data(), n))
            break;
    return 0;
}
