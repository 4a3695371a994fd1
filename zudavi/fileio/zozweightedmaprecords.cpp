#include "zudavi/fileio/zozweightedmaprecords.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"

namespace zudavi {

namespace {

// Element counts of a mapping read from a file with no known length are held to this.
constexpr long long kWeightedMapRecordsCountWithoutLength = 1 << 20;

} // namespace

bool ZozReadWeightedMapRecords(ZozIO& io, ZozGeometryWeightedMap& map)
{
    const int sourceCount = io.FieldReadI("SourceCount", 0);
    if (!io.FieldReadBegin("DestinationCount"))
        return false;
    const int destinationCount = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
    io.FieldReadEnd();
    if (sourceCount <= 0 || destinationCount <= 0)
        return false;
    // The counts size the mapping's element lists: a file cannot describe more elements than it has bytes.
    const long long length = io.GetInputLength();
    const long long bound = length > 0 ? length : kWeightedMapRecordsCountWithoutLength;
    if (sourceCount > bound || destinationCount > bound)
        return false;
    ZozWeightedMapping mapping(sourceCount, destinationCount);
    // At most one source per "IndexMapping" record.
    const int records = io.FieldGetInstanceCount("IndexMapping");
    for (int i = 0; i < records && i < sourceCount; ++i) {
        if (!io.FieldReadBegin("IndexMapping", i))
            break;
        if (io.FieldReadGetRemain() >= 2) {
            const int source = io.FieldReadI();
            const int relations = io.FieldReadI();
            // Pairs naming an element outside the counts are skipped by Add; a short record stops early.
            for (int k = 0; k < relations && io.FieldReadGetRemain() >= 2; ++k) {
                const int destination = io.FieldReadI();
                const double weight = io.FieldReadD();
                mapping.Add(source, destination, weight);
            }
        }
        io.FieldReadEnd();
    }
    map.SetValues(&mapping);
    return true;
}

} // namespace zudavi
