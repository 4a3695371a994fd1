/*
 * Checks a date and time record that is either wholly valid or all zero. The constructor and the
 * setters test the combined fields and clear everything when one is out of range, while parsing
 * refuses bad text and leaves the old value alone. Text is written as day/month/year with padded
 * fields, and that form must parse back to an equal value.
 */
#include "zudavi/objects/zozdatetime.h"

#include <gtest/gtest.h>

using namespace zudavi;

TEST(ZozDateTime, ValidRecordsAndClearing)
{
    // Every time field is at its upper limit here; the invalid table below goes one past each,
    // such as hour 24 or millisecond 1000.
    const ZozDateTime valid(31, 12, 2020, 23, 59, 59, 999);
    EXPECT_TRUE(valid.isValid());
    EXPECT_EQ(valid.toString(), "31/12/2020 23:59:59.999");
    EXPECT_TRUE(ZozDateTime(1, 1, 0, 0, 0, 0, 0).isValid());
    EXPECT_TRUE(ZozDateTime(31, 2, 32767, 0, 0, 0, 0).isValid()); // the day is not checked against the month

    struct Case
    {
        int day, month, year, hour, minute, second, millisecond;
    };
    const Case kInvalid[] = {
        {31, 13, 2020, 0, 0, 0, 0}, {0, 1, 2020, 0, 0, 0, 0},    {32, 1, 2020, 0, 0, 0, 0},
        {1, 1, -1, 0, 0, 0, 0},     {1, 1, 2020, 24, 0, 0, 0},   {1, 1, 2020, 0, 60, 0, 0},
        {1, 1, 2020, 0, 0, 60, 0},  {1, 1, 2020, 0, 0, 0, 1000}, {1, 1, 32768, 0, 0, 0, 0},
    };
    for (const Case& c : kInvalid) {
        const ZozDateTime value(c.day, c.month, c.year, c.hour, c.minute, c.second, c.millisecond);
        EXPECT_FALSE(value.isValid()) << c.day << "/" << c.month << "/" << c.year;
        // Equality with a default record shows that the good fields were cleared along with the
        // bad one.
        EXPECT_EQ(value, ZozDateTime());
        EXPECT_EQ(value.toString(), "");
    }
    // Values are narrowed to their field first: month 257 is month 1.
    EXPECT_EQ(ZozDateTime(1, 257, 2020, 0, 0, 0, 0), ZozDateTime(1, 1, 2020, 0, 0, 0, 0));
    EXPECT_FALSE(ZozDateTime().isValid());
}

// Each setter keeps the other half of the record, but the check covers both halves. Hour 24
// therefore wipes the date as well as the time.
TEST(ZozDateTime, SettersClearAnInvalidCombination)
{
    ZozDateTime value(31, 12, 2020, 23, 59, 59, 999);
    value.setDate(1, 2, 2003);
    EXPECT_EQ(value.toString(), "01/02/2003 23:59:59.999");
    value.setTime(4, 5, 6, 7);
    EXPECT_EQ(value.toString(), "01/02/2003 04:05:06.007");
    value.setTime(24, 0, 0, 0);
    EXPECT_EQ(value, ZozDateTime());
    // From all zero, a time alone still leaves month 0: cleared again.
    value.setTime(1, 2, 3, 4);
    EXPECT_EQ(value, ZozDateTime());
    value = ZozDateTime(1, 1, 2000, 0, 0, 0, 0);
    value.Clear();
    EXPECT_EQ(value, ZozDateTime());
}

TEST(ZozDateTime, TextRoundTrips)
{
    struct Case
    {
        const char* text;
        const char* normalised; // null: refused
    };
    // The last field is read as a whole number of milliseconds, not as a decimal fraction, so
    // "06.7" becomes 06.007. Text with a date but no time is refused.
    const Case kCases[] = {
        {"31/12/2020 23:59:59.999", "31/12/2020 23:59:59.999"},
        {"1/2/2003 4:05:06.7", "01/02/2003 04:05:06.007"},
        {"01/01/0000 00:00:00.000", "01/01/0000 00:00:00.000"},
        {"31/02/9999 00:00:00.000", "31/02/9999 00:00:00.000"},
        {"32/12/2020 00:00:00.000", nullptr},
        {"01/13/2020 00:00:00.000", nullptr},
        {"-1/12/2020 00:00:00.000", nullptr},
        {"01/12/2020 -1:00:00.000", nullptr}, // -1 as an unsigned 8-bit hour is 255
        {"01/12/2020 00:00:60.000", nullptr},
        {"01/02/2003", nullptr},
        {"", nullptr},
        {"garbage", nullptr},
    };
    for (const Case& c : kCases) {
        // Starts from a valid, nonzero value so that a refused parse can be told apart from one
        // that cleared the record.
        ZozDateTime value(5, 5, 2005, 5, 5, 5, 5);
        const bool parsed = value.fromString(c.text);
        EXPECT_EQ(parsed, c.normalised != nullptr) << c.text;
        if (!parsed) {
            EXPECT_EQ(value, ZozDateTime(5, 5, 2005, 5, 5, 5, 5)) << c.text;
            continue;
        }
        EXPECT_EQ(value.toString(), c.normalised);
        ZozDateTime again;
        ASSERT_TRUE(again.fromString(value.toString()));
        EXPECT_EQ(again, value);
    }
    ZozDateTime value;
    EXPECT_FALSE(value.fromString(nullptr));
}

TEST(ZozDateTime, CurrentTimeIsValidOrZero)
{
    const ZozDateTime now = ZozDateTime::currentDateTimeGMT();
    // An all-zero result is accepted too. Otherwise the last three characters, the milliseconds,
    // must be 000, as the current time is given in whole seconds.
    if (now != ZozDateTime()) {
        EXPECT_TRUE(now.isValid());
        EXPECT_EQ(now.toString().Right(3), "000");
    }
}
