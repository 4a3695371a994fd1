/*
 * Implements a collection whose members are the sources of its root property and which can itself
 * be a member of another document. Stacks are found among those sources by class, while content
 * loading and the reference queries visit them one by one, the queries also going down into nested
 * documents. Construct creates the document info; Destruct releases it together with the take
 * records. Joining a parent is a connection of the root property, made by SetDocument and checked
 * against duplicates in ConnectNotify. A free function at the end attaches videos to objects.
 */
#include "zudavi/scenegraph/zozdocument.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

const char kBaseLayerName[] = "Layer0";
const char kOffLoadFailure[] = "Failed to off-load one or more objects";

// The class id test is what makes the static_cast valid; null and objects of other classes give
// null.
ZozDocument* AsDocument(ZozObject* object)
{
    return object && object->GetClassId().Is(ZozDocument::ClassId) ? static_cast<ZozDocument*>(object) : nullptr;
}

// Ignores null, so callers can pass the result of GetDocument unchecked. Entries keep the order in
// which they were first met, and each call searches the whole array.
template <typename T> void AddUnique(ZozArray<T*>& array, T* item)
{
    if (item && array.Find(item) < 0)
        array.Add(item);
}

// Merges what a nested query found. The reference queries empty their output array first, so a
// recursive call needs an array of its own and its entries are added here afterwards.
template <typename T> void AddAllUnique(ZozArray<T*>& array, const ZozArray<T*>& items)
{
    for (int i = 0; i < items.GetCount(); ++i)
        AddUnique(array, items[i]);
}

// Loads or unloads the content of every member, counting the members that did it.
int DocumentStepContent(const ZozProperty& root, const ZozPeripheral* peripheral, ZozStatus* status,
                        int (ZozObject::*step)())
{
    // With no members the function returns before it touches status, so a caller's older code
    // stays in it.
    int count = root.GetSrcObjectCount();
    if (count == 0)
        return 0;
    if (status)
        status->Clear();
    if (!peripheral) {
        if (status)
            status->SetCode(ZozStatus::eFailure, "There is no Off-load peripheral associated to the Document");
        return 0;
    }
    // A failing member does not stop the loop. Result 1 is counted, 0 sets the failure code, and
    // any other value, such as the 2 given to a null member, does neither. Results 1, 0, 2, 1
    // return 2 with the status set to failure.
    int done = 0;
    for (int i = 0; i < count; ++i) {
        ZozObject* member = root.GetSrcObject(i);
        int result = member ? (member->*step)() : 2;
        if (result == 1)
            ++done;
        else if (result == 0 && status)
            status->SetCode(ZozStatus::eFailure, kOffLoadFailure);
    }
    return done;
}

} // namespace

ZOZOBJECT_IMPLEMENT(ZozDocument)

ZozDocument::ZozDocument(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozDocument::~ZozDocument()
{
    // Destruct has released these unless construction failed half-way.
    DeleteTakeInfos();
    if (mDocumentInfo)
        mDocumentInfo->Destroy();
}

void ZozDocument::Construct(const ZozObject* from)
{
    // Only the info is made and filled here. The peripheral starts out null even when constructing
    // from another document; Copy is what takes over the peripheral and the take records.
    ParentClass::Construct(from);
    mPeripheral = nullptr;
    ZozDocumentInfo* info = ZozDocumentInfo::Create(GetZozManager(), "");
    // Only the document destroys its info: it stays out of the manager's registry.
    if (info)
        GetZozManager()->UnregisterObject(info);
    mDocumentInfo = info;

    // Constructing from nothing, or from an object that is no document, leaves the new info as
    // created.
    if (!from || !from->GetClassId().Is(ZozDocument::ClassId))
        return;
    const ZozDocumentInfo* fromInfo = static_cast<const ZozDocument*>(from)->mDocumentInfo;
    if (fromInfo && mDocumentInfo) {
        mDocumentInfo->Copy(*fromInfo);
        mDocumentInfo->SetSceneThumbnail(const_cast<ZozDocumentInfo*>(fromInfo)->GetSceneThumbnail());
    }
}

void ZozDocument::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    Roots.StaticInit(this, "SourceObject", ZozReferenceObjectDT, nullptr, forceSet);
    ActiveAnimStackName.StaticInit(this, "ActiveAnimStackName", ZozStringDT, ZozString(""), forceSet);
}

void ZozDocument::Destruct(bool recursive)
{
    DeleteTakeInfos();
    // The member is set to null before Destroy, so nothing reached during the destruction finds a
    // half-destroyed info, and the destructor that follows does not destroy it again.
    if (mDocumentInfo) {
        ZozDocumentInfo* info = mDocumentInfo;
        mDocumentInfo = nullptr;
        info->Destroy();
    }
    ParentClass::Destruct(recursive);
}

// Runs from Destruct and again from the destructor, which works because ZozArrayDelete leaves the
// array empty after freeing its records.
void ZozDocument::DeleteTakeInfos()
{
    ZozArrayDelete(mTakeInfos);
}

// No new info is made here, so GetDocumentInfo returns null from now on until SetDocumentInfo
// supplies one.
void ZozDocument::Clear()
{
    if (mDocumentInfo) {
        ZozDocumentInfo* info = mDocumentInfo;
        mDocumentInfo = nullptr;
        info->Destroy();
    }
    ZozCollection::Clear();
}

// Looks at the sources of Roots, a set of connections separate from the root property that holds
// all members.
bool ZozDocument::IsRootMember(ZozObject* member) const
{
    return Roots.IsConnectedSrcObject(member);
}

void ZozDocument::SetDocumentInfo(ZozDocumentInfo* info)
{
    // Passing the info already held must do nothing: going on would destroy it and then store the
    // dangling pointer.
    if (mDocumentInfo == info)
        return;
    if (mDocumentInfo)
        mDocumentInfo->Destroy();
    mDocumentInfo = info;
}

// Asked of the manager at each call. The id can be invalid, which is why FindAnimStack and
// FillAnimStackNameArray test it before they search.
ZozClassId ZozDocument::AnimStackClass() const
{
    return ZozManager::GetKnownClassId(ZozManager::eAnimStackClass);
}

ZozClassId ZozDocument::AnimLayerClass() const
{
    return ZozManager::GetKnownClassId(ZozManager::eAnimLayerClass);
}

// Returns null both when no stack class is known and when no member stack has the name; callers
// cannot tell the two apart.
ZozObject* ZozDocument::FindAnimStack(const char* name) const
{
    ZozClassId stackClass = AnimStackClass();
    if (!stackClass.IsValid())
        return nullptr;
    return mRootProperty.FindSrcObject(ZozCriteria::ObjectType(stackClass), name);
}

bool ZozDocument::CreateAnimStack(const char* name, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (FindAnimStack(name)) {
        if (status)
            status->SetCode(ZozStatus::eFailure, "An AnimStack with this name already exists: %s", name ? name : "");
        return false;
    }
    ZozManager* manager = GetZozManager();
    // The layer is attempted only once the stack exists, and both are created with this document
    // as their container. The layer also becomes a member of the stack, which needs the stack's
    // class to be a collection.
    ZozObject* stack = manager->CreateNewObjectFromClassId(AnimStackClass(), name, this);
    ZozObject* layer = stack ? manager->CreateNewObjectFromClassId(AnimLayerClass(), kBaseLayerName, this) : nullptr;
    if (layer && stack->GetClassId().Is(ZozCollection::ClassId))
        static_cast<ZozCollection*>(stack)->AddMember(layer);
    if (stack && layer)
        return true;
    if (status)
        status->SetCode(ZozStatus::eFailure, "Unable to create the the animation stack: %s", name ? name : "");
    return false;
}

bool ZozDocument::RemoveAnimStack(const char* name)
{
    ZozObject* stack = FindAnimStack(name);
    if (!stack)
        return false;
    stack->Destroy();
    return true;
}

void ZozDocument::FillAnimStackNameArray(ZozArray<ZozString*>& names)
{
    // The old strings go first, so the array comes back empty, not stale, when no stack class is
    // known.
    ZozArrayDelete(names);
    ZozClassId stackClass = AnimStackClass();
    if (!stackClass.IsValid())
        return;
    // Read in one pass: the names change no connection, and a view of the members kept from here would be kept
    // in step with every member that leaves the document.
    ZozArray<ZozObject*> stacks;
    mRootProperty.GetSrcObjects(ZozCriteria::ObjectType(stackClass), stacks);
    for (int i = 0; i < stacks.GetCount(); ++i) {
        // The owner gives up the string only after the array holds the pointer, so an exception
        // from Add would not leak it.
        ZozOwned<ZozString> name = ZozMakeOwned<ZozString>(stacks[i]->GetName());
        names.Add(name.get());
        name.release();
    }
}

// Compares with the names of the member stacks, not with the take records, so it can be true for a
// name for which GetTakeInfo returns null. The copied names are freed before returning.
bool ZozDocument::FindTakeName(const ZozString& takeName)
{
    ZozArray<ZozString*> names;
    FillAnimStackNameArray(names);
    bool found = false;
    for (int i = 0; i < names.GetCount() && !found; ++i)
        found = *names[i] == takeName;
    ZozArrayDelete(names);
    return found;
}

ZozTakeInfo* ZozDocument::GetTakeInfo(const ZozString& takeName)
{
    for (int i = 0; i < mTakeInfos.GetCount(); ++i)
        if (mTakeInfos[i]->mName == takeName)
            return mTakeInfos[i];
    return nullptr;
}

int ZozDocument::LoadContent(ZozStatus* status)
{
    return DocumentStepContent(mRootProperty, mPeripheral, status, &ZozObject::ContentLoad);
}

int ZozDocument::UnloadContent(ZozStatus* status)
{
    return DocumentStepContent(mRootProperty, mPeripheral, status, &ZozObject::ContentUnload);
}

// Gathers the documents holding reference clones of the members, of members of nested documents,
// and of this document itself. If a member has clones in D1 and D2 and a nested document's member
// has one in D1, the array ends as D1, D2 and the result is 2.
int ZozDocument::GetReferencingDocuments(ZozArray<ZozDocument*>& documents) const
{
    documents.Clear();
    int count = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* member = mRootProperty.GetSrcObject(i);
        for (int r = 0; r < member->GetReferencedByCount(); ++r)
            AddUnique(documents, member->GetReferencedBy(r)->GetDocument());
        if (ZozDocument* nested = AsDocument(member)) {
            ZozArray<ZozDocument*> found;
            nested->GetReferencingDocuments(found);
            AddAllUnique(documents, found);
        }
    }
    // Clones of the document itself are handled apart from the members, and here those lying in
    // this same document are left out.
    for (int r = 0; r < GetReferencedByCount(); ++r) {
        ZozDocument* document = GetReferencedBy(r)->GetDocument();
        if (document != this)
            AddUnique(documents, document);
    }
    return documents.GetCount();
}

// Walks the members of the given document, not of this one, and keeps those whose reference target
// lies directly in this document.
int ZozDocument::GetReferencingObjects(const ZozDocument* document, ZozArray<ZozObject*>& objects) const
{
    objects.Clear();
    if (!document)
        return 0;
    int count = document->mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* member = document->mRootProperty.GetSrcObject(i);
        ZozObject* referenced = member->GetReferenceTo();
        if (referenced && referenced->GetDocument() == this)
            AddUnique(objects, member);
        // The recursion keeps this document as the target and moves the search into the nested
        // one. GetReferencedObjects does the reverse: it recurses on the nested document and keeps
        // the argument.
        if (ZozDocument* nested = AsDocument(member)) {
            ZozArray<ZozObject*> found;
            GetReferencingObjects(nested, found);
            AddAllUnique(objects, found);
        }
    }
    // Catches clones of this document itself that are held by the given document.
    for (int r = 0; r < GetReferencedByCount(); ++r) {
        ZozObject* referencing = GetReferencedBy(r);
        if (referencing->GetDocument() == document)
            AddUnique(objects, referencing);
    }
    return objects.GetCount();
}

// Follows references outward, from each member to the document of its target, then does the same
// for this document's own reference. Targets without a document are dropped by AddUnique.
int ZozDocument::GetReferencedDocuments(ZozArray<ZozDocument*>& documents) const
{
    documents.Clear();
    int count = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* member = mRootProperty.GetSrcObject(i);
        if (ZozObject* referenced = member->GetReferenceTo())
            AddUnique(documents, referenced->GetDocument());
        if (ZozDocument* nested = AsDocument(member)) {
            ZozArray<ZozDocument*> found;
            nested->GetReferencedDocuments(found);
            AddAllUnique(documents, found);
        }
    }
    if (ZozObject* referenced = GetReferenceTo())
        AddUnique(documents, referenced->GetDocument());
    return documents.GetCount();
}

// Collects the targets, where GetReferencingObjects collects the clones. Two members that refer to
// the same object give one entry.
int ZozDocument::GetReferencedObjects(const ZozDocument* document, ZozArray<ZozObject*>& objects) const
{
    objects.Clear();
    if (!document)
        return 0;
    int count = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* member = mRootProperty.GetSrcObject(i);
        ZozObject* referenced = member->GetReferenceTo();
        if (referenced && referenced->GetDocument() == document)
            AddUnique(objects, referenced);
        if (ZozDocument* nested = AsDocument(member)) {
            ZozArray<ZozObject*> found;
            nested->GetReferencedObjects(document, found);
            AddAllUnique(objects, found);
        }
    }
    ZozObject* referenced = GetReferenceTo();
    if (referenced && referenced->GetDocument() == document)
        AddUnique(objects, referenced);
    return objects.GetCount();
}

namespace {

// The documents from start up to the root, start first. A file can make documents members of one another: the
// walk stops before a document it has met, and the last one met counts as the root.
void DocumentChainUp(const ZozDocument* start, ZozArray<ZozDocument*>& chain)
{
    // For A inside B and B inside A, starting from A gives A, B and then stops, so B counts as the
    // root.
    ZozDocument* document = const_cast<ZozDocument*>(start);
    while (document && chain.Find(document) < 0) {
        chain.Add(document);
        document = document->GetDocument();
    }
}

} // namespace

ZozString ZozDocument::GetPathToRootDocument() const
{
    ZozArray<ZozDocument*> chain;
    DocumentChainUp(this, chain);
    ZozString path;
    // The chain starts at this document, so it is read backwards to put the root first. The
    // separator is added only once the path has text: names "", "A", "B" from the root down give
    // "A::B", with no leading separator.
    for (int i = chain.GetCount() - 1; i >= 0; --i) {
        if (i < chain.GetCount() - 1 && !path.IsEmpty())
            path += "::";
        path += chain[i]->GetNameOnly();
    }
    return path;
}

void ZozDocument::GetDocumentPathToRootDocument(ZozArray<ZozDocument*>& documents, bool first) const
{
    if (first)
        documents.Clear();
    ZozArray<ZozDocument*> chain;
    DocumentChainUp(this, chain);
    // Inserting at the front reverses the chain, so Leaf, Child, Root becomes Root, Child, Leaf.
    // With first false, entries already in the array end up behind this chain.
    for (int i = 0; i < chain.GetCount(); ++i)
        documents.InsertAt(0, chain[i]);
}

ZozObject& ZozDocument::Copy(const ZozObject& other)
{
    // An object that fails the Copyable test changes nothing; passing it is also what allows the
    // cast to ZozDocument below.
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozDocument& source = static_cast<const ZozDocument&>(other);
    mPeripheral = source.mPeripheral;
    ActiveAnimStackName.Set(source.ActiveAnimStackName.Get());
    for (int i = 0; i < source.mTakeInfos.GetCount(); ++i) {
        ZozOwned<ZozTakeInfo> copy = ZozMakeOwned<ZozTakeInfo>(*source.mTakeInfos[i]);
        mTakeInfos.Add(copy.get());
        copy.release();
    }
    // The info is emptied first, so a source without one leaves it blank instead of keeping old
    // values. A document whose own info is null, as after Clear, gets none from the copy.
    if (mDocumentInfo) {
        mDocumentInfo->Clear();
        if (source.mDocumentInfo)
            mDocumentInfo->Copy(*source.mDocumentInfo);
    }
    return *this;
}

void ZozDocument::Compact()
{
    int count = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i)
        if (ZozObject* member = mRootProperty.GetSrcObject(i))
            member->Compact();
    mTakeInfos.Compact();
    ParentClass::Compact();
}

void ZozDocument::SetDocument(ZozDocument* parent)
{
    ZozDocument* current = GetDocument();
    // Joining the parent held already changes nothing; this is also how the notification of the connection
    // made just below comes back here.
    if (current == parent)
        return;
    // The old parent is left before the new one is joined. A null parent ends here, with the
    // document belonging to none.
    if (current)
        mRootProperty.DisconnectDstObject(current);
    // The test keeps an existing link from being requested a second time.
    if (parent && !mRootProperty.IsConnectedDstObject(parent))
        mRootProperty.ConnectDstObject(parent);
}

bool ZozDocument::ConnectNotify(const ZozConnectEvent& event)
{
    // Refuses only when this document is the destination, the request is for its root property and
    // the source is connected to it already. Connections to other properties, such as Roots, go on
    // to the parent class. The condition must agree with the ZozConnectNotifySteps specialisation
    // in the header.
    if (event.GetDirection() == ZozConnectEvent::eOnDestination &&
        event.GetType() == ZozConnectEvent::eConnectRequest && event.GetDst() == mRootProperty &&
        event.GetSrc().IsConnectedDstObject(this))
        return false;
    return ParentClass::ConnectNotify(event);
}

void ConnectVideoToNodeUsing(ZozObject* obj, const char* fileName, const char* relativeFileName, const char* mediaName,
                             const char* defaultName, ZozManager* manager)
{
    // The file name must be non-null but may be empty. The check for an existing video means that
    // repeated calls do not add a second one.
    if (!fileName || !obj || !manager || obj->mRootProperty.GetSrcObjectCount<ZozVideo>() > 0)
        return;
    // A media name may carry the clip's namespace prefix; the video's own name is what follows it, as the files
    // store the media name with the prefix put back.
    const char* name = mediaName && *mediaName ? ZozObject::NameAfterPrefix(mediaName) : defaultName;
    ZozVideo* video = ZozVideo::Create(manager, name ? name : "");
    if (!video)
        return;
    // The video gets its file names before it is connected, so whoever is notified of the
    // connection sees them. A null relative name leaves the video's own value alone.
    video->SetFileName(fileName);
    if (relativeFileName)
        video->SetRelativeFileName(relativeFileName);
    obj->mRootProperty.ConnectSrcObject(video);
}

} // namespace zudavi
