#pragma once
// One posture of a character, held in a small private scene of its own: a copy of the posed skeleton and one
// character, "PoseCharacter", whose slots point at the nodes of that scene. The private scene belongs to the pose
// alone and is no member of any document.

#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozcharacter.h"

namespace zudavi {

class ZozAMatrix;
class ZozNode;
class ZozScene;

class ZozCharacterPose : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCharacterPose, ZozObject)

public:
    static const char* sPoseCharacterName;

    ZozScene* GetPoseScene() const { return mPoseScene; }
    ZozNode* GetRootNode() const;
    // Character 0 of the pose scene, or null.
    ZozCharacter* GetCharacter() const;
    // A cleared pose scene holding a fresh "PoseCharacter".
    void Reset();

    // By node id: false, with the outputs untouched, when the pose character has no such slot; the local and global
    // queries also need the slot's node. Evaluated at infinite time for the source pivot set, no target, not forced.
    bool GetOffset(ZozCharacter::ENodeId id, ZozAMatrix& matrix) const;
    bool GetLocalPosition(ZozCharacter::ENodeId id, ZozVector4& translation, ZozVector4& rotation,
                          ZozVector4& scaling) const;
    bool GetGlobalPosition(ZozCharacter::ENodeId id, ZozAMatrix& matrix) const;

    ZozObject& Copy(const ZozObject& other) override;
    // Defined in zudavi/utilities/zozclonemanageroverrides.cpp, with the form below. A deep clone holds a deep
    // clone of this pose's scene; another type is the object's clone.
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    // The pose scene, and all it holds, goes; the source scene's clone of the type takes its place when it is a
    // scene (null source: none).
    void Clone(const ZozScene* sourceScene, ECloneType type, ZozObject* container, void* cloneSet);
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozCharacterPose(ZozManager& manager, const char* name);
    ~ZozCharacterPose() override;

private:
    // The pose character's slot for id with a node; null otherwise.
    ZozNode* PosedNode(ZozCharacter::ENodeId id) const;
    void DestroyPoseScene();

    ZozScene* mPoseScene = nullptr;
};

} // namespace zudavi
