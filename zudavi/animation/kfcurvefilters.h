#pragma once
// Filters over keyed curves and curve-node trees: a constant key reducer, a key synchroniser, a gimbal killer
// and an unroll filter for Euler rotations. Each works on [start, stop] (all time by default) and reports its
// last refusal in its status (code 1 with a message).

#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zoztime.h"

namespace zudavi {

class KFCurve;
class KFCurveNode;
class ZozVector4;

class KFCurveFilter
{
public:
    KFCurveFilter() = default;
    virtual ~KFCurveFilter() = default;
    KFCurveFilter(const KFCurveFilter&) = delete;
    KFCurveFilter& operator=(const KFCurveFilter&) = delete;

    const char* GetName() const { return mName; }
    ZozTime GetStartTime() const { return mStart; }
    void SetStartTime(ZozTime& time) { mStart = time; }
    ZozTime GetStopTime() const { return mStop; }
    void SetStopTime(ZozTime& time) { mStop = time; }
    // The key at the later of the start time and the first key (never below 0); -1 without keys.
    int GetStartKey(KFCurve& curve) const;
    // The key at the earlier of the stop time and the last key; -1 without keys.
    int GetStopKey(KFCurve& curve) const;
    const ZozStatus& GetStatus() const { return mStatus; }

    virtual bool NeedApply(KFCurveNode& node, bool recursive);
    virtual bool NeedApply(KFCurve** curves, int count);
    virtual bool NeedApply(KFCurve& curve);
    // The node form reaches the children first (when recursive), then the node's own curve; true.
    virtual bool Apply(KFCurveNode& node, bool recursive) = 0;
    virtual bool Apply(KFCurve** curves, int count) = 0;
    virtual bool Apply(KFCurve& curve) = 0;
    virtual void Reset();
    virtual void UpdateProgressInformation(ZozTime, ZozTime) {}

protected:
    explicit KFCurveFilter(const char* name);
    // Code 1 with the message; false.
    bool Fail(const char* message);

    const char* mName = "";
    ZozTime mStart = ZozTime(0);
    ZozTime mStop = ZozTime(0);
    ZozStatus mStatus;
};

// Removes the keys of flat stretches: a key goes when it and up to two neighbours on each side lie within the
// value tolerance of it, so each stretch keeps its two end keys and their neighbours.
class KFCurveFilterConstantKeyReducer : public KFCurveFilter
{
public:
    KFCurveFilterConstantKeyReducer();

    using KFCurveFilter::Apply;
    // Refuses (false) a quaternion-mode node and a tree whose keys are all constant; the tolerances come from
    // the threshold chosen by the node's or its parent's name, for this node only.
    bool Apply(KFCurveNode& node, bool recursive) override;
    bool Apply(KFCurve** curves, int count) override { return KFCurveFilter::Apply(curves, count); }
    bool Apply(KFCurve& curve) override;
    void Reset() override;

    // Stored only: no reduction step reads it.
    double GetDerivativeTolerance() const { return mDerivativeTolerance; }
    void SetDerivativeTolerance(double tolerance) { mDerivativeTolerance = tolerance; }
    double GetValueTolerance() const { return mValueTolerance; }
    void SetValueTolerance(double tolerance) { mValueTolerance = tolerance; }
    double GetTranslationThreshold() const { return mTranslationThreshold; }
    void SetTranslationThreshold(double threshold) { mTranslationThreshold = threshold; }
    double GetRotationThreshold() const { return mRotationThreshold; }
    void SetRotationThreshold(double threshold) { mRotationThreshold = threshold; }
    double GetScalingThreshold() const { return mScalingThreshold; }
    void SetScalingThreshold(double threshold) { mScalingThreshold = threshold; }
    double GetDefaultThreshold() const { return mDefaultThreshold; }
    void SetDefaultThreshold(double threshold) { mDefaultThreshold = threshold; }
    bool GetKeepFirstAndLastKeys() const { return mKeepFirstAndLastKeys; }
    void SetKeepFirstAndLastKeys(bool keep) { mKeepFirstAndLastKeys = keep; }
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool keep) { mKeepOneKey = keep; }
    void SetKeepNotPureAutoKeys(bool keep) { mKeepNotPureAutoKeys = keep; }

private:
    double mDerivativeTolerance = 0.009;
    double mValueTolerance = 0.009;
    double mTranslationThreshold = 0.00009;
    double mRotationThreshold = 0.009;
    double mScalingThreshold = 0.004;
    double mDefaultThreshold = 0.009;
    bool mKeepFirstAndLastKeys = false;
    bool mKeepOneKey = false;
    bool mKeepNotPureAutoKeys = true;
};

// Whether key i may go: keys i + 2 down to i - 2 that lie in [start, stop] all hold values in [low, high] and,
// when cubic, flat tangents (pure cubic auto with keepNotPureAuto, zero auto slopes without).
bool IsKeyConstant(KFCurve& curve, int i, int start, int stop, float low, float high, bool keepNotPureAuto);

// Gives every curve a key at every key time of any of them within the range, at the curve's own value there.
// At most 20 curves.
class KFCurveFilterKeySync : public KFCurveFilter
{
public:
    KFCurveFilterKeySync();

    static constexpr int sMaxCurves = 20;

    bool NeedApply(KFCurveNode& node, bool recursive) override;
    bool NeedApply(KFCurve** curves, int count) override;
    bool NeedApply(KFCurve& curve) override;
    bool Apply(KFCurveNode& node, bool recursive) override;
    bool Apply(KFCurve** curves, int count) override;
    bool Apply(KFCurve& curve) override;

private:
    // The children's curves in child order; false (status set) above the limit.
    bool ChildCurves(KFCurveNode& node, KFCurve** curves, int& count);
};

// Makes the three Euler curves of a rotation node continuous and inserts keys where a step stays too large.
class KFCurveFilterGimbleKiller : public KFCurveFilter
{
public:
    KFCurveFilterGimbleKiller();

    // Inserted keys per call at most, so a long span of large steps cannot grow the curves without end.
    static constexpr int sMaxInsertedKeys = 100000;

    bool Apply(KFCurveNode& node, bool recursive) override;
    bool Apply(KFCurve** curves, int count) override;
    bool Apply(KFCurve& curve) override;
    void Reset() override;

    bool GetApplyKeySyncFilter() const { return mApplyKeySync; }
    void SetApplyKeySyncFilter(bool apply) { mApplyKeySync = apply; }

private:
    bool mApplyKeySync = true;
};

// Makes Euler rotations continuous key by key.
class KFCurveFilterUnroll : public KFCurveFilter
{
public:
    KFCurveFilterUnroll();

    bool Apply(KFCurveNode& node, bool recursive) override;
    bool Apply(KFCurve** curves, int count) override;
    bool Apply(KFCurve& curve) override;
    void Reset() override;
    bool DoUnroll(KFCurveNode* node);
    // The true rotation angle between two Euler triples squared over their squared Euler distance: 1 when the
    // Euler step is the rotation, smaller when the Euler path is longer; 100 for equal triples.
    double InterpolationQualityFactor(ZozVector4& a, ZozVector4& b);

    double GetQualityTolerance() const { return mQualityTolerance; }
    void SetQualityTolerance(double tolerance) { mQualityTolerance = tolerance; }
    bool GetTestForPath() const { return mTestForPath; }
    void SetTestForPath(bool test) { mTestForPath = test; }

private:
    double mQualityTolerance = 0.25;
    bool mTestForPath = false;
    ZozEuler::EOrder mRotationOrder = ZozEuler::eOrderXYZ;
};

} // namespace zudavi
