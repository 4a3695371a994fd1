// "References" (objects of other documents, or of this file, that object records stand in for) and
// "Definitions" (the object types in the order the object section is read, with a property template per class
// in files of the template target), and the count of object types taken when a file is opened.

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozeventreferenceddocument.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/fileio/zozstatisticszoz.h"
#include "zudavi/fileio/zozsummaryoptionsreader.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

namespace {

// The chain of "Document" records, each in the block of the one before; the blocks opened stay open for the
// caller to close. A loop, so that a deep chain from a file cannot exhaust the stack.
int Zoz6ReadDocumentChain(ZozIO& io, ZozString& first, ZozString& path, ZozString& last)
{
    int entered = 0;
    while (io.FieldReadBegin("Document")) {
        ZozString name(io.FieldReadS());
        if (!io.FieldReadBlockBegin()) {
            io.FieldReadEnd();
            break;
        }
        ZozAppendDocumentPathElement(name.Buffer(), entered == 0, first, path, last);
        ++entered;
    }
    return entered;
}

} // namespace

bool ZozReaderZoz6_Impl::ReadReferenceSection(ZozDocument* document, KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    if (!ZozEnterRecordBlock(io, "References"))
        return true;
    for (int i = 0, count = io.FieldGetInstanceCount("FilePathUrl"); i < count; ++i) {
        if (!io.FieldReadBegin("FilePathUrl", i))
            break;
        ZozEventReferencedDocument event;
        event.mFilePath = io.FieldReadS();
        if (io.FieldReadBlockBegin()) {
            event.mObjectType = ZozString(io.FieldReadS("ObjectType", ""));
            ZozString first, path, last;
            int entered = Zoz6ReadDocumentChain(io, first, path, last);
            ZozLeaveRecordBlocks(io, entered);
            event.mLibraryName = last;
            // The path less its last element and the "::" before it.
            const int parent = path.GetLen() - last.GetLen() - 2;
            event.mParentPath = parent > 0 ? path.Left(size_t(parent)) : ZozString();
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        if (document)
            document->EmitEvent(event);
    }
    for (int i = 0, count = io.FieldGetInstanceCount("Reference"); i < count; ++i) {
        if (!io.FieldReadBegin("Reference", i))
            break;
        ZozString name(io.FieldReadS());
        const bool external = ZozString(io.FieldReadS()) == "External";
        if (io.FieldReadBlockBegin()) {
            ZozString objectName(io.FieldReadS("Object", ""));
            ZozString first, path, last;
            int entered = Zoz6ReadDocumentChain(io, first, path, last);
            ZozLeaveRecordBlocks(io, entered);
            references.AddReference(external, name.Buffer(), objectName.Buffer(), first.Buffer(), path.Buffer(), -1);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ZozLeaveRecordBlock(io);
    return true;
}

bool ZozReaderZoz6_Impl::ReadDefinitionSection(ZozStringList& types)
{
    auto accept = [](const ZozClassId& classId) { return classId.IsValid(); };
    auto readTemplate = [this](const ZozClassId& classId, const ZozString& className) {
        ZozObject* object = ZozMakeTemplateObject(mManager, classId, (className + "_TemplateObject").Buffer());
        if (!object)
            return;
        if (ReadProperties(*object, true))
            mTemplateMap.AddClassId(classId, object);
        else
            object->Destroy();
    };
    ZozReadDefinitionSection(*mIO, mManager, types, false, accept, readTemplate);
    return true;
}

void ZozReaderZoz6_Impl::ReadDefinitionSectionForStats()
{
    if (!mStatistics)
        mStatistics = ZozMakeOwned<ZozStatisticsZoz>();
    ZozIO& io = *mIO;
    if (io.ProjectOpenMainSection()) {
        ZozReadDefinitionCounts(io, *mStatistics);
        io.FieldReadResetPosition();
        io.ProjectCloseSection();
    }
    int section = -1;
    if (!ReadOptionsInExtensionSection(section))
        return;
    for (const auto& pair : kZozSummaryCountSettings) {
        const int value = GetImportInt(pair[1], 0);
        if (value <= 0)
            continue;
        bool present = false;
        for (int i = 0; i < mStatistics->GetNbItems() && !present; ++i) {
            ZozString name;
            int count = 0;
            mStatistics->GetItemPair(i, name, count);
            present = count > 0 && (name == pair[0] || (ZozString(pair[0]) == "Media" && name == "Video"));
        }
        if (!present) {
            ZozString name(pair[0]);
            mStatistics->AddItem(name, value);
        }
    }
}

} // namespace zudavi
