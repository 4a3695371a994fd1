// The C functions that belong to no wrapper family.

#include "host_api/tolvane.h"

#include <cstdio>

#include "host_api/hostguard.h"
#include "host_api/loadsave.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

extern "C" {

int VexilLinker_LibraryAvailabilityTest(void)
{
    return 1;
}

bool ConvertFileToASCII(const char* path)
{
    zudavi::ZozManager* manager = nullptr;
    bool saved = TolvaneGuarded("ConvertFileToASCII", false, [&] {
        zudavi::ZozScene* scene = nullptr;
        InitializeSdkObjects(manager, scene);
        if (!LoadScene(manager, scene, path)) {
            std::printf("ExposeScene: An error occurred while loading the scene...\n");
            return false;
        }
        return SaveScene(manager, scene, "ascii.zoz", "ZOZ202000", -1, false);
    });
    // Whatever happened above, the manager goes and the line says so.
    TolvaneGuardedVoid("ConvertFileToASCII", [&] { DestroySdkObjects(manager, true); });
    return saved;
}

} // extern "C"
