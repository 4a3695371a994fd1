#pragma once
// The host's handle on one scene-graph node. A handle may hold no node (a child index out of range gives one);
// each query then prints its "is null" line and answers its neutral result, leaving any buffer untouched.
//
// Buffers are the host's, filled from index 0 with doubles: local transform 9 (translation, rotation, scaling),
// pre/post rotation 6, geometric transform 9, pivots 6 (rotation pivot, scaling pivot), matrix 16 (row by row,
// translation at 12, 13, 14), vector 3. Rotations are Euler degrees, lengths in the scene's unit. A pivot set is
// 0 (source) or 1 (destination); the engine keeps exactly those two, so any other number is refused.

#include "host_api/exposebase.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/scenegraph/zoznode.h"

class ExposeAnimationCurve;
class ExposeAnimationLayer;
class ExposeMesh;
class ExposeSurfaceMaterial;

class ExposeNode : public ExposeBase
{
public:
    ExposeNode(ExposeContext* scene, zudavi::ZozNode* node);

    zudavi::ZozNode* GetNode() const { return _node; }

    int GetChildCount() const;
    // The index is not checked: out of range gives a handle without node.
    ExposeNode* GetChildAtIndex(int index);
    int GetLengthOfName() const;
    bool CopyNameToBuffer(char* buffer, int size) const;

    // The properties' own values: no animation, no evaluation.
    void CopyLocalTransformToBuffer(double* out) const;
    bool GetIsRotationPropertyActive() const;
    void CopyPrePostRotationToBuffer(double* out, int pivotSet) const;
    void CopyGeometricTransformationToBuffer(double* out, int pivotSet) const;
    void CopyPivotTransformationToBuffer(double* out, int pivotSet) const;
    int GetRotationOrder(int pivotSet) const;

    // Channels 0, 1, 2 are X, Y, Z. Nothing is created: a missing curve gives null.
    ExposeAnimationCurve* GetLclTranslationCurve(ExposeAnimationLayer* layer, int channel);
    ExposeAnimationCurve* GetLclRotationCurve(ExposeAnimationLayer* layer, int channel);
    ExposeAnimationCurve* GetLclScaleCurve(ExposeAnimationLayer* layer, int channel);

    unsigned long long GetUniqueID() const;
    // Null, silently, for a node without mesh.
    ExposeMesh* GetMesh();
    bool IsSkeletonBone() const;
    // -1, silently, for a skeleton whose type was never set.
    int GetSkeletonType() const;
    double GetSkeletonSize() const;
    double GetSkeletonLength() const;

    // Untimed evaluation runs at the infinite time, where no animation applies; the timed form takes seconds and
    // the scene's current animation stack.
    void EvaluateGlobalTransform(double* out) const;
    void EvaluateLocalTransform(double* out) const;
    void EvaluateLocalTransform(double* out, double seconds) const;
    void GetLocalTranslation(double* out) const;
    void GetLocalScaling(double* out) const;

    int GetMaterialCount() const;
    ExposeSurfaceMaterial* GetMaterialAt(int index);
    void AddMaterial(ExposeSurfaceMaterial* material);
    void SetShadingMode(int mode);

    // Reached by no C function.
    void GetLocalRotation(double* out, double seconds, zudavi::ZozNode::EPivotSet pivotSet) const;
    void SetPreRotation(const double* in, zudavi::ZozNode::EPivotSet pivotSet);
    // Begin moves the rotation at time 0 into the destination set's pre-rotation and keeps it; End writes what
    // Begin kept into the source set (the zero vector when Begin never ran).
    void SetLocalRotationAsPreRotationBegin();
    void SetLocalRotationAsPreRotationEnd();

private:
    // The curve of one channel of a local-transform property, wrapped; the method's name goes into its line.
    typedef zudavi::ZozPropertyT<zudavi::ZozDouble3> zudavi::ZozNode::*LclProperty;
    ExposeAnimationCurve* LclCurve(const char* method, LclProperty property, ExposeAnimationLayer* layer, int channel);
    // The skeleton attribute, or null after the method's line.
    zudavi::ZozSkeleton* SkeletonFor(const char* method) const;

    zudavi::ZozNode* _node;
    // Saved between the two halves of turning the local rotation into pre-rotation.
    zudavi::ZozVector4 _storedRotation;
};
