// Blend-shape targets of a ZOZ 7 read. A shape arrives as the control points that differ from its base
// geometry (and, for extended shapes, the attribute items that differ); the base is known only once the
// connections are read, so the full shape is rebuilt after the whole file (zozreaderzoz7repairs.cpp).

#include <cmath>
#include <cstring>
#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7shapes.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Gates the nested "Shape" records in ReadGeometryShapes only; the readers of shape object records
// do not ask it.
const char kShapesShape[] = "Import|AdvOptGrp|FileFormat|Zoz|Shape";
// Gates the "Normals" records of legacy and nested bodies; layer elements of extended bodies are
// read without asking it here.
const char kShapesNormals[] = "Import|AdvOptGrp|FileFormat|Zoz|LayerElementNormal";
const char kShapesBadIndex[] = "Bad value in array (Shape) would cause an out of bounds access";

// Values this close to 0 are noise of the difference and read as 0.
double ShapesClean(double value)
{
    // The bound is inclusive and works on either sign: 0.000001 and -0.000001 become 0, 0.000002
    // stays.
    return std::fabs(value) <= 0.000001 ? 0.0 : value;
}

// Layer 0's normal element, both made when missing; by control point and direct.
ZozLayerElementNormal* ShapesLayerZeroNormals(ZozShape& shape)
{
    // A shape may arrive with no layer at all, so the layer is made before it is asked for.
    if (shape.GetLayerCount() == 0)
        shape.CreateLayer();
    ZozLayer* layer = shape.GetLayer(0);
    if (!layer)
        return nullptr;
    ZozLayerElementNormal* normals = layer->GetNormals();
    if (!normals) {
        normals = ZozLayerElementNormal::Create(&shape, "");
        layer->SetNormals(normals);
    }
    if (normals) {
        // Set on an element that already existed too, because the callers fill only the direct
        // array, one normal per stored control point.
        normals->SetMappingMode(ZozLayerElement::eByControlPoint);
        normals->SetReferenceMode(ZozLayerElement::eDirect);
    }
    return normals;
}

} // namespace

// The version picks the body: 100, also assumed when the field is missing, reads the legacy
// normals, and anything above, such as 101, reads layer elements. The control points are read the
// same way for both.
bool ReadShape(ZozReaderZoz7_Impl& reader, ZozShape& shape)
{
    const int version = reader.mIO->FieldReadI("Version", 100);
    reader.ProgressStep(shape.GetName());
    ZozIOReadProperties(reader.RecordContext(), shape);
    const bool points = ReadShapeControlPoints(reader, shape);
    if (version > 100) {
        ZozIOReadLayerElements(reader.RecordContext(), shape);
        // An extended body is kept even when its vertices were refused; the refusal then shows
        // only in the reader's status.
        return true;
    }
    const bool normals = ReadLegacyShapeAttributes(reader, shape);
    // Both halves have run by now, since each result was held in a variable first; joining the
    // calls with || could leave the normals unread. The shape is refused only when its vertices
    // outnumber its indices and its normals are missing while normals are imported.
    return normals || points;
}

bool ReadLegacyShape(ZozReaderZoz7_Impl& reader, ZozShape& shape)
{
    reader.ProgressStep(shape.GetName());
    ZozIOReadProperties(reader.RecordContext(), shape);
    const bool points = ReadShapeControlPoints(reader, shape);
    const bool normals = ReadLegacyShapeAttributes(reader, shape);
    return normals || points;
}

bool ReadExtendedShape(ZozReaderZoz7_Impl& reader, ZozShape& shape)
{
    reader.ProgressStep(shape.GetName());
    ZozIOReadProperties(reader.RecordContext(), shape);
    ReadShapeControlPoints(reader, shape);
    ZozIOReadLayerElements(reader.RecordContext(), shape);
    return true;
}

// "Indexes" must be handled before "Vertices": it sizes the control point array that the vertices
// fill, so that vertex k is the difference for the base point named by index k. For example,
// indices 4 and 9 with six doubles move base points 4 and 9.
bool ReadShapeControlPoints(ZozReaderZoz7_Impl& reader, ZozShape& shape)
{
    ZozIO& io = *reader.mIO;
    if (io.FieldReadBegin("Indexes")) {
        int n = 0;
        const int* values = io.FieldReadArray(n, static_cast<const int*>(nullptr));
        // An empty or failed array counts as zero entries, which also clears what the shape held
        // before.
        n = n > 0 ? n : 0;
        shape.SetControlPointIndicesCount(n);
        // Kept as they are: the rebuild checks them against the base geometry it then knows.
        if (n > 0 && shape.GetControlPointIndices())
            std::memcpy(shape.GetControlPointIndices(), values, size_t(n) * sizeof(int));
        shape.InitControlPoints(n);
        io.FieldReadEnd();
    }
    // Missing vertices are no failure; the points stay as InitControlPoints made them.
    if (!io.FieldReadBegin("Vertices"))
        return true;
    int n = 0;
    const double* values = io.FieldReadArray(n, static_cast<const double*>(nullptr));
    // Three doubles make one point and an incomplete tail is dropped: 7 values give 2 points.
    const int points = n > 0 ? n / 3 : 0;
    // Tested before the copy, which would otherwise run past the control point array. Fewer
    // vertices than indices are accepted and leave the remaining points as they were initialised.
    if (points > shape.GetControlPointsCount()) {
        io.FieldReadEnd();
        reader.mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", "Invalid parameter while reading shape vertices");
        return false;
    }
    ZozVector4* out = shape.GetControlPoints();
    for (int k = 0; k < points && out; ++k) {
        const double* at = values + size_t(k) * 3;
        // The fourth component is 0 because the record holds differences, not positions.
        out[k] = ZozVector4(ShapesClean(at[0]), ShapesClean(at[1]), ShapesClean(at[2]), 0.0);
    }
    io.FieldReadEnd();
    return true;
}

bool ReadLegacyShapeAttributes(ZozReaderZoz7_Impl& reader, ZozShape& shape)
{
    // Switched-off normals count as success, so a legacy shape is not refused for normals nobody
    // wanted.
    if (!reader.GetImportBool(kShapesNormals, true))
        return true;
    ZozIO& io = *reader.mIO;
    if (!io.FieldReadBegin("Normals"))
        return false;
    int n = 0;
    const double* values = io.FieldReadArray(n, static_cast<const double*>(nullptr));
    const int count = n > 0 ? n / 3 : 0;
    if (ZozLayerElementNormal* normals = ShapesLayerZeroNormals(shape)) {
        auto& direct = normals->GetDirectArray();
        // New normals go behind any the element already holds: with 4 present and 3 read, the
        // array grows to 7 and entries 4 to 6 are filled.
        const int first = direct.GetCount();
        direct.Resize(first + count);
        // No lock is taken for an empty record, so the release below depends on the pointer and
        // not on the count.
        ZozVector4* out = count > 0 ? direct.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
        for (int k = 0; k < count && out; ++k) {
            const double* at = values + size_t(k) * 3;
            out[first + k] = ZozVector4(ShapesClean(at[0]), ShapesClean(at[1]), ShapesClean(at[2]), 0.0);
        }
        if (out)
            direct.Release(&out);
    }
    io.FieldReadEnd();
    return true;
}

// Builds the chain geometry, blend shape, channel, target shape from the nested records. A record
// that cannot be linked is dropped and the loop goes on; a shape that cannot be created ends the
// loop with false, though channels already made stay.
bool ReadGeometryShapes(ZozReaderZoz7_Impl& reader, ZozGeometry& geometry)
{
    if (!reader.GetImportBool(kShapesShape, true))
        return true;
    ZozIO& io = *reader.mIO;
    const int records = io.FieldGetInstanceCount("Shape");
    // A geometry without shapes would get a blend shape only to lose it again.
    if (records <= 0)
        return true;
    ZozScene* scene = reader.mTargetScene;
    if (!scene)
        return false;
    ZozBlendShape* blendShape = ZozBlendShape::Create(scene, "");
    if (!blendShape)
        return false;
    geometry.AddDeformer(blendShape);
    ZozString blendShapeName;
    bool result = true;
    for (int r = 0; r < records; ++r) {
        if (!io.FieldReadBegin("Shape", r))
            break;
        const ZozString name = ZozObject::StripPrefix(io.FieldReadS());
        const char* text = name.Buffer();
        // The last dot splits the name: "Face.Smile" gives the blend shape "Face" and the channel
        // "Smile", while the shape keeps "Face.Smile". With "A.B.C" the parts are "A.B" and "C".
        const char* dot = std::strrchr(text, '.');
        const ZozString channelName(dot ? dot + 1 : text);
        // Only the first record names the blend shape. If it has no dot the name stays empty,
        // whatever later records say.
        if (r == 0 && dot)
            blendShapeName = ZozString(text, size_t(dot - text));
        ZozShape* shape = ZozShape::Create(scene, text);
        if (!shape) {
            io.FieldReadEnd();
            result = false;
            break;
        }
        // The record is still entered here, which ReadShapeOld needs, and it is left only after
        // the channel has been linked.
        ReadShapeOld(reader, *shape, geometry);
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(scene, channelName.Buffer());
        // The steps depend on each other from left to right, and the shape becomes the channel's
        // target at 100 percent. If one fails, neither the shape nor the channel may stay in the
        // scene half connected, so both are destroyed below.
        if (channel && blendShape->AddBlendShapeChannel(channel) && channel->AddTargetShape(shape, 100.0)) {
            io.FieldReadEnd();
            continue;
        }
        shape->Destroy();
        if (channel)
            channel->Destroy();
        io.FieldReadEnd();
    }
    blendShape->SetName(blendShapeName.Buffer());
    // Reached after an early end of the loop as well, so a blend shape that won no channel does
    // not stay on the geometry.
    if (blendShape->GetBlendShapeChannelCount() == 0)
        blendShape->Destroy();
    return result;
}

// Unlike the shape object records, the base is known here, so indices are checked at once. Values
// are copied as stored, without rounding small ones to 0.
bool ReadShapeOld(ZozReaderZoz7_Impl& reader, ZozShape& shape, ZozGeometry& base)
{
    ZozIO& io = *reader.mIO;
    // A record without a block leaves the shape empty, and the caller still links it to a channel.
    if (!io.FieldReadBlockBegin())
        return true;
    const int points = base.GetControlPointsCount();
    if (io.FieldReadBegin("Indexes")) {
        int n = 0;
        const int* values = io.FieldReadArray(n, static_cast<const int*>(nullptr));
        n = n > 0 ? n : 0;
        shape.SetControlPointIndicesCount(n);
        int* out = shape.GetControlPointIndices();
        bool bad = false;
        for (int i = 0; i < n && out; ++i) {
            const int v = values[i];
            const bool inside = v >= 0 && v < points;
            // A bad index keeps its slot as 0 instead of being removed, so later vertices and
            // normals still line up with their indices. With 8 base points, the list 3, 8, 5
            // becomes 3, 0, 5.
            out[i] = inside ? v : 0;
            bad = bad || !inside;
        }
        // Reported once for the record, however many indices were out of range.
        if (bad)
            reader.mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s", kShapesBadIndex);
        // Points and normals get one entry per index, before the two records below fill them.
        shape.InitControlPoints(n);
        shape.InitNormals(n);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Vertices")) {
        int n = 0;
        const double* values = io.FieldReadArray(n, static_cast<const double*>(nullptr));
        int count = n > 0 ? n / 3 : 0;
        // Surplus vertices are cut off here and the shape is kept: 5 vertices for 3 indices store
        // the first 3 and report the mismatch.
        if (count > shape.GetControlPointsCount()) {
            reader.mStatus.SetCode(ZozStatus::eInvalidParameter, "%s",
                                   "[Shape] Bad number of elements in array (Control Points)");
            count = shape.GetControlPointsCount();
        }
        ZozVector4* out = shape.GetControlPoints();
        // Only x, y and z are written; the fourth component stays as InitControlPoints set it.
        for (int k = 0; k < count && out; ++k)
            for (int c = 0; c < 3; ++c)
                out[k].mData[c] = values[size_t(k) * 3 + c];
        io.FieldReadEnd();
    }
    // The setting is asked first, so "Normals" is not entered when it would not be read and left
    // again.
    if (reader.GetImportBool(kShapesNormals, true) && io.FieldReadBegin("Normals")) {
        int n = 0;
        const double* values = io.FieldReadArray(n, static_cast<const double*>(nullptr));
        const int count = n > 0 ? n / 3 : 0;
        if (ZozLayerElementNormal* normals = ShapesLayerZeroNormals(shape)) {
            auto& direct = normals->GetDirectArray();
            // Entry k is overwritten where it exists and appended where it does not.
            if (direct.GetCount() < count)
                direct.Resize(count);
            ZozVector4* out = count > 0 ? direct.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
            for (int k = 0; k < count && out; ++k)
                for (int c = 0; c < 3; ++c)
                    out[k].mData[c] = values[size_t(k) * 3 + c];
            if (out)
                direct.Release(&out);
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    return true;
}

// ---- Expanding the extended attributes

namespace {

// The values of an expanded item: the base's when unchanged, the stored one for an absolute shape, else the
// base plus the stored difference.
ZozVector4 ShapesAdd(const ZozVector4& base, const ZozVector4& difference)
{
    return base + difference;
}
ZozVector2 ShapesAdd(const ZozVector2& base, const ZozVector2& difference)
{
    return base + difference;
}
ZozColor ShapesAdd(const ZozColor& base, const ZozColor& difference)
{
    // Summed member by member, alpha included, so a stored colour difference can change opacity
    // too.
    return ZozColor(base.mRed + difference.mRed, base.mGreen + difference.mGreen, base.mBlue + difference.mBlue,
                    base.mAlpha + difference.mAlpha);
}

// Stands in for a base value that cannot be found, and for unchanged items when the caller asks
// for defaults.
template <typename T> T ShapesDefault()
{
    return T();
}
template <> ZozColor ShapesDefault<ZozColor>()
{
    // All four parts are spelled out as 0, alpha too, so the result does not hang on what the
    // class's own default colour is.
    return ZozColor(0.0, 0.0, 0.0, 0.0);
}

const char* ShapesCountMessage(ZozLayerElement::EType kind)
{
    switch (kind) {
    case ZozLayerElement::eNormal:
        return "[LayerElement] Bad number of elements in array (NormalsIndex)";
    case ZozLayerElement::eBinormal:
        return "[LayerElement] Bad number of elements in array (BinormalsIndex)";
    case ZozLayerElement::eTangent:
        return "[LayerElement] Bad number of elements in array (TangentsIndex)";
    case ZozLayerElement::eVertexColor:
        return "[LayerElement] Bad number of elements in array (VertexColorsIndex)";
    // UV is the one remaining kind that RebuildTargetShapeAttributes passes in; a new kind would
    // need its own case to be reported under its own name.
    default:
        return "[LayerElement] Bad number of elements in array (UVIndex)";
    }
}

// The sparse form has one index per base item: -1 means unchanged, any other number picks a stored
// value. With base b0 to b3, indices -1, 0, -1, 1 and stored d0, d1, a relative shape becomes b0,
// b1+d0, b2, b3+d1, provided useDefault is false. The element is rewritten in place, layer by
// layer.
template <typename T>
void ExpandShapeAttribute(ZozReaderZoz7_Impl& reader, ZozLayerElement::EType kind, const ZozGeometry& base,
                          ZozShape& shape, bool useDefault)
{
    const bool absolute = shape.IsAbsoluteMode();
    for (int i = 0; i < shape.GetLayerCount(); ++i) {
        ZozLayer* shapeLayer = shape.GetLayer(i, kind);
        const ZozLayer* baseLayer = base.GetLayer(i, kind);
        if (!shapeLayer || !baseLayer)
            continue;
        auto* element = static_cast<ZozLayerElementTemplate<T>*>(shapeLayer->GetLayerElementOfType(kind));
        // Read only; the arrays lock through non-const calls.
        auto* from = static_cast<ZozLayerElementTemplate<T>*>(
            const_cast<ZozLayerElement*>(baseLayer->GetLayerElementOfType(kind)));
        // Without an index array there is nothing sparse to expand, so a direct element stays as
        // read.
        if (!element || !from || element->GetReferenceMode() != ZozLayerElement::eIndexToDirect)
            continue;
        auto& values = element->GetDirectArray();
        auto& baseValues = from->GetDirectArray();
        const bool baseIndexed = from->GetReferenceMode() == ZozLayerElement::eIndexToDirect;
        // Items are counted through the base's indices when it has them: 24 corners sharing 8
        // normals make 24 items, not 8.
        const int count = baseIndexed ? from->GetIndexArray().GetCount() : baseValues.GetCount();
        auto& indices = element->GetIndexArray();
        // An element the read refused and emptied has been reported already.
        if (indices.GetCount() == 0 && values.GetCount() == 0 && count > 0)
            continue;
        // The loop below reads the map once per base item, so a different length cannot be
        // expanded. Without strict checking the element stays sparse.
        if (indices.GetCount() != count) {
            // Counted here, where the base is known: the read could not.
            if (reader.mStrict) {
                reader.mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", ShapesCountMessage(kind));
                element->Clear();
            }
            continue;
        }
        // The expanded values follow the base's items one for one, so they must be mapped like the
        // base. This waits until the count has passed, which leaves skipped elements untouched.
        element->SetMappingMode(from->GetMappingMode());
        element->SetReferenceMode(from->GetReferenceMode());
        // The element's own arrays receive the result, so the stored values and the index map are
        // copied out before both are cleared.
        std::vector<T> stored(size_t(values.GetCount()));
        if (!stored.empty()) {
            if (T* data = values.GetLocked(ZozLayerElementArray::eReadLock)) {
                // A byte copy, so T has to stay a plain value type; the cast to void* marks this
                // as intended.
                std::memcpy(static_cast<void*>(stored.data()), data, stored.size() * sizeof(T));
                values.Release(&data);
            }
        }
        ZozArray<int> map;
        indices.CopyTo(map);
        values.Clear();
        indices.Clear();
        const int storedCount = int(stored.size());
        const T* baseData = baseValues.GetLocked(ZozLayerElementArray::eReadLock);
        const int baseCount = baseValues.GetCount();
        const int* baseIndex = baseIndexed ? from->GetIndexArray().GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        values.SetCountDiscarded(count);
        T* out = count > 0 ? values.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
        bool bad = false;
        for (int k = 0; k < count && out; ++k) {
            // Position of item k in the base's direct array. If the base is indexed but its
            // indices could not be locked, -1 sends the item to the default below.
            const int at = baseIndexed ? (baseIndex ? baseIndex[k] : -1) : k;
            // The base's own index is checked as well: one outside its direct array yields the
            // default value instead of a read past the end.
            const T b = at >= 0 && at < baseCount && baseData ? baseData[at] : ShapesDefault<T>();
            const int x = map[k];
            if (x == -1) {
                // With useDefault an unchanged item takes the zero default, not the base's value.
                out[k] = useDefault ? ShapesDefault<T>() : b;
            } else if (x < -1 || x >= storedCount) {
                // Names no stored value: the item keeps the base's value.
                bad = true;
                out[k] = b;
            } else {
                out[k] = absolute ? stored[x] : ShapesAdd(b, stored[x]);
            }
        }
        if (out)
            values.Release(&out);
        // Release takes a pointer to a non-const pointer, hence the cast; the base's data was only
        // read.
        if (baseData)
            baseValues.Release(const_cast<T**>(&baseData));
        if (baseIndex)
            from->GetIndexArray().Release(const_cast<int**>(&baseIndex));
        // The values now stand one per item, so an indexed element needs the plain sequence 0, 1,
        // 2 and so on. For a direct base the index array stays empty, matching the reference mode
        // taken over above.
        if (baseIndexed) {
            indices.SetCountDiscarded(count);
            int* identity = count > 0 ? indices.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
            for (int k = 0; k < count && identity; ++k)
                identity[k] = k;
            if (identity)
                indices.Release(&identity);
        }
        // Raised once per element, after the locks have been released.
        if (bad)
            reader.mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s", kShapesBadIndex);
    }
}

} // namespace

void RebuildTargetShapeAttributes(ZozReaderZoz7_Impl& reader, const ZozGeometry& base, ZozShape& shape)
{
    // Bases other than meshes keep their shapes' attributes as they were read.
    if (base.GetAttributeType() != ZozNodeAttribute::eMesh)
        return;
    ExpandShapeAttribute<ZozVector4>(reader, ZozLayerElement::eNormal, base, shape, false);
    ExpandShapeAttribute<ZozVector4>(reader, ZozLayerElement::eBinormal, base, shape, false);
    ExpandShapeAttribute<ZozVector4>(reader, ZozLayerElement::eTangent, base, shape, false);
    // Vertex colours alone pass true: a colour the shape does not list becomes zero in all four
    // parts, while a listed one is still added to the base colour unless the shape is absolute.
    ExpandShapeAttribute<ZozColor>(reader, ZozLayerElement::eVertexColor, base, shape, true);
    ExpandShapeAttribute<ZozVector2>(reader, ZozLayerElement::eUV, base, shape, false);
}

} // namespace zudavi
