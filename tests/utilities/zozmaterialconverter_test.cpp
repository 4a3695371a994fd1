/*
 * Checks that textures can move from a mesh's layer elements onto material channel properties, and
 * back again. Each test builds a small scene with the fixture's helpers, runs a converter over the
 * scene or over one node, and then inspects the node's materials, the layer elements and the
 * objects left in the scene. Many checks compare pointers rather than names, because the converter
 * makes copies that keep the name of their original. Materials and textures that end up unused may
 * be destroyed by a conversion, so the tests only compare such pointers afterwards and never read
 * through them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozmaterialconverter.h"

namespace {

using namespace zudavi;
using E = ZozLayerElement;

// Gives each test its own manager and scene, so object counts and generated names cannot leak from
// one test to the next. The static helpers work on whatever mesh or material they are given and do
// not touch the fixture's state.
class MaterialConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager has to come first, since the scene is created from it.
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    // Only the manager is destroyed here. The scene, nodes, meshes and materials all hang from it,
    // so no test destroys them one by one.
    void TearDown() override { mManager->Destroy(); }

    // A node under the root with a mesh of polygonCount triangles and layerCount empty layers.
    ZozMesh* AddMesh(const char* name, int polygonCount, int layerCount, ZozNode** nodeOut = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
        // All polygons reuse control points 0 to 2, so three points are enough for any
        // polygonCount.
        mesh->InitControlPoints(3);
        for (int p = 0; p < polygonCount; ++p) {
            mesh->BeginPolygon();
            for (int c = 0; c < 3; ++c)
                mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
        // The count is read again on each turn, so layers the mesh already has are counted towards
        // layerCount.
        while (mesh->GetLayerCount() < layerCount)
            mesh->CreateLayer();
        node->SetNodeAttribute(mesh);
        if (nodeOut)
            *nodeOut = node;
        return mesh;
    }
    // Fills only the index array. The indices pick from the materials of the node, which the
    // caller attaches with AddMaterial. The layer must be below the layerCount given to AddMesh,
    // because GetLayer's result is used unchecked.
    static ZozLayerElementMaterial* SetMaterials(ZozMesh* mesh, int layer, E::EMappingMode mapping,
                                                 std::initializer_list<int> indices)
    {
        ZozLayerElementMaterial* element = ZozLayerElementMaterial::Create(mesh, "");
        element->SetMappingMode(mapping);
        element->SetReferenceMode(E::eIndexToDirect);
        for (int i : indices)
            element->GetIndexArray().Add(i);
        mesh->GetLayer(layer)->SetMaterials(element);
        return element;
    }
    // Direct holds the distinct textures and indices selects one of them per mapped item:
    // {texture} with {0, 0} puts the same texture on two polygons. The element is returned so that
    // a test can watch the converter change its arrays.
    static ZozLayerElementTexture*
    SetTextures(ZozMesh* mesh, int layer, E::EMappingMode mapping, std::initializer_list<ZozTexture*> direct,
                std::initializer_list<int> indices,
                ZozLayerElementTexture::EBlendMode blend = ZozLayerElementTexture::eNormal,
                E::EType channel = E::eTextureDiffuse)
    {
        ZozLayerElementTexture* element = ZozLayerElementTexture::Create(mesh, "");
        element->SetMappingMode(mapping);
        element->SetReferenceMode(E::eIndexToDirect);
        element->SetBlendMode(blend);
        for (ZozTexture* texture : direct)
            element->GetDirectArray().Add(texture);
        for (int i : indices)
            element->GetIndexArray().Add(i);
        mesh->GetLayer(layer)->SetTextures(channel, element);
        return element;
    }
    ZozTexture* Texture(const char* name) { return ZozFileTexture::Create(mScene, name); }
    ZozSurfaceMaterial* Material(const char* name) { return ZozSurfacePhong::Create(mScene, name); }

    // The first texture source of a material's channel property.
    static ZozTexture* ChannelTexture(ZozSurfaceMaterial* material, const char* property)
    {
        // Null means either that the material has no such property or that no texture is connected
        // to it, so a test that needs to tell them apart must check the property itself.
        ZozProperty found(ZozObjectOf(material)->mRootProperty.GetPropertyHandle().Find(property, true));
        return found.IsValid() ? found.GetSrcObject<ZozTexture>(0) : nullptr;
    }
    // Looks at every texture channel of every layer, with the end index included, so an element
    // left behind on a channel other than diffuse is noticed too.
    static bool HasAnyTextureElement(ZozMesh* mesh)
    {
        for (int l = 0; l < mesh->GetLayerCount(); ++l)
            for (int t = E::sTypeTextureStartIndex; t <= E::sTypeTextureEndIndex; ++t)
                if (mesh->GetLayer(l)->GetTextures(E::EType(t)))
                    return true;
        return false;
    }

    ZozManager* mManager = nullptr;
    // Objects created from the scene count among its members, while those created from mManager
    // directly do not. The test of plain nodes relies on that difference.
    ZozScene* mScene = nullptr;
};

// Equal configurations must also hash equally, otherwise nodes with the same setup could not find
// and share one material copy.
TEST_F(MaterialConverterTest, LayerConfigIsItsBytes)
{
    ZozMaterialConverter::LayerConfig a, b;
    EXPECT_EQ(a.mMaterial, nullptr);
    EXPECT_EQ(a.mBlendModes[16], 5);
    EXPECT_EQ(a.mMaterialIndex, 0);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(ZozMaterialConverter::LayerConfigHash()(a), ZozMaterialConverter::LayerConfigHash()(b));
    // One changed blend mode is enough to make the configurations differ, even though neither has
    // a texture set.
    b.mBlendModes[3] = 6;
    EXPECT_FALSE(a == b);
    // A null layered texture has a hash of its own, 0, instead of being read.
    EXPECT_EQ(ZozMaterialConverter::LayeredTextureHash()(nullptr), 0u);

    // Mode 30 passes through by number, while 31 and -1 lie outside the range that both
    // enumerations can express and fall back to normal.
    EXPECT_EQ(ConvertLETBlendMode(ZozLayerElementTexture::EBlendMode(30)), ZozLayeredTexture::EBlendMode(30));
    EXPECT_EQ(ConvertLETBlendMode(ZozLayerElementTexture::EBlendMode(31)), ZozLayeredTexture::eNormal);
    EXPECT_EQ(ConvertLTBlendMode(ZozLayeredTexture::EBlendMode(-1)), ZozLayerElementTexture::eNormal);
}

// The node starts without a material and the mesh without a material element. The conversion has
// to create both and link them through index 0.
TEST_F(MaterialConverterTest, TexturesWithoutMaterialGetAPhongNamedAfterTheNode)
{
    ZozNode* node = nullptr;
    ZozMesh* mesh = AddMesh("Box", 2, 1, &node);
    ZozTexture* texture = Texture("wood");
    SetTextures(mesh, 0, E::eAllSame, {texture}, {0});
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(*mScene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    ZozSurfaceMaterial* material = node->GetMaterial(0);
    EXPECT_STREQ(ZozObjectOf(material)->GetName(), "BoxMat");
    EXPECT_TRUE(ZozObjectOf(material)->GetClassId().Is(ZozSurfacePhong::ClassId));
    EXPECT_EQ(ChannelTexture(material, "DiffuseColor"), texture);
    EXPECT_FALSE(HasAnyTextureElement(mesh));
    // The texture must hang from the material's channel alone. A connection left on the node would
    // count it twice.
    EXPECT_EQ(node->mRootProperty.GetSrcObjectCount<ZozTexture>(), 0);
    // Entry 0 holds index 0, the position of the new material among the node's materials.
    ZozLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetIndexArray().GetAt(0), 0);
}

TEST_F(MaterialConverterTest, EveryTexturedNodeAmongPlainOnesIsConverted)
{
    // Plain nodes before, between and after textured ones: the scene's whole node list is walked.
    ZozNode* textured[3] = {};
    const char* names[3] = {"First", "Middle", "Last"};
    for (int n = 0; n < 3; ++n) {
        // Two plain nodes precede each textured one and one follows the last, which makes ten
        // children with the textured ones at positions 2, 5 and 8. A walk that stops early or
        // skips after a conversion would miss one.
        for (int p = 0; p < 2; ++p)
            mScene->GetRootNode()->AddChild(ZozNode::Create(mScene, "plain"));
        SetTextures(AddMesh(names[n], 1, 1, &textured[n]), 0, E::eAllSame, {Texture("wood")}, {0});
    }
    mScene->GetRootNode()->AddChild(ZozNode::Create(mScene, "plain"));
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(*mScene));
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(textured[n]->GetMaterialCount(), 1) << names[n];
        // Only the beginning is compared: the generated name must start with the node's name,
        // whatever follows it.
        EXPECT_EQ(std::strncmp(ZozObjectOf(textured[n]->GetMaterial(0))->GetName(), names[n], std::strlen(names[n])),
                  0);
    }
}

TEST_F(MaterialConverterTest, PlainNodesKeepTheirMaterialsWhetherOrNotAGeometryLives)
{
    // No geometry alive, then one alive outside the scene's nodes: both walks find no texture work, and a material
    // of plain nodes is never dropped.
    ZozSurfaceMaterial* shared = Material("shared");
    ZozNode* plain[3] = {};
    for (ZozNode*& node : plain) {
        node = ZozNode::Create(mScene, "plain");
        mScene->GetRootNode()->AddChild(node);
        node->AddMaterial(shared);
    }
    plain[1]->AddMaterial(Material("own"));
    // Taken before any converter runs. An equal count after each pass shows that nothing was added
    // to the scene and nothing dropped from it.
    const int members = mScene->mRootProperty.GetSrcObjectCount();
    for (int pass = 0; pass < 2; ++pass) {
        // The loose mesh is created from the manager and attached to no node, so a geometry exists
        // while the scene's member count stays the same.
        if (pass == 1)
            ZozMesh::Create(mManager, "loose");
        ZozMaterialConverter converter(*mManager, nullptr);
        EXPECT_TRUE(converter.ConnectTexturesToMaterials(*mScene)) << pass;
        EXPECT_EQ(mScene->mRootProperty.GetSrcObjectCount(), members) << pass;
        for (int n = 0; n < 3; ++n) {
            // Node 1 carries two materials, and both the number and the order must survive: shared
            // at 0, own at 1.
            ASSERT_EQ(plain[n]->GetMaterialCount(), n == 1 ? 2 : 1) << pass;
            EXPECT_EQ(plain[n]->GetMaterial(0), shared) << pass;
        }
        EXPECT_STREQ(ZozObjectOf(plain[1]->GetMaterial(1))->GetName(), "own");
    }
}

// Both nodes combine the same material with the same texture, so the converter needs one textured
// copy of paint and attaches it to each of them.
TEST_F(MaterialConverterTest, EqualConfigurationsShareOneCopyAcrossNodes)
{
    ZozSurfaceMaterial* paint = Material("paint");
    ZozTexture* texture = Texture("wood");
    ZozNode* nodes[2] = {};
    for (int n = 0; n < 2; ++n) {
        ZozMesh* mesh = AddMesh(n ? "B" : "A", 2, 1, &nodes[n]);
        nodes[n]->AddMaterial(paint);
        // Both polygons use material 0 and texture 0, which is a single configuration per mesh and
        // therefore a single material per node.
        SetMaterials(mesh, 0, E::eByPolygon, {0, 0});
        SetTextures(mesh, 0, E::eByPolygon, {texture}, {0, 0});
    }
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(*mScene));
    ASSERT_EQ(nodes[0]->GetMaterialCount(), 1);
    ASSERT_EQ(nodes[1]->GetMaterialCount(), 1);
    ZozSurfaceMaterial* copy = nodes[0]->GetMaterial(0);
    EXPECT_EQ(nodes[1]->GetMaterial(0), copy);
    // The texture goes onto a copy that keeps the original's name, so only the pointer tells the
    // two apart.
    EXPECT_NE(copy, paint);
    EXPECT_STREQ(ZozObjectOf(copy)->GetName(), "paint");
    EXPECT_EQ(ChannelTexture(copy, "DiffuseColor"), texture);
    // The original lost its last node and went.
    for (int i = 0; i < mScene->GetMaterialCount(); ++i)
        EXPECT_NE(mScene->GetMaterial(i), paint);
}

// Texture elements may be stacked over several layers, but materials are accepted on layer 0 only.
TEST_F(MaterialConverterTest, AMaterialElementBeyondLayerZeroIsRefused)
{
    ZozNode* node = nullptr;
    ZozMesh* mesh = AddMesh("A", 1, 2, &node);
    ZozSurfaceMaterial* paint = Material("paint");
    node->AddMaterial(paint);
    SetMaterials(mesh, 0, E::eAllSame, {0});
    // This element is the sole reason for the refusal. Layer 0 by itself has an ordinary,
    // convertible setup.
    SetMaterials(mesh, 1, E::eAllSame, {0});
    SetTextures(mesh, 0, E::eAllSame, {Texture("wood")}, {0});
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_FALSE(converter.ConnectTexturesToMaterials(node));
    // A refusal must come before any change: the texture elements are still in place and the node
    // still has its original material.
    EXPECT_TRUE(HasAnyTextureElement(mesh));
    EXPECT_EQ(node->GetMaterial(0), paint);
    // Nothing at all to convert is a failure too.
    ZozNode* bare = nullptr;
    AddMesh("bare", 1, 1, &bare);
    EXPECT_FALSE(converter.ConnectTexturesToMaterials(*mScene));
}

// Two layers feed the same diffuse channel, so their textures have to be combined into one layered
// texture. All three polygons repeat the same pair, hence one layered texture, one material and
// index 0 throughout.
TEST_F(MaterialConverterTest, StackedLayersMakeOneSharedLayeredTexture)
{
    ZozNode* node = nullptr;
    ZozMesh* mesh = AddMesh("A", 3, 2, &node);
    ZozSurfaceMaterial* paint = Material("paint");
    node->AddMaterial(paint);
    ZozTexture* bottom = Texture("bottom");
    ZozTexture* top = Texture("top");
    SetMaterials(mesh, 0, E::eByPolygon, {0, 0, 0});
    // The two enumerations name this mode differently: eAdd on a layer element becomes eAdditive
    // in the layered texture.
    SetTextures(mesh, 0, E::eByPolygon, {bottom}, {0, 0, 0}, ZozLayerElementTexture::eAdd);
    // Blend mode 31 is beyond the layered texture's modes.
    SetTextures(mesh, 1, E::eByPolygon, {top}, {0, 0, 0}, ZozLayerElementTexture::eMaxBlend);
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(*mScene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    ZozTexture* channel = ChannelTexture(node->GetMaterial(0), "DiffuseColor");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(ZozObjectOf(channel)->GetClassId().Is(ZozLayeredTexture::ClassId));
    // The cast is valid only because the class was asserted on the line before.
    auto* layered = static_cast<ZozLayeredTexture*>(channel);
    EXPECT_STREQ(ZozObjectOf(layered)->GetName(), "NewLayeredTexture0");
    // The order of the sources follows the order of the layers, so layer 0 gives source 0.
    // Swapping them would change the blended result.
    ASSERT_EQ(layered->mRootProperty.GetSrcObjectCount<ZozTexture>(), 2);
    EXPECT_EQ(layered->mRootProperty.GetSrcObject<ZozTexture>(0), bottom);
    EXPECT_EQ(layered->mRootProperty.GetSrcObject<ZozTexture>(1), top);
    ZozLayeredTexture::EBlendMode mode;
    // Blend modes are stored per source index, so each one has to match the layer its texture came
    // from: eAdd for source 0, and the fallback to normal for source 1.
    ASSERT_TRUE(layered->GetTextureBlendMode(0, mode));
    EXPECT_EQ(mode, ZozLayeredTexture::eAdditive);
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, ZozLayeredTexture::eNormal);
    EXPECT_FALSE(HasAnyTextureElement(mesh));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetIndexArray().GetAt(i), 0);
}

// Calls the single steps of the conversion directly, in the order they depend on each other:
// mapping check first, then the reads per polygon, then the UV set names.
TEST_F(MaterialConverterTest, ShortTextureIndicesArePaddedAndUVSetsNamed)
{
    ZozNode* node = nullptr;
    ZozMesh* mesh = AddMesh("A", 2, 2, &node);
    node->AddMaterial(Material("paint"));
    SetMaterials(mesh, 0, E::eByPolygon, {0, 0});
    ZozTexture* wood = Texture("wood");
    // One index for two polygons, so polygon 1 has no entry yet.
    ZozLayerElementTexture* element = SetTextures(mesh, 0, E::eByPolygon, {wood}, {0});
    for (int l = 0; l < 2; ++l)
        mesh->GetLayer(l)->SetUVs(ZozLayerElementUV::Create(mesh, ""), E::eTextureDiffuse);
    ZozMaterialConverter converter(*mManager, nullptr);
    // This is more than a query: it extends short index arrays to the polygon count. Polygon 1
    // gets -1, which the reads below take as no texture.
    ASSERT_TRUE(converter.HasGoodMappingModes(node, mesh));
    ASSERT_EQ(element->GetIndexArray().GetCount(), 2);
    EXPECT_EQ(element->GetIndexArray().GetAt(1), -1);
    ZozMaterialConverter::LayerConfig config;
    converter.GetTextures(1, mesh->GetLayer(0), config);
    EXPECT_EQ(config.mTextures[0], nullptr);
    // The same configuration object is filled again and again, so each call must overwrite the
    // entry: null for polygon 1, wood for polygon 0, and null again for polygon 7.
    converter.GetTextures(0, mesh->GetLayer(0), config);
    EXPECT_EQ(config.mTextures[0], wood);
    // Reads past either array are bounded.
    converter.GetTextures(7, mesh->GetLayer(0), config);
    EXPECT_EQ(config.mTextures[0], nullptr);
    EXPECT_EQ(converter.GetMaterialOrder(9, mesh->GetLayer(0), node), -1);

    // Sets are numbered by layer, and a texture takes the name of the set on its own layer. Wood
    // sits on layer 0, so it refers to UVSet0 although layer 1 has a diffuse set as well.
    converter.SetTextureUVSets(mesh);
    EXPECT_STREQ(mesh->GetLayer(0)->GetUVs(E::eTextureDiffuse)->GetName(), "UVSet0");
    EXPECT_STREQ(mesh->GetLayer(1)->GetUVs(E::eTextureDiffuse)->GetName(), "UVSet1");
    EXPECT_STREQ(wood->UVSet.Get().Buffer(), "UVSet0");
}

// Runs the opposite direction: the texture starts out connected to the material's channel and has
// to end up in a layer element.
TEST_F(MaterialConverterTest, AssignBuildsElementsFromMaterialConnections)
{
    ZozNode* node = nullptr;
    ZozMesh* mesh = AddMesh("A", 1, 1, &node);
    ZozSurfaceMaterial* paint = Material("paint");
    node->AddMaterial(paint);
    SetMaterials(mesh, 0, E::eByPolygon, {0});
    ZozTexture* wood = Texture("wood");
    ZozProperty diffuse(ZozObjectOf(paint)->mRootProperty.GetPropertyHandle().Find("DiffuseColor", true));
    ASSERT_TRUE(diffuse.IsValid());
    diffuse.ConnectSrcObject(ZozObjectOf(wood));
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_TRUE(converter.AssignTexturesToLayerElements(*mScene));
    // One polygon mapped by polygon gives an all-same element of one entry.
    ZozLayerElementTexture* element = mesh->GetLayer(0)->GetTextures(E::eTextureDiffuse);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), E::eAllSame);
    EXPECT_EQ(element->GetReferenceMode(), E::eIndexToDirect);
    ASSERT_EQ(element->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(element->GetIndexArray().GetAt(0), 0);
    EXPECT_EQ(element->GetDirectArray().GetAt(0), wood);
    // The connection is moved, not duplicated. Once the element holds the texture, the channel is
    // empty.
    EXPECT_EQ(ChannelTexture(paint, "DiffuseColor"), nullptr);

    // A mesh that already holds texture elements is left as it is.
    diffuse.ConnectSrcObject(ZozObjectOf(Texture("other")));
    // Leaving the mesh alone still counts as success. The unchanged element pointer and the single
    // direct entry show that the newly connected texture was not picked up.
    EXPECT_TRUE(converter.AssignTexturesToLayerElements(node));
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures(E::eTextureDiffuse), element);
    EXPECT_EQ(element->GetDirectArray().GetCount(), 1);
}

// Layered textures that were already there are compared by content. The first one met is kept, and
// later equal ones are replaced by it and removed.
TEST_F(MaterialConverterTest, EqualLayeredTexturesFromTheFileAreSharedAndTheRestGoLast)
{
    ZozSurfaceMaterial* paint = Material("paint");
    ZozTexture* sources[2] = {Texture("a"), Texture("b")};
    ZozLayeredTexture* layered[2] = {};
    for (int k = 0; k < 2; ++k) {
        layered[k] = ZozLayeredTexture::Create(mScene, "stack");
        for (ZozTexture* source : sources)
            layered[k]->mRootProperty.ConnectSrcObject(ZozObjectOf(source));
    }
    // A condition for the rest of the test: the two are separate objects but equal in content,
    // with the same sources in the same order.
    ASSERT_TRUE(*layered[0] == *layered[1]);
    // The second copy is named by two nodes: it must outlive the node that finds it a duplicate.
    ZozNode* nodes[3] = {};
    for (int n = 0; n < 3; ++n) {
        ZozMesh* mesh = AddMesh(n == 0 ? "A" : n == 1 ? "B" : "C", 1, 1, &nodes[n]);
        nodes[n]->AddMaterial(paint);
        SetMaterials(mesh, 0, E::eAllSame, {0});
        // Node A uses the first stack, B and C the second. When B is handled, C's element still
        // names the duplicate, so destroying it at that moment would leave C with a dangling
        // pointer.
        SetTextures(mesh, 0, E::eAllSame, {layered[n == 0 ? 0 : 1]}, {0});
    }
    ZozMaterialConverter converter(*mManager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(*mScene));
    ZozSurfaceMaterial* copy = nodes[0]->GetMaterial(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ChannelTexture(copy, "DiffuseColor"), layered[0]);
    for (ZozNode* node : nodes)
        EXPECT_EQ(node->GetMaterial(0), copy);
    // Merging must not connect the sources a second time to the stack that is kept.
    EXPECT_EQ(layered[0]->mRootProperty.GetSrcObjectCount<ZozTexture>(), 2);
    // The duplicate went (once: the sanitizers watch), the kept one and the sources stay.
    bool keptFound = false;
    // The search goes through the scene's list and compares addresses only, because layered[1] may
    // no longer be read at this point.
    for (int i = 0; i < mScene->GetTextureCount(); ++i) {
        EXPECT_NE(mScene->GetTexture(i), layered[1]);
        keptFound = keptFound || mScene->GetTexture(i) == layered[0];
    }
    EXPECT_TRUE(keptFound);
    // Both stacks used source b before. One remaining destination shows that the duplicate's
    // connections went with it.
    EXPECT_EQ(sources[1]->mRootProperty.GetDstObjectCount<ZozLayeredTexture>(), 1);
}

} // namespace
