// The material, file-texture and texture-channel handles on a scene made in memory: the getters of Phong and
// Lambert materials with their lines, the 17 channels by name, the texture setters by their flags, the opaque
// texture pointers, and the handles that hold nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host_api/exposescene.h"
#include "host_api/exposesurfacematerial.h"
#include "host_api/exposezozfiletexture.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Runs the call with googletest's stdout capture switched on and returns the text it printed;
// results of the call itself come out through variables the lambda captures by reference.
// Googletest allows one stdout capture at a time and aborts on a second, so a call passed in here
// must not use Printed or SourcesOf itself.
template <typename Call> std::string Printed(Call&& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

// Gives each test a fresh scene with one node, two materials and a file texture, none of them
// connected to each other. Tests act through the host functions and check the result either
// through the host getters or on the zudavi objects underneath. Only the scene handle is destroyed
// at the end, so a test that makes a second scene handle has to destroy that one itself.
class HostMaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Materials");
        // Tests look this node up by the name "Holder", so the name here and in those lookups must
        // change together.
        mNode = ZozNode::Create(scene, "Holder");
        scene->GetRootNode()->AddChild(mNode);
        // The false keeps the scene handle from redirecting standard output to its capture file.
        // With true, the lines would go to that file and Printed could not compare them.
        mHandle = new ExposeScene(scene, false, manager);
        // Writable arrays can be passed to a char* parameter, which a string literal cannot.
        char phong[] = "Shiny";
        char lambert[] = "Matte";
        char texture[] = "Wood";
        EXPECT_EQ(Printed([&] {
                      mPhong = ExposeSurfaceMaterialPhong_New(mHandle, phong);
                      mLambert = ExposeSurfaceMaterialLambert_New(mHandle, lambert);
                      mTexture = ExposeZozFileTexture_New(mHandle, texture);
                  }),
                  "");
        // A fatal failure here makes googletest skip the test body but still run TearDown, so the
        // tests may use the three handles without checking them again.
        ASSERT_TRUE(mPhong && mLambert && mTexture);
        // A non-null handle is not enough: the New functions also return a handle when they could
        // make no material, as the test of empty handles shows. EnginePhong relies on this check.
        ASSERT_TRUE(mPhong->GetZozSurfaceMaterial() && mLambert->GetZozSurfaceMaterial());
    }
    void TearDown() override
    {
        // Destroying the scene handle prints a success line; Printed swallows it and the text is
        // dropped, so it does not mix with the test report.
        Printed([&] { ExposeScene_Destroy(mHandle); });
    }

    // What a host does: the creating handles passed where a material handle is taken.
    ExposeSurfaceMaterial* Phong() const { return mPhong; }
    ExposeSurfaceMaterial* Lambert() const { return mLambert; }
    // The downcast is valid because mPhong comes from ExposeSurfaceMaterialPhong_New and SetUp has
    // checked that it holds a material. Going around the host getters lets a test see the stored
    // value itself.
    ZozSurfacePhong* EnginePhong() const { return static_cast<ZozSurfacePhong*>(mPhong->GetZozSurfaceMaterial()); }
    ZozFileTexture* EngineTexture() const { return mTexture->GetFileTexture(); }
    // Counts the textures connected to one channel. A channel the material lacks counts as 0 and
    // prints an error line, which Printed discards here, so callers can loop over channels without
    // caring which exist. It captures stdout itself and so cannot be called inside Printed.
    int SourcesOf(ExposeSurfaceMaterial* material, int channel)
    {
        int count = -1;
        Printed([&] {
            count = ExposeZozProperty_GetTextureSrcObjectCount(ExposeSurfMat_GetPropertyAt(material, channel));
        });
        return count;
    }

    ExposeScene* mHandle = nullptr;
    ZozNode* mNode = nullptr;
    ExposeSurfaceMaterialPhong* mPhong = nullptr;
    ExposeSurfaceMaterialLambert* mLambert = nullptr;
    ExposeZozFileTexture* mTexture = nullptr;
};

// Values such as -1, 7.5 and -2 lie outside 0 to 1, so a clamp anywhere on the way would show. All
// the numbers are sums of powers of two, for example 0.0625 = 1/16, and therefore survive float to
// double and back exactly; with 0.1f the comparison against a double literal would fail.
TEST_F(HostMaterialTest, PhongValuesGoInWidenedAndComeBackAsSetWithoutClamping)
{
    float diffuse[3] = {1.0f, 0.5f, 0.25f};
    float ambient[3] = {2.0f, -1.0f, 7.5f};
    float emissive[3] = {0.125f, 0.0f, 1.0f};
    float specular[3] = {0.75f, 0.5f, 0.25f};
    float reflection[3] = {0.0f, 0.0625f, 3.0f};
    EXPECT_EQ(Printed([&] {
                  ExposeSurfaceMaterialPhong_SetDiffuse(mPhong, diffuse);
                  ExposeSurfaceMaterialPhong_SetAmbient(mPhong, ambient);
                  ExposeSurfaceMaterialPhong_SetEmissive(mPhong, emissive);
                  ExposeSurfaceMaterialPhong_SetSpecular(mPhong, specular);
                  ExposeSurfaceMaterialPhong_SetReflection(mPhong, reflection);
                  ExposeSurfaceMaterialPhong_SetShininess(mPhong, 20.0f);
                  ExposeSurfaceMaterialPhong_SetSpecularFactor(mPhong, 0.5f);
                  ExposeSurfaceMaterialPhong_SetReflectionFactor(mPhong, -2.0f);
                  ExposeSurfaceMaterialPhong_SetTransparencyFactor(mPhong, 0.25f);
              }),
              "");
    // Reads the stored doubles directly, so a setter and a getter that are wrong in the same way
    // cannot cancel each other out.
    EXPECT_EQ(EnginePhong()->Ambient.Get()[2], 7.5);
    EXPECT_EQ(EnginePhong()->Shininess.Get(), 20.0);

    struct Colour
    {
        // The getters share one signature, so a table of function pointers lets one loop check
        // them all. mWant points at the local arrays above rather than copying them.
        void (*mGet)(ExposeSurfaceMaterial*, float*);
        const float* mWant;
    };
    const Colour colours[] = {{ExposeSurfMat_GetDiffuseColor, diffuse},
                              {ExposeSurfMat_GetAmbientColor, ambient},
                              {ExposeSurfMat_GetEmissive, emissive},
                              {ExposeSurfMat_GetSpecular, specular},
                              {ExposeSurfMat_GetReflection, reflection}};
    for (const Colour& colour : colours) {
        // No input uses -9, so a component still holding it was not written. The fourth element
        // lies past the three the getter may fill and must keep its -9.
        float out[4] = {-9.0f, -9.0f, -9.0f, -9.0f};
        EXPECT_EQ(Printed([&] { colour.mGet(Phong(), out); }), "");
        EXPECT_EQ(out[0], colour.mWant[0]);
        EXPECT_EQ(out[1], colour.mWant[1]);
        EXPECT_EQ(out[2], colour.mWant[2]);
        EXPECT_EQ(out[3], -9.0f) << "three floats, no more";
    }
    EXPECT_EQ(ExposeSurfMat_GetShininess(Phong()), 20.0f);
    EXPECT_EQ(ExposeSurfMat_GetSpecularFactor(Phong()), 0.5f);
    EXPECT_EQ(ExposeSurfMat_GetReflectionFactor(Phong()), -2.0f);
    EXPECT_EQ(ExposeSurfMat_GetTransparencyFactor(Phong()), 0.25f);
    EXPECT_TRUE(ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(Phong()));
    EXPECT_TRUE(ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(Phong())) << "a Phong is a Lambert";
    // This is the number of channels that can be asked for, not the number of connected textures:
    // nothing is connected here and the answer is still 17. The Lambert and the plain material
    // give the same number.
    EXPECT_EQ(ExposeSurfMat_GetTextureCount(Phong()), 17);
}

// Every Phong-only getter on a Lambert prints its own line and leaves the buffer, or answers 0.
TEST_F(HostMaterialTest, LambertAnswersThePhongGettersWithTheirLines)
{
    // These two values have setters on both classes. They are set so that the end of the test can
    // show the shared getters still work on a Lambert, next to the ones that refuse.
    float diffuse[3] = {0.5f, 0.25f, 1.0f};
    ExposeSurfaceMaterialLambert_SetDiffuse(mLambert, diffuse);
    ExposeSurfaceMaterialLambert_SetTransparencyFactor(mLambert, 0.75f);
    struct ColourCase
    {
        void (*mGet)(ExposeSurfaceMaterial*, float*);
        const char* mLine;
    };
    const ColourCase colours[] = {{ExposeSurfMat_GetSpecular, "Lambert does not have specular\n"},
                                  {ExposeSurfMat_GetReflection, "Lambert does not have reflection\n"}};
    for (const ColourCase& c : colours) {
        // The buffer starts at -9 rather than 0, so a getter that cleared it instead of leaving it
        // alone would be noticed.
        float out[3] = {-9.0f, -9.0f, -9.0f};
        EXPECT_EQ(Printed([&] { c.mGet(Lambert(), out); }), c.mLine);
        EXPECT_EQ(out[0], -9.0f);
        EXPECT_EQ(out[2], -9.0f);
    }
    struct FactorCase
    {
        float (*mGet)(ExposeSurfaceMaterial*);
        const char* mLine;
    };
    const FactorCase factors[] = {{ExposeSurfMat_GetShininess, "Lambert does not have Shininess\n"},
                                  {ExposeSurfMat_GetSpecularFactor, "Lambert does not have Specular factor\n"},
                                  {ExposeSurfMat_GetReflectionFactor, "Lambert does not have Reflection factor\n"}};
    for (const FactorCase& c : factors) {
        // Starts at -1 so that the 0 checked below has to come from the getter.
        float value = -1.0f;
        EXPECT_EQ(Printed([&] { value = c.mGet(Lambert()); }), c.mLine);
        EXPECT_EQ(value, 0.0f);
    }
    // The counterpart to the refusals above: a getter for a value the Lambert does have prints
    // nothing and returns what was set.
    float out[3] = {};
    EXPECT_EQ(Printed([&] { ExposeSurfMat_GetDiffuseColor(Lambert(), out); }), "");
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(ExposeSurfMat_GetTransparencyFactor(Lambert()), 0.75f);
    EXPECT_FALSE(ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(Lambert()));
    EXPECT_TRUE(ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(Lambert()));
    EXPECT_EQ(ExposeSurfMat_GetTextureCount(Lambert()), 17);
}

// A material of neither class: the colour getters say so, the Phong ones too, the factors answer 0 silently.
TEST_F(HostMaterialTest, AnotherMaterialIsNeitherLambertNorPhong)
{
    // Made directly through the manager as the base class, because a handle from the Phong or
    // Lambert New functions would hold one of those two classes. The host side gets its handle by
    // attaching the material to the node and querying the node.
    ZozSurfaceMaterial* plain = ZozSurfaceMaterial::Create(mHandle->GetSDKManager(), "Plain");
    mNode->AddMaterial(plain);
    ExposeNode* node = nullptr;
    ExposeSurfaceMaterial* material = nullptr;
    Printed([&] {
        char name[] = "Holder";
        node = ExposeScene_FindNodeWithName(mHandle, name);
        // Index 0 is this material because SetUp attaches none to the node.
        material = ExposeNode_GetMaterialAt(node, 0);
    });
    ASSERT_NE(material, nullptr);
    float out[3] = {-9.0f, -9.0f, -9.0f};
    // The wording depends on who owns the value: ambient exists on Lambert and Phong, so the line
    // names both, while specular exists on Phong alone and its line names only that.
    EXPECT_EQ(Printed([&] { ExposeSurfMat_GetAmbientColor(material, out); }), "Material is not Lambert or Phong\n");
    EXPECT_EQ(Printed([&] { ExposeSurfMat_GetSpecular(material, out); }), "Material is not Phong\n");
    EXPECT_EQ(out[0], -9.0f);
    // The inner expectations check the returned zeros and the outer one checks the silence. A
    // Lambert also answers 0 for shininess, but prints a line.
    EXPECT_EQ(Printed([&] {
                  EXPECT_EQ(ExposeSurfMat_GetShininess(material), 0.0f);
                  EXPECT_EQ(ExposeSurfMat_GetReflectionFactor(material), 0.0f);
                  EXPECT_EQ(ExposeSurfMat_GetTransparencyFactor(material), 0.0f);
              }),
              "");
    EXPECT_FALSE(ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(material));
    EXPECT_EQ(ExposeSurfMat_GetTextureCount(material), 17);
    char name[8] = {};
    // The length leaves out the terminator: "Plain" is 5 characters and needs a buffer of at least
    // 6, so the 8 bytes here have room to spare.
    EXPECT_EQ(ExposeSurfMat_GetMaterialNameLength(material), 5);
    EXPECT_TRUE(ExposeSurfMat_GetMaterialName(material, name, 8));
    EXPECT_STREQ(name, "Plain");
}

TEST_F(HostMaterialTest, ChannelsZeroToSixteenByNameAndNothingOutside)
{
    // The position in this table is the channel number a host passes in, so the order is part of
    // the interface. Other tests use the bare numbers: 0 is DiffuseColor, 2 EmissiveColor, 6
    // SpecularColor, 8 ShininessExponent and 10 Bump.
    const char* const kNames[17] = {"DiffuseColor",
                                    "DiffuseFactor",
                                    "EmissiveColor",
                                    "EmissiveFactor",
                                    "AmbientColor",
                                    "AmbientFactor",
                                    "SpecularColor",
                                    "SpecularFactor",
                                    "ShininessExponent",
                                    "NormalMap",
                                    "Bump",
                                    "TransparentColor",
                                    "TransparencyFactor",
                                    "ReflectionColor",
                                    "ReflectionFactor",
                                    "DisplacementColor",
                                    "VectorDisplacementColor"};
    for (int channel = 0; channel < 17; ++channel) {
        ExposeZozProperty* phong = ExposeSurfMat_GetPropertyAt(Phong(), channel);
        ASSERT_NE(phong, nullptr) << channel;
        EXPECT_TRUE(ExposeZozProperty_IsValid(phong)) << channel;
        EXPECT_STREQ(ExposeZozProperty_GetTextureType(phong), kNames[channel]);
        EXPECT_EQ(ExposeZozProperty_GetTextureSrcObjectCount(phong), 0);
        // A Lambert lacks the five Phong channels: the handle is given all the same and says it is invalid.
        ExposeZozProperty* lambert = ExposeSurfMat_GetPropertyAt(Lambert(), channel);
        ASSERT_NE(lambert, nullptr) << channel;
        // By the table above, 6, 7 and 8 are the specular colour, specular factor and shininess,
        // and 13 and 14 the reflection colour and factor. These are the same values whose getters
        // refuse a Lambert.
        const bool phongOnly = channel == 6 || channel == 7 || channel == 8 || channel == 13 || channel == 14;
        std::string printed;
        bool valid = false;
        printed = Printed([&] { valid = ExposeZozProperty_IsValid(lambert); });
        EXPECT_EQ(valid, !phongOnly) << channel;
        EXPECT_EQ(printed, phongOnly ? "ERROR: ExposeZozProperty::IsValid _property is null\n" : "") << channel;
    }
    // 17 is the first index past the end, -1 the first before the start, and 1000 is far outside.
    for (int channel : {17, -1, 1000}) {
        // A made-up non-null value that is never dereferenced; the null found afterwards can then
        // only have come from the call.
        ExposeZozProperty* property = reinterpret_cast<ExposeZozProperty*>(1);
        EXPECT_EQ(Printed([&] { property = ExposeSurfMat_GetPropertyAt(Phong(), channel); }),
                  "ERROR: ExposeSurfaceMaterial::GetPropertyAt index is out of range\n");
        EXPECT_EQ(property, nullptr);
    }
}

TEST_F(HostMaterialTest, TextureSettersConnectByTheHostsFlags)
{
    // One row is one call: the setter, the channel it should reach, the isPhong and isLambert
    // flags handed to it, whether a connection results, and the exact text printed.
    struct SetterCase
    {
        void (*mSet)(ExposeSurfaceMaterial*, ExposeZozFileTexture*, bool, bool);
        int mChannel;
        bool mPhong;
        bool mLambert;
        bool mConnects;
        const char* mLine;
    };
    const char* const kNoSpecular =
        "ERROR: ExposeSurfaceMaterial::SetSpecularTexture Lambert material does not have a specular texture\n";
    // With both flags false, no setter connects or prints anything. For specular, isPhong decides
    // first: true with true still connects, and only isLambert alone gives the error line. The
    // normal texture goes to channel 10, "Bump", not to channel 9, "NormalMap".
    const SetterCase cases[] = {
        {ExposeSurfMat_SetBaseTexture, 0, true, false, true, ""},
        {ExposeSurfMat_SetBaseTexture, 0, false, true, true, ""},
        {ExposeSurfMat_SetBaseTexture, 0, false, false, false, ""},
        {ExposeSurfMat_SetNormalTexture, 10, true, true, true, ""},
        {ExposeSurfMat_SetNormalTexture, 10, false, false, false, ""},
        {ExposeSurfMat_SetEmissiveTexture, 2, false, true, true, ""},
        {ExposeSurfMat_SetEmissiveTexture, 2, false, false, false, ""},
        {ExposeSurfMat_SetSpecularTexture, 6, true, false, true, ""},
        {ExposeSurfMat_SetSpecularTexture, 6, true, true, true, ""},
        {ExposeSurfMat_SetSpecularTexture, 6, false, true, false, kNoSpecular},
        {ExposeSurfMat_SetSpecularTexture, 6, false, false, false, ""},
    };
    int row = 0;
    for (const SetterCase& c : cases) {
        char name[] = "Phong";
        // A new material per row, so connections from earlier rows do not add to the counts. It is
        // a Phong in every row, even where the flags say Lambert, which shows that the flags
        // decide and not the class: the row with isLambert alone gets the Lambert line for a
        // Phong.
        ExposeSurfaceMaterialPhong* phong = ExposeSurfaceMaterialPhong_New(mHandle, name);
        ExposeSurfaceMaterial* material = phong;
        EXPECT_EQ(Printed([&] { c.mSet(material, mTexture, c.mPhong, c.mLambert); }), c.mLine) << row;
        EXPECT_EQ(SourcesOf(material, c.mChannel), c.mConnects ? 1 : 0) << row;
        // Adds up the sources of all 17 channels. As the expected channel already holds 1, a total
        // of 1 proves that the others hold none; a row that connects nothing must total 0.
        int connected = 0;
        for (int channel = 0; channel < 17; ++channel)
            connected += SourcesOf(material, channel);
        EXPECT_EQ(connected, c.mConnects ? 1 : 0) << row << ": no other channel";
        ++row;
    }
    // The flags are trusted: "specular" on a Lambert with isPhong finds no such channel and connects nothing.
    EXPECT_EQ(Printed([&] { ExposeSurfMat_SetSpecularTexture(Lambert(), mTexture, true, false); }), "");
    EXPECT_EQ(EngineTexture()->mRootProperty.GetDstObjectCount(), 0);
    // A handle without texture: its line, no connection.
    EXPECT_EQ(Printed([&] { ExposeSurfMat_SetBaseTexture(Lambert(), nullptr, true, true); }),
              "ERROR: ExposeZozFileTexture::GetFileTexture _fileTexture is null\n");
    EXPECT_EQ(SourcesOf(Lambert(), 0), 0);
}

TEST_F(HostMaterialTest, FileTextureSettersReachTheTexture)
{
    char fileName[] = "C:/maps/wood.png";
    // U and V differ in each pair, so swapped components would be caught.
    float translation[2] = {0.5f, -0.25f};
    float scale[2] = {2.0f, 4.0f};
    float rotation[2] = {30.0f, 45.0f};
    EXPECT_EQ(Printed([&] {
                  ExposeZozFileTexture_SetFileName(mTexture, fileName);
                  // Enumeration values are passed as plain ints, so the test casts on the way in
                  // and compares with the enumerators on the way out.
                  ExposeZozFileTexture_SetTextureUse(mTexture, int(ZozTexture::eLightMap));
                  ExposeZozFileTexture_SetMappingType(mTexture, int(ZozTexture::eUV));
                  ExposeZozFileTexture_SetMaterialUse(mTexture, int(ZozFileTexture::eDefaultMaterial));
                  ExposeZozFileTexture_SetSwapUV(mTexture, true);
                  ExposeZozFileTexture_SetTranslation(mTexture, translation);
                  ExposeZozFileTexture_SetScale(mTexture, scale);
                  ExposeZozFileTexture_SetRotation(mTexture, rotation);
              }),
              "");
    ZozFileTexture* texture = EngineTexture();
    EXPECT_STREQ(texture->GetFileName(), "C:/maps/wood.png");
    EXPECT_EQ(texture->GetTextureUse(), ZozTexture::eLightMap);
    EXPECT_EQ(texture->GetMappingType(), ZozTexture::eUV);
    EXPECT_EQ(texture->GetMaterialUse(), ZozFileTexture::eDefaultMaterial);
    EXPECT_TRUE(texture->GetSwapUV());
    EXPECT_EQ(texture->GetTranslationU(), 0.5);
    EXPECT_EQ(texture->GetTranslationV(), -0.25);
    EXPECT_EQ(texture->GetScaleU(), 2.0);
    EXPECT_EQ(texture->GetScaleV(), 4.0);
    EXPECT_EQ(texture->GetRotationU(), 30.0);
    EXPECT_EQ(texture->GetRotationV(), 45.0);
    // The host passes two rotation angles, for U and V; the third one stays at its initial 0.
    EXPECT_EQ(texture->GetRotationW(), 0.0);
    // Null inputs change nothing.
    EXPECT_EQ(Printed([&] { ExposeZozFileTexture_SetRotation(mTexture, nullptr); }),
              "ERROR: ExposeZozFileTexture::SetRotation buffer is null\n");
    EXPECT_EQ(texture->GetRotationU(), 30.0);
}

// The channel's sources leave as opaque pointers of the scene handle; only those are taken back.
TEST_F(HostMaterialTest, ChannelTexturesLeaveAsPointersTheHandleRecognises)
{
    char fileName[] = "/abs/wood.png";
    ExposeZozFileTexture_SetFileName(mTexture, fileName);
    // Connected before the layered texture, which fixes the order: the file texture is source 0
    // and the layered one source 1.
    ExposeSurfMat_SetBaseTexture(Phong(), mTexture, true, false);
    ZozLayeredTexture* layered = ZozLayeredTexture::Create(mHandle->GetSDKManager(), "Layers");
    // This refers to the material's own diffuse property, so the connection made through it is
    // visible in channel 0 of the host handle. The host's base setter takes a file-texture handle
    // and so cannot connect a layered texture.
    ZozProperty diffuse(EnginePhong()->Diffuse);
    diffuse.ConnectSrcObject(layered);

    ExposeZozProperty* property = ExposeSurfMat_GetPropertyAt(Phong(), 0);
    EXPECT_EQ(ExposeZozProperty_GetTextureSrcObjectCount(property), 2) << "file and layered textures count";
    // These queries must come before the checks below, because fetching a pointer is what makes it
    // recognised later. The two index spaces differ: the layered texture is index 1 among all
    // textures but index 0 in the layered query, which skips the file texture.
    void* file = ExposeZozProperty_GetTextureGetSrcObject(property, 0);
    void* second = ExposeZozProperty_GetTextureGetSrcObject(property, 1);
    void* layer = ExposeZozProperty_GetLayeredTextureGetSrcObject(property, 0);
    EXPECT_EQ(file, static_cast<void*>(EngineTexture()));
    EXPECT_EQ(second, static_cast<void*>(layered));
    EXPECT_EQ(layer, static_cast<void*>(layered));
    EXPECT_EQ(ExposeZozProperty_GetTextureGetSrcObject(property, 2), nullptr);
    EXPECT_EQ(ExposeZozProperty_GetLayeredTextureGetSrcObject(property, 1), nullptr);
    EXPECT_TRUE(ExposeZozProperty_IsFileTexture(property, file));
    // The layered texture is a recognised pointer and merely of another kind, so it gets a plain
    // false; an unrecognised pointer gets false as well, but with an error line.
    EXPECT_FALSE(ExposeZozProperty_IsFileTexture(property, layer));
    EXPECT_EQ(ExposeZozProperty_GetTextureAsTextureFile(property, file), file);
    EXPECT_EQ(ExposeZozProperty_GetTextureAsTextureFile(property, layer), nullptr);
    // The name relative to the scene file: empty for a texture named only through SetFileName.
    const char* relative = ExposeZozProperty_GetFileTextureFileName(property, file);
    // Null and an empty string mean different things here: null is the answer for an unusable
    // pointer, an empty string for a usable texture without a relative name.
    ASSERT_NE(relative, nullptr);
    EXPECT_STREQ(relative, "");
    EngineTexture()->SetRelativeFileName("maps/wood.png");
    EXPECT_STREQ(ExposeZozProperty_GetFileTextureFileName(property, file), "maps/wood.png");

    // Pointers the handle did not give out, and a layered texture taken as a file texture, answer as null.
    int local = 0;
    // A real file texture of the same manager that no query has returned. It is refused like the
    // address of a local int, so being a genuine texture is not what counts.
    ZozFileTexture* unseen = ZozFileTexture::Create(mHandle->GetSDKManager(), "Unseen");
    // The casts give all three elements the type void*, which the braced list needs to have a
    // single element type.
    for (void* foreign : {static_cast<void*>(&local), static_cast<void*>(unseen), static_cast<void*>(nullptr)}) {
        EXPECT_EQ(Printed([&] { EXPECT_FALSE(ExposeZozProperty_IsFileTexture(property, foreign)); }),
                  "ERROR: ExposeZozProperty::IsFileTexture texture is null\n");
        EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeZozProperty_GetTextureAsTextureFile(property, foreign), nullptr); }),
                  "ERROR: ExposeZozProperty::GetTextureAsTextureFile texture is null\n");
        EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeZozProperty_GetFileTextureFileName(property, foreign), nullptr); }),
                  "ERROR: ExposeZozProperty::GetFileTextureFileName texture is null\n");
    }
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeZozProperty_GetFileTextureFileName(property, layer), nullptr); }),
              "ERROR: ExposeZozProperty::GetFileTextureFileName texture is null\n");
    // A pointer given out by another scene handle is as foreign.
    ZozManager* otherManager = ZozManager::Create();
    ExposeScene* other = new ExposeScene(ZozScene::Create(otherManager, "Other"), false, otherManager);
    char otherName[] = "Other";
    ExposeSurfaceMaterialPhong* otherPhong = ExposeSurfaceMaterialPhong_New(other, otherName);
    // The property belongs to the second scene while the pointer was handed out by the first; each
    // scene handle knows only its own pointers.
    ExposeZozProperty* otherProperty = ExposeSurfMat_GetPropertyAt(otherPhong, 0);
    EXPECT_EQ(Printed([&] { EXPECT_FALSE(ExposeZozProperty_IsFileTexture(otherProperty, file)); }),
              "ERROR: ExposeZozProperty::IsFileTexture texture is null\n");
    // TearDown knows only mHandle, so the second scene handle is destroyed here, its printed line
    // discarded.
    Printed([&] { ExposeScene_Destroy(other); });
}

// Handles that hold nothing: made without scene handle, or on a channel the material lacks.
TEST_F(HostMaterialTest, EmptyHandlesPrintTheirLinesPerClass)
{
    char name[] = "Lost";
    ExposeSurfaceMaterialLambert* lambert = nullptr;
    ExposeSurfaceMaterialPhong* phong = nullptr;
    ExposeZozFileTexture* texture = nullptr;
    EXPECT_EQ(Printed([&] {
                  // Without a scene handle the constructor prints its line and the caller still
                  // receives a non-null handle, one with nothing inside. The calls further down
                  // therefore meet the check inside each method and not a null handle.
                  lambert = ExposeSurfaceMaterialLambert_New(nullptr, name);
                  phong = ExposeSurfaceMaterialPhong_New(nullptr, name);
                  texture = ExposeZozFileTexture_New(nullptr, name);
              }),
              "ERROR: ExposeSurfaceMaterialLambert::ExposeSurfaceMaterialLambert scenePtr is null\n"
              "ERROR: ExposeSurfaceMaterialPhong::ExposeSurfaceMaterialPhong scenePtr is null\n"
              "ERROR: ExposeZozFileTexture::ExposeZozFileTexture scenePtr is null\n");
    ASSERT_TRUE(lambert && phong && texture);
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    // The expected text is one string in call order, so a call that is added, removed or moved
    // needs the same change in the lines below.
    EXPECT_EQ(Printed([&] {
                  ExposeSurfaceMaterialLambert_SetDiffuse(lambert, rgb);
                  ExposeSurfaceMaterialPhong_SetShininess(phong, 3.0f);
                  ExposeZozFileTexture_SetScale(texture, rgb);
                  // The line names ExposeSurfaceMaterial although a Phong handle is passed,
                  // because the query belongs to the base class. The setters above print the name
                  // of their own class.
                  EXPECT_FALSE(ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(phong));
                  ExposeNode_AddMaterial(ExposeScene_GetRootNode(mHandle), lambert);
                  ExposeSurfMat_SetBaseTexture(Phong(), texture, true, true);
              }),
              "ERROR: ExposeSurfaceMaterialLambert::SetDiffuse _material is null\n"
              "ERROR: ExposeSurfaceMaterialPhong::SetShininess _material is null\n"
              "ERROR: ExposeZozFileTexture::SetScale _fileTexture is null\n"
              "ERROR: ExposeSurfaceMaterial::MaterialClassIdIsZozSurfaceLambert _material pointer is null\n"
              "ERROR: ExposeNode::AddMaterial zozSurface is null\n"
              "ERROR: ExposeZozFileTexture::GetFileTexture _fileTexture is null\n");
    EXPECT_EQ(SourcesOf(Phong(), 0), 0);

    // Channel 8 is ShininessExponent, which a Lambert lacks, so this gives a property handle that
    // exists but is invalid.
    ExposeZozProperty* invalid = ExposeSurfMat_GetPropertyAt(Lambert(), 8);
    ASSERT_NE(invalid, nullptr);
    // The last three calls also pass a null texture, yet the lines speak of _property: the
    // property is checked first, and the "texture is null" line appears only on a valid one.
    EXPECT_EQ(Printed([&] {
                  EXPECT_FALSE(ExposeZozProperty_IsValid(invalid));
                  EXPECT_STREQ(ExposeZozProperty_GetTextureType(invalid), "");
                  EXPECT_EQ(ExposeZozProperty_GetTextureSrcObjectCount(invalid), 0);
                  EXPECT_EQ(ExposeZozProperty_GetTextureGetSrcObject(invalid, 0), nullptr);
                  EXPECT_EQ(ExposeZozProperty_GetLayeredTextureGetSrcObject(invalid, 0), nullptr);
                  EXPECT_FALSE(ExposeZozProperty_IsFileTexture(invalid, nullptr));
                  EXPECT_EQ(ExposeZozProperty_GetTextureAsTextureFile(invalid, nullptr), nullptr);
                  EXPECT_EQ(ExposeZozProperty_GetFileTextureFileName(invalid, nullptr), nullptr);
              }),
              "ERROR: ExposeZozProperty::IsValid _property is null\n"
              "ERROR: ExposeZozProperty::GetTextureType _property is null\n"
              "ERROR: ExposeZozProperty::GetTextureSrcObjectCount _property is null\n"
              "ERROR: ExposeZozProperty::GetTextureGetSrcObject _property is null\n"
              "ERROR: ExposeZozProperty::GetLayeredTextureGetSrcObject _property is null\n"
              "ERROR: ExposeZozProperty::IsFileTexture _property is null\n"
              "ERROR: ExposeZozProperty::GetTextureAsTextureFile _property is null\n"
              "ERROR: ExposeZozProperty::GetFileTextureFileName _property is null\n");
}

// A material made through the interface reaches a node and comes back through the node's query.
TEST_F(HostMaterialTest, NodeTakesAPhongHandleAndGivesItsMaterialBack)
{
    float diffuse[3] = {0.25f, 0.5f, 0.75f};
    ExposeSurfaceMaterialPhong_SetDiffuse(mPhong, diffuse);
    char name[] = "Holder";
    ExposeNode* node = ExposeScene_FindNodeWithName(mHandle, name);
    // Takes the handle made in SetUp, whose material belongs to no node until this call.
    EXPECT_EQ(Printed([&] { ExposeNode_AddMaterial(node, mPhong); }), "");
    // Fatal on failure, since the query for index 0 below only makes sense with exactly one
    // material on the node.
    ASSERT_EQ(ExposeNode_GetMaterialCount(node), 1);
    ExposeSurfaceMaterial* material = ExposeNode_GetMaterialAt(node, 0);
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material, Phong()) << "a new handle";
    EXPECT_TRUE(ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(material));
    float out[3] = {};
    ExposeSurfMat_GetDiffuseColor(material, out);
    // The colour was set through mPhong and is read through the new handle, so both handles refer
    // to one material and not to a copy with default values.
    EXPECT_EQ(out[2], 0.75f);
    // Exactly large enough: the 5 characters of "Shiny" and the terminator fill the 6 bytes.
    char buffer[6] = {};
    EXPECT_EQ(ExposeSurfMat_GetMaterialNameLength(material), 5);
    EXPECT_TRUE(ExposeSurfMat_GetMaterialName(material, buffer, 6));
    EXPECT_STREQ(buffer, "Shiny");
}

} // namespace
