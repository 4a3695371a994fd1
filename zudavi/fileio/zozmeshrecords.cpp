// The mesh records every file generation stores alike, read straight from the record stream's values into the
// mesh's own storage: subdivision settings, control points, polygons and edges.

#include "zudavi/fileio/zozmeshrecords.h"

#include <climits>
#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioarrayjoin.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

int ZozIOReadValuesInto(ZozIO& io, ZozIOArrayTarget& target, const double* type, ZozIOValueForm form)
{
    return form == ZozIOValueForm::eList ? io.FieldReadRunInto(target, type) : io.FieldReadArrayInto(target, type);
}

int ZozIOReadValuesInto(ZozIO& io, ZozIOArrayTarget& target, const int* type, ZozIOValueForm form)
{
    return form == ZozIOValueForm::eList ? io.FieldReadRunInto(target, type) : io.FieldReadArrayInto(target, type);
}

bool ZozReadMeshSmoothnessRecords(ZozIO& io, ZozMesh& mesh)
{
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
// of four doubles; the fourth component is left as it is (zero in fresh points).
class ZozMeshRecordPointTarget : public ZozIOArrayTarget
{
public:
    explicit ZozMeshRecordPointTarget(ZozMesh& mesh) : mMesh(mesh)
    {
        mWidth = 3;
        mStride = int(sizeof(ZozVector4));
    }
    void* Reserve(int count) override
    {
        // One or two trailing values make no point.
        const int points = count / 3;
        const int before = mMesh.GetControlPointsCount();
        // Fresh points are not zeroed first: the read writes their coordinates, and their fourth components are
        // zeroed on the way (with no scratch) or after (Finish).
        mFresh = before == 0;
        if (mFresh)
            mMesh.InitControlPointsForOverwrite(points);
        else if (points != before)
            mMesh.SetControlPointCount(points);
        mGapsZeroable = mFresh;
        // The rest of a mesh record counts the points and never reads them.
        mDeferrable = true;
        return points > 0 ? mMesh.GetControlPoints() : nullptr;
    }

    // The number of values read: fresh points whose fourth components the read left are zeroed.
    void Finish(int read)
    {
        if (read < 3) {
            mMesh.SetControlPointCount(0);
            return;
        }
        if (!mFresh || mGapsZeroed)
            return;
        ZozVector4* points = mMesh.GetControlPoints();
        const int count = mMesh.GetControlPointsCount();
        for (int i = 0; i < count; ++i)
            points[i].mData[3] = 0.0;
    }

private:
    ZozMesh& mMesh;
    bool mFresh = false;
};

} // namespace

bool ZozReadMeshVertexRecord(ZozIO& io, ZozMesh& mesh, ZozIOValueForm form)
{
    if (!io.FieldReadBegin("Vertices"))
        return true;
    ZozMeshRecordPointTarget target(mesh);
    target.Finish(ZozIOReadValuesInto(io, target, static_cast<const double*>(nullptr), form));
    io.FieldReadEnd();
    return true;
}

namespace {

// A whole array of ints as the record stream's target: the place the owner makes for count values; with
// mayWait, the values may arrive when the read's array batch joins.
template <typename Place> class ZozMeshRecordIntTarget : public ZozIOArrayTarget
{
public:
    explicit ZozMeshRecordIntTarget(Place place, bool mayWait = false) : mPlace(place), mMayWait(mayWait) {}
    void* Reserve(int count) override
    {
        mDeferrable = mMayWait;
        return mPlace(count);
    }

private:
    Place mPlace;
    bool mMayWait;
};

// The entered record's int array into the place; the number of values read.
template <typename Place> int ZozMeshRecordReadInts(ZozIO& io, ZozIOValueForm form, Place place)
{
    ZozMeshRecordIntTarget<Place> target(place);
    return ZozIOReadValuesInto(io, target, static_cast<const int*>(nullptr), form);
}

// One pass without branches over every corner (the compiler vectorises it): the highest point named and the
// polygons; the last polygon may be left open.
// ZozCornerPoint without a branch: a polygon end (sign -1) complemented, the most negative int one less.
inline int ZozMeshCornerPoint(int v, int sign)
{
    return (v ^ sign) - (v == INT_MIN ? 1 : 0);
}

int ZozMeshCountCorners(const int* corners, int n, int& highest)
{
    int top = 0;
    int polygons = 0;
    for (int i = 0; i < n; ++i) {
        const int v = corners[i];
        const int sign = v >> 31;
        const int point = ZozMeshCornerPoint(v, sign);
        top = point > top ? point : top;
        polygons -= sign;
    }
    highest = top;
    if (corners[n - 1] >= 0)
        ++polygons;
    return polygons;
}

// The polygons over the n corners read after the first before, which are made plain point indices.
void ZozMeshMakePolygons(ZozMesh& mesh, int before, int n, int polygons)
{
    int* corners = mesh.GetPolygonVertices() + before;
    // Every record is written below: they need no zeroing first.
    ZozMesh::PolygonDef* defs = mesh.AppendPolygons(polygons, false);
    // A branch per corner: a mesh's polygons mostly have the same size, and the branch is seldom mispredicted.
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int v = corners[i];
        if (v >= 0)
            continue;
        corners[i] = ZozMeshCornerPoint(v, -1);
        *defs++ = ZozMesh::PolygonDef{before + start, i + 1 - start, -1};
        start = i + 1;
    }
    if (start < n)
        *defs = ZozMesh::PolygonDef{before + start, n - start, -1};
}

// The corners' checks and polygons once a worker has inflated them. A corner past the points fails the batch:
// the read again without workers reports it.
class ZozMeshCornersJoin : public ZozIOJoinTask
{
public:
    ZozMeshCornersJoin(ZozMesh& mesh, int before, int n, int points) noexcept
        : mMesh(mesh), mBefore(before), mCount(n), mPoints(points)
    {
    }
    bool Run() override
    {
        int highest = 0;
        const int polygons = ZozMeshCountCorners(mMesh.GetPolygonVertices() + mBefore, mCount, highest);
        if (highest >= mPoints)
            return false;
        // Without memory the read again meets the same want where the read without workers does.
        try {
            ZozMeshMakePolygons(mMesh, mBefore, mCount, polygons);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

private:
    ZozMesh& mMesh;
    int mBefore;
    int mCount;
    int mPoints;
};

} // namespace

bool ZozReadMeshPolygonRecord(ZozIO& io, ZozStatus& status, ZozMesh& mesh, ZozIOValueForm form)
{
    if (!io.FieldReadBegin("PolygonVertexIndex"))
        return true;
    // Elements already there take the polygon steps of BeginPolygon, which read the corners at once; others let
    // them arrive from a worker, the checks and polygons waiting for the join.
    ZozLayer* first = mesh.GetLayerCount() > 0 ? mesh.GetLayer(0) : nullptr;
    const bool stepped = first && (first->GetMaterials() || first->GetTextures(ZozLayerElement::eTextureDiffuse));
    // The corners decode straight into the mesh, after any it has; the polygons are then made over them.
    const int before = mesh.GetPolygonVertexCount();
    // An array read writes every corner it answers for, and a failed one drops them: no zeroing first. A list
    // keeps the zeroed room.
    const bool zeroed = form != ZozIOValueForm::eArray;
    auto place = [&mesh, zeroed](int count) { return mesh.AppendPolygonVertices(count, zeroed); };
    ZozMeshRecordIntTarget<decltype(place)> target(place, !stepped);
    const int n = ZozIOReadValuesInto(io, target, static_cast<const int*>(nullptr), form);
    if (n <= 0) {
        mesh.RemoveLastPolygonVertices(mesh.GetPolygonVertexCount() - before);
        io.FieldReadEnd();
        return true;
    }
    io.FieldReadEnd();
    const int points = mesh.GetControlPointsCount();
    if (target.mDeferred) {
        // The layer the polygons would make comes now, as the elements read next go beside it.
        if (mesh.GetLayerCount() == 0)
            mesh.CreateLayer();
        if (io.AddJoinTask(ZozNewOrNull<ZozMeshCornersJoin>(mesh, before, n, points),
                           static_cast<const ZozGeometryBase*>(&mesh)))
            return true;
        // Without memory for the task the corners are waited for here.
        io.JoinArrays();
    }
    int* corners = mesh.GetPolygonVertices() + before;
    // A corner naming a point outside the mesh is refused in every mode: converters, normal generation and
    // host copies index the control points with these values. Any corner past the points fails the whole record
    // alike.
    int highest = 0;
    const int polygons = ZozMeshCountCorners(corners, n, highest);
    if (highest >= points) {
        mesh.RemoveLastPolygonVertices(n);
        status.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                       "[Mesh] Bad value in array (PolygonVertexIndex) would cause an out of bounds access");
        return false;
    }

    if (mesh.GetLayerCount() == 0)
        mesh.CreateLayer();
    ZozLayer* layer = mesh.GetLayer(0);
    if (layer && (layer->GetMaterials() || layer->GetTextures(ZozLayerElement::eTextureDiffuse))) {
        // Elements already there take the polygon steps of BeginPolygon: the corners go in one by one.
        ZozArray<int> values;
        values.Resize(n);
        std::memcpy(values.GetArray(), corners, size_t(n) * sizeof(int));
        mesh.RemoveLastPolygonVertices(n);
        mesh.ReservePolygonCount(mesh.GetPolygonCount() + polygons);
        mesh.ReservePolygonVertexCount(before + n);
        mesh.BeginPolygon(-1, -1, -1, true);
        for (int i = 0; i < n; ++i) {
            const int v = values[i];
            mesh.AddPolygon(ZozCornerPoint(v), -1);
            if (v >= 0)
                continue;
            mesh.EndPolygon();
            if (i + 1 < n)
                mesh.BeginPolygon(-1, -1, -1, true);
        }
        return true;
    }
    ZozMeshMakePolygons(mesh, before, n, polygons);
    return true;
}

bool ZozReadMeshEdgeRecord(ZozIO& io, ZozStatus& status, ZozMesh& mesh, ZozIOValueForm form)
{
    if (!io.FieldReadBegin("Edges"))
        return true;
    const int n = ZozMeshRecordReadInts(io, form, [&mesh](int count) {
        mesh.SetMeshEdgeCount(count);
        return mesh.GetMeshEdgeArray();
    });
    if (n <= 0)
        mesh.SetMeshEdgeCount(0);
    const int corners = mesh.GetPolygonVertexCount();
    int* stored = mesh.GetMeshEdgeArray();
    bool accepted = true;
    // An edge starting outside the corners is not kept: its entry stays 0.
    for (int i = 0; i < n; ++i)
        if (stored[i] < 0 || stored[i] >= corners) {
            stored[i] = 0;
            accepted = false;
        }
    if (!accepted)
        status.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                       "[Mesh] Bad value in array (Edges) would cause an out of bounds access");
    io.FieldReadEnd();
    return accepted;
}

} // namespace zudavi
