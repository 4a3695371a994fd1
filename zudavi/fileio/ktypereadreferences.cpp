/*
 * Collects the references met while reading and finds the objects they name in other documents.
 * AddReference fills the list, resolving looks up each object of a candidate document by path and
 * name, and the query methods then report the outcome. Two indexes hold positions in the list: one
 * by reference name, updated with each addition, and one by path and object name, rebuilt on the
 * next resolve after an addition. The function at the end chooses the candidate documents and
 * reports a failure if external references stay open.
 */
#include "zudavi/fileio/ktypereadreferences.h"

#include <vector>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

KTypeReadReferences::~KTypeReadReferences()
{
    Clear();
}

void KTypeReadReferences::Clear()
{
    // Both indexes hold positions in this list, so they must be emptied along with it.
    ZozArrayDelete(mReferences);
    mIndex.Clear();
    mFirstByName.Clear();
    mIndexed = false;
}

namespace {

// A unit separator cannot stand in a document or object name read from a file as a path element.
ZozString ReferencesKey(const ZozString& path, const ZozString& name)
{
    // The separator keeps different pairs apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same key.
    ZozString key = path;
    key += "\x1f";
    key += name;
    return key;
}

} // namespace

void KTypeReadReferences::BuildIndex()
{
    mIndex.Clear();
    // References to the same object share one key, so each key holds a list of positions and one
    // match resolves them all.
    for (int i = 0; i < mReferences.GetCount(); ++i)
        mIndex[ReferencesKey(mReferences[i]->mDocumentPath, mReferences[i]->mObjectName)].Add(i);
    mIndexed = true;
}

void KTypeReadReferences::ResolveForDocument(ZozDocument* document, ZozDocument* candidate, bool forceExternal)
{
    if (!candidate || mReferences.GetCount() == 0)
        return;
    if (!mIndexed)
        BuildIndex();
    // A candidate counts as external when it hangs under another root than the read document, when
    // there is no read document, or when the caller says so.
    const bool external = forceExternal || !document || candidate->GetRootDocument() != document->GetRootDocument();
    // Nested documents are walked with a stack of their own, each once: files can nest documents in loops.
    struct Frame
    {
        ZozDocument* mDocument;
        ZozString mPath;
        int mIndex;
        bool mDescended;
    };
    std::vector<Frame> stack;
    ZozSet<const ZozObject*> visited;
    // The starting document is marked at once, so a loop leading back to it is not entered again.
    visited.Insert(candidate);
    stack.push_back(Frame{candidate, candidate->GetPathToRootDocument(), 0, false});
    while (!stack.empty()) {
        // Frames are reached by index each time, because a push can move the stack's storage and
        // would invalidate a reference.
        const size_t top = stack.size() - 1;
        ZozDocument* at = stack[top].mDocument;
        if (stack[top].mIndex >= at->mRootProperty.GetSrcObjectCount()) {
            stack.pop_back();
            continue;
        }
        ZozObject* object = at->mRootProperty.GetSrcObject(stack[top].mIndex);
        // A nested document is resolved before the document object itself is compared.
        if (!stack[top].mDescended && object && object->GetRuntimeClassId().Is(ZozDocument::ClassId) &&
            visited.Insert(object).mSecond) {
            // Set before the push, with the index left as it is: when the nested frame is done,
            // this same object comes up again, skips the descent and is compared by name.
            stack[top].mDescended = true;
            auto* nested = static_cast<ZozDocument*>(object);
            stack.push_back(Frame{nested, nested->GetPathToRootDocument(), 0, false});
            continue;
        }
        stack[top].mIndex++;
        stack[top].mDescended = false;
        if (!object)
            continue;
        // The path is that of the document being walked, even when the object is itself a nested
        // document.
        const auto* found = mIndex.Find(ReferencesKey(stack[top].mPath, object->GetNameWithNameSpacePrefix()));
        if (!found)
            continue;
        const ZozArray<int>& entries = found->mData.mSecond;
        for (int i = 0; i < entries.GetCount(); ++i) {
            KTypeReadReferenceInfo& info = *mReferences[entries[i]];
            // A later match replaces an earlier one, so with several candidates the last one
            // resolved wins, for the object and the external mark alike.
            info.mResolvedObject = object;
            info.mExternal = external;
        }
    }
}

void KTypeReadReferences::AddReference(bool external, const char* referenceName, const char* objectName,
                                       const char* rootDocumentName, const char* documentPath, long long objectId)
{
    ZozOwned<KTypeReadReferenceInfo> info = ZozMakeOwned<KTypeReadReferenceInfo>();
    // Null strings are stored as empty ones, so later comparisons need no null test.
    info->mExternal = external;
    info->mReferenceName = referenceName ? referenceName : "";
    info->mObjectName = objectName ? objectName : "";
    info->mRootDocumentName = rootDocumentName ? rootDocumentName : "";
    info->mDocumentPath = documentPath ? documentPath : "";
    info->mObjectId = objectId;
    // Taken before the add, the count is the position the new entry will get.
    const int index = mReferences.GetCount();
    mReferences.Add(info.get());
    KTypeReadReferenceInfo* added = info.release();
    // Indexed only once the list holds it, so the index never names a missing entry; a repeated name keeps its
    // first entry.
    mFirstByName.Insert(added->mReferenceName, index);
    // The index by path and name lacks this entry now; the next resolve with a candidate rebuilds
    // it.
    mIndexed = false;
}

bool KTypeReadReferences::GetReferenceResolution(const char* referenceName, ZozString& objectName, long long& objectId,
                                                 bool& external, ZozObject*& object) const
{
    // These two are reset even when the lookup fails, while objectName and objectId then keep the
    // caller's values. True means the reference is known, not resolved: object can still be null.
    object = nullptr;
    external = false;
    if (!referenceName)
        return false;
    const auto* found = mFirstByName.Find(ZozString(referenceName));
    if (!found)
        return false;
    const KTypeReadReferenceInfo& info = *mReferences[found->mData.mSecond];
    objectName = info.mObjectName;
    objectId = info.mObjectId;
    external = info.mExternal;
    object = info.mResolvedObject;
    return true;
}

// Unresolved internal references do not count, and an empty list gives true.
bool KTypeReadReferences::AreAllExternalReferencesResolved() const
{
    for (int i = 0; i < mReferences.GetCount(); ++i)
        if (mReferences[i]->mExternal && !mReferences[i]->mResolvedObject)
            return false;
    return true;
}

// Resolved references count as well: the question is whether the path has external references, not
// whether any are open.
bool KTypeReadReferences::DocumentHasExternals(const char* documentPath) const
{
    if (!documentPath)
        return false;
    for (int i = 0; i < mReferences.GetCount(); ++i)
        if (mReferences[i]->mExternal && mReferences[i]->mDocumentPath == documentPath)
            return true;
    return false;
}

namespace {

bool ReferencesIsLibrary(const ZozDocument* document)
{
    return document && document->GetRuntimeClassId().Is(Tolvane::ClassId);
}

} // namespace

void ZozResolveReadReferences(ZozManager& manager, ZozDocument* document, KTypeReadReferences& references,
                              ZozStatus& status)
{
    if (!document || references.GetCount() == 0)
        return;
    ZozDocument* root = document->GetRootDocument();
    const bool readIsLibrary = ReferencesIsLibrary(document);
    const ZozObject* libraries[] = {ZozObjectOf(manager.GetRootLibrary()), ZozObjectOf(manager.GetUserLibraries()),
                                    ZozObjectOf(manager.GetSystemLibraries())};
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        ZozDocument* other = manager.GetDocument(i);
        if (!other || other == document)
            continue;
        // Documents under another root are all candidates; the root comparison inside the call
        // marks their matches as external.
        if (other->GetRootDocument() != root) {
            references.ResolveForDocument(document, other, false);
            continue;
        }
        // Under the same root only library to library is followed, and the manager's own three
        // libraries are left out.
        if (!readIsLibrary || !ReferencesIsLibrary(other))
            continue;
        bool managed = false;
        for (const ZozObject* library : libraries)
            managed = managed || library == ZozObjectOf(other);
        // Forced to external, because the shared root would otherwise mark the match as internal.
        if (!managed)
            references.ResolveForDocument(document, other, true);
    }
    if (!references.AreAllExternalReferencesResolved())
        status.SetCode(ZozStatus::eFailure, "Unresolved external references");
}

} // namespace zudavi
