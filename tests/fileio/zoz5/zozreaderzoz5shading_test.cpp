// Materials, textures, their merging, media clips and video objects of ZOZ 5 files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fileio/zoz5/zoz5_fixture.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// The checks are non-fatal, so one call reports each component that differs. EXPECT_DOUBLE_EQ
// allows a few units in the last place, which suits values parsed from decimal text such as 0.4.
void Expect3(const ZozDouble3& value, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(value[0], x);
    EXPECT_DOUBLE_EQ(value[1], y);
    EXPECT_DOUBLE_EQ(value[2], z);
}

// Lets a test feed a single record straight to the reader's record functions, without a full scene
// read. Enter builds the file text, opens it and stops inside the main section; ReadMaterial and
// ReadTexture wrap a block of fields in one record, read it into a new object and hand that object
// back. The object is not added to mScene, so the test destroys it itself. Tests of whole files
// call Read instead, and tests of merging or media use Enter and then call the reader on mScene.
class Zoz5ShadingTest : public Zoz5ReadTest
{
protected:
    // Opens the records at the top of the main section, ready for a record reader.
    bool Enter(const std::string& records, const char* version = "5.0.0")
    {
        // An open that fails ends here, so callers must check the result before they touch
        // mReader.
        if (!Open(Zoz5Ascii(records, version)))
            return false;
        // The options pass comes before the main section is opened, here and wherever a test opens
        // a file by hand. Its result is not looked at; the return value of Enter depends on the
        // section alone.
        mReader->GetReadOptions(true);
        return mReader->mIO->ProjectOpenMainSection();
    }
    // Returns null only when the file or its main section cannot be opened. A record that fails to
    // read marks the test as failed but still gives back the object, so callers assert non-null
    // and then own the result.
    ZozSurfacePhong* ReadMaterial(const std::string& block, const char* version = "5.0.0")
    {
        if (!Enter("Material: \"Material::M\" {\n" + block + "}\n", version))
            return nullptr;
        // Created without a name, so a name found on it later can only come from the record.
        ZozSurfacePhong* material = ZozSurfacePhong::Create(mManager, "");
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(mReader->mIO->FieldReadBegin("Material"));
        EXPECT_TRUE(mReader->ReadSurfaceMaterial(*material));
        // Closes the field opened by FieldReadBegin; the two calls must stay paired around the
        // record reader.
        mReader->mIO->FieldReadEnd();
        return material;
    }
    // Works as ReadMaterial does, for one texture record in a file of the default version 5.0.0.
    // The same ownership holds: the caller destroys the texture.
    ZozFileTexture* ReadTexture(const std::string& block)
    {
        if (!Enter("Texture: \"Texture::T\" {\n" + block + "}\n"))
            return nullptr;
        ZozFileTexture* texture = ZozFileTexture::Create(mManager, "");
        EXPECT_TRUE(mReader->mIO->FieldReadBegin("Texture"));
        EXPECT_TRUE(mReader->ReadTexture(*texture));
        mReader->mIO->FieldReadEnd();
        return texture;
    }
    // A folder of its own for files the test makes; removed with its files.
    std::string Folder()
    {
        // The folder is made on the first call and reused afterwards, so each path a test builds
        // from Folder() shares one parent. mkdtemp writes the final name over the X characters,
        // which is why the pattern is a writable array and not a pointer to a literal.
        if (mFolder.empty()) {
            char pattern[] = "/tmp/zoz5shadingXXXXXX";
            mFolder = mkdtemp(pattern);
        }
        return mFolder;
    }
    // Overwrites a file of the same name if there is one. The default bytes are no real image;
    // they serve tests that only need the file to exist.
    std::string File(const char* name, const std::string& bytes = "image")
    {
        const std::string path = Folder() + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void TearDown() override
    {
        Zoz5ReadTest::TearDown();
        // A test that never called Folder() has an empty name here, and Delete must not be given
        // an empty path.
        if (!mFolder.empty())
            ZozPathUtils::Delete(mFolder.c_str());
    }
    // Empty until Folder() is first called; that emptiness is also the sign that there is nothing
    // to remove.
    std::string mFolder;
};

// Covers fields that are present, fields that are absent, and single numbers that end up as a
// factor beside a white colour.
TEST_F(Zoz5ShadingTest, FlatMaterialFoldsValues)
{
    ZozSurfacePhong* m = ReadMaterial("\tShadingModel: \"Phong\"\n\tDiffuse: 0.4,0.3,0.2\n\tShininess: 128\n"
                                      "\tReflectivity: 0.25\n\tAlpha: 0.5\n");
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "M");
    // The record says "Phong"; the model name is stored in lower case, so code comparing it must
    // use "phong".
    EXPECT_STREQ(m->ShadingModel.Get().Buffer(), "phong");
    Expect3(m->Diffuse.Get(), 0.4, 0.3, 0.2);
    // The file's colour goes into Diffuse whole and the factor stays 1, so multiplying the two
    // gives back 0.4, 0.3, 0.2.
    EXPECT_EQ(m->DiffuseFactor.Get(), 1.0);
    Expect3(m->Ambient.Get(), 0.2, 0.2, 0.2); // absent: the constructed value
    EXPECT_DOUBLE_EQ(m->Shininess.Get(), 128.0);
    EXPECT_EQ(m->ReflectionFactor.Get(), 0.25);
    // Reflectivity is one number in the file. With the colour at white, colour times factor is
    // 0.25 in each channel. Alpha is kept in the same way, through TransparentColor and
    // TransparencyFactor.
    Expect3(m->Reflection.Get(), 1.0, 1.0, 1.0);
    Expect3(m->TransparentColor.Get(), 1.0, 1.0, 1.0);
    EXPECT_EQ(m->TransparencyFactor.Get(), 0.5);
    m->Destroy();
}

// The same record is read under two versions to pin where scaling stops: 128 becomes 100 in a
// 2.9.0 section and stays 128 in a 3.0.0 one.
TEST_F(Zoz5ShadingTest, ShininessScaledInOldSections)
{
    for (const char* version : {"2.9.0", "3.0.0"}) {
        ZozSurfacePhong* m = ReadMaterial("\tShininess: 128\n", version);
        ASSERT_NE(m, nullptr);
        // The version is streamed into the message because both passes of the loop share this
        // line.
        EXPECT_DOUBLE_EQ(m->Shininess.Get(), std::string(version) == "2.9.0" ? 100.0 : 128.0) << version;
        EXPECT_STREQ(m->ShadingModel.Get().Buffer(), "phong") << version; // absent: the default
        m->Destroy();
    }
}

// Gives each field a value whose result can be told apart, including two that lie outside their
// range.
TEST_F(Zoz5ShadingTest, FlatTextureFields)
{
    ZozFileTexture* t =
        ReadTexture("\tMedia: \"Video::clip\"\n\tTranslation: 0.25,0.5\n\tScaling: 2,2\n"
                    "\tTextureAlpha: 1.5\n\tCropping: 1,3,2,4\n\tTexture_Mapping_Type: \"Cylindrical\"\n"
                    "\tTextureUse: \"SphericalReflexionMap\"\n\tTexture_Alpha_Source: \"Alpha_Black\"\n"
                    "\tModelUVScaling: 3,4\n\tSwapUV: 1\n\tMaterialMode: 1\n\tWrapU: 1\n"
                    "\tWrapV: 7\n\tBlendMode: 2\n");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "T");
    EXPECT_STREQ(t->GetMediaName().Buffer(), "clip");
    ZozVector4 v;
    // The file holds two numbers for each vector and the rest is filled in: translation gets z 0
    // and w 1, scaling gets z 1 and w 1.
    EXPECT_EQ(t->GetDefaultT(v), ZozVector4(0.25, 0.5, 0.0, 1.0));
    EXPECT_EQ(t->GetDefaultS(v), ZozVector4(2.0, 2.0, 1.0, 1.0));
    // 1.5 is above the range and is cut to 1. The next test has the lower end, where -0.2 becomes
    // 0.
    EXPECT_EQ(t->GetDefaultAlpha(), 1.0);
    // File order into left, top, right, bottom.
    EXPECT_EQ(t->GetCroppingLeft(), 1);
    // The four cropping numbers all differ, so any two sides swapped by the reader would show.
    EXPECT_EQ(t->GetCroppingTop(), 3);
    EXPECT_EQ(t->GetCroppingRight(), 2);
    EXPECT_EQ(t->GetCroppingBottom(), 4);
    EXPECT_EQ(t->GetMappingType(), ZozTexture::eCylindrical);
    // The word in the file is spelled "Reflexion" while the enumerator says Reflection. The file
    // spelling is what the reader must match, so it must not be corrected in the record.
    EXPECT_EQ(t->GetTextureUse(), ZozTexture::eSphericalReflectionMap);
    EXPECT_EQ(t->GetAlphaSource(), ZozTexture::eBlack);
    EXPECT_EQ(t->GetUVScaling(), ZozVector2(3.0, 4.0));
    EXPECT_TRUE(t->GetSwapUV());
    EXPECT_EQ(t->GetMaterialUse(), ZozFileTexture::eDefaultMaterial);
    EXPECT_EQ(t->GetWrapModeU(), ZozTexture::eClamp);
    EXPECT_EQ(t->GetWrapModeV(), ZozTexture::eRepeat); // outside the enumeration
    EXPECT_EQ(t->GetBlendMode(), ZozTexture::eModulate);
    t->Destroy();
}

// Unknown words and out-of-range numbers must not fail the record: ReadTexture still expects
// success, and the field takes a fallback value.
TEST_F(Zoz5ShadingTest, TextureWordsAndRangesReadAsDefaults)
{
    struct Case
    {
        const char* mBlock;
        double mAlpha;
        ZozTexture::EMappingType mMapping;
        ZozTexture::EBlendMode mBlend;
    };
    // Mapping words are matched with case: "cylindrical" gives eNull, though "Cylindrical" is
    // accepted in the test above. Blend modes 99 and -1 lie on either side of the enumeration and
    // both give eTranslucent. The last case has one cropping number where four belong, and the
    // three values checked are those of a record that leaves the fields out.
    const Case cases[] = {
        {"\tTextureAlpha: -0.2\n\tTexture_Mapping_Type: \"cylindrical\"\n\tBlendMode: 99\n", 0.0, ZozTexture::eNull,
         ZozTexture::eTranslucent},
        {"\tTextureAlpha: 0.5\n\tTexture_Mapping_Type: \"Environment\"\n\tBlendMode: -1\n", 0.5,
         ZozTexture::eEnvironment, ZozTexture::eTranslucent},
        {"\tCropping: 9\n", 1.0, ZozTexture::eNull, ZozTexture::eTranslucent},
    };
    for (const Case& c : cases) {
        ZozFileTexture* t = ReadTexture(c.mBlock);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDefaultAlpha(), c.mAlpha) << c.mBlock;
        EXPECT_EQ(t->GetMappingType(), c.mMapping) << c.mBlock;
        EXPECT_EQ(t->GetBlendMode(), c.mBlend) << c.mBlock;
        t->Destroy();
    }
}

// Reads a complete 5.8.0 file, so the record readers, the merging and the object map are tested
// together.
TEST_F(Zoz5ShadingTest, ObjectLayoutMaterialAndTexture)
{
    // The second texture has another TextureName and no RelativeFilename, yet it still counts as
    // equal to the first. Media, file name and cropping are the same in both.
    const std::string file =
        Zoz5Ascii("Definitions: {\n\tObjectType: \"Material\" {\n\t}\n\tObjectType: \"Texture\" {\n\t}\n}\n"
                  "Objects: {\n"
                  "\tMaterial: \"Material::M\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"Lambert\"\n"
                  "\t\tMultiLayer: 1\n\t}\n"
                  "\tTexture: \"Texture::T\", \"TextureVideoClip\" {\n\t\tTextureName: \"Texture::Wood\"\n"
                  "\t\tFileName: \"/images/wood.png\"\n\t\tRelativeFilename: \"wood.png\"\n"
                  "\t\tMedia: \"Video::wood\"\n\t\tCropping: 1,2,3,4\n\t}\n"
                  // Equal to the two above: merged into them after the objects are read.
                  "\tMaterial: \"Material::M2\", \"\" {\n\t\tShadingModel: \"Lambert\"\n\t\tMultiLayer: 1\n\t}\n"
                  "\tTexture: \"Texture::T2\", \"TextureVideoClip\" {\n\t\tTextureName: \"Texture::Wood 2\"\n"
                  "\t\tFileName: \"/images/wood.png\"\n\t\tMedia: \"Video::wood\"\n\t\tCropping: 1,2,3,4\n\t}\n"
                  "}\n",
                  "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    ASSERT_EQ(mScene->GetMaterialCount(), 1);
    ZozSurfacePhong* m = ZozObjectAs<ZozSurfacePhong>(mScene->GetMaterial(0));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->ShadingModel.Get().Buffer(), "lambert");
    EXPECT_TRUE(m->MultiLayer.Get());
    ASSERT_EQ(mScene->GetTextureCount(), 1);
    ZozFileTexture* t = ZozObjectAs<ZozFileTexture>(mScene->GetTexture(0));
    ASSERT_NE(t, nullptr);
    // The name comes from the TextureName field without its prefix, not from the "Texture::T" that
    // heads the record.
    EXPECT_STREQ(t->GetName(), "Wood");
    EXPECT_STREQ(t->GetFileName(), "/images/wood.png");
    EXPECT_STREQ(t->GetRelativeFileName(), "wood.png");
    EXPECT_STREQ(t->GetMediaName().Buffer(), "wood");
    EXPECT_EQ(t->GetCroppingTop(), 2);
    EXPECT_EQ(mReader->mObjectMap.count("Material::M2"), 0u);
    // Renamed by its record, the merged texture's key is not prefix and name: it goes all the same, so no later
    // connection reaches a destroyed texture.
    EXPECT_EQ(mReader->mObjectMap.count("Texture::T2"), 0u);
    // The survivor stays under the name written at the head of its record, although the object
    // itself is now called "Wood". Connections refer to that written name.
    EXPECT_EQ(mReader->mObjectMap.count("Texture::T"), 1u);
}

// Calls the merge directly on materials built by hand, which allows an object to sit in the map
// under two keys.
TEST_F(Zoz5ShadingTest, EqualMaterialsMergeIntoTheFirst)
{
    // No records are needed; this only provides an opened reader whose map can be filled.
    ASSERT_TRUE(Enter(""));
    ZozSurfacePhong* materials[4];
    for (int i = 0; i < 4; ++i) {
        materials[i] = ZozSurfacePhong::Create(mManager, ("M" + std::to_string(i)).c_str());
        mScene->AddMaterial(materials[i]);
        mReader->mObjectMap["Material::M" + std::to_string(i)] = materials[i];
    }
    // M2 now differs from the others in one colour and must survive. The names differ throughout,
    // so a name alone does not keep two materials apart.
    materials[2]->Diffuse.Set(ZozDouble3(0.1, 0.2, 0.3));
    // A map key in another spelling still goes with its object.
    mReader->mObjectMap["Material::ns::M3"] = materials[3];
    mReader->RemoveDuplicateMaterials(*mScene);
    ASSERT_EQ(mScene->GetMaterialCount(), 2);
    // The pointers are compared to show that the earliest of the equal materials is kept and that
    // the order is unchanged.
    EXPECT_EQ(mScene->GetMaterial(0), materials[0]);
    EXPECT_EQ(mScene->GetMaterial(1), materials[2]);
    // Five keys went in, four from the loop and a second one for M3. M1 loses one key and M3 loses
    // both, which leaves those of M0 and M2. Removing only the key built from prefix and name
    // would leave three.
    EXPECT_EQ(mReader->mObjectMap.size(), 2u);
    EXPECT_EQ(mReader->mObjectMap.count("Material::M1"), 0u);
    EXPECT_EQ(mReader->mObjectMap.count("Material::ns::M3"), 0u);
}

// Merging must also replace pointers held by mesh layers, or a layer would go on pointing at a
// texture that is gone.
TEST_F(Zoz5ShadingTest, EqualTexturesMergeAndLayersFollow)
{
    ASSERT_TRUE(Enter(""));
    ZozFileTexture* wood = ZozFileTexture::Create(mManager, "Wood");
    ZozFileTexture* wood2 = ZozFileTexture::Create(mManager, "Wood 2");
    ZozFileTexture* stone = ZozFileTexture::Create(mManager, "Wood3");
    for (ZozFileTexture* t : {wood, wood2, stone}) {
        t->SetFileName("/images/wood.png");
        mScene->AddTexture(t);
    }
    // The file name is what sets this texture apart; its own name, "Wood3", looks like the other
    // two.
    stone->SetFileName("/images/stone.png");
    ZozNode* node = ZozNode::Create(mScene, "N");
    ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
    node->SetNodeAttribute(mesh);
    mScene->GetRootNode()->AddChild(node);
    ZozLayer* layer = mesh->GetLayer(mesh->CreateLayer());
    ASSERT_NE(layer, nullptr);
    ZozLayerElementTexture* element = ZozLayerElementTexture::Create(mesh, "");
    layer->SetTextures(ZozLayerElement::eTextureDiffuse, element);
    // The duplicate is put first and the survivor last, so the expected result cannot come from
    // leaving the array alone or from dropping entries: wood2, stone, wood must become wood,
    // stone, wood.
    element->GetDirectArray().Add(wood2);
    element->GetDirectArray().Add(stone);
    element->GetDirectArray().Add(wood);
    // Makes sure the scene knows the mesh before the merge, so a failure further down points to
    // the merge and not to this setup.
    ASSERT_EQ(mScene->GetGeometryCount(), 1);
    mReader->RemoveDuplicateTextures(*mScene);
    ASSERT_EQ(mScene->GetTextureCount(), 2);
    EXPECT_EQ(mScene->GetTexture(0), wood);
    EXPECT_EQ(mScene->GetTexture(1), stone);
    EXPECT_EQ(element->GetDirectArray().GetAt(0), wood);
    EXPECT_EQ(element->GetDirectArray().GetAt(1), stone);
    EXPECT_EQ(element->GetDirectArray().GetAt(2), wood);
}

// The clip list of the flat layout: first clip of a name wins, clips without a file or of another type are
// left out, and textures, camera backgrounds and light images take the clips' files.
TEST_F(Zoz5ShadingTest, MediaClipsNameFiles)
{
    const std::string image = File("wood.png");
    const std::string fifo = Folder() + "/pipe.png";
    // A plain open of a FIFO for reading waits until something writes to it. A reader that opened
    // clip files just to look at them would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Six clips: "wood" twice with different files, a "Live" one, one without a file, one without
    // a name, and the FIFO. No object below asks for the nameless clip; it only has to leave the
    // rest of the list readable.
    const std::string records = "Media: {\n\tVideo: {\n"
                                "\t\tVideo: \"Video::wood\" {\n\t\t\tType: \"Clip\"\n\t\t\tFilename: \"" +
                                image +
                                "\"\n\t\t\tRelativeFilename: \"wood.png\"\n\t\t}\n"
                                "\t\tVideo: \"Video::wood\" {\n\t\t\tType: \"Clip\"\n\t\t\tFilename: \"/other.png\"\n"
                                "\t\t}\n"
                                "\t\tVideo: \"Video::live\" {\n\t\t\tType: \"Live\"\n\t\t\tFilename: \"/live.png\"\n"
                                "\t\t}\n"
                                "\t\tVideo: \"Video::none\" {\n\t\t\tType: \"Clip\"\n\t\t}\n"
                                "\t\tVideo: \"\" {\n\t\t\tType: \"Clip\"\n\t\t\tFilename: \"/empty.png\"\n\t\t}\n"
                                "\t\tVideo: \"Video::pipe\" {\n\t\t\tType: \"Clip\"\n\t\t\tFilename: \"" +
                                fifo + "\"\n\t\t}\n\t}\n}\n";
    ASSERT_TRUE(Enter(records));
    struct Named
    {
        const char* mMedia;
        std::string mExpected;
    };
    // An empty expected name means that the clip was left out and the texture kept the empty file
    // name it started with.
    const Named named[] = {{"wood", image}, {"live", ""}, {"none", ""}, {"pipe", fifo}};
    std::vector<ZozFileTexture*> textures;
    for (const Named& n : named) {
        ZozFileTexture* t = ZozFileTexture::Create(mManager, n.mMedia);
        t->SetMediaName(n.mMedia);
        mScene->AddTexture(t);
        textures.push_back(t);
    }
    ZozNode* cameraNode = ZozNode::Create(mScene, "C");
    ZozCamera* camera = ZozCamera::Create(mManager, "C");
    cameraNode->SetNodeAttribute(camera);
    mScene->GetRootNode()->AddChild(cameraNode);
    camera->SetBackgroundMediaName("wood");
    ZozNode* lightNode = ZozNode::Create(mScene, "L");
    ZozLight* light = ZozLight::Create(mManager, "L");
    lightNode->SetNodeAttribute(light);
    mScene->GetRootNode()->AddChild(lightNode);
    // A light has no separate media name here: the property holds the clip's name before the call
    // and the clip's file path after it. The camera keeps the two in different fields.
    light->FileName.Set(ZozString("wood"));

    // The textures, camera and light must already be in the scene, because the clips' files are
    // handed to them during this call.
    EXPECT_TRUE(mReader->ReadMedia(*mScene, ZozString()));
    for (size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(textures[i]->GetFileName(), named[i].mExpected) << named[i].mMedia;
    EXPECT_STREQ(camera->GetBackgroundFileName(), image.c_str());
    EXPECT_STREQ(light->FileName.Get().Buffer(), image.c_str());
}

// Embedded content lands in the extraction folder under its plain name, whatever the stored name says; with
// extraction off the stored name stays.
TEST_F(Zoz5ShadingTest, EmbeddedContentExtracted)
{
    const std::string source = File("source.png", "PNGDATA");
    // Builds a binary file with one clip, "img", whose record carries the bytes of the source
    // image and the given stored name. Each begin call is closed in reverse order, which gives
    // Media, Video, Video and Content nested in one another.
    auto file = [&source](const char* stored) {
        return Zoz5Binary(5800, [&](ZozIO& io) {
            io.FieldWriteBegin("Media");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Video");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Video");
            io.FieldWriteS("Video::img");
            io.FieldWriteBlockBegin();
            io.FieldWriteS("Type", "Clip");
            io.FieldWriteI("Version", 101);
            io.FieldWriteS("Filename", stored);
            io.FieldWriteS("RelativeFilename", stored);
            io.FieldWriteBegin("Content");
            EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(source.c_str()), ZozString(), ZozClassId()));
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
    };
    const std::string bytes = file("../../x.png");
    // The second name is split into two literals on purpose: a hex escape takes as many hex digits
    // as follow it, so the b of "b.png" would otherwise become part of \x1f.
    const char* hostile[] = {"..",
                             "a\x01\x1f"
                             "b.png",
                             "sub/../../y.png", "/"};
    std::vector<std::string> hostileFiles;
    for (const char* name : hostile)
        hostileFiles.push_back(file(name));
    // All files must be built before this, since building them reads the image. From here on the
    // content can only come from the bytes stored in the records.
    std::remove(source.c_str()); // the image moved away after the write
    const std::string extracted = Folder() + "/media/";
    ASSERT_EQ(mkdir(extracted.c_str(), 0700), 0);
    // The same bytes are read twice, so the setting alone accounts for the difference in the
    // resulting name.
    for (bool extract : {true, false}) {
        ASSERT_TRUE(Open(bytes));
        // The setting and the folder are both in place before the options pass runs.
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData", extract);
        mReader->SetEmbeddingExtractionFolder(extracted.c_str());
        mReader->GetReadOptions(true);
        ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
        ZozFileTexture* t = ZozFileTexture::Create(mManager, "img");
        t->SetMediaName("img");
        mScene->AddTexture(t);
        mReader->ReadMedia(*mScene, ZozString());
        if (extract) {
            EXPECT_EQ(ZozPathUtils::GetFileName(t->GetFileName(), true), ZozString("x.png")) << t->GetFileName();
            // rfind with position 0 matches only at the start, so this asks whether the path
            // begins with the extraction folder. The folder string ends in a slash, so a sibling
            // such as "media2" would not match.
            EXPECT_EQ(std::string(t->GetFileName()).rfind(extracted, 0), 0u) << t->GetFileName();
            std::ifstream in(t->GetFileName(), std::ios::binary);
            // The extra parentheses around the first iterator keep the line from being parsed as a
            // function declaration.
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, "PNGDATA");
        } else {
            EXPECT_STREQ(t->GetFileName(), "../../x.png");
        }
        // Taken out of the scene before it is destroyed, so the scene is not left listing a dead
        // texture.
        mScene->RemoveTexture(t);
        t->Destroy();
    }
    // A content record claiming far more bytes than the file holds reads as no content.
    std::string claiming = bytes;
    const size_t at = claiming.find("PNGDATA");
    ASSERT_NE(at, std::string::npos);
    // The four bytes before the data are its length, lowest byte first: 7 for "PNGDATA". Checking
    // them first means a changed layout stops the test here and no unrelated bytes get patched.
    // The explicit count of 4 is needed because the string holds zero bytes.
    ASSERT_EQ(claiming.compare(at - 4, 4, std::string("\x07\0\0\0", 4)), 0);
    // The new length is 0x7fffffff, or 2147483647, the largest signed 32-bit number.
    claiming.replace(at - 4, 4, std::string("\xff\xff\xff\x7f", 4));
    // Refusing the file at the open or at the section is as acceptable as reading it, so these are
    // plain conditions and not assertions.
    if (Open(claiming)) {
        mReader->GetReadOptions(true);
        if (mReader->mIO->ProjectOpenMainSection()) {
            ZozFileTexture* t = ZozFileTexture::Create(mManager, "img");
            t->SetMediaName("img");
            mScene->AddTexture(t);
            mReader->ReadMedia(*mScene, ZozString());
        }
    }
    // Names that climb, hold control bytes or name a folder give a plain name inside the folder or no extraction.
    for (size_t i = 0; i < hostileFiles.size(); ++i) {
        ASSERT_TRUE(Open(hostileFiles[i]));
        mReader->SetEmbeddingExtractionFolder(extracted.c_str());
        mReader->GetReadOptions(true);
        ASSERT_TRUE(mReader->mIO->ProjectOpenMainSection());
        ZozFileTexture* t = ZozFileTexture::Create(mManager, "img");
        t->SetMediaName("img");
        mScene->AddTexture(t);
        mReader->ReadMedia(*mScene, ZozString());
        const std::string name = t->GetFileName();
        // Only names inside the folder are checked further. After the folder's own slash no other
        // may follow: "y.png" there passes, "sub/y.png" does not.
        if (name.rfind(extracted, 0) == 0)
            EXPECT_EQ(name.find('/', extracted.size()), std::string::npos) << name;
        mScene->RemoveTexture(t);
        t->Destroy();
    }
    // Nothing was written outside the extraction folder.
    struct stat info;
    // These are the places the stored names would reach if joined to the media folder unchanged:
    // "../../x.png" leads one level above Folder(), and "sub/../../y.png" leads to Folder()
    // itself.
    EXPECT_NE(stat((Folder() + "/../x.png").c_str(), &info), 0);
    EXPECT_NE(stat((Folder() + "/y.png").c_str(), &info), 0);
    EXPECT_NE(stat((Folder() + "/../y.png").c_str(), &info), 0);
}

TEST_F(Zoz5ShadingTest, VideoObjectKeepsItsOwnName)
{
    const std::string image = File("clip.png");
    // The relative field is given a full path, so it finds the existing image whatever the working
    // folder is. The other two names point to files the test does not create.
    const std::string file = Zoz5Ascii("Definitions: {\n\tObjectType: \"Video\" {\n\t}\n}\n"
                                       "Objects: {\n"
                                       "\tVideo: \"Video::V\", \"Clip\" {\n\t\tUseMipMap: 1\n\t\tVersion: 101\n"
                                       "\t\tOriginalFilename: \"orig.png\"\n\t\tFilename: \"/elsewhere/ignored.png\"\n"
                                       "\t\tRelativeFilename: \"" +
                                           image + "\"\n\t}\n}\n",
                                       "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    ASSERT_EQ(mScene->GetVideoCount(), 1);
    ZozVideo* video = mScene->GetVideo(0);
    // The stored absolute name is not taken; the relative one resolves to the file that exists.
    EXPECT_EQ(video->GetFileName(), ZozString(image.c_str()));
    // The relative name stays as the record wrote it, here a full path, so both getters return the
    // same string.
    EXPECT_EQ(video->GetRelativeFileName(), ZozString(image.c_str()));
}

} // namespace
} // namespace zudavi_test
