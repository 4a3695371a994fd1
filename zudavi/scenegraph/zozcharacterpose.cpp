/*
 * Keeps one character posture in a scene that the pose creates, refills and destroys itself.
 * Construct makes the scene and its character; the queries then find a slot through GetCharacter,
 * which reads character 0 of that scene. All state hangs on mPoseScene, which is null when
 * creation failed, after Copy and after Destruct, and the accessors and queries then answer null
 * or false. Reset refills an existing scene but does not create one.
 */
#include "zudavi/scenegraph/zozcharacterpose.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCharacterPose)

const char* ZozCharacterPose::sPoseCharacterName = "PoseCharacter";

namespace {

// The largest tick count: the pose's nodes are read at infinite time.
const ZozTime kCharacterPoseInfiniteTime(static_cast<int64_t>(0x7FFFFFFFFFFFFFFFll));

} // namespace

ZozCharacterPose::ZozCharacterPose(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCharacterPose::~ZozCharacterPose() = default;

void ZozCharacterPose::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mPoseScene = ZozScene::Create(GetZozManager(), "");
    if (mPoseScene) {
        // The clear comes before the creation, since GetCharacter looks only at index 0 and must
        // find this character there.
        mPoseScene->Clear();
        mPoseScene->CreateCharacter(sPoseCharacterName);
    }
}

ZozNode* ZozCharacterPose::GetRootNode() const
{
    return mPoseScene ? mPoseScene->GetRootNode() : nullptr;
}

ZozCharacter* ZozCharacterPose::GetCharacter() const
{
    return mPoseScene ? mPoseScene->GetCharacter(0) : nullptr;
}

void ZozCharacterPose::Reset()
{
    if (!mPoseScene)
        return;
    mPoseScene->Clear();
    mPoseScene->CreateCharacter(sPoseCharacterName);
}

bool ZozCharacterPose::GetOffset(ZozCharacter::ENodeId id, ZozAMatrix& matrix) const
{
    ZozCharacter* character = GetCharacter();
    ZozCharacterLink link;
    // The link's node is not checked, so a slot without one still yields its stored offset.
    if (!character || !character->GetCharacterLink(id, &link))
        return false;
    matrix.SetTRS(link.mOffsetT, link.mOffsetR, link.mOffsetS);
    return true;
}

ZozNode* ZozCharacterPose::PosedNode(ZozCharacter::ENodeId id) const
{
    ZozCharacter* character = GetCharacter();
    ZozCharacterLink link;
    if (!character || !character->GetCharacterLink(id, &link))
        return nullptr;
    return link.mNode;
}

bool ZozCharacterPose::GetLocalPosition(ZozCharacter::ENodeId id, ZozVector4& translation, ZozVector4& rotation,
                                        ZozVector4& scaling) const
{
    // A slot with a template name but no node has nothing to evaluate.
    ZozNode* node = PosedNode(id);
    if (!node)
        return false;
    translation = node->EvaluateLocalTranslation(kCharacterPoseInfiniteTime, ZozNode::eSourcePivotSet, false, false);
    rotation = node->EvaluateLocalRotation(kCharacterPoseInfiniteTime, ZozNode::eSourcePivotSet, false, false);
    scaling = node->EvaluateLocalScaling(kCharacterPoseInfiniteTime, ZozNode::eSourcePivotSet, false, false);
    return true;
}

bool ZozCharacterPose::GetGlobalPosition(ZozCharacter::ENodeId id, ZozAMatrix& matrix) const
{
    ZozNode* node = PosedNode(id);
    if (!node)
        return false;
    matrix = node->EvaluateGlobalTransform(kCharacterPoseInfiniteTime, ZozNode::eSourcePivotSet, false, false);
    return true;
}

void ZozCharacterPose::DestroyPoseScene()
{
    if (!mPoseScene)
        return;
    // GetCharacter goes through mPoseScene, so the character has to be destroyed before the scene
    // is and before the pointer is cleared.
    if (ZozCharacter* character = GetCharacter())
        character->Destroy();
    mPoseScene->Destroy();
    mPoseScene = nullptr;
}

ZozObject& ZozCharacterPose::Copy(const ZozObject& other)
{
    // A rejected source or a self-copy returns before anything is touched, so the pose keeps its
    // scene; past this check the old scene is gone.
    if (!Copyable(other) || &other == this)
        return *this;
    ZozObject::Copy(other);
    // The copier installs a scene of its own; until then the pose has none.
    DestroyPoseScene();
    return *this;
}

void ZozCharacterPose::Destruct(bool recursive)
{
    // In wipe mode nothing is destroyed here; only the pointer is dropped.
    if (!GetWipeMode() && mPoseScene) {
        // Always the first, until none is left; an object that stays after its destruction ends the walk.
        for (int count = mPoseScene->mRootProperty.GetSrcObjectCount(); count > 0;) {
            ZozObject* first = mPoseScene->mRootProperty.GetSrcObject(0);
            if (!first)
                break;
            first->Destroy();
            const int left = mPoseScene->mRootProperty.GetSrcObjectCount();
            // With three objects the count goes 3, 2, 1, 0. If a Destroy leaves it at 3, the walk
            // stops here, as it would otherwise ask for the same object forever.
            if (left >= count)
                break;
            count = left;
        }
        mPoseScene->Destroy();
    }
    mPoseScene = nullptr;
    ZozObject::Destruct(recursive);
}

} // namespace zudavi
