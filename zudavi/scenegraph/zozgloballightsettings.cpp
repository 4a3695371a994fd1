/*
 * Keeps the lighting options in one separately allocated Members block that the object owns for
 * its whole life. Construction and RestoreDefaultSettings both go through SetDefaults, so a new
 * object equals a restored one. Most accessors are plain reads and writes. The fog start and end
 * limit each other, so the order of those two calls matters.
 */
#include "zudavi/scenegraph/zozgloballightsettings.h"

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"

namespace zudavi {

namespace {

constexpr double kMaxShadowIntensity = 300.0;

} // namespace

struct ZozGlobalLightSettings::Members
{
    // The fields below have no initializers for the plain types, so SetDefaults must assign each
    // one; a field missed there would start out undefined.
    Members() { SetDefaults(); }

    void SetDefaults()
    {
        mAmbientColor = ZozColor(0.4, 0.4, 0.4, 0.0);
        mFogEnable = false;
        mFogColor = ZozColor(1.0, 1.0, 1.0, 0.0);
        mFogMode = eLinear;
        mFogStart = 0.3;
        mFogEnd = 1000.0;
        mFogDensity = 0.002;
        mShadowEnable = false;
        mShadowIntensity = 0.0;
        // A restore removes the shadow planes as well, rather than resetting each of them.
        mShadowPlanes.Clear();
    }

    ZozColor mAmbientColor;
    bool mFogEnable;
    ZozColor mFogColor;
    EFogMode mFogMode;
    double mFogStart;
    double mFogEnd;
    double mFogDensity;
    bool mShadowEnable;
    double mShadowIntensity;
    ZozArray<ShadowPlane> mShadowPlanes;
};

// An enabled plane through the origin facing up along +Y, with the fourth component 0 in both
// vectors.
ZozGlobalLightSettings::ShadowPlane::ShadowPlane() : mEnable(true), mOrigin(0, 0, 0, 0), mNormal(0, 1, 0, 0) {}

ZozGlobalLightSettings::ZozGlobalLightSettings() : mMembers(ZozNew<Members>()) {}

ZozGlobalLightSettings::~ZozGlobalLightSettings() = default;

ZozGlobalLightSettings& ZozGlobalLightSettings::operator=(const ZozGlobalLightSettings& other)
{
    // Each object owns its own block, so equal owners mean self-assignment.
    if (mMembers == other.mMembers)
        return *this;
    // The array assignment sizes the plane list to the other's count and copies the planes.
    *mMembers = *other.mMembers;
    return *this;
}

void ZozGlobalLightSettings::RestoreDefaultSettings()
{
    mMembers->SetDefaults();
}

void ZozGlobalLightSettings::SetAmbientColor(ZozColor color)
{
    mMembers->mAmbientColor = color;
}

ZozColor ZozGlobalLightSettings::GetAmbientColor() const
{
    return mMembers->mAmbientColor;
}

void ZozGlobalLightSettings::SetFogEnable(bool enable)
{
    mMembers->mFogEnable = enable;
}

bool ZozGlobalLightSettings::GetFogEnable() const
{
    return mMembers->mFogEnable;
}

void ZozGlobalLightSettings::SetFogColor(ZozColor color)
{
    mMembers->mFogColor = color;
}

ZozColor ZozGlobalLightSettings::GetFogColor() const
{
    return mMembers->mFogColor;
}

void ZozGlobalLightSettings::SetFogMode(EFogMode mode)
{
    mMembers->mFogMode = mode;
}

ZozGlobalLightSettings::EFogMode ZozGlobalLightSettings::GetFogMode() const
{
    return mMembers->mFogMode;
}

void ZozGlobalLightSettings::SetFogDensity(double density)
{
    mMembers->mFogDensity = density;
}

double ZozGlobalLightSettings::GetFogDensity() const
{
    return mMembers->mFogDensity;
}

void ZozGlobalLightSettings::SetFogStart(double start)
{
    // Checked against the end stored now. With the default end of 1000, a start of 1500 becomes
    // 1000 and -5 becomes 0. To move the range to 2000..3000, set the end first, or the start
    // stops at 1000.
    if (start > mMembers->mFogEnd)
        mMembers->mFogStart = mMembers->mFogEnd;
    else if (start < 0.0)
        mMembers->mFogStart = 0.0;
    else
        mMembers->mFogStart = start;
}

double ZozGlobalLightSettings::GetFogStart() const
{
    return mMembers->mFogStart;
}

void ZozGlobalLightSettings::SetFogEnd(double end)
{
    // With a start of 0.3, an end of 0.1 is stored as 0.3. The start itself is not moved, which
    // keeps start <= end.
    mMembers->mFogEnd = end < mMembers->mFogStart ? mMembers->mFogStart : end;
}

double ZozGlobalLightSettings::GetFogEnd() const
{
    return mMembers->mFogEnd;
}

void ZozGlobalLightSettings::SetShadowEnable(bool enable)
{
    mMembers->mShadowEnable = enable;
}

bool ZozGlobalLightSettings::GetShadowEnable() const
{
    return mMembers->mShadowEnable;
}

void ZozGlobalLightSettings::SetShadowIntensity(double intensity)
{
    // For example, 450 is stored as 300 and -1 as 0.
    if (intensity < 0.0)
        intensity = 0.0;
    else if (intensity > kMaxShadowIntensity)
        intensity = kMaxShadowIntensity;
    mMembers->mShadowIntensity = intensity;
}

double ZozGlobalLightSettings::GetShadowIntensity() const
{
    return mMembers->mShadowIntensity;
}

int ZozGlobalLightSettings::GetShadowPlaneCount() const
{
    return mMembers->mShadowPlanes.GetCount();
}

ZozGlobalLightSettings::ShadowPlane* ZozGlobalLightSettings::GetShadowPlane(int index, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (index < 0 || index >= mMembers->mShadowPlanes.GetCount()) {
        if (status)
            status->SetCode(ZozStatus::eIndexOutOfRange);
        return nullptr;
    }
    // Points into the list itself, so edits take effect at once. Fetch it again after planes are
    // added, cleared or assigned.
    return &mMembers->mShadowPlanes[index];
}

int ZozGlobalLightSettings::AddShadowPlane(ShadowPlane plane)
{
    return mMembers->mShadowPlanes.Add(plane);
}

void ZozGlobalLightSettings::RemoveAllShadowPlanes()
{
    mMembers->mShadowPlanes.Clear();
}

} // namespace zudavi
