/*
 * Tests what a library accepts as an asset and what happens when one library imports the assets of
 * another. Every test starts with two empty libraries in one manager. Assets are source objects of
 * a library's mRootProperty, so the import tests look at that property on both sides to see what
 * moved and what stayed. Two tests give the target a document URL, which makes the import deal
 * with a folder on disk as well.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozimplementationfilter.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace zudavi;

namespace {

class LibraryAssetsTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because both libraries are created in mManager.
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
    // A refused object, whether of the wrong class or null, leaves the count at 0.
    EXPECT_FALSE(mSource->AddShadingObject(node));
    EXPECT_FALSE(mSource->AddShadingObject(nullptr));
    EXPECT_EQ(mSource->GetShadingObjectCount(), 0);
    EXPECT_TRUE(mSource->AddShadingObject(material));
    EXPECT_TRUE(mSource->AddShadingObject(texture));
    mSource->mRootProperty.ConnectSrcObject(node); // an object that is not a shading one is not counted
    // Three objects are connected by now, but the count and the indices see the material and the
    // texture alone. Valid indices are 0 and 1, and an index past either end answers null.
    EXPECT_EQ(mSource->GetShadingObjectCount(), 2);
    EXPECT_EQ(mSource->GetShadingObject(0), material);
    EXPECT_EQ(mSource->GetShadingObject(1), texture);
    EXPECT_EQ(mSource->GetShadingObject(2), nullptr);
    EXPECT_EQ(mSource->GetShadingObject(-1), nullptr);
    // Neither object was given an implementation, and this filter still lets both through with the
    // same indices.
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
    // The texture is connected to the material and never added to the source library, so it can
    // reach the target only as a dependent of the material.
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

// A library saved to a file takes the assets too, with a folder for their files beside it; an absolute file
// name is one the library finds itself, so the copier leaves it and the texture as they are.
TEST_F(LibraryAssetsTest, AFileLibraryTakesTheAssetsWithAFolderForTheirFiles)
{
    std::string root = "/tmp/zozlibraryXXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    const std::string image = root + "/image.png";
    // The temporary stream closes at the end of the statement, so the image is complete on disk
    // before the import runs.
    std::ofstream(image) << "png";
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    ZozFileTexture* texture = ZozFileTexture::Create(mManager, "texture");
    ASSERT_TRUE(texture->SetFileName(image.c_str()));
    ASSERT_TRUE(material->Diffuse.ConnectSrcObject(texture));
    mSource->AddShadingObject(material);
    // The URL is what makes the target a file library. The asset folder takes its name from it:
    // library.zoz gets library.zom in the same folder.
    mTarget->GetDocumentInfo()->SrcDocumentUrl.Set(ZozString((root + "/library.zoz").c_str()));

    EXPECT_TRUE(mTarget->ImportAssets(mSource));
    EXPECT_TRUE(mTarget->mRootProperty.IsConnectedSrcObject(material));
    EXPECT_TRUE(mTarget->mRootProperty.IsConnectedSrcObject(texture));
    EXPECT_FALSE(mSource->mRootProperty.IsConnectedSrcObject(material));
    struct stat folder;
    ASSERT_EQ(stat((root + "/library.zom").c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(std::string(texture->GetFileName()), image);
    std::filesystem::remove_all(root);
}

TEST_F(LibraryAssetsTest, AFileLibraryWhoseUrlClimbsTakesNothing)
{
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    mSource->AddShadingObject(material);
    // The climbing component appears in the middle, at the start, and before a backslash, which
    // therefore has to count as a separator too. A refused import moves nothing, so the same
    // material is still in the source for the next URL and for the accepted one below.
    for (const char* url : {"/tmp/zozlibrary/../library.zoz", "../library.zoz", "/tmp/zozlibrary/..\\library.zoz"}) {
        mTarget->GetDocumentInfo()->SrcDocumentUrl.Set(ZozString(url));
        EXPECT_FALSE(mTarget->ImportAssets(mSource)) << url;
        EXPECT_TRUE(mSource->mRootProperty.IsConnectedSrcObject(material)) << url;
        EXPECT_FALSE(mTarget->mRootProperty.IsConnectedSrcObject(material)) << url;
    }
    // Dots inside a component do not climb.
    std::string root = "/tmp/zozlibraryXXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    mTarget->GetDocumentInfo()->SrcDocumentUrl.Set(ZozString((root + "/my..library.zoz").c_str()));
    EXPECT_TRUE(mTarget->ImportAssets(mSource));
    EXPECT_TRUE(mTarget->mRootProperty.IsConnectedSrcObject(material));
    std::filesystem::remove_all(root);
}

TEST_F(LibraryAssetsTest, CriteriaTestClassesStrictlyForAssets)
{
    ZozCollection* collection = ZozCollection::Create(mManager, "collection");
    ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mManager, "material");
    ZozImplementation* implementation = ZozImplementation::Create(mManager, "implementation");
    mSource->mRootProperty.ConnectSrcObject(collection);
    mSource->mRootProperty.ConnectSrcObject(material);
    mSource->mRootProperty.ConnectSrcObject(implementation);
    // Three objects are connected and both filters accept two, but not the same two. The asset
    // filter passes over the collection, which is also what an import leaves behind. The
    // dependents filter takes the collection at index 0 and the material at index 1, so there it
    // is the implementation that drops out.
    EXPECT_EQ(mSource->mRootProperty.GetSrcObjectCount(Tolvane::GetAssetCriteriaFilter()), 2);
    EXPECT_EQ(mSource->mRootProperty.GetSrcObjectCount(Tolvane::GetAssetDependentsFilter()), 2);
    EXPECT_EQ(mSource->mRootProperty.GetSrcObject(Tolvane::GetAssetDependentsFilter(), 1), material);
}

} // namespace
