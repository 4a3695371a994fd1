// Searches of a settings tree by path answer from what earlier searches found while the tree keeps its shape:
// every answer must be the one a search of the tree as it is now gives, through additions, removals and open
// creation batches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

namespace {

class ZozIOSettingsPathCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
        ASSERT_NE(mSettings, nullptr);
    }
    void TearDown() override { mManager->Destroy(); }

    // Every property's path, and paths that lead nowhere or only part of the way.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths = {"NoSuchGroup", "Import|NoSuchChild", "Import|AdvOptGrp|",
                                          "|Import",     "Import||AdvOptGrp",  "IOSRoot|Import"};
        const ZozPropertyHandle& root = mSettings->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
             handle = root.GetNextDescendent(handle))
            paths.push_back(ZozProperty(handle).GetHierarchicalName().Buffer());
        return paths;
    }
    // The answer of a search of the tree as it is, and the settings' own, for every path.
    // The paths the changes below touch go first and last: asked last, their answers are kept when the next
    // change comes, and asked first after it, before other paths take their places.
    void ExpectSearchAnswers(std::vector<std::string> paths, const char* when) const
    {
        const std::vector<std::string> touched = {"Import|Added", "Import|Added|Leaf"};
        paths.insert(paths.begin(), touched.begin(), touched.end());
        paths.insert(paths.end(), touched.begin(), touched.end());
        const ZozPropertyHandle& root = mSettings->mRootProperty.GetPropertyHandle();
        // Each path twice in a row, so the second answer is the kept one.
        for (const std::string& path : paths) {
            const char* relative = path.rfind("IOSRoot|", 0) == 0 ? path.c_str() + 8 : path.c_str();
            const ZozPropertyHandle expected = root.Find(relative, "|", true);
            for (int round = 0; round < 2; ++round)
                EXPECT_TRUE(mSettings->GetProperty(path.c_str()).GetPropertyHandle() == expected)
                    << when << ": " << path << " round " << round;
        }
    }

    ZozManager* mManager = nullptr;
    ZozIOSettings* mSettings = nullptr;
};

TEST_F(ZozIOSettingsPathCacheTest, AnswersAsASearchOfTheTreeAsItIsNow)
{
    std::vector<std::string> paths = Paths();
    ASSERT_GT(paths.size(), 50u);
    ExpectSearchAnswers(paths, "as made");

    ZozProperty import = mSettings->GetProperty("Import");
    ASSERT_TRUE(import.IsValid());
    ZozProperty added = mSettings->AddPropertyGroup(import, "Added");
    ASSERT_TRUE(added.IsValid());
    const bool on = true;
    ASSERT_TRUE(mSettings->AddProperty(added, "Leaf", ZozBoolDT, "", &on).IsValid());
    ExpectSearchAnswers(paths, "after additions");
    EXPECT_TRUE(mSettings->GetBoolProp("Import|Added|Leaf", false));

    // A second property of a name already there is not the one found.
    ASSERT_TRUE(ZozProperty::Create(import, ZozBoolDT, "Added", "", false).IsValid());
    ExpectSearchAnswers(paths, "after a second of one name");

    ZozProperty leaf = mSettings->GetProperty("Import|Added|Leaf");
    mSettings->DeletePropInfo(leaf);
    ASSERT_TRUE(leaf.Destroy());
    ExpectSearchAnswers(paths, "after a removal");
    EXPECT_FALSE(mSettings->GetProperty("Import|Added|Leaf").IsValid());

    // Inside a creation batch and after it.
    ZozPropertyHandle root = mSettings->mRootProperty.GetPropertyHandle();
    root.BeginCreateOrFindProperty();
    ExpectSearchAnswers(paths, "in a batch");
    ASSERT_TRUE(mSettings->AddProperty(added, "Leaf", ZozBoolDT, "", &on).IsValid());
    ExpectSearchAnswers(paths, "added in a batch");
    // A search without case fills the batch's names, which keep a property removed while the batch is open.
    EXPECT_TRUE(root.Find("Import", false).Valid());
    leaf = mSettings->GetProperty("Import|Added|Leaf");
    mSettings->DeletePropInfo(leaf);
    ASSERT_TRUE(leaf.Destroy());
    ExpectSearchAnswers(paths, "removed in a batch");
    root.EndCreateOrFindProperty();
    ExpectSearchAnswers(paths, "after the batch");
}

// Settings copied from the kept catalogue answer a manager's first search of a path from what a search of another
// copy found, in another manager too: every answer stays that of a search of the asking tree as it is, through
// changes to either tree and a catalogue built again.
TEST_F(ZozIOSettingsPathCacheTest, CopiesInOtherManagersAnswerFromTheirOwnTrees)
{
    const std::vector<std::string> paths = Paths();
    ExpectSearchAnswers(paths, "first copy");
    ZozIOSettings* first = mSettings;
    ZozManager* other = ZozManager::Create();
    ZozIOSettings* theirs = ZozIOSettings::Create(other, "IOSRoot");
    ASSERT_NE(theirs, nullptr);
    mSettings = theirs;
    ExpectSearchAnswers(paths, "other manager");
    EXPECT_TRUE(theirs->GetProperty("Import").GetPropertyHandle().GetPage() ==
                theirs->mRootProperty.GetPropertyHandle().GetPage());

    // A tree that changes shape answers from itself; the copies that did not change still share.
    ZozProperty added = theirs->AddPropertyGroup(theirs->GetProperty("Import"), "Added");
    ASSERT_TRUE(added.IsValid());
    ExpectSearchAnswers(paths, "other manager, changed");
    mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    ExpectSearchAnswers(paths, "second copy of the first manager");
    mSettings->Destroy();

    // A catalogue built again: its copies never take the old one's answers.
    ZozIOSettings::DropKeptCatalogue();
    mSettings = ZozIOSettings::Create(other, "IOSRoot");
    ExpectSearchAnswers(paths, "built again");
    mSettings->Destroy();
    mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
    ExpectSearchAnswers(paths, "copy of the new catalogue");
    mSettings->Destroy();
    other->Destroy();
    mSettings = first;
    ExpectSearchAnswers(paths, "first copy again");
}

} // namespace
