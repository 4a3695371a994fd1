#include "zudavi/scenegraph/zozsceneservicesfill.h"

#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// The evaluator of the owner's scene, or the manager's default one outside a scene.
ZozAnimEvaluator* OwnerAnimationEvaluator(const ZozObject& owner)
{
    if (ZozScene* scene = owner.GetScene())
        return scene->GetAnimationEvaluator();
    ZozManager* manager = owner.GetZozManager();
    return manager ? manager->GetDefaultAnimationEvaluator() : nullptr;
}

} // namespace

void ZozFillPropertySceneServices(ZozPropertyServices& table)
{
    table.mGetAnimationEvaluator = &OwnerAnimationEvaluator;
    table.mIsInScene = [](const ZozObject& owner) { return owner.GetScene() != nullptr; };
    table.mGetCurrentAnimationStack = [](const ZozObject& owner) -> ZozAnimStack* {
        ZozScene* scene = owner.GetScene();
        return scene ? scene->GetCurrentAnimationStack() : nullptr;
    };
}

void ZozFillXRefManagerServices(ZozXRefManagerServices& table)
{
    // The documents' information objects, for the XRef manager's folder lookups.
    table.mGetDocumentInfo = [](const ZozDocument* document) -> ZozObject* { return document->GetDocumentInfo(); };
}

} // namespace zudavi
