/*
 * Supplies the default text read for streams, built on single-byte Read calls so that nothing past
 * the ending byte is consumed.
 */
#include "zudavi/base/zozstream.h"

namespace zudavi {

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

char* ZozStream::ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace)
{
    // No room even for the terminator: nothing is written.
    if (!buffer || maxSize < 1)
        return nullptr;
    if (maxSize < 2) {
        buffer[0] = 0;
        return buffer;
    }
    int stored = 0;
    bool readAny = false;
    // One place is kept for the terminator: maxSize 4 takes at most 3 bytes and leaves the rest
    // unread.
    while (stored < maxSize - 1) {
        char byte;
        if (Read(&byte, 1) != 1)
            break;
        readAny = true;
        if (stopAtFirstWhiteSpace) {
            // Leading white space therefore gives an empty string, not null.
            if (IsWhiteSpace(byte))
                break;
            buffer[stored++] = byte;
            continue;
        }
        buffer[stored++] = byte;
        if (byte == '\n' || byte == '\r')
            break;
    }
    if (!readAny)
        return nullptr;
    buffer[stored] = 0;
    return buffer;
}

} // namespace zudavi
