/*
 * Fills the pose services table with a callback that gathers the skin clusters of a node's
 * geometry, so the scene graph can ask for them without including geometry headers. The callback
 * walks the skins, then their clusters, and appends one record per cluster; a node without
 * geometry adds nothing.
 */
#include "zudavi/geometry/zozgeometryservicesfill.h"

#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"

namespace zudavi {

void ZozFillPoseServices(ZozPoseServices& table)
{
    table.mGetSkinClusters = [](ZozNode& node, ZozArray<ZozPoseSkinCluster>& clusters) {
        ZozGeometry* geometry = node.GetGeometry();
        if (!geometry)
            return;
        const int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
        for (int s = 0; s < skins; ++s) {
            const ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
            // A null skin ends this loop at once, and the next skin is still visited.
            for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
                const ZozCluster* cluster = skin->GetCluster(c);
                if (!cluster)
                    continue;
                ZozPoseSkinCluster record{const_cast<ZozNode*>(cluster->GetLink()), ZozAMatrix(), ZozAMatrix()};
                cluster->GetTransformMatrix(record.mTransform);
                cluster->GetTransformLinkMatrix(record.mTransformLink);
                clusters.Add(record);
            }
        }
    };
}

} // namespace zudavi
