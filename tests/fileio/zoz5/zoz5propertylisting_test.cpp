// The property listing must give exactly what a walk of the page chain gives, for every class and through the
// changes a read makes on an object's own page and on its class pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zudavi/fileio/zoz5/zoz5propertylisting.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"

using namespace zudavi;

namespace {

using Listing = std::vector<std::pair<int, std::string>>;

Listing Walked(const ZozPropertyPage& page)
{
    Listing walked;
    for (ZozPropertyPage::ChainCursor cursor(page, 0); cursor.GetId() != -1; cursor.Next()) {
        if (cursor.GetTopEntry()->mParentId == -1)
            continue;
        const ZozPropertyInfo* info = cursor.GetInfo();
        const char* name = info ? info->mName.GetText() : nullptr;
        walked.emplace_back(cursor.GetId(), name ? name : "");
    }
    return walked;
}

// The listing must be the walk's, its lengths those of its names. True when it came from the class's listing.
bool ExpectListedAsWalked(Zoz5PropertyListing& listing, const ZozObject& object, const std::string& what)
{
    const ZozPropertyPage& page = *object.mRootProperty.GetPropertyHandle().GetPage();
    EXPECT_TRUE(listing.List(page)) << what;
    Listing listed;
    for (int i = 0; i < listing.GetCount(); ++i) {
        const Zoz5PropertyListing::Listed& entry = listing.GetListed()[i];
        listed.emplace_back(entry.mId, entry.mName);
        EXPECT_EQ(entry.mLength, listed.back().second.size()) << what;
    }
    EXPECT_EQ(listed, Walked(page)) << what;
    return listing.FromClass();
}

class Zoz5PropertyListingTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    ZozManager* mManager = nullptr;
};

TEST_F(Zoz5PropertyListingTest, ListsAsTheChainWalkForEveryClass)
{
    Zoz5PropertyListing listing;
    int classes = 0;
    for (ZozClassId id = mManager->GetNextZozClass(ZozClassId()); id.IsValid(); id = mManager->GetNextZozClass(id)) {
        ZozObject* first = mManager->CreateNewObjectFromClassId(id, "first");
        if (!first)
            continue;
        ZozObject* second = mManager->CreateNewObjectFromClassId(id, "second");
        ASSERT_NE(second, nullptr) << id.GetName();
        ++classes;
        const std::string name = id.GetName();
        EXPECT_TRUE(ExpectListedAsWalked(listing, *first, name + " first")) << name;
        EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " second")) << name;

        // What a read does to an object's own page: values over inherited ones, labels and limits (which put a
        // description of the object's own over the class's), properties of its own, one removed again.
        ZozPropertyPage* page = second->mRootProperty.GetPropertyHandle().GetPage();
        const int builtIn = page->NextChild(0, 0);
        if (builtIn != -1) {
            ZozProperty inherited(ZozPropertyHandle(page, builtIn));
            inherited.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
            EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " flag")) << name;
            inherited.SetLabel("Changed");
            inherited.SetMinLimit(1.0);
            EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " label")) << name;
        }
        ZozProperty own = ZozProperty::Create(second, ZozDoubleDT, "Weight (Number)", "", false);
        ZozProperty child = ZozProperty::Create(own, ZozIntDT, "Part", "", false);
        ZozProperty::Create(second, ZozIntDT, "Weight (Number)", "", false);
        EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " own")) << name;
        child.Destroy();
        EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " removed")) << name;
        // The class's own listing is not trusted once a class page changes shape.
        ZozPropertyPage* below = page->GetInstanceOf();
        ASSERT_NE(below, nullptr) << name;
        const int added = below->Add(0, "Added", nullptr);
        EXPECT_TRUE(ExpectListedAsWalked(listing, *first, name + " class grown")) << name;
        EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " class grown")) << name;
        if (added != -1)
            below->RemovePropertyEntry(added);
        EXPECT_TRUE(ExpectListedAsWalked(listing, *second, name + " class shrunk")) << name;
        // An entry without a parent on the object's page is passed over, by the class's listing or the walk.
        if (page->Add(-1, "Hidden", nullptr) != -1)
            ExpectListedAsWalked(listing, *second, name + " hidden");
        second->Destroy();
        first->Destroy();
    }
    EXPECT_GT(classes, 50);
}

TEST_F(Zoz5PropertyListingTest, KeptAnswersStayWithTheClassWhileTheKeyStays)
{
    Zoz5PropertyListing listing;
    ZozObject* first = mManager->CreateNewObjectFromClassId(mManager->GetNextZozClass(ZozClassId()), "first");
    ASSERT_NE(first, nullptr);
    const ZozClassId id = first->GetClassId();
    ZozObject* second = mManager->CreateNewObjectFromClassId(id, "second");
    ZozProperty::Create(second, ZozDoubleDT, "Weight (Number)", "", false);
    ZozPropertyPage* page = second->mRootProperty.GetPropertyHandle().GetPage();
    const int builtIn = page->NextChild(0, 0);
    ASSERT_NE(builtIn, -1);
    ZozProperty(ZozPropertyHandle(page, builtIn)).SetLabel("Own");

    ASSERT_TRUE(ExpectListedAsWalked(listing, *first, "first"));
    EXPECT_EQ(listing.KeptAnswers(0), nullptr);
    uint8_t* answers = listing.KeptAnswers(7);
    ASSERT_NE(answers, nullptr);
    // Every class entry's slot starts unasked; the first object lists each of them.
    std::vector<std::pair<int, std::string>> byIndex(size_t(listing.GetCount()), {-1, ""});
    for (int i = 0; i < listing.GetCount(); ++i) {
        const Zoz5PropertyListing::Listed& entry = listing.GetListed()[i];
        ASSERT_GE(entry.mClassIndex, 0);
        ASSERT_LT(entry.mClassIndex, listing.GetCount());
        EXPECT_EQ(answers[entry.mClassIndex], 0);
        answers[entry.mClassIndex] = uint8_t(1 + entry.mClassIndex % 2);
        byIndex[size_t(entry.mClassIndex)] = {entry.mId, entry.mName};
    }

    // The second object of the class: its own descriptions come from no class entry; the others name the entry
    // of the same id and name, whose answer is kept.
    ASSERT_TRUE(ExpectListedAsWalked(listing, *second, "second"));
    uint8_t* kept = listing.KeptAnswers(7);
    ASSERT_EQ(kept, answers);
    int own = 0;
    for (int i = 0; i < listing.GetCount(); ++i) {
        const Zoz5PropertyListing::Listed& entry = listing.GetListed()[i];
        if (entry.mClassIndex < 0) {
            ++own;
            continue;
        }
        ASSERT_LT(size_t(entry.mClassIndex), byIndex.size());
        EXPECT_EQ(byIndex[size_t(entry.mClassIndex)].first, entry.mId);
        EXPECT_EQ(byIndex[size_t(entry.mClassIndex)].second, entry.mName);
        EXPECT_EQ(kept[entry.mClassIndex], 1 + entry.mClassIndex % 2);
    }
    EXPECT_GE(own, 1);
    // Another key starts over, and so does a class whose page changed shape.
    kept = listing.KeptAnswers(8);
    ASSERT_NE(kept, nullptr);
    for (int i = 0; i < listing.GetCount(); ++i)
        if (listing.GetListed()[i].mClassIndex >= 0)
            EXPECT_EQ(kept[listing.GetListed()[i].mClassIndex], 0);
    kept[listing.GetListed()[0].mClassIndex] = 2;
    ZozPropertyPage* below = page->GetInstanceOf();
    ASSERT_NE(below, nullptr);
    const int added = below->Add(0, "Added", nullptr);
    ASSERT_TRUE(ExpectListedAsWalked(listing, *first, "class grown"));
    kept = listing.KeptAnswers(8);
    ASSERT_NE(kept, nullptr);
    for (int i = 0; i < listing.GetCount(); ++i)
        EXPECT_EQ(kept[listing.GetListed()[i].mClassIndex], 0) << i;
    if (added != -1)
        below->RemovePropertyEntry(added);

    // A walked page keeps no answers.
    ZozPropertyPage alone;
    alone.Add(0, "Free", nullptr);
    ASSERT_TRUE(listing.List(alone));
    EXPECT_EQ(listing.KeptAnswers(8), nullptr);
    EXPECT_EQ(listing.GetListed()[0].mClassIndex, -1);
    second->Destroy();
    first->Destroy();
}

TEST_F(Zoz5PropertyListingTest, APageWithoutClassIsWalked)
{
    ZozPropertyPage alone;
    alone.Add(0, "Free", nullptr);
    const int parent = alone.Add(0, "Parent", nullptr);
    alone.Add(parent, "Child", nullptr);
    Zoz5PropertyListing listing;
    ASSERT_TRUE(listing.List(alone));
    EXPECT_FALSE(listing.FromClass());
    ASSERT_EQ(listing.GetCount(), 3);
    EXPECT_STREQ(listing.GetListed()[2].mName, "Child");
    EXPECT_EQ(listing.GetListed()[2].mLength, 5u);
}

} // namespace
