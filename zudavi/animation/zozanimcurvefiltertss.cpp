/*
 * Moves all keys of a curve in time, first by a shift and then by a factor on the seconds. The
 * stack, object, node and array forms go through the base class, and the work on keys happens in
 * the single-curve form.
 */
#include "zudavi/animation/zozanimcurvefiltertss.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zozstatus.h"

namespace zudavi {

ZozAnimCurveFilterTSS::ZozAnimCurveFilterTSS()
{
    Reset();
}

const char* ZozAnimCurveFilterTSS::GetName() const
{
    return "TimeShiftAndScaleFilter";
}

void ZozAnimCurveFilterTSS::Reset()
{
    mShift = ZozTime(0);
    mScale = 1.0;
}

bool ZozAnimCurveFilterTSS::Apply(ZozAnimStack* stack, ZozStatus*)
{
    return ZozAnimCurveFilter::Apply(stack, nullptr);
}

bool ZozAnimCurveFilterTSS::Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus*)
{
    return ZozAnimCurveFilter::Apply(object, stack, nullptr);
}

bool ZozAnimCurveFilterTSS::Apply(ZozAnimCurveNode& node, ZozStatus*)
{
    return ZozAnimCurveFilter::Apply(node, nullptr);
}

bool ZozAnimCurveFilterTSS::Apply(ZozAnimCurve** curves, int count, ZozStatus*)
{
    return ZozAnimCurveFilter::Apply(curves, count, nullptr);
}

bool ZozAnimCurveFilterTSS::Apply(ZozAnimCurve& curve, ZozStatus* status)
{
    if (status)
        status->Clear();
    // A scale of 0 or below is ignored rather than applied, so it cannot collapse the times or
    // turn them backwards; the shift still counts.
    const bool scales = mScale > 0.0 && mScale != 1.0;
    if (!scales && mShift.Get() == 0) {
        ZozAnimCurveFilterFail(status, "No key were changed by filter");
        return false;
    }
    const int count = curve.KeyGetCount();
    if (count == 0) {
        ZozAnimCurveFilterFail(status, "No key to be filtered");
        return false;
    }
    curve.KeyModifyBegin();
    for (int i = 0; i < count; ++i) {
        // The shift is scaled too: a key at 1 s with a shift of 1 s and a scale of 2 lands at 4 s,
        // not 3 s.
        ZozTime t = curve.KeyGetTime(i) + mShift;
        if (scales)
            t.SetSecondDouble(t.GetSecondDouble() * mScale);
        curve.KeySetTime(i, t);
    }
    curve.KeyModifyEnd();
    return true;
}

} // namespace zudavi
