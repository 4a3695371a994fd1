/*
 * Holds the references of a document being read and answers lookups by walking the list from its
 * start. The list owns its entries, which are added one at a time and deleted together.
 */
#include "zudavi/fileio/zoz7/ktypereadreferences.h"

#include "zudavi/base/zozowned.h"

namespace zudavi {

KTypeReadReferences::~KTypeReadReferences()
{
    Clear();
}

void KTypeReadReferences::Clear()
{
    ZozArrayDelete(mReferences);
}

void KTypeReadReferences::AddReference(bool external, const char* referenceName, const char* objectName,
                                       const char* rootDocumentName, const char* documentPath, long long objectId)
{
    ZozOwned<KTypeReadReferenceInfo> info = ZozMakeOwned<KTypeReadReferenceInfo>();
    info->mExternal = external;
    info->mReferenceName = referenceName ? referenceName : "";
    info->mObjectName = objectName ? objectName : "";
    info->mRootDocumentName = rootDocumentName ? rootDocumentName : "";
    info->mDocumentPath = documentPath ? documentPath : "";
    info->mObjectId = objectId;
    // The local owner lets go only once the array holds the pointer; releasing first would leave
    // the entry without an owner.
    mReferences.Add(info.get());
    info.release();
}

bool KTypeReadReferences::GetReferenceResolution(const char* referenceName, ZozString& objectName, long long& objectId,
                                                 bool& external, ZozObject*& object) const
{
    // Just these two outputs are reset: when false is returned, objectName and objectId keep the
    // caller's values.
    object = nullptr;
    external = false;
    if (!referenceName)
        return false;
    for (int i = 0; i < mReferences.GetCount(); ++i) {
        const KTypeReadReferenceInfo& info = *mReferences[i];
        // Among duplicate names the lowest index wins.
        if (info.mReferenceName != referenceName)
            continue;
        objectName = info.mObjectName;
        objectId = info.mObjectId;
        external = info.mExternal;
        object = info.mResolvedObject;
        // True means the name is listed, not resolved: object may still be null.
        return true;
    }
    return false;
}

// Unresolved internal references don't count, so an empty list gives true.
bool KTypeReadReferences::AreAllExternalReferencesResolved() const
{
    for (int i = 0; i < mReferences.GetCount(); ++i)
        if (mReferences[i]->mExternal && !mReferences[i]->mResolvedObject)
            return false;
    return true;
}

bool KTypeReadReferences::DocumentHasExternals(const char* documentPath) const
{
    if (!documentPath)
        return false;
    for (int i = 0; i < mReferences.GetCount(); ++i)
        if (mReferences[i]->mExternal && mReferences[i]->mDocumentPath == documentPath)
            return true;
    return false;
}

} // namespace zudavi
