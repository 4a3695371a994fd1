#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/utilities/zozclonemanager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zudavi;

namespace {

typedef ZozCloneManager CM;

class DependenciesTest : public zudavi_test::SceneTest
{
protected:
    // A chain in which each object is a source of the one before.
    std::vector<ZozObject*> Chain(int count)
    {
        std::vector<ZozObject*> objects;
        for (int i = 0; i < count; ++i) {
            objects.push_back(ZozObject::Create(mManager, "link"));
            if (i > 0)
                objects[i - 1]->mRootProperty.ConnectSrcObject(objects[i]);
        }
        return objects;
    }
    ZozDependenciesHelper mHelper;
    // Made once the manager exists: class queries need the services it installs.
    ZozCriteria mAll;
    void SetUp() override
    {
        SceneTest::SetUp();
        mAll = ZozCriteria::ObjectType(ZozObject::ClassId);
    }
};

TEST_F(DependenciesTest, DepthBoundsTheWalk)
{
    const std::vector<ZozObject*> chain = Chain(4);
    struct Row
    {
        int mDepth;
        int mAdded;
    };
    for (const Row& row : {Row{0, 0}, Row{256, 0}, Row{-1, 0}, Row{1, 1}, Row{2, 2}, Row{255, 3}}) {
        ZozSet<ZozObject*> set;
        EXPECT_EQ(mHelper.AddDependents(set, chain[0], mAll, row.mDepth), row.mAdded) << "depth " << row.mDepth;
        EXPECT_EQ(set.GetSize(), row.mAdded);
        EXPECT_EQ(set.Find(chain[0]), nullptr); // the object itself is not a dependent
    }
    ZozSet<ZozObject*> set;
    EXPECT_EQ(mHelper.AddDependents(set, nullptr, mAll, 5), 0);
}

// A chain longer than the bound: exactly 255 levels are taken, walked without deep recursion.
TEST_F(DependenciesTest, LongChainStopsAtTheBound)
{
    const std::vector<ZozObject*> chain = Chain(400);
    ZozSet<ZozObject*> set;
    EXPECT_EQ(mHelper.AddDependents(set, chain[0], mAll, CM::sMaximumCloneDepth), 255);
    EXPECT_NE(set.Find(chain[255]), nullptr);
    EXPECT_EQ(set.Find(chain[256]), nullptr);
}

TEST_F(DependenciesTest, OwnersOfSourcePropertiesAndCycles)
{
    ZozNode* a = ZozNode::Create(mManager, "a");
    ZozNode* b = ZozNode::Create(mManager, "b");
    ZozObject* c = ZozObject::Create(mManager, "c");
    ASSERT_TRUE(a->LclTranslation.ConnectSrcProperty(b->LclTranslation));
    b->mRootProperty.ConnectSrcObject(c);
    c->mRootProperty.ConnectSrcObject(a); // a cycle back to the start
    ZozSet<ZozObject*> set;
    EXPECT_EQ(mHelper.AddDependents(set, a, mAll, 10), 3);
    EXPECT_NE(set.Find(b), nullptr);
    EXPECT_NE(set.Find(c), nullptr);
    EXPECT_NE(set.Find(static_cast<ZozObject*>(a)), nullptr); // reached again through the cycle
    // A criteria that refuses the owner's class leaves it out.
    ZozSet<ZozObject*> only;
    EXPECT_EQ(mHelper.AddDependents(only, a, ZozCriteria::ObjectType(ZozGeometry::ClassId), 10), 0);
}

TEST_F(DependenciesTest, CloneSetSeamKeepsPresentEntries)
{
    ZozObject* source = ZozObject::Create(mManager, "source");
    ZozObject* clone = ZozObject::Create(mManager, "clone");
    CM::CloneSet set;
    ZozAddCloneSetEntry(&set, source, clone);
    const CM::CloneSet::RecordType* entry = set.Find(source);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetValue().mSourcePolicy, CM::sConnectToClone);
    EXPECT_EQ(entry->GetValue().mDestinationPolicy, CM::sConnectToOriginal);
    EXPECT_EQ(entry->GetValue().mCloneType, ZozObject::eDeepClone);
    EXPECT_EQ(entry->GetValue().mClone, clone);
    EXPECT_FALSE(entry->GetValue().mLayerElementsDone);
    EXPECT_FALSE(entry->GetValue().mConnectionsDone);
    ZozAddCloneSetEntry(&set, source, source);
    EXPECT_EQ(set.Find(source)->GetValue().mClone, clone);
    EXPECT_EQ(set.GetSize(), 1);
    ZozAddCloneSetEntry(nullptr, source, clone); // no set: nothing
    const CM::CloneSetElement defaults;
    EXPECT_EQ(defaults.mSourcePolicy, 0);
    EXPECT_EQ(defaults.mClone, nullptr);
}

} // namespace
