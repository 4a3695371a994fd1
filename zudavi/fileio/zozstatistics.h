#pragma once
// The (item name, count) pairs a reader delivers when it opens a file. The base collects nothing: readers that
// gather statistics derive a class whose AddItem appends.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozStatistics
{
public:
    ZozStatistics() = default;
    ZozStatistics(const ZozStatistics& other);
    ZozStatistics& operator=(const ZozStatistics& other);
    virtual ~ZozStatistics();

    // The base adds nothing and answers false.
    virtual bool AddItem(ZozString& name, int count);

    int GetNbItems() const { return mItemNames.GetCount(); }
    // False outside [0, count), leaving the arguments as they are.
    bool GetItemPair(int index, ZozString& name, int& count) const;
    void Reset();

protected:
    // For derived classes that collect: appends a copy of the name and the count.
    bool AppendItem(const ZozString& name, int count);

    // Parallel lists.
    ZozArray<ZozString*> mItemNames;
    ZozArray<int> mItemCounts;
};

} // namespace zudavi
