/*
 * Keeps bits in a byte buffer that grows on demand and searches it for set bits a byte at a time.
 * SetBit and UnsetBit reach Resize through GrowForByte, and after construction Resize is the one
 * place that changes mBytes and mSize, so the two stay in step. The four index queries reduce to
 * FindNextFrom and FindPreviousFrom.
 */
#include "zudavi/base/zozbitset.h"

#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {
const unsigned int kNone = 0xFFFFFFFFu;
const uint64_t kMaxBitIndex = 0xFFFFFFFFu;
} // namespace

ZozBitSet::ZozBitSet(unsigned int bits) : mBytes(nullptr), mSize(0)
{
    if (bits != 0)
        GrowForByte(bits / 8);
}

ZozBitSet::~ZozBitSet()
{
    ZozFree(mBytes);
}

void ZozBitSet::Resize(uint64_t bytes)
{
    if (bytes < 4)
        bytes = 4;
    if (bytes > 0xFFFFFFFFu)
        throw std::bad_alloc();
    mBytes = static_cast<uint8_t*>(ZozRealloc(mBytes, size_t(bytes)));
    // New bytes must start as 0, or GetBit and the searches would report bits nobody set.
    if (bytes > mSize)
        std::memset(mBytes + mSize, 0, size_t(bytes - mSize));
    mSize = static_cast<unsigned int>(bytes);
}

// Always more than the byte index: b + 1 to b + 4 bytes, at least 4.
void ZozBitSet::GrowForByte(unsigned int byteIndex)
{
    uint64_t b = byteIndex;
    Resize(b + (b + 1) % 4 + 1);
}

void ZozBitSet::Grow(unsigned int bytes)
{
    Resize(uint64_t(bytes) + bytes % 4);
}

void ZozBitSet::SetBit(unsigned int i)
{
    if (i / 8 >= mSize)
        GrowForByte(i / 8);
    mBytes[i / 8] |= uint8_t(1u << (i % 8));
}

void ZozBitSet::UnsetBit(unsigned int i)
{
    if (i / 8 >= mSize)
        GrowForByte(i / 8);
    mBytes[i / 8] &= uint8_t(~(1u << (i % 8)));
}

bool ZozBitSet::GetBit(unsigned int i) const
{
    if (i / 8 >= mSize)
        return false;
    return (mBytes[i / 8] >> (i % 8)) & 1u;
}

void ZozBitSet::SetAllBits(bool value)
{
    // The spare bits are filled too: a set made for 10 bits holds 4 bytes, so after filling with
    // true GetLastSetBitIndex gives 31.
    if (mBytes)
        std::memset(mBytes, value ? 0xFF : 0x00, mSize);
}

unsigned int ZozBitSet::FindNextFrom(uint64_t i) const
{
    uint64_t end = BitCount();
    while (i < end && i <= kMaxBitIndex) {
        // With only bit 10 set and i = 3, byte 0 shifted by 3 is 0, so i moves on to 8; byte 1 is
        // 0x04, whose lowest set bit, 2, gives 10.
        uint8_t byte = uint8_t(mBytes[i / 8] >> (i % 8));
        if (byte)
            return static_cast<unsigned int>(i + __builtin_ctz(byte));
        i = (i / 8 + 1) * 8;
    }
    return kNone;
}

unsigned int ZozBitSet::FindPreviousFrom(uint64_t i) const
{
    if (BitCount() == 0)
        return kNone;
    if (i >= BitCount())
        i = BitCount() - 1;
    if (i > kMaxBitIndex)
        i = kMaxBitIndex;
    for (;;) {
        // Keep bits 0 to i % 8 of the byte.
        uint8_t byte = uint8_t(mBytes[i / 8] & (0xFFu >> (7 - i % 8)));
        if (byte)
            return static_cast<unsigned int>((i / 8) * 8 + (31 - __builtin_clz(byte)));
        // Byte 0 has no byte below it, and stepping down from it would wrap the unsigned index.
        if (i < 8)
            return kNone;
        i = (i / 8) * 8 - 1;
    }
}

unsigned int ZozBitSet::GetFirstSetBitIndex() const
{
    return FindNextFrom(0);
}

unsigned int ZozBitSet::GetLastSetBitIndex() const
{
    return FindPreviousFrom(kMaxBitIndex);
}

unsigned int ZozBitSet::GetNextSetBitIndex(unsigned int i) const
{
    if (i == kNone)
        return kNone;
    return FindNextFrom(uint64_t(i) + 1);
}

unsigned int ZozBitSet::GetPreviousSetBitIndex(unsigned int i) const
{
    if (i == 0 || i == kNone)
        return kNone;
    return FindPreviousFrom(uint64_t(i) - 1);
}

} // namespace zudavi
