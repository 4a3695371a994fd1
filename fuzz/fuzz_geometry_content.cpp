// Feeds arbitrary bytes to the content reader of a fresh mesh, then destroys it, so every point, layer and element
// the reader made is released again.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The classes and element data types are registered by a manager; one lives for the whole run.
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(manager, "fuzz");
    mesh->ContentReadFrom(stream);
    mesh->Destroy();
    return 0;
}
