#pragma once
// The constant key reducer: removes the keys that sit on a flat stretch of a curve, within a value band and,
// where cubic, with flat automatic tangents. On a transform curve node the band is chosen by the channel kind.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterConstantKeyReducer : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterConstantKeyReducer();

    const char* GetName() const override;

    using ZozAnimCurveFilter::Apply;
    // Every curve of a transform node with the threshold of its kind; false for a node with quaternion
    // interpolation or with only constant keys. The filter's own tolerances are unchanged afterwards.
    bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    // One curve with the value tolerance.
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    void Reset() override;

    double GetDerivativeTolerance() const { return mDerivativeTolerance; }
    void SetDerivativeTolerance(double tolerance) { mDerivativeTolerance = tolerance; }
    double GetValueTolerance() const { return mValueTolerance; }
    void SetValueTolerance(double tolerance) { mValueTolerance = tolerance; }
    bool GetKeepFirstAndLastKeys() const { return mKeepFirstAndLastKeys; }
    void SetKeepFirstAndLastKeys(bool keep) { mKeepFirstAndLastKeys = keep; }
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool keep) { mKeepOneKey = keep; }
    void SetKeepNotPureAutoKeys(bool keep) { mKeepNotPureAutoKeys = keep; }
    void SetTranslationThreshold(double threshold) { mTranslationThreshold = threshold; }
    void SetRotationThreshold(double threshold) { mRotationThreshold = threshold; }
    void SetScalingThreshold(double threshold) { mScalingThreshold = threshold; }
    void SetDefaultThreshold(double threshold) { mDefaultThreshold = threshold; }
    double GetTranslationThreshold() const { return mTranslationThreshold; }
    double GetRotationThreshold() const { return mRotationThreshold; }
    double GetScalingThreshold() const { return mScalingThreshold; }
    double GetDefaultThreshold() const { return mDefaultThreshold; }
    // The four thresholds from the export or the import settings; importing also keeps one key.
    void SetModes(bool exporting, ZozIOSettings& settings);

    // Keys k - 1 .. k + 2 that lie in [first, last] hold values in [low, high] and, where cubic, flat automatic
    // tangents (the auto bit required when checkAuto is set).
    static bool IsKeyConstant(ZozAnimCurve& curve, int k, int first, int last, double low, double high, bool checkAuto);

private:
    double mDerivativeTolerance;
    double mValueTolerance;
    double mTranslationThreshold;
    double mRotationThreshold;
    double mScalingThreshold;
    double mDefaultThreshold;
    bool mKeepFirstAndLastKeys;
    bool mKeepOneKey;
    bool mKeepNotPureAutoKeys;
};

} // namespace zudavi
