#include "zudavi/geometry/zozmesh.h"

#include "zudavi/geometry/zozlayer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozMesh)

ZozMesh::ZozMesh(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozMesh::~ZozMesh() = default;

namespace {

// The index array grows to one entry per polygon (or corner) so far; the newest gets the value.
void StoreIndexedValue(ZozLayerElementArrayTemplate<int>& indices, int count, int value)
{
    indices.SetCount(count);
    indices.SetAt(count - 1, value);
}

bool UsesIndexArray(const ZozLayerElement* element)
{
    ZozLayerElement::EReferenceMode mode = element->GetReferenceMode();
    return mode == ZozLayerElement::eIndex || mode == ZozLayerElement::eIndexToDirect;
}

} // namespace

void ZozMesh::BeginPolygon(int material, int texture, int group, bool legacy)
{
    mPolygons.Add(PolygonDef{mPolygonVertices.GetCount(), 0, group});
    if (GetLayerCount() == 0)
        CreateLayer();
    ZozLayer* layer = GetLayer(0);
    int count = mPolygons.GetCount();

    ZozLayerElementMaterial* materials = layer->GetMaterials();
    if (!materials && count == 1 && material != -1)
        materials = static_cast<ZozLayerElementMaterial*>(layer->CreateLayerElementOfType(ZozLayerElement::eMaterial));
    if (materials && materials->GetMappingMode() == ZozLayerElement::eByPolygon && UsesIndexArray(materials))
        StoreIndexedValue(materials->GetIndexArray(), count, material);

    if (!legacy)
        return;
    ZozLayerElementTexture* textures = layer->GetTextures(ZozLayerElement::eTextureDiffuse);
    if (!textures && count == 1 && texture != -1)
        textures = static_cast<ZozLayerElementTexture*>(
            layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, false));
    if (textures && textures->GetMappingMode() == ZozLayerElement::eByPolygon && UsesIndexArray(textures))
        StoreIndexedValue(textures->GetIndexArray(), count, texture);
}

void ZozMesh::AddPolygon(int controlPoint, int textureUVIndex)
{
    // A corner needs an open polygon (and with it layer 0).
    ZozLayer* layer = GetLayer(0);
    if (mPolygons.GetCount() == 0 || !layer)
        return;
    mPolygonVertices.Add(controlPoint);
    if (textureUVIndex != -1) {
        ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
        if (!uvs)
            uvs = static_cast<ZozLayerElementUV*>(
                layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
        if (uvs->GetMappingMode() == ZozLayerElement::eByPolygonVertex &&
            uvs->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            StoreIndexedValue(uvs->GetIndexArray(), mPolygonVertices.GetCount(), textureUVIndex);
    }
    ++mPolygons[mPolygons.GetCount() - 1].mSize;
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
    return index < mPolygonVertices.GetCount() ? mPolygonVertices[index] : -1;
}

} // namespace zudavi
