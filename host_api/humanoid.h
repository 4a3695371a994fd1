#pragma once
// The 21 bone slots of the humanoid rig: a node fills the slot whose bone name it carries. The rig itself is a
// copy of the template file's first root child, made in the caller's scene.

namespace zudavi {
class ZozScene;
class ZozNode;
} // namespace zudavi

class Humanoid
{
public:
    // Also the answer of GetBoneIndex for a name that is no bone name.
    static constexpr int kBoneCount = 21;

    Humanoid();

    // The rig copied from the template under the scene's root; null when there is no template or no rig in it.
    static Humanoid* Create(zudavi::ZozScene* scene);
    // The copy of source (and of its whole tree, in child order) under parent; null when either is null or
    // parent lies in source's own tree.
    static zudavi::ZozNode* CopyFullHierarchy(zudavi::ZozScene* scene, zudavi::ZozNode* source,
                                              zudavi::ZozNode* parent);

    void SetRootNode(zudavi::ZozNode* root);
    // Depth first in child order; a later node of a bone's name replaces an earlier one.
    void AssignNode(zudavi::ZozNode* node);
    bool Validate();
    zudavi::ZozNode* GetBone(int index);
    int GetBoneIndex(const char* name);

private:
    const char* mBoneNames[kBoneCount];
    zudavi::ZozNode* mBones[kBoneCount];
};
