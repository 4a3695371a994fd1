/*
 * Tests the red-black tree behind ZozMap and ZozSet, its two allocators, and the simple and object
 * maps. The helpers climb from the minimum record to the root and read the records' links and
 * colours directly, so IsValidTree can check the invariants and ShapeOf can print a tree as text
 * for comparison. Random runs are matched against std::map, and the allocation tests count or fail
 * mallocs through hooks that are in force while a ScopedCountingAllocator lives. Records keep
 * their addresses until they are removed, which several tests rely on when they hold record
 * pointers.
 */
#include "zudavi/base/zozmap.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozstring.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

namespace {

typedef ZozMap<int, int> IntMap;
typedef IntMap::RecordType IntRecord;

// Climbs the parent links until a record has none; null in, as from the minimum of an empty map,
// gives null out.
template <typename RECORD> const RECORD* RootOf(const RECORD* record)
{
    while (record && record->mParent)
        record = record->mParent;
    return record;
}

// A missing child counts as black, so callers can pass child links without testing them first.
template <typename RECORD> bool IsBlack(const RECORD* record)
{
    return !record || record->mColor == RECORD::eBlack;
}

// Black records on every path down to a missing child, or -1 after recording a fault.
template <typename RECORD> int CheckSubtree(const RECORD* record, const RECORD* parent, std::string& fault)
{
    // A missing child adds one to the black count, so a lone black record answers 1 + 1 = 2.
    if (!record)
        return 1;
    // A broken rule is written to fault and the walk goes on, so the text holds the last fault
    // found; an empty text means that none was.
    if (record->mParent != parent)
        fault = "parent link";
    if (record->mColor > 1 || record->mUnused != 0)
        fault = "colour word";
    if (!IsBlack(record) && parent && !IsBlack(parent))
        fault = "red record with a red child";
    int left = CheckSubtree(record->mLeft, record, fault);
    int right = CheckSubtree(record->mRight, record, fault);
    // Once both sides are known to agree, the left count can stand for either of them in the
    // result.
    if (left != right)
        fault = "unequal black heights";
    return left + (IsBlack(record) ? 1 : 0);
}

// Every red-black invariant, the in-order walk and the size.
template <typename MAP>::testing::AssertionResult IsValidTree(const MAP& map)
{
    // Everything starts from the minimum, whose parent links lead to the root, so an empty map
    // passes with a null root and a walk of no records.
    auto root = RootOf(map.Minimum());
    if (root && !IsBlack(root))
        return ::testing::AssertionFailure() << "red root";
    std::string fault;
    // The null parent is cast to the root's pointer type because a template parameter cannot be
    // deduced from a plain nullptr; it also demands that the root has no parent.
    CheckSubtree(root, decltype(root)(nullptr), fault);
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    int count = 0;
    for (auto record = map.Minimum(); record; record = record->Successor(), ++count) {
        auto next = record->Successor();
        // Strictly less, so the walk rejects equal neighbours as well as keys out of order.
        if (next && !(record->GetKey() < next->GetKey()))
            return ::testing::AssertionFailure() << "in-order walk not increasing at " << record->GetKey();
    }
    if (count != map.GetSize())
        return ::testing::AssertionFailure() << "walk visits " << count << " records, size is " << map.GetSize();
    return ::testing::AssertionSuccess();
}

// Prints left subtree, key, colour and right subtree inside one pair of brackets. A black 2 with a
// black 1 on its left and a red 3 on its right reads "((1B)2B(3R))", so equal texts mean equal
// links, keys and colours.
template <typename RECORD> std::string Shape(const RECORD* record)
{
    if (!record)
        return "";
    return "(" + Shape(record->mLeft) + std::to_string(record->GetKey()) + (IsBlack(record) ? "B" : "R") +
           Shape(record->mRight) + ")";
}

template <typename MAP> std::string ShapeOf(const MAP& map)
{
    return Shape(RootOf(map.Minimum()));
}

// Counts records and not links on the longest path: 0 for an empty tree, 1 for a single record.
template <typename RECORD> int Height(const RECORD* record)
{
    return record ? 1 + std::max(Height(record->mLeft), Height(record->mRight)) : 0;
}

template <typename MAP> std::vector<int> Keys(const MAP& map)
{
    std::vector<int> keys;
    for (auto record = map.Minimum(); record; record = record->Successor())
        keys.push_back(record->GetKey());
    return keys;
}

// The starting tree of many tests: keys 1 to 7 inserted in rising order, each with ten times the
// key as its value.
IntMap MakeSeven()
{
    IntMap map;
    for (int key = 1; key <= 7; ++key)
        map.Insert(key, key * 10);
    return map;
}

} // namespace

TEST(ZozRedBlackTree, IncreasingInsertsGiveTheBalancedShape)
{
    IntMap map = MakeSeven();
    EXPECT_TRUE(IsValidTree(map));
    // Inserting 3, 5 and 7 each rotates, and 4 and 6 only recolour, which leaves 2 at the root.
    // The longest path is 2, 4, 6 and then 5 or 7, hence the height of 4.
    EXPECT_EQ(ShapeOf(map), "((1B)2B((3B)4R((5R)6B(7R))))");
    EXPECT_LE(Height(RootOf(map.Minimum())), 4);

    IntRecord* four = map.Find(4);
    // Inserting a present key answers the existing record with false and drops the new value, so
    // 40 stays and 99 is lost.
    ZozPair<IntRecord*, bool> again = map.Insert(4, 99);
    EXPECT_EQ(again.mFirst, four);
    EXPECT_FALSE(again.mSecond);
    EXPECT_EQ(four->GetValue(), 40);
    EXPECT_EQ(map.GetSize(), 7);
}

TEST(ZozRedBlackTree, RemovalShapes)
{
    struct Case
    {
        int key;
        const char* shape;
    };
    // Each case starts from a fresh tree of seven, "((1B)2B((3B)4R((5R)6B(7R))))", so the shapes
    // do not depend on one another. Removing 3, for example, rotates 6 above 4: 6 takes over the
    // red of 4, 4 and 7 turn black, and the red 5 moves under 4.
    const Case kCases[] = {
        {2, "((1B)3B((4B(5R))6R(7B)))"}, // two children: the successor record takes the place
        {1, "((2B(3R))4B((5R)6B(7R)))"}, // red sibling rotated up first
        {3, "((1B)2B((4B(5R))6R(7B)))"}, // far nephew red: one rotation at the parent
        {7, "((1B)2B((3B)4R((5R)6B)))"}, // red leaf: no rebalancing
    };
    for (const Case& c : kCases) {
        IntMap map = MakeSeven();
        // The addresses are taken before the removal, to show afterwards that a removal relinks
        // records and does not copy keys or values between them.
        std::map<int, IntRecord*> records;
        for (int key = 1; key <= 7; ++key)
            records[key] = map.Find(key);
        EXPECT_TRUE(map.Remove(c.key));
        EXPECT_FALSE(map.Remove(c.key));
        EXPECT_EQ(ShapeOf(map), c.shape) << c.key;
        EXPECT_TRUE(IsValidTree(map)) << c.key;
        // Records never move: every other pointer still names its key.
        for (auto& [key, record] : records) {
            if (key == c.key)
                continue;
            EXPECT_EQ(map.Find(key), record) << key;
            EXPECT_EQ(record->GetValue(), key * 10);
        }
    }
}

TEST(ZozRedBlackTree, RandomInsertsAndRemovalsKeepTheInvariants)
{
    // A fixed seed repeats the same steps on every run, so the step number in a failure message
    // can be reached again.
    std::mt19937 random(20240611u);
    IntMap map;
    std::map<int, IntRecord*> reference;
    for (int step = 0; step < 4000; ++step) {
        // Only 300 different keys over 4000 steps, with about three inserts to two removals, so
        // that present and absent keys both come up often in either branch.
        int key = int(random() % 300);
        if (random() % 5 < 3) {
            ZozPair<IntRecord*, bool> result = map.Insert(key, -key);
            bool isNew = reference.find(key) == reference.end();
            ASSERT_EQ(result.mSecond, isNew) << step;
            if (isNew)
                reference[key] = result.mFirst;
            // For a present key this compares with the address stored at its first insertion, so
            // it also shows that the record has not moved since.
            ASSERT_EQ(result.mFirst, reference[key]);
        } else {
            // erase answers how many entries went, 0 or 1, so Remove must say true exactly when
            // the key was there.
            ASSERT_EQ(map.Remove(key), reference.erase(key) == 1) << step;
        }
        ASSERT_TRUE(IsValidTree(map)) << "step " << step;
        ASSERT_EQ(map.GetSize(), int(reference.size()));
    }
    for (auto& [key, record] : reference)
        ASSERT_EQ(map.Find(key), record);

    std::vector<int> keys;
    for (auto& entry : reference)
        keys.push_back(entry.first);
    // Emptying the tree in shuffled order takes the removals through small trees too, down to the
    // last record, with a check after each one.
    std::shuffle(keys.begin(), keys.end(), random);
    for (int key : keys) {
        ASSERT_TRUE(map.Remove(key));
        ASSERT_TRUE(IsValidTree(map));
    }
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_EQ(map.Minimum(), nullptr);
    EXPECT_TRUE(map.Empty());
}

// An insert above the maximum record gives the tree a plain insert of the same key gives, shape and colours
// alike, whatever removals came before.
TEST(ZozRedBlackTree, InsertAboveMaximumMatchesInsert)
{
    std::mt19937 random(20261221u);
    IntMap plain;
    IntMap above;
    int next = 0;
    for (int step = 0; step < 1000; ++step) {
        if (random() % 3 != 0 || plain.Empty()) {
            // next only grows, by 1 to 3 a time, and is not lowered by removals, so it is above
            // every key in the map. InsertAboveMaximum needs that, since it is handed the maximum
            // record to insert above.
            next += 1 + int(random() % 3);
            plain.Insert(next, -next);
            IntRecord* record = above.InsertAboveMaximum(above.Maximum(), next, -next);
            ASSERT_EQ(record->GetKey(), next);
            ASSERT_EQ(record->GetValue(), -next);
            ASSERT_EQ(above.Find(next), record);
        } else {
            // Both maps lose the same key, so any later difference in shape can only come from the
            // way a key was inserted.
            const std::vector<int> keys = Keys(plain);
            const int key = keys[random() % keys.size()];
            ASSERT_TRUE(plain.Remove(key));
            ASSERT_TRUE(above.Remove(key));
        }
        ASSERT_TRUE(IsValidTree(above)) << "step " << step;
        ASSERT_EQ(ShapeOf(above), ShapeOf(plain)) << "step " << step;
        ASSERT_EQ(above.GetSize(), plain.GetSize());
    }
    IntMap empty;
    // In an empty map there is no maximum record, and null takes its place.
    IntRecord* first = empty.InsertAboveMaximum(nullptr, 5, 50);
    EXPECT_EQ(empty.Minimum(), first);
    EXPECT_EQ(empty.Maximum(), first);
    EXPECT_TRUE(IsValidTree(empty));
}

TEST(ZozRedBlackTree, CopiesKeepShapeAndAreIndependent)
{
    std::mt19937 random(7u);
    IntMap source;
    for (int i = 0; i < 200; ++i)
        source.Insert(int(random() % 1000), i);
    // Removals after the inserts give a shape that inserting the surviving keys in order need not
    // produce, so a copy has to take over links and colours.
    for (int i = 0; i < 80; ++i)
        source.Remove(int(random() % 1000));
    const std::string shape = ShapeOf(source);

    IntMap copy(source);
    // This target already holds seven records, which the assignment has to replace and not merge
    // with the new ones.
    IntMap assigned = MakeSeven();
    assigned = source;
    for (IntMap* target : {&copy, &assigned}) {
        EXPECT_EQ(ShapeOf(*target), shape);
        EXPECT_EQ(target->GetSize(), source.GetSize());
        EXPECT_TRUE(IsValidTree(*target));
        for (auto record = source.Minimum(); record; record = record->Successor()) {
            auto twin = target->Find(record->GetKey());
            ASSERT_NE(twin, nullptr);
            EXPECT_NE(twin, record);
            EXPECT_EQ(twin->GetValue(), record->GetValue());
        }
        // Clearing a target must leave the source alone; its shape is compared again after the
        // loop.
        target->Clear();
    }
    EXPECT_EQ(ShapeOf(source), shape);
    assigned = assigned;
    IntMap empty;
    IntMap emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Minimum(), nullptr);

    ZozMap<int, int, ZozLessCompare<int>, ZozHungryAllocator> pooled;
    for (int key : Keys(source))
        pooled.Insert(key, key);
    // Removing the fourth smallest key leaves a hole among the allocator's slots, and the copy
    // must still come out with the same shape.
    pooled.Remove(Keys(source)[3]);
    ZozMap<int, int, ZozLessCompare<int>, ZozHungryAllocator> pooledCopy(pooled);
    EXPECT_EQ(ShapeOf(pooledCopy), ShapeOf(pooled));
}

TEST(ZozRedBlackTree, FailedAllocationChangesNothing)
{
    IntMap map = MakeSeven();
    {
        // The inner scope limits the failing hooks to the three throwing calls; the map is built
        // before them and examined after them.
        ScopedCountingAllocator hooks;
        hooks.FailAll(true);
        EXPECT_THROW(map.Insert(8, 80), std::bad_alloc);
        EXPECT_THROW(map[9], std::bad_alloc);
        EXPECT_THROW(IntMap copy(map), std::bad_alloc);
    }
    EXPECT_EQ(map.GetSize(), 7);
    EXPECT_EQ(ShapeOf(map), "((1B)2B((3B)4R((5R)6B(7R))))");
}

namespace {
// How many more mallocs succeed. Testing before counting down means that a value of 4 lets four
// calls through and fails the fifth.
int gsAllowedMallocs = 0;
void* FailAfterSomeMallocs(size_t size)
{
    if (gsAllowedMallocs-- <= 0)
        return nullptr;
    return zudavi_test::AllocCounters::CountingMalloc(size);
}
} // namespace

TEST(ZozRedBlackTree, CopyFailingHalfwayReleasesWhatItMade)
{
    IntMap map = MakeSeven();
    IntMap target;
    target.Insert(100, 1);
    ScopedCountingAllocator hooks;
    // Set after the hooks are in place, so it replaces their handler; the mallocs it allows still
    // go through CountingMalloc and are counted.
    ZozSetMallocHandler(&FailAfterSomeMallocs);
    // Four mallocs are fewer than a copy of seven records needs, so the constructor throws partway
    // and has to free what it has built.
    gsAllowedMallocs = 4;
    EXPECT_THROW(IntMap copy(map), std::bad_alloc);
    gsAllowedMallocs = 3;
    // The assignment drops the target's own record before it copies, so a failure leaves the
    // target empty and does not bring back the key 100.
    EXPECT_THROW(target = map, std::bad_alloc);
    EXPECT_EQ(target.GetSize(), 0);
    EXPECT_EQ(target.Minimum(), nullptr);
    EXPECT_EQ(hooks.Live(), -1); // only the record of 100, made before the hooks, was freed
}

TEST(ZozMap, IndexInsertsOnlyAbsentKeys)
{
    IntMap map = MakeSeven();
    map[3] = 33;
    EXPECT_EQ(map.GetSize(), 7);
    EXPECT_EQ(map.Find(3)->GetValue(), 33);
    // Reading an absent key through the index inserts it with a zero value, and so the size grows
    // to 8.
    EXPECT_EQ(map[8], 0);
    EXPECT_EQ(map.GetSize(), 8);
    EXPECT_TRUE(IsValidTree(map));
    const IntMap& constant = map;
    EXPECT_EQ(constant.Find(8)->GetValue(), 0);
    EXPECT_EQ(constant.Find(42), nullptr);
}

TEST(ZozMap, UpperBoundMinimumMaximum)
{
    IntMap map;
    for (int key : {10, 20, 30, 40})
        map.Insert(key, key);
    struct Case
    {
        int key;
        int expected;
    }; // 0 for none
    // The answer is the first key strictly above the one asked for, so 10 gives 20 and not 10, and
    // nothing lies above 40.
    const Case kCases[] = {{5, 10}, {10, 20}, {15, 20}, {39, 40}, {40, 0}, {99, 0}};
    for (const Case& c : kCases) {
        const IntRecord* bound = map.UpperBound(c.key);
        EXPECT_EQ(bound ? bound->GetKey() : 0, c.expected) << c.key;
    }
    EXPECT_EQ(map.Minimum()->GetKey(), 10);
    EXPECT_EQ(map.Maximum()->GetKey(), 40);
    EXPECT_EQ(IntMap().UpperBound(1), nullptr);
    EXPECT_EQ(IntMap().Maximum(), nullptr);
}

TEST(ZozMap, IteratesInKeyOrderAndSurvivesRemovingOtherRecords)
{
    IntMap map;
    for (int key : {5, 3, 8, 1, 4, 7, 9})
        map.Insert(key, key * 2);
    std::vector<int> seen;
    // The loop steps after its body, so removing 8 while standing on 5 makes the next step reach 7
    // and then 9. The record the iterator stands on must stay, since the step starts from it.
    for (IntMap::Iterator it = map.Begin(); it != map.End(); ++it) {
        seen.push_back(it->mFirst);
        it->mSecond += 1;
        if (it->mFirst == 4)
            map.Remove(1); // behind the walk
        if (it->mFirst == 5)
            map.Remove(8); // ahead of the walk
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4, 5, 7, 9}));
    const IntMap& constant = map;
    std::vector<int> values;
    for (IntMap::ConstIterator it = constant.Begin(); it != constant.End(); ++it)
        values.push_back((*it).mSecond);
    // Twice the key plus the one added during the first walk: 3 gives 7 and 9 gives 19. Key 1 was
    // visited but has since been removed.
    EXPECT_EQ(values, (std::vector<int>{7, 9, 11, 15, 19}));
}

TEST(ZozMap, StringKeysNoCaseKeepTheFirstEntry)
{
    ZozMap<ZozString, int, ZozStringCompareNoCase> map;
    EXPECT_TRUE(map.Insert("Abc", 1).mSecond);
    ZozPair<ZozMap<ZozString, int, ZozStringCompareNoCase>::RecordType*, bool> again = map.Insert("aBC", 2);
    EXPECT_FALSE(again.mSecond);
    EXPECT_EQ(map.GetSize(), 1);
    EXPECT_STREQ(again.mFirst->GetKey(), "Abc");
    EXPECT_EQ(again.mFirst->GetValue(), 1);
    EXPECT_EQ(map.Find("ABC"), again.mFirst);

    // strcmp order puts upper case first; the case-blind order does not.
    const char* kWords[] = {"beta", "Alpha", "alpha", "Gamma"};
    // The same four words go into three orders. Under the case-blind one "alpha" equals "Alpha"
    // and is not added, which leaves three words with the first spelling kept.
    ZozSet<ZozString, ZozStringCompare> exact;
    ZozSet<ZozString> less;
    ZozSet<ZozString, ZozStringCompareNoCase> blind;
    for (const char* word : kWords) {
        exact.Insert(word);
        less.Insert(word);
        blind.Insert(word);
    }
    std::string exactOrder;
    std::string lessOrder;
    std::string blindOrder;
    for (auto it = exact.Begin(); it != exact.End(); ++it)
        exactOrder += std::string(*it) + " ";
    for (auto it = less.Begin(); it != less.End(); ++it)
        lessOrder += std::string(*it) + " ";
    for (auto it = blind.Begin(); it != blind.End(); ++it)
        blindOrder += std::string(*it) + " ";
    EXPECT_EQ(exactOrder, "Alpha Gamma alpha beta ");
    EXPECT_EQ(lessOrder, exactOrder);
    EXPECT_EQ(blindOrder, "Alpha beta Gamma ");
}

TEST(ZozMap, StringPayloadsAreConstructedAndDestroyed)
{
    ScopedCountingAllocator hooks;
    {
        ZozMap<ZozString, ZozString, ZozStringCompare> map;
        for (int i = 0; i < 50; ++i)
            map.Insert(ZozString("key") + i, ZozString("value") + i);
        // Removes key0, key3 and so on up to key48. key7 stays for the copy checks below, and key0
        // is gone, so indexing it inserts an empty string.
        for (int i = 0; i < 50; i += 3)
            EXPECT_TRUE(map.Remove(ZozString("key") + i));
        ZozMap<ZozString, ZozString, ZozStringCompare> copy(map);
        EXPECT_STREQ(copy.Find("key7")->GetValue(), "value7");
        copy.Find("key7")->GetValue() = "changed";
        EXPECT_STREQ(map.Find("key7")->GetValue(), "value7");
        EXPECT_STREQ(map["key0"], "");
        // Assigning over a filled map must also destroy its old strings, "changed" among them, or
        // the live count after the scope would not return to zero.
        copy = map;
        EXPECT_TRUE(IsValidTree(copy));
    }
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozMap, CharPtrKeysCompareByText)
{
    // Two arrays with the same text at different addresses: a comparison of pointers would keep
    // both as keys. The map stores the pointers, so the arrays have to outlive it.
    char first[] = "beta";
    char second[] = "beta";
    ZozMap<const char*, int, ZozCharPtrCompare> map;
    EXPECT_TRUE(map.Insert(first, 1).mSecond);
    EXPECT_FALSE(map.Insert(second, 2).mSecond);
    map.Insert("alpha", 3);
    EXPECT_EQ(map.Find(second)->GetValue(), 1);
    EXPECT_EQ(map.Minimum()->GetValue(), 3);
}

TEST(ZozMap, ClassIdsOrderByRecordAddress)
{
    struct Info
    {
        int mUnused;
    };
    struct ClassId
    {
        const Info* mInfo;
    };
    // Elements of one array have rising addresses, which makes the expected order certain. Index 0
    // is inserted twice and counts once.
    Info infos[3];
    ZozSet<ClassId, ZozClassIdCompare> set;
    for (int i : {2, 0, 1, 0})
        set.Insert(ClassId{&infos[i]});
    EXPECT_EQ(set.GetSize(), 3);
    EXPECT_EQ(set.Minimum()->GetKey().mInfo, &infos[0]);
    EXPECT_EQ(set.Maximum()->GetKey().mInfo, &infos[2]);
}

TEST(ZozMap, LessCompare)
{
    // Builds a three-way answer of -1, 0 or 1 for types that offer an ordering by less-than.
    ZozLessCompare<int> compare;
    EXPECT_EQ(compare(1, 2), -1);
    EXPECT_EQ(compare(2, 1), 1);
    EXPECT_EQ(compare(2, 2), 0);
}

namespace {
struct Owned
{
    // Shared by every Owned object, so the test sets it to zero before it counts.
    static inline int sDestroyed = 0;
    ~Owned() { ++sDestroyed; }
};
} // namespace

TEST(ZozMap, MapDeleteDestroysEveryValue)
{
    ScopedCountingAllocator hooks;
    Owned::sDestroyed = 0;
    ZozMap<int, Owned*> map;
    for (int key = 0; key < 5; ++key)
        map.Insert(key, ZozNew<Owned>());
    ZozMapDelete(map);
    EXPECT_EQ(Owned::sDestroyed, 5);
    EXPECT_TRUE(map.Empty());
    // Read while the map is still in scope, so the deletion has to free the values and the map's
    // records, without waiting for the map's destructor.
    EXPECT_EQ(hooks.Live(), 0);
}

// Each block costs two mallocs, a descriptor and a slot area, so the malloc counts here are twice
// the block counts. A new block comes only when no slot is free, and its size follows from the
// slots already held.
TEST(ZozHungryAllocator, BlocksHoldAnEighthOfTheSlotsSoFar)
{
    typedef ZozMap<int, int, ZozLessCompare<int>, ZozHungryAllocator> PooledMap;
    ScopedCountingAllocator hooks;
    {
        PooledMap reserved;
        reserved.Reserve(32);
        EXPECT_EQ(hooks.Mallocs(), 2); // descriptor and slot area
        for (int key = 0; key < 32; ++key)
            reserved.Insert(key, key);
        EXPECT_EQ(hooks.Mallocs(), 2);
        reserved.Insert(32, 32); // a block of 32 / 8 = 4 slots
        EXPECT_EQ(hooks.Mallocs(), 4);
        for (int key = 33; key < 36; ++key)
            reserved.Insert(key, key);
        EXPECT_EQ(hooks.Mallocs(), 4);
        // A removed record's slot takes the next record; nothing is freed until the map goes.
        reserved.Remove(0);
        reserved.Insert(-1, -1);
        EXPECT_EQ(hooks.Mallocs(), 4);
        // Key 0 went earlier, so this removes the 35 keys from 1 to 35 and leaves only -1, in one
        // of the 36 slots.
        for (int key = 0; key < 36; ++key)
            reserved.Remove(key);
        for (int key = 100; key < 135; ++key) // into the 35 slots freed
            reserved.Insert(key, key);
        EXPECT_EQ(hooks.Mallocs(), 4);
        reserved.Insert(135, 135); // every slot taken again: a new block
        EXPECT_EQ(hooks.Mallocs(), 6);
        EXPECT_EQ(hooks.Frees(), 0);
        EXPECT_EQ(reserved.GetSize(), 37);
        EXPECT_TRUE(IsValidTree(reserved));
        for (int key = 100; key <= 135; ++key) {
            ASSERT_NE(reserved.Find(key), nullptr) << key;
            EXPECT_EQ(reserved.Find(key)->GetValue(), key);
        }
        EXPECT_EQ(reserved.Find(-1)->GetValue(), -1);
    }
    EXPECT_EQ(hooks.Live(), 0);

    // Unreserved: four blocks of 2 slots, then blocks of 1 slot while 8 to 15 are held.
    struct Case
    {
        int inserts;
        int blocks;
    };
    // Eight inserts fill four blocks of 2. The next eight take a block each, giving 12 blocks at
    // 16, and from 16 slots an eighth is 2, so 17 and 18 share the thirteenth block.
    const Case kCases[] = {{1, 1}, {2, 1}, {3, 2}, {8, 4}, {9, 5}, {16, 12}, {17, 13}, {18, 13}};
    for (const Case& c : kCases) {
        int before = hooks.Mallocs();
        {
            PooledMap map;
            for (int key = 0; key < c.inserts; ++key)
                map.Insert(key, key);
            EXPECT_EQ(hooks.Mallocs() - before, 2 * c.blocks) << c.inserts;
        }
        EXPECT_EQ(hooks.Live(), 0);
    }
}

// A block over the owner's storage counts as reserved slots for the growth rule, yet is neither allocated nor freed.
TEST(ZozHungryAllocator, KeptBlockServesFirstAndIsNotFreed)
{
    typedef ZozMap<int, int, ZozLessCompare<int>, ZozHungryAllocator> PooledMap;
    // Aligned for the record type because records are built directly in these bytes. Declared
    // before the map, the storage also outlives it, as the records need.
    alignas(PooledMap::RecordType) unsigned char storage[32 * sizeof(PooledMap::RecordType)];
    const unsigned char* begin = storage;
    const unsigned char* end = storage + sizeof storage;
    ScopedCountingAllocator hooks;
    {
        PooledMap map;
        map.ReserveIn(storage, 32);
        map.ReserveIn(storage, 32); // a second call keeps the first block
        for (int key = 0; key < 32; ++key) {
            const unsigned char* record = reinterpret_cast<const unsigned char*>(map.Insert(key, key).mFirst);
            EXPECT_TRUE(record >= begin && record < end) << key;
        }
        EXPECT_EQ(hooks.Mallocs(), 0);
        map.Insert(32, 32); // a block of 32 / 8 = 4 slots
        EXPECT_EQ(hooks.Mallocs(), 2);
        for (int key = 33; key < 37; ++key)
            map.Insert(key, key); // 4 more, then a block of 36 / 8 = 4
        EXPECT_EQ(hooks.Mallocs(), 4);
        EXPECT_TRUE(IsValidTree(map));
        EXPECT_EQ(map.GetSize(), 37);
    }
    // Two blocks of two mallocs each; the kept storage is not among the frees.
    EXPECT_EQ(hooks.Frees(), 4);
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozSet, UnionIntersectEquality)
{
    typedef ZozSet<int> IntSet;
    IntSet a;
    IntSet b;
    for (int key : {1, 2, 3})
        a.Insert(key);
    for (int key : {4, 3, 2})
        b.Insert(key);
    // Key 1 is only in a and 4 only in b, so the union has both and the intersection neither. The
    // results are new sets, and a is compared and walked unchanged below.
    EXPECT_EQ(Keys(a.Union(b)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Keys(a.Intersect(b)), (std::vector<int>{2, 3}));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == a);

    IntSet reversed;
    for (int key : {3, 2, 1})
        reversed.Insert(key);
    // Equality goes by the keys and not by the order of insertion, and one extra key is enough to
    // break it.
    EXPECT_TRUE(reversed == a);
    reversed.Insert(5);
    EXPECT_FALSE(reversed == a);

    std::vector<int> walked;
    for (IntSet::Iterator it = a.Begin(); it != a.End(); ++it)
        walked.push_back(*it);
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.Find(2)->GetValue(), 2);
    EXPECT_TRUE(a.Remove(2));
    EXPECT_EQ(a.Find(2), nullptr);
    EXPECT_TRUE(IsValidTree(a));
}

TEST(ZozSimpleMap, RecordsAndValueSearch)
{
    ZozSimpleMap<int, char> map;
    for (auto [key, value] : std::initializer_list<std::pair<int, char>>{{5, 'x'}, {2, 'y'}, {9, 'x'}, {7, 'x'}})
        map.Add(key, value);
    // Adding a present key answers the old record, so 'y' stays and the count remains 4.
    EXPECT_EQ(map.Add(2, 'z')->GetValue(), 'y');
    EXPECT_EQ(map.GetCount(), 4);
    // Find is chosen by argument type: a char searches the values by walking the records, an int
    // looks up the key.
    EXPECT_EQ(map.Find('x')->GetKey(), 5); // first in key order, not first added
    EXPECT_EQ(map.Find('q'), nullptr);
    EXPECT_EQ(map.Find(9)->GetValue(), 'x');

    std::vector<int> keys;
    for (ZozSimpleMap<int, char>::Iterator it = map.GetFirst(); it; it = map.GetNext(it))
        keys.push_back(it->GetKey());
    EXPECT_EQ(keys, (std::vector<int>{2, 5, 7, 9}));
    EXPECT_EQ(map.GetNext(nullptr), nullptr);

    // Remove takes a record and not a key, and null is accepted and removes nothing. With 5 gone,
    // 7 is the first key that holds 'x'.
    map.Remove(map.Find(5));
    map.Remove(nullptr);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.Find('x')->GetKey(), 7);
    map.Clear();
    EXPECT_EQ(map.GetFirst(), nullptr);
}

TEST(ZozObjectMap, GetAnswersTheRecordsObject)
{
    ZozObjectMap<int> map;
    int storage[2];
    ZozObject* object = reinterpret_cast<ZozObject*>(&storage[0]); // never dereferenced
    ZozObjectMap<int>::RecordType* record = map.Add(1, object);
    EXPECT_EQ(map.Get(record), object);
    EXPECT_EQ(map.Get(nullptr), nullptr);
    // Searching by object goes by the pointer value, so an address that names no real object is
    // enough here.
    EXPECT_EQ(map.Find(object), record);
}
