#pragma once
// One layer of a geometry: a slot for each of the 13 non-texture kinds and, for each of the 17 texture channels,
// a texture slot and a UV slot. Slots do not own their elements; the plain UV slot and the diffuse UV slot refer
// to the same element whenever it is placed through SetUVs or made through CreateLayerElementOfType.

#include "zudavi/geometry/zozlayerelement.h"

namespace zudavi {

class ZozLayerElementUserData;

class ZozLayer
{
public:
    typedef ZozLayerElement::EType EType;

    // Every element the layer creates is owned by the container; a null container leaves them unowned.
    explicit ZozLayer(ZozLayerContainer* container);
    ZozLayer(const ZozLayer&) = delete;
    ZozLayer& operator=(const ZozLayer&) = delete;
    // Releases nothing.
    virtual ~ZozLayer();
    virtual int MemoryUsage() const;

    ZozLayerContainer* GetContainer() const { return mContainer; }

    ZozLayerElementNormal* GetNormals();
    const ZozLayerElementNormal* GetNormals() const;
    void SetNormals(ZozLayerElementNormal* element);
    ZozLayerElementBinormal* GetBinormals();
    const ZozLayerElementBinormal* GetBinormals() const;
    void SetBinormals(ZozLayerElementBinormal* element);
    ZozLayerElementTangent* GetTangents();
    const ZozLayerElementTangent* GetTangents() const;
    void SetTangents(ZozLayerElementTangent* element);
    ZozLayerElementMaterial* GetMaterials();
    const ZozLayerElementMaterial* GetMaterials() const;
    void SetMaterials(ZozLayerElementMaterial* element);
    ZozLayerElementPolygonGroup* GetPolygonGroups();
    const ZozLayerElementPolygonGroup* GetPolygonGroups() const;
    void SetPolygonGroups(ZozLayerElementPolygonGroup* element);
    ZozLayerElementVertexColor* GetVertexColors();
    const ZozLayerElementVertexColor* GetVertexColors() const;
    void SetVertexColors(ZozLayerElementVertexColor* element);
    ZozLayerElementSmoothing* GetSmoothing();
    const ZozLayerElementSmoothing* GetSmoothing() const;
    void SetSmoothing(ZozLayerElementSmoothing* element);
    ZozLayerElementCrease* GetVertexCrease();
    const ZozLayerElementCrease* GetVertexCrease() const;
    void SetVertexCrease(ZozLayerElementCrease* element);
    ZozLayerElementCrease* GetEdgeCrease();
    const ZozLayerElementCrease* GetEdgeCrease() const;
    void SetEdgeCrease(ZozLayerElementCrease* element);
    ZozLayerElementHole* GetHole();
    const ZozLayerElementHole* GetHole() const;
    void SetHole(ZozLayerElementHole* element);
    ZozLayerElementUserData* GetUserData();
    const ZozLayerElementUserData* GetUserData() const;
    void SetUserData(ZozLayerElementUserData* element);
    ZozLayerElementVisibility* GetVisibility();
    const ZozLayerElementVisibility* GetVisibility() const;
    void SetVisibility(ZozLayerElementVisibility* element);

    // Channels 14..30; null for any other value.
    ZozLayerElementUV* GetUVs(EType channel);
    const ZozLayerElementUV* GetUVs(EType channel) const;
    ZozLayerElementTexture* GetTextures(EType channel);
    const ZozLayerElementTexture* GetTextures(EType channel) const;
    // Channel 14 fills the plain UV slot too.
    void SetUVs(ZozLayerElementUV* element, EType channel);
    // Counts one more holder of the element and gives it the channel's material data type.
    void SetTextures(EType channel, ZozLayerElementTexture* element);

    // Types 1..13 give that slot; 14..30 the UV slot when isUV, else the texture slot.
    ZozLayerElement* GetLayerElementOfType(EType type, bool isUV = false);
    const ZozLayerElement* GetLayerElementOfType(EType type, bool isUV = false) const;
    // No mirroring into the plain UV slot and no reference count change.
    void SetLayerElementOfType(ZozLayerElement* element, EType type, bool isUV = false);
    // Creates an element named "" into the slot; user data is never created here (it needs its columns).
    ZozLayerElement* CreateLayerElementOfType(EType type, bool isUV = false);

    int GetUVSetCount() const;
    ZozArray<EType> GetUVSetChannels() const;
    ZozArray<const ZozLayerElementUV*> GetUVSets() const;

    // Clears and releases every element; the plain UV slot's element is released once, through the diffuse slot.
    void Clear();
    // Clears this layer, then makes copies of the source's elements in this layer's container.
    void Clone(const ZozLayer& source);

    // 47 records: types 1..13, then the texture slot and the UV slot of each channel. False at the first short
    // write, and at once (nothing written) for a layer holding user data, whose columns cannot be read back.
    bool ContentWriteTo(ZozStream& stream) const;
    // False at a short read, and at a record out of step (another type, a present byte other than 0 or 1, or
    // user data). What was read up to then stays.
    bool ContentReadFrom(const ZozStream& stream);

private:
    ZozLayerElement*& Slot(EType type, bool isUV);

    ZozLayerContainer* mContainer;
    // Slot i of the first array holds EType i + 1; the UV and texture slots hold the UV and texture elements of
    // channel 14 + i.
    ZozLayerElement* mNonTextureLayerElements[ZozLayerElement::sTypeNonTextureCount] = {};
    ZozLayerElement* mUVs[ZozLayerElement::sTypeTextureCount] = {};
    ZozLayerElement* mTextures[ZozLayerElement::sTypeTextureCount] = {};
};

// Rewrites a by-polygon index array of a mesh's element into a by-polygon-vertex one. 1 when done or nothing to
// do, 0 when the inputs do not allow it, -1 for a conversion that is not supported.
int RemapIndexArrayTo(ZozLayerElement* element, ZozLayerElement::EMappingMode newMapping,
                      ZozLayerElementArrayTemplate<int>* indexArray);

} // namespace zudavi
