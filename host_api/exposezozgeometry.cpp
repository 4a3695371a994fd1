#include "host_api/exposezozgeometry.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeblendshape.h"
#include "host_api/exposemesh.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;

namespace {

// Tested anew on every call, since the held pointer can become null during the handle's life when
// the mesh is forgotten.
bool GeometryPresent(const char* method, const ZozGeometry* geometry)
{
    if (geometry)
        return true;
    std::printf("Error: ExposeZozGeometry::%s _geometry is null\n", method);
    return false;
}

const char* const kGeometryPtrLine = "Error: ExposeZozGeometry::ExposeZozGeometry geometryPtr is null\n";

} // namespace

ExposeZozGeometry::ExposeZozGeometry(ExposeContext* scene, ZozGeometry* geometry)
    : ExposeBase(scene, eExposeGeometry), _geometry(scene, geometry, geometry)
{
    if (!geometry)
        std::printf("%s", kGeometryPtrLine);
}

ExposeZozGeometry::ExposeZozGeometry() : ExposeBase(nullptr, eExposeGeometry), _geometry(nullptr, nullptr, nullptr) {}

int ExposeZozGeometry::GetDeformerTypeCount(int type) const
{
    // The line names the method as the interface always has.
    if (!GeometryPresent("GetDeformerOfTypeCount", _geometry))
        return 0;
    return _geometry->GetDeformerCount(ZozDeformer::EDeformerType(type));
}

// Each successful call allocates a new handle, so asking twice for index 0 gives two handles on
// one deformer. Null has three causes: no geometry, no deformer at that index, or no scene; the
// last prints nothing.
ExposeBlendshape* ExposeZozGeometry::GetBlendshapeDeformer(int index)
{
    if (!GeometryPresent("GetBlendshapeDeformer", _geometry))
        return nullptr;
    ZozDeformer* deformer = _geometry->GetDeformer(index, ZozDeformer::eBlendShape);
    if (!deformer) {
        std::printf("Error: ExposeZozGeometry::GetBlendshapeDeformer blendshapeIndex returns null deformer\n");
        return nullptr;
    }
    // A handle that belongs to no scene handle could never be freed.
    if (!GetScene())
        return nullptr;
    return new ExposeBlendshape(GetScene(), deformer);
}

int ExposeZozGeometry::GetAttributeType() const
{
    if (!GeometryPresent("GetAttributeType", _geometry))
        return 1;
    return int(_geometry->GetAttributeType());
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without geometry.

namespace {

// Keeps the methods free of null handles: they need to test only the geometry they hold.
ExposeZozGeometry& GeometryHandle(ExposeZozGeometry* geometry)
{
    return ExposeLive(geometry) ? *geometry : ExposeStandIn<ExposeZozGeometry>();
}

} // namespace

// Each failing path prints the constructor's line once: here when the mesh handle or its scene is
// missing, in the constructor when the mesh handle holds no mesh.
ExposeZozGeometry* ExposeZozGeometry_New(ExposeMesh* mesh)
{
    mesh = ExposeLive(mesh);
    return TolvaneGuarded("ExposeZozGeometry_New", &ExposeStandIn<ExposeZozGeometry>(), [&] {
        // Without a mesh handle there is no scene handle to free the new one: the handle without geometry
        // stands in.
        if (!mesh) {
            std::printf("%s", kGeometryPtrLine);
            return &ExposeStandIn<ExposeZozGeometry>();
        }
        ZozMesh* geometry = mesh->GetLocalPointer();
        if (!mesh->GetScene()) {
            std::printf("%s", kGeometryPtrLine);
            return &ExposeStandIn<ExposeZozGeometry>();
        }
        // The ZozMesh pointer converts to a ZozGeometry pointer here, which needs the full
        // definition of both classes and so the zozmesh.h include.
        return new ExposeZozGeometry(mesh->GetScene(), geometry);
    });
}

int ExposeZozGeometry_GetDeformerTypeCount(ExposeZozGeometry* geometry, int type)
{
    return TolvaneGuarded("ExposeZozGeometry_GetDeformerTypeCount", 0,
                          [&] { return GeometryHandle(geometry).GetDeformerTypeCount(type); });
}

ExposeBlendshape* ExposeZozGeometry_GetBlendshapeDeformer(ExposeZozGeometry* geometry, int index)
{
    return TolvaneGuarded("ExposeZozGeometry_GetBlendshapeDeformer", static_cast<ExposeBlendshape*>(nullptr),
                          [&] { return GeometryHandle(geometry).GetBlendshapeDeformer(index); });
}

// The fallback 1 matches the method's answer without geometry, so the host sees the same value for
// both failures.
int ExposeZozGeometry_GetAttributeType(ExposeZozGeometry* geometry)
{
    return TolvaneGuarded("ExposeZozGeometry_GetAttributeType", 1,
                          [&] { return GeometryHandle(geometry).GetAttributeType(); });
}
