#pragma once
// Free functions over keyed curves.

namespace zudavi {

class KFCurve;

namespace KFCurveUtils {

// result = base's keys before overlay's first key time, every overlay key, then base's keys after overlay's
// last key time, with the user tangents at the two seams matched to base. An overlay covering base's whole key
// range, or a curve without keys on either side, gives a copy of the other. result is neither base nor overlay.
void Merge(KFCurve& base, KFCurve& overlay, KFCurve& result);

} // namespace KFCurveUtils

} // namespace zudavi
