#pragma once
// Engine time: a signed 64-bit tick count at 141,120,000 ticks per second. The
// process-wide frame-rate table holds the global time mode and text protocol;
// times compose from and decompose into timecode fields per frame-rate family.
// Tick arithmetic wraps on 64-bit overflow; the infinities are ordinary tick
// values at the ends of the range.

#include <compare>
#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozstring.h"

namespace zudavi {

struct ZozTimeModeObject;

class ZozTime
{
public:
    // Fixed underlying types: modes and protocols come from files as plain integers.
    enum EMode : int {
        eDefaultMode = 0, // the global mode
        eRate120 = 1,
        eRate100 = 2,
        eRate60 = 3,
        eRate50 = 4,
        eRate48 = 5,
        eRate30 = 6,
        eUnused7 = 7, // empty row, no frame length
        eNTSCDrop = 8,
        eNTSCFull = 9,
        ePAL = 10,
        eRate24 = 11,
        eRate1000 = 12,
        eFilmND = 13, // 23.976
        eCustom = 14,
        eRate96 = 15,
        eRate72 = 16,
        eRate59_94 = 17,
        eRate119_88 = 18,
        eModeCount = 19
    };

    enum EProtocol : int {
        eSMPTE = 0,
        eFrameCount = 1,
        eDefaultProtocol = 2 // the global protocol
    };

    // Time-mode numbers of older files.
    enum EOldMode : int {
        eOldDefault = 0,
        eOld24 = 1,
        eOldPAL = 2,
        eOld30 = 3,
        eOldNTSCDrop = 4,
        eOld50 = 5,
        eOld60 = 6,
        eOld100 = 7,
        eOld120 = 8,
        eOldNTSCFull = 9,
        eOld1000 = 11
    };

    enum EElement : int { eHours = 0, eMinutes = 1, eSeconds = 2, eFrames = 3, eField = 4, eResidual = 5 };

    static constexpr int64_t sTicksPerSecond = 141120000;
    static constexpr int64_t sTicksPerMilliSecond = 141120;
    static constexpr int64_t sInfinite = 0x7FFFFFFFFFFFFFFFLL;
    static constexpr int64_t sMinusInfinite = -0x7FFFFFFFFFFFFFFFLL; // one above the lowest value

    constexpr ZozTime(int64_t time = 0) : mTime(time) {}

    void Set(int64_t time) { mTime = time; }
    int64_t Get() const { return mTime; }

    ZozTime& operator+=(const ZozTime& other);
    ZozTime operator+(const ZozTime& other) const;
    ZozTime operator-(const ZozTime& other) const;
    ZozTime operator*(int factor) const;
    ZozTime operator*(const ZozTime& other) const;
    // Truncating quotient; a zero divisor gives 0, and the lowest count over -1 wraps to itself.
    ZozTime operator/(const ZozTime& other) const;
    bool operator==(const ZozTime& other) const = default;
    auto operator<=>(const ZozTime& other) const = default;

    int64_t GetMilliSeconds() const;
    double GetSecondDouble() const;
    // NaN gives 0; values beyond the tick range saturate at the infinities.
    void SetSecondDouble(double seconds);
    // Whole elapsed units, truncated toward zero.
    int64_t GetHourCount() const;
    int64_t GetMinuteCount() const;
    int64_t GetSecondCount() const;

    void SetTime(int hours, int minutes, int seconds, int frame, int field = 0, EMode mode = eDefaultMode);
    // residual: hundredths of a frame added on top, rounded up to whole ticks.
    void SetTime(int hours, int minutes, int seconds, int frame, int field, int residual, EMode mode = eDefaultMode);
    void SetFrame(int64_t frames, EMode mode = eDefaultMode);
    void SetFramePrecise(double frames, EMode mode = eDefaultMode);
    // False with every output 0 when the mode has no frame length.
    bool GetTime(int& hours, int& minutes, int& seconds, int& frame, int& field, int& residual,
                 EMode mode = eDefaultMode) const;
    int64_t GetFrameCount(EMode mode = eDefaultMode) const;
    double GetFrameCountPrecise(EMode mode = eDefaultMode) const;
    int64_t GetFieldCount(EMode mode = eDefaultMode) const;
    int GetResidual(EMode mode = eDefaultMode) const;
    char GetFrameSeparator(EMode mode = eDefaultMode) const;
    // Always in the global mode; with snap an exact half frame goes to the later frame.
    ZozTime GetFramedTime(bool snap = true) const;

    static int64_t GetOneFrameValue(EMode mode = eDefaultMode);
    static bool IsDropFrame(EMode mode = eDefaultMode);

    // Text forms. detail 1 to 6 selects the fields shown; size counts the terminator.
    char* GetTimeString(char* buffer, uint16_t size, int detail, EMode mode = eDefaultMode,
                        EProtocol protocol = eDefaultProtocol) const;
    ZozString GetTimeString(EElement start = eHours, EElement end = eResidual, EMode mode = eDefaultMode,
                            EProtocol protocol = eDefaultProtocol) const;
    bool SetTimeString(const char* text, EMode mode = eDefaultMode, EProtocol protocol = eDefaultProtocol);

    static EMode GetGlobalTimeMode();
    static EProtocol GetGlobalTimeProtocol();
    static void SetGlobalTimeProtocol(EProtocol protocol);
    static void SetGlobalTimeMode(EMode mode, double frameRate = 0.0);
    static double GetFrameRate(EMode mode);
    static EMode ConvertFrameRateToTimeMode(double frameRate, double precision);

    // Process-wide state, unguarded: callers serialise setting against use.
    static inline ZozTimeModeObject* gsTimeObject = nullptr;
    static inline int gsGlobalTimeMode = eRate30;
    static inline int gsGlobalTimeProtocol = eFrameCount;

private:
    void InternalSetTime(int hours, int minutes, int seconds, int64_t frame, int field, EMode mode);
    // The ticks added for a residual in hundredths of a frame.
    static int64_t ResidualTicks(int64_t residual, EMode mode);
    // Truncation toward zero that saturates beyond the 64-bit range; NaN gives 0.
    static int64_t TruncToInt64(double value);

    int64_t mTime;
};

// One row of the frame-rate table.
struct ZozTimeModeObject
{
    double mRate;
    const char* mName; // the rate as older files spell it
    ZozTime::EMode mMode;
    ZozTime::EOldMode mOldMode;
    const char* mLabel; // display text
    int mShowFlags;     // bit 0: listed under SMPTE, bit 1: under frame count

    void Init(double rate, const char* name, ZozTime::EMode mode, ZozTime::EOldMode oldMode, const char* label,
              int showFlags);
    void GetNumDen(uint32_t& num, uint32_t& den) const;
};

struct ZozTimeModeList
{
    static constexpr int sCustomNameSize = 20;

    ZozTimeModeObject mList[ZozTime::eModeCount];
    char mCustomName[sCustomNameSize];

    ZozTime::EMode GetTimeModeFromOld(ZozTime::EOldMode oldMode) const;
    ZozTime::EMode GetTimeModeFromRate(const char* text);
    // The labels of the rows listed under the protocol, joined by "~". Never writes more than
    // size bytes; false when the list did not fit (the cut text stays terminated).
    bool GetControlStringList(char* buffer, size_t size, ZozTime::EProtocol protocol) const;
    // Position of the mode's label in the list of the global protocol; 0 when no row has the
    // mode, -1 when its row is not listed.
    int GetFrameRateStringListIndex(ZozTime::EMode mode) const;
};

extern ZozTimeModeList gTimeModeList;

ZozTimeModeObject* ZozGetGlobalTimeModeObject();
ZozTime::EMode ZozGetGlobalTimeMode();
ZozTime::EProtocol ZozGetGlobalTimeFormat();
void ZozSetGlobalTimeFormat(ZozTime::EProtocol protocol);
void ZozSetGlobalTimeMode(ZozTime::EMode mode, double frameRate = 0.0);

// Lookups by mode, not resolving mode 0; a mode outside 0 to 18 reads as row 0.
double ZozGetFrameRate(ZozTime::EMode mode);
const char* ZozGetGlobalFrameRateString(ZozTime::EMode mode);
const char* ZozGetGlobalTimeModeString(ZozTime::EMode mode);
const char* ZozGetTimeModeName(ZozTime::EMode mode);
ZozTime::EOldMode ZozGetOldTimeModeCorrespondance(ZozTime::EMode mode);
ZozTime::EMode ZozGetTimeModeFromOldValue(ZozTime::EOldMode oldMode);
ZozTime::EMode ZozGetTimeModeFromFrameRate(const char* text);

bool ZozIsValidCustomFrameRate(double frameRate);
bool ZozGetNearestCustomFrameRate(double frameRate, double& nearest);

bool ZozGetControlStringList(char* buffer, size_t size, ZozTime::EProtocol protocol);
int ZozGetFrameRateStringListIndex(ZozTime::EMode mode);

// Timecode families. Set composes ticks from the fields; Get decomposes with floored hours
// (minutes and below never negative) and returns the ticks left below one field, or below
// one frame for families without fields.
int64_t ZozTCSetRate(int hours, int minutes, int seconds, int64_t frame, int64_t frameLength);
// A frame length of 0 or less gives frame 0 and returns the ticks left below one second.
int64_t ZozTCGetRate(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int64_t frameLength);
int64_t ZozTCSetNTSC(int hours, int minutes, int seconds, int64_t frame, int field);
int64_t ZozTCGetNTSC(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetMNTSC(int hours, int minutes, int seconds, int64_t frame, int field); // drop frame
int64_t ZozTCGetMNTSC(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetMNTSCnd(int hours, int minutes, int seconds, int64_t frame, int field);
int64_t ZozTCGetMNTSCnd(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetMNTSC_2Xnd(int hours, int minutes, int seconds, int64_t frame, int field);
int64_t ZozTCGetMNTSC_2Xnd(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetMNTSC_4Xnd(int hours, int minutes, int seconds, int64_t frame, int field);
int64_t ZozTCGetMNTSC_4Xnd(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetPAL(int hours, int minutes, int seconds, int64_t frame, int field);
int64_t ZozTCGetPAL(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetFILMND(int hours, int minutes, int seconds, int64_t frame, int field);
int64_t ZozTCGetFILMND(int64_t time, int& hours, int& minutes, int& seconds, int& frame, int& field);
int64_t ZozTCSetFILM(int hours, int minutes, int seconds, int64_t frame);
int64_t ZozTCGetFILM(int64_t time, int& hours, int& minutes, int& seconds, int& frame);

int64_t ZozTCHours(int64_t time);
int64_t ZozTCMinutes(int64_t time);
int64_t ZozTCSeconds(int64_t time);

// Files store 46,186,158,000 ticks per second; 0 and the infinities pass unchanged.
int64_t ZozTCFromLegacy(int64_t legacy);
// Inline: a file write converts the time of every key of every curve.
inline int64_t ZozTCToLegacy(int64_t time)
{
    const uint64_t magnitude = time < 0 ? 0 - static_cast<uint64_t>(time) : static_cast<uint64_t>(time);
    uint64_t legacy;
    if (magnitude <= UINT64_MAX / 46186158u) {
        // Up to some 2,800 seconds one product and one quotient: a whole second's ticks scale to an integer
        // (141,120,000 to 46,186,158,000), so this is the per-second sum below, exactly.
        legacy = magnitude * 46186158u / 141120u;
    } else {
        if (time == ZozTime::sInfinite || time == ZozTime::sMinusInfinite)
            return time;
        const uint64_t seconds = magnitude / uint64_t(ZozTime::sTicksPerSecond);
        const uint64_t rest = magnitude % uint64_t(ZozTime::sTicksPerSecond);
        // Beyond about 199,700,083 seconds the product has no 64-bit value and wraps.
        legacy = seconds * 46186158000u + rest * 46186158u / 141120u;
    }
    return static_cast<int64_t>(time < 0 ? 0 - legacy : legacy);
}

// The timecode-definition flag of file headers: stored as 127 (any non-zero flag) or 0.
int ZozTCSetDefinition(int flag);
int ZozTCGetDefinition();

class ZozTimeSpan
{
public:
    constexpr ZozTimeSpan() = default;
    constexpr ZozTimeSpan(ZozTime start, ZozTime stop) : mStart(start), mStop(stop) {}

    void Set(ZozTime start, ZozTime stop)
    {
        mStart = start;
        mStop = stop;
    }
    void SetStart(ZozTime start) { mStart = start; }
    void SetStop(ZozTime stop) { mStop = stop; }
    ZozTime GetStart() const { return mStart; }
    ZozTime GetStop() const { return mStop; }

    // A span whose stop lies before its start is reversed; both kinds hold start but not stop.
    bool IsInside(ZozTime time) const;
    ZozTimeSpan Intersect(const ZozTimeSpan& other) const;
    // direction 1 widens to both spans; any other direction joins reversed spans.
    void UnionAssignment(const ZozTimeSpan& other, int direction = 1);

    bool operator==(const ZozTimeSpan& other) const = default;

private:
    ZozTime mStart;
    ZozTime mStop;
};

struct ZozLocalTime
{
    int mYear = 0;  // full year
    int mMonth = 0; // 1 to 12
    int mDay = 0;
    int mHour = 0;
    int mMinute = 0;
    int mSecond = 0;
    int mMillisecond = 0;
};

// Fills the record from the local calendar clock; left as it was when the clock cannot be read.
void ZozGetCurrentLocalTime(ZozLocalTime& record);

} // namespace zudavi
