#ifndef TOLVANE_H
#define TOLVANE_H
/* The flat C interface of the Tolvane scene library. Every handle is opaque and owned by the library: wrappers
 * are freed with the scene handle that gave them out (ExposeScene_Destroy). Data leaves through buffers that the
 * caller owns and sizes after a size query; lengths of names never count a terminator. Problems are reported by
 * one line on standard output and a neutral result (0, false, -1, null). The interface serves one thread. */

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

#ifdef __cplusplus
}
#endif

#endif
