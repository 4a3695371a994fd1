#pragma once
// The barrier at the C boundary: no exception may reach a host that cannot catch it. Each C function runs its
// body through TolvaneGuarded, which turns a throw (an allocation failure, a missing layer-element array) into
// one printed line and the function's neutral result.

#include <cstdio>
#include <cstring>
#include <exception>
#include <type_traits>

#include "host_api/exposehandles.h"

// A bool argument counts by its lowest bit only, whatever the host put in the other bits of the byte. Taken by
// reference and read as a byte, so no invalid bool value is ever loaded.
inline bool TolvaneBoolArg(const bool& flag)
{
    unsigned char raw = 0;
    std::memcpy(&raw, &flag, 1);
    return (raw & 1u) != 0;
}

template <typename Result, typename Body> Result TolvaneGuarded(const char* function, Result neutral, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        std::printf("ERROR: %s stopped: %s\n", function, error.what());
    } catch (...) {
        std::printf("ERROR: %s stopped: unknown exception\n", function);
    }
    return neutral;
}

template <typename Body> void TolvaneGuardedVoid(const char* function, Body&& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        std::printf("ERROR: %s stopped: %s\n", function, error.what());
    } catch (...) {
        std::printf("ERROR: %s stopped: unknown exception\n", function);
    }
}

// A null handle is the host's mistake: one line naming the function and its neutral result, before the body
// could touch it. A handle that is not alive as the function's kind (freed with its scene handle, of another
// kind, never made here) counts as null. Handles without engine object (a failed load, a child index out of
// range) are the wrappers' own case, each with its own line.
template <typename Handle> bool TolvaneHandlePresent(const char* function, Handle* handle)
{
    if (ExposeLive(handle))
        return true;
    std::printf("ERROR: %s handle is null\n", function);
    return false;
}

template <typename Handle, typename Result, typename Body>
Result TolvaneHandled(const char* function, Handle* handle, Result neutral, Body&& body)
{
    if (!TolvaneHandlePresent(function, handle))
        return neutral;
    return TolvaneGuarded(function, neutral, static_cast<Body&&>(body));
}

template <typename Handle, typename Body> void TolvaneHandledVoid(const char* function, Handle* handle, Body&& body)
{
    if (TolvaneHandlePresent(function, handle))
        TolvaneGuardedVoid(function, static_cast<Body&&>(body));
}

// For the calls that answer a handle without object silently (a name length, a buffer that sets nothing): a null
// handle is still the host's mistake and gets its line, the class's own.
template <typename Handle> Handle* TolvaneLiveOrLine(Handle* handle, const char* line)
{
    if (ExposeLive(handle))
        return handle;
    std::printf("%s", line);
    return nullptr;
}
