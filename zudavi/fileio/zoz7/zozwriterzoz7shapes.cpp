// Blend-shape targets of a ZOZ 7 write: the control points that differ from the base geometry, their normal
// differences in the legacy body, and in the extended body the changed attribute items of a mesh's layers in a
// sparse form (one index per base item, -1 for unchanged). The shape itself is never changed: the sparse
// elements are built beside it.

#include <cmath>
#include <cstring>
#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

// Two points differ when one of x, y or z is more than 0.000001 apart; the fourth component is not
// looked at. A point whose x moved by 0.0000005 counts as unchanged and is left out of the index
// list, while a move of 0.00001 is kept.
bool ShapesDiffers(const ZozVector4& a, const ZozVector4& b)
{
    return std::fabs(a.mData[0] - b.mData[0]) > 0.000001 || std::fabs(a.mData[1] - b.mData[1]) > 0.000001 ||
           std::fabs(a.mData[2] - b.mData[2]) > 0.000001;
}

// The first layer holding a normal element, and that element.
const ZozLayerElementNormal* ShapesFirstNormals(const ZozLayerContainer& container)
{
    const ZozLayer* layer = container.GetLayer(0, ZozLayerElement::eNormal);
    return layer ? layer->GetNormals() : nullptr;
}

// ---- The sparse form

ZozVector4 ShapesDifference(const ZozVector4& v, const ZozVector4& b, const ZozAMatrix& pivot, bool transform,
                            bool identity)
{
    // Without a transform all four components are subtracted. With one, the fourth component is
    // taken from the shape's value unchanged, so it is not a difference.
    if (!transform)
        return ZozVector4(v.mData[0] - b.mData[0], v.mData[1] - b.mData[1], v.mData[2] - b.mData[2],
                          v.mData[3] - b.mData[3]);
    if (identity)
        return ZozVector4(v.mData[0] - b.mData[0], v.mData[1] - b.mData[1], v.mData[2] - b.mData[2], v.mData[3]);
    // Both vectors go through the pivot before the subtraction, so whatever the pivot adds equally
    // to both cancels out and only the change between them remains.
    const ZozVector4 pv = pivot.MultT(v);
    const ZozVector4 pb = pivot.MultT(b);
    return ZozVector4(pv.mData[0] - pb.mData[0], pv.mData[1] - pb.mData[1], pv.mData[2] - pb.mData[2], v.mData[3]);
}
// A colour's four components as plain values: every copy of a colour clamps it to [0, 1], and a difference may
// be negative.
struct ShapesRawColor
{
    double mData[4];
};
// ShapesToRaw and ShapesFill copy colours as raw bytes, so a size mismatch would shift the values
// after the first one. The check stops the build instead.
static_assert(sizeof(ShapesRawColor) == sizeof(ZozColor), "a colour is four doubles");

// Names the type in which changed values are collected: the value type itself, except for colours,
// which need the unclamped form. This lets one conversion template serve vectors, colours and UVs.
template <typename T> struct ShapesRaw
{
    using Type = T;
};
template <> struct ShapesRaw<ZozColor>
{
    using Type = ShapesRawColor;
};

// Copies the bytes rather than assigning, because a colour's own copy would clamp its components.
template <typename T> typename ShapesRaw<T>::Type ShapesToRaw(const T& value)
{
    typename ShapesRaw<T>::Type raw;
    std::memcpy(static_cast<void*>(&raw), static_cast<const void*>(&value), sizeof(raw));
    return raw;
}

ShapesRawColor ShapesDifference(const ZozColor& v, const ZozColor& b, const ZozAMatrix&, bool, bool)
{
    return ShapesRawColor{{v.mRed - b.mRed, v.mGreen - b.mGreen, v.mBlue - b.mBlue, v.mAlpha - b.mAlpha}};
}
ZozVector2 ShapesDifference(const ZozVector2& v, const ZozVector2& b, const ZozAMatrix&, bool, bool)
{
    return v - b;
}

// Default means all four components are zero, alpha included; opaque black does not count. Being a
// plain function, it is preferred over the template below for colours.
bool ShapesIsDefault(const ZozColor& value)
{
    return value == ZozColor(0.0, 0.0, 0.0, 0.0);
}
// For other types no value counts as default, so the matching test in the conversion can never
// mark a vector or a UV as unchanged.
template <typename T> bool ShapesIsDefault(const T&)
{
    return false;
}

// The element of the kind in the layer, made in the slot when missing.
template <typename T>
ZozLayerElementTemplate<T>* ShapesMakeElement(ZozShape& into, int layerIndex, ZozLayerElement::EType kind,
                                              const char* name)
{
    // Missing layers are added until the wanted index exists, so an element keeps the layer number
    // it had in the source shape. Asking for layer 2 of an empty shape creates layers 0, 1 and 2.
    while (into.GetLayerCount() <= layerIndex)
        into.CreateLayer();
    ZozLayer* layer = into.GetLayer(layerIndex);
    if (!layer)
        return nullptr;
    ZozLayerElement* element = nullptr;
    // UVs are created by hand and put in the diffuse texture slot; the other kinds come from the
    // layer's own factory call, which takes just the kind, and are named afterwards.
    if (kind == ZozLayerElement::eUV) {
        ZozLayerElementUV* uv = ZozLayerElementUV::Create(&into, name);
        layer->SetUVs(uv, ZozLayerElement::eTextureDiffuse);
        element = uv;
    } else {
        element = layer->CreateLayerElementOfType(kind);
        if (element)
            element->SetName(name);
    }
    // The cast is unchecked: T must be the value type that belongs to kind, as in the pairs passed
    // by WriteShapeAttributes. The result is null when no element could be made.
    return static_cast<ZozLayerElementTemplate<T>*>(element);
}

// Fills an array from a plain block of values in one copy.
template <typename T, typename V> void ShapesFill(ZozLayerElementArrayTemplate<T>& array, const V* values, int count)
{
    // V must have the same size as T, since the copy takes count * sizeof(T) bytes from values.
    // Clearing comes first, so a count of zero leaves an empty array and values may then be null.
    array.Clear();
    if (count <= 0)
        return;
    // The count has to be set before locking, because the copy writes that many items straight
    // through the locked pointer.
    array.SetCountDiscarded(count);
    T* out = array.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!out)
        return;
    std::memcpy(static_cast<void*>(out), values, size_t(count) * sizeof(T));
    array.Release(&out);
}

// The shape's elements of the kind go into `into` at their layers, in the sparse form while they pair with the
// base's, as they are from the first one that does not. False when one could not be paired.
template <typename T>
bool ConvertLayerElementToDeltas(ZozLayerElement::EType kind, bool strict, const ZozGeometry& base,
                                 const ZozShape& shape, ZozShape& into, bool transformByPivot,
                                 bool unchangedWhenDefault)
{
    // Works in two passes over the shape's layers that hold this kind: the first builds sparse
    // elements until a layer fails to pair with the base, the second copies the remaining ones
    // whole. The pivot is compared with a default matrix once here, so that the per-item
    // difference can skip two multiplications.
    ZozAMatrix pivot;
    base.GetPivot(pivot);
    const bool identity = pivot == ZozAMatrix();
    const bool absolute = shape.IsAbsoluteMode();
    bool result = true;
    // Declared outside the loop because the second loop resumes at the layer where the first one
    // stopped.
    int i = 0;
    for (; i < shape.GetLayerCount(); ++i) {
        // The index counts only layers that hold this kind; GetLayerIndex later gives the layer's
        // real position for the output.
        const ZozLayer* shapeLayer = shape.GetLayer(i, kind);
        if (!shapeLayer)
            break;
        const ZozLayer* baseLayer = base.GetLayer(i, kind);
        // Read only; the arrays lock through non-const calls.
        auto* element = static_cast<ZozLayerElementTemplate<T>*>(
            const_cast<ZozLayerElement*>(shapeLayer->GetLayerElementOfType(kind)));
        auto* from = baseLayer ? static_cast<ZozLayerElementTemplate<T>*>(
                                     const_cast<ZozLayerElement*>(baseLayer->GetLayerElementOfType(kind)))
                               : nullptr;
        // In strict mode a missing partner makes the call return false. Otherwise conversion just
        // stops at this layer and the result stays true.
        if (strict && (!element || !from)) {
            result = false;
            break;
        }
        if (!from || !element)
            break;
        auto& values = element->GetDirectArray();
        auto& baseValues = from->GetDirectArray();
        const ZozLayerElement::EMappingMode mapping = from->GetMappingMode();
        const bool shapeIndexed = element->GetReferenceMode() == ZozLayerElement::eIndexToDirect;
        const bool baseIndexed = from->GetReferenceMode() != ZozLayerElement::eDirect;
        // Items are counted after indexing: an element with 24 indices into 6 normals has 24
        // items, and so can pair with a direct one that holds 24 normals.
        const int items = baseIndexed ? from->GetIndexArray().GetCount() : baseValues.GetCount();
        const int shapeItems = shapeIndexed ? element->GetIndexArray().GetCount() : values.GetCount();
        // Items can be compared one by one only when both elements use the same mapping, by
        // control point or by polygon vertex, and have equal item counts. Anything else ends the
        // sparse pass, and this layer is then copied whole.
        if ((mapping != ZozLayerElement::eByControlPoint && mapping != ZozLayerElement::eByPolygonVertex) ||
            element->GetMappingMode() != mapping || items != shapeItems) {
            result = false;
            break;
        }
        auto* out = ShapesMakeElement<T>(into, shape.GetLayerIndex(i, kind), kind, element->GetName());
        if (!out)
            continue;
        // The output is indexed whatever reference modes the inputs use, since the sparse form
        // needs an index array to hold the -1 entries.
        out->SetMappingMode(mapping);
        out->SetReferenceMode(ZozLayerElement::eIndexToDirect);

        const T* v = values.GetLocked(ZozLayerElementArray::eReadLock);
        const T* b = baseValues.GetLocked(ZozLayerElementArray::eReadLock);
        const int* vi = shapeIndexed ? element->GetIndexArray().GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        const int* bi = baseIndexed ? from->GetIndexArray().GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        const int vCount = values.GetCount();
        const int bCount = baseValues.GetCount();
        // map gets one entry per base item, stored only the changed values. With four items of
        // which 1 and 3 changed, map is -1, 0, -1, 1 and stored holds two values.
        ZozArray<int> map;
        std::vector<typename ShapesRaw<T>::Type> stored;
        map.Resize(items);
        for (int k = 0; k < items; ++k) {
            const int old = shapeIndexed ? (vi ? vi[k] : -1) : k;
            const int at = baseIndexed ? (bi ? bi[k] : -1) : k;
            // An index outside its array, or an array that could not be locked, marks the item as
            // unchanged instead of reading past the end.
            if (old < 0 || old >= vCount || !v || at < 0 || at >= bCount || !b) {
                map[k] = -1;
                continue;
            }
            const T& value = v[old];
            const T& baseValue = b[at];
            // A colour equal to its base is stored (as a zero difference, or itself): -1 reads back as the
            // default colour, not as the base's.
            if (!unchangedWhenDefault && value == baseValue) {
                // Equality here is the type's own == operator, not the tolerance used for control
                // points.
                map[k] = -1;
            } else if (absolute) {
                // The index is taken before the push, so it names the slot the value is about to
                // fill. An absolute shape stores its own value rather than a difference, and this
                // case comes before the default test, so an all-zero colour is stored too.
                map[k] = int(stored.size());
                stored.push_back(ShapesToRaw(value));
            } else if (unchangedWhenDefault && ShapesIsDefault(value)) {
                map[k] = -1;
            } else {
                map[k] = int(stored.size());
                // A relative shape stores the change: a UV coordinate of 0.75 over a base of 0.25
                // is stored as 0.5.
                stored.push_back(ShapesDifference(value, baseValue, pivot, transformByPivot, identity));
            }
        }
        // Only locks that returned a pointer are released. The const_cast is there because Release
        // takes the address of a non-const pointer.
        if (v)
            values.Release(const_cast<T**>(&v));
        if (b)
            baseValues.Release(const_cast<T**>(&b));
        if (vi)
            element->GetIndexArray().Release(const_cast<int**>(&vi));
        if (bi)
            from->GetIndexArray().Release(const_cast<int**>(&bi));
        // When nothing changed, stored is empty and the element still goes out, with an empty
        // direct array and an index array of -1 entries.
        ShapesFill(out->GetDirectArray(), stored.data(), int(stored.size()));
        ShapesFill(out->GetIndexArray(), map.GetArray(), map.GetCount());
    }
    // What was not converted is written as it is.
    for (; i < shape.GetLayerCount(); ++i) {
        // Layers converted before the stop stay sparse. If the base has UVs in one layer and the
        // shape in two, the first is written as differences and the second keeps its full values.
        const ZozLayer* shapeLayer = shape.GetLayer(i, kind);
        if (!shapeLayer)
            break;
        auto* element = static_cast<const ZozLayerElementTemplate<T>*>(shapeLayer->GetLayerElementOfType(kind));
        if (!element)
            continue;
        if (auto* out = ShapesMakeElement<T>(into, shape.GetLayerIndex(i, kind), kind, element->GetName()))
            *out = *element;
    }
    return result;
}

} // namespace

// Picks the body format: extended from export version 201900 on, unless the shape asks for the
// legacy style, and legacy otherwise. A shape without a base geometry writes nothing and returns
// false, as there is nothing to compare it with.
bool ZozWriterZoz7_Impl::WriteShape(ZozShape& shape)
{
    ZozGeometry* base = shape.GetBaseGeometry();
    if (!base)
        return false;
    if (ExportVersion() >= 201900 && !shape.IsLegacyStyle())
        return WriteExtendedShape(*base, shape);
    return WriteLegacyShape(*base, shape, 0);
}

// Only the value 201100 makes the shape open and close its own record. With another value, such as
// the 0 passed by WriteShape, just the fields are written into the record that is already open.
bool ZozWriterZoz7_Impl::WriteLegacyShape(ZozGeometry& base, ZozShape& shape, int version)
{
    // Inside its base's record (version 201100) the shape is a named "Shape" record of its own.
    const bool nested = version == 201100;
    if (nested) {
        mIO->FieldWriteBegin("Shape");
        mIO->FieldWriteS(shape.GetName());
        mIO->FieldWriteBlockBegin();
    } else {
        mIO->FieldWriteI("Version", 100);
    }
    ZozArray<int> indices;
    // The return value is not needed: an empty list is valid input for both writers below, which
    // then put out zero placeholders.
    FindShapeValidIndices(base, shape, indices);
    // Passing false makes the legacy body hold differences even for a shape in absolute mode.
    WriteShapeControlPoints(base, shape, indices, false);
    WriteShapeLegacyAttributes(base, shape, indices);
    if (nested) {
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteExtendedShape(ZozGeometry& base, ZozShape& shape)
{
    // The extended body is marked 101, the legacy one 100.
    mIO->FieldWriteI("Version", 101);
    ZozArray<int> indices;
    FindShapeValidIndices(base, shape, indices);
    WriteShapeControlPoints(base, shape, indices, shape.IsAbsoluteMode());
    // The index list is not passed on, because layer items may be polygon corners rather than
    // control points; the attributes build their own index arrays.
    WriteShapeAttributes(base, shape);
    return true;
}

// Fills indices with the base points the shape affects and returns true when there is at least
// one. The list is cleared first, so a failure leaves it empty.
bool ZozWriterZoz7_Impl::FindShapeValidIndices(ZozGeometry& base, ZozShape& shape, ZozArray<int>& indices)
{
    indices.Clear();
    // A sparse target lists its base points itself, in the order of its own points.
    if (ZozIsSparseShape(base, shape)) {
        // The listed points are taken without a tolerance test, even those with a zero offset.
        // Dropping one would break the pairing of the shape's point k with indices[k] that
        // WriteShapeControlPoints relies on.
        const int* own = shape.GetControlPointIndices();
        const int m = base.GetControlPointsCount();
        for (int k = 0, n = shape.GetControlPointIndicesCount(); k < n; ++k) {
            // The write refuses such a target before it starts; nothing outside the base is ever read.
            if (own[k] < 0 || own[k] >= m) {
                indices.Clear();
                return false;
            }
            indices.Add(own[k]);
        }
        return indices.GetCount() > 0;
    }
    // A full target is compared point by point, so the counts must match; otherwise the list stays
    // empty.
    const int m = base.GetControlPointsCount();
    if (m != shape.GetControlPointsCount())
        return false;
    const ZozVector4* s = shape.GetControlPoints();
    const ZozVector4* g = base.GetControlPoints();
    // The indices come out in ascending order: if only points 2 and 7 of the base moved, the list
    // is 2, 7. A null point array gives an empty list.
    for (int i = 0; i < m && s && g; ++i)
        if (ShapesDiffers(s[i], g[i]))
            indices.Add(i);
    return indices.GetCount() > 0;
}

bool ZozWriterZoz7_Impl::WriteShapeControlPoints(ZozGeometry& base, ZozShape& shape, const ZozArray<int>& indices,
                                                 bool absolute)
{
    const int n = indices.GetCount();
    // Both fields are written even when no point changed. A zero offset on point 0 has no effect
    // in relative mode; in absolute mode the zeros would be a position, so the index is -1, which
    // names no point.
    if (n == 0) {
        const int marker = absolute ? -1 : 0;
        const double zeros[3] = {0.0, 0.0, 0.0};
        mIO->FieldWriteBegin("Indexes");
        mIO->FieldWriteArrayI(1, &marker);
        mIO->FieldWriteEnd();
        mIO->FieldWriteBegin("Vertices");
        mIO->FieldWriteArrayD(3, zeros);
        mIO->FieldWriteEnd();
        return true;
    }
    ZozAMatrix pivot;
    base.GetPivot(pivot);
    const bool identity = pivot == ZozAMatrix();
    const ZozVector4* s = shape.GetControlPoints();
    const ZozVector4* g = base.GetControlPoints();
    // A sparse target's point k stands for base point indices[k]: a relative one holds its offset, an absolute one
    // its position.
    const bool sparse = ZozIsSparseShape(base, shape);
    // True when the shape's points are already differences. They must not have the base point
    // subtracted again.
    const bool offsets = sparse && !shape.IsAbsoluteMode();
    ZozArray<double> values;
    values.Resize(n * 3);
    double* out = values.GetArray();
    for (int k = 0; k < n; ++k) {
        const int i = indices[k];
        // With indices 5, 9 and k = 1, a sparse target reads its own point 1 and a full one its
        // own point 9; both belong to base point 9.
        const ZozVector4& own = s[sparse ? k : i];
        // An absolute value is written as it stands, without the pivot. A stored offset is added
        // to its base point before the pivot is applied, so that two positions are transformed and
        // subtracted. An absolute target in the legacy body ends up in the last two cases, where
        // position minus base point gives the difference.
        ZozVector4 value;
        if (absolute) // only for a target in absolute mode
            value = own;
        else if (offsets && identity)
            value = ZozVector4(own.mData[0], own.mData[1], own.mData[2], 0.0);
        else if (offsets)
            value = pivot.MultT(g[i] + ZozVector4(own.mData[0], own.mData[1], own.mData[2], 0.0)) - pivot.MultT(g[i]);
        else if (identity)
            value = ZozVector4(own.mData[0] - g[i].mData[0], own.mData[1] - g[i].mData[1], own.mData[2] - g[i].mData[2],
                               0.0);
        else
            value = pivot.MultT(own) - pivot.MultT(g[i]);
        out[size_t(k) * 3] = value.mData[0];
        out[size_t(k) * 3 + 1] = value.mData[1];
        out[size_t(k) * 3 + 2] = value.mData[2];
    }
    // The two arrays run in parallel: the three numbers starting at 3 * k in Vertices belong to
    // entry k of Indexes.
    mIO->FieldWriteBegin("Indexes");
    mIO->FieldWriteArrayI(n, indices.GetArray());
    mIO->FieldWriteEnd();
    mIO->FieldWriteBegin("Vertices");
    mIO->FieldWriteArrayD(n * 3, out);
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteShapeLegacyAttributes(ZozGeometry& base, ZozShape& shape, const ZozArray<int>& indices)
{
    // The attribute type has to be checked before the cast to a mesh below. Without a mesh or base
    // normals, no Normals field is written.
    if (base.GetAttributeType() != ZozNodeAttribute::eMesh)
        return false;
    auto* baseNormals = const_cast<ZozLayerElementNormal*>(ShapesFirstNormals(base));
    if (!baseNormals)
        return false;
    const ZozMesh& mesh = static_cast<const ZozMesh&>(base);
    auto* shapeNormals = const_cast<ZozLayerElementNormal*>(ShapesFirstNormals(shape));
    auto& baseValues = baseNormals->GetDirectArray();
    const ZozLayerElement::EMappingMode mapping = baseNormals->GetMappingMode();
    // Differences are taken only when the shape's normals line up with the base's in count,
    // mapping and reference mode. If not, the field is still written, filled with zeros.
    const bool computed = shapeNormals && shapeNormals->GetDirectArray().GetCount() == baseValues.GetCount() &&
                          shapeNormals->GetMappingMode() == mapping &&
                          shapeNormals->GetReferenceMode() == baseNormals->GetReferenceMode() &&
                          (mapping == ZozLayerElement::eByControlPoint || mapping == ZozLayerElement::eByPolygonVertex);
    const int n = indices.GetCount();
    ZozArray<double> values;
    // One triple per changed point, and a single zero triple when there is none, which matches the
    // placeholder in Vertices.
    values.Resize(n > 0 ? n * 3 : 3);
    // Zeroing first matters because the loop below skips points it finds no normal for, and those
    // keep a zero difference.
    std::memset(values.GetArray(), 0, size_t(values.GetCount()) * sizeof(double));
    if (computed && n > 0) {
        ZozAMatrix pivot;
        base.GetPivot(pivot);
        const ZozVector4* s = shapeNormals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadLock);
        const ZozVector4* g = baseValues.GetLocked(ZozLayerElementArray::eReadLock);
        const int count = baseValues.GetCount();
        const bool indexed = baseNormals->GetReferenceMode() != ZozLayerElement::eDirect;
        const auto& baseIndex = baseNormals->GetIndexArray();
        // By polygon vertex, a point takes the difference of the first corner that uses it.
        ZozArray<int> firstCorner;
        if (mapping == ZozLayerElement::eByPolygonVertex) {
            const int points = mesh.GetControlPointsCount();
            firstCorner.Resize(points);
            // -1 stays for points that no polygon uses.
            for (int c = 0; c < points; ++c)
                firstCorner[c] = -1;
            const int* corners = mesh.GetPolygonVertices();
            // Running from the last corner to the first lets the lowest corner overwrite the later
            // ones. With corners 0, 1, 2, 2, 1, 3, point 1 first gets corner 4 and then corner 1,
            // which stays.
            for (int v = mesh.GetPolygonVertexCount() - 1; v >= 0 && corners; --v)
                if (corners[v] >= 0 && corners[v] < points)
                    firstCorner[corners[v]] = v;
        }
        for (int k = 0; k < n && s && g; ++k) {
            const int c = indices[k];
            // Going from a point to its normal takes up to two steps: point to corner when mapped
            // by polygon vertex, then through the base's index array when indexed. A failed step
            // gives -1.
            int position = mapping == ZozLayerElement::eByPolygonVertex
                               ? (c >= 0 && c < firstCorner.GetCount() ? firstCorner[c] : -1)
                               : c;
            if (indexed && position >= 0)
                position = position < baseIndex.GetCount() ? baseIndex.GetAt(position) : -1;
            if (position < 0 || position >= count)
                continue;
            const ZozVector4 d = pivot.MultT(s[position]) - pivot.MultT(g[position]);
            for (int a = 0; a < 3; ++a)
                values[k * 3 + a] = d.mData[a];
        }
        if (s)
            shapeNormals->GetDirectArray().Release(const_cast<ZozVector4**>(&s));
        if (g)
            baseValues.Release(const_cast<ZozVector4**>(&g));
    }
    mIO->FieldWriteBegin("Normals");
    mIO->FieldWriteArrayD(values.GetCount(), values.GetArray());
    mIO->FieldWriteEnd();
    return true;
}

// Returns true only when at least one layer element was written.
bool ZozWriterZoz7_Impl::WriteShapeAttributes(ZozGeometry& base, ZozShape& shape)
{
    if (base.GetAttributeType() != ZozNodeAttribute::eMesh)
        return false;
    // The sparse elements are built in a shape of their own: the scene's shape stays as it is.
    ZozShape* sparse = ZozShape::Create(mManager, "");
    if (!sparse)
        return false;
    // The last two flags follow the kind of data: normals, binormals and tangents go through the
    // pivot, colours and UVs do not, and only colours use the default-value rule. The results are
    // ignored because elements that do not pair are copied whole.
    ConvertLayerElementToDeltas<ZozVector4>(ZozLayerElement::eNormal, false, base, shape, *sparse, true, false);
    ConvertLayerElementToDeltas<ZozVector4>(ZozLayerElement::eBinormal, false, base, shape, *sparse, true, false);
    ConvertLayerElementToDeltas<ZozVector4>(ZozLayerElement::eTangent, false, base, shape, *sparse, true, false);
    ConvertLayerElementToDeltas<ZozColor>(ZozLayerElement::eVertexColor, false, base, shape, *sparse, false, true);
    ConvertLayerElementToDeltas<ZozVector2>(ZozLayerElement::eUV, false, base, shape, *sparse, false, false);
    // The element writers share this map and the layer writer receives it afterwards, so the
    // layers must be written last. An empty map means no elements, and then no layers are written.
    ZozMultiMap map(20);
    const ZozIOWriteContext context{*mIO, ExportVersion()};
    ZozIOWriteLayerElementNormals(context, *sparse, map);
    ZozIOWriteLayerElementBinormals(context, *sparse, map);
    ZozIOWriteLayerElementTangents(context, *sparse, map);
    ZozIOWriteLayerElementVertexColors(context, *sparse, map);
    ZozIOWriteLayerElementUVs(context, *sparse, map);
    const bool written = map.GetCount() > 0;
    if (written)
        ZozIOWriteLayers(context, *sparse, map);
    // The temporary shape is read by the writers above, so it is destroyed only after them,
    // whether or not something was written.
    sparse->Destroy();
    return written;
}

} // namespace zudavi
