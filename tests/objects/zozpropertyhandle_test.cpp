/*
 * Exercises property handles, which are a page pointer plus an id, from the empty handle up to
 * whole pages. One fixture builds a small free page for navigation tests; the others use two
 * instances, mFirst and mSecond, that share a template, so a change may land in the instance or in
 * the shared description. Searches run either as a plain scan or through a name cache that exists
 * only between BeginCreateOrFindProperty and its matching End. Destroying a root handle frees its
 * page, so pages created inside a test are destroyed there too.
 */
#include "zudavi/objects/zozpropertyhandle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/objects/page_family.h"

using namespace zudavi;
using zudavi_test::PageFamilyTest;

namespace {

class ZozPropertyHandleTest : public PageFamilyTest
{
};

// A page whose properties are A (1, under the root), B (2, under A), C (3, under the root).
class ZozPropertyHandleTreeTest : public PageFamilyTest
{
protected:
    // The base fixture is set up first because the Add calls take its mNumber as their type. Ids
    // are handed out in creation order, so C gets 3 although B, with id 2, sits deeper in the
    // tree.
    void SetUp() override
    {
        PageFamilyTest::SetUp();
        mRoot = ZozPropertyHandle::Create();
        mA = mRoot.Add("A", mNumber);
        mB = mA.Add("B", mNumber);
        mC = mRoot.Add("C", mNumber);
    }
    // The page made in SetUp is destroyed through its root before the base fixture is torn down.
    void TearDown() override
    {
        mRoot.Destroy();
        PageFamilyTest::TearDown();
    }

    // Collects ids by handing each result back as the cursor for the next step. The walk ends at
    // the first handle that is not valid, so a property without children gives an empty list.
    std::vector<int> Descendants(const ZozPropertyHandle& of) const
    {
        std::vector<int> ids;
        for (ZozPropertyHandle d = of.GetFirstDescendent(); d.Valid(); d = of.GetNextDescendent(d))
            ids.push_back(d.GetId());
        return ids;
    }

    ZozPropertyHandle mRoot, mA, mB, mC;
};

// Leaves the validity checks to the base class, which turn down the connections tried here.
// Equality is by object identity, so two filter objects never count as the same filter.
class RejectAll : public ZozConnectionPointFilter
{
public:
    bool IsEqual(ZozConnectionPointFilter* other) const override { return other == this; }
};

// Accepts every connection point and connection, so its filtered view must match the unfiltered
// one.
class AcceptAll : public ZozConnectionPointFilter
{
public:
    bool IsValid(ZozConnectionPoint*) const override { return true; }
    bool IsValidConnection(ZozConnectionPoint*, ZozConnection::EType) const override { return true; }
    bool IsEqual(ZozConnectionPointFilter* other) const override { return other == this; }
};

} // namespace

TEST(ZozPropertyHandle, DefaultHandleIsNeutral)
{
    ZozPropertyHandle none;
    EXPECT_FALSE(none.Valid());
    EXPECT_EQ(none, ZozPropertyHandle());
    EXPECT_STREQ(none.GetName(), "");
    EXPECT_STREQ(none.GetLabel(), "");
    EXPECT_STREQ(none.GetEnumValue(0), "");
    EXPECT_EQ(none.GetChild(), ZozPropertyHandle());
    EXPECT_EQ(none.GetParent(), ZozPropertyHandle());
    EXPECT_EQ(none.Find("x", true), ZozPropertyHandle());
    EXPECT_EQ(none.GetTypeInfo(), ZozPropertyHandle());
    EXPECT_EQ(none.GetType(), eZozUndefined);
    EXPECT_EQ(none.GetFlagsInheritType(ZozPropertyFlags::eHidden, true), ZozPropertyFlags::eInherited);
    // With no page behind the handle the two inherit queries answer differently: flags report
    // inherited, the value reports overridden.
    EXPECT_EQ(none.GetValueInheritType(false), ZozPropertyFlags::eOverridden);
    EXPECT_EQ(none.GetEnumCount(), 0);
    // Zero would be a real index, so a refused add reports -1.
    EXPECT_EQ(none.AddEnumValue("a"), -1);
    double value = 0.0;
    EXPECT_FALSE(none.Get(&value, eZozDouble));
    EXPECT_FALSE(none.Set(&value, eZozDouble, false));
    EXPECT_FALSE(none.SetLabel("x"));
    EXPECT_FALSE(none.ModifyFlags(ZozPropertyFlags::eHidden, true));
    EXPECT_FALSE(none.ConnectSrc(none, ZozConnection::eDefault));
    EXPECT_EQ(none.GetSrcCount(nullptr), 0);
    EXPECT_EQ(none.GetReferencedBy(0), nullptr);
    EXPECT_FALSE(none.PushPropertiesToParentInstance());
    EXPECT_FALSE(none.Destroy());
    // These calls return nothing to check; the test is that they come back without a page to work
    // on.
    none.BeginCreateOrFindProperty();
    none.WipeAllConnections();
}

TEST(ZozPropertyHandle, OrdersByPageThenId)
{
    // The addresses are made up and must never be dereferenced. Only comparisons and Valid are
    // used on these handles, as they need just the pointer and the id.
    auto* low = reinterpret_cast<ZozPropertyPage*>(0x1000);
    auto* high = reinterpret_cast<ZozPropertyPage*>(0x2000);
    // The page decides first: id 9 on the lower page still sorts before id 1 on the higher one.
    EXPECT_TRUE(ZozPropertyHandle(low, 9) < ZozPropertyHandle(high, 1));
    EXPECT_TRUE(ZozPropertyHandle(low, 1) < ZozPropertyHandle(low, 2));
    EXPECT_FALSE(ZozPropertyHandle(low, 2) < ZozPropertyHandle(low, 2));
    EXPECT_TRUE(ZozPropertyHandle(high, 1) > ZozPropertyHandle(low, 9));
    EXPECT_TRUE(ZozPropertyHandle(low, 1) != ZozPropertyHandle(low, 2));
    // Two handles with id -1 on the same page are equal, yet neither is valid, because a page
    // pointer alone is not enough.
    EXPECT_TRUE(ZozPropertyHandle(low, -1).Is(ZozPropertyHandle(low, -1)));
    EXPECT_FALSE(ZozPropertyHandle(low, -1).Valid());
}

TEST_F(ZozPropertyHandleTreeTest, NavigatesInIdOrder)
{
    EXPECT_EQ(mRoot.GetChild(), mA);
    EXPECT_EQ(mA.GetSibling(), mC);
    EXPECT_EQ(mA.GetChild(), mB);
    // An id of -1 marks the end in each direction: no further sibling, no parent above the root,
    // and likewise when starting from an id the page does not hold.
    EXPECT_EQ(mB.GetSibling().GetId(), -1);
    EXPECT_EQ(mC.GetSibling().GetId(), -1);
    EXPECT_EQ(mRoot.GetSibling().GetId(), -1);
    EXPECT_EQ(mB.GetParent(), mA);
    EXPECT_EQ(mRoot.GetParent().GetId(), -1);
    EXPECT_EQ(ZozPropertyHandle(mRoot.GetPage(), 77).GetSibling().GetId(), -1);
    EXPECT_EQ(ZozPropertyHandle(mRoot.GetPage(), -1).GetChild().GetId(), -1);
    EXPECT_EQ(Descendants(mRoot), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Descendants(mA), (std::vector<int>{2}));
    EXPECT_TRUE(Descendants(mC).empty());
    EXPECT_TRUE(mB.IsChildOf(mA));
    // IsChildOf looks at the direct parent only; B is two levels below the root.
    EXPECT_FALSE(mB.IsChildOf(mRoot));
    // The refused move must leave the tree as it was, which the next check confirms.
    EXPECT_FALSE(mB.SetParent(mRoot));
    EXPECT_EQ(mB.GetParent(), mA);
}

TEST_F(ZozPropertyHandleTreeTest, DescendantsAreNotDepthFirst)
{
    // Added to the branches in turn: the walk follows creation order.
    ZozPropertyHandle c1 = mC.Add("C1", mNumber);
    ZozPropertyHandle a2 = mA.Add("A2", mNumber);
    ZozPropertyHandle b1 = mB.Add("B1", mNumber);
    // C1, A2 and B1 get ids 4, 5 and 6, so the walk jumps between branches. Below A it gives 2, 5,
    // 6 and passes over 4, whose parent chain leads through C.
    EXPECT_EQ(Descendants(mRoot), (std::vector<int>{1, 2, 3, c1.GetId(), a2.GetId(), b1.GetId()}));
    EXPECT_EQ(Descendants(mA), (std::vector<int>{2, a2.GetId(), b1.GetId()}));
    // A cursor without a page ends the walk instead of restarting it.
    EXPECT_EQ(mA.GetNextDescendent(ZozPropertyHandle()).GetId(), -1);
    EXPECT_TRUE(b1.IsDescendentOf(mA));
    EXPECT_FALSE(c1.IsDescendentOf(mA));
}

TEST_F(ZozPropertyHandleTreeTest, RootAndMinusOneContainEverything)
{
    // A handle with id -1 stands for the page as a whole here and contains even the root, while
    // the root also counts as its own descendent. The root of a different page contains none of
    // them.
    ZozPropertyHandle minusOne(mRoot.GetPage(), -1);
    for (const ZozPropertyHandle& p : {mRoot, mA, mB, mC}) {
        EXPECT_TRUE(p.IsDescendentOf(mRoot)) << p.GetName();
        EXPECT_TRUE(p.IsDescendentOf(minusOne)) << p.GetName();
        EXPECT_FALSE(p.IsDescendentOf(ZozPropertyHandle(mFirst.GetPage(), 0))) << p.GetName();
    }
    EXPECT_FALSE(mC.IsDescendentOf(mA));
    EXPECT_FALSE(mA.IsDescendentOf(mB));
    EXPECT_FALSE(ZozPropertyHandle(mRoot.GetPage(), 50).IsDescendentOf(mA));
}

TEST_F(ZozPropertyHandleTest, InstancesSeeTheTemplateTreeWithTheirOwnAdditions)
{
    // The addition belongs to the second instance alone. Its walk gives the template's five
    // properties first and then Extra, while the first instance still sees Inner as the last child
    // of Group.
    ZozPropertyHandle extra = mSecond.Find("Group", true).Add("Extra", mNumber);
    std::vector<std::string> names;
    for (ZozPropertyHandle d = mSecond.GetFirstDescendent(); d.Valid(); d = mSecond.GetNextDescendent(d))
        names.push_back(d.GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Visibility", "Size", "Group", "Inner", "Mode", "Extra"}));
    EXPECT_EQ(On(mSecond, mInner).GetSibling(), extra);
    EXPECT_EQ(On(mFirst, mInner).GetSibling().GetId(), -1);
}

struct FindCase
{
    const char* name;
    const char* separators;
    int expected;
};

TEST_F(ZozPropertyHandleTest, HierarchicalFind)
{
    // The nameless property gives "Group|" something to find: the text after the last separator is
    // an empty name that is looked up like any other.
    ZozPropertyHandle empty = On(mSecond, mGroup).Add("", mNumber);
    const FindCase cases[] = {
        {"Group|Inner", "|", 4},        // second child under the first
        {"Group|", "|", empty.GetId()}, // an empty name under the first
        {"Group.Inner", "|.", 4},       // either separator splits
        {"Group|Inner", "", -1},        // no separators: one name
        {"Group|Inner", nullptr, -1},   // likewise
        {"Size", "|", 2},               // no separator in the name
        {"Nothing|Inner", "|", -1},     // the first part is missing
        {"Group|Missing", "|", -1},
    };
    // The message swaps in "null" because a null character pointer must not be streamed.
    for (const FindCase& c : cases)
        EXPECT_EQ(mSecond.Find(c.name, c.separators, true).GetId(), c.expected)
            << c.name << " / " << (c.separators ? c.separators : "null");
    // The type filter applies to the last part only.
    EXPECT_EQ(mSecond.Find("Group|Inner", "|", mNumber, true).GetId(), 4);
    EXPECT_EQ(mSecond.Find("Group|Inner", "|", mInteger, true).GetId(), -1);
}

TEST_F(ZozPropertyHandleTest, NameCacheMatchesExactly)
{
    ZozPropertyHandle upper = mSecond.Add("Visibility2", mNumber);
    ZozPropertyHandle lower = mSecond.Add("visibility2", mNumber);
    // Outside a batch a search with false ignores case and takes the first match, so the
    // lower-case name finds the earlier property.
    EXPECT_EQ(mSecond.Find("visibility2", false), upper);
    mSecond.BeginCreateOrFindProperty();
    EXPECT_EQ(mSecond.Find("visibility2", false), lower);
    // The cache compares exact text, and within a batch a miss is final for this spelling. After
    // the batch the same search succeeds again through the scan.
    EXPECT_EQ(mSecond.Find("VISIBILITY2", false).GetId(), -1);
    // A property added during the batch joins the cache; nested batches keep it open.
    mSecond.BeginCreateOrFindProperty();
    ZozPropertyHandle late = On(mSecond, mGroup).Add("Late", mNumber);
    // Closes only the inner batch: the count goes from 2 to 1 and the cache survives until the
    // second End empties it.
    mSecond.EndCreateOrFindProperty();
    EXPECT_EQ(mSecond.Find("Group|Late", "|", true), late);
    mSecond.EndCreateOrFindProperty();
    EXPECT_EQ(mSecond.GetPage()->GetNameCacheCount(), 0);
    EXPECT_EQ(mSecond.Find("VISIBILITY2", false), upper);
    // The count is unsigned, so an extra End has to stop at zero rather than wrap around.
    mSecond.EndCreateOrFindProperty(); // unpaired close: nothing
    EXPECT_EQ(mSecond.GetPage()->GetCreateOrFindCount(), 0u);

    // The cache is filled by the batch's first search only, and then holds what was added before it.
    mSecond.BeginCreateOrFindProperty();
    ZozPropertyHandle early = mSecond.Add("Early", mNumber);
    EXPECT_EQ(mSecond.GetPage()->GetNameCacheCount(), 0);
    EXPECT_EQ(mSecond.Find("Early", true), early);
    EXPECT_GT(mSecond.GetPage()->GetNameCacheCount(), 0);
    mSecond.EndCreateOrFindProperty();
    EXPECT_EQ(mSecond.GetPage()->GetNameCacheCount(), 0);
}

TEST_F(ZozPropertyHandleTest, DuplicateNamesFindTheSmallerId)
{
    ZozPropertyHandle a = mSecond.Add("Twin", mNumber);
    ZozPropertyHandle b = mSecond.Add("Twin", mInteger);
    EXPECT_EQ(mSecond.Find("Twin", true), a);
    // A type that does not match the cached id falls back to the scan.
    EXPECT_EQ(mSecond.Find("Twin", mInteger, true), b);
    mSecond.BeginCreateOrFindProperty();
    EXPECT_EQ(mSecond.Find("Twin", true), a);
    EXPECT_EQ(mSecond.Find("Twin", mInteger, true), b);
    EXPECT_EQ(mSecond.Find("Twin", mEnum, true).GetId(), -1);
    mSecond.EndCreateOrFindProperty();
    EXPECT_EQ(mSecond.Find("Twin", mEnum, false).GetId(), -1);
}

TEST_F(ZozPropertyHandleTest, DestroyingAnInheritedPropertyRemovesItForTheClass)
{
    // The second instance has no entry of its own for Size, so Destroy goes straight to the
    // template's property and both instances lose it.
    ZozPropertyHandle size = On(mSecond, mSize);
    EXPECT_FALSE(HasOwnEntry(size));
    ZozPropertyHandle other = size;
    EXPECT_TRUE(size.Destroy());
    // A successful Destroy resets the handle it was called on; the copy taken before keeps its
    // page and id.
    EXPECT_EQ(size, ZozPropertyHandle());
    EXPECT_EQ(mFirst.Find("Size", true).GetId(), -1);
    EXPECT_EQ(mSecond.Find("Size", true).GetId(), -1);
    // Other handles stay valid by themselves and read neutral results.
    EXPECT_TRUE(other.Valid());
    EXPECT_STREQ(other.GetName(), "");
    EXPECT_EQ(other.GetType(), eZozUndefined);
    EXPECT_FALSE(other.Destroy());
    EXPECT_TRUE(other.Valid());
}

TEST_F(ZozPropertyHandleTest, DestroyingAnOverriddenPropertyTakesTheOverrideFirst)
{
    ZozPropertyHandle first = On(mFirst, mVisibility);
    SetNumber(first, 6.0);
    SetNumber(On(mSecond, mVisibility), 2.0);
    // Destroy is called on a copy so that first can still be used to read the value that shows
    // through afterwards, the template's 1.0 in place of 6.0.
    ZozPropertyHandle doomed = first;
    EXPECT_TRUE(doomed.Destroy());
    EXPECT_EQ(Number(first), 1.0);
    EXPECT_TRUE(On(mFirst, mVisibility).Destroy()); // now the template's
    // The second instance keeps its override, without a description.
    EXPECT_STREQ(On(mSecond, mVisibility).GetName(), "");
    EXPECT_EQ(Number(On(mSecond, mVisibility)), 2.0);
    EXPECT_EQ(mFirst.Find("Visibility", true).GetId(), -1);
}

TEST_F(ZozPropertyHandleTest, EnumValuesAndTypeInfo)
{
    ZozPropertyHandle mode = On(mSecond, mMode);
    EXPECT_EQ(mode.GetType(), eZozEnum);
    EXPECT_EQ(mode.GetTypeInfo(), ZozPropertyHandle(mEnum.GetPage(), 0));
    EXPECT_STREQ(mode.GetEnumValue(1), "b");
    // An index outside the list gives null, unlike the empty string that a handle without a page
    // returns.
    EXPECT_EQ(mode.GetEnumValue(-1), nullptr);
    EXPECT_EQ(mode.GetEnumValue(2), nullptr);
    EXPECT_EQ(On(mSecond, mSize).GetEnumValue(0), nullptr);
    EXPECT_EQ(On(mSecond, mSize).AddEnumValue("x"), -1);
    // The items go from a,b to z,a,b, then z,a,y, and removing index 1 leaves z,y.
    mode.InsertEnumValue(0, "z");
    mode.SetEnumValue(2, "y");
    mode.RemoveEnumValue(1);
    EXPECT_EQ(mode.GetEnumCount(), 2);
    EXPECT_STREQ(mode.GetEnumValue(0), "z");
    EXPECT_STREQ(mode.GetEnumValue(1), "y");
    // The root of a free page has a description without a type page.
    ZozPropertyHandle free = ZozPropertyHandle::Create();
    EXPECT_EQ(free.GetTypeInfo(), ZozPropertyHandle(nullptr, 0));
    EXPECT_EQ(ZozPropertyHandle(free.GetPage(), 5).GetTypeInfo(), ZozPropertyHandle(nullptr, 0));
    free.Destroy();
}

TEST_F(ZozPropertyHandleTest, UserItemsAndPageData)
{
    int marker = 0;
    ZozPropertyHandle inner = On(mFirst, mInner);
    EXPECT_TRUE(inner.SetUserData(&marker));
    // User data sits with the shared description, so what is set through one instance is read
    // through the other.
    EXPECT_EQ(On(mSecond, mInner).GetUserData(), &marker);
    EXPECT_FALSE(ZozPropertyHandle(mFirst.GetPage(), 40).SetUserTag(1));
    EXPECT_EQ(ZozPropertyHandle(mFirst.GetPage(), 40).GetUserTag(), 0);
    mFirst.SetPageDataPtr(&marker);
    EXPECT_EQ(inner.GetPageDataPtr(), &marker);
    ZozPropertyHandle reference = ZozPropertyHandle::Create(mFirst);
    EXPECT_TRUE(reference.IsAReferenceTo());
    // Each side reports the other page's data pointer: the reference yields what mFirst was given,
    // and mFirst yields what the reference is given below.
    EXPECT_EQ(reference.GetReferenceTo(), &marker);
    EXPECT_TRUE(mFirst.IsReferencedBy());
    reference.SetPageDataPtr(&reference);
    EXPECT_EQ(mFirst.GetReferencedBy(0), &reference);
    reference.Destroy();
    // Destroying the referencing page also takes it off the list kept by mFirst.
    EXPECT_FALSE(mFirst.IsReferencedBy());
}

TEST_F(ZozPropertyHandleTest, FilteredViewsAreMadeOnFirstUse)
{
    ZozPropertyHandle dst = On(mFirst, mVisibility);
    ASSERT_TRUE(dst.ConnectSrc(On(mSecond, mSize), ZozConnection::eDefault));
    ASSERT_TRUE(dst.ConnectSrc(On(mSecond, mMode), ZozConnection::eDefault));
    RejectAll none;
    AcceptAll all;
    EXPECT_EQ(dst.GetSrcCount(&none), 0);
    EXPECT_EQ(dst.GetSrcCount(&all), 2);
    EXPECT_EQ(dst.GetSrc(&all, 1), On(mSecond, mMode));
    EXPECT_EQ(dst.GetSrc(&none, 0), ZozPropertyHandle());
    // Id 1 is Visibility, which has its own entry in the first instance once it is connected.
    const ZozConnectionPoint& point = mFirst.GetPage()->GetOwnEntry(1)->mConnect->mConnectionPoint;
    // One view for each filter object, although both were asked twice: repeated queries reuse the
    // view. Clearing the cache drops the views but not the two connections beneath them.
    EXPECT_EQ(point.GetSubConnectionCount(), 2);
    dst.ClearConnectCache();
    EXPECT_EQ(point.GetSubConnectionCount(), 0);
    EXPECT_EQ(dst.GetSrcCount(nullptr), 2);
}

TEST_F(ZozPropertyHandleTest, RootDestroyFreesThePage)
{
    ZozPropertyHandle page = ZozPropertyHandle::Create("Free", eZozInt);
    EXPECT_EQ(page.GetType(), eZozInt);
    EXPECT_STREQ(page.GetName(), "Free");
    page.Add("Child", mNumber);
    EXPECT_TRUE(page.Destroy());
    EXPECT_FALSE(page.Valid());
}
