// Translation between the two models of which material or texture a polygon uses: connections from the node
// that shows a geometry (what the newest files store) and the direct arrays of the geometry's material and
// texture layer elements (what older files store, as pointers or as indices into the node's list).

#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozlayerelementarray.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"

#include <type_traits>

namespace zudavi {

namespace {

// Moves material and texture assignments between a node's connected objects and the direct arrays
// of a geometry's layer elements. The Build and Reindex methods go from node to array: they look
// up each index value in the list of the geometry's first node and rewrite it as a position in the
// direct array. The Connect methods go the other way: they connect the direct array's objects to
// every node that shows the geometry and turn direct mode into index to direct. Both directions
// walk elements through GlueForEachElement and reach the typed arrays through
// GlueWithLayerElement. ConnectMaterials also swaps materials that carry an asset reference for
// plain placeholder objects, and destroys the originals only after the whole walk.
constexpr int kLayerMaterial = 4;
// The range is inclusive at both ends, so loops over the channels compare with <= and visit 17
// element types.
constexpr int kFirstTextureChannel = 14;
constexpr int kLastTextureChannel = 30;
// These values are cast straight to and from ZozLayerElement::EReferenceMode, so they must stay
// equal to that enum's values.
constexpr int kReferenceDirect = 0;
constexpr int kReferenceIndex = 1;
constexpr int kReferenceIndexToDirect = 2;
// A material with a string property of this name is replaced by a placeholder in ConnectMaterials,
// and the placeholder carries the string on under the same name.
constexpr const char* kAssetReferenceName = "DOROAssetReferenceID";

// The layer-element work the glue is made of, on the geometry's layers and the typed direct arrays.
template <typename T> T* GlueAttributeAs(ZozNodeAttribute& attribute)
{
    // The class check comes first because the static_cast does no checking of its own; an
    // attribute of another class gives null.
    return attribute.GetClassId().Is(T::ClassId) ? static_cast<T*>(&attribute) : nullptr;
}

// A material or texture element with the class of the objects its direct array holds; the element's own class
// decides the array's type, the type argument only names the channel.
template <typename Step> auto GlueWithLayerElement(ZozLayerElement& element, Step step)
{
    // The null pointer handed to the step is never dereferenced. Only its static type matters: a
    // step recovers the item class from it with remove_pointer_t.
    if (auto* material = dynamic_cast<ZozLayerElementMaterial*>(&element))
        return step(*material, static_cast<ZozSurfaceMaterial*>(nullptr));
    // The cast is to a reference, so an element that is neither a material nor a texture element
    // throws std::bad_cast instead of reaching the step.
    return step(dynamic_cast<ZozLayerElementTexture&>(element), static_cast<ZozTexture*>(nullptr));
}

int GlueGetLayerCount(ZozNodeAttribute& attribute, int type)
{
    // An attribute that is not a geometry has zero layers, so callers can loop over the result
    // without checking the class first.
    ZozGeometryBase* geometry = GlueAttributeAs<ZozGeometryBase>(attribute);
    return geometry ? geometry->GetLayerCount(ZozLayerElement::EType(type)) : 0;
}

ZozLayer* GlueGetLayer(ZozNodeAttribute& attribute, int index, int type)
{
    ZozGeometryBase* geometry = GlueAttributeAs<ZozGeometryBase>(attribute);
    return geometry ? geometry->GetLayer(index, ZozLayerElement::EType(type)) : nullptr;
}

ZozLayerElement* GlueGetLayerElement(ZozLayer& layer, int type)
{
    return layer.GetLayerElementOfType(ZozLayerElement::EType(type));
}

// Destroys the layer's element of the type and clears it in the layer.
void GlueDestroyLayerElement(ZozLayer& layer, int type)
{
    // The pointer is fetched before the slot is cleared, since afterwards the layer no longer
    // leads to the element. The slot is cleared before Destroy so that the layer does not point at
    // a destroyed element in between.
    ZozLayerElement* element = layer.GetLayerElementOfType(ZozLayerElement::EType(type));
    layer.SetLayerElementOfType(nullptr, ZozLayerElement::EType(type));
    if (element)
        element->Destroy();
}

int GlueGetReferenceMode(ZozLayerElement& element)
{
    return int(element.GetReferenceMode());
}

void GlueSetReferenceMode(ZozLayerElement& element, int mode)
{
    element.SetReferenceMode(ZozLayerElement::EReferenceMode(mode));
}

// A missing direct array raises std::runtime_error "ZozLayerElementArrayTemplate - mDirectArray is NULL".
int GlueGetDirectCount(ZozLayerElement& element, int)
{
    return GlueWithLayerElement(element, [](auto& typed, auto) { return typed.GetDirectArray().GetCount(); });
}

// The whole direct array under one read lock.
void GlueGetDirectObjects(ZozLayerElement& element, int, ZozArray<ZozObject*>& objects)
{
    // The objects are copied out and the lock released before returning, so callers can change
    // connections or the element while they walk the copy.
    GlueWithLayerElement(element, [&objects](auto& typed, auto) {
        auto& array = typed.GetDirectArray();
        objects.Clear();
        const int count = array.GetCount();
        // A null result leaves the output empty, and Release is then skipped because no lock
        // pointer was obtained.
        auto* items = array.GetLocked(ZozLayerElementArray::eReadLock);
        for (int i = 0; items && i < count; ++i)
            objects.Add(items[i]);
        if (items)
            array.Release(&items);
    });
}

int GlueFindDirect(ZozLayerElement& element, int, ZozObject* object)
{
    return GlueWithLayerElement(element, [object](auto& typed, auto selector) {
        using Item = std::remove_pointer_t<decltype(selector)>;
        // A null object, or one whose class does not fit the element's array, gives -1, the same
        // answer as an object that is not in the array.
        Item* item = object && object->GetClassId().Is(Item::ClassId) ? static_cast<Item*>(object) : nullptr;
        return item ? typed.GetDirectArray().Find(item) : -1;
    });
}

int GlueAddDirect(ZozLayerElement& element, int, ZozObject* object)
{
    return GlueWithLayerElement(element, [object](auto& typed, auto selector) {
        using Item = std::remove_pointer_t<decltype(selector)>;
        // The class check keeps an object of the wrong kind out of the typed array. Callers that
        // add in a loop must stop on -1, because the array has not grown.
        Item* item = object && object->GetClassId().Is(Item::ClassId) ? static_cast<Item*>(object) : nullptr;
        return item ? typed.GetDirectArray().Add(item) : -1;
    });
}

void GlueClearDirect(ZozLayerElement& element, int)
{
    GlueWithLayerElement(element, [](auto& typed, auto) { typed.GetDirectArray().Clear(); });
}

int GlueGetIndexCount(ZozLayerElement& element)
{
    return GlueWithLayerElement(element, [](auto& typed, auto) { return typed.GetIndexArray().GetCount(); });
}

int GlueGetIndexAt(ZozLayerElement& element, int index)
{
    return GlueWithLayerElement(element, [index](auto& typed, auto) { return typed.GetIndexArray().GetAt(index); });
}

void GlueSetIndexAt(ZozLayerElement& element, int index, int value)
{
    GlueWithLayerElement(element, [index, value](auto& typed, auto) { typed.GetIndexArray().SetAt(index, value); });
}

void GlueInsertIndexAt(ZozLayerElement& element, int index, int value)
{
    GlueWithLayerElement(element, [index, value](auto& typed, auto) { typed.GetIndexArray().InsertAt(index, value); });
}

// A null geometry sets no owner.
void GlueSetMaterialOwner(ZozLayerElement& element, ZozNodeAttribute* attribute, int instance)
{
    // The static_cast is unchecked, so the element must be a material element; ConnectMaterials
    // ensures this by walking only kLayerMaterial. An attribute that is not a geometry also sets a
    // null owner.
    static_cast<ZozLayerElementMaterial&>(element).SetOwner(
        attribute ? GlueAttributeAs<ZozGeometryBase>(*attribute) : nullptr, instance);
}

ZozNodeAttribute* GlueAttributeOf(ZozGeometry* geometry)
{
    // The scene lists geometries while nodes and class checks work on attributes, so the pointer
    // goes through the object view of the geometry. Null stays null.
    return geometry ? ZozObjectAs<ZozNodeAttribute>(ZozObjectOf(geometry)) : nullptr;
}

// The layer elements of one kind of a geometry, in layer order.
template <typename Visit> void GlueForEachElement(ZozNodeAttribute& geometry, int type, Visit&& visit)
{
    // The count is read once and the layers are looked up by number and type, so a visitor must
    // not remove elements of this type. GlueDestroyElements gathers the layers first for that
    // reason.
    const int layerCount = GlueGetLayerCount(geometry, type);
    for (int l = 0; l < layerCount; ++l) {
        ZozLayer* layer = GlueGetLayer(geometry, l, type);
        ZozLayerElement* element = layer ? GlueGetLayerElement(*layer, type) : nullptr;
        if (element)
            visit(*layer, *element);
    }
}

// The elements of one kind of every geometry some node shows, with that geometry's first node.
template <typename Visit> void GlueForEachShownElement(const ZozScene& scene, int type, Visit&& visit)
{
    for (int g = 0; g < scene.GetGeometryCount(); ++g) {
        ZozNodeAttribute* geometry = GlueAttributeOf(scene.GetGeometry(g));
        // Only the first node is consulted, even when several nodes share the geometry: a direct
        // array has one set of positions for all of them. A geometry that no node shows is
        // skipped.
        ZozNode* node = geometry ? geometry->GetNode(0) : nullptr;
        if (node)
            GlueForEachElement(*geometry, type, [&](ZozLayer&, ZozLayerElement& element) { visit(*node, element); });
    }
}

// Every element of the kind loses its place in its layer and is released.
void GlueDestroyElements(ZozNodeAttribute& geometry, int type)
{
    const int layerCount = GlueGetLayerCount(geometry, type);
    // All layers are collected before the first element is destroyed, because the lookup by number
    // and type could give other layers once an element is gone.
    ZozArray<ZozLayer*> layers;
    for (int l = 0; l < layerCount; ++l)
        if (ZozLayer* layer = GlueGetLayer(geometry, l, type))
            layers.Add(layer);
    for (int l = 0; l < layers.GetCount(); ++l)
        GlueDestroyLayerElement(*layers[l], type);
}

ZozObject* GlueNodeTexture(ZozNode& node, int index)
{
    // A slot already marked -1 ends here and stays -1 when it is reindexed.
    if (index < 0)
        return nullptr;
    // The index counts textures only: with a material, texture A and texture B connected in that
    // order, index 1 is B.
    const ZozCriteria textures = ZozCriteria::ObjectType(ZozTexture::ClassId);
    return index < node.mRootProperty.GetSrcObjectCount(textures) ? node.mRootProperty.GetSrcObject(textures, index)
                                                                  : nullptr;
}

ZozObject* GlueNodeMaterial(ZozNode& node, int index)
{
    // The range check turns a stale index, such as 3 on a node with two materials, into null,
    // which GlueReindex records as -1.
    return index >= 0 && index < node.GetMaterialCount() ? ZozObjectOf(node.GetMaterial(index)) : nullptr;
}

// Each index slot names the node's object at its value; the object's place in the direct array (appended
// when absent) replaces the value, and -1 marks a value that leads nowhere.
template <typename Lookup> void GlueReindex(ZozLayerElement& element, int type, ZozNode& node, Lookup&& lookup)
{
    // With materials M0, M1, M2 on the node, an empty direct array and slots {2, 0, 2}, M2 is
    // appended at 0 and M0 at 1, and the second 2 finds M2 again. The slots become {0, 1, 0} and
    // the array holds M2, M0.
    const int slots = GlueGetIndexCount(element);
    for (int i = 0; i < slots; ++i) {
        ZozObject* object = lookup(node, GlueGetIndexAt(element, i));
        if (!object) {
            GlueSetIndexAt(element, i, -1);
            continue;
        }
        // Searching before adding keeps an object used by many slots at one place in the array.
        int position = GlueFindDirect(element, type, object);
        if (position < 0)
            position = GlueAddDirect(element, type, object);
        // If the add was refused, position is -1 here and the slot is marked like one that leads
        // nowhere.
        GlueSetIndexAt(element, i, position);
    }
}

void GlueReindexMaterial(ZozLayerElement& element, ZozNode& node)
{
    // The mode changes even when there are no index slots, so ReindexMaterialConnections passes
    // over the element the next time.
    GlueSetReferenceMode(element, kReferenceIndexToDirect);
    GlueReindex(element, kLayerMaterial, node, GlueNodeMaterial);
}

void GlueConnectSource(ZozNode& node, ZozObject* object)
{
    // The check avoids a second connection when several layers or slots use the same object; null
    // entries of a direct array are ignored.
    if (object && !node.mRootProperty.IsConnectedSrcObject(object))
        node.mRootProperty.ConnectSrcObject(object);
}

// Direct mode becomes index to direct with the identity indices in front of the index array.
void GlueIdentityIndices(ZozLayerElement& element, int type)
{
    // With two direct objects and an index array {7}, inserting 0 at 0 and 1 at 1 gives {0, 1, 7}:
    // slot i names direct object i, and older entries move back.
    GlueSetReferenceMode(element, kReferenceIndexToDirect);
    const int count = GlueGetDirectCount(element, type);
    for (int i = 0; i < count; ++i)
        GlueInsertIndexAt(element, i, i);
}

} // namespace

void ZozScene::ReindexMaterialConnections()
{
    GlueForEachShownElement(*this, kLayerMaterial, [&](ZozNode& node, ZozLayerElement& element) {
        // Elements in direct or index-to-direct mode are left alone here;
        // BuildMaterialLayersDirectArray handles those too.
        if (GlueGetReferenceMode(element) == kReferenceIndex)
            GlueReindexMaterial(element, node);
    });
}

void ZozScene::BuildMaterialLayersDirectArray()
{
    GlueForEachShownElement(*this, kLayerMaterial, [&](ZozNode& node, ZozLayerElement& element) {
        const int mode = GlueGetReferenceMode(element);
        // Both index modes are treated alike: the slot values are read as positions in the node's
        // material list.
        if (mode == kReferenceIndex || mode == kReferenceIndexToDirect) {
            GlueReindexMaterial(element, node);
        } else if (mode == kReferenceDirect) {
            // Continues from the array's present length: with one entry and three node materials,
            // only materials 1 and 2 are added. Entries already there are taken to stand in the
            // node's order.
            for (int count = GlueGetDirectCount(element, kLayerMaterial); count < node.GetMaterialCount();
                 count = GlueGetDirectCount(element, kLayerMaterial)) {
                // A refused add leaves the count unchanged, so without the break the loop would
                // retry the same material forever.
                if (GlueAddDirect(element, kLayerMaterial, GlueNodeMaterial(node, count)) < 0)
                    break;
            }
        }
    });
}

void ZozScene::BuildTextureLayersDirectArray()
{
    for (int g = 0; g < GetGeometryCount(); ++g) {
        ZozGeometry* geometry = GetGeometry(g);
        ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
        // A geometry without a first node has no texture list to look indices up in, so its
        // channels are not visited.
        if (!attribute || !attribute->GetNode(0))
            continue;
        for (int channel = kFirstTextureChannel; channel <= kLastTextureChannel; ++channel)
            BuildTextureLayersDirectArrayForLayerType(geometry, channel);
    }
}

void ZozScene::BuildTextureLayersDirectArrayForLayerType(ZozGeometry* geometry, int channel)
{
    // The checks are repeated here because the method can also be called on its own, with a null
    // or unshown geometry.
    ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
    ZozNode* node = attribute ? attribute->GetNode(0) : nullptr;
    if (!node)
        return;
    GlueForEachElement(*attribute, channel, [&](ZozLayer&, ZozLayerElement& element) {
        const int mode = GlueGetReferenceMode(element);
        if (mode == kReferenceIndex || mode == kReferenceIndexToDirect) {
            // The direct array's presence is checked up front, so a missing one fails before any slot changes.
            GlueGetDirectCount(element, channel);
            GlueReindex(element, channel, *node, GlueNodeTexture);
            // The mode changes only after the slots are rewritten, so an exception on the way
            // leaves the old mode in place.
            GlueSetReferenceMode(element, kReferenceIndexToDirect);
        } else if (mode == kReferenceDirect && channel == kFirstTextureChannel) {
            // Direct arrays are topped up only on the first texture channel; the others keep what
            // they hold. The loop ends when the node has no texture at position count.
            for (int count = GlueGetDirectCount(element, channel); GlueNodeTexture(*node, count);
                 count = GlueGetDirectCount(element, channel)) {
                if (GlueAddDirect(element, channel, GlueNodeTexture(*node, count)) < 0)
                    break;
            }
        }
    });
}

void ZozScene::ConnectMaterials()
{
    // Parallel arrays: replacements[i] stands in for replaced[i]. They span all geometries, so a
    // material shared by many nodes gets a single placeholder.
    ZozArray<ZozObject*> replaced;
    ZozArray<ZozObject*> replacements;

    for (int g = 0; g < GetGeometryCount(); ++g) {
        ZozNodeAttribute* geometry = GlueAttributeOf(GetGeometry(g));
        if (!geometry)
            continue;
        const int instanceCount = geometry->GetNodeCount();
        // No node is left to receive connections, so the material elements are destroyed rather
        // than converted.
        if (instanceCount == 0) {
            GlueDestroyElements(*geometry, kLayerMaterial);
            continue;
        }
        for (int j = 0; j < instanceCount; ++j) {
            ZozNode* node = geometry->GetNode(j);
            if (!node)
                continue;
            GlueForEachElement(*geometry, kLayerMaterial, [&](ZozLayer&, ZozLayerElement& element) {
                GlueSetMaterialOwner(element, nullptr, 0);
                // Counted while the element has no owner; a zero here makes the end of this visit
                // empty the direct array again.
                const int ownCount = GlueGetDirectCount(element, kLayerMaterial);
                // The reads that follow are made with the geometry as owner and this instance
                // number, so each node is handled through its own instance.
                GlueSetMaterialOwner(element, geometry, j);
                if (GlueGetReferenceMode(element) == kReferenceDirect)
                    GlueIdentityIndices(element, kLayerMaterial);

                // The mode is read again so that an element just converted from direct takes this
                // branch too. On later instances it already has the new mode, so the identity
                // indices are inserted once.
                if (GlueGetReferenceMode(element) == kReferenceIndexToDirect) {
                    ZozArray<ZozObject*> direct;
                    GlueGetDirectObjects(element, kLayerMaterial, direct);
                    const int n = direct.GetCount();
                    for (int k = 0; k < n; ++k)
                        GlueConnectSource(*node, direct[k]);

                    // The walk replaces materials in the node's list as it goes: it reads a copy taken before,
                    // so the material after a replaced one is not skipped.
                    ZozArray<ZozObject*> materials;
                    // Covers the first n positions of the node's list; positions past its end give
                    // null entries, which the next loop skips.
                    for (int i = 0; i < n; ++i)
                        materials.Add(GlueNodeMaterial(*node, i));
                    for (int i = 0; i < n; ++i) {
                        ZozObject* material = materials[i];
                        if (!material)
                            continue;
                        const int known = replaced.Find(material);
                        // Replaced earlier, through another node or layer: the same placeholder is
                        // connected. The link to the old material may remain for now; the loop at
                        // the end cuts it.
                        if (known >= 0) {
                            GlueConnectSource(*node, replacements[known]);
                            continue;
                        }
                        ZozProperty reference(
                            material->mRootProperty.GetPropertyHandle().Find(kAssetReferenceName, true));
                        // Only a valid property of string type marks a material for replacement,
                        // since its value is read as a string below.
                        if (!reference.IsValid() || reference.GetPropertyDataType().GetType() != eZozString)
                            continue;
                        const ZozString value = reference.Get<ZozString>();
                        ZozObject* placeholder = ZozObject::Create(this, material->GetName());
                        // If no placeholder can be made, the material stays connected and is not
                        // listed, so it is not destroyed either.
                        if (!placeholder)
                            continue;
                        ZozProperty held = ZozProperty::Create(placeholder, ZozStringDT, kAssetReferenceName);
                        held.Set(value);
                        // The material is only unhooked from this node here. It must stay alive,
                        // because other nodes and direct arrays may still refer to it and later
                        // visits compare against its pointer.
                        node->mRootProperty.DisconnectSrcObject(material);
                        replaced.Add(material);
                        replacements.Add(placeholder);
                        node->mRootProperty.ConnectSrcObject(placeholder);
                    }
                }

                // The array held nothing without an owner, so it is emptied again, with the owner
                // removed first to match the state it was counted in.
                if (ownCount == 0) {
                    GlueSetMaterialOwner(element, nullptr, 0);
                    GlueClearDirect(element, kLayerMaterial);
                }
                // Whatever instance was just visited, the element is left owned by the geometry
                // with instance 0.
                GlueSetMaterialOwner(element, geometry, 0);
            });
        }
    }

    // Runs after all geometries, when no walk needs the old pointers. Each material is listed
    // once, so it is destroyed once, after its remaining connections on both sides are cut.
    for (int r = 0; r < replaced.GetCount(); ++r) {
        ZozObject* material = replaced[r];
        material->mRootProperty.DisconnectAllDstObject();
        material->mRootProperty.DisconnectAllSrcObject();
        material->Destroy(false);
    }
}

void ZozScene::ConnectTextures()
{
    for (int g = 0; g < GetGeometryCount(); ++g) {
        ZozGeometry* geometry = GetGeometry(g);
        ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
        if (!attribute)
            continue;
        const int instanceCount = attribute->GetNodeCount();
        if (instanceCount == 0) {
            // As with materials, a geometry no node shows loses its texture elements, here on each
            // channel in turn.
            for (int channel = kFirstTextureChannel; channel <= kLastTextureChannel; ++channel)
                GlueDestroyElements(*attribute, channel);
            continue;
        }
        for (int j = 0; j < instanceCount; ++j) {
            ZozNode* node = attribute->GetNode(j);
            // A null node makes the loop condition false at once, so that instance is skipped.
            for (int channel = kFirstTextureChannel; node && channel <= kLastTextureChannel; ++channel)
                ConnectTextureLayerElement(geometry, channel, node);
        }
    }
}

void ZozScene::ConnectTextureLayerElement(ZozGeometry* geometry, int channel, ZozNode* node)
{
    ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
    if (!attribute || !node)
        return;
    GlueForEachElement(*attribute, channel, [&](ZozLayer&, ZozLayerElement& element) {
        // Direct elements gain identity indices and index-to-direct ones go on as they are. For
        // other modes the return leaves only this visit; the walk continues with the next layer.
        const int mode = GlueGetReferenceMode(element);
        if (mode == kReferenceDirect)
            GlueIdentityIndices(element, channel);
        else if (mode != kReferenceIndexToDirect)
            return;
        ZozArray<ZozObject*> direct;
        GlueGetDirectObjects(element, channel, direct);
        for (int k = 0; k < direct.GetCount(); ++k)
            GlueConnectSource(*node, direct[k]);
        // Slots that point past the direct array are marked -1: with two objects, {0, 1, 2}
        // becomes {0, 1, -1}. Identity indices fit by construction, but older entries pushed
        // behind them may not.
        const int count = direct.GetCount();
        const int slots = GlueGetIndexCount(element);
        for (int i = 0; i < slots; ++i)
            if (GlueGetIndexAt(element, i) >= count)
                GlueSetIndexAt(element, i, -1);
    });
}

} // namespace zudavi
