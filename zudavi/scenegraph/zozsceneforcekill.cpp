// One-pass destruction of a scene: the destruction set, the cut at its boundary, and the pass itself.
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

ZozObject* OwnerOfHandle(const ZozPropertyHandle& handle)
{
    return ZozProperty(handle).GetZozObject();
}

// The object whose property a peer point is, as the property's handle would give it.
ZozObject* OwnerOfPoint(const ZozConnectionPoint* point)
{
    ZozPropertyPage* page = nullptr;
    if (!ZozPropertyConnect::FromConnectionPoint(point, &page, nullptr) || !page)
        return nullptr;
    return static_cast<ZozObject*>(page->GetDataPtr());
}

// The properties of each object met that have connections, found in one walk of its page: the marking, the
// cut and the wipe then visit only those, which on a node are a few out of a hundred. Objects are found by an
// open-addressed table over their addresses: one probe or two per link followed, with no block per object.
class LinkCache
{
public:
    struct Entry
    {
        ZozObject* mObject;
        int mStart;
        int mCount;
        // The destination links of the root and every descendant.
        int mDestinations;
        // The marking's state: the links still coming from unmarked objects once the object is reached.
        int mPending;
        bool mCounted;
        bool mMarked;
    };

    // The object's record, made on first reach. The reference holds until the next call makes a record.
    Entry& Get(ZozObject* object)
    {
        int& slot = Slot(object);
        if (slot >= 0)
            return mEntries[slot];
        Entry entry{object, mHandles.GetCount(), 0, 0, 0, false, false};
        // The root, then in id order the properties whose connection record is on the object's own page: only
        // those can hold its connections, so the inherited ones are not visited.
        const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
        ZozPropertyPage* page = root.GetPage();
        for (int id = root.GetId(); page && id >= 0; id = page->NextOwnConnectId(id)) {
            ZozConnectionPoint* point = page->GetOwnPoint(id, nullptr);
            const int destinations = point ? point->GetDstCount() : 0;
            if (destinations == 0 && (!point || point->GetSrcCount() == 0))
                continue;
            mHandles.Add(ZozPropertyHandle(page, id));
            mPoints.Add(point);
            ++entry.mCount;
            entry.mDestinations += destinations;
        }
        slot = mEntries.GetCount();
        mEntries.Add(entry);
        if (mEntries.GetCount() * 2 > mSlots.GetCount())
            Rehash(mSlots.GetCount() * 2);
        return mEntries[mEntries.GetCount() - 1];
    }
    // Marked: in the destruction set. An object never met is not.
    bool IsMarked(const ZozObject* object) const
    {
        if (mEntries.GetCount() == 0)
            return false;
        const int mask = mSlots.GetCount() - 1;
        for (int at = Hash(object) & mask;; at = (at + 1) & mask) {
            const int slot = mSlots[at];
            if (slot < 0)
                return false;
            if (mEntries[slot].mObject == object)
                return mEntries[slot].mMarked;
        }
    }
    const ZozPropertyHandle& Handle(int index) const { return mHandles[index]; }
    // The handle's own connection point: its peers are read from it without looking the property up again.
    const ZozConnectionPoint* Point(int index) const { return mPoints[index]; }
    // Points are read only while no link has changed since they were cached.
    bool PointsCurrent() const { return mPointsCurrent; }
    void ForgetPoints() { mPointsCurrent = false; }
    // Every object met, in the order first met.
    template <typename F> void ForEach(F f)
    {
        for (int i = 0; i < mEntries.GetCount(); ++i)
            f(mEntries[i].mObject, mEntries[i]);
    }

private:
    static int Hash(const ZozObject* object)
    {
        const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(object)) >> 4;
        return int((key * 0x9E3779B97F4A7C15ull) >> 33);
    }
    // The table place of the object: its entry's index, or -1 where a new entry goes.
    int& Slot(const ZozObject* object)
    {
        if (mSlots.GetCount() == 0)
            Rehash(1024);
        const int mask = mSlots.GetCount() - 1;
        for (int at = Hash(object) & mask;; at = (at + 1) & mask) {
            int& slot = mSlots[at];
            if (slot < 0 || mEntries[slot].mObject == object)
                return slot;
        }
    }
    void Rehash(int size)
    {
        mSlots.Resize(size);
        for (int i = 0; i < size; ++i)
            mSlots[i] = -1;
        const int mask = size - 1;
        for (int i = 0; i < mEntries.GetCount(); ++i) {
            int at = Hash(mEntries[i].mObject) & mask;
            while (mSlots[at] >= 0)
                at = (at + 1) & mask;
            mSlots[at] = i;
        }
    }

    ZozArray<Entry> mEntries;
    ZozArray<int> mSlots;
    ZozArray<ZozPropertyHandle> mHandles;
    ZozArray<ZozConnectionPoint*> mPoints;
    bool mPointsCurrent = true;
};

bool InDestructionSet(const ZozSet<ZozObject*>& marked, ZozObject* object)
{
    return marked.Find(object) != nullptr;
}

bool InDestructionSet(const LinkCache& cache, const ZozObject* object)
{
    return cache.IsMarked(object);
}

// Cuts the object's destination links whose owner is (or is not) marked, last to first.
void CutDestinations(ZozObject& object, LinkCache& cache, bool toMarked)
{
    const LinkCache::Entry entry = cache.Get(&object);
    for (int k = 0; k < entry.mCount; ++k) {
        ZozProperty property(cache.Handle(entry.mStart + k));
        // The cached point while no link has changed; after that through the property, since the notices of a
        // change may have taken other links, or a property and its point, with them.
        const ZozConnectionPoint* point = cache.PointsCurrent() ? cache.Point(entry.mStart + k) : nullptr;
        int count = point ? point->GetDstCount() : property.GetDstCount();
        for (int i = count - 1; i >= 0; --i) {
            if (i >= count)
                continue;
            ZozObject* owner = point ? OwnerOfPoint(point->GetDst(i)) : property.GetDst(i).GetZozObject();
            if (owner && InDestructionSet(cache, owner) == toMarked) {
                property.DisconnectDst(property.GetDst(i));
                cache.ForgetPoints();
                point = nullptr;
                count = property.GetDstCount();
            }
        }
    }
}

// Every connection of every property, without notice: the roots' and their descendants', so that no page freed
// later reaches a peer that went before it.
void WipeEveryConnection(ZozObject& object, LinkCache& cache)
{
    object.WipeAllConnections();
    const LinkCache::Entry entry = cache.Get(&object);
    for (int k = 0; k < entry.mCount; ++k) {
        ZozPropertyHandle at = cache.Handle(entry.mStart + k);
        at.WipeAllConnections();
    }
}

bool IsSceneNode(const ZozObject* object)
{
    return object->GetClassId().Is(ZozNode::ClassId);
}

bool IsCharacterObject(const ZozObject* object)
{
    return object->GetClassId().Is(ZozCharacter::ClassId);
}

// Every node a character refers to: its slots and its control set's links, effectors and auxiliary effectors.
void NodesOfCharacter(ZozCharacter& character, ZozArray<ZozNode*>& nodes)
{
    for (int id = 0; id < ZozCharacter::sNodeIdCount; ++id) {
        const ZozCharacterLink* slot = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(id));
        if (slot && slot->mNode)
            nodes.Add(slot->mNode);
    }
    const ZozControlSet* controlSet = character.GetControlSet();
    if (!controlSet)
        return;
    for (int id = 0; id < ZozCharacter::sNodeIdCount; ++id) {
        ZozControlSetLink link;
        if (controlSet->GetControlSetLink(id, &link) && link.mNode)
            nodes.Add(link.mNode);
    }
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id) {
        ZozEffector effector;
        if (controlSet->GetEffector(id, &effector) && effector.mNode)
            nodes.Add(effector.mNode);
        for (int set = ZozEffector::eAux1; set <= ZozEffector::eLastSet; ++set) {
            ZozNode* node = nullptr;
            if (controlSet->GetEffectorAux(id, &node, set) && node)
                nodes.Add(node);
        }
    }
}

// The records and entries that are plain pointers rather than connections, on both sides of the boundary: a
// survivor must not keep one into the set, and an object of the set must not reach a survivor through one while
// the pass frees it (destruction under wipe mode touches no other object).
bool ForgetPointersAcrossBoundary(const ZozArray<ZozObject*>& order, const LinkCache& marked)
{
    bool changed = false;
    for (int i = 0; i < order.GetCount(); ++i) {
        ZozObject* object = order[i];
        if (IsSceneNode(object)) {
            ZozNode* node = static_cast<ZozNode*>(object);
            // Characters that survive forget this node's slot or control-set place.
            for (int k = 0; k < node->GetCharacterLinkCount(); ++k) {
                ZozCharacter* character = nullptr;
                int type = 0, id = 0, sub = 0;
                if (!node->GetCharacterLink(k, &character, &type, &id, &sub) || !character ||
                    InDestructionSet(marked, ZozObjectOf(character)))
                    continue;
                if (type == 0) {
                    if (ZozCharacterLink* slot = character->GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(id)))
                        if (slot->mNode == node) {
                            slot->mNode = nullptr;
                            changed = true;
                        }
                } else if (ZozControlSet* controlSet = character->GetControlSet()) {
                    controlSet->ForgetNode(type, id, sub);
                    changed = true;
                }
            }
            // Poses that survive lose their entries for the node.
            ZozArray<ZozPose*> poses;
            for (int k = 0; k < node->mRootProperty.GetDstCount(); ++k) {
                ZozObject* owner = node->mRootProperty.GetDst(k).GetZozObject();
                if (owner && owner->GetClassId().Is(ZozPose::ClassId) && !InDestructionSet(marked, owner) &&
                    poses.Find(static_cast<ZozPose*>(owner)) < 0)
                    poses.Add(static_cast<ZozPose*>(owner));
            }
            for (int k = 0; k < poses.GetCount(); ++k)
                for (int entry = poses[k]->Find(node); entry >= 0; entry = poses[k]->Find(node)) {
                    poses[k]->Remove(entry);
                    changed = true;
                }
        } else if (IsCharacterObject(object)) {
            // Nodes that survive drop their records of this character.
            ZozCharacter* character = static_cast<ZozCharacter*>(object);
            ZozArray<ZozNode*> nodes;
            NodesOfCharacter(*character, nodes);
            for (int k = 0; k < nodes.GetCount(); ++k) {
                ZozNode* node = nodes[k];
                if (InDestructionSet(marked, ZozObjectOf(node)))
                    continue;
                for (int r = node->GetCharacterLinkCount() - 1; r >= 0; --r) {
                    ZozCharacter* named = nullptr;
                    int type = 0, id = 0, sub = 0;
                    if (node->GetCharacterLink(r, &named, &type, &id, &sub) && named == character) {
                        node->RemoveCharacterLink(named, type, id, sub);
                        changed = true;
                    }
                }
            }
        }
    }
    return changed;
}

// Every connection of the thumbnail's root, of the four kinds.
int ThumbnailConnectionCount(const ZozObject& thumbnail)
{
    const ZozProperty& root = thumbnail.mRootProperty;
    return root.GetSrcObjectCount() + root.GetDstObjectCount() + root.GetSrcPropertyCount() +
           root.GetDstPropertyCount();
}

// Wipe mode back off and the destroying-scene mode left on a path that unwinds before the end.
class ForceKillGuard
{
public:
    explicit ForceKillGuard(ZozManager* manager) : mManager(manager) {}
    ~ForceKillGuard()
    {
        if (mDone)
            return;
        ZozObject::SetWipeMode(false);
        if (mManager && mEntered)
            mManager->DecreaseDestroyingSceneFlag();
    }
    ForceKillGuard(const ForceKillGuard&) = delete;
    ForceKillGuard& operator=(const ForceKillGuard&) = delete;

    void Enter()
    {
        mManager->IncreaseDestroyingSceneFlag();
        mEntered = true;
    }
    void Leave()
    {
        mEntered = false;
        mManager->DecreaseDestroyingSceneFlag();
    }
    void Done() { mDone = true; }

private:
    ZozManager* mManager;
    bool mEntered = false;
    bool mDone = false;
};

} // namespace

namespace {

// Marks in the cache's entries: one look-up per link followed.
void MarkWithCache(ZozObject* object, ZozArray<ZozObject*>& order, LinkCache& cache)
{
    // One frame per object being walked: where its walk stands, so that the order is the recursive one.
    struct Frame
    {
        int mNext;
        int mEnd;
        int mIndex;
        // The source count of the property at mNext, read when the walk reaches it (-1 before): nothing
        // connects or disconnects while marking.
        int mSources;
    };
    ZozArray<Frame> stack;
    auto begin = [&](ZozObject* target, LinkCache::Entry& entry) {
        if (entry.mMarked)
            return;
        entry.mMarked = true;
        order.Add(target);
        stack.Add(Frame{entry.mStart, entry.mStart + entry.mCount, 0, -1});
    };

    if (!object)
        return;
    begin(object, cache.Get(object));
    while (stack.GetCount() > 0) {
        Frame& frame = stack[stack.GetCount() - 1];
        if (frame.mNext >= frame.mEnd) {
            stack.RemoveLast();
            continue;
        }
        const ZozConnectionPoint* point = cache.Point(frame.mNext);
        if (frame.mSources < 0)
            frame.mSources = point ? point->GetSrcCount() : 0;
        if (frame.mIndex >= frame.mSources) {
            ++frame.mNext;
            frame.mIndex = 0;
            frame.mSources = -1;
            continue;
        }
        ZozObject* owner = OwnerOfPoint(point->GetSrc(frame.mIndex++));
        if (!owner)
            continue;
        LinkCache::Entry& entry = cache.Get(owner);
        if (entry.mMarked)
            continue;
        if (!entry.mCounted) {
            entry.mCounted = true;
            entry.mPending = entry.mDestinations;
        }
        if (entry.mPending-- == 1)
            begin(owner, entry); // may move the stack: frame is not used after this
    }
}

// The scene's members, in member order: its root's object sources, read in one pass.
void MembersOf(ZozScene* scene, ZozArray<ZozObject*>& members)
{
    const ZozPropertyHandle root = scene->mRootProperty.GetPropertyHandle();
    const int count = root.GetSrcCount(nullptr);
    for (int i = 0; i < count; ++i) {
        const ZozPropertyHandle source = root.GetSrc(nullptr, i);
        // An object's connection runs from its root, id 0.
        if (source.GetPage() && source.GetId() == 0)
            if (ZozObject* member = OwnerOfHandle(source))
                members.Add(member);
    }
}

void CleanUpWithCache(ZozScene* scene, ZozArray<ZozObject*>& order, LinkCache& cache)
{
    // The scene, then its members, each marked whatever its count.
    ZozArray<ZozObject*> roots;
    roots.Add(scene);
    MembersOf(scene, roots);
    for (int i = 0; i < roots.GetCount(); ++i)
        MarkWithCache(roots[i], order, cache);

    // Nothing is destroyed here; the records are only reachable with wipe mode off.
    const bool wipe = ZozObject::GetWipeMode();
    ZozObject::SetWipeMode(false);
    if (ForgetPointersAcrossBoundary(order, cache))
        cache.ForgetPoints();
    ZozObject::SetWipeMode(wipe);

    // Roots let go of every survivor; then every survivor reached lets go of the set.
    for (int i = 0; i < roots.GetCount(); ++i)
        CutDestinations(*roots[i], cache, false);
    ZozArray<ZozObject*> survivors;
    cache.ForEach([&survivors](ZozObject* object, const LinkCache::Entry& entry) {
        if (entry.mCounted && !entry.mMarked)
            survivors.Add(object);
    });
    for (int i = 0; i < survivors.GetCount(); ++i)
        CutDestinations(*survivors[i], cache, true);
}

} // namespace

void ZozMarkObject(ZozObject* object, ZozMap<ZozObject*, int>& counts, ZozSet<ZozObject*>& marked,
                   ZozArray<ZozObject*>& order)
{
    // The caller's state in, the walk, and the state out: counts keep only objects reached and not marked.
    LinkCache cache;
    for (auto it = marked.Begin(); it != marked.End(); ++it)
        cache.Get(*it).mMarked = true;
    for (auto it = counts.Begin(); it != counts.End(); ++it) {
        LinkCache::Entry& entry = cache.Get(it->mFirst);
        entry.mCounted = true;
        entry.mPending = it->mSecond;
    }
    const int before = order.GetCount();
    MarkWithCache(object, order, cache);
    for (int i = before; i < order.GetCount(); ++i) {
        marked.Insert(order[i]);
        counts.Remove(order[i]);
    }
    cache.ForEach([&counts](ZozObject* key, const LinkCache::Entry& entry) {
        if (entry.mCounted && !entry.mMarked)
            counts[key] = entry.mPending;
    });
}

void ZozCleanUpConnectionsAtDestructionBoundary(ZozScene* scene, ZozArray<ZozObject*>& order)
{
    if (!scene)
        return;
    LinkCache cache;
    CleanUpWithCache(scene, order, cache);
}

void ZozScene::DetachFromOuterForceKill(const ZozSet<ZozObject*>& marked)
{
    mRootNode = nullptr;
    mAnimationEvaluator = nullptr;
    mCurrentAnimationStack = nullptr;
    if (!mCameraSettings) {
        ReleaseSettings();
        return;
    }
    // The set's connections are wiped by now, so a switcher of the set shows no node to destroy. The producer
    // cameras are outside the set; under wipe mode their nodes go without them, so they go by themselves.
    const ZozGlobalCameraSettings& settings = *mCameraSettings;
    ZozCamera* cameras[] = {settings.GetCameraProducerPerspective(), settings.GetCameraProducerTop(),
                            settings.GetCameraProducerBottom(),      settings.GetCameraProducerFront(),
                            settings.GetCameraProducerBack(),        settings.GetCameraProducerRight(),
                            settings.GetCameraProducerLeft()};
    ReleaseSettings();
    for (ZozCamera* camera : cameras)
        if (camera && GetWipeMode() && !InDestructionSet(marked, camera))
            camera->Destroy();
}

void ZozScene::ForceKill()
{
    ZozManager* manager = GetZozManager();
    ForceKillGuard guard(manager);
    // 1.
    if (manager) {
        guard.Enter();
        manager->UnregisterObject(this);
    }
    // 2 to 4.
    mCurrentAnimationStack = nullptr;
    ReleaseSettings();
    DecreaseTimeWarpSetReferencesAndUpdate(mTakeTimeWarpSets);
    DeleteTakeInfos();
    // 5. A thumbnail that something else holds stays, without its link to this scene's info.
    if (ZozDocumentInfo* info = GetDocumentInfo()) {
        if (ZozThumbnail* thumbnail = info->GetSceneThumbnail()) {
            if (ThumbnailConnectionCount(*thumbnail) <= 1)
                thumbnail->Destroy();
            else
                info->SceneThumbnail.DisconnectSrcObject(thumbnail);
        }
    }
    // 6 to 8.
    SetWipeMode(true);
    ZozArray<ZozObject*> set;
    LinkCache cache;
    CleanUpWithCache(this, set, cache);
    for (int i = 0; i < set.GetCount(); ++i)
        WipeEveryConnection(*set[i], cache);

    // 9. Documents wait; a document's info goes with its document, even when the set holds it too.
    ZozSet<ZozObject*> infos;
    ZozSet<ZozObject*> marked;
    ZozArray<ZozDocument*> documents;
    for (int i = 0; i < set.GetCount(); ++i) {
        ZozObject* object = set[i];
        if (!object->GetClassId().Is(ZozDocument::ClassId))
            continue;
        ZozDocument* document = static_cast<ZozDocument*>(object);
        if (ZozDocumentInfo* info = document->GetDocumentInfo())
            infos.Insert(info);
        if (i == 0)
            continue;
        documents.Add(document);
        if (object->GetClassId().Is(ZozScene::ClassId)) {
            // Made only when a nested scene asks for it.
            if (marked.Empty())
                for (int k = 0; k < set.GetCount(); ++k)
                    marked.Insert(set[k]);
            static_cast<ZozScene*>(object)->DetachFromOuterForceKill(marked);
        }
    }
    ZozArray<ZozScene*> poseScenes;
    for (int i = 1; i < set.GetCount(); ++i) {
        ZozObject* object = set[i];
        if (object->GetClassId().Is(ZozDocument::ClassId) || infos.Find(object))
            continue;
        if (object->GetClassId().Is(ZozCharacterPose::ClassId)) {
            ZozScene* poseScene = static_cast<ZozCharacterPose*>(object)->GetPoseScene();
            // A pose scene the set holds goes as a nested scene.
            if (poseScene && !InDestructionSet(cache, poseScene) && poseScenes.Find(poseScene) < 0)
                poseScenes.Add(poseScene);
        }
        object->Destroy(false);
    }
    for (int i = 0; i < documents.GetCount(); ++i) {
        ZozDocument* document = documents[i];
        if (ZozObjectOf(document)->GetClassId().Is(ZozScene::ClassId)) {
            SetWipeMode(false);
            static_cast<ZozScene*>(document)->ForceKill();
            SetWipeMode(true);
        } else {
            document->Destroy(false);
        }
    }
    // 10. Pose scenes go through their normal destruction.
    if (poseScenes.GetCount() > 0) {
        SetWipeMode(false);
        if (manager)
            guard.Leave();
        for (int i = 0; i < poseScenes.GetCount(); ++i)
            poseScenes[i]->Destroy(false);
        SetWipeMode(true);
        if (manager)
            guard.Enter();
    }
    // 11. The document's part only: the scene's own share was done above.
    mRootNode = nullptr;
    mAnimationEvaluator = nullptr;
    ZozDocument::Destruct(true);
    // 12.
    SetWipeMode(false);
    if (manager)
        guard.Leave();
    guard.Done();
    // 13.
    this->~ZozScene();
    ZozSlabGive(this);
}

} // namespace zudavi
