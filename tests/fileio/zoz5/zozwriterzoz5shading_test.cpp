// The writer's material and texture records, the media section with its clips and embedded content, each
// written and read back through the reader of this generation.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "tests/fileio/zoz5/zoz5_write_fixture.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcamera.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// Checks the three components separately and non-fatally, so one failure still shows the other
// two. The comparison allows a few units in the last place, which products such as 0.8 * 0.5 need.
// The text in what tells several calls in one test apart.
void Expect3(const ZozDouble3& value, double x, double y, double z, const char* what)
{
    EXPECT_DOUBLE_EQ(value[0], x) << what;
    EXPECT_DOUBLE_EQ(value[1], y) << what;
    EXPECT_DOUBLE_EQ(value[2], z) << what;
}

// Tests loop over both encodings, and SCOPED_TRACE(mode) tells which one a failure belongs to.
const ZozWriterZoz5::EExportMode kModes[] = {ZozWriterZoz5::eBINARY, ZozWriterZoz5::eASCII};

// Adds to the write fixture the way back: a single record or a whole media section is opened with
// the fixture's reader and returned as live objects. It also keeps a temporary folder for image
// files, created on first use and removed in TearDown.
class Zoz5WriteShadingTest : public Zoz5WriteFixture
{
protected:
    // The first record of that name, read back as a Phong material.
    ZozSurfacePhong* ReadMaterial(const std::string& bytes)
    {
        // The order matters: Enter has to open the bytes before mIO can be asked for a field.
        // Either failure gives null, so callers assert on the result before using it.
        if (!Enter(bytes) || !mReader->mIO->FieldReadBegin("Material"))
            return nullptr;
        // Created without a name, so the name a test sees later comes from the record. The caller
        // owns the material and destroys it.
        ZozSurfacePhong* material = ZozSurfacePhong::Create(mManager, "");
        mReader->ReadSurfaceMaterial(*material);
        mReader->mIO->FieldReadEnd();
        return material;
    }
    // Works as ReadMaterial does, for the first "Texture" record; here too the caller destroys the
    // result.
    ZozFileTexture* ReadTexture(const std::string& bytes)
    {
        if (!Enter(bytes) || !mReader->mIO->FieldReadBegin("Texture"))
            return nullptr;
        ZozFileTexture* texture = ZozFileTexture::Create(mManager, "");
        mReader->ReadTexture(*texture);
        mReader->mIO->FieldReadEnd();
        return texture;
    }
    std::string Folder()
    {
        // Created only when first asked for, so tests that need no files leave nothing on disk.
        // Later calls return the same folder, without a trailing slash.
        if (mFolder.empty()) {
            // mkdtemp replaces the X characters in place, so the pattern has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/zoz5wshadingXXXXXX";
            mFolder = mkdtemp(pattern);
        }
        return mFolder;
    }
    // Writes a file and returns its full path. The name may hold one subfolder: "a/wood.png" first
    // creates "a" under Folder(). For a plain name such as "plate.jpg" the directory part is
    // Folder() itself, which already exists, so mkdir changes nothing and its result is not looked
    // at.
    std::string File(const std::string& name, const std::string& bytes = "image")
    {
        const std::string path = Folder() + "/" + name;
        const size_t slash = path.rfind('/');
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The texture joins the source scene, which is how WriteMedia comes across it. An empty file
    // name is allowed and stands for a texture without a clip.
    ZozFileTexture* AddTexture(const char* name, const std::string& file)
    {
        ZozFileTexture* texture = ZozFileTexture::Create(mManager, name);
        texture->SetFileName(file.c_str());
        mSource->AddTexture(texture);
        return texture;
    }
    // Textures of the reader's scene carrying the media names, resolved by the written "Media" section.
    void ReadMedia(const std::string& bytes, const std::vector<ZozFileTexture*>& written, bool extract = true)
    {
        // ASSERT macros need a void function, so the outcome is left in mScene rather than
        // returned.
        ASSERT_TRUE(Open(bytes));
        // The option is set before GetReadOptions is called below; keep this order when adding
        // further settings.
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData", extract);
        if (!mExtracted.empty())
            mReader->SetEmbeddingExtractionFolder(mExtracted.c_str());
        mReader->GetReadOptions(true);
        ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
        // The new textures get a name and a media name but no file name, so any file name found
        // afterwards was supplied by ReadMedia. They are added in the order of the list:
        // mScene->GetTexture(i) answers to written[i], which the tests rely on. The media names
        // must already be set, so call this after the write.
        for (ZozFileTexture* source : written) {
            ZozFileTexture* texture = ZozFileTexture::Create(mManager, source->GetName());
            texture->SetMediaName(source->GetMediaName().Buffer());
            mScene->AddTexture(texture);
        }
        mReader->ReadMedia(*mScene, ZozString());
    }
    void TearDown() override
    {
        // The fixture is taken down first and the files are deleted last, once nothing of the
        // fixture is left to use them. An empty mFolder means no file was ever asked for.
        Zoz5WriteFixture::TearDown();
        if (!mFolder.empty())
            ZozPathUtils::Delete(mFolder.c_str());
    }
    // Empty until Folder() is first called.
    std::string mFolder;
    // Where the reader puts embedded content, with a trailing slash since file names are appended
    // directly. While empty, ReadMedia sets no extraction folder.
    std::string mExtracted;
};

// The record keeps colours already multiplied by their factors and a single alpha in place of the
// transparent colour and its factor. The values read back therefore differ from those set, though
// their products agree.
TEST_F(Zoz5WriteShadingTest, PhongLambertAndPlainMaterialsRoundTrip)
{
    ZozSurfacePhong* phong = ZozSurfacePhong::Create(mManager, "Shiny");
    // Diffuse (0.8, 0.6, 0.4) with factor 0.5 is stored as (0.4, 0.3, 0.2) and comes back with
    // factor 1. The specular pair follows the same rule.
    phong->Diffuse.Set(ZozDouble3(0.8, 0.6, 0.4));
    phong->DiffuseFactor.Set(0.5);
    phong->Specular.Set(ZozDouble3(0.2, 0.4, 0.6));
    phong->SpecularFactor.Set(0.5);
    // Transparency is 0.5 * 1.0 = 0.5, which makes the alpha 1 - 0.5 = 0.5. Reading turns it
    // round: a white transparent colour with factor 0.5.
    phong->TransparentColor.Set(ZozDouble3(0.5, 0.5, 0.5));
    phong->TransparencyFactor.Set(1.0);
    phong->Shininess.Set(20.0);
    phong->ReflectionFactor.Set(0.3);
    ZozSurfaceLambert* lambert = ZozSurfaceLambert::Create(mManager, "Matte");
    lambert->Ambient.Set(ZozDouble3(0.1, 0.2, 0.3));
    // A factor above 1 is applied without clamping: 0.1 * 2 gives 0.2.
    lambert->AmbientFactor.Set(2.0);
    // Any other class: its properties found by name and type; a colour without factor counts whole.
    ZozSurfaceMaterial* plain = ZozSurfaceMaterial::Create(mManager, "Plain");
    // The property names are what the lookup goes by, so they have to match exactly; shininess is
    // found under "ShininessExponent".
    ZozProperty::Create(plain, ZozDouble3DT, "EmissiveColor").Set(ZozDouble3(0.25, 0.5, 0.75));
    ZozProperty::Create(plain, ZozDoubleDT, "ShininessExponent").Set(7.0);
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        ZozSurfacePhong* read = ReadMaterial(Write(mode, [&](ZozWriterZoz5& w) { w.WriteSurfaceMaterial(*phong); }));
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "Shiny");
        EXPECT_EQ(read->ShadingModel.Get(), ZozString("phong"));
        Expect3(read->Diffuse.Get(), 0.4, 0.3, 0.2, "diffuse");
        EXPECT_DOUBLE_EQ(read->DiffuseFactor.Get(), 1.0);
        Expect3(read->Specular.Get(), 0.1, 0.2, 0.3, "specular");
        Expect3(read->TransparentColor.Get(), 1.0, 1.0, 1.0, "transparent");
        EXPECT_DOUBLE_EQ(read->TransparencyFactor.Get(), 0.5);
        EXPECT_DOUBLE_EQ(read->Shininess.Get(), 20.0); // a 5800 section is not rescaled
        EXPECT_DOUBLE_EQ(read->ReflectionFactor.Get(), 0.3);
        // Only the reflection factor survives the trip; the colour beside it comes back white.
        Expect3(read->Reflection.Get(), 1.0, 1.0, 1.0, "reflection");
        read->Destroy();

        read = ReadMaterial(Write(mode, [&](ZozWriterZoz5& w) { w.WriteSurfaceMaterial(*lambert); }));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ShadingModel.Get(), ZozString("lambert"));
        Expect3(read->Ambient.Get(), 0.2, 0.4, 0.6, "ambient");
        // A Lambert material has no specular, shininess or reflection, and the record holds zero
        // for each of them.
        Expect3(read->Specular.Get(), 0.0, 0.0, 0.0, "lambert specular");
        EXPECT_DOUBLE_EQ(read->Shininess.Get(), 0.0);
        EXPECT_DOUBLE_EQ(read->ReflectionFactor.Get(), 0.0);
        EXPECT_DOUBLE_EQ(read->TransparencyFactor.Get(), 0.0); // no transparency: alpha 1
        read->Destroy();

        read = ReadMaterial(Write(mode, [&](ZozWriterZoz5& w) { w.WriteSurfaceMaterial(*plain); }));
        ASSERT_NE(read, nullptr);
        // The shading model of a class that is neither Phong nor Lambert.
        EXPECT_EQ(read->ShadingModel.Get(), ZozString("unknown"));
        Expect3(read->Emissive.Get(), 0.25, 0.5, 0.75, "plain emissive");
        // A property that is not there gives zero, not a default colour.
        Expect3(read->Diffuse.Get(), 0.0, 0.0, 0.0, "plain diffuse");
        EXPECT_DOUBLE_EQ(read->Shininess.Get(), 7.0);
        EXPECT_DOUBLE_EQ(read->TransparencyFactor.Get(), 0.0);
        read->Destroy();
    }
}

// Calls ExtractMaterialValues directly, with no file in between, for the four combinations of
// transparent colour and factor being present.
TEST_F(Zoz5WriteShadingTest, OtherClassesTakeTheAlphaFromWhatTheyHave)
{
    struct Case
    {
        bool mColor;
        bool mFactor;
        double mAlpha;
    };
    // The colour (0.3, 0.6, 0.9) counts as 0.6. With both properties alpha is 1 - 0.6 * 0.5 = 0.7,
    // with the factor alone 1 - 0.5 = 0.5, with the colour alone 1 - 0.6 = 0.4, and with neither
    // the material is opaque at 1.
    const Case cases[] = {{true, true, 1.0 - 0.6 * 0.5}, {false, true, 0.5}, {true, false, 0.4}, {false, false, 1.0}};
    for (const Case& c : cases) {
        ZozSurfaceMaterial* material = ZozSurfaceMaterial::Create(mManager, "m");
        if (c.mColor)
            ZozProperty::Create(material, ZozDouble3DT, "TransparentColor").Set(ZozDouble3(0.3, 0.6, 0.9));
        if (c.mFactor)
            ZozProperty::Create(material, ZozDoubleDT, "TransparencyFactor").Set(0.5);
        // A property of the name but of another type is not the one looked for.
        ZozProperty::Create(material, ZozStringDT, "DiffuseColor").Set(ZozString("red"));
        ZozString model;
        // The outputs start at 9, a value no case expects, so a zero below proves that the
        // function wrote it and did not just leave the argument alone.
        ZozDouble3 ambient, diffuse(9, 9, 9), specular, emissive;
        double shininess = 9, alpha = 9, reflectivity = 9;
        ExtractMaterialValues(*material, model, ambient, diffuse, specular, emissive, shininess, alpha, reflectivity);
        EXPECT_DOUBLE_EQ(alpha, c.mAlpha) << c.mColor << c.mFactor;
        Expect3(diffuse, 0.0, 0.0, 0.0, "diffuse of another type");
        EXPECT_DOUBLE_EQ(shininess, 0.0);
        EXPECT_DOUBLE_EQ(reflectivity, 0.0);
        material->Destroy();
    }
}

TEST_F(Zoz5WriteShadingTest, AnimatedListsFollowTheFlags)
{
    ZozSurfacePhong* material = ZozSurfacePhong::Create(mManager, "M");
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "T");
    Zoz5MaterialChannelFlags materialFlags;
    // Set in a different order from the one expected in the outline for the texture flags, and
    // only some channels, so the lists must name just these.
    materialFlags.mDiffuse = materialFlags.mEmissive = materialFlags.mShininess = true;
    Zoz5TextureChannelFlags textureFlags;
    textureFlags.mScaling = textureFlags.mTranslation = true;
    const std::string bytes = Write(ZozWriterZoz5::eBINARY, [&](ZozWriterZoz5& w) {
        w.WriteTexture(*texture); // no entry: no list
        // Both maps go from an object's address to the address of its flags. The flags are locals
        // of this test and have to outlive the writing of the records.
        w.mMaterialFlags.Add(uintptr_t(material), uintptr_t(&materialFlags));
        w.mTextureFlags.Add(uintptr_t(texture), uintptr_t(&textureFlags));
        w.WriteSurfaceMaterial(*material);
        w.WriteTexture(*texture);
        // Emptied before the lambda returns, so that the writer keeps no addresses of this test's
        // locals.
        w.mMaterialFlags.Clear();
        w.mTextureFlags.Clear();
    });
    const std::string outline = Outline(bytes);
    // The material's channels are expected in two records, "AnimatedProperty" and "Animated", with
    // the same names in the same order.
    EXPECT_TRUE(Zoz5Has(outline, "  AnimatedProperty \"Emissive\" \"Diffuse\" \"Shininess\"\n")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "  Animated \"Emissive\" \"Diffuse\" \"Shininess\"\n")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "  AnimatedProperty \"Translation\" \"Scaling\"\n")) << outline;
    // The texture written first, without flags, has neither list.
    const size_t first = outline.find("Texture ");
    const size_t second = outline.find("Texture ", first + 1);
    ASSERT_NE(second, std::string::npos) << outline;
    // "Animated" is also the beginning of "AnimatedProperty", so this one search rules out both
    // lists.
    EXPECT_FALSE(Zoz5Has(outline.substr(first, second - first), "Animated")) << outline;
    material->Destroy();
    texture->Destroy();
}

// Nearly every field gets a value of its own, so that two fields swapped by the writer or the
// reader show up.
TEST_F(Zoz5WriteShadingTest, TextureFieldsRoundTrip)
{
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "Wood");
    texture->SetMediaName("wood");
    texture->SetTranslation(0.25, 0.5);
    texture->SetScale(2.0, 3.0);
    texture->SetRotation(10.0, 20.0, 30.0);
    texture->SetDefaultAlpha(0.75);
    texture->SetUVTranslation(ZozVector2(0.1, 0.2));
    texture->SetUVScaling(ZozVector2(4.0, 5.0));
    texture->SetAlphaSource(ZozTexture::eBlack);
    // Left 1, top 2, right 3, bottom 4. The file has them as 1 3 2 4, and reading those in
    // sequence gives top 3 and right 2.
    texture->SetCropping(1, 2, 3, 4);
    texture->SetMappingType(ZozTexture::eCylindrical);
    texture->SetPlanarMappingNormal(ZozTexture::ePlanarNormalY);
    texture->SetSwapUV(true);
    texture->SetMaterialUse(ZozFileTexture::EMaterialUse(1));
    texture->SetTextureUse(ZozTexture::eSphericalReflectionMap);
    texture->SetWrapMode(ZozTexture::eClamp, ZozTexture::eRepeat);
    texture->SetBlendMode(ZozTexture::eModulate);
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = Write(mode, [&](ZozWriterZoz5& w) { w.WriteTexture(*texture); });
        // Called with one argument, Outline takes binary bytes, so the exact field text is checked
        // in that mode only.
        if (mode == ZozWriterZoz5::eBINARY) {
            const std::string outline = Outline(bytes);
            EXPECT_TRUE(Zoz5Has(outline, "  Cropping 1 3 2 4\n")) << outline;
            // This is the spelling used in the file, which differs from the enum's name; keep the
            // string as it is.
            EXPECT_TRUE(Zoz5Has(outline, "  TextureUse \"SphericalReflexionMap\"\n")) << outline;
            EXPECT_TRUE(Zoz5Has(outline, "  Type \"TextureVideoClip\"\n")) << outline;
            EXPECT_TRUE(Zoz5Has(outline, "  Version 202\n")) << outline;
        }
        ZozFileTexture* read = ReadTexture(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "Wood");
        EXPECT_EQ(read->GetMediaName(), ZozString("wood"));
        // Translation and scale were set with two values; the third reads back as 0 for
        // translation and 1 for scale.
        Expect3(read->Translation.Get(), 0.25, 0.5, 0.0, "translation");
        Expect3(read->Scaling.Get(), 2.0, 3.0, 1.0, "scaling");
        Expect3(read->Rotation.Get(), 10.0, 20.0, 30.0, "rotation");
        EXPECT_DOUBLE_EQ(read->GetDefaultAlpha(), 0.75);
        EXPECT_DOUBLE_EQ(read->GetUVTranslation()[1], 0.2);
        EXPECT_DOUBLE_EQ(read->GetUVScaling()[0], 4.0);
        EXPECT_EQ(read->GetAlphaSource(), ZozTexture::eBlack);
        // Written left, right, top, bottom and read in file order: top and right change places.
        EXPECT_EQ(read->GetCroppingLeft(), 1);
        EXPECT_EQ(read->GetCroppingTop(), 3);
        EXPECT_EQ(read->GetCroppingRight(), 2);
        EXPECT_EQ(read->GetCroppingBottom(), 4);
        EXPECT_EQ(read->GetMappingType(), ZozTexture::eCylindrical);
        EXPECT_EQ(read->GetPlanarMappingNormal(), ZozTexture::ePlanarNormalY);
        EXPECT_TRUE(read->GetSwapUV());
        EXPECT_EQ(int(read->GetMaterialUse()), 1);
        EXPECT_EQ(read->GetTextureUse(), ZozTexture::eSphericalReflectionMap);
        EXPECT_EQ(read->GetWrapModeU(), ZozTexture::eClamp);
        EXPECT_EQ(read->GetWrapModeV(), ZozTexture::eRepeat);
        EXPECT_EQ(read->GetBlendMode(), ZozTexture::eModulate);
        read->Destroy();
    }
    texture->Destroy();
}

// Clips are shared per file, not per texture, and named after the file without folder or
// extension. A second file of the same base name gets a number appended.
TEST_F(Zoz5WriteShadingTest, ClipsNamedAfterTheirFiles)
{
    // Two different files with the same base name, which forces the clash between "wood" and
    // "wood1".
    const std::string shared = File("a/wood.png");
    const std::string other = File("b/wood.png");
    ZozFileTexture* first = AddTexture("First", shared);
    ZozFileTexture* second = AddTexture("Second", shared);
    ZozFileTexture* third = AddTexture("Third", other);
    ZozFileTexture* none = AddTexture("None", "");
    ZozCamera* camera = ZozCamera::Create(mManager, "");
    camera->SetBackgroundFileName(shared.c_str());
    Add("Cam")->SetNodeAttribute(camera);
    ZozCamera* alone = ZozCamera::Create(mManager, "");
    const std::string plate = File("plate.jpg");
    alone->SetBackgroundFileName(plate.c_str());
    Add("Alone")->SetNodeAttribute(alone);
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        // Starts at a value that cannot be a count, so the writer must have set it.
        int count = -1;
        const std::string bytes = Write(mode, [&](ZozWriterZoz5& w) { w.WriteMedia(*mSource, false, count); });
        // Three distinct files are in use: a/wood.png by two textures and a camera, b/wood.png by
        // one texture, and plate.jpg by a camera. The texture without a file adds no clip.
        EXPECT_EQ(count, 3);
        // In the second mode the objects still carry the media names of the first. The same
        // expectations hold, so writing again must not number the names further.
        EXPECT_EQ(first->GetMediaName(), ZozString("wood"));
        EXPECT_EQ(second->GetMediaName(), ZozString("wood"));
        EXPECT_EQ(third->GetMediaName(), ZozString("wood1"));
        EXPECT_EQ(none->GetMediaName(), ZozString(""));
        // A background sharing a texture's file takes the texture's clip; one of its own keeps the extension.
        EXPECT_STREQ(camera->GetBackgroundMediaName(), "wood");
        EXPECT_STREQ(alone->GetBackgroundMediaName(), "plate.jpg");
        ReadMedia(bytes, {first, second, third, none});
        EXPECT_EQ(std::string(ZozObjectAs<ZozFileTexture>(mScene->GetTexture(0))->GetFileName()), shared);
        EXPECT_EQ(std::string(ZozObjectAs<ZozFileTexture>(mScene->GetTexture(1))->GetFileName()), shared);
        EXPECT_EQ(std::string(ZozObjectAs<ZozFileTexture>(mScene->GetTexture(2))->GetFileName()), other);
        EXPECT_STREQ(ZozObjectAs<ZozFileTexture>(mScene->GetTexture(3))->GetFileName(), "");
        // Empties the reader's scene, so that in the next mode the indices start at 0 again.
        while (mScene->GetTextureCount() > 0) {
            ZozTexture* texture = mScene->GetTexture(0);
            mScene->RemoveTexture(texture);
            texture->Destroy();
        }
    }
    // No clip at all: the section and its inner block are still there.
    ZozScene* empty = ZozScene::Create(mManager, "Empty");
    int count = -1;
    const std::string outline =
        Outline(Write(ZozWriterZoz5::eBINARY, [&](ZozWriterZoz5& w) { w.WriteMedia(*empty, true, count); }));
    EXPECT_EQ(count, 0);
    // Compares the whole outline, so an extra record would fail the test too.
    EXPECT_EQ(outline, "Media\n  Video\n") << outline;
    empty->Destroy();
}

// With embedding on, a binary file carries the image bytes and the reader can restore them to
// another folder once the original is gone.
TEST_F(Zoz5WriteShadingTest, EmbeddedContentReadAfterTheImagesMoved)
{
    const std::string image = File("img/photo.png", "PNGBYTES");
    ZozFileTexture* texture = AddTexture("Photo", image);
    ExportSettings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    const std::string binary = Write(ZozWriterZoz5::eBINARY);
    const std::string ascii = Write(ZozWriterZoz5::eASCII);
    // Text files carry names only.
    const std::string text = Outline(ascii, false);
    // Six spaces stand for three levels of nesting: the media section, its video block, and the
    // clip that holds the field.
    EXPECT_TRUE(Zoz5Has(text, "      Filename 1\n")) << text;
    EXPECT_FALSE(Zoz5Has(text, "Content")) << text;
    EXPECT_FALSE(Zoz5Has(text, "OriginalFilename")) << text;
    const std::string outline = Outline(binary);
    EXPECT_TRUE(Zoz5Has(outline, "      Version 101\n")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "      Content R\n")) << outline;
    // With the original gone, the embedded content is the only place the bytes can still come
    // from.
    ASSERT_EQ(std::remove(image.c_str()), 0);
    mExtracted = Folder() + "/extracted/";
    ASSERT_EQ(::mkdir(mExtracted.c_str(), 0700), 0);
    ReadMedia(binary, {texture});
    const std::string file = ZozObjectAs<ZozFileTexture>(mScene->GetTexture(0))->GetFileName();
    // Only the last part of the path is kept: "img/photo.png" is extracted as "photo.png" directly
    // in the folder.
    EXPECT_EQ(file, mExtracted + "photo.png");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "PNGBYTES");
}

TEST_F(Zoz5WriteShadingTest, UnreadableFilesGiveClipsWithoutContent)
{
    const std::string fifo = Folder() + "/pipe.png";
    // Opening a pipe for reading normally waits until someone opens it for writing, so a writer
    // that simply opened each file would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = Folder() + "/folder.png";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    AddTexture("Pipe", fifo);
    AddTexture("Folder", folder);
    // Reading this device never reaches an end, so it must not be read as content either.
    AddTexture("Device", "/dev/zero");
    AddTexture("Missing", Folder() + "/missing.png");
    ExportSettings().SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    // The write neither blocks on the pipe nor fails: each clip keeps its names and has no content.
    const std::string outline = Outline(Write(ZozWriterZoz5::eBINARY));
    EXPECT_FALSE(Zoz5Has(outline, "Content")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "pipe.png")) << outline;
    EXPECT_TRUE(Zoz5Has(outline, "/dev/zero")) << outline;
}

// The records as the geometry writes them into a model: the media section first names the textures' clips.
TEST_F(Zoz5WriteShadingTest, ModelRecordsMergeEqualMaterialsAndResolveTheirClip)
{
    const std::string image = File("maps/brick.png");
    ZozFileTexture* first = AddTexture("Brick", image);
    // Not added to the source scene, so WriteMedia does not give it a name; that is copied from
    // the first texture below. The test has to destroy it itself.
    ZozFileTexture* second = ZozFileTexture::Create(mManager, "Brick");
    second->SetFileName(image.c_str());
    ZozSurfacePhong* a = ZozSurfacePhong::Create(mManager, "Red");
    ZozSurfacePhong* b = ZozSurfacePhong::Create(mManager, "Red");
    for (ZozSurfacePhong* material : {a, b})
        material->Diffuse.Set(ZozDouble3(1.0, 0.0, 0.0));
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = Write(mode, [&](ZozWriterZoz5& w) {
            int count = 0;
            // Has to run before WriteTexture: it sets the first texture's media name, which the
            // line below passes on to the second.
            w.WriteMedia(*mSource, false, count);
            second->SetMediaName(first->GetMediaName().Buffer());
            ZozIO& io = *w.mIO;
            io.FieldWriteBegin("Model");
            io.FieldWriteS("Model::Box");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 194);
            // Both materials go into the same model and are numbered from 0 in this order, so the
            // entry written under "Materials" below, 1, means the second.
            w.WriteSurfaceMaterial(*a);
            w.WriteSurfaceMaterial(*b);
            w.WriteTexture(*first);
            w.WriteTexture(*second);
            io.FieldWriteI("GeometryVersion", 124);
            const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            io.FieldWriteDn("Vertices", points, 9);
            io.FieldWriteBegin("PolygonVertexIndex");
            for (int index : {0, 1, -3})
                io.FieldWriteI(index);
            io.FieldWriteEnd();
            io.FieldWriteS("MaterialAssignation", "ByPolygon");
            io.FieldWriteI("Materials", 1);
            io.FieldWriteS("TextureMode", "ByModel");
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        ASSERT_TRUE(Read(bytes)) << Message();
        // Equal materials leave the first; the mesh's entry that named the second names it.
        EXPECT_EQ(mScene->GetMaterialCount(), 1);
        // Equal textures likewise.
        ASSERT_EQ(mScene->GetTextureCount(), 1);
        for (int i = 0; i < mScene->GetTextureCount(); ++i) {
            ZozFileTexture* texture = ZozObjectAs<ZozFileTexture>(mScene->GetTexture(i));
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(std::string(texture->GetFileName()), image);
        }
        // The second mode needs a fresh scene, or the material and texture counts would include
        // what the first one read.
        mScene->Destroy();
        mScene = ZozScene::Create(mManager, "My Scene");
    }
    a->Destroy();
    b->Destroy();
    second->Destroy();
}

// Materials equal in every property but their names, on two meshes of a whole scene: the first stays, and the
// second mesh's layer entry and node name the first.
TEST_F(Zoz5WriteShadingTest, WholeSceneMergesEqualMaterialsOfTwoMeshes)
{
    const char* const names[] = {"Red", "Crimson"};
    for (const char* name : names) {
        ZozNode* node = Add((std::string(name) + "Box").c_str());
        ZozMesh* mesh = ZozMesh::Create(mSource, "");
        mesh->InitControlPoints(3);
        // The comparisons count as 0 or 1 and give the points (0, 0), (1, 0) and (0, 1): one
        // triangle.
        for (int i = 0; i < 3; ++i)
            mesh->SetControlPointAt(ZozVector4(i == 1, i == 2, 0.0), i);
        mesh->BeginPolygon();
        for (int i = 0; i < 3; ++i)
            mesh->AddPolygon(i);
        mesh->EndPolygon();
        node->SetNodeAttribute(mesh);
        ZozSurfacePhong* material = ZozSurfacePhong::Create(mSource, name);
        material->Diffuse.Set(ZozDouble3(1.0, 0.0, 0.0));
        node->AddMaterial(material);
    }
    for (ZozWriterZoz5::EExportMode mode : kModes) {
        SCOPED_TRACE(mode);
        // Written without a callback, so the whole source scene goes through the writer rather
        // than chosen records.
        ASSERT_TRUE(Read(Write(mode))) << Message();
        ASSERT_EQ(mScene->GetMaterialCount(), 1);
        ZozSurfaceMaterial* kept = mScene->GetMaterial(0);
        // The first material in scene order gives the name; "Crimson" is the one that goes.
        EXPECT_STREQ(kept->GetName(), "Red");
        for (const char* name : names) {
            ZozNode* node = Node((std::string(name) + "Box").c_str());
            ASSERT_TRUE(node && node->GetMesh()) << name;
            ZozLayerElementMaterial* element = node->GetMesh()->GetLayer(0)->GetMaterials();
            ASSERT_TRUE(element) << name;
            // Compares pointers, not values: an entry still naming the merged material would fail
            // even if its colour were equal.
            for (int k = 0; k < element->GetDirectArray().GetCount(); ++k)
                EXPECT_EQ(element->GetDirectArray().GetAt(k), kept) << name;
            ASSERT_EQ(node->GetMaterialCount(), 1) << name;
            EXPECT_EQ(node->GetMaterial(0), kept) << name;
        }
        mScene->Destroy();
        mScene = ZozScene::Create(mManager, "My Scene");
    }
}

// Two small parts of the writer without state from a scene: the default live input record and the
// search in a list of strings.
TEST_F(Zoz5WriteShadingTest, LiveInputRecordAndStringSearch)
{
    const std::string outline = Outline(Write(ZozWriterZoz5::eBINARY, [](ZozWriterZoz5& w) {
        w.WriteDefaultMedia();
        ZozString a("a"), b("b"), again("a");
        ZozArray<ZozString*> list;
        list.Add(&a);
        // A null entry is passed over but still takes up an index, which is why "b" is found at 2.
        list.Add(nullptr);
        list.Add(&b);
        list.Add(&again);
        // Strings are compared by content, and the first match wins: "a" is also at 3, yet 0 is
        // returned. The search respects case, so "A" gives -1.
        EXPECT_EQ(w.FindString("a", list), 0);
        EXPECT_EQ(w.FindString("b", list), 2);
        EXPECT_EQ(w.FindString("A", list), -1);
    }));
    // The outline lists a block's records by name.
    EXPECT_EQ(outline, "Video \"Video input 1\"\n  Delay 0\n  Format 0\n  Input 0\n  Interleave 0\n  Online 0\n"
                       "  Type \"Live\"\n")
        << outline;
}

} // namespace
} // namespace zudavi_test
