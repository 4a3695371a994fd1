/*
 * Keeps a character's body slots, link properties and node back-references in step while nodes are
 * connected, disconnected or stored directly. Construct gives the named slots a tagged reference
 * property, and ConnectNotify turns a connection on such a property into a SetCharacterLink call
 * for the tagged slot. SetCharacterLink can also work the other way, reconnecting the property,
 * which re-enters ConnectNotify. Inputs from another character or a control-set plug arrive as
 * connections to the root property and end in SetInput. Construct must run before the slots'
 * properties or the control set are used, and Destruct reaches the nodes only outside wipe mode.
 */
#include "zudavi/scenegraph/zozcharacter.h"

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zoznode.h"

#include <cstdio>

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCharacter)

namespace {

// A link property's user tag is this base plus its slot id, so the head slot, 20, has tag 1020.
// Subtracting the base from an unrelated small tag gives a negative id, which CharacterNodeIdValid
// rejects.
const int kCharacterLinkUserTagBase = 1000;

bool CharacterNodeIdValid(int id)
{
    // One unsigned comparison covers both ends: -1 becomes 4294967295, far above 240, while 0 and
    // 240 pass.
    return static_cast<unsigned int>(id) <= static_cast<unsigned int>(ZozCharacter::eCharacterLastNodeId);
}

template <class T> T* CharacterObjectOfClass(ZozObject* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

// A single reference replaced by object, as every reference set does: leave asked, old sources cut, the value
// overridden and the set announced once the connection is made.
void CharacterSetReference(ZozProperty& property, ZozObject* object)
{
    if (!property.NotifySetRequest())
        return;
    property.DisconnectAllSrcObject();
    if (property.ConnectSrcObject(object)) {
        property.SetValueInheritType(ZozPropertyFlags::eOverridden);
        property.NotifySet();
    }
}

} // namespace

void ZozCharacterLink::Reset()
{
    mNode = nullptr;
    mTemplateName = "";
    mOffsetT = ZozVector4(0.0, 0.0, 0.0, 1.0);
    mOffsetR = ZozVector4(0.0, 0.0, 0.0, 1.0);
    mOffsetS = ZozVector4(1.0, 1.0, 1.0, 1.0);
    mParentROffset = ZozVector4(0.0, 0.0, 0.0, 1.0);
    mHasRotationSpace = false;
    mRotationLimits.SetMinActive(false, false, false);
    mRotationLimits.SetMaxActive(false, false, false);
    mRotationLimits.SetMin(ZozDouble3(0.0, 0.0, 0.0));
    mRotationLimits.SetMax(ZozDouble3(0.0, 0.0, 0.0));
    mPreRotation = ZozVector4(0.0, 0.0, 0.0, 1.0);
    mPostRotation = ZozVector4(0.0, 0.0, 0.0, 1.0);
    mRotationOrder = 0;
    mAxisLength = 1.0;
    mLinkProperty = ZozProperty();
}

// Leaves out the six property handles: SetCharacterLink assigns into a live slot and then still
// needs that slot's own mLinkProperty.
void ZozCharacterLink::CopyData(const ZozCharacterLink& other)
{
    mNode = other.mNode;
    mTemplateName = other.mTemplateName;
    mOffsetT = other.mOffsetT;
    mOffsetR = other.mOffsetR;
    mOffsetS = other.mOffsetS;
    mParentROffset = other.mParentROffset;
    mHasRotationSpace = other.mHasRotationSpace;
    mRotationLimits = other.mRotationLimits;
    mPreRotation = other.mPreRotation;
    mPostRotation = other.mPostRotation;
    mRotationOrder = other.mRotationOrder;
    mAxisLength = other.mAxisLength;
}

ZozCharacter::ZozCharacter(ZozManager& manager, const char* name) : ZozConstraint(manager, name) {}

ZozCharacter::~ZozCharacter() = default;

void ZozCharacter::Construct(const ZozObject* from)
{
    ZozConstraint::Construct(from);
    mVersion = sCurrentVersion;
    for (ZozCharacterLink& link : mCharacterLink)
        link.Reset();
    mControlSet = ZozMakeOwned<ZozControlSet>();
    mControlSet->SetCharacter(this);
    for (int id = 0; id < sNodeIdCount; ++id) {
        ZozCharacterLink& link = mCharacterLink[id];
        link.mLinkProperty = ZozProperty();
        const char* nodeName = nullptr;
        // A slot without a name keeps an invalid link property, and SetCharacterLink then stores
        // its node without making a connection.
        if (!GetCharacterNodeNameFromNodeId(static_cast<ENodeId>(id), nodeName))
            continue;
        char name[256];
        std::snprintf(name, sizeof(name), "%sLink", nodeName);
        ZozProperty property = ZozProperty::Create(this, ZozReferenceObjectDT, name, "", true);
        // ConnectNotify finds the slot by this tag alone; without it a connected node would not
        // reach mCharacterLink.
        property.SetUserTag(kCharacterLinkUserTagBase + id);
        link.mLinkProperty = property;
    }
}

void ZozCharacter::DropSlotReferences()
{
    for (int id = 0; id < sNodeIdCount; ++id) {
        ZozCharacterLink& link = mCharacterLink[id];
        // The node must be told while mNode still points to it, since the link's Reset clears the
        // pointer.
        if (link.mNode)
            link.mNode->RemoveCharacterLink(this, 0, id, 0);
        link.Reset();
    }
}

void ZozCharacter::Reset()
{
    SetInitialName("");
    DropSlotReferences();
    if (mControlSet)
        mControlSet->Reset();
}

void ZozCharacter::Destruct(bool recursive)
{
    if (GetWipeMode()) {
        // The whole set goes at once and the nodes may be gone already: forget them without reaching them.
        for (ZozCharacterLink& link : mCharacterLink) {
            link.mNode = nullptr;
            link.Reset();
        }
        if (mControlSet)
            mControlSet->ForgetAllNodes();
    } else {
        Reset();
    }
    // The control set was given a pointer to this character, so it goes before the base class
    // takes the object apart.
    mControlSet.reset();
    ZozConstraint::Destruct(recursive);
}

ZozStringList ZozCharacter::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Character");
    return flags;
}

bool ZozCharacter::SetCharacterLink(ENodeId id, const ZozCharacterLink& link, bool updateLinkProperty)
{
    if (!CharacterNodeIdValid(id))
        return false;
    ZozCharacterLink& slot = mCharacterLink[id];
    // The outgoing node loses its back-reference before the assignment overwrites the pointer to
    // it. Storing the same node again therefore removes one reference and adds one, instead of
    // piling up a second.
    if (slot.mNode)
        slot.mNode->RemoveCharacterLink(this, 0, id, 0);
    slot = link;
    if (slot.mNode)
        slot.mNode->AddCharacterLink(this, 0, id, 0);
    if (updateLinkProperty && slot.mLinkProperty.IsValid()) {
        // Both changes come back through ConnectNotify, which re-stores the slot with each event's node: the
        // disconnection clears it, the connection sets it again with one back-reference.
        ZozProperty property = slot.mLinkProperty;
        // Saved first because the disconnection's ConnectNotify call sets slot.mNode to null;
        // reading the slot afterwards would leave the property unconnected.
        ZozNode* node = slot.mNode;
        property.DisconnectAllSrcObject();
        if (node)
            property.ConnectSrcObject(node);
    }
    return true;
}

bool ZozCharacter::GetCharacterLink(ENodeId id, ZozCharacterLink* link) const
{
    // A slot with only a template name counts as filled, so this can succeed and hand back a null
    // mNode.
    if (!CharacterNodeIdValid(id) || mCharacterLink[id].IsEmpty())
        return false;
    if (link)
        *link = mCharacterLink[id];
    return true;
}

ZozCharacterLink* ZozCharacter::GetCharacterLinkPtr(ENodeId id)
{
    return CharacterNodeIdValid(id) ? &mCharacterLink[id] : nullptr;
}

// The object's class must agree with type, so eInputActor and eInputNone change nothing. A match
// is connected twice: to SourceObject, from which GetInputType and GetInputObject read, and to the
// property for its kind.
void ZozCharacter::SetInput(EInputType type, ZozObject* object)
{
    if (!object)
        return;
    ZozProperty* own = nullptr;
    if (type == eInputCharacter && CharacterObjectOfClass<ZozCharacter>(object))
        own = &Character;
    else if (type == eInputControlSetPlug && CharacterObjectOfClass<ZozControlSetPlug>(object))
        own = &ControlSet;
    if (!own)
        return;
    CharacterSetReference(SourceObject, object);
    CharacterSetReference(*own, object);
}

ZozObject* ZozCharacter::GetInputObject() const
{
    return SourceObject.GetSrcObject(0);
}

ZozCharacter::EInputType ZozCharacter::GetInputType() const
{
    if (!SourceObject.NotifyGet())
        return eInputNone;
    ZozObject* input = SourceObject.GetSrcObject(0);
    if (CharacterObjectOfClass<ZozCharacter>(input))
        return eInputCharacter;
    if (CharacterObjectOfClass<ZozControlSetPlug>(input))
        return eInputControlSetPlug;
    return eInputNone;
}

bool ZozCharacter::ConnectNotify(const ZozConnectEvent& event)
{
    if (event.GetDirection() != ZozConnectEvent::eOnDestination)
        return ZozConstraint::ConnectNotify(event);
    ZozProperty& src = event.GetSrc();
    ZozProperty& dst = event.GetDst();
    ZozObject* srcObject = src.GetZozObject();
    const bool srcIsRoot = srcObject && src == srcObject->mRootProperty;
    if (dst == mRootProperty) {
        // One connection per object to the character itself.
        if (event.GetType() == ZozConnectEvent::eConnectRequest && src.IsConnectedDstObject(this))
            return false;
        if (event.GetType() == ZozConnectEvent::eConnected && srcIsRoot) {
            if (ZozControlSetPlug* plug = CharacterObjectOfClass<ZozControlSetPlug>(srcObject)) {
                if (mControlSet)
                    mControlSet->FromPlug(plug);
                SetInput(eInputControlSetPlug, plug);
            } else if (ZozCharacter* character = CharacterObjectOfClass<ZozCharacter>(srcObject)) {
                SetInput(eInputCharacter, character);
            }
        }
    } else if (srcIsRoot) {
        ZozNode* node = CharacterObjectOfClass<ZozNode>(srcObject);
        const int id = dst.GetUserTag() - kCharacterLinkUserTagBase;
        if (node && CharacterNodeIdValid(id)) {
            // Starting from a copy keeps the offsets, limits and template name; event types other
            // than the two below store the slot back unchanged.
            ZozCharacterLink copy = mCharacterLink[id];
            if (event.GetType() == ZozConnectEvent::eDisconnecting)
                copy.mNode = nullptr;
            else if (event.GetType() == ZozConnectEvent::eConnected)
                copy.mNode = node;
            // False because the property connection is already under way; true would cut and
            // remake it from inside its own notification.
            SetCharacterLink(static_cast<ENodeId>(id), copy, false);
        }
    }
    return ZozConstraint::ConnectNotify(event);
}

// Saving and loading share this step because 100 minus the value undoes itself: 30 becomes 70, and
// 70 becomes 30 again.
void ZozCharacter::InvertLegacyRolls()
{
    ZozProperty* rolls[] = {&LeftLegRoll, &RightLegRoll, &LeftForeArmRoll, &RightForeArmRoll};
    for (ZozProperty* roll : rolls)
        InverseProperty(*roll);
}

// The rolls are inverted whatever the version, but the later restore inverts them back only for a
// version below 460, so the pair cancels out only for such a version.
void ZozCharacter::SetValuesForLegacySave(int version)
{
    mVersion = version;
    InvertLegacyRolls();
}

void ZozCharacter::SetValuesFromLegacyLoad()
{
    if (mVersion < sLegacyRollVersion)
        InvertLegacyRolls();
    // Stamping the current version makes a second call leave the rolls alone.
    mVersion = sCurrentVersion;
}

void ZozCharacter::RestoreValuesFromLegacySave()
{
    SetValuesFromLegacyLoad();
}

ZozObject& ZozCharacter::Copy(const ZozObject& other)
{
    if (!Copyable(other) || &other == this)
        return *this;
    ZozConstraint::Copy(other);
    const ZozCharacter& source = static_cast<const ZozCharacter&>(other);
    for (int id = 0; id < sNodeIdCount; ++id) {
        ZozCharacterLink link;
        // An empty source slot is skipped, so whatever this character holds in that slot stays.
        if (source.GetCharacterLink(static_cast<ENodeId>(id), &link)) {
            // Offsets, limits and the template name are carried over but not the node; storing
            // with true also cuts the slot's old connection.
            link.mNode = nullptr;
            SetCharacterLink(static_cast<ENodeId>(id), link, true);
        }
    }
    const ZozControlSet* from = source.GetControlSet();
    if (mControlSet && from) {
        mControlSet->SetType(from->GetType());
        mControlSet->SetUseAxis(from->GetUseAxis());
        mControlSet->SetLockTransform(from->GetLockTransform());
        mControlSet->SetLock3DPick(from->GetLock3DPick());
        for (int id = 0; id < sNodeIdCount; ++id) {
            ZozControlSetLink link;
            if (from->GetControlSetLink(id, &link)) {
                // As with the slots, control-set links and effectors arrive without their nodes.
                link.mNode = nullptr;
                mControlSet->SetControlSetLink(id, link);
            }
        }
        for (int id = 0; id < ZozEffector::sNodeIdCount; ++id) {
            ZozEffector effector;
            if (from->GetEffector(id, &effector)) {
                effector.mNode = nullptr;
                mControlSet->SetEffector(id, effector);
            }
        }
    }
    // The version is the file's business, not the copy's.
    return *this;
}

} // namespace zudavi
