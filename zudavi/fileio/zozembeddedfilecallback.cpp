/*
 * Holds one index per direction into the function list inherited from the callback base.
 * Registering fills or replaces that direction's entry, and Trigger looks the entry up, casts the
 * stored integers back to a function and its user data, and calls it with the data hint.
 */
#include "zudavi/fileio/zozembeddedfilecallback.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozEmbeddedFileCallback)

ZozEmbeddedFileCallback::ZozEmbeddedFileCallback(ZozManager& manager, const char* name) : ZozCallback(manager, name) {}

ZozEmbeddedFileCallback::~ZozEmbeddedFileCallback() = default;

void ZozEmbeddedFileCallback::Construct(const ZozObject* from)
{
    // -1 marks a direction without an entry; Register and both Trigger overloads test for it.
    mReadIndex = -1;
    mWriteIndex = -1;
    ParentClass::Construct(from);
}

ZozObject& ZozEmbeddedFileCallback::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozEmbeddedFileCallback& source = static_cast<const ZozEmbeddedFileCallback&>(other);
    mReadIndex = source.mReadIndex;
    mWriteIndex = source.mWriteIndex;
    // The indices copied above point into this list, so they are only valid together with it.
    mFunctions = source.mFunctions;
    mUserData = source.mUserData;
    mDataHint = source.mDataHint;
    return *this;
}

int ZozEmbeddedFileCallback::Register(int& entry, uint64_t function, void* userData)
{
    if (!function)
        return -1;
    if (entry == -1) {
        // Refusing leaves entry at -1, so the direction can still be registered later with another
        // function.
        if (HasFunction(function))
            return -1;
        entry = AddCallback(function, uint64_t(reinterpret_cast<uintptr_t>(userData)));
        return entry;
    }
    // A replacement keeps its index, so one handed out earlier still names this direction's entry.
    SetCallback(entry, function, uint64_t(reinterpret_cast<uintptr_t>(userData)));
    return entry;
}

int ZozEmbeddedFileCallback::RegisterReadFunction(ReadFunction function, void* userData)
{
    return Register(mReadIndex, uint64_t(reinterpret_cast<uintptr_t>(function)), userData);
}

int ZozEmbeddedFileCallback::RegisterWriteFunction(WriteFunction function, void* userData)
{
    return Register(mWriteIndex, uint64_t(reinterpret_cast<uintptr_t>(function)), userData);
}

ZozCallback::State ZozEmbeddedFileCallback::Trigger(const char* fileName, const void* data, size_t size)
{
    uint64_t function = 0, userData = 0;
    if (mReadIndex == -1 || !GetCallback(mReadIndex, function, userData) || !function)
        return eFailure;
    ReadFunction read = reinterpret_cast<ReadFunction>(uintptr_t(function));
    return read(reinterpret_cast<void*>(uintptr_t(userData)), mDataHint, fileName, data, size);
}

// Pointers to the data and size select this overload, the write direction, where the function
// fills both in for the caller.
ZozCallback::State ZozEmbeddedFileCallback::Trigger(const char* fileName, const void** data, size_t* size)
{
    uint64_t function = 0, userData = 0;
    if (mWriteIndex == -1 || !GetCallback(mWriteIndex, function, userData) || !function)
        return eFailure;
    WriteFunction write = reinterpret_cast<WriteFunction>(uintptr_t(function));
    return write(reinterpret_cast<void*>(uintptr_t(userData)), mDataHint, fileName, data, size);
}

} // namespace zudavi
