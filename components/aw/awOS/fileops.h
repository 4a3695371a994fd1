#pragma once
// Whole-file operations on named files, and their C entry points.

#include "components/aw/Base/Utility/error.h"
#include "components/aw/awOS/filename.h"

namespace awOS {

awUtil::Error fileDelete(const Filename& name);
awUtil::Error fileDelete(const char* name);
awUtil::Error fileDelete(const wchar_t* name);
awUtil::Error fileCopy(const Filename& src, const Filename& dst, bool overwrite);
awUtil::Error fileCopy(const char* src, const char* dst, bool overwrite);
awUtil::Error fileCopy(const wchar_t* src, const wchar_t* dst, bool overwrite);
awUtil::Error fileMove(const Filename& src, const Filename& dst, bool overwrite);
awUtil::Error fileMove(const char* src, const char* dst, bool overwrite);
awUtil::Error fileMove(const wchar_t* src, const wchar_t* dst, bool overwrite);
awUtil::Error fileRename(const Filename& src, const Filename& dst);
awUtil::Error fileRename(const char* src, const char* dst);
awUtil::Error fileRename(const wchar_t* src, const wchar_t* dst);
bool doesFileExist(const Filename& name);
bool isFileWritable(const Filename& name);

} // namespace awOS

extern "C" {
bool awOS_DoesFileExist(const char* path);
bool awOS_DoesFileExistW(const wchar_t* path);
bool awOS_IsFileWriteable(const char* path);
bool awOS_IsFileWriteableW(const wchar_t* path);
// The "exists" answer of the status query: true for a regular file as well as a folder.
bool awOS_DoesDirectoryExist(const char* path);
bool awOS_CopyFileTo(const char* src, const char* dst);
bool awOS_CopyFileToW(const wchar_t* src, const wchar_t* dst);
// The number of bytes read, or -1 (also when the file holds fewer than `size` bytes).
int awOS_ReadHeaderFromFile(const char* path, void* buf, int size);
int awOS_ReadHeaderFromFileW(const wchar_t* path, void* buf, int size);
}
