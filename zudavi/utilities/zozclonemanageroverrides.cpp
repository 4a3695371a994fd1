// The clones of the scene-graph classes whose copies need the clone manager: the scene, the character, the
// character pose, and the library's asset clone.

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozclonemanager.h"

namespace zudavi {

namespace {

typedef ZozCloneManager::CloneSet CloneSet;
typedef ZozCloneManager::CloneSetEntry CloneSetEntry;

// ZozScene::Clone looks the cloned root up by this name, so the lookup depends on the clone
// keeping the name of its source.
const char kClonedRootNodeName[] = "RootNode";

// A new object of the source's class and name in the container, when it is a T; anything else made is destroyed.
template <typename T> T* CloneCreateLike(const ZozObject& source, ZozObject* container)
{
    // A source without a manager yields null, which callers take as a failed clone.
    ZozManager* manager = source.GetZozManager();
    ZozObject* made =
        manager ? manager->CreateNewObjectFromClassId(source.GetClassId(), source.GetName(), container, nullptr)
                : nullptr;
    T* typed = ZozCloneObjectAs<T>(made);
    if (made && !typed)
        made->Destroy();
    return typed;
}

// A scene with every member it holds, first member first.
void CloneDestroySceneWithMembers(ZozScene* scene)
{
    if (!scene)
        return;
    // The member at index 0 is fetched anew on each pass because destroying one member can take
    // others with it. With 5 members, if the first takes 2 more along, the count drops to 2 and
    // the loop goes on from there.
    for (int count = scene->mRootProperty.GetSrcObjectCount(); count > 0;) {
        ZozObject* first = scene->mRootProperty.GetSrcObject(0);
        if (!first)
            break;
        first->Destroy();
        const int left = scene->mRootProperty.GetSrcObjectCount();
        // A member that stays connected after its destruction would be met again.
        if (left >= count)
            break;
        count = left;
    }
    scene->Destroy();
}

// The node a character clone names for node: see ZozCharacter::Clone.
ZozNode* CloneMapNode(ZozNode* node, CloneSet* set, ZozObject* container)
{
    if (!node)
        return nullptr;
    // Without a set the node is cloned on its own, with its dependents, through a set that lasts
    // for this call.
    if (!set)
        return ZozCloneObjectAs<ZozNode>(ZozCloneManager::Clone(node, container));
    // With a set, only its entries are cloned: a node outside it maps to null, so the character
    // clone's link stays without a node.
    CloneSetEntry* entry = set->Find(node);
    if (!entry)
        return nullptr;
    if (ZozNode* clone = ZozCloneObjectAs<ZozNode>(entry->GetValue().mClone))
        return clone;
    // The entry's record stays where it is while the node's clone adds entries of its own.
    ZozNode* clone = ZozCloneObjectAs<ZozNode>(node->Clone(entry->GetValue().mCloneType, container, set));
    // Recording the clone lets the next link or effector that names this node get the same clone
    // instead of a second one.
    entry->GetValue().mClone = clone;
    return clone;
}

} // namespace

// The requested type is ignored: members are entered as deep clones connected to each other's
// clones. The container only receives the finished scene, so a failure leaves nothing connected to
// it.
ZozObject* ZozScene::Clone(ECloneType /*type*/, ZozObject* container, void* cloneSet) const
{
    ZozManager* manager = GetZozManager();
    ZozScene* scene = manager ? ZozScene::Create(manager, GetName()) : nullptr;
    if (!scene)
        return nullptr;
    scene->Copy(*this);
    // The new scene's own root gives way to the clone of the source's root. The pointer is cleared
    // first so that the scene does not refer to a node being destroyed.
    if (ZozObject* root = ZozObjectOf(scene->mRootNode)) {
        scene->mRootNode = nullptr;
        root->Destroy();
    }

    CloneSet local;
    // A caller's set keeps the member-to-clone mapping after the call; the local one is dropped
    // with it.
    CloneSet& set = cloneSet ? *static_cast<CloneSet*>(cloneSet) : local;
    ZozCloneManager cloner;
    const ZozCloneManager::CloneSetElement element(ZozCloneManager::sConnectToClone, 0, eDeepClone);
    const ZozCriteria all = ZozCriteria::ObjectType(ZozObject::ClassId);
    const ZozObject* settings = ZozObjectOf(const_cast<ZozScene*>(this)->GetGlobalSettings());
    ZozArray<ZozObject*> excluded;
    ZozArray<ZozObject*> indirect;
    for (int i = 0; i < mRootProperty.GetSrcObjectCount(); ++i) {
        ZozObject* member = mRootProperty.GetSrcObject(i);
        if (!member || member == settings)
            continue;
        // An excluded member is still walked below, so its dependents enter the set even though it
        // is taken out later itself.
        if (cloner.NeedToBeExcluded(member))
            excluded.Add(member);
        else
            cloner.LookForIndirectDependent(member, set, indirect);
        // A member may already be here, entered by the caller or as a dependent of an earlier
        // member; its entry and policies are then kept.
        if (!set.Find(member)) {
            cloner.AddDependents(set, member, element, all, ZozCloneManager::sMaximumCloneDepth);
            set.Insert(member, element);
        }
    }
    // Removal waits until the loop over the members is over, since the walk from a later member
    // could enter an excluded object again.
    for (int i = 0; i < excluded.GetCount(); ++i)
        set.Remove(excluded[i]);
    for (int i = 0; i < indirect.GetCount(); ++i) {
        cloner.AddDependents(set, indirect[i], element, all, ZozCloneManager::sMaximumCloneDepth);
        set.Insert(indirect[i], element);
    }

    // Members are connected to the new scene as their clones are made, so a partial failure leaves
    // some of them inside it.
    if (!cloner.Clone(set, scene)) {
        // The clones placed in the new scene go with it: the set must not keep them.
        for (CloneSet::Iterator it = set.Begin(); it != set.End(); ++it)
            if (it->mSecond.mClone && scene->mRootProperty.IsConnectedSrcObject(it->mSecond.mClone))
                it->mSecond.mClone = nullptr;
        CloneDestroySceneWithMembers(scene);
        return nullptr;
    }
    if (container)
        container->mRootProperty.ConnectSrcObject(scene);
    // Only now does the root's clone exist among the scene's members.
    scene->mRootNode = ZozCloneObjectAs<ZozNode>(scene->mRootProperty.FindSrcObject(kClonedRootNodeName));
    return scene;
}

// Deep clones also carry over the control set, with each node replaced by its clone; other clone
// types go to the parent class.
ZozObject* ZozCharacter::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    if (type != eDeepClone)
        return ParentClass::Clone(type, container, cloneSet);
    auto* set = static_cast<CloneSet*>(cloneSet);
    CloneSetEntry* own = set ? set->Find(const_cast<ZozCharacter*>(this)) : nullptr;
    // The character may have been cloned already while another member's clone was being made; that
    // clone is reused.
    if (own && ZozCloneObjectAs<ZozCharacter>(own->GetValue().mClone))
        return own->GetValue().mClone;
    ZozCharacter* clone = CloneCreateLike<ZozCharacter>(*this, container);
    if (!clone)
        return nullptr;
    clone->Copy(*this);
    // Recorded before any node is cloned, so that a node whose cloning leads back to this
    // character finds this clone and does not start another.
    if (own)
        own->GetValue().mClone = clone;

    const ZozControlSet* from = GetControlSet();
    ZozControlSet* to = clone->GetControlSet();
    if (!from || !to)
        return clone;
    for (int id = 0; id < sNodeIdCount; ++id) {
        ZozControlSetLink link;
        if (!from->GetControlSetLink(id, &link))
            continue;
        // The rest of the link is carried over unchanged; only the node is swapped for its clone.
        link.mNode = CloneMapNode(link.mNode, set, container);
        to->SetControlSetLink(id, link);
    }
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id) {
        ZozEffector effector;
        if (!from->GetEffector(id, &effector))
            continue;
        effector.mNode = CloneMapNode(effector.mNode, set, container);
        to->SetEffector(id, effector);
    }
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id) {
        for (int aux = 0; aux <= ZozEffector::eLastSet; ++aux) {
            ZozNode* node = nullptr;
            // Empty auxiliary slots are skipped, so the clone's slot is left as Copy made it.
            if (from->GetEffectorAux(id, &node, aux) && node)
                to->SetEffectorAux(id, CloneMapNode(node, set, container), aux);
        }
    }
    return clone;
}

// Only a deep clone gets a pose scene of its own, built apart from the caller's set; other types
// go to the parent class.
ZozObject* ZozCharacterPose::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    if (type != eDeepClone)
        return ParentClass::Clone(type, container, cloneSet);
    auto* set = static_cast<CloneSet*>(cloneSet);
    CloneSetEntry* own = set ? set->Find(const_cast<ZozCharacterPose*>(this)) : nullptr;
    if (own && ZozCloneObjectAs<ZozCharacterPose>(own->GetValue().mClone))
        return own->GetValue().mClone;
    ZozCharacterPose* clone = CloneCreateLike<ZozCharacterPose>(*this, container);
    if (!clone)
        return nullptr;
    clone->Copy(*this);
    if (own)
        own->GetValue().mClone = clone;
    // Whatever pose scene the clone holds after Copy is dropped before the pointer is set again.
    // If cloning the scene fails, the pose clone is still returned, without one.
    clone->DestroyPoseScene();
    if (mPoseScene)
        clone->mPoseScene = ZozCloneObjectAs<ZozScene>(mPoseScene->Clone(eDeepClone, nullptr, nullptr));
    return clone;
}

void ZozCharacterPose::Clone(const ZozScene* sourceScene, ECloneType type, ZozObject* container, void* cloneSet)
{
    // Cloned before the old scene goes: the source may be that very scene.
    ZozObject* made = sourceScene ? sourceScene->Clone(type, container, cloneSet) : nullptr;
    // A null source or a failed clone leaves the pose without a scene, and the old one is
    // destroyed all the same.
    ZozScene* old = mPoseScene;
    mPoseScene = ZozCloneObjectAs<ZozScene>(made);
    if (made && !mPoseScene)
        made->Destroy();
    CloneDestroySceneWithMembers(old);
}

// Makes reference clones of the asset and of the dependents that pass the asset filter, and
// returns the asset's clone, or null when any part failed.
ZozObject* Tolvane::CloneAsset(ZozObject* asset, ZozObject* container)
{
    if (!asset)
        return nullptr;
    ZozCloneManager cloner;
    CloneSet set;
    const ZozCloneManager::CloneSetElement element(ZozCloneManager::sConnectToClone, 0, eReferenceClone);
    set.Insert(asset, element);
    cloner.AddDependents(set, asset, element, GetAssetDependentsFilter(), ZozCloneManager::sMaximumCloneDepth);
    if (!cloner.Clone(set, container))
        return nullptr;
    // Find cannot miss here: the asset was inserted above and nothing removes it.
    return set.Find(asset)->GetValue().mClone;
}

} // namespace zudavi
