#include "zudavi/objects/zoznamehandler.h"

namespace zudavi {

ZozNameHandler::ZozNameHandler(const char* initialName) : mInitialName(initialName) {}

ZozNameHandler::ZozNameHandler(const ZozNameHandler& other)
    : mInitialName(other.mInitialName), mCurrentIsInitial(other.mCurrentIsInitial)
{
    if (!mCurrentIsInitial)
        mCurrentName = other.mCurrentName;
}

ZozNameHandler& ZozNameHandler::operator=(const ZozNameHandler& other)
{
    if (this == &other)
        return *this;
    mInitialName = other.mInitialName;
    mCurrentIsInitial = other.mCurrentIsInitial;
    mCurrentName = mCurrentIsInitial ? "" : other.mCurrentName.Buffer();
    mParentName = other.mParentName;
    mNameSpace = other.mNameSpace;
    return *this;
}

void ZozNameHandler::SetInitialName(const char* name)
{
    mInitialName = name;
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
