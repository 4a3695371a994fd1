// Searches of a settings tree by path answer from what earlier searches found while the tree keeps its shape:
// every answer must be the one a search of the tree as it is now gives, through additions, removals and open
// creation batches.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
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

// A caller that asks its paths again from the same buffers, as readers do with their option names, gets what a
// search of the tree as it is now gives, and the value read from it, through random rewrites of the buffers,
// value writes, properties added to and removed from the settings and their class template, and settings replaced.
TEST_F(ZozIOSettingsPathCacheTest, PathsAskedAgainFromOneBufferFollowEveryChange)
{
    const std::vector<std::string> texts = {"Import|AdvOptGrp|FileFormat|Zoz|Animation",
                                            "Import|AdvOptGrp|FileFormat|Zoz|Shape",
                                            "IOSRoot|Import|AdvOptGrp|FileFormat|Zoz|Audio",
                                            "IOSRoot",
                                            "Import|Added",
                                            "Import|Added|Leaf",
                                            "IOSRoot|Import|Added|Leaf",
                                            "Import|Added|Lea",
                                            "FromTemplate",
                                            "NoSuchGroup"};
    char buffers[4][64] = {};
    std::mt19937 random(7);
    const auto pick = [&](size_t count) { return size_t(random() % count); };
    for (char* buffer : buffers)
        std::snprintf(buffer, sizeof(buffers[0]), "%s", texts[pick(texts.size())].c_str());

    int checks = 0;
    const auto expectAnswers = [&](int step) {
        const ZozPropertyHandle& root = mSettings->mRootProperty.GetPropertyHandle();
        for (int round = 0; round < 2; ++round) {
            for (const char* buffer : buffers) {
                const std::string path = buffer;
                ZozPropertyHandle expected = root;
                if (path != "IOSRoot")
                    expected = root.Find(path.rfind("IOSRoot|", 0) == 0 ? buffer + 8 : buffer, "|", true);
                EXPECT_TRUE(mSettings->GetProperty(buffer).GetPropertyHandle() == expected)
                    << "step " << step << ": " << path;
                for (const bool fallback : {false, true}) {
                    bool value = fallback;
                    if (expected.Valid() && !ZozProperty(expected).Get(&value, eZozBool))
                        value = fallback;
                    EXPECT_EQ(mSettings->GetBoolProp(buffer, fallback), value) << "step " << step << ": " << path;
                }
                ++checks;
            }
        }
    };

    const bool on = true;
    for (int step = 0; step < 400; ++step) {
        // The changes find their properties the long way, so the buffers alone are asked through the settings.
        const ZozPropertyHandle& root = mSettings->mRootProperty.GetPropertyHandle();
        ZozProperty import(root.Find("Import", true));
        ASSERT_TRUE(import.IsValid());
        ZozProperty added(root.Find("Import|Added", "|", true));
        ZozProperty leaf(root.Find("Import|Added|Leaf", "|", true));
        ZozProperty classRoot = mSettings->GetClassRootProperty();
        ZozProperty fromTemplate(classRoot.GetPropertyHandle().Find("FromTemplate", true));
        switch (pick(7)) {
        case 0: // the same buffer, another text
            std::snprintf(buffers[pick(4)], sizeof(buffers[0]), "%s", texts[pick(texts.size())].c_str());
            break;
        case 1: // a value written
            if (leaf.IsValid()) {
                const bool value = pick(2) == 0;
                leaf.Set(&value, eZozBool);
            } else {
                const char* option = texts[pick(3)].c_str();
                ZozProperty property(
                    root.Find(std::strncmp(option, "IOSRoot|", 8) == 0 ? option + 8 : option, "|", true));
                const bool value = pick(2) == 0;
                ASSERT_TRUE(property.Set(&value, eZozBool));
            }
            break;
        case 2: // added
            if (!added.IsValid()) {
                ASSERT_TRUE(mSettings->AddPropertyGroup(import, "Added").IsValid());
            } else if (!leaf.IsValid()) {
                ASSERT_TRUE(mSettings->AddProperty(added, "Leaf", ZozBoolDT, "", &on).IsValid());
            }
            break;
        case 3: // removed
            if (leaf.IsValid()) {
                mSettings->DeletePropInfo(leaf);
                ASSERT_TRUE(leaf.Destroy());
            } else if (added.IsValid()) {
                mSettings->DeletePropInfo(added);
                ASSERT_TRUE(added.Destroy());
            }
            break;
        case 4: // the class template below the settings changed
            if (fromTemplate.IsValid()) {
                ASSERT_TRUE(fromTemplate.Destroy());
            } else {
                ASSERT_TRUE(ZozProperty::Create(classRoot, ZozBoolDT, "FromTemplate", "", false).IsValid());
            }
            break;
        case 5: // the settings replaced, perhaps at the same address
            if (pick(4) == 0) {
                mSettings->Destroy();
                mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
                ASSERT_NE(mSettings, nullptr);
            }
            break;
        default: // asked again with nothing changed
            break;
        }
        expectAnswers(step);
    }
    EXPECT_EQ(checks, 400 * 2 * 4);
}

} // namespace
