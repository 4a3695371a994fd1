// The body of a "Geometry"/"Mesh" record of a ZOZ 7 read: the subdivision settings, the control points, the
// polygons and the edges, then the layer elements. The arrays go straight from the record stream's buffer into
// the mesh's own storage.

#include "zudavi/fileio/zoz7/zozreaderzoz7mesh.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

bool ZozReadZoz7Mesh(ZozReaderZoz7_Impl& reader, ZozMesh& mesh)
{
    return reader.ReadMesh(mesh);
}

bool ZozReaderZoz7_Impl::ReadMesh(ZozMesh& mesh)
{
    mIO->FieldReadI("GeometryVersion", 0);
    ProgressStep(mesh.GetName());
    ReadProperties(mesh);
    ReadMeshSmoothness(mesh);
    ReadMeshVertices(mesh);
    if (!ReadMeshPolygonIndex(mesh))
        return false;
    ReadMeshEdges(mesh);
    ReadLayerElements(mesh);
    ReadGeometryLinks(*this, mesh);
    // The shapes kept inside the geometry wait for their reader.
    return true;
}

bool ZozReaderZoz7_Impl::ReadMeshSmoothness(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Smoothness"))
        return true;
    mesh.SetMeshSmoothness(ZozMesh::ESmoothness(io.FieldReadI()));
    io.FieldReadEnd();
    if (io.FieldReadBegin("PreviewDivisionLevels")) {
        mesh.SetMeshPreviewDivisionLevels(io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("RenderDivisionLevels")) {
        mesh.SetMeshRenderDivisionLevels(io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("DisplaySubdivisions")) {
        mesh.SetDisplaySubdivisions(io.FieldReadB());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("BoundaryRule")) {
        mesh.SetBoundaryRule(ZozMesh::EBoundaryRule(io.FieldReadI()));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PreserveBorders")) {
        mesh.SetPreserveBorders(io.FieldReadB());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PreserveHardEdges")) {
        mesh.SetPreserveHardEdges(io.FieldReadB());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PropagateEdgeHardness")) {
        mesh.SetPropagateEdgeHardness(io.FieldReadB());
        io.FieldReadEnd();
    }
    return true;
}

namespace {

// The control points as the record stream's target: x, y and z of each point straight into the mesh, a stride
// of four doubles; the fourth component is left as it is.
class Zoz7PointTarget : public ZozIOArrayTarget
{
public:
    explicit Zoz7PointTarget(ZozMesh& mesh) : mMesh(mesh)
    {
        mWidth = 3;
        mStride = int(sizeof(ZozVector4));
    }
    void* Reserve(int count) override
    {
        // One or two trailing values make no point.
        const int points = count / 3;
        if (points != mMesh.GetControlPointsCount())
            mMesh.SetControlPointCount(points);
        return points > 0 ? mMesh.GetControlPoints() : nullptr;
    }

private:
    ZozMesh& mMesh;
};

} // namespace

bool ZozReaderZoz7_Impl::ReadMeshVertices(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Vertices"))
        return true;
    Zoz7PointTarget target(mesh);
    if (io.FieldReadArrayInto(target, static_cast<const double*>(nullptr)) < 3)
        mesh.SetControlPointCount(0);
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz7_Impl::ReadMeshPolygonIndex(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("PolygonVertexIndex"))
        return true;
    int n = 0;
    const int* values = io.FieldReadArrayI(n);
    if (n <= 0) {
        io.FieldReadEnd();
        return true;
    }
    // A corner naming a point outside the mesh is refused in every mode: converters, normal generation and
    // host copies index the control points with these values.
    const int points = mesh.GetControlPointsCount();
    int polygons = 0;
    for (int i = 0; i < n; ++i) {
        const int v = values[i];
        const int index = v >= 0 ? v : (v == INT32_MIN ? 2147483646 : -v - 1);
        if (index >= points) {
            io.FieldReadEnd();
            mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                            "[Mesh] Bad value in array (PolygonVertexIndex) would cause an out of bounds access");
            return false;
        }
        polygons += v < 0 ? 1 : 0;
    }
    mesh.ReservePolygonCount(polygons + 1);
    mesh.ReservePolygonVertexCount(mesh.GetPolygonVertexCount() + n);
    mesh.BeginPolygon(-1, -1, -1, true);
    for (int i = 0; i < n; ++i) {
        const int v = values[i];
        if (v >= 0) {
            mesh.AddPolygon(v, -1);
            continue;
        }
        mesh.AddPolygon(v == INT32_MIN ? 2147483646 : -v - 1, -1);
        mesh.EndPolygon();
        if (i + 1 < n)
            mesh.BeginPolygon(-1, -1, -1, true);
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz7_Impl::ReadMeshEdges(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Edges"))
        return true;
    int n = 0;
    const int* values = io.FieldReadArrayI(n);
    mesh.SetMeshEdgeCount(n);
    const int corners = mesh.GetPolygonVertexCount();
    const int edges = mesh.GetMeshEdgeCount();
    int* stored = mesh.GetMeshEdgeArray();
    bool accepted = true;
    for (int i = 0; i < n && i < edges; ++i) {
        const int v = values[i];
        if (v >= 0 && v < corners)
            stored[i] = v;
        else
            accepted = false;
    }
    if (!accepted)
        mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                        "[Mesh] Bad value in array (Edges) would cause an out of bounds access");
    io.FieldReadEnd();
    return accepted;
}

} // namespace zudavi
