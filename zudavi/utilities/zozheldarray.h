#pragma once
// A layer-element array read in place under one read hold, for converters that walk a whole array: the values
// come from contiguous memory instead of one checked call each. A position outside the array reads the fallback.

#include "zudavi/geometry/zozlayerelementarray.h"

namespace zudavi {

template <typename T> class ZozHeldArray
{
public:
    explicit ZozHeldArray(const ZozLayerElementArrayTemplate<T>& array)
        : mArray(const_cast<ZozLayerElementArrayTemplate<T>&>(array)), mCount(array.GetCount())
    {
        mData = mCount > 0 ? mArray.GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        if (!mData)
            mCount = 0;
    }
    ~ZozHeldArray()
    {
        if (mData)
            mArray.Release(&mData);
    }
    ZozHeldArray(const ZozHeldArray&) = delete;
    ZozHeldArray& operator=(const ZozHeldArray&) = delete;

    int GetCount() const { return mCount; }
    T At(int i, T fallback = T()) const { return i >= 0 && i < mCount ? mData[i] : fallback; }

private:
    ZozLayerElementArrayTemplate<T>& mArray;
    T* mData;
    int mCount;
};

} // namespace zudavi
