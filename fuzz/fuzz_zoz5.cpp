// Feeds arbitrary bytes through a memory stream to the fifth-generation reader: open, read options, read into a
// scene, strict or relaxed by the input's length; every other input is also read as a stream lent with its main
// section open, as an embedded scene is.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

struct Zoz5FuzzState
{
    zudavi::ZozManager* mManager = zudavi::ZozManager::Create();
    zudavi::ZozImporter* mImporter = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    int mRuns = 0;

    void Renew()
    {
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
    static Zoz5FuzzState state;
    if (state.mRuns++ % 200 == 0)
        state.Renew();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    zudavi::ZozStatus& status = state.mImporter->GetStatus();
    status.Clear();
    state.mImporter->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", size % 2 == 1);
    {
        zudavi_test::MemoryStream stream(bytes);
        zudavi::ZozReaderZoz5 reader(*state.mManager, *state.mImporter, 0, status);
        if (reader.FileOpen(&stream, nullptr)) {
            reader.GetReadOptions(true);
            reader.Read(state.mScene);
        }
    }
    if (state.mRuns % 2 == 0) {
        zudavi::ZozStatus lent;
        zudavi::ZozIO io(zudavi::ZozIO::eBinary32, lent);
        if (io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, true)) {
            io.SetIsBeforeVersion6(size % 3 != 0);
            zudavi::ZozReaderZoz5 borrower(*state.mManager, *state.mImporter, 0, status);
            borrower.GetReadOptions(&io, true);
            borrower.Read(*state.mScene, &io);
        }
    }
    // Every other scene goes in one pass (ForceKill), the others with their members first, so nothing a read made
    // piles up in the manager from one input to the next.
    if (state.mRuns % 2 == 0) {
        state.mScene->ForceKill();
    } else {
        state.mScene->Clear();
        state.mScene->Destroy();
    }
    state.mScene = zudavi::ZozScene::Create(state.mManager, "Fuzz");
    return 0;
}
