#include "zudavi/scenegraph/zozpose.h"

#include <cstdint>

#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozPose)

ZozMatrix ZozPose::sgFallbackDummyM;

namespace {

// The lookup tables of the validation grow by blocks of this many pairs.
const int kPoseLookupBlock = 20;

uint64_t PoseNodeKey(const ZozNode* node)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
}

void PoseAddOnce(ZozArray<ZozNode*>& nodes, ZozNode* node)
{
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (nodes[i] == node)
            return;
    nodes.Add(node);
}

// The scene documents of a manager, in document order.
template <typename Visit> void PoseForEachScene(ZozManager* manager, Visit visit)
{
    if (!manager)
        return;
    for (int i = 0; i < manager->GetDocumentCount(); ++i) {
        ZozObject* document = ZozObjectOf(manager->GetDocument(i));
        if (document && document->GetClassId().Is(ZozScene::ClassId))
            visit(*static_cast<ZozScene*>(document));
    }
}

} // namespace

ZozPose::ZozPose(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozPose::~ZozPose()
{
    // Destruct has freed them unless construction failed half-way.
    FreeEntries();
}

void ZozPose::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    Nodes.StaticInit(this, "Nodes", ZozReferenceObjectDT, nullptr, forceSet, ZozPropertyFlags::eNotSavable);
}

void ZozPose::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mType = 'r';
    mNeedsNodeRefresh = false;
    sgFallbackDummyM.SetIdentity();
}

void ZozPose::FreeEntries()
{
    for (int i = 0; i < mPoseInfo.GetCount(); ++i)
        ZozDelete(mPoseInfo[i]);
    mPoseInfo.Clear();
}

void ZozPose::Destruct(bool recursive)
{
    FreeEntries();
    ZozObject::Destruct(recursive);
}

const char* ZozPose::GetTypeName() const
{
    return mType == 'r' ? "RestPose" : "BindPose";
}

void ZozPose::UpdatePosInfoList() const
{
    if (!mNeedsNodeRefresh)
        return;
    const ZozCriteria nodes = ZozCriteria::ObjectType(ZozNode::ClassId);
    const int sources = Nodes.GetSrcObjectCount(nodes);
    for (int i = 0; i < mPoseInfo.GetCount(); ++i)
        mPoseInfo[i]->mNode = i < sources ? static_cast<ZozNode*>(Nodes.GetSrcObject(nodes, i)) : nullptr;
    mNeedsNodeRefresh = false;
}

ZozPoseInfo* ZozPose::GetItem(int index) const
{
    UpdatePosInfoList();
    if (index < 0 || index >= mPoseInfo.GetCount())
        return nullptr;
    return mPoseInfo[index];
}

ZozNode* ZozPose::GetNode(int index) const
{
    ZozPoseInfo* item = GetItem(index);
    return item ? item->mNode : nullptr;
}

const ZozMatrix& ZozPose::GetMatrix(int index) const
{
    ZozPoseInfo* item = GetItem(index);
    return item ? item->mMatrix : sgFallbackDummyM;
}

bool ZozPose::IsLocalMatrix(int index) const
{
    ZozPoseInfo* item = GetItem(index);
    return item && item->mMatrixIsLocal;
}

bool ZozPose::SetMatrix(int index, const ZozMatrix& matrix)
{
    ZozPoseInfo* item = GetItem(index);
    if (!item)
        return false;
    item->mMatrix = matrix;
    return true;
}

ZozNameHandler ZozPose::GetNodeName(int index) const
{
    ZozPoseInfo* item = GetItem(index);
    if (!item || !item->mNode)
        return ZozNameHandler();
    const ZozNode* node = item->mNode;
    ZozNameHandler name(node->GetInitialName());
    name.SetCurrentName(node->GetName());
    name.SetNameSpace(node->GetNameSpaceOnly().Buffer());
    return name;
}

int ZozPose::Find(const ZozNode* node) const
{
    UpdatePosInfoList();
    for (int i = 0; i < mPoseInfo.GetCount(); ++i)
        if (mPoseInfo[i]->mNode == node)
            return i;
    return -1;
}

int ZozPose::Find(const ZozNameHandler& name, char compareWhat) const
{
    UpdatePosInfoList();
    const bool initial = (compareWhat & 0x1) != 0;
    const bool current = (compareWhat & 0x2) != 0;
    if (!initial && !current)
        return -1;
    const ZozString wantedInitial = StripPrefix(name.GetInitialName());
    const ZozString wantedCurrent = StripPrefix(name.GetCurrentName());
    for (int i = 0; i < mPoseInfo.GetCount(); ++i) {
        const ZozNode* node = mPoseInfo[i]->mNode;
        if (!node)
            continue;
        if (initial && StripPrefix(node->GetInitialName()) == wantedInitial)
            return i;
        if (current && StripPrefix(node->GetName()) == wantedCurrent)
            return i;
    }
    return -1;
}

bool ZozPose::ValidateParams(const ZozNode* node, const ZozMatrix& matrix, int& index) const
{
    index = -1;
    if (IsBindPose()) {
        // One node carries one bind matrix across every bind pose of every scene of the manager.
        bool conflict = false;
        PoseForEachScene(GetZozManager(), [&](ZozScene& scene) {
            for (int p = 0; p < scene.GetPoseCount() && !conflict; ++p) {
                const ZozPose* other = scene.GetPose(p);
                if (!other || other == this || !other->IsBindPose())
                    continue;
                const int entry = other->Find(node);
                conflict = entry >= 0 && other->GetMatrix(entry) != matrix;
            }
        });
        if (conflict)
            return false;
    }
    const int entry = Find(node);
    if (entry < 0)
        return true;
    if (GetMatrix(entry) != matrix)
        return false;
    index = entry;
    return true;
}

int ZozPose::Add(ZozNode* node, const ZozMatrix& matrix, bool matrixIsLocal, bool allowSeveral)
{
    if (!node)
        return -1;
    UpdatePosInfoList();
    if (allowSeveral) {
        const int entry = Find(node);
        if (entry >= 0)
            return entry;
    } else {
        int entry = -1;
        if (!ValidateParams(node, matrix, entry))
            return -1;
        if (entry >= 0)
            return entry;
    }
    ZozOwned<ZozPoseInfo> info = ZozMakeOwned<ZozPoseInfo>(ZozPoseInfo{matrix, matrixIsLocal, node});
    const int index = mPoseInfo.Add(info.get());
    info.release();
    Nodes.ConnectSrcObject(ZozObjectOf(node));
    return index;
}

void ZozPose::Remove(int index)
{
    UpdatePosInfoList();
    if (index < 0 || index >= mPoseInfo.GetCount())
        return;
    ZozDelete(mPoseInfo.RemoveAt(index));
    // Connection order follows entry order.
    Nodes.DisconnectAllSrcObject();
    for (int i = 0; i < mPoseInfo.GetCount(); ++i)
        Nodes.ConnectSrcObject(ZozObjectOf(mPoseInfo[i]->mNode));
}

bool ZozPose::GetSpecificPoseContaining(int type, ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses,
                                        ZozArray<int>& indices)
{
    if (!scene || !node || type < 0 || type > 2)
        return false;
    bool found = false;
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        ZozPose* pose = scene->GetPose(i);
        if (!pose || (type == 1 && !pose->IsBindPose()) || (type == 2 && !pose->IsRestPose()))
            continue;
        const int index = pose->Find(node);
        if (index < 0)
            continue;
        poses.Add(pose);
        indices.Add(index);
        found = true;
    }
    return found;
}

bool ZozPose::GetPosesContaining(ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses, ZozArray<int>& indices)
{
    return GetSpecificPoseContaining(0, scene, node, poses, indices);
}

bool ZozPose::GetBindPoseContaining(ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses, ZozArray<int>& indices)
{
    return GetSpecificPoseContaining(1, scene, node, poses, indices);
}

bool ZozPose::GetRestPoseContaining(ZozScene* scene, ZozNode* node, ZozArray<ZozPose*>& poses, ZozArray<int>& indices)
{
    return GetSpecificPoseContaining(2, scene, node, poses, indices);
}

namespace {
bool PoseContainingInManager(int type, ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses,
                             ZozArray<int>& indices)
{
    bool found = false;
    PoseForEachScene(&manager, [&](ZozScene& scene) {
        if (ZozPose::GetSpecificPoseContaining(type, &scene, node, poses, indices))
            found = true;
    });
    return found;
}
} // namespace

bool ZozPose::GetPosesContaining(ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses, ZozArray<int>& indices)
{
    return PoseContainingInManager(0, manager, node, poses, indices);
}

bool ZozPose::GetBindPoseContaining(ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses,
                                    ZozArray<int>& indices)
{
    return PoseContainingInManager(1, manager, node, poses, indices);
}

bool ZozPose::GetRestPoseContaining(ZozManager& manager, ZozNode* node, ZozArray<ZozPose*>& poses,
                                    ZozArray<int>& indices)
{
    return PoseContainingInManager(2, manager, node, poses, indices);
}

ZozObject& ZozPose::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozPose& source = static_cast<const ZozPose&>(other);
    ZozObject::Copy(other);
    mType = source.mType == 'b' ? 'b' : 'r';
    source.UpdatePosInfoList();
    for (int i = 0; i < source.mPoseInfo.GetCount(); ++i) {
        const ZozPoseInfo& entry = *source.mPoseInfo[i];
        const int count = GetCount();
        const int index = Add(entry.mNode, entry.mMatrix, entry.mMatrixIsLocal, true);
        if (index >= count)
            mPoseInfo[index]->mNode = nullptr;
    }
    mNeedsNodeRefresh = true;
    return *this;
}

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
    PoseForEachScene(GetZozManager(), [&](ZozScene& scene) {
        if (!sceneRoot && scene.mRootProperty.IsConnectedSrcObject(this))
            sceneRoot = scene.GetRootNode();
    });

    ZozMultiMap visited(kPoseLookupBlock);
    ZozMultiMap entryOf(kPoseLookupBlock);
    bool result = true;
    auto isVisited = [&](const ZozNode* node) {
        int found = -1;
        visited.Get(PoseNodeKey(node), &found);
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
            PoseAddOnce(*collect, node);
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
            visited.Add(PoseNodeKey(a), 1);
        }
        return true;
    };

    for (int i = 0; i < mPoseInfo.GetCount(); ++i) {
        ZozNode* node = mPoseInfo[i]->mNode;
        entryOf.Add(PoseNodeKey(node), static_cast<uint64_t>(i));
        if (!node || isVisited(node))
            continue;
        visited.Add(PoseNodeKey(node), 1);
        if (!walk(node, missingAncestors, "Not all the parents are stored in this BindPose", true))
            return false;
    }

    const auto getClusters = ZozServices<ZozPoseServices>::Get().mGetSkinClusters;
    for (int i = 0; getClusters && i < mPoseInfo.GetCount(); ++i) {
        ZozNode* node = mPoseInfo[i]->mNode;
        if (!node || !node->GetGeometry())
            continue;
        ZozArray<ZozPoseSkinCluster> clusters;
        getClusters(*node, clusters);
        const ZozAMatrix nodeMatrix(mPoseInfo[i]->mMatrix);
        for (int c = 0; c < clusters.GetCount(); ++c) {
            const ZozPoseSkinCluster& cluster = clusters[c];
            ZozNode* link = cluster.mLink;
            if (!link)
                continue;
            const int linkEntry = Find(link);
            if (linkEntry < 0 &&
                !report(missingDeformers, link, "Not all the deformers are stored in this BindPose", true))
                return false;
            visited.Add(PoseNodeKey(link), 1);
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
