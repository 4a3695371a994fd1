#pragma once
// A scene's scene-wide lighting options: ambient colour, fog and shadows with their shadow planes. A plain
// object that its scene owns; only the older file generations read and write it. The setters keep the fog
// start within 0..end and the shadow intensity within 0..300.

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/objects/zozcolor.h"

namespace zudavi {

class ZozStatus;

class ZozGlobalLightSettings
{
public:
    // Stored and written as given; the values carry no meaning here.
    enum EFogMode : int { eLinear = 0, eExponential = 1, eExponentialSquareRoot = 2 };

    struct ShadowPlane
    {
        ShadowPlane();
        bool mEnable;
        ZozVector4 mOrigin;
        ZozVector4 mNormal;
    };

    ZozGlobalLightSettings();
    ZozGlobalLightSettings(const ZozGlobalLightSettings&) = delete;
    ZozGlobalLightSettings& operator=(const ZozGlobalLightSettings& other);
    virtual ~ZozGlobalLightSettings();

    void RestoreDefaultSettings();

    void SetAmbientColor(ZozColor color);
    ZozColor GetAmbientColor() const;

    void SetFogEnable(bool enable);
    bool GetFogEnable() const;
    void SetFogColor(ZozColor color);
    ZozColor GetFogColor() const;
    void SetFogMode(EFogMode mode);
    EFogMode GetFogMode() const;
    void SetFogDensity(double density);
    double GetFogDensity() const;
    // Above the current end stores the end; below 0 stores 0.
    void SetFogStart(double start);
    double GetFogStart() const;
    // Never below the current start.
    void SetFogEnd(double end);
    double GetFogEnd() const;

    void SetShadowEnable(bool enable);
    bool GetShadowEnable() const;
    // Clamped to 0..300.
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const;

    int GetShadowPlaneCount() const;
    // Changeable in place; null with code 4 outside 0..count-1.
    ShadowPlane* GetShadowPlane(int index, ZozStatus* status = nullptr);
    // The new plane's index.
    int AddShadowPlane(ShadowPlane plane);
    void RemoveAllShadowPlanes();

private:
    struct Members;

    ZozOwned<Members> mMembers;
};

} // namespace zudavi
