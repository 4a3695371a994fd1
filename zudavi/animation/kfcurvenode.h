#pragma once
// The legacy curve-node tree: named, typed channels, each optionally owning one keyed curve, with ordered
// children, a chain of layer nodes composed by layer type, an optional shared time-warp node, candidate values
// and change callbacks.
//
// Layered nodes, candidate totals and candidate states hold at most four channels: further channels of a
// node are evaluated plainly and take no part in layers or candidates.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

#include <cstdint>
#include <memory>

namespace zudavi {

class KDataType;
class KFCurve;
class KFCurveNode;
class KFCurveNodeCandidateState;
class KFCurveNodeRecycler;
class KFCurveRecordStream;
class ZozIO;
class ZozAMatrix;
class ZozQuaternion;
class ZozVector4;

// Layer types: how a layer composes with what lies below it.
enum : int {
    KFCL_NOLAYER = 0,
    KFCL_ADD = 1,
    KFCL_EULER_XYZ = 2,
    KFCL_MULT = 3,
    KFCL_QUAT = 4,
};

// Bits of a curve-node event.
enum : int {
    KFCURVENODEEVENT_VISIBILITY = 0x1,
    KFCURVENODEEVENT_DESTROY = 0x2,
    KFCURVENODEEVENT_FCURVE = 0x4,
    KFCURVENODEEVENT_TIMEWARP = 0x8,
    KFCURVENODEEVENT_LAYERS = 0x10,
};

// Quaternion modes of a rotation node.
enum : unsigned short {
    KFCURVENODE_QUAT_OFF = 0,
    KFCURVENODE_QUAT_CLASSIC = 1,
    KFCURVENODE_QUAT_SLERP = 2,
    KFCURVENODE_QUAT_CUBIC = 3,
    KFCURVENODE_QUAT_TANGENT_DEPENDENT = 4,
};

// The changes gathered since the last dispatch.
struct KFCurveNodeEvent
{
    int mEventType = 0;
    int mEventCount = 0;
    int64_t mData = 0;

    void Clear() { *this = KFCurveNodeEvent(); }
};

typedef void (*KFCurveNodeCallback)(KFCurveNode* node, KFCurveNodeEvent* event, void* object);

class KFCurveNode
{
public:
    // Flags word.
    enum : int {
        eIOType = 0x1,
        eVisibility = 0x2,
        eContainerType = 0x8,
        eTakeType = 0x10,
        eExpanded = 0x20,
        eMultiLayer = 0x40,
        eNewNodeFlags = eExpanded | eMultiLayer,
    };
    // Candidate methods.
    enum : int {
        eCandidateNone = 1,
        eCandidateTotal = 2,
        eCandidateSplit = 3,
    };
    // The room of the zero-value, layer-value, total and state buffers.
    static constexpr int sMaxLayerChannels = 4;

    // The shared naming record; freed when its last node lets go.
    struct NameInfo
    {
        ZozString mName;
        // Empty while the time-warp name is the name, as it mostly is: one text is kept for both.
        ZozString mTimeWarpName;
        bool mTimeWarpIsName = false;
        KDataType* mDataType = nullptr;
        int mRefCount = 0;

        static NameInfo* Create(const char* name, const char* timeWarpName, KDataType* type);
        void AddRef() { ++mRefCount; }
        void Release();
    };

    KFCurveNode(const char* name, const char* timeWarpName, KDataType* type, int layerType = KFCL_NOLAYER,
                int layerId = 0);
    explicit KFCurveNode(KFCurveNode* templateNode);
    virtual ~KFCurveNode();
    KFCurveNode(const KFCurveNode&) = delete;
    KFCurveNode& operator=(const KFCurveNode&) = delete;

    // Runs the destructor and frees the node's memory; the argument is not used.
    void Destroy(int local = 0);

    // ==== Tree ====
    const char* GetName() const;
    const char* GetTimeWarpName() const;
    void SetTimeWarpName(const char* name);
    KDataType* GetDataType() const;
    const char* GetTypeName() const;
    NameInfo* GetNameInfo() const { return mNameInfo; }
    void SetNameInfo(NameInfo* info);

    virtual void Clear();
    // Clears the node, keeping the room of its child list, and tells whether it is now as
    // KFCurveNodeCreate(name, nullptr) makes it: a reader that builds one tree per record below a root of its own
    // keeps that root while this holds, and makes a new one when it does not. With spares, the node's curve goes
    // at the same step but leaves its block to them for the next curve made.
    bool ClearToNew(const char* name, KFCurveNodeRecycler* spares = nullptr);
    virtual int Add(KFCurveNode* child);
    virtual void Remove(int index);
    virtual void Delete(int index);
    virtual int GetCount() const { return mNodes.GetCount(); }
    virtual KFCurveNode* Get(int index) const;
    virtual bool IsChild(KFCurveNode* node, bool recursive = false) const;
    virtual int Find(const char* name) const;
    virtual int Find(KFCurveNode* child) const;
    virtual void SetParent(KFCurveNode* parent) { mParent = parent; }
    virtual KFCurveNode* GetParent() const { return mParent; }
    virtual KFCurveNode* Find(KDataType* type) const;
    virtual int SortedAdd(KFCurveNode* child);
    void Delete(KFCurveNode* child);
    KFCurveNode* FindRecursive(const char* name) const;
    KFCurveNode* FindRecursive(KDataType* type) const;
    // The transform type that the short name "T", "R" or "S" also finds by name; null for any other name.
    static KDataType* ShortTransformType(const char* name);
    KFCurveNode* FindOrCreate(const char* name, bool withCurve = true);

    KFCurve* FCurveGet() const { return mFCurve; }
    KFCurve* FCurveSet(KFCurve* curve, bool destroyOld = false);
    void FCurveReplace(KFCurve* curve) { FCurveSet(curve, true); }
    void CreateFCurve();
    bool FCurveCreated() const;
    float* GetColor();
    void SetColor(const float* color);

    bool GetVisibility() const { return (mFlags & eVisibility) != 0; }
    void SetVisibility(bool visible, bool recursive = false, bool includeLayers = true, int childIndex = -1);
    bool IsEditable() const { return GetVisibility() && mFCurve; }
    int GetIOType() const { return mFlags & eIOType; }
    void SetIOType(int type) { SetFlagBits(eIOType, (type & eIOType) != 0); }
    int GetContainerType() const { return mFlags & eContainerType; }
    void SetContainerType(int type) { SetFlagBits(eContainerType, (type & eContainerType) != 0); }
    int GetTakeType() const { return mFlags & eTakeType; }
    void SetTakeType(int type) { SetFlagBits(eTakeType, (type & eTakeType) != 0); }
    bool IsExpended() const { return (mFlags & eExpanded) != 0; }
    void SetExpended(bool expanded) { SetFlagBits(eExpanded, expanded); }
    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }

    void TemplateSet(KFCurveNode* templateNode);
    KFCurveNode* TemplateGet() const { return mTemplate; }
    void DataNodeSet(KFCurveNode* node, bool recursive = true);
    KFCurveNode* DataNodeGet();

    KFCurveNode* Clone(bool asTemplateCopy);
    KFCurveNode* CloneTemplate(bool asTemplateCopy = false, bool copyKeys = true, bool emptyCurves = false,
                               int layerId = -1);

    void UserLockAdd() { UserLockChange(1); }
    void UserLockRemove() { UserLockChange(-1); }
    bool IsUserLocked() const { return mUserLock != 0; }
    int GetUserLockCount() const { return mUserLock; }

    unsigned GetNodeUpdateId() const { return mNodeUpdateId; }
    unsigned GetUpdateId() const;
    unsigned GetValuesUpdateId() const;

    void CallbackRegister(KFCurveNodeCallback callback, void* object);
    void CallbackUnregister(KFCurveNodeCallback callback, void* object);
    bool CallbackEnable(bool enable);
    bool CallbackIsEnable() const;
    void CallbackClear();
    void CallbackAddEvent(int bits);
    bool HasCallbackRecord() const { return mCallback != nullptr; }

    // ==== Layers, time warps and rotation settings ====
    int GetLayerType() const { return mLayerType; }
    void SetLayerType(int type, KFCurveNode* wObjectLayer = nullptr);
    int GetLayerID() const { return mLayerID; }
    void SetLayerID(int layerId) { mLayerID = layerId; }
    int IsMultiLayer() const { return mFlags & eMultiLayer; }
    void SetMultiLayer(bool multiLayer);
    void LayerSet(KFCurveNode* layer, bool destroyOld = false);
    KFCurveNode* LayerGet() const { return mLayer; }
    KFCurveNode* LayerGet(int layerId);
    KFCurveNode* GetLayerNode(int layerId);
    int GetCorrectLayerID(int layerId) const { return IsMultiLayer() ? layerId : 0; }
    KFCurveNode* GetCorrectLayer(int layerId, bool create = false);
    KFCurveNode* GetPreviousLayer(int layerId);
    KFCurveNode* LayerCreate(int layerId, bool destroyOld = false);
    void CreateLayerAt(int layerId);
    // Writes the zero values of the node's channels (at most four); returns how many.
    int GetZeroValues(double* values) const;
    KFCurveNode* RemoveLayer(int layerId, bool destroy = true);
    KFCurveNode* InsertOrCopyLayer(int layerId, KFCurveNode* source);
    void SingleLayerCopyFrom(KFCurveNode* source, bool steal = false);
    void LayerCopyFromRecursive(KFCurveNode* source, bool steal = false);
    void CopyFrom(KFCurveNode* source, bool steal = false);
    void ObjectLayerSet(KFCurveNode* objectLayer) { mObjectLayer = objectLayer; }
    KFCurveNode* ObjectLayerGet() const { return mObjectLayer; }
    // Refuses (false) a link that would make the node take part in its own warp's evaluation.
    bool TimeWarpSet(KFCurveNode* timeWarp);
    KFCurveNode* TimeWarpGet() const { return mTimeWarp; }
    // Lets go of the time-warp node without destroying it, for a view that shares the warp with its owner.
    void TimeWarpDetach()
    {
        KFCurveNode* warp = mTimeWarp;
        if (!warp)
            return;
        ++warp->mReferenceCount;
        TimeWarpSet(nullptr);
        --warp->mReferenceCount;
    }
    ZozEuler::EOrder GetRotationOrder() const { return mRotationOrder; }
    void SetRotationOrder(ZozEuler::EOrder order);
    unsigned short GetUseQuaternion() const { return mUseQuaternion; }
    void SetUseQuaternion(unsigned short mode);
    int GetReferenceCount() const { return mReferenceCount; }
    // For a holder of the node as a time warp outside any TimeWarpSet link (the node it made, for example).
    void IncReferenceCount() { ++mReferenceCount; }
    bool SetPreExtrapolation(unsigned type, bool respectUserLock = true);
    bool SetPreExtrapolationCount(unsigned count, bool respectUserLock = true);
    bool SetPostExtrapolation(unsigned type, bool respectUserLock = true);
    bool SetPostExtrapolationCount(unsigned count, bool respectUserLock = true);

    // ==== Evaluation ====
    double* Evaluate(double* values, ZozTime time, int* hint = nullptr);
    double* GeneralEvaluate(double* values, ZozTime time, int* hint = nullptr, bool candidate = false);
    double* EvaluateSpecificLayer(double* values, ZozTime time, int layerId, int* hint = nullptr);
    double* EvaluateCurvesExceptLayerRecursiveAdd(double* values, ZozTime time, int layerId, int* hint = nullptr);
    double* EvaluateCurvesExceptLayerRecursiveMult(double* values, ZozTime time, int layerId, int* hint = nullptr);
    void EvaluateCurvesBeforeLayerRecursiveEulerXYZ(ZozAMatrix& matrix, ZozTime time, int layerId, int* hint = nullptr);
    void EvaluateCurvesAfterLayerRecursiveEulerXYZ(ZozAMatrix& matrix, ZozTime time, int layerId, int* hint = nullptr);
    void EvaluateCurvesBeforeLayerRecursiveQuat(ZozQuaternion& q, ZozTime time, int layerId, int* hint = nullptr);
    void EvaluateCurvesAfterLayerRecursiveQuat(ZozQuaternion& q, ZozTime time, int layerId, int* hint = nullptr);
    bool GetTransformCurves(KFCurve** translation, KFCurve** rotation, KFCurve** scaling);
    // The number of values the node writes in its general evaluation.
    int GetValueCount() const;

    // ==== Rotation through quaternions ====
    double* RotationNodeEvaluate(double* values, ZozTime time, int* hint, bool candidate, bool unused = false);
    void QuatEvaluateClassic(double* values, ZozTime time, int* hint, bool candidate, double indexX, int bX, int cX,
                             double indexY, int bY, int cY, double indexZ, int bZ, int cZ, bool hasNext,
                             bool hasPrevious, KFCurveNode* x, KFCurveNode* y, KFCurveNode* z);
    void QuatEvaluateTangentDependent(double* values, ZozTime time, int* hint, bool candidate, double indexX, int bX,
                                      int cX, double indexY, int bY, int cY, double indexZ, int bZ, int cZ,
                                      bool hasNext, bool hasPrevious, KFCurveNode* x, KFCurveNode* y, KFCurveNode* z);
    void QuatEvaluateSlerp(double* values, double index, int b, int c, ZozTime tPrev, ZozTime tb, ZozTime tc,
                           ZozTime tNext, bool unused1 = false, bool unused2 = false);
    void QuatEvaluateCubic(double* values, double index, int b, int c, ZozTime tPrev, ZozTime tb, ZozTime tc,
                           ZozTime tNext, bool unused1 = false, bool unused2 = false);
    void Make4Quaternions(int b, int c, ZozTime tPrev, ZozTime tb, ZozTime tc, ZozTime tNext, ZozQuaternion& q0,
                          ZozQuaternion& q1, ZozQuaternion& q2, ZozQuaternion& q3, ZozAMatrix& reference);
    void GetQuaternionInterpolationBezierPoints(ZozTime time, ZozQuaternion& start, ZozQuaternion& control1,
                                                ZozQuaternion& control2, ZozQuaternion& end);

    // ==== Key queries and time ranges ====
    int KeyGetCount(bool includeLayers = false) const;
    int KeyGetCountOnChild(int childIndex) const;
    void KeyGetCount(int& curves, int& keys, int& fewest, int& most) const;
    bool LookLikeSampledData(ZozTime period) const;
    ZozTime GetFirstKeyTime(const bool* mask = nullptr, bool includeLayers = false) const;
    void GetCurveWithFirstKey(KFCurve*& curve, const bool* mask = nullptr, bool includeLayers = false) const;
    ZozTime GetLastKeyTime(const bool* mask = nullptr, bool includeLayers = false) const;
    void GetCurveWithLastKey(KFCurve*& curve, const bool* mask = nullptr, bool includeLayers = false) const;
    ZozTime GetPrevKeyTime(ZozTime time, const bool* mask = nullptr) const;
    ZozTime GetNextKeyTime(ZozTime time, const bool* mask = nullptr, bool includeLayers = false) const;
    int IsKey(ZozTime& time, int* hint = nullptr, const bool* mask = nullptr, double tolerance = 0.0,
              double minValue = -1e300, double maxValue = 1e300);
    bool DeleteKey(ZozTime& time, const bool* mask = nullptr, double tolerance = 0.0);
    double* KeyAdd(ZozTime time, double* values);
    double* KeyAppend(ZozTime time, double* values, bool continuous = false);
    double* GetValue(double* values) const;
    double* SetValue(double* values);
    bool GetAnimationInterval(ZozTime& start, ZozTime& stop) const;
    void GetTimeSpan(ZozTime& start, ZozTime& stop) const;
    KFCurveNode* SingleLayerCopy(ZozTime start, ZozTime stop);
    KFCurveNode* Copy(ZozTime start, ZozTime stop);
    void Delete(ZozTime start, ZozTime stop);
    void Replace(KFCurveNode* source, ZozTime start, ZozTime stop, bool exactSpan, bool holdWhenEmpty, ZozTime offset);
    void ReplaceForQuaternion(KFCurveNode* source, ZozTime start, ZozTime stop, double startScale, double stopScale,
                              bool exactSpan, bool holdWhenEmpty, ZozTime offset);
    bool GetContinuousOffset(ZozVector4& offset, ZozVector4 from, ZozVector4 to) const;
    void GetContinuousRotation(ZozVector4& result, ZozVector4 values, ZozTime time);

    // ==== Candidates ====
    double* CandidateEvaluate(double* values, ZozTime time, int* hint = nullptr);
    bool IsCandidate() const { return mCandidateTotalMethod == eCandidateTotal; }
    double* CandidateEvaluateSpecificLayer(double* values, ZozTime time, int layerId, int* hint = nullptr);
    bool CandidateClear(int layerId = 0, bool withLayersAfter = false);
    void CandidateClearSubLayers();
    double* CandidateSetSpecificLayer(ZozTime time, double* values, int layerId = 0);
    double* CandidateSet(ZozTime time, double* values, int layerId = 0, int unused = 0);
    double* ComputeCandidateForLayer(double* layerValues, double* totalValues, ZozTime time, int layerId,
                                     int* hint = nullptr);
    double* CandidateGetSpecificLayer(double* values, ZozTime& time, int layerId = 0);
    void FromTotalCandidateToSpecificCandidate(int layerId);
    void CandidateGetTotalCandidate(double* values, ZozTime& time) const;
    double* CandidateGetWithTime(double* values, ZozTime& time) const;
    double* CandidateGet(double* values, int unused = 0) const;
    bool CandidateKeySpecificLayer(int* hint, int layerId, const bool* mask, int interpolation, int tangentMode,
                                   int continuity, bool override, ZozTime time, double tolerance);
    bool CandidateKey(int* hint, int layerId, const bool* mask, bool keyNeutral, int interpolation, int tangentMode,
                      int continuity, bool override, ZozTime time, double tolerance);
    void GetCandidateState(KFCurveNodeCandidateState& state) const;
    void SetCandidateState(const KFCurveNodeCandidateState& state, bool pruneLayers = false);
    int GetCandidateSpecificMethod() const { return mCandidateSpecificMethod; }
    void SetCandidateSpecificMethod(int method) { mCandidateSpecificMethod = method; }
    int GetCandidateTotalMethod() const { return mCandidateTotalMethod; }
    void SetCandidateTotalMethod(int method) { mCandidateTotalMethod = method; }
    ZozTime GetCandidateTotalTime() const { return mCandidateTotalTime; }
    void SetCandidateTotalTime(ZozTime time) { mCandidateTotalTime = time; }
    double* GetCandidateTotalValue() { return mCandidateTotalValue; }
    void SetCandidateTotalValue(const double* values);
    int GetCandidateTotalValueSize() const { return sMaxLayerChannels; }

    // ==== Storage in records ====
    // Writes the node as a blockName record ("Channel" or "LayerChannel") holding its curve, children, layer
    // fields and, unless onlyDefaults, its layer chain; version is the key format passed to every curve.
    bool ZozStore(ZozIO* io, bool onlyDefaults, bool shortNames, bool skipUserName, const char* blockName,
                  bool writeColor, int version);
    // The next "Channel" record of the current block into this node: its name, then the block.
    bool ZozRetrieve(ZozIO* io, bool onlyDefaults, bool create, bool readColor);
    // The block of the current record; false without one.
    bool ZozInternalRetrieve(ZozIO* io, bool onlyDefaults, bool create, bool readColor);
    bool ZozTimeWarpNameRetrieve(ZozIO* io);
    // Only the layer fields, the layer chain and the time warp of the current block, with the type corrections.
    bool ZozLayerAndTimeWarpRetrieve(ZozIO* io, bool onlyDefaults, bool create, bool readColor);
    bool ZozStore(KFCurveRecordStream& stream, bool onlyDefaults, bool shortNames, bool skipUserName,
                  const char* blockName, bool writeColor, int version);
    bool ZozRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool create, bool readColor);
    bool ZozInternalRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool create, bool readColor);
    bool ZozTimeWarpNameRetrieve(KFCurveRecordStream& stream);
    bool ZozLayerAndTimeWarpRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool create, bool readColor);

private:
    struct CallbackRecord;

    // The layer fields, chain and time warp of the current block, then the type corrections.
    void RetrieveLayerAndTimeWarp(KFCurveRecordStream& stream, bool onlyDefaults);
    // The layer types that stored nodes carry by their kind, fixed after reading.
    void CorrectLayerType(int sectionVersion);

    static KFCurveNode* NewNode(const char* name, const char* timeWarpName, KDataType* type, int layerType,
                                int layerId);
    void KeyGetCountInto(int& curves, int& keys, int& fewest, int& most) const;
    void SpanInto(ZozTime& start, ZozTime& stop) const;
    // The layer step of a range copy: the copy's chain made to match this node's.
    void CopyLayersInto(KFCurveNode* copy);
    void SetFlagBits(int mask, bool on);
    void RaiseEvent(int bits);
    void RaiseOnObjectLayer(int bits);
    void UserLockChange(int delta);
    static void ReleaseLinked(KFCurveNode*& node);
    // Clear without freeing the child list's block (nor, with spares, the curve's).
    void ClearKeepingRoom(KFCurveNodeRecycler* spares = nullptr);
    bool Reaches(const KFCurveNode* target, int depth) const;
    // The number of channels the layer buffers hold for this node: own curve or children, at most four.
    int LayerChannelCount() const;
    // The first value of a node, whatever its width, for time warps.
    double FirstValue(ZozTime time, bool candidate);
    // A channel written into exactly one place.
    void EvaluateChannel(KFCurveNode* channel, double* place, ZozTime time, int* hint, bool candidate);
    // The rotation channels evaluated one by one into three places.
    // One curve and nothing else: no children, layers, time warp or rotation handling.
    bool IsPlainChannel() const
    {
        return mFCurve && !mTimeWarp && !mLayer && mNodes.GetCount() == 0 && mLayerType != KFCL_EULER_XYZ &&
               mLayerType != KFCL_QUAT;
    }
    // Composes the layer chain behind this node into target (the node's channels).
    void ComposeLayers(double* target, ZozTime time, bool candidate);
    // A layer node's own channels (at most four) with its later layers composed in.
    void EvaluateLayerValues(double* values, ZozTime time, bool candidate);
    // Whether the node's output fits the four total places, one per channel.
    bool HoldsTotal() const;
    double* SpecificLayer(double* values, ZozTime time, int layerId, int* hint, bool candidate);
    int SpecificValueCount() const;
    // This chain node's own layer values in a buffer of four, neutral where they do not fit.
    void OwnLayerValues(double* values, ZozTime time, int* hint);
    void RotationPlainEvaluate(double* values, ZozTime time, int* hint, bool candidate);
    void RotationCandidateStore(ZozTime time, const double* values, bool candidate);
    // The first three channels' plain values, each curve searched from the hint.
    ZozVector4 RotationEulerAt(ZozTime time, int hint);
    void RotationWriteRelative(double* values, const ZozAMatrix& reference, const ZozQuaternion& q);
    // The classic mode's cubic control quaternions, relative to the orientation at key b.
    bool ClassicControlPoints(int b, int c, int bY, int cY, int bZ, int cZ, bool hasNext, bool hasPrevious,
                              bool clampAuto, ZozQuaternion p[4], ZozAMatrix& reference);
    // Warps the time only when asked: the totals' times are warped already.
    double* CandidateSetSpecificLayerAt(ZozTime time, double* values, int layerId, bool warp);
    double* CandidateGetImpl(double* values) const;
    void SetCandidateTotalValueCopy(double* values) const;

    unsigned short mUseQuaternion = 0;
    NameInfo* mNameInfo = nullptr;
    int mFlags = eNewNodeFlags;
    int mReferenceCount = 0;
    ZozArray<KFCurveNode*> mNodes;
    KFCurve* mFCurve = nullptr;
    KFCurveNode* mTimeWarp = nullptr;
    KFCurveNode* mLayer = nullptr;
    KFCurveNode* mObjectLayer = nullptr;
    KFCurveNode* mTemplate = nullptr;
    KFCurveNode* mDataNode = nullptr;
    KFCurveNode* mParent = nullptr;
    int mLayerType = KFCL_NOLAYER;
    int mLayerID = 0;
    unsigned mNodeUpdateId = 0;
    ZozEuler::EOrder mRotationOrder = ZozEuler::eOrderXYZ;
    int mCandidateSpecificMethod = eCandidateNone;
    int mCandidateTotalMethod = eCandidateNone;
    double mCandidateTotalValue[sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
    ZozTime mCandidateTotalTime = ZozTime(ZozTime::sInfinite);
    ZozOwned<CallbackRecord> mCallback;
    int mUserLock = 0;
};

// A snapshot of one node's candidate state, linked into a tree of snapshots.
class KFCurveNodeCandidateState
{
public:
    KFCurveNodeCandidateState() = default;
    ~KFCurveNodeCandidateState();
    KFCurveNodeCandidateState(const KFCurveNodeCandidateState&) = delete;
    KFCurveNodeCandidateState& operator=(const KFCurveNodeCandidateState&) = delete;
    // Destroys the child and layer states.
    void Reset();

    int mCandidateSpecificMethod = KFCurveNode::eCandidateNone;
    int mCandidateTotalMethod = KFCurveNode::eCandidateNone;
    double mCandidateTotalValue[KFCurveNode::sMaxLayerChannels] = {0.0, 0.0, 0.0, 0.0};
    ZozTime mCandidateTotalTime = ZozTime(0);
    double mFCurveCandidateValue = 0.0;
    double mFCurveValue = 0.0;
    ZozTime mFCurveCandidateTime = ZozTime(0);
    KFCurveNodeCandidateState* mSubStates[KFCurveNode::sMaxLayerChannels] = {nullptr, nullptr, nullptr, nullptr};
    KFCurveNodeCandidateState* mLayerState = nullptr;
    int mLayerID = 0;
};

// Holds a node until it is handed on: a throw destroys it.
struct KFCurveNodeDestroyer
{
    void operator()(KFCurveNode* node) const { node->Destroy(); }
};
using ZozOwnedNode = std::unique_ptr<KFCurveNode, KFCurveNodeDestroyer>;

KFCurveNode* KFCurveNodeCreate(const char* name, const char* timeWarpName, const char* typeName,
                               int layerType = KFCL_NOLAYER, int layerId = 0);
KFCurveNode* KFCurveNodeCreate(const char* name, KDataType* type, int layerType = KFCL_NOLAYER, int layerId = 0);
KFCurveNode* KFCurveNodeCreate(KFCurveNode* templateNode);
KFCurveNode* FCurveNodeCreateFromDataType(KDataType* type, const char* name);
// The next "Channel" record of the current block into a child of parent (found by name, or new when create
// is set), or into a new root node without a parent; null when no "Channel" record is left. Channels that
// cannot land are skipped.
KFCurveNode* KFCurveNodeCreate(ZozIO* io, KFCurveNode* parent, bool onlyDefaults, bool create, bool readColor);
KFCurveNode* KFCurveNodeCreate(ZozIO* io, bool onlyDefaults, bool readColor);
KFCurveNode* KFCurveNodeCreate(KFCurveRecordStream& stream, KFCurveNode* parent, bool onlyDefaults, bool create,
                               bool readColor);
// The next "LayerChannel" record as the node's layer node; null without one.
KFCurveNode* KFCurveNodeLayerCreate(ZozIO* io, KFCurveNode* node, bool onlyDefaults);
KFCurveNode* KFCurveNodeLayerCreate(KFCurveRecordStream& stream, KFCurveNode* node, bool onlyDefaults);

// Slerp as the rotation modes use it: the short arc by sign, not normalised.
void KFCurveNodeSlerp(ZozQuaternion& result, const ZozQuaternion& p, const ZozQuaternion& q, double t);
void BezierPt(ZozQuaternion& result, ZozQuaternion& q0, ZozQuaternion& q1, ZozQuaternion& q2, bool after);
void doubleImpl(ZozQuaternion& result, ZozQuaternion& a, ZozQuaternion& b);
// allSame and hasKeys are set by the caller (true, false) beforehand.
void IsAllSameInterpolationRecursive(KFCurveNode* node, unsigned interpolation, bool includeLayers, bool& allSame,
                                     bool& hasKeys);
// True when the tree's curves (with includeLayers also the layer chains) hold at least one key and every key's
// interpolation shares a bit with interpolation.
bool KFCURVE_IsAllSameInterpolation(KFCurveNode* node, unsigned interpolation, bool includeLayers);

} // namespace zudavi
