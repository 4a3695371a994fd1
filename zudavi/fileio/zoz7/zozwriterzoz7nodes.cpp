// "Model", "GenericNode" and "NodeAttribute" (or "Geometry") records of a ZOZ 7 write.

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7nurbs.h"
#include "zudavi/fileio/zozattributefieldswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozgeometrybase.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

// ---- Nodes

bool ZozWriterZoz7_Impl::WriteZozObject(ZozNode& node)
{
    const bool listed = WriteObjectHeaderAndReferenceIfAny(node, "Model", node.GetTypeName());
    (void)listed; // An unlisted reference keeps the three header values; the body follows either way.
    mIO->FieldWriteBlockBegin();
    // Runs even when the header call returned false, unlike in the other record writers here,
    // which stop at that point.
    WriteNodeParameters(node);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeParameters(ZozNode& node)
{
    WriteNodeVersion(node);
    WriteNodeProperties(node);
    WriteNodeShading(node);
    WriteNodeCullingType(node);
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeVersion(ZozNode&)
{
    mIO->FieldWriteI("Version", 232);
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeProperties(ZozNode& node)
{
    // Must come before the property write: it brings the properties up to date from the node's
    // pivots and limits, and without it older values would be written.
    node.UpdatePropertiesFromPivotsAndLimits();
    ProgressStep(node.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(node));
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeShading(ZozNode& node)
{
    // Indexed by the mode's number: 1 gives 'W' and 5 gives 'U'. Entry 0 only fills the place, as
    // the range test below never lets it be used.
    static const char kShadingLetters[] = {0, 'W', 'F', 'Y', 'T', 'U'};
    const int mode = int(node.GetShadingMode());
    // A mode outside 1 to 5 writes no "Shading" field and never reaches the array.
    if (mode >= 1 && mode <= 5)
        mIO->FieldWriteCH("Shading", kShadingLetters[mode]);
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeCullingType(ZozNode& node)
{
    static const char* const kCullingWords[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
    const int type = int(node.GetCullingMode());
    // This field is written in every case. Type 1 gives "CullingOnCCW", while a number outside the
    // table, such as 7, falls back to "CullingOff".
    mIO->FieldWriteC("Culling", kCullingWords[type >= 0 && type <= 2 ? type : 0]);
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozGenericNode& node)
{
    // Nothing has been opened here when this returns false, so there is no block to close.
    if (!BeginObjectRecord(node, "GenericNode", node.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    ProgressStep(node.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(node));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

// ---- Node attributes

bool ZozWriterZoz7_Impl::WriteZozObject(ZozNodeAttribute& attribute)
{
    const ZozClassId runtime = attribute.GetRuntimeClassId();
    const bool unknown = attribute.GetAttributeType() == ZozNodeAttribute::eUnknown;
    // Unknown kinds go under their class's own file type name. Known ones are sorted by the
    // runtime class: what derives from ZozGeometryBase is "Geometry", the rest "NodeAttribute".
    const char* typeName = unknown                                ? runtime.GetZozFileTypeName(false)
                           : runtime.Is(ZozGeometryBase::ClassId) ? "Geometry"
                                                                  : "NodeAttribute";
    // A built-in base class has no word of its own (a plain geometry or layer container): a record without a
    // name would take the next record's place in a text file, so it goes under its parent's word.
    if (!*typeName)
        typeName = runtime.GetZozFileTypeName(true);
    // An unknown kind has no type name to rely on, so its class name tells the reader what it was.
    const char* subTypeName = unknown ? runtime.GetName() : attribute.GetTypeName();
    if (!BeginObjectRecord(attribute, typeName, subTypeName))
        return false;
    mIO->FieldWriteBlockBegin();
    ProgressStep(attribute.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(attribute));
    // For an unknown kind the properties are the whole body; the others add the fields of their
    // kind.
    if (!unknown)
        WriteNodeAttribute(&attribute);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

// Picks the body writer by attribute type. The caller has already opened the record and written
// the properties; this adds fields inside the open block.
bool ZozWriterZoz7_Impl::WriteNodeAttribute(ZozNodeAttribute* attribute)
{
    if (!attribute) {
        ZozWriteNullTypeFlags(*mIO);
        return true;
    }
    // Returns before loading, so an attribute that is not savable adds no fields and its content
    // is left alone.
    if (!attribute->GetObjectFlags(ZozObject::eSavable))
        return true;
    // The writers below read the content itself, so it has to be loaded first.
    if (!attribute->ContentIsLoaded())
        attribute->ContentLoad();
    // Asked only by the kinds it decides: a settings look-up walks the settings tree by path.
    auto model = [this] { return Setting("Export|AdvOptGrp|Zoz|Model", true); };
    const ZozNodeAttribute::EType type = attribute->GetAttributeType();
    switch (type) {
    case ZozNodeAttribute::eUnknown:
        break;
    case ZozNodeAttribute::eNull:
        WriteNull(static_cast<ZozNull*>(attribute));
        break;
    case ZozNodeAttribute::eMarker:
        // The type flags of a marker come from its node; a marker without one adds nothing.
        if (ZozNode* node = attribute->GetNode())
            WriteMarker(*node);
        break;
    case ZozNodeAttribute::eSkeleton:
        WriteSkeleton(*static_cast<ZozSkeleton*>(attribute));
        break;
    case ZozNodeAttribute::eCamera:
        WriteCamera(*static_cast<ZozCamera*>(attribute));
        break;
    case ZozNodeAttribute::eCameraStereo:
        // From here on, kinds that ask for the Model setting write null type flags in place of
        // their data when it is off, so the record keeps a body.
        if (model())
            WriteCameraStereo(*static_cast<ZozCameraStereo*>(attribute));
        else
            ZozWriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eCameraSwitcher:
        if (model())
            WriteCameraSwitcher(*static_cast<ZozCameraSwitcher*>(attribute));
        else
            ZozWriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eLight:
        WriteLight(*static_cast<ZozLight*>(attribute));
        break;
    case ZozNodeAttribute::eMesh:
        if (model())
            WriteMesh(*static_cast<ZozMesh*>(attribute));
        else
            ZozWriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eShape:
        if (model())
            WriteShape(*static_cast<ZozShape*>(attribute));
        else
            ZozWriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eNurbs:
    case ZozNodeAttribute::ePatch:
    case ZozNodeAttribute::eNurbsCurve:
    case ZozNodeAttribute::eTrimNurbsSurface:
    case ZozNodeAttribute::eBoundary:
    case ZozNodeAttribute::eNurbsSurface:
    case ZozNodeAttribute::eLine:
        // All the curve and surface kinds share one function outside the class, which gets the
        // writer itself as its first argument.
        if (model())
            WriteCurvedGeometryBody(*this, *attribute);
        else
            ZozWriteNullTypeFlags(*mIO);
        break;
    // These kinds add nothing and do not ask for the setting: with Model off a mesh gets null type
    // flags, but an LOD group still gets none.
    case ZozNodeAttribute::eLODGroup:
    case ZozNodeAttribute::eCachedEffect:
        break;
    default:
        // The kinds without records of their own carry their header and properties only; without the Model
        // setting they are written as nulls.
        if (!model())
            ZozWriteNullTypeFlags(*mIO);
        break;
    }
    // Content is unloaded whether or not it was loaded above, so callers must not count on it
    // being in memory afterwards. Shapes are the exception and keep theirs.
    if (type != ZozNodeAttribute::eShape)
        attribute->ContentUnload();
    return true;
}

bool ZozWriterZoz7_Impl::WriteNull(ZozNull* null)
{
    // A null pointer is allowed and gives the same flags as a missing attribute.
    if (!null) {
        ZozWriteNullTypeFlags(*mIO);
        return true;
    }
    ZozWriteTypeFlags(*mIO, null->GetTypeFlags());
    return true;
}

bool ZozWriterZoz7_Impl::WriteMarker(ZozNode& node)
{
    return WriteNodeType(node);
}

bool ZozWriterZoz7_Impl::WriteNodeType(ZozNode& node)
{
    ZozWriteTypeFlags(*mIO, node.GetTypeFlags());
    return true;
}

bool ZozWriterZoz7_Impl::WriteSkeleton(ZozSkeleton& skeleton)
{
    ZozNode* node = skeleton.GetNode();
    const int type = int(skeleton.GetSkeletonType());
    // Needs both a node, which supplies the flags, and a type from eRoot to eEffector. Otherwise
    // nothing is written, and the result is still true.
    if (node && type >= ZozSkeleton::eRoot && type <= ZozSkeleton::eEffector)
        WriteNodeType(*node);
    return true;
}

// Writes the node's type flags without looking at the skeleton type. The limb, limb node and
// effector versions all forward to it, so a change here reaches them too.
bool ZozWriterZoz7_Impl::WriteSkeletonRoot(ZozSkeleton& skeleton)
{
    if (ZozNode* node = skeleton.GetNode())
        WriteNodeType(*node);
    return true;
}

bool ZozWriterZoz7_Impl::WriteSkeletonLimb(ZozSkeleton& skeleton)
{
    return WriteSkeletonRoot(skeleton);
}

bool ZozWriterZoz7_Impl::WriteSkeletonLimbNode(ZozSkeleton& skeleton)
{
    return WriteSkeletonRoot(skeleton);
}

bool ZozWriterZoz7_Impl::WriteSkeletonEffector(ZozSkeleton& skeleton)
{
    return WriteSkeletonRoot(skeleton);
}

bool ZozWriterZoz7_Impl::WriteCamera(ZozCamera& camera)
{
    ZozNode* node = camera.GetNode();
    // A camera that hangs on no node writes none of its fields, not just no type flags.
    if (!node)
        return true;
    WriteNodeType(*node);
    ZozWriteCameraFields(*mIO, camera);
    return true;
}

bool ZozWriterZoz7_Impl::WriteCameraStereo(ZozCameraStereo& camera)
{
    ZozNode* node = camera.GetNode();
    if (!node)
        return true;
    WriteNodeType(*node);
    mIO->FieldWriteI("Version", 100);
    // Comes after the version and before the two cameras, and only when media are to be embedded.
    if (Setting("Export|AdvOptGrp|Zoz|EMBEDDED", false))
        ZozWriteStereoPrecompFile(*mIO, camera);
    // Left goes before right, both into the record of the stereo camera. WriteCamera adds nothing
    // for one without a node, so either half can be absent.
    if (ZozCamera* left = camera.GetLeftCamera())
        WriteCamera(*left);
    if (ZozCamera* right = camera.GetRightCamera())
        WriteCamera(*right);
    return true;
}

bool ZozWriterZoz7_Impl::WriteCameraSwitcher(ZozCameraSwitcher& switcher)
{
    ZozWriteCameraSwitcherFields(*mIO, switcher);
    return true;
}

// The light is not used: the fields are written from the stream alone. What differs from light to
// light has to come from the properties written earlier in the record.
bool ZozWriterZoz7_Impl::WriteLight(ZozLight&)
{
    ZozWriteLightFields(*mIO);
    return true;
}

} // namespace zudavi
