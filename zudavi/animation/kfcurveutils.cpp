#include "zudavi/animation/kfcurveutils.h"

#include "zudavi/animation/kfcurve.h"

#include <cassert>
#include <cmath>

namespace zudavi {

namespace {

bool CurveUtilsIsCubicUser(const KFCurve& curve, int index)
{
    const int flags = curve.KeyGetFlags(index);
    return (flags & KFCURVE_INTERPOLATION_ALL) == KFCURVE_INTERPOLATION_CUBIC && (flags & KFCURVE_TANGEANT_USER);
}

} // namespace

namespace KFCurveUtils {

void Merge(KFCurve& base, KFCurve& overlay, KFCurve& result)
{
    assert(&result != &base && &result != &overlay);
    const int baseCount = base.KeyGetCount();
    const int overlayCount = overlay.KeyGetCount();
    if (baseCount == 0) {
        if (overlayCount > 0)
            result.CopyFrom(overlay, true);
        return;
    }
    if (overlayCount == 0) {
        result.CopyFrom(base, true);
        return;
    }
    const ZozTime first = overlay.KeyGetTime(0);
    const ZozTime last = overlay.KeyGetTime(overlayCount - 1);
    if (first <= base.KeyGetTime(0) && last >= base.KeyGetTime(baseCount - 1)) {
        result.CopyFrom(overlay, true);
        return;
    }

    const int s = int(std::ceil(base.KeyFind(first)));
    const int e = int(std::floor(base.KeyFind(last)));
    result.KeyClear();
    result.ResizeKeyBuffer(baseCount + overlayCount + s - e - 1, false);
    result.KeyModifyBegin();
    int to = 0;
    for (int i = 0; i < s; ++i)
        result.KeySet(to++, &base, i);
    for (int i = 0; i < overlayCount; ++i)
        result.KeySet(to++, &overlay, i);
    for (int i = e + 1; i < baseCount; ++i)
        result.KeySet(to++, &base, i);

    if (s > 0 && s < baseCount && CurveUtilsIsCubicUser(base, s - 1)) {
        if (KPriFCurveKeyAttr* attr = result.KeyGetAttrToEdit(s - 1)) {
            attr->mData[eNextLeftSlope] = base.EvaluateRightDerivative(first);
            result.CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, s - 1);
        }
    }
    const int seam = s + overlayCount - 1;
    if (e >= 0 && e < baseCount - 1 && CurveUtilsIsCubicUser(base, e)) {
        const float nextLeft = base.KeyGet(e).mData[eNextLeftSlope];
        if (KPriFCurveKeyAttr* attr = result.KeyGetAttrToEdit(seam)) {
            attr->SetInterpolation(KFCURVE_INTERPOLATION_CUBIC);
            attr->mFlags = (attr->mFlags & ~KFCURVE_TANGEANT_ALL) | KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK;
            attr->mData[eRightSlope] = base.EvaluateLeftDerivative(last);
            attr->mData[eNextLeftSlope] = nextLeft;
            result.CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, seam);
        }
    }
    result.KeyModifyEnd();
}

} // namespace KFCurveUtils

} // namespace zudavi
