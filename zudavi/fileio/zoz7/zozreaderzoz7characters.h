#pragma once
// Constraint and character records of a ZOZ 7 read: the constraint's properties, a character's
// characterization (its slots with their offsets and rotation spaces, grouped by body part) and, through the
// same reader, the characterization a character pose carries.

#include "zudavi/fileio/zozcharacterlinkreader.h"

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozConstraint;
class ZozCharacter;
class ZozCharacterLink;

// The slot and group records of a characterization, shared with the other generations.
using Zoz7CharacterRecord = ZozCharacterRecord;
inline const auto& kZoz7CharacterSlots = kZozCharacterSlots;
inline const auto& kZoz7CharacterGroups = kZozCharacterGroups;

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
