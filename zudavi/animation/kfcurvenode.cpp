// The curve-node tree: names, flags, children and their searches, the own curve, template and data nodes,
// cloning, user locks, update ids and the change callbacks.

#include "zudavi/animation/kfcurvenode.h"

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenoderecycler.h"
#include "zudavi/base/zozalloc.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace zudavi {

// Implements a tree of animation nodes, each with a name record, children, an optional curve and
// optional links to a layer and a time warp. Clearing a node destroys its children, except in a
// container node, which only drops them from its list. A name record is shared by reference count
// between a template and its copies, while layer and warp nodes carry a count of their own.
// Changes such as a new curve or a new visibility pass through RaiseEvent, which gathers them in
// one pending event and hands that to the registered callbacks.
struct KFCurveNode::CallbackRecord
{
    KFCurveNodeEvent mEvent;
    // Entry i here and entry i of mObjects form one registration, so both arrays must grow and
    // shrink together.
    ZozArray<KFCurveNodeCallback> mFunctions;
    ZozArray<void*> mObjects;
    // While false, events gather in mEvent until CallbackEnable turns delivery back on.
    bool mEnabled = true;
};

// ---- NameInfo ----

KFCurveNode::NameInfo* KFCurveNode::NameInfo::Create(const char* name, const char* timeWarpName, KDataType* type)
{
    NameInfo* info = ZozNew<NameInfo>();
    info->mName = name ? name : "";
    timeWarpName = timeWarpName ? timeWarpName : "";
    // A warp name equal to the name is kept as a flag instead of a second string, and
    // GetTimeWarpName then answers with mName.
    if (std::strcmp(timeWarpName, info->mName.Buffer()) == 0)
        info->mTimeWarpIsName = true;
    else
        info->mTimeWarpName = timeWarpName;
    info->mDataType = type;
    // This first reference belongs to the caller; further users must call AddRef.
    info->mRefCount = 1;
    return info;
}

void KFCurveNode::NameInfo::Release()
{
    if (--mRefCount <= 0)
        ZozDelete(this);
}

// ---- Creation ----

KFCurveNode* KFCurveNodeCreate(const char* name, const char* timeWarpName, const char* typeName, int layerType,
                               int layerId)
{
    KDataType* type = typeName ? KDataTypeGet(typeName) : nullptr;
    // The guard holds the raw block until the constructor has finished, so a throwing constructor
    // does not leak it. Destroy undoes the two steps in reverse: destructor, then ZozFree.
    ZozBlockGuard block(sizeof(KFCurveNode));
    KFCurveNode* node = new (block.Get()) KFCurveNode(name, timeWarpName, type, layerType, layerId);
    block.Release();
    return node;
}

KFCurveNode* KFCurveNodeCreate(const char* name, KDataType* type, int layerType, int layerId)
{
    // A node of the time warp type gets an empty warp name, so it does not name itself as its own
    // warp.
    const char* timeWarpName = type == KDataTypeTimeWarp::DataType ? "" : name;
    ZozBlockGuard block(sizeof(KFCurveNode));
    KFCurveNode* node = new (block.Get()) KFCurveNode(name, timeWarpName, type, layerType, layerId);
    block.Release();
    return node;
}

// Makes a single node: the template's children and curve are not copied. CloneTemplate calls this
// for each node of a tree.
KFCurveNode* KFCurveNodeCreate(KFCurveNode* templateNode)
{
    ZozBlockGuard block(sizeof(KFCurveNode));
    KFCurveNode* node = new (block.Get()) KFCurveNode(templateNode);
    block.Release();
    return node;
}

// Rotation types get the Euler layer type, scaling types the multiplying one, and everything else,
// a null type included, KFCL_ADD. A type with three members gets the children X, Y and Z; with one
// member or no type there are no children and the node itself is the channel.
KFCurveNode* FCurveNodeCreateFromDataType(KDataType* type, const char* name)
{
    int layerType = KFCL_ADD;
    if (type == KDataTypeRotation::DataType || type == KDataTypeLclRotation::DataType ||
        type == KDataTypeMatrixRotation::DataType)
        layerType = KFCL_EULER_XYZ;
    else if (type == KDataTypeScaling::DataType || type == KDataTypeLclScaling::DataType ||
             type == KDataTypeMatrixScaling::DataType || type == KDataTypeScalingUV::DataType)
        layerType = KFCL_MULT;
    KFCurveNode* node = KFCurveNodeCreate(name, type, layerType, 0);
    static const char* const sMemberNames[] = {"X", "Y", "Z", "W"};
    int members = type ? type->GetMemberCount() : 0;
    if (members > 1) {
        const char* timeWarpName = node->GetTimeWarpName();
        // Members beyond the fourth have no channel name of their own; they keep the type's member name.
        for (int i = 0; i < members; ++i) {
            const char* memberName = i < 4 ? sMemberNames[i] : type->GetMemberName(i);
            // Each channel gets the parent's warp name rather than its own, so X, Y and Z name the
            // same warp as the node above them.
            KFCurveNode* child =
                KFCurveNodeCreate(memberName ? memberName : "", timeWarpName, nullptr, KFCL_NOLAYER, 0);
            node->Add(child);
        }
    }
    return node;
}

KFCurveNode* KFCurveNode::NewNode(const char* name, const char* timeWarpName, KDataType* type, int layerType,
                                  int layerId)
{
    ZozBlockGuard block(sizeof(KFCurveNode));
    KFCurveNode* node = new (block.Get()) KFCurveNode(name, timeWarpName, type, layerType, layerId);
    block.Release();
    return node;
}

// The node starts as its own object layer, so events meant for the object layer come back to it
// until CloneTemplate or a later change sets another.
KFCurveNode::KFCurveNode(const char* name, const char* timeWarpName, KDataType* type, int layerType, int layerId)
    : mNameInfo(NameInfo::Create(name, timeWarpName, type)), mObjectLayer(this)
{
    SetLayerType(layerType);
    mLayerID = layerId;
}

// Shares the template's name record and takes a reference on it, but keeps only a plain pointer to
// the template itself. The layer id starts at 0 whatever the template's is.
KFCurveNode::KFCurveNode(KFCurveNode* templateNode) : mObjectLayer(this)
{
    mNameInfo = templateNode->mNameInfo;
    mNameInfo->AddRef();
    mTemplate = templateNode;
    mRotationOrder = templateNode->mRotationOrder;
    mUseQuaternion = templateNode->mUseQuaternion;
    mCandidateSpecificMethod = templateNode->mCandidateSpecificMethod;
    mCandidateTotalMethod = templateNode->mCandidateTotalMethod;
    SetCandidateTotalValue(templateNode->mCandidateTotalValue);
    mCandidateTotalTime = templateNode->mCandidateTotalTime;
    SetLayerType(templateNode->mLayerType);
    mLayerID = 0;
}

KFCurveNode::~KFCurveNode()
{
    if (mCallback) {
        // Raised first, while the name, children and curve can still be read. The record then
        // goes, so nothing in the teardown below can call back into a half-destroyed node.
        RaiseEvent(KFCURVENODEEVENT_DESTROY);
        mCallback.reset();
    }
    Clear();
    // Remove cuts this link for nodes taken out by index; the search serves a node destroyed
    // directly while its parent still lists it.
    if (mParent) {
        int index = mParent->mNodes.Find(this);
        if (index >= 0)
            mParent->mNodes.RemoveAt(index);
    }
    if (mNameInfo)
        mNameInfo->Release();
}

void KFCurveNode::Destroy(int)
{
    this->~KFCurveNode();
    ZozFree(this);
}

// ---- Names ----

const char* KFCurveNode::GetName() const
{
    return mNameInfo->mName.Buffer();
}

const char* KFCurveNode::GetTimeWarpName() const
{
    return mNameInfo->mTimeWarpIsName ? mNameInfo->mName.Buffer() : mNameInfo->mTimeWarpName.Buffer();
}

void KFCurveNode::SetTimeWarpName(const char* name)
{
    // The name record is changed in place, so nodes that share it, such as template copies, see
    // the new warp name too.
    mNameInfo->mTimeWarpName = name ? name : "";
    mNameInfo->mTimeWarpIsName = false;
}

KDataType* KFCurveNode::GetDataType() const
{
    return mNameInfo->mDataType;
}

const char* KFCurveNode::GetTypeName() const
{
    return mNameInfo->mDataType ? mNameInfo->mDataType->GetName() : "";
}

void KFCurveNode::SetNameInfo(NameInfo* info)
{
    if (info == mNameInfo)
        return;
    // A node always has a record to read its name from: a null argument leaves an empty one.
    NameInfo* old = mNameInfo;
    // Create already hands back one reference, so only a record passed in needs AddRef.
    if (info)
        info->AddRef();
    else
        info = NameInfo::Create("", "", nullptr);
    mNameInfo = info;
    if (old)
        old->Release();
}

// ---- Children ----

void KFCurveNode::Clear()
{
    ClearKeepingRoom();
    mNodes.Clear();
}

void KFCurveNode::ClearKeepingRoom(KFCurveNodeRecycler* spares)
{
    // Goes from the end, so that removing an entry does not shift the ones still to be visited.
    for (int i = mNodes.GetCount() - 1; i >= 0; --i) {
        if (GetContainerType())
            Remove(i);
        else
            Delete(i);
    }
    if (mFCurve) {
        // With a recycler the curve is handed over for reuse and must not be destroyed here as
        // well.
        if (spares)
            spares->TakeCurve(mFCurve);
        else
            mFCurve->Destroy();
        mFCurve = nullptr;
    }
    ReleaseLinked(mLayer);
    ReleaseLinked(mTimeWarp);
    mObjectLayer = this;
}

// Clears the node and tells whether it now equals a freshly made one of this name. The clearing
// happens even when the answer is false, so a refused node has still lost its children and curve.
bool KFCurveNode::ClearToNew(const char* name, KFCurveNodeRecycler* spares)
{
    ClearKeepingRoom(spares);
    // A child naming a warp can hand it to its parent, which Clear lets go; anything else a new node would not
    // have (a link, a lock, a callback, a changed layer or candidate) makes the node unfit to stand for a new one.
    static const double kZeros[sMaxLayerChannels] = {};
    const NameInfo* info = mNameInfo;
    // Each test matches a state the constructor sets up. The name record must have no other user,
    // as a reused node would share later changes with it. The candidate values are compared byte
    // by byte, so even a negative zero makes the node unfit.
    return mNodes.GetCount() == 0 && mUseQuaternion == 0 && mFlags == eNewNodeFlags && mReferenceCount == 0 &&
           !mTemplate && !mDataNode && !mParent && mLayerType == KFCL_NOLAYER && mLayerID == 0 && mNodeUpdateId == 0 &&
           mRotationOrder == ZozEuler::eOrderXYZ && mCandidateSpecificMethod == eCandidateNone &&
           mCandidateTotalMethod == eCandidateNone && std::memcmp(mCandidateTotalValue, kZeros, sizeof kZeros) == 0 &&
           mCandidateTotalTime == ZozTime(ZozTime::sInfinite) && !mCallback && mUserLock == 0 && info &&
           info->mRefCount == 1 && !info->mDataType && info->mTimeWarpIsName && info->mTimeWarpName.IsEmpty() &&
           std::strcmp(info->mName.Buffer(), name) == 0;
}

void KFCurveNode::ReleaseLinked(KFCurveNode*& node)
{
    KFCurveNode* linked = node;
    // The caller's pointer is cleared before the node may be destroyed, so nothing run by its
    // destructor can reach it through this link.
    node = nullptr;
    if (!linked)
        return;
    // Compares the count before lowering it: 2 becomes 1 and the node lives on, while 1, or 0 for
    // a node that was never counted, destroys it.
    if (linked->mReferenceCount-- <= 1)
        linked->Destroy();
}

int KFCurveNode::Add(KFCurveNode* child)
{
    // A container does not become the parent, so a child listed there keeps the parent it has.
    if (!GetContainerType())
        child->SetParent(this);
    // Most nodes hold one child or the three or four members of a vector: room for four is made at once
    // rather than grown through one and two.
    if (mNodes.GetCapacity() == 0)
        mNodes.Reserve(4);
    return mNodes.Add(child);
}

// Keeps names in order without regard to case, and puts an equal name before the one already
// there. Adding "B" to "a" and "c" inserts it at index 1.
int KFCurveNode::SortedAdd(KFCurveNode* child)
{
    int count = mNodes.GetCount();
    for (int i = 0; i < count; ++i)
        if (strcasecmp(child->GetName(), mNodes[i]->GetName()) <= 0)
            return mNodes.InsertAt(i, child);
    return mNodes.Add(child);
}

// Only detaches: the child is not destroyed, and from here on the caller has to look after it. An
// index out of range is ignored.
void KFCurveNode::Remove(int index)
{
    if (index < 0 || index >= mNodes.GetCount())
        return;
    if (!GetContainerType())
        mNodes[index]->SetParent(nullptr);
    mNodes.RemoveAt(index);
}

void KFCurveNode::Delete(int index)
{
    if (index < 0 || index >= mNodes.GetCount())
        return;
    KFCurveNode* child = mNodes[index];
    // Detached before it is destroyed, so the destructor finds no parent and does not search this
    // list again.
    Remove(index);
    child->Destroy();
}

void KFCurveNode::Delete(KFCurveNode* child)
{
    if (!child)
        return;
    if (!GetContainerType())
        child->SetParent(nullptr);
    int index = mNodes.Find(child);
    if (index >= 0)
        mNodes.RemoveAt(index);
    // Reached even when the node is not in this list, so the pointer must not be used after the
    // call.
    child->Destroy();
}

KFCurveNode* KFCurveNode::Get(int index) const
{
    if (index < 0 || index >= mNodes.GetCount())
        return nullptr;
    return mNodes[index];
}

// Compares by address, going down through each child's subtree before moving to the next child.
bool KFCurveNode::IsChild(KFCurveNode* node, bool recursive) const
{
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        if (mNodes[i] == node)
            return true;
        if (recursive && mNodes[i]->IsChild(node, true))
            return true;
    }
    return false;
}

int KFCurveNode::Find(const char* name) const
{
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (strcasecmp(mNodes[i]->GetName(), name) == 0)
            return i;
    return -1;
}

int KFCurveNode::Find(KFCurveNode* child) const
{
    return mNodes.Find(child);
}

// Types are compared by address, and a null type finds the first child that has no data type.
KFCurveNode* KFCurveNode::Find(KDataType* type) const
{
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (mNodes[i]->GetDataType() == type)
            return mNodes[i];
    return nullptr;
}

// Case matters here, unlike in the name comparison: "T" also finds a node of the local translation
// type, while "t" matches by name alone.
KDataType* KFCurveNode::ShortTransformType(const char* name)
{
    // The short transform names also find the long-named nodes by their data type, but only exactly.
    if (name[0] == 0 || name[1] != 0)
        return nullptr;
    if (name[0] == 'T')
        return KDataTypeLclTranslation::DataType;
    if (name[0] == 'R')
        return KDataTypeLclRotation::DataType;
    if (name[0] == 'S')
        return KDataTypeLclScaling::DataType;
    return nullptr;
}

// Searches depth first, so a match deep below the first child wins over a direct second child.
// Null means nothing matched at any depth.
KFCurveNode* KFCurveNode::FindRecursive(const char* name) const
{
    KDataType* shortType = ShortTransformType(name);
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        KFCurveNode* child = mNodes[i];
        if (strcasecmp(child->GetName(), name) == 0 || (shortType && child->GetDataType() == shortType))
            return child;
        if (KFCurveNode* found = child->FindRecursive(name))
            return found;
    }
    return nullptr;
}

KFCurveNode* KFCurveNode::FindRecursive(KDataType* type) const
{
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        KFCurveNode* child = mNodes[i];
        if (child->GetDataType() == type)
            return child;
        if (KFCurveNode* found = child->FindRecursive(type))
            return found;
    }
    return nullptr;
}

KFCurveNode* KFCurveNode::FindOrCreate(const char* name, bool withCurve)
{
    int index = Find(name);
    KFCurveNode* node;
    if (index >= 0) {
        node = mNodes[index];
    } else {
        node = KFCurveNodeCreate(name, name, nullptr, KFCL_NOLAYER, 0);
        Add(node);
    }
    // An existing child is given a curve only if it lacks one, so its keys are never replaced
    // here.
    if (withCurve && !node->mFCurve)
        node->FCurveSet(KFCurveCreate(), false);
    return node;
}

// ---- Own curve ----

KFCurve* KFCurveNode::FCurveSet(KFCurve* curve, bool destroyOld)
{
    // Setting the curve already in place is no change and raises no event; destroying the old
    // curve here would destroy the one just passed in.
    if (curve == mFCurve)
        return nullptr;
    KFCurve* old = mFCurve;
    if (old && destroyOld) {
        old->Destroy();
        old = nullptr;
    }
    mFCurve = curve;
    RaiseEvent(KFCURVENODEEVENT_FCURVE);
    // A curve returned here is no longer held by the node, so the caller must destroy it or pass
    // it on. Null means there was none or it has been destroyed.
    return old;
}

// Only nodes without children get a curve; a node with children passes the call down. Curves that
// exist are kept.
void KFCurveNode::CreateFCurve()
{
    if (mNodes.GetCount() == 0) {
        if (!mFCurve)
            mFCurve = KFCurveCreate();
        return;
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->CreateFCurve();
}

// Follows the same rule as CreateFCurve: a leaf needs a curve of its own, and a node with children
// needs one in every leaf below it.
bool KFCurveNode::FCurveCreated() const
{
    if (mNodes.GetCount() == 0)
        return mFCurve != nullptr;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        if (!mNodes[i]->FCurveCreated())
            return false;
    return true;
}

float* KFCurveNode::GetColor()
{
    return mFCurve ? mFCurve->GetColor() : nullptr;
}

void KFCurveNode::SetColor(const float* color)
{
    if (mFCurve)
        mFCurve->SetColor(color);
}

// ---- Flags ----

void KFCurveNode::SetFlagBits(int mask, bool on)
{
    if (on)
        mFlags |= mask;
    else
        mFlags &= ~mask;
}

// An index of -1 means this node, with its whole subtree if recursive; another index means that
// child alone, and one out of range sets nothing. The layer receives the same index, so the
// matching channel changes there too.
void KFCurveNode::SetVisibility(bool visible, bool recursive, bool includeLayers, int childIndex)
{
    if (includeLayers && mLayer)
        mLayer->SetVisibility(visible, recursive, true, childIndex);
    if (childIndex == -1) {
        SetFlagBits(eVisibility, visible);
        if (recursive)
            for (int i = 0; i < mNodes.GetCount(); ++i)
                mNodes[i]->SetVisibility(visible, true, includeLayers, -1);
    } else if (KFCurveNode* child = Get(childIndex)) {
        child->SetVisibility(visible, recursive, includeLayers, -1);
    }
    RaiseEvent(KFCURVENODEEVENT_VISIBILITY);
}

// ---- Template and data node ----

void KFCurveNode::TemplateSet(KFCurveNode* templateNode)
{
    if (!templateNode)
        return;
    if (templateNode != mTemplate) {
        SetNameInfo(templateNode->mNameInfo);
        mTemplate = templateNode;
    }
    // Children are paired by position up to the shorter list: with 3 here and 2 in the template,
    // the third keeps the template it had.
    int count =
        mNodes.GetCount() < templateNode->mNodes.GetCount() ? mNodes.GetCount() : templateNode->mNodes.GetCount();
    for (int i = 0; i < count; ++i)
        mNodes[i]->TemplateSet(templateNode->mNodes[i]);
}

void KFCurveNode::DataNodeSet(KFCurveNode* node, bool recursive)
{
    // A link to the node itself is stored as none. Passing null unlinks this node only, since the
    // return below comes before the children.
    mDataNode = node == this ? nullptr : node;
    if (!recursive || !node)
        return;
    int count = mNodes.GetCount() < node->mNodes.GetCount() ? mNodes.GetCount() : node->mNodes.GetCount();
    for (int i = 0; i < count; ++i)
        mNodes[i]->DataNodeSet(node->mNodes[i], true);
}

KFCurveNode* KFCurveNode::DataNodeGet()
{
    // Data-node links are set by callers and could loop; a loop ends at the node where it closes.
    KFCurveNode* node = this;
    // The test against this ends a loop that leads back to the start. A chain such as A to B to C
    // and back to B never returns to A, so the step limit ends that one.
    for (int steps = 0; node->mDataNode && node->mDataNode != this && steps < 4096; ++steps)
        node = node->mDataNode;
    return node;
}

// ---- Cloning ----

KFCurveNode* KFCurveNode::Clone(bool asTemplateCopy)
{
    return CloneTemplate(asTemplateCopy, true, false, -1);
}

// Copies the subtree either as template copies or as independent nodes. Curves follow the source:
// with copyKeys the keys come along, with emptyCurves alone a node that had a curve gets an empty
// one, and otherwise there are none. Layers and time warps are not copied.
KFCurveNode* KFCurveNode::CloneTemplate(bool asTemplateCopy, bool copyKeys, bool emptyCurves, int layerId)
{
    KFCurveNode* copy;
    if (asTemplateCopy) {
        copy = KFCurveNodeCreate(this);
    } else {
        // The id found here is also passed to the children, so -1 gives the whole copy the top
        // node's layer id rather than each node's own.
        if (layerId == -1)
            layerId = mLayerID;
        copy = NewNode(GetName(), GetTimeWarpName(), GetDataType(), mLayerType, layerId);
        copy->mUserLock = mUserLock;
        copy->SetUseQuaternion(mUseQuaternion);
        copy->mRotationOrder = mRotationOrder;
        if (GetVisibility())
            copy->mFlags |= eVisibility;
        // A copy made for another layer reports to the source's object layer instead of to itself.
        if (layerId != 0)
            copy->mObjectLayer = mObjectLayer;
    }
    // Holds the unfinished copy, so that a failure further down destroys it along with the
    // children and curves already attached.
    ZozOwnedNode guard(copy);
    if (mFCurve) {
        if (copyKeys) {
            KFCurve* curve = KFCurveCreate();
            // Attached before the keys are copied, so the guard covers the curve as well.
            copy->mFCurve = curve;
            curve->CopyFrom(*mFCurve, true);
        } else if (emptyCurves) {
            copy->mFCurve = KFCurveCreate();
        }
    }
    for (int i = 0; i < mNodes.GetCount(); ++i)
        copy->Add(mNodes[i]->CloneTemplate(asTemplateCopy, copyKeys, emptyCurves, layerId));
    return guard.release();
}

// ---- User locks ----

void KFCurveNode::UserLockChange(int delta)
{
    // A count rather than a flag, so locks can nest: two changes of +1 need two of -1 before it is
    // back at 0.
    mUserLock += delta;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->UserLockChange(delta);
    if (mLayer)
        mLayer->UserLockChange(delta);
}

// ---- Update ids ----

unsigned KFCurveNode::GetUpdateId() const
{
    // Sums the curve ids over the subtree, so a changed sum shows that some curve changed but not
    // which one. Unsigned wrap-around is harmless when sums are only tested for being different.
    unsigned id = mFCurve ? mFCurve->GetUpdateId() : 0u;
    for (int i = 0; i < mNodes.GetCount(); ++i)
        id += mNodes[i]->GetUpdateId();
    return id;
}

unsigned KFCurveNode::GetValuesUpdateId() const
{
    unsigned id = mFCurve ? mFCurve->GetValuesUpdateId() : 0u;
    // Layers count towards this id, unlike GetUpdateId, which covers only the node's own subtree.
    if (mLayer)
        id += mLayer->GetValuesUpdateId();
    for (int i = 0; i < mNodes.GetCount(); ++i)
        id += mNodes[i]->GetValuesUpdateId();
    return id;
}

// ---- Callbacks ----

void KFCurveNode::RaiseEvent(int bits)
{
    // Without a callback record nothing is gathered, and mNodeUpdateId stays as it is.
    if (!mCallback)
        return;
    mCallback->mEvent.mEventType |= bits;
    mCallback->mEvent.mEventCount += 1;
    mNodeUpdateId += 1;
    // The bits and count stay in mEvent, so later events add to them until delivery is turned on
    // again.
    if (!mCallback->mEnabled)
        return;
    // A callback may unregister itself: the count is read again on every step.
    for (int i = mCallback->mFunctions.GetCount() - 1; i >= 0; --i) {
        // If a callback removed several entries at once, this index may lie past the end of the
        // shorter list.
        if (i >= mCallback->mFunctions.GetCount())
            continue;
        mCallback->mFunctions[i](this, &mCallback->mEvent, mCallback->mObjects[i]);
        // A callback can cause the whole record to be dropped, after which neither the loop nor
        // the Clear below may touch it.
        if (!mCallback)
            return;
    }
    // Cleared only after the full pass, so every callback sees the same event and none of it is
    // delivered again.
    mCallback->mEvent.Clear();
}

void KFCurveNode::RaiseOnObjectLayer(int bits)
{
    (mObjectLayer ? mObjectLayer : this)->RaiseEvent(bits);
}

// The same pair may be registered more than once; it is then called once for each registration.
void KFCurveNode::CallbackRegister(KFCurveNodeCallback callback, void* object)
{
    if (!mCallback)
        mCallback = ZozMakeOwned<CallbackRecord>();
    mCallback->mFunctions.Add(callback);
    mCallback->mObjects.Add(object);
}

void KFCurveNode::CallbackUnregister(KFCurveNodeCallback callback, void* object)
{
    if (!mCallback)
        return;
    // Both function and object must match, and only the latest such registration goes: a pair
    // registered twice needs two calls.
    for (int i = mCallback->mFunctions.GetCount() - 1; i >= 0; --i) {
        if (mCallback->mFunctions[i] == callback && mCallback->mObjects[i] == object) {
            mCallback->mFunctions.RemoveAt(i);
            mCallback->mObjects.RemoveAt(i);
            return;
        }
    }
    if (mCallback->mFunctions.GetCount() == 0)
        mCallback.reset();
}

bool KFCurveNode::CallbackEnable(bool enable)
{
    // Without a record there is nowhere to keep the setting, so turning callbacks off before the
    // first registration has no effect.
    if (!mCallback || mCallback->mEnabled == enable)
        return true;
    mCallback->mEnabled = enable;
    // Whatever gathered while delivery was off goes out as one event: two curve changes and one
    // visibility change give each callback a single call with both bits set and a count of 3.
    if (enable && mCallback->mEvent.mEventCount > 0) {
        for (int i = 0; i < mCallback->mFunctions.GetCount(); ++i) {
            mCallback->mFunctions[i](this, &mCallback->mEvent, mCallback->mObjects[i]);
            if (!mCallback)
                return true;
        }
        mCallback->mEvent.Clear();
    }
    return true;
}

bool KFCurveNode::CallbackIsEnable() const
{
    return !mCallback || mCallback->mEnabled;
}

// Drops the gathered events undelivered, so a later CallbackEnable has nothing to send. The
// registrations stay.
void KFCurveNode::CallbackClear()
{
    if (mCallback)
        mCallback->mEvent.Clear();
}

void KFCurveNode::CallbackAddEvent(int bits)
{
    RaiseEvent(bits);
}

} // namespace zudavi
