// Feeds arbitrary bytes to the content reader of a fresh layer, then clears the layer, so every element the
// reader made is released again.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/objects/zozmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The element data types are registered by a manager; one lives for the whole run.
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    (void)manager;
    zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    zudavi::ZozLayer layer(nullptr);
    layer.ContentReadFrom(stream);
    layer.Clear();
    return 0;
}
