/*
 * Stores a mesh as two arrays: polygon records giving a start and a size, and one shared corner
 * array whose entries name control points. BeginPolygon opens a record and AddPolygon extends the
 * newest one, so a polygon's corners must be added before the next is opened. Both also append the
 * matching material, texture or UV index to layer 0, which keeps those index arrays in step with
 * the polygons or corners. The bulk Append calls fill the same two arrays but leave the layers
 * alone.
 */
#include "zudavi/geometry/zozmesh.h"

#include "zudavi/geometry/zozlayer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozMesh)

ZozMesh::ZozMesh(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozMesh::~ZozMesh()
{
    ReleaseEdgeStructures();
    mEdgeArray.Clear();
    mPolygonVertices.Clear();
    mPolygons.Clear();
    mPreTriangulation.reset();
}

// Reset also empties the control points and layers inherited from the parent, so it runs after the
// parent is constructed here and before the parent is torn down in Destruct.
void ZozMesh::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozMesh::Destruct(bool recursive)
{
    Reset();
    ParentClass::Destruct(recursive);
}

void ZozMesh::Reset()
{
    mPolygons.Clear();
    mPolygonVertices.Clear();
    mEdgeArray.Clear();
    ReleaseEdgeStructures();
    mControlPoints.Clear();
    ClearLayers();
    mSmoothness = eHull;
    mPreviewDivisionLevels = 0;
    mRenderDivisionLevels = 0;
    mDisplaySubdivisions = false;
    mBoundaryRule = eLegacy;
    mPreserveBorders = false;
    mPreserveHardEdges = false;
    mPropagateEdgeHardness = false;
    mPreTriangulation.reset();
}

void ZozMesh::SetPreTriangulationRecord(const ZozMesh& source)
{
    // The record is filled completely before it replaces the held one. When the source is the mesh
    // about to be rebuilt, this must happen before ClearPolygonsForRebuild, or the copies would be
    // empty.
    ZozOwned<PreTriangulationRecord> record(ZozNew<PreTriangulationRecord>());
    record->mPolygons = source.mPolygons;
    record->mPolygonVertices = source.mPolygonVertices;
    record->mControlPointCount = source.GetControlPointsCount();
    mPreTriangulation = std::move(record);
}

void ZozMesh::Compact()
{
    mPolygons.Compact();
    mPolygonVertices.Compact();
    mEdgeArray.Compact();
    mV2Edge.Compact();
    mEdgeEndLookup.Compact();
    ParentClass::Compact();
}

ZozObject& ZozMesh::Copy(const ZozObject& other)
{
    // A refused source leaves this mesh as it was; the cast below relies on this test having
    // passed.
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozMesh& source = static_cast<const ZozMesh&>(other);
    mPolygons = source.mPolygons;
    mPolygonVertices = source.mPolygonVertices;
    mEdgeArray = source.mEdgeArray;
    mSmoothness = source.mSmoothness;
    mPreviewDivisionLevels = source.mPreviewDivisionLevels;
    mRenderDivisionLevels = source.mRenderDivisionLevels;
    mDisplaySubdivisions = source.mDisplaySubdivisions;
    mBoundaryRule = source.mBoundaryRule;
    mPreserveBorders = source.mPreserveBorders;
    mPreserveHardEdges = source.mPreserveHardEdges;
    mPropagateEdgeHardness = source.mPropagateEdgeHardness;
    return *this;
}

namespace {

// The index array grows to one entry per polygon (or corner) so far; the newest gets the value.
void StoreIndexedValue(ZozLayerElementArrayTemplate<int>& indices, int count, int value)
{
    indices.SetCount(count);
    indices.SetAt(count - 1, value);
}

bool UsesIndexArray(const ZozLayerElement* element)
{
    // Only these two modes read their values through indices. A direct element has no per-polygon
    // index to store, so the building calls pass it by.
    ZozLayerElement::EReferenceMode mode = element->GetReferenceMode();
    return mode == ZozLayerElement::eIndex || mode == ZozLayerElement::eIndexToDirect;
}

} // namespace

void ZozMesh::BeginPolygon(int material, int texture, int group, bool legacy)
{
    // The start is the present corner count and the size begins at 0. After a quad and a triangle
    // the new record starts at 7, and AddPolygon raises its size.
    mPolygons.Add(PolygonDef{mPolygonVertices.GetCount(), 0, group});
    if (GetLayerCount() == 0)
        CreateLayer();
    ZozLayer* layer = GetLayer(0);
    int count = mPolygons.GetCount();

    ZozLayerElementMaterial* materials = layer->GetMaterials();
    // The element is created only with the first polygon, since one created later would lack
    // indices for the polygons before it. Once it exists, -1 is stored too, so that entry i still
    // belongs to polygon i.
    if (!materials && count == 1 && material != -1)
        materials = static_cast<ZozLayerElementMaterial*>(layer->CreateLayerElementOfType(ZozLayerElement::eMaterial));
    if (materials && materials->GetMappingMode() == ZozLayerElement::eByPolygon && UsesIndexArray(materials))
        StoreIndexedValue(materials->GetIndexArray(), count, material);

    if (legacy)
        StoreTextureIndex(layer, ZozLayerElement::eTextureDiffuse, texture);
}

void ZozMesh::StoreTextureIndex(ZozLayer* layer, ELayerType channel, int texture)
{
    ZozLayerElementTexture* textures = layer->GetTextures(channel);
    // Same rule as for materials, applied to one channel: a channel whose first polygon has no
    // texture gets no element here.
    if (!textures && mPolygons.GetCount() == 1 && texture != -1)
        textures = static_cast<ZozLayerElementTexture*>(layer->CreateLayerElementOfType(channel, false));
    if (textures && textures->GetMappingMode() == ZozLayerElement::eByPolygon && UsesIndexArray(textures))
        StoreIndexedValue(textures->GetIndexArray(), mPolygons.GetCount(), texture);
}

void ZozMesh::BeginPolygonExt(int material, const int* textures)
{
    // The legacy step is off because the loop below takes the texture indices from the array. That
    // array is indexed by the channel's type value, not from 0, so it must reach the last channel.
    BeginPolygon(material, -1, -1, false);
    if (!textures)
        return;
    ZozLayer* layer = GetLayer(0);
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel)
        StoreTextureIndex(layer, ELayerType(channel), textures[channel]);
}

void ZozMesh::AddPolygon(int controlPoint, int textureUVIndex)
{
    // A corner needs an open polygon (and with it layer 0).
    ZozLayer* layer = GetLayer(0);
    // Polygons made only through AppendPolygons do not create layer 0, so a corner can be refused
    // here even though records exist.
    if (mPolygons.GetCount() == 0 || !layer)
        return;
    mPolygonVertices.Add(controlPoint);
    if (textureUVIndex != -1) {
        ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
        if (!uvs)
            uvs = static_cast<ZozLayerElementUV*>(
                layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
        // The corner was added above, so the corner count already includes it and its index lands
        // in the last entry. A corner given -1 stores nothing, and the array catches up at the
        // next corner that has a UV index.
        if (uvs->GetMappingMode() == ZozLayerElement::eByPolygonVertex &&
            uvs->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            StoreIndexedValue(uvs->GetIndexArray(), mPolygonVertices.GetCount(), textureUVIndex);
    }
    // Only a start and a size are kept, so a polygon's corners must lie next to each other in the
    // array.
    ++mPolygons[mPolygons.GetCount() - 1].mSize;
}

int* ZozMesh::AppendPolygonVertices(int count, bool zeroed)
{
    const int before = mPolygonVertices.GetCount();
    if (count <= 0 || !(zeroed ? mPolygonVertices.Grow(count) : mPolygonVertices.GrowForOverwrite(count)))
        return nullptr;
    // The address is taken after growing, because growth may move the storage; pointers obtained
    // earlier must not be used any more.
    return mPolygonVertices.GetArray() + before;
}

void ZozMesh::RemoveLastPolygonVertices(int count)
{
    // Asking for more corners than there are removes them all.
    if (count > 0)
        mPolygonVertices.Shrink(count < mPolygonVertices.GetCount() ? count : mPolygonVertices.GetCount());
}

ZozMesh::PolygonDef* ZozMesh::AppendPolygons(int count, bool zeroed)
{
    const int before = mPolygons.GetCount();
    if (count <= 0 || !(zeroed ? mPolygons.Grow(count) : mPolygons.GrowForOverwrite(count)))
        return nullptr;
    return mPolygons.GetArray() + before;
}

int ZozMesh::GetPolygonSize(int polygon) const
{
    if (polygon < 0 || polygon >= mPolygons.GetCount())
        return -1;
    return mPolygons[polygon].mSize;
}

int ZozMesh::GetPolygonVertex(int polygon, int corner) const
{
    if (polygon < 0 || polygon >= mPolygons.GetCount() || corner < 0 || corner >= mPolygons[polygon].mSize)
        return -1;
    int index = mPolygons[polygon].mIndex + corner;
    // The records can be filled by a caller through AppendPolygons, so a corner within the
    // polygon's size may still lie past the end of the corner array.
    return index < mPolygonVertices.GetCount() ? mPolygonVertices[index] : -1;
}

int ZozMesh::GetPolygonVertexIndex(int polygon) const
{
    if (polygon < 0 || polygon >= mPolygons.GetCount())
        return -1;
    return mPolygons[polygon].mIndex;
}

int ZozMesh::GetPolygonGroup(int polygon) const
{
    if (polygon < 0 || polygon >= mPolygons.GetCount())
        return -1;
    return mPolygons[polygon].mGroup;
}

bool ZozMesh::IsTriangleMesh() const
{
    for (int i = 0; i < mPolygons.GetCount(); ++i) {
        if (mPolygons[i].mSize != 3)
            return false;
    }
    return true;
}

int ZozMesh::GetIndex(int polygonVertex, int count) const
{
    if (polygonVertex < 0 || polygonVertex >= mPolygonVertices.GetCount())
        return -1;
    int value = mPolygonVertices[polygonVertex];
    // As unsigned, a negative value becomes very large, so one comparison catches both ends. With
    // a count of 8, both -1 and 9 give 7; with a count of 0 the result is -1.
    return unsigned(value) >= unsigned(count) ? count - 1 : value;
}

} // namespace zudavi
