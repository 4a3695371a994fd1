/*
 * Drives the storage that moves an object's content out to a temporary file and back, from the raw
 * file stream up to objects in a document. A small object class with a list of numbers supplies
 * the content, and the fixture points the temp path at a private folder before it creates a
 * manager. Unloading writes a marked block and remembers it in a record for the object; loading
 * goes through that record, so much of the code checks when a record or block must stop counting.
 * The later tests cover a reused heap address, the null peripheral and the lifetime of the global
 * peripherals, which depends on how many managers are alive.
 */
#include "zudavi/objects/zozperipheral.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "tests/objects/temp_dir.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozdocument.h"

using namespace zudavi;

namespace {

// An object whose content is a list of numbers: a count, then the values.
class ContentObject : public ZozObject
{
    ZOZOBJECT_DECLARE(ContentObject, ZozObject)

public:
    // The ints go out as raw memory: {1, 2, 3} becomes a count of 3 and three values, 16 bytes
    // with four-byte ints. An empty list writes just its zero count.
    bool ContentWriteTo(ZozStream& stream) const override
    {
        // Two bytes go to the stream before the failure is reported, and "&& false" makes the
        // result false even when that write succeeds. The caller therefore has to deal with a
        // partial block, not an untouched file.
        if (mFailWrite)
            return stream.Write("xy", 2) == 2 && false; // a block left half-written
        int count = int(mValues.size());
        if (stream.Write(&count, sizeof count) != sizeof count)
            return false;
        return count == 0 || stream.Write(mValues.data(), count * int(sizeof(int))) == count * int(sizeof(int));
    }
    bool ContentReadFrom(const ZozStream& stream) override
    {
        int count = 0;
        // The count is checked before it sizes the vector, so stray bytes cannot turn into a
        // negative or huge length. A rejected count leaves mValues as it was.
        if (stream.Read(&count, sizeof count) != sizeof count || count < 0 || count > 1000)
            return false;
        mValues.assign(size_t(count), 0);
        return count == 0 || stream.Read(mValues.data(), count * int(sizeof(int))) == count * int(sizeof(int));
    }
    void ContentClear() override { mValues.clear(); }

    std::vector<int> mValues;
    bool mFailWrite = false;

protected:
    ContentObject(ZozManager& manager, const char* name) : ZozObject(manager, name) {}
};

ZOZOBJECT_IMPLEMENT(ContentObject)

// A private temporary folder that the peripheral's files go to.
class PeripheralTest : public zudavi_test::TempDir
{
protected:
    // The order matters: the base class prepares mPath, the temp path is built from it, and the
    // manager comes last so that files opened from then on land in this folder.
    void SetUp() override
    {
        TempDir::SetUp();
        ASSERT_TRUE(ZozSetSystemTempPath((mPath + "/").c_str()));
        mManager = ZozManager::Create();
        // Registration is skipped when the manager already finds the class by name, and ClassId
        // then keeps its present value.
        if (!mManager->FindClass("ContentObject").IsValid())
            ContentObject::ClassId =
                mManager->Internal_RegisterZozClass("ContentObject", ZozObject::ClassId, ContentObject::Allocate);
    }
    // Undoes SetUp in reverse. The manager goes while the folder still exists, and the temp path
    // is reset before the folder it names is given up.
    void TearDown() override
    {
        mManager->Destroy();
        ZozSetSystemTempPath(nullptr);
        TempDir::TearDown();
    }

    // The object is created directly in the manager, not in a document, so the tests hand it to a
    // peripheral of their own.
    ContentObject* NewContent(const char* name, std::vector<int> values)
    {
        ContentObject* object = ContentObject::Create(mManager, name);
        object->mValues = std::move(values);
        return object;
    }

    // Directory iteration has no fixed order, so callers should rely on the number of names and
    // not on their positions.
    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mPath))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The marker bytes of the blocks at the given offsets.
    std::string Markers(TempFilePeripheral& peripheral, std::initializer_list<long> offsets)
    {
        // The file is read back by its path, not through the stream, so bytes still held in the
        // stream's buffers must be flushed first or they would be missing.
        peripheral.GetStream().FlushBuffers();
        std::string content = Read(peripheral.GetStream().GetFilePath().Buffer());
        std::string markers;
        // An offset at or past the end yields '?', which fails the caller's comparison instead of
        // indexing outside the string.
        for (long offset : offsets)
            markers += offset < long(content.size()) ? content[size_t(offset)] : '?';
        return markers;
    }

    ZozManager* mManager = nullptr;
};

} // namespace

// Follows one stream from closed, where reads and writes move 0 bytes, through open, to the empty
// state after Flush. The path is copied into a string early because the stream forgets it on
// Flush, and the copy is what proves the file is gone.
TEST_F(PeripheralTest, TempFileStreamMakesAPrivateFileAndDeletesIt)
{
    ZozTempFileStream stream;
    EXPECT_EQ(stream.GetState(), ZozStream::eClosed);
    EXPECT_EQ(stream.Write("a", 1), 0);
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0);

    ASSERT_TRUE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetState(), ZozStream::eOpen);
    std::string path = stream.GetFilePath().Buffer();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the rest of the file name is left open.
    EXPECT_EQ(path.rfind(mPath + "/tolp", 0), 0u) << path;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(stream.Open(nullptr)); // already open: the same file
    EXPECT_EQ(std::string(stream.GetFilePath().Buffer()), path);

    EXPECT_EQ(stream.Write("hello", 5), 5);
    EXPECT_EQ(stream.GetPosition(), 5);
    // From offset 1, three bytes of "hello" are "ell"; the zeroed fourth element of text ends the
    // string. Two back from the end of five bytes is then position 3.
    stream.Seek(1, ZozFile::eBegin);
    char text[4] = {};
    EXPECT_EQ(stream.Read(text, 3), 3);
    EXPECT_STREQ(text, "ell");
    stream.Seek(-2, ZozFile::eEnd);
    EXPECT_EQ(stream.GetPosition(), 3);
    stream.Seek(1, ZozFile::ESeekPos(3)); // not an origin: nothing moves
    EXPECT_EQ(stream.GetPosition(), 3);
    stream.SetPosition(0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetReaderID(), -1);
    EXPECT_EQ(stream.GetWriterID(), -1);

    EXPECT_TRUE(stream.Flush());
    EXPECT_EQ(stream.GetState(), ZozStream::eEmpty);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(stream.GetFilePath().IsEmpty());
}

// The folder "missing" is never created, so no file can be opened in it. Open, unload, load and
// Reset must each report that with false.
TEST_F(PeripheralTest, TempFileStreamWithoutAUsableFolder)
{
    ASSERT_TRUE(ZozSetSystemTempPath((mPath + "/missing/").c_str()));
    ZozTempFileStream stream;
    EXPECT_FALSE(stream.Open(nullptr));
    EXPECT_EQ(stream.GetState(), ZozStream::eClosed);

    TempFilePeripheral peripheral;
    ContentObject* object = NewContent("a", {1, 2});
    EXPECT_FALSE(peripheral.UnloadContentOf(object));
    EXPECT_FALSE(peripheral.LoadContentOf(object));
    EXPECT_FALSE(peripheral.Reset());
}

// A second unload appends a new block and moves the same record to it. The old block stays in the
// file, but its marker changes so that it no longer counts.
TEST_F(PeripheralTest, UnloadTwiceSupersedesTheFirstBlock)
{
    TempFilePeripheral peripheral;
    ContentObject* object = NewContent("a", {1, 2, 3});
    EXPECT_FALSE(peripheral.LoadContentOf(object)); // never unloaded

    ASSERT_TRUE(peripheral.UnloadContentOf(object));
    ZozOffloadRecord* record = peripheral.FindRecord(object);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mOffset, 0);
    object->mValues = {4, 5};
    ASSERT_TRUE(peripheral.UnloadContentOf(object));
    EXPECT_EQ(peripheral.FindRecord(object), record); // reused
    EXPECT_EQ(peripheral.GetRecordCount(), 1);
    // One marker byte, a four-byte count and three four-byte values make 17, so the second block
    // starts right behind the first. The shorter new content does not overwrite the old place.
    const long second = 1 + 4 + 3 * 4;
    EXPECT_EQ(record->mOffset, second);
    // 0xFE marks the superseded block at offset 0 and 0xFF the valid one at offset 17.
    EXPECT_EQ(Markers(peripheral, {0, second}), "\xFE\xFF");

    // Emptied by hand so that the values seen after the load can only have come from the file.
    object->mValues.clear();
    ASSERT_TRUE(peripheral.LoadContentOf(object));
    EXPECT_EQ(object->mValues, (std::vector<int>{4, 5}));
    // Loading leaves the block valid: it loads again.
    object->mValues.clear();
    ASSERT_TRUE(peripheral.LoadContentOf(object));
    EXPECT_EQ(object->mValues, (std::vector<int>{4, 5}));

    // A second object gets its own record after the first one's.
    ContentObject* other = NewContent("b", {9});
    ASSERT_TRUE(peripheral.UnloadContentOf(other));
    EXPECT_EQ(peripheral.GetRecordCount(), 2);
    other->mValues.clear();
    ASSERT_TRUE(peripheral.LoadContentOf(other));
    EXPECT_EQ(other->mValues, (std::vector<int>{9}));

    // Without a record there is nothing to invalidate or write, which counts as success, while
    // reading without one fails. A null object makes unloading, loading and writing fail.
    EXPECT_FALSE(peripheral.UnloadContentOf(nullptr));
    EXPECT_FALSE(peripheral.LoadContentOf(nullptr));
    EXPECT_TRUE(peripheral.InvalidateRecord(nullptr));
    EXPECT_TRUE(peripheral.WriteBlock(nullptr, object));
    EXPECT_FALSE(peripheral.WriteBlock(record, nullptr));
    EXPECT_FALSE(peripheral.ReadBlock(nullptr, object));
}

// The object itself survives Reset, yet it cannot load any more because its record is gone. The
// old path must not exist afterwards, so the replacement file has to carry a different name.
TEST_F(PeripheralTest, ResetDeletesTheFileAndForgetsEveryRecord)
{
    TempFilePeripheral peripheral;
    ContentObject* object = NewContent("a", {1});
    ASSERT_TRUE(peripheral.UnloadContentOf(object));
    std::string old = peripheral.GetStream().GetFilePath().Buffer();
    ASSERT_TRUE(peripheral.Reset());
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(peripheral.GetRecordCount(), 0);
    EXPECT_FALSE(peripheral.LoadContentOf(object));
    EXPECT_EQ(FilesInFolder().size(), 1u); // the fresh file only
}

// The inner scope ends the peripheral's life while the manager and the object are still alive, so
// the file's removal depends on the destructor alone.
TEST_F(PeripheralTest, DestructionDeletesTheFile)
{
    std::string path;
    {
        TempFilePeripheral peripheral;
        ASSERT_TRUE(peripheral.UnloadContentOf(NewContent("a", {1})));
        path = peripheral.GetStream().GetFilePath().Buffer();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(FilesInFolder().empty());
}

// Content that could not be written in full is never read back, and a new object keeps no record.
TEST_F(PeripheralTest, FailedWriteLeavesNoReadableBlock)
{
    TempFilePeripheral peripheral;
    ContentObject* fresh = NewContent("fresh", {1});
    fresh->mFailWrite = true;
    // The object had no record before this attempt, so the failure must take back whatever was set
    // up for it.
    EXPECT_FALSE(peripheral.UnloadContentOf(fresh));
    EXPECT_EQ(peripheral.FindRecord(fresh), nullptr);

    ContentObject* object = NewContent("a", {7});
    ASSERT_TRUE(peripheral.UnloadContentOf(object));
    object->mFailWrite = true;
    // A good block holding {7} already exists here. The failed rewrite must make that one
    // unreadable too, otherwise the load below would quietly bring back outdated values.
    EXPECT_FALSE(peripheral.UnloadContentOf(object));
    object->mValues.clear();
    EXPECT_FALSE(peripheral.LoadContentOf(object));
    EXPECT_TRUE(object->mValues.empty());
}

TEST_F(PeripheralTest, ObjectNotLoadedIsNotUnloaded)
{
    TempFilePeripheral peripheral;
    ContentObject* object = NewContent("a", {1});
    // The flag decides, not the data: mValues still holds {1}, but an object marked as not loaded
    // is refused before a record is made for it.
    object->SetObjectFlags(ZozObject::eContentLoaded, false);
    EXPECT_FALSE(peripheral.UnloadContentOf(object));
    EXPECT_EQ(peripheral.GetRecordCount(), 0);
}

namespace {

// Hands the next block of one size back at the address that was freed last with that size, as a busy heap
// may; the sanitizer's own allocator never would. The size is that of the heap block holding the object the test
// picks (a block of its own, or the slab its slot is in), found among the blocks handed out since the hooks went
// in: which it is depends on the object's size and on the other blocks of that size alive.
struct AddressReuse
{
    // Zero while blocks are still being recorded. Hold sets it to the size of the chosen block,
    // which ends the recording and lets Malloc start matching.
    static inline size_t sSize = 0;
    // A block held back from the heap by Free until Malloc asks for the same size.
    static inline void* sKept = nullptr;
    // The block Free is waiting for. It is cleared once caught, so one call of Hold gives one
    // reuse.
    static inline void* sLastGiven = nullptr;
    // Every block handed out until Hold, newest last.
    static inline std::vector<std::pair<const char*, size_t>> sGiven;

    static void* Malloc(size_t size)
    {
        // The sizes must be equal, not merely large enough. Clearing sKept before returning keeps
        // the same block from being handed out twice.
        if (sSize && size == sSize && sKept) {
            void* block = sKept;
            sKept = nullptr;
            return block;
        }
        void* block = std::malloc(size);
        if (!sSize && block)
            sGiven.push_back({static_cast<const char*>(block), size});
        return block;
    }
    static void Free(void* block)
    {
        // The awaited block is not passed to std::free, so its address stays reserved until the
        // next request of that size.
        if (block && block == sLastGiven && !sKept) {
            sKept = block;
            sLastGiven = nullptr;
            return;
        }
        std::free(block);
    }
    // The newest block that holds the object is the live one; false when the object lies in a block taken
    // before the hooks went in.
    static bool Hold(const void* object)
    {
        const char* at = static_cast<const char*>(object);
        // Freed blocks stay in the list, so one address may appear in it more than once; walking
        // from the newest entry finds the current one. The end of the range is exclusive: a block
        // of 64 bytes covers offsets 0 to 63.
        for (auto given = sGiven.rbegin(); given != sGiven.rend(); ++given) {
            if (at >= given->first && at < given->first + given->second) {
                sSize = given->second;
                sLastGiven = const_cast<char*>(given->first);
                break;
            }
        }
        sGiven.clear();
        return sSize != 0;
    }
};

} // namespace

TEST_F(PeripheralTest, NewObjectAtADeadObjectsAddressGetsNoContent)
{
    ZozMallocProc oldMalloc = ZozGetMallocHandler();
    ZozFreeProc oldFree = ZozGetFreeHandler();
    // The hooks go in before the object is created, as Hold can find only blocks that passed
    // through Malloc.
    ZozSetMallocHandler(AddressReuse::Malloc);
    ZozSetFreeHandler(AddressReuse::Free);

    TempFilePeripheral peripheral;
    ContentObject* dead = NewContent("dead", {1, 2});
    // This has to come before Destroy, so that Free recognises the block when it is given back.
    AddressReuse::Hold(dead);
    ASSERT_TRUE(peripheral.UnloadContentOf(dead));
    void* address = dead;
    dead->Destroy();
    // The record written for the dead object is the trap: if it were looked up by address alone,
    // this new object would receive {1, 2}.
    ContentObject* reborn = NewContent("reborn", {5});
    // The outcome is kept in locals because reborn is destroyed and the old handlers are put back
    // before these results are checked.
    bool sameAddress = static_cast<void*>(reborn) == address;
    bool loaded = peripheral.LoadContentOf(reborn);
    std::vector<int> values = reborn->mValues;
    reborn->Destroy();

    ZozSetMallocHandler(oldMalloc);
    ZozSetFreeHandler(oldFree);
    // A block that was caught but never handed out again has not reached std::free yet, so it is
    // released here.
    if (AddressReuse::sKept)
        std::free(AddressReuse::sKept);
    AddressReuse::sKept = nullptr;
    AddressReuse::sSize = 0;
    AddressReuse::sLastGiven = nullptr;
    // Without the same address the refused load would prove nothing, so this is checked first. The
    // values must then still be the new object's own {5}.
    ASSERT_TRUE(sameAddress);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(values, (std::vector<int>{5}));
}

// Through the objects: a document's peripheral takes the content away and brings it back.
TEST_F(PeripheralTest, ObjectsInADocumentUnloadAndLoadThroughItsPeripheral)
{
    ASSERT_NE(TMPFILE_PERIPHERAL, nullptr);
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPeripheral(), nullptr);
    document->SetPeripheral(TMPFILE_PERIPHERAL);
    // Creating the object in the document is what gives it a peripheral: the object is never
    // assigned one, yet reports the document's.
    ContentObject* object = ContentObject::Create(ZozObjectOf(document), "a");
    ASSERT_NE(object, nullptr);
    object->mValues = {3, 1, 4};
    ASSERT_EQ(object->GetPeripheral(), TMPFILE_PERIPHERAL);

    EXPECT_EQ(object->ContentLoad(), 2); // loaded already: nothing to do
    // The lock count is lowered before each unload that is meant to take the content away. The
    // calls return 1 when they did the work, 2 when the object was already in that state, and 0
    // for a load that failed.
    object->ContentDecrementLockCount();
    EXPECT_EQ(object->ContentUnload(), 1);
    EXPECT_TRUE(object->mValues.empty());
    EXPECT_FALSE(object->ContentIsLoaded());
    EXPECT_EQ(object->ContentUnload(), 2);
    EXPECT_EQ(object->ContentLoad(), 1);
    EXPECT_EQ(object->mValues, (std::vector<int>{3, 1, 4}));

    // The switch happens while the content is in memory. The null peripheral accepts the unload
    // without keeping anything, so the later load has no source and returns 0.
    document->SetPeripheral(NULL_PERIPHERAL);
    object->ContentDecrementLockCount();
    EXPECT_EQ(object->ContentUnload(), 1); // the null peripheral drops the content
    EXPECT_TRUE(object->mValues.empty());
    EXPECT_EQ(object->ContentLoad(), 0);
    // The document lets go of the global peripheral before TearDown destroys the manager, since
    // the globals end with the last manager.
    document->SetPeripheral(nullptr);
}

// The pointer really refers to the peripheral itself and serves as a non-null value. Unloading is
// possible for any such pointer, loading for none.
TEST(NullPeripheral, AcceptsUnloadsRefusesLoads)
{
    NullPeripheral peripheral;
    ZozObject* object = reinterpret_cast<ZozObject*>(&peripheral); // never dereferenced
    EXPECT_TRUE(peripheral.Reset());
    EXPECT_TRUE(peripheral.UnloadContentOf(object));
    EXPECT_FALSE(peripheral.LoadContentOf(object));
    EXPECT_TRUE(peripheral.CanUnloadContentOf(object));
    EXPECT_FALSE(peripheral.CanUnloadContentOf(nullptr));
    EXPECT_FALSE(peripheral.CanLoadContentOf(object));
}

TEST(ZozPeripheralGlobals, LiveFromTheFirstManagerToTheLast)
{
    // A plain TEST without the fixture, because the globals can be watched appearing only if no
    // manager is alive at the start.
    ASSERT_EQ(ZozManager::GetDefaultManager(), nullptr);
    EXPECT_EQ(TMPFILE_PERIPHERAL, nullptr);
    ZozManager* first = ZozManager::Create();
    TempFilePeripheral* made = TMPFILE_PERIPHERAL;
    ASSERT_NE(made, nullptr);
    ASSERT_NE(NULL_PERIPHERAL, nullptr);
    ZozManager* second = ZozManager::Create();
    EXPECT_EQ(TMPFILE_PERIPHERAL, made);
    // One manager is left, so the same peripheral must stay; destroying the second brings the
    // number to zero and clears both globals.
    first->Destroy();
    EXPECT_EQ(TMPFILE_PERIPHERAL, made);
    second->Destroy();
    EXPECT_EQ(TMPFILE_PERIPHERAL, nullptr);
    EXPECT_EQ(NULL_PERIPHERAL, nullptr);
    FreeGlobalPeripherals(); // twice is harmless
    AllocateGlobalPeripherals();
    AllocateGlobalPeripherals(); // keeps the ones that exist
    EXPECT_NE(TMPFILE_PERIPHERAL, nullptr);
    // No manager is alive to free the pair allocated by hand above, so this call does it and
    // restores the state the test started from.
    FreeGlobalPeripherals();
}
