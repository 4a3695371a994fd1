// "Model", "GenericNode" and "NodeAttribute" record bodies of a ZOZ 7 read, and the main section's "Switcher"
// record. The legacy records a node or an attribute carries beside its property block are read first, so that
// the property block, read last, has the final word.

#include "zudavi/fileio/zoz7/zozreaderzoz7nodes.h"

#include <strings.h>

#include <cstring>

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/geometry/zozcachedeffect.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

namespace {

// Reads the three doubles of the named record into values when the record exists; false otherwise.
bool NodesRead3D(ZozIO& io, const char* name, double* values)
{
    if (!io.FieldReadBegin(name))
        return false;
    for (int i = 0; i < 3; ++i)
        values[i] = io.FieldReadD();
    io.FieldReadEnd();
    return true;
}

// ---- Nodes

void NodesReadShading(ZozIO& io, ZozNode& node)
{
    io.FieldReadC("Hidden");
    node.SetShadingMode(ZozNode::eHardShading);
    if (!io.FieldReadBegin("Shading"))
        return;
    switch (io.FieldReadCH()) {
    case 'F':
        node.SetShadingMode(ZozNode::eFlatShading);
        break;
    case 'T':
        node.SetShadingMode(ZozNode::eTextureShading);
        break;
    case 'U':
        node.SetShadingMode(ZozNode::eFullShading);
        break;
    case 'W':
        node.SetShadingMode(ZozNode::eWireFrame);
        break;
    case 'Y':
        node.SetShadingMode(ZozNode::eLightShading);
        break;
    default:
        break;
    }
    io.FieldReadEnd();
}

void NodesReadCullingType(ZozIO& io, ZozNode& node)
{
    // The word stays valid while the node's block is open: compared in place.
    const char* word = io.FieldReadC("Culling", "");
    ZozNode::ECullingType type = ZozNode::eCullingOff;
    if (strcasecmp(word, "CullingOnCCW") == 0)
        type = ZozNode::eCullingOnCCW;
    else if (strcasecmp(word, "CullingOnCW") == 0)
        type = ZozNode::eCullingOnCW;
    node.SetCullingMode(type);
}

void NodesReadTarget(ZozIO& io, ZozNode& node)
{
    double post[3] = {0.0, 0.0, 0.0};
    double up[3] = {0.0, 0.0, 0.0};
    NodesRead3D(io, "PostTargetRotation", post);
    NodesRead3D(io, "UpTargetRotation", up);
    node.SetPostTargetRotation(ZozVector4(post[0], post[1], post[2]));
    node.SetTargetUpVector(ZozVector4(up[0], up[1], up[2]));
}

} // namespace

bool ReadModel(ZozReaderZoz7_Impl& reader, ZozNode& node)
{
    ZozIO& io = *reader.mIO;
    // Files before this version kept an inherit type that the fix-ups correct once the tree is known.
    if (io.FieldReadI("Version", 100) <= 231)
        node.mInheritTypeNeedsFix = true;
    NodesReadShading(io, node);
    NodesReadCullingType(io, node);
    NodesReadTarget(io, node);
    reader.ReadPropertiesAndFlags(node);
    node.UpdatePivotsAndLimitsFromProperties();
    // The fix-ups walk the nodes of the file, in file order.
    reader.mNodeSet.Add(&node);
    return true;
}

bool ReadGenericNode(ZozReaderZoz7_Impl& reader, ZozGenericNode& node)
{
    reader.mIO->FieldReadI("Version", 100);
    return reader.ReadPropertiesAndFlags(node);
}

namespace {

// ---- Attribute kinds

void NodesReadNull(ZozIO& io, ZozNull& null)
{
    ZozReadRecordBlock(io, "Properties", [&] { null.Size.Set(io.FieldReadD("Size", null.Size.Get())); });
}

void NodesReadSkeletonProperties(ZozIO& io, ZozSkeleton& skeleton, bool withColor)
{
    ZozReadRecordBlock(io, "Properties", [&] {
        skeleton.Size.Set(io.FieldReadD("Size", skeleton.Size.Get()));
        double color[3];
        if (withColor && NodesRead3D(io, "Color", color))
            skeleton.SetLimbNodeColor(ZozColor(color[0], color[1], color[2], 1.0));
    });
}

void NodesReadSkeleton(ZozIO& io, ZozSkeleton& skeleton)
{
    switch (skeleton.GetSkeletonType()) {
    case ZozSkeleton::eRoot:
        NodesReadSkeletonProperties(io, skeleton, false);
        break;
    case ZozSkeleton::eLimb:
        skeleton.LimbLength.Set(io.FieldReadD("LimbLength", skeleton.LimbLength.Get()));
        NodesReadSkeletonProperties(io, skeleton, true);
        break;
    case ZozSkeleton::eLimbNode:
        // Older files kept a limb node's size at the top, in hundredths of the current unit.
        if (io.FieldGetInstanceCount("Properties") > 0)
            NodesReadSkeletonProperties(io, skeleton, true);
        else if (io.FieldGetInstanceCount("Size") > 0)
            skeleton.Size.Set(io.FieldReadD("Size", 0.0) * 100.0);
        break;
    case ZozSkeleton::eEffector:
        break;
    }
}

void NodesReadCamera(ZozIO& io, ZozCamera& camera)
{
    io.FieldReadI("Version", 0);
    double value[3];
    if (NodesRead3D(io, "Position", value))
        camera.Position.Set(ZozDouble3(value[0], value[1], value[2]));
    if (NodesRead3D(io, "Up", value))
        camera.UpVector.Set(ZozDouble3(value[0], value[1], value[2]));
    if (NodesRead3D(io, "LookAt", value))
        camera.InterestPosition.Set(ZozDouble3(value[0], value[1], value[2]));
    camera.ShowInfoOnMoving.Set(io.FieldReadB("ShowInfoOnMoving", true));
    camera.ShowAudio.Set(io.FieldReadB("ShowAudio", false));
    const double green[3] = {0.0, 1.0, 0.0};
    double audio[3];
    io.FieldRead3D("AudioColor", audio, green);
    camera.AudioColor.Set(ZozDouble3(audio[0], audio[1], audio[2]));
    camera.OrthoZoom.Set(io.FieldReadD("CameraOrthoZoom", 1.0));
}

void NodesReadSwitcher(ZozIO& io, ZozCameraSwitcher& switcher)
{
    switcher.SetDefaultCameraIndex(io.FieldReadI("CameraId", 0));
    switcher.ClearCameraNames();
    if (!io.FieldReadBegin("CameraIndexName"))
        return;
    while (io.FieldReadGetRemain() > 0)
        switcher.AddCameraName(ZozObject::StripPrefix(io.FieldReadS()).Buffer());
    io.FieldReadEnd();
}

// The colour of a file that kept it as "Channel" records: "Color" with the sub-channels "X", "Y" and "Z".
void NodesReadChannelColor(ZozIO& io, double* color)
{
    const int channels = io.FieldGetInstanceCount("Channel");
    for (int i = 0; i < channels; ++i) {
        if (!io.FieldReadBegin("Channel", i))
            break;
        if (ZozObject::StripPrefix(io.FieldReadS()) == "Color" && io.FieldReadBlockBegin()) {
            const int components = io.FieldGetInstanceCount("Channel");
            for (int j = 0; j < components; ++j) {
                if (!io.FieldReadBegin("Channel", j))
                    break;
                const ZozString axis = ZozObject::StripPrefix(io.FieldReadS());
                const int index = axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1;
                if (index >= 0 && io.FieldReadBlockBegin()) {
                    color[index] = io.FieldReadD("Default", color[index]);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadResetPosition();
}

// The effector's values, on properties that a clone of an older marker may lack.
void NodesReadIKEffector(ZozIO& io, ZozMarker& marker)
{
    struct IKValue
    {
        const char* mRecord;
        const char* const* mProperty;
        const ZozDataType* mType;
    };
    const IKValue kValues[] = {
        {"IKReachTranslation", &IKReachTranslation, &ZozIKReachTranslationDT},
        {"IKReachRotation", &IKReachRotation, &ZozIKReachRotationDT},
        {"IKPull", &IKPull, &ZozDoubleDT},
        {"IKPullHips", &IKPullHips, &ZozDoubleDT},
    };
    for (const IKValue& value : kValues) {
        bool found = false;
        ZozProperty property = ZozProperty::Create(&marker, *value.mType, *value.mProperty, "", true, &found);
        if (!property.IsValid())
            continue;
        if (!found)
            property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
        property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    }
    marker.SetDefaultIKReachTranslation(io.FieldReadD(kValues[0].mRecord, 0.0));
    marker.SetDefaultIKReachRotation(io.FieldReadD(kValues[1].mRecord, 0.0));
    marker.SetDefaultIKPull(io.FieldReadD(kValues[2].mRecord, 0.0));
    marker.SetDefaultIKPullHips(io.FieldReadD(kValues[3].mRecord, 0.0));
}

void NodesReadMarker(ZozIO& io, ZozMarker& marker)
{
    const ZozDouble3 current = marker.Color.Get();
    double color[3] = {current[0], current[1], current[2]};
    const bool properties = ZozReadRecordBlock(io, "Properties", [&] {
        marker.Look.Set(ZozMarker::ELook(io.FieldReadI("Look", int(marker.Look.Get()))));
        marker.Size.Set(io.FieldReadD("Size", marker.Size.Get()));
        NodesRead3D(io, "Color", color);
        double pivot[3];
        if (NodesRead3D(io, "IKPivot", pivot))
            marker.IKPivot.Set(ZozDouble3(pivot[0], pivot[1], pivot[2]));
        marker.ShowLabel.Set(io.FieldReadI("ShowLabel", marker.ShowLabel.Get() ? 1 : 0) != 0);
    });
    if (!properties && io.FieldGetInstanceCount("Properties") == 0)
        NodesReadChannelColor(io, color);
    marker.Color.Set(ZozDouble3(color[0], color[1], color[2]));
    if (marker.GetType() == ZozMarker::eEffectorIK)
        NodesReadIKEffector(io, marker);
}

// ---- The attribute class by subtype

enum class NodesKind {
    eNone,
    eNull,
    eCamera,
    eCameraStereo,
    eCameraSwitcher,
    eMarker,
    eSkeleton,
};

struct NodesPick
{
    ZozClassId mClassId;
    NodesKind mKind = NodesKind::eNone;
    int mSubType = 0;
};

// The subtypes that name their class outright. Each is compared whole, so their order decides nothing; the length
// turns most of them away before a byte is compared.
struct NodesWord
{
    template <std::size_t N>
    constexpr NodesWord(const char (&word)[N], const ZozClassId& classId, NodesKind kind, int subType)
        : mWord(word), mLength(N - 1), mClassId(&classId), mKind(kind), mSubType(subType)
    {
    }
    const char* mWord;
    std::size_t mLength;
    const ZozClassId* mClassId;
    NodesKind mKind;
    int mSubType;
};

const NodesWord kNodesWords[] = {
    {"LimbNode", ZozSkeleton::ClassId, NodesKind::eSkeleton, ZozSkeleton::eLimbNode},
    {"Limb", ZozSkeleton::ClassId, NodesKind::eSkeleton, ZozSkeleton::eLimb},
    {"Root", ZozSkeleton::ClassId, NodesKind::eSkeleton, ZozSkeleton::eRoot},
    {"Effector", ZozSkeleton::ClassId, NodesKind::eSkeleton, ZozSkeleton::eEffector},
    {"Null", ZozNull::ClassId, NodesKind::eNull, 0},
    {"Camera", ZozCamera::ClassId, NodesKind::eCamera, 0},
    {"CameraStereo", ZozCameraStereo::ClassId, NodesKind::eCameraStereo, 0},
    {"CameraSwitcher", ZozCameraSwitcher::ClassId, NodesKind::eCameraSwitcher, 0},
    {"Marker", ZozMarker::ClassId, NodesKind::eMarker, ZozMarker::eStandard},
    {"OpticalMarker", ZozMarker::ClassId, NodesKind::eMarker, ZozMarker::eOptical},
    {"IKEffector", ZozMarker::ClassId, NodesKind::eMarker, ZozMarker::eEffectorIK},
    {"FKEffector", ZozMarker::ClassId, NodesKind::eMarker, ZozMarker::eEffectorFK},
    {"Optical", ZozOpticalReference::ClassId, NodesKind::eNone, 0},
    {"CachedEffect", ZozCachedEffect::ClassId, NodesKind::eNone, 0},
    {"LodGroup", ZozLODGroup::ClassId, NodesKind::eNone, 0},
};

NodesPick NodesPickClass(ZozManager& manager, const ZozString& subtype)
{
    const char* word = subtype.Buffer();
    const std::size_t length = std::strlen(word);
    for (const NodesWord& known : kNodesWords) {
        if (known.mLength == length && std::memcmp(known.mWord, word, length) == 0)
            return {*known.mClassId, known.mKind, known.mSubType};
    }
    if (subtype == "Light") {
        ZozClassId definition = manager.FindClass("DOROLightDefinition");
        return {definition.IsValid() ? definition : ZozLight::ClassId};
    }
    return {CheckRuntimeClass(ZozNodeAttribute::ClassId, "NodeAttribute", word, manager)};
}

} // namespace

ZozObject* ReadNodeAttribute(ZozReaderZoz7_Impl& reader, const ZozString& subtype, const char* name, long long id,
                             ZozObject* reference)
{
    if (id == 0)
        return nullptr;
    const NodesPick pick = NodesPickClass(reader.mManager, subtype);
    ZozObject* object =
        reference ? CreateOrCloneReference(reader.mManager, name, reference, pick.mClassId, reader.mTemplateMap)
                  : nullptr;
    const bool made = !object;
    const bool madeSkeleton = made && pick.mKind == NodesKind::eSkeleton;
    // A runtime class makes objects of its base's type: made from the class id, they keep the runtime class. A
    // skeleton is built as its type at once, as SetSkeletonType below would leave it.
    if (madeSkeleton)
        object = ZozSkeleton::CreateAs(reader.mManager, name, ZozSkeleton::EType(pick.mSubType));
    else if (made && pick.mClassId.IsValid())
        object = reader.mManager.CreateNewObjectFromClassId(pick.mClassId, name);
    if (!object)
        return nullptr;
    // A registered light definition, or a class a file names, may make something that is no attribute; the
    // kinds read below must be of their own class.
    const ZozClassId& required = pick.mKind != NodesKind::eNone ? pick.mClassId
                                 : subtype == "Light"           ? ZozLight::ClassId
                                                                : ZozNodeAttribute::ClassId;
    if (!object->GetClassId().Is(required)) {
        if (object != reference)
            object->Destroy();
        return nullptr;
    }
    // A skeleton built as a root has its colour's savable flag overridden, which shields it from the template;
    // one built as its type is shielded here, as SetSkeletonType decides that flag below in either case.
    if (madeSkeleton)
        reader.mTemplateMap.MergeWithTemplate(object, static_cast<ZozSkeleton*>(object)->Color.GetPropertyHandle(),
                                              ZozPropertyFlags::eNotSavable);
    else if (made)
        reader.mTemplateMap.MergeWithTemplate(object);

    ZozIO& io = *reader.mIO;
    switch (pick.mKind) {
    case NodesKind::eNull:
        NodesReadNull(io, *static_cast<ZozNull*>(object));
        break;
    case NodesKind::eCamera:
        NodesReadCamera(io, *static_cast<ZozCamera*>(object));
        break;
    case NodesKind::eCameraStereo:
        ReadCameraStereo(reader, *static_cast<ZozCameraStereo*>(object));
        break;
    case NodesKind::eCameraSwitcher:
        NodesReadSwitcher(io, *static_cast<ZozCameraSwitcher*>(object));
        break;
    case NodesKind::eMarker: {
        auto& marker = *static_cast<ZozMarker*>(object);
        marker.SetType(ZozMarker::EType(pick.mSubType));
        NodesReadMarker(io, marker);
        break;
    }
    case NodesKind::eSkeleton: {
        auto& skeleton = *static_cast<ZozSkeleton*>(object);
        skeleton.SetSkeletonType(ZozSkeleton::EType(pick.mSubType));
        NodesReadSkeleton(io, skeleton);
        break;
    }
    case NodesKind::eNone:
        break;
    }
    reader.ReadPropertiesAndFlags(*object);
    // The precomputed file's names come from the property block.
    if (pick.mKind == NodesKind::eCameraStereo)
        ReadCameraStereoPrecomp(reader, *static_cast<ZozCameraStereo*>(object));
    return object;
}

bool ReadCameraStereo(ZozReaderZoz7_Impl& reader, ZozCameraStereo&)
{
    reader.mIO->FieldReadI("Version", 0);
    return true;
}

bool ReadCameraStereoPrecomp(ZozReaderZoz7_Impl& reader, ZozCameraStereo& camera)
{
    if (!reader.GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData", true))
        return true;
    ZozString fileName = camera.PrecompFileName.Get();
    ZozString relativeFileName = camera.RelativePrecompFileName.Get();
    ZozIO& io = *reader.mIO;
    if (fileName.IsEmpty() || relativeFileName.IsEmpty() || !io.FieldReadBegin("PrecompFileContent"))
        return true;
    const ZozString folder = reader.GetImportString("Import|IncludeGrp|EmbedTexture|ExtractFolder");
    const ZozString media = io.GetMediaDirectory(true, folder.IsEmpty() ? nullptr : folder.Buffer());
    // The record stream keeps the on-disk name to one component inside the media folder.
    bool created = false;
    const bool extracted = io.FieldReadEmbeddedFile(
        fileName, relativeFileName, media.IsEmpty() ? nullptr : media.Buffer(), &created, ZozCameraStereo::ClassId);
    io.FieldReadEnd();
    if (extracted) {
        camera.PrecompFileName.Set(fileName);
        camera.RelativePrecompFileName.Set(relativeFileName);
    }
    return extracted;
}

// Older files kept the scene's camera switcher in a record of the main section.
void ReadSceneCameraSwitcher(ZozReaderZoz7_Impl& reader, ZozScene& scene)
{
    ZozCameraSwitcher* switcher = scene.GetCameraSettings().GetCameraSwitcher();
    if (switcher)
        ZozReadRecordBlock(*reader.mIO, "Switcher", [&] { NodesReadSwitcher(*reader.mIO, *switcher); });
}

} // namespace zudavi
