#pragma once
// The calls the reader base makes into the scene utilities, a higher layer.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozNode;

struct ZozReaderServices
{
    // The duplicate-name finder over root and its descendants, depth first, node names only: every node whose
    // name equals that of a node visited before it, in visiting order. Null: no duplicates are found.
    void (*mFindDuplicateNodeNames)(ZozNode* root, ZozArray<ZozNode*>& duplicates) = nullptr;
};

} // namespace zudavi
