// Feeds arbitrary bytes through a memory stream to the ZOZ 7 reader: open, read options, read into a scene,
// strict or relaxed by the input's length, so every section reader meets damaged records. The scene then goes,
// every other input in one pass (ForceKill) and otherwise object by object, so both destructions meet whatever
// the damaged records connected.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// A scene and its camera settings cost more to make than most reads: they are kept, and every read starts by
// clearing the scene. Now and then the manager drops whatever reads left outside it.
struct Zoz7FuzzState
{
    zudavi::ZozManager* mManager = zudavi::ZozManager::Create();
    zudavi::ZozImporter* mImporter = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    int mRuns = 0;

    void Renew()
    {
        // The importer destroys its settings, which the manager keeps through a clear: it goes first.
        if (mImporter)
            mImporter->Destroy();
        mManager->Clear();
        mImporter = zudavi::ZozImporter::Create(mManager, "");
        mImporter->SetOrCreateIOSettings(nullptr, false);
        mScene = zudavi::ZozScene::Create(mManager, "Fuzz");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static Zoz7FuzzState state;
    if (state.mRuns++ % 200 == 0)
        state.Renew();
    zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    state.mImporter->GetStatus().Clear();
    state.mImporter->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", size % 2 == 1);
    zudavi::ZozReaderZoz7 reader(*state.mManager, *state.mImporter, 0, state.mImporter->GetStatus());
    if (reader.FileOpen(&stream, nullptr)) {
        reader.GetReadOptions(true);
        reader.Read(state.mScene);
    }
    if (state.mRuns % 2 == 0)
        state.mScene->ForceKill();
    else
        state.mScene->Destroy();
    state.mScene = zudavi::ZozScene::Create(state.mManager, "Fuzz");
    return 0;
}
