/*
 * Measures object names and copies them into caller-owned buffers. The object overloads only fetch
 * the full or prefix-free name and pass it on, so the null, size and truncation rules sit in the
 * plain-string versions.
 */
#include "host_api/nutils.h"

#include <cstdio>
#include <cstring>

#include "zudavi/objects/zozobject.h"

using zudavi::ZozObject;

int NUtils::GetLengthOfName(const char* name)
{
    return name ? int(std::strlen(name)) : 0;
}

int NUtils::GetLengthOfName(const ZozObject* object)
{
    return object ? GetLengthOfName(object->GetName()) : 0;
}

int NUtils::GetLengthOfNameOnly(const ZozObject* object)
{
    return object ? GetLengthOfName(object->GetNameOnly().Buffer()) : 0;
}

bool NUtils::CopyNameToBuffer(char* buffer, int size, const char* name)
{
    if (!name || !buffer || size <= 0) {
        std::printf("ERROR: CopyNameToBuffer buffer is null\n");
        return false;
    }
    int length = GetLengthOfName(name);
    if (length == 0)
        return false;
    // The terminator comes from this fill, not from the copy: "Hips" in 5 bytes ends in a zero,
    // while in 4 bytes the four letters take up the whole buffer.
    std::memset(buffer, 0, size_t(size));
    std::memcpy(buffer, name, size_t(length < size ? length : size));
    return true;
}

bool NUtils::CopyNameToBuffer(char* buffer, int size, const ZozObject* object)
{
    if (!object) {
        std::printf("ERROR: CopyNameToBuffer object is null\n");
        return false;
    }
    return CopyNameToBuffer(buffer, size, object->GetName());
}

bool NUtils::CopyNameOnlyToBuffer(char* buffer, int size, const ZozObject* object)
{
    if (!object) {
        std::printf("ERROR: CopyNameOnlyToBuffer object is null\n");
        return false;
    }
    return CopyNameToBuffer(buffer, size, object->GetNameOnly().Buffer());
}
