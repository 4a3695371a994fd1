#ifndef TOLVANE_H
#define TOLVANE_H
/* The flat C interface of the Tolvane scene library. Every handle is opaque and owned by the library: wrappers
 * are freed with the scene handle that gave them out (ExposeScene_Destroy). Data leaves through buffers that the
 * caller owns and sizes after a size query; lengths of names never count a terminator. Problems are reported by
 * one line on standard output and a neutral result (0, false, -1, null). A null scene or wrapper handle is such a
 * problem: the function prints "ERROR: <function> handle is null" and gives its neutral result, never a crash.
 * The builder's functions ignore a null builder silently, and the two Destroy functions do nothing for null. The
 * interface serves one thread. */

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

#ifdef __cplusplus
}
#endif

#endif
