/*
 * Builds the tree of default import and export options from one constant table, in which each row
 * describes one property. FillStep walks the table for one step, looks up each row's parent by
 * path and hands the row to AddRow, which turns the kind into a data type, creates the property
 * through ZozIOSettings and then adds flags and enumeration items. The ZozManager members and the
 * two functions at the end are the entry points and run whole steps. Order matters: parents stand
 * before their children in the table, and group steps run before the steps that build on them,
 * because a row whose parent is missing is dropped silently.
 */
#include "zudavi/fileio/zoziosettingscatalogue.h"

#include <strings.h>

#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozsystemunit.h"

namespace zudavi {

namespace {

// Which fill step creates a row.
enum EStep : unsigned char {
    // Makes the Import root, so it has to run before the other import steps, whose parent paths
    // all begin there.
    eImportGroups,
    // Its rows hang below groups of the previous step or below rows this step made earlier:
    // ExtraGrp is created under Animation first, and Take and TimeLine then go into ExtraGrp.
    eImportAdd,
    // Holds a single row, the hidden FileFormat group under which the reader's group is placed.
    eImportReadWrite,
    // Makes the Export root. No export row has a parent on the import side, so either direction
    // can be filled without the other.
    eExportGroups,
    eExportAdd,
    eExportReadWrite,
    // Needs Import|AdvOptGrp|FileFormat, which eImportReadWrite creates; without it none of these
    // rows is added.
    eZozReader,
    // Its group hangs directly under Export|AdvOptGrp and not under FileFormat, so eExportGroups
    // is the one step it depends on.
    eZozWriter
};

// The kind settles two things that must agree: the data type DataTypeOf returns and the C++ type
// of the local whose address AddRow passes as the value. A new kind needs a case in both switches,
// or it ends up with a default-constructed type or without its value.
enum EKind : unsigned char {
    // Shares the string data type with eString but is created through AddPropertyGroup and carries
    // no value.
    eGroup,
    // Can be a parent too: the Animation rows are an on/off option and the root of a subtree at
    // once.
    eBool,
    eInt,
    eDouble,
    // The value is an index into the items. Take starts at -1 with an empty list, an index that
    // names no item.
    eEnum,
    // Handled like eEnum, with an int index and a list of items, but with the alias data type; the
    // ExportFileVersion row uses it.
    eAlias,
    eString,
    eTextLine,
    // Its text is not passed when the property is created; AddRow writes it in a separate step
    // afterwards.
    eWarning,
    // Like eStatistics, a kind without a start value, whose data type is looked up by name when
    // there is a manager.
    ePresets,
    eStatistics
};

// Where an enumeration's items come from.
enum EItems : unsigned char {
    // Used by every row that is not an enumeration, and by enumerations that start with an empty
    // list, such as Take and the export UnitsSelector.
    eNoItems,
    // Items come from the row's own mItemList, which must then be non-null and end with a null
    // pointer.
    eListItems,
    // The plural names of the predefined units.
    eUnitItems,
    // The ZOZ 7 writer's tables, then the ZOZ 6 writer's, by info request.
    eWriterVersions,
    // Labels and descriptions fill enumerations of their own, VersionsUIAlias and
    // VersionsCompDescriptions, beside the versions in ExportFileVersion.
    eWriterLabels,
    eWriterDescriptions
};

// An aggregate that the macros below fill by position, so a member moved or inserted here needs
// the same change in each macro.
struct Row
{
    EStep mStep;
    // Full path of the parent; null for a root directly under the settings root.
    const char* mParent;
    // Becomes one segment of the property's path, so it must not contain "|". Spaces are fine, as
    // in "COLLAPSE EXTERNALS".
    const char* mName;
    EKind mKind;
    // False leaves AddRow's value pointer null, meaning that no value is set; that differs from a
    // value of zero or an empty text.
    bool mHasValue;
    // One double serves the bool, int, index and double kinds: true is held as 1, Take's index as
    // -1 and Compress_Minsize as 1024, and AddRow converts back. An int survives the round trip
    // exactly because a double represents every 32-bit integer.
    double mNumber;
    // Text for the string, text-line and warning kinds. It may be null, which AddRow replaces by
    // an empty text before building a string from it.
    const char* mText;
    // "V", "S", "E" where visible, savable, enabled; "-" where not.
    const char* mSwitches;
    // Bits set in addition to what the three switches give; 0 means that no extra flag call is
    // made.
    unsigned int mFlags;
    const char* mLabel;
    EItems mItems;
    // Read only when mItems is eListItems, and null in the rows with another source.
    const char* const* mItemList;
    // The precision settings hold values within [0, 1].
    bool mUnitRange;
};

// Seven entries before the closing null, as many as ZozIOPropInfo has label slots, with ENU first
// just as slot 0 is the one presets call "lbENU". UILIndex stores a position in this list, so
// reordering changes what a stored index means.
const char* const kUILanguages[] = {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS", "PTB", nullptr};
// Three modes, indexed 0 to 2 like GetFileMergeDescription. MergeMode starts at 1, which is "Add
// and update animation".
const char* const kMergeModes[] = {"Add", "Add and update animation", "Update animation", nullptr};
// SamplingRateSelector starts at index 0, "Scene"; the rate for conversion is a separate double
// beside it that starts at 30.
const char* const kSamplingRates[] = {"Scene", "File", "Custom", nullptr};
// AsciiZoz stores the position, so 0 must stay "Binary" and 1 "ASCII".
const char* const kAsciiZoz[] = {"Binary", "ASCII", nullptr};

// Nothing in the system reads it; the reserved domain says that no such service is contacted.
const char kPluginVersionsURL[] = "https://versions.invalid/zoz";
// This text and the next are shared by the import and export warning rows, so an edit shows up in
// both directions.
const char kWelcome[] = "*** Welcome! ***";
const char kSdkWarning[] = "Add your custom properties here.";

// These five constants are distinct single bits, 17 to 21, so a row may combine them with "|".
// AddRow casts them to ZozPropertyFlags::EFlags, so each value has to match the bit meant there;
// the compiler does not check it.
constexpr unsigned int kRootFlag = 0x80000;
// Set on bool rows that act as a group, such as Animation, Deformation and CurveFilter. It creates
// no children: Audio has the bit and no rows below it.
constexpr unsigned int kCatalogueBoolGroup = 0x20000;
constexpr unsigned int kCatalogueExpanded = 0x40000;
constexpr unsigned int kCataloguePanel = 0x100000;
// Set on the DynamicScaleConversion row of both directions and on no other.
constexpr unsigned int kDynamicScale = 0x200000;

// clang-format off
#define ROOT(step, name) {step, nullptr, name, eGroup, false, 0, nullptr, "VSE", kRootFlag, name, eNoItems, nullptr, false}
// The switches come before the flags in the argument list. A group has no value parameter, since
// AddRow creates groups without one.
#define GRP(step, parent, name, sw, flags, label) \
    {step, parent, name, eGroup, false, 0, nullptr, sw, flags, label, eNoItems, nullptr, false}
// The value goes into the double mNumber as 1 or 0. Brace initialization permits that conversion
// only for constants, so a runtime variable here would not compile.
#define BOOLV(step, parent, name, value, sw, flags, label) \
    {step, parent, name, eBool, true, value, nullptr, sw, flags, label, eNoItems, nullptr, false}
// Takes no flags argument and stores 0, so a number row that needs an extra bit needs a macro with
// a flags parameter, as BOOLV has.
#define INTV(step, parent, name, value, sw, label) \
    {step, parent, name, eInt, true, value, nullptr, sw, 0, label, eNoItems, nullptr, false}
#define DBLV(step, parent, name, value, sw, label) \
    {step, parent, name, eDouble, true, value, nullptr, sw, 0, label, eNoItems, nullptr, false}
// The one macro that sets mUnitRange, which makes AddRow pass the limits 0 and 1 along with the
// value. Start values therefore have to lie in that range, as 0.00009 and 0.009 do.
#define PREC(step, parent, name, value, label) \
    {step, parent, name, eDouble, true, value, nullptr, "VSE", 0, label, eNoItems, nullptr, true}
// Marks the row as having a value even when the text is empty, so an empty string is really
// written; TEXTV with nullptr writes nothing.
#define STRV(step, parent, name, text, sw, label) \
    {step, parent, name, eString, true, 0, text, sw, 0, label, eNoItems, nullptr, false}
// Whether there is a value follows from the text: "---" for MergeModeDescription is set at
// creation, while TotalUnitsScale passes nullptr and is created without one.
#define TEXTV(step, parent, name, text, sw, label) \
    {step, parent, name, eTextLine, text != nullptr, 0, text, sw, 0, label, eNoItems, nullptr, false}
// The kind is an argument because eEnum and eAlias rows differ in nothing else. The list is needed
// with eListItems and is nullptr with the other sources.
#define ENUMV(step, parent, name, kind, value, sw, label, items, list) \
    {step, parent, name, kind, true, value, nullptr, sw, 0, label, items, list, false}
// Although the row is marked as having a value, AddRow's value switch has no case for warnings, so
// the text arrives through the later Set call.
#define WARN(step, parent, name, text, label) \
    {step, parent, name, eWarning, true, 0, text, "VSE", 0, label, eNoItems, nullptr, false}
#define NAMED(step, parent, name, kind, label) \
    {step, parent, name, kind, false, 0, nullptr, "VSE", 0, label, eNoItems, nullptr, false}

// Rows in creation order, which is the order of every group's children.
const Row kCatalogue[] = {
    // ---- Import: groups
    ROOT(eImportGroups, "Import"),
    GRP(eImportGroups, "Import", "FirstTimeRunNotice", "V-E", kCatalogueExpanded, "Welcome!"),
    GRP(eImportGroups, "Import", "PlugInGrp", "-SE", 0, "Plugin Information"),
    GRP(eImportGroups, "Import", "PresetsGrp", "VSE", kCataloguePanel, "Presets"),
    GRP(eImportGroups, "Import", "StatisticsGrp", "VSE", kCatalogueExpanded, "Statistics"),
    GRP(eImportGroups, "Import", "IncludeGrp", "VSE", kCatalogueExpanded, "Include"),
    GRP(eImportGroups, "Import", "AdvOptGrp", "VSE", 0, "Advanced Options"),
    GRP(eImportGroups, "Import", "ZOZExtentionsSDK", "-SE", 0, "ZOZ Extensions SDK"),
    WARN(eImportGroups, "Import|FirstTimeRunNotice", "FirstTimeRunNotice", kWelcome, "FirstTimeRunNotice"),
    NAMED(eImportGroups, "Import|PresetsGrp", "Presets", ePresets, "Current Preset"),
    NAMED(eImportGroups, "Import|StatisticsGrp", "Statistics", eStatistics, "Statistics"),
    ENUMV(eImportGroups, "Import|IncludeGrp", "MergeMode", eEnum, 1, "VSE", "File content", eListItems, kMergeModes),
    TEXTV(eImportGroups, "Import|IncludeGrp", "MergeModeDescription", "---", "V-E", "MergeModeDescription"),
    BOOLV(eImportGroups, "Import|IncludeGrp", "OneClickMerge", false, "--E", 0, "One Click Merge"),
    BOOLV(eImportGroups, "Import|IncludeGrp", "OneClickMergeTexture", false, "--E", 0, "One Click Merge for Texture only"),
    GRP(eImportGroups, "Import|IncludeGrp", "Geometry", "VSE", 0, "Geometry"),
    BOOLV(eImportGroups, "Import|IncludeGrp", "Animation", true, "VSE", kCatalogueBoolGroup, "Animation"),
    GRP(eImportGroups, "Import|IncludeGrp", "CameraGrp", "VSE", 0, "Cameras"),
    GRP(eImportGroups, "Import|IncludeGrp", "LightGrp", "VSE", 0, "Lights"),
    BOOLV(eImportGroups, "Import|IncludeGrp", "Audio", true, "VSE", kCatalogueBoolGroup, "Audio"),
    GRP(eImportGroups, "Import|IncludeGrp", "EmbedTexture", "--E", 0, "Embed Media"),
    STRV(eImportGroups, "Import|IncludeGrp|EmbedTexture", "ExtractFolder", "", "VSE", "Extract Folder"),
    GRP(eImportGroups, "Import|AdvOptGrp", "UnitsGrp", "VSE", 0, "Units"),
    GRP(eImportGroups, "Import|AdvOptGrp", "AxisConvGrp", "--E", 0, "Axis Conversion"),
    GRP(eImportGroups, "Import|AdvOptGrp", "UI", "VSE", 0, "UI"),
    GRP(eImportGroups, "Import|AdvOptGrp", "Cache", "--E", 0, "Cache"),
    WARN(eImportGroups, "Import|ZOZExtentionsSDK", "ZOZExtentionsSDKWarning", kSdkWarning, "ZOZ Extensions SDK Warning"),

    // ---- Import: settings, block by block
    INTV(eImportAdd, "Import|PlugInGrp", "PlugInUIWidth", 500, "-SE", "Plugin UI Width"),
    INTV(eImportAdd, "Import|PlugInGrp", "PlugInUIHeight", 500, "-SE", "Plugin UI Height"),
    INTV(eImportAdd, "Import|PlugInGrp", "PlugInUIXpos", 100, "-SE", "Plugin UI X Position"),
    INTV(eImportAdd, "Import|PlugInGrp", "PlugInUIYpos", 100, "-SE", "Plugin UI Y Position"),
    STRV(eImportAdd, "Import|PlugInGrp", "PresetSelected", "", "-SE", "Preset Selected"),
    ENUMV(eImportAdd, "Import|PlugInGrp", "UILIndex", eEnum, 0, "-SE", "UI language", eListItems, kUILanguages),
    STRV(eImportAdd, "Import|PlugInGrp", "PluginProductFamily", "", "VSE", "Plugin product family"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|UnitsGrp", "ScaleConversion", true, "--E", 0, "Use Scale Conversion"),
    TEXTV(eImportAdd, "Import|AdvOptGrp|UnitsGrp", "TotalUnitsScale", nullptr, "VSE", "Total Units Scale"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|UnitsGrp", "DynamicScaleConversion", true, "VSE", kDynamicScale, "Automatic"),
    ENUMV(eImportAdd, "Import|AdvOptGrp|UnitsGrp", "UnitsSelector", eEnum, 0, "VS-", "File units converted to", eUnitItems, nullptr),
    DBLV(eImportAdd, "Import|AdvOptGrp|UnitsGrp", "MasterScale", 1.0, "--E", "Additional Scale Factor"),
    DBLV(eImportAdd, "Import|AdvOptGrp|UnitsGrp", "UnitsScale", 1.0, "--E", "Units Conversion Factor"),
    GRP(eImportAdd, "Import|IncludeGrp|Animation", "ExtraGrp", "VSE", 0, "Extra Options"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation", "Deformation", true, "VSE", kCatalogueBoolGroup, "Deformations"),
    GRP(eImportAdd, "Import|IncludeGrp|Animation", "SamplingPanel", "--E", 0, "Sampling Rate"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation", "CurveFilter", false, "-SE", kCatalogueBoolGroup, "Curve Filters"),
    ENUMV(eImportAdd, "Import|IncludeGrp|Animation|SamplingPanel", "SamplingRateSelector", eEnum, 0, "VSE", "Use sampling rate from", eListItems, kSamplingRates),
    DBLV(eImportAdd, "Import|IncludeGrp|Animation|SamplingPanel", "CurveFilterSamplingRate", 30.0, "VSE", "Convert Animation Curves At: (fps)"),
    ENUMV(eImportAdd, "Import|IncludeGrp|Animation|ExtraGrp", "Take", eEnum, -1, "VSE", "Animation Take", eNoItems, nullptr),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|ExtraGrp", "KeepFrameRate", false, "--E", 0, "Keep file frame"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|ExtraGrp", "TimeLine", false, "VSE", 0, "Fill Timeline"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|ExtraGrp", "TimeLineSpan", false, "--E", 0, "Fill Timeline Span"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|ExtraGrp", "BakeAnimationLayers", true, "VSE", 0, "Bake Animation Layers"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|ExtraGrp", "Markers", false, "VSE", 0, "Optical Markers"),
    BOOLV(eImportAdd, "Import|IncludeGrp|CameraGrp", "Camera", true, "VSE", 0, "Cameras"),
    BOOLV(eImportAdd, "Import|IncludeGrp|LightGrp", "Light", true, "VSE", 0, "Lights"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|UI", "ShowWarningsManager", true, "VSE", 0, "Show Warning Manager"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|UI", "GenerateLogData", true, "VSE", 0, "Generate Log Data"),
    STRV(eImportAdd, "Import|AdvOptGrp|UI", "PluginVersionsURL", kPluginVersionsURL, "-SE", "Plugin Versions URL"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|UI", "ShowUIMode", true, "--E", 0, "Show UI"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|Deformation", "Skins", true, "VSE", 0, "Skins"),
    BOOLV(eImportAdd, "Import|IncludeGrp|Animation|Deformation", "UseMatrixFromPose", false, "--E", 0, "Use Matrix From Pose"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|AxisConvGrp", "AxisConversion", true, "VSE", 0, "Axis Conversion"),
    BOOLV(eImportAdd, "Import|AdvOptGrp|AxisConvGrp", "AutoAxis", true, "--E", 0, "Auto Axis Conversion"),
    INTV(eImportAdd, "Import|AdvOptGrp|Cache", "CacheSize", 8, "--E", "Cache size"),

    GRP(eImportReadWrite, "Import|AdvOptGrp", "FileFormat", "--E", 0, "File Format"),

    // ---- Export: groups
    ROOT(eExportGroups, "Export"),
    GRP(eExportGroups, "Export", "FirstTimeRunNotice", "V-E", kCatalogueExpanded, "Welcome!"),
    GRP(eExportGroups, "Export", "PlugInGrp", "-SE", 0, "Plugin Information"),
    GRP(eExportGroups, "Export", "PresetsGrp", "VSE", kCataloguePanel, "Presets"),
    GRP(eExportGroups, "Export", "StatisticsGrp", "-SE", kCatalogueExpanded, "Statistics"),
    GRP(eExportGroups, "Export", "IncludeGrp", "VSE", kCatalogueExpanded, "Include"),
    GRP(eExportGroups, "Export", "AdvOptGrp", "VSE", 0, "Advanced Options"),
    GRP(eExportGroups, "Export", "ZOZExtentionsSDK", "-SE", 0, "ZOZ Extensions SDK"),
    WARN(eExportGroups, "Export|FirstTimeRunNotice", "FirstTimeRunNotice", kWelcome, "FirstTimeRunNotice"),
    NAMED(eExportGroups, "Export|PresetsGrp", "Presets", ePresets, "Current Preset"),
    NAMED(eExportGroups, "Export|StatisticsGrp", "Statistics", eStatistics, "Statistics"),
    GRP(eExportGroups, "Export|AdvOptGrp", "UnitsGrp", "VSE", 0, "Units"),
    GRP(eExportGroups, "Export|AdvOptGrp", "AxisConvGrp", "VSE", 0, "Axis Conversion"),
    GRP(eExportGroups, "Export|AdvOptGrp", "UI", "VSE", 0, "UI"),
    GRP(eExportGroups, "Export|AdvOptGrp", "Cache", "--E", 0, "Cache"),
    WARN(eExportGroups, "Export|ZOZExtentionsSDK", "ZOZExtentionsSDKWarning", kSdkWarning, "ZOZ Extensions SDK Warning"),

    // ---- Export: settings, block by block
    INTV(eExportAdd, "Export|PlugInGrp", "PlugInUIWidth", 500, "-SE", "Plugin UI Width"),
    INTV(eExportAdd, "Export|PlugInGrp", "PlugInUIHeight", 500, "-SE", "Plugin UI Height"),
    INTV(eExportAdd, "Export|PlugInGrp", "PlugInUIXpos", 100, "-SE", "Plugin UI X Position"),
    INTV(eExportAdd, "Export|PlugInGrp", "PlugInUIYpos", 100, "-SE", "Plugin UI Y Position"),
    ENUMV(eExportAdd, "Export|PlugInGrp", "UILIndex", eEnum, 0, "-SE", "UI language", eListItems, kUILanguages),
    STRV(eExportAdd, "Export|PlugInGrp", "PluginProductFamily", "", "VSE", "Plugin product family"),
    STRV(eExportAdd, "Export|PlugInGrp", "PresetSelected", "", "-SE", "Preset Selected"),
    BOOLV(eExportAdd, "Export|PlugInGrp", "UseTmpFilePeripheral", false, "--E", 0, "Use Offload Peripheral"),
    TEXTV(eExportAdd, "Export|AdvOptGrp|UnitsGrp", "TotalUnitsScale", nullptr, "VSE", "Total Units Scale"),
    BOOLV(eExportAdd, "Export|AdvOptGrp|UnitsGrp", "DynamicScaleConversion", true, "VSE", kDynamicScale, "Automatic"),
    ENUMV(eExportAdd, "Export|AdvOptGrp|UnitsGrp", "UnitsSelector", eEnum, 0, "VS-", "Scene units converted to", eNoItems, nullptr),
    DBLV(eExportAdd, "Export|AdvOptGrp|UnitsGrp", "UnitsScale", 1.0, "--E", "Unit Scale Factor"),
    DBLV(eExportAdd, "Export|AdvOptGrp|UnitsGrp", "MasterScale", 1.0, "--E", "Additional Scale Factor"),
    GRP(eExportAdd, "Export|IncludeGrp", "Geometry", "VSE", 0, "Geometry"),
    BOOLV(eExportAdd, "Export|IncludeGrp", "Animation", true, "VSE", kCatalogueBoolGroup, "Animation"),
    GRP(eExportAdd, "Export|IncludeGrp|Animation", "ExtraGrp", "VSE", 0, "Extra Options"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation", "BakeComplexAnimation", false, "VSE", kCatalogueBoolGroup, "Bake Animation"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation", "Deformation", true, "VSE", kCatalogueBoolGroup, "Deformations"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation", "CurveFilter", false, "VSE", kCatalogueBoolGroup, "Curve Filters"),
    INTV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStart", 1, "VSE", "Start"),
    INTV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameEnd", 200, "VSE", "End"),
    INTV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStep", 1, "VSE", "Step"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "ResampleAnimationCurves", false, "VSE", 0, "Resample All"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStartNoReset", false, "--E", 0, "Bake Frame Start No Reset"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameEndNoReset", false, "--E", 0, "Bake Frame End No Reset"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|BakeComplexAnimation", "BakeFrameStepNoReset", false, "--E", 0, "Bake Frame Step No Reset"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter", "CurveFilterApplyCstKeyRed", false, "VSE", kCatalogueBoolGroup, "Constant Key Reducer"),
    DBLV(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterSamplingRate", 30.0, "--E", "Resampling Rate (fps)"),
    PREC(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedTPrec", 0.00009, "Translation Precision"),
    PREC(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedRPrec", 0.009, "Rotation Precision"),
    PREC(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedSPrec", 0.004, "Scaling Precision"),
    PREC(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "CurveFilterCstKeyRedOPrec", 0.009, "Other Precision"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "AutoTangentsOnly", true, "VSE", 0, "Auto tangents only"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|ExtraGrp", "UseSceneName", false, "VSE", 0, "Use scene name"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|ExtraGrp", "RemoveSingleKey", false, "VSE", 0, "Remove single key"),
    GRP(eExportAdd, "Export|IncludeGrp", "CameraGrp", "VSE", 0, "Cameras"),
    GRP(eExportAdd, "Export|IncludeGrp", "LightGrp", "VSE", 0, "Lights"),
    BOOLV(eExportAdd, "Export|IncludeGrp", "Audio", true, "VSE", kCatalogueBoolGroup, "Audio"),
    GRP(eExportAdd, "Export|IncludeGrp", "EmbedTextureGrp", "VSE", 0, "Embed Media"),
    BOOLV(eExportAdd, "Export|IncludeGrp", "BindPose", true, "-SE", 0, "Bind Pose"),
    BOOLV(eExportAdd, "Export|IncludeGrp", "PivotToNulls", false, "-SE", 0, "Pivot To Null"),
    BOOLV(eExportAdd, "Export|IncludeGrp|EmbedTextureGrp", "EmbedTexture", false, "VSE", 0, "Embed Media"),
    BOOLV(eExportAdd, "Export|IncludeGrp|CameraGrp", "Camera", true, "VSE", 0, "Cameras"),
    BOOLV(eExportAdd, "Export|IncludeGrp|LightGrp", "Light", true, "VSE", 0, "Lights"),
    BOOLV(eExportAdd, "Export|IncludeGrp|Animation|Deformation", "Skins", true, "VSE", 0, "Skins"),
    BOOLV(eExportAdd, "Export|AdvOptGrp|UI", "ShowWarningsManager", true, "VSE", 0, "Show Warning Manager"),
    BOOLV(eExportAdd, "Export|AdvOptGrp|UI", "GenerateLogData", true, "VSE", 0, "Generate Log Data"),
    STRV(eExportAdd, "Export|AdvOptGrp|UI", "PluginVersionsURL", kPluginVersionsURL, "-SE", "Plugin Versions URL"),
    BOOLV(eExportAdd, "Export|AdvOptGrp|UI", "ShowUIMode", true, "--E", 0, "Show UI"),
    INTV(eExportAdd, "Export|AdvOptGrp|Cache", "CacheSize", 8, "--E", "Cache size"),

    GRP(eExportReadWrite, "Export|AdvOptGrp", "FileFormat", "--E", 0, "File Format"),

    // ---- The ZOZ reader's group
    GRP(eZozReader, "Import|AdvOptGrp|FileFormat", "Zoz", "VSE", 0, "Zoz"),
    STRV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Current_Take_Name", "", "--E", "Current Take Name"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Model", true, "--E", 0, "Model"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementNormal", true, "--E", 0, "LayerElement Normal"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementBinormal", true, "--E", 0, "LayerElement Binormal"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementTangent", true, "--E", 0, "LayerElement Tangent"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementVertexColor", true, "--E", 0, "LayerElement Vertex Color"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementPolygroup", true, "--E", 0, "LayerElement Polygon Groups"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementSmoothing", true, "--E", 0, "LayerElement Smoothing Groups"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementUserData", true, "--E", 0, "LayerElement User Data"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementVisibility", true, "--E", 0, "LayerElement Visibility"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementEdgeCrease", true, "--E", 0, "LayerElement Edges Crease"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementVertexCrease", true, "--E", 0, "LayerElement Vertices Crease"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "LayerElementHole", true, "--E", 0, "LayerElement Holes"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Texture", true, "--E", 0, "Texture"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Material", true, "--E", 0, "Material"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Link", true, "--E", 0, "Link"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Shape", true, "--E", 0, "Shape"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Gobo", true, "--E", 0, "Gobo"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Audio", true, "--E", 0, "Audio"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Animation", true, "--E", 0, "Animation"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Character", true, "--E", 0, "Character"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Global_Settings", true, "--E", 0, "Global Settings"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Pivot", true, "--E", 0, "Pivot"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Merge_Layer_and_Timewarp", false, "--E", 0, "Merge Layer and Timewarp"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Template", false, "--E", 0, "Template"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Constraint", true, "--E", 0, "Constraint"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "ExtractEmbeddedData", true, "--E", 0, "ExtractEmbeddedData"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Password_Enable", false, "--E", 0, "Password Enable"),
    STRV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Password", "", "--E", "Password"),
    INTV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Model_Count", 0, "--E", "Model Count"),
    INTV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Device_Count", 0, "--E", "Device Count"),
    INTV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Character_Count", 0, "--E", "Character Count"),
    INTV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Actor_Count", 0, "--E", "Actor Count"),
    INTV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Constraint_Count", 0, "--E", "Constraint Count"),
    INTV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "Media_Count", 0, "--E", "Media Count"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "RelaxedZozCheck", false, "--E", 0, "RelaxedZozCheck"),
    BOOLV(eZozReader, "Import|AdvOptGrp|FileFormat|Zoz", "KeepProducerCamSrcObj", false, "--E", 0, "KeepProducerCamSrcObj"),

    // ---- The ZOZ writers' group
    GRP(eZozWriter, "Export|AdvOptGrp", "Zoz", "VSE", 0, "ZOZ File Format"),
    ENUMV(eZozWriter, "Export|AdvOptGrp|Zoz", "AsciiZoz", eEnum, 0, "VSE", "Type", eListItems, kAsciiZoz),
    ENUMV(eZozWriter, "Export|AdvOptGrp|Zoz", "ExportFileVersion", eAlias, 0, "VSE", "Version", eWriterVersions, nullptr),
    ENUMV(eZozWriter, "Export|AdvOptGrp|Zoz", "VersionsUIAlias", eEnum, 0, "--E", "Labels", eWriterLabels, nullptr),
    ENUMV(eZozWriter, "Export|AdvOptGrp|Zoz", "VersionsCompDescriptions", eEnum, 0, "--E", "Desc", eWriterDescriptions, nullptr),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Model", true, "--E", 0, "Model"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Texture", true, "--E", 0, "Texture"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Material", true, "--E", 0, "Material"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Shape", true, "--E", 0, "Shape"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Gobo", true, "--E", 0, "Gobo"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Audio", true, "--E", 0, "Audio"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Animation", true, "--E", 0, "Animation"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Character", true, "--E", 0, "Character"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Global_Settings", true, "--E", 0, "Global settings"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Pivot", true, "--E", 0, "Pivot"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Template", false, "--E", 0, "Template"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Constraint", true, "--E", 0, "Constraint"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "EMBEDDED", false, "--E", 0, "Embedded"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Password_Enable", false, "--E", 0, "Password Enable"),
    STRV(eZozWriter, "Export|AdvOptGrp|Zoz", "Password", "", "--E", "Password"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "COLLAPSE EXTERNALS", true, "--E", 0, "Collapse Externals"),
    BOOLV(eZozWriter, "Export|AdvOptGrp|Zoz", "Compress_Arrays", true, "--E", 0, "Compress Arrays"),
    INTV(eZozWriter, "Export|AdvOptGrp|Zoz", "Compress_Level", 1, "--E", "Compress Level"),
    INTV(eZozWriter, "Export|AdvOptGrp|Zoz", "Compress_Minsize", 1024, "--E", "Compress MinSize"),
    STRV(eZozWriter, "Export|AdvOptGrp|Zoz", "Embedded_Skipped_Properties", "", "--E", "Skipped Properties"),
};
// clang-format on

#undef ROOT
#undef GRP
#undef BOOLV
#undef INTV
#undef DBLV
#undef PREC
#undef STRV
#undef TEXTV
#undef ENUMV
#undef WARN
#undef NAMED

// Takes the manager as a pointer because a settings object may have none. The plain kinds map to
// fixed types and do not look at it.
ZozDataType DataTypeOf(ZozManager* manager, EKind kind)
{
    // There is no default label, which lets a compiler that checks enum switches report a kind
    // added without a case.
    switch (kind) {
    case eGroup:
    case eString:
        return ZozStringDT;
    case eBool:
        return ZozBoolDT;
    case eInt:
        return ZozIntDT;
    case eDouble:
        return ZozDoubleDT;
    case eEnum:
        return ZozEnumDT;
    case eAlias:
        return ZozAliasDT;
    case eTextLine:
        return ZozTextLineDT;
    // With a manager, the type it holds under this name is used, so the property carries the
    // manager's type and not the global one. Without a manager the global type stands in. The next
    // two kinds work the same way.
    case eWarning:
        return manager ? manager->GetDataTypeFromName("Warning") : ZozWarningDT;
    case ePresets:
        return manager ? manager->GetDataTypeFromName("Presets") : ZozPresetsDT;
    case eStatistics:
        return manager ? manager->GetDataTypeFromName("Statistics") : ZozStatisticsDT;
    }
    // Reached only for a value outside the enumeration, since every kind listed above returns.
    return ZozDataType();
}

// Adds one item unless it is missing, empty or already listed, and answers whether it was added.
// AppendWriterTable ignores the answer, because a repeated entry is expected there.
bool AppendUniqueNoCase(ZozIOSettings& settings, ZozProperty& property, const char* text)
{
    // The null test has to come first, since the second test dereferences the pointer and the
    // third builds a string from it.
    if (!text || !*text || settings.IsEnumExist(property, ZozString(text)))
        return false;
    property.AddEnumValue(text);
    return true;
}

// Walks a writer's null-terminated table up to its first missing or empty entry.
void AppendWriterTable(ZozIOSettings& settings, ZozProperty& property, ZozWriterInfoFunc info,
                       ZozWriter::EInfoRequest request)
{
    // The info function's result is cast without a check, so the request must be one that answers
    // with a table of strings; AddItems passes just the versions, labels and descriptions
    // requests.
    const char* const* table = static_cast<const char* const*>(info(request, 0));
    // A null table ends the loop before the first step, so a writer without such a table adds
    // nothing.
    for (int i = 0; table && table[i] && *table[i]; ++i)
        AppendUniqueNoCase(settings, property, table[i]);
}

// Fills the list of an enumeration that AddRow has just created or found. Fixed lists and units
// are appended as they are and return at once; the three writer sources only choose a request and
// share the two calls at the end.
void AddItems(ZozIOSettings& settings, ZozProperty& property, const Row& row)
{
    // Every case that reaches the calls below assigns the request again, so this start value
    // merely keeps the variable initialized.
    ZozWriter::EInfoRequest request = ZozWriter::eInfoVersions;
    switch (row.mItems) {
    case eNoItems:
        return;
    case eListItems:
        // Stops at the closing null, so a list without one would be read past its end.
        for (const char* const* item = row.mItemList; *item; ++item)
            property.AddEnumValue(*item);
        return;
    case eUnitItems:
        // The items follow the order of the predefined units, so UnitsSelector's index is also an
        // index into that array; its start value 0 is the first unit.
        for (int i = 0; i < ZozSystemUnit::sPredefinedUnitCount; ++i)
            property.AddEnumValue(ZozSystemUnit::sPredefinedUnits[i].GetScaleFactorAsString_Plurial().Buffer());
        return;
    case eWriterVersions:
        request = ZozWriter::eInfoVersions;
        break;
    case eWriterLabels:
        request = ZozWriter::eInfoUILabels;
        break;
    case eWriterDescriptions:
        request = ZozWriter::eInfoCompatibleDescriptions;
        break;
    }
    // The order decides the indexes: ZOZ 7 entries come first, so on a new property index 0, where
    // ExportFileVersion starts, is the first ZOZ 7 version if that table has one. An entry both
    // writers name keeps its ZOZ 7 position.
    AppendWriterTable(settings, property, &GetInfoWriter_ZOZ_7, request);
    AppendWriterTable(settings, property, &GetInfoWriter_ZOZ_6, request);
}

// Creates the property for one row, then adds what can only be set on an existing one: a warning's
// text, extra flags and items. The parent is used only when the row names one, so FillStep may
// pass any property along with a root row.
void AddRow(ZozIOSettings& settings, const ZozProperty& parent, const Row& row)
{
    // Read by position, so the text needs three characters in this order. "VS-" on UnitsSelector
    // gives visible and savable but not enabled.
    bool visible = row.mSwitches[0] == 'V';
    bool savable = row.mSwitches[1] == 'S';
    bool enabled = row.mSwitches[2] == 'E';
    ZozDataType type = DataTypeOf(settings.GetZozManager(), row.mKind);
    ZozProperty property;
    // Roots take the overload without switches, so the switches in a ROOT row have no effect.
    if (!row.mParent) {
        property = settings.AddPropertyGroup(row.mName, type, row.mLabel);
    } else if (row.mKind == eGroup) {
        property = settings.AddPropertyGroup(parent, row.mName, type, row.mLabel, visible, savable, enabled);
    } else {
        // The value is prepared in each form it could take, and only the one that fits the kind is
        // pointed to below. These locals live until the end of the block, so the pointer stays
        // valid during the creation call.
        bool flag = row.mNumber != 0.0;
        int number = static_cast<int>(row.mNumber);
        double real = row.mNumber;
        ZozString text(row.mText ? row.mText : "");
        const void* value = nullptr;
        // For a row without a value the pointer stays null, and a property that already exists
        // then keeps the value it has.
        if (row.mHasValue) {
            switch (row.mKind) {
            case eBool:
                value = &flag;
                break;
            // Enumerations and aliases are set by index, so they share the int storage.
            case eInt:
            case eEnum:
            case eAlias:
                value = &number;
                break;
            case eDouble:
                value = &real;
                break;
            case eString:
            case eTextLine:
                value = &text;
                break;
            // Warnings land here and leave the pointer null on purpose; their text is set after
            // creation.
            default:
                break;
            }
        }
        // Only the precision rows come this way; the limits are passed by address and apply to
        // their double value.
        if (row.mUnitRange) {
            const double min = 0.0, max = 1.0;
            property = settings.AddPropertyMinMax(parent, row.mName, type, row.mLabel, value, &min, &max, visible,
                                                  savable, enabled);
        } else {
            property = settings.AddProperty(parent, row.mName, type, row.mLabel, value, visible, savable, enabled);
        }
        // Made without a value, then given their text in string storage.
        if (property.IsValid() && row.mKind == eWarning)
            property.Set(&text, eZozString, false);
    }
    // Creation can fail, and flags and items must not be applied to an invalid property.
    if (!property.IsValid())
        return;
    // Kept apart from creation because AddProperty takes only the three switches.
    if (row.mFlags)
        property.ModifyFlag(ZozPropertyFlags::EFlags(row.mFlags), true);
    // Comes after the value was set: a new MergeMode receives index 1 while its list is still
    // empty, and the item it refers to is added here.
    AddItems(settings, property, row);
}

// Every row of one step, in table order; a row whose parent is missing adds nothing.
void FillStep(ZozIOSettings& settings, EStep step)
{
    // Remembers the last path looked up, so a run of rows under one parent costs one search. It
    // compares addresses, not text: if the compiler keeps equal literals apart, the path is just
    // searched again with the same result.
    const char* lastPath = nullptr;
    ZozProperty parent;
    for (const Row& row : kCatalogue) {
        if (row.mStep != step)
            continue;
        // A root row leaves the remembered parent alone. In eImportGroups the root comes first
        // without a search, and the next row then looks up "Import", which exists by that time.
        if (row.mParent && row.mParent != lastPath) {
            parent = settings.GetProperty(row.mParent);
            // Stored even when the search failed, so the following rows with the same path are
            // skipped without another search.
            lastPath = row.mParent;
        }
        // A root needs no parent; any other row is left out when its parent is invalid, and with
        // it everything below that row.
        if (!row.mParent || parent.IsValid())
            AddRow(settings, parent, row);
    }
}

} // namespace

// Fills one direction per call, so a complete tree takes two calls. The ZOZ reader's and writer's
// groups are not included; they are added by the two functions at the end, which need the groups
// made here.
void ZozManager::FillCommonIOSettings(ZozIOSettings& settings, bool import)
{
    if (import) {
        // The order is fixed: the second call looks up groups made by the first, and the third
        // hangs its group under AdvOptGrp, also from the first.
        Create_Common_Import_IOSettings_Groups(settings);
        Add_Common_Import_IOSettings(settings);
        Add_Common_RW_Import_IOSettings(settings);
    } else {
        Create_Common_Export_IOSettings_Groups(settings);
        Add_Common_Export_IOSettings(settings);
        Add_Common_RW_Export_IOSettings(settings);
    }
}

// Can start on an empty tree, because its first row is the root.
void ZozManager::Create_Common_Import_IOSettings_Groups(ZozIOSettings& settings)
{
    FillStep(settings, eImportGroups);
}

// Does little without the import groups: every row names a parent, so on a tree without the Import
// root nothing is added.
void ZozManager::Add_Common_Import_IOSettings(ZozIOSettings& settings)
{
    FillStep(settings, eImportAdd);
}

// Adds the FileFormat group, without which FillZozReaderIOSettings finds no parent for its rows.
void ZozManager::Add_Common_RW_Import_IOSettings(ZozIOSettings& settings)
{
    FillStep(settings, eImportReadWrite);
}

// Creates fewer groups than the import side: the children of IncludeGrp, such as Geometry,
// Animation and CameraGrp, come with the next step.
void ZozManager::Create_Common_Export_IOSettings_Groups(ZozIOSettings& settings)
{
    FillStep(settings, eExportGroups);
}

// Builds its deepest branch from the top down: Animation, then CurveFilter, then
// CurveFilterApplyCstKeyRed, then the precision values, each found by path once the row before it
// exists.
void ZozManager::Add_Common_Export_IOSettings(ZozIOSettings& settings)
{
    FillStep(settings, eExportAdd);
}

// Adds the export FileFormat group. No row in the table uses it as a parent, as the writers' group
// sits beside it under AdvOptGrp.
void ZozManager::Add_Common_RW_Export_IOSettings(ZozIOSettings& settings)
{
    FillStep(settings, eExportReadWrite);
}

// Adds the ZOZ reader's options once. The common import settings have to be there already; if they
// are not, nothing is added and a later call can still succeed.
void FillZozReaderIOSettings(ZozIOSettings& settings)
{
    // The group stands for the whole step, as it is the step's first row. Without this test a
    // second call would set the options back to their start values and lose what a caller had
    // chosen.
    if (settings.GetProperty("Import|AdvOptGrp|FileFormat|Zoz").IsValid())
        return;
    FillStep(settings, eZozReader);
}

// The export counterpart, which needs Export|AdvOptGrp in place. It also asks the ZOZ 7 and ZOZ 6
// writers' info functions for their version tables while the rows are added.
void FillZozWriterIOSettings(ZozIOSettings& settings)
{
    // Besides keeping values that callers have changed, this avoids walking the table and querying
    // the writers again.
    if (settings.GetProperty("Export|AdvOptGrp|Zoz").IsValid())
        return;
    FillStep(settings, eZozWriter);
}

} // namespace zudavi
