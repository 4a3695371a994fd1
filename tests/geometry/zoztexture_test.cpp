/*
 * Checks file, layered and procedural textures through their public calls. Mapping and texture use
 * exist in two forms, a value behind a getter and setter and an enum property with its own
 * numbering, and tables check the conversion both ways. Other tests cover the transform setters,
 * an equality that trims names and skips some values, what Copy and Reset touch, and how a layered
 * texture keeps a blend mode and an alpha for each connected texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozproceduraltexture.h"

using namespace zudavi;

namespace {

using Texture = zudavi_test::GeometryTest;
typedef ZozTexture T;

ZozDouble3 D3(double x, double y, double z)
{
    return ZozDouble3(x, y, z);
}

} // namespace

TEST_F(Texture, NewFileTextureHasItsDefaults)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "wood");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetMappingType(), T::eUV);
    // The mapping is held twice, as the member behind GetMappingType and as this property, and
    // both must start at UV.
    EXPECT_EQ(texture->CurrentMappingType.Get(), T::eUMT_UV);
    EXPECT_EQ(texture->TextureTypeUse.Get(), T::eColor6);
    EXPECT_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_TRUE(texture->Alpha.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_FALSE(texture->UVSet.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_EQ(texture->GetScaleU(), 1.0);
    EXPECT_EQ(texture->Scaling.Get()[2], 1.0);
    EXPECT_TRUE(texture->GetPremultiplyAlpha());
    EXPECT_EQ(texture->GetBlendMode(), T::eAdditive);
    EXPECT_EQ(texture->UVSet.Get(), "default");
    EXPECT_FALSE(texture->UseMaterial.Get());
    EXPECT_FALSE(texture->UseMipMap.Get());
    EXPECT_EQ(texture->GetUVScaling(), ZozVector2(1, 1));
    EXPECT_EQ(texture->GetUVTranslation(), ZozVector2(0, 0));
    // Or-ing the integers gives 0 only if each of them is 0, so one check covers the four sides.
    EXPECT_EQ(texture->GetCroppingLeft() | texture->GetCroppingRight() | texture->GetCroppingTop() |
                  texture->GetCroppingBottom(),
              0);
    EXPECT_EQ(texture->GetAlphaSource(), T::eNone);
    EXPECT_EQ(texture->GetPlanarMappingNormal(), T::ePlanarNormalX);
    EXPECT_EQ(texture->GetTextureType(), "TextureVideoClip");
    EXPECT_STREQ(texture->GetFileName(), "");
}

TEST_F(Texture, EnumLabelsAreTheFileWords)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    const char* const mapping[] = {"None",        "UV",          "Z",          "X",   "Y",   "Spherical",
                                   "Cylindrical", "Environment", "Projection", "Box", "Face"};
    // Asserted before the loop so that no label past the end of the list is asked for.
    ASSERT_EQ(texture->CurrentMappingType.GetEnumCount(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_STREQ(texture->CurrentMappingType.GetEnumValue(i), mapping[i]);
    const char* const use[] = {"Color",     "Spherical Reflection Map", "Sphere Map", "Shadow Map",
                               "Light Map", "Bump Map (NormalMap)"};
    ASSERT_EQ(texture->TextureTypeUse.GetEnumCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(texture->TextureTypeUse.GetEnumValue(i), use[i]);
    EXPECT_STREQ(texture->CurrentTextureBlendMode.GetEnumValue(3), "Modulate2");
    EXPECT_STREQ(texture->WrapModeV.GetEnumValue(1), "Clamp");
}

// The fields are ints, not enums, so that a row can hold a type outside the mapping range, such as
// 8; the cast happens at the call.
struct MappingCase
{
    int normal;
    int type;
    // Expected CurrentMappingType, which folds type and normal into one number: planar gives 2 for
    // normal X, 3 for Y and 1 for Z.
    int written;
    int member;
};

// SetMappingType with the planar normal already set: the value written, and the member read back from it.
const MappingCase kSetMappingCases[] = {
    {T::ePlanarNormalX, T::ePlanar, 2, T::ePlanar},
    {T::ePlanarNormalY, T::ePlanar, 3, T::ePlanar},
    {T::ePlanarNormalZ, T::ePlanar, 1, T::ePlanar},
    {0, T::eSpherical, 4, T::eSpherical},
    {0, T::eCylindrical, 5, T::eCylindrical},
    {0, T::eBox, 8, T::eBox},
    {0, T::eFace, 9, T::eFace},
    {0, T::eUV, 0, T::eUV},
    {0, T::eEnvironment, 6, T::eEnvironment},
    {0, T::eNull, 10, T::eNull},
    {0, 8, 10, T::eNull}, // above 7: no mapping, and the member ends as none
};

TEST_F(Texture, SetMappingTypeWritesTheUnifiedValue)
{
    for (const MappingCase& c : kSetMappingCases) {
        ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
        // The normal comes first because SetMappingType uses it to choose the planar value. The
        // texture is still UV mapped here, so this call leaves the property alone.
        texture->SetPlanarMappingNormal(T::EPlanarMappingNormal(c.normal));
        texture->SetMappingType(T::EMappingType(c.type));
        EXPECT_EQ(int(texture->CurrentMappingType.Get()), c.written) << c.type << "/" << c.normal;
        EXPECT_EQ(int(texture->GetMappingType()), c.member) << c.type << "/" << c.normal;
        EXPECT_EQ(int(texture->GetPlanarMappingNormal()), c.normal);
        texture->Destroy();
    }
}

// The opposite direction: value is written straight to the property, and the getters must then
// report type and normal. 7, 10 and the out-of-range 42 all end as eNull, so the member alone
// cannot tell which value was written.
struct UnifiedCase
{
    int value;
    int type;
    int normal; // -1: unchanged from its earlier Y
};

const UnifiedCase kUnifiedCases[] = {
    {0, T::eUV, -1},
    {1, T::ePlanar, T::ePlanarNormalZ},
    {2, T::ePlanar, T::ePlanarNormalX},
    {3, T::ePlanar, T::ePlanarNormalY},
    {4, T::eSpherical, -1},
    {5, T::eCylindrical, -1},
    {6, T::eEnvironment, -1},
    {7, T::eNull, -1},
    {8, T::eBox, -1},
    {9, T::eFace, -1},
    {10, T::eNull, -1},
    {42, T::eNull, -1},
};

TEST_F(Texture, WritingTheUnifiedValueUpdatesTheMembers)
{
    for (const UnifiedCase& c : kUnifiedCases) {
        ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
        // Y is not the default, which is X, so a row with -1 can tell an untouched normal from one
        // that was put back to its default.
        texture->SetPlanarMappingNormal(T::ePlanarNormalY);
        texture->CurrentMappingType.Set(T::EUnifiedMappingType(c.value));
        EXPECT_EQ(int(texture->GetMappingType()), c.type) << c.value;
        EXPECT_EQ(int(texture->GetPlanarMappingNormal()), c.normal < 0 ? int(T::ePlanarNormalY) : c.normal) << c.value;
        texture->Destroy();
    }
}

TEST_F(Texture, PlanarNormalRewritesOnlyAPlanarMapping)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    texture->SetMappingType(T::eSpherical);
    // With a spherical mapping the normal is remembered but the property stays as it is. The
    // stored Z takes effect once the mapping becomes planar and gives eUMT_XY, the plane at right
    // angles to Z.
    texture->SetPlanarMappingNormal(T::ePlanarNormalZ);
    EXPECT_EQ(texture->CurrentMappingType.Get(), T::eUMT_SPHERICAL);
    texture->SetMappingType(T::ePlanar);
    EXPECT_EQ(texture->CurrentMappingType.Get(), T::eUMT_XY);
    texture->SetPlanarMappingNormal(T::ePlanarNormalY);
    EXPECT_EQ(texture->CurrentMappingType.Get(), T::eUMT_XZ);
    // A normal outside the three leaves the property alone.
    texture->SetPlanarMappingNormal(T::EPlanarMappingNormal(7));
    EXPECT_EQ(texture->CurrentMappingType.Get(), T::eUMT_XZ);
}

TEST_F(Texture, UseMapsBothWays)
{
    // Indexed by the use being set. Uses 1 and 3 change places, as do 2 and 4, so applying the
    // table twice gives back 0 to 5: use 1 is stored as 3, and 3 reads as 1. Uses 6 and 7 are
    // stored as 0 and cannot be read back.
    const int stored[] = {0, 3, 4, 1, 2, 5, 0, 0};
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    for (int use = 0; use < 8; ++use) {
        texture->SetTextureUse(T::ETextureUse(use));
        EXPECT_EQ(int(texture->TextureTypeUse.Get()), stored[use]) << use;
    }
    // Reading: 1..5 through the table, anything else as 0.
    const int read[] = {0, 3, 4, 1, 2, 5, 0, 0};
    for (int value = 0; value < 8; ++value) {
        texture->TextureTypeUse.Set(T::ETextureUse6(value));
        EXPECT_EQ(int(texture->GetTextureUse()), read[value]) << value;
    }
    // A negative value must be caught before the table lookup, or it would index in front of the
    // array.
    texture->TextureTypeUse.Set(T::ETextureUse6(-1));
    EXPECT_EQ(texture->GetTextureUse(), T::eStandard);
}

TEST_F(Texture, TransformSettersFixTheThirdComponent)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    // Starting from 9 shows whether a setter writes the third component: SetScale(2, 3) must put 1
    // there and SetTranslation(2, 3) must put 0. From the defaults, a setter that skipped it would
    // go unnoticed.
    texture->Translation.Set(D3(9, 9, 9));
    texture->Scaling.Set(D3(9, 9, 9));
    texture->SetScale(2, 3);
    texture->SetTranslation(2, 3);
    texture->SetRotation(4, 5, 6);
    EXPECT_EQ(texture->Scaling.Get()[2], 1.0);
    EXPECT_EQ(texture->Translation.Get()[2], 0.0);
    EXPECT_EQ(texture->GetScaleV(), 3.0);
    EXPECT_EQ(texture->GetTranslationU(), 2.0);
    EXPECT_EQ(texture->GetRotationW(), 6.0);
    ZozVector4 v;
    EXPECT_EQ(texture->GetDefaultR(v), ZozVector4(4, 5, 6, 1));
    EXPECT_EQ(texture->GetDefaultS(v), ZozVector4(2, 3, 1, 1));
}

// Selects the change made to a pair of textures before they are compared; with eNothing the names
// alone decide.
enum EChange { eNothing, eTranslationZ, eScalingZ, eCropping, eTranslationX, eNaNAlpha, eUVScale, eWrap, eUse };

struct EqualityCase
{
    const char* left;
    const char* right;
    EChange change;
    bool equal;
};

// Names are compared after trailing digits and white space are cut, so Brick 002 equals Brick. The
// third component of translation and scaling and the wrap modes do not count, whereas cropping,
// the first translation component, default alpha, UV scaling and texture use do.
const EqualityCase kEqualityCases[] = {
    {"Brick", "Brick 002", eNothing, true}, {"Wood 12", "Wood3", eNothing, true},
    {"Wood", "Wood\t7 ", eNothing, true},   {"12", " 3", eNothing, true}, // names of digits only become empty
    {"Wood", "Wool", eNothing, false},      {"Brick", "Brick", eTranslationZ, true},
    {"Brick", "Brick", eScalingZ, true},    {"Brick", "Brick", eWrap, true},
    {"Brick", "Brick", eCropping, false},   {"Brick", "Brick", eTranslationX, false},
    {"Brick", "Brick", eNaNAlpha, false},   {"Brick", "Brick", eUVScale, false},
    {"Brick", "Brick", eUse, false},
};

TEST_F(Texture, EqualityComparesTrimmedNamesAndTheListedValues)
{
    for (const EqualityCase& c : kEqualityCases) {
        ZozFileTexture* a = ZozFileTexture::Create(mManager, c.left);
        ZozFileTexture* b = ZozFileTexture::Create(mManager, c.right);
        switch (c.change) {
        case eTranslationZ:
            // Set through the property because SetTranslation would force the third component back
            // to 0.
            b->Translation.Set(D3(0, 0, 5));
            break;
        case eScalingZ:
            b->Scaling.Set(D3(1, 1, 5));
            break;
        case eCropping:
            b->SetCropping(1, 0, 0, 0);
            break;
        case eTranslationX:
            b->SetTranslation(0.5, 0);
            break;
        case eNaNAlpha:
            // Both sides get NaN, which does not compare equal even to itself, so two textures set
            // alike still differ. With NaN on one side the row would not show this.
            a->SetDefaultAlpha(std::numeric_limits<double>::quiet_NaN());
            b->SetDefaultAlpha(std::numeric_limits<double>::quiet_NaN());
            break;
        case eUVScale:
            b->SetUVScaling(ZozVector2(2, 1));
            break;
        case eWrap:
            b->SetWrapMode(T::eClamp, T::eClamp);
            break;
        case eUse:
            b->SetTextureUse(T::eLightMap);
            break;
        case eNothing:
            break;
        }
        EXPECT_EQ(*a == *b, c.equal) << c.left << " / " << c.right << " change " << c.change;
        a->Destroy();
        b->Destroy();
    }
}

TEST_F(Texture, FileTextureEqualityAddsMaterialUseFileAndMediaNames)
{
    ZozFileTexture* a = ZozFileTexture::Create(mManager, "t");
    ZozFileTexture* b = ZozFileTexture::Create(mManager, "t");
    EXPECT_TRUE(a->SetFileName("/maps/wood.png"));
    EXPECT_TRUE(b->SetFileName("/maps/wood.png"));
    b->SetRelativeFileName("wood.png");
    EXPECT_TRUE(*a == *b); // the relative name does not count
    b->SetMediaName("Video::wood");
    EXPECT_FALSE(*a == *b);
    // With the media names equal again, the material use set next is the only difference left.
    a->SetMediaName("Video::wood");
    a->SetMaterialUse(ZozFileTexture::eModelMaterial);
    EXPECT_FALSE(*a == *b);
}

TEST_F(Texture, FileNamesRefuseEmptyAndKeepTheOld)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    EXPECT_TRUE(texture->SetFileName("../a;b c.png"));
    // A refused name returns false and leaves the earlier one in place, for null as for an empty
    // string.
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_FALSE(texture->SetFileName(nullptr));
    EXPECT_STREQ(texture->GetFileName(), "../a;b c.png"); // stored verbatim
    EXPECT_FALSE(texture->SetRelativeFileName(""));
    EXPECT_STREQ(texture->GetRelativeFileName(), "");
    texture->SetMaterialUse(ZozFileTexture::eDefaultMaterial);
    EXPECT_FALSE(texture->UseMaterial.Get());
    EXPECT_EQ(texture->GetMaterialUse(), ZozFileTexture::eDefaultMaterial);
    texture->SetMaterialUse(ZozFileTexture::eModelMaterial);
    EXPECT_TRUE(texture->UseMaterial.Get());
}

TEST_F(Texture, CopyKeepsItsOwnCroppingAndResetRestoresMembers)
{
    ZozFileTexture* source = ZozFileTexture::Create(mManager, "s");
    ZozFileTexture* copy = ZozFileTexture::Create(mManager, "c");
    source->SetCropping(1, 2, 3, 4);
    source->SetAlphaSource(T::eBlack);
    source->SetUVTranslation(ZozVector2(0.5, 0.25));
    source->SetFileName("/a.png");
    source->SetMediaName("Video::a");
    source->SetScale(2, 2);
    // 9 is neither the source's 1 nor the default 0, so the later reads can tell kept, copied and
    // reset cropping apart.
    copy->SetCropping(9, 9, 9, 9);
    copy->Copy(*source);
    EXPECT_EQ(copy->GetCroppingLeft(), 9);
    EXPECT_EQ(copy->GetAlphaSource(), T::eBlack);
    EXPECT_EQ(copy->GetUVTranslation(), ZozVector2(0.5, 0.25));
    EXPECT_STREQ(copy->GetFileName(), "/a.png");
    EXPECT_EQ(copy->GetMediaName(), "Video::a");
    EXPECT_EQ(copy->GetScaleU(), 2.0);

    copy->SetMappingType(T::eBox);
    // Afterwards the two forms of the mapping disagree: the getter says UV while the property
    // still says box. Code that needs them to match has to set the mapping again.
    copy->Reset();
    EXPECT_EQ(copy->GetCroppingLeft(), 0);
    EXPECT_EQ(copy->GetAlphaSource(), T::eNone);
    EXPECT_EQ(copy->GetMappingType(), T::eUV);
    EXPECT_EQ(copy->CurrentMappingType.Get(), T::eUMT_BOX); // properties are not reset
    EXPECT_EQ(copy->GetUVTranslation(), ZozVector2(0, 0));
}

TEST_F(Texture, LayeredTextureKeepsOneLayerPerSource)
{
    ZozLayeredTexture* layered = ZozLayeredTexture::Create(mManager, "layers");
    ZozFileTexture* textures[3];
    for (ZozFileTexture*& texture : textures) {
        texture = ZozFileTexture::Create(mManager, "t");
        // Connecting a texture as a source is what appends a layer, which starts as eNormal with
        // alpha 1.
        ASSERT_TRUE(layered->mRootProperty.ConnectSrcObject(texture));
    }
    ASSERT_EQ(layered->GetInputData().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Both variables start with values other than the expected ones, so a getter that returned
        // true without writing would be noticed.
        ZozLayeredTexture::EBlendMode mode = ZozLayeredTexture::eTranslucent;
        double alpha = 0;
        ASSERT_TRUE(layered->GetTextureBlendMode(i, mode));
        ASSERT_TRUE(layered->GetTextureAlpha(i, alpha));
        EXPECT_EQ(mode, ZozLayeredTexture::eNormal);
        EXPECT_EQ(alpha, 1.0);
    }
    ASSERT_TRUE(layered->SetTextureBlendMode(2, ZozLayeredTexture::eOverlay));
    ASSERT_TRUE(layered->SetTextureAlpha(2, 0.25));
    // Disconnecting the middle source drops its layer and moves the later one down: eOverlay and
    // 0.25, set at index 2, must now be found at index 1. An index kept across a disconnect can
    // therefore mean another layer.
    ASSERT_TRUE(layered->mRootProperty.DisconnectSrcObject(textures[1]));
    ASSERT_EQ(layered->GetInputData().GetCount(), 2);
    ZozLayeredTexture::EBlendMode mode = ZozLayeredTexture::eTranslucent;
    double alpha = 0;
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    ASSERT_TRUE(layered->GetTextureAlpha(1, alpha));
    EXPECT_EQ(mode, ZozLayeredTexture::eOverlay);
    EXPECT_EQ(alpha, 0.25);

    // A source that is not a texture changes nothing.
    ZozObject* other = ZozObject::Create(mManager, "other");
    layered->mRootProperty.ConnectSrcObject(other);
    EXPECT_EQ(layered->GetInputData().GetCount(), 2);
}

TEST_F(Texture, LayerSettersRefuseOutOfRange)
{
    ZozLayeredTexture* layered = ZozLayeredTexture::Create(mManager, "layers");
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "t");
    layered->mRootProperty.ConnectSrcObject(texture);
    EXPECT_FALSE(layered->SetTextureAlpha(0, 1.5));
    EXPECT_FALSE(layered->SetTextureAlpha(0, -0.1));
    // NaN is neither below 0 nor above 1, so a check for those two cases alone would accept it.
    // The upper bound itself is allowed, as the next call shows.
    EXPECT_FALSE(layered->SetTextureAlpha(0, std::nan("")));
    EXPECT_TRUE(layered->SetTextureAlpha(0, 1.0));
    EXPECT_FALSE(layered->SetTextureAlpha(1, 0.5));
    EXPECT_FALSE(layered->SetTextureBlendMode(-1, ZozLayeredTexture::eAdditive));
    EXPECT_FALSE(layered->SetTextureBlendMode(0, ZozLayeredTexture::EBlendMode(-2)));
    ZozLayeredTexture::EBlendMode mode;
    EXPECT_FALSE(layered->GetTextureBlendMode(1, mode));
    EXPECT_FALSE(layered->RemoveInputData(1));
    EXPECT_FALSE(layered->RemoveInputData(-1));
    EXPECT_EQ(layered->GetInputData().GetCount(), 1);
    EXPECT_TRUE(layered->RemoveInputData(0));
    EXPECT_EQ(layered->GetInputData().GetCount(), 0);
}

TEST_F(Texture, LayeredEqualityNeedsTheSameSourcesAndModes)
{
    ZozLayeredTexture* a = ZozLayeredTexture::Create(mManager, "L");
    // The trailing 2 is trimmed, so the names match and the sources and blend modes decide.
    ZozLayeredTexture* b = ZozLayeredTexture::Create(mManager, "L 2");
    ZozFileTexture* shared = ZozFileTexture::Create(mManager, "t");
    a->mRootProperty.ConnectSrcObject(shared);
    b->mRootProperty.ConnectSrcObject(shared);
    EXPECT_TRUE(*a == *b);
    b->SetTextureAlpha(0, 0.5);
    EXPECT_TRUE(*a == *b); // alphas do not count
    b->SetTextureBlendMode(0, ZozLayeredTexture::eScreen);
    EXPECT_FALSE(*a == *b);

    ZozLayeredTexture* copy = ZozLayeredTexture::Create(mManager, "C");
    // The test connects no source to this target, so the layer read at index 0 was brought over by
    // Copy.
    copy->Copy(*b);
    ZozLayeredTexture::EBlendMode mode;
    ASSERT_TRUE(copy->GetTextureBlendMode(0, mode));
    EXPECT_EQ(mode, ZozLayeredTexture::eScreen);
}

TEST_F(Texture, ProceduralTextureCarriesItsBlob)
{
    ZozProceduralTexture* texture = ZozProceduralTexture::Create(mManager, "p");
    EXPECT_EQ(texture->GetBlob().Size(), 0);
    ZozBlob blob("abc", 3);
    texture->SetBlob(blob);
    EXPECT_EQ(texture->GetBlob(), blob);
    ZozProceduralTexture* other = ZozProceduralTexture::Create(mManager, "p");
    // Both textures are named p and set up alike, so the blob alone makes them unequal.
    EXPECT_FALSE(*texture == *other);
    other->Copy(*texture);
    EXPECT_TRUE(*texture == *other);
    other->Reset();
    EXPECT_EQ(other->GetBlob().Size(), 0);
}
