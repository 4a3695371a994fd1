/*
 * Exercises a mesh's control points, bounding box, normals, typed layer elements, UV sets, copying
 * and binary content. Several tests start from the fixture's mesh, whose four control points and
 * two triangles explain the recurring counts: 4 for one value per control point, 6 for one per
 * triangle corner. Within a test each call builds on the state the previous one left, so
 * reordering calls changes the expected numbers. The two content tests share a helper that writes
 * a small mesh; one reads it back, the other cuts or patches its bytes at fixed offsets, so a
 * change of stream layout must be carried into those sizes and offsets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/geometry/mesh_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/geometry/zozlayer.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

typedef ZozLayerElement E;
typedef MeshTest ZozGeometryBaseTest;

// Unpacks the vector into a std::vector, which gtest can compare by value and print element by
// element when a check fails.
std::vector<double> Triple(const ZozDouble3& value)
{
    return {value[0], value[1], value[2]};
}

TEST_F(ZozGeometryBaseTest, PropertiesAndControlPoints)
{
    EXPECT_TRUE(mMesh->PrimaryVisibility.Get());
    EXPECT_TRUE(mMesh->CastShadows.Get());
    EXPECT_TRUE(mMesh->ReceiveShadows.Get());
    EXPECT_EQ(Triple(mMesh->BBoxMax.Get()), Triple(ZozDouble3(0, 0, 0)));
    EXPECT_STREQ(mMesh->ReceiveShadows.GetNameAsCStr(), "Receive Shadows");

    // Writing past the end grows the array: index 10 on a four-point mesh gives 11 points. The
    // gap, indices 4 to 9, is filled with points whose w is 0, which tells them apart from the
    // points stored with w 1.
    mMesh->SetControlPointAt(ZozVector4(5, 5, 5, 1), 10);
    ASSERT_EQ(mMesh->GetControlPointsCount(), 11);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(mMesh->GetControlPointAt(i).mData[3], 0.0) << i;
    EXPECT_EQ(mMesh->GetControlPointAt(10), ZozVector4(5, 5, 5));
    // Index 11 is one past the end; reading there yields a default vector and does not grow the
    // array.
    EXPECT_EQ(mMesh->GetControlPointAt(11), ZozVector4());
    // A negative index is ignored, so the count stays at 11.
    mMesh->SetControlPointAt(ZozVector4(1, 1, 1, 1), -1);
    EXPECT_EQ(mMesh->GetControlPointsCount(), 11);

    // Shrinking drops the tail, a negative count changes nothing, and growing again from 2 to 3
    // gives a slot with w 0, not the point that stood there before.
    mMesh->SetControlPointCount(2);
    EXPECT_EQ(mMesh->GetControlPointsCount(), 2);
    mMesh->SetControlPointCount(-1);
    EXPECT_EQ(mMesh->GetControlPointsCount(), 2);
    mMesh->SetControlPointCount(3);
    EXPECT_EQ(mMesh->GetControlPointAt(2).mData[3], 0.0);
    // With no points left the raw pointer is null, so callers must check it before indexing.
    mMesh->InitControlPoints(0);
    EXPECT_EQ(mMesh->GetControlPoints(), nullptr);
}

TEST_F(ZozGeometryBaseTest, ComputeBBoxIgnoresW)
{
    mMesh->InitControlPoints(2);
    // The per-axis extremes come from different points: minimum (-1, 2, 0) and maximum (1, 5, 3).
    // The second point's w of 7 would shift the result if x, y and z were divided by it.
    mMesh->SetControlPointAt(ZozVector4(1, 2, 3, 1), 0);
    mMesh->SetControlPointAt(ZozVector4(-1, 5, 0, 7), 1);
    mMesh->ComputeBBox();
    EXPECT_EQ(Triple(mMesh->BBoxMin.Get()), Triple(ZozDouble3(-1, 2, 0)));
    EXPECT_EQ(Triple(mMesh->BBoxMax.Get()), Triple(ZozDouble3(1, 5, 3)));
    mMesh->InitControlPoints(0);
    // Computing over an empty mesh resets the box to zero instead of leaving the previous extents.
    mMesh->ComputeBBox();
    EXPECT_EQ(Triple(mMesh->BBoxMin.Get()), Triple(ZozDouble3(0, 0, 0)));
}

TEST_F(ZozGeometryBaseTest, InitNormalsSwitchesMappingWithTheCount)
{
    // A count of 0 asks for one normal per control point, hence four values and control-point
    // mapping.
    mMesh->InitNormals(0);
    ZozLayerElementNormal* normals = mMesh->GetLayer(0)->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetMappingMode(), E::eByControlPoint);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 4);
    // Index mode and a stray index are planted so that the next call has something stale to reset.
    // Reinitialising with 6 must return to direct mode and empty the index array, or the old index
    // would be read against the new values.
    normals->SetReferenceMode(E::eIndexToDirect);
    normals->GetIndexArray().Add(3);
    mMesh->InitNormals(6);
    EXPECT_EQ(normals->GetMappingMode(), E::eByPolygonVertex);
    EXPECT_EQ(normals->GetReferenceMode(), E::eDirect);
    EXPECT_EQ(normals->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 6);

    ZozMesh* other = MakeTwoTriangles("other");
    // This overload takes its size from the other mesh: six normals, although the receiving mesh
    // has four control points.
    other->InitNormals(mMesh);
    ASSERT_NE(other->GetLayer(0)->GetNormals(), nullptr);
    EXPECT_EQ(other->GetLayer(0)->GetNormals()->GetDirectArray().GetCount(), 6);
    ZozLayerElementArrayTemplate<ZozVector4>* direct = nullptr;
    EXPECT_TRUE(other->GetNormals(&direct));
    // The caller gets the address of the layer's own array, not a copy, so writes through it
    // change the mesh.
    EXPECT_EQ(direct, &other->GetLayer(0)->GetNormals()->GetDirectArray());
    ZozLayerElementArrayTemplate<int>* indices = nullptr;
    // The normals are in direct mode, so there is no index array to hand out.
    EXPECT_FALSE(other->GetNormalsIndices(&indices));
    EXPECT_FALSE(other->GetNormals(nullptr));
    EXPECT_FALSE(other->GetTangents(&direct, 5));
    // A failed lookup clears the out pointer; without that the caller would go on using the
    // normals array found above.
    EXPECT_EQ(direct, nullptr);
}

TEST_F(ZozGeometryBaseTest, ControlPointNormalsReuseAnEqualNormalOnRequest)
{
    // Without a layer nothing is stored, not even the point.
    ZozMesh* bare = ZozMesh::Create(mManager, "bare");
    bare->SetControlPointAt(ZozVector4(9, 9, 9, 1), ZozVector4(0, 0, 1), 0, true);
    EXPECT_EQ(bare->GetControlPointsCount(), 0);

    mMesh->InitNormals(0);
    ZozLayerElementNormal* normals = mMesh->GetLayer(0)->GetNormals();
    normals->SetReferenceMode(E::eIndexToDirect);
    normals->GetDirectArray().Clear();
    // The flag asks for reuse of an equal normal. Point 0 stores value 0, point 1 stores value 1,
    // and point 3 finds value 0 again. Point 2 passes false, so its equal normal is appended as
    // value 2. That gives three values and the indices 0, 1, 2, 0.
    mMesh->SetControlPointNormalAt(ZozVector4(0, 0, 1), 0, true);
    mMesh->SetControlPointNormalAt(ZozVector4(0, 1, 0), 1, true);
    mMesh->SetControlPointNormalAt(ZozVector4(0, 0, 1), 3, true);
    mMesh->SetControlPointNormalAt(ZozVector4(0, 0, 1), 2, false);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 3);
    const int expected[4] = {0, 1, 2, 0};
    ASSERT_EQ(normals->GetIndexArray().GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(normals->GetIndexArray().GetAt(i), expected[i]) << i;

    // Index 5 lies beyond the four points, so the mesh grows. No stored normal equals (1, 0, 0),
    // so it becomes the fourth value, index 3.
    mMesh->SetControlPointAt(ZozVector4(9, 9, 9, 1), ZozVector4(1, 0, 0), 5, true);
    EXPECT_EQ(mMesh->GetControlPointAt(5), ZozVector4(9, 9, 9));
    EXPECT_EQ(normals->GetIndexArray().GetAt(5), 3);
}

TEST_F(ZozGeometryBaseTest, CreationFillsEveryLayerLackingTheKindElseAppends)
{
    // The fixture's polygons made layer 0.
    mMesh->CreateLayer();
    // Layer 1 already has normals and layer 0 does not, so the first creation fills layer 0. After
    // that no layer lacks them, and the second creation appends layer 2.
    mMesh->GetLayer(1)->CreateLayerElementOfType(E::eNormal);
    ZozLayerElementNormal* made = mMesh->CreateElementNormal();
    EXPECT_EQ(made, mMesh->GetLayer(0)->GetNormals());
    ZozLayerElementNormal* appended = mMesh->CreateElementNormal();
    EXPECT_EQ(mMesh->GetLayerCount(), 3);
    EXPECT_EQ(appended, mMesh->GetLayer(2)->GetNormals());
    EXPECT_EQ(mMesh->GetElementNormalCount(), 3);
    EXPECT_EQ(mMesh->GetElementNormal(2), appended);
    EXPECT_EQ(mMesh->GetElementNormal(3), nullptr);

    // A null result does not mean an unchanged mesh: the layer count still goes from 3 to 4.
    EXPECT_EQ(mMesh->CreateElementUserData(), nullptr);
    EXPECT_EQ(mMesh->GetLayerCount(), 4);

    // All four layers lack materials, so one call fills them all. The element returned is that of
    // the last layer, index 3.
    ZozLayerElementMaterial* material = mMesh->CreateElementMaterial();
    EXPECT_EQ(mMesh->GetElementMaterialCount(), 4);
    // The element is now shared by layers 0, 2 and 3. Removal clears the first layer holding it
    // and leaves the others, so a shared element needs one call per layer.
    mMesh->GetLayer(2)->SetMaterials(material);
    EXPECT_EQ(material, mMesh->GetLayer(3)->GetMaterials());
    mMesh->GetLayer(0)->SetMaterials(material);
    EXPECT_TRUE(mMesh->RemoveElementMaterial(material));
    EXPECT_EQ(mMesh->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(mMesh->GetLayer(2)->GetMaterials(), material);
    EXPECT_FALSE(mMesh->RemoveElementMaterial(nullptr));
}

TEST_F(ZozGeometryBaseTest, UVSetsVisitLayersThenChannels)
{
    EXPECT_EQ(mMesh->GetElementUV(0), nullptr);
    ZozLayerElementUV* diffuse = mMesh->CreateElementUV("map1", E::eTextureDiffuse);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(mMesh->GetLayer(0)->GetLayerElementOfType(E::eUV), diffuse);
    // Set names must be unique across channels, so the taken name is refused even for a free
    // channel.
    EXPECT_EQ(mMesh->CreateElementUV("map1", E::eTextureBump), nullptr);
    // The bump channel of layer 0 is free, so no layer is added; the second diffuse set finds that
    // channel taken and needs layer 1.
    ZozLayerElementUV* bump = mMesh->CreateElementUV("bump", E::eTextureBump);
    EXPECT_EQ(mMesh->GetLayerCount(), 1);
    ZozLayerElementUV* second = mMesh->CreateElementUV("map2", E::eTextureDiffuse);
    EXPECT_EQ(mMesh->GetLayerCount(), 2);
    EXPECT_EQ(mMesh->CreateElementUV("none", E::eNormal), nullptr);

    // With eUnknown the index runs over all channels of layer 0 before layer 1: map1, bump, map2.
    // With a given channel it counts sets of that channel alone, so map2 moves from index 2 to
    // index 1.
    EXPECT_EQ(mMesh->GetElementUV(2, E::eUnknown), second);
    EXPECT_EQ(mMesh->GetElementUV(1, E::eUnknown), bump);
    EXPECT_EQ(mMesh->GetElementUV(1, E::eTextureDiffuse), second);
    EXPECT_EQ(mMesh->GetElementUVCount(E::eUnknown), 3);
    EXPECT_EQ(mMesh->GetElementUVCount(E::eTextureBump), 1);
    EXPECT_EQ(mMesh->GetElementUV("map2"), second);
    ZozStringList names;
    // The leftover entry shows that the list is emptied first; otherwise the count would be 4.
    names.Add("stale");
    mMesh->GetUVSetNames(names);
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_STREQ(names.GetStringAt(1), "bump");

    EXPECT_TRUE(mMesh->RemoveElementUV(diffuse));
    EXPECT_EQ(mMesh->GetLayer(0)->GetLayerElementOfType(E::eUV), nullptr);
    EXPECT_FALSE(mMesh->RemoveElementUV(diffuse));
}

TEST_F(ZozGeometryBaseTest, CopyTakesPointsAndLayersFromTheSameClassOnly)
{
    mMesh->InitNormals(0);
    ZozMesh* copy = ZozMesh::Create(mManager, "copy");
    copy->Copy(*mMesh);
    EXPECT_EQ(copy->GetControlPointsCount(), 4);
    EXPECT_EQ(copy->GetControlPointAt(3), ZozVector4(1, 1, 0));
    EXPECT_EQ(copy->GetLayerCount(), 1);
    // Copying onto itself must keep the data, which clearing the destination before reading the
    // source would lose.
    copy->Copy(*copy);
    EXPECT_EQ(copy->GetControlPointsCount(), 4);
    copy->ContentClear();
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
    EXPECT_EQ(copy->GetLayerCount(), 0);
    // Four points of four doubles take 128 bytes, and the usage must exceed that because the mesh
    // holds more than its points.
    EXPECT_GT(mMesh->MemoryUsage(), 4 * 32);
}

// Two points and a layer holding one normal.
std::string TwoPointsOneNormalLayer(ZozManager* manager)
{
    ZozMesh* mesh = ZozMesh::Create(manager, "content");
    mesh->InitControlPoints(2);
    mesh->SetControlPointAt(ZozVector4(1, 2, 3, 4), 1);
    mesh->InitNormals(1);
    zudavi_test::MemoryStream stream;
    EXPECT_TRUE(mesh->ContentWriteTo(stream));
    return stream.mBytes;
}

TEST_F(ZozGeometryBaseTest, ContentRoundTrip)
{
    std::string bytes = TwoPointsOneNormalLayer(mManager);
    // The size adds up as 4 bytes of point count, 2 * 32 bytes of points, 4 bytes of layer count
    // at offset 68, and 287 bytes for a layer with one unnamed normal.
    EXPECT_EQ(bytes.size(), 359u);
    zudavi_test::MemoryStream stream(bytes);
    ZozMesh* read = ZozMesh::Create(mManager, "read");
    ASSERT_TRUE(read->ContentReadFrom(stream));
    EXPECT_EQ(read->GetControlPointsCount(), 2);
    EXPECT_EQ(read->GetControlPointAt(1).mData[3], 4.0);
    ASSERT_EQ(read->GetLayerCount(), 1);
    EXPECT_EQ(read->GetLayer(0)->GetNormals()->GetDirectArray().GetCount(), 1);
}

TEST_F(ZozGeometryBaseTest, ContentReadRefusesShortStreamsAndOversizedCounts)
{
    std::string bytes = TwoPointsOneNormalLayer(mManager);
    // Overwrites four bytes in a fresh copy, so the cases do not affect one another. Offset 0 is
    // the point count and offset 68 the layer count.
    auto withInt = [&](size_t offset, int32_t value) {
        std::string copy = bytes;
        copy.replace(offset, 4, reinterpret_cast<const char*>(&value), 4);
        return copy;
    };
    // Cutting at 40 bytes ends inside the second point. A count of 1 << 26 makes 2^31 bytes at 32
    // bytes a point, one more than a signed 32-bit size can hold. Two layers are announced where
    // bytes for one follow.
    const struct
    {
        const char* what;
        std::string input;
    } cases[] = {
        {"empty", std::string()},
        {"truncated points", bytes.substr(0, 40)},
        {"truncated layer", bytes.substr(0, bytes.size() - 1)},
        {"negative points", withInt(0, -1)},
        {"points past the stream", withInt(0, 1 << 26)},
        {"huge points", withInt(0, 0x7FFFFFFF)},
        {"negative layers", withInt(68, -5)},
        {"layers past the stream", withInt(68, 2)},
    };
    for (const auto& c : cases) {
        zudavi_test::MemoryStream stream(c.input);
        ZozMesh* read = ZozMesh::Create(mManager, "read");
        EXPECT_FALSE(read->ContentReadFrom(stream)) << c.what;
        // A refused read may keep points it had already read, but must not have grown the mesh to
        // the announced count.
        EXPECT_LE(read->GetControlPointsCount(), 2) << c.what;
        read->Destroy();
    }
}

} // namespace
