/*
 * Checks the string class on two levels: the text each operation yields, and the heap traffic it
 * causes. Empty strings share one static null byte and own no memory, while the others own a
 * buffer of exactly their length plus one. Counting hooks stand in for the allocator, so tests can
 * assert request sizes, make allocations fail and look for leaks. Lengths too large for a signed
 * 32-bit count are passed on purpose, to prove that they are refused before memory is requested or
 * text is read.
 */
#include "zudavi/base/zozstring.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;
using zudavi_test::AllocCounters;
using zudavi_test::ScopedCountingAllocator;

namespace {

constexpr size_t kRefused = 0x7FFFFFFF; // 2^31 - 1: the first refused length
constexpr size_t kHuge = SIZE_MAX;      // -1 passed as a count

// Reaches the buffer-management building blocks.
struct ProbeString : ZozString
{
    using ZozString::ZozString;
    using ZozString::operator=;
    using ZozString::AllocBuffer;
    using ZozString::AllocCopy;
    using ZozString::AssignCopy;
    using ZozString::ConcatInPlace;
    using ZozString::FreeBuffer;
    using ZozString::IsIn;
};

// Counting hooks that also remember the size of the last request.
struct SizeRecorder
{
    // Static because the handlers are plain functions without a context argument; the value
    // therefore outlives a test and is reset in SetUp.
    static inline size_t sLastSize = 0;
    static void* Malloc(size_t size)
    {
        sLastSize = size;
        return AllocCounters::CountingMalloc(size);
    }
    static void* Realloc(void* block, size_t size)
    {
        sLastSize = size;
        return AllocCounters::CountingRealloc(block, size);
    }
};

// The member hooks are constructed before SetUp runs, so the recorders installed there replace the
// counting malloc and realloc handlers. Each recorder notes the size and passes the request on to
// the counting function, so counts and sizes are available together.
class ZozStringMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZozSetMallocHandler(&SizeRecorder::Malloc);
        ZozSetReallocHandler(&SizeRecorder::Realloc);
        SizeRecorder::sLastSize = 0;
    }
    size_t LastSize() const { return SizeRecorder::sLastSize; }

    ScopedCountingAllocator mHooks; // restores every handler when the test ends
};

// Reference text from the C library; 512 bytes hold even the longest "%f" output used here, 317
// characters.
std::string Printed(const char* format, double value)
{
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TEST_F(ZozStringMemory, EmptyStringsShareTheNullByteAndAllocateNothing)
{
    ZozString a, b("", 0), c(nullptr), d('x', 0), e(nullptr, 5);
    // The start 7 lies past the end of "abc", so the result is empty.
    ZozString f = ZozString("abc").Mid(7, 1);
    // Pointers are compared, not texts: an empty string must refer to the shared byte itself.
    EXPECT_EQ(a.Buffer(), gNullString);
    for (const ZozString* s : {&b, &c, &d, &e, &f})
        EXPECT_EQ(s->Buffer(), a.Buffer());
    EXPECT_EQ(mHooks.Mallocs(), 1); // only the "abc" temporary

    ZozString text("scene");
    // Taken as a base because the "abc" temporary has already been freed once.
    int frees = mHooks.Frees();
    text = "";
    EXPECT_EQ(text.Buffer(), gNullString);
    EXPECT_EQ(mHooks.Frees(), frees + 1);
    text += "";
    text += ZozString();
    EXPECT_EQ(text.Buffer(), gNullString);
    // Zero although text is still in scope, since an empty string owns no block.
    EXPECT_EQ(mHooks.Live(), 0);
}

TEST_F(ZozStringMemory, EveryBufferIsExactlyLengthPlusOne)
{
    ZozString s("abc");
    EXPECT_EQ(LastSize(), 4u);
    s += "de";
    EXPECT_EQ(LastSize(), 6u);
    s += 'x';
    EXPECT_EQ(LastSize(), 7u);
    // Shrinking requests a new size too: the six characters of "abcdex" give way to a request of 2
    // + 1 bytes.
    s = "ab";
    EXPECT_EQ(LastSize(), 3u);
    ZozString joined = s + "xyz";
    EXPECT_EQ(LastSize(), 6u);
    ZozString mid = joined.Mid(1, 3);
    EXPECT_EQ(LastSize(), 4u);
    ZozString padded = s.Pad(ZozString::eBoth, 7, '-');
    EXPECT_EQ(LastSize(), 8u);
    // "1.500000" has 8 characters, so 9 bytes are requested.
    ZozString number(1.5);
    EXPECT_EQ(LastSize(), 9u);
    ZozString replaced("aXbXc");
    // The result "aXXbXXc" has 7 characters and is built in a buffer of its final size.
    ASSERT_TRUE(replaced.ReplaceAll("X", "XX"));
    EXPECT_EQ(LastSize(), 8u);
    // Same length: the buffer is reused, nothing is requested.
    SizeRecorder::sLastSize = 0;
    int mallocs = mHooks.Mallocs();
    s = "cd";
    EXPECT_EQ(LastSize(), 0u);
    EXPECT_EQ(mHooks.Mallocs(), mallocs);
    EXPECT_STREQ(s, "cd");
}

TEST(ZozStringFailure, FailedAllocationKeepsThePreviousText)
{
    ScopedCountingAllocator hooks;
    ZozString s("abc");
    // From here on every request fails, so each operation below has to leave s alone until it has
    // its new buffer.
    hooks.FailAll(true);
    EXPECT_THROW(s += "def", std::bad_alloc);
    EXPECT_THROW(s = "longer", std::bad_alloc);
    // "abc" would become "axxc", one character longer, which needs a new buffer.
    EXPECT_THROW(s.ReplaceAll("b", "xx"), std::bad_alloc);
    EXPECT_THROW(ZozString copy(s), std::bad_alloc);
    EXPECT_STREQ(s, "abc");
    EXPECT_THROW(ZozString fresh("x"), std::bad_alloc);
    hooks.FailAll(false);
    s.Clear();
    // Also proves that the operations that threw left no block behind.
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozStringRefusal, FreshBuffersOfRefusedLengthAreEmpty)
{
    ScopedCountingAllocator hooks;
    ProbeString probe("abc");
    ProbeString destination("keep");
    const ZozString text("ab");
    int mallocs = hooks.Mallocs();
    EXPECT_FALSE(probe.AllocBuffer(kRefused));
    EXPECT_EQ(probe.Buffer(), gNullString);
    EXPECT_FALSE(probe.AllocBuffer(kHuge));
    // Length 0 counts as success although it yields the shared null byte as well, so only the
    // return value tells it from a refusal.
    EXPECT_TRUE(probe.AllocBuffer(0));
    // Counts are checked before the text is read: "ab" holds far fewer bytes.
    EXPECT_TRUE(ZozString("ab", size_t(1) << 31).IsEmpty());
    EXPECT_TRUE(ZozString("ab", kHuge).IsEmpty());
    EXPECT_TRUE(ZozString('x', kRefused).IsEmpty());
    EXPECT_TRUE(ZozString('x', kHuge).IsEmpty());
    EXPECT_EQ(text.Mid(0, kHuge).Buffer(), gNullString);
    // A refused copy empties the destination instead of leaving "keep" in it.
    EXPECT_FALSE(probe.AllocCopy(destination, size_t(1) << 31, 0));
    EXPECT_TRUE(destination.IsEmpty());
    // None of the refusals above got as far as the allocator.
    EXPECT_EQ(hooks.Mallocs(), mallocs);

    probe = "abc";
    probe.AssignCopy(kHuge, "ab");
    EXPECT_EQ(probe.Buffer(), gNullString);
    // A refused fill run adds nothing.
    EXPECT_STREQ(text.Pad(ZozString::eLeft, kHuge, '-'), "ab");
    EXPECT_STREQ(text.Pad(ZozString::eBoth, kRefused, '-'), "ab");
}

TEST(ZozStringRefusal, GrowthPastASigned32BitLengthNeverWraps)
{
    ProbeString probe("abc");
    char* before = probe.Buffer();
    // 3 + SIZE_MAX would wrap to a two-byte request.
    EXPECT_THROW(probe.ConcatInPlace(kHuge, "x"), std::bad_alloc);
    // The sum is exactly 2^31 - 1, the first refused length, so the limit applies to the combined
    // length and not just to the added count.
    EXPECT_THROW(probe.ConcatInPlace(kRefused - 3, "x"), std::bad_alloc);
    // The same pointer as before: a refused growth must not move or free the buffer.
    EXPECT_EQ(probe.Buffer(), before);
    EXPECT_STREQ(probe, "abc");
}

TEST(ZozStringNumbers, FormatsIntegersAndDoubles)
{
    EXPECT_STREQ(ZozString(42), "42");
    // Spelled as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // written as one negated int literal.
    EXPECT_STREQ(ZozString(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(ZozString(1.5), "1.500000");
    EXPECT_STREQ(ZozString(-2.0f), "-2.000000");
    EXPECT_STREQ(ZozString("a") + 1, "a1");
    EXPECT_STREQ(ZozString("a") + 0.25f, "a0.250000");
    EXPECT_STREQ(ZozString("a") + 0.5, "a0.500000");
    EXPECT_STREQ(7 + ZozString("a"), "7a");
    EXPECT_STREQ(1.5f + ZozString("a"), "1.500000a");
    ZozString s;
    s = 12;
    s += 3;
    s += 0.5f;
    s += -1.0;
    // The numbers are appended as text, not added: "12", "3", "0.500000" and "-1.000000" in a row.
    EXPECT_STREQ(s, "1230.500000-1.000000");
    s = 2.0f;
    EXPECT_STREQ(s, "2.000000");
    s = 3.0;
    EXPECT_STREQ(s, "3.000000");
}

TEST(ZozStringNumbers, LargeDoublesAreNeverCut)
{
    const double kCases[] = {1e41, -1e41, 1e42, 123456789e40, 1e300, DBL_MAX, -DBL_MAX};
    for (double value : kCases)
        EXPECT_EQ(std::string(ZozString(value).Buffer()), Printed("%f", value)) << value;
    // 309 digits before the point, the point, six decimals and the minus sign make 317.
    EXPECT_EQ(ZozString(-DBL_MAX).GetLen(), 317);
    // 1e41 has 42 digits before the point; the point and six decimals bring it to 49.
    EXPECT_EQ(ZozString(1e41).GetLen(), 49);
    EXPECT_STREQ(ZozString("x") + 1e42, Printed("x%f", 1e42).c_str());
}

TEST(ZozStringConstruction, CopiesAndZeroBytes)
{
    // Zero bytes are copied as they come; the length ends at the first one.
    ZozString withZero("a\0b", 3);
    EXPECT_EQ(withZero.GetLen(), 1);
    EXPECT_EQ(withZero.Buffer()[2], 'b');
    EXPECT_STREQ(ZozString('x', 3), "xxx");
    EXPECT_STREQ(ZozString(ZozString("copy")), "copy");

    ZozString c;
    c = '\0';
    EXPECT_NE(c.Buffer(), gNullString); // a two-byte buffer even for the zero character
    EXPECT_EQ(c.GetLen(), 0);
    c = 'q';
    EXPECT_STREQ(c, "q");
    c.Copy("abcdef", 3);
    EXPECT_STREQ(c, "abc");
    // The count is only an upper bound: copying stops at the terminator after two characters.
    c.Copy("ab", 10);
    EXPECT_STREQ(c, "ab");
    c.Copy(nullptr, 3);
    EXPECT_TRUE(c.IsEmpty());

    ZozString x("one"), y("two");
    const char* bufferX = x.Buffer();
    x.Swap(y);
    EXPECT_STREQ(x, "two");
    // Swapping exchanges the buffers themselves, so y now holds the pointer that x had.
    EXPECT_EQ(y.Buffer(), bufferX);
    y = nullptr;
    EXPECT_EQ(y.Buffer(), gNullString);
}

// Every source here points into the string being changed, so an operation that freed or overwrote
// its buffer before reading the argument would produce garbage.
TEST(ZozStringConstruction, TextInsideTheOwnBufferIsReadBeforeItChanges)
{
    ZozString s("ab");
    s += s;
    EXPECT_STREQ(s, "abab");
    // Offset 3 in "abab" is the final "b".
    s += s.Buffer() + 3;
    EXPECT_STREQ(s, "ababb");
    s = s.Buffer() + 1;
    EXPECT_STREQ(s, "babb");
    // The source is "abb", the tail of "babb", cut to two characters and moved to the front of the
    // same text.
    s.Copy(s.Buffer() + 1, 2);
    EXPECT_STREQ(s, "ab");
    s.Append(s.Buffer(), 1);
    EXPECT_STREQ(s, "aba");
    // The replacement is the whole text "aba", put in place of its own middle letter: "a" + "aba"
    // + "a".
    EXPECT_TRUE(s.FindAndReplace("b", s.Buffer()));
    EXPECT_STREQ(s, "aabaa");
    const ZozString& same = s;
    s = same;
    EXPECT_STREQ(s, "aabaa");
}

TEST(ZozStringAccess, OutOfRangeIndexes)
{
    ZozString s("abc");
    const ZozString& constant = s;
    EXPECT_EQ(constant[0], 'a');
    EXPECT_EQ(constant[2], 'c');
    // On a constant string, an index outside the text reads as zero instead of touching memory.
    EXPECT_EQ(constant[-1], 0);
    EXPECT_EQ(constant[3], 0);
    EXPECT_EQ(ZozString()[0], 0);

    for (int index : {-1, 3, 1000}) {
        // The non-constant operator returns a reference, so a bad index still needs some writable
        // character to refer to.
        char& scratch = s[index];
        // Zero on every pass, even though the pass before wrote 'z' through such a reference.
        EXPECT_EQ(scratch, 0);
        // Writing to the shared null byte would alter every empty string at once.
        EXPECT_NE(&scratch, gNullString);
        // The range includes index 3, the terminator, which must not be exposed to writes either.
        EXPECT_FALSE(&scratch >= s.Buffer() && &scratch <= s.Buffer() + 3);
        scratch = 'z'; // a caller error, but it must change no string
    }
    EXPECT_EQ(s[5], 0);
    EXPECT_STREQ(s, "abc");
    s[1] = 'B';
    EXPECT_STREQ(s, "aBc");
    EXPECT_EQ(s.Size(), 3);
}

TEST(ZozStringConcat, AppendAndZeroCharacters)
{
    struct Case
    {
        const char* text;
        size_t count;
        const char* expected;
    };
    const Case kCases[] = {
        {"xyz", 2, "axy"}, // count stops first
        {"xy", 10, "axy"}, // terminator stops first
        {nullptr, 3, ""},  // null empties
        {"x", 0, ""},      // count 0 empties
    };
    for (const Case& c : kCases) {
        ZozString s("a");
        s.Append(c.text, c.count);
        EXPECT_STREQ(s, c.expected) << (c.text ? c.text : "null") << " " << c.count;
    }
    ZozString empty;
    empty.Append(nullptr, 0);
    EXPECT_EQ(empty.Buffer(), gNullString);

    ZozString s("ab");
    // Unlike Append with a null text, which empties the string, this operator leaves it unchanged.
    s += static_cast<const char*>(nullptr);
    EXPECT_STREQ(s, "ab");
    s += '\0'; // the buffer grows by one byte, the length stays
    EXPECT_EQ(s.GetLen(), 2);
    // The new text goes where the first zero byte stands, so the extra byte added before does not
    // separate "ab" from "c".
    s += "c";
    EXPECT_STREQ(s, "abc");

    EXPECT_STREQ(ZozString("ab") + ZozString("cd"), "abcd");
    EXPECT_STREQ(ZozString("ab") + static_cast<const char*>(nullptr), "ab");
    EXPECT_STREQ(static_cast<const char*>(nullptr) + ZozString("ab"), "ab");
    EXPECT_STREQ("x" + ZozString("ab"), "xab");
    EXPECT_STREQ(ZozString("ab") + 'c', "abc");
    EXPECT_STREQ('c' + ZozString("ab"), "cab");
    // The bytes are zero, 'a', 'b': the length ends at the first one, but the rest was still
    // copied.
    ZozString zeroFirst = '\0' + ZozString("ab");
    EXPECT_TRUE(zeroFirst.IsEmpty());
    EXPECT_EQ(zeroFirst.Buffer()[1], 'a');
    EXPECT_EQ((ZozString() + ZozString()).Buffer(), gNullString);
}

TEST(ZozStringCompare, ByteOrderAndNullTexts)
{
    ZozString upper("ABC");
    EXPECT_EQ(upper.CompareNoCase("abc"), 0);
    // Uppercase letters have lower byte values, 65 for 'A' against 97 for 'a'.
    EXPECT_LT(upper.Compare("abc"), 0);
    EXPECT_GT(upper.Compare(nullptr), 0);
    ZozString empty;
    // The cast is needed to select the text overload; a null text compares equal to an empty
    // string.
    EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
    EXPECT_TRUE(static_cast<const char*>(nullptr) == empty);
    EXPECT_EQ(empty.Compare(nullptr), 0);

    ZozString a("a"), b("b");
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b && a == ZozString("a"));
    EXPECT_TRUE(a < "b" && a <= "a" && a > "" && a >= "a" && a != "b" && a == "a");
    EXPECT_TRUE("a" < b && "b" <= b && "c" > b && "b" >= b && "a" != b && "b" == b);
    // Each clause is a relation that must not hold, so a single wrong operator turns the whole
    // expression true.
    EXPECT_FALSE("b" < b || "c" <= b || "a" > b || "a" >= b || "b" != b || "a" == b);
}

TEST(ZozStringCompare, SignFollowsUnsignedBytesAtEveryPosition)
{
    // strcmp promises only the sign of its result, so both sides are reduced to -1, 0 or 1.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    // The byte 0xE9 is negative where char is signed and would then sort before 'a'; strcmp
    // compares as unsigned and puts it after.
    const char* texts[] = {"", "a", "b", "ab", "abc", "abd", "B", "\xe9", "a\xe9", "aa", "Model", "Mode"};
    for (const char* left : texts)
        for (const char* right : texts)
            EXPECT_EQ(sign(ZozString(left).Compare(right)), sign(std::strcmp(left, right))) << left << " | " << right;
}

TEST(ZozStringSearch, FindsCharactersAndPatterns)
{
    const ZozString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('z'), -1);
    // Searching for the zero character finds the terminator, so the answer is the length, not -1.
    EXPECT_EQ(s.Find('\0'), 6);
    // A start past the end is pulled back to the length, where the terminator still matches.
    EXPECT_EQ(s.Find('\0', 100), 6);
    EXPECT_EQ(s.Find('a', 100), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('\0'), 6);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    // The earliest position in the text wins, whatever the order of the set: 'c' stands at 2.
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.FindOneOf("xc", 3), 5);
    EXPECT_EQ(s.FindOneOf(nullptr), -1);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("bd"), -1);
    // A null pattern answers 0 and ignores the start, whereas the empty pattern below matches at
    // the start, limited to the length.
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr), 4), 0);
    EXPECT_EQ(s.Find("", 4), 4);
    EXPECT_EQ(s.Find("", 100), 6);
}

TEST(ZozStringSearch, ReplaceAllNeverRescansInsertedText)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replaceBy;
        bool replaced;
        const char* expected;
    };
    const Case kCases[] = {
        {"aXbXc", "X", "XX", true, "aXXbXXc"}, // inserted text is not searched again
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"aab", "ab", "a", true, "aa"}, // no new match formed across the
                                        // replacement
        {"xax", "x", "", true, "a"},
        {"xx", "x", "", true, ""},
        {"abab", "abab", "c", true, "c"},
        {"abc", "z", "y", false, "abc"},
        {"abc", "", "y", false, "abc"},
        {"abc", nullptr, "y", false, "abc"},
        {"abc", "b", nullptr, false, "abc"},
        {"", "a", "b", false, ""},
    };
    for (const Case& c : kCases) {
        ZozString s(c.text);
        // False means that nothing was replaced, either because there was no match or because an
        // argument was null or the search text empty.
        EXPECT_EQ(s.ReplaceAll(c.find, c.replaceBy), c.replaced) << c.text;
        EXPECT_STREQ(s, c.expected) << c.text;
    }
    ZozString emptied("xx");
    emptied.ReplaceAll("x", "");
    // Removing the last character returns the string to the shared null byte.
    EXPECT_EQ(emptied.Buffer(), gNullString);
}

TEST(ZozStringSearch, FindAndReplaceAndCharacterReplace)
{
    ZozString s("abcabc");
    // The start 2 skips the match at 1, so only the one at 4 is replaced.
    EXPECT_TRUE(s.FindAndReplace("bc", "X", 2));
    EXPECT_STREQ(s, "abcaX");
    // The remaining "bc" begins at 1, before the start, so it is not found.
    EXPECT_FALSE(s.FindAndReplace("bc", "X", 2));
    EXPECT_FALSE(s.FindAndReplace(nullptr, "X"));
    EXPECT_FALSE(s.FindAndReplace("a", nullptr));
    EXPECT_TRUE(s.FindAndReplace("", "-", 1)); // an empty find matches at the start position
    EXPECT_STREQ(s, "a-bcaX");

    ZozString chars("a.b.c");
    EXPECT_TRUE(chars.ReplaceAll('.', '/'));
    EXPECT_STREQ(chars, "a/b/c");
    EXPECT_FALSE(chars.ReplaceAll('.', '/'));
    EXPECT_FALSE(ZozString().ReplaceAll('a', 'b'));
    EXPECT_TRUE(chars.ReplaceAll('/', '\0')); // every occurrence, not only the first
    // The text now ends at index 1, so the second replaced slash, at index 3, can be seen only in
    // the raw buffer.
    EXPECT_EQ(chars.Buffer()[3], '\0');
}

TEST(ZozStringTokens, CountsAndPicksRuns)
{
    struct Case
    {
        const char* text;
        const char* separators;
        int count;
        int index;
        const char* token;
    };
    // Separators in a row act as one and those at either end produce no token, so "a,b,,c" has
    // three tokens and ",," none. An index of -1, or one equal to the count, yields an empty
    // token.
    const Case kCases[] = {
        {"a,b,,c", ",", 3, 2, "c"}, {"a,b,,c", ",", 3, 3, ""},     {"a,b,,c", ",", 3, -1, ""},
        {",,", ",", 0, 0, ""},      {"", ",", 0, 0, ""},           {" one  two ", " ", 2, 1, "two"},
        {"x;y z", "; ", 3, 0, "x"}, {"a,b", nullptr, 1, 0, "a,b"}, // a null set: one token
        {"a,b", "", 1, 0, "a,b"},
    };
    for (const Case& c : kCases) {
        ZozString s(c.text);
        EXPECT_EQ(s.GetTokenCount(c.separators), c.count) << c.text;
        EXPECT_STREQ(s.GetToken(c.index, c.separators), c.token) << c.text << " #" << c.index;
    }
    ProbeString probe;
    // The zero character belongs to any set tried here, even a null one.
    EXPECT_TRUE(probe.IsIn('\0', "ab"));
    EXPECT_TRUE(probe.IsIn('\0', nullptr));
    EXPECT_TRUE(probe.IsIn('b', "ab"));
    EXPECT_FALSE(probe.IsIn('c', "ab"));
}

TEST(ZozStringSubstrings, MidLeftRightClamp)
{
    struct Case
    {
        char kind; // 'm' Mid(start, count), 'r' Mid(start), 'L' Left, 'R' Right
        // The start for the two Mid forms, but the count for Left and Right; b is used by Mid with
        // a count only.
        size_t a;
        size_t b;
        const char* expected;
    };
    // Counts are checked before they are clipped to the text: 2^31 gives an empty result, while
    // 2^31 - 1 is accepted and clipped to the five characters after the start.
    const Case kCases[] = {
        {'m', 2, 3, "cde"},
        {'m', 4, 10, "ef"},
        {'m', 6, 1, ""},
        {'m', 7, 1, ""},
        {'m', 0, 0, ""},
        {'m', 1, kHuge, ""}, // -1 as a count: empty, not the rest
        {'m', 1, size_t(1) << 31, ""},
        {'m', 1, (size_t(1) << 31) - 1, "bcdef"},
        {'r', 2, 0, "cdef"},
        {'r', 6, 0, ""},
        {'r', kHuge, 0, ""},
        {'L', 0, 0, ""},
        {'L', 2, 0, "ab"},
        {'L', 10, 0, "abcdef"},
        {'L', kHuge, 0, ""},
        {'R', 0, 0, ""},
        {'R', 2, 0, "ef"},
        {'R', 10, 0, "abcdef"},
        {'R', size_t(1) << 31, 0, ""},
    };
    const ZozString s("abcdef");
    for (const Case& c : kCases) {
        ZozString result = c.kind == 'm'   ? s.Mid(c.a, c.b)
                           : c.kind == 'r' ? s.Mid(c.a)
                           : c.kind == 'L' ? s.Left(c.a)
                                           : s.Right(c.a);
        EXPECT_STREQ(result, c.expected) << c.kind << " " << c.a << " " << c.b;
    }
    EXPECT_STREQ(ZozString("MiXed 1").Upper(), "MIXED 1");
    EXPECT_STREQ(ZozString("MiXed 1").Lower(), "mixed 1");
}

TEST(ZozStringSubstrings, PadAndUnPad)
{
    struct PadCase
    {
        const char* text;
        int side;
        size_t length;
        char fill;
        const char* expected;
    };
    // Side 0 fills at the end, 1 at the front and 2 on both. When the fill is odd the end gets the
    // extra character: 2 to 5 needs three, one in front and two behind.
    const PadCase kPadCases[] = {
        {"ab", 0, 5, '-', "ab---"},  {"ab", 1, 5, '-', "---ab"},   {"ab", 2, 5, '-', "-ab--"},
        {"ab", 2, 6, '-', "--ab--"}, {"abcdef", 0, 3, '-', "abc"}, // a longer text is cut
        {"ab", 0, 0, '-', ""},       {"ab", 7, 5, '-', "ab"},      // unknown side: the start unchanged
        {"ab", 1, 5, '\0', "ab"},                                  // a zero fill adds nothing visible
        {"", 0, 2, '*', "**"},
    };
    for (const PadCase& c : kPadCases)
        EXPECT_STREQ(ZozString(c.text).Pad(ZozString::EPaddingType(c.side), c.length, c.fill), c.expected)
            << c.text << " side " << c.side << " to " << c.length;

    struct UnPadCase
    {
        const char* text;
        int side;
        char c;
        const char* expected;
    };
    // Sides mean the same as for padding, and an unknown one trims nothing. A zero character trims
    // white space, including tabs and line ends, instead of one given character.
    const UnPadCase kUnPadCases[] = {
        {"  ab  ", 2, '\0', "ab"},    {"\t\nab \r", 0, '\0', "\t\nab"}, {"xxabxx", 1, 'x', "abxx"},
        {"xxabxx", 0, 'x', "xxab"},   {"xxabxx", 2, 'x', "ab"},         {"xx", 0, 'x', ""},
        {"xxabxx", 5, 'x', "xxabxx"},
    };
    for (const UnPadCase& c : kUnPadCases)
        EXPECT_STREQ(ZozString(c.text).UnPad(ZozString::EPaddingType(c.side), c.c), c.expected) << c.text;
}

TEST(ZozStringSprintf, CutsAndCounts)
{
    char text[8];
    // A known fill, so that bytes written outside the permitted size can be noticed.
    std::memset(text, '#', sizeof text);
    // The result is the number of characters stored, 3, not the 5 that the full text would need as
    // snprintf reports.
    EXPECT_EQ(ZUDAVI_sprintf(text, 4, "%d", 12345), 3);
    EXPECT_STREQ(text, "123");
    EXPECT_EQ(text[4], '#');
    EXPECT_EQ(ZUDAVI_sprintf(text, sizeof text, "%s-%d", "ab", 7), 4);
    EXPECT_STREQ(text, "ab-7");
    text[0] = '#';
    // With size 0 there is no room even for a terminator, so nothing is written.
    EXPECT_EQ(ZUDAVI_sprintf(text, 0, "%d", 1), 0);
    EXPECT_EQ(text[0], '#');
    // A wide character the "C" locale cannot render.
    EXPECT_LT(ZUDAVI_sprintf(text, sizeof text, "%ls", L"\x100000"), 0);
    // A failed conversion returns a negative count and leaves an empty text, not the old "#".
    EXPECT_EQ(text[0], '\0');
}
