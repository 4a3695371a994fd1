// The glue between geometry material and texture layer elements and the materials and textures connected to
// the nodes that show the geometry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Checks how a scene ties the material and texture elements of a mesh to the materials and
// textures connected to the nodes showing it. The fixture owns one mesh with a layer 0, and nodes
// made by Showing all share it, so a pass may have several instances to serve. Data runs both
// ways: the Connect passes carry an element's direct array out to the nodes, while the reindex and
// build passes fill the element's arrays from a node's connections. Elements, modes and
// connections must be in place before the pass is called.
typedef ZozLayerElement E;

class SceneLayerGlueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mMesh = ZozMesh::Create(mScene, "mesh");
        // The tests use GetLayer(0) without a null check, so the layer has to exist from the
        // start.
        mMesh->CreateLayer();
    }
    void TearDown() override { mManager->Destroy(); }

    ZozNode* Showing(const char* name)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mMesh);
        return node;
    }
    // Only a non-null reference creates the property, so a plain material does not have it at all.
    // The last test looks the same property name up on the placeholders.
    ZozSurfaceLambert* Material(const char* name, const char* assetReference = nullptr)
    {
        ZozSurfaceLambert* material = ZozSurfaceLambert::Create(mScene, name);
        if (assetReference)
            ZozProperty::Create(material, ZozStringDT, "DOROAssetReferenceID").Set(ZozString(assetReference));
        return material;
    }
    // The index counts only sources that match the class, not all sources of the node. Asking for
    // "ZozTexture" also finds a ZozFileTexture.
    static ZozObject* Source(ZozNode* node, const char* className, int index)
    {
        return node->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozClassRegistry::FindClass(className)), index);
    }
    static int SourceCount(ZozNode* node, const char* className)
    {
        return node->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(ZozClassRegistry::FindClass(className)));
    }
    // Copies the index array into a vector so that a test can compare the whole sequence at once.
    // The template lets material and texture elements share it.
    template <typename Element> static std::vector<int> Indices(Element* element)
    {
        auto& indices = element->GetIndexArray();
        std::vector<int> values;
        for (int i = 0; i < indices.GetCount(); ++i)
            values.push_back(indices.GetAt(i));
        return values;
    }
    // A material element on layer 0 mirroring the first node's materials.
    ZozLayerElementMaterial* MaterialElement(E::EReferenceMode mode)
    {
        // The create call returns the base type; the cast is right because eMaterial was the type
        // asked for.
        auto* element =
            static_cast<ZozLayerElementMaterial*>(mMesh->GetLayer(0)->CreateLayerElementOfType(E::eMaterial));
        element->SetReferenceMode(mode);
        return element;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozMesh* mMesh = nullptr;
};

TEST_F(SceneLayerGlueTest, ConnectMaterialsGivesEveryInstanceTheElementsMaterials)
{
    ZozSurfaceLambert* a = Material("A");
    ZozSurfaceLambert* b = Material("B");
    // An element of its own (no node yet) in direct mode: the form older files load into.
    ZozLayerElementMaterial* element = ZozLayerElementMaterial::Create(nullptr, "");
    element->SetReferenceMode(E::eDirect);
    element->GetDirectArray().Add(a);
    element->GetDirectArray().Add(b);
    // The owner is set after the direct array is filled and before any node shows the mesh. It is
    // ConnectMaterials that has to bring A and B to both nodes.
    element->SetOwner(mMesh, 0);
    mMesh->GetLayer(0)->SetMaterials(element);
    ZozNode* first = Showing("first");
    ZozNode* second = Showing("second");

    mScene->ConnectMaterials();

    for (ZozNode* node : {first, second}) {
        ASSERT_EQ(node->GetMaterialCount(), 2) << node->GetName();
        EXPECT_TRUE(node->mRootProperty.IsConnectedSrcObject(a));
        EXPECT_TRUE(node->mRootProperty.IsConnectedSrcObject(b));
    }
    // Two direct entries give the identity indices 0 and 1, and the element moves from direct to
    // index-to-direct mode.
    EXPECT_EQ(element->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(Indices(element), (std::vector<int>{0, 1}));
    EXPECT_EQ(element->GetOwner(), mMesh);
}

TEST_F(SceneLayerGlueTest, GeometryNoNodeShowsLosesItsMaterialAndTextureElements)
{
    // Showing is not called in this test: the mesh belongs to the scene but is on no node.
    MaterialElement(E::eIndexToDirect);
    mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureDiffuse);
    mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureBump);

    // Both passes run before anything is checked, so the test shows their joint result and not
    // which of them removed what.
    mScene->ConnectMaterials();
    mScene->ConnectTextures();

    EXPECT_EQ(mMesh->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(mMesh->GetLayer(0)->GetLayerElementOfType(E::eTextureDiffuse), nullptr);
    EXPECT_EQ(mMesh->GetLayer(0)->GetLayerElementOfType(E::eTextureBump), nullptr);
    // The mesh's own count is read beside the layer's slots, so an element that was only unhooked
    // from the layer would still show.
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0);
}

TEST_F(SceneLayerGlueTest, ReindexWritesMinusOneForIndicesPastTheNodesMaterials)
{
    ZozNode* node = Showing("node");
    ZozSurfaceLambert* a = Material("A");
    ZozSurfaceLambert* b = Material("B");
    // The order of these calls numbers the materials: A is 0 and B is 1.
    node->AddMaterial(a);
    node->AddMaterial(b);
    ZozLayerElementMaterial* element = MaterialElement(E::eIndex);
    // With two materials only 0 and 1 are valid. So 1, 0, 3, 1 has to become 1, 0, -1, 1, with the
    // length and the other positions kept.
    for (int value : {1, 0, 3, 1})
        element->GetIndexArray().Add(value);

    mScene->ReindexMaterialConnections();

    EXPECT_EQ(element->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(Indices(element), (std::vector<int>{1, 0, -1, 1}));
    // The direct array is filled from the node's materials in their order, so the kept indices
    // still lead to the same materials.
    ASSERT_EQ(element->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(element->GetDirectArray().GetAt(0), a);
    EXPECT_EQ(element->GetDirectArray().GetAt(1), b);

    // Only index-mode elements are re-indexed.
    element->GetIndexArray().SetAt(0, 7);
    // The first run left the element in index-to-direct mode. The 7 therefore stays, even though
    // it is past the two materials and would turn into -1 in index mode.
    mScene->ReindexMaterialConnections();
    EXPECT_EQ(Indices(element)[0], 7);
}

TEST_F(SceneLayerGlueTest, BuildTextureDirectArraysFillOnlyTheDiffuseChannelInDirectMode)
{
    ZozNode* node = Showing("node");
    ZozFileTexture* t0 = ZozFileTexture::Create(mScene, "T0");
    ZozFileTexture* t1 = ZozFileTexture::Create(mScene, "T1");
    // The connection order numbers the textures: T0 is 0 and T1 is 1.
    node->mRootProperty.ConnectSrcObject(t0);
    node->mRootProperty.ConnectSrcObject(t1);
    auto* diffuse =
        static_cast<ZozLayerElementTexture*>(mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureDiffuse));
    auto* bump = static_cast<ZozLayerElementTexture*>(mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureBump));
    auto* specular =
        static_cast<ZozLayerElementTexture*>(mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureSpecular));
    diffuse->SetReferenceMode(E::eDirect);
    // Bump is in the same mode as diffuse but has to keep an empty direct array, because that
    // filling is for the diffuse channel alone.
    bump->SetReferenceMode(E::eDirect);
    specular->SetReferenceMode(E::eIndex);
    // Index 1 means T1, while 5 is past the node's two textures.
    for (int value : {1, 5})
        specular->GetIndexArray().Add(value);

    mScene->BuildTextureLayersDirectArray();

    ASSERT_EQ(diffuse->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(diffuse->GetDirectArray().GetAt(0), t0);
    EXPECT_EQ(diffuse->GetDirectArray().GetAt(1), t1);
    EXPECT_EQ(bump->GetDirectArray().GetCount(), 0);
    EXPECT_EQ(specular->GetReferenceMode(), E::eIndexToDirect);
    // The specular direct array gets only the textures its indices use. T1 becomes its first
    // entry, so the old 1 turns into 0, the 5 turns into -1, and T0 is left out.
    EXPECT_EQ(Indices(specular), (std::vector<int>{0, -1}));
    ASSERT_EQ(specular->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(specular->GetDirectArray().GetAt(0), t1);
}

TEST_F(SceneLayerGlueTest, ConnectTexturesConnectsTheDirectArrayAndCutsDanglingIndices)
{
    ZozNode* first = Showing("first");
    ZozNode* second = Showing("second");
    ZozFileTexture* t0 = ZozFileTexture::Create(mScene, "T0");
    auto* diffuse =
        static_cast<ZozLayerElementTexture*>(mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureDiffuse));
    diffuse->SetReferenceMode(E::eDirect);
    diffuse->GetDirectArray().Add(t0);
    // An index left over from before: with one direct entry only 0 is valid, so 4 leads nowhere.
    diffuse->GetIndexArray().Add(4);
    auto* indexed =
        static_cast<ZozLayerElementTexture*>(mMesh->GetLayer(0)->CreateLayerElementOfType(E::eTextureEmissive));
    indexed->SetReferenceMode(E::eIndex);
    // This element holds t0 as well, but in index mode, so its mode must come through unchanged.
    indexed->GetDirectArray().Add(t0);

    mScene->ConnectTextures();

    for (ZozNode* node : {first, second}) {
        // Each node has a single connection to the texture, although both elements list it.
        EXPECT_EQ(SourceCount(node, "ZozTexture"), 1) << node->GetName();
        EXPECT_EQ(Source(node, "ZozTexture", 0), t0);
    }
    EXPECT_EQ(diffuse->GetReferenceMode(), E::eIndexToDirect);
    // The identity index goes in front; the old value past the direct array leads nowhere.
    EXPECT_EQ(Indices(diffuse), (std::vector<int>{0, -1}));
    // An index-mode element is skipped.
    EXPECT_EQ(indexed->GetReferenceMode(), E::eIndex);
}

TEST_F(SceneLayerGlueTest, AssetReferencedMaterialsBecomeOnePlaceholderEach)
{
    ZozNode* first = Showing("first");
    ZozNode* second = Showing("second");
    // Two referenced materials side by side: replacing the first must not make the walk skip the second.
    ZozSurfaceLambert* a = Material("A", "asset-a");
    ZozSurfaceLambert* b = Material("B", "asset-b");
    ZozSurfaceLambert* plain = Material("C");
    for (ZozNode* node : {first, second}) {
        node->AddMaterial(a);
        node->AddMaterial(b);
        node->AddMaterial(plain);
    }
    // The element's arrays are empty, so the materials on the nodes come only from the AddMaterial
    // calls.
    MaterialElement(E::eIndexToDirect);

    mScene->ConnectMaterials();

    // Both referenced materials are gone from the scene; the plain one stays.
    ASSERT_EQ(mScene->GetMaterialCount(), 1);
    EXPECT_EQ(mScene->GetMaterial(0), plain);
    // Slot 0 is for A and slot 1 for B. The first node that shows a placeholder fills its slot,
    // and later nodes are compared with it.
    ZozObject* placeholders[2] = {nullptr, nullptr};
    for (ZozNode* node : {first, second}) {
        EXPECT_EQ(node->GetMaterialCount(), 1) << node->GetName();
        // Goes through all sources of the node, because a placeholder is a plain object and does
        // not count as a material.
        for (int i = 0; i < node->mRootProperty.GetSrcObjectCount(); ++i) {
            ZozObject* source = node->mRootProperty.GetSrcObject(i);
            const std::string name = source->GetName();
            // A placeholder keeps the name of the material it replaces, so the name picks the
            // slot. "C" gives -1 and is passed over.
            const int slot = name == "A" ? 0 : name == "B" ? 1 : -1;
            // The class must be exactly ZozObject. A material still connected under the name A or
            // B is therefore not taken for a placeholder.
            if (slot < 0 || source->GetClassId() != ZozObject::ClassId)
                continue;
            if (!placeholders[slot])
                placeholders[slot] = source;
            // One placeholder per material, shared by every node that showed it.
            EXPECT_EQ(placeholders[slot], source);
        }
    }
    // Without these two checks the loop above would also pass if no placeholder had been found.
    ASSERT_NE(placeholders[0], nullptr);
    ASSERT_NE(placeholders[1], nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        // The materials are gone, so the placeholder has to carry the reference text itself.
        // Validity is asserted before the value is read.
        ZozProperty reference(placeholders[slot]->mRootProperty.GetPropertyHandle().Find("DOROAssetReferenceID", true));
        ASSERT_TRUE(reference.IsValid());
        EXPECT_EQ(reference.Get<ZozString>(), ZozString(slot == 0 ? "asset-a" : "asset-b"));
    }
}

} // namespace
