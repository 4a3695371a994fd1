// Tangents and binormals: the triangle frame, fans, grouping over shared points, seams and handedness.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozlayer.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

// Gives small meshes known UVs, generates tangents and binormals, and compares the frames with
// vectors worked out by hand. MakeQuad maps by point and MakeTriangles by corner index, which lets
// a test decide which corners share a UV index; At then reads one corner's result from layer 0.
// Both builders generate normals before adding UVs, since the frames are built against them.
// Further tests cover overwriting, absent UV sets and corners without a valid point.
typedef ZozLayerElement E;

class ZozMeshTangentsTest : public MeshTest
{
protected:
    // The unit quad with per-point UVs from the positions: u = x (or 1 - x when mirrored), v = y.
    ZozMesh* MakeQuad(bool mirrored)
    {
        ZozMesh* quad = MakeMesh("quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
        quad->GenerateNormals(true);
        ZozLayerElementUV* uvs = quad->CreateElementUV("map");
        uvs->SetMappingMode(E::eByControlPoint);
        for (int i = 0; i < 4; ++i) {
            ZozVector4 point = quad->GetControlPointAt(i);
            // Mirrored, points 0 to 3 get u = 1, 0, 0, 1, so u runs against x while v still
            // follows y.
            uvs->GetDirectArray().Add(ZozVector2(mirrored ? 1 - point[0] : point[0], point[1]));
        }
        return quad;
    }

    // The two triangles of the fixture with UV indices per corner over the given values.
    ZozMesh* MakeTriangles(std::initializer_list<ZozVector2> values, std::initializer_list<int> indices)
    {
        ZozMesh* mesh = MakeTwoTriangles("triangles");
        mesh->GenerateNormals(true);
        ZozLayerElementUV* uvs = mesh->CreateElementUV("map");
        uvs->SetMappingMode(E::eByPolygonVertex);
        uvs->SetReferenceMode(E::eIndexToDirect);
        for (const ZozVector2& value : values)
            uvs->GetDirectArray().Add(value);
        for (int index : indices)
            uvs->GetIndexArray().Add(index);
        return mesh;
    }

    static ZozVector4 At(const ZozMesh* mesh, bool tangent, int corner)
    {
        const ZozLayer* layer = mesh->GetLayer(0);
        // The cast gives both arms of the conditional a common pointer type, which two different
        // element classes lack. The result is indexed directly by corner, so layer 0 must already
        // hold the element, with one value per corner.
        const ZozLayerElementTemplate<ZozVector4>* element =
            tangent ? static_cast<const ZozLayerElementTemplate<ZozVector4>*>(layer->GetTangents())
                    : layer->GetBinormals();
        return element->GetDirectArray().GetAt(corner);
    }
};

void ExpectVector(const ZozVector4& actual, double x, double y, double z, double w, int corner)
{
    EXPECT_NEAR(actual[0], x, 1e-9) << corner;
    EXPECT_NEAR(actual[1], y, 1e-9) << corner;
    EXPECT_NEAR(actual[2], z, 1e-9) << corner;
    EXPECT_NEAR(actual[3], w, 1e-9) << corner;
}

TEST_F(ZozMeshTangentsTest, QuadFramesAndTheirMirror)
{
    for (bool mirrored : {false, true}) {
        ZozMesh* quad = MakeQuad(mirrored);
        ASSERT_TRUE(quad->GenerateTangentsData("map"));
        const ZozLayerElementTangent* tangents = quad->GetLayer(0)->GetTangents();
        EXPECT_STREQ(tangents->GetName(), "map");
        ASSERT_EQ(tangents->GetDirectArray().GetCount(), 4);
        for (int c = 0; c < 4; ++c) {
            // w is the handedness, the sign of (normal x tangent) . binormal. Mirrored, (0, 0, 1)
            // x (-1, 0, 0) is (0, -1, 0), which against the binormal (0, 1, 0) gives -1.
            ExpectVector(At(quad, true, c), mirrored ? -1 : 1, 0, 0, mirrored ? -1 : 1, c);
            ExpectVector(At(quad, false, c), 0, 1, 0, 1, c);
        }
    }
}

TEST_F(ZozMeshTangentsTest, DegenerateMappingStaysFinite)
{
    ZozVector4 tangents[3];
    ZozVector4 binormals[3];
    const ZozVector4 positions[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    const ZozVector4 normals[3] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    // Equal UVs make the UV edges zero and their determinant too; dividing by it would give
    // infinities or NaN. No direction is expected, just finite numbers.
    const ZozVector2 uvs[3] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    ComputeTangentsForTriangle(tangents, binormals, positions, normals, uvs);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(tangents[i][k]));
            EXPECT_TRUE(std::isfinite(binormals[i][k]));
        }
}

TEST_F(ZozMeshTangentsTest, SharedCornersAverageUnlessSeamOrHandedness)
{
    // Triangle 2 maps u = 2x, v = x + y: corner 3 (point 2) meets corner 2 at the same UV (0, 1).
    const ZozVector2 sheared[] = {{0, 0}, {1, 0}, {0, 1}, {2, 1}, {2, 2}, {0, 1}};
    for (bool seam : {false, true}) {
        // Values 2 and 5 are both (0, 1), so the seam comes from the index alone: with index 5,
        // corner 3 is not averaged with corner 2 although point and UV agree.
        ZozMesh* mesh = MakeTriangles({sheared[0], sheared[1], sheared[2], sheared[3], sheared[4], sheared[5]},
                                      {0, 1, 2, seam ? 5 : 2, 3, 4});
        ASSERT_TRUE(mesh->GenerateTangentsData("map", true));
        EXPECT_EQ(At(mesh, true, 2) == At(mesh, true, 3), !seam);
        EXPECT_EQ(At(mesh, false, 2) == At(mesh, false, 3), !seam);
    }
    // Triangle 2 mirrors u = -x: opposite handedness at the shared point 2, averaged only when ignored.
    for (bool ignore : {false, true}) {
        // Corners 2 and 3 share UV index 2, so no seam parts them and handedness alone decides.
        ZozMesh* mesh = MakeTriangles({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {-1, 1}}, {0, 1, 2, 2, 3, 4});
        ASSERT_TRUE(mesh->GenerateTangentsData("map", true, ignore));
        EXPECT_EQ(At(mesh, true, 2) == At(mesh, true, 3), ignore);
        // When averaged, only equality is asked, because the opposite tangents (1, 0, 0) and (-1,
        // 0, 0) can cancel out.
        if (!ignore) {
            ExpectVector(At(mesh, true, 2), 1, 0, 0, 1, 2);
            ExpectVector(At(mesh, true, 3), -1, 0, 0, -1, 3);
        }
    }
}

TEST_F(ZozMeshTangentsTest, OverwriteLooksAtLayerZero)
{
    ZozMesh* quad = MakeQuad(false);
    ASSERT_TRUE(quad->GenerateTangentsData(0));
    quad->CreateLayer();
    ZozLayerElementUV* second =
        static_cast<ZozLayerElementUV*>(quad->GetLayer(1)->CreateLayerElementOfType(E::eTextureDiffuse, true));
    ASSERT_NE(second, nullptr);
    // Overwrite is off and layer 0 already has tangents, so the call succeeds without writing,
    // even though layer 1 has none.
    EXPECT_TRUE(quad->GenerateTangentsData(second, 1, false));
    EXPECT_EQ(quad->GetLayer(1)->GetTangents(), nullptr);
    // An index past the UV sets, an unknown name and a null element are reported as failures,
    // unlike the kept tangents above.
    EXPECT_FALSE(quad->GenerateTangentsData(5));
    EXPECT_FALSE(quad->GenerateTangentsData("none"));
    EXPECT_FALSE(quad->GenerateTangentsData(nullptr, 0));
}

TEST_F(ZozMeshTangentsTest, AllUVSets)
{
    ZozMesh* bare = ZozMesh::Create(mManager, "bare");
    EXPECT_FALSE(bare->GenerateTangentsDataForAllUVSets());
    mMesh->GenerateNormals(true);
    // This mesh was given normals but no UV set: that counts as success with nothing written,
    // whereas the bare mesh fails.
    EXPECT_TRUE(mMesh->GenerateTangentsDataForAllUVSets());
    EXPECT_EQ(mMesh->GetLayer(0)->GetTangents(), nullptr);
    ZozMesh* quad = MakeQuad(false);
    EXPECT_TRUE(quad->GenerateTangentsDataForAllUVSets(true));
    EXPECT_NE(quad->GetLayer(0)->GetTangents(), nullptr);
    // A negative control point refuses before anything is written.
    ZozMesh* damaged = MakeMesh("damaged", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, -1}});
    damaged->InitNormals(3);
    damaged->CreateElementUV("map");
    EXPECT_FALSE(damaged->GenerateTangentsData("map", true));
    EXPECT_EQ(damaged->GetLayer(0)->GetTangents(), nullptr);
    // Index 9 lies past the three points, yet generation succeeds: unlike a negative index, one
    // that is too large does not refuse the mesh.
    ZozMesh* outside = MakeMesh("outside", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 9}});
    outside->InitNormals(3);
    outside->CreateElementUV("map");
    EXPECT_TRUE(outside->GenerateTangentsData("map", true));
}

} // namespace
