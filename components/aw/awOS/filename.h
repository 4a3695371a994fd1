#pragma once
// A canonical path (separator runs collapsed, trailing separators dropped, "/../" steps resolved textually)
// that splits itself on demand into folder, base name, trunk and suffix; and the temporary-name services.

#include <vector>

#include "components/aw/awString/istring.h"
#include "zudavi/base/zozowned.h"

namespace awOS {

class Filename
{
public:
    struct Impl;

    Filename();
    Filename(const awString::IString& path);
    Filename(const awString::IString& path, wchar_t sep);
    Filename(const awString::CString& path, char sep = '/');
    Filename(const char* path, char sep = '/');
    Filename(const Filename& a, const Filename& b);
    Filename(const awString::IString& a, const awString::IString& b);
    Filename(const Filename& other);
    Filename& operator=(const Filename& other);
    Filename& operator=(const awString::IString& path);
    virtual ~Filename();

    Filename& assign(const awString::IString& path);
    Filename& assign(const awString::IString& a, const awString::IString& b);

    const awString::IString& asIString() const { return mPath; }

    void split() const;
    const awString::IString& prefix() const;
    const awString::IString& dirname() const;
    const awString::IString& basename() const;
    const awString::IString& baseTrunk() const;
    const awString::IString& baseSuffix() const;
    // prefix, dirname, basename, baseTrunk, baseSuffix.
    std::vector<awString::IString> components() const;
    void deleteImpl() const;

    bool isAbsolute() const;
    void getCwd();
    bool setCwd() const;
    bool makeDir() const;

    static awString::IString join(const awString::IString& a, const awString::IString& b);
    static awString::IString join(const awString::IString& a, const awString::IString& b, const awString::IString& c);
    static awString::IString join(const awString::IString& a, const awString::IString& b, const awString::IString& c,
                                  const awString::IString& d);

    static wchar_t separator() { return L'/'; }
    static wchar_t pathSeparator() { return L':'; }
    static unsigned maxLength() { return 1024; }

    // The canonical form of `text` with separator `sep`.
    static awString::IString canonical(const awString::IString& text, wchar_t sep);

private:
    const Impl& parts() const;

    wchar_t mSeparator = L'/';
    awString::IString mPath;
    mutable zudavi::ZozOwned<Impl> mParts;
};

struct Filename::Impl
{
    const awString::IString* path = nullptr;
    awString::IString prefix;
    awString::IString dirname;
    awString::IString basename;
    awString::IString baseTrunk;
    awString::IString baseSuffix;
    wchar_t separator = L'/';
};

Filename getTempDirectory();
// An empty text clears the override.
void setTempDirectory(const awString::IString& dir);
// Creates a new file (mode 0600) in the temporary folder and answers its name; empty when none could be made.
Filename createTmpFilename(awString::IString suffix = awString::IString(), const wchar_t* prefix = nullptr);
Filename createNewFilenameVariant(Filename folder, const wchar_t* prefix = nullptr,
                                  awString::IString suffix = awString::IString());
// Removes stale temporary files of this user from the folder; answers the number removed.
int cleanupTempDirectory(const awString::IString& folder);
int cleanupTempDirectory();
bool isWindowsReservedDeviceName(const Filename& name);

} // namespace awOS

extern "C" {
// Blocks from malloc that the caller frees; null when no name could be made.
char* awOS_CreateTemporaryFileName(const char* suffix);
wchar_t* awOS_CreateTemporaryFileNameW(const wchar_t* suffix);
char* awOS_GetTemporaryDirectory();
wchar_t* awOS_GetTemporaryDirectoryW();
}
