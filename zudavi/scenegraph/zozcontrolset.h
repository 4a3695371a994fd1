#pragma once
// A character's control set, the rig of effectors that can drive it, and the plug object that carries a control
// set through ZOZ 6 and 7 files as reference properties. Every node a control set refers to records a character
// link on itself, so a destroyed node can clear the reference.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCharacter;
class ZozControlSetPlug;
class ZozNode;

// One control-set link: a control node and a name (stored beside the node in older files).
class ZozControlSetLink
{
public:
    ZozControlSetLink() = default;
    void Reset();
    // Empty when it has neither node nor name.
    bool IsEmpty() const { return !mNode && mName.IsEmpty(); }

    ZozNode* mNode = nullptr;
    ZozString mName;
};

// One effector of a control set.
class ZozEffector
{
public:
    // The effectors; the numbers are file-format values.
    enum ENodeId : int {
        eHips = 0,
        eLeftAnkle,
        eRightAnkle,
        eLeftWrist,
        eRightWrist,
        eLeftKnee,
        eRightKnee,
        eLeftElbow,
        eRightElbow,
        eChestOrigin,
        eChestEnd,
        eLeftFoot,
        eRightFoot,
        eLeftShoulder,
        eRightShoulder,
        eHead,
        eLeftHip,
        eRightHip,
        eLeftHand,
        eRightHand,
        eLeftHandThumb,
        eLeftHandIndex,
        eLeftHandMiddle,
        eLeftHandRing,
        eLeftHandPinky,
        eLeftHandExtraFinger,
        eRightHandThumb,
        eRightHandIndex,
        eRightHandMiddle,
        eRightHandRing,
        eRightHandPinky,
        eRightHandExtraFinger,
        eLeftFootThumb,
        eLeftFootIndex,
        eLeftFootMiddle,
        eLeftFootRing,
        eLeftFootPinky,
        eLeftFootExtraFinger,
        eRightFootThumb,
        eRightFootIndex,
        eRightFootMiddle,
        eRightFootRing,
        eRightFootPinky,
        eRightFootExtraFinger,
        eLastNodeId = eRightFootExtraFinger
    };
    static constexpr int sNodeIdCount = 44;
    // 0 is the effector itself, 1 to 14 its auxiliary sets.
    enum ESetId : int { eDefaultSet = 0, eAux1 = 1, eLastSet = 14 };
    static constexpr int sAuxSetCount = 14;

    ZozEffector() = default;
    void Reset();

    ZozNode* mNode = nullptr;
    bool mShow = true;
    bool mTActive = false;
    bool mRActive = false;
    bool mCandidateTActive = false;
    bool mCandidateRActive = false;
};

class ZozControlSet
{
public:
    // The numbers are file-format values.
    enum EType : int { eNone = 0, eFkIk = 1, eIkOnly = 2 };
    // Kinds of the character links this control set records on nodes.
    enum ELinkKind : int { eLinkKindLink = 1, eLinkKindEffector = 2, eLinkKindAux = 3 };

    ZozControlSet();
    ~ZozControlSet();
    ZozControlSet(const ZozControlSet&) = delete;
    ZozControlSet& operator=(const ZozControlSet&) = delete;

    void SetCharacter(ZozCharacter* character) { mCharacter = character; }
    ZozCharacter* GetCharacter() const { return mCharacter; }

    void SetType(EType type) { mType = type; }
    EType GetType() const { return mType; }
    void SetUseAxis(bool flag) { mUseAxis = flag; }
    bool GetUseAxis() const { return mUseAxis; }
    void SetLockTransform(bool flag) { mLockTransform = flag; }
    bool GetLockTransform() const { return mLockTransform; }
    void SetLock3DPick(bool flag) { mLock3DPick = flag; }
    bool GetLock3DPick() const { return mLock3DPick; }

    // Ids compare as unsigned numbers, so a negative id counts as too large.
    bool SetControlSetLink(int id, const ZozControlSetLink& link);
    bool GetControlSetLink(int id, ZozControlSetLink* link) const;
    bool SetEffector(int id, const ZozEffector& effector);
    bool GetEffector(int id, ZozEffector* effector) const;
    bool SetEffectorAux(int id, ZozNode* node, int set);
    bool GetEffectorAux(int id, ZozNode** node, int set) const;

    // Null for an id outside 0..43.
    static const char* GetEffectorNodeName(int id);
    // -1 when no effector has that exact name.
    static int GetEffectorNodeId(const char* name);

    // Type 0, lock flags off, every node reference dropped with its character link, default effector flags.
    void Reset();
    void ToPlug(ZozControlSetPlug* plug) const;
    void FromPlug(ZozControlSetPlug* plug);

    // For a node being destroyed: clears the reference that its character link of this kind names, leaving the
    // node's own records to the node.
    void ForgetNode(int kind, int id, int subIndex);
    // Drops every node reference without reaching the nodes, for a destruction of the whole set at once.
    void ForgetAllNodes();

private:
    void Unlink(ZozNode* node, int kind, int id, int subIndex);
    void Link(ZozNode* node, int kind, int id, int subIndex);
    void SetDefaultEffectorFlags();

    ZozCharacter* mCharacter = nullptr;
    EType mType = eNone;
    bool mUseAxis = true;
    bool mLockTransform = false;
    bool mLock3DPick = false;
    ZozControlSetLink mControlSetLink[241];
    ZozEffector mEffector[ZozEffector::sNodeIdCount];
    ZozNode* mEffectorAux[ZozEffector::sNodeIdCount][ZozEffector::sAuxSetCount] = {};
};

class ZozControlSetPlug : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozControlSetPlug, ZozObject)

public:
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;

    ZozPropertyT<bool> UseAxis;
    ZozPropertyT<ZozControlSet::EType> ControlSetType;
    ZozPropertyT<ZozObject*> Character;

    static constexpr int sLinkPropertyCount = 221;
    // One reference property per named character node id but 70..87, 96 and 97, and one per effector, in id order;
    // each with user tag 1000 + id.
    ZozProperty mControlSetLinkProperties[sLinkPropertyCount];
    ZozProperty mEffectorProperties[ZozEffector::sNodeIdCount];

protected:
    ZozControlSetPlug(ZozManager& manager, const char* name);
    ~ZozControlSetPlug() override;
};

} // namespace zudavi
