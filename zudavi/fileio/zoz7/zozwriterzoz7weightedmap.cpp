// The "GeometryWeightedMap" records of a ZOZ 7 write: no property block, the two element counts, then one
// "IndexMapping" record per source element that has relations, in ascending source order.

#include "zudavi/fileio/ktypedefinition.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozweightedmapwriter.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

namespace {

// The document's weighted maps and those of its nested documents, in reference-depth order (the order of
// collection within one depth), as every object writer collects its objects.
void WeightedMapsCollect(ZozDocument* document, ZozArray<KReferenceDepth>& list)
{
    const ZozCriteria maps = ZozCriteria::ObjectType(ZozGeometryWeightedMap::ClassId);
    const int count = document->mRootProperty.GetSrcObjectCount(maps);
    for (int i = 0; i < count; ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(maps, i);
        if (!object)
            continue;
        const int depth = ComputeReferenceDepth(object);
        int position = list.GetCount();
        while (position > 0 && list[position - 1].mDepth > depth)
            --position;
        list.InsertAt(position, KReferenceDepth{object, depth});
    }
    const ZozCriteria documents = ZozCriteria::ObjectType(ZozDocument::ClassId);
    const int nested = document->mRootProperty.GetSrcObjectCount(documents);
    for (int i = 0; i < nested; ++i) {
        auto* child = static_cast<ZozDocument*>(document->mRootProperty.GetSrcObject(documents, i));
        if (child && child != document)
            WeightedMapsCollect(child, list);
    }
}

} // namespace

void ZozWriterZoz7_Impl::WriteGeometryWeightedMap(ZozGeometryWeightedMap& map)
{
    ZozWriteWeightedMapFields(*mIO, map);
}

void ZozWriterZoz7_Impl::WriteAllGeometryWeightedMaps(ZozDocument* document)
{
    if (!document)
        return;
    // The maps have their own record now: the generic writer, which runs later, must not write them again.
    if (KTypeDefinitionInfo* definition = mTypeDefinition.GetDefinitionFromName("GeometryWeightedMap"))
        definition->mGenericWrite = false;
    ZozArray<KReferenceDepth> list;
    WeightedMapsCollect(document, list);
    for (int i = 0; i < list.GetCount() && !mCancelled; ++i) {
        ZozObject* object = list[i].mObject;
        if (!object->GetRuntimeClassId().Is(ZozGeometryWeightedMap::ClassId))
            continue;
        if (!BeginObjectRecord(*object, "GeometryWeightedMap", object->GetTypeName()))
            continue;
        mIO->FieldWriteBlockBegin();
        WriteGeometryWeightedMap(*static_cast<ZozGeometryWeightedMap*>(object));
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
}

} // namespace zudavi
