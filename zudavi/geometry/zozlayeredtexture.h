#pragma once
// A texture that combines the textures connected to it as sources, one layer each, in connection order, every
// layer with a blend mode and an alpha.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zoztexture.h"

namespace zudavi {

class ZozLayeredTexture : public ZozTexture
{
    ZOZOBJECT_DECLARE(ZozLayeredTexture, ZozTexture)

public:
    // The numbering of the texture layer element's blend mode.
    enum EBlendMode : int32_t {
        eTranslucent,
        eAdditive,
        eModulate,
        eModulate2,
        eOver,
        eNormal,
        eDissolve,
        eDarken,
        eColorBurn,
        eLinearBurn,
        eDarkerColor,
        eLighten,
        eScreen,
        eColorDodge,
        eLinearDodge,
        eLighterColor,
        eSoftLight,
        eHardLight,
        eVividLight,
        eLinearLight,
        ePinLight,
        eHardMix,
        eDifference,
        eExclusion,
        eSubtract,
        eDivide,
        eHue,
        eSaturation,
        eColor,
        eLuminosity,
        eOverlay,
        eBlendModeCount
    };

    struct InputData
    {
        EBlendMode mBlendMode;
        // Within [0, 1].
        double mAlpha;
    };

    ZozObject& Copy(const ZozObject& other) override;
    // Keeps one layer entry per connected texture source.
    bool ConnectNotify(const ZozConnectEvent& event) override;

    // False, changing nothing, for an index outside the layers or a negative mode.
    bool SetTextureBlendMode(int index, EBlendMode mode);
    bool GetTextureBlendMode(int index, EBlendMode& mode) const;
    // Alphas outside [0, 1], and NaN, are refused.
    bool SetTextureAlpha(int index, double alpha);
    bool GetTextureAlpha(int index, double& alpha) const;
    // False, changing nothing, for an index outside the layers.
    bool RemoveInputData(int index);

    // The layers, for the writers.
    const ZozArray<InputData>& GetInputData() const { return mInputData; }
    // The layers as given, for the readers: connections later keep them in step as usual.
    void SetInputData(const ZozArray<InputData>& inputs) { mInputData = inputs; }

    // The same texture sources by index with the same blend modes (alphas do not count), then the texture's
    // equality.
    bool operator==(const ZozLayeredTexture& other) const;
    bool operator!=(const ZozLayeredTexture& other) const { return !(*this == other); }

protected:
    ZozLayeredTexture(ZozManager& manager, const char* name);
    ~ZozLayeredTexture() override;

    ZozArray<InputData> mInputData;
};

} // namespace zudavi
