// Translation between the two models of which material or texture a polygon uses: connections from the node
// that shows a geometry (what the newest files store) and the direct arrays of the geometry's material and
// texture layer elements (what older files store, as pointers or as indices into the node's list). Layer
// elements live a layer above the scene graph, so every access goes through the scene services.

#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"

namespace zudavi {

namespace {

// Both texture bounds are inclusive, so a loop from 14 to 30 visits 17 channels for each geometry.
constexpr int kLayerMaterial = 4;
constexpr int kFirstTextureChannel = 14;
constexpr int kLastTextureChannel = 30;
constexpr int kReferenceDirect = 0;
constexpr int kReferenceIndex = 1;
constexpr int kReferenceIndexToDirect = 2;
constexpr const char* kAssetReferenceName = "DOROAssetReferenceID";

// The service table is all or nothing. One missing entry gives null and the passes below return
// before touching any element, so no geometry is left half translated. Code past this check calls
// the entries without testing them, so a service newly used here has to join the list.
const ZozSceneServices* GlueServices()
{
    const ZozSceneServices& services = ZozServices<ZozSceneServices>::Get();
    const bool complete = services.mGetLayerCount && services.mGetLayer && services.mGetLayerElement &&
                          services.mDestroyLayerElement && services.mGetReferenceMode && services.mSetReferenceMode &&
                          services.mGetDirectCount && services.mGetDirectObjects && services.mFindDirect &&
                          services.mAddDirect && services.mClearDirect && services.mGetIndexCount &&
                          services.mGetIndexAt && services.mSetIndexAt && services.mInsertIndexAt &&
                          services.mSetMaterialOwner;
    return complete ? &services : nullptr;
}

// A null geometry gives null, so callers need to test only the result.
ZozNodeAttribute* GlueAttributeOf(ZozGeometry* geometry)
{
    return geometry ? ZozObjectAs<ZozNodeAttribute>(ZozObjectOf(geometry)) : nullptr;
}

// The layer elements of one kind of a geometry, in layer order.
template <typename Visit>
void GlueForEachElement(const ZozSceneServices& services, ZozNodeAttribute& geometry, int type, Visit&& visit)
{
    // The count is read once, so a visitor may change elements but must not add or remove layers
    // of this kind while the walk runs.
    const int layerCount = services.mGetLayerCount(geometry, type);
    for (int l = 0; l < layerCount; ++l) {
        ZozLayer* layer = services.mGetLayer(geometry, l, type);
        ZozLayerElement* element = layer ? services.mGetLayerElement(*layer, type) : nullptr;
        // A layer may lack an element of this kind; it is passed over and the walk goes on.
        if (element)
            visit(*layer, *element);
    }
}

// The elements of one kind of every geometry some node shows, with that geometry's first node.
template <typename Visit>
void GlueForEachShownElement(const ZozSceneServices& services, const ZozScene& scene, int type, Visit&& visit)
{
    for (int g = 0; g < scene.GetGeometryCount(); ++g) {
        ZozNodeAttribute* geometry = GlueAttributeOf(scene.GetGeometry(g));
        // Only the first node counts here. A geometry shown by three nodes is visited once, and
        // its indices are resolved against the lists of node 0. A geometry that no node shows is
        // skipped.
        ZozNode* node = geometry ? geometry->GetNode(0) : nullptr;
        if (node)
            GlueForEachElement(services, *geometry, type,
                               [&](ZozLayer&, ZozLayerElement& element) { visit(*node, element); });
    }
}

// Every element of the kind loses its place in its layer and is released.
void GlueDestroyElements(const ZozSceneServices& services, ZozNodeAttribute& geometry, int type)
{
    const int layerCount = services.mGetLayerCount(geometry, type);
    // The layers are gathered before the first element is destroyed, because they are looked up by
    // a position within this kind, and removing elements during that lookup could shift the
    // positions.
    ZozArray<ZozLayer*> layers;
    for (int l = 0; l < layerCount; ++l)
        if (ZozLayer* layer = services.mGetLayer(geometry, l, type))
            layers.Add(layer);
    for (int l = 0; l < layers.GetCount(); ++l)
        services.mDestroyLayerElement(*layers[l], type);
}

ZozObject* GlueNodeTexture(ZozNode& node, int index)
{
    if (index < 0)
        return nullptr;
    // The index counts textures only, so other objects connected to the node do not shift it. An
    // index past the last texture gives null, which the direct fill in
    // BuildTextureLayersDirectArrayForLayerType uses as its end condition.
    const ZozCriteria textures = ZozCriteria::ObjectType(ZozClassRegistry::FindClass("ZozTexture"));
    return index < node.mRootProperty.GetSrcObjectCount(textures) ? node.mRootProperty.GetSrcObject(textures, index)
                                                                  : nullptr;
}

ZozObject* GlueNodeMaterial(ZozNode& node, int index)
{
    // Negative and too large indices both give null, which GlueReindex turns into -1.
    return index >= 0 && index < node.GetMaterialCount() ? ZozObjectOf(node.GetMaterial(index)) : nullptr;
}

// Each index slot names the node's object at its value; the object's place in the direct array (appended
// when absent) replaces the value, and -1 marks a value that leads nowhere.
template <typename Lookup>
void GlueReindex(const ZozSceneServices& services, ZozLayerElement& element, int type, ZozNode& node, Lookup&& lookup)
{
    // With an empty direct array and slots 2, 0, 2, the first slot appends object 2 at place 0,
    // the second appends object 0 at place 1, and the third finds object 2 again, leaving 0, 1, 0.
    // The values must still be positions in the node's list when this starts, since the results
    // overwrite them.
    const int slots = services.mGetIndexCount(element);
    for (int i = 0; i < slots; ++i) {
        ZozObject* object = lookup(node, services.mGetIndexAt(element, i));
        if (!object) {
            services.mSetIndexAt(element, i, -1);
            continue;
        }
        int position = services.mFindDirect(element, type, object);
        if (position < 0)
            position = services.mAddDirect(element, type, object);
        services.mSetIndexAt(element, i, position);
    }
}

void GlueReindexMaterial(const ZozSceneServices& services, ZozLayerElement& element, ZozNode& node)
{
    // Whatever index mode the element had, it ends in the one where slots point into the direct
    // array, which is what the rewritten values mean.
    services.mSetReferenceMode(element, kReferenceIndexToDirect);
    GlueReindex(services, element, kLayerMaterial, node, GlueNodeMaterial);
}

void GlueConnectSource(ZozNode& node, ZozObject* object)
{
    // The test makes repeated calls harmless: an object that several elements or slots share is
    // connected to the node once, at its first appearance. Null entries of a direct array are
    // dropped here.
    if (object && !node.mRootProperty.IsConnectedSrcObject(object))
        node.mRootProperty.ConnectSrcObject(object);
}

// Direct mode becomes index to direct with the identity indices in front of the index array.
void GlueIdentityIndices(const ZozSceneServices& services, ZozLayerElement& element, int type)
{
    // Three direct objects give the slots 0, 1, 2, so slot i still means object i. The mode change
    // also keeps this from running twice on an element: the pass for the next node no longer finds
    // direct mode.
    services.mSetReferenceMode(element, kReferenceIndexToDirect);
    const int count = services.mGetDirectCount(element, type);
    for (int i = 0; i < count; ++i)
        services.mInsertIndexAt(element, i, i);
}

} // namespace

void ZozScene::ReindexMaterialConnections()
{
    const ZozSceneServices* services = GlueServices();
    if (!services)
        return;
    GlueForEachShownElement(*services, *this, kLayerMaterial, [&](ZozNode& node, ZozLayerElement& element) {
        // Elements in the other modes are left alone, and a converted element no longer matches,
        // so a second call does not rewrite its slots.
        if (services->mGetReferenceMode(element) == kReferenceIndex)
            GlueReindexMaterial(*services, element, node);
    });
}

void ZozScene::BuildMaterialLayersDirectArray()
{
    const ZozSceneServices* services = GlueServices();
    if (!services)
        return;
    GlueForEachShownElement(*services, *this, kLayerMaterial, [&](ZozNode& node, ZozLayerElement& element) {
        const int mode = services->mGetReferenceMode(element);
        // Both index modes are resolved through the node's material list, not through what the
        // direct array already holds.
        if (mode == kReferenceIndex || mode == kReferenceIndexToDirect) {
            GlueReindexMaterial(*services, element, node);
        } else if (mode == kReferenceDirect) {
            // Only the tail is filled. With one direct entry and three node materials, materials 1
            // and 2 are appended; entries already there are neither compared nor replaced.
            for (int count = services->mGetDirectCount(element, kLayerMaterial); count < node.GetMaterialCount();
                 count = services->mGetDirectCount(element, kLayerMaterial)) {
                // A failed append leaves the count as it was, so without the break the loop would
                // try the same material forever.
                if (services->mAddDirect(element, kLayerMaterial, GlueNodeMaterial(node, count)) < 0)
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
        if (!attribute || !attribute->GetNode(0))
            continue;
        for (int channel = kFirstTextureChannel; channel <= kLastTextureChannel; ++channel)
            BuildTextureLayersDirectArrayForLayerType(geometry, channel);
    }
}

void ZozScene::BuildTextureLayersDirectArrayForLayerType(ZozGeometry* geometry, int channel)
{
    const ZozSceneServices* services = GlueServices();
    ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
    ZozNode* node = attribute ? attribute->GetNode(0) : nullptr;
    // The services are checked here and not in the caller that loops over the channels, so this
    // method can also be called alone for one channel.
    if (!services || !node)
        return;
    GlueForEachElement(*services, *attribute, channel, [&](ZozLayer&, ZozLayerElement& element) {
        const int mode = services->mGetReferenceMode(element);
        if (mode == kReferenceIndex || mode == kReferenceIndexToDirect) {
            // The direct array's presence is checked up front, so a missing one fails before any slot changes.
            services->mGetDirectCount(element, channel);
            // Slot values are read as positions among the node's textures, whatever their channel.
            GlueReindex(*services, element, channel, *node, GlueNodeTexture);
            services->mSetReferenceMode(element, kReferenceIndexToDirect);
        } else if (mode == kReferenceDirect && channel == kFirstTextureChannel) {
            // The node has a single texture list that does not tell channels apart, so in direct
            // mode only the first channel receives it. The fill starts at the current direct count
            // and stops when the node has no texture at that position.
            for (int count = services->mGetDirectCount(element, channel); GlueNodeTexture(*node, count);
                 count = services->mGetDirectCount(element, channel)) {
                if (services->mAddDirect(element, channel, GlueNodeTexture(*node, count)) < 0)
                    break;
            }
        }
    });
}

void ZozScene::ConnectMaterials()
{
    const ZozSceneServices* services = GlueServices();
    if (!services)
        return;
    // The two arrays run in parallel: replacements[r] stands in for replaced[r]. They live across
    // all geometries, so a material used by several nodes gets one placeholder, and the old
    // materials stay alive until the walk is over.
    ZozArray<ZozObject*> replaced;
    ZozArray<ZozObject*> replacements;

    for (int g = 0; g < GetGeometryCount(); ++g) {
        ZozNodeAttribute* geometry = GlueAttributeOf(GetGeometry(g));
        if (!geometry)
            continue;
        const int instanceCount = geometry->GetNodeCount();
        if (instanceCount == 0) {
            // With no node to carry connections, the material elements are removed instead of
            // translated.
            GlueDestroyElements(*services, *geometry, kLayerMaterial);
            continue;
        }
        for (int j = 0; j < instanceCount; ++j) {
            ZozNode* node = geometry->GetNode(j);
            if (!node)
                continue;
            GlueForEachElement(*services, *geometry, kLayerMaterial, [&](ZozLayer&, ZozLayerElement& element) {
                // The count is taken with no owner set and before the owner is assigned, because
                // it decides at the end of this visit whether the direct array is emptied again.
                services->mSetMaterialOwner(element, nullptr, 0);
                const int ownCount = services->mGetDirectCount(element, kLayerMaterial);
                // The direct array is read on behalf of instance j, so each node showing the
                // geometry is handled in its own turn.
                services->mSetMaterialOwner(element, geometry, j);
                if (services->mGetReferenceMode(element) == kReferenceDirect)
                    GlueIdentityIndices(*services, element, kLayerMaterial);

                // The mode is read again because the step above may just have changed it. Elements
                // in plain index mode pass through without new connections.
                if (services->mGetReferenceMode(element) == kReferenceIndexToDirect) {
                    ZozArray<ZozObject*> direct;
                    services->mGetDirectObjects(element, kLayerMaterial, direct);
                    const int n = direct.GetCount();
                    for (int k = 0; k < n; ++k)
                        GlueConnectSource(*node, direct[k]);

                    // The walk replaces materials in the node's list as it goes: it reads a copy taken before,
                    // so the material after a replaced one is not skipped.
                    ZozArray<ZozObject*> materials;
                    // The copy has n entries; where the node has fewer materials the rest are null
                    // and are skipped below.
                    for (int i = 0; i < n; ++i)
                        materials.Add(GlueNodeMaterial(*node, i));
                    for (int i = 0; i < n; ++i) {
                        ZozObject* material = materials[i];
                        if (!material)
                            continue;
                        // A material already replaced through another node gets the same
                        // placeholder here. Its old connection to this node is not cut now; the
                        // final loop cuts it together with the others.
                        const int known = replaced.Find(material);
                        if (known >= 0) {
                            GlueConnectSource(*node, replacements[known]);
                            continue;
                        }
                        ZozProperty reference(
                            material->mRootProperty.GetPropertyHandle().Find(kAssetReferenceName, true));
                        // Only a material carrying the reference as a string is replaced; the rest
                        // stay connected as they are.
                        if (!reference.IsValid() || reference.GetPropertyDataType().GetType() != eZozString)
                            continue;
                        const ZozString value = reference.Get<ZozString>();
                        ZozObject* placeholder = ZozObject::Create(this, material->GetName());
                        // The original is disconnected only after this test, so a failed creation
                        // leaves the node with its material.
                        if (!placeholder)
                            continue;
                        ZozProperty held = ZozProperty::Create(placeholder, ZozStringDT, kAssetReferenceName);
                        held.Set(value);
                        node->mRootProperty.DisconnectSrcObject(material);
                        // Both lists must grow together, or the lookup above would return the
                        // wrong placeholder.
                        replaced.Add(material);
                        replacements.Add(placeholder);
                        node->mRootProperty.ConnectSrcObject(placeholder);
                    }
                }

                if (ownCount == 0) {
                    // The owner is dropped first, so the clear runs under the same condition as
                    // the count that was zero.
                    services->mSetMaterialOwner(element, nullptr, 0);
                    services->mClearDirect(element, kLayerMaterial);
                }
                // Whichever instance was handled last, the element is left with the geometry's
                // instance 0 as owner.
                services->mSetMaterialOwner(element, geometry, 0);
            });
        }
    }

    // Destruction waits until here because nodes and direct arrays visited later may still lead to
    // a replaced material. Its connections are cut in both directions before it is destroyed.
    for (int r = 0; r < replaced.GetCount(); ++r) {
        ZozObject* material = replaced[r];
        material->mRootProperty.DisconnectAllDstObject();
        material->mRootProperty.DisconnectAllSrcObject();
        material->Destroy(false);
    }
}

void ZozScene::ConnectTextures()
{
    const ZozSceneServices* services = GlueServices();
    if (!services)
        return;
    for (int g = 0; g < GetGeometryCount(); ++g) {
        ZozGeometry* geometry = GetGeometry(g);
        ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
        if (!attribute)
            continue;
        const int instanceCount = attribute->GetNodeCount();
        if (instanceCount == 0) {
            for (int channel = kFirstTextureChannel; channel <= kLastTextureChannel; ++channel)
                GlueDestroyElements(*services, *attribute, channel);
            continue;
        }
        for (int j = 0; j < instanceCount; ++j) {
            ZozNode* node = attribute->GetNode(j);
            // The node is tested in the loop condition, so a null instance skips all its channels.
            for (int channel = kFirstTextureChannel; node && channel <= kLastTextureChannel; ++channel)
                ConnectTextureLayerElement(geometry, channel, node);
        }
    }
}

void ZozScene::ConnectTextureLayerElement(ZozGeometry* geometry, int channel, ZozNode* node)
{
    const ZozSceneServices* services = GlueServices();
    ZozNodeAttribute* attribute = GlueAttributeOf(geometry);
    if (!services || !attribute || !node)
        return;
    GlueForEachElement(*services, *attribute, channel, [&](ZozLayer&, ZozLayerElement& element) {
        // Plain index mode leaves at once; the other two modes continue as index to direct, and
        // direct mode first gains its identity slots.
        const int mode = services->mGetReferenceMode(element);
        if (mode == kReferenceDirect)
            GlueIdentityIndices(*services, element, channel);
        else if (mode != kReferenceIndexToDirect)
            return;
        ZozArray<ZozObject*> direct;
        services->mGetDirectObjects(element, channel, direct);
        for (int k = 0; k < direct.GetCount(); ++k)
            GlueConnectSource(*node, direct[k]);
        // Slots pointing past the direct array are marked -1. With two direct textures, the slots
        // 0, 1, 2 become 0, 1, -1, while slots that are already negative stay as they are.
        const int count = direct.GetCount();
        const int slots = services->mGetIndexCount(element);
        for (int i = 0; i < slots; ++i)
            if (services->mGetIndexAt(element, i) >= count)
                services->mSetIndexAt(element, i, -1);
    });
}

} // namespace zudavi
