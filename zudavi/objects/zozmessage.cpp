/*
 * Keeps named values as Base64 text in one map and decodes them on request. The text and byte
 * forms of Add encode with Serialize and hand the result to StoreValue; Get runs the other way,
 * through FindValue and Unserialize. The static Serialize and Unserialize functions touch no
 * message and can be used alone. The two layers treat numbers differently: Get parses a number out
 * of stored text, while Unserialize copies it from raw bytes.
 */
#include "zudavi/objects/zozmessage.h"

#include <cstring>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozbase64.h"
#include "zudavi/objects/zoztypecopy.h"

namespace zudavi {

const char* const ZozMessage::sClassName = "ZozMessageClass";

namespace {

// Decodes into a zeroed buffer of at least length + 1 bytes, which always
// exceeds 3 * length / 4, so the decoded bytes are followed by a zero byte. The
// caller frees the buffer; -1 when the text does not decode.
int DecodeToBuffer(const char* encoded, char*& buffer)
{
    size_t length = std::strlen(encoded);
    buffer = static_cast<char*>(ZozMalloc(length + 1));
    std::memset(buffer, 0, length + 1);
    // The buffer exists before this check, so callers free it on failure too. The limit keeps
    // int(length) + 1 within int.
    if (length > size_t(INT32_MAX - 1))
        return -1;
    return ZozBase64Decoder().Decode(encoded, int(length), buffer, int(length) + 1);
}

template <typename T> bool UnserializeNumber(const char* encoded, T& value)
{
    char* buffer = nullptr;
    int decoded = DecodeToBuffer(encoded, buffer);
    // The cast keeps the comparison signed: against an unsigned size, a decode result of -1 would
    // turn into a huge count and pass. Bytes beyond sizeof(T) are ignored.
    bool ok = decoded >= int(sizeof(T));
    if (ok)
        std::memcpy(&value, buffer, sizeof(T));
    ZozFree(buffer);
    return ok;
}

} // namespace

ZozMessage* ZozMessage::Create(const char* className)
{
    return ZozNew<ZozMessage>(className);
}

ZozMessage::ZozMessage() {}

ZozMessage::ZozMessage(const char* className)
{
    Add(sClassName, className);
}

void ZozMessage::Destroy()
{
    // ZozMessageEmitter::LogMessage ends in this call, so a message on the stack must not be
    // passed there.
    ZozDelete(this);
}

ZozMessage::~ZozMessage() {}

const char* ZozMessage::GetClassName() const
{
    return "ZozMessage";
}

ZozMessage* ZozMessage::Add(const char* name, const char* text)
{
    StoreValue(name, Serialize(text));
    return this;
}

ZozMessage* ZozMessage::Add(const char* name, const void* bytes, int count)
{
    StoreValue(name, Serialize(bytes, count));
    return this;
}

ZozMessage* ZozMessage::Add(const char*, int)
{
    return this;
}

ZozMessage* ZozMessage::Add(const char*, double)
{
    return this;
}

ZozMessage* ZozMessage::Add(const char*, bool)
{
    return this;
}

bool ZozMessage::Get(const char* name, ZozString& text) const
{
    const ZozString* encoded = FindValue(name);
    return encoded && Unserialize(encoded->Buffer(), text);
}

bool ZozMessage::Get(const char* name, void*& bytes, int& count) const
{
    const ZozString* encoded = FindValue(name);
    return encoded && Unserialize(encoded->Buffer(), bytes, count);
}

// Expects a value stored as text, such as "42", which ZozTypeCopyStr converts; the raw bytes that
// Serialize(int) encodes are not in this form.
bool ZozMessage::Get(const char* name, int& value) const
{
    ZozString text;
    if (!Get(name, text))
        return false;
    return ZozTypeCopyStr(value, text);
}

bool ZozMessage::Get(const char* name, double& value) const
{
    ZozString text;
    if (!Get(name, text))
        return false;
    return ZozTypeCopyStr(value, text);
}

bool ZozMessage::Get(const char* name, bool& value) const
{
    ZozString text;
    if (!Get(name, text))
        return false;
    return ZozTypeCopyStr(value, text);
}

// With the class value "ZozLogMsg:Error", asking for "Error" fails the whole comparison, steps
// over the 9-character first part and the colon, then matches the 5-character second part. A name
// that itself holds ':' can match only the whole value, since no part contains one.
bool ZozMessage::IsClass(const char* name) const
{
    if (!name)
        return false;
    ZozString classValue;
    if (!Get(sClassName, classValue))
        return false;
    if (classValue == name)
        return true;
    // Runs of ':' count as one separator; empty parts are skipped.
    const char* part = classValue.Buffer();
    size_t nameLength = std::strlen(name);
    while (*part) {
        if (*part == ':') {
            ++part;
            continue;
        }
        const char* end = std::strchr(part, ':');
        size_t partLength = end ? size_t(end - part) : std::strlen(part);
        if (partLength == nameLength && std::memcmp(part, name, partLength) == 0)
            return true;
        // Lands on the ':' or the final zero, not past it, so the loop test can still read *part.
        part += partLength;
    }
    return false;
}

ZozString ZozMessage::Serialize(const char* text)
{
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    // The terminator adds one to the length, and the sum must still fit an int.
    if (length >= size_t(INT32_MAX))
        return ZozString();
    // "Hi" goes in as the 3 bytes 48 69 00 and is encoded as "SGkA".
    return Serialize(text, int(length) + 1);
}

ZozString ZozMessage::Serialize(const void* bytes, int count)
{
    ZozString encoded;
    ZozBase64Encoder().Encode(bytes, count, encoded);
    return encoded;
}

ZozString ZozMessage::Serialize(int value)
{
    return Serialize(&value, int(sizeof value));
}

ZozString ZozMessage::Serialize(double value)
{
    return Serialize(&value, int(sizeof value));
}

ZozString ZozMessage::Serialize(bool value)
{
    return Serialize(&value, int(sizeof value));
}

bool ZozMessage::Unserialize(const char* encoded, ZozString& text)
{
    if (!encoded)
        return false;
    char* buffer = nullptr;
    int decoded = DecodeToBuffer(encoded, buffer);
    if (decoded >= 0)
        text = buffer; // up to the first zero byte
    ZozFree(buffer);
    return decoded >= 0;
}

// The outputs are set only on success. Text that decodes to 0 bytes still hands over a buffer,
// which the caller must free.
bool ZozMessage::Unserialize(const char* encoded, void*& bytes, int& count)
{
    if (!encoded)
        return false;
    char* buffer = nullptr;
    int decoded = DecodeToBuffer(encoded, buffer);
    if (decoded < 0) {
        ZozFree(buffer);
        return false;
    }
    bytes = buffer;
    count = decoded;
    return true;
}

bool ZozMessage::Unserialize(const char* encoded, int& value)
{
    return encoded && UnserializeNumber(encoded, value);
}

bool ZozMessage::Unserialize(const char* encoded, double& value)
{
    return encoded && UnserializeNumber(encoded, value);
}

bool ZozMessage::Unserialize(const char* encoded, bool& value)
{
    if (!encoded)
        return false;
    unsigned char byte = 0;
    if (!UnserializeNumber(encoded, byte))
        return false;
    // Any non-zero byte reads as true; copying it into a bool directly would be
    // undefined.
    value = byte != 0;
    return true;
}

const ZozString* ZozMessage::FindValue(const char* name) const
{
    if (!name)
        return nullptr;
    const auto* record = mValues.Find(ZozString(name));
    return record ? &record->GetValue() : nullptr;
}

void ZozMessage::StoreValue(const char* name, const ZozString& encoded)
{
    // A null name drops the value silently; Add still returns the message, so a chain of calls
    // goes on.
    if (!name)
        return;
    mValues.Insert(ZozString(name), encoded);
}

} // namespace zudavi
