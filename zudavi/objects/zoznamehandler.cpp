#include "zudavi/objects/zoznamehandler.h"

#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {
// Lengths from here on are refused, as the engine's strings refuse them: the name is then empty.
constexpr size_t kRefusedNameLength = 0x7FFFFFFF;
} // namespace

ZozNameHandler::ZozNameHandler(const char* initialName) : mInitialRoom{}
{
    mInitialRoom[kFlagsAt] = kCurrentIsInitial;
    StoreInitialName(initialName);
}

ZozNameHandler::ZozNameHandler(const ZozNameHandler& other) : mInitialRoom{}
{
    mInitialRoom[kFlagsAt] = kCurrentIsInitial;
    StoreInitialName(other.GetInitialName());
    SetCurrentIsInitial(other.CurrentIsInitial());
    if (!CurrentIsInitial())
        mCurrentName = other.mCurrentName;
}

ZozNameHandler::~ZozNameHandler()
{
    if (IsLong())
        ZozFree(const_cast<char*>(LongName()));
}

void ZozNameHandler::StoreInitialName(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    // Kept until the text is copied: the text may lie in it.
    char* old = IsLong() ? const_cast<char*>(LongName()) : nullptr;
    const char current = char(mInitialRoom[kFlagsAt] & kCurrentIsInitial);
    if (length < size_t(kFlagsAt) || length >= kRefusedNameLength) {
        const size_t kept = length < size_t(kFlagsAt) ? length : 0;
        if (kept > 0)
            std::memmove(mInitialRoom, text, kept);
        mInitialRoom[kept] = 0;
        mInitialRoom[kFlagsAt] = current;
    } else {
        char* fresh = static_cast<char*>(ZozMalloc(length + 1));
        std::memcpy(fresh, text, length);
        fresh[length] = 0;
        std::memcpy(mInitialRoom, &fresh, sizeof fresh);
        mInitialRoom[kFlagsAt] = char(current | kLong);
    }
    if (old)
        ZozFree(old);
}

ZozNameHandler& ZozNameHandler::operator=(const ZozNameHandler& other)
{
    if (this == &other)
        return *this;
    StoreInitialName(other.GetInitialName());
    SetCurrentIsInitial(other.CurrentIsInitial());
    mCurrentName = CurrentIsInitial() ? "" : other.mCurrentName.Buffer();
    mParentName = other.mParentName;
    mNameSpace = other.mNameSpace;
    return *this;
}

void ZozNameHandler::SetInitialName(const char* name)
{
    StoreInitialName(name);
    // The text may be this handler's own current name: it is copied above before the copy is dropped.
    mCurrentName = "";
    SetCurrentIsInitial(true);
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
