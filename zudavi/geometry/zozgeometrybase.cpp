/*
 * Stores a shape's homogeneous points beside its layers and keeps access to both bounds-checked.
 * Point edits go straight to one array, while normals, tangents, binormals and UV sets live in
 * layer elements that are found, or created on demand, through a few shared helpers. The typed
 * accessors are thin casts over those helpers, so the element type passed in must match the class
 * it is cast to. The bounding box is derived data: point edits here do not refresh it, so it has
 * to be recomputed after them. Reading and writing use one fixed order, points and then layers,
 * and both sides must change together.
 */
#include "zudavi/geometry/zozgeometrybase.h"

#include <cfloat>
#include <cstring>

#include "zudavi/base/zozstringlist.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontent.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGeometryBase)

typedef ZozLayerElement E;

// The text is the property's name and need not match the member: sCastShadows holds "Casts
// Shadows". ConstructProperties registers the properties under these strings, so changing one
// changes the name a property is found by.
const char* ZozGeometryBase::sBBoxMin = "BBoxMin";
const char* ZozGeometryBase::sBBoxMax = "BBoxMax";
const char* ZozGeometryBase::sPrimaryVisibility = "Primary Visibility";
const char* ZozGeometryBase::sCastShadows = "Casts Shadows";
const char* ZozGeometryBase::sReceiveShadows = "Receive Shadows";

namespace {

// A point is four doubles on the stream; a layer is at least its 47 empty records of five bytes.
constexpr uint64_t kPointBytes = 32;
// 47 records of 5 bytes make 235. ContentReadFrom uses it as a lower bound, so it must not exceed
// what an empty layer really takes, or valid streams would be refused.
constexpr uint64_t kLeastLayerBytes = 235;

bool GeometryBaseIsChannel(int channel)
{
    // Both ends are included, since the end index names the last channel and not one past it.
    return channel >= E::sTypeTextureStartIndex && channel <= E::sTypeTextureEndIndex;
}

// Compares by value with ==, so 0.0 matches -0.0 and a vector holding a NaN matches nothing,
// itself included. All four components count, w too.
bool SameBits(const ZozVector4& a, const ZozVector4& b)
{
    return a.mData[0] == b.mData[0] && a.mData[1] == b.mData[1] && a.mData[2] == b.mData[2] && a.mData[3] == b.mData[3];
}

} // namespace

ZozGeometryBase::ZozGeometryBase(ZozManager& manager, const char* name) : ZozLayerContainer(manager, name) {}

ZozGeometryBase::~ZozGeometryBase()
{
    mControlPoints.Clear();
}

void ZozGeometryBase::ConstructProperties(bool forceSet)
{
    // The parent's properties are built before the ones added here. Both box corners start at the
    // origin and stay there until ComputeBBox or another writer sets them; the three visibility
    // and shadow flags start as true.
    ParentClass::ConstructProperties(forceSet);
    BBoxMin.StaticInit(this, sBBoxMin, ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet);
    BBoxMax.StaticInit(this, sBBoxMax, ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet);
    PrimaryVisibility.StaticInit(this, sPrimaryVisibility, ZozBoolDT, true, forceSet);
    CastShadows.StaticInit(this, sCastShadows, ZozBoolDT, true, forceSet);
    ReceiveShadows.StaticInit(this, sReceiveShadows, ZozBoolDT, true, forceSet);
}

void ZozGeometryBase::InitControlPoints(int count)
{
    // Clearing first brings the old count to zero, so SetControlPointCount treats every point as
    // new and none keeps its former value. A zero or negative count just leaves the array empty.
    mControlPoints.Clear();
    if (count > 0)
        SetControlPointCount(count);
}

void ZozGeometryBase::InitControlPointsForOverwrite(int count)
{
    // Skips the zero fill for speed, so the points hold indeterminate values until the caller has
    // written each one. Reading them or computing the box before that gives meaningless results.
    mControlPoints.Clear();
    if (count > 0)
        mControlPoints.GrowForOverwrite(count);
}

void ZozGeometryBase::SetControlPointCount(int count)
{
    // A negative count is ignored, whereas InitControlPoints empties the array for one.
    if (count < 0)
        return;
    if (count == 0) {
        mControlPoints.Clear();
        return;
    }
    // Count and capacity must be taken before Resize, which changes both; the loop below needs the
    // former values.
    const int old = mControlPoints.GetCount();
    const int room = mControlPoints.GetCapacity();
    mControlPoints.Resize(count);
    // Resize zero-fills only past the former capacity; spare room may hold old points.
    const int stale = count < room ? count : room;
    // Resets the points that Resize leaves alone. Growing from 4 to 10 points with room for 8
    // gives stale = 8, so this loop clears 4 to 7 and Resize has cleared 8 and 9. When shrinking,
    // stale is at most the new count, which is below old, and the loop does not run.
    for (int i = old; i < stale; ++i)
        mControlPoints[i] = ZozVector4();
}

void ZozGeometryBase::SetControlPointAt(const ZozVector4& point, int index)
{
    if (index < 0)
        return;
    if (index >= mControlPoints.GetCount()) {
        // Appends, so that points set one past the end in turn grow the array by doubling.
        while (mControlPoints.GetCount() <= index) {
            // Fills the gap with zero points: with 3 points and index 5, entries 3, 4 and 5 are
            // added and 5 is then overwritten. A negative answer from Add means the array could
            // not grow, so the point is dropped, but the points already added stay.
            if (mControlPoints.Add(ZozVector4()) < 0)
                return;
        }
    }
    mControlPoints[index] = point;
}

void ZozGeometryBase::SetControlPointAt(const ZozVector4& point, const ZozVector4& normal, int index, bool i2dSearch)
{
    // Without a layer 0 not even the point is stored, unlike the overload that takes a point
    // alone.
    ZozLayer* layer = GetLayer(0);
    if (!layer)
        return;
    SetControlPointAt(point, index);
    if (layer->GetNormals())
        SetControlPointNormalAt(normal, index, i2dSearch);
}

ZozVector4 ZozGeometryBase::GetControlPointAt(int index) const
{
    // Checked here so that a bad index yields a zero vector. That result cannot be told from a
    // stored zero point, so callers who care must compare with the count first.
    if (index < 0 || index >= mControlPoints.GetCount())
        return ZozVector4();
    return mControlPoints[index];
}

// Stores one normal by the element's reference mode. In direct mode the entry at index is the
// normal itself. In the other modes the normal goes into the direct array and the index array's
// entry at index names its position. The mapping mode is not consulted, so index means whatever
// the element's mapping makes it mean.
void ZozGeometryBase::SetControlPointNormalAt(const ZozVector4& normal, int index, bool i2dSearch)
{
    ZozLayer* layer = GetLayer(0);
    ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals || index < 0)
        return;
    ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
    if (normals->GetReferenceMode() == E::eDirect) {
        // Grows to index + 1 so that SetAt has a slot to write; normals may therefore be set in
        // any order.
        if (index >= direct.GetCount())
            direct.SetCount(index + 1);
        direct.SetAt(index, normal);
        return;
    }
    int position = -1;
    // Reuses the first equal normal to keep the direct array short. The scan is linear, so filling
    // a large array this way takes quadratic time.
    if (i2dSearch) {
        for (int i = 0; i < direct.GetCount() && position < 0; ++i) {
            if (SameBits(direct.GetAt(i), normal))
                position = i;
        }
    }
    // Reached when no search was asked for or nothing matched. Replacing an index's normal leaves
    // its earlier direct entry in place, because other indices may still refer to it.
    if (position < 0)
        position = direct.Add(normal);
    ZozLayerElementArrayTemplate<int>& indices = normals->GetIndexArray();
    if (index >= indices.GetCount())
        indices.SetCount(index + 1);
    indices.SetAt(index, position);
}

ZozVector4* ZozGeometryBase::GetControlPoints(ZozStatus*) const
{
    // Hands out the object's own storage, even from a const object, and leaves the status argument
    // untouched. Changing the number of points can move the storage, so the pointer should be
    // fetched again afterwards.
    return const_cast<ZozVector4*>(mControlPoints.GetArray());
}

int ZozGeometryBase::MemoryUsage() const
{
    // Summed in 64 bits and capped at the end: 70 million points alone take 2,240,000,000 bytes,
    // past the 2,147,483,647 an int can hold, and the answer is then INT32_MAX. The count is used,
    // not the capacity, so spare room is left out.
    int64_t size = int64_t(sizeof(*this)) + int64_t(mControlPoints.GetCount()) * int64_t(kPointBytes);
    for (int i = 0; i < GetLayerCount(); ++i)
        size += GetLayer(i)->MemoryUsage();
    return size > INT32_MAX ? INT32_MAX : int(size);
}

namespace {

// The element of the kind in the layer, created (named "", owned by the layer's container) when missing.
template <typename Kind> Kind* EnsureElement(ZozLayer* layer, E::EType type, const char* name)
{
    // The cast is unchecked, so type must be the one whose slot holds a Kind. The name serves only
    // a newly created element; one already there keeps its own.
    Kind* element = static_cast<Kind*>(layer->GetLayerElementOfType(type));
    if (!element) {
        element = Kind::Create(layer->GetContainer(), name);
        layer->SetLayerElementOfType(element, type);
    }
    return element;
}

// Resets an element to direct vectors and picks the mapping from the count. With 8 points, a count
// of 0 or 8 gives 8 vectors by control point, and 24 gives 24 by polygon vertex. A polygon-vertex
// count that happens to equal the point count is therefore taken as by control point.
template <typename Kind> void InitVectors(Kind* element, int count, int pointCount)
{
    bool byControlPoint = count <= 0 || count == pointCount;
    element->SetMappingMode(byControlPoint ? E::eByControlPoint : E::eByPolygonVertex);
    // Must come before the mode is set to direct, because the old mode tells whether there are
    // indices to drop.
    if (element->GetReferenceMode() != E::eDirect)
        element->GetIndexArray().Clear();
    element->SetReferenceMode(E::eDirect);
    ZozLayerElementArrayTemplate<ZozVector4>& direct = element->GetDirectArray();
    direct.Clear();
    direct.SetCount(byControlPoint ? pointCount : count);
}

} // namespace

void ZozGeometryBase::InitNormals(int count)
{
    // Normals always go to layer 0, so an object without layers gets its first one here.
    if (GetLayerCount() == 0)
        CreateLayer();
    ZozLayer* layer = GetLayer(0);
    InitVectors(EnsureElement<ZozLayerElementNormal>(layer, E::eNormal, ""), count, GetControlPointsCount());
}

void ZozGeometryBase::InitNormals(ZozGeometryBase* source)
{
    // The source is checked before a layer is created, so a call with nothing to copy changes
    // nothing.
    const ZozLayer* from = source ? source->GetLayer(0) : nullptr;
    if (!from || !from->GetNormals())
        return;
    if (GetLayerCount() == 0)
        CreateLayer();
    *EnsureElement<ZozLayerElementNormal>(GetLayer(0), E::eNormal, "") = *from->GetNormals();
}

namespace {

// The layer of that number, or a new one appended (whatever its number) when it does not exist.
ZozLayer* LayerOrNew(ZozLayerContainer& container, int layer)
{
    // With two layers, asking for layer 5 appends layer 2 and returns that. Callers must use the
    // returned layer and not look the requested number up again.
    ZozLayer* found = container.GetLayer(layer);
    return found ? found : container.GetLayer(container.CreateLayer());
}

} // namespace

void ZozGeometryBase::InitTangents(int count, int layer, const char* name)
{
    ZozLayer* target = LayerOrNew(*this, layer);
    InitVectors(EnsureElement<ZozLayerElementTangent>(target, E::eTangent, name), count, GetControlPointsCount());
}

void ZozGeometryBase::InitTangents(ZozGeometryBase* source, int layer)
{
    // The number picks the source's layer strictly, but only as a preference on this side: if this
    // object lacks that layer, the tangents land in a newly appended one, possibly under another
    // number.
    const ZozLayer* from = source ? source->GetLayer(layer) : nullptr;
    if (!from || !from->GetTangents())
        return;
    ZozLayer* target = LayerOrNew(*this, layer);
    *EnsureElement<ZozLayerElementTangent>(target, E::eTangent, from->GetTangents()->GetName()) = *from->GetTangents();
}

void ZozGeometryBase::InitBinormals(int count, int layer, const char* name)
{
    ZozLayer* target = LayerOrNew(*this, layer);
    InitVectors(EnsureElement<ZozLayerElementBinormal>(target, E::eBinormal, name), count, GetControlPointsCount());
}

void ZozGeometryBase::InitBinormals(ZozGeometryBase* source, int layer)
{
    // Follows the same rule as the tangents: the source must have binormals in exactly this layer,
    // while the target layer is appended if missing.
    const ZozLayer* from = source ? source->GetLayer(layer) : nullptr;
    if (!from || !from->GetBinormals())
        return;
    ZozLayer* target = LayerOrNew(*this, layer);
    *EnsureElement<ZozLayerElementBinormal>(target, E::eBinormal, from->GetBinormals()->GetName()) =
        *from->GetBinormals();
}

namespace {

// Looks up an element and hands out the address of its direct array, so the caller edits the
// element itself and not a copy. The result is set to null before the lookup, so a failed call
// never leaves a stale pointer behind.
template <typename Kind>
bool DirectOf(const ZozLayer* layer, E::EType type, ZozLayerElementArrayTemplate<ZozVector4>** out)
{
    if (!out)
        return false;
    *out = nullptr;
    Kind* element = layer ? const_cast<Kind*>(static_cast<const Kind*>(layer->GetLayerElementOfType(type))) : nullptr;
    if (!element)
        return false;
    *out = &element->GetDirectArray();
    return true;
}

// Works like DirectOf, but also answers false for an element in direct mode, whose index array
// carries no meaning.
template <typename Kind> bool IndicesOf(const ZozLayer* layer, E::EType type, ZozLayerElementArrayTemplate<int>** out)
{
    if (!out)
        return false;
    *out = nullptr;
    Kind* element = layer ? const_cast<Kind*>(static_cast<const Kind*>(layer->GetLayerElementOfType(type))) : nullptr;
    if (!element || element->GetReferenceMode() == E::eDirect)
        return false;
    *out = &element->GetIndexArray();
    return true;
}

} // namespace

bool ZozGeometryBase::GetNormals(ZozLayerElementArrayTemplate<ZozVector4>** normals) const
{
    return DirectOf<ZozLayerElementNormal>(GetLayer(0), E::eNormal, normals);
}

bool ZozGeometryBase::GetNormalsIndices(ZozLayerElementArrayTemplate<int>** indices) const
{
    return IndicesOf<ZozLayerElementNormal>(GetLayer(0), E::eNormal, indices);
}

bool ZozGeometryBase::GetTangents(ZozLayerElementArrayTemplate<ZozVector4>** tangents, int layer) const
{
    return DirectOf<ZozLayerElementTangent>(GetLayer(layer), E::eTangent, tangents);
}

bool ZozGeometryBase::GetTangentsIndices(ZozLayerElementArrayTemplate<int>** indices, int layer) const
{
    return IndicesOf<ZozLayerElementTangent>(GetLayer(layer), E::eTangent, indices);
}

bool ZozGeometryBase::GetBinormals(ZozLayerElementArrayTemplate<ZozVector4>** binormals, int layer) const
{
    return DirectOf<ZozLayerElementBinormal>(GetLayer(layer), E::eBinormal, binormals);
}

bool ZozGeometryBase::GetBinormalsIndices(ZozLayerElementArrayTemplate<int>** indices, int layer) const
{
    return IndicesOf<ZozLayerElementBinormal>(GetLayer(layer), E::eBinormal, indices);
}

ZozLayerElement* ZozGeometryBase::CreateElementOfType(ELayerType type, bool isUV)
{
    // With three layers of which only layer 1 has the kind, layers 0 and 2 each get one and layer
    // 2's is returned. One call can thus create several elements.
    ZozLayerElement* made = nullptr;
    for (int i = 0; i < GetLayerCount(); ++i) {
        ZozLayer* layer = GetLayer(i);
        if (!layer->GetLayerElementOfType(type, isUV))
            if (ZozLayerElement* element = layer->CreateLayerElementOfType(type, isUV))
                made = element;
    }
    if (made)
        return made;
    // Reached when no existing layer took a new element: there are no layers, each has the kind
    // already, or creation failed. Calling again once every layer is filled therefore adds one
    // layer per call.
    ZozLayer* layer = GetLayer(CreateLayer());
    return layer ? layer->CreateLayerElementOfType(type, isUV) : nullptr;
}

bool ZozGeometryBase::RemoveElementOfType(const ZozLayerElement* element, ELayerType type)
{
    if (!element)
        return false;
    for (int i = 0; i < GetLayerCount(); ++i) {
        ZozLayer* layer = GetLayer(i);
        // Matches by address, not by content, and stops at the first layer holding the element. If
        // several layers share it, the later ones keep it.
        if (layer->GetLayerElementOfType(type) == element) {
            layer->SetLayerElementOfType(nullptr, type, true);
            return true;
        }
    }
    return false;
}

ZozLayerElement* ZozGeometryBase::GetElementOfType(int index, ELayerType type) const
{
    // The index is resolved by the container's lookup for this type, not used as a plain layer
    // number. The const cast lets const and non-const accessors share this one function.
    const ZozLayer* layer = GetLayer(index, type);
    return layer ? const_cast<ZozLayerElement*>(layer->GetLayerElementOfType(type)) : nullptr;
}

// Generates the five accessors for one kind from the shared helpers. The casts are not checked at
// run time, so each use must pair a class with the type whose slot stores it.
#define ZOZ_GEOMETRY_ELEMENT_FAMILY(Kind, Class, Type)                                                                 \
    Class* ZozGeometryBase::CreateElement##Kind()                                                                      \
    {                                                                                                                  \
        return static_cast<Class*>(CreateElementOfType(E::Type));                                                      \
    }                                                                                                                  \
    bool ZozGeometryBase::RemoveElement##Kind(Class* element)                                                          \
    {                                                                                                                  \
        return RemoveElementOfType(element, E::Type);                                                                  \
    }                                                                                                                  \
    Class* ZozGeometryBase::GetElement##Kind(int index)                                                                \
    {                                                                                                                  \
        return static_cast<Class*>(GetElementOfType(index, E::Type));                                                  \
    }                                                                                                                  \
    const Class* ZozGeometryBase::GetElement##Kind(int index) const                                                    \
    {                                                                                                                  \
        return static_cast<const Class*>(GetElementOfType(index, E::Type));                                            \
    }                                                                                                                  \
    int ZozGeometryBase::GetElement##Kind##Count() const                                                               \
    {                                                                                                                  \
        return GetLayerCount(E::Type);                                                                                 \
    }

// VertexCrease and EdgeCrease share one class and differ only in the type passed, so passing an
// edge crease to RemoveElementVertexCrease finds no match and answers false.
ZOZ_GEOMETRY_ELEMENT_FAMILY(Normal, ZozLayerElementNormal, eNormal)
ZOZ_GEOMETRY_ELEMENT_FAMILY(Binormal, ZozLayerElementBinormal, eBinormal)
ZOZ_GEOMETRY_ELEMENT_FAMILY(Tangent, ZozLayerElementTangent, eTangent)
ZOZ_GEOMETRY_ELEMENT_FAMILY(Material, ZozLayerElementMaterial, eMaterial)
ZOZ_GEOMETRY_ELEMENT_FAMILY(PolygonGroup, ZozLayerElementPolygonGroup, ePolygonGroup)
ZOZ_GEOMETRY_ELEMENT_FAMILY(VertexColor, ZozLayerElementVertexColor, eVertexColor)
ZOZ_GEOMETRY_ELEMENT_FAMILY(Smoothing, ZozLayerElementSmoothing, eSmoothing)
ZOZ_GEOMETRY_ELEMENT_FAMILY(VertexCrease, ZozLayerElementCrease, eVertexCrease)
ZOZ_GEOMETRY_ELEMENT_FAMILY(EdgeCrease, ZozLayerElementCrease, eEdgeCrease)
ZOZ_GEOMETRY_ELEMENT_FAMILY(Hole, ZozLayerElementHole, eHole)
ZOZ_GEOMETRY_ELEMENT_FAMILY(Visibility, ZozLayerElementVisibility, eVisibility)
#undef ZOZ_GEOMETRY_ELEMENT_FAMILY

ZozLayerElementUserData* ZozGeometryBase::CreateElementUserData()
{
    // A user data element needs its columns, so the call only makes room for one.
    CreateLayer();
    // Null does not mean that nothing happened here: the container has gained a layer.
    return nullptr;
}

bool ZozGeometryBase::RemoveElementUserData(ZozLayerElementUserData* element)
{
    return RemoveElementOfType(element, E::eUserData);
}

ZozLayerElementUserData* ZozGeometryBase::GetElementUserData(int index)
{
    return static_cast<ZozLayerElementUserData*>(GetElementOfType(index, E::eUserData));
}

const ZozLayerElementUserData* ZozGeometryBase::GetElementUserData(int index) const
{
    return static_cast<const ZozLayerElementUserData*>(GetElementOfType(index, E::eUserData));
}

int ZozGeometryBase::GetElementUserDataCount() const
{
    return GetLayerCount(E::eUserData);
}

ZozLayerElementUV* ZozGeometryBase::CreateElementUV(const char* name, ELayerType channel)
{
    // The name is looked up across all channels, not just the one asked for, because GetElementUV
    // by name searches them all. The checks come first so that a refused call creates nothing.
    if (GetElementUV(name) || !GeometryBaseIsChannel(channel))
        return nullptr;
    ZozLayerElementUV* made = static_cast<ZozLayerElementUV*>(CreateElementOfType(channel, true));
    // CreateElementOfType may have filled several layers, but only the element it returned gets
    // the name.
    if (made)
        made->SetName(name ? name : "");
    return made;
}

bool ZozGeometryBase::RemoveElementUV(ZozLayerElementUV* element)
{
    if (!element)
        return false;
    for (int i = 0; i < GetLayerCount(); ++i) {
        ZozLayer* layer = GetLayer(i);
        // The caller does not say which channel the element sits in, so every channel of every
        // layer is tried; the first slot holding this address is emptied and the search ends.
        for (int channel = E::sTypeTextureStartIndex; channel <= E::sTypeTextureEndIndex; ++channel) {
            if (layer->GetUVs(E::EType(channel)) == element) {
                layer->SetUVs(nullptr, E::EType(channel));
                return true;
            }
        }
    }
    return false;
}

// Numbers the filled slots and returns the index-th. If layer 0 has channels 14 and 16 and layer 1
// has channel 14, then with eUnknown index 1 is layer 0's channel 16 and index 2 is layer 1's
// channel 14. The numbers shift when a set is added or removed, so they should not be kept.
ZozLayerElementUV* ZozGeometryBase::FindUV(int index, ELayerType channel) const
{
    if (index < 0)
        return nullptr;
    for (int i = 0; i < GetLayerCount(); ++i) {
        const ZozLayer* layer = GetLayer(i);
        // A given channel narrows the range to itself, so the same loop serves one channel or all
        // of them.
        int first = channel == E::eUnknown ? E::sTypeTextureStartIndex : channel;
        int last = channel == E::eUnknown ? E::sTypeTextureEndIndex : channel;
        for (int c = first; c <= last; ++c) {
            const ZozLayerElementUV* uvs = layer->GetUVs(E::EType(c));
            // The index is counted down only for a filled slot, since && skips the decrement when
            // uvs is null.
            if (uvs && index-- == 0)
                return const_cast<ZozLayerElementUV*>(uvs);
        }
    }
    return nullptr;
}

ZozLayerElementUV* ZozGeometryBase::GetElementUV(int index, ELayerType channel)
{
    return FindUV(index, channel);
}

const ZozLayerElementUV* ZozGeometryBase::GetElementUV(int index, ELayerType channel) const
{
    return FindUV(index, channel);
}

int ZozGeometryBase::GetElementUVCount(ELayerType channel) const
{
    if (channel != E::eUnknown)
        return GetLayerCount(channel, true);
    int count = 0;
    // The filled slots are numbered without gaps, so the first null marks the count. Each step
    // searches again from layer 0, which is fine for a handful of sets but quadratic in their
    // number.
    while (FindUV(count, E::eUnknown))
        ++count;
    return count;
}

ZozLayerElementUV* ZozGeometryBase::GetElementUV(const char* name)
{
    // The cast to const selects the const overload; without it this function would call itself
    // without end.
    return const_cast<ZozLayerElementUV*>(static_cast<const ZozGeometryBase*>(this)->GetElementUV(name));
}

const ZozLayerElementUV* ZozGeometryBase::GetElementUV(const char* name) const
{
    for (int i = 0; const ZozLayerElementUV* uvs = FindUV(i, E::eUnknown); ++i) {
        // A null name is compared as an empty one. If several sets share a name, the first in
        // layer and then channel order wins.
        if (uvs->mName == (name ? name : ""))
            return uvs;
    }
    return nullptr;
}

void ZozGeometryBase::GetUVSetNames(ZozStringList& names) const
{
    names.Clear();
    // Names come out in FindUV order, so position i in an emptied list matches GetElementUV(i). No
    // check for equal names is made here.
    for (int i = 0; const ZozLayerElementUV* uvs = FindUV(i, E::eUnknown); ++i)
        names.Add(uvs->GetName());
}

void ZozGeometryBase::ComputeBBox()
{
    // Content that is not loaded has no points to measure, and going on would overwrite the stored
    // box with zeros.
    if (!ContentIsLoaded())
        return;
    int count = mControlPoints.GetCount();
    if (count == 0) {
        BBoxMin.Set(ZozDouble3(0.0, 0.0, 0.0));
        BBoxMax.Set(ZozDouble3(0.0, 0.0, 0.0));
        return;
    }
    // Starting at the opposite extremes makes the first finite point set both corners: a single
    // point (1, 2, 3) gives that value as minimum and maximum.
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int i = 0; i < count; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            // Only x, y and z are read; w neither counts nor scales the position. A NaN fails both
            // comparisons and so leaves the box as it was.
            double value = mControlPoints[i].mData[axis];
            low[axis] = value < low[axis] ? value : low[axis];
            high[axis] = value > high[axis] ? value : high[axis];
        }
    }
    BBoxMin.Set(ZozDouble3(low[0], low[1], low[2]));
    BBoxMax.Set(ZozDouble3(high[0], high[1], high[2]));
}

ZozObject& ZozGeometryBase::Copy(const ZozObject& other)
{
    // Copyable must pass before the cast below, which assumes that other is a ZozGeometryBase. If
    // it fails, the object is left unchanged.
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    mControlPoints = static_cast<const ZozGeometryBase&>(other).mControlPoints;
    return *this;
}

void ZozGeometryBase::Compact()
{
    mControlPoints.Compact();
    ParentClass::Compact();
}

void ZozGeometryBase::ContentClear()
{
    mControlPoints.Clear();
    ClearLayers();
}

bool ZozGeometryBase::ContentWriteTo(ZozStream& stream) const
{
    int32_t count = mControlPoints.GetCount();
    if (!ZozLayerContentWriteValue(stream, count))
        return false;
    // The points go out as one raw block in memory layout, which relies on a ZozVector4 being
    // exactly kPointBytes long. With no points the array pointer may be null, so the write is
    // skipped.
    if (count > 0 && !ZozLayerContentWrite(stream, mControlPoints.GetArray(), size_t(count) * kPointBytes))
        return false;
    int32_t layers = GetLayerCount();
    if (!ZozLayerContentWriteValue(stream, layers))
        return false;
    for (int i = 0; i < layers; ++i) {
        if (!GetLayer(i)->ContentWriteTo(stream))
            return false;
    }
    return true;
}

bool ZozGeometryBase::ContentReadFrom(const ZozStream& stream)
{
    int32_t count = 0;
    // The negative check must precede the conversion to uint64_t, where -1 would become a huge
    // number.
    if (!ZozLayerContentReadValue(stream, count) || count < 0)
        return false;
    // A count from the stream sizes nothing until the stream is known to hold that many points.
    if (uint64_t(count) * kPointBytes > ZozLayerContentBytesLeft(stream))
        return false;
    SetControlPointCount(count);
    if (count > 0 && !ZozLayerContentRead(stream, mControlPoints.GetArray(), size_t(count) * kPointBytes))
        return false;
    // From here on the new points are in place, so a later failure answers false with the object
    // partly replaced; callers should not use its content then.
    int32_t layers = 0;
    if (!ZozLayerContentReadValue(stream, layers) || layers < 0)
        return false;
    // With 1000 bytes left, 4 layers (940 bytes) pass and 5 (1175 bytes) are refused before any is
    // created. This is only a lower bound; each layer's own read still detects a short stream.
    if (uint64_t(layers) * kLeastLayerBytes > ZozLayerContentBytesLeft(stream))
        return false;
    for (int i = 0; i < layers; ++i) {
        // Layers that already exist are read into by number, and new ones are appended only when
        // the stream holds more.
        ZozLayer* layer = GetLayer(i);
        if (!layer)
            layer = GetLayer(CreateLayer());
        if (!layer || !layer->ContentReadFrom(stream))
            return false;
    }
    return true;
}

} // namespace zudavi
