#pragma once
// The one copy layer from engine arrays into host buffers, shared by every copying wrapper. The layouts are
// the interface's: a vector as 4 doubles (X, Y, Z, W), a UV pair as 2 doubles, and animation keys as three
// parallel arrays (time in whole milliseconds as a signed 64-bit integer, value as a float, interpolation as a
// signed byte). Each copy writes exactly count items and nothing after them; a count of 0 or less writes
// nothing.

#include <cstdint>

#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"

// One key as the engine keeps it: time in ticks, value, interpolation bits.
struct HostKey
{
    int64_t mTicks;
    float mValue;
    int mInterpolation;
};

// Ticks to whole milliseconds, truncated toward zero.
constexpr int64_t HostKeyMilliseconds(int64_t ticks)
{
    return ticks / 141120;
}

void HostCopyVectors(double* out, const zudavi::ZozVector4* items, int count);
void HostCopyUVs(double* out, const zudavi::ZozVector2* items, int count);
void HostCopyKeys(long long* times, float* values, signed char* interpolations, const HostKey* keys, int count);
