#include "components/aw/awString/portableformat.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <memory>
#include <string>

#include "components/aw/awString/stringops.h"

namespace awString {
namespace {

// The character-type locale the wide formatter runs in; "C.UTF-8" where "en_US.UTF-8" is not installed.
locale_t utf8Locale()
{
    static const locale_t sLocale = [] {
        locale_t base = newlocale(LC_ALL_MASK, "", locale_t(0));
        if (!base)
            base = newlocale(LC_ALL_MASK, "C", locale_t(0));
        locale_t loc = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", base);
        if (!loc)
            loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
        if (!loc && base)
            freelocale(base);
        return loc;
    }();
    return sLocale;
}

// Switches the locale of this thread only, and back at scope end; the process locale never moves.
class ThreadLocale
{
public:
    ThreadLocale() : mLocale(utf8Locale()), mSaved(mLocale ? uselocale(mLocale) : locale_t(0)) {}
    ~ThreadLocale()
    {
        if (mSaved)
            uselocale(mSaved);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    bool valid() const { return mLocale != locale_t(0); }

private:
    locale_t mLocale;
    locale_t mSaved;
};

struct FreeDeleter
{
    void operator()(void* p) const noexcept { std::free(p); }
};

// Formats a wide format into wide text, in the UTF-8 locale already set for the thread: the format goes to
// bytes, through vasprintf, and back. False on any conversion or formatter failure.
bool formatToWide(std::wstring& out, const wchar_t* fmt, va_list args)
{
    mbstate_t state = mbstate_t();
    const wchar_t* src = fmt;
    size_t fmtBytes = std::wcsrtombs(nullptr, &src, 0, &state);
    if (fmtBytes == size_t(-1))
        return false;
    std::string byteFormat(fmtBytes + 1, '\0');
    state = mbstate_t();
    src = fmt;
    if (std::wcsrtombs(byteFormat.data(), &src, fmtBytes + 1, &state) == size_t(-1))
        return false;
    char* raw = nullptr;
    va_list copy;
    va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vasprintf(&raw, byteFormat.c_str(), copy);
#pragma GCC diagnostic pop
    va_end(copy);
    if (n < 0)
        return false;
    std::unique_ptr<char, FreeDeleter> text(raw);
    state = mbstate_t();
    const char* bytes = text.get();
    size_t units = std::mbsrtowcs(nullptr, &bytes, 0, &state);
    if (units == size_t(-1))
        return false;
    out.assign(units, L'\0');
    state = mbstate_t();
    bytes = text.get();
    if (units && std::mbsrtowcs(out.data(), &bytes, units, &state) != units)
        return false;
    return true;
}

} // namespace
} // namespace awString

namespace awString::detail {

bool formatWide(std::wstring& out, unsigned size, const wchar_t* fmt, va_list args)
{
    if (!fmt)
        return false;
    ThreadLocale scope;
    if (!scope.valid())
        return false;
    std::wstring text;
    if (!formatToWide(text, fmt, args) || text.empty() || formatBufferSize(size, text.size()) == 0)
        return false;
    out.swap(text);
    return true;
}

} // namespace awString::detail

using awString::formatToWide;
using awString::ThreadLocale;

extern "C" {

int AL_vsnprintf(char* buf, size_t size, const char* fmt, va_list args)
{
    if (!buf || size == 0 || !fmt)
        return -1;
    int n = std::vsnprintf(buf, size, fmt, args);
    // A text that exactly fills the buffer counts as not fitting.
    return n >= 0 && size_t(n) + 1 < size ? n : -1;
}

int AL_snprintf(char* buf, size_t size, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = AL_vsnprintf(buf, size, fmt, args);
    va_end(args);
    return n;
}

int AL_vswprintf(wchar_t* buf, size_t max, const wchar_t* fmt, va_list args)
{
    if (!buf || max == 0 || !fmt)
        return -1;
    ThreadLocale scope;
    if (!scope.valid())
        return -1;
    std::wstring text;
    if (!formatToWide(text, fmt, args))
        return -1;
    if (text.size() >= max) {
        // The text would fill the buffer up to its last unit.
        std::wmemcpy(buf, text.data(), max);
        errno = EOVERFLOW;
        return -1;
    }
    std::wmemcpy(buf, text.c_str(), text.size() + 1);
    return text.size() + 1 < max ? int(text.size()) : -1;
}

int AL_swprintf(wchar_t* buf, size_t max, const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = AL_vswprintf(buf, max, fmt, args);
    va_end(args);
    return n;
}

wchar_t* AL_convert_string_format(const wchar_t* fmt)
{
    if (!fmt)
        return nullptr;
    size_t bytes = (std::wcslen(fmt) + 1) * sizeof(wchar_t);
    wchar_t* copy = static_cast<wchar_t*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, fmt, bytes);
    return copy;
}

} // extern "C"
