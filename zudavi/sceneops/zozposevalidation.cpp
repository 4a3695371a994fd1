// Bind-pose validation: every node of the pose with its ancestors, every skin cluster's link node with its
// ancestors, and each link's matrix against the one its cluster holds. It reads the skins of the geometry layer.

#include "zudavi/scenegraph/zozpose.h"

#include <cstdint>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// The lookup tables of the validation grow by blocks of this many pairs.
const int kPoseCheckLookupBlock = 20;

uint64_t PoseCheckNodeKey(const ZozNode* node)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
}

void PoseCheckAddOnce(ZozArray<ZozNode*>& nodes, ZozNode* node)
{
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (nodes[i] == node)
            return;
    nodes.Add(node);
}

// The scene documents of a manager, in document order.
template <typename Visit> void PoseCheckForEachScene(ZozManager* manager, Visit visit)
{
    if (!manager)
        return;
    for (int i = 0; i < manager->GetDocumentCount(); ++i) {
        ZozObject* document = ZozObjectOf(manager->GetDocument(i));
        if (document && document->GetClassId().Is(ZozScene::ClassId))
            visit(*static_cast<ZozScene*>(document));
    }
}

// One cluster of a skinned geometry as the validation sees it.
struct PoseCheckSkinCluster
{
    // Null for a cluster without link node.
    ZozNode* mLink;
    // The geometry node's and the link node's global matrices at binding.
    ZozAMatrix mTransform;
    ZozAMatrix mTransformLink;
};

// The clusters of every skin of the node's geometry, skins in order and each skin's clusters in order.
void PoseCheckSkinClusters(ZozNode& node, ZozArray<PoseCheckSkinCluster>& clusters)
{
    ZozGeometry* geometry = node.GetGeometry();
    if (!geometry)
        return;
    const int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        const ZozSkin* skin = static_cast<ZozSkin*>(geometry->GetDeformer(s, ZozDeformer::eSkin));
        for (int c = 0; skin && c < skin->GetClusterCount(); ++c) {
            const ZozCluster* cluster = skin->GetCluster(c);
            if (!cluster)
                continue;
            PoseCheckSkinCluster record{const_cast<ZozNode*>(cluster->GetLink()), ZozAMatrix(), ZozAMatrix()};
            cluster->GetTransformMatrix(record.mTransform);
            cluster->GetTransformLinkMatrix(record.mTransformLink);
            clusters.Add(record);
        }
    }
}

} // namespace

bool ZozPose::IsValidBindPoseCommon(ZozNode* root, ZozArray<ZozNode*>* missingAncestors,
                                    ZozArray<ZozNode*>* missingDeformers, ZozArray<ZozNode*>* missingDeformersAncestors,
                                    ZozArray<ZozNode*>* wrongMatrices, ZozStatus* status, double tolerance)
{
    if (status)
        status->Clear();
    if (!IsBindPose()) {
        if (status)
            status->SetCode(ZozStatus::eFailure, "Invalid bind pose object");
        return false;
    }
    if (!root) {
        if (status)
            status->SetCode(ZozStatus::eInvalidParameter);
        return false;
    }
    UpdatePosInfoList();

    // The root of the first scene that owns this pose bounds every ancestor walk.
    ZozNode* sceneRoot = nullptr;
    PoseCheckForEachScene(GetZozManager(), [&](ZozScene& scene) {
        if (!sceneRoot && scene.mRootProperty.IsConnectedSrcObject(this))
            sceneRoot = scene.GetRootNode();
    });

    ZozMultiMap visited(kPoseCheckLookupBlock);
    ZozMultiMap entryOf(kPoseCheckLookupBlock);
    bool result = true;
    auto isVisited = [&](const ZozNode* node) {
        int found = -1;
        visited.Get(PoseCheckNodeKey(node), &found);
        return found >= 0;
    };
    // Records a problem; false when the check is to end here (no array collects this kind).
    auto report = [&](ZozArray<ZozNode*>* collect, ZozNode* node, const char* message, bool once) {
        if (status)
            status->SetCode(ZozStatus::eFailure, "%s", message);
        result = false;
        if (!collect)
            return false;
        if (once)
            PoseCheckAddOnce(*collect, node);
        else
            collect->Add(node);
        return true;
    };
    // Walks the unvisited ancestors of node below the scene root and root; excuse tolerates the one right
    // under a root that is neither geometry nor skeleton.
    auto walk = [&](ZozNode* node, ZozArray<ZozNode*>* collect, const char* message, bool excuse) {
        const bool plainRoot = excuse && !root->GetGeometry() && !root->GetSkeleton();
        for (ZozNode* a = node->GetParent(); a && a != sceneRoot && a != root; a = a->GetParent()) {
            if (isVisited(a))
                continue;
            if (Find(a) < 0 && !(plainRoot && a->GetParent() == root))
                if (!report(collect, a, message, true))
                    return false;
            visited.Add(PoseCheckNodeKey(a), 1);
        }
        return true;
    };

    for (int i = 0; i < mPoseInfo.GetCount(); ++i) {
        ZozNode* node = mPoseInfo[i]->mNode;
        entryOf.Add(PoseCheckNodeKey(node), static_cast<uint64_t>(i));
        if (!node || isVisited(node))
            continue;
        visited.Add(PoseCheckNodeKey(node), 1);
        if (!walk(node, missingAncestors, "Not all the parents are stored in this BindPose", true))
            return false;
    }

    for (int i = 0; i < mPoseInfo.GetCount(); ++i) {
        ZozNode* node = mPoseInfo[i]->mNode;
        if (!node || !node->GetGeometry())
            continue;
        ZozArray<PoseCheckSkinCluster> clusters;
        PoseCheckSkinClusters(*node, clusters);
        const ZozAMatrix nodeMatrix(mPoseInfo[i]->mMatrix);
        for (int c = 0; c < clusters.GetCount(); ++c) {
            const PoseCheckSkinCluster& cluster = clusters[c];
            ZozNode* link = cluster.mLink;
            if (!link)
                continue;
            const int linkEntry = Find(link);
            if (linkEntry < 0 &&
                !report(missingDeformers, link, "Not all the deformers are stored in this BindPose", true))
                return false;
            visited.Add(PoseCheckNodeKey(link), 1);
            if (!walk(link, missingDeformersAncestors, "Not all the deformers parents are stored in this BindPose",
                      false))
                return false;
            if (linkEntry < 0)
                continue;
            const ZozAMatrix fromPose = ZozAMatrix(mPoseInfo[linkEntry]->mMatrix).Inverse() * nodeMatrix;
            const ZozAMatrix fromCluster = cluster.mTransformLink.Inverse() * cluster.mTransform;
            if (ZozMatrix(fromPose).Compare(fromCluster, tolerance) != 0 &&
                !report(wrongMatrices, link, "The relative matrices do not match", false))
                return false;
        }
    }
    return result;
}

bool ZozPose::IsValidBindPose(ZozNode* root, double tolerance, ZozStatus* status)
{
    return IsValidBindPoseCommon(root, nullptr, nullptr, nullptr, nullptr, status, tolerance);
}

bool ZozPose::IsValidBindPoseVerbose(ZozNode* root, ZozArray<ZozNode*>& missingAncestors,
                                     ZozArray<ZozNode*>& missingDeformers,
                                     ZozArray<ZozNode*>& missingDeformersAncestors, ZozArray<ZozNode*>& wrongMatrices,
                                     double tolerance, ZozStatus* status)
{
    return IsValidBindPoseCommon(root, &missingAncestors, &missingDeformers, &missingDeformersAncestors, &wrongMatrices,
                                 status, tolerance);
}

bool ZozPose::IsValidBindPoseVerbose(ZozNode* root, ZozUserNotification* notification, double tolerance,
                                     ZozStatus* status)
{
    if (!notification)
        return IsValidBindPoseCommon(root, nullptr, nullptr, nullptr, nullptr, status, tolerance);
    ZozArray<ZozNode*> missingAncestors;
    ZozArray<ZozNode*> missingDeformers;
    ZozArray<ZozNode*> missingDeformersAncestors;
    ZozArray<ZozNode*> wrongMatrices;
    const bool result = IsValidBindPoseCommon(root, &missingAncestors, &missingDeformers, &missingDeformersAncestors,
                                              &wrongMatrices, status, tolerance);
    if (status && !result) {
        if (status->GetCode() == ZozStatus::eFailure &&
            ZozString(status->GetErrorString()) == ZozString("Invalid bind pose object"))
            notification->AddDetail(ZozUserNotification::eBindPoseNotBindPose, ZozString(GetName()));
        else if (status->GetCode() == ZozStatus::eInvalidParameter)
            notification->AddDetail(ZozUserNotification::eBindPoseNullRoot);
    }
    for (int i = 0; i < missingAncestors.GetCount(); ++i)
        notification->AddDetail(ZozUserNotification::eBindPoseMissingParents, missingAncestors[i]);
    for (int i = 0; i < missingDeformers.GetCount(); ++i)
        notification->AddDetail(ZozUserNotification::eBindPoseMissingLinks, missingDeformers[i]);
    for (int i = 0; i < missingDeformersAncestors.GetCount(); ++i)
        notification->AddDetail(ZozUserNotification::eBindPoseMissingLinkParents, missingDeformersAncestors[i]);
    // Mismatched matrices are collected but not reported.
    return result;
}

} // namespace zudavi
