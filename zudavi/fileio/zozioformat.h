#pragma once
// Constants of the ZOZ file format shared by the text writer and parser and the protection layer. Private to
// the record stream. They are no secret: a file carries everything that undoes them.

#include <cstddef>

namespace zudavi {

// The three characters the text form escapes, and their escapes.
struct ZozAsciiEscape
{
    char mCharacter;
    const char* mEscape;
    size_t mLength;
};
inline constexpr ZozAsciiEscape sg_EscapedChars[3] = {{'"', "&quot;", 6}, {'\n', "&lf;", 4}, {'\r', "&cr;", 4}};

inline const char* ZozAsciiEscapeFor(char c)
{
    for (const ZozAsciiEscape& e : sg_EscapedChars)
        if (e.mCharacter == c)
            return e.mEscape;
    return nullptr;
}

// The text header's second line: a blank and 52 hyphens.
inline constexpr char kZozAsciiHeaderRule[] = " ----------------------------------------------------";
// At most this many characters of the first line are looked at.
inline constexpr int kZozAsciiHeaderLineMax = 63;
// Versions from this one on are not read.
inline constexpr long long kZozFirstUnknownVersion = 8000;

} // namespace zudavi
