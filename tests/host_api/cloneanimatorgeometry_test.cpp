/*
 * Drives the builder's geometry calls and checks what they leave on the nodes: meshes, normals,
 * UVs, skeletons and skins. The fixture declares a body and a hips node; most tests first give the
 * body a two-triangle quad and then add layers or deformers to it. Calls with bad arguments are
 * judged by their printed line and by the scene staying as it was. The order of calls matters,
 * since normals, UVs and skins need a mesh to be there, and a bind pose must be made before the
 * skin that is to use it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "host_api/cloneanimator.h"
#include "host_api/tolvane.h"
#include "tests/support/time_state.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace {

using namespace zudavi;

// A quad split in two triangles: 4 points, (0, 1, 2) and (0, 2, 3).
std::vector<double> kQuadPoints = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
// Three corners per triangle, as indices into the four points above, where a point takes four
// doubles. Points 0 and 2 are shared by both triangles. With four points the highest valid index
// is 3, which the refusal cases build on.
std::vector<int> kQuadTriangles = {0, 1, 2, 0, 2, 3};

// Compares the translation part alone; rotation and scaling of the matrix are not looked at.
void ExpectTranslation(const ZozAMatrix& matrix, double x, double y, double z)
{
    ZozVector4 t = matrix.GetT();
    EXPECT_NEAR(t[0], x, 1e-9);
    EXPECT_NEAR(t[1], y, 1e-9);
    EXPECT_NEAR(t[2], z, 1e-9);
}

// Makes a builder with two nodes for a test. Building and destroying happen under a capture, which
// is closed again before the test body runs, so tests can open their own.
class CloneAnimatorGeometryTest : public zudavi_test::TimeStateTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TimeStateTest::SetUp();
        testing::internal::CaptureStdout();
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        // Neither node gets a mesh here. Tests rely on that: the body shows whether a refused call
        // made anything, and the hips stand for a node without a mesh.
        mBody = Declare("Body", 1, -1);
        mHips = Declare("Hips", 2, 2);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        // Destroyed before the base class's TearDown, so the builder is gone by the time that
        // runs.
        CloneAnimator_Destroy(mBuilder);
        testing::internal::GetCapturedStdout();
        zudavi_test::TimeStateTest::TearDown();
    }
    unsigned long long Declare(const char* name, int index, int type, unsigned long long parent = 0)
    {
        // Copied because the call takes a writable string. The returned id is how the tests name
        // the node from then on.
        std::string text = name;
        return CloneAnimator_SetNode(mBuilder, parent, text.data(), nullptr, index, type);
    }
    // The id must belong to a declared node, since the result of FindNode is used unchecked. A
    // node without a mesh is for the caller to check.
    ZozMesh* Mesh(unsigned long long id) const { return mBuilder->FindNode(id)->GetMesh(); }
    // The body as the two triangles of the quad.
    void Triangles()
    {
        CloneAnimator_CreateTriangleMeshAtNode(mBuilder, 4, kQuadPoints.data(), 2, kQuadTriangles.data(), mBody);
    }

    CloneAnimator* mBuilder = nullptr;
    unsigned long long mBody = 0;
    unsigned long long mHips = 0;
};

TEST_F(CloneAnimatorGeometryTest, MeshesTakeTheirPointsAndPolygons)
{
    Triangles();
    ZozMesh* mesh = Mesh(mBody);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "Body_Mesh");
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    // Point 2 is read from doubles 8 to 11 of the array.
    EXPECT_EQ(mesh->GetControlPointAt(2), ZozVector4(1, 1, 0, 1));
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 3);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 6);
    // Corner 2 of the second triangle is the sixth entry of the index array, 1 * 3 + 2 = 5, which
    // holds 3.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 3);
    EXPECT_EQ(mesh->GetLayerCount(), 1);

    // Sizes 4 and 3 read seven vertices in one pass; a polygon may have no corner.
    std::vector<double> points(5 * 4, 1.0);
    // The polygons start at corners 0, 4 and 4: the empty one takes nothing from the vertex array,
    // so the last reads entries 4 to 6.
    std::vector<int> sizes = {4, 0, 3};
    std::vector<int> vertices = {0, 1, 2, 3, 4, 3, 2};
    CloneAnimator_CreatePolygonMeshAtNode(mBuilder, 5, points.data(), 3, sizes.data(), vertices.data(), mBody);
    // Fetched again rather than reusing the earlier pointer, which the second create call need not
    // have kept valid.
    mesh = Mesh(mBody);
    EXPECT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 7);
    EXPECT_EQ(mesh->GetPolygonSize(1), 0);
    // The start of the last polygon, 4 + 0. The vertex stored there also happens to be point 4,
    // the last of the five.
    EXPECT_EQ(mesh->GetPolygonVertexIndex(2), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(2, 0), 4);
}

// Feeds the mesh call counts, sizes and indices that do not fit the arrays. A refusal has to print
// a single line and leave the body without any attribute, which is why this test never calls
// Triangles.
TEST_F(CloneAnimatorGeometryTest, MeshCallsOutsideTheirArraysAreRefused)
{
    std::vector<int> sizes = {3, -1};
    // Index 4 is one past the last of the four points.
    std::vector<int> outside = {0, 1, 4};
    struct Case
    {
        const char* mWhat;
        int mPoints;
        const double* mPointArray;
        int mPolygons;
        const int* mSizes;
        const int* mVertices;
        unsigned long long mNode;
        const char* mLine; // null: any one refusal line
    };
    const Case kCases[] = {
        {"unknown node", 4, kQuadPoints.data(), 1, nullptr, kQuadTriangles.data(), 999,
         "Cannot find mesh node with given node name\n"},
        {"negative points", -1, kQuadPoints.data(), 1, nullptr, kQuadTriangles.data(), mBody, nullptr},
        {"null points", 4, nullptr, 1, nullptr, kQuadTriangles.data(), mBody, nullptr},
        {"negative polygons", 4, kQuadPoints.data(), -2, nullptr, kQuadTriangles.data(), mBody, nullptr},
        {"null vertices", 4, kQuadPoints.data(), 1, nullptr, nullptr, mBody, nullptr},
        {"vertex past the points", 4, kQuadPoints.data(), 1, nullptr, outside.data(), mBody, nullptr},
        {"null sizes", 4, kQuadPoints.data(), 1, nullptr, kQuadTriangles.data(), mBody, nullptr},
        {"negative size", 4, kQuadPoints.data(), 2, sizes.data(), kQuadTriangles.data(), mBody, nullptr},
    };
    // The method is called directly so that a case can choose the last argument: 3 for a fixed
    // polygon size, 0 when the sizes come from the array.
    for (const Case& c : kCases) {
        testing::internal::CaptureStdout();
        // The first five go through the triangle form, the sized ones through the polygon form.
        if (c.mSizes || std::string(c.mWhat) == "null sizes")
            mBuilder->CreatePolygonMeshAtNode(c.mPoints, c.mPointArray, c.mPolygons, c.mSizes, c.mVertices, c.mNode, 0);
        else
            mBuilder->CreatePolygonMeshAtNode(c.mPoints, c.mPointArray, c.mPolygons, nullptr, c.mVertices, c.mNode, 3);
        std::string printed = testing::internal::GetCapturedStdout();
        // A case with its own line must match it in full; for the others the output only has to
        // start with the method's error prefix.
        if (c.mLine)
            EXPECT_EQ(printed, c.mLine) << c.mWhat;
        else
            EXPECT_EQ(printed.find("ERROR: CloneAnimator::CreatePolygonMeshAtNode "), 0u) << c.mWhat << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.mWhat;
        // Still null after each case, so the refusal came before a mesh was put on the node.
        EXPECT_EQ(mBuilder->FindNode(mBody)->GetNodeAttribute(), nullptr) << c.mWhat;
    }
}

TEST_F(CloneAnimatorGeometryTest, NormalsFollowTheirModes)
{
    Triangles();
    // Two normals of four doubles each: (0, 0, 1, 1) and (0, 0, -1, 1).
    std::vector<double> normals = {0, 0, 1, 1, 0, 0, -1, 1};
    // One entry per triangle corner: the first triangle uses normal 0 at its three corners, the
    // second uses normal 1.
    std::vector<int> indices = {0, 0, 0, 1, 1, 1};
    CloneAnimator_AppendNormalsToMeshAtNode(mBuilder, mBody, 2, 2, 2, normals.data(), indices.data());
    ZozLayerElementNormal* element = Mesh(mBody)->GetElementNormal(0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), ZozLayerElement::eByPolygonVertex);
    EXPECT_EQ(element->GetReferenceMode(), ZozLayerElement::eIndexToDirect);
    EXPECT_EQ(element->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(element->GetDirectArray().GetAt(1), ZozVector4(0, 0, -1, 1));
    ASSERT_EQ(element->GetIndexArray().GetCount(), 6);
    // Entry 3 is the first corner of the second triangle, where the index changes from 0 to 1.
    EXPECT_EQ(element->GetIndexArray().GetAt(3), 1);

    // Direct by control point reads no index: a null index array is fine.
    std::vector<double> four(16, 0.5);
    CloneAnimator_AppendNormalsToMeshAtNode(mBuilder, mBody, 1, 0, 4, four.data(), nullptr);
    // The second call refilled the existing element instead of adding one, so the pointer taken
    // above is still the one to check.
    EXPECT_EQ(Mesh(mBody)->GetElementNormalCount(), 1);
    EXPECT_EQ(element->GetReferenceMode(), ZozLayerElement::eDirect);
    EXPECT_EQ(element->GetDirectArray().GetCount(), 4);

    // The last index is 2, while the cases pass a count of two normals, so 1 is the highest
    // allowed.
    std::vector<int> outside = {0, 0, 0, 1, 1, 2};
    struct Case
    {
        unsigned long long mNode;
        int mMapping, mReference, mCount;
        const int* mIndices;
        const char* mLine; // null: a refusal line of the method
    };
    // Mapping 0 is the one case that must pass without a word, hence the empty line. The last five
    // are refused for an index past the normals, a missing index array, a negative count, and a
    // mapping and a reference value outside the known modes.
    const Case kCases[] = {
        {mBody, 5, 0, 2, nullptr, "eAllSame is currently not supported\n"},
        {mBody, 0, 0, 2, nullptr, ""},
        {999, 2, 0, 2, nullptr, "Cannot find mesh node with given node name\n"},
        {mHips, 2, 0, 2, nullptr, "Given node does not contain a mesh attribute\n"},
        {mBody, 2, 2, 2, outside.data(), nullptr},
        {mBody, 2, 2, 2, nullptr, nullptr},
        {mBody, 2, 0, -1, nullptr, nullptr},
        {mBody, 9, 0, 2, nullptr, nullptr},
        {mBody, 2, 7, 2, nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        testing::internal::CaptureStdout();
        // The cast is there because the call takes a writable index array while the cases hold
        // const pointers.
        CloneAnimator_AppendNormalsToMeshAtNode(mBuilder, c.mNode, c.mMapping, c.mReference, c.mCount, normals.data(),
                                                const_cast<int*>(c.mIndices));
        std::string printed = testing::internal::GetCapturedStdout();
        if (c.mLine)
            EXPECT_EQ(printed, c.mLine) << c.mMapping << " " << c.mReference;
        else
            EXPECT_EQ(printed.find("ERROR: CloneAnimator::AppendNormalsToMeshAtNode "), 0u) << printed;
        // Checked after every case: the element keeps the four direct normals set before the loop,
        // so a refused call changed neither its mode nor its values.
        EXPECT_EQ(element->GetReferenceMode(), ZozLayerElement::eDirect);
        EXPECT_EQ(element->GetDirectArray().GetCount(), 4);
    }
}

TEST_F(CloneAnimatorGeometryTest, UVsFillOneDiffuseSet)
{
    Triangles();
    std::vector<double> uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<int> indices = {0, 1, 2, 0, 2, 3};
    CloneAnimator_AppendUVToMeshAtNode(mBuilder, mBody, 2, 2, 4, uvs.data(), indices.data());
    ZozMesh* mesh = Mesh(mBody);
    ZozLayerElementUV* element = mesh->GetElementUV("DiffuseUV");
    ASSERT_NE(element, nullptr);
    // The set can be reached by its name and as the diffuse texture's first set, and both ways
    // lead to the same element.
    EXPECT_EQ(mesh->GetElementUV(0, ZozLayerElement::eTextureDiffuse), element);
    EXPECT_EQ(element->GetIndexArray().GetCount(), 6);
    // A UV takes two doubles, so UV 2 is read from entries 4 and 5.
    EXPECT_EQ(element->GetDirectArray().GetAt(2), ZozVector2(1, 1));

    // A second call refills the set; the mesh keeps one.
    std::vector<double> two = {0.25, 0.5, 0.75, 1.0, 0, 0, 0, 0};
    CloneAnimator_AppendUVToMeshAtNode(mBuilder, mBody, 1, 0, 4, two.data(), nullptr);
    EXPECT_EQ(mesh->GetElementUVCount(), 1);
    EXPECT_EQ(element->GetMappingMode(), ZozLayerElement::eByControlPoint);
    // The first pair of the refill. The refused calls below pass an array starting with (0, 0), so
    // finding (0.25, 0.5) again at the end shows that they wrote nothing.
    EXPECT_EQ(element->GetDirectArray().GetAt(0), ZozVector2(0.25, 0.5));

    testing::internal::CaptureStdout();
    CloneAnimator_AppendUVToMeshAtNode(mBuilder, mBody, 3, 0, 4, uvs.data(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AppendUVsToMeshAtNode only supports eByControlPoint and eByPolygonVertex as mapping modes\n");
    // Index 4 is one past the last of the four UVs.
    std::vector<int> outside = {0, 1, 2, 0, 2, 4};
    testing::internal::CaptureStdout();
    CloneAnimator_AppendUVToMeshAtNode(mBuilder, mBody, 2, 2, 4, uvs.data(), outside.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ERROR: CloneAnimator::AppendUVsToMeshAtNode "), 0u);
    EXPECT_EQ(element->GetDirectArray().GetAt(0), ZozVector2(0.25, 0.5));
}

// The type decides which property takes the number: type 1 writes LimbLength, type 2 writes Size.
TEST_F(CloneAnimatorGeometryTest, SkeletonsTakeLengthOrSize)
{
    CloneAnimator_SetSkeletonAtNode(mBuilder, mHips, 1, 12.5);
    ZozSkeleton* skeleton = mBuilder->FindNode(mHips)->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_STREQ(skeleton->GetName(), "Hips_Skele");
    EXPECT_EQ(skeleton->GetSkeletonType(), ZozSkeleton::eLimb);
    EXPECT_EQ(skeleton->LimbLength.Get(), 12.5);
    CloneAnimator_SetSkeletonAtNode(mBuilder, mHips, 2, 3.0);
    // The second call changes the skeleton already on the node, and the length of 12.5 set before
    // is left alone.
    EXPECT_EQ(mBuilder->FindNode(mHips)->GetSkeleton(), skeleton);
    EXPECT_EQ(skeleton->Size.Get(), 3.0);
    EXPECT_EQ(skeleton->LimbLength.Get(), 12.5);
    testing::internal::CaptureStdout();
    CloneAnimator_SetSkeletonAtNode(mBuilder, 999, 1, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node does not exist for skeleton\n");
}

TEST_F(CloneAnimatorGeometryTest, SkinsSkipUnknownBonesAndPairsOutsideThePoints)
{
    Triangles();
    // A sits under the hips and B under A. Neither parent is moved, so B's own translation (1, 2,
    // 3) is also its place in the scene.
    unsigned long long a = Declare("A", 3, 2, mHips);
    unsigned long long b = Declare("B", 4, 2, a);
    double t[3] = {1, 2, 3}, s[3] = {1, 1, 1};
    CloneAnimator_SetNodeTransform(mBuilder, b, t, nullptr, s);
    std::vector<unsigned long long> bones = {a, 999, b};
    std::vector<int> counts = {2, 3, 2};
    // The pairs of the three bones lie one after another, starting at 0, 2 and 5. The unknown
    // bone's three pairs must be stepped over, or B would read the wrong ones.
    std::vector<int> indices = {0, 1, 2, 3, 0, 3, 4};
    std::vector<double> weights = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    testing::internal::CaptureStdout();
    CloneAnimator_AppendSkinningToMeshAtNode(mBuilder, mBody, 3, bones.data(), nullptr, counts.data(), indices.data(),
                                             weights.data());
    // Two lines are expected: no bind pose was made for this mesh, and id 999 names no node.
    // Neither stops the call.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[AppendSkinningToMeshAtNode] There is no stored bind pose for the given mesh node " +
                  std::to_string(mBody) + "\nCannot find bone node with given node name\n");
    ZozMesh* mesh = Mesh(mBody);
    ASSERT_EQ(mesh->GetDeformerCount(), 1);
    ZozSkin* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0));
    EXPECT_STREQ(skin->GetName(), "Body_Skin");
    // Three bones were given, but the unknown one leaves no cluster behind.
    ASSERT_EQ(skin->GetClusterCount(), 2);
    ZozCluster* first = skin->GetCluster(0);
    ZozCluster* second = skin->GetCluster(1);
    EXPECT_STREQ(first->GetName(), "ABoneWeightCluster");
    EXPECT_EQ(first->GetLink(), mBuilder->FindNode(a));
    EXPECT_EQ(first->GetLinkMode(), ZozCluster::eNormalize);
    ASSERT_EQ(first->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(first->GetControlPointIndices()[1], 1);
    EXPECT_EQ(first->GetControlPointWeights()[1], 0.2);
    // B's pairs are the sixth and seventh; the seventh names no point of the mesh.
    ASSERT_EQ(second->GetControlPointIndicesCount(), 1);
    // B's kept pair is entry 5 of the arrays: point 3 with weight 0.6. Its other pair names point
    // 4, past the last point, and is dropped.
    EXPECT_EQ(second->GetControlPointIndices()[0], 3);
    EXPECT_EQ(second->GetControlPointWeights()[0], 0.6);
    // With no bind pose stored, the link matrix comes from where the bone stands now.
    ZozAMatrix link;
    second->GetTransformLinkMatrix(link);
    ExpectTranslation(link, 1, 2, 3);

    // Counts the arrays cannot hold are refused before anything is made.
    std::vector<int> negative = {2, -1, 1};
    const struct
    {
        int mBones;
        const int* mCounts;
        const int* mIndices;
    } kRefused[] = {{-1, counts.data(), indices.data()},
                    {3, nullptr, indices.data()},
                    {3, negative.data(), indices.data()},
                    {3, counts.data(), nullptr}};
    // The skin made above must stay the only deformer, which shows that a refused call adds
    // nothing before it finds the fault.
    for (const auto& c : kRefused) {
        testing::internal::CaptureStdout();
        mBuilder->AppendSkinningToMeshAtNode(mBody, c.mBones, bones.data(), nullptr, c.mCounts, c.mIndices,
                                             weights.data());
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("ERROR: CloneAnimator::AppendSkinningToMeshAtNode "), 0u);
        EXPECT_EQ(mesh->GetDeformerCount(), 1);
    }
    testing::internal::CaptureStdout();
    // The hips carry no mesh, and that is what gets reported, even with no bones and null arrays.
    CloneAnimator_AppendSkinningToMeshAtNode(mBuilder, mHips, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Given node does not contain a mesh attribute\n");
}

TEST_F(CloneAnimatorGeometryTest, SkinsReadTheBindPose)
{
    Triangles();
    double t[3] = {1, 2, 3}, s[3] = {1, 1, 1};
    CloneAnimator_SetNodeTransform(mBuilder, mHips, t, nullptr, s);
    // Records the hips at (1, 2, 3) and the body at the origin. Without a pose the matrices
    // checked below would mean nothing, so a failure stops the test.
    ASSERT_TRUE(CloneAnimator_CreateBindPoseForMesh(mBuilder, mBody, 1, &mHips));
    // Moved after the bind: the skin still takes the pose's matrices.
    double moved[3] = {7, 7, 7};
    CloneAnimator_SetNodeTransform(mBuilder, mHips, moved, nullptr, s);
    CloneAnimator_SetNodeTransform(mBuilder, mBody, moved, nullptr, s);
    int count = 1, index = 0;
    double weight = 1.0;
    testing::internal::CaptureStdout();
    CloneAnimator_AppendSkinningToMeshAtNode(mBuilder, mBody, 1, &mHips, nullptr, &count, &index, &weight);
    // Silence shows that the stored pose was found; without one the call prints a line, as the
    // previous test expects.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ZozCluster* cluster = static_cast<ZozSkin*>(Mesh(mBody)->GetDeformer(0))->GetCluster(0);
    ZozAMatrix link, transform;
    cluster->GetTransformLinkMatrix(link);
    cluster->GetTransformMatrix(transform);
    // The hips where they were bound, not at (7, 7, 7) where they stand now.
    ExpectTranslation(link, 1, 2, 3);
    // The body was bound before it was ever moved, so its matrix has no translation.
    ExpectTranslation(transform, 0, 0, 0);
}

} // namespace
