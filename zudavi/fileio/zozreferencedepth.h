#pragma once
// Reference depths for the writers' object order: an object that refers to another (an instance) is written
// after the object it refers to, so the reader always finds the target first.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozClassId;
class ZozDocument;
class ZozObject;

// One entry of the object writers' collection lists.
struct KReferenceDepth
{
    ZozObject* mObject;
    // GetReferenceTo() steps down to an object that refers to nothing.
    int mDepth;
};

int ComputeReferenceDepth(const ZozObject* object);

// Keeps the list sorted by ascending depth, objects of equal depth in the order they were met, so that two
// writes of one scene give the same bytes.
void ZozInsertByDepth(ZozArray<KReferenceDepth>& list, ZozObject* object);

// The document's sources of the class (subclasses included, connection order), then those of its nested
// documents, in depth order; keep, when given, decides for each object with the caller's context.
using ZozKeepObject = bool (*)(const ZozObject& object, const void* context);
void ZozCollectObjectsByDepth(ZozDocument* document, ZozArray<KReferenceDepth>& list, const ZozClassId& classId,
                              ZozKeepObject keep, const void* context);

} // namespace zudavi
