#include "zudavi/geometry/zozlayercontainer.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozlayer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLayerContainer)

ZozLayerContainer::ZozLayerContainer(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLayerContainer::~ZozLayerContainer() = default;

int ZozLayerContainer::CreateLayer()
{
    ZozOwned<ZozLayer> layer = ZozMakeOwned<ZozLayer>(this);
    int index = mLayerArray.Add(layer.get());
    if (index >= 0)
        layer.release();
    return index;
}

ZozLayer* ZozLayerContainer::GetLayer(int index)
{
    return index >= 0 && index < mLayerArray.GetCount() ? mLayerArray[index] : nullptr;
}

const ZozLayer* ZozLayerContainer::GetLayer(int index) const
{
    return index >= 0 && index < mLayerArray.GetCount() ? mLayerArray[index] : nullptr;
}

int ZozLayerContainer::AddToLayerElementsList(ZozLayerElement* element)
{
    if (!element)
        return -1;
    return mElementsList.Add(element);
}

void ZozLayerContainer::RemoveFromLayerElementsList(ZozLayerElement* element)
{
    if (element)
        mElementsList.RemoveIt(element);
}

void ZozLayerContainer::ClearLayers()
{
    ZozArrayDelete(mLayerArray);
    // Detached first: an element that survives leaves through SetOwner, which would edit the list.
    ZozArray<ZozLayerElement*> elements = mElementsList;
    mElementsList.Clear();
    for (int i = 0; i < elements.GetCount(); ++i) {
        ZozLayerElement* element = elements[i];
        element->Clear();
        if (element->mReferenceCount > 0)
            --element->mReferenceCount;
        if (element->mReferenceCount == 0)
            ZozLayerElement::DestroyNow(element);
        else
            // Held elsewhere: it must not keep pointing at a container about to go.
            element->SetOwner(nullptr, 0);
    }
}

void ZozLayerContainer::Destruct(bool recursive)
{
    ClearLayers();
    ParentClass::Destruct(recursive);
}

} // namespace zudavi
