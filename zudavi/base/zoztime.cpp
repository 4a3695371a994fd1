/*
 * Converts between tick counts, timecode fields, frame counts, frame rates and legacy file ticks,
 * and holds the global time mode. ZozTime methods that take a mode first resolve the default mode
 * through the row gsTimeObject points at; the resolved mode then selects either a Family of unit
 * lengths or the drop-frame path. ComposeFamily and DecomposeFamily do the arithmetic for the
 * non-drop rates, while ZozTCSetMNTSC and ZozTCGetMNTSC account for skipped labels. The custom
 * rate lives in the shared gTimeModeList, so the global mode and custom rate must be set before
 * conversions that depend on them: a stored tick count decomposes differently after either
 * changes.
 */
#include "zudavi/base/zoztime.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zudavi {

namespace {

// Tick arithmetic goes through unsigned values so that overflow wraps instead of being undefined.
constexpr int64_t Add(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

constexpr int64_t Sub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

constexpr int64_t Mul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Truncation toward zero; NaN gives 0 and values beyond the 64-bit range saturate.
int64_t Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // The limit is 2^63, because INT64_MAX has no exact double. Casting a double at or beyond it
    // would be undefined, so the test must come before the cast and include equality. The lower
    // limit -2^63 is itself a valid result, hence the strict comparison there.
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Floored quotient and non-negative remainder for a positive divisor.
int64_t FloorDiv(int64_t value, int64_t divisor, int64_t& remainder)
{
    int64_t quotient = value / divisor;
    remainder = value % divisor;
    // C++ division truncates toward zero, so a negative value leaves a negative remainder. With
    // divisor 10, -1 gives 0 remainder -1, which becomes -1 remainder 9.
    if (remainder < 0) {
        remainder += divisor;
        --quotient;
    }
    return quotient;
}

constexpr int64_t kHour = 508032000000;
constexpr int64_t kMinute = 8467200000;
constexpr int64_t kSecond = 141120000;

// Timecode seconds of the 1001-based rates last 1.001 seconds.
constexpr int64_t kHour1001 = 508540032000;
constexpr int64_t kMinute1001 = 8475667200;
// 30 frames of 4,708,704 ticks, which is also 24 frames of 5,885,880. The frame lengths paired
// with this second must divide it evenly.
constexpr int64_t kSecond1001 = 141261120;

constexpr int64_t kLegacyPerSecond = 46186158000;
// The inline ZozTCToLegacy of the header spells both rates out.
static_assert(kSecond == ZozTime::sTicksPerSecond && kLegacyPerSecond == 46186158000, "legacy tick rates");

// Tick lengths of the timecode units of one rate. Composing and decomposing read the same record,
// which is what makes the two directions agree.
struct Family
{
    int64_t mHour;
    int64_t mMinute;
    int64_t mSecond;
    int64_t mFrame;
    int64_t mField; // 0: no field
};

// 30 whole frames per real second, despite the name; the 29.97 modes use kMNTSCnd or the
// drop-frame constants.
constexpr Family kNTSC = {kHour, kMinute, kSecond, 4704000, 2352000};
constexpr Family kPAL = {kHour, kMinute, kSecond, 5644800, 2822400};
constexpr Family kFILM = {kHour, kMinute, kSecond, 5880000, 0};
constexpr Family kMNTSCnd = {kHour1001, kMinute1001, kSecond1001, 4708704, 2354352};
// 60 frames per timecode second; kMNTSC4X has 120. Both share the 1.001-second unit of kMNTSCnd.
constexpr Family kMNTSC2X = {kHour1001, kMinute1001, kSecond1001, 2354352, 1177176};
constexpr Family kMNTSC4X = {kHour1001, kMinute1001, kSecond1001, 1177176, 588588};
constexpr Family kFILMND = {kHour1001, kMinute1001, kSecond1001, 5885880, 2942940};

// Drop frame: 1,800 frames in minute 0 of each ten-minute block, 1,798 in the others.
constexpr int64_t kDropFrame = 4708704;
constexpr int64_t kDropField = 2354352;
// Six blocks. This is 508,032 ticks (3.6 ms) shorter than a real hour, so drop-frame labels still
// drift slightly from clock time.
constexpr int64_t kDropHour = 508031491968;
// 1,800 + 9 * 1,798 = 17,982 frames of 4,708,704 ticks.
constexpr int64_t kDropBlock = 84671915328;
constexpr int64_t kDropFullMinute = 8475667200;
constexpr int64_t kDropShortMinute = 8466249792;
constexpr int64_t kDropTwoFrames = 9417408;

// Sums the fields without range checks, so a field may exceed its usual limit or be negative.
// SetFrame relies on this by passing a whole frame count with the other fields 0: at 30 fps, 90
// frames give 423,360,000 ticks, the same as 3 seconds.
int64_t ComposeFamily(const Family& family, int hours, int minutes, int seconds, int64_t frame, int field)
{
    int64_t time = Mul(hours, family.mHour);
    time = Add(time, Mul(minutes, family.mMinute));
    time = Add(time, Mul(seconds, family.mSecond));
    time = Add(time, Mul(frame, family.mFrame));
    return Add(time, Mul(field, family.mField));
}

// Only the hours are floored; the units below are then taken from a non-negative rest. One tick
// before zero in kNTSC reads as hour -1, 59 minutes, 59 seconds, frame 29, field 1, with 2,351,999
// ticks returned. A null field pointer leaves the half frame in the returned ticks.
int64_t DecomposeFamily(const Family& family, int64_t time, int& hours, int& minutes, int& seconds, int& frame,
                        int* field)
{
    int64_t rest;
    hours = static_cast<int>(FloorDiv(time, family.mHour, rest));
    minutes = static_cast<int>(rest / family.mMinute);
    rest %= family.mMinute;
    seconds = static_cast<int>(rest / family.mSecond);
    rest %= family.mSecond;
    frame = 0;
    // Guards the division: ZozTCGetRate passes the caller's frame length through unchecked.
    if (family.mFrame > 0) {
        frame = static_cast<int>(rest / family.mFrame);
        rest %= family.mFrame;
    }
    if (!field)
        return rest;
    *field = 0;
    if (family.mField > 0) {
        *field = static_cast<int>(rest / family.mField);
        rest %= family.mField;
    }
    return rest;
}

// A family with real seconds and no fields. The frame length need not divide a second: at 12.5 fps
// a second holds 12 full frames, and frame label 12 covers only the half frame that remains.
constexpr Family RateFamily(int64_t frameLength)
{
    return {kHour, kMinute, kSecond, frameLength, 0};
}

// Clamps the index so that integers read from files cannot run past the table. Row 0 has rate 0
// and null texts, so the string lookups built on this can return null.
const ZozTimeModeObject* Row(int mode)
{
    if (mode < 0 || mode >= ZozTime::eModeCount)
        return &gTimeModeList.mList[0];
    return &gTimeModeList.mList[mode];
}

// Goes through the global object rather than gsGlobalTimeMode, so the object is created on first
// use and decides the mode. Must run before FrameLength or ModeFamily, which give the default mode
// no frame length.
int ResolveMode(ZozTime::EMode mode)
{
    if (mode == ZozTime::eDefaultMode)
        return ZozGetGlobalTimeModeObject()->mMode;
    return mode;
}

int64_t CustomFrameLength()
{
    const double length = 141120000.0 / gTimeModeList.mList[ZozTime::eCustom].mRate;
    if (!std::isfinite(length))
        return 0;
    return Saturate(length);
}

// Ticks per frame of a resolved mode; 0 when the mode has none.
int64_t FrameLength(int mode)
{
    // Each length is 141,120,000 divided by the rate, and is whole: 24 fps gives 5,880,000 and
    // 30000/1001 gives 4,708,704. A new mode needs a case here as well as a table row, or it
    // counts as having no frame length.
    switch (mode) {
    case ZozTime::eRate120:
        return 1176000;
    case ZozTime::eRate100:
        return 1411200;
    case ZozTime::eRate60:
        return 2352000;
    case ZozTime::eRate50:
        return 2822400;
    case ZozTime::eRate48:
        return 2940000;
    case ZozTime::eRate30:
        return 4704000;
    case ZozTime::eNTSCDrop:
    case ZozTime::eNTSCFull:
        return 4708704;
    case ZozTime::ePAL:
        return 5644800;
    case ZozTime::eRate24:
        return 5880000;
    case ZozTime::eRate1000:
        return 141120;
    case ZozTime::eFilmND:
        return 5885880;
    case ZozTime::eCustom:
        return CustomFrameLength();
    case ZozTime::eRate96:
        return 1470000;
    case ZozTime::eRate72:
        return 1960000;
    case ZozTime::eRate59_94:
        return 2354352;
    case ZozTime::eRate119_88:
        return 1177176;
    default:
        return 0;
    }
}

// The family of a resolved mode; false for modes without a frame length.
bool ModeFamily(int mode, Family& family, bool& dropFrame)
{
    dropFrame = false;
    switch (mode) {
    case ZozTime::eRate30:
        family = kNTSC;
        return true;
    case ZozTime::eNTSCDrop:
        // family is left unset here because drop frame has no constant minute length. Callers must
        // test dropFrame before reading family.
        dropFrame = true;
        return true;
    case ZozTime::eNTSCFull:
        family = kMNTSCnd;
        return true;
    case ZozTime::ePAL:
        family = kPAL;
        return true;
    case ZozTime::eRate24:
        family = kFILM;
        return true;
    case ZozTime::eFilmND:
        family = kFILMND;
        return true;
    case ZozTime::eRate59_94:
        family = kMNTSC2X;
        return true;
    case ZozTime::eRate119_88:
        family = kMNTSC4X;
        return true;
    default:
        break;
    }
    // The remaining rates get a family without fields, so a field passed in for them adds nothing
    // and one read back is 0.
    const int64_t length = FrameLength(mode);
    if (length <= 0)
        return false;
    family = RateFamily(length);
    return true;
}

// Rewrites the shared custom row in place. Its mName points at mCustomName, so the row can then be
// found by the new text. Callers check the rate with ZozIsValidCustomFrameRate first, which keeps
// the frame length a whole number of ticks.
void ApplyCustomRate(double frameRate)
{
    gTimeModeList.mList[ZozTime::eCustom].mRate = frameRate;
    ZUDAVI_sprintf(gTimeModeList.mCustomName, ZozTimeModeList::sCustomNameSize, "%g", frameRate);
}

// ZozTCFromLegacy and ZozTCToLegacy do not consult this flag; they use the same legacy rate
// whatever its value.
int sTCDefinition = 127;

} // namespace

// Indexed directly by EMode, so row order must match the enum, and unused mode 7 keeps an empty
// row to hold its place. The custom row points into this object's own name buffer; a copied list
// would still point at the original buffer. constinit makes the table usable from the initialisers
// of other globals.
constinit ZozTimeModeList gTimeModeList = {
    {
        {0.0, nullptr, ZozTime::eDefaultMode, ZozTime::eOldDefault, nullptr, 0},
        {120.0, "120", ZozTime::eRate120, ZozTime::eOld120, "120 fps", 3},
        {100.0, "100", ZozTime::eRate100, ZozTime::eOld100, "100 fps", 3},
        {60.0, "60", ZozTime::eRate60, ZozTime::eOld60, "60 fps", 3},
        {50.0, "50", ZozTime::eRate50, ZozTime::eOld50, "50 fps", 3},
        {48.0, "48", ZozTime::eRate48, ZozTime::eOldDefault, "48 fps", 3},
        {30.0, "30", ZozTime::eRate30, ZozTime::eOld30, "30 fps", 3},
        {0.0, nullptr, ZozTime::eDefaultMode, ZozTime::eOldDefault, nullptr, 0},
        {30000.0 / 1001.0, "29.97 drop", ZozTime::eNTSCDrop, ZozTime::eOldNTSCDrop, "NTSC Drop", 3},
        {30000.0 / 1001.0, "29.97 full", ZozTime::eNTSCFull, ZozTime::eOldNTSCFull, "NTSC Full", 3},
        {25.0, "25", ZozTime::ePAL, ZozTime::eOldPAL, "PAL", 3},
        {24.0, "24", ZozTime::eRate24, ZozTime::eOld24, "24 fps", 3},
        {1000.0, "1000", ZozTime::eRate1000, ZozTime::eOld1000, "1000 fps", 0},
        {24000.0 / 1001.0, "23.976", ZozTime::eFilmND, ZozTime::eOldDefault, "23.976 fps", 3},
        {12.5, gTimeModeList.mCustomName, ZozTime::eCustom, ZozTime::eOldDefault, "Custom", 3},
        {96.0, "96", ZozTime::eRate96, ZozTime::eOldDefault, "96 fps", 3},
        {72.0, "72", ZozTime::eRate72, ZozTime::eOldDefault, "72 fps", 3},
        {60000.0 / 1001.0, "59.94", ZozTime::eRate59_94, ZozTime::eOldDefault, "59.94 fps", 3},
        {120000.0 / 1001.0, "119.88", ZozTime::eRate119_88, ZozTime::eOldDefault, "119.88 fps", 3},
    },
    {},
};

// ---- ZozTime arithmetic ----

ZozTime& ZozTime::operator+=(const ZozTime& other)
{
    // The infinities are not sticky: adding one tick to sInfinite wraps to the lowest value.
    mTime = Add(mTime, other.mTime);
    return *this;
}

ZozTime ZozTime::operator+(const ZozTime& other) const
{
    return ZozTime(Add(mTime, other.mTime));
}

ZozTime ZozTime::operator-(const ZozTime& other) const
{
    return ZozTime(Sub(mTime, other.mTime));
}

ZozTime ZozTime::operator*(int factor) const
{
    return ZozTime(Mul(mTime, factor));
}

// Multiplies raw tick counts without rescaling, so the result is a time only if one operand is
// meant as a plain number.
ZozTime ZozTime::operator*(const ZozTime& other) const
{
    return ZozTime(Mul(mTime, other.mTime));
}

ZozTime ZozTime::operator/(const ZozTime& other) const
{
    if (other.mTime == 0)
        return ZozTime(0);
    // The one overflowing quotient wraps like the other operators.
    if (other.mTime == -1)
        return ZozTime(Sub(0, mTime));
    // The quotient is a plain ratio held as a tick count: one hour over one second gives
    // ZozTime(3600).
    return ZozTime(mTime / other.mTime);
}

int64_t ZozTime::GetMilliSeconds() const
{
    return mTime / sTicksPerMilliSecond;
}

double ZozTime::GetSecondDouble() const
{
    // A double holds tick counts exactly up to 2^53, about 63.8 million seconds; larger counts may
    // be rounded.
    return static_cast<double>(mTime) / 141120000.0;
}

void ZozTime::SetSecondDouble(double seconds)
{
    // Truncation with an allowance of 0.005 tick against representation error.
    const double ticks = seconds >= 0.0 ? seconds * 141120000.0 + 0.005 : seconds * 141120000.0 - 0.005;
    const int64_t count = Saturate(ticks);
    // Saturate bottoms out at INT64_MIN, one below sMinusInfinite, so the low end needs this extra
    // clamp. The high end already equals sInfinite.
    if (count < sMinusInfinite)
        mTime = sMinusInfinite;
    else
        mTime = count;
}

int64_t ZozTime::GetHourCount() const
{
    return mTime / kHour;
}

int64_t ZozTime::GetMinuteCount() const
{
    return mTime / kMinute;
}

int64_t ZozTime::GetSecondCount() const
{
    return mTime / kSecond;
}

// ---- Composition and decomposition by mode ----

void ZozTime::InternalSetTime(int hours, int minutes, int seconds, int64_t frame, int field, EMode mode)
{
    Family family;
    bool dropFrame;
    if (!ModeFamily(ResolveMode(mode), family, dropFrame))
        return;
    if (dropFrame)
        mTime = ZozTCSetMNTSC(hours, minutes, seconds, frame, field);
    else
        mTime = ComposeFamily(family, hours, minutes, seconds, frame, field); // no field term without fields
}

int64_t ZozTime::TruncToInt64(double value)
{
    return Saturate(value);
}

int64_t ZozTime::ResidualTicks(int64_t residual, EMode mode)
{
    ZozTime frames;
    frames.InternalSetTime(0, 0, 0, residual, 0, mode);
    // Dividing by 100 after adding 99 rounds a positive residual up: 1 hundredth of an NTSC full
    // frame is 47,087.04 ticks and becomes 47,088. For a mode without a frame length the product
    // stays 0, and so does the result.
    return Add(frames.mTime, 99) / 100;
}

void ZozTime::SetTime(int hours, int minutes, int seconds, int frame, int field, EMode mode)
{
    InternalSetTime(hours, minutes, seconds, frame, field, mode);
}

void ZozTime::SetTime(int hours, int minutes, int seconds, int frame, int field, int residual, EMode mode)
{
    const int64_t extra = residual ? ResidualTicks(residual, mode) : 0;
    InternalSetTime(hours, minutes, seconds, frame, field, mode);
    mTime = Add(mTime, extra);
}

void ZozTime::SetFrame(int64_t frames, EMode mode)
{
    // Works for drop frame too: with minutes 0, ZozTCSetMNTSC multiplies the count by the frame
    // length and skips no labels, so the argument is a count of real frames.
    InternalSetTime(0, 0, 0, frames, 0, mode);
}

void ZozTime::SetFramePrecise(double frames, EMode mode)
{
    // Unlike SetFrame, this overwrites the time with 0 when the mode has no frame length.
    mTime = Saturate(static_cast<double>(GetOneFrameValue(mode)) * frames);
}

// The residual covers the whole part of a frame left over, including the half already reported as
// field. At 30 fps, three quarters of a frame gives field 1 and residual 50 + 100 * 1,176,000 /
// 4,704,000 = 75. The ticks left are below one field, or below one frame without fields, so the
// residual stays within 0 to 99.
bool ZozTime::GetTime(int& hours, int& minutes, int& seconds, int& frame, int& field, int& residual, EMode mode) const
{
    hours = minutes = seconds = frame = field = residual = 0;
    const int resolved = ResolveMode(mode);
    Family family;
    bool dropFrame;
    if (!ModeFamily(resolved, family, dropFrame))
        return false;
    int64_t rest;
    if (dropFrame)
        rest = ZozTCGetMNTSC(mTime, hours, minutes, seconds, frame, field);
    else
        rest = DecomposeFamily(family, mTime, hours, minutes, seconds, frame, &field);
    const int64_t length = FrameLength(resolved);
    residual = 50 * field + static_cast<int>(100 * rest / length);
    return true;
}

// Truncates toward zero, where GetTime floors: one tick before zero counts as frame 0. In drop
// frame it counts real frames, not labels, so label 2 of minute 1, second 0 is frame 1,800.
int64_t ZozTime::GetFrameCount(EMode mode) const
{
    const int64_t length = GetOneFrameValue(mode);
    return length > 0 ? mTime / length : 0;
}

double ZozTime::GetFrameCountPrecise(EMode mode) const
{
    const int64_t length = GetOneFrameValue(mode);
    return length > 0 ? static_cast<double>(mTime) / static_cast<double>(length) : 0.0;
}

int64_t ZozTime::GetFieldCount(EMode mode) const
{
    // Halves the frame of whatever mode is given, including modes for which GetTime reports no
    // fields.
    const int64_t fieldLength = GetOneFrameValue(mode) / 2;
    return fieldLength > 0 ? mTime / fieldLength : 0;
}

int ZozTime::GetResidual(EMode mode) const
{
    int hours, minutes, seconds, frame, field, residual;
    // The returned flag can be ignored because GetTime zeroes its outputs before it can fail.
    GetTime(hours, minutes, seconds, frame, field, residual, mode);
    return residual;
}

char ZozTime::GetFrameSeparator(EMode mode) const
{
    return IsDropFrame(mode) ? ';' : ':';
}

// Takes the frame at or before a non-negative time as low and the next one as high, then picks the
// closer. At 30 fps, 7,056,000 ticks lie 2,352,000 from both 4,704,000 and 9,408,000, and the tie
// goes to high. Without a frame length both candidates are 0.
ZozTime ZozTime::GetFramedTime(bool snap) const
{
    const int64_t length = GetOneFrameValue(eDefaultMode);
    const int64_t frame = length > 0 ? mTime / length : 0;
    ZozTime low;
    low.SetFrame(frame, eDefaultMode);
    if (!snap)
        return low;
    const ZozTime high = low + ZozTime(length);
    if (Sub(mTime, low.mTime) < Sub(high.mTime, mTime))
        return low;
    return high;
}

int64_t ZozTime::GetOneFrameValue(EMode mode)
{
    return FrameLength(ResolveMode(mode));
}

bool ZozTime::IsDropFrame(EMode mode)
{
    return ResolveMode(mode) == eNTSCDrop;
}

// ---- Global state ----

ZozTime::EMode ZozTime::GetGlobalTimeMode()
{
    return ZozGetGlobalTimeModeObject()->mMode;
}

ZozTime::EProtocol ZozTime::GetGlobalTimeProtocol()
{
    return static_cast<EProtocol>(gsGlobalTimeProtocol);
}

void ZozTime::SetGlobalTimeProtocol(EProtocol protocol)
{
    gsGlobalTimeProtocol = protocol;
}

// Returns early for the mode already selected, the custom mode included, and then ignores
// frameRate. ZozSetGlobalTimeMode is the call that can change the rate while the custom mode is
// active.
void ZozTime::SetGlobalTimeMode(EMode mode, double frameRate)
{
    // Out-of-range modes have no row to point at.
    if (mode <= eDefaultMode || mode >= eModeCount || mode == gsGlobalTimeMode)
        return;
    gsGlobalTimeMode = mode;
    gsTimeObject = &gTimeModeList.mList[mode];
    if (mode == eCustom && ZozIsValidCustomFrameRate(frameRate))
        ApplyCustomRate(frameRate);
}

// Resolves the default mode to the global rate, whereas ZozGetFrameRate reads row 0 and returns 0
// for it.
double ZozTime::GetFrameRate(EMode mode)
{
    if (mode == eDefaultMode)
        return ZozGetGlobalTimeModeObject()->mRate;
    return ZozGetFrameRate(mode);
}

// The lowest matching mode wins, not the closest. With precision 0.1, 59.94 matches eRate60 before
// eRate59_94, and 29.97 yields eNTSCDrop rather than eNTSCFull. The custom row takes part with its
// current rate, ahead of modes 15 to 18.
ZozTime::EMode ZozTime::ConvertFrameRateToTimeMode(double frameRate, double precision)
{
    for (int mode = eRate120; mode < eModeCount; ++mode) {
        const double rate = gTimeModeList.mList[mode].mRate;
        if (rate - precision <= frameRate && frameRate <= rate + precision)
            return static_cast<EMode>(mode);
    }
    return eDefaultMode;
}

ZozTimeModeObject* ZozGetGlobalTimeModeObject()
{
    // The fallback must name the same mode as the initial gsGlobalTimeMode. After that, the
    // setters change both together.
    if (!ZozTime::gsTimeObject)
        ZozTime::gsTimeObject = &gTimeModeList.mList[ZozTime::eRate30];
    return ZozTime::gsTimeObject;
}

ZozTime::EMode ZozGetGlobalTimeMode()
{
    return ZozTime::GetGlobalTimeMode();
}

ZozTime::EProtocol ZozGetGlobalTimeFormat()
{
    return ZozTime::GetGlobalTimeProtocol();
}

void ZozSetGlobalTimeFormat(ZozTime::EProtocol protocol)
{
    ZozTime::SetGlobalTimeProtocol(protocol);
}

void ZozSetGlobalTimeMode(ZozTime::EMode mode, double frameRate)
{
    if (mode <= ZozTime::eDefaultMode || mode >= ZozTime::eModeCount)
        return;
    // The custom mode is always re-selected so that a new custom rate takes effect.
    if (mode == ZozTime::eCustom) {
        // An invalid rate still selects the custom mode and keeps the rate the row already has.
        ZozTime::gsGlobalTimeMode = mode;
        ZozTime::gsTimeObject = &gTimeModeList.mList[mode];
        if (ZozIsValidCustomFrameRate(frameRate))
            ApplyCustomRate(frameRate);
        return;
    }
    if (ZozTime::gsGlobalTimeMode == mode)
        return;
    ZozTime::gsGlobalTimeMode = mode;
    ZozTime::gsTimeObject = &gTimeModeList.mList[mode];
}

double ZozGetFrameRate(ZozTime::EMode mode)
{
    return Row(mode)->mRate;
}

const char* ZozGetGlobalFrameRateString(ZozTime::EMode mode)
{
    return Row(mode)->mName;
}

const char* ZozGetGlobalTimeModeString(ZozTime::EMode mode)
{
    return Row(mode)->mLabel;
}

const char* ZozGetTimeModeName(ZozTime::EMode mode)
{
    return Row(mode)->mLabel;
}

ZozTime::EOldMode ZozGetOldTimeModeCorrespondance(ZozTime::EMode mode)
{
    return Row(mode)->mOldMode;
}

ZozTime::EMode ZozGetTimeModeFromOldValue(ZozTime::EOldMode oldMode)
{
    return gTimeModeList.GetTimeModeFromOld(oldMode);
}

ZozTime::EMode ZozGetTimeModeFromFrameRate(const char* text)
{
    return gTimeModeList.GetTimeModeFromRate(text);
}

// Accepts a rate of at least 1 whose frame lasts a whole number of ticks. 20 gives 50 * 141,120 =
// 7,056,000 and passes; 19 gives about 7,427,368.4 and is refused.
bool ZozIsValidCustomFrameRate(double frameRate)
{
    if (!std::isfinite(frameRate) || frameRate < 1.0)
        return false;
    double whole;
    return std::modf((1000.0 / frameRate) * 141120.0, &whole) == 0.0;
}

// Searches upward only: the rate itself, then successive whole numbers. 19.5 fails, and the next
// candidate, 20, is returned. On failure nearest is not written.
bool ZozGetNearestCustomFrameRate(double frameRate, double& nearest)
{
    if (std::isnan(frameRate) || std::trunc(frameRate) > 5999.0)
        return false;
    // Below 1 every candidate is refused until the whole number 1, which is valid; starting
    // there keeps the walk short for any negative rate.
    double candidate = frameRate < 1.0 ? 1.0 : frameRate;
    while (candidate < 6000.0) {
        if (ZozIsValidCustomFrameRate(candidate)) {
            nearest = candidate;
            return true;
        }
        candidate = std::trunc(candidate + 1.0);
    }
    return false;
}

// ---- The frame-rate table ----

void ZozTimeModeObject::Init(double rate, const char* name, ZozTime::EMode mode, ZozTime::EOldMode oldMode,
                             const char* label, int showFlags)
{
    mRate = rate;
    mName = name;
    mMode = mode;
    mOldMode = oldMode;
    mLabel = label;
    mShowFlags = showFlags;
}

void ZozTimeModeObject::GetNumDen(uint32_t& num, uint32_t& den) const
{
    // The 1001-based rates are spelled as decimals over 100,000,000. For 59.94 the numerator would
    // be 5,994,005,994, too large for 32 bits, so the denominator is halved instead, and quartered
    // for 119.88.
    switch (mMode) {
    case ZozTime::eNTSCDrop:
    case ZozTime::eNTSCFull:
        num = 2997002997u;
        den = 100000000u;
        return;
    case ZozTime::eFilmND:
        num = 2397602397u;
        den = 100000000u;
        return;
    case ZozTime::eRate59_94:
        num = 2997002997u;
        den = 50000000u;
        return;
    case ZozTime::eRate119_88:
        num = 2997002997u;
        den = 25000000u;
        return;
    default:
        break;
    }
    double whole;
    if (std::modf(mRate, &whole) == 0.0) {
        num = static_cast<uint32_t>(static_cast<uint64_t>(Saturate(mRate)));
        den = 1;
        return;
    }
    // Low 32 bits of the truncated value.
    num = static_cast<uint32_t>(static_cast<uint64_t>(Saturate(mRate * 100000000.0)));
    den = 100000000u;
}

ZozTime::EMode ZozTimeModeList::GetTimeModeFromOld(ZozTime::EOldMode oldMode) const
{
    // Several rows carry eOldDefault, but row 0 comes first, so that value maps to eDefaultMode. A
    // number found in no row falls back to eRate30.
    for (const ZozTimeModeObject& row : mList) {
        if (row.mOldMode == oldMode)
            return row.mMode;
    }
    return ZozTime::eRate30;
}

// Tries an exact match on either text of a row, so both "25" and "PAL" give ePAL. Other text is
// parsed as a number and, when valid, becomes the new custom rate: this lookup can change shared
// state. Text that is no valid rate still returns eCustom, with the rate untouched.
ZozTime::EMode ZozTimeModeList::GetTimeModeFromRate(const char* text)
{
    if (!text)
        text = "";
    for (const ZozTimeModeObject& row : mList) {
        if (row.mMode == ZozTime::eDefaultMode)
            continue;
        if ((row.mName && std::strcmp(row.mName, text) == 0) || (row.mLabel && std::strcmp(row.mLabel, text) == 0))
            return row.mMode;
    }
    const double rate = std::strtod(text, nullptr);
    if (ZozIsValidCustomFrameRate(rate))
        ApplyCustomRate(rate);
    return ZozTime::eCustom;
}

// ---- Timecode families ----

int64_t ZozTCSetRate(int hours, int minutes, int seconds, int64_t frame, int64_t frameLength)
{
    return ComposeFamily(RateFamily(frameLength), hours, minutes, seconds, frame, 0);
}

int64_t ZozTCGetRate(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int64_t frameLength)
{
    return DecomposeFamily(RateFamily(frameLength), time, hours, minutes, seconds, frame, nullptr);
}

int64_t ZozTCSetNTSC(int hours, int minutes, int seconds, int64_t frame, int field)
{
    return ComposeFamily(kNTSC, hours, minutes, seconds, frame, field);
}

int64_t ZozTCGetNTSC(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    return DecomposeFamily(kNTSC, time, hours, minutes, seconds, frame, &field);
}

// Minute 0 of a block has all its labels and is linear. In the other minutes the position counts
// real frames from the block start.
int64_t ZozTCSetMNTSC(int hours, int minutes, int seconds, int64_t frame, int field)
{
    const int block = minutes / 10;
    const int minute = minutes % 10;
    int64_t time = Add(Mul(hours, kDropHour), Mul(block, kDropBlock));
    time = Add(time, Mul(field, kDropField));
    if (minute == 0)
        return Add(time, Add(Mul(seconds, kSecond1001), Mul(frame, kDropFrame)));
    // Labels 0 and 1 of second 0 are dropped in minutes 1 to 9 of a block and land on label 2.
    const int64_t start = Add(Mul(minute, kDropShortMinute), kDropTwoFrames);
    int64_t frames;
    if (seconds > 0)
        frames = 30 * static_cast<int64_t>(seconds) - 2;
    else if (seconds == 0)
        frames = 0;
    else
        frames = 28 * static_cast<int64_t>(seconds);
    const int64_t label = seconds == 0 ? Sub(frame, 2) : frame;
    frames = Add(frames, label > 0 ? label : 0);
    return Add(time, Add(start, Mul(frames, kDropFrame)));
}

int64_t ZozTCGetMNTSC(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    int64_t rest;
    hours = static_cast<int>(FloorDiv(time, kDropHour, rest));
    const int64_t block = rest / kDropBlock;
    int64_t x = rest % kDropBlock;
    // Counts the short minutes begun before x, then reinserts two frames for each, so that the
    // block can be split as if its minutes all had 1,800 labels. Frame 1,800 gives one short
    // minute and becomes 1,802, which reads as minute 1, second 0, frame 2. The last frame,
    // 17,981, becomes 17,999: minute 9, second 59, frame 29.
    const int64_t shortMinutes = x < kDropTwoFrames ? 0 : (x - kDropTwoFrames) / kDropShortMinute;
    x += shortMinutes * kDropTwoFrames;
    minutes = static_cast<int>(block * 10 + x / kDropFullMinute);
    rest = x % kDropFullMinute;
    seconds = static_cast<int>(rest / kSecond1001);
    rest %= kSecond1001;
    frame = static_cast<int>(rest / kDropFrame);
    rest %= kDropFrame;
    field = static_cast<int>(rest / kDropField);
    return rest % kDropField;
}

int64_t ZozTCSetMNTSCnd(int hours, int minutes, int seconds, int64_t frame, int field)
{
    return ComposeFamily(kMNTSCnd, hours, minutes, seconds, frame, field);
}

int64_t ZozTCGetMNTSCnd(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    return DecomposeFamily(kMNTSCnd, time, hours, minutes, seconds, frame, &field);
}

int64_t ZozTCSetMNTSC_2Xnd(int hours, int minutes, int seconds, int64_t frame, int field)
{
    return ComposeFamily(kMNTSC2X, hours, minutes, seconds, frame, field);
}

int64_t ZozTCGetMNTSC_2Xnd(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    return DecomposeFamily(kMNTSC2X, time, hours, minutes, seconds, frame, &field);
}

int64_t ZozTCSetMNTSC_4Xnd(int hours, int minutes, int seconds, int64_t frame, int field)
{
    return ComposeFamily(kMNTSC4X, hours, minutes, seconds, frame, field);
}

int64_t ZozTCGetMNTSC_4Xnd(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    return DecomposeFamily(kMNTSC4X, time, hours, minutes, seconds, frame, &field);
}

int64_t ZozTCSetPAL(int hours, int minutes, int seconds, int64_t frame, int field)
{
    return ComposeFamily(kPAL, hours, minutes, seconds, frame, field);
}

int64_t ZozTCGetPAL(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    return DecomposeFamily(kPAL, time, hours, minutes, seconds, frame, &field);
}

int64_t ZozTCSetFILMND(int hours, int minutes, int seconds, int64_t frame, int field)
{
    return ComposeFamily(kFILMND, hours, minutes, seconds, frame, field);
}

int64_t ZozTCGetFILMND(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field)
{
    return DecomposeFamily(kFILMND, time, hours, minutes, seconds, frame, &field);
}

int64_t ZozTCSetFILM(int hours, int minutes, int seconds, int64_t frame)
{
    return ComposeFamily(kFILM, hours, minutes, seconds, frame, 0);
}

int64_t ZozTCGetFILM(int64_t time, int& hours, int& minutes, int& seconds, int& frame)
{
    return DecomposeFamily(kFILM, time, hours, minutes, seconds, frame, nullptr);
}

// Whole real hours truncated toward zero, unlike the floored hours of the decomposing functions.
int64_t ZozTCHours(int64_t time)
{
    return time / kHour;
}

int64_t ZozTCMinutes(int64_t time)
{
    return time / kMinute;
}

int64_t ZozTCSeconds(int64_t time)
{
    return time / kSecond;
}

// ---- Legacy ticks ----

int64_t ZozTCFromLegacy(int64_t legacy)
{
    // The infinities are markers, not durations, so they must not be scaled.
    if (legacy == 0 || legacy == ZozTime::sInfinite || legacy == ZozTime::sMinusInfinite)
        return legacy;
    int64_t rest;
    // Converting whole seconds separately keeps the products within 64 bits; scaling the full
    // count directly would overflow beyond about 1,415 seconds. Flooring keeps rest non-negative,
    // so the rounding works the same way on both sides of zero: legacy -1 becomes 0.
    const int64_t seconds = FloorDiv(legacy, kLegacyPerSecond, rest);
    // Rounds the remainder to the nearest tick: 23,143,680 is 164 legacy ticks scaled.
    return seconds * kSecond + (rest * 141120 + 23143680) / 46186158;
}

int ZozTCSetDefinition(int flag)
{
    sTCDefinition = flag ? 127 : 0;
    return sTCDefinition;
}

int ZozTCGetDefinition()
{
    return sTCDefinition;
}

// ---- Spans ----

bool ZozTimeSpan::IsInside(ZozTime time) const
{
    // A reversed span holds its lower end: 10 to 4 contains 4 but not 10. A span with equal ends
    // takes the other branch and contains nothing.
    if (mStop < mStart)
        return mStop <= time && time < mStart;
    return mStart <= time && time < mStop;
}

// Spans of opposite direction, or without common ground, give the default span from 0 to 0. Spans
// that merely touch give an empty span at that point: 0 to 5 with 5 to 9 gives 5 to 5. Reversed
// spans keep their direction: 10 to 2 with 7 to 0 gives 7 to 2.
ZozTimeSpan ZozTimeSpan::Intersect(const ZozTimeSpan& other) const
{
    const bool reversed = mStop < mStart;
    if (reversed != (other.mStop < other.mStart))
        return ZozTimeSpan();
    if (!reversed) {
        const ZozTime start = mStart > other.mStart ? mStart : other.mStart;
        const ZozTime stop = mStop < other.mStop ? mStop : other.mStop;
        return start > stop ? ZozTimeSpan() : ZozTimeSpan(start, stop);
    }
    const ZozTime start = mStart < other.mStart ? mStart : other.mStart;
    const ZozTime stop = mStop > other.mStop ? mStop : other.mStop;
    return start < stop ? ZozTimeSpan() : ZozTimeSpan(start, stop);
}

// The direction is not checked against the spans. Gaps are covered: 0 to 2 joined with 8 to 9
// gives 0 to 9. An empty span is not neutral, so joining onto a default one pulls the start to 0
// or below.
void ZozTimeSpan::UnionAssignment(const ZozTimeSpan& other, int direction)
{
    if (direction == 1) {
        mStart = mStart < other.mStart ? mStart : other.mStart;
        mStop = mStop > other.mStop ? mStop : other.mStop;
        return;
    }
    mStart = mStart > other.mStart ? mStart : other.mStart;
    mStop = mStop < other.mStop ? mStop : other.mStop;
}

// ---- Local time ----

void ZozGetCurrentLocalTime(ZozLocalTime& record)
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    // Returning before any field is written keeps the old record intact on failure.
    if (!localtime_r(&now, &local))
        return;
    // tm_year counts from 1900, so 124 becomes 2024 below.
    int year = local.tm_year;
    // Two-digit years of the old convention: 0 to 49 are 2000 to 2049.
    if (year <= 49)
        year += 2000;
    else if (year < 1900)
        year += 1900;
    record.mYear = year;
    record.mMonth = local.tm_mon + 1;
    record.mDay = local.tm_mday;
    record.mHour = local.tm_hour;
    record.mMinute = local.tm_min;
    record.mSecond = local.tm_sec;
    // std::time is read in whole seconds, so there is no finer part to report.
    record.mMillisecond = 0;
}

} // namespace zudavi
