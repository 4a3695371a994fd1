// Geometry bodies of ZOZ 6 files: "Geometry" records and the mesh, NURBS and patch attributes of "Model"
// blocks. Until their field readers are in, a "Geometry" record keeps its class and property block, and a
// geometry attribute of a "Model" block is not made (the node stays without attribute).

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"

namespace zudavi {

namespace {

// A "Model" block holds the node's property block, not the geometry's: nothing is read there.
bool Zoz6GeometryPropertiesOnly(ZozReaderZoz6_Impl& reader, ZozObject& geometry)
{
    if (reader.mModelNode)
        return false;
    reader.ReadPropertiesAndFlags(geometry);
    return true;
}

} // namespace

bool ZozReaderZoz6_Impl::ReadMesh(ZozMesh& mesh)
{
    return Zoz6GeometryPropertiesOnly(*this, mesh);
}

bool ZozReaderZoz6_Impl::ReadSubdiv(ZozSubDiv& subdiv)
{
    return Zoz6GeometryPropertiesOnly(*this, subdiv);
}

bool ZozReaderZoz6_Impl::ReadNurb(ZozNurbs& nurbs)
{
    return Zoz6GeometryPropertiesOnly(*this, nurbs);
}

bool ZozReaderZoz6_Impl::ReadNurbsSurface(ZozNurbsSurface& surface)
{
    return Zoz6GeometryPropertiesOnly(*this, surface);
}

bool ZozReaderZoz6_Impl::ReadPatch(ZozPatch& patch)
{
    return Zoz6GeometryPropertiesOnly(*this, patch);
}

bool ZozReaderZoz6_Impl::ReadNurbsCurve(ZozNurbsCurve& curve)
{
    return Zoz6GeometryPropertiesOnly(*this, curve);
}

bool ZozReaderZoz6_Impl::ReadTrimNurbsSurface(ZozTrimNurbsSurface& surface)
{
    return Zoz6GeometryPropertiesOnly(*this, surface);
}

bool ZozReaderZoz6_Impl::ReadBoundary(ZozBoundary& boundary)
{
    return Zoz6GeometryPropertiesOnly(*this, boundary);
}

} // namespace zudavi
