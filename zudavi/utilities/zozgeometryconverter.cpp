/*
 * Splits the polygons of a mesh into triangles and rebuilds the layer values, shape normals and
 * edge list that depend on polygon order. The source is copied, the copy's polygons are cleared
 * and its layer arrays resized, then triangles are added polygon by polygon, with a corner table
 * telling which source corner each new corner takes. Two cursors tie the new arrays to that order:
 * a polygon of n corners takes n - 2 polygon slots and 3 * (n - 2) corner slots. Every pass has to
 * advance them alike, or values land on the wrong triangles. The source is changed for a while
 * during the run and put back before returning.
 */
#include "zudavi/utilities/zozgeometryconverter.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi {

namespace {

// Corner tables of polygons up to this many entries need no allocation.
constexpr int ConvkFixedCorners = 512;

// In either index mode the per-slot data is the index array, so the carry moves indices and leaves
// the direct values they point at alone.
bool ConvUsesIndex(const ZozLayerElement& element)
{
    return element.GetReferenceMode() == ZozLayerElement::eIndex ||
           element.GetReferenceMode() == ZozLayerElement::eIndexToDirect;
}

// A locked view of one array for the length of a polygon step; null data when the array cannot be locked.
template <typename T> class ConvLocked
{
public:
    // The const is cast away so that a source taken by const reference can be locked and released
    // too.
    ConvLocked(const ZozLayerElementArrayTemplate<T>& array, ZozLayerElementArray::ELockMode mode)
        : mArray(const_cast<ZozLayerElementArrayTemplate<T>&>(array)), mCount(array.GetCount())
    {
        // An empty array is not locked, and a failed lock brings the count to zero, so a bounds
        // check against mCount also covers null data.
        mData = mCount > 0 ? mArray.GetLocked(mode) : nullptr;
        if (!mData)
            mCount = 0;
    }
    ~ConvLocked()
    {
        if (mData)
            mArray.Release(&mData);
    }
    // Copying is off because two views of one lock would both release it.
    ConvLocked(const ConvLocked&) = delete;
    ConvLocked& operator=(const ConvLocked&) = delete;
    T* mData;
    ZozLayerElementArrayTemplate<T>& mArray;
    int mCount;
};

// Moves count values: destination slot first + k takes the source value at the position the k-th corner names.
template <typename T>
void ConvCarryCorners(ZozLayerElementArrayTemplate<T>& destination, const ZozLayerElementArrayTemplate<T>& source,
                      int size, int start, const int* corners, int vertexCursor)
{
    ConvLocked<T> out(destination, ZozLayerElementArray::eReadWriteLock);
    ConvLocked<T> in(source, ZozLayerElementArray::eReadLock);
    if (!out.mData)
        return;
    // A pentagon gives three triangles and so fills 9 slots.
    const int count = 3 * (size - 2);
    for (int k = 0; k < count; ++k) {
        const int at = vertexCursor + k;
        // A triangle keeps its corner order, so corners may be null when size is 3. For a quad
        // starting at corner 8, k = 3 finds table entry 2 and reads source position 10.
        const int from = start + (size == 3 ? k : corners[k]);
        // Short arrays of damaged meshes: an unreachable slot stays as it is.
        if (at < 0 || at >= out.mCount || from < 0 || from >= in.mCount)
            continue;
        out.mData[at] = in.mData[from];
    }
}

template <typename T>
void ConvCarryPolygon(ZozLayerElementArrayTemplate<T>& destination, const ZozLayerElementArrayTemplate<T>& source,
                      int size, int polygon, int polygonCursor)
{
    ConvLocked<T> out(destination, ZozLayerElementArray::eReadWriteLock);
    ConvLocked<T> in(source, ZozLayerElementArray::eReadLock);
    if (!out.mData || polygon < 0 || polygon >= in.mCount)
        return;
    // Each triangle inherits the value of the polygon it came from: polygon 4 with five corners at
    // cursor 6 puts source value 4 into slots 6, 7 and 8.
    const T value = in.mData[polygon];
    for (int t = 0; t < size - 2; ++t)
        if (polygonCursor + t >= 0 && polygonCursor + t < out.mCount)
            out.mData[polygonCursor + t] = value;
}

template <typename T> void ConvResizeArray(ZozLayerElementArrayTemplate<T>& array, int size, bool clear)
{
    // Cleared and regrown, the array is a fresh zeroed block of exactly the new size: taken zeroed from the
    // allocator, the large per-corner arrays are not written twice (once with zeros, once with the values).
    if (clear && size > 0) {
        array.SetCountDiscarded(size);
        return;
    }
    // With clear set, this is reached only for a size of zero or less, where emptying the array is
    // enough.
    if (clear)
        array.Clear();
    array.Resize(size);
}

} // namespace

// The destination's mapping and reference modes choose the arrays on both sides, so the source
// element must be laid out the same way, as it is when the destination began as its copy. Mappings
// without a slot per polygon or per corner are left untouched.
template <typename T>
void ZozUpdatePolygon(ZozLayerElementTemplate<T>& destination, const ZozLayerElementTemplate<T>& source, int size,
                      int start, int polygon, const int* corners, int vertexCursor, int polygonCursor)
{
    if (size < 3)
        return;
    switch (destination.GetMappingMode()) {
    case ZozLayerElement::eByPolygon:
        if (ConvUsesIndex(destination))
            ConvCarryPolygon(destination.GetIndexArray(), source.GetIndexArray(), size, polygon, polygonCursor);
        else
            ConvCarryPolygon(destination.GetDirectArray(), source.GetDirectArray(), size, polygon, polygonCursor);
        break;
    case ZozLayerElement::eByPolygonVertex:
        if (ConvUsesIndex(destination))
            ConvCarryCorners(destination.GetIndexArray(), source.GetIndexArray(), size, start, corners, vertexCursor);
        else
            ConvCarryCorners(destination.GetDirectArray(), source.GetDirectArray(), size, start, corners, vertexCursor);
        break;
    default:
        break;
    }
}

// Sizes the same array that ZozUpdatePolygon later writes. The counts are those after splitting: a
// quad and a pentagon give polygonCount 5 and polygonVertexCount 15.
template <typename T>
void ZozSetPolygon(ZozLayerElementTemplate<T>* element, int polygonVertexCount, int polygonCount, bool clear)
{
    if (!element)
        return;
    int size = 0;
    if (element->GetMappingMode() == ZozLayerElement::eByPolygon)
        size = polygonCount;
    else if (element->GetMappingMode() == ZozLayerElement::eByPolygonVertex)
        size = polygonVertexCount;
    else
        return;
    if (element->GetReferenceMode() == ZozLayerElement::eDirect)
        ConvResizeArray(element->GetDirectArray(), size, clear);
    else if (ConvUsesIndex(*element))
        ConvResizeArray(element->GetIndexArray(), size, clear);
}

// The two templates are defined in this source file, so other sources can link only to the element
// types instantiated here. A new type needs its own line.
#define ZOZ_CONVERTER_INSTANTIATE(T)                                                                                   \
    template void ZozUpdatePolygon<T>(ZozLayerElementTemplate<T>&, const ZozLayerElementTemplate<T>&, int, int, int,   \
                                      const int*, int, int);                                                           \
    template void ZozSetPolygon<T>(ZozLayerElementTemplate<T>*, int, int, bool);
ZOZ_CONVERTER_INSTANTIATE(ZozVector4)
ZOZ_CONVERTER_INSTANTIATE(ZozSurfaceMaterial*)
ZOZ_CONVERTER_INSTANTIATE(ZozColor)
ZOZ_CONVERTER_INSTANTIATE(int)
ZOZ_CONVERTER_INSTANTIATE(ZozTexture*)
ZOZ_CONVERTER_INSTANTIATE(ZozVector2)
#undef ZOZ_CONVERTER_INSTANTIATE

void ZozGeometryConverter::ZozTriangulation(int* corners, int count)
{
    // The caller provides room for 3 * (count - 2) entries; below three corners nothing is
    // written.
    if (!corners || count < 3)
        return;
    const int total = 3 * (count - 2);
    int written = 0;
    corners[written++] = 0;
    corners[written++] = 1;
    corners[written++] = 2;
    // After the first triangle the split zigzags inward: k climbs from corner 2, m falls from
    // count, and h is the high corner shared with the triangle before, at first corner 0. Six
    // corners give (0,1,2), (2,3,0), (0,3,5), (3,4,5). Each triple runs in the polygon's own
    // direction, which keeps the winding.
    int k = 2, h = 0, m = count;
    while (written < total) {
        corners[written++] = k;
        corners[written++] = k + 1;
        corners[written++] = h;
        // Even counts end here, after the first triangle of a pair: a quad is complete with
        // (0,1,2), (2,3,0). Odd counts end after the second one.
        if (written >= total)
            break;
        m = m - 1;
        corners[written++] = h;
        corners[written++] = k + 1;
        corners[written++] = m;
        if (k + 2 >= m)
            break;
        k = k + 1;
        h = m;
    }
}

namespace {

// Runs step(destination, source) for every element kind the triangulation rebuilds, in both layers.
template <typename Step> void ConvForEachCarried(ZozLayer* to, const ZozLayer* from, Step&& step)
{
    // The element types differ from kind to kind, so the step has to accept any of them. A kind
    // that either layer lacks is skipped, as there is nothing to read or nowhere to write.
    auto pair = [&](auto* destination, const auto* source) {
        if (destination && source)
            step(*destination, *source);
    };
    pair(to->GetNormals(), from->GetNormals());
    pair(to->GetBinormals(), from->GetBinormals());
    pair(to->GetTangents(), from->GetTangents());
    pair(to->GetMaterials(), from->GetMaterials());
    pair(to->GetPolygonGroups(), from->GetPolygonGroups());
    pair(to->GetVertexColors(), from->GetVertexColors());
    pair(to->GetSmoothing(), from->GetSmoothing());
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel) {
        const auto type = ZozLayerElement::EType(channel);
        pair(to->GetTextures(type), from->GetTextures(type));
        pair(to->GetUVs(type), from->GetUVs(type));
    }
}

// UpdatePolygon over every polygon of the mesh for one array: the array is found and locked once instead of once
// per polygon. Polygons below three corners take no slots; damaged ones take theirs and write nothing.
template <typename U>
void ConvCarryArray(ZozLayerElementArrayTemplate<U>& destination, const ZozLayerElementArrayTemplate<U>& source,
                    bool byPolygon, const ZozMesh::PolygonDef* polygons, int polygonCount, int sourceCornerCount)
{
    ConvLocked<U> out(destination, ZozLayerElementArray::eReadWriteLock);
    ConvLocked<U> in(source, ZozLayerElementArray::eReadLock);
    if (!out.mData)
        return;
    int fixed[ConvkFixedCorners];
    ZozOwnedBlock<int> heap;
    int* corners = fixed;
    // The polygon size the table was last built for. A run of quads builds it once, and triangles
    // in between leave it valid because they use no table.
    int tableSize = -1;
    int vertexCursor = 0, polygonCursor = 0;
    for (int p = 0; p < polygonCount; ++p) {
        const int n = polygons[p].mSize;
        const int s = polygons[p].mIndex;
        if (n < 3)
            continue;
        // The sum is taken in 64 bits: a damaged start near the int limit would otherwise overflow
        // before it could be compared.
        if (s >= 0 && int64_t(s) + n <= sourceCornerCount) {
            if (byPolygon) {
                if (p < in.mCount) {
                    const U value = in.mData[p];
                    for (int t = 0; t < n - 2; ++t)
                        if (polygonCursor + t < out.mCount)
                            out.mData[polygonCursor + t] = value;
                }
            } else {
                if (n >= 4 && n != tableSize) {
                    corners = fixed;
                    // A polygon of 172 corners needs 510 entries and fits the fixed table; one of
                    // 173 needs 513 and goes to the heap. The block outlives the iteration because
                    // following polygons of the same size reuse it.
                    if (3 * (n - 2) >= ConvkFixedCorners) {
                        heap.reset(static_cast<int*>(ZozMalloc(size_t(3) * size_t(n - 2) * sizeof(int))));
                        corners = heap.get();
                    }
                    ZozGeometryConverter::ZozTriangulation(corners, n);
                    tableSize = n;
                }
                const int count = 3 * (n - 2);
                for (int k = 0; k < count; ++k) {
                    const int at = vertexCursor + k;
                    // No test for negative positions is needed here, since the cursors start at
                    // zero and s was checked above.
                    const int from = s + (n == 3 ? k : corners[k]);
                    if (at < out.mCount && from < in.mCount)
                        out.mData[at] = in.mData[from];
                }
            }
        }
        // The cursors move outside the range test, so the slots of a damaged polygon are stepped
        // over and later polygons still land in place.
        vertexCursor += 3 * (n - 2);
        polygonCursor += n - 2;
    }
}

// ZozUpdatePolygon of one element for every polygon.
template <typename T>
void ConvCarryElement(ZozLayerElementTemplate<T>& destination, const ZozLayerElementTemplate<T>& source,
                      const ZozMesh::PolygonDef* polygons, int polygonCount, int sourceCornerCount)
{
    // The choice of arrays matches ZozUpdatePolygon, but is made once per element. The two have to
    // stay in step, as shape normals still go through the other one.
    const ZozLayerElement::EMappingMode mapping = destination.GetMappingMode();
    if (mapping != ZozLayerElement::eByPolygon && mapping != ZozLayerElement::eByPolygonVertex)
        return;
    const bool byPolygon = mapping == ZozLayerElement::eByPolygon;
    if (ConvUsesIndex(destination))
        ConvCarryArray(destination.GetIndexArray(), source.GetIndexArray(), byPolygon, polygons, polygonCount,
                       sourceCornerCount);
    else
        ConvCarryArray(destination.GetDirectArray(), source.GetDirectArray(), byPolygon, polygons, polygonCount,
                       sourceCornerCount);
}

// The kinds listed here are the ones resized, and the two-layer overload lists the ones filled. A
// kind added to one list has to be added to the other, or its array would be resized without being
// refilled, or refilled at the old size.
template <typename Step> void ConvForEachCarried(ZozLayer* layer, Step&& step)
{
    auto one = [&](auto* element) {
        if (element)
            step(element);
    };
    one(layer->GetNormals());
    one(layer->GetBinormals());
    one(layer->GetTangents());
    one(layer->GetMaterials());
    one(layer->GetPolygonGroups());
    one(layer->GetVertexColors());
    one(layer->GetSmoothing());
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel) {
        const auto type = ZozLayerElement::EType(channel);
        one(layer->GetTextures(type));
        one(layer->GetUVs(type));
    }
}

} // namespace

// Meant to be called for the source polygons in order, with both cursors starting at zero and,
// from four corners up, a table that ZozTriangulation filled for this polygon's size. Layers are
// paired by index, and surplus layers on either side are ignored.
void ZozGeometryConverter::UpdatePolygon(ZozMesh* mesh, const ZozMesh* source, int polygon, int* corners,
                                         int& vertexCursor, int& polygonCursor)
{
    if (!mesh || !source)
        return;
    const int size = source->GetPolygonSize(polygon);
    const int start = source->GetPolygonVertexIndex(polygon);
    if (size < 3 || start < 0)
        return;
    for (int i = 0; i < mesh->GetLayerCount() && i < source->GetLayerCount(); ++i) {
        ConvForEachCarried(mesh->GetLayer(i), source->GetLayer(i), [&](auto& destination, const auto& element) {
            ZozUpdatePolygon(destination, element, size, start, polygon, corners, vertexCursor, polygonCursor);
        });
    }
    // The cursors move only after the layer loop, because all elements of one polygon write at the
    // same slots. A pentagon moves them by 9 and 3.
    vertexCursor += 3 * (size - 2);
    polygonCursor += size - 2;
}

// Has to run before values are carried: the carry skips slots beyond an array's end and does not
// grow it.
void ZozGeometryConverter::ResizePolygon(ZozMesh* mesh, int polygonVertexCount, int polygonCount, bool clear)
{
    if (!mesh)
        return;
    for (int i = 0; i < mesh->GetLayerCount(); ++i)
        ConvForEachCarried(mesh->GetLayer(i),
                           [&](auto* element) { ZozSetPolygon(element, polygonVertexCount, polygonCount, clear); });
}

namespace {

// The number of slots an element of this mapping has, and so the number of indices it needs in
// index form; an unlisted mapping gives zero.
int ConvMappedCount(const ZozMesh& mesh, ZozLayerElement::EMappingMode mapping)
{
    switch (mapping) {
    case ZozLayerElement::eByControlPoint:
        return mesh.GetControlPointsCount();
    case ZozLayerElement::eByPolygonVertex:
        return mesh.GetPolygonVertexCount();
    case ZozLayerElement::eByPolygon:
        return mesh.GetPolygonCount();
    case ZozLayerElement::eByEdge:
        return mesh.GetMeshEdgeCount();
    case ZozLayerElement::eAllSame:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Converts one element at most, the first direct material list found, and returns true only when
// it did. A second direct list in a later layer stays direct.
bool ZozGeometryConverter::ConvertMaterialReferenceMode(ZozMesh* mesh) const
{
    if (!mesh)
        return false;
    for (int i = 0; i < mesh->GetLayerCount(); ++i) {
        ZozLayerElementMaterial* materials = mesh->GetLayer(i)->GetMaterials();
        if (!materials || materials->GetReferenceMode() != ZozLayerElement::eDirect)
            continue;
        materials->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        ZozLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
        const int count = ConvMappedCount(*mesh, materials->GetMappingMode());
        indices.Clear();
        indices.Resize(count);
        ConvLocked<int> view(indices, ZozLayerElementArray::eReadWriteLock);
        // Index k names direct value k, so every slot still resolves to the material it had: three
        // polygons get 0, 1, 2.
        for (int k = 0; k < view.mCount; ++k)
            view.mData[k] = k;
        return true;
    }
    return false;
}

// Wider than the conversion: each layer's index-to-direct list loses its indices, including lists
// that were in that form before. TriangulateMeshInternalLegacy therefore undoes its own conversion
// and does not call this.
void ZozGeometryConverter::RevertMaterialReferenceModeConversion(ZozMesh* mesh) const
{
    if (!mesh)
        return;
    for (int i = 0; i < mesh->GetLayerCount(); ++i) {
        ZozLayerElementMaterial* materials = mesh->GetLayer(i)->GetMaterials();
        if (!materials || materials->GetReferenceMode() != ZozLayerElement::eIndexToDirect)
            continue;
        materials->GetIndexArray().Clear();
        materials->SetReferenceMode(ZozLayerElement::eDirect);
    }
}

// Collects the per-corner normals of the mesh's blend shape targets and makes one direct temporary
// for each, so entry i of both arrays belongs together when they come in empty. The temporaries
// are left to the caller to destroy.
void FillShapeNormalArrays(ZozMesh* mesh, ZozArray<ZozLayerElementNormal*, 16>& shapeNormals,
                           ZozArray<ZozLayerElementNormal*, 16>& temporaries, int polygonVertexCount)
{
    if (!mesh)
        return;
    const int deformers = mesh->GetDeformerCount(ZozDeformer::eBlendShape);
    for (int d = 0; d < deformers; ++d) {
        auto* blendShape = dynamic_cast<ZozBlendShape*>(mesh->GetDeformer(d, ZozDeformer::eBlendShape));
        if (!blendShape)
            continue;
        for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            for (int s = 0; channel && s < channel->GetTargetShapeCount(); ++s) {
                ZozShape* shape = channel->GetTargetShape(s);
                for (int l = 0; shape && l < shape->GetLayerCount(); ++l) {
                    ZozLayerElementNormal* normals = shape->GetLayer(l)->GetNormals();
                    if (normals && normals->GetMappingMode() == ZozLayerElement::eByPolygonVertex)
                        shapeNormals.Add(normals);
                }
            }
        }
    }
    for (int i = 0; i < shapeNormals.GetCount(); ++i) {
        ZozLayerElementNormal* temporary = ZozLayerElementNormal::Create(mesh, "temp");
        temporary->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        temporary->SetReferenceMode(ZozLayerElement::eDirect);
        temporary->GetDirectArray().Resize(polygonVertexCount > 0 ? polygonVertexCount : 0);
        temporaries.Add(temporary);
    }
}

// Searches from first up to but not including end and returns the position in the whole array, not
// the offset from first; -1 means not found or an empty range.
int FindIndex(int key, int first, int* array, int end)
{
    if (!array || first < 0 || first >= end)
        return -1;
    for (int i = first; i < end; ++i)
        if (array[i] == key)
            return i;
    return -1;
}

ZozMesh* ZozGeometryConverter::TriangulateMeshInternal(const ZozMesh* source)
{
    // The legacy splitting already keeps every layer value and edge; there is no second algorithm to offer.
    return TriangulateMeshInternalLegacy(source);
}

// A null source gives a new empty mesh, not null. When there are too many triangles, the result is
// a copy that still has its original polygons, so a returned mesh is not proof of triangulation.
ZozMesh* ZozGeometryConverter::TriangulateMeshInternalLegacy(const ZozMesh* constSource)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "");
    if (!constSource)
        return mesh;
    // The material conversion is undone before returning; the source is otherwise only read.
    ZozMesh* source = const_cast<ZozMesh*>(constSource);
    // The search uses the conversion's own test and has to run before it: afterwards the converted
    // element could not be told from lists that were in index form all along.
    ZozLayerElementMaterial* convertedElement = nullptr;
    for (int i = 0; i < source->GetLayerCount() && !convertedElement; ++i) {
        ZozLayerElementMaterial* materials = source->GetLayer(i)->GetMaterials();
        if (materials && materials->GetReferenceMode() == ZozLayerElement::eDirect)
            convertedElement = materials;
    }
    // In index form a polygon's material is a plain number, which is what BeginPolygon is given
    // below.
    const bool converted = ConvertMaterialReferenceMode(source);
    auto revert = [&] {
        // Only the element the conversion touched goes back; other index-to-direct material lists stay.
        if (converted && convertedElement) {
            convertedElement->GetIndexArray().Clear();
            convertedElement->SetReferenceMode(ZozLayerElement::eDirect);
        }
    };
    // Copied after the conversion, so the new mesh has the index form too and keeps it; revert
    // reaches only the source.
    mesh->Copy(*source);
    // The copy brings the source's name along; the triangulated mesh has none of its own.
    mesh->SetName("");

    const int smoothingLayers = mesh->GetLayerCount(ZozLayerElement::eSmoothing);
    // Has to come before the polygons are cleared, while the copy still has the source's polygons
    // and edges to work from.
    for (int i = 0; i < smoothingLayers; ++i)
        ComputePolygonSmoothingFromEdgeSmoothing(mesh, i);

    const int polygonCount = source->GetPolygonCount();
    // Polygons and corners are read from the source from here on, because the copy's own are about
    // to be cleared.
    const ZozMesh::PolygonDef* polygons = source->GetPolygonDefs();
    const int* sourceCorners = source->GetPolygonVertices();
    const int sourceCornerCount = source->GetPolygonVertexCount();
    // Counted in 64 bits so that the sum and its triple can be compared with the int limit without
    // overflowing first.
    int64_t triangles = 0;
    for (int p = 0; p < polygonCount; ++p)
        if (polygons[p].mSize >= 3)
            triangles += polygons[p].mSize - 2;
    // Beyond the int range the counts cannot index the arrays: the copy stays untriangulated rather than overflow.
    if (3 * triangles > INT32_MAX) {
        revert();
        return mesh;
    }
    const int T = int(triangles);
    const int V = 3 * T;
    mesh->ClearPolygonsForRebuild();
    // The arrays are cleared before any triangle is added; clearing later would wipe the material
    // slots written in the polygon loop.
    ResizePolygon(mesh, V, T, true);
    mesh->ReservePolygonCount(T);
    mesh->ReservePolygonVertexCount(V);

    const int sourceEdgeCount = source->GetMeshEdgeCount();
    ZozArray<int> edgeMap;
    const bool withEdges = sourceEdgeCount > 0 && sourceCornerCount > 0;
    if (withEdges) {
        edgeMap.Resize(sourceCornerCount);
        // Corners that end up in no triangle (polygons below three corners, damaged records) keep -1: their
        // edges are dropped rather than moved onto the first corner.
        for (int e = 0; e < sourceCornerCount; ++e)
            edgeMap[e] = -1;
    }
    // Edges that splitting creates inside polygons, each given by the new corner it starts at; a
    // polygon of n corners adds n - 3.
    ZozArray<int> diagonals;

    ZozArray<ZozLayerElementNormal*, 16> shapeNormals, temporaries;
    FillShapeNormalArrays(mesh, shapeNormals, temporaries, V);

    ZozLayerElementArrayTemplate<int>* materialIndices = nullptr;
    const int* materialOf = nullptr;
    int materialCount = 0;
    const ZozLayer* layer0 = source->GetLayer(0);
    // Only a by-polygon list in layer 0 can be looked up by polygon number. In other cases
    // materialOf stays null and BeginPolygon gets -1.
    if (source->GetMaterialIndices(&materialIndices) && materialIndices && layer0 && layer0->GetMaterials() &&
        layer0->GetMaterials()->GetMappingMode() == ZozLayerElement::eByPolygon) {
        materialCount = materialIndices->GetCount();
        materialOf = materialCount > 0 ? materialIndices->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        if (!materialOf)
            materialCount = 0;
    }

    int fixed[ConvkFixedCorners];
    int vertexCursor = 0, polygonCursor = 0;
    int s = 0;
    for (int p = 0; p < polygonCount; ++p) {
        const int n = polygons[p].mSize;
        // Reads follow the polygon's own start so a damaged record cannot reach outside the corners.
        s = polygons[p].mIndex;
        if (n < 3)
            continue;
        if (s < 0 || int64_t(s) + n > sourceCornerCount) {
            // The triangles still take their slots so later polygons keep their positions; corners name point 0.
            s = -1;
        }
        ZozOwnedBlock<int> heap;
        int* corners = fixed;
        if (n >= 4) {
            if (3 * (n - 2) >= ConvkFixedCorners) {
                heap.reset(static_cast<int*>(ZozMalloc(size_t(3) * size_t(n - 2) * sizeof(int))));
                corners = heap.get();
            }
            ZozTriangulation(corners, n);
        } else {
            corners[0] = 0, corners[1] = 1, corners[2] = 2;
        }
        const int material = materialOf && p < materialCount ? materialOf[p] : -1;
        // The position of this polygon's first new corner, read before its triangles are added,
        // since the edge positions below count from it.
        const int b = mesh->GetPolygonVertexCount();
        for (int t = 0; t < n - 2; ++t) {
            mesh->BeginPolygon(material, -1, -1, false);
            for (int j = 0; j < 3; ++j)
                mesh->AddPolygon(s < 0 ? 0 : sourceCorners[s + corners[3 * t + j]], -1);
            mesh->EndPolygon();
        }
        if (withEdges && s >= 0) {
            for (int k = 0; k < 3 * (n - 2); ++k) {
                const int c = corners[k];
                // The next corner within the same triangle, wrapping at its end. In a quad, k = 5
                // is corner 0 and its next is entry 3, corner 2.
                const int next = corners[k - k % 3 + (k % 3 + 1) % 3];
                // A side between neighbouring corners is an original edge, the others are
                // diagonals. A quad's corners 0, 1, 2, 3 map to b, b + 1, b + 3 and b + 4.
                if (next == (c + 1) % n)
                    edgeMap[s + c] = b + k;
            }
            if (n >= 4) {
                // The first diagonal closes triangle 0, from corner 2 back to 0; each later one is
                // the middle side of triangle j. For six corners these are b + 2, b + 4 and b + 7,
                // the sides 2-0, 3-0 and 3-5. Each is listed once though two triangles share it.
                diagonals.Add(b + 2);
                for (int j = 1; j <= n - 4; ++j)
                    diagonals.Add(b + 3 * j + 1);
            }
        }
        const int start = s < 0 ? 0 : s;
        // Normals go to a temporary because the split list is longer and would overrun values not
        // yet read: a first quad fills slots 0 to 5, while a second quad still has to read 4 to 7.
        for (int k = 0; k < shapeNormals.GetCount(); ++k)
            ZozUpdatePolygon<ZozVector4>(*temporaries[k], *shapeNormals[k], n, start, p, corners, vertexCursor,
                                         polygonCursor);
        // These cursors serve the shape normals only; the layer pass below counts its own from
        // zero.
        vertexCursor += 3 * (n - 2);
        polygonCursor += n - 2;
    }
    // The layer values, element by element, as UpdatePolygon would carry them polygon by polygon: the material
    // slots BeginPolygon wrote above take the same source values either way.
    for (int i = 0; i < mesh->GetLayerCount() && i < source->GetLayerCount(); ++i)
        ConvForEachCarried(mesh->GetLayer(i), source->GetLayer(i), [&](auto& destination, const auto& element) {
            ConvCarryElement(destination, element, polygons, polygonCount, sourceCornerCount);
        });

    // Written back only now that all polygons have been read from the old normals.
    for (int k = 0; k < shapeNormals.GetCount(); ++k) {
        *static_cast<ZozLayerElementTemplate<ZozVector4>*>(shapeNormals[k]) = *temporaries[k];
        temporaries[k]->Destroy();
    }
    // The lock was held through the whole polygon loop and is released before revert clears index
    // arrays.
    if (materialOf)
        materialIndices->Release(const_cast<int**>(&materialOf));

    if (withEdges) {
        const int edges = mesh->GetMeshEdgeCount();
        const int* copied = mesh->GetMeshEdgeArray();
        // Built aside because copied points into the mesh's own edge array, which is resized
        // below.
        ZozArray<int> kept;
        kept.Reserve(edges + diagonals.GetCount());
        for (int e = 0; copied && e < edges; ++e) {
            int at = copied[e];
            if (e < sourceEdgeCount && at >= 0 && at < sourceCornerCount) {
                // An edge is stored as the corner it starts at, so the map turns an old corner
                // position into the new one.
                at = edgeMap[at];
                if (at < 0)
                    continue;
            }
            kept.Add(at);
        }
        // Diagonals go after the surviving edges, which keep their order; if none was dropped,
        // each also keeps its index.
        for (int k = 0; k < diagonals.GetCount(); ++k)
            kept.Add(diagonals[k]);
        mesh->SetMeshEdgeCount(kept.GetCount());
        // Fetched again after the resize, since the earlier pointer may no longer be valid.
        int* edgeArray = mesh->GetMeshEdgeArray();
        for (int k = 0; edgeArray && k < kept.GetCount(); ++k)
            edgeArray[k] = kept[k];
    }
    revert();
    return mesh;
}

} // namespace zudavi
