/*
 * Pins down the data rules of the scene check for NURBS surfaces and curves, patches and lines.
 * The rule tables call ValidateObjectData directly on objects built with given orders and types.
 * The other tests hang an object on a node, run Validate over the scene and compare the collected
 * texts in order. Findings pile up in the fixture from run to run, so Restart separates one case
 * from the next.
 */
#include "tests/utilities/scene_check_fixture.h"

#include <functional>

#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

typedef std::vector<std::string> Texts;

// Clamped knots over four points: order zeros, interior knots evenly spaced, then ones.
void Clamp(double* knots, int count, int order)
{
    // A null knot vector is left alone. Order 4 with 8 knots gives 0,0,0,0,1,1,1,1, and order 2
    // with 6 knots gives 0,0,1/3,2/3,1,1. The division is reached only when order <= i < 4, so its
    // divisor is at least 2 even though orders up to 25 are passed in.
    for (int i = 0; knots && i < count; ++i)
        knots[i] = i < order ? 0.0 : (i >= 4 ? 1.0 : double(i - order + 1) / (4 - order + 1));
}

// A clamped 4 x 4 bicubic of either class, orders and knots as given.
template <typename T> T* Surface(ZozObject* container, unsigned int uOrder, unsigned int vOrder)
{
    T* surface = T::Create(container, "s");
    // The order comes before the sizing, and the knot vectors are fetched after both, with their
    // counts read back from the surface rather than computed here.
    surface->SetOrder(uOrder, vOrder);
    surface->InitControlPoints(4, T::eOpen, 4, T::eOpen);
    Clamp(surface->GetUKnotVector(), surface->GetUKnotCount(), int(uOrder));
    Clamp(surface->GetVKnotVector(), surface->GetVKnotCount(), int(vOrder));
    return surface;
}

TEST_F(SceneCheckTest, NurbsRuleTable)
{
    struct Row
    {
        unsigned int uOrder;
        unsigned int vOrder;
        bool valid;
    };
    // Orders 1 and 24 are the ends of the accepted range, 0 and 25 the nearest refused values. One
    // bad direction is enough to refuse the surface, while an order above the 4 points of its
    // direction is not.
    const Row rows[] = {{4, 4, true}, {1, 1, true}, {24, 4, true}, {25, 4, false}, {0, 4, false}, {4, 0, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(Check::ValidateObjectData(Surface<ZozNurbs>(mScene, row.uOrder, row.vOrder)), row.valid)
            << row.uOrder << " " << row.vOrder;
        EXPECT_EQ(Check::ValidateObjectData(Surface<ZozNurbsSurface>(mScene, row.uOrder, row.vOrder)), row.valid)
            << row.uOrder << " " << row.vOrder;
    }
    // The casts pick the overload; a bare nullptr would fit several of them.
    EXPECT_FALSE(Check::ValidateObjectData(static_cast<const ZozNurbs*>(nullptr)));
    EXPECT_FALSE(Check::ValidateObjectData(static_cast<const ZozNurbsSurface*>(nullptr)));
    EXPECT_FALSE(Check::ValidateObjectData(static_cast<const ZozNurbsCurve*>(nullptr)));
    // Without knot vectors.
    ZozNurbs* bare = ZozNurbs::Create(mScene, "bare");
    // The orders are acceptable here, so the refusal comes from the sizing that never took place.
    bare->SetOrder(2, 2);
    EXPECT_FALSE(Check::ValidateObjectData(bare));
}

TEST_F(SceneCheckTest, SurfaceRuleAddsKnotsAndPointCount)
{
    ZozNurbsSurface* surface = Surface<ZozNurbsSurface>(mScene, 4, 4);
    EXPECT_TRUE(Check::ValidateObjectData(surface));
    // Knot 4 is the first 1 in 0,0,0,0,1,1,1,1; at -1 it falls below the knot before it.
    surface->GetUKnotVector()[4] = -1.0;
    EXPECT_FALSE(Check::ValidateObjectData(surface));
    ZozNurbs* nurbs = Surface<ZozNurbs>(mScene, 4, 4);
    nurbs->GetUKnotVector()[4] = -1.0;
    // The plain NURBS rule does not look at the knot values.
    EXPECT_TRUE(Check::ValidateObjectData(nurbs));
    ZozNurbsSurface* fewer = Surface<ZozNurbsSurface>(mScene, 4, 4);
    // The qualified call resizes the point array alone: 15 points remain while the surface still
    // counts 4 x 4 = 16.
    fewer->ZozGeometryBase::InitControlPoints(15);
    EXPECT_FALSE(Check::ValidateObjectData(fewer));
}

TEST_F(SceneCheckTest, CurveRuleTable)
{
    struct Row
    {
        int order;
        ZozNurbsCurve::EType type;
        int extraKnots;
        bool valid;
    };
    // extraKnots: the order set after sizing raises the knot count by that much beyond the bound of the type.
    const Row rows[] = {
        {4, ZozNurbsCurve::eOpen, 0, true},     {1, ZozNurbsCurve::eOpen, 0, true},
        {24, ZozNurbsCurve::eOpen, 0, true},    {25, ZozNurbsCurve::eOpen, 0, false},
        {0, ZozNurbsCurve::eOpen, 0, false},    {4, ZozNurbsCurve::eClosed, 0, true},
        {4, ZozNurbsCurve::ePeriodic, 0, true}, {-1, ZozNurbsCurve::eOpen, 0, false},
    };
    for (const Row& row : rows) {
        ZozNurbsCurve* curve = ZozNurbsCurve::Create(mScene, "c");
        curve->SetOrder(row.order);
        // No knot value is written, and the valid rows pass as they are. Order 24 passes with just
        // 6 points, so the rule does not tie the order to the point count.
        curve->InitControlPoints(6, row.type);
        EXPECT_EQ(Check::ValidateObjectData(curve), row.valid) << row.order << " " << row.type;
    }
}

TEST_F(SceneCheckTest, NurbsFindingsAndSummary)
{
    ZozNurbs* nurbs = Surface<ZozNurbs>(mScene, 25, 4);
    AddNode("n")->SetNodeAttribute(nurbs);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    // Two blanks stand between the object's label and the message, and the comparison is exact.
    EXPECT_EQ(Details(), Texts{"Nurbs(s)  contains unexpected data values"});
    Restart();
    ZozNurbsSurface* surface = Surface<ZozNurbsSurface>(mScene, 4, 4);
    // Type 3 lies one past the last accepted type. The findings come in the checker's order, mode
    // before type, and the general line about the data closes the list.
    surface->InitControlPoints(4, ZozNurbsSurface::EType(3), 4, ZozNurbsSurface::eOpen);
    surface->SetSurfaceMode(ZozGeometry::ESurfaceMode(7));
    AddNode("n")->SetNodeAttribute(surface);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    EXPECT_EQ(Details(), (Texts{"NurbsSurface(s) Invalid surface mode(7)", "NurbsSurface(s) Invalid NURBS U type (3)",
                                "NurbsSurface(s)  contains unexpected data values"}));
    Restart();
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mScene, "c");
    curve->InitControlPoints(3, ZozNurbsCurve::eOpen);
    AddNode("n")->SetNodeAttribute(curve);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    EXPECT_EQ(Details(), Texts{"NurbsCurve(c)  contains unexpected data values"});
    Restart();
    // A patch is checked for its geometry data only.
    ZozPatch* patch = ZozPatch::Create(mScene, "p");
    // Type 9 goes unreported, unlike the surface's type 3 above.
    patch->InitControlPoints(2, ZozPatch::EType(9), 2, ZozPatch::eLinear);
    AddNode("n")->SetNodeAttribute(patch);
    EXPECT_TRUE(Validate(Check::eCheckLayerElements, false));
    // A valid surface gives nothing.
    Restart();
    AddNode("n")->SetNodeAttribute(Surface<ZozNurbsSurface>(mScene, 4, 4));
    EXPECT_TRUE(Validate(Check::eCheckLayerElements, false));
}

TEST_F(SceneCheckTest, LineIndexFindingsOncePerLine)
{
    ZozLine* line = ZozLine::Create(mScene, "line");
    line->InitControlPoints(3);
    line->SetIndexArraySize(5);
    AddNode("l")->SetNodeAttribute(line);
    EXPECT_TRUE(Validate(Check::eCheckLayerElements, false));
    // Values outside the points and an end point at the array's size, written through the arrays as a reader
    // would.
    (*line->GetIndexArray())[1] = 3;
    (*line->GetIndexArray())[2] = -1;
    // End points are positions in the index array of 5, so 2 is fine while 5 and 7 are outside.
    // The indices themselves name the 3 points, so 3 and -1 are bad. Two bad values in one array
    // still give a single text.
    line->GetEndPoints()->Add(2);
    line->GetEndPoints()->Add(5);
    line->GetEndPoints()->Add(7);
    EXPECT_FALSE(Validate(Check::eCheckLayerElements, false));
    EXPECT_EQ(Details(), (Texts{"Line(line) [PointIndex]: Bad value in index array",
                                "Line(line) [EndPointIndex]: Bad value in index array"}));
}

} // namespace
} // namespace zudavi_test
