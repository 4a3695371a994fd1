/*
 * Checks the light settings, a plain value object that needs no manager: ambient colour, fog,
 * shadow intensity and a list of shadow planes. The setters limit fog distances and shadow
 * intensity, and the fog start and end depend on each other, so the order of the calls matters.
 * Planes are reached by index through pointers into the list, and assigning one object to another
 * gives the target planes of its own.
 */
#include "zudavi/scenegraph/zozgloballightsettings.h"

#include <gtest/gtest.h>

#include "zudavi/base/zozstatus.h"

using namespace zudavi;

TEST(ZozGlobalLightSettings, Defaults)
{
    ZozGlobalLightSettings settings;
    EXPECT_EQ(settings.GetAmbientColor(), ZozColor(0.4, 0.4, 0.4, 0.0));
    EXPECT_FALSE(settings.GetFogEnable());
    EXPECT_EQ(settings.GetFogColor(), ZozColor(1.0, 1.0, 1.0, 0.0));
    EXPECT_EQ(settings.GetFogMode(), ZozGlobalLightSettings::eLinear);
    EXPECT_EQ(settings.GetFogStart(), 0.3);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
    EXPECT_EQ(settings.GetFogDensity(), 0.002);
    EXPECT_FALSE(settings.GetShadowEnable());
    EXPECT_EQ(settings.GetShadowIntensity(), 0.0);
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

TEST(ZozGlobalLightSettings, FogAndShadowValuesAreClamped)
{
    // Three values to set and the three that are expected to be stored.
    struct Case
    {
        double start;
        double end;
        double intensity;
        double storedStart;
        double storedEnd;
        double storedIntensity;
    };
    // The end is set first, then the start, then the intensity.
    const Case kCases[] = {
        {2000, 1000, 500, 1000, 1000, 300}, {-5, 1000, -1, 0, 1000, 0},
        {10, 0.1, 300, 0.3, 0.3, 300},      {0, 50, 0, 0, 50, 0},
        {49.5, 50, 12.5, 49.5, 50, 12.5},
    };
    // Setting 2000, 1000 and 500 stores the end 1000, cuts the start to 1000 and the intensity to
    // 300. A start of -5 and an intensity of -1 both become 0.
    for (const Case& c : kCases) {
        // New settings for each case, because the default start of 0.3 takes part in the result:
        // an end of 0.1 is raised to 0.3, and a later start of 10 is then cut to that end.
        ZozGlobalLightSettings settings;
        settings.SetFogEnd(c.end);
        settings.SetFogStart(c.start);
        settings.SetShadowIntensity(c.intensity);
        EXPECT_EQ(settings.GetFogStart(), c.storedStart) << c.start << " " << c.end;
        EXPECT_EQ(settings.GetFogEnd(), c.storedEnd) << c.start << " " << c.end;
        EXPECT_EQ(settings.GetShadowIntensity(), c.storedIntensity) << c.intensity;
    }
}

TEST(ZozGlobalLightSettings, ShadowPlanes)
{
    ZozGlobalLightSettings settings;
    ZozStatus status;
    EXPECT_EQ(settings.GetShadowPlane(0, &status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    // Adding returns the index of the new plane, here 0.
    EXPECT_EQ(settings.AddShadowPlane(ZozGlobalLightSettings::ShadowPlane()), 0);
    ZozGlobalLightSettings::ShadowPlane* plane = settings.GetShadowPlane(0, &status);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    EXPECT_TRUE(plane->mEnable);
    EXPECT_EQ(plane->mOrigin, ZozVector4(0, 0, 0, 0));
    EXPECT_EQ(plane->mNormal, ZozVector4(0, 1, 0, 0));
    // The pointer leads to the stored plane, so this write is seen by the next lookup without a
    // setter.
    plane->mOrigin = ZozVector4(1, 2, 3, 0);
    EXPECT_EQ(settings.GetShadowPlane(0)->mOrigin, ZozVector4(1, 2, 3, 0));
    EXPECT_EQ(settings.GetShadowPlane(-1), nullptr);
    EXPECT_EQ(settings.GetShadowPlane(1), nullptr);

    // Assignment copies every field and resizes the plane list to the source's.
    ZozGlobalLightSettings source;
    for (int i = 0; i < 3; ++i) {
        ZozGlobalLightSettings::ShadowPlane p;
        p.mOrigin = ZozVector4(i, 0, 0, 0);
        // Only the middle plane is disabled, so a flag copied to the wrong plane would be noticed.
        p.mEnable = i != 1;
        EXPECT_EQ(source.AddShadowPlane(p), i);
    }
    source.SetFogEnable(true);
    // A mode cast from 7 is kept and copied unchanged.
    source.SetFogMode(ZozGlobalLightSettings::EFogMode(7));
    source.SetAmbientColor(ZozColor(0.1, 0.2, 0.3, 1));
    settings = source;
    ASSERT_EQ(settings.GetShadowPlaneCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(settings.GetShadowPlane(i)->mOrigin, ZozVector4(i, 0, 0, 0));
        EXPECT_EQ(settings.GetShadowPlane(i)->mEnable, i != 1);
    }
    // Different addresses: later changes to one object's planes do not reach the other.
    EXPECT_NE(settings.GetShadowPlane(0), source.GetShadowPlane(0));
    EXPECT_TRUE(settings.GetFogEnable());
    EXPECT_EQ(settings.GetFogMode(), 7);
    EXPECT_EQ(settings.GetAmbientColor(), ZozColor(0.1, 0.2, 0.3, 1));
    // Assigning the object to itself must not empty the plane list before it is read.
    settings = settings;
    EXPECT_EQ(settings.GetShadowPlaneCount(), 3);

    settings.RestoreDefaultSettings();
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
    EXPECT_FALSE(settings.GetFogEnable());
    source.RemoveAllShadowPlanes();
    EXPECT_EQ(source.GetShadowPlaneCount(), 0);
}
