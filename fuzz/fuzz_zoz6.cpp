// Feeds arbitrary bytes through the importer's stream road to the ZOZ 6 reader: open, read options, read into a
// scene, strict or relaxed by the input's length, so every section reader meets damaged records. The scene then
// goes, every other input in one pass (ForceKill) and otherwise object by object.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

struct Zoz6FuzzState
{
    zudavi::ZozManager* mManager = zudavi::ZozManager::Create();
    zudavi::ZozScene* mScene = nullptr;
    int mRuns = 0;

    void Renew()
    {
        mManager->Clear();
        mScene = zudavi::ZozScene::Create(mManager, "Fuzz");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static Zoz6FuzzState state;
    if (state.mRuns++ % 200 == 0)
        state.Renew();
    zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    zudavi::ZozImporter* importer = zudavi::ZozImporter::Create(state.mManager, "");
    if (importer->Initialize(&stream, nullptr, 0)) {
        importer->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", size % 2 == 1);
        importer->Import(state.mScene);
    }
    importer->Destroy();
    if (state.mRuns % 2 == 0)
        state.mScene->ForceKill();
    else
        state.mScene->Destroy();
    state.mScene = zudavi::ZozScene::Create(state.mManager, "Fuzz");
    return 0;
}
