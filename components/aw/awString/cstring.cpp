/*
 * Implements a byte string on top of std::string, adding tolerance for null text, case-blind and
 * locale-aware comparison, and printf-style formatting. Editing methods change the held text in
 * place and return the object, so calls can be chained; searches report a miss as npos. Searching,
 * stripping and bounds checks are left to the detail helpers, and case mapping to the
 * character-class functions. The formatting methods meet in formatInto, which builds the new text
 * separately with formatBytes and swaps it in only on success. The free comparison functions rest
 * on compare.
 */
#include "components/aw/awString/cstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "components/aw/awString/charclass.h"
#include "components/aw/awString/hasher.h"
#include "components/aw/awString/stringops.h"

namespace awString {

namespace {

// Works byte by byte on a copy, so the length stays the same and the caller's text is unchanged.
std::string lowered(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        c = toLower(c);
    return out;
}

// Compares the common length first and lets the shorter text come first on a tie. For "ab" and
// "abc" the two shared bytes match, and 2 < 3 gives -1. Lengths are explicit, so zero bytes inside
// the text take part, and memcmp ranks bytes as unsigned values.
int compareBytes(const std::string& a, const char* b, size_t bLen)
{
    size_t n = a.size() < bLen ? a.size() : bLen;
    int r = n ? std::memcmp(a.data(), b, n) : 0;
    if (r != 0)
        return r;
    return a.size() < bLen ? -1 : (a.size() > bLen ? 1 : 0);
}

} // namespace

// Formats into a stack buffer first and uses the heap only for longer results. out is assigned
// only after success, so it keeps its old content on failure. The caller's args are not consumed,
// because each pass works on its own copy.
bool formatBytes(std::string& out, unsigned size, const char* fmt, va_list args)
{
    if (!fmt)
        return false;
    char stackBuffer[4096];
    va_list copy;
    va_copy(copy, args);
    // vsnprintf returns the full length needed, without the terminator, even when the buffer was
    // too small; the second pass relies on this.
    int n = std::vsnprintf(stackBuffer, sizeof stackBuffer, fmt, copy);
    va_end(copy);
    // A negative n is a formatting error, but an empty result is refused as well: "%s" with an
    // empty argument returns false. A zero from formatBufferSize also refuses the text.
    if (n <= 0 || detail::formatBufferSize(size, std::uint64_t(n)) == 0)
        return false;
    // The terminator needs a place too, so 4095 characters still fit the stack buffer and 4096 go
    // to the heap.
    if (size_t(n) < sizeof stackBuffer) {
        out.assign(stackBuffer, size_t(n));
        return true;
    }
    std::unique_ptr<char[]> heap(new char[size_t(n) + 1]);
    // The first pass used up its copy, so a second one is needed.
    va_copy(copy, args);
    int again = std::vsnprintf(heap.get(), size_t(n) + 1, fmt, copy);
    va_end(copy);
    if (again != n)
        return false;
    out.assign(heap.get(), size_t(n));
    return true;
}

CString::CString(const char* text)
{
    // Null leaves the string empty; std::string must not be given a null pointer.
    if (text)
        mText = text;
}

CString::CString(const char* text, int n)
{
    // Copies exactly n bytes without stopping at a zero byte, so text must hold that many. A zero
    // or negative n gives an empty string.
    if (text && n > 0)
        mText.assign(text, size_t(n));
}

CString::CString(char c) : mText(1, c) {}

CString::CString(unsigned n, char c) : mText(n, c) {}

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        mText = other.mText;
    return *this;
}

// The block comes from malloc and belongs to the caller, who releases it with free. It includes
// the terminator, and null means the allocation failed.
char* CString::copyAsMultibyte() const
{
    char* block = static_cast<char*>(std::malloc(mText.size() + 1));
    if (block)
        std::memcpy(block, mText.c_str(), mText.size() + 1);
    return block;
}

CString& CString::append(const CString& x)
{
    // The comma runs the edit first and then yields the object for chaining.
    return mText.append(x.mText), *this;
}
CString& CString::append(const char* x)
{
    if (x)
        mText.append(x);
    return *this;
}
CString& CString::append(char c)
{
    return mText.push_back(c), *this;
}
CString& CString::prepend(const CString& x)
{
    return mText.insert(0, x.mText), *this;
}
CString& CString::prepend(const char* x)
{
    if (x)
        mText.insert(0, x);
    return *this;
}
CString& CString::prepend(char c)
{
    return mText.insert(size_t(0), 1, c), *this;
}
CString& CString::insert(unsigned pos, const CString& x)
{
    // A pos equal to the length appends; one beyond it makes std::string throw out_of_range.
    return mText.insert(pos, x.mText), *this;
}
CString& CString::insert(unsigned pos, const char* x)
{
    // With null nothing is inserted and pos is not looked at, so even a pos beyond the end does
    // not throw.
    if (x)
        mText.insert(pos, x);
    return *this;
}
CString& CString::insert(unsigned pos, char c)
{
    return mText.insert(size_t(pos), 1, c), *this;
}
CString& CString::erase(unsigned pos, unsigned n)
{
    return detail::erase(mText, pos, n), *this;
}
CString& CString::remove(unsigned pos, unsigned n)
{
    return erase(pos, n);
}
CString& CString::replace(unsigned pos, unsigned n, const CString& x)
{
    return mText.replace(pos, detail::count<std::string>(n), x.mText), *this;
}
CString& CString::replace(unsigned pos, unsigned n, const char* x)
{
    // Null acts as an empty text here, so the range is still removed, whereas append and insert do
    // nothing on null.
    return mText.replace(pos, detail::count<std::string>(n), x ? x : ""), *this;
}
CString& CString::replace(unsigned pos, unsigned n, char c)
{
    // The whole range becomes a single c, not one c for each character replaced.
    return mText.replace(pos, detail::count<std::string>(n), 1, c), *this;
}
CString& CString::strip(char c)
{
    return detail::strip(mText, c), *this;
}
CString& CString::rstrip(char c)
{
    return detail::rstrip(mText, c), *this;
}
CString& CString::stripSpaces()
{
    return detail::stripSpaces(mText), *this;
}
CString& CString::rstripSpaces()
{
    return detail::rstripSpaces(mText), *this;
}
CString& CString::toLowerCase()
{
    for (char& c : mText)
        c = awString::toLower(c);
    return *this;
}
CString& CString::toUpperCase()
{
    for (char& c : mText)
        c = awString::toUpper(c);
    return *this;
}
unsigned CString::reserve(unsigned n)
{
    mText.reserve(n);
    // The capacity returned may be larger than the n asked for.
    return capacity();
}

unsigned CString::find(const CString& x, unsigned first) const
{
    return detail::find(mText, x.mText.data(), x.mText.size(), first);
}
unsigned CString::find(const char* x, unsigned first) const
{
    // A null needle is not the same as an empty one: it gives npos without a search.
    return x ? detail::find(mText, x, std::strlen(x), first) : npos;
}
unsigned CString::find(char c, unsigned first) const
{
    // The character is searched for as a text of length 1, so a zero byte can be found too.
    return detail::find(mText, &c, 1, first);
}
unsigned CString::find(bool (*pred)(char), unsigned first) const
{
    return detail::findIf(mText, pred, first);
}
unsigned CString::rfind(const CString& x, unsigned first) const
{
    return detail::rfind(mText, x.mText.data(), x.mText.size(), first);
}
unsigned CString::rfind(const char* x, unsigned first) const
{
    return x ? detail::rfind(mText, x, std::strlen(x), first) : npos;
}
unsigned CString::rfind(char c, unsigned first) const
{
    return detail::rfind(mText, &c, 1, first);
}
unsigned CString::rfind(bool (*pred)(char), unsigned first) const
{
    return detail::rfindIf(mText, pred, first);
}

int CString::compare(const CString& other) const
{
    return compareBytes(mText, other.mText.data(), other.mText.size());
}
int CString::compare(const char* text) const
{
    // Null compares like an empty text, so an empty CString equals null.
    return compareBytes(mText, text ? text : "", text ? std::strlen(text) : 0);
}
int CString::compareNoCase(const CString& other) const
{
    // The lowered copy needs a name, because its data pointer must stay valid during the
    // comparison.
    std::string b = lowered(other.mText);
    return compareBytes(lowered(mText), b.data(), b.size());
}
int CString::collate(const CString& other) const
{
    // The order follows the current locale. strcoll stops at the first zero byte, unlike compare,
    // which covers the full length.
    return std::strcoll(mText.c_str(), other.mText.c_str());
}
int CString::collateNoCase(const CString& other) const
{
    return std::strcoll(lowered(mText).c_str(), lowered(other.mText).c_str());
}

bool CString::isAscii() const
{
    for (char c : mText)
        if (!awString::isAscii(c))
            return false;
    return true;
}

CString CString::substr(unsigned pos, unsigned n) const
{
    CString out;
    // A pos equal to the length gives an empty string; a larger one throws out_of_range.
    out.mText = mText.substr(pos, detail::count<std::string>(n));
    return out;
}

bool CString::doBoundsCheck(unsigned pos) const
{
    return detail::doBoundsCheck(mText, pos);
}
bool CString::doBoundsCheck(unsigned pos, unsigned n) const
{
    return detail::doBoundsCheck(mText, pos, n);
}

// Returns the new length, or npos with the old text kept. As the old text stays in place until the
// swap, an argument may point into this very string: formatting "%s!" with its own text works.
unsigned CString::formatInto(unsigned size, const char* fmt, va_list args)
{
    std::string out;
    if (!formatBytes(out, size, fmt, args))
        return npos;
    mText.swap(out);
    return length();
}

unsigned CString::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    unsigned r = formatInto(256, fmt, args);
    va_end(args);
    return r;
}

// The caller's args are left unconsumed and ending them remains the caller's duty.
unsigned CString::vformat(const char* fmt, va_list args)
{
    return formatInto(256, fmt, args);
}

unsigned CString::format(const CString* fmt, ...)
{
    // Returning before va_start means no va_end is owed on this path.
    if (!fmt)
        return npos;
    va_list args;
    va_start(args, fmt);
    unsigned r = formatInto(256, fmt->asChar(), args);
    va_end(args);
    return r;
}

// size takes part only in the check within formatBytes. The text is not cut to it: the result is
// stored whole or refused.
unsigned CString::format(unsigned size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    unsigned r = formatInto(size, fmt, args);
    va_end(args);
    return r;
}

unsigned CString::format(unsigned size, const CString* fmt, ...)
{
    if (!fmt)
        return npos;
    va_list args;
    va_start(args, fmt);
    unsigned r = formatInto(size, fmt->asChar(), args);
    va_end(args);
    return r;
}

bool equal(const CString& a, const CString& b)
{
    return a.compare(b) == 0;
}
bool equal(const CString& a, const char* b)
{
    // Through compare, a null b equals an empty string.
    return a.compare(b) == 0;
}
bool notEqual(const CString& a, const CString& b)
{
    return a.compare(b) != 0;
}
bool less(const CString& a, const CString& b)
{
    return a.compare(b) < 0;
}
bool greater(const CString& a, const CString& b)
{
    return a.compare(b) > 0;
}
bool lessEqual(const CString& a, const CString& b)
{
    return a.compare(b) <= 0;
}
bool greaterEqual(const CString& a, const CString& b)
{
    return a.compare(b) >= 0;
}
CString plus(const CString& a, const CString& b)
{
    // Works on a copy, so both operands stay as they were; plusEqual changes a itself.
    CString out(a);
    out.append(b);
    return out;
}
CString& plusEqual(CString& a, const CString& b)
{
    return a.append(b);
}
void swap(CString& a, CString& b) noexcept
{
    a.swap(b);
}
unsigned int hashfunction(const CString& s)
{
    // The length goes along with the pointer, so the input's extent does not depend on a
    // terminator.
    return aw::hashfunction(reinterpret_cast<const unsigned char*>(s.asChar()), int(s.length()));
}

} // namespace awString
