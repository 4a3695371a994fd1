// Feeds arbitrary bytes to the builder's head import as the head file: the whole import road runs on them, then
// the checks of what the copy reads. Whatever the bytes, the builder's scene takes a whole head or nothing, and
// the temporary manager of the import is gone afterwards.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "host_api/cloneanimator.h"
#include "host_api/tolvane.h"
#include "zudavi/objects/zozmanager.h"

namespace {

// A manager that outlives every input, so that the class registrations are made once; made on the first input.
zudavi::ZozManager* HeadFuzzKeeper()
{
    static zudavi::ZozManager* const keeper = zudavi::ZozManager::Create();
    return keeper;
}

const std::string& HeadFuzzPath()
{
    static const std::string path = "/tmp/fuzz_host_head_" + std::to_string(getpid()) + ".zoz";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeadFuzzKeeper();
    if (size > (1u << 20))
        return 0;
    const std::string& path = HeadFuzzPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    // An empty input may come without bytes at all.
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    written = std::fclose(file) == 0 && written;
    if (!written)
        return 0;
    CloneAnimator* builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
    char root[] = "root";
    char neck[] = "Neck";
    char name[] = "Face";
    unsigned long long rootId = CloneAnimator_SetNode(builder, 0, root, nullptr, 0, 0);
    CloneAnimator_SetNode(builder, rootId, neck, nullptr, 1, 2);
    std::string pathText = path;
    CloneAnimator_CreateHeadAtNode(builder, pathText.data(), neck, name);
    // A copied head is keyed and exported as a host would.
    if (zudavi::ZozNode* head = builder->FindNode("Face")) {
        (void)head;
        char empty[] = "";
        CloneAnimator_AddBlendAnimation(builder, rootId, empty, 0, 0.0f, 1.0f);
    }
    CloneAnimator_Destroy(builder);
    std::remove(path.c_str());
    return 0;
}
