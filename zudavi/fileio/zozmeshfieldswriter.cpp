/*
 * Writes a mesh's subdivision settings and its corner list, where the sign of a value marks the
 * end of a polygon.
 */
#include "zudavi/fileio/zozmeshfieldswriter.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

void ZozWriteMeshSmoothnessFields(ZozIO& io, const ZozMesh& mesh)
{
    if (int(mesh.GetMeshSmoothness()) < 2)
        return;
    // ZozReadMeshSmoothnessRecords skips the whole group when this field is absent, so the others
    // depend on it.
    io.FieldWriteI("Smoothness", int(mesh.GetMeshSmoothness()));
    io.FieldWriteI("PreviewDivisionLevels", mesh.GetMeshPreviewDivisionLevels());
    io.FieldWriteI("RenderDivisionLevels", mesh.GetMeshRenderDivisionLevels());
    io.FieldWriteB("DisplaySubdivisions", mesh.GetDisplaySubdivisions());
    io.FieldWriteI("BoundaryRule", int(mesh.GetBoundaryRule()));
    io.FieldWriteB("PreserveBorders", mesh.GetPreserveBorders());
    io.FieldWriteB("PreserveHardEdges", mesh.GetPreserveHardEdges());
    io.FieldWriteB("PropagateEdgeHardness", mesh.GetPropagateEdgeHardness());
}

std::vector<int> ZozPolygonVerticesWithEnds(const ZozMesh& mesh)
{
    const int polygons = mesh.GetPolygonCount();
    const int corners = mesh.GetPolygonVertexCount();
    const int* source = mesh.GetPolygonVertices();
    if (polygons <= 0 || corners <= 0 || !source)
        return {};
    std::vector<int> stored(source, source + corners);
    // The end of polygon p - 1 is the corner before polygon p starts. Triangles 0 1 2 and 2 1 3
    // become 0 1 -3 2 1 -4; the last mark is set after the loop.
    for (int p = 1; p < polygons; ++p) {
        const int end = mesh.GetPolygonVertexIndex(p) - 1;
        // An empty first polygon makes the second start at 0, giving end -1, which must not be
        // written.
        if (end >= 0 && end < corners)
            stored[size_t(end)] = ~source[end];
    }
    stored[size_t(corners) - 1] = ~source[corners - 1];
    return stored;
}

void ZozWritePolygonVertexRun(ZozIO& io, const ZozMesh& mesh)
{
    const std::vector<int> stored = ZozPolygonVerticesWithEnds(mesh);
    if (stored.empty())
        return;
    io.FieldWriteBegin("PolygonVertexIndex");
    io.FieldWriteRunI(int(stored.size()), stored.data());
    io.FieldWriteEnd();
}

} // namespace zudavi
