#include "zudavi/base/zozbase64.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "zudavi/base/zozstring.h"

namespace zudavi {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built once on first use; the static's guarded initialisation keeps concurrent first callers from reading a
// table still being filled, and it is only read afterwards.
struct DecodeTable
{
    int T[256];
    bool isInitialised = false;

    DecodeTable()
    {
        for (int& value : T)
            value = -1;
        for (int i = 0; i < 64; ++i)
            T[static_cast<unsigned char>(kAlphabet[i])] = i;
        isInitialised = true;
    }
};

const DecodeTable& GetDecodeTable()
{
    static const DecodeTable sTable;
    return sTable;
}

// Wide enough that 4 * count + 8 cannot overflow for any 32-bit count.
int64_t RequiredCapacity(int count)
{
    return (4 * int64_t(count) + 8) / 3;
}

} // namespace

int ZozBase64Encoder::Encode(const void* input, int count, void* output, int capacity) const
{
    if (!input)
        return count != 0 ? -1 : 0;
    if (count <= 0)
        return 0;
    if (capacity < 4 || capacity < RequiredCapacity(count))
        return -1;
    const unsigned char* in = static_cast<const unsigned char*>(input);
    char* out = static_cast<char*>(output);
    int written = 0;
    int full = count / 3 * 3;
    for (int i = 0; i < full; i += 3) {
        out[written++] = kAlphabet[in[i] >> 2];
        out[written++] = kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
        out[written++] = kAlphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)];
        out[written++] = kAlphabet[in[i + 2] & 63];
    }
    int rest = count - full;
    if (rest > 0) {
        unsigned char last[3] = {in[full], rest > 1 ? in[full + 1] : (unsigned char)0, 0};
        char group[4] = {kAlphabet[last[0] >> 2], kAlphabet[((last[0] & 3) << 4) | (last[1] >> 4)],
                         kAlphabet[((last[1] & 15) << 2) | (last[2] >> 6)], kAlphabet[last[2] & 63]};
        for (int i = 0; i < 4; ++i)
            out[written++] = i <= rest ? group[i] : '=';
    }
    return written;
}

int ZozBase64Encoder::Encode(const void* input, int count, ZozString& output) const
{
    if (!input) {
        if (count != 0)
            return -1;
        output.Clear();
        return 0;
    }
    if (count <= 0) {
        output.Clear();
        return 0;
    }
    // A work string of the required capacity (at least 4 for any positive count); a capacity too large for a
    // string leaves it empty, and the buffer form then fails.
    ZozString work(' ', size_t(RequiredCapacity(count)));
    int result = Encode(input, count, work.Buffer(), work.GetLen());
    if (result < 1) {
        output.Clear();
        return result;
    }
    output.Copy(work.Buffer(), size_t(result));
    return result;
}

int ZozBase64Decoder::Decode(const void* input, int length, void* output, int capacity) const
{
    if (length <= 0)
        return 0;
    if (length % 4 != 0)
        return -1;
    if (int64_t(capacity) < 3 * int64_t(length) / 4)
        return -1;
    const int* T = GetDecodeTable().T;
    const unsigned char* in = static_cast<const unsigned char*>(input);
    unsigned char* out = static_cast<unsigned char*>(output);
    // Every prefix of k characters yields at most 3 * k / 4 bytes, so the capacity check above bounds the
    // writes. Only the low 24 bits of the accumulator are ever used, so it may wrap.
    uint32_t accumulator = 0;
    int counter = -8;
    int written = 0;
    for (int i = 0; i < length && in[i] != '='; ++i) {
        int value = T[in[i]];
        if (value < 0)
            return -1;
        accumulator = accumulator * 64 + uint32_t(value);
        if (counter < -6) {
            counter += 6;
            continue;
        }
        out[written++] = static_cast<unsigned char>((accumulator >> (counter + 6)) & 255);
        counter -= 2;
    }
    return written;
}

int ZozBase64Decoder::Decode(const char* text, void* output, int capacity) const
{
    size_t length = std::strlen(text);
    // A longer text cannot be counted in 32 bits; cutting it would decode a different text.
    if (length > size_t(INT_MAX))
        return -1;
    return Decode(text, int(length), output, capacity);
}

} // namespace zudavi
