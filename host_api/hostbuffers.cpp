/*
 * Copies engine vectors, matrices, UVs and animation keys into buffers the host owns. Data whose
 * layout already matches goes out as one block, the rest item by item. The functions share no
 * state and cannot see a buffer's size, so the caller must provide room for count items.
 */
#include "host_api/hostbuffers.h"

#include <cstring>
#include <type_traits>

#include "zudavi/base/zozamatrix.h"

// The engine's vectors are their doubles and nothing else, so a run of them is already the host layout.
static_assert(sizeof(zudavi::ZozVector4) == 4 * sizeof(double) && std::is_trivially_copyable_v<zudavi::ZozVector4>);
static_assert(sizeof(zudavi::ZozVector2) == 2 * sizeof(double) && std::is_trivially_copyable_v<zudavi::ZozVector2>);

void HostCopyVectors(double* out, const zudavi::ZozVector4* items, int count)
{
    if (!out || !items || count <= 0)
        return;
    // The count is positive here, so the cast cannot turn a negative value into a huge length.
    // Three vectors make 3 * 32 = 96 bytes.
    std::memcpy(out, items, size_t(count) * sizeof(zudavi::ZozVector4));
}

void HostCopyXYZ(double* out, const zudavi::ZozVector4* items, int count)
{
    if (!out || !items || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        // Item 2, for example, fills out[6], out[7] and out[8].
        out[3 * i] = items[i][0];
        out[3 * i + 1] = items[i][1];
        out[3 * i + 2] = items[i][2];
    }
}

void HostCopyMatrix(double* out, const zudavi::ZozAMatrix& matrix)
{
    if (!out)
        return;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            out[4 * row + column] = matrix.Get(row, column);
    }
}

void HostCopyUVs(double* out, const zudavi::ZozVector2* items, int count)
{
    if (!out || !items || count <= 0)
        return;
    std::memcpy(out, items, size_t(count) * sizeof(zudavi::ZozVector2));
}

void HostCopyKeys(long long* times, float* values, signed char* interpolations, const HostKey* keys, int count)
{
    if (!keys || count <= 0)
        return;
    if (times && values && interpolations) {
        // One pass over the keys: they are read once, each array written as a stream.
        for (int i = 0; i < count; ++i) {
            const HostKey& key = keys[i];
            // Division drops the remainder: 282239 ticks give 1 millisecond, and -141119 give 0.
            times[i] = HostKeyMilliseconds(key.mTicks);
            values[i] = key.mValue;
            interpolations[i] = static_cast<signed char>(key.mInterpolation);
        }
        return;
    }
    // Reached when at least one array is null: the host may ask for just some of them.
    for (int i = 0; i < count; ++i) {
        if (times)
            times[i] = HostKeyMilliseconds(keys[i].mTicks);
        if (values)
            values[i] = keys[i].mValue;
        if (interpolations)
            interpolations[i] = static_cast<signed char>(keys[i].mInterpolation);
    }
}
