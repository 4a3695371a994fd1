#pragma once
// Process-wide settings of the keyed-curve engine: plain globals, read by every curve of the process.

namespace zudavi {

// When on, the left derivative of a TCB key is its right derivative. Off by default.
bool KFCURVE_GetTCB4051EvalMode();
void KFCURVE_SetTCB4051EvalMode(bool on);

// The starting quality tolerance (0.25) and test-for-path switch (off) of every new unroll filter.
double KFCURVE_GetRotationFilterUnrollQuality();
void KFCURVE_SetRotationFilterUnrollQuality(double quality);
bool KFCURVE_GetRotationFilterUnrollTestForPath();
void KFCURVE_SetRotationFilterUnrollTestForPath(bool test);

// Read directly by the tangent accessors.
extern bool gsKFCurveTCB4051EvalMode;

} // namespace zudavi
