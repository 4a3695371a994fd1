// The importer's reader for a ZOZ 7 file is the probe that found the file's generation, kept open when the
// importer would have opened a fresh one the same way at once: one reader made and one open per file.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/support/scoped_services.h"
#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/fileio/zozstatistics.h"

using namespace zudavi;

namespace {

int gZoz7Readers = 0;

ZozReader* CountedZoz7Reader(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status)
{
    ++gZoz7Readers;
    return CreateReaderZoz7(manager, importer, pluginId, status);
}

std::string ModelFile()
{
    return zudavi_test::Zoz7Binary(7500, [](ZozIO& io) { zudavi_test::Zoz7WritePreamble(io, {"Model", "Model"}); });
}

class Zoz7ProbeTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mServices.emplace();
        (*mServices)->mCreateReaderZoz7 = &CountedZoz7Reader;
        mServices->Install();
        gZoz7Readers = 0;
    }
    void TearDown() override
    {
        mServices.reset();
        mManager->Destroy();
        TempFolderTest::TearDown();
    }

    ZozManager* mManager = nullptr;
    std::optional<zudavi_test::ZozScopedServices<ZozIOPluginRegistryServices>> mServices;
};

} // namespace

TEST_F(Zoz7ProbeTest, TheProbeThatOpenedTheFileIsTheReader)
{
    const std::string bytes = ModelFile();
    const std::string path = mRoot + "/probe.zoz";
    std::ofstream(path, std::ios::binary) << bytes;
    struct Case
    {
        const char* mWhat;
        bool mByStream;
        bool mGlobalSettings;
        bool mStatistics;
    };
    const Case kCases[] = {
        {"stream", true, false, true},
        {"path", false, false, true},
        {"path, global settings", false, true, true},
        {"path, no statistics", false, false, false},
    };
    for (const Case& c : kCases) {
        gZoz7Readers = 0;
        zudavi_test::MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        importer->ParseForGlobalSettings(c.mGlobalSettings);
        importer->ParseForStatistics(c.mStatistics);
        const bool opened =
            c.mByStream ? importer->Initialize(&stream, nullptr, 0) : importer->Initialize(path.c_str(), 0);
        ASSERT_TRUE(opened) << c.mWhat << importer->GetStatus().GetErrorString();
        EXPECT_EQ(gZoz7Readers, 1) << c.mWhat;
        ASSERT_NE(importer->GetReader(), nullptr);
        EXPECT_TRUE(importer->GetReader()->IsFileOpen()) << c.mWhat;
        EXPECT_FALSE(importer->GetStatus().Error()) << c.mWhat;
        // The probe read what the reader's own open reads: the statistics when asked for (a stream always).
        ZozStatistics statistics;
        importer->GetStatistics(&statistics);
        EXPECT_EQ(statistics.GetNbItems(), c.mStatistics ? 2 : 0) << c.mWhat;
        int major = 0, minor = 0, revision = 0;
        importer->GetFileVersion(major, minor, revision);
        EXPECT_EQ(major * 100 + minor * 10 + revision, 750) << c.mWhat;
        ZozScene* scene = ZozScene::Create(mManager, "Read");
        EXPECT_TRUE(importer->Import(scene)) << c.mWhat << importer->GetStatus().GetErrorString();
        importer->Destroy();
        scene->Destroy();
    }
}

TEST_F(Zoz7ProbeTest, AProbeOfAnotherSourceThanTheReadersIsNotKept)
{
    // A path named and a stream given: the probe opens the path, the importer the stream, so a fresh reader
    // reads the stream as before.
    const std::string bytes = ModelFile();
    const std::string path = mRoot + "/named.zoz";
    std::ofstream(path, std::ios::binary) << bytes;
    zudavi_test::MemoryStream stream(bytes);
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str(), 0));
    EXPECT_EQ(gZoz7Readers, 1);
    gZoz7Readers = 0;
    ASSERT_TRUE(importer->FileOpen(&stream, nullptr)) << importer->GetStatus().GetErrorString();
    EXPECT_EQ(gZoz7Readers, 2);
    EXPECT_TRUE(importer->GetReader()->IsFileOpen());
    EXPECT_TRUE(stream.mOpen);

    // A reader made outside an open stays a fresh, unopened one.
    gZoz7Readers = 0;
    ZozOwned<ZozReader> reader(mManager->GetIOPluginRegistry()->CreateReader(*mManager, *importer, 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->IsFileOpen());
    EXPECT_EQ(gZoz7Readers, 2);
    reader.reset();
    importer->Destroy();
}
