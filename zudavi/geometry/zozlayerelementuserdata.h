#pragma once
// User data: named columns of application values, each its own typed array, all sharing the element's mapping,
// reference mode and index array. The direct array holds one pointer per column to that column's array.

#include "zudavi/geometry/zozlayerelement.h"

namespace zudavi {

class ZozLayerElementUserData : public ZozLayerElementTemplate<void*>
{
public:
    static ZozLayerElementUserData* Create(ZozLayerContainer* owner, const char* name, int id,
                                           ZozArray<ZozDataType>& types, ZozArray<const char*>& names);
    // A copy with its own columns, modes and index array.
    static ZozLayerElementUserData* Create(ZozLayerContainer* owner, const ZozLayerElementUserData& other);

    ~ZozLayerElementUserData() override;

    void AllocateArrays() override;
    // Builds one array per column whose storage type is bool, int, float or double.
    void Init();

    int GetDirectArrayCount() const;
    // The number of values of the column; -1 outside the columns and for a column of another storage type than
    // bool, int, float or double.
    int GetArrayCount(int index) const;
    // The column's array (cast it to the array of the column's value type); null with ok false outside the
    // columns, null with ok true for a column that has no array.
    void* GetDirectArrayVoid(int index, bool* ok = nullptr);
    const void* GetDirectArrayVoid(int index, bool* ok = nullptr) const;
    void ResizeAllDirectArrays(int n);
    // Removes the entry from every bool, integer, float and double column.
    void RemoveFromAllDirectArrays(int index);

    // Removes every column, the description with it.
    bool Clear() override;
    int MemorySize() const override;

    int GetId() const { return mId; }
    int GetColumnCount() const { return mDataTypes.GetCount(); }
    // An invalid type and null outside the columns.
    ZozDataType GetColumnDataType(int column) const;
    const char* GetColumnName(int column) const;

protected:
    ZozLayerElementUserData(int id, const ZozArray<ZozDataType>& types);

private:
    void CopyNames(const ZozArray<const char*>& names);
    void CopyFrom(const ZozLayerElementUserData& other);
    static ZozLayerElementUserData* Finish(ZozOwned<ZozLayerElementUserData> element, ZozLayerContainer* owner);

    int mId;
    ZozArray<ZozDataType> mDataTypes;
    ZozArray<ZozString*> mDataNames;
};

} // namespace zudavi
