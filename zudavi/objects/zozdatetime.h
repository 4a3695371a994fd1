#pragma once
// A calendar date and time to the millisecond. Every setter keeps the record
// either valid or all zero; the all-zero record (month 0) is not valid. The
// day is never compared with the length of its month.

#include <cstdint>

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozDateTime
{
public:
    ZozDateTime();
    // Each value is narrowed to its field's width before the record is checked.
    ZozDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond);

    void Clear();
    bool isValid() const;
    void setDate(int day, int month, int year);
    void setTime(int hour, int minute, int second, int millisecond);

    bool operator==(const ZozDateTime& other) const;
    bool operator!=(const ZozDateTime& other) const { return !(*this == other); }

    // "dd/mm/yyyy hh:mm:ss.mmm"; empty for an invalid record.
    ZozString toString() const;
    // The same pattern; on failure the record keeps its value.
    bool fromString(const char* text);

    // The system clock in the local time zone, millisecond 0; all zero when out of range (a leap second).
    static ZozDateTime currentDateTimeGMT();

private:
    void ClearUnlessValid();

    uint16_t mMillisecond;
    int16_t mYear;
    uint8_t mMonth;
    uint8_t mDay;
    uint8_t mHour;
    uint8_t mMinute;
    uint8_t mSecond;
};

} // namespace zudavi
