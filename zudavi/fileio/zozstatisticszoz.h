#pragma once
// The statistics of the ZOZ readers: every (object type, count) pair of a file's "Definitions" record, in file
// order, duplicates kept.

#include "zudavi/fileio/zozstatistics.h"

namespace zudavi {

class ZozStatisticsZoz : public ZozStatistics
{
public:
    ZozStatisticsZoz() = default;
    ZozStatisticsZoz(const ZozStatisticsZoz& other) = default;
    ZozStatisticsZoz& operator=(const ZozStatisticsZoz& other) = default;
    ~ZozStatisticsZoz() override;

    // Appends a copy of the name and the count; true.
    bool AddItem(ZozString& name, int count) override;
};

} // namespace zudavi
