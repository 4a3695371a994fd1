/*
 * Checks how a deep axis conversion treats NURBS control points, and how a scene counts the curves
 * lying on its surfaces. The conversion tests declare the scene Y up, hang geometry on nodes under
 * the root, convert to Z up and read the control points back. Positions have to turn while weights
 * stay, and two-dimensional curves have to stay as they are. The counting test needs no nodes;
 * there it matters whether a surface was created in the scene or on the manager.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"

#include <gtest/gtest.h>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;

class CurvedScene : public zudavi_test::SceneTest
{
protected:
    ZozNurbsCurve* Curve(const char* name, int dimension)
    {
        ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, name);
        curve->SetDimension(dimension);
        curve->SetOrder(2);
        curve->InitControlPoints(2, ZozNurbsCurve::eOpen);
        curve->SetControlPointAt(ZozVector4(1, 2, 3, 0.5), 0);
        curve->SetControlPointAt(ZozVector4(4, 5, 6, 1), 1);
        // The curve is created on the manager, so what ties it to the scene is this node under the
        // root.
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(curve);
        return curve;
    }
};

TEST_F(CurvedScene, DeepConversionTurnsOnlySpaceCurves)
{
    // Fixes the system being converted from, since the turn depends on source and target together.
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNurbsCurve* space = Curve("space", 3);
    ZozNurbsCurve* trim = Curve("trim", 2);
    AS::VomadiZUp.DeepConvertScene(mScene);
    // Y up to Z up: (x, y, z) becomes (x, -z, y); the weight stays.
    const ZozVector4 turned = space->GetControlPointAt(0);
    EXPECT_NEAR(turned[0], 1.0, 1e-12);
    EXPECT_NEAR(turned[1], -3.0, 1e-12);
    EXPECT_NEAR(turned[2], 2.0, 1e-12);
    EXPECT_EQ(turned[3], 0.5);
    // The trim curve has a third component of 3 as well, and it must not move to Y as it does in
    // the space curve.
    EXPECT_EQ(trim->GetControlPointAt(0), ZozVector4(1, 2, 3, 0.5));
    EXPECT_EQ(trim->GetControlPointAt(0)[3], 0.5);
}

TEST_F(CurvedScene, DeepConversionKeepsSurfaceWeights)
{
    mScene->GetGlobalSettings()->SetAxisSystem(AS::VomadiYUp);
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, "surface");
    surface->SetOrder(2, 2);
    surface->InitControlPoints(2, ZozNurbsSurface::eOpen, 2, ZozNurbsSurface::eOpen);
    // Two by two points, addressed by one running index. Their weights are 0.25, 0.5, 0.75 and 1,
    // so a lost or swapped weight is visible.
    for (int i = 0; i < 4; ++i)
        surface->SetControlPointAt(ZozVector4(i, 1, 2, 0.25 * (i + 1)), i);
    ZozNode* node = ZozNode::Create(mScene, "node");
    mScene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(surface);
    AS::VomadiZUp.DeepConvertScene(mScene);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(surface->GetControlPointAt(i)[1], -2.0, 1e-12);
        EXPECT_EQ(surface->GetControlPointAt(i)[3], 0.25 * (i + 1));
    }
}

// The surfaces hold two curves and one, which makes 3; neither is attached to a node.
TEST_F(CurvedScene, CurveOnSurfaceCountSumsTheSurfaces)
{
    EXPECT_EQ(mScene->GetCurveOnSurfaceCount(), 0);
    ZozNurbsSurface* a = ZozNurbsSurface::Create(mScene, "a");
    ZozNurbsSurface* b = ZozNurbsSurface::Create(mScene, "b");
    a->AddCurveOnSurface(ZozNode::Create(mScene, "c1"));
    a->AddCurveOnSurface(ZozNode::Create(mScene, "c2"));
    b->AddCurveOnSurface(ZozNode::Create(mScene, "c3"));
    // A surface outside the scene does not count.
    ZozNurbsSurface* outside = ZozNurbsSurface::Create(mManager, "outside");
    outside->AddCurveOnSurface(ZozNode::Create(mManager, "c4"));
    EXPECT_EQ(mScene->GetCurveOnSurfaceCount(), 3);
}

} // namespace
