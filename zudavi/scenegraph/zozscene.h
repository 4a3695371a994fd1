#pragma once
// The document that holds one scene: the root node, global settings and the scene's evaluator.

#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

class ZozScene : public ZozDocument
{
    ZOZOBJECT_DECLARE(ZozScene, ZozDocument)

protected:
    ZozScene(ZozManager& manager, const char* name);
    ~ZozScene() override;
};

} // namespace zudavi
