#pragma once
// The name record every object carries: the name it was created with, the
// name in use, a name space and a parent name. It lives beside the object
// model because every object holds one by value.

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

    const char* GetInitialName() const
    {
        return mLongInitialName.Buffer() != gNullString ? mLongInitialName.Buffer() : mShortInitialName;
    }
    const char* GetCurrentName() const { return mCurrentIsInitial ? GetInitialName() : mCurrentName.Buffer(); }
    const char* GetParentName() const { return mParentName.Buffer(); }
    const char* GetNameSpace() const { return mNameSpace.Buffer(); }

    // Sets the initial and the current name.
    void SetInitialName(const char* name);
    void SetCurrentName(const char* name)
    {
        mCurrentName = name;
        mCurrentIsInitial = false;
    }
    void SetParentName(const char* name) { mParentName = name; }
    void SetNameSpace(const char* nameSpace) { mNameSpace = nameSpace; }

    bool IsRenamed() const { return !mCurrentIsInitial && mCurrentName != GetInitialName(); }

    // The name space split at separator, last segment first; the caller frees the strings (ZozArrayDelete).
    ZozArray<ZozString*> GetNameSpaceArray(char separator) const;

private:
    // Keeps text (null reads as empty) as the initial name; the text may lie in this handler's own names.
    void StoreInitialName(const char* text);

    ZozString mParentName;
    // An initial name shorter than the room below lives in it: most objects are named once, briefly, and their
    // name then needs no block of its own. A longer one owns a block here, and the room is left empty.
    ZozString mLongInitialName;
    ZozString mCurrentName;
    ZozString mNameSpace;
    char mShortInitialName[16] = {};
    // Most objects keep the name they were made with: the current name is then the initial one, not a copy.
    bool mCurrentIsInitial = true;
};

} // namespace zudavi
