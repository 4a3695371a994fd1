/*
 * Checks the C functions on a mesh handle against a cube whose points, normals, UV sets,
 * materials, smoothing and skin are known beforehand, and against a small damaged mesh built by
 * hand. The fixture supplies the scene handle mHandle and the mesh wrapper mMesh; results are
 * compared with literals or with the engine mesh behind the wrapper. Output buffers are filled
 * with guard values first, so a write past the end, or a write by a call that should refuse,
 * becomes visible. Printed captures stdout, because the exact error text, including whether it
 * ends in a newline, is part of what callers get.
 */
#include "host_api/exposemesh.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host_api/exposegeometryelementuv.h"
#include "host_api/exposelayer.h"
#include "host_api/exposelayerelementmaterial.h"
#include "host_api/exposenode.h"
#include "tests/host_api/hostmesh_fixture.h"
#include "zudavi/geometry/zozlayerelement.h"

namespace {

using namespace zudavi;
using namespace hostmesh_test;

// Gives the shared fixture a suite name of its own: TEST_F takes both the fixture class and the
// reported suite name from this one identifier.
typedef HostMeshTest ExposeMeshCube;

TEST_F(ExposeMeshCube, CountsAndTheWholeCopyOfACube)
{
    // A cube has 8 points and 6 faces of 4 corners, hence 6 * 4 = 24 polygon vertices. Two pairs
    // of functions report the same number here, but they differ on an empty handle: one of each
    // pair then gives 0, the other -1.
    EXPECT_EQ(ExposeMesh_GetNumberOfControlPoints(mMesh), 8);
    EXPECT_EQ(ExposeMesh_GetControlPoints(mMesh), 8);
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygons(mMesh), 6);
    EXPECT_EQ(ExposeMesh_GetNumberOfPolygonsVertices(mMesh), 24);
    EXPECT_EQ(ExposeMesh_GetPolygonVertexCount(mMesh), 24);
    EXPECT_GE(ExposeMesh_GetLayerCount(mMesh), 1);
    EXPECT_EQ(ExposeMesh_GetPolygonVertex(mMesh, 3, 2), kCubeFaces[3][2]);
    // Polygon 6 is one past the last face and corner 4 one past the last corner of a quad; both
    // give -1, which cannot be mistaken for a control point index.
    EXPECT_EQ(ExposeMesh_GetPolygonVertex(mMesh, 6, 0), -1);
    EXPECT_EQ(ExposeMesh_GetPolygonVertex(mMesh, 0, 4), -1);
    EXPECT_EQ(ExposeMesh_GetPolygonSize(mMesh, 5), 4);
    EXPECT_EQ(ExposeMesh_GetPolygonSize(mMesh, -1), -1);

    // The caller sizes the buffers: 8 points * 4 doubles = 32, one size for each polygon, one
    // index for each corner. GuardsFrom later checks that the elements from the given position on
    // still hold the guard value.
    std::vector<double> points = Guarded<double>(32, kGuard);
    std::vector<int> sizes = Guarded<int>(6, kIntGuard);
    std::vector<int> vertices = Guarded<int>(24, kIntGuard);
    EXPECT_EQ(
        Printed([&] { ExposeMesh_CopyMeshInformationToBuffers(mMesh, points.data(), sizes.data(), vertices.data()); }),
        "");
    // X, Y, Z as built; W as the loaded mesh stores it (the file carries three values a point).
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the point's index are its X, Y and Z: point 6 is binary 110, so it
        // lies at (0, 1, 1).
        const double expected[4] = {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1),
                                    mMesh->GetZozMesh()->GetControlPointAt(i)[3]};
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(points[size_t(4 * i + c)], expected[c]) << i << "," << c;
    }
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(sizes[size_t(p)], 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(vertices[size_t(4 * p + k)], kCubeFaces[p][k]);
    }
    EXPECT_TRUE(GuardsFrom(points, 32, kGuard) && GuardsFrom(sizes, 6, kIntGuard) &&
                GuardsFrom(vertices, 24, kIntGuard));

    // Without a sizes buffer the other two are still written.
    std::vector<double> points2 = Guarded<double>(32, kGuard);
    // There is no guarded sizes buffer in this round, as null is passed for it. Points and corners
    // are compared with the first copy, which was checked against the cube above.
    std::vector<int> vertices2 = Guarded<int>(24, kIntGuard);
    ExposeMesh_CopyMeshInformationToBuffers(mMesh, points2.data(), nullptr, vertices2.data());
    EXPECT_EQ(std::vector<double>(points2.begin(), points2.begin() + 32),
              std::vector<double>(points.begin(), points.begin() + 32));
    EXPECT_EQ(std::vector<int>(vertices2.begin(), vertices2.begin() + 24),
              std::vector<int>(vertices.begin(), vertices.begin() + 24));
    EXPECT_TRUE(GuardsFrom(points2, 32, kGuard) && GuardsFrom(vertices2, 24, kIntGuard));

    // A missing buffer that has something to receive: one line, nothing written anywhere.
    std::vector<int> untouched = Guarded<int>(24, kIntGuard);
    EXPECT_EQ(Printed([&] { ExposeMesh_CopyMeshInformationToBuffers(mMesh, nullptr, nullptr, untouched.data()); }),
              "ERROR: ExposeMesh::CopyMeshInformationToBuffers buffer is null\n");
    // Checking from element 0 covers the whole buffer: the valid corner buffer must not be filled
    // before the null points buffer is noticed.
    EXPECT_TRUE(GuardsFrom(untouched, 0, kIntGuard));
}

TEST_F(ExposeMeshCube, NormalsByPolygonVertexWithTheirIndicesOnlyWhenIndexed)
{
    // Each face has one normal shared by its four corners, so 6 normals are stored while 24
    // references, one for each corner, point at them.
    EXPECT_EQ(ExposeMesh_GetNumberOfNormals(mMesh), 6);
    EXPECT_EQ(ExposeMesh_GetNumberOfNormalReferences(mMesh), 24);
    EXPECT_EQ(ExposeMesh_GetNormalMappingMode(mMesh), 2);
    EXPECT_EQ(ExposeMesh_GetNormalReferenceMode(mMesh), 2);
    // Each normal takes four doubles, so 6 * 4 = 24. Element 2 is therefore the Z of normal 0, and
    // element 20 = 5 * 4 + 0 is the X of normal 5.
    std::vector<double> normals = Guarded<double>(24, kGuard);
    std::vector<int> indices = Guarded<int>(24, kIntGuard);
    ExposeMesh_CopyNormalsToBuffer(mMesh, normals.data(), indices.data());
    EXPECT_EQ(normals[2], -1.0); // the first face looks down Z
    EXPECT_EQ(normals[20], 1.0); // the last one along X
    // Corners are numbered face by face, so corner i belongs to face i / 4: corners 8 to 11 all
    // refer to normal 2.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(indices[size_t(i)], i / 4);
    EXPECT_TRUE(GuardsFrom(normals, 24, kGuard) && GuardsFrom(indices, 24, kIntGuard));

    // Direct: no references, the index buffer is left alone (and may be null).
    ZozLayerElementNormal* element = mMesh->GetZozMesh()->GetElementNormal(0);
    // Changes the mode on the engine's element behind the wrapper. The wrapper must read the mode
    // afresh on the next call, or it would still report 24 references.
    element->SetReferenceMode(ZozLayerElement::eDirect);
    EXPECT_EQ(ExposeMesh_GetNumberOfNormalReferences(mMesh), 0);
    std::vector<int> spare = Guarded<int>(24, kIntGuard);
    ExposeMesh_CopyNormalsToBuffer(mMesh, normals.data(), spare.data());
    EXPECT_EQ(Printed([&] { ExposeMesh_CopyNormalsToBuffer(mMesh, normals.data(), nullptr); }), "");
    EXPECT_TRUE(GuardsFrom(spare, 0, kIntGuard));

    // Mapping none: counted, but nothing written and nothing said.
    element->SetMappingMode(ZozLayerElement::eNone);
    EXPECT_EQ(ExposeMesh_GetNumberOfNormals(mMesh), 6);
    std::vector<double> none = Guarded<double>(24, kGuard);
    // The index buffer is null here as well, and the call must still stay silent.
    EXPECT_EQ(Printed([&] { ExposeMesh_CopyNormalsToBuffer(mMesh, none.data(), nullptr); }), "");
    EXPECT_TRUE(GuardsFrom(none, 0, kGuard));
}

TEST_F(ExposeMeshCube, TwoClustersOfOneSkin)
{
    EXPECT_EQ(ExposeMesh_GetNumberOfSkinDerformers(mMesh), 1);
    EXPECT_EQ(ExposeMesh_GetNumberOfClusters(mMesh, 0), 2);
    // Skin index 1 is one past the only skin. The expectation on the result sits inside the
    // captured call, so the 0 and the printed line are checked from the same call.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetNumberOfClusters(mMesh, 1), 0); }),
              "ERROR: ExposeMesh::GetNumberOfClusters no skin found for given index '1'\n");
    const char* bones[2] = {"BoneA", "BoneB"};
    // Kept outside the loop so that both clusters' matrices can be compared once it ends.
    std::vector<double> matrices[2][2];
    for (int c = 0; c < 2; ++c) {
        ExposeNode* link = ExposeMesh_GetClusterLink(mMesh, 0, c);
        ASSERT_NE(link, nullptr);
        char name[16] = {};
        EXPECT_TRUE(ExposeNode_CopyNameToBuffer(link, name, sizeof name));
        EXPECT_STREQ(name, bones[c]);
        // The two clusters were given link modes 0 and 1, so the cluster's index doubles as the
        // expected mode.
        EXPECT_EQ(ExposeMesh_GetClusterLinkMode(mMesh, 0, c), c);
        ZozCluster* cluster = mMesh->GetCluster(0, c);
        ASSERT_NE(cluster, nullptr);
        ZozAMatrix transform, transformLink;
        cluster->GetTransformMatrix(transform);
        cluster->GetTransformLinkMatrix(transformLink);
        matrices[c][0] = Guarded<double>(16, kGuard);
        matrices[c][1] = Guarded<double>(16, kGuard);
        ExposeMesh_GetClusterTransformMatrix(mMesh, 0, c, matrices[c][0].data());
        ExposeMesh_GetClusterTransformLinkMatrix(mMesh, 0, c, matrices[c][1].data());
        // The buffers hold the matrix row by row: element 6 is row 6 / 4 = 1, column 6 % 4 = 2.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(matrices[c][0][size_t(i)], transform.Get(i / 4, i % 4));
            EXPECT_EQ(matrices[c][1][size_t(i)], transformLink.Get(i / 4, i % 4));
        }
        EXPECT_TRUE(GuardsFrom(matrices[c][0], 16, kGuard) && GuardsFrom(matrices[c][1], 16, kGuard));
        ASSERT_EQ(ExposeMesh_GetNumberOfWeights(mMesh, 0, c), 4);
        std::vector<int> indices = Guarded<int>(4, kIntGuard);
        std::vector<double> weights = Guarded<double>(4, kGuard);
        ExposeMesh_CopyClusterWeights(mMesh, 0, c, indices.data(), weights.data());
        // Cluster 0 influences points 0 to 3 and cluster 1 points 4 to 7. The weights differ by
        // cluster too: cluster 1 has 1/2, 1/3, 1/4 and 1/5, so reading the wrong cluster shows in
        // both arrays.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(indices[size_t(k)], 4 * c + k);
            EXPECT_DOUBLE_EQ(weights[size_t(k)], 1.0 / (1 + k + c));
        }
        EXPECT_TRUE(GuardsFrom(indices, 4, kIntGuard) && GuardsFrom(weights, 4, kGuard));
    }
    // Guards the comparisons in the loop: if both clusters had equal matrices, a getter that
    // ignored the cluster index would pass unnoticed.
    EXPECT_NE(matrices[0][0], matrices[1][0]);
    EXPECT_NE(matrices[0][1], matrices[1][1]);

    // Cluster 2 of skin 0 is missing: each query says so with both indices and leaves its buffers.
    std::vector<double> out = Guarded<double>(16, kGuard);
    std::vector<int> indices = Guarded<int>(4, kIntGuard);
    // Puts calls with different return types into one table. A pointer becomes 1 or 0, and a void
    // call yields 0 through the comma operator, so for void calls the printed line and the buffers
    // are the real test.
    struct Case
    {
        const char* mMethod;
        std::function<int()> mCall;
        int mNeutral;
    };
    ExposeMesh* mesh = mMesh;
    const Case cases[] = {
        {"GetClusterLink", [&] { return ExposeMesh_GetClusterLink(mesh, 0, 2) ? 1 : 0; }, 0},
        {"GetClusterLinkMode", [&] { return ExposeMesh_GetClusterLinkMode(mesh, 0, 2); }, -1},
        {"GetClusterTransformMatrix", [&] { return ExposeMesh_GetClusterTransformMatrix(mesh, 0, 2, out.data()), 0; },
         0},
        {"GetClusterTransformLinkMatrix",
         [&] { return ExposeMesh_GetClusterTransformLinkMatrix(mesh, 0, 2, out.data()), 0; }, 0},
        {"GetNumberOfWeights", [&] { return ExposeMesh_GetNumberOfWeights(mesh, 0, 2); }, 0},
        {"CopyClusterWeights", [&] { return ExposeMesh_CopyClusterWeights(mesh, 0, 2, indices.data(), out.data()), 0; },
         0},
    };
    for (const Case& c : cases) {
        // 99 is no case's neutral result, so a value left over from before the call cannot pass
        // for an answer.
        int result = 99;
        EXPECT_EQ(Printed([&] { result = c.mCall(); }),
                  std::string("ERROR: ExposeMesh::") + c.mMethod +
                      " cluster for given indices is null (skinidx=0,clusteridx=2)\n");
        EXPECT_EQ(result, c.mNeutral) << c.mMethod;
    }
    EXPECT_TRUE(GuardsFrom(out, 0, kGuard) && GuardsFrom(indices, 0, kIntGuard));
    // The cluster exists this time, so the complaint is about the buffer and not about the
    // indices.
    EXPECT_EQ(Printed([&] { ExposeMesh_GetClusterTransformMatrix(mesh, 0, 0, nullptr); }),
              "ERROR: ExposeMesh::GetClusterTransformMatrix buffer is null\n");
}

TEST_F(ExposeMeshCube, UvSetsAreNamedOnEveryCountAndFoundByName)
{
    int count = 0;
    // Counting has a side effect: it prints the name of each UV set on its own line, in index
    // order.
    EXPECT_EQ(Printed([&] { count = ExposeMesh_GetUvSetCount(mMesh); }), "DiffuseUV\nEmissiveUV\n");
    EXPECT_EQ(count, 2);
    // 2 is one past the last set and -1 lies below the first. The lookup prints the set names
    // before its error, as the count does, and that error ends without a newline.
    for (int index : {2, -1}) {
        ExposeGeometryElementUV* none = nullptr;
        EXPECT_EQ(Printed([&] { none = ExposeMesh_GetGeometryElementUV(mMesh, index); }),
                  "DiffuseUV\nEmissiveUV\nERROR: ExposeMesh::GetGeometryElementUV index i is out of range");
        EXPECT_EQ(none, nullptr);
    }
    ExposeGeometryElementUV* emissive = nullptr;
    Printed([&] { emissive = ExposeMesh_GetGeometryElementUV(mMesh, 1); });
    ASSERT_NE(emissive, nullptr);
    EXPECT_STREQ(emissive->GetZozElement()->GetName(), "EmissiveUV");
    // In contrast to the normals, this set stores one UV for each corner and has no index array.
    // 24 UVs of two doubles need 48 elements, and the index buffer gets a size of 0, so a single
    // index written to it would show.
    ASSERT_EQ(ExposeGeometryElementUV_GetDirectArrayLength(emissive), 24);
    EXPECT_EQ(ExposeGeometryElementUV_GetIndexArrayLength(emissive), 0);
    std::vector<double> uvs = Guarded<double>(48, kGuard);
    std::vector<int> noIndices = Guarded<int>(0, kIntGuard);
    ExposeGeometryElementUV_CopyToBuffer(emissive, uvs.data(), noIndices.data());
    // Element 2 is the U of UV 1, and element 47 = 2 * 23 + 1 is the V of UV 23, which is 1 -
    // 1.4375 = -0.4375. These fractions are exact in binary, so plain equality works.
    EXPECT_EQ(uvs[2], 0.125);
    EXPECT_EQ(uvs[47], 1.0 - 0.0625 * 23);
    EXPECT_TRUE(GuardsFrom(uvs, 48, kGuard) && GuardsFrom(noIndices, 0, kIntGuard));

    // Layer 0's diffuse set maps corner 4 * 1 + 2 to UV 2.
    EXPECT_EQ(ExposeMesh_GetTextureUVIndex(mMesh, 1, 2), 2);
    EXPECT_EQ(ExposeMesh_GetTextureUVIndex(mMesh, 6, 0), -1);

    char taken[] = "DiffuseUV";
    // A name already in use still gives a wrapper, but one without an element. Callers cannot
    // detect the clash by testing the returned pointer for null; it shows when the wrapper is
    // used.
    ExposeGeometryElementUV* empty = ExposeMesh_CreateElement(mMesh, taken);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetZozElement(), nullptr);
    int length = 0;
    EXPECT_EQ(Printed([&] { length = ExposeGeometryElementUV_GetDirectArrayLength(empty); }),
              "ERROR: ExposeGeometryElementUV::GetDirectArrayLength _element is null");
    EXPECT_EQ(length, -1);
    char fresh[] = "Third";
    ExposeGeometryElementUV* third = ExposeMesh_CreateElement(mMesh, fresh);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->GetZozElement(), nullptr);
    EXPECT_EQ(third->GetZozElement()->GetMappingMode(), ZozLayerElement::eNone);
    // Two sets at the start plus "Third" make 3, which also shows that the refused "DiffuseUV"
    // added nothing to the mesh.
    Printed([&] { count = ExposeMesh_GetUvSetCount(mMesh); });
    EXPECT_EQ(count, 3);
}

TEST_F(ExposeMeshCube, MaterialElementsAsPointersOfThisSceneHandleOnly)
{
    EXPECT_EQ(ExposeMesh_GetElementMaterialCount(mMesh), 1);
    EXPECT_EQ(ExposeMesh_GetElementMaterial(mMesh, 1), nullptr);
    void* element = ExposeMesh_GetElementMaterial(mMesh, 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ExposeMesh_GetElementMaterialMappingMode(mMesh, element), 3);
    void* indices = ExposeMesh_GetElementMaterialIndexArray(mMesh, element);
    ASSERT_NE(indices, nullptr);
    // The element is mapped by polygon, so there is one index for each of the 6 faces, alternating
    // between materials 0 and 1.
    ASSERT_EQ(ExposeMesh_GetElementMaterialIndicesCount(mMesh, indices), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ExposeMesh_GetElementMaterialIndexAt(mMesh, indices, i), i % 2);
    // Out of range gives 0 without telling it apart from a real index 0, which faces 0, 2 and 4
    // hold. Callers have to stay below the count themselves.
    EXPECT_EQ(ExposeMesh_GetElementMaterialIndexAt(mMesh, indices, 6), 0);
    EXPECT_EQ(ExposeMesh_GetElementMaterialIndexAt(mMesh, indices, -1), 0);

    // Pointers the handle never gave out, or gave out as the other kind, answer as null.
    int foreign[8] = {};
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetElementMaterialIndexArray(mMesh, foreign), nullptr); }), "");
    // The index array was given out by this handle, but as an index array; passing it where an
    // element is expected counts as unknown.
    EXPECT_EQ(ExposeMesh_GetElementMaterialIndexArray(mMesh, indices), nullptr);
    EXPECT_EQ(ExposeMesh_GetElementMaterialMappingMode(mMesh, foreign), 0);
    EXPECT_EQ(ExposeMesh_GetElementMaterialMappingMode(mMesh, nullptr), 0);
    // A foreign pointer, a pointer of the wrong kind and null are treated alike, down to the
    // message, which speaks of a null pointer in all three cases.
    for (void* pointer : {static_cast<void*>(foreign), element, static_cast<void*>(nullptr)}) {
        EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetElementMaterialIndicesCount(mMesh, pointer), 0); }),
                  "ERROR: ExposeMesh::GetElementMaterialIndicesCount currentMaterial pointer is null\n");
        EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetElementMaterialIndexAt(mMesh, pointer, 0), 0); }),
                  "ERROR: ExposeMesh::GetElementMaterialIndexAt currentMaterial pointer is null\n");
    }
    // Another scene handle's wrapper on the same mesh does not know them either.
    ZozManager* manager = ZozManager::Create();
    ExposeScene* other = new ExposeScene(ZozScene::Create(manager, "Other"), false, manager);
    // Wraps the very same engine mesh under a second scene handle. A difference in the answers can
    // then come only from the handle, which shows that the record of pointers given out belongs to
    // the scene handle and not to the mesh.
    ExposeMesh* stranger = new ExposeMesh(other, mMesh->GetZozMesh());
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetElementMaterialIndicesCount(stranger, indices), 0); }),
              "ERROR: ExposeMesh::GetElementMaterialIndicesCount currentMaterial pointer is null\n");
    EXPECT_EQ(ExposeMesh_GetElementMaterialMappingMode(stranger, element), 0);
    Printed([&] { ExposeScene_Destroy(other); });
}

TEST_F(ExposeMeshCube, SmoothingGroupsByPolygonAndNoPolygonGroups)
{
    EXPECT_TRUE(ExposeMesh_HasSmoothingGroups(mMesh));
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupMapping(mMesh), 3);
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(mMesh, 1), 2);
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(mMesh, 4), 1);
    // Past either end the answer is 0, not the -1 that the polygon queries give.
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(mMesh, 6), 0);
    EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(mMesh, -1), 0);
    EXPECT_EQ(ExposeMesh_GetElementPolygonGroupCount(mMesh), 0);
}

TEST_F(ExposeMeshCube, ANewMaterialElementPlacedInLayerZero)
{
    char name[] = "Painted";
    ExposeLayerElementMaterial* material = ExposeMesh_NewLayerElementMaterial(mMesh, name);
    ASSERT_NE(material, nullptr);
    ZozLayerElementMaterial* element = material->GetLayerElementMaterialPtr();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), ZozLayerElement::eNone);
    EXPECT_EQ(element->GetReferenceMode(), ZozLayerElement::eDirect);
    // The plain numbers are the engine's enumerator values: further down, 3 reads back as
    // eByPolygon and 2 as eIndexToDirect.
    ExposeElementMaterial_SetMappingMode(material, 3);
    ExposeElementMaterial_SetReferenceMode(material, 2);
    ExposeElementMaterial_AddToIndexArray(material, 1);
    ExposeElementMaterial_AddToIndexArray(material, 0);
    ExposeLayer* layer = ExposeMesh_GetLayerAt(mMesh, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Printed([&] { ExposeLayer_SetMaterials(layer, material); }), "");
    ZozLayerElementMaterial* placed = mMesh->GetZozMesh()->GetLayer(0)->GetMaterials();
    // The layer takes the element itself and not a copy, so the modes and indices set through the
    // wrapper beforehand are what the mesh now uses.
    ASSERT_EQ(placed, element);
    EXPECT_EQ(placed->GetMappingMode(), ZozLayerElement::eByPolygon);
    EXPECT_EQ(placed->GetReferenceMode(), ZozLayerElement::eIndexToDirect);
    ASSERT_EQ(placed->GetIndexArray().GetCount(), 2);
    EXPECT_EQ(placed->GetIndexArray().GetAt(0), 1);
    ExposeLayer* none = nullptr;
    // This message has neither the ERROR prefix nor the method name that the other mesh calls
    // print.
    EXPECT_EQ(Printed([&] { none = ExposeMesh_GetLayerAt(mMesh, 40); }), "No Layer at index!\n");
    EXPECT_EQ(none, nullptr);
}

TEST_F(ExposeMeshCube, ABlendShapeJoinsTheSkinAsTheSecondDeformer)
{
    char name[] = "Smile";
    ExposeBlendshape* blendShape = nullptr;
    Printed([&] { blendShape = ExposeScene_CreateBlendShape(mHandle, name); });
    ASSERT_NE(blendShape, nullptr);
    // The return value is the new deformer's index. The skin holds index 0, so the blend shape
    // gets 1; a null deformer gives -1 below.
    EXPECT_EQ(ExposeMesh_AddDeformer(mMesh, blendShape), 1);
    int result = 0;
    EXPECT_EQ(Printed([&] { result = ExposeMesh_AddDeformer(mMesh, nullptr); }),
              "ERROR: ExposeMesh::AddDeformer deformerInternal is null\n");
    EXPECT_EQ(result, -1);
    // Generating replaces the shared face normals: instead of 6 there are now 24, as many as the
    // cube has corners.
    ExposeMesh_GenerateNormals(mMesh);
    EXPECT_EQ(ExposeMesh_GetNumberOfNormals(mMesh), 24);
}

// A mesh whose polygon records claim more corners than its corner array holds: the copy goes as far as the
// array does and writes nothing after.
TEST(ExposeMeshDamaged, ACornerArrayShorterThanTheSizesIsCopiedAsFarAsItGoes)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Damaged");
    // The cube fixture has no such damage, so the scene is put together by hand. The handle is
    // given both scene and manager, and destroying it at the end is the test's only cleanup call.
    ExposeScene* handle = new ExposeScene(scene, false, manager);
    ZozMesh* mesh = ZozMesh::Create(scene, "Short");
    mesh->InitControlPoints(4);
    // Only six corners exist, with the values 0, 1, 2, 3, 0, 1.
    int* corners = mesh->AppendPolygonVertices(6);
    for (int i = 0; i < 6; ++i)
        corners[i] = i % 4;
    ZozMesh::PolygonDef* polygons = mesh->AppendPolygons(2);
    // The first two numbers of a record are the polygon's first corner and its size. The second
    // polygon claims corners 4 to 7, but the array ends after corner 5.
    polygons[0] = ZozMesh::PolygonDef{0, 4, -1};
    polygons[1] = ZozMesh::PolygonDef{4, 4, -1};
    ExposeMesh* wrapper = new ExposeMesh(handle, mesh);
    // The count adds up the claimed sizes, 4 + 4 = 8, and not the six corners present. Callers
    // allocate by this count, so elements 6 and 7 of the buffer must keep their guards.
    ASSERT_EQ(ExposeMesh_GetNumberOfPolygonsVertices(wrapper), 8);
    std::vector<double> points = Guarded<double>(16, kGuard);
    std::vector<int> sizes = Guarded<int>(2, kIntGuard);
    std::vector<int> vertices = Guarded<int>(8, kIntGuard);
    ExposeMesh_CopyMeshInformationToBuffers(wrapper, points.data(), sizes.data(), vertices.data());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vertices[size_t(i)], i % 4);
    EXPECT_TRUE(GuardsFrom(vertices, 6, kIntGuard));
    // The size is passed on as the record states it, although two of that polygon's corners could
    // not be copied.
    EXPECT_EQ(sizes[1], 4);
    EXPECT_TRUE(GuardsFrom(sizes, 2, kIntGuard) && GuardsFrom(points, 16, kGuard));
    Printed([&] { ExposeScene_Destroy(handle); });
}

// Every call on a null handle and on a handle whose mesh went: its line, its neutral result, buffers untouched.
TEST_F(ExposeMeshCube, EmptyAndNullHandlesPrintTheirLineAndGiveTheNeutralResult)
{
    // A second wrapper on the same mesh. Forgetting the mesh in the scene handle's registry
    // empties both wrappers at once, as the two assertions confirm, while the wrappers themselves
    // stay usable.
    ExposeMesh* gone = new ExposeMesh(mHandle, mMesh->GetZozMesh());
    mHandle->GetPointerRegistry().Forget({mMesh->GetZozMesh()});
    ASSERT_EQ(gone->GetZozMesh(), nullptr);
    ASSERT_EQ(mMesh->GetZozMesh(), nullptr);
    // With a size of 0 the whole buffer is guard, so any write shows. The same address also serves
    // below as a pointer the handle never gave out.
    std::vector<double> doubles = Guarded<double>(0, kGuard);
    std::vector<int> ints = Guarded<int>(0, kIntGuard);
    double* d = doubles.data();
    int* n = ints.data();
    // long long has room for each result type in the table; pointers are reduced to 1 or 0. mLine
    // leaves out the common prefix, which is added when comparing.
    struct Case
    {
        const char* mLine;
        std::function<long long(ExposeMesh*)> mCall;
        long long mNeutral;
    };
    const std::string e = "ERROR: ExposeMesh::";
    // Neutral results are fixed for each function, not by a common rule: GetNumberOfControlPoints
    // gives 0 but GetControlPoints gives -1. AddDeformer gives 0 here although its deformer is
    // null too, so the mesh is checked before the deformer.
    const Case cases[] = {
        {"GetNumberOfControlPoints _mesh is null\n", ExposeMesh_GetNumberOfControlPoints, 0},
        {"GetControlPoints _mesh is null\n", ExposeMesh_GetControlPoints, -1},
        {"GetNumberOfPolygons _mesh is null\n", ExposeMesh_GetNumberOfPolygons, 0},
        {"GetNumberOfPolygonsVertices _mesh is null\n", ExposeMesh_GetNumberOfPolygonsVertices, 0},
        {"GetPolygonVertexCount _mesh is null\n", ExposeMesh_GetPolygonVertexCount, -1},
        {"GetLayerCount _mesh is null\n", ExposeMesh_GetLayerCount, 0},
        {"GetPolygonVertex _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_GetPolygonVertex(m, 0, 0); }, -1},
        {"GetPolygonSize _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_GetPolygonSize(m, 0); }, -1},
        {"CopyMeshInformationToBuffers _mesh is null\n",
         [&](ExposeMesh* m) { return ExposeMesh_CopyMeshInformationToBuffers(m, d, n, n), 0LL; }, 0},
        {"GetNumberOfSkinDerformers _mesh is null\n", ExposeMesh_GetNumberOfSkinDerformers, 0},
        {"GetNumberOfClusters _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_GetNumberOfClusters(m, 0); }, 0},
        {"GenerateNormals _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_GenerateNormals(m), 0LL; }, 0},
        {"GetLayerAt _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_GetLayerAt(m, 0) ? 1LL : 0LL; }, 0},
        {"GetElementMaterialCount _mesh is null\n", ExposeMesh_GetElementMaterialCount, 0},
        {"GetElementMaterial _mesh is null\n",
         [](ExposeMesh* m) { return ExposeMesh_GetElementMaterial(m, 0) ? 1LL : 0LL; }, 0},
        {"GetElementMaterialIndexArray _mesh is null\n",
         [&](ExposeMesh* m) { return ExposeMesh_GetElementMaterialIndexArray(m, d) ? 1LL : 0LL; }, 0},
        {"GetElementMaterialMappingMode _mesh is null\n",
         [&](ExposeMesh* m) { return ExposeMesh_GetElementMaterialMappingMode(m, d); }, 0},
        {"GetElementMaterialIndicesCount currentMaterial pointer is null\n",
         [&](ExposeMesh* m) { return ExposeMesh_GetElementMaterialIndicesCount(m, d); }, 0},
        {"GetElementMaterialIndexAt currentMaterial pointer is null\n",
         [&](ExposeMesh* m) { return ExposeMesh_GetElementMaterialIndexAt(m, d, 0); }, 0},
        {"GetTextureUVIndex _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_GetTextureUVIndex(m, 0, 0); }, -1},
        {"GetElementPolygonGroupCount _mesh is null\n", ExposeMesh_GetElementPolygonGroupCount, -1},
        {"GetUvSetCount _mesh is null\n", ExposeMesh_GetUvSetCount, -1},
        {"GetGeometryElementUV _mesh is null\n",
         [](ExposeMesh* m) { return ExposeMesh_GetGeometryElementUV(m, 0) ? 1LL : 0LL; }, 0},
        {"CreateElementUV _mesh is null\n",
         [](ExposeMesh* m) {
             char name[] = "UV";
             return ExposeMesh_CreateElement(m, name) ? 1LL : 0LL;
         },
         0},
        {"AddDeformer _mesh is null\n", [](ExposeMesh* m) { return ExposeMesh_AddDeformer(m, nullptr); }, 0},
        {"GetClusterLinkMode cluster for given indices is null (skinidx=0,clusteridx=1)\n",
         [](ExposeMesh* m) { return ExposeMesh_GetClusterLinkMode(m, 0, 1); }, -1},
        {"GetNumberOfWeights cluster for given indices is null (skinidx=3,clusteridx=-2)\n",
         [](ExposeMesh* m) { return ExposeMesh_GetNumberOfWeights(m, 3, -2); }, 0},
        {"CopyClusterWeights cluster for given indices is null (skinidx=0,clusteridx=0)\n",
         [&](ExposeMesh* m) { return ExposeMesh_CopyClusterWeights(m, 0, 0, n, d), 0LL; }, 0},
        {"GetNumberOfNormalReferences no normal layer found\n", ExposeMesh_GetNumberOfNormalReferences, 0},
        {"GetNormalMappingMode no normal layer found\n", ExposeMesh_GetNormalMappingMode, -1},
        {"GetNormalReferenceMode no normal layer found\n", ExposeMesh_GetNormalReferenceMode, -1},
        {"CopyNormalsToBuffer no normal layer found\n",
         [&](ExposeMesh* m) { return ExposeMesh_CopyNormalsToBuffer(m, d, n), 0LL; }, 0},
    };
    // An emptied wrapper and a null handle must be indistinguishable to the caller: same line,
    // same result. The label in the failure message tells which kind it was.
    for (ExposeMesh* handle : {gone, mMesh, static_cast<ExposeMesh*>(nullptr)}) {
        for (const Case& c : cases) {
            long long result = 99;
            EXPECT_EQ(Printed([&] { result = c.mCall(handle); }), e + c.mLine) << (handle ? "empty" : "null");
            EXPECT_EQ(result, c.mNeutral) << c.mLine;
        }
        // Kept out of the table because its line starts with "Warning: " and not with the shared
        // error prefix.
        int normals = 99;
        EXPECT_EQ(Printed([&] { normals = ExposeMesh_GetNumberOfNormals(handle); }),
                  "Warning: ExposeMesh::GetNumberOfNormals no normal layer found\n");
        EXPECT_EQ(normals, 0);
    }
    EXPECT_TRUE(GuardsFrom(doubles, 0, kGuard) && GuardsFrom(ints, 0, kIntGuard));
    // A member function, so unlike the C functions it is tried on an emptied wrapper and not on a
    // null handle.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(gone->GetLocalPointer(), nullptr); }),
              "ERROR: ExposeMesh::GetLocalPointer _mesh is null\n");

    // The smoothing queries answer a handle without mesh silently, a null handle with a line.
    EXPECT_EQ(Printed([&] {
                  EXPECT_FALSE(ExposeMesh_HasSmoothingGroups(gone));
                  EXPECT_EQ(ExposeMesh_GetSmoothingGroupMapping(gone), 0);
                  EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(gone, 0), 0);
              }),
              "");
    EXPECT_EQ(Printed([&] { EXPECT_FALSE(ExposeMesh_HasSmoothingGroups(nullptr)); }),
              e + "HasSmoothingGroups _mesh is null\n");
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_GetSmoothingGroupByPolygon(nullptr, 0), 0); }),
              e + "GetSmoothingGroupByPolygon _mesh is null\n");

    // A material wrapper of a handle without mesh holds no element; a null handle gives none at all.
    char name[] = "M";
    ExposeLayerElementMaterial* material = nullptr;
    // The line is printed while the wrapper is being made, yet the caller still receives one. It
    // then complains on use, as the next call shows.
    EXPECT_EQ(Printed([&] { material = ExposeMesh_NewLayerElementMaterial(gone, name); }),
              "ERROR:: ExposeLayerElementMaterial::ExposeLayerElementMaterial meshPtr is null");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Printed([&] { ExposeElementMaterial_AddToIndexArray(material, 1); }),
              "ERROR:: ExposeLayerElementMaterial::AddToIndexArray _elementMaterial is null");
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeMesh_NewLayerElementMaterial(nullptr, name), nullptr); }),
              "ERROR:: ExposeLayerElementMaterial::ExposeLayerElementMaterial meshPtr is null");
    for (const char* method : {"SetMappingMode", "SetReferenceMode"}) {
        std::string printed = Printed([&] {
            // The character after "Set" picks the function: 'M' in SetMappingMode, 'R' in
            // SetReferenceMode. Another method in this list would need a branch of its own, or it
            // would end up in the else part.
            if (method[3] == 'M')
                ExposeElementMaterial_SetMappingMode(nullptr, 3);
            else
                ExposeElementMaterial_SetReferenceMode(nullptr, 2);
        });
        EXPECT_EQ(printed, std::string("ERROR:: ExposeLayerElementMaterial::") + method + " _elementMaterial is null");
    }
}

} // namespace
