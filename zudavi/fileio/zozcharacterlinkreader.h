#pragma once
// The character records every ZOZ generation reads alike: the slot and group records of a characterization, a
// link group by member name or by position, one link's name, offsets and rotation space, and where a legacy
// parent constraint's offsets go. What differs between generations (a link's node, how the offsets are found)
// stays with each reader.

#include <functional>

namespace zudavi {

class ZozCharacterLink;
class ZozConstraint;
class ZozIO;

// One record of a characterization and the slot or group it holds, in the order written.
struct ZozCharacterRecord
{
    const char* mName;
    int mNumber;
};
extern const ZozCharacterRecord kZozCharacterSlots[5];
extern const ZozCharacterRecord kZozCharacterGroups[11];

// The entered block of a link group: every "LINK" record whose block opens is handed to readLink with the
// slot's node id, inside its block. By member name (looked up with the group forced) when the first record
// has one, else by position; unknown names and records beyond the group's size are skipped.
void ZozReadCharacterLinkGroup(ZozIO& io, int group, const std::function<void(int slot)>& readLink);

// The entered block of one link: a non-empty "NAME", the four offsets and the rotation space. The link's
// mirror properties follow where they are valid.
void ZozReadCharacterLinkFields(ZozIO& io, ZozCharacterLink& link);
void ZozReadCharacterLinkRotationSpace(ZozIO& io, ZozCharacterLink& link);

// The first of the constraint's properties whose name ends in ".Offset R" (or, with contains, holds it) takes
// values 0 to 2; the property of the same name up to there followed by ".Offset T" takes values 3 to 5.
// False when no property matches.
bool ZozSetParentConstraintOffsets(ZozConstraint& constraint, const double* values, bool contains);

} // namespace zudavi
