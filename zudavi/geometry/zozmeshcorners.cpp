// Per-corner values of layer elements, and the layer-0 UV, material, texture, crease and hole accessors.
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozcolor.h"

namespace zudavi {

namespace {

typedef ZozLayerElement CornersE;

bool MeshCornersIndexed(const ZozLayerElement* element)
{
    // Every mode other than direct goes through the index array, eIndex as well as eIndexToDirect.
    return element->GetReferenceMode() != CornersE::eDirect;
}

} // namespace

// Turns a corner into a position by the element's mapping, then passes that through the index
// array unless the element is direct. For corner 2 of polygon 1 starting at 4, the position is 1
// by polygon, 6 by polygon vertex, and the control point stored in corner entry 6 by control
// point. Other mappings, such as by edge or all same, are refused.
template <typename T>
bool ZozMesh::GetPolygonVertexLayerElementIndex(const ZozLayerElementTemplate<T>* element, int polygon, int corner,
                                                int& index) const
{
    // A refusal leaves -1 here, but -1 with a true result means an unmapped corner, so callers
    // must look at the result first.
    index = -1;
    if (!element || polygon < 0 || corner < 0 || polygon >= mPolygons.GetCount() || corner >= mPolygons[polygon].mSize)
        return false;
    int position = -1;
    int polygonVertex = mPolygons[polygon].mIndex + corner;
    switch (element->GetMappingMode()) {
    case CornersE::eByPolygon:
        position = polygon;
        break;
    case CornersE::eByPolygonVertex:
        position = polygonVertex;
        break;
    case CornersE::eByControlPoint:
        // A record may reach past the corner array, and this mapping has to read that array to
        // find the point.
        if (polygonVertex < 0 || polygonVertex >= mPolygonVertices.GetCount())
            return false;
        position = mPolygonVertices[polygonVertex];
        break;
    default:
        return false;
    }
    if (MeshCornersIndexed(element)) {
        const ZozLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
        // Only the position in the index array is checked here. The resulting index is not
        // compared with the number of direct values; GetPolygonVertexLayerElementValue does that.
        if (position < 0 || position >= indices.GetCount())
            return false;
        position = indices.GetAt(position);
    }
    index = position;
    return true;
}

template <typename T>
bool ZozMesh::GetPolygonVertexLayerElementValue(const ZozLayerElementTemplate<T>* element, int polygon, int corner,
                                                T& value, bool allowUnmapped) const
{
    int index = -1;
    if (!GetPolygonVertexLayerElementIndex(element, polygon, corner, index))
        return false;
    const ZozLayerElementArrayTemplate<T>& direct = element->GetDirectArray();
    if (index >= 0 && index < direct.GetCount()) {
        value = direct.GetAt(index);
        return true;
    }
    // Only exactly -1 counts as unmapped. An index of 9 into 4 values fails even when unmapped
    // corners are allowed, and in both cases the value keeps what the caller had in it.
    return index == -1 && allowUnmapped;
}

#define ZOZ_MESH_CORNER_ACCESSORS(T)                                                                                   \
    template bool ZozMesh::GetPolygonVertexLayerElementIndex<T>(const ZozLayerElementTemplate<T>*, int, int, int&)     \
        const;                                                                                                         \
    template bool ZozMesh::GetPolygonVertexLayerElementValue<T>(const ZozLayerElementTemplate<T>*, int, int, T&, bool) \
        const;
// The template bodies live in this source file, so other files can link only against the value
// types instantiated here. An element with a new value type needs its own line.
ZOZ_MESH_CORNER_ACCESSORS(ZozVector4)
ZOZ_MESH_CORNER_ACCESSORS(ZozVector2)
ZOZ_MESH_CORNER_ACCESSORS(ZozColor)
ZOZ_MESH_CORNER_ACCESSORS(int)
ZOZ_MESH_CORNER_ACCESSORS(double)
ZOZ_MESH_CORNER_ACCESSORS(bool)
#undef ZOZ_MESH_CORNER_ACCESSORS

bool ZozMesh::GetPolygonVertexNormal(int polygon, int corner, ZozVector4& normal) const
{
    const ZozLayerElementNormal* element = GetElementNormal(0);
    if (!element)
        return false;
    return GetPolygonVertexLayerElementValue(element, polygon, corner, normal, false);
}

// All or nothing: one corner without a usable normal empties the result, since unmapped corners
// are not allowed here. Values are stored by running number, polygon after polygon, which equals
// the corner array index only when the records lie in order without gaps.
bool ZozMesh::GetPolygonVertexNormals(ZozArray<ZozVector4>& normals) const
{
    normals.Clear();
    normals.Resize(mPolygonVertices.GetCount());
    const ZozLayerElementNormal* element = GetElementNormal(0);
    if (!element) {
        normals.Clear();
        return false;
    }
    int running = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        for (int c = 0; c < mPolygons[p].mSize; ++c, ++running) {
            ZozVector4 value;
            // The records may claim more corners in total than the array holds; the first test
            // stops the walk before it writes past the result.
            if (running >= normals.GetCount() || !GetPolygonVertexLayerElementValue(element, p, c, value, false)) {
                normals.Clear();
                return false;
            }
            normals[running] = value;
        }
    }
    return true;
}

bool ZozMesh::GetPolygonVertexUV(int polygon, int corner, const char* uvSetName, ZozVector2& uv, bool& unmapped) const
{
    const ZozLayerElementUV* element = GetElementUV(uvSetName);
    int index = -1;
    if (!element || !GetPolygonVertexLayerElementIndex(element, polygon, corner, index))
        return false;
    // The flag is written only once the index lookup has succeeded, so after a refusal above it
    // keeps the caller's value. For an unmapped corner the call below answers true and leaves uv
    // alone.
    unmapped = index == -1;
    return GetPolygonVertexLayerElementValue(element, polygon, corner, uv, true);
}

// Collects one UV per corner in walk order, and any corner that cannot be resolved fails the whole
// call. The list of unmapped corners is meaningful only after a true result, because a failure
// midway clears uvs alone.
bool ZozMesh::GetPolygonVertexUVs(const char* uvSetName, ZozArray<ZozVector2>& uvs,
                                  ZozArray<int>* unmappedCorners) const
{
    uvs.Clear();
    uvs.Resize(mPolygonVertices.GetCount());
    if (unmappedCorners)
        unmappedCorners->Clear();
    const ZozLayerElementUV* element = GetElementUV(uvSetName);
    int running = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        for (int c = 0; c < mPolygons[p].mSize; ++c, ++running) {
            int index = -1;
            ZozVector2 value;
            if (!element || running >= uvs.GetCount() || !GetPolygonVertexLayerElementIndex(element, p, c, index) ||
                !GetPolygonVertexLayerElementValue(element, p, c, value, true)) {
                uvs.Clear();
                return false;
            }
            if (index == -1) {
                // An unmapped corner still takes up an entry, so that entry k stays the UV of
                // running corner k. The list of running numbers is the way to tell such a corner
                // from one that really holds this value.
                value = ZozVector2();
                if (unmappedCorners)
                    unmappedCorners->Add(running);
            }
            uvs[running] = value;
        }
    }
    // The loop notices a missing UV set only when there is a corner to visit, so a mesh without
    // polygons needs this test to answer false.
    if (!element) {
        uvs.Clear();
        return false;
    }
    return true;
}

namespace {

// The Init calls come through here and may add the first layer. The getters, AddTextureUV and
// SetTextureUVIndex ask for layer 0 directly and do nothing when it is absent.
ZozLayer* MeshCornersLayer0(ZozMesh& mesh)
{
    if (mesh.GetLayerCount() == 0)
        mesh.CreateLayer();
    return mesh.GetLayer(0);
}

ZozLayerElementUV* MeshCornersEnsureUV(ZozMesh& mesh, CornersE::EType channel)
{
    ZozLayer* layer = MeshCornersLayer0(mesh);
    ZozLayerElementUV* uvs = layer->GetUVs(channel);
    if (!uvs)
        uvs = static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(channel, true));
    return uvs;
}

bool MeshCornersIsChannel(CornersE::EType channel)
{
    // The channel parameter has the general element type, so a caller could pass the type of a
    // normal or material. Both ends of the texture range are included.
    return channel >= CornersE::sTypeTextureStartIndex && channel <= CornersE::sTypeTextureEndIndex;
}

} // namespace

// Discards the old UV values and makes room for count new ones, creating layer 0 and the channel's
// element when needed. A count of 0 or less still creates the element but leaves it empty, ready
// for AddTextureUV. The index array is not touched.
void ZozMesh::InitTextureUV(int count, ELayerType channel)
{
    if (!MeshCornersIsChannel(channel))
        return;
    ZozLayerElementArrayTemplate<ZozVector2>& direct = MeshCornersEnsureUV(*this, channel)->GetDirectArray();
    direct.Clear();
    if (count > 0)
        direct.SetCount(count);
}

// Appends only to an element that already exists, so InitTextureUV or InitTextureUVIndices has to
// come first; otherwise the UV is dropped without notice.
void ZozMesh::AddTextureUV(const ZozVector2& uv, ELayerType channel)
{
    ZozLayer* layer = GetLayer(0);
    ZozLayerElementUV* uvs = layer && MeshCornersIsChannel(channel) ? layer->GetUVs(channel) : nullptr;
    if (uvs)
        uvs->GetDirectArray().Add(uv);
}

// Hands out the element's own array rather than a copy, and a writable one despite the const
// method, so changes through it change the mesh. The pointer is null after a refusal.
bool ZozMesh::GetTextureUV(ZozLayerElementArrayTemplate<ZozVector2>** uvs, ELayerType channel) const
{
    if (!uvs)
        return false;
    *uvs = nullptr;
    const ZozLayer* layer = GetLayer(0);
    const ZozLayerElementUV* element = layer && MeshCornersIsChannel(channel) ? layer->GetUVs(channel) : nullptr;
    if (!element)
        return false;
    *uvs = const_cast<ZozLayerElementArrayTemplate<ZozVector2>*>(&element->GetDirectArray());
    return true;
}

int ZozMesh::GetTextureUVCount(ELayerType channel) const
{
    const ZozLayer* layer = GetLayer(0);
    const ZozLayerElementUV* element = layer && MeshCornersIsChannel(channel) ? layer->GetUVs(channel) : nullptr;
    return element ? element->GetDirectArray().GetCount() : 0;
}

ZozArray<ZozMesh::ELayerType> ZozMesh::GetAllChannelUV(int layer) const
{
    const ZozLayer* found = GetLayer(layer);
    return found ? found->GetUVSetChannels() : ZozArray<ELayerType>();
}

// Counts layers, not sets: a layer with three UV sets adds one.
int ZozMesh::GetUVLayerCount() const
{
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (GetLayer(i)->GetUVSetCount() > 0)
            ++count;
    return count;
}

// The mapping decides the reference mode: by polygon vertex uses indices, by control point and all
// same hold direct values, and any other mapping, by polygon included, becomes none.
void ZozMesh::InitTextureUVIndices(ZozLayerElement::EMappingMode mapping, ELayerType channel)
{
    if (!MeshCornersIsChannel(channel))
        return;
    ZozLayerElementUV* uvs = MeshCornersEnsureUV(*this, channel);
    uvs->Clear();
    switch (mapping) {
    case CornersE::eByControlPoint:
        uvs->SetMappingMode(CornersE::eByControlPoint);
        uvs->SetReferenceMode(CornersE::eDirect);
        break;
    case CornersE::eByPolygonVertex:
        // GetTextureUVIndex and SetTextureUVIndex work only with this pair of modes, so they have
        // no effect after an Init with another mapping.
        uvs->SetMappingMode(CornersE::eByPolygonVertex);
        uvs->SetReferenceMode(CornersE::eIndexToDirect);
        break;
    case CornersE::eAllSame:
        uvs->SetMappingMode(CornersE::eAllSame);
        uvs->SetReferenceMode(CornersE::eDirect);
        break;
    default:
        uvs->SetMappingMode(CornersE::eNone);
        uvs->SetReferenceMode(CornersE::eDirect);
        break;
    }
}

// A result of -1 can mean a refused argument, an element with other modes, an index array that is
// too short, or a stored -1 for an unmapped corner.
int ZozMesh::GetTextureUVIndex(int polygon, int corner, ELayerType channel) const
{
    const ZozLayer* layer = GetLayer(0);
    const ZozLayerElementUV* uvs = layer && MeshCornersIsChannel(channel) ? layer->GetUVs(channel) : nullptr;
    if (!uvs || uvs->GetMappingMode() != CornersE::eByPolygonVertex ||
        uvs->GetReferenceMode() != CornersE::eIndexToDirect)
        return -1;
    if (polygon < 0 || corner < 0 || polygon >= mPolygons.GetCount() || corner >= mPolygons[polygon].mSize)
        return -1;
    int at = mPolygons[polygon].mIndex + corner;
    const ZozLayerElementArrayTemplate<int>& indices = uvs->GetIndexArray();
    if (at < 0 || at >= indices.GetCount())
        return -1;
    return indices.GetAt(at);
}

void ZozMesh::SetTextureUVIndex(int polygon, int corner, int index, ELayerType channel)
{
    ZozLayer* layer = GetLayer(0);
    ZozLayerElementUV* uvs = layer && MeshCornersIsChannel(channel) ? layer->GetUVs(channel) : nullptr;
    if (!uvs || uvs->GetMappingMode() != CornersE::eByPolygonVertex ||
        uvs->GetReferenceMode() != CornersE::eIndexToDirect)
        return;
    if (polygon < 0 || corner < 0 || polygon >= mPolygons.GetCount() || corner >= mPolygons[polygon].mSize)
        return;
    int at = mPolygons[polygon].mIndex + corner;
    ZozLayerElementArrayTemplate<int>& indices = uvs->GetIndexArray();
    // Growing to the full corner count at once lets a caller set corners in any order. With 8
    // corners and an empty array, corner 2 of a polygon starting at 4 first makes 8 entries and
    // then writes entry 6.
    if (indices.GetCount() < mPolygonVertices.GetCount())
        indices.SetCount(mPolygonVertices.GetCount());
    if (at >= 0 && at < indices.GetCount())
        indices.SetAt(at, index);
}

namespace {

// The index array cleared, then count zero indices.
void MeshCornersZeroIndices(ZozLayerElementArrayTemplate<int>& indices, int count)
{
    // Without the clearing, entries from before would survive the resize and keep their old
    // indices.
    indices.Clear();
    if (count > 0)
        indices.SetCount(count);
}

} // namespace

// Prepares layer 0's material indices, all set to 0: one per polygon, one per control point, or a
// single one for any other mapping. Called by polygon before any polygon exists, it leaves an
// empty index array that BeginPolygon then extends polygon by polygon.
void ZozMesh::InitMaterialIndices(ZozLayerElement::EMappingMode mapping)
{
    ZozLayer* layer = MeshCornersLayer0(*this);
    ZozLayerElementMaterial* materials = layer->GetMaterials();
    if (!materials)
        materials = static_cast<ZozLayerElementMaterial*>(layer->CreateLayerElementOfType(CornersE::eMaterial));
    materials->SetReferenceMode(CornersE::eIndexToDirect);
    ZozLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
    // This clearing comes before the test for control points below, so the old indices are gone
    // even when that branch leaves early.
    indices.Clear();
    if (mapping == CornersE::eByPolygon) {
        materials->SetMappingMode(CornersE::eByPolygon);
        MeshCornersZeroIndices(indices, mPolygons.GetCount());
    } else if (mapping == CornersE::eByControlPoint) {
        // Without points the mapping keeps its old value.
        if (GetControlPointsCount() == 0)
            return;
        materials->SetMappingMode(CornersE::eByControlPoint);
        MeshCornersZeroIndices(indices, GetControlPointsCount());
    } else {
        materials->SetMappingMode(CornersE::eAllSame);
        MeshCornersZeroIndices(indices, 1);
    }
}

bool ZozMesh::GetMaterialIndices(ZozLayerElementArrayTemplate<int>** indices) const
{
    if (!indices)
        return false;
    *indices = nullptr;
    const ZozLayer* layer = GetLayer(0);
    const ZozLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    // A direct element keeps no indices to hand out, so it is treated like a missing one.
    if (!materials || materials->GetReferenceMode() == CornersE::eDirect)
        return false;
    *indices = const_cast<ZozLayerElementArrayTemplate<int>*>(&materials->GetIndexArray());
    return true;
}

void ZozMesh::InitTextureIndices(ZozLayerElement::EMappingMode mapping, ELayerType channel)
{
    if (!MeshCornersIsChannel(channel))
        return;
    ZozLayer* layer = MeshCornersLayer0(*this);
    ZozLayerElementTexture* textures = layer->GetTextures(channel);
    if (!textures)
        textures = static_cast<ZozLayerElementTexture*>(layer->CreateLayerElementOfType(channel, false));
    InitTextureIndices(textures, mapping);
}

// Only by polygon is kept as asked; any other mapping, by control point included, becomes all same
// with a single index 0. Materials differ here, as they accept by control point.
void ZozMesh::InitTextureIndices(ZozLayerElementTexture* element, ZozLayerElement::EMappingMode mapping)
{
    if (!element)
        return;
    element->SetReferenceMode(CornersE::eIndexToDirect);
    ZozLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
    if (mapping == CornersE::eByPolygon) {
        element->SetMappingMode(CornersE::eByPolygon);
        MeshCornersZeroIndices(indices, mPolygons.GetCount());
    } else {
        element->SetMappingMode(CornersE::eAllSame);
        MeshCornersZeroIndices(indices, 1);
    }
}

bool ZozMesh::GetTextureIndices(ZozLayerElementArrayTemplate<int>** indices, ELayerType channel) const
{
    if (!indices)
        return false;
    *indices = nullptr;
    const ZozLayer* layer = GetLayer(0);
    const ZozLayerElementTexture* textures =
        layer && MeshCornersIsChannel(channel) ? layer->GetTextures(channel) : nullptr;
    // The answer is false for a channel outside the texture range, a missing element and a direct
    // one alike, with the caller's pointer set to null.
    if (!textures || textures->GetReferenceMode() == CornersE::eDirect)
        return false;
    *indices = const_cast<ZozLayerElementArrayTemplate<int>*>(&textures->GetIndexArray());
    return true;
}

namespace {

// The element of the first layer holding that type, when it has the mapping and direct values.
template <typename Element>
Element* MeshCornersFindElement(const ZozMesh& mesh, CornersE::EType type, CornersE::EMappingMode mapping)
{
    // Only the first layer with such an element is looked at. If its mapping or reference mode
    // does not fit, later layers are not tried.
    const ZozLayer* layer = mesh.GetLayer(0, type);
    const ZozLayerElement* element = layer ? layer->GetLayerElementOfType(type) : nullptr;
    if (!element || element->GetMappingMode() != mapping || element->GetReferenceMode() != CornersE::eDirect)
        return nullptr;
    // Dropping const lets the const getters and the setters share this search. The cast is
    // unchecked, so each caller must pair the element type with the class that implements it.
    return static_cast<Element*>(const_cast<ZozLayerElement*>(element));
}

// Answers the type's zero value for a missing element or an index out of range, so a caller cannot
// tell a stored 0.0 or false from no value at all.
template <typename T, typename Element> T MeshCornersRead(const Element* element, int at, int limit)
{
    if (!element || at < 0 || at >= limit)
        return T();
    const ZozLayerElementArrayTemplate<T>& direct = element->GetDirectArray();
    return at < direct.GetCount() ? direct.GetAt(at) : T();
}

template <typename T, typename Element> bool MeshCornersWrite(Element* element, int at, int limit, T value)
{
    if (!element || at < 0 || at >= limit)
        return false;
    ZozLayerElementArrayTemplate<T>& direct = element->GetDirectArray();
    // Writing neither creates an element nor grows its array. With 12 edges but only 10 stored
    // values, edge 11 passes the limit above and is refused here.
    if (at >= direct.GetCount())
        return false;
    direct.SetAt(at, value);
    return true;
}

template <typename T, typename Element>
bool MeshCornersGetArray(Element* element, ZozLayerElementArrayTemplate<T>** out)
{
    // On a refusal the caller's pointer is left as it was, unlike GetTextureUV and the index
    // getters, which set it to null first.
    if (!out || !element)
        return false;
    *out = &element->GetDirectArray();
    return true;
}

// Copies as many values as the direct array holds, or only as many as the source has.
template <typename T, typename Element> bool MeshCornersWriteArray(Element* element, const ZozArray<T>* values)
{
    if (!element || !values)
        return false;
    ZozLayerElementArrayTemplate<T>& direct = element->GetDirectArray();
    int count = direct.GetCount();
    if (count <= 0)
        return false;
    // The array keeps its size. With 10 stored values, a source of 6 replaces the first 6 and
    // leaves the other 4, while a source of 15 has its last 5 ignored; both answer true.
    int copied = count < values->GetCount() ? count : values->GetCount();
    for (int i = 0; i < copied; ++i)
        direct.SetAt(i, (*values)[i]);
    return true;
}

} // namespace

// The edge number is a position in the edge array, so as long as that array is empty every edge
// answers 0.
double ZozMesh::GetEdgeCreaseInfo(int edge) const
{
    return MeshCornersRead<double>(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eEdgeCrease, CornersE::eByEdge), edge,
        GetMeshEdgeCount());
}

bool ZozMesh::GetEdgeCreaseInfoArray(ZozLayerElementArrayTemplate<double>** creases)
{
    return MeshCornersGetArray(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eEdgeCrease, CornersE::eByEdge), creases);
}

bool ZozMesh::SetEdgeCreaseInfo(int edge, double crease)
{
    return MeshCornersWrite(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eEdgeCrease, CornersE::eByEdge), edge,
        GetMeshEdgeCount(), crease);
}

// Bounded by the stored values alone; the mesh's edge count is not consulted, as it is in
// SetEdgeCreaseInfo.
bool ZozMesh::SetEdgeCreaseInfoArray(const ZozArray<double>* creases)
{
    return MeshCornersWriteArray(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eEdgeCrease, CornersE::eByEdge), creases);
}

// Vertex creases belong to control points, not to corners, so all corners that share a point share
// its crease.
double ZozMesh::GetVertexCreaseInfo(int controlPoint) const
{
    return MeshCornersRead<double>(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eVertexCrease, CornersE::eByControlPoint),
        controlPoint, GetControlPointsCount());
}

bool ZozMesh::GetVertexCreaseInfoArray(ZozLayerElementArrayTemplate<double>** creases)
{
    return MeshCornersGetArray(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eVertexCrease, CornersE::eByControlPoint),
        creases);
}

bool ZozMesh::SetVertexCreaseInfo(int controlPoint, double crease)
{
    return MeshCornersWrite(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eVertexCrease, CornersE::eByControlPoint),
        controlPoint, GetControlPointsCount(), crease);
}

bool ZozMesh::SetVertexCreaseInfoArray(const ZozArray<double>* creases)
{
    return MeshCornersWriteArray(
        MeshCornersFindElement<ZozLayerElementCrease>(*this, CornersE::eVertexCrease, CornersE::eByControlPoint),
        creases);
}

bool ZozMesh::GetPolyHoleInfo(int polygon) const
{
    return MeshCornersRead<bool>(
        MeshCornersFindElement<ZozLayerElementHole>(*this, CornersE::eHole, CornersE::eByPolygon), polygon,
        GetPolygonCount());
}

// Gives direct access to the stored flags, whose count may differ from the polygon count; a caller
// walking the polygons must check both.
bool ZozMesh::GetPolyHoleInfoArray(ZozLayerElementArrayTemplate<bool>** holes)
{
    return MeshCornersGetArray(
        MeshCornersFindElement<ZozLayerElementHole>(*this, CornersE::eHole, CornersE::eByPolygon), holes);
}

// Works only on a mesh that already has a hole element by polygon with a value for this polygon;
// otherwise nothing is stored and the answer is false.
bool ZozMesh::SetPolyHoleInfo(int polygon, bool hole)
{
    return MeshCornersWrite(MeshCornersFindElement<ZozLayerElementHole>(*this, CornersE::eHole, CornersE::eByPolygon),
                            polygon, GetPolygonCount(), hole);
}

bool ZozMesh::SetPolyHoleInfoArray(const ZozArray<bool>* holes)
{
    return MeshCornersWriteArray(
        MeshCornersFindElement<ZozLayerElementHole>(*this, CornersE::eHole, CornersE::eByPolygon), holes);
}

} // namespace zudavi
