/*
 * Holds a scene's axes, units, ambient colour, default camera, time settings and time markers as
 * properties. The axis system also lives in mAxisSystem: WriteAxisProperties pushes it out to the
 * properties and GetAxisSystem reads it back. Time markers are string children of one compound,
 * named by index and encoded as name, ticks and loop flag; StoreTimeMarker writes that text and
 * GetTimeMarker parses it. mTimeMarkerCount caches their number and has to be kept in step with
 * the children. Construct and Copy bring markers over by re-adding them, unless this object
 * inherits them from the source.
 */
#include "zudavi/scenegraph/zozglobalsettings.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGlobalSettings)

namespace {

void SetStatus(ZozStatus* status, ZozStatus::EStatusCode code)
{
    if (status)
        status->SetCode(code);
}

// A marker's property name is its index in decimal, so marker 7 is the child "7". The longest int
// takes 11 characters plus the terminator, which fits. The handle is invalid when there is no such
// child.
ZozPropertyHandle FindMarker(const ZozProperty& markers, int index)
{
    char name[16];
    std::snprintf(name, sizeof(name), "%d", index);
    return markers.GetPropertyHandle().Find(name, true);
}

// A decimal integer as atoi would read it, saturating instead of overflowing.
long long ReadInteger(const char* text)
{
    // The range from tab to carriage return covers the remaining white space characters that atoi
    // skips.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Stops while there is still room for one more digit: the largest value let through is
        // 922337203685477579, and ten times that plus 9 is 9223372036854775799, which fits.
        // Numbers just below the limit therefore saturate too.
        if (value > (INT64_MAX - 9) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

// The tick text of a marker: exact when it is an integer, else read as a floating-point number and truncated.
// False when the value lies outside the signed 64-bit range or is NaN.
bool ReadTicks(const ZozString& text, int64_t& ticks)
{
    const char* begin = text.Buffer();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long integer = std::strtoll(begin, &end, 10);
    // Taken only when digits were read and nothing follows them. "12.7" stops at the point and
    // goes on to the floating-point path, which gives 12; "1e3" gives 1000 the same way.
    if (end != begin && *end == '\0') {
        if (errno == ERANGE)
            return false;
        ticks = integer;
        return true;
    }
    // Text without a number, the empty one included, reads as 0 and is accepted.
    double value = std::strtod(begin, nullptr);
    // 2^63 itself is outside; every double below it truncates into range.
    if (std::isnan(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return false;
    ticks = static_cast<int64_t>(value);
    return true;
}

} // namespace

ZozGlobalSettings::ZozGlobalSettings(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozGlobalSettings::~ZozGlobalSettings() = default;

void ZozGlobalSettings::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    UpAxis.StaticInit(this, "UpAxis", ZozIntDT, 1, forceSet);
    UpAxisSign.StaticInit(this, "UpAxisSign", ZozIntDT, 1, forceSet);
    FrontAxis.StaticInit(this, "FrontAxis", ZozIntDT, 2, forceSet);
    FrontAxisSign.StaticInit(this, "FrontAxisSign", ZozIntDT, 1, forceSet);
    CoordAxis.StaticInit(this, "CoordAxis", ZozIntDT, 0, forceSet);
    CoordAxisSign.StaticInit(this, "CoordAxisSign", ZozIntDT, 1, forceSet);
    // -1 stands for no recorded axis, the same value GetOriginalUpAxis returns for a number
    // outside 0..2.
    OriginalUpAxis.StaticInit(this, "OriginalUpAxis", ZozIntDT, -1, forceSet);
    OriginalUpAxisSign.StaticInit(this, "OriginalUpAxisSign", ZozIntDT, 1, forceSet);
    UnitScaleFactor.StaticInit(this, "UnitScaleFactor", ZozDoubleDT, 1.0, forceSet);
    OriginalUnitScaleFactor.StaticInit(this, "OriginalUnitScaleFactor", ZozDoubleDT, 1.0, forceSet);
    AmbientColor.StaticInit(this, "AmbientColor", ZozColor3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet);
    DefaultCamera.StaticInit(this, "DefaultCamera", ZozStringDT, ZozString("Producer Perspective"), forceSet);
    TimeMode.StaticInit(this, "TimeMode", ZozEnumDT, ZozTime::eDefaultMode, forceSet);
    // Only names are passed, so a name's place in the list is all that ties it to a value. Keep
    // the order; the same goes for the two lists below.
    TimeMode.AddEnumValuesOnce({"Default", "Frames120", "Frames100", "Frames60", "Frames50", "Frames48", "Frames30",
                                "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame", "PAL", "Frames24", "Frames1000",
                                "Film_FullFrame", "Custom", "Frames96", "Frames72", "Frames5994", "TimeModeCount"});
    TimeProtocol.StaticInit(this, "TimeProtocol", ZozEnumDT, ZozTime::eDefaultProtocol, forceSet);
    TimeProtocol.AddEnumValuesOnce({"SMPTE", "FrameCount", "DefaultProtocol"});
    SnapOnFrameMode.StaticInit(this, "SnapOnFrameMode", ZozEnumDT, eNoSnap, forceSet);
    SnapOnFrameMode.AddEnumValuesOnce({"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame"});
    TimeSpanStart.StaticInit(this, "TimeSpanStart", ZozTimeDT, ZozTime(0), forceSet);
    // The default span runs from 0 for one second's worth of ticks.
    TimeSpanStop.StaticInit(this, "TimeSpanStop", ZozTimeDT, ZozTime(ZozTime::sTicksPerSecond), forceSet);
    CustomFrameRate.StaticInit(this, "CustomFrameRate", ZozDoubleDT, -1.0, forceSet);
    // Starts out empty; StoreTimeMarker adds the children "0", "1" and so on.
    TimeMarkers = ZozProperty::Create(this, ZozCompoundDT, "TimeMarker", "");
    CurrentTimeMarker.StaticInit(this, "CurrentTimeMarker", ZozIntDT, -1, forceSet);
}

void ZozGlobalSettings::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mAxisSystem = ZozAxisSystem::Zedirozizovuz;
    mTimeMarkerCount = 0;
    // Without a source the object gets fresh defaults. A source of another class also leaves the
    // default axis system and no copied markers, but skips Init.
    if (!from) {
        Init();
        return;
    }
    if (!from->GetClassId().Is(ZozGlobalSettings::ClassId))
        return;
    const ZozGlobalSettings& source = static_cast<const ZozGlobalSettings&>(*from);
    mAxisSystem = source.mAxisSystem;
    // An inherited marker is already visible through the reference, and appending it would list it
    // twice.
    if (!SharesTimeMarkersOf(source))
        AppendTimeMarkersOf(source);
}

bool ZozGlobalSettings::SharesTimeMarkersOf(const ZozGlobalSettings& source) const
{
    // A reference clone's page inherits the markers of the object it refers to.
    return GetReferenceTo() == &source;
}

void ZozGlobalSettings::Init()
{
    ResetProperties();
    // Follows the reset, which would otherwise undo it, so that the properties match mAxisSystem.
    WriteAxisProperties();
    DestroyTimeMarkers();
    CurrentTimeMarker.Set(-1);
}

ZozObject& ZozGlobalSettings::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ZozObject::Copy(other);
    const ZozGlobalSettings& source = static_cast<const ZozGlobalSettings&>(other);
    mAxisSystem = source.mAxisSystem;
    SetAmbientColor(source.GetAmbientColor());
    DefaultCamera.Set(source.DefaultCamera.Get());
    // A default mode is stored resolved.
    TimeMode.Set(source.GetTimeMode());
    TimeSpanStart.Set(source.TimeSpanStart.Get());
    TimeSpanStop.Set(source.TimeSpanStop.Get());
    // The getter answers -1 unless custom mode is in force in the source, so a rate left over
    // beside another mode is not taken from it.
    CustomFrameRate.Set(source.GetCustomFrameRate());
    if (SharesTimeMarkersOf(source))
        return *this;
    // The old markers go first, or the source's would line up behind them. The current index is
    // reset with them, because it pointed into the removed list.
    DestroyTimeMarkers();
    CurrentTimeMarker.Set(-1);
    AppendTimeMarkersOf(source);
    return *this;
}

void ZozGlobalSettings::AppendTimeMarkersOf(const ZozGlobalSettings& source)
{
    int count = source.GetTimeMarkerCount();
    // With add set, the index 0 is ignored and each marker goes to the end. One whose text can't
    // be read arrives as a default marker and is still stored, so that later indices keep matching
    // the source's current marker.
    for (int i = 0; i < count; ++i)
        StoreTimeMarker(0, source.GetTimeMarker(i), nullptr, true);
    int current = source.GetCurrentTimeMarker();
    // Checked against the count here, after the appending: with three markers, -1 to 2 is taken
    // over and anything else leaves the property alone.
    if (current >= -1 && current < GetTimeMarkerCount())
        CurrentTimeMarker.Set(current);
}

// ---------------------------------------------------------------------------------------------------------------
// Axes and units

void ZozGlobalSettings::WriteAxisProperties()
{
    // Reads the members directly. Going through GetAxisSystem would overwrite mAxisSystem with the
    // old property values first.
    UpAxis.Set(mAxisSystem.mUpAxis);
    UpAxisSign.Set(mAxisSystem.mUpSign);
    FrontAxis.Set(mAxisSystem.mFrontAxis);
    FrontAxisSign.Set(mAxisSystem.mFrontSign);
    CoordAxis.Set(mAxisSystem.mCoordAxis);
    CoordAxisSign.Set(mAxisSystem.mCoordSign);
}

void ZozGlobalSettings::SetAxisSystem(const ZozAxisSystem& axisSystem)
{
    mAxisSystem = axisSystem;
    WriteAxisProperties();
}

// The properties can be written directly, so they are the authority: each call rebuilds
// mAxisSystem from them, which is why the method is not const. Bad values are made usable: an axis
// outside 0..2 becomes 0, and a sign becomes -1 if negative, else 1. An axis of 5 with sign -3
// reads as 0 and -1.
ZozAxisSystem ZozGlobalSettings::GetAxisSystem()
{
    auto axis = [](int value) { return value >= 0 && value <= 2 ? value : 0; };
    auto sign = [](int value) { return value < 0 ? -1 : 1; };
    mAxisSystem = ZozAxisSystem(axis(UpAxis.Get()), sign(UpAxisSign.Get()), axis(FrontAxis.Get()),
                                sign(FrontAxisSign.Get()), axis(CoordAxis.Get()), sign(CoordAxisSign.Get()));
    return mAxisSystem;
}

void ZozGlobalSettings::SetOriginalUpAxis(const ZozAxisSystem& axisSystem)
{
    OriginalUpAxis.Set(axisSystem.GetUpAxis());
    OriginalUpAxisSign.Set(axisSystem.GetUpSign());
}

int ZozGlobalSettings::GetOriginalUpAxis() const
{
    int axis = OriginalUpAxis.Get();
    return axis >= 0 && axis <= 2 ? axis : -1;
}

void ZozGlobalSettings::SetSystemUnit(const ZozSystemUnit& unit)
{
    UnitScaleFactor.Set(unit.GetScaleFactor());
}

ZozSystemUnit ZozGlobalSettings::GetSystemUnit() const
{
    // Only the scale factor is stored, so a unit always comes back with 1.0 as its second
    // argument.
    return ZozSystemUnit(UnitScaleFactor.Get(), 1.0);
}

void ZozGlobalSettings::SetOriginalSystemUnit(const ZozSystemUnit& unit)
{
    OriginalUnitScaleFactor.Set(unit.GetScaleFactor());
}

ZozSystemUnit ZozGlobalSettings::GetOriginalSystemUnit() const
{
    return ZozSystemUnit(OriginalUnitScaleFactor.Get(), 1.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Look

void ZozGlobalSettings::SetAmbientColor(ZozColor color)
{
    // Alpha is dropped here and comes back as 1.0 from GetAmbientColor.
    AmbientColor.Set(ZozDouble3(color.mRed, color.mGreen, color.mBlue));
}

ZozColor ZozGlobalSettings::GetAmbientColor() const
{
    return ZozColor(AmbientColor.Get(), 1.0);
}

// Only null is refused. The name is not looked up, so one that matches no camera is stored too.
bool ZozGlobalSettings::SetDefaultCamera(const char* name)
{
    if (!name)
        return false;
    DefaultCamera.Set(ZozString(name));
    return true;
}

ZozString ZozGlobalSettings::GetDefaultCamera() const
{
    return DefaultCamera.Get();
}

// ---------------------------------------------------------------------------------------------------------------
// Time

void ZozGlobalSettings::SetTimeMode(ZozTime::EMode mode)
{
    TimeMode.Set(mode);
}

// Resolves a default mode in two steps: the global mode, then 30 frames if that is a default as
// well. The result is never eDefaultMode, while the property keeps what was set.
ZozTime::EMode ZozGlobalSettings::GetTimeMode() const
{
    ZozTime::EMode mode = TimeMode.Get();
    if (mode != ZozTime::eDefaultMode)
        return mode;
    ZozTime::EMode global = ZozTime::GetGlobalTimeMode();
    return global != ZozTime::eDefaultMode ? global : ZozTime::eRate30;
}

void ZozGlobalSettings::SetTimeProtocol(ZozTime::EProtocol protocol)
{
    TimeProtocol.Set(protocol);
}

ZozTime::EProtocol ZozGlobalSettings::GetTimeProtocol() const
{
    ZozTime::EProtocol protocol = TimeProtocol.Get();
    if (protocol != ZozTime::eDefaultProtocol)
        return protocol;
    ZozTime::EProtocol global = ZozTime::GetGlobalTimeProtocol();
    // Same fallback as for the time mode, ending at frame count.
    return global == ZozTime::eDefaultProtocol ? ZozTime::eFrameCount : global;
}

void ZozGlobalSettings::SetSnapOnFrameMode(ESnapOnFrameMode mode)
{
    SnapOnFrameMode.Set(mode);
}

ZozGlobalSettings::ESnapOnFrameMode ZozGlobalSettings::GetSnapOnFrameMode() const
{
    return SnapOnFrameMode.Get();
}

void ZozGlobalSettings::SetTimelineDefaultTimeSpan(const ZozTimeSpan& span)
{
    // Both ends are stored as given, with no check that the start comes first.
    TimeSpanStart.Set(span.GetStart());
    TimeSpanStop.Set(span.GetStop());
}

void ZozGlobalSettings::GetTimelineDefaultTimeSpan(ZozTimeSpan& span) const
{
    span.Set(TimeSpanStart.Get(), TimeSpanStop.Get());
}

void ZozGlobalSettings::SetCustomFrameRate(double rate)
{
    CustomFrameRate.Set(rate);
}

double ZozGlobalSettings::GetCustomFrameRate() const
{
    // The rate counts only when custom mode is in force, set here or inherited from the global
    // mode. Under other modes the property keeps its number and this returns -1.
    ZozTime::EMode mode = TimeMode.Get();
    if (mode == ZozTime::eCustom || (mode == ZozTime::eDefaultMode && ZozTime::GetGlobalTimeMode() == ZozTime::eCustom))
        return CustomFrameRate.Get();
    return -1.0;
}

// ---------------------------------------------------------------------------------------------------------------
// Time markers

int ZozGlobalSettings::GetTimeMarkerCount() const
{
    // Zero doubles as "not counted yet", so children that a reader added directly are found on the
    // first call. A count above zero is trusted as it stands, so code that adds or removes markers
    // later must adjust it.
    if (mTimeMarkerCount == 0 && TimeMarkers.IsValid()) {
        int count = 0;
        for (ZozPropertyHandle child = TimeMarkers.GetPropertyHandle().GetChild(); child.Valid();
             child = child.GetSibling())
            ++count;
        mTimeMarkerCount = count;
    }
    return mTimeMarkerCount;
}

// Serves both adding and replacing. With add, the index passed in is ignored and the count is used
// instead. The status is written only on failure.
bool ZozGlobalSettings::StoreTimeMarker(int index, const TimeMarker& marker, ZozStatus* status, bool add)
{
    if (!TimeMarkers.IsValid()) {
        SetStatus(status, ZozStatus::eFailure);
        return false;
    }
    int count = GetTimeMarkerCount();
    if (add)
        index = count;
    // With three markers, replacing accepts 0 to 2, while adding uses 3.
    if (index < 0 || (!add && index >= count)) {
        SetStatus(status, ZozStatus::eIndexOutOfRange);
        return false;
    }
    char tail[48];
    // A marker "Hit" at tick 100 that loops becomes "Hit|100|1". The tail needs at most 24 bytes
    // with its terminator. The name is put in front separately, so its length is not limited by
    // the buffer.
    std::snprintf(tail, sizeof(tail), "|%lld|%s", static_cast<long long>(marker.mTime.Get()), marker.mLoop ? "1" : "0");
    ZozString text(marker.mName);
    text += tail;

    ZozProperty child(FindMarker(TimeMarkers, index));
    if (!child.IsValid() && add) {
        char name[16];
        std::snprintf(name, sizeof(name), "%d", index);
        child = ZozProperty::Create(TimeMarkers, ZozStringDT, name, "", false);
        if (!child.IsValid()) {
            SetStatus(status, ZozStatus::eFailure);
            return false;
        }
        // Counted only once the child exists, so a failed creation leaves the cache right. The
        // count was read before the creation; a first count taken afterwards would include the new
        // child twice.
        ++mTimeMarkerCount;
    }
    // Reached when replacing a marker whose number is within the count but has no child of that
    // name.
    if (!child.IsValid()) {
        SetStatus(status, ZozStatus::eFailure);
        return false;
    }
    child.Set(text);
    return true;
}

bool ZozGlobalSettings::AddTimeMarker(const TimeMarker& marker, ZozStatus* status)
{
    return StoreTimeMarker(0, marker, status, true);
}

bool ZozGlobalSettings::ReplaceTimeMarker(int index, const TimeMarker& marker, ZozStatus* status)
{
    return StoreTimeMarker(index, marker, status, false);
}

ZozGlobalSettings::TimeMarker ZozGlobalSettings::GetTimeMarker(int index, ZozStatus* status) const
{
    TimeMarker marker;
    if (status)
        status->Clear();
    if (!TimeMarkers.IsValid()) {
        SetStatus(status, ZozStatus::eFailure);
        return marker;
    }
    if (index < 0 || index >= GetTimeMarkerCount()) {
        SetStatus(status, ZozStatus::eIndexOutOfRange);
        return marker;
    }
    ZozProperty child(FindMarker(TimeMarkers, index));
    if (!child.IsValid())
        return marker;
    // The text comes from a file: name|ticks|loop, the name itself free to hold bars.
    ZozString text = child.Get<ZozString>();
    // Splits from the right, because bars in the name make the left side ambiguous. "A|B|100|1" is
    // cut at the last bar and then at the one before it, which leaves the name "A|B", ticks 100
    // and a loop.
    int loopBar = text.ReverseFind('|');
    // The shortest complete text has four characters, such as "|0|1" with an empty name.
    if (text.GetLen() <= 3 || loopBar < 0) {
        SetStatus(status, ZozStatus::eFailure);
        return marker;
    }
    ZozString front = text.Left(loopBar);
    int timeBar = front.ReverseFind('|');
    int64_t ticks = 0;
    if (timeBar < 0 || !ReadTicks(ZozString(front.Buffer() + timeBar + 1), ticks)) {
        SetStatus(status, ZozStatus::eFailure);
        return marker;
    }
    // The fields are filled only after the ticks were read, so a failure above returns an
    // untouched default marker. A loop field other than 1, such as 2 or nothing, means no loop.
    marker.mLoop = ReadInteger(text.Buffer() + loopBar + 1) == 1;
    marker.mTime = ZozTime(ticks);
    marker.mName = front.Left(timeBar);
    return marker;
}

bool ZozGlobalSettings::SetCurrentTimeMarker(int index, ZozStatus* status)
{
    if (status)
        status->Clear();
    // -1 is allowed and means no current marker; with two markers, the valid values are -1, 0 and
    // 1.
    if (index < -1 || index >= GetTimeMarkerCount()) {
        SetStatus(status, ZozStatus::eIndexOutOfRange);
        return false;
    }
    CurrentTimeMarker.Set(index);
    return true;
}

int ZozGlobalSettings::GetCurrentTimeMarker() const
{
    return CurrentTimeMarker.Get();
}

void ZozGlobalSettings::DestroyTimeMarkers()
{
    // Zero makes the next GetTimeMarkerCount count again, so markers that stay because they are
    // inherited are still found.
    mTimeMarkerCount = 0;
    if (!TimeMarkers.IsValid())
        return;
    // Only markers of this object's own page: destroying one that the page inherits would remove it from the
    // object this one is a reference clone of.
    ZozPropertyHandle markers = TimeMarkers.GetPropertyHandle();
    ZozPropertyPage* page = markers.GetPage();
    // The ids are gathered first, because the walk needs each child's sibling link and a destroyed
    // child no longer has one.
    ZozArray<int> own;
    for (ZozPropertyHandle child = markers.GetChild(); child.Valid(); child = child.GetSibling()) {
        if (page->GetOwnEntry(child.GetId()))
            own.Add(child.GetId());
    }
    for (int i = own.GetCount() - 1; i >= 0; --i) {
        // Rebuilds the handle from page and id, since the walk's handles were not kept.
        ZozPropertyHandle child(page, own[i]);
        ZozProperty(child).Destroy();
    }
}

void ZozGlobalSettings::RemoveAllTimeMarkers()
{
    DestroyTimeMarkers();
    // The index would otherwise point at a marker that is gone. DestroyTimeMarkers leaves this to
    // its callers.
    CurrentTimeMarker.Set(-1);
}

} // namespace zudavi
