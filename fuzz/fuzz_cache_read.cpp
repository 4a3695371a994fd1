// Reads any bytes as the data file of a one-file vertex cache with a fixed description of five channels, one
// of each array type, through the cache object: open, every stored time of every channel, the float view. The
// first byte picks the 32-bit or the 64-bit container; the rest is the data file.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "zudavi/geometry/zozcache.h"
#include "zudavi/objects/zozmanager.h"

namespace {

const char* const kCacheReadFuzzTypes[] = {"DoubleVectorArray", "FloatArray", "Int32Array", "DoubleArray",
                                           "FloatVectorArray"};

// One private folder with the two descriptions, the data file rewritten for each input; removed at exit.
struct FuzzState_cache_read
{
    std::string folder;
    zudavi::ZozManager* manager = nullptr;
    zudavi::ZozCache* cache = nullptr;

    FuzzState_cache_read()
    {
        char pattern[] = "/tmp/fuzz_cache_readXXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = std::string(pattern) + "/";
        for (const char* format : {"mcc", "mcx"}) {
            std::string xml = std::string("<?xml version=\"1.0\"?>\n<Vevozodi_Cache_File><cacheType Type=\"OneFile\" "
                                          "Format=\"") +
                              format + "\"/><cacheTimePerFrame TimePerFrame=\"250\"/><Channels>";
            for (int k = 0; k < 5; ++k)
                xml += std::string("<c ChannelName=\"") + char('a' + k) + "\" ChannelType=\"" + kCacheReadFuzzTypes[k] +
                       "\" ChannelInterpretation=\"p\" SamplingType=\"Irregular\" SamplingRate=\"0\" "
                       "StartTime=\"-1000000\" EndTime=\"1000000\"/>";
            xml += "</Channels></Vevozodi_Cache_File>\n";
            FILE* f = std::fopen((folder + format + ".xml").c_str(), "wb");
            if (f) {
                std::fwrite(xml.data(), 1, xml.size(), f);
                std::fclose(f);
            }
        }
        manager = zudavi::ZozManager::Create();
        cache = zudavi::ZozCache::Create(manager, "fuzz");
        cache->SetCacheFileFormat(zudavi::ZozCache::eMCFormat);
    }
    ~FuzzState_cache_read()
    {
        if (manager)
            manager->Destroy();
        for (const char* name : {"mcc.xml", "mcx.xml", "mcc.mc", "mcx.mcx"})
            unlink((folder + name).c_str());
        rmdir(folder.c_str());
    }
};

FuzzState_cache_read& cacheReadFuzzState()
{
    static FuzzState_cache_read state;
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzState_cache_read& state = cacheReadFuzzState();
    if (!state.cache || size == 0)
        return 0;
    const bool wide = data[0] & 1;
    const std::string base = wide ? "mcx" : "mcc";
    FILE* f = std::fopen((state.folder + base + (wide ? ".mcx" : ".mc")).c_str(), "wb");
    if (!f)
        return 0;
    bool ok = size == 1 || std::fwrite(data + 1, 1, size - 1, f) == size - 1;
    if (std::fclose(f) != 0 || !ok)
        return 0;
    zudavi::ZozCache& cache = *state.cache;
    cache.SetCacheFileName("", (state.folder + base + ".xml").c_str());
    if (!cache.OpenFileForRead())
        return 0;
    std::vector<double> values;
    for (int channel = 0; channel < cache.GetChannelCount(); ++channel) {
        unsigned count = cache.GetDataCount(channel);
        for (unsigned k = 0; k < count && k < 64; ++k) {
            zudavi::ZozTime time;
            if (!cache.GetDataTime(channel, k, time))
                break;
            float* view = nullptr;
            unsigned length = 0;
            cache.Read(&view, length, time, unsigned(channel));
            unsigned points = 0;
            if (cache.GetChannelPointCount(channel, time, points) && points < (1u << 24)) {
                values.resize(std::size_t(points) * 3 + 1);
                cache.Read(channel, time, values.data(), points);
            }
        }
        // Between and beyond the stored times: the blends and the clamps.
        zudavi::ZozTime between(int64_t(125) * 23520);
        float* view = nullptr;
        unsigned length = 0;
        cache.Read(&view, length, between, unsigned(channel));
    }
    cache.CloseFile();
    return 0;
}
