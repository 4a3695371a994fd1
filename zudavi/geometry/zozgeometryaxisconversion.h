#pragma once
// The geometry steps of the deep axis conversion: control points, bounding boxes, normals, tangents, binormals,
// pivots and cluster matrices rewritten in the target axes, and, when the handedness changes, every polygon's
// corners reversed behind its first corner together with the per-corner layer elements. The scene graph's
// deep conversion reaches these through its services table.

namespace zudavi {

class ZozCluster;
class ZozConversionMatrix;
class ZozGeometry;
class ZozGeometryBase;
class ZozMesh;
class ZozShape;

class ZozGeometryAxisConversion
{
public:
    // Points (unless skipped), normals, tangents and binormals get the signed move with w = 1; the bounding box
    // is moved and kept ordered. An element without its direct array raises std::runtime_error
    // "ZozLayerElementArrayTemplate - mDirectArray is NULL".
    static void DeepConvertGeometryBase(ZozGeometryBase& geometry, const ZozConversionMatrix& conversion,
                                        bool skipControlPoints);
    // The geometry-base step, then the pivot conjugated into the target axes.
    static void DeepConvertGeometry(ZozGeometry& geometry, const ZozConversionMatrix& conversion,
                                    bool skipControlPoints);
    // Every polygon of three or more corners: its corners and the spans of its by-polygon-vertex elements of
    // types 1 to 13 (material excepted) become (e0, e(n-1), ..., e1). A span that does not fit an array is
    // skipped for that array.
    static void ChangeMeshWindingOrder(ZozMesh& mesh);
    // The shape's by-polygon-vertex normals, along the polygons of its base mesh.
    static void ChangeShapeNormalWindingOrder(ZozShape& shape);
    // Raises the error above when the steps for this geometry would meet an element without its direct array;
    // windingChanges adds what ChangeMeshWindingOrder reorders. Changes nothing.
    static void CheckDirectArrays(ZozGeometryBase& geometry, bool windingChanges);
    static void DeepConvertCluster(ZozCluster& cluster, const ZozConversionMatrix& conversion);
};

} // namespace zudavi
