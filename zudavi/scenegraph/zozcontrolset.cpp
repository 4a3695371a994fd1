/*
 * Keeps a character's control nodes and effector nodes in fixed slots indexed by id, and carries
 * them to and from a plug object as reference properties. The setters keep both sides in step: the
 * old node loses its character link before the slot changes, and the new node gains one after.
 * Reset and the destructor unlink in the same way, while the Forget methods only clear pointers,
 * for nodes that are going away. ToPlug and FromPlug identify a property by the user tag that the
 * plug's Construct gave it.
 */
#include "zudavi/scenegraph/zozcontrolset.h"

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zoznode.h"

#include <cstring>

namespace zudavi {

namespace {

// Indexed by effector id, so the strings must stand in the order of ZozEffector::ENodeId. They
// also name the plug's effector properties, so changing one changes the property name.
const char* const kControlSetEffectorNames[ZozEffector::sNodeIdCount] = {
    "HipsEffector",
    "LeftAnkleEffector",
    "RightAnkleEffector",
    "LeftWristEffector",
    "RightWristEffector",
    "LeftKneeEffector",
    "RightKneeEffector",
    "LeftElbowEffector",
    "RightElbowEffector",
    "ChestOriginEffector",
    "ChestEndEffector",
    "LeftFootEffector",
    "RightFootEffector",
    "LeftShoulderEffector",
    "RightShoulderEffector",
    "HeadEffector",
    "LeftHipEffector",
    "RightHipEffector",
    "LeftHandEffector",
    "RightHandEffector",
    "LeftHandThumbEffector",
    "LeftHandIndexEffector",
    "LeftHandMiddleEffector",
    "LeftHandRingEffector",
    "LeftHandPinkyEffector",
    "LeftHandExtraFingerEffector",
    "RightHandThumbEffector",
    "RightHandIndexEffector",
    "RightHandMiddleEffector",
    "RightHandRingEffector",
    "RightHandPinkyEffector",
    "RightHandExtraFingerEffector",
    "LeftFootThumbEffector",
    "LeftFootIndexEffector",
    "LeftFootMiddleEffector",
    "LeftFootRingEffector",
    "LeftFootPinkyEffector",
    "LeftFootExtraFingerEffector",
    "RightFootThumbEffector",
    "RightFootIndexEffector",
    "RightFootMiddleEffector",
    "RightFootRingEffector",
    "RightFootPinkyEffector",
    "RightFootExtraFingerEffector",
};

// Bounds the loops and id checks on mControlSetLink, which the header declares with the literal
// length 241, so this count must not exceed that.
const int kControlSetLinkCount = ZozCharacter::sNodeIdCount;
// A plug property's user tag is this base plus the id: LeftAnkleEffector, id 1, gets 1001, and
// reading subtracts the base again.
const int kControlSetUserTagBase = 1000;

bool ControlSetLinkIdValid(int id)
{
    return static_cast<unsigned int>(id) < static_cast<unsigned int>(kControlSetLinkCount);
}

bool ControlSetEffectorIdValid(int id)
{
    return static_cast<unsigned int>(id) < static_cast<unsigned int>(ZozEffector::sNodeIdCount);
}

bool ControlSetAuxSetValid(int set)
{
    // Set 0 is refused, being the effector itself; sets 1 to 14 are stored at indexes 0 to 13.
    return set >= 1 && set <= ZozEffector::sAuxSetCount;
}

// Character node ids that the plug carries no property for: the hips translation, the props, the game-mode
// parents and the hand floor contacts.
bool ControlSetPlugSkipsNodeId(int id)
{
    return (id >= 70 && id <= 87) || id == 96 || id == 97;
}

} // namespace

void ZozControlSetLink::Reset()
{
    mNode = nullptr;
    mName = "";
}

// Back to the member initialisers: shown, all four active flags off. The node is not told, so its
// character link has to be removed beforehand.
void ZozEffector::Reset()
{
    *this = ZozEffector();
}

ZozControlSet::ZozControlSet()
{
    SetDefaultEffectorFlags();
}

// Takes the character links off nodes that live on; after ForgetAllNodes no pointers are left and
// no node is called.
ZozControlSet::~ZozControlSet()
{
    Reset();
}

// The record is named by character, kind, id and sub-index, so mCharacter must still be the one in
// place when Link ran. SetCharacter does not move existing links: set the character before filling
// slots.
void ZozControlSet::Unlink(ZozNode* node, int kind, int id, int subIndex)
{
    if (node)
        node->RemoveCharacterLink(mCharacter, kind, id, subIndex);
}

void ZozControlSet::Link(ZozNode* node, int kind, int id, int subIndex)
{
    if (node)
        node->AddCharacterLink(mCharacter, kind, id, subIndex);
}

// Only turns flags on, so the slots must hold plain defaults beforehand. Hips get T and R, ankles
// these and both candidate flags, wrists T and its candidate.
void ZozControlSet::SetDefaultEffectorFlags()
{
    ZozEffector& hips = mEffector[ZozEffector::eHips];
    hips.mTActive = hips.mRActive = true;
    for (int id : {ZozEffector::eLeftAnkle, ZozEffector::eRightAnkle}) {
        ZozEffector& ankle = mEffector[id];
        ankle.mTActive = ankle.mRActive = ankle.mCandidateTActive = ankle.mCandidateRActive = true;
    }
    for (int id : {ZozEffector::eLeftWrist, ZozEffector::eRightWrist}) {
        ZozEffector& wrist = mEffector[id];
        wrist.mTActive = wrist.mCandidateTActive = true;
    }
}

bool ZozControlSet::SetControlSetLink(int id, const ZozControlSetLink& link)
{
    if (!ControlSetLinkIdValid(id))
        return false;
    ZozControlSetLink& slot = mControlSetLink[id];
    // Must run before the slot is overwritten, since the slot is the only place that still knows
    // the old node.
    Unlink(slot.mNode, eLinkKindLink, id, 0);
    if (link.IsEmpty()) {
        slot.Reset();
        return true;
    }
    slot.mNode = link.mNode;
    slot.mName = link.mName;
    Link(slot.mNode, eLinkKindLink, id, 0);
    return true;
}

bool ZozControlSet::GetControlSetLink(int id, ZozControlSetLink* link) const
{
    if (!ControlSetLinkIdValid(id) || mControlSetLink[id].IsEmpty())
        return false;
    if (link)
        *link = mControlSetLink[id];
    return true;
}

bool ZozControlSet::SetEffector(int id, const ZozEffector& effector)
{
    if (!ControlSetEffectorIdValid(id))
        return false;
    ZozEffector& slot = mEffector[id];
    Unlink(slot.mNode, eLinkKindEffector, id, 0);
    if (!effector.mNode) {
        // Flags without a node are dropped.
        slot.Reset();
        // True reports a valid id, not a stored node. The clearing also removes default flags:
        // hips set without a node lose T and R until the next Reset.
        return true;
    }
    slot = effector;
    Link(slot.mNode, eLinkKindEffector, id, 0);
    return true;
}

bool ZozControlSet::GetEffector(int id, ZozEffector* effector) const
{
    if (!ControlSetEffectorIdValid(id) || !mEffector[id].mNode)
        return false;
    if (effector)
        *effector = mEffector[id];
    return true;
}

bool ZozControlSet::SetEffectorAux(int id, ZozNode* node, int set)
{
    if (!ControlSetEffectorIdValid(id) || !ControlSetAuxSetValid(set))
        return false;
    // The character link carries the zero-based index, so set 3 is recorded with sub-index 2, the
    // form ForgetNode expects back.
    ZozNode*& slot = mEffectorAux[id][set - 1];
    Unlink(slot, eLinkKindAux, id, set - 1);
    slot = node;
    Link(slot, eLinkKindAux, id, set - 1);
    return true;
}

bool ZozControlSet::GetEffectorAux(int id, ZozNode** node, int set) const
{
    if (!ControlSetEffectorIdValid(id) || !ControlSetAuxSetValid(set) || !mEffectorAux[id][set - 1])
        return false;
    if (node)
        *node = mEffectorAux[id][set - 1];
    return true;
}

const char* ZozControlSet::GetEffectorNodeName(int id)
{
    return ControlSetEffectorIdValid(id) ? kControlSetEffectorNames[id] : nullptr;
}

int ZozControlSet::GetEffectorNodeId(const char* name)
{
    if (!name)
        return -1;
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id)
        if (std::strcmp(kControlSetEffectorNames[id], name) == 0)
            return id;
    return -1;
}

// mUseAxis and mCharacter keep their values; the character is needed while the loops run, because
// Unlink passes it to the nodes.
void ZozControlSet::Reset()
{
    mType = eNone;
    mLockTransform = false;
    mLock3DPick = false;
    for (int id = 0; id < kControlSetLinkCount; ++id) {
        ZozControlSetLink& slot = mControlSetLink[id];
        if (slot.mNode) {
            Unlink(slot.mNode, eLinkKindLink, id, 0);
            slot.Reset();
        }
    }
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id) {
        Unlink(mEffector[id].mNode, eLinkKindEffector, id, 0);
        mEffector[id].Reset();
        for (int sub = 0; sub < ZozEffector::sAuxSetCount; ++sub) {
            Unlink(mEffectorAux[id][sub], eLinkKindAux, id, sub);
            mEffectorAux[id][sub] = nullptr;
        }
    }
    // Has to follow the loop, whose effector resets have just turned these flags off.
    SetDefaultEffectorFlags();
}

// Only the pointer goes: a link's name and an effector's flags stay. Ids out of range are ignored,
// and subIndex matters for aux references alone.
void ZozControlSet::ForgetNode(int kind, int id, int subIndex)
{
    if (kind == eLinkKindLink && ControlSetLinkIdValid(id))
        mControlSetLink[id].mNode = nullptr;
    else if (kind == eLinkKindEffector && ControlSetEffectorIdValid(id))
        mEffector[id].mNode = nullptr;
    else if (kind == eLinkKindAux && ControlSetEffectorIdValid(id) && subIndex >= 0 &&
             subIndex < ZozEffector::sAuxSetCount)
        mEffectorAux[id][subIndex] = nullptr;
}

void ZozControlSet::ForgetAllNodes()
{
    for (ZozControlSetLink& link : mControlSetLink)
        link.mNode = nullptr;
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id) {
        mEffector[id].mNode = nullptr;
        for (ZozNode*& aux : mEffectorAux[id])
            aux = nullptr;
    }
}

// Writes type, axis flag and node references; link names, effector flags, lock flags and the
// plug's Character are not written.
void ZozControlSet::ToPlug(ZozControlSetPlug* plug) const
{
    if (!plug)
        return;
    plug->ControlSetType.Set(mType);
    plug->UseAxis.Set(mUseAxis);
    for (ZozProperty& property : plug->mControlSetLinkProperties) {
        // Old connections go first, so a repeated export into the same plug replaces the
        // references instead of adding to them.
        property.DisconnectAllSrcObject();
        const int id = property.GetUserTag() - kControlSetUserTagBase;
        if (ControlSetLinkIdValid(id) && mControlSetLink[id].mNode)
            property.ConnectSrcObject(mControlSetLink[id].mNode);
    }
    for (ZozProperty& property : plug->mEffectorProperties) {
        property.DisconnectAllSrcObject();
        const int id = property.GetUserTag() - kControlSetUserTagBase;
        if (!ControlSetEffectorIdValid(id))
            continue;
        // The effector's own node is connected ahead of the aux nodes because FromPlug tells them
        // apart by position alone, taking the first source as the effector.
        if (mEffector[id].mNode)
            property.ConnectSrcObject(mEffector[id].mNode);
        for (ZozNode* aux : mEffectorAux[id])
            if (aux)
                property.ConnectSrcObject(aux);
    }
}

void ZozControlSet::FromPlug(ZozControlSetPlug* plug)
{
    Reset();
    if (!plug)
        return;
    mType = plug->ControlSetType.Get();
    mUseAxis = plug->UseAxis.Get();
    for (const ZozProperty& property : plug->mControlSetLinkProperties) {
        const int id = property.GetUserTag() - kControlSetUserTagBase;
        // Skips properties tagged below 1000; an id that is too large is turned away by
        // SetControlSetLink.
        if (id < 0)
            continue;
        ZozControlSetLink link;
        link.mNode = property.GetSrcObject<ZozNode>(0);
        SetControlSetLink(id, link);
    }
    for (const ZozProperty& property : plug->mEffectorProperties) {
        const int id = property.GetUserTag() - kControlSetUserTagBase;
        if (!ControlSetEffectorIdValid(id))
            continue;
        const int count = property.GetSrcObjectCount();
        // One effector and 14 aux sets make 15 sources at most. Index i doubles as the aux set
        // number, and later sources are ignored.
        for (int i = 0; i < count && i <= ZozEffector::sAuxSetCount; ++i) {
            ZozNode* node = property.GetSrcObject<ZozNode>(i);
            if (i == 0) {
                ZozEffector effector;
                effector.mNode = node;
                // The plug holds no flags, so all four are switched off, even those Reset has just
                // set: connected hips end with T and R off, while an effector without a source
                // keeps its defaults.
                effector.mTActive = effector.mRActive = effector.mCandidateTActive = effector.mCandidateRActive = false;
                SetEffector(id, effector);
            } else {
                SetEffectorAux(id, node, i);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Plug

ZOZOBJECT_IMPLEMENT(ZozControlSetPlug)

ZozControlSetPlug::ZozControlSetPlug(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozControlSetPlug::~ZozControlSetPlug() = default;

void ZozControlSetPlug::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    UseAxis.StaticInit(this, "UseAxis", ZozBoolDT, true, forceSet);
    ControlSetType.StaticInit(this, "ControlSetType", ZozEnumDT, ZozControlSet::eNone, forceSet);
    ControlSetType.AddEnumValuesOnce({"Node", "FK IK", "IK Only"});
    Character.StaticInit(this, "Character", ZozReferenceObjectDT, nullptr, forceSet);
}

void ZozControlSetPlug::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    auto make = [this](const char* name, int id) {
        ZozProperty property = ZozProperty::Create(this, ZozReferenceObjectDT, name, "", true);
        property.SetUserTag(kControlSetUserTagBase + id);
        return property;
    };
    // Link properties are packed without gaps, so index and id part ways at the first skipped id:
    // if ids 0 to 69 all have names, id 88 lands at index 70.
    int count = 0;
    for (int id = 0; id < kControlSetLinkCount; ++id) {
        const char* name = nullptr;
        if (ControlSetPlugSkipsNodeId(id) ||
            !ZozCharacter::GetCharacterNodeNameFromNodeId(static_cast<ZozCharacter::ENodeId>(id), name))
            continue;
        // Guards the write below against running past the array; a newly named character node id
        // needs a larger sLinkPropertyCount.
        assert(count < sLinkPropertyCount);
        mControlSetLinkProperties[count++] = make(name, id);
    }
    assert(count == sLinkPropertyCount);
    for (int id = 0; id < ZozEffector::sNodeIdCount; ++id)
        mEffectorProperties[id] = make(kControlSetEffectorNames[id], id);
}

ZozStringList ZozControlSetPlug::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("ControlSetPlug");
    return flags;
}

} // namespace zudavi
