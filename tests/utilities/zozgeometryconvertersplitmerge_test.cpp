/*
 * Exercises ZozGeometryConverter: copying layer elements, splitting a mesh per material slot,
 * merging meshes, recentring a scene and removing bad polygons. The fixture gives each test a
 * fresh manager and scene, and its helpers build small meshes whose point x equals the point
 * index, so coordinates read back after a conversion tell which source point each new point came
 * from. The split tests attach materials first, run the split, then collect the new meshes from
 * the node and compare corners, points and layer values with hand-traced lists. Many inputs hold
 * out-of-range corners or indices on purpose, to pin down what the converter drops, zeroes or
 * marks with -1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace {

using namespace zudavi;
using E = ZozLayerElement;

// Owns the manager and scene for one test. Tests create nodes, meshes and deformers through
// mManager or mScene and seldom destroy them by hand; TearDown destroys only the manager, so
// pointers from a test must not be used after it ends.
class SplitMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "scene");
    }
    void TearDown() override { mManager->Destroy(); }

    // A mesh on a new node under the root; point i sits at (i, 2i, 0).
    ZozMesh* MakeMesh(const char* name, int points, const std::vector<std::vector<int>>& polygons)
    {
        // The name goes to the node and the mesh itself stays unnamed, which is why the split
        // tests expect new mesh names built from the node's name. Hanging the node under the root
        // lets calls that take the whole scene reach the mesh. Corner numbers are passed on
        // unchecked, so a test can hand in point 9 on a six-point mesh.
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        ZozMesh* mesh = ZozMesh::Create(mScene, "");
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(points);
        // Since x is the point index, Xs on a split result lists the source points in their new
        // order. With y at twice x, three points span y 0 to 4, which the recentring test relies
        // on.
        for (int i = 0; i < points; ++i)
            mesh->SetControlPointAt(ZozVector4(i, 2 * i, 0, 1), i);
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int c : polygon)
                mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
        return mesh;
    }

    // Materials on the node and a by-polygon material element with the indices.
    void SetMaterials(ZozMesh* mesh, int count, const std::vector<int>& indices)
    {
        // The mesh must already sit on a node, because materials belong to the node and only the
        // indices to the mesh. The index list may be shorter than the polygon count or hold -1;
        // both are used to make polygons without a valid material.
        for (int m = 0; m < count; ++m)
            mesh->GetNode(0)->AddMaterial(ZozSurfacePhong::Create(mScene, "paint"));
        ZozLayerElementMaterial* element = mesh->CreateElementMaterial();
        element->SetMappingMode(E::eByPolygon);
        element->SetReferenceMode(E::eIndexToDirect);
        for (int i : indices)
            element->GetIndexArray().Add(i);
    }

    // The meshes attached to a node after the first, in order.
    static std::vector<ZozMesh*> Added(ZozNode* node)
    {
        // Starts at 1 because a split that does not replace its input leaves the original mesh as
        // attribute 0. After a replacing split this would skip the first new mesh, so that test
        // reads the attributes directly. The cast relies on the later attributes all being meshes.
        std::vector<ZozMesh*> result;
        for (int i = 1; i < node->GetNodeAttributeCount(); ++i)
            result.push_back(static_cast<ZozMesh*>(node->GetNodeAttributeByIndex(i)));
        return result;
    }

    // Flattens the polygons into one list, so {0,1,2} and {2,3,4} come back as 0,1,2,2,3,4.
    // Polygon boundaries are lost; a test that cares about them has to check the polygon count
    // too.
    static std::vector<int> Corners(const ZozMesh* mesh)
    {
        return std::vector<int>(mesh->GetPolygonVertices(), mesh->GetPolygonVertices() + mesh->GetPolygonVertexCount());
    }

    // Takes the geometry base class so that it reads blend shape targets as well as meshes.
    static std::vector<double> Xs(const ZozGeometryBase* mesh)
    {
        std::vector<double> xs;
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
            xs.push_back(mesh->GetControlPointAt(i)[0]);
        return xs;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

// ---- layer-element copying

TEST_F(SplitMergeTest, CopyFollowsModesAndAppendsOnly)
{
    // The normals are reached through the index array 1, 0, 7 over two direct values, so point 0
    // gets the second normal and point 2 gets none. The colours are by polygon, to check that a
    // differing mapping mode blocks the copy.
    ZozMesh* source = MakeMesh("src", 3, {{0, 1, 2}});
    ZozLayerElementNormal* normals = source->CreateElementNormal();
    normals->SetMappingMode(E::eByControlPoint);
    normals->SetReferenceMode(E::eIndexToDirect);
    normals->GetDirectArray().Add(ZozVector4(1, 0, 0));
    normals->GetDirectArray().Add(ZozVector4(0, 1, 0));
    for (int i : {1, 0, 7}) // the last names no normal
        normals->GetIndexArray().Add(i);
    ZozLayerElementVertexColor* colors = source->CreateElementVertexColor();
    colors->SetMappingMode(E::eByPolygon);
    colors->GetDirectArray().Add(ZozColor(1, 0, 0, 1));

    ZozMesh* target = ZozMesh::Create(mScene, "target");
    ZozGeometryConverter converter(mManager);
    // This call only sets up matching elements on the target, with the source's modes and no
    // values; the values arrive later, corner by corner, through SetLayerElements.
    ASSERT_TRUE(converter.CreateAndCopyLayerElement(target, source));
    ZozLayerElementNormal* copied = target->GetElementNormal(0);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(copied->GetDirectArray().GetCount(), 0);
    // Switching the target to direct while the source stays index-to-direct forces each value to
    // be looked up through the source's indices instead of the index being carried over.
    copied->SetReferenceMode(E::eDirect);
    // The colours map by polygon on one side and by polygon vertex on the other: never copied.
    target->GetElementVertexColor(0)->SetMappingMode(E::eByPolygonVertex);

    // The arguments after the meshes are polygon, corner within the polygon and control point,
    // then two flags. Of the four calls only the first and third append a normal: the second says
    // its point is already copied, and the last, with the final flag set, leaves by-point values
    // alone. That gives the count of 2 below.
    EXPECT_TRUE(converter.SetLayerElements(target, source, 0, 0, 0, false, false));
    EXPECT_TRUE(converter.SetLayerElements(target, source, 0, 1, 1, true, false)); // point already copied
    EXPECT_TRUE(converter.SetLayerElements(target, source, 0, 2, 2, false, false));
    EXPECT_TRUE(converter.SetLayerElements(target, source, 0, 0, 0, false, true));
    ASSERT_EQ(copied->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(copied->GetDirectArray().GetAt(0)[1], 1.0); // through the index array
    EXPECT_EQ(copied->GetDirectArray().GetAt(1)[0], 0.0); // an index naming no normal: zero
    EXPECT_EQ(copied->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(target->GetElementVertexColor(0)->GetDirectArray().GetCount(), 0);

    // Corners outside the source end the call.
    EXPECT_FALSE(converter.SetLayerElements(target, source, 1, 0, 0, false, false));
    // Polygon 0 has corners 0 to 2, so corner 3 is the first one outside it.
    EXPECT_FALSE(converter.SetLayerElements(target, source, 0, 3, 0, false, false));
    EXPECT_FALSE(converter.SetLayerElements(nullptr, source, 0, 0, 0, false, false));
}

// The source maps its one polygon to material 1, yet the target's element must be all-same with
// the single index 0: the source's index is not carried over. UVs are set on two channels, and
// only the displacement one may appear on the target.
TEST_F(SplitMergeTest, CopyCreatesMaterialsAllSameAndSkipsTheLastUVChannel)
{
    ZozMesh* source = MakeMesh("src", 3, {{0, 1, 2}});
    SetMaterials(source, 2, {1});
    ZozLayer* layer = source->GetLayer(0);
    for (E::EType channel : {E::eTextureDisplacement, E::eTextureDisplacementVector}) {
        ZozLayerElementUV* uvs = ZozLayerElementUV::Create(source, "uv");
        uvs->SetMappingMode(E::eByPolygonVertex);
        for (int i = 0; i < 3; ++i)
            uvs->GetDirectArray().Add(ZozVector2(i, 0));
        layer->SetUVs(uvs, channel);
    }
    ZozMesh* target = ZozMesh::Create(mScene, "target");
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.CreateAndCopyLayerElement(target, source));
    const ZozLayerElementMaterial* materials = target->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), E::eAllSame);
    EXPECT_EQ(materials->GetReferenceMode(), E::eIndexToDirect);
    ASSERT_EQ(materials->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(materials->GetIndexArray().GetAt(0), 0);
    ASSERT_NE(target->GetLayer(0)->GetUVs(E::eTextureDisplacement), nullptr);
    EXPECT_STREQ(target->GetLayer(0)->GetUVs(E::eTextureDisplacement)->GetName(), "uv");
    EXPECT_EQ(target->GetLayer(0)->GetUVs(E::eTextureDisplacementVector), nullptr);
    // Corner 2 of the source holds UV (2, 0). The target's array was still empty, so that value
    // lands at position 0.
    EXPECT_TRUE(converter.SetLayerElements(target, source, 0, 2, 2, false, false));
    EXPECT_EQ(target->GetLayer(0)->GetUVs(E::eTextureDisplacement)->GetDirectArray().GetAt(0)[0], 2.0);
}

// The element has a float array and a string array side by side. Only the float one can be filled
// by the copy; asking for the string array must report -1 without adding anything usable.
TEST_F(SplitMergeTest, UserDataCopiesNumericArraysOnly)
{
    ZozMesh* source = MakeMesh("src", 3, {{0, 1, 2}});
    ZozArray<ZozDataType> types;
    types.Add(ZozFloatDT);
    types.Add(ZozStringDT);
    ZozArray<const char*> names;
    names.Add("weight");
    names.Add("label");
    ZozLayerElementUserData* data = ZozLayerElementUserData::Create(source, "data", 5, types, names);
    data->SetMappingMode(E::eByControlPoint);
    source->GetLayer(0)->SetUserData(data);
    auto* weights = static_cast<ZozLayerElementArrayTemplate<float>*>(data->GetDirectArrayVoid(0));
    for (float w : {0.5f, 1.5f, 2.5f})
        weights->Add(w);

    ZozMesh* target = ZozMesh::Create(mScene, "target");
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.CreateAndCopyLayerElement(target, source));
    ZozLayerElementUserData* copy = target->GetLayer(0)->GetUserData();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetArrayCount(0), 0);
    // The user data is mapped by control point, so the last index, point 2, picks the weight 2.5.
    EXPECT_TRUE(converter.SetLayerElements(target, source, 0, 2, 2, false, false));
    ASSERT_EQ(copy->GetArrayCount(0), 1);
    EXPECT_EQ(static_cast<ZozLayerElementArrayTemplate<float>*>(copy->GetDirectArrayVoid(0))->GetAt(0), 2.5f);
    EXPECT_EQ(AddValueToUserDataArray(data, copy, 1, 0), -1);
    // Array 2 does not exist, as the element was created with two arrays, 0 and 1. It gets the
    // same -1 as the string array, unlike a value index that is out of range.
    EXPECT_EQ(AddValueToUserDataArray(data, copy, 2, 0), -1);
    EXPECT_EQ(AddValueToUserDataArray(data, copy, 0, 99), 1); // outside: a zero keeps the arrays aligned
}

// ---- split

TEST_F(SplitMergeTest, SplitGroupsPolygonsBySlot)
{
    // Polygons are grouped by material index, and those without a valid one share an extra slot
    // numbered one past the last material. A slot with no polygons yields no mesh, so with three
    // materials and indices 0, 2, 0 there is nothing for slot 1. Within each new mesh, points are
    // numbered in order of first use: polygons {0,1,2} and {4,5,0} become 0,1,2,3,4,0.
    struct Case
    {
        int materials;
        std::vector<int> indices;
        std::vector<int> slots;                // slots that get a mesh, in order
        std::vector<std::vector<int>> corners; // corners of each new mesh
    };
    const Case cases[] = {
        {3, {0, 2, 0}, {0, 2}, {{0, 1, 2, 3, 4, 0}, {0, 1, 2}}},
        {2, {0, -1, 1}, {0, 1, 2}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
        // Polygons past a short index array have no valid material.
        {2, {1}, {1, 2}, {{0, 1, 2}, {0, 1, 2, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        ZozMesh* mesh = MakeMesh("Body", 6, {{0, 1, 2}, {2, 3, 4}, {4, 5, 0}});
        SetMaterials(mesh, c.materials, c.indices);
        ZozNode* node = mesh->GetNode(0);
        ZozGeometryConverter converter(mManager);
        ASSERT_TRUE(converter.SplitMeshPerMaterial(mesh, false));
        const std::vector<ZozMesh*> added = Added(node);
        // Stops here on a mismatch, because the loop below indexes slots and corners by the
        // position of each new mesh.
        ASSERT_EQ(added.size(), c.slots.size()) << c.indices.size();
        for (size_t i = 0; i < added.size(); ++i) {
            EXPECT_EQ(std::string(added[i]->GetName()), "Body_Material" + std::to_string(c.slots[i]));
            EXPECT_EQ(Corners(added[i]), c.corners[i]) << i;
            const ZozLayerElementMaterial* element = added[i]->GetLayer(0)->GetMaterials();
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->GetMappingMode(), E::eAllSame);
            // The new mesh keeps its slot number as its material index, even for the extra slot:
            // with two materials the leftover polygons carry index 2, which names no material on
            // the node.
            EXPECT_EQ(element->GetIndexArray().GetAt(0), c.slots[i]);
        }
        // Removes this case's node before the next case builds another one called Body.
        node->Destroy();
    }
}

// Slot 0 takes polygons {4,1,2} and {0,4,5}. First use numbers the points 4, 1, 2, 0, 5, so the
// corners read 0,1,2,3,0,4 and point 4 is reused rather than duplicated. Slot 1 takes {2,3,9,4}
// and is left with three corners.
TEST_F(SplitMergeTest, SplitSharesPointsAndRenumbersPerMesh)
{
    // Points 2 and 4 are shared by the two materials' polygons; point 9 is out of range and dropped.
    ZozMesh* mesh = MakeMesh("Body", 6, {{4, 1, 2}, {2, 3, 9, 4}, {0, 4, 5}});
    SetMaterials(mesh, 2, {0, 1, 0});
    ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    uvs->SetMappingMode(E::eByPolygonVertex);
    for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i)
        uvs->GetDirectArray().Add(ZozVector2(i, 0));
    ZozSkin* skin = ZozSkin::Create(mScene, "skin");
    mesh->AddDeformer(skin);
    ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
    skin->AddCluster(cluster);
    // The indices are out of order on purpose. The first new mesh has no point 3, so its cluster
    // keeps two entries in the same order: point 5 becomes 4 with weight 0.5, and point 2 stays 2.
    for (int i : {5, 3, 2})
        cluster->AddControlPointIndex(i, 0.1 * i);
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.SplitMeshPerMaterial(mesh, false));
    const std::vector<ZozMesh*> added = Added(mesh->GetNode(0));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(Xs(added[0]), (std::vector<double>{4, 1, 2, 0, 5}));
    EXPECT_EQ(Corners(added[0]), (std::vector<int>{0, 1, 2, 3, 0, 4}));
    EXPECT_EQ(Xs(added[1]), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(Corners(added[1]), (std::vector<int>{0, 1, 2}));
    // Each corner carries its own source UV, also after the dropped corner.
    const ZozLayerElementArrayTemplate<ZozVector2>& second = added[1]->GetElementUV(0)->GetDirectArray();
    ASSERT_EQ(second.GetCount(), 3);
    // The second polygon's corners are 3 to 6 in the source. Corner 5 named point 9 and went away,
    // so the third UV must come from corner 6; counting only kept corners would give 5.
    EXPECT_EQ(second.GetAt(2)[0], 6.0);
    ZozSkin* firstSkin = static_cast<ZozSkin*>(added[0]->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_NE(firstSkin, nullptr);
    ZozCluster* renumbered = firstSkin->GetCluster(0);
    ASSERT_EQ(renumbered->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(renumbered->GetControlPointIndices()[0], 4);
    EXPECT_DOUBLE_EQ(renumbered->GetControlPointWeights()[0], 0.5);
    EXPECT_EQ(renumbered->GetControlPointIndices()[1], 2);
    // The split was asked not to replace, so the original must still be the node's first
    // attribute.
    EXPECT_EQ(mesh->GetNode(0)->GetNodeAttributeByIndex(0), mesh);
}

// The values each new mesh receives, kind by kind, for comparing two splits.
std::vector<double> SplitValues(ZozMesh* mesh)
{
    // Joins the sections into one list with -1 between them, so a value that slips from one
    // section to another shows up as a difference. Layer 0 must have normals, vertex colours and
    // UVs on both channels, as nothing is checked for null.
    std::vector<double> values;
    const ZozLayer* layer = mesh->GetLayer(0);
    for (int i = 0; i < layer->GetNormals()->GetDirectArray().GetCount(); ++i)
        values.push_back(layer->GetNormals()->GetDirectArray().GetAt(i)[0]);
    values.push_back(-1);
    for (int i = 0; i < layer->GetNormals()->GetIndexArray().GetCount(); ++i)
        values.push_back(layer->GetNormals()->GetIndexArray().GetAt(i));
    values.push_back(-1);
    for (int i = 0; i < layer->GetVertexColors()->GetDirectArray().GetCount(); ++i)
        values.push_back(layer->GetVertexColors()->GetDirectArray().GetAt(i).mRed);
    values.push_back(-1);
    for (E::EType channel : {E::eTextureDiffuse, E::eTextureDisplacement})
        for (int i = 0; i < layer->GetUVs(channel)->GetDirectArray().GetCount(); ++i)
            values.push_back(layer->GetUVs(channel)->GetDirectArray().GetAt(i)[1]);
    return values;
}

// Runs the same split twice, the second time with a user data element added, and demands equal
// results for the other elements. A change to how values are copied must hold in both cases.
TEST_F(SplitMergeTest, SplitCopiesTheSameWithAndWithoutUserData)
{
    std::vector<std::vector<double>> results[2];
    for (int pass = 0; pass < 2; ++pass) {
        ZozMesh* mesh = MakeMesh("Body", 5, {{0, 1, 2}, {2, 3, 4}, {4, 0, 7, 1}, {3, 2, 1}});
        SetMaterials(mesh, 2, {0, 1, 0, 1});
        ZozLayerElementNormal* normals = mesh->CreateElementNormal();
        normals->SetMappingMode(E::eByControlPoint);
        normals->SetReferenceMode(E::eIndexToDirect);
        for (int i = 0; i < 5; ++i) {
            // Point p gets the normal 14 - p through the reversed index. Slot 1 uses points 2, 3,
            // 4, 1 and so receives 12, 11, 10, 13, with its index array renumbered 0 to 3.
            normals->GetDirectArray().Add(ZozVector4(10 + i, 0, 0));
            normals->GetIndexArray().Add(4 - i);
        }
        ZozLayerElementVertexColor* colors = mesh->CreateElementVertexColor();
        colors->SetMappingMode(E::eByPolygon);
        for (int i = 0; i < 4; ++i)
            colors->GetDirectArray().Add(ZozColor(0.25 * i, 0, 0, 1));
        ZozLayer* layer = mesh->GetLayer(0);
        for (E::EType channel : {E::eTextureDiffuse, E::eTextureDisplacement}) {
            ZozLayerElementUV* uvs = ZozLayerElementUV::Create(mesh, "uv");
            uvs->SetMappingMode(E::eByPolygonVertex);
            uvs->SetReferenceMode(channel == E::eTextureDiffuse ? E::eDirect : E::eIndexToDirect);
            for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i) {
                // Adding the channel number keeps the two UV sets apart. Slot 1 covers source
                // corners 3 to 5 and 10 to 12. The direct channel gives 17, 18, 19, 24, 25, 26,
                // which is the corner plus 14. The indexed one goes through i % 5, so corners 3,
                // 4, 5 read entries 3, 4, 0 and give 32, 33, 29.
                uvs->GetDirectArray().Add(ZozVector2(0, i + channel));
                uvs->GetIndexArray().Add(i % 5);
            }
            layer->SetUVs(uvs, channel);
        }
        if (pass == 1) {
            ZozArray<ZozDataType> types;
            types.Add(ZozDoubleDT);
            ZozArray<const char*> names;
            names.Add("w");
            ZozLayerElementUserData* data = ZozLayerElementUserData::Create(mesh, "data", 1, types, names);
            data->SetMappingMode(E::eByPolygonVertex);
            layer->SetUserData(data);
            for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i)
                static_cast<ZozLayerElementArrayTemplate<double>*>(data->GetDirectArrayVoid(0))->Add(i);
        }
        ZozGeometryConverter converter(mManager);
        ASSERT_TRUE(converter.SplitMeshPerMaterial(mesh, false));
        for (ZozMesh* part : Added(mesh->GetNode(0))) {
            results[pass].push_back(SplitValues(part));
            // The user data is by corner, so its count must match the corners that were kept. In
            // slot 0 the corner naming point 7 is dropped, and its value must go with it.
            if (pass == 1)
                EXPECT_EQ(part->GetLayer(0)->GetUserData()->GetArrayCount(0), part->GetPolygonVertexCount());
        }
    }
    ASSERT_EQ(results[0].size(), 2u);
    EXPECT_EQ(results[0], results[1]);
    // Slot 1 holds polygons 1 and 3: points 2, 3, 4 then 1, normals through the reversed index.
    EXPECT_EQ(results[0][1], (std::vector<double>{12, 11, 10, 13, -1, 0,  1,  2,  3,  -1, 0.25, 0.75, -1,
                                                  17, 18, 19, 24, 25, 26, 32, 33, 29, 29, 30,   31}));
}

// Slot 1 is given polygons 1 and 2, but all corners of polygon 1 lie outside the three points. It
// must vanish together with its by-polygon colour: the one colour left is 0.75 from polygon 2, not
// 0.5 from the dropped one.
TEST_F(SplitMergeTest, SplitDropsPolygonsWithoutAValidCorner)
{
    ZozMesh* mesh = MakeMesh("Body", 3, {{0, 1, 2}, {7, 8, 9}, {2, 1, 0}});
    SetMaterials(mesh, 2, {0, 1, 1});
    ZozLayerElementVertexColor* colors = mesh->CreateElementVertexColor();
    colors->SetMappingMode(E::eByPolygon);
    for (double red : {0.25, 0.5, 0.75})
        colors->GetDirectArray().Add(ZozColor(red, 0, 0, 1));
    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.SplitMeshPerMaterial(mesh, false));
    const std::vector<ZozMesh*> added = Added(mesh->GetNode(0));
    ASSERT_EQ(added.size(), 2u);
    ASSERT_EQ(added[1]->GetPolygonCount(), 1);
    const ZozLayerElementArrayTemplate<ZozColor>& carried = added[1]->GetElementVertexColor(0)->GetDirectArray();
    ASSERT_EQ(carried.GetCount(), 1);
    EXPECT_EQ(carried.GetAt(0).mRed, 0.75);
}

// Tells two kinds of no-op apart. A mesh with one material counts as success, while a mesh with
// material elements on two layers, or a null argument, is refused. The replace flag is true
// throughout, so the attribute count of 1 also shows that no extra mesh was attached.
TEST_F(SplitMergeTest, SplitLeavesSingleMaterialMeshesAlone)
{
    ZozGeometryConverter converter(mManager);
    ZozMesh* single = MakeMesh("single", 3, {{0, 1, 2}, {0, 2, 1}});
    SetMaterials(single, 1, {0, 0});
    EXPECT_TRUE(converter.SplitMeshPerMaterial(single, true));
    EXPECT_EQ(single->GetNode(0)->GetNodeAttributeCount(), 1);

    ZozMesh* twoLayers = MakeMesh("two", 3, {{0, 1, 2}, {0, 2, 1}});
    SetMaterials(twoLayers, 2, {0, 1});
    twoLayers->GetLayer(twoLayers->CreateLayer())->SetMaterials(ZozLayerElementMaterial::Create(twoLayers, ""));
    EXPECT_FALSE(converter.SplitMeshPerMaterial(twoLayers, true));
    EXPECT_EQ(twoLayers->GetNode(0)->GetNodeAttributeCount(), 1);
    EXPECT_FALSE(converter.SplitMeshPerMaterial(nullptr, true));
    EXPECT_FALSE(converter.SplitMeshesPerMaterial(nullptr, true));
}

// Replacing the mesh must not take its animation along: both new meshes have to point at the very
// curve the original channel used, with its two keys intact afterwards.
TEST_F(SplitMergeTest, ReplacingSplitKeepsSharedShapeCurves)
{
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    ZozMesh* mesh = MakeMesh("Body", 4, {{0, 1, 2}, {1, 3, 2}});
    SetMaterials(mesh, 2, {0, 1});
    ZozNode* node = mesh->GetNode(0);
    ZozBlendShape* blend = ZozBlendShape::Create(mScene, "blend");
    mesh->AddDeformer(blend);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "channel");
    blend->AddBlendShapeChannel(channel);
    ZozShape* shape = ZozShape::Create(mScene, "target");
    shape->InitControlPoints(3); // shorter than the mesh
    for (int i = 0; i < 3; ++i)
        shape->SetControlPointAt(ZozVector4(10 + i, 0, 0, 1), i);
    // Index 3 lies past the shape's three points but is a valid mesh point, so the renumbering has
    // to follow the mesh. In the second part, whose points are 1, 3, 2, the indices 3 and 1 become
    // 1 and 0.
    shape->AddControlPointIndex(3);
    shape->AddControlPointIndex(1);
    channel->AddTargetShape(shape);
    // The final true asks for the curve to be created, which needs the channel and its target
    // shape to be attached first.
    ZozAnimCurve* curve = mesh->GetShapeChannel(0, 0, layer, true);
    ASSERT_NE(curve, nullptr);
    curve->KeySet(curve->KeyAdd(ZozTime(0)), ZozTime(0), 0.0f);
    curve->KeySet(curve->KeyAdd(ZozTime(1000)), ZozTime(1000), 100.0f);

    ZozGeometryConverter converter(mManager);
    ASSERT_TRUE(converter.SplitMeshesPerMaterial(mScene, true));
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_EQ(node->DefaultAttributeIndex.Get(), 0);
    for (int i = 0; i < 2; ++i) {
        auto* part = static_cast<ZozMesh*>(node->GetNodeAttributeByIndex(i));
        auto* carried = static_cast<ZozBlendShape*>(part->GetDeformer(0, ZozDeformer::eBlendShape));
        ASSERT_NE(carried, nullptr);
        // Passing false looks up the curve node without creating one, so a channel that lost its
        // animation fails here instead of getting an empty node.
        ZozAnimCurveNode* curveNode = carried->GetBlendShapeChannel(0)->DeformPercent.GetCurveNode(layer, false);
        ASSERT_NE(curveNode, nullptr);
        EXPECT_EQ(curveNode->GetCurve(0, 0), curve);
        if (i == 1) {
            // Points 1, 3, 2: the shape has no point 3, so that one is the mesh's.
            ZozShape* target = carried->GetBlendShapeChannel(0)->GetTargetShape(0);
            EXPECT_EQ(Xs(target), (std::vector<double>{11, 3, 12}));
            ASSERT_EQ(target->GetControlPointIndicesCount(), 2);
            EXPECT_EQ(target->GetControlPointIndices()[0], 1);
            EXPECT_EQ(target->GetControlPointIndices()[1], 0);
        }
    }
    EXPECT_EQ(curve->KeyGetCount(), 2);
}

// ---- merge

TEST_F(SplitMergeTest, MergeBakesAndShiftsTwoTriangles)
{
    // Points are appended in node order with each node's translation baked in, so b's points land
    // at x 100 to 102. Its corners move up by a's three points: 2,1,0 becomes 5,4,3.
    ZozMesh* a = MakeMesh("a", 3, {{0, 1, 2}});
    ZozMesh* b = MakeMesh("b", 3, {{2, 1, 0}});
    b->GetNode(0)->LclTranslation.Set(ZozDouble3(100, 0, 0));
    a->BuildMeshEdgeArray();
    b->BuildMeshEdgeArray();
    // Only b has creases. The merged array still needs one value for each of the six edges, so a's
    // three edges are filled with 0 and b's first value, 0.25, sits at position 3.
    ZozLayerElementCrease* creases = b->CreateElementEdgeCrease();
    creases->SetMappingMode(E::eByEdge);
    for (double v : {0.25, 0.5, 0.75})
        creases->GetDirectArray().Add(v);
    for (ZozMesh* mesh : {a, b}) {
        ZozLayerElementNormal* normals = mesh->CreateElementNormal();
        // One mesh maps its normals by corner and the other by point, so the two sets cannot be
        // joined into one element.
        normals->SetMappingMode(mesh == a ? E::eByPolygonVertex : E::eByControlPoint);
        ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
        uvs->SetMappingMode(E::eByControlPoint);
        uvs->SetReferenceMode(E::eIndexToDirect);
        uvs->GetDirectArray().Add(ZozVector2(1, 1));
        // Each mesh has a single UV. b's indices move up by a's one direct value, so its 0 becomes
        // 1; its last index, 5, names nothing.
        for (int i : {0, 0, mesh == a ? 0 : 5})
            uvs->GetIndexArray().Add(i);
    }
    ZozArray<ZozNode*> nodes;
    nodes.Add(a->GetNode(0));
    nodes.Add(b->GetNode(0));
    ZozGeometryConverter converter(mManager);
    ZozNode* node = converter.MergeMeshes(nodes, "merged", mScene);
    ASSERT_NE(node, nullptr);
    ZozMesh* merged = node->GetMesh();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(Xs(merged), (std::vector<double>{0, 1, 2, 100, 101, 102}));
    EXPECT_EQ(Corners(merged), (std::vector<int>{0, 1, 2, 5, 4, 3}));
    EXPECT_EQ(merged->GetMeshEdgeCount(), 6);
    ASSERT_NE(merged->GetElementEdgeCrease(0), nullptr);
    const ZozLayerElementArrayTemplate<double>& merges = merged->GetElementEdgeCrease(0)->GetDirectArray();
    ASSERT_EQ(merges.GetCount(), 6);
    EXPECT_EQ(merges.GetAt(2), 0.0);
    EXPECT_EQ(merges.GetAt(3), 0.25);
    // Normals mapped differently are left out; the UVs are index-to-direct and join.
    EXPECT_EQ(merged->GetElementNormal(0), nullptr);
    const ZozLayerElementUV* uvs = merged->GetElementUV(0);
    ASSERT_NE(uvs, nullptr);
    EXPECT_STREQ(uvs->GetName(), "MergedUVSet0");
    ASSERT_EQ(uvs->GetIndexArray().GetCount(), 6);
    EXPECT_EQ(uvs->GetIndexArray().GetAt(3), 1);
    // The index naming no UV points at a zero UV of its own.
    EXPECT_EQ(uvs->GetDirectArray().GetAt(uvs->GetIndexArray().GetAt(5))[0], 0.0);
    // No materials on the inputs: none on the result.
    EXPECT_EQ(merged->GetElementMaterial(0), nullptr);
    EXPECT_EQ(node->GetMaterialCount(), 0);
}

// Both skins drive the same bone, so their clusters must become one, with b's point 1 turning into
// 4. The material the two nodes share must likewise appear once on the merged node.
TEST_F(SplitMergeTest, MergeJoinsClustersAndMaterials)
{
    ZozNode* bone = ZozNode::Create(mScene, "bone");
    ZozMesh* a = MakeMesh("a", 3, {{0, 1, 2}});
    ZozMesh* b = MakeMesh("b", 3, {{0, 1, 2}, {2, 1, 0}});
    ZozSurfacePhong* shared = ZozSurfacePhong::Create(mScene, "shared");
    a->GetNode(0)->AddMaterial(shared);
    a->CreateElementMaterial()->SetMappingMode(E::eAllSame);
    a->GetElementMaterial(0)->GetIndexArray().Add(0);
    b->GetNode(0)->AddMaterial(ZozSurfacePhong::Create(mScene, "own"));
    b->GetNode(0)->AddMaterial(shared);
    b->CreateElementMaterial()->SetMappingMode(E::eByPolygon);
    // In b, index 1 is the shared material, which is number 0 on the merged node, and 7 names no
    // material. With a's all-same 0 spread over its one polygon, the merged by-polygon list is 0,
    // 0, -1.
    for (int i : {1, 7})
        b->GetElementMaterial(0)->GetIndexArray().Add(i);
    for (ZozMesh* mesh : {a, b}) {
        ZozSkin* skin = ZozSkin::Create(mScene, "skin");
        mesh->AddDeformer(skin);
        ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
        cluster->SetLink(bone);
        ZozAMatrix offset;
        offset.SetT(ZozVector4(5, 0, 0));
        cluster->SetTransformMatrix(offset);
        cluster->AddControlPointIndex(1, 0.5);
        skin->AddCluster(cluster);
    }
    ZozArray<ZozNode*> nodes;
    nodes.Add(a->GetNode(0));
    nodes.Add(b->GetNode(0));
    ZozGeometryConverter converter(mManager);
    ZozNode* node = converter.MergeMeshes(nodes, "merged", mScene);
    ASSERT_NE(node, nullptr);
    ZozMesh* merged = node->GetMesh();
    auto* skin = static_cast<ZozSkin*>(merged->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 1);
    ZozCluster* cluster = skin->GetCluster(0);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 4);
    ZozAMatrix matrix;
    // Both inputs set a translation of 5 on the cluster, and the merged cluster must not carry it
    // over.
    EXPECT_EQ(cluster->GetTransformMatrix(matrix).GetT()[0], 0.0);
    ASSERT_EQ(node->GetMaterialCount(), 2);
    EXPECT_EQ(node->GetMaterial(0), shared);
    const ZozLayerElementMaterial* materials = merged->GetElementMaterial(0);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), E::eByPolygon);
    std::vector<int> indices;
    for (int i = 0; i < materials->GetIndexArray().GetCount(); ++i)
        indices.push_back(materials->GetIndexArray().GetAt(i));
    EXPECT_EQ(indices, (std::vector<int>{0, 0, -1}));
}

// Covers data that only one input has and indices that name nothing. A bad corner becomes -1 so
// that its polygon keeps three corners, while a bad cluster index is dropped outright.
TEST_F(SplitMergeTest, MergeFillsMissingValuesAndDropsStrayIndices)
{
    ZozMesh* a = MakeMesh("a", 3, {{0, 1, 9}}); // corner 9 names no point of a
    ZozMesh* b = MakeMesh("b", 3, {{0, 1, 2}});
    ZozLayerElementVisibility* visibility = a->CreateElementVisibility();
    visibility->SetMappingMode(E::eByPolygon);
    // Only a has visibility, set to false. b's polygon must be filled with true, so merging does
    // not hide a mesh that never had the element.
    visibility->GetDirectArray().Add(false);
    for (ZozMesh* mesh : {a, b}) {
        ZozArray<ZozDataType> types;
        types.Add(ZozFloatDT);
        ZozArray<const char*> names;
        names.Add("w");
        // Id, types and names are the same on both meshes, and the values are by polygon, so the
        // merged array holds 2.5 and then 4.5.
        ZozLayerElementUserData* data = ZozLayerElementUserData::Create(mesh, "data", 3, types, names);
        data->SetMappingMode(E::eByPolygon);
        mesh->GetLayer(0)->SetUserData(data);
        static_cast<ZozLayerElementArrayTemplate<float>*>(data->GetDirectArrayVoid(0))->Add(mesh == a ? 2.5f : 4.5f);
    }
    ZozSkin* skin = ZozSkin::Create(mScene, "skin");
    b->AddDeformer(skin);
    ZozCluster* cluster = ZozCluster::Create(mScene, "cluster");
    skin->AddCluster(cluster);
    cluster->AddControlPointIndex(1, 1.0);
    cluster->AddControlPointIndex(50, 1.0); // names no point of b
    ZozArray<ZozNode*> nodes;
    nodes.Add(a->GetNode(0));
    nodes.Add(b->GetNode(0));
    ZozGeometryConverter converter(mManager);
    ZozNode* node = converter.MergeMeshes(nodes, "merged", mScene);
    ASSERT_NE(node, nullptr);
    ZozMesh* merged = node->GetMesh();
    EXPECT_EQ(Corners(merged), (std::vector<int>{0, 1, -1, 3, 4, 5}));
    const ZozLayerElementArrayTemplate<bool>& seen = merged->GetElementVisibility(0)->GetDirectArray();
    ASSERT_EQ(seen.GetCount(), 2);
    EXPECT_FALSE(seen.GetAt(0));
    EXPECT_TRUE(seen.GetAt(1));
    const ZozLayerElementUserData* data = merged->GetElementUserData(0);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetArrayCount(0), 2);
    const auto* values = static_cast<const ZozLayerElementArrayTemplate<float>*>(data->GetDirectArrayVoid(0));
    EXPECT_EQ(values->GetAt(0), 2.5f);
    EXPECT_EQ(values->GetAt(1), 4.5f);
    auto* joined = static_cast<ZozSkin*>(merged->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_NE(joined, nullptr);
    ASSERT_EQ(joined->GetCluster(0)->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(joined->GetCluster(0)->GetControlPointIndices()[0], 4);
}

// The usable node comes first and the one without a mesh second, so a merge that built as it went
// would already have made objects. The equal object count shows that the inputs are checked before
// anything is created. An empty node list also gives null.
TEST_F(SplitMergeTest, MergeRefusesANodeWithoutMeshUpFront)
{
    ZozMesh* a = MakeMesh("a", 3, {{0, 1, 2}});
    ZozNode* empty = ZozNode::Create(mScene, "empty");
    ZozArray<ZozNode*> nodes;
    nodes.Add(a->GetNode(0));
    nodes.Add(empty);
    const int before = mManager->GetObjectCount();
    ZozGeometryConverter converter(mManager);
    EXPECT_EQ(converter.MergeMeshes(nodes, "merged", mScene), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), before);
    EXPECT_EQ(converter.MergeMeshes(ZozArray<ZozNode*>(), "merged", mScene), nullptr);
}

// ---- recentre and bad polygons

TEST_F(SplitMergeTest, RecenterMovesTheTreeUnderANewNode)
{
    // Mesh a spans x 10 to 12 once its node is moved, and b spans 0 to 2, so the box takes in both
    // nodes and their transforms.
    ZozMesh* a = MakeMesh("a", 3, {{0, 1, 2}});
    MakeMesh("b", 3, {{0, 1, 2}});
    a->GetNode(0)->LclTranslation.Set(ZozDouble3(10, 0, 0));
    ZozGeometryConverter converter(mManager);
    ZozNode* root = mScene->GetRootNode();
    // The second argument is a threshold. The centre is nowhere near 1e9 from the origin, so the
    // call returns false and the root must keep its two children; with 0.5 the move takes place.
    EXPECT_FALSE(converter.RecenterSceneToWorldCenter(mScene, 1e9));
    EXPECT_EQ(root->GetChildCount(false), 2);
    ASSERT_TRUE(converter.RecenterSceneToWorldCenter(mScene, 0.5));
    ASSERT_EQ(root->GetChildCount(false), 1);
    ZozNode* recentre = root->GetChild(0);
    EXPECT_STREQ(recentre->GetName(), "Re-center Root Node");
    ASSERT_EQ(recentre->GetChildCount(false), 2);
    EXPECT_STREQ(recentre->GetChild(0)->GetName(), "a");
    EXPECT_STREQ(recentre->GetChild(1)->GetName(), "b");
    // The box spans x 0..12 and y 0..4: its centre is (6, 2, 0).
    const ZozDouble3 t = recentre->LclTranslation.Get();
    EXPECT_DOUBLE_EQ(t[0], -6.0);
    EXPECT_DOUBLE_EQ(t[1], -2.0);
    EXPECT_FALSE(converter.RecenterSceneToWorldCenter(nullptr, 0));
}

// A polygon is bad when it has fewer than three corners or repeats a point, like {0,1} and
// {2,2,2}. A mesh left with no polygons is destroyed, while one with a good polygon left survives
// without the bad ones.
TEST_F(SplitMergeTest, BadPolygonsRemovedAndEmptyMeshesDestroyed)
{
    ZozMesh* bad = MakeMesh("bad", 3, {{0, 1}, {2, 2, 2}});
    ZozMesh* mixed = MakeMesh("mixed", 3, {{0, 1, 2}, {0, 1}});
    ZozMesh* good = MakeMesh("good", 3, {{0, 1, 2}});
    ZozNode* badNode = bad->GetNode(0);
    ZozNode* mixedNode = mixed->GetNode(0);
    // A deep chain under the good node: the walk must reach its end.
    ZozNode* parent = good->GetNode(0);
    for (int i = 0; i < 2000; ++i) {
        ZozNode* child = ZozNode::Create(mScene, "link");
        parent->AddChild(child);
        parent = child;
    }
    // Built by hand because MakeMesh would hang its node under the root rather than at the end of
    // the chain. Its only polygon has two corners, so the whole mesh must go.
    ZozMesh* deep = ZozMesh::Create(mScene, "");
    parent->SetNodeAttribute(deep);
    deep->InitControlPoints(2);
    deep->BeginPolygon();
    deep->AddPolygon(0);
    deep->AddPolygon(1);
    deep->EndPolygon();

    ZozArray<ZozNode*> nodes;
    nodes.Add(good->GetNode(0)); // emptied first
    ZozGeometryConverter converter(mManager);
    converter.RemoveBadPolygonsFromMeshes(mScene, &nodes);
    // The list holds just the nodes whose mesh was changed or destroyed, in the order of the walk.
    // The good node put in beforehand must be gone.
    ASSERT_EQ(nodes.GetCount(), 3);
    EXPECT_EQ(nodes[0], badNode);
    EXPECT_EQ(nodes[1], mixedNode);
    EXPECT_EQ(nodes[2], parent);
    // Goes through the node, since bad and deep point at destroyed meshes after the call and must
    // not be used.
    EXPECT_EQ(badNode->GetMesh(), nullptr);
    ASSERT_NE(mixedNode->GetMesh(), nullptr);
    EXPECT_EQ(mixedNode->GetMesh()->GetPolygonCount(), 1);
    EXPECT_EQ(parent->GetMesh(), nullptr);
    EXPECT_EQ(good->GetPolygonCount(), 1);
}

} // namespace
