#pragma once
// The searching, stripping and editing rules both string types share, over their storage.

#include <cstdarg>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "components/aw/awString/charclass.h"

namespace awString::detail {

constexpr unsigned kNpos = 0xFFFFFFFFu;

// Formatting tries a buffer of the initial size, then grows it by 1,024 units while the text does not fit, and
// gives up at 0xFFFFFBFF. The formatter needs one unit to spare: n units fit a buffer of N only when n < N - 1.
// Answers the size the growth reaches for a text of `need` units, or 0 when it reaches the limit.
inline std::uint64_t formatBufferSize(std::uint64_t initial, std::uint64_t need)
{
    std::uint64_t n = initial;
    if (need + 1 >= n)
        n += ((need + 2 - n) + 1023) / 1024 * 1024;
    return n >= 0xFFFFFBFFu ? 0 : n;
}

// Wide formatting with the growth rule above; false on a formatter error, past the limit or for an empty
// result. The format runs through the byte formatter in a UTF-8 character-type locale of this thread only.
bool formatWide(std::wstring& out, unsigned size, const wchar_t* fmt, va_list args);

// A count of npos means: to the end.
template <typename S> typename S::size_type count(unsigned n)
{
    return n == kNpos ? S::npos : n;
}

template <typename S> unsigned find(const S& s, const typename S::value_type* x, size_t xLen, unsigned first)
{
    // An empty needle is never found.
    if (s.empty() || xLen == 0 || first > s.size())
        return kNpos;
    size_t p = s.find(x, first, xLen);
    return p == S::npos ? kNpos : unsigned(p);
}

template <typename S> unsigned rfind(const S& s, const typename S::value_type* x, size_t xLen, unsigned first)
{
    if (s.empty() || xLen == 0)
        return kNpos;
    size_t from = first > s.size() ? s.size() : first;
    size_t p = s.rfind(x, from, xLen);
    return p == S::npos ? kNpos : unsigned(p);
}

template <typename S, typename Pred> unsigned findIf(const S& s, Pred pred, unsigned first)
{
    if (s.empty() || first >= s.size() || !pred)
        return kNpos;
    for (size_t i = first; i < s.size(); ++i)
        if (pred(s[i]))
            return unsigned(i);
    return kNpos;
}

template <typename S, typename Pred> unsigned rfindIf(const S& s, Pred pred, unsigned first)
{
    if (s.empty() || !pred)
        return kNpos;
    size_t i = first >= s.size() ? s.size() - 1 : first;
    for (;; --i) {
        if (pred(s[i]))
            return unsigned(i);
        if (i == 0)
            return kNpos;
    }
}

template <typename S> void strip(S& s, typename S::value_type c)
{
    size_t i = 0;
    while (i < s.size() && s[i] == c)
        ++i;
    s.erase(0, i);
}

template <typename S> void rstrip(S& s, typename S::value_type c)
{
    size_t n = s.size();
    while (n > 0 && s[n - 1] == c)
        --n;
    s.erase(n);
}

template <typename S> void stripSpaces(S& s)
{
    size_t i = 0;
    while (i < s.size() && isSpace(s[i]))
        ++i;
    s.erase(0, i);
}

template <typename S> void rstripSpaces(S& s)
{
    size_t n = s.size();
    while (n > 0 && isSpace(s[n - 1]))
        --n;
    s.erase(n);
}

template <typename S> void erase(S& s, unsigned pos, unsigned n)
{
    if (s.empty())
        return;
    s.erase(pos, count<S>(n));
}

template <typename S> bool doBoundsCheck(const S& s, unsigned pos)
{
    return pos < s.size();
}

template <typename S> bool doBoundsCheck(const S& s, unsigned pos, unsigned n)
{
    return pos < s.size() && (n == kNpos || n <= s.size());
}

} // namespace awString::detail
