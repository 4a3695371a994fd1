/*
 * Writes a geometry's control points as one record, taking its pivot into account. The points go
 * out straight from the geometry's own array when the pivot equals a default-built matrix, and
 * through a moved copy otherwise.
 */
#include "zudavi/fileio/zozcontrolpointswriter.h"

#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

void ZozMovePointsByPivot(const ZozVector4* points, int count, const ZozAMatrix& pivot, bool withWeight, double* out)
{
    const size_t width = withWeight ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        const ZozVector4 moved = pivot.MultT(points[i]);
        // The output is tightly packed: point 2 starts at double 6 without weights and at double 8
        // with them.
        double* at = out + size_t(i) * width;
        at[0] = moved.mData[0];
        at[1] = moved.mData[1];
        at[2] = moved.mData[2];
        if (withWeight)
            at[3] = points[i].mData[3];
    }
}

void ZozWriteControlPointRun(ZozIO& io, const char* name, const ZozGeometry& geometry, bool withWeight)
{
    const int count = geometry.GetControlPointsCount();
    const ZozVector4* points = geometry.GetControlPoints();
    if (count <= 0 || !points)
        return;
    ZozAMatrix pivot;
    geometry.GetPivot(pivot);
    const int width = withWeight ? 4 : 3;
    io.FieldWriteBegin(name);
    if (pivot == ZozAMatrix()) {
        // No copy is needed here: the stride of a whole vector steps over the weight when only
        // three values per point are wanted.
        io.FieldWriteRunD(count, points[0].mData, width, int(sizeof(ZozVector4)));
    } else {
        std::vector<double> values(size_t(count) * size_t(width));
        ZozMovePointsByPivot(points, count, pivot, withWeight, values.data());
        io.FieldWriteRunD(count, values.data(), width);
    }
    io.FieldWriteEnd();
}

} // namespace zudavi
