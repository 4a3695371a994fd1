/*
 * Turns NURBS and patch surfaces into triangle meshes by sampling them on a regular grid of
 * points. SampleSurface drives the work: it checks the control grid, prepares an evaluator inside
 * a ConvTriSampler, creates the mesh, evaluates points and normals into it, optionally carries
 * shapes and clusters over, and adds the triangles last. The evaluator works through raw pointers,
 * so source and destination must be set before each evaluation and the sampler must outlive them
 * all. The two internal triangulate methods return a mesh with deformers, while
 * AddTriangulatedMeshGeometry hands a mesh without them to the node as alternate geometry.
 */
#include <cstdint>
#include <vector>

#include "zudavi/geometry/kzoznurbsurfaceevaluator.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsurfaceevaluator.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/utilities/zozgeometryconverter.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi {

namespace {

// The largest sample grid a triangulation builds; a step that asks for more is refused.
constexpr int64_t ConvTrikMaxGridPoints = int64_t(1) << 24;

// The evaluator of one surface and the arrays it reads that belong to no object; released together.
struct ConvTriSampler
{
    ConvTriSampler() = default;
    // Copying is disabled because two samplers holding the same mEvaluator would both destroy it.
    ConvTriSampler(const ConvTriSampler&) = delete;
    ConvTriSampler& operator=(const ConvTriSampler&) = delete;
    ~ConvTriSampler() { ZozSurfaceEvaluator::Destroy(mEvaluator); }

    ZozSurfaceEvaluator* mEvaluator = nullptr;
    // Filled for NURBS only, with the fourth component of each control point; a patch leaves this
    // and mScratch empty.
    std::vector<double> mWeights;
    std::vector<double> mScratch;
    // Sample counts as the evaluator reports them; the finished mesh has mX * mY control points,
    // stored row by row along X.
    unsigned int mX = 0;
    unsigned int mY = 0;
};

// A step times the factor, or false when it leaves the evaluator's range.
bool ConvTriStep(int step, int factor, unsigned int& out)
{
    // The product is formed in 64 bits so that it cannot wrap before the test. A step of
    // 2,000,000,000 with factor 3 gives 6,000,000,000, which exceeds 4,294,967,295 and is refused.
    const int64_t value = int64_t(step) * factor;
    if (value < 0 || value > int64_t(UINT32_MAX))
        return false;
    out = unsigned(value);
    return true;
}

bool ConvTriGrid(ConvTriSampler& sampler)
{
    // Runs at the end of both set-ups, once modes, steps and sources are in place.
    sampler.mX = sampler.mEvaluator->GetCurvePointCountX();
    sampler.mY = sampler.mEvaluator->GetCurvePointCountY();
    // A grid of 4096 x 4096 is exactly 16,777,216 points and passes, while 4097 x 4096 is refused.
    // An empty grid is refused too, so a successful set-up means there is at least one sample.
    const int64_t points = int64_t(sampler.mX) * sampler.mY;
    return points > 0 && points <= ConvTrikMaxGridPoints;
}

// Both overloads return false for a surface that cannot be sampled. SampleSurface calls them
// before it creates a mesh, so a refusal leaves nothing but the sampler to release.
bool ConvTriSetUp(ConvTriSampler& sampler, const ZozPatch& patch, int factor)
{
    unsigned int uStep = 0, vStep = 0;
    if (!ConvTriStep(patch.GetUStep(), factor, uStep) || !ConvTriStep(patch.GetVStep(), factor, vStep))
        return false;
    sampler.mEvaluator = ZozGeneralUniformSurfaceCreate(patch.GetUType(), patch.GetVType());
    if (!sampler.mEvaluator)
        return false;
    ZozSurfaceEvaluator& evaluator = *sampler.mEvaluator;
    // Mode 1 marks a closed direction. TriangulateContinuousSurface reads the mode back from the
    // evaluator to decide whether the last column or row joins the first.
    evaluator.SetEvaluationModeU(patch.GetUClosed() ? 1 : 0);
    evaluator.SetEvaluationModeV(patch.GetVClosed() ? 1 : 0);
    evaluator.SetEvaluationStepU(uStep);
    evaluator.SetEvaluationStepV(vStep);
    // The control points are passed in place as a flat run of doubles, four to a point, so the
    // patch has to stay alive and unchanged while the evaluator is in use.
    evaluator.SetSourceArray(reinterpret_cast<double*>(patch.GetControlPoints()), unsigned(patch.GetUCount()),
                             unsigned(patch.GetVCount()));
    return ConvTriGrid(sampler);
}

bool ConvTriSetUp(ConvTriSampler& sampler, const ZozNurbs& nurbs, int factor)
{
    unsigned int uStep = 0, vStep = 0;
    if (!ConvTriStep(nurbs.GetUStep(), factor, uStep) || !ConvTriStep(nurbs.GetVStep(), factor, vStep))
        return false;
    // A closed direction is evaluated over one knot more than an open one. Only the periodic and closed types
    // store it; any other type's vector is sized as an open one's and is evaluated as such.
    const bool uClosed = nurbs.GetUType() == ZozNurbs::ePeriodic || nurbs.GetUType() == ZozNurbs::eClosed;
    const bool vClosed = nurbs.GetVType() == ZozNurbs::ePeriodic || nurbs.GetVType() == ZozNurbs::eClosed;
    // Checked before the evaluator gets the knot vectors, since it receives them as bare pointers
    // without a length. With 4 control points and order 4, an open direction needs at least 8
    // knots and a closed one 9; a longer vector is accepted.
    if (nurbs.GetUKnotCount() < int64_t(nurbs.GetUCount()) + nurbs.GetUOrder() + (uClosed ? 1 : 0) ||
        nurbs.GetVKnotCount() < int64_t(nurbs.GetVCount()) + nurbs.GetVOrder() + (vClosed ? 1 : 0))
        return false;
    sampler.mEvaluator = ZozNurbsSurfaceEvaluatorCreate(nurbs.GetUOrder(), nurbs.GetVOrder());
    if (!sampler.mEvaluator)
        return false;
    ZozSurfaceEvaluator& evaluator = *sampler.mEvaluator;
    evaluator.SetEvaluationModeU(uClosed ? 1 : 0);
    evaluator.SetEvaluationModeV(vClosed ? 1 : 0);
    evaluator.SetEvaluationStepU(uStep);
    evaluator.SetEvaluationStepV(vStep);
    const int count = nurbs.GetControlPointsCount();
    const ZozVector4* points = nurbs.GetControlPoints();
    // The const_cast only satisfies the parameter type, which has no const form.
    evaluator.SetSourceArray(reinterpret_cast<double*>(const_cast<ZozVector4*>(points)), unsigned(nurbs.GetUCount()),
                             unsigned(nurbs.GetVCount()));
    // Both vectors reach their final size before their data() pointers are handed over below.
    // Resizing either one afterwards could move its storage and leave the evaluator with a
    // dangling pointer.
    sampler.mWeights.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        sampler.mWeights[size_t(i)] = points[i][3];
    sampler.mScratch.assign(size_t(count) * 3, 0.0);
    evaluator.SetAuxSourceArray(1, nurbs.GetUKnotVector());
    evaluator.SetAuxSourceArray(2, nurbs.GetVKnotVector());
    evaluator.SetAuxSourceArray(0, sampler.mWeights.data());
    evaluator.SetAuxSourceArray(5, sampler.mScratch.data());
    return ConvTriGrid(sampler);
}

bool ConvTriIsGrid(const ZozGeometryBase& geometry, int uCount, int vCount)
{
    // A 4 x 5 grid needs exactly 20 control points. SampleSurface applies this to the surface and
    // ConvertShapes to each target, so the counts given to SetSourceArray match the array behind
    // them.
    return uCount > 0 && vCount > 0 && int64_t(uCount) * vCount == int64_t(geometry.GetControlPointsCount());
}

// X x Y points with weight 1 and layer-0 normals, both handed to the evaluator as its destination.
void ConvTriDestination(ZozSurfaceEvaluator& evaluator, ZozGeometryBase& geometry, int count)
{
    // The geometry is sized first, because the addresses taken below would go stale if the arrays
    // were resized later.
    geometry.InitControlPoints(count);
    geometry.InitNormals(0);
    evaluator.SetDestinationArray(reinterpret_cast<double*>(geometry.GetControlPoints()));
    ZozLayerElementArrayTemplate<ZozVector4>* normals = nullptr;
    double* normalData = nullptr;
    if (geometry.GetNormals(&normals) && normals && normals->GetCount() >= count && count > 0) {
        ZozVector4* locked = normals->GetLocked(ZozLayerElementArray::eReadWriteLock);
        normalData = reinterpret_cast<double*>(locked);
        if (locked)
            normals->Release(&locked);
    }
    // Set even when null, to replace the array of the geometry evaluated before. ConvertShapes
    // reuses one evaluator for many shapes, and a leftover pointer would send one shape's normals
    // into another geometry.
    evaluator.SetDestinationNormalArray(normalData);
}

} // namespace

void ZozGeometryConverter::InitializeWeightInControlPoints(ZozGeometryBase* geometry)
{
    // A null geometry yields null points, and the loop condition then stops before geometry is
    // dereferenced.
    ZozVector4* points = geometry ? geometry->GetControlPoints() : nullptr;
    for (int i = 0; points && i < geometry->GetControlPointsCount(); ++i)
        points[i][3] = 1.0;
}

void ZozGeometryConverter::InitializeWeightInNormals(ZozLayerContainer* container)
{
    if (!container)
        return;
    // Stops at the first layer that has a normal element, even if its array is empty; normals on
    // later layers keep their fourth component.
    for (int l = 0; l < container->GetLayerCount(); ++l) {
        ZozLayer* layer = container->GetLayer(l);
        ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (!normals)
            continue;
        ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
        const int count = direct.GetCount();
        ZozVector4* data = count > 0 ? direct.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
        for (int i = 0; data && i < count; ++i)
            data[i][3] = 1.0;
        if (data)
            direct.Release(&data);
        return;
    }
}

ZozMesh* ZozGeometryConverter::CreateMeshFromParametricSurface(const ZozGeometry* geometry)
{
    if (!geometry)
        return nullptr;
    ZozMesh* mesh = ZozMesh::Create(mManager, "");
    if (!mesh)
        return nullptr;
    // The copied layers may already contain UVs, which is why TriangulateContinuousSurface appends
    // to an existing element instead of assuming a new one. The mesh has no sampled points yet;
    // SampleSurface adds them.
    mesh->CopyLayers(geometry);
    mesh->CopyPivot(geometry);
    return mesh;
}

// Samples each blend shape target on the same grid as the surface. It must run after the mesh has
// received its control points, because their count sizes every shape.
void ZozGeometryConverter::ConvertShapes(const ZozGeometry* surface, ZozGeometry* mesh, ZozSurfaceEvaluator* evaluator,
                                         int uCount, int vCount)
{
    if (!surface || !mesh || !evaluator)
        return;
    const int points = mesh->GetControlPointsCount();
    for (int d = 0; d < surface->GetDeformerCount(ZozDeformer::eBlendShape); ++d) {
        auto* from = static_cast<ZozBlendShape*>(surface->GetDeformer(d, ZozDeformer::eBlendShape));
        if (!from)
            continue;
        auto* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(d, ZozDeformer::eBlendShape));
        // The mesh may already have a blend shape at this index, in which case its channels are
        // reused; otherwise one is created under the source's name.
        if (!blendShape) {
            blendShape = ZozBlendShape::Create(mManager, from->GetName());
            if (!blendShape || mesh->AddDeformer(blendShape) < 0)
                continue;
        }
        for (int c = 0; c < from->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* channel = from->GetBlendShapeChannel(c);
            if (!channel)
                continue;
            if (!blendShape->GetBlendShapeChannel(c))
                blendShape->AddBlendShapeChannel(ZozBlendShapeChannel::Create(mManager, channel->GetName()));
            const double* fullWeights = channel->GetTargetShapeFullWeights();
            for (int i = 0; i < channel->GetTargetShapeCount(); ++i) {
                const ZozShape* target = channel->GetTargetShape(i);
                // The evaluator reads U x V points of every target: a target of another size is left out.
                if (!target || !ConvTriIsGrid(*target, uCount, vCount))
                    continue;
                // The clone is what the mesh receives. Its points are replaced by the sampled
                // ones, while the source target is only read.
                auto* shape = static_cast<ZozShape*>(target->Clone(ZozObject::eDeepClone));
                if (!shape)
                    continue;
                // Only source and destination change from target to target. Modes, steps, knots
                // and weights remain those of the surface, so sample i of a shape corresponds to
                // control point i of the mesh.
                evaluator->SetSourceArray(reinterpret_cast<double*>(target->GetControlPoints()), unsigned(uCount),
                                          unsigned(vCount));
                ConvTriDestination(*evaluator, *shape, points);
                InitializeWeightInControlPoints(shape);
                InitializeWeightInNormals(shape);
                // No mapping is passed, so the one filled by the surface's own evaluation stays as
                // it was for ConvertClusters.
                evaluator->EvaluateSurface(nullptr);
                // A target without a recorded full weight counts as fully applied at 100.
                const double full = fullWeights && i < channel->GetFullWeightsCount() ? fullWeights[i] : 100.0;
                // A shape the mesh did not accept has no owner, so it is destroyed here.
                if (!mesh->AddShape(d, c, shape, full))
                    shape->Destroy();
            }
        }
    }
}

void ZozGeometryConverter::TriangulateContinuousSurface(ZozMesh* mesh, ZozSurfaceEvaluator* evaluator, unsigned int x,
                                                        unsigned int y, bool flip)
{
    if (!mesh || !evaluator || x == 0 || y == 0)
        return;
    const bool closedU = evaluator->GetEvaluationModeU() == 1;
    const bool closedV = evaluator->GetEvaluationModeV() == 1;
    // An open direction with x samples has x - 1 cells; a closed one has an extra cell from the
    // last sample back to the first. A 4 x 3 grid has 3 * 2 = 6 cells when open, and 4 * 2 = 8
    // when closed in U.
    const int64_t columns = closedU ? int64_t(x) : int64_t(x) - 1;
    const int64_t rows = closedV ? int64_t(y) : int64_t(y) - 1;
    const int64_t cells = columns * rows;
    // Each cell makes two triangles with six corners, and indices are int, so larger totals are
    // refused before the mesh is changed. A single sample in an open direction gives no cells and
    // also ends here.
    if (cells <= 0 || cells * 6 > INT32_MAX || int64_t(x) * y > INT32_MAX)
        return;
    // The corners record their UV indices through layer 0's diffuse element, so the UVs live there.
    if (mesh->GetLayerCount() == 0)
        mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
    if (!uvs) {
        uvs = ZozLayerElementUV::Create(mesh, "");
        if (!uvs)
            return;
        layer->SetUVs(uvs, ZozLayerElement::eTextureDiffuse);
    }
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    // Indices a copied layer brought along name no corner of a mesh without polygons: the new corners' come first.
    if (mesh->GetPolygonVertexCount() == 0)
        uvs->GetIndexArray().Clear();
    ZozLayerElementArrayTemplate<ZozVector2>& direct = uvs->GetDirectArray();
    // UVs already in the element keep their places; the new ones follow them, and every new index
    // is offset by this count.
    const int first = direct.GetCount();
    if (int64_t(first) + cells * 4 > INT32_MAX)
        return;
    direct.Resize(first + int(cells * 4));
    ZozVector2* values = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!values)
        return;
    // With 4 samples, an open direction gives 0, 1/3, 2/3, 1. A closed one divides by 4, so its
    // last cell runs from 0.75 to 1.
    const double uDivisor = closedU ? double(x) : double(x) - 1.0;
    const double vDivisor = closedV ? double(y) : double(y) - 1.0;
    int cursor = first;
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t column = 0; column < columns; ++column) {
            const double u0 = double(column) / uDivisor, u1 = double(column + 1) / uDivisor;
            const double v0 = double(row) / vDivisor, v1 = double(row + 1) / vDivisor;
            // Each cell gets four UVs of its own rather than sharing with its neighbours. At a
            // closed seam the point index returns to 0 while the UV must reach 1, which a shared
            // value could not express.
            values[cursor] = ZozVector2(u0, v0);
            values[cursor + 1] = ZozVector2(u1, v0);
            values[cursor + 2] = ZozVector2(u0, v1);
            values[cursor + 3] = ZozVector2(u1, v1);
            cursor += 4;
        }
    }
    direct.Release(&values);
    mesh->ReservePolygonCount(mesh->GetPolygonCount() + int(cells * 2));
    mesh->ReservePolygonVertexCount(mesh->GetPolygonVertexCount() + int(cells * 6));
    // The second pass visits the cells in the same order as the first, so cursor again points at
    // the four UVs of the current cell.
    cursor = first;
    for (int64_t row = 0; row < rows; ++row) {
        const int y0 = int(row), y1 = int((row + 1) % y);
        for (int64_t column = 0; column < columns; ++column) {
            // The remainder only matters in the joining cell of a closed direction: with x = 4,
            // column 3 gets x1 = 0.
            const int x0 = int(column), x1 = int((column + 1) % x);
            // The corners follow the order of the UVs written above, so one corner number serves
            // both. With x = 4, row 1 and column 2 give points 6, 7, 10 and 11, and the plain
            // order makes triangles 6, 10, 7 and 7, 10, 11.
            const int p[4] = {y0 * int(x) + x0, y0 * int(x) + x1, y1 * int(x) + x0, y1 * int(x) + x1};
            static const int kPlain[6] = {0, 2, 1, 1, 2, 3};
            // Splits the cell along the same diagonal as the plain order but walks each triangle
            // the other way round, which turns its facing.
            static const int kFlipped[6] = {0, 1, 2, 1, 3, 2};
            const int* order = flip ? kFlipped : kPlain;
            for (int t = 0; t < 2; ++t) {
                mesh->BeginPolygon(-1, -1, -1, true);
                for (int k = 0; k < 3; ++k) {
                    const int corner = order[t * 3 + k];
                    mesh->AddPolygon(p[corner], cursor + corner);
                }
                mesh->EndPolygon();
            }
            cursor += 4;
        }
    }
}

template <class Surface>
ZozMesh* ZozGeometryConverter::SampleSurface(const Surface& surface, int factor, ZozWeightedMapping& mapping,
                                             bool withDeformers)
{
    ConvTriSampler sampler;
    if (!ConvTriIsGrid(surface, surface.GetUCount(), surface.GetVCount()) || !ConvTriSetUp(sampler, surface, factor))
        return nullptr;
    ZozMesh* mesh = CreateMeshFromParametricSurface(&surface);
    if (!mesh)
        return nullptr;
    // Fits in int because ConvTriGrid capped the product.
    const int points = int(int64_t(sampler.mX) * sampler.mY);
    ConvTriDestination(*sampler.mEvaluator, *mesh, points);
    InitializeWeightInControlPoints(mesh);
    InitializeWeightInNormals(mesh);
    // Sized from surface points to mesh points before the evaluation that fills it.
    mapping.Reset(surface.GetControlPointsCount(), points);
    sampler.mEvaluator->EvaluateSurface(&mapping);
    // Has to follow the surface's evaluation: ConvertShapes redirects the evaluator's source and
    // destination, and ConvertClusters needs the filled mapping.
    if (withDeformers) {
        ConvertShapes(&surface, mesh, sampler.mEvaluator, surface.GetUCount(), surface.GetVCount());
        ConvertClusters(&surface, mesh, &mapping);
    }
    TriangulateContinuousSurface(mesh, sampler.mEvaluator, sampler.mX, sampler.mY, false);
    return mesh;
}

ZozMesh* ZozGeometryConverter::TriangulatePatchInternal(const ZozPatch* patch)
{
    if (!patch)
        return nullptr;
    ZozWeightedMapping mapping(0, 0);
    return SampleSurface(*patch, 1, mapping, true);
}

ZozMesh* ZozGeometryConverter::TriangulateNurbsInternal(const ZozNurbs* nurbs)
{
    if (!nurbs || !ZozSceneCheckUtility::ValidateObjectData(nurbs))
        return nullptr;
    ZozWeightedMapping mapping(0, 0);
    // Factor 1 keeps the surface's own steps.
    return SampleSurface(*nurbs, 1, mapping, true);
}

// The factor multiplies the surface's steps in both directions. Returns false for a node without
// geometry, a geometry that is neither NURBS nor patch, or a surface that could not be sampled.
bool ZozGeometryConverter::AddTriangulatedMeshGeometry(ZozNode* node, int factor)
{
    if (!node || factor <= 0 || !node->GetGeometry())
        return false;
    ZozGeometry* surface = nullptr;
    ZozMesh* mesh = nullptr;
    ZozWeightedMapping mapping(0, 0);
    const ZozNodeAttribute::EType type = node->GetGeometry()->GetAttributeType();
    if (type == ZozNodeAttribute::eNurbs) {
        ZozNurbs* nurbs = node->GetNurbs();
        // Deformers are left out of the mesh here; the mapping goes to AddAlternateGeometry
        // together with the surface instead.
        if (nurbs && ZozSceneCheckUtility::ValidateObjectData(nurbs))
            mesh = SampleSurface(*nurbs, factor, mapping, false);
        surface = nurbs;
    } else if (type == ZozNodeAttribute::ePatch) {
        ZozPatch* patch = node->GetPatch();
        if (patch)
            mesh = SampleSurface(*patch, factor, mapping, false);
        surface = patch;
    }
    if (!mesh)
        return false;
    const bool ok = AddAlternateGeometry(node, surface, mesh, &mapping, true);
    // A mesh the node did not take belongs to nothing.
    if (node->GetNodeAttributeIndex(mesh) < 0)
        mesh->Destroy();
    return ok;
}

} // namespace zudavi
