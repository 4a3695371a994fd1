#pragma once
// Converts between the two homes of textures: ZOZ 5 and ZOZ 6 files keep them in texture layer elements of the
// geometry, picked per polygon; the scene model connects them to the material properties they drive. Each
// distinct combination of material and textures a polygon uses becomes one material copy, shared by every node
// of one conversion; textures stacked by several layers on one channel become layered textures.

#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozlayerelement.h"

namespace zudavi {

class ZozGeometry;
class ZozLayer;
class ZozManager;
class ZozMesh;
class ZozNode;
class ZozObject;
class ZozScene;
class ZozSurfaceMaterial;
class ZozTexture;
class ZozMaterialConverter_Impl;

class ZozMaterialConverter
{
public:
    static const int sChannelCount = ZozLayerElement::sTypeTextureCount;

    // One polygon's material and textures on one layer; compared and hashed as its bytes.
    struct LayerConfig
    {
        LayerConfig();
        bool operator==(const LayerConfig& other) const;

        ZozSurfaceMaterial* mMaterial;
        ZozTexture* mTextures[sChannelCount];
        // ZozLayerElementTexture::EBlendMode values, kept as read.
        int32_t mBlendModes[sChannelCount];
        int32_t mMaterialIndex;
    };
    static_assert(sizeof(void*) == 8 && sizeof(LayerConfig) == 216, "a layer configuration has no padding");

    struct LayerConfigHash
    {
        uint32_t operator()(const LayerConfig& config) const;
    };
    struct LayeredTextureHash
    {
        uint32_t operator()(ZozLayeredTexture* const& texture) const;
    };

    // The default material stands for material index -1; null makes one named "DefaultMaterial" when needed.
    ZozMaterialConverter(ZozManager& manager, ZozSurfaceMaterial* defaultMaterial = nullptr);
    ~ZozMaterialConverter();
    ZozMaterialConverter(const ZozMaterialConverter&) = delete;
    ZozMaterialConverter& operator=(const ZozMaterialConverter&) = delete;

    // Layer-element textures to material connections; true when every node with geometry converted.
    bool ConnectTexturesToMaterials(ZozScene& scene);
    bool ConnectTexturesToMaterials(ZozNode* node);
    // Material connections to layer-element textures.
    bool AssignTexturesToLayerElements(ZozScene& scene);
    bool AssignTexturesToLayerElements(ZozNode* node);

    void GetTextures(int index, ZozLayer* layer, LayerConfig& config) const;
    ZozSurfaceMaterial* GetMaterial(int index, ZozLayer* layer, ZozNode* node, bool unused = false);
    int GetMaterialOrder(int index, ZozLayer* layer, ZozNode* node, bool unused = false) const;
    bool HasGoodMappingModes(ZozNode* node, ZozGeometry* geometry) const;
    bool HasPerFaceMaterialMapping(ZozGeometry* geometry) const;
    bool HasTextures(ZozGeometry* geometry) const;
    void ConvertToPerFaceMapping(ZozMesh* mesh) const;
    void SetTextureUVSets(ZozGeometry* geometry) const;
    void ConnectTextures(ZozSurfaceMaterial* material, ZozObject* texture, int channel) const;
    void GetTextureList(ZozArray<ZozPair<ZozTexture*, ZozLayerElementTexture::EBlendMode>>& list,
                        ZozLayeredTexture* layered) const;
    ZozLayer* FindLayerForTexture(ZozTexture* texture, ZozLayerElement::EType type,
                                  ZozLayerElementTexture::EBlendMode blendMode, ZozGeometry* geometry, int polygon,
                                  int firstLayer = 0) const;
    void InitTextureElement(ZozLayerElementTexture* element, int count,
                            ZozLayerElementTexture::EBlendMode blendMode) const;

private:
    bool ConnectNodeTextures(ZozNode* node);
    void DestroyDuplicates();

    ZozManager& mManager;
    ZozSurfaceMaterial* mDefaultMaterial;
    ZozOwned<ZozMaterialConverter_Impl> mImpl;
    // While a scene call runs, its node steps leave the duplicates for the scene call to destroy.
    bool mInSceneCall = false;
};

// The position of the first entry whose UV element is named like the texture's "UVSet"; -1 when none is.
int GetUVSetForTexture(ZozArray<ZozPair<ZozLayerElementUV*, bool>>& uvSets, ZozTexture* texture);
// Blend modes below 31 (unsigned) are kept, any other becomes 5 ("Normal").
ZozLayeredTexture::EBlendMode ConvertLETBlendMode(ZozLayerElementTexture::EBlendMode mode);
ZozLayerElementTexture::EBlendMode ConvertLTBlendMode(ZozLayeredTexture::EBlendMode mode);

} // namespace zudavi
