// The "References" section of a write: the documents the saved one refers into, with the file each came from,
// and every referenced object under its reference name. Also the collapse that pulls external objects into
// mirror documents below "Externals" for the write, and puts them back afterwards.

#include <vector>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozreference.h"

namespace zudavi {

namespace {

// Documents nest through connections, which a file or a caller can make circular: every climb stops at a
// document met before.
bool ReferenceSectionContains(const ZozDocument* outer, const ZozDocument* inner)
{
    // Climbs from the inner document towards the root. A document contains itself, and a null
    // inner document is contained in nothing.
    ZozSet<const ZozDocument*> met;
    for (const ZozDocument* at = inner; at; at = at->GetDocument()) {
        if (at == outer)
            return true;
        if (!met.Insert(at).mSecond)
            break;
    }
    return false;
}

void ReferenceSectionWritePath(ZozIO& io, const ZozDocument& document)
{
    ZozArray<ZozDocument*> chain;
    // The names are written in the order the chain is delivered, each without its namespace
    // prefix.
    document.GetDocumentPathToRootDocument(chain);
    io.FieldWriteBegin("DocumentPath");
    for (int i = 0; i < chain.GetCount(); ++i)
        io.FieldWriteS(chain[i]->GetNameOnly());
    io.FieldWriteEnd();
}

} // namespace

// Runs over the referenced documents twice: first for the files they came from, then for the
// referenced objects. Besides writing, it registers each object's name in references, so later
// parts of the write can use the same names.
bool ZozWriterZoz7_Impl::WriteReferenceSection(ZozDocument* document, KTypeWriteReferences& references)
{
    if (!document)
        return false;
    WriteSectionComments(" Document References");
    mIO->FieldWriteBegin("References");
    mIO->FieldWriteBlockBegin();
    ZozArray<ZozDocument*> documents;
    document->GetReferencedDocuments(documents);
    for (int i = 0; i < documents.GetCount(); ++i) {
        ZozDocument* referenced = documents[i];
        ZozDocumentInfo* info = referenced ? referenced->GetDocumentInfo() : nullptr;
        const ZozString url = info ? info->SrcDocumentUrl.Get() : ZozString();
        // A document without a source URL has no file to list. The second loop still writes its
        // referenced objects.
        if (url.IsEmpty())
            continue;
        const ZozString resolved = ZozPathUtils::Resolve(url.Buffer());
        // Relative to the written file; a stream has no folder, so the path stays whole.
        const char* written = mIO->GetFilename();
        const char* relative = written && *written ? mIO->GetRelativeFilePath(resolved.Buffer()) : nullptr;
        mIO->FieldWriteBegin("FilePathUrl");
        mIO->FieldWriteS(relative ? relative : resolved.Buffer());
        mIO->FieldWriteBlockBegin();
        const ZozClassId classId = referenced->GetRuntimeClassId();
        // The class must be exactly Tolvane to be written as Library; a class derived from it goes
        // out under its own file type name.
        mIO->FieldWriteS("ObjectType", classId == Tolvane::ClassId ? "Library" : classId.GetZozFileTypeName(true));
        ReferenceSectionWritePath(*mIO, *referenced);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    // Counts on across all documents, so names do not repeat within the section: two objects in
    // the first document and one in the second become Reference_1, Reference_2 and Reference_3.
    int counter = 0;
    for (int i = 0; i < documents.GetCount(); ++i) {
        ZozDocument* referenced = documents[i];
        if (!referenced)
            continue;
        // Internal means that the referenced document is the saved one or lies somewhere inside
        // it.
        const bool internal = ReferenceSectionContains(document, referenced);
        ZozArray<ZozObject*> objects;
        document->GetReferencedObjects(referenced, objects);
        for (int j = 0; j < objects.GetCount(); ++j) {
            ZozObject* object = objects[j];
            if (!object)
                continue;
            ZozString name("Reference_");
            name += ZozString(++counter);
            references.AddReference(object, name.Buffer());
            mIO->FieldWriteBegin("Reference");
            mIO->FieldWriteS(name);
            mIO->FieldWriteS(internal ? "Internal" : "External");
            mIO->FieldWriteBlockBegin();
            mIO->FieldWriteBegin("Object");
            // An internal object carries its ID, which matches its own record in the file. An
            // external one is described by its prefixed name and the document path below.
            if (internal)
                mIO->FieldWriteLL(GetObjectId(object));
            mIO->FieldWriteS(object->GetNameWithNameSpacePrefix());
            mIO->FieldWriteEnd();
            ReferenceSectionWritePath(*mIO, *referenced);
            mIO->FieldWriteBlockEnd();
            mIO->FieldWriteEnd();
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    // The status is examined once, after the whole section, instead of after each write call.
    if (mStatus->GetCode() != ZozStatus::eSuccess) {
        mStatus->SetCode(ZozStatus::eFailure, "out of disk space");
        return false;
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozSceneReference& reference)
{
    if (!BeginObjectRecord(reference, "SceneReference", reference.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(reference);
    mIO->FieldWriteBlockEnd();
    // Ends the record that BeginObjectRecord opened, which is why no matching begin call stands in
    // this method.
    mIO->FieldWriteEnd();
    return true;
}

// ---- Collapse

ZozDocument* ZozWriterZoz7_Impl::CreateCollapseDocument(ZozDocument* document)
{
    // One collapse at a time: while an Externals document exists, a second one is refused until
    // RemoveCollapsedExternalObjects has run.
    if (!document || mExternalsDocument)
        return nullptr;
    ZozDocument* externals = ZozDocument::Create(mManager, "Externals");
    if (!externals)
        return nullptr;
    // Placing it inside the saved document makes whatever is moved below it count as internal to
    // that document.
    externals->SetDocument(document);
    mExternalsDocument = externals;
    return externals;
}

// Once an object has moved, the documents stay changed until RemoveCollapsedExternalObjects is
// called, also when the result is false. If nothing moved, the empty Externals document is taken
// away here.
bool ZozWriterZoz7_Impl::CollapseExternalObjects(ZozDocument* document)
{
    if (!CreateCollapseDocument(document))
        return false;
    const bool result = CollapseExternalObjectsImpl(document);
    if (mCollapsedObjects.Empty())
        RemoveCollapsedExternalObjects();
    return result;
}

bool ZozWriterZoz7_Impl::CollapseExternalObjectsImpl(ZozDocument* document)
{
    if (!document)
        return false;
    mCollapseVisited.Clear();
    // The saved document and the documents nested in it, each once, depth first as they stand.
    std::vector<ZozDocument*> pending{document};
    // Marks documents when they are queued, so one reached along two paths, or through a loop, is
    // walked once.
    ZozSet<const ZozDocument*> walked;
    walked.Insert(document);
    while (!pending.empty()) {
        ZozDocument* at = pending.back();
        pending.pop_back();
        std::vector<ZozDocument*> nested;
        // The count is taken again after every move: moving changes the document's sources.
        for (int i = 0; i < at->mRootProperty.GetSrcObjectCount(); ++i) {
            ZozObject* object = at->mRootProperty.GetSrcObject(i);
            if (!object)
                continue;
            ZozObject* target = object->GetReferenceTo();
            if (target) {
                ZozDocument* origin = target->GetDocument();
                // A target moved for an earlier reference now lies below Externals, and so inside
                // the saved document; a further reference to it is passed over here.
                if (origin != document && !ReferenceSectionContains(document, origin)) {
                    ZozDocument* mirror = GetOrCreateCollapedDocument(origin);
                    if (!mirror)
                        return false;
                    CollapseExternalObject(target, mirror);
                }
            }
            // The Externals document is a source of the saved document too, but is left out, so
            // the walk does not descend into the mirrors it is filling.
            if (object != mExternalsDocument && object->GetRuntimeClassId().Is(ZozDocument::ClassId)) {
                auto* child = static_cast<ZozDocument*>(object);
                if (walked.Insert(child).mSecond)
                    nested.push_back(child);
            }
        }
        // Appended in reverse because the list is taken from its end: the first nested document is
        // then walked next, ahead of its siblings.
        pending.insert(pending.end(), nested.rbegin(), nested.rend());
    }
    // Once, for the saved document: a nested document's pass would take the saved document's own
    // implementations for external ones.
    return CollapseExternalImplementations(document);
}

// Rebuilds the origin's place in its document tree below Externals and returns the mirror of the
// origin itself. Without an Externals document attached to a document there is nowhere to build,
// and the result is null.
ZozDocument* ZozWriterZoz7_Impl::GetOrCreateCollapedDocument(ZozDocument* origin)
{
    if (!mExternalsDocument || !mExternalsDocument->GetDocument() || !origin)
        return nullptr;
    if (const auto* found = mCollapsedDocuments.Find(origin))
        return found->mData.mSecond;
    // The origin's chain up to its root, or up to a document that has its mirror already; then the mirrors from
    // the top down, each inside the one above.
    std::vector<ZozDocument*> chain;
    ZozSet<const ZozDocument*> met;
    ZozDocument* parent = mExternalsDocument;
    // For C inside B inside A the chain is C, B, A, and mirrors are made for A, then B, then C. If
    // B has a mirror already, the climb stops there and just C is made, inside it.
    for (ZozDocument* at = origin; at; at = at->GetDocument()) {
        if (const auto* found = mCollapsedDocuments.Find(at)) {
            parent = found->mData.mSecond;
            break;
        }
        // A circular chain is given up before a single mirror has been created.
        if (!met.Insert(at).mSecond)
            return nullptr;
        chain.push_back(at);
    }
    ZozDocumentInfo* savedInfo = mDocument ? mDocument->GetDocumentInfo() : nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ZozDocument* source = *it;
        ZozDocument* mirror = ZozDocument::Create(mManager, source->GetName());
        if (!mirror)
            return nullptr;
        mirror->SetDocument(parent);
        // Registered as soon as it is placed, so RemoveCollapsedExternalObjects also destroys it
        // if a later mirror in the chain fails.
        mCollapsedDocuments.Insert(source, mirror);
        ZozDocumentInfo* info = mirror->GetDocumentInfo();
        if (info && savedInfo) {
            // The mirror stands where the saved file is; its origin's own URLs stay with it.
            ZozDocumentInfo* sourceInfo = source->GetDocumentInfo();
            // Both URLs are treated alike: a property named Original_ plus the URL's own name
            // receives the origin's value, or an empty string if the origin has no document info
            // or no such property.
            for (ZozPropertyT<ZozString>* url : {&info->SrcDocumentUrl, &info->DocumentUrl}) {
                ZozString original("Original_");
                original += url->GetName();
                ZozProperty kept = ZozProperty::Create(info, url->GetPropertyDataType(), original.Buffer());
                ZozString value;
                if (sourceInfo) {
                    ZozProperty from(sourceInfo->mRootProperty.GetPropertyHandle().Find(url->GetNameAsCStr(), true));
                    if (from.IsValid())
                        value = from.Get<ZozString>();
                }
                if (kept.IsValid())
                    kept.Set(value);
            }
            info->SrcDocumentUrl.Set(savedInfo->SrcDocumentUrl.Get());
            info->DocumentUrl.Set(savedInfo->DocumentUrl.Get());
        }
        // The next mirror goes inside this one; after the last round this is the origin's mirror,
        // which is returned.
        parent = mirror;
    }
    return parent;
}

// Moves an object and all it depends on into one mirror, whichever document each part lived in. An
// explicit list replaces recursion, so a long chain of connections does not use up the call stack.
void ZozWriterZoz7_Impl::CollapseExternalObject(ZozObject* object, ZozDocument* mirror)
{
    if (!object || !mirror)
        return;
    // The object, what it refers to and everything connected below it or below its properties, each once.
    std::vector<ZozObject*> pending{object};
    while (!pending.empty()) {
        ZozObject* at = pending.back();
        pending.pop_back();
        // The visited set outlives this call and is shared by the whole collapse, so an object
        // reachable from two references stays in the mirror it reached first. Null entries, such
        // as a missing reference target, are dropped here.
        if (!at || !mCollapseVisited.Insert(at).mSecond)
            continue;
        // Documents stay where they are: moving one would carry a whole library into the file.
        if (at->GetRuntimeClassId().Is(ZozDocument::ClassId))
            continue;
        if (at->GetDocument() != mirror) {
            // The home is noted before the move, as it could not be asked for afterwards, and an
            // existing entry is kept so that it names the original document.
            if (!mCollapsedObjects.Find(at))
                mCollapsedObjects.Insert(at, at->GetDocument());
            at->SetDocument(nullptr);
            at->SetDocument(mirror);
        }
        std::vector<ZozObject*> next;
        next.push_back(at->GetReferenceTo());
        for (int i = 0, count = at->mRootProperty.GetSrcObjectCount(); i < count; ++i)
            next.push_back(at->mRootProperty.GetSrcObject(i));
        const ZozPropertyHandle root = at->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
             handle = root.GetNextDescendent(handle)) {
            ZozProperty property(handle);
            for (int i = 0, count = property.GetSrcObjectCount(); i < count; ++i)
                next.push_back(property.GetSrcObject(i));
        }
        // Reversed for the same reason as in the document walk: the reference target comes off
        // first, then the object's sources, then those of its properties.
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
}

// An implementation can live outside the documents being saved even after the object using it has
// moved. This collects such implementations from the objects moved so far and moves them as well.
bool ZozWriterZoz7_Impl::CollapseExternalImplementations(ZozDocument* document)
{
    // By document; within a document in the order its implementations stand among its sources.
    ZozMap<ZozDocument*, ZozSet<ZozObject*>> groups;
    // Copied from the map because the moves further down add entries to it.
    ZozArray<ZozObject*> moved;
    for (auto it = mCollapsedObjects.Begin(); it != mCollapsedObjects.End(); ++it)
        moved.Add(it->mFirst);
    for (int m = 0; m < moved.GetCount(); ++m) {
        ZozObject* object = moved[m];
        const int count = object->GetImplementationCount();
        // The index -1 stands for the default implementation, so two listed ones give -1, 0 and 1.
        // If the default is also in the list, the set keeps it once.
        for (int i = -1; i < count; ++i) {
            ZozObject* implementation =
                ZozObjectOf(i < 0 ? object->GetDefaultImplementation() : object->GetImplementation(i));
            if (!implementation)
                continue;
            ZozDocument* origin = implementation->GetDocument();
            if (origin == document || ReferenceSectionContains(document, origin))
                continue;
            groups[origin].Insert(implementation);
        }
    }
    for (auto it = groups.Begin(); it != groups.End(); ++it) {
        ZozDocument* origin = it->mFirst;
        const ZozSet<ZozObject*>& members = it->mSecond;
        // An implementation that belongs to no document has no chain to mirror, so it goes
        // directly into Externals.
        if (!origin) {
            for (auto member = members.Begin(); member != members.End(); ++member)
                CollapseExternalObject(*member, mExternalsDocument);
            continue;
        }
        ZozDocument* mirror = GetOrCreateCollapedDocument(origin);
        if (!mirror)
            return false;
        // The set does not hold the document's order, so the sources are read through to recover
        // it. The list is completed before the first move, because each move takes an object out
        // of those sources.
        ZozArray<ZozObject*> ordered;
        const ZozCriteria criteria = ZozCriteria::ObjectType(ZozImplementation::ClassId);
        for (int i = 0, count = origin->mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
            ZozObject* candidate = origin->mRootProperty.GetSrcObject(criteria, i);
            if (members.Find(candidate))
                ordered.Add(candidate);
        }
        for (int i = 0; i < ordered.GetCount(); ++i)
            CollapseExternalObject(ordered[i], mirror);
    }
    return true;
}

// Undoes a collapse. The objects return to their recorded documents before the mirrors that held
// them are destroyed.
void ZozWriterZoz7_Impl::RemoveCollapsedExternalObjects()
{
    for (auto it = mCollapsedObjects.Begin(); it != mCollapsedObjects.End(); ++it) {
        ZozObject* object = it->mFirst;
        object->SetDocument(nullptr);
        // An object that had no document before has null recorded and simply stays detached.
        object->SetDocument(it->mSecond);
    }
    mCollapsedObjects.Clear();
    mCollapseVisited.Clear();
    for (auto it = mCollapsedDocuments.Begin(); it != mCollapsedDocuments.End(); ++it)
        it->mSecond->Destroy();
    mCollapsedDocuments.Clear();
    if (mExternalsDocument)
        mExternalsDocument->Destroy();
    // Reset so that CreateCollapseDocument accepts the next collapse.
    mExternalsDocument = nullptr;
}

} // namespace zudavi
