#include "zudavi/fileio/zozsectionreads.h"

#include "zudavi/fileio/zozstatisticszoz.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

bool ZozEnterRecordBlock(ZozIO& io, const char* name)
{
    if (!io.FieldReadBegin(name))
        return false;
    if (io.FieldReadBlockBegin())
        return true;
    io.FieldReadEnd();
    return false;
}

void ZozLeaveRecordBlock(ZozIO& io)
{
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

void ZozLeaveRecordBlocks(ZozIO& io, int count)
{
    for (; count > 0; --count)
        ZozLeaveRecordBlock(io);
}

void ZozAppendDocumentPathElement(const char* element, bool isFirst, ZozString& first, ZozString& path, ZozString& last)
{
    if (isFirst) {
        first = element;
        path = element;
    } else {
        path += "::";
        path += element;
    }
    last = element;
}

void ZozReadDocumentMetaData(ZozIO& io, ZozDocumentInfo& info)
{
    if (!ZozEnterRecordBlock(io, "MetaData"))
        return;
    io.FieldReadI("Version", 0);
    info.mTitle = io.FieldReadS("Title", "");
    info.mSubject = io.FieldReadS("Subject", "");
    info.mAuthor = io.FieldReadS("Author", "");
    info.mKeywords = io.FieldReadS("Keywords", "");
    info.mRevision = io.FieldReadS("Revision", "");
    info.mComment = io.FieldReadS("Comment", "");
    ZozLeaveRecordBlock(io);
}

void ZozReadDefinitionCounts(ZozIO& io, ZozStatisticsZoz& statistics)
{
    if (!ZozEnterRecordBlock(io, "Definitions"))
        return;
    io.FieldReadI("Version", 0);
    for (int i = 0, count = io.FieldGetInstanceCount("ObjectType"); i < count; ++i) {
        if (!io.FieldReadBegin("ObjectType", i))
            break;
        ZozString name(io.FieldReadS());
        int objects = 0;
        if (io.FieldReadBlockBegin()) {
            objects = io.FieldReadI("Count", 0);
            io.FieldReadBlockEnd();
        }
        statistics.AddItem(name, objects);
        io.FieldReadEnd();
    }
    ZozLeaveRecordBlock(io);
}

ZozObject* ZozMakeTemplateObject(ZozManager& manager, const ZozClassId& classId, const char* name)
{
    ZozObject* model = manager.CreateNewObjectFromClassId(classId, name);
    if (model)
        manager.UnregisterObject(model);
    return model;
}

} // namespace zudavi
