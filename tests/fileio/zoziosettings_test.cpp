/*
 * Exercises a settings tree end to end: typed reads and writes by path, enums, labels, XML
 * presets, copying between objects and managers, threads and failing allocations. Tests start from
 * a fresh manager and settings object with the root "IOSRoot", and name settings by paths joined
 * with "|". Presets go out to a temporary folder and are read back into the same tree or a second
 * one. The later tests turn a whole tree into text with DescribeTree, so that one string
 * comparison covers all the properties below the root. They also rely on a catalogue kept between
 * settings objects, which DropKeptCatalogue discards when a test needs the tree built anew.
 */
#include "zudavi/fileio/zoziosettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "tests/support/temp_folder.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

// These are plain numbers cast to the flag type. In presets kHidden travels as the attribute UIH
// and kDisabled as UID.
const ZozPropertyFlags::EFlags kHidden = ZozPropertyFlags::EFlags(0x400000);
const ZozPropertyFlags::EFlags kDisabled = ZozPropertyFlags::EFlags(0x8000);
const ZozPropertyFlags::EFlags kNotSavable = ZozPropertyFlags::EFlags(0x40);

class ZozIOSettingsTest : public zudavi_test::TempFolderTest
{
protected:
    // The base class goes first, because At and the file helpers work in the folder it prepares. A
    // null settings object fails fatally here, so gtest skips the test body but still runs
    // TearDown.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
        ASSERT_NE(mSettings, nullptr);
    }
    // Only the manager is destroyed; a settings object still alive goes with it. A test that
    // replaces mManager must therefore leave a live manager behind, and the folder is released
    // last.
    void TearDown() override
    {
        mManager->Destroy();
        TempFolderTest::TearDown();
    }

    // Each call overwrites the same preset.xml and reads it into mSettings. Values are not reset
    // between calls, so a second preset in one test acts on whatever the first one left.
    bool ReadPreset(const std::string& text)
    {
        std::string path = At("preset.xml");
        WriteFile(path, text);
        return mSettings->ReadXMLFile(ZozString(path.c_str()));
    }

    // Tests may destroy and replace both pointers, but mSettings must belong to the current
    // mManager.
    ZozManager* mManager = nullptr;
    ZozIOSettings* mSettings = nullptr;
};

} // namespace

TEST_F(ZozIOSettingsTest, LookupByPath)
{
    // The root's own name finds the root. Below it the name is optional, so "Import|IncludeGrp"
    // and "IOSRoot|Import|IncludeGrp" give the same property.
    EXPECT_EQ(mSettings->GetProperty("IOSRoot"), mSettings->mRootProperty);
    ZozProperty group = mSettings->GetProperty("Import|IncludeGrp");
    ASSERT_TRUE(group.IsValid());
    EXPECT_EQ(mSettings->GetProperty("IOSRoot|Import|IncludeGrp"), group);
    // The prefix alone is looked up as written; names are case-sensitive.
    EXPECT_FALSE(mSettings->GetProperty("IOSRoot|").IsValid());
    EXPECT_FALSE(mSettings->GetProperty("import|IncludeGrp").IsValid());
    // A null path is a legal question: the answer is an invalid property, not a crash.
    EXPECT_FALSE(mSettings->GetProperty(nullptr).IsValid());
    // The overload with a property searches below that property, so the path continues from the
    // group and does not repeat it.
    EXPECT_EQ(mSettings->GetProperty(group, "Animation|ExtraGrp"),
              mSettings->GetProperty("Import|IncludeGrp|Animation|ExtraGrp"));
    EXPECT_TRUE(mSettings->GetObjectFlags(ZozObject::eSystem));
}

TEST_F(ZozIOSettingsTest, TypedAccessAndFallbacks)
{
    // The group in this path does not exist. Reads must return the caller's fallback, and writes
    // must neither create the setting nor be remembered.
    const char* missing = "Import|NoSuchGroup|Setting";
    EXPECT_TRUE(mSettings->GetBoolProp(missing, true));
    // The write is dropped: the next read still gives its fallback true, where a created setting
    // would give false.
    mSettings->SetBoolProp(missing, false);
    EXPECT_TRUE(mSettings->GetBoolProp(missing, true));
    EXPECT_EQ(mSettings->GetIntProp(missing, 42), 42);
    EXPECT_FALSE(mSettings->SetIntProp(missing, 1));
    EXPECT_EQ(mSettings->GetDoubleProp(missing, 2.5), 2.5);
    EXPECT_STREQ(mSettings->GetStringProp(missing, ZozString("fb")).Buffer(), "fb");
    EXPECT_EQ(mSettings->GetEnumProp(missing, 3), 3);
    EXPECT_EQ(mSettings->GetEnumIndex(missing, ZozString("x")), -1);
    EXPECT_FALSE(mSettings->SetFlag(missing, kHidden, true));

    const char* width = "Import|PlugInGrp|PlugInUIWidth";
    // The setting exists, so the write reports success and the fallback 0 is not used. Each
    // fallback in this half differs from the value expected, so a failed lookup cannot pass.
    EXPECT_TRUE(mSettings->SetIntProp(width, 640));
    EXPECT_EQ(mSettings->GetIntProp(width, 0), 640);
    // The property's own type converts.
    EXPECT_EQ(mSettings->GetDoubleProp(width, 0.0), 640.0);
    mSettings->SetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", 2.54);
    EXPECT_EQ(mSettings->GetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", 0.0), 2.54);
    mSettings->SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString("secret"));
    EXPECT_STREQ(mSettings->GetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Password", ZozString()).Buffer(), "secret");
    ZozTime time;
    time.SetSecondDouble(2.0);
    mSettings->SetTimeProp("Import|PlugInGrp|PresetSelected", time);
    EXPECT_TRUE(mSettings->SetFlag(width, kDisabled, true));
    EXPECT_TRUE(mSettings->GetProperty(width).GetFlag(kDisabled));
}

TEST_F(ZozIOSettingsTest, Enumerations)
{
    const char* version = "Export|AdvOptGrp|Zoz|VersionsUIAlias";
    // Selecting by text ignores case, and reading back gives the item's own spelling. GetEnumIndex
    // below is stricter: "zoz 2014/2015" gives -1 and only the exact "ZOZ 2014/2015" gives 4.
    mSettings->SetEnumProp(version, ZozString("zoz 2014/2015"));
    EXPECT_EQ(mSettings->GetEnumProp(version, -1), 4);
    EXPECT_STREQ(mSettings->GetEnumProp(version, ZozString()).Buffer(), "ZOZ 2014/2015");
    EXPECT_EQ(mSettings->GetEnumIndex(version, ZozString("zoz 2014/2015")), -1);
    EXPECT_EQ(mSettings->GetEnumIndex(version, ZozString("ZOZ 2014/2015")), 4);
    // Text that matches no item leaves the selection alone, so the index is still 4.
    mSettings->SetEnumProp(version, ZozString("no such item"));
    EXPECT_EQ(mSettings->GetEnumProp(version, -1), 4);

    // Removing another item keeps the index, which then names the next item.
    mSettings->RemoveEnumPropValue(version, ZozString("ZOZ 2020"));
    EXPECT_EQ(mSettings->GetEnumProp(version, -1), 4);
    EXPECT_STREQ(mSettings->GetEnumProp(version, ZozString()).Buffer(), "ZOZ 2013");
    // Removing the selected one selects the first.
    mSettings->RemoveEnumPropValue(version, ZozString("zoz 2013"));
    EXPECT_EQ(mSettings->GetEnumProp(version, -1), 0);

    // An index past the items names nothing: the text falls back.
    mSettings->SetEnumProp(version, 99);
    EXPECT_STREQ(mSettings->GetEnumProp(version, ZozString("fb")).Buffer(), "fb");
    EXPECT_STREQ(mSettings->GetEnumProp("Import|IncludeGrp|Animation|ExtraGrp|Take", ZozString("none")).Buffer(),
                 "none");
    // Emptying the list also resets the index. It was 99 and now reads 0, not the fallback -1,
    // because the setting itself still exists.
    mSettings->EmptyEnumProp(version);
    EXPECT_EQ(mSettings->GetProperty(version).GetEnumCount(), 0);
    EXPECT_EQ(mSettings->GetEnumProp(version, -1), 0);
    EXPECT_TRUE(mSettings->IsEnumExist(mSettings->GetProperty("Export|AdvOptGrp|Zoz|AsciiZoz"), ZozString("ascii")));
}

TEST_F(ZozIOSettingsTest, LabelsVisibilityAndMergeDescriptions)
{
    ZozProperty group = mSettings->GetProperty("Import|IncludeGrp");
    EXPECT_STREQ(mSettings->GetLanguageLabel(group).Buffer(), "Include");
    // The new label shows both through the settings object and on the property itself, so the two
    // ways of reading it must agree.
    mSettings->SetLanguageLabel(group, ZozString("Inclure"));
    EXPECT_STREQ(mSettings->GetLanguageLabel(group).Buffer(), "Inclure");
    EXPECT_STREQ(group.GetLabel().Buffer(), "Inclure");

    // The second argument says whether the call reaches the properties below, the third whether
    // they are to be visible. This call hides the group and everything under it; the next one
    // shows the group alone, so Markers deep below stays hidden.
    EXPECT_TRUE(mSettings->SetPropVisible(group, true, false));
    EXPECT_TRUE(group.GetFlag(kHidden));
    EXPECT_TRUE(mSettings->GetProperty("Import|IncludeGrp|Animation|ExtraGrp|Markers").GetFlag(kHidden));
    EXPECT_TRUE(mSettings->SetPropVisible(group, false, true));
    EXPECT_FALSE(group.GetFlag(kHidden));
    EXPECT_TRUE(mSettings->GetProperty("Import|IncludeGrp|Animation|ExtraGrp|Markers").GetFlag(kHidden));
    ZozProperty invalid;
    EXPECT_FALSE(mSettings->SetPropVisible(invalid, true, true));

    // Descriptions exist for a small range of indexes starting at 0. Just outside it, at 3 and -1,
    // the answer is null, so a caller must check before using the text.
    EXPECT_STREQ(ZozIOSettings::GetFileMergeDescription(0), "Adds content to the scene.");
    EXPECT_STREQ(ZozIOSettings::GetFileMergeDescription(2), "Updates only animation on matching objects in the scene.");
    EXPECT_EQ(ZozIOSettings::GetFileMergeDescription(3), nullptr);
    EXPECT_EQ(ZozIOSettings::GetFileMergeDescription(-1), nullptr);
}

TEST_F(ZozIOSettingsTest, PresetRoundTripOnSubtree)
{
    std::string path = At("export.xml");
    // One setting of each kind is changed, so that the file has to carry a bool, an integer, a
    // double, an enum, a string and a flag.
    mSettings->SetBoolProp("Export|IncludeGrp|Animation", false);
    mSettings->SetIntProp("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", 321);
    mSettings->SetDoubleProp("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|"
                             "CurveFilterCstKeyRedRPrec",
                             0.25);
    mSettings->SetEnumProp("Export|AdvOptGrp|Zoz|ExportFileVersion", 3);
    mSettings->SetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString("secret"));
    mSettings->SetFlag("Export|IncludeGrp|Geometry", kHidden, true);
    ASSERT_TRUE(mSettings->WriteXmlPropToFile(ZozString(path.c_str()), ZozString("Export")));
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), std::string::npos);
    // Not savable: the passwords stay out, with every other 0x40 subtree.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("Password"), std::string::npos);
    EXPECT_EQ(text.find("FirstTimeRunNotice"), std::string::npos);
    // The whole element is compared, so the order of the attributes is part of what is checked.
    // UIH is "1" because of the flag set above, and with nothing to write below it the element
    // closes itself.
    EXPECT_NE(text.find("<Geometry UIH=\"1\" UID=\"0\" UIG=\"1\" UIX=\"0\" UIP=\"0\" lbENU=\"Geometry\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Animation UIH=\"0\" UID=\"0\" UIG=\"0\" UIBG=\"1\" UIX=\"0\" lbENU=\"Animation\" dt=\"Bool\" "
                        "v=\"0\">"),
              std::string::npos);
    EXPECT_NE(text.find("dt=\"Number\" v=\"0.25\" min=\"0\" max=\"1\""), std::string::npos);
    // An enum is written three ways: the selected text, its index and the numbered item list.
    // Index 3 goes with "ZOZ201600", while item 0 is "ZOZ202000".
    EXPECT_NE(text.find("enumSelected=\"ZOZ201600\" v=\"3\" enumItem_0=\"ZOZ202000\""), std::string::npos);

    // A second tree takes the values back.
    ZozIOSettings* other = ZozIOSettings::Create(mManager, "IOSRoot");
    ASSERT_TRUE(other->ReadXMLFile(ZozString(path.c_str())));
    EXPECT_FALSE(other->GetBoolProp("Export|IncludeGrp|Animation", true));
    EXPECT_EQ(other->GetIntProp("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", 0), 321);
    EXPECT_EQ(other->GetDoubleProp(
                  "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec", 0),
              0.25);
    EXPECT_EQ(other->GetEnumProp("Export|AdvOptGrp|Zoz|ExportFileVersion", -1), 3);
    // The preset lists the items too. Reading them into a tree that already has them must not
    // append them a second time.
    EXPECT_EQ(other->GetProperty("Export|AdvOptGrp|Zoz|ExportFileVersion").GetEnumCount(), 11);
    EXPECT_TRUE(other->GetProperty("Export|IncludeGrp|Geometry").GetFlag(kHidden));
    // The password was left out of the file, so "secret" does not arrive. The fallback "x" is not
    // returned either, because the setting exists in this tree.
    EXPECT_STREQ(other->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString("x")).Buffer(), "");
    other->Destroy();
}

TEST_F(ZozIOSettingsTest, NotSavableRootWritesNoElements)
{
    std::string path = At("empty.xml");
    // A root that may not be saved is no error: the file is written without its element. Failure
    // is kept for a path that names no setting and for a file that cannot be created.
    ASSERT_TRUE(mSettings->WriteXmlPropToFile(ZozString(path.c_str()), ZozString("Import|FirstTimeRunNotice")));
    EXPECT_EQ(ReadFile(path).find("<FirstTimeRunNotice"), std::string::npos);
    EXPECT_FALSE(mSettings->WriteXmlPropToFile(ZozString(path.c_str()), ZozString("Import|Nothing")));
    EXPECT_FALSE(mSettings->WriteXMLFile(ZozString(At("no/such/folder/x.xml").c_str())));
}

TEST_F(ZozIOSettingsTest, PresetValuesFlagsAndLabels)
{
    // One preset gathers well-formed and odd values, so the checks below show that a bad attribute
    // does not stop its neighbours from being read.
    ASSERT_TRUE(ReadPreset("<Import lbENU=\"Importer\">"
                           "<IncludeGrp UIH=\"yes\" lbENU=\"Inclure\">"
                           "<Animation dt=\"Bool\" v=\"true\"/>"
                           "<Audio dt=\"Bool\" v=\"1\" UID=\"1\"/>"
                           "<MergeMode dt=\"Enum\" v=\"0\" enumItem_0=\"ADD\" enumItem_1=\"Extra\" "
                           "enumItem_3=\"Skipped\" enumSelected=\"Extra\"/>"
                           "</IncludeGrp>"
                           "<PlugInGrp><PlugInUIWidth dt=\"Integer\" v=\"99999999999999\" min=\"-5\" max=\"abc\"/>"
                           "<PresetSelected v=\"plain text\"/></PlugInGrp>"
                           "<AdvOptGrp><UnitsGrp><UnitsScale dt=\"Number\" v=\"nan\"/>"
                           "<MasterScale dt=\"Number\" v=\"2.5\"/></UnitsGrp></AdvOptGrp>"
                           "<StatisticsGrp><Statistics dt=\"Statistics\" v=\"ignored\"/></StatisticsGrp>"
                           "</Import>"));
    ZozProperty include = mSettings->GetProperty("Import|IncludeGrp");
    // Only "1" is true or sets a flag.
    EXPECT_FALSE(include.GetFlag(kHidden));
    EXPECT_STREQ(mSettings->GetLanguageLabel(include).Buffer(), "Inclure");
    EXPECT_STREQ(mSettings->GetLanguageLabel(mSettings->GetProperty("Import")).Buffer(), "Importer");
    EXPECT_FALSE(mSettings->GetBoolProp("Import|IncludeGrp|Animation", true));
    EXPECT_TRUE(mSettings->GetBoolProp("Import|IncludeGrp|Audio", false));
    EXPECT_TRUE(mSettings->GetProperty("Import|IncludeGrp|Audio").GetFlag(kDisabled));
    // "ADD" is already an item ignoring case; items stop at the first missing index.
    ZozProperty merge = mSettings->GetProperty("Import|IncludeGrp|MergeMode");
    // Three items were there before. "ADD" matches one of them, "Extra" is appended as index 3,
    // and the missing enumItem_2 ends the list before "Skipped", which makes four.
    EXPECT_EQ(merge.GetEnumCount(), 4);
    EXPECT_STREQ(merge.GetEnumValue(3), "Extra");
    // The text in enumSelected wins over the number: v is "0", yet the selection becomes 3, the
    // place "Extra" was given in this tree.
    EXPECT_EQ(mSettings->GetEnumProp("Import|IncludeGrp|MergeMode", -1), 3);
    // Out-of-range integers saturate; text that is no number leaves the limit at 0.
    EXPECT_EQ(mSettings->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 2147483647);
    EXPECT_EQ(mSettings->GetProperty("Import|PlugInGrp|PlugInUIWidth").GetMinLimit(), -5.0);
    EXPECT_STREQ(mSettings->GetStringProp("Import|PlugInGrp|PresetSelected", ZozString()).Buffer(), "plain text");
    // A value that is no finite number is refused.
    EXPECT_EQ(mSettings->GetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", 0.0), 1.0);
    EXPECT_EQ(mSettings->GetDoubleProp("Import|AdvOptGrp|UnitsGrp|MasterScale", 0.0), 2.5);
    // An element whose dt is Statistics passes no value on, so the text "ignored" must not show up
    // here.
    EXPECT_STREQ(mSettings->GetStringProp("Import|StatisticsGrp|Statistics", ZozString("x")).Buffer(), "");
}

TEST_F(ZozIOSettingsTest, PresetsNeverCreateSettings)
{
    // Unknown names are skipped with all they contain, and loose text and XML comments between
    // elements are passed over. None of it makes the read fail.
    ASSERT_TRUE(ReadPreset("<Import><NoSuchGroup><Deep v=\"1\"/></NoSuchGroup>"
                           "<IncludeGrp><Unknown dt=\"Bool\" v=\"1\"/>text<!-- c --></IncludeGrp></Import>"));
    EXPECT_FALSE(mSettings->GetProperty("Import|NoSuchGroup").IsValid());
    EXPECT_FALSE(mSettings->GetProperty("Import|IncludeGrp|Unknown").IsValid());
    // A root that names no settings path changes nothing and still succeeds.
    ASSERT_TRUE(ReadPreset("<Elsewhere><IncludeGrp UIH=\"1\"/></Elsewhere>"));
    EXPECT_FALSE(mSettings->GetProperty("Import|IncludeGrp").GetFlag(kHidden));
    // Deep nesting below a known group is walked without recursion and ignored.
    std::string deep = "<Import><IncludeGrp>";
    for (int i = 0; i < 200; ++i)
        deep += "<Animation>";
    for (int i = 0; i < 200; ++i)
        deep += "</Animation>";
    deep += "</IncludeGrp></Import>";
    EXPECT_TRUE(ReadPreset(deep));
}

TEST_F(ZozIOSettingsTest, UnreadablePresetsFail)
{
    EXPECT_FALSE(mSettings->ReadXMLFile(ZozString(At("missing.xml").c_str())));
    // An empty file, elements left open and text that is not XML must each be reported as a
    // failure.
    EXPECT_FALSE(ReadPreset(""));
    EXPECT_FALSE(ReadPreset("<Import><IncludeGrp>"));
    EXPECT_FALSE(ReadPreset("not xml at all"));
    // Either outcome of the read passes, refusal or success. What must not happen is a read that
    // succeeds and puts the contents of the file named by the entity into the label.
    EXPECT_FALSE(ReadPreset("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                            "<Import lbENU=\"&e;\"/>") &&
                 mSettings->GetLanguageLabel(mSettings->GetProperty("Import")).Find("root") >= 0);
}

// Deleting the infos of a subtree reaches every property below it, at any depth, and nothing outside it.
TEST_F(ZozIOSettingsTest, DeletingInfosOfASubtreeLeavesTheRest)
{
    ZozProperty group = mSettings->GetProperty("Import|IncludeGrp");
    ZozProperty deep = mSettings->GetProperty("Import|IncludeGrp|Animation|ExtraGrp");
    ZozProperty outside = mSettings->GetProperty("Import|AdvOptGrp");
    ASSERT_TRUE(group.IsValid() && deep.IsValid() && outside.IsValid());
    // The info must exist beforehand, or finding none after the deletion would prove nothing.
    ASSERT_NE(mSettings->GetPropInfo(deep), nullptr);
    mSettings->DeleteAllPropInfo(group);
    // The group's own info goes too. It is checked apart because the walk below starts at the
    // first descendant and never visits the top.
    EXPECT_EQ(mSettings->GetPropInfo(group), nullptr);
    const ZozPropertyHandle& top = group.GetPropertyHandle();
    int below = 0;
    // The next handle is asked of top and not of the current handle, which keeps the walk inside
    // this subtree and ends it with an invalid handle.
    for (ZozPropertyHandle handle = top.GetFirstDescendent(); handle.Valid(); handle = top.GetNextDescendent(handle)) {
        EXPECT_EQ(mSettings->GetPropInfo(ZozProperty(handle)), nullptr);
        ++below;
    }
    // Guards against a walk that visits nothing and so passes without checking a single property.
    EXPECT_GT(below, 2);
    EXPECT_NE(mSettings->GetPropInfo(outside), nullptr);
    EXPECT_NE(mSettings->GetPropInfo(mSettings->GetProperty("Export")), nullptr);
}

TEST_F(ZozIOSettingsTest, SubtreeAndWholeTreePresetsReadBackInTheirPlace)
{
    // Each case is one way to write a preset, with the element its file must start from. The
    // trailing space in the element keeps a longer name from matching.
    struct Case
    {
        const char* mName;
        const char* mSubtree; // null: the whole tree
        const char* mRootElement;
    };
    const Case cases[] = {{"subtree", "Import|IncludeGrp|Animation", "<Animation "}, {"whole", nullptr, "<IOSRoot "}};
    const char* const kSetting = "Import|IncludeGrp|Animation|ExtraGrp|Markers";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        std::string path = At(std::string(c.mName) + ".xml");
        const bool original = mSettings->GetBoolProp(kSetting, false);
        // The file gets the opposite of the current value, and the tree is set back before the
        // read. Only the read itself can then bring the opposite value in.
        mSettings->SetBoolProp(kSetting, !original);
        ASSERT_TRUE(c.mSubtree ? mSettings->WriteXmlPropToFile(ZozString(path.c_str()), ZozString(c.mSubtree))
                               : mSettings->WriteXMLFile(ZozString(path.c_str())));
        const std::string text = ReadFile(path);
        EXPECT_NE(text.find(c.mRootElement), std::string::npos) << text.substr(0, 200);
        // Only a subtree file states its path. Several groups hold an Animation, so the element
        // name alone would not say where the values belong; a whole tree needs no such hint.
        EXPECT_EQ(text.find(" path=\"") != std::string::npos, c.mSubtree != nullptr);
        if (c.mSubtree)
            EXPECT_NE(text.find(std::string("path=\"") + c.mSubtree + "\""), std::string::npos);

        mSettings->SetBoolProp(kSetting, original);
        ASSERT_TRUE(mSettings->ReadXMLFile(ZozString(path.c_str())));
        EXPECT_EQ(mSettings->GetBoolProp(kSetting, original), !original);
        // Puts the value back so that the next case starts from the same tree.
        mSettings->SetBoolProp(kSetting, original);
    }
}

namespace {

// Everything a settings tree holds for one property, as text, walking the whole tree in order.
std::string DescribeTree(ZozIOSettings& settings)
{
    std::string text;
    const ZozPropertyHandle& root = settings.mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        text += property.GetHierarchicalName().Buffer();
        text += "|" + std::string(property.GetLabel().Buffer()) + "|" + property.GetPropertyDataType().GetName();
        text += "|" + std::to_string(unsigned(property.GetFlags())) + "/" +
                std::to_string(unsigned(property.GetValueInheritType()));
        ZozString value;
        // A property whose value cannot be read as text gets no "=" part, which keeps it distinct
        // from one that holds an empty value.
        if (property.Get(&value, eZozString))
            text += "=" + std::string(value.Buffer());
        if (property.HasMinLimit() || property.HasMaxLimit())
            text += "[" + std::to_string(property.GetMinLimit()) + "," + std::to_string(property.GetMaxLimit()) + "]";
        for (int i = 0; i < property.GetEnumCount(); ++i)
            text += std::string("~") + property.GetEnumValue(i);
        text += "#" + std::string(settings.GetLanguageLabel(property).Buffer()) + "\n";
    }
    return text;
}

} // namespace

// Later settings objects copy the tree the first one built, in this manager and in the next ones: each copy
// holds what building it would give, and prop infos of its own.
TEST_F(ZozIOSettingsTest, LaterSettingsHoldTheTreeTheFirstOneBuilt)
{
    // Built the long way: nothing kept.
    mSettings->Destroy();
    ZozIOSettings::DropKeptCatalogue();
    mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    const std::string built = DescribeTree(*mSettings);
    // Two nearly empty trees would also compare equal, so the reference must hold more than 150
    // properties.
    ASSERT_GT(std::count(built.begin(), built.end(), '\n'), 150);
    ZozIOSettings* second = ZozIOSettings::Create(mManager, "IOSRoot");
    EXPECT_EQ(DescribeTree(*second), built);
    ZozProperty option = second->GetProperty("Import|AdvOptGrp|FileFormat|Zoz|Animation");
    ASSERT_TRUE(option.IsValid());
    EXPECT_NE(second->GetPropInfo(option),
              mSettings->GetPropInfo(mSettings->GetProperty("Import|AdvOptGrp|FileFormat|Zoz|Animation")));
    // A change to one object stays in it.
    second->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Animation", false);
    second->SetLanguageLabel(option, ZozString("Moves"));
    EXPECT_EQ(DescribeTree(*mSettings), built);
    second->Destroy();

    // The kept tree must outlive the manager it was built in. The new manager goes into mManager
    // so that TearDown destroys the right one.
    mManager->Destroy();
    mManager = ZozManager::Create();
    mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    EXPECT_EQ(DescribeTree(*mSettings), built);
}

// A change to one manager's settings reaches no other manager's, whichever manager was made first and whichever
// searched for the option first.
TEST_F(ZozIOSettingsTest, AChangeStaysInItsManager)
{
    const char* const kOption = "Import|AdvOptGrp|FileFormat|Zoz|Animation";
    const char* const kFolder = "Import|IncludeGrp|EmbedTexture|ExtractFolder";
    const std::string built = DescribeTree(*mSettings);
    for (bool mineFirst : {true, false}) {
        for (bool changeMine : {true, false}) {
            ZozManager* first = ZozManager::Create();
            ZozManager* second = ZozManager::Create();
            ZozIOSettings* a = ZozIOSettings::Create(first, "IOSRoot");
            ZozIOSettings* b = ZozIOSettings::Create(second, "IOSRoot");
            // The first manager's settings change when the two loop values are equal, the second's
            // when they differ: true and true picks a, true and false picks b.
            ZozIOSettings* changed = changeMine == mineFirst ? a : b;
            ZozIOSettings* untouched = changed == a ? b : a;
            // In these rounds the tree is walked in full before it is changed; in the others the
            // change comes without that walk, so both orders are covered.
            if (mineFirst == changeMine)
                EXPECT_EQ(DescribeTree(*changed), built);
            const bool was = changed->GetBoolProp(kOption, false);
            changed->SetBoolProp(kOption, !was);
            changed->SetStringProp(kFolder, ZozString("elsewhere"));
            // Each fallback is the opposite of the value expected, so an option that is not found
            // fails the check instead of slipping through.
            EXPECT_EQ(changed->GetBoolProp(kOption, was), !was);
            EXPECT_EQ(untouched->GetBoolProp(kOption, !was), was);
            EXPECT_STRNE(untouched->GetStringProp(kFolder, ZozString()).Buffer(), "elsewhere");
            // Comparing the whole tree also catches a change that leaked into some other setting.
            // The next check makes sure the change really shows in the text.
            EXPECT_EQ(DescribeTree(*untouched), built) << mineFirst << changeMine;
            EXPECT_NE(DescribeTree(*changed), built);
            first->Destroy();
            second->Destroy();
        }
    }
}

// A manager made in another thread while this one searches its own settings holds the whole tree, and finds
// every option in it.
TEST_F(ZozIOSettingsTest, AManagerInAnotherThreadHoldsTheWholeTree)
{
    const std::string built = DescribeTree(*mSettings);
    std::vector<std::string> paths;
    const ZozPropertyHandle& root = mSettings->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid(); handle = root.GetNextDescendent(handle))
        paths.push_back(ZozProperty(handle).GetHierarchicalName().Buffer());
    // Skips the 8 characters of "IOSRoot|" when the path starts with them, because a search from
    // the root handle begins below the root. The result points into the given string, which must
    // stay alive while it is used.
    auto Relative = [](const std::string& path) { return path.c_str() + (path.rfind("IOSRoot|", 0) == 0 ? 8 : 0); };
    // Each tree's answers: the id a search of the tree itself gives, for every path.
    auto answers = [&paths, &Relative](ZozIOSettings& settings, bool byPath) {
        std::vector<int> ids;
        const ZozPropertyHandle& own = settings.mRootProperty.GetPropertyHandle();
        for (const std::string& path : paths) {
            const ZozPropertyHandle found =
                byPath ? settings.GetProperty(path.c_str()).GetPropertyHandle() : own.Find(Relative(path), "|", true);
            // Ids mean something only within one page, so a handle from another tree counts as -1
            // even if its id happens to match.
            ids.push_back(found.GetPage() == own.GetPage() ? found.GetId() : -1);
        }
        return ids;
    };
    const std::vector<int> expected = answers(*mSettings, false);
    const int kRounds = 20;
    // All results have their place before the thread starts, and the worker writes only to these
    // vectors. This thread does not read them until after the join, so no lock is needed.
    std::vector<std::string> seen(kRounds);
    std::vector<std::vector<int>> found(kRounds), searched(kRounds);
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            ZozManager* other = ZozManager::Create();
            ZozIOSettings* theirs = ZozIOSettings::Create(other, "IOSRoot");
            // The lookup by path comes first, so it is the first search the new tree sees. The
            // direct search then gives this same tree's ids to compare with.
            found[i] = answers(*theirs, true);
            searched[i] = answers(*theirs, false);
            seen[i] = DescribeTree(*theirs);
            other->Destroy();
        }
    });
    // Runs alongside the worker's creating and destroying of managers; this tree's answers must
    // stay the same throughout.
    for (int i = 0; i < kRounds; ++i)
        EXPECT_EQ(answers(*mSettings, true), expected);
    worker.join();
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(seen[i], built) << i;
        EXPECT_EQ(found[i], searched[i]) << i;
    }
}

// A settings object that runs out of memory at any step, while the catalogue is kept or while it is copied from
// the kept one, leaves nothing half made: the next object holds the whole tree, and nothing leaks.
TEST_F(ZozIOSettingsTest, RunningOutOfMemoryLeavesTheCatalogueWhole)
{
    mSettings->Destroy();
    ZozIOSettings::DropKeptCatalogue();
    mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    const std::string built = DescribeTree(*mSettings);
    for (bool keeping : {true, false}) {
        int failures = 0;
        // Round n makes the nth allocation fail, so the rounds step through Create one allocation
        // at a time. The loop ends at the first round in which Create finishes without reaching
        // the failing one.
        for (int n = 1;; ++n) {
            // Without a kept catalogue Create has to build and keep one, so failures hit that
            // path. In the second pass the catalogue stays and failures hit the copying.
            if (keeping)
                ZozIOSettings::DropKeptCatalogue();
            ZozIOSettings* settings = nullptr;
            bool fired = false;
            {
                zudavi_test::ScopedFailingAllocator failing(n);
                try {
                    settings = ZozIOSettings::Create(mManager, "IOSRoot");
                } catch (const std::bad_alloc&) {
                    settings = nullptr;
                }
                fired = failing.Fired();
                // Disarmed before the block ends, and the result is copied out first, because the
                // checks after it allocate memory themselves and must not be made to fail.
                failing.Disarm();
            }
            if (settings) {
                // Made whole: either past its last allocation, or the failed one was one it can do without.
                EXPECT_EQ(DescribeTree(*settings), built) << "failing allocation " << n;
                settings->Destroy();
                if (!fired)
                    break;
                continue;
            }
            ++failures;
            // Made with allocation working again and without dropping anything first, so a
            // half-made catalogue left by the failed attempt would show up here as a different
            // tree.
            ZozIOSettings* next = ZozIOSettings::Create(mManager, "IOSRoot");
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(DescribeTree(*next), built) << "failing allocation " << n;
            next->Destroy();
        }
        // Shows that the failing allocator really struck inside Create many times; otherwise the
        // loop could end early and pass without testing anything.
        EXPECT_GT(failures, 100) << (keeping ? "keeping" : "copying");
    }
}
