#pragma once
// Calls the scene graph and the whole-scene operations make into higher layers, in the one shape of
// zudavi/base/zozservices.h: reached by ZozServices<ZozSceneServices>::Get(). A null entry skips its step.
// Resetting an evaluator goes through the manager's own entry (ZozManagerServices::mResetEvaluator), which serves
// the scene's evaluator as well as the default one.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozAnimStack;
class ZozNode;
class ZozNodeAttribute;
class ZozTakeInfo;
class ZozTime;
class ZozVector4;

struct ZozSceneServices
{
    // Seams filled by the scene utilities. The deformations evaluator: shape deformation first when shapes is
    // set, then skin deformation, in place at the time; false when it cannot be initialised for the pair, and
    // a null entry counts as that.
    bool (*mDeformMesh)(ZozNode& node, ZozNodeAttribute& mesh, ZozVector4* points, int count, const ZozTime& time,
                        bool shapes) = nullptr;
    // ZozGeometryConverter::ConvertNurbsSurfaceToNurbsInPlace with a converter of the node's manager; null
    // leaves the node as it is.
    void (*mConvertNurbsSurfaceToNurbsInPlace)(ZozNode& node) = nullptr;
};

} // namespace zudavi
