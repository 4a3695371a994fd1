// The two roads of a load: a file read by path and the same bytes handed over in memory give the same scene,
// object by object; a text file cut inside a block or a quoted text fails on both with the corrupted-file status,
// and a binary file whose first record ends at the end of the 64-bit range is refused by path.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_api/tolvane.h"
#include "host_api/zozmemorystream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// The repository's fuzz seeds: files of the writer and of earlier findings, kept in the source tree.
std::string Seed(const char* name)
{
    std::string root = ZUDAVI_TEST_DATA;
    root = root.substr(0, root.rfind('/'));
    root = root.substr(0, root.rfind('/'));
    std::ifstream in(root + "/fuzz/corpus/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One load through the importer into a scene of a manager of its own.
struct Load
{
    ZozManager* mManager = ZozManager::Create();
    ZozScene* mScene = ZozScene::Create(mManager, "Load");
    bool mLoaded = false;
    ZozStatus::EStatusCode mCode = ZozStatus::eSuccess;
    std::string mError;

    ~Load() { mManager->Destroy(); }
    void Finish(ZozImporter* importer, bool initialized)
    {
        mLoaded = initialized && importer->Import(mScene, false);
        mCode = importer->GetStatus().GetCode();
        mError = importer->GetStatus().GetErrorString();
        importer->Destroy();
    }
    void ByPath(const std::string& path)
    {
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        ZozIOSettings* settings = ZozIOSettings::Create(mManager, "IOSRoot");
        Finish(importer, importer->Initialize(path.c_str(), -1, settings));
    }
    void FromBytes(const std::string& bytes)
    {
        ZozMemoryStream stream(mManager, bytes.data(), int(bytes.size()));
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        ZozIOSettings* settings = ZozIOSettings::Create(mManager, "IOSRoot");
        Finish(importer, importer->Initialize(&stream, nullptr, -1, settings));
    }
};

// The names of the properties of x whose values y does not share, the two trees walked side by side.
std::string Differing(ZozObject& x, ZozObject& y)
{
    std::string names;
    const ZozPropertyHandle& rootX = x.mRootProperty.GetPropertyHandle();
    const ZozPropertyHandle& rootY = y.mRootProperty.GetPropertyHandle();
    ZozPropertyHandle q = rootY.GetFirstDescendent();
    for (ZozPropertyHandle p = rootX.GetFirstDescendent(); p.Valid(); p = rootX.GetNextDescendent(p)) {
        if (!q.Valid())
            return names + " (y ends)";
        ZozProperty mine(p), theirs(q);
        q = rootY.GetNextDescendent(q);
        if (std::strcmp(mine.GetNameAsCStr(), theirs.GetNameAsCStr()) != 0)
            return names + " (out of step at " + mine.GetNameAsCStr() + ")";
        // References hold connections; values of some types (compounds, blobs) compare unequal to themselves.
        if (mine.GetPropertyDataType().GetType() == eZozReference || !mine.CompareValue(mine))
            continue;
        if (!mine.CompareValue(theirs))
            names += std::string(" ") + mine.GetNameAsCStr();
    }
    return names;
}

// The scenes' members in order: class, name, every property's value, and a mesh's points and polygons.
void ExpectSameScene(ZozScene& a, ZozScene& b, const char* what)
{
    const int count = a.mRootProperty.GetSrcObjectCount();
    ASSERT_EQ(count, b.mRootProperty.GetSrcObjectCount()) << what;
    int meshes = 0;
    for (int i = 0; i < count; ++i) {
        ZozObject* x = a.mRootProperty.GetSrcObject(i);
        ZozObject* y = b.mRootProperty.GetSrcObject(i);
        ASSERT_TRUE(x && y) << what;
        EXPECT_STREQ(x->GetClassId().GetName(), y->GetClassId().GetName()) << what << " member " << i;
        EXPECT_STREQ(x->GetName(), y->GetName()) << what << " member " << i;
        EXPECT_EQ(Differing(*x, *y), "") << what << " member " << i << " " << x->GetName();
        EXPECT_EQ(x->GetFlatPropertyCount(), y->GetFlatPropertyCount()) << what << " member " << i;
        if (!x->GetClassId().Is(ZozMesh::ClassId) || !y->GetClassId().Is(ZozMesh::ClassId))
            continue;
        ++meshes;
        auto* mx = static_cast<ZozMesh*>(x);
        auto* my = static_cast<ZozMesh*>(y);
        ASSERT_EQ(mx->GetControlPointsCount(), my->GetControlPointsCount()) << what;
        for (int p = 0; p < mx->GetControlPointsCount(); ++p)
            EXPECT_TRUE(mx->GetControlPoints()[p] == my->GetControlPoints()[p]) << what << " point " << p;
        ASSERT_EQ(mx->GetPolygonVertexCount(), my->GetPolygonVertexCount()) << what;
        if (mx->GetPolygonVertexCount() > 0)
            EXPECT_EQ(std::memcmp(mx->GetPolygonVertices(), my->GetPolygonVertices(),
                                  sizeof(int) * size_t(mx->GetPolygonVertexCount())),
                      0)
                << what;
    }
    if (std::strstr(what, "mesh") || std::strstr(what, "grid"))
        EXPECT_GT(meshes, 0) << what;
}

class LoadPathBytes : public zudavi_test::TempFolderTest
{
protected:
    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = mRoot + "/" + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
};

TEST_F(LoadPathBytes, BothRoadsGiveTheSameScene)
{
    const char* const seeds[] = {"zoz7/written7700.txt", "zoz7/written7700.zoz",
                                 "zoz7/mesh7300.txt",    "zoz7/mesh7700.zoz",
                                 "zoz7/nodes7400.zoz",   "zoz7/skinned-grid-compressed7700.zoz",
                                 "zoz7/scene7500.txt",   "zoz7_file/sample7700.zoz"};
    for (const char* seed : seeds) {
        const std::string bytes = Seed(seed);
        ASSERT_FALSE(bytes.empty()) << seed;
        Load byPath, again, fromBytes;
        byPath.ByPath(Write("scene.zoz", bytes));
        again.ByPath(Write("scene.zoz", bytes));
        fromBytes.FromBytes(bytes);
        EXPECT_EQ(byPath.mLoaded, fromBytes.mLoaded) << seed << ": " << byPath.mError << " / " << fromBytes.mError;
        EXPECT_EQ(byPath.mCode, fromBytes.mCode) << seed;
        ExpectSameScene(*byPath.mScene, *again.mScene, seed);
        ExpectSameScene(*byPath.mScene, *fromBytes.mScene, seed);
    }
}

TEST_F(LoadPathBytes, ATextFileCutInsideABlockOrAQuoteFailsOnBothRoads)
{
    const std::string text = Seed("zoz7/mesh7300.txt");
    ASSERT_FALSE(text.empty());
    const size_t objects = text.find("\nObjects:");
    const size_t vertices = text.find("Vertices: *");
    ASSERT_NE(objects, std::string::npos);
    ASSERT_NE(vertices, std::string::npos);
    struct Cut
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const std::vector<Cut> cuts = {
        {"between sections", text.substr(0, objects + 1), true},
        {"inside a block", text.substr(0, text.size() / 2), false},
        {"inside an array", text.substr(0, text.find(',', vertices) + 1), false},
        {"inside a quoted text", text.substr(0, objects + 1) + "Creator: \"Tolv", false},
    };
    for (const Cut& cut : cuts) {
        const std::string path = Write("cut.zoz", cut.bytes);
        Load byPath, fromBytes;
        byPath.ByPath(path);
        fromBytes.FromBytes(cut.bytes);
        EXPECT_EQ(byPath.mLoaded, cut.valid) << cut.what;
        EXPECT_EQ(fromBytes.mLoaded, cut.valid) << cut.what;
        if (!cut.valid) {
            EXPECT_EQ(byPath.mCode, ZozStatus::eInvalidFile) << cut.what;
            EXPECT_EQ(byPath.mError, "File is corrupted cut.zoz") << cut.what;
            EXPECT_EQ(fromBytes.mCode, ZozStatus::eInvalidFile) << cut.what;
            EXPECT_NE(fromBytes.mError.find("File is corrupted"), std::string::npos) << cut.what;
        }
        // The host sees the same through the C interface.
        ExposeScene* scene = ExposeScene_LoadZozFromFile(path.c_str(), false);
        EXPECT_EQ(ExposeScene_IsSceneValid(scene), cut.valid) << cut.what;
        ExposeScene_Destroy(scene);
        std::string copy = cut.bytes;
        scene = ExposeScene_LoadZozFromBytes(copy.data(), int(copy.size()), false);
        EXPECT_EQ(ExposeScene_IsSceneValid(scene), cut.valid) << cut.what;
        ExposeScene_Destroy(scene);
        // The load reads the host's bytes where they are and leaves them as they were.
        EXPECT_EQ(copy, cut.bytes) << cut.what;
    }
}

TEST_F(LoadPathBytes, ARecordEndAtTheTopOfTheRangeIsRefusedByPath)
{
    // The sample with its first top-level record's end word set to 2^63 - 1: refused on both roads. The buffered
    // file's own test holds the sum that once overflowed past such a position.
    const std::string bytes = Seed("zoz7_file/end-word-max.zoz");
    ASSERT_GT(bytes.size(), 35u);
    long long end;
    std::memcpy(&end, bytes.data() + 27, 8);
    ASSERT_EQ(end, 0x7fffffffffffffffLL);
    Load byPath, fromBytes;
    byPath.ByPath(Write("end.zoz", bytes));
    fromBytes.FromBytes(bytes);
    EXPECT_FALSE(byPath.mLoaded);
    EXPECT_FALSE(fromBytes.mLoaded);
    EXPECT_EQ(byPath.mCode, fromBytes.mCode);
}

} // namespace
