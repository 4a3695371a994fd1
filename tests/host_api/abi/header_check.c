/* The C interface header on its own, compiled as C99 and as C++ with every warning an error. */
#include "tolvane.h"

/* The node handle's functions with the exact types a host binds them by; a changed signature fails to compile. */
static int node_signatures(void)
{
    int (*childCount)(ExposeNode*) = ExposeNode_GetChildCount;
    ExposeNode* (*childAt)(ExposeNode*, int) = ExposeNode_GetChildAtIndex;
    int (*nameLength)(ExposeNode*) = ExposeNode_GetLengthOfName;
    bool (*copyName)(ExposeNode*, char*, int) = ExposeNode_CopyNameToBuffer;
    void (*localTransform)(ExposeNode*, double*) = ExposeNode_CopyLocalTransformToBuffer;
    bool (*rotationActive)(ExposeNode*) = ExposeNode_GetIsRotationPropertyActive;
    void (*prePost)(ExposeNode*, double*, int) = ExposeNode_CopyPrePostRotationToBuffer;
    void (*geometric)(ExposeNode*, double*, int) = ExposeNode_CopyGeometricTransformationToBuffer;
    void (*pivots)(ExposeNode*, double*, int) = ExposeNode_CopyPivotTransformationToBuffer;
    int (*rotationOrder)(ExposeNode*, int) = ExposeNode_GetRotationOrder;
    ExposeAnimationCurve* (*translationCurve)(ExposeNode*, ExposeAnimationLayer*, int) =
        ExposeNode_GetLclTranslationCurve;
    ExposeAnimationCurve* (*rotationCurve)(ExposeNode*, ExposeAnimationLayer*, int) = ExposeNode_GetLclRotationCurve;
    ExposeAnimationCurve* (*scaleCurve)(ExposeNode*, ExposeAnimationLayer*, int) = ExposeNode_GetLclScaleCurve;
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
    return childCount && childAt && nameLength && copyName && localTransform && rotationActive && prePost &&
           geometric && pivots && rotationOrder && translationCurve && rotationCurve && scaleCurve && uniqueId &&
           mesh && isBone && skeletonType && skeletonSize && skeletonLength && global && local && localAt &&
           translation && scaling && materialCount && materialAt && addMaterial && shading;
}

int main(void)
{
    if (!node_signatures())
        return 2;
    ExposeScene* scene = 0;
    ExposeScene_Destroy(scene);
    return VexilLinker_LibraryAvailabilityTest() == 1 ? 0 : 1;
}
