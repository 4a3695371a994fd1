// The umbrella header must stand on its own and compile in any translation unit.
#include "zudavi/zudavi.h"

#include <gtest/gtest.h>

TEST(ZudaviHeader, StandsOnItsOwn)
{
    zudavi::ZozString text("umbrella");
    EXPECT_EQ(text.GetLen(), 8);
}
