// Layer-element blocks and "Layer" blocks of a ZOZ 6 geometry record. The words are those every generation
// shares; what differs from the later files is that each list is a run of scalar values, that textures have
// blocks of their own, and the old targets' smoothing form.
//
// Each kind numbers the elements it writes from 0 without gaps, and a "Layer" entry is written only for an
// element that has its block: the reader takes the n-th block of a kind for "TypedIndex" n, so a gap or an
// entry for a skipped element would hand a layer another layer's element.

#include <cstring>
#include <vector>

#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zozlayerelementframe.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

// The element's direct array, or null when it has none: such an element is passed over before its block begins.
template <typename T> ZozLayerElementArrayTemplate<T>* Zoz6DirectOf(ZozLayerElementTemplate<T>& element)
{
    return element.FindDirectArray();
}

// The values of n items as one run: vectors x, y, z (w stays behind), UVs two, colours four.
void Zoz6Run(ZozIO& io, int n, const int* data)
{
    // Here n counts items, not scalars. These overloads exist so that Zoz6RunOf can pick the right
    // stream call from the array's value type alone.
    io.FieldWriteRunI(n, data);
}
void Zoz6Run(ZozIO& io, int n, const bool* data)
{
    io.FieldWriteRunB(n, data);
}
void Zoz6Run(ZozIO& io, int n, const float* data)
{
    io.FieldWriteRunF(n, data);
}
void Zoz6Run(ZozIO& io, int n, const double* data)
{
    io.FieldWriteRunD(n, data);
}
void Zoz6Run(ZozIO& io, int n, const ZozVector4* data)
{
    // The last two arguments are the scalars taken from each item and the byte step to the next
    // one. Two vectors therefore give x0 y0 z0 x1 y1 z1, and the fourth component is stepped over.
    io.FieldWriteRunD(n, data[0].mData, 3, int(sizeof(ZozVector4)));
}
void Zoz6Run(ZozIO& io, int n, const ZozVector2* data)
{
    // Both components are written, so n UVs make 2n scalars. The step is still passed as the
    // item's size, so it follows the type if that ever grows.
    io.FieldWriteRunD(n, data[0].mData, 2, int(sizeof(ZozVector2)));
}
void Zoz6Run(ZozIO& io, int n, const ZozColor* data)
{
    // The run starts at the red member and takes four doubles per colour, which relies on the four
    // channels lying next to each other in ZozColor with red first.
    io.FieldWriteRunD(n, &data[0].mRed, 4, int(sizeof(ZozColor)));
}

// The array's values, under one read lock, into the record being written.
template <typename T> void Zoz6RunOf(ZozIO& io, ZozLayerElementArrayTemplate<T>& array, int limit = -1)
{
    // A negative limit means the whole array, while 0 is a real limit and means no items. A caller
    // that passes a limit must not ask for more values than the array holds, as the limit isn't
    // compared with GetCount here.
    ZozWithLockedValues(array, limit >= 0 ? limit : array.GetCount(),
                        [&io](int n, const T* values) { Zoz6Run(io, n, values); });
}

// A whole record of the array's values; an empty array gives an empty record.
template <typename T> void Zoz6Record(ZozIO& io, const char* name, ZozLayerElementArrayTemplate<T>& array)
{
    // Begin and End enclose the run whatever its length, so a reader finds the named record even
    // when there is nothing in it.
    io.FieldWriteBegin(name);
    Zoz6RunOf(io, array);
    io.FieldWriteEnd();
}

// The names that set one vector kind apart: mRecord is the block, mValues the record of direct
// values inside it and mIndex the record of its index list. mType selects both the layers and the
// element on each layer.
struct Zoz6VectorKind
{
    ZozLayerElement::EType mType;
    const char* mRecord;
    const char* mValues;
    const char* mIndex;
};

// Normals, binormals and tangents.
void Zoz6WriteVectorKind(ZozIO& io, ZozLayerContainer& container, ZozMultiMap& map, const Zoz6VectorKind& kind)
{
    // The number of blocks begun so far, kept apart from the layer position i. If the elements at
    // i = 0, 1 and 2 are good, without a direct array and good, the blocks are numbered 0 and 1,
    // and the element at i = 2 gets 1.
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(kind.mType); i < layers; ++i) {
        auto* element =
            ZozLayerElementOf<ZozLayerElementTemplate<ZozVector4>>(container.GetLayer(i, kind.mType), kind.mType);
        auto* direct = element ? Zoz6DirectOf(*element) : nullptr;
        // This test has to stay ahead of the counter and the map. Past this point the element owns
        // a number and a key, and leaving the loop without writing its block would break the
        // numbering.
        if (!direct)
            continue;
        const int number = written++;
        // WriteLayers is given this same map later, so the number stored here has to be the one
        // passed to the block's begin call.
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(io, kind.mRecord, number, 101, *element);
        Zoz6Record(io, kind.mValues, *direct);
        // Any mode but eDirect may carry indices, and an empty list leaves the record out
        // altogether. The colour and UV writers differ: they write their index record for
        // eIndexToDirect even when it is empty.
        if (element->GetReferenceMode() != ZozLayerElement::eDirect && element->GetIndexArray().GetCount() > 0)
            Zoz6Record(io, kind.mIndex, element->GetIndexArray());
        ZozEndLayerElementRecord(io);
    }
}

// Visibility, creases and holes: the direct values alone.
template <typename T>
void Zoz6WritePlainKind(ZozIO& io, ZozLayerContainer& container, ZozMultiMap& map, ZozLayerElement::EType type,
                        const char* record, int version, const char* field)
{
    // T has to be the value type the kind stores. It decides the class the element is taken as,
    // and through Zoz6Run also whether flags, integers or doubles reach the stream.
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementTemplate<T>>(container.GetLayer(i, type), type);
        auto* direct = element ? Zoz6DirectOf(*element) : nullptr;
        if (!direct)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(io, record, number, version, *element);
        Zoz6Record(io, field, *direct);
        ZozEndLayerElementRecord(io);
    }
}

// The targets that know smoothing only as one flag per edge.
bool Zoz6EdgeSmoothingTarget(const ZozString& version)
{
    // The whole string has to match. A version that is not in this list, a newer one included,
    // gets its smoothing values as they are stored.
    for (const char* old : {"ZOZ60_MB60", "ZOZ200508_MB70", "ZOZ200602_ZD75", "ZOZ200608", "ZOZ200611"})
        if (std::strcmp(version.Buffer(), old) == 0)
            return true;
    return false;
}

// The node whose connections materials and textures are numbered by: the one being written, else the first.
ZozNode* Zoz6ElementNode(ZozNode* current, ZozLayerContainer& container)
{
    // WriteNodeParameters sets the current node while it writes an attribute inside a "Model"
    // block, and WriteNodeAttributeBody clears it for an attribute with its own record. The
    // fallback serves the second case and can be null, so callers test the result.
    return current ? current : container.GetNode(0);
}

// Each direct texture's position among the node's texture sources, -1 where it is none of them.
std::vector<int> Zoz6TexturePositions(ZozNode* node, ZozLayerElementArrayTemplate<ZozTexture*>& direct)
{
    // Starting from -1 means that null textures and textures not connected to the node need no
    // handling of their own. A count of zero or less gives an empty list.
    std::vector<int> positions(size_t(direct.GetCount() > 0 ? direct.GetCount() : 0), -1);
    // Positions count texture sources only, not everything connected to the node. With direct
    // textures {B, null, A} and texture sources {A, C, B} the result is {2, -1, 0}.
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozTexture::ClassId);
    // Without a node there are no sources to search, and every position stays -1.
    const int sources = node ? node->mRootProperty.GetSrcObjectCount(criteria) : 0;
    for (size_t d = 0; d < positions.size(); ++d) {
        ZozTexture* texture = direct.GetAt(int(d));
        if (!texture)
            continue;
        for (int s = 0; s < sources; ++s)
            if (node->mRootProperty.GetSrcObject(criteria, s) == texture) {
                // The first match wins, so a texture connected twice is known by its lower
                // position.
                positions[d] = s;
                break;
            }
    }
    return positions;
}

} // namespace

bool ZozWriterZoz6::WriteZozLayerElementNormals(ZozLayerContainer& container, ZozMultiMap& map)
{
    // The four values follow the order of Zoz6VectorKind's fields: type, block, values, index. The
    // three text members are all plain strings, so swapping two of them would compile and write
    // wrong names.
    Zoz6WriteVectorKind(*mStream, container, map,
                        {ZozLayerElement::eNormal, "LayerElementNormal", "Normals", "NormalsIndex"});
    // The result is true even if no element qualified; having no normals is not a failure.
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementBinormals(ZozLayerContainer& container, ZozMultiMap& map)
{
    Zoz6WriteVectorKind(*mStream, container, map,
                        {ZozLayerElement::eBinormal, "LayerElementBinormal", "Binormals", "BinormalsIndex"});
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementTangents(ZozLayerContainer& container, ZozMultiMap& map)
{
    Zoz6WriteVectorKind(*mStream, container, map,
                        {ZozLayerElement::eTangent, "LayerElementTangent", "Tangents", "TangentsIndex"});
    return true;
}

// Polygon groups are written from the index array alone. An eDirect element is therefore passed
// over, no direct array is asked for, and an empty index array still gives a block with an empty
// "PolygonGroup" record.
bool ZozWriterZoz6::WriteZozLayerElementPolygonGroups(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::ePolygonGroup;
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementPolygonGroup>(container.GetLayer(i, type), type);
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(*mStream, "LayerElementPolygonGroup", number, 101, *element);
        Zoz6Record(*mStream, "PolygonGroup", element->GetIndexArray());
        ZozEndLayerElementRecord(*mStream);
    }
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementVertexColors(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eVertexColor;
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementVertexColor>(container.GetLayer(i, type), type);
        // An element in eIndex mode is left out, since only its direct colours would give the
        // indices a meaning in the file.
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        auto* direct = Zoz6DirectOf(*element);
        if (!direct)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(*mStream, "LayerElementColor", number, 101, *element);
        Zoz6Record(*mStream, "Colors", *direct);
        // The index record is tied to the mode alone and not to the count, so an eIndexToDirect
        // element always has one, if need be empty.
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            Zoz6Record(*mStream, "ColorIndex", element->GetIndexArray());
        ZozEndLayerElementRecord(*mStream);
    }
    return true;
}

// Writes one run of blocks per texture channel, both end channels included. Each channel has its
// own block name and counts its elements from 0 again. The channel results can be ignored because
// the loop stays inside the range that WriteZozLayerElementUVsChannel accepts.
bool ZozWriterZoz6::WriteZozLayerElementUVs(ZozLayerContainer& container, ZozMultiMap& map)
{
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel)
        WriteZozLayerElementUVsChannel(container, channel, map);
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementUVsChannel(ZozLayerContainer& container, int channel, ZozMultiMap& map)
{
    // The channel is used below as an offset into a name table, so it has to be checked before
    // that. A caller can come here directly with a channel of its own.
    if (channel < ZozLayerElement::sTypeTextureStartIndex || channel > ZozLayerElement::sTypeTextureEndIndex)
        return false;
    const auto type = ZozLayerElement::EType(channel);
    // The table begins at the first texture channel: sTypeTextureStartIndex gives entry 0 and the
    // channel after it entry 1.
    const char* record = ZozLayerElement::sTextureUVNames[channel - ZozLayerElement::sTypeTextureStartIndex];
    int written = 0;
    // This loop goes over every layer of the container, not just those counted for one type. A
    // layer without UVs for this channel yields no element and is passed over without using up a
    // number.
    for (int i = 0; i < container.GetLayerCount(); ++i) {
        ZozLayer* layer = container.GetLayer(i);
        ZozLayerElementUV* element = layer ? layer->GetUVs(type) : nullptr;
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        auto* direct = Zoz6DirectOf(*element);
        if (!direct)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(*mStream, record, number, 101, *element);
        Zoz6Record(*mStream, "UV", *direct);
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            Zoz6Record(*mStream, "UVIndex", element->GetIndexArray());
        ZozEndLayerElementRecord(*mStream);
    }
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementSmoothing(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eSmoothing;
    // The target is the same for the whole file, so it is looked up once, before the loop.
    const bool edgeTarget = Zoz6EdgeSmoothingTarget(GetFileExportVersion());
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementSmoothing>(container.GetLayer(i, type), type);
        if (!element)
            continue;
        const ZozLayerElement::EMappingMode mapping = element->GetMappingMode();
        // Only direct values mapped by polygon or by edge have a form in the file. An element
        // mapped in another way gets no block and no number, and so no entry in the map.
        if ((mapping != ZozLayerElement::eByPolygon && mapping != ZozLayerElement::eByEdge) ||
            element->GetReferenceMode() != ZozLayerElement::eDirect || !Zoz6DirectOf(*element))
            continue;
        const int number = written++;
        // The key is the scene's own element even when a converted one is written below, because
        // the layers are later written from this container and not from the temporary copy.
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        if (!edgeTarget) {
            // Version 102 marks values written as they are stored, with polygon or edge mapping.
            // The flag form further down uses 101.
            ZozBeginLayerElementRecord(*mStream, "LayerElementSmoothing", number, 102, *element);
            Zoz6Record(*mStream, "Smoothing", element->GetDirectArray());
            ZozEndLayerElementRecord(*mStream);
            continue;
        }
        // The old targets read one flag per edge. A polygon-mapped mesh element is converted in a copy of the
        // mesh, so that the scene keeps its own element as it was.
        ZozMesh* copy = nullptr;
        // The element to write, which starts as the scene's own. It is replaced only if the
        // conversion succeeds and its layer has a smoothing element. Edge-mapped elements and
        // containers that are not meshes keep it throughout.
        ZozLayerElementSmoothing* source = element;
        if (mapping == ZozLayerElement::eByPolygon && container.GetClassId().Is(ZozMesh::ClassId)) {
            // The copy belongs to this pass of the loop. It has to live until the block is
            // finished, since source may point into it, and is destroyed at the end of the pass.
            copy = ZozMesh::Create(&GetZozManager(), "");
            copy->Copy(container);
            ZozGeometryConverter converter(&GetZozManager());
            ZozLayer* layer = converter.ComputeEdgeSmoothingFromPolygonSmoothing(copy, i)
                                  ? copy->GetLayer(i, ZozLayerElement::eSmoothing)
                                  : nullptr;
            if (ZozLayerElementSmoothing* converted = layer ? layer->GetSmoothing() : nullptr)
                source = converted;
        }
        // The header is taken from source, not element, so that the mapping it describes belongs
        // to the values that follow.
        ZozBeginLayerElementRecord(*mStream, "LayerElementSmoothing", number, 101, *source);
        mStream->FieldWriteBegin("Smoothing");
        auto& values = source->GetDirectArray();
        // An empty array is not locked at all. With no data the "Smoothing" record is still begun
        // and ended, but holds no values.
        int* data = values.GetCount() > 0 ? values.GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        if (data) {
            std::vector<int> flags(size_t(values.GetCount()));
            // A stored value may be any integer, such as a mask of smoothing groups, whereas a
            // flag is 0 or 1. Values {0, 4, 1} become {0, 1, 1}.
            for (size_t v = 0; v < flags.size(); ++v)
                flags[v] = data[v] != 0 ? 1 : 0;
            // The flags are a copy of their own, so the lock can end before the stream is written.
            // GetLocked and Release have to stay paired inside this branch.
            values.Release(&data);
            mStream->FieldWriteRunI(int(flags.size()), flags.data());
        }
        mStream->FieldWriteEnd();
        ZozEndLayerElementRecord(*mStream);
        if (copy)
            copy->Destroy();
    }
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementUserData(ZozLayerContainer& container, ZozMultiMap& map)
{
    const ZozLayerElement::EType type = ZozLayerElement::eUserData;
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementUserData>(container.GetLayer(i, type), type);
        // Here the direct array is only tested for. The values themselves are reached column by
        // column further down.
        if (!element || !Zoz6DirectOf(*element))
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(*mStream, "LayerElementUserData", number, 101, *element);
        mStream->FieldWriteI("UserDataId", element->GetId());
        // Each column gets a "UserDataArray" record, filled or not, so the n-th record in the file
        // is column n of the element.
        for (int j = 0, columns = element->GetDirectArrayCount(); j < columns; ++j) {
            const ZozDataType dataType = element->GetColumnDataType(j);
            const char* columnName = element->GetColumnName(j);
            mStream->FieldWriteBegin("UserDataArray");
            mStream->FieldWriteBlockBegin();
            mStream->FieldWriteC("UserDataType", dataType.GetName());
            // A column without a name writes an empty one rather than a record without its value.
            mStream->FieldWriteC("UserDataName", columnName ? columnName : "");
            mStream->FieldWriteBegin("UserData");
            // The column comes back untyped. The casts in the switch rely on GetColumnDataType
            // naming the type the array really holds, as nothing checks it again.
            auto* column = static_cast<ZozLayerElementArray*>(element->GetDirectArrayVoid(j));
            const int count = column ? element->GetArrayCount(j) : 0;
            // A missing or empty column is sent to the undefined case, whatever its declared type.
            // That keeps the casts below from touching a null column, and its "UserData" record is
            // written empty.
            switch (count > 0 ? dataType.GetType() : eZozUndefined) {
            case eZozUndefined:
                break;
            case eZozBool:
                Zoz6RunOf(*mStream, *static_cast<ZozLayerElementArrayTemplate<bool>*>(column), count);
                break;
            case eZozInt:
                Zoz6RunOf(*mStream, *static_cast<ZozLayerElementArrayTemplate<int>*>(column), count);
                break;
            case eZozFloat:
                Zoz6RunOf(*mStream, *static_cast<ZozLayerElementArrayTemplate<float>*>(column), count);
                break;
            case eZozDouble:
                Zoz6RunOf(*mStream, *static_cast<ZozLayerElementArrayTemplate<double>*>(column), count);
                break;
            default: {
                // A type the file cannot hold keeps its place, one -1 per value.
                const std::vector<int> standIns(size_t(count), -1);
                mStream->FieldWriteRunI(count, standIns.data());
                break;
            }
            }
            mStream->FieldWriteEnd();
            mStream->FieldWriteBlockEnd();
            mStream->FieldWriteEnd();
        }
        // The index list comes once, after all columns, because it selects entries in each of them
        // alike.
        if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
            Zoz6Record(*mStream, "UserDataIndex", element->GetIndexArray());
        ZozEndLayerElementRecord(*mStream);
    }
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementVisibility(ZozLayerContainer& container, ZozMultiMap& map)
{
    // The template argument is the stored value type: flags for visibility and holes, doubles for
    // the two crease kinds. The version differs as well, 101 here and 100 for the other three.
    Zoz6WritePlainKind<bool>(*mStream, container, map, ZozLayerElement::eVisibility, "LayerElementVisibility", 101,
                             "Visibility");
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementEdgeCrease(ZozLayerContainer& container, ZozMultiMap& map)
{
    Zoz6WritePlainKind<double>(*mStream, container, map, ZozLayerElement::eEdgeCrease, "LayerElementEdgeCrease", 100,
                               "EdgeCrease");
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementVertexCrease(ZozLayerContainer& container, ZozMultiMap& map)
{
    Zoz6WritePlainKind<double>(*mStream, container, map, ZozLayerElement::eVertexCrease, "LayerElementVertexCrease",
                               100, "VertexCrease");
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementHole(ZozLayerContainer& container, ZozMultiMap& map)
{
    Zoz6WritePlainKind<bool>(*mStream, container, map, ZozLayerElement::eHole, "LayerElementHole", 100, "Hole");
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementMaterials(ZozLayerContainer& container, ZozMultiMap& map)
{
    // The node is only tested here and not used further. Material indices refer to a node's
    // connections, so without one they would mean nothing, and the method fails before it has
    // written or mapped anything.
    if (!Zoz6ElementNode(mCurrentNode, container))
        return false;
    const ZozLayerElement::EType type = ZozLayerElement::eMaterial;
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementMaterial>(container.GetLayer(i, type), type);
        // The block holds indices only, so a purely direct element has nothing to put in it.
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(*mStream, "LayerElementMaterial", number, 101, *element);
        auto& indices = element->GetIndexArray();
        mStream->FieldWriteBegin("Materials");
        // A single value is written here even if the list is longer: {2, 2, 2} gives 2, and an
        // empty list gives 0. For the other mappings the whole list is written, and an empty one
        // stays empty.
        if (element->GetMappingMode() == ZozLayerElement::eAllSame) {
            // One material for the whole geometry; an empty list stands for the first one.
            mStream->FieldWriteI(indices.GetCount() > 0 ? indices.GetAt(0) : 0);
        } else {
            Zoz6RunOf(*mStream, indices);
        }
        mStream->FieldWriteEnd();
        ZozEndLayerElementRecord(*mStream);
    }
    return true;
}

bool ZozWriterZoz6::WriteZozLayerElementTextures(ZozLayerContainer& container, ZozMultiMap& map)
{
    bool result = true;
    // The call stands to the left of &&, so a channel that fails does not keep the later ones from
    // being written. One failure is enough to make the final result false.
    for (int channel = ZozLayerElement::sTypeTextureStartIndex; channel <= ZozLayerElement::sTypeTextureEndIndex;
         ++channel)
        result = WriteZozLayerElementTexturesChannel(container, channel, map) && result;
    return result;
}

bool ZozWriterZoz6::WriteZozLayerElementTexturesChannel(ZozLayerContainer& container, int channel, ZozMultiMap& map)
{
    if (channel < ZozLayerElement::sTypeTextureStartIndex || channel > ZozLayerElement::sTypeTextureEndIndex)
        return false;
    ZozNode* node = Zoz6ElementNode(mCurrentNode, container);
    // The node is needed to turn textures into connection positions, so the method stops before
    // the first block when there is none.
    if (!node)
        return false;
    const auto type = ZozLayerElement::EType(channel);
    const char* record = ZozLayerElement::sTextureNames[channel - ZozLayerElement::sTypeTextureStartIndex];
    int written = 0;
    for (int i = 0, layers = container.GetLayerCount(type); i < layers; ++i) {
        auto* element = ZozLayerElementOf<ZozLayerElementTexture>(container.GetLayer(i, type), type);
        if (!element || element->GetReferenceMode() == ZozLayerElement::eDirect)
            continue;
        // In eIndexToDirect mode an index points into the element's own texture list, while the
        // file wants a position among the node's texture sources. Indices in eIndex mode are
        // written unchanged and need no direct array.
        const bool translated = element->GetReferenceMode() == ZozLayerElement::eIndexToDirect;
        auto* direct = translated ? Zoz6DirectOf(*element) : nullptr;
        if (translated && !direct)
            continue;
        const int number = written++;
        map.Add(ZozLayerElementKey(element), uint64_t(number));
        ZozBeginLayerElementRecord(*mStream, record, number, 101, *element);
        mStream->FieldWriteC("BlendMode", GetBlendModeToken(int(element->GetBlendMode())));
        mStream->FieldWriteD("TextureAlpha", element->GetAlpha());
        auto& indices = element->GetIndexArray();
        mStream->FieldWriteBegin("TextureId");
        const int count = indices.GetCount();
        int* data = count > 0 ? indices.GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        if (data && translated) {
            // The positions are found once per element, so that the search through the node's
            // connections is not repeated for each index.
            const std::vector<int> positions = Zoz6TexturePositions(node, *direct);
            std::vector<int> ids(static_cast<size_t>(count));
            for (int k = 0; k < count; ++k) {
                // With positions {2, -1, 0} the indices {0, 2, -1, 5} become {2, 0, -1, -1}. An
                // index outside the list and a texture that is not connected both end as -1, and
                // the list keeps its length.
                const int index = data[k];
                ids[size_t(k)] =
                    index == -1 ? -1 : (index >= 0 && size_t(index) < positions.size() ? positions[size_t(index)] : -1);
            }
            mStream->FieldWriteRunI(count, ids.data());
        } else if (data) {
            mStream->FieldWriteRunI(count, data);
        }
        // Release comes after both branches because the untranslated one writes straight from the
        // locked memory.
        if (data)
            indices.Release(&data);
        mStream->FieldWriteEnd();
        ZozEndLayerElementRecord(*mStream);
    }
    return true;
}

// Does for entry i of the index array what WriteZozLayerElementTexturesChannel does for a whole
// list. With indices {0, 2}, direct textures {B, null, A} and sources {A, C, B}, i = 1 leads to A
// and returns 0. A null node or element, an index out of range, or a texture that is null or not
// connected gives -1. The pointer must be a ZozLayerElementTexture, as the cast does not check it.
int ZozWriterZoz6::MapLayeredTextureIndexToConnectionIndex(ZozNode* node, void* textureElement, int i)
{
    auto* element = static_cast<ZozLayerElementTexture*>(textureElement);
    auto* direct = element ? Zoz6DirectOf(*element) : nullptr;
    if (!node || !direct)
        return -1;
    auto& indices = element->GetIndexArray();
    const int index = i >= 0 && i < indices.GetCount() ? indices.GetAt(i) : -1;
    ZozTexture* texture = index >= 0 && index < direct->GetCount() ? direct->GetAt(index) : nullptr;
    if (!texture)
        return -1;
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozTexture::ClassId);
    for (int s = 0, sources = node->mRootProperty.GetSrcObjectCount(criteria); s < sources; ++s)
        if (node->mRootProperty.GetSrcObject(criteria, s) == texture)
            return s;
    return -1;
}

// Has to come after the element writers for the same container, with the map they filled: the
// numbers they stored there are what the "Layer" entries refer to.
bool ZozWriterZoz6::WriteLayers(ZozLayerContainer& container, ZozMultiMap& map)
{
    // Texture elements have blocks of their own here: one without a block gets no entry.
    return ZozIOWriteLayers(ZozIOWriteContext{*mStream}, container, map, true);
}

} // namespace zudavi
