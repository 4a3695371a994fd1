// Feeds arbitrary bytes to the C interface's load from memory, as a host would hand over a file it read: the
// whole import road runs on them, and the handle must come back, valid or not, and go again cleanly.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "host_api/tolvane.h"
#include "zudavi/objects/zozmanager.h"

namespace {

// A manager that outlives every load, as a host with another scene open has: each load's own manager is then
// not the first of the process, and the class registrations are made once instead of once per input. Made on
// the first input, after every static of the engine exists.
zudavi::ZozManager* HostFuzzKeeper()
{
    static zudavi::ZozManager* const keeper = zudavi::ZozManager::Create();
    return keeper;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HostFuzzKeeper();
    if (size > (1u << 20))
        return 0;
    // An exact copy, so that reading past the given length is caught.
    std::vector<char> bytes(data, data + size);
    ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    if (scene && ExposeScene_IsSceneValid(scene)) {
        ExposeScene_GetNumberOfAnimationStacks(scene);
        ExposeScene_GetUpVector(scene);
        char name[] = "Hips";
        ExposeScene_FindNodeWithName(scene, name);
    }
    ExposeScene_Destroy(scene);
    return 0;
}
