/*
 * Rebuilds the layer values of a new mesh by appending them one at a time as its points, corners
 * and polygons are made from an old mesh. CreateAndCopyLayerElement lays out empty elements first;
 * SetLayerElements then runs per corner, and with byPolygon per polygon, and each element takes a
 * value only in the pass that suits its mapping. Nothing records a destination position, so the
 * calls must follow the order in which the new mesh is built. User data has its own path, because
 * one such element holds several arrays of different types.
 */
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

using CopyE = ZozLayerElement;

// The first and last texture channels whose UV sets are carried; the last channel is left out on purpose.
const int kCopyFirstUVChannel = CopyE::eTextureDiffuse;
// Inclusive bound: both channel loops test with <=, so the displacement set itself is still
// carried.
const int kCopyLastUVChannel = CopyE::eTextureDisplacement;

// The element of a type on a layer: eUV stands for the diffuse UV set, a texture channel for its UV set.
CopyE* CopyElementOf(ZozLayer* layer, CopyE::EType type)
{
    // A null layer gives a null element, which CopyTyped passes through and CopyCornerValue skips,
    // so a missing layer 0 means nothing is appended rather than a crash.
    if (!layer)
        return nullptr;
    if (type == CopyE::eUV)
        return layer->GetUVs(CopyE::eTextureDiffuse);
    if (type >= CopyE::sTypeTextureStartIndex && type <= CopyE::sTypeTextureEndIndex)
        return layer->GetUVs(type);
    return layer->GetLayerElementOfType(type);
}

// The source's value at a position (a control point, polygon or polygon vertex): through the index array for
// index-to-direct. A position outside either array reads the zero value, so the destination stays aligned.
template <typename T> T CopyReadValue(const ZozLayerElementTemplate<T>& element, int position)
{
    const ZozLayerElementArrayTemplate<T>& direct = element.GetDirectArray();
    if (element.GetReferenceMode() == CopyE::eIndexToDirect) {
        const ZozLayerElementArrayTemplate<int>& index = element.GetIndexArray();
        // With index array {2, 0}, position 0 reads direct value 2, while position 5 becomes -1
        // and fails the range test below. That test also catches an index entry pointing past the
        // direct array.
        position = position >= 0 && position < index.GetCount() ? index.GetAt(position) : -1;
    }
    return position >= 0 && position < direct.GetCount() ? direct.GetAt(position) : T();
}

// Appends at the end of the direct array and, in an index mode, the landing position to the index array.
template <typename T> void CopyAppendValue(ZozLayerElementTemplate<T>& element, const T& value)
{
    ZozLayerElementArrayTemplate<T>& direct = element.GetDirectArray();
    // Taken before the Add, the count is the slot the value lands in: with 3 values present, the
    // new one is number 3. Equal values are not merged, so each append grows the direct array by
    // one.
    const int at = direct.GetCount();
    direct.Add(value);
    if (element.GetReferenceMode() != CopyE::eDirect)
        element.GetIndexArray().Add(at);
}

// The three passes of one corner on two elements of one kind.
template <typename T>
void CopyCornerValue(ZozLayerElementTemplate<T>* destination, const ZozLayerElementTemplate<T>* source, int polygon,
                     int controlPoint, int polygonVertex, bool pointCopied, bool byPolygon)
{
    // Source and destination layers need not carry the same kinds of element; a kind missing on
    // either side is skipped.
    if (!destination || !source)
        return;
    const CopyE::EMappingMode to = destination->GetMappingMode();
    const CopyE::EMappingMode from = source->GetMappingMode();
    // A control point shared by several corners must get its value once, on the corner that first
    // brings it into the new mesh. Later corners pass pointCopied, and the polygon pass is
    // excluded so that it adds no second value.
    if (!pointCopied && !byPolygon && to == CopyE::eByControlPoint && from == CopyE::eByControlPoint)
        CopyAppendValue(*destination, CopyReadValue(*source, controlPoint));
    // For a quad, four corner calls and one byPolygon call append four values to a polygon-vertex
    // element, or one to a by-polygon element. Mappings that differ, or that are of another mode
    // such as eAllSame, append nothing.
    if (byPolygon) {
        if (to == CopyE::eByPolygon && from == CopyE::eByPolygon)
            CopyAppendValue(*destination, CopyReadValue(*source, polygon));
    } else if (to == CopyE::eByPolygonVertex && from == CopyE::eByPolygonVertex) {
        CopyAppendValue(*destination, CopyReadValue(*source, polygonVertex));
    }
}

// The element as one of value type T; null for an element of another kind.
template <typename T> ZozLayerElementTemplate<T>* CopyTyped(CopyE* element)
{
    // The dynamic_cast turns a wrong T into null, so a mismatched type and element end as a
    // skipped append, not as a write through the wrong array type.
    return dynamic_cast<ZozLayerElementTemplate<T>*>(element);
}

// The static casts are unchecked; AddItem has already compared both arrays' data types. A position
// out of range still adds V(), that is false or 0, to keep later values aligned.
template <typename V>
void CopyAddItemOf(ZozLayerElementArray* destination, const ZozLayerElementArray* source, int position)
{
    auto* to = static_cast<ZozLayerElementArrayTemplate<V>*>(destination);
    const auto* from = static_cast<const ZozLayerElementArrayTemplate<V>*>(source);
    to->Add(position >= 0 && position < from->GetCount() ? from->GetAt(position) : V());
}

// Both elements are dereferenced without a test, so the caller must pass two non-null ones. The
// three passes are gated as in CopyCornerValue.
void CopyUserDataCorner(ZozLayerElementUserData* destination, ZozLayerElementUserData* source, int polygon,
                        int controlPoint, int polygonVertex, bool pointCopied, bool byPolygon)
{
    const CopyE::EMappingMode to = destination->GetMappingMode();
    const CopyE::EMappingMode from = source->GetMappingMode();
    auto copySet = [&](int position) {
        if (source->GetReferenceMode() == CopyE::eIndexToDirect) {
            const ZozLayerElementArrayTemplate<int>& index = source->GetIndexArray();
            // The index is resolved once and the resulting position is used for every data array,
            // so one set of values stays together.
            position = position >= 0 && position < index.GetCount() ? index.GetAt(position) : -1;
        }
        int landed = -1;
        for (int k = 0; k < source->GetDirectArrayCount(); ++k) {
            // An array that cannot be copied returns -1, so the landing position comes from the
            // first array that took a value. If array 0 gives -1 and array 1 gives 7, the index
            // entry is 7.
            const int at = AddValueToUserDataArray(source, destination, k, position);
            if (landed < 0)
                landed = at;
        }
        // One index entry per value set, not per data array.
        if (destination->GetReferenceMode() != CopyE::eDirect && landed >= 0)
            destination->GetIndexArray().Add(landed);
    };
    if (!pointCopied && !byPolygon && to == CopyE::eByControlPoint && from == CopyE::eByControlPoint)
        copySet(controlPoint);
    if (byPolygon) {
        if (to == CopyE::eByPolygon && from == CopyE::eByPolygon)
            copySet(polygon);
    } else if (to == CopyE::eByPolygonVertex && from == CopyE::eByPolygonVertex) {
        copySet(polygonVertex);
    }
}

// Only the name and the two modes are taken over, no values. The new element is on no layer until
// the caller sets it there.
template <typename Kind> Kind* CopyNewElement(ZozMesh* destination, const CopyE& source)
{
    Kind* element = Kind::Create(destination, "");
    element->SetName(source.GetName());
    element->SetMappingMode(source.GetMappingMode());
    element->SetReferenceMode(source.GetReferenceMode());
    return element;
}

} // namespace

template <typename T>
bool SetLayerElement(ZozGeometryBase* destination, ZozGeometryBase* source, ZozLayerElement::EType type, int polygon,
                     int controlPoint, int polygonVertex, bool pointCopied, bool byPolygon)
{
    if (!destination || !source)
        return false;
    ZozLayerElementTemplate<T>* to = CopyTyped<T>(CopyElementOf(destination->GetLayer(0), type));
    ZozLayerElementTemplate<T>* from = CopyTyped<T>(CopyElementOf(source->GetLayer(0), type));
    CopyCornerValue(to, from, polygon, controlPoint, polygonVertex, pointCopied, byPolygon);
    return true;
}

// The template's body is visible only in this source file, so other code can link just the value
// types instantiated here; a further T needs its own line.
template bool SetLayerElement<ZozVector4>(ZozGeometryBase*, ZozGeometryBase*, ZozLayerElement::EType, int, int, int,
                                          bool, bool);
template bool SetLayerElement<ZozColor>(ZozGeometryBase*, ZozGeometryBase*, ZozLayerElement::EType, int, int, int, bool,
                                        bool);
template bool SetLayerElement<ZozVector2>(ZozGeometryBase*, ZozGeometryBase*, ZozLayerElement::EType, int, int, int,
                                          bool, bool);

bool SetLayerElementNormals(ZozGeometryBase* destination, ZozGeometryBase* source, int polygon, int controlPoint,
                            int polygonVertex, bool pointCopied, bool byPolygon)
{
    return SetLayerElement<ZozVector4>(destination, source, CopyE::eNormal, polygon, controlPoint, polygonVertex,
                                       pointCopied, byPolygon);
}

template <typename T> bool ClearLayerElementOfType(ZozLayer* layer, ZozLayerElement::EType type)
{
    ZozLayerElementTemplate<T>* element = CopyTyped<T>(CopyElementOf(layer, type));
    if (!element)
        return false;
    element->GetDirectArray().Clear();
    // Index entries left behind would point into the emptied direct array, so both go together.
    if (element->GetReferenceMode() == CopyE::eIndexToDirect)
        element->GetIndexArray().Clear();
    return true;
}

template bool ClearLayerElementOfType<ZozVector4>(ZozLayer*, ZozLayerElement::EType);
template bool ClearLayerElementOfType<ZozColor>(ZozLayer*, ZozLayerElement::EType);
template bool ClearLayerElementOfType<ZozVector2>(ZozLayer*, ZozLayerElement::EType);

void AddItem(ZozLayerElementArray* destination, const ZozLayerElementArray* source, int position, EZozType type)
{
    // Both arrays must hold the type: the casts below rely on it.
    if (!destination || !source || destination->GetDataType() != type || source->GetDataType() != type)
        return;
    // Turns the runtime type into the compile-time one that the array casts need.
    switch (type) {
    case eZozBool:
        CopyAddItemOf<bool>(destination, source, position);
        break;
    case eZozInt:
        CopyAddItemOf<int>(destination, source, position);
        break;
    case eZozFloat:
        CopyAddItemOf<float>(destination, source, position);
        break;
    case eZozDouble:
        CopyAddItemOf<double>(destination, source, position);
        break;
    default:
        break;
    }
}

int AddValueToUserDataArray(ZozLayerElementUserData* source, ZozLayerElementUserData* destination, int array,
                            int position)
{
    if (!source || !destination || array < 0 || array >= source->GetDirectArrayCount() ||
        array >= destination->GetDirectArrayCount())
        return -1;
    const EZozType type = source->GetColumnDataType(array).GetType();
    // Must accept the same types as the switch in AddItem. A type let through here but not handled
    // there would return a position where nothing was appended.
    if (type != eZozBool && type != eZozInt && type != eZozFloat && type != eZozDouble)
        return -1;
    auto* from = static_cast<const ZozLayerElementArray*>(source->GetDirectArrayVoid(array));
    auto* to = static_cast<ZozLayerElementArray*>(destination->GetDirectArrayVoid(array));
    if (!from || !to || from->GetDataType() != type || to->GetDataType() != type)
        return -1;
    // The checks above cover all of AddItem's own refusals, so the append does take place and the
    // count read before it is the new value's position.
    const int at = to->GetCount();
    AddItem(to, from, position, type);
    return at;
}

// Layers the destination already has are reused. A failure part of the way leaves the layers and
// elements set so far in place.
bool ZozGeometryConverter::CreateAndCopyLayerElement(ZozMesh* destination, ZozMesh* source)
{
    if (!destination || !source)
        return false;
    for (int l = 0; l < source->GetLayerCount(); ++l) {
        // Adds layers until number l exists, so that source and destination layers pair by number
        // in SetLayerElements.
        while (destination->GetLayerCount() <= l)
            if (destination->CreateLayer() < 0)
                return false;
        ZozLayer* from = source->GetLayer(l);
        ZozLayer* to = destination->GetLayer(l);
        if (!from || !to)
            return false;
        if (const ZozLayerElementNormal* normals = from->GetNormals())
            to->SetNormals(CopyNewElement<ZozLayerElementNormal>(destination, *normals));
        if (const ZozLayerElementMaterial* materials = from->GetMaterials()) {
            ZozLayerElementMaterial* element = CopyNewElement<ZozLayerElementMaterial>(destination, *materials);
            to->SetMaterials(element);
            // Overrides the modes just copied: the whole new mesh uses material index 0, whatever
            // the source's polygons used. SetLayerElements has no material step, so this single
            // entry must be written here.
            element->SetMappingMode(CopyE::eAllSame);
            element->SetReferenceMode(CopyE::eIndexToDirect);
            element->GetIndexArray().Clear();
            element->GetIndexArray().Add(0);
        }
        if (const ZozLayerElementVertexColor* colors = from->GetVertexColors())
            to->SetVertexColors(CopyNewElement<ZozLayerElementVertexColor>(destination, *colors));
        if (const ZozLayerElementUserData* data = from->GetUserData()) {
            // Built from the source element instead of through CopyNewElement, because
            // AddValueToUserDataArray pairs the data arrays by number and needs equal types on
            // both sides. The contents are then emptied so that the first appended value lands at
            // 0.
            ZozLayerElementUserData* element = ZozLayerElementUserData::Create(destination, *data);
            element->SetName(data->GetName());
            element->GetIndexArray().Clear();
            element->ResizeAllDirectArrays(0);
            to->SetUserData(element);
        }
        // Must cover the same channels as the loop in SetLayerElements; a set created here but not
        // visited there would stay empty.
        for (int channel = kCopyFirstUVChannel; channel <= kCopyLastUVChannel; ++channel)
            if (const ZozLayerElementUV* uvs = from->GetUVs(CopyE::EType(channel)))
                to->SetUVs(CopyNewElement<ZozLayerElementUV>(destination, *uvs), CopyE::EType(channel));
    }
    return true;
}

bool ZozGeometryConverter::SetLayerElements(ZozMesh* destination, ZozMesh* source, int polygon, int corner,
                                            int polygonVertex, bool pointCopied, bool byPolygon)
{
    if (!destination || !source)
        return false;
    // Only layers present on both sides are paired: with 3 and 2 layers, numbers 0 and 1 are
    // carried.
    const int layers =
        destination->GetLayerCount() < source->GetLayerCount() ? destination->GetLayerCount() : source->GetLayerCount();
    // Returns before the corner is checked, so without layers even an invalid corner gives true.
    if (layers == 0)
        return true;
    // The corner must name a point of the source before any value is read for it.
    if (polygon < 0 || polygon >= source->GetPolygonCount() || corner < 0 || corner >= source->GetPolygonSize(polygon))
        return false;
    // The point number comes from the source mesh, whereas polygonVertex is taken as given; if it
    // lies outside the arrays, the readers append the zero value. A byPolygon call also needs a
    // valid corner, since this check runs for every pass.
    const int controlPoint = source->GetPolygonVertex(polygon, corner);
    if (controlPoint < 0)
        return false;
    for (int i = 0; i < layers; ++i) {
        ZozLayer* to = destination->GetLayer(i);
        ZozLayer* from = source->GetLayer(i);
        // Normals are appended on layer 0 alone; colours, user data and UVs on each shared layer.
        if (i == 0)
            CopyCornerValue<ZozVector4>(to->GetNormals(), from->GetNormals(), polygon, controlPoint, polygonVertex,
                                        pointCopied, byPolygon);
        CopyCornerValue<ZozColor>(to->GetVertexColors(), from->GetVertexColors(), polygon, controlPoint, polygonVertex,
                                  pointCopied, byPolygon);
        // Tested here because CopyUserDataCorner, unlike CopyCornerValue, does not check for null
        // itself.
        if (to->GetUserData() && from->GetUserData())
            CopyUserDataCorner(to->GetUserData(), from->GetUserData(), polygon, controlPoint, polygonVertex,
                               pointCopied, byPolygon);
        for (int channel = kCopyFirstUVChannel; channel <= kCopyLastUVChannel; ++channel)
            CopyCornerValue<ZozVector2>(to->GetUVs(CopyE::EType(channel)), from->GetUVs(CopyE::EType(channel)), polygon,
                                        controlPoint, polygonVertex, pointCopied, byPolygon);
    }
    return true;
}

} // namespace zudavi
