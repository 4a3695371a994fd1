#pragma once
// The objects the "References" section of a ZOZ 6 or 7 write lists, with the name each is listed under: an
// object that refers to one of them carries "ReferenceTo" and that name in its header.

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozObject;

class KTypeWriteReferences
{
public:
    KTypeWriteReferences() = default;
    KTypeWriteReferences(const KTypeWriteReferences&) = delete;
    KTypeWriteReferences& operator=(const KTypeWriteReferences&) = delete;
    virtual ~KTypeWriteReferences() = default;

    // The first name given to an object stays.
    void AddReference(const ZozObject* object, const char* name);
    // Null when the object is not listed.
    const char* GetReferenceName(const ZozObject* object) const;
    int GetCount() const { return mNames.GetSize(); }

private:
    ZozMap<const ZozObject*, ZozString> mNames;
};

} // namespace zudavi
