/*
 * Writes a property's flag letters in a fixed order, without a terminating null.
 */
#include "zudavi/fileio/zozpropertyflagletters.h"

#include "zudavi/objects/zozpropertyflags.h"

namespace zudavi {

int ZozPutPropertyFlagLetters(uint32_t flags, char* letters)
{
    int n = 0;
    if (flags & ZozPropertyFlags::eAnimatable) {
        letters[n++] = 'A';
        // The animated flag without animatable writes nothing.
        if (flags & ZozPropertyFlags::eAnimated)
            letters[n++] = '+';
    }
    if (flags & ZozPropertyFlags::eUserDefined)
        letters[n++] = 'U';
    if (flags & ZozPropertyFlags::eHidden)
        letters[n++] = 'H';
    // At most 4, the room letters needs; animatable, animated and hidden give "A+H" and 3.
    return n;
}

} // namespace zudavi
