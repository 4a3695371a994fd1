#pragma once
// 32-bit string hashes mixed through four fixed 256-entry tables. All arithmetic wraps at 32 bits.

#include <cstdint>

namespace aw {

// T0 to T3 of the hashes, in that order.
extern const unsigned int hashTables[4][256];

unsigned int hashfunction(const unsigned char* data, int len);
unsigned int hashfunction(const char* begin, const char* end);
unsigned int hashfunction(const char* text);
unsigned int hashfunction(const unsigned int* words, int count);
unsigned int hashfunction(const wchar_t* text, int count);

// Folds the byte hash of `len` bytes into `hash`; the building block of the byte hash and of Hasher.
unsigned int hashBytes(unsigned int hash, const unsigned char* data, int len);

// Buffers 8-byte items, 16 at a time, and folds them into a running byte hash.
class Hasher
{
public:
    Hasher() = default;

    void add(std::uint64_t item);
    void flushBuffer();
    unsigned int getHash();

private:
    int mCount = 0;
    unsigned char mBuffer[16 * 8] = {};
    unsigned int mHash = 0;
};

} // namespace aw
