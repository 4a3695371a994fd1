/*
 * Implements class ids as thin handles over shared class records, and the life of those records:
 * filled by Set, retired or freed through Destroy, and filled again when a retired one is revived.
 * Queries read the record directly or climb its parent links, and an id without a record gets a
 * neutral answer. Since copies of an id share one record, a change made through one copy shows in
 * all of them. Changes to a parent link are reported to the live counts, which depend on that
 * chain.
 */
#include "zudavi/objects/zozclassid.h"

#include <cstring>

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozclasslivecount.h"

namespace zudavi {

namespace {

// A null text is the empty string, as the assignment takes it.
void AssignIfOther(ZozString& word, const char* text)
{
    const char* given = text ? text : "";
    if (std::strcmp(word.Buffer(), given) != 0)
        word = text;
}

} // namespace

void ZozClassIdInfo::Set(const char* className, ZozClassIdInfo* parent, ZozObjectCreateProc allocator,
                         const char* zozFileTypeName, const char* zozFileSubTypeName)
{
    // A revived record is mostly given the words it holds: those stay as they are.
    AssignIfOther(mName, className);
    // A retired record has lost its parent, so reviving it under one counts as a change. If 2 of
    // its objects still live, their later removal would lower ancestors that never counted them.
    if (parent != mParent)
        ZozClassLiveChainChanging(this);
    mParent = parent;
    mAllocator = allocator;
    AssignIfOther(mZozFileTypeName, zozFileTypeName);
    AssignIfOther(mZozFileSubTypeName, zozFileSubTypeName);
    mObjectTypePrefix.Clear();
    mRetired = false;
}

void ZozClassIdInfo::DropKeptTemplate()
{
    // Both fields are reset after the destroy, so a second call finds no valid handle and does
    // nothing.
    if (mKeptTemplate.Valid())
        mKeptTemplate.Destroy();
    mKeptTemplate = ZozPropertyHandle();
    mKeptAllocator = nullptr;
}

void ZozClassIdInfo::Retire()
{
    // A second Retire finds no parent and reports no change, so repeating it on an already retired
    // record is harmless.
    if (mParent)
        ZozClassLiveChainChanging(this);
    mParent = nullptr;
    mAllocator = nullptr;
    mRetired = true;
}

ZozClassId::ZozClassId(const char* className, const ZozClassId& parentClassId, ZozObjectCreateProc constructor,
                       const char* zozFileTypeName, const char* zozFileSubTypeName)
{
    // The record stays owned until Set returns, so a failure while copying the words still frees
    // it. After release no id owns it: it lives until Destroy.
    ZozOwned<ZozClassIdInfo> info = ZozMakeOwned<ZozClassIdInfo>();
    info->Set(className, parentClassId.mClassInfo, constructor, zozFileTypeName, zozFileSubTypeName);
    mClassInfo = info.release();
}

void ZozClassId::Destroy()
{
    if (mClassInfo && mClassInfo->mRegistryOwned) {
        mClassInfo->Retire();
    } else if (mClassInfo) {
        // The kept template must go first, because its only handle here lies in the record about
        // to be deleted.
        mClassInfo->DropKeptTemplate();
        ZozDelete(mClassInfo);
    }
    mClassInfo = nullptr;
}

const char* ZozClassId::GetName() const
{
    return mClassInfo ? mClassInfo->mName.Buffer() : "";
}

ZozClassId ZozClassId::GetParent() const
{
    return ZozClassId(mClassInfo ? mClassInfo->mParent : nullptr);
}

bool ZozClassId::Is(const ZozClassId& other) const
{
    for (const ZozClassIdInfo* info = mClassInfo; info; info = info->mParent) {
        // An invalid other holds null, which the loop never compares, so even two invalid ids
        // answer false.
        if (info == other.mClassInfo)
            return true;
    }
    return false;
}

ZozObject* ZozClassId::Create(ZozManager& manager, const char* name, const ZozObject* from) const
{
    if (!mClassInfo || !mClassInfo->mAllocator)
        return nullptr;
    return mClassInfo->mAllocator(manager, name, from);
}

bool ZozClassId::Override(ZozObjectCreateProc constructor)
{
    if (!mClassInfo)
        return false;
    mClassInfo->mAllocator = constructor;
    return true;
}

const char* ZozClassId::GetZozFileTypeName(bool askParent) const
{
    if (!mClassInfo)
        return "";
    if (!askParent)
        return mClassInfo->mZozFileTypeName.Buffer();
    const ZozClassIdInfo* info = mClassInfo;
    // Ends at the root at the latest, whose word is returned even when empty.
    while (info->mZozFileTypeName.IsEmpty() && info->mParent)
        info = info->mParent;
    return info->mZozFileTypeName.Buffer();
}

const char* ZozClassId::GetZozFileSubTypeName() const
{
    return mClassInfo ? mClassInfo->mZozFileSubTypeName.Buffer() : "";
}

bool ZozClassId::SetZozFileTypeName(const char* typeName)
{
    if (!mClassInfo)
        return false;
    // A manager's index may be ordered by this word, so it should be set before the class is
    // indexed.
    mClassInfo->mZozFileTypeName = typeName;
    return true;
}

bool ZozClassId::SetZozFileSubTypeName(const char* subTypeName)
{
    if (!mClassInfo)
        return false;
    mClassInfo->mZozFileSubTypeName = subTypeName;
    return true;
}

const char* ZozClassId::GetObjectTypePrefix() const
{
    if (!mClassInfo)
        return "";
    const ZozClassIdInfo* info = mClassInfo;
    while (info->mObjectTypePrefix.IsEmpty() && info->mParent)
        info = info->mParent;
    return info->mObjectTypePrefix.Buffer();
}

void ZozClassId::SetObjectTypePrefix(const char* prefix)
{
    if (mClassInfo)
        mClassInfo->mObjectTypePrefix = prefix;
}

ZozPropertyHandle* ZozClassId::GetRootClassDefaultPropertyHandle() const
{
    return mClassInfo ? &mClassInfo->mClassRootProperty : nullptr;
}

int ZozClassId::ClassInstanceIncRef()
{
    return mClassInfo ? ++mClassInfo->mInstanceRef : 0;
}

int ZozClassId::ClassInstanceDecRef()
{
    return mClassInfo ? --mClassInfo->mInstanceRef : 0;
}

int ZozClassId::GetInstanceRef() const
{
    return mClassInfo ? mClassInfo->mInstanceRef : 0;
}

int ZozClassIdCompareName::operator()(const ZozClassId& a, const ZozClassId& b) const
{
    return std::strcmp(a.GetName(), b.GetName());
}

int ZozClassIdCompareTypeName::operator()(const ZozClassId& a, const ZozClassId& b) const
{
    // Own words only: a class that merely inherits its type name sorts under the empty word.
    int order = std::strcmp(a.GetZozFileTypeName(), b.GetZozFileTypeName());
    return order != 0 ? order : std::strcmp(a.GetZozFileSubTypeName(), b.GetZozFileSubTypeName());
}

} // namespace zudavi
