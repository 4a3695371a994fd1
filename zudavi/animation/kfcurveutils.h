#pragma once
// Free functions over keyed curves: comparison, interpolation and tangent queries, conversion, resampling,
// merging and time offsets.

#include "zudavi/base/zoztime.h"

namespace zudavi {

class KFCurve;
class KFCurveNode;
class ZozStatus;

namespace KFCurveUtils {

// The last result of the two global queries: 1 when the keys disagreed, 0 for a curve without keys.
extern int smErrorCode;

// Equal default values and keys: times, values and tangent data within double epsilon, the same kinds.
bool CompareCurve(KFCurve* a, KFCurve* b);
// The union of the keys' interpolation bits (0xE) in result; false (status "No keys" when given) without keys.
bool GetGlobalInterpolation(unsigned& result, KFCurve& curve, ZozStatus* status);
// The same with the tangent-mode bits (0xF00).
bool GetGlobalTangeant(unsigned& result, KFCurve& curve, ZozStatus* status);
// Seven counters: constant, linear, cubic auto, auto with break, user, user with break, TCB. Always true.
bool GetInterpolationAndTangeantCount(KFCurve& curve, int* counts);
// Every key of the tree's curves (children first) to the interpolation and tangent mode.
void ConvertCurveInterpolationRecursive(unsigned interpolation, unsigned tangentMode, KFCurveNode& node);
// target = source in the interpolation and tangent mode: kept exactly where the conversion allows it, sampled
// at the period per segment otherwise.
void ConvertCurve(KFCurve& source, KFCurve& target, unsigned interpolation, unsigned tangentMode, ZozTime period);
// target = source sampled on the grid start + i x period up to stop (and at stop itself with keyStop), in the
// given kind or, in the second form, in the kind of the source key at or before each sample.
void Resample(KFCurve& source, KFCurve& target, ZozTime& start, ZozTime& stop, ZozTime& period, unsigned interpolation,
              unsigned tangentMode, bool keyStop);
void Resample(KFCurve& source, KFCurve& target, ZozTime& start, ZozTime& stop, ZozTime& period, bool keyStop);
// [start, stop] of curve sampled in place at the period; with snap the first sample moves onto the grid.
void Resample(KFCurve& curve, ZozTime period, ZozTime start, ZozTime stop, bool snap);

// result = base's keys before overlay's first key time, every overlay key, then base's keys after overlay's
// last key time, with the user tangents at the two seams matched to base. An overlay covering base's whole key
// range, or a curve without keys on either side, gives a copy of the other. result is neither base nor overlay.
void Merge(KFCurve& base, KFCurve& overlay, KFCurve& result);

// first key time - time when time lies before the first key, else 0. The curve is read, never copied: a
// copy would share and then free the caller's key blocks.
ZozTime FindTimeOffsetBefore(const KFCurve& curve, ZozTime& time);
// last key time - time (negative) when time lies after the last key, else 0.
ZozTime FindTimeOffsetAfter(const KFCurve& curve, ZozTime& time);
int GetLastErrorID();

} // namespace KFCurveUtils

} // namespace zudavi
