/*
 * Runs the host-facing layer calls on a mesh that the base fixture supplies, covering vertex
 * colours, UV elements, normal elements and material assignment. Each test starts from the handle
 * of layer 0 and reaches the other elements through it or through the mesh. Returned values are
 * checked together with the exact text a call prints, captured by Printed, and with guard values
 * behind the buffers the calls fill. The first tests use a live mesh, where the order of steps
 * matters because later checks build on earlier writes. The last one detaches the handles from
 * their mesh and drives one table of calls over detached and null handles.
 */
#include "host_api/exposelayer.h"

#include <functional>
#include <string>
#include <vector>

#include "host_api/exposegeometryelementuv.h"
#include "host_api/exposelayerelementmaterial.h"
#include "host_api/exposelayerelementnormal.h"
#include "host_api/exposemesh.h"
#include "host_api/exposezozlayerelementuv.h"
#include "tests/host_api/hostmesh_fixture.h"

namespace {

using namespace zudavi;
using namespace hostmesh_test;

// The expectations below rest on the mesh the base class prepares: 3 colours, 4 diffuse UVs, 6
// normals, and index arrays of 24 entries. That is why 24 recurs as the first index out of range.
// Changing that mesh means changing these numbers too.
class ExposeLayerCube : public HostMeshTest
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp only leaves that function, not this one.
        // Without the test after it, the layer lookup would go on with a mesh that may not have
        // been set up.
        HostMeshTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mLayer = ExposeMesh_GetLayerAt(mMesh, 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests use mLayer
        // without testing it again.
        ASSERT_NE(mLayer, nullptr);
    }
    // Fetched anew for each test, as googletest builds a new fixture object every time; a change
    // made through it in one test is not carried over by this member.
    ExposeLayer* mLayer = nullptr;
};

TEST_F(ExposeLayerCube, ThreeVertexColoursCopiedAsStored)
{
    EXPECT_EQ(ExposeLayer_GetNumberOfVertexColors(mLayer), 3);
    ASSERT_EQ(ExposeLayer_GetNumberOfVertexColorChannels(mLayer), 12);
    // Room for 3 colours of 4 channels, with guard values from index 12 on. A copy that wrote a
    // thirteenth double would be caught by GuardsFrom below.
    std::vector<double> colors = Guarded<double>(12, kGuard);
    ExposeLayer_GetVertexColorChannels(mLayer, colors.data());
    // Colour i takes entries 4i to 4i+3, so colour 1 is {0, 0.5, 0, 0.75}. All the values have an
    // exact binary form, which is why plain equality works for the doubles here and for the floats
    // read afterwards.
    const double kExpected[12] = {1, 0, 0, 1, 0, 0.5, 0, 0.75, 0, 0, 0.25, 0.5};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(colors[size_t(i)], kExpected[i]) << i;
    EXPECT_TRUE(GuardsFrom(colors, 12, kGuard));
    std::vector<float> one = Guarded<float>(4, -3.0f);
    ExposeLayer_GetVertexColor(mLayer, 1, one.data());
    EXPECT_EQ(one[1], 0.5f);
    EXPECT_EQ(one[3], 0.75f);
    // Index 3 is one past the last colour. The buffer still holds 0.5 and 0.75 from colour 1, so
    // finding four zeros shows that an index out of range clears the output instead of leaving old
    // values in it.
    ExposeLayer_GetVertexColor(mLayer, 3, one.data());
    EXPECT_EQ(std::vector<float>(one.begin(), one.begin() + 4), std::vector<float>(4, 0.0f));
    EXPECT_TRUE(GuardsFrom(one, 4, -3.0f));
    EXPECT_EQ(ExposeLayer_GetColorMappingMode(mLayer), 2);
    EXPECT_EQ(ExposeLayer_GetColorRefferenceMode(mLayer), 2);
    EXPECT_EQ(ExposeLayer_GetLayerIndexAt(mLayer, 4), 1);
    EXPECT_EQ(ExposeLayer_GetLayerIndexAt(mLayer, -5), 0); // read as index 0
    int result = 0;
    // Printed hands back the captured text, so the call's own result leaves through a variable
    // captured by reference. It starts at 0, which means the -1 checked below can only come from
    // the call.
    EXPECT_EQ(Printed([&] { result = ExposeLayer_GetLayerIndexAt(mLayer, 24); }),
              "ERROR: ExposeLayer::GetLayerIndexAt index i is out of range\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Printed([&] { ExposeLayer_GetVertexColorChannels(mLayer, nullptr); }),
              "ERROR: ExposeLayer::GetVertexColorChannels buffer is null\n");
    EXPECT_EQ(Printed([&] { ExposeLayer_DestroyColorsPointer(nullptr, nullptr); }), "");
    // The host's own buffer is never freed: the guard buffer stays usable.
    ExposeLayer_DestroyColorsPointer(mLayer, colors.data());
    // The vector also releases this storage itself when the test ends, so a release inside the
    // call would free the same block twice.
    EXPECT_EQ(colors[0], 1.0);
}

TEST_F(ExposeLayerCube, ALayerWithoutColoursGivesTheNeutralResultsSilently)
{
    // CreateLayer gives the index of the new layer, which GetLayer turns into the pointer the
    // handle wraps. The layer has no colours, UVs or normals, so the calls below meet a valid
    // layer with nothing in it, unlike the detached handles of the last test.
    ExposeLayer* bare = new ExposeLayer(mHandle, mMesh->GetZozMesh()->GetLayer(mMesh->GetZozMesh()->CreateLayer()),
                                        mMesh->GetZozMesh());
    std::vector<float> one = Guarded<float>(4, -3.0f);
    // One capture spans the whole group, so the empty string proves that none of these calls
    // printed anything. A layer without colours is an ordinary state here, not an error.
    EXPECT_EQ(Printed([&] {
                  EXPECT_EQ(ExposeLayer_GetNumberOfVertexColors(bare), 0);
                  EXPECT_EQ(ExposeLayer_GetNumberOfVertexColorChannels(bare), 0);
                  EXPECT_EQ(ExposeLayer_GetColorMappingMode(bare), 0);
                  EXPECT_EQ(ExposeLayer_GetColorRefferenceMode(bare), 0);
                  // The other getters fall back to 0, but 0 is a usable index, so here the absence
                  // has to be told by -1.
                  EXPECT_EQ(ExposeLayer_GetLayerIndexAt(bare, 0), -1);
                  ExposeLayer_GetVertexColor(bare, 0, one.data());
                  EXPECT_EQ(ExposeLayer_GetUvs(bare), nullptr);
              }),
              "");
    // With no colour to read, the call still fills all four floats with zeros, the same result as
    // for an index out of range.
    EXPECT_EQ(std::vector<float>(one.begin(), one.begin() + 4), std::vector<float>(4, 0.0f));
    // The colour count is tested before the buffer: the buffer is null here too, yet the message
    // is about the colours. On the layer with colours the same null buffer gives "buffer is null".
    EXPECT_EQ(Printed([&] { ExposeLayer_GetVertexColorChannels(bare, nullptr); }),
              "ERROR: ExposeLayer::GetVertexColorChannels Layer has invalid number of colors\n");
    // Missing normals give a printed warning along with the null result, while missing UVs gave
    // null in silence.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeLayer_GetNormalsElement(bare), nullptr); }),
              "Warning: ExposeLayer::GetNormalsElement Layer has no normals\n");
}

TEST_F(ExposeLayerCube, UvElementsOfTheLayerByChannel)
{
    ExposeZozLayerElementUV* diffuse = ExposeLayer_GetUvs(mLayer);
    ASSERT_NE(diffuse, nullptr);
    ExposeZozLayerElementUV* byType = ExposeLayer_GetUVs(mLayer, 14);
    ASSERT_NE(byType, nullptr);
    // Compares the wrapped elements and not the two handles, since what matters is that channel 14
    // and the call without a channel reach the same UV set.
    EXPECT_EQ(byType->GetZozElement(), diffuse->GetZozElement());
    EXPECT_STREQ(ExposeLayer_GetUVs(mLayer, 16)->GetZozElement()->GetName(), "EmissiveUV");
    EXPECT_EQ(ExposeLayer_GetUVs(mLayer, 31), nullptr);
    // Channel 13 lies just below the diffuse one and 15 between the two that have an element. A
    // lookup that was off by one, or that fell back to a neighbour, would return something here.
    EXPECT_EQ(ExposeLayer_GetUVs(mLayer, 13), nullptr);
    EXPECT_EQ(ExposeLayer_GetUVs(mLayer, 15), nullptr);
    EXPECT_EQ(ExposeZozLayerElementUV_GetMappingMode(diffuse), 2);
    EXPECT_EQ(ExposeZozLayerElementUV_GetReferenceMode(diffuse), 2);
    ASSERT_EQ(ExposeZozLayerElementUV_GetDirectArrayLength(diffuse), 4);
    std::vector<float> uv = Guarded<float>(2, -3.0f);
    ExposeZozLayerElementUV_GetDirectArrayAt(diffuse, 3, uv.data());
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 1.0f);
    // Four UVs have the indices 0 to 3, so 4 is the first one outside. The buffer held 1.0 from
    // the read before, and the 0.0 shows that it was overwritten.
    ExposeZozLayerElementUV_GetDirectArrayAt(diffuse, 4, uv.data());
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_TRUE(GuardsFrom(uv, 2, -3.0f));
    EXPECT_EQ(ExposeZozLayerElementUV_GetIndexArrayAt(diffuse, 5), 1);
    // A read outside the array gives 0, which is also a legal entry, so the result alone does not
    // tell a caller that the index was out of range. The colour index call returns -1 in that
    // case.
    EXPECT_EQ(ExposeZozLayerElementUV_GetIndexArrayAt(diffuse, 24), 0);
    ExposeZozLayerElementUV_SetIndexArrayAt(diffuse, 5, 3);
    ExposeZozLayerElementUV_SetIndexArrayAt(diffuse, 24, 3);
    EXPECT_EQ(ExposeZozLayerElementUV_GetIndexArrayAt(diffuse, 5), 3);
    // A negative count is taken as 0 and empties the array. This has to follow the reads and
    // writes of entry 5, which need the array at its full length.
    ExposeZozLayerElementUV_SetIndexArrayCount(diffuse, -4);
    EXPECT_EQ(diffuse->GetZozElement()->GetIndexArray().GetCount(), 0);
    ExposeZozLayerElementUV_SetMappingMode(diffuse, 77); // stored as given
    EXPECT_EQ(ExposeZozLayerElementUV_GetMappingMode(diffuse), 77);
    ExposeZozLayerElementUV_SetReferenceMode(diffuse, 0);
    EXPECT_EQ(ExposeZozLayerElementUV_GetReferenceMode(diffuse), 0);

    // Appends to an element made empty stay readable.
    diffuse->GetZozElement()->GetDirectArray().Clear();
    ExposeZozLayerElementUV_AddToDirectArray(diffuse, 0.25f, 0.5f);
    ExposeZozLayerElementUV_AddToDirectArray(diffuse, 0.75f, 1.0f);
    EXPECT_EQ(ExposeZozLayerElementUV_GetDirectArrayLength(diffuse), 2);
    // Reads the second pair, not the first, so an append that overwrote entry 0 or landed at a
    // wrong place would show.
    ExposeZozLayerElementUV_GetDirectArrayAt(diffuse, 1, uv.data());
    EXPECT_EQ(uv[0], 0.75f);
    EXPECT_EQ(uv[1], 1.0f);
}

TEST_F(ExposeLayerCube, NormalElementReadWrittenAndCopiedBothWays)
{
    ExposeLayerElementNormal* normals = ExposeLayer_GetNormalsElement(mLayer);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(ExposeLayerElementNormal_GetMappingMode(normals), 2);
    EXPECT_EQ(ExposeLayerElementNormal_GetReferenceMode(normals), 2);
    ASSERT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(normals), 6);
    ASSERT_EQ(ExposeLayerElementNormal_GetIndexArrayLength(normals), 24);
    // The last of the 24 entries points at the last of the 6 normals, index 5. The next read is
    // one past the end and gives 0.
    EXPECT_EQ(ExposeLayerElementNormal_GetIndexArrayAt(normals, 23), 5);
    EXPECT_EQ(ExposeLayerElementNormal_GetIndexArrayAt(normals, 24), 0);
    float up[3] = {0.0f, 1.0f, 0.0f};
    // Takes three floats and stores four doubles, with the fourth set to 1. The new normal follows
    // the six existing ones, so it lands at index 6.
    ExposeLayerElementNormal_DirectArrayAdd(normals, up);
    ZozLayerElementNormal* element = normals->GetZozElement();
    EXPECT_EQ(element->GetDirectArray().GetAt(6), ZozVector4(0.0, 1.0, 0.0, 1.0));
    std::vector<double> one = Guarded<double>(3, kGuard);
    // Reading a single normal gives three doubles and leaves out the fourth component; the guard
    // right behind the third shows that it is not written.
    ExposeLayerElementNormal_GetDirectArrayAt(normals, 6, one.data());
    EXPECT_EQ(std::vector<double>(one.begin(), one.begin() + 3), (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_TRUE(GuardsFrom(one, 3, kGuard));

    // The whole arrays: 4 doubles a normal, the indices whatever the mode.
    ExposeLayerElementNormal_SetReferenceMode(normals, 0);
    // The append made it 7 normals, and 7 times 4 is 28 doubles. Entry 27 is therefore the fourth
    // component of the added normal, expected to be 1.
    std::vector<double> direct = Guarded<double>(28, kGuard);
    std::vector<int> indices = Guarded<int>(24, kIntGuard);
    ExposeLayerElementNormal_CopyToBuffer(normals, direct.data(), indices.data());
    EXPECT_EQ(direct[27], 1.0);
    EXPECT_EQ(indices[23], 5);
    EXPECT_TRUE(GuardsFrom(direct, 28, kGuard) && GuardsFrom(indices, 24, kIntGuard));
    EXPECT_EQ(Printed([&] { ExposeLayerElementNormal_CopyToBuffer(normals, nullptr, indices.data()); }),
              "Error: ExposeLayerElementNormal::CopyToBuffer buffer is null\n");

    // Back in: 2 normals and no indices; the index array and the modes stay.
    double in[8] = {1, 0, 0, 1, 0, 0, -1, 1};
    // The count is in normals, not doubles: 2 stands for the 8 values of the array. An index count
    // of 0 leaves the index array alone, so its 24 entries still reach up to 5 although only
    // normals 0 and 1 remain. A caller who shrinks the normals has to supply matching indices as
    // well.
    ExposeLayerElementNormal_CopyFromBuffer(normals, 2, in, 0, nullptr);
    EXPECT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(normals), 2);
    EXPECT_EQ(ExposeLayerElementNormal_GetIndexArrayLength(normals), 24);
    EXPECT_EQ(ExposeLayerElementNormal_GetMappingMode(normals), 2);
    EXPECT_EQ(element->GetDirectArray().GetAt(1), ZozVector4(0.0, 0.0, -1.0, 1.0));
    // A positive count with no buffer changes nothing.
    EXPECT_EQ(Printed([&] { ExposeLayerElementNormal_CopyFromBuffer(normals, 0, nullptr, 3, nullptr); }),
              "Error: ExposeLayerElementNormal::CopyFromBuffer buffer is null\n");
    EXPECT_EQ(ExposeLayerElementNormal_GetIndexArrayLength(normals), 24);
    ExposeLayerElementNormal_IndexArraySetCount(normals, -1);
    EXPECT_EQ(ExposeLayerElementNormal_GetIndexArrayLength(normals), 0);
    ExposeLayerElementNormal_IndexArraySetAt(normals, 0, 4); // outside now: ignored
    EXPECT_EQ(ExposeLayerElementNormal_GetIndexArrayLength(normals), 0);
}

TEST_F(ExposeLayerCube, GeometryUVCopiedInAndOut)
{
    char name[] = "Baked";
    ExposeGeometryElementUV* uvs = ExposeMesh_CreateElement(mMesh, name);
    ASSERT_NE(uvs, nullptr);
    // A handle alone does not prove success: a name already in use also gives a non-null handle,
    // but one without an element, as the last test shows.
    ASSERT_NE(uvs->GetZozElement(), nullptr);
    double in[6] = {0.0, 0.5, 1.0, 0.25, 0.75, 1.0};
    int indices[2] = {2, 0};
    ExposeGeometryElementUV_IndexArraySetCount(uvs, 2);
    // 9 is a marker that differs from both values in the index buffer, so it is clear later
    // whether the copy touched the array. It also shows that an entry is not checked against the
    // number of UVs, which is 3 after the copy.
    ExposeGeometryElementUV_IndexArraySetAt(uvs, 0, 9);
    // Three UVs of 2 doubles each make up the 6 values. The index buffer is not null, but its
    // count of 0 decides, so the array keeps its length of 2 and the marker 9.
    ExposeGeometryElementUV_CopyFromBuffer(uvs, 3, in, 0, indices);
    EXPECT_EQ(ExposeGeometryElementUV_GetDirectArrayLength(uvs), 3);
    ASSERT_EQ(ExposeGeometryElementUV_GetIndexArrayLength(uvs), 2);
    EXPECT_EQ(ExposeGeometryElementUV_GetIndexArrayAt(uvs, 0), 9);
    std::vector<double> out = Guarded<double>(6, kGuard);
    std::vector<int> outIndices = Guarded<int>(2, kIntGuard);
    ExposeGeometryElementUV_CopyToBuffer(uvs, out.data(), outIndices.data());
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 6), std::vector<double>(in, in + 6));
    EXPECT_EQ(outIndices[0], 9);
    EXPECT_TRUE(GuardsFrom(out, 6, kGuard) && GuardsFrom(outIndices, 2, kIntGuard));
    // The reverse case: no UVs, with a null buffer, and two indices. Now the marker gives way to
    // 2, while the three UVs stay, which is why the append below ends up at index 3.
    ExposeGeometryElementUV_CopyFromBuffer(uvs, 0, nullptr, 2, indices);
    EXPECT_EQ(ExposeGeometryElementUV_GetIndexArrayAt(uvs, 0), 2);
    EXPECT_EQ(ExposeGeometryElementUV_GetIndexArrayAt(uvs, 2), 0);
    float add[2] = {0.5f, 0.25f};
    ExposeGeometryElementUV_DirectArrayAdd(uvs, add);
    std::vector<float> uv = Guarded<float>(2, -3.0f);
    ExposeGeometryElementUV_GetDirectArrayAt(uvs, 3, uv.data());
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 0.25f);
    // The texts are compared in full, and this family prints its message without a newline, unlike
    // the normal element calls above.
    EXPECT_EQ(Printed([&] { ExposeGeometryElementUV_CopyToBuffer(uvs, out.data(), nullptr); }),
              "ERROR: ExposeGeometryElementUV::CopyToBuffer buffer is null");
}

TEST_F(ExposeLayerCube, SetMaterialsTestsItsArgumentsInOrder)
{
    // This handle has neither a layer nor a mesh, and the material handle below has no element.
    // Combining them lets more than one argument be wrong at once, so the message shows which test
    // comes first.
    ExposeLayer* noLayer = new ExposeLayer(mHandle, nullptr, nullptr);
    ExposeLayerElementMaterial* noElement = nullptr;
    // Built inside Printed so that anything the constructor prints is kept out of the test output;
    // the text itself is not looked at.
    Printed([&] { noElement = new ExposeLayerElementMaterial(mHandle, nullptr, "x"); });
    const std::string e = "ERROR: ExposeLayer::SetMaterials ";
    // Each call repairs one argument. With both wrong the material handle is reported; with a
    // material handle given, the missing layer; with a real layer as well, the missing element
    // inside the material handle.
    EXPECT_EQ(Printed([&] { ExposeLayer_SetMaterials(noLayer, nullptr); }), e + "materialLayer is null\n");
    EXPECT_EQ(Printed([&] { ExposeLayer_SetMaterials(noLayer, noElement); }), e + "_layer is null\n");
    EXPECT_EQ(Printed([&] { ExposeLayer_SetMaterials(mLayer, noElement); }),
              e + "materialLayer->GetLayerElementMaterialPtr() is null\n");
    // The refused calls must leave the layer with a material element.
    EXPECT_NE(mMesh->GetZozMesh()->GetLayer(0)->GetMaterials(), nullptr);
}

// The layer and element families on null handles and on handles whose mesh went: line, neutral, guards.
TEST_F(ExposeLayerCube, EmptyAndNullHandlesOfTheLayerFamilies)
{
    // All handles are taken while the mesh is still known, because they could not be obtained in
    // this state afterwards.
    ExposeZozLayerElementUV* uvs = ExposeLayer_GetUvs(mLayer);
    ExposeLayerElementNormal* normals = ExposeLayer_GetNormalsElement(mLayer);
    char name[] = "Made";
    ExposeGeometryElementUV* geometry = ExposeMesh_CreateElement(mMesh, name);
    ExposeLayerElementMaterial* material = ExposeMesh_NewLayerElementMaterial(mMesh, name);
    char existing[] = "DiffuseUV";
    ExposeGeometryElementUV* taken = ExposeMesh_CreateElement(mMesh, existing);
    ASSERT_TRUE(uvs && normals && geometry && material && taken);
    // The name belongs to an existing UV set, so this handle is without an element from the start,
    // not because the mesh was forgotten. It serves the second round below.
    ASSERT_EQ(taken->GetZozElement(), nullptr);
    // What a triangulation does before it destroys the mesh: every handle on it forgets it.
    mHandle->GetPointerRegistry().Forget({mMesh->GetZozMesh()});
    // These checks have to pass before the table runs: a handle that still reached its element
    // would carry out the call instead of printing the expected line.
    ASSERT_EQ(mLayer->GetZozLayer(), nullptr);
    ASSERT_EQ(uvs->GetZozElement(), nullptr);
    ASSERT_EQ(normals->GetZozElement(), nullptr);
    ASSERT_EQ(geometry->GetZozElement(), nullptr);
    ASSERT_EQ(material->GetLayerElementMaterialPtr(), nullptr);

    // With a payload length of 0 the guards begin at the first entry, so a single write by any of
    // the calls shows up. The float buffer also serves as the input of the append calls, which
    // only read it.
    std::vector<double> d = Guarded<double>(0, kGuard);
    std::vector<float> f = Guarded<float>(0, -3.0f);
    std::vector<int> n = Guarded<int>(0, kIntGuard);
    struct Case
    {
        std::string mLine;
        // All calls share one signature. Those without a result add 0 through the comma operator,
        // and those returning a pointer give 1 or 0, so the neutral value for null is 0.
        std::function<long long()> mCall;
        long long mNeutral;
    };
    // The handles are parameters so that one table serves every round. The inner lambdas must copy
    // them, because the parameters are gone once this function returns and the calls run later.
    // The buffers may be captured by reference, as they belong to the test body and outlive the
    // table.
    auto cases = [&](ExposeLayer* l, ExposeZozLayerElementUV* u, ExposeGeometryElementUV* g,
                     ExposeLayerElementNormal* m, ExposeLayerElementMaterial* mat) {
        // The prefixes differ between the families in capitals and colons, and so do the line ends
        // further down. Since the output is compared exactly, they must not be made uniform here
        // alone.
        const std::string L = "ERROR: ExposeLayer::", U = "ERROR: ExposeZozLayerElementUV::",
                          G = "ERROR: ExposeGeometryElementUV::", N = "Error: ExposeLayerElementNormal::",
                          M = "ERROR:: ExposeLayerElementMaterial::";
        const std::string colors = " Layer has invalid number of colors\n";
        // The neutral values are not uniform either. A missing element gives a direct array length
        // of -1 for the geometry UVs but 0 for the other two families, and the modes are -1 for
        // normals but 0 for both UV families. ExposeLayer_GetUvs reports under the name GetUVs
        // with the text about colours.
        return std::vector<Case>{
            {L + "GetNumberOfVertexColors" + colors, [=] { return ExposeLayer_GetNumberOfVertexColors(l); }, 0},
            {L + "GetNumberOfVertexColorChannels" + colors,
             [=] { return ExposeLayer_GetNumberOfVertexColorChannels(l); }, 0},
            {L + "GetVertexColorChannels" + colors,
             [&, l] { return ExposeLayer_GetVertexColorChannels(l, d.data()), 0LL; }, 0},
            {L + "GetVertexColor Layer is null\n", [&, l] { return ExposeLayer_GetVertexColor(l, 0, f.data()), 0LL; },
             0},
            {L + "GetLayerIndexAt Layer is null\n", [=] { return ExposeLayer_GetLayerIndexAt(l, 0); }, -1},
            {L + "GetColorMappingMode unsupported color mapping mode for polygon vertex\n",
             [=] { return ExposeLayer_GetColorMappingMode(l); }, 0},
            {L + "GetColorRefferenceMode unsupported color mapping mode for polygon vertex\n",
             [=] { return ExposeLayer_GetColorRefferenceMode(l); }, 0},
            {L + "GetUVs" + colors, [=] { return ExposeLayer_GetUvs(l) ? 1LL : 0LL; }, 0},
            {L + "GetUVs _layer is null\n", [=] { return ExposeLayer_GetUVs(l, 14) ? 1LL : 0LL; }, 0},
            {L + "GetNormalsElement" + colors, [=] { return ExposeLayer_GetNormalsElement(l) ? 1LL : 0LL; }, 0},
            {L + "SetMaterials _layer is null\n", [=] { return ExposeLayer_SetMaterials(l, mat), 0LL; }, 0},
            {U + "GetMappingMode _uvSet is null\n", [=] { return ExposeZozLayerElementUV_GetMappingMode(u); }, 0},
            {U + "GetReferenceMode _uvSet is null\n", [=] { return ExposeZozLayerElementUV_GetReferenceMode(u); }, 0},
            {U + "SetMappingMode _uvSet is null\n", [=] { return ExposeZozLayerElementUV_SetMappingMode(u, 1), 0LL; },
             0},
            {U + "SetReferenceMode _uvSet is null\n",
             [=] { return ExposeZozLayerElementUV_SetReferenceMode(u, 1), 0LL; }, 0},
            {U + "GetDirectArrayLength _uvSet is null\n",
             [=] { return ExposeZozLayerElementUV_GetDirectArrayLength(u); }, 0},
            {U + "GetDirectArrayAt _uvSet is null\n",
             [&, u] { return ExposeZozLayerElementUV_GetDirectArrayAt(u, 0, f.data()), 0LL; }, 0},
            {U + "AddToDirectArray _uvSet is null\n",
             [=] { return ExposeZozLayerElementUV_AddToDirectArray(u, 1.0f, 2.0f), 0LL; }, 0},
            {U + "GetIndexArrayAt _uvSet is null\n", [=] { return ExposeZozLayerElementUV_GetIndexArrayAt(u, 0); }, 0},
            {U + "SetIndexArrayCount _uvSet is null\n",
             [=] { return ExposeZozLayerElementUV_SetIndexArrayCount(u, 2), 0LL; }, 0},
            {U + "SetIndexArrayAt _uvSet is null\n",
             [=] { return ExposeZozLayerElementUV_SetIndexArrayAt(u, 0, 1), 0LL; }, 0},
            {G + "GetMappingMode _element is null", [=] { return ExposeGeometryElementUV_GetMappingMode(g); }, 0},
            {G + "GetReferenceMode _element is null", [=] { return ExposeGeometryElementUV_GetReferenceMode(g); }, 0},
            {G + "SetMappingMode _element is null", [=] { return ExposeGeometryElementUV_SetMappingMode(g, 1), 0LL; },
             0},
            {G + "SetReferenceMode _element is null",
             [=] { return ExposeGeometryElementUV_SetReferenceMode(g, 1), 0LL; }, 0},
            {G + "GetDirectArrayLength _element is null",
             [=] { return ExposeGeometryElementUV_GetDirectArrayLength(g); }, -1},
            {G + "GetIndexArrayLength _element is null", [=] { return ExposeGeometryElementUV_GetIndexArrayLength(g); },
             0},
            {G + "GetDirectArrayAt _element is null",
             [&, g] { return ExposeGeometryElementUV_GetDirectArrayAt(g, 0, f.data()), 0LL; }, 0},
            {G + "GetIndexArrayAt _element is null", [=] { return ExposeGeometryElementUV_GetIndexArrayAt(g, 0); }, -1},
            {G + "DirectArrayAdd _element is null",
             [&, g] { return ExposeGeometryElementUV_DirectArrayAdd(g, f.data()), 0LL; }, 0},
            {G + "IndexArraySetCount _element is null",
             [=] { return ExposeGeometryElementUV_IndexArraySetCount(g, 1), 0LL; }, 0},
            {G + "IndexArraySetAt _element is null",
             [=] { return ExposeGeometryElementUV_IndexArraySetAt(g, 0, 1), 0LL; }, 0},
            {N + "GetMappingMode _layerElement is null\n", [=] { return ExposeLayerElementNormal_GetMappingMode(m); },
             -1},
            {N + "GetReferenceMode _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_GetReferenceMode(m); }, -1},
            {N + "SetMappingMode _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_SetMappingMode(m, 1), 0LL; }, 0},
            {N + "SetReferenceMode _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_SetReferenceMode(m, 1), 0LL; }, 0},
            {N + "GetDirectArrayLength _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_GetDirectArrayLength(m); }, 0},
            {N + "GetIndexArrayLength _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_GetIndexArrayLength(m); }, 0},
            {N + "GetDirectArrayAt _layerElement is null\n",
             [&, m] { return ExposeLayerElementNormal_GetDirectArrayAt(m, 0, d.data()), 0LL; }, 0},
            {N + "GetIndexArrayAt _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_GetIndexArrayAt(m, 0); }, -1},
            {N + "DirectArrayAdd _layerElement is null\n",
             [&, m] { return ExposeLayerElementNormal_DirectArrayAdd(m, f.data()), 0LL; }, 0},
            {N + "IndexArraySetCount _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_IndexArraySetCount(m, 1), 0LL; }, 0},
            {N + "IndexArraySetAt _layerElement is null\n",
             [=] { return ExposeLayerElementNormal_IndexArraySetAt(m, 0, 1), 0LL; }, 0},
            {M + "SetMappingMode _elementMaterial is null",
             [=] { return ExposeElementMaterial_SetMappingMode(mat, 3), 0LL; }, 0},
            {M + "SetReferenceMode _elementMaterial is null",
             [=] { return ExposeElementMaterial_SetReferenceMode(mat, 2), 0LL; }, 0},
            {M + "AddToIndexArray _elementMaterial is null",
             [=] { return ExposeElementMaterial_AddToIndexArray(mat, 1), 0LL; }, 0},
        };
    };
    // Forgotten handles, then the UV handle a taken name gave (with the same forgotten others), then null ones.
    for (int round = 0; round < 3; ++round) {
        const bool null = round == 2;
        const std::vector<Case> table = null ? cases(nullptr, nullptr, nullptr, nullptr, nullptr)
                                             : cases(mLayer, uvs, round == 0 ? geometry : taken, normals, material);
        for (const Case& c : table) {
            // No row expects 99, so a call that never delivered a result cannot pass as neutral.
            long long result = 99;
            std::string printed = Printed([&] { result = c.mCall(); });
            // A null material handle is SetMaterials' first test.
            if (null && c.mLine == "ERROR: ExposeLayer::SetMaterials _layer is null\n")
                EXPECT_EQ(printed, "ERROR: ExposeLayer::SetMaterials materialLayer is null\n");
            else
                EXPECT_EQ(printed, c.mLine) << (null ? "null" : "empty");
            EXPECT_EQ(result, c.mNeutral) << c.mLine;
        }
    }
    // Checked once after all the rounds, which covers the writes of every call in the table but
    // does not tell which one was at fault.
    EXPECT_TRUE(GuardsFrom(d, 0, kGuard) && GuardsFrom(f, 0, -3.0f) && GuardsFrom(n, 0, kIntGuard));
    // The copies are silent on a handle without element and name a null handle.
    EXPECT_EQ(Printed([&] {
                  // The buffers are valid and the counts of the second call positive, so the
                  // silence can only be due to the missing element. This sets the copies apart
                  // from the calls in the table, which print a line for the same handles.
                  ExposeGeometryElementUV_CopyToBuffer(geometry, d.data(), n.data());
                  ExposeLayerElementNormal_CopyFromBuffer(normals, 1, d.data(), 1, n.data());
              }),
              "");
    EXPECT_EQ(Printed([&] { ExposeGeometryElementUV_CopyToBuffer(nullptr, d.data(), n.data()); }),
              "ERROR: ExposeGeometryElementUV::CopyToBuffer _element is null");
    EXPECT_EQ(Printed([&] { ExposeLayerElementNormal_CopyFromBuffer(nullptr, 1, d.data(), 0, nullptr); }),
              "Error: ExposeLayerElementNormal::CopyFromBuffer _layerElement is null\n");
    // Repeated because the copies ran after the previous guard check and were given these same two
    // buffers.
    EXPECT_TRUE(GuardsFrom(d, 0, kGuard) && GuardsFrom(n, 0, kIntGuard));
}

} // namespace
