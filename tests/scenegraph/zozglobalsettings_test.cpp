/*
 * Checks the global settings object: its fixed list of properties, the fallback from its own time
 * mode and protocol to the global ones, the limits applied when raw properties are read back, and
 * the time markers. Markers are stored as text in child properties named by their index, so many
 * checks compare the typed calls with the raw text. Setters often store what they are given and
 * the getters resolve it, which is why tests write a property directly and then ask a getter.
 * Copying and cloning are checked last, with markers on both sides.
 */
#include "zudavi/scenegraph/zozglobalsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/time_state.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

class ZozGlobalSettingsTest : public zudavi_test::TimeStateTest
{
protected:
    void SetUp() override
    {
        // The base set up comes first and its tear down last, so the manager and its objects live
        // entirely inside the time state the base looks after.
        TimeStateTest::SetUp();
        mManager = ZozManager::Create();
        mSettings = ZozGlobalSettings::Create(mManager, "GlobalSettings");
    }
    void TearDown() override
    {
        mManager->Destroy();
        TimeStateTest::TearDown();
    }

    // Reaches the raw text behind a marker, by its index written as a name. The result is invalid
    // when there is no such child, which tests use to show that nothing was created.
    ZozProperty Marker(const char* name)
    {
        return ZozProperty(mSettings->TimeMarkers.GetPropertyHandle().Find(name, true));
    }
    ZozGlobalSettings::TimeMarker MarkerOf(const char* name, int64_t ticks, bool loop)
    {
        ZozGlobalSettings::TimeMarker marker;
        marker.mName = name;
        marker.mTime = ZozTime(ticks);
        marker.mLoop = loop;
        return marker;
    }

    ZozManager* mManager = nullptr;
    ZozGlobalSettings* mSettings = nullptr;
};

// The position in the returned list is the number stored in the property, so comparing whole lists
// fixes the numbering as well as the labels.
std::vector<std::string> EnumLabels(const ZozProperty& property)
{
    std::vector<std::string> labels;
    for (int i = 0; i < property.GetEnumCount(); ++i)
        labels.push_back(property.GetEnumValue(i));
    return labels;
}

} // namespace

TEST_F(ZozGlobalSettingsTest, TwentyPropertiesInOrder)
{
    // One expected property. The type is kept as a pointer to the library's own type object and
    // compared by value in the loop.
    struct Row
    {
        const char* name;
        const ZozDataType* type;
        const char* value; // the default as text, read through a string conversion
        int flags;
    };
    // A null value means that the row's default is not compared in the loop. The doubles, the
    // times and the colour are checked once the walk is over.
    const Row kRows[] = {
        {"UpAxis", &ZozIntDT, "1", 1},
        {"UpAxisSign", &ZozIntDT, "1", 1},
        {"FrontAxis", &ZozIntDT, "2", 1},
        {"FrontAxisSign", &ZozIntDT, "1", 1},
        {"CoordAxis", &ZozIntDT, "0", 1},
        {"CoordAxisSign", &ZozIntDT, "1", 1},
        {"OriginalUpAxis", &ZozIntDT, "-1", 1},
        {"OriginalUpAxisSign", &ZozIntDT, "1", 1},
        {"UnitScaleFactor", &ZozDoubleDT, nullptr, 1},
        {"OriginalUnitScaleFactor", &ZozDoubleDT, nullptr, 1},
        {"AmbientColor", &ZozColor3DT, nullptr, 1},
        {"DefaultCamera", &ZozStringDT, "Producer Perspective", 1},
        {"TimeMode", &ZozEnumDT, "0", 1},
        {"TimeProtocol", &ZozEnumDT, "2", 1},
        {"SnapOnFrameMode", &ZozEnumDT, "0", 1},
        {"TimeSpanStart", &ZozTimeDT, nullptr, 1},
        {"TimeSpanStop", &ZozTimeDT, nullptr, 1},
        {"CustomFrameRate", &ZozDoubleDT, nullptr, 1},
        {"TimeMarker", &ZozCompoundDT, nullptr, 0},
        {"CurrentTimeMarker", &ZozIntDT, "-1", 1},
    };
    // The second pass uses another object from the same manager, so properties that are set up
    // correctly only for the first instance would be noticed.
    for (int pass = 0; pass < 2; ++pass) {
        ZozGlobalSettings* settings = pass == 0 ? mSettings : ZozGlobalSettings::Create(mManager, "second");
        ZozPropertyHandle child = settings->mRootProperty.GetPropertyHandle().GetChild();
        int index = 0;
        for (const Row& row : kRows) {
            // Ends the test when the object has fewer properties than the table, before an invalid
            // handle is used.
            ASSERT_TRUE(child.Valid()) << index;
            ZozProperty property(child);
            EXPECT_STREQ(property.GetNameAsCStr(), row.name) << index;
            EXPECT_EQ(property.GetPropertyDataType(), *row.type) << row.name;
            EXPECT_EQ(int(property.GetFlags()), row.flags) << row.name;
            if (row.type == &ZozIntDT || row.type == &ZozEnumDT) {
                int value = 0;
                // Enumerations are read as integers too, so both kinds share this branch and are
                // compared as text.
                property.Get(&value, eZozInt);
                EXPECT_EQ(std::to_string(value), row.value) << row.name;
            } else if (row.type == &ZozStringDT) {
                EXPECT_STREQ(property.Get<ZozString>().Buffer(), row.value) << row.name;
            }
            child = child.GetSibling();
            ++index;
        }
        // No sibling may be left after the twentieth row.
        EXPECT_FALSE(child.Valid());
        EXPECT_EQ(settings->UnitScaleFactor.Get(), 1.0);
        EXPECT_EQ(settings->OriginalUnitScaleFactor.Get(), 1.0);
        EXPECT_EQ(settings->AmbientColor.Get()[1], 0.0);
        EXPECT_EQ(settings->TimeSpanStart.Get().Get(), 0);
        EXPECT_EQ(settings->TimeSpanStop.Get().Get(), 141120000);
        EXPECT_EQ(settings->CustomFrameRate.Get(), -1.0);
        EXPECT_EQ(settings->TimeMarkers.GetLabel(), ZozString(""));
    }
    // The positions explain the numbers used by the fallback test: Frames30 is 6, PAL is 10,
    // Frames24 is 11 and Custom is 14.
    EXPECT_EQ(
        EnumLabels(mSettings->TimeMode),
        (std::vector<std::string>{"Default", "Frames120", "Frames100", "Frames60", "Frames50", "Frames48", "Frames30",
                                  "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame", "PAL", "Frames24", "Frames1000",
                                  "Film_FullFrame", "Custom", "Frames96", "Frames72", "Frames5994", "TimeModeCount"}));
    EXPECT_EQ(EnumLabels(mSettings->TimeProtocol),
              (std::vector<std::string>{"SMPTE", "FrameCount", "DefaultProtocol"}));
    EXPECT_EQ(EnumLabels(mSettings->SnapOnFrameMode),
              (std::vector<std::string>{"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame"}));
}

TEST_F(ZozGlobalSettingsTest, FreshSettings)
{
    EXPECT_EQ(mSettings->GetOriginalUpAxis(), -1);
    EXPECT_EQ(mSettings->GetSystemUnit().GetScaleFactor(), 1.0);
    EXPECT_EQ(mSettings->GetAxisSystem(), ZozAxisSystem::Zedirozizovuz);
    EXPECT_EQ(mSettings->GetCustomFrameRate(), -1.0);
    EXPECT_EQ(mSettings->GetCurrentTimeMarker(), -1);
    EXPECT_EQ(mSettings->GetTimeMarkerCount(), 0);
    EXPECT_STREQ(mSettings->GetDefaultCamera().Buffer(), "Producer Perspective");
    EXPECT_FALSE(mSettings->SetDefaultCamera(nullptr));
    // No camera of this name was created; here the name is stored without looking for one.
    EXPECT_TRUE(mSettings->SetDefaultCamera("Camera1"));
    EXPECT_STREQ(mSettings->GetDefaultCamera().Buffer(), "Camera1");
}

TEST_F(ZozGlobalSettingsTest, TimeFallbacks)
{
    // Shared by the three tables below. In the last one expected is not a mode but tells whether
    // the custom rate is returned.
    struct Case
    {
        int mode;
        int globalMode;
        int expected;
    };
    // Mode 0 means that the object has no choice of its own. {0, 10} then gives the global 10, {0,
    // 0} ends at 6, and {11, 10} keeps the object's own 11.
    const Case kModes[] = {{0, 0, 6}, {0, 10, 10}, {11, 10, 11}, {14, 0, 14}};
    for (const Case& c : kModes) {
        ZozTime::SetGlobalTimeMode(ZozTime::EMode(c.globalMode));
        mSettings->SetTimeMode(ZozTime::EMode(c.mode));
        EXPECT_EQ(mSettings->GetTimeMode(), c.expected) << c.mode << " " << c.globalMode;
    }
    // The same scheme for protocols, with 2 as the value that defers: {2, 0} takes the global 0,
    // {2, 2} ends at 1, and {0, 1} keeps its own 0.
    const Case kProtocols[] = {{2, 2, 1}, {2, 0, 0}, {0, 1, 0}, {1, 2, 1}};
    for (const Case& c : kProtocols) {
        ZozTime::gsGlobalTimeProtocol = c.globalMode;
        mSettings->SetTimeProtocol(ZozTime::EProtocol(c.mode));
        EXPECT_EQ(mSettings->GetTimeProtocol(), c.expected) << c.mode << " " << c.globalMode;
    }
    // Set once and kept stored for the whole table; the getter decides each time whether to give
    // it out.
    mSettings->SetCustomFrameRate(12.5);
    // The rate is returned when the mode after the fallback is 14. {0, 14} gets there through the
    // global mode and returns 12.5, while in {6, 14} the object's own 6 wins and the getter
    // returns -1.
    const Case kRates[] = {{14, 0, 1}, {0, 14, 1}, {0, 6, 0}, {6, 14, 0}};
    for (const Case& c : kRates) {
        ZozTime::SetGlobalTimeMode(ZozTime::EMode(c.globalMode));
        mSettings->SetTimeMode(ZozTime::EMode(c.mode));
        EXPECT_EQ(mSettings->GetCustomFrameRate(), c.expected ? 12.5 : -1.0) << c.mode << " " << c.globalMode;
    }
}

TEST_F(ZozGlobalSettingsTest, AxesUnitsAndColour)
{
    // Written straight to the properties, as a file could hold them. The getter has to turn an
    // axis of 5 into 0 and a sign of 0 into 1.
    mSettings->UpAxis.Set(5);
    mSettings->UpAxisSign.Set(0);
    ZozAxisSystem read = mSettings->GetAxisSystem();
    EXPECT_EQ(read.GetUpAxis(), 0);
    EXPECT_EQ(read.GetUpSign(), 1);
    // Just the direction of a sign value counts: -7 is read as -1.
    mSettings->FrontAxisSign.Set(-7);
    EXPECT_EQ(mSettings->GetAxisSystem().GetFrontSign(), -1);

    mSettings->SetAxisSystem(ZozAxisSystem::VomadiZUp);
    EXPECT_EQ(mSettings->UpAxis.Get(), 2);
    EXPECT_EQ(mSettings->FrontAxisSign.Get(), -1);
    EXPECT_EQ(mSettings->GetAxisSystem(), ZozAxisSystem::VomadiZUp);
    mSettings->SetOriginalUpAxis(ZozAxisSystem::VomadiZUp);
    EXPECT_EQ(mSettings->GetOriginalUpAxis(), 2);
    // The axes are 0 to 2, so the getter reports a stored 3 as -1, the same answer as for settings
    // where none was set.
    mSettings->OriginalUpAxis.Set(3);
    EXPECT_EQ(mSettings->GetOriginalUpAxis(), -1);

    // The scale factor of 100 is stored, but the multiplier of 2 is not: the unit that comes back
    // has a multiplier of 1.
    mSettings->SetSystemUnit(ZozSystemUnit(100.0, 2.0));
    EXPECT_EQ(mSettings->GetSystemUnit().GetScaleFactor(), 100.0);
    EXPECT_EQ(mSettings->GetSystemUnit().GetMultiplier(), 1.0);
    mSettings->SetOriginalSystemUnit(ZozSystemUnit(2.54, 1.0));
    EXPECT_EQ(mSettings->GetOriginalSystemUnit().GetScaleFactor(), 2.54);

    // Each channel is limited to the range 0 to 1 on reading, so 2.0 becomes 1 and -1.0 becomes 0.
    // The property has three channels, and alpha comes back as 1.
    mSettings->AmbientColor.Set(ZozDouble3(2.0, 0.5, -1.0));
    ZozColor color = mSettings->GetAmbientColor();
    EXPECT_EQ(color.mRed, 1.0);
    EXPECT_EQ(color.mGreen, 0.5);
    EXPECT_EQ(color.mBlue, 0.0);
    EXPECT_EQ(color.mAlpha, 1.0);

    ZozTimeSpan span(ZozTime(5), ZozTime(10));
    mSettings->SetTimelineDefaultTimeSpan(span);
    ZozTimeSpan back;
    mSettings->GetTimelineDefaultTimeSpan(back);
    EXPECT_EQ(back.GetStart().Get(), 5);
    EXPECT_EQ(back.GetStop().Get(), 10);
    mSettings->SetSnapOnFrameMode(ZozGlobalSettings::ePlayOnFrame);
    EXPECT_EQ(mSettings->GetSnapOnFrameMode(), ZozGlobalSettings::ePlayOnFrame);
}

TEST_F(ZozGlobalSettingsTest, MarkersAreStoredAsText)
{
    ZozStatus status;
    ASSERT_TRUE(mSettings->AddTimeMarker(MarkerOf("A", 0, true), &status));
    ASSERT_TRUE(mSettings->AddTimeMarker(MarkerOf("B", 282240000, false), &status));
    // The text is the name, the ticks and the loop flag as 1 or 0, joined by bars.
    EXPECT_STREQ(Marker("0").Get<ZozString>().Buffer(), "A|0|1");
    EXPECT_STREQ(Marker("1").Get<ZozString>().Buffer(), "B|282240000|0");
    EXPECT_EQ(mSettings->GetTimeMarkerCount(), 2);
    ZozGlobalSettings::TimeMarker b = mSettings->GetTimeMarker(1, &status);
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    EXPECT_STREQ(b.mName.Buffer(), "B");
    EXPECT_EQ(b.mTime.Get(), 282240000);
    EXPECT_FALSE(b.mLoop);
    EXPECT_TRUE(mSettings->GetTimeMarker(0).mLoop);
    // Index 2 equals the count, the first one out of range.
    mSettings->GetTimeMarker(2, &status);
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_FALSE(mSettings->ReplaceTimeMarker(2, MarkerOf("C", 1, false), &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    // A refused replacement must not leave a new child behind.
    EXPECT_FALSE(Marker("2").IsValid());
    EXPECT_FALSE(mSettings->ReplaceTimeMarker(-1, MarkerOf("C", 1, false), &status));
    EXPECT_TRUE(mSettings->ReplaceTimeMarker(0, MarkerOf("Start", 141120000, false), &status));
    EXPECT_STREQ(Marker("0").Get<ZozString>().Buffer(), "Start|141120000|0");
    // A name may hold bars: the two last ones separate the fields.
    ASSERT_TRUE(mSettings->AddTimeMarker(MarkerOf("a|b", -5, true)));
    // The stored text is a|b|-5|1. Splitting at the last two bars gives the name a|b and the ticks
    // -5; splitting from the left would take b for the ticks.
    ZozGlobalSettings::TimeMarker barred = mSettings->GetTimeMarker(2);
    EXPECT_STREQ(barred.mName.Buffer(), "a|b");
    EXPECT_EQ(barred.mTime.Get(), -5);

    // Allowed values run from -1, meaning no current marker, to the count less one. With three
    // markers 2 is accepted, while 3 and -2 are refused.
    EXPECT_TRUE(mSettings->SetCurrentTimeMarker(2, &status));
    EXPECT_FALSE(mSettings->SetCurrentTimeMarker(3, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_FALSE(mSettings->SetCurrentTimeMarker(-2, &status));
    mSettings->RemoveAllTimeMarkers();
    EXPECT_EQ(mSettings->GetTimeMarkerCount(), 0);
    // The current marker was 2. Removing the markers also resets it, as it would otherwise point
    // to one that is gone.
    EXPECT_EQ(mSettings->GetCurrentTimeMarker(), -1);
    EXPECT_TRUE(mSettings->SetCurrentTimeMarker(-1, &status));
    EXPECT_FALSE(mSettings->SetCurrentTimeMarker(0, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
}

// Marker text comes from files: whatever it holds, the result is a record or status 1, never an undefined
// conversion.
TEST_F(ZozGlobalSettingsTest, MarkerTextFromAFile)
{
    // A raw text and what reading it must give. Where ok is false, the other fields are those of
    // an empty record.
    struct Case
    {
        const char* text;
        bool ok;
        const char* name;
        int64_t ticks;
        bool loop;
    };
    // Whole numbers are read exactly up to both ends of int64, and one step beyond fails.
    // Fractions are cut towards zero, so -2.9 gives -2; 1e300, nan and inf fail, while abc counts
    // as 0 ticks. The loop flag is a number that must equal 1: 01 is true, 2 is false. Two bars
    // and a non-empty last field are required, but the name may be empty.
    const Case kCases[] = {
        {"A|0|1", true, "A", 0, true},
        {"Max|9223372036854775807|0", true, "Max", INT64_MAX, false},
        {"Min|-9223372036854775808|0", true, "Min", INT64_MIN, false},
        {"Big|9223372036854775808|0", false, "", 0, false},
        {"Small|-9223372036854775809|0", false, "", 0, false},
        {"F|2.9|01", true, "F", 2, true},
        {"F|-2.9|2", true, "F", -2, false},
        {"E|1e300|1", false, "", 0, false},
        {"E|-1e19|1", false, "", 0, false},
        {"N|nan|1", false, "", 0, false},
        {"I|inf|1", false, "", 0, false},
        {"X|abc|1", true, "X", 0, true},
        {"X|9007199254740993|1", true, "X", 9007199254740993LL, true}, // exact above 2^53
        {"ab|", false, "", 0, false},
        {"abc", false, "", 0, false},
        {"abcd", false, "", 0, false},
        {"abc|d", false, "", 0, false},
        {"|5|0", true, "", 5, false},
        {"|5|", false, "", 0, false},
        {"L|1|99999999999999999999999", true, "L", 1, false},
    };
    // Creates the child named 0, whose text each case then overwrites.
    ASSERT_TRUE(mSettings->AddTimeMarker(MarkerOf("seed", 0, false)));
    for (const Case& c : kCases) {
        // Writes the property itself, as AddTimeMarker would always produce well-formed text.
        Marker("0").Set(ZozString(c.text));
        ZozStatus status;
        ZozGlobalSettings::TimeMarker marker = mSettings->GetTimeMarker(0, &status);
        EXPECT_EQ(status.GetCode(), c.ok ? ZozStatus::eSuccess : ZozStatus::eFailure) << c.text;
        EXPECT_STREQ(marker.mName.Buffer(), c.name) << c.text;
        EXPECT_EQ(marker.mTime.Get(), c.ticks) << c.text;
        EXPECT_EQ(marker.mLoop, c.loop) << c.text;
    }
    // A child that is missing gives the empty record without error.
    Marker("0").Destroy();
    ZozStatus status;
    EXPECT_STREQ(mSettings->GetTimeMarker(0, &status).mName.Buffer(), "");
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
}

TEST_F(ZozGlobalSettingsTest, CopyStoresTheResolvedMode)
{
    // The object's own mode stays at 0, so its getter answers with the global PAL.
    ZozTime::SetGlobalTimeMode(ZozTime::ePAL);
    ZozGlobalSettings* copy = ZozGlobalSettings::Create(mManager, "copy");
    mSettings->AddTimeMarker(MarkerOf("A", 10, true));
    mSettings->AddTimeMarker(MarkerOf("B", 20, false));
    mSettings->SetCurrentTimeMarker(1);
    mSettings->SetAxisSystem(ZozAxisSystem::DirectX);
    // Three old markers against two in the source: copying has to drop the surplus one as well as
    // overwrite the others.
    copy->AddTimeMarker(MarkerOf("old", 1, false));
    copy->AddTimeMarker(MarkerOf("old", 2, false));
    copy->AddTimeMarker(MarkerOf("old", 3, false));
    copy->Copy(*mSettings);
    // The raw property is read here, not the getter. It holds PAL itself, so the copy no longer
    // follows later changes of the global mode.
    EXPECT_EQ(copy->TimeMode.Get(), ZozTime::ePAL);
    EXPECT_EQ(copy->GetTimeMarkerCount(), 2);
    EXPECT_STREQ(copy->GetTimeMarker(1).mName.Buffer(), "B");
    EXPECT_EQ(copy->GetCurrentTimeMarker(), 1);
    EXPECT_EQ(copy->GetAxisSystem(), ZozAxisSystem::DirectX);
    EXPECT_FALSE(Marker("2").IsValid());
}

TEST_F(ZozGlobalSettingsTest, ClonesCarryMarkersAndAxes)
{
    mSettings->AddTimeMarker(MarkerOf("A", 10, true));
    mSettings->AddTimeMarker(MarkerOf("B", 20, false));
    mSettings->SetCurrentTimeMarker(1);
    mSettings->SetAxisSystem(ZozAxisSystem::VomadiZUp);
    // Both kinds of clone have to give the same values, and the source must look the same in the
    // second round.
    for (ZozObject::ECloneType type : {ZozObject::eDeepClone, ZozObject::eReferenceClone}) {
        ZozObject* object = mSettings->Clone(type);
        ASSERT_NE(object, nullptr) << type;
        // Relies on Clone returning an object of the source's own class.
        ZozGlobalSettings* clone = static_cast<ZozGlobalSettings*>(object);
        EXPECT_EQ(clone->GetTimeMarkerCount(), 2) << type;
        EXPECT_STREQ(clone->GetTimeMarker(1).mName.Buffer(), "B") << type;
        EXPECT_EQ(clone->GetCurrentTimeMarker(), 1) << type;
        EXPECT_EQ(clone->GetAxisSystem(), ZozAxisSystem::VomadiZUp) << type;
        // The source keeps its markers, also when the clone drops its own.
        clone->RemoveAllTimeMarkers();
        EXPECT_EQ(mSettings->GetTimeMarkerCount(), 2) << type;
        EXPECT_STREQ(mSettings->GetTimeMarker(0).mName.Buffer(), "A") << type;
        // Each clone is destroyed before the next one is made.
        object->Destroy();
    }
}
