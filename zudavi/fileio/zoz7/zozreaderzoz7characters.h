#pragma once
// Constraint and character records of a ZOZ 7 read: the constraint's properties, a character's
// characterization (its slots with their offsets and rotation spaces, grouped by body part) and, through the
// same reader, the characterization a character pose carries.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozConstraint;
class ZozCharacter;
class ZozCharacterLink;

// One record of a characterization and the slot or group it holds, in the order written.
struct Zoz7CharacterRecord
{
    const char* mName;
    int mNumber;
};
extern const Zoz7CharacterRecord kZoz7CharacterSlots[5];
extern const Zoz7CharacterRecord kZoz7CharacterGroups[11];

// False, with nothing read, when constraints are not imported; the object reader then destroys the constraint.
bool ReadConstraint(ZozReaderZoz7_Impl& reader, ZozConstraint& constraint);
// The entered block of a character: "Version", the properties, the lock flags and every slot and group record.
bool ReadCharacter(ZozReaderZoz7_Impl& reader, ZozCharacter& character);
// The entered "LINK" list of one group: by member name when the first record has one, else by position.
void ReadCharacterLinkGroup(ZozReaderZoz7_Impl& reader, ZozCharacter& character, int group);
// The entered block of one slot: name, offsets and rotation space.
void ReadCharacterLink(ZozReaderZoz7_Impl& reader, ZozCharacter& character, int slot);
void ReadCharacterLinkRotationSpace(ZozReaderZoz7_Impl& reader, ZozCharacterLink& link);

} // namespace zudavi
