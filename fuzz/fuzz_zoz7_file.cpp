// Writes arbitrary bytes to a private temporary file and loads it by path through the importer, as a host that
// names a file does: the buffered file under the record stream, the chained layers over it and the format probe
// meet damaged bytes, where the memory-stream targets reach none of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// A folder of this process alone (mode 0700), so no other user can plant a link where the input is written.
struct Zoz7FileFuzzFolder
{
    std::string mFolder;
    std::string mPath;

    Zoz7FileFuzzFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zoz7fileXXXXXX";
        if (char* made = mkdtemp(pattern.data())) {
            mFolder = made;
            mPath = mFolder + "/input.zoz";
        }
    }
    ~Zoz7FileFuzzFolder()
    {
        if (mFolder.empty())
            return;
        unlink(mPath.c_str());
        rmdir(mFolder.c_str());
    }
};

// As the memory-stream target: the manager, importer and scene are kept, every read clearing the scene, and
// now and then the manager drops what reads left outside it.
struct Zoz7FileFuzzState
{
    zudavi::ZozManager* mManager = zudavi::ZozManager::Create();
    zudavi::ZozImporter* mImporter = nullptr;
    zudavi::ZozIOSettings* mSettings = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    int mRuns = 0;

    // The settings are the state's, lent to the importer at each load.
    void Renew()
    {
        if (mImporter)
            mImporter->Destroy();
        mManager->Clear();
        mImporter = zudavi::ZozImporter::Create(mManager, "");
        mSettings = zudavi::ZozIOSettings::Create(mManager, "IOSRoot");
        mScene = zudavi::ZozScene::Create(mManager, "Fuzz");
    }
};

bool Zoz7FileFuzzWrite(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static Zoz7FileFuzzFolder folder;
    static Zoz7FileFuzzState state;
    if (folder.mPath.empty() || !Zoz7FileFuzzWrite(folder.mPath, data, size))
        return 0;
    if (state.mRuns++ % 200 == 0)
        state.Renew();
    state.mSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", size % 2 == 1);
    if (state.mImporter->Initialize(folder.mPath.c_str(), -1, state.mSettings))
        state.mImporter->Import(state.mScene, false);
    return 0;
}
