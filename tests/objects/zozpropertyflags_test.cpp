/*
 * Checks a property's flag word together with the mask recording which bits were decided locally.
 * ModifyFlags and SetFlags write values and mark them decided, SetMask and UnsetMask adjust the
 * mask, and the reads merge the result with a parent's word or compare it.
 */
#include "zudavi/objects/zozpropertyflags.h"

#include <gtest/gtest.h>

using namespace zudavi;

namespace {

typedef ZozPropertyFlags::EFlags F;

} // namespace

TEST(ZozPropertyFlags, WordAndMask)
{
    ZozPropertyFlags flags;
    EXPECT_EQ(flags.GetFlags(), 0u);
    EXPECT_EQ(flags.GetMask(), 0u);
    EXPECT_TRUE(flags.ModifyFlags(ZozPropertyFlags::eHidden, false));
    EXPECT_EQ(flags.GetFlags(), 0u);
    EXPECT_EQ(flags.GetMask(), 0x20u); // decided here: clear
    flags.ModifyFlags(F(0x3), true);
    EXPECT_EQ(flags.GetFlags(), 0x3u);
    EXPECT_EQ(flags.GetMask(), 0x23u);

    // The first argument picks the bits, the second their values: 0x3 loses 0x2 and gains 0x4,
    // giving 0x5, while the mask grows from 0x23 to 0x27.
    EXPECT_TRUE(flags.SetFlags(F(0x6), F(0x4)));
    EXPECT_EQ(flags.GetFlags(), 0x5u);
    EXPECT_EQ(flags.GetMask(), 0x27u);
    flags.UnsetMask(F(0x7));
    EXPECT_EQ(flags.GetMask(), 0x20u);
    flags.SetMask(F(0x100));
    EXPECT_EQ(flags.GetMask(), 0x120u);

    const ZozPropertyFlags made(F(0x41));
    EXPECT_EQ(made.GetFlags(), 0x41u);
    EXPECT_EQ(made.GetMask(), 0x41u);
    EXPECT_EQ(ZozPropertyFlags::eAllFlags, 0x7FFFFFu);
}

TEST(ZozPropertyFlags, InheritanceAndComparison)
{
    ZozPropertyFlags flags;
    flags.SetFlags(F(0x3), F(0x2));
    // Undecided bits come from the argument: 0x21 outside mask 0x3 leaves 0x20, and the own 0x2
    // makes 0x22.
    EXPECT_EQ(flags.GetMergedFlags(F(0x21)), 0x22u);
    EXPECT_EQ(flags.GetFlagsInheritType(F(0x1)), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(flags.GetFlagsInheritType(F(0x21)), ZozPropertyFlags::eOverridden); // any bit decided
    EXPECT_EQ(flags.GetFlagsInheritType(F(0x20)), ZozPropertyFlags::eInherited);

    ZozPropertyFlags other;
    other.SetFlags(F(0x7FFFFF), F(0x2));
    EXPECT_TRUE(flags.Equal(other, ZozPropertyFlags::eAllFlags)); // masks differ, words agree
    other.ModifyFlags(F(0x40), true);
    EXPECT_FALSE(flags.Equal(other, F(0x42)));
    EXPECT_TRUE(flags.Equal(other, F(0x3)));

    // A clone starts with nothing decided, whatever its source holds.
    const ZozPropertyFlags clone = other.Clone(nullptr);
    EXPECT_EQ(clone.GetFlags(), 0u);
    EXPECT_EQ(clone.GetMask(), 0u);
}
