// The layer-element records and "Layer" records of a geometry in a ZOZ 7 write, and the value-array writers.
// Every array goes out of the element's own buffer in one call under one read lock; the vector kinds are written
// with a stride of four doubles, so only their w lists are gathered.

#include <stdexcept>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zoz7/zozzoz7layerelements.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"

namespace zudavi {

namespace {

// The element's address serves as its key in the map that the kind writers fill and WriteLayers
// reads. The match works only while the same element objects stay alive between the two steps and
// the same map is passed to both.
uint64_t Zoz7Key(const ZozLayerElement* element)
{
    return uint64_t(reinterpret_cast<uintptr_t>(element));
}

// The record's value and opening, then the frame: "Version", "Name" and the two words.
void Zoz7BeginElement(ZozIO& io, const char* record, int number, int version, const ZozLayerElement& element)
{
    // The number stands as a value of the record itself, so it must be written before the block
    // opens. The block stays open for the kind's own arrays, and each call has to be paired with
    // Zoz7EndElement.
    io.FieldWriteBegin(record);
    io.FieldWriteI(number);
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", version);
    io.FieldWriteC("Name", element.GetName());
    io.FieldWriteC("MappingInformationType", GetMappingModeToken(element.GetMappingMode()));
    io.FieldWriteC("ReferenceInformationType", GetReferenceModeToken(element.GetReferenceMode()));
}

void Zoz7EndElement(ZozIO& io)
{
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// The typed accessors raise this for an element without its direct array; the writers check before they lock.
template <typename T> ZozLayerElementArrayTemplate<T>& Zoz7Direct(ZozLayerElementTemplate<T>& element)
{
    return element.GetDirectArray();
}

// The cast is not checked at run time: Kind must be the class that belongs to type. A null layer
// gives a null element, which the callers skip.
template <typename Kind> Kind* Zoz7ElementOf(ZozLayer* layer, ZozLayerElement::EType type)
{
    return layer ? static_cast<Kind*>(layer->GetLayerElementOfType(type)) : nullptr;
}

} // namespace

// ---- Value arrays

template <typename T> void ZozWriterZoz7_Impl::WriteValueArray(const char* name, ZozLayerElementArrayTemplate<T>& array)
{
    // An empty array leaves no trace in the file, not even its name, because the count is tested
    // before the field is opened.
    if (array.GetCount() <= 0)
        return;
    mIO->FieldWriteBegin(name);
    WriteValueArray(array);
    mIO->FieldWriteEnd();
}

// Writes values only, for a caller that has already opened the field. The element type T picks the
// pointer overload below, and with it the kind of array in the file. If the lock gives no buffer
// nothing is written; otherwise the buffer is released after the values are out.
template <typename T> void ZozWriterZoz7_Impl::WriteValueArray(ZozLayerElementArrayTemplate<T>& array)
{
    const int count = array.GetCount();
    if (count <= 0)
        return;
    T* data = array.GetLocked(ZozLayerElementArray::eReadLock);
    if (!data)
        return;
    WriteValueArray(count, static_cast<const T*>(data));
    array.Release(&data);
}

// The template bodies are in this source file, so other sources can link only against the types
// instantiated here. A new element type needs a line of its own, and a matching pointer overload.
template void ZozWriterZoz7_Impl::WriteValueArray<int>(const char*, ZozLayerElementArrayTemplate<int>&);
template void ZozWriterZoz7_Impl::WriteValueArray<bool>(const char*, ZozLayerElementArrayTemplate<bool>&);
template void ZozWriterZoz7_Impl::WriteValueArray<double>(const char*, ZozLayerElementArrayTemplate<double>&);
template void ZozWriterZoz7_Impl::WriteValueArray<bool>(ZozLayerElementArrayTemplate<bool>&);
template void ZozWriterZoz7_Impl::WriteValueArray<int>(ZozLayerElementArrayTemplate<int>&);
template void ZozWriterZoz7_Impl::WriteValueArray<float>(ZozLayerElementArrayTemplate<float>&);
template void ZozWriterZoz7_Impl::WriteValueArray<double>(ZozLayerElementArrayTemplate<double>&);

// The pointer overloads take a bare count and buffer, so a caller can write part of an array, as
// the materials do with a single index. A count of zero or less, or a null pointer, writes no
// values; opening and closing the field is left to the caller.
void ZozWriterZoz7_Impl::WriteValueArray(int count, const double* values)
{
    if (count > 0 && values)
        mIO->FieldWriteArrayD(count, values);
}

void ZozWriterZoz7_Impl::WriteValueArray(int count, const float* values)
{
    if (count > 0 && values)
        mIO->FieldWriteArrayF(count, values);
}

void ZozWriterZoz7_Impl::WriteValueArray(int count, const int* values)
{
    if (count > 0 && values)
        mIO->FieldWriteArrayI(count, values);
}

void ZozWriterZoz7_Impl::WriteValueArray(int count, const bool* values)
{
    if (count > 0 && values)
        mIO->FieldWriteArrayB(count, values);
}

void ZozWriterZoz7_Impl::WriteValueArray(int count, const unsigned char* values)
{
    if (count > 0 && values)
        mIO->FieldWriteArrayBytes(count, values);
}

// ---- Kinds

namespace {

// One row of names lets a single function write normals, binormals and tangents. mType also
// selects the element in the layer, mW is used only when the w list is written, and mIndex only
// for elements that are not direct.
struct Zoz7VectorRecord
{
    ZozLayerElement::EType mType;
    const char* mRecord;
    const char* mValues;
    const char* mW;
    const char* mIndex;
};

// Normals, binormals and tangents: x, y, z from the locked buffer with a stride of four doubles; the w list
// from "ZOZ201400" on.
bool Zoz7WriteVectorKind(ZozWriterZoz7_Impl& writer, ZozLayerContainer& container, ZozMultiMap& map,
                         const Zoz7VectorRecord& kind)
{
    ZozIO& io = *writer.mIO;
    // This one flag decides both the w list and the record version, 102 with the list and 101
    // without, so that the two change together.
    const bool withW = writer.ExportVersion() >= 201400;
    const int layers = container.GetLayerCount(kind.mType);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element =
            Zoz7ElementOf<ZozLayerElementTemplate<ZozVector4>>(container.GetLayer(i, kind.mType), kind.mType);
        if (!element)
            continue;
        // Taken before the number is used up and the record is opened: if the direct array is
        // missing, the raise comes before any output or map entry for this element.
        auto& direct = Zoz7Direct(*element);
        // Counts records rather than layers, so the numbers have no gaps: if the first of three
        // layers yields no element, the other two get 0 and 1. WriteLayers later writes the same
        // number as TypedIndex.
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(io, kind.mRecord, number, withW ? 102 : 101, *element);
        const int vectors = direct.GetCount();
        if (vectors > 0) {
            ZozVector4* data = direct.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                io.FieldWriteBegin(kind.mValues);
                // Takes three doubles from each vector and then steps on by a whole ZozVector4.
                // Vectors (1, 2, 3, 4) and (5, 6, 7, 8) give 1, 2, 3, 5, 6, 7 here and 4, 8 in the
                // w list. The first argument is the number of vectors, not of doubles.
                io.FieldWriteArrayD(vectors, data[0].mData, 3, int(sizeof(ZozVector4)));
                io.FieldWriteEnd();
                if (withW) {
                    ZozArray<double> w;
                    w.Resize(vectors);
                    for (int v = 0; v < vectors; ++v)
                        w[v] = data[v].mData[3];
                    io.FieldWriteBegin(kind.mW);
                    writer.WriteValueArray(vectors, static_cast<const double*>(w.GetArray()));
                    io.FieldWriteEnd();
                }
                direct.Release(&data);
            }
        }
        // Both index modes write their indices here, plain index included, unlike colours and UVs,
        // where elements in that mode are passed over.
        if (element->GetReferenceMode() != ZozLayerElement::eDirect)
            writer.WriteValueArray(kind.mIndex, element->GetIndexArray());
        Zoz7EndElement(io);
    }
    return true;
}

// Plain direct values of the smoothing, visibility, crease and hole kinds.
template <typename T>
void Zoz7WritePlainValues(ZozWriterZoz7_Impl& writer, const char* field, ZozLayerElementTemplate<T>& element)
{
    writer.WriteValueArray(field, Zoz7Direct(element));
}

// T must be the value type stored by the elements of the given kind, since the cast relies on it.
// An element with no values still gets its record and frame, just without the value field.
template <typename T>
bool Zoz7WritePlainKind(ZozWriterZoz7_Impl& writer, ZozLayerContainer& container, ZozMultiMap& map,
                        ZozLayerElement::EType type, const char* record, const char* field)
{
    ZozIO& io = *writer.mIO;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = Zoz7ElementOf<ZozLayerElementTemplate<T>>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        // Called only for its raise: an element without a direct array stops here, before it takes
        // a number or opens a record.
        Zoz7Direct(*element);
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(io, record, number, 101, *element);
        Zoz7WritePlainValues(writer, field, *element);
        Zoz7EndElement(io);
    }
    return true;
}

} // namespace

bool ZozWriterZoz7_Impl::WriteZozLayerElementNormals(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WriteVectorKind(*this, container, map,
                               {ZozLayerElement::eNormal, "LayerElementNormal", "Normals", "NormalsW", "NormalsIndex"});
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementBinormals(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WriteVectorKind(
        *this, container, map,
        {ZozLayerElement::eBinormal, "LayerElementBinormal", "Binormals", "BinormalsW", "BinormalsIndex"});
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementTangents(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WriteVectorKind(
        *this, container, map,
        {ZozLayerElement::eTangent, "LayerElementTangent", "Tangents", "TangentsW", "TangentsIndex"});
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementPolygonGroups(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::ePolygonGroup;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = Zoz7ElementOf<ZozLayerElementPolygonGroup>(container.GetLayer(i, type), type);
        // Only the index array is written for this kind, so direct elements are passed over. They
        // get no number and no map entry, and WriteLayers therefore leaves them out too.
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(*mIO, "LayerElementPolygonGroup", number, 101, *element);
        WriteValueArray("PolygonGroup", element->GetIndexArray());
        Zoz7EndElement(*mIO);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementVertexColors(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eVertexColor;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = Zoz7ElementOf<ZozLayerElementVertexColor>(container.GetLayer(i, type), type);
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        auto& direct = Zoz7Direct(*element);
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(*mIO, "LayerElementColor", number, 101, *element);
        const int colors = direct.GetCount();
        if (colors > 0) {
            ZozColor* data = direct.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                mIO->FieldWriteBegin("Colors");
                // Passes the whole buffer as one run of doubles, starting at the first red: 3
                // colours make 12 values. This relies on ZozColor being exactly four doubles in a
                // row with mRed first.
                mIO->FieldWriteArrayD(colors * 4, &data[0].mRed);
                mIO->FieldWriteEnd();
                direct.Release(&data);
            }
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            WriteValueArray("ColorIndex", element->GetIndexArray());
        Zoz7EndElement(*mIO);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementUVs(ZozLayerContainer& container, ZozMultiMap& map)
{
    // Each texture channel has its own record name and its own numbering from 0. The channels can
    // still share one map without a clash, because the keys are element addresses and not numbers.
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel)
        WriteZozLayerElementUVsChannel(container, channel, map);
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementUVsChannel(ZozLayerContainer& container, int channel, ZozMultiMap& map)
{
    const auto type = ZozLayerElement::EType(channel);
    // The channel must lie between sTypeTextureStartIndex and sTypeTextureEndIndex, because its
    // distance from the start indexes the name table; the first channel reads entry 0.
    const char* record = ZozLayerElement::sTextureUVNames[channel - ZozLayerElement::sTypeTextureStartIndex];
    int written = 0;
    for (int i = 0; i < container.GetLayerCount(); ++i) {
        ZozLayer* layer = container.GetLayer(i);
        ZozLayerElementUV* element = layer ? layer->GetUVs(type) : nullptr;
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        auto& direct = Zoz7Direct(*element);
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(*mIO, record, number, 101, *element);
        const int pairs = direct.GetCount();
        if (pairs > 0) {
            ZozVector2* data = direct.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                mIO->FieldWriteBegin("UV");
                // Two doubles for each pair with no stride, so 4 pairs go out as 8 values;
                // ZozVector2 must stay exactly two doubles wide.
                mIO->FieldWriteArrayD(pairs * 2, data[0].mData);
                mIO->FieldWriteEnd();
                direct.Release(&data);
            }
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            WriteValueArray("UVIndex", element->GetIndexArray());
        Zoz7EndElement(*mIO);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementSmoothing(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eSmoothing;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = Zoz7ElementOf<ZozLayerElementSmoothing>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        const ZozLayerElement::EMappingMode mapping = element->GetMappingMode();
        // Only direct values by polygon or by edge are recorded. An element with another mapping,
        // such as all-same, gets neither a record nor an entry in its layer.
        if ((mapping != ZozLayerElement::eByPolygon && mapping != ZozLayerElement::eByEdge) ||
            element->GetReferenceMode() != ZozLayerElement::eDirect)
            continue;
        Zoz7Direct(*element);
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(*mIO, "LayerElementSmoothing", number, 102, *element);
        WriteValueArray("Smoothing", element->GetDirectArray());
        Zoz7EndElement(*mIO);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementUserData(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eUserData;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = Zoz7ElementOf<ZozLayerElementUserData>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(*mIO, "LayerElementUserData", number, 101, *element);
        mIO->FieldWriteI("UserDataId", element->GetId());
        const int columns = element->GetDirectArrayCount();
        // A user data element is a table: a shared id, then one UserDataArray block per column
        // with its own type and name. A column without values keeps its block but has no UserData
        // field.
        for (int j = 0; j < columns; ++j) {
            const ZozDataType dataType = element->GetColumnDataType(j);
            mIO->FieldWriteBegin("UserDataArray");
            mIO->FieldWriteBlockBegin();
            mIO->FieldWriteC("UserDataType", dataType.GetName());
            mIO->FieldWriteC("UserDataName", element->GetColumnName(j) ? element->GetColumnName(j) : "");
            if (element->GetArrayCount(j) > 0) {
                auto* column = static_cast<ZozLayerElementArray*>(element->GetDirectArrayVoid(j));
                mIO->FieldWriteBegin("UserData");
                // The column comes back as an untyped pointer, and its declared data type alone
                // decides the cast. Everything that is not bool, int or float is read as doubles,
                // so a column type with another layout needs a case here first.
                switch (dataType.GetType()) {
                case eZozBool:
                    WriteValueArray(*static_cast<ZozLayerElementArrayTemplate<bool>*>(column));
                    break;
                case eZozInt:
                    WriteValueArray(*static_cast<ZozLayerElementArrayTemplate<int>*>(column));
                    break;
                case eZozFloat:
                    WriteValueArray(*static_cast<ZozLayerElementArrayTemplate<float>*>(column));
                    break;
                default:
                    WriteValueArray(*static_cast<ZozLayerElementArrayTemplate<double>*>(column));
                    break;
                }
                mIO->FieldWriteEnd();
            }
            mIO->FieldWriteBlockEnd();
            mIO->FieldWriteEnd();
        }
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            WriteValueArray("UserDataIndex", element->GetIndexArray());
        Zoz7EndElement(*mIO);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementVisibility(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WritePlainKind<bool>(*this, container, map, ZozLayerElement::eVisibility, "LayerElementVisibility",
                                    "Visibility");
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementEdgeCrease(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WritePlainKind<double>(*this, container, map, ZozLayerElement::eEdgeCrease, "LayerElementEdgeCrease",
                                      "EdgeCrease");
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementVertexCrease(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WritePlainKind<double>(*this, container, map, ZozLayerElement::eVertexCrease, "LayerElementVertexCrease",
                                      "VertexCrease");
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementHole(ZozLayerContainer& container, ZozMultiMap& map)
{
    return Zoz7WritePlainKind<bool>(*this, container, map, ZozLayerElement::eHole, "LayerElementHole", "Hole");
}

bool ZozWriterZoz7_Impl::WriteZozLayerElementMaterials(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eMaterial;
    const int layers = container.GetLayerCount(type);
    int written = 0;
    for (int i = 0; i < layers; ++i) {
        auto* element = Zoz7ElementOf<ZozLayerElementMaterial>(container.GetLayer(i, type), type);
        // Materials are written as indices, so direct elements are passed over, as with polygon
        // groups.
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        const int number = written++;
        map.Add(Zoz7Key(element), uint64_t(number));
        Zoz7BeginElement(*mIO, "LayerElementMaterial", number, 101, *element);
        auto& indices = element->GetIndexArray();
        // With all-same mapping, 8 stored indices give a count of 1 and an empty array gives 0;
        // other mappings write what is stored.
        const int stored = indices.GetCount();
        // An all-same element is one material: only its first index goes out.
        const int count = element->GetMappingMode() == ZozLayerElement::eAllSame ? (stored > 0 ? 1 : 0) : stored;
        if (count >= 1) {
            int* data = indices.GetLocked(ZozLayerElementArray::eReadLock);
            if (data) {
                mIO->FieldWriteBegin("Materials");
                WriteValueArray(count, static_cast<const int*>(data));
                mIO->FieldWriteEnd();
                indices.Release(&data);
            }
        }
        Zoz7EndElement(*mIO);
    }
    return true;
}

// ---- Layers

bool ZozWriterZoz7_Impl::WriteLayers(ZozLayerContainer& container, ZozMultiMap& map)
{
    // The kind writers must have filled the map before this runs, for the TypedIndex values are
    // looked up there.
    const int first = ZozLayerElement::sTypeTextureStartIndex;
    const int last = ZozLayerElement::sTypeTextureEndIndex;
    int written = 0;
    for (int l = 0; l < container.GetLayerCount(); ++l) {
        ZozLayer* layer = container.GetLayer(l);
        if (!layer)
            continue;
        // A layer gets a record if it holds at least one element. The first loop asks for elements
        // from eNormal up; the second goes over the texture range again with the extra true, which
        // asks for the UV set of a channel rather than its texture. Both stop at the first hit.
        bool holds = false;
        for (int type = ZozLayerElement::eNormal; type <= last && !holds; ++type)
            holds = layer->GetLayerElementOfType(ZozLayerElement::EType(type)) != nullptr;
        for (int type = first; type <= last && !holds; ++type)
            holds = layer->GetLayerElementOfType(ZozLayerElement::EType(type), true) != nullptr;
        if (!holds)
            continue;
        mIO->FieldWriteBegin("Layer");
        // Numbers only the layers written: if layers 0 and 2 hold elements and layer 1 is empty,
        // the records are 0 and 1.
        mIO->FieldWriteI(written++);
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Version", 100);
        // An element its kind writer passed over has no record: an entry would name another element.
        auto entry = [&](const ZozLayerElement* element, const char* word, bool recorded) {
            if (!element)
                return;
            // A negative position after the lookup means that the element is not in the map. With
            // recorded set, the entry is then dropped; texture elements pass false and go on
            // regardless.
            int position = -1;
            const uint64_t index = map.Get(Zoz7Key(element), &position);
            if (recorded && position < 0)
                return;
            mIO->FieldWriteBegin("LayerElement");
            mIO->FieldWriteBlockBegin();
            mIO->FieldWriteC("Type", word);
            mIO->FieldWriteI("TypedIndex", int(index));
            mIO->FieldWriteBlockEnd();
            mIO->FieldWriteEnd();
        };
        for (int type = ZozLayerElement::eNormal; type <= ZozLayerElement::eVisibility; ++type) {
            // UV sets are left to the loop over the texture channels below, where each channel has
            // its own name.
            if (type == ZozLayerElement::eUV)
                continue;
            entry(layer->GetLayerElementOfType(ZozLayerElement::EType(type)),
                  ZozLayerElement::sNonTextureNames[type - ZozLayerElement::sTypeNonTextureStartIndex], true);
        }
        for (int type = first; type <= last; ++type) {
            // Texture elements have no records of their own; their entries always go out.
            entry(layer->GetLayerElementOfType(ZozLayerElement::EType(type)),
                  ZozLayerElement::sTextureNames[type - first], false);
            // The UV entry follows the texture entry of the same channel, and it is checked
            // against the map because UV sets do have records.
            entry(layer->GetLayerElementOfType(ZozLayerElement::EType(type), true),
                  ZozLayerElement::sTextureUVNames[type - first], true);
        }
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

} // namespace zudavi
