// The builder's set-up, its nodes and transforms, and the conversion and export of its scene.

#include "host_api/cloneanimator.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_api/bvhwriter.h"
#include "host_api/exposehandles.h"
#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"
#include "zudavi/scenegraph/zozsystemunit.h"

using namespace zudavi;

namespace {

// Frame rates name a time mode when they lie this close to its rate.
constexpr double kFrameRatePrecision = 1e-8;

ZozTime::EMode BuilderTimeMode(double frameRate)
{
    return ZozTime::ConvertFrameRateToTimeMode(frameRate, kFrameRatePrecision);
}

const char* BuilderText(const char* text)
{
    return text ? text : "";
}

} // namespace

// One index picks the same axis here and in a vector, which the BVH writer relies on when it pairs
// curve c with component c of the static values.
const char* const CloneAnimator::CHANNEL_NAMES[3] = {"X", "Y", "Z"};

// Builds a scene of its own. The order matters: the set-up steps reach the scene through
// _exposeScene, so that is set first, and the builder enters the registry after them. If a set-up
// step throws, this object's destructor does not run, and the local unique_ptr frees the handle
// instead.
CloneAnimator::CloneAnimator(double frameRate, double unitScaleFactor, double unitMultiplier, const char* animStackName)
{
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    InitializeSdkObjects(manager, scene);
    // Until the handle holds it, the manager is ours to free should the handle's making throw.
    std::unique_ptr<ZozManager, void (*)(ZozManager*)> pendingManager(manager, [](ZozManager* m) { m->Destroy(); });
    std::unique_ptr<ExposeScene> handle(new ExposeScene(scene, false, manager));
    pendingManager.release();
    // The handle owns the manager now; it stays ours until the set-up is through.
    _exposeScene = handle.get();
    SetupSceneInfo();
    SetupGlobalSettings(frameRate, unitScaleFactor, unitMultiplier);
    SetupAnimationStack(frameRate, animStackName);
    handle.release();
    ExposeHandles::Add(this, eExposeBuilder);
}

// Wraps a scene handle that stays the caller's. The first stack and its first layer are taken as
// found and may be null; time mode, units and axes are left alone, but the document info is
// replaced.
CloneAnimator::CloneAnimator(ExposeScene* handle) : _isBorrowedScene(true), _exposeScene(handle)
{
    ZozScene* scene = GetScene();
    if (!scene) {
        ExposeHandles::Add(this, eExposeBuilder);
        return;
    }
    _animStack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(0);
    _animLayer = _animStack ? _animStack->GetMember<ZozAnimLayer>(0) : nullptr;
    SetupSceneInfo();
    ExposeHandles::Add(this, eExposeBuilder);
}

CloneAnimator::~CloneAnimator()
{
    // Leaves the registry before anything is freed, so that ExposeLive no longer accepts this
    // pointer.
    ExposeHandles::Remove(this);
    Dispose();
}

// A borrowed handle may be freed while the builder lives on. The stack, the layer and the cached
// nodes go with that scene, so all are dropped together; a builder that owns its handle has
// nothing to check.
void CloneAnimator::ForgetDeadScene() noexcept
{
    if (!_isBorrowedScene || !_exposeScene || ExposeLive(_exposeScene))
        return;
    _exposeScene = nullptr;
    _animLayer = nullptr;
    _animStack = nullptr;
    _hostNodes.clear();
}

CloneAnimator* ExposeLive(CloneAnimator* animator) noexcept
{
    // The registry is asked about the pointer first, as a freed builder must not be dereferenced.
    if (!ExposeHandles::Is(animator, eExposeBuilder))
        return nullptr;
    animator->ForgetDeadScene();
    return animator;
}

// Frees the handle only when the builder made it. A second call deletes null, which does nothing.
// _hostNodes keeps its entries, but SetNode returns before reading them once GetScene gives null.
void CloneAnimator::Dispose()
{
    if (_isBorrowedScene)
        return;
    delete _exposeScene;
    _exposeScene = nullptr;
    _animLayer = nullptr;
    _animStack = nullptr;
}

ZozScene* CloneAnimator::GetScene() const
{
    return _exposeScene ? _exposeScene->GetScene() : nullptr;
}

ZozManager* CloneAnimator::GetManager() const
{
    return _exposeScene ? _exposeScene->GetSDKManager() : nullptr;
}

void CloneAnimator::SetupSceneInfo()
{
    ZozScene* scene = GetScene();
    ZozDocumentInfo* info = scene ? ZozDocumentInfo::Create(GetManager(), "SceneInfo") : nullptr;
    if (!info)
        return;
    info->mTitle = "Zandor ZOZ Export";
    info->mAuthor = "Zandor";
    info->mRevision = "1.0";
    scene->SetDocumentInfo(info);
}

void CloneAnimator::SetupGlobalSettings(double frameRate, double unitScaleFactor, double unitMultiplier)
{
    ZozGlobalSettings* settings = GetScene()->GetGlobalSettings();
    ZozTime::EMode mode = BuilderTimeMode(frameRate);
    settings->SetTimeMode(mode);
    if (mode == ZozTime::eCustom)
        settings->SetCustomFrameRate(frameRate);
    settings->SetSystemUnit(ZozSystemUnit(unitScaleFactor, unitMultiplier));
    // Y up, odd parity, left-handed: the host's own space until the export converts it.
    settings->SetAxisSystem(
        ZozAxisSystem(ZozAxisSystem::EUpVector(2), ZozAxisSystem::EFrontVector(2), ZozAxisSystem::ECoordSystem(1)));
}

void CloneAnimator::SetupAnimationStack(double frameRate, const char* animStackName)
{
    // Process-wide, and it stays after the builder: key times are framed in it.
    ZozSetGlobalTimeMode(BuilderTimeMode(frameRate), frameRate);
    ZozScene* scene = GetScene();
    _animStack = ZozAnimStack::Create(scene, BuilderText(animStackName));
    _animLayer = ZozAnimLayer::Create(scene, "Base_Layer");
    _animStack->AddMember(_animLayer);
}

ZozNode* CloneAnimator::FindNode(unsigned long long id) const
{
    return _exposeScene ? _exposeScene->LocateNode(id) : nullptr;
}

ZozNode* CloneAnimator::FindNode(const char* name) const
{
    ZozScene* scene = GetScene();
    return scene ? _exposeScene->LocateNode(scene->GetRootNode(), name) : nullptr;
}

// Creates or updates the node of one host index and returns its id, or 0 without a scene. A second
// call with the same index reuses the node: name and prefix no longer rename it, while skeleton
// type and parent are applied again. Parents go in before their children, since a parent is looked
// up by id.
unsigned long long CloneAnimator::SetNode(unsigned long long parentId, const char* name, const char* namePrefix,
                                          int hostIndex, int skeletonType)
{
    ZozScene* scene = GetScene();
    if (!scene)
        return 0;
    name = BuilderText(name);
    namePrefix = BuilderText(namePrefix);
    ZozNode* node = nullptr;
    auto found = _hostNodes.find(hostIndex);
    if (found != _hostNodes.end()) {
        node = found->second;
    } else {
        // Prefix "rig" and name "Hips" give "rig:Hips"; an empty prefix gives plain "Hips", with
        // no colon.
        std::string nodeName = namePrefix[0] ? std::string(namePrefix) + ":" + name : std::string(name);
        node = ZozNode::Create(scene, nodeName.c_str());
        _hostNodes.emplace(hostIndex, node);
    }

    if (skeletonType >= 0) {
        if (!node->GetNodeAttribute()) {
            std::string skeletonName = std::string(node->GetName()) + "_Skele";
            node->SetNodeAttribute(ZozSkeleton::Create(scene, skeletonName.c_str()));
        }
        if (ZozSkeleton* skeleton = node->GetSkeleton())
            skeleton->SetSkeletonType(ZozSkeleton::EType(skeletonType));
    }

    // Id 0 stands for the scene's root. With an unknown id the node is not attached but is still
    // registered below, so a later call with the same host index can attach it.
    ZozNode* parent = parentId == 0 ? scene->GetRootNode() : FindNode(parentId);
    if (parent)
        parent->AddChild(node);
    else
        std::printf("Parent %llu of %s is not found...\n", parentId, name);

    _exposeScene->AddNodeLookUp(node);
    return node->GetUniqueID();
}

// The quaternion becomes a matrix with no translation and unit scale, so the angles read back come
// from the rotation alone. q must hold four values.
void CloneAnimator::QuaternionToEuler(ZozVector4& out, const double* q)
{
    ZozAMatrix rotation(ZozVector4(0.0, 0.0, 0.0), ZozQuaternion(q[0], q[1], q[2], q[3]), ZozVector4(1.0, 1.0, 1.0));
    out = rotation.GetR();
}

// Each of the three arrays may be null, which leaves that part of the transform as it was; t and s
// hold three values, q four. An unknown id changes nothing.
void CloneAnimator::SetNodeTransform(unsigned long long nodeId, const double* t, const double* q, const double* s)
{
    ZozNode* node = FindNode(nodeId);
    if (!node)
        return;
    if (s)
        node->LclScaling.Set(ZozDouble3(s[0], s[1], s[2]));
    if (t)
        node->LclTranslation.Set(ZozDouble3(t[0], t[1], t[2]));
    if (q) {
        ZozVector4 euler;
        QuaternionToEuler(euler, q);
        node->LclRotation.Set(ZozDouble3(euler[0], euler[1], euler[2]));
    }
}

// Three outcomes: a negative order resets both pivot sets and switches rotation-active off; an
// order alone goes to the source set; a pre-rotation is then added in the destination set.
void CloneAnimator::SetNodeDOF(unsigned long long nodeId, int rotationOrder, const double* preRotation)
{
    ZozNode* node = FindNode(nodeId);
    if (!node)
        return;
    // The resets reach every descendant: a host configures parents before children.
    if (rotationOrder < 0) {
        node->ResetPivotSet(ZozNode::eSourcePivotSet);
        node->ResetPivotSet(ZozNode::eDestinationPivotSet);
        node->SetRotationActive(false);
        return;
    }
    node->ResetPivotSet(ZozNode::eSourcePivotSet);
    node->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::EOrder(rotationOrder));
    node->ResetPivotSet(ZozNode::eDestinationPivotSet);
    node->SetRotationActive(true);
    if (!preRotation)
        return;
    // The pre-rotation waits in the destination set until the pivots are converted.
    const ZozVector4 zero(0.0, 0.0, 0.0);
    ZozVector4 euler;
    QuaternionToEuler(euler, preRotation);
    node->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
    node->SetPivotState(ZozNode::eDestinationPivotSet, ZozNode::ePivotStateActive);
    node->SetRotationOrder(ZozNode::eDestinationPivotSet, ZozEuler::eOrderXYZ);
    // Source zero and destination filled is the state ConvertPivotAnimation works from: it copies
    // the destination's pre-rotation over to the source.
    node->SetPreRotation(ZozNode::eSourcePivotSet, zero);
    node->SetPreRotation(ZozNode::eDestinationPivotSet, euler);
    node->SetRotationPivot(ZozNode::eDestinationPivotSet, zero);
    node->SetScalingPivot(ZozNode::eDestinationPivotSet, zero);
    node->SetRotationOffset(ZozNode::eDestinationPivotSet, zero);
    node->SetScalingOffset(ZozNode::eDestinationPivotSet, zero);
}

// The target differs from the system of SetupGlobalSettings only in its last value, 0 instead of
// 1, the handedness. The scene itself is changed, not a copy, so the conversion outlasts the
// export that asked for it.
void CloneAnimator::ConvertToRightHandSpace()
{
    ZozScene* scene = GetScene();
    if (!scene)
        return;
    // A scene already in this system is left as it is, so a second export converts nothing.
    ZozAxisSystem rightHanded(ZozAxisSystem::EUpVector(2), ZozAxisSystem::EFrontVector(2),
                              ZozAxisSystem::ECoordSystem(0));
    rightHanded.DeepConvertScene(scene);
}

bool CloneAnimator::Export(int writerIndex, const char* path, const char* fileVersion, bool, bool, bool, int,
                           bool embedMedia)
{
    // Without a layer the builder never had a usable scene: nothing of it is written.
    if (!GetScene() || !_animLayer)
        return false;
    ConvertToRightHandSpace();
    return SaveScene(GetManager(), GetScene(), path, fileVersion, writerIndex, embedMedia);
}

void CloneAnimator::ConvertPivotAnimation()
{
    ZozScene* scene = GetScene();
    if (!scene || !scene->GetRootNode() || !_animStack)
        return;
    FinalizeNodeConvertPivotNodeFromHierarchy(scene->GetRootNode());
}

void CloneAnimator::FinalizeNodeConvertPivotNodeFromHierarchy(ZozNode* node)
{
    // The node before its children, children in index order; a list instead of recursion, as a loaded
    // hierarchy may be deeper than the stack.
    std::vector<ZozNode*> pending;
    if (node)
        pending.push_back(node);
    const ZozVector4 zero(0.0, 0.0, 0.0);
    while (!pending.empty()) {
        ZozNode* current = pending.back();
        pending.pop_back();
        current->SetRotationActive(true);
        // Read before the destination is zeroed below: a pre-rotation of (0, 90, 0) there ends up
        // in the source, with (0, 0, 0) left behind. One run per set-up, as a second would copy
        // those zeros over the source.
        ZozVector4 preRotation = current->GetPreRotation(ZozNode::eDestinationPivotSet);
        current->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderXYZ);
        current->SetPreRotation(ZozNode::eSourcePivotSet, preRotation);
        current->SetPreRotation(ZozNode::eDestinationPivotSet, zero);
        // Pushed last to first, so the next pop takes the first child.
        for (int i = current->GetChildCount(false) - 1; i >= 0; --i) {
            if (ZozNode* child = current->GetChild(i))
                pending.push_back(child);
        }
    }
}

void CloneAnimator::Debug()
{
    ZozScene* scene = GetScene();
    if (!scene)
        return;
    const ZozAxisSystem& axes = scene->GetGlobalSettings()->GetAxisSystem();
    int frontSign = 0;
    int upSign = 0;
    axes.GetFrontVector(frontSign);
    axes.GetUpVector(upSign);
    std::printf("front %d : , up: %d\n", frontSign, upSign);
    std::printf("coordSystem? %d\n", int(axes.GetCoorSystem()));
    ZozQuaternion q(5.416381861066995e-15, -2.781808916551845e-08, -0.9999999999999807, 1.9470718599107432e-07);
    ZozVector4 angles = q.DecomposeSphericalXYZ();
    std::printf("%f, %f, %f, %f\n", angles[0], angles[1], angles[2], angles[3]);
}

// Writes ten frames from time 0 at the scene's frame rate; the flags are ignored. A null root name
// takes the scene's root node, depth -1 gives every joint position channels, and scale 1.0 keeps
// the units.
bool CloneAnimator::ExportBVH(const char* path, bool, bool, bool, int, bool)
{
    ZozScene* scene = GetScene();
    if (!GetManager() || !scene)
        return false;
    ZozTime oneFrame;
    oneFrame.SetFrame(1, scene->GetGlobalSettings()->GetTimeMode());
    // The count is given, not derived from a span: ten frames whatever the rounding of the frame time.
    return ExportBVHFrames(this, nullptr, oneFrame.GetSecondDouble(), 0.0, 10, path, -1, 1.0) == 1;
}

// Records the destination set's pre-rotations by node id, so it has to run before
// ConvertPivotAnimation zeroes them. An id already in the map keeps its old value, as emplace does
// not overwrite.
void StorePreRotations(ZozNode* node, std::map<unsigned long long, ZozVector4>& preRotations)
{
    std::vector<ZozNode*> pending;
    if (node)
        pending.push_back(node);
    while (!pending.empty()) {
        ZozNode* current = pending.back();
        pending.pop_back();
        preRotations.emplace(current->GetUniqueID(), current->GetPreRotation(ZozNode::eDestinationPivotSet));
        for (int i = current->GetChildCount(false) - 1; i >= 0; --i) {
            if (ZozNode* child = current->GetChild(i))
                pending.push_back(child);
        }
    }
}

// Follows child 0 down to a node without children. For a root with children A and B, where A has
// the leaf C, the result is C and B is not visited; null gives null and a leaf gives itself.
ZozNode* FindLastNode(ZozNode* node)
{
    while (node && node->GetChildCount(false) > 0)
        node = node->GetChild(0);
    return node;
}
