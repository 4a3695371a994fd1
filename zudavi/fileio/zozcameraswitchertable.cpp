/*
 * Turns the switcher's list of camera names into camera numbers by comparing each name with the
 * scene's cameras in order. The switcher returned is found through the global one's first node, so
 * it need not be the same object.
 */
#include "zudavi/fileio/zozcameraswitchertable.h"

#include <cstring>

#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

const char* CameraSwitcherEffectiveName(ZozCamera& camera)
{
    // An empty name is treated like a null one. A camera with neither a name nor a node gives an
    // empty string.
    const char* name = camera.GetName();
    if (name && *name)
        return name;
    ZozNode* owner = camera.GetNode(0);
    return owner ? owner->GetName() : "";
}

} // namespace

ZozCameraSwitcher* ZozSwitcherCameraNumbers(ZozScene& scene, ZozArray<int>& numbers)
{
    ZozCameraSwitcher* global = scene.GetCameraSettings().GetCameraSwitcher();
    ZozNode* node = global ? global->GetNode(0) : nullptr;
    ZozCameraSwitcher* switcher = node ? node->GetCameraSwitcher() : nullptr;
    const int names = switcher ? switcher->GetCameraNameCount() : 0;
    if (names <= 0)
        return nullptr;
    numbers.Resize(names);
    const int cameras = scene.mRootProperty.GetSrcObjectCount<ZozCamera>();
    for (int k = 0; k < names; ++k) {
        const char* wanted = switcher->GetCameraName(unsigned(k));
        numbers[k] = -1;
        // A null wanted name skips the search and keeps -1. With cameras A and B, the names B, X,
        // A give 2, -1, 1.
        for (int c = 0; c < cameras && wanted; ++c) {
            ZozCamera* camera = scene.mRootProperty.GetSrcObject<ZozCamera>(c);
            if (camera && std::strcmp(CameraSwitcherEffectiveName(*camera), wanted) == 0) {
                numbers[k] = c + 1;
                break;
            }
        }
    }
    return switcher;
}

} // namespace zudavi
