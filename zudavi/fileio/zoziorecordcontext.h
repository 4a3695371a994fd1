#pragma once
// What the record-level readers and writers that every file generation shares (property blocks, layer
// elements, binary data) need of the read or write they serve. A generation's reader or writer fills one from
// its own state and hands it on; the context holds references only and lives no longer than that call.

namespace zudavi {

class ZozIO;
class ZozManager;
class ZozStatus;
class ZozIOSettings;
class ZozIOTypeNames;

struct ZozIOReadContext
{
    ZozIO& mIO;
    ZozManager& mManager;
    // Where the readers report what they refuse.
    ZozStatus& mStatus;
    // Counts and indices are checked against the geometry, and what fails is reported and cleared.
    bool mStrict = true;
    // The import settings; null: every path at its default.
    const ZozIOSettings* mSettings = nullptr;
    // The file stores value lists as records of scalar values (no array values), and its layer elements may hold
    // texture records of their own.
    bool mValueLists = false;
    // The reader's memo of the data types its rows name; null: each row asks the manager.
    ZozIOTypeNames* mTypeNames = nullptr;

    bool GetImportBool(const char* path, bool defaultValue) const;
};

struct ZozIOWriteContext
{
    ZozIO& mIO;
    // The export version string as ZozFileVersionStrToInt gives it, for records whose form depends on it.
    int mExportVersion = 0;
};

} // namespace zudavi
