#pragma once
// Turns the slab pool on or off for a scope, then back to what it was.

#include "zudavi/base/zozslabpool.h"

namespace zudavi_test {

class SlabSwitch
{
public:
    explicit SlabSwitch(bool enabled) : mWas(zudavi::ZozSlabPoolEnabled()) { zudavi::ZozSlabPoolSetEnabled(enabled); }
    ~SlabSwitch() { zudavi::ZozSlabPoolSetEnabled(mWas); }
    SlabSwitch(const SlabSwitch&) = delete;
    SlabSwitch& operator=(const SlabSwitch&) = delete;

private:
    bool mWas;
};

} // namespace zudavi_test
