/*
 * Builds, copies and compares an error value made of an integer code and an optional message. The
 * formatting constructors pass their argument list to a setMsg() overload, where the text gets
 * formatted. An absent message is a null pointer, not an empty string object, and copying,
 * comparing and reading keep that difference.
 */
#include "components/aw/Base/Utility/error.h"

#include <cwchar>

namespace awUtil {

Error::Error(int code, const char* fmt, ...) : mCode(code)
{
    va_list args;
    va_start(args, fmt);
    setMsg(fmt, args);
    va_end(args);
}

Error::Error(int code, const char* fmt, va_list args) : mCode(code)
{
    setMsg(fmt, args);
}

Error::Error(int code, const wchar_t* fmt, ...) : mCode(code)
{
    va_list args;
    va_start(args, fmt);
    setMsg(fmt, args);
    va_end(args);
}

Error::Error(int code, const wchar_t* fmt, va_list args) : mCode(code)
{
    setMsg(fmt, args);
}

Error::Error(int code, const awString::IString& message)
    : mCode(code), mMessage(zudavi::ZozMakeOwned<awString::IString>(message))
{
}

Error::Error(const Error& other) : mCode(other.mCode)
{
    if (other.mMessage)
        mMessage = zudavi::ZozMakeOwned<awString::IString>(*other.mMessage);
}

Error& Error::operator=(const Error& other)
{
    if (this != &other) {
        // The copy is built first, so a failed allocation leaves this value as it was.
        Error copy(other);
        // The previous code and message leave with `copy` at the end of this block.
        swap(copy);
    }
    return *this;
}

Error::~Error() = default;

void Error::setMsg(const char* fmt, va_list args)
{
    // Dropping the old message first means that a null or empty format clears it.
    mMessage.reset();
    if (!fmt || !*fmt)
        return;
    auto message = zudavi::ZozMakeOwned<awString::IString>();
    // A failed formatting leaves an empty message object; the code is kept.
    message->vformat(fmt, args);
    mMessage = std::move(message);
}

void Error::setMsg(const wchar_t* fmt, va_list args)
{
    mMessage.reset();
    if (!fmt || !*fmt)
        return;
    auto message = zudavi::ZozMakeOwned<awString::IString>();
    message->vformat(fmt, args);
    mMessage = std::move(message);
}

const char* Error::message() const
{
    return mMessage ? mMessage->asMultibyte(awString::kMultibyte) : "";
}

void Error::swap(Error& other) noexcept
{
    std::swap(mCode, other.mCode);
    mMessage.swap(other.mMessage);
}

bool Error::operator==(const Error& other) const
{
    if (mCode != other.mCode)
        return false;
    // Equal codes get here. Two errors without a message are equal; one with a message, even an
    // empty one, differs from one without.
    if (!mMessage || !other.mMessage)
        return !mMessage && !other.mMessage;
    return awString::equal(*mMessage, *other.mMessage);
}

} // namespace awUtil
