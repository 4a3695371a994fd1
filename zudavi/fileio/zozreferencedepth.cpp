/*
 * Orders objects for writing by how many references lead from each one down to an object that
 * refers to nothing. Collecting goes through a document's sources, then recurses into its nested
 * documents with the same list. Each object found is inserted at the place its depth gives it, so
 * the list needs no sort at the end.
 */
#include "zudavi/fileio/zozreferencedepth.h"

#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

int ComputeReferenceDepth(const ZozObject* object)
{
    int depth = 0;
    for (const ZozObject* step = object ? object->GetReferenceTo() : nullptr; step; step = step->GetReferenceTo())
        ++depth;
    return depth;
}

void ZozInsertByDepth(ZozArray<KReferenceDepth>& list, ZozObject* object)
{
    const int depth = ComputeReferenceDepth(object);
    int position = list.GetCount();
    // Searches from the back and stops at an equal depth, which keeps ties in arrival order: depth
    // 1 put into 0, 1, 1, 2 lands at index 3, before the 2.
    while (position > 0 && list[position - 1].mDepth > depth)
        --position;
    list.InsertAt(position, KReferenceDepth{object, depth});
}

void ZozCollectObjectsByDepth(ZozDocument* document, ZozArray<KReferenceDepth>& list, const ZozClassId& classId,
                              ZozKeepObject keep, const void* context)
{
    if (!document)
        return;
    const ZozCriteria criteria = ZozCriteria::ObjectType(classId);
    const int count = document->mRootProperty.GetSrcObjectCount(criteria);
    for (int i = 0; i < count; ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(criteria, i);
        if (object && (!keep || keep(*object, context)))
            ZozInsertByDepth(list, object);
    }
    const ZozCriteria documents = ZozCriteria::ObjectType(ZozDocument::ClassId);
    const int nested = document->mRootProperty.GetSrcObjectCount(documents);
    for (int i = 0; i < nested; ++i) {
        auto* child = static_cast<ZozDocument*>(document->mRootProperty.GetSrcObject(documents, i));
        if (child && child != document)
            ZozCollectObjectsByDepth(child, list, classId, keep, context);
    }
}

} // namespace zudavi
