// Plotting and merging of layered curve nodes.

#include "zudavi/animation/kfcurvenode.h"

namespace zudavi {

bool KFCURVE_IsAllSameInterpolation(KFCurveNode* node, unsigned interpolation, bool includeLayers)
{
    bool allSame = true;
    bool hasKeys = false;
    IsAllSameInterpolationRecursive(node, interpolation, includeLayers, allSame, hasKeys);
    return allSame && hasKeys;
}

} // namespace zudavi
