/*
 * Searches the node's name case-sensitively, so "Zoz_Root1" matches and "zoz_root" does not.
 */
#include "zudavi/scenegraph/zozrootnodename.h"

#include <cstring>

#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

bool ZozIsHelperRootNodeName(const ZozNode* node)
{
    return node && std::strstr(node->GetName(), "Zoz_Root") != nullptr;
}

} // namespace zudavi
