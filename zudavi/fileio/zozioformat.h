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

// The source check: the company constant scrambled with the mangled creation time is a section's "FileId"; the
// block after its records adds the encryption constant. Every scramble also takes the mask byte.
inline constexpr unsigned char kZozCompanyConstant[16] = {0x86, 0x4B, 0x72, 0xFD, 0xF6, 0x96, 0xAC, 0xE0,
                                                          0x3B, 0x5B, 0x18, 0xD0, 0x87, 0x96, 0xA5, 0x34};
inline constexpr unsigned char kZozEncryptionConstant[16] = {0x2C, 0xE0, 0xD9, 0x01, 0x33, 0x08, 0xEE, 0x53,
                                                             0x6A, 0xA7, 0x86, 0xE9, 0x16, 0xA5, 0xE9, 0xF8};
inline constexpr unsigned char kZozSourceCheckMask = 0x71;
inline constexpr int kZozSourceCheckSize = 16;

// The password scrambler's key text and mask byte.
inline constexpr char kZozPasswordKey[6] = "CYXR4";
inline constexpr unsigned char kZozPasswordMask = 0x82;

// The key block written in clear before an enciphered body, and the window of it that is the cipher key.
inline constexpr int kZozKeyBlockSize = 160;
inline constexpr int kZozKeyWindowOffset = 69;
inline constexpr int kZozKeySize = 16;

inline constexpr char kZozCreator[] = "ZUD AVI/ZOZ Plugins version 2020.2 build=a3c94e170";

} // namespace zudavi
