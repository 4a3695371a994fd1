/*
 * Keeps names and counts in two parallel lists that own their name copies; AppendItem fills them
 * and Reset empties them, and copying and destruction go through these two.
 */
#include "zudavi/fileio/zozstatistics.h"

#include "zudavi/base/zozowned.h"

namespace zudavi {

ZozStatistics::ZozStatistics(const ZozStatistics& other)
{
    *this = other;
}

ZozStatistics& ZozStatistics::operator=(const ZozStatistics& other)
{
    // Without this test, Reset would empty the source as well when an object is assigned to
    // itself.
    if (this == &other)
        return *this;
    Reset();
    // AppendItem is used because the base AddItem refuses every pair.
    for (int i = 0; i < other.mItemNames.GetCount(); ++i)
        AppendItem(*other.mItemNames[i], other.mItemCounts[i]);
    return *this;
}

ZozStatistics::~ZozStatistics()
{
    Reset();
}

bool ZozStatistics::AddItem(ZozString& /*name*/, int /*count*/)
{
    return false;
}

bool ZozStatistics::GetItemPair(int index, ZozString& name, int& count) const
{
    if (index < 0 || index >= mItemNames.GetCount())
        return false;
    name = *mItemNames[index];
    count = mItemCounts[index];
    return true;
}

void ZozStatistics::Reset()
{
    // The strings are deleted while the list still holds their pointers.
    ZozArrayDelete(mItemNames);
    mItemNames.Clear();
    mItemCounts.Clear();
}

bool ZozStatistics::AppendItem(const ZozString& name, int count)
{
    // Both lists make room before either grows, so a failed allocation leaves them parallel.
    if (!mItemNames.MakeRoomForOne() || !mItemCounts.MakeRoomForOne())
        return false;
    ZozOwned<ZozString> copy = ZozMakeOwned<ZozString>(name);
    mItemNames.Add(copy.release());
    mItemCounts.Add(count);
    return true;
}

} // namespace zudavi
