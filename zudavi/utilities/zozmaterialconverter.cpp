/*
 * Moves texture assignments between two forms: texture elements on geometry layers, read per
 * polygon, and textures connected to the channel properties of a node's materials. Towards
 * materials, a node is validated, its elements are brought to one mapping, each polygon's layers
 * are folded into a LayerConfig, and distinct configurations become material clones before the
 * texture elements are removed. The way back reads the channel properties and spreads their
 * textures over layers again, matching UV sets by name. The tables behind mImpl outlive a single
 * node, so nodes share clones and layered textures, and replaced layered textures wait in a list
 * until the call ends.
 */
#include "zudavi/utilities/zozmaterialconverter.h"

#include <cstring>
#include <vector>

#include "zudavi/base/zozhashmap.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

using LayerConfig = ZozMaterialConverter::LayerConfig;
using E = ZozLayerElement;
using LETBlend = ZozLayerElementTexture::EBlendMode;

// Stands for a channel without a texture, for a channel whose blending has moved into a layered
// texture, and for a blend value out of range.
const int kMcNormalBlend = 5;
const int kMcTableBuckets = 30;
// Layered textures nest; a file can make them nest in a cycle.
const int kMcMaxNesting = 32;

// One-at-a-time mixing of bytes taken as signed, then the finish.
uint32_t McMixBytes(uint32_t h, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Sign extension makes bytes from 0x80 up subtract. From h = 0, byte 0xFF gives
        // 0xFFFFFFFF, then 0xFFFFFBFF after the shifted add, then 0xFFFF0400 after the xor.
        h += uint32_t(int32_t(int8_t(bytes[i])));
        h += h << 10;
        h ^= h >> 16;
    }
    // The state is returned unfinished so that several buffers can be chained; McFinish must be
    // applied once, after the last one.
    return h;
}
// Zero stays zero through these steps, so an empty or all-cancelling input hashes to 0.
uint32_t McFinish(uint32_t h)
{
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

// Checked downcast: a null object or one whose class id fails the test gives null, so callers can
// test and use the result in one step.
template <typename T> T* McAs(ZozObject* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

// Channels count from 0 to sChannelCount - 1; channel 3, for instance, is the element type
// sTypeTextureStartIndex + 3.
E::EType McChannelType(int channel)
{
    return E::EType(E::sTypeTextureStartIndex + channel);
}

// Bounded reads: an entry beyond the end of an index array counts as -1, beyond a direct array as null.
int McIndexAt(const ZozLayerElementArrayTemplate<int>& indices, int at)
{
    // The -1 is also the stored mark for "nothing assigned", so a short array reads as unassigned
    // at its tail: with 4 entries, position 4 gives -1.
    return at >= 0 && at < indices.GetCount() ? indices.GetAt(at) : -1;
}
template <typename T> T McDirectAt(const ZozLayerElementArrayTemplate<T>& direct, int at)
{
    return at >= 0 && at < direct.GetCount() ? direct.GetAt(at) : T{};
}

// Looks the channel's property up by name on the material. A material type may lack a channel, so
// callers test IsValid before using the result.
ZozProperty McChannelProperty(ZozObject* material, int channel)
{
    return ZozProperty(
        material->mRootProperty.GetPropertyHandle().Find(E::GetTextureChannelName(McChannelType(channel)), true));
}

int McClampBlend(int mode)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes a huge number and falls
    // back to 5, 30 passes, 31 falls back to 5.
    return unsigned(mode) < 31u ? mode : kMcNormalBlend;
}

} // namespace

// State kept between nodes. The scene-wide conversion empties both tables at its start;
// single-node calls keep adding to them, which lets consecutive calls share results.
class ZozMaterialConverter_Impl
{
public:
    struct LayeredTexPtrComparator
    {
        // Comparing pointers first settles identity and the case of two nulls before anything is
        // dereferenced; otherwise the contents decide.
        bool operator()(ZozLayeredTexture* a, ZozLayeredTexture* b) const { return a == b || *a == *b; }
    };

    // Maps a configuration to the material clone built for it, so a second node with the same
    // configuration gets the same clone.
    ZozHashMap<LayerConfig, ZozSurfaceMaterial*, ZozMaterialConverter::LayerConfigHash> mMaterialTable{kMcTableBuckets};
    // The key is the layered texture chosen to represent its equals. The value is a constant 1 and
    // carries no information.
    ZozHashMap<ZozLayeredTexture*, int, ZozMaterialConverter::LayeredTextureHash, LayeredTexPtrComparator>
        mLayeredTextureTable{kMcTableBuckets};
    // Layered textures replaced by an equal one; destroyed once no element can name them any more.
    ZozArray<ZozLayeredTexture*> mDuplicates;
};

ZozMaterialConverter::LayerConfig::LayerConfig()
{
    // Byte-wise comparison and hashing: every byte is set.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // These are the values GetTextures writes for a channel without an element, so an untouched
    // channel and an empty one compare equal.
    for (int32_t& mode : mBlendModes)
        mode = kMcNormalBlend;
}

bool ZozMaterialConverter::LayerConfig::operator==(const LayerConfig& other) const
{
    // Materials and textures are compared by address, and mMaterialIndex takes part too: the same
    // textures under two different material indices are two configurations.
    return std::memcmp(this, &other, sizeof *this) == 0;
}

uint32_t ZozMaterialConverter::LayerConfigHash::operator()(const LayerConfig& config) const
{
    // Hashes exactly the bytes operator== compares, so equal configurations get equal hashes.
    // Padding counts in both, which is why the constructor clears the whole object first.
    return McFinish(McMixBytes(0, reinterpret_cast<const unsigned char*>(&config), sizeof config));
}

// Hashes the addresses of the connected textures in connection order. Blend modes stay out, so
// textures that differ only there share a hash and are told apart by the comparator. The result
// follows the connections at the moment of the call and changes when another source is connected.
uint32_t ZozMaterialConverter::LayeredTextureHash::operator()(ZozLayeredTexture* const& texture) const
{
    if (!texture)
        return 0;
    const ZozCriteria textures = ZozCriteria::ObjectType(ZozTexture::ClassId);
    const int count = texture->mRootProperty.GetSrcObjectCount(textures);
    if (count == 0)
        return 0;
    uint32_t h = 0;
    for (int i = 0; i < count; ++i) {
        ZozObject* source = texture->mRootProperty.GetSrcObject(textures, i);
        unsigned char bytes[sizeof source];
        // Copies the pointer itself, not the texture it points to: the hash depends on which
        // objects are connected, not on what they contain.
        std::memcpy(bytes, &source, sizeof source);
        // Feeding h back in makes the order count: sources A, B and B, A generally hash
        // differently.
        h = McMixBytes(h, bytes, sizeof bytes);
    }
    return McFinish(h);
}

// The default material may be null; GetMaterial then creates one the first time a polygon without
// a material needs it.
ZozMaterialConverter::ZozMaterialConverter(ZozManager& manager, ZozSurfaceMaterial* defaultMaterial)
    : mManager(manager), mDefaultMaterial(defaultMaterial), mImpl(ZozMakeOwned<ZozMaterialConverter_Impl>())
{
}

// Defaulted at a point where ZozMaterialConverter_Impl is a complete type, which destroying the
// object held by mImpl requires.
ZozMaterialConverter::~ZozMaterialConverter() = default;

// Destroys the replaced layered textures that nothing uses any more. Must run after the texture
// elements naming them are gone, hence at the end of a call and not when a duplicate is found.
void ZozMaterialConverter::DestroyDuplicates()
{
    ZozArray<ZozLayeredTexture*> duplicates = mImpl->mDuplicates;
    // The member list is emptied before anything is destroyed, so it never holds a pointer to a
    // dead texture. Entries spared below are dropped from the list as well.
    mImpl->mDuplicates.Clear();
    for (int i = 0; i < duplicates.GetCount(); ++i) {
        ZozLayeredTexture* duplicate = duplicates[i];
        // One kept in the table, or still driving a material, is in use after all: a layered texture changed by
        // a later merge can turn from kept into duplicate.
        bool kept = false;
        // Scans by address on purpose: a table lookup compares by content and would also match the
        // texture that replaced this one.
        for (auto& entry : mImpl->mLayeredTextureTable)
            kept = kept || entry.mKey == duplicate;
        if (kept || duplicate->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(ZozSurfaceMaterial::ClassId)))
            continue;
        duplicate->Destroy(false);
    }
}

// Converts the nodes of a scene that have geometry, then removes the original materials that no
// node uses afterwards. A node that fails makes the result false but does not stop the others.
bool ZozMaterialConverter::ConnectTexturesToMaterials(ZozScene& scene)
{
    // Entries of an earlier call could name materials or textures destroyed since, so both tables
    // start empty.
    mImpl->mMaterialTable.Clear();
    mImpl->mLayeredTextureTable.Clear();
    scene.ConnectMaterials();
    ZozArray<ZozSurfaceMaterial*> seen;
    bool result = true;
    // With no geometry alive anywhere no node has one: the walk would fetch every node's attribute (a cold page
    // per node) to find no texture work, no material to drop and no duplicate.
    if (ZozClassHasNoLiveObject(ZozGeometry::ClassId.GetClassIdInfo())) {
        DestroyDuplicates();
        return true;
    }
    // While this is set, the single-node overload leaves the duplicates to the scene call, whose
    // later nodes may still refer to them.
    mInSceneCall = true;
    const ZozCriteria nodes = ZozCriteria::ObjectType(ZozNode::ClassId);
    // Only a node's texture work can change what the scene holds: the count is taken again after it alone.
    int nodeCount = scene.mRootProperty.GetSrcObjectCount(nodes);
    for (int i = 0; i < nodeCount; ++i) {
        ZozNode* node = static_cast<ZozNode*>(scene.mRootProperty.GetSrcObject(nodes, i));
        // Skipped here because ConnectNodeTextures answers false for a node without geometry,
        // which would turn the scene's result into a failure.
        if (!node || !node->GetGeometry())
            continue;
        // The materials are noted before the conversion, since step 7 replaces the node's material
        // list with clones and the originals could not be found afterwards.
        for (int m = 0; m < node->GetMaterialCount(); ++m)
            if (ZozSurfaceMaterial* material = node->GetMaterial(m))
                seen.AddUnique(material);
        if (!ConnectNodeTextures(node))
            result = false;
        nodeCount = scene.mRootProperty.GetSrcObjectCount(nodes);
    }
    mInSceneCall = false;
    const ZozCriteria nodeDestinations = ZozCriteria::ObjectType(ZozNode::ClassId);
    for (int i = 0; i < seen.GetCount(); ++i) {
        ZozSurfaceMaterial* material = seen[i];
        // An original shared by two nodes survives if one of them failed validation and still uses
        // it. The default material is spared because mDefaultMaterial goes on pointing to it.
        if (material != mDefaultMaterial && material->mRootProperty.GetDstObjectCount(nodeDestinations) == 0)
            material->Destroy(false);
    }
    // Comes after the materials are destroyed: DestroyDuplicates spares a layered texture that
    // still has a material as destination.
    DestroyDuplicates();
    return result;
}

// Converts one node. The tables are not cleared here, so nodes converted one after the other can
// share clones.
bool ZozMaterialConverter::ConnectTexturesToMaterials(ZozNode* node)
{
    const bool result = ConnectNodeTextures(node);
    if (!mInSceneCall)
        DestroyDuplicates();
    return result;
}

// Runs the numbered steps on the node's geometry attributes. When validation fails, the texture
// elements are left in place, but by then step 1 may have added a Phong and validation may have
// lengthened index arrays.
bool ZozMaterialConverter::ConnectNodeTextures(ZozNode* node)
{
    if (!node || !node->GetGeometry())
        return false;
    for (int a = 0; a < node->GetNodeAttributeCount(); ++a) {
        ZozNodeAttribute* attribute = node->GetNodeAttributeByIndex(a);
        ZozGeometry* geometry = McAs<ZozGeometry>(attribute);
        if (!geometry || attribute->GetAttributeType() == ZozNodeAttribute::eSubDiv)
            continue;
        // Taken before anything is added: step 8 creates layers, and its loops must not run over
        // those.
        const int layerCount = geometry->GetLayerCount();

        // 1. Textures without materials get a Phong named after the node.
        bool layerMaterials = false;
        for (int l = 0; l < layerCount && !layerMaterials; ++l)
            layerMaterials = geometry->GetLayer(l) && geometry->GetLayer(l)->GetMaterials();
        // A material element alone is not enough: if the node has no material to go with it, a
        // Phong is made too. Without texture elements nothing is created.
        if (!(layerMaterials && node->GetMaterialCount() > 0) && HasTextures(geometry)) {
            ZozLayer* layer0 = geometry->GetLayer(0);
            // A node called "Box" gets a material called "BoxMat".
            ZozString name(node->GetName());
            name += "Mat";
            ZozSurfacePhong* phong = layer0 ? ZozSurfacePhong::Create(&mManager, name) : nullptr;
            if (phong) {
                ZozLayerElementMaterial* element = layer0->GetMaterials();
                if (!element) {
                    element = ZozLayerElementMaterial::Create(geometry, "");
                    if (element)
                        layer0->SetMaterials(element);
                }
                if (element) {
                    // An element that was already there is reused and reset, so that the whole
                    // geometry shares one material index.
                    element->SetMappingMode(E::eAllSame);
                    element->SetReferenceMode(E::eIndexToDirect);
                    if (!node->mRootProperty.IsConnectedSrcObject(ZozObjectOf(phong)))
                        node->AddMaterial(phong);
                    element->GetIndexArray().Clear();
                    // Index 0 is the first material in the node's list, which is the new Phong
                    // when the node had none.
                    element->GetIndexArray().Add(0);
                }
            }
        }

        // 2. and 3.
        if (!HasGoodMappingModes(node, geometry))
            return false;
        if (!HasTextures(geometry))
            return true;

        // 4. and 5.
        const bool perFace = HasPerFaceMaterialMapping(geometry);
        // Writes the UV set names into the textures while texture and UV elements still share a
        // layer. Step 8 removes the texture elements and moves UV sets, after which the name is
        // the remaining link.
        SetTextureUVSets(geometry);
        // With uniform mapping throughout, index 0 speaks for the whole geometry and a single
        // round is enough.
        int polygonCount = 1;
        if (perFace) {
            ZozMesh* mesh = McAs<ZozMesh>(geometry);
            if (!mesh)
                return false;
            polygonCount = mesh->GetPolygonCount();
            ConvertToPerFaceMapping(mesh);
        }
        // Maps each distinct configuration of this attribute to its material index; step 7 walks
        // it to build the clones.
        ZozHashMap<LayerConfig, int32_t, LayerConfigHash> nodeTable(polygonCount);

        // 6. The configurations of each polygon.
        struct Configuration
        {
            LayerConfig mConfig;
            ZozLayer* mLayer;
        };
        std::vector<Configuration> configurations;
        int layeredCount = 0;
        for (int p = 0; p < polygonCount; ++p) {
            configurations.clear();
            // A layer with a material opens a configuration, and a layer without one is merged
            // into the latest. As validation admits a material element on layer 0 alone, layer 0
            // opens it and the higher layers stack their textures on top.
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                ZozLayer* layer = geometry->GetLayer(l);
                if (!layer)
                    continue;
                LayerConfig config;
                config.mMaterial = GetMaterial(p, layer, node);
                config.mMaterialIndex = GetMaterialOrder(p, layer, node);
                GetTextures(p, layer, config);
                if (config.mMaterial) {
                    configurations.push_back({config, layer});
                    continue;
                }
                // With no configuration open there is no material to carry the textures of this
                // layer.
                if (configurations.empty())
                    continue;
                LayerConfig& base = configurations.back().mConfig;
                for (int c = 0; c < sChannelCount; ++c) {
                    ZozTexture* texture = config.mTextures[c];
                    if (!texture)
                        continue;
                    ZozTexture* held = base.mTextures[c];
                    // Three cases per channel. With A on layer 0, B on layer 1 and C on layer 2, A
                    // is simply held, B turns the channel into a new layered texture of A and B,
                    // and C is appended to that one at position 2.
                    if (!held) {
                        base.mTextures[c] = texture;
                        base.mBlendModes[c] = config.mBlendModes[c];
                    } else if (ZozLayeredTexture* layered = McAs<ZozLayeredTexture>(ZozObjectOf(held))) {
                        layered->mRootProperty.ConnectSrcObject(ZozObjectOf(texture));
                        // Blend modes are stored by position among the connected textures, so the
                        // one just connected is count - 1: with three connected, position 2.
                        const int last =
                            layered->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(ZozTexture::ClassId)) - 1;
                        layered->SetTextureBlendMode(
                            last, ZozLayeredTexture::EBlendMode(McClampBlend(config.mBlendModes[c])));
                    } else {
                        ZozString name("NewLayeredTexture");
                        // The counter runs on over the polygons of this attribute, giving
                        // NewLayeredTexture0, NewLayeredTexture1 and so on.
                        name += layeredCount++;
                        ZozLayeredTexture* made = ZozLayeredTexture::Create(&mManager, name);
                        if (!made)
                            continue;
                        made->mRootProperty.ConnectSrcObject(ZozObjectOf(held));
                        made->mRootProperty.ConnectSrcObject(ZozObjectOf(texture));
                        // The blend mode the channel had so far belongs to the texture underneath
                        // and moves with it to position 0; the added texture brings its own to
                        // position 1.
                        made->SetTextureBlendMode(0, ZozLayeredTexture::EBlendMode(McClampBlend(base.mBlendModes[c])));
                        made->SetTextureBlendMode(1,
                                                  ZozLayeredTexture::EBlendMode(McClampBlend(config.mBlendModes[c])));
                        base.mTextures[c] = made;
                        // The individual modes now live inside the layered texture, so the channel
                        // itself goes back to normal.
                        base.mBlendModes[c] = kMcNormalBlend;
                    }
                }
            }

            // Equal layered textures are shared across the whole call.
            for (Configuration& configuration : configurations) {
                for (int c = 0; c < sChannelCount; ++c) {
                    ZozLayeredTexture* layered =
                        McAs<ZozLayeredTexture>(ZozObjectOf(configuration.mConfig.mTextures[c]));
                    if (!layered)
                        continue;
                    // Each polygon built its own layered texture above, and configurations compare
                    // textures by address. Without swapping in one representative, two polygons
                    // with the same stack would count as different configurations and get separate
                    // clones.
                    auto* entry = mImpl->mLayeredTextureTable.FindEntry(layered);
                    if (!entry) {
                        mImpl->mLayeredTextureTable[layered] = 1;
                    } else if (entry->mKey != layered) {
                        configuration.mConfig.mTextures[c] = entry->mKey;
                        configuration.mConfig.mBlendModes[c] = kMcNormalBlend;
                        // Only noted for later. AddUnique matters because the same replaced
                        // texture can turn up for several polygons, and it must not be destroyed
                        // twice.
                        mImpl->mDuplicates.AddUnique(layered);
                    }
                }
            }

            // Equal configurations carry equal material indices.
            for (Configuration& configuration : configurations) {
                int32_t* value = nodeTable.Find(configuration.mConfig);
                if (!value) {
                    // An index of -1, which stands for the default material, is stored like the
                    // others; the range check in step 7 filters it out.
                    value = &nodeTable[configuration.mConfig];
                    *value = configuration.mConfig.mMaterialIndex;
                }
                ZozLayerElementMaterial* element = configuration.mLayer->GetMaterials();
                // The array can be shorter than the polygon number allows, so the bound is tested
                // before writing.
                if (element && p < element->GetIndexArray().GetCount())
                    element->GetIndexArray().SetAt(p, *value);
            }
        }

        // 7. One material copy per distinct configuration, shared through the material table.
        ZozLayer* layer0 = geometry->GetLayer(0);
        ZozLayerElementMaterial* materials = layer0 ? layer0->GetMaterials() : nullptr;
        if (materials) {
            // Read before the list is emptied; it fixes the range of the old material numbers that
            // the indices still use.
            const int slotCount = node->GetMaterialCount();
            node->RemoveAllMaterials();
            // One slot per old material number. A slot that no configuration fills stays null, and
            // that material is not put back on the node.
            std::vector<ZozSurfaceMaterial*> slots(size_t(slotCount), nullptr);
            for (auto& entry : nodeTable) {
                ZozSurfaceMaterial* copy = nullptr;
                if (ZozSurfaceMaterial** known = mImpl->mMaterialTable.Find(entry.mKey)) {
                    copy = *known;
                } else if (entry.mKey.mMaterial) {
                    // The clone takes the textures so that the original stays unchanged; other
                    // nodes may use it with different textures or none.
                    ZozObject* clone = ZozObjectOf(entry.mKey.mMaterial)->Clone(ZozObject::eDeepClone, nullptr);
                    copy = McAs<ZozSurfaceMaterial>(clone);
                    if (copy) {
                        for (int c = 0; c < sChannelCount; ++c)
                            if (entry.mKey.mTextures[c])
                                ConnectTextures(copy, ZozObjectOf(entry.mKey.mTextures[c]), c);
                        mImpl->mMaterialTable[entry.mKey] = copy;
                    }
                }
                // Drops -1, so polygons on the default material keep their -1 and add nothing to
                // the node.
                if (entry.mValue >= 0 && entry.mValue < slotCount)
                    slots[size_t(entry.mValue)] = copy;
            }
            ZozLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
            for (int s = 0; s < slotCount; ++s) {
                if (!slots[size_t(s)])
                    continue;
                // Empty slots make the numbers move up. With slots A, null, C, A goes in at 0 and
                // C at 1, so indices of 2 have to become 1.
                const int n = node->AddMaterial(slots[size_t(s)]);
                if (n == s || n < 0)
                    continue;
                // Going through the slots upwards keeps this correct: the new number is below s,
                // so a rewritten index is not matched again by a later slot.
                for (int i = 0; i < indices.GetCount(); ++i)
                    if (indices.GetAt(i) == s)
                        indices.SetAt(i, n);
            }
        }

        // 8. Clean-up over the layers the attribute had when it was reached.
        for (int l = 0; l < layerCount; ++l) {
            ZozLayer* layer = geometry->GetLayer(l);
            if (!layer)
                continue;
            for (int c = 0; c < sChannelCount; ++c) {
                if (ZozLayerElementTexture* element = layer->GetTextures(McChannelType(c))) {
                    // Detached before it is destroyed, so the layer keeps no pointer to a dead
                    // element.
                    layer->SetTextures(McChannelType(c), nullptr);
                    element->Destroy();
                }
            }
        }
        // The textures hang on the material channels from here on, so the node's direct
        // connections to them are removed.
        node->mRootProperty.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozTexture::ClassId));
        for (int l = 0; l < layerCount; ++l) {
            ZozLayer* layer = geometry->GetLayer(l);
            if (!layer)
                continue;
            // Moves UV sets of other channels into a diffuse slot, where
            // AssignTexturesToLayerElements looks for them. If a layer has sets on channels 2 and
            // 3 and none on diffuse, the first takes the layer's own diffuse slot, and the second
            // then finds it occupied and gets a new layer.
            for (int c = 1; c < sChannelCount; ++c) {
                ZozLayerElementUV* uv = layer->GetUVs(McChannelType(c));
                if (!uv)
                    continue;
                ZozLayer* target = layer;
                if (layer->GetUVs(E::eTextureDiffuse)) {
                    const int made = geometry->CreateLayer();
                    target = made >= 0 ? geometry->GetLayer(made) : nullptr;
                    // CreateLayer may move the layer records.
                    layer = geometry->GetLayer(l);
                }
                if (!target)
                    continue;
                target->SetUVs(uv, E::eTextureDiffuse);
                layer->SetUVs(nullptr, McChannelType(c));
            }
        }
        for (int l = 0; l < layerCount; ++l) {
            ZozLayer* layer = geometry->GetLayer(l);
            // The indices now number the node's new material list. The direct array would still
            // describe the old one, whose materials the scene call may destroy.
            if (layer && layer->GetMaterials())
                layer->GetMaterials()->GetDirectArray().Clear();
        }
    }
    return true;
}

// Connects a texture to one channel of a material and sees to it that the texture belongs to a
// scene. Null arguments and channels out of range are ignored; the unsigned comparison also
// catches negative channels.
void ZozMaterialConverter::ConnectTextures(ZozSurfaceMaterial* material, ZozObject* texture, int channel) const
{
    if (!material || !texture || unsigned(channel) >= unsigned(sChannelCount))
        return;
    ZozProperty property = McChannelProperty(ZozObjectOf(material), channel);
    if (property.IsValid())
        property.ConnectSrcObject(texture);
    // A layered texture made during the conversion has no scene yet. It joins the material's
    // scene, provided the material has one.
    if (texture->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(ZozScene::ClassId)) == 0)
        if (ZozScene* scene = ZozObjectOf(material)->GetScene())
            scene->mRootProperty.ConnectSrcObject(texture);
}

// Fills the textures and blend modes of one layer for the polygon given by index. The material
// fields of config are left alone.
void ZozMaterialConverter::GetTextures(int index, ZozLayer* layer, LayerConfig& config) const
{
    if (!layer)
        return;
    for (int c = 0; c < sChannelCount; ++c) {
        ZozLayerElementTexture* element = layer->GetTextures(McChannelType(c));
        if (!element) {
            // Writes the constructor's values, so "no element" and "index -1" give byte-identical
            // channels and hence equal configurations.
            config.mTextures[c] = nullptr;
            config.mBlendModes[c] = kMcNormalBlend;
            continue;
        }
        switch (element->GetReferenceMode()) {
        case E::eDirect:
            config.mTextures[c] = McDirectAt(element->GetDirectArray(), index);
            config.mBlendModes[c] = int32_t(element->GetBlendMode());
            break;
        case E::eIndexToDirect: {
            const int i = McIndexAt(element->GetIndexArray(), index);
            if (i < 0) {
                config.mTextures[c] = nullptr;
                config.mBlendModes[c] = kMcNormalBlend;
            } else {
                config.mTextures[c] = McDirectAt(element->GetDirectArray(), i);
                config.mBlendModes[c] = int32_t(element->GetBlendMode());
            }
            break;
        }
        default:
            break;
        }
    }
}

// Returns the material that a layer gives to a polygon, or null if the layer has no material
// element. The unnamed flag has no effect.
ZozSurfaceMaterial* ZozMaterialConverter::GetMaterial(int index, ZozLayer* layer, ZozNode* node, bool)
{
    ZozLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (!node || !element)
        return nullptr;
    switch (element->GetReferenceMode()) {
    case E::eDirect:
        return node->GetMaterial(index);
    case E::eIndexToDirect: {
        const int i = McIndexAt(element->GetIndexArray(), index);
        // The -1 may be stored or may come from reading past the end of the array; both lead to
        // the default material, created once and then kept.
        if (i != -1)
            return node->GetMaterial(i);
        if (!mDefaultMaterial)
            mDefaultMaterial = ZozSurfaceMaterial::Create(&mManager, "DefaultMaterial");
        return mDefaultMaterial;
    }
    default:
        return nullptr;
    }
}

// Gives the number that belongs to the material GetMaterial returns, so both must treat the
// reference modes alike. With indices 2, 0, polygon 1 gives 0 and polygon 2 gives -1, where
// GetMaterial answers with the default material.
int ZozMaterialConverter::GetMaterialOrder(int index, ZozLayer* layer, ZozNode* node, bool) const
{
    const ZozLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (!node || !element)
        return -1;
    if (element->GetReferenceMode() == E::eDirect)
        return index;
    if (element->GetReferenceMode() == E::eIndexToDirect)
        return McIndexAt(element->GetIndexArray(), index);
    return -1;
}

// Checks what both conversions rely on and rejects geometry that is not a mesh. It is more than a
// test: short by-polygon texture index arrays are filled up, and that stays even if a later check
// fails.
bool ZozMaterialConverter::HasGoodMappingModes(ZozNode* node, ZozGeometry* geometry) const
{
    ZozMesh* mesh = McAs<ZozMesh>(geometry);
    if (!node || !mesh)
        return false;
    const int polygonCount = mesh->GetPolygonCount();
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        ZozLayer* layer = mesh->GetLayer(l);
        if (!layer)
            continue;
        ZozLayerElementMaterial* materials = layer->GetMaterials();
        // Both sides must agree: layer 0 has a material element and no other layer has one.
        if ((l == 0) != (materials != nullptr))
            return false;
        if (materials) {
            if (materials->GetReferenceMode() != E::eIndexToDirect)
                return false;
            const ZozLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
            const E::EMappingMode mapping = materials->GetMappingMode();
            // Uniform mapping needs at least one index, by-polygon mapping at least one per
            // polygon; other mappings are refused.
            if (!(mapping == E::eAllSame && indices.GetCount() >= 1) &&
                !(mapping == E::eByPolygon && indices.GetCount() >= polygonCount))
                return false;
            const int materialCount = node->GetMaterialCount();
            for (int i = 0; i < indices.GetCount(); ++i) {
                const int m = indices.GetAt(i);
                // With three materials, -1, 0, 1 and 2 pass, while 3 and -2 fail; so does a number
                // whose material is null.
                if (m >= materialCount || (m != -1 && (m < 0 || !node->GetMaterial(m))))
                    return false;
            }
        }
        for (int c = 0; c < sChannelCount; ++c) {
            ZozLayerElementTexture* textures = layer->GetTextures(McChannelType(c));
            if (!textures)
                continue;
            if (textures->GetReferenceMode() != E::eIndexToDirect)
                return false;
            ZozLayerElementArrayTemplate<int>& indices = textures->GetIndexArray();
            if (textures->GetMappingMode() == E::eByPolygon) {
                // Missing entries become "no texture", so a mesh of 6 polygons with 4 indices gets
                // two more of -1 and is not rejected.
                while (indices.GetCount() < polygonCount)
                    indices.Add(-1);
            } else if (textures->GetMappingMode() != E::eAllSame) {
                return false;
            }
            if (indices.GetCount() == 0)
                continue;
            // Raises the layer-element error when the direct array is missing.
            const ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
            for (int i = 0; i < indices.GetCount(); ++i) {
                const int t = indices.GetAt(i);
                if (t == -1)
                    continue;
                // Apart from -1, an index must lead to an existing entry that really is a texture;
                // later steps use these entries without checking again.
                if (t < 0 || t >= direct.GetCount() || !McAs<ZozTexture>(ZozObjectOf(direct.GetAt(t))))
                    return false;
            }
        }
    }
    return true;
}

// The first by-polygon element found settles the answer, since a single one forces the conversion
// to go polygon by polygon.
bool ZozMaterialConverter::HasPerFaceMaterialMapping(ZozGeometry* geometry) const
{
    if (!geometry)
        return false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer)
            continue;
        if (layer->GetMaterials() && layer->GetMaterials()->GetMappingMode() == E::eByPolygon)
            return true;
        for (int c = 0; c < sChannelCount; ++c) {
            ZozLayerElementTexture* textures = layer->GetTextures(McChannelType(c));
            if (textures && textures->GetMappingMode() == E::eByPolygon)
                return true;
        }
    }
    return false;
}

// Asks for texture elements, not for textures: an element whose indices are all -1 still counts.
bool ZozMaterialConverter::HasTextures(ZozGeometry* geometry) const
{
    if (!geometry)
        return false;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        for (int c = 0; layer && c < sChannelCount; ++c)
            if (layer->GetTextures(McChannelType(c)))
                return true;
    }
    return false;
}

// Expands uniform elements so that one polygon number can be used to read any of them. Elements
// that are already by polygon are left as they are.
void ZozMaterialConverter::ConvertToPerFaceMapping(ZozMesh* mesh) const
{
    if (!mesh)
        return;
    const int polygonCount = mesh->GetPolygonCount();
    const auto convert = [polygonCount](ZozLayerElement* element, ZozLayerElementArrayTemplate<int>& indices) {
        if (element->GetMappingMode() != E::eAllSame)
            return;
        const int value = indices.GetCount() > 0 ? indices.GetAt(0) : 0;
        element->SetMappingMode(E::eByPolygon);
        // The single value is repeated for the mesh: index 3 on four polygons becomes 3, 3, 3, 3.
        // Surplus entries of a longer array are cut off.
        indices.Resize(polygonCount);
        for (int i = 0; i < indices.GetCount(); ++i)
            indices.SetAt(i, value);
    };
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        ZozLayer* layer = mesh->GetLayer(l);
        if (!layer)
            continue;
        if (ZozLayerElementMaterial* materials = layer->GetMaterials())
            convert(materials, materials->GetIndexArray());
        for (int c = 0; c < sChannelCount; ++c)
            if (ZozLayerElementTexture* textures = layer->GetTextures(McChannelType(c)))
                convert(textures, textures->GetIndexArray());
    }
}

// Works in two passes, because the second copies UV set names into the textures and so needs
// unnamed sets to have been named by the first.
void ZozMaterialConverter::SetTextureUVSets(ZozGeometry* geometry) const
{
    if (!geometry)
        return;
    int counter = 0;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer)
            continue;
        const ZozArray<E::EType> channels = layer->GetUVSetChannels();
        for (int k = 0; k < channels.GetCount(); ++k) {
            ZozLayerElementUV* uv = layer->GetUVs(channels[k]);
            if (uv && *uv->GetName() == 0) {
                ZozString name("UVSet");
                // The counter advances for unnamed sets only and continues across layers: UVSet0,
                // UVSet1 and so on.
                name += counter++;
                uv->SetName(name);
            }
        }
    }
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer)
            continue;
        for (int c = 0; c < sChannelCount; ++c) {
            ZozLayerElementTexture* textures = layer->GetTextures(McChannelType(c));
            ZozLayerElementUV* uv = layer->GetUVs(McChannelType(c));
            // A channel without a UV set of its own uses the diffuse one of the same layer.
            if (!uv)
                uv = layer->GetUVs(E::eTextureDiffuse);
            if (!textures || !uv)
                continue;
            const ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
            for (int i = 0; i < direct.GetCount(); ++i)
                if (ZozTexture* texture = direct.GetAt(i))
                    texture->UVSet.Set(ZozString(uv->GetName()));
        }
    }
}

// The way back for a scene: first the nodes with geometry get their layer elements, then the
// textures are taken off the materials. A failing node makes the result false without stopping the
// others.
bool ZozMaterialConverter::AssignTexturesToLayerElements(ZozScene& scene)
{
    bool result = true;
    const ZozCriteria nodes = ZozCriteria::ObjectType(ZozNode::ClassId);
    for (int i = 0; i < scene.mRootProperty.GetSrcObjectCount(nodes); ++i) {
        ZozNode* node = static_cast<ZozNode*>(scene.mRootProperty.GetSrcObject(nodes, i));
        if (node && node->GetGeometry() && !AssignTexturesToLayerElements(node))
            result = false;
    }
    // Has to wait until the nodes are done, because a material can serve several of them and its
    // channels are what each node reads.
    const ZozCriteria materials = ZozCriteria::ObjectType(ZozSurfaceMaterial::ClassId);
    for (int i = 0; i < scene.mRootProperty.GetSrcObjectCount(materials); ++i) {
        ZozObject* material = scene.mRootProperty.GetSrcObject(materials, i);
        for (int c = 0; material && c < sChannelCount; ++c) {
            ZozProperty property = McChannelProperty(material, c);
            if (!property.IsValid())
                continue;
            property.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozTexture::ClassId));
            property.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozLayeredTexture::ClassId));
        }
    }
    scene.BuildMaterialLayersDirectArray();
    return result;
}

// Spreads the textures of the node's materials over geometry layers. Returns true without changes
// to the layers if there is no material element or if texture elements exist already, so a second
// call does not add them twice.
bool ZozMaterialConverter::AssignTexturesToLayerElements(ZozNode* node)
{
    if (!node || !node->GetGeometry())
        return false;
    // Content that is not loaded yet is loaded first; the geometry is fetched again afterwards and
    // only then examined.
    if (ZozNodeAttribute* attribute = node->GetNodeAttribute())
        if (!ZozObjectOf(attribute)->ContentIsLoaded())
            ZozObjectOf(attribute)->ContentLoad();
    ZozGeometry* geometry = node->GetGeometry();
    if (!geometry || !HasGoodMappingModes(node, geometry))
        return false;

    // 3. and 4.
    ZozLayerElementMaterial* materials = nullptr;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer || !layer->GetMaterials())
            continue;
        if (materials)
            return false;
        materials = layer->GetMaterials();
    }
    if (!materials || HasTextures(geometry))
        return true;

    // 5. The UV sets, taken out of their layers until a texture claims them.
    ZozArray<ZozPair<ZozLayerElementUV*, bool>> uvSets;
    ZozArray<ZozLayer*> uvLayers;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (layer && layer->GetUVs(E::eTextureDiffuse))
            uvLayers.Add(layer);
    }
    if (uvLayers.GetCount() > 0)
        uvSets.Resize(uvLayers.GetCount());
    // Empties the diffuse slots, because FindLayerForTexture passes over a layer whose UV set has
    // another name. Entry k keeps the set of layer k in uvLayers, with a flag telling whether a
    // texture has claimed it.
    for (int k = uvLayers.GetCount() - 1; k >= 0; --k) {
        uvSets[k] = ZozPair<ZozLayerElementUV*, bool>(uvLayers[k]->GetUVs(E::eTextureDiffuse), false);
        uvLayers[k]->SetUVs(nullptr, E::eTextureDiffuse);
    }

    // 6. The mapping of the new texture elements.
    ZozMesh* mesh = McAs<ZozMesh>(geometry);
    // Under uniform material mapping one index serves the whole geometry; otherwise there is one
    // round per polygon.
    int count = 1;
    if (mesh && materials->GetMappingMode() == E::eByPolygon)
        count = mesh->GetPolygonCount();

    // 7.
    const ZozCriteria layeredCriteria = ZozCriteria::ObjectType(ZozLayeredTexture::ClassId);
    const ZozCriteria textureCriteria = ZozCriteria::ObjectType(ZozTexture::ClassId);
    ZozArray<ZozPair<ZozTexture*, LETBlend>> list;
    for (int p = 0; p < count; ++p) {
        const int m = McIndexAt(materials->GetIndexArray(), p);
        // A polygon without a material is skipped, and its entries in the texture elements keep
        // their initial -1.
        ZozSurfaceMaterial* material = m == -1 ? nullptr : node->GetMaterial(m);
        if (!material)
            continue;
        ZozPropertyHandle root = ZozObjectOf(material)->mRootProperty.GetPropertyHandle();
        // Paired with the End call after the channel loop. The loops in between leave early by
        // continue alone, so the pair stays balanced; a break out or return added there would have
        // to keep it so.
        root.BeginCreateOrFindProperty();
        for (int c = 0; c < sChannelCount; ++c) {
            ZozProperty property = McChannelProperty(ZozObjectOf(material), c);
            if (!property.IsValid())
                continue;
            list.Clear();
            // A layered texture takes precedence over a plain one, and the first of its kind is
            // used. A plain texture becomes a list of one with normal blending.
            ZozObject* layered =
                property.GetSrcObjectCount(layeredCriteria) > 0 ? property.GetSrcObject(layeredCriteria, 0) : nullptr;
            ZozObject* plain =
                property.GetSrcObjectCount(textureCriteria) > 0 ? property.GetSrcObject(textureCriteria, 0) : nullptr;
            if (layered)
                GetTextureList(list, static_cast<ZozLayeredTexture*>(layered));
            else if (plain)
                list.Add(ZozPair<ZozTexture*, LETBlend>(static_cast<ZozTexture*>(plain), LETBlend(kMcNormalBlend)));
            // One element holds one texture per polygon, so a list spreads over layers. For
            // polygon 0 with A and B of matching UV sets, A lands on layer 0 and sets its index; B
            // finds that index taken and moves on to the next layer. Polygon 1 can use layer 0
            // again if the blend mode matches.
            for (int t = 0; t < list.GetCount(); ++t) {
                ZozTexture* texture = list[t].mFirst;
                const LETBlend blend = list[t].mSecond;
                const int u = GetUVSetForTexture(uvSets, texture);
                ZozLayerElementUV* uv = u >= 0 ? uvSets[u].mFirst : nullptr;
                ZozLayer* target = FindLayerForTexture(texture, McChannelType(c), blend, geometry, p, 0);
                if (!target)
                    continue;
                if (uv && !target->GetUVs(McChannelType(c))) {
                    // The first texture that needs a UV set gets the set itself; further layers
                    // get a copy, so one element does not sit on two layers.
                    if (!uvSets[u].mSecond) {
                        uvSets[u].mSecond = true;
                        target->SetUVs(uv, McChannelType(c));
                    } else if (ZozLayerElementUV* copy = ZozLayerElementUV::Create(geometry, uv->GetName())) {
                        *copy = *uv;
                        target->SetUVs(copy, McChannelType(c));
                    }
                }
                ZozLayerElementTexture* element = target->GetTextures(McChannelType(c));
                if (!element) {
                    element = ZozLayerElementTexture::Create(geometry, "");
                    if (!element)
                        continue;
                    // The element starts with -1 for the polygons, which marks them as free for
                    // FindLayerForTexture.
                    InitTextureElement(element, count, blend);
                    target->SetTextures(McChannelType(c), element);
                }
                ZozLayerElementArrayTemplate<ZozTexture*>& direct = element->GetDirectArray();
                // A texture already listed keeps its position, so many polygons with the same
                // texture share one direct entry.
                int k = direct.Find(texture);
                if (k < 0)
                    k = direct.Add(texture);
                if (p < element->GetIndexArray().GetCount())
                    element->GetIndexArray().SetAt(p, k);
            }
        }
        root.EndCreateOrFindProperty();
    }

    // 8. UV sets no texture claimed go back to the first layer without one.
    for (int k = 0; k < uvSets.GetCount(); ++k) {
        if (uvSets[k].mSecond || !uvSets[k].mFirst)
            continue;
        ZozLayer* home = nullptr;
        // A layer whose UV set was claimed for another channel has an empty diffuse slot and can
        // serve as home too; if none is free, a new layer is made.
        for (int l = 0; l < geometry->GetLayerCount() && !home; ++l) {
            ZozLayer* layer = geometry->GetLayer(l);
            if (layer && !layer->GetUVs(E::eTextureDiffuse))
                home = layer;
        }
        if (!home) {
            const int made = geometry->CreateLayer();
            home = made >= 0 ? geometry->GetLayer(made) : nullptr;
        }
        if (home)
            home->SetUVs(uvSets[k].mFirst, E::eTextureDiffuse);
    }

    // 9. The material element's direct array numbers the node's materials again.
    ZozLayerElementArrayTemplate<ZozSurfaceMaterial*>& direct = materials->GetDirectArray();
    direct.Clear();
    const int materialCount = node->GetMaterialCount();
    direct.Resize(materialCount);
    // The count is read before the lock: the array answers no count while it is locked.
    const int slots = direct.GetCount();
    ZozSurfaceMaterial** data = direct.GetLocked(ZozLayerElementArray::eWriteLock);
    // Having no data is fine for a node without materials, where there is nothing to fill; with
    // slots present it is a failure.
    if (!data)
        return slots == 0;
    for (int i = 0; i < materialCount && i < slots; ++i)
        data[i] = node->GetMaterial(i);
    // Ends the write lock; data must not be used past this point.
    direct.Release(&data);
    return true;
}

void ZozMaterialConverter::GetTextureList(ZozArray<ZozPair<ZozTexture*, LETBlend>>& list,
                                          ZozLayeredTexture* layered) const
{
    // The nesting path guards against cycles of layered textures.
    ZozArray<ZozLayeredTexture*> path;
    // The lambda receives itself as an argument, since it cannot name itself while it is being
    // defined. Nested layered textures are unfolded in place: A, a layered texture of B and C,
    // then D gives A, B, C, D.
    const auto walk = [&](auto& self, ZozLayeredTexture* current) -> void {
        // The path holds just the textures currently being unfolded, so a cycle is cut, while the
        // same layered texture used in two separate places is unfolded twice.
        if (!current || path.Find(current) >= 0 || path.GetCount() >= kMcMaxNesting)
            return;
        path.Add(current);
        const ZozCriteria textures = ZozCriteria::ObjectType(ZozTexture::ClassId);
        for (int i = 0; i < current->mRootProperty.GetSrcObjectCount(textures); ++i) {
            ZozObject* source = current->mRootProperty.GetSrcObject(textures, i);
            if (ZozLayeredTexture* nested = McAs<ZozLayeredTexture>(source)) {
                self(self, nested);
                continue;
            }
            ZozLayeredTexture::EBlendMode mode = ZozLayeredTexture::eNormal;
            // A position without a stored blend mode counts as normal.
            if (!current->GetTextureBlendMode(i, mode))
                mode = ZozLayeredTexture::eNormal;
            list.Add(ZozPair<ZozTexture*, LETBlend>(static_cast<ZozTexture*>(source), ConvertLTBlendMode(mode)));
        }
        path.RemoveLast();
    };
    walk(walk, layered);
}

// Finds the first layer from firstLayer on that can take the texture for this polygon, or appends
// one. Null means a missing argument or that no layer could be created. The caller has to set the
// polygon's index afterwards, or the next search offers the same place again.
ZozLayer* ZozMaterialConverter::FindLayerForTexture(ZozTexture* texture, ZozLayerElement::EType type,
                                                    LETBlend blendMode, ZozGeometry* geometry, int polygon,
                                                    int firstLayer) const
{
    if (!texture || !geometry)
        return nullptr;
    const ZozString uvSet = texture->UVSet.Get();
    for (int l = firstLayer < 0 ? 0 : firstLayer; l < geometry->GetLayerCount(); ++l) {
        ZozLayer* layer = geometry->GetLayer(l);
        if (!layer)
            continue;
        const ZozLayerElementUV* uv = layer->GetUVs(type);
        // A layer already tied to another UV set would give the texture the wrong coordinates; a
        // layer without one is acceptable, as the caller can attach the right set.
        if (uv && uvSet != uv->GetName())
            continue;
        ZozLayerElementTexture* element = layer->GetTextures(type);
        if (!element)
            return layer;
        // The blend mode belongs to the whole element, so textures with different modes cannot
        // share one, even on different polygons.
        if (McIndexAt(element->GetIndexArray(), polygon) == -1 && element->GetBlendMode() == blendMode)
            return layer;
    }
    const int made = geometry->CreateLayer();
    return made >= 0 ? geometry->GetLayer(made) : nullptr;
}

// Prepares a new element for count entries, all unassigned. A count below 2 gives uniform mapping,
// and a negative one an empty index array.
void ZozMaterialConverter::InitTextureElement(ZozLayerElementTexture* element, int count, LETBlend blendMode) const
{
    if (!element)
        return;
    element->SetReferenceMode(E::eIndexToDirect);
    element->SetMappingMode(count < 2 ? E::eAllSame : E::eByPolygon);
    ZozLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
    indices.Resize(count < 0 ? 0 : count);
    for (int i = 0; i < indices.GetCount(); ++i)
        indices.SetAt(i, -1);
    element->SetBlendMode(blendMode);
}

// Returns the position of the first UV set bearing the name stored in the texture, or -1. Sets
// already claimed are returned too; the caller looks at the flag and copies if needed.
int GetUVSetForTexture(ZozArray<ZozPair<ZozLayerElementUV*, bool>>& uvSets, ZozTexture* texture)
{
    if (!texture)
        return -1;
    const ZozString uvSet = texture->UVSet.Get();
    for (int i = 0; i < uvSets.GetCount(); ++i)
        if (uvSets[i].mFirst && uvSet == uvSets[i].mFirst->GetName())
            return i;
    return -1;
}

// Both enumerations are converted by number, not by name, so their values must stay aligned;
// numbers outside 0 to 30 become normal.
ZozLayeredTexture::EBlendMode ConvertLETBlendMode(ZozLayerElementTexture::EBlendMode mode)
{
    return ZozLayeredTexture::EBlendMode(McClampBlend(int(mode)));
}

// The reverse direction under the same rule, used while layered textures are unfolded into the
// texture list.
ZozLayerElementTexture::EBlendMode ConvertLTBlendMode(ZozLayeredTexture::EBlendMode mode)
{
    return ZozLayerElementTexture::EBlendMode(McClampBlend(int(mode)));
}

} // namespace zudavi
