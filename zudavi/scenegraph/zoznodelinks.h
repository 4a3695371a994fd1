// A node's child and parent nodes read straight off its connection lists.
//
// GetChild and GetParent answer through a filtered view of the node's connections, which is made and filled the
// first time a node is asked. A walk over every node of a scene (cycle checks, fix-ups) would make one on each
// node it passes; these read the same nodes, in the same order, from the lists themselves.
#pragma once

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozNode;

// Appends the node's children in the order of GetChild.
void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out);
// Appends the nodes the node is a child of, in the order of GetDstObject<ZozNode>.
void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out);

} // namespace zudavi
