// Feeds arbitrary bytes to the C interface's load from memory, as a host would hand over a file it read: the
// whole import road runs on them, and the handle must come back, valid or not, and go again cleanly.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host_api/tolvane.h"

namespace {

// Every load prints its lines; the fuzzer has no use for them.
const bool gsHostFuzzQuiet = std::freopen("/dev/null", "w", stdout) != nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)gsHostFuzzQuiet;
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
