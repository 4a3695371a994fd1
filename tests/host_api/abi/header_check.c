/* The C interface header on its own, compiled as C99 and as C++ with every warning an error. */
#include "tolvane.h"

/* The node handle's functions with the exact types a host binds them by; a changed signature fails to compile. */
static int node_signatures(void)
{
    /* Each initializer acts as a comparison: a function's address fits a pointer of its own type,
       so a changed return type or parameter no longer matches. C++ refuses that outright, and in C
       the diagnostic becomes an error in this build. Nothing is called here, so no node is needed. */
    int (*childCount)(ExposeNode*) = ExposeNode_GetChildCount;
    ExposeNode* (*childAt)(ExposeNode*, int) = ExposeNode_GetChildAtIndex;
    int (*nameLength)(ExposeNode*) = ExposeNode_GetLengthOfName;
    /* The name bool has to come through the interface header, as this file includes nothing else
       and C99 does not know it without stdbool.h. Its size commonly differs from that of int, so a
       host's binding depends on which one is declared. */
    bool (*copyName)(ExposeNode*, char*, int) = ExposeNode_CopyNameToBuffer;
    void (*localTransform)(ExposeNode*, double*) = ExposeNode_CopyLocalTransformToBuffer;
    bool (*rotationActive)(ExposeNode*) = ExposeNode_GetIsRotationPropertyActive;
    /* The three functions from here on share one shape, so exchanging two of their names would
       still compile; the types guard the signature, not the pairing. */
    void (*prePost)(ExposeNode*, double*, int) = ExposeNode_CopyPrePostRotationToBuffer;
    void (*geometric)(ExposeNode*, double*, int) = ExposeNode_CopyGeometricTransformationToBuffer;
    void (*pivots)(ExposeNode*, double*, int) = ExposeNode_CopyPivotTransformationToBuffer;
    int (*rotationOrder)(ExposeNode*, int) = ExposeNode_GetRotationOrder;
    /* The node and the layer are different handle types, so exchanging these two parameters in the
       header would be caught. */
    ExposeAnimationCurve* (*translationCurve)(ExposeNode*, ExposeAnimationLayer*, int) =
        ExposeNode_GetLclTranslationCurve;
    ExposeAnimationCurve* (*rotationCurve)(ExposeNode*, ExposeAnimationLayer*, int) = ExposeNode_GetLclRotationCurve;
    ExposeAnimationCurve* (*scaleCurve)(ExposeNode*, ExposeAnimationLayer*, int) = ExposeNode_GetLclScaleCurve;
    /* This type has at least 64 bits, while unsigned long has 32 on 64-bit Windows. The builder
       functions checked further down take their ids in the same type. */
    unsigned long long (*uniqueId)(ExposeNode*) = ExposeNode_GetUniqueID;
    ExposeMesh* (*mesh)(ExposeNode*) = ExposeNode_GetMesh;
    bool (*isBone)(ExposeNode*) = ExposeNode_IsSkeletonBone;
    int (*skeletonType)(ExposeNode*) = ExposeNode_GetSkeletonType;
    double (*skeletonSize)(ExposeNode*) = ExposeNode_GetSkeletonSize;
    double (*skeletonLength)(ExposeNode*) = ExposeNode_GetSkeletonLength;
    void (*global)(ExposeNode*, double*) = ExposeNode_EvaluateGlobalTransform;
    void (*local)(ExposeNode*, double*) = ExposeNode_EvaluateLocalTransform;
    void (*localAt)(ExposeNode*, double*, double) = ExposeNode_EvaluateLocalTransformAtTime;
    void (*translation)(ExposeNode*, double*) = ExposeNode_GetLocalTranslation;
    void (*scaling)(ExposeNode*, double*) = ExposeNode_GetLocalScaling;
    int (*materialCount)(ExposeNode*) = ExposeNode_GetMaterialCount;
    ExposeSurfaceMaterial* (*materialAt)(ExposeNode*, int) = ExposeNode_GetMaterialAt;
    void (*addMaterial)(ExposeNode*, ExposeSurfaceMaterial*) = ExposeNode_AddMaterial;
    void (*shading)(ExposeNode*, int) = SetShadingMode;
    /* Reading each pointer keeps it from counting as an unused variable, which would stop a build
       that treats warnings as errors. The address of an existing function is not null, so the
       result is 1. */
    return childCount && childAt && nameLength && copyName && localTransform && rotationActive && prePost &&
           geometric && pivots && rotationOrder && translationCurve && rotationCurve && scaleCurve && uniqueId &&
           mesh && isBone && skeletonType && skeletonSize && skeletonLength && global && local && localAt &&
           translation && scaling && materialCount && materialAt && addMaterial && shading;
}

/* The mesh, layer and layer-element handles' functions with their exact types. */
static int mesh_signatures(void)
{
    int (*points)(ExposeMesh*) = ExposeMesh_GetNumberOfControlPoints;
    void (*copyMesh)(ExposeMesh*, double*, int*, int*) = ExposeMesh_CopyMeshInformationToBuffers;
    void (*copyNormals)(ExposeMesh*, double*, int*) = ExposeMesh_CopyNormalsToBuffer;
    ExposeNode* (*link)(ExposeMesh*, int, int) = ExposeMesh_GetClusterLink;
    void (*matrix)(ExposeMesh*, int, int, double*) = ExposeMesh_GetClusterTransformMatrix;
    void (*weights)(ExposeMesh*, int, int, int*, double*) = ExposeMesh_CopyClusterWeights;
    ExposeLayer* (*layerAt)(ExposeMesh*, int) = ExposeMesh_GetLayerAt;
    void (*triangulate)(ExposeMesh*, ExposeScene*) = ExposeMesh_Triangulate;
    void (*smoothingGroups)(ExposeMesh*, ExposeScene*) = ExposeMesh_GenerateSmoothingGroups;
    /* The result is void*, and the two index functions below take void* as well. Object pointers
       convert to void* silently, so the compiler would not notice a handle of another kind at a
       call. */
    void* (*material)(ExposeMesh*, int) = ExposeMesh_GetElementMaterial;
    void* (*indexArray)(ExposeMesh*, void*) = ExposeMesh_GetElementMaterialIndexArray;
    int (*indexAt)(ExposeMesh*, void*, int) = ExposeMesh_GetElementMaterialIndexAt;
    /* The text parameter is char* without const. A const char* would suit callers but makes
       another function type and fails here; in C++ a string literal needs a writable copy first. */
    ExposeGeometryElementUV* (*create)(ExposeMesh*, char*) = ExposeMesh_CreateElement;
    ExposeLayerElementMaterial* (*newMaterial)(ExposeMesh*, char*) = ExposeMesh_NewLayerElementMaterial;
    int (*addDeformer)(ExposeMesh*, ExposeBlendshape*) = ExposeMesh_AddDeformer;
    bool (*smoothing)(ExposeMesh*) = ExposeMesh_HasSmoothingGroups;
    void (*colors)(ExposeLayer*, double*) = ExposeLayer_GetVertexColorChannels;
    /* The elements are float here and double in the function above. A host that used one buffer
       type for both would misread the values. */
    void (*color)(ExposeLayer*, int, float*) = ExposeLayer_GetVertexColor;
    int (*reference)(ExposeLayer*) = ExposeLayer_GetColorRefferenceMode;
    /* GetUvs and GetUVs differ in case and in the int parameter. C has no overloading, so these
       are two symbols, and a lookup by name must match the case. */
    ExposeZozLayerElementUV* (*uvs)(ExposeLayer*) = ExposeLayer_GetUvs;
    ExposeZozLayerElementUV* (*uvsOf)(ExposeLayer*, int) = ExposeLayer_GetUVs;
    void (*setMaterials)(ExposeLayer*, ExposeLayerElementMaterial*) = ExposeLayer_SetMaterials;
    void (*destroyColors)(ExposeLayer*, double*) = ExposeLayer_DestroyColorsPointer;
    void (*uvAt)(ExposeZozLayerElementUV*, int, float*) = ExposeZozLayerElementUV_GetDirectArrayAt;
    void (*uvAdd)(ExposeZozLayerElementUV*, float, float) = ExposeZozLayerElementUV_AddToDirectArray;
    void (*uvTo)(ExposeGeometryElementUV*, double*, int*) = ExposeGeometryElementUV_CopyToBuffer;
    /* Ints and arrays alternate in this list. Exchanging the two ints at a call would compile, so
       hosts depend on this order staying fixed. */
    void (*uvFrom)(ExposeGeometryElementUV*, int, double*, int, int*) = ExposeGeometryElementUV_CopyFromBuffer;
    void (*uvDirectAdd)(ExposeGeometryElementUV*, float*) = ExposeGeometryElementUV_DirectArrayAdd;
    void (*normalAt)(ExposeLayerElementNormal*, int, double*) = ExposeLayerElementNormal_GetDirectArrayAt;
    void (*normalFrom)(ExposeLayerElementNormal*, int, double*, int, int*) = ExposeLayerElementNormal_CopyFromBuffer;
    void (*normalAdd)(ExposeLayerElementNormal*, float*) = ExposeLayerElementNormal_DirectArrayAdd;
    void (*materialIndex)(ExposeLayerElementMaterial*, int) = ExposeElementMaterial_AddToIndexArray;
    /* A pointer added above needs an entry in this list too, or it counts as unused. */
    return points && copyMesh && copyNormals && link && matrix && weights && layerAt && material && indexArray &&
           indexAt && create && newMaterial && addDeformer && smoothing && colors && color && reference && uvs &&
           uvsOf && setMaterials && destroyColors && uvAt && uvAdd && uvTo && uvFrom && uvDirectAdd && normalAt &&
           normalFrom && normalAdd && materialIndex && triangulate && smoothingGroups;
}

/* The material, texture, animation and blend-shape handles' functions with their exact types. */
static int material_signatures(void)
{
    void (*diffuse)(ExposeSurfaceMaterial*, float*) = ExposeSurfMat_GetDiffuseColor;
    float (*shininess)(ExposeSurfaceMaterial*) = ExposeSurfMat_GetShininess;
    ExposeZozProperty* (*propertyAt)(ExposeSurfaceMaterial*, int) = ExposeSurfMat_GetPropertyAt;
    void (*specularTexture)(ExposeSurfaceMaterial*, ExposeZozFileTexture*, bool, bool) =
        ExposeSurfMat_SetSpecularTexture;
    ExposeSurfaceMaterialLambert* (*newLambert)(ExposeScene*, char*) = ExposeSurfaceMaterialLambert_New;
    void (*lambertTransparency)(ExposeSurfaceMaterialLambert*, float) =
        ExposeSurfaceMaterialLambert_SetTransparencyFactor;
    ExposeSurfaceMaterialPhong* (*newPhong)(ExposeScene*, char*) = ExposeSurfaceMaterialPhong_New;
    void (*phongSpecular)(ExposeSurfaceMaterialPhong*, float*) = ExposeSurfaceMaterialPhong_SetSpecular;
    ExposeZozFileTexture* (*newTexture)(ExposeScene*, char*) = ExposeZozFileTexture_New;
    void (*rotation)(ExposeZozFileTexture*, float*) = ExposeZozFileTexture_SetRotation;
    void (*swap)(ExposeZozFileTexture*, bool) = ExposeZozFileTexture_SetSwapUV;
    /* The text comes back as const char*, so the host passes no array to fill and must not write
       through the result, unlike the name functions that take a char* and an int. */
    const char* (*type)(ExposeZozProperty*) = ExposeZozProperty_GetTextureType;
    void* (*source)(ExposeZozProperty*, int) = ExposeZozProperty_GetTextureGetSrcObject;
    const char* (*fileName)(ExposeZozProperty*, void*) = ExposeZozProperty_GetFileTextureFileName;
    ExposeAnimationLayer* (*layerAt)(ExposeAnimationStack*, int) = ExposeAnimationStack_GetAnimationLayerAtIndex;
    bool (*layerName)(ExposeAnimationLayer*, char*, int) = ExposeAnimationLayer_CopyNameToBuffer;
    ExposeAnimationCurveKey* (*keyAt)(ExposeAnimationCurve*, int) = ExposeAnimationCurve_GetAnimationCurveKeyAtIndex;
    /* signed char is a type of its own: plain char is signed or unsigned depending on the platform
       and would not match. No length goes with the three arrays, so the caller has to know their
       size beforehand. */
    void (*keys)(ExposeAnimationCurve*, long long*, float*, signed char*) = ExposeAnimationCurve_CopyKeyDataToBuffer;
    long long (*keyTime)(ExposeAnimationCurveKey*) = ExposeAnimationCurveKey_GetTimeInMilliseconds;
    ExposeZozGeometry* (*geometry)(ExposeMesh*) = ExposeZozGeometry_New;
    ExposeBlendshape* (*deformer)(ExposeZozGeometry*, int) = ExposeZozGeometry_GetBlendshapeDeformer;
    ExposeBlendshape* (*newBlendshape)(void*, ExposeScene*) = ExposeBlendshape_New;
    bool (*addChannel)(ExposeBlendshape*, ExposeBlendshapeChannel*) = ExposeBlendshape_AddBlendshapeChannel;
    void (*deform)(ExposeBlendshapeChannel*, double) = ExposeBlendshapeChannel_SetDeformValue;
    void (*absolute)(ExposeBlendshapeChannel*, int, bool) = ExposeBlendshapeChannel_SetTargetShapeAbsolute;
    bool (*addTarget)(ExposeBlendshapeChannel*, ExposeShape*, double, bool) = ExposeBlendshapeChannel_AddTargetShape;
    /* This function takes float* while the next one, for the same kind of index, takes double*;
       one buffer cannot serve both. */
    bool (*pointAt)(ExposeShape*, int, float*) = ExposeShape_GetControlPointAt;
    void (*setPoint)(ExposeShape*, double*, int) = ExposeShape_SetControlPointAt;
    void (*setPoints)(ExposeShape*, double*, int, int*) = ExposeShape_SetControlPointBuffer;
    void (*setNormals)(ExposeShape*, int, double*) = ExposeShape_SetNormalsBuffer;
    int (*getNormals)(ExposeShape*, double*, int*) = ExposeShape_GetNormalsBuffer;
    ExposeLayerElementNormal* (*createNormals)(ExposeShape*) = ExposeShape_CreateElementNormal;
    ExposeLayer* (*shapeLayer)(ExposeShape*, int) = ExposeShape_GetLayerAt;
    return diffuse && shininess && propertyAt && specularTexture && newLambert && lambertTransparency && newPhong &&
           phongSpecular && newTexture && rotation && swap && type && source && fileName && layerAt && layerName &&
           keyAt && keys && keyTime && geometry && deformer && newBlendshape && addChannel && deform && absolute &&
           addTarget && pointAt && setPoint && setPoints && setNormals && getNormals && createNormals && shapeLayer;
}

/* The pose queries and the builder's mesh, skin and pose functions with their exact types. */
static int pose_signatures(void)
{
    int (*poses)(ExposeScene*) = ExposeScene_GetNumberOfPoses;
    bool (*isBind)(ExposeScene*, int) = ExposeScene_IsPoseBindPose;
    /* Narrowing this id to 32 bits would cut values above 4294967295 without an error in the host,
       so the width is part of what is checked. */
    bool (*isValid)(ExposeScene*, int, unsigned long long) = ExposeScene_IsPoseValidBindPose;
    ExposeStatus* (*status)(ExposeScene*, int, unsigned long long) = ExposeScene_GetIsPoseValidBindPoseStatus;
    int (*nodes)(ExposeScene*, int) = ExposeScene_GetNumberOfNodesInPose;
    int (*find)(ExposeScene*, unsigned long long, int) = ExposeScene_FindBindPoseForMesh;
    /* The next function has the same parameters but returns an integer id. A host that mixed up
       the two would take a pointer for an id. */
    ExposeNode* (*transform)(ExposeScene*, int, int, double*) = ExposeScene_CopyTransformOfPoseNode;
    unsigned long long (*matrix)(ExposeScene*, int, int, double*) = ExposeScene_CopyMatrixOfPoseNode;
    int (*messageSize)(ExposeStatus*) = ExposeStatus_GetMessageSize;
    void (*message)(ExposeStatus*, char*, int) = ExposeStatus_GetMessage;
    void (*polygons)(CloneAnimator*, int, double*, int, int*, int*, unsigned long long) =
        CloneAnimator_CreatePolygonMeshAtNode;
    void (*triangles)(CloneAnimator*, int, double*, int, int*, unsigned long long) =
        CloneAnimator_CreateTriangleMeshAtNode;
    void (*normals)(CloneAnimator*, unsigned long long, int, int, int, double*, int*) =
        CloneAnimator_AppendNormalsToMeshAtNode;
    void (*uvs)(CloneAnimator*, unsigned long long, int, int, int, double*, int*) = CloneAnimator_AppendUVToMeshAtNode;
    void (*skeleton)(CloneAnimator*, unsigned long long, int, double) = CloneAnimator_SetSkeletonAtNode;
    /* Three int* parameters stand in a row, so exchanging them at a call compiles; their order is
       a convention that the type cannot enforce. */
    void (*skin)(CloneAnimator*, unsigned long long, int, unsigned long long*, int*, int*, int*, double*) =
        CloneAnimator_AppendSkinningToMeshAtNode;
    bool (*bindPose)(CloneAnimator*, unsigned long long, int, unsigned long long*) =
        CloneAnimator_CreateBindPoseForMesh;
    int (*pose)(CloneAnimator*, char*, bool) = CloneAnimator_CreatePose;
    void (*poseTransform)(CloneAnimator*, int, unsigned long long, double*) = CloneAnimator_AddPoseTransform;
    return poses && isBind && isValid && status && nodes && find && transform && matrix && messageSize && message &&
           polygons && triangles && normals && uvs && skeleton && skin && bindPose && pose && poseTransform;
}

/* The builder's BVH export, blend-shape and sample functions. */
static int builder_bvh_signatures(void)
{
    /* The order is root name, frame time, start, end, output path, greatest depth and scale, as
       the BVH writer tests pass them. Three doubles in a row are easily exchanged without a
       compile error. */
    int (*bvh)(CloneAnimator*, char*, double, double, double, char*, int, double) = CloneAnimator_ExportBVH;
    void (*blend)(CloneAnimator*, unsigned long long, char*, int, float, float) = CloneAnimator_AddBlendAnimation;
    void (*head)(CloneAnimator*, char*, char*) = CloneAnimator_CreateHead;
    void (*headAt)(CloneAnimator*, char*, char*, char*) = CloneAnimator_CreateHeadAtNode;
    void (*curve)(CloneAnimator*, char*) = CloneAnimator_SetCurve;
    void (*blendshape)(CloneAnimator*, char*) = CloneAnimator_SetBlendshape;
    /* This function and the next return void*, while the two setters above return nothing, so a
       host has to bind a pointer result here. */
    void* (*curveValue)(CloneAnimator*, double, double) = CloneAnimator_SetCurveValue;
    void* (*blendshapeValue)(CloneAnimator*, double, double) = CloneAnimator_SetBlendshapeValue;
    return bvh && blend && head && headAt && curve && blendshape && curveValue && blendshapeValue;
}

int main(void)
{
    /* The exit codes tell causes apart: 2 for a null function address, 1 for a library that
       answers with something other than 1. */
    if (!node_signatures() || !mesh_signatures() || !material_signatures() || !pose_signatures() ||
        !builder_bvh_signatures())
        return 2;
    /* Plain 0 is a null pointer in both languages and needs no further header. Destroying a null
       handle must return normally for the program to reach its last line. */
    ExposeScene* scene = 0;
    ExposeScene_Destroy(scene);
    return VexilLinker_LibraryAvailabilityTest() == 1 ? 0 : 1;
}
