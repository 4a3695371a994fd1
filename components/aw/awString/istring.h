/*
 * Holds text as wide units in mText and treats the byte form as a derived copy. Byte input is
 * converted when it comes in; asMultibyte, asUTF8 and asChar go the other way and share the single
 * cache made of mCache and mCacheEncoding. An edit has to end in changed(), which marks that cache
 * stale without freeing it. The free functions at the end work on raw buffers, or take strings by
 * reference so that literals convert to IString on the way in.
 */
#pragma once
// The wide string of the utility library (32-bit wchar_t units) with a cached 8-bit conversion, so it can hand
// out a const char* in the locale's multibyte encoding or in UTF-8; and the free conversions beneath it.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "components/aw/awString/cstring.h"

namespace awString {

// cacheEncoding() answers one of these values or 3, so a new encoding must not take the value 3.
enum Encoding : std::int32_t {
    kMultibyte = 0,
    kUTF8 = 1,
};

// The const byte accessors can rewrite the mutable cache, so two threads that share one object
// need a lock even if both just read it.
class IString
{
public:
    // This is the 32-bit all-ones value, not std::wstring::npos, which is wider where size_t has
    // 64 bits. A position taken from mText has to be translated before it is returned.
    static constexpr unsigned npos = 0xFFFFFFFFu;

    IString() = default;
    // The constructors that can take one argument are not explicit, so a const char*, a CString or
    // a wide literal can be passed wherever a const IString& is expected. The optional ok pointer
    // may be left null.
    IString(const char* text, Encoding encoding = kMultibyte, bool* ok = nullptr);
    IString(const CString& text, Encoding encoding = kMultibyte, bool* ok = nullptr);
    IString(const wchar_t* text);
    // At most n units, ending early at a zero unit.
    IString(const wchar_t* text, int n);
    IString(wchar_t c);
    IString(char c, Encoding encoding = kMultibyte, bool* ok = nullptr);
    IString(unsigned n, wchar_t c);
    IString(unsigned n, char c, Encoding encoding = kMultibyte, bool* ok = nullptr);
    // Memberwise copying takes the cached bytes and their encoding mark along with the text.
    // Pointers obtained earlier still belong to the source object's cache, not to the copy's.
    IString(const IString& other) = default;
    // A defaulted move would copy the source's mCacheEncoding while moving its mCache away,
    // leaving a mark that no longer describes the bytes behind it.
    IString(IString&& other) noexcept;
    ~IString() = default;
    IString& operator=(const IString& other);
    IString& operator=(IString&& other) noexcept;

    IString& assign(const char* text, Encoding encoding = kMultibyte, bool* ok = nullptr);
    IString& assign(const CString& text, Encoding encoding = kMultibyte, bool* ok = nullptr);
    IString& assign(const wchar_t* text);

    // The pointers stay valid until the string changes or converts to another encoding.
    const char* asMultibyte(Encoding encoding = kMultibyte, bool* ok = nullptr) const;
    // Shares its buffer with asChar. After p = s.asChar(), a call of s.asUTF8() converts to the
    // other encoding and p must no longer be used; copy the first result if both are needed at
    // once.
    const char* asUTF8(bool* ok = nullptr) const { return asMultibyte(kUTF8, ok); }
    const char* asChar() const { return asMultibyte(kMultibyte, nullptr); }
    unsigned asMultibyteStoreSize(Encoding encoding = kMultibyte) const;
    unsigned asUTF8StoreSize() const { return asMultibyteStoreSize(kUTF8); }
    // Blocks from malloc, terminator included; the caller frees them.
    char* copyAsMultibyte(Encoding encoding = kMultibyte, bool* ok = nullptr) const;
    // Points straight into mText, so no conversion is involved and a change of cache encoding does
    // not disturb it. An edit of the string does.
    const wchar_t* asWChar() const { return mText.c_str(); }
    wchar_t* copyAsWChar() const;
    CString convertToCString() const;

    IString& append(const IString& x);
    IString& append(const wchar_t* x);
    IString& append(wchar_t c);
    IString& prepend(const IString& x);
    IString& prepend(const wchar_t* x);
    IString& prepend(wchar_t c);
    IString& insert(unsigned pos, const IString& x);
    IString& insert(unsigned pos, const wchar_t* x);
    IString& insert(unsigned pos, wchar_t c);
    IString& erase(unsigned pos, unsigned n = npos);
    IString& remove(unsigned pos, unsigned n = npos);
    IString& replace(unsigned pos, unsigned n, const IString& x);
    IString& replace(unsigned pos, unsigned n, const wchar_t* x);
    IString& replace(unsigned pos, unsigned n, wchar_t c);
    // Every occurrence; the search resumes after the inserted text, which is never searched again.
    IString& replace(const IString& from, const IString& to);
    IString& replaceFirst(const IString& from, const IString& to);
    IString& replace(wchar_t a, wchar_t b);
    IString& replace(char a, char b);
    IString& strip(wchar_t c);
    IString& rstrip(wchar_t c);
    IString& stripSpaces();
    IString& rstripSpaces();
    IString& toLowerCase();
    IString& toUpperCase();
    unsigned reserve(unsigned n);
    void swap(IString& other) noexcept;

    // By the shared rules in stringops.h an empty needle answers npos, where std::wstring::find
    // would answer the start position. The rfind forms there cap first at the length, so npos
    // means searching from the end.
    unsigned find(const IString& x, unsigned first = 0) const;
    unsigned find(const wchar_t* x, unsigned first = 0) const;
    unsigned find(wchar_t c, unsigned first = 0) const;
    unsigned find(bool (*pred)(wchar_t), unsigned first = 0) const;
    unsigned rfind(const IString& x, unsigned first = npos) const;
    unsigned rfind(const wchar_t* x, unsigned first = npos) const;
    unsigned rfind(wchar_t c, unsigned first = npos) const;
    unsigned rfind(bool (*pred)(wchar_t), unsigned first = npos) const;
    unsigned findAny(const IString& set, unsigned first = 0) const;
    unsigned rfindAny(const IString& set, unsigned first = npos) const;

    int compare(const IString& other) const;
    int compareNoCase(const IString& other) const;
    int collate(const IString& other) const;
    int collateNoCase(const IString& other) const;

    // Counts wide units, not bytes of the converted form: a text of one euro sign has length 1 but
    // takes three bytes in UTF-8.
    unsigned length() const { return unsigned(mText.size()); }
    // Unlike std::wstring::at this does no range check and throws nothing. An index equal to
    // length() reads the terminating zero; anything beyond that is undefined.
    wchar_t at(unsigned i) const { return mText[i]; }
    wchar_t operator[](unsigned i) const { return mText[i]; }
    unsigned capacity() const { return unsigned(mText.capacity()); }
    bool isAscii() const;
    IString substr(unsigned pos, unsigned n = npos) const;
    void substr(IString& out, unsigned pos, unsigned n = npos) const;
    bool doBoundsCheck(unsigned pos) const;
    bool doBoundsCheck(unsigned pos, unsigned n) const;

    // Each answers the new length, or npos with the value unchanged.
    unsigned format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    unsigned format(const wchar_t* fmt, ...);
    // The attribute counts the hidden this as argument 1, which makes fmt number 2; the 0 says
    // that a va_list leaves no arguments to check. The wide overloads carry no attribute, so the
    // compiler does not match their arguments against the format.
    unsigned vformat(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
    unsigned vformat(const wchar_t* fmt, va_list args);
    // The format object comes by pointer because va_start on a last named parameter of reference
    // type is undefined.
    unsigned format(const CString* fmt, ...);
    unsigned format(const IString* fmt, ...);
    // size is the starting buffer of the growth rule in stringops.h, not a cap on the result. From
    // 256, a text of 254 units fits, while one of 255 raises the buffer to 1,280.
    unsigned format(unsigned size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    unsigned format(unsigned size, const wchar_t* fmt, ...);
    unsigned format(unsigned size, const CString* fmt, ...);
    unsigned format(unsigned size, const IString* fmt, ...);

    const std::wstring& str() const { return mText; }
    // The encoding the cache holds, or 3 when it holds nothing valid.
    std::int32_t cacheEncoding() const { return mCacheEncoding; }

private:
    static constexpr std::int32_t kNoCache = 3;

    // Must follow any edit of mText. Without it a later asMultibyte in the same encoding could
    // hand out the bytes of the old text.
    void changed() { mCacheEncoding = kNoCache; }
    void convertFromMultibyte(const char* text, Encoding encoding, bool* ok);
    // Can be const because it needs to write nothing but the mutable cache members.
    void convertToMultibyte(Encoding encoding, bool* ok) const;
    unsigned formatBytesInto(unsigned size, const char* fmt, va_list args);
    unsigned formatWideInto(unsigned size, const wchar_t* fmt, va_list args);

    std::wstring mText;
    mutable std::string mCache;
    mutable std::int32_t mCacheEncoding = kNoCache;
};

bool equal(const IString& a, const IString& b);
bool notEqual(const IString& a, const IString& b);
bool less(const IString& a, const IString& b);
bool greater(const IString& a, const IString& b);
bool lessEqual(const IString& a, const IString& b);
bool greaterEqual(const IString& a, const IString& b);
IString plus(const IString& a, const IString& b);
IString& plusEqual(IString& a, const IString& b);
void swap(IString& a, IString& b) noexcept;
unsigned int hashfunction(const IString& s);

// Counts are unsigned 32-bit; npos means up to the terminator. A null destination only counts.
unsigned MBStoWCS(const char* src, unsigned srcLen, wchar_t* dst, unsigned dstMax, bool* ok);
unsigned WCStoMBS(const wchar_t* src, unsigned srcLen, char* dst, unsigned dstMax, bool* ok);
unsigned UTF8toWCS(const char* src, unsigned srcLen, wchar_t* dst, unsigned dstMax, bool keepBOM, bool* ok);
// One wide unit can need up to four bytes, so a destination of srcLen bytes may be too small. Call
// first with a null dst to get the count, then allocate and convert.
unsigned WCStoUTF8(const wchar_t* src, unsigned srcLen, char* dst, unsigned dstMax, bool* ok);
int detectUTF8BOM(const char* text, int len);
char getDefaultMBChar();
wchar_t getDefaultWChar();
size_t getMultiByteStringSize(wchar_t* dst, const char* src, unsigned n);

} // namespace awString
