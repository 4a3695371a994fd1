// "Shape" records of a ZOZ 6 write: a blend-shape target inside its base geometry's record, as the indices of
// the points it moves, their offsets after the pivot, and for meshes with normals the normal offsets there.

#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozshaperecordwriter.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi {

namespace {

ZozLayerElementNormal* Zoz6FirstNormals(ZozLayerContainer& container)
{
    ZozLayer* layer = container.GetLayer(0, ZozLayerElement::eNormal);
    return layer ? layer->GetNormals() : nullptr;
}

// The element's normals, or null when it has no direct array: the writer never lets the accessor's throw out.
ZozLayerElementArrayTemplate<ZozVector4>* Zoz6NormalValues(ZozLayerElementNormal* element)
{
    return element ? element->FindDirectArray() : nullptr;
}

} // namespace

bool ZozWriterZoz6::WriteShape(ZozShape& shape, const ZozString& name, ZozGeometry& base)
{
    ZozAMatrix pivot;
    base.GetPivot(pivot);
    const bool identity = pivot == ZozAMatrix();
    const int baseCount = base.GetControlPointsCount();
    const int shapeCount = shape.GetControlPointsCount();
    const ZozVector4* basePoints = base.GetControlPoints();
    const ZozVector4* shapePoints = shape.GetControlPoints();

    // Which base point each listed offset belongs to, and which shape point holds its target.
    std::vector<int> indices;
    std::vector<int> sources;
    const int sparseCount = shape.GetControlPointIndicesCount();
    const int* sparse = shape.GetControlPointIndices();
    // A sparse target of another size than its base holds offsets while relative, positions while absolute.
    const bool offsets = ZozIsSparseShape(base, shape) && !shape.IsAbsoluteMode();
    if (basePoints && shapePoints && sparse && sparseCount > 0 && sparseCount == shapeCount) {
        // A sparse target holds only its moved points, each naming its base point.
        for (int j = 0; j < sparseCount; ++j)
            if (sparse[j] >= 0 && sparse[j] < baseCount) {
                indices.push_back(sparse[j]);
                sources.push_back(j);
            }
    } else if (basePoints && shapePoints && baseCount == shapeCount) {
        for (int i = 0; i < baseCount; ++i)
            if (ZozShapePointMoved(shapePoints[i], basePoints[i])) {
                indices.push_back(i);
                sources.push_back(i);
            }
    }
    const bool delta = !indices.empty();
    if (!delta)
        indices.assign(1, 0);
    const size_t n = indices.size();

    std::vector<double> vertexOffsets(n * 3, 0.0);
    for (size_t k = 0; delta && k < n; ++k) {
        const ZozVector4& own = shapePoints[sources[k]];
        const ZozVector4& at = basePoints[indices[k]];
        const ZozVector4 target = offsets ? ZozVector4(at.mData[0] + own.mData[0], at.mData[1] + own.mData[1],
                                                       at.mData[2] + own.mData[2], at.mData[3])
                                          : own;
        if (offsets && identity)
            for (int c = 0; c < 3; ++c)
                vertexOffsets[k * 3 + c] = own.mData[c];
        else
            ZozShapeOffset(pivot, identity, target, at, &vertexOffsets[k * 3]);
    }

    ZozBeginShapeRecord(*mStream, name, int(n), indices.data(), vertexOffsets.data());

    ZozLayerElementNormal* baseNormals =
        base.GetAttributeType() == ZozNodeAttribute::eMesh ? Zoz6FirstNormals(base) : nullptr;
    if (baseNormals) {
        std::vector<double> normals(n * 3, 0.0);
        ZozLayerElementNormal* shapeNormals = Zoz6FirstNormals(shape);
        auto* baseValues = Zoz6NormalValues(baseNormals);
        auto* shapeValues = Zoz6NormalValues(shapeNormals);
        const ZozLayerElement::EMappingMode mapping = baseNormals->GetMappingMode();
        const bool usable =
            delta && baseValues && shapeValues && shapeValues->GetCount() == baseValues->GetCount() &&
            shapeNormals->GetMappingMode() == mapping &&
            shapeNormals->GetReferenceMode() == baseNormals->GetReferenceMode() &&
            (mapping == ZozLayerElement::eByControlPoint || mapping == ZozLayerElement::eByPolygonVertex);
        const int count = usable ? baseValues->GetCount() : 0;
        ZozVector4* g = count > 0 ? baseValues->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        ZozVector4* s = g ? shapeValues->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        if (g && s) {
            // By polygon vertex a point takes the value at its first corner; a point no polygon uses has none.
            std::vector<int> firstCorner;
            if (mapping == ZozLayerElement::eByPolygonVertex) {
                firstCorner.assign(size_t(baseCount), -1);
                const auto& mesh = static_cast<const ZozMesh&>(base);
                const int* corners = mesh.GetPolygonVertices();
                for (int c = mesh.GetPolygonVertexCount() - 1; corners && c >= 0; --c)
                    if (corners[c] >= 0 && corners[c] < baseCount)
                        firstCorner[size_t(corners[c])] = c;
            }
            const bool indexed = baseNormals->GetReferenceMode() != ZozLayerElement::eDirect;
            const auto& indexArray = baseNormals->GetIndexArray();
            for (size_t k = 0; k < n; ++k) {
                int position = indices[k];
                if (!firstCorner.empty())
                    position = firstCorner[size_t(position)];
                if (indexed)
                    position = position >= 0 && position < indexArray.GetCount() ? indexArray.GetAt(position) : -1;
                if (position >= 0 && position < count)
                    ZozShapeOffset(pivot, identity, s[position], g[position], &normals[k * 3]);
            }
        }
        if (s)
            shapeValues->Release(&s);
        if (g)
            baseValues->Release(&g);
        ZozWriteShapeNormals(*mStream, int(n), normals.data());
    }
    ZozEndShapeRecord(*mStream);
    return true;
}

} // namespace zudavi
