// The "References" section: the objects of other documents that the file's objects refer to, each under the
// name its "ReferenceTo" uses, with the document path that holds it; and the files of those documents, which
// handlers are asked to load when none of the file's own documents holds them.

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozeventreferenceddocument.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozreference.h"

namespace zudavi {

namespace {

void ReferencesAppend(const char* element, bool& any, ZozString& first, ZozString& path, ZozString& last)
{
    ZozAppendDocumentPathElement(element, !any, first, path, last);
    any = true;
}

} // namespace

void ZozReaderZoz7_Impl::FieldReadDocumentPath(ZozString& first, ZozString& path, ZozString& last)
{
    ZozIO& io = *mIO;
    first = ZozString();
    path = ZozString();
    last = ZozString();
    bool any = false;
    if (io.FieldReadBegin("DocumentPath")) {
        while (io.FieldReadGetRemain() > 0)
            ReferencesAppend(io.FieldReadS(), any, first, path, last);
        io.FieldReadEnd();
        return;
    }
    // The older form: one "Document" record per level, the next level inside its block. A loop, so that a deep
    // chain from a file cannot exhaust the stack.
    int entered = 0;
    for (;;) {
        bool descended = false;
        for (int i = 0, count = io.FieldGetInstanceCount("Document"); i < count && !descended; ++i) {
            if (!io.FieldReadBegin("Document", i))
                break;
            const char* element = io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "";
            if (io.FieldReadBlockBegin()) {
                ReferencesAppend(element, any, first, path, last);
                ++entered;
                descended = true;
            } else {
                io.FieldReadEnd();
            }
        }
        if (!descended)
            break;
    }
    ZozLeaveRecordBlocks(io, entered);
}

bool ZozReaderZoz7_Impl::IsInternalDocument(ZozDocument* /*document*/, ZozEventReferencedDocument& event,
                                            KTypeReadReferences& references)
{
    ZozString path = event.mParentPath;
    if (!path.IsEmpty())
        path += "::";
    path += event.mLibraryName;
    return !references.DocumentHasExternals(path.Buffer());
}

bool ZozReaderZoz7_Impl::ReadReferenceSection(ZozDocument* document, KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    if (!ZozEnterRecordBlock(io, "References"))
        return true;
    ZozString first, path, last;
    for (int i = 0, count = io.FieldGetInstanceCount("Reference"); i < count; ++i) {
        if (!io.FieldReadBegin("Reference", i))
            break;
        const ZozString name(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
        const ZozString kind(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
        const bool external = kind == "External";
        if (io.FieldReadBlockBegin()) {
            long long id = -1;
            ZozString objectName;
            if (io.FieldReadBegin("Object")) {
                if (!external && io.FieldReadGetRemain() > 0)
                    id = io.FieldReadLL();
                if (io.FieldReadGetRemain() > 0)
                    objectName = io.FieldReadS();
                io.FieldReadEnd();
            }
            FieldReadDocumentPath(first, path, last);
            references.AddReference(external, name.Buffer(), objectName.Buffer(), first.Buffer(), path.Buffer(), id);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (int i = 0, count = io.FieldGetInstanceCount("FilePathUrl"); i < count; ++i) {
        if (!io.FieldReadBegin("FilePathUrl", i))
            break;
        ZozEventReferencedDocument event;
        event.mFilePath = io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "";
        if (io.FieldReadBlockBegin()) {
            event.mObjectType = io.FieldReadS("ObjectType", "");
            FieldReadDocumentPath(first, path, last);
            event.mLibraryName = last;
            // The path less its last element and the "::" before it.
            const int parent = path.GetLen() - last.GetLen() - 2;
            event.mParentPath = parent > 0 ? path.Left(size_t(parent)) : ZozString();
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        if (document && !IsInternalDocument(document, event, references))
            document->EmitEvent(event);
    }
    ZozLeaveRecordBlock(io);
    return true;
}

void ZozReaderZoz7_Impl::ResolveReferences(ZozDocument* document, KTypeReadReferences& references)
{
    ZozResolveReadReferences(mManager, document, references, mStatus);
}

bool ZozReaderZoz7_Impl::ReadReference(ZozSceneReference& reference)
{
    ReadPropertiesAndFlags(reference);
    return true;
}

} // namespace zudavi
