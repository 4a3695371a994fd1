#pragma once
// The one copy layer from engine arrays into host buffers, shared by every copying wrapper. The layouts are
// the interface's: a vector as 4 doubles (X, Y, Z, W), a UV pair as 2 doubles, and animation keys as three
// parallel arrays (time in whole milliseconds as a signed 64-bit integer, value as a float, interpolation as a
// signed byte). Transforms leave as runs of X, Y, Z triples (3 doubles per vector, W dropped) and a matrix as
// its 16 doubles row by row. Each copy writes exactly count items and nothing after them; a count of 0 or less
// writes nothing.

#include <cstdint>

#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {
class ZozAMatrix;
}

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
void HostCopyXYZ(double* out, const zudavi::ZozVector4* items, int count);
// Element (row r, column c) at r * 4 + c: the translation lands at 12, 13, 14.
void HostCopyMatrix(double* out, const zudavi::ZozAMatrix& matrix);
void HostCopyUVs(double* out, const zudavi::ZozVector2* items, int count);
void HostCopyKeys(long long* times, float* values, signed char* interpolations, const HostKey* keys, int count);
