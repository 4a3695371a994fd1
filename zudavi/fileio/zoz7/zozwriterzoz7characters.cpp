// Constraint, character and control-set plug records of a ZOZ 7 write. A character's record carries its
// characterization after the properties: the five single slots, then the groups, each link with its offsets
// and rotation space.

#include "zudavi/fileio/zoz7/zozreaderzoz7characters.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozcharacterlinkwriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

// Writes a scene's constraints and control-set plugs, with the character data nested inside the
// constraint record. The constraint walk filters by the savable flag and the export settings, then
// hands over to the record writer, which adds the characterization when the object really is a
// character. That part writes the single slots and then the groups, and both end in the same link
// writer. Cancelling is tested between records, so a record that has been opened is also closed.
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
        // Characters follow their own setting and other constraints follow theirs: with Character
        // off and Constraint on, a character is skipped while the rest are written.
        if (isCharacter ? characters : constraints)
            WriteConstraint(*constraint, scene);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteConstraint(ZozConstraint& constraint, ZozScene& scene)
{
    // The type value alone is not enough, because the object is cast to ZozCharacter below. A
    // constraint with the character type but another class is written as a plain constraint under
    // its own type name.
    const bool isCharacter = constraint.GetConstraintType() == ZozConstraint::eCharacter &&
                             constraint.GetRuntimeClassId().Is(ZozCharacter::ClassId);
    if (!BeginObjectRecord(constraint, "Constraint", isCharacter ? "Character" : constraint.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteS("Type", constraint.GetTypeName());
    mIO->FieldWriteI("MultiLayer", 0);
    auto* character = isCharacter ? static_cast<ZozCharacter*>(&constraint) : nullptr;
    // Legacy characters get no "Version" field.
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
    // The slot's record is opened before its link is looked at, so a slot without a link still
    // appears, as an empty block.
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

// Goes through the group's slots in index order. Unlike the single slots, a slot whose link is
// absent or not to be written leaves no "LINK" record, so the file can hold fewer links than the
// group has slots.
bool ZozWriterZoz7_Impl::WriteCharacterLinkGroup(ZozCharacter& character, int group, ZozScene& scene)
{
    const auto groupId = static_cast<ZozCharacter::EGroupId>(group);
    const int count = ZozCharacter::GetCharacterGroupCount(groupId);
    for (int i = 0; i < count; ++i) {
        const ZozCharacter::ENodeId slot = ZozCharacter::GetCharacterGroupElementByIndex(groupId, i);
        ZozCharacterLink link;
        // Tested on a local link before "LINK" is begun, since a begun record could not be taken
        // back. The link writer then looks the link up again by slot.
        if (!character.GetCharacterLink(slot, &link) || !ZozCharacterLinkIsWritten(link, scene))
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

// Adds fields to the block the caller has opened and opens none itself, so a false return leaves
// that block without link data but still valid to close.
bool ZozWriterZoz7_Impl::WriteCharacterLink(ZozCharacter& character, int slot, ZozScene& scene)
{
    ZozCharacterLink* link = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(slot));
    if (!link || link->IsEmpty() || !ZozCharacterLinkIsWritten(*link, scene))
        return false;
    if (!link->mTemplateName.IsEmpty())
        mIO->FieldWriteS("NAME", link->mTemplateName);
    // Has to run before the offset writes below, which read the values from this link.
    ZozCharacterLinkRefreshOffsets(*link);
    ZozWriteCharacterLinkOffset(*mIO, "TOFFSETX", "TOFFSETY", "TOFFSETZ", link->mOffsetT);
    ZozWriteCharacterLinkOffset(*mIO, "ROFFSETX", "ROFFSETY", "ROFFSETZ", link->mOffsetR);
    ZozWriteCharacterLinkOffset(*mIO, "SOFFSETX", "SOFFSETY", "SOFFSETZ", link->mOffsetS);
    ZozWriteCharacterLinkOffset(*mIO, "PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", link->mParentROffset);
    if (link->mHasRotationSpace)
        WriteCharacterLinkRotationSpace(*link);
    return true;
}

bool ZozWriterZoz7_Impl::WriteCharacterLinkRotationSpace(ZozCharacterLink& link)
{
    ZozWriteCharacterLinkRotationSpace(*mIO, link);
    return true;
}

// Plugs that are null or whose record cannot be begun are skipped without ending the loop, and the
// result is true even after a cancel.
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
