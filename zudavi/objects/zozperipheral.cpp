/*
 * Moves the content of objects out to one temporary file and back, with one record per object that
 * says where its block starts. An unload supersedes the object's earlier block, appends a new one
 * at the end of the file and keeps its position; a load finds the record by unique id and lets the
 * object read itself back from behind a valid marker. The records sit in an array and the index
 * maps a unique id to a place in it, so the two must be filled and emptied together.
 */
#include "zudavi/objects/zozperipheral.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

TempFilePeripheral* TMPFILE_PERIPHERAL = nullptr;
NullPeripheral* NULL_PERIPHERAL = nullptr;

TempFilePeripheral::TempFilePeripheral() : mIndex(20) {}

TempFilePeripheral::~TempFilePeripheral()
{
    mStream.Flush();
    FreeRecords();
}

void TempFilePeripheral::FreeRecords()
{
    // The index holds places in mRecords, so it is cleared along with it; an entry left behind
    // could later pick another object's record.
    ZozArrayDelete(mRecords);
    mIndex.Clear();
}

bool TempFilePeripheral::Reset()
{
    mStream.Flush();
    FreeRecords();
    return mStream.Open(nullptr);
}

ZozOffloadRecord* TempFilePeripheral::FindRecord(const ZozObject* object)
{
    if (!object)
        return nullptr;
    // A negative found is what tells a miss: the returned position alone could not, since 0 is a
    // valid place in mRecords.
    int found = -1;
    uint64_t position = mIndex.Get(object->GetUniqueID(), &found);
    if (found < 0 || position >= uint64_t(mRecords.GetCount()))
        return nullptr;
    return mRecords[int(position)];
}

bool TempFilePeripheral::InvalidateRecord(ZozOffloadRecord* record)
{
    if (!record)
        return true;
    // A record without a block has nothing to mark; seeking to -1 would leave the position where it was.
    if (record->mOffset < 0)
        return false;
    mStream.Seek(record->mOffset, ZozFile::eBegin);
    unsigned char marker = 0;
    // Both markers pass, 0xFE (254) and 0xFF (255). A lower byte is not the start of a block, so
    // nothing is overwritten.
    if (mStream.Read(&marker, 1) != 1 || marker <= 253)
        return false;
    // The read moved the position one byte on; it goes back so that the marker is replaced and not
    // the first byte of content.
    mStream.Seek(record->mOffset, ZozFile::eBegin);
    marker = kSupersededMarker;
    mStream.Write(&marker, 1);
    record->mOffset = -1;
    return true;
}

bool TempFilePeripheral::WriteBlock(ZozOffloadRecord* record, ZozObject* object)
{
    if (!record)
        return true;
    if (!object)
        return false;
    // Taken before the marker is written, so the offset names the marker itself. The caller must
    // already have placed the stream where the block is to go.
    record->mOffset = mStream.GetPosition();
    unsigned char marker = kValidMarker;
    if (mStream.Write(&marker, 1) != 1)
        return false;
    return object->ContentWriteTo(mStream);
}

bool TempFilePeripheral::ReadBlock(ZozOffloadRecord* record, ZozObject* object)
{
    if (!record || !object || record->mOffset < 0)
        return false;
    mStream.Seek(record->mOffset, ZozFile::eBegin);
    unsigned char marker = 0;
    if (mStream.Read(&marker, 1) != 1 || marker != kValidMarker)
        return false;
    return object->ContentReadFrom(mStream);
}

bool TempFilePeripheral::UnloadContentOf(ZozObject* object)
{
    if (!object || !object->ContentIsLoaded() || !mStream.Open(nullptr))
        return false;
    ZozOffloadRecord* record = FindRecord(object);
    if (record)
        InvalidateRecord(record);
    // Marking the old block moved the position into the middle of the file, so the end is sought
    // after that step.
    mStream.Seek(0, ZozFile::eEnd);
    ZozOwned<ZozOffloadRecord> made;
    if (!record) {
        made.reset(ZozNew<ZozOffloadRecord>());
        made->mObject = object;
        made->mUniqueId = object->GetUniqueID();
        record = made.get();
    }
    if (!WriteBlock(record, object)) {
        // A half-written block must never be read back as valid content.
        InvalidateRecord(record);
        // InvalidateRecord keeps the offset when it cannot read a marker back, so it is cleared
        // here in either case.
        record->mOffset = -1;
        mStream.FlushBuffers();
        return false;
    }
    if (made) {
        mRecords.MakeRoomForOne();
        // The record stays with made until the array holds it, so it has an owner at each step.
        int position = mRecords.Add(made.get());
        made.release();
        mIndex.Add(record->mUniqueId, uint64_t(position));
    }
    mStream.FlushBuffers();
    return true;
}

bool TempFilePeripheral::LoadContentOf(ZozObject* object)
{
    if (!object || !mStream.Open(nullptr))
        return false;
    ZozOffloadRecord* record = FindRecord(object);
    if (!record)
        return false;
    bool loaded = ReadBlock(record, object);
    mStream.FlushBuffers();
    return loaded;
}

void AllocateGlobalPeripherals()
{
    if (!TMPFILE_PERIPHERAL)
        TMPFILE_PERIPHERAL = ZozNew<TempFilePeripheral>();
    if (!NULL_PERIPHERAL)
        NULL_PERIPHERAL = ZozNew<NullPeripheral>();
}

void FreeGlobalPeripherals()
{
    ZozDelete(TMPFILE_PERIPHERAL);
    TMPFILE_PERIPHERAL = nullptr;
    ZozDelete(NULL_PERIPHERAL);
    NULL_PERIPHERAL = nullptr;
}

} // namespace zudavi
