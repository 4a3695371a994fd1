// Polygon removal: edge repair, the per-element steps by kind, mapping and reference, duplicated edges and bad
// polygons.
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

// Removes polygons and edges from small meshes and checks that the corners, edges and layer
// elements shrink together. A table of element kinds, mappings and reference modes is run through
// RemovePolygon, with array lengths set and read back through ElementCounts, which picks the
// concrete class for Fill or Counts. Other tests store distinct values, to show that the right
// entries go and not merely the right number. The last tests pin what makes a polygon bad: a
// repeated point, fewer than three corners, or an inner corner without a point.
typedef ZozLayerElement E;
typedef MeshTest ZozMeshRemoveTest;

// The counts of an element's two arrays, whatever its value type.
template <typename Element> void Counts(ZozLayerElement* element, int& direct, int& index)
{
    Element* typed = static_cast<Element*>(element);
    direct = typed->GetDirectArray().GetCount();
    index = typed->GetIndexArray().GetCount();
}

template <typename Element> void Fill(ZozLayerElement* element, int direct, int index)
{
    // Both arrays get a length whatever the reference mode, so a removal that shrinks the wrong
    // one shows up in the counts.
    Element* typed = static_cast<Element*>(element);
    typed->GetDirectArray().SetCount(direct);
    typed->GetIndexArray().SetCount(index);
}

// With fill set, direct and index are the lengths to write; otherwise they are overwritten with
// the lengths found. The type must match the one the element was created with, because the casts
// behind this are unchecked.
void ElementCounts(ZozLayerElement* element, E::EType type, bool fill, int& direct, int& index)
{
    switch (type) {
    case E::eNormal:
        fill ? Fill<ZozLayerElementNormal>(element, direct, index)
             : Counts<ZozLayerElementNormal>(element, direct, index);
        break;
    case E::eVisibility:
        fill ? Fill<ZozLayerElementVisibility>(element, direct, index)
             : Counts<ZozLayerElementVisibility>(element, direct, index);
        break;
    case E::eSmoothing:
        fill ? Fill<ZozLayerElementSmoothing>(element, direct, index)
             : Counts<ZozLayerElementSmoothing>(element, direct, index);
        break;
    case E::eEdgeCrease:
    case E::eVertexCrease:
        fill ? Fill<ZozLayerElementCrease>(element, direct, index)
             : Counts<ZozLayerElementCrease>(element, direct, index);
        break;
    case E::eHole:
        fill ? Fill<ZozLayerElementHole>(element, direct, index) : Counts<ZozLayerElementHole>(element, direct, index);
        break;
    case E::eVertexColor:
        fill ? Fill<ZozLayerElementVertexColor>(element, direct, index)
             : Counts<ZozLayerElementVertexColor>(element, direct, index);
        break;
    case E::eMaterial: {
        // The material's values are the node's materials: only its indices are counted here.
        ZozLayerElementMaterial* materials = static_cast<ZozLayerElementMaterial*>(element);
        if (fill)
            materials->GetIndexArray().SetCount(index);
        // Also runs when filling, so a material's direct length is 0 throughout and the caller
        // skips that comparison.
        direct = 0;
        index = materials->GetIndexArray().GetCount();
        break;
    }
    // Whatever has no case above is treated as a UV element, which fits the texture types in the
    // table. A further kind with another value class needs its own case.
    default:
        fill ? Fill<ZozLayerElementUV>(element, direct, index) : Counts<ZozLayerElementUV>(element, direct, index);
        break;
    }
}

TEST_F(ZozMeshRemoveTest, RemovingTheFirstTriangleRepairsTheEdges)
{
    mMesh->BuildMeshEdgeArray();
    // Leaves triangle 2, 1, 3. Edges 0-1 and 2-0 belonged to the first triangle alone and go with
    // it; the shared edge 1-2 survives by passing to the other triangle, which walks it as 2-1.
    EXPECT_EQ(mMesh->RemovePolygon(0), 0);
    ASSERT_EQ(mMesh->GetMeshEdgeCount(), 3);
    int expectedEnds[3][2] = {{2, 1}, {1, 3}, {3, 2}};
    for (int k = 0; k < 3; ++k) {
        int start = -1;
        int end = -1;
        mMesh->GetMeshEdgeVertices(k, start, end);
        EXPECT_EQ(start, expectedEnds[k][0]) << k;
        EXPECT_EQ(end, expectedEnds[k][1]) << k;
    }
    ASSERT_EQ(mMesh->GetPolygonVertexCount(), 3);
    EXPECT_EQ(mMesh->GetPolygonVertices()[0], 2);
    EXPECT_EQ(mMesh->GetPolygonVertices()[1], 1);
    EXPECT_EQ(mMesh->GetPolygonVertices()[2], 3);
    // The remaining polygon's start has moved from corner 3 to corner 0, in step with the
    // shortened corner array.
    EXPECT_EQ(mMesh->GetPolygonVertexIndex(0), 0);
    EXPECT_EQ(mMesh->RemovePolygon(1), -1);
    EXPECT_EQ(mMesh->GetPolygonCount(), 1);
}

TEST_F(ZozMeshRemoveTest, ElementStepsByKindMappingAndReference)
{
    // The last two fields are the lengths expected after removal. By-corner normals with direct
    // values go from 6 to 3 while the unused index array keeps 6; with eIndexToDirect the indices
    // drop to 3 and the 6 values stay, since indices may share values. Some rows expect no change:
    // by-edge normals keep 5 and by-polygon holes keep 2, whereas by-edge visibility drops to 3
    // unless its reference mode is eIndex.
    struct Case
    {
        E::EType type;
        E::EMappingMode mapping;
        E::EReferenceMode reference;
        int direct;
        int index;
    };
    // Before: by corner 6 values, by polygon 2, by edge 5, by point 4; edges 0 and 2 go with the polygon.
    const Case cases[] = {
        {E::eNormal, E::eByPolygonVertex, E::eDirect, 3, 6},
        {E::eNormal, E::eByPolygonVertex, E::eIndexToDirect, 6, 3},
        {E::eNormal, E::eByPolygon, E::eDirect, 1, 2},
        {E::eNormal, E::eByEdge, E::eDirect, 5, 5},
        {E::eVertexColor, E::eByPolygonVertex, E::eIndex, 6, 3},
        {E::eVisibility, E::eByEdge, E::eDirect, 3, 5},
        {E::eVisibility, E::eByEdge, E::eIndex, 5, 5},
        {E::eVisibility, E::eByEdge, E::eIndexToDirect, 5, 3},
        {E::eMaterial, E::eByPolygon, E::eIndexToDirect, 0, 1},
        {E::eMaterial, E::eByPolygonVertex, E::eIndexToDirect, 0, 3},
        {E::eSmoothing, E::eByPolygonVertex, E::eDirect, 6, 6},
        {E::eSmoothing, E::eByPolygon, E::eDirect, 1, 2},
        {E::eSmoothing, E::eByEdge, E::eDirect, 3, 5},
        {E::eEdgeCrease, E::eByEdge, E::eIndexToDirect, 5, 3},
        {E::eEdgeCrease, E::eByPolygon, E::eDirect, 2, 2},
        {E::eVertexCrease, E::eByControlPoint, E::eDirect, 4, 4},
        {E::eHole, E::eByPolygon, E::eDirect, 2, 2},
        {E::eTextureDiffuse, E::eByPolygonVertex, E::eDirect, 3, 6},
        {E::eTextureBump, E::eByPolygon, E::eIndexToDirect, 2, 1},
        {E::eTextureDiffuse, E::eByEdge, E::eDirect, 5, 5},
    };
    for (const Case& c : cases) {
        // Removal alters the mesh, so each row starts from a new one. The edges are built first so
        // that by-edge rows have edges to lose.
        ZozMesh* mesh = MakeTwoTriangles("rows");
        mesh->BuildMeshEdgeArray();
        // Relies on the enum's order: the table's texture types sit at eTextureDiffuse or later,
        // its other types before it.
        const bool isUV = c.type >= E::eTextureDiffuse;
        ZozLayerElement* element = mesh->GetLayer(0)->CreateLayerElementOfType(c.type, isUV);
        ASSERT_NE(element, nullptr) << c.type;
        element->SetMappingMode(c.mapping);
        element->SetReferenceMode(c.reference);
        // Full lengths for two triangles: 3 + 3 corners, 2 polygons, 5 edges because one is
        // shared, and 4 points.
        int before = c.mapping == E::eByPolygonVertex ? 6
                     : c.mapping == E::eByPolygon     ? 2
                     : c.mapping == E::eByEdge        ? 5
                                                      : 4;
        int direct = before;
        int index = before;
        ElementCounts(element, c.type, true, direct, index);
        ASSERT_EQ(mesh->RemovePolygon(0), 0);
        ElementCounts(element, c.type, false, direct, index);
        if (c.type != E::eMaterial) {
            EXPECT_EQ(direct, c.direct) << c.type << " " << c.mapping << " " << c.reference;
        }
        EXPECT_EQ(index, c.index) << c.type << " " << c.mapping << " " << c.reference;
    }
}

TEST_F(ZozMeshRemoveTest, NormalValuesOfTheRemainingCornersStay)
{
    ZozLayerElementNormal* normals = mMesh->CreateElementNormal();
    normals->SetMappingMode(E::eByPolygonVertex);
    // x carries the corner's old index. The removed triangle held corners 0 to 2, so 3, 4 and 5
    // must remain in that order.
    for (int i = 0; i < 6; ++i)
        normals->GetDirectArray().Add(ZozVector4(i, 0, 0, 1));
    mMesh->RemovePolygon(0);
    ASSERT_EQ(normals->GetDirectArray().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(normals->GetDirectArray().GetAt(i)[0], 3.0 + i);
}

TEST_F(ZozMeshRemoveTest, UserDataColumnsLoseTheEntries)
{
    ZozArray<ZozDataType> types;
    types.Add(ZozIntDT);
    types.Add(ZozStringDT);
    ZozArray<const char*> names;
    names.Add("a");
    names.Add("b");
    ZozLayerElementUserData* data = ZozLayerElementUserData::Create(mMesh, "data", 1, types, names);
    mMesh->GetLayer(0)->SetUserData(data);
    data->SetMappingMode(E::eByPolygonVertex);
    data->ResizeAllDirectArrays(6);
    // Column 0 was declared as ZozIntDT, which is what makes the cast to an int array valid.
    // Holding a reference lets the later counts follow the removal.
    auto& ints = *static_cast<ZozLayerElementArrayTemplate<int>*>(data->GetDirectArrayVoid(0));
    for (int i = 0; i < 6; ++i)
        ints.SetAt(i, i);
    mMesh->RemovePolygon(0);
    ASSERT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(ints.GetAt(0), 3);
    // Index 9 is past the three entries left, so the column stays as it is.
    data->RemoveFromAllDirectArrays(9);
    EXPECT_EQ(ints.GetCount(), 3);
}

TEST_F(ZozMeshRemoveTest, DuplicatedEdges)
{
    mMesh->BuildMeshEdgeArray();
    ZozLayerElementSmoothing* smoothing = mMesh->CreateElementSmoothing();
    smoothing->SetMappingMode(E::eByEdge);
    for (int i = 0; i < 5; ++i)
        smoothing->GetDirectArray().Add(i);
    ZozArray<int> listed;
    EXPECT_EQ(mMesh->RemoveDuplicatedEdges(listed), 0);
    // Edge 5 is one past the last of five edges. The whole list is refused with -1, so the valid
    // edge 1 stays too.
    listed.Add(1);
    listed.Add(5);
    EXPECT_EQ(mMesh->RemoveDuplicatedEdges(listed), -1);
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 5);
    // Swaps 5 for 3, so the list is 1, 3. Edges 0, 2 and 4 remain, and smoothing values 0, 2 and 4
    // with them.
    listed.RemoveLast();
    listed.Add(3);
    EXPECT_EQ(mMesh->RemoveDuplicatedEdges(listed), 2);
    EXPECT_EQ(mMesh->GetMeshEdgeCount(), 3);
    ASSERT_EQ(smoothing->GetDirectArray().GetCount(), 3);
    EXPECT_EQ(smoothing->GetDirectArray().GetAt(1), 2);
    EXPECT_EQ(smoothing->GetDirectArray().GetAt(2), 4);
}

TEST_F(ZozMeshRemoveTest, BadPolygons)
{
    ZozMesh* mesh = MakeMesh("bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                             {{0, 1, 2, 3}, {4, 5, 4}, {0, 1, 2}, {4, 5}, {0, -1, 2}, {1, 2, 3, 3}});
    // Polygon 1 repeats point 4, polygon 3 has two corners, polygon 4 has an inner corner without
    // a point and polygon 5 repeats point 3. Polygons 0 and 2 pass, although they share points
    // with each other.
    ZozArray<int> bad;
    EXPECT_TRUE(mesh->GetBadPolyIndices(bad, false));
    ASSERT_EQ(bad.GetCount(), 4);
    const int expected[4] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bad[i], expected[i]);
    EXPECT_TRUE(mesh->CheckSamePointTwice());
    EXPECT_EQ(mesh->RemoveBadPolygons(), 4);
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 3);
    EXPECT_FALSE(mesh->CheckSamePointTwice());

    // Its two points differ, yet it is reported: fewer than three corners is enough.
    ZozMesh* twoCorners = MakeMesh("two", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1}});
    EXPECT_TRUE(twoCorners->CheckSamePointTwice());
}

// Large polygons (compared sorted) and records that claim more corners than the mesh holds, as a lenient read may
// leave them: the same answers as the corner-by-corner search, without walking the claimed corners.
TEST_F(ZozMeshRemoveTest, BadPolygonsOfLargeAndDamagedRecords)
{
    struct Case
    {
        int mCorners; // corners stored, naming points 0, 1, 2, ...
        int mRepeat;  // a corner (>= 0) set to point 0 again, or -1
        int mNoPoint; // a corner (>= 0) set to -1, or -1
        int mClaimed; // the record's size
        bool mBad;
    };
    // A last corner without a point is tolerated, an inner one is not, whether it holds -1 or lies
    // past the array. With 40 corners stored, a claimed size of 41 leaves only corner 40
    // unresolved, and that is the last; a size of 42 makes corner 40 an inner one, so the polygon
    // is bad.
    const Case cases[] = {
        {40, -1, -1, 40, false},     // distinct
        {40, 39, -1, 40, true},      // the last corner repeats the first
        {40, -1, 39, 40, false},     // only the last corner names no point
        {40, -1, 20, 40, true},      // an inner corner names no point
        {40, -1, -1, 41, false},     // the last corner lies past the array
        {40, -1, -1, 42, true},      // an inner corner lies past the array
        {40, -1, -1, 1 << 30, true}, // a record far beyond the array
        {4, -1, -1, 5, false},       // small polygon, last corner past the array
        {4, -1, -1, 1 << 30, true},  // small record far beyond the array
    };
    for (const Case& c : cases) {
        ZozMesh* mesh = ZozMesh::Create(mManager, "large");
        mesh->InitControlPoints(c.mCorners);
        // Corners and record are appended separately, so that the record can claim a size
        // different from what is stored.
        int* corners = mesh->AppendPolygonVertices(c.mCorners);
        ASSERT_NE(corners, nullptr);
        for (int i = 0; i < c.mCorners; ++i)
            corners[i] = i;
        if (c.mRepeat >= 0)
            corners[c.mRepeat] = 0;
        if (c.mNoPoint >= 0)
            corners[c.mNoPoint] = -1;
        ZozMesh::PolygonDef* def = mesh->AppendPolygons(1);
        ASSERT_NE(def, nullptr);
        *def = ZozMesh::PolygonDef{0, c.mClaimed, -1};
        ZozArray<int> bad;
        // The mesh has a single record, so the result is the verdict on that polygon, and
        // CheckSamePointTwice has to agree.
        EXPECT_EQ(mesh->GetBadPolyIndices(bad, false), c.mBad)
            << c.mCorners << " corners, size " << c.mClaimed << ", repeat " << c.mRepeat << ", none " << c.mNoPoint;
        EXPECT_EQ(mesh->CheckSamePointTwice(), c.mBad);
    }
}

} // namespace
