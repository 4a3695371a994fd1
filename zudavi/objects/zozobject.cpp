#include "zudavi/objects/zozobject.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozrollback.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozlinkhops.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozmessage.h"
#include "zudavi/objects/zozmessageemitter.h"
#include "zudavi/objects/zozperipheral.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

ZozClassId ZozObject::ClassId;
thread_local bool ZozObject::mWipeMode = false;

namespace {

// Managers in two threads make objects at the same time; the order of ids across threads is whatever it is.
std::atomic<uint64_t> sUniqueIDCounter{0};

ZozClassId KnownClass(ZozManager::EKnownClass which)
{
    return ZozManager::GetKnownClassId(which);
}

bool IsOfClass(const ZozObject* object, ZozManager::EKnownClass which)
{
    return object && object->GetClassId().Is(KnownClass(which));
}

EZozType StorageTypeOf(const ZozProperty& property)
{
    return property.GetPropertyDataType().GetType();
}

ZozProperty ChildOf(const ZozProperty& property)
{
    return ZozProperty(property.GetPropertyHandle().GetChild());
}

ZozProperty SiblingOf(const ZozProperty& property)
{
    return ZozProperty(property.GetPropertyHandle().GetSibling());
}

// Walks the destinations of one class among the object destinations of a property.
class ZozIteratorDst
{
public:
    ZozIteratorDst(const ZozProperty& property, const ZozClassId& classId)
        : mProperty(property), mCriteria(ZozCriteria::ObjectType(classId))
    {
    }

    ZozObject* GetFirst()
    {
        mCount = mProperty.GetDstObjectCount(mCriteria);
        mIndex = 0;
        return mCount > 0 ? mProperty.GetDstObject(mCriteria, 0) : nullptr;
    }

    ZozObject* GetNext()
    {
        if (++mIndex >= mCount)
            return nullptr;
        return mProperty.GetDstObject(mCriteria, mIndex);
    }

private:
    ZozProperty mProperty;
    ZozCriteria mCriteria;
    int mCount = 0;
    int mIndex = 0;
};

bool FilterAccepts(const ZozImplementationFilter* filter, ZozObject* implementation)
{
    auto accepts = ZozServices<ZozObjectServices>::Get().mImplementationFilterAccepts;
    if (!filter || !accepts)
        return true;
    return accepts(*filter, *implementation);
}

} // namespace

ZozObject::ZozObject(ZozManager& manager, const char* name)
    : mNameHandler(name ? name : ""), mManager(&manager),
      mUniqueId(sUniqueIDCounter.fetch_add(1, std::memory_order_relaxed)), mObjectFlags(eSavable | eContentLoaded),
      mContentLockCount(1)
{
}

ZozObject::ZozObject(const char* name)
    : mNameHandler(name ? name : ""), mManager(nullptr), mUniqueId(sUniqueIDCounter++),
      mObjectFlags(eSavable | eContentLoaded), mContentLockCount(1)
{
}

ZozObject::~ZozObject() = default;

ZozObject* ZozObject::Allocate(ZozManager& manager, const char* name, const ZozObject* from)
{
    ZozSlabGuard block(sizeof(ZozObject));
    ZozObject* object = new (block.Get()) ZozObject(manager, name);
    block.Release();
    return FinishAllocation(object, from, ZozPassesPropertyGets<ZozObject>(), ZozConnectNotifyStepsOf<ZozObject>());
}

ZozObject* ZozObject::FinishAllocation(ZozObject* object, const ZozObject* from, bool passesGets, uint32_t connectSteps)
{
    // A half-built object must not keep its page or hold the class template alive: the template would outlive
    // the interned names it refers to.
    ZozRollback unbuild([object] {
        object->ZozObject::Destruct(false);
        object->~ZozObject();
        ZozSlabGive(object);
    });
    object->Construct(from);
    unbuild.Dismiss();
    object->mObjectFlags |= eInitialized;
    object->mPassesPropertyGets = passesGets;
    object->mConnectNotifySteps = connectSteps;
    return object;
}

ZozObject* ZozObject::Create(ZozManager* manager, const char* name)
{
    return ZozManagerCreateObject(manager, ClassId, name, nullptr);
}

ZozObject* ZozObject::Create(ZozObject* container, const char* name)
{
    if (!container)
        return nullptr;
    return ZozManagerCreateObject(container->GetZozManager(), ClassId, name, container);
}

void ZozObject::Destroy(bool recursive)
{
    if (mDestroying)
        return;
    mDestroying = true;
    if (mManager)
        mManager->UnregisterObject(this);
    Destruct(recursive);
    this->~ZozObject();
    ZozSlabGive(this);
}

namespace {

// A class template is made by the first instance of its class and dropped with the last one. Making it again
// for every generation of objects (each load through the C interface makes and destroys everything) costs far
// more than the objects themselves; so a template that nothing has changed since it was made is kept aside
// instead, and the next instance takes it up as it is: what it would have built again. Kept aside, it is not
// the class's template (the handle is invalid, as after a destroy); a changed one goes as before.
void SealTemplate(const ZozClassId& classId)
{
    ZozClassIdInfo* info = classId.GetClassIdInfo();
    ZozPropertyPage* page = info ? info->mClassRootProperty.GetPage() : nullptr;
    if (!page)
        return;
    page->ClearInfoEdits();
    info->mTemplateSealed = true;
    info->mTemplateMark = page->GetEditMark();
    info->mTemplateNextId = page->GetNextId();
}

bool KeepTemplate(const ZozClassId& classId)
{
    ZozClassIdInfo* info = classId.GetClassIdInfo();
    ZozPropertyPage* page = info ? info->mClassRootProperty.GetPage() : nullptr;
    if (!page || !info->mTemplateSealed || !ZozManager::KeepsClassTemplates())
        return false;
    info->mTemplateSealed = false;
    if (page->GetInstanceCount() != 0 || !(page->GetEditMark() == info->mTemplateMark) || page->HasEditedInfo() ||
        !page->SetNextId(info->mTemplateNextId))
        return false;
    info->DropKeptTemplate();
    info->mKeptTemplate = info->mClassRootProperty;
    info->mKeptAllocator = info->mAllocator;
    info->mTemplateMark = page->GetEditMark();
    info->mClassRootProperty = ZozPropertyHandle();
    return true;
}

bool TakeKeptTemplate(const ZozClassId& classId)
{
    ZozClassIdInfo* info = classId.GetClassIdInfo();
    if (!info || !info->mKeptTemplate.Valid())
        return false;
    if (info->mKeptAllocator != info->mAllocator || !ZozManager::KeepsClassTemplates()) {
        info->DropKeptTemplate();
        return false;
    }
    info->mClassRootProperty = info->mKeptTemplate;
    info->mKeptTemplate = ZozPropertyHandle();
    info->mKeptAllocator = nullptr;
    info->mTemplateSealed = true;
    return true;
}

// Hands f the peers of up to four entries from the front of each list of a point, sources first.
template <typename F> inline void ForFirstPeers(const ZozConnectionPoint* point, const F& f)
{
    const ZozConnectionPoint::ConnectionList& lists = point->GetConnectionList();
    for (int i = 0, count = ZozMin(lists.mSources.GetCount(), 4); i < count; ++i)
        f(lists.mSources[i].mPoint);
    for (int i = 0, count = ZozMin(lists.mDestinations.GetCount(), 4); i < count; ++i)
        f(lists.mDestinations[i].mPoint);
}

// The teardown walk reads each source it destroys through a chain of loads: its point, the point's record, the
// record's page and the page's owner, and then takes the source out of this list, a look-up in a long list's
// index of peers. Each is a cache miss in a scene that has outgrown the caches, and each waits for the one
// before. So while one source is destroyed, the next ones are asked for a stage apart: the point of the third,
// the record of the second, the page of the first (whose header its teardown reads anyway) and, already there
// from the step before, the page's owner. The first source's teardown then disconnects the peers of its root,
// each a record of another object, far again: their records are asked for with the owner, and their pages once
// the source is the one that leaves. Only memory is asked for; a guess that the destroy makes wrong costs a few
// lines.
void AskAheadOfWalk(const ZozConnectionArray& sources, int position, const ZozConnectionPoint* leaving)
{
    sources.PrefetchFind(leaving);
    // The peers of the source that leaves now were asked for in the step before: their pages, which its
    // disconnects read for the owners, are asked for now.
    ForFirstPeers(leaving, [](const ZozConnectionPoint* peer) {
        if (const auto* record = static_cast<const ZozPropertyConnect*>(peer->GetData()); record && record->mPage)
            __builtin_prefetch(reinterpret_cast<const char*>(record->mPage) + 80);
    });
    const ZozConnectionPoint* next[4];
    const int count = sources.PeersAfter(position, next, 4);
    if (count > 3) {
        // The point and the entries it keeps beside itself.
        const char* point = reinterpret_cast<const char*>(next[3]);
        __builtin_prefetch(point);
        __builtin_prefetch(point + 64);
        __builtin_prefetch(point + 128);
    }
    if (count > 2)
        if (const auto* record = static_cast<const ZozPropertyConnect*>(next[2]->GetData()))
            __builtin_prefetch(&record->mPage);
    if (count > 1) {
        if (const auto* record = static_cast<const ZozPropertyConnect*>(next[1]->GetData()))
            if (const char* page = reinterpret_cast<const char*>(record->mPage)) {
                __builtin_prefetch(page);
                __builtin_prefetch(page + 64);
                __builtin_prefetch(page + 128);
            }
        // Its lists' entries, where they are not kept beside the point: asked for by address, as reading a
        // list's count would wait for the very line asked for.
        const ZozConnectionPoint::ConnectionList& lists = next[1]->GetConnectionList();
        lists.mSources.PrefetchFront();
        lists.mDestinations.PrefetchFront();
    }
    if (count > 0) {
        const auto* record = static_cast<const ZozPropertyConnect*>(next[0]->GetData());
        if (!record)
            return;
        if (const ZozPropertyPage* page = record->mPage; page && record->mId == 0)
            if (const auto* owner = static_cast<const ZozObject*>(page->GetDataPtr()))
                owner->PrefetchForDestroy();
        // The teardown of the next source disconnects each peer of its root, reading the peer's record (its page
        // and id) and then its point's flags and lists: those lie far, and each would be waited for alone.
        const uintptr_t pointInRecord =
            reinterpret_cast<uintptr_t>(&record->mConnectionPoint) - reinterpret_cast<uintptr_t>(record);
        ForFirstPeers(next[0], [pointInRecord](const ZozConnectionPoint* peer) {
            const uintptr_t point = reinterpret_cast<uintptr_t>(peer);
            __builtin_prefetch(reinterpret_cast<const void*>(point - pointInRecord));
            __builtin_prefetch(reinterpret_cast<const void*>(point + 8));
            __builtin_prefetch(reinterpret_cast<const void*>(point + 80));
        });
    }
}

} // namespace

void ZozObject::Construct(const ZozObject* from)
{
    ZozClassId classId = GetClassId();
    ZozPropertyHandle* classRoot = classId.GetRootClassDefaultPropertyHandle();
    classId.ClassInstanceIncRef();
    // Counted before the page names this object, so no query can admit it uncounted.
    if (!mCountedLive) {
        ZozClassLiveAdd(GetRuntimeClassId().GetClassIdInfo(), 1);
        mCountedLive = true;
    }

    bool newTemplate = false;
    ZozPropertyHandle root;
    if (from && classId.Is(from->GetClassId())) {
        root = ZozPropertyHandle::Create(from->mRootProperty.GetPropertyHandle());
        mObjectFlags = from->mObjectFlags;
    } else if (!classRoot) {
        // A class without a record has nowhere to keep a template: the object's page stands alone.
        root = ZozPropertyHandle::Create();
        newTemplate = true;
    } else {
        if (!classRoot->Valid() && !TakeKeptTemplate(classId)) {
            *classRoot = ZozPropertyHandle::Create(classId.GetName(), eZozUndefined);
            newTemplate = true;
        }
        root = ZozPropertyHandle::Create(*classRoot);
    }
    mRootProperty = ZozProperty(root);

    if (ZozPropertyPage* rootPage = root.GetPage())
        rootPage->SetObjectDataPtr(this);
    // Declarations by position: recorded while the class's template is made, replayed by later instances.
    ZozDeclarationRun run;
    ZozClassIdInfo* info = classId.GetClassIdInfo();
    ZozPropertyPage* page = root.GetPage();
    if (info && classRoot && page && page->GetInstanceOf() == classRoot->GetPage()) {
        run.mPage = page;
        if (newTemplate) {
            info->mDeclared.Clear();
            info->mDeclaredValid = false;
            run.mRecord = &info->mDeclared;
        } else if (info->mDeclaredValid) {
            run.mReplay = &info->mDeclared;
            run.mTemplate = classRoot->GetPage();
        }
    }
    ZozDeclarationRun* outer = ZozDeclarationRun::sCurrent;
    ZozDeclarationRun::sCurrent = &run;
    ZozRollback restore([outer] { ZozDeclarationRun::sCurrent = outer; });
    // Opened and closed on the page itself, as the root's handle would: the batch is the page's.
    if (page)
        page->BeginCreateOrFindProperty();
    ConstructProperties(newTemplate);
    if (page)
        page->EndCreateOrFindProperty();
    restore.Dismiss();
    ZozDeclarationRun::sCurrent = outer;
    if (run.mRecord)
        info->mDeclaredValid = true;
    // Later instances inherit what this first one declared.
    if (newTemplate && classRoot) {
        root.PushPropertiesToParentInstance();
        SealTemplate(classId);
    }
}

void ZozObject::ConstructProperties(bool /*forceSet*/) {}

void ZozObject::Destruct(bool recursive)
{
    // Most objects destroy none of their sources: those skip the walk, which reads every source's class.
    if (!mWipeMode && mManager && mManager->MayAutoDestroySrcObjects(this, recursive)) {
        // Each destroyed source leaves the list, so the same index is looked at again. The criteria of
        // GetSrcObjectCount and GetSrcObject is taken once for the walk, and the walk keeps its place in the
        // root's sources: a view made here would be filled from every source at once and then kept in step
        // with each destruction, where reading the next source just before it goes touches it once.
        const ZozCriteria objects = ZozCriteria::ObjectType(ZozObject::ClassId);
        ZozQuery* query = objects.GetQuery();
        ZozConnectionPointFilter* filter = query ? query->GetFilter() : nullptr;
        ZozConnectionPoint::FilteredWalk walk;
        // What the rule asks of this object is asked once; only the source's classes are read per source.
        const uint32_t takerClasses = mManager->AutoDestroyClassesOf(this);
        int index = 0;
        for (;;) {
            const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
            ZozPropertyPage* rootPage = root.GetPage();
            ZozConnectionPoint* point = rootPage ? rootPage->GetOwnPoint(root.GetId(), nullptr) : nullptr;
            ZozConnectionPoint* peer = point ? point->GetFilteredSrcWalking(filter, index, walk) : nullptr;
            ZozPropertyPage* page = nullptr;
            int id = -1;
            if (!ZozPropertyConnect::FromConnectionPoint(peer, &page, &id))
                break;
            ZozObject* source = ZozProperty(ZozPropertyHandle(page, id)).GetZozObject();
            // A source already on its way out is left to the destroy that holds it.
            if (!source->mDestroying && mManager->CanAutoDestroySrcObjectOf(takerClasses, source, recursive)) {
                if (!walk.mByView)
                    AskAheadOfWalk(point->GetConnectionList().mSources, walk.mPosition, peer);
                source->Destroy(recursive);
            } else
                ++index;
        }
    }
    if (!mWipeMode) {
        mRootProperty.DisconnectAllSrc();
        mRootProperty.DisconnectAllDst();
    }

    ZozFree(mUserData);
    mUserData = nullptr;
    mUserDataCount = 0;

    ZozPropertyHandle root = mRootProperty.GetPropertyHandle();
    root.Destroy();
    mRootProperty = ZozProperty();

    ZozClassId classId = GetClassId();
    if (classId.ClassInstanceDecRef() == 0) {
        ZozPropertyHandle* classRoot = classId.GetRootClassDefaultPropertyHandle();
        if (classRoot && classRoot->Valid() && !KeepTemplate(classId)) {
            classRoot->Destroy();
            *classRoot = ZozPropertyHandle();
        }
    }
    // Last: until the page went, a query could still have admitted the object.
    if (mCountedLive) {
        ZozClassLiveAdd(GetRuntimeClassId().GetClassIdInfo(), -1);
        mCountedLive = false;
    }
}

void ZozObject::SetRuntimeClassId(const ZozClassId& classId)
{
    ZozClassIdInfo* before = GetRuntimeClassId().GetClassIdInfo();
    mRuntimeClassId = classId;
    ZozClassIdInfo* after = GetRuntimeClassId().GetClassIdInfo();
    // The object's root property may be a far end that a list keeps the class of.
    if (before != after)
        ZozLinkEndsChanged();
    // Added to the new chain before it leaves the old one, so no class it belongs to reads 0 meanwhile.
    if (mCountedLive && before != after) {
        ZozClassLiveAdd(after, 1);
        ZozClassLiveAdd(before, -1);
    }
}

ZozClassId ZozObject::GetRuntimeClassId() const
{
    return mRuntimeClassId.IsValid() ? mRuntimeClassId : GetClassId();
}

bool ZozObject::IsRuntime(const ZozClassId& classId) const
{
    return GetRuntimeClassId().Is(classId);
}

bool ZozObject::IsRuntimePlug() const
{
    return GetRuntimeClassId() != GetClassId();
}

ZozProperty ZozObject::GetClassRootProperty()
{
    ZozPropertyHandle* classRoot = GetClassId().GetRootClassDefaultPropertyHandle();
    return classRoot ? ZozProperty(*classRoot) : ZozProperty();
}

void ZozObject::SetClassRootProperty(ZozProperty& property)
{
    ZozPropertyHandle* classRoot = GetClassId().GetRootClassDefaultPropertyHandle();
    if (classRoot)
        *classRoot = property.GetPropertyHandle();
}

const char* ZozObject::GetTypeName() const
{
    return GetRuntimeClassId().GetZozFileSubTypeName();
}

ZozStringList ZozObject::GetTypeFlags() const
{
    return ZozStringList();
}

void ZozObject::SetName(const char* name)
{
    mNameHandler.SetCurrentName(name);
}

void ZozObject::SetInitialName(const char* name)
{
    mNameHandler.SetInitialName(name);
}

void ZozObject::SetNameSpace(const ZozString& nameSpace)
{
    mNameHandler.SetNameSpace(nameSpace);
}

ZozString ZozObject::GetNameSpaceOnly() const
{
    return ZozString(mNameHandler.GetNameSpace());
}

ZozString ZozObject::GetNameOnly() const
{
    ZozString name(mNameHandler.GetCurrentName());
    const char* nameSpace = mNameHandler.GetNameSpace();
    size_t length = std::strlen(nameSpace);
    // Only a leading namespace goes, with the one separator after it; a name elsewhere holding the namespace
    // text, or not holding it at all, is returned as it is.
    if (length == 0 || size_t(name.GetLen()) <= length || std::strncmp(name, nameSpace, length) != 0)
        return name;
    return name.Mid(length + 1);
}

ZozString ZozObject::GetNameWithoutNameSpacePrefix() const
{
    return ZozString(GetName());
}

ZozString ZozObject::GetNameWithNameSpacePrefix() const
{
    return GetNameSpacePrefix() + GetName();
}

ZozString ZozObject::GetNameSpacePrefix() const
{
    return ZozString(GetRuntimeClassId().GetObjectTypePrefix());
}

ZozArray<ZozString*> ZozObject::GetNameSpaceArray(char separator) const
{
    return mNameHandler.GetNameSpaceArray(separator);
}

ZozString ZozObject::StripPrefix(const ZozString& name)
{
    return StripPrefix(name.Buffer());
}

ZozString ZozObject::StripPrefix(const char* name)
{
    return ZozString(NameAfterPrefix(name));
}

const char* ZozObject::NameAfterPrefix(const char* name)
{
    if (!name)
        return "";
    const char* separator = std::strstr(name, "::");
    return separator ? separator + 2 : name;
}

ZozString ZozObject::RemovePrefix(const char* name)
{
    if (!name)
        return ZozString();
    const char* colon = std::strrchr(name, ':');
    return ZozString(colon ? colon + 1 : name);
}

void ZozObject::SetObjectFlags(EObjectFlag flags, bool value)
{
    if (value)
        mObjectFlags |= flags;
    else
        mObjectFlags &= ~unsigned(flags);
}

bool ZozObject::GetSelected()
{
    return GetObjectFlags(eSelected);
}

void ZozObject::SetSelected(bool selected)
{
    SetObjectFlags(eSelected, selected);
}

ZozObject& ZozObject::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    mNameHandler = other.mNameHandler;
    CopyPropertiesFrom(other);
    return *this;
}

bool ZozObject::Copyable(const ZozObject& other) const
{
    return &other != this && other.GetClassId() == GetClassId();
}

bool ZozObject::CopyPropertiesFrom(const ZozObject& other)
{
    return CopyPropertiesRecursive(mRootProperty, other.mRootProperty);
}

bool ZozObject::ResetProperties()
{
    return CopyPropertiesRecursive(mRootProperty, GetClassRootProperty());
}

bool ZozObject::CopyPropertiesRecursive(ZozProperty& destination, const ZozProperty& source)
{
    if (!source.IsValid())
        return false;
    for (ZozProperty child = ChildOf(source); child.IsValid(); child = SiblingOf(child)) {
        // Object references are connections, which a copy does not make.
        if (StorageTypeOf(child) == eZozReference)
            continue;
        ZozProperty copy = ZozProperty::CreateFrom(destination, child, true);
        copy.CopyValue(child);
        if (ChildOf(child).IsValid())
            CopyPropertiesRecursive(copy, child);
    }
    return true;
}

int ZozObject::GetFlatPropertyCount() const
{
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    int count = 0;
    for (ZozPropertyHandle p = root.GetFirstDescendent(); p.Valid(); p = root.GetNextDescendent(p))
        ++count;
    return count;
}

bool ZozObject::operator==(const ZozObject& other) const
{
    if (GetClassId() != other.GetClassId() || GetFlatPropertyCount() != other.GetFlatPropertyCount())
        return false;
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    const ZozPropertyHandle& otherRoot = other.mRootProperty.GetPropertyHandle();
    ZozPropertyHandle mine = root.GetFirstDescendent();
    ZozPropertyHandle theirs = otherRoot.GetFirstDescendent();
    for (; mine.Valid(); mine = root.GetNextDescendent(mine), theirs = otherRoot.GetNextDescendent(theirs)) {
        ZozProperty property(mine);
        if (StorageTypeOf(property) == eZozReference)
            continue;
        ZozProperty counterpart(theirs);
        if (!counterpart.IsValid() || std::strcmp(property.GetNameAsCStr(), counterpart.GetNameAsCStr()) != 0) {
            // Out of step: the same name and data type anywhere under the other root will do.
            counterpart = ZozProperty(otherRoot.Find(property.GetNameAsCStr(), mine.GetTypeInfo(), true));
            if (!counterpart.IsValid())
                return false;
        }
        if (!property.CompareValue(counterpart))
            return false;
    }
    return true;
}

ZozObject* ZozObject::Clone(ECloneType type, ZozObject* container, void* /*cloneSet*/) const
{
    if ((type != eDeepClone && type != eReferenceClone) || !mManager)
        return nullptr;
    ZozObject* clone = mManager->CreateNewObjectFromClassId(GetClassId(), GetName(), container,
                                                            type == eReferenceClone ? this : nullptr);
    if (clone)
        clone->Copy(*this);
    return clone;
}

int ZozObject::Compare(ZozObject* /*other*/)
{
    return 0;
}

bool ZozObject::IsAReferenceTo() const
{
    return mRootProperty.GetPropertyHandle().IsAReferenceTo();
}

ZozObject* ZozObject::GetReferenceTo() const
{
    return static_cast<ZozObject*>(mRootProperty.GetPropertyHandle().GetReferenceTo());
}

bool ZozObject::IsReferencedBy() const
{
    return mRootProperty.GetPropertyHandle().IsReferencedBy();
}

int ZozObject::GetReferencedByCount() const
{
    return mRootProperty.GetPropertyHandle().GetReferencedByCount();
}

ZozObject* ZozObject::GetReferencedBy(int index) const
{
    return static_cast<ZozObject*>(mRootProperty.GetPropertyHandle().GetReferencedBy(index));
}

namespace {

// Up to this many destinations are looked at one by one; beyond, the filtered view pays for itself.
constexpr int kDestinationScan = 8;

// Whether a destination whose object is of this runtime class answers a look-up of the class asked for, as
// FirstDestinationOf tests it; the shortcuts that stand in for a document look-up test the same.
bool AnswersLookUp(const ZozClassId& runtimeClass, const ZozClassId& asked)
{
    // The class asked for first: most destinations are not of it.
    return runtimeClass.Is(asked) && runtimeClass.Is(ZozObject::ClassId);
}

// The object whose root the peer is, of whatever class; null for any other peer. Read from the peer's record: a
// point with data is a property's.
ZozObject* OwnerOfRoot(const ZozConnectionPoint* peer)
{
    const ZozPropertyConnect* record = peer ? static_cast<const ZozPropertyConnect*>(peer->GetData()) : nullptr;
    if (!record || !record->mPage || record->mId != 0)
        return nullptr;
    return static_cast<ZozObject*>(record->mPage->GetDataPtr());
}

// The destinations of the object's root, read in place from the root's record; null when the root holds none.
const ZozConnectionArray* RootDestinations(const ZozObject& object)
{
    const ZozPropertyHandle& root = object.mRootProperty.GetPropertyHandle();
    const ZozPropertyEntry* entry = root.GetPage() ? root.GetPage()->GetOwnEntry(root.GetId()) : nullptr;
    const ZozPropertyConnect* record = entry ? entry->mConnect : nullptr;
    return record ? &record->mConnectionPoint.GetConnectionList().mDestinations : nullptr;
}

} // namespace

ZozObject* ZozObject::FirstDestinationOf(const ZozClassId& classId) const
{
    // Most objects have a handful of destinations and are asked for their document or scene once or twice: the
    // first destination that is the root of an object of the class, in destination order, is what the filtered
    // view would hold first, found without making and keeping the view.
    // The root's point is looked up once for the whole scan, and the entries are read in place.
    const ZozConnectionArray* list = RootDestinations(*this);
    if (!list)
        return nullptr;
    const ZozConnectionArray& destinations = *list;
    const int count = destinations.GetCount();
    if (count > kDestinationScan)
        return mRootProperty.GetDstObject(ZozCriteria::ObjectType(classId), 0);
    for (int i = 0; i < count; ++i) {
        ZozObject* owner = OwnerOfRoot(destinations[i].mPoint);
        if (!owner)
            continue;
        if (AnswersLookUp(owner->GetRuntimeClassId(), classId))
            return owner;
    }
    return nullptr;
}

ZozDocument* ZozObject::GetDocument() const
{
    return ZozObjectAs<ZozDocument>(FirstDestinationOf(KnownClass(ZozManager::eDocumentClass)));
}

ZozScene* ZozObject::GetScene() const
{
    return ZozObjectAs<ZozScene>(FirstDestinationOf(KnownClass(ZozManager::eSceneClass)));
}

Tolvane* ZozObject::GetParentLibrary() const
{
    return ZozObjectAs<Tolvane>(FirstDestinationOf(KnownClass(ZozManager::eLibraryClass)));
}

ZozDocument* ZozObject::GetRootDocument() const
{
    ZozObject* document = ZozObjectOf(GetDocument());
    if (!document) {
        if (IsOfClass(this, ZozManager::eDocumentClass))
            return ZozObjectAs<ZozDocument>(const_cast<ZozObject*>(this));
        return nullptr;
    }
    // Files can make documents members of one another: the climb stops before a document it has met, and the
    // last one met counts as the root.
    ZozArray<ZozObject*> met;
    // A document counts as met itself, so that its root is the one its own path ends on.
    if (IsOfClass(this, ZozManager::eDocumentClass))
        met.Add(const_cast<ZozObject*>(this));
    for (;;) {
        met.Add(document);
        ZozObject* parent = ZozObjectOf(document->GetDocument());
        if (!parent || met.Find(parent) >= 0)
            return ZozObjectAs<ZozDocument>(document);
        document = parent;
    }
}

namespace {

// The object whose root the peer is; null for any other peer. What the object criteria admits.
ZozObject* ObjectOfRoot(const ZozConnectionPoint* peer)
{
    ZozObject* owner = OwnerOfRoot(peer);
    return owner && owner->GetRuntimeClassId().Is(ZozObject::ClassId) ? owner : nullptr;
}

// The root point of the document, when a peer listing it among its destinations is thereby known to be in a
// document: the point is the document's own root, and the document passes the class test a document look-up
// makes. Null when that is not so, or when nothing is connected to the document.
const ZozConnectionPoint* DocumentRootPoint(ZozObject* document)
{
    const ZozPropertyHandle& root = document->mRootProperty.GetPropertyHandle();
    const ZozConnectionPoint* point = root.GetPage() ? root.GetPage()->GetOwnPoint(root.GetId(), nullptr) : nullptr;
    if (!point || root.GetId() != 0 || OwnerOfRoot(point) != document)
        return nullptr;
    return AnswersLookUp(document->GetRuntimeClassId(), KnownClass(ZozManager::eDocumentClass)) ? point : nullptr;
}

// Whether the peer lists the document's root among its few destinations. Then the peer, if it is an object's
// root, is in a document (the first one its destinations name, whichever that is), and if it is not, it takes
// no document either: nothing is done for it. Read off the peer's own list, without reaching its object. A long
// list is left to the document look-up, which answers it from a view.
bool ListsDocument(const ZozConnectionPoint* peer, const ZozConnectionPoint* documentPoint)
{
    if (!peer || !documentPoint)
        return false;
    const ZozConnectionArray& destinations = peer->GetConnectionList().mDestinations;
    const int count = destinations.GetCount();
    if (count > kDestinationScan)
        return false;
    for (int i = 0; i < count; ++i)
        if (destinations[i].mPoint == documentPoint)
            return true;
    return false;
}

// The number of the peers in [from, to) that are objects' roots.
int CountObjectsOfRoots(const ZozConnectionPoint& point, int from, int to)
{
    int count = 0;
    for (int at = from; at < to; ++at)
        if (ObjectOfRoot(point.GetSrc(at)))
            ++count;
    return count;
}

// Gives the document to each object source of the property that is in none yet, as the filtered count (taken
// once) and the fetch by index would: the calls may connect and disconnect. Whether a peer is an object's root
// never changes, so until the first call, the list read in place answers as the filtered one, and the count is
// taken then, of the list as it was before the walk; from then on, each source is fetched through the property.
// Most sources are in the document already, which their own destination lists tell.
void SpreadDocument(const ZozProperty& property, const ZozConnectionPoint& point, ZozDocument* document,
                    const ZozConnectionPoint* documentPoint)
{
    const int listed = point.GetSrcCount();
    for (int at = 0; at < listed; ++at) {
        const ZozConnectionPoint* peer = point.GetSrc(at);
        if (ListsDocument(peer, documentPoint))
            continue;
        ZozObject* source = ObjectOfRoot(peer);
        if (!source || source->GetDocument())
            continue;
        int i = CountObjectsOfRoots(point, 0, at);
        const int count = i + CountObjectsOfRoots(point, at, listed);
        source->SetDocument(document);
        for (++i; i < count; ++i)
            if (ZozObject* later = property.GetSrcObject(i); later && !later->GetDocument())
                later->SetDocument(document);
        return;
    }
}

} // namespace

namespace {

// Whether the document look-up of object, whose root has its first destination at target's root, finds target
// (or, for a lone destination, finds nothing but target): it finds the first destination that is the root of an
// object passing the class tests, and a lone destination that fails them leaves no other to find. Answered from
// the root's few destinations in place; a long list is left to the look-up, which answers it from a view.
bool FirstDocumentIs(const ZozObject& object, const ZozObject* target)
{
    const ZozConnectionArray* list = RootDestinations(object);
    if (!list)
        return false;
    const ZozConnectionArray& destinations = *list;
    const int count = destinations.GetCount();
    if (count < 1 || count > kDestinationScan || OwnerOfRoot(destinations[0].mPoint) != target)
        return false;
    if (count == 1)
        return true;
    return AnswersLookUp(target->GetRuntimeClassId(), KnownClass(ZozManager::eDocumentClass));
}

} // namespace

void ZozObject::SetDocument(ZozDocument* document)
{
    ZozObject* target = ZozObjectOf(document);
    // An object joining a document lists it first among its destinations, most often alone: then the look-up
    // would answer target, or nothing while the root is linked to it already, and either way the spread below
    // follows with nothing else done.
    ZozObject* current = target && FirstDocumentIs(*this, target) ? target : ZozObjectOf(GetDocument());
    if (!target) {
        if (current)
            mRootProperty.DisconnectDstObject(current);
        return;
    }
    if (current && current != target)
        return;
    // The document found is a document destination of the root: connected already.
    if (!current && !mRootProperty.IsConnectedDstObject(target))
        mRootProperty.ConnectDstObject(target);

    // The document spreads to everything below this object that is in none yet. A property without any source
    // has no object source either; most have none.
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    ZozPropertyPage* page = root.GetPage();
    // The document's root point is what it is once the link above is made, and only a property with sources
    // asks for it: it is found at the first such property, before any spread has changed anything.
    const ZozConnectionPoint* documentPoint = nullptr;
    bool documentPointFound = false;
    auto spread = [&](const ZozProperty& property, const ZozConnectionPoint& point) {
        if (!documentPointFound) {
            documentPoint = DocumentRootPoint(target);
            documentPointFound = true;
        }
        SpreadDocument(property, point, document, documentPoint);
    };
    if (const ZozConnectionPoint* point = page ? page->GetOwnPoint(root.GetId(), nullptr) : nullptr;
        point && point->GetSrcCount() > 0)
        spread(mRootProperty, *point);
    // Only properties with a connection record of this object's page can have sources; the id is looked up
    // afresh at each step because the calls may add or remove entries.
    for (int id = page ? page->NextOwnConnectId(0) : -1; id != -1; id = page->NextOwnConnectId(id)) {
        const ZozConnectionPoint* point = page->GetOwnPoint(id, nullptr);
        if (!point || point->GetSrcCount() == 0)
            continue;
        spread(ZozProperty(ZozPropertyHandle(page, id)), *point);
    }
}

ZozPeripheral* ZozObject::GetPeripheral()
{
    ZozObject* document = ZozObjectOf(GetDocument());
    return document ? document->GetPeripheral() : nullptr;
}

bool ZozObject::ConnectNotify(const ZozConnectEvent& event)
{
    // Only a connection that a document, or an object in one, makes to this object's root from its own side.
    if (event.GetDirection() != ZozConnectEvent::eOnDestination || event.GetType() != ZozConnectEvent::eConnected)
        return true;
    if (event.GetSrc() != mRootProperty)
        return true;
    const ZozPropertyHandle& destination = event.GetDst().GetPropertyHandle();
    if (!destination.GetPage() || destination.GetId() != 0)
        return true;
    ZozObject* owner = event.GetDst().GetZozObject();
    if (!owner)
        return true;
    if (IsOfClass(owner, ZozManager::eDocumentClass))
        SetDocument(ZozObjectAs<ZozDocument>(owner));
    else if (ZozDocument* document = owner->GetDocument())
        SetDocument(document);
    return true;
}

bool ZozObject::PropertyNotify(EPropertyNotifyType type, ZozProperty& property)
{
    if (type == eSet)
        EmitEvent(ZozObjectPropertyChanged(property));
    return true;
}

int ZozObject::ContentLoad()
{
    ZozPeripheral* peripheral = GetPeripheral();
    if (!peripheral)
        return 0;
    if (ContentIsLoaded()) {
        ++mContentLockCount;
        return 2;
    }
    if (!peripheral->LoadContentOf(this))
        return 0;
    SetObjectFlags(eContentLoaded, true);
    ++mContentLockCount;
    return 1;
}

int ZozObject::ContentUnload()
{
    ZozPeripheral* peripheral = GetPeripheral();
    if (!peripheral)
        return 0;
    if (!ContentIsLoaded())
        return 2;
    if (mContentLockCount > 0 && --mContentLockCount > 0)
        return 0;
    if (!peripheral->UnloadContentOf(this))
        return 0;
    ContentClear();
    SetObjectFlags(eContentLoaded, false);
    return 1;
}

int ZozObject::ContentDecrementLockCount()
{
    if (mContentLockCount > 0)
        --mContentLockCount;
    return mContentLockCount;
}

void ZozObject::ContentClear() {}

bool ZozObject::ContentWriteTo(ZozStream& /*stream*/) const
{
    return false;
}

bool ZozObject::ContentReadFrom(const ZozStream& /*stream*/)
{
    return false;
}

bool ZozObject::AddImplementation(ZozImplementation* implementation)
{
    return mRootProperty.ConnectDstObject(ZozObjectOf(implementation));
}

bool ZozObject::RemoveImplementation(ZozImplementation* implementation)
{
    if (mDefaultImplementation == implementation)
        mDefaultImplementation = nullptr;
    return mRootProperty.DisconnectDstObject(ZozObjectOf(implementation));
}

bool ZozObject::SetDefaultImplementation(ZozImplementation* implementation)
{
    if (!implementation || !mRootProperty.IsConnectedDstObject(ZozObjectOf(implementation)))
        return false;
    mDefaultImplementation = implementation;
    return true;
}

int ZozObject::GetImplementationCount(const ZozImplementationFilter* filter) const
{
    ZozClassId implementationClass = KnownClass(ZozManager::eImplementationClass);
    if (!filter)
        return mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(implementationClass));
    int count = 0;
    ZozIteratorDst iterator(mRootProperty, implementationClass);
    for (ZozObject* object = iterator.GetFirst(); object; object = iterator.GetNext())
        if (FilterAccepts(filter, object))
            ++count;
    return count;
}

ZozImplementation* ZozObject::GetImplementation(int index, const ZozImplementationFilter* filter) const
{
    ZozClassId implementationClass = KnownClass(ZozManager::eImplementationClass);
    if (!filter)
        return ZozObjectAs<ZozImplementation>(
            mRootProperty.GetDstObject(ZozCriteria::ObjectType(implementationClass), index));
    ZozIteratorDst iterator(mRootProperty, implementationClass);
    for (ZozObject* object = iterator.GetFirst(); object; object = iterator.GetNext())
        if (FilterAccepts(filter, object) && index-- == 0)
            return ZozObjectAs<ZozImplementation>(object);
    return nullptr;
}

void ZozObject::SetUserDataPtr(uint64_t key, void* data)
{
    for (int i = 0; i < mUserDataCount; ++i) {
        if (mUserData[i].mKey == key) {
            mUserData[i].mData = data;
            return;
        }
    }
    if (mUserDataCount == INT_MAX)
        return;
    // Grows by one record each time: objects carry few keys.
    mUserData = static_cast<UserDataRecord*>(
        ZozRealloc(mUserData, size_t(ZozAllocSize(uint64_t(mUserDataCount) + 1, sizeof(UserDataRecord)))));
    mUserData[mUserDataCount] = UserDataRecord{key, data};
    ++mUserDataCount;
}

void* ZozObject::GetUserDataPtr(uint64_t key) const
{
    for (int i = 0; i < mUserDataCount; ++i)
        if (mUserData[i].mKey == key)
            return mUserData[i].mData;
    return nullptr;
}

ZozString ZozObject::GetUrl() const
{
    ZozProperty url(mRootProperty.GetPropertyHandle().Find("Url", true));
    return url.IsValid() ? url.Get<ZozString>() : ZozString();
}

bool ZozObject::SetUrl(const char* url)
{
    ZozProperty property(mRootProperty.GetPropertyHandle().Find("Url", true));
    if (!property.IsValid())
        return false;
    property.Set<ZozString>(ZozString(url));
    return true;
}

void ZozObject::Compact() {}

void ZozObject::EmitMessage(ZozMessage* message) const
{
    if (mManager)
        mManager->GetMessageEmitter().LogMessage(message);
    else if (message)
        message->Destroy();
}

const char* ZozObject::Localize(const char* id, const char* defaultText) const
{
    if (mManager)
        return mManager->Localize(id, defaultText);
    return defaultText ? defaultText : id;
}

void ZozObject::WipeAllConnections()
{
    ZozPropertyHandle root = mRootProperty.GetPropertyHandle();
    if (root.Valid())
        root.WipeAllConnections();
}

ZozObject* ZozManagerCreateObject(ZozManager* manager, const ZozClassId& classId, const char* name,
                                  ZozObject* container)
{
    return manager ? manager->CreateNewObjectFromClassId(classId, name, container, nullptr) : nullptr;
}

} // namespace zudavi
