#pragma once
// Geometry conversion: triangulation of meshes with their layer values, smoothing conversions, and the services a
// conversion needs to put its result in place of the old attribute (blend-shape animation carried over, users
// rewired, old blend shapes taken down). The converter holds only its manager; it owns nothing.

#include <vector>

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

class ZozCluster;
class ZozGeometry;
class ZozGeometryBase;
class ZozLayerContainer;
class ZozManager;
class ZozNode;
class ZozNodeAttribute;
class ZozNurbs;
class ZozNurbsCurve;
class ZozNurbsSurface;
class ZozPatch;
class ZozScene;
class ZozSurfaceEvaluator;
class ZozWeightedMapping;
struct ZozSceneServices;

class ZozGeometryConverter
{
public:
    explicit ZozGeometryConverter(ZozManager* manager) : mManager(manager) {}
    ~ZozGeometryConverter() = default;

    // The triangulated attribute (a new object), the attribute itself when there is nothing to do, or null on
    // failure (nothing changed). pReplace puts the result in place of the attribute on every node using it and
    // destroys the attribute; otherwise the nodes gain the result as their default attribute.
    ZozNodeAttribute* Triangulate(ZozNodeAttribute* attribute, bool pReplace, bool pLegacy);
    // Every node attribute of the scene; true when none failed.
    bool Triangulate(ZozScene* scene, bool pReplace, bool pLegacy);
    // Never null.
    ZozMesh* TriangulateMeshInternalLegacy(const ZozMesh* source);
    ZozMesh* TriangulateMeshInternal(const ZozMesh* source);

    // The corner table of a polygon of count corners (count >= 4): 3 (count - 2) corner numbers.
    static void ZozTriangulation(int* corners, int count);
    // Carries the layer values of one source polygon to its triangles and advances both cursors.
    void UpdatePolygon(ZozMesh* mesh, const ZozMesh* source, int polygon, int* corners, int& vertexCursor,
                       int& polygonCursor);
    void ResizePolygon(ZozMesh* mesh, int polygonVertexCount, int polygonCount, bool clear);
    bool ConvertMaterialReferenceMode(ZozMesh* mesh) const;
    void RevertMaterialReferenceModeConversion(ZozMesh* mesh) const;

    // Smoothing: edge flags to polygon group masks and back, and edge flags from the normals. Each refuses an
    // element in the wrong form (false, nothing changed).
    bool ComputePolygonSmoothingFromEdgeSmoothing(ZozMesh* mesh, int index = 0) const;
    bool ComputeEdgeSmoothingFromPolygonSmoothing(ZozMesh* mesh, int index = 0) const;
    bool ComputeEdgeSmoothingFromNormals(ZozMesh* mesh) const;

    // The node's default attribute replaced by the new one on every node that uses it; the old one destroyed.
    void ReplaceNodeAttribute(ZozNode* node, ZozNodeAttribute* attribute);
    bool CopyAnimationCurves(ZozNode* node, ZozGeometry* geometry);

    // Surface kinds. Results are new objects of the converter's manager; null when the source is refused
    // (patch types other than Bezier, B-spline and linear; surfaces whose point count is not U x V).
    ZozNurbs* ConvertPatchToNurbs(ZozPatch* patch);
    ZozNurbsSurface* ConvertPatchToNurbsSurface(ZozPatch* patch);
    ZozNurbs* CreateNurbsFromPatch(ZozPatch* patch);
    ZozNurbsSurface* CreateNurbsSurfaceFromPatch(ZozPatch* patch);
    ZozNurbs* ConvertNurbsSurfaceToNurbs(ZozNurbsSurface* surface);
    ZozNurbsSurface* ConvertNurbsToNurbsSurface(ZozNurbs* nurbs);
    // Instances: ZozNurbs from ZozNurbsSurface and ZozNurbsSurface from ZozNurbs.
    template <class Destination, class Source> void ConvertNurbs(Destination* destination, const Source* source);
    // A copy with U and V exchanged (points, orders, counts, steps, types, knots, target shapes) and the cluster
    // indices of the first skin renumbered to match.
    ZozNurbs* FlipNurbs(ZozNurbs* source, bool swapUV, bool swapLinks);
    // As FlipNurbs, keeping the name; planar curves on the surface have x and y exchanged, and the copy is
    // connected to the first node using the source.
    ZozNurbsSurface* FlipNurbsSurface(ZozNurbsSurface* source, bool swapUV, bool swapLinks);
    // Transposes a points grid: point i x a + k takes old point i + k x b. Other counts than a x b: unchanged.
    void FlipControlPoints(ZozGeometryBase* geometry, int a, int b) const;
    void FlipNurbsCurve(ZozNurbsCurve* curve) const;
    // The node's attribute replaced by its conversion, blend-shape animation carried over; false when the node's
    // geometry is not of the source kind or cannot be converted (nothing changed).
    bool ConvertPatchToNurbsInPlace(ZozNode* node);
    bool ConvertPatchToNurbsSurfaceInPlace(ZozNode* node);
    bool ConvertNurbsToNurbsSurfaceInPlace(ZozNode* node);
    bool ConvertNurbsSurfaceToNurbsInPlace(ZozNode* node);
    // Target shape points and shape normals whose weight is not positive get weight 1.
    void CheckForZeroWeightInShape(ZozGeometry* geometry);

    // Weighted mappings from a source geometry's control points (source set) to a mesh's (destination set),
    // then the source's clusters and target shapes carried through them. False when an input is missing or
    // unsuitable; the mapping keeps what was added so far.
    bool ComputeGeometryControlPointsWeightedMapping(ZozGeometry* source, ZozGeometry* destination,
                                                     ZozWeightedMapping* mapping, bool scale);
    // The mesh's diffuse UVs (scaled into the knot domain with scale; V driving U with swap) sample the basis.
    bool ComputeNurbsToMeshControlPointsWeightedMapping(ZozNurbsSurface* surface, ZozMesh* mesh,
                                                        ZozWeightedMapping* mapping, bool scale, bool swap);
    bool ComputePatchToMeshControlPointsWeightedMapping(ZozPatch* patch, ZozMesh* mesh, ZozWeightedMapping* mapping,
                                                        bool scale);
    // The destination's skins replaced by one skin whose clusters the mapping carried over.
    void ConvertClusters(const ZozGeometry* source, ZozGeometry* destination, ZozWeightedMapping* mapping);
    void ConvertClusters(const ZozArray<ZozCluster*, 16>& sources, int sourceCount, ZozArray<ZozCluster*, 16>& clusters,
                         int unused, ZozWeightedMapping* mapping);
    // One relation (cluster index, control point, weight) per cluster entry.
    void BuildClusterToSourceMapping(const ZozArray<ZozCluster*, 16>& clusters, ZozWeightedMapping* mapping);
    // Reads the relation sum of every control point; changes nothing.
    void CheckClusterToSourceMapping(ZozWeightedMapping* mapping);
    void ConvertCluster(int index, ZozWeightedMapping* clusterMapping, ZozWeightedMapping* geometryMapping,
                        ZozCluster* cluster);
    void ConvertShapes(const ZozGeometry* source, ZozGeometry* destination, ZozWeightedMapping* mapping);
    // Adds alternate to the node, linked to source by a weighted map holding a copy of the mapping.
    bool AddAlternateGeometry(ZozNode* node, ZozGeometry* source, ZozGeometry* alternate, ZozWeightedMapping* mapping,
                              bool convertAnimation);
    bool ConvertGeometryAnimation(ZozNode* node, ZozGeometry* source, ZozGeometry* destination);

    // Surface triangulation: the surface sampled on the evaluator's grid, two triangles per cell with their own
    // UVs, target shapes and clusters carried over. Null for a null or invalid surface, a point count other than
    // U x V, or a grid beyond 1 << 24 points.
    ZozMesh* TriangulatePatchInternal(const ZozPatch* patch);
    ZozMesh* TriangulateNurbsInternal(const ZozNurbs* nurbs);
    void TriangulateContinuousSurface(ZozMesh* mesh, ZozSurfaceEvaluator* evaluator, unsigned int x, unsigned int y,
                                      bool flip);
    void ConvertShapes(const ZozGeometry* surface, ZozGeometry* mesh, ZozSurfaceEvaluator* evaluator, int uCount,
                       int vCount);
    void InitializeWeightInControlPoints(ZozGeometryBase* geometry);
    void InitializeWeightInNormals(ZozLayerContainer* container);
    ZozMesh* CreateMeshFromParametricSurface(const ZozGeometry* geometry);
    // The node's NURBS or patch sampled factor times as densely, added as an alternate geometry.
    bool AddTriangulatedMeshGeometry(ZozNode* node, int factor);

    // Layer elements of a mesh rebuilt corner by corner (zozgeometryconvertercopy.cpp). Values are only ever
    // appended, in the order the new mesh's points, corners and polygons are made.
    // Appends the source values of one corner (polygon, corner number, polygon-vertex position), or of the
    // polygon with byPolygon; false for a corner outside the source mesh.
    bool SetLayerElements(ZozMesh* destination, ZozMesh* source, int polygon, int corner, int polygonVertex,
                          bool pointCopied, bool byPolygon);
    // Empty elements of the source's kinds and modes on the destination's layers of the same numbers.
    bool CreateAndCopyLayerElement(ZozMesh* destination, ZozMesh* source);
    // One mesh per material used by the polygons (zozgeometryconvertersplit.cpp). replace takes the source
    // off its nodes and destroys it; otherwise the new meshes join it on every node.
    bool SplitMeshesPerMaterial(ZozScene* scene, bool replace);
    bool SplitMeshPerMaterial(ZozMesh* mesh, bool replace);
    // The meshes of the nodes baked into world space and joined under a new node (zozgeometryconvertermerge.cpp);
    // null, with the scene unchanged, when a node has no mesh or the joined counts leave the int range.
    ZozNode* MergeMeshes(const ZozArray<ZozNode*>& nodes, const char* name, ZozScene* scene);
    // The root's children moved under a new node that cancels the offset of the scene box's centre.
    bool RecenterSceneToWorldCenter(ZozScene* scene, double threshold);
    // Degenerate polygons removed from every mesh of the tree; meshes left without usable polygons destroyed.
    // The nodes whose meshes changed are listed when nodes is given.
    void RemoveBadPolygonsFromMeshes(ZozScene* scene, ZozArray<ZozNode*>* nodes);

private:
    // Puts a converted geometry in the node's place; false (nothing changed) for a null conversion.
    bool PutInPlace(ZozNode* node, ZozGeometry* old, ZozGeometry* converted);
    template <class Surface>
    ZozMesh* SampleSurface(const Surface& surface, int factor, ZozWeightedMapping& mapping, bool withDeformers);

    ZozManager* mManager;
};

// The per-element step of UpdatePolygon; the destination's mapping decides what is written.
template <typename T>
void ZozUpdatePolygon(ZozLayerElementTemplate<T>& destination, const ZozLayerElementTemplate<T>& source, int size,
                      int start, int polygon, const int* corners, int vertexCursor, int polygonCursor);
// Sizes one element for the new counts when it maps by polygon or by polygon vertex.
template <typename T>
void ZozSetPolygon(ZozLayerElementTemplate<T>* element, int polygonVertexCount, int polygonCount, bool clear);

// The normal elements of the mesh's target shapes mapped by polygon vertex, and a temporary per-corner element for
// each sized for polygonVertexCount corners.
void FillShapeNormalArrays(ZozMesh* mesh, ZozArray<ZozLayerElementNormal*, 16>& shapeNormals,
                           ZozArray<ZozLayerElementNormal*, 16>& temporaries, int polygonVertexCount);
// The first i in [first, end) with array[i] == key; -1 when none or first lies outside.
int FindIndex(int key, int first, int* array, int end);

// The lists of ZozMesh::ComputeComponentMaps (the polygons on each edge, the edges of each polygon, both in the
// same order), built in flat arrays without touching the mesh's own edge tables.
struct ZozConverterComponentMaps
{
    std::vector<int> mEdgeOffsets;
    std::vector<int> mEdgePolygons;
    std::vector<int> mPolygonOffsets;
    std::vector<int> mPolygonEdges;
};
void ZozComputeConverterComponentMaps(const ZozMesh& mesh, ZozConverterComponentMaps& maps);

// Adds bit to the polygon's group mask unless a hard edge separates it from a polygon already holding the bit.
bool TestAndSet(int bit, int* masks, int polygon, ZozMesh::ComponentMap& edgeToPolygon,
                ZozMesh::ComponentMap& polygonToEdge, ZozMesh* mesh, ZozLayerElementSmoothing* smoothing);

// Blend-shape animation of source carried to the destination's blend shapes of the same indices.
void CopyShapeCurves(ZozScene* scene, ZozGeometry* source, ZozGeometry* destination);
// Takes down the geometry's blend shapes, their channels and curve nodes; curves used nowhere else too when asked.
void DestroyShapes(ZozGeometry* geometry, bool pDestroyCurves);

// Knot vectors of a NURBS made from a patch, per direction by patch type (Bezier, B-spline, linear); other types
// are left as they are. Nothing is written past either count.
void ComputeKnots(double* uKnots, unsigned int uCount, int uType, double* vKnots, unsigned int vCount, int vType);

// The source must be all triangles; each destination point is projected along its normal onto them, and a point
// that hits none takes its neighbours' relations by distance.
bool ComputeMeshToMeshControlPointsWeightedMapping(ZozMesh* source, ZozMesh* destination, ZozWeightedMapping* mapping);
// Ray and triangle, both faces: 1 with t, u, v on a hit, else 0.
int intersect_triangle(double* orig, double* dir, double* vert0, double* vert1, double* vert2, double* t, double* u,
                       double* v);
bool ComputeBarycentricWeight(ZozVector4* origin, ZozVector4* direction, ZozVector4* corner0, ZozVector4* corner1,
                              ZozVector4* corner2, double* weight0, double* weight1, double* weight2);

// Fills the scene seam that converts NURBS surfaces in place.
void ZozFillGeometryConverterSceneServices(ZozSceneServices& table);

class ZozAMatrix;
class ZozLayer;
class ZozLayerElementUserData;

// Appends the source's value of one corner or polygon to the destination element of the given type on layer 0
// (T: ZozVector4, ZozColor, ZozVector2; a channel 14..29 or eUV names UVs). Mappings must agree; an index
// outside the source arrays appends the zero value. True also when either element is missing.
template <typename T>
bool SetLayerElement(ZozGeometryBase* destination, ZozGeometryBase* source, ZozLayerElement::EType type, int polygon,
                     int controlPoint, int polygonVertex, bool pointCopied, bool byPolygon);
bool SetLayerElementNormals(ZozGeometryBase* destination, ZozGeometryBase* source, int polygon, int controlPoint,
                            int polygonVertex, bool pointCopied, bool byPolygon);
// The position of the value appended to the destination's data array, or -1 (no such array, or one not of
// bool, int, float or double values).
int AddValueToUserDataArray(ZozLayerElementUserData* source, ZozLayerElementUserData* destination, int array,
                            int position);
// Empties the element of the type on the layer (its index array too when index-to-direct); false without one.
template <typename T> bool ClearLayerElementOfType(ZozLayer* layer, ZozLayerElement::EType type);
// The node's global transform at infinite time times its geometric transform.
ZozAMatrix ComputeTotalMatrix(ZozNode* node);
// Appends source[position] to destination for the bool, int, float and double storage types; nothing otherwise.
void AddItem(ZozLayerElementArray* destination, const ZozLayerElementArray* source, int position, EZozType type);
// RemoveBadPolygonsFromMeshes from one node down, depth first in child order.
void RemoveBadPolygonsFromMeshesRecursive(ZozNode* node, ZozArray<ZozNode*>* nodes);

} // namespace zudavi
