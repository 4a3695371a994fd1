// Feeds arbitrary bytes, written to a private temporary file, to the container template's parser, which reads
// the extended template paths out of it; nothing but survival is checked.
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"

namespace {

struct TemplateFuzzState
{
    zudavi::ZozManager* mManager = zudavi::ZozManager::Create();
    zudavi::ZozContainer* mContainer = zudavi::ZozContainer::Create(mManager, "Fuzz");
    std::string mFolder;
    std::string mPath;

    TemplateFuzzState()
    {
        // A folder of this process alone, so that no other process can place a file or link under the name.
        char pattern[] = "/tmp/fuzz_container_templateXXXXXX";
        if (mkdtemp(pattern))
            mFolder = pattern;
        mPath = mFolder + "/input.template";
    }
    ~TemplateFuzzState()
    {
        std::remove(mPath.c_str());
        if (!mFolder.empty())
            rmdir(mFolder.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static TemplateFuzzState state;
    if (state.mFolder.empty() || !state.mContainer || !state.mContainer->mContainerTemplate)
        return 0;
    std::FILE* file = std::fopen(state.mPath.c_str(), "wb");
    if (!file)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    zudavi::ZozArray<zudavi::ZozString*> list;
    state.mContainer->mContainerTemplate->ParseTemplateFile(state.mPath.c_str(), list);
    zudavi::ZozArrayDelete(list);
    return 0;
}
