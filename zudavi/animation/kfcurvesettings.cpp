/*
 * Holds the shared defaults for plotting, rotation filtering and constant key reduction, along
 * with the registered set of time warps. Most functions are getter and setter pairs over
 * file-level variables, and setters store what they are given. The two apply functions read the
 * variables at the moment of the call and hand them to a temporary filter, so settings must be
 * made beforehand and a later change does not touch curves already filtered. The time warp lookups
 * search the registered set in either direction, by number or by node.
 */
#include "zudavi/animation/kfcurvesettings.h"

#include "zudavi/animation/kfcurvefilters.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/base/zozmultimap.h"

#include <cstdint>

namespace zudavi {

// Declared outside the unnamed namespace, so other code can reach it directly as well as through
// the accessors.
bool gsKFCurveTCB4051EvalMode = false;

namespace {

double gsKFCurveRotationFilterUnrollQuality = 0.25;
bool gsKFCurveRotationFilterUnrollTestForPath = false;
// 1/30 s.
ZozTime gsKFCurvePlotPeriod = ZozTime(4704000);
// Read by KFCURVE_ApplyRotationFilter: 1 selects the gimble killer and 2 unroll. Another value,
// such as 0, turns rotation filtering off.
int gsKFCurveRotationFilterToApply = 2;
// Not consulted by KFCURVE_ApplyConstantKeyReducer, which reduces whatever node it gets. A caller
// that wants to honour this switch has to test it first.
bool gsKFCurveUseConstantKeyReducer = true;
double gsKFCurveReducerTranslationThreshold = 5e-13;
double gsKFCurveReducerRotationThreshold = 0.0005;
double gsKFCurveReducerScalingThreshold = 5e-13;
double gsKFCurveReducerDefaultThreshold = 5e-13;
bool gsKFCurveUseConstantKeyReducerOnDevices = true;
bool gsKFCurveConstantKeyReducerKeepOneKey = true;
bool gsKFCurvePlotOnFrame = true;
bool gsKFCurvePlotTranslationOnRootOnly = false;
bool gsKFCurvePreciseTimeDiscontinuities = false;
// Borrowed, not owned. Each entry pairs a number, in the low 32 bits of the key, with a node
// pointer stored as an integer.
ZozMultiMap* gsKFCurveTimeWarpSet = nullptr;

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

ZozTime KFCURVE_GetPlotPeriod()
{
    return gsKFCurvePlotPeriod;
}

void KFCURVE_SetPlotPeriod(ZozTime period)
{
    gsKFCurvePlotPeriod = period;
}

int KFCURVE_GetRotationFilterToApply()
{
    return gsKFCurveRotationFilterToApply;
}

void KFCURVE_SetRotationFilterToApply(int filter)
{
    gsKFCurveRotationFilterToApply = filter;
}

bool KFCURVE_GetUseConstantKeyReducer()
{
    return gsKFCurveUseConstantKeyReducer;
}

void KFCURVE_SetUseConstantKeyReducer(bool use)
{
    gsKFCurveUseConstantKeyReducer = use;
}

double KFCURVE_GetUseConstantKeyReducerTranslationThreshold()
{
    return gsKFCurveReducerTranslationThreshold;
}

void KFCURVE_SetUseConstantKeyReducerTranslationThreshold(double threshold)
{
    gsKFCurveReducerTranslationThreshold = threshold;
}

double KFCURVE_GetUseConstantKeyReducerRotationThreshold()
{
    return gsKFCurveReducerRotationThreshold;
}

void KFCURVE_SetUseConstantKeyReducerRotationThreshold(double threshold)
{
    gsKFCurveReducerRotationThreshold = threshold;
}

double KFCURVE_GetUseConstantKeyReducerScalingThreshold()
{
    return gsKFCurveReducerScalingThreshold;
}

void KFCURVE_SetUseConstantKeyReducerScalingThreshold(double threshold)
{
    gsKFCurveReducerScalingThreshold = threshold;
}

double KFCURVE_GetUseConstantKeyReducerDefaultThreshold()
{
    return gsKFCurveReducerDefaultThreshold;
}

void KFCURVE_SetUseConstantKeyReducerDefaultThreshold(double threshold)
{
    gsKFCurveReducerDefaultThreshold = threshold;
}

bool KFCURVE_GetConstantKeyReducerKeepOneKey()
{
    return gsKFCurveConstantKeyReducerKeepOneKey;
}

void KFCURVE_SetConstantKeyReducerKeepOneKey(bool keep)
{
    gsKFCurveConstantKeyReducerKeepOneKey = keep;
}

bool KFCURVE_GetUseConstantKeyReducerOnDevices()
{
    return gsKFCurveUseConstantKeyReducerOnDevices;
}

void KFCURVE_SetUseConstantKeyReducerOnDevices(bool use)
{
    gsKFCurveUseConstantKeyReducerOnDevices = use;
}

bool KFCURVE_GetPlotOnFrame()
{
    return gsKFCurvePlotOnFrame;
}

void KFCURVE_SetPlotOnFrame(bool on)
{
    gsKFCurvePlotOnFrame = on;
}

bool KFCURVE_GetPlotTranslationOnRootOnly()
{
    return gsKFCurvePlotTranslationOnRootOnly;
}

void KFCURVE_SetPlotTranslationOnRootOnly(bool on)
{
    gsKFCurvePlotTranslationOnRootOnly = on;
}

bool KFCURVE_GetPreciseTimeDiscontinuities()
{
    return gsKFCurvePreciseTimeDiscontinuities;
}

void KFCURVE_SetPreciseTimeDiscontinuities(bool on)
{
    gsKFCurvePreciseTimeDiscontinuities = on;
}

// Filters the node in place over the given range. A null node, or a filter number without a case
// below, leaves everything unchanged.
void KFCURVE_ApplyRotationFilter(KFCurveNode* node, ZozTime start, ZozTime stop)
{
    if (!node)
        return;
    switch (gsKFCurveRotationFilterToApply) {
    case 1: {
        KFCurveFilterGimbleKiller filter;
        filter.SetStartTime(start);
        filter.SetStopTime(stop);
        filter.Apply(*node, true);
        break;
    }
    case 2: {
        KFCurveFilterUnroll filter;
        filter.SetStartTime(start);
        filter.SetStopTime(stop);
        filter.Apply(*node, true);
        break;
    }
    default:
        break;
    }
}

void KFCURVE_ApplyConstantKeyReducer(KFCurveNode* node, ZozTime start, ZozTime stop)
{
    if (!node)
        return;
    // A fresh filter each time, so no range or threshold is left over from an earlier call.
    KFCurveFilterConstantKeyReducer filter;
    filter.SetStartTime(start);
    filter.SetStopTime(stop);
    filter.SetKeepOneKey(gsKFCurveConstantKeyReducerKeepOneKey);
    filter.SetTranslationThreshold(gsKFCurveReducerTranslationThreshold);
    filter.SetRotationThreshold(gsKFCurveReducerRotationThreshold);
    filter.SetScalingThreshold(gsKFCurveReducerScalingThreshold);
    filter.SetDefaultThreshold(gsKFCurveReducerDefaultThreshold);
    filter.Apply(*node, true);
}

void KFCurve_SetTWSet(ZozMultiMap* set)
{
    // Keeps the pointer alone, so the set must outlive its use here or be replaced, with null for
    // none. Nothing is freed when another set takes its place.
    gsKFCurveTimeWarpSet = set;
}

KFCurveNode* KFCurve_FindTWFromNickNumber(int number)
{
    ZozMultiMap* set = gsKFCurveTimeWarpSet;
    if (!set)
        return nullptr;
    for (int i = 0, n = set->GetCount(); i < n; ++i) {
        uint64_t key = 0;
        uint64_t item = set->GetFromIndex(i, &key);
        // Only the low 32 bits of the key count, read as signed: a key of 0xFFFFFFFF matches -1.
        // If several entries match, the one with the lowest index wins.
        if (int32_t(uint32_t(key)) == number)
            return reinterpret_cast<KFCurveNode*>(uintptr_t(item));
    }
    return nullptr;
}

// The reverse search, by node address. number is written on success alone, so a caller's preset
// value survives a null node, an absent set or a node that is not in it.
bool KFCurve_FindNickNumberFromTW(int& number, KFCurveNode* timeWarp)
{
    ZozMultiMap* set = gsKFCurveTimeWarpSet;
    if (!timeWarp || !set)
        return false;
    for (int i = 0, n = set->GetCount(); i < n; ++i) {
        uint64_t key = 0;
        uint64_t item = set->GetFromIndex(i, &key);
        if (item == uint64_t(uintptr_t(timeWarp))) {
            number = int32_t(uint32_t(key));
            return true;
        }
    }
    return false;
}

} // namespace zudavi
