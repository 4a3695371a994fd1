// The reader's shell and driver: opening, the layout decision, the password, the hierarchy of the flat layout
// and the failures of a read.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/scenegraph/zozdocument.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

TEST_F(Zoz5ReadTest, ThreeLevelsWithTranslations)
{
    const std::string file = Zoz5Ascii(Zoz5Model("A", "\tChildren: \"Model::B\"\n" + Zoz5Translation(1, 2, 3)) +
                                       Zoz5Model("B", "\tChildren: \"Model::C\"\n") + Zoz5Model("C"));
    ASSERT_TRUE(Read(file)) << Message();
    EXPECT_EQ(Children(mScene->GetRootNode()), "A");
    EXPECT_EQ(Children(Node("A")), "B");
    EXPECT_EQ(Children(Node("B")), "C");
    ZozDouble3 t = Node("A")->LclTranslation.Get();
    EXPECT_DOUBLE_EQ(t[0], 1.0);
    EXPECT_DOUBLE_EQ(t[1], 2.0);
    EXPECT_DOUBLE_EQ(t[2], 3.0);
}

struct LayoutCase
{
    const char* mVersion;
    bool mDefinitions;
    bool mBeforeVersion6;
};
const LayoutCase kLayoutCases[] = {
    {"4.5.0", false, true}, {"5.0.0", false, true},  {"5.7.0", false, true},  {"5.8.0", false, true},
    {"5.8.0", true, false}, {"5.8.1", false, false}, {"5.9.0", false, false},
};

TEST_F(Zoz5ReadTest, LayoutByVersion)
{
    for (const LayoutCase& c : kLayoutCases) {
        const std::string body = c.mDefinitions ? "Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\n" : "";
        ASSERT_TRUE(Open(Zoz5Ascii(body + Zoz5Model("A"), c.mVersion))) << c.mVersion << " " << Message();
        mReader->mIO->SetIsBeforeVersion6(!c.mBeforeVersion6);
        mReader->SetIsBeforeVersion6WithMainSection(true);
        EXPECT_EQ(mReader->mIO->IsBeforeVersion6(), c.mBeforeVersion6) << c.mVersion << " " << c.mDefinitions;
    }
}

TEST_F(Zoz5ReadTest, OpenReportsVersionModeAndClosesOnce)
{
    ASSERT_TRUE(Open(Zoz5Binary(5800, [](ZozIO& io) { Zoz5WriteModel(io, "A"); }))) << Message();
    int major = 0, minor = 0, revision = 0;
    mReader->GetVersion(major, minor, revision);
    EXPECT_EQ(major * 100 + minor * 10 + revision, 580);
    EXPECT_EQ(mReader->GetImportMode(), 1);
    EXPECT_TRUE(mReader->SupportsStreams());
    EXPECT_TRUE(mReader->FileClose());
    EXPECT_FALSE(mReader->FileClose());
    EXPECT_EQ(Status().GetCode(), ZozStatus::eFailure);
    EXPECT_EQ(mReader->GetImportMode(), 0);

    ASSERT_TRUE(Open(Zoz5Ascii(Zoz5Model("A"))));
    EXPECT_EQ(mReader->GetImportMode(), 0);
}

TEST_F(Zoz5ReadTest, OnlyThePathFormFillsTheImportersHeader)
{
    MemoryStream stream;
    {
        ZozStatus status;
        ZozIOFileHeaderInfo info;
        info.mFileVersion = 5800;
        ZozIO io(ZozIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, true, false, &info)) << status.GetErrorString();
        Zoz5WriteModel(io, "A");
        io.ProjectClose();
    }
    const std::string bytes = stream.mBytes;
    ZozIOFileHeaderInfo& header = *mImporter->GetFileHeaderInfo();
    header.Reset();
    ASSERT_TRUE(Open(bytes));
    EXPECT_TRUE(header.mCreator.IsEmpty());
    const std::string path = ::testing::TempDir() + "zoz5_header_" + std::to_string(getpid()) + ".zoz";
    std::ofstream(path, std::ios::binary) << bytes;
    ZozReaderZoz5 reader(*mManager, *mImporter, 0, Status());
    EXPECT_TRUE(reader.FileOpen(const_cast<char*>(path.c_str())));
    EXPECT_FALSE(header.mCreator.IsEmpty());
    reader.FileClose();
    std::remove(path.c_str());
}

TEST_F(Zoz5ReadTest, RefusesMissingDocumentsAndStreams)
{
    ZozReaderZoz5 reader(*mManager, *mImporter, 0, Status());
    EXPECT_FALSE(reader.Read(static_cast<ZozDocument*>(nullptr)));
    EXPECT_STREQ(Status().GetErrorString(), "Invalid document handle");
    ZozDocument* document = ZozDocument::Create(mManager, "document");
    EXPECT_FALSE(reader.Read(document));
    EXPECT_STREQ(Status().GetErrorString(), "Document not supported");
    document->Destroy();
    EXPECT_FALSE(reader.GetReadOptions(true));
    EXPECT_STREQ(Status().GetErrorString(), "File not opened");
    Status().Clear();
    EXPECT_FALSE(reader.Read(mScene));
    EXPECT_STREQ(Status().GetErrorString(), "File not opened");
}

std::string ProtectedFile()
{
    return Zoz5Binary(
        5800, [](ZozIO& io) { Zoz5WriteModel(io, "Guarded", [](ZozIO& w) { w.FieldWriteI("Version", 232); }); },
        "secret");
}

TEST_F(Zoz5ReadTest, ReadRestoresTheNumericLocale)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = before ? before : "C";
    // A locale other than "C" shows the switch; a machine without it checks the restore alone.
    const bool switched = std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr;
    const std::string outside = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model("A"))));
    EXPECT_EQ(outside, std::setlocale(LC_NUMERIC, nullptr));
    Settings().SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("x"));
    EXPECT_FALSE(Read(ProtectedFile()));
    EXPECT_EQ(outside, std::setlocale(LC_NUMERIC, nullptr));
    if (switched)
        std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(Zoz5ReadTest, PasswordOnTheOwnStreamOnly)
{
    const std::string file = ProtectedFile();
    ZozNode* stale = ZozNode::Create(mManager, "Stale");
    mScene->GetRootNode()->AddChild(stale);
    Settings().SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("wrong"));
    EXPECT_FALSE(Read(file));
    EXPECT_EQ(Status().GetCode(), ZozStatus::ePasswordError);
    EXPECT_EQ(mScene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(Message().find("secret"), std::string::npos);

    Settings().SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("secret"));
    ASSERT_TRUE(Read(file)) << Message();
    EXPECT_EQ(Children(mScene->GetRootNode()), "Guarded");

    // The same bytes lent on a stream of another reader's: no password is asked for.
    Settings().SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString(""));
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    std::string bytes = file;
    ASSERT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, true));
    io.SetIsBeforeVersion6(true);
    ZozReaderZoz5 borrower(*mManager, *mImporter, 0, Status());
    ASSERT_TRUE(borrower.Read(*mScene, &io)) << Message();
    EXPECT_EQ(Children(mScene->GetRootNode()), "Guarded");
}

struct StructureCase
{
    const char* mLabel;
    std::string mRecords;
    bool mRelaxed;
    bool mRead;
    const char* mRootChildren;
};

TEST_F(Zoz5ReadTest, HierarchyOfTheFlatLayout)
{
    const StructureCase cases[] = {
        {"two parents",
         Zoz5Model("P1", "\tChildren: \"Model::C\"\n") + Zoz5Model("P2", "\tChildren: \"Model::C\"\n") + Zoz5Model("C"),
         false, true, "P1,P2"},
        {"byte order", Zoz5Model("Tsta") + Zoz5Model("TstB"), false, true, "TstB,Tsta"},
        {"unknown child", Zoz5Model("A", "\tChildren: \"Model::Nobody\", \"Model::B\"\n") + Zoz5Model("B"), false, true,
         "A"},
        {"self child", Zoz5Model("A", "\tChildren: \"Model::A\"\n"), false, false, ""},
        {"mutual strict", Zoz5Model("A", "\tChildren: \"Model::B\"\n") + Zoz5Model("B", "\tChildren: \"Model::A\"\n"),
         false, false, ""},
        {"mutual relaxed", Zoz5Model("A", "\tChildren: \"Model::B\"\n") + Zoz5Model("B", "\tChildren: \"Model::A\"\n"),
         true, false, ""},
        {"empty section", "", false, false, ""},
        {"model without block", "Model: \"Model::Bare\"\n", false, true, "Bare"},
    };
    for (const StructureCase& c : cases) {
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", c.mRelaxed);
        EXPECT_EQ(Read(Zoz5Ascii(c.mRecords)), c.mRead) << c.mLabel << " " << Message();
        EXPECT_EQ(Children(mScene->GetRootNode()), c.mRootChildren) << c.mLabel;
        if (!c.mRead) {
            EXPECT_STREQ(Status().GetErrorString(), "Malformed scene graph") << c.mLabel;
        }
    }
    // The child of two parents is taken by the one whose name sorts last.
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", false);
    ASSERT_TRUE(Read(Zoz5Ascii(cases[0].mRecords)));
    EXPECT_EQ(Children(Node("P2")), "C");
}

// Names met in an order that closes loops late, or names that join chains from both ends: the tree and the
// verdict are those of the names taken one by one against the tree as it grows.
TEST_F(Zoz5ReadTest, HierarchyInAnyNameOrder)
{
    auto link = [](const char* child) { return std::string("\tChildren: \"Model::") + child + "\"\n"; };
    const StructureCase cases[] = {
        // Sorted A, B, C, D: B-C and D-A come before A-B closes nothing; the chain is D-A-B-C.
        {"chain joined from both ends",
         Zoz5Model("A", link("B")) + Zoz5Model("B", link("C")) + Zoz5Model("C") + Zoz5Model("D", link("A")), false,
         true, "D"},
        // A loop of three names beside a chain: the loop fails the file whichever name closes it.
        {"loop beside a chain",
         Zoz5Model("A", link("B")) + Zoz5Model("B") + Zoz5Model("X", link("Z")) + Zoz5Model("Y", link("X")) +
             Zoz5Model("Z", link("Y")),
         false, false, ""},
        {"loop of two below a node", Zoz5Model("A", link("B")) + Zoz5Model("B", link("C")) + Zoz5Model("C", link("B")),
         false, false, ""},
        {"self child after others", Zoz5Model("A", link("B")) + Zoz5Model("B", link("B")), false, false, ""},
        // The same child named twice by one node moves to the end of its children.
        {"named twice",
         Zoz5Model("A", "\tChildren: \"Model::B\", \"Model::C\", \"Model::B\"\n") + Zoz5Model("B") + Zoz5Model("C"),
         false, true, "A"},
    };
    for (const StructureCase& c : cases) {
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", c.mRelaxed);
        EXPECT_EQ(Read(Zoz5Ascii(c.mRecords)), c.mRead) << c.mLabel << " " << Message();
        EXPECT_EQ(Children(mScene->GetRootNode()), c.mRootChildren) << c.mLabel;
        if (!c.mRead) {
            EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidFile) << c.mLabel;
            EXPECT_STREQ(Status().GetErrorString(), "Malformed scene graph") << c.mLabel;
        }
    }
    Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", false);
    ASSERT_TRUE(Read(Zoz5Ascii(cases[0].mRecords)));
    EXPECT_EQ(Children(Node("D")), "A");
    EXPECT_EQ(Children(Node("B")), "C");
    ASSERT_TRUE(Read(Zoz5Ascii(cases[4].mRecords)));
    EXPECT_EQ(Children(Node("A")), "C,B");
}

// A chain and a ring of 20,000 nodes cost about ten times what 2,000 do, not a hundred: no name is checked
// against a walk of its parent's ancestors. The chain reads whole; the ring fails as any loop does. Each read
// goes into a scene of its own manager, which goes whole afterwards.
TEST(Zoz5ReadLinear, LongChainsAndRingsReadInLinearTime)
{
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "N%05d", i);
        return std::string(text);
    };
    auto file = [&](int count, bool ring) {
        std::string records;
        for (int i = 0; i < count; ++i) {
            const int next = i + 1 < count ? i + 1 : (ring ? 0 : -1);
            records += Zoz5Model(name(i), next < 0 ? "" : "\tChildren: \"Model::" + name(next) + "\"\n");
        }
        return Zoz5Ascii(records);
    };
    // Seconds of the read alone; the depth of the chain below the root, or -1 for a failed read.
    auto read = [](const std::string& bytes, int& depth, std::string& message) {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Scene");
        ZozImporter* importer = ZozImporter::Create(manager, "");
        MemoryStream stream(bytes);
        const auto start = std::chrono::steady_clock::now();
        const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(scene);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        message = importer->GetStatus().GetErrorString();
        depth = -1;
        if (read) {
            depth = 0;
            for (ZozNode* node = scene->GetRootNode(); node->GetChildCount() == 1; node = node->GetChild(0))
                ++depth;
        }
        importer->Destroy();
        manager->Destroy();
        return seconds;
    };
    for (bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "chain");
        int depth = 0;
        std::string message;
        const std::string small = file(2000, ring);
        double least = read(small, depth, message);
        least = std::min(least, read(small, depth, message));
        EXPECT_EQ(depth, ring ? -1 : 2000);
        // The least of two reads on each side, and a bound halfway to the quadratic hundred: one read of either
        // size can stall for a while on a busy machine, and a single sample once came out at 38.
        const std::string large = file(20000, ring);
        double taken = read(large, depth, message);
        EXPECT_EQ(depth, ring ? -1 : 20000);
        EXPECT_EQ(message, ring ? "Malformed scene graph" : "");
        taken = std::min(taken, read(large, depth, message));
        EXPECT_LT(taken / least, 50.0) << taken << " s against " << least << " s";
    }
}

TEST_F(Zoz5ReadTest, MalformedInputFailsOrReadsWithoutHarm)
{
    std::string binary = Zoz5Binary(5800, [](ZozIO& io) {
        for (int i = 0; i < 50; ++i)
            Zoz5WriteModel(io, ("N" + std::to_string(i)).c_str(), [](ZozIO& w) { w.FieldWriteS("Culling", "x"); });
    });
    std::string children = "\tChildren: ";
    for (int i = 0; i < 100000; ++i)
        children += std::string(i ? ", " : "") + "\"Model::C" + std::to_string(i) + "\"";
    const std::string cases[] = {
        binary.substr(0, binary.size() / 2),
        binary.substr(0, 40),
        Zoz5Ascii("Model: \"Model::A\" {\n\tChildren: \"Model::B\"\n"),
        Zoz5Ascii(Zoz5Model("Wide", children + "\n")),
        Zoz5Ascii(Zoz5Model("A", "\tType: \"Nonsense\"\n\tUserProperty: {\n\t\tType: \"NoSuchType\"\n\t}\n")),
    };
    for (const std::string& bytes : cases) {
        if (Open(bytes)) {
            mReader->GetReadOptions(true);
            mReader->Read(mScene);
        }
    }
    ASSERT_TRUE(Read(cases[3]));
    EXPECT_EQ(Children(mScene->GetRootNode()), "Wide");
}

} // namespace
} // namespace zudavi_test
