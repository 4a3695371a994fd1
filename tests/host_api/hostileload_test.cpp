// Loads that others may have prepared the ground for: folders and links planted where media go, media names that
// aim outside, an array that drops a mesh. Each row gives the file, what is planted before the load (as this
// test's own user), the validity and line the host sees, and what is on disk while the scene lives and after.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const char kLoadFailure[] = "ExposeScene: An error occurred while loading the scene...\n";

std::string HostileFile(const std::string& objects)
{
    return "; ZOZ 7.5.0 project file\n; ----------------------------------------------------\n\n"
           "Documents:  {\n\tCount: 1\n\tDocument: 1000, \"Scene\", \"Scene\" {\n\t\tRootNode: 0\n\t}\n}\n"
           "Definitions:  {\n\tVersion: 100\n\tObjectType: \"Geometry\" {\n\t\tCount: 1\n\t}\n}\n" +
           objects;
}

// One embedded media file of three bytes, "abc".
std::string WithMedia(const char* name)
{
    return HostileFile(std::string("Embedding:  {\n\tFile:  {\n\t\tFilename: \"") + name +
                       "\"\n\t\tContent: 3 {\n\t\t\tBinaryData: \"YWJj\"\n\t\t}\n\t}\n}\n");
}

// A quad whose last polygon index points past its four points: the reader drops the mesh and keeps the scene.
std::string WithBadArray()
{
    return HostileFile("Objects:  {\n\tGeometry: 42, \"Geometry::Quad\", \"Mesh\" {\n"
                       "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n"
                       "\t\tPolygonVertexIndex: *4 {\n\t\t\ta: 0,1,2,-6\n\t\t}\n\t\tGeometryVersion: 124\n\t}\n}\n");
}

class HostileLoads : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A temporary folder of the test's own, so that what a load leaves there can be listed.
        setenv("TMPDIR", At("tmp").c_str(), 1);
    }

    // The folders the loads made in the temporary folder (stem and six characters).
    std::vector<std::string> PrivateFolders(const char* stem) const
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(At("tmp"))) {
            std::string name = entry.path().filename().string();
            if (name.rfind(stem, 0) == 0 && name.size() == std::strlen(stem) + 7 && entry.is_directory())
                found.push_back(entry.path().string());
        }
        return found;
    }
};

struct HostileCase
{
    const char* mWhat;
    std::string (*mFile)();
    bool mByPath; // written to d/scene.zoz and loaded from there, else handed over as bytes
    void (*mPlant)(const std::string& root);
    bool mValid;
    const char* mLine; // a line the load prints, or ""
    // Where the media file is while the scene lives, relative to the root ("tmp/<stem>*" for a private folder),
    // or "" for nowhere.
    const char* mMediaAt;
};

void PlantNothing(const std::string&) {}

const HostileCase kHostileCases[] = {
    {"bytes: media", [] { return WithMedia("tex.png"); }, false, PlantNothing, true, "", "tmp/zozmedia*/tex.png"},
    {"bytes: a dot-name medium", [] { return WithMedia(".bashrc"); }, false, PlantNothing, true, "",
     "tmp/zozmedia*/.bashrc"},
    {"bytes: the old shared folder is a planted link", [] { return WithMedia("tex.png"); }, false,
     [](const std::string& root) { fs::create_directory_symlink(root + "/victim", root + "/tmp/.zom"); }, true, "",
     "tmp/zozmedia*/tex.png"},
    {"bytes: no media", [] { return HostileFile(""); }, false, PlantNothing, true, "", ""},
    {"bytes: a bad array", WithBadArray, false, PlantNothing, true,
     "Importer status holds an error: [Mesh] Bad value in array (PolygonVertexIndex) would cause an out of bounds "
     "access\n",
     ""},
    {"path: media beside the file", [] { return WithMedia("tex.png"); }, true, PlantNothing, true, "",
     "d/scene.zom/tex.png"},
    {"path: the media folder is a link", [] { return WithMedia("tex.png"); }, true,
     [](const std::string& root) { fs::create_directory_symlink(root + "/victim", root + "/d/scene.zom"); }, true,
     "Importer status holds an error: Media folder ROOT/d/scene.zom is a link; it is not used\n",
     "tmp/scene.zom*/tex.png"},
    {"path: the media file is a planted link", [] { return WithMedia("own.txt"); }, true,
     [](const std::string& root) {
         fs::create_directory(root + "/d/scene.zom");
         fs::create_symlink(root + "/victim/own.txt", root + "/d/scene.zom/own.txt");
     },
     false, kLoadFailure, ""},
    {"path: a folder on the way is a planted link", [] { return WithMedia("sub/tex.png"); }, true,
     [](const std::string& root) {
         fs::create_directory(root + "/d/scene.zom");
         fs::create_directory_symlink(root + "/victim", root + "/d/scene.zom/sub");
     },
     false, kLoadFailure, ""},
    {"path: the media file is a planted fifo", [] { return WithMedia("tex.png"); }, true,
     [](const std::string& root) {
         fs::create_directory(root + "/d/scene.zom");
         mkfifo((root + "/d/scene.zom/tex.png").c_str(), 0600);
     },
     false, kLoadFailure, ""},
};

// The one file the pattern names ("*" stands for the six characters of a private folder); empty when none.
std::string Matching(const std::string& root, const std::string& pattern)
{
    size_t star = pattern.find('*');
    if (star == std::string::npos)
        return fs::is_regular_file(root + "/" + pattern) ? root + "/" + pattern : std::string();
    fs::path folder = fs::path(root + "/" + pattern.substr(0, star)).parent_path();
    std::string stem = fs::path(pattern.substr(0, star)).filename().string();
    std::string rest = pattern.substr(star + 1);
    std::string found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0 && name.size() == stem.size() + 7 &&
            fs::is_regular_file(entry.path().string() + rest))
            found = entry.path().string() + rest;
    }
    return found;
}

TEST_F(HostileLoads, EachGivesItsValidityLineAndDisk)
{
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.mWhat);
        for (const char* folder : {"tmp", "d", "victim"}) {
            fs::remove_all(At(folder));
            fs::create_directories(At(folder));
        }
        WriteFile(At("victim/own.txt"), "keep me");
        c.mPlant(mRoot);
        std::string bytes = c.mFile();
        if (c.mByPath)
            WriteFile(At("d/scene.zoz"), bytes);

        testing::internal::CaptureStdout();
        ExposeScene* scene = c.mByPath ? ExposeScene_LoadZozFromFile(At("d/scene.zoz").c_str(), false)
                                       : ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(ExposeScene_IsSceneValid(scene), c.mValid) << printed;
        std::string line = c.mLine;
        if (size_t at = line.find("ROOT"); at != std::string::npos)
            line.replace(at, 4, mRoot);
        EXPECT_NE(printed.find(line), std::string::npos) << printed;
        if (line != kLoadFailure)
            EXPECT_EQ(printed.find(kLoadFailure), std::string::npos) << printed;

        // While the scene lives its media are where the row says, and nowhere else; private folders are 0700.
        std::string media = *c.mMediaAt ? Matching(mRoot, c.mMediaAt) : std::string();
        EXPECT_EQ(media.empty(), !*c.mMediaAt) << c.mMediaAt;
        if (!media.empty()) {
            EXPECT_EQ(ReadFile(media), "abc");
            if (std::string(c.mMediaAt).find('*') != std::string::npos) {
                struct stat folder;
                ASSERT_EQ(lstat(fs::path(media).parent_path().c_str(), &folder), 0);
                EXPECT_EQ(folder.st_mode & 0777, 0700u);
            }
        }
        EXPECT_EQ(ReadFile(At("victim/own.txt")), "keep me");
        EXPECT_EQ(std::distance(fs::directory_iterator(At("victim")), fs::directory_iterator()), 1);

        testing::internal::CaptureStdout();
        ExposeScene_Destroy(scene);
        testing::internal::GetCapturedStdout();
        // A load from bytes takes its private folder with it.
        EXPECT_TRUE(PrivateFolders("zozmedia").empty());
    }
}

} // namespace
