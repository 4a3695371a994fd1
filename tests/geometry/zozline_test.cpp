/*
 * Checks a line made of an array of control point indices plus a list of end points that cut it
 * into pieces. An end point is a position in the index array, not a control point number, and the
 * list must strictly increase. The fixture gives the line three control points, so the valid
 * indices are 0 to 2. The tests go through appending, overwriting, resizing, copying and
 * resetting, with the refusals of each edit.
 */
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozline.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

class ZozLineTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        mLine = ZozLine::Create(mManager, "line");
        mLine->InitControlPoints(3);
    }
    ZozLine* mLine = nullptr;
};

TEST_F(ZozLineTest, NewLineIsEmpty)
{
    ZozLine* line = ZozLine::Create(mManager, "empty");
    EXPECT_EQ(line->GetAttributeType(), ZozNodeAttribute::eLine);
    EXPECT_FALSE(line->Renderable.Get());
    EXPECT_EQ(line->GetIndexArraySize(), 0);
    EXPECT_EQ(line->GetEndPointCount(), 0);
    EXPECT_EQ(line->GetPointIndexAt(-1), -1);
    EXPECT_EQ(line->GetEndPointAt(0), -1);
}

TEST_F(ZozLineTest, AddPointIndexBuildsPieces)
{
    EXPECT_TRUE(mLine->AddPointIndex(0, false));
    EXPECT_TRUE(mLine->AddPointIndex(1, false));
    EXPECT_TRUE(mLine->AddPointIndex(2, true));
    // Control point 0 is used a second time and closes a piece of its own. It lands at position 3,
    // so the end points become 2 and 3.
    EXPECT_TRUE(mLine->AddPointIndex(0, true));
    ASSERT_EQ(mLine->GetIndexArraySize(), 4);
    const int expected[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mLine->GetPointIndexAt(i), expected[i]);
    ASSERT_EQ(mLine->GetEndPointCount(), 2);
    EXPECT_EQ(mLine->GetEndPointAt(0), 2);
    EXPECT_EQ(mLine->GetEndPointAt(1), 3);
    // Refusals change nothing.
    EXPECT_FALSE(mLine->AddPointIndex(3, false));
    EXPECT_FALSE(mLine->AddPointIndex(-1, false));
    // Position 1 exists but lies below the last end point, 3. Position 4 is refused because the
    // four indices end at position 3.
    EXPECT_FALSE(mLine->AddEndPoint(1));
    EXPECT_FALSE(mLine->AddEndPoint(4));
    EXPECT_EQ(mLine->GetIndexArraySize(), 4);
    EXPECT_EQ(mLine->GetEndPointCount(), 2);
}

TEST_F(ZozLineTest, SetPointIndexAtRules)
{
    // The size is set first because SetPointIndexAt only overwrites present positions, here 0 to
    // 4, and never appends.
    mLine->SetIndexArraySize(5);
    struct Row
    {
        int controlPoint;
        int position;
        bool asEnd;
        bool result;
    };
    const Row rows[] = {
        {1, 5, false, false},                                               // past the end
        {1, -1, false, false}, {-1, 0, false, false}, {3, 0, false, false}, // no such control point
        {2, 3, true, true},    {1, 2, true, false},                         // end point not increasing; the index stays
    };
    // The rows share one line and their order matters: {2, 3, true} records end point 3, which is
    // what makes end point 2 fail in the last row. That row returns false although its index has
    // already been written, so false does not mean that nothing changed.
    for (const Row& row : rows)
        EXPECT_EQ(mLine->SetPointIndexAt(row.controlPoint, row.position, row.asEnd), row.result)
            << row.controlPoint << " " << row.position;
    EXPECT_EQ(mLine->GetPointIndexAt(3), 2);
    EXPECT_EQ(mLine->GetPointIndexAt(2), 1);
    EXPECT_EQ(mLine->GetEndPointCount(), 1);
}

TEST_F(ZozLineTest, IndexArraySize)
{
    mLine->SetIndexArraySize(4);
    ASSERT_EQ(mLine->GetIndexArraySize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mLine->GetPointIndexAt(i), 0);
    // A negative size is ignored and the four entries stay, while 0 empties the array.
    mLine->SetIndexArraySize(-3);
    EXPECT_EQ(mLine->GetIndexArraySize(), 4);
    mLine->SetIndexArraySize(0);
    EXPECT_EQ(mLine->GetIndexArraySize(), 0);
}

TEST_F(ZozLineTest, CopyAndReset)
{
    mLine->AddPointIndex(0, false);
    mLine->AddPointIndex(2, true);
    ZozLine* copy = ZozLine::Create(mManager, "copy");
    copy->Copy(*mLine);
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    EXPECT_EQ(copy->GetPointIndexAt(1), 2);
    // The end point is position 1, where control point 2 was appended.
    EXPECT_EQ(copy->GetEndPointAt(0), 1);
    copy->Reset();
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
    EXPECT_EQ(copy->GetIndexArraySize(), 0);
    EXPECT_EQ(copy->GetEndPointCount(), 0);
    // Resetting the copy must not reach the arrays of the source.
    EXPECT_EQ(mLine->GetIndexArraySize(), 2);
}

} // namespace
