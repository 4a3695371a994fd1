/*
 * Multiplies the values of the keys in the filter's span by a factor. The node form scales each
 * valid channel's own value, then sends the channel's first curve through the curve form, so both
 * work from the same mScale. Key times are left alone.
 */
#include "zudavi/animation/zozanimcurvefilterscale.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

ZozAnimCurveFilterScale::ZozAnimCurveFilterScale()
{
    Reset();
}

const char* ZozAnimCurveFilterScale::GetName() const
{
    return "Filter Scale";
}

void ZozAnimCurveFilterScale::Reset()
{
    ZozAnimCurveFilter::Reset();
    mScale = 1.0;
}

bool ZozAnimCurveFilterScale::Apply(ZozAnimCurve& curve, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (mScale == 0.0 || mScale == 1.0) {
        ZozAnimCurveFilterFail(status, "FilterScale, No key were changed by filter");
        return false;
    }
    if (curve.KeyGetCount() == 0)
        return true;
    const int a = GetStartKey(curve);
    const int b = GetStopKey(curve);
    if (a < 0 || b < 0)
        return true;
    const float factor = float(mScale);
    for (int i = a; i <= b; ++i) {
        curve.KeyMultValue(i, factor);
        if (mScale >= 0.0 || curve.KeyGetInterpolation(i) != ZozAnimCurveDef::eInterpolationCubic)
            continue;
        if (curve.KeyGetTangentMode(i) & (ZozAnimCurveDef::eTangentUser | ZozAnimCurveDef::eTangentAuto)) {
            // Both slopes are read before either is written, so the second negation cannot pick up
            // what the first write did to the key.
            const float right = curve.KeyGetRightDerivative(i);
            const float left = curve.KeyGetLeftDerivative(i);
            curve.KeySetRightDerivative(i, -right);
            curve.KeySetLeftDerivative(i, -left);
        }
    }
    return true;
}

bool ZozAnimCurveFilterScale::Apply(ZozAnimCurveNode& node, ZozStatus* status)
{
    bool result = true;
    const unsigned count = node.GetChannelsCount();
    for (unsigned i = 0; i < count; ++i) {
        ZozProperty channel = node.GetChannel(i);
        if (channel.IsValid())
            channel.Set(float(mScale) * channel.Get<float>());
        // Apply stands left of && so that a false result so far does not keep the remaining curves
        // from being handled.
        if (ZozAnimCurve* curve = node.GetCurve(i, 0))
            result = Apply(*curve, status) && result;
    }
    return result;
}

} // namespace zudavi
