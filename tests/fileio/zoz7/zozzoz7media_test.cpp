// Media records through ZOZ 7 files on disk: clips and container templates with their names, the content
// embedded and extracted into the ".zom" folder, and the names a hostile file gives them.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace {

// Gives the first T among the root property's source objects. The tests rely on a null result when
// the scene holds none, so check it before use.
template <class T> T* First(ZozDocument& document)
{
    return document.mRootProperty.GetSrcObject<T>(0);
}

// Holds the source side of a round trip. Scenes read back go into managers of their own, so a loop
// can write mScene again and again without mixing the results into it.
class Zoz7MediaTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Source");
    }
    // mScene is not destroyed separately, as it was created through mManager. The manager goes
    // before the base class tears down the folder.
    void TearDown() override
    {
        mManager->Destroy();
        TempFolderTest::TearDown();
    }
    // Drives the writer directly, so that mode and version can be chosen per call. The exporter
    // only lends its settings and status: it is initialised on a throwaway memory stream, and the
    // scene goes to the file at path. True means that both creating the file and writing the scene
    // succeeded.
    bool WriteTo(const std::string& path, ZozWriterZoz7::EExportMode mode, const char* version, bool embed)
    {
        ZozExporter* exporter = ZozExporter::Create(mManager, "");
        zudavi_test::MemoryStream init;
        exporter->Initialize(&init, nullptr, 0);
        // Set before the writer is built on this exporter, so the writer sees the choice whenever
        // it looks.
        exporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", embed);
        bool result = false;
        {
            // The writer takes the manager and the exporter by reference. The inner scope ends its
            // life before the exporter is destroyed below.
            ZozWriterZoz7 writer(*mManager, *exporter, mode, 0, exporter->GetStatus());
            writer.SetFileExportVersion(ZozString(version));
            // FileCreate is given a mutable character pointer, so it gets a copy and the caller's
            // path stays constant.
            std::string name = path;
            // Write is skipped when the file cannot be created, while FileClose runs in both
            // cases.
            result = writer.FileCreate(name.data()) && writer.Write(mScene);
            writer.FileClose();
        }
        exporter->Destroy();
        return result;
    }
    // Into a fresh manager; the status text is kept.
    ZozScene* ReadFrom(const std::string& path, ZozManager*& manager, std::string* status = nullptr)
    {
        // The caller gets this manager and must destroy it. The returned scene was created through
        // it, so read everything needed from the scene first.
        manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Back");
        ZozImporter* importer = ZozImporter::Create(manager, "");
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a scene.
        EXPECT_TRUE(importer->Initialize(path.c_str()));
        importer->Import(scene);
        // The text is copied into the caller's string before the importer goes. An empty string
        // stands for no error. The result of Import itself is not looked at, so tests that care
        // must pass status.
        if (status)
            *status = importer->GetStatus().Error() ? importer->GetStatus().GetErrorString() : "";
        importer->Destroy();
        return scene;
    }
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

struct MediaFile
{
    ZozWriterZoz7::EExportMode mMode;
    const char* mVersion;
};
// Both modes for each of two versions. The tests compare the version string to decide what a file
// can hold, so a new version here needs those conditions looked at again.
const MediaFile kMediaFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"},
    {ZozWriterZoz7::eASCII, "ZOZ202000"},
    {ZozWriterZoz7::eBINARY, "ZOZ201100"},
    {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

TEST_F(Zoz7MediaTest, ClipsComeBackWithTheirNames)
{
    ASSERT_EQ(mkdir(At("maps").c_str(), 0700), 0);
    // Only the clip exists on disk. The sound's name below points at no file and must still come
    // back in the files that hold audio.
    WriteFile(At("maps/clip.avi"), "video bytes");
    ZozVideo* video = ZozVideo::Create(mScene, "Clip");
    video->SetFileName(At("maps/clip.avi").c_str());
    video->ImageTextureSetMipMap(true);
    video->SetImageSequence(true);
    ZozAudio* audio = ZozAudio::Create(mScene, "Sound");
    audio->SetFileName(At("maps/sound.wav").c_str());
    for (const MediaFile& file : kMediaFiles) {
        // One name serves all passes, as nothing is embedded here and no media folder has to be
        // told apart.
        const std::string path = At("scene.zoz");
        ASSERT_TRUE(WriteTo(path, file.mMode, file.mVersion, false)) << file.mVersion;
        ZozManager* manager = nullptr;
        std::string status;
        ZozScene* back = ReadFrom(path, manager, &status);
        EXPECT_EQ(status, "") << file.mVersion;
        ZozVideo* read = First<ZozVideo>(*back);
        ASSERT_TRUE(read) << file.mVersion;
        // The full name comes back unchanged, and the relative one is counted from the folder of
        // scene.zoz, which leaves "maps/clip.avi".
        EXPECT_EQ(std::string(read->GetFileName().Buffer()), At("maps/clip.avi"));
        EXPECT_STREQ(read->GetRelativeFileName().Buffer(), "maps/clip.avi");
        EXPECT_TRUE(read->ImageTextureGetMipMap());
        // The 2011 files know no image sequences.
        EXPECT_EQ(read->GetImageSequence(), std::string(file.mVersion) != "ZOZ201100") << file.mVersion;
        EXPECT_TRUE(read->GetOriginalFormat());
        // Files before 2018 hold no audio.
        ZozAudio* sound = First<ZozAudio>(*back);
        // This flag hides the ZozAudio pointer of the same name outside the loop.
        const bool audio = std::string(file.mVersion) == "ZOZ202000";
        // Checks both directions: audio missing from a 2020 file fails, and so does audio turning
        // up in a 2011 file. It also guards the use of the pointer below.
        ASSERT_EQ(sound != nullptr, audio) << file.mVersion;
        if (audio)
            EXPECT_EQ(std::string(sound->GetFileName().Buffer()), At("maps/sound.wav"));
        manager->Destroy();
    }
}

TEST_F(Zoz7MediaTest, EmbeddedClipsAreExtractedIntoTheMediaFolder)
{
    ASSERT_EQ(mkdir(At("src").c_str(), 0700), 0);
    // The explicit length of 11 keeps the zero byte and what follows it: 5 + 1 + 5. Built from the
    // literal alone, the string would end after "video", and content cut at a zero byte would go
    // unnoticed.
    WriteFile(At("src/clip.avi"), std::string("video\0bytes", 11));
    WriteFile(At("src/sound.wav"), "audio");
    ZozVideo* video = ZozVideo::Create(mScene, "Clip");
    video->SetFileName(At("src/clip.avi").c_str());
    ZozAudio* audio = ZozAudio::Create(mScene, "Sound");
    audio->SetFileName(At("src/sound.wav").c_str());
    for (const MediaFile& file : kMediaFiles) {
        // Mode and version go into the name, as in "out/scenebZOZ202000.zoz", because the media
        // folder is named after the file. With a shared name, a copy extracted in one pass could
        // answer for the next.
        const std::string path =
            At(std::string("out/scene") + (file.mMode == ZozWriterZoz7::eASCII ? "a" : "b") + file.mVersion + ".zoz");
        // The result is ignored, since the folder already exists from the second pass on.
        mkdir(At("out").c_str(), 0700);
        ASSERT_TRUE(WriteTo(path, file.mMode, file.mVersion, true)) << file.mVersion;
        // The originals go: only the extracted copies can answer.
        std::rename(At("src").c_str(), At("gone").c_str());
        ZozManager* manager = nullptr;
        ZozScene* back = ReadFrom(path, manager);
        ZozVideo* read = First<ZozVideo>(*back);
        ZozAudio* sound = First<ZozAudio>(*back);
        ASSERT_TRUE(read) << file.mVersion;
        // Cutting four characters removes ".zoz", so "scenebZOZ202000.zoz" has its media in
        // "scenebZOZ202000.zom/".
        const std::string media = path.substr(0, path.size() - 4) + ".zom/";
        EXPECT_EQ(std::string(read->GetFileName().Buffer()), media + "clip.avi") << file.mVersion;
        EXPECT_EQ(ReadFile(read->GetFileName().Buffer()), std::string("video\0bytes", 11)) << file.mVersion;
        if (sound)
            EXPECT_EQ(ReadFile(sound->GetFileName().Buffer()), "audio") << file.mVersion;
        else
            EXPECT_STRNE(file.mVersion, "ZOZ202000");
        manager->Destroy();
        // The source names still point into "src", so the originals must be back before the next
        // pass embeds them.
        std::rename(At("gone").c_str(), At("src").c_str());
    }
}

// Embedding is switched on and the file is written as text, so the record can be searched.
// "RelativeFilename" shows that the clip was written, and "Content" must then appear nowhere in
// the file.
TEST_F(Zoz7MediaTest, AMissingFileIsNotEmbedded)
{
    ZozVideo* video = ZozVideo::Create(mScene, "Clip");
    video->SetFileName(At("absent.avi").c_str());
    const std::string path = At("scene.zoz");
    ASSERT_TRUE(WriteTo(path, ZozWriterZoz7::eASCII, "ZOZ202000", true));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("RelativeFilename"), std::string::npos);
    EXPECT_EQ(text.find("Content"), std::string::npos);
}

TEST_F(Zoz7MediaTest, ContainersCarryTheirTemplateAndItsExtensions)
{
    ASSERT_EQ(mkdir(At("tpl").c_str(), 0700), 0);
    // The template lists two extensions. Their paths are added to the container below in the same
    // order, "my.ext" first and "other" second.
    WriteFile(At("tpl/base.template"),
              "<templates><template><extends template=\"my.ext\"/><extends template=\"other\"/></template>"
              "</templates>");
    WriteFile(At("tpl/ext.template"), "<templates/>");
    WriteFile(At("tpl/other.template"), "<templates/>");
    ZozContainer* container = ZozContainer::Create(mScene, "Box");
    container->TemplateName.Set(ZozString("my.base"));
    container->TemplatePath.Set(ZozString(At("tpl/base.template").c_str()));
    // Setting the name and the path must have given the container a template object, which the
    // next two lines use.
    ASSERT_TRUE(container->mContainerTemplate);
    container->mContainerTemplate->AddExtendTemplatePath(At("tpl/ext.template").c_str());
    container->mContainerTemplate->AddExtendTemplatePath(At("tpl/other.template").c_str());
    for (const MediaFile& file : kMediaFiles) {
        const std::string path =
            At(std::string("c") + (file.mMode == ZozWriterZoz7::eASCII ? "a" : "b") + file.mVersion + ".zoz");
        ASSERT_TRUE(WriteTo(path, file.mMode, file.mVersion, true)) << file.mVersion;
        ZozManager* manager = nullptr;
        std::string status;
        ZozScene* back = ReadFrom(path, manager, &status);
        EXPECT_EQ(status, "") << file.mVersion;
        ZozContainer* read = First<ZozContainer>(*back);
        ASSERT_TRUE(read && read->mContainerTemplate) << file.mVersion;
        EXPECT_STREQ(read->TemplateName.Get().Buffer(), "my.base");
        const std::string extracted = read->mContainerTemplate->ContainerTemplatePath.Get().Buffer();
        // The dot in the name turns into a folder: "my.base" is extracted as "my/base.template",
        // while TemplateName keeps the dotted form.
        EXPECT_NE(extracted.find("/templates/my/base.template"), std::string::npos) << extracted;
        EXPECT_EQ(ReadFile(extracted), ReadFile(At("tpl/base.template")));
        // Both extensions come back in their order, so index 0 is "my.ext", extracted as
        // "my/ext.template".
        ASSERT_EQ(read->mContainerTemplate->GetExtendTemplateCount(), 2) << file.mVersion;
        EXPECT_NE(std::string(read->mContainerTemplate->GetExtendTemplatePathAt(0)).find("/my/ext.template"),
                  std::string::npos);
        manager->Destroy();
    }
}

// Has no shared manager or scene. Each test builds its file by hand and imports it into objects of
// its own.
class Zoz7MediaHostileTest : public zudavi_test::TempFolderTest
{
};

// Template names become folders and files: a name that climbs, names a folder or is empty extracts nothing.
TEST_F(Zoz7MediaHostileTest, ContainerTemplateNamesStayInsideTheMediaFolder)
{
    // "good" shows that the record itself extracts.
    for (const char* name : {"good", "../x", "a/b", "", "a..b"}) {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "S");
        const std::string records =
            zudavi_test::Zoz7AsciiPreamble("Container") +
            "Objects:  {\n\tContainer: 5, \"Container::Box\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: "
            "\"templateName\", \"KString\", \"\", \"\", \"" +
            std::string(name) + "\"\n\t\t}\n\t\tContent: ,\n\t\t\"PGEvPg==\"\n\t}\n}\n";
        const std::string path = At("hostile.zoz");
        WriteFile(path, zudavi_test::Zoz7Ascii(records));
        ZozImporter* importer = ZozImporter::Create(manager, "");
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        importer->Import(scene);
        importer->Destroy();
        ZozContainer* read = scene->mRootProperty.GetSrcObject<ZozContainer>(0);
        ASSERT_TRUE(read) << name;
        // The name is kept as the file gives it. Refusing it only leaves the template path empty,
        // as the check below shows.
        EXPECT_STREQ(read->TemplateName.Get().Buffer(), name);
        const std::string extracted = read->mContainerTemplate->ContainerTemplatePath.Get().Buffer();
        if (std::string(name) == "good")
            EXPECT_EQ(ReadFile(extracted), "<a/>");
        else
            EXPECT_EQ(extracted, "") << name;
        manager->Destroy();
        struct stat info;
        // A result other than 0 means that nothing was found there. Both the folder of the scene
        // file and the template folder are looked at.
        EXPECT_NE(stat(At("x.template").c_str(), &info), 0) << name;
        EXPECT_NE(stat(At("hostile.zom/templates/x.template").c_str(), &info), 0) << name;
    }
}

// The names a template lists for its extensions become folders too: one with a separator extracts nothing.
TEST_F(Zoz7MediaHostileTest, ExtendTemplateNamesWithASeparatorAreRefused)
{
    // "<templates><template><extends template="a/b"/></template></templates>", then "<a/>".
    const std::string records =
        zudavi_test::Zoz7AsciiPreamble("Container") +
        "Objects:  {\n\tContainer: 5, \"Container::Box\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: "
        "\"templateName\", \"KString\", \"\", \"\", \"good\"\n\t\t}\n\t\tContent: ,\n\t\t"
        "\"PHRlbXBsYXRlcz48dGVtcGxhdGU+PGV4dGVuZHMgdGVtcGxhdGU9ImEvYiIvPjwvdGVtcGxhdGU+PC90ZW1wbGF0ZXM+\"\n\t\t"
        "Content: ,\n\t\t\"PGEvPg==\"\n\t}\n}\n";
    const std::string path = At("extends.zoz");
    WriteFile(path, zudavi_test::Zoz7Ascii(records));
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "S");
    ZozImporter* importer = ZozImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    importer->Import(scene);
    // The refused name has to appear in the status text, which is read while the importer still
    // exists.
    EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("a/b"), std::string::npos);
    importer->Destroy();
    ZozContainer* read = scene->mRootProperty.GetSrcObject<ZozContainer>(0);
    ASSERT_TRUE(read && read->mContainerTemplate);
    // Only the extension is refused. The container's own template, named "good", is still
    // extracted and has a path.
    EXPECT_NE(std::string(read->mContainerTemplate->ContainerTemplatePath.Get().Buffer()), "");
    EXPECT_EQ(read->mContainerTemplate->GetExtendTemplateCount(), 0);
    struct stat info;
    EXPECT_NE(stat(At("extends.zom/templates/a/b.template").c_str(), &info), 0);
    manager->Destroy();
}

// A pipe under the name a clip's relative name gives is never opened: the read ends and the name stays.
TEST_F(Zoz7MediaHostileTest, AVideoProbeSkipsAPipe)
{
    // Opening a pipe for reading normally waits for a writer, and there is none here. A probe that
    // opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(At("pipe.avi").c_str(), 0600), 0);
    const std::string records = zudavi_test::Zoz7AsciiPreamble("Video") +
                                "Objects:  {\n\tVideo: 5, \"Video::Clip\", \"Clip\" {\n\t\tProperties70:  {\n\t\t\tP: "
                                "\"Path\", \"KString\", \"XRefUrl\", \"\", \"/nowhere/pipe.avi\"\n\t\t}\n\t\t"
                                "RelativeFilename: \"pipe.avi\"\n\t}\n}\n";
    const std::string path = At("probe.zoz");
    WriteFile(path, zudavi_test::Zoz7Ascii(records));
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "S");
    ZozImporter* importer = ZozImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    EXPECT_TRUE(importer->Import(scene));
    importer->Destroy();
    ZozVideo* video = scene->mRootProperty.GetSrcObject<ZozVideo>(0);
    ASSERT_TRUE(video);
    // The full name from the record stays, although the relative name leads to something that
    // exists beside the scene file.
    EXPECT_STREQ(video->GetFileName().Buffer(), "/nowhere/pipe.avi");
    manager->Destroy();
}

// One row gives the name as written, the absolute path and the relative path before the test's own
// shortening of names that climb.
struct RelativeCase
{
    const char* mUrl;
    const char* mAbsolute;
    const char* mExpected;
};
const RelativeCase kRelativeCases[] = {
    {"maps/a.png", "/data/maps/a.png", "maps/a.png"},                          // relative as written
    {"../../up/b.png", "/up/b.png", "up/b.png"},                               // after the last ".." and its separator
    {"/media/scene.zom/sub/c.png", "/media/scene.zom/sub/c.png", "sub/c.png"}, // inside the media folder
    {"/elsewhere/d.png", "/elsewhere/d.png", "../../elsewhere/d.png"},
};

TEST(Zoz7EmbeddedNames, RelativePathOfAnEmbeddedFile)
{
    for (const RelativeCase& c : kRelativeCases) {
        const ZozString result = ZozWriterZoz7_Impl::GetEmbeddedRelativeFilePath(
            ZozString(c.mUrl), ZozString("/media/scene.zom"), ZozString(c.mAbsolute));
        // A result that still climbs keeps only what follows its last "..".
        std::string expected = c.mExpected;
        // For "../../elsewhere/d.png" the last ".." starts at 3, and adding 3 skips it and its
        // separator, which leaves "elsewhere/d.png". The other rows hold no ".." and are compared
        // as they stand.
        if (expected.find("..") != std::string::npos)
            expected = expected.substr(expected.rfind("..") + 3);
        EXPECT_EQ(std::string(result.Buffer()), expected) << c.mUrl;
    }
}

TEST(Zoz7EmbeddedNames, UniqueNamesTakeACounterFolder)
{
    // The set compares without case, so "A.PNG" collides with "a.png" although the result keeps
    // the capitals. The test inserts the taken names itself. With "a.png" and "0000/a.png" both in
    // use, the counter moves on to "0001".
    ZozSet<ZozString, ZozStringCompareNoCase> used;
    EXPECT_STREQ(ZozWriterZoz7_Impl::MakeRelativePathUnique(ZozString("a.png"), used).Buffer(), "a.png");
    used.Insert(ZozString("a.png"));
    EXPECT_STREQ(ZozWriterZoz7_Impl::MakeRelativePathUnique(ZozString("A.PNG"), used).Buffer(), "0000/A.PNG");
    used.Insert(ZozString("0000/a.png"));
    EXPECT_STREQ(ZozWriterZoz7_Impl::MakeRelativePathUnique(ZozString("a.png"), used).Buffer(), "0001/a.png");
}

} // namespace
