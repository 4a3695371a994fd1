#pragma once
// A copy of a few bytes whose size is known only when the program runs. The common sizes are copied as such:
// left to a copy of unknown size, the compiler makes a call or a string move, whose start costs more than the
// one to four words moved.

#include <cstddef>
#include <cstring>

namespace zudavi {

inline void ZozCopySmall(void* to, const void* from, size_t size)
{
    switch (size) {
    case 4:
        std::memcpy(to, from, 4);
        return;
    case 8:
        std::memcpy(to, from, 8);
        return;
    case 16:
        std::memcpy(to, from, 16);
        return;
    case 24:
        std::memcpy(to, from, 24);
        return;
    case 32:
        std::memcpy(to, from, 32);
        return;
    default:
        std::memcpy(to, from, size);
    }
}

} // namespace zudavi
