// The one-pass destruction of scenes as files fill them: skins, shapes, poses, media and characters that no
// builder in the scene-graph tests makes together.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>

#include "zudavi/fileio/zozimporter.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

const char* const kForceKillFiles[] = {
    "skinned-grid-compressed7700.zoz",
    "shapes-poses202000.zoz",
    "stereo_media_lod.zoz",
    "materials202000.zoz",
    "deformers202000.zoz",
    "characters7700.txt",
    "nodes7700.zoz",
};

TEST(ZozSceneForceKillFile, ReadScenesGoWithEverythingTheyHold)
{
    // Read from copies in a folder of the test's own: a reader puts the media it extracts beside the file.
    // The test data folder sits in tests/ of the repository.
    const std::filesystem::path kCorpus =
        std::filesystem::path(ZUDAVI_TEST_DATA).parent_path().parent_path() / "fuzz" / "corpus" / "zoz7";
    std::string folder = (std::filesystem::temp_directory_path() / "forcekillXXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const char* name : kForceKillFiles) {
        const std::string path = folder + "/" + name;
        std::filesystem::copy_file(kCorpus / name, path);
        ZozManager* manager = ZozManager::Create();
        const int objects = manager->GetObjectCount();
        const int documents = manager->GetDocumentCount();
        ZozScene* scene = ZozScene::Create(manager, "Read");
        ZozImporter* importer = ZozImporter::Create(manager, "");
        ASSERT_TRUE(importer->Initialize(path.c_str())) << path;
        EXPECT_TRUE(importer->Import(scene)) << name << ": " << importer->GetStatus().GetErrorString();
        importer->Destroy();
        EXPECT_GT(manager->GetObjectCount(), objects + 3) << name;

        scene->ForceKill();
        EXPECT_FALSE(ZozObject::GetWipeMode()) << name;
        EXPECT_EQ(manager->GetObjectCount(), objects) << name;
        EXPECT_EQ(manager->GetDocumentCount(), documents) << name;
        // The manager goes on working: a later destruction unregisters at once.
        ZozScene* next = ZozScene::Create(manager, "Next");
        next->Destroy(true);
        EXPECT_EQ(manager->GetDocumentCount(), documents) << name;
        manager->Destroy();
    }
    std::filesystem::remove_all(folder);
}

} // namespace
