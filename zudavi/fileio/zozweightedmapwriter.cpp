/*
 * Writes a weighted map's relations grouped by source, in the layout that
 * ZozReadWeightedMapRecords takes apart.
 */
#include "zudavi/fileio/zozweightedmapwriter.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozweightedmapping.h"

namespace zudavi {

void ZozWriteWeightedMapFields(ZozIO& io, ZozGeometryWeightedMap& map)
{
    ZozWeightedMapping* mapping = map.GetValues();
    // A map without a mapping still gets its three fields, with both counts 0;
    // ZozReadWeightedMapRecords answers false for such a record.
    const int sources = mapping ? mapping->GetElementCount(ZozWeightedMapping::eSource) : 0;
    const int destinations = mapping ? mapping->GetElementCount(ZozWeightedMapping::eDestination) : 0;
    io.FieldWriteI("Version", 100);
    io.FieldWriteI("SourceCount", sources);
    io.FieldWriteI("DestinationCount", destinations);
    for (int s = 0; s < sources; ++s) {
        const int relations = mapping->GetRelationCount(ZozWeightedMapping::eSource, s);
        // Skipped sources still count in "SourceCount", which is why each record names its own
        // source index.
        if (relations <= 0)
            continue;
        io.FieldWriteBegin("IndexMapping");
        // Source 2, related to 5 with weight 0.25 and to 7 with 0.75, is written as 2, 2, 5, 0.25,
        // 7, 0.75.
        io.FieldWriteI(s);
        io.FieldWriteI(relations);
        for (int k = 0; k < relations; ++k) {
            const ZozWeightedMapping::Element& relation = mapping->GetRelation(ZozWeightedMapping::eSource, s, k);
            io.FieldWriteI(relation.mIndex);
            io.FieldWriteD(relation.mWeight);
        }
        io.FieldWriteEnd();
    }
}

} // namespace zudavi
