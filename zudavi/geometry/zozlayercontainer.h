#pragma once
// A node attribute that holds an ordered list of layers of elements, and the list of the elements it owns.

#include "zudavi/base/zozarray.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozLayer;
class ZozLayerElement;

class ZozLayerContainer : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLayerContainer, ZozNodeAttribute)

public:
    // Appends an empty layer; its index.
    int CreateLayer();
    int GetLayerCount() const { return mLayerArray.GetCount(); }
    // Null outside the layers.
    ZozLayer* GetLayer(int index);
    const ZozLayer* GetLayer(int index) const;

    // The elements whose owner is this container, in the order they joined; not counted as holders.
    int AddToLayerElementsList(ZozLayerElement* element);
    void RemoveFromLayerElementsList(ZozLayerElement* element);
    int GetLayerElementsCount() const { return mElementsList.GetCount(); }

    // Frees every layer, then clears and releases every owned element; one still held elsewhere survives
    // without an owner.
    void ClearLayers();

    void Destruct(bool recursive) override;

protected:
    ZozLayerContainer(ZozManager& manager, const char* name);
    ~ZozLayerContainer() override;

    ZozArray<ZozLayer*> mLayerArray;
    ZozArray<ZozLayerElement*> mElementsList;
};

} // namespace zudavi
