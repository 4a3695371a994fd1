/*
 * Checks the functions that size, allocate, free and compare values whose type is known only at
 * run time, as an EZozType. The first test pins the size table that the allocation test then uses
 * to scan fresh bytes for zero. Allocation comes in two forms: one returns a heap pointer, the
 * other fills a caller's word and goes to the heap only when the value does not fit. In both, a
 * value is released under the type it was made with, and a counting allocator shows that nothing
 * stays live.
 */
#include "zudavi/objects/zoztypes.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

TEST(ZozTypes, SizesAndComponentCounts)
{
    struct Case
    {
        int type;
        size_t size;
        int components;
    };
    // The types are plain ints so that the table can also hold invalid values. The valid range has
    // a gap: -17 has a size, while its neighbours -18 and -16 give 0. A component count of 0 does
    // not mean an invalid type, since types 18 to 23 have a size but no components.
    const Case kCases[] = {
        {-17, 4, 1},
        {0, 0, 0},
        {1, 1, 1},
        {2, 1, 1},
        {3, 2, 1},
        {4, 2, 1},
        {5, 4, 1},
        {6, 8, 1},
        {7, 8, 1},
        {8, 2, 1},
        {9, 1, 1},
        {10, 4, 1},
        {11, 4, 1},
        {12, 8, 1},
        {13, 16, 2},
        {14, 24, 3},
        {15, 32, 4},
        {16, 128, 16},
        {17, 4, 1},
        {18, 8, 0},
        {19, 8, 0},
        {20, 8, 0},
        {21, sizeof(ZozBlob), 0},
        {22, sizeof(ZozDistance), 0},
        {23, sizeof(ZozDateTime), 0},
        {-18, 0, 0},
        {-16, 0, 0},
        {-1, 0, 0},
        {24, 0, 0},
        {1 << 30, 0, 0},
        {-(1 << 30), 0, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ZozTypeSizeOf(EZozType(c.type)), c.size) << c.type;
        EXPECT_EQ(ZozTypeComponentCount(EZozType(c.type)), c.components) << c.type;
    }
}

TEST(ZozTypes, HeapValuesStartAtZero)
{
    ScopedCountingAllocator counter;
    for (int type = -20; type <= 25; ++type) {
        void* value = ZozTypeAllocate(EZozType(type));
        // Type 0 is inside the loop's range but has size 0, so it yields null like the invalid
        // values. The loop runs from -20 to 25 to cross both ends of the valid range.
        const bool valid = type == -17 || (type >= 1 && type <= 23);
        EXPECT_EQ(value != nullptr, valid) << type;
        if (!value) {
            EXPECT_FALSE(ZozTypeDeallocate(EZozType(type), value));
            continue;
        }
        // Strings, blobs and distances are checked through their own interface, because an empty
        // one need not be all zero bytes. The other types, date and time included, must be zero in
        // every byte that the size function reports.
        switch (type) {
        case eZozString:
            EXPECT_TRUE(static_cast<ZozString*>(value)->IsEmpty());
            break;
        case eZozBlob:
            EXPECT_EQ(static_cast<ZozBlob*>(value)->Size(), 0);
            break;
        case eZozDistance:
            EXPECT_EQ(*static_cast<ZozDistance*>(value), ZozDistance(0.0f, ZozSystemUnit::cm));
            break;
        default: {
            const unsigned char* bytes = static_cast<unsigned char*>(value);
            for (size_t i = 0; i < ZozTypeSizeOf(EZozType(type)); ++i)
                ASSERT_EQ(bytes[i], 0) << type << " byte " << i;
            break;
        }
        }
        EXPECT_TRUE(ZozTypeDeallocate(EZozType(type), value));
    }
    // Null is accepted for a valid type, while the same call with an invalid type returned false
    // above, so the result depends on the type and not on the pointer.
    EXPECT_TRUE(ZozTypeDeallocate(eZozString, nullptr));
    EXPECT_EQ(counter.Live(), 0);
}

TEST(ZozTypes, StorageWordHoldsValuesThatFit)
{
    ScopedCountingAllocator counter;
    void* word = nullptr;
    // The last argument is the room in bytes behind the word. It decides whether the word becomes
    // the value itself or a pointer to it.
    ASSERT_TRUE(ZozTypeAllocate(eZozString, word, 8));
    EXPECT_EQ(counter.Mallocs(), 0); // the string object lives in the word
    *reinterpret_cast<ZozString*>(&word) = "held inline";
    // The release gets the same room as the allocation, so that it reads the word the same way. It
    // must also give back whatever the assigned text allocated.
    EXPECT_TRUE(ZozTypeDeallocate(eZozString, word, 8));
    EXPECT_EQ(counter.Live(), 0);

    int mallocs = counter.Mallocs();
    // Three doubles take 24 bytes and the room is 8, so exactly one block is allocated. The count
    // is compared with a snapshot because the string assignment may have allocated too.
    ASSERT_TRUE(ZozTypeAllocate(eZozDouble3, word, 8));
    EXPECT_EQ(counter.Mallocs(), mallocs + 1);
    const double* doubles = static_cast<const double*>(word);
    EXPECT_EQ(doubles[0], 0.0);
    EXPECT_EQ(doubles[2], 0.0);
    EXPECT_TRUE(ZozTypeDeallocate(eZozDouble3, word, 8));
    EXPECT_EQ(counter.Live(), 0);

    ASSERT_TRUE(ZozTypeAllocate(eZozBlob, word, 8));
    static_cast<ZozBlob*>(word)->Assign("abc", 3);
    EXPECT_TRUE(ZozTypeDeallocate(eZozBlob, word, 8));
    EXPECT_EQ(counter.Live(), 0);

    EXPECT_FALSE(ZozTypeAllocate(eZozUndefined, word, 8));
    EXPECT_FALSE(ZozTypeAllocate(EZozType(-3), word, 8));
    EXPECT_FALSE(ZozTypeDeallocate(eZozUndefined, word, 8));

    // With 128 bytes of room even a matrix is made in place.
    union {
        void* mWord;
        double mDoubles[16];
    } room;
    // Filling the room with 0xFF first means that a zero in element 15, the last 8 of the 128
    // bytes, can only have been written by the allocation.
    std::memset(&room, 0xFF, sizeof room);
    mallocs = counter.Mallocs();
    ASSERT_TRUE(ZozTypeAllocate(eZozDouble4x4, room.mWord, sizeof room));
    EXPECT_EQ(room.mDoubles[15], 0.0);
    EXPECT_TRUE(ZozTypeDeallocate(eZozDouble4x4, room.mWord, sizeof room));
    EXPECT_EQ(counter.Mallocs(), mallocs);
}

TEST(ZozTypes, Compare)
{
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    int a = 5, b = 5, c = 6;
    EXPECT_TRUE(ZozTypeCompare(&a, &b, eZozInt));
    EXPECT_TRUE(ZozTypeCompare(&a, &b, eZozEnumStringList));
    EXPECT_FALSE(ZozTypeCompare(&a, &c, eZozEnum));
    // Both arguments are the same address, so a false result shows that the values are compared
    // and not the pointers: a NaN is not equal to itself.
    EXPECT_FALSE(ZozTypeCompare(&nanF, &nanF, eZozFloat));
    EXPECT_FALSE(ZozTypeCompare(&nanD, &nanD, eZozDouble));
    const float zero = 0.0f, minusZero = -0.0f;
    EXPECT_TRUE(ZozTypeCompare(&zero, &minusZero, eZozFloat));
    const ZozHalfFloat halfZero(0.0f), halfMinusZero(-0.0f), halfNaN(nanF);
    // Half floats give the opposite answers to floats here: 0 and -0 differ in their sign bit, and
    // a NaN matches its own bit pattern.
    EXPECT_FALSE(ZozTypeCompare(&halfZero, &halfMinusZero, eZozHalfFloat));
    EXPECT_TRUE(ZozTypeCompare(&halfNaN, &halfNaN, eZozHalfFloat)); // by bits
    void* ref = &a;
    // References and undefined or unknown types compare as false even with themselves, so false
    // does not prove that two values differ.
    EXPECT_FALSE(ZozTypeCompare(&ref, &ref, eZozReference));
    EXPECT_FALSE(ZozTypeCompare(&a, &a, eZozUndefined));
    EXPECT_FALSE(ZozTypeCompare(&a, &a, EZozType(-5)));

    const ZozDouble3 v1(1, 2, 3), v2(1, 2, 3), v3(1, 2, 4);
    EXPECT_TRUE(ZozTypeCompare(&v1, &v2, eZozDouble3));
    EXPECT_FALSE(ZozTypeCompare(&v1, &v3, eZozDouble3));
    const ZozString s1("abc"), s2("abc"), s3("abd");
    EXPECT_TRUE(ZozTypeCompare(&s1, &s2, eZozString));
    EXPECT_FALSE(ZozTypeCompare(&s1, &s3, eZozString));
    const ZozBlob b1("ab", 2), b2("ab", 2), b3("abc", 3);
    EXPECT_TRUE(ZozTypeCompare(&b1, &b2, eZozBlob));
    EXPECT_FALSE(ZozTypeCompare(&b1, &b3, eZozBlob));
    const ZozTime t1(7), t2(7);
    EXPECT_TRUE(ZozTypeCompare(&t1, &t2, eZozTime));
    // The distances d1 and d3 have the same number and differ only in unit, so the unit must take
    // part in the comparison.
    const ZozDistance d1(1.0f, "m"), d2(1.0f, "m"), d3(1.0f, "cm");
    EXPECT_TRUE(ZozTypeCompare(&d1, &d2, eZozDistance));
    EXPECT_FALSE(ZozTypeCompare(&d1, &d3, eZozDistance));
    const ZozDateTime dt1(1, 1, 2000, 0, 0, 0, 0), dt2(1, 1, 2000, 0, 0, 0, 1);
    EXPECT_TRUE(ZozTypeCompare(&dt1, &dt1, eZozDateTime));
    EXPECT_FALSE(ZozTypeCompare(&dt1, &dt2, eZozDateTime));
}
