// A node's child and parent nodes read straight off its connection lists.
//
// GetChild and GetParent answer through a filtered view of the node's connections, which is made and filled the
// first time a node is asked. A walk over every node of a scene (cycle checks, fix-ups) would make one on each
// node it passes; these read the same nodes, in the same order, from the lists themselves.
#pragma once

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozflatmap.h"

namespace zudavi {

class ZozClassId;
class ZozNode;
class ZozObject;
class ZozProperty;

// Appends the node's children in the order of GetChild.
void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out);
// Appends the nodes the node is a child of, in the order of GetDstObject<ZozNode>.
void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out);
// Appends the source objects of property that are of classId or of a class derived from it, in the order of
// GetSrcObject(ZozCriteria::ObjectType(classId), i): a pass over a scene's members that asks for no view.
void ZozAppendSourceObjects(const ZozProperty& property, const ZozClassId& classId, ZozArray<ZozObject*>& out);
// The same for several classes in one pass: the objects of classes[k] go to outs[k].
void ZozAppendSourceObjects(const ZozProperty& property, const ZozClassId* classes, ZozArray<ZozObject*>* outs,
                            int count);
template <class T> void ZozAppendSourceObjects(const ZozProperty& property, ZozArray<T*>& out)
{
    ZozArray<ZozObject*> objects;
    ZozAppendSourceObjects(property, T::ClassId, objects);
    for (int i = 0; i < objects.GetCount(); ++i)
        out.Add(static_cast<T*>(objects[i]));
}
// The first of them, GetSrcObject(ZozCriteria::ObjectType(classId), 0), read without making a view; null without one.
ZozObject* ZozFirstSourceObject(const ZozProperty& property, const ZozClassId& classId);
// The same for the objects property is a source of, in the order of GetDstObject(ZozCriteria::ObjectType(classId),
// i). A filtered view holds both directions: asking one object for its document that way fills a view with
// all of a scene's members.
void ZozAppendDestinationObjects(const ZozProperty& property, const ZozClassId& classId, ZozArray<ZozObject*>& out);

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
    // The nodes met so far.
    int GetCount() const { return mMarks.GetCount(); }

private:
    ZozFlatMap<const ZozNode*, int> mSlots;
    ZozArray<unsigned char> mMarks;
};

} // namespace zudavi
