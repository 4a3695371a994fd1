/*
 * Gives a set of curves keys at the same times. Apply walks through time, finds the next key time
 * in any of the curves, inserts a key there in each of them, and goes on from that time until the
 * span ends. Values come from copies taken before the first insertion, so added keys do not
 * influence later values. NeedApply is the matching test and changes nothing.
 */
#include "zudavi/animation/zozanimcurvefilterkeysync.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"

#include <cmath>
#include <vector>

namespace zudavi {

const char* ZozAnimCurveFilterKeySync::GetName() const
{
    return "FCurve Key Synchronizer";
}

bool ZozAnimCurveFilterKeySync::NeedApply(ZozAnimStack* stack, ZozStatus* status)
{
    return ZozAnimCurveFilter::NeedApply(stack, status);
}

bool ZozAnimCurveFilterKeySync::NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status)
{
    return ZozAnimCurveFilter::NeedApply(object, stack, status);
}

bool ZozAnimCurveFilterKeySync::NeedApply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    if (!curves || count < 2)
        return false;
    if (status)
        status->Clear();
    for (int i = 0; i < count; ++i)
        if (!curves[i])
            return false;
    // The counts are compared first, which makes index k valid in every curve for the comparison
    // of times. Keys at 0, 1, 2 against 0, 1.5, 2 pass the count and differ at k = 1.
    const int keys = curves[0]->KeyGetCount();
    for (int i = 1; i < count; ++i)
        if (curves[i]->KeyGetCount() != keys) {
            ZozAnimCurveFilterFail(status, "Key count is different in the Curves to be filtered");
            return true;
        }
    for (int k = 0; k < keys; ++k) {
        const ZozTime time = curves[0]->KeyGetTime(k);
        for (int i = 1; i < count; ++i)
            if (curves[i]->KeyGetTime(k) != time) {
                ZozAnimCurveFilterFail(status, "Keys are not synchronized");
                return true;
            }
    }
    return false;
}

bool ZozAnimCurveFilterKeySync::NeedApply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterKeySync::Apply(ZozAnimCurve&, ZozStatus*)
{
    return true;
}

// With keys at 0 and 10 in one curve and 0, 5 and 10 in another, the walk stops at 0, 5 and 10,
// and the first curve gains a key at 5.
bool ZozAnimCurveFilterKeySync::Apply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    if (status)
        status->Clear();
    bool complete = curves && count >= 2;
    for (int i = 0; complete && i < count; ++i)
        complete = curves[i] != nullptr;
    if (!complete) {
        ZozAnimCurveFilterFail(status, "No key were changed by filter");
        return false;
    }

    // Two hints per curve are needed because the indices drift apart: the curve gains keys during
    // the walk while its copy does not.
    std::vector<int> findHints(size_t(count), -1);
    std::vector<int> evaluateHints(size_t(count), -1);
    int most = 0;
    for (int i = 0; i < count; ++i)
        if (curves[i]->KeyGetCount() > most)
            most = curves[i]->KeyGetCount();

    // The copies keep the values to be read while the curves take new keys.
    std::vector<ZozOwnedDestroyable<KFCurve>> copies;
    copies.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        ZozAnimCurve& curve = *curves[i];
        curve.ResizeKeyBuffer(most);
        curve.KeyModifyBegin();
        copies[size_t(i)].reset(KFCurveCreate());
        if (KFCurve* engine = ZozAnimCurveFilterEngineOf(&curve))
            copies[size_t(i)]->CopyFrom(*engine, true);
    }

    const ZozTime minusInfinity(sMinusInfinity);
    const ZozTime plusInfinity(sPlusInfinity);
    // The walk looks for keys strictly later than t, so it begins one tick early to include a key
    // exactly at the start. Minus infinity is left alone, as there is no earlier tick to step to.
    ZozTime t = mStart == minusInfinity ? mStart : ZozTime(mStart.Get() - 1);
    while (t < mStop) {
        ZozTime next = plusInfinity;
        for (int i = 0; i < count; ++i) {
            ZozAnimCurve& curve = *curves[i];
            const int keys = curve.KeyGetCount();
            // An empty curve offers no time of its own, but it still receives keys in the
            // insertion loop below.
            if (keys <= 0)
                continue;
            int candidate = 0;
            if (t != minusInfinity) {
                // The fractional index is rounded up to the key after t: 1.3 gives key 2. The
                // clamping keeps times before the first key or after the last one on a key that
                // exists.
                const double found = std::ceil(curve.KeyFind(t, &findHints[size_t(i)]));
                candidate = found > keys - 1 ? keys - 1 : int(found);
                if (candidate < 0)
                    candidate = 0;
                // A key exactly at t was synchronised already (or lies before the span): the walk goes on with
                // the key after it.
                if (curve.KeyGetTime(candidate) <= t && candidate < keys - 1)
                    ++candidate;
            }
            const ZozTime time = curve.KeyGetTime(candidate);
            // A curve whose last key has been passed yields a time not later than t and drops out
            // here. If that holds for all curves, next stays at plus infinity and the walk ends.
            if (time > t && time < next)
                next = time;
        }
        if (next == plusInfinity || next > mStop)
            break;
        t = next;
        for (int i = 0; i < count; ++i) {
            ZozAnimCurve& curve = *curves[i];
            // A curve that has a key at t already goes through the same step and gets its own
            // value back from the copy.
            const int index = curve.KeyInsert(t, &findHints[size_t(i)]);
            curve.KeySetValue(index, copies[size_t(i)]->Evaluate(t, &evaluateHints[size_t(i)]));
        }
        // The next pass looks for keys later than the one just synchronised, so a key one tick after it counts.
        if (t >= mStop)
            break;
    }

    for (int i = 0; i < count; ++i)
        curves[i]->KeyModifyEnd();
    return true;
}

} // namespace zudavi
