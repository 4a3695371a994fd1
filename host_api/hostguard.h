#pragma once
// The barrier at the C boundary: no exception may reach a host that cannot catch it. Each C function runs its
// body through TolvaneGuarded, which turns a throw (an allocation failure, a missing layer-element array) into
// one printed line and the function's neutral result.

#include <cstdio>
#include <cstring>
#include <exception>
#include <type_traits>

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
