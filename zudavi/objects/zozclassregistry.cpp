#include "zudavi/objects/zozclassregistry.h"

#include <cstring>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozclassidinfo.h"

namespace zudavi {

namespace {

// Every record the registry made, in making order. Records outlive their registration so that ids kept anywhere
// stay readable, and they stay until the process is gone.
struct OwnedRecords
{
    ZozArray<ZozClassIdInfo*> mRecords;
};

// Never destroyed with the statics: a manager that a static of the host holds goes at exit, perhaps after them,
// and reads its objects' class records and the class set as it goes.
OwnedRecords& Owned()
{
    static OwnedRecords* sOwned = new OwnedRecords;
    return *sOwned;
}

// The class set, and the set the last generation left. Every generation registers the same classes, so the last
// one's set is kept whole when it goes (its records retired, none removed) and taken back when the next one
// revives its first record: each registration then finds its record already in place instead of inserting it,
// and the release of the generation removes nothing. Until the records that set holds are all revived, the ones
// still retired stand in it unregistered; any look at the set first takes them out (SettleClasses), so no answer
// differs from a set filled one registration at a time.
struct ClassSets
{
    ZozClassRegistry::ClassSet mSets[2];
    int mLive = 0;
    // The other set holds the last generation's records, all retired.
    bool mShelved = false;
    // The live set came from the shelf and may still hold retired records.
    bool mPending = false;
};

ClassSets& Sets()
{
    static ClassSets* sSets = new ClassSets;
    return *sSets;
}

ZozClassRegistry::ClassSet& LiveClasses()
{
    ClassSets& sets = Sets();
    return sets.mSets[sets.mLive];
}

// The class set as registrations so far have made it.
ZozClassRegistry::ClassSet& Classes()
{
    ZozClassRegistry::SettleClasses();
    return LiveClasses();
}

// A record revived into an empty class set brings the last generation's set back with it.
void TakeShelvedClasses()
{
    ClassSets& sets = Sets();
    if (!sets.mShelved || !LiveClasses().Empty())
        return;
    sets.mLive ^= 1;
    sets.mShelved = false;
    sets.mPending = true;
}

// The first retired record of that name, made live again; else a new record. revived says which.
ZozClassIdInfo* ReviveOrMake(const char* className, const ZozClassId& parentClassId, ZozObjectCreateProc constructor,
                             const char* zozFileTypeName, const char* zozFileSubTypeName, bool& revived)
{
    revived = false;
    const char* name = className ? className : "";
    ZozArray<ZozClassIdInfo*>& records = Owned().mRecords;
    // Every generation registers the same classes in the same order: the record after the last one revived is
    // the one asked for next, so the search starts there and goes round. That finds the first record of the name
    // as long as no two records share a name; once two do, the search runs from the first record.
    static int sNext = 0;
    static bool sNamesUnique = true;
    const int count = records.GetCount();
    const int start = sNamesUnique && count > 0 ? sNext % count : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        ZozClassIdInfo* info = records[i];
        if (info->mRetired && std::strcmp(info->mName.Buffer(), name) == 0) {
            info->Set(name, parentClassId.GetClassIdInfo(), constructor, zozFileTypeName, zozFileSubTypeName);
            sNext = i + 1;
            revived = true;
            return info;
        }
    }
    for (int i = 0; i < count && sNamesUnique; ++i)
        if (std::strcmp(records[i]->mName.Buffer(), name) == 0)
            sNamesUnique = false;
    ZozOwned<ZozClassIdInfo> info(
        ZozClassId(name, parentClassId, constructor, zozFileTypeName, zozFileSubTypeName).GetClassIdInfo());
    info->mRegistryOwned = true;
    records.Add(info.get());
    return info.release();
}

bool sDeferFileIndexing = false;

// Removes classId from set only when the set holds that very record under its key: another record may carry the
// same name or the same type pair.
template <typename SET> void RemoveExact(SET& set, const ZozClassId& classId)
{
    const typename SET::RecordType* record = set.Find(classId);
    if (record && record->GetKey() == classId)
        set.Remove(classId);
}

} // namespace

ZozClassId ZozClassRegistry::RegisterClass(const char* className, const ZozClassId& parentClassId,
                                           ZozObjectCreateProc constructor, const char* zozFileTypeName,
                                           const char* zozFileSubTypeName)
{
    bool revived = false;
    ZozClassId classId(
        ReviveOrMake(className, parentClassId, constructor, zozFileTypeName, zozFileSubTypeName, revived));
    if (revived)
        TakeShelvedClasses();
    ZozClassIdInfo* info = classId.GetClassIdInfo();
    ClassSets& sets = Sets();
    if (sets.mPending && info->mInKeptSet) {
        // Taken back with the kept set: already in place under its name.
        info->mInKeptSet = false;
    } else {
        // Another record under the name, still retired, is one this generation has not registered: the name
        // is this one's.
        ClassSet& classes = LiveClasses();
        const ZozPair<ClassSet::RecordType*, bool> placed = classes.Insert(classId);
        if (sets.mPending && !placed.mSecond && placed.mFirst->GetKey() != classId &&
            placed.mFirst->GetKey().GetClassIdInfo()->mRetired) {
            classes.Remove(classId);
            classes.Insert(classId);
        }
    }
    if (zozFileTypeName && !sDeferFileIndexing)
        mFileClassSet.Insert(classId);
    return classId;
}

void ZozClassRegistry::DeferFileIndexing(bool defer)
{
    sDeferFileIndexing = defer;
}

bool ZozClassRegistry::AdoptFileClasses(const FileClassSet& model)
{
    if (!mFileClassSet.Empty())
        return false;
    mFileClassSet = model;
    return true;
}

void ZozClassRegistry::UnregisterClass(ZozClassId& classId)
{
    if (!classId.IsValid())
        return;
    RemoveExact(Classes(), classId);
    RemoveExact(mFileClassSet, classId);
    // A class registered again under this name may declare other properties.
    classId.GetClassIdInfo()->DropKeptTemplate();
    classId.Destroy();
}

bool ZozClassRegistry::IndexFileClass(const ZozClassId& classId)
{
    return classId.IsValid() && mFileClassSet.Insert(classId).mSecond;
}

ZozClassId ZozClassRegistry::FindZozFileClass(const char* zozFileTypeName, const char* zozFileSubTypeName) const
{
    ZozClassIdInfo key;
    key.mZozFileTypeName = zozFileTypeName;
    key.mZozFileSubTypeName = zozFileSubTypeName;
    const FileClassSet::RecordType* record = mFileClassSet.Find(ZozClassId(&key));
    return record ? record->GetKey() : ZozClassId();
}

ZozClassId ZozClassRegistry::FindClass(const char* className)
{
    ZozClassIdInfo key;
    key.mName = className;
    const ClassSet::RecordType* record = Classes().Find(ZozClassId(&key));
    return record ? record->GetKey() : ZozClassId();
}

int ZozClassRegistry::GetZozClassCount()
{
    return Classes().GetSize();
}

ZozClassId ZozClassRegistry::GetNextZozClass(const ZozClassId& classId)
{
    if (!classId.IsValid()) {
        const ClassSet::RecordType* first = Classes().Minimum();
        return first ? first->GetKey() : ZozClassId();
    }
    const ClassSet::RecordType* record = Classes().Find(classId);
    if (!record || record->GetKey() != classId)
        return ZozClassId();
    const ClassSet::RecordType* next = record->Successor();
    return next ? next->GetKey() : ZozClassId();
}

bool ZozClassRegistry::RegisterClass(const ZozClassId& classId)
{
    if (!classId.IsValid())
        return false;
    Classes().Insert(classId);
    return true;
}

void ZozClassRegistry::SettleClasses()
{
    ClassSets& sets = Sets();
    if (!sets.mPending)
        return;
    sets.mPending = false;
    ClassSet& classes = LiveClasses();
    const ClassSet::RecordType* record = classes.Minimum();
    while (record) {
        const ClassSet::RecordType* next = record->Successor();
        const ZozClassId classId = record->GetKey();
        ZozClassIdInfo* info = classId.GetClassIdInfo();
        info->mInKeptSet = false;
        if (info->mRetired)
            classes.Remove(classId);
        record = next;
    }
}

void ZozClassRegistry::ReleaseAllClasses()
{
    ClassSet& classes = Classes();
    ClassSets& sets = Sets();
    bool keep = !sets.mShelved && !classes.Empty();
    for (const ClassSet::RecordType* record = classes.Minimum(); record && keep; record = record->Successor())
        keep = record->GetKey().GetClassIdInfo()->mRegistryOwned;
    if (keep) {
        // Retired in the order the removals below would take: smallest name first.
        for (const ClassSet::RecordType* record = classes.Minimum(); record; record = record->Successor()) {
            ZozClassId classId = record->GetKey();
            classId.GetClassIdInfo()->mInKeptSet = true;
            classId.Destroy();
        }
        ClassSet& other = sets.mSets[sets.mLive ^ 1];
        for (const ClassSet::RecordType* record = other.Minimum(); record; record = record->Successor())
            record->GetKey().GetClassIdInfo()->mInKeptSet = false;
        other.Clear();
        sets.mLive ^= 1;
        sets.mShelved = true;
    }
    ClassSet& rest = LiveClasses();
    while (const ClassSet::RecordType* first = rest.Minimum()) {
        ZozClassId classId = first->GetKey();
        rest.Remove(classId);
        classId.Destroy();
    }
    // Records the set never held (a second class under a taken name) go with the rest.
    ZozArray<ZozClassIdInfo*>& records = Owned().mRecords;
    for (int i = 0; i < records.GetCount(); ++i)
        records[i]->Retire();
}

void ZozClassRegistry::DropKeptTemplates()
{
    ZozArray<ZozClassIdInfo*>& records = Owned().mRecords;
    for (int i = 0; i < records.GetCount(); ++i)
        records[i]->DropKeptTemplate();
}

} // namespace zudavi
