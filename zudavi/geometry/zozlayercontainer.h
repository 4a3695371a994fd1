#pragma once
// A node attribute that holds an ordered list of layers of elements, and the list of the elements it owns.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozLayer;
class ZozSurfaceMaterial;
class ZozTexture;

class ZozLayerContainer : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLayerContainer, ZozNodeAttribute)

public:
    typedef ZozLayerElement::EType ELayerType;

    // The ZOZ 5 reader takes layer numbers from a file; the legacy adders create layers only up to this number.
    static const int sMaxLegacyLayer = 1024;

    // Appends an empty layer; its index.
    int CreateLayer();
    int GetLayerCount() const { return mLayerArray.GetCount(); }
    // Null outside the layers.
    ZozLayer* GetLayer(int index);
    const ZozLayer* GetLayer(int index) const;

    // With isUV the layers whose UV slot of the channel is filled (0 for a non-channel type); otherwise the layers
    // holding an element of the type in its texture or plain slot.
    int GetLayerCount(ELayerType type, bool isUV = false) const;
    // The index-th layer, in layer order, holding an element of the type (GetLayerElementOfType(type, isUV)).
    ZozLayer* GetLayer(int index, ELayerType type, bool isUV = false);
    const ZozLayer* GetLayer(int index, ELayerType type, bool isUV = false) const;
    // The layer number of that layer, -1 when none.
    int GetLayerIndex(int index, ELayerType type, bool isUV = false) const;
    // How many of layers 0..globalIndex hold the type, minus 1; -1 when layer globalIndex holds none.
    int GetLayerTypedIndex(int globalIndex, ELayerType type, bool isUV = false) const;

    // The elements whose owner is this container, in the order they joined; not counted as holders.
    int AddToLayerElementsList(ZozLayerElement* element);
    void RemoveFromLayerElementsList(ZozLayerElement* element);
    int GetLayerElementsCount() const { return mElementsList.GetCount(); }

    // Frees every layer, then clears and releases every owned element; one still held elsewhere survives
    // without an owner.
    void ClearLayers();
    // Replaces every layer by clones of the source's layers, their elements owned by this container.
    void CopyLayers(const ZozLayerContainer* source);
    // A direct material element of the layer becomes index to direct with the identity index array.
    bool ConvertDirectToIndexToDirect(int layer);

    // Legacy accessors of the ZOZ 5 reader and writer. The layer number arrives unsigned and is read signed, so
    // a number with the top bit set finds no layer; node is an ZozNode, null meaning the first node holding this.
    int GTC(unsigned int layer, ELayerType channel) const;
    ZozTexture* GT(int textureIndex, unsigned int layer, ELayerType channel) const;
    // The texture's index in the channel's direct array; layers are appended up to the number first.
    int AT(ZozTexture* texture, unsigned int layer, ELayerType channel);
    int GTI(const char* name, unsigned int layer, ELayerType channel) const;
    int GMC(unsigned int layer, void* node = nullptr) const;
    int AM(ZozSurfaceMaterial* material, unsigned int layer, void* node = nullptr, bool addToLayer = false);
    int GMI(const char* name, unsigned int layer, void* node = nullptr) const;
    ZozSurfaceMaterial* GM(int index, unsigned int layer, void* node = nullptr) const;

    ZozObject& Copy(const ZozObject& other) override;
    void Destruct(bool recursive) override;
    // Takes the textures of its texture elements along; never moves from one document into another.
    void SetDocument(ZozDocument* document) override;
    // Once attached to a node, every material element is re-attached so that it shows node 0's materials.
    bool ConnectNotify(const ZozConnectEvent& event) override;

protected:
    ZozLayerContainer(ZozManager& manager, const char* name);
    ~ZozLayerContainer() override;

    // The node argument of the legacy accessors.
    ZozNode* LegacyNode(void* node) const;
    // Appends layers until the number exists; null for a negative number or one past the legacy limit.
    ZozLayer* LegacyLayer(unsigned int layer);

    ZozArray<ZozLayer*> mLayerArray;
    ZozArray<ZozLayerElement*> mElementsList;
};

} // namespace zudavi
