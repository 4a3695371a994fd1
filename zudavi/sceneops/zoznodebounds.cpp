// A node's world-space mesh box and ray picking on its triangle meshes. Geometry is placed by the node's global
// transform times its geometric transform, or deformed by its blend shapes and skins when it has them.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozsceneservices.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace zudavi {

namespace {

// Used twice by the triangle test: as the smallest determinant that counts as not parallel, and as
// the smallest ray parameter that counts as in front of the origin.
constexpr double kNodeBoundsTolerance = 1e-6;
// These two numbers are cast straight to ZozDeformer::EDeformerType in NodeBoundsDeformerCount, so
// they must stay equal to that enum's values.
constexpr int kNodeBoundsSkinDeformer = 1;
constexpr int kNodeBoundsVertexCacheDeformer = 3;

// An inside-out box: every minimum lies above every maximum, so the first finite point replaces
// both. Growing it by x = 2 gives 2 to 2. The w of 0 is never touched by the growing loops.
const ZozVector4 kNodeBoundsEmptyMin(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
const ZozVector4 kNodeBoundsEmptyMax(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);

// Infinite time stands for "no particular moment": the box and the vertex placement then skip
// deformation and use the undeformed points.
bool NodeBoundsIsInfinite(const ZozTime& time)
{
    return time.Get() == ZozTime::sInfinite;
}

bool NodeBoundsIsMeshClass(const ZozNodeAttribute& attribute)
{
    return attribute.GetClassId().Is(ZozMesh::ClassId);
}

// The attribute as the class a step works on, or null for an attribute of another class.
template <typename T> T* NodeBoundsAs(ZozNodeAttribute& attribute)
{
    return attribute.GetClassId().Is(T::ClassId) ? static_cast<T*>(&attribute) : nullptr;
}

// The control points of a geometry; null with count 0 when it has none.
const ZozVector4* NodeBoundsControlPoints(ZozNodeAttribute& mesh, int& count)
{
    ZozGeometryBase* geometry = NodeBoundsAs<ZozGeometryBase>(mesh);
    count = geometry ? geometry->GetControlPointsCount() : 0;
    return count > 0 ? geometry->GetControlPoints() : nullptr;
}

// A mesh attribute of the node that takes part: not loaded yet, or with control points.
bool NodeBoundsCounts(ZozNodeAttribute* attribute)
{
    if (!attribute || attribute->GetAttributeType() != ZozNodeAttribute::eMesh || !NodeBoundsIsMeshClass(*attribute))
        return false;
    int count = 0;
    NodeBoundsControlPoints(*attribute, count);
    return !attribute->ContentIsLoaded() || count > 0;
}

// Global transform at the time (source set, no target, not forced) times the geometric transform.
ZozAMatrix NodeBoundsPlacement(ZozNode& node, const ZozTime& time)
{
    const ZozNode::EPivotSet set = ZozNode::eSourcePivotSet;
    ZozAMatrix geometric;
    geometric.SetT(node.GetGeometricTranslation(set));
    geometric.SetR(node.GetGeometricRotation(set));
    geometric.SetS(node.GetGeometricScaling(set));
    // The evaluation returns a reference to a matrix that is held elsewhere, possibly the shared
    // fallback. It is copied here so that the multiplication below changes only the local value.
    ZozAMatrix placement = node.EvaluateGlobalTransform(time, set, false, false);
    placement *= geometric;
    return placement;
}

// The deformations evaluator on the points; false when it cannot be initialised (or is not installed).
bool NodeBoundsDeform(ZozNode& node, ZozNodeAttribute& mesh, ZozVector4* points, int count, const ZozTime& time,
                      bool shapes)
{
    auto deform = ZozServices<ZozSceneServices>::Get().mDeformMesh;
    return deform && deform(node, mesh, points, count, time, shapes);
}

// A class that is not a ZozGeometry has no deformers to ask for and counts as 0, so callers treat
// it as undeformed.
int NodeBoundsDeformerCount(ZozNodeAttribute& mesh, int type)
{
    ZozGeometry* geometry = NodeBoundsAs<ZozGeometry>(mesh);
    return geometry ? geometry->GetDeformerCount(ZozDeformer::EDeformerType(type)) : 0;
}

int NodeBoundsShapeCount(ZozNodeAttribute& mesh)
{
    ZozGeometry* geometry = NodeBoundsAs<ZozGeometry>(mesh);
    return geometry ? geometry->GetShapeCount() : 0;
}

// The geometry's own box ("BBoxMin" and "BBoxMax" after ComputeBBox, w 0); both left alone for another class.
void NodeBoundsComputeBBox(ZozNodeAttribute& attribute, ZozVector4& minimum, ZozVector4& maximum)
{
    if (ZozGeometryBase* geometry = NodeBoundsAs<ZozGeometryBase>(attribute)) {
        geometry->ComputeBBox();
        minimum = ZozVector4(geometry->BBoxMin.Get());
        maximum = ZozVector4(geometry->BBoxMax.Get());
    }
}

// Both corners are compared on both sides, so a box with swapped corners still grows the result
// correctly: low 5 and high 1 widen it to 1 to 5. fmin and fmax also pass over a NaN when the
// other operand is a number.
void NodeBoundsGrow(ZozVector4& minimum, ZozVector4& maximum, const ZozVector4& low, const ZozVector4& high)
{
    for (int c = 0; c < 3; ++c) {
        minimum[c] = std::fmin(minimum[c], std::fmin(low[c], high[c]));
        maximum[c] = std::fmax(maximum[c], std::fmax(low[c], high[c]));
    }
}

double NodeBoundsDot(const ZozVector4& a, const ZozVector4& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

ZozVector4 NodeBoundsCross(const ZozVector4& a, const ZozVector4& b)
{
    return ZozVector4(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0);
}

ZozVector4 NodeBoundsSub(const ZozVector4& a, const ZozVector4& b)
{
    return ZozVector4(a[0] - b[0], a[1] - b[1], a[2] - b[2], 0.0);
}

} // namespace

// Joins the boxes of all mesh attributes that count. On false the centre is zero and the two
// corners still hold the inside-out empty box, so callers must check the result before using them.
bool ZozNode::EvaluateGlobalBoundingBoxMinMaxCenter(ZozVector4& minimum, ZozVector4& maximum, ZozVector4& centre,
                                                    const ZozTime& time)
{
    centre = ZozZeroVector4;
    minimum = kNodeBoundsEmptyMin;
    maximum = kNodeBoundsEmptyMax;
    const int attributes = GetNodeAttributeCount();
    if (attributes == 0)
        return false;
    bool processed = false;
    bool placed = false;
    ZozAMatrix placement;
    for (int i = 0; i < attributes; ++i) {
        ZozNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        if (!NodeBoundsCounts(attribute))
            continue;
        ZozVector4 low, high;
        NodeBoundsComputeBBox(*attribute, low, high);
        // The placement is the same for every attribute of the node, so it is evaluated once, and
        // only when a mesh that counts turns up.
        if (!placed) {
            placement = NodeBoundsPlacement(*this, time);
            placed = true;
        }
        // A skinned mesh's deformed points are already in world space. The choice is made per mesh, so a plain
        // mesh after a skinned one is still placed rather than mixing a local box into the world box.
        bool world = false;
        if (!NodeBoundsIsInfinite(time)) {
            // Separate variables are needed because the call can write the empty box and still
            // return 0; the mesh's own box in low and high must survive that.
            ZozVector4 deformedLow, deformedHigh;
            const int result =
                ZozComputeBBoxFromDeformedMesh(deformedLow, deformedHigh, time, this, ZozObjectAs<ZozMesh>(attribute));
            if (result != 0) {
                low = deformedLow;
                high = deformedHigh;
                // Bit 0 of the result tells of a skin. With shapes alone the result is 2, the box
                // is still local and gets the placement; with skin and shapes it is 3 and the box
                // is used as it is.
                world = (result & 1) != 0;
            }
        }
        // All eight corners are moved, not the mesh points, so under a rotation the result
        // encloses the mesh but can be larger than its tightest box.
        GXBoxCorners(low, high, world ? ZozAMatrix() : placement);
        NodeBoundsGrow(minimum, maximum, low, high);
        processed = true;
    }
    if (!processed)
        return false;
    // The loop includes w, which is 0 in both corners and therefore stays 0 in the centre.
    for (int c = 0; c < 4; ++c)
        centre[c] = (minimum[c] + maximum[c]) / 2.0;
    return true;
}

// The result is a bit sum: 1 for a skin, 2 for shapes, 3 for both, and 0 when there is nothing to
// deform or no input. The corners are meaningful only when the result is not 0.
int ZozComputeBBoxFromDeformedMesh(ZozVector4& minimum, ZozVector4& maximum, const ZozTime& time, ZozNode* node,
                                   ZozMesh* mesh)
{
    ZozNodeAttribute* attribute = ZozObjectAs<ZozNodeAttribute>(ZozObjectOf(mesh));
    if (!node || !attribute)
        return 0;
    const int shapes = NodeBoundsShapeCount(*attribute);
    const int skins = NodeBoundsDeformerCount(*attribute, kNodeBoundsSkinDeformer);
    int count = 0;
    const ZozVector4* source = NodeBoundsControlPoints(*attribute, count);
    if (count <= 0 || !source)
        return 0;
    minimum = kNodeBoundsEmptyMin;
    maximum = kNodeBoundsEmptyMax;
    const int result = (skins > 0 ? 1 : 0) + (shapes > 0 ? 2 : 0);
    if (result == 0)
        return 0;
    // The evaluator works in place, so it is given a copy and the mesh's own control points stay
    // unchanged.
    ZozArray<ZozVector4> points;
    points.Resize(count);
    for (int i = 0; i < count; ++i)
        points[i] = source[i];
    // Without an evaluator for the pair the points stay as copied.
    NodeBoundsDeform(*node, *attribute, points.GetArray(), count, time, shapes > 0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            minimum[c] = std::fmin(minimum[c], points[i][c]);
            maximum[c] = std::fmax(maximum[c], points[i][c]);
        }
    // An axis still at its starting value has seen no usable number, for instance when every
    // coordinate was NaN, because fmin and fmax skip those. It collapses to 0 instead of leaving
    // DBL_MAX in the box.
    for (int c = 0; c < 3; ++c) {
        if (maximum[c] == -DBL_MAX)
            maximum[c] = 0.0;
        if (minimum[c] == DBL_MAX)
            minimum[c] = 0.0;
    }
    return result;
}

// Replaces a box by the axis-aligned box round its eight moved corners. A scale of -2 on X turns 0
// to 3 into -6 to 0, and the search over the corners puts the ends back in order.
void GXBoxCorners(ZozVector4& minimum, ZozVector4& maximum, const ZozAMatrix& matrix)
{
    // Both parameters are also the output, so the old corners are copied before they are reset.
    const ZozVector4 low = minimum;
    const ZozVector4 high = maximum;
    const ZozVector4 corners[8] = {
        {low[0], low[1], low[2], 1.0},    {high[0], low[1], low[2], 1.0},  {high[0], high[1], low[2], 1.0},
        {low[0], high[1], low[2], 1.0},   {low[0], low[1], high[2], 1.0},  {high[0], low[1], high[2], 1.0},
        {high[0], high[1], high[2], 1.0}, {low[0], high[1], high[2], 1.0},
    };
    minimum = kNodeBoundsEmptyMin;
    maximum = kNodeBoundsEmptyMax;
    for (const ZozVector4& corner : corners) {
        const ZozVector4 moved = matrix.MultT(corner);
        for (int c = 0; c < 3; ++c) {
            // Two independent tests, not an else: the first corner has to set both the minimum and
            // the maximum.
            if (moved[c] < minimum[c])
                minimum[c] = moved[c];
            if (moved[c] > maximum[c])
                maximum[c] = moved[c];
        }
    }
}

// Changes the vertices in place; they must come in as copies of the mesh's control points. A plain
// mesh, or any mesh at infinite time, gets the node's placement, while skins and shapes go through
// the evaluator.
void ZozComputeMeshDeformation(ZozArray<ZozVector4>& vertices, ZozNode* node, ZozMesh* mesh, const ZozTime& time)
{
    ZozNodeAttribute* attribute = ZozObjectAs<ZozNodeAttribute>(ZozObjectOf(mesh));
    if (!node || !attribute)
        return;
    int controlPoints = 0;
    NodeBoundsControlPoints(*attribute, controlPoints);
    if (controlPoints <= 0)
        return;
    const int shapes = NodeBoundsShapeCount(*attribute);
    const bool deformed = NodeBoundsDeformerCount(*attribute, kNodeBoundsSkinDeformer) > 0 || shapes > 0;
    const bool cached = NodeBoundsDeformerCount(*attribute, kNodeBoundsVertexCacheDeformer) > 0;
    if ((!deformed && !cached) || NodeBoundsIsInfinite(time)) {
        const ZozAMatrix placement = NodeBoundsPlacement(*node, time);
        ZozVector4* points = vertices.GetArray();
        const int count = vertices.GetCount();
        for (int i = 0; i < count; ++i)
            points[i] = placement.MultT(points[i]);
    } else if (deformed && !cached) {
        NodeBoundsDeform(*node, *attribute, vertices.GetArray(), vertices.GetCount(), time, shapes > 0);
    }
}

// The Möller–Trumbore test. For a = (0,0,0), b = (1,0,0), c = (0,1,0), origin (0.25,0.25,1) and
// direction (0,0,-1) the determinant is 1, u and v are 0.25 and t is 1. The parameter t counts in
// lengths of the direction, which need not be normalised, and it is written only on a hit.
bool ZozTriangleIntersect(double& t, const ZozVector4& origin, const ZozVector4& direction, const ZozVector4& a,
                          const ZozVector4& b, const ZozVector4& c, bool culling)
{
    const ZozVector4 e1 = NodeBoundsSub(b, a);
    const ZozVector4 e2 = NodeBoundsSub(c, a);
    const ZozVector4 p = NodeBoundsCross(direction, e2);
    const double det = NodeBoundsDot(e1, p);
    // With culling a negative determinant, a triangle seen from behind, fails too; without it only
    // a ray nearly parallel to the plane is dropped.
    if (culling ? det < kNodeBoundsTolerance : std::fabs(det) <= kNodeBoundsTolerance)
        return false;
    const double inverse = 1.0 / det;
    const ZozVector4 s = NodeBoundsSub(origin, a);
    const double u = NodeBoundsDot(s, p) * inverse;
    if (u < 0.0 || u > 1.0)
        return false;
    const ZozVector4 q = NodeBoundsCross(s, e1);
    const double v = NodeBoundsDot(direction, q) * inverse;
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double hit = NodeBoundsDot(e2, q) * inverse;
    // Written as a negation so that NaN is rejected as well: a NaN determinant, u or v passes the
    // comparisons above, since each of them is then false.
    if (!(hit > kNodeBoundsTolerance))
        return false;
    t = hit;
    return true;
}

// Finds the nearest hit over all triangle meshes of the node; meshes with other polygons are
// passed over. The point is left as it was when nothing is hit.
bool ZozNode::EvaluateRayIntersectionPoint(ZozVector4& point, const ZozVector4& origin, const ZozVector4& direction,
                                           bool culling, const ZozTime& time)
{
    const int attributes = GetNodeAttributeCount();
    if (attributes == 0)
        return false;
    double best = DBL_MAX;
    bool found = false;
    ZozArray<ZozVector4> vertices;
    for (int i = 0; i < attributes; ++i) {
        ZozNodeAttribute* attribute = GetNodeAttributeByIndex(i);
        ZozMesh* mesh = NodeBoundsCounts(attribute) ? NodeBoundsAs<ZozMesh>(*attribute) : nullptr;
        if (!mesh || !mesh->IsTriangleMesh())
            continue;
        int count = 0;
        const ZozVector4* source = NodeBoundsControlPoints(*attribute, count);
        // With no points the array becomes empty, and the index test further down then rejects
        // every triangle.
        vertices.Resize(count > 0 && source ? count : 0);
        if (vertices.GetCount() > 0)
            std::memcpy(static_cast<void*>(vertices.GetArray()), source, sizeof(ZozVector4) * size_t(count));
        ZozComputeMeshDeformation(vertices, this, mesh, time);

        const ZozMesh::PolygonDef* records = mesh->GetPolygonDefs();
        const int polygonCount = records ? mesh->GetPolygonCount() : 0;
        const int* polygonVertices = mesh->GetPolygonVertices();
        const int polygonVertexCount = mesh->GetPolygonVertexCount();
        const ZozVector4* placed = vertices.GetArray();
        const int vertexCount = vertices.GetCount();
        for (int p = 0; p < polygonCount; ++p) {
            const int start = records[p].mIndex;
            // Comparing with the count minus 3 keeps start + 2 inside the array without adding to
            // a number that may be huge. With 3 polygon vertices only start 0 passes.
            if (records[p].mSize < 3 || start < 0 || start > polygonVertexCount - 3)
                continue;
            // Indices from a file: each must name a vertex, not only be non-negative.
            const int ia = polygonVertices[start];
            const int ib = polygonVertices[start + 1];
            const int ic = polygonVertices[start + 2];
            if (ia < 0 || ib < 0 || ic < 0 || ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
                continue;
            double t = 0.0;
            // All meshes are tested with the same ray, so their t values compare directly. Of two
            // equal hits the first one stays.
            if (ZozTriangleIntersect(t, origin, direction, placed[ia], placed[ib], placed[ic], culling) && t < best) {
                best = t;
                found = true;
            }
        }
        if (found)
            point = ZozVector4(origin[0] + direction[0] * best, origin[1] + direction[1] * best,
                               origin[2] + direction[2] * best, 1.0);
    }
    return found;
}

} // namespace zudavi
