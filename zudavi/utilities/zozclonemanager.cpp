/*
 * Copies an object together with what it depends on. A walk along source connections fills a set
 * with the dependents, parts attached to a larger owner are taken out, and characters fed by a
 * member are added. The members are then cloned, and a second pass over the same set points the
 * clones' layer elements and connections at one another instead of at the originals. The set is
 * the shared state: it ties each original to its clone, its connection policies and its done
 * marks. Rewiring has to wait for the cloning to finish, because it looks up the clones of other
 * members.
 */
#include "zudavi/utilities/zozclonemanager.h"

#include <cstring>
#include <vector>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// One level of the dependency walk: the object, the depth left for its dependents, and where its walk stands.
struct CloneWalkFrame
{
    // The walk visits the object's root property first and then its descendants. mProperty is the
    // one being read, and an invalid handle there means the object is finished.
    ZozObject* mObject;
    int mDepth;
    ZozPropertyHandle mRoot;
    ZozPropertyHandle mProperty;
    int mStage; // 0 source objects, 1 source properties
    // Next source to read in the current stage; it goes back to 0 when the stage or the property
    // changes.
    int mIndex;
};

// Applies the criteria to an object reached as the owner of a source property, since the list of
// source properties is not filtered by criteria as the list of source objects is. Criteria without
// a query accept every owner.
bool CloneWalkAccepts(const ZozCriteria& criteria, ZozObject* owner)
{
    ZozQuery* query = criteria.GetQuery();
    return !query || query->IsValid(owner->mRootProperty.GetPropertyHandle());
}

// Records a clone made outside the manager's own loop. The first record for a source wins: a known
// source, a null source or a null set changes nothing. The new entry carries both source policy
// bits, so the second pass of Clone rewires this clone like the others.
void CloneAddCloneSetEntry(void* cloneSet, const ZozObject* source, ZozObject* clone)
{
    auto* set = static_cast<ZozCloneManager::CloneSet*>(cloneSet);
    ZozObject* key = const_cast<ZozObject*>(source);
    if (!set || !key || set->Find(key))
        return;
    ZozCloneManager::CloneSetElement element(ZozCloneManager::sConnectToClone, ZozCloneManager::sConnectToOriginal,
                                             ZozObject::eDeepClone);
    element.mClone = clone;
    set->Insert(key, element);
}

// Only the first destination of the class counts, even where the object feeds several. Callers
// test the answer for null.
ZozObject* CloneFirstDestination(const ZozObject* object, const ZozClassId& classId)
{
    return object->mRootProperty.GetDstObject(ZozCriteria::ObjectType(classId), 0);
}

// The clone the set records for the object, when it is of class T; null otherwise (an object outside the set
// included).
template <typename T> T* CloneInSetAs(const ZozCloneManager::CloneSet& set, ZozObject* object)
{
    const ZozCloneManager::CloneSetEntry* entry = object ? set.Find(object) : nullptr;
    return entry ? ZozCloneObjectAs<T>(entry->GetValue().mClone) : nullptr;
}

// Overwrites the clone's direct array in place: entry j becomes the clone of the member's entry j when that clone
// is a T. False when the clone's array is missing or of another count.
template <typename T>
bool CloneRemapDirectArray(const ZozLayerElementArrayTemplate<T*>& from, ZozLayerElementArrayTemplate<T*>* to,
                           const ZozCloneManager::CloneSet& set)
{
    const int count = from.GetCount();
    if (!to || to->GetCount() != count)
        return false;
    // Contents kept: every entry is read before it is replaced.
    T** items = to->GetLocked(ZozLayerElementArray::eReadLock);
    if (!items)
        return false;
    // An entry whose object is outside the set, or whose clone is not a T, becomes null; the
    // original is not kept. With entries A, B, A and only A cloned as A', the array ends as A',
    // null, A'. The count and order stay, so indices into the array keep their meaning.
    for (int j = 0; j < count; ++j)
        items[j] = CloneInSetAs<T>(set, ZozObjectOf(from.GetAt(j)));
    to->Release(&items);
    return true;
}

// The flags a clone's property takes over from the member's, in this order.
const uint32_t kCloneTakenFlags[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x40, 0x20};

// Equal hierarchical names, comparing the plain names first: most pairs differ there, or have no parent below
// the root.
bool CloneSameHierarchicalName(const ZozProperty& a, const ZozProperty& b)
{
    if (std::strcmp(a.GetNameAsCStr(), b.GetNameAsCStr()) != 0)
        return false;
    // Equal plain names settle the matter only when both properties sit directly below the root.
    // If either one is nested, two properties of the same name may have different parents, so the
    // full names are compared.
    const ZozPropertyHandle pa = a.GetPropertyHandle().GetParent();
    const ZozPropertyHandle pb = b.GetPropertyHandle().GetParent();
    const bool topA = !pa.Valid() || pa.GetId() == 0;
    const bool topB = !pb.Valid() || pb.GetId() == 0;
    if (topA && topB)
        return true;
    return a.GetHierarchicalName() == b.GetHierarchicalName();
}

// One step of a walk that begins at the root property itself. Past the last descendant the handle
// is no longer valid, which ends the loop in CloneConnections.
ZozPropertyHandle CloneNextProperty(const ZozPropertyHandle& root, const ZozPropertyHandle& current)
{
    return current == root ? root.GetFirstDescendent() : root.GetNextDescendent(current);
}

// The member property's destinations outside the set, kept on the clone's property: a scene is not taken (the
// container places the clone) nor the root node of the last scene met, nor what the clone's property has already,
// nor members of the set or their clones.
bool CloneKeepDestinations(const ZozCloneManager& manager, const ZozProperty& from, ZozProperty& to,
                           const ZozCloneManager::CloneSet& set)
{
    bool result = true;
    ZozSet<ZozObject*> present;
    // Taken before anything is connected, so it holds what the clone's property had on entry.
    for (int i = 0; i < to.GetDstObjectCount(); ++i)
        present.Insert(to.GetDstObject(i));
    ZozSet<ZozObject*> clones;
    ZozObject* sceneRoot = nullptr;
    for (int i = 0; i < from.GetDstObjectCount(); ++i) {
        ZozObject* destination = from.GetDstObject(i);
        if (!destination || manager.NeedToBeExcluded(destination))
            continue;
        if (ZozScene* scene = ZozCloneObjectAs<ZozScene>(destination)) {
            // Remembered so that the root node is skipped when it comes later in the list. While
            // no scene has been met this is null, which matches no destination, as null ones are
            // skipped above.
            sceneRoot = ZozObjectOf(scene->GetRootNode());
            continue;
        }
        if (destination == sceneRoot || present.Find(destination))
            continue;
        if (const ZozCloneManager::CloneSetEntry* entry = set.Find(destination)) {
            // The member's destinations can include clones as well as originals. Noting the clone
            // here lets the check below drop it if it turns up later in the list.
            if (entry->GetValue().mClone)
                clones.Insert(entry->GetValue().mClone);
            continue;
        }
        if (clones.Find(destination))
            continue;
        // The call stands to the left of the && so that an earlier failure does not keep the
        // remaining destinations from being connected.
        result = to.ConnectDstObject(destination) && result;
    }
    for (int i = 0; i < from.GetDstPropertyCount(); ++i) {
        const ZozProperty destination = from.GetDstProperty(i);
        ZozObject* owner = destination.GetZozObject();
        if (!destination.IsValid() || (owner && (manager.NeedToBeExcluded(owner) || set.Find(owner))))
            continue;
        bool named = false;
        for (int j = 0; j < to.GetDstPropertyCount() && !named; ++j)
            named = std::strcmp(to.GetDstProperty(j).GetNameAsCStr(), destination.GetNameAsCStr()) == 0;
        if (!named)
            result = to.ConnectDstProperty(destination) && result;
    }
    return result;
}

} // namespace

// Adds what the object depends on, directly or through others, and returns how many objects were
// new to the set. The start object is not added unless a connection leads back to it. Depth 1
// gives the direct sources only, depth 2 their sources as well; a null object or a depth outside 1
// to sMaximumCloneDepth adds nothing and returns 0. Objects already in the set on entry are
// neither counted nor walked.
int ZozDependenciesHelper::AddDependents(ZozSet<ZozObject*>& set, ZozObject* object, const ZozCriteria& criteria,
                                         int depth) const
{
    if (!object || depth < 1 || depth > ZozCloneManager::sMaximumCloneDepth)
        return 0;
    const int before = set.GetSize();
    // The order of a recursive walk, kept on an explicit stack: at most 255 frames deep.
    std::vector<CloneWalkFrame> stack;
    auto push = [&stack](ZozObject* o, int d) {
        const ZozPropertyHandle root = o->mRootProperty.GetPropertyHandle();
        stack.push_back({o, d, root, root, 0, 0});
    };
    push(object, depth);
    while (!stack.empty()) {
        // This reference dies when push grows the vector. Each push below is therefore the last
        // use of the stack in its turn, and mIndex is advanced before it, so that the frame
        // resumes at the next source once the pushed one is done.
        CloneWalkFrame& frame = stack.back();
        if (!frame.mProperty.Valid()) {
            stack.pop_back();
            continue;
        }
        const ZozProperty property(frame.mProperty);
        const int childDepth = frame.mDepth - 1;
        if (frame.mStage == 0) {
            if (frame.mIndex < property.GetSrcObjectCount(criteria)) {
                ZozObject* source = property.GetSrcObject(criteria, frame.mIndex++);
                // Only a newly inserted object is walked, which is what ends the walk on circular
                // connections. With no depth left the object is still collected, but its own
                // sources are not looked at.
                if (source && set.Insert(source).mSecond && childDepth >= 1)
                    push(source, childDepth);
                continue;
            }
            frame.mStage = 1;
            frame.mIndex = 0;
        }
        if (frame.mIndex < property.GetSrcPropertyCount()) {
            const ZozProperty sourceProperty = property.GetSrcProperty(frame.mIndex++);
            ZozObject* owner = sourceProperty.GetZozObject();
            // The owner of the source property is the dependent, not the property. One that the
            // criteria reject is neither added nor walked, so what lies behind it is not reached
            // by this path.
            if (owner && !set.Find(owner) && CloneWalkAccepts(criteria, owner)) {
                set.Insert(owner);
                if (childDepth >= 1)
                    push(owner, childDepth);
            }
            continue;
        }
        // Both stages are done for this property, so the walk moves to the next one in the
        // object's tree. After the last one the handle is invalid and the check at the top of the
        // loop pops the frame.
        frame.mProperty = frame.mProperty == frame.mRoot ? frame.mRoot.GetFirstDescendent()
                                                         : frame.mRoot.GetNextDescendent(frame.mProperty);
        frame.mStage = 0;
        frame.mIndex = 0;
    }
    return set.GetSize() - before;
}

// Uses a set that lives only for the call, so the caller gets the object's clone but no record of
// the dependents' clones.
ZozObject* ZozCloneManager::Clone(const ZozObject* object, ZozObject* container)
{
    return Clone(object, static_cast<CloneSet*>(nullptr), container);
}

// Builds the set in steps: dependents, the object itself, characters with their inputs, and last
// the removal of excluded parts. A caller who passes a set gets the originals with their clones
// back in it. A null object gives null.
ZozObject* ZozCloneManager::Clone(const ZozObject* object, CloneSet* cloneSet, ZozObject* container)
{
    if (!object)
        return nullptr;
    CloneSet local;
    CloneSet& set = cloneSet ? *cloneSet : local;
    ZozCloneManager manager;
    // Comes before AddDependents, which reads mSameScene to decide whether animation layers and
    // stacks have to be taken along.
    manager.CheckIfCloneOnSameScene(object, container);
    const CloneSetElement element(sConnectToClone, sConnectToOriginal, ZozObject::eDeepClone);
    const ZozCriteria all = ZozCriteria::ObjectType(ZozObject::ClassId);
    ZozObject* key = const_cast<ZozObject*>(object);
    manager.AddDependents(set, object, element, all, sMaximumCloneDepth);
    // The walk leaves out its start object, so it is added here; the lookup at the end needs its
    // entry.
    set.Insert(key, element);

    // Collected first and applied after the loop, so the set is not changed while it is being
    // iterated.
    ZozArray<ZozObject*> excluded;
    ZozArray<ZozObject*> indirect;
    for (CloneSet::Iterator it = set.Begin(); it != set.End(); ++it) {
        if (manager.NeedToBeExcluded(it->mFirst))
            excluded.Add(it->mFirst);
        else
            manager.LookForIndirectDependent(it->mFirst, set, indirect);
    }
    for (int i = 0; i < indirect.GetCount(); ++i) {
        manager.AddDependents(set, indirect[i], element, all, sMaximumCloneDepth);
        set.Insert(indirect[i], element);
    }
    for (int i = 0; i < excluded.GetCount(); ++i)
        set.Remove(excluded[i]);

    // A failure answers null rather than the source: a caller must not mistake the original for its clone.
    if (!manager.Clone(set, container))
        return nullptr;
    // The object may itself have been taken out as an excluded part, for example a cluster still
    // attached to a deformer. There is no entry then and the answer is null.
    const CloneSetEntry* entry = set.Find(key);
    return entry ? entry->GetValue().mClone : nullptr;
}

// Works in two passes: the first makes the clones, the second rewires them. If a mesh is cloned
// before its material, the material's clone does not exist yet, so the mesh can be pointed at it
// only in the second pass. A failed member does not stop the others but makes the result false; an
// empty set succeeds.
bool ZozCloneManager::Clone(CloneSet& cloneSet, ZozObject* container) const
{
    if (cloneSet.Empty())
        return true;
    bool result = true;
    // Records stay where they are while clones add entries for their parts; entries added behind the walk come
    // with their clones.
    for (CloneSet::Iterator it = cloneSet.Begin(); it != cloneSet.End(); ++it) {
        ZozObject* member = it->mFirst;
        CheckIfCloneOnSameScene(member, container);
        // A clone already on record, from the caller or from a part's owner, is kept and not made
        // again. It still goes through the second pass.
        if (it->mSecond.mClone)
            continue;
        ZozObject* clone = member ? member->Clone(it->mSecond.mCloneType, container, &cloneSet) : nullptr;
        it->mSecond.mClone = clone;
        if (!clone)
            result = false;
    }
    for (CloneSet::Iterator it = cloneSet.Begin(); it != cloneSet.End(); ++it) {
        // Both calls run before their results are combined, so a failure in the layer elements
        // does not leave the entry's connections undone.
        const bool layers = ReAssignLayerElements(*it.GetRecord(), cloneSet);
        const bool connections = CloneConnections(*it.GetRecord(), cloneSet);
        result = result && layers && connections;
    }
    return result;
}

// Walks into a set of its own that starts empty, so objects already in the clone set do not cut
// the walk short. Each object found is then entered with the given policies.
void ZozCloneManager::AddDependents(CloneSet& cloneSet, const ZozObject* object, const CloneSetElement& element,
                                    const ZozCriteria& criteria, int depth) const
{
    ZozSet<ZozObject*> dependents;
    ZozDependenciesHelper().AddDependents(dependents, const_cast<ZozObject*>(object), criteria, depth);
    for (ZozSet<ZozObject*>::Iterator it = dependents.Begin(); it != dependents.End(); ++it) {
        ZozObject* dependent = *it;
        // Animation of another scene travels with its layer and stack.
        if (!mSameScene && ZozCloneObjectAs<ZozAnimCurveNode>(dependent)) {
            // The layer is a destination of the curve node and the stack a destination of the
            // layer, while the walk follows sources only, so it would not reach either from here.
            if (ZozObject* layer = CloneFirstDestination(dependent, ZozAnimLayer::ClassId)) {
                cloneSet.Insert(layer, element);
                if (ZozObject* stack = CloneFirstDestination(layer, ZozAnimStack::ClassId))
                    cloneSet.Insert(stack, element);
            }
        }
        cloneSet.Insert(dependent, element);
    }
}

// Finds characters that have a property fed by the object's root property. The walk along sources
// misses them because they lie on the destination side. The set is only read and the finds go into
// the array, since the caller is iterating the set at that moment.
void ZozCloneManager::LookForIndirectDependent(const ZozObject* object, const CloneSet& cloneSet,
                                               ZozArray<ZozObject*>& found)
{
    if (!object)
        return;
    const ZozProperty& root = object->mRootProperty;
    for (int i = 0; i < root.GetDstPropertyCount(); ++i) {
        ZozObject* owner = root.GetDstProperty(i).GetZozObject();
        ZozCharacter* character = ZozCloneObjectAs<ZozCharacter>(owner);
        if (!character || cloneSet.Find(owner) || found.Find(owner) >= 0)
            continue;
        // The character's input object comes along, placed ahead of the character. If it is
        // already in the set or the array, the character is added alone.
        ZozObject* input = character->GetInputObject();
        if (input && !cloneSet.Find(input) && found.Find(input) < 0)
            found.Add(input);
        found.Add(owner);
    }
}

// True for a part still attached to its owner: a deformer on a geometry, a cluster on a deformer,
// a blend shape channel whose blend shape is on a geometry, or a shape in such a channel. Clone
// takes these out of the set, and the connection code skips them as source or destination objects.
// A detached part is treated like any other object, and null gives false.
bool ZozCloneManager::NeedToBeExcluded(const ZozObject* object) const
{
    ZozObject* self = const_cast<ZozObject*>(object);
    if (!self)
        return false;
    const ZozCriteria geometries = ZozCriteria::ObjectType(ZozGeometry::ClassId);
    // Follows the chain from a channel to its first blend shape and on to a geometry; a break at
    // either step gives false.
    auto blendShapeOnGeometry = [&geometries](const ZozObject* channel) {
        ZozObject* blendShape = CloneFirstDestination(channel, ZozBlendShape::ClassId);
        return blendShape && blendShape->mRootProperty.GetDstObjectCount(geometries) > 0;
    };
    if (ZozCloneObjectAs<ZozDeformer>(self))
        return self->mRootProperty.GetDstObjectCount(geometries) > 0;
    // A cluster needs only a deformer, whether or not that deformer is on a geometry. So a
    // deformer without a geometry stays in the set while its clusters are taken out.
    if (ZozCloneObjectAs<ZozCluster>(self))
        return self->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(ZozDeformer::ClassId)) > 0;
    if (ZozCloneObjectAs<ZozShape>(self)) {
        const ZozCriteria channels = ZozCriteria::ObjectType(ZozBlendShapeChannel::ClassId);
        // A shape can feed several channels; one that leads to a geometry is enough.
        for (int i = 0; i < self->mRootProperty.GetDstObjectCount(channels); ++i)
            if (blendShapeOnGeometry(self->mRootProperty.GetDstObject(channels, i)))
                return true;
        return false;
    }
    if (ZozCloneObjectAs<ZozBlendShapeChannel>(self))
        return blendShapeOnGeometry(self);
    return false;
}

// Finds out whether the clone will live in a document the object already belongs to, and keeps the
// answer in mSameScene. Once true it stays true for this manager, so one member that shares the
// document decides for all those checked later.
bool ZozCloneManager::CheckIfCloneOnSameScene(const ZozObject* object, const ZozObject* container) const
{
    if (!object || mSameScene)
        return true;
    // Without a container there is no other scene to go to, so this counts as the same scene.
    if (!container) {
        mSameScene = true;
        return true;
    }
    const ZozCriteria documents = ZozCriteria::ObjectType(ZozDocument::ClassId);
    const int count = object->mRootProperty.GetDstObjectCount(documents);
    // An object in no document cannot settle the question; mSameScene stays false and a later
    // member may still set it.
    if (count == 0)
        return false;
    const bool containerIsDocument = ZozCloneObjectAs<ZozDocument>(const_cast<ZozObject*>(container)) != nullptr;
    for (int i = 0; i < count && !mSameScene; ++i) {
        ZozObject* document = object->mRootProperty.GetDstObject(documents, i);
        // A container that is a document is compared directly; any other container must itself be
        // connected to the object's document. The loop stops at the first match, so a later
        // document cannot turn the answer back to false.
        mSameScene =
            containerIsDocument ? document == container : container->mRootProperty.IsConnectedDstObject(document);
    }
    return mSameScene;
}

// Points the material and texture arrays of a cloned layer container at the clones in the set. A
// member that is not a layer container has nothing to do and succeeds; one without a clone fails.
bool ZozCloneManager::ReAssignLayerElements(CloneSetEntry& entry, const CloneSet& cloneSet) const
{
    ZozObject* member = entry.GetKey();
    CloneSetElement& element = entry.GetValue();
    if (!member || !element.mClone)
        return false;
    const ZozLayerContainer* from = ZozCloneObjectAs<ZozLayerContainer>(member);
    if (element.mLayerElementsDone || !from)
        return true;
    ZozLayerContainer* to = ZozCloneObjectAs<ZozLayerContainer>(element.mClone);
    if (!to)
        return false;
    // Marked before the work starts, so an entry is handled once, even if the set goes through
    // Clone again.
    element.mLayerElementsDone = true;

    for (int i = 0; i < from->GetLayerCount(ZozLayerElement::eMaterial); ++i) {
        const ZozLayer* layer = from->GetLayer(i, ZozLayerElement::eMaterial);
        const ZozLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
        if (!materials || materials->GetDirectArray().GetCount() == 0)
            continue;
        // The clone's layer is fetched with the same index and type, so its layers must stand in
        // the same order as the member's. A missing layer or an array of another length ends the
        // function with false.
        ZozLayer* cloneLayer = to->GetLayer(i, ZozLayerElement::eMaterial);
        ZozLayerElementMaterial* cloneMaterials = cloneLayer ? cloneLayer->GetMaterials() : nullptr;
        if (!CloneRemapDirectArray(materials->GetDirectArray(),
                                   cloneMaterials ? &cloneMaterials->GetDirectArray() : nullptr, cloneSet))
            return false;
    }
    for (int i = 0; i < from->GetLayerCount(); ++i) {
        const ZozLayer* layer = from->GetLayer(i);
        if (!layer)
            continue;
        // Both ends of the range are included. Each texture channel has its own array, and one
        // that is absent or empty in the member asks nothing of the clone.
        for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
             ++channel) {
            const auto type = static_cast<ZozLayerElement::EType>(channel);
            const ZozLayerElementTexture* textures = layer->GetTextures(type);
            if (!textures || textures->GetDirectArray().GetCount() == 0)
                continue;
            ZozLayer* cloneLayer = to->GetLayer(i);
            ZozLayerElementTexture* cloneTextures = cloneLayer ? cloneLayer->GetTextures(type) : nullptr;
            if (!CloneRemapDirectArray(textures->GetDirectArray(),
                                       cloneTextures ? &cloneTextures->GetDirectArray() : nullptr, cloneSet))
                return false;
        }
    }
    return true;
}

// Repeats the member's connections on its clone, as the entry's policies direct. With both source
// bits set, a source that has a clone in the set is replaced by that clone, and one outside the
// set is connected as it is. With both policies at 0 nothing is connected and the call succeeds.
bool ZozCloneManager::CloneConnections(CloneSetEntry& entry, const CloneSet& cloneSet) const
{
    ZozObject* member = entry.GetKey();
    CloneSetElement& element = entry.GetValue();
    if (!member || !element.mClone)
        return false;
    if ((element.mSourcePolicy == 0 && element.mDestinationPolicy == 0) || element.mConnectionsDone)
        return true;
    element.mConnectionsDone = true;
    ZozObject* clone = element.mClone;
    const bool toClones = (element.mSourcePolicy & sConnectToClone) != 0;
    const bool toOriginals = (element.mSourcePolicy & sConnectToOriginal) != 0;
    const bool keepDestinations = (element.mDestinationPolicy & sConnectToOriginal) != 0;
    bool result = true;

    const ZozPropertyHandle memberRoot = member->mRootProperty.GetPropertyHandle();
    const ZozPropertyHandle cloneRoot = clone->mRootProperty.GetPropertyHandle();
    // Walks the two property trees in step and ends with the shorter one. Connections are copied
    // only where the names at the same position agree, so a clone with a different tree does not
    // get them on the wrong property.
    for (ZozPropertyHandle m = memberRoot, c = cloneRoot; m.Valid() && c.Valid();
         m = CloneNextProperty(memberRoot, m), c = CloneNextProperty(cloneRoot, c)) {
        ZozProperty from(m);
        ZozProperty to(c);
        if (CloneSameHierarchicalName(from, to)) {
            for (int i = 0; i < from.GetSrcObjectCount(); ++i) {
                ZozObject* source = from.GetSrcObject(i);
                // Attached parts are not connected from here: neither the original nor a clone of
                // it is added to the clone's property.
                if (!source || NeedToBeExcluded(source))
                    continue;
                const CloneSetEntry* found = toClones ? cloneSet.Find(source) : nullptr;
                if (found && found->GetValue().mClone) {
                    // A copy may have taken the source itself (a cluster its link): its clone takes that place.
                    if (to.IsConnectedSrcObject(source))
                        to.DisconnectSrcObject(source);
                    result = to.ConnectSrcObject(found->GetValue().mClone) && result;
                    continue;
                }
                // In the set but without a clone means that its cloning failed. That is reported,
                // yet the original is still connected when the policy allows it.
                if (found)
                    result = false;
                if (toOriginals)
                    result = to.ConnectSrcObject(source) && result;
            }
            for (int i = 0; i < from.GetSrcPropertyCount(); ++i) {
                const ZozProperty source = from.GetSrcProperty(i);
                if (!source.IsValid())
                    continue;
                // The set is keyed by objects, so the property's owner is looked up first and the
                // property is then found again on the owner's clone.
                ZozObject* owner = source.GetZozObject();
                const CloneSetEntry* found = toClones && owner ? cloneSet.Find(owner) : nullptr;
                if (found && found->GetValue().mClone) {
                    // The same property of the owner's clone; without one the member's own, as bit 1 would.
                    const ZozPropertyHandle matching = found->GetValue().mClone->mRootProperty.GetPropertyHandle().Find(
                        source.GetHierarchicalName().Buffer(), ZozProperty::sHierarchicalSeparator, true);
                    if (matching.Valid()) {
                        result = to.ConnectSrcProperty(ZozProperty(matching)) && result;
                        continue;
                    }
                } else if (found) {
                    result = false;
                }
                if (toOriginals)
                    result = to.ConnectSrcProperty(source) && result;
            }
            if (keepDestinations)
                result = CloneKeepDestinations(*this, from, to, cloneSet) && result;
        }
        for (uint32_t flag : kCloneTakenFlags) {
            // The result never turns back to true, so after the first failed connection neither
            // this property nor the later ones take over flags.
            if (!result)
                break;
            const auto f = static_cast<ZozPropertyFlags::EFlags>(flag);
            const bool value = from.GetFlag(f);
            if (to.GetFlag(f) != value)
                to.ModifyFlag(f, value);
        }
    }
    return result;
}

// Hands the geometry code a pointer to the function that records clones. The set travels through
// it as a void pointer, so the table can be used without knowing the clone manager's types.
void ZozFillCloneManagerGeometryServices(ZozGeometryServices& table)
{
    table.mAddCloneSetEntry = &CloneAddCloneSetEntry;
}

} // namespace zudavi
