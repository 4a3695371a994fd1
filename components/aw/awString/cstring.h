/*
 * Wraps a std::string behind 32-bit lengths and positions, for text held as bytes. Editing calls
 * hand back a CString& so that they can be chained, while the format family replaces the whole
 * value. The pointers from asMultibyte and asChar lead straight into the stored text, with no
 * conversion, and hold only until the next change. The free functions at the end offer comparison,
 * joining and hashing as named calls, and formatBytes does printf work on a plain std::string,
 * which IString uses too.
 */
#pragma once
// The byte twin of IString: one growable byte sequence, always terminated so that it hands out a const char*.

#include <cstdarg>
#include <string>

namespace awString {

class CString
{
public:
    // Also the default count of erase, remove and substr and the default start of the rfind
    // family. No length or position may reach this value, or it could not be told from a failed
    // call.
    static constexpr unsigned npos = 0xFFFFFFFFu;

    CString() = default;
    CString(const char* text);
    CString(const char* text, int n);
    CString(char c);
    CString(unsigned n, char c);
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    ~CString() = default;
    CString& operator=(const CString& other);
    CString& operator=(CString&&) noexcept = default;

    const char* asMultibyte() const { return mText.c_str(); }
    const char* asChar() const { return mText.c_str(); }
    unsigned asMultibyteStoreSize() const { return unsigned(mText.size()) + 1; }
    unsigned asCharStoreSize() const { return unsigned(mText.size()) + 1; }
    // Blocks from malloc, terminator included; the caller frees them.
    char* copyAsMultibyte() const;
    char* copyAsChar() const { return copyAsMultibyte(); }

    CString& append(const CString& x);
    CString& append(const char* x);
    CString& append(char c);
    CString& prepend(const CString& x);
    CString& prepend(const char* x);
    CString& prepend(char c);
    CString& insert(unsigned pos, const CString& x);
    CString& insert(unsigned pos, const char* x);
    CString& insert(unsigned pos, char c);
    CString& erase(unsigned pos, unsigned n = npos);
    CString& remove(unsigned pos, unsigned n = npos);
    CString& replace(unsigned pos, unsigned n, const CString& x);
    CString& replace(unsigned pos, unsigned n, const char* x);
    CString& replace(unsigned pos, unsigned n, char c);
    CString& strip(char c);
    CString& rstrip(char c);
    CString& stripSpaces();
    CString& rstripSpaces();
    CString& toLowerCase();
    CString& toUpperCase();
    unsigned reserve(unsigned n);
    void swap(CString& other) noexcept { mText.swap(other.mText); }

    unsigned find(const CString& x, unsigned first = 0) const;
    unsigned find(const char* x, unsigned first = 0) const;
    unsigned find(char c, unsigned first = 0) const;
    unsigned find(bool (*pred)(char), unsigned first = 0) const;
    unsigned rfind(const CString& x, unsigned first = npos) const;
    unsigned rfind(const char* x, unsigned first = npos) const;
    unsigned rfind(char c, unsigned first = npos) const;
    unsigned rfind(bool (*pred)(char), unsigned first = npos) const;

    int compare(const CString& other) const;
    int compare(const char* text) const;
    int compareNoCase(const CString& other) const;
    int collate(const CString& other) const;
    int collateNoCase(const CString& other) const;

    unsigned length() const { return unsigned(mText.size()); }
    // Unchecked, unlike std::string::at: i must not exceed length(). Index length() reads the
    // terminator, which must not be overwritten with anything but zero.
    char at(unsigned i) const { return mText[i]; }
    char& at(unsigned i) { return mText[i]; }
    char operator[](unsigned i) const { return mText[i]; }
    char& operator[](unsigned i) { return mText[i]; }
    unsigned capacity() const { return unsigned(mText.capacity()); }
    bool isAscii() const;
    CString substr(unsigned pos, unsigned n = npos) const;
    bool doBoundsCheck(unsigned pos) const;
    bool doBoundsCheck(unsigned pos, unsigned n) const;

    // Each answers the new length, or npos with the value unchanged.
    unsigned format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The 0 in the attribute has the compiler check the pattern alone, since a va_list cannot be
    // matched against it. Positions count from the implicit this, which makes fmt number 2.
    unsigned vformat(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
    // The pattern comes by pointer because va_start is undefined on a reference parameter. The
    // printf attribute needs a character pointer, so here the caller must match the arguments to
    // the pattern unaided.
    unsigned format(const CString* fmt, ...);
    unsigned format(unsigned size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    unsigned format(unsigned size, const CString* fmt, ...);

    const std::string& str() const { return mText; }

private:
    unsigned formatInto(unsigned size, const char* fmt, va_list args);

    // The only state. There is no converted copy to keep in step with it, as IString has.
    std::string mText;
};

bool equal(const CString& a, const CString& b);
bool equal(const CString& a, const char* b);
bool notEqual(const CString& a, const CString& b);
bool less(const CString& a, const CString& b);
bool greater(const CString& a, const CString& b);
bool lessEqual(const CString& a, const CString& b);
bool greaterEqual(const CString& a, const CString& b);
CString plus(const CString& a, const CString& b);
CString& plusEqual(CString& a, const CString& b);
void swap(CString& a, CString& b) noexcept;
unsigned int hashfunction(const CString& s);

// Formats into a string of `size` units (256 by default), growing by 1,024 while the text does not fit; false
// on a formatter error, past the largest size or for an empty result.
bool formatBytes(std::string& out, unsigned size, const char* fmt, va_list args);

} // namespace awString
