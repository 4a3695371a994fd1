/*
 * Checks the page of properties a light starts with, its defaults and enum lists, and which
 * connected source it reports as its shadow texture. The first test walks the sibling chain of the
 * light's top-level properties in step with kLightProperties, so the order of that table is
 * checked as strictly as its names, types and animatable flags. The second test builds up
 * connections step by step on one light, and each expectation depends on the sources connected
 * before it.
 */
#include "zudavi/scenegraph/zozlight.h"

#include <gtest/gtest.h>

#include <vector>

#include "node_fixture.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace {

// Puts the three components in a vector so that one EXPECT_EQ compares them exactly and prints
// them all when it fails.
std::vector<double> Xyz(const ZozDouble3& v)
{
    return {v[0], v[1], v[2]};
}

class ZozLightTest : public zudavi_test::NodeTest
{
};

struct LightRow
{
    const char* name;
    // Held by address, so the table copies no type object; the test dereferences it to compare.
    const ZozDataType* type;
    bool animatable;
};

// Rows follow the expected sibling order, so a property inserted in the light needs its row at the
// same place, or every later row is compared with the wrong property. EnableBarnDoor is the only
// bool here expected to be animatable.
const LightRow kLightProperties[] = {
    {"Color", &ZozColor3DT, true},
    {"LightType", &ZozEnumDT, false},
    {"CastLightOnObject", &ZozBoolDT, false},
    {"DrawVolumetricLight", &ZozBoolDT, false},
    {"DrawGroundProjection", &ZozBoolDT, false},
    {"DrawFrontFacingVolumetricLight", &ZozBoolDT, false},
    {"Intensity", &ZozDoubleDT, true},
    {"InnerAngle", &ZozDoubleDT, true},
    {"OuterAngle", &ZozDoubleDT, true},
    {"Fog", &ZozDoubleDT, true},
    {"DecayType", &ZozEnumDT, false},
    {"DecayStart", &ZozDoubleDT, true},
    {"FileName", &ZozStringDT, false},
    {"EnableNearAttenuation", &ZozBoolDT, false},
    {"NearAttenuationStart", &ZozDoubleDT, true},
    {"NearAttenuationEnd", &ZozDoubleDT, true},
    {"EnableFarAttenuation", &ZozBoolDT, false},
    {"FarAttenuationStart", &ZozDoubleDT, true},
    {"FarAttenuationEnd", &ZozDoubleDT, true},
    {"CastShadows", &ZozBoolDT, false},
    {"ShadowColor", &ZozColor3DT, true},
    {"AreaLightShape", &ZozEnumDT, false},
    {"LeftBarnDoor", &ZozFloatDT, true},
    {"RightBarnDoor", &ZozFloatDT, true},
    {"TopBarnDoor", &ZozFloatDT, true},
    {"BottomBarnDoor", &ZozFloatDT, true},
    {"EnableBarnDoor", &ZozBoolDT, true},
};

} // namespace

TEST_F(ZozLightTest, PropertiesAndDefaults)
{
    // The checks run on the second light, so the page and defaults must hold for more than the
    // first instance of the class.
    New<ZozLight>("first");
    ZozLight* light = New<ZozLight>("light");
    EXPECT_EQ(light->GetAttributeType(), ZozNodeAttribute::eLight);
    EXPECT_STREQ(light->GetTypeName(), "Light");
    ZozStringList flags = light->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "Light");
    // "Color" is the attribute's own and stays first; the light adds 26 after it.
    ZozPropertyHandle child = light->mRootProperty.GetPropertyHandle().GetChild();
    for (const LightRow& row : kLightProperties) {
        // Stops the test when the page ends early, before a name is read through an invalid
        // handle.
        ASSERT_TRUE(child.Valid()) << row.name;
        EXPECT_STREQ(child.GetName(), row.name);
        ZozProperty property(child);
        EXPECT_EQ(property.GetPropertyDataType(), *row.type) << row.name;
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eAnimatable), row.animatable) << row.name;
        child = child.GetSibling();
    }
    // After 27 rows the chain must be used up; an extra property at the end fails here.
    EXPECT_FALSE(child.Valid());
    EXPECT_EQ(Xyz(light->Color.Get()), Xyz(ZozDouble3(1, 1, 1)));
    EXPECT_EQ(light->LightType.Get(), ZozLight::ePoint);
    EXPECT_EQ(light->Intensity.Get(), 100.0);
    EXPECT_EQ(light->OuterAngle.Get(), 45.0);
    EXPECT_EQ(light->Fog.Get(), 50.0);
    EXPECT_EQ(light->DecayType.Get(), ZozLight::eNone);
    EXPECT_FALSE(light->CastShadows.Get());
    EXPECT_EQ(light->AreaLightShape.Get(), ZozLight::eRectangle);
    EXPECT_FALSE(light->EnableBarnDoor.Get());
    for (ZozPropertyT<float>* door :
         {&light->LeftBarnDoor, &light->RightBarnDoor, &light->TopBarnDoor, &light->BottomBarnDoor}) {
        // The value is a float, while the limits are compared as doubles.
        EXPECT_EQ(door->Get(), 20.0f);
        EXPECT_EQ(door->GetMinLimit(), -90.0);
        EXPECT_EQ(door->GetMaxLimit(), 90.0);
    }
    const char* const kTypes[] = {"Point Light", "Infinite Light", "Spot Light", "Area Light", "Volume Light"};
    ASSERT_EQ(light->LightType.GetEnumCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(light->LightType.GetEnumValue(i), kTypes[i]);
    ASSERT_EQ(light->DecayType.GetEnumCount(), 4);
    EXPECT_STREQ(light->DecayType.GetEnumValue(3), "Cubic");
    ASSERT_EQ(light->AreaLightShape.GetEnumCount(), 2);
    EXPECT_STREQ(light->AreaLightShape.GetEnumValue(1), "Sphere");

    // One "Color": what attribute code writes, the light reads.
    ZozNodeAttribute* attribute = light;
    // Written through the base pointer: a second Color declared in the light would still read 1,
    // 1, 1. Three different values also reveal swapped components.
    attribute->Color.Set(ZozDouble3(0.5, 0.25, 0.125));
    EXPECT_EQ(Xyz(light->Color.Get()), Xyz(ZozDouble3(0.5, 0.25, 0.125)));
}

TEST_F(ZozLightTest, ShadowTextures)
{
    ZozLight* light = New<ZozLight>("light");
    EXPECT_EQ(light->GetShadowTexture(), nullptr);
    // Other sources are not textures.
    light->mRootProperty.ConnectSrcObject(ZozObject::Create(mManager, "plain"));
    EXPECT_EQ(light->GetShadowTexture(), nullptr);
    ZozTexture* first = ZozTexture::Create(mManager, "first");
    ZozTexture* second = ZozTexture::Create(mManager, "second");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(light->SetShadowTexture(first));
    // A second texture is added beside the first instead of replacing it.
    EXPECT_TRUE(light->SetShadowTexture(second));
    EXPECT_TRUE(light->mRootProperty.IsConnectedSrcObject(first));
    // The sources are now the plain object, first and second, in that order; the getter passes
    // over the plain one and returns the earliest texture.
    EXPECT_EQ(light->GetShadowTexture(), first);
    EXPECT_FALSE(light->SetShadowTexture(nullptr));
}
