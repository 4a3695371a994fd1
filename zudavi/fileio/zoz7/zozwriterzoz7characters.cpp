// Constraint, character and control-set plug records of a ZOZ 7 write. A character's record carries its
// characterization after the properties: the five single slots, then the groups, each link with its offsets
// and rotation space.

#include "zudavi/fileio/zoz7/zozreaderzoz7characters.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Whether the link is written: its node belongs to the scene, or it has a template name.
bool CharactersLinkCounts(const ZozCharacterLink& link, const ZozScene& scene)
{
    return (link.mNode && link.mNode->GetScene() == &scene) || !link.mTemplateName.IsEmpty();
}

// The mirror's value when it is valid; the link's own value otherwise.
void CharactersRefresh(const ZozProperty& mirror, ZozVector4& value)
{
    if (!mirror.IsValid())
        return;
    const ZozDouble3 read = mirror.Get<ZozDouble3>();
    value = ZozVector4(read[0], read[1], read[2], 1.0);
}

void CharactersWrite3(ZozIO& io, const char* name, const double* values)
{
    io.FieldWriteBegin(name);
    for (int c = 0; c < 3; ++c)
        io.FieldWriteD(values[c]);
    io.FieldWriteEnd();
}

void CharactersWriteOffset(ZozIO& io, const char* x, const char* y, const char* z, const ZozVector4& value)
{
    io.FieldWriteD(x, value.mData[0]);
    io.FieldWriteD(y, value.mData[1]);
    io.FieldWriteD(z, value.mData[2]);
}

} // namespace

bool ZozWriterZoz7_Impl::WriteConstraints(ZozScene& scene)
{
    const bool characters = Setting("Export|AdvOptGrp|Zoz|Character", true);
    const bool constraints = Setting("Export|AdvOptGrp|Zoz|Constraint", true);
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozConstraint::ClassId);
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count && !mCancelled; ++i) {
        auto* constraint = static_cast<ZozConstraint*>(scene.mRootProperty.GetSrcObject(criteria, i));
        if (!constraint || !constraint->GetObjectFlags(ZozObject::eSavable))
            continue;
        const bool isCharacter = constraint->GetConstraintType() == ZozConstraint::eCharacter;
        if (isCharacter ? characters : constraints)
            WriteConstraint(*constraint, scene);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteConstraint(ZozConstraint& constraint, ZozScene& scene)
{
    const bool isCharacter = constraint.GetConstraintType() == ZozConstraint::eCharacter &&
                             constraint.GetRuntimeClassId().Is(ZozCharacter::ClassId);
    if (!BeginObjectRecord(constraint, "Constraint", isCharacter ? "Character" : constraint.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteS("Type", constraint.GetTypeName());
    mIO->FieldWriteI("MultiLayer", 0);
    auto* character = isCharacter ? static_cast<ZozCharacter*>(&constraint) : nullptr;
    if (character && !character->IsLegacy())
        mIO->FieldWriteI("Version", character->mVersion);
    ProgressStep(constraint.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(constraint));
    if (character)
        WriteCharacter(*character, scene);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteCharacter(ZozCharacter& character, ZozScene& scene)
{
    mIO->FieldWriteB("CHARACTERIZE", true);
    // The locks are the editor's state of the moment, not the character's: always written off.
    mIO->FieldWriteB("LOCK_XFORM", false);
    mIO->FieldWriteB("LOCK_PICK", false);
    for (const Zoz7CharacterRecord& record : kZoz7CharacterSlots) {
        mIO->FieldWriteBegin(record.mName);
        mIO->FieldWriteBlockBegin();
        WriteCharacterLink(character, record.mNumber, scene);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    for (const Zoz7CharacterRecord& record : kZoz7CharacterGroups) {
        mIO->FieldWriteBegin(record.mName);
        mIO->FieldWriteBlockBegin();
        WriteCharacterLinkGroup(character, record.mNumber, scene);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteCharacterLinkGroup(ZozCharacter& character, int group, ZozScene& scene)
{
    const auto groupId = static_cast<ZozCharacter::EGroupId>(group);
    const int count = ZozCharacter::GetCharacterGroupCount(groupId);
    for (int i = 0; i < count; ++i) {
        const ZozCharacter::ENodeId slot = ZozCharacter::GetCharacterGroupElementByIndex(groupId, i);
        ZozCharacterLink link;
        if (!character.GetCharacterLink(slot, &link) || !CharactersLinkCounts(link, scene))
            continue;
        mIO->FieldWriteBegin("LINK");
        mIO->FieldWriteS(ZozCharacter::GetCharacterGroupNameByIndex(groupId, i));
        mIO->FieldWriteBlockBegin();
        WriteCharacterLink(character, slot, scene);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteCharacterLink(ZozCharacter& character, int slot, ZozScene& scene)
{
    ZozCharacterLink* link = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(slot));
    if (!link || link->IsEmpty() || !CharactersLinkCounts(*link, scene))
        return false;
    if (!link->mTemplateName.IsEmpty())
        mIO->FieldWriteS("NAME", link->mTemplateName);
    CharactersRefresh(link->mOffsetTProperty, link->mOffsetT);
    CharactersRefresh(link->mOffsetRProperty, link->mOffsetR);
    CharactersRefresh(link->mOffsetSProperty, link->mOffsetS);
    CharactersRefresh(link->mParentROffsetProperty, link->mParentROffset);
    CharactersWriteOffset(*mIO, "TOFFSETX", "TOFFSETY", "TOFFSETZ", link->mOffsetT);
    CharactersWriteOffset(*mIO, "ROFFSETX", "ROFFSETY", "ROFFSETZ", link->mOffsetR);
    CharactersWriteOffset(*mIO, "SOFFSETX", "SOFFSETY", "SOFFSETZ", link->mOffsetS);
    CharactersWriteOffset(*mIO, "PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", link->mParentROffset);
    if (link->mHasRotationSpace)
        WriteCharacterLinkRotationSpace(*link);
    return true;
}

bool ZozWriterZoz7_Impl::WriteCharacterLinkRotationSpace(ZozCharacterLink& link)
{
    mIO->FieldWriteBegin("ROTATIONSPACE");
    mIO->FieldWriteBlockBegin();
    CharactersWrite3(*mIO, "PRE", link.mPreRotation.mData);
    CharactersWrite3(*mIO, "POST", link.mPostRotation.mData);
    mIO->FieldWriteD("AXISLEN", link.mAxisLength);
    mIO->FieldWriteI("ORDER", link.mRotationOrder);
    const ZozLimits& limits = link.mRotationLimits;
    mIO->FieldWriteI("XMINENABLE", limits.GetMinXActive() ? 1 : 0);
    mIO->FieldWriteI("YMINENABLE", limits.GetMinYActive() ? 1 : 0);
    mIO->FieldWriteI("ZMINENABLE", limits.GetMinZActive() ? 1 : 0);
    mIO->FieldWriteI("XMAXENABLE", limits.GetMaxXActive() ? 1 : 0);
    mIO->FieldWriteI("YMAXENABLE", limits.GetMaxYActive() ? 1 : 0);
    mIO->FieldWriteI("ZMAXENABLE", limits.GetMaxZActive() ? 1 : 0);
    const double minimum[3] = {limits.GetMin()[0], limits.GetMin()[1], limits.GetMin()[2]};
    const double maximum[3] = {limits.GetMax()[0], limits.GetMax()[1], limits.GetMax()[2]};
    CharactersWrite3(*mIO, "MIN", minimum);
    CharactersWrite3(*mIO, "MAX", maximum);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteControlSetPlug(ZozScene& scene)
{
    for (int i = 0, count = scene.GetControlSetPlugCount(); i < count && !mCancelled; ++i) {
        ZozControlSetPlug* plug = scene.GetControlSetPlug(i);
        if (!plug || !BeginObjectRecord(*plug, "ControlSetPlug", "ControlSetPlug"))
            continue;
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("Type", plug->GetTypeName());
        mIO->FieldWriteI("MultiLayer", 0);
        ProgressStep(plug->GetName());
        WriteObjectProperties(static_cast<ZozObject&>(*plug));
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

} // namespace zudavi
