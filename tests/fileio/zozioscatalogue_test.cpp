/*
 * Checks a freshly created settings tree against a table of expected entries, and then its counts,
 * its enumeration items and how it behaves when filled again or when a second tree exists. Dump
 * walks the live tree into plain records grouped by parent path, with TypeOf and ValueOf turning
 * each property into text the table can state. The fixture gives each test its own manager and
 * settings object, so a test may change its tree freely.
 */
#include "zudavi/fileio/zoziosettingscatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/fileio/zozioscatalogue_expected.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

// One property reduced to comparable text and bits. Its fields are filled by position in Dump, so
// their order here must match the braces there.
struct Dumped
{
    std::string mName;
    std::string mType;
    std::string mValue;
    // Three characters, a letter or '-' for each of three flag bits. The bits switch a letter off:
    // with only 0x40 set, the text is "V-E".
    std::string mSwitches;
    unsigned int mFlags;
    std::string mLabel;
    bool mUnitRange;
};

// The group flag is tested before the data type, so a group is reported as such whatever type it
// carries. A type name outside the map comes back with a leading "?", which matches no ordinary
// entry and shows the unexpected name in the failure.
std::string TypeOf(const ZozProperty& property)
{
    if (property.GetFlag(ZozPropertyFlags::EFlags(0x10000)))
        return "group";
    std::string name = property.GetPropertyDataType().GetName();
    const std::map<std::string, std::string> names = {
        {"Bool", "bool"},       {"Integer", "int"},           {"Number", "double"},      {"KString", "string"},
        {"Enum", "enum"},       {"Alias", "alias"},           {"TextLine", "text line"}, {"Warning", "Warning"},
        {"Presets", "Presets"}, {"Statistics", "Statistics"},
    };
    auto found = names.find(name);
    return found == names.end() ? "?" + name : found->second;
}

// Groups, "Presets" and "Statistics" give an empty text without being read. A type that no branch
// names, an unknown "?" one included, falls through to the string read at the end.
std::string ValueOf(const ZozProperty& property, const std::string& type)
{
    char buffer[64];
    if (type == "group" || type == "Presets" || type == "Statistics")
        return "";
    if (type == "bool")
        return property.Get<bool>() ? "true" : "false";
    if (type == "int" || type == "enum" || type == "alias") {
        // Starts at 0 so that a read that stores nothing still prints a defined number.
        int value = 0;
        property.Get(&value, type == "int" ? eZozInt : eZozEnum);
        std::snprintf(buffer, sizeof buffer, "%d", value);
        return buffer;
    }
    if (type == "double") {
        // %g keeps six significant digits, so a table default needing more would not match:
        // 0.1234567 is printed as 0.123457.
        std::snprintf(buffer, sizeof buffer, "%g", property.Get<double>());
        return buffer;
    }
    return property.Get<ZozString>().Buffer();
}

// Parent path -> children in order.
std::map<std::string, std::vector<Dumped>> Dump(ZozIOSettings& settings)
{
    std::map<std::string, std::vector<Dumped>> tree;
    std::vector<ZozPropertyHandle> pending;
    // Only the children of the top-level roots are queued. The roots get no record of their own
    // and appear only as parent keys; RootsAndCounts checks them instead.
    for (ZozPropertyHandle root = settings.mRootProperty.GetPropertyHandle().GetChild(); root.Valid();
         root = root.GetSibling())
        for (ZozPropertyHandle child = root.GetChild(); child.Valid(); child = child.GetSibling())
            pending.push_back(child);
    // The walk goes by index because the body appends to pending, which may move its storage and
    // would invalidate iterators. Going breadth first, it queues siblings together and in order,
    // so each parent's vector keeps the order that the table test compares by position.
    for (size_t i = 0; i < pending.size(); ++i) {
        ZozProperty property(pending[i]);
        ZozProperty parent(pending[i].GetParent());
        std::string type = TypeOf(property);
        unsigned int flags = property.GetFlags();
        std::string switches;
        switches += (flags & 0x400000) ? '-' : 'V';
        switches += (flags & 0x40) ? '-' : 'S';
        switches += (flags & 0x8000) ? '-' : 'E';
        // True only when both limits exist and are exactly 0 and 1; a range of 0 to 2 gives false.
        bool unitRange = property.HasMinLimit() && property.HasMaxLimit() && property.GetMinLimit() == 0.0 &&
                         property.GetMaxLimit() == 1.0;
        // The mask keeps five bits. The group bit and the three switch bits are left out, as mType
        // and mSwitches already show them.
        tree[parent.GetHierarchicalName().Buffer()].push_back(
            {property.GetName().Buffer(), type, ValueOf(property, type), switches,
             flags & (0x20000u | 0x40000u | 0x100000u | 0x80000u | 0x200000u), property.GetLabel().Buffer(),
             unitRange});
        for (ZozPropertyHandle child = pending[i].GetChild(); child.Valid(); child = child.GetSibling())
            pending.push_back(child);
    }
    return tree;
}

class ZozIOSettingsCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
        // A fatal failure here makes the test framework skip the test body, so tests can use
        // mSettings without checking it.
        ASSERT_NE(mSettings, nullptr);
    }
    void TearDown() override { mManager->Destroy(); }

    std::vector<std::string> Items(const char* path)
    {
        std::vector<std::string> items;
        ZozProperty property = mSettings->GetProperty(path);
        for (int i = 0; i < property.GetEnumCount(); ++i)
            items.push_back(property.GetEnumValue(i));
        return items;
    }

    ZozManager* mManager = nullptr;
    ZozIOSettings* mSettings = nullptr;
};

} // namespace

// The comparison works both ways: the numbers of parents and of children must agree before entries
// are matched, so an extra property fails as surely as a missing one.
TEST_F(ZozIOSettingsCatalogue, FreshTreeHoldsExactlyTheTable)
{
    std::map<std::string, std::vector<Dumped>> tree = Dump(*mSettings);
    // Grouping keeps the table's order within a parent, so rows sharing a parent must stand in
    // tree order, while rows of different parents may be mixed.
    std::map<std::string, std::vector<const CatalogueEntry*>> expected;
    for (const CatalogueEntry& entry : kCatalogueEntries)
        expected[entry.mParent].push_back(&entry);

    ASSERT_EQ(tree.size(), expected.size());
    for (const auto& [parent, entries] : expected) {
        const std::vector<Dumped>& children = tree[parent];
        ASSERT_EQ(children.size(), entries.size()) << parent;
        for (size_t i = 0; i < entries.size(); ++i) {
            const CatalogueEntry& want = *entries[i];
            const Dumped& got = children[i];
            std::string where = parent + "|" + want.mName;
            EXPECT_EQ(got.mName, want.mName) << parent << " #" << i;
            EXPECT_EQ(got.mType, want.mType) << where;
            // A "*" default accepts whatever value is there, as long as its text is not empty.
            if (std::string(want.mDefault) == "*")
                EXPECT_FALSE(got.mValue.empty()) << where;
            else if (got.mType == "double")
                EXPECT_DOUBLE_EQ(std::strtod(got.mValue.c_str(), nullptr), std::strtod(want.mDefault, nullptr))
                    << where;
            else
                EXPECT_EQ(got.mValue, want.mDefault) << where;
            EXPECT_EQ(got.mSwitches, want.mSwitches) << where;
            EXPECT_EQ(got.mFlags, want.mFlags) << where;
            EXPECT_EQ(got.mLabel, want.mLabel) << where;
            EXPECT_EQ(got.mUnitRange, want.mUnitRange) << where;
        }
    }
}

TEST_F(ZozIOSettingsCatalogue, RootsAndCounts)
{
    struct Root
    {
        const char* mName;
        int mGroups;
        int mSettings;
    };
    for (const Root& root : {Root{"Import", 20, 82}, Root{"Export", 19, 73}}) {
        ZozProperty property = mSettings->GetProperty(root.mName);
        ASSERT_TRUE(property.IsValid());
        EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::EFlags(0x80000)));
        EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::EFlags(0x10000)));
        EXPECT_STREQ(property.GetLabel().Buffer(), root.mName);
        // Groups start at 1 to count the root itself, which the walk below does not visit: 20 for
        // "Import" means 19 groups beneath it.
        int groups = 1, settings = 0;
        // Each valid handle pushes its next sibling and its first child, which reaches every
        // descendant once. Starting from the root's child, not the root, keeps the other root out
        // of the count.
        std::vector<ZozPropertyHandle> pending{property.GetPropertyHandle().GetChild()};
        while (!pending.empty()) {
            ZozPropertyHandle handle = pending.back();
            pending.pop_back();
            if (!handle.Valid())
                continue;
            pending.push_back(handle.GetSibling());
            pending.push_back(handle.GetChild());
            (ZozProperty(handle).GetFlag(ZozPropertyFlags::EFlags(0x10000)) ? groups : settings)++;
        }
        EXPECT_EQ(groups, root.mGroups) << root.mName;
        EXPECT_EQ(settings, root.mSettings) << root.mName;
    }
    // The root of the tree is a hidden group.
    EXPECT_TRUE(mSettings->mRootProperty.GetFlag(ZozPropertyFlags::EFlags(0x10000 | 0x400000)));
    EXPECT_FALSE(mSettings->GetProperty("Export|AdvOptGrp|FileFormat|Zoz").IsValid());
}

TEST_F(ZozIOSettingsCatalogue, EnumerationItems)
{
    const std::vector<std::string> languages = {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS", "PTB"};
    EXPECT_EQ(Items("Import|PlugInGrp|UILIndex"), languages);
    EXPECT_EQ(Items("Export|PlugInGrp|UILIndex"), languages);
    EXPECT_EQ(Items("Import|IncludeGrp|MergeMode"),
              (std::vector<std::string>{"Add", "Add and update animation", "Update animation"}));
    EXPECT_EQ(Items("Import|IncludeGrp|Animation|SamplingPanel|SamplingRateSelector"),
              (std::vector<std::string>{"Scene", "File", "Custom"}));
    EXPECT_TRUE(Items("Import|IncludeGrp|Animation|ExtraGrp|Take").empty());
    // The result is -1 and not the 7 passed in, so the property holds -1 even though its list is
    // empty.
    EXPECT_EQ(mSettings->GetEnumProp("Import|IncludeGrp|Animation|ExtraGrp|Take", 7), -1);
    EXPECT_EQ(Items("Import|AdvOptGrp|UnitsGrp|UnitsSelector"),
              (std::vector<std::string>{"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers", "Inches",
                                        "Feet", "Yards", "Miles"}));
    EXPECT_TRUE(Items("Export|AdvOptGrp|UnitsGrp|UnitsSelector").empty());
    EXPECT_EQ(Items("Export|AdvOptGrp|Zoz|AsciiZoz"), (std::vector<std::string>{"Binary", "ASCII"}));
    // This list, the aliases and the descriptions run in parallel, newest first, with eleven items
    // each. Index 8, for example, is the 2010 entry in all three.
    EXPECT_EQ(Items("Export|AdvOptGrp|Zoz|ExportFileVersion"),
              (std::vector<std::string>{"ZOZ202000", "ZOZ201900", "ZOZ201800", "ZOZ201600", "ZOZ201400", "ZOZ201300",
                                        "ZOZ201200", "ZOZ201100", "ZOZ201000", "ZOZ200900", "ZOZ200611"}));
    EXPECT_EQ(Items("Export|AdvOptGrp|Zoz|VersionsUIAlias"),
              (std::vector<std::string>{"ZOZ 2020", "ZOZ 2019", "ZOZ 2018", "ZOZ 2016/2017", "ZOZ 2014/2015",
                                        "ZOZ 2013", "ZOZ 2012", "ZOZ 2011", "ZOZ 2010", "ZOZ 2009", "ZOZ 2006"}));
    std::vector<std::string> descriptions = Items("Export|AdvOptGrp|Zoz|VersionsCompDescriptions");
    // Fatal, because front, back and index 8 below need the items to exist.
    ASSERT_EQ(descriptions.size(), 11u);
    EXPECT_EQ(descriptions.front(), "Compatible with Vevozodi 2020 applications/ZOZ plug-ins");
    EXPECT_EQ(descriptions[8], "Compatible with Vevozodi 2010 applications/ZOZ plug-ins and ZediroZizovuz 2009");
    EXPECT_EQ(descriptions.back(), "Compatible with Vevozodi 2006 ZOZ plug-ins and ZediroZizovuz 7.5, 7.0 and 6.0");
}

TEST_F(ZozIOSettingsCatalogue, FillersRunOnce)
{
    // Dumps the tree anew on each call, so it sees the present state. A missing path would count
    // as 0 both times; the item check further down rules that out.
    auto size = [this] { return Dump(*mSettings)["Export|AdvOptGrp|Zoz"].size(); };
    size_t before = size();
    FillZozWriterIOSettings(*mSettings);
    FillZozReaderIOSettings(*mSettings);
    EXPECT_EQ(size(), before);
    // Counting children cannot reveal items appended twice to an existing enumeration, so the
    // items are counted as well.
    EXPECT_EQ(Items("Export|AdvOptGrp|Zoz|ExportFileVersion").size(), 11u);
    EXPECT_EQ(Dump(*mSettings)["Import|AdvOptGrp|FileFormat|Zoz"].size(), 37u);
}

TEST_F(ZozIOSettingsCatalogue, TwoSettingsObjectsKeepTheirOwnTrees)
{
    // A second tree gets the same items once, and changing one tree leaves the other alone.
    ZozIOSettings* other = ZozIOSettings::Create(mManager, "IOSRoot");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetProperty("Import|PlugInGrp|UILIndex").GetEnumCount(), 7);
    other->RemoveEnumPropValue("Import|PlugInGrp|UILIndex", ZozString("ENU"));
    other->SetIntProp("Import|PlugInGrp|PlugInUIWidth", 1);
    EXPECT_EQ(other->GetProperty("Import|PlugInGrp|UILIndex").GetEnumCount(), 6);
    EXPECT_EQ(mSettings->GetProperty("Import|PlugInGrp|UILIndex").GetEnumCount(), 7);
    // The three outcomes stay distinct: 500 is the untouched value, 1 would be the other tree's
    // write showing through, and 0 is the argument passed in.
    EXPECT_EQ(mSettings->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 500);
    other->Destroy();
    // The first tree's labels survive the second one's destruction.
    EXPECT_STREQ(mSettings->GetLanguageLabel(mSettings->GetProperty("Import|PlugInGrp|UILIndex")).Buffer(),
                 "UI language");
}
