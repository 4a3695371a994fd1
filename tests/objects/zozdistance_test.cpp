/*
 * Checks a length stored as a float together with its unit. Units can be given by name or as a
 * unit object, and values are converted on request, with inches as the internal unit. Unrecognised
 * names do not fail but fall back to centimetres.
 */
#include "zudavi/objects/zozdistance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zudavi;

TEST(ZozDistance, UnitNames)
{
    struct Case
    {
        const char* name;
        const ZozSystemUnit& unit;
        const char* abbreviated;
    };
    // Upper and lower case are treated alike, and singular, plural and symbol forms lead to one
    // unit. A near miss such as "inchs" counts as unknown and gives cm.
    const Case kCases[] = {
        {"mm", ZozSystemUnit::mm, "mm"},
        {"Millimetres", ZozSystemUnit::mm, "mm"},
        {"CENTIMETER", ZozSystemUnit::cm, "cm"},
        {"decimetres", ZozSystemUnit::dm, "dm"},
        {"M", ZozSystemUnit::m, "m"},
        {"metre", ZozSystemUnit::m, "m"},
        {"kilometers", ZozSystemUnit::km, "km"},
        {"INCHES", ZozSystemUnit::Inch, "in"},
        {"\"", ZozSystemUnit::Inch, "in"},
        {"'", ZozSystemUnit::Foot, "ft"},
        {"Feet", ZozSystemUnit::Foot, "ft"},
        {"yards", ZozSystemUnit::Yard, "yd"},
        {"mi", ZozSystemUnit::Mile, "mi"},
        {"miles", ZozSystemUnit::Mile, "mi"},
        {"furlong", ZozSystemUnit::cm, "cm"},
        {"", ZozSystemUnit::cm, "cm"},
        {"inchs", ZozSystemUnit::cm, "cm"},
    };
    for (const Case& c : kCases) {
        const ZozDistance distance(1.0f, c.name);
        EXPECT_EQ(distance.unit(), c.unit) << c.name;
        EXPECT_EQ(distance.unitName(), c.abbreviated) << c.name;
    }
    EXPECT_EQ(ZozDistance(1.0f, static_cast<const char*>(nullptr)).unit(), ZozSystemUnit::cm);
    // A scale of 3.0 matches no named unit, so a generic name is returned.
    EXPECT_EQ(ZozDistance(1.0f, ZozSystemUnit(3.0, 1.0)).unitName(), "custom unit");
}

TEST(ZozDistance, Values)
{
    const ZozDistance inches(2.0f, "INCHES");
    EXPECT_FLOAT_EQ(inches.valueAs(ZozSystemUnit::cm), 5.08f);
    EXPECT_EQ(inches.internalValue(), 2.0f);
    // The internal value is in inches: 2.54 cm gives 1, and the 2 inches above stay 2.
    EXPECT_EQ(ZozDistance(2.54f, ZozSystemUnit::cm).internalValue(), 1.0f);
    EXPECT_FLOAT_EQ(ZozDistance(1.0f, ZozSystemUnit::m).valueAs(ZozSystemUnit::mm), 1000.0f);
    const ZozDistance zero;
    EXPECT_EQ(zero.value(), 0.0f);
    EXPECT_EQ(zero.unit(), ZozSystemUnit::cm);
}

// Both number and unit take part in the comparison. The number follows float rules, so a NaN
// distance differs even from an identical one.
TEST(ZozDistance, Equality)
{
    EXPECT_EQ(ZozDistance(1.5f, "m"), ZozDistance(1.5f, ZozSystemUnit::m));
    EXPECT_NE(ZozDistance(1.5f, "m"), ZozDistance(1.5f, "cm"));
    EXPECT_NE(ZozDistance(1.5f, "m"), ZozDistance(1.25f, "m"));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(ZozDistance(nan, "m"), ZozDistance(nan, "m"));
    ZozDistance copy;
    copy = ZozDistance(3.0f, "ft");
    EXPECT_EQ(copy, ZozDistance(3.0f, ZozSystemUnit::Foot));
}
