/*
 * Reads parent constraint offsets and selection node index lists from the file reader's current
 * block into scene objects. A record that is absent leaves its target as it was, and each record
 * that is entered is ended again before the next is looked for.
 */
#include "zudavi/fileio/zozobjectbodyreads.h"

#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozselectionnode.h"

namespace zudavi {

void ZozReadParentConstraintOffset(ZozIO& io, ZozConstraint& constraint, bool exactCount)
{
    // The version is tested first, so a mismatch returns before "Offset" is entered and leaves no
    // record open.
    if (io.FieldReadI("Version", 0) != 101 || !io.FieldReadBegin("Offset"))
        return;
    double values[6];
    const int given = io.FieldReadGetCount();
    const bool six = exactCount ? given == 6 : given >= 6;
    for (int i = 0; six && i < 6; ++i)
        values[i] = io.FieldReadD();
    io.FieldReadEnd();
    // values is filled only when six holds: seven given values pass without exactCount, but with
    // it nothing is read.
    if (six)
        ZozSetParentConstraintOffsets(constraint, values, false);
}

void ZozReadSelectionIndexLists(ZozIO& io, ZozSelectionNode& node, bool asArrays)
{
    const char* const names[] = {"VertexIndexArray", "EdgeIndexArray", "PolygonIndexArray"};
    ZozArray<int>* const lists[] = {&node.mVertexIndexArray, &node.mEdgeIndexArray, &node.mPolygonIndexArray};
    for (int k = 0; k < 3; ++k) {
        if (!io.FieldReadBegin(names[k]))
            continue;
        if (asArrays) {
            int n = 0;
            const int* values = io.FieldReadArray(n, static_cast<const int*>(nullptr));
            for (int i = 0; i < n; ++i)
                lists[k]->Add(values[i]);
        } else {
            while (io.FieldReadGetRemain() > 0)
                lists[k]->Add(io.FieldReadI());
        }
        io.FieldReadEnd();
    }
}

} // namespace zudavi
