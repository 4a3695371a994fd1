/*
 * Loads a scene from a path or from bytes, answers a host's queries about it and edits it, all
 * through a handle object wrapped in plain C functions. A C call passes a guard helper into an
 * ExposeScene method, which tests that a scene is there, works on the scene graph and returns a
 * number or a new wrapper tied to the handle. The methods share the manager and scene pointers,
 * both null after a failed load, so a host should ask for validity first. Failures are reported as
 * printed lines plus a neutral return value such as null, 0, -1 or false. The second half does the
 * same for poses, addressed by scene index and by node index within the pose.
 */
#include "host_api/exposescene.h"

#include <cstdio>
#include <cstring>

#include <ftw.h>
#include <unistd.h>

#include "host_api/exposeanimationstack.h"
#include "host_api/exposeblendshape.h"
#include "host_api/exposeblendshapechannel.h"
#include "host_api/exposenode.h"
#include "host_api/exposeshape.h"
#include "host_api/exposestatus.h"
#include "host_api/hostguard.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsystemunit.h"

using namespace zudavi;

namespace {

// Whole-scene conversions that the scene graph provides once its deep axis conversion and unit conversion
// exist; until then the step is refused with a line rather than skipped in silence.
template <typename Axes> bool SceneTryDeepConvert(const Axes& axes, ZozScene* scene)
{
    // The test depends on the template parameter, so a type without the member makes it false
    // instead of failing to compile. That is why this is a template even though it has one caller.
    if constexpr (requires { axes.DeepConvertScene(scene); }) {
        axes.DeepConvertScene(scene);
        return true;
    } else {
        return false;
    }
}

// Works like SceneTryDeepConvert; false means the scene was left untouched, and the caller prints
// the line.
template <typename Unit> bool SceneTryUnitConvert(const Unit& unit, ZozScene* scene)
{
    if constexpr (requires { unit.ConvertScene(scene); }) {
        unit.ConvertScene(scene);
        return true;
    } else {
        return false;
    }
}

// Property path in the manager's import settings. It has to be set before the load starts, since
// the loader is what extracts the media.
const char kSceneExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// Callback for nftw in the destructor. FTW_DEPTH reports a directory as FTW_DP after its contents,
// so rmdir meets an empty folder; other entries are unlinked. A failed removal returns -1, and a
// non-zero return stops the walk.
int SceneRemoveEntry(const char* path, const struct stat*, int kind, struct FTW*)
{
    return kind == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

// The handle holds no scene after a failed load: each query then says so in its line.
bool ScenePresent(const char* method, const ZozScene* scene)
{
    // Silent when the scene is there, so callers can use it as a plain guard and return their own
    // neutral value when it is false.
    if (scene)
        return true;
    std::printf("ERROR: ExposeScene::%s _scene is null\n", method);
    return false;
}

// Rotation orders of a character link before a deep conversion: the even codes 2 to 12 become 1 to 6.
int SceneFixedLinkRotationOrder(int order)
{
    // 4 gives 2 and 12 gives 6, while 0, 3 and 14 all give 0. The mapping is not idempotent: 8
    // gives 4, and 4 fed back in gives 2.
    return order >= 2 && order <= 12 && order % 2 == 0 ? order / 2 : 0;
}

} // namespace

// The private base step of the three public constructors. It registers the handle under its type
// tag and starts the capture before any load, so that lines printed while loading land in the
// capture files.
ExposeScene::ExposeScene(bool redirectStdHandles) : _redirectStdHandles(redirectStdHandles)
{
    ExposeHandles::Add(this, eExposeScene);
    if (_redirectStdHandles)
        StartCapture();
}

// The loading constructors delegate: once the plain one has run the object counts as constructed, so a throw
// from the load runs the destructor, which frees the manager and ends the capture.
ExposeScene::ExposeScene(ZozString path, bool redirectStdHandles) : ExposeScene(redirectStdHandles)
{
    // The manager and scene must exist before LoadScene, which fills the scene. On failure the
    // object stays alive as an invalid handle, so the host can still read the captured output and
    // must still destroy it.
    InitializeSdkObjects(_sdkManager, _scene);
    if (!LoadScene(_sdkManager, _scene, path.Buffer()))
        Unload();
}

// Media of bytes have no file to lie beside: they go to a folder made for this load alone, which lives as long as
// the handle (the host may read the media) and goes with it; a load that extracted nothing removes it at once.
ExposeScene::ExposeScene(char* bytes, int length, bool redirectStdHandles) : ExposeScene(redirectStdHandles)
{
    InitializeSdkObjects(_sdkManager, _scene);
    // The folder is made and entered in the settings before the load, because extraction happens
    // during it. With no folder or no settings object the load still goes ahead, just without this
    // redirection.
    _mediaFolder = ZozMakePrivateTempFolder("zozmedia");
    if (!_mediaFolder.IsEmpty() && _sdkManager->GetIOSettings())
        _sdkManager->GetIOSettings()->SetStringProp(kSceneExtractFolder, _mediaFolder);
    if (!LoadSceneFromMemory(_sdkManager, _scene, bytes, length))
        Unload();
    // rmdir succeeds only on an empty directory, so a 0 here proves that nothing was extracted,
    // after a good or a failed load alike. Clearing the path then tells the destructor there is no
    // folder to walk; otherwise the path stays and the destructor deletes the contents.
    if (!_mediaFolder.IsEmpty() && ::rmdir(_mediaFolder.Buffer()) == 0)
        _mediaFolder.Clear();
}

ExposeScene::ExposeScene(ZozScene* scene, bool redirectStdHandles, ZozManager* manager)
    : ExposeScene(redirectStdHandles)
{
    // A non-null manager stored here is destroyed by this handle's destructor. With a null manager
    // the scene queries still work, but GetIsValid answers false, since it looks at the manager
    // and not at the scene.
    _scene = scene;
    _sdkManager = manager;
}

ExposeScene::~ExposeScene()
{
    // The handle leaves the registry before anything is freed. Wrappers go next, while the scene
    // objects they refer to still exist, and the capture ends after the manager so that output
    // from the teardown is still caught.
    ExposeHandles::Remove(this);
    FreeAllocatedNodes();
    if (_sdkManager) {
        DestroySdkObjects(_sdkManager, true);
        _sdkManager = nullptr;
        _scene = nullptr;
    }
    // A capture that runs ends here whatever the flag says now: the descriptors must not stay on the files.
    CloseStdOutRedirection();
    CloseStdErrRedirection();
    // The folder is this handle's own (mode 0700): nothing in it was planted, and no link in it is followed.
    if (!_mediaFolder.IsEmpty())
        nftw(_mediaFolder.Buffer(), SceneRemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// Turns the handle into an invalid one without deleting it. The members are cleared before the
// manager is destroyed, so if that throws out of a loading constructor, the destructor finds a
// null manager and does not destroy it a second time.
void ExposeScene::Unload()
{
    std::printf("ExposeScene: An error occurred while loading the scene...\n");
    ZozManager* manager = _sdkManager;
    _sdkManager = nullptr;
    _scene = nullptr;
    DestroySdkObjects(manager, true);
}

// Defined where ExposeScene is a complete type, which the conversion from ExposeScene pointer to
// its ExposeContext base needs.
ExposeContext* ExposeLiveContext(ExposeScene* scene) noexcept
{
    return ExposeLive(scene);
}

// emplace keeps the existing entry when an id is already present, so the first node added under an
// id wins. A null node is ignored.
void ExposeScene::AddNodeLookUp(ZozNode* node)
{
    if (node)
        _nodeLookUp.emplace(node->GetUniqueID(), node);
}

// Consults the map alone and never walks the scene; the overloads that take a start node do the
// walking.
ZozNode* ExposeScene::LocateNode(unsigned long long id) const
{
    auto found = _nodeLookUp.find(id);
    return found == _nodeLookUp.end() ? nullptr : found->second;
}

// An exact, case-sensitive match. The null test also ends the recursion for a null child, and
// recursion depth follows the depth of the node tree. A name that occurs twice yields the node met
// first in the walk.
ZozNode* ExposeScene::LocateNode(ZozNode* start, const char* name) const
{
    if (!start || !name)
        return nullptr;
    if (std::strcmp(start->GetName(), name) == 0)
        return start;
    int count = start->GetChildCount(false);
    for (int i = 0; i < count; ++i) {
        if (ZozNode* found = LocateNode(start->GetChild(i), name))
            return found;
    }
    return nullptr;
}

// The same walk as the search by name, with ids compared. Its cost grows with the size of the
// tree, while the map overload is a single lookup.
ZozNode* ExposeScene::LocateNode(ZozNode* start, unsigned long long id) const
{
    if (!start)
        return nullptr;
    if (start->GetUniqueID() == id)
        return start;
    int count = start->GetChildCount(false);
    for (int i = 0; i < count; ++i) {
        if (ZozNode* found = LocateNode(start->GetChild(i), id))
            return found;
    }
    return nullptr;
}

// Rewrites the rotation order of the character links that are set, in every character of the
// scene. SetAxisSystem runs it just before a deep conversion.
void ExposeScene::FixForDeepConvertScene()
{
    if (!_scene)
        return;
    int characters = _scene->GetCharacterCount();
    for (int c = 0; c < characters; ++c) {
        ZozCharacter* character = _scene->GetCharacter(c);
        if (!character)
            continue;
        for (int id = 0; id < ZozCharacter::sNodeIdCount; ++id) {
            ZozCharacterLink link;
            // A slot for which the character yields no link is skipped, so no link is created
            // where there was none.
            if (!character->GetCharacterLink(ZozCharacter::ENodeId(id), &link))
                continue;
            // link is a local copy, so the changed order takes effect only through the
            // SetCharacterLink call that follows.
            link.mRotationOrder = SceneFixedLinkRotationOrder(link.mRotationOrder);
            character->SetCharacterLink(ZozCharacter::ENodeId(id), link, true);
        }
    }
}

// Each call makes a new wrapper, even for the same node, so two wrappers can stand for one node
// and their pointers must not be compared to tell nodes apart. The handle frees them.
ExposeNode* ExposeScene::GetRootNode()
{
    if (!ScenePresent("GetRootNode", _scene))
        return nullptr;
    return new ExposeNode(this, _scene->GetRootNode());
}

// Counts the animation stacks among the source objects connected to the scene's root property.
int ExposeScene::GetNumberOfAnimationStacks() const
{
    if (!ScenePresent("GetNumberOfAnimationStacks", _scene))
        return 0;
    return _scene->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(ZozAnimStack::ClassId));
}

ExposeAnimationStack* ExposeScene::GetAnimationStackAtIndex(int index)
{
    if (!ScenePresent("GetAnimationStackAtIndex", _scene))
        return nullptr;
    // The same criterion as in GetNumberOfAnimationStacks, so index 0 to count - 1 addresses
    // exactly the stacks counted there. Change both together or the indices stop matching.
    ZozObject* stack = _scene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozAnimStack::ClassId), index);
    return new ExposeAnimationStack(this, static_cast<ZozAnimStack*>(stack));
}

// The axis system also reports a sign through its argument. It is dropped here, so the host learns
// the axis code but not its direction; -1 means there is no scene.
int ExposeScene::GetUpVector() const
{
    if (!ScenePresent("GetUpVector", _scene))
        return -1;
    int sign = 0;
    return int(_scene->GetGlobalSettings()->GetAxisSystem().GetUpVector(sign));
}

// Drops the sign just as GetUpVector does.
int ExposeScene::GetFrontVector() const
{
    if (!ScenePresent("GetFrontVector", _scene))
        return -1;
    int sign = 0;
    return int(_scene->GetGlobalSettings()->GetAxisSystem().GetFrontVector(sign));
}

int ExposeScene::GetCoordSystem() const
{
    if (!ScenePresent("GetCoordSystem", _scene))
        return -1;
    return int(_scene->GetGlobalSettings()->GetAxisSystem().GetCoorSystem());
}

// When the unit type offers no scene conversion, the scene keeps its unit and the printed line is
// the only signal, as there is no return value.
void ExposeScene::SetUnitScaleToCm()
{
    if (!ScenePresent("SetUnitScaleToCm", _scene))
        return;
    if (!SceneTryUnitConvert(ZozSystemUnit::cm, _scene))
        std::printf("ERROR: ExposeScene::SetUnitScaleToCm unit conversion is not available\n");
}

// 0 is the answer for a missing scene. The factor is narrowed to float for the host.
float ExposeScene::GetUnitScalingFactor() const
{
    if (!ScenePresent("GetUnitScalingFactor", _scene))
        return 0.0f;
    return float(_scene->GetGlobalSettings()->GetSystemUnit().GetScaleFactor());
}

// A fixed shorthand for SetAxisSystem with deep set, so it also goes through the link fix and can
// print the line about deep conversion.
void ExposeScene::SetLeftHandAxisSystem()
{
    SetAxisSystem(2, 2, 1, true);
}

void ExposeScene::SetAxisSystem(int upVector, int frontVector, int coordSystem, bool deep)
{
    if (!ScenePresent("SetAxisSystem", _scene))
        return;
    // The integers become enum values without a range test, so the caller must pass values that
    // the three enums define.
    ZozAxisSystem axes{static_cast<ZozAxisSystem::EUpVector>(upVector),
                       static_cast<ZozAxisSystem::EFrontVector>(frontVector),
                       static_cast<ZozAxisSystem::ECoordSystem>(coordSystem)};
    // The shallow conversion returns here and leaves the character links' rotation orders alone;
    // only the deep path rewrites them.
    if (!deep) {
        axes.ConvertScene(_scene);
        return;
    }
    // Has to come first: the new orders must be in the links by the time the deep conversion works
    // on the scene.
    FixForDeepConvertScene();
    if (!SceneTryDeepConvert(axes, _scene))
        std::printf("ERROR: ExposeScene::SetAxisSystem deep conversion is not available\n");
}

int ExposeScene::GetOriginalUpAxis() const
{
    if (!ScenePresent("GetOriginalUpAxis", _scene))
        return -1;
    int axis = _scene->GetGlobalSettings()->GetOriginalUpAxis();
    // Only 0, 1 and 2 pass through. A stored value such as 3 or -5 becomes -1, which the host
    // cannot tell from a missing scene.
    return axis >= 0 && axis <= 2 ? axis : -1;
}

// A null name or a name without a match returns null and prints nothing; only a missing scene
// gives a line.
ExposeNode* ExposeScene::FindNodeWithName(const char* name)
{
    if (!ScenePresent("FindNodeWithName", _scene))
        return nullptr;
    ZozNode* node = LocateNode(_scene->GetRootNode(), name);
    return node ? new ExposeNode(this, node) : nullptr;
}

// Walks the tree from the root, so it also finds nodes that were never entered in the lookup map.
ExposeNode* ExposeScene::FindNodeWithId(unsigned long long id)
{
    if (!ScenePresent("FindNodeWithId", _scene))
        return nullptr;
    ZozNode* node = LocateNode(_scene->GetRootNode(), id);
    return node ? new ExposeNode(this, node) : nullptr;
}

// A null name becomes an empty one. The shape is created with the scene as its container, and
// nothing here attaches it to a channel or geometry.
ExposeShape* ExposeScene::CreateShape(const char* name)
{
    if (!ScenePresent("Create", _scene))
        return nullptr;
    ZozShape* shape = ZozShape::Create(_scene, name ? name : "");
    if (!shape) {
        std::printf("ERROR: ExposeScene::Create shape is null\n");
        return nullptr;
    }
    return new ExposeShape(this, shape);
}

// Follows CreateShape step for step; a wrapper is made only once the scene object exists.
ExposeBlendshape* ExposeScene::CreateBlendShape(const char* name)
{
    if (!ScenePresent("CreateBlendShape", _scene))
        return nullptr;
    ZozBlendShape* blendShape = ZozBlendShape::Create(_scene, name ? name : "");
    if (!blendShape) {
        std::printf("ERROR: ExposeScene::CreateBlendShape blendShape is null\n");
        return nullptr;
    }
    return new ExposeBlendshape(this, blendShape);
}

// Follows CreateShape as well. The new channel is not connected to a blend shape here.
ExposeBlendshapeChannel* ExposeScene::CreateBlendshapeChannel(const char* name)
{
    if (!ScenePresent("CreateBlendshapeChannel", _scene))
        return nullptr;
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(_scene, name ? name : "");
    if (!channel) {
        std::printf("ERROR: ExposeScene::CreateBlendshapeChannel blendShapeChannel is null\n");
        return nullptr;
    }
    return new ExposeBlendshapeChannel(this, channel);
}

bool ExposeScene::RemoveNode(unsigned long long id)
{
    if (!ScenePresent("RemoveNode", _scene))
        return false;
    // The map lookup, not the tree walk: an id that FindNodeWithId resolves can still give false
    // here.
    ZozNode* node = LocateNode(id);
    return node ? _scene->RemoveNode(node) : false;
}

// The C functions: each forwards to one method behind the exception barrier.

extern "C" {

// A load that fails without throwing still returns a non-null handle. The host must ask
// ExposeScene_IsSceneValid and must destroy the handle either way; the null fallback is for an
// exception.
ExposeScene* ExposeScene_LoadZozFromFile(const char* path, bool redirectStdHandles)
{
    return TolvaneGuarded("ExposeScene_LoadZozFromFile", static_cast<ExposeScene*>(nullptr), [&] {
        return new ExposeScene(ZozString(path ? path : ""), TolvaneBoolArg(redirectStdHandles));
    });
}

// Follows the same contract as the load from a file: check the handle for validity, then destroy
// it in both cases.
ExposeScene* ExposeScene_LoadZozFromBytes(char* bytes, int length, bool redirectStdHandles)
{
    return TolvaneGuarded("ExposeScene_LoadZozFromBytes", static_cast<ExposeScene*>(nullptr),
                          [&] { return new ExposeScene(bytes, length, TolvaneBoolArg(redirectStdHandles)); });
}

bool ExposeScene_IsSceneValid(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_IsSceneValid", scene, false, [&] { return scene->GetIsValid(); });
}

void ExposeScene_Destroy(ExposeScene* scene)
{
    // delete on a null pointer does nothing, so a handle for which ExposeLive answers null is
    // skipped. After a successful destroy, the wrappers obtained from this scene are gone too.
    scene = ExposeLive(scene);
    TolvaneGuardedVoid("ExposeScene_Destroy", [&] { delete scene; });
}

ExposeNode* ExposeScene_GetRootNode(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetRootNode", scene, static_cast<ExposeNode*>(nullptr),
                          [&] { return scene->GetRootNode(); });
}

// The fallback equals what the method returns for a missing scene, so the host sees one failure
// value. The other query functions mostly follow this pattern.
int ExposeScene_GetNumberOfAnimationStacks(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetNumberOfAnimationStacks", scene, 0,
                          [&] { return scene->GetNumberOfAnimationStacks(); });
}

ExposeAnimationStack* ExposeScene_GetAnimationStackAtIndex(ExposeScene* scene, int index)
{
    return TolvaneHandled("ExposeScene_GetAnimationStackAtIndex", scene, static_cast<ExposeAnimationStack*>(nullptr),
                          [&] { return scene->GetAnimationStackAtIndex(index); });
}

// -1 rather than 0 is the fallback, because 0 could be read as an axis code.
int ExposeScene_GetUpVector(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetUpVector", scene, -1, [&] { return scene->GetUpVector(); });
}

int ExposeScene_GetFrontVector(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetFrontVector", scene, -1, [&] { return scene->GetFrontVector(); });
}

int ExposeScene_GetCoordSystem(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetCoordSystem", scene, -1, [&] { return scene->GetCoordSystem(); });
}

void ExposeScene_SetUnitScaleToCm(ExposeScene* scene)
{
    TolvaneHandledVoid("ExposeScene_SetUnitScaleToCm", scene, [&] { scene->SetUnitScaleToCm(); });
}

float ExposeScene_GetUnitScalingFactor(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetUnitScalingFactor", scene, 0.0f,
                          [&] { return scene->GetUnitScalingFactor(); });
}

void ExposeScene_SetLeftHandAxisSystem(ExposeScene* scene)
{
    TolvaneHandledVoid("ExposeScene_SetLeftHandAxisSystem", scene, [&] { scene->SetLeftHandAxisSystem(); });
}

void ExposeScene_SetAxisSystem(ExposeScene* scene, int upVector, int frontVector, int coordSystem, bool deep)
{
    TolvaneHandledVoid("ExposeScene_SetAxisSystem", scene,
                       [&] { scene->SetAxisSystem(upVector, frontVector, coordSystem, TolvaneBoolArg(deep)); });
}

int ExposeScene_GetOriginalUpAxis(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetOriginalUpAxis", scene, -1, [&] { return scene->GetOriginalUpAxis(); });
}

ExposeNode* ExposeScene_FindNodeWithName(ExposeScene* scene, char* name)
{
    return TolvaneHandled("ExposeScene_FindNodeWithName", scene, static_cast<ExposeNode*>(nullptr),
                          [&] { return scene->FindNodeWithName(name); });
}

ExposeNode* ExposeScene_FindNodeWithId(ExposeScene* scene, unsigned long long id)
{
    return TolvaneHandled("ExposeScene_FindNodeWithId", scene, static_cast<ExposeNode*>(nullptr),
                          [&] { return scene->FindNodeWithId(id); });
}

ExposeShape* ExposeScene_CreateShape(ExposeScene* scene, char* name)
{
    return TolvaneHandled("ExposeScene_CreateShape", scene, static_cast<ExposeShape*>(nullptr),
                          [&] { return scene->CreateShape(name); });
}

ExposeBlendshape* ExposeScene_CreateBlendShape(ExposeScene* scene, char* name)
{
    return TolvaneHandled("ExposeScene_CreateBlendShape", scene, static_cast<ExposeBlendshape*>(nullptr),
                          [&] { return scene->CreateBlendShape(name); });
}

ExposeBlendshapeChannel* ExposeScene_CreateBlendshapeChannel(ExposeScene* scene, char* name)
{
    return TolvaneHandled("ExposeScene_CreateBlendshapeChannel", scene, static_cast<ExposeBlendshapeChannel*>(nullptr),
                          [&] { return scene->CreateBlendshapeChannel(name); });
}

// False covers an unusable handle, a missing scene, an id absent from the lookup map and a refusal
// by the scene itself.
bool ExposeScene_RemoveNode(ExposeScene* scene, unsigned long long id)
{
    return TolvaneHandled("ExposeScene_RemoveNode", scene, false, [&] { return scene->RemoveNode(id); });
}

// The fallback is 0, whereas the method answers -1 when no capture runs, so a host should treat
// both as nothing to copy.
int ExposeScene_GetOutputFileBufferSize(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetOutputFileBufferSize", scene, 0,
                          [&] { return scene->GetOutputFileBufferSize(); });
}

// Ask for the size before this call, since copying empties the file and a later size query no
// longer covers the text just read.
void ExposeScene_CopyOutputFileToBuffer(ExposeScene* scene, char* buffer, int size)
{
    TolvaneHandledVoid("ExposeScene_CopyOutputFileToBuffer", scene,
                       [&] { scene->CopyOutputFileToBuffer(buffer, size); });
}

int ExposeScene_GetErrorOutputFileBufferSize(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetErrorOutputFileBufferSize", scene, 0,
                          [&] { return scene->GetErrorOutputFileBufferSize(); });
}

void ExposeScene_CopyErrorOutputFileToBuffer(ExposeScene* scene, char* buffer, int size)
{
    TolvaneHandledVoid("ExposeScene_CopyErrorOutputFileToBuffer", scene,
                       [&] { scene->CopyErrorOutputFileToBuffer(buffer, size); });
}

} // extern "C"

// Poses and bind-pose queries.

namespace {

// Bind poses are compared with their skins' matrices to this tolerance per element.
constexpr double kPoseMatrixTolerance = 0.0001;

} // namespace

// With 3 poses, indices 0 to 2 pass, and 3 or -1 prints a line and fails. A true result also
// guarantees a non-null scene, which the callers rely on when they use _scene without testing it
// again.
bool ExposeScene::PoseIndexIsValid(const char* method, int poseIndex) const
{
    if (!ScenePresent(method, _scene))
        return false;
    const int count = _scene->GetPoseCount();
    if (poseIndex < 0 || poseIndex >= count) {
        std::printf("ERROR: ExposeScene::%s given pose index %d is out of bounds %d\n", method, poseIndex, count);
        return false;
    }
    return true;
}

// A non-null result means nodeIndex is in range too, so the copy methods can read the matrix and
// node at that index without another test.
ZozPose* ExposeScene::PoseWithNode(const char* method, int poseIndex, int nodeIndex) const
{
    if (!PoseIndexIsValid(method, poseIndex))
        return nullptr;
    ZozPose* pose = _scene->GetPose(poseIndex);
    if (!pose) {
        std::printf("ERROR: ExposeScene::%s pose is unexpectively NULL\n", method);
        return nullptr;
    }
    const int count = pose->GetCount();
    if (nodeIndex < 0 || nodeIndex >= count) {
        std::printf("ERROR: ExposeScene::%s given node index %d is out of bounds %d\n", method, nodeIndex, count);
        return nullptr;
    }
    return pose;
}

int ExposeScene::GetNumberOfPoses() const
{
    if (!ScenePresent("GetNumberOfPoses", _scene))
        return 0;
    return _scene->GetPoseCount();
}

// A null pose at a valid index answers false without a line.
bool ExposeScene::IsPoseBindPose(int poseIndex) const
{
    if (!PoseIndexIsValid("IsPoseBindPose", poseIndex))
        return false;
    ZozPose* pose = _scene->GetPose(poseIndex);
    return pose && pose->IsBindPose();
}

bool ExposeScene::IsPoseValidBindPose(int poseIndex, unsigned long long rootId) const
{
    if (!PoseIndexIsValid("IsPoseValidBindPose", poseIndex))
        return false;
    // An id that matches no node gives a null root, which is handed on to the check without a line
    // of its own.
    ZozNode* root = LocateNode(_scene->GetRootNode(), rootId);
    ZozPose* pose = _scene->GetPose(poseIndex);
    // The order matters: the null test comes first, and the costlier validity check runs only for
    // a pose marked as a bind pose.
    return pose && pose->IsBindPose() && pose->IsValidBindPose(root, kPoseMatrixTolerance, nullptr);
}

// Null is returned only for a bad index or a missing scene. Otherwise the host gets a new wrapper,
// even when the pose is null or no bind pose and the check was not run.
ExposeStatus* ExposeScene::GetIsPoseValidBindPoseStatus(int poseIndex, unsigned long long rootId)
{
    if (!PoseIndexIsValid("GetIsPoseValidBindPoseStatus", poseIndex))
        return nullptr;
    ZozNode* root = LocateNode(_scene->GetRootNode(), rootId);
    ZozPose* pose = _scene->GetPose(poseIndex);
    ExposeStatus* status = new ExposeStatus(this);
    if (pose && pose->IsBindPose())
        pose->IsValidBindPose(root, kPoseMatrixTolerance, status->GetInternalPtr());
    return status;
}

// 0 can mean an empty pose or a failure; the printed line tells them apart.
int ExposeScene::GetNumberOfNodesInPose(int poseIndex) const
{
    if (!PoseIndexIsValid("GetNumberOfNodesInPose", poseIndex))
        return 0;
    ZozPose* pose = _scene->GetPose(poseIndex);
    if (!pose) {
        std::printf("ERROR: ExposeScene::GetNumberOfNodesInPose pose is unexpectively NULL\n");
        return 0;
    }
    return pose->GetCount();
}

// Works in two steps: the library lists the bind poses that contain the node, then the first of
// them is looked up among the scene's poses to turn its pointer into an index.
int ExposeScene::FindBindPoseForMesh(unsigned long long meshId, int) const
{
    if (!_scene) {
        std::printf("ERROR: ExposeScene::FindBindPoseForMesh _scene is null\n");
        return -1;
    }
    ZozNode* node = LocateNode(_scene->GetRootNode(), meshId);
    if (!node) {
        std::printf("ERROR: ExposeScene::FindBindPoseForMesh mesh node %llu is not found!\n", meshId);
        return -1;
    }
    ZozArray<ZozPose*> poses;
    ZozArray<int> indices;
    // No bind pose for the node is an ordinary answer, so -1 is returned without a line. The call
    // also fills indices, which are not needed here.
    if (!ZozPose::GetBindPoseContaining(_scene, node, poses, indices))
        return -1;
    if (poses.GetCount() == 0) {
        std::printf("ERROR ExposeScene::FindBindPoseForMesh poseList returned from GetBindPoseContaining is "
                    "unexpectively empty while returning true\n");
        return -1;
    }
    if (poses.GetCount() > 1)
        std::printf("WARNING ExposeScene::FindBindPoseForMesh poseList returned from GetBindPoseContaining contains "
                    "more than 1 pose. The first one in the list while be returned\n");
    ZozPose* first = poses[0];
    const int count = _scene->GetPoseCount();
    // The match is by pointer identity. If the first listed pose is the same object as the scene's
    // pose 2, the result is 2, ready to be passed to the other pose methods.
    for (int i = 0; i < count; ++i) {
        ZozPose* pose = _scene->GetPose(i);
        if (pose == first && pose->IsBindPose())
            return i;
    }
    std::printf("ERROR: ExposeScene::FindBindPoseForMesh unable to find the pose within the scene (#poses=%d)\n",
                count);
    return -1;
}

// The caller must provide room for 9 doubles. Nothing is written unless both indices and the
// buffer pass their tests.
ExposeNode* ExposeScene::CopyTransformOfPoseNode(int poseIndex, int nodeIndex, double* transform)
{
    ZozPose* pose = PoseWithNode("CopyTransformOfPoseNode", poseIndex, nodeIndex);
    if (!pose)
        return nullptr;
    if (!transform) {
        std::printf("ERROR: ExposeScene::CopyTransformOfPoseNode buffer is null\n");
        return nullptr;
    }
    ZozVector4 translation, rotation, shearing, scaling;
    double sign = 1.0;
    // The shearing and the sign are computed but not handed out, so a sheared or mirrored matrix
    // cannot be rebuilt from the 9 values. CopyMatrixOfPoseNode gives the full matrix.
    pose->GetMatrix(nodeIndex).GetElements(translation, rotation, shearing, scaling, sign);
    // Only the first three components of each vector are copied: translation goes to 0 to 2,
    // rotation to 3 to 5, scaling to 6 to 8. The second rotation value, for example, lands at
    // index 4.
    for (int i = 0; i < 3; ++i) {
        transform[i] = translation[i];
        transform[3 + i] = rotation[i];
        transform[6 + i] = scaling[i];
    }
    return new ExposeNode(this, pose->GetNode(nodeIndex));
}

// The caller must provide room for 16 doubles.
unsigned long long ExposeScene::CopyMatrixOfPoseNode(int poseIndex, int nodeIndex, double* matrix) const
{
    ZozPose* pose = PoseWithNode("CopyMatrixOfPoseNode", poseIndex, nodeIndex);
    if (!pose)
        return 0;
    if (!matrix) {
        std::printf("ERROR: ExposeScene::CopyMatrixOfPoseNode buffer is null\n");
        return 0;
    }
    const ZozMatrix& pm = pose->GetMatrix(nodeIndex);
    // Row 3, column 1 lands at 3 * 4 + 1 = 13, and the last element at 15.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix[row * 4 + column] = pm.Get(row, column);
    ZozNode* node = pose->GetNode(nodeIndex);
    // The matrix has already been written by now, so a pose entry without a node returns 0 with
    // the buffer filled.
    return node ? node->GetUniqueID() : 0;
}

// Returns a reference, so the fallback has to outlive the call. A result taken from a pose refers
// to that pose's matrix and must not be used after the scene is destroyed. Bad arguments print no
// line.
const ZozMatrix& ExposeScene::GetPoseNodeMatrix(int poseIndex, ZozNode* node) const
{
    // One identity for the whole process, made on first use and never changed.
    static const ZozMatrix sIdentity;
    ZozPose* pose =
        _scene && poseIndex >= 0 && poseIndex < _scene->GetPoseCount() ? _scene->GetPose(poseIndex) : nullptr;
    // A missing pose or node becomes -1, the same as not found, so the next line touches pose only
    // when it is non-null.
    const int index = pose && node ? pose->Find(node) : -1;
    return index >= 0 ? pose->GetMatrix(index) : sIdentity;
}

ZozPose* ExposeScene::GetBindPose() const
{
    // With no scene the count is 0 and the loop does not run, giving null without a line.
    const int count = _scene ? _scene->GetPoseCount() : 0;
    for (int i = 0; i < count; ++i) {
        ZozPose* pose = _scene->GetPose(i);
        if (pose && pose->IsBindPose())
            return pose;
    }
    return nullptr;
}

extern "C" {

int ExposeScene_GetNumberOfPoses(ExposeScene* scene)
{
    return TolvaneHandled("ExposeScene_GetNumberOfPoses", scene, 0, [&] { return scene->GetNumberOfPoses(); });
}

bool ExposeScene_IsPoseBindPose(ExposeScene* scene, int poseIndex)
{
    return TolvaneHandled("ExposeScene_IsPoseBindPose", scene, false, [&] { return scene->IsPoseBindPose(poseIndex); });
}

bool ExposeScene_IsPoseValidBindPose(ExposeScene* scene, int poseIndex, unsigned long long rootId)
{
    return TolvaneHandled("ExposeScene_IsPoseValidBindPose", scene, false,
                          [&] { return scene->IsPoseValidBindPose(poseIndex, rootId); });
}

// Null here means an unusable handle, a missing scene, a bad index or an exception; an invalid
// bind pose is reported inside the returned status instead.
ExposeStatus* ExposeScene_GetIsPoseValidBindPoseStatus(ExposeScene* scene, int poseIndex, unsigned long long rootId)
{
    return TolvaneHandled("ExposeScene_GetIsPoseValidBindPoseStatus", scene, static_cast<ExposeStatus*>(nullptr),
                          [&] { return scene->GetIsPoseValidBindPoseStatus(poseIndex, rootId); });
}

int ExposeScene_GetNumberOfNodesInPose(ExposeScene* scene, int poseIndex)
{
    return TolvaneHandled("ExposeScene_GetNumberOfNodesInPose", scene, 0,
                          [&] { return scene->GetNumberOfNodesInPose(poseIndex); });
}

// The last argument is passed through but does not affect the result; it is part of the signature
// the host calls.
int ExposeScene_FindBindPoseForMesh(ExposeScene* scene, unsigned long long meshId, int unused)
{
    return TolvaneHandled("ExposeScene_FindBindPoseForMesh", scene, -1,
                          [&] { return scene->FindBindPoseForMesh(meshId, unused); });
}

ExposeNode* ExposeScene_CopyTransformOfPoseNode(ExposeScene* scene, int poseIndex, int nodeIndex, double* transform)
{
    return TolvaneHandled("ExposeScene_CopyTransformOfPoseNode", scene, static_cast<ExposeNode*>(nullptr),
                          [&] { return scene->CopyTransformOfPoseNode(poseIndex, nodeIndex, transform); });
}

// The fallback 0 matches the method's own failure value, so the host has a single value to test.
unsigned long long ExposeScene_CopyMatrixOfPoseNode(ExposeScene* scene, int poseIndex, int nodeIndex, double* matrix)
{
    return TolvaneHandled("ExposeScene_CopyMatrixOfPoseNode", scene, 0ull,
                          [&] { return scene->CopyMatrixOfPoseNode(poseIndex, nodeIndex, matrix); });
}

} // extern "C"
