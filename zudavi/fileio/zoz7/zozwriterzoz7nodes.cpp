// "Model", "GenericNode" and "NodeAttribute" (or "Geometry") records of a ZOZ 7 write.

#include <sys/stat.h>

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7nurbs.h"
#include "zudavi/fileio/zozio.h"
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

namespace {

void Zoz7WriteTypeFlags(ZozIO& io, const ZozStringList& flags)
{
    io.FieldWriteBegin("TypeFlags");
    for (int i = 0; i < flags.GetCount(); ++i)
        io.FieldWriteS(flags.GetStringAt(i));
    io.FieldWriteEnd();
}

void Zoz7WriteNullTypeFlags(ZozIO& io)
{
    io.FieldWriteBegin("TypeFlags");
    io.FieldWriteS("Null");
    io.FieldWriteEnd();
}

// Only a regular file has content to embed: opening a FIFO would block the export, and a folder or a device
// has no content. An absolute name that does not exist leaves the relative one to the record stream.
bool Zoz7EmbeddableFile(const ZozString& fileName, const ZozString& relativeFileName)
{
    struct stat info;
    if (!fileName.IsEmpty() && ::stat(fileName.Buffer(), &info) == 0)
        return S_ISREG(info.st_mode);
    return !relativeFileName.IsEmpty() && ::stat(relativeFileName.Buffer(), &info) == 0 && S_ISREG(info.st_mode);
}

void Zoz7WriteVector(ZozIO& io, const char* name, const ZozDouble3& value)
{
    const double values[3] = {value[0], value[1], value[2]};
    io.FieldWrite3D(name, values);
}

} // namespace

// ---- Nodes

bool ZozWriterZoz7_Impl::WriteZozObject(ZozNode& node)
{
    const bool listed = WriteObjectHeaderAndReferenceIfAny(node, "Model", node.GetTypeName());
    (void)listed; // An unlisted reference keeps the three header values; the body follows either way.
    mIO->FieldWriteBlockBegin();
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
    node.UpdatePropertiesFromPivotsAndLimits();
    ProgressStep(node.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(node));
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeShading(ZozNode& node)
{
    static const char kShadingLetters[] = {0, 'W', 'F', 'Y', 'T', 'U'};
    const int mode = int(node.GetShadingMode());
    if (mode >= 1 && mode <= 5)
        mIO->FieldWriteCH("Shading", kShadingLetters[mode]);
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeCullingType(ZozNode& node)
{
    static const char* const kCullingWords[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
    const int type = int(node.GetCullingMode());
    mIO->FieldWriteC("Culling", kCullingWords[type >= 0 && type <= 2 ? type : 0]);
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozGenericNode& node)
{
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
    const char* typeName = unknown                                ? runtime.GetZozFileTypeName(false)
                           : runtime.Is(ZozGeometryBase::ClassId) ? "Geometry"
                                                                  : "NodeAttribute";
    // A built-in base class has no word of its own (a plain geometry or layer container): a record without a
    // name would take the next record's place in a text file, so it goes under its parent's word.
    if (!*typeName)
        typeName = runtime.GetZozFileTypeName(true);
    const char* subTypeName = unknown ? runtime.GetName() : attribute.GetTypeName();
    if (!BeginObjectRecord(attribute, typeName, subTypeName))
        return false;
    mIO->FieldWriteBlockBegin();
    ProgressStep(attribute.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(attribute));
    if (!unknown)
        WriteNodeAttribute(&attribute);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteNodeAttribute(ZozNodeAttribute* attribute)
{
    if (!attribute) {
        Zoz7WriteNullTypeFlags(*mIO);
        return true;
    }
    if (!attribute->GetObjectFlags(ZozObject::eSavable))
        return true;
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
        if (model())
            WriteCameraStereo(*static_cast<ZozCameraStereo*>(attribute));
        else
            Zoz7WriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eCameraSwitcher:
        if (model())
            WriteCameraSwitcher(*static_cast<ZozCameraSwitcher*>(attribute));
        else
            Zoz7WriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eLight:
        WriteLight(*static_cast<ZozLight*>(attribute));
        break;
    case ZozNodeAttribute::eMesh:
        if (model())
            WriteMesh(*static_cast<ZozMesh*>(attribute));
        else
            Zoz7WriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eShape:
        if (model())
            WriteShape(*static_cast<ZozShape*>(attribute));
        else
            Zoz7WriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eNurbs:
    case ZozNodeAttribute::ePatch:
    case ZozNodeAttribute::eNurbsCurve:
    case ZozNodeAttribute::eTrimNurbsSurface:
    case ZozNodeAttribute::eBoundary:
    case ZozNodeAttribute::eNurbsSurface:
    case ZozNodeAttribute::eLine:
        if (model())
            WriteCurvedGeometryBody(*this, *attribute);
        else
            Zoz7WriteNullTypeFlags(*mIO);
        break;
    case ZozNodeAttribute::eLODGroup:
    case ZozNodeAttribute::eCachedEffect:
        break;
    default:
        // The kinds without records of their own carry their header and properties only; without the Model
        // setting they are written as nulls.
        if (!model())
            Zoz7WriteNullTypeFlags(*mIO);
        break;
    }
    if (type != ZozNodeAttribute::eShape)
        attribute->ContentUnload();
    return true;
}

bool ZozWriterZoz7_Impl::WriteNull(ZozNull* null)
{
    if (!null) {
        Zoz7WriteNullTypeFlags(*mIO);
        return true;
    }
    Zoz7WriteTypeFlags(*mIO, null->GetTypeFlags());
    return true;
}

bool ZozWriterZoz7_Impl::WriteMarker(ZozNode& node)
{
    return WriteNodeType(node);
}

bool ZozWriterZoz7_Impl::WriteNodeType(ZozNode& node)
{
    Zoz7WriteTypeFlags(*mIO, node.GetTypeFlags());
    return true;
}

bool ZozWriterZoz7_Impl::WriteSkeleton(ZozSkeleton& skeleton)
{
    ZozNode* node = skeleton.GetNode();
    const int type = int(skeleton.GetSkeletonType());
    if (node && type >= ZozSkeleton::eRoot && type <= ZozSkeleton::eEffector)
        WriteNodeType(*node);
    return true;
}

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
    if (!node)
        return true;
    WriteNodeType(*node);
    mIO->FieldWriteI("GeometryVersion", 124);
    Zoz7WriteVector(*mIO, "Position", camera.Position.Get());
    Zoz7WriteVector(*mIO, "Up", camera.UpVector.Get());
    Zoz7WriteVector(*mIO, "LookAt", camera.InterestPosition.Get());
    mIO->FieldWriteB("ShowInfoOnMoving", camera.ShowInfoOnMoving.Get());
    mIO->FieldWriteB("ShowAudio", camera.ShowAudio.Get());
    Zoz7WriteVector(*mIO, "AudioColor", camera.AudioColor.Get());
    mIO->FieldWriteD("CameraOrthoZoom", camera.OrthoZoom.Get());
    return true;
}

bool ZozWriterZoz7_Impl::WriteCameraStereo(ZozCameraStereo& camera)
{
    ZozNode* node = camera.GetNode();
    if (!node)
        return true;
    WriteNodeType(*node);
    mIO->FieldWriteI("Version", 100);
    if (Setting("Export|AdvOptGrp|Zoz|EMBEDDED", false)) {
        const ZozString fileName = camera.PrecompFileName.Get();
        const ZozString relativeFileName = camera.RelativePrecompFileName.Get();
        if (Zoz7EmbeddableFile(fileName, relativeFileName)) {
            mIO->FieldWriteBegin("PrecompFileContent");
            mIO->FieldWriteEmbeddedFile(fileName, relativeFileName, ZozCameraStereo::ClassId);
            mIO->FieldWriteEnd();
        }
    }
    if (ZozCamera* left = camera.GetLeftCamera())
        WriteCamera(*left);
    if (ZozCamera* right = camera.GetRightCamera())
        WriteCamera(*right);
    return true;
}

bool ZozWriterZoz7_Impl::WriteCameraSwitcher(ZozCameraSwitcher& switcher)
{
    mIO->FieldWriteI("Version", 101);
    mIO->FieldWriteC("Name", "Model::Camera Switcher");
    mIO->FieldWriteI("CameraId", switcher.GetDefaultCameraIndex());
    mIO->FieldWriteI("CameraName", 100);
    mIO->FieldWriteBegin("CameraIndexName");
    for (int i = 0; i < switcher.GetCameraNameCount(); ++i)
        mIO->FieldWriteS(switcher.GetCameraName(unsigned(i)));
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteLight(ZozLight&)
{
    mIO->FieldWriteBegin("TypeFlags");
    mIO->FieldWriteS("Light");
    mIO->FieldWriteEnd();
    mIO->FieldWriteI("GeometryVersion", 124);
    return true;
}

} // namespace zudavi
