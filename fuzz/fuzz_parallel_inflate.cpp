// Differential: each input read by the ZOZ 7 reader on its own thread and with arrays inflated by workers must
// give the same verdict, status code and message and, on success, the same arrays byte for byte. Each read gets
// a fresh manager, so the arrays compared are the read's alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scene_arrays.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziofieldinflatepool.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

struct FuzzRead
{
    bool mRead = false;
    int mCode = 0;
    std::string mMessage;
    std::string mArrays;
};

FuzzRead ReadWith(const uint8_t* data, size_t size, int workers)
{
    zudavi::ZozIOInflatePool::sForcedWorkers = workers;
    FuzzRead out;
    zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    zudavi::ZozImporter* importer = zudavi::ZozImporter::Create(manager, "");
    importer->SetOrCreateIOSettings(nullptr, false);
    importer->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", size % 2 == 1);
    zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Fuzz");
    {
        zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
        zudavi::ZozReaderZoz7 reader(*manager, *importer, 0, importer->GetStatus());
        if (reader.FileOpen(&stream, nullptr)) {
            reader.GetReadOptions(true);
            out.mRead = reader.Read(scene);
        }
    }
    out.mCode = importer->GetStatus().GetCode();
    out.mMessage = importer->GetStatus().GetErrorString();
    out.mArrays = zudavi_test::SceneArrays(*manager);
    importer->Destroy();
    manager->Destroy();
    zudavi::ZozIOInflatePool::sForcedWorkers = -1;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const FuzzRead serial = ReadWith(data, size, 0);
    const FuzzRead parallel = ReadWith(data, size, 1 + int(size % 3));
    if (serial.mRead != parallel.mRead || serial.mCode != parallel.mCode || serial.mMessage != parallel.mMessage ||
        (serial.mRead && serial.mArrays != parallel.mArrays)) {
        std::fprintf(stderr, "serial and parallel reads differ: %d/%d, %d/%d, \"%s\" / \"%s\", arrays %s\n",
                     int(serial.mRead), int(parallel.mRead), serial.mCode, parallel.mCode, serial.mMessage.c_str(),
                     parallel.mMessage.c_str(), serial.mArrays == parallel.mArrays ? "equal" : "differ");
        std::abort();
    }
    return 0;
}
