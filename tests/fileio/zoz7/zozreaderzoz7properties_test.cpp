// "Properties70" blocks read into the objects of a file.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

std::string NodeWithProperties(const std::string& records)
{
    return Zoz7Ascii(Zoz7AsciiPreamble("Model") + "Objects:  {\n\tModel: 1, \"Model::A\", \"Null\" {\n" +
                     "\t\tProperties70:  {\n" + records + "\t\t}\n\t}\n}\nConnections:  {\n\tC: \"OO\",1,0\n}\n");
}

ZozProperty Find(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

class Zoz7PropertiesTest : public Zoz7ReadTest
{
protected:
    ZozNode& Read(const std::string& records)
    {
        EXPECT_TRUE(Import(NodeWithProperties(records))) << Message();
        ZozNode* node = mScene->GetRootNode()->GetChild(0);
        EXPECT_TRUE(node);
        return *node;
    }
};

} // namespace

TEST_F(Zoz7PropertiesTest, FlagLettersSetExactlyTheirFlags)
{
    struct Case
    {
        const char* mName;
        const char* mFlags;
        unsigned mSet;
        unsigned mClear;
    };
    const Case kCases[] = {
        {"P1", "A+UL5Ma", 0x2 | 0x4 | 0x10 | 0x280 | 0x5000, 0x20 | 0x500 | 0x2800},
        {"P2", "L", 0x780, 0x7800 | 0x2 | 0x10},
        {"P3", "HM", 0x20 | 0x7800, 0x780},
        {"P4", "UL1M9", 0x10 | 0x80 | 0x4800, 0x700 | 0x3000},
        {"P5", "", 0, 0x7FF6},
    };
    std::string records;
    for (const Case& c : kCases)
        records += std::string("\t\t\tP: \"") + c.mName + "\", \"int\", \"Integer\", \"" + c.mFlags + "\",3\n";
    ZozNode& node = Read(records);
    for (const Case& c : kCases) {
        ZozProperty property = Find(node, c.mName);
        ASSERT_TRUE(property.IsValid()) << c.mName;
        unsigned flags = unsigned(property.GetFlags());
        EXPECT_EQ(flags & c.mSet, c.mSet) << c.mName << " " << std::hex << flags;
        EXPECT_EQ(flags & c.mClear, 0u) << c.mName << " " << std::hex << flags;
        // Created by the reader.
        EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::EFlags(0x8))) << c.mName;
        EXPECT_EQ(property.Get<int>(), 3) << c.mName;
    }
    // A declared property that the file marks without "A" loses its animatable flag, and is not "created".
    ZozNode& again = Read("\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"\",0,90,0\n");
    ZozProperty rotation = Find(again, "Lcl Rotation");
    EXPECT_FALSE(rotation.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_FALSE(rotation.GetFlag(ZozPropertyFlags::EFlags(0x8)));
    EXPECT_DOUBLE_EQ(again.LclRotation.Get()[1], 90.0);
}

TEST_F(Zoz7PropertiesTest, ValuesByTheStorageTypeOfTheProperty)
{
    ZozNode& node = Read("\t\t\tP: \"Word\", \"KString\", \"\", \"U\",\"hello\"\n"
                         "\t\t\tP: \"Half\", \"double\", \"Number\", \"\",0.25\n"
                         "\t\t\tP: \"Flag\", \"bool\", \"\", \"\",1\n"
                         "\t\t\tP: \"Big\", \"ULongLong\", \"\", \"\",9000000000000000000\n"
                         "\t\t\tP: \"V4\", \"Vector4D\", \"Vector4\", \"\",1,2,3,4\n"
                         "\t\t\tP: \"Data\", \"Blob\", \"\", \"\",3 {\n\t\t\t\tBinaryData: \"YWJj\"\n\t\t\t}\n"
                         "\t\t\tP: \"Visibility\", \"Visibility\", \"\", \"A\",0.5\n"
                         "\t\t\tP: \"Event\", \"event\", \"\", \"\",7\n");
    EXPECT_STREQ(Find(node, "Word").Get<ZozString>().Buffer(), "hello");
    EXPECT_DOUBLE_EQ(Find(node, "Half").Get<double>(), 0.25);
    EXPECT_TRUE(Find(node, "Flag").Get<bool>());
    EXPECT_EQ(Find(node, "Big").Get<unsigned long long>(), 9000000000000000000ull);
    EXPECT_DOUBLE_EQ(Find(node, "V4").Get<ZozDouble4>()[3], 4.0);
    ZozBlob blob = Find(node, "Data").Get<ZozBlob>();
    ASSERT_EQ(blob.Size(), 3);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.Access()), 3), "abc");
    EXPECT_DOUBLE_EQ(node.Visibility.Get(), 0.5);
    EXPECT_TRUE(Find(node, "Event").IsValid());
}

TEST_F(Zoz7PropertiesTest, LimitsAndEnumerationEntriesOfUserProperties)
{
    ZozNode& node = Read("\t\t\tP: \"Ranged\", \"double\", \"Number\", \"AU\",2,0,10\n"
                         "\t\t\tP: \"Bare\", \"int\", \"Integer\", \"U\",4\n"
                         "\t\t\tP: \"Mode\", \"enum\", \"\", \"U\",1,\"Low~~High~\"\n");
    ZozProperty ranged = Find(node, "Ranged");
    ASSERT_TRUE(ranged.HasMinLimit() && ranged.HasMaxLimit());
    EXPECT_DOUBLE_EQ(ranged.GetMinLimit(), 0.0);
    EXPECT_DOUBLE_EQ(ranged.GetMaxLimit(), 10.0);
    // A writer that wrote no limits leaves none, not 0 and 0.
    ZozProperty bare = Find(node, "Bare");
    EXPECT_FALSE(bare.HasMinLimit());
    EXPECT_FALSE(bare.HasMaxLimit());
    EXPECT_EQ(bare.Get<int>(), 4);
    ZozProperty mode = Find(node, "Mode");
    ASSERT_EQ(mode.GetEnumCount(), 2);
    EXPECT_STREQ(mode.GetEnumValue(0), "Low");
    EXPECT_STREQ(mode.GetEnumValue(1), "High");
    EXPECT_EQ(mode.Get<int>(), 1);
}

TEST_F(Zoz7PropertiesTest, NamesAreFoundCreatedOrSkipped)
{
    std::string longName(1500, 'n');
    ZozNode& node = Read("\t\t\tP: \"" + longName + "\", \"int\", \"Integer\", \"\",1\n" +
                         "\t\t\tP: \"Lcl Translation|Extra\", \"double\", \"Number\", \"\",5\n"
                         "\t\t\tP: \"Missing|Child\", \"double\", \"Number\", \"\",5\n"
                         "\t\t\tP: \"Unknown\", \"NoSuchType\", \"\", \"\",5\n"
                         "\t\t\tP: \"ByLabel\", \"nonsense\", \"Number\", \"\",6\n");
    EXPECT_TRUE(Find(node, longName.substr(0, 1022).c_str()).IsValid());
    EXPECT_FALSE(Find(node, longName.c_str()).IsValid());
    ZozProperty extra = Find(node, "Lcl Translation|Extra");
    ASSERT_TRUE(extra.IsValid());
    EXPECT_DOUBLE_EQ(extra.Get<double>(), 5.0);
    EXPECT_FALSE(Find(node, "Missing").IsValid());
    EXPECT_FALSE(Find(node, "Missing|Child").IsValid());
    EXPECT_FALSE(Find(node, "Unknown").IsValid());
    EXPECT_DOUBLE_EQ(Find(node, "ByLabel").Get<double>(), 6.0);
}

// A name met again, in the same block or in a later one, finds the property made for it; one that differs by
// case only is another property, under the root and under a parent alike.
TEST_F(Zoz7PropertiesTest, CreatedPropertiesAreFoundByLaterRecords)
{
    ZozNode& node = Read("\t\t\tP: \"Custom\", \"double\", \"Number\", \"\",1\n"
                         "\t\t\tP: \"custom\", \"double\", \"Number\", \"\",2\n"
                         "\t\t\tP: \"Custom\", \"double\", \"Number\", \"\",3\n"
                         "\t\t\tP: \"Lcl Translation|Extra\", \"double\", \"Number\", \"\",4\n"
                         "\t\t\tP: \"Lcl Translation|extra\", \"double\", \"Number\", \"\",5\n"
                         "\t\t\tP: \"Lcl Translation|Extra\", \"double\", \"Number\", \"\",6\n");
    const auto named = [](ZozPropertyHandle parent, const char* name) {
        int count = 0;
        for (ZozPropertyHandle child = parent.GetChild(); child.Valid(); child = child.GetSibling())
            count += std::string(child.GetName()) == name;
        return count;
    };
    const ZozPropertyHandle root = node.mRootProperty.GetPropertyHandle();
    const ZozPropertyHandle translation = root.Find("Lcl Translation", true);
    ASSERT_TRUE(translation.Valid());
    const struct
    {
        ZozPropertyHandle parent;
        const char* name;
        const char* path;
        double value;
    } cases[] = {
        {root, "Custom", "Custom", 3.0},
        {root, "custom", "custom", 2.0},
        {translation, "Extra", "Lcl Translation|Extra", 6.0},
        {translation, "extra", "Lcl Translation|extra", 5.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(named(c.parent, c.name), 1) << c.path;
        EXPECT_DOUBLE_EQ(Find(node, c.path).Get<double>(), c.value) << c.path;
        EXPECT_TRUE(Find(node, c.path).GetFlag(ZozPropertyFlags::EFlags(0x8))) << c.path;
    }
}

TEST_F(Zoz7PropertiesTest, IntegerLimitsAreReadInTheirOwnType)
{
    std::string bytes = zudavi_test::Zoz7Binary(7500, [](ZozIO& io) {
        zudavi_test::Zoz7WritePreamble(io, {"Model"});
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Model");
        io.FieldWriteLL(1);
        io.FieldWriteS("Model::A");
        io.FieldWriteS("Null");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Properties70");
        io.FieldWriteBlockBegin();
        auto begin = [&](const char* name, const char* type) {
            io.FieldWriteBegin("P");
            io.FieldWriteS(name);
            io.FieldWriteS(type);
            io.FieldWriteS("");
            io.FieldWriteS("AU");
        };
        begin("Tiny", "Byte");
        for (signed char v : {5, -2, 9})
            io.FieldWriteByte(v);
        io.FieldWriteEnd();
        begin("Wide", "ULongLong");
        for (unsigned long long v : {7ull, 1ull, 1ull << 40})
            io.FieldWriteULL(v);
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Connections");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("C");
        io.FieldWriteS("OO");
        io.FieldWriteLL(1);
        io.FieldWriteLL(0);
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ASSERT_TRUE(Import(bytes)) << Message();
    ZozNode* node = mScene->GetRootNode()->GetChild(0);
    ASSERT_TRUE(node);
    ZozProperty tiny = Find(*node, "Tiny");
    EXPECT_EQ(tiny.Get<signed char>(), 5);
    EXPECT_DOUBLE_EQ(tiny.GetMinLimit(), -2.0);
    EXPECT_DOUBLE_EQ(tiny.GetMaxLimit(), 9.0);
    ZozProperty wide = Find(*node, "Wide");
    EXPECT_EQ(wide.Get<unsigned long long>(), 7ull);
    EXPECT_DOUBLE_EQ(wide.GetMinLimit(), 1.0);
    EXPECT_DOUBLE_EQ(wide.GetMaxLimit(), double(1ull << 40));
}

// A path is found part by part: each record may add the last part under a parent an earlier record made, at any
// depth and with parent paths of any length; a path through a missing part finds and makes nothing.
TEST_F(Zoz7PropertiesTest, PathsAreFoundAndMadePartByPart)
{
    const std::string longPart(300, 'p');
    const auto record = [](const std::string& name, int value) {
        return "\t\t\tP: \"" + name + "\", \"double\", \"Number\", \"\"," + std::to_string(value) + "\n";
    };
    ZozNode& node =
        Read(record("Deep", 1) + record("Deep|Mid", 2) + record("Deep|Mid|Leaf", 3) + record("Deep|Mid|Leaf", 4) +
             record(longPart, 5) + record(longPart + "|Kid", 6) + record(longPart + "|Kid|Leaf", 7) +
             record("Gone|Mid|Leaf", 8) + record("Deep|Nope|Leaf", 9) + record("Deep|", 10) + record("|Lead", 11));
    const struct
    {
        std::string path;
        bool found;
        double value;
    } cases[] = {
        {"Deep", true, 1.0},
        {"Deep|Mid", true, 2.0},
        {"Deep|Mid|Leaf", true, 4.0},
        {longPart, true, 5.0},
        {longPart + "|Kid", true, 6.0},
        {longPart + "|Kid|Leaf", true, 7.0},
        {"Gone", false, 0.0},
        {"Gone|Mid|Leaf", false, 0.0},
        {"Deep|Nope", false, 0.0},
        {"Deep|Nope|Leaf", false, 0.0},
        {"Deep|", true, 10.0},
        {"|Lead", false, 0.0},
    };
    for (const auto& c : cases) {
        ZozProperty property = Find(node, c.path.c_str());
        ASSERT_EQ(property.IsValid(), c.found) << c.path.substr(0, 40);
        if (c.found) {
            EXPECT_DOUBLE_EQ(property.Get<double>(), c.value) << c.path.substr(0, 40);
            EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::EFlags(0x8))) << c.path.substr(0, 40);
        }
    }
    const ZozPropertyHandle mid = node.mRootProperty.GetPropertyHandle().Find("Deep|Mid", "|", true);
    ASSERT_TRUE(mid.Valid());
    int children = 0;
    for (ZozPropertyHandle child = mid.GetChild(); child.Valid(); child = child.GetSibling())
        ++children;
    EXPECT_EQ(children, 1);
}

// A property the reader makes takes its flags in one add: the word and the mask must be what making it, setting
// the created flag and then applying the letters one differing bit at a time give, at the root and under a path.
TEST_F(Zoz7PropertiesTest, MadePropertiesHoldTheFlagsOfTheLongWay)
{
    const char* const kLetters[] = {"",    "A",        "A+", "+",    "U",   "H",   "AUH",    "A+UH", "L",
                                    "L3",  "Le",       "Lz", "M",    "M5",  "ML2", "L9Mb",   "AL7M", "UL1",
                                    "HM9", "A+UHL4Mc", "LL", "L1L2", "M3M", "xA",  "A+UL5Ma"};
    const int kCount = int(sizeof kLetters / sizeof kLetters[0]);
    std::string records = "\t\t\tP: \"Group\", \"double\", \"Number\", \"\",0\n";
    for (int i = 0; i < kCount; ++i) {
        const std::string flags = std::string("\"") + kLetters[i] + "\",2.5\n";
        records += "\t\t\tP: \"Top" + std::to_string(i) + "\", \"double\", \"Number\", " + flags;
        records += "\t\t\tP: \"Group|Kid" + std::to_string(i) + "\", \"double\", \"Number\", " + flags;
    }
    ZozNode& node = Read(records);
    ZozNode* model = ZozNode::Create(mManager, "model");
    ASSERT_TRUE(model);
    ZozProperty group = ZozProperty::Create(model, ZozDoubleDT, "Group", "", false);
    ASSERT_TRUE(group.IsValid());
    for (int i = 0; i < kCount; ++i) {
        const std::string top = "Top" + std::to_string(i);
        const std::string kid = "Kid" + std::to_string(i);
        ZozProperty expected[2] = {ZozProperty::Create(model, ZozDoubleDT, top.c_str(), "", false),
                                   ZozProperty::Create(group, ZozDoubleDT, kid.c_str(), "", false)};
        const std::string paths[2] = {top, "Group|" + kid};
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(expected[k].IsValid());
            expected[k].ModifyFlag(ZozPropertyFlags::EFlags(0x8), true);
            PropertiesApplyFlags(expected[k], PropertiesParseFlags(kLetters[i]));
            ZozProperty made = Find(node, paths[k].c_str());
            ASSERT_TRUE(made.IsValid()) << paths[k];
            EXPECT_EQ(unsigned(made.GetFlags()), unsigned(expected[k].GetFlags()))
                << paths[k] << " \"" << kLetters[i] << "\"";
            EXPECT_EQ(unsigned(made.GetPropertyHandle().GetOverriddenFlags()),
                      unsigned(expected[k].GetPropertyHandle().GetOverriddenFlags()))
                << paths[k] << " \"" << kLetters[i] << "\"";
            EXPECT_DOUBLE_EQ(made.Get<double>(), 2.5) << paths[k];
        }
    }
}

// A declared property found by its row, which the node inherits whole from its class, takes the letters as
// applying them to a fresh node's property does: the same word and overridden bits, whether the letters clear
// the declared animatable flag, add others or leave it as it is, and the value by its own storage type.
TEST_F(Zoz7PropertiesTest, DeclaredPropertiesTakeTheLettersAsAFreshNodeDoes)
{
    const char* const kLetters[] = {"", "A", "A+", "H", "AUH", "L", "L3", "AM5", "A+UHL4Mc", "xA"};
    for (const char* letters : kLetters) {
        const std::string flags = std::string("\"") + letters + "\",";
        ZozNode& node = Read("\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", " + flags + "1,2,3\n" +
                             "\t\t\tP: \"Visibility\", \"Visibility\", \"\", " + flags + "0.5\n");
        ZozNode* model = ZozNode::Create(mManager, "model");
        ASSERT_TRUE(model);
        ZozProperty expected[2] = {model->LclTranslation, model->Visibility};
        ZozProperty made[2] = {node.LclTranslation, node.Visibility};
        for (int k = 0; k < 2; ++k) {
            PropertiesApplyFlags(expected[k], PropertiesParseFlags(letters));
            EXPECT_EQ(unsigned(made[k].GetFlags()), unsigned(expected[k].GetFlags()))
                << made[k].GetNameAsCStr() << " \"" << letters << "\"";
            EXPECT_EQ(unsigned(made[k].GetPropertyHandle().GetOverriddenFlags()),
                      unsigned(expected[k].GetPropertyHandle().GetOverriddenFlags()))
                << made[k].GetNameAsCStr() << " \"" << letters << "\"";
        }
        EXPECT_DOUBLE_EQ(node.LclTranslation.Get()[2], 3.0) << letters;
        EXPECT_DOUBLE_EQ(node.Visibility.Get(), 0.5) << letters;
        model->Destroy();
    }
}

// Rows of paths at random against a model: a row's property is found or made when its parent is there (a row
// at the root always), and holds the value of the last row that named it. Parts of one length, under a property
// made by the rows and under one of the class, in blocks short and long.
TEST_F(Zoz7PropertiesTest, PathRowsMatchAModelOfTheirParts)
{
    const char* const kParts[] = {"Aa", "Ab", "Ba", "Bb", "Visibility"};
    std::mt19937 random(11);
    for (const int rows : {5, 12, 40, 90}) {
        // The class's own value is not the model's to know.
        std::map<std::string, double> model{{"Visibility", -1.0}};
        std::map<std::string, bool> named;
        std::string records;
        for (int i = 0; i < rows; ++i) {
            std::string path = kParts[random() % 5];
            for (unsigned depth = random() % 3; depth > 0; --depth)
                path += std::string("|") + kParts[random() % 4];
            records += "\t\t\tP: \"" + path + "\", \"double\", \"Number\", \"A\"," + std::to_string(i) + "\n";
            for (size_t at = path.find('|'); at != std::string::npos; at = path.find('|', at + 1))
                named[path.substr(0, at)] = true;
            named[path] = true;
            const size_t bar = path.rfind('|');
            if (bar == std::string::npos || model.count(path.substr(0, bar)))
                model[path] = double(i);
        }
        ZozNode& node = Read(records);
        for (const auto& [path, unused] : named) {
            ZozProperty property = Find(node, path.c_str());
            const auto held = model.find(path);
            ASSERT_EQ(property.IsValid(), held != model.end()) << path << " in " << rows;
            if (property.IsValid() && held->second >= 0.0) {
                EXPECT_DOUBLE_EQ(property.Get<double>(), held->second) << path << " in " << rows;
            }
        }
    }
}

// Runs of child rows at random against a model, as a compound's rows come: under a parent made just before the
// run (it holds no child when the run first asks it), under one met before (it may hold some) and under one of
// the class, the names of a run often met again, with rows at the root among them that write over a value of the
// class. Each row finds the child of its exact name when there is one and makes it otherwise, so every name is
// held once under its parent and holds the value of the last row that named it.
TEST_F(Zoz7PropertiesTest, ChildRowsMatchAModelWhateverTheParentHeld)
{
    const char* const kChildren[] = {"X", "x", "Y", "", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"};
    const auto record = [](const std::string& name, int value) {
        return "\t\t\tP: \"" + name + "\", \"double\", \"Number\", \"A\"," + std::to_string(value) + "\n";
    };
    std::mt19937 random(29);
    for (const int runs : {2, 6, 12}) {
        std::map<std::string, double> model;
        std::vector<std::string> parents{"Lcl Translation"};
        std::string records;
        int value = 0;
        for (int run = 0; run < runs; ++run) {
            std::string parent = parents[random() % parents.size()];
            if (random() % 3 != 0) {
                parent = "Made" + std::to_string(run);
                records += record(parent, value);
                model[parent] = double(value++);
                parents.push_back(parent);
            }
            // A few names or many, so that a run holds more children than a parent is followed for.
            const unsigned names = random() % 2 == 0 ? 3 : 14;
            for (unsigned i = 0, rows = 2 + random() % 20; i < rows; ++i) {
                std::string path = "Visibility";
                if (random() % 8 != 0)
                    path = parent + "|" + kChildren[random() % names];
                records += record(path, value);
                model[path] = double(value++);
            }
        }
        ZozNode& node = Read(records);
        for (const auto& [path, held] : model) {
            ZozProperty property = Find(node, path.c_str());
            ASSERT_TRUE(property.IsValid()) << path << " in " << runs;
            EXPECT_DOUBLE_EQ(property.Get<double>(), held) << path << " in " << runs;
        }
        for (const std::string& parentPath : parents) {
            const ZozPropertyHandle parent = node.mRootProperty.GetPropertyHandle().Find(parentPath.c_str(), "|", true);
            ASSERT_TRUE(parent.Valid()) << parentPath;
            std::map<std::string, int> held;
            for (ZozPropertyHandle child = parent.GetChild(); child.Valid(); child = child.GetSibling())
                ++held[child.GetName()];
            for (const auto& [name, count] : held)
                EXPECT_EQ(count, 1) << parentPath << "|" << name << " in " << runs;
        }
    }
}
