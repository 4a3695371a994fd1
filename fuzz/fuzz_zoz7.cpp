// Feeds arbitrary bytes through a memory stream to the ZOZ 7 reader: open, read options, read into a fresh
// scene, strict or relaxed by the input's length, so every section reader meets damaged records.
#include <cstdint>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Class and data-type registrations come with the first manager; one lives for the whole run.
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    zudavi_test::MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    zudavi::ZozImporter* importer = zudavi::ZozImporter::Create(manager, "");
    importer->SetOrCreateIOSettings(nullptr, false);
    if (size % 2)
        importer->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "Fuzz");
    {
        zudavi::ZozReaderZoz7 reader(*manager, *importer, 0, importer->GetStatus());
        if (reader.FileOpen(&stream, nullptr)) {
            reader.GetReadOptions(true);
            reader.Read(scene);
        }
    }
    scene->Destroy();
    importer->Destroy();
    // Whatever the read left with the manager (documents, runtime-class objects) goes with the next clear.
    manager->Clear();
    return 0;
}
