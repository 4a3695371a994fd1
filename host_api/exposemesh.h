#pragma once
// The host's handle on one polygon mesh: its geometry copied out whole, single polygons, the first normal
// element, skins and clusters, UV sets, material elements, smoothing, its layers, and a blend shape attached.
// A handle may hold no mesh (or lose it when the mesh is destroyed under it); each query then prints its line
// and answers its neutral result, leaving any buffer untouched.
//
// Host buffers, filled from index 0: control points 4 doubles each, as stored; polygon sizes and polygon
// vertices one int each; normals 4 doubles each and normal indices one int each; cluster indices and weights
// one each; matrices 16 doubles, row by row. Each copy writes exactly the count its size query answers and
// reads no engine array past its end.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozCluster;
class ZozMesh;
class ZozLayerElementNormal;
class ZozNode;
} // namespace zudavi

class ExposeBlendshape;
class ExposeGeometryElementUV;
class ExposeLayer;
class ExposeLayerElementMaterial;
class ExposeNode;

class ExposeMesh : public ExposeBase
{
public:
    ExposeMesh(ExposeContext* scene, zudavi::ZozMesh* mesh);

    zudavi::ZozMesh* GetZozMesh() const { return _mesh; }
    // The mesh, or null after the null line.
    zudavi::ZozMesh* GetLocalPointer() const;
    // The cluster at the indices, null when there is no mesh, skin or cluster there; silent.
    zudavi::ZozCluster* GetCluster(int skin, int cluster) const;

    int GetNumberOfControlPoints() const;
    int GetControlPoints() const;
    int GetNumberOfPolygons() const;
    int GetNumberOfPolygonsVertices() const;
    int GetPolygonVertexCount() const;
    int GetLayerCount() const;
    int GetPolygonVertex(int polygon, int position) const;
    int GetPolygonSize(int polygon) const;
    void CopyMeshInformationToBuffers(double* controlPoints, int* polygonSizes, int* polygonVertices) const;

    int GetNumberOfNormals() const;
    int GetNumberOfNormalReferences() const;
    int GetNormalMappingMode() const;
    int GetNormalReferenceMode() const;
    void CopyNormalsToBuffer(double* normals, int* indices) const;

    int GetNumberOfSkinDerformers() const;
    int GetNumberOfClusters(int skin) const;
    ExposeNode* GetClusterLink(int skin, int cluster);
    int GetClusterLinkMode(int skin, int cluster) const;
    void GetClusterTransformMatrix(int skin, int cluster, double* out) const;
    void GetClusterTransformLinkMatrix(int skin, int cluster, double* out) const;
    int GetNumberOfWeights(int skin, int cluster) const;
    void CopyClusterWeights(int skin, int cluster, int* indices, double* weights) const;

    void GenerateNormals();
    // Splits the mesh into triangles in its place on every node; handles on what that destroys are emptied. A
    // mesh that cannot be triangulated stays in the scene and this handle is left empty.
    void Triangulate(ExposeContext* scene);
    // Edge smoothing from the normals when the mesh has no smoothing, else polygon groups from edge smoothing.
    void GenerateSmoothingGroups(ExposeContext* scene);
    ExposeLayer* GetLayerAt(int index);

    // Material elements and index arrays leave as opaque pointers recorded with the scene handle; one the
    // handle did not give out, or has forgotten, answers as null.
    int GetElementMaterialCount() const;
    void* GetElementMaterial(int index);
    void* GetElementMaterialIndexArray(void* materialElement);
    int GetElementMaterialMappingMode(void* materialElement) const;
    int GetElementMaterialIndicesCount(void* indexArray) const;
    int GetElementMaterialIndexAt(void* indexArray, int index) const;

    int GetTextureUVIndex(int polygon, int position) const;
    int GetElementPolygonGroupCount() const;
    // Prints every UV set name, layer by layer and channel by channel, on a line of its own.
    int GetUvSetCount() const;
    ExposeGeometryElementUV* GetGeometryElementUV(int index);
    // A handle even when the name is taken: it then holds no element.
    ExposeGeometryElementUV* CreateElementUV(const char* name);
    ExposeLayerElementMaterial* NewLayerElementMaterial(const char* name);
    int AddDeformer(ExposeBlendshape* blendShape);

    bool HasSmoothingGroups() const;
    int GetSmoothingGroupMapping() const;
    int GetSmoothingGroupByPolygon(int polygon) const;

private:
    // The first normal element, or null after the method's line (its prefix and its own text).
    zudavi::ZozLayerElementNormal* NormalsFor(const char* prefix, const char* method) const;
    // The cluster, or null after the method's "cluster for given indices is null" line.
    zudavi::ZozCluster* ClusterFor(const char* method, int skin, int cluster) const;

    ExposeHeld<zudavi::ZozMesh> _mesh;
};

// A new node handle on a cluster's link, made for the mesh handle by the node handle's file (exposenode.cpp): the
// node handle gives out mesh handles, so the mesh declares this one call instead of including the node.
ExposeNode* ExposeNewNode(ExposeContext* scene, zudavi::ZozNode* node);
