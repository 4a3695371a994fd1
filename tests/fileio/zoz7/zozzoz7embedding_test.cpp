// The "Embedding" section: every file a URL property names goes into the file with its consumers, and comes
// out again into the ".zom" folder with the consumers' URLs pointing at it.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

class Zoz7EmbeddingTest : public zudavi_test::TempFolderTest
{
};

TEST_F(Zoz7EmbeddingTest, FilesTravelWithTheirConsumers)
{
    ASSERT_EQ(mkdir(At("one").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(At("two").c_str(), 0700), 0);
    WriteFile(At("one/a.png"), std::string(3000, 'x'));
    WriteFile(At("two/a.png"), "second");
    for (const ZozWriterZoz7::EExportMode mode : {ZozWriterZoz7::eBINARY, ZozWriterZoz7::eASCII}) {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Source");
        ZozObject* first = ZozObject::Create(scene, "First");
        ZozProperty::Create(first, ZozXRefUrlDT, "Url")
            .Set(ZozString((At("one/a.png") + "|" + At("two/a.png")).c_str()));
        ZozObject* second = ZozObject::Create(scene, "Second");
        ZozProperty::Create(second, ZozXRefUrlDT, "Url").Set(ZozString(At("one/a.png").c_str()));
        ZozExporter* exporter = ZozExporter::Create(manager, "");
        zudavi_test::MemoryStream init;
        exporter->Initialize(&init, nullptr, 0);
        exporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
        const std::string path = At(mode == ZozWriterZoz7::eASCII ? "ascii.zoz" : "binary.zoz");
        {
            ZozWriterZoz7 writer(*manager, *exporter, mode, 0, exporter->GetStatus());
            std::string name = path;
            ASSERT_TRUE(writer.FileCreate(name.data()));
            // The write sequence leaves the section open when it is handed the stream; the section follows.
            ZozIO* io = writer.GetRecordStream();
            ASSERT_TRUE(writer.Write(scene, io)) << exporter->GetStatus().GetErrorString();
            ZozWriterZoz7_Impl& impl = writer.GetImpl();
            impl.mIO = io;
            EXPECT_TRUE(impl.WriteEmbeddedFiles(scene));
            io->ProjectCloseSection();
            writer.FileClose();
        }
        exporter->Destroy();
        manager->Destroy();

        ZozManager* readManager = ZozManager::Create();
        ZozScene* back = ZozScene::Create(readManager, "Back");
        ZozImporter* importer = ZozImporter::Create(readManager, "");
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        EXPECT_TRUE(importer->Import(back)) << importer->GetStatus().GetErrorString();
        importer->Destroy();
        const std::string media = path.substr(0, path.size() - 4) + ".zom/";
        // Stored relative to the media folder beside the file, the part after the last ".." kept.
        EXPECT_EQ(ReadFile(media + "one/a.png"), std::string(3000, 'x'));
        EXPECT_EQ(ReadFile(media + "two/a.png"), "second");
        ZozObject* readFirst = nullptr;
        for (int i = 0; i < back->mRootProperty.GetSrcObjectCount(); ++i)
            if (std::string(back->mRootProperty.GetSrcObject(i)->GetName()) == "First")
                readFirst = back->mRootProperty.GetSrcObject(i);
        ASSERT_TRUE(readFirst);
        ZozProperty url(readFirst->mRootProperty.GetPropertyHandle().Find("Url", true));
        ASSERT_TRUE(url.IsValid());
        // Both URLs of the property now name the copies by their names inside the media folder.
        EXPECT_STREQ(url.Get<ZozString>().Buffer(), "one/a.png|two/a.png");
        readManager->Destroy();
    }
}

} // namespace
