#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozimplementationfilter.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"

#include <gtest/gtest.h>

using namespace zudavi;

namespace {

class LibraryAssetsTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        mSource = Tolvane::Create(mManager, "source");
        mTarget = Tolvane::Create(mManager, "target");
    }
    Tolvane* mSource = nullptr;
    Tolvane* mTarget = nullptr;
};

TEST_F(LibraryAssetsTest, ParentLibraryAndTheManagersLibraries)
{
    EXPECT_EQ(mSource->GetParentLibrary(), nullptr);
    ASSERT_TRUE(mTarget->AddSubLibrary(mSource));
    EXPECT_EQ(mSource->GetParentLibrary(), mTarget);
}

TEST_F(LibraryAssetsTest, ShadingObjectsAreLightsMaterialsAndTextures)
{
    ZozNode* node = ZozNode::Create(mManager, "node");
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "texture");
    EXPECT_FALSE(mSource->AddShadingObject(node));
    EXPECT_FALSE(mSource->AddShadingObject(nullptr));
    EXPECT_EQ(mSource->GetShadingObjectCount(), 0);
    EXPECT_TRUE(mSource->AddShadingObject(material));
    EXPECT_TRUE(mSource->AddShadingObject(texture));
    mSource->mRootProperty.ConnectSrcObject(node); // an object that is not a shading one is not counted
    EXPECT_EQ(mSource->GetShadingObjectCount(), 2);
    EXPECT_EQ(mSource->GetShadingObject(0), material);
    EXPECT_EQ(mSource->GetShadingObject(1), texture);
    EXPECT_EQ(mSource->GetShadingObject(2), nullptr);
    EXPECT_EQ(mSource->GetShadingObject(-1), nullptr);
    const ZozImplementationFilter other("OGS");
    EXPECT_EQ(mSource->GetShadingObjectCount(other), 2);
    EXPECT_EQ(mSource->GetShadingObject(1, other), texture);
    EXPECT_TRUE(mSource->RemoveShadingObject(material));
    EXPECT_EQ(mSource->GetShadingObjectCount(), 1);
}

TEST_F(LibraryAssetsTest, ImportMovesAssetsWithTheirDependents)
{
    EXPECT_TRUE(mTarget->ImportAssets(mSource)); // nothing to move
    EXPECT_FALSE(mTarget->ImportAssets(nullptr));

    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "texture");
    ASSERT_TRUE(material->Diffuse.ConnectSrcObject(texture));
    ZozCollection* collection = ZozCollection::Create(mManager, "collection");
    mSource->AddShadingObject(material);
    mSource->mRootProperty.ConnectSrcObject(collection);

    EXPECT_TRUE(mTarget->ImportAssets(mSource));
    EXPECT_TRUE(mTarget->mRootProperty.IsConnectedSrcObject(material));
    EXPECT_TRUE(mTarget->mRootProperty.IsConnectedSrcObject(texture));
    EXPECT_FALSE(mSource->mRootProperty.IsConnectedSrcObject(material));
    // Exactly a collection is not an asset: it stays behind.
    EXPECT_TRUE(mSource->mRootProperty.IsConnectedSrcObject(collection));
    EXPECT_FALSE(mTarget->mRootProperty.IsConnectedSrcObject(collection));
}

TEST_F(LibraryAssetsTest, AFileLibraryTakesNothingWithoutTheFileCopy)
{
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    mSource->AddShadingObject(material);
    mTarget->GetDocumentInfo()->SrcDocumentUrl.Set(ZozString("/tmp/library.zoz"));
    EXPECT_FALSE(mTarget->ImportAssets(mSource));
    EXPECT_TRUE(mSource->mRootProperty.IsConnectedSrcObject(material));
}

TEST_F(LibraryAssetsTest, CriteriaTestClassesStrictlyForAssets)
{
    ZozCollection* collection = ZozCollection::Create(mManager, "collection");
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    ZozImplementation* implementation = ZozImplementation::Create(mManager, "implementation");
    mSource->mRootProperty.ConnectSrcObject(collection);
    mSource->mRootProperty.ConnectSrcObject(material);
    mSource->mRootProperty.ConnectSrcObject(implementation);
    EXPECT_EQ(mSource->mRootProperty.GetSrcObjectCount(Tolvane::GetAssetCriteriaFilter()), 2);
    EXPECT_EQ(mSource->mRootProperty.GetSrcObjectCount(Tolvane::GetAssetDependentsFilter()), 2);
    EXPECT_EQ(mSource->mRootProperty.GetSrcObject(Tolvane::GetAssetDependentsFilter(), 1), material);
}

} // namespace
