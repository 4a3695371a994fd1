#pragma once
// Names leaving through host buffers. A length never counts a terminator; a copy zeroes the whole buffer
// first, so a host that reserves length + 1 bytes gets a terminated string.

namespace zudavi {
class ZozObject;
}

class NUtils
{
public:
    // 0 for a null name or object.
    static int GetLengthOfName(const char* name);
    static int GetLengthOfName(const zudavi::ZozObject* object);
    // Without the namespace prefix.
    static int GetLengthOfNameOnly(const zudavi::ZozObject* object);

    // False, with the buffer untouched, for a missing name, buffer or size, and silently for an empty name.
    // Never writes beyond size bytes: a longer name is cut there.
    static bool CopyNameToBuffer(char* buffer, int size, const char* name);
    static bool CopyNameToBuffer(char* buffer, int size, const zudavi::ZozObject* object);
    static bool CopyNameOnlyToBuffer(char* buffer, int size, const zudavi::ZozObject* object);
};
