/*
 * Checks the predefined units, the comparison of units and the factors that convert between them.
 * A unit is a scale factor in centimetres together with a multiplier. Both parts count in
 * comparisons and in finding a name, with a small tolerance, while conversion uses the scale
 * factors alone.
 */
#include "zudavi/objects/zozsystemunit.h"

#include <gtest/gtest.h>

using namespace zudavi;

TEST(ZozSystemUnit, PredefinedUnitsAndNames)
{
    struct Case
    {
        // A reference, so the checks run on the predefined unit itself and not on a copy.
        const ZozSystemUnit& unit;
        double scale;
        const char* abbreviated;
        const char* singular;
        // The plural names start with a capital letter and the singular ones do not; callers that
        // mix them will see the difference.
        const char* plural;
    };
    const Case kCases[] = {
        {ZozSystemUnit::mm, 0.1, "mm", "millimeter", "Millimeters"},
        {ZozSystemUnit::cm, 1.0, "cm", "centimeter", "Centimeters"},
        {ZozSystemUnit::dm, 10.0, "dm", "decimeter", "Decimeters"},
        {ZozSystemUnit::m, 100.0, "m", "meter", "Meters"},
        {ZozSystemUnit::km, 100000.0, "km", "kilometer", "Kilometers"},
        {ZozSystemUnit::Inch, 2.54, "in", "inch", "Inches"},
        {ZozSystemUnit::Foot, 30.48, "ft", "foot", "Feet"},
        {ZozSystemUnit::Yard, 91.44, "yd", "yard", "Yards"},
        {ZozSystemUnit::Mile, 160934.4, "mi", "mile", "Miles"},
    };
    // Moves along with the table, so row n must equal entry n of the predefined array and both
    // have to keep the same order.
    int index = 0;
    for (const Case& c : kCases) {
        EXPECT_EQ(c.unit.GetScaleFactor(), c.scale);
        EXPECT_EQ(c.unit.GetMultiplier(), 1.0);
        EXPECT_EQ(c.unit.GetScaleFactorAsString(true), c.abbreviated);
        EXPECT_EQ(c.unit.GetScaleFactorAsString(false), c.singular);
        EXPECT_EQ(c.unit.GetScaleFactorAsString_Plurial(), c.plural);
        // The array runs mm, cm, dm, m, km, Inch, Foot, Yard, Mile.
        EXPECT_EQ(ZozSystemUnit::sPredefinedUnits[index++], c.unit);
    }
    EXPECT_EQ(ZozSystemUnit(), ZozSystemUnit::cm);
    // A scale that is off by 5e-7 still finds its name. On the next line the scale is exact but
    // the multiplier is 2, and no name is found.
    EXPECT_EQ(ZozSystemUnit(10.0 + 5e-7, 1.0).GetScaleFactorAsString(true), "dm");
    EXPECT_EQ(ZozSystemUnit(10.0, 2.0).GetScaleFactorAsString(true), "custom unit");
    EXPECT_EQ(ZozSystemUnit(5.0, 1.0).GetScaleFactorAsString(false), "custom unit");
    EXPECT_EQ(ZozSystemUnit(5.0, 1.0).GetScaleFactorAsString_Plurial(), "Custom unit");
}

TEST(ZozSystemUnit, Equality)
{
    // These two checks bracket the tolerance: a difference of 9e-7 counts as equal and 1.1e-6 does
    // not.
    EXPECT_EQ(ZozSystemUnit(1.0, 1.0), ZozSystemUnit(1.0 + 9e-7, 1.0 - 9e-7));
    EXPECT_NE(ZozSystemUnit(1.0, 1.0), ZozSystemUnit(1.0 + 1.1e-6, 1.0));
    EXPECT_NE(ZozSystemUnit(1.0, 1.0), ZozSystemUnit(1.0, 2.0)); // the multiplier counts
    ZozSystemUnit copy(3.0, 4.0);
    copy = ZozSystemUnit::km;
    EXPECT_EQ(copy.GetScaleFactor(), 100000.0);
}

TEST(ZozSystemUnit, ConversionFactors)
{
    const double kEpsilon = 2.220446049250313e-16;
    // "To" divides this scale by the other, 1 / 100 = 0.01, and "From" divides the other way
    // round, 100 / 1 = 100.
    EXPECT_DOUBLE_EQ(ZozSystemUnit::cm.GetConversionFactorTo(ZozSystemUnit::m), 0.01);
    EXPECT_DOUBLE_EQ(ZozSystemUnit::cm.GetConversionFactorFrom(ZozSystemUnit::m), 100.0);
    EXPECT_DOUBLE_EQ(ZozSystemUnit::Inch.GetConversionFactorTo(ZozSystemUnit::cm), 2.54);
    // Multipliers take no part.
    EXPECT_EQ(ZozSystemUnit(1.0, 2.0).GetConversionFactorTo(ZozSystemUnit::cm), 1.0);
    // Only the dividend is kept away from zero, 0 becoming the negative epsilon.
    EXPECT_EQ(ZozSystemUnit(0.0, 1.0).GetConversionFactorTo(ZozSystemUnit::m), -kEpsilon / 100.0);
    // A dividend smaller in size than epsilon becomes epsilon and keeps its own sign, as this line
    // and the next show.
    EXPECT_EQ(ZozSystemUnit(1e-17, 1.0).GetConversionFactorTo(ZozSystemUnit::cm), kEpsilon);
    EXPECT_EQ(ZozSystemUnit(-1e-17, 1.0).GetConversionFactorTo(ZozSystemUnit::cm), -kEpsilon);
    // The divisor comes first and the dividend second: (4, 2) gives 2 / 4 = 0.5, and (2, 0) gives
    // the negative epsilon divided by 2.
    EXPECT_EQ(ZozSystemUnit::GetConversionFactor(2.0, 0.0), -kEpsilon / 2.0);
    EXPECT_EQ(ZozSystemUnit::GetConversionFactor(4.0, 2.0), 0.5);
    EXPECT_TRUE(ZozSystemUnit::DefaultConversionOptions.mScaleNonInheritingNodes);
    EXPECT_TRUE(ZozSystemUnit::DefaultConversionOptions.mScaleCameraClipPlanes);
}
