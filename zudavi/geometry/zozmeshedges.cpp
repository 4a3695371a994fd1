// Mesh edges, the three transient lookups that speed up edge queries, and the component maps.
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

// Component-map data stops doubling here.
const int kMeshEdgesMaxComponentData = 1 << 30;

// Count entries, all zero whatever the array held before.
void MeshEdgesZeroed(ZozArray<int>& array, int count)
{
    array.Clear();
    array.Resize(count);
}

} // namespace

// Closes both kinds of lookup. EndAddMeshEdgeIndex also empties mV2Edge, so the per-polygon lookup
// needs no call of its own. The stored edges in mEdgeArray are kept.
void ZozMesh::ReleaseEdgeStructures()
{
    EndAddMeshEdgeIndex();
    EndGetMeshEdgeVertices();
}

// Callback for FillMeshEdgeTable that lists one start corner per edge, so an edge's number is its
// position in the table. The counter ends as the number of edges.
void ZozMesh::FillEdgeArray(ZozArray<int>& table, int polygonVertex, int& counter)
{
    table.Add(polygonVertex);
    counter = table.GetCount();
}

// Callback for FillMeshEdgeTable that stores the reverse mapping, from start corner to edge
// number. These numbers agree with mEdgeArray when that array was filled by BuildMeshEdgeArray,
// since both walk the corners in the same order.
void ZozMesh::FillV2Edge(ZozArray<int>& table, int polygonVertex, int& counter)
{
    // SetAt stays inside the capacity and grows the count to the entry.
    if (polygonVertex >= 0 && polygonVertex < table.GetCapacity())
        table.SetAt(polygonVertex, counter);
    // Advances even when the corner had no room, so the edges after it keep their numbers.
    ++counter;
}

// Walks polygons and their corners in order and calls fill once per undirected edge, at the corner
// where it is first met. For triangles (0,1,2) and (2,1,3) it calls fill for corners 0, 1, 2, 4
// and 5; corner 3 is skipped because 2-1 is the known edge 1-2 reversed.
void ZozMesh::FillMeshEdgeTable(ZozArray<int>& table, int& counter, EdgeFillFunc fill) const
{
    // Edges met so far, chained per start control point; points outside the mesh (damaged input) share one
    // last chain, so every chain entry keeps its own start and end.
    const int pointCount = mControlPoints.GetCount();
    const int cornerCount = mPolygonVertices.GetCount();
    ZozArray<int> heads;
    heads.Resize(pointCount + 1);
    for (int i = 0; i <= pointCount; ++i)
        heads[i] = -1;
    struct Met
    {
        int mStart;
        int mEnd;
        int mNext;
    };
    ZozArray<Met> met;
    met.Reserve(cornerCount > 0 ? cornerCount : 1);
    // The unsigned compare rejects negative points as well as too large ones. With 4 points, 3
    // stays 3, while -1 and 7 both go to the extra chain 4.
    auto bucket = [pointCount](int point) { return unsigned(point) < unsigned(pointCount) ? point : pointCount; };
    auto known = [&](int start, int end) {
        for (int i = heads[bucket(start)]; i >= 0; i = met[i].mNext) {
            if (met[i].mStart == start && met[i].mEnd == end)
                return true;
        }
        return false;
    };

    const int polygonCount = mPolygons.GetCount();
    for (int p = 0; p < polygonCount; ++p) {
        const PolygonDef& polygon = mPolygons[p];
        for (int i = 0; i < polygon.mSize; ++i) {
            int v = polygon.mIndex + i;
            // The last corner's edge closes the polygon by running back to its first corner.
            int next = i + 1 < polygon.mSize ? v + 1 : polygon.mIndex;
            if (v < 0 || v >= cornerCount || next < 0 || next >= cornerCount)
                continue;
            int a = mPolygonVertices[v];
            int b = mPolygonVertices[next];
            if (known(a, b) || known(b, a))
                continue;
            fill(table, v, counter);
            int slot = bucket(a);
            // The old head is read into mNext before the next line replaces it; the other way
            // round, the entry would link to itself and known would loop forever.
            met.Add(Met{a, b, heads[slot]});
            heads[slot] = met.GetCount() - 1;
        }
    }
}

void ZozMesh::BuildMeshEdgeArray()
{
    mEdgeArray.Clear();
    int counter = 0;
    FillMeshEdgeTable(mEdgeArray, counter, &ZozMesh::FillEdgeArray);
}

// A negative count is ignored, and a smaller count drops edges from the end. Added edges refer to
// corner 0 until SetMeshEdgeIndex gives them a corner.
void ZozMesh::SetMeshEdgeCount(int count)
{
    if (count < 0)
        return;
    const int oldCount = mEdgeArray.GetCount();
    mEdgeArray.Resize(count);
    // Room kept from an earlier, longer array still holds that array's entries: the new entries start at 0.
    for (int k = oldCount; k < count; ++k)
        mEdgeArray[k] = 0;
}

// Compares two (start, size) pairs as ranges and returns 0 when neither lies wholly before the
// other. With key {4, 0}, the polygon {3, 3} gives 0 because 4 is below 6, and {0, 3} gives 1
// because 4 is past its end. PolygonDef must therefore begin with mIndex followed by mSize.
int ZozMesh::PolygonIndexCompare(const void* a, const void* b)
{
    const int* first = static_cast<const int*>(a);
    const int* second = static_cast<const int*>(b);
    // The sum is taken in 64 bits so that a large start plus size cannot overflow.
    if (first[0] < second[0] && int64_t(second[0]) >= int64_t(first[0]) + first[1])
        return -1;
    if (second[0] < first[0] && int64_t(first[0]) >= int64_t(second[0]) + second[1])
        return 1;
    return 0;
}

// Binary search, so the polygons must be ordered by mIndex and their corner ranges must not
// overlap. Returns -1 when no polygon holds the corner.
int ZozMesh::FindPolygonOfCorner(int polygonVertex) const
{
    const int key[2] = {polygonVertex, 0};
    int low = 0;
    int high = mPolygons.GetCount() - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int order = PolygonIndexCompare(key, &mPolygons[middle]);
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

int ZozMesh::EdgeEndControlPoint(int polygonVertex) const
{
    int polygon = FindPolygonOfCorner(polygonVertex);
    if (polygon < 0)
        return -1;
    const PolygonDef& def = mPolygons[polygon];
    // For a polygon with mIndex 3 and mSize 3, corner 4 leads to corner 5, and corner 5 wraps back
    // to corner 3.
    int next = polygonVertex == def.mIndex + def.mSize - 1 ? def.mIndex : polygonVertex + 1;
    return ControlPointAtCorner(next);
}

// Gives the control points in the direction of the stored corner. Both results are -1 when the
// edge or its corner is out of range.
void ZozMesh::GetMeshEdgeVertices(int edge, int& startVertex, int& endVertex) const
{
    startVertex = endVertex = -1;
    if (edge < 0 || edge >= mEdgeArray.GetCount())
        return;
    int v = mEdgeArray[edge];
    if (v < 0 || v >= mPolygonVertices.GetCount())
        return;
    startVertex = mPolygonVertices[v];
    // The lookup replaces the scan over the polygons below. It is a copy made by
    // BeginGetMeshEdgeVertices, so it has to be ended and begun again after polygons or corners
    // change.
    if (mEdgeEndLookupActive && v < mEdgeEndLookup.GetCount()) {
        int end = mEdgeEndLookup[v];
        endVertex = end != -1 ? end : ControlPointAtCorner(v + 1);
        return;
    }
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const PolygonDef& def = mPolygons[p];
        // Only a polygon's last corner needs special treatment; for other corners the edge ends at
        // the corner that follows.
        if (def.mSize > 0 && def.mIndex + def.mSize - 1 == v) {
            endVertex = ControlPointAtCorner(def.mIndex);
            return;
        }
    }
    endVertex = ControlPointAtCorner(v + 1);
}

namespace {

// Per corner, -1, or for each polygon's last corner the control point of its first corner.
void MeshEdgesBuildEndLookup(ZozArray<int>& lookup, const ZozArray<ZozMesh::PolygonDef>& polygons,
                             const ZozArray<int>& corners)
{
    int count = corners.GetCount();
    lookup.Resize(count);
    for (int v = 0; v < count; ++v)
        lookup[v] = -1;
    for (int p = 0; p < polygons.GetCount(); ++p) {
        const ZozMesh::PolygonDef& def = polygons[p];
        int last = def.mIndex + def.mSize - 1;
        // With mIndex at least 0 and mSize above 0, last cannot be negative and mIndex cannot
        // exceed it, so checking last against count covers both accesses.
        if (def.mSize > 0 && def.mIndex >= 0 && last < count)
            lookup[last] = corners[def.mIndex];
    }
}

} // namespace

void ZozMesh::BeginGetMeshEdgeVertices()
{
    // An active lookup is kept as it is, not refreshed.
    if (mEdgeEndLookupActive)
        return;
    MeshEdgesBuildEndLookup(mEdgeEndLookup, mPolygons, mPolygonVertices);
    mEdgeEndLookupActive = true;
}

void ZozMesh::EndGetMeshEdgeVertices()
{
    mEdgeEndLookup.Clear();
    mEdgeEndLookupActive = false;
}

// Linear search over the first existingEdgeCount stored edges, or over all of them for -1. A count
// above the number of stored edges gives -1. The reversed flag is written only when an edge is
// found, so callers must set it beforehand if they read it regardless.
int ZozMesh::GetMeshEdgeIndex(int startVertex, int endVertex, bool& reversed, int existingEdgeCount) const
{
    const int pointCount = mControlPoints.GetCount();
    const int edgeCount = mEdgeArray.GetCount();
    if (startVertex < 0 || startVertex >= pointCount || endVertex < 0 || endVertex >= pointCount)
        return -1;
    if (existingEdgeCount > edgeCount)
        return -1;
    int limit = existingEdgeCount == -1 ? edgeCount : existingEdgeCount;
    for (int k = 0; k < limit; ++k) {
        int v = mEdgeArray[k];
        int s = ControlPointAtCorner(v);
        // Edges whose start is neither point are dropped here, before the costlier polygon search
        // that finds the end.
        if (s != startVertex && s != endVertex)
            continue;
        if (FindPolygonOfCorner(v) < 0)
            continue;
        int e = EdgeEndControlPoint(v);
        if (s == startVertex && e == endVertex) {
            reversed = false;
            return k;
        }
        if (s == endVertex && e == startVertex) {
            reversed = true;
            return k;
        }
    }
    return -1;
}

// Finds the number of the edge that starts at the given corner of the polygon. The edge is looked
// up by its two control points, so a polygon that shares the edge gets the same number as the one
// that met it first.
int ZozMesh::GetMeshEdgeIndexForPolygon(int polygon, int corner) const
{
    if (polygon < 0 || polygon >= mPolygons.GetCount())
        return -1;
    const PolygonDef& def = mPolygons[polygon];
    if (corner < 0 || corner >= def.mSize)
        return -1;
    int s = ControlPointAtCorner(def.mIndex + corner);
    int e = ControlPointAtCorner(corner + 1 < def.mSize ? def.mIndex + corner + 1 : def.mIndex);
    // BeginAddMeshEdgeIndex alone leaves mV2Edge empty, so the linear search is used until
    // BeginGetMeshEdgeIndexForPolygon has filled it.
    if (!mEdgeTableActive || mV2Edge.GetCount() == 0) {
        bool reversed = false;
        return GetMeshEdgeIndex(s, e, reversed, -1);
    }
    if (s < 0 || s >= mCpCounts.GetCount())
        return -1;
    auto mapped = [this](int v) { return v >= 0 && v < mV2Edge.GetCount() ? mV2Edge[v] : 0; };
    // Occurrences of a point are ordered by polygon, so the first match lies in the polygon where
    // FillMeshEdgeTable first met the edge, and that is where the number was recorded.
    for (int i = mCpOffsets[s]; i < mCpOffsets[s] + mCpCounts[s]; ++i) {
        const Occurrence& occurrence = mOccurrences[i];
        const PolygonDef& other = mPolygons[occurrence.mPolygon];
        int k = occurrence.mCorner;
        int previous = k == 0 ? other.mSize - 1 : k - 1;
        int next = k + 1 < other.mSize ? k + 1 : 0;
        // Here the edge runs from e to s and so belongs to the previous corner; in the test below
        // it runs from s to e and belongs to corner k.
        if (ControlPointAtCorner(other.mIndex + previous) == e)
            return mapped(other.mIndex + previous);
        if (ControlPointAtCorner(other.mIndex + next) == e)
            return mapped(other.mIndex + k);
    }
    return -1;
}

void ZozMesh::BeginGetMeshEdgeIndexForPolygon()
{
    // Must come before the fill: it reserves the room in mV2Edge that FillV2Edge needs, as that
    // callback skips corners beyond the capacity.
    BeginAddMeshEdgeIndex();
    if (!mEdgeTableActive)
        return;
    int counter = 0;
    FillMeshEdgeTable(mV2Edge, counter, &ZozMesh::FillV2Edge);
}

// Ends the session of BeginAddMeshEdgeIndex too, even if the caller had begun that one separately.
void ZozMesh::EndGetMeshEdgeIndexForPolygon()
{
    mV2Edge.Clear();
    EndAddMeshEdgeIndex();
}

// Returns the one polygon whose corner the edge stores, even when other polygons share the edge.
int ZozMesh::FindPolygonIndex(int edge) const
{
    if (edge < 0 || edge >= mEdgeArray.GetCount())
        return -1;
    return FindPolygonOfCorner(mEdgeArray[edge]);
}

// Builds, for each control point, the list of polygon corners that use it, and the set of end
// point pairs of the stored edges. The tables are a snapshot: while they are active a further call
// changes nothing, so end them before changing control points or polygons.
void ZozMesh::BeginAddMeshEdgeIndex()
{
    if (mEdgeTableActive)
        return;
    EndAddMeshEdgeIndex();
    const int pointCount = mControlPoints.GetCount();
    const int cornerCount = mPolygonVertices.GetCount();
    mCpCounts.Resize(pointCount);
    mCpOffsets.Resize(pointCount + 1);
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const PolygonDef& def = mPolygons[p];
        for (int i = 0; i < def.mSize; ++i) {
            int c = ControlPointAtCorner(def.mIndex + i);
            if (c >= 0 && c < pointCount)
                ++mCpCounts[c];
        }
    }
    mCpOffsets[0] = 0;
    // Turns counts into start positions. Triangles (0,1,2) and (2,1,3) give counts 1, 2, 2, 1 and
    // offsets 0, 1, 3, 5, 6, so point 2 owns entries 3 and 4.
    for (int c = 0; c < pointCount; ++c)
        mCpOffsets[c + 1] = mCpOffsets[c] + mCpCounts[c];
    mOccurrences.Resize(mCpOffsets[pointCount]);
    {
        // The fill advances a copy, because mCpOffsets must still hold the start of each list
        // afterwards.
        ZozArray<int> cursor(mCpOffsets);
        for (int p = 0; p < mPolygons.GetCount(); ++p) {
            const PolygonDef& def = mPolygons[p];
            for (int i = 0; i < def.mSize; ++i) {
                int c = ControlPointAtCorner(def.mIndex + i);
                // Has to be the same test as in the counting pass, or the lists would not fit the
                // room counted for them.
                if (c >= 0 && c < pointCount)
                    mOccurrences[cursor[c]++] = Occurrence{p, i};
            }
        }
    }

    // The end points of the stored edges; the lookup used for them does not outlive this call.
    mEdgeEndLookupActive = false;
    BeginGetMeshEdgeVertices();
    for (int k = 0; k < mEdgeArray.GetCount(); ++k) {
        int start = -1;
        int end = -1;
        GetMeshEdgeVertices(k, start, end);
        // Both points must be in range for the key to be unique. With 4 points, edge 2 to 1 gives
        // 9 and edge 1 to 2 gives 6, so the direction is part of the key.
        if (start >= 0 && end >= 0 && start < pointCount && end < pointCount)
            mEdgeEnds.Insert((long long)start * pointCount + end);
    }
    // This also closes a lookup the caller had begun; GetMeshEdgeVertices then returns to scanning
    // the polygons.
    EndGetMeshEdgeVertices();

    // Empty, with zeroed room for every corner.
    mV2Edge.Clear();
    mV2Edge.Reserve(cornerCount);
    mEdgeTableActive = true;
}

void ZozMesh::EndAddMeshEdgeIndex()
{
    mCpCounts.Clear();
    mCpOffsets.Clear();
    mOccurrences.Clear();
    mEdgeEnds.Clear();
    mV2Edge.Clear();
    mEdgeTableActive = false;
}

// Checks one direction only, so callers ask twice. Both points must be within 0 to pointCount - 1,
// as otherwise keys coincide: with 4 points, (0,5) and (1,1) both give 5.
bool ZozMesh::EdgeEndKnown(int start, int end) const
{
    long long pointCount = mControlPoints.GetCount();
    return mEdgeEnds.Find(start * pointCount + end) != nullptr;
}

// Makes an existing edge refer to a polygon side that joins the two points in either direction.
// Returns the edge, -2 for a duplicate, or -1 for bad arguments or when no polygon has such a
// side; on failure the stored entry is unchanged. The existingEdgeCount limit applies only while
// the tables are inactive.
int ZozMesh::SetMeshEdgeIndex(int edge, int startVertex, int endVertex, bool checkForDuplicates, int existingEdgeCount)
{
    const int pointCount = mControlPoints.GetCount();
    if (edge < 0 || edge >= mEdgeArray.GetCount())
        return -1;
    if (startVertex < 0 || startVertex >= pointCount || endVertex < 0 || endVertex >= pointCount)
        return -1;
    if (checkForDuplicates) {
        if (mEdgeTableActive) {
            if (EdgeEndKnown(startVertex, endVertex) || EdgeEndKnown(endVertex, startVertex))
                return -2;
        } else {
            bool reversed = false;
            if (GetMeshEdgeIndex(startVertex, endVertex, reversed, existingEdgeCount) != -1)
                return -2;
        }
    }

    if (!mEdgeTableActive) {
        for (int p = 0; p < mPolygons.GetCount(); ++p) {
            const PolygonDef& def = mPolygons[p];
            for (int i = 0; i < def.mSize; ++i) {
                int v = def.mIndex + i;
                int a = ControlPointAtCorner(v);
                int b = ControlPointAtCorner(i + 1 < def.mSize ? v + 1 : def.mIndex);
                if ((a == startVertex && b == endVertex) || (a == endVertex && b == startVertex)) {
                    mEdgeArray[edge] = v;
                    return edge;
                }
            }
        }
        return -1;
    }

    for (int i = mCpOffsets[startVertex]; i < mCpOffsets[startVertex] + mCpCounts[startVertex]; ++i) {
        const Occurrence& occurrence = mOccurrences[i];
        const PolygonDef& def = mPolygons[occurrence.mPolygon];
        int k = occurrence.mCorner;
        int previous = k == 0 ? def.mSize - 1 : k - 1;
        int next = k + 1 < def.mSize ? k + 1 : 0;
        // The side runs from endVertex to startVertex, so the previous corner is stored and the
        // key is inserted in that order. Keeping mEdgeEnds current lets later duplicate checks in
        // the same session see this edge.
        if (ControlPointAtCorner(def.mIndex + previous) == endVertex) {
            mEdgeArray[edge] = def.mIndex + previous;
            mEdgeEnds.Insert((long long)endVertex * pointCount + startVertex);
            return edge;
        }
        if (ControlPointAtCorner(def.mIndex + next) == endVertex) {
            mEdgeArray[edge] = def.mIndex + k;
            mEdgeEnds.Insert((long long)startVertex * pointCount + endVertex);
            return edge;
        }
    }
    return -1;
}

// Appends an edge and returns its number, or -1 if it is a duplicate or no polygon has such a
// side.
int ZozMesh::AddMeshEdgeIndex(int startVertex, int endVertex, bool checkForDuplicates)
{
    // The check must precede the append, since the placeholder entry 0 would itself count as the
    // edge starting at corner 0.
    if (checkForDuplicates) {
        bool reversed = false;
        if (GetMeshEdgeIndex(startVertex, endVertex, reversed, -1) != -1)
            return -1;
    }
    // SetMeshEdgeIndex accepts only existing edges, so the entry is added first and removed again
    // on failure.
    int edge = mEdgeArray.Add(0);
    int result = SetMeshEdgeIndex(edge, startVertex, endVertex, false, -1);
    if (result < 0)
        mEdgeArray.RemoveLast();
    return result;
}

// Only the two control points are passed on, so the stored corner may belong to another polygon
// that shares the edge.
int ZozMesh::AddMeshEdgeIndexForPolygon(int polygon, int corner)
{
    if (polygon < 0 || polygon >= mPolygons.GetCount())
        return -1;
    const PolygonDef& def = mPolygons[polygon];
    if (corner < 0 || corner >= def.mSize)
        return -1;
    int start = ControlPointAtCorner(def.mIndex + corner);
    int end = ControlPointAtCorner(corner + 1 < def.mSize ? def.mIndex + corner + 1 : def.mIndex);
    return AddMeshEdgeIndex(start, end, true);
}

// Unlike the overload taking control points, this stores exactly the given corner. It refuses when
// any stored edge, including this one, already joins the two points.
bool ZozMesh::SetMeshEdgeIndex(int edge, int polygon, int corner)
{
    if (edge < 0 || edge >= mEdgeArray.GetCount() || polygon < 0 || polygon >= mPolygons.GetCount())
        return false;
    const PolygonDef& def = mPolygons[polygon];
    if (corner < 0 || corner >= def.mSize)
        return false;
    int start = ControlPointAtCorner(def.mIndex + corner);
    int end = ControlPointAtCorner(corner + 1 < def.mSize ? def.mIndex + corner + 1 : def.mIndex);
    bool reversed = false;
    if (GetMeshEdgeIndex(start, end, reversed, -1) != -1)
        return false;
    mEdgeArray[edge] = def.mIndex + corner;
    return true;
}

// Offsets hold one entry more than there are components: with {0, 3, 5}, component 1 has 2
// elements. An unknown component has size 0.
int ZozMesh::ComponentMap::GetComponentSize(int component) const
{
    if (component < 0 || component + 1 >= mOffsets.GetCount())
        return 0;
    return mOffsets[component + 1] - mOffsets[component];
}

int ZozMesh::ComponentMap::GetComponentElement(int component, int element) const
{
    if (element < 0 || element >= GetComponentSize(component))
        return -1;
    int at = mOffsets[component] + element;
    return at < mData.GetCount() ? mData[at] : -1;
}

// Fills both maps in one pass over the stored edges. For triangles (0,1,2) and (2,1,3) with edges
// from BuildMeshEdgeArray, edge 1 maps to polygons 0 and 1, and polygon 1 maps to edges 1, 3 and
// 4. A polygon's edges are thus listed by edge number, not by corner.
void ZozMesh::ComputeComponentMaps(ComponentMap& edgeToPolygon, ComponentMap& polygonToEdge)
{
    BeginAddMeshEdgeIndex();
    const int polygonCount = mPolygons.GetCount();
    const int edgeCount = mEdgeArray.GetCount();
    const int pointCount = mControlPoints.GetCount();
    const int cornerCount = mPolygonVertices.GetCount();

    MeshEdgesZeroed(polygonToEdge.mData, cornerCount);
    MeshEdgesZeroed(polygonToEdge.mOffsets, polygonCount + 1);
    polygonToEdge.mOffsets[0] = 0;
    for (int p = 0; p < polygonCount; ++p)
        polygonToEdge.mOffsets[p + 1] = polygonToEdge.mOffsets[p] + (mPolygons[p].mSize > 0 ? mPolygons[p].mSize : 0);
    // Next free slot of each polygon.
    ZozArray<int> freeSlot(polygonToEdge.mOffsets);

    MeshEdgesZeroed(edgeToPolygon.mOffsets, edgeCount + 1);
    // Starts with room for three polygons per edge; dividing the limit instead of multiplying
    // first keeps the test from overflowing.
    MeshEdgesZeroed(edgeToPolygon.mData,
                    edgeCount < kMeshEdgesMaxComponentData / 3 ? edgeCount * 3 : kMeshEdgesMaxComponentData);

    ZozArray<int> lookup;
    MeshEdgesBuildEndLookup(lookup, mPolygons, mPolygonVertices);
    ZozSet<long long> seen;
    int written = 0;
    for (int k = 0; k < edgeCount; ++k) {
        // Set before the checks below so that a skipped edge still gets an empty range.
        edgeToPolygon.mOffsets[k + 1] = written;
        int v = mEdgeArray[k];
        if (v < 0 || v >= cornerCount)
            continue;
        int s = mPolygonVertices[v];
        if (s < 0 || s >= pointCount)
            continue;
        int e = lookup[v] != -1 ? lookup[v] : ControlPointAtCorner(v + 1);
        long long key = ((long long)s + pointCount) * pointCount + e;
        // A second stored edge with the same start and end is left without polygons. The reversed
        // pair has a different key and is processed.
        if (!seen.Insert(key).mSecond)
            continue;
        for (int i = mCpOffsets[s]; i < mCpOffsets[s] + mCpCounts[s]; ++i) {
            const Occurrence& occurrence = mOccurrences[i];
            const PolygonDef& def = mPolygons[occurrence.mPolygon];
            int c = occurrence.mCorner;
            int previous = c == 0 ? def.mSize - 1 : c - 1;
            int next = c + 1 < def.mSize ? c + 1 : 0;
            if (ControlPointAtCorner(def.mIndex + next) != e && ControlPointAtCorner(def.mIndex + previous) != e)
                continue;
            if (written >= edgeToPolygon.mData.GetCount())
                break;
            edgeToPolygon.mData[written] = occurrence.mPolygon;
            // Grows as soon as the last slot is used, so the next write has room: 3 entries become
            // 6 after index 2 is written. At the limit the array stays as it is and the check
            // above stops the writing.
            if (written == edgeToPolygon.mData.GetCount() - 1 &&
                edgeToPolygon.mData.GetCount() < kMeshEdgesMaxComponentData) {
                int doubled = edgeToPolygon.mData.GetCount() * 2;
                edgeToPolygon.mData.Resize(doubled < kMeshEdgesMaxComponentData ? doubled : kMeshEdgesMaxComponentData);
            }
            ++written;
            int& slot = freeSlot[occurrence.mPolygon];
            // The bound keeps a polygon that collects more edges than it has sides from writing
            // into the next polygon's range.
            if (slot < polygonToEdge.mOffsets[occurrence.mPolygon + 1])
                polygonToEdge.mData[slot++] = k;
        }
        edgeToPolygon.mOffsets[k + 1] = written;
    }
    // Also ends a session the caller had open before this call.
    EndAddMeshEdgeIndex();
}

// Appends count new lists to those already present. The map owns them until Clear deletes them.
bool ZozMesh::ControlPointToVerticesMap::Init(int count)
{
    if (count <= 0)
        return false;
    mLists.Reserve(mLists.GetCount() + count);
    for (int i = 0; i < count; ++i)
        mLists.Add(ZozNew<ZozArray<int>>());
    return true;
}

// Sorts corner numbers into one list per control point. Call Clear before filling again, since
// existing lists keep their entries. A null mesh or one without control points leaves the map
// unchanged.
void ZozMesh::ControlPointToVerticesMap::Fill(const ZozMesh* mesh)
{
    if (!mesh)
        return;
    if (!Init(mesh->GetControlPointsCount()))
        return;
    const unsigned count = unsigned(mLists.GetCount());
    for (int v = 0; v < mesh->mPolygonVertices.GetCount(); ++v) {
        // As unsigned, a negative point becomes very large, so all points out of range go to the
        // last list: with 4 lists, -1 and 9 both land in list 3.
        unsigned point = unsigned(mesh->mPolygonVertices[v]);
        mLists[int(point < count ? point : count - 1)]->Add(v);
    }
    mLists.Compact();
    for (int i = 0; i < mLists.GetCount(); ++i)
        mLists[i]->Compact();
}

// The returned list still belongs to the map and must not be used after Clear.
ZozArray<int>* ZozMesh::ControlPointToVerticesMap::GetVerticesArray(int index) const
{
    if (index < 0 || index >= mLists.GetCount())
        return nullptr;
    return mLists[index];
}

void ZozMesh::ControlPointToVerticesMap::Clear()
{
    // The array holds plain pointers, so the lists are deleted before the pointers are dropped.
    for (int i = 0; i < mLists.GetCount(); ++i)
        ZozDelete(mLists[i]);
    mLists.Clear();
}

} // namespace zudavi
