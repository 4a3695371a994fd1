// Materials and textures of ZOZ 7 files both ways: written scenes read back with the same values and
// connections, hand-written records for the reading edges, and the legacy values a material carries only while
// it is written.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/fileio/record_bytes.h"
#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Walks the document's source objects of the given class and returns the first one with exactly
// this name, or null. The class criterion also matches derived classes: asking for
// ZozSurfaceMaterial finds a Phong. Callers cast the result to the class they asked for, so the
// two must agree.
ZozObject* Zoz7MatNamed(ZozDocument& document, const ZozClassId& classId, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(classId);
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(criteria, i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

// A name that isn't there gives a property whose IsValid() is false. The tests use that to show
// that a value was not written, or was taken away again after a write.
ZozProperty Zoz7MatFind(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

// The tolerance allows for values the writer computes, such as 0.5 * 0.8. A failed ASSERT here
// ends just this helper; the calling test carries on with its next check.
void ExpectDouble3(const ZozProperty& property, double x, double y, double z, const std::string& context)
{
    ASSERT_TRUE(property.IsValid()) << context;
    const ZozDouble3 value = property.Get<ZozDouble3>();
    EXPECT_NEAR(value[0], x, 1e-12) << context;
    EXPECT_NEAR(value[1], y, 1e-12) << context;
    EXPECT_NEAR(value[2], z, 1e-12) << context;
}

// Builds a scene in one manager, writes it to memory with Write() and loads those bytes into a
// second manager with Read(). Because the managers are separate, a lookup in a read scene cannot
// find a source object by mistake, and the source can be checked after a write for leftovers.
class Zoz7MaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        // The exporter has to be initialized before a writer can use it, and this stream serves
        // that purpose alone. Write() gives every writer a stream of its own, so no scene bytes
        // are expected in mInit.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
        mReadManager = ZozManager::Create();
    }
    void TearDown() override
    {
        // The importer is null when a test read nothing or destroyed it itself. It goes before its
        // manager, and while mReadStream, which it was initialized with, still exists.
        if (mImporter)
            mImporter->Destroy();
        mExporter->Destroy();
        mManager->Destroy();
        mReadManager->Destroy();
    }

    // Writes mScene in the given mode for the given application version and returns the file's
    // bytes. Failures are reported as EXPECTs, so the caller gets whatever was written and the
    // later Read() has to cope with it.
    std::string Write(ZozWriterZoz7::EExportMode mode, const char* version)
    {
        // All writers made here report into the exporter's one status. Without clearing it, an
        // error from an earlier write would still be there in the next round of a loop.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        // The record stream gets its time between FileCreate, which opens it, and Write, which
        // uses it. A fixed time keeps the output independent of the clock.
        writer.GetRecordStream()->SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        EXPECT_TRUE(writer.Write(mScene)) << version << ": " << mExporter->GetStatus().GetErrorString();
        // The file has to be finished before its bytes are copied, so the close comes ahead of the
        // return.
        writer.FileClose();
        return stream.mBytes;
    }

    // Imports the bytes into a new scene owned by mReadManager. Scenes from earlier calls stay
    // alive until TearDown, but mImporter is always that of the latest call. Returns null on
    // failure; a failed Initialize adds no message, so callers must assert on the result.
    ZozScene* Read(const std::string& bytes)
    {
        // The old importer was given a raw pointer to the stream in mReadStream. It has to be gone
        // before that stream is replaced below.
        if (mImporter)
            mImporter->Destroy();
        mImporter = nullptr;
        mReadStream = std::make_unique<MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mReadManager, "");
        if (!mImporter->Initialize(mReadStream.get(), nullptr, 0))
            return nullptr;
        ZozScene* scene = ZozScene::Create(mReadManager, "Read");
        if (!mImporter->Import(scene)) {
            ADD_FAILURE() << mImporter->GetStatus().GetErrorString();
            return nullptr;
        }
        return scene;
    }

    // The relative name is made from the texture's name, not from the file argument: "Wood" gets
    // "maps/Wood.png" whatever its absolute name is. The probe test relies on this to give a
    // texture a missing absolute file and an existing relative one.
    ZozFileTexture* FileTexture(const char* name, const char* file)
    {
        ZozFileTexture* texture = ZozFileTexture::Create(mScene, name);
        texture->SetFileName(file);
        texture->SetRelativeFileName((std::string("maps/") + name + ".png").c_str());
        return texture;
    }

    // Three materials on one node; textures of all three kinds on material properties.
    void BuildScene()
    {
        ZozNode* box = ZozNode::Create(mScene, "Box");
        mScene->GetRootNode()->AddChild(box);
        mLambert = ZozSurfaceLambert::Create(mScene, "Clay");
        mLambert->Diffuse.Set(ZozDouble3(0.5, 0.25, 0.125));
        mLambert->DiffuseFactor.Set(0.8);
        // These two lines decide the legacy Opacity: the mean of 0.3, 0.6 and 0.9 is 0.6, times
        // the factor 0.5 is 0.3, and 1 - 0.3 gives the 0.7 expected after reading.
        mLambert->TransparentColor.Set(ZozDouble3(0.3, 0.6, 0.9));
        mLambert->TransparencyFactor.Set(0.5);
        mPhong = ZozSurfacePhong::Create(mScene, "Gloss");
        // With the factor 0.8 on the next line this gives the legacy Diffuse of 0.5 * 0.8 = 0.4 in
        // each channel, which the tests look for in the read material.
        mPhong->Diffuse.Set(ZozDouble3(0.5, 0.5, 0.5));
        mPhong->DiffuseFactor.Set(0.8);
        mPhong->Reflection.Set(ZozDouble3(1.0, 1.0, 1.0));
        mPhong->ReflectionFactor.Set(0.5);
        mPhong->Shininess.Set(12.5);
        mPhong->MultiLayer.Set(true);
        mPlain = ZozSurfaceMaterial::Create(mScene, "Toon");
        mPlain->ShadingModel.Set(ZozString("Toon"));
        box->AddMaterial(mLambert);
        box->AddMaterial(mPhong);
        box->AddMaterial(mPlain);

        ZozFileTexture* wood = FileTexture("Wood", "/textures/wood.png");
        // The file keeps the "Video::" prefix as given, while the reader takes it off, so this
        // name comes back as "WoodClip".
        wood->SetMediaName("Video::WoodClip");
        wood->SetUVTranslation(ZozVector2(0.25, 0.5));
        wood->SetUVScaling(ZozVector2(2.0, 3.0));
        wood->SetAlphaSource(ZozTexture::eBlack);
        // The arguments are left, top, right, bottom, but the file stores left, right, top,
        // bottom, so the record reads 1,3,2,4. Four different numbers make a swapped pair show up.
        wood->SetCropping(1, 2, 3, 4);
        wood->SetDefaultAlpha(0.75);
        // The texture goes onto the property and not onto the material itself, so the file must
        // carry a connection that names the property.
        mPhong->Diffuse.ConnectSrcObject(wood);

        ZozLayeredTexture* layered = ZozLayeredTexture::Create(mScene, "Stack");
        const ZozLayeredTexture::EBlendMode modes[3] = {ZozLayeredTexture::eModulate2, ZozLayeredTexture::eDarken,
                                                        ZozLayeredTexture::eScreen};
        // These fractions are exact in binary, so they can be compared without a tolerance and
        // have a short, predictable text form in ASCII files.
        const double alphas[3] = {0.25, 0.5, 0.875};
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Layer" + std::to_string(i);
            layered->mRootProperty.ConnectSrcObject(FileTexture(name.c_str(), ("/t/" + name + ".png").c_str()));
        }
        // A second loop is needed because an input exists only once its texture is connected, and
        // connecting renumbers the inputs. Setting modes and alphas while still connecting could
        // lose them.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(layered->SetTextureBlendMode(i, modes[i]));
            ASSERT_TRUE(layered->SetTextureAlpha(i, alphas[i]));
        }
        mLambert->Diffuse.ConnectSrcObject(layered);
        // No inputs: its records are empty lists.
        ZozLayeredTexture::Create(mScene, "Empty");

        ZozProceduralTexture* noise = ZozProceduralTexture::Create(mScene, "Noise");
        const char bytes[] = "\x01\x02\x00\x7f";
        // The size is passed explicitly because the data holds a zero byte in the middle and the
        // literal adds a terminator at its end. A blob handled as a C string would come back too
        // short.
        ZozBlob blob(bytes, 4);
        noise->SetBlob(blob);
        mPhong->Specular.ConnectSrcObject(noise);
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    ZozManager* mReadManager = nullptr;
    ZozImporter* mImporter = nullptr;
    // Owned here because the importer keeps using the stream after Read() returns its pointer to
    // it. It is replaced only after the old importer is destroyed.
    std::unique_ptr<MemoryStream> mReadStream;
    MemoryStream mInit;
    // Set by BuildScene() and null in tests that don't call it. They point at the source
    // materials, not at the ones read back.
    ZozSurfaceLambert* mLambert = nullptr;
    ZozSurfacePhong* mPhong = nullptr;
    ZozSurfaceMaterial* mPlain = nullptr;
};

struct RoundTripCase
{
    ZozWriterZoz7::EExportMode mMode;
    const char* mVersion;
};
// Three application versions, each in binary and ASCII. ZOZ201100 stands for the oldest
// applications, whose files carry neither layered alphas nor procedural textures; the two later
// versions must keep both.
const RoundTripCase kRoundTrips[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"}, {ZozWriterZoz7::eASCII, "ZOZ202000"},  {ZozWriterZoz7::eBINARY, "ZOZ201800"},
    {ZozWriterZoz7::eASCII, "ZOZ201800"},  {ZozWriterZoz7::eBINARY, "ZOZ201100"}, {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

} // namespace

// The scene is built once and written six times, so each round also shows that the previous write
// left nothing behind. A legacy value that stayed on a material would be caught by the checks at
// the end of the loop.
TEST_F(Zoz7MaterialsTest, MaterialsAndTexturesComeBackWithTheirConnections)
{
    BuildScene();
    for (const RoundTripCase& c : kRoundTrips) {
        const std::string context = std::string(c.mVersion) + (c.mMode == ZozWriterZoz7::eASCII ? " ascii" : " bin");
        ZozScene* read = Read(Write(c.mMode, c.mVersion));
        ASSERT_TRUE(read) << context;
        const bool old = std::strcmp(c.mVersion, "ZOZ201100") == 0;

        ZozNode* box = static_cast<ZozNode*>(Zoz7MatNamed(*read, ZozNode::ClassId, "Box"));
        ASSERT_TRUE(box) << context;
        // The indexes below depend on the materials' order on the node, which has to survive the
        // file as well: Clay, Gloss, Toon, as BuildScene() added them.
        ASSERT_EQ(box->GetMaterialCount(), 3) << context;
        ZozSurfaceMaterial* clay = box->GetMaterial(0);
        ZozSurfaceMaterial* gloss = box->GetMaterial(1);
        ZozSurfaceMaterial* toon = box->GetMaterial(2);
        ASSERT_TRUE(clay && gloss && toon) << context;
        EXPECT_STREQ(clay->GetName(), "Clay") << context;
        // The class ids are compared for equality, because a material made with a more general or
        // a more derived class would still be found by a lookup on the base class.
        EXPECT_TRUE(clay->GetClassId() == ZozSurfaceLambert::ClassId) << context;
        EXPECT_TRUE(gloss->GetClassId() == ZozSurfacePhong::ClassId) << context;
        EXPECT_TRUE(toon->GetClassId() == ZozSurfaceMaterial::ClassId) << context;
        EXPECT_STREQ(toon->ShadingModel.Get().Buffer(), "Toon") << context;
        EXPECT_TRUE(gloss->MultiLayer.Get()) << context;
        EXPECT_FALSE(clay->MultiLayer.Get()) << context;
        // The member called Diffuse is stored under the name "DiffuseColor". That leaves the name
        // "Diffuse" free for the legacy value, which already has the factor multiplied in.
        ExpectDouble3(Zoz7MatFind(*clay, "DiffuseColor"), 0.5, 0.25, 0.125, context);
        EXPECT_DOUBLE_EQ(Zoz7MatFind(*gloss, "ShininessExponent").Get<double>(), 12.5) << context;
        // The legacy values travel as user properties of the read material.
        ExpectDouble3(Zoz7MatFind(*gloss, "Diffuse"), 0.4, 0.4, 0.4, context);
        EXPECT_NEAR(Zoz7MatFind(*clay, "Opacity").Get<double>(), 0.7, 1e-12) << context;
        // The source has reflection 1.0 and factor 0.5, so the expected 0.25 is half of their
        // plain product. This pins the writer's own formula for the legacy value.
        EXPECT_NEAR(Zoz7MatFind(*gloss, "Reflectivity").Get<double>(), 0.25, 1e-12) << context;
        EXPECT_NEAR(Zoz7MatFind(*gloss, "Shininess").Get<double>(), 12.5, 1e-12) << context;
        // Legacy values follow the material's class: a Lambert has no specular part, and the plain
        // Toon material has no known lighting values to derive them from.
        EXPECT_FALSE(Zoz7MatFind(*clay, "Specular").IsValid()) << context;
        EXPECT_FALSE(Zoz7MatFind(*toon, "Diffuse").IsValid()) << context;

        auto* wood = Zoz7MatFind(*gloss, "DiffuseColor").GetSrcObject<ZozFileTexture>(0);
        ASSERT_TRUE(wood) << context;
        EXPECT_STREQ(wood->GetName(), "Wood") << context;
        EXPECT_STREQ(wood->GetFileName(), "/textures/wood.png") << context;
        EXPECT_STREQ(wood->GetRelativeFileName(), "maps/Wood.png") << context;
        EXPECT_STREQ(wood->GetMediaName().Buffer(), "WoodClip") << context;
        EXPECT_EQ(wood->GetUVTranslation(), ZozVector2(0.25, 0.5)) << context;
        EXPECT_EQ(wood->GetUVScaling(), ZozVector2(2.0, 3.0)) << context;
        EXPECT_EQ(wood->GetAlphaSource(), ZozTexture::eBlack) << context;
        EXPECT_EQ(wood->GetCroppingLeft(), 1) << context;
        EXPECT_EQ(wood->GetCroppingTop(), 2) << context;
        EXPECT_EQ(wood->GetCroppingRight(), 3) << context;
        EXPECT_EQ(wood->GetCroppingBottom(), 4) << context;
        EXPECT_DOUBLE_EQ(wood->GetDefaultAlpha(), 0.75) << context;

        auto* layered = Zoz7MatFind(*clay, "DiffuseColor").GetSrcObject<ZozLayeredTexture>(0);
        ASSERT_TRUE(layered) << context;
        ASSERT_EQ(layered->mRootProperty.GetSrcObjectCount<ZozTexture>(), 3) << context;
        ASSERT_EQ(layered->GetInputData().GetCount(), 3) << context;
        // The file stores blend modes as enum numbers: eModulate2 is 3, eDarken is 7 and eScreen
        // is 12. Renumbering the enum would change the meaning of existing files, and this check
        // would fail.
        const int modes[3] = {3, 7, 12};
        const double alphas[3] = {0.25, 0.5, 0.875};
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(layered->mRootProperty.GetSrcObject<ZozTexture>(i)->GetName(),
                         ("Layer" + std::to_string(i)).c_str())
                << context;
            EXPECT_EQ(int(layered->GetInputData()[i].mBlendMode), modes[i]) << context << " " << i;
            // Files for the oldest applications carry no alphas: every input reads 1.0.
            EXPECT_DOUBLE_EQ(layered->GetInputData()[i].mAlpha, old ? 1.0 : alphas[i]) << context << " " << i;
        }

        auto* empty = static_cast<ZozLayeredTexture*>(Zoz7MatNamed(*read, ZozLayeredTexture::ClassId, "Empty"));
        ASSERT_TRUE(empty) << context;
        EXPECT_EQ(empty->GetInputData().GetCount(), 0) << context;
        // Checked after the empty layered texture was found, so its empty lists must not be taken
        // for broken ones and leave an error in the status.
        EXPECT_FALSE(mImporter->GetStatus().Error()) << context << mImporter->GetStatus().GetErrorString();

        auto* noise = Zoz7MatFind(*gloss, "SpecularColor").GetSrcObject<ZozProceduralTexture>(0);
        // In the oldest files the texture must be missing altogether, not merely disconnected, so
        // both the connection and the scene are searched.
        if (old) {
            EXPECT_FALSE(noise) << context;
            EXPECT_FALSE(Zoz7MatNamed(*read, ZozProceduralTexture::ClassId, "Noise")) << context;
        } else {
            ASSERT_TRUE(noise) << context;
            ZozBlob blob = noise->GetBlob();
            ASSERT_EQ(blob.Size(), 4) << context;
            EXPECT_EQ(std::memcmp(blob.Access(), "\x01\x02\x00\x7f", 4), 0) << context;
        }
        // The written scene keeps no legacy value and every object its savable flag.
        EXPECT_FALSE(Zoz7MatFind(*mPhong, "Diffuse").IsValid()) << context;
        EXPECT_FALSE(Zoz7MatFind(*mLambert, "Opacity").IsValid()) << context;
        // To keep the procedural texture out of an old file, the writer makes it not savable for
        // the time of the write. If the flag were not put back, later writes for newer versions
        // would lose the texture.
        EXPECT_TRUE(Zoz7MatNamed(*mScene, ZozProceduralTexture::ClassId, "Noise")->GetObjectFlags(ZozObject::eSavable))
            << context;
    }
}

// Looks at the ASCII text itself, since a round trip would also succeed if writer and reader
// shared the same wrong word. The model "Toon" is written in lower case in the record, although
// the round trip test gets "Toon" back.
TEST_F(Zoz7MaterialsTest, WrittenRecordsUseTheFileWords)
{
    BuildScene();
    const std::string text = Write(ZozWriterZoz7::eASCII, "ZOZ202000");
    for (const char* line :
         {"Material: ", "\"Material::Gloss\", \"\" {", "Version: 102", "ShadingModel: \"phong\"",
          "ShadingModel: \"lambert\"", "ShadingModel: \"toon\"", "MultiLayer: 1", "Type: \"TextureVideoClip\"",
          "Version: 202", "TextureName: \"Texture::Wood\"", "Media: \"Video::WoodClip\"",
          "Texture_Alpha_Source: \"Alpha_Black\"", "Cropping: 1,3,2,4", "LayeredTexture: 101", "BlendModes: 3,7,12",
          "Alphas: 0.25,0.5,0.875", "ProceduralTexture: 100"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The oldest version changes the record's version number too: 100 without alphas, against 101
    // with them.
    const std::string old = Write(ZozWriterZoz7::eASCII, "ZOZ201100");
    EXPECT_NE(old.find("LayeredTexture: 100"), std::string::npos);
    EXPECT_EQ(old.find("Alphas:"), std::string::npos);
    EXPECT_EQ(old.find("ProceduralTexture:"), std::string::npos);
}

// A property of a legacy name the material had before the write comes back unchanged; the file carries the
// value made for the write.
TEST_F(Zoz7MaterialsTest, AMaterialsOwnLegacyPropertyKeepsItsValue)
{
    BuildScene();
    // This name collides with the legacy value the writer makes for the file. For each write the
    // 9, 8, 7 must give way to 0.5 * 0.8 = 0.4 and then return.
    ZozProperty own = ZozProperty::Create(mPhong, ZozDouble3DT, "Diffuse");
    ASSERT_TRUE(own.IsValid());
    own.Set(ZozDouble3(9.0, 8.0, 7.0));
    ZozProperty hidden = ZozProperty::Create(mPhong, ZozDoubleDT, "Opacity");
    hidden.Set(0.125);
    // A property that was already not savable must stay so afterwards. Clearing the flag on
    // everything the writer touched would fail here, and setting it on everything would fail on
    // "Diffuse".
    hidden.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
    for (const RoundTripCase& c : kRoundTrips) {
        ZozScene* read = Read(Write(c.mMode, c.mVersion));
        ASSERT_TRUE(read) << c.mVersion;
        auto* gloss = static_cast<ZozSurfaceMaterial*>(Zoz7MatNamed(*read, ZozSurfacePhong::ClassId, "Gloss"));
        ASSERT_TRUE(gloss);
        ExpectDouble3(Zoz7MatFind(*gloss, "Diffuse"), 0.4, 0.4, 0.4, c.mVersion);
        ExpectDouble3(Zoz7MatFind(*mPhong, "Diffuse"), 9.0, 8.0, 7.0, c.mVersion);
        EXPECT_FALSE(Zoz7MatFind(*mPhong, "Diffuse").GetFlag(ZozPropertyFlags::eNotSavable)) << c.mVersion;
        EXPECT_DOUBLE_EQ(Zoz7MatFind(*mPhong, "Opacity").Get<double>(), 0.125) << c.mVersion;
        EXPECT_TRUE(Zoz7MatFind(*mPhong, "Opacity").GetFlag(ZozPropertyFlags::eNotSavable)) << c.mVersion;
        // Find() gives back a single property, so a second "Diffuse" left by the write could go
        // unnoticed. Counting every descendant by name shows whether there is still exactly one.
        int diffuse = 0;
        const ZozPropertyHandle root = mPhong->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h))
            diffuse += std::strcmp(h.GetName(), "Diffuse") == 0 ? 1 : 0;
        EXPECT_EQ(diffuse, 1) << c.mVersion;
    }
}

// ---- Reading edges, from hand-written records

namespace {

// Named() searches the scene of the latest Import(): a loop can expect an object to be missing
// although an earlier round made one with the same name.
class Zoz7MaterialReadTest : public zudavi_test::Zoz7ReadTest
{
protected:
    ZozObject* Named(const ZozClassId& classId, const char* name) { return Zoz7MatNamed(*mScene, classId, name); }
};

// Wraps object records and connections in a complete ASCII file. The types are a comma-separated
// list, as in "Texture,LayeredTexture", and each record must bring its own closing brace and line
// end. The version is the file's, which some reading rules depend on.
std::string Zoz7MaterialFile(const std::string& types, const std::string& objects, const std::string& connections = "",
                             const char* version = "7.5.0")
{
    return zudavi_test::Zoz7Ascii(zudavi_test::Zoz7AsciiPreamble(types) + "Objects:  {\n" + objects +
                                      "}\nConnections:  {\n" + connections + "}\n",
                                  version);
}

} // namespace

TEST_F(Zoz7MaterialReadTest, MaterialRecordsMakeTheirShadingModel)
{
    struct Case
    {
        const char* mRecord;
        // The exact class the record must make, or null when it must make no material at all.
        const ZozClassId* mClass;
        // The model a plain material holds; null: not checked.
        const char* mModel;
    };
    // Model names are matched without regard to case, and both "blinn" and a missing model give a
    // Phong. An unknown model gives a plain material that keeps the word as it was spelled.
    const Case kCases[] = {
        {"Material: 10, \"Material::M\", \"\" {\n\tShadingModel: \"bLiNn\"\n}\n", &ZozSurfacePhong::ClassId, nullptr},
        {"Material: 10, \"Material::M\", \"\" {\n\tShadingModel: \"LAMBERT\"\n}\n", &ZozSurfaceLambert::ClassId,
         nullptr},
        {"Material: 10, \"Material::M\", \"\" {\n}\n", &ZozSurfacePhong::ClassId, nullptr},
        {"Material: 10, \"Material::M\", \"\" {\n\tShadingModel: \"Toon\"\n}\n", &ZozSurfaceMaterial::ClassId, "Toon"},
        // The header's type name wins over the record.
        {"Material: 10, \"Material::M\", \"Lambert\" {\n\tShadingModel: \"phong\"\n}\n", &ZozSurfaceLambert::ClassId,
         nullptr},
        // A registered class that is no material makes nothing.
        {"Material: 10, \"Material::M\", \"\" {\n\tShadingModel: \"ZozNode\"\n}\n", nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(Import(Zoz7MaterialFile("Material", c.mRecord))) << c.mRecord << Message();
        ZozObject* material = Named(ZozSurfaceMaterial::ClassId, "M");
        // Run for every case, but meant for the last one: the model word "ZozNode" names a real
        // class, and the reader must not create a node from a material record.
        EXPECT_FALSE(Named(ZozNode::ClassId, "M")) << c.mRecord;
        if (!c.mClass) {
            EXPECT_FALSE(material) << c.mRecord;
            continue;
        }
        ASSERT_TRUE(material) << c.mRecord;
        EXPECT_TRUE(material->GetClassId() == *c.mClass) << c.mRecord;
        if (c.mModel)
            EXPECT_STREQ(static_cast<ZozSurfaceMaterial*>(material)->ShadingModel.Get().Buffer(), c.mModel);
    }
}

TEST_F(Zoz7MaterialReadTest, OlderMaterialsConvertTheirLegacyValues)
{
    // One set of values is used under three record versions. Records below 102 convert it: Opacity
    // 0.25 becomes transparency 1 - 0.25 = 0.75, and Diffuse is taken over as the color.
    const std::string legacy = "\tProperties70:  {\n"
                               "\t\tP: \"Diffuse\", \"Vector3D\", \"Vector\", \"\",0.2,0.3,0.4\n"
                               "\t\tP: \"DiffuseFactor\", \"double\", \"Number\", \"\",0.5\n"
                               "\t\tP: \"Opacity\", \"double\", \"Number\", \"\",0.25\n"
                               "\t\tP: \"Shininess\", \"double\", \"Number\", \"\",33\n"
                               "\t}\n";
    ASSERT_TRUE(Import(Zoz7MaterialFile("Material", "Material: 10, \"Material::Old\", \"Lambert\" {\n\tVersion: 101\n" +
                                                        legacy +
                                                        "}\nMaterial: 11, \"Material::OldPhong\", \"\" {\n"
                                                        "\tVersion: 100\n" +
                                                        legacy +
                                                        "}\nMaterial: 12, \"Material::New\", \"Lambert\" {\n"
                                                        "\tVersion: 102\n" +
                                                        legacy + "}\n")))
        << Message();
    auto* old = static_cast<ZozSurfaceLambert*>(Named(ZozSurfaceLambert::ClassId, "Old"));
    ASSERT_TRUE(old);
    EXPECT_DOUBLE_EQ(old->TransparencyFactor.Get(), 0.75);
    // The file says 0.5, but a legacy Diffuse already includes the factor. Keeping 0.5 would
    // darken the color twice, so the conversion sets the factor to 1.
    EXPECT_DOUBLE_EQ(old->DiffuseFactor.Get(), 1.0);
    ExpectDouble3(old->Diffuse, 0.2, 0.3, 0.4, "Old");
    // This record names neither a type nor a model, so it also shows that the conversion works on
    // the default Phong, where Shininess 33 is carried over too.
    auto* phong = static_cast<ZozSurfacePhong*>(Named(ZozSurfacePhong::ClassId, "OldPhong"));
    ASSERT_TRUE(phong);
    EXPECT_DOUBLE_EQ(phong->Shininess.Get(), 33.0);
    EXPECT_DOUBLE_EQ(phong->TransparencyFactor.Get(), 0.75);
    // From 102 on the values are the file's own.
    auto* current = static_cast<ZozSurfaceLambert*>(Named(ZozSurfaceLambert::ClassId, "New"));
    ASSERT_TRUE(current);
    EXPECT_DOUBLE_EQ(current->DiffuseFactor.Get(), 0.5);
    // The Opacity of 0.25 is in this record as well, but version 102 does not turn it into a
    // transparency, so the default stays.
    EXPECT_DOUBLE_EQ(current->TransparencyFactor.Get(), ZozSurfaceLambert::sTransparencyFactorDefault);
}

TEST_F(Zoz7MaterialReadTest, ASecondMaterialUnderTheSameIdIsPassedOver)
{
    // Both records use id 10. The import still succeeds, and the first record keeps the id, so
    // connections to 10 have one possible target.
    ASSERT_TRUE(Import(Zoz7MaterialFile("Material", "Material: 10, \"Material::First\", \"\" {\n}\n"
                                                    "Material: 10, \"Material::Second\", \"\" {\n}\n")))
        << Message();
    EXPECT_TRUE(Named(ZozSurfaceMaterial::ClassId, "First"));
    EXPECT_FALSE(Named(ZozSurfaceMaterial::ClassId, "Second"));
}

TEST_F(Zoz7MaterialReadTest, TextureWordsAreExact)
{
    struct Case
    {
        const char* mWord;
        ZozTexture::EAlphaSource mSource;
    };
    // The words are case-sensitive, unlike the shading models: "alpha_black" is not recognized.
    // Unknown and empty words both fall back to eNone without failing the import.
    const Case kCases[] = {{"Alpha_Black", ZozTexture::eBlack},
                           {"alpha_black", ZozTexture::eNone},
                           {"RGB_Intensity", ZozTexture::eRGBIntensity},
                           {"None", ZozTexture::eNone},
                           {"", ZozTexture::eNone}};
    for (const Case& c : kCases) {
        const std::string record =
            std::string("Texture: 20, \"Texture::T\", \"\" {\n\tTextureName: \"Texture::Renamed\"\n"
                        "\tTexture_Alpha_Source: \"") +
            c.mWord + "\"\n\tCropping: 5,6,7,8\n\tMedia: \"Video::Clip::Inner\"\n}\n";
        ASSERT_TRUE(Import(Zoz7MaterialFile("Texture", record))) << Message();
        // The lookup uses "Renamed" because the record's TextureName replaces the "T" of its
        // header.
        auto* texture = static_cast<ZozFileTexture*>(Named(ZozFileTexture::ClassId, "Renamed"));
        ASSERT_TRUE(texture) << c.mWord;
        EXPECT_EQ(texture->GetAlphaSource(), c.mSource) << c.mWord;
        // The file's order is left, right, top, bottom, so 5,6,7,8 puts 6 on the right and 7 on
        // top.
        EXPECT_EQ(texture->GetCroppingLeft(), 5);
        EXPECT_EQ(texture->GetCroppingRight(), 6);
        EXPECT_EQ(texture->GetCroppingTop(), 7);
        EXPECT_EQ(texture->GetCroppingBottom(), 8);
        // Only the leading "Video::" is removed; a later "::" belongs to the name.
        EXPECT_STREQ(texture->GetMediaName().Buffer(), "Clip::Inner");
    }
}

TEST_F(Zoz7MaterialReadTest, LayeredInputsAreBoundedAndClamped)
{
    struct Case
    {
        const char* mBody;
        // The length of this list is also the expected number of inputs, as it is the blend modes
        // that decide how many there are.
        std::vector<int> mModes;
        std::vector<double> mAlphas;
        bool mReported;
    };
    // Modes outside the enum, here 31 and -1, become 5, and alphas are clamped to 0..1, so 2 gives
    // 1.0 and -1 gives 0.0. Missing alphas read as 1.0 silently, but more alphas than modes are an
    // error: with one mode and two alphas, the first is kept and the second dropped.
    const Case kCases[] = {
        {"\tBlendModes: 3,31,-1\n\tAlphas: 0.5,2,-1\n", {3, 5, 5}, {0.5, 1.0, 0.0}, false},
        {"\tBlendModes: 3,31,-1\n", {3, 5, 5}, {1.0, 1.0, 1.0}, false},
        {"\tBlendModes: 4\n\tAlphas: 0.5,0.25\n", {4}, {0.5}, true},
        {"\tAlphas: 0.5\n", {}, {}, true},
        {"\tBlendModes: 1,2\n\tAlphas: 0.5\n", {1, 2}, {0.5, 1.0}, false},
        {"", {}, {}, false},
    };
    for (const Case& c : kCases) {
        const std::string record = std::string("LayeredTexture: 30, \"LayeredTexture::L\", \"\" {\n") + c.mBody + "}\n";
        // Import() returns true even in the cases that report an error, so a caller that wants to
        // know about surplus alphas has to look at the status. Each import starts with a clean
        // status, as cases without an error follow ones with it.
        ASSERT_TRUE(Import(Zoz7MaterialFile("LayeredTexture", record))) << c.mBody << Message();
        auto* layered = static_cast<ZozLayeredTexture*>(Named(ZozLayeredTexture::ClassId, "L"));
        ASSERT_TRUE(layered) << c.mBody;
        const ZozArray<ZozLayeredTexture::InputData>& inputs = layered->GetInputData();
        ASSERT_EQ(inputs.GetCount(), int(c.mModes.size())) << c.mBody;
        for (int i = 0; i < inputs.GetCount(); ++i) {
            EXPECT_EQ(int(inputs[i].mBlendMode), c.mModes[i]) << c.mBody << i;
            EXPECT_DOUBLE_EQ(inputs[i].mAlpha, c.mAlphas[i]) << c.mBody << i;
        }
        if (c.mReported) {
            EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter) << c.mBody;
            EXPECT_EQ(Message(), "Invalid parameter while reading layered texture Alphas") << c.mBody;
        } else {
            EXPECT_FALSE(Status().Error()) << c.mBody << Message();
        }
    }
}

// Connecting the textures renumbers a layered texture's inputs; the record's inputs come back afterwards, and
// files before 7.2 take each input's alpha from its texture.
TEST_F(Zoz7MaterialReadTest, LayeredInputsSurviveTheirConnections)
{
    // Every texture alpha differs from the record's alpha at the same place, so the result tells
    // which source was used. Texture B has no alpha of its own, to show the fallback.
    const std::string objects = "Texture: 21, \"Texture::A\", \"\" {\n\tProperties70:  {\n"
                                "\t\tP: \"Texture alpha\", \"Number\", \"\", \"A\",0.5\n\t}\n}\n"
                                "Texture: 22, \"Texture::B\", \"\" {\n}\n"
                                "Texture: 23, \"Texture::C\", \"\" {\n\tProperties70:  {\n"
                                "\t\tP: \"Texture alpha\", \"Number\", \"\", \"A\",0.125\n\t}\n}\n"
                                "LayeredTexture: 30, \"LayeredTexture::L\", \"\" {\n\tLayeredTexture: 101\n"
                                "\tBlendModes: 3,7,12\n\tAlphas: 0.25,0.75,0.875\n}\n";
    const std::string connections = "\tC: \"OO\",21,30\n\tC: \"OO\",22,30\n\tC: \"OO\",23,30\n";
    struct Case
    {
        const char* mVersion;
        double mAlphas[3];
    };
    // 7.2.0 is the first version that uses the record's alphas. For 7.1.0 they come from the
    // textures: 0.5 from A, 1.0 for B, which has none, and 0.125 from C. The blend modes come from
    // the record in each case.
    const Case kCases[] = {
        {"7.5.0", {0.25, 0.75, 0.875}}, {"7.2.0", {0.25, 0.75, 0.875}}, {"7.1.0", {0.5, 1.0, 0.125}}};
    for (const Case& c : kCases) {
        ASSERT_TRUE(Import(Zoz7MaterialFile("Texture,LayeredTexture", objects, connections, c.mVersion)))
            << c.mVersion << Message();
        auto* layered = static_cast<ZozLayeredTexture*>(Named(ZozLayeredTexture::ClassId, "L"));
        ASSERT_TRUE(layered);
        ASSERT_EQ(layered->mRootProperty.GetSrcObjectCount<ZozTexture>(), 3) << c.mVersion;
        const ZozArray<ZozLayeredTexture::InputData>& inputs = layered->GetInputData();
        ASSERT_EQ(inputs.GetCount(), 3) << c.mVersion;
        const int modes[3] = {3, 7, 12};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(int(inputs[i].mBlendMode), modes[i]) << c.mVersion << " " << i;
            EXPECT_DOUBLE_EQ(inputs[i].mAlpha, c.mAlphas[i]) << c.mVersion << " " << i;
        }
    }
}

// A texture whose file is gone is looked for beside the file being read; only a regular file found there
// becomes its file name, never a folder or a pipe of that name.
TEST_F(Zoz7MaterialsTest, TheTextureProbeTakesOnlyARegularFile)
{
    std::string pattern = "/tmp/zoz7probeXXXXXX";
    // mkdtemp replaces the X's in place, so the folder's real name can be taken from the string
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(mkdir((folder + "/maps").c_str(), 0700), 0);
    {
        std::ofstream(folder + "/maps/Regular.png") << "png";
    }
    ASSERT_EQ(mkdir((folder + "/maps/Folder.png").c_str(), 0700), 0);
    // Opening a pipe for reading normally blocks until someone writes to it. A probe that tried to
    // open the name instead of checking its type could hang here.
    ASSERT_EQ(mkfifo((folder + "/maps/Pipe.png").c_str(), 0600), 0);
    for (const char* name : {"Regular", "Folder", "Pipe"})
        FileTexture(name, (std::string("/nowhere/") + name + ".png").c_str());
    const std::string path = folder + "/scene.zoz";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The stream is closed at the end of this block, so the file is complete before the
        // importer opens it by path.
        out << Write(ZozWriterZoz7::eASCII, "ZOZ202000");
    }
    // Read() can't be used here: it imports from memory, and the probe needs a file on disk with a
    // folder beside it.
    mImporter = ZozImporter::Create(mReadManager, "");
    ASSERT_TRUE(mImporter->Initialize(path.c_str()));
    ZozScene* read = ZozScene::Create(mReadManager, "Read");
    ASSERT_TRUE(mImporter->Import(read)) << mImporter->GetStatus().GetErrorString();
    auto file = [&](const char* name) {
        auto* texture = static_cast<ZozFileTexture*>(Zoz7MatNamed(*read, ZozFileTexture::ClassId, name));
        return texture ? std::string(texture->GetFileName()) : std::string("(none)");
    };
    // The found file replaces the name with its full path, while the two rejected ones keep the
    // missing absolute name they were written with.
    EXPECT_EQ(file("Regular"), folder + "/maps/Regular.png");
    EXPECT_EQ(file("Folder"), "/nowhere/Folder.png");
    EXPECT_EQ(file("Pipe"), "/nowhere/Pipe.png");
    mImporter->Destroy();
    mImporter = nullptr;
    std::filesystem::remove_all(folder);
}

// Every writer turns back only the area lights it turned itself, whichever finishes first.
TEST_F(Zoz7MaterialsTest, WritersTurnBackOnlyTheirOwnAreaLights)
{
    // Makes a lamp node in the given scene and returns its light, so that each writer gets a scene
    // with one area light to change.
    auto areaLight = [](ZozScene* scene) {
        ZozNode* node = ZozNode::Create(scene, "Lamp");
        scene->GetRootNode()->AddChild(node);
        ZozLight* light = ZozLight::Create(scene, "LampLight");
        light->LightType.Set(ZozLight::eArea);
        node->SetNodeAttribute(light);
        return light;
    };
    ZozScene* other = ZozScene::Create(mManager, "Other");
    ZozLight* mine = areaLight(mScene);
    ZozLight* theirs = areaLight(other);
    // Both writers share the manager and the exporter. A list of changed lights kept in either of
    // those, and not in the writer, would mix up the two scenes.
    ZozWriterZoz7 first(*mManager, *mExporter, ZozWriterZoz7::eASCII, 0, mExporter->GetStatus());
    ZozWriterZoz7 second(*mManager, *mExporter, ZozWriterZoz7::eASCII, 0, mExporter->GetStatus());
    first.SetFileExportVersion(ZozString("ZOZ201100"));
    second.SetFileExportVersion(ZozString("ZOZ201100"));
    // For ZOZ201100 the preparation turns area lights into point lights. Both writers are prepared
    // before either is finished, so their changes overlap in time.
    first.PreprocessScene(*mScene);
    second.PreprocessScene(*other);
    EXPECT_EQ(mine->LightType.Get(), ZozLight::ePoint);
    EXPECT_EQ(theirs->LightType.Get(), ZozLight::ePoint);
    second.PostprocessScene(*other);
    EXPECT_EQ(theirs->LightType.Get(), ZozLight::eArea);
    // The decisive check: the second writer has finished, and the first one's light must still be
    // a point light, as its own write would not be done yet.
    EXPECT_EQ(mine->LightType.Get(), ZozLight::ePoint);
    first.PostprocessScene(*mScene);
    EXPECT_EQ(mine->LightType.Get(), ZozLight::eArea);
}

// A write that fails after the preparation still puts the scene back.
TEST_F(Zoz7MaterialsTest, AFailedWriteStillRestoresTheScene)
{
    ZozNode* node = ZozNode::Create(mScene, "Lamp");
    mScene->GetRootNode()->AddChild(node);
    ZozLight* light = ZozLight::Create(mScene, "LampLight");
    light->LightType.Set(ZozLight::eArea);
    node->SetNodeAttribute(light);
    ZozProceduralTexture* noise = ZozProceduralTexture::Create(mScene, "Noise");
    ZozWriterZoz7 writer(*mManager, *mExporter, ZozWriterZoz7::eASCII, 0, mExporter->GetStatus());
    // The old version makes the preparation change both the area light and the procedural texture,
    // so there is something to restore when the write fails.
    writer.SetFileExportVersion(ZozString("ZOZ201100"));
    // No file was created: the write sequence fails after the preparation.
    EXPECT_FALSE(writer.Write(mScene));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not created");
    EXPECT_EQ(light->LightType.Get(), ZozLight::eArea);
    EXPECT_TRUE(noise->GetObjectFlags(ZozObject::eSavable));
    EXPECT_FALSE(Zoz7MatFind(*light, "AreaLightShape").GetFlag(ZozPropertyFlags::eNotSavable));
}

// Classes a plug-in registers: a material definition class makes every material, else a class named by the
// shading model makes the material of that model.
TEST_F(Zoz7MaterialReadTest, RegisteredClassesMakeMaterials)
{
    // Reusing the base class's allocator means the registered classes build ordinary materials.
    // What tells them apart is GetRuntimeClassId(), which is why the checks below compare that
    // one.
    auto allocatorOf = [](const ZozClassId& classId) { return classId.GetClassIdInfo()->mAllocator; };
    const ZozClassId toon = mManager->Internal_RegisterZozClass(
        "ToonShader", ZozSurfaceMaterial::ClassId, allocatorOf(ZozSurfaceMaterial::ClassId), "Material", "ToonShader");
    ASSERT_TRUE(toon.IsValid());
    const std::string records = "Material: 10, \"Material::Cel\", \"\" {\n\tShadingModel: \"ToonShader\"\n}\n"
                                "Material: 11, \"Material::Shiny\", \"\" {\n\tShadingModel: \"Phong\"\n}\n";
    ASSERT_TRUE(Import(Zoz7MaterialFile("Material", records))) << Message();
    ZozObject* cel = Named(ZozSurfaceMaterial::ClassId, "Cel");
    ASSERT_TRUE(cel);
    EXPECT_TRUE(cel->GetRuntimeClassId() == toon);
    ZozObject* shiny = Named(ZozSurfaceMaterial::ClassId, "Shiny");
    ASSERT_TRUE(shiny);
    EXPECT_TRUE(shiny->GetClassId() == ZozSurfacePhong::ClassId);

    // From here on this class makes every material, whatever its model, so this part has to follow
    // the checks on "ToonShader". The same records then give the definition class for both "Cel"
    // and "Shiny".
    const ZozClassId definition =
        mManager->Internal_RegisterZozClass("DOROSurfaceMaterialDefinition", ZozSurfaceLambert::ClassId,
                                            allocatorOf(ZozSurfaceLambert::ClassId), "Material", "Definition");
    ASSERT_TRUE(definition.IsValid());
    ASSERT_TRUE(Import(Zoz7MaterialFile("Material", records))) << Message();
    for (const char* name : {"Cel", "Shiny"}) {
        ZozObject* made = Named(ZozSurfaceMaterial::ClassId, name);
        ASSERT_TRUE(made) << name;
        EXPECT_TRUE(made->GetRuntimeClassId() == definition) << name;
        EXPECT_TRUE(made->GetClassId().Is(ZozSurfaceLambert::ClassId)) << name;
    }
}
