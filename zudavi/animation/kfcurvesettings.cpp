#include "zudavi/animation/kfcurvesettings.h"

namespace zudavi {

bool gsKFCurveTCB4051EvalMode = false;

bool KFCURVE_GetTCB4051EvalMode()
{
    return gsKFCurveTCB4051EvalMode;
}

void KFCURVE_SetTCB4051EvalMode(bool on)
{
    gsKFCurveTCB4051EvalMode = on;
}

} // namespace zudavi
