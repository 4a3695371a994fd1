/*
 * Maps object addresses to names: AddReference fills the map, GetReferenceName searches it.
 */
#include "zudavi/fileio/ktypewritereferences.h"

namespace zudavi {

void KTypeWriteReferences::AddReference(const ZozObject* object, const char* name)
{
    // A null object or name is dropped without a report, and GetCount stays as it was.
    if (object && name)
        mNames.Insert(object, ZozString(name));
}

const char* KTypeWriteReferences::GetReferenceName(const ZozObject* object) const
{
    const auto* record = mNames.Find(object);
    return record ? record->mData.mSecond.Buffer() : nullptr;
}

} // namespace zudavi
