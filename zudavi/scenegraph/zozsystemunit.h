#pragma once
// A linear unit: centimetres per unit plus a multiplier that applies to node
// scaling only. A plain value of two doubles; the nine predefined units are
// constant-initialised, so they are valid before any dynamic initialiser runs.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozSystemUnit
{
public:
    struct ConversionOptions
    {
        bool mScaleNonInheritingNodes;
        bool mScaleLimits;
        bool mScaleClusters;
        bool mScaleLightIntensity;
        bool mScalePhotometricProperties;
        bool mScaleCameraClipPlanes;
    };

    // Centimetres.
    constexpr ZozSystemUnit() : mScaleFactor(1.0), mMultiplier(1.0) {}
    constexpr ZozSystemUnit(double scaleFactor, double multiplier) : mScaleFactor(scaleFactor), mMultiplier(multiplier)
    {
    }
    constexpr ZozSystemUnit(const ZozSystemUnit& other) = default;
    constexpr ZozSystemUnit& operator=(const ZozSystemUnit& other) = default;
    ~ZozSystemUnit() = default;

    static const ZozSystemUnit mm;
    static const ZozSystemUnit cm;
    static const ZozSystemUnit dm;
    static const ZozSystemUnit m;
    static const ZozSystemUnit km;
    static const ZozSystemUnit Inch;
    static const ZozSystemUnit Foot;
    static const ZozSystemUnit Mile;
    static const ZozSystemUnit Yard;
    // Nine entries, no terminator: mm, cm, dm, m, km, Inch, Foot, Yard, Mile.
    static const ZozSystemUnit* const sPredefinedUnits;
    static constexpr int sPredefinedUnitCount = 9;
    static const ConversionOptions DefaultConversionOptions;

    double GetScaleFactor() const { return mScaleFactor; }
    double GetMultiplier() const { return mMultiplier; }

    // Multiply a length in this unit by the result to express it in target. Multipliers take no part.
    double GetConversionFactorTo(const ZozSystemUnit& target) const;
    double GetConversionFactorFrom(const ZozSystemUnit& source) const;
    // Two raw scale factors; only the dividend (the source) is kept away from zero.
    static double GetConversionFactor(double targetFactor, double sourceFactor);

    // "custom unit" when the unit matches no predefined one.
    ZozString GetScaleFactorAsString(bool abbreviated) const;
    ZozString GetScaleFactorAsString_Plurial() const;

    // Scale factors and multipliers each within 1e-6.
    bool operator==(const ZozSystemUnit& other) const;
    bool operator!=(const ZozSystemUnit& other) const { return !(*this == other); }

private:
    double mScaleFactor;
    double mMultiplier;
};

} // namespace zudavi
