// Feeds arbitrary bytes as a preset file to the settings tree. The reader takes a path, so each input goes
// through one private temporary file. Building a tree costs far more than reading a preset, so a tree serves
// a run of inputs before a fresh one replaces it; what one input adds is bounded by its own size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    static std::string path;
    static zudavi::ZozManager* manager = nullptr;
    if (path.empty()) {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_iopreset_XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            return 0;
        close(fd);
        path = pattern;
        manager = zudavi::ZozManager::Create();
        std::atexit([] {
            std::remove(path.c_str());
            manager->Destroy();
        });
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    static zudavi::ZozIOSettings* settings = nullptr;
    static int uses = 0;
    if (settings && ++uses > 64) {
        settings->Destroy();
        settings = nullptr;
    }
    if (!settings) {
        settings = zudavi::ZozIOSettings::Create(manager, "IOSRoot");
        uses = 0;
    }
    if (settings)
        settings->ReadXMLFile(zudavi::ZozString(path.c_str()));
    return 0;
}
