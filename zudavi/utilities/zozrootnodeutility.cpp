/*
 * Wraps a scene's top-level nodes in a helper node that carries an axis and unit conversion, and
 * dissolves such helpers again. Insertion starts with removal, so helpers do not pile up. Removal
 * infers from each helper's transform what system its children were in, converts them to the
 * scene's settings and returns them to the root.
 */
#include "zudavi/utilities/zozrootnodeutility.h"

#include <cmath>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozrootnodename.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

const char* ZozRootNodeUtility::sZozRootNodePrefix = "Zoz_Root";

bool ZozRootNodeUtility::IsZozRootNode(ZozNode* node)
{
    return ZozIsHelperRootNodeName(node);
}

bool ZozRootNodeUtility::InsertZozRoot(ZozScene* scene, const ZozAxisSystem& axisSystem, const ZozSystemUnit& unit,
                                       const ZozSystemUnit::ConversionOptions& options)
{
    // Removal also fails when there is no root node, so the root used below is not null.
    if (!scene || !RemoveAllZozRoots(scene))
        return false;
    ZozGlobalSettings* settings = scene->GetGlobalSettings();
    if (settings && settings->GetAxisSystem() == axisSystem && settings->GetSystemUnit() == unit)
        return true;
    ZozNode* root = scene->GetRootNode();
    ZozNode* helper = ZozNode::Create(scene->GetZozManager(), sZozRootNodePrefix);
    if (!helper)
        return false;
    const int count = root->GetChildCount();
    // Index 0 each time: a child moved to the helper leaves the root's list and the next takes its
    // place.
    for (int i = 0; i < count; ++i)
        helper->AddChild(root->GetChild(0));
    root->AddChild(helper);
    axisSystem.ConvertScene(scene, helper);
    unit.ConvertScene(scene, helper, options);
    return true;
}

bool ZozRootNodeUtility::RemoveAllZozRoots(ZozScene* scene)
{
    if (!scene || !scene->GetRootNode())
        return false;
    ZozNode* root = scene->GetRootNode();
    // Collected first, because the second loop changes the root's child list.
    ZozArray<ZozNode*> helpers;
    const int count = root->GetChildCount();
    for (int i = 0; i < count; ++i) {
        ZozNode* child = root->GetChild(i);
        if (IsZozRootNode(child))
            helpers.Add(child);
    }
    ZozGlobalSettings* settings = scene->GetGlobalSettings();
    const ZozAxisSystem sceneAxis = settings ? settings->GetAxisSystem() : ZozAxisSystem::VomadiYUp;
    const ZozSystemUnit sceneUnit = settings ? settings->GetSystemUnit() : ZozSystemUnit();
    for (int h = 0; h < helpers.GetCount(); ++h) {
        ZozNode* helper = helpers[h];
        const ZozAMatrix& global =
            helper->EvaluateGlobalTransform(ZozTime(ZozTime::sInfinite), ZozNode::eSourcePivotSet);
        const double r = global.GetR()[0];
        double s = global.GetS()[0];
        if (std::fabs(s) <= 1e-6)
            s = 1.0;
        // Any angle other than -90, 90 or 0 keeps this default.
        ZozAxisSystem source = ZozAxisSystem::VomadiYUp;
        if (std::fabs(r + 90.0) <= 1e-6)
            source = ZozAxisSystem::VomadiZUp;
        else if (std::fabs(r - 90.0) <= 1e-6)
            source = ZozAxisSystem::VomadiYUp;
        else if (std::fabs(r) <= 1e-6)
            source = sceneAxis;
        // A scene factor of 1 and a helper scale of 2.54 give a source factor of 2.54.
        const ZozSystemUnit sourceUnit(sceneUnit.GetScaleFactor() * s, 1.0);
        sceneAxis.ConvertChildren(helper, source);
        sceneUnit.ConvertChildren(helper, sourceUnit, ZozSystemUnit::DefaultConversionOptions);
        // Backwards, so the remaining indices stay valid; children A, B, C are added to the root
        // as C, B, A.
        for (int c = helper->GetChildCount() - 1; c >= 0; --c)
            root->AddChild(helper->GetChild(c));
        root->RemoveChild(helper);
        helper->Destroy(false);
    }
    return true;
}

} // namespace zudavi
