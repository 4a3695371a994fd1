#pragma once
// Per-axis minimum and maximum clamp for translation, rotation and scaling.

#include <cstdint>

#include "zudavi/base/zozvectortemplate.h"

namespace zudavi {

class ZozLimits
{
public:
    ZozLimits() = default;
    ZozLimits(const ZozLimits& other) = default;
    ZozLimits& operator=(const ZozLimits& other);

    // The active flag is only read by callers; Apply does not consult it.
    bool GetActive() const { return Test(eActive); }
    void SetActive(bool active) { Assign(eActive, active); }

    bool GetMinXActive() const { return Test(eMinX); }
    bool GetMinYActive() const { return Test(eMinY); }
    bool GetMinZActive() const { return Test(eMinZ); }
    void SetMinXActive(bool active) { Assign(eMinX, active); }
    void SetMinYActive(bool active) { Assign(eMinY, active); }
    void SetMinZActive(bool active) { Assign(eMinZ, active); }
    void GetMinActive(bool& x, bool& y, bool& z) const;
    void SetMinActive(bool x, bool y, bool z);

    bool GetMaxXActive() const { return Test(eMaxX); }
    bool GetMaxYActive() const { return Test(eMaxY); }
    bool GetMaxZActive() const { return Test(eMaxZ); }
    void SetMaxXActive(bool active) { Assign(eMaxX, active); }
    void SetMaxYActive(bool active) { Assign(eMaxY, active); }
    void SetMaxZActive(bool active) { Assign(eMaxZ, active); }
    void GetMaxActive(bool& x, bool& y, bool& z) const;
    void SetMaxActive(bool x, bool y, bool z);

    const ZozDouble3& GetMin() const { return mMin; }
    void SetMin(const ZozDouble3& min) { mMin = min; }
    const ZozDouble3& GetMax() const { return mMax; }
    void SetMax(const ZozDouble3& max) { mMax = max; }

    bool GetAnyMinMaxActive() const { return (mFlags & kAnyMinMax) != 0; }
    // Minimum then maximum per axis, so the maximum wins when they cross; NaN
    // components and NaN bounds leave the component as it is.
    ZozDouble3 Apply(const ZozDouble3& value) const;

private:
    enum EFlag : uint8_t {
        eActive = 0x01,
        eMinX = 0x02,
        eMinY = 0x04,
        eMinZ = 0x08,
        eMaxX = 0x10,
        eMaxY = 0x20,
        eMaxZ = 0x40
    };
    static const uint8_t kAnyMinMax = 0x7E;

    bool Test(EFlag flag) const { return (mFlags & flag) != 0; }
    void Assign(EFlag flag, bool on) { mFlags = on ? uint8_t(mFlags | flag) : uint8_t(mFlags & ~flag); }

    uint8_t mFlags = 0;
    ZozDouble3 mMin;
    ZozDouble3 mMax;
};

} // namespace zudavi
