/*
 * Reads small ZOZ 7 files built in memory and checks what arrives in the scene, the importer's
 * settings, its statistics and its status. Text files are joined from string fragments behind a
 * preamble, binary ones are written record by record through ZozIO. Most tests hand the bytes to
 * the fixture's Import, which takes an optional function to adjust the settings, and then look at
 * mScene and mImporter. The cancel test sets up its importer by hand, because the callback must be
 * in place before the read starts.
 */
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zozstatistics.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7Binary;
using zudavi_test::Zoz7ReadTest;
using zudavi_test::Zoz7WritePreamble;

namespace {

// Connections name the child first and the parent second, and id 0 is the root node: Parent goes
// below the root and Child below Parent. The 2.5 makes the test depend on a dot being read as the
// decimal separator.
const char kTwoNodes[] = "Objects:  {\n"
                         "\tModel: 1, \"Model::Parent\", \"Null\" {\n"
                         "\t\tProperties70:  {\n"
                         "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2.5,3\n"
                         "\t\t}\n"
                         "\t}\n"
                         "\tModel: 2, \"Model::Child\", \"Null\" {\n"
                         "\t}\n"
                         "}\n"
                         "Connections:  {\n"
                         "\tC: \"OO\",1,0\n"
                         "\tC: \"OO\",2,1\n"
                         "}\n";

// Writes the binary counterpart of a "Model" record in kTwoNodes: id, name with its "Model::"
// prefix, type word, then a block. The block must be closed before the field that holds it.
void WriteNode(ZozIO& io, long long id, const char* name)
{
    io.FieldWriteBegin("Model");
    io.FieldWriteLL(id);
    io.FieldWriteS((std::string("Model::") + name).c_str());
    io.FieldWriteS("Null");
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 232);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// The source is the child and the destination its parent. The order of the values is what tells
// them apart, so swapping them turns the link round.
void WriteConnection(ZozIO& io, long long source, long long destination)
{
    io.FieldWriteBegin("C");
    io.FieldWriteS("OO");
    io.FieldWriteLL(source);
    io.FieldWriteLL(destination);
    io.FieldWriteEnd();
}

// A scene of nodes 1..count chained below the root node.
std::string BinaryChain(int version, int count)
{
    // The callback writes the body through the ZozIO it is given, and the finished bytes come back
    // as a string. Objects are written before the connections that refer to their ids.
    return Zoz7Binary(version, [&](ZozIO& io) {
        Zoz7WritePreamble(io, {"Model"});
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        for (int i = 1; i <= count; ++i)
            WriteNode(io, i, ("N" + std::to_string(i)).c_str());
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Connections");
        io.FieldWriteBlockBegin();
        // Each node hangs below the one before it: for count 3 the links are 1 to 0, 2 to 1 and 3
        // to 2, where 0 is the root.
        for (int i = 1; i <= count; ++i)
            WriteConnection(io, i, i - 1);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
}

// Follows first children only and does not count the node passed in, so a chain of three nodes
// below the root gives 3 and a root without children gives 0.
int Depth(ZozNode* node)
{
    int depth = 0;
    while (node->GetChildCount() > 0) {
        node = node->GetChild(0);
        ++depth;
    }
    return depth;
}

} // namespace

TEST_F(Zoz7ReadTest, AsciiNodesWithPropertiesAndConnections)
{
    ASSERT_TRUE(Import(Zoz7Ascii(Zoz7AsciiPreamble("Model") + kTwoNodes))) << Message();
    ZozNode* root = mScene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    ZozNode* parent = root->GetChild(0);
    EXPECT_STREQ(parent->GetName(), "Parent");
    ASSERT_EQ(parent->GetChildCount(), 1);
    EXPECT_STREQ(parent->GetChild(0)->GetName(), "Child");
    ZozDouble3 translation = parent->LclTranslation.Get();
    EXPECT_DOUBLE_EQ(translation[1], 2.5);
    // The first "Document" record names the document read.
    EXPECT_STREQ(mScene->GetName(), "Scene");
}

TEST_F(Zoz7ReadTest, BinaryOpensWithTheHeaderWidthOfItsVersion)
{
    // Up to 7400 only the 32-bit words fit, which the reader reaches on its second attempt.
    for (int version : {7100, 7400, 7500, 7700}) {
        ASSERT_TRUE(Import(BinaryChain(version, 3))) << version << " " << Message();
        EXPECT_EQ(Depth(mScene->GetRootNode()), 3) << version;
        int major = 0, minor = 0, revision = 0;
        mImporter->GetFileVersion(major, minor, revision);
        // Puts the three parts together again: 7, 5 and 0 give 7500.
        EXPECT_EQ(major * 1000 + minor * 100 + revision, version);
    }
}

TEST_F(Zoz7ReadTest, TheSceneIsClearedEvenWhenTheFileCannotBeRead)
{
    // Without a node from before the read, the child count of 0 below would prove nothing about
    // clearing.
    ZozNode* old = ZozNode::Create(mScene, "Old");
    mScene->GetRootNode()->AddChild(old);
    // A password the settings do not give: the read fails after the scene was emptied.
    std::string bytes = Zoz7Binary(7500, [](ZozIO& io) {
        EXPECT_TRUE(io.WritePassword("secret"));
        Zoz7WritePreamble(io, {"Model"});
    });
    EXPECT_FALSE(Import(bytes));
    EXPECT_EQ(Status().GetCode(), ZozStatus::ePasswordError);
    EXPECT_STREQ(Message().c_str(), "Wrong password");
    EXPECT_EQ(mScene->GetRootNode()->GetChildCount(), 0);
    // The same bytes read well once the password is given, so the failure above came from the
    // password and not from the file.
    EXPECT_TRUE(Import(bytes, [](ZozIOSettings& settings) {
        settings.SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("secret"));
    })) << Message();
}

TEST_F(Zoz7ReadTest, ReadOptionsAndStatisticsComeFromTheMainSection)
{
    // The Model, Device and Takes records stand at the top level here, not inside an "Objects"
    // block.
    std::string text = Zoz7AsciiPreamble("Model") +
                       "Model: \"Model::Scene:~zozexport~\" {\n}\nDevice: \"a\" {\n}\nDevice: \"b\" {\n}\n"
                       "Takes:  {\n\tCurrent: \"Missing\"\n\tTake: \"Walk\" {\n\t\tFileName: \"Walk.tak\"\n"
                       "\t\tLocalTime: 0,46186158000\n\t\tComments: \"slow\"\n\t}\n\tTake: \"Run\" {\n\t}\n}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(text))) << Message();
    ZozIOSettings& settings = *mImporter->GetIOSettings();
    // Each default passed to these getters differs from the expected value (-1, false for true,
    // true for false, "?"), so a property the reader did not set fails the check.
    EXPECT_EQ(settings.GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Model_Count", -1), 1);
    EXPECT_EQ(settings.GetIntProp("Import|AdvOptGrp|FileFormat|Zoz|Device_Count", -1), 2);
    EXPECT_TRUE(settings.GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", false));
    EXPECT_FALSE(settings.GetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Password_Enable", true));
    // "Current" names no take: the first one becomes current.
    EXPECT_STREQ(settings.GetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name", ZozString("?")).Buffer(),
                 "Walk");
    // A take file that cannot be opened leaves the values of the record itself, in ASCII files too.
    ASSERT_EQ(mImporter->GetAnimStackCount(), 2);
    ZozTakeInfo* walk = mImporter->GetTakeInfo(0);
    ASSERT_TRUE(walk);
    EXPECT_STREQ(walk->mDescription.Buffer(), "slow");
    // The record's LocalTime runs from 0 to 46186158000 time units, which is exactly one second.
    EXPECT_EQ(walk->mLocalTimeSpan.GetStop().GetSecondDouble(), 1.0);
    ZozStatistics statistics;
    ASSERT_TRUE(mImporter->GetStatistics(&statistics));
    ZozString name;
    int count = 0;
    ASSERT_TRUE(statistics.GetItemPair(0, name, count));
    EXPECT_STREQ(name.Buffer(), "Model");
    EXPECT_EQ(count, 1);
}

TEST_F(Zoz7ReadTest, TheNumericLocaleIsRestored)
{
    // With a null second argument setlocale only asks for the current locale and changes nothing.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string behind the pointer, so the name is copied
    // before the read.
    std::string saved = before ? before : "";
    ASSERT_TRUE(Import(Zoz7Ascii(Zoz7AsciiPreamble("Model") + kTwoNodes))) << Message();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), saved.c_str());
}

TEST_F(Zoz7ReadTest, FixUpsAddABaseLayerAndCopyLegacyLightAngles)
{
    // A stack without layers gains "Base Layer"; a file of 7200 or older copies "HotSpot" into an inner angle
    // its block did not set.
    auto file = [](const char* version) {
        return Zoz7Ascii(Zoz7AsciiPreamble("AnimationStack,NodeAttribute") +
                             "Objects:  {\n\tAnimationStack: 5, \"AnimStack::Take\", \"\" {\n\t}\n}\n",
                         version);
    };
    ASSERT_TRUE(Import(file("7.2.0"))) << Message();
    ZozAnimStack* stack = mScene->mRootProperty.GetSrcObject<ZozAnimStack>(0);
    ASSERT_TRUE(stack);
    // The file holds no layer record at all, so the single layer found here can only have been
    // added by the reader.
    ASSERT_EQ(stack->mRootProperty.GetSrcObjectCount<ZozAnimLayer>(), 1);
    EXPECT_STREQ(stack->mRootProperty.GetSrcObject<ZozAnimLayer>(0)->GetName(), "Base Layer");
}

TEST_F(Zoz7ReadTest, LegacyLightAnglesDependOnTheVersion)
{
    // A light that a record of an unknown type word names by its class; its block holds "HotSpot" only.
    const std::string objects = "Objects:  {\n\tLightRecord: 7, \"NodeAttribute::Spot\", \"ZozLight\" {\n"
                                "\t\tProperties70:  {\n\t\t\tP: \"HotSpot\", \"double\", \"Number\", \"\",30\n"
                                "\t\t}\n\t}\n}\n";
    struct Case
    {
        const char* mVersion;
        bool mCopied;
    };
    // 7.2.0 is the last version that still copies; 7.3.0 lies beyond the limit and must leave the
    // inner angle alone.
    for (const Case& c : {Case{"7.2.0", true}, Case{"7.3.0", false}}) {
        ASSERT_TRUE(Import(Zoz7Ascii(Zoz7AsciiPreamble("LightRecord") + objects, c.mVersion))) << Message();
        // Index 0 is the light of this turn, since each read empties the scene first.
        ZozLight* light = mScene->mRootProperty.GetSrcObject<ZozLight>(0);
        ASSERT_TRUE(light) << c.mVersion;
        // For 7.3.0 this asks only that the inner angle is not 30, whatever its default may be.
        EXPECT_EQ(light->InnerAngle.Get() == 30.0, c.mCopied) << c.mVersion;
    }
}

TEST_F(Zoz7ReadTest, ACancelledProgressStopsTheRead)
{
    std::string bytes = BinaryChain(7500, 50);
    // Import of the fixture makes the importer itself, so this test must run before any such call
    // has set one.
    ASSERT_FALSE(mImporter);
    // The importer gets a plain pointer to the stream, so a member holds it and keeps it alive
    // through the read.
    mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
    mImporter = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(mImporter->Initialize(mStream.get(), nullptr, 0));
    int calls = 0;
    // A lambda without captures converts to a plain function pointer; the counter therefore
    // travels through the data argument.
    mImporter->SetProgressCallback(
        [](void* data, float, const char*) {
            ++*static_cast<int*>(data);
            return false;
        },
        &calls);
    EXPECT_FALSE(mImporter->Import(mScene));
    // At least one call shows that the callback was reached, so the failed read is not due to some
    // earlier error alone.
    EXPECT_GE(calls, 1);
    EXPECT_LT(Depth(mScene->GetRootNode()), 50);
}
