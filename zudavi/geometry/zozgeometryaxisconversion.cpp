#include "zudavi/geometry/zozgeometryaxisconversion.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometrybase.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zudavi {

namespace {

// The signed move of the conversion: component c(j) of the result is s(j) * v[j].
struct GeometryAxisMove
{
    explicit GeometryAxisMove(const ZozConversionMatrix& conversion)
    {
        for (int j = 0; j < 3; ++j) {
            mTarget[j] = conversion.TargetAxis(j);
            mSign[j] = double(conversion.Sign(j));
        }
    }
    // w becomes 1: converted points and directions are written as positions.
    ZozVector4 Point(const ZozVector4& v) const
    {
        ZozVector4 out(0.0, 0.0, 0.0, 1.0);
        for (int j = 0; j < 3; ++j)
            out[mTarget[j]] = mSign[j] * v[j];
        return out;
    }
    ZozDouble3 Triple(const ZozDouble3& v) const
    {
        ZozDouble3 out(0.0, 0.0, 0.0);
        for (int j = 0; j < 3; ++j)
            out[mTarget[j]] = mSign[j] * v[j];
        return out;
    }

    int mTarget[3];
    double mSign[3];
};

void GeometryAxisMoveArray(ZozLayerElementArrayTemplate<ZozVector4>& array, const GeometryAxisMove& move)
{
    const int count = array.GetCount();
    if (count <= 0)
        return;
    ZozVector4* items = array.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!items)
        return;
    for (int i = 0; i < count; ++i)
        items[i] = move.Point(items[i]);
    array.Release(&items);
}

// Every normal, tangent and binormal element of the geometry, across its layers.
template <typename Visit> void GeometryAxisVectorElements(ZozGeometryBase& geometry, Visit visit)
{
    for (int i = 0; i < geometry.GetElementNormalCount(); ++i)
        if (ZozLayerElementNormal* element = geometry.GetElementNormal(i))
            visit(*element);
    for (int i = 0; i < geometry.GetElementTangentCount(); ++i)
        if (ZozLayerElementTangent* element = geometry.GetElementTangent(i))
            visit(*element);
    for (int i = 0; i < geometry.GetElementBinormalCount(); ++i)
        if (ZozLayerElementBinormal* element = geometry.GetElementBinormal(i))
            visit(*element);
}

// ---- Winding -------------------------------------------------------------------------------------------------

// One array whose polygon spans are reordered, held locked for the whole polygon walk. An array met twice
// (one element in two layers) is reordered twice per polygon, as walking the layers per polygon would do.
struct WindingArray
{
    ZozLayerElementArray* mArray;
    void* mData;
    int mCount;
    int mTimes;
    EZozType mType;
    void (*mReorder)(void* data, int start, int n);
};

// (e0, e1, ..., e(n-1)) becomes (e0, e(n-1), ..., e1): the first corner stays, the others are reversed.
template <typename T> void WindingReorder(void* data, int start, int n)
{
    T* span = static_cast<T*>(data) + start;
    std::reverse(span + 1, span + n);
}

// A span is reordered only when it lies inside the array: polygon records come from files and hosts.
bool WindingSpanFits(int start, int n, int count)
{
    return start >= 0 && n >= 0 && int64_t(start) + int64_t(n) <= int64_t(count);
}

class WindingArrays
{
public:
    // A checking walk asks every array the reorder needs and holds none.
    explicit WindingArrays(bool checkOnly = false) : mCheckOnly(checkOnly) {}
    WindingArrays(const WindingArrays&) = delete;
    WindingArrays& operator=(const WindingArrays&) = delete;
    ~WindingArrays()
    {
        for (WindingArray& a : mArrays)
            a.mArray->Release(&a.mData, a.mType);
    }

    template <typename T> void Add(ZozLayerElementArrayTemplate<T>& array)
    {
        if (mCheckOnly)
            return;
        for (WindingArray& a : mArrays)
            if (a.mArray == &array) {
                ++a.mTimes;
                return;
            }
        const int count = array.GetCount();
        if (count <= 0)
            return;
        mArrays.reserve(mArrays.size() + 1);
        // An array stored in another type hands out a converted copy, written back when the hold ends.
        void* data = array.GetLocked(ZozLayerElementArray::eReadWriteLock);
        if (!data)
            return;
        mArrays.push_back({&array, data, count, 1, ZozLayerElementArrayTemplate<T>::kStorageType, &WindingReorder<T>});
    }

    void Reorder(int start, int n)
    {
        for (const WindingArray& a : mArrays)
            if (WindingSpanFits(start, n, a.mCount))
                for (int t = 0; t < a.mTimes; ++t)
                    a.mReorder(a.mData, start, n);
    }

    bool IsEmpty() const { return mArrays.empty(); }

private:
    bool mCheckOnly;
    std::vector<WindingArray> mArrays;
};

// The array a by-polygon-vertex element reorders: its index array unless it refers directly. The direct
// array is then required.
template <typename T> void WindingAddElement(WindingArrays& arrays, ZozLayerElementTemplate<T>& element)
{
    if (element.GetMappingMode() != ZozLayerElement::eByPolygonVertex)
        return;
    if (element.GetReferenceMode() == ZozLayerElement::eDirect)
        arrays.Add(element.GetDirectArray());
    else
        arrays.Add(element.GetIndexArray());
}

// User data keeps its per-corner values in one array per column; the direct array only lists the columns,
// whose order must stay that of the column types and names. The columns are reordered instead.
void WindingAddUserData(WindingArrays& arrays, ZozLayerElementUserData& element)
{
    if (element.GetMappingMode() != ZozLayerElement::eByPolygonVertex)
        return;
    if (element.GetReferenceMode() != ZozLayerElement::eDirect) {
        arrays.Add(element.GetIndexArray());
        return;
    }
    const int columns = element.GetDirectArrayCount();
    for (int c = 0; c < columns; ++c) {
        void* column = element.GetDirectArrayVoid(c);
        if (!column)
            continue;
        switch (element.GetColumnDataType(c).GetType()) {
        case eZozBool:
            arrays.Add(*static_cast<ZozLayerElementArrayTemplate<bool>*>(column));
            break;
        case eZozInt:
            arrays.Add(*static_cast<ZozLayerElementArrayTemplate<int>*>(column));
            break;
        case eZozFloat:
            arrays.Add(*static_cast<ZozLayerElementArrayTemplate<float>*>(column));
            break;
        case eZozDouble:
            arrays.Add(*static_cast<ZozLayerElementArrayTemplate<double>*>(column));
            break;
        default:
            break;
        }
    }
}

template <typename T> void WindingAddOfType(WindingArrays& arrays, ZozLayerElement* element)
{
    if (auto* typed = dynamic_cast<ZozLayerElementTemplate<T>*>(element))
        WindingAddElement(arrays, *typed);
}

// The per-corner elements of types 1 to 13, layer by layer. Materials keep their order, and UV sets held
// only for other texture channels (14 to 30) are not reordered.
void WindingAddMeshElements(WindingArrays& arrays, ZozMesh& mesh)
{
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        ZozLayer* layer = mesh.GetLayer(l);
        if (!layer)
            continue;
        for (int t = ZozLayerElement::eNormal; t <= ZozLayerElement::eVisibility; ++t) {
            ZozLayerElement* element = layer->GetLayerElementOfType(ZozLayerElement::EType(t), true);
            if (!element)
                continue;
            switch (t) {
            case ZozLayerElement::eNormal:
            case ZozLayerElement::eBinormal:
            case ZozLayerElement::eTangent:
                WindingAddOfType<ZozVector4>(arrays, element);
                break;
            case ZozLayerElement::eMaterial:
                break;
            case ZozLayerElement::ePolygonGroup:
            case ZozLayerElement::eSmoothing:
                WindingAddOfType<int>(arrays, element);
                break;
            case ZozLayerElement::eUV:
                WindingAddOfType<ZozVector2>(arrays, element);
                break;
            case ZozLayerElement::eVertexColor:
                WindingAddOfType<ZozColor>(arrays, element);
                break;
            case ZozLayerElement::eVertexCrease:
            case ZozLayerElement::eEdgeCrease:
                WindingAddOfType<double>(arrays, element);
                break;
            case ZozLayerElement::eHole:
            case ZozLayerElement::eVisibility:
                WindingAddOfType<bool>(arrays, element);
                break;
            case ZozLayerElement::eUserData:
                if (auto* userData = dynamic_cast<ZozLayerElementUserData*>(element))
                    WindingAddUserData(arrays, *userData);
                break;
            default:
                break;
            }
        }
    }
}

// Polygons of one or two corners keep their order.
bool WindingHasPolygonToReorder(const ZozMesh& mesh)
{
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        if (mesh.GetPolygonSize(p) > 2)
            return true;
    return false;
}

void WindingWalkPolygons(const ZozMesh& mesh, WindingArrays& arrays)
{
    const int polygons = mesh.GetPolygonCount();
    for (int p = 0; p < polygons; ++p) {
        const int n = mesh.GetPolygonSize(p);
        if (n > 2)
            arrays.Reorder(mesh.GetPolygonVertexIndex(p), n);
    }
}

// A plain int buffer as a winding array, for the mesh's own corner list.
void WindingReorderCorners(ZozMesh& mesh)
{
    int* corners = mesh.GetPolygonVertices();
    const int count = mesh.GetPolygonVertexCount();
    if (!corners)
        return;
    const int polygons = mesh.GetPolygonCount();
    for (int p = 0; p < polygons; ++p) {
        const int n = mesh.GetPolygonSize(p);
        const int start = mesh.GetPolygonVertexIndex(p);
        if (n > 2 && WindingSpanFits(start, n, count))
            WindingReorder<int>(corners, start, n);
    }
}

ZozMesh* GeometryAxisBaseMesh(ZozShape& shape)
{
    ZozGeometry* base = shape.GetBaseGeometry();
    return base && base->GetClassId().Is(ZozMesh::ClassId) ? static_cast<ZozMesh*>(base) : nullptr;
}

} // namespace

void ZozGeometryAxisConversion::DeepConvertGeometryBase(ZozGeometryBase& geometry,
                                                        const ZozConversionMatrix& conversion, bool skipControlPoints)
{
    const GeometryAxisMove move(conversion);
    if (!skipControlPoints) {
        const int count = geometry.GetControlPointsCount();
        if (ZozVector4* points = count > 0 ? geometry.GetControlPoints() : nullptr)
            for (int i = 0; i < count; ++i)
                points[i] = move.Point(points[i]);
    }

    ZozDouble3 low = move.Triple(geometry.BBoxMin.Get());
    ZozDouble3 high = move.Triple(geometry.BBoxMax.Get());
    for (int j = 0; j < 3; ++j)
        if (low[j] > high[j])
            std::swap(low[j], high[j]);
    geometry.BBoxMin.Set(low);
    geometry.BBoxMax.Set(high);

    // Index arrays stay: the items they refer to are converted.
    GeometryAxisVectorElements(geometry, [&](ZozLayerElementTemplate<ZozVector4>& element) {
        GeometryAxisMoveArray(element.GetDirectArray(), move);
    });
}

void ZozGeometryAxisConversion::DeepConvertGeometry(ZozGeometry& geometry, const ZozConversionMatrix& conversion,
                                                    bool skipControlPoints)
{
    DeepConvertGeometryBase(geometry, conversion, skipControlPoints);
    ZozAMatrix pivot;
    geometry.GetPivot(pivot);
    ZozAMatrix converted(conversion.ConvertTransform(ZozMatrix(pivot)));
    geometry.SetPivot(converted);
}

void ZozGeometryAxisConversion::ChangeMeshWindingOrder(ZozMesh& mesh)
{
    if (!WindingHasPolygonToReorder(mesh))
        return;
    WindingReorderCorners(mesh);
    WindingArrays arrays;
    WindingAddMeshElements(arrays, mesh);
    if (!arrays.IsEmpty())
        WindingWalkPolygons(mesh, arrays);
}

void ZozGeometryAxisConversion::ChangeShapeNormalWindingOrder(ZozShape& shape)
{
    ZozMesh* base = GeometryAxisBaseMesh(shape);
    if (!base || !WindingHasPolygonToReorder(*base))
        return;
    WindingArrays arrays;
    for (int i = 0; i < shape.GetElementNormalCount(); ++i)
        if (ZozLayerElementNormal* element = shape.GetElementNormal(i))
            WindingAddElement(arrays, *element);
    if (!arrays.IsEmpty())
        WindingWalkPolygons(*base, arrays);
}

void ZozGeometryAxisConversion::CheckDirectArrays(ZozGeometryBase& geometry, bool windingChanges)
{
    GeometryAxisVectorElements(geometry,
                               [](ZozLayerElementTemplate<ZozVector4>& element) { element.GetDirectArray(); });
    if (!windingChanges || !geometry.GetClassId().Is(ZozMesh::ClassId))
        return;
    ZozMesh& mesh = static_cast<ZozMesh&>(geometry);
    if (!WindingHasPolygonToReorder(mesh))
        return;
    WindingArrays check(true);
    WindingAddMeshElements(check, mesh);
}

void ZozGeometryAxisConversion::DeepConvertCluster(ZozCluster& cluster, const ZozConversionMatrix& conversion)
{
    ZozAMatrix m;
    cluster.SetTransformMatrix(ZozAMatrix(conversion.ConvertTransform(ZozMatrix(cluster.GetTransformMatrix(m)))));
    cluster.SetTransformLinkMatrix(
        ZozAMatrix(conversion.ConvertTransform(ZozMatrix(cluster.GetTransformLinkMatrix(m)))));
    cluster.SetTransformAssociateModelMatrix(
        ZozAMatrix(conversion.ConvertTransform(ZozMatrix(cluster.GetTransformAssociateModelMatrix(m)))));
    cluster.SetTransformParentMatrix(
        ZozAMatrix(conversion.ConvertTransform(ZozMatrix(cluster.GetTransformParentMatrix(m)))));
}

} // namespace zudavi
