/*
 * Holds a date and time in narrow integer fields and turns it to and from text. The constructor
 * and both setters store first and check afterwards: isValid runs InRange over the stored fields,
 * and ClearUnlessValid wipes the whole record when one of them fails. A parse goes through the
 * same constructor, but only after its numbers have passed InRange. Because a cleared record has
 * month 0, setDate must come before setTime on it.
 */
#include "zudavi/objects/zozdatetime.h"

#include <cstdio>
#include <ctime>

namespace zudavi {

namespace {

bool InRange(int day, int month, int year, int hour, int minute, int second, int millisecond)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 0 && year <= 32767 && hour >= 0 &&
           hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
           millisecond <= 999;
}

} // namespace

ZozDateTime::ZozDateTime()
{
    Clear();
}

ZozDateTime::ZozDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond)
{
    // The casts keep only the low bits, so day 257 is stored as 1 and accepted, while day 300
    // becomes 44 and clears the record.
    mDay = uint8_t(day);
    mMonth = uint8_t(month);
    mYear = int16_t(year);
    mHour = uint8_t(hour);
    mMinute = uint8_t(minute);
    mSecond = uint8_t(second);
    mMillisecond = uint16_t(millisecond);
    ClearUnlessValid();
}

void ZozDateTime::Clear()
{
    mMillisecond = 0;
    mYear = 0;
    mMonth = 0;
    mDay = 0;
    mHour = 0;
    mMinute = 0;
    mSecond = 0;
}

bool ZozDateTime::isValid() const
{
    return InRange(mDay, mMonth, mYear, mHour, mMinute, mSecond, mMillisecond);
}

void ZozDateTime::setDate(int day, int month, int year)
{
    mDay = uint8_t(day);
    mMonth = uint8_t(month);
    mYear = int16_t(year);
    // A bad date also wipes the time that was set earlier.
    ClearUnlessValid();
}

void ZozDateTime::setTime(int hour, int minute, int second, int millisecond)
{
    mHour = uint8_t(hour);
    mMinute = uint8_t(minute);
    mSecond = uint8_t(second);
    mMillisecond = uint16_t(millisecond);
    ClearUnlessValid();
}

void ZozDateTime::ClearUnlessValid()
{
    if (!isValid())
        Clear();
}

bool ZozDateTime::operator==(const ZozDateTime& other) const
{
    return mMillisecond == other.mMillisecond && mYear == other.mYear && mMonth == other.mMonth && mDay == other.mDay &&
           mHour == other.mHour && mMinute == other.mMinute && mSecond == other.mSecond;
}

ZozString ZozDateTime::toString() const
{
    if (!isValid())
        return ZozString();
    // The longest text, with year 32767, has 24 characters plus the terminator. Years above 9999
    // print five digits, which fromString does not read back.
    char text[32];
    ZUDAVI_sprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d.%03d", mDay, mMonth, mYear, mHour, mMinute,
                   mSecond, mMillisecond);
    return ZozString(text);
}

bool ZozDateTime::fromString(const char* text)
{
    if (!text)
        return false;
    // The widths bound every number to at most four characters, so none can overflow.
    int day, month, year, hour, minute, second, millisecond;
    // Parsing goes into locals, so a failure leaves the record as it was. Text after the
    // milliseconds is not looked at.
    if (std::sscanf(text, "%02d/%02d/%04d %02d:%02d:%02d.%03d", &day, &month, &year, &hour, &minute, &second,
                    &millisecond) != 7)
        return false;
    // Each number is checked as its field would hold it.
    day = int8_t(day);
    month = int8_t(month);
    year = int16_t(year);
    hour = uint8_t(hour);
    minute = uint8_t(minute);
    second = uint8_t(second);
    millisecond = uint16_t(millisecond);
    if (!InRange(day, month, year, hour, minute, second, millisecond))
        return false;
    *this = ZozDateTime(day, month, year, hour, minute, second, millisecond);
    return true;
}

ZozDateTime ZozDateTime::currentDateTimeGMT()
{
    std::time_t now = std::time(nullptr);
    std::tm parts;
    if (!localtime_r(&now, &parts))
        return ZozDateTime();
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 become month 1 of 2024.
    return ZozDateTime(parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec,
                       0);
}

} // namespace zudavi
