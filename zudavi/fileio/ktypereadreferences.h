#pragma once
// The reference list of a file's "References" section, for one read: which object each "ReferenceTo" name
// stands for, found by id inside the file or by document path and name among the loaded documents.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozObject;
class ZozDocument;
class ZozManager;
class ZozStatus;

class KTypeReadReferenceInfo
{
public:
    bool mExternal = false;
    ZozString mReferenceName;
    // With its namespace prefix.
    ZozString mObjectName;
    ZozString mRootDocumentName;
    // The path elements joined by "::".
    ZozString mDocumentPath;
    ZozObject* mResolvedObject = nullptr;
    // Internal references only; -1 otherwise.
    long long mObjectId = -1;
};

class KTypeReadReferences
{
public:
    KTypeReadReferences() = default;
    KTypeReadReferences(const KTypeReadReferences&) = delete;
    KTypeReadReferences& operator=(const KTypeReadReferences&) = delete;
    virtual ~KTypeReadReferences();

    void AddReference(bool external, const char* referenceName, const char* objectName, const char* rootDocumentName,
                      const char* documentPath, long long objectId);
    // The first entry of that name; false (object null, external false) when there is none.
    bool GetReferenceResolution(const char* referenceName, ZozString& objectName, long long& objectId, bool& external,
                                ZozObject*& object) const;
    // False when an external entry has no object.
    bool AreAllExternalReferencesResolved() const;
    bool DocumentHasExternals(const char* documentPath) const;
    // Resolves the entries against the candidate's objects and those of the documents nested in it, by document
    // path and name with namespace; later matches overwrite earlier ones. An entry becomes external when forced
    // or when the candidate lies under another root than the document being read.
    void ResolveForDocument(ZozDocument* document, ZozDocument* candidate, bool forceExternal);

    int GetCount() const { return mReferences.GetCount(); }
    KTypeReadReferenceInfo* GetReference(int index) const { return mReferences[index]; }
    void Clear();

private:
    // The entries by document path and object name, built on the first resolution: a look-up per object instead
    // of a scan of every entry.
    void BuildIndex();

    ZozArray<KTypeReadReferenceInfo*> mReferences;
    ZozMap<ZozString, ZozArray<int>> mIndex;
    bool mIndexed = false;
    // The first entry of each reference name, for the look-up every "ReferenceTo" record makes: appended with
    // the entries, so that a file of many referring objects is not read in entries x objects steps.
    ZozMap<ZozString, int> mFirstByName;
};

// Resolves the list against every other document of the manager (a library read also against the other
// libraries but the manager's own three); status 1 "Unresolved external references" for what stays unresolved.
void ZozResolveReadReferences(ZozManager& manager, ZozDocument* document, KTypeReadReferences& references,
                              ZozStatus& status);

} // namespace zudavi
