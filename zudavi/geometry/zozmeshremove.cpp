// Polygon removal with its per-element steps and edge repair, duplicated edges, and bad polygons.
#include <algorithm>
#include <cstdint>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

// Deletes polygons and edges while keeping the layer elements, the corner array and the edge array
// in step. RemovePolygon does the main work: it moves or drops the polygon's edges, removes the
// matching layer entries, and only then shortens the mesh arrays and shifts later numbers down.
// The list of dropped edges gathered at the start drives the by-edge removal in each layer.
// RemoveBadPolygons feeds it the polygons found by GetBadPolyIndices, from the highest number to
// the lowest.
typedef ZozLayerElement RemoveE;

// Removes count entries from start, as many as the array holds.
void MeshRemoveEntries(ZozLayerElementArray& array, int start, int count)
{
    // Room for the widest element an array stores; type 0 removes in the stored type.
    alignas(16) unsigned char scratch[128];
    // start stays put because each removal closes the gap: start 1 and count 2 on a, b, c, d takes
    // b, then c, and leaves a, d. The bound is tested on each pass since the array shrinks, so a
    // range running past the end stops there.
    for (int i = 0; i < count && start >= 0 && start < array.GetCount(); ++i) {
        void* out = scratch;
        array.RemoveAt(start, &out, eZozUndefined);
    }
}

// The listed entries, last listed first.
void MeshRemoveListed(ZozLayerElementArray& array, const ZozArray<int>& listed)
{
    // Going backwards keeps the remaining positions valid, provided the list is ascending: for 2
    // and 5, removing 5 first leaves entry 2 where it was.
    for (int i = listed.GetCount() - 1; i >= 0; --i)
        MeshRemoveEntries(array, listed[i], 1);
}

bool MeshRemoveIndexed(const ZozLayerElement* element)
{
    // Both eIndex and eIndexToDirect count as indexed.
    return element->GetReferenceMode() != RemoveE::eDirect;
}

// Corner removal by polygon vertex, polygon removal by polygon: from the index array in the index modes, else
// from the direct array unless only indices are removed.
template <typename Element>
void MeshRemoveCornersOrPolygon(Element* element, int polygon, int firstCorner, int size, bool indexOnly)
{
    if (!element)
        return;
    int start = 0;
    int count = 0;
    if (element->GetMappingMode() == RemoveE::eByPolygonVertex) {
        start = firstCorner;
        count = size;
    } else if (element->GetMappingMode() == RemoveE::eByPolygon) {
        start = polygon;
        count = 1;
    } else {
        // Elements mapped in another way, such as by control point, hold nothing tied to this
        // polygon's corners and stay as they are.
        return;
    }
    // In the index modes the direct values stay, because indices of other polygons may still refer
    // to them.
    if (MeshRemoveIndexed(element))
        MeshRemoveEntries(element->GetIndexArray(), start, count);
    else if (!indexOnly)
        MeshRemoveEntries(element->GetDirectArray(), start, count);
}

// Edge removal: direct values with eDirect, indices with eIndexToDirect, nothing with eIndex.
template <typename Element> void MeshRemoveEdges(Element* element, const ZozArray<int>& edges)
{
    if (!element || element->GetMappingMode() != RemoveE::eByEdge)
        return;
    if (element->GetReferenceMode() == RemoveE::eDirect)
        MeshRemoveListed(element->GetDirectArray(), edges);
    else if (element->GetReferenceMode() == RemoveE::eIndexToDirect)
        MeshRemoveListed(element->GetIndexArray(), edges);
}

// Follows the same mapping rules as the templates above, but direct values are removed through
// RemoveFromAllDirectArrays, since a user data element has several direct arrays that must keep
// equal lengths.
void MeshRemoveUserData(ZozLayerElementUserData* element, int polygon, int firstCorner, int size,
                        const ZozArray<int>& edges)
{
    if (!element)
        return;
    const bool indexed = MeshRemoveIndexed(element);
    switch (element->GetMappingMode()) {
    case RemoveE::eByPolygonVertex:
        if (indexed) {
            MeshRemoveEntries(element->GetIndexArray(), firstCorner, size);
        } else {
            // The same position is removed size times, as later corners move down into it.
            for (int i = 0; i < size; ++i)
                element->RemoveFromAllDirectArrays(firstCorner);
        }
        break;
    case RemoveE::eByPolygon:
        if (indexed)
            MeshRemoveEntries(element->GetIndexArray(), polygon, 1);
        else
            element->RemoveFromAllDirectArrays(polygon);
        break;
    case RemoveE::eByEdge:
        if (element->GetReferenceMode() == RemoveE::eDirect) {
            // Backwards for the same reason as in MeshRemoveListed; the edge list has to be
            // ascending.
            for (int i = edges.GetCount() - 1; i >= 0; --i)
                element->RemoveFromAllDirectArrays(edges[i]);
        } else if (element->GetReferenceMode() == RemoveE::eIndexToDirect) {
            MeshRemoveListed(element->GetIndexArray(), edges);
        }
        break;
    default:
        break;
    }
}

} // namespace

void ZozMesh::RemoveTextureIndex(ZozLayerElementTexture* element, int polygon, int firstCorner)
{
    // The size is read from the polygon record, so this must run while the polygon is still in the
    // mesh.
    MeshRemoveCornersOrPolygon(element, polygon, firstCorner, GetPolygonSize(polygon), false);
}

void ZozMesh::RemoveUVIndex(ZozLayerElementUV* element, int polygon, int firstCorner)
{
    MeshRemoveCornersOrPolygon(element, polygon, firstCorner, GetPolygonSize(polygon), false);
}

// Returns the removed number, or -1 for a number out of range, in which case nothing is changed.
// Polygons after the removed one move down by one, so numbers held by a caller must be adjusted.
int ZozMesh::RemovePolygon(int polygon)
{
    if (polygon < 0 || polygon >= mPolygons.GetCount())
        return -1;
    // Direct materials are turned into indexed ones first, so that the material step below drops
    // just this polygon's index and leaves the materials themselves in place.
    for (int l = 0; l < GetLayerCount(); ++l) {
        const ZozLayerElementMaterial* materials = GetLayer(l)->GetMaterials();
        if (materials && materials->GetReferenceMode() == RemoveE::eDirect)
            ConvertDirectToIndexToDirect(l);
    }

    // A copy, because its size and start are still needed while the arrays are being changed.
    const PolygonDef removed = mPolygons[polygon];
    ZozArray<int> removedEdges;
    if (mEdgeArray.GetCount() > 0) {
        for (int k = 0; k < mEdgeArray.GetCount(); ++k) {
            int v = mEdgeArray[k];
            // An edge is stored as the corner it starts from, so only edges starting inside this
            // polygon's corners are affected.
            if (v < removed.mIndex || v >= removed.mIndex + removed.mSize)
                continue;
            int a = ControlPointAtCorner(v);
            // The last corner's edge closes the polygon: with first corner 4 and size 3, the edge
            // at corner 6 runs back to corner 4.
            int b = ControlPointAtCorner(v == removed.mIndex + removed.mSize - 1 ? removed.mIndex : v + 1);
            int replacement = -1;
            for (int p = 0; p < mPolygons.GetCount() && replacement < 0; ++p) {
                if (p == polygon)
                    continue;
                const PolygonDef& def = mPolygons[p];
                for (int i = 0; i < def.mSize; ++i) {
                    int c = ControlPointAtCorner(def.mIndex + i);
                    int d = ControlPointAtCorner(i + 1 < def.mSize ? def.mIndex + i + 1 : def.mIndex);
                    // A neighbour may run along the shared edge in either direction, so both
                    // orders match.
                    if ((c == a && d == b) || (c == b && d == a)) {
                        replacement = def.mIndex + i;
                        break;
                    }
                }
            }
            // An edge still used by another polygon keeps its position k and only changes its
            // start corner, so per-edge layer values stay matched. With triangles 0, 1, 2 and 2,
            // 1, 3, removing the first moves edge entry 1 to corner 3, and the shift at the end
            // turns that into corner 0.
            if (replacement >= 0)
                mEdgeArray[k] = replacement;
            else
                removedEdges.Add(k);
        }
        // Removed after the scan, so the listed numbers refer to the edge array as it was; the
        // layers below still have that numbering.
        for (int i = removedEdges.GetCount() - 1; i >= 0; --i)
            mEdgeArray.RemoveAt(removedEdges[i]);
    }

    // The running number of the polygon's first corner.
    int w = 0;
    // Negative sizes count as zero, so a damaged record cannot move the position backwards.
    for (int p = 0; p < polygon; ++p)
        w += mPolygons[p].mSize > 0 ? mPolygons[p].mSize : 0;
    const int n = removed.mSize > 0 ? removed.mSize : 0;

    // The layers are handled before the polygon and corner arrays, using the old polygon number
    // and first corner for each element.
    for (int l = 0; l < GetLayerCount(); ++l) {
        ZozLayer* layer = GetLayer(l);
        MeshRemoveCornersOrPolygon(layer->GetNormals(), polygon, w, n, false);
        MeshRemoveCornersOrPolygon(layer->GetTangents(), polygon, w, n, false);
        MeshRemoveCornersOrPolygon(layer->GetBinormals(), polygon, w, n, false);
        MeshRemoveCornersOrPolygon(layer->GetVertexColors(), polygon, w, n, false);
        MeshRemoveCornersOrPolygon(layer->GetPolygonGroups(), polygon, w, n, false);
        MeshRemoveCornersOrPolygon(layer->GetVisibility(), polygon, w, n, false);
        MeshRemoveEdges(layer->GetVisibility(), removedEdges);
        // With indexOnly set, a material element that is still direct is left alone instead of
        // losing a material.
        MeshRemoveCornersOrPolygon(layer->GetMaterials(), polygon, w, n, true);
        if (ZozLayerElementSmoothing* smoothing = layer->GetSmoothing()) {
            if (smoothing->GetMappingMode() == RemoveE::eByPolygon)
                MeshRemoveCornersOrPolygon(smoothing, polygon, w, n, false);
            MeshRemoveEdges(smoothing, removedEdges);
        }
        MeshRemoveEdges(layer->GetEdgeCrease(), removedEdges);
        MeshRemoveUserData(layer->GetUserData(), polygon, w, n, removedEdges);
        for (int channel = RemoveE::sTypeTextureStartIndex; channel <= RemoveE::sTypeTextureEndIndex; ++channel) {
            MeshRemoveCornersOrPolygon(layer->GetTextures(ELayerType(channel)), polygon, w, n, false);
            MeshRemoveCornersOrPolygon(layer->GetUVs(ELayerType(channel)), polygon, w, n, false);
        }
    }

    // The count is limited to the corners that remain: w 6 and n 4 in an array of 9 removes 3.
    mPolygonVertices.RemoveRange(w, n < mPolygonVertices.GetCount() - w ? n : mPolygonVertices.GetCount() - w);
    mPolygons.RemoveAt(polygon);
    for (int p = polygon; p < mPolygons.GetCount(); ++p)
        mPolygons[p].mIndex -= n;
    // Edges that start after the removed corners follow them down; with w 3 and n 3, corner 7
    // becomes 4.
    for (int k = 0; k < mEdgeArray.GetCount(); ++k)
        if (mEdgeArray[k] >= w)
            mEdgeArray[k] -= n;
    return polygon;
}

// Removes the listed edges and their entries in layer 0, and returns the length of the list. It
// returns -1 without layer 0 or when the last listed edge is out of range. The list must be
// ascading so that its last entry is the largest and removal from the back leaves earlier numbers
// valid.
int ZozMesh::RemoveDuplicatedEdges(ZozArray<int>& edgeIndices)
{
    ZozLayer* layer = GetLayer(0);
    if (edgeIndices.GetCount() == 0)
        return layer ? 0 : -1;
    int last = edgeIndices[edgeIndices.GetCount() - 1];
    if (!layer || last < 0 || last >= mEdgeArray.GetCount())
        return -1;
    for (int i = edgeIndices.GetCount() - 1; i >= 0; --i) {
        int edge = edgeIndices[i];
        if (edge >= 0 && edge < mEdgeArray.GetCount())
            mEdgeArray.RemoveAt(edge);
    }
    MeshRemoveEdges(layer->GetSmoothing(), edgeIndices);
    MeshRemoveEdges(layer->GetVisibility(), edgeIndices);
    MeshRemoveEdges(layer->GetEdgeCrease(), edgeIndices);
    ZozLayerElementUserData* userData = layer->GetUserData();
    // The mapping is tested here because the polygon and corner arguments are only placeholders;
    // the by-edge case reads nothing but the edge list.
    if (userData && userData->GetMappingMode() == RemoveE::eByEdge)
        MeshRemoveUserData(userData, -1, -1, 0, edgeIndices);
    return edgeIndices.GetCount();
}

// Appends to badPolygons without clearing it, and the final result depends on the list's length,
// so callers pass an empty list. With stopAtFirst the return value is the answer, and the list may
// not contain the polygon found.
bool ZozMesh::GetBadPolyIndices(ZozArray<int>& badPolygons, bool stopAtFirst) const
{
    // A polygon is bad when a corner before its last names no point (-1, or past the corner array), or when two
    // of its corners name the same point. Corners past the array name no point and so repeat none: the search
    // covers only the corners that exist, and large polygons are compared sorted, so a damaged record claiming
    // far more corners than the mesh holds costs no more than the corners it has.
    constexpr int kPairwise = 32;
    const int cornerCount = mPolygonVertices.GetCount();
    ZozArray<int> sorted;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const PolygonDef& def = mPolygons[p];
        if (def.mSize < 3) {
            badPolygons.Add(p);
            continue;
        }
        // The subtraction is done in 64 bits so that extreme start values cannot overflow. With 10
        // corners and size 4, a start of 8 leaves 2 reachable corners and is bad, while a start of
        // 7 leaves 3 and passes this test, since only the last corner is missing.
        const int reachable = int(std::clamp<int64_t>(int64_t(cornerCount) - def.mIndex, 0, def.mSize));
        bool bad = def.mIndex < 0 || reachable < def.mSize - 1;
        // The pointer is formed only after the range has been accepted.
        const int* corners = bad ? nullptr : mPolygonVertices.GetArray() + def.mIndex;
        for (int i = 0; !bad && i < def.mSize - 1; ++i)
            bad = corners[i] == -1;
        // Up to 32 corners are compared pair by pair, which needs no copy.
        if (!bad && reachable <= kPairwise) {
            for (int i = 0; i + 1 < reachable && !bad; ++i)
                for (int j = i + 1; j < reachable && !bad; ++j)
                    bad = corners[j] == corners[i];
        } else if (!bad) {
            sorted.Resize(reachable);
            std::copy(corners, corners + reachable, sorted.GetArray());
            std::sort(sorted.GetArray(), sorted.GetArray() + reachable);
            // Sorting puts equal points side by side: 5, 2, 9, 2 becomes 2, 2, 5, 9, and the first
            // pair shows the repeat. The -1 test keeps corners that name no point from counting as
            // a repeat.
            for (int i = 0; i + 1 < reachable && !bad; ++i)
                bad = sorted[i] == sorted[i + 1] && sorted[i] != -1;
        }
        if (!bad)
            continue;
        if (stopAtFirst)
            return true;
        badPolygons.Add(p);
    }
    return badPolygons.GetCount() > 0;
}

// True for every kind of bad polygon, including those with fewer than three corners or a missing
// corner, not only for repeated points.
bool ZozMesh::CheckSamePointTwice() const
{
    ZozArray<int> bad;
    return GetBadPolyIndices(bad, true);
}

int ZozMesh::RemoveBadPolygons()
{
    ZozArray<int> bad;
    GetBadPolyIndices(bad, false);
    int removed = 0;
    // The list is ascending and each removal shifts later polygons down, so going from the back
    // keeps the remaining numbers correct.
    for (int i = bad.GetCount() - 1; i >= 0; --i)
        if (RemovePolygon(bad[i]) >= 0)
            ++removed;
    return removed;
}

} // namespace zudavi
