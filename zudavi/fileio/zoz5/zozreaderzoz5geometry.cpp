// The geometry sub-records every mesh, NURBS and patch shares (materials, textures, links, shapes, extra texture
// layers) and the skin and cluster records: "Link" records in a geometry, "Deformer" objects in object sections.

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"

namespace zudavi {

namespace {

const char* const kZoz5ImportMaterial = "Import|AdvOptGrp|FileFormat|Zoz|Material";
const char* const kZoz5ImportTexture = "Import|AdvOptGrp|FileFormat|Zoz|Texture";
const char* const kZoz5ImportLink = "Import|AdvOptGrp|FileFormat|Zoz|Link";

// A ZOZ 5 link names its nodes with a class prefix, adds to the geometry's skin when it has one, and rebuilds
// the associate model from the affine matrices.
ZozLegacyLinkRules Zoz5LinkRules(ZozStatus& status, int points)
{
    ZozLegacyLinkRules rules;
    rules.mStripPrefix = true;
    rules.mReuseSkin = true;
    rules.mAffineAssociate = true;
    rules.mPointCount = points;
    rules.mStatus = &status;
    return rules;
}

} // namespace

bool ZozReaderZoz5::ReadGeometry(ZozGeometry& geometry)
{
    ReadGeometryMaterial(geometry);
    ReadGeometryTexture(geometry);
    ReadGeometryLinks(geometry);
    ReadGeometryShapes(geometry);
    ReadGeometryLayer(geometry);
    return true;
}

bool ZozReaderZoz5::ReadGeometryMaterial(ZozGeometry& geometry)
{
    ZozIO& io = *mIO;
    if (!GetImportBool(kZoz5ImportMaterial, true))
        return true;
    while (io.FieldReadBegin("Material")) {
        if (ZozSurfacePhong* material = ZozSurfacePhong::Create(&mManager, "")) {
            ReadSurfaceMaterial(*material);
            geometry.AM(material, 0, nullptr, true);
        }
        io.FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadGeometryTexture(ZozGeometry& /*geometry*/)
{
    ZozIO& io = *mIO;
    if (!GetImportBool(kZoz5ImportTexture, true))
        return true;
    while (io.FieldReadBegin("Texture")) {
        if (ZozFileTexture* texture = ZozFileTexture::Create(&mManager, "")) {
            ReadTexture(*texture);
            mModelTextures.Add(texture);
        }
        io.FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadGeometryLinks(ZozGeometry& geometry)
{
    if (!GetImportBool(kZoz5ImportLink, true))
        return true;
    mSkinsRead = true;
    return ZozReadLegacyGeometryLinks(*mIO, mManager, geometry,
                                      Zoz5LinkRules(mStatus, geometry.GetControlPointsCount()));
}

bool ZozReaderZoz5::ReadLink(ZozCluster& cluster)
{
    return ZozReadLegacyLink(*mIO, cluster, Zoz5LinkRules(mStatus, -1));
}

bool ZozReaderZoz5::ReadSkin(ZozSkin& skin)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    if (io.FieldReadI("MultiLayer", 0) != 0)
        skin.SetMultiLayer(true);
    ReadProperties(&skin);
    if (io.FieldReadBegin(ZozSkin::sDeformAccuracyWord)) {
        skin.SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
    return true;
}

bool ZozReaderZoz5::ReadCluster(ZozCluster& cluster)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    if (io.FieldReadI("MultiLayer", 0) != 0)
        cluster.SetMultiLayer(true);
    ReadProperties(&cluster);
    ZozReadClusterLinkMode(io, cluster);
    ZozReadClusterUserData(io, cluster);
    // The geometry comes later, from the connections: the indices cannot be checked against its points here.
    ZozReadLinkInfluences(io, cluster, ZozLegacyLinkRules());
    ZozReadClusterMatrices(io, cluster, false, ZozLegacyLinkRules());
    return true;
}

} // namespace zudavi
