#pragma once
// A fast hash of a text for tables that compare the whole text in their slots: it only has to spread texts, so
// it takes the text a word at a time, the last word overlapping the one before it, and mixes in the length to
// tell apart texts that the overlap would mix up. Not for anything that needs a hash to stay the same between
// builds or to resist chosen input.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zudavi {

inline uint32_t ZozHashText(const char* text, size_t length, uint32_t seed = 0)
{
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    uint64_t hash = ((uint64_t(seed) << 32) | uint32_t(length)) * kMix;
    const auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * kMix;
        hash ^= hash >> 29;
    };
    if (length >= 8) {
        size_t at = 0;
        for (; at + 8 < length; at += 8) {
            uint64_t word;
            std::memcpy(&word, text + at, 8);
            mix(word);
        }
        uint64_t last;
        std::memcpy(&last, text + length - 8, 8);
        mix(last);
    } else if (length >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, text, 4);
        std::memcpy(&tail, text + length - 4, 4);
        mix((uint64_t(head) << 32) | tail);
    } else if (length > 0) {
        const auto byte = [&](size_t at) { return uint64_t(static_cast<unsigned char>(text[at])); };
        mix((byte(0) << 16) | (byte(length / 2) << 8) | byte(length - 1));
    }
    return uint32_t((hash * kMix) >> 32);
}

} // namespace zudavi
