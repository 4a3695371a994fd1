// The layer-element records and "Layer" records of a geometry as every file generation writes them, and the
// value-array writers.
// Every array goes out of the element's own buffer in one call under one read lock; the vector kinds are written
// with a stride of four doubles, so only their w lists are gathered.

#include <stdexcept>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zozlayerelementframe.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"

namespace zudavi {

namespace {

// The typed accessors raise this for an element without its direct array; the writers check before they lock.
template <typename T> ZozLayerElementArrayTemplate<T>& LayerIODirect(ZozLayerElementTemplate<T>& element)
{
    // The kind writers that use this call it before they take a number, add to the map or open a
    // record. An element that raises here therefore leaves no half-open record, no held lock and
    // no map entry behind it.
    return element.GetDirectArray();
}

} // namespace

// ---- Value arrays

void ZozIOWriteValueArray(ZozIO& io, int count, const double* values)
{
    // A count of zero or less, or a null pointer, writes nothing and reports nothing. A field the
    // caller has already opened then stays without values, so callers that want no empty field
    // test the count first.
    if (count > 0 && values)
        io.FieldWriteArrayD(count, values);
}

// Floats go out through their own array call and are not widened to double here. The overloads
// share one name so that the templates below can pick the right one from the pointer type alone.
void ZozIOWriteValueArray(ZozIO& io, int count, const float* values)
{
    if (count > 0 && values)
        io.FieldWriteArrayF(count, values);
}

void ZozIOWriteValueArray(ZozIO& io, int count, const int* values)
{
    if (count > 0 && values)
        io.FieldWriteArrayI(count, values);
}

void ZozIOWriteValueArray(ZozIO& io, int count, const bool* values)
{
    if (count > 0 && values)
        io.FieldWriteArrayB(count, values);
}

// One element is one byte here, so the count is also the length in bytes.
void ZozIOWriteValueArray(ZozIO& io, int count, const unsigned char* values)
{
    if (count > 0 && values)
        io.FieldWriteArrayBytes(count, values);
}

namespace {

// The whole array in one call under one read lock; nothing for an empty array.
template <typename T> void LayerIOWriteArray(ZozIO& io, ZozLayerElementArrayTemplate<T>& array)
{
    // The type of the values pointer selects the ZozIOWriteValueArray overload. An array of a type
    // other than double, float, int, bool or unsigned char does not compile here until it gets an
    // overload of its own.
    ZozWithLockedValues(array, array.GetCount(),
                        [&io](int n, const T* values) { ZozIOWriteValueArray(io, n, values); });
}

// A whole record of the array; no record for an empty array.
template <typename T> void LayerIOWriteArray(ZozIO& io, const char* name, ZozLayerElementArrayTemplate<T>& array)
{
    // The count is tested before the record is opened, because a begun record could not be taken
    // back.
    if (array.GetCount() <= 0)
        return;
    io.FieldWriteBegin(name);
    // This is the two-argument overload, which writes bare values into the record just opened; it
    // is not a recursion.
    LayerIOWriteArray(io, array);
    io.FieldWriteEnd();
}

} // namespace

// ---- Kinds

namespace {

// What tells one vector kind from another. The three public writers fill it by position, and four
// of its fields are plain strings, so a changed field order would still compile and would swap the
// names in the output.
struct LayerIOVectorRecord
{
    ZozLayerElement::EType mType;
    const char* mRecord;
    const char* mValues;
    // Used only when the export version calls for the w list.
    const char* mW;
    // Used only for elements whose reference mode is not direct.
    const char* mIndex;
};

// Normals, binormals and tangents: x, y, z from the locked buffer with a stride of four doubles; the w list
// from "ZOZ201400" on.
bool LayerIOWriteVectorKind(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map,
                            const LayerIOVectorRecord& kind)
{
    ZozIO& io = context.mIO;
    // One flag decides both the record version and the presence of the w list, so the two agree:
    // an export version of 201300 gives record version 101 and no w list, 201400 gives 102 with
    // one.
    const bool withW = context.mExportVersion >= 201400;
    const int layers = container.GetLayerCount(kind.mType);
    // Counts written records, not loop steps. If the elements at 0 and 2 are usable and the one at
    // 1 is passed over, the records are numbered 0 and 1 without a gap.
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element =
            ZozLayerElementOf<ZozLayerElementTemplate<ZozVector4>>(container.GetLayer(i, kind.mType), kind.mType);
        if (!element)
            continue;
        auto& direct = LayerIODirect(*element);
        const int number = written++;
        // ZozIOWriteLayers looks the element up under this same key and writes the number as its
        // "TypedIndex". The kind writers therefore have to run before it, with the same map.
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(io, kind.mRecord, number, withW ? 102 : 101, *element);
        const int vectors = direct.GetCount();
        // An element without vectors still gets its record, just without the value fields. Its
        // number is already in the map, so leaving the record out would make the layer entries
        // point at the wrong one.
        if (vectors > 0) {
            ZozVector4* data = direct.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                io.FieldWriteBegin(kind.mValues);
                // The count is in vectors, not doubles: three values are taken from each, then the
                // pointer moves on by the size of a whole ZozVector4. Two vectors give x0 y0 z0 x1
                // y1 z1, with both w values skipped.
                io.FieldWriteArrayD(vectors, data[0].mData, 3, int(sizeof(ZozVector4)));
                io.FieldWriteEnd();
                if (withW) {
                    ZozArray<double> w;
                    // The w values lie one whole vector apart in the buffer, and the value-array
                    // writer takes a run without gaps, so they are copied together first. Entry v
                    // of the list belongs to vector v.
                    w.Resize(vectors);
                    for (int v = 0; v < vectors; ++v)
                        w[v] = data[v].mData[3];
                    io.FieldWriteBegin(kind.mW);
                    ZozIOWriteValueArray(io, vectors, static_cast<const double*>(w.GetArray()));
                    io.FieldWriteEnd();
                }
                // The release comes after the w list because that list is read from the same
                // locked buffer.
                direct.Release(&data);
            }
        }
        // The test is for anything but direct, so an element in eIndex mode gets its index list
        // here too, unlike in the colour and UV writers, which pass such elements over.
        if (element->GetReferenceMode() != ZozLayerElement::eDirect)
            LayerIOWriteArray(io, kind.mIndex, element->GetIndexArray());
        ZozEndLayerElementRecord(io);
    }
    return true;
}

// Plain direct values of the smoothing, visibility, crease and hole kinds.
template <typename T>
void LayerIOWritePlainValues(const ZozIOWriteContext& context, const char* field, ZozLayerElementTemplate<T>& element)
{
    LayerIOWriteArray(context.mIO, field, LayerIODirect(element));
}

// T sets both the element class that is asked for and the type of the values written: bool for
// visibility and holes, double for the two creases. It has to match what the element of that type
// stores.
template <typename T>
bool LayerIOWritePlainKind(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map,
                           ZozLayerElement::EType type, const char* record, const char* field)
{
    ZozIO& io = context.mIO;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementTemplate<T>>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        // The result is dropped on purpose: the call is made for its raise, which has to come
        // before the number is taken and the record opened. LayerIOWritePlainValues fetches the
        // array again once the record is open.
        LayerIODirect(*element);
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(io, record, number, 101, *element);
        // An empty array adds no field, but the record itself stays, so its number remains valid.
        LayerIOWritePlainValues(context, field, *element);
        ZozEndLayerElementRecord(io);
    }
    return true;
}

} // namespace

bool ZozIOWriteLayerElementNormals(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    return LayerIOWriteVectorKind(
        context, container, map,
        {ZozLayerElement::eNormal, "LayerElementNormal", "Normals", "NormalsW", "NormalsIndex"});
}

bool ZozIOWriteLayerElementBinormals(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    return LayerIOWriteVectorKind(
        context, container, map,
        {ZozLayerElement::eBinormal, "LayerElementBinormal", "Binormals", "BinormalsW", "BinormalsIndex"});
}

bool ZozIOWriteLayerElementTangents(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    return LayerIOWriteVectorKind(
        context, container, map,
        {ZozLayerElement::eTangent, "LayerElementTangent", "Tangents", "TangentsW", "TangentsIndex"});
}

// Only the index array of a polygon group is written, so an element in direct mode is passed over.
// It gets no map entry either, and ZozIOWriteLayers then leaves it out of its layer's record.
bool ZozIOWriteLayerElementPolygonGroups(const ZozIOWriteContext& context, ZozLayerContainer& container,
                                         ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::ePolygonGroup;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementPolygonGroup>(container.GetLayer(i, type), type);
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(context.mIO, "LayerElementPolygonGroup", number, 101, *element);
        LayerIOWriteArray(context.mIO, "PolygonGroup", element->GetIndexArray());
        ZozEndLayerElementRecord(context.mIO);
    }
    return true;
}

// The direct colours are what the record is built on, so an element in eIndex mode is passed over
// and takes no number. An eIndexToDirect element gets both the colours and the index list.
bool ZozIOWriteLayerElementVertexColors(const ZozIOWriteContext& context, ZozLayerContainer& container,
                                        ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eVertexColor;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementVertexColor>(container.GetLayer(i, type), type);
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        auto& direct = LayerIODirect(*element);
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(context.mIO, "LayerElementColor", number, 101, *element);
        const int colors = direct.GetCount();
        if (colors > 0) {
            ZozColor* data = direct.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                context.mIO.FieldWriteBegin("Colors");
                // The count is in doubles here: three colours give 12 values. This reads straight
                // through the buffer from the first mRed, so it depends on ZozColor being exactly
                // four doubles with mRed first.
                context.mIO.FieldWriteArrayD(colors * 4, &data[0].mRed);
                context.mIO.FieldWriteEnd();
                direct.Release(&data);
            }
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            LayerIOWriteArray(context.mIO, "ColorIndex", element->GetIndexArray());
        ZozEndLayerElementRecord(context.mIO);
    }
    return true;
}

// One pass over the layers for each texture channel, in the order of the enum. Numbering starts
// again at 0 for each channel, since each channel writes records under its own name.
bool ZozIOWriteLayerElementUVs(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel)
        ZozIOWriteLayerElementUVsChannel(context, container, channel, map);
    return true;
}

bool ZozIOWriteLayerElementUVsChannel(const ZozIOWriteContext& context, ZozLayerContainer& container, int channel,
                                      ZozMultiMap& map)
{
    const auto type = ZozLayerElement::EType(channel);
    // The channel has to lie between sTypeTextureStartIndex and sTypeTextureEndIndex, since its
    // distance from the start is used as an index into the name table without a check.
    const char* record = ZozLayerElement::sTextureUVNames[channel - ZozLayerElement::sTypeTextureStartIndex];
    int written = 0;
    // This walks all layers and asks each for its UV set of the channel, so a layer may be null or
    // hold none; both are passed over without using up a number.
    for (int i = 0; i < container.GetLayerCount(); ++i) {
        ZozLayer* layer = container.GetLayer(i);
        ZozLayerElementUV* element = layer ? layer->GetUVs(type) : nullptr;
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        auto& direct = LayerIODirect(*element);
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(context.mIO, record, number, 101, *element);
        const int pairs = direct.GetCount();
        if (pairs > 0) {
            ZozVector2* data = direct.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                context.mIO.FieldWriteBegin("UV");
                // The count is in doubles: five UV pairs give 10 values, read through the buffer
                // without a stride, so ZozVector2 has to be exactly two doubles.
                context.mIO.FieldWriteArrayD(pairs * 2, data[0].mData);
                context.mIO.FieldWriteEnd();
                direct.Release(&data);
            }
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            LayerIOWriteArray(context.mIO, "UVIndex", element->GetIndexArray());
        ZozEndLayerElementRecord(context.mIO);
    }
    return true;
}

bool ZozIOWriteLayerElementSmoothing(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eSmoothing;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementSmoothing>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        const ZozLayerElement::EMappingMode mapping = element->GetMappingMode();
        // Only smoothing stored directly by polygon or by edge is written. Any other combination
        // gets no record, number or map entry, so its layer does not refer to it.
        if ((mapping != ZozLayerElement::eByPolygon && mapping != ZozLayerElement::eByEdge) ||
            element->GetReferenceMode() != ZozLayerElement::eDirect)
            continue;
        LayerIODirect(*element);
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        // The record version is 102 whatever the export version, unlike the vector kinds, where it
        // depends on it.
        ZozBeginLayerElementRecord(context.mIO, "LayerElementSmoothing", number, 102, *element);
        LayerIOWriteArray(context.mIO, "Smoothing", element->GetDirectArray());
        ZozEndLayerElementRecord(context.mIO);
    }
    return true;
}

// An element here is a table of columns, each with its own type and name. Every column becomes one
// "UserDataArray" block, in column order, and the index list, if there is one, follows once for
// the whole element.
bool ZozIOWriteLayerElementUserData(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eUserData;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementUserData>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(context.mIO, "LayerElementUserData", number, 101, *element);
        context.mIO.FieldWriteI("UserDataId", element->GetId());
        const int columns = element->GetDirectArrayCount();
        for (int j = 0; j < columns; ++j) {
            const ZozDataType dataType = element->GetColumnDataType(j);
            context.mIO.FieldWriteBegin("UserDataArray");
            context.mIO.FieldWriteBlockBegin();
            context.mIO.FieldWriteC("UserDataType", dataType.GetName());
            // A column without a name is written with an empty string, so the field is there for
            // every column.
            context.mIO.FieldWriteC("UserDataName", element->GetColumnName(j) ? element->GetColumnName(j) : "");
            // A column without values keeps its type and name but gets no "UserData" field.
            if (element->GetArrayCount(j) > 0) {
                auto* column = static_cast<ZozLayerElementArray*>(element->GetDirectArrayVoid(j));
                context.mIO.FieldWriteBegin("UserData");
                // The column comes back untyped, so the type tag alone decides which array class
                // it is cast to and with it which value writer is used.
                switch (dataType.GetType()) {
                case eZozBool:
                    LayerIOWriteArray(context.mIO, *static_cast<ZozLayerElementArrayTemplate<bool>*>(column));
                    break;
                case eZozInt:
                    LayerIOWriteArray(context.mIO, *static_cast<ZozLayerElementArrayTemplate<int>*>(column));
                    break;
                case eZozFloat:
                    LayerIOWriteArray(context.mIO, *static_cast<ZozLayerElementArrayTemplate<float>*>(column));
                    break;
                // Every type without a case of its own is read as doubles, so a column type with
                // another element layout needs a case here.
                default:
                    LayerIOWriteArray(context.mIO, *static_cast<ZozLayerElementArrayTemplate<double>*>(column));
                    break;
                }
                context.mIO.FieldWriteEnd();
            }
            context.mIO.FieldWriteBlockEnd();
            context.mIO.FieldWriteEnd();
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            LayerIOWriteArray(context.mIO, "UserDataIndex", element->GetIndexArray());
        ZozEndLayerElementRecord(context.mIO);
    }
    return true;
}

bool ZozIOWriteLayerElementVisibility(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    return LayerIOWritePlainKind<bool>(context, container, map, ZozLayerElement::eVisibility, "LayerElementVisibility",
                                       "Visibility");
}

bool ZozIOWriteLayerElementEdgeCrease(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    return LayerIOWritePlainKind<double>(context, container, map, ZozLayerElement::eEdgeCrease,
                                         "LayerElementEdgeCrease", "EdgeCrease");
}

bool ZozIOWriteLayerElementVertexCrease(const ZozIOWriteContext& context, ZozLayerContainer& container,
                                        ZozMultiMap& map)
{
    return LayerIOWritePlainKind<double>(context, container, map, ZozLayerElement::eVertexCrease,
                                         "LayerElementVertexCrease", "VertexCrease");
}

bool ZozIOWriteLayerElementHole(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    return LayerIOWritePlainKind<bool>(context, container, map, ZozLayerElement::eHole, "LayerElementHole", "Hole");
}

// As with polygon groups, only the indices are written, and an element in direct mode is passed
// over without a number or a map entry.
bool ZozIOWriteLayerElementMaterials(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eMaterial;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementMaterial>(container.GetLayer(i, type), type);
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(context.mIO, "LayerElementMaterial", number, 101, *element);
        auto& indices = element->GetIndexArray();
        const int stored = indices.GetCount();
        // An all-same element is one material: only its first index goes out.
        const int count = element->GetMappingMode() == ZozLayerElement::eAllSame ? (stored > 0 ? 1 : 0) : stored;
        // The array is locked and written here, not through LayerIOWriteArray, because the count
        // may be smaller than the array: an all-same element with five stored indices writes one,
        // and with none it writes no "Materials" field.
        if (count >= 1) {
            int* data = indices.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                context.mIO.FieldWriteBegin("Materials");
                ZozIOWriteValueArray(context.mIO, count, static_cast<const int*>(data));
                context.mIO.FieldWriteEnd();
                indices.Release(&data);
            }
        }
        ZozEndLayerElementRecord(context.mIO);
    }
    return true;
}

// ---- Layers

bool ZozIOWriteLayers(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map,
                      bool texturesRecorded)
{
    // The record numbers come from the map, so the writers of the element kinds have to have
    // filled it before this runs.
    const int first = ZozLayerElement::sTypeTextureStartIndex;
    const int last = ZozLayerElement::sTypeTextureEndIndex;
    int written = 0;
    for (int l = 0; l < container.GetLayerCount(); ++l) {
        ZozLayer* layer = container.GetLayer(l);
        if (!layer)
            continue;
        // A layer counts as holding something if it has an element of any type from eNormal to the
        // last texture type, or a UV set of any channel, which only the lookup with the extra flag
        // finds. A layer with neither gets no record.
        bool holds = false;
        for (int type = ZozLayerElement::eNormal; type <= last && !holds; ++type)
            holds = layer->GetLayerElementOfType(ZozLayerElement::EType(type)) != nullptr;
        for (int type = first; type <= last && !holds; ++type)
            holds = layer->GetLayerElementOfType(ZozLayerElement::EType(type), true) != nullptr;
        if (!holds)
            continue;
        context.mIO.FieldWriteBegin("Layer");
        // The number counts written layers and can differ from the container's index: if layer 1
        // of three is empty, layers 0 and 2 are written as 0 and 1.
        context.mIO.FieldWriteI(written++);
        context.mIO.FieldWriteBlockBegin();
        context.mIO.FieldWriteI("Version", 100);
        // An element its kind writer passed over has no record: an entry would name another element.
        auto entry = [&](const ZozLayerElement* element, const char* word, bool recorded) {
            if (!element)
                return;
            // The position starts at -1, and a negative value after the lookup is taken to mean
            // that the map has no entry for the element.
            int position = -1;
            const uint64_t index = map.Get(ZozLayerElementKey(element), &position);
            // With recorded false, a missing map entry does not stop the element: it is written
            // with whatever index the lookup returned.
            if (recorded && position < 0)
                return;
            context.mIO.FieldWriteBegin("LayerElement");
            context.mIO.FieldWriteBlockBegin();
            context.mIO.FieldWriteC("Type", word);
            context.mIO.FieldWriteI("TypedIndex", int(index));
            context.mIO.FieldWriteBlockEnd();
            context.mIO.FieldWriteEnd();
        };
        for (int type = ZozLayerElement::eNormal; type <= ZozLayerElement::eVisibility; ++type) {
            // UV sets are entered in the loop over the texture channels, each under its channel's
            // name, so the general UV type is left out here.
            if (type == ZozLayerElement::eUV)
                continue;
            entry(layer->GetLayerElementOfType(ZozLayerElement::EType(type)),
                  ZozLayerElement::sNonTextureNames[type - ZozLayerElement::sTypeNonTextureStartIndex], true);
        }
        for (int type = first; type <= last; ++type) {
            // Each channel can add two entries, first its texture and then its UV set.
            // texturesRecorded applies to the texture alone; a UV set needs its map entry in every
            // case.
            entry(layer->GetLayerElementOfType(ZozLayerElement::EType(type)),
                  ZozLayerElement::sTextureNames[type - first], texturesRecorded);
            // The name comes from the same table that ZozIOWriteLayerElementUVsChannel uses for
            // its records, which ties the entry's type and index to the right record.
            entry(layer->GetLayerElementOfType(ZozLayerElement::EType(type), true),
                  ZozLayerElement::sTextureUVNames[type - first], true);
        }
        context.mIO.FieldWriteBlockEnd();
        context.mIO.FieldWriteEnd();
    }
    return true;
}

} // namespace zudavi
