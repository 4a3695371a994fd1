#include "zudavi/animation/kfcurvesettings.h"

namespace zudavi {

bool gsKFCurveTCB4051EvalMode = false;

namespace {

double gsKFCurveRotationFilterUnrollQuality = 0.25;
bool gsKFCurveRotationFilterUnrollTestForPath = false;

} // namespace

bool KFCURVE_GetTCB4051EvalMode()
{
    return gsKFCurveTCB4051EvalMode;
}

void KFCURVE_SetTCB4051EvalMode(bool on)
{
    gsKFCurveTCB4051EvalMode = on;
}

double KFCURVE_GetRotationFilterUnrollQuality()
{
    return gsKFCurveRotationFilterUnrollQuality;
}

void KFCURVE_SetRotationFilterUnrollQuality(double quality)
{
    gsKFCurveRotationFilterUnrollQuality = quality;
}

bool KFCURVE_GetRotationFilterUnrollTestForPath()
{
    return gsKFCurveRotationFilterUnrollTestForPath;
}

void KFCURVE_SetRotationFilterUnrollTestForPath(bool test)
{
    gsKFCurveRotationFilterUnrollTestForPath = test;
}

} // namespace zudavi
