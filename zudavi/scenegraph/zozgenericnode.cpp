/*
 * Adds to the base object only a type flag list, built anew per call, holding the single word
 * "GenericNode".
 */
#include "zudavi/scenegraph/zozgenericnode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGenericNode)

ZozGenericNode::ZozGenericNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozGenericNode::~ZozGenericNode() = default;

ZozStringList ZozGenericNode::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("GenericNode");
    return flags;
}

} // namespace zudavi
