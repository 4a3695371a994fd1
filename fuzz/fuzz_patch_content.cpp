// Feeds arbitrary bytes to the content reader of a fresh patch, then destroys it, so every point, layer and
// element the reader made is released again. The header's grid counts must be refused before they size points.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/objects/zozmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The classes and element data types are registered by a manager; one lives for the whole run.
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    zudavi::ZozPatch* patch = zudavi::ZozPatch::Create(manager, "fuzz");
    patch->ContentReadFrom(stream);
    // A copy sizes its points from the counts the read left.
    zudavi::ZozPatch* copy = zudavi::ZozPatch::Create(manager, "copy");
    if (int64_t(patch->GetUCount()) * patch->GetVCount() <= 4096)
        copy->Copy(*patch);
    copy->Destroy();
    patch->Destroy();
    return 0;
}
