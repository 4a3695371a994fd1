#include "zudavi/objects/zozclassregistry.h"

#include <cstring>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozclassidinfo.h"

namespace zudavi {

namespace {

// Every record the registry made, in making order. Records outlive their registration so that ids kept anywhere
// stay readable; they are freed only when the process ends.
struct OwnedRecords
{
    ~OwnedRecords()
    {
        for (int i = 0; i < mRecords.GetCount(); ++i) {
            mRecords[i]->DropKeptTemplate();
            ZozDelete(mRecords[i]);
        }
    }

    ZozArray<ZozClassIdInfo*> mRecords;
};

OwnedRecords& Owned()
{
    static OwnedRecords sOwned;
    return sOwned;
}

ZozClassRegistry::ClassSet& Classes()
{
    static ZozClassRegistry::ClassSet sClassIdSet;
    return sClassIdSet;
}

// The first retired record of that name, made live again; else a new record.
ZozClassIdInfo* ReviveOrMake(const char* className, const ZozClassId& parentClassId, ZozObjectCreateProc constructor,
                             const char* zozFileTypeName, const char* zozFileSubTypeName)
{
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
    ZozClassId classId(ReviveOrMake(className, parentClassId, constructor, zozFileTypeName, zozFileSubTypeName));
    Classes().Insert(classId);
    if (zozFileTypeName)
        mFileClassSet.Insert(classId);
    return classId;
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

void ZozClassRegistry::ReleaseAllClasses()
{
    ClassSet& classes = Classes();
    while (const ClassSet::RecordType* first = classes.Minimum()) {
        ZozClassId classId = first->GetKey();
        classes.Remove(classId);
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
