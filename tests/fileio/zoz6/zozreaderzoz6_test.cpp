#include "zudavi/fileio/zoz6/zozreaderzoz6.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/fileio/zoz6/zoz6_fixture.h"
#include "tests/support/attribute_join.h"
#include "tests/support/temp_folder.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozstatistics.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::Zoz6Ascii;
using zudavi_test::Zoz6Binary;
using zudavi_test::Zoz6Definitions;
using zudavi_test::Zoz6File;

namespace {

class Zoz6Driver : public zudavi_test::Zoz6ReadTest
{
};

// A "Model" record of a null node holding the property rows.
std::string NullModel(const char* name, const std::string& rows, const char* block = "Properties60")
{
    return std::string("\tModel: \"Model::") + name + "\", \"Null\" {\n\t\tVersion: 232\n\t\t" + block + ":  {\n" +
           rows + "\t\t}\n\t}\n";
}

TEST_F(Zoz6Driver, ReadsNameVersionAndObjectsInDefinitionOrder)
{
    // "Geometry" is not listed: its record is never read.
    std::string file = Zoz6Ascii("Document:  {\n\tName: \"Shot\"\n}\n" + Zoz6Definitions("Model") + "Objects:  {\n" +
                                 NullModel("B", "") + NullModel("A", "") +
                                 "\tGeometry: \"Geometry::G\", \"Mesh\" {\n\t}\n}\n"
                                 "Connections:  {\n\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                                 "\tConnect: \"OO\", \"Model::B\", \"Model::A\"\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    EXPECT_STREQ(mScene->GetName(), "Shot");
    int major = 0, minor = 0, revision = 0;
    mImporter->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major * 100 + minor * 10 + revision, 610);
    ZozNode* a = Node("A");
    ZozNode* b = Node("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetParent(), mScene->GetRootNode());
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozGeometry>(), 0);
}

TEST_F(Zoz6Driver, ConnectionsFindEveryNodeOfALargeFile)
{
    // Enough nodes, with names long enough, that the names found by the connections outgrow any first room; the
    // last connection names a parent that comes later in the object section.
    const int count = 700;
    auto name = [](int i) { return "Node number " + std::to_string(i) + " of a file with many nodes"; };
    std::string objects, connections;
    for (int i = 0; i < count; ++i) {
        objects += NullModel(name(i).c_str(), "");
        const std::string parent = i == 0 ? std::string("Scene") : name(i == count - 1 ? count - 2 : (i - 1) / 4);
        if (i != count - 2)
            connections += "\tConnect: \"OO\", \"Model::" + name(i) + "\", \"Model::" + parent + "\"\n";
    }
    connections += "\tConnect: \"OO\", \"Model::" + name(count - 2) + "\", \"Model::" + name(1) + "\"\n";
    std::string file =
        Zoz6Ascii(Zoz6Definitions("Model") + "Objects:  {\n" + objects + "}\nConnections:  {\n" + connections + "}\n");
    ASSERT_TRUE(Import(file)) << Message();
    for (int i = 0; i < count; ++i) {
        ZozNode* node = Node(name(i).c_str());
        ASSERT_TRUE(node) << i;
        const int parent = i == 0 ? -1 : i == count - 1 ? count - 2 : i == count - 2 ? 1 : (i - 1) / 4;
        EXPECT_EQ(node->GetParent(), parent < 0 ? mScene->GetRootNode() : Node(name(parent).c_str())) << i;
    }
}

TEST_F(Zoz6Driver, WithoutDocumentRecordTheNameIsEmptyAndTheLocaleComesBack)
{
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(Import(Zoz6File("Model", NullModel("A", ""))));
    EXPECT_STREQ(mScene->GetName(), "");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(Zoz6Driver, ADocumentThatIsNotASceneGetsNoRootEntryAndNoGlobalSettings)
{
    ZozDocument* document = ZozDocument::Create(mManager, "Doc");
    std::string file = Zoz6File("Model,Deformer,Container",
                                NullModel("A", "") + "\tDeformer: \"Deformer::S\", \"Skin\" {\n\t}\n"
                                                     "\tContainer: \"Container::C\", \"\" {\n\t}\n",
                                "Connections:  {\n\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n}\n"
                                "Version5:  {\n\tFogOptions:  {\n\t\tFlogEnable: 1\n\t}\n}\n");
    ASSERT_TRUE(Import(file, {}, document)) << Message();
    ZozNode* a = document->mRootProperty.GetSrcObject<ZozNode>(0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(document->mRootProperty.GetSrcObjectCount<ZozDeformer>(), 0);
    // A container outside a scene takes the generic path: the class the file words name, unread.
    ZozObject* container = nullptr;
    for (int i = 0; i < document->mRootProperty.GetSrcObjectCount(); ++i)
        if (std::strcmp(document->mRootProperty.GetSrcObject(i)->GetName(), "C") == 0)
            container = document->mRootProperty.GetSrcObject(i);
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->GetClassId().Is(ZozContainer::ClassId) &&
                 std::strcmp(container->GetClassId().GetName(), "ZozContainer") != 0);
    EXPECT_FALSE(mScene->GetLightSettings().GetFogEnable());
}

TEST_F(Zoz6Driver, StatusesOfTheShell)
{
    ZozStatus status;
    mImporter = ZozImporter::Create(mManager, "");
    ZozReaderZoz6 reader(*mManager, *mImporter, 0, status);
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    EXPECT_FALSE(reader.Read(mScene));
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
    EXPECT_FALSE(reader.FileClose());
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
    ZozTime::EMode mode;
    EXPECT_FALSE(reader.GetFrameRate(mode));
    EXPECT_FALSE(reader.GetAxisInfo(nullptr, nullptr));
}

TEST_F(Zoz6Driver, HeaderPeekAndStatisticsAtOpen)
{
    std::string file = Zoz6Ascii(
        "Definitions:  {\n\tObjectType: \"Model\" {\n\t\tCount: 3\n\t}\n\tObjectType: \"Model\" {\n\t\tCount: "
        "1\n\t}\n\tObjectType: \"Character\" {\n\t\tCount: 2\n\t}\n}\n"
        "Objects:  {\n\tGlobalSettings:  {\n\t\tVersion: 1000\n\t\tProperties60:  {\n"
        "\t\t\tProperty: \"TimeMode\", \"enum\", \"\",6\n\t\t}\n\t}\n}\n");
    mStream = std::make_unique<zudavi_test::MemoryStream>(file);
    mImporter = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(mImporter->Initialize(mStream.get(), nullptr, 0));
    ZozStatistics statistics;
    ASSERT_TRUE(mImporter->GetStatistics(&statistics));
    ASSERT_EQ(statistics.GetNbItems(), 3);
    ZozString name;
    int count = 0;
    statistics.GetItemPair(2, name, count);
    EXPECT_STREQ(name.Buffer(), "Character");
    EXPECT_EQ(count, 2);
    // A stream is opened without the peek of the global settings.
    ZozTime::EMode mode = ZozTime::eDefaultMode;
    EXPECT_FALSE(mImporter->GetFrameRate(mode));
}

// ---- Property rows: records in, property state out.

struct RowCase
{
    const char* mRows;
    const char* mName;
    const char* mType;  // registered data type name the property must have; null: the property is absent
    unsigned mFlagsSet; // flags that must be set
    unsigned mFlagsClear;
    double mValue; // as double, for numeric rows
};

const RowCase kRowCases[] = {
    // A row that names no registered type makes nothing.
    {"Property: \"Odd\", \"NoSuchType\", \"U\",1\n", "Odd", nullptr, 0, 0, 0},
    // New user rows: created (0x8), animatable and user-defined.
    {"Property: \"Weight\", \"Number\", \"AU\",2.5,0,10\n", "Weight", "Number", 0x2 | 0x8 | 0x10, 0x4 | 0x20, 2.5},
    {"Property: \"Flag\", \"bool\", \"UH\",1\n", "Flag", "Bool", 0x8 | 0x10 | 0x20, 0x2, 1},
    // A class property without "A" loses its animatable flag.
    {"Property: \"Lcl Translation\", \"Lcl Translation\", \"\",1,2,3\n", "Lcl Translation", "Lcl Translation", 0,
     0x2 | 0x8, 1},
    // The letters may repeat and mix with others.
    {"Property: \"Visibility\", \"Visibility\", \"zA+AL1\",0.5\n", "Visibility", "Visibility", 0x2 | 0x4, 0x8, 0.5},
    // A parent that exists takes the child; one that does not leaves a name with the bar under the root.
    {"Property: \"Lcl Translation|Extra\", \"double\", \"U\",4\n", "Lcl Translation|Extra", "Number", 0x8, 0, 4},
    {"Property: \"Nope|Extra\", \"double\", \"U\",4\n", "Nope|Extra", "Number", 0x8, 0, 4},
};

TEST_F(Zoz6Driver, PropertyRows)
{
    for (const RowCase& c : kRowCases) {
        ASSERT_TRUE(Import(Zoz6File("Model", NullModel("A", std::string("\t\t\t") + c.mRows)))) << c.mRows;
        ZozNode* node = Node("A");
        ASSERT_TRUE(node) << c.mRows;
        ZozProperty property = Property(node, c.mName);
        if (std::strcmp(c.mName, "Nope|Extra") == 0)
            property = ZozProperty(node->mRootProperty.GetPropertyHandle().Find(c.mName, true));
        if (!c.mType) {
            EXPECT_FALSE(property.IsValid()) << c.mRows;
            continue;
        }
        ASSERT_TRUE(property.IsValid()) << c.mRows;
        EXPECT_STREQ(property.GetPropertyDataType().GetName(), c.mType) << c.mRows;
        const unsigned flags = unsigned(property.GetFlags());
        EXPECT_EQ(flags & c.mFlagsSet, c.mFlagsSet) << c.mRows;
        EXPECT_EQ(flags & c.mFlagsClear, 0u) << c.mRows;
        EXPECT_DOUBLE_EQ(property.Get<double>(), c.mValue) << c.mRows;
    }
}

TEST_F(Zoz6Driver, CreatedPropertiesTakeExactlyTheirLettersAndARepeatedRowChangesThem)
{
    // A row that creates its property sets the created mark and its letters and nothing else; the same name again
    // finds it and brings the flags to the new letters. A value equal to the type's zero is still the value read.
    std::string rows = "\t\t\tProperty: \"Plain\", \"double\", \"\",0\n"
                       "\t\t\tProperty: \"All\", \"double\", \"H+UA\",2\n"
                       "\t\t\tProperty: \"Twice\", \"int\", \"UUAA\",3,1,9\n"
                       "\t\t\tProperty: \"Twice\", \"int\", \"H\",4\n"
                       "\t\t\tProperty: \"Zero\", \"double\", \"U\",0,-1,1\n"
                       "\t\t\tProperty: \"Haze\", \"Number\", \"AN\",7\n";
    std::string model = "\tModel: \"Model::L\", \"Light\" {\n\t\tVersion: 232\n\t\tProperties60:  {\n" + rows +
                        "\t\t}\n\t\tLightTypeVersion: 201\n\t\tNodeAttributeName: \"NodeAttribute::L_Light\"\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", model))) << Message();
    ZozNode* node = Node("L");
    ASSERT_TRUE(node && node->GetLight());
    struct Expected
    {
        const char* mName;
        bool mOnLight;
        unsigned mFlags;
        double mValue, mMin, mMax;
    };
    const Expected expected[] = {
        {"Plain", false, 0x8, 0, 0, 0},  {"All", false, 0x3E, 2, 0, 0}, {"Twice", false, 0x28, 4, 1, 9},
        {"Zero", false, 0x18, 0, -1, 1}, {"Haze", true, 0xA, 7, 0, 0},
    };
    for (const Expected& e : expected) {
        ZozProperty property = Property(e.mOnLight ? static_cast<ZozObject*>(node->GetLight()) : node, e.mName);
        ASSERT_TRUE(property.IsValid()) << e.mName;
        EXPECT_FALSE(Property(e.mOnLight ? node : static_cast<ZozObject*>(node->GetLight()), e.mName).IsValid())
            << e.mName;
        EXPECT_EQ(unsigned(property.GetFlags()), e.mFlags) << e.mName;
        EXPECT_DOUBLE_EQ(property.Get<double>(), e.mValue) << e.mName;
        EXPECT_DOUBLE_EQ(property.GetMinLimit(), e.mMin) << e.mName;
        EXPECT_DOUBLE_EQ(property.GetMaxLimit(), e.mMax) << e.mName;
    }
}

// Every property the rows make is the one the plain road makes: created by name under the root with no label,
// the created mark and the letters set, the value stored and, for a user row, both limits set. The read node and
// a node built that way hold the same properties in the same order, with the same types, flags, masks, values,
// limits and items.
TEST_F(Zoz6Driver, PropertiesTheRowsMakeMatchThePlainRoad)
{
    struct Row
    {
        const char* mText;
        const char* mName;
        const char* mType;
        unsigned mFlags;
        double mValue, mMin, mMax;
    };
    const Row rows[] = {
        {"\"U0\", \"int\", \"U\",3,1,9", "U0", "int", 0x18, 3, 1, 9},
        {"\"U1\", \"double\", \"AU\",2.5,-1,4", "U1", "double", 0x1A, 2.5, -1, 4},
        {"\"U2\", \"double\", \"U\",7", "U2", "double", 0x18, 7, 0, 0},
        {"\"Plain\", \"double\", \"\",1.5", "Plain", "double", 0x8, 1.5, 0, 0},
        {"\"Hid\", \"bool\", \"H+A\",1", "Hid", "bool", 0x2E, 1, 0, 0},
        {"\"Pick\", \"enum\", \"U\",1,\"a~b~\"", "Pick", "enum", 0x18, 1, 0, 0},
        {"\"Nope|Deep\", \"int\", \"U\",4,0,8", "Nope|Deep", "int", 0x18, 4, 0, 8},
    };
    std::string text;
    for (const Row& row : rows)
        text += std::string("\t\t\tProperty: ") + row.mText + "\n";
    ASSERT_TRUE(Import(Zoz6File("Model", NullModel("A", text)))) << Message();
    ZozNode* read = Node("A");
    ASSERT_TRUE(read);
    ZozNode* built = ZozNode::Create(mScene, "Built");
    for (const Row& row : rows) {
        const ZozDataType type = mManager->GetDataTypeFromName(row.mType);
        ZozProperty property = ZozProperty::Create(built, type, row.mName, "", false);
        ASSERT_TRUE(property.IsValid()) << row.mName;
        const ZozPropertyHandle handle = property.GetPropertyHandle();
        handle.GetPage()->ModifyFlags(handle.GetId(), ZozPropertyFlags::EFlags(row.mFlags), true, false);
        if (type.GetType() == eZozEnum) {
            property.AddEnumValue("a");
            property.AddEnumValue("b");
        }
        const int number = int(row.mValue);
        const bool flag = row.mValue != 0;
        if (type.GetType() == eZozDouble)
            property.Set(&row.mValue, eZozDouble, false);
        else if (type.GetType() == eZozBool)
            property.Set(&flag, eZozBool, false);
        else
            property.Set(&number, eZozInt, false);
        if ((row.mFlags & 0x10) && type.GetType() != eZozEnum) {
            property.SetMinLimit(row.mMin);
            property.SetMaxLimit(row.mMax);
        }
    }
    // The properties each node made, in id order: every one right under the root carries the created mark.
    auto made = [](ZozNode* node) {
        std::vector<ZozProperty> list;
        const ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at))
            if (unsigned(at.GetFlags()) & 0x8u)
                list.push_back(ZozProperty(at));
        return list;
    };
    const std::vector<ZozProperty> fromRows = made(read);
    const std::vector<ZozProperty> fromCalls = made(built);
    ASSERT_EQ(fromRows.size(), std::size(rows));
    ASSERT_EQ(fromCalls.size(), fromRows.size());
    for (size_t i = 0; i < fromRows.size(); ++i) {
        const ZozProperty& a = fromRows[i];
        const ZozProperty& b = fromCalls[i];
        const ZozPropertyHandle ha = a.GetPropertyHandle();
        const ZozPropertyHandle hb = b.GetPropertyHandle();
        EXPECT_STREQ(a.GetNameAsCStr(), rows[i].mName);
        EXPECT_STREQ(a.GetNameAsCStr(), b.GetNameAsCStr());
        EXPECT_STREQ(ha.GetLabel(), hb.GetLabel()) << rows[i].mName;
        EXPECT_TRUE(a.GetPropertyDataType() == b.GetPropertyDataType()) << rows[i].mName;
        EXPECT_EQ(unsigned(a.GetFlags()), rows[i].mFlags) << rows[i].mName;
        EXPECT_EQ(a.GetFlags(), b.GetFlags()) << rows[i].mName;
        const ZozPropertyEntry* ea = ha.GetPage()->GetOwnEntry(ha.GetId());
        const ZozPropertyEntry* eb = hb.GetPage()->GetOwnEntry(hb.GetId());
        ASSERT_TRUE(ea && eb) << rows[i].mName;
        EXPECT_EQ(ea->mPropertyFlags.GetMask(), eb->mPropertyFlags.GetMask()) << rows[i].mName;
        EXPECT_EQ(ea->mParentId, eb->mParentId) << rows[i].mName;
        EXPECT_EQ(ha.GetOverriddenFlags(), hb.GetOverriddenFlags()) << rows[i].mName;
        EXPECT_EQ(ea->mInfo->mEdited, eb->mInfo->mEdited) << rows[i].mName;
        EXPECT_DOUBLE_EQ(a.Get<double>(), rows[i].mValue) << rows[i].mName;
        EXPECT_DOUBLE_EQ(a.Get<double>(), b.Get<double>()) << rows[i].mName;
        EXPECT_DOUBLE_EQ(a.GetMinLimit(), b.GetMinLimit()) << rows[i].mName;
        EXPECT_DOUBLE_EQ(a.GetMaxLimit(), b.GetMaxLimit()) << rows[i].mName;
        EXPECT_DOUBLE_EQ(a.GetMinLimit(), rows[i].mMin) << rows[i].mName;
        EXPECT_DOUBLE_EQ(a.GetMaxLimit(), rows[i].mMax) << rows[i].mName;
        ASSERT_EQ(a.GetEnumCount(), b.GetEnumCount()) << rows[i].mName;
        for (int k = 0; k < a.GetEnumCount(); ++k)
            EXPECT_STREQ(a.GetEnumValue(k), b.GetEnumValue(k)) << rows[i].mName;
        if (i > 0)
            EXPECT_GT(ha.GetId(), fromRows[i - 1].GetPropertyHandle().GetId());
    }
}

// A node that records every set request and set it is told of, with the value the property holds at that moment.
// It refuses the set of "Refused", destroys "Gone" when asked for its set, and makes another property when asked
// for the set of "Grows".
class Zoz6SetHookNode : public ZozNode
{
    ZOZOBJECT_DECLARE(Zoz6SetHookNode, ZozNode)

public:
    bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property) override
    {
        if (type != eSetRequest && type != eSet)
            return ZozNode::PropertyNotify(type, property);
        const std::string name = property.GetName().Buffer();
        const double value = property.GetPropertyDataType().GetType() == eZozDouble3 ? property.Get<ZozDouble3>()[0]
                                                                                     : property.Get<double>();
        sCalls.push_back((type == eSet ? "set " : "ask ") + name + " " + std::to_string(value));
        if (type == eSetRequest && name == "Refused")
            return false;
        if (type == eSetRequest && name == "Gone") {
            property.Destroy();
            return true;
        }
        if (type == eSetRequest && name == "Grows")
            ZozProperty::Create(this, GetZozManager()->GetDataTypeFromName("double"), "Grown", "", false);
        return ZozNode::PropertyNotify(type, property);
    }
    static inline std::vector<std::string> sCalls;

protected:
    Zoz6SetHookNode(ZozManager& manager, const char* name) : ZozNode(manager, name) {}
    ~Zoz6SetHookNode() override = default;
};

ZOZOBJECT_IMPLEMENT(Zoz6SetHookNode)

// The rows' properties are made as the hooking nodes while it stands.
struct Zoz6NodesHook
{
    explicit Zoz6NodesHook(ZozManager& manager) : mManager(manager)
    {
        if (!manager.FindClass("Zoz6SetHookNode").IsValid())
            Zoz6SetHookNode::ClassId =
                manager.Internal_RegisterZozClass("Zoz6SetHookNode", ZozNode::ClassId, Zoz6SetHookNode::Allocate);
        manager.Internal_OverrideZozClass(ZozNode::ClassId, Zoz6SetHookNode::Allocate);
    }
    ~Zoz6NodesHook() { mManager.Internal_OverrideZozClass(ZozNode::ClassId, ZozNode::Allocate); }
    ZozManager& mManager;
};

// A row's value is written between the owner's set request and its set, as a set of the property makes them: the
// request sees the value the property was made with, a refused request leaves it, and the owner may change the
// page while it is asked, or destroy the very property, without the write going astray. A shortcut past the
// generic set must keep every call, its order and what it sees.
TEST_F(Zoz6Driver, RowValuesAreWrittenBetweenTheOwnersRequestAndItsSet)
{
    const std::string rows = "\t\t\tProperty: \"Lcl Translation\", \"Lcl Translation\", \"A\",1,2,3\n"
                             "\t\t\tProperty: \"Plain\", \"double\", \"\",1.5\n"
                             "\t\t\tProperty: \"Refused\", \"int\", \"U\",3,1,9\n"
                             "\t\t\tProperty: \"Gone\", \"double\", \"U\",2,1,9\n"
                             "\t\t\tProperty: \"Grows\", \"int\", \"U\",4,0,8\n"
                             "\t\t\tProperty: \"Pick\", \"enum\", \"U\",1,\"a~b\"\n"
                             "\t\t\tProperty: \"Deep\", \"Vector3D\", \"A\",4,5,6\n";
    Zoz6SetHookNode::sCalls.clear();
    ZozNode* node = nullptr;
    {
        Zoz6NodesHook hook(*mManager);
        ASSERT_TRUE(Import(Zoz6File("Model", NullModel("A", rows)))) << Message();
        node = Node("A");
    }
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->GetClassId() == Zoz6SetHookNode::ClassId);
    // The attribute's join and the rows' calls, up to the node's own write-back after its rows.
    std::vector<std::string> calls;
    for (const std::string& call : Zoz6SetHookNode::sCalls) {
        if (call.find("QuaternionInterpolate") != std::string::npos)
            break;
        calls.push_back(call);
    }
    const std::vector<std::string> expected = {
        "ask DefaultAttributeIndex -1.000000",
        "set DefaultAttributeIndex 0.000000",
        "ask Lcl Translation 0.000000",
        "set Lcl Translation 1.000000",
        "ask Plain 0.000000",
        "set Plain 1.500000",
        "ask Refused 0.000000",
        "ask Gone 0.000000",
        "ask Grows 0.000000",
        "set Grows 4.000000",
        "ask Pick 0.000000",
        "set Pick 1.000000",
        "ask Pick 1.000000",
        "set Pick 1.000000",
        "ask Deep 0.000000",
        "set Deep 4.000000",
    };
    EXPECT_EQ(calls, expected);
    ZozProperty refused = Property(node, "Refused");
    ASSERT_TRUE(refused.IsValid());
    EXPECT_EQ(refused.Get<int>(), 0);
    EXPECT_DOUBLE_EQ(refused.GetMinLimit(), 1);
    EXPECT_DOUBLE_EQ(refused.GetMaxLimit(), 9);
    EXPECT_FALSE(Property(node, "Gone").IsValid());
    ZozProperty grows = Property(node, "Grows");
    ASSERT_TRUE(grows.IsValid());
    EXPECT_EQ(grows.Get<int>(), 4);
    EXPECT_DOUBLE_EQ(grows.GetMaxLimit(), 8);
    EXPECT_TRUE(Property(node, "Grown").IsValid());
    EXPECT_EQ(Property(node, "Pick").Get<int>(), 1);
    const ZozDouble3 deep = Property(node, "Deep").Get<ZozDouble3>();
    EXPECT_DOUBLE_EQ(deep[0], 4);
    EXPECT_DOUBLE_EQ(deep[2], 6);
}

} // namespace

// Outside the file's unnamed namespace: the class's creation functions go unused here.
namespace zoz6_reader_test {

// A node of its own class that hears its sets as ZozNode does: its rows are set the generic way.
class Zoz6PlainSubNode : public ZozNode
{
    ZOZOBJECT_DECLARE(Zoz6PlainSubNode, ZozNode)

protected:
    Zoz6PlainSubNode(ZozManager& manager, const char* name) : ZozNode(manager, name) {}
    ~Zoz6PlainSubNode() override = default;
};

ZOZOBJECT_IMPLEMENT(Zoz6PlainSubNode)

} // namespace zoz6_reader_test

namespace {

using zoz6_reader_test::Zoz6PlainSubNode;

// Every property of a node as text: name, type, flags, where its value lies, the value, limits and items.
std::vector<std::string> Zoz6NodeRows(ZozNode* node)
{
    std::vector<std::string> list;
    const ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at)) {
        const ZozProperty property(at);
        std::string row = std::string(property.GetHierarchicalName().Buffer()) + " " +
                          property.GetPropertyDataType().GetName() + " " +
                          std::to_string(unsigned(property.GetFlags())) + " " +
                          std::to_string(unsigned(at.GetOverriddenFlags())) + " " +
                          std::to_string(int(at.GetValueInheritType(true))) + " " +
                          std::to_string(at.GetPage()->GetOwnEntry(at.GetId()) != nullptr) + " [" +
                          property.Get<ZozString>().Buffer() + "] " + std::to_string(property.GetMinLimit()) + " " +
                          std::to_string(property.GetMaxLimit());
        for (int k = 0; k < property.GetEnumCount(); ++k)
            row += std::string(" ") + property.GetEnumValue(k);
        list.push_back(row);
    }
    return list;
}

// The rows of a plain node are written without its set notices, which it would only pass: the node is the same
// as one of a class that hears every set, row for row, whether a row makes its property, overrides the class's
// value, writes the class's own value again (which leaves it inherited) or sets an enum after its items.
TEST_F(Zoz6Driver, QuietNodeRowsMatchTheNotifiedSets)
{
    const std::string rows = "\t\t\tProperty: \"Lcl Translation\", \"Lcl Translation\", \"A\",1,2,3\n"
                             "\t\t\tProperty: \"Lcl Rotation\", \"Lcl Rotation\", \"A\",0,0,0\n"
                             "\t\t\tProperty: \"Lcl Scaling\", \"Lcl Scaling\", \"A\",1,1,1\n"
                             "\t\t\tProperty: \"Visibility\", \"Visibility\", \"A\",0\n"
                             "\t\t\tProperty: \"Show\", \"bool\", \"\",0\n"
                             "\t\t\tProperty: \"Plain\", \"double\", \"\",1.5\n"
                             "\t\t\tProperty: \"Count\", \"int\", \"U\",3,1,9\n"
                             "\t\t\tProperty: \"Bare\", \"double\", \"U\",2\n"
                             "\t\t\tProperty: \"Tint\", \"ColorRGB\", \"AU\",0.25,0.5,1\n"
                             "\t\t\tProperty: \"Pick\", \"enum\", \"U\",1,\"a~b~c\"\n"
                             "\t\t\tProperty: \"Title\", \"KString\", \"U\", \"words\"\n"
                             "\t\t\tProperty: \"Flag\", \"bool\", \"U\",1,0,1\n"
                             "\t\t\tProperty: \"Count\", \"int\", \"U\",3,1,9\n";
    const std::string file = Zoz6File("Model", NullModel("A", rows));
    ASSERT_TRUE(Import(file)) << Message();
    ZozNode* plain = Node("A");
    ASSERT_TRUE(plain);
    ASSERT_TRUE(typeid(*plain) == typeid(ZozNode));
    const std::vector<std::string> quiet = Zoz6NodeRows(plain);

    if (!mManager->FindClass("Zoz6PlainSubNode").IsValid())
        Zoz6PlainSubNode::ClassId =
            mManager->Internal_RegisterZozClass("Zoz6PlainSubNode", ZozNode::ClassId, Zoz6PlainSubNode::Allocate);
    mManager->Internal_OverrideZozClass(ZozNode::ClassId, Zoz6PlainSubNode::Allocate);
    const bool read = Import(file);
    mManager->Internal_OverrideZozClass(ZozNode::ClassId, ZozNode::Allocate);
    ASSERT_TRUE(read) << Message();
    ZozNode* heard = Node("A");
    ASSERT_TRUE(heard);
    ASSERT_TRUE(heard->GetClassId() == Zoz6PlainSubNode::ClassId);
    const std::vector<std::string> notified = Zoz6NodeRows(heard);
    EXPECT_GT(quiet.size(), std::size_t(12));
    EXPECT_EQ(quiet, notified);
}

TEST_F(Zoz6Driver, LabelledRowsLimitsEnumsDatesAndCuts)
{
    const std::string longName(1100, 'n');
    std::string rows = "\t\t\tProperty: \"Tint\", \"ColorRGB\", \"Color\", \"A\",1,0,0\n"
                       "\t\t\tProperty: \"Count\", \"int\", \"\", \"AU\",5,1,9\n"
                       "\t\t\tProperty: \"Bare\", \"int\", \"\", \"U\",5\n"
                       "\t\t\tProperty: \"Pick\", \"enum\", \"\", \"U\",1,\"a~b~\"\n"
                       "\t\t\tProperty: \"When\", \"DateTime\", \"\", \"U\",\"\"\n"
                       "\t\t\tProperty: \"" +
                       longName + "\", \"double\", \"\", \"U\",1\n";
    ASSERT_TRUE(Import(Zoz6File("Model", NullModel("A", rows, "Properties70")))) << Message();
    ZozNode* node = Node("A");
    ASSERT_TRUE(node);
    EXPECT_STREQ(Property(node, "Tint").GetPropertyDataType().GetName(), "Color");
    ZozProperty count = Property(node, "Count");
    EXPECT_DOUBLE_EQ(count.GetMinLimit(), 1);
    EXPECT_DOUBLE_EQ(count.GetMaxLimit(), 9);
    // Limits the row leaves out read as 0.
    ZozProperty bare = Property(node, "Bare");
    EXPECT_EQ(bare.Get<int>(), 5);
    EXPECT_DOUBLE_EQ(bare.GetMinLimit(), 0);
    EXPECT_DOUBLE_EQ(bare.GetMaxLimit(), 0);
    ZozProperty pick = Property(node, "Pick");
    ASSERT_EQ(pick.GetEnumCount(), 2);
    EXPECT_STREQ(pick.GetEnumValue(1), "b");
    EXPECT_EQ(pick.Get<int>(), 1);
    EXPECT_TRUE(Property(node, "When").IsValid());
    EXPECT_TRUE(Property(node, std::string(1022, 'n').c_str()).IsValid());
}

// A file with one null node, "Model::A", whose property block holds the rows that rows writes.
std::string NullNodeWithRows(const std::function<void(ZozIO&)>& rows, bool binary)
{
    return Zoz6Binary(
        [&](ZozIO& io) {
            io.FieldWriteBegin("Definitions");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("ObjectType");
            io.FieldWriteS("Model");
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBegin("Objects");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Model");
            io.FieldWriteS("Model::A");
            io.FieldWriteS("Null");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("Properties60");
            io.FieldWriteBlockBegin();
            rows(io);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        },
        nullptr, binary);
}

// A user row that ends with its value gives its property the limits of a row that writes both as zero, for every
// storage type that takes limits, in binary and text files; written limits are read in the value's field kind.
TEST_F(Zoz6Driver, UserRowsWithoutLimitsMatchRowsWithZeroLimits)
{
    const char* const kTypes[] = {"Byte",      "UByte", "Short",   "UShort", "UInteger", "LongLong",
                                  "ULongLong", "Bool",  "Integer", "Float",  "Number",   "HalfFloat"};
    for (const bool binary : {true, false}) {
        const std::string file = NullNodeWithRows(
            [&](ZozIO& io) {
                for (const char* type : kTypes) {
                    const EZozType storage = mManager->GetDataTypeFromName(type).GetType();
                    for (const char* suffix : {"Bare", "Zeros", "Set"}) {
                        io.FieldWriteBegin("Property");
                        io.FieldWriteS((std::string(type) + suffix).c_str());
                        io.FieldWriteS(type);
                        io.FieldWriteS("U");
                        io.FieldWriteD(1.0);
                        if (suffix[0] != 'B')
                            ZozIOWritePropertyLimits(io, storage, suffix[0] == 'Z' ? 0 : 3, suffix[0] == 'Z' ? 0 : 5);
                        io.FieldWriteEnd();
                    }
                }
            },
            binary);
        ASSERT_TRUE(Import(file)) << Message();
        ZozNode* node = Node("A");
        ASSERT_TRUE(node);
        for (const char* type : kTypes) {
            const std::string name(type);
            ZozProperty bare = Property(node, (name + "Bare").c_str());
            ZozProperty zeros = Property(node, (name + "Zeros").c_str());
            ZozProperty set = Property(node, (name + "Set").c_str());
            ASSERT_TRUE(bare.IsValid() && zeros.IsValid() && set.IsValid()) << type << binary;
            EXPECT_TRUE(bare.HasMinLimit() && bare.HasMaxLimit()) << type << binary;
            EXPECT_EQ(bare.HasMinLimit(), zeros.HasMinLimit()) << type << binary;
            EXPECT_EQ(bare.HasMaxLimit(), zeros.HasMaxLimit()) << type << binary;
            EXPECT_DOUBLE_EQ(bare.GetMinLimit(), zeros.GetMinLimit()) << type << binary;
            EXPECT_DOUBLE_EQ(bare.GetMaxLimit(), zeros.GetMaxLimit()) << type << binary;
            EXPECT_DOUBLE_EQ(bare.GetMinLimit(), 0) << type << binary;
            EXPECT_DOUBLE_EQ(bare.GetMaxLimit(), 0) << type << binary;
            const ZozPropertyHandle a = bare.GetPropertyHandle();
            const ZozPropertyHandle b = zeros.GetPropertyHandle();
            EXPECT_EQ(a.GetPage()->GetOwnEntry(a.GetId())->mInfo->mEdited,
                      b.GetPage()->GetOwnEntry(b.GetId())->mInfo->mEdited)
                << type << binary;
            // A bool reads its limits as true or false.
            if (name == "Bool")
                continue;
            EXPECT_DOUBLE_EQ(set.GetMinLimit(), 3) << type << binary;
            EXPECT_DOUBLE_EQ(set.GetMaxLimit(), 5) << type << binary;
        }
    }
}

// The record's attribute joins its node as SetNodeAttribute joins one to a fresh node: one attribute, the default,
// first among the node's sources, in the scene's document. A second node naming the first one's attribute shares
// it.
TEST_F(Zoz6Driver, AttributeJoinsAsSetNodeAttribute)
{
    const char* const words[] = {"Null", "Marker", "LimbNode", "Root", "Effector", "Light", "Camera", "LodGroup"};
    std::string records;
    for (const char* word : words)
        records += std::string("\tModel: \"Model::") + word + "\", \"" + word +
                   "\" {\n\t\tVersion: 232\n\t\tNodeAttributeName: \"NodeAttribute::" + word + "_Attr\"\n\t}\n";
    records += "\tModel: \"Model::Twin\", \"Null\" {\n\t\tVersion: 232\n\t\tNodeAttributeName: "
               "\"NodeAttribute::Null_Attr\"\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", records))) << Message();
    for (const char* word : words) {
        ZozNode* node = Node(word);
        ASSERT_NE(node, nullptr) << word;
        zudavi_test::ExpectJoinedAsSetNodeAttribute(mManager, mScene, node, word,
                                                    std::strcmp(word, "Null") == 0 ? 2 : 1);
    }
    ZozNode* twin = Node("Twin");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetNodeAttribute(), Node("Null")->GetNodeAttribute());
    EXPECT_EQ(twin->GetNodeAttributeCount(), 1);
    EXPECT_EQ(twin->GetDefaultNodeAttributeIndex(), 0);
}

TEST_F(Zoz6Driver, AttributeRowsReachTheNodeAttribute)
{
    // "N" rows go to the light; "Intensity" without "N" is found there as the node has none.
    std::string model = "\tModel: \"Model::L\", \"Light\" {\n\t\tVersion: 232\n\t\tProperties60:  {\n"
                        "\t\t\tProperty: \"Fog\", \"Number\", \"AN\",7\n"
                        "\t\t\tProperty: \"Intensity\", \"Number\", \"A\",42\n\t\t}\n"
                        "\t\tLightTypeVersion: 201\n\t\tNodeAttributeName: \"NodeAttribute::L_Light\"\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", model))) << Message();
    ZozNode* node = Node("L");
    ASSERT_TRUE(node && node->GetLight());
    EXPECT_DOUBLE_EQ(node->GetLight()->Fog.Get(), 7);
    EXPECT_DOUBLE_EQ(node->GetLight()->Intensity.Get(), 42);
    EXPECT_FALSE(Property(node, "Fog").IsValid());
}

// The rows' letters are read in one pass that also tells an attribute row: an "N" anywhere in the text, as a
// search of the text finds it, whatever letters and digits stand around it; the flags are the plain read's.
TEST(Zoz6RowLetters, AttributeLetterIsEveryNOfTheText)
{
    const char kAlphabet[] = "AUH+NLM19aefxN";
    std::mt19937 random(5);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (int length = int(random() % 7); length > 0; --length)
            text += kAlphabet[random() % (sizeof kAlphabet - 1)];
        bool letterN = !text.empty();
        const PropertiesFlagText flags = PropertiesParseFlags(text.c_str(), letterN);
        EXPECT_EQ(letterN, std::strchr(text.c_str(), 'N') != nullptr) << '"' << text << '"';
        // The plain read, letter by letter: a lock or mute letter takes the digit after it.
        PropertiesFlagText plain;
        for (size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            plain.mAnimatable |= c == 'A';
            plain.mAnimated |= c == '+';
            plain.mUser |= c == 'U';
            plain.mHidden |= c == 'H';
            if (c != 'L' && c != 'M')
                continue;
            const char next = at + 1 < text.size() ? text[at + 1] : '\0';
            const int mask = next >= '1' && next <= '9'   ? next - '0'
                             : next >= 'a' && next <= 'e' ? 10 + next - 'a'
                                                          : 15;
            (c == 'L' ? plain.mLocked : plain.mMuted) = mask;
            at += mask != 15 ? 1 : 0;
        }
        EXPECT_EQ(flags.mAnimatable, plain.mAnimatable) << '"' << text << '"';
        EXPECT_EQ(flags.mAnimated, plain.mAnimated) << '"' << text << '"';
        EXPECT_EQ(flags.mUser, plain.mUser) << '"' << text << '"';
        EXPECT_EQ(flags.mHidden, plain.mHidden) << '"' << text << '"';
        EXPECT_EQ(flags.mLocked, plain.mLocked) << '"' << text << '"';
        EXPECT_EQ(flags.mMuted, plain.mMuted) << '"' << text << '"';
    }
}

// After its rows, a node gives its attribute the values of its own properties of the attribute's names and types.
// Rows of an attribute's names reach the attribute itself; rows of near names (another case, a path) stay on the
// node. Every attribute property holds what the node's own search by its name finds, when the types agree.
TEST_F(Zoz6Driver, AttributePropertiesTakeWhatTheNodeSearchFindsByTheirNames)
{
    const std::string rows = "\t\t\tProperty: \"Size\", \"double\", \"U\",42.5\n"
                             "\t\t\tProperty: \"Size\", \"double\", \"U\",7\n"
                             "\t\t\tProperty: \"size\", \"double\", \"U\",3\n"
                             "\t\t\tProperty: \"Size|Part\", \"double\", \"U\",9\n"
                             "\t\t\tProperty: \"Intensity\", \"int\", \"U\",5\n";
    const std::string objects = NullModel("N", rows) + "\tModel: \"Model::C\", \"Camera\" {\n\t}\n" +
                                "\tModel: \"Model::L\", \"Light\" {\n\t\tProperties60:  {\n" + rows + "\t\t}\n\t}\n";
    ASSERT_TRUE(Import(Zoz6File("Model", objects))) << Message();
    ASSERT_TRUE(Node("N") && Node("N")->GetNull());
    // The repeated row writes the one property the first made, on the attribute.
    EXPECT_DOUBLE_EQ(Node("N")->GetNull()->Size.Get(), 7.0);
    EXPECT_TRUE(Property(Node("N"), "size").IsValid());
    EXPECT_FALSE(Property(Node("N"), "Size").IsValid());
    for (const char* name : {"N", "C", "L"}) {
        SCOPED_TRACE(name);
        ZozNode* node = Node(name);
        ASSERT_TRUE(node && node->GetNodeAttribute());
        const ZozPropertyHandle nodeRoot = node->mRootProperty.GetPropertyHandle();
        const ZozPropertyHandle root = node->GetNodeAttribute()->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at)) {
            ZozProperty target(at);
            ZozProperty source(nodeRoot.Find(target.GetNameAsCStr(), true));
            if (source.IsValid() && source.GetPropertyDataType() == target.GetPropertyDataType() &&
                source.GetPropertyDataType().GetType() == eZozDouble)
                EXPECT_DOUBLE_EQ(target.Get<double>(), source.Get<double>()) << target.GetNameAsCStr();
        }
    }
}

// A binary file with one null node whose block holds a blob row: declared size, then the chunks given.
std::string BlobFile(int size, const std::string& first, const std::string& second = "", bool binary = true)
{
    return NullNodeWithRows(
        [&](ZozIO& io) {
            io.FieldWriteBegin("Property");
            io.FieldWriteS("Data");
            io.FieldWriteS("Blob");
            io.FieldWriteS("U");
            io.FieldWriteI(size);
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("BinaryData");
            io.FieldWriteR(first.data(), int(first.size()));
            if (!second.empty())
                io.FieldWriteR(second.data(), int(second.size()));
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        },
        binary);
}

TEST_F(Zoz6Driver, BlobRows)
{
    struct Case
    {
        int mSize;
        const char* mFirst;
        const char* mExpected; // null: no value stored
        const char* mMessage;
    };
    const Case kCases[] = {
        {10, "0123456789abcdef", "0123456789", ""},
        // A short blob keeps a zero tail.
        {6, "abc", "abc\0\0\0", ""},
        // More than the file holds is damage.
        {1 << 30, "abc", nullptr, "Error decoding binary data chunk. The file may be corrupted."},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(Import(BlobFile(c.mSize, c.mFirst))) << c.mSize;
        ZozProperty data = Property(Node("A"), "Data");
        ASSERT_TRUE(data.IsValid()) << c.mSize;
        ZozBlob blob = data.Get<ZozBlob>();
        if (!c.mExpected) {
            EXPECT_EQ(blob.Size(), 0) << c.mSize;
        } else {
            ASSERT_EQ(blob.Size(), c.mSize);
            EXPECT_EQ(std::memcmp(blob.Access(), c.mExpected, size_t(c.mSize)), 0) << c.mSize;
        }
        EXPECT_STREQ(Message().c_str(), c.mMessage) << c.mSize;
    }
}

// ---- "Definitions" and templates

TEST_F(Zoz6Driver, DefinitionsMergeWordsAndKeepTheFirstTemplate)
{
    std::string templates = "\t\tPropertyTemplate: \"ZozNull\" {\n\t\t\tProperties70:  {\n"
                            "\t\t\t\tProperty: \"Size\", \"double\", \"\", \"\",250\n\t\t\t}\n\t\t}\n"
                            "\t\tPropertyTemplate: \"ZozNull\" {\n\t\t\tProperties70:  {\n"
                            "\t\t\t\tProperty: \"Size\", \"double\", \"\", \"\",9\n\t\t\t}\n\t\t}\n"
                            "\t\tPropertyTemplate: \"NoSuchClass\" {\n\t\t}\n";
    std::string file = Zoz6Ascii(
        "Definitions:  {\n\tObjectType: \"Character\" {\n\t}\n\tObjectType: \"NodeAttribute\" {\n" + templates +
        "\t}\n\tObjectType: \"Constraint\" {\n\t}\n}\nObjects:  {\n"
        "\tNodeAttribute: \"NodeAttribute::N\", \"Null\" {\n\t}\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    ZozNull* null = mScene->mRootProperty.GetSrcObject<ZozNull>(0);
    ASSERT_TRUE(null);
    EXPECT_DOUBLE_EQ(null->Size.Get(), 250);
    // The template objects belong to no document.
    EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount<ZozNull>(), 1);
}

// ---- References

TEST_F(Zoz6Driver, InternalReferencesResolveToObjectsReadBefore)
{
    std::string file = Zoz6Ascii(
        "References:  {\n\tReference: \"Reference_1\", \"Internal\" {\n\t\tObject: \"Model::A\"\n\t}\n"
        "\tReference: \"Reference_2\", \"Internal\" {\n\t\tObject: \"Model::Z\"\n\t}\n}\n" +
        Zoz6Definitions("Model") + "Objects:  {\n" + NullModel("A", "\t\t\tProperty: \"Tag\", \"int\", \"U\",7\n") +
        "\tModel: \"Model::B\", \"Null\", \"ReferenceTo\", \"Reference_1\" {\n\t}\n"
        "\tModel: \"Model::C\", \"Null\", \"ReferenceTo\", \"Reference_2\" {\n\t}\n" +
        NullModel("Z", "") + "}\n");
    ASSERT_TRUE(Import(file)) << Message();
    ZozNode* a = Node("A");
    ZozNode* b = Node("B");
    ZozNode* c = Node("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->GetReferenceTo(), a);
    EXPECT_EQ(Property(b, "Tag").Get<int>(), 7);
    EXPECT_EQ(c->GetReferenceTo(), nullptr);
}

TEST_F(Zoz6Driver, UnresolvedExternalReferenceIsReportedAndTheReadGoesOn)
{
    std::string file =
        Zoz6Ascii("References:  {\n\tReference: \"Reference_1\", \"External\" {\n\t\tObject: \"Model::X\"\n"
                  "\t\tDocument: \"Lib\" {\n\t\t}\n\t}\n}\n" +
                  Zoz6Definitions("Model") + "Objects:  {\n" + NullModel("A", "") + "}\n");
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(Message(), "Unresolved external references");
    EXPECT_TRUE(Node("A"));
}

// ---- "Version5"

TEST_F(Zoz6Driver, Version5Settings)
{
    std::string version5 =
        "Version5:  {\n"
        "\tAmbientRenderSettings:  {\n\t\tAmbientLightColor: 0.1,0.2,0.3,0.4\n\t}\n"
        "\tFogOptions:  {\n\t\tFlogEnable: 1\n\t\tFogMode: 1\n\t\tFogDensity: 0.5\n"
        "\t\tFogColor: 0.5,0.5,0.5,0\n\t}\n"
        "\tShadowPlanes:  {\n\t\tCount: 5\n\t\tPlane: 1,2,3,0,1,0,1\n\t\tUseShadow: 1\n\t\tShadowIntensity: 0.25\n\t}\n"
        "\tSettings:  {\n\t\tFrameRate: \"0.0\"\n\t\tTimeMode: 6\n\t\tTimeLineStartTime: 100\n"
        "\t\tTimeMarker: \"Marker::Hit\" {\n\t\t\tLoop: 1\n\t\t}\n\t}\n"
        "\tRendererSetting:  {\n\t\tDefaultCamera: \"Model::Producer Perspective\"\n\t}\n}\n";
    ASSERT_TRUE(Import(Zoz6File("", "", version5))) << Message();
    ZozGlobalLightSettings& light = mScene->GetLightSettings();
    EXPECT_TRUE(light.GetFogEnable());
    EXPECT_DOUBLE_EQ(light.GetFogColor().mAlpha, 1.0);
    EXPECT_DOUBLE_EQ(light.GetAmbientColor().mBlue, 0.3);
    // The count says five; the file holds one plane.
    ASSERT_EQ(light.GetShadowPlaneCount(), 1);
    EXPECT_DOUBLE_EQ(light.GetShadowPlane(0)->mOrigin[2], 3.0);
    EXPECT_TRUE(light.GetShadowPlane(0)->mEnable);
    EXPECT_TRUE(light.GetShadowEnable());
    ZozGlobalSettings* settings = mScene->GetGlobalSettings();
    EXPECT_EQ(settings->GetTimeMode(), ZozGetTimeModeFromOldValue(ZozTime::EOldMode(6)));
    ZozTimeSpan span;
    settings->GetTimelineDefaultTimeSpan(span);
    EXPECT_EQ(span.GetStart().Get(), 100);
    EXPECT_EQ(span.GetStop().Get(), 141120000);
    ASSERT_EQ(settings->GetTimeMarkerCount(), 1);
    EXPECT_STREQ(settings->GetTimeMarker(0).mName.Buffer(), "Hit");
    EXPECT_TRUE(settings->GetTimeMarker(0).mLoop);
    EXPECT_STREQ(mScene->GetCameraSettings().GetDefaultCamera(), "Producer Perspective");
}

TEST_F(Zoz6Driver, ShadowPlanesWithoutCountReadNothingMore)
{
    std::string version5 = "Version5:  {\n\tShadowPlanes:  {\n\t\tCount: 0\n\t\tPlane: 1,2,3,0,1,0,1\n"
                           "\t\tUseShadow: 1\n\t}\n}\n";
    ASSERT_TRUE(Import(Zoz6File("", "", version5)));
    EXPECT_EQ(mScene->GetLightSettings().GetShadowPlaneCount(), 0);
    EXPECT_FALSE(mScene->GetLightSettings().GetShadowEnable());
}

// ---- Options and takes

class Zoz6TakeFiles : public zudavi_test::TempFolderTest
{
};

// A blob row declaring far more bytes than the file holds is damage on every road: by path as from a stream, in
// binary and in ASCII; nothing of the declared size is kept.
TEST_F(Zoz6TakeFiles, HugeBlobIsDamageByPathAsByStream)
{
    const std::string chunk = "0123456789abcdef";
    for (bool binary : {true, false}) {
        const std::string bytes = BlobFile(1000000000, chunk, "", binary);
        ASSERT_LT(bytes.size(), 4096u) << binary;
        WriteFile(At("huge.zoz"), bytes);
        for (bool byPath : {true, false}) {
            ZozManager* manager = ZozManager::Create();
            ZozImporter* importer = ZozImporter::Create(manager, "");
            zudavi_test::MemoryStream stream(bytes);
            ASSERT_TRUE(byPath ? importer->Initialize(At("huge.zoz").c_str())
                               : importer->Initialize(&stream, nullptr, 0))
                << binary << byPath;
            ZozScene* scene = ZozScene::Create(manager, "S");
            EXPECT_TRUE(importer->Import(scene));
            EXPECT_STREQ(importer->GetStatus().GetErrorString(),
                         "Error decoding binary data chunk. The file may be corrupted.")
                << binary << byPath;
            ZozNode* node = scene->FindNodeByName("A");
            ASSERT_TRUE(node) << binary << byPath;
            ZozProperty data(node->mRootProperty.GetPropertyHandle().Find("Data", "|", true));
            ASSERT_TRUE(data.IsValid()) << binary << byPath;
            EXPECT_EQ(data.Get<ZozBlob>().Size(), 0) << binary << byPath;
            importer->Destroy();
            manager->Destroy();
        }
    }
}

TEST_F(Zoz6TakeFiles, PlainNamesBesideTheFileOnlyAndTheCurrentTakeCorrected)
{
    WriteFile(At("good.tak"), Zoz6Ascii("Comments: \"from file\"\n"));
    WriteFile(At("secret"), Zoz6Ascii("Comments: \"outside\"\n"));
    std::string takes = "Takes:  {\n\tCurrent: \"Missing\"\n"
                        "\tTake: \"Good\" {\n\t\tFileName: \"good.tak\"\n\t}\n"
                        "\tTake: \"Up\" {\n\t\tFileName: \"../" +
                        mRoot.substr(mRoot.rfind('/') + 1) +
                        "/secret\"\n\t}\n"
                        "\tTake: \"Absolute\" {\n\t\tFileName: \"" +
                        At("secret") +
                        "\"\n\t}\n"
                        "\tTake: \"Inline\" {\n\t\tComments: \"here\"\n\t}\n}\n";
    WriteFile(At("scene.zoz"), Zoz6File("Model", NullModel("A", ""), takes));
    ZozManager* manager = ZozManager::Create();
    ZozImporter* importer = ZozImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(At("scene.zoz").c_str()));
    ASSERT_EQ(importer->GetAnimStackCount(), 4);
    EXPECT_STREQ(importer->GetTakeInfo(0)->mDescription.Buffer(), "from file");
    EXPECT_STREQ(importer->GetTakeInfo(1)->mDescription.Buffer(), "");
    EXPECT_STREQ(importer->GetTakeInfo(2)->mDescription.Buffer(), "");
    EXPECT_STREQ(importer->GetTakeInfo(3)->mDescription.Buffer(), "here");
    EXPECT_STREQ(importer->GetIOSettings()
                     ->GetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name", ZozString())
                     .Buffer(),
                 "Good");
    ZozScene* scene = ZozScene::Create(manager, "S");
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
    manager->Destroy();
}

} // namespace
