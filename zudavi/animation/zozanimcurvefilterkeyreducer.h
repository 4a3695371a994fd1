#pragma once
// The Bezier-fit key reducer: replaces the keys of a curve inside the span by as few cubic keys as keep the fit
// within the precision of the source keys, starting from the two end keys and adding the key of the largest
// error, then merges the fitted stretch back into the curve.

#include "zudavi/animation/zozanimcurvefilter.h"

namespace zudavi {

class ZozAnimCurveFilterKeyReducer : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterKeyReducer();

    const char* GetName() const override;

    using ZozAnimCurveFilter::Apply;
    // Each curve reduced in turn, then synchronised when key sync is set and there are two curves or more.
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetKeySync() const { return mKeySync; }
    void SetKeySync(bool keySync) { mKeySync = keySync; }

    // Builds the fitted keys of [start, stop] into the empty curve fit.
    bool KeyReducer(ZozAnimCurve& source, ZozAnimCurve& fit, ZozTime start, ZozTime stop);
    // Refines the fit between source keys first and last, depth first, the earlier half first; true when it
    // added a key. Runs on its own work stack, so a long curve cannot exhaust the call stack.
    bool Subdivise(ZozAnimCurve& source, ZozAnimCurve& fit, int first, int last);
    // The largest squared single-precision error of the fit over source keys first .. last - 1, and its key.
    double FindMaxError(ZozAnimCurve& source, ZozAnimCurve& fit, int first, int last, int& index);

private:
    double mPrecision;
    int mRecursionDepth = 0;
    bool mKeySync;
};

} // namespace zudavi
