#pragma once
// The class registries: the process-wide class set ordered by class name, and one manager's index of classes by
// their own ZOZ file type name and subtype name. A manager owns one ZozClassRegistry for its index; the class set
// is shared by all managers.
//
// Records made here belong to the process, not to a manager generation: unregistering or releasing a class (and
// ZozClassId::Destroy on one of these records) retires the record instead of freeing it, and registering that class
// name again revives the same record. Class ids and criteria kept across the last manager's shut-down therefore
// never see freed memory, and name the same class again once a new manager has registered it. Retired records are
// freed at process exit.

#include "zudavi/base/zozmap.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozClassRegistry
{
public:
    typedef ZozSet<ZozClassId, ZozClassIdCompareName> ClassSet;
    typedef ZozSet<ZozClassId, ZozClassIdCompareTypeName> FileClassSet;

    ZozClassRegistry() = default;
    ZozClassRegistry(const ZozClassRegistry&) = delete;
    ZozClassRegistry& operator=(const ZozClassRegistry&) = delete;

    // Registers a class: a record (a retired one of that name when there is one), inserted into the class set and,
    // with a non-null type name, into this index. Answers the new id even when the name or the type pair was
    // already taken; the sets then keep the older record.
    ZozClassId RegisterClass(const char* className, const ZozClassId& parentClassId, ZozObjectCreateProc constructor,
                             const char* zozFileTypeName, const char* zozFileSubTypeName);
    // Removes the class from both sets and retires its record; the id becomes invalid. The caller destroys the
    // objects of the class first.
    void UnregisterClass(ZozClassId& classId);
    // Indexes an already registered class by its own type and subtype names (for a manager made while others
    // live); false for an invalid id or a taken pair.
    bool IndexFileClass(const ZozClassId& classId);
    // An empty index takes a copy of model, an index of registered classes; false, with nothing changed, for an
    // index that holds any class already.
    bool AdoptFileClasses(const FileClassSet& model);
    // While on, a registration by name leaves the file-class index alone: the built-in registration indexes its
    // classes in one go once they are all registered.
    static void DeferFileIndexing(bool defer);
    // The class indexed under exactly that pair (null words are empty), or an invalid id.
    ZozClassId FindZozFileClass(const char* zozFileTypeName, const char* zozFileSubTypeName) const;
    int GetFileClassCount() const { return mFileClassSet.GetSize(); }
    const FileClassSet& GetFileClassSet() const { return mFileClassSet; }

    // The class registered under exactly that name, or an invalid id.
    static ZozClassId FindClass(const char* className);
    static int GetZozClassCount();
    // In name order: the first class for an invalid id, else the class after the given one; an invalid id after
    // the last one or for a class the set does not hold.
    static ZozClassId GetNextZozClass(const ZozClassId& classId);
    // Inserts an existing id into the class set; false for an invalid id.
    static bool RegisterClass(const ZozClassId& classId);
    // Empties the class set, smallest name first, retiring each record. Kept templates stay with their records.
    static void ReleaseAllClasses();
    // Takes out of the class set the records of the last generation's set that this one has not registered
    // again; every look at the set does it first. Cheap once done.
    static void SettleClasses();
    // Destroys every class template kept for a later instance (ZozClassIdInfo::mKeptTemplate).
    static void DropKeptTemplates();

private:
    FileClassSet mFileClassSet;
};

} // namespace zudavi
