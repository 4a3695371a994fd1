/*
 * Adjusts a scene once its objects are read: constraint links are turned round, and the nodes of
 * the producer cameras take over the cameras' positions. The two steps share no state of their
 * own, and each works directly on the scene passed in.
 */
#include "zudavi/fileio/zozscenefixups.h"

#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

void ZozReverseSceneConstraintLinks(ZozScene& scene)
{
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozConstraint>(); i < count; ++i)
        if (ZozConstraint* constraint = scene.mRootProperty.GetSrcObject<ZozConstraint>(i))
            ZozReverseConstraintLinks(*constraint);
}

void ZozCopyProducerCameraPositions(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    ZozCamera* const producerCameras[] = {cameras.GetCameraProducerPerspective(), cameras.GetCameraProducerBack(),
                                          cameras.GetCameraProducerBottom(),      cameras.GetCameraProducerFront(),
                                          cameras.GetCameraProducerLeft(),        cameras.GetCameraProducerRight(),
                                          cameras.GetCameraProducerTop()};
    for (ZozCamera* camera : producerCameras) {
        ZozNode* node = camera ? camera->GetNode(0) : nullptr;
        // Passing false looks for a curve node without creating one, so the test itself does not
        // make the translation animated. A camera that is null or has no node is skipped.
        if (node && !node->LclTranslation.GetCurveNode(false))
            node->LclTranslation.CopyValue(camera->Position);
    }
}

} // namespace zudavi
