/*
 * Treats the scene as the list of source objects on its root property: counting, finding, adding
 * and removing members are queries or connections there, mostly filtered by class id. Scene-graph
 * classes are named directly, while geometries, materials and textures are found through ids the
 * manager knows. Beside its members the scene owns light and camera settings and holds
 * reference-counted time-warp records that copies share. Construct builds the root node, settings
 * and evaluator, Clear removes the members but keeps the root node and evaluator, and Destruct
 * drops its pointers before the members go.
 */
#include "zudavi/scenegraph/zozscene.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

const char kRootNodeName[] = "RootNode";
// Construct and Clear both create these objects, so shared names keep a cleared scene's objects
// named like a new one's.
const char kGlobalSettingsName[] = "GlobalSettings";
const char kSceneEvaluatorName[] = "ZudAviSceneEvaluator";

// The class of each node attribute type: the scene graph's own, or a higher layer's as the manager knows it.
struct AttributeClass
{
    const ZozClassId* mOwn;
    // Read only when mOwn is null; eKnownClassCount fills the field otherwise.
    ZozManager::EKnownClass mKnown;
};
// The position is the attribute type's number, so entries must keep their order and a new type
// goes at its matching place. Types 2 and 12 share one class.
const AttributeClass kAttributeClasses[] = {
    {&ZozNodeAttribute::ClassId, ZozManager::eKnownClassCount},    // 0 unknown
    {&ZozNull::ClassId, ZozManager::eKnownClassCount},             // 1
    {&ZozMarker::ClassId, ZozManager::eKnownClassCount},           // 2
    {&ZozSkeleton::ClassId, ZozManager::eKnownClassCount},         // 3
    {nullptr, ZozManager::eMeshClass},                             // 4
    {nullptr, ZozManager::eNurbsClass},                            // 5
    {nullptr, ZozManager::ePatchClass},                            // 6
    {&ZozCamera::ClassId, ZozManager::eKnownClassCount},           // 7
    {&ZozCameraStereo::ClassId, ZozManager::eKnownClassCount},     // 8
    {&ZozCameraSwitcher::ClassId, ZozManager::eKnownClassCount},   // 9
    {&ZozLight::ClassId, ZozManager::eKnownClassCount},            // 10
    {&ZozOpticalReference::ClassId, ZozManager::eKnownClassCount}, // 11
    {&ZozMarker::ClassId, ZozManager::eKnownClassCount},           // 12 optical marker
    {nullptr, ZozManager::eNurbsCurveClass},                       // 13
    {nullptr, ZozManager::eTrimNurbsSurfaceClass},                 // 14
    {nullptr, ZozManager::eBoundaryClass},                         // 15
    {nullptr, ZozManager::eNurbsSurfaceClass},                     // 16
    {nullptr, ZozManager::eShapeClass},                            // 17
    {&ZozLODGroup::ClassId, ZozManager::eKnownClassCount},         // 18
    {nullptr, ZozManager::eSubDivClass},                           // 19
    {nullptr, ZozManager::eCachedEffectClass},                     // 20
    {nullptr, ZozManager::eLineClass},                             // 21
};
constexpr int kAttributeTypeCount = sizeof(kAttributeClasses) / sizeof(kAttributeClasses[0]);

// The set stores plain 64-bit values, so records travel as integers; 0 becomes null and is treated
// as no record.
ZozTakeTimeWarpRecord* RecordOf(uint64_t value)
{
    return reinterpret_cast<ZozTakeTimeWarpRecord*>(uintptr_t(value));
}

// Every connection of an object's root, object and property ends together.
int ConnectionCount(const ZozObject& object)
{
    const ZozProperty& root = object.mRootProperty;
    return root.GetSrcObjectCount() + root.GetDstObjectCount() + root.GetSrcPropertyCount() +
           root.GetDstPropertyCount();
}

} // namespace

// Gives up one reference for each record in the set and frees a record when its last reference
// goes. For a record at 2, the first scene's call leaves 1 and the second scene's call deletes it.
// The walk runs from the end so that removing entry i does not shift those still to visit.
void DecreaseTimeWarpSetReferencesAndUpdate(ZozCharPtrSet& set)
{
    for (int i = set.GetCount() - 1; i >= 0; --i) {
        ZozTakeTimeWarpRecord* record = RecordOf(set.GetFromIndex(i));
        if (record && --record->mReferenceCount == 0)
            ZozDelete(record);
        set.RemoveFromIndex(i);
    }
    set.Clear();
}

ZOZOBJECT_IMPLEMENT(ZozScene)

ZozScene::ZozScene(ZozManager& manager, const char* name) : ZozDocument(manager, name) {}

ZozScene::~ZozScene()
{
    // Destruct has released these unless construction failed half-way.
    ReleaseSettings();
    DecreaseTimeWarpSetReferencesAndUpdate(mTakeTimeWarpSets);
}

void ZozScene::ReleaseSettings()
{
    mLightSettings.reset();
    mCameraSettings.reset();
}

ZozClassId ZozScene::ClassNamed(const char* className)
{
    return ZozClassRegistry::FindClass(className);
}

// The scene's own root node, settings and evaluator exist before anything is taken from another
// scene. The settings' contents are assigned, not their pointers, so each scene keeps its own.
// Time-warp records are taken over in Copy, not here.
void ZozScene::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mRootNode = ZozNode::Create(this, kRootNodeName);
    mLightSettings = ZozMakeOwned<ZozGlobalLightSettings>();
    mCameraSettings = ZozMakeOwned<ZozGlobalCameraSettings>(*GetZozManager(), *this);
    ZozGlobalSettings::Create(this, kGlobalSettingsName);
    mAnimationEvaluator = ZozObjectAs<ZozAnimEvaluator>(GetZozManager()->CreateNewObjectFromClassId(
        ZozManager::GetKnownClassId(ZozManager::eAnimEvalClassicClass), kSceneEvaluatorName, this));
    mCurrentAnimationStack = nullptr;

    if (!from || !from->GetClassId().Is(ZozScene::ClassId))
        return;
    const ZozScene& source = static_cast<const ZozScene&>(*from);
    *mLightSettings = *source.mLightSettings;
    *mCameraSettings = *source.mCameraSettings;
    ZozGlobalSettings* settings = GetGlobalSettings();
    const ZozGlobalSettings* sourceSettings = source.GetGlobalSettings();
    if (settings && sourceSettings)
        settings->Copy(*sourceSettings);
}

void ZozScene::Destruct(bool recursive)
{
    // Both point at members, which DestroyAllMembers may destroy further down, so they are dropped
    // first.
    mCurrentAnimationStack = nullptr;
    mAnimationEvaluator = nullptr;
    ReleaseSettings();
    DecreaseTimeWarpSetReferencesAndUpdate(mTakeTimeWarpSets);
    DeleteTakeInfos();
    // A thumbnail that nothing but the document info holds goes with the scene.
    ZozDocumentInfo* info = GetDocumentInfo();
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
    // One connection is the document info's own; a second means another holder, and the thumbnail
    // is left to it.
    if (thumbnail && ConnectionCount(*thumbnail) <= 1)
        thumbnail->Destroy();
    if (recursive)
        DestroyAllMembers(false);
    ParentClass::Destruct(recursive);
}

void ZozScene::ForgetCameraSwitcher(const ZozCameraSwitcher* switcher)
{
    // Destruct releases the settings before the members go, so a call arriving while members are
    // destroyed finds null here.
    if (mCameraSettings)
        mCameraSettings->ForgetCameraSwitcher(switcher);
}

// Destroys the first source again and again, reading the count afresh because one destruction can
// take other members with it. From 5 members, a fall to 3 goes on with 3; a count still at 5 ends
// the loop, which would otherwise never finish.
void ZozScene::DestroyAllMembers(bool recursive)
{
    int count = mRootProperty.GetSrcObjectCount();
    while (count > 0) {
        mRootProperty.GetSrcObject(0)->Destroy(recursive);
        int left = mRootProperty.GetSrcObjectCount();
        // A member whose destruction left it connected (wipe mode keeps connections) would be met again.
        if (left >= count)
            break;
        count = left;
    }
}

// The reset is a hook from the manager services; while none is installed, or without an evaluator,
// nothing happens.
void ZozScene::ResetEvaluator(ZozAnimEvaluator* evaluator)
{
    const ZozManagerServices& services = ZozServices<ZozManagerServices>::Get();
    if (evaluator && services.mResetEvaluator)
        services.mResetEvaluator(evaluator);
}

// Works in a fixed order: the root node and evaluator are taken out, the settings let go of the
// scene's switcher, the members are destroyed, and then the two are put back. The current stack is
// forgotten first because it is a member that will be destroyed.
void ZozScene::Clear()
{
    mCurrentAnimationStack = nullptr;
    ZozObject* rootNode = ZozObjectOf(mRootNode);
    ZozObject* evaluator = ZozObjectOf(mAnimationEvaluator);
    // The two outlive the members: a member holding one of them as a source (a file can connect anything)
    // would destroy it with itself.
    if (rootNode) {
        mRootProperty.DisconnectSrcObject(rootNode);
        rootNode->mRootProperty.DisconnectAllDstObject();
    }
    if (evaluator) {
        mRootProperty.DisconnectSrcObject(evaluator);
        evaluator->mRootProperty.DisconnectAllDstObject();
    }
    mCameraSettings->RestoreDefaultSettings();
    // A switcher of this scene goes with its members below: the settings must not keep it.
    ZozCameraSwitcher* switcher = mCameraSettings->GetCameraSwitcher();
    // A switcher that belongs to another document is not destroyed here, so the settings may keep
    // it.
    if (switcher && switcher->GetDocument() == this)
        mCameraSettings->SetCameraSwitcher(nullptr);
    // A member can hold the scene itself as a source too: it would destroy the scene it is cleared from. While
    // the members go, the scene counts as on its way out, which their destructions leave alone.
    const bool destroying = MarkDestroying(true);
    DestroyAllMembers(true);
    // The earlier state is restored instead of false, so a scene that was already being destroyed
    // stays marked as such.
    MarkDestroying(destroying);
    mLightSettings->RestoreDefaultSettings();
    ActiveAnimStackName.Set(ZozString(""));
    DeleteTakeInfos();
    ZozDocument::Clear();

    // Reconnected only now: among the sources any earlier, the two would have been destroyed with
    // the members.
    if (rootNode)
        mRootProperty.ConnectSrcObject(rootNode);
    if (evaluator) {
        ResetEvaluator(mAnimationEvaluator);
        mRootProperty.ConnectSrcObject(evaluator);
    } else {
        mAnimationEvaluator = ZozObjectAs<ZozAnimEvaluator>(GetZozManager()->CreateNewObjectFromClassId(
            ZozManager::GetKnownClassId(ZozManager::eAnimEvalClassicClass), kSceneEvaluatorName, this));
    }
    // The old global settings were a member and went with the rest, so a new object is made and
    // connected.
    if (ZozGlobalSettings* settings = ZozGlobalSettings::Create(GetZozManager(), kGlobalSettingsName))
        mRootProperty.ConnectSrcObject(settings);
    ResetEvaluator(GetZozManager()->PeekDefaultAnimationEvaluator());
}

ZozObject& ZozScene::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    ZozScene& source = const_cast<ZozScene&>(static_cast<const ZozScene&>(other));
    *mLightSettings = *source.mLightSettings;
    *mCameraSettings = *source.mCameraSettings;
    ZozGlobalSettings* settings = GetGlobalSettings();
    const ZozGlobalSettings* sourceSettings = source.GetGlobalSettings();
    if (settings && sourceSettings)
        settings->Copy(*sourceSettings);

    // Both scenes share the records from here on.
    DecreaseTimeWarpSetReferencesAndUpdate(mTakeTimeWarpSets);
    for (int i = 0; i < source.mTakeTimeWarpSets.GetCount(); ++i) {
        const char* takeName = nullptr;
        ZozTakeTimeWarpRecord* record = RecordOf(source.mTakeTimeWarpSets.GetFromIndex(i, &takeName));
        if (!record)
            continue;
        // Raised before the set takes the record and lowered again if the set refuses it, so the
        // count follows the sets that hold the record. Because the record is shared, a warp
        // changed through one scene is seen by the other.
        ++record->mReferenceCount;
        if (!mTakeTimeWarpSets.Add(takeName, uint64_t(uintptr_t(record))))
            --record->mReferenceCount;
    }
    return *this;
}

ZozGlobalSettings* ZozScene::GetGlobalSettings()
{
    return mRootProperty.GetSrcObject<ZozGlobalSettings>();
}

const ZozGlobalSettings* ZozScene::GetGlobalSettings() const
{
    return mRootProperty.GetSrcObject<ZozGlobalSettings>();
}

// The choice is cached. With two or more stacks the one named by ActiveAnimStackName is taken, or
// the first if no name matches: of "Walk" and "Run", the name "Run" picks the second. A lone stack
// is returned whatever the name says. Once a stack is cached, changing the name has no effect
// until SetCurrentAnimationStack, Clear or Destruct replaces or drops it.
ZozAnimStack* ZozScene::GetCurrentAnimationStack()
{
    if (mCurrentAnimationStack)
        return mCurrentAnimationStack;
    ZozClassId stackClass = AnimStackClass();
    // Nothing is cached without a valid class, so a later call tries again.
    if (!stackClass.IsValid())
        return nullptr;
    const ZozCriteria stacks = ZozCriteria::ObjectType(stackClass);
    int count = mRootProperty.GetSrcObjectCount(stacks);
    if (count >= 2) {
        ZozString active = ActiveAnimStackName.Get();
        for (int i = 0; i < count; ++i) {
            ZozObject* stack = mRootProperty.GetSrcObject(stacks, i);
            if (active == stack->GetName()) {
                mCurrentAnimationStack = ZozObjectAs<ZozAnimStack>(stack);
                return mCurrentAnimationStack;
            }
        }
    }
    mCurrentAnimationStack = ZozObjectAs<ZozAnimStack>(mRootProperty.GetSrcObject(stacks, 0));
    return mCurrentAnimationStack;
}

// Setting the same stack again leaves the evaluator alone; a real change resets it. Passing null
// makes the next GetCurrentAnimationStack choose anew.
void ZozScene::SetCurrentAnimationStack(ZozAnimStack* stack)
{
    if (stack == mCurrentAnimationStack)
        return;
    mCurrentAnimationStack = stack;
    ResetEvaluator(mAnimationEvaluator);
}

// The set keeps only an address, so the record stays owned here until the set has accepted it; on
// refusal the result is null. The returned pointer leads into the record and is valid only while
// some scene still holds a reference to it.
ZozMultiMap* ZozScene::AddTakeTimeWarpSet(const char* takeName)
{
    if (!takeName)
        return nullptr;
    ZozOwned<ZozTakeTimeWarpRecord> record = ZozMakeOwned<ZozTakeTimeWarpRecord>();
    if (!mTakeTimeWarpSets.Add(takeName, uint64_t(uintptr_t(record.get()))))
        return nullptr;
    return &record.release()->mTimeWarpSet;
}

ZozMultiMap* ZozScene::GetTakeTimeWarpSet(const char* takeName)
{
    if (!takeName)
        return nullptr;
    ZozTakeTimeWarpRecord* record = RecordOf(mTakeTimeWarpSets.Get(takeName));
    return record ? &record->mTimeWarpSet : nullptr;
}

// A number outside the table falls back to entry 0, so 22 and -1 both give ZozNodeAttribute's id.
// Type 4 has a null mOwn, so its id is the mesh class as the manager knows it.
ZozClassId ZozScene::ConvertAttributeTypeToClassID(int attributeType) const
{
    if (attributeType < 0 || attributeType >= kAttributeTypeCount)
        attributeType = 0;
    const AttributeClass& entry = kAttributeClasses[attributeType];
    return entry.mOwn ? *entry.mOwn : ZozManager::GetKnownClassId(entry.mKnown);
}

// An invalid id counts as no members instead of being made into a criterion; MemberOf and
// NamedMemberOf return null for it likewise.
int ZozScene::CountOf(const ZozClassId& classId) const
{
    return classId.IsValid() ? mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(classId)) : 0;
}

// The index counts members of this class, not all sources: with a node, a video and a node
// connected, node index 1 is the third source.
ZozObject* ZozScene::MemberOf(const ZozClassId& classId, int index) const
{
    return classId.IsValid() ? mRootProperty.GetSrcObject(ZozCriteria::ObjectType(classId), index) : nullptr;
}

ZozObject* ZozScene::NamedMemberOf(const ZozClassId& classId, const char* name) const
{
    return classId.IsValid() ? mRootProperty.FindSrcObject(ZozCriteria::ObjectType(classId), name) : nullptr;
}

// Returns the new member's index within its class, taken as the last one: with 3 before, the count
// becomes 4 and the index is 3. A failed creation gives -1.
int ZozScene::CreateMember(const ZozClassId& classId, const char* name, bool inside)
{
    ZozObject* object = GetZozManager()->CreateNewObjectFromClassId(classId, name, inside ? this : nullptr);
    if (!object)
        return -1;
    // Made inside, the object is a member already and this second connect is refused.
    mRootProperty.ConnectSrcObject(object);
    return CountOf(classId) - 1;
}

// Unlike the Remove methods, this ends the object itself. An index without a member does nothing,
// and later members of the class move down.
void ZozScene::DestroyMember(const ZozClassId& classId, int index)
{
    if (ZozObject* member = MemberOf(classId, index))
        member->Destroy();
}

// Replaces the array's content, so element i is what the matching getter returns for i. The array
// holds bare pointers and goes stale when members change.
template <typename T> void ZozScene::FillArray(const ZozClassId& classId, ZozArray<T*>& array) const
{
    array.Clear();
    int count = CountOf(classId);
    for (int i = 0; i < count; ++i)
        array.Add(ZozObjectAs<T>(MemberOf(classId, i)));
}

int ZozScene::GetNodeCount() const
{
    return CountOf(ZozNode::ClassId);
}

ZozNode* ZozScene::GetNode(int index) const
{
    return static_cast<ZozNode*>(MemberOf(ZozNode::ClassId, index));
}

// When several nodes share the name, the first one among the sources is returned.
ZozNode* ZozScene::FindNodeByName(const ZozString& name) const
{
    const ZozCriteria nodes = ZozCriteria::ObjectType(ZozNode::ClassId);
    int count = mRootProperty.GetSrcObjectCount(nodes);
    for (int i = 0; i < count; ++i) {
        ZozObject* node = mRootProperty.GetSrcObject(nodes, i);
        if (name == node->GetName())
            return static_cast<ZozNode*>(node);
    }
    return nullptr;
}

// Membership is a connection, and the result tells whether it was made. RemoveNode cuts it again
// without destroying the node.
bool ZozScene::AddNode(ZozNode* node)
{
    return mRootProperty.ConnectSrcObject(node);
}

bool ZozScene::RemoveNode(ZozNode* node)
{
    return mRootProperty.DisconnectSrcObject(node);
}

int ZozScene::GetGeometryCount() const
{
    return CountOf(ZozManager::GetKnownClassId(ZozManager::eGeometryClass));
}

// The geometry class is a higher layer's, so ZozObjectAs and ZozObjectOf convert the pointer where
// scene-graph classes use static_cast.
ZozGeometry* ZozScene::GetGeometry(int index) const
{
    return ZozObjectAs<ZozGeometry>(MemberOf(ZozManager::GetKnownClassId(ZozManager::eGeometryClass), index));
}

bool ZozScene::AddGeometry(ZozGeometry* geometry)
{
    return mRootProperty.ConnectSrcObject(ZozObjectOf(geometry));
}

bool ZozScene::RemoveGeometry(ZozGeometry* geometry)
{
    return mRootProperty.DisconnectSrcObject(ZozObjectOf(geometry));
}

int ZozScene::GetMaterialCount() const
{
    return CountOf(ZozManager::GetKnownClassId(ZozManager::eSurfaceMaterialClass));
}

ZozSurfaceMaterial* ZozScene::GetMaterial(int index) const
{
    return ZozObjectAs<ZozSurfaceMaterial>(
        MemberOf(ZozManager::GetKnownClassId(ZozManager::eSurfaceMaterialClass), index));
}

ZozSurfaceMaterial* ZozScene::GetMaterial(const char* name) const
{
    return ZozObjectAs<ZozSurfaceMaterial>(
        NamedMemberOf(ZozManager::GetKnownClassId(ZozManager::eSurfaceMaterialClass), name));
}

bool ZozScene::AddMaterial(ZozSurfaceMaterial* material)
{
    return mRootProperty.ConnectSrcObject(ZozObjectOf(material));
}

bool ZozScene::RemoveMaterial(ZozSurfaceMaterial* material)
{
    return mRootProperty.DisconnectSrcObject(ZozObjectOf(material));
}

void ZozScene::FillMaterialArray(ZozArray<ZozSurfaceMaterial*>& materials) const
{
    FillArray(ZozManager::GetKnownClassId(ZozManager::eSurfaceMaterialClass), materials);
}

int ZozScene::GetTextureCount() const
{
    return CountOf(ZozManager::GetKnownClassId(ZozManager::eTextureClass));
}

ZozTexture* ZozScene::GetTexture(int index) const
{
    return ZozObjectAs<ZozTexture>(MemberOf(ZozManager::GetKnownClassId(ZozManager::eTextureClass), index));
}

ZozTexture* ZozScene::GetTexture(const char* name) const
{
    return ZozObjectAs<ZozTexture>(NamedMemberOf(ZozManager::GetKnownClassId(ZozManager::eTextureClass), name));
}

bool ZozScene::AddTexture(ZozTexture* texture)
{
    return mRootProperty.ConnectSrcObject(ZozObjectOf(texture));
}

bool ZozScene::RemoveTexture(ZozTexture* texture)
{
    return mRootProperty.DisconnectSrcObject(ZozObjectOf(texture));
}

void ZozScene::FillTextureArray(ZozArray<ZozTexture*>& textures) const
{
    FillArray(ZozManager::GetKnownClassId(ZozManager::eTextureClass), textures);
}

int ZozScene::GetVideoCount() const
{
    return CountOf(ZozVideo::ClassId);
}

ZozVideo* ZozScene::GetVideo(int index) const
{
    return static_cast<ZozVideo*>(MemberOf(ZozVideo::ClassId, index));
}

bool ZozScene::AddVideo(ZozVideo* video)
{
    return mRootProperty.ConnectSrcObject(video);
}

bool ZozScene::RemoveVideo(ZozVideo* video)
{
    return mRootProperty.DisconnectSrcObject(video);
}

int ZozScene::GetGenericNodeCount() const
{
    return CountOf(ZozGenericNode::ClassId);
}

ZozGenericNode* ZozScene::GetGenericNode(int index) const
{
    return static_cast<ZozGenericNode*>(MemberOf(ZozGenericNode::ClassId, index));
}

ZozGenericNode* ZozScene::GetGenericNode(const char* name) const
{
    return static_cast<ZozGenericNode*>(NamedMemberOf(ZozGenericNode::ClassId, name));
}

bool ZozScene::AddGenericNode(ZozGenericNode* node)
{
    return mRootProperty.ConnectSrcObject(node);
}

bool ZozScene::RemoveGenericNode(ZozGenericNode* node)
{
    return mRootProperty.DisconnectSrcObject(node);
}

int ZozScene::GetCharacterCount() const
{
    return CountOf(ZozCharacter::ClassId);
}

ZozCharacter* ZozScene::GetCharacter(int index) const
{
    return static_cast<ZozCharacter*>(MemberOf(ZozCharacter::ClassId, index));
}

// CreateMember makes a character without a container and then connects it; a character pose is
// made inside the scene from the start.
int ZozScene::CreateCharacter(const char* name)
{
    return CreateMember(ZozCharacter::ClassId, name, false);
}

void ZozScene::DestroyCharacter(int index)
{
    DestroyMember(ZozCharacter::ClassId, index);
}

int ZozScene::GetControlSetPlugCount() const
{
    return CountOf(ZozControlSetPlug::ClassId);
}

ZozControlSetPlug* ZozScene::GetControlSetPlug(int index) const
{
    return static_cast<ZozControlSetPlug*>(MemberOf(ZozControlSetPlug::ClassId, index));
}

int ZozScene::CreateControlSetPlug(const char* name)
{
    return CreateMember(ZozControlSetPlug::ClassId, name, false);
}

void ZozScene::DestroyControlSetPlug(int index)
{
    DestroyMember(ZozControlSetPlug::ClassId, index);
}

int ZozScene::GetCharacterPoseCount() const
{
    return CountOf(ZozCharacterPose::ClassId);
}

ZozCharacterPose* ZozScene::GetCharacterPose(int index) const
{
    return static_cast<ZozCharacterPose*>(MemberOf(ZozCharacterPose::ClassId, index));
}

int ZozScene::CreateCharacterPose(const char* name)
{
    return CreateMember(ZozCharacterPose::ClassId, name, true);
}

void ZozScene::DestroyCharacterPose(int index)
{
    DestroyMember(ZozCharacterPose::ClassId, index);
}

int ZozScene::GetPoseCount() const
{
    return CountOf(ZozPose::ClassId);
}

ZozPose* ZozScene::GetPose(int index) const
{
    return static_cast<ZozPose*>(MemberOf(ZozPose::ClassId, index));
}

bool ZozScene::AddPose(ZozPose* pose)
{
    return mRootProperty.ConnectSrcObject(pose);
}

bool ZozScene::RemovePose(ZozPose* pose)
{
    return mRootProperty.DisconnectSrcObject(pose);
}

// An index without a pose gives false and changes nothing; a removed pose is only disconnected.
bool ZozScene::RemovePose(int index)
{
    ZozPose* pose = GetPose(index);
    return pose && RemovePose(pose);
}

// Gives a loop that removes poses a fixed list to walk, since GetPose's indices shift with each
// removal.
void ZozScene::FillPoseArray(ZozArray<ZozPose*>& poses) const
{
    FillArray(ZozPose::ClassId, poses);
}

} // namespace zudavi
