// Typed layer queries, layer copies, the legacy texture and material accessors, documents and node attachment.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

typedef ZozLayerElement E;

class ZozLayerContainerQueryTest : public MeshTest
{
protected:
    // Layers 0 and 2 hold normals, layer 1 none (the fixture's polygons made layer 0).
    void SetUp() override
    {
        // The base set-up must run first, since it creates the mesh and its layer 0; the loop then
        // brings the count to three.
        MeshTest::SetUp();
        for (int i = 0; i < 2; ++i)
            mMesh->CreateLayer();
        mMesh->GetLayer(0)->CreateLayerElementOfType(E::eNormal);
        mMesh->GetLayer(2)->CreateLayerElementOfType(E::eNormal);
    }
};

TEST_F(ZozLayerContainerQueryTest, TypedQueriesCountOnlyLayersHoldingTheKind)
{
    EXPECT_EQ(mMesh->GetLayerCount(E::eNormal, false), 2);
    // A typed index counts just the layers holding the kind. Normals sit in layers 0 and 2, so
    // typed index 1 means layer 2, while 2 and -1 are out of range and give -1.
    EXPECT_EQ(mMesh->GetLayer(1, E::eNormal, false), mMesh->GetLayer(2));
    EXPECT_EQ(mMesh->GetLayerIndex(1, E::eNormal, false), 2);
    EXPECT_EQ(mMesh->GetLayerIndex(2, E::eNormal, false), -1);
    EXPECT_EQ(mMesh->GetLayerIndex(-1, E::eNormal, false), -1);
    // The reverse lookup turns layer 2 into typed index 1. Layer 1 exists but has no normals and
    // layer 3 does not exist; both give -1.
    EXPECT_EQ(mMesh->GetLayerTypedIndex(2, E::eNormal, false), 1);
    EXPECT_EQ(mMesh->GetLayerTypedIndex(0, E::eNormal, false), 0);
    EXPECT_EQ(mMesh->GetLayerTypedIndex(1, E::eNormal, false), -1);
    EXPECT_EQ(mMesh->GetLayerTypedIndex(3, E::eNormal, false), -1);
    // The UV count asks for UV slots only, while the layer lookup with isUV still finds plain slots.
    EXPECT_EQ(mMesh->GetLayerCount(E::eNormal, true), 0);
    EXPECT_EQ(mMesh->GetLayer(0, E::eNormal, true), mMesh->GetLayer(0));
}

TEST_F(ZozLayerContainerQueryTest, CopyLayersReplacesEveryLayerByClones)
{
    ZozMesh* other = MakeTwoTriangles("other");
    other->CopyLayers(mMesh);
    ASSERT_EQ(other->GetLayerCount(), 3);
    EXPECT_NE(other->GetLayer(2)->GetNormals(), nullptr);
    // Each copied element is a new object owned by the receiving mesh, so editing one mesh's
    // normals leaves the other's alone.
    EXPECT_NE(other->GetLayer(2)->GetNormals(), mMesh->GetLayer(2)->GetNormals());
    EXPECT_EQ(other->GetLayer(2)->GetNormals()->GetOwner(), other);
    // The extra layer makes four before the second copy. Ending at three shows that old layers are
    // replaced, not kept or added to.
    other->CreateLayer();
    other->CopyLayers(mMesh);
    EXPECT_EQ(other->GetLayerCount(), 3);
}

TEST_F(ZozLayerContainerQueryTest, ConvertDirectToIndexToDirect)
{
    // Layer 0 has no material element and layer 7 does not exist, so neither can be converted.
    EXPECT_FALSE(mMesh->ConvertDirectToIndexToDirect(0));
    EXPECT_FALSE(mMesh->ConvertDirectToIndexToDirect(7));
    ZozSurfaceMaterial* materials[3];
    for (int i = 0; i < 3; ++i) {
        // The three materials share a name on purpose: they still get indices 0, 1 and 2, so the
        // name alone does not make two materials the same.
        materials[i] = ZozSurfaceMaterial::Create(mManager, "m");
        EXPECT_EQ(mMesh->AM(materials[i], 1, nullptr, true), i);
    }
    EXPECT_TRUE(mMesh->ConvertDirectToIndexToDirect(1));
    ZozLayerElementMaterial* element = mMesh->GetLayer(1)->GetMaterials();
    EXPECT_EQ(element->GetReferenceMode(), E::eIndexToDirect);
    // Conversion writes one index per stored material, each pointing at its own position, so
    // lookups give the same material as before.
    ASSERT_EQ(element->GetIndexArray().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(element->GetIndexArray().GetAt(i), i);
    // The element is already in index mode, so a second conversion reports false.
    EXPECT_FALSE(mMesh->ConvertDirectToIndexToDirect(1));
}

TEST_F(ZozLayerContainerQueryTest, LegacyTexturesAppendLayersAndFindTextures)
{
    ZozMesh* mesh = MakeTwoTriangles("textured");
    ZozTexture* texture = ZozTexture::Create(mManager, "wood");
    ZozTexture* second = ZozTexture::Create(mManager, "stone");
    mesh->CreateLayer();
    // Asking for layer 3 appends layers until that index exists, taking the count from 2 to 4. The
    // result is the texture's position in the element, so adding the same texture again returns 0
    // and stores nothing new.
    EXPECT_EQ(mesh->AT(texture, 3, E::eTextureDiffuse), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 4);
    EXPECT_EQ(mesh->AT(texture, 3, E::eTextureDiffuse), 0);
    EXPECT_EQ(mesh->AT(second, 3, E::eTextureDiffuse), 1);
    EXPECT_EQ(mesh->GTC(3, E::eTextureDiffuse), 2);
    EXPECT_EQ(mesh->GT(1, 3, E::eTextureDiffuse), second);
    EXPECT_EQ(mesh->GT(2, 3, E::eTextureDiffuse), nullptr);
    // Lookup by name gives the position in the element, and -1 for an unknown or null name.
    EXPECT_EQ(mesh->GTI("stone", 3, E::eTextureDiffuse), 1);
    EXPECT_EQ(mesh->GTI("none", 3, E::eTextureDiffuse), -1);
    EXPECT_EQ(mesh->GTI(nullptr, 3, E::eTextureDiffuse), -1);
    // A top-bit layer number reads as negative and finds nothing.
    EXPECT_EQ(mesh->GTC(0x80000000u, E::eTextureDiffuse), 0);
    EXPECT_EQ(mesh->AT(texture, 0x80000000u, E::eTextureDiffuse), -1);
}

TEST_F(ZozLayerContainerQueryTest, LegacyAddersRefuseLayerNumbersPastTheLimit)
{
    ZozTexture* texture = ZozTexture::Create(mManager, "wood");
    ZozSurfaceMaterial* material = ZozSurfaceMaterial::Create(mManager, "m");
    // The limit is inclusive. One past it is refused before any layer is appended, so the count
    // stays at 3, while the limit itself is accepted and leaves limit + 1 layers. Without a bound,
    // a number like 0x7FFFFFFF would make the adder append layers up to it.
    EXPECT_EQ(mMesh->AT(texture, ZozLayerContainer::sMaxLegacyLayer + 1, E::eTextureDiffuse), -1);
    EXPECT_EQ(mMesh->AM(material, 0x7FFFFFFFu, nullptr, true), -1);
    EXPECT_EQ(mMesh->GetLayerCount(), 3);
    EXPECT_EQ(mMesh->AT(texture, ZozLayerContainer::sMaxLegacyLayer, E::eTextureDiffuse), 0);
    EXPECT_EQ(mMesh->GetLayerCount(), ZozLayerContainer::sMaxLegacyLayer + 1);
}

TEST_F(ZozLayerContainerQueryTest, TextureCountInIndexModeCountsDistinctIndicesUpToTheNodesTextures)
{
    ZozTexture* texture = ZozTexture::Create(mManager, "t");
    mMesh->AT(texture, 0, E::eTextureDiffuse);
    ZozLayerElementTexture* element = mMesh->GetLayer(0)->GetTextures(E::eTextureDiffuse);
    element->SetReferenceMode(E::eIndex);
    // The indices 0, 2, 0 name two distinct textures. In eIndex mode they refer to the node's
    // textures, so the count is 0 until a node is attached.
    for (int index : {0, 2, 0})
        element->GetIndexArray().Add(index);
    EXPECT_EQ(mMesh->GTC(0, E::eTextureDiffuse), 0);

    ZozNode* node = ZozNode::Create(mManager, "node");
    node->SetNodeAttribute(mMesh);
    ZozTexture* textures[5];
    // The loop variable refers to the array slot itself, so each created texture is kept for the
    // check below.
    for (auto*& t : textures) {
        t = ZozTexture::Create(mManager, "n");
        node->mRootProperty.ConnectSrcObject(ZozObjectOf(t));
    }
    EXPECT_EQ(mMesh->GTC(0, E::eTextureDiffuse), 2);
    // Position 1 gives the node's second texture; it is not looked up through the index array,
    // whose entry there is 2.
    EXPECT_EQ(mMesh->GT(1, 0, E::eTextureDiffuse), textures[1]);
    // Now the element's own array is the source again, so the count is 1 and the texture added
    // first is found, despite the node's five.
    element->SetReferenceMode(E::eIndexToDirect);
    EXPECT_EQ(mMesh->GTC(0, E::eTextureDiffuse), 1);
    EXPECT_EQ(mMesh->GT(0, 0, E::eTextureDiffuse), texture);
}

TEST_F(ZozLayerContainerQueryTest, LegacyMaterialsGoToTheLayerOrTheNode)
{
    ZozSurfaceMaterial* first = ZozSurfaceMaterial::Create(mManager, "first");
    ZozSurfaceMaterial* second = ZozSurfaceMaterial::Create(mManager, "second");
    // With no node and the flag false there is nowhere to put the material, so the call returns -1
    // and the layer stays without materials.
    EXPECT_EQ(mMesh->AM(first, 0, nullptr, false), -1);
    EXPECT_EQ(mMesh->GMC(0), 0);
    EXPECT_EQ(mMesh->GM(0, 0), nullptr);
    EXPECT_EQ(mMesh->GMI("first", 0), -1);

    EXPECT_EQ(mMesh->AM(first, 0, nullptr, true), 0);
    // Adding a material the layer already holds gives -1, unlike the texture adder, which returns
    // the existing position.
    EXPECT_EQ(mMesh->AM(first, 0, nullptr, true), -1);
    ZozLayerElementMaterial* element = mMesh->GetLayer(0)->GetMaterials();
    // eAllSame can describe just one material for the whole mesh, so adding a second switches the
    // mapping to eByPolygon.
    element->SetMappingMode(E::eAllSame);
    EXPECT_EQ(mMesh->AM(second, 0, nullptr, true), 1);
    EXPECT_EQ(element->GetMappingMode(), E::eByPolygon);

    ZozNode* node = ZozNode::Create(mManager, "node");
    // With a node given and the flag false, the material goes to the node. It gets index 0 there
    // although it is at index 1 in the layer, so an index is meaningful only together with the
    // place it was asked for.
    EXPECT_EQ(mMesh->AM(second, 0, node, false), 0);
    EXPECT_EQ(mMesh->GMC(0, node), 1);
    EXPECT_EQ(mMesh->GMI("second", 0, node), 0);
    EXPECT_EQ(mMesh->GM(0, 0, node), second);
}

TEST_F(ZozLayerContainerQueryTest, AttachingToANodeHandsTheHeldMaterialsToIt)
{
    ZozSurfaceMaterial* first = ZozSurfaceMaterial::Create(mManager, "first");
    ZozSurfaceMaterial* second = ZozSurfaceMaterial::Create(mManager, "second");
    // Both materials are stored while the mesh has no node; attaching must not lose them or change
    // the element's owner.
    mMesh->AM(first, 0, nullptr, true);
    mMesh->AM(second, 0, nullptr, true);
    ZozNode* node = ZozNode::Create(mManager, "node");
    node->SetNodeAttribute(mMesh);
    ZozLayerElementMaterial* element = mMesh->GetLayer(0)->GetMaterials();
    EXPECT_EQ(element->GetOwner(), mMesh);
    ASSERT_EQ(element->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(element->GetDirectArray().GetAt(1), second);
    // The held materials reach the node on the element's next write.
    element->GetDirectArray().SetAt(0, first);
    // The write put back the value already stored there, yet the node ends up with both materials,
    // not just the one written.
    EXPECT_EQ(node->GetMaterialCount(), 2);
}

TEST_F(ZozLayerContainerQueryTest, AnElementWithoutMaterialsShowsTheNodes)
{
    ZozNode* node = ZozNode::Create(mManager, "node");
    ZozSurfaceMaterial* material = ZozSurfaceMaterial::Create(mManager, "m");
    node->AddMaterial(material);
    // The empty element is created before the mesh is attached, so attaching is what fills it with
    // the material the node already had.
    mMesh->GetLayer(1)->CreateLayerElementOfType(E::eMaterial);
    node->SetNodeAttribute(mMesh);
    ZozLayerElementMaterial* element = mMesh->GetLayer(1)->GetMaterials();
    ASSERT_EQ(element->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(element->GetDirectArray().GetAt(0), material);
}

TEST_F(ZozLayerContainerQueryTest, AContainerNeverMovesBetweenDocuments)
{
    ZozTexture* texture = ZozTexture::Create(mManager, "t");
    mMesh->AT(texture, 0, E::eTextureDiffuse);
    ZozDocument* first = ZozDocument::Create(mManager, "A");
    ZozDocument* second = ZozDocument::Create(mManager, "B");
    // The document passes on to the texture connected to the mesh. Once set it stays: the second
    // call changes neither the mesh nor the texture, so the two cannot end up in different
    // documents.
    mMesh->SetDocument(first);
    EXPECT_EQ(mMesh->GetDocument(), first);
    EXPECT_EQ(ZozObjectOf(texture)->GetDocument(), first);
    mMesh->SetDocument(second);
    EXPECT_EQ(mMesh->GetDocument(), first);
    EXPECT_EQ(ZozObjectOf(texture)->GetDocument(), first);
}

} // namespace
