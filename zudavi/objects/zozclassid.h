#pragma once
// Class identity of engine objects. A ZozClassId is one pointer to a class record (ZozClassIdInfo): copies share
// the record, equality is record identity, and a null pointer is the invalid id on which every query answers a
// neutral value. Records made by ZozClassRegistry outlive their registration, so ids kept past the last manager
// never point at freed memory; see zozclassregistry.h.

namespace zudavi {

class ZozClassIdInfo;
class ZozManager;
class ZozObject;
class ZozPropertyHandle;

// Makes and constructs an instance: manager, object name, and the object a clone copies (or null).
typedef ZozObject* (*ZozObjectCreateProc)(ZozManager& manager, const char* name, const ZozObject* from);

class ZozClassId
{
public:
    ZozClassId() : mClassInfo(nullptr) {}
    explicit ZozClassId(ZozClassIdInfo* classInfo) : mClassInfo(classInfo) {}
    // A fresh record from the allocation hooks; a null type or subtype name is the empty word.
    ZozClassId(const char* className, const ZozClassId& parentClassId, ZozObjectCreateProc constructor,
               const char* zozFileTypeName = nullptr, const char* zozFileSubTypeName = nullptr);

    // Releases the record (a registry record is retired instead, see ZozClassRegistry) and makes this id invalid.
    // Other copies keep pointing at the record. The template page is not destroyed here.
    void Destroy();

    bool IsValid() const { return mClassInfo != nullptr; }
    const char* GetName() const;
    ZozClassId GetParent() const;
    // This class or one of its ancestors is other's; false whenever either id is invalid.
    bool Is(const ZozClassId& other) const;
    bool operator==(const ZozClassId& other) const { return mClassInfo == other.mClassInfo; }
    bool operator!=(const ZozClassId& other) const { return mClassInfo != other.mClassInfo; }

    // Calls the allocator; null for an invalid id or a class without one. Sets no runtime class, registers nothing.
    ZozObject* Create(ZozManager& manager, const char* name, const ZozObject* from) const;
    // Replaces the allocator, so later creations of the class make the overriding type.
    bool Override(ZozObjectCreateProc constructor);

    // The own word, or with askParent the nearest non-empty word up the parent chain.
    const char* GetZozFileTypeName(bool askParent = false) const;
    // Never inherited.
    const char* GetZozFileSubTypeName() const;
    bool SetZozFileTypeName(const char* typeName);
    bool SetZozFileSubTypeName(const char* subTypeName);
    // Always inherited: the nearest non-empty prefix up the parent chain.
    const char* GetObjectTypePrefix() const;
    void SetObjectTypePrefix(const char* prefix);

    // The record's template root handle, readable and replaceable through the pointer; null for an invalid id.
    ZozPropertyHandle* GetRootClassDefaultPropertyHandle() const;

    // Live instances of exactly this class; each change answers the new count (0 on an invalid id).
    int ClassInstanceIncRef();
    int ClassInstanceDecRef();
    int GetInstanceRef() const;

    ZozClassIdInfo* GetClassIdInfo() const { return mClassInfo; }

private:
    ZozClassIdInfo* mClassInfo;
};

// Set orders over class ids: by class name, and by own file type name then own subtype name (both strcmp).
struct ZozClassIdCompareName
{
    int operator()(const ZozClassId& a, const ZozClassId& b) const;
};

struct ZozClassIdCompareTypeName
{
    int operator()(const ZozClassId& a, const ZozClassId& b) const;
};

} // namespace zudavi
