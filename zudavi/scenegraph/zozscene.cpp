#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozScene)

ZozScene::ZozScene(ZozManager& manager, const char* name) : ZozDocument(manager, name) {}

ZozScene::~ZozScene() = default;

} // namespace zudavi
