/*
 * Works out how strongly each control point of a source geometry drives each control point of a
 * destination mesh, then carries skin clusters and blend shapes across with those weights. Mesh
 * sources are sampled by casting a line along each destination normal, NURBS sources by evaluating
 * basis functions at the mesh's diffuse UVs, and patches go through a temporary NURBS surface. The
 * routes fill a shared ZozWeightedMapping that the cluster and shape conversions read afterwards.
 * Clusters go first, because their conversion normalizes the mapping in place. A mapping can also
 * be stored between two geometries of a node and used again later.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

// Serves two purposes: the smallest determinant accepted as a real line and triangle crossing, and
// the margin within which a corner weight counts as zero or one.
constexpr double ConvMapkEpsilon = 1.0e-6;

// Reads and writes three components, so a ZozVector4 passed in takes part with x, y and z alone.
void ConvMapSub(const double* a, const double* b, double* out)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

void ConvMapCross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double ConvMapDot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The knot span of one direction and its non-zero basis values. The span is kept where the recursion reads only
// knots the vector holds (order - 1 to knots - order); false when no span fits.
bool ConvMapBasis(const double* knots, int knotCount, int count, int order, double u, int& span,
                  std::vector<double>& basis, std::vector<double>& left, std::vector<double>& right)
{
    // With order 4 and 8 knots the span may be 3 or 4, and the recursion then reads knots 1 to 7,
    // all inside the vector.
    const int low = order - 1;
    const int high = knotCount - order;
    // Besides rejecting short vectors, high < low has to be ruled out here because std::clamp
    // below requires ordered bounds.
    if (!knots || order < 1 || high < low)
        return false;
    // The end of the domain belongs to the span before it. For knots 0 0 0 0 1 1 1 1 with 4 points
    // and u = 1, span 3 gives the basis 0, 0, 0, 1; the search below would end on span 4, where
    // the equal knots make every value zero.
    if (count >= 0 && count < knotCount && u == knots[count]) {
        span = count - 1;
    } else {
        span = 0;
        // Searching downwards finds the last of several equal knots, so the span starting there
        // has a length. For knots 0 0 0 0 1 1 1 1 and u = 0 that is 3 and not 0.
        for (int i = std::min(count - 1 + order, knotCount - 1); i >= 0; --i)
            if (knots[i] <= u) {
                span = i;
                break;
            }
    }
    // A u below the first knot leaves span at 0, and one beyond the domain can find a span too
    // high; both are pulled to the nearest span the recursion can read.
    span = std::clamp(span, low, high);
    basis.assign(size_t(order), 0.0);
    left.assign(size_t(order), 0.0);
    right.assign(size_t(order), 0.0);
    basis[0] = 1.0;
    // Cox-de Boor recursion done in place: pass j turns the j values of the lower degree into j +
    // 1, with saved carrying the part that belongs to the next slot. For order 2, knots 0 0 1 1
    // and u = 0.25, left is 0.25 and right is 0.75, so the basis becomes 0.75, 0.25.
    for (int j = 1; j < order; ++j) {
        left[size_t(j)] = u - knots[span + 1 - j];
        right[size_t(j)] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[size_t(r + 1)] + left[size_t(j - r)];
            // Repeated knots can make the denominator zero; the term then counts as zero, where a
            // division would spread NaN or infinity through the remaining values.
            const double temp = denominator == 0.0 ? 0.0 : basis[size_t(r)] / denominator;
            basis[size_t(r)] = saved + right[size_t(r + 1)] * temp;
            saved = left[size_t(j - r)] * temp;
        }
        basis[size_t(j)] = saved;
    }
    return true;
}

// A column (row) of the grid, -1 when an open direction has no such column; closed ones wrap.
int ConvMapWrap(int index, int count, bool open)
{
    // A negative index is refused in closed directions too, since % would keep its sign and give
    // no valid column.
    if (index < 0 || count <= 0)
        return -1;
    if (index < count)
        return index;
    // With 6 columns, index 7 becomes column 1 in a closed direction and -1 in an open one.
    return open ? -1 : index % count;
}

// The destination normal of each point: through the index array when it has one entry per point.
std::vector<ZozVector4> ConvMapPointNormals(const ZozMesh& mesh)
{
    // The result has one entry per control point whatever happens, so callers can index it by
    // point. Points for which no normal is found keep a default-constructed vector.
    const int count = mesh.GetControlPointsCount();
    std::vector<ZozVector4> normals(static_cast<size_t>(count));
    ZozLayerElementArrayTemplate<ZozVector4>* direct = nullptr;
    if (!mesh.GetNormals(&direct) || !direct)
        return normals;
    ZozLayerElementArrayTemplate<int>* indices = nullptr;
    // An index array of another length cannot be read per point; it is then ignored and the direct
    // array is read by point number.
    const bool indexed = mesh.GetNormalsIndices(&indices) && indices && indices->GetCount() == count;
    const int directCount = direct->GetCount();
    for (int i = 0; i < count; ++i) {
        const int at = indexed ? indices->GetAt(i) : i;
        if (at >= 0 && at < directCount)
            normals[size_t(i)] = direct->GetAt(at);
    }
    return normals;
}

} // namespace

// Möller-Trumbore test: solves orig + t * dir = (1 - u - v) * vert0 + u * vert1 + v * vert2 by
// Cramer's rule. A negative t is accepted, so the whole line is tested and not just the half in
// front of orig. Returns 1 on a hit; after 0 the outputs may be unset or partly written and must
// not be used.
int intersect_triangle(double* orig, double* dir, double* vert0, double* vert1, double* vert2, double* t, double* u,
                       double* v)
{
    double edge1[3], edge2[3], pvec[3], tvec[3], qvec[3];
    ConvMapSub(vert1, vert0, edge1);
    ConvMapSub(vert2, vert0, edge2);
    ConvMapCross(dir, edge2, pvec);
    const double det = ConvMapDot(edge1, pvec);
    // The determinant nears zero when the line runs parallel to the triangle, the triangle has no
    // area or the direction is zero. Taking the absolute value lets both windings count as hits.
    if (std::fabs(det) <= ConvMapkEpsilon)
        return 0;
    // For corners (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.5,1) and direction (0,0,-1), det is 1,
    // u is 0.25, v is 0.5 and t is 1.
    const double inverse = 1.0 / det;
    ConvMapSub(orig, vert0, tvec);
    *u = ConvMapDot(tvec, pvec) * inverse;
    if (*u < 0.0 || *u > 1.0)
        return 0;
    ConvMapCross(tvec, edge1, qvec);
    *v = ConvMapDot(dir, qvec) * inverse;
    // u alone was checked against 1 above; the sum has to be checked as well, or points of the
    // parallelogram beyond the edge from vert1 to vert2 would pass.
    if (*v < 0.0 || *u + *v > 1.0)
        return 0;
    *t = ConvMapDot(edge2, qvec) * inverse;
    return 1;
}

// Weights follow the corner order and add up to one. They are written after a hit is certain, so
// on false the caller's values are untouched.
bool ComputeBarycentricWeight(ZozVector4* origin, ZozVector4* direction, ZozVector4* corner0, ZozVector4* corner1,
                              ZozVector4* corner2, double* weight0, double* weight1, double* weight2)
{
    if (!origin || !direction || !corner0 || !corner1 || !corner2 || !weight0 || !weight1 || !weight2)
        return false;
    double t = 0.0, u = 0.0, v = 0.0;
    if (!intersect_triangle(*origin, *direction, *corner0, *corner1, *corner2, &t, &u, &v))
        return false;
    *weight0 = 1.0 - u - v;
    *weight1 = u;
    *weight2 = v;
    return true;
}

// Fills the mapping in two rounds: a line through each destination point along its normal takes
// the barycentric weights of a source triangle it meets, then points whose line met none borrow
// from points they share a polygon with. The mapping must have been made for this destination, as
// the final comparison of counts shows.
bool ComputeMeshToMeshControlPointsWeightedMapping(ZozMesh* source, ZozMesh* destination, ZozWeightedMapping* mapping)
{
    if (!source || !destination || !mapping || source->GetControlPointsCount() <= 0 ||
        destination->GetControlPointsCount() <= 0)
        return false;
    ZozLayerElementArrayTemplate<ZozVector4>* direct = nullptr;
    if (!destination->GetNormals(&direct) || !direct)
        return false;
    const int sourceCount = source->GetControlPointsCount();
    const int triangles = source->GetPolygonCount();
    // The whole source is checked before the first Add: a non-triangle or a bad index returns with
    // the mapping unchanged, and the loops below can index control points without testing again.
    for (int p = 0; p < triangles; ++p) {
        if (source->GetPolygonSize(p) != 3)
            return false;
        for (int c = 0; c < 3; ++c) {
            const int point = source->GetPolygonVertex(p, c);
            if (point < 0 || point >= sourceCount)
                return false;
        }
    }
    const std::vector<ZozVector4> normals = ConvMapPointNormals(*destination);
    const ZozVector4* from = source->GetControlPoints();
    const ZozVector4* to = destination->GetControlPoints();
    const int count = destination->GetControlPointsCount();
    std::vector<int> misses;
    for (int q = 0; q < count; ++q) {
        ZozVector4 origin = to[q];
        ZozVector4 direction = normals[size_t(q)];
        bool hit = false;
        // Stops at the first triangle hit, so polygon order decides when a line crosses several.
        // The cost is up to the number of destination points times the number of triangles.
        for (int p = 0; p < triangles && !hit; ++p) {
            int corners[3];
            ZozVector4 points[3];
            for (int c = 0; c < 3; ++c) {
                corners[c] = source->GetPolygonVertex(p, c);
                points[c] = from[corners[c]];
            }
            double t = 0.0, u = 0.0, v = 0.0;
            if (!intersect_triangle(origin, direction, points[0], points[1], points[2], &t, &u, &v))
                continue;
            hit = true;
            const double weights[3] = {1.0 - u - v, u, v};
            // Weights of practically zero get no relation and those near one become exactly one. A
            // hit on an edge with weights 0.7, 0.3, 0 adds two relations, and a hit on a corner
            // adds one.
            for (int c = 0; c < 3; ++c)
                if (weights[c] > ConvMapkEpsilon)
                    mapping->Add(corners[c], q, weights[c] > 1.0 - ConvMapkEpsilon ? 1.0 : weights[c]);
        }
        if (!hit)
            misses.push_back(q);
    }
    if (!misses.empty()) {
        // The polygons around each point, to find the points that share one with a miss.
        const int polygons = destination->GetPolygonCount();
        // Builds a compact table: polygons around point q sit in around[start[q]] up to but not
        // including around[start[q + 1]]. Counting into slot point + 1 lets the running sum below
        // turn counts into starts.
        std::vector<int> start(size_t(count) + 1, 0);
        for (int p = 0; p < polygons; ++p)
            for (int c = 0; c < destination->GetPolygonSize(p); ++c) {
                const int point = destination->GetPolygonVertex(p, c);
                if (point >= 0 && point < count)
                    ++start[size_t(point) + 1];
            }
        // Points with 2, 1 and 3 polygons give the starts 0, 2, 3, 6.
        for (int i = 0; i < count; ++i)
            start[size_t(i) + 1] += start[size_t(i)];
        std::vector<int> around(static_cast<size_t>(start[size_t(count)]));
        // A copy serves as the write positions, since start is still needed unchanged for reading.
        // The second pass has to filter points just as the counting pass did, or the slots would
        // not match.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int p = 0; p < polygons; ++p)
            for (int c = 0; c < destination->GetPolygonSize(p); ++c) {
                const int point = destination->GetPolygonVertex(p, c);
                if (point >= 0 && point < count)
                    around[size_t(fill[size_t(point)]++)] = p;
            }
        std::vector<int> neighbours;
        std::vector<double> distances;
        std::vector<ZozWeightedMapping::Element> relations;
        // Misses are handled in point order and write into the mapping they read, so a miss filled
        // earlier can pass weights on to a later one.
        for (int q : misses) {
            neighbours.clear();
            distances.clear();
            double sum = 0.0;
            for (int k = start[size_t(q)]; k < start[size_t(q) + 1]; ++k) {
                const int p = around[size_t(k)];
                for (int c = 0; c < destination->GetPolygonSize(p); ++c) {
                    const int point = destination->GetPolygonVertex(p, c);
                    // Neighbours usually share more than one polygon with q; the search keeps each
                    // from being counted twice in sum.
                    if (point < 0 || point >= count || point == q ||
                        std::find(neighbours.begin(), neighbours.end(), point) != neighbours.end())
                        continue;
                    neighbours.push_back(point);
                    distances.push_back(to[q].Distance(to[point]));
                    sum += distances.back();
                }
            }
            // Neighbours all on the point itself carry no distance share: nothing is added.
            if (!(sum > 0.0))
                continue;
            // The shares distances[n] / sum add up to one, so when the neighbours' own weights
            // each total one, the weights given to q do too. A neighbour without relations
            // contributes nothing.
            for (size_t n = 0; n < neighbours.size(); ++n) {
                const int other = neighbours[n];
                // The relations are copied out first, so that the mapping is not read while Add is
                // changing it.
                relations.clear();
                for (int r = 0; r < mapping->GetRelationCount(ZozWeightedMapping::eDestination, other); ++r)
                    relations.push_back(mapping->GetRelation(ZozWeightedMapping::eDestination, other, r));
                for (const ZozWeightedMapping::Element& relation : relations)
                    mapping->Add(relation.mIndex, q, relation.mWeight * distances[n] / sum);
            }
        }
    }
    return count == mapping->GetElementCount(ZozWeightedMapping::eDestination);
}

// Takes a mesh point's diffuse UV as a parameter pair on the surface and gives the point the
// products of the U and V basis values as weights. With scale the UVs are taken as 0 to 1 and
// stretched over the knot domain; with swap the two UV components trade places.
bool ZozGeometryConverter::ComputeNurbsToMeshControlPointsWeightedMapping(ZozNurbsSurface* surface, ZozMesh* mesh,
                                                                          ZozWeightedMapping* mapping, bool scale,
                                                                          bool swap)
{
    if (!surface || !mesh || !mapping || surface->GetControlPointsCount() <= 0 || mesh->GetControlPointsCount() <= 0)
        return false;
    ZozLayerElementArrayTemplate<ZozVector2>* uvArray = nullptr;
    if (!mesh->GetTextureUV(&uvArray, ZozLayerElement::eTextureDiffuse) || !uvArray)
        return false;
    const int nU = surface->GetUCount();
    const int nV = surface->GetVCount();
    const int kU = int(surface->GetUOrder());
    const int kV = int(surface->GetVOrder());
    const double* uKnots = surface->GetUKnotVector();
    const double* vKnots = surface->GetVKnotVector();
    const int uKnotCount = surface->GetUKnotCount();
    const int vKnotCount = surface->GetVKnotCount();
    // These bounds make the four domain reads below valid, and they match the conditions under
    // which ConvMapBasis accepts a knot vector.
    if (!uKnots || !vKnots || kU < 1 || kV < 1 || uKnotCount - kU < kU - 1 || vKnotCount - kV < kV - 1)
        return false;
    // The domain runs from knot order - 1 to knot count - order; for order 4 with 8 knots that is
    // knot 3 to knot 4.
    const double uMin = uKnots[kU - 1], uMax = uKnots[uKnotCount - kU];
    const double vMin = vKnots[kV - 1], vMax = vKnots[vKnotCount - kV];
    const bool uOpen = surface->GetUType() == ZozNurbsSurface::eOpen;
    const bool vOpen = surface->GetVType() == ZozNurbsSurface::eOpen;

    const int uvCount = uvArray->GetCount();
    // The lock is released after the polygon loop, so no return may be put between here and there.
    ZozVector2* uvs = uvCount > 0 ? uvArray->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
    if (uvCount > 0 && !uvs)
        return false;
    const int points = mesh->GetControlPointsCount();
    // A corner is used if neither its UV nor its point was used before. Points shared by several
    // polygons therefore get their weights once and not once per polygon.
    std::vector<char> uvSeen(size_t(uvCount), 0), pointSeen(size_t(points), 0);
    std::vector<double> basisU, basisV, left, right;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        for (int c = 0; c < mesh->GetPolygonSize(p); ++c) {
            const int uvIndex = mesh->GetTextureUVIndex(p, c, ZozLayerElement::eTextureDiffuse);
            const int point = mesh->GetPolygonVertex(p, c);
            if (uvIndex < 0 || uvIndex >= uvCount || point < 0 || point >= points || uvSeen[size_t(uvIndex)] ||
                pointSeen[size_t(point)])
                continue;
            uvSeen[size_t(uvIndex)] = 1;
            pointSeen[size_t(point)] = 1;
            double u = swap ? uvs[uvIndex][1] : uvs[uvIndex][0];
            double v = swap ? uvs[uvIndex][0] : uvs[uvIndex][1];
            if (scale) {
                // On a domain from 2 to 6, a u of 0.25 becomes 3.
                u = u * (uMax - uMin) + uMin;
                v = v * (vMax - vMin) + vMin;
            }
            // Coordinates outside the domain would reach past the knots the recursion reads.
            u = std::isnan(u) ? uMin : std::clamp(u, std::min(uMin, uMax), std::max(uMin, uMax));
            // std::clamp needs the lower bound first, which min and max provide even for
            // descending knots.
            v = std::isnan(v) ? vMin : std::clamp(v, std::min(vMin, vMax), std::max(vMin, vMax));
            int spanU = 0, spanV = 0;
            if (!ConvMapBasis(uKnots, uKnotCount, nU, kU, u, spanU, basisU, left, right))
                continue;
            const std::vector<double> columnWeights = basisU;
            if (!ConvMapBasis(vKnots, vKnotCount, nV, kV, v, spanV, basisV, left, right))
                continue;
            for (int j = 0; j < kV; ++j) {
                // The non-zero basis values belong to the points span - order + 1 to span: for
                // order 4 and span 5 these are 2 to 5, and in a closed direction with 5 rows, row
                // 5 wraps to 0. ConvMapBasis keeps the span at order - 1 or more, so the index is
                // not negative.
                const int row = ConvMapWrap(spanV - kV + 1 + j, nV, vOpen);
                if (row < 0)
                    continue;
                for (int i = 0; i < kU; ++i) {
                    const int column = ConvMapWrap(spanU - kU + 1 + i, nU, uOpen);
                    const double weight = columnWeights[size_t(i)] * basisV[size_t(j)];
                    // Source points are numbered row by row: with 6 columns, row 2 and column 1 is
                    // point 13.
                    if (column >= 0 && weight != 0.0)
                        mapping->Add(row * nU + column, point, weight);
                }
            }
        }
    }
    if (uvs)
        uvArray->Release(&uvs);
    return points == mapping->GetElementCount(ZozWeightedMapping::eDestination);
}

// The temporary surface exists just to be evaluated and is destroyed whether or not the mapping
// succeeds.
bool ZozGeometryConverter::ComputePatchToMeshControlPointsWeightedMapping(ZozPatch* patch, ZozMesh* mesh,
                                                                          ZozWeightedMapping* mapping, bool scale)
{
    if (!patch || !mesh || !mapping || patch->GetControlPointsCount() <= 0 || mesh->GetControlPointsCount() <= 0)
        return false;
    ZozNurbsSurface* surface = CreateNurbsSurfaceFromPatch(patch);
    if (!surface)
        return false;
    const bool ok = ComputeNurbsToMeshControlPointsWeightedMapping(surface, mesh, mapping, scale, false);
    surface->Destroy();
    return ok;
}

bool ZozGeometryConverter::ComputeGeometryControlPointsWeightedMapping(ZozGeometry* source, ZozGeometry* destination,
                                                                       ZozWeightedMapping* mapping, bool scale)
{
    if (!source || !destination || !mapping || destination->GetAttributeType() != ZozNodeAttribute::eMesh)
        return false;
    auto* mesh = static_cast<ZozMesh*>(destination);
    // The geometry whose control points the mapping's source indices refer to. Clusters and shapes
    // have to be read from it, which for old-style NURBS means the temporary surface and not the
    // source.
    ZozGeometry* shaping = source;
    ZozNurbsSurface* temporary = nullptr;
    bool ok = false;
    switch (source->GetAttributeType()) {
    case ZozNodeAttribute::eMesh:
        ok = ComputeMeshToMeshControlPointsWeightedMapping(static_cast<ZozMesh*>(source), mesh, mapping);
        break;
    case ZozNodeAttribute::eNurbs:
        if (ZozNurbs* flipped = FlipNurbs(static_cast<ZozNurbs*>(source), true, true)) {
            temporary = ZozNurbsSurface::Create(mManager, source->GetName());
            if (temporary) {
                ConvertNurbs(temporary, flipped);
                ok = ComputeNurbsToMeshControlPointsWeightedMapping(temporary, mesh, mapping, scale, false);
                shaping = temporary;
            }
            // Destroyed even when the temporary surface could not be made, since nothing else
            // refers to the flipped copy here.
            flipped->Destroy();
        }
        break;
    case ZozNodeAttribute::eNurbsSurface:
        ok = ComputeNurbsToMeshControlPointsWeightedMapping(static_cast<ZozNurbsSurface*>(source), mesh, mapping, scale,
                                                            false);
        break;
    case ZozNodeAttribute::ePatch:
        ok = ComputePatchToMeshControlPointsWeightedMapping(static_cast<ZozPatch*>(source), mesh, mapping, scale);
        break;
    default:
        break;
    }
    // Runs before the temporary surface is destroyed, because shaping may point to it.
    if (ok) {
        ConvertClusters(shaping, destination, mapping);
        ConvertShapes(shaping, destination, mapping);
    }
    if (temporary)
        temporary->Destroy();
    return ok;
}

// Replaces every skin of the destination with a converted clone of the source's first skin. The
// old skins go even when the source has none, so the destination then ends up without a skin.
void ZozGeometryConverter::ConvertClusters(const ZozGeometry* source, ZozGeometry* destination,
                                           ZozWeightedMapping* mapping)
{
    if (!source || !destination)
        return;
    auto* skin = static_cast<ZozSkin*>(source->GetDeformer(0, ZozDeformer::eSkin));
    ZozArray<ZozCluster*, 16> clusters;
    for (int i = 0; skin && i < skin->GetClusterCount(); ++i)
        if (ZozCluster* cluster = skin->GetCluster(i))
            clusters.Add(cluster);
    while (auto* old = static_cast<ZozSkin*>(destination->GetDeformer(0, ZozDeformer::eSkin))) {
        // Cluster 0 is taken each time because the count is expected to shrink with every Destroy;
        // an index counting up would skip clusters.
        while (old->GetClusterCount() > 0)
            old->GetCluster(0)->Destroy();
        old->Destroy();
    }
    if (!skin || !mapping)
        return;
    ZozArray<ZozCluster*, 16> converted;
    ConvertClusters(clusters, source->GetControlPointsCount(), converted, 0, mapping);
    auto* clone = static_cast<ZozSkin*>(skin->Clone(ZozObject::eDeepClone));
    // Without a clone the converted clusters have no skin to belong to, so they are destroyed
    // here.
    if (!clone) {
        for (int i = 0; i < converted.GetCount(); ++i)
            converted[i]->Destroy();
        return;
    }
    // The deep clone arrives with clusters that index the source's points; they make way for the
    // converted ones.
    while (clone->GetClusterCount() > 0)
        clone->GetCluster(0)->Destroy();
    for (int i = 0; i < converted.GetCount(); ++i)
        clone->AddCluster(converted[i]);
    destination->AddDeformer(clone);
}

void ZozGeometryConverter::ConvertClusters(const ZozArray<ZozCluster*, 16>& sources, int sourceCount,
                                           ZozArray<ZozCluster*, 16>& clusters, int /*unused*/,
                                           ZozWeightedMapping* mapping)
{
    if (sources.GetCount() == 0 || !mapping || !sources[0])
        return;
    // The first cluster's link mode is applied to the whole list.
    const ZozCluster::ELinkMode mode = sources[0]->GetLinkMode();
    // Changes the caller's mapping itself; what reads it later, such as ConvertShapes, sees the
    // normalized weights.
    mapping->Normalize(ZozWeightedMapping::eDestination, true);
    ZozWeightedMapping clusterMapping(sources.GetCount(), sourceCount);
    BuildClusterToSourceMapping(sources, &clusterMapping);
    // Done per source point across the clusters: weights 2 and 6 on one point become 0.25 and
    // 0.75.
    if (mode == ZozCluster::eNormalize)
        clusterMapping.Normalize(ZozWeightedMapping::eDestination, true);
    for (int k = 0; k < sources.GetCount(); ++k) {
        ZozCluster* from = sources[k];
        if (!from)
            continue;
        ZozCluster* cluster = ZozCluster::Create(mManager, "");
        if (!cluster)
            continue;
        cluster->SetLink(from->GetLink());
        cluster->SetAssociateModel(from->GetAssociateModel());
        cluster->SetUserData(from->GetUserDataID(), from->GetUserData());
        ZozAMatrix matrix;
        cluster->SetTransformMatrix(from->GetTransformMatrix(matrix));
        cluster->SetTransformLinkMatrix(from->GetTransformLinkMatrix(matrix));
        cluster->SetTransformAssociateModelMatrix(from->GetTransformAssociateModelMatrix(matrix));
        // Weights arrive as they are meant: normalized ones already sum to one.
        cluster->SetLinkMode(mode == ZozCluster::eNormalize ? ZozCluster::eTotalOne : mode);
        // k must be the position in sources, because BuildClusterToSourceMapping numbered the
        // clusters that way. Skipping a null cluster does not shift the numbers after it.
        ConvertCluster(k, &clusterMapping, mapping, cluster);
        clusters.Add(cluster);
    }
}

// In this mapping the clusters are the source side and the control points the destination side. A
// null cluster, or one without indices or weights, adds nothing.
void ZozGeometryConverter::BuildClusterToSourceMapping(const ZozArray<ZozCluster*, 16>& clusters,
                                                       ZozWeightedMapping* mapping)
{
    if (!mapping)
        return;
    for (int k = 0; k < clusters.GetCount(); ++k) {
        ZozCluster* cluster = clusters[k];
        const int* indices = cluster ? cluster->GetControlPointIndices() : nullptr;
        const double* weights = cluster ? cluster->GetControlPointWeights() : nullptr;
        // Indices outside the source geometry name nothing: the mapping leaves them out.
        for (int i = 0; indices && weights && i < cluster->GetControlPointIndicesCount(); ++i)
            mapping->Add(k, indices[i], weights[i]);
    }
}

void ZozGeometryConverter::CheckClusterToSourceMapping(ZozWeightedMapping* mapping)
{
    if (!mapping)
        return;
    double total = 0.0;
    for (int i = 0; i < mapping->GetElementCount(ZozWeightedMapping::eDestination); ++i)
        total += mapping->GetRelationSum(ZozWeightedMapping::eDestination, i, false);
    (void)total;
}

// Chains the two mappings: a destination point's weight is the sum, over the source points of the
// cluster, of cluster weight times geometry weight. Source points weighted 0.5 and 1 that drive a
// point by 0.4 and 0.6 give it 0.2 + 0.6 = 0.8.
void ZozGeometryConverter::ConvertCluster(int index, ZozWeightedMapping* clusterMapping,
                                          ZozWeightedMapping* geometryMapping, ZozCluster* cluster)
{
    if (!clusterMapping || !geometryMapping || !cluster)
        return;
    const int destinationCount = geometryMapping->GetElementCount(ZozWeightedMapping::eDestination);
    std::vector<double> weights;
    std::vector<int> touched;
    for (int r = 0; r < clusterMapping->GetRelationCount(ZozWeightedMapping::eSource, index); ++r) {
        const ZozWeightedMapping::Element relation = clusterMapping->GetRelation(ZozWeightedMapping::eSource, index, r);
        const int p = relation.mIndex;
        for (int s = 0; s < geometryMapping->GetRelationCount(ZozWeightedMapping::eSource, p); ++s) {
            const ZozWeightedMapping::Element target = geometryMapping->GetRelation(ZozWeightedMapping::eSource, p, s);
            if (target.mIndex < 0 || target.mIndex >= destinationCount)
                continue;
            // The full-size array is made on the first target, so a cluster that reaches no
            // destination point costs no allocation.
            if (weights.empty())
                weights.assign(size_t(destinationCount), 0.0);
            // A zero product leaves the weight at zero and the point would be listed again next
            // time, which is why duplicates are removed below.
            if (weights[size_t(target.mIndex)] == 0.0)
                touched.push_back(target.mIndex);
            weights[size_t(target.mIndex)] += std::fabs(relation.mWeight * target.mWeight);
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (int q : touched)
        if (weights[size_t(q)] != 0.0)
            cluster->AddControlPointIndex(q, weights[size_t(q)]);
}

// Rebuilds every target shape for the destination: each point becomes the weighted sum of the
// target's points. Nothing is divided by the total weight, so the weights of a point have to add
// up to one for the shape to keep its size. Blend shapes and channels are matched by position and
// made where missing.
void ZozGeometryConverter::ConvertShapes(const ZozGeometry* source, ZozGeometry* destination,
                                         ZozWeightedMapping* mapping)
{
    if (!source || !destination || !mapping)
        return;
    const int count = destination->GetControlPointsCount();
    for (int d = 0; d < source->GetDeformerCount(ZozDeformer::eBlendShape); ++d) {
        auto* from = static_cast<ZozBlendShape*>(source->GetDeformer(d, ZozDeformer::eBlendShape));
        if (!from)
            continue;
        auto* blendShape = static_cast<ZozBlendShape*>(destination->GetDeformer(d, ZozDeformer::eBlendShape));
        if (!blendShape) {
            blendShape = ZozBlendShape::Create(mManager, from->GetName());
            if (!blendShape || destination->AddDeformer(blendShape) < 0)
                continue;
        }
        for (int c = 0; c < from->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* channel = from->GetBlendShapeChannel(c);
            if (!channel)
                continue;
            if (!blendShape->GetBlendShapeChannel(c))
                blendShape->AddBlendShapeChannel(ZozBlendShapeChannel::Create(mManager, channel->GetName()));
            for (int k = 0; k < channel->GetTargetShapeCount(); ++k) {
                const ZozShape* target = channel->GetTargetShape(k);
                auto* shape = target ? static_cast<ZozShape*>(target->Clone(ZozObject::eDeepClone)) : nullptr;
                if (!shape)
                    continue;
                // The clone has the source's point count; it is resized before the destination's
                // points are written.
                shape->InitControlPoints(count);
                shape->InitNormals(0);
                ZozVector4* points = shape->GetControlPoints();
                const ZozVector4* targetPoints = target->GetControlPoints();
                const int targetCount = target->GetControlPointsCount();
                for (int q = 0; points && q < count; ++q) {
                    double sum[3] = {0.0, 0.0, 0.0};
                    for (int r = 0; r < mapping->GetRelationCount(ZozWeightedMapping::eDestination, q); ++r) {
                        const ZozWeightedMapping::Element relation =
                            mapping->GetRelation(ZozWeightedMapping::eDestination, q, r);
                        // The mapping may name more points than this target shape holds; such
                        // relations are skipped.
                        if (relation.mIndex < 0 || relation.mIndex >= targetCount)
                            continue;
                        for (int axis = 0; axis < 3; ++axis)
                            sum[axis] += relation.mWeight * targetPoints[relation.mIndex][axis];
                    }
                    points[q] = ZozVector4(sum[0], sum[1], sum[2], 1.0);
                }
                InitializeWeightInNormals(shape);
                const double* fullWeights = channel->GetTargetShapeFullWeights();
                // A target without a stored full weight gets 100, the usual percentage for a shape
                // fully applied.
                const double full = fullWeights && k < channel->GetFullWeightsCount() ? fullWeights[k] : 100.0;
                // A shape that was not taken over would be left without an owner.
                if (!destination->AddShape(d, c, shape, full))
                    shape->Destroy();
            }
        }
    }
}

// The source must already be on the node and the alternate must not be. Without a mapping the
// alternate is simply attached and convertAnimation has no effect. If a later step fails, false is
// returned but the alternate stays on the node.
bool ZozGeometryConverter::AddAlternateGeometry(ZozNode* node, ZozGeometry* source, ZozGeometry* alternate,
                                                ZozWeightedMapping* mapping, bool convertAnimation)
{
    if (!node || !source || !alternate || node->GetNodeAttributeIndex(source) < 0 ||
        node->GetNodeAttributeIndex(alternate) >= 0)
        return false;
    node->AddNodeAttribute(alternate);
    if (!mapping)
        return true;
    ZozGeometryWeightedMap* map = ZozGeometryWeightedMap::Create(mManager, "");
    if (!map)
        return false;
    map->SetValues(mapping);
    // The chain source to map to alternate is what ConvertGeometryAnimation follows back to find
    // the mapping, so both links are needed.
    const bool connected =
        map->mRootProperty.ConnectSrcObject(source) && alternate->mRootProperty.ConnectSrcObject(map);
    if (connected && convertAnimation)
        return ConvertGeometryAnimation(node, source, alternate);
    return connected;
}

// Needs the connections AddAlternateGeometry makes: the destination's map must lead back to this
// very source and hold values, otherwise nothing is changed.
bool ZozGeometryConverter::ConvertGeometryAnimation(ZozNode* node, ZozGeometry* source, ZozGeometry* destination)
{
    if (!node || !source || !destination || node->GetNodeAttributeIndex(source) < 0 ||
        node->GetNodeAttributeIndex(destination) < 0)
        return false;
    ZozGeometryWeightedMap* map = destination->GetSourceGeometryWeightedMap();
    if (!map || map->GetSourceGeometry() != source || !map->GetValues())
        return false;
    ZozWeightedMapping* values = map->GetValues();
    ConvertClusters(source, destination, values);
    ConvertShapes(source, destination, values);
    // Curves come last, once ConvertShapes has given the destination the channels they drive.
    CopyShapeCurves(node->GetScene(), source, destination);
    return true;
}

} // namespace zudavi
