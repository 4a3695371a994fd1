#pragma once
// The name record every object carries: the name it was created with, the
// name in use, a name space and a parent name. It lives beside the object
// model because every object holds one by value.

#include <cstring>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozNameHandler
{
public:
    explicit ZozNameHandler(const char* initialName = "");
    // Copies the initial and the current name only; parent name and name space start empty.
    ZozNameHandler(const ZozNameHandler& other);
    // Copies all four strings.
    ZozNameHandler& operator=(const ZozNameHandler& other);
    ~ZozNameHandler();

    const char* GetInitialName() const { return IsLong() ? LongName() : mInitialRoom; }
    const char* GetCurrentName() const { return CurrentIsInitial() ? GetInitialName() : mCurrentName.Buffer(); }
    const char* GetParentName() const { return mParentName.Buffer(); }
    const char* GetNameSpace() const { return mNameSpace.Buffer(); }

    // Sets the initial and the current name.
    void SetInitialName(const char* name);
    void SetCurrentName(const char* name)
    {
        mCurrentName = name;
        SetCurrentIsInitial(false);
    }
    void SetParentName(const char* name) { mParentName = name; }
    void SetNameSpace(const char* nameSpace) { mNameSpace = nameSpace; }

    bool IsRenamed() const { return !CurrentIsInitial() && mCurrentName != GetInitialName(); }

    // The name space split at separator, last segment first; the caller frees the strings (ZozArrayDelete).
    ZozArray<ZozString*> GetNameSpaceArray(char separator) const;

private:
    // The last byte of the room holds these: the name is in a block of its own whose address starts the room, and
    // the current name is the initial one.
    static constexpr int kFlagsAt = 15;
    static constexpr char kLong = 1;
    static constexpr char kCurrentIsInitial = 2;

    bool IsLong() const { return (mInitialRoom[kFlagsAt] & kLong) != 0; }
    const char* LongName() const
    {
        const char* name;
        std::memcpy(&name, mInitialRoom, sizeof name);
        return name;
    }
    // Most objects keep the name they were made with: the current name is then the initial one, not a copy.
    bool CurrentIsInitial() const { return (mInitialRoom[kFlagsAt] & kCurrentIsInitial) != 0; }
    void SetCurrentIsInitial(bool isInitial)
    {
        mInitialRoom[kFlagsAt] =
            char((mInitialRoom[kFlagsAt] & ~kCurrentIsInitial) | (isInitial ? kCurrentIsInitial : 0));
    }
    // Keeps text (null reads as empty) as the initial name; the text may lie in this handler's own names. A failed
    // allocation raises and changes nothing.
    void StoreInitialName(const char* text);

    ZozString mParentName;
    ZozString mCurrentName;
    ZozString mNameSpace;
    // The initial name, up to kFlagsAt - 1 characters, lives here: most objects are named once, briefly, and their
    // name then needs no block of its own. A longer one has a block, whose address the room holds.
    alignas(char*) char mInitialRoom[kFlagsAt + 1];
};

} // namespace zudavi
