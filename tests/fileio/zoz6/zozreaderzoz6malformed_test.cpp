// Malformed ZOZ 6 input: each case ends in a failed status with its message, or in a read that keeps what it
// can, never in a crash, a hang or a leak.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "tests/fileio/zoz6/zoz6_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"

using namespace zudavi;
using zudavi_test::Zoz6Ascii;
using zudavi_test::Zoz6Binary;
using zudavi_test::Zoz6File;

namespace {

// Feeds damaged, contradictory or oversized input to the reader and checks how the read ends. The
// helpers build bytes in memory, either as one good binary file that is then cut or altered, or as
// text records. The fixture's Import reads them, Status and Message tell how it went, and mScene
// holds what was kept. Several tests read the same bytes twice, once strictly and once with the
// relaxed setting, or once with each of two passwords. The last test drives the reader itself, so
// that it can make single allocations fail during the read alone.
class Zoz6Malformed : public zudavi_test::Zoz6ReadTest
{
};

// A binary scene of a few nodes under each other.
std::string ChainFile()
{
    return Zoz6Binary([](ZozIO& io) {
        io.FieldWriteBegin("Definitions");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("ObjectType");
        io.FieldWriteS("Model");
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        // A record is a name, a subtype and then a block of fields. The begin and end calls must
        // pair up, since this file is the intact one from which the damaged ones are made.
        for (const char* name : {"Model::A", "Model::B", "Model::C"}) {
            io.FieldWriteBegin("Model");
            io.FieldWriteS(name);
            io.FieldWriteS("Null");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("Version", 232);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Connections");
        io.FieldWriteBlockBegin();
        // Each pair is child, bar, parent, which puts C under B under A under the scene. The link
        // to the scene comes last, so the chain is not given from the top down.
        for (const char* pair : {"Model::B|Model::A", "Model::C|Model::B", "Model::A|Model::Scene"}) {
            const char* bar = std::strchr(pair, '|');
            io.FieldWriteBegin("Connect");
            io.FieldWriteS("OO");
            // The child has no terminator of its own inside the pair, so its characters up to the
            // bar are copied into a string; the parent runs from after the bar to the end of the
            // literal.
            io.FieldWriteS(std::string(pair, size_t(bar - pair)).c_str());
            io.FieldWriteS(bar + 1);
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
}

// A keep beyond the length leaves the bytes as they are, because resize would otherwise pad them
// with zeros and make a different kind of damage.
std::string Cut(std::string bytes, size_t keep)
{
    bytes.resize(keep < bytes.size() ? keep : bytes.size());
    return bytes;
}

// The first record's end offset (just after the 27-byte header and the version word) made to point past the end.
std::string PastTheEnd(std::string bytes)
{
    const uint32_t huge = 0x7fffff00u;
    // The four bytes at 27 to 30 are overwritten, so input too short to hold them is returned
    // unchanged. The copy goes through memcpy because offset 27 is not aligned for a 32-bit write.
    if (bytes.size() > 31)
        std::memcpy(&bytes[27], &huge, 4);
    return bytes;
}

TEST_F(Zoz6Malformed, DamagedContainersFailOrKeepWhatTheyCan)
{
    const std::string good = ChainFile();
    struct Case
    {
        const char* mName;
        std::string mBytes;
    };
    // Keeping 20 bytes ends inside the 27-byte header, while half the length ends among the
    // records. In the case of unbalanced braces the blocks of Definitions, Objects and the model
    // all stay open, so Objects falls inside Definitions.
    const Case kCases[] = {
        {"cut in the header", Cut(good, 20)},
        {"cut in the records", Cut(good, good.size() / 2)},
        {"cut before the footer", Cut(good, good.size() - 40)},
        {"a length past the end", PastTheEnd(good)},
        {"unbalanced braces", Zoz6Ascii("Definitions:  {\n\tObjectType: \"Model\" {\n\t}\nObjects:  {\n"
                                        "\tModel: \"Model::A\", \"Null\" {\n\t\tVersion: 232\n")},
        {"stray closing brace", Zoz6Ascii("}\n}\nObjects:  {\n}\n")},
        {"a bad magic", "; ZOZ 6.1.0 nothing here"},
        {"empty", ""},
    };
    for (const Case& c : kCases) {
        // A read that fails says why; one that opens nothing too.
        const bool read = Import(c.mBytes);
        // Either outcome will do, as some damage leaves enough to read. What fails the test is a
        // read that returns false without an error in the status.
        EXPECT_TRUE(read || Status().Error()) << c.mName;
    }
}

// Three models in a loop that no connection ties to the scene: a strict read fails on the loop as it does on
// one below the root, a relaxed read cuts one link so no node is its own ancestor.
TEST_F(Zoz6Malformed, DetachedLoopsFailStrictAndAreCutRelaxed)
{
    // Node A is tied to the scene and the other three only to each other: TstCA under TstCB, TstCB
    // under TstCC, TstCC under TstCA. A walk down from the root never reaches them.
    std::string objects;
    for (const char* name : {"A", "TstCA", "TstCB", "TstCC"})
        objects += std::string("\tModel: \"Model::") + name + "\", \"Null\" {\n\t\tVersion: 232\n\t}\n";
    const std::string file = Zoz6File("Model", objects,
                                      "Connections:  {\n\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                                      "\tConnect: \"OO\", \"Model::TstCA\", \"Model::TstCB\"\n"
                                      "\tConnect: \"OO\", \"Model::TstCB\", \"Model::TstCC\"\n"
                                      "\tConnect: \"OO\", \"Model::TstCC\", \"Model::TstCA\"\n}\n");
    EXPECT_FALSE(Import(file));
    EXPECT_EQ(Status().GetCode(), ZozStatus::eSceneCheckFail);
    EXPECT_EQ(Message(), "Cycle(s) detected in the scene graph");

    ASSERT_TRUE(Import(file, [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    })) << Message();
    int roots = 0;
    for (const char* name : {"TstCA", "TstCB", "TstCC"}) {
        ZozNode* node = Node(name);
        ASSERT_NE(node, nullptr) << name;
        int steps = 0;
        // Climbs until there is no parent, the start is met again or four steps are done, so it
        // ends on any shape of loop. With one link cut the three nodes take 0, 1 and 2 steps.
        for (ZozNode* walk = node->GetParent(); walk && walk != node && steps < 4; walk = walk->GetParent())
            ++steps;
        EXPECT_LT(steps, 3) << name;
        roots += node->GetParent() == nullptr;
    }
    // An uncut loop would also give 2 steps per node, so it is this count that proves the cut:
    // exactly one of the three has lost its parent, and the other two links are kept.
    EXPECT_EQ(roots, 1);
    ASSERT_NE(Node("A"), nullptr);
    EXPECT_EQ(Node("A")->GetParent(), mScene->GetRootNode());
}

TEST_F(Zoz6Malformed, HugeCountsAreBoundByTheRecordsPresent)
{
    // The record claims two billion planes but holds one, and the settings name time marker 99999
    // without any marker present. One plane and no markers must result.
    std::string version5 = "Version5:  {\n\tShadowPlanes:  {\n\t\tCount: 2000000000\n\t\tPlane: 1,2,3,0,1,0,1\n"
                           "\t}\n\tSettings:  {\n\t\tReferenceTimeIndex: 99999\n\t}\n}\n";
    ASSERT_TRUE(Import(Zoz6File("", "", version5))) << Message();
    EXPECT_EQ(mScene->GetLightSettings().GetShadowPlaneCount(), 1);
    EXPECT_EQ(mScene->GetGlobalSettings()->GetTimeMarkerCount(), 0);
}

TEST_F(Zoz6Malformed, RuntimeClassesPerReadAreLimited)
{
    // Each record has a subtype of its own, so each asks for a new class, Gizmo_Kind0 to
    // Gizmo_Kind1099. The first 1000 are registered and the last 100 are not.
    std::string objects;
    for (int i = 0; i < 1100; ++i)
        objects += "\tGizmo: \"Gizmo::G" + std::to_string(i) + "\", \"Kind" + std::to_string(i) + "\" {\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Gizmo", objects))) << Message();
    int registered = 0;
    for (int i = 0; i < 1100; ++i)
        registered += mManager->FindClass(("Gizmo_Kind" + std::to_string(i)).c_str()).IsValid() ? 1 : 0;
    EXPECT_EQ(registered, 1000);
    // Past the limit the records still make objects, of the family's base class.
    int named = 0;
    for (int i = 0, count = mScene->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        const char* objectName = mScene->mRootProperty.GetSrcObject(i)->GetName();
        // Asking for a digit after the G counts only the objects made here, named G0 to G1099. An
        // empty name or a lone "G" ends at its terminator and is not counted.
        named += objectName[0] == 'G' && std::isdigit(static_cast<unsigned char>(objectName[1])) ? 1 : 0;
    }
    EXPECT_EQ(named, 1100);
}

TEST_F(Zoz6Malformed, ANodeCycleFailsAStrictReadAndIsCutInARelaxedOne)
{
    // The check walks down from the root: the loop must pass through it.
    std::string objects = "\tModel: \"Model::A\", \"Null\" {\n\t}\n";
    std::string connections = "Connections:  {\n\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                              "\tConnect: \"OO\", \"Model::Scene\", \"Model::A\"\n}\n";
    const std::string file = Zoz6File("Model", objects, connections);
    EXPECT_FALSE(Import(file));
    EXPECT_TRUE(Status().Error());
    ASSERT_TRUE(Import(file, [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    })) << Message();
    ZozNode* a = Node("A");
    ZozNode* root = mScene->GetRootNode();
    ASSERT_TRUE(a && root);
    // Of the two opposite links between A and the root at most one may remain.
    EXPECT_FALSE(a->GetParent() == root && root->GetParent() == a);
}

TEST_F(Zoz6Malformed, WrongPasswordFailsTheRead)
{
    std::string file = Zoz6Binary(
        [](ZozIO& io) {
            io.FieldWriteBegin("Document");
            io.FieldWriteBlockBegin();
            io.FieldWriteS("Name", "Locked");
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        },
        "sesame");
    // The same bytes are read with both passwords, so the second read shows that the first failed
    // for the password alone. The document name "Locked" then proves that the content was decoded.
    EXPECT_FALSE(Import(file, [](ZozIOSettings& settings) {
        settings.SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("wrong"));
    }));
    EXPECT_EQ(Message(), "Wrong password");
    ASSERT_TRUE(Import(file, [](ZozIOSettings& settings) {
        settings.SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("sesame"));
    })) << Message();
    EXPECT_STREQ(mScene->GetName(), "Locked");
}

} // namespace

// Repeats one read with allocation 1, 2, 3 and so on failing, until a pass ends before its
// allocation is reached. The file holds a property row, a light and connections, so that the
// failures fall in different parts of the read. Each pass must return without an exception, and a
// failed read must have set its status.
TEST_F(Zoz6Malformed, RunningOutOfMemoryFailsTheReadWithoutAThrow)
{
    std::string objects = "\tModel: \"Model::A\", \"Null\" {\n\t\tProperties60:  {\n"
                          "\t\t\tProperty: \"Weight\", \"double\", \"U\",0.5\n\t\t}\n\t}\n"
                          "\tModel: \"Model::B\", \"Light\" {\n\t\tLightType: 1\n\t}\n";
    std::string connections = "Connections:  {\n\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                              "\tConnect: \"OO\", \"Model::B\", \"Model::A\"\n}\n";
    const std::string file = Zoz6File("Model", objects, connections);
    mImporter = ZozImporter::Create(mManager, "");
    int failed = 0;
    // Each allocation of the reader's read in turn, until one read runs past its last.
    for (int n = 1;; ++n) {
        // Declared before the reader, which is given it at creation, so it outlives the reader.
        ZozStatus status;
        ZozOwned<ZozReader> reader(CreateReaderZoz6(*mManager, *mImporter, 0, status));
        zudavi_test::MemoryStream stream(file);
        ASSERT_TRUE(reader->FileOpen(&stream, nullptr)) << status.GetErrorString();
        bool read = false;
        bool fired = false;
        {
            // The allocator is in force for the read only; creating the reader and opening the
            // stream happen before it. Whether it fired is noted and it is disarmed before the
            // checks, which may allocate themselves.
            zudavi_test::ScopedFailingAllocator failing(n);
            EXPECT_NO_THROW(read = reader->Read(mScene)) << n;
            fired = failing.Fired();
            failing.Disarm();
        }
        EXPECT_TRUE(read || status.Error()) << n;
        // The stream is declared after the reader and would go first at the end of the pass, so
        // the file is closed and the reader released here while the stream still lives. The scene
        // is emptied because the next pass reads into it again.
        reader->FileClose();
        reader.reset();
        mScene->Clear();
        // The allocation numbered n was never reached, so the read has fewer than n allocations
        // and each of them has been tried.
        if (!fired)
            break;
        failed += read ? 0 : 1;
    }
    // A read may survive a failed allocation, but if none of the passes failed the loop would have
    // shown nothing.
    EXPECT_GT(failed, 0);
}
