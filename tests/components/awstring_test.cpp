/*
 * Covers the wide IString and the byte-based CString, the conversions between encodings,
 * printf-style formatting, hashing and character classes. Strings keep the result of a conversion
 * to bytes, and several checks follow when that cache is valid and when an edit must drop it. The
 * conversion tests expect the process to be in the C locale, where bytes above 127 cannot be
 * decoded. Expected hashes are spelled out as expressions over the lookup tables, so they pin down
 * the order of operations as well as the result.
 */
#include "components/aw/awString/istring.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "components/aw/awString/charclass.h"
#include "components/aw/awString/cstring.h"
#include "components/aw/awString/hasher.h"
#include "components/aw/awString/portableformat.h"
#include "components/aw/awString/stringops.h"

using awString::CString;
using awString::IString;

namespace {

// Short names for the four tables, so that the expected hashes below can be written as formulas.
const unsigned* const T0 = aw::hashTables[0];
const unsigned* const T1 = aw::hashTables[1];
const unsigned* const T2 = aw::hashTables[2];
const unsigned* const T3 = aw::hashTables[3];

// AL_vsnprintf takes a va_list, so this wrapper is needed to call it with ordinary arguments.
int vsn(char* buf, size_t size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = AL_vsnprintf(buf, size, fmt, args);
    va_end(args);
    return n;
}

} // namespace

TEST(AwString, NposAndEmptyNeedle)
{
    EXPECT_EQ(IString::npos, 0xFFFFFFFFu);
    EXPECT_EQ(CString::npos, 0xFFFFFFFFu);
    // An empty needle is not found, unlike in std::wstring, where the same search returns 0.
    EXPECT_EQ(IString(L"abc").find(IString()), IString::npos);
    EXPECT_EQ(IString().find(L'a'), IString::npos);
    EXPECT_EQ(CString("abc").find(""), CString::npos);
    EXPECT_EQ(IString(L"abcabc").find(L"bc", 2), 4u);
    EXPECT_EQ(IString(L"abcabc").rfind(L"bc"), 4u);
    // The limit applies to where a match starts: the one at 4 lies beyond 3, so the one at 1 is
    // returned.
    EXPECT_EQ(IString(L"abcabc").rfind(L"bc", 3), 1u);
    EXPECT_EQ(IString(L"abc").find(L'a', 4), IString::npos);
    EXPECT_EQ(IString(L"a1b2").find(&awString::isDigit), 1u);
    EXPECT_EQ(IString(L"a1b2").rfind(&awString::isDigit), 3u);
    // The search starts at index 5, past the "o" at 4, so the first hit from the set is the "w" at
    // 6.
    EXPECT_EQ(IString(L"hello world").findAny(IString(L"ow"), 5), 6u);
    EXPECT_EQ(IString(L"hello world").rfindAny(IString(L"lo")), 9u);
}

TEST(AwString, ReplaceNeverSearchesInsertedText)
{
    IString s(L"aaa");
    // The replacement contains the text searched for, so scanning inserted text again would not
    // end. Each of the three originals becomes two, giving six.
    s.replace(IString(L"a"), IString(L"aa"));
    EXPECT_EQ(s.str(), L"aaaaaa");
    IString t(L"x.y.z");
    t.replaceFirst(IString(L"."), IString(L"--"));
    EXPECT_EQ(t.str(), L"x--y.z");
    t.replace(IString(L"q"), IString(L"r"));
    EXPECT_EQ(t.str(), L"x--y.z");
    IString u(L"abab");
    u.replace(IString(L"ab"), IString());
    EXPECT_EQ(u.str(), L"");
}

TEST(AwString, EditingOperations)
{
    IString s(L"  Hello  ");
    s.stripSpaces().rstripSpaces();
    EXPECT_EQ(s.str(), L"Hello");
    s.toUpperCase();
    EXPECT_EQ(s.str(), L"HELLO");
    s.erase(1, 2);
    EXPECT_EQ(s.str(), L"HLO");
    // Position 3 equals the length of "HLO", so inserting there appends. Position 99, further
    // down, lies beyond the end and throws.
    s.insert(3, L"!").prepend(L'<');
    EXPECT_EQ(s.str(), L"<HLO!");
    IString empty;
    empty.erase(3, 2); // an empty string is left alone
    EXPECT_THROW(s.insert(99, L'x'), std::out_of_range);
    IString z(L"ab");
    z.append(L'\0').append(L"cd");
    EXPECT_EQ(z.length(), 5u);
    EXPECT_EQ(z.substr(0).str(), L"ab"); // stops at the embedded zero
    CString c("ab", 2);
    c.append('\0').append("cd");
    EXPECT_EQ(c.substr(0).length(), 5u); // the byte form keeps it
    EXPECT_EQ(IString(L"abc").compare(IString(L"abd")) < 0, true);
    EXPECT_TRUE(awString::less(IString(L"ab"), IString(L"abc")));
    EXPECT_EQ(IString(L"ABC").compareNoCase(IString(L"abc")), 0);
    EXPECT_GT(CString("\xC0").compare(CString("a")), 0); // bytes compare unsigned
}

struct ConversionCase
{
    const char* text;
    awString::Encoding encoding;
    const wchar_t* wide;
    bool ok;
};

// Under the C locale: high bytes cannot be decoded and become '?'.
const ConversionCase kConversions[] = {
    {"", awString::kUTF8, L"", true},
    {"plain", awString::kUTF8, L"plain", true},
    {"\xEF\xBB\xBFmark", awString::kUTF8, L"mark", true}, // the mark is dropped
    {"caf\xC3\xA9", awString::kUTF8, L"caf\u00E9", true},
    {"bad\xC3", awString::kUTF8, L"bad?", false}, // invalid UTF-8 takes the locale decoder
    {"\xEF\xBB", awString::kUTF8, L"??", false},  // too short for a mark
    {"x\xFFy", awString::kMultibyte, L"x?y", false},
    {"ascii", awString::kMultibyte, L"ascii", true},
};

TEST(AwString, ConversionsFromBytes)
{
    // The table's "?" results depend on this locale; under a UTF-8 locale the high bytes could
    // decode differently.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    for (const ConversionCase& c : kConversions) {
        // Starts as the opposite of the expected value, so a constructor that forgets to set the
        // flag fails the test.
        bool ok = !c.ok;
        IString s(c.text, c.encoding, &ok);
        EXPECT_EQ(s.str(), std::wstring(c.wide)) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool markOnly = true;
    // With the mark dropped no text remains, and that counts as a failure. A null pointer, tested
    // next, and an empty string give the same empty result but report success.
    EXPECT_EQ(IString("\xEF\xBB\xBF", awString::kUTF8, &markOnly).length(), 0u);
    EXPECT_FALSE(markOnly); // nothing converted
    bool ok = false;
    IString fromNull(static_cast<const char*>(nullptr), awString::kUTF8, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fromNull.length(), 0u);
}

TEST(AwString, Utf8OutputIsAllOrNothing)
{
    // A lone surrogate has no valid UTF-8 form, so the whole result is empty; even the convertible
    // "ok" is not returned.
    IString s(L"ok\xD800");
    bool ok = true;
    EXPECT_STREQ(s.asUTF8(&ok), "");
    EXPECT_FALSE(ok);
    // 3 is the answer when no conversion is marked as valid: here after a failure, and below after
    // an edit and after a lossy conversion. A complete conversion records its own encoding
    // instead.
    EXPECT_EQ(s.cacheEncoding(), 3);
    IString e(L"caf\u00E9");
    EXPECT_STREQ(e.asUTF8(&ok), "caf\xC3\xA9");
    EXPECT_TRUE(ok);
    EXPECT_EQ(e.cacheEncoding(), awString::kUTF8);
    // A change never leaves the stale cache answering.
    e.append(L'!');
    EXPECT_EQ(e.cacheEncoding(), 3);
    EXPECT_STREQ(e.asUTF8(), "caf\xC3\xA9!");
    // A lossy multibyte conversion keeps its text but not the mark.
    EXPECT_STREQ(e.asMultibyte(awString::kMultibyte, &ok), "caf?!");
    EXPECT_FALSE(ok);
    EXPECT_EQ(e.cacheEncoding(), 3);
    IString copy(e);
    EXPECT_EQ(copy.str(), e.str());
}

TEST(AwString, FreeConversions)
{
    EXPECT_EQ(awString::detectUTF8BOM("\xEF\xBB\xBF", -1), 3);
    EXPECT_EQ(awString::detectUTF8BOM("\xEF\xBB\xBF", 2), 0);
    EXPECT_EQ(awString::detectUTF8BOM(nullptr, -1), 0);
    EXPECT_EQ(awString::getDefaultMBChar(), '?');
    EXPECT_EQ(awString::getDefaultWChar(), L'?');
    bool ok = false;
    // A terminated text converts and counts its terminator.
    EXPECT_EQ(awString::UTF8toWCS("abc", IString::npos, nullptr, 0, false, &ok), 4u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(awString::MBStoWCS("abc", 2, nullptr, 0, &ok), 0u); // srcLen shorter than the text
    wchar_t small[3];
    // "abc" needs four units with its terminator. With three, the result is 0 rather than a
    // truncated copy.
    EXPECT_EQ(awString::MBStoWCS("abc", IString::npos, small, 3, &ok), 0u); // no room
    char bytes[8];
    // The source length of 1 leaves out the terminator, so the result is just the three bytes of
    // the character, and the check uses memcmp instead of a string comparison.
    EXPECT_EQ(awString::WCStoUTF8(L"\u20AC", 1, bytes, sizeof bytes, &ok), 3u);
    EXPECT_EQ(std::memcmp(bytes, "\xE2\x82\xAC", 3), 0);
    // This direction does not count the terminator: 3 for "a?b", whereas UTF8toWCS above returned
    // 4 for "abc". The unmappable character is replaced and ok turns false, but the text is still
    // delivered.
    EXPECT_EQ(awString::WCStoMBS(L"a\u20ACb", IString::npos, bytes, sizeof bytes, &ok), 3u);
    EXPECT_STREQ(bytes, "a?b");
    EXPECT_FALSE(ok);
}

TEST(AwString, FormatBoundaries)
{
    // The lengths sit on both sides of the points where a 256-unit and then a 1280-unit buffer
    // become too small; 5000 takes several growth steps.
    for (unsigned n : {255u, 256u, 1279u, 1280u, 5000u}) {
        std::string text(n, 'x');
        IString s;
        EXPECT_EQ(s.format("%s", text.c_str()), n);
        EXPECT_EQ(s.length(), n);
        CString c;
        EXPECT_EQ(c.format("%s", text.c_str()), n);
        IString w;
        EXPECT_EQ(w.format(L"%s", text.c_str()), n);
    }
    IString keep(L"old");
    // An empty result is reported as npos, and the old text stays in place.
    EXPECT_EQ(keep.format("%s", ""), IString::npos);
    EXPECT_EQ(keep.str(), L"old");
    EXPECT_EQ(keep.format(L"%ls-%d", L"\u00E9", 7), 3u);
    EXPECT_EQ(keep.str(), L"\u00E9-7");
    IString fmt(L"<%d>");
    EXPECT_EQ(keep.format(&fmt, 42), 4u);
    EXPECT_EQ(keep.str(), L"<42>");
    // The wide formatter's locale is the thread's own: the process locale stays as it was.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST(AwString, FormatGrowthSequence)
{
    using awString::detail::formatBufferSize;
    // The buffer grows in steps of 1024 until it holds the text plus two units. 254 + 2 just fits
    // 256, while 255 needs 257 and so moves on to 1280.
    EXPECT_EQ(formatBufferSize(256, 254), 256u);
    EXPECT_EQ(formatBufferSize(256, 255), 1280u); // the formatter demands one spare unit
    EXPECT_EQ(formatBufferSize(256, 1278), 1280u);
    EXPECT_EQ(formatBufferSize(256, 1279), 2304u);
    EXPECT_EQ(formatBufferSize(10, 3), 10u);
    // 0xFFFFF000 plus two still fits the step at 0xFFFFF100. For 0xFFFFF900 the step of that size
    // is two units short and the next, 0xFFFFFD00, is over the limit, so 0 signals failure.
    EXPECT_EQ(formatBufferSize(256, 0xFFFFF000ull), 0xFFFFF100ull);
    EXPECT_EQ(formatBufferSize(256, 0xFFFFF900ull), 0u); // growth stops at 0xFFFFFBFF
}

TEST(AwString, PortableFormat)
{
    char buf[10];
    // Nine characters and a terminator would fill the ten bytes exactly, yet this is refused: one
    // unit must stay spare, so eight is the longest text accepted.
    EXPECT_EQ(vsn(buf, 10, "%s", "123456789"), -1);
    EXPECT_EQ(vsn(buf, 10, "%s", "12345678"), 8);
    EXPECT_EQ(vsn(buf, 10, "%s", "1234567"), 7);
    EXPECT_EQ(AL_snprintf(buf, 0, "x"), -1);
    wchar_t wbuf[6];
    EXPECT_EQ(AL_swprintf(wbuf, 6, L"%d", 1234), 4);
    EXPECT_STREQ(wbuf, L"1234");
    EXPECT_EQ(AL_swprintf(wbuf, 6, L"%d", 12345), -1);
    // Cleared first, so that the EOVERFLOW seen afterwards can only come from the six-digit call,
    // whose text and terminator exceed the buffer.
    errno = 0;
    EXPECT_EQ(AL_swprintf(wbuf, 6, L"%d", 123456), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    wchar_t* copy = AL_convert_string_format(L"%ls");
    EXPECT_STREQ(copy, L"%ls");
    std::free(copy);
}

TEST(AwHash, TablesAndFunctions)
{
    EXPECT_EQ(T0[0], 0x30FB40D4u);
    EXPECT_EQ(T0[1], 0x9FA0FF0Bu);
    EXPECT_EQ(T3[0], 0x9DB30420u);
    EXPECT_EQ(aw::hashfunction(""), 0u);
    EXPECT_EQ(aw::hashfunction("\x01"), 0x9FA0FF0Bu);
    EXPECT_EQ(aw::hashfunction("a"), T0[0x61]);
    // The string form cycles through the tables by position, with its own operation for each: add
    // T1, subtract T2, xor T3. The fifth character returns to T0 by xor.
    EXPECT_EQ(aw::hashfunction("abcd"), ((T0[0x61] + T1[0x62]) - T2[0x63]) ^ T3[0x64]);
    EXPECT_EQ(aw::hashfunction("abcde"), (((T0[0x61] + T1[0x62]) - T2[0x63]) ^ T3[0x64]) ^ T0[0x65]);
    const unsigned char one[] = {7};
    const unsigned char two[] = {7, 9};
    // With an explicit length the tables are aligned to the end of the block: the last byte uses
    // T2, so 7 is looked up in T2 when alone but in T1 when 9 follows it.
    EXPECT_EQ(aw::hashfunction(one, 1), T2[7]);
    EXPECT_EQ(aw::hashfunction(two, 2), 0u - T1[7] + T2[9]);
    EXPECT_EQ(aw::hashfunction(two, 0), 0u);
    // A full block of 15, then a one-byte block aligned to the end.
    unsigned char block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<unsigned char>(i + 1);
    const unsigned char* b = block;
    // The fifteen bytes form groups of 3, 4, 4 and 4, each mixed separately and then joined by
    // xor. A sixteenth byte starts a new block and is hashed like a single byte, through T2.
    unsigned a = (T1[b[0]] ^ T2[b[1]]) + T3[b[2]];
    unsigned g = (((T1[b[3]]) - T2[b[4]]) + T3[b[5]]) ^ T0[b[6]];
    unsigned c = ((T2[b[7]] + T3[b[8]]) ^ T0[b[9]]) - T1[b[10]];
    unsigned d = ((T3[b[11]] ^ T0[b[12]]) - T1[b[13]]) + T2[b[14]];
    EXPECT_EQ(aw::hashfunction(block, 15), a ^ g ^ c ^ d);
    EXPECT_EQ(aw::hashfunction(block, 16), a ^ g ^ c ^ d ^ T2[b[15]]);
    const unsigned words[] = {5, 6};
    // For words, the table index is the word's position and the word itself is mixed in by xor, so
    // large values cannot run past a table.
    EXPECT_EQ(aw::hashfunction(words, 1), 5u ^ T2[0]);
    EXPECT_EQ(aw::hashfunction(words, 2), (0u - (5u ^ T1[0])) + (6u ^ T2[1]));
    // A wide string is hashed as words, one per character, while the byte string on the next line
    // takes the byte form.
    EXPECT_EQ(awString::hashfunction(IString(L"\x05\x06")), aw::hashfunction(words, 2));
    EXPECT_EQ(awString::hashfunction(CString("\x07\x09")), 0u - T1[7] + T2[9]);
    aw::Hasher fresh;
    EXPECT_EQ(fresh.getHash(), 0u);
    aw::Hasher h;
    h.add(0x0102030405060708ull);
    unsigned char item[8];
    std::uint64_t v = 0x0102030405060708ull;
    // Copying the value's memory gives the bytes in the host's own order, the order in which add()
    // is expected to hash them.
    std::memcpy(item, &v, 8);
    EXPECT_EQ(h.getHash(), aw::hashfunction(item, 8));
}

TEST(AwCharClass, Classes)
{
    EXPECT_EQ(awString::letterModifierCount(), 178u);
    // The classes follow the library's own ranges rather than Unicode's: the arrow U+2190 counts
    // as a letter and not as punctuation, and the Arabic digit U+0660 is not a digit.
    EXPECT_TRUE(awString::isAlpha(L'\u2190'));
    EXPECT_FALSE(awString::isPunct(L'\u2190'));
    EXPECT_TRUE(awString::isLetterModifier(L'\uFFE5'));
    EXPECT_FALSE(awString::isLetterModifier(L'\uFFE6'));
    EXPECT_FALSE(awString::isDigit(L'\u0660'));
    EXPECT_TRUE(awString::isDigit(L'7'));
    // Takes the narrow overload: the byte 0xC9 is not treated as the Latin-1 capital it would be
    // as a wide character.
    EXPECT_FALSE(awString::isUpper(static_cast<char>(0xC9)));
    EXPECT_FALSE(awString::isXDigit('g'));
    EXPECT_TRUE(awString::isXDigit(L'F'));
    // A null text counts as ASCII, as it holds no byte that breaks the rule.
    EXPECT_TRUE(awString::isAscii(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(awString::isAscii("a\x80"));
    EXPECT_TRUE(awString::isNewLine(L'\r'));
    EXPECT_TRUE(awString::isPunct('!'));
}
