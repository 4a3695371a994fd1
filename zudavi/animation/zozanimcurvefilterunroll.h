#pragma once
// The unroll filter: makes the three Euler curves of a rotation continuous by giving each key the equivalent
// triple nearest the previous key's, then puts the keys of the span back with the keys after it shifted by the
// same whole turns.

#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/base/zozeuler.h"

namespace zudavi {

class ZozAnimCurveFilterUnroll : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterUnroll();

    const char* GetName() const override;

    // The stack, object and single-curve levels do nothing.
    bool NeedApply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    // An Euler rotation node of three curves; the node's rotation order unless one was set.
    bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    // The curves X, Y, Z in this order.
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    void Reset() override;

    double GetQualityTolerance() const { return mQualityTolerance; }
    void SetQualityTolerance(double tolerance) { mQualityTolerance = tolerance; }
    bool GetTestForPath() const { return mTestForPath; }
    void SetTestForPath(bool test) { mTestForPath = test; }
    bool GetForceAutoTangents() const { return mForceAutoTangents; }
    void SetForceAutoTangents(bool force) { mForceAutoTangents = force; }
    void SetRotationOrder(ZozEuler::EOrder order)
    {
        mRotationOrder = order;
        mRotationOrderSet = true;
    }
    ZozEuler::EOrder GetRotationOrder() const { return mRotationOrder; }

    // Squared rotation angle (degrees) over squared Euler distance of going from a to b; 100 for equal triples.
    double InterpolationQualityFactor(ZozVector4& a, ZozVector4& b);

private:
    // The node checks of both families; the legacy node's rotation order is taken when asked.
    bool CheckNode(ZozAnimCurveNode& node, ZozStatus* status, bool takeOrder);
    // The array level on three curves keyed at the same times over the whole time line, written in place
    // without working copies; false, changing nothing, for any other case.
    bool ApplyInPlace(ZozAnimCurve* const curves[3]);

    double mQualityTolerance;
    bool mTestForPath;
    bool mForceAutoTangents;
    ZozEuler::EOrder mRotationOrder;
    bool mRotationOrderSet;
    int mNodeLayerType;
};

} // namespace zudavi
