/*
 * Keeps callbacks as pairs of function and user data in two parallel lists, where one index
 * addresses both halves. AddCallback hands out that index, and GetCallback and SetCallback take it
 * back after checking it against both lists.
 */
#include "zudavi/fileio/zozcallback.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozCallback)

ZozCallback::ZozCallback(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCallback::~ZozCallback() = default;

void ZozCallback::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
}

void ZozCallback::Destruct(bool recursive)
{
    mFunctions.Clear();
    mUserData.Clear();
    mDataHint = ZozClassId();
    ParentClass::Destruct(recursive);
}

bool ZozCallback::HasFunction(uint64_t function) const
{
    return mFunctions.Find(function) >= 0;
}

int ZozCallback::AddCallback(uint64_t function, uint64_t userData)
{
    // A function is registered once; adding it again gives -1 and keeps the user data it already
    // has.
    if (HasFunction(function))
        return -1;
    int index = mFunctions.Add(function);
    int data = mUserData.Add(userData);
    if (index < 0 || data != index) {
        // The lists stay parallel: an entry that could not be added whole is taken back.
        if (index >= 0)
            mFunctions.RemoveLast();
        // Reached when the second list took the value at another index than the first, so both
        // additions are undone.
        if (data >= 0 && data != index)
            mUserData.RemoveLast();
        return -1;
    }
    return index;
}

bool ZozCallback::GetCallback(int index, uint64_t& function, uint64_t& userData) const
{
    // On false the caller's two outputs stay as they were.
    if (index < 0 || index >= mFunctions.GetCount() || index >= mUserData.GetCount())
        return false;
    function = mFunctions[index];
    userData = mUserData[index];
    return true;
}

bool ZozCallback::SetCallback(int index, uint64_t function, uint64_t userData)
{
    if (index < 0 || index >= mFunctions.GetCount() || index >= mUserData.GetCount())
        return false;
    mFunctions[index] = function;
    mUserData[index] = userData;
    return true;
}

} // namespace zudavi
