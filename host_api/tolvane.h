#ifndef TOLVANE_H
#define TOLVANE_H
/* The flat C interface of the Tolvane scene library. Every handle is opaque and owned by the library: wrappers
 * are freed with the scene handle that gave them out (ExposeScene_Destroy). Data leaves through buffers that the
 * caller owns and sizes after a size query; lengths of names never count a terminator. Problems are reported by
 * one line on standard output and a neutral result (0, false, -1, null). Every function checks each handle it is
 * given before it uses it: only a handle this library gave out, still alive, of the kind the function asks for is
 * taken. Anything else (null, a handle whose scene handle was destroyed, a handle of another kind, a pointer the
 * library never made) is answered as null: one line and the neutral result, never a crash and never a read
 * through the pointer. The scene and node functions print "ERROR: <function> handle is null"; the other wrapper
 * families answer as a handle that holds nothing and print that line of their class ("ERROR: ExposeMesh::<Method>
 * _mesh is null" and the like). The builder's functions ignore such a builder silently, and the two Destroy
 * functions do nothing for it. Destroying a scene handle retires every handle it gave out at once. The interface
 * serves one thread. */

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define TOLVANE_API __attribute__((visibility("default")))
#else
#define TOLVANE_API
#endif

typedef struct ExposeScene ExposeScene;
typedef struct ExposeNode ExposeNode;
typedef struct ExposeAnimationStack ExposeAnimationStack;
typedef struct ExposeShape ExposeShape;
typedef struct ExposeBlendshape ExposeBlendshape;
typedef struct ExposeBlendshapeChannel ExposeBlendshapeChannel;

/* Always 1: tells the host that the library loaded. */
TOLVANE_API int VexilLinker_LibraryAvailabilityTest(void);
/* Loads the file and writes it again as "ascii.zoz" (ZOZ202000, ASCII) in the current folder. */
TOLVANE_API bool ConvertFileToASCII(const char* path);

/* Scene handle. Both loads return a handle, valid or not (ExposeScene_IsSceneValid); the bytes are copied. */
TOLVANE_API ExposeScene* ExposeScene_LoadZozFromFile(const char* path, bool redirectStdHandles);
TOLVANE_API ExposeScene* ExposeScene_LoadZozFromBytes(char* bytes, int length, bool redirectStdHandles);
TOLVANE_API bool ExposeScene_IsSceneValid(ExposeScene* scene);
/* Frees the handle, every wrapper it gave out and the scene; null does nothing. */
TOLVANE_API void ExposeScene_Destroy(ExposeScene* scene);
TOLVANE_API ExposeNode* ExposeScene_GetRootNode(ExposeScene* scene);
TOLVANE_API int ExposeScene_GetNumberOfAnimationStacks(ExposeScene* scene);
TOLVANE_API ExposeAnimationStack* ExposeScene_GetAnimationStackAtIndex(ExposeScene* scene, int index);
/* Axis system: up 1 X, 2 Y, 3 Z; front 1 even, 2 odd; coordinate system 0 right-handed, 1 left-handed. */
TOLVANE_API int ExposeScene_GetUpVector(ExposeScene* scene);
TOLVANE_API int ExposeScene_GetFrontVector(ExposeScene* scene);
TOLVANE_API int ExposeScene_GetCoordSystem(ExposeScene* scene);
TOLVANE_API void ExposeScene_SetUnitScaleToCm(ExposeScene* scene);
TOLVANE_API float ExposeScene_GetUnitScalingFactor(ExposeScene* scene);
TOLVANE_API void ExposeScene_SetLeftHandAxisSystem(ExposeScene* scene);
TOLVANE_API void ExposeScene_SetAxisSystem(ExposeScene* scene, int upVector, int frontVector, int coordSystem,
                                           bool deep);
TOLVANE_API int ExposeScene_GetOriginalUpAxis(ExposeScene* scene);
TOLVANE_API ExposeNode* ExposeScene_FindNodeWithName(ExposeScene* scene, char* name);
TOLVANE_API ExposeNode* ExposeScene_FindNodeWithId(ExposeScene* scene, unsigned long long id);
TOLVANE_API ExposeShape* ExposeScene_CreateShape(ExposeScene* scene, char* name);
TOLVANE_API ExposeBlendshape* ExposeScene_CreateBlendShape(ExposeScene* scene, char* name);
TOLVANE_API ExposeBlendshapeChannel* ExposeScene_CreateBlendshapeChannel(ExposeScene* scene, char* name);
TOLVANE_API bool ExposeScene_RemoveNode(ExposeScene* scene, unsigned long long id);

/* Output capture into "tolvane_stdout_redirection.txt" and "tolvane_stderr_redirection.txt" in the current
 * folder. Ask the size first (it flushes), then copy; a copy empties the file. */
TOLVANE_API int ExposeScene_GetOutputFileBufferSize(ExposeScene* scene);
TOLVANE_API void ExposeScene_CopyOutputFileToBuffer(ExposeScene* scene, char* buffer, int size);
TOLVANE_API int ExposeScene_GetErrorOutputFileBufferSize(ExposeScene* scene);
TOLVANE_API void ExposeScene_CopyErrorOutputFileToBuffer(ExposeScene* scene, char* buffer, int size);

/* Poses: by index among the scene's poses, nodes of a pose by index in it; node ids are unique ids found from the
 * root. Transform 9 values (translation, rotation in Euler degrees, scaling), matrix 16 (row by row). A status
 * belongs to the scene handle; its message, asked for with size + 1 bytes, arrives terminated. */
typedef struct ExposeStatus ExposeStatus;
TOLVANE_API int ExposeScene_GetNumberOfPoses(ExposeScene* scene);
TOLVANE_API bool ExposeScene_IsPoseBindPose(ExposeScene* scene, int poseIndex);
TOLVANE_API bool ExposeScene_IsPoseValidBindPose(ExposeScene* scene, int poseIndex, unsigned long long rootId);
TOLVANE_API ExposeStatus* ExposeScene_GetIsPoseValidBindPoseStatus(ExposeScene* scene, int poseIndex,
                                                                   unsigned long long rootId);
TOLVANE_API int ExposeScene_GetNumberOfNodesInPose(ExposeScene* scene, int poseIndex);
/* The scene index of the bind pose holding the node, or -1; the last argument plays no part. */
TOLVANE_API int ExposeScene_FindBindPoseForMesh(ExposeScene* scene, unsigned long long meshId, int unused);
TOLVANE_API ExposeNode* ExposeScene_CopyTransformOfPoseNode(ExposeScene* scene, int poseIndex, int nodeIndex,
                                                            double* transform);
/* The node's unique id, 0 on failure. */
TOLVANE_API unsigned long long ExposeScene_CopyMatrixOfPoseNode(ExposeScene* scene, int poseIndex, int nodeIndex,
                                                                double* matrix);
/* The message length without terminator while the status is an error, else 0. */
TOLVANE_API int ExposeStatus_GetMessageSize(ExposeStatus* status);
TOLVANE_API void ExposeStatus_GetMessage(ExposeStatus* status, char* buffer, int size);

/* Node handle. A handle may hold no node (a child index out of range gives one): each call then prints its line
 * and gives its neutral result. Buffers of doubles, filled from index 0: local transform 9 (translation,
 * rotation in Euler degrees, scaling), pre/post rotation 6, geometric transform 9, pivots 6 (rotation pivot,
 * scaling pivot), matrix 16 (row by row, translation at 12, 13, 14), vector 3. A pivot set is 0 (source) or 1
 * (destination); any other is refused. Untimed evaluation gives the unanimated transform; the timed one takes
 * seconds and the scene's current animation stack. Curve channels are 0 X, 1 Y, 2 Z; a missing curve is null. */
typedef struct ExposeMesh ExposeMesh;
typedef struct ExposeSurfaceMaterial ExposeSurfaceMaterial;
typedef struct ExposeAnimationLayer ExposeAnimationLayer;
typedef struct ExposeAnimationCurve ExposeAnimationCurve;
TOLVANE_API int ExposeNode_GetChildCount(ExposeNode* node);
TOLVANE_API ExposeNode* ExposeNode_GetChildAtIndex(ExposeNode* node, int index);
TOLVANE_API int ExposeNode_GetLengthOfName(ExposeNode* node);
TOLVANE_API bool ExposeNode_CopyNameToBuffer(ExposeNode* node, char* buffer, int size);
TOLVANE_API void ExposeNode_CopyLocalTransformToBuffer(ExposeNode* node, double* out);
TOLVANE_API bool ExposeNode_GetIsRotationPropertyActive(ExposeNode* node);
TOLVANE_API void ExposeNode_CopyPrePostRotationToBuffer(ExposeNode* node, double* out, int pivotSet);
TOLVANE_API void ExposeNode_CopyGeometricTransformationToBuffer(ExposeNode* node, double* out, int pivotSet);
TOLVANE_API void ExposeNode_CopyPivotTransformationToBuffer(ExposeNode* node, double* out, int pivotSet);
/* 0 XYZ to 5 ZYX, 6 spheric XYZ; -1 when refused. */
TOLVANE_API int ExposeNode_GetRotationOrder(ExposeNode* node, int pivotSet);
TOLVANE_API ExposeAnimationCurve* ExposeNode_GetLclTranslationCurve(ExposeNode* node, ExposeAnimationLayer* layer,
                                                                    int channel);
TOLVANE_API ExposeAnimationCurve* ExposeNode_GetLclRotationCurve(ExposeNode* node, ExposeAnimationLayer* layer,
                                                                 int channel);
TOLVANE_API ExposeAnimationCurve* ExposeNode_GetLclScaleCurve(ExposeNode* node, ExposeAnimationLayer* layer,
                                                              int channel);
TOLVANE_API unsigned long long ExposeNode_GetUniqueID(ExposeNode* node);
/* Null, without a line, for a node without mesh. */
TOLVANE_API ExposeMesh* ExposeNode_GetMesh(ExposeNode* node);
TOLVANE_API bool ExposeNode_IsSkeletonBone(ExposeNode* node);
/* 0 Root, 1 Limb, 2 LimbNode, 3 Effector; -1 for no skeleton or a type never set. */
TOLVANE_API int ExposeNode_GetSkeletonType(ExposeNode* node);
TOLVANE_API double ExposeNode_GetSkeletonSize(ExposeNode* node);
TOLVANE_API double ExposeNode_GetSkeletonLength(ExposeNode* node);
TOLVANE_API void ExposeNode_EvaluateGlobalTransform(ExposeNode* node, double* out);
TOLVANE_API void ExposeNode_EvaluateLocalTransform(ExposeNode* node, double* out);
TOLVANE_API void ExposeNode_EvaluateLocalTransformAtTime(ExposeNode* node, double* out, double seconds);
TOLVANE_API void ExposeNode_GetLocalTranslation(ExposeNode* node, double* out);
TOLVANE_API void ExposeNode_GetLocalScaling(ExposeNode* node, double* out);
TOLVANE_API int ExposeNode_GetMaterialCount(ExposeNode* node);
TOLVANE_API ExposeSurfaceMaterial* ExposeNode_GetMaterialAt(ExposeNode* node, int index);
TOLVANE_API void ExposeNode_AddMaterial(ExposeNode* node, ExposeSurfaceMaterial* material);
/* Hard 0, wire frame 1, flat 2, light 3, texture 4, full 5. */
TOLVANE_API void SetShadingMode(ExposeNode* node, int mode);
/* Mesh handle (ExposeNode_GetMesh). Buffers, filled from index 0: control points 4 doubles each (X, Y, Z, W as
 * stored), polygon sizes and polygon vertices one int each (GetNumberOfPolygons, GetNumberOfPolygonsVertices),
 * normals 4 doubles each, normal indices one int each (only for reference mode 1 index or 2 index to direct),
 * cluster indices and weights one each (GetNumberOfWeights), matrices 16 doubles. Each copy writes exactly what
 * its size query counts; a null buffer with something to write prints a line and writes nothing (polygonSizes
 * may be null). Skins are counted among the skin deformers, clusters within their skin. Material elements and
 * their index arrays are opaque pointers of the scene handle: pass them back unchanged, never free them. */
typedef struct ExposeLayer ExposeLayer;
typedef struct ExposeZozLayerElementUV ExposeZozLayerElementUV;
typedef struct ExposeGeometryElementUV ExposeGeometryElementUV;
typedef struct ExposeLayerElementNormal ExposeLayerElementNormal;
typedef struct ExposeLayerElementMaterial ExposeLayerElementMaterial;
TOLVANE_API int ExposeMesh_GetNumberOfControlPoints(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetControlPoints(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetNumberOfPolygons(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetNumberOfPolygonsVertices(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetPolygonVertexCount(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetLayerCount(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetPolygonVertex(ExposeMesh* mesh, int polygon, int position);
TOLVANE_API int ExposeMesh_GetPolygonSize(ExposeMesh* mesh, int polygon);
TOLVANE_API void ExposeMesh_CopyMeshInformationToBuffers(ExposeMesh* mesh, double* controlPoints, int* polygonSizes,
                                                         int* polygonVertices);
TOLVANE_API int ExposeMesh_GetNumberOfNormals(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetNumberOfNormalReferences(ExposeMesh* mesh);
/* Mapping 0 none, 1 by control point, 2 by polygon vertex, 3 by polygon, 4 by edge, 5 all same; reference 0
 * direct, 1 index, 2 index to direct. */
TOLVANE_API int ExposeMesh_GetNormalMappingMode(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetNormalReferenceMode(ExposeMesh* mesh);
TOLVANE_API void ExposeMesh_CopyNormalsToBuffer(ExposeMesh* mesh, double* normals, int* indices);
TOLVANE_API int ExposeMesh_GetNumberOfSkinDerformers(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetNumberOfClusters(ExposeMesh* mesh, int skin);
TOLVANE_API ExposeNode* ExposeMesh_GetClusterLink(ExposeMesh* mesh, int skin, int cluster);
/* 0 normalize, 1 additive, 2 total one. */
TOLVANE_API int ExposeMesh_GetClusterLinkMode(ExposeMesh* mesh, int skin, int cluster);
TOLVANE_API void ExposeMesh_GetClusterTransformMatrix(ExposeMesh* mesh, int skin, int cluster, double* out);
TOLVANE_API void ExposeMesh_GetClusterTransformLinkMatrix(ExposeMesh* mesh, int skin, int cluster, double* out);
TOLVANE_API int ExposeMesh_GetNumberOfWeights(ExposeMesh* mesh, int skin, int cluster);
TOLVANE_API void ExposeMesh_CopyClusterWeights(ExposeMesh* mesh, int skin, int cluster, int* indices, double* weights);
TOLVANE_API void ExposeMesh_GenerateNormals(ExposeMesh* mesh);
/* Triangles in place of the mesh on every node; every handle on the old mesh, its layers, elements and blend
 * shapes then holds nothing. A mesh that cannot be triangulated stays and this handle is left empty. */
TOLVANE_API void ExposeMesh_Triangulate(ExposeMesh* mesh, ExposeScene* scene);
/* No smoothing: edge smoothing from the normals (mapping 4); edge smoothing: polygon groups (mapping 3). */
TOLVANE_API void ExposeMesh_GenerateSmoothingGroups(ExposeMesh* mesh, ExposeScene* scene);
TOLVANE_API ExposeLayer* ExposeMesh_GetLayerAt(ExposeMesh* mesh, int index);
TOLVANE_API int ExposeMesh_GetElementMaterialCount(ExposeMesh* mesh);
TOLVANE_API void* ExposeMesh_GetElementMaterial(ExposeMesh* mesh, int index);
TOLVANE_API void* ExposeMesh_GetElementMaterialIndexArray(ExposeMesh* mesh, void* materialElement);
TOLVANE_API int ExposeMesh_GetElementMaterialMappingMode(ExposeMesh* mesh, void* materialElement);
TOLVANE_API int ExposeMesh_GetElementMaterialIndicesCount(ExposeMesh* mesh, void* indexArray);
TOLVANE_API int ExposeMesh_GetElementMaterialIndexAt(ExposeMesh* mesh, void* indexArray, int index);
/* The diffuse UV index of layer 0 at the polygon vertex. */
TOLVANE_API int ExposeMesh_GetTextureUVIndex(ExposeMesh* mesh, int polygon, int position);
TOLVANE_API int ExposeMesh_GetElementPolygonGroupCount(ExposeMesh* mesh);
/* Also prints every UV set name on a line of its own. */
TOLVANE_API int ExposeMesh_GetUvSetCount(ExposeMesh* mesh);
TOLVANE_API ExposeGeometryElementUV* ExposeMesh_GetGeometryElementUV(ExposeMesh* mesh, int index);
/* A diffuse UV set of that name; a name in use gives a handle on no element. */
TOLVANE_API ExposeGeometryElementUV* ExposeMesh_CreateElement(ExposeMesh* mesh, char* name);
TOLVANE_API ExposeLayerElementMaterial* ExposeMesh_NewLayerElementMaterial(ExposeMesh* mesh, char* name);
/* The new deformer's index, or -1 when refused. */
TOLVANE_API int ExposeMesh_AddDeformer(ExposeMesh* mesh, ExposeBlendshape* blendShape);
TOLVANE_API bool ExposeMesh_HasSmoothingGroups(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetSmoothingGroupMapping(ExposeMesh* mesh);
TOLVANE_API int ExposeMesh_GetSmoothingGroupByPolygon(ExposeMesh* mesh, int polygon);

/* Layer handle. Vertex colours 4 doubles each (red, green, blue, alpha), whatever the modes; one colour 4 floats.
 * UV types are the texture channels 14 (diffuse) to 30. */
TOLVANE_API int ExposeLayer_GetNumberOfVertexColors(ExposeLayer* layer);
TOLVANE_API int ExposeLayer_GetNumberOfVertexColorChannels(ExposeLayer* layer);
TOLVANE_API void ExposeLayer_GetVertexColorChannels(ExposeLayer* layer, double* out);
TOLVANE_API void ExposeLayer_GetVertexColor(ExposeLayer* layer, int index, float* out);
TOLVANE_API int ExposeLayer_GetLayerIndexAt(ExposeLayer* layer, int index);
TOLVANE_API int ExposeLayer_GetColorMappingMode(ExposeLayer* layer);
TOLVANE_API int ExposeLayer_GetColorRefferenceMode(ExposeLayer* layer);
TOLVANE_API ExposeZozLayerElementUV* ExposeLayer_GetUvs(ExposeLayer* layer);
TOLVANE_API ExposeZozLayerElementUV* ExposeLayer_GetUVs(ExposeLayer* layer, int type);
TOLVANE_API ExposeLayerElementNormal* ExposeLayer_GetNormalsElement(ExposeLayer* layer);
TOLVANE_API void ExposeLayer_SetMaterials(ExposeLayer* layer, ExposeLayerElementMaterial* material);
/* Frees nothing: no function gives out a buffer of colours to free. */
TOLVANE_API void ExposeLayer_DestroyColorsPointer(ExposeLayer* layer, double* buffer);

/* UV element of a layer. One UV 2 floats. Outside the arrays reads give 0 and writes are ignored. */
TOLVANE_API int ExposeZozLayerElementUV_GetMappingMode(ExposeZozLayerElementUV* uvs);
TOLVANE_API int ExposeZozLayerElementUV_GetReferenceMode(ExposeZozLayerElementUV* uvs);
TOLVANE_API void ExposeZozLayerElementUV_SetMappingMode(ExposeZozLayerElementUV* uvs, int mode);
TOLVANE_API void ExposeZozLayerElementUV_SetReferenceMode(ExposeZozLayerElementUV* uvs, int mode);
TOLVANE_API int ExposeZozLayerElementUV_GetDirectArrayLength(ExposeZozLayerElementUV* uvs);
TOLVANE_API void ExposeZozLayerElementUV_GetDirectArrayAt(ExposeZozLayerElementUV* uvs, int index, float* out);
TOLVANE_API void ExposeZozLayerElementUV_AddToDirectArray(ExposeZozLayerElementUV* uvs, float u, float v);
TOLVANE_API int ExposeZozLayerElementUV_GetIndexArrayAt(ExposeZozLayerElementUV* uvs, int index);
/* A negative count counts as 0. */
TOLVANE_API void ExposeZozLayerElementUV_SetIndexArrayCount(ExposeZozLayerElementUV* uvs, int count);
TOLVANE_API void ExposeZozLayerElementUV_SetIndexArrayAt(ExposeZozLayerElementUV* uvs, int index, int value);

/* UV set of a mesh. Direct array 2 doubles a UV, index array one int an entry; CopyToBuffer copies both arrays
 * whatever the modes, CopyFromBuffer replaces each array whose count is positive. */
TOLVANE_API int ExposeGeometryElementUV_GetMappingMode(ExposeGeometryElementUV* uvs);
TOLVANE_API int ExposeGeometryElementUV_GetReferenceMode(ExposeGeometryElementUV* uvs);
TOLVANE_API void ExposeGeometryElementUV_SetMappingMode(ExposeGeometryElementUV* uvs, int mode);
TOLVANE_API void ExposeGeometryElementUV_SetReferenceMode(ExposeGeometryElementUV* uvs, int mode);
TOLVANE_API int ExposeGeometryElementUV_GetDirectArrayLength(ExposeGeometryElementUV* uvs);
TOLVANE_API int ExposeGeometryElementUV_GetIndexArrayLength(ExposeGeometryElementUV* uvs);
TOLVANE_API void ExposeGeometryElementUV_GetDirectArrayAt(ExposeGeometryElementUV* uvs, int index, float* out);
TOLVANE_API int ExposeGeometryElementUV_GetIndexArrayAt(ExposeGeometryElementUV* uvs, int index);
TOLVANE_API void ExposeGeometryElementUV_CopyToBuffer(ExposeGeometryElementUV* uvs, double* direct, int* indices);
TOLVANE_API void ExposeGeometryElementUV_CopyFromBuffer(ExposeGeometryElementUV* uvs, int directCount, double* direct,
                                                        int indexCount, int* indices);
TOLVANE_API void ExposeGeometryElementUV_DirectArrayAdd(ExposeGeometryElementUV* uvs, float* in);
TOLVANE_API void ExposeGeometryElementUV_IndexArraySetCount(ExposeGeometryElementUV* uvs, int count);
TOLVANE_API void ExposeGeometryElementUV_IndexArraySetAt(ExposeGeometryElementUV* uvs, int index, int value);

/* Normal element. Direct array 4 doubles a normal; one normal read as 3 doubles; an added normal is 3 floats and
 * gets W 1. */
TOLVANE_API int ExposeLayerElementNormal_GetMappingMode(ExposeLayerElementNormal* normals);
TOLVANE_API int ExposeLayerElementNormal_GetReferenceMode(ExposeLayerElementNormal* normals);
TOLVANE_API void ExposeLayerElementNormal_SetMappingMode(ExposeLayerElementNormal* normals, int mode);
TOLVANE_API void ExposeLayerElementNormal_SetReferenceMode(ExposeLayerElementNormal* normals, int mode);
TOLVANE_API int ExposeLayerElementNormal_GetDirectArrayLength(ExposeLayerElementNormal* normals);
TOLVANE_API int ExposeLayerElementNormal_GetIndexArrayLength(ExposeLayerElementNormal* normals);
TOLVANE_API void ExposeLayerElementNormal_GetDirectArrayAt(ExposeLayerElementNormal* normals, int index, double* out);
TOLVANE_API int ExposeLayerElementNormal_GetIndexArrayAt(ExposeLayerElementNormal* normals, int index);
TOLVANE_API void ExposeLayerElementNormal_CopyToBuffer(ExposeLayerElementNormal* normals, double* direct, int* indices);
TOLVANE_API void ExposeLayerElementNormal_CopyFromBuffer(ExposeLayerElementNormal* normals, int directCount,
                                                         double* direct, int indexCount, int* indices);
TOLVANE_API void ExposeLayerElementNormal_DirectArrayAdd(ExposeLayerElementNormal* normals, float* in);
TOLVANE_API void ExposeLayerElementNormal_IndexArraySetCount(ExposeLayerElementNormal* normals, int count);
TOLVANE_API void ExposeLayerElementNormal_IndexArraySetAt(ExposeLayerElementNormal* normals, int index, int value);

/* Material element made by ExposeMesh_NewLayerElementMaterial: in no layer (ExposeLayer_SetMaterials places it),
 * mapping none and reference direct until set. */
TOLVANE_API void ExposeElementMaterial_SetMappingMode(ExposeLayerElementMaterial* material, int mode);
TOLVANE_API void ExposeElementMaterial_SetReferenceMode(ExposeLayerElementMaterial* material, int mode);
TOLVANE_API void ExposeElementMaterial_AddToIndexArray(ExposeLayerElementMaterial* material, int materialIndex);

/* Materials (ExposeNode_GetMaterialAt, or made by ExposeSurfaceMaterialLambert_New and _Phong_New on the scene
 * handle's manager, in no scene until ExposeNode_AddMaterial). A Lambert or Phong handle may be passed wherever a
 * material handle is taken (cast it). Colours 3 floats (red, green, blue), nothing clamped; a Phong is a Lambert.
 * Texture channels 0 to 16: DiffuseColor, DiffuseFactor, EmissiveColor, EmissiveFactor, AmbientColor,
 * AmbientFactor, SpecularColor, SpecularFactor, ShininessExponent, NormalMap, Bump, TransparentColor,
 * TransparencyFactor, ReflectionColor, ReflectionFactor, DisplacementColor, VectorDisplacementColor. The texture
 * setters trust the two flags: with neither they do nothing. A null handle answers as one without material. */
typedef struct ExposeSurfaceMaterialLambert ExposeSurfaceMaterialLambert;
typedef struct ExposeSurfaceMaterialPhong ExposeSurfaceMaterialPhong;
typedef struct ExposeZozFileTexture ExposeZozFileTexture;
typedef struct ExposeZozProperty ExposeZozProperty;
TOLVANE_API int ExposeSurfMat_GetMaterialNameLength(ExposeSurfaceMaterial* material);
TOLVANE_API bool ExposeSurfMat_GetMaterialName(ExposeSurfaceMaterial* material, char* buffer, int size);
TOLVANE_API bool ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(ExposeSurfaceMaterial* material);
TOLVANE_API bool ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(ExposeSurfaceMaterial* material);
TOLVANE_API void ExposeSurfMat_GetAmbientColor(ExposeSurfaceMaterial* material, float* out);
TOLVANE_API void ExposeSurfMat_GetDiffuseColor(ExposeSurfaceMaterial* material, float* out);
TOLVANE_API void ExposeSurfMat_GetEmissive(ExposeSurfaceMaterial* material, float* out);
TOLVANE_API void ExposeSurfMat_GetSpecular(ExposeSurfaceMaterial* material, float* out);
TOLVANE_API void ExposeSurfMat_GetReflection(ExposeSurfaceMaterial* material, float* out);
TOLVANE_API float ExposeSurfMat_GetTransparencyFactor(ExposeSurfaceMaterial* material);
TOLVANE_API float ExposeSurfMat_GetShininess(ExposeSurfaceMaterial* material);
TOLVANE_API float ExposeSurfMat_GetSpecularFactor(ExposeSurfaceMaterial* material);
TOLVANE_API float ExposeSurfMat_GetReflectionFactor(ExposeSurfaceMaterial* material);
/* 17 with a material. */
TOLVANE_API int ExposeSurfMat_GetTextureCount(ExposeSurfaceMaterial* material);
/* A handle also for a channel the material lacks: it then reports itself invalid. */
TOLVANE_API ExposeZozProperty* ExposeSurfMat_GetPropertyAt(ExposeSurfaceMaterial* material, int channel);
TOLVANE_API void ExposeSurfMat_SetBaseTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture,
                                              bool isPhong, bool isLambert);
TOLVANE_API void ExposeSurfMat_SetNormalTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture,
                                                bool isPhong, bool isLambert);
TOLVANE_API void ExposeSurfMat_SetEmissiveTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture,
                                                  bool isPhong, bool isLambert);
/* Only with isPhong. */
TOLVANE_API void ExposeSurfMat_SetSpecularTexture(ExposeSurfaceMaterial* material, ExposeZozFileTexture* texture,
                                                  bool isPhong, bool isLambert);
TOLVANE_API ExposeSurfaceMaterialLambert* ExposeSurfaceMaterialLambert_New(ExposeScene* scene, char* name);
TOLVANE_API void ExposeSurfaceMaterialLambert_SetEmissive(ExposeSurfaceMaterialLambert* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialLambert_SetDiffuse(ExposeSurfaceMaterialLambert* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialLambert_SetAmbient(ExposeSurfaceMaterialLambert* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialLambert_SetTransparencyFactor(ExposeSurfaceMaterialLambert* material,
                                                                    float factor);
TOLVANE_API ExposeSurfaceMaterialPhong* ExposeSurfaceMaterialPhong_New(ExposeScene* scene, char* name);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetEmissive(ExposeSurfaceMaterialPhong* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetDiffuse(ExposeSurfaceMaterialPhong* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetAmbient(ExposeSurfaceMaterialPhong* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetTransparencyFactor(ExposeSurfaceMaterialPhong* material, float factor);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetSpecular(ExposeSurfaceMaterialPhong* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetReflection(ExposeSurfaceMaterialPhong* material, float* rgb);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetShininess(ExposeSurfaceMaterialPhong* material, float value);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetSpecularFactor(ExposeSurfaceMaterialPhong* material, float factor);
TOLVANE_API void ExposeSurfaceMaterialPhong_SetReflectionFactor(ExposeSurfaceMaterialPhong* material, float factor);

/* File texture made on the scene handle's manager. Use, mapping type and material use are passed through as the
 * engine's values; translation, scale and rotation 2 floats (U, V), the rotation's third angle 0. */
TOLVANE_API ExposeZozFileTexture* ExposeZozFileTexture_New(ExposeScene* scene, char* name);
TOLVANE_API void ExposeZozFileTexture_SetFileName(ExposeZozFileTexture* texture, char* fileName);
TOLVANE_API void ExposeZozFileTexture_SetTextureUse(ExposeZozFileTexture* texture, int use);
TOLVANE_API void ExposeZozFileTexture_SetMappingType(ExposeZozFileTexture* texture, int type);
TOLVANE_API void ExposeZozFileTexture_SetMaterialUse(ExposeZozFileTexture* texture, int use);
TOLVANE_API void ExposeZozFileTexture_SetSwapUV(ExposeZozFileTexture* texture, bool swap);
TOLVANE_API void ExposeZozFileTexture_SetTranslation(ExposeZozFileTexture* texture, float* uv);
TOLVANE_API void ExposeZozFileTexture_SetScale(ExposeZozFileTexture* texture, float* uv);
TOLVANE_API void ExposeZozFileTexture_SetRotation(ExposeZozFileTexture* texture, float* uv);

/* Texture channel of a material. Textures leave as opaque pointers of the scene handle: pass them back
 * unchanged; any other pointer answers as null. The strings are the engine's: do not free them. */
TOLVANE_API bool ExposeZozProperty_IsValid(ExposeZozProperty* property);
TOLVANE_API const char* ExposeZozProperty_GetTextureType(ExposeZozProperty* property);
TOLVANE_API int ExposeZozProperty_GetTextureSrcObjectCount(ExposeZozProperty* property);
TOLVANE_API void* ExposeZozProperty_GetTextureGetSrcObject(ExposeZozProperty* property, int index);
TOLVANE_API void* ExposeZozProperty_GetLayeredTextureGetSrcObject(ExposeZozProperty* property, int index);
TOLVANE_API bool ExposeZozProperty_IsFileTexture(ExposeZozProperty* property, void* texture);
TOLVANE_API void* ExposeZozProperty_GetTextureAsTextureFile(ExposeZozProperty* property, void* texture);
/* The file name relative to the scene file; empty for a texture named only through SetFileName. */
TOLVANE_API const char* ExposeZozProperty_GetFileTextureFileName(ExposeZozProperty* property, void* fileTexture);

/* Animation: stacks (ExposeScene_GetAnimationStackAtIndex), their layers, curves (the node's curve queries) and
 * keys. Times are whole milliseconds, truncated toward zero; interpolation 2 constant, 4 linear, 8 cubic. Key
 * buffers hold ExposeAnimationCurve_GetNumberOfKeys entries each. A key handle is a copy taken when it was made;
 * a null key handle prints "ERROR: <function> handle is null". */
typedef struct ExposeAnimationCurveKey ExposeAnimationCurveKey;
TOLVANE_API int ExposeAnimationStack_GetNumberOfAnimationLayers(ExposeAnimationStack* stack);
TOLVANE_API ExposeAnimationLayer* ExposeAnimationStack_GetAnimationLayerAtIndex(ExposeAnimationStack* stack, int index);
TOLVANE_API int ExposeAnimationStack_GetLengthOfName(ExposeAnimationStack* stack);
TOLVANE_API bool ExposeAnimationStack_CopyNameToBuffer(ExposeAnimationStack* stack, char* buffer, int size);
TOLVANE_API int ExposeAnimationLayer_GetLengthOfName(ExposeAnimationLayer* layer);
TOLVANE_API bool ExposeAnimationLayer_CopyNameToBuffer(ExposeAnimationLayer* layer, char* buffer, int size);
TOLVANE_API int ExposeAnimationCurve_GetNumberOfKeys(ExposeAnimationCurve* curve);
TOLVANE_API ExposeAnimationCurveKey* ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(ExposeAnimationCurve* curve,
                                                                                      int index);
/* A null array is skipped, the others written. */
TOLVANE_API void ExposeAnimationCurve_CopyKeyDataToBuffer(ExposeAnimationCurve* curve, long long* timesMs,
                                                          float* values, signed char* interpolations);
TOLVANE_API long long ExposeAnimationCurveKey_GetTimeInMilliseconds(ExposeAnimationCurveKey* key);
TOLVANE_API float ExposeAnimationCurveKey_GetValue(ExposeAnimationCurveKey* key);
TOLVANE_API int ExposeAnimationCurveKey_GetInterpolationMethod(ExposeAnimationCurveKey* key);

/* Blend shapes. A mesh seen as geometry (ExposeZozGeometry_New), its blend-shape deformers, their channels and
 * target shapes; built with ExposeScene_CreateShape, _CreateBlendshapeChannel, _CreateBlendShape and
 * ExposeMesh_AddDeformer. Deformer type 1 skin, 2 blend shape, 3 vertex cache, 0 every deformer. Shape points and
 * normals 4 doubles each, indices one int each; one point read 3 floats, one written 3 doubles. ExposeBlendshape_New
 * takes only a deformer pointer this scene handle gave out. The handles of a mesh replaced under them hold
 * nothing afterwards. */
typedef struct ExposeZozGeometry ExposeZozGeometry;
TOLVANE_API ExposeZozGeometry* ExposeZozGeometry_New(ExposeMesh* mesh);
TOLVANE_API int ExposeZozGeometry_GetDeformerTypeCount(ExposeZozGeometry* geometry, int type);
TOLVANE_API ExposeBlendshape* ExposeZozGeometry_GetBlendshapeDeformer(ExposeZozGeometry* geometry, int index);
/* 4 for a mesh, 1 without geometry. */
TOLVANE_API int ExposeZozGeometry_GetAttributeType(ExposeZozGeometry* geometry);
TOLVANE_API ExposeBlendshape* ExposeBlendshape_New(void* deformer, ExposeScene* scene);
TOLVANE_API int ExposeBlendshape_GetShapeNameLength(ExposeBlendshape* blendShape);
TOLVANE_API bool ExposeBlendshape_GetShapeName(ExposeBlendshape* blendShape, char* buffer, int size);
TOLVANE_API int ExposeBlendshape_GetShapeChannelCount(ExposeBlendshape* blendShape);
TOLVANE_API ExposeBlendshapeChannel* ExposeBlendshape_GetShapeChannel(ExposeBlendshape* blendShape, int index);
TOLVANE_API bool ExposeBlendshape_AddBlendshapeChannel(ExposeBlendshape* blendShape, ExposeBlendshapeChannel* channel);
TOLVANE_API int ExposeBlendshapeChannel_GetBlendshapeNameLength(ExposeBlendshapeChannel* channel);
TOLVANE_API bool ExposeBlendshapeChannel_GetBlendshapeName(ExposeBlendshapeChannel* channel, char* buffer, int size);
TOLVANE_API float ExposeBlendshapeChannel_GetDeformValue(ExposeBlendshapeChannel* channel);
/* 0 to 100 inclusive; anything else is refused. */
TOLVANE_API void ExposeBlendshapeChannel_SetDeformValue(ExposeBlendshapeChannel* channel, double percent);
TOLVANE_API int ExposeBlendshapeChannel_GetTargetShapeCount(ExposeBlendshapeChannel* channel);
TOLVANE_API ExposeShape* ExposeBlendshapeChannel_GetTargetShape(ExposeBlendshapeChannel* channel, int index);
/* True also for a shape without base geometry. */
TOLVANE_API bool ExposeBlendshapeChannel_IsTargetShapeAbsolute(ExposeBlendshapeChannel* channel, int index);
TOLVANE_API void ExposeBlendshapeChannel_SetTargetShapeAbsolute(ExposeBlendshapeChannel* channel, int index,
                                                                bool absolute);
TOLVANE_API float ExposeBlendshapeChannel_GetWeights(ExposeBlendshapeChannel* channel, int index);
/* A negative count is ignored; new weights are 0. */
TOLVANE_API void ExposeBlendshapeChannel_SetWeightsCount(ExposeBlendshapeChannel* channel, int count);
/* Sets the shape's absolute mode, then appends the full weight and connects the shape. */
TOLVANE_API bool ExposeBlendshapeChannel_AddTargetShape(ExposeBlendshapeChannel* channel, ExposeShape* shape,
                                                        double fullWeight, bool absolute);
TOLVANE_API int ExposeShape_GetShapeNameLength(ExposeShape* shape);
TOLVANE_API bool ExposeShape_GetShapeName(ExposeShape* shape, char* buffer, int size);
TOLVANE_API int ExposeShape_GetControlPointsCount(ExposeShape* shape);
/* 0, 0, 0 outside the points, and true. */
TOLVANE_API bool ExposeShape_GetControlPointAt(ExposeShape* shape, int index, float* out);
TOLVANE_API bool ExposeShape_GetControlPointBuffer(ExposeShape* shape, double* out);
TOLVANE_API void ExposeShape_InitControlPoints(ExposeShape* shape, int count);
/* Stored with W 1; an index past the end grows the points to index + 1. */
TOLVANE_API void ExposeShape_SetControlPointAt(ExposeShape* shape, double* in, int index);
/* As many points as the shape has (InitControlPoints first), then indexCount base indices when it is 1 or more. */
TOLVANE_API void ExposeShape_SetControlPointBuffer(ExposeShape* shape, double* points, int indexCount, int* indices);
/* Normals by control point for a count of 0 or less or equal to the point count, else by polygon vertex. */
TOLVANE_API void ExposeShape_SetNormalsBuffer(ExposeShape* shape, int count, double* normals);
/* The normal count of layer 0; indices only when the normals are not direct. */
TOLVANE_API int ExposeShape_GetNormalsBuffer(ExposeShape* shape, double* normals, int* indices);
TOLVANE_API ExposeLayerElementNormal* ExposeShape_CreateElementNormal(ExposeShape* shape);
TOLVANE_API int ExposeShape_GetLayerCount(ExposeShape* shape);
TOLVANE_API ExposeLayer* ExposeShape_GetLayerAt(ExposeShape* shape, int index);
/* Animated-scene builder. CloneAnimator_New makes a scene of its own (Y up, odd parity, left-handed, one stack
 * with the layer "Base_Layer") and sets the process-wide time mode from the frame rate; CloneAnimator_NewFromScene
 * edits the scene of a loaded handle, which the host destroys after the builder. Nodes are declared under the
 * host's index and found by the unique id SetNode returns (parent 0 is the root). Quaternions are X, Y, Z, W;
 * key times are milliseconds; interpolation 1 constant, 3 linear, anything else cubic. A null array skips its
 * channel, a null name or prefix counts as empty. Export converts the scene in place to Y up, right-handed. */
typedef struct CloneAnimator CloneAnimator;
TOLVANE_API CloneAnimator* CloneAnimator_New(double frameRate, double unitScaleFactor, double unitMultiplier,
                                             const char* animStackName);
TOLVANE_API CloneAnimator* CloneAnimator_NewFromScene(ExposeScene* scene);
/* Null does nothing. A builder's own scene handle goes with it. */
TOLVANE_API void CloneAnimator_Destroy(CloneAnimator* animator);
/* The builder's scene handle, with its capture flag set; not a new object. */
TOLVANE_API ExposeScene* CloneAnimator_GetExposeScenePtr(CloneAnimator* animator, bool redirectStdHandles);
/* Skeleton type 0 root, 1 limb, 2 limb node, 3 effector; negative for no skeleton. */
TOLVANE_API unsigned long long CloneAnimator_SetNode(CloneAnimator* animator, unsigned long long parentId, char* name,
                                                     char* namePrefix, int hostIndex, int skeletonType);
/* Translation 3, rotation quaternion 4, scaling 3. */
TOLVANE_API void CloneAnimator_SetNodeTransform(CloneAnimator* animator, unsigned long long nodeId, double* translation,
                                                double* rotation, double* scaling);
/* Rotation order 0 XYZ to 5 ZYX, negative for rotation off; also resets the node's children. */
TOLVANE_API void CloneAnimator_SetNodeDOF(CloneAnimator* animator, unsigned long long nodeId, int rotationOrder,
                                          double* preRotation);
/* Meshes, skins and poses. Points and normals are 4 doubles each (X, Y, Z, W), UVs 2; a polygon vertex is a
 * control-point index. Mapping 0 none, 1 by control point, 2 by polygon vertex, 3 by polygon, 4 by edge, 5 all
 * same; reference 0 direct, 1 index, 2 index to direct (indices then follow the mapping's count). Arrays are read
 * within the given counts only: a negative count, a missing array, a vertex outside the points or an index
 * outside the direct array refuses the call with one line. A skin pair outside the mesh's points is left out;
 * link modes may be null (normalize). Matrices are 16 doubles, row by row. Create a bind pose before the skin. */
TOLVANE_API void CloneAnimator_CreatePolygonMeshAtNode(CloneAnimator* animator, int controlPointCount,
                                                       double* controlPoints, int polygonCount, int* polygonSizes,
                                                       int* polygonVertices, unsigned long long nodeId);
TOLVANE_API void CloneAnimator_CreateTriangleMeshAtNode(CloneAnimator* animator, int controlPointCount,
                                                        double* controlPoints, int triangleCount, int* polygonVertices,
                                                        unsigned long long nodeId);
TOLVANE_API void CloneAnimator_AppendNormalsToMeshAtNode(CloneAnimator* animator, unsigned long long nodeId,
                                                         int mappingMode, int referenceMode, int normalCount,
                                                         double* normals, int* indices);
/* Mapping 1 or 2 only; a second call refills the set "DiffuseUV". */
TOLVANE_API void CloneAnimator_AppendUVToMeshAtNode(CloneAnimator* animator, unsigned long long nodeId, int mappingMode,
                                                    int referenceMode, int uvCount, double* uvs, int* indices);
/* Type 1 (limb) sets the length, any other the size. */
TOLVANE_API void CloneAnimator_SetSkeletonAtNode(CloneAnimator* animator, unsigned long long nodeId, int skeletonType,
                                                 double sizeOrLength);
TOLVANE_API void CloneAnimator_AppendSkinningToMeshAtNode(CloneAnimator* animator, unsigned long long meshNodeId,
                                                          int boneCount, unsigned long long* boneIds, int* linkModes,
                                                          int* weightCounts, int* indices, double* weights);
/* True when the scene lists the new bind pose. */
TOLVANE_API bool CloneAnimator_CreateBindPoseForMesh(CloneAnimator* animator, unsigned long long meshNodeId,
                                                     int boneCount, unsigned long long* boneIds);
/* The new pose's index, or -1. */
TOLVANE_API int CloneAnimator_CreatePose(CloneAnimator* animator, char* name, bool isBindPose);
TOLVANE_API void CloneAnimator_AddPoseTransform(CloneAnimator* animator, int poseIndex, unsigned long long nodeId,
                                                double* matrix);
TOLVANE_API void CloneAnimator_AddKeyBegin(CloneAnimator* animator, unsigned long long nodeId, int translationCount,
                                           int rotationCount, int scalingCount);
TOLVANE_API void CloneAnimator_AddKey(CloneAnimator* animator, unsigned long long nodeId, double timeMs,
                                      double* translation, double* rotation, double* scaling, int interpolation,
                                      bool keyTranslation, bool keyRotation, bool keyScaling, bool reduce);
/* Overwrites key keyIndex; a curve without that key is left alone. */
TOLVANE_API void CloneAnimator_SetKey(CloneAnimator* animator, unsigned long long nodeId, int keyIndex, double timeMs,
                                      double* translation, double* rotation, double* scaling, int interpolation);
TOLVANE_API void CloneAnimator_AddKeyEnd(CloneAnimator* animator, unsigned long long nodeId);
/* The Euler angles (degrees, XYZ) nearest the reference that give the rotation's orientation. */
TOLVANE_API void Utility_ContinuesRotation(float* result, float* rotation, float* reference);
/* Writer index 0 ZOZ 7 binary, 1 ASCII, 2 enciphered, 3 to 5 the same for ZOZ 6, outside: ASCII. The version
 * (for instance "ZOZ202000") may be null; the three flags and the number before embedMedia play no part. */
TOLVANE_API bool CloneAnimator_Export(CloneAnimator* animator, int writerIndex, char* path, char* fileVersion,
                                      bool unused1, bool unused2, bool unused3, int unused4, bool embedMedia);
/* Moves the pre-rotations set by SetNodeDOF to where files carry them; both arguments play no part. */
TOLVANE_API void CloneAnimator_ConvertPivotAnimation(CloneAnimator* animator, double unused1, bool unused2);
/* The skeleton and its animation as a BVH motion file. Root name null or empty: the scene's root node is the root
 * joint, else the first child of the node of that name. Frames (end - start) / frameTime, truncated, from start
 * (seconds); position channels down to maxDepth (negative: every depth); positions and offsets times scale (0 or
 * less: 100). 1 written; -1 without a root joint with children, or when the file cannot be created or written. */
TOLVANE_API int CloneAnimator_ExportBVH(CloneAnimator* animator, char* rootName, double frameTime, double startTime,
                                        double endTime, char* path, int maxDepth, double scale);
/* A key (time in milliseconds, value 0 to 100, cubic) on the curve of the channel of that name of the node's
 * mesh's blend shape blendShapeIndex. */
TOLVANE_API void CloneAnimator_AddBlendAnimation(CloneAnimator* animator, unsigned long long nodeId, char* channelName,
                                                 int blendShapeIndex, float timeMs, float value);
/* Copies the mesh of the first child of the file's root, with its blend shapes, as the node name under the first
 * child of the builder's root (CreateHead) or under the named node; placed at (0, 160, 0), turned (0, 0, 180). */
TOLVANE_API void CloneAnimator_CreateHead(CloneAnimator* animator, char* path, char* name);
TOLVANE_API void CloneAnimator_CreateHeadAtNode(CloneAnimator* animator, char* path, char* parentName, char* name);
/* The sample blend shape: a mesh "Pyramid" under the node "root" with one channel keyed 0, 100, 0 at 0, 1, 2 s.
 * The argument plays no part. */
TOLVANE_API void CloneAnimator_SetCurve(CloneAnimator* animator, char* unused);
TOLVANE_API void CloneAnimator_SetBlendshape(CloneAnimator* animator, char* unused);
/* The first deformer of the root node's mesh (null without), for ExposeBlendshape_New; the doubles play no part. */
TOLVANE_API void* CloneAnimator_SetCurveValue(CloneAnimator* animator, double unused1, double unused2);
TOLVANE_API void* CloneAnimator_SetBlendshapeValue(CloneAnimator* animator, double unused1, double unused2);

#ifdef __cplusplus
}
#endif

#endif
