// Bytes shape a surface as a lenient read may leave it: a patch, a NURBS or a NURBS surface with counts, orders,
// types and steps, knots in any order, a point count that may differ from its grid, a skin whose cluster indices
// may lie outside it and target shapes of any size. The surface then goes through the flips, the conversions
// between surface kinds, the triangulation and the weighted mapping onto a mesh whose UV indices may point
// anywhere; every step must stay inside its arrays. Everything made here goes again at the end.
#include <cstdint>
#include <stdexcept>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace {

// One cursor over the input, passed by reference to every helper, so the order of the calls to
// Next() decides what each byte means. A draw added or removed in one helper shifts the meaning of
// all bytes after it, and a stored corpus then builds other surfaces.
struct SurfaceConvertBytes
{
    const uint8_t* mData;
    size_t mSize;
    // Stays at mSize once it gets there; from then on every drawn loop count is zero, so a short
    // input still builds a complete, mostly empty case.
    size_t mAt = 0;
    // Zero once the bytes run out.
    int Next() { return mAt < mSize ? mData[mAt++] : 0; }
};

void SurfaceConvertPoints(zudavi::ZozGeometryBase& geometry, int grid, SurfaceConvertBytes& bytes)
{
    // Mostly the grid's count, sometimes a few more or fewer.
    const int shift = bytes.Next() % 8;
    // Shifts 0 to 4 and 6 give the grid's count, 5 one fewer and 7 one more. With a grid of 12,
    // byte 13 gives shift 5 and so 11 points.
    const int count = shift < 5 ? grid : grid + shift - 6;
    // An empty grid with shift 5 would ask for -1 points, hence the clamp.
    geometry.InitControlPoints(count > 0 ? count : 0);
    // The bound is read back from the geometry, so the writes follow the array it reports and not
    // the count asked for. Points lie in rows of five whatever the grid is; a byte divisible by
    // three, which includes the zeros after the input's end, gives weight 0.
    for (int i = 0; i < geometry.GetControlPointsCount(); ++i)
        geometry.GetControlPoints()[i] =
            zudavi::ZozVector4(i % 5, i / 5, bytes.Next() % 4, bytes.Next() % 3 == 0 ? 0.0 : 1.0);
}

template <class T> void SurfaceConvertKnots(T& surface, SurfaceConvertBytes& bytes)
{
    double* knots[2] = {surface.GetUKnotVector(), surface.GetVKnotVector()};
    const int counts[2] = {surface.GetUKnotCount(), surface.GetVKnotCount()};
    const bool ordered = bytes.Next() % 4 != 0;
    for (int d = 0; d < 2; ++d) {
        double value = 0.0;
        for (int i = 0; knots[d] && i < counts[d]; ++i) {
            const int step = bytes.Next() % 3;
            // Ordered knots never decrease but may repeat; unordered ones are each -1, 0 or 1 on
            // their own. Steps 1, 0, 2 become 1, 1, 3 when ordered and 0, -1, 1 when not.
            value = ordered ? value + step : step - 1.0;
            knots[d][i] = value;
        }
    }
}

template <class T> T* SurfaceConvertNurbs(zudavi::ZozScene& scene, int uCount, int vCount, SurfaceConvertBytes& bytes)
{
    T* surface = T::Create(&scene, "surface");
    surface->SetOrder(unsigned(bytes.Next() % 6), unsigned(bytes.Next() % 6));
    surface->SetStep(bytes.Next() % 4, bytes.Next() % 4);
    surface->InitControlPoints(uCount, typename T::EType(bytes.Next() % 4), vCount,
                               typename T::EType(bytes.Next() % 4));
    // The knots come last because their arrays and counts are asked from the surface, which by now
    // has its order, grid and types.
    SurfaceConvertKnots(*surface, bytes);
    return surface;
}

void SurfaceConvertDeformers(zudavi::ZozScene& scene, zudavi::ZozGeometry& geometry, int grid,
                             SurfaceConvertBytes& bytes)
{
    if (bytes.Next() & 1) {
        zudavi::ZozSkin* skin = zudavi::ZozSkin::Create(&scene, "skin");
        // Zero clusters is a wanted case too: the skin is then attached empty.
        for (int k = bytes.Next() % 3; k > 0; --k) {
            zudavi::ZozCluster* cluster = zudavi::ZozCluster::Create(&scene, "cluster");
            cluster->SetLinkMode(zudavi::ZozCluster::ELinkMode(bytes.Next() % 3));
            // Indices run from -4 to 43 while the largest grid has 36 points, so both ends can
            // miss: byte 2 gives -2 and byte 47 gives 43. Weights go from 0 to 1 in quarters.
            for (int i = bytes.Next() % 6; i > 0; --i)
                cluster->AddControlPointIndex(bytes.Next() % 48 - 4, 0.25 * (bytes.Next() % 5));
            skin->AddCluster(cluster);
        }
        geometry.AddDeformer(skin);
    }
    if (bytes.Next() & 1) {
        zudavi::ZozBlendShape* blend = zudavi::ZozBlendShape::Create(&scene, "blend");
        zudavi::ZozBlendShapeChannel* channel = zudavi::ZozBlendShapeChannel::Create(&scene, "channel");
        blend->AddBlendShapeChannel(channel);
        geometry.AddDeformer(blend);
        for (int t = bytes.Next() % 3; t > 0; --t) {
            zudavi::ZozShape* shape = zudavi::ZozShape::Create(&scene, "shape");
            // The shape draws its own shift, so its point count can differ from the surface's by
            // up to two: one fewer here against one more there.
            SurfaceConvertPoints(*shape, grid, bytes);
            if (bytes.Next() & 1)
                shape->InitNormals(0);
            // Two targets in a channel share the same percentage, so they do not form a rising
            // sequence.
            channel->AddTargetShape(shape, 50.0);
        }
    }
}

// A mesh with a diffuse UV set whose indices and values come from the bytes.
zudavi::ZozMesh* SurfaceConvertMesh(zudavi::ZozScene& scene, SurfaceConvertBytes& bytes)
{
    zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(&scene, "mesh");
    const int points = bytes.Next() % 12;
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->GetControlPoints()[i] = zudavi::ZozVector4(i % 3, i / 3, 0, 1);
    zudavi::ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    if (uvs) {
        uvs->SetMappingMode(zudavi::ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(zudavi::ZozLayerElement::eIndexToDirect);
        // Up to nine values, with u from -0.5 to 1.5 and v from 0 to 2, so some lie outside the
        // unit square.
        for (int i = bytes.Next() % 10; i > 0; --i)
            uvs->GetDirectArray().Add(zudavi::ZozVector2(0.25 * (bytes.Next() % 9) - 0.5, 0.25 * (bytes.Next() % 9)));
    }
    for (int p = bytes.Next() % 6; p > 0; --p) {
        mesh->BeginPolygon();
        // A polygon gets zero to four corners, so empty ones and ones with too few corners for a
        // triangle occur. Point indices run from -2 to 13 against at most 11 points, UV indices
        // from -2 to 11 against at most nine values.
        for (int c = bytes.Next() % 5; c > 0; --c)
            mesh->AddPolygon(bytes.Next() % 16 - 2, bytes.Next() % 14 - 2);
        mesh->EndPolygon();
    }
    if (bytes.Next() & 1)
        mesh->InitNormals(0);
    return mesh;
}

void SurfaceConvertRun(zudavi::ZozManager& manager, zudavi::ZozScene& scene, SurfaceConvertBytes& bytes)
{
    using zudavi::ZozNurbs;
    using zudavi::ZozNurbsSurface;
    using zudavi::ZozPatch;
    zudavi::ZozGeometryConverter converter(&manager);
    const int kind = bytes.Next() % 3;
    // Counts from 0 to 6 in each direction: a zero makes the grid empty, and 6 by 6 gives the 36
    // points the cluster indices are scaled to.
    const int uCount = bytes.Next() % 7;
    const int vCount = bytes.Next() % 7;
    zudavi::ZozGeometry* geometry = nullptr;
    if (kind == 0) {
        ZozPatch* patch = ZozPatch::Create(&scene, "patch");
        patch->InitControlPoints(uCount, ZozPatch::EType(bytes.Next() % 6), vCount, ZozPatch::EType(bytes.Next() % 6));
        patch->SetStep(bytes.Next() % 4, bytes.Next() % 4);
        patch->SetClosed(bytes.Next() & 1, bytes.Next() & 1);
        geometry = patch;
    } else if (kind == 1) {
        geometry = SurfaceConvertNurbs<ZozNurbs>(scene, uCount, vCount, bytes);
    } else {
        ZozNurbsSurface* surface = SurfaceConvertNurbs<ZozNurbsSurface>(scene, uCount, vCount, bytes);
        surface->SetFlipNormals(bytes.Next() & 1);
        geometry = surface;
    }
    // The grid was already set with its types above; this second call resizes only the points,
    // which is how their number comes to disagree with the grid.
    SurfaceConvertPoints(*geometry, uCount * vCount, bytes);
    SurfaceConvertDeformers(scene, *geometry, uCount * vCount, bytes);
    zudavi::ZozNode* node = zudavi::ZozNode::Create(&scene, "node");
    node->SetNodeAttribute(geometry);
    zudavi::ZozMesh* mesh = SurfaceConvertMesh(scene, bytes);
    // One byte holds all remaining choices: bit 1 is the mapping's flag, 2 and 4 the flips, 8 and
    // 16 choose the node steps, and the top two bits give a number from 1 to 4. Thus 216 (128 + 64
    // + 16 + 8) adds triangulated geometry with 4, then triangulates the node's attribute.
    const int steps = bytes.Next();

    // Sized from the real point counts of both sides, not from uCount * vCount, which the surface
    // may not match.
    zudavi::ZozWeightedMapping mapping(geometry->GetControlPointsCount(), mesh->GetControlPointsCount());
    converter.ComputeGeometryControlPointsWeightedMapping(geometry, mesh, &mapping, steps & 1);
    if (kind == 0) {
        // The casts in this chain rely on kind still naming the class created above. Results are
        // not kept; the sweep at the end of each input collects the new objects.
        auto* patch = static_cast<ZozPatch*>(geometry);
        converter.ConvertPatchToNurbs(patch);
        converter.ConvertPatchToNurbsSurface(patch);
        converter.TriangulatePatchInternal(patch);
    } else if (kind == 1) {
        auto* nurbs = static_cast<ZozNurbs*>(geometry);
        converter.FlipNurbs(nurbs, steps & 2, steps & 4);
        converter.ConvertNurbsToNurbsSurface(nurbs);
        converter.TriangulateNurbsInternal(nurbs);
    } else {
        auto* surface = static_cast<ZozNurbsSurface*>(geometry);
        converter.FlipNurbsSurface(surface, steps & 2, steps & 4);
        converter.ConvertNurbsSurfaceToNurbs(surface);
    }
    // Steps on the node come last, since they may exchange its attribute; the geometry pointer is
    // not used from here on.
    if (steps & 8)
        converter.AddTriangulatedMeshGeometry(node, 1 + (steps >> 6));
    if (steps & 16) {
        // The attribute is fetched again from the node, because the step before may have changed
        // it.
        converter.Triangulate(node->GetNodeAttribute(), true, false);
    } else if (kind == 0) {
        converter.ConvertPatchToNurbsInPlace(node);
    } else if (kind == 1) {
        converter.ConvertNurbsToNurbsSurfaceInPlace(node);
    } else {
        converter.ConvertNurbsSurfaceToNurbsInPlace(node);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    // One scene for every input: making a scene is far dearer than the conversions under test.
    static zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "fuzz");
    // Taken once, on the first input, and after the scene exists, so the scene counts as part of
    // the baseline. Moved above the scene, it would let the sweep below destroy the scene that
    // later inputs reuse.
    static const int before = manager->GetObjectCount();
    SurfaceConvertBytes bytes{data, size};
    // Caught here and not outside, so that the sweep still runs after a conversion stopped
    // halfway.
    try {
        SurfaceConvertRun(*manager, *scene, bytes);
    } catch (const std::runtime_error&) {
        // A missing direct array is reported this way.
    }
    // Goes from the last object back to the baseline, and asks for the count anew each turn
    // because one destruction may take other objects along.
    while (manager->GetObjectCount() > before)
        manager->GetObject(manager->GetObjectCount() - 1)->Destroy(false);
    return 0;
}
