#include "zudavi/objects/zozpropertypage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/objects/page_family.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozconnectionpoint.h"

using namespace zudavi;
using zudavi_test::PageFamilyTest;

namespace {

const ZozPropertyFlags::EFlags kAnimatable = ZozPropertyFlags::eAnimatable;
const ZozPropertyFlags::EFlags kHidden = ZozPropertyFlags::eHidden;

class ZozPropertyPageTest : public PageFamilyTest
{
protected:
    void SearchesAnswerAsTheWalkThroughEveryChange(int fillerCount);
};

} // namespace

TEST_F(ZozPropertyPageTest, PushLeavesTheDeclarationsInTheTemplate)
{
    ZozPropertyPage* first = mFirst.GetPage();
    ZozPropertyPage* templ = mTemplate.GetPage();
    for (int id = 1; id <= 5; ++id) {
        EXPECT_EQ(first->GetOwnEntry(id), nullptr) << id;
        ASSERT_NE(templ->GetOwnEntry(id), nullptr) << id;
        EXPECT_EQ(templ->GetOwnEntry(id)->mPropertyFlags.GetMask(), ZozPropertyFlags::eAllFlags) << id;
    }
    EXPECT_EQ(templ->GetOwnEntry(4)->mParentId, 3);
    EXPECT_EQ(first->GetPropertyEntryCount(), 6);
    EXPECT_EQ(mSecond.GetPage()->GetPropertyEntryCount(), 6);
    // Both instances read the declarations through the template.
    for (const ZozPropertyHandle& page : {mFirst, mSecond}) {
        EXPECT_EQ(Number(page.Find("Visibility", true)), 1.0);
        EXPECT_EQ(Number(page.Find("Group", true).Find("Inner", true)), 0.5);
        EXPECT_STREQ(page.GetName(), "MyClass");
        EXPECT_EQ(page.Find("Mode", true).GetEnumCount(), 2);
    }
    EXPECT_EQ(mFirst.GetFlags(), ZozPropertyFlags::eNone);
    EXPECT_EQ(On(mSecond, mVisibility).GetFlags(), kAnimatable);
    EXPECT_EQ(On(mSecond, mInner).GetFlags(), kHidden);
}

TEST_F(ZozPropertyPageTest, IdsNeverRepeatAcrossTheFamily)
{
    EXPECT_EQ(mFirst.Add("A", mNumber).GetId(), 6);
    EXPECT_EQ(mSecond.Add("B", mNumber).GetId(), 7);
    EXPECT_EQ(mTemplate.Add("C", mNumber).GetId(), 8);
    // A template property is seen at once by every instance; an instance's own one only by itself.
    EXPECT_EQ(mFirst.Find("C", true).GetId(), 8);
    EXPECT_EQ(mSecond.Find("A", true).GetId(), -1);
    EXPECT_EQ(mFirst.GetPage()->GetPropertyEntryCount(), 9);
    // Other families count on their own.
    EXPECT_EQ(ZozPropertyHandle(mNumber.GetPage(), 0).GetPage()->GetNextId(), 1);
}

TEST_F(ZozPropertyPageTest, FreePageHoldsOnlyItsRoot)
{
    ZozPropertyPage page;
    EXPECT_EQ(page.GetPropertyEntryCount(), 1);
    EXPECT_STREQ(page.GetName(0), "");
    EXPECT_EQ(page.GetParentId(0), -1);
    EXPECT_EQ(page.GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), 0)->GetType(), eZozUndefined);
    EXPECT_EQ(page.GetPropertyItem(static_cast<const ZozPropertyValue*>(nullptr), 0)->GetType(), eZozUndefined);
    ZozPropertyEntry* entry = reinterpret_cast<ZozPropertyEntry*>(1);
    EXPECT_EQ(page.GetMinimumPropertyIdAndEntry(-1, &entry), -1);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(page.GetMinimumPropertyIdAndEntry(0, &entry), -1);
}

TEST_F(ZozPropertyPageTest, MinimumIdPrefersTheDeeperEntryOnEqualIds)
{
    SetNumber(mSecond.Find("Visibility", true), 2.0);
    ZozPropertyEntry* entry = nullptr;
    EXPECT_EQ(mSecond.GetPage()->GetMinimumPropertyIdAndEntry(0, &entry), 1);
    EXPECT_EQ(entry, mTemplate.GetPage()->GetOwnEntry(1));
    EXPECT_EQ(mSecond.GetPage()->GetMinimumPropertyIdAndEntry(5, &entry), -1);
}

TEST_F(ZozPropertyPageTest, ValueOverrideAndEqualityRevert)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    ZozPropertyHandle second = On(mSecond, mVisibility);
    // Setting the inherited value again is refused and creates nothing.
    EXPECT_FALSE(SetNumber(first, 1.0));
    EXPECT_FALSE(HasOwnEntry(first));
    EXPECT_EQ(first.GetValueInheritType(false), ZozPropertyFlags::eInherited);

    EXPECT_TRUE(SetNumber(first, 4.0));
    EXPECT_TRUE(HasOwnEntry(first));
    EXPECT_EQ(first.GetValueInheritType(false), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(Number(first), 4.0);
    EXPECT_EQ(Number(second), 1.0);
    double fallback = 0.0;
    EXPECT_TRUE(first.GetDefaultValue(&fallback, eZozDouble));
    EXPECT_EQ(fallback, 1.0);

    // Back to the template's value: the override entry goes.
    EXPECT_TRUE(SetNumber(first, 1.0));
    EXPECT_FALSE(HasOwnEntry(first));
    EXPECT_EQ(first.GetValueInheritType(false), ZozPropertyFlags::eInherited);

    // Without the comparison an equal value is stored as an override.
    EXPECT_TRUE(SetNumber(first, 1.0, false));
    EXPECT_TRUE(HasOwnEntry(first));
    EXPECT_TRUE(first.SetValueInheritType(ZozPropertyFlags::eInherited));
    EXPECT_FALSE(HasOwnEntry(first));
}

// The first write of an inherited value makes the page's own value; one in the held type is stored at once, one in
// another type through a copy of the value below. Both must leave the same page, value, flags and stamps.
TEST_F(ZozPropertyPageTest, FirstWriteOverridesAlikeInItsOwnTypeAndConverted)
{
    struct Case
    {
        const char* mName;
        const ZozPropertyHandle* mProperty;
        bool mCheck;
        double mValue;
        // The same value in the held type and in another one.
        std::function<bool(ZozPropertyHandle&, double, bool)> mOwnType, mConverted;
    };
    auto asDouble = [](ZozPropertyHandle& p, double v, bool check) { return p.Set(&v, eZozDouble, check); };
    auto asFloat = [](ZozPropertyHandle& p, double v, bool check) {
        float f = float(v);
        return p.Set(&f, eZozFloat, check);
    };
    auto asInt = [](ZozPropertyHandle& p, double v, bool check) {
        int i = int(v);
        return p.Set(&i, eZozInt, check);
    };
    auto asShort = [](ZozPropertyHandle& p, double v, bool check) {
        short i = short(v);
        return p.Set(&i, eZozShort, check);
    };
    auto asEnum = [](ZozPropertyHandle& p, double v, bool check) {
        int i = int(v);
        return p.Set(&i, eZozEnum, check);
    };
    const Case cases[] = {
        {"number, checked", &mVisibility, true, 2.5, asDouble, asFloat},
        {"number, equal, unchecked", &mVisibility, false, 1.0, asDouble, asFloat},
        {"hidden child number", &mInner, true, 0.25, asDouble, asFloat},
        {"integer", &mSize, true, 7.0, asInt, asShort},
        {"integer, equal, unchecked", &mSize, false, 3.0, asInt, asShort},
        {"enumeration, unchecked", &mMode, false, 1.0, asEnum, asInt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Both instances inherit every value from the template.
        ZozPropertyHandle own = On(mFirst, *c.mProperty);
        ZozPropertyHandle converted = On(mSecond, *c.mProperty);
        ASSERT_FALSE(HasOwnEntry(own));
        ASSERT_FALSE(HasOwnEntry(converted));

        uint64_t before = ZozChangeStamp();
        const bool ownResult = c.mOwnType(own, c.mValue, c.mCheck);
        const uint64_t ownBumps = ZozChangeStamp() - before;
        before = ZozChangeStamp();
        const bool convertedResult = c.mConverted(converted, c.mValue, c.mCheck);
        EXPECT_EQ(ZozChangeStamp() - before, ownBumps);
        EXPECT_TRUE(ownResult);
        EXPECT_EQ(ownResult, convertedResult);

        EXPECT_EQ(Number(own), c.mValue);
        EXPECT_EQ(Number(converted), c.mValue);
        EXPECT_EQ(own.GetValueInheritType(false), ZozPropertyFlags::eOverridden);
        EXPECT_EQ(converted.GetValueInheritType(false), ZozPropertyFlags::eOverridden);
        EXPECT_EQ(own.GetFlags(), converted.GetFlags());
        EXPECT_EQ(own.GetFlagsInheritType(kHidden, false), converted.GetFlagsInheritType(kHidden, false));
        EXPECT_EQ(own.GetFlagsInheritType(kAnimatable, false), converted.GetFlagsInheritType(kAnimatable, false));
        const ZozPropertyEntry* ownEntry = own.GetPage()->GetOwnEntry(own.GetId());
        const ZozPropertyEntry* convertedEntry = converted.GetPage()->GetOwnEntry(converted.GetId());
        ASSERT_TRUE(ownEntry && convertedEntry);
        EXPECT_EQ(ownEntry->mParentId, convertedEntry->mParentId);
        EXPECT_EQ(ownEntry->mValue->GetType(), convertedEntry->mValue->GetType());
        EXPECT_EQ(ownEntry->mValue->GetRef(), convertedEntry->mValue->GetRef());
        EXPECT_EQ(own.GetPage()->GetPropertyEntryCount(), converted.GetPage()->GetPropertyEntryCount());
        // The template's value stays, and a second write goes to the page's own value.
        EXPECT_EQ(HasOwnEntry(On(mTemplate, *c.mProperty)), true);
        EXPECT_TRUE(c.mOwnType(own, c.mValue + 1.0, true));
        EXPECT_EQ(ownEntry, own.GetPage()->GetOwnEntry(own.GetId()));
        EXPECT_EQ(Number(own), c.mValue + 1.0);
        EXPECT_NE(Number(On(mTemplate, *c.mProperty)), c.mValue + 1.0);

        // Reverted, for the next case over the same property.
        EXPECT_TRUE(own.SetValueInheritType(ZozPropertyFlags::eInherited));
        EXPECT_TRUE(converted.SetValueInheritType(ZozPropertyFlags::eInherited));
    }
}

TEST_F(ZozPropertyPageTest, ComparisonHappensInTheGivenType)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    // 1.4 read as an int is 1, the same as the given 1: no override.
    int one = 1;
    SetNumber(On(mTemplate, mVisibility), 1.4, false);
    EXPECT_FALSE(first.Set(&one, eZozInt, true));
    EXPECT_FALSE(HasOwnEntry(first));
    EXPECT_TRUE(first.Set(&one, eZozInt, false));
    EXPECT_EQ(Number(first), 1.0);
}

// Every value write compares first; the comparison must cost no allocation, converted or not.
TEST_F(ZozPropertyPageTest, CheckedWritesAllocateNothing)
{
    ZozPropertyHandle visibility = On(mSecond, mVisibility);
    SetNumber(visibility, 2.0, false); // the override itself is made before counting
    const short three = 3;
    zudavi_test::ScopedCountingAllocator counter;
    EXPECT_TRUE(SetNumber(visibility, 3.0));                       // stored over its own override
    EXPECT_FALSE(SetNumber(On(mSecond, mInner), 0.5));             // equal to the inherited value
    EXPECT_FALSE(On(mSecond, mSize).Set(&three, eZozShort, true)); // compared as a short
    EXPECT_EQ(counter.Mallocs(), 0);
    EXPECT_EQ(Number(visibility), 3.0);
    EXPECT_FALSE(HasOwnEntry(On(mSecond, mInner)));
}

TEST_F(ZozPropertyPageTest, TemplateValuesReachInstancesWithoutOverride)
{
    SetNumber(On(mFirst, mSize), 0.0);
    SetNumber(On(mTemplate, mVisibility), 7.0, false);
    int size = 9;
    On(mTemplate, mSize).Set(&size, eZozInt, false);
    EXPECT_EQ(Number(On(mFirst, mVisibility)), 7.0);
    EXPECT_EQ(Number(On(mSecond, mVisibility)), 7.0);
    EXPECT_EQ(Number(On(mFirst, mSize)), 0.0);
    EXPECT_EQ(Number(On(mSecond, mSize)), 9.0);
}

TEST_F(ZozPropertyPageTest, ValueInheritTypeStatesAndRemoval)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    EXPECT_FALSE(first.SetValueInheritType(ZozPropertyFlags::eRemoved));
    EXPECT_FALSE(HasOwnEntry(first));
    EXPECT_TRUE(first.SetValueInheritType(ZozPropertyFlags::eOverridden));
    EXPECT_TRUE(HasOwnEntry(first));
    EXPECT_EQ(Number(first), 1.0);
    // The template's own value is the default: nothing below it to inherit.
    ZozPropertyHandle templ = On(mTemplate, mVisibility);
    EXPECT_FALSE(templ.SetValueInheritType(ZozPropertyFlags::eInherited));
    EXPECT_EQ(Number(templ), 1.0);
    // eRemoved through the page drops the value even without anything below.
    templ.GetPage()->ChangePropertyItemState(static_cast<const ZozPropertyValue*>(nullptr), 1,
                                             ZozPropertyFlags::eRemoved);
    double value = 0.0;
    EXPECT_FALSE(On(mSecond, mVisibility).Get(&value, eZozDouble));
    EXPECT_EQ(Number(first), 1.0);
    EXPECT_STREQ(On(mSecond, mVisibility).GetName(), "Visibility");
}

// A reference chain: an object made as a reference of the first instance.
TEST_F(ZozPropertyPageTest, ReferenceChainTellsModifiedValues)
{
    ZozPropertyHandle reference = ZozPropertyHandle::Create(mFirst);
    ZozPropertyHandle ref = On(reference, mVisibility);
    EXPECT_EQ(ref.GetValueInheritType(true), ZozPropertyFlags::eInherited);
    SetNumber(On(mFirst, mVisibility), 5.0);
    // The referenced object's own value overrides the class default.
    EXPECT_EQ(ref.GetValueInheritType(false), ZozPropertyFlags::eInherited);
    EXPECT_EQ(ref.GetValueInheritType(true), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(Number(ref), 5.0);
    double fallback = 0.0;
    EXPECT_TRUE(ref.GetDefaultValue(&fallback, eZozDouble));
    EXPECT_EQ(fallback, 1.0);
    EXPECT_EQ(mFirst.GetReferencedByCount(), 1);
    reference.Destroy();
    EXPECT_EQ(mFirst.GetReferencedByCount(), 0);
}

struct FlagCase
{
    const char* what;
    uint32_t templateWord; // template entry: declaring, mask all
    bool overrideFirst;    // the first instance has an override entry
    uint32_t firstWord;
    uint32_t firstMask;
    uint32_t expected; // GetFlags through the first instance
};

const FlagCase kFlagCases[] = {
    {"inherited", 0x22, false, 0, 0, 0x22},
    {"empty override", 0x22, true, 0, 0, 0x22},
    {"clears a masked bit", 0x22, true, 0x0, 0x2, 0x20},
    {"sets a masked bit", 0x22, true, 0x1, 0x1, 0x23},
    {"word bit outside the mask counts", 0x22, true, 0x40, 0x2, 0x60},
    {"full override", 0x22, true, 0x4, 0x7FFFFF, 0x4},
};

TEST_F(ZozPropertyPageTest, FlagsMergeAlongTheChain)
{
    ZozPropertyPage* templ = mTemplate.GetPage();
    ZozPropertyPage* first = mFirst.GetPage();
    for (const FlagCase& c : kFlagCases) {
        ZozPropertyFlags& declared = templ->GetOwnEntry(2)->mPropertyFlags;
        declared.SetFlags(ZozPropertyFlags::eAllFlags, ZozPropertyFlags::EFlags(c.templateWord));
        first->ChangePropertyEntryState(2, ZozPropertyFlags::eInherited);
        if (c.overrideFirst) {
            ZozPropertyEntry* entry = first->ChangePropertyEntryState(2, ZozPropertyFlags::eOverridden);
            ASSERT_NE(entry, nullptr);
            entry->mPropertyFlags.SetFlags(ZozPropertyFlags::EFlags(c.firstMask),
                                           ZozPropertyFlags::EFlags(c.firstWord));
            entry->mPropertyFlags.ModifyFlags(ZozPropertyFlags::EFlags(c.firstWord & ~c.firstMask), true);
            entry->mPropertyFlags.UnsetMask(ZozPropertyFlags::EFlags(c.firstWord & ~c.firstMask));
        }
        EXPECT_EQ(uint32_t(first->GetFlags(2)), c.expected) << c.what;
        EXPECT_EQ(uint32_t(templ->GetFlags(2)), c.templateWord) << c.what;
    }
}

// Three pages, each with or without an entry: the flags equal each entry's word merged over what the pages
// below it give, the deepest entry's word whole.
TEST_F(ZozPropertyPageTest, FlagsMergeAlongAChainOfThree)
{
    ZozPropertyHandle reference = ZozPropertyHandle::Create(mFirst);
    ZozPropertyPage* pages[] = {reference.GetPage(), mFirst.GetPage(), mTemplate.GetPage()};
    struct Level
    {
        bool present;
        uint32_t word;
        uint32_t mask;
    };
    const struct
    {
        const char* what;
        Level levels[3]; // reference, first, template
    } cases[] = {
        {"template alone", {{false, 0, 0}, {false, 0, 0}, {true, 0x61, 0x1}}},
        {"reference over the template", {{true, 0x4, 0x24}, {false, 0, 0}, {true, 0x61, 0x1}}},
        {"middle decides under an empty top", {{true, 0, 0}, {true, 0x2, 0x41}, {true, 0x61, 0x1}}},
        {"each level decides some bits", {{true, 0x100, 0x101}, {true, 0x8, 0x28}, {true, 0x6F, 0x0}}},
        {"word bits outside masks", {{true, 0x10, 0x0}, {true, 0x200, 0x1}, {true, 0x3, 0x3}}},
        {"full override on top", {{true, 0x4, 0xFFFFFFFF}, {true, 0x8, 0x8}, {true, 0x61, 0x61}}},
    };
    for (const auto& c : cases) {
        for (int level = 0; level < 3; ++level) {
            const Level& l = c.levels[level];
            ZozPropertyPage* page = pages[level];
            ZozPropertyEntry* entry = page->GetOwnEntry(2);
            if (level < 2) {
                page->ChangePropertyEntryState(2, ZozPropertyFlags::eInherited);
                entry = l.present ? page->ChangePropertyEntryState(2, ZozPropertyFlags::eOverridden) : nullptr;
            }
            if (!entry)
                continue;
            ZozPropertyFlags& flags = entry->mPropertyFlags;
            flags.SetFlags(ZozPropertyFlags::eAllFlags, ZozPropertyFlags::EFlags(l.word));
            flags.UnsetMask(ZozPropertyFlags::eAllFlags);
            flags.SetMask(ZozPropertyFlags::EFlags(l.mask));
        }
        // The merge as each entry states it, from the deepest page up.
        uint32_t expected = 0;
        bool below = false;
        for (int level = 2; level >= 0; --level) {
            const ZozPropertyEntry* entry = pages[level]->GetOwnEntry(2);
            if (!entry)
                continue;
            expected = below ? uint32_t(entry->mPropertyFlags.GetMergedFlags(ZozPropertyFlags::EFlags(expected)))
                             : uint32_t(entry->mPropertyFlags.GetFlags());
            below = true;
            EXPECT_EQ(uint32_t(pages[level]->GetFlags(2)), expected) << c.what << " at level " << level;
        }
        EXPECT_EQ(uint32_t(pages[0]->GetFlags(2)), expected) << c.what;
    }
    reference.Destroy();
}

TEST_F(ZozPropertyPageTest, ModifyFlagsOverridesAndRevertsByMask)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    ZozPropertyHandle second = On(mSecond, mVisibility);
    // Already in the template's state: nothing is created.
    EXPECT_TRUE(first.ModifyFlags(kAnimatable, true));
    EXPECT_FALSE(HasOwnEntry(first));

    EXPECT_TRUE(first.ModifyFlags(kAnimatable, false));
    ASSERT_TRUE(HasOwnEntry(first));
    const ZozPropertyFlags& own = first.GetPage()->GetOwnEntry(1)->mPropertyFlags;
    EXPECT_EQ(own.GetMask(), kAnimatable);
    EXPECT_EQ(own.GetFlags(), ZozPropertyFlags::eNone);
    EXPECT_EQ(first.GetFlags(), ZozPropertyFlags::eNone);
    EXPECT_EQ(second.GetFlags(), kAnimatable);
    EXPECT_EQ(first.GetFlagsInheritType(kAnimatable, true), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(first.GetFlagsInheritType(kAnimatable, false), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(first.GetFlagsInheritType(kHidden, false), ZozPropertyFlags::eInherited);
    EXPECT_EQ(second.GetFlagsInheritType(kAnimatable, true), ZozPropertyFlags::eInherited);
    // The template's own state wins back: the bit leaves the mask and the empty override goes.
    EXPECT_TRUE(first.ModifyFlags(kAnimatable, true));
    EXPECT_FALSE(HasOwnEntry(first));
    EXPECT_EQ(first.GetFlags(), kAnimatable);
}

TEST_F(ZozPropertyPageTest, FlagOverrideSurvivesATemplateChange)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    EXPECT_TRUE(first.SetFlagsInheritType(kAnimatable | kHidden, ZozPropertyFlags::eOverridden));
    EXPECT_EQ(first.GetPage()->GetOwnEntry(1)->mPropertyFlags.GetMask(), kAnimatable | kHidden);
    EXPECT_EQ(first.GetFlags(), kAnimatable);
    On(mTemplate, mVisibility).ModifyFlags(kAnimatable, false);
    On(mTemplate, mVisibility).ModifyFlags(kHidden, true);
    EXPECT_EQ(first.GetFlags(), kAnimatable);
    EXPECT_EQ(On(mSecond, mVisibility).GetFlags(), kHidden);
    EXPECT_TRUE(first.SetFlagsInheritType(kAnimatable | kHidden, ZozPropertyFlags::eInherited));
    EXPECT_FALSE(HasOwnEntry(first));
    EXPECT_EQ(first.GetFlags(), kHidden);
    // Already inherited, and nothing to inherit from.
    EXPECT_TRUE(first.SetFlagsInheritType(kHidden, ZozPropertyFlags::eInherited));
    EXPECT_FALSE(On(mTemplate, mVisibility).SetFlagsInheritType(kHidden, ZozPropertyFlags::eOverridden));
    EXPECT_FALSE(first.SetFlagsInheritType(kHidden, ZozPropertyFlags::eRemoved));
}

TEST_F(ZozPropertyPageTest, FlagsOnAReferenceChainFollowWhatTheChainDecides)
{
    // reference -> first -> template; the first instance has an entry that decides nothing.
    ZozPropertyHandle reference = ZozPropertyHandle::Create(mFirst);
    SetNumber(On(mFirst, mVisibility), 3.0);
    ZozPropertyHandle ref = On(reference, mVisibility);
    EXPECT_EQ(ref.GetFlags(), kAnimatable);
    EXPECT_TRUE(ref.ModifyFlags(kAnimatable, false));
    EXPECT_EQ(ref.GetFlags(), ZozPropertyFlags::eNone);
    EXPECT_EQ(ref.GetFlagsInheritType(kAnimatable, true), ZozPropertyFlags::eOverridden);
    EXPECT_TRUE(ref.ModifyFlags(kAnimatable, true));
    EXPECT_EQ(ref.GetFlags(), kAnimatable);
    EXPECT_EQ(reference.GetPage()->GetOwnEntry(1), nullptr);
    // An override in the middle page counts as modified for the reference.
    On(mFirst, mVisibility).ModifyFlags(kHidden, true);
    EXPECT_EQ(ref.GetFlagsInheritType(kHidden, true), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(ref.GetFlagsInheritType(kHidden, false), ZozPropertyFlags::eInherited);
    // Overriding takes the merged state below, not the middle entry's word alone.
    EXPECT_TRUE(ref.SetFlagsInheritType(kAnimatable | kHidden, ZozPropertyFlags::eOverridden));
    EXPECT_EQ(ref.GetFlags(), kAnimatable | kHidden);
    reference.Destroy();
}

TEST_F(ZozPropertyPageTest, DescriptionsAreSharedByTheWholeClass)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    EXPECT_TRUE(first.SetLabel("Seen"));
    EXPECT_TRUE(first.SetUserTag(12));
    double low = -2.0;
    EXPECT_TRUE(first.SetMin(&low, eZozDouble));
    On(mFirst, mMode).AddEnumValue("c");
    for (const ZozPropertyHandle& page : {mTemplate, mSecond}) {
        ZozPropertyHandle other = On(page, mVisibility);
        EXPECT_STREQ(other.GetLabel(), "Seen");
        EXPECT_EQ(other.GetUserTag(), 12);
        double min = 0.0;
        EXPECT_TRUE(other.GetMin(&min, eZozDouble));
        EXPECT_EQ(min, -2.0);
        EXPECT_FALSE(other.HasMax());
        EXPECT_STREQ(On(page, mMode).GetEnumValue(2), "c");
    }
    // Limits are descriptive only.
    EXPECT_TRUE(SetNumber(first, -10.0));
    EXPECT_EQ(Number(first), -10.0);
}

TEST_F(ZozPropertyPageTest, DestroyingTheTemplateMakesInstancesIndependent)
{
    On(mFirst, mVisibility).SetLabel("Label");
    SetNumber(On(mFirst, mVisibility), 8.0);
    On(mFirst, mInner).ModifyFlags(kAnimatable, true);
    SetNumber(On(mTemplate, mSize), 0.0, false);
    mTemplate.Destroy();

    for (const ZozPropertyHandle& page : {mFirst, mSecond}) {
        EXPECT_EQ(page.GetPage()->GetInstanceOf(), nullptr);
        EXPECT_STREQ(page.GetName(), "MyClass");
        ZozPropertyHandle visibility = page.Find("Visibility", true);
        EXPECT_EQ(visibility.GetId(), 1);
        EXPECT_EQ(visibility.GetTypeInfo().GetPage(), mNumber.GetPage());
        EXPECT_EQ(visibility.GetType(), eZozDouble);
        EXPECT_STREQ(visibility.GetLabel(), ""); // descriptive items stay behind
        EXPECT_EQ(On(page, mMode).GetEnumCount(), 0);
        EXPECT_EQ(On(page, mInner).GetParent().GetId(), 3);
        EXPECT_EQ(Number(On(page, mSize)), 0.0);
        EXPECT_EQ(On(page, mVisibility).GetFlags(), kAnimatable);
    }
    EXPECT_EQ(Number(On(mFirst, mVisibility)), 8.0);
    EXPECT_EQ(Number(On(mSecond, mVisibility)), 1.0);
    // The instance keeps its own flag override beside the template's words.
    EXPECT_EQ(On(mFirst, mInner).GetFlags(), kAnimatable | kHidden);
    EXPECT_EQ(On(mSecond, mInner).GetFlags(), kHidden);
    // Ids still come from the family counter.
    EXPECT_EQ(mSecond.Add("Late", mNumber).GetId(), 6);
    EXPECT_EQ(mFirst.Add("Later", mNumber).GetId(), 7);
}

TEST_F(ZozPropertyPageTest, InstancesLeaveTheirTemplateInAnyOrder)
{
    ZozPropertyHandle third = ZozPropertyHandle::Create(mTemplate);
    third.SetPageDataPtr(&third);
    mSecond.SetPageDataPtr(&mSecond);
    mFirst.Destroy();
    // The last instance moved into the freed slot.
    EXPECT_EQ(mTemplate.GetReferencedByCount(), 2);
    EXPECT_EQ(mTemplate.GetReferencedBy(0), &third);
    EXPECT_EQ(mTemplate.GetReferencedBy(1), &mSecond);
    EXPECT_EQ(mTemplate.GetReferencedBy(2), nullptr);
    EXPECT_EQ(mTemplate.GetReferencedBy(-1), nullptr);
    EXPECT_FALSE(mSecond.IsAReferenceTo()); // a template has no owner
    third.Destroy();
}

// Many instances, each connected to the next, torn down in a scattered order (the last one among the first):
// after every teardown the template lists the survivors as moving the last into the freed slot would, and no
// survivor keeps a peer that went.
TEST_F(ZozPropertyPageTest, ManyInstancesLeaveAsTheLastMovesIntoTheirSlot)
{
    const int kCount = 40;
    std::vector<ZozPropertyHandle> pages;
    for (int i = 0; i < kCount; ++i) {
        pages.push_back(ZozPropertyHandle::Create(mTemplate));
        if (i > 0)
            ASSERT_TRUE(pages[i].ConnectSrc(pages[i - 1], ZozConnection::eDefault));
    }
    // The model: the template's instances (the fixture's two first) in their slots.
    const ZozPropertyPage* below = mTemplate.GetPage();
    std::vector<const ZozPropertyPage*> listed;
    for (int i = 0; i < below->GetInstanceCount(); ++i)
        listed.push_back(below->GetInstance(i));
    ASSERT_EQ(listed.size(), size_t(kCount + 2));
    std::vector<bool> alive(kCount, true);
    for (int step = 0; step < kCount; ++step) {
        int victim = step == 1 ? kCount - 1 : (step * 17 + 3) % kCount;
        while (!alive[victim])
            victim = (victim + 1) % kCount;
        const auto at = std::find(listed.begin(), listed.end(), pages[victim].GetPage());
        ASSERT_NE(at, listed.end());
        *at = listed.back();
        listed.pop_back();
        ASSERT_TRUE(pages[victim].Destroy());
        alive[victim] = false;
        ASSERT_EQ(below->GetInstanceCount(), int(listed.size())) << "step " << step;
        for (size_t k = 0; k < listed.size(); ++k)
            ASSERT_EQ(below->GetInstance(int(k)), listed[k]) << "step " << step << " slot " << k;
        for (int k = 0; k < kCount; ++k) {
            if (!alive[k])
                continue;
            EXPECT_EQ(pages[k].GetSrcCount(nullptr), k > 0 && alive[k - 1] ? 1 : 0) << "step " << step << " #" << k;
            EXPECT_EQ(pages[k].GetDstCount(nullptr), k + 1 < kCount && alive[k + 1] ? 1 : 0)
                << "step " << step << " #" << k;
        }
    }
}

TEST_F(ZozPropertyPageTest, PushKeepsOnlyConnectionRecords)
{
    ZozPropertyHandle templ = ZozPropertyHandle::Create("Other", eZozUndefined);
    ZozPropertyHandle object = ZozPropertyHandle::Create(templ);
    ZozPropertyHandle a = Declare(object, "A", mNumber, 2.0);
    ZozPropertyHandle b = Declare(object, "B", mNumber, 3.0);
    ASSERT_TRUE(a.ConnectSrc(On(mSecond, mVisibility), ZozConnection::eDefault));
    EXPECT_TRUE(object.PushPropertiesToParentInstance());
    EXPECT_FALSE(a.PushPropertiesToParentInstance());
    ZozPropertyPage* page = object.GetPage();
    ASSERT_NE(page->GetOwnEntry(a.GetId()), nullptr);
    const ZozPropertyEntry* kept = page->GetOwnEntry(a.GetId());
    EXPECT_EQ(kept->mInfo, nullptr);
    EXPECT_EQ(kept->mValue, nullptr);
    EXPECT_NE(kept->mConnect, nullptr);
    EXPECT_EQ(kept->mPropertyFlags.GetMask(), ZozPropertyFlags::eNone);
    EXPECT_EQ(page->GetOwnEntry(b.GetId()), nullptr);
    EXPECT_EQ(Number(b), 3.0);
    EXPECT_EQ(Number(On(templ, a)), 2.0);
    EXPECT_TRUE(a.IsConnectedSrc(On(mSecond, mVisibility)));
    object.Destroy();
    EXPECT_EQ(On(mSecond, mVisibility).GetDstCount(nullptr), 0);
    templ.Destroy();
}

TEST_F(ZozPropertyPageTest, RecursiveAddCopiesTheTypeTree)
{
    // A type whose children are typed in turn: each added property gets its own copies, without connections.
    ZozPropertyHandle innerType = ZozPropertyHandle::Create("InnerType", eZozUndefined);
    Declare(innerType, "Deep", mNumber, 2.5);
    ZozPropertyHandle type = ZozPropertyHandle::Create("Pair", eZozUndefined);
    ZozPropertyHandle left = type.Add("Left", innerType);
    EXPECT_EQ(left.Find("Deep", true).GetId(), 2); // the type page got its copy too
    ZozPropertyHandle right = Declare(type, "Right", mNumber, 3.5);
    ZozPropertyHandle peer = ZozPropertyHandle::Create();
    ASSERT_TRUE(right.ConnectSrc(peer, ZozConnection::eDefault));

    ZozPropertyHandle pair = mSecond.Add("Pair", type);
    EXPECT_EQ(pair.GetId(), 6);
    ZozPropertyHandle leftCopy = pair.Find("Left", true);
    EXPECT_EQ(leftCopy.GetId(), 7);
    EXPECT_EQ(leftCopy.GetTypeInfo().GetPage(), innerType.GetPage());
    ZozPropertyHandle deepCopy = leftCopy.Find("Deep", true);
    EXPECT_EQ(deepCopy.GetId(), 8);
    EXPECT_EQ(Number(deepCopy), 2.5);
    ZozPropertyHandle rightCopy = pair.Find("Right", true);
    EXPECT_EQ(rightCopy.GetId(), 9);
    EXPECT_EQ(Number(rightCopy), 3.5);
    ASSERT_NE(mSecond.GetPage()->GetOwnEntry(9)->mConnect, nullptr);
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntry(9)->mConnect->mId, 9);
    EXPECT_EQ(rightCopy.GetSrcCount(nullptr), 0);
    // The copies are the page's own.
    SetNumber(deepCopy, 9.0, false);
    EXPECT_EQ(Number(innerType.Find("Deep", true)), 2.5);
    peer.Destroy();
    type.Destroy();
    innerType.Destroy();
}

// Connects among properties of two pages, each end made a record of its own by its first connect and found
// holding one afterwards, against a plain list of the pairs in call order: both ends list each other in that
// order, every call counts as a write on both pages (a refused one too), and only a first connect of an end
// makes an entry or a record.
TEST_F(ZozPropertyPageTest, ConnectsOfEndsWithRecordsAnswerAsFirstConnects)
{
    std::vector<ZozPropertyHandle> ends;
    for (const ZozPropertyHandle& page : {mFirst, mSecond})
        for (const ZozPropertyHandle& property : {ZozPropertyHandle(page.GetPage(), 0), mVisibility, mSize, mInner})
            ends.push_back(On(page, property));
    std::vector<std::pair<int, int>> links; // (destination, source) in call order
    std::vector<bool> recorded(ends.size(), false);
    unsigned seed = 7;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % range);
    };
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(step);
        const int dst = next(unsigned(ends.size()));
        const int src = next(4) == 0 ? dst : next(unsigned(ends.size()));
        ZozPropertyPage* dstPage = ends[dst].GetPage();
        ZozPropertyPage* srcPage = ends[src].GetPage();
        const ZozPropertyPage::EditMark dstBefore = dstPage->GetEditMark();
        const ZozPropertyPage::EditMark srcBefore = srcPage->GetEditMark();
        const bool held = recorded[dst] && recorded[src];
        const bool done = next(2) == 0 ? ends[dst].ConnectSrc(ends[src], ZozConnection::eDefault)
                                       : ends[src].ConnectDst(ends[dst], ZozConnection::eDefault);
        EXPECT_EQ(done, src != dst);
        if (done)
            links.emplace_back(dst, src);
        recorded[dst] = recorded[src] = true;
        const ZozPropertyPage::EditMark dstAfter = dstPage->GetEditMark();
        const ZozPropertyPage::EditMark srcAfter = srcPage->GetEditMark();
        if (dstPage == srcPage) {
            EXPECT_EQ(dstAfter.mOther - dstBefore.mOther, 2u);
        } else {
            EXPECT_EQ(dstAfter.mOther - dstBefore.mOther, 1u);
            EXPECT_EQ(srcAfter.mOther - srcBefore.mOther, 1u);
        }
        if (held) {
            EXPECT_EQ(dstAfter.mShape, dstBefore.mShape);
            EXPECT_EQ(srcAfter.mShape, srcBefore.mShape);
        }
        for (size_t e = 0; e < ends.size(); ++e) {
            std::vector<ZozPropertyHandle> sources, destinations;
            for (const std::pair<int, int>& link : links) {
                if (link.first == int(e))
                    sources.push_back(ends[size_t(link.second)]);
                if (link.second == int(e))
                    destinations.push_back(ends[size_t(link.first)]);
            }
            ASSERT_EQ(ends[e].GetSrcCount(nullptr), int(sources.size())) << e;
            ASSERT_EQ(ends[e].GetDstCount(nullptr), int(destinations.size())) << e;
            for (size_t i = 0; i < sources.size(); ++i)
                EXPECT_EQ(ends[e].GetSrc(nullptr, int(i)), sources[i]) << e << " " << i;
            for (size_t i = 0; i < destinations.size(); ++i)
                EXPECT_EQ(ends[e].GetDst(nullptr, int(i)), destinations[i]) << e << " " << i;
        }
    }
}

TEST_F(ZozPropertyPageTest, ConnectionsLiveInThePageAsked)
{
    ZozPropertyHandle dst = On(mFirst, mVisibility);
    ZozPropertyHandle src = On(mSecond, mSize);
    EXPECT_TRUE(dst.ConnectSrc(src, ZozConnection::eDefault));
    EXPECT_TRUE(HasOwnEntry(dst));
    EXPECT_TRUE(HasOwnEntry(src));
    EXPECT_EQ(dst.GetValueInheritType(false), ZozPropertyFlags::eInherited);
    EXPECT_TRUE(dst.IsConnectedSrc(src));
    EXPECT_TRUE(src.IsConnectedDst(dst));
    // The template holds no record: its view of the property has no connections.
    EXPECT_EQ(On(mTemplate, mVisibility).GetSrcCount(nullptr), 0);
    EXPECT_FALSE(On(mTemplate, mVisibility).IsConnectedSrc(src));
    EXPECT_EQ(dst.GetSrcCount(nullptr), 1);
    EXPECT_EQ(dst.GetSrc(nullptr, 0), src);
    EXPECT_EQ(src.GetDst(nullptr, 0), dst);
    EXPECT_EQ(dst.GetSrc(nullptr, 1), ZozPropertyHandle());
    // Duplicates are kept; a disconnect removes the first.
    EXPECT_TRUE(src.ConnectDst(dst, ZozConnection::eDefault));
    EXPECT_EQ(dst.GetSrcCount(nullptr), 2);
    EXPECT_TRUE(dst.DisconnectSrc(src));
    EXPECT_TRUE(src.DisconnectDst(dst));
    EXPECT_FALSE(dst.IsConnectedSrc(src));
    EXPECT_FALSE(dst.DisconnectSrc(src));
}

// The page's own entry for the root, kept beside its map, and the walk over the ids with connection records agree
// with the map through every way an entry comes and goes.
TEST_F(ZozPropertyPageTest, RootEntryAndRecordWalkFollowTheEntries)
{
    ZozPropertyPage* page = mSecond.GetPage();
    ZozPropertyHandle root(page, 0);
    ZozPropertyHandle peer = ZozPropertyHandle::Create();
    EXPECT_EQ(page->NextOwnConnectId(0), -1);

    // The root's record is its own entry, found without the map; the walk skips it.
    ASSERT_TRUE(root.ConnectSrc(peer, ZozConnection::eDefault));
    ZozPropertyEntry* rootEntry = page->GetOwnEntry(0);
    ASSERT_NE(rootEntry, nullptr);
    EXPECT_NE(rootEntry->mConnect, nullptr);
    EXPECT_EQ(page->NextOwnConnectId(0), -1);

    // Records of other properties are walked in id order, whatever order they were made in.
    ASSERT_TRUE(On(mSecond, mMode).ConnectSrc(peer, ZozConnection::eDefault));
    ASSERT_TRUE(On(mSecond, mVisibility).ConnectSrc(peer, ZozConnection::eDefault));
    EXPECT_EQ(page->NextOwnConnectId(0), mVisibility.GetId());
    EXPECT_EQ(page->NextOwnConnectId(mVisibility.GetId()), mMode.GetId());
    EXPECT_EQ(page->NextOwnConnectId(mMode.GetId()), -1);
    // A record brought by a property added with a type is walked too.
    ZozPropertyHandle type = ZozPropertyHandle::Create("Typed", eZozUndefined);
    ZozPropertyHandle typeChild = Declare(type, "Child", mNumber, 1.5);
    ASSERT_TRUE(typeChild.ConnectSrc(peer, ZozConnection::eDefault));
    ZozPropertyHandle added = mSecond.Add("Added", type);
    const int child = added.Find("Child", true).GetId();
    EXPECT_EQ(page->NextOwnConnectId(mMode.GetId()), child);
    EXPECT_EQ(page->NextOwnConnectId(child), -1);

    // The root's entry going back to the template's: the page holds none, and asking for its point makes none.
    EXPECT_TRUE(root.DisconnectSrc(peer));
    page->ChangePropertyEntryState(0, ZozPropertyFlags::eInherited);
    EXPECT_EQ(page->GetOwnEntry(0), nullptr);
    EXPECT_EQ(page->GetOwnPoint(0, nullptr), nullptr);
    // A later connection makes a new one, found at once.
    ASSERT_TRUE(root.ConnectSrc(peer, ZozConnection::eDefault));
    ASSERT_NE(page->GetOwnEntry(0), nullptr);
    EXPECT_TRUE(root.IsConnectedSrc(peer));
    EXPECT_TRUE(page->RemovePropertyEntry(0));
    EXPECT_EQ(page->GetOwnEntry(0), nullptr);
    EXPECT_EQ(page->NextOwnConnectId(0), mVisibility.GetId());
    type.Destroy();
    peer.Destroy();
}

// A record made for a property the page held nothing for shares its entry's making: the entry's other items come
// and go on their own, and the record goes with the entry, telling its peers.
TEST_F(ZozPropertyPageTest, ARecordMadeWithItsEntryLivesAndGoesWithIt)
{
    ZozPropertyHandle dst = On(mFirst, mVisibility);
    ZozPropertyHandle src = On(mSecond, mSize);
    ZozPropertyHandle other = On(mSecond, mMode);
    ASSERT_TRUE(dst.ConnectSrc(src, ZozConnection::eDefault));
    SetNumber(dst, 4.0, false);
    ASSERT_TRUE(dst.ModifyFlags(kHidden, true));
    EXPECT_TRUE(dst.SetValueInheritType(ZozPropertyFlags::eInherited));
    EXPECT_EQ(Number(dst), 1.0);
    EXPECT_TRUE(dst.IsConnectedSrc(src));
    ASSERT_TRUE(dst.ConnectSrc(other, ZozConnection::eDefault));
    EXPECT_EQ(dst.GetSrcCount(nullptr), 2);
    // The whole entry back to the template's: both sources lose their destination.
    mFirst.GetPage()->ChangePropertyEntryState(dst.GetId(), ZozPropertyFlags::eInherited);
    EXPECT_FALSE(HasOwnEntry(dst));
    EXPECT_EQ(src.GetDstCount(nullptr), 0);
    EXPECT_EQ(other.GetDstCount(nullptr), 0);
    EXPECT_EQ(dst.GetFlags() & kHidden, ZozPropertyFlags::eNone);
    // Made again, and going with the page this time.
    ASSERT_TRUE(dst.ConnectSrc(src, ZozConnection::eDefault));
    EXPECT_TRUE(src.IsConnectedDst(dst));
    mFirst.Destroy();
    EXPECT_EQ(src.GetDstCount(nullptr), 0);
}

// Running out of memory while a property gets its record leaves no entry without the record, and leaks nothing.
TEST_F(ZozPropertyPageTest, AFailedRecordLeavesNoEntry)
{
    ZozPropertyHandle src = On(mSecond, mSize);
    ASSERT_TRUE(src.ConnectDst(On(mSecond, mMode), ZozConnection::eDefault)); // src holds its record already
    for (int n = 1;; ++n) {
        ZozPropertyHandle page = ZozPropertyHandle::Create(mTemplate);
        ZozPropertyHandle dst = On(page, mVisibility);
        bool fired = false;
        {
            zudavi_test::ScopedFailingAllocator failing(n);
            try {
                dst.ConnectSrc(src, ZozConnection::eDefault);
            } catch (const std::bad_alloc&) {
            }
            fired = zudavi_test::ScopedFailingAllocator::Fired();
        }
        const ZozPropertyEntry* entry = page.GetPage()->GetOwnEntry(dst.GetId());
        EXPECT_TRUE(!entry || entry->mConnect) << n;
        // Some allocations are only a help, and their failure is absorbed.
        const bool connected = dst.IsConnectedSrc(src);
        page.Destroy();
        if (!fired) {
            EXPECT_TRUE(connected);
            break;
        }
        ASSERT_LT(n, 100);
    }
}

TEST_F(ZozPropertyPageTest, ConnectionRequestsNeedExistingProperties)
{
    ZozPropertyHandle dst = On(mFirst, mVisibility);
    ZozPropertyHandle missing(mSecond.GetPage(), 42);
    EXPECT_FALSE(dst.ConnectSrc(missing, ZozConnection::eDefault));
    EXPECT_FALSE(missing.ConnectDst(dst, ZozConnection::eDefault));
    EXPECT_FALSE(dst.ConnectSrc(ZozPropertyHandle(), ZozConnection::eDefault));
    EXPECT_FALSE(HasOwnEntry(dst));
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntry(42), nullptr);
}

TEST_F(ZozPropertyPageTest, DestroyingAPageDisconnectsItsPeers)
{
    ZozPropertyHandle free = ZozPropertyHandle::Create();
    ZozPropertyHandle dst = On(mFirst, mVisibility);
    ASSERT_TRUE(dst.ConnectSrc(free, ZozConnection::eDefault));
    ASSERT_TRUE(free.ConnectSrc(On(mSecond, mMode), ZozConnection::eDefault));
    free.Destroy();
    EXPECT_EQ(dst.GetSrcCount(nullptr), 0);
    EXPECT_EQ(On(mSecond, mMode).GetDstCount(nullptr), 0);
}

TEST_F(ZozPropertyPageTest, SetAndFlagsOnAnUnknownIdCreateNothing)
{
    ZozPropertyHandle missing(mFirst.GetPage(), 30);
    double value = 1.0;
    EXPECT_FALSE(missing.Set(&value, eZozDouble, true));
    EXPECT_FALSE(missing.Set(&value, eZozDouble, false));
    EXPECT_FALSE(missing.ModifyFlags(kHidden, true));
    EXPECT_FALSE(missing.SetFlagsInheritType(kHidden, ZozPropertyFlags::eOverridden));
    EXPECT_FALSE(missing.SetMin(&value, eZozDouble));
    EXPECT_EQ(missing.GetFlags(), ZozPropertyFlags::eNone);
    EXPECT_EQ(missing.GetParent().GetId(), -1);
    EXPECT_FALSE(missing.Add("Child", mNumber).Valid());
    EXPECT_EQ(mFirst.GetPage()->GetOwnEntry(30), nullptr);
    EXPECT_EQ(mFirst.GetPage()->GetNextId(), 6);
}

TEST_F(ZozPropertyPageTest, LimitsNeedAStorageTypeWithSize)
{
    double value = 1.0;
    EXPECT_FALSE(On(mFirst, mGroup).SetMax(&value, eZozDouble));
    EXPECT_FALSE(On(mFirst, mGroup).HasMax());
    EXPECT_TRUE(On(mFirst, mSize).SetSoftMax(&value, eZozDouble));
    int max = 0;
    EXPECT_TRUE(On(mSecond, mSize).GetSoftMax(&max, eZozInt));
    EXPECT_EQ(max, 1);
}

// Running out of memory at any allocation of a page's construction or of an added property raises and
// leaves nothing behind (the leak checker sees every block).
TEST(ZozPropertyPageAllocation, FailureAtAnyStepLeaksNothing)
{
    ZozPropertyPage typePage("Number", eZozDouble);
    const std::function<void()> kSteps[] = {
        [] { ZozPropertyPage page("Number", eZozDouble); },
        [&] { ZozPropertyPage page("Derived", &typePage); },
        [] { ZozPropertyPage page; },
        [&] {
            ZozPropertyPage page;
            page.Add(0, "child", &typePage);
        },
    };
    for (size_t step = 0; step < std::size(kSteps); ++step) {
        for (int n = 1;; ++n) {
            bool failed = false;
            {
                zudavi_test::ScopedFailingAllocator failing(n);
                try {
                    kSteps[step]();
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
            if (!failed)
                break;
            ASSERT_LT(n, 1000) << "step " << step;
        }
    }
}

// The comparison with the inherited value reads it into a scratch value of the given type; a read that runs out
// of memory (a text conversion) must free that value.
TEST_F(ZozPropertyPageTest, AFailedComparisonReadFreesItsScratchValue)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    const ZozString text("2.5");
    int failures = 0;
    for (int n = 1;; ++n) {
        bool failed = false;
        {
            zudavi_test::ScopedFailingAllocator failing(n);
            try {
                first.Set(&text, eZozString, true);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        if (!failed)
            break;
        ++failures;
        ASSERT_LT(n, 100);
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(Number(first), 2.5);
}

namespace {

// What a search by walking the chain in id order answers: the first child of parent above after, and the first
// one whose description is named name.
int WalkNextChild(const ZozPropertyPage& page, int parent, int after)
{
    ZozPropertyEntry* entry = nullptr;
    for (int id = page.GetMinimumPropertyIdAndEntry(after, &entry); id != -1;
         id = page.GetMinimumPropertyIdAndEntry(id, &entry)) {
        if (entry->mParentId == parent)
            return id;
    }
    return -1;
}

int WalkFind(const ZozPropertyPage& page, int parent, const char* name)
{
    for (int id = WalkNextChild(page, parent, parent); id != -1; id = WalkNextChild(page, parent, id)) {
        const ZozPropertyInfo* info = page.GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), id);
        if (info && info->mName.GetText() && std::strcmp(info->mName.GetText(), name) == 0)
            return id;
    }
    return -1;
}

// Every page of the family answers every search as the walk does; each search runs three times, so that the
// indexes are built and then used.
void ExpectSearchesMatchTheWalk(const std::vector<const ZozPropertyPage*>& pages, const std::vector<const char*>& names)
{
    for (const ZozPropertyPage* page : pages) {
        const int count = page->GetPropertyEntryCount();
        for (int round = 0; round < 3; ++round) {
            for (int parent = -1; parent < count; ++parent) {
                for (int after = -1; after <= count; ++after)
                    ASSERT_EQ(page->NextChild(parent, after), WalkNextChild(*page, parent, after))
                        << "parent " << parent << " after " << after;
                for (const char* name : names)
                    ASSERT_EQ(page->FastFind(parent, name, nullptr, true), WalkFind(*page, parent, name))
                        << "parent " << parent << " name " << name;
            }
        }
    }
}

} // namespace

// The searches of every page of the family, while the template holds its own six entries and fillers more, through
// additions, renames and removals.
void ZozPropertyPageTest::SearchesAnswerAsTheWalkThroughEveryChange(int fillerCount)
{
    std::vector<std::string> fillers;
    for (int i = 0; i < fillerCount; ++i) {
        fillers.push_back("Filler" + std::to_string(i));
        Declare(mTemplate, fillers.back().c_str(), mNumber, i);
    }
    const std::string last = "Filler" + std::to_string(fillerCount - 1);
    const std::vector<const char*> names{"Visibility", "Size",    "Group",   "Inner",      "Mode",
                                         "Extra",      "Renamed", "Filler0", last.c_str(), "Nope"};
    const std::vector<const ZozPropertyPage*> pages{mTemplate.GetPage(), mFirst.GetPage(), mSecond.GetPage()};
    ExpectSearchesMatchTheWalk(pages, names);

    // A property only one instance has, then one the template gains after its instances exist.
    ZozPropertyHandle own = Declare(mSecond, "Extra", mNumber, 1.0);
    ExpectSearchesMatchTheWalk(pages, names);
    ZozPropertyHandle late = Declare(On(mTemplate, mGroup), "Extra", mNumber, 2.0);
    ExpectSearchesMatchTheWalk(pages, names);
    EXPECT_EQ(mFirst.GetPage()->FastFind(mGroup.GetId(), "Extra", nullptr, true), late.GetId());

    // An instance's own description of an inherited id hides the template's.
    ZozPropertyPage* first = mFirst.GetPage();
    ZozPropertyEntry* entry = first->ChangePropertyEntryState(mSize.GetId(), ZozPropertyFlags::eOverridden);
    ASSERT_NE(entry, nullptr);
    entry->Set(ZozNew<ZozPropertyInfo>("Renamed", eZozInt));
    ExpectSearchesMatchTheWalk(pages, names);
    EXPECT_EQ(first->FastFind(0, "Size", nullptr, true), -1);
    EXPECT_EQ(first->FastFind(0, "Renamed", nullptr, true), mSize.GetId());
    EXPECT_EQ(mSecond.GetPage()->FastFind(0, "Size", nullptr, true), mSize.GetId());

    // Removals, from the template and from an instance.
    ASSERT_TRUE(mTemplate.GetPage()->RemovePropertyEntry(mInner.GetId()));
    ExpectSearchesMatchTheWalk(pages, names);
    ASSERT_TRUE(mSecond.GetPage()->RemovePropertyEntry(own.GetId()));
    ExpectSearchesMatchTheWalk(pages, names);
}

TEST_F(ZozPropertyPageTest, IndexedSearchesAnswerAsTheWalkThroughEveryChange)
{
    // Small pages are walked: the template gets enough properties for its index to be used.
    SearchesAnswerAsTheWalkThroughEveryChange(30);
}

// A template too small to index for its own searches is still indexed for its instances' from a smaller size;
// below that, every page walks.
TEST_F(ZozPropertyPageTest, InstancesOfMidSizedAndSmallTemplatesAnswerAsTheWalk)
{
    for (const int fillers : {8, 2}) {
        SCOPED_TRACE(fillers);
        TearDown();
        SetUp();
        SearchesAnswerAsTheWalkThroughEveryChange(fillers);
    }
}

// Over a small template, a child that only an instance holds under a compound the template declares (the channels
// a reader adds on an object) is found among the instance's own entries; every search still answers as the walk,
// whether the pages below hold children of that parent or not, for names at several levels and for absent ones.
TEST_F(ZozPropertyPageTest, ChildrenOnlyAnInstanceHoldsAnswerAsTheWalk)
{
    ZozPropertyHandle channels = mTemplate.Add("Channels", mCompound);
    ZozPropertyHandle third = ZozPropertyHandle::Create(mSecond);
    const std::vector<const char*> names{"X", "Y", "Z", "W", "Inner", "Channels", "Own", "Mode", "Nope"};
    const std::vector<const ZozPropertyPage*> pages{mTemplate.GetPage(), mFirst.GetPage(), mSecond.GetPage(),
                                                    third.GetPage()};
    ZozPropertyHandle y;
    ZozPropertyHandle late;
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"the template alone", [] {}},
        {"channels on the second",
         [&] {
             for (const char* name : {"X", "Y", "Z"}) {
                 ZozPropertyHandle made = Declare(On(mSecond, channels), name, mNumber, 1.0);
                 if (std::strcmp(name, "Y") == 0)
                     y = made;
             }
         }},
        {"the same names elsewhere on the first",
         [&] {
             Declare(mFirst, "X", mNumber, 2.0);
             Declare(On(mFirst, channels), "Inner", mNumber, 2.0);
             Declare(On(mFirst, channels), "X", mNumber, 2.0);
             Declare(On(mFirst, mGroup), "X", mNumber, 2.0);
         }},
        {"channels again on an instance of the second",
         [&] {
             Declare(On(third, channels), "W", mNumber, 3.0);
             Declare(On(third, channels), "X", mNumber, 3.0);
             ZozPropertyHandle own = third.Add("Own", mCompound);
             Declare(own, "X", mNumber, 3.0);
             Declare(own, "Y", mNumber, 3.0);
         }},
        {"a channel the template gains", [&] { late = Declare(channels, "X", mNumber, 4.0); }},
        {"a property the template gains under its root", [&] { Declare(mTemplate, "Z", mNumber, 4.0); }},
        {"a channel of the second removed", [&] { ASSERT_TRUE(mSecond.GetPage()->RemovePropertyEntry(y.GetId())); }},
        {"the template's channel removed",
         [&] { ASSERT_TRUE(mTemplate.GetPage()->RemovePropertyEntry(late.GetId())); }},
        {"an inherited property renamed on the second",
         [&] {
             ZozPropertyEntry* entry =
                 mSecond.GetPage()->ChangePropertyEntryState(mMode.GetId(), ZozPropertyFlags::eOverridden);
             ASSERT_NE(entry, nullptr);
             entry->Set(ZozNew<ZozPropertyInfo>("X", eZozInt));
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        ExpectSearchesMatchTheWalk(pages, names);
    }
    third.Destroy();
}

// A large page with no instances (a settings tree, alone or over a small template) keeps an index of its own.
TEST_F(ZozPropertyPageTest, LargePagesWithoutInstancesAnswerAsTheWalk)
{
    ZozPropertyHandle alone = ZozPropertyHandle::Create("Settings", eZozUndefined);
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i)
        texts.push_back("Option" + std::to_string(i % 12));
    std::vector<ZozPropertyHandle> groups;
    for (ZozPropertyHandle* page : {&alone, &mSecond}) {
        for (int g = 0; g < 3; ++g) {
            groups.push_back(page->Add(g == 2 ? "Option3" : "Group", mCompound));
            // Names repeat under one parent and across parents: the first in id order is the one found.
            for (const std::string& text : texts)
                Declare(groups.back(), text.c_str(), mNumber, 1.0);
        }
    }
    const std::vector<const char*> names{"Group", "Option0", "Option3", "Option11", "Visibility", "Nope"};
    const std::vector<const ZozPropertyPage*> pages{alone.GetPage(), mSecond.GetPage()};
    ExpectSearchesMatchTheWalk(pages, names);

    // Additions and removals after the index was made.
    Declare(groups[1], "Nope", mNumber, 2.0);
    Declare(alone, "Option0", mNumber, 2.0);
    ExpectSearchesMatchTheWalk(pages, names);
    ASSERT_TRUE(alone.GetPage()->RemovePropertyEntry(groups[0].GetId() + 1));
    ASSERT_TRUE(mSecond.GetPage()->RemovePropertyEntry(groups[3].GetId() + 2));
    ExpectSearchesMatchTheWalk(pages, names);
    alone.Destroy();
}

// An instance page knows at once most ids it holds nothing for; ids 64 apart share that knowledge, and an id
// whose entry went must still be read from below.
TEST_F(ZozPropertyPageTest, InstancesReadEveryIdWhateverItsNeighbours)
{
    std::vector<ZozPropertyHandle> numbers;
    for (int i = 0; i < 140; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%d", i);
        numbers.push_back(Declare(mTemplate, name, mNumber, double(i)));
    }
    auto expectValues = [&](double first, double middle, double last) {
        for (int i = 0; i < 140; ++i) {
            const double expected = i == 0 ? first : i == 64 ? middle : i == 128 ? last : double(i);
            EXPECT_EQ(Number(On(mSecond, numbers[i])), expected) << i;
            EXPECT_EQ(Number(On(mFirst, numbers[i])), double(i)) << i;
        }
    };
    expectValues(0, 64, 128);
    ASSERT_TRUE(SetNumber(On(mSecond, numbers[64]), -1.0));
    expectValues(0, -1, 128);
    EXPECT_FALSE(HasOwnEntry(On(mSecond, numbers[0])));
    ASSERT_TRUE(On(mSecond, numbers[64]).SetValueInheritType(ZozPropertyFlags::eInherited));
    EXPECT_FALSE(HasOwnEntry(On(mSecond, numbers[64])));
    expectValues(0, 64, 128);
    ASSERT_TRUE(SetNumber(On(mSecond, numbers[0]), -2.0));
    ASSERT_TRUE(SetNumber(On(mSecond, numbers[128]), -3.0));
    expectValues(-2, 64, -3);
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntry(-1), nullptr);
}

// A finder settles once which ids its page holds and whether the page below keeps an array; every change after
// that must still show, to a finder made before it as to one made after, on a page and on an instance of it.
TEST_F(ZozPropertyPageTest, ValueFinderAnswersAsFindValueThroughEveryChange)
{
    std::vector<ZozPropertyHandle> numbers;
    for (int i = 0; i < 140; ++i)
        numbers.push_back(Declare(mTemplate, ("N" + std::to_string(i)).c_str(), mNumber, double(i)));
    ZozPropertyHandle third = ZozPropertyHandle::Create(mSecond);
    const std::vector<const ZozPropertyPage*> pages{mSecond.GetPage(), third.GetPage()};
    // Reads through the instances until the pages below index their entries, as they do for every class template.
    auto settle = [&] {
        for (int round = 0; round < 4; ++round)
            for (const ZozPropertyPage* page : pages)
                for (int id = 0; id < page->GetNextId(); ++id)
                    page->FindValue(id);
    };
    auto expectFindValue = [&](const std::vector<ZozPropertyPage::ValueFinder>& finders, const char* step) {
        for (size_t i = 0; i < pages.size(); ++i)
            for (int id = -1; id <= pages[i]->GetNextId() + 1; ++id)
                ASSERT_EQ(finders[i].Find(id), pages[i]->FindValue(id)) << step << ", page " << i << ", id " << id;
    };
    auto findersNow = [&] {
        return std::vector<ZozPropertyPage::ValueFinder>{ZozPropertyPage::ValueFinder(*pages[0]),
                                                         ZozPropertyPage::ValueFinder(*pages[1])};
    };
    struct Step
    {
        const char* mName;
        std::function<void()> mChange;
    };
    const Step steps[] = {
        {"nothing", [] {}},
        // Ids 64 apart share the page's bit; the exact ids stop at 128.
        {"an own value sharing a bit", [&] { SetNumber(On(mSecond, numbers[64]), -1.0); }},
        {"an own value past the exact ids", [&] { SetNumber(On(third, numbers[130]), -2.0); }},
        {"an own entry without a value", [&] { On(mSecond, numbers[3]).ModifyFlags(kHidden, true); }},
        {"an own value reverted", [&] { On(mSecond, numbers[64]).SetValueInheritType(ZozPropertyFlags::eInherited); }},
        {"a property the template gains", [&] { numbers.push_back(Declare(mTemplate, "Late", mNumber, 7.0)); }},
        {"a property the template loses", [&] { mTemplate.GetPage()->RemovePropertyEntry(numbers[5].GetId()); }},
        {"more own values than are scanned",
         [&] {
             for (int i = 0; i < 40; ++i)
                 SetNumber(On(mSecond, numbers[i + 10]), -double(i));
         }},
        {"an own value of the middle page", [&] { SetNumber(On(mSecond, numbers[100]), -3.0); }},
    };
    for (const Step& step : steps) {
        settle();
        std::vector<ZozPropertyPage::ValueFinder> before = findersNow();
        step.mChange();
        expectFindValue(before, step.mName);
        expectFindValue(findersNow(), step.mName);
        settle();
        expectFindValue(findersNow(), step.mName);
    }
    third.Destroy();
}

// The page answers the entry it inserted last without its map: an entry made and taken away again at once,
// an entry made, removed and made again, and a page emptied must answer as the map does after each step.
TEST_F(ZozPropertyPageTest, EntryJustInsertedAnswersThroughEveryRemoval)
{
    ZozPropertyHandle second = On(mSecond, mVisibility);
    ZozPropertyPage* page = second.GetPage();
    for (int round = 0; round < 3; ++round) {
        // An override made by a write and taken back by the inherit state.
        double value = 2.0 + round;
        EXPECT_TRUE(second.Set(&value, eZozDouble, false));
        ASSERT_NE(page->GetOwnEntry(second.GetId()), nullptr) << round;
        EXPECT_EQ(Number(second), value);
        EXPECT_TRUE(second.SetValueInheritType(ZozPropertyFlags::eInherited));
        EXPECT_EQ(page->GetOwnEntry(second.GetId()), nullptr) << round;
        EXPECT_EQ(Number(second), 1.0);
    }
    // A property made on the instance, removed, and another made after it.
    ZozPropertyHandle made = mSecond.Add("Made", mNumber);
    ASSERT_TRUE(made.Valid());
    const int madeId = made.GetId();
    ASSERT_NE(page->GetOwnEntry(madeId), nullptr);
    EXPECT_TRUE(page->RemovePropertyEntry(madeId));
    EXPECT_EQ(page->GetOwnEntry(madeId), nullptr);
    EXPECT_EQ(page->GetPropertyEntry(madeId), nullptr);
    ZozPropertyHandle next = mSecond.Add("Next", mInteger);
    ASSERT_TRUE(next.Valid());
    EXPECT_NE(next.GetId(), madeId);
    EXPECT_EQ(page->GetOwnEntry(madeId), nullptr);
    ASSERT_NE(page->GetOwnEntry(next.GetId()), nullptr);
    EXPECT_STREQ(page->GetName(next.GetId()), "Next");
}

// Own entries come in above the largest id (made properties) and below it (overrides of the template's), and go
// at any id, the largest too: after every step the page holds exactly the entries a plain set of ids holds, each
// found by its id and made ones by their names.
TEST_F(ZozPropertyPageTest, OwnEntriesFollowAModelThroughAddsAndRemovals)
{
    ZozPropertyPage* page = mSecond.GetPage();
    std::map<int, std::string> model;
    int probeTo = 8;
    for (int id = 0; id <= probeTo; ++id)
        if (page->GetOwnEntry(id))
            model[id] = "";
    const ZozPropertyHandle overridable[] = {mVisibility, mInner};
    std::mt19937 random(1221u);
    for (int step = 0; step < 600; ++step) {
        const unsigned pick = random() % 8;
        if (pick < 4) {
            const std::string name = "Made" + std::to_string(step);
            ZozPropertyHandle made = mSecond.Add(name.c_str(), mNumber);
            ASSERT_TRUE(made.Valid()) << step;
            model[made.GetId()] = name;
            probeTo = std::max(probeTo, made.GetId());
        } else if (pick < 6) {
            ZozPropertyHandle own = On(mSecond, overridable[random() % 2]);
            double value = step;
            if (model.count(own.GetId()) && model[own.GetId()].empty()) {
                ASSERT_TRUE(own.SetValueInheritType(ZozPropertyFlags::eInherited)) << step;
                model.erase(own.GetId());
            } else {
                ASSERT_TRUE(own.Set(&value, eZozDouble, false)) << step;
                model[own.GetId()] = "";
            }
        } else {
            // A made one: the largest one every other time.
            std::vector<int> made;
            for (const auto& [id, name] : model)
                if (!name.empty())
                    made.push_back(id);
            if (made.empty())
                continue;
            const int id = pick == 6 ? made.back() : made[random() % made.size()];
            ASSERT_TRUE(page->RemovePropertyEntry(id)) << step;
            model.erase(id);
        }
        ASSERT_EQ(page->GetOwnEntryCount(), int(model.size())) << step;
        for (int id = 0; id <= probeTo; ++id) {
            const auto it = model.find(id);
            ASSERT_EQ(page->GetOwnEntry(id) != nullptr, it != model.end()) << "step " << step << " id " << id;
            if (it != model.end() && !it->second.empty())
                ASSERT_STREQ(page->GetName(id), it->second.c_str()) << step;
        }
    }
}

namespace {

// A family of its own for the value-and-entry blocks: a template, two instances, a number and a vector property
// declared in the first instance and pushed into the template.
struct SharedBlockFamily
{
    explicit SharedBlockFamily(const ZozPropertyHandle& number, const ZozPropertyHandle& vector)
    {
        mTemplate = ZozPropertyHandle::Create("Kind", eZozUndefined);
        mA = ZozPropertyHandle::Create(mTemplate);
        mP = mA.Add("P", number);
        mV = mA.Add("V", vector);
        const double p = 2.0;
        const double v[3] = {1.0, 2.0, 3.0};
        mP.Set(&p, eZozDouble, false);
        mV.Set(v, eZozDouble3, false);
        mB = ZozPropertyHandle::Create(mTemplate);
    }
    ~SharedBlockFamily()
    {
        for (ZozPropertyHandle* handle : {&mB, &mA, &mTemplate})
            handle->Destroy();
    }

    ZozPropertyHandle mTemplate, mA, mB, mP, mV;
};

double Vector0(const ZozPropertyHandle& property)
{
    double v[3] = {-1.0, -1.0, -1.0};
    EXPECT_TRUE(property.Get(v, eZozDouble3));
    return v[0];
}

} // namespace

// An entry and the value it is made with share one block, and either may go first: the value passes to the
// template and to other entries by reference, the entry takes other values or goes while its value lives on.
// Every read stays as it was, and the sanitizers see each block freed once, after its last use.
TEST_F(ZozPropertyPageTest, AValueMadeWithItsEntryLivesOnWithoutIt)
{
    ZozPropertyHandle vector = ZozDataType::Create("Vector", eZozDouble3);
    for (const bool templateFirst : {true, false}) {
        SharedBlockFamily f(mNumber, vector);
        ZozPropertyPage* a = f.mA.GetPage();
        ZozPropertyPage* b = f.mB.GetPage();
        ASSERT_TRUE(a->GetOwnEntry(f.mP.GetId())->mInSharedBlock);
        ASSERT_TRUE(a->GetOwnEntry(f.mP.GetId())->mInfo->mInSharedBlock);
        // The template takes the descriptions and values over; the first instance's entries go, the rest stays.
        f.mA.PushPropertiesToParentInstance();
        EXPECT_FALSE(HasOwnEntry(f.mP));
        EXPECT_FALSE(HasOwnEntry(f.mV));
        EXPECT_STREQ(On(f.mB, f.mP).GetName(), "P");
        EXPECT_STREQ(On(f.mB, f.mV).GetName(), "V");
        EXPECT_EQ(Number(On(f.mB, f.mP)), 2.0);
        EXPECT_EQ(Vector0(On(f.mB, f.mV)), 1.0);
        // Overrides made with their entries: by a write, and by a clone of the value below.
        EXPECT_TRUE(SetNumber(On(f.mB, f.mP), 3.0));
        ASSERT_TRUE(b->GetOwnEntry(f.mP.GetId())->mInSharedBlock);
        ZozPropertyValue* clone = a->ChangePropertyItemState(static_cast<const ZozPropertyValue*>(nullptr),
                                                             f.mV.GetId(), ZozPropertyFlags::eOverridden);
        ASSERT_NE(clone, nullptr);
        ASSERT_TRUE(a->GetOwnEntry(f.mV.GetId())->mInSharedBlock);
        const double v[3] = {7.0, 8.0, 9.0};
        EXPECT_TRUE(On(f.mA, f.mV).Set(v, eZozDouble3, false));
        EXPECT_EQ(Vector0(On(f.mA, f.mV)), 7.0);
        EXPECT_EQ(Vector0(On(f.mB, f.mV)), 1.0);
        // The entry keeps a flag override and drops its value: the entry lives on without the value part.
        ASSERT_TRUE(On(f.mB, f.mP).ModifyFlags(kHidden, true));
        b->ChangePropertyItemState(static_cast<const ZozPropertyValue*>(nullptr), f.mP.GetId(),
                                   ZozPropertyFlags::eInherited);
        ASSERT_TRUE(HasOwnEntry(On(f.mB, f.mP)));
        EXPECT_EQ(b->GetOwnEntry(f.mP.GetId())->mValue, nullptr);
        EXPECT_EQ(Number(On(f.mB, f.mP)), 2.0);
        // And takes a value of its own again.
        EXPECT_TRUE(SetNumber(On(f.mB, f.mP), 5.0));
        EXPECT_EQ(Number(On(f.mB, f.mP)), 5.0);
        EXPECT_EQ(Number(On(f.mA, f.mP)), 2.0);
        if (templateFirst) {
            // The instances are made independent: they keep what they read.
            f.mTemplate.Destroy();
            EXPECT_EQ(Number(On(f.mA, f.mP)), 2.0);
            EXPECT_EQ(Vector0(On(f.mA, f.mV)), 7.0);
            EXPECT_EQ(Number(On(f.mB, f.mP)), 5.0);
            EXPECT_EQ(Vector0(On(f.mB, f.mV)), 1.0);
            EXPECT_STREQ(On(f.mA, f.mV).GetName(), "V");
        } else {
            f.mA.Destroy();
            f.mB.Destroy();
            EXPECT_EQ(Number(ZozPropertyHandle(f.mTemplate.GetPage(), f.mP.GetId())), 2.0);
        }
    }
    vector.Destroy();
}

// Running out of memory at any allocation of an add or an override made in one block with its value raises, or
// is absorbed, and leaves the page as before: no entry without its value, no leak.
TEST_F(ZozPropertyPageTest, AFailedValueBlockLeavesThePageAsBefore)
{
    ZozPropertyHandle vector = ZozDataType::Create("Vector", eZozDouble3);
    SharedBlockFamily f(mNumber, vector);
    f.mA.PushPropertiesToParentInstance();
    const int p = f.mP.GetId();
    const int v = f.mV.GetId();
    struct Step
    {
        const char* name;
        std::function<void(ZozPropertyHandle&)> run;
        std::function<bool(ZozPropertyHandle&)> done;
    };
    const Step kSteps[] = {
        {"write override", [&](ZozPropertyHandle& page) { SetNumber(ZozPropertyHandle(page.GetPage(), p), 4.0); },
         [&](ZozPropertyHandle& page) { return Number(ZozPropertyHandle(page.GetPage(), p)) == 4.0; }},
        {"clone override",
         [&](ZozPropertyHandle& page) {
             page.GetPage()->ChangePropertyItemState(static_cast<const ZozPropertyValue*>(nullptr), v,
                                                     ZozPropertyFlags::eOverridden);
         },
         [&](ZozPropertyHandle& page) { return page.GetPage()->GetOwnEntry(v) != nullptr; }},
        {"add", [&](ZozPropertyHandle& page) { page.Add("W", vector); },
         [&](ZozPropertyHandle& page) { return page.Find("W", true).Valid(); }},
        {"add with a label", [&](ZozPropertyHandle& page) { page.Add("W", vector, "A label"); },
         [&](ZozPropertyHandle& page) { return std::strcmp(page.Find("W", true).GetLabel(), "A label") == 0; }},
    };
    for (const Step& step : kSteps) {
        for (int n = 1;; ++n) {
            ZozPropertyHandle page = ZozPropertyHandle::Create(f.mTemplate);
            const int nextId = page.GetPage()->GetNextId();
            bool fired = false;
            {
                zudavi_test::ScopedFailingAllocator failing(n);
                try {
                    step.run(page);
                } catch (const std::bad_alloc&) {
                }
                fired = zudavi_test::ScopedFailingAllocator::Fired();
            }
            if (!fired) {
                EXPECT_TRUE(step.done(page)) << step.name;
                page.Destroy();
                break;
            }
            // What failed left nothing: the page reads the template's values and holds no entry of its own.
            EXPECT_EQ(page.GetPage()->GetOwnEntry(p), nullptr) << step.name << " " << n;
            EXPECT_EQ(page.GetPage()->GetOwnEntry(v), nullptr) << step.name << " " << n;
            EXPECT_EQ(Number(ZozPropertyHandle(page.GetPage(), p)), 2.0) << step.name;
            EXPECT_EQ(Vector0(ZozPropertyHandle(page.GetPage(), v)), 1.0) << step.name;
            EXPECT_FALSE(page.Find("W", true).Valid()) << step.name << " " << n;
            EXPECT_EQ(page.GetPage()->GetNextId(), nextId) << step.name << " " << n;
            page.Destroy();
            ASSERT_LT(n, 100) << step.name;
        }
    }
    vector.Destroy();
}

// An instance page that outgrows the records it holds in itself keeps every entry it takes, through removals and
// new overrides, and running out of memory at any step of the growth leaves the entries it had.
TEST_F(ZozPropertyPageTest, AnInstanceOutgrowingItsOwnRecordsKeepsEveryEntry)
{
    const int kCount = 40;
    std::vector<ZozPropertyHandle> added;
    for (int i = 0; i < kCount; ++i)
        added.push_back(Declare(mTemplate, ("P" + std::to_string(i)).c_str(), mNumber, double(i)));
    ZozPropertyHandle page = ZozPropertyHandle::Create(mTemplate);
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(SetNumber(On(page, added[i]), 100.0 + i)) << i;
    EXPECT_EQ(page.GetPage()->GetOwnEntryCount(), kCount);
    for (int i = 0; i < kCount; i += 2)
        ASSERT_TRUE(SetNumber(On(page, added[i]), double(i))) << i; // back to the template's: the entry goes
    EXPECT_EQ(page.GetPage()->GetOwnEntryCount(), kCount / 2);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(Number(On(page, added[i])), i % 2 ? 100.0 + i : double(i)) << i;
        EXPECT_EQ(Number(added[i]), double(i)) << i;
    }
    page.Destroy();

    for (int n = 1;; ++n) {
        ZozPropertyHandle grown = ZozPropertyHandle::Create(mTemplate);
        int done = 0;
        bool fired = false;
        {
            zudavi_test::ScopedFailingAllocator failing(n);
            try {
                for (; done < kCount; ++done)
                    if (!SetNumber(On(grown, added[done]), 200.0 + done))
                        break;
            } catch (const std::bad_alloc&) {
            }
            fired = zudavi_test::ScopedFailingAllocator::Fired();
        }
        for (int i = 0; i < done; ++i)
            EXPECT_EQ(Number(On(grown, added[i])), 200.0 + i) << n << " " << i;
        for (int i = done + 1; i < kCount; ++i)
            EXPECT_EQ(Number(On(grown, added[i])), double(i)) << n << " " << i;
        grown.Destroy();
        if (!fired) {
            EXPECT_EQ(done, kCount);
            break;
        }
        ASSERT_LT(n, 400);
    }
    for (ZozPropertyHandle& property : added)
        property.Destroy();
}

// A connect looks each end up once: what it makes must be what the check and the record made when they looked
// apart, in every arrangement of the two pages.
TEST_F(ZozPropertyPageTest, ConnectMakesOverridesOnlyWhenBothEndsExist)
{
    ZozPropertyHandle missingOnSecond(mSecond.GetPage(), 999);
    ZozPropertyHandle inner = On(mSecond, mInner);
    EXPECT_FALSE(inner.ConnectSrc(missingOnSecond, ZozConnection::eDefault));
    EXPECT_FALSE(missingOnSecond.ConnectSrc(inner, ZozConnection::eDefault));
    EXPECT_FALSE(HasOwnEntry(inner));
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntry(999), nullptr);

    // An inherited property asked to be its own source: one override with a record, no connection.
    EXPECT_FALSE(inner.ConnectSrc(inner, ZozConnection::eDefault));
    ASSERT_TRUE(HasOwnEntry(inner));
    const ZozPropertyEntry* own = mSecond.GetPage()->GetOwnEntry(inner.GetId());
    ASSERT_NE(own->mConnect, nullptr);
    EXPECT_EQ(own->mParentId, mGroup.GetId());
    EXPECT_EQ(own->mConnect->mConnectionPoint.GetSrcCount(), 0);
    EXPECT_EQ(own->mConnect->mConnectionPoint.GetDstCount(), 0);
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntryCount(), 1); // the one override (the root is kept apart)
    // The same override, holding its record now, and the missing property: still nothing is made.
    EXPECT_FALSE(inner.ConnectSrc(missingOnSecond, ZozConnection::eDefault));
    EXPECT_FALSE(missingOnSecond.ConnectSrc(inner, ZozConnection::eDefault));
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntry(999), nullptr);
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntryCount(), 1);

    // The source's page inherits from the destination's, for the same id: each page gets its own record, and the
    // override keeps the parent of the entry it overrides.
    ZozPropertyHandle onTemplate = On(mTemplate, mInner);
    ZozPropertyHandle onFirst = On(mFirst, mInner);
    ASSERT_FALSE(HasOwnEntry(onFirst));
    ASSERT_TRUE(onTemplate.ConnectSrc(onFirst, ZozConnection::eDefault));
    ASSERT_TRUE(HasOwnEntry(onFirst));
    EXPECT_EQ(mFirst.GetPage()->GetOwnEntry(mInner.GetId())->mParentId, mGroup.GetId());
    EXPECT_TRUE(onTemplate.IsConnectedSrc(onFirst));
    EXPECT_FALSE(inner.IsConnectedSrc(onFirst));
    // Two inherited properties of one page.
    ZozPropertyHandle size = On(mSecond, mSize);
    ZozPropertyHandle mode = On(mSecond, mMode);
    ASSERT_TRUE(size.ConnectSrc(mode, ZozConnection::eDefault));
    EXPECT_EQ(size.GetSrc(nullptr, 0), mode);
    EXPECT_EQ(mode.GetDst(nullptr, 0), size);
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntry(mSize.GetId())->mParentId, 0);
    EXPECT_EQ(mSecond.GetPage()->GetOwnEntryCount(), 3);
    EXPECT_TRUE(onTemplate.DisconnectSrc(onFirst));
    EXPECT_TRUE(size.DisconnectSrc(mode));
}

namespace {

// Stands over a property's point and records what the point passes on to it.
class OverPoint : public ZozConnectionPoint
{
public:
    bool ConnectNotify(EEvent event, ZozConnectionPoint* point, int index, ZozConnectionPoint* peer,
                       ZozConnection::EType, ZozConnectionPoint*) override
    {
        mHeard.push_back(std::to_string(event) + ":" + (point == mWatched ? "own" : "?") + ":" + std::to_string(index) +
                         ":" + (peer == mPeer ? "peer" : "?"));
        return int(event) != mRefuse;
    }

    std::vector<std::string> mHeard;
    const ZozConnectionPoint* mWatched = nullptr;
    const ZozConnectionPoint* mPeer = nullptr;
    int mRefuse = -1;
};

} // namespace

// A property's point tells no one of a connect and is not called, unless it has an owner to pass it to: then the
// owner hears every step, in order, and its answer to the ask counts.
TEST_F(ZozPropertyPageTest, PropertyPointPassesConnectStepsToItsOwner)
{
    ZozPropertyHandle dst = On(mSecond, mVisibility);
    ZozPropertyHandle src = On(mFirst, mSize);
    ZozPropertyHandle other = On(mFirst, mMode);
    ASSERT_TRUE(dst.ConnectSrc(other, ZozConnection::eDefault));
    ASSERT_TRUE(src.ConnectSrc(other, ZozConnection::eDefault));
    ZozConnectionPoint* dstPoint = dst.GetPage()->GetOwnPoint(dst.GetId(), nullptr);
    ZozConnectionPoint* srcPoint = src.GetPage()->GetOwnPoint(src.GetId(), nullptr);
    ASSERT_NE(dstPoint, nullptr);
    ASSERT_NE(srcPoint, nullptr);
    OverPoint over;
    over.mWatched = dstPoint;
    over.mPeer = srcPoint;
    ASSERT_TRUE(over.ConnectOwnedConnect(dstPoint));

    over.mRefuse = ZozConnectionPoint::eAskAddSource;
    EXPECT_FALSE(dst.ConnectSrc(src, ZozConnection::eDefault));
    EXPECT_EQ(over.mHeard, (std::vector<std::string>{"0:own:-1:peer"}));
    EXPECT_FALSE(dst.IsConnectedSrc(src));

    over.mHeard.clear();
    over.mRefuse = -1;
    ASSERT_TRUE(dst.ConnectSrc(src, ZozConnection::eDefault));
    EXPECT_EQ(over.mHeard, (std::vector<std::string>{"0:own:-1:peer", "2:own:-1:peer", "4:own:1:peer"}));

    // As its source: the destination steps.
    over.mHeard.clear();
    over.mWatched = srcPoint;
    over.mPeer = dstPoint;
    ASSERT_TRUE(over.DisconnectOwnedConnect(dstPoint));
    ASSERT_TRUE(over.ConnectOwnedConnect(srcPoint));
    ASSERT_TRUE(dst.ConnectSrc(src, ZozConnection::eDefault));
    EXPECT_EQ(over.mHeard, (std::vector<std::string>{"1:own:-1:peer", "3:own:-1:peer", "5:own:1:peer"}));

    // A cached view does not pass its steps on.
    over.mHeard.clear();
    srcPoint->SetFlag(ZozConnectionPoint::eCachedView, true);
    ASSERT_TRUE(dst.ConnectSrc(src, ZozConnection::eDefault));
    EXPECT_TRUE(over.mHeard.empty());
    srcPoint->SetFlag(ZozConnectionPoint::eCachedView, false);
    ASSERT_TRUE(over.DisconnectOwnedConnect(srcPoint));
    EXPECT_EQ(dst.GetSrcCount(nullptr), 4);
    EXPECT_EQ(src.GetDstCount(nullptr), 3);
}

// A property added by name with an empty label holds the interned empty text and counts as edited, as a label
// interned on the spot would; also once the string map is gone and another one made.
TEST(ZozPropertyPageLabels, AnEmptyLabelIsTheInternedEmptyTextOfTheLiveMap)
{
    for (int map = 0; map < 3; ++map) {
        ZozStringSymbol::AllocateGlobalStringSymbolMap();
        {
            ZozPropertyHandle type = ZozPropertyHandle::Create("Number", eZozDouble);
            ZozPropertyHandle page = ZozPropertyHandle::Create();
            for (const char* label : {"", "Shown", "", static_cast<const char*>(nullptr)}) {
                const ZozPropertyHandle added = page.Add("Value", type, label);
                const ZozPropertyInfo* info =
                    page.GetPage()->GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), added.GetId());
                ASSERT_NE(info, nullptr);
                if (!label) {
                    EXPECT_EQ(info->mLabel.GetText(), nullptr);
                    EXPECT_FALSE(info->mEdited);
                    continue;
                }
                EXPECT_TRUE(info->mLabel == ZozStringSymbol(label)) << map << " '" << label << "'";
                EXPECT_STREQ(info->mLabel.GetText(), label);
                EXPECT_TRUE(info->mEdited);
            }
            page.Destroy();
            type.Destroy();
        }
        ZozStringSymbol::FreeGlobalStringSymbolMap();
    }
}

// A tree copied from another page holds each description, value and entry in one block, and reads as its model
// does: names, labels, limits, enum items, values and flags. A change to the copy stays in it, and a copy's
// description or value held elsewhere lives on after its page, each block freed once after its last use.
TEST_F(ZozPropertyPageTest, ACopiedTreeReadsAsItsModelAndItsPartsOutliveItsPage)
{
    ZozPropertyHandle text = ZozDataType::Create("Text", eZozString);
    ZozPropertyHandle model = ZozPropertyHandle::Create("Model", eZozUndefined);
    ZozPropertyHandle group = model.Add("Group", mCompound, "A group");
    ZozPropertyHandle inner = Declare(group, "Inner", mNumber, 0.5);
    const double low = -2.0;
    const double high = 8.0;
    ASSERT_TRUE(inner.SetMin(&low, eZozDouble));
    ASSERT_TRUE(inner.SetSoftMax(&high, eZozDouble));
    ASSERT_TRUE(inner.ModifyFlags(kHidden, true));
    ZozPropertyHandle mode = model.Add("Mode", mEnum);
    mode.AddEnumValue("first");
    mode.AddEnumValue("second");
    ZozPropertyHandle path = model.Add("Path", text);
    const ZozString where("a/long/enough/folder/name/to/need/a/block/of/its/own");
    ASSERT_TRUE(path.Set(&where, eZozString, false));

    for (const bool valueLast : {true, false}) {
        SCOPED_TRACE(valueLast ? "value last" : "description last");
        ZozPropertyHandle copy = ZozPropertyHandle::Create("Copy", eZozUndefined);
        ASSERT_TRUE(copy.GetPage()->CopyTreeFrom(*model.GetPage(), nullptr, nullptr));
        ZozPropertyHandle copyGroup = copy.Find("Group", true);
        ZozPropertyHandle copyInner = copyGroup.Find("Inner", true);
        ZozPropertyHandle copyMode = copy.Find("Mode", true);
        ZozPropertyHandle copyPath = copy.Find("Path", true);
        for (const ZozPropertyHandle* handle : {&copyGroup, &copyInner, &copyMode, &copyPath}) {
            ASSERT_TRUE(handle->Valid());
            const ZozPropertyEntry* entry = copy.GetPage()->GetOwnEntry(handle->GetId());
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->mInSharedBlock) << handle->GetName();
            EXPECT_TRUE(entry->mInfo->mInSharedBlock) << handle->GetName();
        }
        EXPECT_STREQ(copyGroup.GetLabel(), "A group");
        EXPECT_EQ(Number(copyInner), 0.5);
        double limit = 0.0;
        EXPECT_TRUE(copyInner.GetMin(&limit, eZozDouble));
        EXPECT_EQ(limit, low);
        EXPECT_TRUE(copyInner.GetSoftMax(&limit, eZozDouble));
        EXPECT_EQ(limit, high);
        EXPECT_FALSE(copyInner.HasMax());
        EXPECT_EQ(copyInner.GetFlags(), inner.GetFlags());
        ASSERT_EQ(copyMode.GetEnumCount(), 2);
        EXPECT_STREQ(copyMode.GetEnumValue(1), "second");
        ZozString read;
        ASSERT_TRUE(copyPath.Get(&read, eZozString));
        EXPECT_STREQ(read.Buffer(), where.Buffer());

        // Changes to the copy's parts reach nothing of the model's.
        const double other = 1.5;
        ASSERT_TRUE(copyInner.SetMin(&other, eZozDouble));
        ASSERT_TRUE(copyInner.Set(&other, eZozDouble, false));
        copyMode.AddEnumValue("third");
        ASSERT_TRUE(copyGroup.SetLabel("Another"));
        EXPECT_TRUE(inner.GetMin(&limit, eZozDouble));
        EXPECT_EQ(limit, low);
        EXPECT_EQ(Number(inner), 0.5);
        EXPECT_EQ(mode.GetEnumCount(), 2);
        EXPECT_STREQ(group.GetLabel(), "A group");

        // The path's value and description held beyond the page, released in either order.
        ZozPropertyEntry* held = copy.GetPage()->GetOwnEntry(copyPath.GetId());
        ZozPropertyValue* value = held->mValue;
        value->IncRef();
        ZozOwned<ZozPropertyEntry> holder(
            ZozNew<ZozPropertyEntry>(held->mInfo, nullptr, nullptr, 0, ZozPropertyFlags()));
        copy.Destroy();
        EXPECT_STREQ(holder->mInfo->mName.GetText(), "Path");
        ZozString kept;
        EXPECT_TRUE(value->Get(&kept, eZozString));
        EXPECT_STREQ(kept.Buffer(), where.Buffer());
        if (valueLast) {
            holder.reset();
            value->DecRef();
        } else {
            value->DecRef();
            EXPECT_STREQ(holder->mInfo->mName.GetText(), "Path");
            holder.reset();
        }
    }
    model.Destroy();
    text.Destroy();
}

// A property added with its flags is the one an add followed by the flag change makes: the same name, type,
// parent, value, flag word and mask, the same overrides reported, and the same writes counted; a missing parent
// adds nothing on either road.
TEST_F(ZozPropertyPageTest, AddFlaggedMatchesAnAddThenTheFlagChange)
{
    struct Case
    {
        int parentId;
        const char* name;
        ZozPropertyHandle* type;
        unsigned flags;
        // The caller vouches for the parent, which is then not looked up.
        bool parentHeld = false;
    };
    const Case cases[] = {
        {0, "User", &mNumber, 0x8u | 0x10u},
        {0, "Plain", &mInteger, 0x0u},
        {0, "Many", &mEnum, 0x2u | 0x4u | 0x8u | 0x10u | 0x20u},
        {3, "Child", &mNumber, 0x8u | 0x20u},
        {3, "HeldChild", &mNumber, 0x8u | 0x20u, true},
        {0, "HeldTop", &mNumber, 0x8u, true},
        {0, "Group|Path", &mCompound, 0x8u},
        {99, "Orphan", &mNumber, 0x8u},
    };
    for (const Case& c : cases) {
        ZozPropertyPage* plain = mFirst.GetPage();
        ZozPropertyPage* flagged = mSecond.GetPage();
        const ZozPropertyFlags::EFlags flags = ZozPropertyFlags::EFlags(c.flags);
        const ZozPropertyPage::EditMark plainBefore = plain->GetEditMark();
        const ZozPropertyPage::EditMark flaggedBefore = flagged->GetEditMark();
        const ZozPropertyHandle made = ZozPropertyHandle(plain, c.parentId).Add(c.name, *c.type, "");
        if (made.Valid())
            plain->ModifyFlags(made.GetId(), flags, true, false);
        int id = -2;
        ZozPropertyEntry* entry = flagged->AddFlagged(c.parentId, c.name, c.type->GetPage(), "", flags, &id, nullptr,
                                                      nullptr, eZozUndefined, c.parentHeld);
        ASSERT_EQ(made.Valid(), id != -1) << c.name;
        if (!made.Valid()) {
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(made.GetId(), -1);
            EXPECT_EQ(plain->GetEditMark(), plainBefore);
            EXPECT_EQ(flagged->GetEditMark(), flaggedBefore);
            continue;
        }
        // Ids come from the family's one counter: the second add takes the next.
        EXPECT_EQ(id, made.GetId() + 1) << c.name;
        ASSERT_EQ(entry, flagged->GetOwnEntry(id)) << c.name;
        const ZozPropertyEntry* model = plain->GetOwnEntry(made.GetId());
        ASSERT_NE(model, nullptr);
        const ZozPropertyHandle other(flagged, id);
        EXPECT_STREQ(other.GetName(), made.GetName()) << c.name;
        EXPECT_STREQ(other.GetLabel(), made.GetLabel()) << c.name;
        EXPECT_EQ(other.GetType(), made.GetType()) << c.name;
        EXPECT_EQ(other.GetTypeInfo(), made.GetTypeInfo()) << c.name;
        EXPECT_EQ(entry->mParentId, model->mParentId) << c.name;
        EXPECT_EQ(entry->mPropertyFlags.GetFlags(), model->mPropertyFlags.GetFlags()) << c.name;
        EXPECT_EQ(entry->mPropertyFlags.GetMask(), model->mPropertyFlags.GetMask()) << c.name;
        EXPECT_EQ(other.GetFlags(), made.GetFlags()) << c.name;
        EXPECT_EQ(other.GetOverriddenFlags(), made.GetOverriddenFlags()) << c.name;
        EXPECT_EQ(other.GetFlagsInheritType(flags, true), made.GetFlagsInheritType(flags, true)) << c.name;
        EXPECT_EQ(entry->mInfo->mEdited, model->mInfo->mEdited) << c.name;
        EXPECT_EQ(entry->mValue != nullptr, model->mValue != nullptr) << c.name;
        // The same number of writes of each kind on both pages.
        const ZozPropertyPage::EditMark plainAfter = plain->GetEditMark();
        const ZozPropertyPage::EditMark flaggedAfter = flagged->GetEditMark();
        EXPECT_EQ(plainAfter.mValues - plainBefore.mValues, flaggedAfter.mValues - flaggedBefore.mValues) << c.name;
        EXPECT_EQ(plainAfter.mOther - plainBefore.mOther, flaggedAfter.mOther - flaggedBefore.mOther) << c.name;
        EXPECT_NE(flaggedAfter.mShape, flaggedBefore.mShape) << c.name;
        // Found by name as the plain one is.
        EXPECT_EQ(ZozPropertyHandle(flagged, c.parentId).Find(c.name, true).GetId(), id) << c.name;
        EXPECT_EQ(ZozPropertyHandle(plain, c.parentId).Find(c.name, true).GetId(), made.GetId()) << c.name;
    }
}

// A property added with its flags and a value is the one an add, the flag change and the value's write make: the
// same value bytes and type, the same answer to a read, the same writes counted and the change stamp moved. A
// value of the property's own storage type is made with its bytes; any other goes the long way, converted or
// refused as a write converts or refuses it.
TEST_F(ZozPropertyPageTest, AddFlaggedWithAValueMatchesTheAddThenTheWrite)
{
    ZozPropertyHandle vector = ZozDataType::Create("Vector", eZozDouble3);
    ZozPropertyHandle text = ZozDataType::Create("Text", eZozString);
    const double number = -2.75;
    const int integer = 41;
    const float single = 0.1f;
    const double triple[3] = {1.5, -0.0, 3e300};
    const ZozString word("word");
    struct Case
    {
        int parentId;
        const char* name;
        ZozPropertyHandle* type;
        const void* value;
        EZozType valueType;
    };
    const Case cases[] = {
        {0, "Double", &mNumber, &number, eZozDouble},
        {0, "Int", &mInteger, &integer, eZozInt},
        {0, "Triple", &vector, triple, eZozDouble3},
        {3, "Child", &mNumber, &number, eZozDouble},
        {0, "IntAsDouble", &mNumber, &integer, eZozInt},
        {0, "DoubleAsInt", &mInteger, &number, eZozDouble},
        {0, "FloatAsDouble", &mNumber, &single, eZozFloat},
        {0, "IntAsEnum", &mEnum, &integer, eZozInt},
        {0, "Word", &text, &word, eZozString},
        {0, "NumberAsWord", &text, &number, eZozDouble},
        {0, "Bundle", &mCompound, &number, eZozDouble},
        {99, "Orphan", &mNumber, &number, eZozDouble},
    };
    const ZozPropertyFlags::EFlags flags = ZozPropertyFlags::EFlags(0x8u | 0x10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZozPropertyPage* plain = mFirst.GetPage();
        ZozPropertyPage* valued = mSecond.GetPage();
        const ZozPropertyPage::EditMark plainBefore = plain->GetEditMark();
        const ZozPropertyPage::EditMark valuedBefore = valued->GetEditMark();
        int plainId = -2;
        ZozPropertyEntry* model = plain->AddFlagged(c.parentId, c.name, c.type->GetPage(), "", flags, &plainId);
        if (model)
            plain->Set(plainId, c.value, c.valueType, false);
        const uint64_t stamp = ZozChangeStamp();
        int id = -2;
        ZozPropertyEntry* entry =
            valued->AddFlagged(c.parentId, c.name, c.type->GetPage(), "", flags, &id, nullptr, c.value, c.valueType);
        ASSERT_EQ(model != nullptr, entry != nullptr);
        if (!model) {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(valued->GetEditMark(), valuedBefore);
            continue;
        }
        EXPECT_EQ(id, plainId + 1);
        EXPECT_NE(ZozChangeStamp(), stamp);
        ASSERT_EQ(entry->mValue != nullptr, model->mValue != nullptr);
        ASSERT_NE(entry->mValue, nullptr);
        const EZozType type = model->mValue->GetType();
        EXPECT_EQ(entry->mValue->GetType(), type);
        // The value read back as its own type, and the bytes where it is kept for a type that is only its bytes.
        const ZozPropertyHandle made(plain, plainId);
        const ZozPropertyHandle other(valued, id);
        if (type == eZozString) {
            ZozString plainText, valuedText;
            EXPECT_EQ(made.Get(&plainText, eZozString), other.Get(&valuedText, eZozString));
            EXPECT_STREQ(valuedText.Buffer(), plainText.Buffer());
        } else {
            alignas(16) unsigned char plainBytes[128] = {};
            alignas(16) unsigned char valuedBytes[128] = {};
            EXPECT_EQ(made.Get(plainBytes, type), other.Get(valuedBytes, type));
            EXPECT_EQ(std::memcmp(plainBytes, valuedBytes, sizeof plainBytes), 0);
        }
        EXPECT_EQ(entry->mPropertyFlags.GetFlags(), model->mPropertyFlags.GetFlags());
        EXPECT_EQ(entry->mPropertyFlags.GetMask(), model->mPropertyFlags.GetMask());
        // The same writes of each kind on both pages, and a value write exactly when the long way's write took.
        const ZozPropertyPage::EditMark plainAfter = plain->GetEditMark();
        const ZozPropertyPage::EditMark valuedAfter = valued->GetEditMark();
        EXPECT_EQ(plainAfter.mValues - plainBefore.mValues, valuedAfter.mValues - valuedBefore.mValues);
        EXPECT_EQ(plainAfter.mOther - plainBefore.mOther, valuedAfter.mOther - valuedBefore.mOther);
        EXPECT_EQ(plainAfter.mValues - plainBefore.mValues, 1u);
        EXPECT_EQ(ZozPropertyHandle(valued, c.parentId).Find(c.name, true).GetId(), id);
        // The value is the entry's own: writing it again changes it in place, as it does on the long way's.
        const double again = 6.5;
        EXPECT_EQ(plain->Set(plainId, &again, eZozDouble, false), valued->Set(id, &again, eZozDouble, false));
    }
    vector.Destroy();
    text.Destroy();
}
