// Normal generation from the positions, smoothing by polygon and by edge, and the two normal checks.
#include <cmath>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

// Computes mesh normals from corner positions and stores them in the normal element of layer 0.
// The intermediate form is a record holding a sum and a count, kept either per control point or
// per corner, and it becomes a unit vector only when it is stored or compared. GenerateNormals
// picks one of the two forms and, for corners, replaces those under a smoothing element with their
// point's normal. Edge lookups used for smoothing are built just before it and released after it.
// CheckIfVertexNormalsCCW compares stored normals with fresh ones, while ConformNormalsTo averages
// this mesh's normals wherever a matching mesh has equal ones.
typedef ZozLayerElement NormalsE;

// Stored where no corner contributed, so an entry without a direction can be told from a unit
// normal by its zero x, y and z.
const ZozVector4 kMeshNormalsNone(0.0, 0.0, 0.0, 1.0);

// The corner normal; its length is twice the area of the corner's triangle.
ZozVector4 MeshNormalsCorner(const ZozVector4& previous, const ZozVector4& current, const ZozVector4& next, bool cw)
{
    ZozVector4 toNext = next - current;
    ZozVector4 toPrevious = previous - current;
    // Swapping the operands flips the sign. With current at the origin, next at (1, 0, 0) and
    // previous at (0, 1, 0), the result is (0, 0, 1) when cw is false and (0, 0, -1) when it is
    // true.
    return cw ? toPrevious.CrossProduct(toNext) : toNext.CrossProduct(toPrevious);
}

// Turns a record into its final unit normal; a count below 1 gives the fallback and avoids a
// division by zero.
ZozVector4 MeshNormalsFinal(const ZozMesh::VertexNormalInfo& info)
{
    if (info.mNumNormal < 1)
        return kMeshNormalsNone;
    // The corner normals were summed at full length, so larger triangles pull harder: (0, 0, 3)
    // and (0, 1, 0) sum to (0, 1, 3), average to (0, 0.5, 1.5) and normalize to about (0, 0.316,
    // 0.949).
    ZozVector4 value = info.mTotalNormal / double(info.mNumNormal);
    value.Normalize();
    return value;
}

// One value per record, or (0, 0, 0, 1) for every value when there are no records (damaged input).
void MeshNormalsStore(ZozLayerElementArrayTemplate<ZozVector4>& direct,
                      const ZozArray<ZozMesh::VertexNormalInfo>& infos)
{
    int count = direct.GetCount();
    if (count == 0)
        return;
    ZozVector4* values = direct.GetLocked(static_cast<ZozVector4*>(nullptr), ZozLayerElementArray::eReadWriteLock);
    if (!values)
        return;
    // The length of the direct array decides how many values are written, so a short or empty
    // record list still fills every slot.
    for (int i = 0; i < count; ++i)
        values[i] = i < infos.GetCount() ? MeshNormalsFinal(infos[i]) : kMeshNormalsNone;
    // Ends the lock taken above; once the lock has succeeded no path leaves without passing here.
    direct.Release(&values);
}

// Compares all four components separately with an absolute tolerance, so a difference of exactly
// 1e-6 still counts as close.
bool MeshNormalsClose(const ZozVector4& a, const ZozVector4& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6)
            return false;
    return true;
}

} // namespace

// True when corner i names point i throughout, which makes a per-corner array usable as a
// per-point array. Corners 0, 1, 2, 3 over four points pass; 0, 1, 2, 0 over four points fail. A
// mesh with neither corners nor points passes.
bool ZozMesh::CornersFollowPoints() const
{
    int count = mPolygonVertices.GetCount();
    if (count != mControlPoints.GetCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (mPolygonVertices[i] != i)
            return false;
    return true;
}

// Adds each corner's unnormalized normal to the record of the point it names, leaving one record
// per point. One corner that names no point empties the output and returns false, so a caller
// never sees partial sums.
bool ZozMesh::ComputeNormalsPerCtrlPoint(ZozArray<VertexNormalInfo>& out, bool cw) const
{
    const int pointCount = mControlPoints.GetCount();
    out.Clear();
    // The sums and counts below are built up in place, so the new records have to start at zero.
    out.Resize(pointCount);
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const PolygonDef& def = mPolygons[p];
        for (int i = 0; i < def.mSize; ++i) {
            int c = ControlPointAtCorner(def.mIndex + i);
            // Neighbours wrap around inside the polygon: with four corners, corner 0 has corner 3
            // before it and corner 3 has corner 0 after it.
            int previous = ControlPointAtCorner(def.mIndex + (i == 0 ? def.mSize - 1 : i - 1));
            int next = ControlPointAtCorner(def.mIndex + (i + 1 < def.mSize ? i + 1 : 0));
            // The unsigned casts turn -1 into a very large number, so one comparison rejects both
            // negative and too large indices.
            if (unsigned(c) >= unsigned(pointCount) || unsigned(previous) >= unsigned(pointCount) ||
                unsigned(next) >= unsigned(pointCount)) {
                out.Clear();
                return false;
            }
            out[c].mTotalNormal +=
                MeshNormalsCorner(mControlPoints[previous], mControlPoints[c], mControlPoints[next], cw);
            ++out[c].mNumNormal;
        }
    }
    return true;
}

// Gives each corner its own flat normal, with no sharing between polygons. Records are numbered by
// a running count in polygon order, and a bad corner empties the output as in the per-point
// version.
bool ZozMesh::ComputeNormalsPerPolygonVertex(ZozArray<VertexNormalInfo>& out, bool cw) const
{
    const int pointCount = mControlPoints.GetCount();
    const int cornerCount = mPolygonVertices.GetCount();
    out.Clear();
    out.Resize(cornerCount);
    // Without points there is nothing to compute from; the records stay at a count of zero and are
    // later stored as the fallback value.
    if (pointCount == 0)
        return true;
    // Counts corners across polygons: with sizes 3 and 4, the second polygon fills records 3 to 6.
    int running = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const PolygonDef& def = mPolygons[p];
        for (int i = 0; i < def.mSize; ++i, ++running) {
            int c = ControlPointAtCorner(def.mIndex + i);
            int previous = ControlPointAtCorner(def.mIndex + (i == 0 ? def.mSize - 1 : i - 1));
            int next = ControlPointAtCorner(def.mIndex + (i + 1 < def.mSize ? i + 1 : 0));
            // The test on running comes first because polygons may claim more corners together
            // than the corner array holds, and out has only cornerCount records.
            if (running >= cornerCount || unsigned(c) >= unsigned(pointCount) ||
                unsigned(previous) >= unsigned(pointCount) || unsigned(next) >= unsigned(pointCount)) {
                out.Clear();
                return false;
            }
            ZozVector4 normal =
                MeshNormalsCorner(mControlPoints[previous], mControlPoints[c], mControlPoints[next], cw);
            // Normalized here because a corner holds a single contribution; with a count of 1 the
            // later averaging leaves the direction as it is.
            normal.Normalize();
            out[running].mTotalNormal = normal;
            out[running].mNumNormal = 1;
        }
    }
    return true;
}

void ZozMesh::GenerateNormalsByCtrlPoint(bool cw)
{
    ZozArray<VertexNormalInfo> infos;
    // The result needs no test: a failure leaves infos empty, and the store step then writes the
    // fallback to every slot.
    ComputeNormalsPerCtrlPoint(infos, cw);
    // Runs before the layer is asked for its normals, since GenerateNormals also gets here when
    // layer 0 had no normal element.
    InitNormals(0);
    MeshNormalsStore(GetLayer(0)->GetNormals()->GetDirectArray(), infos);
}

// Returns false only when layer 0 is missing. Existing normals are kept, and reported as success,
// unless overwrite is set. Smoothing elements matter only for the per-corner path, as the
// per-point path already shares one normal among all corners of a point.
bool ZozMesh::GenerateNormals(bool overwrite, bool byCtrlPoint, bool cw)
{
    ZozLayer* layer = GetLayer(0);
    if (!layer)
        return false;
    if (ZozLayerElementNormal* existing = layer->GetNormals()) {
        if (!overwrite)
            return true;
        existing->Clear();
    }
    if (byCtrlPoint) {
        GenerateNormalsByCtrlPoint(cw);
        ReleaseEdgeStructures();
        return true;
    }

    ZozArray<VertexNormalInfo> corners;
    ComputeNormalsPerPolygonVertex(corners, cw);
    const int pointCount = mControlPoints.GetCount();
    // An empty corner list means either no corners or a failed computation, and in both cases
    // there is nothing to smooth.
    if (GetElementSmoothingCount() > 0 && corners.GetCount() > 0) {
        ZozArray<VertexNormalInfo> points;
        ComputeNormalsPerCtrlPoint(points, cw);
        // Finishes each point's sum now and sets its count to 1, so a record copied to a corner
        // has the same form as the corner records and is not averaged over several corners again.
        for (int c = 0; c < points.GetCount(); ++c)
            points[c] = VertexNormalInfo{MeshNormalsFinal(points[c]), 1};

        // Drops older edge tables first, then builds the polygon-to-edge and edge-to-points
        // lookups that the by-edge branch queries below. Changing corners or edges while these
        // tables are in use would make their answers stale.
        ReleaseEdgeStructures();
        BeginAddMeshEdgeIndex();
        int counter = 0;
        FillMeshEdgeTable(mV2Edge, counter, &ZozMesh::FillV2Edge);
        BeginGetMeshEdgeVertices();

        ZozArray<int> smooth;
        // Smoothing elements are applied one after another and can only add smoothing: a corner
        // made smooth by one is not made flat again by the next.
        for (int e = 0; e < GetElementSmoothingCount(); ++e) {
            const ZozLayerElementSmoothing* smoothing = GetElementSmoothing(e);
            const ZozLayerElementArrayTemplate<int>& direct = smoothing->GetDirectArray();
            smooth.Clear();
            if (smoothing->GetMappingMode() == NormalsE::eByPolygon) {
                const bool indexed = smoothing->GetReferenceMode() != NormalsE::eDirect;
                for (int p = 0; p < mPolygons.GetCount(); ++p) {
                    int at = p;
                    // With an index array the polygon number selects an index, which selects the
                    // value. A polygon past the end of the index array gets -1 and is left flat.
                    if (indexed) {
                        const ZozLayerElementArrayTemplate<int>& indices = smoothing->GetIndexArray();
                        at = p < indices.GetCount() ? indices.GetAt(p) : -1;
                    }
                    // Only a value above zero means smooth; a missing value counts as hard.
                    if (at < 0 || at >= direct.GetCount() || direct.GetAt(at) <= 0)
                        continue;
                    for (int i = 0; i < mPolygons[p].mSize; ++i)
                        smooth.Add(mPolygons[p].mIndex + i);
                }
            } else if (smoothing->GetMappingMode() == NormalsE::eByEdge) {
                for (int p = 0; p < mPolygons.GetCount(); ++p) {
                    const PolygonDef& def = mPolygons[p];
                    for (int c = 0; c < def.mSize; ++c) {
                        int edge = GetMeshEdgeIndexForPolygon(p, c);
                        if (edge < 0 || edge >= direct.GetCount() || direct.GetAt(edge) <= 0)
                            continue;
                        int start = -1;
                        int end = -1;
                        GetMeshEdgeVertices(edge, start, end);
                        // Only this polygon's corners at the two ends of the edge are added; the
                        // polygon on the other side adds its own when the loop reaches it. In a
                        // polygon over points 4, 7, 9 with a smooth edge 7-9, the corners at 7 and
                        // 9 are listed and the one at 4 is not. A corner on two smooth edges is
                        // listed twice, which only repeats the same copy.
                        for (int i = 0; i < def.mSize; ++i) {
                            int point = ControlPointAtCorner(def.mIndex + i);
                            if (point == start || point == end)
                                smooth.Add(def.mIndex + i);
                        }
                    }
                }
            }
            for (int i = 0; i < smooth.GetCount(); ++i) {
                int v = smooth[i];
                if (v < 0 || v >= corners.GetCount() || points.GetCount() == 0)
                    continue;
                unsigned point = unsigned(ControlPointAtCorner(v));
                // A point number out of range falls back to the last point. That point exists,
                // because points is not empty here and has pointCount records.
                corners[v] = points[int(point < unsigned(pointCount) ? point : unsigned(pointCount - 1))];
            }
        }
    }
    // Placed outside the smoothing block so that tables are also dropped when no smoothing ran.
    ReleaseEdgeStructures();

    InitNormals(mPolygonVertices.GetCount());
    ZozLayerElementNormal* normals = GetLayer(0)->GetNormals();
    // Stored by point only when corner i is point i; any other order keeps the values on their corners.
    if (mPolygonVertices.GetCount() > 0 && normals->GetMappingMode() == NormalsE::eByControlPoint &&
        !CornersFollowPoints())
        normals->SetMappingMode(NormalsE::eByPolygonVertex);
    MeshNormalsStore(normals->GetDirectArray(), corners);
    return true;
}

// Recomputes per-point normals with cw false and returns true at the first stored normal that
// agrees with its point's. One match is enough; it does not mean that all normals agree.
bool ZozMesh::CheckIfVertexNormalsCCW() const
{
    const ZozLayer* layer = GetLayer(0);
    const ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals)
        return false;
    const ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
    if (direct.GetCount() == 0)
        return false;
    const bool indexed = normals->GetReferenceMode() != NormalsE::eDirect;
    // The index array is read by point number below, so it needs exactly one entry per point.
    if (indexed && normals->GetIndexArray().GetCount() != mControlPoints.GetCount())
        return false;
    ZozArray<VertexNormalInfo> points;
    if (!ComputeNormalsPerCtrlPoint(points, false))
        return false;
    for (int i = 0; i < points.GetCount(); ++i) {
        int at = indexed ? normals->GetIndexArray().GetAt(i) : i;
        if (at < 0 || at >= direct.GetCount())
            continue;
        // For unit vectors a distance of 0.01 is an angle of about 0.57 degrees.
        if ((direct.GetAt(at) - MeshNormalsFinal(points[i])).Length() < 0.01)
            return true;
    }
    return false;
}

// The other mesh only tells which corners around a point should share a normal; its values are not
// copied. All checks come before the first write, so a false return leaves this mesh's normals
// unchanged.
bool ZozMesh::ConformNormalsTo(const ZozMesh* other)
{
    if (!other || other->mControlPoints.GetCount() != mControlPoints.GetCount() ||
        other->mPolygons.GetCount() != mPolygons.GetCount() ||
        other->mPolygonVertices.GetCount() != mPolygonVertices.GetCount())
        return false;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        int size = mPolygons[p].mSize;
        if (size < 0 || other->mPolygons[p].mSize != size)
            return false;
        for (int i = 0; i < size; ++i)
            if (GetPolygonVertex(p, i) != other->GetPolygonVertex(p, i))
                return false;
    }
    const int elementCount = GetElementNormalCount();
    if (other->GetElementNormalCount() != elementCount)
        return false;
    for (int e = 0; e < elementCount; ++e) {
        const ZozLayerElementNormal* mine = GetElementNormal(e);
        const ZozLayerElementNormal* theirs = other->GetElementNormal(e);
        if (mine->GetMappingMode() != theirs->GetMappingMode() ||
            mine->GetReferenceMode() != theirs->GetReferenceMode() ||
            mine->GetDirectArray().GetCount() != theirs->GetDirectArray().GetCount())
            return false;
        if (mine->GetReferenceMode() != NormalsE::eDirect &&
            mine->GetIndexArray().GetCount() != theirs->GetIndexArray().GetCount())
            return false;
    }
    // Lists, for each control point, the corners that use it.
    ControlPointToVerticesMap map;
    map.Fill(this);
    if (!map.Valid())
        return false;

    ZozArray<int> smooth;
    for (int e = 0; e < elementCount; ++e) {
        ZozLayerElementNormal* mine = GetElementNormal(e);
        const ZozLayerElementNormal* theirs = other->GetElementNormal(e);
        ZozLayerElementArrayTemplate<ZozVector4>& direct = mine->GetDirectArray();
        const ZozLayerElementArrayTemplate<ZozVector4>& reference = theirs->GetDirectArray();
        const bool indexed = mine->GetReferenceMode() != NormalsE::eDirect;
        // The corner's direct index, -1 when it has none.
        auto directIndex = [&](int corner) {
            int at = corner;
            if (indexed) {
                const ZozLayerElementArrayTemplate<int>& indices = mine->GetIndexArray();
                at = corner >= 0 && corner < indices.GetCount() ? indices.GetAt(corner) : -1;
            }
            return at >= 0 && at < direct.GetCount() ? at : -1;
        };
        for (int c = 0; c < map.GetCount(); ++c) {
            const ZozArray<int>& list = *map[c];
            // Points with one or two corners keep their normals untouched.
            if (list.GetCount() <= 2)
                continue;
            smooth.Clear();
            for (int a = 0; a < list.GetCount(); ++a) {
                for (int b = a + 1; b < list.GetCount(); ++b) {
                    // Both indices come from this mesh's element and are used for the reference
                    // array too.
                    int da = directIndex(list[a]);
                    int db = directIndex(list[b]);
                    if (da < 0 || db < 0)
                        continue;
                    if (MeshNormalsClose(reference.GetAt(da), reference.GetAt(db))) {
                        // AddUnique keeps a value shared by several corners from weighing more
                        // than once in the average. Membership also chains: if corner 0 is close
                        // to 1 and 1 is close to 2, all three are averaged even when 0 and 2
                        // differ more.
                        smooth.AddUnique(da);
                        smooth.AddUnique(db);
                    }
                }
            }
            if (smooth.GetCount() == 0)
                continue;
            ZozVector4 sum;
            for (int i = 0; i < smooth.GetCount(); ++i)
                sum += direct.GetAt(smooth[i]);
            sum /= double(smooth.GetCount());
            sum.Normalize();
            // Written only after the sum is complete, so every member receives the same vector.
            for (int i = 0; i < smooth.GetCount(); ++i)
                direct.SetAt(smooth[i], sum);
        }
    }
    return true;
}

} // namespace zudavi
