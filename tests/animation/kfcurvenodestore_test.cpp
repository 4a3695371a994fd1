// Curve-node trees stored as nested "Channel" records and read back: the record layout, round trips through
// binary and text files, how stored channels find their nodes, the layer-type corrections, and malformed input.

#include "tests/animation/kfcurve_records.h"
#include "tests/animation/kfcurvenode_fixture.h"
#include "tests/fileio/io_fixture.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/base/zozmultimap.h"

#include <algorithm>
#include <string>

using namespace zudavi;
using zudavi_test::KeyRow;
using zudavi_test::MemoryRecords;
using zudavi_test::Record;
using zudavi_test::Sec;

namespace {

// Curve-node trees are written as records, either to an in-memory record list or through ZozIO to
// a binary or text file, then read into a new tree or into existing nodes and compared by names,
// keys, layer links and warps. Hand-made records and text bodies cover input that a plain round
// trip would not produce. Time warps travel as numbers looked up in a map installed with
// KFCurve_SetTWSet, which must be in place before storing or reading and is cleared after each
// test. Record lists filled by hand are rewound before they are read.
constexpr char kTextHeader[] = "; ZOZ 7.7.0 project file\n; ----------------------------------------------------\n\n";

// Writes the body into the main section of a binary or text file in memory.
template <typename Body> std::string WriteNodeFile(bool binary, Body body)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        // The inner scope destroys the ZozIO before the status and the stream's bytes are used, so
        // nothing is still being written at that point.
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700, binary));
        io.SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
        EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
        body(io);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

std::vector<std::string> Names(const std::vector<Record>& level)
{
    // Takes the names of one level in stored order and does not descend, so comparing the list
    // checks order and completeness together.
    std::vector<std::string> names;
    for (const Record& record : level)
        names.push_back(record.mName);
    return names;
}

class KFCurveNodeStoreTest : public zudavi_test::KFCurveNodeTest
{
protected:
    void TearDown() override
    {
        // The installed map is a local of the test body and is already destroyed here. The pointer
        // must be dropped before the base teardown, which could otherwise run with a dangling map.
        KFCurve_SetTWSet(nullptr);
        zudavi_test::KFCurveNodeTest::TearDown();
    }

    // A base translation node of the local type, additive, keyed on X, Y and Z.
    KFCurveNode* Translation(const char* name = "Lcl Translation")
    {
        KFCurveNode* t = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, name);
        t->CreateFCurve();
        // The channels get two, one and three keys with different values, so swapped or merged
        // channels show up in the comparison.
        Keys(t->Get(0), {{0, 1}, {1, 2}});
        Keys(t->Get(1), {{0, 3}});
        Keys(t->Get(2), {{0, 5}, {2, 6}, {3, 7}});
        return t;
    }

    static void ExpectKeys(KFCurve* curve, std::vector<std::pair<double, float>> keys)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to its next
        // line.
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), int(keys.size()));
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            EXPECT_NEAR(curve->KeyGetTime(i).GetSecondDouble(), keys[size_t(i)].first, 1e-9);
            EXPECT_FLOAT_EQ(curve->KeyGetValue(i), keys[size_t(i)].second);
        }
    }

    static void ExpectTranslationKeys(KFCurveNode* t)
    {
        ASSERT_EQ(t->GetCount(), 3);
        ExpectKeys(t->Get(0)->FCurveGet(), {{0, 1}, {1, 2}});
        ExpectKeys(t->Get(1)->FCurveGet(), {{0, 3}});
        ExpectKeys(t->Get(2)->FCurveGet(), {{0, 5}, {2, 6}, {3, 7}});
    }
};

TEST_F(KFCurveNodeStoreTest, ShortNamedTranslationRecords)
{
    KFCurveNode* t = Keep(Translation());
    MemoryRecords records;
    EXPECT_TRUE(t->ZozStore(records, false, true, true, "Channel", true, 4005));
    ASSERT_EQ(Names(records.mTop), (std::vector<std::string>{"Channel"}));
    const Record& channel = records.mTop[0];
    EXPECT_EQ(channel.mTexts[0], "T");
    EXPECT_EQ(Names(channel.mBlock), (std::vector<std::string>{"Channel", "Channel", "Channel", "LayerType"}));
    for (int i = 0; i < 3; ++i) {
        // Adding i to 'X' gives the expected names in turn: X, Y, and Z for i = 2.
        EXPECT_EQ(channel.mBlock[size_t(i)].mTexts[0], std::string(1, char('X' + i)));
        const std::vector<std::string> curve = Names(channel.mBlock[size_t(i)].mBlock);
        ASSERT_FALSE(curve.empty());
        EXPECT_EQ(curve[0], "Default");
        EXPECT_EQ(curve[1], "KeyVer");
        // The last argument of the store call comes out as the key version of every channel.
        EXPECT_EQ(channel.mBlock[size_t(i)].mBlock[1].mIntegers[0], 4005);
    }
    EXPECT_EQ(channel.mBlock[3].mIntegers[0], KFCL_ADD);

    // Long names, and the warp name when it differs.
    t->SetTimeWarpName("Other");
    MemoryRecords named;
    t->ZozStore(named, false, false, false, "Channel", true, 4004);
    EXPECT_EQ(named.mTop[0].mTexts[0], "Lcl Translation");
    // The differing warp name is written ahead of the child channels, so it is the first record in
    // the block.
    EXPECT_EQ(named.mTop[0].mBlock[0].mName, "UserName");
    EXPECT_EQ(named.mTop[0].mBlock[0].mTexts[0], "Other");
}

TEST_F(KFCurveNodeStoreTest, OnlyDefaultsWritesNoLayerChannel)
{
    KFCurveNode* t = Keep(Translation());
    // The layer gives the store call something to leave out; the exact name list below would show
    // an extra LayerChannel record.
    t->CreateLayerAt(1);
    MemoryRecords records;
    t->ZozStore(records, true, true, true, "Channel", true, 4005);
    EXPECT_EQ(Names(records.mTop[0].mBlock), (std::vector<std::string>{"Channel", "Channel", "Channel", "LayerType"}));
    // A curve keeps to its default value (and colour): no keys.
    const std::vector<std::string> curve = Names(records.mTop[0].mBlock[0].mBlock);
    ASSERT_FALSE(curve.empty());
    EXPECT_EQ(curve[0], "Default");
    EXPECT_EQ(std::find(curve.begin(), curve.end(), "KeyVer"), curve.end());
}

// The parameter picks the file form given to WriteNodeFile: true for binary, false for text.
class KFCurveNodeStoreFiles : public KFCurveNodeStoreTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(KFCurveNodeStoreFiles, BaseNodeLandsInTheExistingChildren)
{
    KFCurveNode* t = Keep(Translation());
    // The record is stored under the short name "T", while the child waiting for it is called "Lcl
    // Translation". The reader has to match the two for the keys to land in the existing curves.
    const std::string bytes = WriteNodeFile(
        GetParam(), [&](ZozIO& io) { EXPECT_TRUE(t->ZozStore(&io, false, true, true, "Channel", true, 4005)); });
    zudavi_test::ReadBack back(bytes, ZozIO::eBinary64);
    ASSERT_TRUE(back.mOpened);
    KFCurveNode* parent = Keep(KFCurveNodeCreate("Model", nullptr, nullptr));
    KFCurveNode* existing = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "Lcl Translation");
    existing->CreateFCurve();
    parent->Add(existing);
    EXPECT_EQ(KFCurveNodeCreate(&back.IO(), parent, false, true, true), existing);
    EXPECT_EQ(parent->GetCount(), 1);
    ExpectTranslationKeys(existing);
    EXPECT_EQ(existing->GetLayerType(), KFCL_ADD);
    // The only record has been used up, so a second read finds nothing and returns null.
    EXPECT_EQ(KFCurveNodeCreate(&back.IO(), parent, false, true, true), nullptr);
}

TEST_P(KFCurveNodeStoreFiles, LayeredNodeRebuildsItsChain)
{
    KFCurveNode* t = Keep(Translation());
    t->CreateLayerAt(1);
    KFCurveNode* layer = t->LayerGet(1);
    ASSERT_NE(layer, nullptr);
    // The values 10 and 20 differ from the base keys 1 and 2, so keys read into the wrong layer
    // would be noticed.
    Keys(layer->Get(0), {{0, 10}, {1, 20}});
    const std::string bytes =
        WriteNodeFile(GetParam(), [&](ZozIO& io) { t->ZozStore(&io, false, true, true, "Channel", true, 4005); });
    zudavi_test::ReadBack back(bytes, ZozIO::eBinary64);
    ASSERT_TRUE(back.mOpened);
    KFCurveNode* root = KFCurveNodeCreate(&back.IO(), false, true);
    ASSERT_NE(root, nullptr);
    Keep(root);
    EXPECT_STREQ(root->GetName(), "T");
    EXPECT_EQ(root->GetLayerType(), KFCL_ADD);
    ExpectTranslationKeys(root);
    KFCurveNode* read = root->LayerGet(1);
    ASSERT_NE(read, nullptr);
    // Links are checked in both directions: the base reaches the layer by its index, and the layer
    // points back to the base. The same holds for each pair of channels, tested here on X.
    EXPECT_EQ(read->ObjectLayerGet(), root);
    ASSERT_EQ(read->GetCount(), 3);
    EXPECT_EQ(read->Get(0)->GetLayerID(), 1);
    EXPECT_EQ(read->Get(0)->ObjectLayerGet(), root->Get(0));
    ExpectKeys(read->Get(0)->FCurveGet(), {{0, 10}, {1, 20}});
}

TEST_P(KFCurveNodeStoreFiles, TimeWarpTravelsAsANickNumber)
{
    // The nodes linked to the warp own it together.
    KFCurveNode* warp = KFCurveNodeCreate("Warp", KDataTypeTimeWarp::DataType);
    warp->FCurveSet(KFCurveCreate());
    Keys(warp, {{0, 0}, {1, 2}});
    // The map ties the number 7 to the warp's address, stored as an integer.
    ZozMultiMap set(8);
    set.Add(7, uint64_t(uintptr_t(warp)));
    KFCurve_SetTWSet(&set);
    KFCurveNode* t = Keep(Translation());
    ASSERT_TRUE(t->TimeWarpSet(warp));
    const std::string bytes =
        WriteNodeFile(GetParam(), [&](ZozIO& io) { t->ZozStore(&io, false, true, true, "Channel", true, 4005); });
    zudavi_test::ReadBack back(bytes, ZozIO::eBinary64);
    ASSERT_TRUE(back.mOpened);
    KFCurveNode* root = Keep(KFCurveNodeCreate(&back.IO(), false, true));
    // The same map serves writing and reading, so the number must resolve to the very same node
    // and not to a copy.
    EXPECT_EQ(root->TimeWarpGet(), warp);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndText, KFCurveNodeStoreFiles, ::testing::Values(true, false));

// Records of a hand-written text file, read through the record stream.
class KFCurveNodeStoreText : public KFCurveNodeStoreTest
{
protected:
    bool Open(const std::string& body)
    {
        // Replacing the reader destroys the previous one, so a pointer taken from IO() is good
        // only until the next Open. Before the first Open there is no reader and IO() must not be
        // called.
        mBack = std::make_unique<zudavi_test::ReadBack>(std::string(kTextHeader) + body, ZozIO::eBinary64);
        return mBack->mOpened;
    }
    ZozIO* IO() { return &mBack->IO(); }
    std::unique_ptr<zudavi_test::ReadBack> mBack;
};

TEST_F(KFCurveNodeStoreText, ChannelsFindTheirNodes)
{
    // mChild is the index of the child that the record must land in, or -1 when none matches and a
    // new child is expected.
    struct Case
    {
        const char* mRecord;
        int mChild;
    };
    // Children: 0 "Lcl Translation" (translation type), 1 "Visibility", 2 "Field Of View".
    const Case kCases[] = {
        {"T", 0},
        {"lcl TRANSLATION", 0},
        {"Visibility (2)", 1},
        {"Visibility  (old)", 1},
        {"Field Of View(x)", 2},
        {"Visibility   (three blanks)", -1},
    };
    // Every case gets a fresh parent, because a miss adds a child that the next case would
    // otherwise see.
    for (const Case& c : kCases) {
        KFCurveNode* parent = Keep(KFCurveNodeCreate("Model", nullptr, nullptr));
        KFCurveNode* t = FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType, "Lcl Translation");
        t->CreateFCurve();
        parent->Add(t);
        parent->Add(KFCurveNodeCreate("Visibility", KDataTypeVisibility::DataType));
        parent->Add(KFCurveNodeCreate("Field Of View", KDataTypeNumber::DataType));
        ASSERT_TRUE(Open(std::string("Channel: \"") + c.mRecord + "\" {\n\tDefault: 4\n}\n")) << c.mRecord;
        KFCurveNode* found = KFCurveNodeCreate(IO(), parent, false, true, true);
        // A suffix in parentheses is ignored with none, one or two blanks before it. With three
        // the name no longer matches, and the new child is appended as the fourth, at index 3.
        if (c.mChild < 0) {
            EXPECT_EQ(parent->GetCount(), 4) << c.mRecord;
            EXPECT_EQ(found, parent->Get(3)) << c.mRecord;
        } else {
            EXPECT_EQ(found, parent->Get(c.mChild)) << c.mRecord;
            EXPECT_EQ(parent->GetCount(), 3) << c.mRecord;
        }
    }
}

TEST_F(KFCurveNodeStoreText, UnknownChannelsAreSkippedWhereTheyCannotLand)
{
    // A parent with its own curve takes no new children; create off skips too.
    KFCurveNode* parent = Keep(KFCurveNodeCreate("Model", nullptr, nullptr));
    parent->FCurveSet(KFCurveCreate());
    parent->Add(KFCurveNodeCreate("Known", KDataTypeNumber::DataType));
    ASSERT_TRUE(Open("Channel: \"Unknown\" {\n\tDefault: 1\n}\nChannel: \"Known\" {\n\tDefault: 2\n}\n"));
    // One call passes over the unknown record and goes on to the next, so it returns the known
    // child and not null.
    KFCurveNode* found = KFCurveNodeCreate(IO(), parent, false, true, true);
    EXPECT_EQ(found, parent->Get(0));
    ASSERT_NE(found->FCurveGet(), nullptr);
    // The skipped record held 1, so 2 shows that the value came from the right block.
    EXPECT_FLOAT_EQ(found->FCurveGet()->GetValue(), 2.0f);
    EXPECT_EQ(parent->GetCount(), 1);

    ASSERT_TRUE(Open("Channel: \"Unknown\" {\n\tDefault: 1\n}\n"));
    // With neither a parent to search nor leave to create, the channel has nowhere to go.
    EXPECT_EQ(KFCurveNodeCreate(IO(), nullptr, false, false, true), nullptr);
}

TEST_F(KFCurveNodeStoreText, ManyUnknownChannelsUnderACurveOwner)
{
    KFCurveNode* parent = Keep(KFCurveNodeCreate("Model", nullptr, nullptr));
    parent->FCurveSet(KFCurveCreate());
    parent->Add(KFCurveNodeCreate("Known", KDataTypeNumber::DataType));
    std::string body;
    body.reserve(100000 * 16 + 64);
    // All these records are skipped within a single read call, so the stack it needs must not grow
    // with the number of skipped records.
    for (int i = 0; i < 100000; ++i)
        body += "Channel: \"U\" {\n}\n";
    body += "Channel: \"Known\" {\n\tDefault: 3\n}\n";
    ASSERT_TRUE(Open(body));
    KFCurveNode* found = KFCurveNodeCreate(IO(), parent, false, true, true);
    EXPECT_EQ(found, parent->Get(0));
}

TEST_F(KFCurveNodeStoreText, DeepNestingStopsAtTheBlockLimit)
{
    const int kDepth = 100000;
    std::string body;
    // Each level takes 15 bytes to open and 2 to close, so 20 per level holds the whole text
    // without growing it.
    body.reserve(size_t(kDepth) * 20);
    for (int i = 0; i < kDepth; ++i)
        body += "Channel: \"N\" {\n";
    for (int i = 0; i < kDepth; ++i)
        body += "}\n";
    ASSERT_TRUE(Open(body));
    KFCurveNode* root = KFCurveNodeCreate(IO(), false, true);
    ASSERT_NE(root, nullptr);
    Keep(root);
    // Hitting the limit is reported through the status; the read still returns the root, so a
    // caller has to check both.
    EXPECT_EQ(mBack->mStatus.GetCode(), ZozStatus::eInvalidFile);
    // The levels read before the limit stay.
    int depth = 0;
    // Follows the first child down to a node without children, one step per level. The bounds
    // below leave the exact depth open but keep it under the reader's limit.
    for (KFCurveNode* node = root; node->GetCount() > 0; node = node->Get(0))
        ++depth;
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, ZozIO::kMaxDepth);
}

TEST_F(KFCurveNodeStoreText, EmptyNameIsReportedAndRead)
{
    ASSERT_TRUE(Open("Channel: \"\" {\n\tDefault: 2\n}\n"));
    KFCurveNode* root = Keep(KFCurveNodeCreate(IO(), false, true));
    // The empty name sets an error but does not stop the read: the node is created and its default
    // value of 2 still arrives.
    EXPECT_EQ(mBack->mStatus.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(mBack->mStatus.GetErrorString(), "Incomplete Animation data.");
    ASSERT_NE(root->FCurveGet(), nullptr);
    EXPECT_FLOAT_EQ(root->FCurveGet()->GetValue(), 2.0f);
}

TEST_F(KFCurveNodeStoreText, LayerTypeCorrections)
{
    // mType is the layer type expected after reading, which may differ from the stored one.
    struct Case
    {
        const char* mText;
        int mType;
    };
    // Three children X, Y and Z give "R" type 2 with nothing stored, while two children lose a
    // stored 2. Translation names get 1 without a record, "S" turns a stored 4 into 3, and an
    // unrelated name keeps its stored 3.
    const Case kCases[] = {
        {"Channel: \"R\" {\n\tChannel: \"X\" {\n\t}\n\tChannel: \"Y\" {\n\t}\n\tChannel: \"Z\" {\n\t}\n}\n", 2},
        {"Channel: \"R\" {\n\tChannel: \"X\" {\n\t}\n\tChannel: \"Y\" {\n\t}\n\tLayerType: 2\n}\n", 0},
        {"Channel: \"T\" {\n}\n", 1},
        {"Channel: \"My Translation\" {\n}\n", 1},
        {"Channel: \"S\" {\n\tLayerType: 4\n}\n", 3},
        {"Channel: \"Other\" {\n\tLayerType: 3\n}\n", 3},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(Open(c.mText)) << c.mText;
        KFCurveNode* root = Keep(KFCurveNodeCreate(IO(), false, true));
        EXPECT_EQ(root->GetLayerType(), c.mType) << c.mText;
    }
}

TEST_F(KFCurveNodeStoreTest, SectionVersion4000DropsMisnamedTransformTypes)
{
    // A rotation node named "Rot" keeps type 2 from its three children, then loses it in a 4000 section.
    for (int version : {4000, 7700}) {
        KFCurveNode* parent = Keep(KFCurveNodeCreate("Model", nullptr, nullptr));
        KFCurveNode* r = FCurveNodeCreateFromDataType(KDataTypeLclRotation::DataType, "Rot");
        parent->Add(r);
        MemoryRecords records;
        // The version belongs to the record source and must be set before the read, since it alone
        // decides between the two outcomes.
        records.mSectionVersion = version;
        records.WriteBegin("Channel");
        records.WriteS("Rot");
        records.WriteBlockBegin();
        records.WriteBegin("LayerType");
        records.WriteI(2);
        // Closes the channel's block. LayerType is a plain field without a block of its own, so it
        // needs no end.
        records.WriteBlockEnd();
        records.Rewind();
        EXPECT_EQ(KFCurveNodeCreate(records, parent, false, true, false), r);
        EXPECT_EQ(r->GetLayerType(), version == 4000 ? KFCL_NOLAYER : KFCL_EULER_XYZ) << version;
    }
}

TEST_F(KFCurveNodeStoreTest, TimeWarpOnAChannelLinksTheParent)
{
    KFCurveNode* warp = KFCurveNodeCreate("Warp", KDataTypeTimeWarp::DataType);
    ZozMultiMap set(8);
    set.Add(3, uint64_t(uintptr_t(warp)));
    KFCurve_SetTWSet(&set);
    MemoryRecords records;
    records.WriteBegin("Channel");
    records.WriteS("Base");
    records.WriteBlockBegin();
    records.WriteBegin("Channel");
    records.WriteS("X");
    records.WriteBlockBegin();
    records.WriteBegin("TimeWarpID");
    records.WriteI(3);
    records.WriteBlockEnd();
    records.WriteBlockEnd();
    records.Rewind();
    KFCurveNode* root = Keep(KFCurveNodeCreate(records, nullptr, false, true, false));
    ASSERT_EQ(root->GetCount(), 1);
    // The number is stored inside X, yet the link is made on the parent and the channel itself
    // stays without one.
    EXPECT_EQ(root->TimeWarpGet(), warp);
    EXPECT_EQ(root->Get(0)->TimeWarpGet(), nullptr);
}

TEST_F(KFCurveNodeStoreTest, WarpNamingItsOwnNodeIsRefused)
{
    KFCurveNode* parent = Keep(KFCurveNodeCreate("Model", nullptr, nullptr));
    KFCurveNode* self = KFCurveNodeCreate("Self", KDataTypeNumber::DataType);
    parent->Add(self);
    ZozMultiMap set(8);
    // The number leads to the very node that the record is read into.
    set.Add(5, uint64_t(uintptr_t(self)));
    KFCurve_SetTWSet(&set);
    MemoryRecords records;
    records.WriteBegin("Channel");
    records.WriteS("Self");
    records.WriteBlockBegin();
    records.WriteBegin("TimeWarpID");
    records.WriteI(5);
    records.WriteBlockEnd();
    records.Rewind();
    EXPECT_EQ(KFCurveNodeCreate(records, parent, false, true, false), self);
    // The node is still found and returned; only the link to itself is refused, which would have
    // made it its own warp.
    EXPECT_EQ(self->TimeWarpGet(), nullptr);
}

TEST_F(KFCurveNodeStoreTest, LayerCreateReadsTheNextLayerChannel)
{
    KFCurveNode* t = Keep(Translation());
    MemoryRecords records;
    // With no records at all the call returns null and leaves the node without a layer.
    EXPECT_EQ(KFCurveNodeLayerCreate(records, t, false), nullptr);
    records.WriteBegin("LayerChannel");
    records.WriteS("T");
    records.WriteBlockBegin();
    records.WriteBegin("LayerID");
    records.WriteI(2);
    records.WriteBlockEnd();
    records.Rewind();
    KFCurveNode* layer = KFCurveNodeLayerCreate(records, t, false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(t->LayerGet(), layer);
    // The id comes from the record and not from the position: this is the first layer attached,
    // yet it carries 2.
    EXPECT_EQ(layer->GetLayerID(), 2);
    EXPECT_EQ(layer->ObjectLayerGet(), t);
}

} // namespace

namespace {

TEST_F(KFCurveNodeStoreTest, RetrieveFormsForCallersThatReadTheRest)
{
    // The layer fields, chain and warp of an opened block, with the corrections: "T" becomes additive.
    KFCurveNode* t = Keep(KFCurveNodeCreate("T", nullptr, nullptr));
    MemoryRecords records;
    records.WriteBegin("UserName");
    records.WriteS("Alias");
    records.WriteBegin("LayerID");
    records.WriteI(0);
    records.WriteBegin("LayerChannel");
    records.WriteS("T");
    records.WriteBlockBegin();
    records.WriteBegin("LayerID");
    records.WriteI(1);
    records.WriteBlockEnd();
    records.Rewind();
    // The fields stand at the top level without a Channel record around them, as a caller sees
    // them after opening the block itself.
    EXPECT_TRUE(t->ZozLayerAndTimeWarpRetrieve(records, false, true, false));
    EXPECT_EQ(t->GetLayerType(), KFCL_ADD);
    ASSERT_NE(t->LayerGet(1), nullptr);
    // UserName is the first record but is asked for last, so the lookup goes by name and does not
    // depend on the reading order.
    EXPECT_TRUE(t->ZozTimeWarpNameRetrieve(records));
    EXPECT_STREQ(t->GetTimeWarpName(), "Alias");

    // The next "Channel" record renames the node it is read into.
    MemoryRecords channel;
    channel.WriteBegin("Channel");
    channel.WriteS("Renamed");
    channel.WriteBlockBegin();
    channel.WriteBegin("Default");
    channel.WriteD(4.0);
    channel.WriteBlockEnd();
    channel.Rewind();
    KFCurveNode* node = Keep(KFCurveNodeCreate("Old", nullptr, nullptr));
    EXPECT_TRUE(node->ZozRetrieve(channel, false, true, false));
    EXPECT_STREQ(node->GetName(), "Renamed");
    ASSERT_NE(node->FCurveGet(), nullptr);
    EXPECT_FLOAT_EQ(node->FCurveGet()->GetValue(), 4.0f);
    // The single record was consumed by the first call, so the second reports false.
    EXPECT_FALSE(node->ZozRetrieve(channel, false, true, false));
}

} // namespace
