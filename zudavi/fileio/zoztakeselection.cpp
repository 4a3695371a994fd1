/*
 * Decides by name whether a take is written, and makes its information on demand.
 */
#include "zudavi/fileio/zoztakeselection.h"

#include <cstring>

#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

bool ZozSelectTakeToWrite(ZozScene& scene, const ZozString& name, ZozTakeInfo*& take)
{
    take = nullptr;
    if (std::strcmp(name.Buffer(), "Default") == 0)
        return false;
    take = scene.GetTakeInfo(name);
    if (take)
        return take->mSelect;
    ZozTakeInfo fresh;
    fresh.mName = name;
    scene.SetTakeInfo(fresh);
    // Looked up again, because take must point at the scene's information and not at the local
    // fresh, which ends with this call.
    take = scene.GetTakeInfo(name);
    return true;
}

} // namespace zudavi
