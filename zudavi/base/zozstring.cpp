/*
 * Implements a string held as one pointer to a zero-terminated heap block, with a single static
 * buffer shared by strings that own no block. No length is stored: it is measured on demand, so a
 * zero byte inside a block ends the text. Copies go through AssignCopy, appends through
 * ConcatInPlace and the + operators through Join, which between them handle overlap, size limits
 * and the terminator. Replacing one text by another builds a second string and swaps it in. Code
 * that frees, reallocates or writes through mData must first rule out the shared buffer.
 */
#include "zudavi/base/zozstring.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

// Comparing mData with this address tells whether a block is owned. It must stay zero, since a
// write here would show in every string that shares it.
char gNullString[1] = {0};

namespace {
// Lengths from here on are refused, so every length fits a signed 32-bit count.
constexpr size_t kRefusedLength = 0x7FFFFFFF;
// Substring counts from here on (such as -1 passed as a count) give an empty result.
constexpr size_t kRefusedCount = size_t(1) << 31;
// The longest 32-bit value, -2147483648, needs 11 characters and the terminator, so 12 of these
// 20.
constexpr size_t kIntTextSize = 20;
// "%f" of any finite double: a sign, up to DBL_MAX_10_EXP + 1 integer digits, the decimal point (which may
// take several bytes in some locales), six decimals and the terminator.
constexpr size_t kDoubleTextSize = 1 + (DBL_MAX_10_EXP + 1) + 8 + 6 + 1;

// Stands in for a character past the end; reset on every use so it always reads as zero.
thread_local char gsOutOfRange = 0;

size_t TextLength(const char* text)
{
    return text ? std::strlen(text) : 0;
}

// Pairs with TextLength so that a null text becomes a valid pointer with length 0; memcpy and the
// compare functions may not be given null.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// Compares addresses as integers, because ordering pointers into unrelated blocks is not defined.
// Once at >= begin holds, the subtraction cannot wrap. Callers pass the length plus one, so a
// pointer to the terminator counts as inside.
bool Inside(const char* text, const char* buffer, size_t bytes)
{
    uintptr_t at = reinterpret_cast<uintptr_t>(text);
    uintptr_t begin = reinterpret_cast<uintptr_t>(buffer);
    return at >= begin && at - begin < bytes;
}

// The sum of two lengths; growth to the refused length or past it raises instead of wrapping.
size_t GrownLength(size_t length, size_t added)
{
    // The test subtracts instead of adding, so it cannot wrap itself. With length 0x7FFFFFFE and
    // added 1, the room left is 1, so it throws; the largest sum let through is 0x7FFFFFFE.
    if (length >= kRefusedLength || added >= kRefusedLength - length)
        throw std::bad_alloc();
    return length + added;
}

// A negative result from the formatter becomes 0, as a cast to size_t would turn it into a huge
// count.
size_t FormatInt(char (&text)[kIntTextSize], int value)
{
    int written = ZUDAVI_sprintf(text, sizeof text, "%d", value);
    return written > 0 ? size_t(written) : 0;
}

size_t FormatDouble(char (&text)[kDoubleTextSize], double value)
{
    int written = ZUDAVI_sprintf(text, sizeof text, "%f", value);
    return written > 0 ? size_t(written) : 0;
}

bool IsSpace(char c)
{
    // The cast matters where char is signed: isspace is undefined for negative values other than
    // EOF.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// Always terminates the text when size is not 0, and a formatting failure leaves it empty with a
// negative result. Cut output reports what fits: 12345 by "%d" into size 4 stores "123" and
// returns 3, not 5.
int ZUDAVI_sprintf(char* destination, size_t size, const char* format, ...)
{
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(destination, size, format, args);
    va_end(args);
    if (written < 0) {
        destination[0] = 0;
        return written;
    }
    // Characters actually stored, not the length the full output would have had.
    return size_t(written) >= size ? int(size - 1) : written;
}

// Construction, destruction and assignment.

ZozString::ZozString(const ZozString& other)
{
    Init();
    if (other.mData != gNullString)
        AssignCopy(std::strlen(other.mData), other.mData);
}

ZozString::ZozString(const char* text)
{
    Init();
    // Many texts are empty: they need neither a length nor a block.
    if (text && *text)
        AssignCopy(std::strlen(text), text);
}

// Copies exactly count bytes, so text must hold that many; unlike Copy, it does not stop at a
// terminator.
ZozString::ZozString(const char* text, size_t count)
{
    Init();
    if (text)
        AssignCopy(count, text);
}

// A refused count makes AllocBuffer return false, which leaves the string empty and skips the
// fill. The count test keeps memset off the shared buffer.
ZozString::ZozString(char c, size_t count)
{
    Init();
    if (AllocBuffer(count) && count > 0)
        std::memset(mData, c, count);
}

ZozString::ZozString(int value)
{
    Init();
    *this = value;
}

ZozString::ZozString(float value)
{
    Init();
    *this = double(value);
}

ZozString::ZozString(double value)
{
    Init();
    *this = value;
}

// Self-assignment needs no test of its own: AssignCopy finds equal lengths and moves the bytes
// onto themselves.
ZozString& ZozString::operator=(const ZozString& other)
{
    if (other.mData == gNullString) {
        FreeBuffer();
        return *this;
    }
    AssignCopy(std::strlen(other.mData), other.mData);
    return *this;
}

ZozString& ZozString::operator=(const char* text)
{
    // An empty text needs no length: the string lets its block go, if it has one.
    if (!text || !*text) {
        FreeBuffer();
        return *this;
    }
    AssignCopy(std::strlen(text), text);
    return *this;
}

ZozString& ZozString::operator=(char c)
{
    AssignCopy(1, &c);
    return *this;
}

ZozString& ZozString::operator=(int value)
{
    char text[kIntTextSize];
    AssignCopy(FormatInt(text, value), text);
    return *this;
}

ZozString& ZozString::operator=(float value)
{
    return *this = double(value);
}

ZozString& ZozString::operator=(double value)
{
    char text[kDoubleTextSize];
    AssignCopy(FormatDouble(text, value), text);
    return *this;
}

// Takes at most count characters and stops at a terminator if one comes sooner, so text needs no
// terminator when it holds count bytes.
void ZozString::Copy(const char* text, size_t count)
{
    if (!text) {
        Invalidate();
        return;
    }
    AssignCopy(strnlen(text, count), text);
}

// Exchanges only the pointers, so no text is copied and nothing can fail. The shared buffer may
// change sides like any block.
void ZozString::Swap(ZozString& other)
{
    char* mine = mData;
    mData = other.mData;
    other.mData = mine;
}

// Length and access.

int ZozString::GetLen() const
{
    // Scans the whole text at each call, so loops should keep the result. The cast is sound as
    // lengths from 0x7FFFFFFF on are refused.
    return int(std::strlen(mData));
}

int ZozString::Size() const
{
    return GetLen();
}

char ZozString::operator[](int index) const
{
    // Scans no further than index, so access near the front stays cheap on long texts.
    if (index < 0 || strnlen(mData, size_t(index) + 1) <= size_t(index))
        return 0;
    return mData[index];
}

// The reference is good until the string next changes its block. Past the end it names a
// per-thread dummy, so a write there changes no string; as an empty string has no valid index, the
// shared buffer is never handed out.
char& ZozString::operator[](int index)
{
    if (index < 0 || strnlen(mData, size_t(index) + 1) <= size_t(index)) {
        gsOutOfRange = 0;
        return gsOutOfRange;
    }
    return mData[index];
}

// Concatenation.

ZozString& ZozString::operator+=(const ZozString& other)
{
    ConcatInPlace(std::strlen(other.mData), other.mData);
    return *this;
}

ZozString& ZozString::operator+=(const char* text)
{
    if (text)
        ConcatInPlace(std::strlen(text), text);
    return *this;
}

ZozString& ZozString::operator+=(char c)
{
    ConcatInPlace(1, &c);
    return *this;
}

ZozString& ZozString::operator+=(int value)
{
    char text[kIntTextSize];
    ConcatInPlace(FormatInt(text, value), text);
    return *this;
}

ZozString& ZozString::operator+=(float value)
{
    return *this += double(value);
}

ZozString& ZozString::operator+=(double value)
{
    char text[kDoubleTextSize];
    ConcatInPlace(FormatDouble(text, value), text);
    return *this;
}

ZozString& ZozString::Append(const char* text, size_t count)
{
    if (!text || count == 0) {
        Invalidate();
        return *this;
    }
    ConcatInPlace(strnlen(text, count), text);
    return *this;
}

// The counts must match what the pointers hold. GrownLength has already thrown for a refused
// total, so AllocBuffer cannot return false here, and it has set the terminator the two copies
// leave alone.
ZozString ZozString::Join(const char* left, size_t leftCount, const char* right, size_t rightCount)
{
    ZozString result;
    size_t total = GrownLength(leftCount, rightCount);
    if (total == 0)
        return result;
    result.AllocBuffer(total);
    std::memcpy(result.mData, left, leftCount);
    std::memcpy(result.mData + leftCount, right, rightCount);
    return result;
}

ZozString operator+(const ZozString& left, const ZozString& right)
{
    return ZozString::Join(left.mData, std::strlen(left.mData), right.mData, std::strlen(right.mData));
}

ZozString operator+(const ZozString& left, const char* right)
{
    return ZozString::Join(left.mData, std::strlen(left.mData), OrEmpty(right), TextLength(right));
}

ZozString operator+(const char* left, const ZozString& right)
{
    return ZozString::Join(OrEmpty(left), TextLength(left), right.mData, std::strlen(right.mData));
}

ZozString operator+(const ZozString& left, char right)
{
    return ZozString::Join(left.mData, std::strlen(left.mData), &right, 1);
}

ZozString operator+(char left, const ZozString& right)
{
    return ZozString::Join(&left, 1, right.mData, std::strlen(right.mData));
}

ZozString operator+(const ZozString& left, int right)
{
    char text[kIntTextSize];
    // The order in which the arguments are evaluated does not matter: text is passed as an
    // address, and FormatInt has filled it before Join runs.
    return ZozString::Join(left.mData, std::strlen(left.mData), text, FormatInt(text, right));
}

ZozString operator+(const ZozString& left, float right)
{
    return left + double(right);
}

ZozString operator+(const ZozString& left, double right)
{
    char text[kDoubleTextSize];
    return ZozString::Join(left.mData, std::strlen(left.mData), text, FormatDouble(text, right));
}

ZozString operator+(int left, const ZozString& right)
{
    char text[kIntTextSize];
    size_t count = FormatInt(text, left);
    return ZozString::Join(text, count, right.mData, std::strlen(right.mData));
}

ZozString operator+(float left, const ZozString& right)
{
    char text[kDoubleTextSize];
    size_t count = FormatDouble(text, double(left));
    return ZozString::Join(text, count, right.mData, std::strlen(right.mData));
}

// Comparison.

int ZozString::Compare(const char* text) const
{
    // Most compares in the readers' dispatch tables differ at the first byte: answer those without the library
    // call, whose cost also varies with where the two texts lie against a page boundary. The sign is strcmp's,
    // by unsigned bytes.
    text = OrEmpty(text);
    const unsigned char first = static_cast<unsigned char>(mData[0]);
    const unsigned char other = static_cast<unsigned char>(text[0]);
    if (first != other)
        return first < other ? -1 : 1;
    // Equal first bytes of zero mean both texts are empty. Going on to byte 1 would then read past
    // a terminator, and past the end of the one-byte shared buffer.
    return first ? std::strcmp(mData + 1, text + 1) : 0;
}

int ZozString::CompareNoCase(const char* text) const
{
    return strcasecmp(mData, OrEmpty(text));
}

// These overloads serve a plain text on the left; a null one compares as empty, so it equals an
// empty string.
bool operator==(const char* left, const ZozString& right)
{
    return std::strcmp(OrEmpty(left), right.Buffer()) == 0;
}
bool operator!=(const char* left, const ZozString& right)
{
    return std::strcmp(OrEmpty(left), right.Buffer()) != 0;
}
bool operator<(const char* left, const ZozString& right)
{
    return std::strcmp(OrEmpty(left), right.Buffer()) < 0;
}
bool operator<=(const char* left, const ZozString& right)
{
    return std::strcmp(OrEmpty(left), right.Buffer()) <= 0;
}
bool operator>(const char* left, const ZozString& right)
{
    return std::strcmp(OrEmpty(left), right.Buffer()) > 0;
}
bool operator>=(const char* left, const ZozString& right)
{
    return std::strcmp(OrEmpty(left), right.Buffer()) >= 0;
}

// Search.

int ZozString::Find(char c, size_t start) const
{
    // The start is clamped to the length, so a search from beyond the end looks at the terminator
    // alone. Searching for a zero character finds that terminator and returns the length.
    const char* hit = std::strchr(mData + std::min(start, std::strlen(mData)), c);
    return hit ? int(hit - mData) : -1;
}

int ZozString::ReverseFind(char c) const
{
    const char* hit = std::strrchr(mData, c);
    return hit ? int(hit - mData) : -1;
}

int ZozString::FindOneOf(const char* set, size_t start) const
{
    if (!set)
        return -1;
    const char* hit = std::strpbrk(mData + std::min(start, std::strlen(mData)), set);
    return hit ? int(hit - mData) : -1;
}

int ZozString::Find(const char* pattern, size_t start) const
{
    if (!pattern)
        return 0;
    size_t from = std::min(start, std::strlen(mData));
    // An empty pattern matches at once, so the answer is then the clamped start.
    const char* hit = std::strstr(mData + from, pattern);
    return hit ? int(hit - mData) : -1;
}

// Replaces the first match at or after start. With "a.b.c", find ".", replaceBy "::" and start 2,
// the match is at 3, the tail is 5 - 3 - 1 = 1 and the result is "a.b::c". An empty find matches
// at start, which makes this an insertion.
bool ZozString::FindAndReplace(const char* find, const char* replaceBy, size_t start)
{
    if (!find || !replaceBy)
        return false;
    int at = Find(find, start);
    if (at < 0)
        return false;
    size_t length = std::strlen(mData);
    size_t findLength = std::strlen(find);
    size_t replaceLength = std::strlen(replaceBy);
    size_t tail = length - size_t(at) - findLength;
    // Built apart from this buffer, so find and replaceBy may point into it.
    ZozString result;
    result.AllocBuffer(GrownLength(length - findLength, replaceLength));
    char* out = result.mData;
    std::memcpy(out, mData, size_t(at));
    std::memcpy(out + at, replaceBy, replaceLength);
    std::memcpy(out + at + replaceLength, mData + at + findLength, tail);
    Swap(result);
    return true;
}

// Counts the matches first, so the result is allocated once at its final size. For "aaa" with find
// "aa" and replaceBy "b" there is one match, as the search resumes at index 2; the size is 3 - 2 +
// 1 = 2 and the result "ba".
bool ZozString::ReplaceAll(const char* find, const char* replaceBy)
{
    // An empty find must be refused: strstr would match it at the same place forever.
    if (!find || !*find || !replaceBy)
        return false;
    size_t findLength = std::strlen(find);
    size_t replaceLength = std::strlen(replaceBy);
    // Matches never overlap and each search resumes after the previous match, so the result equals
    // replacing one occurrence at a time and resuming after each inserted replacement.
    size_t hits = 0;
    for (const char* at = std::strstr(mData, find); at; at = std::strstr(at + findLength, find))
        ++hits;
    if (hits == 0)
        return false;
    size_t inserted = 0;
    // The product can exceed size_t before GrownLength sees it, and a wrapped value would give a
    // block too small for the copies below.
    if (__builtin_mul_overflow(hits, replaceLength, &inserted))
        throw std::bad_alloc();
    ZozString result;
    result.AllocBuffer(GrownLength(std::strlen(mData) - hits * findLength, inserted));
    char* out = result.mData;
    const char* from = mData;
    // Must step exactly as the counting loop did, since the block has room for that many
    // replacements. If everything is removed, out is the shared buffer and each copy is of zero
    // bytes.
    for (const char* at = std::strstr(from, find); at; at = std::strstr(from, find)) {
        std::memcpy(out, from, size_t(at - from));
        out += at - from;
        std::memcpy(out, replaceBy, replaceLength);
        out += replaceLength;
        from = at + findLength;
    }
    std::memcpy(out, from, std::strlen(from));
    Swap(result);
    return true;
}

// Works in place, as the length does not change. A zero replacement cuts the text at its first
// match while the block keeps its size. An empty string never enters the loop, so the shared
// buffer is not written.
bool ZozString::ReplaceAll(char find, char replaceBy)
{
    // The length is taken first: a zero replacement must not end the walk early.
    size_t length = std::strlen(mData);
    bool replaced = false;
    for (size_t i = 0; i < length; ++i) {
        if (mData[i] == find) {
            mData[i] = replaceBy;
            replaced = true;
        }
    }
    return replaced;
}

// Tokens, substrings and case.

int ZozString::GetTokenCount(const char* separators) const
{
    int count = 0;
    bool inToken = false;
    for (const char* at = mData; *at; ++at) {
        bool separator = IsIn(*at, separators);
        if (!separator && !inToken)
            ++count;
        inToken = !separator;
    }
    return count;
}

// Numbers tokens from 0 as GetTokenCount counts them, and gives an empty string for an index
// outside that range. For index 1 of "a,,b" with ",", begin is set at 3 and the terminator at 4
// closes the token, giving "b".
ZozString ZozString::GetToken(int index, const char* separators) const
{
    ZozString token;
    if (index < 0)
        return token;
    int current = -1;
    const char* begin = nullptr;
    for (const char* at = mData;; ++at) {
        bool separator = IsIn(*at, separators);
        if (!separator && !begin) {
            begin = at;
            ++current;
        } else if (separator && begin) {
            if (current == index) {
                AllocCopy(token, size_t(at - begin), size_t(begin - mData));
                return token;
            }
            begin = nullptr;
        }
        // Tested after the token checks, because the terminator counts as a separator and must
        // first be able to close a last token.
        if (!*at)
            return token;
    }
}

ZozString ZozString::Mid(size_t start, size_t count) const
{
    ZozString result;
    // AllocCopy cuts a count that runs past the end, and gives an empty result for a start beyond
    // it or a count of 2^31 or more.
    AllocCopy(result, count, start);
    return result;
}

ZozString ZozString::Mid(size_t start) const
{
    ZozString result;
    size_t length = std::strlen(mData);
    if (start < length)
        AllocCopy(result, length - start, start);
    return result;
}

ZozString ZozString::Left(size_t count) const
{
    ZozString result;
    if (count == 0 || count >= kRefusedCount)
        return result;
    AllocCopy(result, std::min(count, std::strlen(mData)), 0);
    return result;
}

ZozString ZozString::Right(size_t count) const
{
    ZozString result;
    if (count == 0 || count >= kRefusedCount)
        return result;
    size_t length = std::strlen(mData);
    size_t kept = std::min(count, length);
    // For "abcdef" and count 2, kept is 2 and the copy starts at 4, giving "ef"; a larger count
    // gives the whole text.
    AllocCopy(result, kept, length - kept);
    return result;
}

ZozString ZozString::Upper() const
{
    ZozString result(*this);
    // Changes one byte at a time under the current locale. An empty copy stops the loop before any
    // write, which matters as it points at the shared buffer.
    for (char* at = result.mData; *at; ++at)
        *at = char(std::toupper(static_cast<unsigned char>(*at)));
    return result;
}

ZozString ZozString::Lower() const
{
    ZozString result(*this);
    for (char* at = result.mData; *at; ++at)
        *at = char(std::tolower(static_cast<unsigned char>(*at)));
    return result;
}

// Gives a text of exactly length characters: a longer one is cut to its first characters whatever
// the side, a shorter one is filled. The side names where the fill goes.
ZozString ZozString::Pad(EPaddingType side, size_t length, char fill) const
{
    size_t textLength = std::strlen(mData);
    ZozString start;
    AllocCopy(start, std::min(length, textLength), 0);
    if (textLength >= length)
        return start;
    if (side != eRight && side != eLeft && side != eBoth)
        return start;
    // A zero fill run ends at its first byte, and a refused fill run is empty: both add nothing.
    if (fill == 0 || length >= kRefusedLength)
        return start;
    size_t fills = length - textLength;
    // With eBoth an odd character goes behind the text: "ab" padded to 5 with '*' has 3 fills, 1
    // in front and 2 behind, giving "*ab**".
    size_t front = side == eRight ? 0 : side == eLeft ? fills : fills / 2;
    ZozString result;
    result.AllocBuffer(length);
    std::memset(result.mData, fill, front);
    std::memcpy(result.mData + front, mData, textLength);
    std::memset(result.mData + front + textLength, fill, fills - front);
    return result;
}

// Strips a run of c from the chosen ends, or white space when c is 0. Both loops stop where begin
// meets end, so a text made only of such characters gives an empty string.
ZozString ZozString::UnPad(EPaddingType side, char c) const
{
    const char* begin = mData;
    const char* end = mData + std::strlen(mData);
    auto removed = [c](char at) { return c == 0 ? IsSpace(at) : at == c; };
    if (side == eRight || side == eBoth)
        while (end > begin && removed(end[-1]))
            --end;
    if (side == eLeft || side == eBoth)
        while (begin < end && removed(*begin))
            ++begin;
    return ZozString(begin, size_t(end - begin));
}

// Buffer management.

void ZozString::Invalidate()
{
    FreeBuffer();
}

// Setting mData back to the shared buffer keeps it from being null or left on a freed block, so
// this may be called repeatedly.
void ZozString::FreeBuffer()
{
    if (mData != gNullString)
        ZozFree(mData);
    mData = gNullString;
}

// Hands the block over instead of freeing it: the caller then owns old, which is null if there was
// no block.
void ZozString::FreeBuffer(char*& old)
{
    old = mData != gNullString ? mData : nullptr;
    mData = gNullString;
}

// Gives room for length characters with only the terminator set; the caller must fill the rest
// before the text is measured. The old block goes first, so nothing still needed may lie in it.
bool ZozString::AllocBuffer(size_t length)
{
    FreeBuffer();
    if (length == 0)
        return true;
    if (length >= kRefusedLength)
        return false;
    // A failure here leaves the string empty.
    mData = static_cast<char*>(ZozMalloc(length + 1));
    mData[length] = 0;
    return true;
}

// Like the other form, but the previous block passes to the caller through old, even when a
// refused length makes the answer false. Text inside that block can therefore still be read while
// the new one is filled.
bool ZozString::AllocBuffer(size_t length, char*& old)
{
    old = nullptr;
    if (length == 0 || length >= kRefusedLength) {
        FreeBuffer(old);
        return length == 0;
    }
    // Allocated before the old buffer is handed out, so a failure changes nothing.
    char* fresh = static_cast<char*>(ZozMalloc(length + 1));
    fresh[length] = 0;
    FreeBuffer(old);
    mData = fresh;
    return true;
}

bool ZozString::AllocCopy(ZozString& destination, size_t count, size_t start) const
{
    size_t length = std::strlen(mData);
    if (count >= kRefusedCount || start > length) {
        destination.Invalidate();
        return false;
    }
    // The sum cannot wrap, as count is below 2^31 and start is at most the length. For "abcdef",
    // start 4 and count 5 give 9 > 6, so 2 characters are copied.
    size_t copied = start + count <= length ? count : length - start;
    destination.AssignCopy(copied, mData + start);
    return true;
}

// Text may point into this string's own block. A zero or refused count leaves the string empty,
// and otherwise exactly count bytes are read.
void ZozString::AssignCopy(size_t count, const char* text)
{
    // The count is checked before text is read: a refused count may exceed what text holds.
    if (count == 0 || count >= kRefusedLength) {
        FreeBuffer();
        return;
    }
    if (mData == gNullString) {
        char* fresh = static_cast<char*>(ZozMalloc(count + 1));
        std::memcpy(fresh, text, count);
        fresh[count] = 0;
        mData = fresh;
        return;
    }
    size_t length = std::strlen(mData);
    // With an equal length the block and its terminator are reused. memmove is needed because text
    // may overlap the block.
    if (count == length) {
        std::memmove(mData, text, count);
        return;
    }
    if (Inside(text, mData, length + 1)) {
        // The text lies in this buffer, which a reallocation could move or cut.
        char* fresh = static_cast<char*>(ZozMalloc(count + 1));
        std::memcpy(fresh, text, count);
        fresh[count] = 0;
        // Freed only after the copy, since text lies in this block.
        ZozFree(mData);
        mData = fresh;
        return;
    }
    mData = static_cast<char*>(ZozRealloc(mData, count + 1));
    std::memcpy(mData, text, count);
    mData[count] = 0;
}

// Appends count bytes, which may come from this string itself. For "ab" added to itself, length is
// 2, total 4 and offset 0, so bytes 0 and 1 of the grown block are copied to 2 and 3, giving
// "abab".
void ZozString::ConcatInPlace(size_t count, const char* text)
{
    if (count == 0)
        return;
    size_t length = std::strlen(mData);
    size_t total = GrownLength(length, count);
    bool shared = mData == gNullString;
    // Text inside this buffer is found again by its offset after the reallocation.
    bool inside = !shared && Inside(text, mData, length + 1);
    size_t offset = inside ? size_t(text - mData) : 0;
    // The shared buffer is not a heap block, so it must not reach ZozRealloc; null asks for a new
    // block instead.
    char* grown = static_cast<char*>(ZozRealloc(shared ? nullptr : mData, total + 1));
    std::memmove(grown + length, inside ? grown + offset : text, count);
    grown[total] = 0;
    mData = grown;
}

bool ZozString::IsIn(char c, const char* set) const
{
    // The terminator counts as a separator even with a null set. GetToken relies on this to close
    // a last token, so with null separators a non-empty text is a single token.
    if (c == 0)
        return true;
    return set && std::strchr(set, c) != nullptr;
}

} // namespace zudavi
