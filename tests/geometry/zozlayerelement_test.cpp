/*
 * Checks layer elements from their static name tables up to their life in a mesh's layers. The
 * first tests need no mesh; the fixture then gives the others one mesh with one layer. They cover
 * size, copying and clearing, then the references that texture slots count, and last the material
 * element, whose direct array reflects the materials connected to the node above the mesh. Several
 * expected counts depend on the order in which layers are filled and cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef ZozLayerElement E;

TEST(ZozLayerElementNames, TablesByteForByte)
{
    EXPECT_STREQ(E::sNonTextureNames[0], "LayerElementNormal");
    // The table starts at the first type, so an enum value is turned into an index by subtracting
    // 1.
    EXPECT_STREQ(E::sNonTextureNames[E::eVertexColor - 1], "LayerElementColor");
    EXPECT_STREQ(E::sNonTextureNames[E::eVisibility - 1], "LayerElementVisibility");
    // A null entry follows the last name, at index 13 here and 17 in the two texture tables, so a
    // loop over a table can stop there.
    EXPECT_EQ(E::sNonTextureNames[13], nullptr);
    EXPECT_STREQ(E::sTextureNames[0], "LayerElementTexture");
    EXPECT_STREQ(E::sTextureNames[16], "LayerElementVectorDisplacementTextures");
    EXPECT_EQ(E::sTextureNames[17], nullptr);
    EXPECT_STREQ(E::sTextureUVNames[0], "LayerElementUV");
    EXPECT_STREQ(E::sTextureUVNames[11], "LayerElementTransparentUV");
    EXPECT_EQ(E::sTextureUVNames[17], nullptr);
    // Exactly one texture name contains an underscore. Counting them catches both a second such
    // name and the loss of this one.
    int underscores = 0;
    for (int i = 0; i < E::sTypeTextureCount; ++i)
        if (std::strchr(E::sTextureNames[i], '_')) {
            ++underscores;
            EXPECT_STREQ(E::sTextureNames[i], "LayerElementEmissive_Textures");
        }
    EXPECT_EQ(underscores, 1);

    // The trailing tab belongs to the token and must be kept, while other tokens such as
    // "MaxBlend" have none.
    EXPECT_STREQ(ZozLayerElementTexture::GetBlendModeToken(ZozLayerElementTexture::eScreen), "Screen\t");
    EXPECT_STREQ(ZozLayerElementTexture::GetBlendModeToken(ZozLayerElementTexture::eHardLight), "Hardlight\t");
    EXPECT_STREQ(ZozLayerElementTexture::GetBlendModeToken(ZozLayerElementTexture::eMaxBlend), "MaxBlend");
    EXPECT_STREQ(ZozLayerElementTexture::GetBlendModeToken(32), "Normal");

    const char* const mapping[] = {
        "NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(E::GetMappingModeName(E::EMappingMode(i)), mapping[i]);
    EXPECT_STREQ(E::GetReferenceModeName(E::eDirect), "Direct");
    EXPECT_STREQ(E::GetReferenceModeName(E::eIndex), "Index");
    EXPECT_STREQ(E::GetReferenceModeName(E::eIndexToDirect), "IndexToDirect");

    EXPECT_STREQ(E::GetTextureChannelName(E::eTextureDiffuse), "DiffuseColor");
    EXPECT_STREQ(E::GetTextureChannelName(E::eTextureShininess), "ShininessExponent");
    EXPECT_STREQ(E::GetTextureChannelName(E::eTextureDisplacementVector), "VectorDisplacementColor");
    // A type that is not a texture channel has no channel name, so callers must be ready for null.
    EXPECT_EQ(E::GetTextureChannelName(E::eVisibility), nullptr);
}

TEST(ZozLayerElementNames, ChannelDataTypesFollowEachManager)
{
    // Two managers live one after the other. The second pass shows that the lookup gives a valid
    // bump type again and does not stay with what the first manager's end left behind.
    for (int generation = 0; generation < 2; ++generation) {
        ZozManager* manager = ZozManager::Create();
        const ZozDataType* type = E::GetTextureDataType(E::eTextureBump);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(*type, ZozMaterialBumpDT) << generation;
        EXPECT_STREQ(type->GetName(), "Bump") << generation;
        manager->Destroy();
    }
    // With no manager left the lookup still returns a pointer that can be read, but its type is
    // undefined.
    EXPECT_EQ(E::GetTextureDataType(E::eTextureBump)->GetType(), eZozUndefined);
}

// A typed element built without its arrays.
class Bare : public ZozLayerElementTemplate<int>
{
};

TEST(ZozLayerElementTemplate, MissingDirectArrayRaises)
{
    Bare bare;
    try {
        bare.GetDirectArray();
        // Reached only if the call returns normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ZozLayerElementArrayTemplate - mDirectArray is NULL");
    }
}

// Gives each test a fresh mesh with one layer already in it.
class ZozLayerElementTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the next line already hands mManager on.
        GeometryTest::SetUp();
        mMesh = ZozMesh::Create(mManager, "mesh");
        mMesh->CreateLayer();
        mLayer = mMesh->GetLayer(0);
    }

    ZozMesh* mMesh = nullptr;
    // Belongs to mMesh. After ClearLayers the tests fetch a layer again through GetLayer instead
    // of using this pointer.
    ZozLayer* mLayer = nullptr;
};

TEST_F(ZozLayerElementTest, MemorySizes)
{
    ZozLayerElementNormal* normals = ZozLayerElementNormal::Create(mMesh, "n");
    normals->GetDirectArray().SetCount(4);
    normals->GetIndexArray().SetCount(6);
    // The size covers the contents of both arrays: 4 vectors of 32 bytes make 128, 6 int indices
    // make 24, together 152.
    EXPECT_EQ(normals->MemorySize(), 152);
    ZozLayerElementTexture* textures = ZozLayerElementTexture::Create(mMesh, "t");
    textures->GetDirectArray().SetCount(2);
    textures->GetIndexArray().SetCount(3);
    EXPECT_EQ(textures->MemorySize(), 40);
    // Nothing has set the mode or the alpha, so these are the values a new texture element starts
    // with.
    EXPECT_EQ(textures->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(textures->GetAlpha(), 1.0);
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 2);
}

// Assignment copies only the arrays that the source's reference mode uses, and the target keeps
// its own values in the other one.
TEST_F(ZozLayerElementTest, CopyFollowsTheSourcesReferenceMode)
{
    struct Case
    {
        E::EReferenceMode mMode;
        // Counts expected in the target after the assignment. With eDirect the direct array goes
        // from 1 to 3 values and the index array keeps its 1; with eIndex it is the reverse, 1
        // direct value kept and 2 indices copied.
        int mDirectCount;
        int mIndexCount;
    };
    // The target starts with one direct value and one index.
    const Case cases[] = {{E::eDirect, 3, 1}, {E::eIndex, 1, 2}, {E::eIndexToDirect, 3, 2}};
    for (const Case& c : cases) {
        ZozLayerElementNormal* source = ZozLayerElementNormal::Create(mMesh, "source");
        // Both source arrays are filled whatever the mode, so an array copied by mistake would
        // show in the counts.
        for (int i = 0; i < 3; ++i)
            source->GetDirectArray().Add(ZozVector4(i, 0, 0, 0));
        source->GetIndexArray().Add(2);
        source->GetIndexArray().Add(0);
        source->SetReferenceMode(c.mMode);
        source->SetMappingMode(E::eByPolygonVertex);
        ZozLayerElementNormal* target = ZozLayerElementNormal::Create(mMesh, "target");
        target->GetDirectArray().Add(ZozVector4(9, 9, 9, 9));
        target->GetIndexArray().Add(5);
        *target = *source;
        EXPECT_EQ(target->GetDirectArray().GetCount(), c.mDirectCount) << c.mMode;
        EXPECT_EQ(target->GetIndexArray().GetCount(), c.mIndexCount) << c.mMode;
        EXPECT_EQ(target->GetReferenceMode(), c.mMode);
        EXPECT_EQ(target->GetMappingMode(), E::eByPolygonVertex);
        // The name is not part of what assignment copies.
        EXPECT_STREQ(target->GetName(), "target");
    }
}

TEST_F(ZozLayerElementTest, ClearWithAReaderStillClearsTheIndices)
{
    ZozLayerElementSmoothing* smoothing = ZozLayerElementSmoothing::Create(mMesh, "");
    smoothing->GetDirectArray().Add(1);
    smoothing->GetIndexArray().Add(0);
    // The read lock keeps the direct array from being emptied. Clear still reports true and
    // empties the index array, so its result does not prove that both arrays are empty.
    smoothing->GetDirectArray().ReadLock();
    EXPECT_TRUE(smoothing->Clear());
    EXPECT_EQ(smoothing->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(smoothing->GetDirectArray().GetCount(), 1);
    smoothing->GetDirectArray().ReadUnlock();
}

TEST_F(ZozLayerElementTest, OnlySetTexturesCountsAHolder)
{
    mMesh->CreateLayer();
    ZozLayerElementTexture* texture = ZozLayerElementTexture::Create(mMesh, "shared");
    mLayer->SetTextures(E::eTextureBump, texture);
    mMesh->GetLayer(1)->SetTextures(E::eTextureBump, texture);
    // Each slot that takes the texture counts as one holder, so two layers of the same mesh give
    // 2.
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    EXPECT_EQ(*texture->GetDataType(), ZozMaterialBumpDT);
    mLayer->Clear();
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    // The survivor leaves its owner's list, and with it the owner.
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0);
    EXPECT_EQ(texture->GetOwner(), nullptr);
    // Gives back the last reference, which frees the element; with no owner left, nothing else
    // would release it.
    mMesh->GetLayer(1)->Clear();

    // Placed again in the slot that holds it: still one holder, and the slot's release frees it (a read of a file
    // naming one layer several times did this and leaked the element).
    texture = ZozLayerElementTexture::Create(mMesh, "again");
    for (int i = 0; i < 3; ++i)
        mLayer->SetTextures(E::eTextureBump, texture);
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    mLayer->Clear();
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0);

    ZozLayerElementUV* uv = ZozLayerElementUV::Create(mMesh, "uv");
    mLayer->SetUVs(uv, E::eTextureDiffuse);
    // A UV element placed in a layer counts no holder, yet clearing the layer still removes it
    // from the mesh's list.
    EXPECT_EQ(uv->GetReferenceCount(), 0);
    mLayer->Clear();
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0);
}

// Clearing a mesh's layers gives back every reference its own slots hold: an element placed in two of its layers
// goes with them (a file placing one texture element in two layers leaked it), while one that another mesh's
// layer holds too survives for that mesh.
TEST_F(ZozLayerElementTest, ClearingLayersGivesBackEachSlotsReference)
{
    mMesh->CreateLayer();
    ZozLayerElementTexture* twice = ZozLayerElementTexture::Create(mMesh, "twice");
    mLayer->SetTextures(E::eTextureBump, twice);
    mMesh->GetLayer(1)->SetTextures(E::eTextureDiffuse, twice);
    // The two slots differ in layer and in channel, and each one adds its own reference.
    EXPECT_EQ(twice->GetReferenceCount(), 2);
    mMesh->ClearLayers();
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0); // freed: the leak check fails here otherwise

    ZozMesh* other = ZozMesh::Create(mManager, "other");
    other->CreateLayer();
    mMesh->CreateLayer();
    ZozLayerElementTexture* shared = ZozLayerElementTexture::Create(mMesh, "shared");
    mMesh->GetLayer(0)->SetTextures(E::eTextureBump, shared);
    other->GetLayer(0)->SetTextures(E::eTextureBump, shared);
    mMesh->ClearLayers();
    // Only the cleared mesh's slot has given back its reference, so the count goes from 2 to 1.
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(other->GetLayer(0)->GetTextures(E::eTextureBump), shared);
    // It has left the cleared mesh's list; the slot that still holds it releases it.
    other->GetLayer(0)->Clear();
    other->Destroy();
}

TEST_F(ZozLayerElementTest, MaterialProxyMirrorsTheNode)
{
    ZozNode* node = ZozNode::Create(mManager, "node");
    ZozSurfaceLambert* a = ZozSurfaceLambert::Create(mManager, "A");
    ZozSurfaceLambert* b = ZozSurfaceLambert::Create(mManager, "B");
    ZozSurfaceLambert* c = ZozSurfaceLambert::Create(mManager, "C");
    ZozObject* nodeObject = node;
    // The mesh and the materials hang on the same node. The material element finds its materials
    // by way of the mesh that owns it and the node that mesh is connected to.
    nodeObject->mRootProperty.ConnectSrcObject(mMesh);
    nodeObject->mRootProperty.ConnectSrcObject(a);
    nodeObject->mRootProperty.ConnectSrcObject(b);

    auto* materials = static_cast<ZozLayerElementMaterial*>(mLayer->CreateLayerElementOfType(E::eMaterial));
    ASSERT_NE(materials, nullptr);
    ZozLayerElementArrayTemplate<ZozSurfaceMaterial*>& direct = materials->GetDirectArray();
    // Nothing was added to the array: its two entries come from the node, in the order in which
    // the materials were connected.
    EXPECT_EQ(direct.GetCount(), 2);
    EXPECT_EQ(direct.GetAt(0), a);
    EXPECT_EQ(direct.GetAt(1), b);

    // Writing to the mirror changes the node's connections. C takes index 0 and B stays at 1,
    // while A is not disconnected but moves to the end, so the node goes from 2 materials to 3.
    direct.SetAt(0, c);
    ZozCriteria criteria = ZozCriteria::ObjectType(ZozSurfaceMaterial::ClassId);
    ASSERT_EQ(nodeObject->mRootProperty.GetSrcObjectCount(criteria), 3);
    EXPECT_EQ(nodeObject->mRootProperty.GetSrcObject(criteria, 0), c);
    EXPECT_EQ(nodeObject->mRootProperty.GetSrcObject(criteria, 1), b);
    EXPECT_EQ(nodeObject->mRootProperty.GetSrcObject(criteria, 2), a);
}

TEST_F(ZozLayerElementTest, MaterialProxyFindSeesTheNodesMaterialsBeforeAnyOtherAccess)
{
    ZozNode* node = ZozNode::Create(mManager, "node");
    ZozSurfaceLambert* a = ZozSurfaceLambert::Create(mManager, "A");
    ZozSurfaceLambert* b = ZozSurfaceLambert::Create(mManager, "B");
    ZozObject* nodeObject = node;
    nodeObject->mRootProperty.ConnectSrcObject(mMesh);
    nodeObject->mRootProperty.ConnectSrcObject(a);
    nodeObject->mRootProperty.ConnectSrcObject(b);
    auto* first = static_cast<ZozLayerElementMaterial*>(mLayer->CreateLayerElementOfType(E::eMaterial));
    // A search is the first access: it must find what the mirror holds, not the empty array before it loads.
    EXPECT_EQ(first->GetDirectArray().Find(b), 1);
    // A second element has a mirror of its own that has not been read yet, so FindBefore is a
    // first access too. It looks only below index 1 and finds A at 0.
    mMesh->CreateLayer();
    auto* second = static_cast<ZozLayerElementMaterial*>(mMesh->GetLayer(1)->CreateLayerElementOfType(E::eMaterial));
    EXPECT_EQ(second->GetDirectArray().FindBefore(1, a), 0);
}

TEST_F(ZozLayerElementTest, MaterialInstanceSelectsTheNode)
{
    ZozObject* first = ZozNode::Create(mManager, "first");
    ZozObject* second = ZozNode::Create(mManager, "second");
    ZozSurfaceLambert* a = ZozSurfaceLambert::Create(mManager, "A");
    ZozSurfaceLambert* b = ZozSurfaceLambert::Create(mManager, "B");
    first->mRootProperty.ConnectSrcObject(mMesh);
    second->mRootProperty.ConnectSrcObject(mMesh);
    first->mRootProperty.ConnectSrcObject(a);
    second->mRootProperty.ConnectSrcObject(b);
    ZozLayerElementMaterial* materials = ZozLayerElementMaterial::Create(mMesh, "");
    // The mesh hangs under two nodes, and the instance number picks the one to mirror. Number 1 is
    // the node connected second, so the array holds B alone.
    materials->SetInstance(1);
    EXPECT_EQ(materials->GetOwner(), mMesh);
    EXPECT_EQ(materials->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(materials->GetDirectArray()[0], b);
}

TEST_F(ZozLayerElementTest, MaterialWithoutNodeKeepsItsOwnList)
{
    ZozSurfaceLambert* a = ZozSurfaceLambert::Create(mManager, "A");
    // Without an owner there is no node to mirror, so the direct array works as an ordinary list.
    ZozLayerElementMaterial* materials = ZozLayerElementMaterial::Create(nullptr, "");
    materials->GetDirectArray().Add(a);
    EXPECT_EQ(materials->GetDirectArray().GetCount(), 1);
    // The mesh has no node either. Taking it as owner must not replace the list with an empty
    // mirror.
    materials->SetOwner(mMesh, 0);
    EXPECT_EQ(materials->GetDirectArray().GetAt(0), a);
    EXPECT_EQ(materials->GetOwner(), mMesh);
    // Destroying the element directly also takes it off its owner's list.
    materials->Destroy();
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0);
}

} // namespace
