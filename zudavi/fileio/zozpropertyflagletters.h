#pragma once
// The letters a property record carries for its flags.

#include <cstdint>

namespace zudavi {

// "A" for animatable and "+" after it for animated, "U" for user-defined, "H" for hidden, from letters[0] on;
// returns how many it put there. A generation adds its own letters after them.
int ZozPutPropertyFlagLetters(uint32_t flags, char* letters);

} // namespace zudavi
