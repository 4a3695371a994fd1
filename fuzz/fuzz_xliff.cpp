// Feeds arbitrary bytes as an XLIFF file to the localization reader. The
// reader takes a path, so each input goes through one private temporary file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <libxml/xmlerror.h>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozlocalization.h"

namespace {

// The XML parser reports each malformed input on standard error, where the fuzzer's own reports go.
void FuzzXmlSilent(void*, const char*, ...) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    xmlSetGenericErrorFunc(nullptr, FuzzXmlSilent);
    static std::string path;
    if (path.empty()) {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_xliff_XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            return 0;
        close(fd);
        path = pattern;
        std::atexit([] { std::remove(path.c_str()); });
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    zudavi::ZozLocalization* localization = zudavi::LoadXLIFF("fr", path.c_str());
    zudavi::ZozDelete(localization);
    return 0;
}
