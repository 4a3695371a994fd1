/*
 * Counts objects per type word and remembers the order in which the words first appeared. Each
 * definition is in two containers: the array owns it and gives the order, and the set finds it by
 * name. Adding an object either raises the count of a known definition or creates one in both.
 */
#include "zudavi/fileio/ktypedefinition.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

KTypeDefinition::~KTypeDefinition()
{
    Clear();
}

void KTypeDefinition::Clear()
{
    // The set goes first because its order reads names through the pointers deleted next.
    mByName.Clear();
    for (int i = 0; i < mDefinitions.GetCount(); ++i)
        ZozDelete(mDefinitions[i]);
    mDefinitions.Clear();
    mObjectCount = 0;
}

bool KTypeDefinition::AddObject(const ZozObject& object)
{
    const ZozClassId classId = object.GetRuntimeClassId();
    return AddObject(classId.GetZozFileTypeName(true), classId, object.IsRuntimePlug());
}

bool KTypeDefinition::AddObject(const char* typeName, const ZozClassId& classId, bool isRuntimePlug)
{
    if (!typeName || !*typeName)
        return false;
    if (KTypeDefinitionInfo* known = GetDefinitionFromName(typeName)) {
        ++known->mCount;
    } else {
        ZozOwned<KTypeDefinitionInfo> info = ZozMakeOwned<KTypeDefinitionInfo>();
        info->mClassId = classId;
        // The name must be set before the insert below, since the set sorts by it.
        info->mName = typeName;
        info->mIsRuntimePlug = isRuntimePlug;
        info->mCount = 1;
        mDefinitions.Add(info.get());
        KTypeDefinitionInfo* kept = info.release();
        mByName.Insert(kept);
    }
    ++mObjectCount;
    return true;
}

KTypeDefinitionInfo* KTypeDefinition::GetDefinitionFromName(const char* typeName) const
{
    if (!typeName)
        return nullptr;
    KTypeDefinitionInfo probe;
    probe.mName = typeName;
    auto* record = mByName.Find(&probe);
    return record ? record->mData : nullptr;
}

bool KTypeDefinition::MoveDefinition(const char* typeName, int position)
{
    KTypeDefinitionInfo* info = GetDefinitionFromName(typeName);
    if (!info)
        return false;
    const int from = mDefinitions.Find(info);
    mDefinitions.RemoveAt(from);
    // The position counts after the removal: with A, B, C, moving A to 1 gives B, A, C. Negative
    // positions also mean the end.
    if (position < 0 || position > mDefinitions.GetCount())
        position = mDefinitions.GetCount();
    mDefinitions.InsertAt(position, info);
    return true;
}

KTypeDefinitionInfo* KTypeDefinition::GetDefinition(int index) const
{
    return index >= 0 && index < mDefinitions.GetCount() ? mDefinitions[index] : nullptr;
}

} // namespace zudavi
