#pragma once
// Iterates the entries of one folder, "." and ".." included.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozFolder
{
public:
    ZozFolder();
    ~ZozFolder();
    ZozFolder(const ZozFolder&) = delete;
    ZozFolder& operator=(const ZozFolder&) = delete;

    // Text up to the first ':' is a drive and is skipped ("C:" opens "/"). True when the folder has an entry.
    bool Open(const char* path);
    bool Next();
    // The entry queries need a current entry; without one they give the empty text or 0.
    ZozString GetEntryName() const;
    // 1 for a folder (links followed), else 0.
    int GetEntryType() const;
    // Points into the entry name after its last '.', or at the name's end.
    const char* GetEntryExtension() const;
    bool IsOpen() const;
    void Close();

private:
    struct Record;
    Record* mRecord;
};

} // namespace zudavi
