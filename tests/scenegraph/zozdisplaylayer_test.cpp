/*
 * Creates layers, nodes, an environment, metadata and a scene reference, then checks their default
 * values, property lists and connection rules. A manager is made before each test and destroyed
 * after it, so no object or class template carries over between tests. Property lists are read by
 * starting at the first child of the root property and stepping through siblings until the handle
 * is no longer valid.
 */
#include <gtest/gtest.h>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdisplaylayer.h"
#include "zudavi/scenegraph/zozenvironment.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozobjectmetadata.h"
#include "zudavi/scenegraph/zozreference.h"

using namespace zudavi;

namespace {

class PeripheryObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    // Counts direct children of the root property only, so a compound counts as one whatever it
    // holds. An object without properties starts with an invalid handle and gives 0.
    static int CountProperties(const ZozObject& object)
    {
        int count = 0;
        for (ZozPropertyHandle at = object.mRootProperty.GetPropertyHandle().GetChild(); at.Valid();
             at = at.GetSibling())
            ++count;
        return count;
    }

    ZozManager* mManager = nullptr;
};

TEST_F(PeripheryObjectsTest, DisplayLayerDefaultsAndOneLayerPerObject)
{
    // Twice: the second layer takes its values from the class template the first built.
    for (int round = 0; round < 2; ++round) {
        ZozDisplayLayer* layer = ZozDisplayLayer::Create(mManager, "layer");
        const ZozDouble3 color = layer->Color.Get();
        EXPECT_DOUBLE_EQ(color[0], 0.8);
        EXPECT_DOUBLE_EQ(color[2], 0.8);
        EXPECT_TRUE(layer->Show.Get());
        EXPECT_FALSE(layer->Freeze.Get());
        EXPECT_FALSE(layer->LODBox.Get());
        // Changes the first layer after its defaults were read. If this leaked into the class
        // template, the second round would find Show false and fail.
        layer->Show.Set(false);
    }
    ZozDisplayLayer* first = ZozDisplayLayer::Create(mManager, "first");
    ZozDisplayLayer* second = ZozDisplayLayer::Create(mManager, "second");
    ZozNode* node = ZozNode::Create(mManager, "node");
    EXPECT_TRUE(first->AddMember(node));
    // A node already held by one layer is refused by another, and the refusal must leave the
    // second layer's member count at 0.
    EXPECT_FALSE(second->AddMember(node));
    EXPECT_EQ(second->GetMemberCount(), 0);
}

TEST_F(PeripheryObjectsTest, EnvironmentLightingByExactName)
{
    ZozEnvironment* environment = ZozEnvironment::Create(mManager, "environment");
    EXPECT_FALSE(environment->ProvidesLighting());
    ZozProperty wrongCase = ZozProperty::Create(environment, ZozBoolDT, "providesLighting");
    wrongCase.Set(true);
    EXPECT_FALSE(environment->ProvidesLighting());
    // A property of the right name below a compound must not count, even when true: the lookup
    // covers the environment's direct properties only.
    ZozProperty compound = ZozProperty::Create(environment, ZozCompoundDT, "Group");
    ZozProperty nested = ZozProperty::Create(compound, ZozBoolDT, "ProvidesLighting");
    nested.Set(true);
    EXPECT_FALSE(environment->ProvidesLighting());
    ZozProperty lighting = ZozProperty::Create(environment, ZozBoolDT, "ProvidesLighting");
    // Having the property is not enough. Its value is still false here, and the answer changes
    // only once it is set.
    EXPECT_FALSE(environment->ProvidesLighting());
    lighting.Set(true);
    EXPECT_TRUE(environment->ProvidesLighting());
}

TEST_F(PeripheryObjectsTest, MetadataHoldsOnlyWhatItIsGiven)
{
    ZozObjectMetaData* metadata = ZozObjectMetaData::Create(mManager, "metadata");
    EXPECT_EQ(CountProperties(*metadata), 0);
    ZozProperty::Create(metadata, ZozStringDT, "Author").Set(ZozString("me"));
    EXPECT_EQ(CountProperties(*metadata), 1);
}

TEST_F(PeripheryObjectsTest, SceneReferencePageInOrder)
{
    ZozSceneReference* reference = ZozSceneReference::Create(mManager, "reference");
    const char* names[] = {
        "ReferenceFilePath", "ReferenceNameSpace", "ReferenceNodeName", "ReferenceDepth",   "IsLoaded",
        "IsLocked",          "IsOriginalProxy",    "IsActiveProxy",     "ProxyManagerName", "ProxyTag"};
    ZozPropertyHandle at = reference->mRootProperty.GetPropertyHandle().GetChild();
    for (const char* name : names) {
        ASSERT_TRUE(at.Valid()) << name;
        EXPECT_STREQ(at.GetName(), name);
        at = at.GetSibling();
    }
    // After the ten names the walk must be at its end, so an added property fails here, while a
    // missing or reordered one fails inside the loop.
    EXPECT_FALSE(at.Valid());
    EXPECT_EQ(reference->ReferenceDepth.Get(), 0);
    EXPECT_FALSE(reference->IsActiveProxy.Get());
    EXPECT_STREQ(reference->ProxyTag.Get().Buffer(), "");
    EXPECT_EQ(reference->mRootProperty.GetDstObjectCount(), 0);
}

} // namespace
