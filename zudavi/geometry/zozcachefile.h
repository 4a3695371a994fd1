#pragma once
// What the cache object's file-side sources share: the status reports, the time units and the file names.

#include <cstdint>

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

namespace zudavi {

inline constexpr char kZozCacheBadFormat[] = "Invalid/unspecified cache format";
inline constexpr char kZozCacheNotOpened[] = "Cache file not opened";
inline constexpr char kZozCacheBadOpenFlag[] = "Invalid open flag";

// Code 1 with the message, when a status is given.
inline void ZozCacheFail(ZozStatus* status, const char* message)
{
    if (status)
        status->SetCode(ZozStatus::eFailure, "%s", message);
}

inline void ZozCacheCode(ZozStatus* status, ZozStatus::EStatusCode code)
{
    if (status)
        status->SetCode(code);
}

inline void ZozCacheClear(ZozStatus* status)
{
    if (status)
        status->Clear();
}

// 23,520 time ticks make one cache tick (6,000 per second); the division truncates toward zero.
constexpr int64_t kZozCacheTicksPerCacheTick = 23520;

inline int ZozCacheTimeOf(const ZozTime& time)
{
    int64_t t = time.Get() / kZozCacheTicksPerCacheTick;
    return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : int(t);
}

inline ZozTime ZozCacheTimeToZozTime(int t)
{
    return ZozTime(int64_t(t) * kZozCacheTicksPerCacheTick);
}

// Ticks per frame of a frame rate, truncated; 0 when it does not fit an int (the write opens then refuse it).
int ZozCacheTimePerFrameOf(double samplingFrameRate);

// Backslashes become '/', the folder part gains a trailing '/', the base drops its extension.
ZozString ZozCacheNormalized(const ZozString& name);
ZozString ZozCacheFolder(const ZozString& name);
ZozString ZozCacheBase(const ZozString& name);

} // namespace zudavi
