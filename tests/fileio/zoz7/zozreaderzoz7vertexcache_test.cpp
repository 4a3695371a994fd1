/*
 * Imports a text scene built in memory, with one cache object and one vertex cache deformer per
 * table row, and checks which channel type each deformer ends up with. The fixture supplies a
 * temporary folder and writes real cache files whose channel carries a chosen interpretation
 * string. The test points the cache records at those files, imports the whole scene once and finds
 * each deformer again by the number in its name. Both loops must step in the same way: from 100 by
 * two, the even id for the cache and the next one for its deformer.
 */
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"

using namespace zudavi;
using namespace zudavi_test;

namespace {

class Zoz7VertexCacheRead : public Zoz7ReadTest
{
protected:
    void SetUp() override
    {
        Zoz7ReadTest::SetUp();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zozvcacheXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
    }
    void TearDown() override
    {
        // FTW_DEPTH visits the contents of a folder before the folder itself, which std::remove
        // needs because it deletes only empty directories. FTW_PHYS keeps the walk from following
        // symbolic links.
        nftw(
            mFolder.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); },
            8, FTW_DEPTH | FTW_PHYS);
        Zoz7ReadTest::TearDown();
    }
    // A one-channel cache "ch" whose channel has the interpretation.
    std::string WriteCache(const std::string& base, const char* interpretation)
    {
        std::string path = mFolder + "/" + base + ".xml";
        ZozCache* cache = ZozCache::Create(mManager, "writer");
        cache->SetCacheFileFormat(ZozCache::eMCFormat);
        cache->SetCacheFileName("", path.c_str());
        double v[3] = {1, 2, 3};
        ZozTime t;
        EXPECT_TRUE(cache->OpenFileForWrite(ZozCache::eMCOneFile, 24.0, "ch", ZozCache::eMCC,
                                            ZozCache::eDoubleVectorArray, interpretation));
        EXPECT_TRUE(cache->Write(0, t, v, 1));
        cache->CloseFile();
        cache->Destroy();
        return path;
    }
    std::string mFolder;
};

} // namespace

TEST_F(Zoz7VertexCacheRead, ChannelTypeFollowsTheInterpretation)
{
    struct Case
    {
        const char* interpretation; // null: no cache file at all
        const char* channel;
        // The ChannelType number written into the scene text. "after" is what the deformer holds
        // once the cache has been looked at: "Normals" turns 0 into 1, while "weights" matches no
        // type and leaves 2 alone.
        int before;
        int after;
    };
    const Case kCases[] = {
        {"World Position", "ch", 3, 0},
        {"Normals", "ch", 0, 1},
        {"BiNormal", "ch", 0, 4},
        {"UV set", "ch", 0, 2},
        {"tangent space", "ch", 0, 3},
        // "position" finds the value already set and falls through to "uv".
        {"position uv", "ch", 0, 2},
        {"weights", "ch", 2, 2},
        {"normal", "other", 3, 3},
        {nullptr, "ch", 1, 1},
    };
    std::string objects, connections;
    int id = 100;
    for (const Case& c : kCases) {
        const std::string base = "c" + std::to_string(id);
        // The row without an interpretation names a file that is never created, so its type of 1
        // has to survive the import.
        const std::string path = c.interpretation ? WriteCache(base, c.interpretation) : mFolder + "/none.xml";
        objects += "\tCache: " + std::to_string(id) + ", \"Cache::" + base + "\", \"\" {\n\t\tProperties70:  {\n" +
                   "\t\t\tP: \"CacheFileName\", \"KString\", \"\", \"\", \"" + base + ".xml\"\n" +
                   "\t\t\tP: \"CacheAbsoluteFileName\", \"KString\", \"\", \"\", \"" + path + "\"\n" +
                   "\t\t\tP: \"CacheFileType\", \"enum\", \"\", \"\",2\n\t\t}\n\t}\n";
        objects += "\tDeformer: " + std::to_string(id + 1) + ", \"Deformer::d" + std::to_string(id) +
                   "\", \"VertexCacheDeformer\" {\n\t\tVersion: 100\n\t\tProperties70:  {\n" +
                   "\t\t\tP: \"ChannelName\", \"KString\", \"\", \"\", \"" + c.channel + "\"\n" +
                   "\t\t\tP: \"ChannelType\", \"enum\", \"\", \"\"," + std::to_string(c.before) + "\n\t\t}\n\t}\n";
        // Source first, then destination: 100 into 101 makes the cache the source of its deformer.
        connections += "\tC: \"OO\"," + std::to_string(id) + "," + std::to_string(id + 1) + "\n";
        id += 2;
    }
    const std::string file = Zoz7Ascii(Zoz7AsciiPreamble("Cache,Deformer") + "Objects:  {\n" + objects +
                                       "}\nConnections:  {\n" + connections + "}\n");
    ASSERT_TRUE(Import(file)) << Message();
    ASSERT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozVertexCacheDeformer>(), int(std::size(kCases)));
    id = 100;
    for (const Case& c : kCases) {
        ZozVertexCacheDeformer* deformer = nullptr;
        // Looking up by name keeps the check independent of the order in which the import
        // connected the deformers.
        for (int i = 0; i < mScene->mRootProperty.GetSrcObjectCount<ZozVertexCacheDeformer>(); ++i) {
            ZozVertexCacheDeformer* d = mScene->mRootProperty.GetSrcObject<ZozVertexCacheDeformer>(i);
            if (std::string(d->GetName()) == "d" + std::to_string(id))
                deformer = d;
        }
        ASSERT_NE(deformer, nullptr) << id;
        ASSERT_NE(deformer->GetCache(), nullptr) << id;
        EXPECT_EQ(int(deformer->Type.Get()), c.after) << (c.interpretation ? c.interpretation : "(none)");
        // The step closes what it opened.
        EXPECT_FALSE(deformer->GetCache()->IsOpen());
        id += 2;
    }
}
