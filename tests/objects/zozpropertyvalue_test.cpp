#include "zudavi/objects/zozpropertyvalue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozsharedblock.h"

using namespace zudavi;
using zudavi_test::ScopedCountingAllocator;

typedef ZozVectorTemplate4<ZozVectorTemplate4<double>> Matrix;

TEST(ZozPropertyValue, SmallValuesLiveInline)
{
    const ZozString text("inline");
    ZozString out;
    ScopedCountingAllocator counter;
    ZozPropertyValue* value = ZozPropertyValue::Create(&text, eZozString);
    EXPECT_EQ(counter.Mallocs(), 2); // the value object and the string's own buffer, no block
    EXPECT_TRUE(value->Get(&out, eZozString));
    EXPECT_EQ(out, "inline");
    EXPECT_EQ(value->GetSizeOf(), 8u);
    EXPECT_EQ(value->GetComponentCount(), 0);
    value->Destroy();
    EXPECT_EQ(counter.Frees(), 2);

    const double number = 2.9;
    value = ZozPropertyValue::Create(&number, eZozDouble);
    EXPECT_EQ(counter.Mallocs(), 4);
    int asInt = 0;
    EXPECT_TRUE(value->Get(&asInt, eZozInt));
    EXPECT_EQ(asInt, 2);
    value->Destroy();
}

TEST(ZozPropertyValue, LargeValuesHaveTheirOwnBlock)
{
    ScopedCountingAllocator counter;
    Matrix m;
    m[0][0] = 3;
    m[3][3] = 4;
    ZozPropertyValue* value = ZozPropertyValue::Create(&m, eZozDouble4x4);
    EXPECT_EQ(counter.Mallocs(), 2);
    EXPECT_EQ(value->GetSizeOf(), 128u);
    EXPECT_EQ(value->GetComponentCount(), 16);
    Matrix out;
    EXPECT_TRUE(value->Get(&out, eZozDouble4x4));
    EXPECT_EQ(out[0][0], 3);
    EXPECT_EQ(out[3][3], 4);
    double first = 0;
    EXPECT_TRUE(value->Set(&first, eZozDouble) == false); // a double does not convert to a matrix
    EXPECT_TRUE(value->Get(&first, eZozDouble));
    EXPECT_EQ(first, 3);
    value->IncRef();
    value->IncRef();
    EXPECT_EQ(value->GetRef(), 2);
    EXPECT_EQ(value->DecRef(), 1);
    EXPECT_EQ(counter.Live(), 2);
    EXPECT_EQ(value->DecRef(), 0); // the last reference frees value and block
    EXPECT_EQ(counter.Live(), 0);
}

TEST(ZozPropertyValue, SetConverts)
{
    ZozPropertyValue value(nullptr, eZozDouble3);
    ZozDouble3 out(9, 9, 9);
    EXPECT_TRUE(value.Get(&out, eZozDouble3));
    EXPECT_EQ(out[0], 0.0);
    const int seven = 7;
    EXPECT_TRUE(value.Set(&seven, eZozInt));
    EXPECT_TRUE(value.Get(&out, eZozDouble3));
    EXPECT_EQ(out[2], 7.0);
    ZozString text;
    EXPECT_TRUE(value.Get(&text, eZozString));
    EXPECT_EQ(text, "7.000000,7.000000,7.000000");
    EXPECT_EQ(value.GetType(), eZozDouble3);
}

TEST(ZozPropertyValue, ReferencesAndUndefinedValues)
{
    int target = 0;
    void* pointer = &target;
    ZozPropertyValue reference(&pointer, eZozReference);
    void* out = &out;
    EXPECT_FALSE(reference.Get(&out, eZozReference)); // no conversion copies a reference

    ZozPropertyValue empty;
    EXPECT_EQ(empty.GetType(), eZozUndefined);
    EXPECT_EQ(empty.GetSizeOf(), 0u);
    EXPECT_FALSE(empty.Get(&target, eZozInt));
    EXPECT_FALSE(empty.Set(&target, eZozInt));
    ZozPropertyValue invalid(&target, EZozType(-4));
    EXPECT_FALSE(invalid.Get(&target, eZozInt));
}

TEST(ZozPropertyValue, CloneCopiesTheValue)
{
    ScopedCountingAllocator counter;
    const ZozBlob blob("abc", 3);
    ZozPropertyValue* value = ZozPropertyValue::Create(&blob, eZozBlob);
    value->IncRef();
    ZozPropertyValue* clone = value->Clone(nullptr);
    EXPECT_EQ(clone->GetRef(), 0);
    ZozBlob out;
    EXPECT_TRUE(clone->Get(&out, eZozBlob));
    EXPECT_EQ(out, blob);
    out.Clear();
    clone->Destroy();
    value->Destroy();
    EXPECT_EQ(counter.Live(), 2); // only the local blob's buffer and count remain
}

TEST(ZozPropertyValue, SetMovesTheChangeStampUnlessDetached)
{
    const double one = 1.0;
    const double two = 2.0;
    double out = 0.0;
    ZozPropertyValue* value = ZozPropertyValue::Create(&one, eZozDouble);
    uint64_t before = ZozChangeStamp();
    EXPECT_TRUE(value->Get(&out, eZozDouble));
    EXPECT_EQ(ZozChangeStamp(), before) << "reading is no change";
    EXPECT_TRUE(value->Set(&two, eZozDouble));
    EXPECT_NE(ZozChangeStamp(), before);
    before = ZozChangeStamp();
    EXPECT_TRUE(value->SetDetached(&one, eZozDouble));
    EXPECT_EQ(ZozChangeStamp(), before) << "an evaluation result no property holds";
    EXPECT_TRUE(value->Get(&out, eZozDouble));
    EXPECT_EQ(out, 1.0);
    value->Destroy();
}

// A read into the value's own type takes a short way for most types; it must give what the conversion gives,
// bit for bit (NaN payloads, negative zero, odd bytes), for every storage type.
TEST(ZozPropertyValue, ReadsInTheOwnTypeMatchTheConversion)
{
    const EZozType kTypes[] = {eZozEnumStringList, eZozChar,      eZozUChar,     eZozShort,    eZozUShort,    eZozUInt,
                               eZozLongLong,       eZozULongLong, eZozHalfFloat, eZozBool,     eZozInt,       eZozFloat,
                               eZozDouble,         eZozDouble2,   eZozDouble3,   eZozDouble4,  eZozDouble4x4, eZozEnum,
                               eZozString,         eZozTime,      eZozBlob,      eZozDistance, eZozDateTime};
    unsigned char pattern[128];
    for (size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = static_cast<unsigned char>(0xF3 - 7 * i); // starts with a NaN-like, non-boolean byte
    for (EZozType type : kTypes) {
        const size_t size = ZozTypeSizeOf(type);
        ASSERT_GT(size, 0u) << type;
        // Plain types take the pattern's bytes as they are; the others are made from text.
        void* source = ZozTypeAllocate(type);
        const bool plain = ZozTypePlainCopySize(type) != 0;
        if (plain) {
            EXPECT_EQ(ZozTypePlainCopySize(type), size) << type;
            std::memcpy(source, pattern, size);
        } else if (type == eZozBool) {
            const unsigned char odd = 2;
            ASSERT_TRUE(ZozTypeCopy(source, type, &odd, eZozUChar));
        } else {
            const ZozString text("12");
            ZozTypeCopy(source, type, &text, eZozString);
        }
        ZozPropertyValue* value = ZozPropertyValue::Create(source, type);
        void* fast = ZozTypeAllocate(type);
        void* converted = ZozTypeAllocate(type);
        ASSERT_TRUE(value->Get(fast, type)) << type;
        ASSERT_TRUE(ZozTypeCopy(converted, type, source, type)) << type;
        if (plain) {
            EXPECT_EQ(std::memcmp(fast, pattern, size), 0) << type;
        }
        EXPECT_TRUE(ZozTypeCompare(fast, converted, type)) << type;
        ZozTypeDeallocate(type, converted);
        ZozTypeDeallocate(type, fast);
        ZozTypeDeallocate(type, source);
        value->Destroy();
    }
}

// Values of the types that are their bytes are made without the general allocation and copy: with data and
// without, they must hold what those make, in as many blocks, and lose nothing when their block cannot be had.
TEST(ZozPropertyValue, ValuesAreMadeAsTheGeneralAllocationMakesThem)
{
    const EZozType kTypes[] = {
        eZozUndefined, eZozEnumStringList, eZozChar,      eZozUChar,     eZozShort, eZozUShort, eZozUInt,
        eZozLongLong,  eZozULongLong,      eZozHalfFloat, eZozBool,      eZozInt,   eZozFloat,  eZozDouble,
        eZozDouble2,   eZozDouble3,        eZozDouble4,   eZozDouble4x4, eZozEnum,  eZozString, eZozTime,
        eZozReference, eZozBlob,           eZozDistance,  eZozDateTime};
    unsigned char pattern[128];
    for (size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = static_cast<unsigned char>(0x5B + 11 * i);
    for (EZozType type : kTypes) {
        SCOPED_TRACE(type);
        const size_t size = ZozTypeSizeOf(type);
        if (ZozTypePlainCopySize(type) != 0) {
            ASSERT_EQ(ZozTypePlainCopySize(type), size);
        }
        void* zero = ZozTypeAllocate(type);
        for (const void* data : {static_cast<const void*>(nullptr), static_cast<const void*>(pattern)}) {
            const bool given = data != nullptr && ZozTypePlainCopySize(type) != 0;
            ScopedCountingAllocator counter;
            ZozPropertyValue* value = ZozPropertyValue::Create(given ? data : nullptr, type);
            EXPECT_EQ(counter.Mallocs(), size > 8 ? 2 : 1);
            EXPECT_EQ(value->GetType(), type);
            EXPECT_TRUE(value->HoldsStorage() || size == 0);
            // A reference is never read as a value.
            if (size != 0 && type != eZozReference) {
                void* out = ZozTypeAllocate(type);
                EXPECT_TRUE(value->Get(out, type));
                if (given)
                    EXPECT_EQ(std::memcmp(out, pattern, size), 0);
                else
                    EXPECT_TRUE(ZozTypeCompare(out, zero, type));
                ZozTypeDeallocate(type, out);
            }
            value->Destroy();
            EXPECT_EQ(counter.Live(), 0);
        }
        if (zero)
            ZozTypeDeallocate(type, zero);
        // A block that cannot be had throws, and the value object goes with it.
        if (size > 8) {
            bool threw = false;
            {
                zudavi_test::ScopedFailingAllocator failing(2);
                try {
                    ZozPropertyValue::Create(pattern, type);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            }
            EXPECT_TRUE(threw);
        }
    }
}

namespace {

// One read of value into kType, by the type fixed when compiled and by the type given when run.
template <EZozType kType> void ExpectTypedReadMatches(const ZozPropertyValue& value)
{
    void* typed = ZozTypeAllocate(kType);
    void* given = ZozTypeAllocate(kType);
    EXPECT_EQ(value.Get<kType>(typed), value.Get(given, kType)) << value.GetType() << " as " << kType;
    if (ZozTypePlainCopySize(kType) != 0)
        EXPECT_EQ(std::memcmp(typed, given, ZozTypeSizeOf(kType)), 0) << value.GetType() << " as " << kType;
    else
        EXPECT_TRUE(ZozTypeCompare(typed, given, kType)) << value.GetType() << " as " << kType;
    ZozTypeDeallocate(kType, given);
    ZozTypeDeallocate(kType, typed);
}

} // namespace

TEST(ZozPropertyValue, TypedReadsMatchTheReadOfAGivenType)
{
    const EZozType kStored[] = {eZozBool,   eZozChar,     eZozInt,     eZozEnum,    eZozUInt,    eZozFloat,
                                eZozDouble, eZozLongLong, eZozDouble2, eZozDouble3, eZozDouble4, eZozString};
    unsigned char pattern[32];
    for (size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = static_cast<unsigned char>(0x42 + 5 * i);
    for (EZozType type : kStored) {
        void* source = ZozTypeAllocate(type);
        if (ZozTypePlainCopySize(type) != 0) {
            std::memcpy(source, pattern, ZozTypeSizeOf(type));
        } else {
            // A bool of a byte other than 1, text that reads as a number.
            const unsigned char odd = 2;
            const ZozString text("3");
            ZozTypeCopy(source, type, type == eZozBool ? static_cast<const void*>(&odd) : &text,
                        type == eZozBool ? eZozUChar : eZozString);
        }
        ZozPropertyValue* value = ZozPropertyValue::Create(source, type);
        ExpectTypedReadMatches<eZozBool>(*value);
        ExpectTypedReadMatches<eZozInt>(*value);
        ExpectTypedReadMatches<eZozEnum>(*value);
        ExpectTypedReadMatches<eZozFloat>(*value);
        ExpectTypedReadMatches<eZozDouble>(*value);
        ExpectTypedReadMatches<eZozLongLong>(*value);
        ExpectTypedReadMatches<eZozDouble3>(*value);
        ExpectTypedReadMatches<eZozDouble4>(*value);
        ExpectTypedReadMatches<eZozString>(*value);
        value->Destroy();
        ZozTypeDeallocate(type, source);
    }
}

// A value made in a shared block with its bytes in room of that block reads, converts, compares, writes and
// clones as one whose bytes have a block of their own, and frees nothing of the room when it goes.
TEST(ZozPropertyValue, BytesInTheSharedBlockActAsBytesInABlockOfTheirOwn)
{
    const EZozType kTypes[] = {eZozDouble2, eZozDouble3, eZozDouble4, eZozDouble4x4, eZozDouble, eZozInt, eZozString};
    const EZozType kReads[] = {eZozDouble,  eZozFloat,   eZozInt,       eZozBool,  eZozDouble2,
                               eZozDouble3, eZozDouble4, eZozDouble4x4, eZozString};
    double pattern[16];
    for (int i = 0; i < 16; ++i)
        pattern[i] = 1.5 + 3 * i;
    for (EZozType type : kTypes) {
        SCOPED_TRACE(type);
        const size_t room = ZozPropertyValue::BytesRoomFor(type);
        EXPECT_EQ(room, ZozTypePlainCopySize(type) > 8 ? ZozTypeSizeOf(type) : 0u);
        const bool plain = ZozTypePlainCopySize(type) != 0;
        for (const void* data : {static_cast<const void*>(nullptr), static_cast<const void*>(pattern)}) {
            ScopedCountingAllocator counter;
            ZozPropertyValue* apart = ZozPropertyValue::Create(plain ? data : nullptr, type);
            const int apartBlocks = counter.Mallocs();
            void* bytes = ZozMalloc(ZozSharedBlock::kValueAt + sizeof(ZozPropertyValue) + 16 + room);
            auto* block = new (bytes) ZozSharedBlock;
            block->mLive |= ZozSharedBlock::eEntryLive; // the test holds the block as its entry would
            void* bytesRoom =
                room ? static_cast<unsigned char*>(bytes) + ZozSharedBlock::kValueAt + sizeof(ZozPropertyValue) + 16
                     : nullptr;
            ZozPropertyValue* in = ZozPropertyValue::CreateIn(block, plain ? data : nullptr, type, bytesRoom);
            // The bytes take no block of their own; the rest is made as apart.
            EXPECT_EQ(counter.Mallocs() - apartBlocks - 1, apartBlocks - 1 - (room ? 1 : 0));
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(round);
                EXPECT_EQ(in->HoldsStorage(), apart->HoldsStorage());
                for (EZozType read : kReads) {
                    SCOPED_TRACE(read);
                    void* a = ZozTypeAllocate(read);
                    void* b = ZozTypeAllocate(read);
                    const bool readA = apart->Get(a, read);
                    ASSERT_EQ(in->Get(b, read), readA);
                    if (readA) {
                        EXPECT_TRUE(ZozTypeCompare(a, b, read));
                        EXPECT_TRUE(in->Equals(a, read));
                    }
                    EXPECT_EQ(in->Equals(b, read), apart->Equals(b, read));
                    ZozTypeDeallocate(read, b);
                    ZozTypeDeallocate(read, a);
                }
                // A write of each kind, then the reads again.
                const double three[3] = {-2.25 * (round + 1), 8.0, 0.5};
                if (round == 0)
                    EXPECT_EQ(in->Set(three, eZozDouble3), apart->Set(three, eZozDouble3));
                else
                    EXPECT_EQ(in->Set(pattern + round, eZozDouble), apart->Set(pattern + round, eZozDouble));
            }
            // Clones of either are alike, and a clone lives apart from the room.
            ZozPropertyValue* cloneIn = in->Clone(nullptr);
            ZozPropertyValue* cloneApart = apart->Clone(nullptr);
            in->IncRef();
            in->IncRef();
            EXPECT_EQ(in->DecRef(), 1);
            const int freesBefore = counter.Frees();
            EXPECT_EQ(in->DecRef(), 0); // the value part goes; the block stays for its entry
            EXPECT_EQ(block->mLive, uint32_t(ZozSharedBlock::eEntryLive));
            // Bytes in the room are the block's: the value's going frees nothing.
            if (room) {
                EXPECT_EQ(counter.Frees(), freesBefore);
            }
            block->Release(ZozSharedBlock::eEntryLive);
            for (EZozType read : kReads) {
                void* a = ZozTypeAllocate(read);
                void* b = ZozTypeAllocate(read);
                const bool readA = cloneApart->Get(a, read);
                ASSERT_EQ(cloneIn->Get(b, read), readA) << read;
                if (readA) {
                    EXPECT_TRUE(ZozTypeCompare(a, b, read)) << read;
                }
                ZozTypeDeallocate(read, b);
                ZozTypeDeallocate(read, a);
            }
            cloneIn->Destroy();
            cloneApart->Destroy();
            apart->Destroy();
            EXPECT_EQ(counter.Live(), 0);
        }
    }
}
