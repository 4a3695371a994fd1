// "Model" records (a node and, in the same block, the fields of its attribute) and "NodeAttribute" records of
// ZOZ 6 files: the node's display settings, its attribute made here, found among the objects read or taken
// from a reference, the node's properties and their hand-over to the attribute, and each attribute kind's fields.

#include <cstring>

#include "zudavi/fileio/ktypereadreferences.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadobjects.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozlodgroup.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozopticalreference.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

namespace {

// Import setting paths that ReadCameraStereoPrecomp looks up. The first gates the extraction of
// embedded content and is asked with true as its default; the second names the target folder, and
// an empty answer is passed on as no folder.
const char kZoz6NodesExtractEmbedded[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";
const char kZoz6NodesExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// Three doubles of a named record; false, leaving the values, when it is absent.
bool Zoz6NodesRead3(ZozIO& io, const char* name, double* values)
{
    if (!io.FieldReadBegin(name))
        return false;
    io.FieldRead3D(values);
    io.FieldReadEnd();
    return true;
}

ZozDouble3 Zoz6NodesDouble3(const double* values)
{
    return ZozDouble3(values[0], values[1], values[2]);
}

// The fourth component is fixed at 1.0. ReadCamera stores the last position through this function
// and ReadNode compares through it too, so only x, y and z can make two points differ.
ZozVector4 Zoz6NodesPoint(const ZozDouble3& value)
{
    return ZozVector4(value[0], value[1], value[2], 1.0);
}

// The compare is exact, without a tolerance: it asks whether a value was changed since it was
// stored, not whether two points are close.
bool Zoz6NodesSame(const ZozVector4& a, const ZozVector4& b)
{
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Makes an attribute of class T under the given name, from the reference when there is one, using
// the reader's manager and template map. The result can be null or the reference itself, so
// callers test for null, and whoever destroys a result first compares it with the reference.
template <typename T> T* Zoz6NodesMake(ZozReaderZoz6_Impl& reader, const ZozString& name, ZozObject* reference)
{
    return CreateOrCloneReference<T>(reader.mManager, name.Buffer(), reference, reader.mTemplateMap);
}

// The "Size" of a skeleton's "Properties" block and, for limbs, its colour; false when the block has no such
// record. A probe for the record would take it, and the next search would find only a further instance.
bool Zoz6NodesReadSkeletonProperties(ZozIO& io, ZozSkeleton& skeleton, bool withColor)
{
    if (!io.FieldReadBegin("Properties"))
        return false;
    if (io.FieldReadBlockBegin()) {
        if (io.FieldReadBegin("Size")) {
            skeleton.Size.Set(io.FieldReadD());
            io.FieldReadEnd();
        }
        double color[3] = {};
        if (withColor && Zoz6NodesRead3(io, "Color", color))
            skeleton.SetLimbNodeColor(ZozColor(color[0], color[1], color[2], 1.0));
        io.FieldReadBlockEnd();
    }
    // From here the answer is true even if the record held no block or no "Size".
    // ReadNodeAttribute then does not go on to the older "Size" in metres.
    io.FieldReadEnd();
    return true;
}

// SetNodeAttribute(attribute) for a non-null attribute, its answer left unused. A node whose root has no source
// holds no attribute to find or detach, so the join is the connection and, once the node counts an attribute, the
// default index: counted without the attributes' view when the attribute is the root's only source.
void Zoz6NodesJoinAttribute(ZozNode& node, ZozNodeAttribute& attribute)
{
    const ZozPropertyHandle root = node.mRootProperty.GetPropertyHandle();
    // The null filter counts sources of every kind. If there is even one, it might be an
    // attribute, so the full SetNodeAttribute does the work.
    if (root.GetSrcCount(nullptr) != 0) {
        node.SetNodeAttribute(&attribute);
        return;
    }
    // A refused connection leaves the node as it was, with the default index untouched.
    if (!node.mRootProperty.ConnectSrcObject(&attribute))
        return;
    // After the connection, a source count of 1 whose only entry is this attribute's root proves
    // that the node holds exactly one attribute. Index 0 is then right, and GetNodeAttributeCount
    // is not called.
    const bool alone =
        root.GetSrcCount(nullptr) == 1 && root.GetSrc(nullptr, 0) == attribute.mRootProperty.GetPropertyHandle();
    if (alone || node.GetNodeAttributeCount() > 0)
        node.DefaultAttributeIndex.Set(0);
}

// Node names, compared whole and case-sensitively, whose cameras get the view of their own fields
// back at the end of ReadNode.
const char* const kZoz6NodesProducers[] = {"Producer Perspective", "Producer Top",  "Producer Front", "Producer Back",
                                           "Producer Right",       "Producer Left", "Producer Bottom"};

} // namespace

// Reads one node in a fixed order: display settings, attribute, properties, pivots, then the
// hand-over of node rows to the attribute. The attribute has to exist with its fields read before
// the hand-over, because a matching row is meant to win over a field. The answer is true on every
// path, also for a node without an attribute.
bool ZozReaderZoz6_Impl::ReadNode(ZozNode& node, const ZozString& subtype, KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    // A file without the record counts as version 100 and is marked, as is 231; 232 is not. The
    // reader's own flag notes that at least one node was marked.
    if (io.FieldReadI("Version", 100) <= 231) {
        node.mInheritTypeNeedsFix = true;
        mInheritTypeMarked = true;
    }
    ReadNodeShading(node);
    ReadNodeCullingType(node);
    ReadNodeTarget(node);
    bool attributeRead = false;
    // The node is published in mModelNode only while its attribute is being read. The earlier
    // value is put back rather than cleared, so an enclosing read keeps its own node.
    ZozNode* outer = mModelNode;
    mModelNode = &node;
    // The answer is not needed: where it is false, attributeRead is false as well and the node
    // goes on without a new attribute. attributeRead stays true only for an attribute made by this
    // call, and the property read below is told so.
    ReadNodeAttribute(node, subtype, attributeRead, references);
    mModelNode = outer;
    ZozPropertyHandle nodeRoot = node.mRootProperty.GetPropertyHandle();
    ReadPropertiesAndFlags(node, attributeRead);
    // On a quiet node the update writes nothing on the node's page but QuaternionInterpolate's value (its other
    // setters reach the pivot records and the transform, and no one hears the write), which the name index is
    // told: the searches below keep its list of the node's descriptions without a check of every entry.
    const bool quiet = ZozNode::HearsNoSet(node);
    // The stamp has to be taken before the update, because NoteWritten receives it as the state of
    // the node's page before that one write. For a node that is not quiet it stays 0 and is not
    // used.
    const uint64_t pivotsFrom = quiet ? ZozPropertyNameIndex::StampOf(nodeRoot) : 0;
    node.UpdatePivotsAndLimitsFromProperties();
    if (quiet)
        mRowNames.NoteWritten(nodeRoot, node.QuaternionInterpolate.GetPropertyHandle().GetId(), pivotsFrom);

    // The node is asked, rather than the call above, so an attribute found among the objects
    // already read gets its values from the rows just as a new one does.
    ZozNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute)
        return true;
    // Node rows of the attribute's own names and types give the attribute its values.
    ZozPropertyHandle root = attribute->mRootProperty.GetPropertyHandle();
    // Walks all the attribute's properties and looks each one up on the node. For example, a node
    // row "Size" of the same type replaces the size that ReadNull took from the attribute's
    // fields.
    for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at)) {
        ZozProperty target(at);
        // The attribute's own name, not a copy: the search changes no name. A name without a path is found as
        // the rows were, through the index that already knows the node's pages.
        const char* name = target.GetNameAsCStr();
        const ZozPropertyNameIndex::Name plain = ZozPropertyNameIndex::MakeName(name);
        ZozProperty source(plain.mPlain ? mRowNames.Find(nodeRoot, plain) : nodeRoot.Find(name, true));
        // Both name and data type have to match. Where the node has no such row, or has one of
        // another type, the attribute keeps the value it already has.
        if (source.IsValid() && source.GetPropertyDataType() == target.GetPropertyDataType())
            target.CopyValue(source);
    }

    // This has to follow the copy above: the file names it works with are properties of the stereo
    // camera, and their values may have just arrived from the node's rows.
    if (io.IsBinary() && attribute->GetAttributeType() == ZozNodeAttribute::eCameraStereo)
        ReadCameraStereoPrecomp(static_cast<ZozCameraStereo&>(*attribute));

    // What GetCamera answers, from the attribute already in hand: nothing above changes which one is the node's.
    if (attribute->GetAttributeType() != ZozNodeAttribute::eCamera || !attribute->GetClassId().Is(ZozCamera::ClassId))
        return true;
    ZozCamera* camera = static_cast<ZozCamera*>(attribute);
    for (const char* producer : kZoz6NodesProducers) {
        if (std::strcmp(node.GetName(), producer) != 0)
            continue;
        // The last camera values were stored by ReadCamera before the properties were applied. If
        // a row has since moved the position, say from 0, 100, 300 to 0, 0, 0, then position, up
        // vector and interest are all set back. Only the position is compared, so with an equal
        // position the other two stay as the rows left them.
        if (!Zoz6NodesSame(Zoz6NodesPoint(camera->Position.Get()), mLastCameraPosition)) {
            camera->Position.Set(ZozDouble3(mLastCameraPosition[0], mLastCameraPosition[1], mLastCameraPosition[2]));
            camera->UpVector.Set(ZozDouble3(mLastCameraUp[0], mLastCameraUp[1], mLastCameraUp[2]));
            camera->InterestPosition.Set(ZozDouble3(mLastCameraLookAt[0], mLastCameraLookAt[1], mLastCameraLookAt[2]));
        }
        break;
    }
    return true;
}

void ZozReaderZoz6_Impl::ReadNodeShading(ZozNode& node)
{
    ZozIO& io = *mIO;
    io.FieldReadS("Hidden", "");
    // Hard shading is the answer for an absent record and for a letter not listed below. The
    // letters are case-sensitive, so 'w' gives hard shading, not wire frame.
    ZozNode::EShadingMode mode = ZozNode::eHardShading;
    if (io.FieldReadBegin("Shading")) {
        switch (io.FieldReadCH()) {
        case 'W':
            mode = ZozNode::eWireFrame;
            break;
        case 'F':
            mode = ZozNode::eFlatShading;
            break;
        case 'Y':
            mode = ZozNode::eLightShading;
            break;
        case 'T':
            mode = ZozNode::eTextureShading;
            break;
        case 'U':
            mode = ZozNode::eFullShading;
            break;
        default:
            break;
        }
        io.FieldReadEnd();
    }
    node.SetShadingMode(mode);
}

void ZozReaderZoz6_Impl::ReadNodeCullingType(ZozNode& node)
{
    // The word is compared where the stream keeps it: nothing is read before the compares.
    const char* culling = mIO->FieldReadS("Culling", "");
    // Only the two exact words turn culling on; an absent record or another word leaves it off.
    ZozNode::ECullingType type = ZozNode::eCullingOff;
    if (culling && std::strcmp(culling, "CullingOnCCW") == 0)
        type = ZozNode::eCullingOnCCW;
    else if (culling && std::strcmp(culling, "CullingOnCW") == 0)
        type = ZozNode::eCullingOnCW;
    node.SetCullingMode(type);
}

void ZozReaderZoz6_Impl::ReadNodeTarget(ZozNode& node)
{
    // Both vectors start at zero and are set on the node whatever is found, so an absent record
    // gives zeros instead of keeping what the node had.
    double rotation[3] = {};
    double up[3] = {};
    Zoz6NodesRead3(*mIO, "PostTargetRotation", rotation);
    Zoz6NodesRead3(*mIO, "UpTargetRotation", up);
    node.SetPostTargetRotation(ZozVector4(rotation[0], rotation[1], rotation[2]));
    node.SetTargetUpVector(ZozVector4(up[0], up[1], up[2]));
}

// Chooses where the node's attribute comes from. A name without a reference is first sought among
// the mapped objects, so that several nodes can share one attribute. A name with a reference
// resolves that reference to build from. In the remaining cases, also when the sought name is not
// mapped, a new attribute is made from the subtype.
bool ZozReaderZoz6_Impl::ReadNodeAttribute(ZozNode& node, const ZozString& subtype, bool& attributeRead,
                                           KTypeReadReferences& references)
{
    ZozIO& io = *mIO;
    attributeRead = true;
    ZozString referenceName(io.FieldReadS("NodeAttributeRefTo", ""));
    ZozString attributeName(io.FieldReadS("NodeAttributeName", ""));
    ZozObject* reference = nullptr;
    if (!attributeName.IsEmpty()) {
        if (referenceName.IsEmpty()) {
            if (ZozObject* found = FindMapped(attributeName.Buffer())) {
                // A shared attribute was not made by this call, so the caller must not treat it as
                // new. This is set before the class check so that it also holds when the mapped
                // object is not an attribute and is refused.
                attributeRead = false;
                if (!found->GetClassId().Is(ZozNodeAttribute::ClassId))
                    return false;
                node.SetNodeAttribute(static_cast<ZozNodeAttribute*>(found));
                return true;
            }
        } else {
            reference = ResolveReference(referenceName.Buffer(), references);
        }
    }
    // Two forms of the name are passed on: the one without its prefix becomes the object's name,
    // the full one is the key under which it is mapped.
    ZozString name(ZozObject::NameAfterPrefix(attributeName.Buffer()));
    ZozNodeAttribute* attribute = ReadNodeAttribute(subtype, name, attributeName, reference);
    // An unknown subtype, or an attribute that could not be made, is no failure: the node simply
    // has none.
    if (!attribute) {
        attributeRead = false;
        return true;
    }
    Zoz6NodesJoinAttribute(node, *attribute);
    return true;
}

// Makes the attribute that the subtype names and reads its fields. The subtypes are compared
// exactly, and one not in the chain gives null. The small functions below store into result what
// was made, so a kind that fails leaves it null and nothing is mapped.
ZozNodeAttribute* ZozReaderZoz6_Impl::ReadNodeAttribute(const ZozString& subtype, const ZozString& name,
                                                        const ZozString& fullName, ZozObject* reference)
{
    ZozIO& io = *mIO;
    ZozNodeAttribute* result = nullptr;
    // The type is set before ReadMarker runs, because ReadMarker reads the reach fields only for a
    // marker whose type is already the IK effector.
    auto marker = [&](ZozMarker::EType type) {
        if (ZozMarker* made = Zoz6NodesMake<ZozMarker>(*this, name, reference)) {
            made->SetType(type);
            ReadMarker(*made);
            result = made;
        }
    };
    // The result is stored at once, and the skeleton is also returned so that the caller can read
    // the fields that belong to its own kind.
    auto skeleton = [&](ZozSkeleton::EType type) -> ZozSkeleton* {
        ZozSkeleton* made = Zoz6NodesMake<ZozSkeleton>(*this, name, reference);
        if (made)
            made->SetSkeletonType(type);
        result = made;
        return made;
    };
    // A geometry reader's false destroys what it was given.
    auto geometry = [&](auto* made, auto read) {
        if (!made)
            return;
        // ReadMesh, for one, answers false when its polygon record is refused. The object is then
        // destroyed unless it is the reference itself, which this call did not create, and the
        // node is left without an attribute.
        if ((this->*read)(*made))
            result = made;
        else if (made != reference)
            made->Destroy(false);
    };
    if (subtype == "LodGroup") {
        result = Zoz6NodesMake<ZozLODGroup>(*this, name, reference);
    } else if (subtype == "Null") {
        if (ZozNull* made = Zoz6NodesMake<ZozNull>(*this, name, reference)) {
            ReadNull(*made);
            result = made;
        }
    } else if (subtype == "Marker") {
        marker(ZozMarker::eStandard);
    } else if (subtype == "OpticalMarker") {
        marker(ZozMarker::eOptical);
    } else if (subtype == "IKEffector") {
        marker(ZozMarker::eEffectorIK);
    } else if (subtype == "FKEffector") {
        marker(ZozMarker::eEffectorFK);
    } else if (subtype == "Root") {
        if (ZozSkeleton* made = skeleton(ZozSkeleton::eRoot))
            Zoz6NodesReadSkeletonProperties(io, *made, false);
    } else if (subtype == "Limb" || subtype == "LimbNode") {
        const bool limb = subtype == "Limb";
        if (ZozSkeleton* made = skeleton(limb ? ZozSkeleton::eLimb : ZozSkeleton::eLimbNode)) {
            if (limb && io.FieldReadBegin("LimbLength")) {
                made->LimbLength.Set(io.FieldReadD());
                io.FieldReadEnd();
            }
            // Older files kept a limb node's size in metres, outside any "Properties" block.
            if (!Zoz6NodesReadSkeletonProperties(io, *made, true) && !limb && io.FieldReadBegin("Size")) {
                // A stored 0.05 becomes 5.0. A "Size" inside "Properties" is taken unscaled, and
                // this branch is reached only for a limb node without that block.
                made->Size.Set(io.FieldReadD() * 100.0);
                io.FieldReadEnd();
            }
        }
    } else if (subtype == "Effector") {
        skeleton(ZozSkeleton::eEffector);
    } else if (subtype == "Nurb") {
        geometry(Zoz6NodesMake<ZozNurbs>(*this, name, reference), &ZozReaderZoz6_Impl::ReadNurb);
    } else if (subtype == "Patch") {
        geometry(Zoz6NodesMake<ZozPatch>(*this, name, reference), &ZozReaderZoz6_Impl::ReadPatch);
    } else if (subtype == "Mesh") {
        geometry(Zoz6NodesMake<ZozMesh>(*this, name, reference), &ZozReaderZoz6_Impl::ReadMesh);
    } else if (subtype == "Light") {
        // If the manager knows a class of this name, the light is made from it, otherwise from
        // ZozLight.
        ZozClassId definition = mManager.FindClass("DOROLightDefinition");
        ZozObject* made = definition.IsValid()
                              ? CreateOrCloneReference(mManager, name.Buffer(), reference, definition, mTemplateMap)
                              : Zoz6NodesMake<ZozLight>(*this, name, reference);
        // The class found by name need not be a light, so the cast waits for this check. An object
        // of another class is destroyed, unless it is the reference, and the result stays null.
        if (made && made->GetClassId().Is(ZozLight::ClassId)) {
            ReadLight(static_cast<ZozLight&>(*made));
            result = static_cast<ZozLight*>(made);
        } else if (made && made != reference) {
            made->Destroy(false);
        }
    } else if (subtype == "Camera") {
        if (ZozCamera* made = Zoz6NodesMake<ZozCamera>(*this, name, reference)) {
            ReadCamera(*made);
            result = made;
        }
    } else if (subtype == "CameraStereo") {
        if (ZozCameraStereo* made = Zoz6NodesMake<ZozCameraStereo>(*this, name, reference)) {
            ReadCameraStereo(*made);
            result = made;
        }
    } else if (subtype == "CameraSwitcher") {
        if (ZozCameraSwitcher* made = Zoz6NodesMake<ZozCameraSwitcher>(*this, name, reference)) {
            ReadCameraSwitcher(*made);
            result = made;
        }
    } else if (subtype == "Optical") {
        result = Zoz6NodesMake<ZozOpticalReference>(*this, name, reference);
    }
    // Mapping under the full name is what lets a later node that gives only this name find and
    // share the attribute. An attribute without a name cannot be shared this way.
    if (result && !fullName.IsEmpty())
        MapObject(fullName, result);
    return result;
}

bool ZozReaderZoz6_Impl::ReadNull(ZozNull& null)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Properties"))
        return true;
    // Only a block that did open is closed, while the record around it is closed either way.
    // Without this pairing the stream would stand at the wrong level for the fields that follow.
    if (io.FieldReadBlockBegin()) {
        if (io.FieldReadBegin("Size")) {
            null.Size.Set(io.FieldReadD());
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz6_Impl::ReadMarker(ZozMarker& marker)
{
    ZozIO& io = *mIO;
    // The colour is written back at the end whatever was found, so it starts from the marker's
    // own. An absent record, or a single absent channel, thus keeps the present value.
    ZozDouble3 current = marker.Color.Get();
    double color[3] = {current[0], current[1], current[2]};
    if (io.FieldReadBegin("Properties")) {
        if (io.FieldReadBlockBegin()) {
            marker.Look.Set(ZozMarker::ELook(io.FieldReadI("Look", int(marker.Look.Get()))));
            marker.Size.Set(io.FieldReadD("Size", marker.Size.Get()));
            Zoz6NodesRead3(io, "Color", color);
            double pivot[3] = {};
            if (Zoz6NodesRead3(io, "IKPivot", pivot))
                marker.IKPivot.Set(Zoz6NodesDouble3(pivot));
            marker.ShowLabel.Set(io.FieldReadI("ShowLabel", marker.ShowLabel.Get() ? 1 : 0) != 0);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    } else {
        // Older files: the colour's channels.
        for (int i = 0, count = io.FieldGetInstanceCount("Channel"); i < count; ++i) {
            if (!io.FieldReadBegin("Channel", i))
                break;
            const bool isColor = std::strcmp(ZozObject::NameAfterPrefix(io.FieldReadS()), "Color") == 0;
            if (isColor && io.FieldReadBlockBegin()) {
                for (int k = 0, channels = io.FieldGetInstanceCount("Channel"); k < channels; ++k) {
                    if (!io.FieldReadBegin("Channel", k))
                        break;
                    const char* component = ZozObject::NameAfterPrefix(io.FieldReadS());
                    // The component name gives the index into the colour: a channel "Y" with a
                    // "Default" of 0.5 sets color[1] and leaves the other two. Other names give -1
                    // and are skipped.
                    const int at = std::strcmp(component, "X") == 0   ? 0
                                   : std::strcmp(component, "Y") == 0 ? 1
                                   : std::strcmp(component, "Z") == 0 ? 2
                                                                      : -1;
                    if (at >= 0 && io.FieldReadBlockBegin()) {
                        color[at] = io.FieldReadD("Default", color[at]);
                        io.FieldReadBlockEnd();
                    }
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
            // The first colour channel is enough. The loop ends only after its record is closed,
            // so the stream is back at the level where it began.
            if (isColor)
                break;
        }
        // The walk above picked records by instance, so the position is reset before the reach
        // fields below are looked up by name.
        io.FieldReadResetPosition();
    }
    marker.Color.Set(Zoz6NodesDouble3(color));
    if (marker.GetType() == ZozMarker::eEffectorIK) {
        marker.SetDefaultIKReachTranslation(io.FieldReadD("IKReachTranslation", 0.0));
        marker.SetDefaultIKReachRotation(io.FieldReadD("IKReachRotation", 0.0));
        const std::pair<const char*, const ZozDataType*> kReach[] = {{IKReachTranslation, &ZozIKReachTranslationDT},
                                                                     {IKReachRotation, &ZozIKReachRotationDT}};
        for (const auto& reach : kReach) {
            // A marker that already has the property, for instance through its reference, keeps
            // it. Without this check it would get a second one of the same name.
            ZozProperty existing(marker.mRootProperty.GetPropertyHandle().Find(reach.first, true));
            if (existing.IsValid())
                continue;
            ZozProperty made = ZozProperty::Create(&marker, *reach.second, reach.first, "", true);
            if (made.IsValid())
                made.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        }
    }
    return true;
}

bool ZozReaderZoz6_Impl::ReadLight(ZozLight& light)
{
    ZozIO& io = *mIO;
    // Only versions from 202 on take these values from fields; 201 and an absent record, counted
    // as 0, leave the light's values alone. Once inside, an absent "Intensity", "ConeAngle" or
    // "Fog" is set to 0.0, while an absent "Color" changes nothing.
    if (io.FieldReadI("LightTypeVersion", 0) > 201) {
        double color[3] = {};
        if (Zoz6NodesRead3(io, "Color", color))
            light.Color.Set(Zoz6NodesDouble3(color));
        light.Intensity.Set(io.FieldReadD("Intensity", 0.0));
        light.OuterAngle.Set(io.FieldReadD("ConeAngle", 0.0));
        light.Fog.Set(io.FieldReadD("Fog", 0.0));
    }
    // Type and casting are read for every version, with type 0 and casting on when absent.
    light.LightType.Set(ZozLight::EType(io.FieldReadI("LightType", 0)));
    light.CastLight.Set(io.FieldReadB("CastLight", true));
    return true;
}

bool ZozReaderZoz6_Impl::ReadCamera(ZozCamera& camera)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 0);
    double values[3] = {};
    if (Zoz6NodesRead3(io, "Position", values))
        camera.Position.Set(Zoz6NodesDouble3(values));
    if (Zoz6NodesRead3(io, "Up", values))
        camera.UpVector.Set(Zoz6NodesDouble3(values));
    if (Zoz6NodesRead3(io, "LookAt", values))
        camera.InterestPosition.Set(Zoz6NodesDouble3(values));
    // Taken from the properties, not from the values read, so a record that was absent still
    // leaves this camera's own vector here. ReadNode uses these three after the node's rows have
    // been applied, and each further camera read overwrites them.
    mLastCameraPosition = Zoz6NodesPoint(camera.Position.Get());
    mLastCameraUp = Zoz6NodesPoint(camera.UpVector.Get());
    mLastCameraLookAt = Zoz6NodesPoint(camera.InterestPosition.Get());
    camera.ShowInfoOnMoving.Set(io.FieldReadB("ShowInfoOnMoving", true));
    camera.ShowAudio.Set(io.FieldReadB("ShowAudio", false));
    // Green is the default and is set even without the record, unlike the three vectors above,
    // which are then left alone.
    double audio[3] = {0.0, 1.0, 0.0};
    Zoz6NodesRead3(io, "AudioColor", audio);
    camera.AudioColor.Set(Zoz6NodesDouble3(audio));
    camera.OrthoZoom.Set(io.FieldReadD("CameraOrthoZoom", 1.0));
    return true;
}

bool ZozReaderZoz6_Impl::ReadCameraStereo(ZozCameraStereo& /*stereo*/)
{
    // The stereo camera's values are its properties.
    mIO->FieldReadI("Version", 0);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCameraStereoPrecomp(ZozCameraStereo& stereo)
{
    ZozIO& io = *mIO;
    ZozString file = stereo.PrecompFileName.Get();
    ZozString relative = stereo.RelativePrecompFileName.Get();
    // Nothing is extracted unless the setting allows it and both file names are known. None of
    // these cases counts as a failure.
    if (!GetImportBool(kZoz6NodesExtractEmbedded, true) || file.IsEmpty() || relative.IsEmpty())
        return true;
    if (!io.FieldReadBegin("PrecompFileContent"))
        return true;
    const ZozString folder = GetImportString(kZoz6NodesExtractFolder);
    const ZozString media = io.GetMediaDirectory(true, folder.IsEmpty() ? nullptr : folder.Buffer());
    // The record stream writes below the media folder only, under the name's last part, and never through a link.
    io.FieldReadEmbeddedFile(file, relative, media.Buffer(), nullptr, ZozCameraStereo::ClassId);
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz6_Impl::ReadCameraSwitcher(ZozCameraSwitcher& switcher)
{
    ZozIO& io = *mIO;
    switcher.SetDefaultCameraIndex(io.FieldReadI("CameraId", 0));
    // A switcher made from a reference may already hold names. They are cleared first, so that the
    // list matches this record alone and is empty when the record is absent.
    switcher.ClearCameraNames();
    if (io.FieldReadBegin("CameraIndexName")) {
        // The record has no count of its own here: each pass takes one name, in file order, until
        // no values remain.
        while (io.FieldReadGetRemain() > 0)
            switcher.AddCameraName(ZozObject::NameAfterPrefix(io.FieldReadS()));
        io.FieldReadEnd();
    }
    return true;
}

} // namespace zudavi
