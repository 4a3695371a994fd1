/*
 * Converts mesh smoothing between one flag per edge and one bit mask per polygon, and derives edge
 * flags from normals. In edge form 0 is a hard edge and other values are smooth; in polygon form
 * two polygons blend where their masks share a bit. The two mask conversions check their input,
 * build edges if there are none, get the lists linking edges and polygons from
 * ZozComputeConverterComponentMaps and store the result as their last step. The normals route
 * pairs polygon sides with edges by itself and installs a fresh smoothing element.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

// The smoothing element of the index-th layer holding one, when it has the mapping asked and direct values.
ZozLayerElementSmoothing* ConvSmoothingOf(ZozMesh* mesh, int index, ZozLayerElement::EMappingMode mapping)
{
    ZozLayer* layer = mesh ? mesh->GetLayer(index, ZozLayerElement::eSmoothing) : nullptr;
    ZozLayerElementSmoothing* smoothing = layer ? layer->GetSmoothing() : nullptr;
    if (!smoothing || smoothing->GetMappingMode() != mapping ||
        smoothing->GetReferenceMode() != ZozLayerElement::eDirect)
        return nullptr;
    return smoothing;
}

// Builds edges only when the mesh has none, because existing flags are indexed by the present edge
// order. False when there are still no edges afterwards.
bool ConvEnsureEdges(ZozMesh* mesh)
{
    if (mesh->GetMeshEdgeCount() == 0)
        mesh->BuildMeshEdgeArray();
    return mesh->GetMeshEdgeCount() > 0;
}

// The values of an element as a plain vector; the direct array's accessor raises for a missing array.
std::vector<int> ConvValuesOf(ZozLayerElementSmoothing* smoothing)
{
    ZozLayerElementArrayTemplate<int>& direct = smoothing->GetDirectArray();
    // Sized before the lock, so a failed lock yields zeros of the right length instead of a short
    // vector.
    std::vector<int> values(size_t(direct.GetCount()));
    if (values.empty())
        return values;
    if (int* data = direct.GetLocked(ZozLayerElementArray::eReadLock)) {
        std::copy(data, data + values.size(), values.begin());
        direct.Release(&data);
    }
    return values;
}

// Old contents are dropped before the resize, so an empty input leaves an empty array.
void ConvStoreValues(ZozLayerElementSmoothing* smoothing, const std::vector<int>& values)
{
    ZozLayerElementArrayTemplate<int>& direct = smoothing->GetDirectArray();
    direct.Clear();
    direct.Resize(int(values.size()));
    if (values.empty())
        return;
    if (int* data = direct.GetLocked(ZozLayerElementArray::eReadWriteLock)) {
        std::copy(values.begin(), values.end(), data);
        direct.Release(&data);
    }
}

// A read-only view of many short lists packed into one array: list i runs from mOffsets[i] up to
// but not including mOffsets[i + 1]. Offsets 0, 2, 3 describe two lists, entries 0 and 1, then
// entry 2. It owns nothing, so the arrays it was made from must outlive it and keep their size.
struct ConvMaps
{
    const int* mData;
    const int* mOffsets;
    int mCount;
    int Begin(int i) const { return mOffsets[i]; }
    int End(int i) const { return mOffsets[i + 1]; }
};

ConvMaps ConvView(const ZozMesh::ComponentMap& map)
{
    return ConvMaps{map.mData.GetArray(), map.mOffsets.GetArray(), map.GetComponentCount()};
}

// The offsets hold one entry more than there are lists, hence the minus one; an empty vector
// counts as no lists.
ConvMaps ConvView(const std::vector<int>& offsets, const std::vector<int>& data)
{
    return ConvMaps{data.data(), offsets.data(), offsets.empty() ? 0 : int(offsets.size()) - 1};
}

// The maps of a sound mesh, built from polygon sides paired with the edges by their two points: polygons of at
// least three corners laid end to end over all corners, every corner a control point, no point twice in a
// polygon, every edge on a corner and no two edges on one point pair. There each polygon on an edge meets it
// exactly once, along the one side joining its two points, so the general walk's lists come out the same:
// polygons in ascending order per edge, edges in ascending order per polygon, unfilled slots 0. False (maps
// untouched) when the mesh is not of that kind, or a point starts too many edges for the short bucket scans.
bool ConvSoundComponentMaps(const ZozMesh& mesh, ZozConverterComponentMaps& maps)
{
    // Buckets are scanned linearly for each polygon side, so this limit bounds the cost; a bigger
    // fan of edges at one lower point goes to the general walk.
    constexpr int kMaxBucket = 32;
    const int polygons = mesh.GetPolygonCount();
    const int cornerCount = mesh.GetPolygonVertexCount();
    const int pointCount = mesh.GetControlPointsCount();
    const int edgeCount = mesh.GetMeshEdgeCount();
    const ZozMesh::PolygonDef* defs = mesh.GetPolygonDefs();
    const int* corners = mesh.GetPolygonVertices();
    const int* edges = mesh.GetMeshEdgeArray();
    if (polygons <= 0 || cornerCount <= 0 || pointCount <= 0 || !defs || !corners || (edgeCount > 0 && !edges))
        return false;
    std::vector<int> owner(static_cast<size_t>(pointCount), -1); // the last polygon met at each point
    std::vector<int> next(static_cast<size_t>(cornerCount));     // the corner after each corner in its polygon
    int64_t at = 0;
    for (int p = 0; p < polygons; ++p) {
        const int n = defs[p].mSize;
        // Each polygon must begin where the one before it ended. Testing the range here is what
        // allows the plain corner reads below.
        if (n < 3 || defs[p].mIndex != at || at + n > cornerCount)
            return false;
        for (int i = 0; i < n; ++i) {
            const int c = corners[at + i];
            // Storing the polygon number instead of a flag means owner needs no reset between
            // polygons: a point already marked with p is repeated within this one.
            if (c < 0 || c >= pointCount || owner[size_t(c)] == p)
                return false;
            owner[size_t(c)] = p;
            // A quad starting at corner 4 gets 5, 6, 7 and then 4 again.
            next[size_t(at + i)] = int(at) + (i + 1 < n ? i + 1 : 0);
        }
        at += n;
    }
    if (at != cornerCount)
        return false;

    // The edges bucketed by their lower point, each with its higher one.
    std::vector<int> bucketStart(size_t(pointCount) + 1, 0);
    // Counts go one slot to the right so that the running sum below turns them into start
    // positions in place. Filing by the lower point makes the direction of an edge irrelevant.
    for (int k = 0; k < edgeCount; ++k) {
        const int v = edges[k];
        if (v < 0 || v >= cornerCount)
            return false;
        ++bucketStart[size_t(std::min(corners[v], corners[next[size_t(v)]])) + 1];
    }
    for (int c = 0; c < pointCount; ++c) {
        // The slot still holds a plain count here, as the sum is added only afterwards, so 33
        // edges at one lower point are enough to give up.
        if (bucketStart[size_t(c) + 1] > kMaxBucket)
            return false;
        bucketStart[size_t(c) + 1] += bucketStart[size_t(c)];
    }
    std::vector<int> bucketEdge(static_cast<size_t>(edgeCount)), bucketHigh(static_cast<size_t>(edgeCount));
    {
        std::vector<int> cursor(bucketStart.begin(), bucketStart.end() - 1);
        for (int k = 0; k < edgeCount; ++k) {
            const int a = corners[edges[k]], b = corners[next[size_t(edges[k])]];
            const int low = std::min(a, b), high = std::max(a, b);
            // Searches the part of the bucket filled so far. A second edge on the same two points,
            // in either direction, sends the mesh to the general walk.
            for (int j = bucketStart[size_t(low)]; j < cursor[size_t(low)]; ++j)
                if (bucketHigh[size_t(j)] == high)
                    return false;
            bucketEdge[size_t(cursor[size_t(low)])] = k;
            bucketHigh[size_t(cursor[size_t(low)]++)] = high;
        }
    }
    // The edge along each corner's side, -1 when the edge array lacks it.
    std::vector<int>& sideEdge = next; // reused: each entry is read before it is overwritten
    std::vector<int> edgeStart(size_t(edgeCount) + 1, 0);
    for (int v = 0; v < cornerCount; ++v) {
        const int a = corners[v], b = corners[next[size_t(v)]];
        const int low = std::min(a, b), high = std::max(a, b);
        int edge = -1;
        for (int j = bucketStart[size_t(low)]; j < bucketStart[size_t(low) + 1]; ++j)
            if (bucketHigh[size_t(j)] == high) {
                edge = bucketEdge[size_t(j)];
                break;
            }
        sideEdge[size_t(v)] = edge;
        // Counts the polygon sides lying on each edge, which gives the length of that edge's
        // polygon list.
        if (edge >= 0)
            ++edgeStart[size_t(edge) + 1];
    }
    for (int k = 0; k < edgeCount; ++k)
        edgeStart[size_t(k) + 1] += edgeStart[size_t(k)];

    // The first write to maps: all refusals lie above, which is what keeps them untouched on
    // failure. The offsets can come straight from the definitions because the polygons are known
    // to lie end to end.
    maps.mPolygonOffsets.assign(size_t(polygons) + 1, 0);
    for (int p = 0; p < polygons; ++p)
        maps.mPolygonOffsets[size_t(p) + 1] = defs[p].mIndex + defs[p].mSize;
    maps.mPolygonEdges.assign(static_cast<size_t>(cornerCount), 0);
    maps.mEdgeOffsets.assign(edgeStart.begin(), edgeStart.end());
    maps.mEdgePolygons.assign(static_cast<size_t>(edgeStart[size_t(edgeCount)]), 0);
    // The start positions were already copied to mEdgeOffsets, so this array can be used up as
    // write positions.
    std::vector<int>& cursor = edgeStart;
    // Going through the polygons in rising order fills each edge's list in rising order. With
    // triangles 0 1 2 and 0 2 3 and an edge joining points 0 and 2, the last side of the first and
    // the first side of the second both find that edge, so its list becomes 0, 1.
    for (int p = 0; p < polygons; ++p) {
        const int first = defs[p].mIndex, n = defs[p].mSize;
        int* slots = maps.mPolygonEdges.data() + first;
        int filled = 0;
        for (int i = first; i < first + n; ++i)
            if (const int edge = sideEdge[size_t(i)]; edge >= 0) {
                maps.mEdgePolygons[size_t(cursor[size_t(edge)]++)] = p;
                slots[filled++] = edge;
            }
        // Sides are met in corner order, so the edge numbers still need sorting. Slots past filled
        // are left out of the sort and keep their 0.
        std::sort(slots, slots + filled);
    }
    return true;
}

} // namespace

// Fills both maps, trying the quick route first. The general walk goes edge by edge: it takes the
// corners at the edge's start point and keeps the polygons where a neighbouring corner, on either
// side, is the edge's end point. It copes with negative indices, ranges past the corner array and
// points repeated in a polygon.
void ZozComputeConverterComponentMaps(const ZozMesh& mesh, ZozConverterComponentMaps& maps)
{
    if (ConvSoundComponentMaps(mesh, maps))
        return;
    const int polygons = mesh.GetPolygonCount();
    const int cornerCount = mesh.GetPolygonVertexCount();
    const int pointCount = mesh.GetControlPointsCount();
    const int edgeCount = mesh.GetMeshEdgeCount();
    const ZozMesh::PolygonDef* defs = mesh.GetPolygonDefs();
    const int* corners = mesh.GetPolygonVertices();
    const int* edges = mesh.GetMeshEdgeArray();
    // Gives -1 for an index outside the corner array, so callers need only test the point they get
    // back.
    auto point = [&](int64_t v) { return v >= 0 && v < cornerCount ? corners[v] : -1; };

    // Damaged records may claim more corners than the mesh holds: the slots stay within the int range, and the
    // walks below visit only corners that exist (the others name no point either way).
    maps.mPolygonOffsets.assign(size_t(polygons) + 1, 0);
    int64_t total = 0;
    for (int p = 0; p < polygons; ++p) {
        total = std::min<int64_t>(total + std::max(defs[p].mSize, 0), INT32_MAX);
        maps.mPolygonOffsets[size_t(p) + 1] = int(total);
    }
    // Cuts a polygon's corner range to the part inside the corner array. With 10 corners, a
    // polygon of size 5 at index 8 gives 0 to 2, and one at index -2 gives 2 to 5.
    auto cornersOf = [&](int p, int& first, int& end) {
        const int64_t index = defs[p].mIndex;
        first = int(std::clamp<int64_t>(-index, 0, defs[p].mSize > 0 ? defs[p].mSize : 0));
        end = int(std::clamp<int64_t>(int64_t(cornerCount) - index, first, defs[p].mSize > 0 ? defs[p].mSize : 0));
    };
    maps.mPolygonEdges.assign(size_t(maps.mPolygonOffsets[size_t(polygons)]), 0);
    // The next slot to fill in each polygon's edge list.
    std::vector<int> freeSlot(maps.mPolygonOffsets.begin(), maps.mPolygonOffsets.end() - 1);

    // The corners at each point, in polygon and corner order.
    std::vector<int> pointStart(size_t(pointCount) + 1, 0);
    for (int p = 0; p < polygons; ++p) {
        int first = 0, end = 0;
        cornersOf(p, first, end);
        for (int i = first; i < end; ++i)
            if (const int c = point(defs[p].mIndex + i); c >= 0 && c < pointCount)
                ++pointStart[size_t(c) + 1];
    }
    for (int c = 0; c < pointCount; ++c)
        pointStart[size_t(c) + 1] += pointStart[size_t(c)];
    std::vector<int> occurrencePolygon(static_cast<size_t>(pointStart[size_t(pointCount)]));
    std::vector<int> occurrenceCorner(occurrencePolygon.size());
    {
        // This pass must apply the same tests as the counting pass above, or entries would spill
        // into the next point's range.
        std::vector<int> cursor(pointStart.begin(), pointStart.end() - 1);
        for (int p = 0; p < polygons; ++p) {
            int first = 0, end = 0;
            cornersOf(p, first, end);
            for (int i = first; i < end; ++i)
                if (const int c = point(defs[p].mIndex + i); c >= 0 && c < pointCount) {
                    occurrencePolygon[size_t(cursor[size_t(c)])] = p;
                    occurrenceCorner[size_t(cursor[size_t(c)]++)] = i;
                }
        }
    }
    // The point after a polygon's last corner is its first.
    std::vector<int> wrap(static_cast<size_t>(cornerCount), -1);
    for (int p = 0; p < polygons; ++p) {
        const int64_t last = int64_t(defs[p].mIndex) + defs[p].mSize - 1;
        // Only polygons lying wholly inside the corner array get an entry. Elsewhere -1 stays, and
        // an edge's end is read from the following corner.
        if (defs[p].mSize > 0 && defs[p].mIndex >= 0 && last < cornerCount)
            wrap[size_t(last)] = corners[defs[p].mIndex];
    }

    // Each edge's (start, end) points; -1 starts an edge that names no corner.
    std::vector<int> edgeStart(static_cast<size_t>(edgeCount), -1), edgeEnd(static_cast<size_t>(edgeCount), -1);
    std::vector<int> byStart(size_t(pointCount) + 1, 0);
    for (int k = 0; k < edgeCount; ++k) {
        const int v = edges[k];
        const int s = point(v);
        if (s < 0 || s >= pointCount)
            continue;
        edgeStart[size_t(k)] = s;
        // In a triangle on corners 0 to 2, the edge at corner 2 ends at corner 0, while point(v +
        // 1) would already belong to the next polygon.
        edgeEnd[size_t(k)] = wrap[size_t(v)] != -1 ? wrap[size_t(v)] : point(v + 1);
        ++byStart[size_t(s) + 1];
    }
    // An edge repeating an earlier edge's (start, end) pair gets no polygons. The edges of each start point are
    // few and sorted locally, so no table reaches across the whole mesh.
    for (int c = 0; c < pointCount; ++c)
        byStart[size_t(c) + 1] += byStart[size_t(c)];
    std::vector<int> startEdges(static_cast<size_t>(byStart[size_t(pointCount)]));
    {
        std::vector<int> cursor(byStart.begin(), byStart.end() - 1);
        for (int k = 0; k < edgeCount; ++k)
            if (edgeStart[size_t(k)] >= 0)
                startEdges[size_t(cursor[size_t(edgeStart[size_t(k)])]++)] = k;
    }
    std::vector<uint8_t> repeated(static_cast<size_t>(edgeCount), 0);
    for (int c = 0; c < pointCount; ++c) {
        auto first = startEdges.begin() + byStart[size_t(c)], last = startEdges.begin() + byStart[size_t(c) + 1];
        if (last - first < 2)
            continue;
        // Brings equal ends together with the lowest edge number in front, so the later ones are
        // the repeats. Direction counts here: 3 to 7 and 7 to 3 sit in different start groups, so
        // neither is a repeat of the other.
        std::sort(first, last, [&](int a, int b) {
            return edgeEnd[size_t(a)] != edgeEnd[size_t(b)] ? edgeEnd[size_t(a)] < edgeEnd[size_t(b)] : a < b;
        });
        for (auto at = first + 1; at != last; ++at)
            if (edgeEnd[size_t(*at)] == edgeEnd[size_t(*(at - 1))])
                repeated[size_t(*at)] = 1;
    }

    maps.mEdgeOffsets.assign(size_t(edgeCount) + 1, 0);
    maps.mEdgePolygons.clear();
    maps.mEdgePolygons.reserve(size_t(edgeCount) * 2);
    for (int k = 0; k < edgeCount; ++k) {
        // Set before the skip below, so that an edge without polygons still has a valid, empty
        // range.
        maps.mEdgeOffsets[size_t(k) + 1] = int(maps.mEdgePolygons.size());
        const int s = edgeStart[size_t(k)];
        const int e = edgeEnd[size_t(k)];
        if (s < 0 || repeated[size_t(k)])
            continue;
        // Walks corners, not polygons, so a polygon using the start point more than once can be
        // listed for the edge more than once.
        for (int i = pointStart[size_t(s)]; i < pointStart[size_t(s) + 1]; ++i) {
            const int p = occurrencePolygon[size_t(i)];
            const ZozMesh::PolygonDef& def = defs[p];
            const int c = occurrenceCorner[size_t(i)];
            // Neighbours wrap within the polygon. For points 5, 6, 7 and an edge from 5 to 7, the
            // corner before corner 0 is corner 2, which holds 7, so the polygon matches.
            const int previous = c == 0 ? def.mSize - 1 : c - 1;
            const int next = c + 1 < def.mSize ? c + 1 : 0;
            if (point(int64_t(def.mIndex) + next) != e && point(int64_t(def.mIndex) + previous) != e)
                continue;
            maps.mEdgePolygons.push_back(p);
            int& slot = freeSlot[size_t(p)];
            // The bound keeps a polygon's edges from running into the next polygon's slots. Once
            // they are used up, further edges still list the polygon but are not listed by it.
            if (slot < maps.mPolygonOffsets[size_t(p) + 1])
                maps.mPolygonEdges[size_t(slot++)] = k;
        }
        maps.mEdgeOffsets[size_t(k) + 1] = int(maps.mEdgePolygons.size());
    }
}

namespace {

// Tries to give a polygon one smoothing bit and reports whether it ends up holding it. The two
// sides of a hard edge must not share a bit, so if a neighbour across one already has it, the
// answer is false and no mask changes. With polygon 0 on mask 1 and a hard edge to polygon 1, bit
// 1 is refused for polygon 1 and bit 2 is accepted.
bool ConvTestAndSetValues(int bit, int* masks, int polygon, const ConvMaps& edgeToPolygon,
                          const ConvMaps& polygonToEdge, const std::vector<int>& smooth)
{
    if (masks[polygon] & bit)
        return true;
    if (polygon < polygonToEdge.mCount) {
        for (int k = polygonToEdge.Begin(polygon); k < polygonToEdge.End(polygon); ++k) {
            const int e = polygonToEdge.mData[k];
            // Smooth edges, and edge numbers without a flag or a polygon list, put no limit on the
            // bit.
            if (e < 0 || e >= int(smooth.size()) || smooth[size_t(e)] != 0 || e >= edgeToPolygon.mCount)
                continue;
            for (int q = edgeToPolygon.Begin(e); q < edgeToPolygon.End(e); ++q) {
                const int other = edgeToPolygon.mData[q];
                // A polygon appears in the lists of its own edges, so it has to be left out of the
                // comparison.
                if (other != polygon && (masks[other] & bit))
                    return false;
            }
        }
    }
    masks[polygon] |= bit;
    return true;
}

} // namespace

// Checked front for ConvTestAndSetValues; masks must hold one entry per polygon. The smoothing
// values are copied on each call, which is why the conversion below keeps one copy and calls the
// inner function directly.
bool TestAndSet(int bit, int* masks, int polygon, ZozMesh::ComponentMap& edgeToPolygon,
                ZozMesh::ComponentMap& polygonToEdge, ZozMesh* mesh, ZozLayerElementSmoothing* smoothing)
{
    if (!masks || !mesh || !smoothing || polygon < 0 || polygon >= mesh->GetPolygonCount())
        return false;
    return ConvTestAndSetValues(bit, masks, polygon, ConvView(edgeToPolygon), ConvView(polygonToEdge),
                                ConvValuesOf(smoothing));
}

// A flood fill over smooth edges: each unvisited polygon seeds a region, and the region gets one
// bit not used across its hard edges. Where a smooth edge leads to a region finished earlier, the
// two polygons on it are given a common bit afterwards. Polygons without a smooth edge keep mask
// 0. The element is written only after all regions are done, so a failure on the way leaves its
// flags as they were.
bool ZozGeometryConverter::ComputePolygonSmoothingFromEdgeSmoothing(ZozMesh* mesh, int index) const
{
    ZozLayerElementSmoothing* smoothing = ConvSmoothingOf(mesh, index, ZozLayerElement::eByEdge);
    if (!smoothing || !ConvEnsureEdges(mesh) || mesh->GetPolygonCount() <= 0)
        return false;
    const std::vector<int> smooth = ConvValuesOf(smoothing);
    // One flag per edge, or the flags cannot be read as edges.
    if (int(smooth.size()) != mesh->GetMeshEdgeCount())
        return false;
    ZozConverterComponentMaps maps;
    ZozComputeConverterComponentMaps(*mesh, maps);
    const ConvMaps edgeToPolygon = ConvView(maps.mEdgeOffsets, maps.mEdgePolygons);
    const ConvMaps polygonToEdge = ConvView(maps.mPolygonOffsets, maps.mPolygonEdges);
    const int polygons = mesh->GetPolygonCount();
    std::vector<int> masks(size_t(polygons), 0);
    // visited lasts for the whole run, queued only for the current region. Both together mark a
    // member of this region; visited alone marks a polygon handled in an earlier one.
    std::vector<uint8_t> visited(size_t(polygons), 0), queued(size_t(polygons), 0);
    std::deque<int> stack;
    std::vector<int> region, queuedList, smoothEdges;
    std::vector<std::pair<int, int>> pairs;
    auto edgePolygons = [&](int e, auto&& visit) {
        if (e < 0 || e >= edgeToPolygon.mCount)
            return;
        for (int q = edgeToPolygon.Begin(e); q < edgeToPolygon.End(e); ++q)
            visit(edgeToPolygon.mData[q]);
    };
    for (int seed = 0; seed < polygons; ++seed) {
        if (visited[size_t(seed)])
            continue;
        region.clear();
        pairs.clear();
        queuedList.clear();
        // Gathers the bits that earlier regions hold across this region's hard edges.
        uint32_t forbidden = 0;
        bool hasSmooth = false;
        stack.push_back(seed);
        queued[size_t(seed)] = 1;
        queuedList.push_back(seed);
        while (!stack.empty()) {
            const int P = stack.back();
            stack.pop_back();
            if (visited[size_t(P)])
                continue;
            region.push_back(P);
            visited[size_t(P)] = 1;
            uint32_t neighbours = 0;
            bool conflict = false;
            smoothEdges.clear();
            if (P < polygonToEdge.mCount) {
                for (int k = polygonToEdge.Begin(P); k < polygonToEdge.End(P); ++k) {
                    const int e = polygonToEdge.mData[k];
                    if (e < 0 || e >= int(smooth.size()))
                        continue;
                    if (smooth[size_t(e)] == 0) {
                        edgePolygons(e, [&](int Q) {
                            // An unvisited polygon has no bit from a region yet; it makes its own
                            // check against P when its turn comes.
                            if (Q == P || !visited[size_t(Q)])
                                return;
                            neighbours |= uint32_t(masks[size_t(Q)]);
                            if (queued[size_t(Q)])
                                conflict = true;
                        });
                    } else {
                        smoothEdges.push_back(e);
                    }
                }
            }
            // P has a hard edge to a polygon already in this region, so the region's single bit
            // would blend across that edge. P is put back unvisited and seeds a region of its own
            // later; its queued mark stays, which stops it from being pushed again in this one.
            if (conflict) {
                region.pop_back();
                visited[size_t(P)] = 0;
                continue;
            }
            // Added only after the conflict test, so a polygon that was put back does not restrict
            // the region's choice of bit.
            forbidden |= neighbours;
            if (!smoothEdges.empty())
                hasSmooth = true;
            for (int e : smoothEdges) {
                edgePolygons(e, [&](int Q) {
                    if (Q == P || queued[size_t(Q)])
                        return;
                    if (!visited[size_t(Q)]) {
                        stack.push_back(Q);
                        queued[size_t(Q)] = 1;
                        queuedList.push_back(Q);
                    } else {
                        // Q was handled in an earlier region, so it cannot join this one. The pair
                        // waits until this region has its bit.
                        pairs.emplace_back(Q, P);
                    }
                });
            }
        }
        // Resetting through the list costs as much as the region is large, not the whole mesh.
        for (int q : queuedList)
            queued[size_t(q)] = 0;
        if (!hasSmooth)
            continue;
        // Takes the lowest free bit: forbidden 5 holds bits 1 and 4, so 2 is chosen. With all 32
        // taken, the shift runs out to 0 and the conversion fails.
        uint32_t bit = 1;
        while (bit && (forbidden & bit))
            bit <<= 1;
        if (!bit)
            return false;
        for (int member : region)
            masks[size_t(member)] = int(bit);
        // A smooth edge to an earlier region needs one bit on both sides. A candidate must be free
        // around this region and acceptable to Q, whose own hard edges the call tests. The
        // region's own bit is among the candidates, so Q may simply take that.
        for (const auto& [Q, P] : pairs) {
            bool placed = false;
            for (uint32_t b = 1; b; b <<= 1) {
                if (forbidden & b)
                    continue;
                if (ConvTestAndSetValues(int(b), masks.data(), Q, edgeToPolygon, polygonToEdge, smooth)) {
                    masks[size_t(P)] |= int(b);
                    placed = true;
                    break;
                }
            }
            if (!placed)
                return false;
        }
    }
    // From here on the array is read as one mask per polygon, so mode and values have to change
    // together.
    smoothing->SetMappingMode(ZozLayerElement::eByPolygon);
    ConvStoreValues(smoothing, masks);
    return true;
}

// An edge is smooth when at least one bit is common to all polygons on it: masks 3 and 2 share bit
// 2 and give 1, while masks 1 and 2 share none and give 0.
bool ZozGeometryConverter::ComputeEdgeSmoothingFromPolygonSmoothing(ZozMesh* mesh, int index) const
{
    ZozLayerElementSmoothing* smoothing = ConvSmoothingOf(mesh, index, ZozLayerElement::eByPolygon);
    if (!smoothing || !ConvEnsureEdges(mesh))
        return false;
    const std::vector<int> masks = ConvValuesOf(smoothing);
    if (int(masks.size()) != mesh->GetPolygonCount())
        return false;
    ZozConverterComponentMaps maps;
    ZozComputeConverterComponentMaps(*mesh, maps);
    const ConvMaps edgeToPolygon = ConvView(maps.mEdgeOffsets, maps.mEdgePolygons);
    const int edges = mesh->GetMeshEdgeCount();
    // Edges with an empty polygon list are skipped below and keep this 1, so they come out smooth.
    std::vector<int> values(size_t(edges), 1);
    for (int e = 0; e < edges && e < edgeToPolygon.mCount; ++e) {
        if (edgeToPolygon.Begin(e) == edgeToPolygon.End(e))
            continue;
        // All bits set is the neutral start for the AND, so a border edge simply takes the mask of
        // its one polygon and is smooth unless that is 0.
        int shared = ~0;
        for (int q = edgeToPolygon.Begin(e); q < edgeToPolygon.End(e); ++q) {
            const int polygon = edgeToPolygon.mData[q];
            // A polygon number without a mask clears all bits and makes the edge hard.
            shared &= polygon >= 0 && polygon < int(masks.size()) ? masks[size_t(polygon)] : 0;
        }
        values[size_t(e)] = shared != 0 ? 1 : 0;
    }
    smoothing->SetMappingMode(ZozLayerElement::eByEdge);
    ConvStoreValues(smoothing, values);
    return true;
}

// Marks an edge smooth when the two polygon sides on it have matching normals at both ends.
// Normals must be stored per control point or per polygon corner, directly or through an index
// array. These checks come before the new element is made, so a refusal leaves existing smoothing
// in place.
bool ZozGeometryConverter::ComputeEdgeSmoothingFromNormals(ZozMesh* mesh) const
{
    ZozLayer* normalLayer = mesh ? mesh->GetLayer(0, ZozLayerElement::eNormal) : nullptr;
    ZozLayerElementNormal* normals = normalLayer ? normalLayer->GetNormals() : nullptr;
    if (!normals)
        return false;
    const auto mapping = normals->GetMappingMode();
    const auto reference = normals->GetReferenceMode();
    if ((mapping != ZozLayerElement::eByControlPoint && mapping != ZozLayerElement::eByPolygonVertex) ||
        (reference != ZozLayerElement::eDirect && reference != ZozLayerElement::eIndexToDirect))
        return false;
    if (!ConvEnsureEdges(mesh) || mesh->GetPolygonCount() <= 0)
        return false;
    const int edges = mesh->GetMeshEdgeCount();

    ZozLayerElementSmoothing* smoothing = ZozLayerElementSmoothing::Create(mesh, "");
    smoothing->SetMappingMode(ZozLayerElement::eByEdge);
    smoothing->SetReferenceMode(ZozLayerElement::eDirect);
    // An element already in use is emptied and its layer takes the new one instead. Otherwise the
    // first layer gets it, and is created if the mesh has no layers.
    if (ZozLayer* holder = mesh->GetLayer(0, ZozLayerElement::eSmoothing)) {
        holder->GetSmoothing()->Clear();
        holder->SetSmoothing(smoothing);
    } else {
        if (mesh->GetLayerCount() == 0)
            mesh->CreateLayer();
        mesh->GetLayer(0)->SetSmoothing(smoothing);
    }

    std::vector<int> values(size_t(edges), 0);
    // With one normal per control point, all polygons meeting at a point share it, so no edge can
    // be hard and the side matching below is not needed.
    if (mapping == ZozLayerElement::eByControlPoint) {
        std::fill(values.begin(), values.end(), 1);
        ConvStoreValues(smoothing, values);
        return smoothing->GetDirectArray().GetStatus() == ZozLayerElementArray::eSuccess;
    }

    // Edge lookup by its (start, end) control points; a pair met twice keeps its first edge.
    std::unordered_map<uint64_t, int> edgeOf;
    edgeOf.reserve(size_t(edges) * 2);
    // Packs two points into one key, 1 and 2 into 0x0000000100000002. Going through uint32_t keeps
    // a negative b from filling the upper half by sign extension.
    auto key = [](int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); };
    std::vector<int> edgeStart(size_t(edges), -1);
    mesh->BeginGetMeshEdgeVertices();
    for (int e = 0; e < edges; ++e) {
        int start = -1, end = -1;
        mesh->GetMeshEdgeVertices(e, start, end);
        edgeStart[size_t(e)] = start;
        if (start >= 0 && end >= 0)
            edgeOf.emplace(key(start, end), e);
    }
    mesh->EndGetMeshEdgeVertices();

    // Corners of the first two polygon sides found on an edge. mCount goes on past 2 while the
    // arrays stop there, so edges with more sides can be told apart later.
    struct Seen
    {
        int mCount = 0;
        int mStart[2];
        int mEnd[2];
    };
    std::vector<Seen> seen(static_cast<size_t>(edges));
    const ZozMesh::PolygonDef* polygons = mesh->GetPolygonDefs();
    const int* corners = mesh->GetPolygonVertices();
    const int cornerCount = mesh->GetPolygonVertexCount();
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int first = polygons[p].mIndex, size = polygons[p].mSize;
        // A polygon reaching outside the corner array is passed over whole. The sum is taken in 64
        // bits so that it cannot overflow.
        if (first < 0 || size <= 0 || int64_t(first) + size > cornerCount)
            continue;
        for (int c = 0; c < size; ++c) {
            const int i = first + c, j = first + (c + 1) % size;
            const int a = corners[i], b = corners[j];
            auto found = edgeOf.find(key(a, b));
            bool forward = true;
            // Two polygons wound the same way run along a shared edge in opposite directions, so
            // the reversed pair is tried when the direct one is absent.
            if (found == edgeOf.end()) {
                found = edgeOf.find(key(b, a));
                forward = false;
                if (found == edgeOf.end())
                    continue;
            }
            Seen& entry = seen[size_t(found->second)];
            if (entry.mCount < 2) {
                // Stored by the edge's direction, not the polygon's, so that both mStart entries
                // lie on the same point. For an edge from 4 to 9, a polygon walking 9 to 4 on
                // corners 5 and 6 stores start 6 and end 5.
                entry.mStart[entry.mCount] = forward ? i : j;
                entry.mEnd[entry.mCount] = forward ? j : i;
            }
            ++entry.mCount;
        }
    }

    ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
    const int normalCount = direct.GetCount();
    const ZozVector4* values4 = normalCount > 0 ? direct.GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
    std::vector<int> indices;
    if (reference == ZozLayerElement::eIndexToDirect) {
        ZozLayerElementArrayTemplate<int>& indexArray = normals->GetIndexArray();
        indices.resize(size_t(indexArray.GetCount()));
        if (!indices.empty())
            if (int* data = indexArray.GetLocked(ZozLayerElementArray::eReadLock)) {
                std::copy(data, data + indices.size(), indices.begin());
                indexArray.Release(&data);
            }
    }
    // Finds a corner's normal directly or through the index array. A bad index or a failed lock
    // gives false, which same turns into a mismatch and so into a hard edge.
    auto normalAt = [&](int corner, ZozVector4& out) {
        int at = corner;
        if (reference == ZozLayerElement::eIndexToDirect)
            at = corner >= 0 && corner < int(indices.size()) ? indices[size_t(corner)] : -1;
        if (!values4 || at < 0 || at >= normalCount)
            return false;
        out = values4[at];
        return true;
    };
    auto same = [&](int a, int b) {
        ZozVector4 u, v;
        if (!normalAt(a, u) || !normalAt(b, v))
            return false;
        // Compares the first three components, each within 1.0e-6, and ignores the fourth.
        for (int k = 0; k < 3; ++k)
            if (std::fabs(u[k] - v[k]) > 1.0e-6)
                return false;
        return true;
    };
    for (int e = 0; e < edges; ++e) {
        const Seen& entry = seen[size_t(e)];
        // Border edges with one side, and edges with three or more, keep their initial 0 and come
        // out hard.
        if (entry.mCount != 2)
            continue;
        values[size_t(e)] = same(entry.mStart[0], entry.mStart[1]) && same(entry.mEnd[0], entry.mEnd[1]) ? 1 : 0;
    }
    // The loop above reads the normals through this pointer, so the lock is held until all edges
    // are compared.
    if (values4)
        direct.Release(const_cast<ZozVector4**>(&values4));
    ConvStoreValues(smoothing, values);
    return true;
}

} // namespace zudavi
