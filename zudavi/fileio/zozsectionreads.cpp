#include "zudavi/fileio/zozsectionreads.h"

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

ZozObject* ZozMakeTemplateObject(ZozManager& manager, const ZozClassId& classId, const char* name)
{
    ZozObject* model = manager.CreateNewObjectFromClassId(classId, name);
    if (model)
        manager.UnregisterObject(model);
    return model;
}

} // namespace zudavi
