#pragma once
// Pieces of object bodies the generations that keep one record per object read alike; where their files differ,
// the difference is a parameter.

#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi {

class ZozConstraint;
class ZozSelectionNode;

// An older parent constraint keeps its first source's offsets in one "Offset" record of six values, rotation
// then translation, after a "Version" of 101. With exactCount a record of more values is left alone too;
// without, its first six are taken. A shorter record is always left alone.
void ZozReadParentConstraintOffset(ZozIO& io, ZozConstraint& constraint, bool exactCount);

// A selection node's vertex, edge and polygon index lists. asArrays reads each record as one array; otherwise
// its values are taken one at a time, so that nothing is sized from a count.
void ZozReadSelectionIndexLists(ZozIO& io, ZozSelectionNode& node, bool asArrays);

// The pose's "PoseNode" entries, at most as many as "NbPoseNodes" announces: entry reads each entered entry's
// block.
template <typename Entry> void ZozReadPoseNodes(ZozIO& io, Entry entry)
{
    const int announced = io.FieldReadI("NbPoseNodes", 0);
    const int present = io.FieldGetInstanceCount("PoseNode");
    const int count = announced < present ? announced : present;
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBegin("PoseNode", i))
            continue;
        if (io.FieldReadBlockBegin()) {
            entry();
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

// A character's slot and group records, each with its block entered: readSlot gets a slot record's number,
// readGroup a group record's.
template <typename ReadSlot, typename ReadGroup>
void ZozReadCharacterSlotRecords(ZozIO& io, ReadSlot readSlot, ReadGroup readGroup)
{
    auto walk = [&io](const auto& records, auto read) {
        for (const ZozCharacterRecord& record : records) {
            if (!io.FieldReadBegin(record.mName))
                continue;
            if (io.FieldReadBlockBegin()) {
                read(record.mNumber);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    };
    walk(kZozCharacterSlots, readSlot);
    walk(kZozCharacterGroups, readGroup);
}

} // namespace zudavi
