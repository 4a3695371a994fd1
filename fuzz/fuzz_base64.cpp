// Feeds arbitrary text to the Base64 decoder with exactly sized output blocks,
// so any read or write out of bounds trips the sanitizers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozbase64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    int length = int(size);
    zudavi::ZozBase64Decoder decoder;
    // An exact copy, so reading past the given length is caught.
    std::vector<uint8_t> input(data, data + size);
    int capacity = 3 * length / 4;
    for (int room : {capacity, capacity > 0 ? capacity - 1 : 0, 3}) {
        std::vector<uint8_t> output(static_cast<size_t>(room));
        decoder.Decode(input.data(), length, output.data(), room);
    }
    std::vector<char> text(size + 1, 0);
    if (size)
        std::memcpy(text.data(), data, size);
    std::vector<uint8_t> output(static_cast<size_t>(capacity));
    decoder.Decode(text.data(), output.data(), capacity);
    return 0;
}
