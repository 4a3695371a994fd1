// Feeds arbitrary bytes to the utility strings as UTF-8 and as locale text, converts them back, and reads them
// as file names (canonical form and split), so a bad sequence, a surrogate or a long run of parent steps can
// only end in a failed conversion, never in a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "components/aw/awOS/filename.h"
#include "components/aw/awString/istring.h"
#include "fuzz/fuzz_quiet.h"

namespace {

// The parent-step rule as written, searching from the start after each step: the reference the library's
// one-pass form must agree with.
std::wstring resolveStepsByRepeatedSearch(std::wstring t, wchar_t sep)
{
    wchar_t p = sep == L'\\' ? L'\\' : L'/';
    const std::wstring step = std::wstring(1, p) + L".." + p;
    for (;;) {
        size_t at = t.find(step);
        if (at == std::wstring::npos)
            return t;
        std::wstring head = t.substr(0, at);
        std::wstring tail = t.substr(at + 4);
        size_t last = head.rfind(sep);
        if (last != std::wstring::npos)
            t = head.substr(0, last + 1) + tail;
        else if (head == L"..")
            return t;
        else if (head == L".")
            t = std::wstring(L"..") + sep + tail;
        else if (head.empty())
            t = std::wstring(1, p) + tail;
        else
            t = tail;
    }
}

void checkCanonical(const awString::IString& text, wchar_t sep)
{
    std::wstring once = awOS::Filename::canonical(text, sep).str();
    // Runs collapsed and trailing separators dropped as the library does, then the steps by the reference.
    std::wstring t = text.str();
    wchar_t p = sep == L'\\' ? L'\\' : L'/';
    std::wstring collapsed;
    for (wchar_t c : t)
        if (!(c == p && !collapsed.empty() && collapsed.back() == p))
            collapsed.push_back(c);
    while (collapsed.size() >= 2 && collapsed.back() == sep)
        collapsed.pop_back();
    if (resolveStepsByRepeatedSearch(collapsed, sep) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* bytes = text.c_str();

    bool ok = false;
    awString::IString utf8(bytes, awString::kUTF8, &ok);
    bool back = false;
    const char* again = utf8.asUTF8(&back);
    // Valid UTF-8 without a zero byte comes back byte for byte (less a leading mark).
    if (ok && back) {
        size_t skip = awString::detectUTF8BOM(bytes, -1);
        if (std::strcmp(again, bytes + skip) != 0)
            std::abort();
    }
    utf8.asMultibyte(awString::kMultibyte, &back);

    awString::IString local(bytes, awString::kMultibyte, &ok);
    local.asUTF8(&back);
    local.asMultibyte(awString::kMultibyte, &back);

    // Wide units straight from the bytes, surrogates and values past U+10FFFF included.
    std::wstring units(size / sizeof(wchar_t), L'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(wchar_t));
    awString::IString wide(units.c_str(), int(units.size()));
    wide.asUTF8(&back);
    wide.asMultibyte(awString::kMultibyte, &back);

    if (size <= 4096) {
        checkCanonical(utf8, L'/');
        checkCanonical(local, L'\\');
        checkCanonical(local, L':');
    }

    awOS::Filename name(utf8);
    name.split();
    awOS::Filename twice(name.asIString());
    twice.baseSuffix();
    awOS::Filename back_slashed(local, L'\\');
    back_slashed.components();
    awOS::isWindowsReservedDeviceName(name);
    return 0;
}
