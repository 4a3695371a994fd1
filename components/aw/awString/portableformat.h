#pragma once
// printf-style formatting with one answer for every failure: -1 when the text did not fit with a unit to spare
// or the formatter failed.

#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

int AL_snprintf(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int AL_vsnprintf(char* buf, size_t size, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));
int AL_swprintf(wchar_t* buf, size_t max, const wchar_t* fmt, ...);
int AL_vswprintf(wchar_t* buf, size_t max, const wchar_t* fmt, va_list args);
// A malloc copy of the wide format, terminator included; the caller frees it.
wchar_t* AL_convert_string_format(const wchar_t* fmt);

#ifdef __cplusplus
}
#endif
