// Constraint and character records of a ZOZ 7 read. Every record is looked up by name and has a default, so
// a record that is missing, repeated or short changes only what it names.

#include "zudavi/fileio/zoz7/zozreaderzoz7characters.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozobjectbodyreads.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

namespace {

const char kCharactersConstraintImport[] = "Import|AdvOptGrp|FileFormat|Zoz|Constraint";

} // namespace

bool ReadConstraint(ZozReaderZoz7_Impl& reader, ZozConstraint& constraint)
{
    if (!reader.GetImportBool(kCharactersConstraintImport, true))
        return false;
    reader.ReadPropertiesAndFlags(constraint);
    // Runs after the property block, so the offset step works on a constraint whose properties are
    // already loaded; other constraint types skip it.
    if (constraint.GetConstraintType() == ZozConstraint::eParent)
        ZozReadParentConstraintOffset(*reader.mIO, constraint, true);
    return true;
}

bool ReadCharacter(ZozReaderZoz7_Impl& reader, ZozCharacter& character)
{
    ZozIO& io = *reader.mIO;
    character.mVersion = io.FieldReadI("Version", 0);
    reader.ReadPropertiesAndFlags(character);
    // Set after the property block, so these two records win: without a LOCK_XFORM record the lock
    // ends up false, whatever the properties put there.
    character.LockXForm.Set(io.FieldReadB("LOCK_XFORM", false));
    character.LockPick.Set(io.FieldReadB("LOCK_PICK", false));
    // The shared walk over the records calls back with a slot or group index. A group comes back
    // through ReadCharacterLinkGroup, which hands its members to ReadCharacterLink as well, so
    // grouped and single slots are filled by the same code.
    ZozReadCharacterSlotRecords(
        io, [&](int slot) { ReadCharacterLink(reader, character, slot); },
        [&](int group) { ReadCharacterLinkGroup(reader, character, group); });
    return true;
}

void ReadCharacterLinkGroup(ZozReaderZoz7_Impl& reader, ZozCharacter& character, int group)
{
    ZozReadCharacterLinkGroup(*reader.mIO, group, [&](int slot) { ReadCharacterLink(reader, character, slot); });
}

void ReadCharacterLink(ZozReaderZoz7_Impl& reader, ZozCharacter& character, int slot)
{
    // A slot for which the character gives no link is skipped with its fields unread, and the rest
    // of the character still loads.
    ZozCharacterLink* link = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(slot));
    if (link)
        ZozReadCharacterLinkFields(*reader.mIO, *link);
}

void ReadCharacterLinkRotationSpace(ZozReaderZoz7_Impl& reader, ZozCharacterLink& link)
{
    ZozReadCharacterLinkRotationSpace(*reader.mIO, link);
}

} // namespace zudavi
