/*
 * Holds steps that readers share when they go through a record file: readying the stream, entering
 * and leaving record blocks, and reading metadata and object counts. A stream has to pass the
 * readying step before its records are read. Entering a block opens a field and its block
 * together, and leaving closes them in reverse order, so each successful enter needs one leave.
 */
#include "zudavi/fileio/zozsectionreads.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozstatisticszoz.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

// False means that nothing is left open: a field whose block does not open is ended again here.
// ZozLeaveRecordBlock therefore belongs after a true result alone.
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

// Each failure sets its own status code, and success leaves the status untouched. The main section
// is opened when no section is current; otherwise an own stream goes back to its start position,
// while a stream handed in stays where its owner left it. The password is checked last, once a
// section is open to read from.
bool ZozReadyReadStream(ZozIO* stream, bool handedIn, ZozManager& manager, const ZozString& password, ZozStatus& status)
{
    if (!stream) {
        status.SetCode(ZozStatus::eFailure, "File not opened");
        return false;
    }
    stream->ProjectSetXRefManager(&manager.GetXRefManager());
    if (stream->ProjectGetCurrentSection() == -1) {
        if (!stream->ProjectOpenMainSection()) {
            status.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", stream->GetFilename());
            return false;
        }
    } else if (!handedIn) {
        stream->FieldReadResetPosition();
    }
    // A stream handed in belongs to a document that was already let in.
    if (!handedIn && !ZozCheckReadPassword(stream, password)) {
        status.SetCode(ZozStatus::ePasswordError, "Wrong password");
        return false;
    }
    return true;
}

void ZozKeepEmbeddedMediaFolder(ZozIO& io, ZozDocument& document, ZozManager& manager, const ZozString& extractFolder)
{
    ZozString media = io.GetMediaDirectory(false, extractFolder.IsEmpty() ? nullptr : extractFolder.Buffer());
    if (media.IsEmpty())
        return;
    // Document information is created on demand, but not before a media folder is known, so a file
    // without one does not gain an empty information object.
    if (!document.GetDocumentInfo())
        document.SetDocumentInfo(ZozDocumentInfo::Create(&manager, ""));
    if (ZozDocumentInfo* info = document.GetDocumentInfo()) {
        ZozProperty url = ZozFindProperty(*info, "DocumentEmbeddedUrl");
        if (url.IsValid())
            url.Set(media);
    }
}

void ZozLeaveRecordBlocks(ZozIO& io, int count)
{
    for (; count > 0; --count)
        ZozLeaveRecordBlock(io);
}

// The elements A, B, C, with isFirst set for A, give first A, path A::B::C and last C. A first
// element replaces what the strings held before.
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
    // The version is read but its value is not used: the same six fields are read whatever it
    // says.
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
    ZozForEachObjectType(io, [&](ZozString& name) {
        int objects = 0;
        if (io.FieldReadBlockBegin()) {
            objects = io.FieldReadI("Count", 0);
            io.FieldReadBlockEnd();
        }
        // A type without a block is still added, with a count of 0.
        statistics.AddItem(name, objects);
    });
}

ZozObject* ZozMakeTemplateObject(ZozManager& manager, const ZozClassId& classId, const char* name)
{
    // The new object is taken off the manager's register at once and handed to the caller. Null is
    // passed on when the class gives no object.
    ZozObject* model = manager.CreateNewObjectFromClassId(classId, name);
    if (model)
        manager.UnregisterObject(model);
    return model;
}

} // namespace zudavi
