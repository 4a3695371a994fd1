// The manager's bind-pose operations: they read nodes, skins and clusters, so they live above the geometry.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Matrices within this of each other count as equal here: the pose repair only tells bound from unbound.
constexpr double kBindPoseThreshold = 0.5;

// Whether some bind pose holds the node, and whether the given pose is among them.
bool BindPoseHolds(ZozManager& manager, ZozNode* node, const ZozPose* own, bool* inOwn)
{
    ZozArray<ZozPose*> poses;
    ZozArray<int> indices;
    bool contained = ZozPose::GetBindPoseContaining(manager, node, poses, indices);
    if (inOwn)
        *inOwn = own && poses.Find(const_cast<ZozPose*>(own)) >= 0;
    return contained;
}

// A skin bound with identity link matrices whose clusters disagree on the geometry's matrix is one that no
// pose can describe: the walk gives up on the whole scene.
bool BindPoseSkinIsUnusable(ZozSkin& skin)
{
    int clusters = skin.GetClusterCount();
    if (clusters == 0)
        return false;
    ZozAMatrix first;
    skin.GetCluster(0)->GetTransformMatrix(first);
    bool linksIdentity = true;
    bool transformsAgree = true;
    const ZozMatrix identity;
    for (int j = 0; j < clusters; ++j) {
        const ZozCluster* cluster = skin.GetCluster(j);
        ZozAMatrix link;
        ZozAMatrix transform;
        cluster->GetTransformLinkMatrix(link);
        cluster->GetTransformMatrix(transform);
        if (identity.Compare(link, kBindPoseThreshold) != 0)
            linksIdentity = false;
        if (transform.Compare(first, kBindPoseThreshold) != 0)
            transformsAgree = false;
    }
    return linksIdentity && !transformsAgree;
}

} // namespace

void ZozManager::CreateMissingBindPoses(ZozScene* scene)
{
    if (!scene)
        return;
    ZozPose* pose = nullptr;
    for (int i = 0; i < scene->mRootProperty.GetSrcObjectCount<ZozNode>(); ++i) {
        ZozNode* node = scene->mRootProperty.GetSrcObject<ZozNode>(i);
        ZozGeometry* geometry = node ? node->GetGeometry() : nullptr;
        if (!geometry)
            continue;
        bool inOwn = false;
        bool contained = BindPoseHolds(*this, node, pose, &inOwn);
        // An instanced geometry is bound once for all its nodes.
        int users = geometry->GetNodeCount();
        for (int u = 0; users > 1 && u < users; ++u) {
            ZozNode* other = geometry->GetNode(u);
            if (other && other != node && BindPoseHolds(*this, other, nullptr, nullptr))
                contained = true;
        }
        if (geometry->GetDeformerCount(ZozDeformer::eSkin) < 1 || !(inOwn || !contained))
            continue;

        ZozDeformer* deformer = geometry->GetDeformer(0, ZozDeformer::eSkin, nullptr);
        ZozSkin* skin =
            deformer && deformer->GetClassId().Is(ZozSkin::ClassId) ? static_cast<ZozSkin*>(deformer) : nullptr;
        if (!skin)
            continue;
        if (BindPoseSkinIsUnusable(*skin))
            return;
        if (!pose) {
            pose = ZozPose::Create(this, "ZudAVIBindPose");
            if (!pose)
                return;
            pose->SetIsBindPose(true);
            scene->AddPose(pose);
        }

        bool globalIsIdentity = true;
        ZozAMatrix global;
        if (node->GetParent()) {
            global = node->EvaluateGlobalTransform(ZozTime(0), ZozNode::eSourcePivotSet, false, false);
            globalIsIdentity = global.Compare(ZozIdentityMatrix, kBindPoseThreshold) == 0;
        }
        int clusters = skin->GetClusterCount();
        for (int j = 0; j < clusters; ++j) {
            ZozCluster* cluster = skin->GetCluster(j);
            ZozNode* link = cluster ? cluster->GetLink() : nullptr;
            if (!link)
                continue;
            ZozAMatrix linkMatrix;
            ZozAMatrix transform;
            cluster->GetTransformLinkMatrix(linkMatrix);
            cluster->GetTransformMatrix(transform);
            // Moves the binding into the node's current place, keeping the link's matrix relative to it.
            if (!globalIsIdentity) {
                linkMatrix = (linkMatrix.Inverse() * transform * global.Inverse()).Inverse();
                transform = global;
            }
            if (j == 0)
                pose->Add(node, ZozMatrix(transform), false, true);
            pose->Add(link, ZozMatrix(linkMatrix), false, true);
        }
    }
}

int ZozManager::GetBindPoseCount(ZozScene* scene) const
{
    if (!scene)
        return 0;
    int count = 0;
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        ZozPose* pose = scene->GetPose(i);
        if (pose && pose->IsBindPose())
            ++count;
    }
    return count;
}

} // namespace zudavi
