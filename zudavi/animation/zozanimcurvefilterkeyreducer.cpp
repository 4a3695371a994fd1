/*
 * Fits a curve with fewer cubic keys and merges the result back into it. The single-curve entry
 * point clips the span to the curve's keys, lets KeyReducer set the two end keys in a temporary
 * curve, and Subdivise then adds source keys where FindMaxError reports too large an error. The
 * array entry point runs this for the curves through the base class and may synchronise their keys
 * afterwards. The recursion depth is shared state: KeyReducer sets it to zero before Subdivise
 * counts with it.
 */
#include "zudavi/animation/zozanimcurvefilterkeyreducer.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurveutils.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterkeysync.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"

#include <cmath>
#include <vector>

namespace zudavi {

namespace {

// Progress is reported down to this depth only.
constexpr int kKeyReducerProgressDepth = 9;

// One pending Subdivise call: the segment, the key added in it and how far the call has got.
struct KeyReducerFrame
{
    int mFirst;
    int mLast;
    // The source index of the key added for this segment; it has a meaning from stage 1 on.
    int mSplit;
    int mStage;
};

} // namespace

// Precision and key sync have no initialisers in the class, so they get their first values from
// Reset.
ZozAnimCurveFilterKeyReducer::ZozAnimCurveFilterKeyReducer()
{
    Reset();
}

const char* ZozAnimCurveFilterKeyReducer::GetName() const
{
    return "Bezier Fit/Key Reducer";
}

void ZozAnimCurveFilterKeyReducer::Reset()
{
    ZozAnimCurveFilter::Reset();
    mPrecision = 1.0;
    mKeySync = false;
}

bool ZozAnimCurveFilterKeyReducer::Apply(ZozAnimCurveNode& node, ZozStatus* status)
{
    return ZozAnimCurveFilter::Apply(node, status);
}

bool ZozAnimCurveFilterKeyReducer::Apply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    if (count < 1)
        return false;
    const bool keySync = mKeySync;
    // Key sync is off while the base class works through the curves and is restored right after,
    // so the caller's setting survives. When it was set and there are two curves or more, the
    // return value and the status come from the synchroniser.
    mKeySync = false;
    const bool result = ZozAnimCurveFilter::Apply(curves, count, nullptr);
    mKeySync = keySync;
    if (count == 1 || !keySync)
        return result;
    ZozAnimCurveFilterKeySync sync;
    sync.SetStartTime(mStart);
    sync.SetStopTime(mStop);
    return sync.Apply(curves, count, status);
}

bool ZozAnimCurveFilterKeyReducer::Apply(ZozAnimCurve& curve, ZozStatus* status)
{
    if (status)
        status->Clear();
    const int count = curve.KeyGetCount();
    if (count < 2) {
        ZozAnimCurveFilterFail(status, "No key were changed by filter");
        return false;
    }
    const ZozTime firstTime = curve.KeyGetTime(0);
    const ZozTime lastTime = curve.KeyGetTime(count - 1);
    // The span is cut to the keys the curve has: a span of 0 to 10 s over keys from 2 to 8 s
    // becomes 2 to 8 s. A span that misses the keys comes out reversed and is refused below, as is
    // one of zero length.
    const ZozTime s = mStart > firstTime ? mStart : firstTime;
    const ZozTime e = mStop < lastTime ? mStop : lastTime;
    if (KFCurve::SecondsBetween(s, e) <= 0.0) {
        ZozAnimCurveFilterFail(status, "Invalid Time Span. No key were changed by filter");
        return false;
    }
    ZozOwnedDestroyable<ZozAnimCurve> fit(ZozAnimCurveFilterCreateCurve(curve, "temp"));
    if (!fit)
        return false;
    // Copied without keys, so the fit starts empty.
    fit->CopyFrom(curve, false);
    KeyReducer(curve, *fit, s, e);
    ZozOwnedDestroyable<ZozAnimCurve> full(ZozAnimCurveFilterCreateCurve(curve, "temp1"));
    if (!full)
        return false;
    // A second copy, this time with the keys, gives the merge an unchanged source while the curve
    // itself takes the result.
    full->CopyFrom(curve, true);
    KFCurve* fullEngine = ZozAnimCurveFilterEngineOf(full.get());
    KFCurve* fitEngine = ZozAnimCurveFilterEngineOf(fit.get());
    KFCurve* engine = ZozAnimCurveFilterEngineOf(&curve);
    if (fullEngine && fitEngine && engine)
        KFCurveUtils::Merge(*fullEngine, *fitEngine, *engine);
    return true;
}

bool ZozAnimCurveFilterKeyReducer::KeyReducer(ZozAnimCurve& source, ZozAnimCurve& fit, ZozTime start, ZozTime stop)
{
    mRecursionDepth = 0;
    // KeyFind gives a fractional index, and rounding outwards takes in the keys around the span:
    // 2.4 and 5.1 give keys 2 and 6.
    const int a = int(std::floor(source.KeyFind(start)));
    const int b = int(std::ceil(source.KeyFind(stop)));
    const int count = source.KeyGetCount();
    if (a < 0 || b >= count || a > b)
        return true;
    const ZozTime ta = source.KeyGetTime(a);
    int index = fit.KeyAdd(ta);
    // A cubic segment keeps both of its slopes on its first key. The start key therefore takes the
    // slope leaving a and the slope arriving at b, although b is a different key.
    fit.KeySet(index, ta, source.KeyGetValue(a), ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser,
               source.KeyGetRightDerivative(a), source.KeyGetLeftDerivative(b));
    const ZozTime tb = source.KeyGetTime(b);
    index = fit.KeyAdd(tb);
    fit.KeySet(index, tb, source.KeyGetValue(b), ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentAuto,
               0.0f, 0.0f);
    Subdivise(source, fit, a, b);
    return true;
}

// The index is written when some error is above zero, so a caller must set it beforehand. The
// shared hint suits evaluation times that rise from key to key.
double ZozAnimCurveFilterKeyReducer::FindMaxError(ZozAnimCurve& source, ZozAnimCurve& fit, int first, int last,
                                                  int& index)
{
    float largest = 0.0f;
    int hint = -1;
    for (int k = first; k < last; ++k) {
        const ZozTime time = source.KeyGetTime(k);
        const float difference = fit.Evaluate(time, &hint) - source.KeyGetValue(k);
        const float error = difference * difference;
        if (error > largest) {
            largest = error;
            index = k;
        }
    }
    return largest;
}

bool ZozAnimCurveFilterKeyReducer::Subdivise(ZozAnimCurve& source, ZozAnimCurve& fit, int first, int last)
{
    KFCurve* fitEngine = ZozAnimCurveFilterEngineOf(&fit);
    if (!fitEngine)
        return false;
    // FindMaxError returns squares, so the precision is squared too. With a precision of 0.5 the
    // limit is 0.25: a difference of 0.6 gives 0.36 and adds a key, while exactly 0.5 is accepted.
    const double limit = mPrecision * mPrecision;
    bool added = false;
    // Each frame is one call of the recursive refinement: stage 0 adds the key of the largest error, stage 1 follows
    // the earlier half, stage 2 the later half. The keys are added in the order the recursion adds them.
    std::vector<KeyReducerFrame> stack;
    stack.push_back({first, last, 0, 0});
    while (!stack.empty()) {
        KeyReducerFrame& frame = stack.back();
        if (frame.mStage == 0) {
            int m = frame.mFirst;
            if (frame.mFirst >= frame.mLast || FindMaxError(source, fit, frame.mFirst, frame.mLast, m) <= limit) {
                stack.pop_back();
                continue;
            }
            const ZozTime t = source.KeyGetTime(m);
            const double at = fitEngine->KeyFind(t);
            // A key already there would be overwritten and found again: the segment cannot be refined further.
            if (at >= 0.0 && at == std::floor(at) && fitEngine->KeyGetTime(int(at)) == t) {
                stack.pop_back();
                continue;
            }
            ++mRecursionDepth;
            const int n = fit.KeyAdd(t);
            const float rd = source.KeyGetRightDerivative(m);
            const float ld = source.KeyGetLeftDerivative(m);
            // The previous key's next-left slope belongs to the key now following the new one.
            const float nextLeft = n > 0 ? fitEngine->KeyGet(n - 1).mData[eNextLeftSlope] : 0.0f;
            // The new key splits a segment, so it takes over the slope arriving at the segment's
            // end. If the previous key held 3 there and the source arrives at the new key with 1,
            // the new key gets 3 and the previous key gets 1. The old slope has to be read before
            // it is overwritten.
            fit.KeySet(n, t, source.KeyGetValue(m), ZozAnimCurveDef::eInterpolationCubic,
                       rd != ld ? ZozAnimCurveDef::eTangentBreak : ZozAnimCurveDef::eTangentUser, rd, nextLeft);
            if (n > 0)
                fitEngine->KeySetDataFloat(n - 1, eNextLeftSlope, ld);
            // Checking the first frame is enough: the others exist only after it has added a key.
            if (&frame == &stack.front())
                added = true;
            // The frame must be updated before the push below. Growing the vector can move its
            // elements, which leaves this reference dangling, so the loop fetches the top frame
            // anew on each pass.
            frame.mSplit = m;
            frame.mStage = 1;
            // Two neighbouring source keys have no key between them to add, so such a half is not
            // visited.
            if (m - frame.mFirst >= 2) {
                const int from = frame.mFirst;
                stack.push_back({from, m, 0, 0});
            }
            continue;
        }
        if (frame.mStage == 1) {
            if (frame.mSplit - frame.mFirst >= 2 && mRecursionDepth <= kKeyReducerProgressDepth)
                UpdateProgressInformation(ZozTime(frame.mFirst), ZozTime(frame.mSplit));
            frame.mStage = 2;
            if (frame.mLast - frame.mSplit >= 2) {
                const int from = frame.mSplit;
                const int to = frame.mLast;
                stack.push_back({from, to, 0, 0});
            }
            continue;
        }
        if (frame.mLast - frame.mSplit >= 2 && mRecursionDepth <= kKeyReducerProgressDepth)
            UpdateProgressInformation(ZozTime(frame.mSplit), ZozTime(frame.mLast));
        // Balances the increment in stage 0. Frames dropped there without adding a key have not
        // been counted.
        --mRecursionDepth;
        stack.pop_back();
    }
    return added;
}

} // namespace zudavi
