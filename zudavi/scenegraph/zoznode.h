#pragma once
// A node of the scene graph: its place in the hierarchy (the parent is its first ZozNode destination, the children
// its ZozNode sources), the attributes that say what it is, materials, targets, display settings, links back to
// the characters that use it, and its local transform. The transform lives three times: in the properties (what
// files store and curves drive), in the source pivot set, and in the ZozTransform the evaluator reads; a second,
// independent destination pivot set is the target of pivot conversion.

#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztransform.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozStatus;
class ZozNode;
class ZozNodeAttribute;
class ZozNull;
class ZozMarker;
class ZozSkeleton;
class ZozGeometry;
class ZozMesh;
class ZozNurbs;
class ZozNurbsCurve;
class ZozLine;
class ZozNurbsSurface;
class ZozTrimNurbsSurface;
class ZozSubDiv;
class ZozPatch;
class ZozOpticalReference;
class ZozCamera;
class ZozCameraStereo;
class ZozCameraSwitcher;
class ZozLight;
class ZozLODGroup;
class ZozCachedEffect;
class ZozSurfaceMaterial;
class ZozCharacter;
class ZozAnimCurveNode;
class ZozAnimEvaluator;
class ZozAnimLayer;
class ZozAnimStack;
class ZozAnimCurveFilterMatrixConverter;
// The geometries already re-pivoted during one recursive pivot conversion.
class ZozPivotGeometrySet;
class ZozAMatrix;
class ZozTime;
class ZozTimeSpan;

// How rotation curves interpolate; the numbers are file-format values.
enum EZozQuatInterpMode : int {
    eQuatInterpOff = 0,
    eQuatInterpClassic = 1,
    eQuatInterpAuto = 2,
    eQuatInterpSlerp = 3,
    eQuatInterpSquad = 4
};

// Walks the source objects of one class of a property, in connection order. The count is taken by GetFirst.
class ZozIteratorSrcBase
{
public:
    ZozIteratorSrcBase(const ZozProperty& property, const ZozClassId& classId);
    ZozIteratorSrcBase(ZozObject* object, const ZozClassId& classId);

    // Null when there is none.
    ZozObject* GetFirst();
    ZozObject* GetNext();
    ZozObject* GetCurrent() const;
    int GetCount() const { return mSize; }

private:
    ZozProperty mProperty;
    ZozClassId mClassId;
    int mSize = 0;
    int mIndex = 0;
};

template <class T> class ZozIteratorSrc : public ZozIteratorSrcBase
{
public:
    explicit ZozIteratorSrc(ZozObject* object) : ZozIteratorSrcBase(object, T::ClassId) {}
    explicit ZozIteratorSrc(const ZozProperty& property) : ZozIteratorSrcBase(property, T::ClassId) {}
    T* GetFirst() { return static_cast<T*>(ZozIteratorSrcBase::GetFirst()); }
    T* GetNext() { return static_cast<T*>(ZozIteratorSrcBase::GetNext()); }
};

class ZozNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozNode, ZozObject)

public:
    enum EShadingMode : int {
        eHardShading = 0,
        eWireFrame = 1,
        eFlatShading = 2,
        eLightShading = 3,
        eTextureShading = 4,
        eFullShading = 5
    };
    // Carried in files as "CullingOff", "CullingOnCCW", "CullingOnCW".
    enum ECullingType : int { eCullingOff = 0, eCullingOnCCW = 1, eCullingOnCW = 2 };
    enum EPivotSet : int { eSourcePivotSet = 0, eDestinationPivotSet = 1 };
    enum EPivotState : int { ePivotStateActive = 0, ePivotStateInactive = 1 };

    // One pivot set. The nine vectors are absent (null) until first written, so the common node without pivots
    // costs nothing.
    class Pivot
    {
    public:
        static const ZozVector4 sZeroVector;
        static const ZozVector4 sOneVector;

        Pivot() = default;
        Pivot(const Pivot&) = delete;
        Pivot& operator=(const Pivot&) = delete;
        ~Pivot() { Reset(); }

        // Every vector absent, order XYZ, limit-only space off, interpolation off, state inactive.
        void Reset();

        ZozOwned<ZozVector4> mRotationOffset;
        ZozOwned<ZozVector4> mRotationPivot;
        ZozOwned<ZozVector4> mPreRotation;
        ZozOwned<ZozVector4> mPostRotation;
        ZozOwned<ZozVector4> mScalingOffset;
        ZozOwned<ZozVector4> mScalingPivot;
        ZozOwned<ZozVector4> mGeometricTranslation;
        ZozOwned<ZozVector4> mGeometricRotation;
        ZozOwned<ZozVector4> mGeometricScaling;
        ZozEuler::EOrder mRotationOrder = ZozEuler::eOrderXYZ;
        bool mRotationSpaceForLimitOnly = false;
        EZozQuatInterpMode mQuaternionInterpolate = eQuatInterpOff;
        // A copy of the node's state for the set; never consulted on its own.
        EPivotState mPivotState = ePivotStateInactive;
    };

    struct Pivots
    {
        // Read by every set that was never written; never written itself.
        static Pivot smDefaultPivot;

        ZozOwned<Pivot> mPivotSet[2];
        EPivotState mPivotStates[2] = {ePivotStateInactive, ePivotStateInactive};
        bool mIsDefault[2] = {true, true};
    };

    // A character or control set that refers to this node.
    struct LinkToCharacter
    {
        ZozCharacter* mCharacter;
        // 0 character slot, 1 control-set link, 2 control-set effector, 3 control-set auxiliary effector.
        int mType;
        int mIndex;
        // The auxiliary-effector number for type 3, else 0.
        int mSubIndex;
    };

    static bool IsValidPivotSet(EPivotSet set) { return set == eSourcePivotSet || set == eDestinationPivotSet; }

    // Hierarchy.
    ZozNode* GetParent();
    const ZozNode* GetParent() const;
    // The child becomes the last child, leaving its old parent. Refused (false, nothing changed) for null, for this
    // node and for any of its ancestors, so no call here makes a cycle.
    bool AddChild(ZozNode* child);
    // Returns the argument; a node that is not a child stays where it is.
    ZozNode* RemoveChild(ZozNode* child);
    // Recursive: every descendant, the node itself not counted.
    int GetChildCount(bool recursive = false) const;
    ZozNode* GetChild(int index);
    const ZozNode* GetChild(int index) const;
    // The first match in depth-first pre-order when recursive, by current or initial name.
    ZozNode* FindChild(const char* name, bool recursive = true, bool initialName = false);

    // Targets through "LookAtProperty" and "UpVectorProperty"; null clears.
    void SetTarget(ZozNode* node);
    ZozNode* GetTarget() const;
    void SetTargetUp(ZozNode* node);
    ZozNode* GetTargetUp() const;
    void SetPostTargetRotation(ZozVector4 vector) { mPostTargetRotation = vector; }
    ZozVector4 GetPostTargetRotation() const { return mPostTargetRotation; }
    void SetTargetUpVector(ZozVector4 vector) { mTargetUpVector = vector; }
    ZozVector4 GetTargetUpVector() const { return mTargetUpVector; }

    // Display.
    void SetVisibility(bool visible);
    bool GetVisibility() const;
    void SetShadingMode(EShadingMode mode) { mShadingMode = mode; }
    EShadingMode GetShadingMode() const { return mShadingMode; }
    void SetCullingMode(ECullingType mode) { mCullingMode = mode; }
    ECullingType GetCullingMode() const { return mCullingMode; }
    // Set by readers on nodes of old records; read by the scene's inherit-type fix-up.
    bool mInheritTypeNeedsFix = false;

    // Node attributes. Searches for an attribute run from the highest index down.
    int GetNodeAttributeCount() const;
    ZozNodeAttribute* GetNodeAttributeByIndex(int index);
    const ZozNodeAttribute* GetNodeAttributeByIndex(int index) const;
    int GetDefaultNodeAttributeIndex() const;
    bool SetDefaultNodeAttributeIndex(int index, ZozStatus* status = nullptr);
    int GetNodeAttributeIndex(ZozNodeAttribute* attribute, ZozStatus* status = nullptr) const;
    ZozNodeAttribute* GetNodeAttribute();
    const ZozNodeAttribute* GetNodeAttribute() const;
    // The attribute when it is of the type and of the class, else null: what the typed getters (GetCamera and the
    // others) answer of the default attribute, for a caller that holds it already.
    static ZozObject* AttributeOfType(const ZozNodeAttribute* attribute, int type, const ZozClassId& classId);
    // Makes the attribute the only one (or the default when already attached). The old default is returned
    // detached; the other detached attributes are destroyed unless another node still holds them.
    ZozNodeAttribute* SetNodeAttribute(ZozNodeAttribute* attribute);
    bool AddNodeAttribute(ZozNodeAttribute* attribute, ZozStatus* status = nullptr);
    ZozNodeAttribute* RemoveNodeAttribute(ZozNodeAttribute* attribute);
    ZozNodeAttribute* RemoveNodeAttributeByIndex(int index);

    // Typed getters. The geometry kinds fall back to the first attached attribute of their type; the others look
    // only at the default attribute.
    ZozNull* GetNull();
    ZozMarker* GetMarker();
    ZozSkeleton* GetSkeleton();
    ZozGeometry* GetGeometry();
    ZozMesh* GetMesh();
    ZozNurbs* GetNurbs();
    ZozNurbsCurve* GetNurbsCurve();
    ZozLine* GetLine();
    ZozNurbsSurface* GetNurbsSurface();
    ZozTrimNurbsSurface* GetTrimNurbsSurface();
    ZozSubDiv* GetSubdiv();
    ZozPatch* GetPatch();
    ZozOpticalReference* GetOpticalReference();
    ZozCamera* GetCamera();
    const ZozCamera* GetCamera() const;
    ZozCameraStereo* GetCameraStereo();
    ZozCameraSwitcher* GetCameraSwitcher();
    ZozLight* GetLight();
    const ZozLight* GetLight() const;
    ZozLODGroup* GetLodGroup();
    ZozCachedEffect* GetCachedEffect();

    // Materials: ZozSurfaceMaterial sources in connection order.
    int AddMaterial(ZozSurfaceMaterial* material);
    bool RemoveMaterial(ZozSurfaceMaterial* material);
    int GetMaterialCount() const;
    ZozSurfaceMaterial* GetMaterial(int index) const;
    int GetMaterialIndex(const char* name) const;
    void RemoveAllMaterials();

    // Evaluation, by the evaluator of the node's scene or else the manager's default one. The references point into
    // the evaluator's cache and hold until it evaluates at another time or evaluates the node again. The five
    // Evaluate members are defined in zudavi/sceneops/zoznodeevaluation.cpp: they ask the evaluator.
    ZozAnimEvaluator* GetAnimationEvaluator() const;
    ZozAMatrix& EvaluateGlobalTransform(const ZozTime& time, EPivotSet set = eSourcePivotSet, bool applyTarget = false,
                                        bool forceEval = false);
    ZozAMatrix& EvaluateLocalTransform(const ZozTime& time, EPivotSet set = eSourcePivotSet, bool applyTarget = false,
                                       bool forceEval = false);
    ZozVector4& EvaluateLocalTranslation(const ZozTime& time, EPivotSet set = eSourcePivotSet, bool applyTarget = false,
                                         bool forceEval = false);
    ZozVector4& EvaluateLocalRotation(const ZozTime& time, EPivotSet set = eSourcePivotSet, bool applyTarget = false,
                                      bool forceEval = false);
    ZozVector4& EvaluateLocalScaling(const ZozTime& time, EPivotSet set = eSourcePivotSet, bool applyTarget = false,
                                     bool forceEval = false);
    // Defined in zudavi/sceneops/zoznodeanimation.cpp, with the one below: they read stacks, layers and curve nodes.
    // The key span of the node's animation in one layer of the stack (the scene's first stack when null), over its
    // properties, its default attribute's and its descendants'. False, with the empty span, when nothing counts.
    bool GetAnimationInterval(ZozTimeSpan& span, ZozAnimStack* stack = nullptr, int layerIndex = 0);
    // Widens span by the curve nodes of the layer on this node, its default attribute and its descendants.
    bool GetAnimationIntervalRecursive(ZozTimeSpan& span, ZozAnimLayer* layer);

    // Character links, kept for the characters and control sets.
    int GetCharacterLinkCount() const { return mCharacterLinks.GetCount(); }
    bool GetCharacterLink(int index, ZozCharacter** character, int* type, int* nodeId, int* subIndex) const;
    int FindCharacterLink(ZozCharacter* character, int type, int nodeId, int subIndex) const;
    int AddCharacterLink(ZozCharacter* character, int type, int nodeId, int subIndex);
    int RemoveCharacterLink(ZozCharacter* character, int type, int nodeId, int subIndex);

    // Child names recorded while reading old files; null beyond the count.
    void AddChildName(const char* name);
    const char* GetChildName(unsigned int index) const;
    unsigned int GetChildNameCount() const { return static_cast<unsigned int>(mChildNames.GetCount()); }

    // Transform settings.
    void SetTransformationInheritType(ZozTransform::EInheritType type);
    void GetTransformationInheritType(ZozTransform::EInheritType& type) const;
    // State 1 is ignored: only Reset and a new node make a set inactive.
    void SetPivotState(EPivotSet set, EPivotState state);
    void GetPivotState(EPivotSet set, EPivotState& state) const;
    ZozTransform& GetTransform() { return mTransform; }
    const ZozTransform& GetTransform() const { return mTransform; }
    Pivots& GetPivots() { return mPivots; }
    const Pivots& GetPivots() const { return mPivots; }

    // Pivot sets. A set other than 0 or 1 reads the defaults and writes nothing. The six non-geometric setters of
    // the source set also write the transform, even when the value stays a default and no record is made.
    void SetRotationOffset(EPivotSet set, ZozVector4 vector);
    const ZozVector4& GetRotationOffset(EPivotSet set) const;
    void SetRotationPivot(EPivotSet set, ZozVector4 vector);
    const ZozVector4& GetRotationPivot(EPivotSet set) const;
    void SetPreRotation(EPivotSet set, ZozVector4 vector);
    const ZozVector4& GetPreRotation(EPivotSet set) const;
    void SetPostRotation(EPivotSet set, ZozVector4 vector);
    const ZozVector4& GetPostRotation(EPivotSet set) const;
    void SetScalingOffset(EPivotSet set, ZozVector4 vector);
    const ZozVector4& GetScalingOffset(EPivotSet set) const;
    void SetScalingPivot(EPivotSet set, ZozVector4 vector);
    const ZozVector4& GetScalingPivot(EPivotSet set) const;
    void SetGeometricTranslation(EPivotSet set, ZozVector4 vector);
    ZozVector4 GetGeometricTranslation(EPivotSet set) const;
    void SetGeometricRotation(EPivotSet set, ZozVector4 vector);
    ZozVector4 GetGeometricRotation(EPivotSet set) const;
    void SetGeometricScaling(EPivotSet set, ZozVector4 vector);
    ZozVector4 GetGeometricScaling(EPivotSet set) const;
    void SetRotationOrder(EPivotSet set, ZozEuler::EOrder order);
    void GetRotationOrder(EPivotSet set, ZozEuler::EOrder& order) const;
    void SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly);
    bool GetUseRotationSpaceForLimitOnly(EPivotSet set) const;
    void SetQuaternionInterpolation(EPivotSet set, EZozQuatInterpMode mode);
    EZozQuatInterpMode GetQuaternionInterpolation(EPivotSet set) const;
    // Defined in zudavi/sceneops/zoznodepivotreset.cpp, with the two below: they reach geometry pivots and clusters.
    // The set of this node and of every descendant back to its defaults (rotation space for limit only keeps the
    // pre- and post-rotation); a geometry shown by a node gets an identity pivot. Flags and states stay.
    void ResetPivotSet(EPivotSet set);
    // Moves the origin of every node below the root onto its rotation pivot (source set), compensating the
    // children, the geometric translation, the clusters linked to the node, and a skinned geometry's clusters
    // and bind-pose entries. offset is what the parent's move hands down.
    void SetRotationPivotAsCenterRecursive(ZozVector4 offset);
    // Every limit property of the node and its descendants off and at rest, then loaded into the transforms.
    static void ResetLimitsRecursive(ZozNode* node);
    // Defined in zudavi/sceneops/zoznodepivotconversion.cpp, with the five below: they run the matrix converter.
    // Moves the animation and static transform of this node and its descendants (parents first) from the other
    // pivot set to target, keeping the global motion; a null stack converts every stack of the scene. The frame
    // rate (frames per second) gives the sampling period; not finite or not positive, nothing is done.
    void ConvertPivotAnimationRecursive(ZozAnimStack* stack, EPivotSet target, double frameRate, bool keyReduce);
    void ConvertPivotAnimationRecurseLoop(ZozAnimStack* stack, EPivotSet target, double frameRate, bool keyReduce,
                                          ZozPivotGeometrySet& geometries);
    // This node only; geometries shared by several nodes are re-pivoted once per recursive conversion.
    void ConvertPivotAnimation(ZozAnimStack* stack, EPivotSet target, double frameRate, bool keyReduce,
                               ZozPivotGeometrySet& geometries);
    // True when the converter has work to do.
    bool ConvertPivotAnimation_SetupMatrixConverter(ZozAnimCurveFilterMatrixConverter& converter, EPivotSet origin,
                                                    EPivotSet target, double frameRate, bool keyReduce,
                                                    ZozPivotGeometrySet& geometries);
    void ConvertPivotAnimation_ApplyGeometryPivot(EPivotSet origin, EPivotSet target, ZozPivotGeometrySet& geometries);
    // Bakes every pivot of the tree into its animation: pivots to the centres (unless kept), all of it onto a
    // default destination set, then the source sets reset, and the limits reset when asked.
    void ResetPivotSetAndConvertAnimation(double frameRate, bool keyReduce, bool keepPivots, bool resetLimits);
    // Defined in zudavi/sceneops/zoznodebounds.cpp, with the one below: they read meshes and their deformers.
    // World-space box and centre of the node's meshes at the time; false, with the empty box and a zero centre,
    // when no mesh counts. The time ZozTime::sInfinite leaves deformation out.
    bool EvaluateGlobalBoundingBoxMinMaxCenter(ZozVector4& minimum, ZozVector4& maximum, ZozVector4& centre,
                                               const ZozTime& time);
    // The nearest hit of origin + t * direction (t > 1e-6, direction not normalised) on the node's triangle
    // meshes at the time; false, leaving point untouched, without one.
    bool EvaluateRayIntersectionPoint(ZozVector4& point, const ZozVector4& origin, const ZozVector4& direction,
                                      bool culling, const ZozTime& time);
    // Loads the set into the transform; the evaluator loads the source set back afterwards.
    void PivotSetToZedTransform(EPivotSet set);
    // The source set and the transform limits into the properties, and back; a load resets the destination set.
    void UpdatePropertiesFromPivotsAndLimits();
    void UpdatePivotsAndLimitsFromProperties();
    // Whether a set of the object's properties is heard by no one: the object is a ZozNode itself (a subclass may
    // hear more), whose PropertyNotify passes every set request and on a set flushes an evaluator only for a node
    // with destinations, then emits to its handlers; this one has no destination and no handler.
    static bool HearsNoSet(const ZozObject& object);

    // Settings kept only in properties; w is dropped on write and 0 on read.
    void SetRotationStiffness(ZozVector4 vector);
    ZozVector4 GetRotationStiffness() const;
    void SetMinDampRange(ZozVector4 vector);
    ZozVector4 GetMinDampRange() const;
    void SetMaxDampRange(ZozVector4 vector);
    ZozVector4 GetMaxDampRange() const;
    void SetMinDampStrength(ZozVector4 vector);
    ZozVector4 GetMinDampStrength() const;
    void SetMaxDampStrength(ZozVector4 vector);
    ZozVector4 GetMaxDampStrength() const;
    void SetPreferedAngle(ZozVector4 vector);
    ZozVector4 GetPreferedAngle() const;

    // "RotationActive" is also the master switch of the rotation limits.
    void SetRotationActive(bool active);
    void SetRotationActiveProperty(bool active);
    bool GetRotationActive() const;
    ZozLimits& GetTranslationLimits() { return mTransform.GetTranslationLimits(); }
    ZozLimits& GetRotationLimits() { return mTransform.GetRotationLimits(); }
    ZozLimits& GetScalingLimits() { return mTransform.GetScalingLimits(); }

    // Both pivot sets back to new: defaults, inactive, records reset; no property changes.
    void Reset();
    // A copy of the node with copies of its attributes and targets; children are not cloned.
    ZozNode* DeepCloneWithNodeAttributes();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
    // Those of the default attribute; "Null" without one.
    const char* GetTypeName() const override;
    ZozStringList GetTypeFlags() const override;
    // Defined in zudavi/sceneops/zoznodeevaluation.cpp: a set flushes the node from its scene's evaluator.
    bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property) override;

    // The properties, in page (and file) order.
    ZozPropertyT<EZozQuatInterpMode> QuaternionInterpolate;
    ZozPropertyT<ZozDouble3> RotationOffset;
    ZozPropertyT<ZozDouble3> RotationPivot;
    ZozPropertyT<ZozDouble3> ScalingOffset;
    ZozPropertyT<ZozDouble3> ScalingPivot;
    ZozPropertyT<bool> TranslationActive;
    ZozPropertyT<ZozDouble3> TranslationMin;
    ZozPropertyT<ZozDouble3> TranslationMax;
    ZozPropertyT<bool> TranslationMinX;
    ZozPropertyT<bool> TranslationMinY;
    ZozPropertyT<bool> TranslationMinZ;
    ZozPropertyT<bool> TranslationMaxX;
    ZozPropertyT<bool> TranslationMaxY;
    ZozPropertyT<bool> TranslationMaxZ;
    ZozPropertyT<ZozEuler::EOrder> RotationOrder;
    ZozPropertyT<bool> RotationSpaceForLimitOnly;
    ZozPropertyT<double> RotationStiffnessX;
    ZozPropertyT<double> RotationStiffnessY;
    ZozPropertyT<double> RotationStiffnessZ;
    ZozPropertyT<double> AxisLen;
    ZozPropertyT<ZozDouble3> PreRotation;
    ZozPropertyT<ZozDouble3> PostRotation;
    ZozPropertyT<bool> RotationActive;
    ZozPropertyT<ZozDouble3> RotationMin;
    ZozPropertyT<ZozDouble3> RotationMax;
    ZozPropertyT<bool> RotationMinX;
    ZozPropertyT<bool> RotationMinY;
    ZozPropertyT<bool> RotationMinZ;
    ZozPropertyT<bool> RotationMaxX;
    ZozPropertyT<bool> RotationMaxY;
    ZozPropertyT<bool> RotationMaxZ;
    ZozPropertyT<ZozTransform::EInheritType> InheritType;
    ZozPropertyT<bool> ScalingActive;
    ZozPropertyT<ZozDouble3> ScalingMin;
    ZozPropertyT<ZozDouble3> ScalingMax;
    ZozPropertyT<bool> ScalingMinX;
    ZozPropertyT<bool> ScalingMinY;
    ZozPropertyT<bool> ScalingMinZ;
    ZozPropertyT<bool> ScalingMaxX;
    ZozPropertyT<bool> ScalingMaxY;
    ZozPropertyT<bool> ScalingMaxZ;
    ZozPropertyT<ZozDouble3> GeometricTranslation;
    ZozPropertyT<ZozDouble3> GeometricRotation;
    ZozPropertyT<ZozDouble3> GeometricScaling;
    ZozPropertyT<double> MinDampRangeX;
    ZozPropertyT<double> MinDampRangeY;
    ZozPropertyT<double> MinDampRangeZ;
    ZozPropertyT<double> MaxDampRangeX;
    ZozPropertyT<double> MaxDampRangeY;
    ZozPropertyT<double> MaxDampRangeZ;
    ZozPropertyT<double> MinDampStrengthX;
    ZozPropertyT<double> MinDampStrengthY;
    ZozPropertyT<double> MinDampStrengthZ;
    ZozPropertyT<double> MaxDampStrengthX;
    ZozPropertyT<double> MaxDampStrengthY;
    ZozPropertyT<double> MaxDampStrengthZ;
    ZozPropertyT<double> PreferedAngleX;
    ZozPropertyT<double> PreferedAngleY;
    ZozPropertyT<double> PreferedAngleZ;
    ZozPropertyT<ZozObject*> LookAtProperty;
    ZozPropertyT<ZozObject*> UpVectorProperty;
    ZozPropertyT<bool> Show;
    ZozPropertyT<bool> NegativePercentShapeSupport;
    ZozPropertyT<int> DefaultAttributeIndex;
    ZozPropertyT<bool> Freeze;
    ZozPropertyT<bool> LODBox;
    ZozPropertyT<ZozDouble3> LclTranslation;
    ZozPropertyT<ZozDouble3> LclRotation;
    ZozPropertyT<ZozDouble3> LclScaling;
    ZozPropertyT<double> Visibility;
    ZozPropertyT<bool> VisibilityInheritance;

protected:
    ZozNode(ZozManager& manager, const char* name);
    ~ZozNode() override;

private:
    typedef ZozOwned<ZozVector4> Pivot::*VectorField;

    // The property members in declaration order.
    void GetPropertyMembers(ZozProperty* (&members)[71]);

    // The set's record, or the shared default while the set was never written.
    const Pivot& ReadPivot(EPivotSet set) const;
    // The set's record, made when missing.
    Pivot& WritePivot(EPivotSet set);
    const ZozVector4& ReadVector(EPivotSet set, VectorField field, const ZozVector4& fallback) const;
    // The record half of a vector setter; false for an invalid set.
    bool StoreVector(EPivotSet set, VectorField field, const ZozVector4& fallback, const ZozVector4& vector);
    void ResetPivots();
    // Every pose of the manager that lists this node loses its entry.
    void RemoveFromPoses();
    bool IsSelfOrAncestor(const ZozNode* candidate) const;
    // Defined in zudavi/sceneops/zoznodeevaluation.cpp: the rotation curve node of every stack of the node's scene
    // takes the mode.
    void PushQuaternionInterpolationToAnimation(EZozQuatInterpMode mode);
    ZozObject* DefaultAttributeOfType(int type, const ZozClassId& classId) const;
    ZozObject* GeometryOfType(int type, const ZozClassId& classId) const;

    ZozTransform mTransform;
    Pivots mPivots;
    ZozVector4 mPostTargetRotation;
    ZozVector4 mTargetUpVector;
    ZozArray<LinkToCharacter> mCharacterLinks;
    ZozArray<ZozString*> mChildNames;
    EShadingMode mShadingMode = eLightShading;
    ECullingType mCullingMode = eCullingOff;
};

// A load writes a pivot set for most nodes it reads, and the teardown frees them all (ZozNode::WritePivot).
template <> struct ZozFromSlabs<ZozNode::Pivot> : std::true_type
{
};

// ZozNode::PropertyNotify acts on sets only and passes reads to ZozObject's.
template <> struct ZozPropertyNotifyPassesGets<ZozNode> : std::true_type
{
};

// The state rule of SetPivotState on the node and every descendant, parents first. Null does nothing.
void SetPivotStateRecursive(ZozNode* node, ZozNode::EPivotSet set, ZozNode::EPivotState state);

// Defined in zudavi/sceneops/zoznodebounds.cpp, down to the end: they read meshes, shapes and skins.
// The box of the mesh's control points after its blend-shape and skin deformation at the time. Bit 0 of the
// result: the mesh has skins; bit 1: it has shapes; 0 when nothing was computed (no control point leaves the
// outputs untouched, no deformer leaves the empty box).
int ZozComputeBBoxFromDeformedMesh(ZozVector4& minimum, ZozVector4& maximum, const ZozTime& time, ZozNode* node,
                                   ZozMesh* mesh);
// Replaces the box by the axis-aligned box of its eight corners transformed by the matrix.
void GXBoxCorners(ZozVector4& minimum, ZozVector4& maximum, const ZozAMatrix& matrix);
// Places a copy of the mesh's control points in world space, or deforms it, in place.
void ZozComputeMeshDeformation(ZozArray<ZozVector4>& vertices, ZozNode* node, ZozMesh* mesh, const ZozTime& time);
// The ray-triangle test with tolerance 1e-6; on a hit t is the ray parameter, otherwise it is not written.
bool ZozTriangleIntersect(double& t, const ZozVector4& origin, const ZozVector4& direction, const ZozVector4& a,
                          const ZozVector4& b, const ZozVector4& c, bool culling);

} // namespace zudavi
