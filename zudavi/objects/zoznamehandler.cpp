#include "zudavi/objects/zoznamehandler.h"

#include <cstring>

namespace zudavi {

ZozNameHandler::ZozNameHandler(const char* initialName)
{
    StoreInitialName(initialName);
}

ZozNameHandler::ZozNameHandler(const ZozNameHandler& other) : mCurrentIsInitial(other.mCurrentIsInitial)
{
    StoreInitialName(other.GetInitialName());
    if (!mCurrentIsInitial)
        mCurrentName = other.mCurrentName;
}

void ZozNameHandler::StoreInitialName(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length < sizeof mShortInitialName) {
        // Moved before the long name's block goes: the text may lie in either.
        if (length > 0)
            std::memmove(mShortInitialName, text, length);
        mShortInitialName[length] = 0;
        mLongInitialName.Clear();
        return;
    }
    // The string copes with text inside its own block and refuses the lengths it refuses elsewhere.
    mLongInitialName = text;
    mShortInitialName[0] = 0;
}

ZozNameHandler& ZozNameHandler::operator=(const ZozNameHandler& other)
{
    if (this == &other)
        return *this;
    StoreInitialName(other.GetInitialName());
    mCurrentIsInitial = other.mCurrentIsInitial;
    mCurrentName = mCurrentIsInitial ? "" : other.mCurrentName.Buffer();
    mParentName = other.mParentName;
    mNameSpace = other.mNameSpace;
    return *this;
}

void ZozNameHandler::SetInitialName(const char* name)
{
    StoreInitialName(name);
    // The text may be this handler's own current name: it is copied above before the copy is dropped.
    mCurrentName = "";
    mCurrentIsInitial = true;
}

ZozArray<ZozString*> ZozNameHandler::GetNameSpaceArray(char separator) const
{
    ZozArray<ZozString*> parts;
    if (mNameSpace.IsEmpty())
        return parts;
    const char* text = mNameSpace.Buffer();
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p == separator || *p == 0) {
            // Last segment first: every new segment goes to the front.
            parts.InsertAt(0, ZozNew<ZozString>(start, size_t(p - start)));
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    return parts;
}

} // namespace zudavi
