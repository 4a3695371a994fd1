// Reads any bytes as a vertex cache description, on its own and through the cache accessor, so a malformed
// description can only fail the read.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "components/aw/awCache/awcachedescriptionio.h"
#include "components/aw/awCache/awcachefileaccessor.h"

namespace {

// One private folder for the whole run, its file rewritten for each input and removed at exit.
struct FuzzFolder_cache_xml
{
    std::string folder;
    FuzzFolder_cache_xml()
    {
        char pattern[] = "/tmp/fuzz_cache_xmlXXXXXX";
        if (mkdtemp(pattern))
            folder = std::string(pattern) + "/";
    }
    ~FuzzFolder_cache_xml()
    {
        unlink((folder + "d.xml").c_str());
        rmdir(folder.c_str());
    }
};

const std::string& cacheXmlFuzzFolder()
{
    static FuzzFolder_cache_xml folder;
    return folder.folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = cacheXmlFuzzFolder();
    if (folder.empty())
        return 0;
    FILE* f = std::fopen((folder + "d.xml").c_str(), "wb");
    if (!f)
        return 0;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok)
        return 0;
    awCacheDescriptionIO description(awString::IString((folder + "d.xml").c_str(), awString::kUTF8));
    if (description.readFile()) {
        awString::IString text;
        for (unsigned i = 0; i < description.numChannels(); ++i)
            description.channelName(i, text);
    }
    awCacheFileAccessor* accessor = awCacheFileAccessor::createAwCacheFileAccessor();
    if (accessor->readDescriptionFile(awString::IString(L"d"), awString::IString(folder.c_str(), awString::kUTF8))) {
        // No data files exist beside it: every scan and read of the channels it names must fail cleanly.
        accessor->scanForAllData();
        accessor->getDataFileCount();
        for (unsigned i = 0; i < accessor->numChannels() && i < 8; ++i) {
            unsigned length = 0;
            accessor->getArrayLengthAtTime(i, 0, length);
        }
    }
    accessor->unref();
    return 0;
}
