/*
 * Copies the positions of the scene's seven producer cameras onto the local translations of the
 * nodes that hold them. Cameras that are missing or have no node are passed over, and the camera's
 * own Position is only read.
 */
#include "zudavi/fileio/zozproducercamerapositions.h"

#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

void ZozCopyProducerCameraPositions(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    ZozCamera* const producerCameras[] = {cameras.GetCameraProducerPerspective(), cameras.GetCameraProducerBack(),
                                          cameras.GetCameraProducerBottom(),      cameras.GetCameraProducerFront(),
                                          cameras.GetCameraProducerLeft(),        cameras.GetCameraProducerRight(),
                                          cameras.GetCameraProducerTop()};
    for (ZozCamera* camera : producerCameras) {
        ZozNode* node = camera ? camera->GetNode() : nullptr;
        if (!node)
            continue;
        ZozProperty translation = ZozFindProperty(*node, "Lcl Translation");
        // A translation that already has a curve node keeps its value; the position is copied only
        // where there is none.
        if (translation.IsValid() && !translation.GetCurveNode(false))
            translation.CopyValue(camera->Position);
    }
}

} // namespace zudavi
