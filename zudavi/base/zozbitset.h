#pragma once
// A growable array of bits. Bit i lives in byte i / 8 at position i % 8, least
// significant first; bits beyond the storage read as 0. Index results use
// 0xFFFFFFFF (-1) for "none".

#include <cstdint>

namespace zudavi {

class ZozBitSet
{
public:
    // 0 bits: no storage. Otherwise room for the byte of bit index bits / 8.
    explicit ZozBitSet(unsigned int bits);
    virtual ~ZozBitSet();

    ZozBitSet(const ZozBitSet&) = delete;
    ZozBitSet& operator=(const ZozBitSet&) = delete;

    // Both grow the storage when bit i lies beyond it.
    void SetBit(unsigned int i);
    void UnsetBit(unsigned int i);
    bool GetBit(unsigned int i) const;
    void SetAllBits(bool value);

    unsigned int GetFirstSetBitIndex() const;
    unsigned int GetLastSetBitIndex() const;
    // The lowest set bit above i.
    unsigned int GetNextSetBitIndex(unsigned int i) const;
    // The highest set bit below i.
    unsigned int GetPreviousSetBitIndex(unsigned int i) const;

    // Resizes the storage to bytes + bytes % 4 bytes, at least 4, zero-filling new bytes.
    void Grow(unsigned int bytes);

    // Bytes of storage.
    unsigned int GetSize() const { return mSize; }

private:
    void Resize(uint64_t bytes);
    void GrowForByte(unsigned int byteIndex);
    // Highest set bit at or below i, searching the stored bits only.
    unsigned int FindPreviousFrom(uint64_t i) const;
    unsigned int FindNextFrom(uint64_t i) const;
    uint64_t BitCount() const { return uint64_t(mSize) * 8; }

    uint8_t* mBytes;
    unsigned int mSize;
};

} // namespace zudavi
