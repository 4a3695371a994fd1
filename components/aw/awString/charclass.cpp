/*
 * Sorts single characters into classes and maps their case, once for bytes and once for wide
 * characters. The wide tests hand units below 128 to the byte tests and ask the current locale
 * about the rest. A fixed table of symbol ranges then adjusts some wide answers: its points count
 * as letters, printable and graphic, and not as punctuation. The table is constant and no call
 * changes any state, but answers from 128 up can change with the locale.
 */
#include "components/aw/awString/charclass.h"

#include <cctype>
#include <cwctype>

namespace awString {

namespace {

// Inclusive ranges of the symbol points the wide classes treat as letters, ascending.
struct Range
{
    // A single point has first equal to last, while {0x2190, 0x2193} covers four points.
    unsigned first;
    unsigned last;
};

// Keep the ranges ascending and free of overlaps. An entry out of order could be missed by inList,
// which stops early, and overlapping entries would be counted twice by letterModifierCount. The
// lowest point is 0x2103, so ASCII is not affected.
const Range kLetterModifiers[] = {
    {0x2103, 0x2103}, {0x2116, 0x2116}, {0x2121, 0x2121}, {0x2190, 0x2193}, {0x21D2, 0x21D2}, {0x21D4, 0x21D4},
    {0x2200, 0x2200}, {0x2202, 0x2203}, {0x2207, 0x2208}, {0x220B, 0x220B}, {0x2211, 0x2211}, {0x221A, 0x221A},
    {0x221D, 0x2220}, {0x2225, 0x2225}, {0x2227, 0x222C}, {0x222E, 0x222E}, {0x2234, 0x2235}, {0x223D, 0x223D},
    {0x2252, 0x2252}, {0x2260, 0x2261}, {0x2266, 0x2267}, {0x226A, 0x226B}, {0x2282, 0x2283}, {0x2286, 0x2287},
    {0x22A5, 0x22A5}, {0x22BF, 0x22BF}, {0x2312, 0x2312}, {0x2460, 0x2473}, {0x2500, 0x2503}, {0x250C, 0x250C},
    {0x250F, 0x2510}, {0x2513, 0x2514}, {0x2517, 0x2518}, {0x251B, 0x251D}, {0x2520, 0x2520}, {0x2523, 0x2525},
    {0x2528, 0x2528}, {0x252B, 0x252C}, {0x252F, 0x2530}, {0x2533, 0x2534}, {0x2537, 0x2538}, {0x253B, 0x253C},
    {0x253F, 0x253F}, {0x2542, 0x2542}, {0x254B, 0x254B}, {0x25A0, 0x25A1}, {0x25B2, 0x25B3}, {0x25BC, 0x25BD},
    {0x25C6, 0x25C7}, {0x25CB, 0x25CB}, {0x25CE, 0x25CF}, {0x25EF, 0x25EF}, {0x2605, 0x2606}, {0x2640, 0x2640},
    {0x2642, 0x2642}, {0x266A, 0x266A}, {0x266D, 0x266D}, {0x266F, 0x266F}, {0x3005, 0x3005}, {0x3012, 0x3013},
    {0x309B, 0x309E}, {0x30FC, 0x30FE}, {0x3231, 0x3232}, {0x3239, 0x3239}, {0x32A4, 0x32A8}, {0x3303, 0x3303},
    {0x330D, 0x330D}, {0x3314, 0x3314}, {0x3318, 0x3318}, {0x3322, 0x3323}, {0x3326, 0x3327}, {0x332B, 0x332B},
    {0x3336, 0x3336}, {0x333B, 0x333B}, {0x3349, 0x334A}, {0x334D, 0x334D}, {0x3351, 0x3351}, {0x3357, 0x3357},
    {0x337B, 0x337E}, {0x338E, 0x338F}, {0x339C, 0x339E}, {0x33A1, 0x33A1}, {0x33C4, 0x33C4}, {0x33CD, 0x33CD},
    {0xFF04, 0xFF04}, {0xFF0B, 0xFF0B}, {0xFF1C, 0xFF1E}, {0xFF3E, 0xFF3E}, {0xFF40, 0xFF40}, {0xFF5C, 0xFF5C},
    {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFE5},
};

// Where wchar_t is signed, a negative value becomes a large unsigned one and so can't pass the
// tests for "below 128".
inline unsigned unit(wchar_t c)
{
    return static_cast<unsigned>(c);
}
// Where char is signed, the byte 0xE9 is -23; this gives 233 instead. The cctype functions need
// such a value, since negative arguments other than EOF are undefined.
inline unsigned byte(char c)
{
    return static_cast<unsigned char>(c);
}
inline bool asciiByte(char c)
{
    return byte(c) < 0x80;
}

// The walk stops at the first range beyond the point, as the list is ascending.
bool inList(wchar_t c)
{
    unsigned u = unit(c);
    for (const Range& r : kLetterModifiers) {
        // For 0x2104 the first range ends at 0x2103 and the second starts at 0x2116, so the walk
        // ends here. For 0x2191 it passes three ranges and is found in {0x2190, 0x2193}.
        if (r.first > u)
            return false;
        if (u <= r.last)
            return true;
    }
    // Reached only by points above the last range, that is beyond 0xFFE5.
    return false;
}

} // namespace

unsigned letterModifierCount()
{
    unsigned n = 0;
    for (const Range& r : kLetterModifiers)
        n += r.last - r.first + 1;
    return n;
}

bool isAscii(char c)
{
    return asciiByte(c);
}
bool isAscii(wchar_t c)
{
    return unit(c) < 128;
}
bool isAscii(const char* text)
{
    // Null counts as ASCII, just like an empty text.
    if (!text)
        return true;
    for (; *text; ++text)
        if (!asciiByte(*text))
            return false;
    return true;
}

bool isUpper(char c)
{
    // The ASCII test comes first, so bytes from 0x80 up don't reach isupper, whose answer for them
    // would depend on the locale.
    return asciiByte(c) && std::isupper(byte(c));
}
bool isLower(char c)
{
    return asciiByte(c) && std::islower(byte(c));
}
bool isSpace(char c)
{
    return asciiByte(c) && std::isspace(byte(c));
}
bool isCntrl(char c)
{
    return asciiByte(c) && std::iscntrl(byte(c));
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isXDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAlnum(char c)
{
    return isAlpha(c) || isDigit(c);
}
bool isPunct(char c)
{
    return asciiByte(c) && std::ispunct(byte(c));
}
bool isPrint(char c)
{
    // The range is 0x20 to 0x7E, which leaves out the delete character 0x7F; isGraph differs only
    // by leaving out the space.
    return byte(c) >= 0x20 && byte(c) < 0x7F;
}
bool isGraph(char c)
{
    return byte(c) > 0x20 && byte(c) < 0x7F;
}
bool isLetterModifier(char)
{
    // The list starts far above any byte value, so no byte can be in it.
    return false;
}
bool isNewLine(char c)
{
    return c == '\r' || c == '\n';
}
bool isTab(char c)
{
    return c == '\t';
}

// Below 128 the ASCII classes; std::isxxx of the byte is locale-free there.
bool isUpper(wchar_t c)
{
    return unit(c) < 128 ? isUpper(char(c)) : std::iswupper(wint_t(c)) != 0;
}
bool isLower(wchar_t c)
{
    return unit(c) < 128 ? isLower(char(c)) : std::iswlower(wint_t(c)) != 0;
}
bool isSpace(wchar_t c)
{
    return unit(c) < 128 ? isSpace(char(c)) : std::iswspace(wint_t(c)) != 0;
}
bool isCntrl(wchar_t c)
{
    return unit(c) < 128 ? isCntrl(char(c)) : std::iswcntrl(wint_t(c)) != 0;
}
bool isDigit(wchar_t c)
{
    // Digits beyond ASCII, such as the fullwidth ones, are not digits here; isAlpha may take them
    // as letters.
    return unit(c) < 128 && isDigit(char(c));
}
bool isXDigit(wchar_t c)
{
    return unit(c) < 128 && isXDigit(char(c));
}
bool isAlpha(wchar_t c)
{
    // Units from 128 up that the locale calls digits still count as letters (no ASCII digit lies there).
    bool cls = unit(c) < 128 ? isAlpha(char(c)) : std::iswalnum(wint_t(c)) != 0;
    // The list is added to the locale's answer, so 0x2192 is a letter in any locale. From 128 up,
    // isAlpha and isAlnum give the same answer.
    return cls || inList(c);
}
bool isAlnum(wchar_t c)
{
    bool cls = unit(c) < 128 ? isAlnum(char(c)) : std::iswalnum(wint_t(c)) != 0;
    return cls || inList(c);
}
bool isPunct(wchar_t c)
{
    bool cls = unit(c) < 128 ? isPunct(char(c)) : std::iswpunct(wint_t(c)) != 0;
    // Taking the list out keeps a point such as 0xFF0B from being both a letter and punctuation.
    return cls && !inList(c);
}
bool isPrint(wchar_t c)
{
    bool cls = unit(c) < 128 ? isPrint(char(c)) : std::iswprint(wint_t(c)) != 0;
    return cls || inList(c);
}
bool isGraph(wchar_t c)
{
    bool cls = unit(c) < 128 ? isGraph(char(c)) : std::iswgraph(wint_t(c)) != 0;
    return cls || inList(c);
}
bool isLetterModifier(wchar_t c)
{
    return inList(c);
}
bool isNewLine(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}
bool isTab(wchar_t c)
{
    return c == L'\t';
}

char toUpper(char c)
{
    // Unlike the class tests there is no ASCII guard, so the current locale decides about bytes
    // from 0x80 up.
    return static_cast<char>(std::toupper(byte(c)));
}
char toLower(char c)
{
    return static_cast<char>(std::tolower(byte(c)));
}
wchar_t toUpper(wchar_t c)
{
    // One unit maps to one unit, so converting a text unit by unit keeps its length.
    return static_cast<wchar_t>(std::towupper(wint_t(c)));
}
wchar_t toLower(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(wint_t(c)));
}

} // namespace awString
