#include "host_api/humanoid.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host_api/loadsave.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

const char* const kHumanoidBoneNames[Humanoid::kBoneCount] = {
    "Hips",      "LeftThigh", "LeftShin", "LeftFoot",      "LeftToe",       "RightThigh",    "RightShin",
    "RightFoot", "RightToe",  "Stomach",  "Chest",         "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",
    "LeftHand",  "Neck",      "Head",     "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
};

// One node of the copy walk: the source, its copy, and the next of the source's children to copy.
struct HumanoidCopyFrame
{
    ZozNode* mSource;
    ZozNode* mCopy;
    int mNextChild;
};

// A node made from source under parent, with the line that shows its rotation after the copy of the settings.
ZozNode* HumanoidCopyNode(ZozScene* scene, ZozNode* source, ZozNode* parent)
{
    ZozNode* copy = ZozNode::Create(scene, source->GetName());
    if (!copy)
        return nullptr;
    copy->Copy(*source);
    ZozDouble3 rotation = copy->LclRotation.Get();
    std::printf("copying:%f %f %f\n", rotation[0], rotation[1], rotation[2]);
    parent->AddChild(copy);
    return copy;
}

bool HumanoidIsInTree(const ZozNode* node, const ZozNode* top)
{
    for (; node; node = node->GetParent()) {
        if (node == top)
            return true;
    }
    return false;
}

} // namespace

Humanoid::Humanoid()
{
    for (int i = 0; i < kBoneCount; ++i) {
        mBoneNames[i] = kHumanoidBoneNames[i];
        mBones[i] = nullptr;
    }
}

Humanoid* Humanoid::Create(ZozScene* scene)
{
    if (!scene)
        return nullptr;
    ZozNode* rig = GetHumanoidMesh();
    ZozNode* copied = rig ? CopyFullHierarchy(scene, rig, scene->GetRootNode()) : nullptr;
    if (!copied) {
        ClearHumanoidManager();
        return nullptr;
    }
    std::printf("creating humanoid%s\n", copied->GetName());
    Humanoid* humanoid = new Humanoid();
    humanoid->SetRootNode(copied);
    std::printf("%s", humanoid->Validate() ? "Humanoid created successfully\n" : "Humanoid is missing some bones\n");
    ClearHumanoidManager();
    return humanoid;
}

ZozNode* Humanoid::CopyFullHierarchy(ZozScene* scene, ZozNode* source, ZozNode* parent)
{
    // A parent inside the source's tree would grow that tree while it is walked, without end.
    if (!scene || !source || !parent || HumanoidIsInTree(parent, source))
        return nullptr;
    ZozNode* top = HumanoidCopyNode(scene, source, parent);
    if (!top)
        return nullptr;
    // The walk keeps its own stack, so a template of any depth copies: a node's line comes before its
    // children's, and its rotation is set from the source after all of them, as a recursive copy would do.
    std::vector<HumanoidCopyFrame> pending{{source, top, 0}};
    while (!pending.empty()) {
        HumanoidCopyFrame& frame = pending.back();
        if (frame.mNextChild < frame.mSource->GetChildCount(false)) {
            ZozNode* child = frame.mSource->GetChild(frame.mNextChild++);
            ZozNode* parentCopy = frame.mCopy;
            ZozNode* copy = child ? HumanoidCopyNode(scene, child, parentCopy) : nullptr;
            if (copy)
                pending.push_back({child, copy, 0});
            continue;
        }
        frame.mCopy->LclRotation.Set(frame.mSource->LclRotation.Get());
        pending.pop_back();
    }
    return top;
}

void Humanoid::SetRootNode(ZozNode* root)
{
    AssignNode(root);
}

void Humanoid::AssignNode(ZozNode* node)
{
    if (!node)
        return;
    // Depth first in child order without recursion: the children go on the stack last one first.
    std::vector<ZozNode*> pending{node};
    while (!pending.empty()) {
        ZozNode* current = pending.back();
        pending.pop_back();
        int index = GetBoneIndex(current->GetName());
        if (index < kBoneCount)
            mBones[index] = current;
        for (int i = current->GetChildCount(false) - 1; i >= 0; --i) {
            if (ZozNode* child = current->GetChild(i))
                pending.push_back(child);
        }
    }
}

bool Humanoid::Validate()
{
    for (ZozNode* bone : mBones) {
        if (!bone)
            return false;
    }
    return true;
}

ZozNode* Humanoid::GetBone(int index)
{
    return index >= 0 && index < kBoneCount ? mBones[index] : nullptr;
}

int Humanoid::GetBoneIndex(const char* name)
{
    if (!name)
        return kBoneCount;
    for (int i = 0; i < kBoneCount; ++i) {
        if (std::strcmp(mBoneNames[i], name) == 0)
            return i;
    }
    return kBoneCount;
}
