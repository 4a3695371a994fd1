// The body of a "GeometryWeightedMap" record of a ZOZ 7 read: the two element counts and one "IndexMapping"
// record per related source element, into the map's own copy of a mapping.

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"

namespace zudavi {

namespace {

// Element counts of a mapping read from a file with no known length are held to this.
constexpr long long kWeightedMapCountWithoutLength = 1 << 20;

// The bound on the element counts: a file cannot describe more elements than it has bytes.
long long WeightedMapCountBound(ZozIO& io)
{
    const long long length = io.GetInputLength();
    return length > 0 ? length : kWeightedMapCountWithoutLength;
}

} // namespace

bool ZozReaderZoz7_Impl::ReadGeometryWeightedMap(ZozGeometryWeightedMap& map)
{
    ZozIO& io = *mIO;
    const int sourceCount = io.FieldReadI("SourceCount", 0);
    if (!io.FieldReadBegin("DestinationCount"))
        return false;
    const int destinationCount = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
    io.FieldReadEnd();
    if (sourceCount <= 0 || destinationCount <= 0)
        return false;
    // The counts size the mapping's element lists: nothing is allocated for counts the file cannot hold.
    const long long bound = WeightedMapCountBound(io);
    if (sourceCount > bound || destinationCount > bound)
        return false;
    ZozWeightedMapping mapping(sourceCount, destinationCount);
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
