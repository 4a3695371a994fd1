// NURBS, NURBS surfaces, patches, curves, trimmed surfaces, boundaries and lines written to ZOZ 7 and read
// back, and hand-written records whose counts, orders, weights and indices the reader must refuse.

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/utilities/zozgeometryconverter.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// The round trip covers three file versions, each in binary and in text. The version matters to
// the checks as well: the last pair, ZOZ201100, takes a separate branch for lines.
const zudavi_test::Zoz7File kNurbsFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"}, {ZozWriterZoz7::eASCII, "ZOZ202000"},  {ZozWriterZoz7::eBINARY, "ZOZ201800"},
    {ZozWriterZoz7::eASCII, "ZOZ201800"},  {ZozWriterZoz7::eBINARY, "ZOZ201100"}, {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

// Walks the objects of class T connected to the document's root property and returns the first
// whose name matches, or nullptr. The criteria already limits the walk to T, which is what makes
// the static_cast valid. It serves both the scene built by a test and the one read back.
template <typename T> T* Named(ZozDocument* document, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(T::ClassId);
    for (int i = 0; i < document->mRootProperty.GetSrcObjectCount(criteria); ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(criteria, i);
        if (std::string(object->GetName()) == name)
            return static_cast<T*>(object);
    }
    return nullptr;
}

// Compares the first width components of each control point exactly, with no tolerance. Width 4
// takes in the weight, width 3 leaves it out. A failed ASSERT leaves only this helper, so the
// calling test carries on.
void ExpectSamePoints(const ZozGeometry& a, const ZozGeometry& b, int width, const std::string& where)
{
    // The counts must agree before the loop, because a's count also indexes b's points.
    ASSERT_EQ(a.GetControlPointsCount(), b.GetControlPointsCount()) << where;
    for (int i = 0; i < a.GetControlPointsCount(); ++i)
        for (int k = 0; k < width; ++k)
            EXPECT_EQ(a.GetControlPoints()[i].mData[k], b.GetControlPoints()[i].mData[k]) << where << " point " << i;
}

// Reads count values from both arrays, so each must hold at least that many. Callers pass the knot
// count of the original object. Null arrays are accepted only when count is 0.
void ExpectSameValues(const double* a, const double* b, int count, const std::string& where)
{
    ASSERT_TRUE(count == 0 || (a && b)) << where;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(a[i], b[i]) << where << " knot " << i;
}

// Builds its geometry in the scene that the inherited Write stores, so a test can compare those
// same objects with what Read returns.
class Zoz7NurbsRoundTrip : public zudavi_test::Zoz7RoundTripTest
{
protected:
    // Serves both ZozNurbs and ZozNurbsSurface, which share these calls and each have their own
    // EType. U and V get different orders and steps, so a writer or reader that exchanged the
    // directions would fail the comparisons.
    template <typename Grid>
    Grid* MakeGrid(const char* name, int uCount, int vCount, typename Grid::EType u, typename Grid::EType v)
    {
        Grid* grid = Grid::Create(mManager, name);
        Node(name)->SetNodeAttribute(grid);
        // The order goes in before InitControlPoints, because the knot vectors are sized there
        // from count and order. An order raised later leaves them too short, as
        // KnotsPastTheHeldVectorAreWrittenAsZeros shows.
        grid->SetOrder(3, 2);
        grid->InitControlPoints(uCount, u, vCount, v);
        grid->SetStep(5, 7);
        // Point i becomes (i, i/2, -i, i + 0.25), so point 3 is (3, 1.5, -3, 3.25). Each point
        // differs from the others, and the weights start at 0.25, well above the limit at which
        // the reader refuses a record. The values are exact in binary, so exact comparison is
        // fair.
        for (int i = 0; i < grid->GetControlPointsCount(); ++i)
            grid->SetControlPointAt(ZozVector4(i, i * 0.5, -i, 0.25 + i), i);
        // U knots rise by 0.5 and V knots by 0.25, which keeps both vectors non-decreasing and
        // tells them apart.
        for (int i = 0; i < grid->GetUKnotCount(); ++i)
            grid->GetUKnotVector()[i] = i * 0.5;
        for (int i = 0; i < grid->GetVKnotCount(); ++i)
            grid->GetVKnotVector()[i] = i * 0.25;
        return grid;
    }
    // Makes a curve of order 3 with four points. The container decides where it lives: callers
    // pass the scene, and attach the curve to a node or a boundary themselves.
    ZozNurbsCurve* MakeCurve(ZozObject* container, const char* name, int dimension, ZozNurbsCurve::EType type)
    {
        ZozNurbsCurve* curve = ZozNurbsCurve::Create(container, name);
        curve->SetDimension(dimension);
        curve->SetOrder(3);
        curve->InitControlPoints(4, type);
        // Point 2 alone has weight 2, giving (2, 4, 3, 2) in three dimensions. That uneven weight
        // is what makes the curve rational, which the round trip checks. A two-dimensional curve
        // keeps z at 0.
        for (int i = 0; i < 4; ++i)
            curve->SetControlPointAt(ZozVector4(i, i * i, dimension == 3 ? 1.5 * i : 0.0, i == 2 ? 2.0 : 1.0), i);
        for (int i = 0; i < curve->GetKnotCount(); ++i)
            curve->GetKnotVector()[i] = i;
        return curve;
    }
};

// Builds one scene holding each kind of geometry, then writes and reads it once per file form. The
// comparisons use the live scene objects, so the scene must not change between passes.
TEST_F(Zoz7NurbsRoundTrip, EveryKindComesBackInEveryFileForm)
{
    ZozNurbs* open = MakeGrid<ZozNurbs>("OpenNurbs", 4, 3, ZozNurbs::eOpen, ZozNurbs::eClosed);
    // U and V receive different multiplicities at different positions. The V entry is the last of
    // three, so a vector cut short would also be noticed.
    open->GetUMultiplicityVector()[1] = 2;
    open->GetVMultiplicityVector()[2] = 3;
    open->SetSurfaceMode(ZozGeometry::eRaw);
    MakeGrid<ZozNurbs>("PeriodicNurbs", 3, 4, ZozNurbs::ePeriodic, ZozNurbs::eOpen);
    ZozNurbsSurface* surface =
        MakeGrid<ZozNurbsSurface>("Surface", 4, 4, ZozNurbsSurface::eClosed, ZozNurbsSurface::ePeriodic);
    surface->SetFlipNormals(true);
    // One patch per type, with its settings derived from the type number so that the reading loop
    // can work out or look up what to expect.
    for (int type = ZozPatch::eBezier; type <= ZozPatch::eLinear; ++type) {
        const std::string name = "Patch" + std::to_string(type);
        ZozPatch* patch = ZozPatch::Create(mManager, name.c_str());
        Node(name.c_str())->SetNodeAttribute(patch);
        // V runs through the types in the opposite direction to U: type 3 in U is paired with type
        // 1 in V. Each type is therefore written in both directions. The patch has 3 x 2 points,
        // hence the six set below.
        patch->InitControlPoints(3, ZozPatch::EType(type), 2, ZozPatch::EType(4 - type));
        patch->SetStep(2, 3);
        // Exactly one direction is closed: U for even types, V for odd ones.
        patch->SetClosed(type % 2 == 0, type % 2 == 1);
        patch->SetUCapped(true, false);
        // Only type 3 caps the second V end, so the flag is seen both set and clear across the
        // patches.
        patch->SetVCapped(false, type == 3);
        for (int i = 0; i < 6; ++i)
            patch->SetControlPointAt(ZozVector4(i, type, i * 2.0, 1.0), i);
    }
    Node("Curve2")->SetNodeAttribute(MakeCurve(mScene, "Curve2", 2, ZozNurbsCurve::eClosed));
    Node("Curve3")->SetNodeAttribute(MakeCurve(mScene, "Curve3", 3, ZozNurbsCurve::ePeriodic));

    // MakeGrid gives the base surface a node of its own, so it is in the scene both as a node
    // attribute and as the surface that the trim refers to.
    ZozNurbsSurface* base = MakeGrid<ZozNurbsSurface>("TrimBase", 3, 3, ZozNurbsSurface::eOpen, ZozNurbsSurface::eOpen);
    ZozTrimNurbsSurface* trim = ZozTrimNurbsSurface::Create(mManager, "Trim");
    Node("TrimNode")->SetNodeAttribute(trim);
    trim->SetFlipNormals(true);
    trim->SetNurbsSurface(base);
    ZozBoundary* boundary = ZozBoundary::Create(mScene, "Outer");
    boundary->AddCurve(MakeCurve(mScene, "Edge", 2, ZozNurbsCurve::eOpen));
    // The boundary is added between Begin and End so that it belongs to a region. This is the
    // first region, read back below as index 0.
    trim->BeginTrimRegion();
    trim->AddBoundary(boundary);
    trim->EndTrimRegion();

    ZozLine* line = ZozLine::Create(mManager, "Line");
    Node("LineNode")->SetNodeAttribute(line);
    line->InitControlPoints(5);
    for (int i = 0; i < 5; ++i)
        line->SetControlPointAt(ZozVector4(i, -i, 0.5 * i, 1.0), i);
    // Six index entries over five points: the flag at positions 2 and 5 ends a line there, giving
    // 0-1-2 and 2-3-4. Point 2 is used twice, so positions and point numbers differ from position
    // 3 onwards.
    line->SetIndexArraySize(6);
    const int indices[6] = {0, 1, 2, 2, 3, 4};
    for (int i = 0; i < 6; ++i)
        line->SetPointIndexAt(indices[i], i, i == 2 || i == 5);

    // Each pass gets its own scene from Read and has to destroy it before the next pass, also on
    // the early continue.
    for (const zudavi_test::Zoz7File& file : kNurbsFiles) {
        const std::string where = file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
        ZozScene* back = Read(Write(file), where);
        for (const char* name : {"OpenNurbs", "PeriodicNurbs"}) {
            ZozNurbs* a = Named<ZozNurbs>(mScene, name);
            ZozNurbs* b = Named<ZozNurbs>(back, name);
            ASSERT_TRUE(b) << where << " " << name;
            EXPECT_EQ(b->GetUOrder(), 3u) << where;
            EXPECT_EQ(b->GetVOrder(), 2u) << where;
            EXPECT_EQ(b->GetUType(), a->GetUType()) << where << " " << name;
            EXPECT_EQ(b->GetVType(), a->GetVType()) << where << " " << name;
            EXPECT_EQ(b->GetUStep(), 5) << where;
            EXPECT_EQ(b->GetVStep(), 7) << where;
            EXPECT_EQ(b->GetSurfaceMode(), a->GetSurfaceMode()) << where;
            ExpectSamePoints(*a, *b, 4, where + " " + name);
            ExpectSameValues(a->GetUKnotVector(), b->GetUKnotVector(), a->GetUKnotCount(), where + " U");
            ExpectSameValues(a->GetVKnotVector(), b->GetVKnotVector(), a->GetVKnotCount(), where + " V");
            // Multiplicities are held per control point in a direction, so the loops run to the U
            // and V counts and not to the knot counts.
            for (int i = 0; i < a->GetUCount(); ++i)
                EXPECT_EQ(b->GetUMultiplicityVector()[i], a->GetUMultiplicityVector()[i]) << where;
            for (int i = 0; i < a->GetVCount(); ++i)
                EXPECT_EQ(b->GetVMultiplicityVector()[i], a->GetVMultiplicityVector()[i]) << where;
        }
        ZozNurbsSurface* backSurface = Named<ZozNurbsSurface>(back, "Surface");
        ASSERT_TRUE(backSurface) << where;
        EXPECT_TRUE(backSurface->GetFlipNormals()) << where;
        EXPECT_EQ(backSurface->GetUType(), ZozNurbsSurface::eClosed) << where;
        EXPECT_EQ(backSurface->GetVType(), ZozNurbsSurface::ePeriodic) << where;
        ExpectSamePoints(*surface, *backSurface, 4, where + " surface");
        ExpectSameValues(surface->GetVKnotVector(), backSurface->GetVKnotVector(), surface->GetVKnotCount(), where);

        for (int type = ZozPatch::eBezier; type <= ZozPatch::eLinear; ++type) {
            const std::string name = "Patch" + std::to_string(type);
            ZozPatch* a = Named<ZozPatch>(mScene, name.c_str());
            ZozPatch* b = Named<ZozPatch>(back, name.c_str());
            ASSERT_TRUE(b) << where << " " << name;
            EXPECT_EQ(b->GetUType(), a->GetUType()) << where << " " << name;
            EXPECT_EQ(b->GetVType(), a->GetVType()) << where << " " << name;
            EXPECT_EQ(b->GetUCount(), 3) << where;
            EXPECT_EQ(b->GetVStep(), 3) << where;
            EXPECT_EQ(b->GetUClosed(), a->GetUClosed()) << where;
            EXPECT_EQ(b->GetVClosed(), a->GetVClosed()) << where;
            EXPECT_TRUE(b->GetUCappedFirst()) << where;
            EXPECT_FALSE(b->GetUCappedSecond()) << where;
            EXPECT_EQ(b->GetVCappedSecond(), type == 3) << where;
            ExpectSamePoints(*a, *b, 4, where + " " + name);
        }
        // "Edge" hangs on no node. Finding it shows that a curve reached only through the boundary
        // of a trimmed surface is written too.
        for (const char* name : {"Curve2", "Curve3", "Edge"}) {
            ZozNurbsCurve* a = Named<ZozNurbsCurve>(mScene, name);
            ZozNurbsCurve* b = Named<ZozNurbsCurve>(back, name);
            ASSERT_TRUE(b) << where << " " << name;
            EXPECT_EQ(b->GetOrder(), 3) << where;
            EXPECT_EQ(b->GetDimension(), a->GetDimension()) << where << " " << name;
            EXPECT_EQ(b->GetType(), a->GetType()) << where << " " << name;
            // Follows from the weight of 2 that MakeCurve gives to point 2.
            EXPECT_TRUE(b->GetRational()) << where;
            ExpectSamePoints(*a, *b, 4, where + " " + name);
            ExpectSameValues(a->GetKnotVector(), b->GetKnotVector(), a->GetKnotCount(), where + " " + name);
        }
        ZozTrimNurbsSurface* backTrim = Named<ZozTrimNurbsSurface>(back, "Trim");
        ASSERT_TRUE(backTrim) << where;
        EXPECT_TRUE(backTrim->GetFlipNormals()) << where;
        ASSERT_TRUE(backTrim->GetNurbsSurface()) << where;
        // Checks the link by name, since the surface read back is a new object and cannot be
        // compared by pointer.
        EXPECT_STREQ(backTrim->GetNurbsSurface()->GetName(), "TrimBase") << where;
        ASSERT_EQ(backTrim->GetBoundaryCount(0), 1) << where;
        EXPECT_EQ(backTrim->GetBoundary(0, 0)->GetCurveCount(), 1) << where;

        // "ZOZ201100" files hold no lines.
        ZozLine* backLine = Named<ZozLine>(back, "Line");
        if (std::string(file.mVersion) == "ZOZ201100") {
            EXPECT_FALSE(backLine) << where;
            // The continue skips the Destroy at the end of the loop, so the scene is released
            // here.
            back->Destroy();
            continue;
        }
        ASSERT_TRUE(backLine) << where;
        // Compares x, y and z only; the weight of a line's points is left out.
        ExpectSamePoints(*line, *backLine, 3, where + " line");
        ASSERT_EQ(backLine->GetIndexArraySize(), 6) << where;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(backLine->GetPointIndexAt(i), indices[i]) << where << " index " << i;
        ASSERT_EQ(backLine->GetEndPointCount(), 2) << where;
        // End points are positions in the index array, not point numbers: the second line ends at
        // position 5, whose entry is point 4.
        EXPECT_EQ(backLine->GetEndPointAt(0), 2) << where;
        EXPECT_EQ(backLine->GetEndPointAt(1), 5) << where;
        back->Destroy();
    }
}

// Looks at the written text itself, because reading back would not show how an index is stored or
// whether an optional record was left out.
TEST_F(Zoz7NurbsRoundTrip, StoredIndicesAndOptionalRecords)
{
    ZozLine* line = ZozLine::Create(mManager, "Line");
    Node("LineNode")->SetNodeAttribute(line);
    line->InitControlPoints(3);
    line->SetIndexArraySize(3);
    for (int i = 0; i < 3; ++i)
        line->SetPointIndexAt(i, i, i == 2);
    // A curve of no known type is written as open; a trimmed surface without its surface writes no body.
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, "Untyped");
    Node("CurveNode")->SetNodeAttribute(curve);
    curve->SetOrder(2);
    // The cast gives the curve a type outside the enumeration's named values, to reach the
    // writer's fallback form.
    curve->InitControlPoints(2, ZozNurbsCurve::EType(-1));
    curve->SetControlPointAt(ZozVector4(0, 0, 0, 1), 0);
    curve->SetControlPointAt(ZozVector4(1, 0, 0, 1), 1);
    ZozTrimNurbsSurface* bare = ZozTrimNurbsSurface::Create(mManager, "Bare");
    Node("BareNode")->SetNodeAttribute(bare);
    const std::string text = Write({ZozWriterZoz7::eASCII, "ZOZ202000"});
    // The last index of a line is stored negated and less one, which marks the end even for point
    // 0. Point 2 with the end flag becomes -2 - 1 = -3, so the entries 0, 1, 2 appear as 0,1,-3.
    EXPECT_NE(text.find("PointsIndex: *3 {\n\t\t\ta: 0,1,-3"), std::string::npos) << text;
    EXPECT_NE(text.find("Form: \"Open\""), std::string::npos);
    const size_t bareAt = text.find("\"Geometry::Bare\"");
    ASSERT_NE(bareAt, std::string::npos);
    // The search starts at the bare object's name. No other trimmed surface is in this scene, so a
    // match anywhere after it would mean that a body was written.
    EXPECT_EQ(text.find("TrimmedNurbVersion", bareAt), std::string::npos);
}

// An order raised after the points were made asks for more knots than the vectors hold: the record is written
// at the count, the held knots first and zeros after, never reading past the vectors.
TEST_F(Zoz7NurbsRoundTrip, KnotsPastTheHeldVectorAreWrittenAsZeros)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mManager, "Grown");
    Node("GrownNode")->SetNodeAttribute(nurbs);
    // Order 2 with two points gives each direction 2 + 2 = 4 knots. Index 3 is the last one held,
    // and setting it to 1 marks where the real values stop.
    nurbs->SetOrder(2, 2);
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::eOpen);
    nurbs->GetUKnotVector()[3] = 1;
    // The vectors keep their four knots, but the counts now ask for 2 + 3 = 5 in U and 2 + 4 = 6
    // in V. The expected text is thus the four held U knots 0,0,0,1 and one zero, and six zeros in
    // V.
    nurbs->SetOrder(3, 4);
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mManager, "GrownCurve");
    Node("GrownCurveNode")->SetNodeAttribute(curve);
    curve->SetOrder(2);
    curve->InitControlPoints(2, ZozNurbsCurve::eOpen);
    curve->GetKnotVector()[3] = 2;
    // The same for a curve: 2 + 4 = 6 knots are asked for and four are held, so two zeros follow
    // the 2.
    curve->SetOrder(4);
    const std::string text = Write({ZozWriterZoz7::eASCII, "ZOZ202000"});
    EXPECT_NE(text.find("KnotVectorU: *5 {\n\t\t\ta: 0,0,0,1,0"), std::string::npos) << text;
    EXPECT_NE(text.find("KnotVectorV: *6 {\n\t\t\ta: 0,0,0,0,0,0"), std::string::npos);
    EXPECT_NE(text.find("KnotVector: *6 {\n\t\t\ta: 0,0,0,2,0,0"), std::string::npos);
}

// An object asking for a flip is written as the converter's flipped copy; the scene's own object, and the node
// the surface's copy joins while the write lasts, are left as they were.
TEST_F(Zoz7NurbsRoundTrip, FlipRequestWritesTheFlippedCopyAndLeavesTheSceneObjectAlone)
{
    // Different counts, orders and types in U and V make an exchange of the two visible in each of
    // them.
    ZozNurbs* nurbs = MakeGrid<ZozNurbs>("Flipped", 4, 3, ZozNurbs::eOpen, ZozNurbs::ePeriodic);
    nurbs->SetApplyFlipUV(true);
    nurbs->SetApplyFlipLinks(true);
    ZozNurbsSurface* surface =
        MakeGrid<ZozNurbsSurface>("FlippedSurface", 4, 3, ZozNurbsSurface::eOpen, ZozNurbsSurface::eClosed);
    surface->SetApplyFlipUV(true);
    // Taken before the write, so that a copy left behind on the node would show as a higher count.
    const int surfaceNodeAttributes = surface->GetNode()->GetNodeAttributeCount();
    ZozScene* back = Read(Write({ZozWriterZoz7::eBINARY, "ZOZ202000"}), "flip");
    EXPECT_EQ(nurbs->GetUCount(), 4);
    EXPECT_EQ(nurbs->GetVType(), ZozNurbs::ePeriodic);
    EXPECT_EQ(nurbs->GetUOrder(), 3u);
    EXPECT_TRUE(nurbs->GetApplyFlipUV());
    EXPECT_EQ(surface->GetNode()->GetNodeAttributeCount(), surfaceNodeAttributes);

    // The reference is made by calling the converter directly with the same two flags, after the
    // scene object has been found unchanged. The test owns this copy and destroys it below.
    ZozNurbs* expected = ZozGeometryConverter(mManager).FlipNurbs(nurbs, true, true);
    ASSERT_TRUE(expected);
    ZozNurbs* read = Named<ZozNurbs>(back, "Flipped");
    ASSERT_TRUE(read);
    // The 4 x 3 grid of orders 3 and 2, open by periodic, comes back as 3 x 4 with orders 2 and 3,
    // periodic by open.
    EXPECT_EQ(read->GetUCount(), 3);
    EXPECT_EQ(read->GetVCount(), 4);
    EXPECT_EQ(read->GetUType(), ZozNurbs::ePeriodic);
    EXPECT_EQ(read->GetVType(), ZozNurbs::eOpen);
    EXPECT_EQ(read->GetUOrder(), 2u);
    EXPECT_EQ(read->GetVOrder(), 3u);
    ASSERT_EQ(read->GetControlPointsCount(), expected->GetControlPointsCount());
    for (int i = 0; i < read->GetControlPointsCount(); ++i)
        EXPECT_EQ(read->GetControlPointAt(i), expected->GetControlPointAt(i)) << i;
    // Guards against a flip that changes nothing: point 1 must differ from the scene object's
    // point 1, or the comparison above would prove little.
    EXPECT_NE(read->GetControlPointAt(1), nurbs->GetControlPointAt(1));
    expected->Destroy();
    ZozNurbsSurface* readSurface = Named<ZozNurbsSurface>(back, "FlippedSurface");
    ASSERT_TRUE(readSurface);
    EXPECT_EQ(readSurface->GetUCount(), 3);
    EXPECT_EQ(readSurface->GetVType(), ZozNurbsSurface::eOpen);
    back->Destroy();
}

// Hand-written text records: "Name: *n {\n a: values\n}" arrays inside one "Geometry" record.
std::string Array(const char* name, const std::string& values)
{
    // The count is one more than the number of commas, or 0 for an empty list: "0,0,1,1" has three
    // commas and gives *4. The declared count therefore agrees with the list, and a short array
    // conflicts only with the record's dimensions or order.
    int count = values.empty() ? 0 : 1;
    for (char c : values)
        count += c == ',' ? 1 : 0;
    return std::string("\t\t") + name + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

// Joins the copies with commas and puts none at the end, so callers can append further values
// beginning with a comma. Repeat("0,0,0,1", 4) yields 16 values.
std::string Repeat(const char* item, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += (i ? "," : "") + std::string(item);
    return text;
}

// Wraps the body as the only object in the file. Its name G is the one that Read looks up in the
// tests below. The body must end with a newline, since the closing brace follows directly.
std::string GeometryFile(const char* subtype, const std::string& body)
{
    return Zoz7Ascii(Zoz7AsciiPreamble("Geometry") + "Objects:  {\n\tGeometry: 42, \"Geometry::G\", \"" + subtype +
                     "\" {\n" + body + "\t}\n}\n");
}

// Imports text held in memory and lets each case choose between the strict and the relaxed check.
// All imports go into the same mScene.
class Zoz7NurbsReadTest : public Zoz7ReadTest
{
protected:
    // The reader takes the strict flag when it is made: the setting goes in before the file is opened.
    bool ImportChecked(const std::string& bytes, bool relaxed)
    {
        // The old importer was opened on a raw pointer to mStream, so it has to go before the
        // stream is replaced.
        if (mImporter)
            mImporter->Destroy();
        mStream = std::make_unique<zudavi_test::MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        mImporter->SetOrCreateIOSettings(nullptr, false);
        mImporter->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", relaxed);
        mOpened = mImporter->Initialize(mStream.get(), nullptr, 0);
        // Import runs only if the file opened. The tests mostly ignore this result and judge by
        // the status and by what the scene holds.
        return mOpened && mImporter->Import(mScene);
    }
    template <typename T> T* Read() { return Named<T>(mScene, "G"); }
};

// Shared by the cases in which the dimensions or the order of a Nurb do not fit its points.
const char* const kNurbsPoints = "[Nurbs] Bad number of elements in array (ControlPoints)";

// Runs small records that claim huge or inconsistent sizes. The counts have to be checked against
// the data present before anything is sized by them.
TEST_F(Zoz7NurbsReadTest, HostileRecordsAreRefusedWithinBoundedMemory)
{
    // Four points of four values each, exactly what a 2 x 2 grid needs, so cases using it fail for
    // some other reason.
    const std::string quad = Array("Points", Repeat("0,0,0,1", 4));
    struct Case
    {
        const char* mLabel;
        const char* mSubtype;
        std::string mBody;
        bool mRelaxed;
        ZozStatus::EStatusCode mCode;
        // Compared only when mCode is not eSuccess; successful cases leave it empty.
        const char* mMessage;
        // Whether object G is still in the scene after the import. This is separate from the
        // status: a relaxed read can report an error and keep the object, and a successful read
        // can hold none.
        bool mKept;
    };
    // Several sizes are picked to overflow 32-bit arithmetic: 65536 x 65536 is 2^32, which wraps
    // to 0, and an order of 2147483647 plus any count passes the largest int. Others miss by
    // little: 4 x 4 points need 64 values and get 60. The two weight cases fix the limit: 0.00001
    // is refused and 0.000011 accepted.
    const Case kCases[] = {
        {"65536 x 65536", "Nurb", "\t\tNurbOrder: 2,2\n\t\tDimensions: 65536,65536\n" + quad, false,
         ZozStatus::eFailure, kNurbsPoints, false},
        {"2147483647 x 2", "Nurb", "\t\tNurbOrder: 2,2\n\t\tDimensions: 2147483647,2\n" + quad, false,
         ZozStatus::eFailure, kNurbsPoints, false},
        {"order 2147483647", "Nurb", "\t\tNurbOrder: 2147483647,2\n\t\tDimensions: 2,2\n" + quad, false,
         ZozStatus::eFailure, kNurbsPoints, false},
        {"60 values for 4 x 4", "Nurb",
         "\t\tNurbOrder: 2,2\n\t\tDimensions: 4,4\n" + Array("Points", Repeat("0,0,0,1", 15)), false,
         ZozStatus::eFailure, kNurbsPoints, false},
        {"weight 0.00001", "Nurb",
         "\t\tNurbOrder: 2,2\n\t\tDimensions: 2,2\n" + Array("Points", Repeat("0,0,0,1", 3) + ",0,0,0,0.00001"), false,
         ZozStatus::eFailure, "[Nurbs] Invalid ControlPoint Weight component value", false},
        {"weight 0.000011", "Nurb",
         "\t\tNurbOrder: 2,2\n\t\tDimensions: 2,2\n" + Array("Points", Repeat("0,0,0,1", 3) + ",0,0,0,0.000011"), false,
         ZozStatus::eSuccess, "", true},
        // Skipped by the record reader; the scene check after the read then reports the empty surface.
        {"knots without dimensions", "Nurb", "\t\tNurbOrder: 2,2\n" + Array("KnotVectorU", "0,0,1,1"), false,
         ZozStatus::eSceneCheckFail, "Nurbs(G)  contains unexpected data values", true},
        {"short U knots", "Nurb", "\t\tNurbOrder: 2,2\n\t\tDimensions: 2,2\n" + quad + Array("KnotVectorU", "0,1"),
         false, ZozStatus::eFailure, "[Nurbs] Bad number of elements in array (U Knot)", false},
        {"short V multiplicity", "Nurb",
         "\t\tNurbOrder: 2,2\n\t\tDimensions: 2,2\n" + quad + Array("MultiplicityV", "1"), false, ZozStatus::eFailure,
         "[Nurbs] Bad number of elements in array (Multiplicity V)", false},
        {"unknown V form", "Nurb", "\t\tNurbOrder: 2,2\n\t\tForm: \"open\",\"Spiral\"\n\t\tDimensions: 2,2\n" + quad,
         false, ZozStatus::eFailure, "[Nurb] Unknown V Type", false},
        {"surface V knots", "NurbsSurface",
         "\t\tNurbsSurfaceOrder: 2,2\n\t\tDimensions: 2,2\n" + quad + Array("KnotVectorV", "0"), false,
         ZozStatus::eFailure, "[NurbsSurface] Bad number of elements in array (V Knot)", false},
        {"surface 65536 x 65536", "NurbsSurface", "\t\tNurbsSurfaceOrder: 2,2\n\t\tDimensions: 65536,65536\n" + quad,
         false, ZozStatus::eFailure, "[NurbsSurface] Bad number of elements in array (ControlPoints)", false},
        // A count that only an empty other direction backs would still size its knots.
        {"2147483647 x 0 without points", "Nurb", "\t\tNurbOrder: 2,2\n\t\tDimensions: 2147483647,0\n", false,
         ZozStatus::eFailure, kNurbsPoints, false},
        {"surface 0 x 214748364 without points", "NurbsSurface",
         "\t\tNurbsSurfaceOrder: 2,2\n\t\tDimensions: 0,214748364\n", false, ZozStatus::eFailure,
         "[NurbsSurface] Bad number of elements in array (ControlPoints)", false},
        {"patch 65536 x 65536 of 5 points", "Patch",
         "\t\tDimensions: 65536,65536\n" + Array("Points", Repeat("1,2,3", 5)), false, ZozStatus::eFailure,
         "[Patch] Bad number of elements in array (ControlPoints)", false},
        {"curve order 2147483647", "NurbsCurve", "\t\tOrder: 2147483647\n" + quad, false, ZozStatus::eFailure,
         "[NurbsCurve] Bad number of elements in array (KnotVector)", false},
        {"curve of 7 values", "NurbsCurve", "\t\tOrder: 2\n" + Array("Points", "0,0,0,1,0,0,0"), false,
         ZozStatus::eFailure, "[NurbsCurve] Bad number of elements in array (ControlPoints)", false},
        {"curve form", "NurbsCurve", "\t\tOrder: 2\n\t\tForm: \"Bent\"\n" + quad, false, ZozStatus::eFailure,
         "[NurbsCurve] Unknown Type", false},
        {"curve knots", "NurbsCurve", "\t\tOrder: 2\n" + quad + Array("KnotVector", "0,1"), false, ZozStatus::eFailure,
         "[NurbsCurve] Bad number of elements in array (KnotVector)", false},
        {"curve weight", "NurbsCurve", "\t\tOrder: 2\n" + Array("Points", "0,0,0,1,0,0,0,-1"), false,
         ZozStatus::eFailure, "[NurbsCurve] Invalid ControlPoint Weight component value", false},
        {"line points", "Line", Array("Points", "0,0,0,1"), false, ZozStatus::eFailure,
         "[Line] Bad number of elements in array (ControlPoints)", false},
        {"line index strict", "Line", Array("Points", "0,0,0,1,1,1") + Array("PointsIndex", "0,-3"), false,
         ZozStatus::eIndexOutOfRange, "[Line] Bad value in array (IndexArray) would cause an out of bounds access",
         false},
        {"line index relaxed", "Line", Array("Points", "0,0,0,1,1,1") + Array("PointsIndex", "0,-3"), true,
         ZozStatus::eIndexOutOfRange, "[Line] Bad value in array (IndexArray) would cause an out of bounds access",
         true},
        {"trim without flip", "TrimNurbsSurface", "\t\tTrimmedNurbVersion: 100\n", false, ZozStatus::eSuccess, "",
         false},
    };
    // Cases that keep nothing follow ones that keep G, so the checks also depend on each import
    // clearing what the last one left in the scene.
    for (const Case& c : kCases) {
        ImportChecked(GeometryFile(c.mSubtype, c.mBody), c.mRelaxed);
        EXPECT_EQ(Status().GetCode(), c.mCode) << c.mLabel << ": " << Message();
        if (c.mCode != ZozStatus::eSuccess)
            EXPECT_EQ(Message(), c.mMessage) << c.mLabel;
        // Asking for the base class lets one lookup serve all the subtypes in the table.
        EXPECT_EQ(Read<ZozGeometry>() != nullptr, c.mKept) << c.mLabel;
    }
    // The relaxed read keeps the good position and skips the other.
    ImportChecked(GeometryFile("Line", Array("Points", "0,0,0,1,1,1") + Array("PointsIndex", "0,-3")), true);
    ZozLine* line = Read<ZozLine>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetPointIndexAt(0), 0);
    // The stored -3 means point 2 with an end flag, but the line has only points 0 and 1. The
    // position reads 0, and as the skipped entry carried the flag, no end point is recorded.
    EXPECT_EQ(line->GetPointIndexAt(1), 0);
    EXPECT_EQ(line->GetEndPointCount(), 0);
}

TEST_F(Zoz7NurbsReadTest, WordsVersionsAndMissingValues)
{
    const std::string quad = "\t\tNurbOrder: 2,2\n\t\tDimensions: 2,2\n" + Array("Points", Repeat("0,0,0,1", 4));
    // Before version 101 "Closed" meant periodic.
    ImportChecked(GeometryFile("Nurb", "\t\tNurbVersion: 100\n\t\tForm: \"Closed\",\"CLOSED\"\n" + quad), false);
    ASSERT_TRUE(Read<ZozNurbs>()) << Message();
    // The second word is in capitals and gives the same type, so case does not matter.
    EXPECT_EQ(Read<ZozNurbs>()->GetUType(), ZozNurbs::ePeriodic);
    EXPECT_EQ(Read<ZozNurbs>()->GetVType(), ZozNurbs::ePeriodic);
    ImportChecked(GeometryFile("Nurb", "\t\tNurbVersion: 200\n\t\tForm: \"Closed\",\"open\"\n" + quad), false);
    ASSERT_TRUE(Read<ZozNurbs>()) << Message();
    EXPECT_EQ(Read<ZozNurbs>()->GetUType(), ZozNurbs::eClosed);
    EXPECT_EQ(Read<ZozNurbs>()->GetVType(), ZozNurbs::eOpen);

    ImportChecked(GeometryFile("Patch", "\t\tPatchType: \"bspline\",\"Spline\"\n\t\tDimensions: 3,3\n" +
                                            Array("Points", Repeat("1,2,3", 5) + ",9")),
                  false);
    // "bspline" is matched without regard to case, while the unknown word "Spline" falls back to
    // linear. A Nurb or a curve with an unknown form is refused instead.
    ZozPatch* patch = Read<ZozPatch>();
    ASSERT_TRUE(patch) << Message();
    EXPECT_EQ(patch->GetUType(), ZozPatch::eBSpline);
    EXPECT_EQ(patch->GetVType(), ZozPatch::eLinear);
    // Nine points need 27 values and the array has 16: five full points and a lone 9. The missing
    // points are filled in and the record is not refused.
    ASSERT_EQ(patch->GetControlPointsCount(), 9);
    EXPECT_EQ(patch->GetControlPoints()[4].mData[2], 3.0);
    EXPECT_EQ(patch->GetControlPoints()[4].mData[3], 1.0);
    // The lone 9 would be x of point 5, but a point without all three values is not taken, so x
    // stays 0. Weights are 1 for read and filled points alike.
    EXPECT_EQ(patch->GetControlPoints()[5].mData[0], 0.0);
    EXPECT_EQ(patch->GetControlPoints()[8].mData[3], 1.0);

    ImportChecked(GeometryFile("NurbsCurve", "\t\tOrder: 2\n" + Array("Points", Repeat("0,0,0,1", 2))), false);
    ASSERT_TRUE(Read<ZozNurbsCurve>()) << Message();
    // Without a Form entry the type stays at -1, outside the named values. The knots are still
    // counted as 2 points + order 2 = 4.
    EXPECT_EQ(int(Read<ZozNurbsCurve>()->GetType()), -1);
    EXPECT_EQ(Read<ZozNurbsCurve>()->GetKnotCount(), 4);

    // The most negative stored index names point 2147483646, which no line holds.
    ImportChecked(GeometryFile("Line", Array("Points", "0,0,0") + Array("PointsIndex", "-2147483648")), false);
    // The line has a single point, so only index 0 is in range. The check is strict here, and the
    // whole line is dropped.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_FALSE(Read<ZozLine>());
}

} // namespace
