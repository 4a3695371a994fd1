// The "Takes" section: the options pass, stacks with "Layer0" and the file's keys, time offsets, take files and
// malformed takes.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

const long long kLegacySecond = 46186158000LL;
// Each take costs a walk over the stacks made before it when the scene stores its take info.
const int kManyTakes = 1000;

// A legacy channel with linear keys at the given whole seconds, values 1, 2, ...
std::string Keyed(const char* name, double value, std::initializer_list<int> seconds)
{
    std::string text = std::string("Channel: \"") + name + "\" {\nDefault: " + std::to_string(value) + "\n";
    if (seconds.size() > 0) {
        text += "KeyVer: 4005\nKeyCount: " + std::to_string(seconds.size()) + "\nKey: ";
        int n = 0;
        for (int s : seconds) {
            text += (n ? "," : "") + std::to_string(s * kLegacySecond) + "," + std::to_string(n + 1) + ",L";
            ++n;
        }
        text += "\n";
    }
    return text + "}\n";
}

// A translation whose X channel has keys at the given seconds.
std::string KeyedTranslation(std::initializer_list<int> seconds)
{
    return "Channel: \"Transform\" {\nChannel: \"T\" {\n" + Keyed("X", 5, seconds) + Keyed("Y", 6, {}) +
           Keyed("Z", 7, {}) + "}\n}\n";
}

std::string Take(const std::string& name, const std::string& body)
{
    return "\tTake: \"" + name + "\" {\n" + body + "\t}\n";
}

std::string Takes(const std::string& current, const std::string& takes)
{
    return "Takes: {\n" + current + takes + "}\n";
}

std::string ModelTake(const char* node, const std::string& channels)
{
    return std::string("Model: \"Model::") + node + "\" {\nVersion: 1.1\n" + channels + "}\n";
}

class Zoz5TakesTest : public Zoz5ReadTest
{
protected:
    ZozAnimStack* Stack(const char* name) { return mScene->mRootProperty.FindSrcObject<ZozAnimStack>(name); }
    // The keys of the node's translation X on the stack's first layer, in whole seconds.
    std::vector<double> KeysOf(const char* stackName, const char* node)
    {
        std::vector<double> times;
        ZozAnimStack* stack = Stack(stackName);
        ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
        ZozNode* n = Node(node);
        ZozAnimCurveNode* curveNode = layer && n ? n->LclTranslation.GetCurveNode(layer, false) : nullptr;
        ZozAnimCurve* curve = curveNode ? curveNode->GetCurve(0u, 0u) : nullptr;
        for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
            times.push_back(curve->KeyGetTime(i).GetSecondDouble());
        return times;
    }
    std::string Current()
    {
        return Settings().GetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name", "").Buffer();
    }
};

TEST_F(Zoz5TakesTest, OptionsPassFixesTheCurrentTake)
{
    struct Case
    {
        std::string mCurrent;
        std::string mTakes;
        const char* mExpected;
        int mCount;
    };
    const std::string ab = Take("A", "") + Take("B", "");
    const Case cases[] = {
        {"\tCurrent: \"B\"\n", ab, "B", 2}, // names a take
        {"\tCurrent: \"b\"\n", ab, "A", 2}, // case counts
        {"\tCurrent: \"X\"\n", ab, "A", 2}, // names none
        {"", ab, "A", 2},                   // absent
        {"\tCurrent: \"A\"\n", "", "", 0},  // no takes
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(Zoz5Ascii(Takes(c.mCurrent, c.mTakes)))) << Message();
        ASSERT_TRUE(mReader->GetReadOptions(true));
        EXPECT_EQ(Current(), c.mExpected) << c.mCurrent;
        ASSERT_EQ(mReader->GetTakeInfo()->GetCount(), c.mCount) << c.mCurrent;
        for (int i = 0; i < c.mCount; ++i) {
            ZozTakeInfo* take = (*mReader->GetTakeInfo())[i];
            EXPECT_EQ(take->mImportName, take->mName);
            EXPECT_TRUE(take->mSelect);
            EXPECT_EQ(take->mImportOffsetType, ZozTakeInfo::eRelative);
        }
    }
}

TEST_F(Zoz5TakesTest, SelectedTakesBecomeStacksWithTheirKeys)
{
    const std::string takes =
        Takes("\tCurrent: \"Run\"\n",
              Take("Walk", "LocalTime: 0," + std::to_string(4 * kLegacySecond) + "\nComments: \"slow\"\n" +
                               ModelTake("Keyed", KeyedTranslation({1, 3})) + ModelTake("Still", "")) +
                  Take("Run", ModelTake("Keyed", KeyedTranslation({2}))) + Take("Skipped", ""));
    ASSERT_TRUE(Open(Zoz5Ascii(Zoz5Model("Keyed") + Zoz5Model("Still") + takes))) << Message();
    ASSERT_TRUE(mReader->GetReadOptions(true));
    ASSERT_EQ(mReader->GetTakeInfo()->GetCount(), 3);
    (*mReader->GetTakeInfo())[2]->mSelect = false;
    ASSERT_TRUE(mReader->Read(mScene)) << Message();

    ASSERT_NE(Stack("Walk"), nullptr);
    ASSERT_NE(Stack("Run"), nullptr);
    EXPECT_EQ(Stack("Skipped"), nullptr);
    EXPECT_STREQ(Stack("Walk")->GetMember<ZozAnimLayer>(0)->GetName(), "Layer0");
    EXPECT_EQ(Stack("Walk")->Description.Get(), "slow");
    EXPECT_NEAR(Stack("Walk")->LocalStop.Get().GetSecondDouble(), 4.0, 1e-9);
    EXPECT_EQ(KeysOf("Walk", "Keyed"), (std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(KeysOf("Run", "Keyed"), (std::vector<double>{2.0}));
    EXPECT_TRUE(KeysOf("Walk", "Still").empty());
    // The legacy defaults become the values; channels without keys get no curve.
    ZozDouble3 t = Node("Keyed")->LclTranslation.Get();
    EXPECT_DOUBLE_EQ(t[0], 5.0);
    EXPECT_DOUBLE_EQ(t[1], 6.0);
    EXPECT_DOUBLE_EQ(t[2], 7.0);
    ZozAnimCurveNode* run = Node("Keyed")->LclTranslation.GetCurveNode(Stack("Run")->GetMember<ZozAnimLayer>(0));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetCurve(1u, 0u), nullptr);
    EXPECT_EQ(mScene->ActiveAnimStackName.Get(), "Run");
    EXPECT_NE(mScene->GetTakeInfo("Walk"), nullptr);
    EXPECT_EQ(mScene->GetTakeInfo("Skipped"), nullptr);
}

TEST_F(Zoz5TakesTest, ObjectLayoutFindsNodesByTheirWrittenNames)
{
    const std::string objects = "Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\nObjects: {\n"
                                "\tModel: \"Model::Keyed\", \"Null\" {\n\t}\n}\n"
                                "Connections: {\n\tConnect: \"OO\", \"Model::Keyed\", \"Model::Scene\"\n}\n";
    ASSERT_TRUE(Read(Zoz5Ascii(objects + Takes("", Take("T", ModelTake("Keyed", KeyedTranslation({1})))), "5.8.0")))
        << Message();
    ASSERT_NE(Node("Keyed"), nullptr);
    ASSERT_NE(Stack("T"), nullptr);
    EXPECT_EQ(KeysOf("T", "Keyed"), (std::vector<double>{1.0}));
}

// Takes find their nodes among many by name: of two nodes of one name the later read, and a name no node has
// finds none. The names fill the reader's map past several growths.
TEST_F(Zoz5TakesTest, TakesFindNodesAmongManyByTheLaterOfEqualNames)
{
    const int kNodes = 300;
    std::string models;
    std::string keyed;
    for (int i = 0; i < kNodes; ++i) {
        const std::string name = "N" + std::to_string(i);
        models += Zoz5Model(name);
        if (i % 7 == 0)
            keyed += ModelTake(name.c_str(), KeyedTranslation({i % 5 + 1}));
    }
    models += Zoz5Model("Dup") + Zoz5Model("Dup", "Hidden: \"True\"\n");
    keyed += ModelTake("Dup", KeyedTranslation({9})) + ModelTake("Ghost", KeyedTranslation({4}));
    ASSERT_TRUE(Read(Zoz5Ascii(models + Takes("", Take("T", keyed))))) << Message();
    ASSERT_NE(Stack("T"), nullptr);
    for (int i = 0; i < kNodes; ++i) {
        const std::string name = "N" + std::to_string(i);
        ASSERT_NE(Node(name.c_str()), nullptr) << name;
        EXPECT_EQ(KeysOf("T", name.c_str()),
                  i % 7 == 0 ? std::vector<double>{double(i % 5 + 1)} : std::vector<double>{})
            << name;
    }
    std::vector<ZozNode*> dups;
    ZozNode* root = mScene->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (std::string(root->GetChild(i)->GetName()).rfind("Dup", 0) == 0)
            dups.push_back(root->GetChild(i));
    ASSERT_EQ(dups.size(), 2u);
    ZozAnimLayer* layer = Stack("T")->GetMember<ZozAnimLayer>(0);
    // The later node is the hidden one.
    for (ZozNode* node : dups)
        EXPECT_EQ(node->LclTranslation.GetCurveNode(layer, false) != nullptr, !node->Show.Get());
    EXPECT_NE(dups[0]->Show.Get(), dups[1]->Show.Get());
}

TEST_F(Zoz5TakesTest, ImportOffsetsShiftNodeCurvesAndTheLocalSpan)
{
    struct Case
    {
        int mType;
        int mOffset;
        std::initializer_list<int> mKeys;
        std::vector<double> mExpected;
        double mLocalStart;
    };
    const Case cases[] = {
        {1, 0, {2, 3}, {2.0, 3.0}, 0.0},    // relative, no offset: nothing moves
        {1, 5, {2, 3}, {7.0, 8.0}, 5.0},    // relative: by the offset
        {0, 10, {2, 3}, {10.0, 11.0}, 8.0}, // absolute: the first key lands on the offset
        {0, 10, {}, {}, 0.0},               // absolute without keys: left alone
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            Open(Zoz5Ascii(Zoz5Model("Keyed") + Takes("", Take("T", ModelTake("Keyed", KeyedTranslation(c.mKeys)))))));
        ASSERT_TRUE(mReader->GetReadOptions(true));
        ZozTakeInfo* take = (*mReader->GetTakeInfo())[0];
        take->mImportOffsetType = ZozTakeInfo::EImportOffsetType(c.mType);
        take->mImportOffset.SetSecondDouble(c.mOffset);
        ASSERT_TRUE(mReader->Read(mScene)) << Message();
        EXPECT_EQ(KeysOf("T", "Keyed"), c.mExpected) << c.mType << " " << c.mOffset;
        EXPECT_NEAR(take->mLocalTimeSpan.GetStart().GetSecondDouble(), c.mLocalStart, 1e-9) << c.mType;
    }
}

TEST_F(Zoz5TakesTest, TimeWarpNodesStayWithTheRead)
{
    // The scene's set numbers engine curves for the writers; the file's legacy warps must not land in it.
    const std::string warps = "TimeWarps: {\nVersion: 100\nTW: 1 {\n" + Keyed("TimeWarp", 0, {0, 2}) + "}\nTW: 1 {\n" +
                              Keyed("TimeWarp", 0, {1}) + "}\n}\n";
    ASSERT_TRUE(
        Read(Zoz5Ascii(Zoz5Model("Keyed") + Takes("", Take("T", warps + ModelTake("Keyed", KeyedTranslation({1})))))))
        << Message();
    ZozMultiMap* set = mScene->GetTakeTimeWarpSet("T");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_EQ(KeysOf("T", "Keyed"), (std::vector<double>{1.0}));
}

TEST_F(Zoz5TakesTest, MalformedTakesFailCleanly)
{
    std::string many;
    for (int i = 0; i < kManyTakes; ++i)
        many += "\tTake: \"T" + std::to_string(i) + "\" {\n\t}\n";
    const std::string cases[] = {
        // A key count beyond the values.
        Takes("",
              Take("T", ModelTake("Keyed", "Channel: \"Transform\" {\nChannel: \"T\" {\nChannel: \"X\" {\n"
                                           "Default: 1\nKeyVer: 4005\nKeyCount: 2000000000\nKey: 0,1,L\n}\n}\n}\n"))),
        // A time warp without a block, and one whose block holds nothing.
        Takes("", Take("T", "TimeWarps: {\nVersion: 100\nTW: 3\nTW: 4 {\n}\n}\n")),
        // Names with control characters.
        Takes("\tCurrent: \"\x01\x02\"\n", Take("\x01\x7f", ModelTake("\x03", KeyedTranslation({1})))),
        Takes("", many),
    };
    for (const std::string& takes : cases) {
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
        Read(Zoz5Ascii(Zoz5Model("Keyed") + takes));
        EXPECT_LE(mScene->mRootProperty.GetSrcObjectCount<ZozAnimStack>(), kManyTakes);
    }
    // The last one: every take a stack.
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozAnimStack>(), kManyTakes);
}

class Zoz5TakeFileTest : public Zoz5TakesTest
{
protected:
    void SetUp() override
    {
        Zoz5TakesTest::SetUp();
        char pattern[] = "/tmp/zoz5takesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        std::filesystem::create_directories(mRoot + "/scene");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(mRoot);
        Zoz5TakesTest::TearDown();
    }
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // Reads scene.zoz of the folder by path; the take named like the file holds only "FileName".
    bool ReadByPath(const std::string& version)
    {
        std::string takes;
        for (const char* name : {"walk.tak", "../up.tak", "link.tak", "fifo.tak", "missing.tak", "/abs.tak"})
            takes += Take(name, std::string("FileName: \"") + name + "\"\nComments: \"from record\"\n" +
                                    ModelTake("Keyed", KeyedTranslation({2})));
        Write(mRoot + "/scene/scene.zoz", Zoz5Ascii(Zoz5Model("Keyed") + Takes("", takes), version.c_str()));
        mReader = std::make_unique<ZozReaderZoz5>(*mManager, *mImporter, 0, Status());
        std::string path = mRoot + "/scene/scene.zoz";
        if (!mReader->FileOpen(path.data()))
            return false;
        mReader->GetReadOptions(true);
        return mReader->Read(mScene);
    }
    std::string mRoot;
};

TEST_F(Zoz5TakeFileTest, OnlyPlainRegularFilesBesideTheSceneAreRead)
{
    const std::string body = "Comments: \"from file\"\n" + ModelTake("Keyed", KeyedTranslation({1}));
    Write(mRoot + "/scene/walk.tak", Zoz5Ascii(body));
    Write(mRoot + "/up.tak", Zoz5Ascii(body));
    Write(mRoot + "/abs.tak", Zoz5Ascii(body));
    ASSERT_EQ(symlink((mRoot + "/scene/walk.tak").c_str(), (mRoot + "/scene/link.tak").c_str()), 0);
    ASSERT_EQ(mkfifo((mRoot + "/scene/fifo.tak").c_str(), 0600), 0);

    // Files of version 2000 or more carry their takes: a refused or missing file leaves the inline body.
    ASSERT_TRUE(ReadByPath("5.0.0")) << Message();
    const char* const kDescriptions[] = {"from file",   "from record", "from record",
                                         "from record", "from record", "from record"};
    ASSERT_EQ(mReader->GetTakeInfo()->GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((*mReader->GetTakeInfo())[i]->mDescription, kDescriptions[i]) << i;
    EXPECT_EQ(KeysOf("walk.tak", "Keyed"), (std::vector<double>{1.0}));
    for (const char* name : {"../up.tak", "link.tak", "fifo.tak", "missing.tak", "/abs.tak"})
        EXPECT_EQ(KeysOf(name, "Keyed"), (std::vector<double>{2.0})) << name;

    // Older files do not: those takes fail with their stack and an empty "Layer0".
    EXPECT_FALSE(ReadByPath("1.0.0"));
    EXPECT_EQ(KeysOf("walk.tak", "Keyed"), (std::vector<double>{1.0}));
    for (const char* name : {"../up.tak", "link.tak", "fifo.tak", "missing.tak"}) {
        ASSERT_NE(Stack(name), nullptr) << name;
        ASSERT_NE(Stack(name)->GetMember<ZozAnimLayer>(0), nullptr) << name;
        EXPECT_TRUE(KeysOf(name, "Keyed").empty()) << name;
    }
}

TEST_F(Zoz5TakesTest, ABytesStreamReadsNoTakeFile)
{
    // The record's own body, whatever a file of that name in the working folder would hold.
    ASSERT_TRUE(
        Read(Zoz5Ascii(Zoz5Model("Keyed") +
                       Takes("", Take("T", "FileName: \"T.tak\"\n" + ModelTake("Keyed", KeyedTranslation({3})))))))
        << Message();
    EXPECT_EQ(KeysOf("T", "Keyed"), (std::vector<double>{3.0}));
}

} // namespace
} // namespace zudavi_test
