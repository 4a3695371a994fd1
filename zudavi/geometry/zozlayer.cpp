/*
 * Holds the elements of one geometry layer in three slot arrays: non-texture elements by type, and
 * textures and UV sets by texture channel. Typed accessors and the by-type methods reach the same
 * slots, and new elements are created in the layer's container. The diffuse UV set sits in two
 * slots at once, its channel slot and the plain UV slot, and clearing, cloning and measuring each
 * take care to treat it as one element. Writing and reading go through the slots in one fixed
 * order that both sides must share.
 */
#include "zudavi/geometry/zozlayer.h"

#include <cassert>
#include <cstdint>

#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayercontent.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

typedef ZozLayerElement E;

// Index of the plain UV slot among the non-texture elements. It mirrors the diffuse entry of mUVs
// and is not a second owner of the element.
constexpr int kPlainUV = E::eUV - 1;
// Index of the diffuse channel in mUVs and mTextures; it has to match E::eTextureDiffuse counted
// from the first texture type.
constexpr int kDiffuseChannel = 0;

bool LayerIsTextureChannel(int type)
{
    return type >= E::sTypeTextureStartIndex && type <= E::sTypeTextureEndIndex;
}

bool LayerIsNonTextureType(int type)
{
    return type >= E::sTypeNonTextureStartIndex && type < E::sTypeNonTextureStartIndex + E::sTypeNonTextureCount;
}

// Clear, then the release step.
void ClearAndRelease(ZozLayerElement*& slot)
{
    if (!slot)
        return;
    ZozLayerElement* element = slot;
    // The slot is emptied before the element goes, so the layer holds no pointer to it while it is
    // being cleared and released.
    slot = nullptr;
    element->Clear();
    element->Destroy();
}

// The copy is created in the given container under the source's name and then takes the source's
// contents. The cast is unchecked, so Kind has to be the class that belongs to the slot being
// copied.
template <typename Kind> Kind* CopyOf(const ZozLayerElement* source, ZozLayerContainer* container)
{
    Kind* element = Kind::Create(container, source->GetName());
    *element = *static_cast<const Kind*>(source);
    return element;
}

// A record is the type, a presence byte and, only when that byte is 1, the element's content.
// Empty slots are recorded too, which lets ContentReadFrom tell from the position alone which type
// must come next.
bool WriteRecord(ZozStream& stream, int type, const ZozLayerElement* element)
{
    uint8_t present = element ? 1 : 0;
    if (!ZozLayerContentWriteValue(stream, int32_t(type)) || !ZozLayerContentWriteValue(stream, present))
        return false;
    return !element || element->ContentWriteTo(stream);
}

} // namespace

ZozLayer::ZozLayer(ZozLayerContainer* container) : mContainer(container) {}

ZozLayer::~ZozLayer() = default;

// Returns the slot itself, so callers can read or replace it in place. For non-texture types isUV
// has no effect. Other types have to be ruled out beforehand: the assert is gone when NDEBUG is
// defined, and the index would then be out of range.
ZozLayerElement*& ZozLayer::Slot(EType type, bool isUV)
{
    if (LayerIsNonTextureType(type))
        return mNonTextureLayerElements[type - E::sTypeNonTextureStartIndex];
    assert(LayerIsTextureChannel(type));
    int channel = type - E::sTypeTextureStartIndex;
    return isUV ? mUVs[channel] : mTextures[channel];
}

// The accessors index by type minus 1, which agrees with Slot only while the non-texture types
// start at 1. A setter just replaces the pointer: it neither releases the element held before nor
// raises a reference count, so a caller that still needs the old element must fetch it first.
#define ZOZ_LAYER_SLOT_ACCESSORS(Getter, Setter, Class, Type)                                                          \
    Class* ZozLayer::Getter()                                                                                          \
    {                                                                                                                  \
        return static_cast<Class*>(mNonTextureLayerElements[E::Type - 1]);                                             \
    }                                                                                                                  \
    const Class* ZozLayer::Getter() const                                                                              \
    {                                                                                                                  \
        return static_cast<const Class*>(mNonTextureLayerElements[E::Type - 1]);                                       \
    }                                                                                                                  \
    void ZozLayer::Setter(Class* element)                                                                              \
    {                                                                                                                  \
        mNonTextureLayerElements[E::Type - 1] = element;                                                               \
    }

// The UV type is absent from this list because its slot is kept in step by SetUVs. The two crease
// types share one element class but have separate slots.
ZOZ_LAYER_SLOT_ACCESSORS(GetNormals, SetNormals, ZozLayerElementNormal, eNormal)
ZOZ_LAYER_SLOT_ACCESSORS(GetBinormals, SetBinormals, ZozLayerElementBinormal, eBinormal)
ZOZ_LAYER_SLOT_ACCESSORS(GetTangents, SetTangents, ZozLayerElementTangent, eTangent)
ZOZ_LAYER_SLOT_ACCESSORS(GetMaterials, SetMaterials, ZozLayerElementMaterial, eMaterial)
ZOZ_LAYER_SLOT_ACCESSORS(GetPolygonGroups, SetPolygonGroups, ZozLayerElementPolygonGroup, ePolygonGroup)
ZOZ_LAYER_SLOT_ACCESSORS(GetVertexColors, SetVertexColors, ZozLayerElementVertexColor, eVertexColor)
ZOZ_LAYER_SLOT_ACCESSORS(GetSmoothing, SetSmoothing, ZozLayerElementSmoothing, eSmoothing)
ZOZ_LAYER_SLOT_ACCESSORS(GetVertexCrease, SetVertexCrease, ZozLayerElementCrease, eVertexCrease)
ZOZ_LAYER_SLOT_ACCESSORS(GetEdgeCrease, SetEdgeCrease, ZozLayerElementCrease, eEdgeCrease)
ZOZ_LAYER_SLOT_ACCESSORS(GetHole, SetHole, ZozLayerElementHole, eHole)
ZOZ_LAYER_SLOT_ACCESSORS(GetUserData, SetUserData, ZozLayerElementUserData, eUserData)
ZOZ_LAYER_SLOT_ACCESSORS(GetVisibility, SetVisibility, ZozLayerElementVisibility, eVisibility)

#undef ZOZ_LAYER_SLOT_ACCESSORS

ZozLayerElementUV* ZozLayer::GetUVs(EType channel)
{
    return LayerIsTextureChannel(channel) ? static_cast<ZozLayerElementUV*>(mUVs[channel - E::sTypeTextureStartIndex])
                                          : nullptr;
}

const ZozLayerElementUV* ZozLayer::GetUVs(EType channel) const
{
    return const_cast<ZozLayer*>(this)->GetUVs(channel);
}

ZozLayerElementTexture* ZozLayer::GetTextures(EType channel)
{
    return LayerIsTextureChannel(channel)
               ? static_cast<ZozLayerElementTexture*>(mTextures[channel - E::sTypeTextureStartIndex])
               : nullptr;
}

const ZozLayerElementTexture* ZozLayer::GetTextures(EType channel) const
{
    return const_cast<ZozLayer*>(this)->GetTextures(channel);
}

void ZozLayer::SetUVs(ZozLayerElementUV* element, EType channel)
{
    if (!LayerIsTextureChannel(channel))
        return;
    mUVs[channel - E::sTypeTextureStartIndex] = element;
    // The plain UV slot follows the diffuse channel, also when null is set, so both slots change
    // together.
    if (channel == E::eTextureDiffuse)
        mNonTextureLayerElements[kPlainUV] = element;
}

void ZozLayer::SetTextures(EType channel, ZozLayerElementTexture* element)
{
    if (!LayerIsTextureChannel(channel))
        return;
    ZozLayerElement*& slot = mTextures[channel - E::sTypeTextureStartIndex];
    // The slot holds one reference: placing the element it already holds again adds none, or the one release the
    // slot makes would leave the element alive with no holder.
    if (slot == element)
        return;
    slot = element;
    if (!element)
        return;
    // Each channel slot counts on its own: an element placed in two channels gains two references.
    ++element->mReferenceCount;
    // The element's data type is derived from the channel, so placing it in another channel later
    // changes the type for every holder.
    element->mType = E::GetTextureDataType(channel);
}

ZozLayerElement* ZozLayer::GetLayerElementOfType(EType type, bool isUV)
{
    // Slot does not report a bad type, so the range is checked before the call. The plain UV type
    // counts as a non-texture type here.
    if (!LayerIsNonTextureType(type) && !LayerIsTextureChannel(type))
        return nullptr;
    return Slot(type, isUV);
}

const ZozLayerElement* ZozLayer::GetLayerElementOfType(EType type, bool isUV) const
{
    return const_cast<ZozLayer*>(this)->GetLayerElementOfType(type, isUV);
}

void ZozLayer::SetLayerElementOfType(ZozLayerElement* element, EType type, bool isUV)
{
    if (!LayerIsNonTextureType(type) && !LayerIsTextureChannel(type))
        return;
    Slot(type, isUV) = element;
}

// Creates an unnamed element of the class that fits the type, puts it in its slot and returns it.
// An element already in the slot is replaced without being released; ContentReadFrom calls this
// only for an empty slot.
ZozLayerElement* ZozLayer::CreateLayerElementOfType(EType type, bool isUV)
{
    ZozLayerElement* element = nullptr;
    switch (type) {
    case E::eNormal:
        element = ZozLayerElementNormal::Create(mContainer, "");
        break;
    case E::eBinormal:
        element = ZozLayerElementBinormal::Create(mContainer, "");
        break;
    case E::eTangent:
        element = ZozLayerElementTangent::Create(mContainer, "");
        break;
    case E::eMaterial:
        element = ZozLayerElementMaterial::Create(mContainer, "");
        break;
    case E::ePolygonGroup:
        element = ZozLayerElementPolygonGroup::Create(mContainer, "");
        break;
    case E::eVertexColor:
        element = ZozLayerElementVertexColor::Create(mContainer, "");
        break;
    case E::eSmoothing:
        element = ZozLayerElementSmoothing::Create(mContainer, "");
        break;
    // One class serves both crease types; the slot chosen by type at the end keeps them apart.
    case E::eVertexCrease:
    case E::eEdgeCrease:
        element = ZozLayerElementCrease::Create(mContainer, "");
        break;
    case E::eHole:
        element = ZozLayerElementHole::Create(mContainer, "");
        break;
    case E::eVisibility:
        element = ZozLayerElementVisibility::Create(mContainer, "");
        break;
    // Asking for plain UV creates the diffuse set: SetUVs fills the channel slot and the plain
    // slot with the same element.
    case E::eUV: {
        ZozLayerElementUV* uv = ZozLayerElementUV::Create(mContainer, "");
        SetUVs(uv, E::eTextureDiffuse);
        return uv;
    }
    case E::eUserData:
        // User data needs its column description.
        return GetUserData();
    default:
        // A type that is neither handled above nor a texture channel creates nothing.
        if (!LayerIsTextureChannel(type))
            return nullptr;
        if (isUV) {
            ZozLayerElementUV* uv = ZozLayerElementUV::Create(mContainer, "");
            SetUVs(uv, type);
            return uv;
        }
        element = ZozLayerElementTexture::Create(mContainer, "");
        mTextures[type - E::sTypeTextureStartIndex] = element;
        return element;
    }
    // Only the non-texture cases arrive here; the UV, user data and texture cases have returned
    // already.
    Slot(type, false) = element;
    return element;
}

// Counts the channel slots only, so a diffuse set that also fills the plain UV slot counts once.
int ZozLayer::GetUVSetCount() const
{
    int count = 0;
    for (const ZozLayerElement* uv : mUVs)
        if (uv)
            ++count;
    return count;
}

// Lists channels in the same ascending order as GetUVSets lists the sets, so entry i of one
// belongs to entry i of the other while the layer is unchanged. Sets in the first and third
// channels give the start index and the start index plus 2.
ZozArray<ZozLayer::EType> ZozLayer::GetUVSetChannels() const
{
    ZozArray<EType> channels;
    for (int i = 0; i < E::sTypeTextureCount; ++i)
        if (mUVs[i])
            channels.Add(EType(E::sTypeTextureStartIndex + i));
    return channels;
}

ZozArray<const ZozLayerElementUV*> ZozLayer::GetUVSets() const
{
    ZozArray<const ZozLayerElementUV*> sets;
    for (const ZozLayerElement* uv : mUVs)
        if (uv)
            sets.Add(static_cast<const ZozLayerElementUV*>(uv));
    return sets;
}

void ZozLayer::Clear()
{
    // The plain UV slot aliases the diffuse UV slot: its element is released once, through the diffuse slot.
    mNonTextureLayerElements[kPlainUV] = nullptr;
    for (ZozLayerElement*& slot : mNonTextureLayerElements)
        ClearAndRelease(slot);
    // An element that SetTextures placed in two channels was counted for each of them and is
    // released once through each slot.
    for (int i = 0; i < E::sTypeTextureCount; ++i) {
        ClearAndRelease(mUVs[i]);
        ClearAndRelease(mTextures[i]);
    }
}

// Replaces this layer's elements with copies made in its own container. The source must be another
// layer, because the clearing comes before the first read. An element that the source shares
// between two channels becomes two separate copies.
void ZozLayer::Clone(const ZozLayer& source)
{
    Clear();
    for (int type = E::sTypeNonTextureStartIndex; type <= E::eVisibility; ++type) {
        const ZozLayerElement* from = source.mNonTextureLayerElements[type - 1];
        // Plain UV is left out here: copying it would give it a separate element, while it has to
        // point at the copied diffuse set, which is made further down.
        if (!from || type == E::eUV)
            continue;
        ZozLayerElement* copy = nullptr;
        switch (type) {
        case E::eNormal:
            copy = CopyOf<ZozLayerElementNormal>(from, mContainer);
            break;
        case E::eBinormal:
            copy = CopyOf<ZozLayerElementBinormal>(from, mContainer);
            break;
        case E::eTangent:
            copy = CopyOf<ZozLayerElementTangent>(from, mContainer);
            break;
        case E::eMaterial:
            copy = CopyOf<ZozLayerElementMaterial>(from, mContainer);
            break;
        case E::ePolygonGroup:
            copy = CopyOf<ZozLayerElementPolygonGroup>(from, mContainer);
            break;
        case E::eVertexColor:
            copy = CopyOf<ZozLayerElementVertexColor>(from, mContainer);
            break;
        case E::eSmoothing:
            copy = CopyOf<ZozLayerElementSmoothing>(from, mContainer);
            break;
        case E::eVertexCrease:
        case E::eEdgeCrease:
            copy = CopyOf<ZozLayerElementCrease>(from, mContainer);
            break;
        case E::eHole:
            copy = CopyOf<ZozLayerElementHole>(from, mContainer);
            break;
        case E::eUserData:
            // User data is created straight from the source element, as it cannot be made without
            // its column description. This route takes no name, so the name is copied separately.
            copy = ZozLayerElementUserData::Create(mContainer, *static_cast<const ZozLayerElementUserData*>(from));
            copy->mName = from->mName;
            break;
        case E::eVisibility:
            copy = CopyOf<ZozLayerElementVisibility>(from, mContainer);
            break;
        default:
            break;
        }
        mNonTextureLayerElements[type - 1] = copy;
    }
    for (int i = 0; i < E::sTypeTextureCount; ++i) {
        if (const ZozLayerElement* texture = source.mTextures[i]) {
            ZozLayerElementTexture* copy = CopyOf<ZozLayerElementTexture>(texture, mContainer);
            const auto* from = static_cast<const ZozLayerElementTexture*>(texture);
            // Blend mode and alpha are carried over by explicit calls in addition to the
            // assignment inside CopyOf.
            copy->SetBlendMode(from->GetBlendMode());
            copy->SetAlpha(from->GetAlpha());
            mTextures[i] = copy;
        }
        if (const ZozLayerElement* uv = source.mUVs[i])
            mUVs[i] = CopyOf<ZozLayerElementUV>(uv, mContainer);
    }
    // Restores the alias on the copied element, so the plain slot never points into the source
    // layer.
    if (mUVs[kDiffuseChannel])
        mNonTextureLayerElements[kPlainUV] = mUVs[kDiffuseChannel];
}

int ZozLayer::MemoryUsage() const
{
    // Summed in 64 bits so that large elements cannot overflow the total before it is limited at
    // the end.
    int64_t size = int64_t(sizeof(ZozLayer));
    for (int i = 0; i < E::sTypeNonTextureCount; ++i) {
        const ZozLayerElement* element = mNonTextureLayerElements[i];
        // The plain slot is skipped when it holds the diffuse set, which the channel loop below
        // adds.
        if (element && !(i == kPlainUV && element == mUVs[kDiffuseChannel]))
            size += element->MemorySize();
    }
    for (int i = 0; i < E::sTypeTextureCount; ++i) {
        if (mUVs[i])
            size += mUVs[i]->MemorySize();
        if (mTextures[i])
            size += mTextures[i]->MemorySize();
    }
    // The result stops at the largest 32-bit value: a total of 3000000000 bytes is returned as
    // 2147483647.
    return size > INT32_MAX ? INT32_MAX : int(size);
}

bool ZozLayer::ContentWriteTo(ZozStream& stream) const
{
    // User data is refused before anything is written, so in this case the stream stays untouched.
    // A later failure can leave a partial layer behind.
    if (mNonTextureLayerElements[E::eUserData - 1])
        return false;
    // The diffuse UV set is written twice, first under the plain UV type and again under its
    // channel. The reader expects both records.
    for (int type = E::sTypeNonTextureStartIndex; type <= E::eVisibility; ++type)
        if (!WriteRecord(stream, type, mNonTextureLayerElements[type - 1]))
            return false;
    // For each channel the texture comes before the UV set; ContentReadFrom tells the two apart by
    // this order alone.
    for (int i = 0; i < E::sTypeTextureCount; ++i) {
        int type = E::sTypeTextureStartIndex + i;
        if (!WriteRecord(stream, type, mTextures[i]) || !WriteRecord(stream, type, mUVs[i]))
            return false;
    }
    return true;
}

// Reads the records in the order ContentWriteTo produces. An absent record leaves its slot as it
// is, so the layer should be empty beforehand if it is to match the written one. On failure the
// elements read so far stay in place.
bool ZozLayer::ContentReadFrom(const ZozStream& stream)
{
    for (int record = 0; record < E::sTypeNonTextureCount + 2 * E::sTypeTextureCount; ++record) {
        bool isUV = false;
        // Non-texture records come first, one per type, so record 0 must carry type 1.
        int expected = record + 1;
        if (record >= E::sTypeNonTextureCount) {
            // Channel records come in pairs. The fourth one has channelRecord 3: 3 / 2 = 1 selects
            // the second channel, and the odd remainder marks a UV set.
            int channelRecord = record - E::sTypeNonTextureCount;
            expected = E::sTypeTextureStartIndex + channelRecord / 2;
            isUV = (channelRecord % 2) == 1;
        }
        int32_t type = 0;
        uint8_t present = 0;
        if (!ZozLayerContentReadValue(stream, type) || !ZozLayerContentReadValue(stream, present))
            return false;
        // Reading on after a record out of step would take content bytes for the next record's header.
        if (type != expected || present > 1)
            return false;
        if (present == 0)
            continue;
        // User data's columns cannot be rebuilt from the stream.
        if (expected == E::eUserData)
            return false;
        // An element already in the slot is read into and not replaced. This matters for the
        // diffuse UV set: its plain record creates the element and fills both slots, and the later
        // channel record then finds that same element.
        ZozLayerElement* element = Slot(EType(expected), isUV);
        if (!element)
            element = CreateLayerElementOfType(EType(expected), isUV);
        if (!element || !element->ContentReadFrom(stream))
            return false;
    }
    return true;
}

// Turns an index array with one entry per polygon into one with an entry per polygon vertex.
// Returns 1 when it is done or there is nothing to convert, 0 when the element, the array or an
// owning mesh is missing, and -1 when the reference or mapping mode is not supported. The array
// should be the element's own, since the element's mapping mode is changed to go with it.
int RemapIndexArrayTo(ZozLayerElement* element, ZozLayerElement::EMappingMode newMapping,
                      ZozLayerElementArrayTemplate<int>* indexArray)
{
    if (!element)
        return 0;
    // Direct elements do not use an index array, so there is nothing to remap. This is tested
    // before the modes are compared, so even an unchanged mapping returns -1 here.
    if (element->GetReferenceMode() == E::eDirect)
        return -1;
    if (newMapping == element->GetMappingMode())
        return 1;
    if (!indexArray)
        return 0;
    // Modes past eAllSame count as done: both the array and the mapping mode stay as they are.
    if (element->GetMappingMode() > E::eAllSame)
        return 1;
    if (element->GetMappingMode() != E::eByPolygon)
        return -1;
    ZozLayerContainer* owner = element->GetOwner();
    // Only a mesh can tell how many vertices each polygon has, and the class test guards the cast
    // below.
    if (!owner || !owner->GetClassId().Is(ZozMesh::ClassId))
        return 0;
    if (newMapping > E::eAllSame)
        return 1;
    if (newMapping != E::eByPolygonVertex)
        return -1;

    const ZozMesh* mesh = static_cast<const ZozMesh*>(owner);
    // The old entries are copied out first because the same array is cleared and refilled.
    ZozArray<int> old;
    indexArray->CopyTo(old);
    indexArray->Clear();
    // Each polygon's entry is repeated once per vertex: entries 4 and 7 with polygon sizes 3 and 4
    // become 4 4 4 7 7 7 7. Entries beyond the polygon count are dropped, and polygons without an
    // entry add none.
    for (int i = 0; i < old.GetCount() && i < mesh->GetPolygonCount(); ++i) {
        int size = mesh->GetPolygonSize(i);
        for (int k = 0; k < size; ++k)
            indexArray->Add(old[i]);
    }
    // Set only after the array has its new layout, so the early returns above leave both the array
    // and the mode unchanged.
    element->SetMappingMode(E::eByPolygonVertex);
    return 1;
}

} // namespace zudavi
