#pragma once
// The selected components of one node or geometry: vertices, edges and polygons.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSelectionNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSelectionNode, ZozObject)

protected:
    ZozSelectionNode(ZozManager& manager, const char* name);
    ~ZozSelectionNode() override;
};

} // namespace zudavi
