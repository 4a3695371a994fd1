/*
 * Keeps a list of node-and-matrix entries and mirrors their nodes as sources of the "Nodes"
 * property. Reads go through GetItem or Find, which first call UpdatePosInfoList, so a pose filled
 * by Copy picks up its nodes from the connections. Add and Remove change the entry list first and
 * the connections second, under a PoseEditingNodes guard that tells ConnectNotify the change is
 * the pose's own. While mNodesInStep is true, Find and Remove rely on the connections; once it is
 * false they scan or rebuild, and ReconnectNodes can set it again. The static searches run Find
 * over a scene's or a manager's poses.
 */
#include "zudavi/scenegraph/zozpose.h"

#include <cstdint>

#include "zudavi/base/zozowned.h"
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

// Marks the pose's own changes to "Nodes" while they run.
class PoseEditingNodes
{
public:
    // The former value is put back rather than false, so a guard created inside another does not
    // end the outer one early.
    explicit PoseEditingNodes(bool& flag) : mFlag(flag), mWas(flag) { mFlag = true; }
    PoseEditingNodes(const PoseEditingNodes&) = delete;
    PoseEditingNodes& operator=(const PoseEditingNodes&) = delete;
    ~PoseEditingNodes() { mFlag = mWas; }

private:
    bool& mFlag;
    bool mWas;
};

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

// Taking the first entry only advances mHead; the skipped slots are dropped later in one go. With
// 100 entries removed from the front, nothing moves until mHead is 50: then 50 * 2 >= 100 and the
// other 50 slide down once. The caller checks the index and must free the returned entry.
ZozPoseInfo* ZozPose::Entries::RemoveAt(int index)
{
    if (index != 0)
        return mItems.RemoveAt(mHead + index);
    ZozPoseInfo* removed = mItems[mHead++];
    if (mHead == mItems.GetCount()) {
        mItems.RemoveRange(0, mHead);
        mHead = 0;
    } else if (mHead >= 32 && mHead * 2 >= mItems.GetCount()) {
        // The gap at the front goes back once it is half the list: each move of the entries buys as many removals.
        mItems.RemoveRange(0, mHead);
        mHead = 0;
    }
    return removed;
}

void ZozPose::FreeEntries()
{
    for (int i = 0; i < mPoseInfo.GetCount(); ++i)
        ZozDelete(mPoseInfo[i]);
    // Emptying the list lets the destructor call this again after Destruct without freeing an
    // entry twice.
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

// Gives entry i the i-th node source of "Nodes"; with 5 entries and 4 sources, entry 4 gets null.
// It can be const because the entries are reached through pointers and the flags are mutable.
void ZozPose::UpdatePosInfoList() const
{
    if (!mNeedsNodeRefresh)
        return;
    const ZozCriteria nodes = ZozCriteria::ObjectType(ZozNode::ClassId);
    const int sources = Nodes.GetSrcObjectCount(nodes);
    for (int i = 0; i < mPoseInfo.GetCount(); ++i)
        mPoseInfo[i]->mNode = i < sources ? static_cast<ZozNode*>(Nodes.GetSrcObject(nodes, i)) : nullptr;
    mNeedsNodeRefresh = false;
    // Nothing here proves that the sources match the entries one to one, so searches scan until
    // ReconnectNodes establishes it.
    mNodesInStep = false;
}

bool ZozPose::ConnectNotify(const ZozConnectEvent& event)
{
    if (!mEditingNodes && event.GetDst() == Nodes)
        mNodesInStep = false;
    return ZozObject::ConnectNotify(event);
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
    const int count = mPoseInfo.GetCount();
    // A null node takes the scan too and finds the first entry that has no node.
    if (!mNodesInStep || !node) {
        for (int i = 0; i < count; ++i)
            if (mPoseInfo[i]->mNode == node)
                return i;
        return -1;
    }
    // Each node has one entry at most, and only a connected node has one; nodes leave a scene being torn down
    // from either end of the pose, so the search runs from both.
    if (!Nodes.IsConnectedSrcObject(node))
        return -1;
    // With 5 entries the pairs tried are 0 and 4, 1 and 3, then 2 alone, so the last entry is
    // found in the first turn.
    for (int front = 0, back = count - 1; front <= back; ++front, --back) {
        if (mPoseInfo[front]->mNode == node)
            return front;
        if (mPoseInfo[back]->mNode == node)
            return back;
    }
    return -1;
}

// With both bits set (0x3) one matching name is enough. Entry order comes before the kind of name:
// a current-name match in entry 1 wins over an initial-name match in entry 2. Entries without a
// node are passed over.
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

// Has three outcomes: false is a conflict, true with index -1 means the node is new here, and true
// with an index from 0 up means an equal entry can be reused. A rest pose is compared with itself
// alone, while a bind pose also refuses a node that another bind pose holds with a different
// matrix.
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

// Looks for an existing entry, then appends the new entry and after it the connection, so both
// lists grow at the end together. With allowSeveral no matrix is compared: a second Add of a held
// node returns the old index and drops the new matrix.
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
    ZozObject* object = ZozObjectOf(node);
    // The node is already a source although it has no entry, so its place among the sources need
    // not be the last, as its entry's is.
    if (Nodes.IsConnectedSrcObject(object))
        mNodesInStep = false;
    PoseEditingNodes editing(mEditingNodes);
    if (!Nodes.ConnectSrcObject(object))
        mNodesInStep = false;
    return index;
}

void ZozPose::Remove(int index)
{
    UpdatePosInfoList();
    if (index < 0 || index >= mPoseInfo.GetCount())
        return;
    ZozNode* node = mPoseInfo[index]->mNode;
    ZozDelete(mPoseInfo.RemoveAt(index));
    // Connection order follows entry order: with the connections mirroring the entries, taking the one entry's
    // connection keeps it.
    if (mNodesInStep && node) {
        PoseEditingNodes editing(mEditingNodes);
        if (Nodes.DisconnectSrcObject(ZozObjectOf(node)))
            return;
    }
    ReconnectNodes();
}

void ZozPose::ReconnectNodes()
{
    PoseEditingNodes editing(mEditingNodes);
    Nodes.DisconnectAllSrcObject();
    // The mirror holds again only if the old sources are gone, each entry has a node, no node
    // comes up twice and each connection is accepted. One failure leaves Find on its full scan.
    bool inStep = Nodes.GetSrcObjectCount() == 0;
    for (int i = 0; i < mPoseInfo.GetCount(); ++i) {
        ZozObject* object = ZozObjectOf(mPoseInfo[i]->mNode);
        if (!object || Nodes.IsConnectedSrcObject(object))
            inStep = false;
        if (!Nodes.ConnectSrcObject(object))
            inStep = false;
    }
    mNodesInStep = inStep;
}

// Appends in pairs: poses[k] holds the node at entry indices[k]. The arrays are not cleared, which
// lets the manager-wide search gather several scenes into the same two arrays.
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
        // A later scene without the node must not undo an earlier hit, so the result is only
        // raised.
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
        // The count before Add tells new entries from old: with 3 entries, index 3 is new, index 1
        // was held already, and -1 means the source entry has no node. A new entry's node is
        // cleared because it will be read back from "Nodes".
        const int count = GetCount();
        const int index = Add(entry.mNode, entry.mMatrix, entry.mMatrixIsLocal, true);
        if (index >= count)
            mPoseInfo[index]->mNode = nullptr;
    }
    // Set only after the loop, because Add refreshes the list itself and would use up the flag too
    // early.
    mNeedsNodeRefresh = true;
    mNodesInStep = false;
    return *this;
}

} // namespace zudavi
