/*
 * Checks the axis table of the six rotation orders, the parity answers and the adjustable
 * degenerate threshold, which is static and so shared by the whole process.
 */
#include "zudavi/base/zozeuler.h"

#include <gtest/gtest.h>

using namespace zudavi;

TEST(ZozEuler, TablesAndParity)
{
    const int kExpected[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    // Odd orders are those whose row is an odd permutation, such as {0, 2, 1}. Order 6 has no
    // table row and counts as even.
    const bool kOdd[7] = {false, true, false, true, false, true, false};
    ASSERT_EQ(ZozEuler::AxisTableSize, 6);
    for (int order = 0; order < 6; ++order)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(ZozEuler::AxisTable[order][axis], kExpected[order][axis]);
    for (int order = 0; order < 7; ++order) {
        EXPECT_EQ(ZozEuler::IsParityOdd(ZozEuler::EOrder(order)), kOdd[order]) << order;
        EXPECT_FALSE(ZozEuler::IsRepeat(ZozEuler::EOrder(order)));
    }
    EXPECT_FALSE(ZozEuler::IsParityOdd(ZozEuler::EOrder(-1)));
    EXPECT_FALSE(ZozEuler::IsParityOdd(ZozEuler::EOrder(40)));
}

TEST(ZozEuler, DegenerateThreshold)
{
    EXPECT_EQ(ZozEuler::mDegenerateThreshold, 1.9073486328125e-06);
    ZozEuler::SetDegenerateThreshold(0.5);
    EXPECT_EQ(ZozEuler::mDegenerateThreshold, 0.5);
    // Restored so that later tests see the default.
    ZozEuler::SetDegenerateThreshold(1.9073486328125e-06);
}
