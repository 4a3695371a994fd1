/*
 * Checks the array that stores a layer element's values: its holds and status codes, its storage
 * in blocks of four, conversion to another value type while held, and the typed template on top.
 * GetLocked hands out a pointer and records a hold until Release gets that pointer back, while the
 * plain lock calls only set flags. Operations leave a status behind, so a test has to read it
 * before the next call on the same array. A table runs single operations under each kind of hold;
 * the later tests follow longer sequences.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "zudavi/base/zozvector4.h"
#include "zudavi/geometry/zozlayerelementarray.h"

using namespace zudavi;

namespace {

typedef ZozLayerElementArray A;

// Exposes the storage's capacity, counted in blocks of four elements.
class IntArray : public ZozLayerElementArrayTemplate<int>
{
public:
    // The value type is given at run time beside the template argument, and the two have to agree;
    // a later test pairs int with eZozDouble to see assignment refused.
    IntArray() : ZozLayerElementArrayTemplate<int>(eZozInt) {}
    int Blocks() const { return GetImplementation()->GetCapacity(); }
};

// Appends the values in order. The results of Add are ignored, so the array must not be held when
// this is called.
void Fill(ZozLayerElementArrayTemplate<int>& array, std::initializer_list<int> values)
{
    for (int value : values)
        array.Add(value);
}

// The two lock kinds only set flags on the array; the three kGet kinds also obtain a pointer that
// has to be released.
enum EHold { kNone, kReadLock, kWriteLock, kGetRead, kGetWrite, kGetReadWrite };

// One operation run on {1, 2, 3} under a given hold, with the result and the status expected
// afterwards.
struct HoldCase
{
    EHold mHold;
    const char* mOperation;
    // Returns long for each case so that counts, values and truth values fit in one table; AsLong
    // turns the latter into 1 or 0.
    std::function<long(IntArray&)> mRun;
    long mResult;
    int mStatus;
};

long AsLong(bool value)
{
    return value ? 1 : 0;
}

// Where an operation returns nothing useful, the lambda runs it first and then, after the comma,
// returns something that shows its effect. The expected status is that of the last call in the
// lambda. For example, FindBefore(2, 1) looks for the value 1 at indices 0 and 1 and returns 0,
// while a limit of 3 equals the count and is refused.
const HoldCase kHoldCases[] = {
    {kNone, "GetCount", [](IntArray& a) { return long(a.GetCount()); }, 3, 0},
    {kNone, "GetAt(1)", [](IntArray& a) { return long(a.GetAt(1)); }, 2, 0},
    {kNone, "GetAt(5)", [](IntArray& a) { return long(a.GetAt(5)); }, 0, 3},
    {kNone, "SetAt(0)", [](IntArray& a) { return (a.SetAt(0, 9), long(a.GetAt(0))); }, 9, 0},
    {kNone, "Find(2)", [](IntArray& a) { return long(a.Find(2)); }, 1, 0},
    {kNone, "Find(7)", [](IntArray& a) { return long(a.Find(7)); }, -1, 6},
    {kNone, "FindBefore(0)", [](IntArray& a) { return long(a.FindBefore(0, 1)); }, -1, 6},
    {kNone, "FindBefore(2)", [](IntArray& a) { return long(a.FindBefore(2, 1)); }, 0, 0},
    {kNone, "FindBefore(3)", [](IntArray& a) { return long(a.FindBefore(3, 1)); }, -1, 3},
    {kNone, "InsertAt(count)", [](IntArray& a) { return long(a.InsertAt(3, 4)); }, 3, 0},
    {kNone, "InsertAt(count+1)", [](IntArray& a) { return long(a.InsertAt(4, 4)); }, -1, 3},
    {kNone, "GetReference", [](IntArray& a) { return AsLong(a.GetReference(0, eZozInt) != nullptr); }, 1, 0},
    {kNone, "GetReference(double)", [](IntArray& a) { return AsLong(a.GetReference(0, eZozDouble)); }, 0, 1},
    // Typed reads of another type would overflow the caller's value.
    {kNone, "GetAt(double)",
     [](IntArray& a) {
         // The qualified call picks the base class's GetAt, which accepts a pointer to another
         // type than the array's own.
         double value = 0;
         return AsLong(a.ZozLayerElementArray::GetAt(0, &value));
     },
     0, 1},
    {kNone, "Find(double)",
     [](IntArray& a) {
         double value = 1;
         return long(a.ZozLayerElementArray::Find(&value, eZozDouble));
     },
     -1, 1},
    {kNone, "SetAt(double)",
     [](IntArray& a) {
         double value = 1;
         a.ZozLayerElementArray::SetAt(0, &value, eZozDouble);
         // The refused write leaves the 1 in place. The status 0 in this case belongs to this
         // final GetAt, not to the SetAt before it.
         return long(a.GetAt(0));
     },
     1, 0},
    {kGetRead, "SetAt", [](IntArray& a) { return (a.SetAt(0, 9), long(a.GetStatus())); }, 5, 5},
    {kGetRead, "Add", [](IntArray& a) { return long(a.Add(4)); }, -1, 5},
    {kGetRead, "Resize", [](IntArray& a) { return (a.Resize(1), long(a.GetStatus())); }, 5, 5},
    {kGetRead, "GetAt(1)", [](IntArray& a) { return long(a.GetAt(1)); }, 2, 0},
    {kGetRead, "GetReference", [](IntArray& a) { return AsLong(a.GetReference(0, eZozInt)); }, 0, 0},
    {kGetWrite, "GetAt(1)", [](IntArray& a) { return long(a.GetAt(1)); }, 0, 6},
    {kGetWrite, "GetCount", [](IntArray& a) { return long(a.GetCount()); }, -1, 6},
    {kGetWrite, "SetAt", [](IntArray& a) { return (a.SetAt(1, 9), long(a.GetStatus())); }, 8, 8},
    {kGetWrite, "GetReference", [](IntArray& a) { return AsLong(a.GetReference(0, eZozInt)); }, 1, 8},
    // The read bit of a read-write hold refuses writing operations.
    {kGetReadWrite, "Add", [](IntArray& a) { return long(a.Add(4)); }, -1, 8},
    {kGetWrite, "Add", [](IntArray& a) { return long(a.Add(4)); }, 3, 8},
    {kGetReadWrite, "WriteUnlock", [](IntArray& a) { return (a.WriteUnlock(), AsLong(a.IsInUse())); }, 1, 8},
    {kReadLock, "SetAt", [](IntArray& a) { return (a.SetAt(0, 9), long(a.GetStatus())); }, 5, 5},
    {kReadLock, "GetAt(2)", [](IntArray& a) { return long(a.GetAt(2)); }, 3, 0},
    {kReadLock, "RemoveIt", [](IntArray& a) { return AsLong(a.RemoveIt(2)); }, 0, 5},
    {kWriteLock, "GetAt(1)", [](IntArray& a) { return long(a.GetAt(1)); }, 0, 6},
    // A writing operation gives back the write flag it finds, the caller's included.
    {kWriteLock, "SetAt", [](IntArray& a) { return (a.SetAt(0, 9), AsLong(a.IsInUse())); }, 0, 0},
};

TEST(ZozLayerElementArrayHolds, OperationsUnderEachHold)
{
    for (const HoldCase& c : kHoldCases) {
        // A new array for each case keeps holds, values and status from leaking into the next one.
        IntArray array;
        Fill(array, {1, 2, 3});
        void* held = nullptr;
        switch (c.mHold) {
        case kNone:
            break;
        case kReadLock:
            array.ReadLock();
            break;
        case kWriteLock:
            array.ReadWriteLock();
            break;
        case kGetRead:
            held = array.GetLocked(A::eReadLock, eZozInt);
            break;
        case kGetWrite:
            held = array.GetLocked(A::eWriteLock, eZozInt);
            break;
        case kGetReadWrite:
            held = array.GetLocked(A::eReadWriteLock, eZozInt);
            break;
        }
        EXPECT_EQ(c.mRun(array), c.mResult) << c.mHold << " " << c.mOperation;
        // Read before the Release below, which can set a status of its own.
        EXPECT_EQ(array.GetStatus(), c.mStatus) << c.mHold << " " << c.mOperation;
        // Stays null for kNone and the two plain lock kinds, which handed out no pointer to give
        // back.
        if (held)
            array.Release(&held, eZozInt);
    }
}

TEST(ZozLayerElementArrayHolds, GetLockedConflictsAndRelease)
{
    IntArray array;
    Fill(array, {1, 2, 3});
    int* read = array.GetLocked(A::eReadLock);
    ASSERT_NE(read, nullptr);
    // A writer is refused while a reader holds the array, and the refusal adds no hold.
    EXPECT_EQ(array.GetLocked(A::eWriteLock), nullptr);
    EXPECT_EQ(array.GetStatus(), 4);
    // Readers share. Without conversion both get the same address, yet each hold needs its own
    // Release.
    int* second = array.GetLocked(A::eReadLock);
    EXPECT_EQ(second, read);
    array.Release(&second);
    array.Release(&read);
    // Release sets the caller's pointer to null, so it cannot be used after the hold ends.
    EXPECT_EQ(read, nullptr);
    EXPECT_FALSE(array.IsInUse());

    int* write = array.GetLocked(A::eWriteLock);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(array.GetLocked(A::eReadLock), nullptr);
    EXPECT_EQ(array.GetStatus(), 4);
    array.Release(&write);
    EXPECT_FALSE(array.IsInUse());

    // An address the array did not hand out is rejected, and the caller's pointer keeps its value.
    int stranger = 0;
    void* unknown = &stranger;
    array.Release(&unknown, eZozInt);
    EXPECT_EQ(array.GetStatus(), 7);
    EXPECT_EQ(unknown, &stranger);
}

TEST(ZozLayerElementArrayHolds, WriteModeDiscardsReadWriteKeeps)
{
    IntArray array;
    Fill(array, {1, 2, 3});
    int* kept = array.GetLocked(A::eReadWriteLock);
    EXPECT_EQ(kept[0] + kept[1] + kept[2], 6);
    array.Release(&kept);
    // Write mode promises nothing about the old values and hands out zeros, so a caller who needs
    // them must ask for eReadWriteLock. The count stays 3.
    int* fresh = array.GetLocked(A::eWriteLock);
    // The OR is 0 only if each of the three values is 0.
    EXPECT_EQ(fresh[0] | fresh[1] | fresh[2], 0);
    array.Release(&fresh);
    EXPECT_EQ(array.GetCount(), 3);
}

TEST(ZozLayerElementArrayHolds, EmptyArrayHandsOutNothing)
{
    IntArray array;
    EXPECT_EQ(array.GetCount(), 0);
    // Starts at 5 to show that a failed read still overwrites the caller's value with zero.
    int value = 5;
    EXPECT_FALSE(array.ZozLayerElementArray::GetAt(0, &value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(array.GetLocked(A::eReadLock), nullptr);
    // A converted hold on an empty array gives null as well, and no hold stays behind that would
    // need a Release.
    EXPECT_EQ(array.GetLocked(A::eReadLock, eZozDouble), nullptr);
    EXPECT_FALSE(array.IsInUse());
}

TEST(ZozLayerElementArrayStorage, BlocksOfFour)
{
    IntArray array;
    array.SetCount(5);
    // Five elements need two blocks, 2 * 4 = 8 slots.
    EXPECT_EQ(array.Blocks(), 2);
    EXPECT_EQ(array.GetAt(4), 0);
    // SetCount lowers the count but keeps both blocks; Resize to the same count then trims the
    // storage to one.
    array.SetCount(2);
    EXPECT_EQ(array.Blocks(), 2);
    EXPECT_EQ(array.GetCount(), 2);
    array.Resize(2);
    EXPECT_EQ(array.Blocks(), 1);

    IntArray appended;
    // Blocks after each Add: the first four values share one block, and the fifth opens the
    // second.
    const int expected[] = {1, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        appended.Add(i);
        EXPECT_EQ(appended.Blocks(), expected[i]) << i;
    }
    IntArray inserted;
    inserted.InsertAt(0, 1);
    EXPECT_EQ(inserted.Blocks(), 1);
}

TEST(ZozLayerElementArrayStorage, StorageForOverwriteKeepsWhatIsWrittenAndZeroesTheRest)
{
    // Fresh storage and storage of the right size alike: the elements are the writer's, the slots past them
    // zero.
    IntArray array;
    // The first round starts without storage, the second with the two blocks and the count of 5
    // left by the end of the first.
    for (int round = 0; round < 2; ++round) {
        array.SetCountForOverwrite(5);
        ASSERT_EQ(array.GetCount(), 5) << round;
        EXPECT_EQ(array.Blocks(), 2) << round;
        int* data = array.GetLocked(ZozLayerElementArray::eReadWriteLock);
        ASSERT_NE(data, nullptr) << round;
        // Adding the round makes the values differ: the last one is 50, then 51, so leftovers of
        // the first round would be noticed in the second.
        for (int i = 0; i < 5; ++i)
            data[i] = 10 * (i + 1) + round;
        array.Release(&data);
        // Growing from 5 to 8 stays within the two blocks and so exposes slots 5 to 7, which the
        // writer did not fill.
        array.SetCount(8);
        EXPECT_EQ(array.GetAt(4), 50 + round) << round;
        for (int i = 5; i < 8; ++i)
            EXPECT_EQ(array.GetAt(i), 0) << round << " " << i;
        array.SetCount(5);
    }
    // A count of zero gives up the storage as well, unlike SetCount, which keeps its blocks when
    // shrinking.
    array.SetCountForOverwrite(0);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.Blocks(), 0);
}

TEST(ZozLayerElementArrayStorage, ShrinkThenGrowReadsZeros)
{
    IntArray array;
    Fill(array, {1, 2, 3, 4});
    // The block still has room for four after this, so growing again reuses slots that held 2 and
    // 3. They must read as zero.
    array.SetCount(1);
    array.SetCount(3);
    EXPECT_EQ(array.GetAt(1), 0);
    EXPECT_EQ(array.GetAt(2), 0);
    array.Resize(1);
    // Adds two zero elements to the one that is left, 1 + 2 = 3.
    array.AddMultiple(2);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetAt(2), 0);
}

TEST(ZozLayerElementArrayElements, RemoveAndInsert)
{
    IntArray array;
    Fill(array, {1, 2, 3});
    // The array goes from {0, 1, 2, 3} to {0, 2, 3} by index, to {0, 2} by value, and to {0} when
    // the last is taken. The second RemoveIt(3) finds nothing and returns false.
    EXPECT_EQ(array.InsertAt(0, 0), 0);
    EXPECT_EQ(array.RemoveAt(1), 1);
    EXPECT_TRUE(array.RemoveIt(3));
    EXPECT_FALSE(array.RemoveIt(3));
    EXPECT_EQ(array.RemoveLast(), 2);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetFirst(), 0);
    // An element of the array itself as the value to insert, while the storage moves.
    IntArray self;
    // Four values fill one block exactly, so the insertion needs a second one while its source
    // pointer still points into the array. The inserted value must be the 10 from before the move,
    // not whatever the shift puts in that slot.
    Fill(self, {7, 8, 9, 10});
    self.ZozLayerElementArray::InsertAt(0, self.GetReference(3, eZozInt), eZozInt);
    EXPECT_EQ(self.GetAt(0), 10);
}

TEST(ZozLayerElementArrayConversion, IntsThroughDoubles)
{
    IntArray array;
    Fill(array, {1, 2});
    // Asking for another type hands out a converted copy, and the stride follows that type until
    // Release.
    double* doubles = static_cast<double*>(array.GetLocked(A::eReadLock, eZozDouble));
    ASSERT_NE(doubles, nullptr);
    EXPECT_EQ(array.GetStride(), sizeof(double));
    EXPECT_EQ(doubles[0], 1.0);
    EXPECT_EQ(doubles[1], 2.0);
    // Changes the copy only: a read hold is not written back, so the element is still 1
    // afterwards.
    doubles[0] = 5.0;
    array.Release(reinterpret_cast<void**>(&doubles), eZozDouble);
    EXPECT_EQ(array.GetAt(0), 1);
    EXPECT_EQ(array.GetStride(), sizeof(int));

    // A read-write hold converts the copy back on Release, so 7.0 arrives as 7 and the untouched
    // second value stays 2.
    doubles = static_cast<double*>(array.GetLocked(A::eReadWriteLock, eZozDouble));
    doubles[0] = 7.0;
    array.Release(reinterpret_cast<void**>(&doubles), eZozDouble);
    EXPECT_EQ(array.GetAt(0), 7);
    EXPECT_EQ(array.GetAt(1), 2);
    EXPECT_EQ(doubles, nullptr);
}

TEST(ZozLayerElementArrayConversion, WriteBackStopsAtTheCopysLength)
{
    IntArray array;
    Fill(array, {1, 2});
    double* doubles = static_cast<double*>(array.GetLocked(A::eWriteLock, eZozDouble));
    doubles[1] = 4.0;
    // The count grows under the hold; the copy still holds two values.
    array.SetCount(10);
    // Writes back the two values the copy has, not the ten the array now counts; going by the new
    // count would read past the end of the copy.
    array.Release(reinterpret_cast<void**>(&doubles), eZozDouble);
    EXPECT_EQ(array.GetCount(), 10);
    EXPECT_EQ(array.GetAt(1), 4);
    EXPECT_EQ(array.GetAt(9), 0);
}

TEST(ZozLayerElementArrayConversion, UnsupportedTypeHandsOutNothing)
{
    IntArray array;
    Fill(array, {1});
    // Ints cannot be handed out as strings or references. The request gives null and must leave no
    // hold, or the array would stay in use with no pointer to release.
    EXPECT_EQ(array.GetLocked(A::eReadLock, eZozString), nullptr);
    EXPECT_EQ(array.GetLocked(A::eReadWriteLock, eZozReference), nullptr);
    EXPECT_FALSE(array.IsInUse());
}

TEST(ZozLayerElementArrayTyped, FallbacksAndZeroReads)
{
    ZozLayerElementArrayTemplate<ZozColor> colours(eZozDouble4);
    for (int i = 0; i < 3; ++i)
        colours.Add(ZozColor(0.5, 0.5, 0.5, 0.5));
    // Past the end GetAt gives a colour with all four parts zero, while operator[] falls back to
    // (1, 1, 1, 1). The two are not interchangeable for an index that may be out of range.
    ZozColor outside = colours.GetAt(5);
    EXPECT_EQ(outside.mRed + outside.mGreen + outside.mBlue + outside.mAlpha, 0.0);
    EXPECT_EQ(colours[7], ZozColor(1, 1, 1, 1));
    EXPECT_EQ(colours[1], ZozColor(0.5, 0.5, 0.5, 0.5));
}

TEST(ZozLayerElementArrayTyped, AssignmentCopiesOrRefuses)
{
    IntArray source;
    Fill(source, {4, 5, 6});
    IntArray copy;
    Fill(copy, {9});
    copy = source;
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetAt(2), 6);
    EXPECT_EQ(copy.GetStatus(), 0);

    // The template argument matches the source but the run-time type does not, and the assignment
    // goes by the latter and is refused.
    ZozLayerElementArrayTemplate<int> other(eZozDouble);
    other = source;
    EXPECT_EQ(other.GetStatus(), 1);
    double value = 1;
    // GetAt receives the address of this pointer and writes through it, so on the empty array it
    // is the double behind it that is zeroed.
    void* buffer = &value;
    other.ZozLayerElementArray::GetAt(0, &buffer, eZozUndefined);
    EXPECT_EQ(value, 0.0);
}

TEST(ZozLayerElementArrayTyped, AssignmentFromHeldArrays)
{
    // A source only being read copies whole (into a shorter and a longer array); one held for writing cannot be
    // read, and the copy comes out empty.
    IntArray source;
    Fill(source, {4, 5, 6, 7, 8});
    int* held = source.GetLocked(A::eReadLock);
    // One value means the target has to grow to five, nine means it has to shrink, and neither may
    // leave a -1 among the copied values.
    for (int before : {1, 9}) {
        IntArray copy;
        for (int i = 0; i < before; ++i)
            copy.Add(-1);
        copy = source;
        EXPECT_EQ(copy.GetStatus(), 0);
        ASSERT_EQ(copy.GetCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(copy.GetAt(i), 4 + i);
        EXPECT_EQ(copy.GetAt(6), 0);
    }
    // The read hold has to end first, since a write hold is refused while a reader is there.
    source.Release(&held);
    held = source.GetLocked(A::eWriteLock);
    IntArray blocked;
    Fill(blocked, {1, 2});
    blocked = source;
    // The target's own {1, 2} are gone too: a source that cannot be read empties the target
    // instead of leaving it as it was.
    EXPECT_EQ(blocked.GetCount(), 0);
    source.Release(&held);
}

TEST(ZozLayerElementArrayTyped, CopyToAndIsEqual)
{
    IntArray array;
    Fill(array, {1, 2, 3});
    ZozArray<int> out;
    array.CopyTo(out);
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[2], 3);
    // An array of another element type is not converted into: it stays empty and the status
    // reports the mismatch.
    ZozArray<double> wrong;
    array.CopyTo(wrong);
    EXPECT_EQ(wrong.GetCount(), 0);
    EXPECT_EQ(array.GetStatus(), 1);

    ZozLayerElementArrayTemplate<float> floats(eZozFloat);
    // These floats carry the bit patterns of the ints 1, 2 and 3. IsEqual still answers true, so
    // it compares the stored bytes and neither the value type nor the numeric values.
    float bits[3];
    int ints[3] = {1, 2, 3};
    std::memcpy(bits, ints, sizeof(bits));
    for (float f : bits)
        floats.Add(f);
    EXPECT_TRUE(array.IsEqual(floats));
    // One more element makes the counts differ, 3 against 4, although the first three still match.
    floats.Add(1.0f);
    EXPECT_FALSE(array.IsEqual(floats));
}

TEST(ZozLayerElementArrayTyped, ReferenceToNeedsTheWriteFlag)
{
    IntArray array;
    Fill(array, {1, 2});
    // Starts non-null so that the null afterwards must come from the refused call.
    void* out = &array;
    array.GetReferenceTo(0, &out, eZozInt);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(array.GetStatus(), 5);
    // Once the caller has the write flag, the same call gives the address of the element itself,
    // here the 2 at index 1.
    ASSERT_TRUE(array.ReadWriteLock());
    array.GetReferenceTo(1, &out, eZozInt);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*static_cast<int*>(out), 2);
    array.ReadWriteUnlock();
    // The pointer from GetReferenceTo added no hold of its own, so ending the lock is enough and
    // no Release is needed.
    EXPECT_FALSE(array.IsInUse());
}

} // namespace
