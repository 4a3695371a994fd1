#pragma once
// The one test of the helper roots that the root-node utility inserts. It lives here, below the conversions
// that act on such a root, so that the utility above them and the conversions share it.

namespace zudavi {

class ZozNode;

// True when the node is not null and its name holds "Zoz_Root" anywhere.
bool ZozIsHelperRootNodeName(const ZozNode* node);

} // namespace zudavi
