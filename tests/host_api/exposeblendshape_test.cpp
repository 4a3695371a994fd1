// Blend shapes built through the C interface on a loaded mesh (two targets of full weights 50 and 100, a
// relative shape of 3 indices, normals by control point and by polygon vertex) and walked back through the
// geometry handle; the range and null lines; the handles of a forgotten mesh; the deformer pointers taken.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host_api/exposeblendshape.h"
#include "host_api/exposeblendshapechannel.h"
#include "host_api/exposemesh.h"
#include "host_api/exposeshape.h"
#include "host_api/exposezozgeometry.h"
#include "tests/host_api/hostmesh_fixture.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"

using namespace zudavi;
using namespace hostmesh_test;

namespace {

// Builds a blend shape through the C interface, attaches it to the fixture's cube mesh and checks
// that it reads back the same. SetUp makes two shapes, puts both in one channel, the channel in a
// blend shape and the blend shape on the mesh, then opens a geometry handle on that mesh. The
// tests either walk down from the geometry handle, which gives new handles on the same engine
// objects, or use the handles kept from building. Changes made through one handle are therefore
// seen through another. Error output is compared as exact text through Printed.
class HostBlendShapeTest : public HostMeshTest
{
protected:
    void SetUp() override
    {
        HostMeshTest::SetUp();
        // A skip or a failed assert in the base SetUp returns from that function only, so this one
        // has to look for it and stop as well. Going on would use a scene and a mesh that may not
        // be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Writable arrays rather than literals, because a string literal cannot be passed as a
        // plain char pointer in C++.
        char smile[] = "Smile";
        char frown[] = "Frown";
        char mouth[] = "Mouth";
        char face[] = "Face";
        mAbsolute = ExposeScene_CreateShape(mHandle, smile);
        mRelative = ExposeScene_CreateShape(mHandle, frown);
        mChannel = ExposeScene_CreateBlendshapeChannel(mHandle, mouth);
        mBlendShape = ExposeScene_CreateBlendShape(mHandle, face);
        ASSERT_TRUE(mAbsolute && mRelative && mChannel && mBlendShape);

        ExposeShape_InitControlPoints(mAbsolute, 8);
        for (int i = 0; i < 8; ++i) {
            // Four doubles a point with the last one fixed at 1: point 2 becomes (1, 2, 3, 1). The
            // points differ from each other, so a mixed-up order would show when they are read
            // back.
            for (int c = 0; c < 4; ++c)
                mPoints[4 * i + c] = c == 3 ? 1.0 : 0.5 * i + c;
        }
        // No indices: this shape has a point for each of the 8 base points.
        ExposeShape_SetControlPointBuffer(mAbsolute, mPoints, 0, nullptr);
        ExposeShape_InitControlPoints(mRelative, 3);
        // Three rows of x, y, z and 1, one for each entry in indices: base point 1 moves by 0.25
        // in y, point 4 by -0.25 in y and point 6 by 0.125 in x.
        double offsets[12] = {0.0, 0.25, 0.0, 1.0, 0.0, -0.25, 0.0, 1.0, 0.125, 0.0, 0.0, 1.0};
        int indices[3] = {1, 4, 6};
        EXPECT_EQ(Printed([&] {
                      ExposeShape_SetControlPointBuffer(mRelative, offsets, 3, indices);
                      EXPECT_TRUE(ExposeBlendshapeChannel_AddTargetShape(mChannel, mAbsolute, 50.0, true));
                      EXPECT_TRUE(ExposeBlendshapeChannel_AddTargetShape(mChannel, mRelative, 100.0, false));
                      EXPECT_TRUE(ExposeBlendshape_AddBlendshapeChannel(mBlendShape, mChannel));
                      // Without base geometry every target counts as absolute.
                      EXPECT_TRUE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(mChannel, 0));
                      EXPECT_TRUE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(mChannel, 1));
                      // The mesh is attached last, after the two checks above, which need a
                      // channel that has no base geometry yet.
                      EXPECT_GE(ExposeMesh_AddDeformer(mMesh, mBlendShape), 0);
                  }),
                  "");
        mGeometry = ExposeZozGeometry_New(mMesh);
        ASSERT_NE(mGeometry, nullptr);
    }

    double mPoints[32] = {};
    ExposeShape* mAbsolute = nullptr;
    ExposeShape* mRelative = nullptr;
    ExposeBlendshapeChannel* mChannel = nullptr;
    ExposeBlendshape* mBlendShape = nullptr;
    ExposeZozGeometry* mGeometry = nullptr;
};

TEST_F(HostBlendShapeTest, BuiltShapesWalkBackThroughTheGeometry)
{
    EXPECT_EQ(ExposeZozGeometry_GetAttributeType(mGeometry), 4);
    // Type 2 counts the blend shape and type 1 the skin, while type 0 counts both, 1 + 1 = 2.
    EXPECT_EQ(ExposeZozGeometry_GetDeformerTypeCount(mGeometry, 2), 1);
    EXPECT_EQ(ExposeZozGeometry_GetDeformerTypeCount(mGeometry, 1), 1) << "the cube's skin";
    EXPECT_EQ(ExposeZozGeometry_GetDeformerTypeCount(mGeometry, 0), 2);
    ExposeBlendshape* blendShape = ExposeZozGeometry_GetBlendshapeDeformer(mGeometry, 0);
    ASSERT_NE(blendShape, nullptr);
    // The deformer is the one SetUp attached, but the geometry wraps it again, so handles must not
    // be compared to find out whether they mean the same object.
    EXPECT_NE(blendShape, mBlendShape) << "a new handle";
    char name[8] = {};
    ASSERT_EQ(ExposeBlendshape_GetShapeNameLength(blendShape), 4);
    EXPECT_TRUE(ExposeBlendshape_GetShapeName(blendShape, name, 8));
    EXPECT_STREQ(name, "Face");
    ASSERT_EQ(ExposeBlendshape_GetShapeChannelCount(blendShape), 1);
    ExposeBlendshapeChannel* channel = ExposeBlendshape_GetShapeChannel(blendShape, 0);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(ExposeBlendshapeChannel_GetBlendshapeNameLength(channel), 5);
    EXPECT_TRUE(ExposeBlendshapeChannel_GetBlendshapeName(channel, name, 8));
    EXPECT_STREQ(name, "Mouth");
    ASSERT_EQ(ExposeBlendshapeChannel_GetTargetShapeCount(channel), 2);
    EXPECT_EQ(ExposeBlendshapeChannel_GetWeights(channel, 0), 50.0f);
    EXPECT_EQ(ExposeBlendshapeChannel_GetWeights(channel, 1), 100.0f);
    // An index below zero is refused with the same line as one past the end, and the weight then
    // comes back as 0, not as the -1 it started with.
    for (int index : {2, -1}) {
        float weight = -1.0f;
        EXPECT_EQ(Printed([&] { weight = ExposeBlendshapeChannel_GetWeights(channel, index); }),
                  "Error: ExposeBlendshapeChannel::GetWeights index is too large\n");
        EXPECT_EQ(weight, 0.0f);
    }
    // On the mesh, the mode decides; a new shape keeps the legacy style, in which the engine reports no
    // absolute mode whatever was set.
    EXPECT_TRUE(mAbsolute->GetZozShape()->AbsoluteMode.Get());
    EXPECT_FALSE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(channel, 0));
    // Set on the shapes through the build handles and seen by the channel handle from the walk, as
    // both lead to the same shapes. Without the legacy style the modes given to AddTargetShape
    // show: true for the first target, false for the second.
    mAbsolute->GetZozShape()->SetLegacyStyle(false);
    mRelative->GetZozShape()->SetLegacyStyle(false);
    EXPECT_TRUE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(channel, 0));
    EXPECT_FALSE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(channel, 1)) << "relative, with its base mesh";

    ExposeShape* absolute = ExposeBlendshapeChannel_GetTargetShape(channel, 0);
    ExposeShape* relative = ExposeBlendshapeChannel_GetTargetShape(channel, 1);
    ASSERT_TRUE(absolute && relative);
    EXPECT_EQ(ExposeShape_GetShapeNameLength(relative), 5);
    ASSERT_EQ(ExposeShape_GetControlPointsCount(absolute), 8);
    // Room for 8 points of 4 doubles with guard values behind them. GuardsFrom checks from slot 32
    // on that the copy wrote no further.
    std::vector<double> points = Guarded<double>(32, kGuard);
    EXPECT_TRUE(ExposeShape_GetControlPointBuffer(absolute, points.data()));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(points[size_t(i)], mPoints[i]) << i;
    EXPECT_TRUE(GuardsFrom(points, 32, kGuard));
    ASSERT_EQ(ExposeShape_GetControlPointsCount(relative), 3);
    // The indices are read from the engine's shape, to see that the second target still names base
    // points 1, 4 and 6.
    ZozShape* zozRelative = relative->GetZozShape();
    ASSERT_EQ(zozRelative->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(zozRelative->GetControlPointIndices()[0], 1);
    EXPECT_EQ(zozRelative->GetControlPointIndices()[1], 4);
    EXPECT_EQ(zozRelative->GetControlPointIndices()[2], 6);
    float point[3] = {};
    // The index counts the shape's own points, not those of the base: 1 is the second offset row,
    // the one that belongs to base point 4.
    EXPECT_TRUE(ExposeShape_GetControlPointAt(relative, 1, point));
    EXPECT_EQ(point[1], -0.25f);
    float outside[3] = {9.0f, 9.0f, 9.0f};
    // Past the last point the call still returns true and writes zeros over the 9s, so its result
    // does not tell a caller that the index was out of range.
    EXPECT_TRUE(ExposeShape_GetControlPointAt(relative, 3, outside));
    EXPECT_EQ(outside[0], 0.0f);
    EXPECT_EQ(outside[2], 0.0f);

    // Nothing at the indices past the ends.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeZozGeometry_GetBlendshapeDeformer(mGeometry, 1), nullptr); }),
              "Error: ExposeZozGeometry::GetBlendshapeDeformer blendshapeIndex returns null deformer\n");
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeBlendshape_GetShapeChannel(blendShape, 1), nullptr); }),
              "Error: ExposeBlendshape::GetShapeChannel channelIndex is invalid\n");
    // One index past the end and one below zero, over three calls; the setter is refused in the
    // same way as the two getters.
    EXPECT_EQ(Printed([&] {
                  EXPECT_EQ(ExposeBlendshapeChannel_GetTargetShape(channel, 2), nullptr);
                  EXPECT_FALSE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(channel, -1));
                  ExposeBlendshapeChannel_SetTargetShapeAbsolute(channel, 2, true);
              }),
              "Error: ExposeBlendshapeChannel::GetTargetShape shapeIndex is invalid\n"
              "Error: ExposeBlendshapeChannel::IsTargetShapeAbsolute shapeIndex is invalid\n"
              "Error: ExposeBlendshapeChannel::SetTargetShapeAbsolute shapeIndex is invalid\n");
    // Turns the relative target into an absolute one. The getter shows it because the legacy style
    // was switched off for this shape further up.
    ExposeBlendshapeChannel_SetTargetShapeAbsolute(channel, 1, true);
    EXPECT_TRUE(ExposeBlendshapeChannel_IsTargetShapeAbsolute(channel, 1));
}

TEST_F(HostBlendShapeTest, DeformValueAcceptsZeroToHundredOnly)
{
    // The blank before the line break belongs to the expected text, which is compared exactly.
    const char* const kRefused = "Error: ExposeBlendshapeChannel::SetDeformValue is out of range, rejecting. \n";
    // The upper end is part of the range. It also leaves 100 as the value that the refused calls
    // below must not change.
    EXPECT_EQ(Printed([&] { ExposeBlendshapeChannel_SetDeformValue(mChannel, 100.0); }), "");
    EXPECT_EQ(ExposeBlendshapeChannel_GetDeformValue(mChannel), 100.0f);
    for (double refused :
         {100.5, -0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Printed([&] { ExposeBlendshapeChannel_SetDeformValue(mChannel, refused); }), kRefused) << refused;
        EXPECT_EQ(ExposeBlendshapeChannel_GetDeformValue(mChannel), 100.0f);
    }
    // The lower end is accepted as well, and so is a fraction between the two.
    ExposeBlendshapeChannel_SetDeformValue(mChannel, 0.0);
    EXPECT_EQ(ExposeBlendshapeChannel_GetDeformValue(mChannel), 0.0f);
    ExposeBlendshapeChannel_SetDeformValue(mChannel, 37.5);
    EXPECT_EQ(ExposeBlendshapeChannel_GetDeformValue(mChannel), 37.5f);
}

TEST_F(HostBlendShapeTest, FullWeightsResizeAndTargetsAreRefusedWithoutShape)
{
    ExposeBlendshapeChannel_SetWeightsCount(mChannel, -1);
    EXPECT_EQ(ExposeBlendshapeChannel_GetWeights(mChannel, 1), 100.0f) << "a negative count is ignored";
    // Cutting the list to one weight drops the 100. Growing it again below then has to give 0 for
    // the second weight, not the old value, while the first keeps its 50.
    ExposeBlendshapeChannel_SetWeightsCount(mChannel, 1);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeBlendshapeChannel_GetWeights(mChannel, 1), 0.0f); }),
              "Error: ExposeBlendshapeChannel::GetWeights index is too large\n");
    ExposeBlendshapeChannel_SetWeightsCount(mChannel, 2);
    EXPECT_EQ(ExposeBlendshapeChannel_GetWeights(mChannel, 1), 0.0f) << "new weights are 0";
    EXPECT_EQ(ExposeBlendshapeChannel_GetWeights(mChannel, 0), 50.0f);

    ExposeShape* empty = nullptr;
    // A handle can be made on no shape: the constructor prints its line and the object exists,
    // which gives the next check a handle that is not null but holds nothing.
    EXPECT_EQ(Printed([&] { empty = new ExposeShape(mHandle, nullptr); }),
              "Error: ExposeShape::ExposeShape shape is null\n");
    // A null handle and a handle without a shape are refused with different lines, so the output
    // tells the two cases apart.
    EXPECT_EQ(Printed([&] {
                  EXPECT_FALSE(ExposeBlendshapeChannel_AddTargetShape(mChannel, nullptr, 10.0, true));
                  EXPECT_FALSE(ExposeBlendshapeChannel_AddTargetShape(mChannel, empty, 10.0, true));
              }),
              "Error: ExposeBlendshapeChannel::AddTargetShape shape is null\n"
              "Error: ExposeBlendshapeChannel::AddTargetShape zozShape is null\n");
    // Neither the refused calls nor the resized weight list changed the number of targets.
    EXPECT_EQ(ExposeBlendshapeChannel_GetTargetShapeCount(mChannel), 2);
    ExposeBlendshapeChannel* emptyChannel = nullptr;
    // The line from this constructor is caught and dropped, since only the handle is needed here.
    Printed([&] { emptyChannel = new ExposeBlendshapeChannel(mHandle, nullptr); });
    EXPECT_EQ(Printed([&] {
                  EXPECT_FALSE(ExposeBlendshape_AddBlendshapeChannel(mBlendShape, nullptr));
                  EXPECT_FALSE(ExposeBlendshape_AddBlendshapeChannel(mBlendShape, emptyChannel));
              }),
              "Error: ExposeBlendshape::AddBlendshapeChannel channel is null\n"
              "Error: ExposeBlendshape::AddBlendshapeChannel internalChannel is null\n");
}

TEST_F(HostBlendShapeTest, NormalsByControlPointOrByPolygonVertex)
{
    // Room for 24 normals of 4 doubles, one for each corner of a cube's 6 faces with 4 corners.
    // The first 8 also serve as normals by control point.
    double normals[24 * 4];
    for (int i = 0; i < 24 * 4; ++i)
        normals[i] = (i % 4 == 3) ? 1.0 : 0.01 * i;
    // As many normals as points: by control point.
    EXPECT_EQ(Printed([&] { ExposeShape_SetNormalsBuffer(mAbsolute, 8, normals); }), "");
    ExposeLayer* layer = ExposeShape_GetLayerAt(mAbsolute, 0);
    ASSERT_NE(layer, nullptr);
    ExposeLayerElementNormal* element = ExposeLayer_GetNormalsElement(layer);
    ASSERT_NE(element, nullptr);
    // Mapping mode 1 is by control point, chosen because the count of 8 equals the shape's 8
    // points; reference mode 0 is direct, without an index list.
    EXPECT_EQ(ExposeLayerElementNormal_GetMappingMode(element), 1);
    EXPECT_EQ(ExposeLayerElementNormal_GetReferenceMode(element), 0);
    // Read twice, so that a first read which used up or changed the element would show in the
    // second.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> out = Guarded<double>(32, kGuard);
        // No usable slots, guards only: a direct element must not write to the index buffer at
        // all.
        std::vector<int> indices = Guarded<int>(0, kIntGuard);
        EXPECT_EQ(ExposeShape_GetNormalsBuffer(mAbsolute, out.data(), indices.data()), 8) << pass;
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(out[size_t(i)], normals[i]) << i;
        EXPECT_TRUE(GuardsFrom(out, 32, kGuard));
        EXPECT_TRUE(GuardsFrom(indices, 0, kIntGuard)) << "direct: no indices";
    }
    EXPECT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(element), 8) << "the element stays usable";

    // Any other positive count: by polygon vertex.
    ExposeShape_SetNormalsBuffer(mRelative, 24, normals);
    ExposeLayerElementNormal* byVertex = ExposeLayer_GetNormalsElement(ExposeShape_GetLayerAt(mRelative, 0));
    ASSERT_NE(byVertex, nullptr);
    EXPECT_EQ(ExposeLayerElementNormal_GetMappingMode(byVertex), 2);
    EXPECT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(byVertex), 24);
    // Indexed normals come with their indices.
    ExposeLayerElementNormal_SetReferenceMode(byVertex, 2);
    ExposeLayerElementNormal_IndexArraySetCount(byVertex, 5);
    for (int i = 0; i < 5; ++i)
        ExposeLayerElementNormal_IndexArraySetAt(byVertex, i, 23 - i);
    std::vector<double> out = Guarded<double>(96, kGuard);
    std::vector<int> indices = Guarded<int>(5, kIntGuard);
    // The result is the number of normals, 24, and not the number of indices, 5. A caller has to
    // size the two buffers separately.
    EXPECT_EQ(ExposeShape_GetNormalsBuffer(mRelative, out.data(), indices.data()), 24);
    EXPECT_EQ(out[95], normals[95]);
    EXPECT_TRUE(GuardsFrom(out, 96, kGuard));
    EXPECT_EQ(indices[0], 23);
    EXPECT_EQ(indices[4], 19);
    EXPECT_TRUE(GuardsFrom(indices, 5, kIntGuard));
    // A null buffer that has something to receive: a line, nothing written.
    std::vector<double> untouched = Guarded<double>(96, kGuard);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeShape_GetNormalsBuffer(mRelative, untouched.data(), nullptr), 0); }),
              "Error: ExposeShape::GetNormalsBuffer buffer is null\n");
    EXPECT_TRUE(GuardsFrom(untouched, 0, kGuard));

    // A count of 0 maps by control point with one normal a point; a null input with a count changes nothing.
    ExposeShape_SetNormalsBuffer(mRelative, 0, nullptr);
    EXPECT_EQ(ExposeLayerElementNormal_GetMappingMode(byVertex), 1);
    EXPECT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(byVertex), 3);
    EXPECT_EQ(Printed([&] { ExposeShape_SetNormalsBuffer(mRelative, 5, nullptr); }),
              "Error: ExposeShape::SetControlPointNormals buffer is null\n");
    // Still 3 and not 5: the null input is refused before the array is resized.
    EXPECT_EQ(ExposeLayerElementNormal_GetDirectArrayLength(byVertex), 3);
}

TEST_F(HostBlendShapeTest, PointsGrowLayersAndNullInputs)
{
    double point[3] = {1.0, 2.0, 3.0};
    // The shape has 3 points, so writing to index 5 makes it grow to 6.
    ExposeShape_SetControlPointAt(mRelative, point, 5);
    ASSERT_EQ(ExposeShape_GetControlPointsCount(mRelative), 6);
    const ZozVector4 stored = mRelative->GetZozShape()->GetControlPointAt(5);
    // The caller gives three numbers, and the stored point gets 1 as its fourth.
    EXPECT_EQ(stored[2], 3.0);
    EXPECT_EQ(stored[3], 1.0);
    EXPECT_EQ(Printed([&] {
                  ExposeShape_SetControlPointAt(mRelative, nullptr, 0);
                  EXPECT_FALSE(ExposeShape_GetControlPointAt(mRelative, 0, nullptr));
                  EXPECT_FALSE(ExposeShape_GetControlPointBuffer(mRelative, nullptr));
                  ExposeShape_SetControlPointBuffer(mRelative, nullptr, 0, nullptr);
                  // Refused although the points are there: a count of 2 needs an index array, and
                  // that is null. It prints the same line as the call before it, which has null
                  // points.
                  ExposeShape_SetControlPointBuffer(mRelative, mPoints, 2, nullptr);
              }),
              "Error: ExposeShape::SetControlPointAt buffer is null\n"
              "Error: ExposeShape::GetControlPointAt buffer is null\n"
              "Error: ExposeShape::GetControlPointBuffer buffer is null\n"
              "Error: ExposeShape::SetControlPointBuffer buffer is null\n"
              "Error: ExposeShape::SetControlPointBuffer buffer is null\n");
    EXPECT_EQ(mRelative->GetZozShape()->GetControlPointIndicesCount(), 3) << "a refused call changes nothing";
    // No normals were set on this shape in this test, so it has no layer until CreateElementNormal
    // makes one below.
    EXPECT_EQ(ExposeShape_GetLayerCount(mRelative), 0);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeShape_GetLayerAt(mRelative, 2), nullptr); }),
              "Warning: ExposeShape::GetLayerAt layer 2 is null\n");
    ExposeLayerElementNormal* normals = ExposeShape_CreateElementNormal(mRelative);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(ExposeShape_GetLayerCount(mRelative), 1);
    // Null buffers are accepted here because the new element holds no normals and no indices to
    // write.
    EXPECT_EQ(ExposeShape_GetNormalsBuffer(mRelative, nullptr, nullptr), 0) << "an empty element writes nothing";
}

// A mesh forgotten (replaced) takes its geometry, blend-shape, channel and shape handles along.
TEST_F(HostBlendShapeTest, HandlesOfAForgottenMeshHoldNothing)
{
    // Handles from the walk are used next to those from SetUp, to show that both kinds lose their
    // object.
    ExposeBlendshape* blendShape = ExposeZozGeometry_GetBlendshapeDeformer(mGeometry, 0);
    ExposeBlendshapeChannel* channel = ExposeBlendshape_GetShapeChannel(blendShape, 0);
    ExposeShape* shape = ExposeBlendshapeChannel_GetTargetShape(channel, 0);
    ExposeLayer* shapeLayer = nullptr;
    // Gives the shape a layer to take a handle on. The values do not matter, so the 8 points
    // double as 8 normals.
    ExposeShape_SetNormalsBuffer(shape, 8, mPoints);
    shapeLayer = ExposeShape_GetLayerAt(shape, 0);
    ASSERT_TRUE(blendShape && channel && shape && shapeLayer);
    // The engine pointers are fetched while the handles still hold them, because Forget wants the
    // objects themselves.
    ZozMesh* mesh = mMesh->GetZozMesh();
    ZozBlendShape* deformer = blendShape->GetZozBlendShape();
    // The list names the mesh, the deformer, the channel and both shapes, but not the shape's
    // layer. That handle still ends up empty below, so a layer goes with the shape it belongs to.
    mHandle->GetPointerRegistry().Forget(
        {mesh, deformer, channel->GetZozBlendshapeChannel(), mAbsolute->GetZozShape(), mRelative->GetZozShape()});
    EXPECT_EQ(Printed([&] {
                  // A handle that has lost its object answers with a fixed value and prints a
                  // line: 1 here, where the same handle gave 4 for the mesh, 0 for the counts and
                  // -1 for the layer index.
                  EXPECT_EQ(ExposeZozGeometry_GetAttributeType(mGeometry), 1);
                  EXPECT_EQ(ExposeBlendshape_GetShapeChannelCount(blendShape), 0);
                  EXPECT_EQ(ExposeBlendshape_GetShapeChannelCount(mBlendShape), 0);
                  EXPECT_EQ(ExposeBlendshapeChannel_GetTargetShapeCount(channel), 0);
                  EXPECT_EQ(ExposeShape_GetControlPointsCount(shape), 0);
                  EXPECT_EQ(ExposeShape_GetControlPointsCount(mRelative), 0);
                  EXPECT_EQ(ExposeLayer_GetLayerIndexAt(shapeLayer, 0), -1);
              }),
              "Error: ExposeZozGeometry::GetAttributeType _geometry is null\n"
              "Error: ExposeBlendshape::GetShapeChannelCount _blendshape is null\n"
              "Error: ExposeBlendshape::GetShapeChannelCount _blendshape is null\n"
              "Error: ExposeBlendshapeChannel::GetTargetShapeCount _blendshapeChannel is null\n"
              "Error: ExposeShape::GetControlPointsCount _shape is null\n"
              "Error: ExposeShape::GetControlPointsCount _shape is null\n"
              "ERROR: ExposeLayer::GetLayerIndexAt Layer is null\n");
}

// The deformer ExposeBlendshape_New takes: only one this scene handle gave out.
TEST_F(HostBlendShapeTest, NewBlendShapeTakesOnlyRecordedDeformers)
{
    // A real deformer of this very scene, but its pointer has not been handed out through the
    // registry yet, and that alone makes the first call below refuse it.
    ZozBlendShape* deformer = mBlendShape->GetZozBlendShape();
    ExposeBlendshape* refused = nullptr;
    int local = 0;
    EXPECT_EQ(Printed([&] {
                  refused = ExposeBlendshape_New(deformer, mHandle);
                  // The address of a plain int stands for a pointer that never was a deformer. It
                  // is turned away with the same line.
                  ExposeBlendshape_New(&local, mHandle);
              }),
              "Error: ExposeBlendshape::ExposeBlendshape deformer is null\n"
              "Error: ExposeBlendshape::ExposeBlendshape deformer is null\n");
    // Refusal still gives a handle, one that holds no blend shape, so callers cannot take a
    // pointer that is not null as success.
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(Printed([&] { EXPECT_EQ(ExposeBlendshape_GetShapeChannelCount(refused), 0); }),
              "Error: ExposeBlendshape::GetShapeChannelCount _blendshape is null\n");
    // Records the pointer as a deformer. The same call that was refused above now succeeds and
    // sees the one channel built in SetUp.
    mHandle->GetPointerRegistry().Hand(deformer, ExposePointerRegistry::eDeformer, deformer);
    ExposeBlendshape* taken = ExposeBlendshape_New(deformer, mHandle);
    EXPECT_EQ(ExposeBlendshape_GetShapeChannelCount(taken), 1);
}

// Saved by the export road's helper and loaded again, a relative target of 3 points over base points 2, 5 and 7 (the
// first target of its channel, which is all a ZOZ 6 file keeps) comes back as a full target moved by its offsets there;
// with fewer indices than points the export fails and says which target.
TEST_F(HostBlendShapeTest, SparseRelativeTargetLeavesWithItsOffsets)
{
    char pout[] = "Pout";
    char lips[] = "Lips";
    ExposeShape* shape = ExposeScene_CreateShape(mHandle, pout);
    ExposeBlendshapeChannel* channel = ExposeScene_CreateBlendshapeChannel(mHandle, lips);
    ASSERT_TRUE(shape && channel);
    // Kept apart from the array passed to the interface, so the expected points below are worked
    // out from values the call cannot have changed.
    const int kIndices[3] = {2, 5, 7};
    double offsets[12] = {0.0, 0.5, 0.0, 1.0, 0.25, 0.0, 0.0, 1.0, 0.0, 0.0, -1.0, 1.0};
    int indices[3] = {kIndices[0], kIndices[1], kIndices[2]};
    EXPECT_EQ(Printed([&] {
                  ExposeShape_InitControlPoints(shape, 3);
                  ExposeShape_SetControlPointBuffer(shape, offsets, 3, indices);
                  EXPECT_TRUE(ExposeBlendshapeChannel_AddTargetShape(channel, shape, 100.0, false));
                  // The blend shape now has two channels, Mouth from SetUp and Lips from here.
                  // That is why the reading side searches by name.
                  EXPECT_TRUE(ExposeBlendshape_AddBlendshapeChannel(mBlendShape, channel));
              }),
              "");
    // The points of the mesh are the base on which the expected target is computed further down.
    ZozMesh* base = mMesh->GetLocalPointer();
    // Each writer is paired with a version to write, and the writer number also goes into the file
    // name, so that the three files do not overwrite each other.
    const struct
    {
        int mWriter;
        const char* mVersion;
    } kFiles[] = {{0, "ZOZ202000"}, {1, "ZOZ201800"}, {3, "ZOZ201000"}};
    for (const auto& f : kFiles) {
        const std::string path = At("pout" + std::to_string(f.mWriter) + ".zoz");
        std::string file = path;
        std::string version = f.mVersion;
        std::vector<double> points;
        bool saved = false;
        const std::string printed = Printed([&] {
            saved = SaveScene(mHandle->GetSDKManager(), mHandle->GetScene(), file.c_str(), version.c_str(), f.mWriter,
                              false);
            ExposeScene* back = ExposeScene_LoadZozFromFile(path.c_str(), false);
            char node[] = "CubeNode";
            // Each step runs only if the one before gave a handle. If one is missing, points stays
            // empty and the size check below reports it together with the captured output.
            ExposeNode* found = back ? ExposeScene_FindNodeWithName(back, node) : nullptr;
            ExposeMesh* mesh = found ? ExposeNode_GetMesh(found) : nullptr;
            ExposeZozGeometry* geometry = mesh ? ExposeZozGeometry_New(mesh) : nullptr;
            ExposeBlendshape* blendShape = geometry ? ExposeZozGeometry_GetBlendshapeDeformer(geometry, 0) : nullptr;
            for (int c = 0; blendShape && c < ExposeBlendshape_GetShapeChannelCount(blendShape); ++c) {
                ExposeBlendshapeChannel* read = ExposeBlendshape_GetShapeChannel(blendShape, c);
                // Only the first target of each channel is looked at, which is enough since Pout
                // is the sole target of Lips.
                ExposeShape* target = read ? ExposeBlendshapeChannel_GetTargetShape(read, 0) : nullptr;
                char name[8] = {};
                if (target && ExposeShape_GetShapeName(target, name, 8) && std::string(name) == "Pout") {
                    // Copied out before the loaded scene is destroyed, as the handles must not be
                    // used after that.
                    points.assign(size_t(ExposeShape_GetControlPointsCount(target)) * 4, 0.0);
                    ExposeShape_GetControlPointBuffer(target, points.data());
                }
            }
            ExposeScene_Destroy(back);
        });
        EXPECT_TRUE(saved) << f.mVersion << printed;
        // 8 points of 4 doubles: the target comes back with a point for each base point, not with
        // the 3 it was built from. An empty vector means that Pout was not found.
        ASSERT_EQ(points.size(), 32u) << f.mVersion << printed;
        for (int i = 0; i < 8; ++i) {
            ZozVector4 expected = base->GetControlPointAt(i);
            // Adds the offset where the point is among the indices and leaves the others at the
            // base. Point 5 matches k = 1 and moves by 0.25 in x, while point 0 matches nothing
            // and must equal the base.
            for (int k = 0; k < 3; ++k)
                if (kIndices[k] == i)
                    for (int c = 0; c < 3; ++c)
                        expected.mData[c] += offsets[4 * k + c];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(points[size_t(4 * i + c)], expected.mData[c], 1e-9) << f.mVersion << " point " << i;
        }
    }

    // One index fewer than the shape has points, so the third offset has no base point to go to.
    // This comes after the loop because the saves there need the full list.
    shape->GetZozShape()->SetControlPointIndicesCount(2);
    for (const auto& f : {kFiles[0], kFiles[2]}) {
        const std::string file = At("refused" + std::to_string(f.mWriter) + ".zoz");
        // Starts as true, so the false checked below has to come from SaveScene.
        bool exported = true;
        const std::string printed = Printed([&] {
            exported =
                SaveScene(mHandle->GetSDKManager(), mHandle->GetScene(), file.c_str(), f.mVersion, f.mWriter, false);
        });
        EXPECT_FALSE(exported) << f.mVersion;
        // Searched for within the output rather than compared whole, as other lines may be printed
        // around it. The message gives the target's name and the three counts: 3 points, a base of
        // 8 and 2 indices.
        EXPECT_NE(printed.find("Call to ZozExporter::Export() failed.\nError returned: Blend-shape target \"Pout\" "
                               "holds 3 points for a base of 8 and 2 indices"),
                  std::string::npos)
            << f.mVersion << printed;
    }
}

} // namespace
