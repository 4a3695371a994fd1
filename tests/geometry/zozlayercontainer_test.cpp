/*
 * Checks how a mesh, in its role as layer container, keeps its layers and the list of elements it
 * owns. An element enters its owner's list on creation, even before a layer holds it, and SetOwner
 * moves it to another list. Texture slots also count references, so a texture element can outlive
 * its owner while another mesh's layer still holds it.
 */
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef ZozLayerElement E;
typedef GeometryTest ZozLayerContainerTest;

TEST_F(ZozLayerContainerTest, LayersAndTheElementList)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_EQ(mesh->CreateLayer(), 0);
    EXPECT_EQ(mesh->CreateLayer(), 1);
    EXPECT_EQ(mesh->GetLayerCount(), 2);
    EXPECT_EQ(mesh->GetLayer(-1), nullptr);
    EXPECT_EQ(mesh->GetLayer(2), nullptr);
    EXPECT_EQ(mesh->GetLayer(1)->GetContainer(), mesh);

    // A null element is refused with -1 and leaves no entry, so the count after the next creation
    // is exactly 1.
    EXPECT_EQ(mesh->AddToLayerElementsList(nullptr), -1);
    ZozLayerElement* normals = mesh->GetLayer(0)->CreateLayerElementOfType(E::eNormal);
    EXPECT_EQ(mesh->GetLayerElementsCount(), 1);
    ZozMesh* other = ZozMesh::Create(mManager, "other");
    normals->SetOwner(other, 0);
    EXPECT_EQ(mesh->GetLayerElementsCount(), 0);
    EXPECT_EQ(other->GetLayerElementsCount(), 1);
    // The element now belongs to the other mesh, so removing it here must leave that mesh's list
    // untouched.
    mesh->RemoveFromLayerElementsList(normals);
    EXPECT_EQ(other->GetLayerElementsCount(), 1);
    normals->SetOwner(mesh, 0);

    mesh->ClearLayers();
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_EQ(mesh->GetLayerElementsCount(), 0);
    // Clearing again with no layers left has to be harmless.
    mesh->ClearLayers();
}

TEST_F(ZozLayerContainerTest, ASurvivorOfClearLayersLosesItsOwner)
{
    ZozMesh* owner = ZozMesh::Create(mManager, "owner");
    ZozMesh* borrower = ZozMesh::Create(mManager, "borrower");
    owner->CreateLayer();
    borrower->CreateLayer();
    ZozLayerElementTexture* shared = ZozLayerElementTexture::Create(owner, "shared");
    owner->GetLayer(0)->SetTextures(E::eTextureDiffuse, shared);
    borrower->GetLayer(0)->SetTextures(E::eTextureDiffuse, shared);
    // Destroying the owner gives back its own slot's reference only: the count falls from 2 to 1
    // and the borrower's slot stays valid.
    owner->Destroy();
    EXPECT_EQ(shared->GetOwner(), nullptr);
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    // The last holder releases it; nothing refers to the destroyed owner any more.
    borrower->GetLayer(0)->Clear();
    EXPECT_EQ(borrower->GetLayerElementsCount(), 0);
}

TEST_F(ZozLayerContainerTest, AReleasedSurvivorOutlivesItsOwner)
{
    ZozMesh* owner = ZozMesh::Create(mManager, "owner");
    ZozMesh* borrower = ZozMesh::Create(mManager, "borrower");
    owner->CreateLayer();
    borrower->CreateLayer();
    ZozLayerElementTexture* shared = ZozLayerElementTexture::Create(owner, "shared");
    owner->GetLayer(0)->SetTextures(E::eTextureDiffuse, shared);
    borrower->GetLayer(0)->SetTextures(E::eTextureDiffuse, shared);
    // The owner's slot gives up its reference here, so the later Destroy must not take a second
    // one: the count stays 1 instead of reaching 0.
    owner->GetLayer(0)->Clear();
    owner->Destroy();
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    borrower->GetLayer(0)->Clear();
}

TEST_F(ZozLayerContainerTest, DestroyReleasesEveryElement)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
    mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    layer->CreateLayerElementOfType(E::eNormal);
    layer->CreateLayerElementOfType(E::eUV);
    layer->CreateLayerElementOfType(E::eMaterial);
    layer->SetTextures(E::eTextureDiffuse, ZozLayerElementTexture::Create(mesh, "t"));
    // Created for the container but never placed in a layer.
    ZozLayerElementCrease::Create(mesh, "loose");
    // Four elements sit in the layer and one is loose, 4 + 1 = 5.
    EXPECT_EQ(mesh->GetLayerElementsCount(), 5);
    mesh->Destroy();
}

} // namespace
