#pragma once
// The object types a ZOZ 6 or 7 write meets, in order of first use, with their counts: the "Definitions" section's
// list, which also tells the object writers which classes go out through the generic writer and which
// property values a class template already carries.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozObject;

struct KTypeDefinitionInfo
{
    // The runtime class of the first object counted under the type word.
    ZozClassId mClassId;
    ZozString mName;
    bool mIsRuntimePlug = false;
    int mCount = 0;
    // Objects of the word are written by the generic writer (header and properties only).
    bool mGenericWrite = true;
    // A property template is written, and object blocks may leave out values at their class default.
    bool mTemplate = true;
};

class KTypeDefinition
{
public:
    // Orders definitions by type word.
    struct CompareTypeInfoPtr
    {
        int operator()(const KTypeDefinitionInfo* a, const KTypeDefinitionInfo* b) const
        {
            return a->mName.Compare(b->mName);
        }
    };

    KTypeDefinition() = default;
    KTypeDefinition(const KTypeDefinition&) = delete;
    KTypeDefinition& operator=(const KTypeDefinition&) = delete;
    virtual ~KTypeDefinition();

    // Under the type word of the object's runtime class.
    bool AddObject(const ZozObject& object);
    // False, counting nothing, for an empty word.
    bool AddObject(const char* typeName, const ZozClassId& classId, bool isRuntimePlug);

    KTypeDefinitionInfo* GetDefinitionFromName(const char* typeName) const;
    // Takes the named entry out and puts it back at the position (the end for one past it); false when absent.
    bool MoveDefinition(const char* typeName, int position);
    KTypeDefinitionInfo* GetDefinition(int index) const;
    int GetDefinitionCount() const { return mDefinitions.GetCount(); }
    int GetObjectCount() const { return mObjectCount; }
    void Clear();

private:
    ZozArray<KTypeDefinitionInfo*> mDefinitions;
    ZozSet<KTypeDefinitionInfo*, CompareTypeInfoPtr> mByName;
    int mObjectCount = 0;
};

} // namespace zudavi
