/*
 * Converts between wide text, UTF-8 and the locale's multibyte encoding, and implements IString on
 * top of that. The text itself is the wide string mText; mCache holds a converted byte form and
 * mCacheEncoding says which encoding it is in. Byte input passes through convertFromMultibyte and
 * byte output through convertToMultibyte, which reuses the cache when the encoding matches. Code
 * that edits mText must therefore call changed() afterwards, or asMultibyte could hand out the
 * bytes of the old text. Formatting builds its result aside and swaps it in only on success, so a
 * failed format leaves the value as it was.
 */
#include "components/aw/awString/istring.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <memory>

#include "components/aw/awString/charclass.h"
#include "components/aw/awString/hasher.h"
#include "components/aw/awString/stringops.h"

namespace awString {

namespace {

constexpr unsigned kNpos = detail::kNpos;

// glibc's iconv has no "UCS-4-INTERNAL"; "WCHAR_T" names the same native-endian 32-bit units.
const char* getWcharIDForIconv()
{
    static const char* const sName = "WCHAR_T";
    return sName;
}

// One converter per direction and thread, reset before each use: opening one costs more than converting a
// short name, and a converter carries shift state, so threads do not share them.
class Converter
{
public:
    Converter(const char* to, const char* from) : mHandle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(mHandle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return mHandle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input; false on any failure (a bad sequence, no room).
    bool run(const char* in, size_t inBytes, char* out, size_t outBytes, size_t& produced)
    {
        // Puts the converter back into its initial shift state, because a call that failed midway
        // may have left it elsewhere.
        iconv(mHandle, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        size_t outLeft = outBytes;
        size_t r = iconv(mHandle, &inPtr, &inBytes, &outPtr, &outLeft);
        produced = outBytes - outLeft;
        return r != size_t(-1) && inBytes == 0;
    }

private:
    iconv_t mHandle;
};

Converter& toWide()
{
    // Opened on first use in each thread and closed when the thread ends. A failed open stays
    // failed, so valid() must be asked before run.
    thread_local Converter sConverter(getWcharIDForIconv(), "UTF-8");
    return sConverter;
}

Converter& fromWide()
{
    thread_local Converter sConverter("UTF-8", getWcharIDForIconv());
    return sConverter;
}

// Decodes one locale character of at most `left` bytes; 0 bytes at the terminator, -1 when undecodable.
int decodeOne(const char* p, size_t left, wchar_t& out, mbstate_t& state)
{
    size_t r = std::mbrtowc(&out, p, left, &state);
    // -1 marks an invalid sequence and -2 one cut off by left. After either, the state is not fit
    // for decoding the next byte, hence the reset.
    if (r == size_t(-1) || r == size_t(-2)) {
        state = mbstate_t();
        return -1;
    }
    return int(r);
}

// The locale decoding of a text, each undecodable byte counting as one '?'. At most `count` units and at most
// `srcBytes` bytes are read; with a destination the units are written and the rest up to index `count` zeroed.
unsigned fillWithDefaultWChar(wchar_t* dst, const char* src, size_t srcBytes, unsigned count)
{
    mbstate_t state = mbstate_t();
    unsigned written = 0;
    size_t at = 0;
    while (written < count && at < srcBytes && src[at]) {
        wchar_t w = 0;
        int used = decodeOne(src + at, srcBytes - at, w, state);
        if (used <= 0) {
            w = getDefaultWChar();
            used = 1;
        }
        if (dst)
            dst[written] = w;
        ++written;
        at += size_t(used);
    }
    // Zeroes up to and including dst[count], so a destination needs count + 1 units.
    if (dst)
        for (unsigned i = written; i <= count; ++i)
            dst[i] = 0;
    return written;
}

// The wide length of a text the locale cannot decode throughout: one unit per character or bad byte.
unsigned countLossy(const char* src, unsigned srcLen)
{
    size_t bytes = std::strlen(src);
    unsigned steps = srcLen == kNpos ? UINT_MAX : srcLen;
    mbstate_t state = mbstate_t();
    unsigned n = 0;
    size_t at = 0;
    while (n < steps && at < bytes) {
        wchar_t w = 0;
        int used = decodeOne(src + at, bytes - at, w, state);
        at += used <= 0 ? 1 : size_t(used);
        ++n;
    }
    return n;
}

inline void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

// Runs mbstowcs twice: the first pass has no destination and yields the length, the second writes.
// srcLen only guards the call, since the whole terminated text is converted; a srcLen below its
// length gives 0. With dst null the length without terminator is returned. Otherwise dstMax must
// exceed that length to leave room for the terminator, or 0 comes back and nothing is written.
unsigned MBStoWCS(const char* src, unsigned srcLen, wchar_t* dst, unsigned dstMax, bool* ok)
{
    setOk(ok, true);
    if (!src)
        return 0;
    size_t textLen = std::strlen(src);
    if (srcLen != kNpos && srcLen < textLen)
        return 0;
    size_t n = std::mbstowcs(nullptr, src, 0);
    if (n == size_t(-1)) {
        n = countLossy(src, srcLen);
        setOk(ok, false);
    }
    if (n >= UINT_MAX)
        return 0;
    if (!dst)
        return unsigned(n);
    if (n >= dstMax)
        return 0;
    size_t r = std::mbstowcs(dst, src, dstMax);
    if (r == size_t(-1)) {
        setOk(ok, false);
        fillWithDefaultWChar(dst, src, textLen, unsigned(n) < dstMax - 1 ? unsigned(n) : dstMax - 1);
        return unsigned(n);
    }
    return unsigned(r);
}

// Mirrors MBStoWCS in the other direction. When the locale cannot encode some unit, the length
// becomes one byte per unit, and ok is false even if only the length was asked for.
unsigned WCStoMBS(const wchar_t* src, unsigned srcLen, char* dst, unsigned dstMax, bool* ok)
{
    setOk(ok, true);
    if (!src)
        return 0;
    size_t textLen = std::wcslen(src);
    if (srcLen != kNpos && srcLen < textLen)
        return 0;
    size_t n = std::wcstombs(nullptr, src, 0);
    bool lossy = n == size_t(-1);
    if (lossy) {
        n = textLen;
        setOk(ok, false);
    }
    if (n >= UINT_MAX)
        return 0;
    if (!dst)
        return unsigned(n);
    if (n >= dstMax)
        return 0;
    size_t r = lossy ? size_t(-1) : std::wcstombs(dst, src, dstMax);
    if (r != size_t(-1))
        return unsigned(r);
    // One byte per unit: its own encoding when that is one byte, else the replacement.
    for (size_t i = 0; i < textLen; ++i) {
        char bytes[MB_LEN_MAX];
        mbstate_t state = mbstate_t();
        size_t len = std::wcrtomb(bytes, src[i], &state);
        dst[i] = len == 1 ? bytes[0] : getDefaultMBChar();
    }
    dst[textLen] = 0;
    setOk(ok, false);
    return unsigned(textLen);
}

int detectUTF8BOM(const char* text, int len)
{
    // -1 stands for terminated text. The comparisons below stop at the first mismatch, so a
    // terminator before the third byte ends them and nothing past it is read.
    if (!text || !(len > 2 || len == -1))
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    return p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
}

// A given srcLen converts that many bytes and adds no terminator to dst when iconv succeeds; kNpos
// converts the terminator as well and counts it. So abc gives 3 with srcLen 3 and 4 with kNpos. ok
// turns true only for empty input or a complete iconv run, and stays false when the replacement
// reading was used.
unsigned UTF8toWCS(const char* src, unsigned srcLen, wchar_t* dst, unsigned dstMax, bool keepBOM, bool* ok)
{
    setOk(ok, false);
    if (!src)
        return 0;
    if (srcLen == 0 || (srcLen == kNpos && !*src)) {
        setOk(ok, true);
        return 0;
    }
    int mark = 0;
    if (!keepBOM)
        mark = detectUTF8BOM(src, srcLen == kNpos ? -1 : (srcLen > 2 ? 3 : int(srcLen)));
    Converter& cd = toWide();
    if (!cd.valid())
        return 0;
    const char* in = src + mark;
    size_t textBytes = srcLen == kNpos ? std::strlen(in) : size_t(srcLen) - size_t(mark);
    // A terminated text converts its terminator too, which then counts.
    size_t inBytes = srcLen == kNpos ? textBytes + 1 : textBytes;
    std::unique_ptr<wchar_t[]> scratch;
    size_t room = dstMax;
    wchar_t* out = dst;
    if (!dst) {
        // UTF-8 spends at least one byte per character, so one unit per input byte is enough for a
        // run that only measures.
        room = inBytes;
        scratch.reset(new wchar_t[room ? room : 1]);
        out = scratch.get();
    }
    size_t produced = 0;
    if (cd.run(in, inBytes, reinterpret_cast<char*>(out), room * sizeof(wchar_t), produced)) {
        setOk(ok, true);
        return unsigned(produced / sizeof(wchar_t));
    }
    // Undecodable as UTF-8: read the text as locale text instead, each bad byte a '?'.
    if (dst && dstMax == 0)
        return 0;
    // One unit is kept back for the terminator that the fill writes at index count. Lack of room
    // leads here as well as bad bytes, since run reports both as failure.
    unsigned count = dst ? dstMax - 1 : unsigned(textBytes);
    return fillWithDefaultWChar(dst, in, textBytes, count);
}

unsigned WCStoUTF8(const wchar_t* src, unsigned srcLen, char* dst, unsigned dstMax, bool* ok)
{
    setOk(ok, false);
    if (!src)
        return 0;
    if (srcLen == 0 || (srcLen == kNpos && !*src)) {
        setOk(ok, true);
        return 0;
    }
    Converter& cd = fromWide();
    if (!cd.valid())
        return 0;
    // With kNpos the terminator is converted and counted. With a given length the output is left
    // unterminated, and zero units inside it are converted like others.
    size_t units = srcLen == kNpos ? std::wcslen(src) + 1 : srcLen;
    std::unique_ptr<char[]> scratch;
    size_t room = dstMax;
    char* out = dst;
    if (!dst) {
        // Six bytes per unit, more than the four that UTF-8 needs at most.
        room = units * sizeof(wchar_t) * 3 / 2;
        scratch.reset(new char[room]);
        out = scratch.get();
    }
    size_t produced = 0;
    // All or nothing: one unit UTF-8 cannot hold (a surrogate, a value past U+10FFFF) fails the whole text.
    if (!cd.run(reinterpret_cast<const char*>(src), units * sizeof(wchar_t), out, room, produced))
        return 0;
    if (produced >= UINT_MAX)
        return 0;
    setOk(ok, produced != 0);
    return unsigned(produced);
}

char getDefaultMBChar()
{
    return '?';
}
wchar_t getDefaultWChar()
{
    return L'?';
}
// With dst null this gives the number of units needed; size_t(-1) reports text the locale cannot
// decode. A result equal to n means that no terminator was stored.
size_t getMultiByteStringSize(wchar_t* dst, const char* src, unsigned n)
{
    return std::mbstowcs(dst, src, n);
}

// ---- IString ----

IString::IString(const char* text, Encoding encoding, bool* ok)
{
    convertFromMultibyte(text, encoding, ok);
}

IString::IString(const CString& text, Encoding encoding, bool* ok)
{
    convertFromMultibyte(text.asChar(), encoding, ok);
}

IString::IString(const wchar_t* text)
{
    if (text)
        mText = text;
}

// Takes at most n units and stops earlier at a zero unit. A negative n gives the empty string; it
// does not stand for the whole text.
IString::IString(const wchar_t* text, int n)
{
    if (!text || n <= 0)
        return;
    size_t len = 0;
    while (len < size_t(n) && text[len])
        ++len;
    mText.assign(text, len);
}

IString::IString(wchar_t c) : mText(1, c) {}

IString::IString(char c, Encoding encoding, bool* ok)
{
    // Goes through the path for terminated text, so a zero c gives the empty string, while the
    // wchar_t constructor above stores a zero unit as a text of length 1.
    char text[2] = {c, 0};
    convertFromMultibyte(text, encoding, ok);
}

IString::IString(unsigned n, wchar_t c) : mText(n, c) {}

IString::IString(unsigned n, char c, Encoding encoding, bool* ok)
{
    std::string text(n, c);
    convertFromMultibyte(text.c_str(), encoding, ok);
}

IString::IString(IString&& other) noexcept
    : mText(std::move(other.mText)), mCache(std::move(other.mCache)), mCacheEncoding(other.mCacheEncoding)
{
    // A moved-from std::wstring has no specified content, so it is emptied here. changed() must
    // follow, since the encoding mark was only copied and would still vouch for a cache that has
    // moved away.
    other.mText.clear();
    other.changed();
}

IString& IString::operator=(const IString& other)
{
    if (this != &other) {
        mText = other.mText;
        mCache = other.mCache;
        mCacheEncoding = other.mCacheEncoding;
    }
    return *this;
}

IString& IString::operator=(IString&& other) noexcept
{
    // Without this test a self-move would go on to clear its own text.
    if (this != &other) {
        mText = std::move(other.mText);
        mCache = std::move(other.mCache);
        mCacheEncoding = other.mCacheEncoding;
        other.mText.clear();
        other.changed();
    }
    return *this;
}

void IString::convertFromMultibyte(const char* text, Encoding encoding, bool* ok)
{
    setOk(ok, false);
    // Always into a fresh value: the previous one never survives a conversion.
    mText.clear();
    changed();
    if (!text || !*text) {
        setOk(ok, true);
        return;
    }
    size_t byteLength = std::strlen(text);
    if (byteLength >= kNpos)
        return;
    unsigned bytes = unsigned(byteLength);
    if (encoding == kUTF8) {
        // Valid UTF-8 gives one unit per byte that does not continue a sequence: the buffer is sized by that
        // count and filled by one run of iconv. Text iconv refuses takes the replacement fill, at most one unit
        // per byte, into a buffer of that bound; either way the result is what counting first would give.
        const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
        size_t units = 0;
        // In C3 A9 only C3 is counted, giving one unit. A leading byte order mark is counted as
        // one unit although UTF8toWCS drops it, which merely leaves a spare place that resize(n)
        // cuts off.
        for (size_t i = 0; i < byteLength; ++i)
            units += (u[i] & 0xC0) != 0x80;
        std::wstring buffer(units + 1, L'\0');
        bool converted = false;
        unsigned n = UTF8toWCS(text, bytes, buffer.data(), unsigned(units) + 1, false, &converted);
        if (!converted) {
            // The first buffer can be too small for the fill: the bytes 80 80 80 count as 0 units,
            // yet in a UTF-8 locale they become three '?'. Assigning also wipes what the first
            // attempt wrote.
            buffer.assign(byteLength + 1, L'\0');
            n = UTF8toWCS(text, bytes, buffer.data(), bytes + 1, false, &converted);
        }
        // Nothing converted (a text of only the mark): the empty string, and ok stays false.
        if (n == 0)
            return;
        setOk(ok, converted);
        buffer.resize(n);
        // A fill stops at the terminator, so the text ends at its first zero unit.
        if (!converted)
            buffer.resize(std::wcslen(buffer.c_str()));
        mText.swap(buffer);
        return;
    }
    bool countOk = false;
    // Measures first, then converts. ok is filled by the second call, and a count of 0 leaves it
    // false.
    unsigned count = MBStoWCS(text, bytes, nullptr, 0, &countOk);
    if (count == 0 || count == kNpos)
        return;
    std::wstring buffer(size_t(count) + 1, L'\0');
    unsigned n = MBStoWCS(text, bytes, buffer.data(), count + 1, ok);
    if (n != 0) {
        buffer.resize(n < count ? n : count);
        buffer.resize(std::wcslen(buffer.c_str()));
        mText.swap(buffer);
    }
}

IString& IString::assign(const char* text, Encoding encoding, bool* ok)
{
    convertFromMultibyte(text, encoding, ok);
    return *this;
}

IString& IString::assign(const CString& text, Encoding encoding, bool* ok)
{
    return assign(text.asChar(), encoding, ok);
}

IString& IString::assign(const wchar_t* text)
{
    // Null empties the text here, whereas append, prepend and insert take null as nothing to add.
    if (text)
        mText = text;
    else
        mText.clear();
    changed();
    return *this;
}

// Brings mCache into the wanted encoding. It is const yet writes mCache and mCacheEncoding, so two
// threads must not call it on one object at once, even if both only mean to read.
void IString::convertToMultibyte(Encoding encoding, bool* ok) const
{
    // A mark is kept only after a conversion without loss or for an empty text, which is why a
    // match can report success at once.
    if (mCacheEncoding == encoding) {
        setOk(ok, true);
        return;
    }
    if (mText.empty()) {
        mCache.clear();
        mCacheEncoding = encoding;
        setOk(ok, true);
        return;
    }
    unsigned len = length();
    if (encoding == kUTF8) {
        // The UTF-8 length of each unit is known from its value, so the buffer is sized exactly and iconv runs
        // once; the count is branch-free so that the compiler vectorizes it. A unit UTF-8 cannot hold fails the
        // whole text, as iconv would.
        size_t count = 0;
        std::uint32_t bad = 0;
        for (wchar_t w : mText) {
            std::uint32_t c = static_cast<std::uint32_t>(w);
            // Each threshold reached adds one byte: U+0041 gives 1, U+20AC gives 1 + 1 + 1 = 3,
            // U+1F600 gives 4.
            count += 1u + (c >= 0x80u) + (c >= 0x800u) + (c >= 0x10000u);
            // The unsigned subtraction wraps for values below 0xD800, so one comparison picks out
            // D800 to DFFF. A negative wchar_t has become a huge value by the cast and fails the
            // first test.
            bad |= std::uint32_t(c > 0x10FFFFu) | std::uint32_t(c - 0xD800u < 0x800u);
        }
        std::string buffer(bad ? 1 : count + 1, '\0');
        bool converted = false;
        // The length is passed instead of kNpos, so the terminator is not converted and zero units
        // within the text reach the bytes.
        unsigned n = !bad && count + 1 < kNpos
                         ? WCStoUTF8(mText.c_str(), len, buffer.data(), unsigned(count) + 1, &converted)
                         : 0;
        // The cache is emptied, so asMultibyte hands out an empty string here rather than the
        // bytes of an earlier conversion.
        if (n == 0) {
            mCache.clear();
            mCacheEncoding = kNoCache;
            setOk(ok, false);
            return;
        }
        buffer.resize(n);
        mCache.swap(buffer);
        mCacheEncoding = kUTF8;
        setOk(ok, true);
        return;
    }
    bool countOk = false;
    // WCStoMBS stops at the first zero unit, so in this encoding the text is cut there, unlike in
    // UTF-8.
    unsigned count = WCStoMBS(mText.c_str(), len, nullptr, 0, &countOk);
    if (count == 0 || count == kNpos) {
        mCache.clear();
        mCacheEncoding = kNoCache;
        setOk(ok, false);
        return;
    }
    std::string buffer(size_t(count) + 1, '\0');
    bool converted = false;
    unsigned n = WCStoMBS(mText.c_str(), len, buffer.data(), count + 1, &converted);
    if (n != 0) {
        buffer.resize(n < count ? n : count);
        mCache.swap(buffer);
    }
    // A lossy conversion keeps its substituted text but not the mark, so the next request converts again.
    mCacheEncoding = converted && n != 0 ? encoding : kNoCache;
    setOk(ok, converted);
}

// The pointer leads into mCache. It goes stale once the text changes or another encoding is asked
// for, so two encodings of one object cannot be held side by side this way.
const char* IString::asMultibyte(Encoding encoding, bool* ok) const
{
    convertToMultibyte(encoding, ok);
    return mCache.c_str();
}

unsigned IString::asMultibyteStoreSize(Encoding encoding) const
{
    convertToMultibyte(encoding, nullptr);
    return unsigned(mCache.size()) + 1;
}

// The block comes from malloc and belongs to the caller, who must free it; null means that memory
// ran out. Later changes to the string do not touch it.
char* IString::copyAsMultibyte(Encoding encoding, bool* ok) const
{
    convertToMultibyte(encoding, ok);
    char* block = static_cast<char*>(std::malloc(mCache.size() + 1));
    if (block)
        std::memcpy(block, mCache.c_str(), mCache.size() + 1);
    return block;
}

wchar_t* IString::copyAsWChar() const
{
    size_t bytes = (mText.size() + 1) * sizeof(wchar_t);
    wchar_t* block = static_cast<wchar_t*>(std::malloc(bytes));
    if (block)
        std::memcpy(block, mText.c_str(), bytes);
    return block;
}

CString IString::convertToCString() const
{
    // ok is dropped: characters the locale cannot encode reach the CString as '?'.
    convertToMultibyte(kMultibyte, nullptr);
    return CString(mCache.c_str(), int(mCache.size()));
}

IString& IString::append(const IString& x)
{
    // The comma runs the edit first and changed() after it. If the edit throws, neither the text
    // nor the cache has changed.
    return mText.append(x.mText), changed(), *this;
}
IString& IString::append(const wchar_t* x)
{
    if (x)
        mText.append(x);
    return changed(), *this;
}
IString& IString::append(wchar_t c)
{
    return mText.push_back(c), changed(), *this;
}
IString& IString::prepend(const IString& x)
{
    return mText.insert(0, x.mText), changed(), *this;
}
IString& IString::prepend(const wchar_t* x)
{
    if (x)
        mText.insert(0, x);
    return changed(), *this;
}
IString& IString::prepend(wchar_t c)
{
    return mText.insert(size_t(0), 1, c), changed(), *this;
}
IString& IString::insert(unsigned pos, const IString& x)
{
    return mText.insert(pos, x.mText), changed(), *this;
}
IString& IString::insert(unsigned pos, const wchar_t* x)
{
    // std::wstring throws for a position past the end, and the null case repeats that check so
    // that a bad position is reported either way.
    if (x)
        mText.insert(pos, x);
    else if (pos > mText.size())
        throw std::out_of_range("IString::insert");
    return changed(), *this;
}
IString& IString::insert(unsigned pos, wchar_t c)
{
    return mText.insert(size_t(pos), 1, c), changed(), *this;
}
IString& IString::erase(unsigned pos, unsigned n)
{
    return detail::erase(mText, pos, n), changed(), *this;
}
IString& IString::remove(unsigned pos, unsigned n)
{
    return erase(pos, n);
}
IString& IString::replace(unsigned pos, unsigned n, const IString& x)
{
    return mText.replace(pos, detail::count<std::wstring>(n), x.mText), changed(), *this;
}
IString& IString::replace(unsigned pos, unsigned n, const wchar_t* x)
{
    return mText.replace(pos, detail::count<std::wstring>(n), x ? x : L""), changed(), *this;
}
IString& IString::replace(unsigned pos, unsigned n, wchar_t c)
{
    return mText.replace(pos, detail::count<std::wstring>(n), 1, c), changed(), *this;
}

IString& IString::replace(const IString& from, const IString& to)
{
    // An empty from would match everywhere without moving the search on, so it is turned away.
    // Either argument may be this very string, because mText is only read until the final swap.
    if (from.mText.empty() || mText.empty())
        return *this;
    // Built into a fresh text in one pass, so the inserted text is never searched again.
    std::wstring out;
    size_t at = 0;
    for (;;) {
        size_t hit = mText.find(from.mText, at);
        if (hit == std::wstring::npos)
            break;
        out.append(mText, at, hit - at).append(to.mText);
        // Continues behind the match, so matches do not overlap: replacing aa by b in aaa gives
        // ba.
        at = hit + from.mText.size();
        if (at >= mText.size())
            break;
    }
    // from is not empty, so a hit moves at forward and 0 means that there was none; the cache then
    // still fits the text.
    if (at == 0)
        return *this;
    out.append(mText, at < mText.size() ? at : mText.size(), std::wstring::npos);
    mText.swap(out);
    return changed(), *this;
}

IString& IString::replaceFirst(const IString& from, const IString& to)
{
    unsigned hit = find(from, 0);
    if (hit == npos)
        return *this;
    return replace(hit, from.length(), to);
}

IString& IString::replace(wchar_t a, wchar_t b)
{
    for (wchar_t& c : mText)
        if (c == a)
            c = b;
    return changed(), *this;
}

IString& IString::replace(char a, char b)
{
    wchar_t wa = 0;
    wchar_t wb = 0;
    mbstate_t state = mbstate_t();
    // Above 1 are only the two error values of mbrtowc, as one byte was offered. In a UTF-8 locale
    // a byte such as C3 is just the start of a longer sequence, so the call leaves the text alone.
    if (std::mbrtowc(&wa, &a, 1, &state) > 1)
        return *this;
    state = mbstate_t();
    if (std::mbrtowc(&wb, &b, 1, &state) > 1)
        return *this;
    return replace(wa, wb);
}

IString& IString::strip(wchar_t c)
{
    return detail::strip(mText, c), changed(), *this;
}
IString& IString::rstrip(wchar_t c)
{
    return detail::rstrip(mText, c), changed(), *this;
}
IString& IString::stripSpaces()
{
    return detail::stripSpaces(mText), changed(), *this;
}
IString& IString::rstripSpaces()
{
    return detail::rstripSpaces(mText), changed(), *this;
}
IString& IString::toLowerCase()
{
    for (wchar_t& c : mText)
        c = awString::toLower(c);
    return changed(), *this;
}
IString& IString::toUpperCase()
{
    // Maps unit by unit, so the length stays the same and a mapping that needs more units, such as
    // sharp s to SS, cannot be made.
    for (wchar_t& c : mText)
        c = awString::toUpper(c);
    return changed(), *this;
}
unsigned IString::reserve(unsigned n)
{
    // The text stays the same, so the cache is left alone.
    mText.reserve(n);
    return capacity();
}

void IString::swap(IString& other) noexcept
{
    // Only the text changes sides. The caches stay behind, so changed() is due on both objects.
    mText.swap(other.mText);
    changed();
    other.changed();
}

unsigned IString::find(const IString& x, unsigned first) const
{
    return detail::find(mText, x.mText.data(), x.mText.size(), first);
}
unsigned IString::find(const wchar_t* x, unsigned first) const
{
    return x ? detail::find(mText, x, std::wcslen(x), first) : npos;
}
unsigned IString::find(wchar_t c, unsigned first) const
{
    return detail::find(mText, &c, 1, first);
}
unsigned IString::find(bool (*pred)(wchar_t), unsigned first) const
{
    return detail::findIf(mText, pred, first);
}
unsigned IString::rfind(const IString& x, unsigned first) const
{
    return detail::rfind(mText, x.mText.data(), x.mText.size(), first);
}
unsigned IString::rfind(const wchar_t* x, unsigned first) const
{
    return x ? detail::rfind(mText, x, std::wcslen(x), first) : npos;
}
unsigned IString::rfind(wchar_t c, unsigned first) const
{
    return detail::rfind(mText, &c, 1, first);
}
unsigned IString::rfind(bool (*pred)(wchar_t), unsigned first) const
{
    return detail::rfindIf(mText, pred, first);
}

unsigned IString::findAny(const IString& set, unsigned first) const
{
    if (mText.empty() || set.mText.empty() || first >= mText.size())
        return npos;
    size_t p = mText.find_first_of(set.mText, first);
    return p == std::wstring::npos ? npos : unsigned(p);
}

unsigned IString::rfindAny(const IString& set, unsigned first) const
{
    if (mText.empty() || set.mText.empty())
        return npos;
    // Brings a start past the end, such as npos, back to the last unit. The test above for an
    // empty text keeps size() - 1 from wrapping. The unit at the start position is searched too.
    size_t from = first >= mText.size() ? mText.size() - 1 : first;
    size_t p = mText.find_last_of(set.mText, from);
    return p == std::wstring::npos ? npos : unsigned(p);
}

namespace {

// Compares units by number, not by language, and puts a prefix before the longer text: ab comes
// before abc. Sizes are used instead of terminators, so zero units count like others.
int compareWide(const std::wstring& a, const std::wstring& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::wstring lowered(const std::wstring& s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = toLower(c);
    return out;
}

} // namespace

int IString::compare(const IString& other) const
{
    return compareWide(mText, other.mText);
}
int IString::compareNoCase(const IString& other) const
{
    return compareWide(lowered(mText), lowered(other.mText));
}
int IString::collate(const IString& other) const
{
    // Orders by the collation rules of the current locale. wcscoll reads terminated text, so what
    // follows a zero unit takes no part, and only the sign of the result has a meaning.
    return std::wcscoll(mText.c_str(), other.mText.c_str());
}
int IString::collateNoCase(const IString& other) const
{
    return std::wcscoll(lowered(mText).c_str(), lowered(other.mText).c_str());
}

bool IString::isAscii() const
{
    // The awString:: is needed, because the plain name would find this member function, which
    // takes no argument.
    for (wchar_t c : mText)
        if (!awString::isAscii(c))
            return false;
    return true;
}

IString IString::substr(unsigned pos, unsigned n) const
{
    IString out;
    substr(out, pos, n);
    return out;
}

void IString::substr(IString& out, unsigned pos, unsigned n) const
{
    // A pos equal to the size is allowed and gives the empty string.
    if (pos > mText.size())
        throw std::out_of_range("IString::substr");
    size_t take = mText.size() - pos;
    if (n != npos && n < take)
        take = n;
    // Built as from a terminated text, so an embedded zero unit ends it.
    size_t len = 0;
    while (len < take && mText[pos + len])
        ++len;
    // The piece is finished before out is touched, so out may be this same string.
    std::wstring piece(mText, pos, len);
    out.mText.swap(piece);
    out.changed();
}

bool IString::doBoundsCheck(unsigned pos) const
{
    return detail::doBoundsCheck(mText, pos);
}
bool IString::doBoundsCheck(unsigned pos, unsigned n) const
{
    return detail::doBoundsCheck(mText, pos, n);
}

// The shared path of the byte formats: the bytes are made first, then decoded with the locale,
// then swapped in, so arguments may point into this string's own text. An undecodable byte becomes
// '?' without being reported, while an empty result counts as failure. The caller should do
// nothing more with args than end it.
unsigned IString::formatBytesInto(unsigned size, const char* fmt, va_list args)
{
    std::string bytes;
    if (!formatBytes(bytes, size, fmt, args))
        return npos;
    IString fresh(bytes.c_str(), kMultibyte, nullptr);
    if (fresh.mText.empty())
        return npos;
    mText.swap(fresh.mText);
    changed();
    return length();
}

unsigned IString::formatWideInto(unsigned size, const wchar_t* fmt, va_list args)
{
    std::wstring wide;
    if (!detail::formatWide(wide, size, fmt, args))
        return npos;
    mText.swap(wide);
    changed();
    return length();
}

unsigned IString::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // 256 is the starting size given to the formatter, not a limit; formatBytes grows it as
    // needed.
    unsigned r = formatBytesInto(256, fmt, args);
    va_end(args);
    return r;
}

unsigned IString::format(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    unsigned r = formatWideInto(256, fmt, args);
    va_end(args);
    return r;
}

unsigned IString::vformat(const char* fmt, va_list args)
{
    return formatBytesInto(256, fmt, args);
}
unsigned IString::vformat(const wchar_t* fmt, va_list args)
{
    return formatWideInto(256, fmt, args);
}

unsigned IString::format(const CString* fmt, ...)
{
    // Leaves before va_start, so no va_end is owed.
    if (!fmt)
        return npos;
    va_list args;
    va_start(args, fmt);
    unsigned r = formatBytesInto(256, fmt->asChar(), args);
    va_end(args);
    return r;
}

unsigned IString::format(const IString* fmt, ...)
{
    if (!fmt)
        return npos;
    std::wstring pattern = fmt->mText;
    va_list args;
    va_start(args, fmt);
    unsigned r = formatWideInto(256, pattern.c_str(), args);
    va_end(args);
    return r;
}

unsigned IString::format(unsigned size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    unsigned r = formatBytesInto(size, fmt, args);
    va_end(args);
    return r;
}

unsigned IString::format(unsigned size, const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    unsigned r = formatWideInto(size, fmt, args);
    va_end(args);
    return r;
}

unsigned IString::format(unsigned size, const CString* fmt, ...)
{
    if (!fmt)
        return npos;
    va_list args;
    va_start(args, fmt);
    unsigned r = formatBytesInto(size, fmt->asChar(), args);
    va_end(args);
    return r;
}

unsigned IString::format(unsigned size, const IString* fmt, ...)
{
    if (!fmt)
        return npos;
    std::wstring pattern = fmt->mText;
    va_list args;
    va_start(args, fmt);
    unsigned r = formatWideInto(size, pattern.c_str(), args);
    va_end(args);
    return r;
}

bool equal(const IString& a, const IString& b)
{
    // This and the five comparisons below go through compare, so they agree with one another, and
    // neither case rules nor locale play a part.
    return a.compare(b) == 0;
}
bool notEqual(const IString& a, const IString& b)
{
    return a.compare(b) != 0;
}
bool less(const IString& a, const IString& b)
{
    return a.compare(b) < 0;
}
bool greater(const IString& a, const IString& b)
{
    return a.compare(b) > 0;
}
bool lessEqual(const IString& a, const IString& b)
{
    return a.compare(b) <= 0;
}
bool greaterEqual(const IString& a, const IString& b)
{
    return a.compare(b) >= 0;
}
IString plus(const IString& a, const IString& b)
{
    // Copying a brings its cache along, which append then has to mark as outdated through
    // changed().
    IString out(a);
    out.append(b);
    return out;
}
IString& plusEqual(IString& a, const IString& b)
{
    return a.append(b);
}
void swap(IString& a, IString& b) noexcept
{
    a.swap(b);
}
unsigned int hashfunction(const IString& s)
{
    // Hashes the stored units up to the length, zero units included, so strings that compare equal
    // hash alike.
    return aw::hashfunction(s.asWChar(), int(s.length()));
}

} // namespace awString
