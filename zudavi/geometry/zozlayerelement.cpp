/*
 * Builds, stores, streams and releases the layer elements of a geometry, and holds the name and
 * data type tables that describe them. A kind's Create constructs the element in a raw block and
 * passes it to FinishCreate, which sets the name and type, allocates the arrays and joins the
 * owner's list, in that order. Streaming goes through the typed base, which handles the direct
 * array, then the index array, then the modes and name. Material elements differ: their direct
 * array is backed by a proxy that loads the materials of a node and pushes the array's order back
 * to that node's connections. Destroy ends a holder's claim and frees the element once no other
 * holder is counted.
 */
#include "zudavi/geometry/zozlayerelement.h"

#include <cassert>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayercontent.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

// ---- Name tables --------------------------------------------------------------------------------------------

const char* const ZozLayerElement::sNonTextureNames[] = {"LayerElementNormal",       "LayerElementBinormal",
                                                         "LayerElementTangent",      "LayerElementMaterial",
                                                         "LayerElementPolygonGroup", "LayerElementUV",
                                                         "LayerElementColor",        "LayerElementSmoothing",
                                                         "LayerElementVertexCrease", "LayerElementEdgeCrease",
                                                         "LayerElementHole",         "LayerElementUserData",
                                                         "LayerElementVisibility",   nullptr};

// Entry i belongs to channel 14 + i, as in the three tables that follow, so a channel added to
// EType needs its entry at the same place in all four. For example, eTextureBump is 24 and takes
// entry 10 in each.
const char* const ZozLayerElement::sTextureNames[] = {"LayerElementTexture",
                                                      "LayerElementDiffuseFactorTextures",
                                                      "LayerElementEmissive_Textures",
                                                      "LayerElementEmissiveFactorTextures",
                                                      "LayerElementAmbientTextures",
                                                      "LayerElementAmbientFactorTextures",
                                                      "LayerElementSpecularTextures",
                                                      "LayerElementSpecularFactorTextures",
                                                      "LayerElementShininessTextures",
                                                      "LayerElementNormalMapTextures",
                                                      "LayerElementBumpTextures",
                                                      "LayerElementTransparentTextures",
                                                      "LayerElementTransparencyFactorTextures",
                                                      "LayerElementReflectionTextures",
                                                      "LayerElementReflectionFactorTextures",
                                                      "LayerElementDisplacementTextures",
                                                      "LayerElementVectorDisplacementTextures",
                                                      nullptr};

const char* const ZozLayerElement::sTextureUVNames[] = {"LayerElementUV",
                                                        "LayerElementDiffuseFactorUV",
                                                        "LayerElementEmissiveUV",
                                                        "LayerElementEmissiveFactorUV",
                                                        "LayerElementAmbientUV",
                                                        "LayerElementAmbientFactorUV",
                                                        "LayerElementSpecularUV",
                                                        "LayerElementSpecularFactorUV",
                                                        "LayerElementShininessUV",
                                                        "LayerElementNormalMapUV",
                                                        "LayerElementBumpUV",
                                                        "LayerElementTransparentUV",
                                                        "LayerElementTransparencyFactorUV",
                                                        "LayerElementReflectionUV",
                                                        "LayerElementReflectionFactorUV",
                                                        "LayerElementDisplacementUV",
                                                        "LayerElementVectorDisplacementUV",
                                                        nullptr};

// The addresses of the name constants are stored, not their values, so the table does not depend
// on whether those constants are initialised before it.
const char* const* const ZozLayerElement::sTextureChannelNames[] = {&ZozSurfaceMaterial::sDiffuse,
                                                                    &ZozSurfaceMaterial::sDiffuseFactor,
                                                                    &ZozSurfaceMaterial::sEmissive,
                                                                    &ZozSurfaceMaterial::sEmissiveFactor,
                                                                    &ZozSurfaceMaterial::sAmbient,
                                                                    &ZozSurfaceMaterial::sAmbientFactor,
                                                                    &ZozSurfaceMaterial::sSpecular,
                                                                    &ZozSurfaceMaterial::sSpecularFactor,
                                                                    &ZozSurfaceMaterial::sShininess,
                                                                    &ZozSurfaceMaterial::sNormalMap,
                                                                    &ZozSurfaceMaterial::sBump,
                                                                    &ZozSurfaceMaterial::sTransparentColor,
                                                                    &ZozSurfaceMaterial::sTransparencyFactor,
                                                                    &ZozSurfaceMaterial::sReflection,
                                                                    &ZozSurfaceMaterial::sReflectionFactor,
                                                                    &ZozSurfaceMaterial::sDisplacementColor,
                                                                    &ZozSurfaceMaterial::sVectorDisplacementColor};

const ZozDataType* const ZozLayerElement::sTextureDataTypes[] = {&ZozMaterialDiffuseDT,
                                                                 &ZozMaterialDiffuseFactorDT,
                                                                 &ZozMaterialEmissiveDT,
                                                                 &ZozMaterialEmissiveFactorDT,
                                                                 &ZozMaterialAmbientDT,
                                                                 &ZozMaterialAmbientFactorDT,
                                                                 &ZozMaterialSpecularDT,
                                                                 &ZozMaterialSpecularFactorDT,
                                                                 &ZozMaterialShininessDT,
                                                                 &ZozMaterialNormalMapDT,
                                                                 &ZozMaterialBumpDT,
                                                                 &ZozMaterialTransparentColorDT,
                                                                 &ZozMaterialTransparencyFactorDT,
                                                                 &ZozMaterialReflectionDT,
                                                                 &ZozMaterialReflectionFactorDT,
                                                                 &ZozMaterialDisplacementDT,
                                                                 &ZozMaterialVectorDisplacementDT};

// The range test must come before the subtraction is used as an index: channel 14 reads entry 0,
// channel 30 reads entry 16, and a non-texture type such as eUV would give a negative index.
const char* ZozLayerElement::GetTextureChannelName(EType channel)
{
    if (channel < sTypeTextureStartIndex || channel > sTypeTextureEndIndex)
        return nullptr;
    return *sTextureChannelNames[channel - sTypeTextureStartIndex];
}

// The result is the address of the handle itself, so it is non-null for every texture channel;
// what the handle holds depends on when the caller reads it.
const ZozDataType* ZozLayerElement::GetTextureDataType(EType channel)
{
    if (channel < sTypeTextureStartIndex || channel > sTypeTextureEndIndex)
        return nullptr;
    return sTextureDataTypes[channel - sTypeTextureStartIndex];
}

// The names are indexed by the enum value, so their order must follow EMappingMode. A value
// outside the enum, which a cast from streamed data can produce, gives null, and callers have to
// allow for that.
const char* ZozLayerElement::GetMappingModeName(EMappingMode mode)
{
    static const char* const kNames[] = {
        "NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
    return mode >= eNone && mode <= eAllSame ? kNames[mode] : nullptr;
}

const char* ZozLayerElement::GetReferenceModeName(EReferenceMode mode)
{
    static const char* const kNames[] = {"Direct", "Index", "IndexToDirect"};
    return mode >= eDirect && mode <= eIndexToDirect ? kNames[mode] : nullptr;
}

// The position in this table is the numeric blend mode, so the order must match EBlendMode. The
// tabs after entries 12 and 17 are part of those tokens, and a comparison against them has to
// include the tab.
const char* const ZozLayerElementTexture::sBlendModeTokens[] = {
    "Translucent", "Add",         "Modulate",    "Modulate2",   "Over",     "Normal",     "Dissolve",    "Darken",
    "Colorburn",   "Linearburn",  "Darkercolor", "Lighten",     "Screen\t", "Colordodge", "Lineardodge", "Lightercolor",
    "Softlight",   "Hardlight\t", "Vividlight",  "Linearlight", "Pinlight", "Hardmix",    "Difference",  "Exclusion",
    "Subtract",    "Divide",      "Hue",         "Saturation",  "Color",    "Luminosity", "Overlay",     "MaxBlend"};

const char* ZozLayerElementTexture::GetBlendModeToken(int mode)
{
    return mode >= 0 && mode < eBlendModeCount ? sBlendModeTokens[mode] : "Normal";
}

// ---- Base element -------------------------------------------------------------------------------------------

ZozLayerElement::~ZozLayerElement() = default;

// The kinds are built by placement new in a raw block, so they end with an explicit destructor
// call and ZozFree instead of delete. The destructor is virtual, so the derived arrays go too. The
// pointer is dead after this call.
void ZozLayerElement::DestroyNow(ZozLayerElement* element)
{
    element->~ZozLayerElement();
    ZozFree(element);
}

// Leaving the old list comes first, so the element is never listed by two owners through this
// method. Passing the current owner takes the element out and adds it again, which SetInstance of
// the material kind relies on. A null owner only detaches the element.
void ZozLayerElement::SetOwner(ZozLayerContainer* owner, int /*instance*/)
{
    if (mOwner)
        mOwner->RemoveFromLayerElementsList(this);
    mOwner = owner;
    if (owner)
        owner->AddToLayerElementsList(this);
}

void ZozLayerElement::Destroy()
{
    // The element leaves the list while it is still alive, because the owner is handed its
    // pointer.
    if (mOwner)
        mOwner->RemoveFromLayerElementsList(this);
    // The count starts at 0 and both 0 and 1 mean that this was the last holder. After two
    // IncrementReferenceCount calls, the first Destroy lowers 2 to 1 and the element survives; the
    // second finds 1 and frees it.
    int old = mReferenceCount;
    mReferenceCount = old > 1 ? old - 1 : 0;
    if (old <= 1) {
        // Nothing may touch a member after this call, hence the immediate return.
        DestroyNow(this);
        return;
    }
    // Out of the owner's list, the survivor must not keep pointing at an owner that may go before it.
    mOwner = nullptr;
}

// The record is three int32 values (mapping mode, reference mode, name length) followed by the
// name's bytes without a terminator. ContentReadFrom expects exactly this order, so the two must
// change together. The first failed write stops the rest.
bool ZozLayerElement::ContentWriteTo(ZozStream& stream) const
{
    int32_t length = mName.GetLen();
    return ZozLayerContentWriteValue(stream, int32_t(mMappingMode)) &&
           ZozLayerContentWriteValue(stream, int32_t(mReferenceMode)) && ZozLayerContentWriteValue(stream, length) &&
           ZozLayerContentWrite(stream, mName.Buffer(), size_t(length));
}

bool ZozLayerElement::ContentReadFrom(const ZozStream& stream)
{
    int32_t mapping = 0;
    int32_t reference = 0;
    int32_t length = 0;
    if (!ZozLayerContentReadValue(stream, mapping) || !ZozLayerContentReadValue(stream, reference) ||
        !ZozLayerContentReadValue(stream, length))
        return false;
    // The modes are stored before the name is checked, so a false result further down can leave
    // new modes beside the old name.
    mMappingMode = EMappingMode(mapping);
    mReferenceMode = EReferenceMode(reference);
    // The length is held against what the stream still contains before it sizes a string, so a
    // damaged length cannot cause a huge allocation.
    if (length < 0 || uint64_t(length) > ZozLayerContentBytesLeft(stream))
        return false;
    // The string is created at its full length so that the read below has room to fill; mName is
    // replaced only once all the bytes have arrived.
    ZozString name(' ', size_t(length));
    if (!ZozLayerContentRead(stream, name.Buffer(), size_t(length)))
        return false;
    mName = name;
    return true;
}

// ---- Typed base ---------------------------------------------------------------------------------------------

namespace {

[[noreturn]] void ThrowNoDirectArray()
{
    throw std::runtime_error("ZozLayerElementArrayTemplate - mDirectArray is NULL");
}

bool WriteArray(ZozStream& stream, const ZozLayerElementArray& constArray)
{
    // Taking the buffer is a hold, which the const element may still take.
    ZozLayerElementArray& array = const_cast<ZozLayerElementArray&>(constArray);
    // The record is an int32 count followed by the elements as they lie in memory, in the array's
    // own data type. The type is not written, so the reader must hold an array of the same type.
    // An empty array is the count 0 alone.
    int32_t count = array.GetCount();
    if (count < 0 || !ZozLayerContentWriteValue(stream, count))
        return false;
    if (count == 0)
        return true;
    EZozType type = array.GetDataType();
    void* buffer = array.GetLocked(ZozLayerElementArray::eReadWriteLock, type);
    if (!buffer)
        return false;
    bool written = ZozLayerContentWrite(stream, buffer, size_t(count) * ZozTypeSizeOf(type));
    // The buffer is given back whether or not the write succeeded; returning early on failure
    // would leave the array locked.
    array.Release(&buffer, type);
    return written;
}

// Mirrors WriteArray. A refused count leaves the array as it was, but a read that fails after the
// Resize leaves it with the new size.
bool ReadArray(const ZozStream& stream, ZozLayerElementArray& array)
{
    int32_t count = 0;
    if (!ZozLayerContentReadValue(stream, count) || count < 0)
        return false;
    // The element type comes from the receiving array, since the stream carries none.
    EZozType type = array.GetDataType();
    // The count must fit in what the stream still holds before it sizes the storage.
    uint64_t bytes = ZozAllocSize(uint64_t(count), ZozTypeSizeOf(type));
    if (bytes > ZozLayerContentBytesLeft(stream))
        return false;
    // The resize also happens for a count of 0, so that reading an empty record drops whatever the
    // array held before.
    array.Resize(count);
    if (count == 0)
        return true;
    void* buffer = array.GetLocked(ZozLayerElementArray::eReadWriteLock, type);
    if (!buffer)
        return false;
    bool read = ZozLayerContentRead(stream, buffer, size_t(bytes));
    // A stream byte other than 0 or 1 is no bool value: reading it back as one is undefined.
    if (read && type == eZozBool) {
        // This step has to run before the release, while the buffer is still held. A stored byte 7
        // becomes 1, and 0 stays 0.
        unsigned char* flags = static_cast<unsigned char*>(buffer);
        for (int32_t i = 0; i < count; ++i)
            flags[i] = flags[i] != 0 ? 1 : 0;
    }
    array.Release(&buffer, type);
    return read;
}

} // namespace

template <typename T> ZozLayerElementTemplate<T>::~ZozLayerElementTemplate() = default;

// An element can lack its direct array, and this accessor then throws instead of returning. Code
// that only wants to know whether values exist uses FindDirectArray.
template <typename T> ZozLayerElementArrayTemplate<T>& ZozLayerElementTemplate<T>::GetDirectArray()
{
    if (!mDirectArray)
        ThrowNoDirectArray();
    return *mDirectArray;
}

template <typename T> const ZozLayerElementArrayTemplate<T>& ZozLayerElementTemplate<T>::GetDirectArray() const
{
    if (!mDirectArray)
        ThrowNoDirectArray();
    return *mDirectArray;
}

// The caller must be sure that the index array exists, which holds after AllocateArrays. The check
// is an assert, so it is present only in builds that keep assertions.
template <typename T> ZozLayerElementArrayTemplate<int>& ZozLayerElementTemplate<T>::GetIndexArray()
{
    assert(mIndexArray);
    return *mIndexArray;
}

template <typename T> const ZozLayerElementArrayTemplate<int>& ZozLayerElementTemplate<T>::GetIndexArray() const
{
    assert(mIndexArray);
    return *mIndexArray;
}

// Both arrays are replaced by new ones, so earlier contents are lost and references obtained from
// the accessors become invalid. The data type given at creation decides the storage of the direct
// array; without one, the type mapped to T is used. The index array is int in either case.
template <typename T> void ZozLayerElementTemplate<T>::AllocateArrays()
{
    EZozType type = mType ? mType->GetType() : ZozLayerElementStorageTypeOf<T>::value;
    mDirectArray.reset();
    mIndexArray.reset();
    mDirectArray = ZozMakeOwned<ZozLayerElementArrayTemplate<T>>(type);
    mIndexArray = ZozMakeOwned<ZozLayerElementArrayTemplate<int>>(eZozInt);
}

// The answer is true when at least one array reports success, and false for an element without
// arrays. Both arrays are cleared regardless of how the first one fared.
template <typename T> bool ZozLayerElementTemplate<T>::Clear()
{
    bool cleared = false;
    if (mDirectArray) {
        mDirectArray->Clear();
        cleared = mDirectArray->GetStatus() == ZozLayerElementArray::eSuccess;
    }
    if (mIndexArray) {
        mIndexArray->Clear();
        cleared = cleared || mIndexArray->GetStatus() == ZozLayerElementArray::eSuccess;
    }
    return cleared;
}

// Only the array contents are counted, not the element or its name. An element with 100 doubles
// and 50 four-byte indices gives 800 + 200 = 1000. The sum is kept in 64 bits so that large counts
// do not overflow before ClampedSize limits the result.
template <typename T> int ZozLayerElementTemplate<T>::MemorySize() const
{
    int64_t size = 0;
    if (mDirectArray)
        size += int64_t(mDirectArray->GetCount()) * int64_t(sizeof(T));
    if (mIndexArray)
        size += int64_t(mIndexArray->GetCount()) * int64_t(sizeof(int));
    return ClampedSize(size);
}

// A missing direct array surfaces as the exception from GetDirectArray, not as false, so callers
// have two kinds of failure to handle.
template <typename T> bool ZozLayerElementTemplate<T>::ContentWriteTo(ZozStream& stream) const
{
    return WriteArray(stream, GetDirectArray()) && WriteArray(stream, GetIndexArray()) &&
           ZozLayerElement::ContentWriteTo(stream);
}

// The order must match ContentWriteTo, as nothing in the stream marks where one part ends. A
// failure in a later part does not undo the parts already read.
template <typename T> bool ZozLayerElementTemplate<T>::ContentReadFrom(const ZozStream& stream)
{
    return ReadArray(stream, GetDirectArray()) && ReadArray(stream, GetIndexArray()) &&
           ZozLayerElement::ContentReadFrom(stream);
}

template <typename T>
ZozLayerElementTemplate<T>& ZozLayerElementTemplate<T>::operator=(const ZozLayerElementTemplate& other)
{
    if (this == &other)
        return *this;
    // With eDirect only the direct array is copied, with eIndex only the index array, and with
    // eIndexToDirect both; an array that the mode does not use keeps its old contents here. Name,
    // data type, owner and reference count stay those of the target.
    EReferenceMode reference = other.mReferenceMode;
    if (reference == eDirect || reference == eIndexToDirect)
        GetDirectArray() = other.GetDirectArray();
    if (reference == eIndex || reference == eIndexToDirect)
        GetIndexArray() = other.GetIndexArray();
    // The modes change last, so if GetDirectArray throws above, the target still has its old
    // modes.
    mMappingMode = other.mMappingMode;
    mReferenceMode = reference;
    return *this;
}

// The member definitions live in this source file while the header declares these instantiations
// extern. A kind with a new value type therefore needs a line both here and in the header, or it
// fails to link.
template class ZozLayerElementTemplate<ZozVector4>;
template class ZozLayerElementTemplate<ZozVector2>;
template class ZozLayerElementTemplate<ZozColor>;
template class ZozLayerElementTemplate<int>;
template class ZozLayerElementTemplate<double>;
template class ZozLayerElementTemplate<bool>;
template class ZozLayerElementTemplate<ZozSurfaceMaterial*>;
template class ZozLayerElementTemplate<ZozTexture*>;
template class ZozLayerElementTemplate<void*>;

// ---- Kinds --------------------------------------------------------------------------------------------------

template <typename Kind>
Kind* ZozLayerElement::FinishCreate(ZozOwned<Kind> element, ZozLayerContainer* owner, const char* name,
                                    const ZozDataType* type)
{
    // A null name becomes an empty one. The type has to be set before AllocateArrays, which picks
    // the storage from it.
    element->mName = name ? name : "";
    element->mType = type;
    element->AllocateArrays();
    // The arrays must exist by now, because the material kind's SetOwner hands the owner on to the
    // proxy in its direct array.
    element->SetOwner(owner, 0);
    // Ownership is given up only after every step has succeeded; an exception before this point
    // still destroys the element.
    return element.release();
}

// Each kind's constructor is its own; the element is owned from the moment it exists.
#define ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(Class, DataType)                                                              \
    Class* Class::Create(ZozLayerContainer* owner, const char* name)                                                   \
    {                                                                                                                  \
        ZozBlockGuard block(sizeof(Class));                                                                            \
        ZozOwned<Class> element(new (block.Get()) Class());                                                            \
        block.Release();                                                                                               \
        return FinishCreate(std::move(element), owner, name, &DataType);                                               \
    }

// In each Create the block guard covers the raw memory while the constructor runs, and lets go
// only once the ZozOwned holds the element. Releasing earlier would leak the block if the
// constructor threw, and not releasing at all would leave two owners for the same memory.
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementNormal, ZozLayerElementNormalDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementBinormal, ZozLayerElementBinormalDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementTangent, ZozLayerElementTangentDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementPolygonGroup, ZozLayerElementPolygonGroupDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementUV, ZozLayerElementUVDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementVertexColor, ZozLayerElementVertexColorDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementSmoothing, ZozLayerElementSmoothingDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementCrease, ZozLayerElementCreaseDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementHole, ZozLayerElementHoleDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementVisibility, ZozLayerElementVisibilityDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementTexture, ZozLayerElementTextureDT)
ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND(ZozLayerElementMaterial, ZozLayerElementMaterialDT)

#undef ZOZ_IMPLEMENT_LAYER_ELEMENT_KIND

int ZozLayerElementTexture::MemorySize() const
{
    // The base result may already be INT32_MAX, so the addition is done in 64 bits and clamped
    // again.
    return ClampedSize(int64_t(ZozLayerElementTemplate<ZozTexture*>::MemorySize()) + 12);
}

// ---- Material proxy -----------------------------------------------------------------------------------------

namespace {

// The instance-th node the container is attached to; null without one.
ZozObject* ProxyNode(ZozLayerContainer* container, int instance)
{
    return container->mRootProperty.GetDstObject(ZozCriteria::ObjectType(ZozNode::ClassId), instance);
}

} // namespace

LayerElementArrayProxyImp::~LayerElementArrayProxyImp()
{
    mContainer = nullptr;
    mInstance = -1;
}

// Loads the node's materials only into an empty array. Once there are entries, materials connected
// to the node later do not show up here. Without a container or a matching node the array stays
// empty.
void LayerElementArrayProxyImp::LockPostProcess()
{
    if (ZozObject::GetWipeMode() || GetCount() > 0 || !mContainer)
        return;
    ZozObject* node = ProxyNode(mContainer, mInstance);
    if (!node)
        return;
    ZozCriteria materials = ZozCriteria::ObjectType(ZozSurfaceMaterial::ClassId);
    int count = node->mRootProperty.GetSrcObjectCount(materials);
    Resize(count);
    for (int i = 0; i < count; ++i) {
        ZozObject* material = node->mRootProperty.GetSrcObject(materials, i);
        // The storage is raw slots of pointer size, so the pointer is copied in byte by byte;
        // UnlockPostProcess reads it back in the same way.
        std::memcpy(ElementAt(i), &material, sizeof(material));
    }
}

// Connection order is what gives a material its index on the node, so the order is changed by
// disconnecting all materials and connecting them again in array order. For a node with A, B, C
// and an array of C, A, the result is C, A, B.
void LayerElementArrayProxyImp::UnlockPostProcess()
{
    if (ZozObject::GetWipeMode() || !mContainer)
        return;
    ZozObject* node = ProxyNode(mContainer, mInstance);
    if (!node)
        return;
    ZozProperty& root = node->mRootProperty;
    ZozCriteria materials = ZozCriteria::ObjectType(ZozSurfaceMaterial::ClassId);
    // The list is taken before the disconnect, since afterwards the node can no longer tell which
    // materials it had.
    ZozArray<ZozObject*> previous;
    int previousCount = root.GetSrcObjectCount(materials);
    for (int i = 0; i < previousCount; ++i)
        previous.Add(root.GetSrcObject(materials, i));
    root.DisconnectAllSrcObject(materials);
    for (int i = 0; i < GetCount(); ++i) {
        ZozObject* material = nullptr;
        std::memcpy(&material, ElementAt(i), sizeof(material));
        // Empty slots are skipped, so materials behind a null entry get a lower index on the node
        // than in the array.
        if (material)
            root.ConnectSrcObject(material);
    }
    // A material taken out of the array stays connected, behind the array's materials.
    for (int i = 0; i < previous.GetCount(); ++i)
        if (!root.IsConnectedSrcObject(previous[i]))
            root.ConnectSrcObject(previous[i]);
}

// The proxy storage is installed at construction but has no container yet, so it loads nothing
// until SetContainer is called.
ZozLayerElementMaterial::LayerElementArrayProxy::LayerElementArrayProxy(EZozType type)
    : ZozLayerElementArrayTemplate<ZozSurfaceMaterial*>(type)
{
    SetImplementation(ZozNew<LayerElementArrayProxyImp>());
}

// Null when the array's storage is of another kind, in which case SetContainer does nothing.
LayerElementArrayProxyImp* ZozLayerElementMaterial::LayerElementArrayProxy::GetProxyImplementation() const
{
    return dynamic_cast<LayerElementArrayProxyImp*>(GetImplementation());
}

void ZozLayerElementMaterial::LayerElementArrayProxy::SetContainer(ZozLayerContainer* container, int instance)
{
    if (LayerElementArrayProxyImp* proxy = GetProxyImplementation())
        proxy->SetContainer(container, instance);
}

// Differs from the template's version only in making the direct array a proxy. The new proxy knows
// no container, so after a later call the owner has to be set again before the node's materials
// can appear.
void ZozLayerElementMaterial::AllocateArrays()
{
    EZozType type = mType ? mType->GetType() : eZozReference;
    mDirectArray.reset();
    mIndexArray.reset();
    mDirectArray.reset(ZozNew<LayerElementArrayProxy>(type));
    mIndexArray = ZozMakeOwned<ZozLayerElementArrayTemplate<int>>(eZozInt);
}

// The base moves the element between lists first, then the proxy learns the new container. A null
// owner cuts the proxy off, and its load and push steps then do nothing. Leaving out the instance
// selects node 0 again.
void ZozLayerElementMaterial::SetOwner(ZozLayerContainer* owner, int instance)
{
    ZozLayerElement::SetOwner(owner, instance);
    if (LayerElementArrayProxy* proxy = dynamic_cast<LayerElementArrayProxy*>(mDirectArray.get()))
        proxy->SetContainer(owner, instance);
}

// Goes through SetOwner with the same owner so that the proxy gets the new node index. Entries
// already in the array stay, because LockPostProcess loads only into an empty one.
void ZozLayerElementMaterial::SetInstance(int instance)
{
    SetOwner(mOwner, instance);
}

} // namespace zudavi
