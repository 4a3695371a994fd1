#pragma once
// Content peripherals: where an object's bulky content goes when it is unloaded and where it comes back from.
// The null peripheral drops content; the temporary-file peripheral keeps each object's content as a block of
// one temporary file: a marker byte (0xFF valid, 0xFE superseded) followed by what the object's ContentWriteTo
// wrote. Both exist process-wide from the first manager to the last.

#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/objects/zoztempfilestream.h"

namespace zudavi {

class ZozObject;

class ZozPeripheral
{
public:
    ZozPeripheral() = default;
    ZozPeripheral(const ZozPeripheral&) = delete;
    ZozPeripheral& operator=(const ZozPeripheral&) = delete;
    virtual ~ZozPeripheral() = default;

    virtual bool Reset() = 0;
    virtual bool UnloadContentOf(ZozObject* object) = 0;
    virtual bool LoadContentOf(ZozObject* object) = 0;
    virtual bool CanUnloadContentOf(ZozObject* object) = 0;
    virtual bool CanLoadContentOf(ZozObject* object) = 0;
    virtual void InitializeConnectionsOf(ZozObject* object) = 0;
    virtual void UninitializeConnectionsOf(ZozObject* object) = 0;
};

// Accepts every unload (the caller drops the content) and loads nothing.
class NullPeripheral : public ZozPeripheral
{
public:
    bool Reset() override { return true; }
    bool UnloadContentOf(ZozObject*) override { return true; }
    bool LoadContentOf(ZozObject*) override { return false; }
    bool CanUnloadContentOf(ZozObject* object) override { return object != nullptr; }
    bool CanLoadContentOf(ZozObject*) override { return false; }
    void InitializeConnectionsOf(ZozObject*) override {}
    void UninitializeConnectionsOf(ZozObject*) override {}
};

// Where one object's content lies in the temporary file.
struct ZozOffloadRecord
{
    // Not owned; the record may outlive it, so it is reached only through mUniqueId.
    ZozObject* mObject = nullptr;
    int64_t mReserved1 = 0;
    int64_t mReserved2 = 0;
    // -1: no valid block.
    int64_t mOffset = -1;
    // Unique ids are never reused, addresses are: a new object at a dead one's address must not get its content.
    uint64_t mUniqueId = 0;
};

class TempFilePeripheral : public ZozPeripheral
{
public:
    static const unsigned char kValidMarker = 0xFF;
    static const unsigned char kSupersededMarker = 0xFE;

    TempFilePeripheral();
    // Deletes the temporary file and frees the records.
    ~TempFilePeripheral() override;

    // Deletes the file and every record, then opens a fresh file; whether it is open.
    bool Reset() override;
    // Appends a new block for the object (superseding its previous one); the caller then clears the content.
    bool UnloadContentOf(ZozObject* object) override;
    // Reads the object's latest block back; the block stays valid.
    bool LoadContentOf(ZozObject* object) override;
    bool CanUnloadContentOf(ZozObject* object) override { return object != nullptr; }
    bool CanLoadContentOf(ZozObject* object) override { return CanUnloadContentOf(object); }
    void InitializeConnectionsOf(ZozObject*) override {}
    void UninitializeConnectionsOf(ZozObject*) override {}

    // Marks the record's block superseded and forgets its offset; true for a null record.
    bool InvalidateRecord(ZozOffloadRecord* record);
    // The record's offset becomes the current position; true for a null record, false for a null object.
    bool WriteBlock(ZozOffloadRecord* record, ZozObject* object);
    bool ReadBlock(ZozOffloadRecord* record, ZozObject* object);

    // The record of the object (by unique id), or null.
    ZozOffloadRecord* FindRecord(const ZozObject* object);
    int GetRecordCount() const { return mRecords.GetCount(); }
    ZozTempFileStream& GetStream() { return mStream; }

private:
    void FreeRecords();

    ZozTempFileStream mStream;
    // In the order of first unload; owned.
    ZozArray<ZozOffloadRecord*> mRecords;
    // Unique id to position in mRecords.
    ZozMultiMap mIndex;
};

// Null while no manager lives.
extern TempFilePeripheral* TMPFILE_PERIPHERAL;
extern NullPeripheral* NULL_PERIPHERAL;

// Makes whichever of the two does not exist yet.
void AllocateGlobalPeripherals();
// Destroys both and resets the pointers.
void FreeGlobalPeripherals();

} // namespace zudavi
