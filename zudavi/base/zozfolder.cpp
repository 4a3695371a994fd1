/*
 * Walks a folder with opendir and readdir, holding the handle and the current entry in a private
 * record. Open already reads the first entry, so a caller queries that one before the first call
 * to Next and goes on until Next gives false. The entry queries all look at the current entry and
 * do not advance.
 */
#include "zudavi/base/zozfolder.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

struct ZozFolder::Record
{
    ZozString mPath;
    DIR* mHandle = nullptr;
    // Belongs to mHandle: the next readdir may overwrite it and closedir ends it, so it is cleared
    // whenever the handle is closed.
    dirent* mEntry = nullptr;
    bool mIsOpen = false;
};

ZozFolder::ZozFolder()
{
    mRecord = new (ZozMalloc(sizeof(Record))) Record();
}

ZozFolder::~ZozFolder()
{
    // Tests the handle rather than mIsOpen, which is false when the folder opened but gave no
    // entry.
    if (mRecord->mHandle)
        closedir(mRecord->mHandle);
    mRecord->~Record();
    ZozFree(mRecord);
}

bool ZozFolder::Open(const char* path)
{
    if (mRecord->mHandle)
        closedir(mRecord->mHandle);
    mRecord->mHandle = nullptr;
    mRecord->mEntry = nullptr;
    mRecord->mIsOpen = false;
    if (!path)
        return false;

    // "C:/data" opens "/data", and a path without a colon is used unchanged.
    const char* colon = std::strchr(path, ':');
    if (!colon)
        mRecord->mPath = path;
    else if (colon[1] == 0)
        mRecord->mPath = "/";
    else
        mRecord->mPath = colon + 1;

    mRecord->mHandle = opendir(mRecord->mPath);
    if (!mRecord->mHandle)
        return false;
    mRecord->mEntry = readdir(mRecord->mHandle);
    mRecord->mIsOpen = mRecord->mEntry != nullptr;
    return mRecord->mIsOpen;
}

bool ZozFolder::Next()
{
    if (!mRecord->mIsOpen)
        return false;
    // At the end the entry becomes null while mIsOpen stays true, so IsOpen does not tell whether
    // an entry is left.
    mRecord->mEntry = readdir(mRecord->mHandle);
    return mRecord->mEntry != nullptr;
}

ZozString ZozFolder::GetEntryName() const
{
    return mRecord->mEntry ? ZozString(mRecord->mEntry->d_name) : ZozString();
}

int ZozFolder::GetEntryType() const
{
    if (!mRecord->mEntry)
        return 0;
    // The entry name is relative to the opened folder, so stat needs the joined path. A link whose
    // target is missing fails there and gives 0.
    ZozString path = mRecord->mPath + "/" + mRecord->mEntry->d_name;
    struct stat info;
    // S_ISDIR rather than a single mode bit: block devices and sockets share the folder bit.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

const char* ZozFolder::GetEntryExtension() const
{
    if (!mRecord->mEntry)
        return "";
    const char* name = mRecord->mEntry->d_name;
    const char* dot = std::strrchr(name, '.');
    // "a.tar.gz" gives "gz" and "readme" gives an empty text. The pointer must not be kept past
    // the next Next, Open or Close.
    return dot ? dot + 1 : name + std::strlen(name);
}

bool ZozFolder::IsOpen() const
{
    return mRecord->mIsOpen;
}

void ZozFolder::Close()
{
    // A handle left by an Open that found no entry is released here too.
    if (mRecord->mHandle)
        closedir(mRecord->mHandle);
    mRecord->mHandle = nullptr;
    mRecord->mEntry = nullptr;
    mRecord->mIsOpen = false;
}

} // namespace zudavi
