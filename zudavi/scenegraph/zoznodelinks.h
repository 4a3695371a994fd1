// A node's child and parent nodes read straight off its connection lists.
//
// GetChild and GetParent answer through a filtered view of the node's connections, which is made and filled the
// first time a node is asked. A walk over every node of a scene (cycle checks, fix-ups) would make one on each
// node it passes; these read the same nodes, in the same order, from the lists themselves.
#pragma once

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozflatmap.h"

namespace zudavi {

class ZozNode;

// Appends the node's children in the order of GetChild.
void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out);
// Appends the nodes the node is a child of, in the order of GetDstObject<ZozNode>.
void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out);

// The marks a walk over nodes keeps: each node met gets a slot the first time, its mark 0 until set. A slot
// stays valid while the walk meets further nodes.
class ZozNodeMarks
{
public:
    void Reserve(int count)
    {
        mSlots.Reserve(count);
        mMarks.Reserve(count);
    }
    int SlotOf(const ZozNode* node)
    {
        bool added = false;
        const int slot = mSlots.Insert(node, mMarks.GetCount(), &added);
        if (added)
            mMarks.Add(0);
        return slot;
    }
    unsigned char& operator[](int slot) { return mMarks[slot]; }

private:
    ZozFlatMap<const ZozNode*, int> mSlots;
    ZozArray<unsigned char> mMarks;
};

} // namespace zudavi
