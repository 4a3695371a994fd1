/*
 * Converts patches, NURBS and NURBS surfaces into one another, and exchanges the U and V
 * directions of the latter two. A patch is rebuilt directly with computed knots, while conversions
 * between the two NURBS classes go through a temporary copy, usually flipped, which ConvertNurbs
 * reads and the caller then destroys. Flipping works on that copy: its grid is transposed first,
 * then cluster indices and blend shape targets are brought into line with the new point order. The
 * in-place variants check the type of a node's geometry, convert it and hand the result to
 * PutInPlace, which swaps it in only if the conversion succeeded.
 */
#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/utilities/zozgeometryconverter.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi {

namespace {

// A grid whose point count is not U x V cannot be transposed without reading or writing outside it.
template <class T> bool ConvNurbsIsGrid(const T& surface)
{
    // Widening to 64 bits before multiplying keeps two large counts from overflowing int and
    // matching the point count by accident.
    return int64_t(surface.GetUCount()) * surface.GetVCount() == int64_t(surface.GetControlPointsCount());
}

// A null pointer or a count of zero or less gives an empty vector, which ConvNurbsPut in turn
// treats as nothing to write.
std::vector<double> ConvNurbsValues(const double* values, int count)
{
    return values && count > 0 ? std::vector<double>(values, values + count) : std::vector<double>();
}

void ConvNurbsPut(double* to, int count, const std::vector<double>& values)
{
    // Stops at the shorter of the two lengths, so entries of the destination beyond the supplied
    // values keep what they already held.
    for (int i = 0; to && i < count && i < int(values.size()); ++i)
        to[i] = values[size_t(i)];
}

// Exchanges the two directions of a copy in place. The copy's vectors were sized by its own formula when it was
// copied, so they are read with its counts, never the source's.
template <class T> bool ConvNurbsTranspose(T& copy)
{
    using EType = typename T::EType;
    // Everything the flip needs is read into locals here, because Reset below discards the copy's
    // state and the knots and points would otherwise be lost.
    const int nU = copy.GetUCount();
    const int nV = copy.GetVCount();
    const unsigned int uOrder = copy.GetUOrder();
    const unsigned int vOrder = copy.GetVOrder();
    const int uStep = copy.GetUStep();
    const int vStep = copy.GetVStep();
    const EType uType = copy.GetUType();
    const EType vType = copy.GetVType();
    const ZozGeometry::ESurfaceMode mode = copy.GetSurfaceMode();
    const bool flipUV = copy.GetApplyFlipUV();
    const bool flipLinks = copy.GetApplyFlipLinks();
    const std::vector<double> uKnots = ConvNurbsValues(copy.GetUKnotVector(), copy.GetUKnotCount());
    const std::vector<double> vKnots = ConvNurbsValues(copy.GetVKnotVector(), copy.GetVKnotCount());
    std::vector<int> uMultiplicity, vMultiplicity;
    bool flipNormals = false;
    // The two classes differ in what they offer: multiplicities are read for ZozNurbs only, the
    // normal flag for the surface only. The choice has to be made at compile time, since the
    // branch not taken would not compile for the other type.
    if constexpr (std::is_same_v<T, ZozNurbs>) {
        if (const int* m = copy.GetUMultiplicityVector())
            uMultiplicity.assign(m, m + nU);
        if (const int* m = copy.GetVMultiplicityVector())
            vMultiplicity.assign(m, m + nV);
    } else {
        flipNormals = copy.GetFlipNormals();
    }
    const ZozVector4* points = copy.GetControlPoints();
    const std::vector<ZozVector4> old(points, points + copy.GetControlPointsCount());

    copy.Reset();
    // From here each U value goes into the V slot and the reverse: a surface of order 4 by 2
    // becomes 2 by 4. The mode and the flags have no direction and return unchanged.
    copy.SetOrder(vOrder, uOrder);
    copy.SetStep(vStep, uStep);
    copy.SetSurfaceMode(mode);
    copy.SetApplyFlipUV(flipUV);
    copy.SetApplyFlipLinks(flipLinks);
    if constexpr (!std::is_same_v<T, ZozNurbs>)
        copy.SetFlipNormals(flipNormals);
    copy.InitControlPoints(nV, vType, nU, uType);
    // The copy loop below writes nU * nV points, so the new grid must have exactly the swapped
    // counts and the old number of points. On false the copy is left half rebuilt, and the callers
    // destroy it.
    if (copy.GetUCount() != nV || copy.GetVCount() != nU || copy.GetControlPointsCount() != int(old.size()))
        return false;
    // The old V knots now belong to U. The counts are asked of the rebuilt copy, so a vector whose
    // length changed is filled only as far as both sides reach.
    ConvNurbsPut(copy.GetUKnotVector(), copy.GetUKnotCount(), vKnots);
    ConvNurbsPut(copy.GetVKnotVector(), copy.GetVKnotCount(), uKnots);
    if constexpr (std::is_same_v<T, ZozNurbs>) {
        for (int i = 0; i < nV && i < int(vMultiplicity.size()); ++i)
            copy.GetUMultiplicityVector()[i] = vMultiplicity[size_t(i)];
        for (int i = 0; i < nU && i < int(uMultiplicity.size()); ++i)
            copy.GetVMultiplicityVector()[i] = uMultiplicity[size_t(i)];
    }
    // New point (j, i), in rows of nV, is old point (i, j) of rows of nU.
    ZozVector4* to = copy.GetControlPoints();
    // With nU = 3 and nV = 2, old point 4 is i = 1, j = 1 and lands at 1 * 2 + 1 = 3. Reading from
    // the saved vector matters, as an in-place exchange would overwrite points still to be moved.
    for (int i = 0; i < nU; ++i)
        for (int j = 0; j < nV; ++j)
            to[i * nV + j] = old[size_t(i + j * nU)];
    return true;
}

// Cluster indices follow the transposition; an index outside the grid names no point of it and keeps its value.
void ConvNurbsFlipLinks(ZozGeometry& geometry, int nU, int nV)
{
    // Only the first skin deformer is handled. The nU test also guards the division and remainder
    // below against zero.
    auto* skin = static_cast<ZozSkin*>(geometry.GetDeformer(0, ZozDeformer::eSkin));
    if (!skin || nU <= 0)
        return;
    // nU and nV are the counts from before the transposition, since the indices still refer to the
    // old layout.
    const int64_t total = int64_t(nU) * nV;
    for (int k = 0; k < skin->GetClusterCount(); ++k) {
        ZozCluster* cluster = skin->GetCluster(k);
        int* indices = cluster ? cluster->GetControlPointIndices() : nullptr;
        for (int i = 0; indices && i < cluster->GetControlPointIndicesCount(); ++i) {
            const int c = indices[i];
            // The column c % nU and the row c / nU trade places. For nU = 3 and nV = 2, index 4
            // becomes 1 + 2 * 1 = 3, the same slot ConvNurbsTranspose gives that point.
            if (c >= 0 && c < total)
                indices[i] = c / nU + nV * (c % nU);
        }
    }
}

// Walks blend shapes, their channels and the target shapes of each channel, skipping null entries
// at every level, so the visitor can take a reference.
template <class Visit> void ConvNurbsEachTarget(ZozGeometry& geometry, Visit visit)
{
    for (int d = 0; d < geometry.GetDeformerCount(ZozDeformer::eBlendShape); ++d) {
        auto* blendShape = static_cast<ZozBlendShape*>(geometry.GetDeformer(d, ZozDeformer::eBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            for (int t = 0; channel && t < channel->GetTargetShapeCount(); ++t)
                if (ZozShape* shape = channel->GetTargetShape(t))
                    visit(*shape);
        }
    }
}

// Looks among the objects the attribute is connected to and returns the first node, or null if no
// node uses it.
ZozNode* ConvNurbsFirstUser(ZozObject& attribute)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozNode::ClassId);
    if (attribute.mRootProperty.GetDstObjectCount(criteria) == 0)
        return nullptr;
    return static_cast<ZozNode*>(attribute.mRootProperty.GetDstObject(criteria, 0));
}

// The flip itself, on a copy already holding the source's data. Target shapes and the points move only when the
// directions are exchanged: a shape transposed under untouched points would no longer match them.
template <class T> bool ConvNurbsFlipCopy(const ZozGeometryConverter& converter, T& copy, bool swapUV, bool swapLinks)
{
    // Taken before the transposition, which swaps what GetUCount and GetVCount return; the cluster
    // indices need the old values.
    const int nU = copy.GetUCount();
    const int nV = copy.GetVCount();
    if (swapUV && !ConvNurbsTranspose(copy))
        return false;
    if (swapLinks)
        ConvNurbsFlipLinks(copy, nU, nV);
    // Here the counts are deliberately the new ones, because FlipControlPoints expects the row
    // length after the flip as its first argument.
    if (swapUV)
        ConvNurbsEachTarget(
            copy, [&](ZozShape& shape) { converter.FlipControlPoints(&shape, copy.GetUCount(), copy.GetVCount()); });
    return true;
}

// One direction's knots. Patterns too long for the vector are cut at its end and kept from going below 0, so a
// short vector still holds knots that never decrease.
void ConvNurbsKnots(double* knots, unsigned int count, int type)
{
    // A null vector or an unlisted type leaves the knots as they were.
    if (!knots || (type != ZozPatch::eBezier && type != ZozPatch::eBSpline && type != ZozPatch::eLinear))
        return;
    const double n = double(count);
    for (unsigned int i = 0; i < count; ++i) {
        const double at = double(i);
        double value = at;
        // Four equal knots at each end clamp the cubic, with steps of 1 between. A count of 8
        // gives 0 0 0 0 1 1 1 1, and 11 gives 0 0 0 0 1 2 3 4 4 4 4. B-spline knots keep the plain
        // index as value.
        if (type == ZozPatch::eBezier)
            value = i < 4 ? 0.0 : std::min(at - 3.0, n - 7.0);
        else if (type == ZozPatch::eLinear)
            value = std::min(std::max(at - 1.0, 0.0), n - 3.0);
        knots[i] = std::max(value, 0.0);
    }
}

} // namespace

void ComputeKnots(double* uKnots, unsigned int uCount, int uType, double* vKnots, unsigned int vCount, int vType)
{
    ConvNurbsKnots(uKnots, uCount, uType);
    ConvNurbsKnots(vKnots, vCount, vType);
}

// Transposes a point array whose new rows hold a points and whose old rows held b. The call does
// nothing when a * b differs from the point count, so a target shape that doesn't cover the full
// grid stays unchanged.
void ZozGeometryConverter::FlipControlPoints(ZozGeometryBase* geometry, int a, int b) const
{
    if (!geometry || a < 0 || b < 0 || int64_t(a) * b != int64_t(geometry->GetControlPointsCount()))
        return;
    ZozVector4* points = geometry->GetControlPoints();
    if (!points)
        return;
    const std::vector<ZozVector4> old(points, points + geometry->GetControlPointsCount());
    for (int i = 0; i < b; ++i)
        for (int k = 0; k < a; ++k)
            points[i * a + k] = old[size_t(i + k * b)];
}

// Swaps the first two coordinates of each point, mirroring the curve in the (u, v) plane; the
// other two components stay. Curves of another dimension aren't in parameter space and are left
// alone.
void ZozGeometryConverter::FlipNurbsCurve(ZozNurbsCurve* curve) const
{
    if (!curve || curve->GetDimension() != 2)
        return;
    ZozVector4* points = curve->GetControlPoints();
    for (int i = 0; points && i < curve->GetControlPointsCount(); ++i)
        std::swap(points[i][0], points[i][1]);
}

ZozNurbs* ZozGeometryConverter::FlipNurbs(ZozNurbs* source, bool swapUV, bool swapLinks)
{
    if (!source)
        return nullptr;
    // The grid test applies only when something is to be exchanged; with both flags false the
    // result is a plain nameless copy. The caller owns what is returned, and the source isn't
    // modified.
    if ((swapUV || swapLinks) && !ConvNurbsIsGrid(*source))
        return nullptr;
    ZozNurbs* copy = ZozNurbs::Create(mManager, "");
    if (!copy)
        return nullptr;
    copy->Copy(*source);
    // Copying takes the source's name along; the flipped NURBS is a nameless working copy.
    copy->SetName("");
    if (!ConvNurbsFlipCopy(*this, *copy, swapUV, swapLinks)) {
        copy->Destroy();
        return nullptr;
    }
    return copy;
}

// Unlike FlipNurbs, this keeps the source's name, checks the grid whatever the flags are, and
// connects the result to a node of the scene. It returns null if validation or the transposition
// fails.
ZozNurbsSurface* ZozGeometryConverter::FlipNurbsSurface(ZozNurbsSurface* source, bool swapUV, bool swapLinks)
{
    if (!source || !ZozSceneCheckUtility::ValidateObjectData(source) || !ConvNurbsIsGrid(*source))
        return nullptr;
    ZozNurbsSurface* copy = ZozNurbsSurface::Create(mManager, source->GetName());
    if (!copy)
        return nullptr;
    copy->Copy(*source);
    if (!ConvNurbsFlipCopy(*this, *copy, swapUV, swapLinks)) {
        copy->Destroy();
        return nullptr;
    }
    if (swapUV) {
        // Curves on the surface are drawn in its (u, v) parameters: they follow the exchange. A curve the copy
        // still shares with the source is the source's own and stays as it is.
        for (int i = 0; i < copy->GetCurveOnSurfaceCount(); ++i) {
            ZozNode* node = copy->GetCurveOnSurface(i);
            ZozNurbsCurve* curve = node ? node->GetNurbsCurve() : nullptr;
            bool shared = false;
            // Compares by curve pointer rather than by node, since two different nodes can refer
            // to the same curve.
            for (int k = 0; curve && k < source->GetCurveOnSurfaceCount(); ++k) {
                ZozNode* theirs = source->GetCurveOnSurface(k);
                shared = shared || (theirs && theirs->GetNurbsCurve() == curve);
            }
            if (curve && !shared && curve->GetControlPointsCount() > 0)
                FlipNurbsCurve(curve);
        }
    }
    // The copy joins the first node that uses the source, and the source isn't disconnected here.
    // A caller wanting only a temporary has to destroy the copy, as ConvertNurbsSurfaceToNurbs
    // does.
    if (ZozNode* user = ConvNurbsFirstUser(*source))
        user->mRootProperty.ConnectSrcObject(copy);
    return copy;
}

namespace {

// Order and NURBS type of one patch direction; false for a basis without a NURBS form.
bool ConvNurbsPatchDirection(int patchType, bool closed, unsigned int& order, int& type)
{
    // Order is degree plus one, so cubic bases give 4 and linear gives 2. A Bezier direction is
    // open even when the patch is closed, as its knots are clamped at both ends.
    switch (patchType) {
    case ZozPatch::eBezier:
        order = 4;
        type = ZozNurbs::eOpen;
        return true;
    case ZozPatch::eBSpline:
        order = 4;
        type = closed ? ZozNurbs::ePeriodic : ZozNurbs::eOpen;
        return true;
    case ZozPatch::eLinear:
        order = 2;
        type = closed ? ZozNurbs::eClosed : ZozNurbs::eOpen;
        return true;
    default:
        return false;
    }
}

template <class T> T* ConvNurbsFromPatch(ZozManager* manager, const ZozPatch* patch)
{
    using EType = typename T::EType;
    unsigned int uOrder = 0, vOrder = 0;
    int uType = 0, vType = 0;
    // Both directions are settled before anything is created, so an unsupported basis in either
    // one returns null with nothing to clean up.
    if (!patch || !ConvNurbsPatchDirection(patch->GetUType(), patch->GetUClosed(), uOrder, uType) ||
        !ConvNurbsPatchDirection(patch->GetVType(), patch->GetVClosed(), vOrder, vType))
        return nullptr;
    T* result = T::Create(manager, "");
    if (!result)
        return nullptr;
    result->CopyDeformers(patch);
    result->CopyLayers(patch);
    result->CopyPivot(patch);
    result->SetOrder(uOrder, vOrder);
    result->InitControlPoints(patch->GetUCount(), EType(uType), patch->GetVCount(), EType(vType));
    result->SetStep(patch->GetUStep(), patch->GetVStep());
    // The knot vectors are those InitControlPoints set up, so this must come after it; the
    // patterns are chosen by the patch's types, not by the NURBS types derived from them.
    ComputeKnots(result->GetUKnotVector(), unsigned(result->GetUKnotCount()), patch->GetUType(),
                 result->GetVKnotVector(), unsigned(result->GetVKnotCount()), patch->GetVType());
    // A patch read leniently may hold fewer or more points than its grid: no more than both hold is copied.
    const ZozVector4* from = patch->GetControlPoints();
    ZozVector4* to = result->GetControlPoints();
    const int count = std::min(patch->GetControlPointsCount(), result->GetControlPointsCount());
    for (int i = 0; from && to && i < count; ++i)
        to[i] = from[i];
    // Runs over the whole result, not just the copied points, so that points the patch didn't
    // supply also have weight 1. Equal weights make the surface non-rational.
    for (int i = 0; to && i < result->GetControlPointsCount(); ++i)
        to[i][3] = 1.0;
    return result;
}

void ConvNurbsUnitWeights(ZozGeometryBase& geometry)
{
    ZozVector4* points = geometry.GetControlPoints();
    for (int i = 0; points && i < geometry.GetControlPointsCount(); ++i)
        points[i][3] = 1.0;
}

} // namespace

ZozNurbs* ZozGeometryConverter::CreateNurbsFromPatch(ZozPatch* patch)
{
    return ConvNurbsFromPatch<ZozNurbs>(mManager, patch);
}

ZozNurbsSurface* ZozGeometryConverter::CreateNurbsSurfaceFromPatch(ZozPatch* patch)
{
    return ConvNurbsFromPatch<ZozNurbsSurface>(mManager, patch);
}

// Adds to CreateNurbsFromPatch a repair of weights in the blend shape targets, which that method
// leaves as they came with the deformers.
ZozNurbs* ZozGeometryConverter::ConvertPatchToNurbs(ZozPatch* patch)
{
    ZozNurbs* nurbs = CreateNurbsFromPatch(patch);
    if (nurbs)
        CheckForZeroWeightInShape(nurbs);
    return nurbs;
}

ZozNurbsSurface* ZozGeometryConverter::ConvertPatchToNurbsSurface(ZozPatch* patch)
{
    ZozNurbsSurface* surface = CreateNurbsSurfaceFromPatch(patch);
    if (surface)
        CheckForZeroWeightInShape(surface);
    return surface;
}

// Touches target shapes only, never the geometry's own points. Weights of zero or below become 1,
// and positive ones are kept.
void ZozGeometryConverter::CheckForZeroWeightInShape(ZozGeometry* geometry)
{
    if (!geometry)
        return;
    ConvNurbsEachTarget(*geometry, [](ZozShape& shape) {
        ZozVector4* points = shape.GetControlPoints();
        for (int i = 0; points && i < shape.GetControlPointsCount(); ++i)
            if (points[i][3] <= 0.0)
                points[i][3] = 1.0;
        for (int l = 0; l < shape.GetLayerCount(); ++l) {
            ZozLayerElementNormal* normals = shape.GetLayer(l) ? shape.GetLayer(l)->GetNormals() : nullptr;
            if (!normals)
                continue;
            ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
            for (int i = 0; i < direct.GetCount(); ++i) {
                // This is a local value, so a changed normal must be written back with SetAt.
                ZozVector4 normal = direct.GetAt(i);
                if (normal[3] <= 0.0) {
                    normal[3] = 1.0;
                    direct.SetAt(i, normal);
                }
            }
        }
    });
}

template <class Destination, class Source>
void ZozGeometryConverter::ConvertNurbs(Destination* destination, const Source* source)
{
    using EType = typename Destination::EType;
    if (!destination || !source)
        return;
    // Each class has its own EType, so the type travels as a number: 0 is periodic, 1 is closed
    // and anything else becomes open.
    auto type = [](int t) { return t == 0 ? EType::ePeriodic : t == 1 ? EType::eClosed : EType::eOpen; };
    destination->SetOrder(source->GetUOrder(), source->GetVOrder());
    // Sizes the destination's points and knots, so the copies below must follow it. They stop at
    // the shorter side if the two classes disagree on a length.
    destination->InitControlPoints(source->GetUCount(), type(source->GetUType()), source->GetVCount(),
                                   type(source->GetVType()));
    const ZozVector4* from = source->GetControlPoints();
    ZozVector4* to = destination->GetControlPoints();
    const int count = std::min(source->GetControlPointsCount(), destination->GetControlPointsCount());
    for (int i = 0; from && to && i < count; ++i)
        to[i] = from[i];
    ConvNurbsPut(destination->GetUKnotVector(), destination->GetUKnotCount(),
                 ConvNurbsValues(source->GetUKnotVector(), source->GetUKnotCount()));
    ConvNurbsPut(destination->GetVKnotVector(), destination->GetVKnotCount(),
                 ConvNurbsValues(source->GetVKnotVector(), source->GetVKnotCount()));
    destination->SetStep(source->GetUStep(), source->GetVStep());
    destination->SetApplyFlipLinks(source->GetApplyFlipLinks());
    destination->SetApplyFlipUV(source->GetApplyFlipUV());
    destination->CopyDeformers(source);
    destination->CopyLayers(source);
    destination->CopyPivot(source);
}

// The template's body lives in this source file, so these two instantiations are what other source
// files can link against.
template void ZozGeometryConverter::ConvertNurbs<ZozNurbs, ZozNurbsSurface>(ZozNurbs*, const ZozNurbsSurface*);
template void ZozGeometryConverter::ConvertNurbs<ZozNurbsSurface, ZozNurbs>(ZozNurbsSurface*, const ZozNurbs*);

ZozNurbs* ZozGeometryConverter::ConvertNurbsSurfaceToNurbs(ZozNurbsSurface* surface)
{
    if (!surface)
        return nullptr;
    // A surface that fails its flip has no NURBS form: null, not an empty NURBS a caller would put in its place.
    ZozNurbsSurface* flipped = surface->GetFlipNormals() ? nullptr : FlipNurbsSurface(surface, true, true);
    if (!surface->GetFlipNormals() && !flipped)
        return nullptr;
    ZozNurbs* nurbs = ZozNurbs::Create(mManager, surface->GetName());
    if (nurbs)
        ConvertNurbs(nurbs, flipped ? flipped : surface);
    // ConvertNurbs has finished reading by now. Destroying the copy here also removes it from the
    // node FlipNurbsSurface connected it to, and happens even when no NURBS could be created.
    if (flipped)
        flipped->Destroy();
    // Comes after ConvertNurbs, which copies the surface's weights along with its points; they are
    // all replaced by 1. The opposite conversion keeps its weights.
    if (nurbs)
        ConvNurbsUnitWeights(*nurbs);
    return nurbs;
}

ZozNurbsSurface* ZozGeometryConverter::ConvertNurbsToNurbsSurface(ZozNurbs* nurbs)
{
    // A null argument is covered here: FlipNurbs returns null for it, and the method leaves before
    // reading the name.
    ZozNurbs* flipped = FlipNurbs(nurbs, true, true);
    if (!flipped)
        return nullptr;
    // The name comes from the original because the flipped copy has none.
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mManager, nurbs->GetName());
    if (surface)
        ConvertNurbs(surface, flipped);
    flipped->Destroy();
    return surface;
}

// Returns false for a null node, a node without geometry, geometry that isn't a patch, or a failed
// conversion. The type test must precede the static_cast, which checks nothing itself. The other
// in-place methods follow the same pattern.
bool ZozGeometryConverter::ConvertPatchToNurbsInPlace(ZozNode* node)
{
    ZozGeometry* old = node ? node->GetGeometry() : nullptr;
    if (!old || old->GetAttributeType() != ZozNodeAttribute::ePatch)
        return false;
    return PutInPlace(node, old, ConvertPatchToNurbs(static_cast<ZozPatch*>(old)));
}

bool ZozGeometryConverter::ConvertPatchToNurbsSurfaceInPlace(ZozNode* node)
{
    ZozGeometry* old = node ? node->GetGeometry() : nullptr;
    if (!old || old->GetAttributeType() != ZozNodeAttribute::ePatch)
        return false;
    return PutInPlace(node, old, ConvertPatchToNurbsSurface(static_cast<ZozPatch*>(old)));
}

bool ZozGeometryConverter::ConvertNurbsToNurbsSurfaceInPlace(ZozNode* node)
{
    ZozGeometry* old = node ? node->GetGeometry() : nullptr;
    if (!old || old->GetAttributeType() != ZozNodeAttribute::eNurbs)
        return false;
    return PutInPlace(node, old, ConvertNurbsToNurbsSurface(static_cast<ZozNurbs*>(old)));
}

bool ZozGeometryConverter::ConvertNurbsSurfaceToNurbsInPlace(ZozNode* node)
{
    ZozGeometry* old = node ? node->GetGeometry() : nullptr;
    if (!old || old->GetAttributeType() != ZozNodeAttribute::eNurbsSurface)
        return false;
    return PutInPlace(node, old, ConvertNurbsSurfaceToNurbs(static_cast<ZozNurbsSurface*>(old)));
}

// Shared last step of the in-place conversions. A null result returns before the node is touched,
// so it keeps its old geometry.
bool ZozGeometryConverter::PutInPlace(ZozNode* node, ZozGeometry* old, ZozGeometry* converted)
{
    if (!converted)
        return false;
    // The shape curves are carried over while the old geometry is still the node's attribute; only
    // then is it replaced.
    CopyShapeCurves(node->GetScene(), old, converted);
    ReplaceNodeAttribute(node, converted);
    return true;
}

// Fills one entry of the table with a lambda that captures nothing and builds a converter for each
// call from the node's own manager. The success flag is dropped, so a caller has to look at the
// node's geometry to learn the outcome.
void ZozFillGeometryConverterSceneServices(ZozSceneServices& table)
{
    table.mConvertNurbsSurfaceToNurbsInPlace = [](ZozNode& node) {
        ZozGeometryConverter converter(node.GetZozManager());
        converter.ConvertNurbsSurfaceToNurbsInPlace(&node);
    };
}

} // namespace zudavi
