/*
 * Checks a layer element whose columns are declared by data type, with int, double and string
 * columns on a fresh mesh. The fixture builds the element in SetUp, and the tests reach column 0
 * through a typed helper because the element hands out untyped array pointers. They cover the
 * difference between a column without an array and a column that does not exist, the independence
 * of a copy, and array counts per column.
 */
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef ZozLayerElement E;

class ZozLayerElementUserDataTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        mMesh = ZozMesh::Create(mManager, "mesh");
        ZozArray<ZozDataType> types;
        types.Add(ZozIntDT);
        types.Add(ZozDoubleDT);
        types.Add(ZozStringDT);
        ZozArray<const char*> names;
        names.Add("a");
        names.Add("b");
        names.Add("c");
        // Types and names pair up by position, so column 2 is the string column "c".
        mData = ZozLayerElementUserData::Create(mMesh, "data", 3, types, names);
    }

    // The cast from void* fits only because column 0 is declared ZozIntDT. The result is
    // dereferenced unchecked, so this must not be called once Clear has removed the columns.
    ZozLayerElementArrayTemplate<int>& Ints(ZozLayerElementUserData* data)
    {
        return *static_cast<ZozLayerElementArrayTemplate<int>*>(data->GetDirectArrayVoid(0));
    }

    ZozMesh* mMesh = nullptr;
    ZozLayerElementUserData* mData = nullptr;
};

TEST_F(ZozLayerElementUserDataTest, ColumnsByType)
{
    EXPECT_EQ(mData->GetDirectArrayCount(), 3);
    EXPECT_EQ(mData->GetId(), 3);
    EXPECT_STREQ(mData->GetColumnName(2), "c");
    EXPECT_EQ(mData->GetColumnDataType(1), ZozDoubleDT);
    bool ok = false;
    EXPECT_NE(mData->GetDirectArrayVoid(0, &ok), nullptr);
    EXPECT_TRUE(ok);
    EXPECT_NE(mData->GetDirectArrayVoid(1, &ok), nullptr);
    // Null alone does not mean failure: the string column exists but has no direct array, so ok
    // stays true. Index 3 is no column and turns ok false.
    EXPECT_EQ(mData->GetDirectArrayVoid(2, &ok), nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mData->GetDirectArrayVoid(3, &ok), nullptr);
    EXPECT_FALSE(ok);
    // Set back to true so that the false below can only come from the call with -1.
    ok = true;
    EXPECT_EQ(mData->GetDirectArrayVoid(-1, &ok), nullptr);
    EXPECT_FALSE(ok);

    mData->ResizeAllDirectArrays(10);
    EXPECT_EQ(Ints(mData).GetCount(), 10);
    EXPECT_EQ(Ints(mData).GetAt(9), 0);
    auto* doubles = static_cast<ZozLayerElementArrayTemplate<double>*>(mData->GetDirectArrayVoid(1));
    EXPECT_EQ(doubles->GetCount(), 10);
    EXPECT_EQ(mData->MemorySize(), 100);

    EXPECT_TRUE(mData->Clear());
    EXPECT_EQ(mData->GetDirectArrayCount(), 0);
    EXPECT_EQ(mData->GetColumnCount(), 0);
    EXPECT_EQ(mData->GetColumnName(0), nullptr);
}

TEST_F(ZozLayerElementUserDataTest, CopyOwnsItsColumnsAndKeepsItsIndex)
{
    mData->ResizeAllDirectArrays(3);
    for (int i = 0; i < 3; ++i)
        Ints(mData).SetAt(i, i + 1);
    mData->SetMappingMode(E::eByControlPoint);
    mData->SetReferenceMode(E::eIndexToDirect);
    mData->GetIndexArray().Add(2);
    ZozLayerElementUserData* copy = ZozLayerElementUserData::Create(mMesh, *mData);
    ASSERT_EQ(Ints(copy).GetCount(), 3);
    EXPECT_EQ(Ints(copy).GetAt(2), 3);
    // Equal values are not enough; the arrays must be distinct objects. Writing 9 into the copy
    // must leave the source's first value at 1.
    EXPECT_NE(copy->GetDirectArrayVoid(0), mData->GetDirectArrayVoid(0));
    Ints(copy).SetAt(0, 9);
    EXPECT_EQ(Ints(mData).GetAt(0), 1);
    EXPECT_EQ(copy->GetMappingMode(), E::eByControlPoint);
    EXPECT_EQ(copy->GetReferenceMode(), E::eIndexToDirect);
    ASSERT_EQ(copy->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(copy->GetIndexArray().GetAt(0), 2);
    EXPECT_STREQ(copy->GetColumnName(0), "a");
    copy->Destroy();
}

} // namespace

TEST_F(ZozLayerElementUserDataTest, ArrayCountOfEachColumn)
{
    // Only column 0 grows here, so columns may differ in length. An empty column reports 0, which
    // callers can tell from the -1 of a column without an array.
    Ints(mData).Add(4);
    Ints(mData).Add(5);
    EXPECT_EQ(mData->GetArrayCount(0), 2);
    EXPECT_EQ(mData->GetArrayCount(1), 0);
    // A string column has no array; outside the columns there is none either.
    EXPECT_EQ(mData->GetArrayCount(2), -1);
    EXPECT_EQ(mData->GetArrayCount(3), -1);
    EXPECT_EQ(mData->GetArrayCount(-1), -1);
}
