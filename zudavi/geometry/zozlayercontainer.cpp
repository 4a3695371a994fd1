/*
 * Keeps an ordered list of layers beside a list of the elements this container owns, and builds
 * type lookups, legacy texture and material access, copying and teardown on the two. Layer slots
 * only point at elements, so lifetimes are settled in ClearLayers, which Copy and Destruct both
 * reach. Lookups by type walk the layers in order and test one slot in each. The legacy adders
 * grow the layer list through LegacyLayer and create a missing element on demand, while the legacy
 * readers create nothing. Connecting to a node re-attaches the material elements, and entering a
 * document takes the textures along.
 */
#include "zudavi/geometry/zozlayercontainer.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLayerContainer)

typedef ZozLayerElement E;

namespace {

// Both bounds belong to the range, so channels 14 and 30 pass.
bool IsTextureChannel(E::EType channel)
{
    return channel >= E::sTypeTextureStartIndex && channel <= E::sTypeTextureEndIndex;
}

// The UV slot count asks for the channel's UV slot only; a non-channel type has none.
bool HoldsType(const ZozLayer* layer, E::EType type, bool isUV)
{
    return layer->GetLayerElementOfType(type, isUV) != nullptr;
}

} // namespace

ZozLayerContainer::ZozLayerContainer(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLayerContainer::~ZozLayerContainer() = default;

int ZozLayerContainer::CreateLayer()
{
    // The layer stays with the owning pointer until the array has accepted it; after a negative
    // index it is not released from there, and the caller gets that index.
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

int ZozLayerContainer::GetLayerCount(ELayerType type, bool isUV) const
{
    int count = 0;
    for (int i = 0; i < mLayerArray.GetCount(); ++i) {
        // GetUVs gives null for a type outside the channels, whereas HoldsType would fall back to
        // the plain slot of types 1 to 13 even with isUV set.
        if (isUV ? mLayerArray[i]->GetUVs(type) != nullptr : HoldsType(mLayerArray[i], type, false))
            ++count;
    }
    return count;
}

ZozLayer* ZozLayerContainer::GetLayer(int index, ELayerType type, bool isUV)
{
    // A failed lookup yields -1, which the plain GetLayer turns into null, so no check is needed
    // in between.
    return GetLayer(GetLayerIndex(index, type, isUV));
}

const ZozLayer* ZozLayerContainer::GetLayer(int index, ELayerType type, bool isUV) const
{
    return GetLayer(GetLayerIndex(index, type, isUV));
}

int ZozLayerContainer::GetLayerIndex(int index, ELayerType type, bool isUV) const
{
    if (index < 0)
        return -1;
    for (int i = 0; i < mLayerArray.GetCount(); ++i) {
        // The index drops only on layers that hold the type, because the test before it
        // short-circuits. With the type in layers 0, 2 and 3 and index 1, layer 0 lowers it to 0,
        // layer 1 is passed over and 2 is returned.
        if (HoldsType(mLayerArray[i], type, isUV) && index-- == 0)
            return i;
    }
    return -1;
}

int ZozLayerContainer::GetLayerTypedIndex(int globalIndex, ELayerType type, bool isUV) const
{
    // This is the inverse of GetLayerIndex. With the type in layers 0, 2 and 3, globalIndex 2
    // counts two holders and gives 1, while globalIndex 1 gives -1 because that layer holds none.
    if (globalIndex < 0 || globalIndex >= mLayerArray.GetCount() || !HoldsType(mLayerArray[globalIndex], type, isUV))
        return -1;
    int count = 0;
    for (int i = 0; i <= globalIndex; ++i) {
        if (HoldsType(mLayerArray[i], type, isUV))
            ++count;
    }
    return count - 1;
}

int ZozLayerContainer::AddToLayerElementsList(ZozLayerElement* element)
{
    if (!element)
        return -1;
    // An element made here without an owner is listed so that ClearLayers releases it; it may join again
    // through SetOwner later and must not be listed twice.
    int found = mElementsList.Find(element);
    return found >= 0 ? found : mElementsList.Add(element);
}

// Only the listing ends here; the element is neither cleared nor released, and its reference count
// stays as it is.
void ZozLayerContainer::RemoveFromLayerElementsList(ZozLayerElement* element)
{
    if (element)
        mElementsList.RemoveIt(element);
}

void ZozLayerContainer::ClearLayers()
{
    // Each texture slot of these layers holds one reference, so an element placed in several of them gives back
    // one per slot; an element no slot here holds gives back the one it is listed for, as before.
    ZozArray<ZozLayerElement*> elements = mElementsList;
    // held[i] counts the texture slots that point at elements[i]. It has to be filled while the
    // layers still exist, since the slots go with them.
    ZozArray<int> held;
    held.Resize(elements.GetCount());
    for (int i = 0; i < elements.GetCount(); ++i)
        held[i] = 0;
    for (int l = 0; l < mLayerArray.GetCount(); ++l) {
        for (int channel = E::sTypeTextureStartIndex; channel <= E::sTypeTextureEndIndex; ++channel) {
            const ZozLayerElement* texture = mLayerArray[l]->GetTextures(E::EType(channel));
            const int at = texture ? elements.Find(const_cast<ZozLayerElement*>(texture)) : -1;
            if (at >= 0)
                ++held[at];
        }
    }
    // Deleting a layer releases none of its elements, so the pointers copied above remain usable
    // in the loop below.
    ZozArrayDelete(mLayerArray);
    // Detached first: an element that survives leaves through SetOwner, which would edit the list.
    mElementsList.Clear();
    for (int i = 0; i < elements.GetCount(); ++i) {
        ZozLayerElement* element = elements[i];
        // Clearing comes before the reference count is looked at, so an element that survives is
        // emptied as well.
        element->Clear();
        // An element in two texture slots with a count of 3 gives back two and survives with 1;
        // with a count of 2 it reaches 0 and is destroyed. One in no texture slot gives back one,
        // and the test against 0 keeps the count from going negative.
        for (int n = held[i] > 1 ? held[i] : 1; n > 0 && element->mReferenceCount > 0; --n)
            --element->mReferenceCount;
        if (element->mReferenceCount == 0)
            ZozLayerElement::DestroyNow(element);
        else
            // Held elsewhere: it must not keep pointing at a container about to go.
            element->SetOwner(nullptr, 0);
    }
}

void ZozLayerContainer::CopyLayers(const ZozLayerContainer* source)
{
    ClearLayers();
    if (!source || source == this)
        return;
    // The list was just emptied, so as long as each layer can be added, clone i gets the same
    // number as source layer i.
    for (int i = 0; i < source->GetLayerCount(); ++i) {
        int index = CreateLayer();
        if (index >= 0)
            mLayerArray[index]->Clone(*source->mLayerArray[i]);
    }
}

bool ZozLayerContainer::ConvertDirectToIndexToDirect(int layer)
{
    ZozLayer* target = GetLayer(layer);
    ZozLayerElementMaterial* materials = target ? target->GetMaterials() : nullptr;
    if (!materials || materials->GetReferenceMode() != E::eDirect)
        return false;
    // Three direct materials get the indices 0, 1, 2, so each entry still resolves to the material
    // it had. An element in any other mode was turned away above and keeps its indices.
    materials->SetReferenceMode(E::eIndexToDirect);
    int count = materials->GetDirectArray().GetCount();
    ZozLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
    indices.SetCount(count);
    for (int i = 0; i < count; ++i)
        indices.SetAt(i, i);
    return true;
}

ZozObject& ZozLayerContainer::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    // The cast relies on Copyable having accepted the other object. Base data is copied first,
    // then the present layers are replaced.
    CopyLayers(static_cast<const ZozLayerContainer*>(&other));
    return *this;
}

void ZozLayerContainer::Destruct(bool recursive)
{
    // Surviving elements are detached through SetOwner, so this runs before the base class takes
    // the container apart.
    ClearLayers();
    ParentClass::Destruct(recursive);
}

void ZozLayerContainer::SetDocument(ZozDocument* document)
{
    ZozDocument* current = GetDocument();
    if (document == current)
        return;
    // A change between two documents is ignored as a whole, for the textures and the base class
    // alike. Passing null does get through, but skips the texture walk below.
    if (document && current)
        return;
    if (document) {
        for (int i = 0; i < mLayerArray.GetCount(); ++i) {
            for (int channel = E::sTypeTextureStartIndex; channel <= E::sTypeTextureEndIndex; ++channel) {
                ZozLayerElementTexture* textures = mLayerArray[i]->GetTextures(E::EType(channel));
                if (!textures)
                    continue;
                // The mode is remembered because an eIndex element is switched for the duration of
                // the walk and must leave it unchanged.
                E::EReferenceMode mode = textures->GetReferenceMode();
                if (mode == E::eIndex)
                    textures->SetReferenceMode(E::eIndexToDirect);
                ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
                int count = mode <= E::eIndexToDirect ? direct.GetCount() : 0;
                // The lock may yield no pointer, which the loop condition checks. Release comes
                // before the mode is put back, so the array is not held across that change.
                ZozTexture** items = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
                for (int t = 0; items && t < count; ++t) {
                    if (items[t])
                        ZozObjectOf(items[t])->SetDocument(document);
                }
                direct.Release(&items);
                textures->SetReferenceMode(mode);
            }
        }
    }
    ParentClass::SetDocument(document);
}

bool ZozLayerContainer::ConnectNotify(const ZozConnectEvent& event)
{
    bool result = ParentClass::ConnectNotify(event);
    // Only a finished connection from this container's root property to the root property of a
    // node goes on; other events return the base class result untouched.
    if (!result || event.GetType() != ZozConnectEvent::eConnected ||
        event.GetDirection() != ZozConnectEvent::eOnDestination || event.GetSrc() != mRootProperty)
        return result;
    ZozObject* destination = event.GetDst().GetZozObject();
    if (!destination || event.GetDst() != destination->mRootProperty || !destination->GetClassId().Is(ZozNode::ClassId))
        return result;

    // Each material element is detached to count its own entries, attached to the last node so
    // that a read loads from it, and finally attached to node 0. The order matters: counting while
    // attached would include materials that belong to a node.
    for (int k = 0; k < GetLayerCount(E::eMaterial); ++k) {
        ZozLayerElementMaterial* materials = GetLayer(k, E::eMaterial)->GetMaterials();
        // With no owner the proxy refers to no node, so its count is what it holds itself.
        materials->SetOwner(nullptr, 0);
        int held = materials->GetDirectArray().GetCount();
        materials->SetOwner(this, GetNodeCount() - 1);
        // A read of an empty proxy loads the materials of the node just connected.
        if (materials->GetReferenceMode() != E::eIndex)
            (void)materials->GetDirectArray().GetCount();
        // The element had no entries of its own, so whatever the read brought in is dropped. The
        // owner is removed first so that the clearing happens while the proxy refers to no node.
        if (held == 0) {
            materials->SetOwner(nullptr, 0);
            materials->GetDirectArray().Clear();
        }
        materials->SetOwner(this, 0);
    }
    return result;
}

ZozNode* ZozLayerContainer::LegacyNode(void* node) const
{
    // The cast is unchecked: the pointer must have been a ZozNode* when it was turned into void*.
    // The result can still be null when no node holds this container.
    return node ? static_cast<ZozNode*>(node) : GetNode(0);
}

ZozLayer* ZozLayerContainer::LegacyLayer(unsigned int layer)
{
    int number = int(layer);
    // A number from a file past the limit would otherwise allocate towards 2^31 layers.
    if (number < 0 || number > sMaxLegacyLayer)
        return nullptr;
    while (GetLayerCount() <= number) {
        if (CreateLayer() < 0)
            return nullptr;
    }
    return GetLayer(number);
}

int ZozLayerContainer::GTC(unsigned int layer, ELayerType channel) const
{
    const ZozLayer* target = GetLayer(int(layer));
    const ZozLayerElementTexture* textures = target ? target->GetTextures(channel) : nullptr;
    if (!textures)
        return 0;
    if (textures->GetReferenceMode() != E::eIndex)
        return textures->GetDirectArray().GetCount();
    const ZozLayerElementArrayTemplate<int>& indices = textures->GetIndexArray();
    // In eIndex mode the count is the number of different indices, capped by the textures
    // connected to the first node. Indices 0, 0, 2, 1 with two connected textures give 2.
    ZozArray<int> distinct;
    for (int i = 0; i < indices.GetCount(); ++i)
        distinct.AddUnique(indices.GetAt(i));
    ZozNode* node = GetNode(0);
    int connected = node ? node->mRootProperty.GetSrcObjectCount<ZozTexture>() : 0;
    return ZozMin(connected, distinct.GetCount());
}

ZozTexture* ZozLayerContainer::GT(int textureIndex, unsigned int layer, ELayerType channel) const
{
    const ZozLayer* target = GetLayer(int(layer));
    const ZozLayerElementTexture* textures = target ? target->GetTextures(channel) : nullptr;
    if (!textures)
        return nullptr;
    if (textures->GetReferenceMode() != E::eIndex) {
        const ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
        if (textureIndex < 0 || textureIndex >= direct.GetCount())
            return nullptr;
        return direct.GetAt(textureIndex);
    }
    ZozNode* node = GetNode(0);
    // In eIndex mode textureIndex counts the textures connected to the first node, not the entries
    // of the index array.
    return node ? node->mRootProperty.GetSrcObject<ZozTexture>(textureIndex) : nullptr;
}

int ZozLayerContainer::AT(ZozTexture* texture, unsigned int layer, ELayerType channel)
{
    ZozLayer* target = LegacyLayer(layer);
    if (!target || !IsTextureChannel(channel))
        return -1;
    ZozLayerElementTexture* textures = target->GetTextures(channel);
    if (!textures) {
        // The new element is owned by this container, and SetTextures adds the slot's reference,
        // which ClearLayers later gives back.
        textures = ZozLayerElementTexture::Create(this, "");
        target->SetTextures(channel, textures);
    }
    ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
    // Adding a texture twice returns its first index and leaves both the array and the scene
    // alone.
    int found = direct.Find(texture);
    if (found >= 0)
        return found;
    if (ZozScene* scene = GetScene())
        scene->AddTexture(texture);
    return direct.Add(texture);
}

int ZozLayerContainer::GTI(const char* name, unsigned int layer, ELayerType channel) const
{
    const ZozLayer* target = GetLayer(int(layer));
    const ZozLayerElementTexture* textures = target ? target->GetTextures(channel) : nullptr;
    if (!name || !textures)
        return -1;
    const ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i) {
        ZozTexture* texture = direct.GetAt(i);
        // Null entries are skipped but keep their place in the numbering, and the first of several
        // equal names wins.
        if (texture && ZozString(ZozObjectOf(texture)->GetName()) == name)
            return i;
    }
    return -1;
}

// The layer number plays no part here or in GMI and GM; the answer comes from the node's
// materials.
int ZozLayerContainer::GMC(unsigned int, void* node) const
{
    ZozNode* holder = LegacyNode(node);
    return holder ? holder->GetMaterialCount() : 0;
}

int ZozLayerContainer::AM(ZozSurfaceMaterial* material, unsigned int layer, void* node, bool addToLayer)
{
    if (!addToLayer) {
        ZozNode* holder = LegacyNode(node);
        return holder ? holder->AddMaterial(material) : -1;
    }
    ZozLayer* target = LegacyLayer(layer);
    if (!target)
        return -1;
    ZozLayerElementMaterial* materials = target->GetMaterials();
    if (!materials) {
        // Created without an owner, so it has to be listed by hand for ClearLayers to find it.
        materials = ZozLayerElementMaterial::Create(nullptr, "");
        target->SetMaterials(materials);
        AddToLayerElementsList(materials);
    }
    ZozLayerElementArrayTemplate<ZozSurfaceMaterial*>& direct = materials->GetDirectArray();
    // Unlike AT, a material already present gives -1 rather than its index, so -1 does not always
    // mean that the layer lacks it.
    if (direct.Find(material) >= 0)
        return -1;
    // One material can cover the whole surface, but a second needs a choice per polygon. The first
    // material therefore leaves eAllSame in place and the second switches it.
    if (materials->GetMappingMode() == E::eAllSame && direct.GetCount() >= 1)
        materials->SetMappingMode(E::eByPolygon);
    if (ZozScene* scene = GetScene())
        scene->AddMaterial(material);
    return direct.Add(material);
}

int ZozLayerContainer::GMI(const char* name, unsigned int, void* node) const
{
    ZozNode* holder = LegacyNode(node);
    return holder ? holder->GetMaterialIndex(name) : -1;
}

ZozSurfaceMaterial* ZozLayerContainer::GM(int index, unsigned int, void* node) const
{
    ZozNode* holder = LegacyNode(node);
    return holder ? holder->GetMaterial(index) : nullptr;
}

} // namespace zudavi
