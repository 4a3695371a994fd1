// The builder's C functions: each forwards to one method behind the exception barrier. A null builder handle
// gets the neutral result, as a null array or name does.

#include "host_api/cloneanimator.h"
#include "host_api/exposescene.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

extern "C" {

// Starts a builder on a new scene, which the builder owns, so the host has to end it with
// CloneAnimator_Destroy. Null comes back when the constructor throws, since the barrier returns
// its neutral value instead of letting the exception reach the host.
CloneAnimator* CloneAnimator_New(double frameRate, double unitScaleFactor, double unitMultiplier,
                                 const char* animStackName)
{
    return TolvaneGuarded("CloneAnimator_New", static_cast<CloneAnimator*>(nullptr),
                          [&] { return new CloneAnimator(frameRate, unitScaleFactor, unitMultiplier, animStackName); });
}

// Starts a builder on a scene the host already holds. The new builder only borrows it, so
// destroying the builder leaves the scene handle to the host.
CloneAnimator* CloneAnimator_NewFromScene(ExposeScene* scene)
{
    // Runs before the constructor sees the handle. A null result is still passed on: the host then
    // gets a builder that does nothing, not a null builder, so a non-null return does not prove
    // there is a scene to edit.
    scene = ExposeLive(scene);
    return TolvaneGuarded("CloneAnimator_NewFromScene", static_cast<CloneAnimator*>(nullptr),
                          [&] { return new CloneAnimator(scene); });
}

// Ends the builder. If it owns its scene, a pointer obtained from CloneAnimator_GetExposeScenePtr
// dies here too and must not be used afterwards.
void CloneAnimator_Destroy(CloneAnimator* animator)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_Destroy", [&] {
        if (!animator)
            return;
        // Dispose has to come first, while the object still exists, as it reads the builder's own
        // record of whether the scene is owned or borrowed.
        animator->Dispose();
        delete animator;
    });
}

// Hands out the builder's own scene handle without passing ownership. The redirect flag is written
// on each successful call, so a later call with another value overrides the earlier one.
ExposeScene* CloneAnimator_GetExposeScenePtr(CloneAnimator* animator, bool redirectStdHandles)
{
    animator = ExposeLive(animator);
    return TolvaneGuarded("CloneAnimator_GetExposeScenePtr", static_cast<ExposeScene*>(nullptr), [&] {
        ExposeScene* handle = animator ? animator->GetExposeScene() : nullptr;
        if (handle)
            handle->SetRedirectStdHandles(TolvaneBoolArg(redirectStdHandles));
        return handle;
    });
}

// The returned id is what the other calls take as nodeId, so the host must keep it. Zero stands
// for failure: a null builder, an exception, or a builder without a scene.
unsigned long long CloneAnimator_SetNode(CloneAnimator* animator, unsigned long long parentId, char* name,
                                         char* namePrefix, int hostIndex, int skeletonType)
{
    animator = ExposeLive(animator);
    return TolvaneGuarded("CloneAnimator_SetNode", 0ull, [&] {
        return animator ? animator->SetNode(parentId, name, namePrefix, hostIndex, skeletonType) : 0ull;
    });
}

// Returns nothing, so the host cannot tell from the call whether it took effect: a null builder
// and a caught exception look the same as success. The other void calls here behave alike.
void CloneAnimator_SetNodeTransform(CloneAnimator* animator, unsigned long long nodeId, double* translation,
                                    double* rotation, double* scaling)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_SetNodeTransform", [&] {
        if (animator)
            animator->SetNodeTransform(nodeId, translation, rotation, scaling);
    });
}

void CloneAnimator_SetNodeDOF(CloneAnimator* animator, unsigned long long nodeId, int rotationOrder,
                              double* preRotation)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_SetNodeDOF", [&] {
        if (animator)
            animator->SetNodeDOF(nodeId, rotationOrder, preRotation);
    });
}

void CloneAnimator_AddKeyBegin(CloneAnimator* animator, unsigned long long nodeId, int translationCount,
                               int rotationCount, int scalingCount)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AddKeyBegin", [&] {
        if (animator)
            animator->AddKeyBegin(nodeId, translationCount, rotationCount, scalingCount);
    });
}

// The time is in milliseconds, so 500 means half a second. The four flags go through
// TolvaneBoolArg before use, as those of CloneAnimator_Export do.
void CloneAnimator_AddKey(CloneAnimator* animator, unsigned long long nodeId, double timeMs, double* translation,
                          double* rotation, double* scaling, int interpolation, bool keyTranslation, bool keyRotation,
                          bool keyScaling, bool reduce)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AddKey", [&] {
        if (animator)
            animator->AddKey(nodeId, timeMs, translation, rotation, scaling, interpolation,
                             TolvaneBoolArg(keyTranslation), TolvaneBoolArg(keyRotation), TolvaneBoolArg(keyScaling),
                             TolvaneBoolArg(reduce));
    });
}

// Changes a key by its index instead of adding one, so it takes neither channel flags nor a reduce
// flag.
void CloneAnimator_SetKey(CloneAnimator* animator, unsigned long long nodeId, int keyIndex, double timeMs,
                          double* translation, double* rotation, double* scaling, int interpolation)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_SetKey", [&] {
        if (animator)
            animator->SetKey(nodeId, keyIndex, timeMs, translation, rotation, scaling, interpolation);
    });
}

void CloneAnimator_AddKeyEnd(CloneAnimator* animator, unsigned long long nodeId)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AddKeyEnd", [&] {
        if (animator)
            animator->AddKeyEnd(nodeId);
    });
}

// Works on three floats per array and needs no builder. With any of the three pointers null, it
// returns before reading or writing, so result keeps its old contents.
void Utility_ContinuesRotation(float* result, float* rotation, float* reference)
{
    TolvaneGuardedVoid("Utility_ContinuesRotation", [&] {
        if (!result || !rotation || !reference)
            return;
        // Both inputs are copied into locals before anything is written, so result may be the same
        // array as rotation or reference.
        zudavi::ZozVector4 angles(rotation[0], rotation[1], rotation[2], 1.0);
        zudavi::ZozVector4 near(reference[0], reference[1], reference[2], 1.0);
        // Starting from the input angles gives out a defined value before the library call
        // receives it.
        zudavi::ZozVector4 out = angles;
        zudavi::ZozGetContinuousRotation(out, angles, near);
        for (int i = 0; i < 3; ++i)
            result[i] = float(out[i]);
    });
}

// False covers a null builder, an exception and a failed export alike. Only the path is replaced
// when null; fileVersion is passed on as it came, null included.
bool CloneAnimator_Export(CloneAnimator* animator, int writerIndex, char* path, char* fileVersion, bool a, bool b,
                          bool c, int d, bool embedMedia)
{
    animator = ExposeLive(animator);
    return TolvaneGuarded("CloneAnimator_Export", false, [&] {
        // A null path is an empty one, which the exporter refuses with its lines.
        return animator && animator->Export(writerIndex, path ? path : "", fileVersion, TolvaneBoolArg(a),
                                            TolvaneBoolArg(b), TolvaneBoolArg(c), d, TolvaneBoolArg(embedMedia));
    });
}

// The number and the flag are unnamed and have no effect; they only keep their place in the
// signature the host calls.
void CloneAnimator_ConvertPivotAnimation(CloneAnimator* animator, double, bool)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_ConvertPivotAnimation", [&] {
        if (animator)
            animator->ConvertPivotAnimation();
    });
}

} // extern "C"
