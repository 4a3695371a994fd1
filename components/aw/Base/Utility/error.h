#pragma once
// The result value of the utility library's file operations: a code, 0 for success, and an optional message.

#include <cstdarg>

#include "components/aw/awString/istring.h"
#include "zudavi/base/zozowned.h"

namespace awUtil {

class Error
{
public:
    Error() = default;
    // A code without a message.
    explicit Error(int code) : mCode(code) {}
    // A null or empty format gives no message. The format is the caller's own text; outside text goes in as "%s".
    Error(int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    Error(int code, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));
    Error(int code, const wchar_t* fmt, ...);
    Error(int code, const wchar_t* fmt, va_list args);
    Error(int code, const awString::IString& message);
    Error(const Error& other);
    Error& operator=(const Error& other);
    virtual ~Error();

    void setMsg(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
    void setMsg(const wchar_t* fmt, va_list args);

    int code() const { return mCode; }
    // The message as locale multibyte text; "" when there is none.
    const char* message() const;
    bool hasMessage() const { return mMessage != nullptr; }
    void swap(Error& other) noexcept;

    bool operator==(const Error& other) const;
    bool operator!=(const Error& other) const { return !(*this == other); }

private:
    int mCode = 0;
    zudavi::ZozOwned<awString::IString> mMessage;
};

} // namespace awUtil
