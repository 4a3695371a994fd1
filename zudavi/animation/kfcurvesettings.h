#pragma once
// Process-wide settings of the keyed-curve engine: plain globals, read by every curve of the process. Setters
// store the value as given: no checking, no clamping.

#include "zudavi/base/zoztime.h"

namespace zudavi {

class KFCurveNode;
class ZozMultiMap;

// When on, the left derivative of a TCB key is its right derivative. Off by default.
bool KFCURVE_GetTCB4051EvalMode();
void KFCURVE_SetTCB4051EvalMode(bool on);

// The starting quality tolerance (0.25) and test-for-path switch (off) of every new unroll filter.
double KFCURVE_GetRotationFilterUnrollQuality();
void KFCURVE_SetRotationFilterUnrollQuality(double quality);
bool KFCURVE_GetRotationFilterUnrollTestForPath();
void KFCURVE_SetRotationFilterUnrollTestForPath(bool test);

// The step between plotted keys when layers and time warps are merged into base curves (1/30 s).
ZozTime KFCURVE_GetPlotPeriod();
void KFCURVE_SetPlotPeriod(ZozTime period);
// The rotation filter run after such a merge: 1 gimbal killer, 2 unroll (the default), anything else none.
int KFCURVE_GetRotationFilterToApply();
void KFCURVE_SetRotationFilterToApply(int filter);
// Whether a constant key reduction follows the merge.
bool KFCURVE_GetUseConstantKeyReducer();
void KFCURVE_SetUseConstantKeyReducer(bool use);
// The thresholds and keep-one-key switch of KFCURVE_ApplyConstantKeyReducer.
double KFCURVE_GetUseConstantKeyReducerTranslationThreshold();
void KFCURVE_SetUseConstantKeyReducerTranslationThreshold(double threshold);
double KFCURVE_GetUseConstantKeyReducerRotationThreshold();
void KFCURVE_SetUseConstantKeyReducerRotationThreshold(double threshold);
double KFCURVE_GetUseConstantKeyReducerScalingThreshold();
void KFCURVE_SetUseConstantKeyReducerScalingThreshold(double threshold);
double KFCURVE_GetUseConstantKeyReducerDefaultThreshold();
void KFCURVE_SetUseConstantKeyReducerDefaultThreshold(double threshold);
bool KFCURVE_GetConstantKeyReducerKeepOneKey();
void KFCURVE_SetConstantKeyReducerKeepOneKey(bool keep);
// Stored only: nothing reads these.
bool KFCURVE_GetUseConstantKeyReducerOnDevices();
void KFCURVE_SetUseConstantKeyReducerOnDevices(bool use);
bool KFCURVE_GetPlotOnFrame();
void KFCURVE_SetPlotOnFrame(bool on);
bool KFCURVE_GetPlotTranslationOnRootOnly();
void KFCURVE_SetPlotTranslationOnRootOnly(bool on);
bool KFCURVE_GetPreciseTimeDiscontinuities();
void KFCURVE_SetPreciseTimeDiscontinuities(bool on);

// Runs the rotation filter of the setting over [start, stop] of the node and its children; results dropped.
void KFCURVE_ApplyRotationFilter(KFCurveNode* node, ZozTime start, ZozTime stop);
// A constant key reduction over [start, stop] of the node and its children with the thresholds above.
void KFCURVE_ApplyConstantKeyReducer(KFCurveNode* node, ZozTime start, ZozTime stop);

// The time-warp set: nick numbers (a key's low 32 bits, signed) to time-warp nodes. It belongs to whoever
// installs it; null uninstalls.
void KFCurve_SetTWSet(ZozMultiMap* set);
// The warp of the first entry in index order whose nick number matches; null without a set or a match.
KFCurveNode* KFCurve_FindTWFromNickNumber(int number);
// The nick number of the first entry holding the warp; false (number untouched) without a set or a match.
bool KFCurve_FindNickNumberFromTW(int& number, KFCurveNode* timeWarp);

// Read directly by the tangent accessors.
extern bool gsKFCurveTCB4051EvalMode;

} // namespace zudavi
