#pragma once
// Process-wide settings of the keyed-curve engine: plain globals, read by every curve of the process.

namespace zudavi {

// When on, the left derivative of a TCB key is its right derivative. Off by default.
bool KFCURVE_GetTCB4051EvalMode();
void KFCURVE_SetTCB4051EvalMode(bool on);

// Read directly by the tangent accessors.
extern bool gsKFCurveTCB4051EvalMode;

} // namespace zudavi
