// The post-read repairs that need the whole scene: the camera switcher's animated index and the old-style
// channel property of a shape; and the time shift of a take, which no read calls.

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7repairs.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

// The switcher holds its own list of camera names, and its animated index counts from 1 into that
// list. The repair turns each such index into the camera's place, again from 1, in the order the
// scene holds its cameras. Both the channel's static value and the curve's keys go through it.
TEST(Zoz7Repairs, SwitcherIndicesCountThroughTheScenesCameras)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Scene");
    for (const char* name : {"CamA", "CamB"}) {
        ZozNode* node = ZozNode::Create(scene, (std::string(name) + "Node").c_str());
        scene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(ZozCamera::Create(scene, name));
    }
    // A camera without a name of its own goes by its node's.
    ZozNode* third = ZozNode::Create(scene, "CamC");
    scene->GetRootNode()->AddChild(third);
    third->SetNodeAttribute(ZozCamera::Create(scene, ""));
    ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(scene, "Switcher");
    ZozNode* switcherNode = ZozNode::Create(scene, "SwitcherNode");
    scene->GetRootNode()->AddChild(switcherNode);
    switcherNode->SetNodeAttribute(switcher);
    // The list order differs from the scene's CamA, CamB, CamC, so an index means another camera
    // before and after the repair. "Nobody" matches no camera.
    for (const char* name : {"CamB", "CamA", "Nobody", "CamC"})
        switcher->AddCameraName(name);
    scene->GetCameraSettings().SetCameraSwitcher(switcher);
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(scene, "Layer");
    stack->AddMember(layer);
    // The layer is new and has no curve node yet, so this call has to create it for the assert to
    // hold.
    ZozAnimCurveNode* curveNode = switcher->CameraIndex.GetCurveNode(layer, true);
    ASSERT_TRUE(curveNode);
    // The unkeyed channel value is remapped like a key: 1 names CamB, the scene's second camera,
    // so 2.0 is expected below.
    curveNode->GetChannel(0u).Set<double>(1.0);
    ZozAnimCurve* curve = ZozAnimCurve::Create(scene, "Index");
    ASSERT_TRUE(curveNode->ConnectToChannel(curve, 0u));
    // Traced through the names: 1 is CamB and becomes 2, 2 is CamA and becomes 1, 3 is "Nobody"
    // and stays, 4 is CamC and becomes 3. 0 lies below the list and 5 past its four names.
    const float keys[] = {1, 2, 3, 4, 0, 5};
    // The times rise with i, so key i keeps index i and can be compared by position after the
    // repair.
    for (int i = 0; i < 6; ++i)
        curve->KeySetValue(curve->KeyAdd(ZozTime(i * 1000)), keys[i]);

    ZozStatus status;
    {
        // The reader holds references to the manager and the status. The block ends its life
        // before the status is checked and before the manager is destroyed.
        ZozReaderZoz7_Impl reader(*manager, nullptr, nullptr, status);
        ReorderCameraSwitcherIndices(reader, *scene);
    }
    EXPECT_EQ(curveNode->GetChannel(0u).Get<double>(), 2.0);
    // 1 and 2 swap, a name that matches nothing and indices outside the names stay.
    const float expected[] = {2, 1, 3, 3, 0, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(curve->KeyGetValue(i), expected[i]) << i;
    EXPECT_FALSE(status.Error());
    manager->Destroy();
}

TEST_F(Zoz7ReadTest, OldStyleChannelPropertyMovesToTheChannel)
{
    // The base carries a property "Target" of 40, named after the shape and not after the channel,
    // which is called "Channel". The connections run from child to parent: shape 5 to channel 4,
    // deformer 3, base 2, model 1 and root 0. In PolygonVertexIndex the last corner is stored as
    // -index - 1, so -3 is point 2.
    const std::string file =
        Zoz7Ascii(Zoz7AsciiPreamble("Model,Geometry,Deformer") +
                  "Objects:  {\nModel: 1, \"Model::BaseNode\", \"Mesh\" {\n}\n"
                  "Geometry: 2, \"Geometry::Base\", \"Mesh\" {\n"
                  "Properties70:  {\nP: \"Target\", \"Number\", \"\", \"AU\",40\n}\n"
                  "Vertices: *9 {\na: 0,0,0, 1,0,0, 1,1,0\n}\nPolygonVertexIndex: *3 {\na: 0,1,-3\n}\n}\n"
                  "Deformer: 3, \"Deformer::Blend\", \"BlendShape\" {\n}\n"
                  "Deformer: 4, \"SubDeformer::Channel\", \"BlendShapeChannel\" {\n}\n"
                  "Geometry: 5, \"Geometry::Target\", \"Shape\" {\nVersion: 100\n"
                  "Indexes: *1 {\na: 2\n}\nVertices: *3 {\na: 0,0,1\n}\nNormals: *3 {\na: 0,0,0\n}\n}\n}\n"
                  "Connections:  {\nC: \"OO\",1,0\nC: \"OO\",2,1\nC: \"OO\",3,2\nC: \"OO\",4,3\nC: \"OO\",5,4\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    // The cast keeps a null result null, so the assert below also catches a file that yielded no
    // shape.
    ZozShape* shape =
        static_cast<ZozShape*>(mScene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozShape::ClassId), 0));
    ASSERT_TRUE(shape && shape->GetBlendShapeChannel());
    EXPECT_DOUBLE_EQ(shape->GetBlendShapeChannel()->DeformPercent.Get(), 40.0);
    ZozGeometry* base = shape->GetBaseGeometry();
    ASSERT_TRUE(base);
    // The value must be moved, not copied: the property may no longer be found on the base.
    EXPECT_FALSE(ZozProperty(base->mRootProperty.GetPropertyHandle().Find("Target", true)).IsValid());
    // The record moves point 2 from (1,1,0) by (0,0,1).
    EXPECT_EQ(shape->GetControlPointAt(2).mData[2], 1.0);
    // A legacy shape's normals are rebuilt from its points: one per point of the base.
    ASSERT_TRUE(shape->GetLayer(0) && shape->GetLayer(0)->GetNormals());
    EXPECT_EQ(shape->GetLayer(0)->GetNormals()->GetDirectArray().GetCount(), 3);
}

// A node keyed from 1 s to 2 s in "Take"; the take's import offset moves it, by itself when relative, else so
// that the animation starts at it. With nothing animated an absolute offset moves nothing.
TEST(Zoz7Repairs, TimeShiftMovesTheTakesNodeAnimation)
{
    // Times in this test are whole multiples of this one, so ticks can be compared exactly.
    const ZozTime second(141120000LL);
    // mOffset, mFirstKey and mSpanStart are in whole seconds; the last two are the values expected
    // after the shift.
    struct Case
    {
        ZozTakeInfo::EImportOffsetType mType;
        int mOffset;
        bool mAnimated;
        int mFirstKey;
        int mSpanStart;
    };
    // The keys start at 1 s. Absolute 5 therefore shifts by 5 - 1 = 4: the first key lands on 5
    // and the span starts at 4. Relative 2 shifts by 2, giving 3 and 2. Absolute 1 is already met
    // and shifts by 0.
    const Case cases[] = {
        {ZozTakeInfo::eAbsolute, 5, true, 5, 4},
        {ZozTakeInfo::eRelative, 2, true, 3, 2},
        {ZozTakeInfo::eAbsolute, 1, true, 1, 0},
        {ZozTakeInfo::eAbsolute, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        ZozManager* manager = ZozManager::Create();
        ZozScene* scene = ZozScene::Create(manager, "Scene");
        ZozNode* node = ZozNode::Create(scene, "Moving");
        scene->GetRootNode()->AddChild(node);
        ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(scene, "Layer");
        stack->AddMember(layer);
        ZozAnimCurve* curve = nullptr;
        // Without animation the curve stays null, and only the span is checked below.
        if (c.mAnimated) {
            curve = node->LclTranslation.GetCurve(layer, node->LclTranslation.GetNameAsCStr(), "X", true);
            ASSERT_TRUE(curve);
            curve->KeySetValue(curve->KeyAdd(second), 1.0f);
            curve->KeySetValue(curve->KeyAdd(second * 2), 2.0f);
        }
        ZozTakeInfo take;
        // The take finds its animation by this name, which must equal the stack's.
        take.mImportName = "Take";
        take.mImportOffsetType = c.mType;
        take.mImportOffset = second * c.mOffset;
        // The span starts a second before the first key, which shows that an absolute offset is
        // measured from the keys and not from the span.
        take.mLocalTimeSpan.Set(ZozTime(0), second * 3);
        EXPECT_TRUE(TimeShiftNodeAnimation(*scene, &take));
        if (curve) {
            EXPECT_EQ(curve->KeyGet(0).GetTime().Get(), (second * c.mFirstKey).Get()) << c.mOffset;
            // The shift keeps the spacing: the second key stays one second after the first.
            EXPECT_EQ(curve->KeyGet(1).GetTime().Get(), (second * (c.mFirstKey + 1)).Get()) << c.mOffset;
        }
        EXPECT_EQ(take.mLocalTimeSpan.GetStart().Get(), (second * c.mSpanStart).Get()) << c.mOffset;
        // Both ends of the span move by the same amount, so its length stays 3 s.
        EXPECT_EQ(take.mLocalTimeSpan.GetStop().Get(), (second * (c.mSpanStart + 3)).Get()) << c.mOffset;
        // No take, or a take naming no stack, changes nothing.
        EXPECT_TRUE(TimeShiftNodeAnimation(*scene, nullptr));
        take.mImportName = "Other";
        const ZozTimeSpan before = take.mLocalTimeSpan;
        EXPECT_TRUE(TimeShiftNodeAnimation(*scene, &take));
        EXPECT_EQ(take.mLocalTimeSpan, before);
        manager->Destroy();
    }
}
