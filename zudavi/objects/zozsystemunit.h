#pragma once
// A linear unit: centimetres per unit plus a multiplier that applies to node
// scaling only. A plain value of two doubles; the nine predefined units are
// constant-initialised, so they are valid before any dynamic initialiser runs.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozAMatrix;
class ZozAnimCurveNode;
class ZozNode;
class ZozScene;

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

    // Defined in zudavi/sceneops/zozsystemunitconversion.cpp, with every step below: they scale curves and clusters.
    // Converts the scene from the unit of its global settings to this one and records both units there.
    void ConvertScene(ZozScene* scene, const ConversionOptions& options = DefaultConversionOptions) const;
    // For a scene whose top node is a root the root-node utility inserted: that root's scaling carries the
    // conversion, the nodes below keep their transforms.
    void ConvertScene(ZozScene* scene, ZozNode* zozRoot,
                      const ConversionOptions& options = DefaultConversionOptions) const;
    // The subtree under root, from sourceUnit to this unit; the settings are not touched.
    void ConvertChildren(ZozNode* root, const ZozSystemUnit& sourceUnit,
                         const ConversionOptions& options = DefaultConversionOptions) const;

    // The steps of a conversion, each with the conversion factor F. Null entries in lists are skipped.
    void ApplyMultiplier(ZozNode* root, bool subChildren) const;
    void ConvertSTProperties(const ZozArray<ZozNode*>& nodes, double factor) const;
    void ConvertSProperty(const ZozArray<ZozNode*>& nodes, double factor) const;
    void ConvertAnimCurveNode(const ZozArray<ZozAnimCurveNode*>& curveNodes, double factor) const;
    void AdjustPivots(ZozNode* node, double factor, const ZozAMatrix& originalLocal) const;
    void AdjustPoses(ZozScene* scene, double factor) const;
    void AdjustLimits(ZozNode* node, double factor) const;
    void AdjustCluster(ZozNode* node, double factor) const;
    void AdjustLightIntensity(ZozNode* node, double factor) const;
    void AdjustPhotometricLightProperties(ZozNode* node, double factor) const;
    void AdjustCameraClipPlanes(ZozNode* node, double factor) const;
    void ConvertChildren(ZozNode* root, const ZozSystemUnit& sourceUnit, bool subChildrenOnly,
                         const ConversionOptions& options) const;

private:
    double mScaleFactor;
    double mMultiplier;
};

} // namespace zudavi
