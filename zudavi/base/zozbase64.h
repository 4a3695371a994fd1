#pragma once
// Base64 with the RFC 4648 basic alphabet and '=' padding; no line breaks are
// written or accepted. Sizes are signed 32-bit; -1 reports failure.

namespace zudavi {

class ZozString;

class ZozBase64Encoder
{
public:
    // The capacity must be at least max(4, (4 * count + 8) / 3) characters, which may exceed the text's real
    // length 4 * ceil(count / 3) by up to two. No terminator is written.
    int Encode(const void* input, int count, void* output, int capacity) const;
    // The text's length, or -1: the string is left as it was for a null input with a count other than 0, and
    // emptied for a count whose required capacity no string can hold.
    int Encode(const void* input, int count, ZozString& output) const;
};

class ZozBase64Decoder
{
public:
    // The length must be a multiple of 4 and the capacity at least 3 * length / 4 bytes, even where padding
    // makes the output shorter. Decoding stops before the first '='. A character outside the alphabet fails
    // with -1 and leaves the bytes decoded before it in the output.
    int Decode(const void* input, int length, void* output, int capacity) const;
    // Text up to its zero byte; text must not be null.
    int Decode(const char* text, void* output, int capacity) const;
};

} // namespace zudavi
