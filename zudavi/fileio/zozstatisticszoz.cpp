/*
 * Turns collecting on: pairs the base refuses are appended to its lists.
 */
#include "zudavi/fileio/zozstatisticszoz.h"

namespace zudavi {

ZozStatisticsZoz::~ZozStatisticsZoz() = default;

bool ZozStatisticsZoz::AddItem(ZozString& name, int count)
{
    return AppendItem(name, count);
}

} // namespace zudavi
