/*
 * Computes 32-bit hashes of bytes, terminated text, 32-bit words and wide text with xor, add and
 * subtract over table entries. The counted hashes cut the input into blocks and each block into
 * four groups; a group builds its value from zero, which is then xored into the running hash.
 * hashBytes takes that running hash as an argument, so Hasher can carry it from one buffer to the
 * next. Terminated text uses a separate scheme of four-byte steps, so its values are not
 * interchangeable with the byte hash.
 */
#include "components/aw/awString/hasher.h"

#include <cstring>

namespace aw {

namespace {

const unsigned int* const T0 = hashTables[0];
const unsigned int* const T1 = hashTables[1];
const unsigned int* const T2 = hashTables[2];
const unsigned int* const T3 = hashTables[3];

// Applies block position `pos` of the byte hash to the group value v.
inline void bytePosition(unsigned int& v, int pos, unsigned char b)
{
    switch (pos) {
    case 0:
        v ^= T1[b];
        break;
    case 1:
        v ^= T2[b];
        break;
    case 2:
        v += T3[b];
        break;
    case 3:
        v ^= T1[b];
        break;
    case 4:
        v -= T2[b];
        break;
    case 5:
        v += T3[b];
        break;
    case 6:
        v ^= T0[b];
        break;
    case 7:
        v ^= T2[b];
        break;
    case 8:
        v += T3[b];
        break;
    case 9:
        v ^= T0[b];
        break;
    case 10:
        v -= T1[b];
        break;
    case 11:
        v ^= T3[b];
        break;
    case 12:
        v ^= T0[b];
        break;
    case 13:
        v -= T1[b];
        break;
    default:
        v += T2[b];
        break;
    }
}

// First block position of each group of the byte hash, with a sentinel.
const int kByteGroups[5] = {0, 3, 7, 11, 15};

// The table of each block position of the word hash.
const int kWordTable[16] = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};

// Operation of each block position of the word hash: 0 xor, 1 subtract, 2 add.
const int kWordOp[16] = {0, 0, 1, 2, 0, 1, 2, 0, 0, 2, 0, 1, 0, 0, 1, 2};

} // namespace

unsigned int hashBytes(unsigned int hash, const unsigned char* data, int len)
{
    if (!data || len <= 0)
        return hash;
    for (int blockStart = 0; blockStart < len; blockStart += 15) {
        int r = len - blockStart < 15 ? len - blockStart : 15;
        // A short final block sits at the end of its block: its first byte takes position 15 - r.
        int first = 15 - r;
        // Shifted back by first so that block[first] is the first byte left. With 20 bytes the
        // second block has r = 5 and first = 10, block is data + 5, and block[10] is data[15].
        const unsigned char* block = data + blockStart - first;
        for (int g = 0; g < 4; ++g) {
            unsigned int v = 0;
            for (int pos = kByteGroups[g]; pos < kByteGroups[g + 1]; ++pos)
                if (pos >= first)
                    bytePosition(v, pos, block[pos]);
            hash ^= v;
        }
    }
    return hash;
}

unsigned int hashfunction(const unsigned char* data, int len)
{
    return hashBytes(0, data, len);
}

unsigned int hashfunction(const char* begin, const char* end)
{
    if (!begin || !end || end <= begin)
        return 0;
    return hashBytes(0, reinterpret_cast<const unsigned char*>(begin), int(end - begin));
}

unsigned int hashfunction(const char* text)
{
    unsigned int hash = 0;
    if (!text)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Each byte is tested before it is used, so nothing past the terminator is read. Text of 5
    // bytes takes one full step, then T0 of the fifth byte is xored in alone.
    for (;;) {
        if (!p[0])
            return hash;
        unsigned int v = T0[p[0]];
        if (!p[1])
            return hash ^ v;
        v += T1[p[1]];
        if (!p[2])
            return hash ^ v;
        v -= T2[p[2]];
        if (!p[3])
            return hash ^ v;
        v ^= T3[p[3]];
        hash ^= v;
        p += 4;
    }
}

unsigned int hashfunction(const unsigned int* words, int count)
{
    unsigned int hash = 0;
    if (!words || count <= 0)
        return hash;
    for (int blockStart = 0; blockStart < count; blockStart += 16) {
        int r = count - blockStart < 16 ? count - blockStart : 16;
        int first = 16 - r;
        for (int g = 0; g < 4; ++g) {
            unsigned int v = 0;
            for (int pos = g * 4; pos < g * 4 + 4; ++pos) {
                if (pos < first)
                    continue;
                int p = blockStart + pos - first;
                // The table is indexed by the word's place in the input, not by its value. With 20
                // words the second block has first = 12, and pos 12 combines word 16 with entry 16
                // of table 3.
                unsigned int t = words[p] ^ hashTables[kWordTable[pos]][p & 0xFF];
                switch (kWordOp[pos]) {
                case 0:
                    v ^= t;
                    break;
                case 1:
                    v -= t;
                    break;
                default:
                    v += t;
                    break;
                }
            }
            hash ^= v;
        }
    }
    return hash;
}

unsigned int hashfunction(const wchar_t* text, int count)
{
    static_assert(sizeof(wchar_t) == sizeof(unsigned int), "wide units are 32-bit words");
    return hashfunction(reinterpret_cast<const unsigned int*>(text), count);
}

void Hasher::add(std::uint64_t item)
{
    // A full buffer is flushed only when the next item arrives, so the 16th item stays buffered
    // until then or until getHash.
    if (mCount == 16)
        flushBuffer();
    std::memcpy(mBuffer + mCount * 8, &item, 8);
    ++mCount;
}

void Hasher::flushBuffer()
{
    mHash = hashBytes(mHash, mBuffer, mCount * 8);
    mCount = 0;
}

unsigned int Hasher::getHash()
{
    // Flushing here ends the buffer early, so asking for the hash between items moves the block
    // borders of what follows and can change the final value. Asking twice in a row gives the same
    // result.
    if (mCount > 0)
        flushBuffer();
    return mHash;
}

} // namespace aw
